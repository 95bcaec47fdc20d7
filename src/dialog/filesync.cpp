#include "filesync.h"

#include <QFile>
#include <QFileDevice>
#include <QString>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool Sync_To_Disk(QFileDevice &file, QString &reason)
{
#ifdef Q_OS_WIN
    const bool synced = _commit(file.handle()) == 0;
#else
    const bool synced = ::fsync(file.handle()) == 0;
#endif
    if (!synced)
        reason = qt_error_string(errno);
    return synced;
}

#ifdef Q_OS_WIN

bool Replace_File(const QString &from, const QString &to, QString &reason)
{
    const bool moved = MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()),
                                   reinterpret_cast<const wchar_t *>(to.utf16()),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!moved)
        reason = qt_error_string(static_cast<int>(GetLastError()));
    return moved;
}

bool Sync_Folder(const QString & /*folder*/, QString & /*reason*/)
{
    return true;
}

void Take_Owner_Of(const QString & /*model*/, const QString & /*path*/) {}

#else

bool Replace_File(const QString &from, const QString &to, QString &reason)
{
    const bool moved =
        ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    if (!moved)
        reason = qt_error_string(errno);
    return moved;
}

bool Sync_Folder(const QString &folder, QString &reason)
{
    const int handle =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool synced = handle >= 0 && ::fsync(handle) == 0;
    if (!synced)
        reason = qt_error_string(errno);
    if (handle >= 0)
        ::close(handle);
    return synced;
}

void Take_Owner_Of(const QString &model, const QString &path)
{
    struct stat owner = {};
    if (::stat(QFile::encodeName(model).constData(), &owner) != 0)
        return;
    // Failing is no fault: the file is then the writer's, as any new file.
    const uid_t user = ::geteuid() == 0 ? owner.st_uid : static_cast<uid_t>(-1);
    static_cast<void>(::chown(QFile::encodeName(path).constData(), user, owner.st_gid));
}

#endif
