#ifndef NORVALE_TESTSUPPORT_H
#define NORVALE_TESTSUPPORT_H

#include "inputfields.h"

#include <QApplication>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLayoutItem;
class QLineEdit;
class QWidget;
class TNorvale;

// A fresh, empty home folder for the program, for as long as the object
// lives. On Unix the program reads HOME each time it starts, so every case
// gets a new folder of its own. On Windows the home is the user's profile,
// which no variable moves: there it is the throwaway profile the test run
// was started in, and whatever a case added to it goes again afterwards.
class Fresh_Home
{
public:
    Fresh_Home();
    ~Fresh_Home();
    QString Path() const;
    QString Settings_Folder() const;
    QString Settings_Path() const;
    // What is in the home folder now and was not when this object was made.
    QStringList Added_Entries() const;
    // Whether a test can give the program another home folder (HOME).
    static bool Can_Move();

private:
    std::unique_ptr<QTemporaryDir> Folder;
    QString Home_Path;
    QStringList Initial_Entries;
    QByteArray Previous_Home;
};

// What a test process sets for Qt before its application object, besides
// the offscreen platform: the folders Qt's platform code looks in.
void Prepare_Platform(const Fresh_Home &home);

// Whether permissions do not hold for this process (root on Unix).
bool Running_As_Administrator();

// Unix's special files, which the settings file may turn out to be; where
// the platform has none, the Make_ functions give false.
bool Has_Special_Files();
bool Make_Fifo(const QString &path);
// A character device like /dev/null, where the user may make one.
bool Make_Null_Device(const QString &path);

// Gives the file or folder that owner and group (Unix; elsewhere false),
// as root may.
bool Set_Owner(const QString &path, uint user, uint group);

// Lock files as other Norvale processes leave them (Unix; elsewhere false):
// one whose process has ended without unlocking (a crash, kill -9), and one
// a live process holds for the given time from now. Wait_For_Holder waits
// for that process to end.
bool Leave_Lock_Of_Ended_Process(const QString &lock_path);
bool Hold_Lock(const QString &lock_path, int milliseconds);
// Holders one after another, each for the given time, as windows saving
// in turn hold the lock: each makes the lock file anew and takes it before
// the one before lets go of it and removes it.
bool Hold_Lock_In_Turn(const QString &lock_path, int holders, int milliseconds);
void Wait_For_Holder();

// Runs the job in that many processes of their own at the same moment
// (Unix), each given its number; says how many of them failed (the job
// returned false), or -1 where the platform cannot.
int Run_Together(int count, const std::function<bool(int)> &job);

// The home folder of this process's account in the password database
// (Unix; elsewhere empty).
QString Account_Home();
// Whether this process's user has an entry in the password database
// (Unix; elsewhere true).
bool Has_Account();

// Standard input closed for as long as the object lives, as when the
// program is started with it closed, so that the next file opened gets
// descriptor 0 (Unix; elsewhere Closed() is false).
class Standard_Input_Closed
{
public:
    Standard_Input_Closed();
    ~Standard_Input_Closed();
    Standard_Input_Closed(const Standard_Input_Closed &) = delete;
    Standard_Input_Closed &operator=(const Standard_Input_Closed &) = delete;
    bool Closed() const;

private:
    int Kept = -1;
};

// Answers every message box that comes up, as a person would (Return on
// its default button), and keeps what each said. Without it a box shown at
// close would wait for ever.
class Message_Answerer : public QObject
{
    Q_OBJECT

public:
    Message_Answerer();
    // The texts of the boxes answered since the last call.
    QStringList Take();

private slots:
    void Look();

private:
    QTimer *Timer;
    QStringList Texts;
};

// A test object whose every test function runs on a fresh home folder, and
// fails if a message box came up that the test did not take.
class Fresh_Home_Test : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<Fresh_Home> Home;
    std::unique_ptr<Message_Answerer> Messages;

private slots:
    void init();
    void cleanup();
};

// What every test process sets up before its application object: the
// offscreen platform (unless another is asked for) and a home folder and
// runtime folder of its own.
class Test_Process
{
public:
    Test_Process();
    const Fresh_Home &Home() const;

private:
    Fresh_Home Process_Home;
};

// Where each dialog item stands: the widgets have no object names, so the
// tests find them by their cell in the two grids.
struct Cell
{
    bool Inner;
    int Row;
    int Column;
};

// The font an item shows: none of its own (spacers, lines, the inner grid),
// the application's, the emphasised one of the length and the results, or
// the footer's.
enum class Font_Kind { None, Default, Emphasis, Footer };

// One item of the dialog's layout: its name, its cell, what it is (a
// widget's class, "spacer <horizontal policy> <vertical policy>" or
// "QGridLayout"), its spans, its font and its fixed text (null where the
// unit display writes the text later, or it is checked elsewhere).
struct Layout_Item
{
    const char *Name;
    Cell Where;
    const char *Type;
    int Row_Span;
    int Column_Span;
    Font_Kind Font;
    const char *Text;
};

// The dialog's layout, the picture, the form in the middle and the footer,
// item by item: the one table the tests find the items by and check the
// layout against.
const std::vector<Layout_Item> &Dialog_Layout();
Cell Cell_Of(const char *name);
QLayoutItem *Item_At(const TNorvale &dialog, const char *name);
QWidget *Widget_At(const TNorvale &dialog, const char *name);
QLineEdit *Edit_At(const TNorvale &dialog, const char *name);

// The input fields, in their tab order (the input table's), and the texts
// they show.
extern const std::vector<const char *> Input_Fields;
// Each input's item of one kind ("_Caption", "_Edit", "_Units"), in the
// same order.
std::vector<const char *> Input_Items(const char *kind);
// What the input fields show at a first start, as the input table gives
// it: for tests whose behaviour is another.
QStringList First_Start_Texts(bool metric);
// Where the named field stands among the inputs, -1 if it is none.
int Input_Index(const QString &field);
QStringList Input_Texts(const TNorvale &dialog);

// Expected texts and stored values, each with the input it belongs to. An
// input a list does not name is not checked by it: a new input brings its
// own expectations, and leaves the lists of the others as they are.
using Named_Texts = std::vector<std::pair<Input_Id, QString>>;
using Named_Values = std::vector<std::pair<Input_Id, double>>;
// Each named input whose text or value is not the expected one, on a line
// of its own; empty where all agree. Values are compared exactly.
QString Differences(const QStringList &texts, const Named_Texts &expected);
QString Differences(const QVector<double> &values, const Named_Values &expected);
// The values as a previous run would have saved them, under their keys.
QVariantMap As_Settings(const Named_Values &values);

// Fails the test, naming each input that differs, unless every input the
// expected list names holds what the list says.
#define NORVALE_COMPARE_INPUTS(actual, expected)                                                   \
    do {                                                                                           \
        const QString differences = Differences(actual, expected);                                 \
        QVERIFY2(differences.isEmpty(), qPrintable(differences));                                  \
    } while (false)

bool Metric_Checked(const TNorvale &dialog);
bool Imperial_Checked(const TNorvale &dialog);

// What a user does: click into a field, select what it holds, type the new
// text and press Return.
void Type_Into(QLineEdit *edit, const QString &text);
// Click into a field and type, without committing.
void Type_Without_Commit(QLineEdit *edit, const QString &text);
// Key presses for each character of the text, as typed.
void Type_Text(QWidget *widget, const QString &text);
// A left click in the middle of a widget.
void Click(QWidget *widget);

// Shows the dialog and waits until it has the keyboard focus.
bool Show_Active(TNorvale &dialog);

// Closes the dialog from inside the event loop, as the window's close
// button does in the program, and gives the loop's exit code (-1 when it
// did not end within ten seconds).
int Exit_Code_Of_Close(TNorvale &dialog);

// Writes a file with the given bytes, making its folder where missing.
void Write_File(const QString &path, const QByteArray &contents);
// Everything in a folder, hidden entries, FIFOs and devices included.
QStringList Folder_Entries(const QString &folder);

// The settings file as QSettings reads it now. QSettings keeps what it read
// of a file for the rest of the process, and takes it as the file's while
// the file's size and time (to the millisecond) stay the same: a file saved
// again at the same size within that millisecond would read as it was
// before. This reads a copy under a name the process has never read.
class Fresh_Settings
{
public:
    explicit Fresh_Settings(const QString &path);
    QSettings *operator->() const;

private:
    QTemporaryDir Folder;
    std::unique_ptr<QSettings> Settings;
};
// A value in the settings file, as text.
QString Settings_Value(const QString &path, const QString &key);
// Writes the given keys to the settings file, as a previous run would.
void Write_Settings(const QString &path, const QVariantMap &values);
// The inputs' values, in the table's order, as the dialog's close saves them.
QVector<double> Saved_Values(TNorvale &dialog, const QString &settings_path);

Q_DECLARE_METATYPE(Named_Texts)

#define NORVALE_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        Test_Process process;                                                                      \
        QApplication application(argc, argv);                                                      \
        QApplication::setStyle(QStringLiteral("fusion"));                                          \
        TestObject test_object;                                                                    \
        return QTest::qExec(&test_object, argc, argv);                                             \
    }

#endif
