// Test homes, Qt's folders and special files on Unix, where the program's
// home is HOME.
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

Fresh_Home::Fresh_Home()
    : Folder(new QTemporaryDir(QDir::tempPath() + QStringLiteral("/norvale-home-XXXXXX"))),
      Previous_Home(qgetenv("HOME"))
{
    if (!Folder->isValid())
        qFatal("cannot make a temporary home folder");
    Home_Path = Folder->path();
    qputenv("HOME", QFile::encodeName(Home_Path));
}

Fresh_Home::~Fresh_Home()
{
    qputenv("HOME", Previous_Home);
}

void Prepare_Platform(const Fresh_Home &home)
{
    // Qt's runtime files go to a private folder inside the test's home.
    const QString runtime = home.Path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

bool Fresh_Home::Can_Move()
{
    return true;
}

bool Running_As_Administrator()
{
    return ::geteuid() == 0;
}

bool Has_Special_Files()
{
    return true;
}

bool Make_Fifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool Make_Null_Device(const QString &path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}
