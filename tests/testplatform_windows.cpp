// Test homes and Qt's folders on Windows, where the program's home is the
// user's profile, which only the Windows account decides: the tests run only in a profile marked as
// throwaway (under Wine each test program gets a prefix of its own; on
// Windows itself an account kept for testing), never in a real user's.
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

Fresh_Home::Fresh_Home() : Home_Path(QDir::homePath())
{
    const QString mark = Home_Path + QStringLiteral("/norvale-throwaway-profile");
    if (!QFileInfo::exists(mark)) {
        std::fprintf(stderr,
                     "refusing to run: %s is not a throwaway profile (no %s); run the tests "
                     "through ctest, which under Wine gives each a prefix of its own, or on "
                     "Windows in an account kept for testing whose profile holds that file\n",
                     qPrintable(QDir::toNativeSeparators(Home_Path)),
                     qPrintable(QDir::toNativeSeparators(mark)));
        std::exit(2);
    }
    Initial_Entries = Folder_Entries(Home_Path);
}

Fresh_Home::~Fresh_Home()
{
    for (const QString &entry : Added_Entries()) {
        const QString path = Home_Path + QLatin1Char('/') + entry;
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

void Prepare_Platform(const Fresh_Home &)
{
    // The offscreen platform reads font files itself, by default from a
    // folder beside Qt's: point it at Windows' own fonts.
    const QByteArray windows = qgetenv("WINDIR");
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR") && !windows.isEmpty())
        qputenv("QT_QPA_FONTDIR", windows + "\\Fonts");
}

bool Fresh_Home::Can_Move()
{
    return false;
}

bool Running_As_Administrator()
{
    // Permission bits do not stand for Windows' access lists.
    return true;
}

bool Has_Special_Files()
{
    return false;
}

bool Make_Fifo(const QString &)
{
    return false;
}

bool Make_Null_Device(const QString &)
{
    return false;
}

bool Set_Owner(const QString &, uint, uint)
{
    return false;
}

bool Leave_Lock_Of_Ended_Process(const QString &)
{
    return false;
}

bool Hold_Lock(const QString &, int)
{
    return false;
}

bool Hold_Lock_In_Turn(const QString &, int, int)
{
    return false;
}

void Wait_For_Holder() {}

int Run_Together(int, const std::function<bool(int)> &)
{
    return -1;
}

QString Account_Home()
{
    return QString();
}

bool Has_Account()
{
    return true;
}

Standard_Input_Closed::Standard_Input_Closed() = default;

Standard_Input_Closed::~Standard_Input_Closed() = default;

bool Standard_Input_Closed::Closed() const
{
    return false;
}
