#include "testsupport.h"

#include "tnorvale.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <cstring>

QString Fresh_Home::Path() const
{
    return Home_Path;
}

QString Fresh_Home::Settings_Folder() const
{
    return Home_Path + QStringLiteral("/.Norvale");
}

QString Fresh_Home::Settings_Path() const
{
    return Settings_Folder() + QStringLiteral("/settings.ini");
}

QStringList Fresh_Home::Added_Entries() const
{
    QStringList added;
    for (const QString &entry : Folder_Entries(Home_Path)) {
        if (!Initial_Entries.contains(entry))
            added << entry;
    }
    return added;
}

Message_Answerer::Message_Answerer() : Timer(new QTimer(this))
{
    connect(Timer, &QTimer::timeout, this, &Message_Answerer::Look);
    Timer->start(20);
}

QStringList Message_Answerer::Take()
{
    QStringList texts;
    texts.swap(Texts);
    return texts;
}

void Message_Answerer::Look()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible()) {
            Texts << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    }
}

void Fresh_Home_Test::init()
{
    Home.reset(new Fresh_Home);
    Messages.reset(new Message_Answerer);
}

void Fresh_Home_Test::cleanup()
{
    const QStringList unexpected = Messages->Take();
    Messages.reset();
    Home.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
}

Test_Process::Test_Process()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Prepare_Platform(Process_Home);
}

const Fresh_Home &Test_Process::Home() const
{
    return Process_Home;
}

const std::vector<Layout_Item> &Dialog_Layout()
{
    using F = Font_Kind;
    static const std::vector<Layout_Item> table = {
        {"Background_Label", {false, 0, 0}, "QLabel", 1, 1, F::Default, ""},
        {"Units_Caption", {true, 0, 0}, "QLabel", 1, 1, F::Default, "Units:"},
        {"Metric_Button", {true, 0, 1}, "QRadioButton", 1, 1, F::Default, "Metric"},
        {"Imperial_Button", {true, 1, 1}, "QRadioButton", 1, 1, F::Default, "Imperial"},
        {"Units_Separator", {true, 2, 0}, "QFrame", 1, 3, F::None, nullptr},
        {"Axis_Temp_Caption", {true, 3, 0}, "QLabel", 1, 1, F::Default, "Axis Temperature:"},
        {"Axis_Temp_Edit", {true, 3, 1}, "QLineEdit", 1, 1, F::Default, nullptr},
        {"Axis_Temp_Units", {true, 3, 2}, "QLabel", 1, 1, F::Default, nullptr},
        {"Axis_CTE_Caption",
         {true, 4, 0},
         "QLabel",
         1,
         1,
         F::Default,
         "Axis Expansion Coefficient"},
        {"Axis_CTE_Edit", {true, 4, 1}, "QLineEdit", 1, 1, F::Default, nullptr},
        {"Axis_CTE_Units", {true, 4, 2}, "QLabel", 1, 1, F::Default, nullptr},
        {"Part_Temp_Caption", {true, 5, 0}, "QLabel", 1, 1, F::Default, "Part Temperature:"},
        {"Part_Temp_Edit", {true, 5, 1}, "QLineEdit", 1, 1, F::Default, nullptr},
        {"Part_Temp_Units", {true, 5, 2}, "QLabel", 1, 1, F::Default, nullptr},
        {"Part_CTE_Caption",
         {true, 6, 0},
         "QLabel",
         1,
         1,
         F::Default,
         "Part Expansion Coefficient:"},
        {"Part_CTE_Edit", {true, 6, 1}, "QLineEdit", 1, 1, F::Default, nullptr},
        {"Part_CTE_Units", {true, 6, 2}, "QLabel", 1, 1, F::Default, nullptr},
        {"Inputs_Separator", {true, 7, 0}, "QFrame", 1, 3, F::None, nullptr},
        {"Nominal_Length_Caption",
         {true, 8, 0},
         "QLabel",
         1,
         1,
         F::Emphasis,
         "Nominal Measurement Length:"},
        {"Nominal_Length_Edit", {true, 8, 1}, "QLineEdit", 1, 1, F::Emphasis, nullptr},
        {"Nominal_Length_Units", {true, 8, 2}, "QLabel", 1, 1, F::Emphasis, nullptr},
        {"Correction_Caption", {true, 9, 0}, "QLabel", 1, 1, F::Emphasis, "Correction:"},
        {"Correction_Edit", {true, 9, 1}, "QLineEdit", 1, 1, F::Emphasis, nullptr},
        {"Correction_Units", {true, 9, 2}, "QLabel", 1, 1, F::Emphasis, nullptr},
        {"Expected_Length_Caption",
         {true, 10, 0},
         "QLabel",
         1,
         1,
         F::Emphasis,
         "Expected Measurement Length:"},
        {"Expected_Length_Edit", {true, 10, 1}, "QLineEdit", 1, 1, F::Emphasis, nullptr},
        {"Expected_Length_Units", {true, 10, 2}, "QLabel", 1, 1, F::Emphasis, nullptr},
        {"Results_Separator", {true, 11, 0}, "QFrame", 1, 3, F::None, nullptr},
        {"Upper_Info_Spacer", {true, 12, 0}, "spacer Minimum Expanding", 1, 3, F::None, nullptr},
        {"Information_Label",
         {true, 13, 0},
         "QLabel",
         1,
         3,
         F::Default,
         "<html><head/><body><p><span style=\" font-weight:600;\">Information:</span>  This "
         "utility calculates the expected measurement length from a nominal length knowing the "
         "temperature of the CMM axis and part and the expansion coefficient of the CMM axis "
         "and part.</p></body></html>"},
        {"Lower_Info_Spacer", {true, 14, 0}, "spacer Minimum Expanding", 1, 3, F::None, nullptr},
        {"Inner_Grid", {false, 0, 1}, "QGridLayout", 1, 1, F::None, nullptr},
        {"Right_Spacer", {false, 0, 2}, "spacer Expanding Minimum", 1, 1, F::None, nullptr},
        {"Footer_Label", {false, 1, 0}, "QLabel", 1, 3, F::Footer, nullptr},
    };
    return table;
}

Cell Cell_Of(const char *name)
{
    for (const Layout_Item &item : Dialog_Layout()) {
        if (std::strcmp(item.Name, name) == 0)
            return item.Where;
    }
    qFatal("no dialog item is named %s", name);
    return {};
}

QLayoutItem *Item_At(const TNorvale &dialog, const char *name)
{
    auto *outer = qobject_cast<QGridLayout *>(dialog.layout());
    if (!outer)
        return nullptr;
    const Cell cell = Cell_Of(name);
    QGridLayout *grid = outer;
    if (cell.Inner) {
        QLayoutItem *inner = outer->itemAtPosition(0, 1);
        grid = inner ? qobject_cast<QGridLayout *>(inner->layout()) : nullptr;
        if (!grid)
            return nullptr;
    }
    return grid->itemAtPosition(cell.Row, cell.Column);
}

QWidget *Widget_At(const TNorvale &dialog, const char *name)
{
    QLayoutItem *item = Item_At(dialog, name);
    return item ? item->widget() : nullptr;
}

QLineEdit *Edit_At(const TNorvale &dialog, const char *name)
{
    auto *edit = qobject_cast<QLineEdit *>(Widget_At(dialog, name));
    if (!edit)
        qFatal("%s is not a line edit in its cell", name);
    return edit;
}

const char *const Input_Fields[5] = {"Axis_Temp_Edit", "Axis_CTE_Edit", "Part_Temp_Edit",
                                     "Part_CTE_Edit", "Nominal_Length_Edit"};

int Input_Index(const QString &field)
{
    for (int index = 0; index < 5; ++index) {
        if (field == QLatin1String(Input_Fields[index]))
            return index;
    }
    return -1;
}

QStringList Input_Texts(const TNorvale &dialog)
{
    QStringList texts;
    for (const char *name : Input_Fields)
        texts << Edit_At(dialog, name)->text();
    return texts;
}

bool Metric_Checked(const TNorvale &dialog)
{
    return qobject_cast<QAbstractButton *>(Widget_At(dialog, "Metric_Button"))->isChecked();
}

bool Imperial_Checked(const TNorvale &dialog)
{
    return qobject_cast<QAbstractButton *>(Widget_At(dialog, "Imperial_Button"))->isChecked();
}

void Click(QWidget *widget)
{
    QPoint where = widget->rect().center();
    // A radio button takes clicks only on its indicator and text, which
    // need not cover its middle.
    if (auto *radio = qobject_cast<QRadioButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        where = radio->style()
                    ->subElementRect(QStyle::SE_RadioButtonClickRect, &option, radio)
                    .center();
    }
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, where);
}

void Type_Without_Commit(QLineEdit *edit, const QString &text)
{
    Click(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        Type_Text(edit, text);
}

void Type_Text(QWidget *widget, const QString &text)
{
    for (const QChar character : text) {
        if (character.unicode() < 0x80)
            QTest::keyClick(widget, character.toLatin1());
        else // beyond what QTest maps to keys: a key press that carries the text
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character),
                                Qt::NoModifier);
    }
}

void Type_Into(QLineEdit *edit, const QString &text)
{
    Type_Without_Commit(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

bool Show_Active(TNorvale &dialog)
{
    dialog.show();
    return QTest::qWaitForWindowActive(&dialog);
}

void Write_File(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(path));
}

QStringList Folder_Entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString Settings_Value(const QString &path, const QString &key)
{
    QSettings settings(path, QSettings::IniFormat);
    return settings.value(key).toString();
}

void Write_Settings(const QString &path, const QVariantMap &values)
{
    QSettings settings(path, QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.sync();
}

QVector<double> Saved_Values(TNorvale &dialog, const QString &settings_path)
{
    dialog.close();
    QVector<double> values;
    for (const char *key : {"Axis_Temp", "Axis_CTE", "Part_Temp", "Part_CTE", "Nominal_Length"})
        values.append(Settings_Value(settings_path, QString::fromLatin1(key)).toDouble());
    return values;
}

int Exit_Code_Of_Close(TNorvale &dialog)
{
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.close();
    });
    QTimer give_up;
    give_up.setSingleShot(true);
    QObject::connect(&give_up, &QTimer::timeout, qApp, [] {
        QCoreApplication::exit(-1);
    });
    give_up.start(10000);
    return QApplication::exec();
}
