#include "homefolder.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

QString Home_Folder()
{
    const QString home = QFile::decodeName(qgetenv("HOME"));
    if (QDir::isAbsolutePath(home))
        return QDir::cleanPath(home);
    const passwd *account = ::getpwuid(::getuid());
    const QString account_home =
        account && account->pw_dir ? QFile::decodeName(account->pw_dir) : QString();
    return QDir::isAbsolutePath(account_home) ? QDir::cleanPath(account_home) : QDir::rootPath();
}
