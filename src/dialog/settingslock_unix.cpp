#include "settingslock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Same_File(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Each holder makes the lock file anew: a number freed may be used again
// at once, but not within the same nanosecond.
QByteArray Identity(const struct stat &file)
{
    return QByteArray::number(static_cast<qulonglong>(file.st_ino)) + ' ' +
           QByteArray::number(static_cast<qlonglong>(file.st_ctim.tv_sec)) + ' ' +
           QByteArray::number(static_cast<qlonglong>(file.st_ctim.tv_nsec));
}

} // namespace

bool Settings_Lock::Try_Once(bool &busy, QString &reason, QByteArray &holder)
{
    busy = false;
    const QByteArray path = QFile::encodeName(Path);
    // Never through a link, and never blocking on a FIFO put in its place.
    const int handle =
        ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (handle < 0) {
        reason = errno == ELOOP || errno == EISDIR || errno == ENXIO ? Not_Regular_Reason(Path)
                                                                     : qt_error_string(errno);
        return false;
    }
    struct stat opened = {};
    if (::fstat(handle, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        reason = Not_Regular_Reason(Path);
        ::close(handle);
        return false;
    }
    // flock, which QLockFile takes as well: a lock of an earlier version
    // of this program is respected.
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        busy = errno == EWOULDBLOCK || errno == EINTR;
        holder = Identity(opened);
        if (!busy)
            reason = qt_error_string(errno);
        ::close(handle);
        return false;
    }
    // The holder before removes the file as it lets go; what was locked
    // then is no longer the lock file, and the next attempt makes it anew.
    struct stat named = {};
    if (::stat(path.constData(), &named) != 0 || !Same_File(opened, named)) {
        busy = true;
        holder = Identity(named);
        ::close(handle);
        return false;
    }
    Handle = handle;
    return true;
}

void Settings_Lock::Release()
{
    if (Handle < 0)
        return;
    // Removed while still held, so that no one takes the lock on a file
    // that is about to go.
    ::unlink(QFile::encodeName(Path).constData());
    ::close(static_cast<int>(Handle));
    Handle = -1;
}
