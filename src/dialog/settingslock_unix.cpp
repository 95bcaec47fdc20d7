#include "settingslock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    // flock, which QLockFile takes as well: a lock of an earlier version
    // of this program is respected.
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        busy = error == EWOULDBLOCK || error == EINTR;
        struct stat held = {};
        if (busy && ::fstat(handle, &held) == 0)
            holder = Identity(held);
        if (!busy)
            reason = qt_error_string(error);
        ::close(handle);
        return false;
    }
    // One look at what was locked: a regular file, and still the lock file.
    // The holder before removes the file as it lets go; a file removed has
    // no name left, and the next attempt makes it anew.
    struct stat opened = {};
    if (::fstat(handle, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        reason = Not_Regular_Reason(Path);
        ::close(handle);
        return false;
    }
    if (opened.st_nlink == 0) {
        busy = true;
        holder = Identity(opened);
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
