#include "testsupport.h"

#include "inputfields.h"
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
#include <deque>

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
            // Every message is plain text, so that a path is never taken for
            // markup: one that is not says so in what is kept.
            Texts << (box->textFormat() == Qt::PlainText
                          ? box->text()
                          : QStringLiteral("(not plain text) ") + box->text());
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

namespace {

// An item's name made from its input's key ("Axis_Temp" and "_Edit"), kept
// for as long as the process runs.
const char *Input_Item(const Input_Field &field, const char *kind)
{
    static std::deque<QByteArray> names;
    names.push_back(QByteArray(field.Key) + kind);
    return names.back().constData();
}

std::vector<Layout_Item> Make_Dialog_Layout()
{
    using F = Font_Kind;
    std::vector<Layout_Item> table = {
        {"Background_Label", {false, 0, 0}, "QLabel", 1, 1, F::Default, ""},
        {"Units_Caption", {true, 0, 0}, "QLabel", 1, 1, F::Default, "Units:"},
        {"Metric_Button", {true, 0, 1}, "QRadioButton", 1, 1, F::Default, "Metric"},
        {"Imperial_Button", {true, 1, 1}, "QRadioButton", 1, 1, F::Default, "Imperial"},
        {"Units_Separator", {true, 2, 0}, "QFrame", 1, 3, F::None, nullptr},
    };
    // The inputs' rows as the input table places them; their captions and
    // their order are checked by tst_layout against texts of its own. The
    // line between the inputs stands above the length, whatever the table
    // says.
    for (const Input_Field &field : Input_Table()) {
        const F font = field.Emphasised ? F::Emphasis : F::Default;
        if (std::strcmp(field.Key, "Nominal_Length") == 0)
            table.push_back(
                {"Inputs_Separator", {true, field.Row - 1, 0}, "QFrame", 1, 3, F::None, nullptr});
        table.push_back(
            {Input_Item(field, "_Caption"), {true, field.Row, 0}, "QLabel", 1, 1, font, nullptr});
        table.push_back(
            {Input_Item(field, "_Edit"), {true, field.Row, 1}, "QLineEdit", 1, 1, font, nullptr});
        table.push_back(
            {Input_Item(field, "_Units"), {true, field.Row, 2}, "QLabel", 1, 1, font, nullptr});
    }
    const std::vector<Layout_Item> below = {
        {"Correction_Caption",
         {true, Correction_Row(), 0},
         "QLabel",
         1,
         1,
         F::Emphasis,
         "Correction:"},
        {"Correction_Edit", {true, Correction_Row(), 1}, "QLineEdit", 1, 1, F::Emphasis, nullptr},
        {"Correction_Units", {true, Correction_Row(), 2}, "QLabel", 1, 1, F::Emphasis, nullptr},
        {"Expected_Length_Caption",
         {true, Expected_Length_Row(), 0},
         "QLabel",
         1,
         1,
         F::Emphasis,
         "Expected Measurement Length:"},
        {"Expected_Length_Edit",
         {true, Expected_Length_Row(), 1},
         "QLineEdit",
         1,
         1,
         F::Emphasis,
         nullptr},
        {"Expected_Length_Units",
         {true, Expected_Length_Row(), 2},
         "QLabel",
         1,
         1,
         F::Emphasis,
         nullptr},
        {"Results_Separator", {true, Results_Separator_Row(), 0}, "QFrame", 1, 3, F::None, nullptr},
        {"Upper_Info_Spacer",
         {true, Upper_Info_Spacer_Row(), 0},
         "spacer Minimum Expanding",
         1,
         3,
         F::None,
         nullptr},
        {"Information_Label",
         {true, Information_Row(), 0},
         "QLabel",
         1,
         3,
         F::Default,
         "<html><head/><body><p><span style=\" font-weight:600;\">Information:</span>  This "
         "utility calculates the expected measurement length from a nominal length knowing the "
         "temperature of the CMM axis and part and the expansion coefficient of the CMM axis "
         "and part.</p></body></html>"},
        {"Lower_Info_Spacer",
         {true, Lower_Info_Spacer_Row(), 0},
         "spacer Minimum Expanding",
         1,
         3,
         F::None,
         nullptr},
        {"Inner_Grid", {false, 0, 1}, "QGridLayout", 1, 1, F::None, nullptr},
        {"Right_Spacer", {false, 0, 2}, "spacer Expanding Minimum", 1, 1, F::None, nullptr},
        {"Footer_Label", {false, 1, 0}, "QLabel", 1, 3, F::Footer, nullptr},
    };
    table.insert(table.end(), below.cbegin(), below.cend());
    return table;
}

} // namespace

std::vector<const char *> Input_Items(const char *kind)
{
    std::vector<const char *> items;
    for (const Input_Field &field : Input_Table())
        items.push_back(Input_Item(field, kind));
    return items;
}

QStringList First_Start_Texts(bool metric)
{
    QStringList texts;
    for (const Input_Field &field : Input_Table())
        texts << Field_Text(field, field.Default, metric);
    return texts;
}

const std::vector<Layout_Item> &Dialog_Layout()
{
    static const std::vector<Layout_Item> table = Make_Dialog_Layout();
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

const std::vector<const char *> Input_Fields = Input_Items("_Edit");

int Input_Index(const QString &field)
{
    for (int index = 0; index < int(Input_Fields.size()); ++index) {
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

QString Differences(const QStringList &texts, const Named_Texts &expected)
{
    QStringList differences;
    for (const auto &[input, text] : expected) {
        if (texts.value(input) != text)
            differences << QString("%1 shows \"%2\", expected \"%3\"")
                               .arg(QLatin1String(Input_Fields.at(input)), texts.value(input),
                                    text);
    }
    return differences.join('\n');
}

QString Differences(const QVector<double> &values, const Named_Values &expected)
{
    QStringList differences;
    for (const auto &[input, value] : expected) {
        if (input >= values.size() || values.at(input) != value)
            differences << QString("%1 holds %2, expected %3")
                               .arg(QLatin1String(Input_Table().at(input).Key),
                                    QString::number(values.value(input), 'g', 17),
                                    QString::number(value, 'g', 17));
    }
    return differences.join('\n');
}

QVariantMap As_Settings(const Named_Values &values)
{
    QVariantMap settings;
    for (const auto &[input, value] : values)
        settings.insert(QString::fromLatin1(Input_Table().at(input).Key), value);
    return settings;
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

Fresh_Settings::Fresh_Settings(const QString &path)
{
    // An absent file has no copy, and reads as empty.
    const QString copy = Folder.filePath(QStringLiteral("settings.ini"));
    QFile::copy(path, copy);
    Settings = std::make_unique<QSettings>(copy, QSettings::IniFormat);
}

QSettings *Fresh_Settings::operator->() const
{
    return Settings.get();
}

QString Settings_Value(const QString &path, const QString &key)
{
    return Fresh_Settings(path)->value(key).toString();
}

void Write_Settings(const QString &path, const QVariantMap &values)
{
    // Written in a copy and put back whole, so that what QSettings kept of
    // the file before is never written over it.
    const Fresh_Settings copy(path);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        copy->setValue(it.key(), it.value());
    copy->sync();
    QFile written(copy->fileName());
    if (!written.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(written.fileName()));
    Write_File(path, written.readAll());
}

QVector<double> Saved_Values(TNorvale &dialog, const QString &settings_path)
{
    dialog.close();
    QVector<double> values;
    for (const Input_Field &field : Input_Table())
        values.append(Settings_Value(settings_path, QString::fromLatin1(field.Key)).toDouble());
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
