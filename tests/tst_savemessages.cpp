// What the user reads when the entries could not be kept: the file named
// once, as the system writes paths, and one full stop at the end, whatever
// form the system's or Qt's reason takes.
#include "savemessages.h"

#include <QDir>
#include <QtTest>

namespace {

// A settings file as the program names it (forward slashes), and as the
// user's system writes it.
const QString Path = QStringLiteral("C:/Users/ana/.Norvale/settings.ini");
const QString Native = QDir::toNativeSeparators(Path);

} // namespace

class Test_Save_Messages : public QObject
{
    Q_OBJECT

private slots:
    void Not_Saved_data();
    void Not_Saved();
    void At_Next_Start();
    void Folder_Unusable_data();
    void Folder_Unusable();
};

void Test_Save_Messages::Not_Saved_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("shown");

    QTest::newRow("system's reason") << "No space left on device"
                                     << "No space left on device";
    QTest::newRow("Windows' full stop") << "Sharing violation."
                                        << "Sharing violation";
    QTest::newRow("full stops and blanks") << "Access denied. . \r\n"
                                           << "Access denied";
    const QString named_by_qt = "Existing file " + Path + " is not writable";
    const QString named_natively = "Existing file " + Native + " is not writable.";
    const QString named_at_end = "Cannot open " + Path + ".";
    QTest::newRow("Qt names the file") << named_by_qt << "Existing file is not writable";
    QTest::newRow("named natively") << named_natively << "Existing file is not writable";
    QTest::newRow("named at the end") << named_at_end << "Cannot open";
    QTest::newRow("a longer name stays") << "Cannot open " + Path + ".aBcDeF: Permission denied"
                                         << "Cannot open " + Path + ".aBcDeF: Permission denied";
    QTest::newRow("no reason") << ""
                               << "unknown error";
}

void Test_Save_Messages::Not_Saved()
{
    QFETCH(QString, reason);
    QFETCH(QString, shown);
    const QString text = Not_Saved_Text(Path, reason, Save_Time::This_Close);
    QCOMPARE(text, "Your entries could not be saved in " + Native + ": " + shown +
                       ".\n\nThe file still holds what was saved before.");
}

void Test_Save_Messages::At_Next_Start()
{
    QCOMPARE(
        Not_Saved_Text(Path, "Existing file " + Path + " is not writable", Save_Time::Last_End),
        "When Norvale was last ended by the system (signing out, shutting down), your "
        "entries could not be saved in " +
            Native +
            ": Existing file is not writable.\n\nThe file still holds what was saved "
            "before.");
}

void Test_Save_Messages::Folder_Unusable_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("shown");
    QTest::newRow("in the way") << "a file of that name is in the way"
                                << "a file of that name is in the way";
    QTest::newRow("refused") << "Access is denied."
                             << "Access is denied";
}

void Test_Save_Messages::Folder_Unusable()
{
    QFETCH(QString, problem);
    QFETCH(QString, shown);
    const QString folder = QStringLiteral("C:/Users/ana/.Norvale");
    QCOMPARE(Folder_Unusable_Text(folder, problem),
             "Your entries could not be saved: the folder " + QDir::toNativeSeparators(folder) +
                 " cannot be used (" + shown +
                 ").\n\nNorvale started with its default values and has written nothing.");
}

QTEST_APPLESS_MAIN(Test_Save_Messages)
#include "tst_savemessages.moc"
