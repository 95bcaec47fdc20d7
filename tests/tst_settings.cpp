// The unit choice and the five values kept between runs in
// ~/.Norvale/settings.ini.
#include "testsupport.h"

#include "pendingmessage.h"
#include "settingslock.h"
#include "systemend.h"
#include "tnorvale.h"

#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <random>

namespace {

const Named_Texts Defaults{{Axis_Temp, "20.00"},
                           {Axis_CTE, "10.0"},
                           {Part_Temp, "20.00"},
                           {Part_CTE, "11.5"},
                           {Nominal_Length, "1000.000"}};

QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the file the modification time it would have had that many seconds
// ago.
bool Date_Back(const QString &path, int seconds)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                            QFileDevice::FileModificationTime);
}

// The file's bytes in UTF-16 with a byte-order mark, as Windows PowerShell
// writes a text file.
QByteArray As_Utf16(const QByteArray &text, bool little_endian)
{
    QByteArray bytes = little_endian ? QByteArray("\xff\xfe") : QByteArray("\xfe\xff");
    for (const QChar unit : QString::fromUtf8(text)) {
        const char low = static_cast<char>(unit.unicode() & 0xff);
        const char high = static_cast<char>(unit.unicode() >> 8);
        bytes += little_endian ? low : high;
        bytes += little_endian ? high : low;
    }
    return bytes;
}

} // namespace

class Test_Settings : public Fresh_Home_Test
{
    Q_OBJECT

private slots:
    void Read_As_The_File_Is_Now();
    void First_Start();
    void Imperial_Run_Saved_In_Metric();
    void Loaded_Values_data();
    void Loaded_Values();
    void Unit_Choice_Loaded_data();
    void Unit_Choice_Loaded();
    void Folder_Unusable_data();
    void Folder_Unusable();
    void Missing_Home();
    void Not_Regular_File_data();
    void Not_Regular_File();
    void Kept_As_It_Was_data();
    void Kept_As_It_Was();
    void Folder_Of_Another_User();
    void Two_Windows();
    void Newest_Entry_Wins_data();
    void Newest_Entry_Wins();
    void Passing_Through_Is_No_Entry_data();
    void Passing_Through_Is_No_Entry();
    void Unchanged_Keys_Left_As_Found();
    void Other_Programs_Lines_Kept();
    void Unfinished_Entry_At_Close_data();
    void Unfinished_Entry_At_Close();
    void Exact_Round_Trip_data();
    void Exact_Round_Trip();
    void Every_Way_Of_Closing_Saves_data();
    void Every_Way_Of_Closing_Saves();
    void Bad_Files_data();
    void Bad_Files();
    void Refused_By_Permissions_data();
    void Refused_By_Permissions();
    void Committed_Saved_Soon_data();
    void Committed_Saved_Soon();
    void Failed_Save_Tried_Again();
    void Failed_Entry_Kept_For_The_Retry();
    void Nothing_New_After_A_Completing_Save();
    void Nothing_New_Writes_Nothing();
    void Saves_At_Once_data();
    void Saves_At_Once();
    void Lock_Left_Behind_data();
    void Lock_Left_Behind();
    void Lock_Taken_In_Turn();
    void Lock_Holders_In_Turn();
    void Lock_Unusable_data();
    void Lock_Unusable();
    void Leftovers_Removed();
    void Leftovers_Looked_For_By_Each_Window();
    void Links_In_A_Row_data();
    void Links_In_A_Row();
    void Utf16_File_data();
    void Utf16_File();
    void Home_From_Account_data();
    void Home_From_Account();
    void Home_Without_Account();
    void Saved_With_Standard_Input_Closed();
    void Idle_Once_Saved();
    void Read_Only_File_data();
    void Read_Only_File();
    void Pending_Message_Files_data();
    void Pending_Message_Files();
    void Pending_Message_Kept_Until_Answered();
    void Pending_Message_Of_Another_Window_Left();
    void Pending_Message_Not_Through_Link();
    void Pending_Message_Link_Not_Removable();

private:
    // Started with the home folder as the working folder: an entry and a
    // close, and the one message the close showed.
    void Enter_And_Close_In_Home(QString &message);
};

void Test_Settings::Read_As_The_File_Is_Now()
{
    // What these tests read of the settings file is the file as it is now,
    // not what QSettings kept of it: the same size, saved again at once.
    const QString path = Home->Settings_Path();
    for (int round = 0; round < 100; ++round) {
        Write_File(path, "[General]\nPart_Temp=25.5\n");
        QCOMPARE(Settings_Value(path, "Part_Temp"), QString("25.5"));
        Write_File(path, "[General]\nPart_Temp=26.5\n");
        QCOMPARE(Settings_Value(path, "Part_Temp"), QString("26.5"));
    }
}

void Test_Settings::First_Start()
{
    QVERIFY(!QFileInfo::exists(Home->Settings_Folder()));
    TNorvale dialog;
    QVERIFY(QFileInfo(Home->Settings_Folder()).isDir());
    QVERIFY(!QFileInfo::exists(Home->Settings_Path()));
    QVERIFY(Metric_Checked(dialog) && !Imperial_Checked(dialog));
    NORVALE_COMPARE_INPUTS(Input_Texts(dialog), Defaults);

    QVERIFY(Show_Active(dialog));
    dialog.close();
    QVERIFY(QFileInfo::exists(Home->Settings_Path()));
    QCOMPARE(Home->Added_Entries(), QStringList{".Norvale"});
    QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});

    Fresh_Settings saved(Home->Settings_Path());
    QCOMPARE(saved->childGroups(), QStringList());
    // The unit choice and one key for each input, nothing else.
    QCOMPARE(saved->allKeys().size(), 1 + Input_Count);
    QCOMPARE(saved->value("Units_Metric").toString(), QString("true"));
    QCOMPARE(saved->value("Axis_Temp").toString(), QString("20"));
    QCOMPARE(saved->value("Axis_CTE").toString(), QString("10"));
    QCOMPARE(saved->value("Part_Temp").toString(), QString("20"));
    QCOMPARE(saved->value("Part_CTE").toString(), QString("11.5"));
    QCOMPARE(saved->value("Nominal_Length").toString(), QString("1000"));
}

void Test_Settings::Imperial_Run_Saved_In_Metric()
{
    QStringList shown;
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Click(Widget_At(dialog, "Imperial_Button"));
        Type_Into(Edit_At(dialog, "Axis_Temp_Edit"), "70.00");
        Type_Into(Edit_At(dialog, "Nominal_Length_Edit"), "40.00000");
        shown = Input_Texts(dialog);
        dialog.close();
    }
    QCOMPARE(Settings_Value(Home->Settings_Path(), "Units_Metric"), QString("false"));
    QCOMPARE(Settings_Value(Home->Settings_Path(), "Axis_Temp").toDouble(), 190.0 / 9.0);
    QCOMPARE(Settings_Value(Home->Settings_Path(), "Nominal_Length").toDouble(), 1016.0);
    QCOMPARE(Settings_Value(Home->Settings_Path(), "Part_CTE").toDouble(), 11.5);

    TNorvale next;
    QVERIFY(Imperial_Checked(next) && !Metric_Checked(next));
    NORVALE_COMPARE_INPUTS(Input_Texts(next), (Named_Texts{{Axis_Temp, "70.00"},
                                                           {Axis_CTE, "5.6"},
                                                           {Part_Temp, "68.00"},
                                                           {Part_CTE, "6.4"},
                                                           {Nominal_Length, "40.00000"}}));
    QCOMPARE(Input_Texts(next), shown);
}

void Test_Settings::Loaded_Values_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Named_Texts>("shown");

    QTest::newRow("in range") << QByteArray(
                                     "[General]\nAxis_Temp=-99.99\nAxis_CTE=99.99\n"
                                     "Part_Temp=99.99\nPart_CTE=-99.99\nNominal_Length=99999.999\n")
                              << Named_Texts{{Axis_Temp, "-99.99"},
                                             {Axis_CTE, "100.0"},
                                             {Part_Temp, "99.99"},
                                             {Part_CTE, "-100.0"},
                                             {Nominal_Length, "99999.999"}};
    QTest::newRow("in range, the other ends")
        << QByteArray("[General]\nAxis_Temp=99.99\nAxis_CTE=-99.99\n"
                      "Part_Temp=-99.99\nPart_CTE=99.99\nNominal_Length=-99999.999\n")
        << Named_Texts{{Axis_Temp, "99.99"},
                       {Axis_CTE, "-100.0"},
                       {Part_Temp, "-99.99"},
                       {Part_CTE, "100.0"},
                       {Nominal_Length, "-99999.999"}};
    QTest::newRow("above range") << QByteArray(
                                        "[General]\nAxis_Temp=99.991\nAxis_CTE=100\n"
                                        "Part_Temp=150\nPart_CTE=100.08\nNominal_Length=100000\n")
                                 << Named_Texts{{Axis_Temp, "20.00"},
                                                {Axis_CTE, "10.0"},
                                                {Part_Temp, "20.00"},
                                                {Part_CTE, "10.0"},
                                                {Nominal_Length, "1000.000"}};
    QTest::newRow("just above range")
        << QByteArray("[General]\nAxis_Temp=99.991\nAxis_CTE=99.991\n"
                      "Part_Temp=99.991\nPart_CTE=99.991\nNominal_Length=99999.9991\n")
        << Named_Texts{{Axis_Temp, "20.00"},
                       {Axis_CTE, "10.0"},
                       {Part_Temp, "20.00"},
                       {Part_CTE, "10.0"},
                       {Nominal_Length, "1000.000"}};
    QTest::newRow("just below range")
        << QByteArray("[General]\nAxis_Temp=-99.991\nAxis_CTE=-99.991\n"
                      "Part_Temp=-99.991\nPart_CTE=-99.991\nNominal_Length=-99999.9991\n")
        << Named_Texts{{Axis_Temp, "20.00"},
                       {Axis_CTE, "10.0"},
                       {Part_Temp, "20.00"},
                       {Part_CTE, "10.0"},
                       {Nominal_Length, "1000.000"}};
    QTest::newRow("below range") << QByteArray("[General]\nAxis_Temp=-100\nAxis_CTE=-99.991\n"
                                               "Part_Temp=-273.15\nPart_CTE=-1e300\n")
                                 << Named_Texts{{Axis_Temp, "20.00"},
                                                {Axis_CTE, "10.0"},
                                                {Part_Temp, "20.00"},
                                                {Part_CTE, "10.0"},
                                                {Nominal_Length, "1000.000"}};
    QTest::newRow("part CTE absent") << QByteArray("[General]\nAxis_Temp=21\n")
                                     << Named_Texts{{Axis_Temp, "21.00"},
                                                    {Axis_CTE, "10.0"},
                                                    {Part_Temp, "20.00"},
                                                    {Part_CTE, "11.5"},
                                                    {Nominal_Length, "1000.000"}};
    QTest::newRow("imperial 55.5 survives") << QByteArray("[General]\nPart_CTE=99.9\n")
                                            << Named_Texts{{Axis_Temp, "20.00"},
                                                           {Axis_CTE, "10.0"},
                                                           {Part_Temp, "20.00"},
                                                           {Part_CTE, "99.9"},
                                                           {Nominal_Length, "1000.000"}};
    QTest::newRow("negative length stays") << QByteArray("[General]\nNominal_Length=-25.5\n")
                                           << Named_Texts{{Axis_Temp, "20.00"},
                                                          {Axis_CTE, "10.0"},
                                                          {Part_Temp, "20.00"},
                                                          {Part_CTE, "11.5"},
                                                          {Nominal_Length, "-25.500"}};
    // Unusable, as a number out of range is, never read as 0.
    QTest::newRow("not numbers") << QByteArray(
                                        "[General]\nAxis_Temp=abc\nAxis_CTE=\nPart_Temp=1,5\n"
                                        "Part_CTE=x\nNominal_Length=12mm\n")
                                 << Named_Texts{{Axis_Temp, "20.00"},
                                                {Axis_CTE, "10.0"},
                                                {Part_Temp, "20.00"},
                                                {Part_CTE, "10.0"},
                                                {Nominal_Length, "1000.000"}};
    QTest::newRow("numbers as other programs write them")
        << QByteArray("[General]\nAxis_Temp=21,5\nAxis_CTE=0x10\nPart_Temp=25\xc2\xb0"
                      "C\nPart_CTE= \nNominal_Length=1 000\n")
        << Named_Texts{{Axis_Temp, "20.00"},
                       {Axis_CTE, "10.0"},
                       {Part_Temp, "20.00"},
                       {Part_CTE, "10.0"},
                       {Nominal_Length, "1000.000"}};
    QTest::newRow("blanks and a plus sign around a number")
        << QByteArray("[General]\nAxis_Temp= 21.5 \nNominal_Length=+250\n")
        << Named_Texts{{Axis_Temp, "21.50"},
                       {Axis_CTE, "10.0"},
                       {Part_Temp, "20.00"},
                       {Part_CTE, "11.5"},
                       {Nominal_Length, "250.000"}};
    QTest::newRow("not finite") << QByteArray(
                                       "[General]\nAxis_Temp=nan\nAxis_CTE=inf\nPart_Temp=nan\n"
                                       "Part_CTE=NaN\nNominal_Length=nan\n")
                                << Named_Texts{{Axis_Temp, "20.00"},
                                               {Axis_CTE, "10.0"},
                                               {Part_Temp, "20.00"},
                                               {Part_CTE, "10.0"},
                                               {Nominal_Length, "1000.000"}};
    QTest::newRow("negative length as far down as the top is up")
        << QByteArray("[General]\nPart_Temp=99.99\nNominal_Length=-99999.999\n")
        << Named_Texts{{Axis_Temp, "20.00"},
                       {Axis_CTE, "10.0"},
                       {Part_Temp, "99.99"},
                       {Part_CTE, "11.5"},
                       {Nominal_Length, "-99999.999"}};
    QTest::newRow("length too far below 0 to compute with")
        << QByteArray("[General]\nPart_Temp=99.99\nNominal_Length=-1e308\n")
        << Named_Texts{{Axis_Temp, "20.00"},
                       {Axis_CTE, "10.0"},
                       {Part_Temp, "99.99"},
                       {Part_CTE, "11.5"},
                       {Nominal_Length, "1000.000"}};
    QTest::newRow("infinite length") << QByteArray("[General]\nNominal_Length=-inf\n")
                                     << Named_Texts{{Axis_Temp, "20.00"},
                                                    {Axis_CTE, "10.0"},
                                                    {Part_Temp, "20.00"},
                                                    {Part_CTE, "11.5"},
                                                    {Nominal_Length, "1000.000"}};
    QTest::newRow("other group ignored") << QByteArray("[Other]\nAxis_Temp=30\n") << Defaults;
}

void Test_Settings::Loaded_Values()
{
    QFETCH(QByteArray, file);
    QFETCH(Named_Texts, shown);

    Write_File(Home->Settings_Path(), file);
    TNorvale dialog;
    QVERIFY(Metric_Checked(dialog));
    NORVALE_COMPARE_INPUTS(Input_Texts(dialog), shown);
    QStringList texts = Input_Texts(dialog);
    texts << Edit_At(dialog, "Correction_Edit")->text()
          << Edit_At(dialog, "Expected_Length_Edit")->text();
    for (const QString &text : texts)
        QVERIFY2(!text.contains("nan", Qt::CaseInsensitive) && !text.contains("inf"),
                 qPrintable(text));
}

void Test_Settings::Unit_Choice_Loaded_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("metric");

    QTest::newRow("absent: metric") << QByteArray() << true;
    QTest::newRow("empty: imperial") << QByteArray("Units_Metric=\n") << false;
    QTest::newRow("0: imperial") << QByteArray("Units_Metric=0\n") << false;
    QTest::newRow("false: imperial") << QByteArray("Units_Metric=false\n") << false;
    QTest::newRow("FALSE: imperial, in any case") << QByteArray("Units_Metric=FALSE\n") << false;
    QTest::newRow("FaLsE: imperial, in any case") << QByteArray("Units_Metric=FaLsE\n") << false;
    QTest::newRow("no: metric, only false and 0 are false")
        << QByteArray("Units_Metric=no\n") << true;
    QTest::newRow("1: metric") << QByteArray("Units_Metric=1\n") << true;
    QTest::newRow("true: metric") << QByteArray("Units_Metric=true\n") << true;
}

void Test_Settings::Unit_Choice_Loaded()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, metric);

    Write_File(Home->Settings_Path(), "[General]\n" + line);
    TNorvale dialog;
    QCOMPARE(Metric_Checked(dialog), metric);
    QCOMPARE(Imperial_Checked(dialog), !metric);
    QCOMPARE(Input_Texts(dialog).at(Nominal_Length), QString(metric ? "1000.000" : "39.37008"));
}

void Test_Settings::Folder_Unusable_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a file named .Norvale") << QString() << "a file of that name is in the way";
    QTest::newRow("under a file") << "plain-file/home"
                                  << "is a file, not a folder";
}

void Test_Settings::Folder_Unusable()
{
    QFETCH(QString, home);
    QFETCH(QString, problem);

    const QByteArray others("[General]\nGeometry=1,2,3\nAxis_Temp=30\n");
    Write_File(Home->Path() + "/settings.ini", others);
    QString folder = Home->Settings_Folder();
    if (home.isEmpty()) {
        Write_File(folder, "not a folder");
    } else {
        if (!Fresh_Home::Can_Move())
            QSKIP("the program's home folder cannot be moved on this platform");
        Write_File(Home->Path() + "/plain-file", "a file");
        qputenv("HOME", QFile::encodeName(Home->Path() + "/" + home));
        folder = Home->Path() + "/" + home + "/.Norvale";
    }
    const QStringList before = Folder_Entries(Home->Path());
    {
        TNorvale dialog;
        NORVALE_COMPARE_INPUTS(Input_Texts(dialog), Defaults);
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "23.5");
        dialog.close();
        QVERIFY(!dialog.isVisible());
    }
    // Said once, naming the folder and why; nothing written anywhere.
    const QStringList messages = Messages->Take();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QDir::toNativeSeparators(folder)),
             qPrintable(messages.first()));
    QVERIFY2(messages.first().contains(problem), qPrintable(messages.first()));
    QCOMPARE(Folder_Entries(Home->Path()), before);
    QFile kept(Home->Path() + "/settings.ini");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), others);

    TNorvale next;
    NORVALE_COMPARE_INPUTS(Input_Texts(next), Defaults);
    next.close();
    QCOMPARE(Messages->Take().size(), 1);
}

void Test_Settings::Missing_Home()
{
    if (!Fresh_Home::Can_Move())
        QSKIP("the program's home folder cannot be moved on this platform");
    const QString home = Home->Path() + "/not/yet/home";
    qputenv("HOME", QFile::encodeName(home));
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Axis_CTE_Edit"), "12.5");
        dialog.close();
    }
    QCOMPARE(Folder_Entries(home), QStringList{".Norvale"});
    QCOMPARE(Folder_Entries(home + "/.Norvale"), QStringList{"settings.ini"});
    TNorvale next;
    QCOMPARE(Input_Texts(next).at(Axis_CTE), QString("12.5"));
}

void Test_Settings::Not_Regular_File_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a link to a FIFO") << "link to fifo";
    QTest::newRow("a link to /dev/null") << "link to /dev/null";
    QTest::newRow("a device") << "device";
    QTest::newRow("a folder") << "folder";
}

void Test_Settings::Not_Regular_File()
{
    QFETCH(QString, kind);

    const QString path = Home->Settings_Path();
    const QString fifo = Home->Path() + "/fifo";
    QVERIFY(QDir().mkpath(Home->Settings_Folder()));
    if (kind != "folder" && !Has_Special_Files())
        QSKIP("no FIFOs, devices or symbolic links on this platform");
    if (kind == "fifo") {
        QVERIFY(Make_Fifo(path));
    } else if (kind == "link to fifo") {
        QVERIFY(Make_Fifo(fifo));
        QVERIFY(QFile::link(fifo, path));
    } else if (kind == "link to /dev/null") {
        QVERIFY(QFile::link("/dev/null", path));
    } else if (kind == "device") {
        // The same device as /dev/null, made here; only where allowed.
        if (!Make_Null_Device(path))
            QSKIP("devices cannot be made here");
    } else {
        QVERIFY(QDir().mkpath(path));
    }
    const QFileInfo before(path);
    {
        // Opening a FIFO for reading would wait for a writer: a start that
        // reads it never shows its window.
        TNorvale dialog;
        NORVALE_COMPARE_INPUTS(Input_Texts(dialog), Defaults);
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Axis_Temp_Edit"), "25");
        dialog.close();
        QVERIFY(!dialog.isVisible());
    }
    const QFileInfo after(path);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.symLinkTarget(), before.symLinkTarget());
    QCOMPARE(after.isFile(), false);
    if (Has_Special_Files())
        QVERIFY(QFileInfo("/dev/null").exists() && !QFileInfo("/dev/null").isFile());
    QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});
}

void Test_Settings::Kept_As_It_Was_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to a file elsewhere") << "link";
    QTest::newRow("links in a row") << "two links";
    QTest::newRow("shared with a group (0664)") << "0664";
    QTest::newRow("for its owner to read only by others (0640)") << "0640";
    QTest::newRow("another user's, saved by root") << "other user";
}

void Test_Settings::Kept_As_It_Was()
{
    QFETCH(QString, kind);

    // The save changes the file's text and nothing else of it: a linked
    // file is saved where the link leads, the link stays, and the file
    // keeps its permissions, group and owner.
    if (!Has_Special_Files())
        QSKIP("no symbolic links or Unix permissions on this platform");
    const QString path = Home->Settings_Path();
    const QString elsewhere = Home->Path() + "/dotfiles/norvale.ini";
    const QByteArray old("[General]\nPart_Temp=19\n");
    QString file = path;
    QVERIFY(QDir().mkpath(Home->Settings_Folder()));
    if (kind == "link" || kind == "two links") {
        Write_File(elsewhere, old);
        file = elsewhere;
        if (kind == "link") {
            QVERIFY(QFile::link(elsewhere, path));
        } else {
            QVERIFY(QFile::link(elsewhere, Home->Path() + "/between.ini"));
            QVERIFY(QFile::link(Home->Path() + "/between.ini", path));
        }
    } else {
        Write_File(path, old);
    }
    const QFileDevice::Permissions permissions =
        kind == "0664" ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::WriteGroup | QFileDevice::ReadOther
        : kind == "0640" ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                         : QFileInfo(file).permissions();
    QVERIFY(QFile::setPermissions(file, permissions));
    if (kind == "other user") {
        if (!Running_As_Administrator())
            QSKIP("only root may save another user's file");
        QVERIFY(Set_Owner(file, 65534, 65534));
    }
    const QFileDevice::Permissions permissions_before = QFileInfo(file).permissions();
    const uint owner_before = QFileInfo(file).ownerId();
    const uint group_before = QFileInfo(file).groupId();
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
        dialog.close();
    }
    QCOMPARE(Messages->Take(), QStringList());
    QCOMPARE(Settings_Value(file, "Part_Temp"), QString("25.5"));
    const QFileInfo after(file);
    QCOMPARE(QFileInfo(path).isSymLink(), file != path);
    QVERIFY(!after.isSymLink());
    QCOMPARE(after.permissions(), permissions_before);
    QCOMPARE(after.ownerId(), owner_before);
    QCOMPARE(after.groupId(), group_before);
    // Nothing left beside either.
    QCOMPARE(Folder_Entries(QFileInfo(file).absolutePath()),
             QStringList{QFileInfo(file).fileName()});
}

void Test_Settings::Folder_Of_Another_User()
{
    // Root, started with another user's home, makes that user's folder
    // and file, not its own.
    if (!Running_As_Administrator() || !Has_Special_Files())
        QSKIP("only root makes files for another user");
    QVERIFY(Set_Owner(Home->Path(), 65534, 65534));
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
        dialog.close();
    }
    QCOMPARE(Messages->Take(), QStringList());
    for (const QString &made : {Home->Settings_Folder(), Home->Settings_Path()}) {
        QCOMPARE(QFileInfo(made).ownerId(), 65534u);
        QCOMPARE(QFileInfo(made).groupId(), 65534u);
    }
    QVERIFY(Set_Owner(Home->Path(), 0, 0));
}

void Test_Settings::Two_Windows()
{
    Write_Settings(Home->Settings_Path(), {{"Axis_Temp", 21.0}, {"Geometry", "1,2,3"}});
    TNorvale first;
    TNorvale second;
    QVERIFY(Show_Active(first));
    Type_Into(Edit_At(first, "Part_Temp_Edit"), "25");
    QVERIFY(Show_Active(second));
    Type_Into(Edit_At(second, "Nominal_Length_Edit"), "500");
    Click(Widget_At(second, "Imperial_Button"));
    first.close();
    second.close();

    Fresh_Settings saved(Home->Settings_Path());
    QCOMPARE(saved->value("Part_Temp").toDouble(), 25.0);
    QCOMPARE(saved->value("Nominal_Length").toDouble(), 500.0);
    QCOMPARE(saved->value("Units_Metric").toString(), QString("false"));
    QCOMPARE(saved->value("Axis_Temp").toDouble(), 21.0);
    QCOMPARE(saved->value("Geometry").toString(), QString("1,2,3"));
    // Besides the unit choice and the inputs, only the other program's key.
    QCOMPARE(saved->allKeys().size(), 2 + Input_Count);
}

void Test_Settings::Newest_Entry_Wins_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("saved_first");
    QTest::addColumn<QString>("saved_second");
    QTest::newRow("a field") << "Part_Temp_Edit"
                             << "Part_Temp"
                             << "25"
                             << "30"
                             << "25"
                             << "30";
    QTest::newRow("the units") << "Imperial_Button"
                               << "Units_Metric"
                               << ""
                               << ""
                               << "false"
                               << "true";
}

void Test_Settings::Newest_Entry_Wins()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, saved_first);
    QFETCH(QString, saved_second);

    // Window A enters a value, window B another, then A its own again: A's
    // last entry is the newest, and is kept, although A saved it before.
    const QString path = Home->Settings_Path();
    TNorvale a;
    TNorvale b;
    const auto enter = [&](TNorvale &window, const QString &text, bool back) {
        window.activateWindow();
        QVERIFY(Show_Active(window));
        if (!text.isEmpty())
            Type_Into(Edit_At(window, qPrintable(field)), text);
        else if (back)
            Click(Widget_At(window, "Metric_Button"));
        else
            Click(Widget_At(window, qPrintable(field)));
    };
    enter(a, first, false);
    // Each save comes half a second after its commit; on a loaded machine,
    // under Wine, it may take seconds more.
    QTRY_COMPARE_WITH_TIMEOUT(Settings_Value(path, key), saved_first, 15000);
    // B shows what it loaded, and its entry differs from that.
    if (!second.isEmpty()) {
        enter(b, second, false);
    } else {
        enter(b, QString(), false);
        enter(b, QString(), true);
    }
    QTRY_COMPARE_WITH_TIMEOUT(Settings_Value(path, key), saved_second, 15000);
    if (!first.isEmpty()) {
        enter(a, first, false);
    } else {
        enter(a, QString(), true);
        enter(a, QString(), false);
    }
    QTRY_COMPARE_WITH_TIMEOUT(Settings_Value(path, key), saved_first, 15000);
    a.close();
    b.close();
    QCOMPARE(Settings_Value(path, key), saved_first);
}

void Test_Settings::Passing_Through_Is_No_Entry_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Tab") << int(Qt::Key_Tab);
}

void Test_Settings::Passing_Through_Is_No_Entry()
{
    QFETCH(int, key);

    // Window A enters 25 and B 30 after it; then the user passes through
    // A's field, which still shows its 25, without changing it: that is no
    // entry, and B's newer 30 stays.
    const QString path = Home->Settings_Path();
    TNorvale a;
    TNorvale b;
    QVERIFY(Show_Active(a));
    Type_Into(Edit_At(a, "Part_Temp_Edit"), "25");
    QTRY_COMPARE_WITH_TIMEOUT(Settings_Value(path, "Part_Temp"), QString("25"), 15000);
    b.activateWindow();
    QVERIFY(Show_Active(b));
    Type_Into(Edit_At(b, "Part_Temp_Edit"), "30");
    QTRY_COMPARE_WITH_TIMEOUT(Settings_Value(path, "Part_Temp"), QString("30"), 15000);

    a.activateWindow();
    QVERIFY(Show_Active(a));
    QLineEdit *edit = Edit_At(a, "Part_Temp_Edit");
    Click(edit);
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key(key));
    QCOMPARE(edit->text(), QString("25"));
    // A closes last: what it writes is what stays.
    b.close();
    a.close();
    QCOMPARE(Settings_Value(path, "Part_Temp"), QString("30"));
}

void Test_Settings::Unchanged_Keys_Left_As_Found()
{
    // Text that loads as a value but is not how this program writes it:
    // left alone when the run did not change it, written when it did.
    Write_File(Home->Settings_Path(),
               "[General]\nUnits_Metric=yes\nAxis_Temp=20.000\nAxis_CTE=abc\n"
               "Part_CTE=150\n\n[Other]\nKey=value\n");
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Axis_CTE_Edit"), "7");
        // Moving through a field stores nothing, so it stays as found.
        QTest::keyClick(Edit_At(dialog, "Axis_Temp_Edit"), Qt::Key_Tab);
        dialog.close();
    }
    Fresh_Settings saved(Home->Settings_Path());
    QCOMPARE(saved->value("Units_Metric").toString(), QString("yes"));
    QCOMPARE(saved->value("Axis_Temp").toString(), QString("20.000"));
    QCOMPARE(saved->value("Axis_CTE").toString(), QString("7"));
    QCOMPARE(saved->value("Part_CTE").toString(), QString("150"));
    QCOMPARE(saved->value("Part_Temp").toString(), QString("20"));
    QCOMPARE(saved->value("Nominal_Length").toString(), QString("1000"));
    QCOMPARE(saved->value("Other/Key").toString(), QString("value"));
    QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});
}

void Test_Settings::Other_Programs_Lines_Kept()
{
    // Another program's keys, non-ASCII text, comments and blank lines are
    // written back byte for byte; only this program's lines change.
    const QByteArray old("; the lab's own\r\n[General]\r\nRoom=Pr\xc3\xbc"
                         "fraum 3 \xe2\x80\x93 S\xc3\xbc"
                         "d\r\nPart_Temp=19\r\n\r\n[Probe]\r\nTip=\"\xc3\x98 2 mm\"\r\n");
    Write_File(Home->Settings_Path(), old);
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
        dialog.close();
    }
    QCOMPARE(Contents(Home->Settings_Path()),
             QByteArray("; the lab's own\r\n[General]\r\nAxis_CTE=10\r\nAxis_Temp=20\r\n"
                        "Nominal_Length=1000\r\nPart_CTE=11.5\r\nUnits_Metric=true\r\n"
                        "Room=Pr\xc3\xbc"
                        "fraum 3 \xe2\x80\x93 S\xc3\xbc"
                        "d\r\nPart_Temp=25.5\r\n\r\n[Probe]\r\nTip=\"\xc3\x98 2 mm\"\r\n"));
    QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});
}

void Test_Settings::Unfinished_Entry_At_Close_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("imperial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("saved");

    // However the window ends, the field being edited is finished as
    // leaving it would: an entry it accepts is kept, other text gives way.
    for (const char *how : {"close", "Escape", "all windows"}) {
        QTest::addRow("%s: accepted entry kept", how) << how << false << "33" << 33.0;
        QTest::addRow("%s: imperial entry kept", how) << how << true << "9" << 9.0 * 9.0 / 5.0;
        QTest::addRow("%s: out of range gives way", how) << how << false << "150" << 12.5;
        QTest::addRow("%s: emptied gives way", how) << how << false << "" << 12.5;
    }
}

void Test_Settings::Unfinished_Entry_At_Close()
{
    QFETCH(QString, how);
    QFETCH(bool, imperial);
    QFETCH(QString, typed);
    QFETCH(double, saved);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    if (imperial)
        Click(Widget_At(dialog, "Imperial_Button"));
    Type_Into(Edit_At(dialog, "Axis_CTE_Edit"), imperial ? "6.9" : "12.5");
    // An emptied field gives way to its kept value when it is left.
    QLineEdit *part_temp = Edit_At(dialog, "Part_Temp_Edit");
    Type_Without_Commit(part_temp, "");
    QTest::keyClick(part_temp, Qt::Key_Tab);
    QCOMPARE(part_temp->text(), QString(imperial ? "68.00" : "20.00"));
    // Typed, but neither Return nor leaving the field before the end.
    Type_Without_Commit(Edit_At(dialog, "Axis_CTE_Edit"), typed);
    if (how == "close")
        dialog.close();
    else if (how == "Escape")
        QTest::keyClick(Edit_At(dialog, "Axis_CTE_Edit"), Qt::Key_Escape);
    else // as a request to end the program does
        QApplication::closeAllWindows();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(Settings_Value(Home->Settings_Path(), "Axis_CTE").toDouble(), saved);
    QCOMPARE(Settings_Value(Home->Settings_Path(), "Part_Temp").toDouble(), 20.0);
}

void Test_Settings::Exact_Round_Trip_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<double>("stored");

    QTest::newRow("70 F") << "70.00" << 190.0 / 9.0;
    QTest::newRow("-40.01 F") << "-40.01" << (-40.01 - 32.0) * 5.0 / 9.0;
    QTest::newRow("0.07 F") << "0.07" << (0.07 - 32.0) * 5.0 / 9.0;
}

void Test_Settings::Exact_Round_Trip()
{
    QFETCH(QString, entry);
    QFETCH(double, stored);

    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Click(Widget_At(dialog, "Imperial_Button"));
        Type_Into(Edit_At(dialog, "Part_Temp_Edit"), entry);
        dialog.close();
    }
    // Two more runs that change nothing: the value comes back bit for bit.
    for (int run = 0; run < 2; ++run) {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        QCOMPARE(Edit_At(dialog, "Part_Temp_Edit")->text(), entry);
        QCOMPARE(Saved_Values(dialog, Home->Settings_Path()).at(Part_Temp), stored);
    }
}

void Test_Settings::Every_Way_Of_Closing_Saves_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close request") << false;
    QTest::newRow("Escape") << true;
}

void Test_Settings::Every_Way_Of_Closing_Saves()
{
    QFETCH(bool, escape);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    Click(Widget_At(dialog, "Imperial_Button"));
    Type_Into(Edit_At(dialog, "Axis_CTE_Edit"), "7.5");

    // Closed from inside the event loop, as in the program: with its last
    // window gone the loop ends with 0, whichever way it was closed.
    QTimer::singleShot(0, &dialog, [&dialog, escape] {
        if (escape)
            QTest::keyClick(Edit_At(dialog, "Axis_CTE_Edit"), Qt::Key_Escape);
        else
            dialog.close();
    });
    QTimer give_up;
    give_up.setSingleShot(true);
    connect(&give_up, &QTimer::timeout, qApp, [] {
        QCoreApplication::exit(1);
    });
    give_up.start(10000);
    QCOMPARE(QApplication::exec(), 0);
    give_up.stop();

    QVERIFY(!dialog.isVisible());
    QCOMPARE(Settings_Value(Home->Settings_Path(), "Units_Metric"), QString("false"));
    QCOMPARE(Settings_Value(Home->Settings_Path(), "Axis_CTE").toDouble(), 13.5);
}

void Test_Settings::Bad_Files_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("as_folder");

    const int garbage_size = 64 * 1024;
    const int huge_size = 32 * 1024 * 1024;
    const int long_line_size = 4 * 1024 * 1024;
    std::mt19937 random(20261218);
    QByteArray garbage(garbage_size, '\0');
    for (char &byte : garbage)
        byte = static_cast<char>(random() & 0xff);
    QByteArray huge("[General]\n");
    while (huge.size() < huge_size)
        huge += "Padding_" + QByteArray::number(huge.size()) + "=" + QByteArray(200, 'x') + "\n";
    huge += "Axis_Temp=25\n";

    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("truncated") << QByteArray("[General]\nUnits_Metric=true\nAxis_Te") << false;
    QTest::newRow("unterminated section") << QByteArray("[Gener") << false;
    QTest::newRow("a section without a name") << QByteArray("[]\nA=1\n") << false;
    QTest::newRow("binary garbage") << garbage << false;
    QTest::newRow("NUL bytes") << QByteArray("[General]\nAxis_Temp=2\0"
                                             "5\n",
                                             22)
                               << false;
    QTest::newRow("huge") << huge << false;
    QTest::newRow("long line") << QByteArray("[General]\nAxis_Temp=") +
                                      QByteArray(long_line_size, '9')
                               << false;
    QTest::newRow("unreadable: a folder") << QByteArray() << true;
}

void Test_Settings::Bad_Files()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, as_folder);

    if (as_folder)
        QVERIFY(QDir().mkpath(Home->Settings_Path()));
    else
        Write_File(Home->Settings_Path(), contents);

    QStringList shown;
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        shown = Input_Texts(dialog);
        for (const QString &text : shown) {
            bool number = false;
            text.toDouble(&number);
            QVERIFY2(number, qPrintable(text));
        }
        Type_Into(Edit_At(dialog, "Nominal_Length_Edit"), "321");
        dialog.close();
        QVERIFY(!dialog.isVisible());
    }
    QCOMPARE(Home->Added_Entries(), QStringList{".Norvale"});
    for (const QString &entry : Folder_Entries(Home->Settings_Folder()))
        QVERIFY2(entry.startsWith("settings.ini"), qPrintable(entry));

    // A file that can be written holds the run's values afterwards; one that
    // cannot leaves the next start on the defaults.
    TNorvale next;
    QCOMPARE(Input_Texts(next).at(Nominal_Length), QString(as_folder ? "1000.000" : "321.000"));
}

void Test_Settings::Refused_By_Permissions_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("named");
    QTest::newRow("home folder not writable") << "home"
                                              << ".Norvale";
    QTest::newRow("settings folder not searchable") << "folder"
                                                    << ".Norvale";
    QTest::newRow("settings file not readable") << "file"
                                                << ".Norvale/settings.ini";
}

void Test_Settings::Refused_By_Permissions()
{
    QFETCH(QString, refused);
    QFETCH(QString, named);
    if (!Fresh_Home::Can_Move() || Running_As_Administrator())
        QSKIP("needs an ordinary user's permissions (ctest runs it so, through setpriv)");

    const QByteArray old("[General]\nAxis_Temp=21\n");
    QFile::Permissions was = QFile::permissions(Home->Path());
    QString changed = Home->Path();
    if (refused == "home") {
        QFile::setPermissions(Home->Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    } else {
        Write_File(Home->Settings_Path(), old);
        changed = refused == "folder" ? Home->Settings_Folder() : Home->Settings_Path();
        was = QFile::permissions(changed);
        QFile::setPermissions(changed, refused == "folder" ? QFileDevice::ReadOwner
                                                           : QFileDevice::WriteOwner);
    }
    QStringList texts;
    {
        TNorvale dialog;
        texts = Input_Texts(dialog);
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "23.5");
        dialog.close();
    }
    QFile::setPermissions(changed, was);

    // Started on the defaults; said once, naming the place and the reason.
    NORVALE_COMPARE_INPUTS(texts, Defaults);
    const QStringList messages = Messages->Take();
    QCOMPARE(messages.size(), 1);
    const QString place = QDir::toNativeSeparators(Home->Path() + "/" + named);
    QVERIFY2(messages.first().contains(place), qPrintable(messages.first()));
    QVERIFY2(messages.first().contains("Permission denied"), qPrintable(messages.first()));
    if (refused != "home") {
        QFile kept(Home->Settings_Path());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), old);
    }
}

void Test_Settings::Committed_Saved_Soon_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("leave_with_tab");

    QTest::newRow("Return in the part temperature") << "Part_Temp_Edit"
                                                    << "25.5"
                                                    << "Part_Temp"
                                                    << "25.5" << false;
    QTest::newRow("Tab out of the length") << "Nominal_Length_Edit"
                                           << "750"
                                           << "Nominal_Length"
                                           << "750" << true;
    QTest::newRow("unit switch") << "Imperial_Button" << QString() << "Units_Metric"
                                 << "false" << false;
}

void Test_Settings::Committed_Saved_Soon()
{
    QFETCH(QString, field);
    QFETCH(QString, entry);
    QFETCH(QString, key);
    QFETCH(QString, saved);
    QFETCH(bool, leave_with_tab);

    // Without a close: a crash or kill a moment after the commit keeps it.
    const QString path = Home->Settings_Path();
    Write_File(path, "[General]\nAxis_Temp=21\n\n[Other]\nKey=value\n");
    auto *dialog = new TNorvale;
    QVERIFY(Show_Active(*dialog));
    if (entry.isEmpty()) {
        Click(Widget_At(*dialog, qPrintable(field)));
    } else if (leave_with_tab) {
        Type_Without_Commit(Edit_At(*dialog, qPrintable(field)), entry);
        QTest::keyClick(Edit_At(*dialog, qPrintable(field)), Qt::Key_Tab);
    } else {
        Type_Into(Edit_At(*dialog, qPrintable(field)), entry);
    }
    const QByteArray line = (key + "=" + saved).toUtf8();
    QTRY_VERIFY_WITH_TIMEOUT(Contents(path).contains(line), 15000);
    QVERIFY2(Contents(path).contains("Axis_Temp=21"), Contents(path).constData());
    QVERIFY2(Contents(path).contains("Key=value"), Contents(path).constData());
    // Gone without its close, as after kill -9.
    dialog->hide();
    delete dialog;
    QCOMPARE(Settings_Value(path, key), saved);
}

void Test_Settings::Failed_Entry_Kept_For_The_Retry()
{
    // An entry whose save failed is saved by the retry, even where it is
    // the value this window loaded and another program has saved another
    // since: the newest entry wins.
    const QString path = Home->Settings_Path();
    Write_File(path, "[General]\nPart_Temp=19\n");
    auto dialog = std::make_unique<TNorvale>();
    QVERIFY(Show_Active(*dialog));
    Write_File(path, "[General]\nPart_Temp=30\n");
    if (!Hold_Lock(path + ".lock", 3000))
        QSKIP("no other processes' locks on this platform");
    Type_Into(Edit_At(*dialog, "Part_Temp_Edit"), "19");
    QTRY_COMPARE_WITH_TIMEOUT(Settings_Value(path, "Part_Temp"), QString("19"), 15000);
    Wait_For_Holder();
    // Gone without its close, as after kill -9.
    dialog->hide();
    dialog.reset();
    QCOMPARE(Settings_Value(path, "Part_Temp"), QString("19"));
}

void Test_Settings::Nothing_New_After_A_Completing_Save()
{
    // A file that lacked some of the keys is complete once a save has
    // added them: a close with nothing new after it writes nothing.
    const QString path = Home->Settings_Path();
    Write_File(path, "[General]\nPart_Temp=19\n");
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    Type_Into(Edit_At(dialog, "Axis_Temp_Edit"), "21");
    QTRY_COMPARE_WITH_TIMEOUT(Settings_Value(path, "Axis_Temp"), QString("21"), 15000);
    QCOMPARE(Settings_Value(path, "Nominal_Length"), QString("1000"));
    QVERIFY(Date_Back(path, 3600));
    const QDateTime saved_at = QFileInfo(path).lastModified();
    dialog.close();
    QCOMPARE(QFileInfo(path).lastModified(), saved_at);
}

void Test_Settings::Failed_Save_Tried_Again()
{
    // A commit whose save finds the lock held too long is saved once the
    // holder is done, without a close or another commit.
    const QString path = Home->Settings_Path();
    Write_File(path, "[General]\nPart_Temp=19\n");
    if (!Hold_Lock(path + ".lock", 3000))
        QSKIP("no other processes' locks on this platform");
    auto dialog = std::make_unique<TNorvale>();
    QVERIFY(Show_Active(*dialog));
    Type_Into(Edit_At(*dialog, "Part_Temp_Edit"), "25.5");
    QTRY_COMPARE_WITH_TIMEOUT(Settings_Value(path, "Part_Temp"), QString("25.5"), 15000);
    Wait_For_Holder();
    // Gone without its close, as after kill -9.
    dialog->hide();
    dialog.reset();
    QCOMPARE(Settings_Value(path, "Part_Temp"), QString("25.5"));
}

void Test_Settings::Nothing_New_Writes_Nothing()
{
    // Another program rewrites the file while the window is open: a window
    // with nothing new since its start, or since its last save, leaves it
    // as that program wrote it.
    const QString path = Home->Settings_Path();
    // A file that holds every key, so that the start has nothing to add.
    QVariantMap complete = As_Settings({{Axis_Temp, 21.0}});
    for (const Input_Field &field : Input_Table())
        complete.insert(QString::fromLatin1(field.Key), complete.value(field.Key, field.Default));
    complete.insert("Units_Metric", true);
    Write_Settings(path, complete);
    const QByteArray other("[General]\nUnits_Metric=true\nAxis_Temp=22\n\n[Other]\nKey=1\n");
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        QTest::keyClick(Edit_At(dialog, "Axis_Temp_Edit"), Qt::Key_Return);
        Write_File(path, other);
        QCOMPARE(Exit_Code_Of_Close(dialog), 0);
    }
    QCOMPARE(Contents(path), other);
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Part_CTE_Edit"), "12.5");
        QTRY_VERIFY_WITH_TIMEOUT(Contents(path).contains("Part_CTE=12.5"), 15000);
        const QByteArray again = Contents(path).replace("Axis_Temp=22", "Axis_Temp=23");
        Write_File(path, again);
        QCOMPARE(Exit_Code_Of_Close(dialog), 0);
        QCOMPARE(Contents(path), again);
    }
    QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});
}

void Test_Settings::Saves_At_Once_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("7") << 7;
    QTest::newRow("10") << 10;
    QTest::newRow("20") << 20;
}

void Test_Settings::Saves_At_Once()
{
    QFETCH(int, count);
    // Programs save at the same moment, each a key of its own: each waits
    // for the lock in turn, and every key is kept.
    const QString path = Home->Settings_Path();
    QVERIFY(QDir().mkpath(Home->Settings_Folder()));
    const int failed = Run_Together(count, [&path](int index) {
        const QVariantMap mine{{QString("Key_%1").arg(index), index}};
        return Save_Settings(path, mine, mine).Result == Save_Outcome::Saved;
    });
    if (failed < 0)
        QSKIP("no processes of the test's own on this platform");
    QCOMPARE(failed, 0);
    Fresh_Settings saved(path);
    for (int index = 0; index < count; ++index)
        QCOMPARE(saved->value(QString("Key_%1").arg(index)).toString(), QString::number(index));
    QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});
}

void Test_Settings::Lock_Left_Behind_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<int>("least_ms");
    QTest::newRow("empty, of a process killed as it made it") << "empty" << 0;
    QTest::newRow("of a process that has ended") << "ended" << 0;
    QTest::newRow("held by a live process for 300 ms") << "live" << 300;
}

void Test_Settings::Lock_Left_Behind()
{
    QFETCH(QString, lock);
    QFETCH(int, least_ms);

    // A lock left behind is taken over at once; a live holder is waited
    // for, and the save then holds the lock itself.
    const QString lock_path = Home->Settings_Path() + ".lock";
    QVERIFY(QDir().mkpath(Home->Settings_Folder()));
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
    if (lock == "empty") {
        Write_File(lock_path, QByteArray());
        QVERIFY(Date_Back(lock_path, 1));
    } else if (lock == "ended" ? !Leave_Lock_Of_Ended_Process(lock_path)
                               : !Hold_Lock(lock_path, least_ms)) {
        QSKIP("no other processes' locks on this platform");
    }
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Exit_Code_Of_Close(dialog), 0);
    const qint64 took = timer.elapsed();
    Wait_For_Holder();

    QCOMPARE(Settings_Value(Home->Settings_Path(), "Part_Temp"), QString("25.5"));
    // The holder's time counts from a moment before the timer started. A
    // lock not taken over at once would be waited for, 2 seconds, in vain;
    // the bound leaves room for a loaded machine below that.
    QVERIFY2(took >= least_ms - 100 && took < least_ms + 1500, qPrintable(QString::number(took)));
    QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});
}

void Test_Settings::Lock_Holders_In_Turn()
{
    // Windows saving in turn, each holding the lock for half the longest
    // wait: the wait is for each holder, not for the queue, so the save
    // waits through all three and then saves.
    const QString lock_path = Home->Settings_Path() + ".lock";
    QVERIFY(QDir().mkpath(Home->Settings_Folder()));
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
    if (!Hold_Lock_In_Turn(lock_path, 3, 1000))
        QSKIP("no other processes' locks on this platform");
    const int code = Exit_Code_Of_Close(dialog);
    Wait_For_Holder();
    QCOMPARE(code, 0);
    QCOMPARE(Messages->Take(), QStringList());
    QCOMPARE(Settings_Value(Home->Settings_Path(), "Part_Temp"), QString("25.5"));
}

void Test_Settings::Lock_Taken_In_Turn()
{
    // On every system: while one holds the lock another cannot have it,
    // and gives up after its wait with the reason; once let go, the next
    // takes it at once, and the lock file goes with the last holder.
    QVERIFY(QDir().mkpath(Home->Settings_Folder()));
    const QString lock_path = Home->Settings_Path() + ".lock";
    QString reason;
    auto first = std::make_unique<Settings_Lock>(lock_path);
    QVERIFY2(first->Take(reason), qPrintable(reason));
    QVERIFY(QFileInfo::exists(lock_path));
    // Other windows of its owner open it too.
    QVERIFY(QFileInfo(lock_path).permissions().testFlag(QFileDevice::ReadOwner));
    QVERIFY(QFileInfo(lock_path).permissions().testFlag(QFileDevice::WriteOwner));
    auto second = std::make_unique<Settings_Lock>(lock_path);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!second->Take(reason));
    const qint64 waited = timer.elapsed();
    QCOMPARE(reason, QString("Another program has kept the file locked for over 2 seconds"));
    QVERIFY2(waited >= 2000 && waited < 4000, qPrintable(QString::number(waited)));
    first.reset();
    timer.restart();
    QVERIFY2(second->Take(reason), qPrintable(reason));
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    second.reset();
    QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList());
}

void Test_Settings::Lock_Unusable_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("least_ms");
    const QString not_regular = "The lock file settings.ini.lock is not a regular file";
    QTest::newRow("a folder") << "folder" << not_regular << 0;
    QTest::newRow("a FIFO") << "fifo" << not_regular << 0;
    QTest::newRow("a link to nowhere") << "dangling" << not_regular << 0;
    QTest::newRow("a link to /dev/zero") << "zero" << not_regular << 0;
    QTest::newRow("held longer than a save waits")
        << "held"
        << "Another program has kept the file locked for over 2 seconds" << 2000;
}

void Test_Settings::Lock_Unusable()
{
    QFETCH(QString, lock);
    QFETCH(QString, reason);
    QFETCH(int, least_ms);

    // A save that cannot have the lock writes nothing, says why, and holds
    // the window up for a moment at most.
    const QString path = Home->Settings_Path();
    const QString lock_path = path + ".lock";
    const QByteArray old("[General]\nPart_Temp=19\n");
    Write_File(path, old);
    if (lock != "folder" && lock != "held" && !Has_Special_Files())
        QSKIP("no FIFOs or symbolic links on this platform");
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
    if (lock == "folder")
        QVERIFY(QDir().mkpath(lock_path));
    else if (lock == "fifo")
        QVERIFY(Make_Fifo(lock_path));
    else if (lock == "dangling")
        QVERIFY(QFile::link(Home->Path() + "/nowhere", lock_path));
    else if (lock == "zero")
        QVERIFY(QFile::link("/dev/zero", lock_path));
    else if (!Hold_Lock(lock_path, least_ms + 1500))
        QSKIP("no other processes' locks on this platform");
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Exit_Code_Of_Close(dialog), 0);
    const qint64 took = timer.elapsed();
    Wait_For_Holder();

    QCOMPARE(Messages->Take(), QStringList{QString("Your entries could not be saved in %1: %2.\n\n"
                                                   "The file still holds what was saved before.")
                                               .arg(QDir::toNativeSeparators(path), reason)});
    QCOMPARE(Contents(path), old);
    QVERIFY2(took >= least_ms && took < least_ms + 1000, qPrintable(QString::number(took)));
}

void Test_Settings::Leftovers_Removed()
{
    // What saves cut short left, marked as this program's and older than a
    // minute, goes at the next save; a younger one may be another save's,
    // and a user's own file of a similar name stays.
    const QString folder = Home->Settings_Folder();
    const QStringList old_leftovers{
        "settings.ini.norvale-a1B2c3", "settings.ini.norvale-a1B2c3.read",
        "settings.ini.norvale-a1B2c3.lock", "settings.ini.norvale-a1B2c3.Xy9Zw8",
        "settings.ini.lock.rmlock"};
    // Without the mark, even where an earlier version's leftover had that
    // form, a file may be the user's own.
    const QStringList kept{"settings.ini",
                           "settings.ini.backup",
                           "settings.ini.backup.read",
                           "settings.ini.backup.lock",
                           "settings.ini.pUmVvN.VSzWig",
                           "settings.ini.norvale-young1",
                           "settings.ini.old.read",
                           "settings.ini.pUmVvN",
                           "settings.ini~"};
    // The young one is a few seconds old: older than the save's own second.
    for (const QString &name : old_leftovers + kept) {
        Write_File(folder + "/" + name, "[General]\nAxis_Temp=21\n");
        QVERIFY(Date_Back(folder + "/" + name, name == "settings.ini.norvale-young1" ? 5 : 61));
    }
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
        dialog.close();
    }
    QStringList sorted = kept;
    sorted.sort();
    QCOMPARE(Folder_Entries(folder), sorted);
    QCOMPARE(Settings_Value(Home->Settings_Path(), "Part_Temp"), QString("25.5"));
}

void Test_Settings::Leftovers_Looked_For_By_Each_Window()
{
    // Each window's first save looks for leftovers again: a program that
    // opens its window again (as these tests do) finds what a save cut
    // short left meanwhile.
    const QString folder = Home->Settings_Folder();
    QVERIFY(QDir().mkpath(folder));
    const QString leftover = folder + "/settings.ini.norvale-a1B2c3";
    for (const QString &value : {QString("25.5"), QString("26.5")}) {
        Write_File(leftover, "[General]\nAxis_Temp=21\n");
        QVERIFY(Date_Back(leftover, 61));
        {
            TNorvale dialog;
            QVERIFY(Show_Active(dialog));
            Type_Into(Edit_At(dialog, "Part_Temp_Edit"), value);
            dialog.close();
        }
        QCOMPARE(Folder_Entries(folder), QStringList{"settings.ini"});
        QCOMPARE(Settings_Value(Home->Settings_Path(), "Part_Temp"), value);
    }
}

void Test_Settings::Links_In_A_Row_data()
{
    QTest::addColumn<int>("links");
    QTest::addColumn<bool>("saved");
    // As many as the system follows in a path, and one more, which it does
    // not: that file cannot be opened at its place, and is left alone.
    QTest::newRow("40 links") << 40 << true;
    QTest::newRow("41 links") << 41 << false;
}

void Test_Settings::Links_In_A_Row()
{
    QFETCH(int, links);
    QFETCH(bool, saved);
    if (!Has_Special_Files())
        QSKIP("no symbolic links on this platform");
    const QString path = Home->Settings_Path();
    const QString elsewhere = Home->Path() + "/dotfiles/norvale.ini";
    const QByteArray old("[General]\nPart_Temp=19\n");
    Write_File(elsewhere, old);
    QVERIFY(QDir().mkpath(Home->Settings_Folder()));
    // The settings file's link is the last of the row to the file.
    QString target = elsewhere;
    for (int made = 1; made < links; ++made) {
        const QString link = Home->Path() + QString("/link-%1.ini").arg(made);
        QVERIFY(QFile::link(target, link));
        target = link;
    }
    QVERIFY(QFile::link(target, path));
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
        dialog.close();
    }
    QCOMPARE(Messages->Take(), QStringList());
    QVERIFY(QFileInfo(path).isSymLink());
    QCOMPARE(Contents(elsewhere),
             saved ? QByteArray("[General]\nAxis_CTE=10\nAxis_Temp=20\nNominal_Length=1000\n"
                                "Part_CTE=11.5\nUnits_Metric=true\nPart_Temp=25.5\n")
                   : old);
}

void Test_Settings::Utf16_File_data()
{
    QTest::addColumn<bool>("little_endian");
    QTest::addColumn<QByteArray>("line_end");
    // Bytes after the last character: half of one, which is no text.
    QTest::addColumn<QByteArray>("trailing");
    QTest::newRow("little-endian, CRLF, as PowerShell writes")
        << true << QByteArray("\r\n") << QByteArray();
    QTest::newRow("big-endian, LF") << false << QByteArray("\n") << QByteArray();
    QTest::newRow("little-endian, a lone byte at the end")
        << true << QByteArray("\n") << QByteArray("X");
}

void Test_Settings::Utf16_File()
{
    QFETCH(bool, little_endian);
    QFETCH(QByteArray, line_end);
    QFETCH(QByteArray, trailing);

    // Read as the text it holds, and saved in UTF-16 again, in the same
    // byte order, with another program's keys (and their non-ASCII text)
    // and the line breaks as they were.
    QByteArray text = "[General]\nUnits_Metric=false\nAxis_Temp=21.5\nNominal_Length=250\n\n"
                      "[Other]\nName=Gr\xc3\xbc\xc3\x9f \xe2\x82\xac\n";
    QByteArray expected = "[General]\nAxis_CTE=10\nPart_CTE=11.5\nPart_Temp=25\n"
                          "Units_Metric=false\nAxis_Temp=21.5\nNominal_Length=250\n\n"
                          "[Other]\nName=Gr\xc3\xbc\xc3\x9f \xe2\x82\xac\n";
    text.replace("\n", line_end);
    expected.replace("\n", line_end);
    Write_File(Home->Settings_Path(), As_Utf16(text, little_endian) + trailing);
    {
        TNorvale dialog;
        QVERIFY(Imperial_Checked(dialog));
        NORVALE_COMPARE_INPUTS(Input_Texts(dialog), (Named_Texts{{Axis_Temp, "70.70"},
                                                                 {Axis_CTE, "5.6"},
                                                                 {Part_Temp, "68.00"},
                                                                 {Part_CTE, "6.4"},
                                                                 {Nominal_Length, "9.84252"}}));
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "77");
        dialog.close();
    }
    QCOMPARE(Contents(Home->Settings_Path()), As_Utf16(expected, little_endian));
    // And the next start reads it as before.
    TNorvale next;
    NORVALE_COMPARE_INPUTS(Input_Texts(next), (Named_Texts{{Axis_Temp, "70.70"},
                                                           {Axis_CTE, "5.6"},
                                                           {Part_Temp, "77.00"},
                                                           {Part_CTE, "6.4"},
                                                           {Nominal_Length, "9.84252"}}));
}

void Test_Settings::Enter_And_Close_In_Home(QString &message)
{
    const QString working = QDir::currentPath();
    QDir::setCurrent(Home->Path());
    {
        TNorvale dialog;
        const bool shown = Show_Active(dialog);
        if (shown)
            Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "23.5");
        dialog.close();
        QDir::setCurrent(working);
        QVERIFY(shown);
    }
    const QStringList messages = Messages->Take();
    QCOMPARE(messages.size(), 1);
    message = messages.first();
}

void Test_Settings::Home_From_Account_data()
{
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<bool>("unset");
    QTest::newRow("unset") << QByteArray() << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("the working folder") << QByteArray(".") << false;
    QTest::newRow("relative") << QByteArray("some/folder") << false;
}

void Test_Settings::Home_From_Account()
{
    QFETCH(QByteArray, home);
    QFETCH(bool, unset);

    // Without an absolute HOME the account's home holds the settings. Only
    // tried where that home cannot be made (nobody's /nonexistent), so that
    // no real home is touched: the close names its folder.
    const QString account = Account_Home();
    if (!Fresh_Home::Can_Move() || account.isEmpty() || QFileInfo::exists(account) ||
        QFileInfo(QFileInfo(account).absolutePath()).isWritable())
        QSKIP("needs an account whose home cannot be made (ctest runs it so, as nobody)");
    if (unset)
        qunsetenv("HOME");
    else
        qputenv("HOME", home);
    QString message;
    Enter_And_Close_In_Home(message);
    if (QTest::currentTestFailed())
        return;
    const QString folder = QDir::toNativeSeparators(QDir(account).filePath(".Norvale"));
    // Named whole: any folder of that name ends in "/.Norvale".
    QVERIFY2(message.contains(" " + folder + " "), qPrintable(message));
    QCOMPARE(Folder_Entries(Home->Path()), QStringList());
}

void Test_Settings::Home_Without_Account()
{
    // A relative HOME and a user the password database does not know (a
    // container's numeric user): the settings go nowhere they should not,
    // and the close says where they could not be kept.
    if (Has_Account() || !Fresh_Home::Can_Move())
        QSKIP("needs a user without an account entry (ctest runs it so)");
    qputenv("HOME", "some/folder");
    QString message;
    Enter_And_Close_In_Home(message);
    if (QTest::currentTestFailed())
        return;
    const QString folder = QDir::toNativeSeparators(QDir::rootPath() + ".Norvale");
    // Named whole: any folder of that name ends in "/.Norvale".
    QVERIFY2(message.contains(" " + folder + " "), qPrintable(message));
    QCOMPARE(Folder_Entries(Home->Path()), QStringList());
}

void Test_Settings::Saved_With_Standard_Input_Closed()
{
    // Started with standard input closed, the program's files may get
    // descriptor 0: the saves, at the close and soon after a commit, work
    // as ever and leave nothing behind. Closed once the window is up: what
    // Qt opens for good as it starts (the event loop's own descriptors)
    // would take 0 otherwise.
    const QString path = Home->Settings_Path();
    Write_File(path, "[General]\nPart_Temp=19\n");
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        const Standard_Input_Closed closed;
        if (!closed.Closed())
            QSKIP("standard input cannot be closed on this platform");
        // Finished and saved by the close alone, no earlier save between.
        Type_Without_Commit(Edit_At(dialog, "Part_Temp_Edit"), "23.5");
        QCOMPARE(Exit_Code_Of_Close(dialog), 0);
    }
    QCOMPARE(Messages->Take(), QStringList());
    QCOMPARE(Settings_Value(path, "Part_Temp"), QString("23.5"));
    QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        const Standard_Input_Closed closed;
        Type_Into(Edit_At(dialog, "Nominal_Length_Edit"), "750");
        QTRY_COMPARE_WITH_TIMEOUT(Settings_Value(path, "Nominal_Length"), QString("750"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(Folder_Entries(Home->Settings_Folder()),
                                  QStringList{"settings.ini"}, 5000);
        QCOMPARE(Exit_Code_Of_Close(dialog), 0);
    }
    QCOMPARE(Messages->Take(), QStringList());
    QCOMPARE(Settings_Value(path, "Part_Temp"), QString("23.5"));
    QCOMPARE(Settings_Value(path, "Nominal_Length"), QString("750"));
    QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});
}

void Test_Settings::Idle_Once_Saved()
{
    // A commit's save is done once: afterwards nothing keeps waking the
    // program (no timer of the window's stays running).
    const QString path = Home->Settings_Path();
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    const auto running = [&dialog] {
        QStringList found;
        for (const QTimer *timer : dialog.findChildren<QTimer *>()) {
            if (timer->isActive())
                found << QString::number(timer->interval());
        }
        return found;
    };
    QCOMPARE(running(), QStringList());
    Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "23.5");
    // Half a second after the commit, so that a few commits in a row are
    // saved together.
    QCOMPARE(running(), QStringList{"500"});
    QTRY_COMPARE_WITH_TIMEOUT(Settings_Value(path, "Part_Temp"), QString("23.5"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(running(), QStringList(), 1000);
    // Long after the save's delay, still nothing runs.
    QTest::qWait(1200);
    QCOMPARE(running(), QStringList());

    // A save that fails is tried again two seconds later, not at once and
    // over and over.
    // Held long enough that the save half a second after the commit meets
    // it, however busy the machine.
    if (!Hold_Lock(path + ".lock", 8000))
        QSKIP("no other processes' locks on this platform");
    Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "24.5");
    QTRY_COMPARE_WITH_TIMEOUT(running(), QStringList{"2000"}, 5000);
    Wait_For_Holder();
    QTRY_COMPARE_WITH_TIMEOUT(Settings_Value(path, "Part_Temp"), QString("24.5"), 15000);
}

void Test_Settings::Read_Only_File_data()
{
    QTest::addColumn<bool>("by_system");
    QTest::newRow("closed by the user") << false;
    QTest::newRow("ended by the system") << true;
}

void Test_Settings::Read_Only_File()
{
    // A settings file made read-only (on Windows its read-only attribute):
    // kept as it is, even where the folder would let a rename replace it.
    QFETCH(bool, by_system);
    const QString path = Home->Settings_Path();
    const QByteArray old("[General]\nAxis_Temp=21\n");
    Write_File(path, old);
    const QFile::Permissions was = QFile::permissions(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QVERIFY(!QFile::permissions(path).testFlag(QFileDevice::WriteOwner));
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "23.5");
        if (by_system)
            Close_Windows_For_System();
        else
            dialog.close();
        QVERIFY(!dialog.isVisible());
    }
    const QStringList at_close = Messages->Take();
    const QStringList entries_after_close = Folder_Entries(Home->Settings_Folder());
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), old);
    kept.close();

    // The next start says what the system's end could not say; and only once.
    QStringList at_start;
    {
        TNorvale next;
        next.show();
        QTest::qWait(300);
        at_start = Messages->Take();
        QFile::setPermissions(path, was);
        next.close();
    }
    QCOMPARE(Messages->Take(), QStringList());

    const QString native = QDir::toNativeSeparators(path);
    const QString reason = ": The file is read-only.\n\nThe file still holds what was "
                           "saved before.";
    const QString now = "Your entries could not be saved in " + native + reason;
    const QString earlier = "When Norvale was last ended by the system (signing out, shutting "
                            "down), your entries could not be saved in " +
                            native + reason;
    QCOMPARE(at_close, by_system ? QStringList() : QStringList{now});
    QCOMPARE(entries_after_close, by_system ? (QStringList{"not-saved.txt", "settings.ini"})
                                            : QStringList{"settings.ini"});
    QCOMPARE(at_start, by_system ? QStringList{earlier} : QStringList());
    QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});
    QCOMPARE(Settings_Value(path, "Part_Temp"), QString("20"));
}

void Test_Settings::Pending_Message_Files_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("left");
    QTest::newRow("message") << "message" << QStringList{"Kept <b>as</b> written."} << false;
    QTest::newRow("empty") << "empty" << QStringList() << false;
    QTest::newRow("long") << "long" << QStringList{QString(8192, 'x')} << false;
    QTest::newRow("folder") << "folder" << QStringList() << true;
    QTest::newRow("link to a file") << "link" << QStringList() << true;
    QTest::newRow("fifo") << "fifo" << QStringList() << true;
}

void Test_Settings::Pending_Message_Files()
{
    // Whatever lies at the message's place, a start reads at most a few
    // kilobytes of a regular file of its own, never follows a link or waits
    // on a FIFO, and shows the text as it is, once.
    QFETCH(QString, kind);
    QFETCH(QStringList, shown);
    QFETCH(bool, left);
    const QString path = Home->Settings_Folder() + "/not-saved.txt";
    const QString elsewhere = Home->Path() + "/elsewhere.txt";
    QVERIFY(QDir().mkpath(Home->Settings_Folder()));
    if ((kind == "link" || kind == "fifo") && !Has_Special_Files())
        QSKIP("no FIFOs or symbolic links on this platform");
    if (kind == "message")
        Write_File(path, "Kept <b>as</b> written.\n");
    else if (kind == "empty")
        Write_File(path, "");
    else if (kind == "long")
        Write_File(path, QByteArray(20000, 'x'));
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    else if (kind == "link") {
        Write_File(elsewhere, "Not a message of ours.");
        QVERIFY(QFile::link(elsewhere, path));
    } else
        QVERIFY(Make_Fifo(path));

    QStringList messages;
    {
        TNorvale dialog;
        dialog.show();
        QTest::qWait(300);
        messages = Messages->Take();
        dialog.close();
    }
    QCOMPARE(messages, shown);
    QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), left);
    if (kind == "link") {
        QFile target(elsewhere);
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("Not a message of ours."));
    }
    TNorvale next;
    next.show();
    QTest::qWait(300);
    next.close();
    QCOMPARE(Messages->Take(), QStringList());
}

void Test_Settings::Pending_Message_Kept_Until_Answered()
{
    // A program ended before the note was shown (a signal at once, a
    // crash) loses nothing: it is removed only once answered.
    QVERIFY(QDir().mkpath(Home->Settings_Folder()));
    const QString path = Home->Settings_Folder() + "/not-saved.txt";
    Write_File(path, "What could not be saved.\n");
    {
        TNorvale dialog;
        QVERIFY(QFileInfo::exists(path));
    }
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(Messages->Take(), QStringList());
    {
        TNorvale dialog;
        dialog.show();
        QStringList shown;
        const auto answered = [&shown, this] {
            shown += Messages->Take();
            return !shown.isEmpty();
        };
        QTRY_VERIFY(answered());
        QCOMPARE(shown, QStringList{"What could not be saved."});
        QTRY_VERIFY(!QFileInfo::exists(path));
        dialog.close();
    }
}

void Test_Settings::Pending_Message_Of_Another_Window_Left()
{
    // A note another window keeps for the next start while this one runs
    // (its session's save failed) is that window's to take: this window's
    // saves and its close leave it.
    const QString path = Home->Settings_Path();
    Write_File(path, "[General]\nPart_Temp=19\n");
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QVERIFY(Keep_Pending_Message(Home->Settings_Folder(), "Kept by another window."));
    Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
    QTRY_COMPARE_WITH_TIMEOUT(Settings_Value(path, "Part_Temp"), QString("25.5"), 15000);
    // Saved after the first save has ended.
    Type_Into(Edit_At(dialog, "Axis_Temp_Edit"), "21");
    QTRY_COMPARE_WITH_TIMEOUT(Settings_Value(path, "Axis_Temp"), QString("21"), 15000);
    QCOMPARE(Read_Pending_Message(Home->Settings_Folder()), QString("Kept by another window."));
    QCOMPARE(Exit_Code_Of_Close(dialog), 0);
    QCOMPARE(Read_Pending_Message(Home->Settings_Folder()), QString("Kept by another window."));
    QCOMPARE(Messages->Take(), QStringList());
}

void Test_Settings::Pending_Message_Not_Through_Link()
{
    // A link at the note's place is replaced by the note, and what it led
    // to stays as it was.
    if (!Has_Special_Files())
        QSKIP("no symbolic links on this platform");
    QVERIFY(QDir().mkpath(Home->Settings_Folder()));
    const QString path = Home->Settings_Folder() + "/not-saved.txt";
    const QString elsewhere = Home->Path() + "/elsewhere.txt";
    Write_File(elsewhere, "Not a message of ours.");
    QVERIFY(QFile::link(elsewhere, path));
    QVERIFY(Keep_Pending_Message(Home->Settings_Folder(), "Kept."));
    QCOMPARE(Contents(elsewhere), QByteArray("Not a message of ours."));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(Contents(path), QByteArray("Kept."));
}

void Test_Settings::Pending_Message_Link_Not_Removable()
{
    // A link at the note's place that cannot be removed (a folder its
    // user may not change): no note is kept, and none is said to be, and
    // what the link leads to stays as it was.
    if (!Has_Special_Files())
        QSKIP("no symbolic links or Unix permissions on this platform");
    if (Running_As_Administrator())
        QSKIP("root may change any folder (ctest runs this as an ordinary user too)");
    const QString folder = Home->Settings_Folder();
    QVERIFY(QDir().mkpath(folder));
    const QString elsewhere = Home->Path() + "/elsewhere.txt";
    Write_File(elsewhere, "Not a message of ours.");
    QVERIFY(QFile::link(elsewhere, folder + "/not-saved.txt"));
    const QFileDevice::Permissions writable = QFileInfo(folder).permissions();
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool kept = Keep_Pending_Message(folder, "Kept.");
    QVERIFY(QFile::setPermissions(folder, writable));
    QVERIFY(!kept);
    QVERIFY(QFileInfo(folder + "/not-saved.txt").isSymLink());
    QCOMPARE(Contents(elsewhere), QByteArray("Not a message of ours."));
}

NORVALE_TEST_MAIN(Test_Settings)
#include "tst_settings.moc"
