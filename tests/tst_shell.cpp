// The application shell around the dialog, set up as the program sets it
// up: its attributes before the application object, the end requests
// after. What a dialog's title bar offers, and how the program ends when
// the system, not the user, ends it.
#include "testsupport.h"

#include "applicationattributes.h"
#include "endrequest.h"
#include "tnorvale.h"

#include <QFile>
#include <QLineEdit>

#include <csignal>

namespace {

const QByteArray Old_File("[General]\nAxis_Temp=21\n");

// What Qt on Windows does when the session ends, after the request to save
// (which Qt 5 answers by closing the windows itself): Qt 6 announces the
// end and then quits, Qt 5 quits.
void End_Session_As_Qt_Does()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
#endif
    QCoreApplication::quit();
}

} // namespace

class Test_Shell : public Fresh_Home_Test
{
    Q_OBJECT

private slots:
    void initTestCase();
    void Title_Bar_Buttons();
    void Signal_Does_Not_Wait();
    void Session_End_Does_Not_Wait();

private:
    // A settings file made read-only, which a save must leave as it is.
    bool Read_Only_Settings();
    // What the user finds afterwards: the old file as it was, and the
    // message at the next start, once.
    void Check_Told_At_Next_Start();

    QFile::Permissions Writable;
};

bool Test_Shell::Read_Only_Settings()
{
    const QString path = Home->Settings_Path();
    Write_File(path, Old_File);
    Writable = QFile::permissions(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return !QFile::permissions(path).testFlag(QFileDevice::WriteOwner);
}

void Test_Shell::Check_Told_At_Next_Start()
{
    const QString path = Home->Settings_Path();
    QCOMPARE(Messages->Take(), QStringList());
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), Old_File);
    // Open, it would keep Windows from replacing the file.
    kept.close();
    QCOMPARE(Folder_Entries(Home->Settings_Folder()),
             (QStringList{"not-saved.txt", "settings.ini"}));

    TNorvale next;
    next.show();
    QTest::qWait(300);
    QCOMPARE(Messages->Take(),
             QStringList{"When Norvale was last ended by the system (signing out, shutting "
                         "down), your entries could not be saved in " +
                         QDir::toNativeSeparators(path) +
                         ": The file is read-only.\n\nThe file still holds what was "
                         "saved before."});
    QFile::setPermissions(path, Writable);
    next.close();
    QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});
}

void Test_Shell::initTestCase()
{
    // Here rather than before the run: Qt Test (6) takes SIGTERM for itself
    // when the run begins.
    Close_Windows_On_End_Request();
}

void Test_Shell::Title_Bar_Buttons()
{
    // A title, the system menu and the close button; no "?" button, which
    // Windows would show for a dialog and which would do nothing.
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    const Qt::WindowFlags flags = dialog.windowFlags();
    dialog.close();
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    QCOMPARE(flags, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint);
}

void Test_Shell::Signal_Does_Not_Wait()
{
#ifdef Q_OS_UNIX
    // SIGTERM as at logout: the window closes at once, with nothing waiting
    // for an answer, though the save fails.
    QVERIFY(Read_Only_Settings());
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "23.5");
        QCOMPARE(std::raise(SIGTERM), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 5000);
    }
    Check_Told_At_Next_Start();
#else
    QSKIP("no signals on this platform");
#endif
}

void Test_Shell::Session_End_Does_Not_Wait()
{
    // The end of a Windows session with the window open: it closes without
    // waiting, and the loop ends with 0.
    QVERIFY(Read_Only_Settings());
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "23.5");
        QTimer::singleShot(0, qApp, End_Session_As_Qt_Does);
        QTimer give_up;
        QObject::connect(&give_up, &QTimer::timeout, qApp, [] {
            QCoreApplication::exit(-1);
        });
        give_up.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!dialog.isVisible());
    }
    Check_Told_At_Next_Start();
}

int main(int argc, char **argv)
{
    Test_Process process;
    Set_Application_Attributes();
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("fusion"));
    Test_Shell test_object;
    return QTest::qExec(&test_object, argc, argv);
}

#include "tst_shell.moc"
