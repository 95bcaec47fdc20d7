#include "filesync.h"

#include <QFileDevice>
#include <QString>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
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
