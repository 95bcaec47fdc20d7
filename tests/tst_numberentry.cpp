// How keys reach the number fields: the decimal key of any keyboard
// layout, refused keys, and the names screen readers give the fields.
#include "testsupport.h"

#include "numberkeys.h"
#include "tnorvale.h"

#include <QAccessible>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

// One key press as a keyboard sends it: '1' to '9' and '0' are the main
// keyboard's digits, "kN" a keypad digit, ',' the main comma, "k," and
// "k." the keypad's decimal key giving a comma or a point.
void Press(QWidget *widget, const QString &key)
{
    // A leading 'k' marks the keypad and is cut off: "k5" gives the text "5" with the keypad
    // modifier, "5" the same text without it.
    const bool keypad = key.startsWith('k');
    const QString text = keypad ? key.mid(1) : key;
    const Qt::KeyboardModifiers modifiers = keypad ? Qt::KeypadModifier : Qt::NoModifier;
    // One of the branches below replaces this start value whatever the text is.
    int code = Qt::Key_unknown;
    // Anything but the four characters named here is taken as a digit: "7" gives Key_0 + 7, which
    // is Key_7. toInt gives 0 for a text that is no number, so a new non-digit key needs a branch
    // of its own, or it would be sent with the code of the 0 key.
    if (text == ",")
        code = Qt::Key_Comma;
    else if (text == ".")
        code = Qt::Key_Period;
    else if (text == "-")
        code = Qt::Key_Minus;
    else if (text == "e")
        code = Qt::Key_E;
    else
        code = Qt::Key_0 + text.toInt();
    // Code, text and modifier go into one event, pressed and released. "k," and "," both arrive as
    // Key_Comma with the text ",", and just the keypad modifier tells them apart, which is the
    // difference the decimal key tests turn on.
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(code), text, modifiers);
}

// The user's locale for one test, whatever way the test ends.
class Locale_For_Test
{
public:
    // A default-constructed QLocale is a copy of the current default, and members are initialised
    // before the constructor's body, so Previous holds the old locale by the time the new one is
    // set.
    explicit Locale_For_Test(const QLocale &locale) : Previous(QLocale())
    {
        QLocale::setDefault(locale);
    }
    // QCOMPARE and QVERIFY return from the test function when they fail, and a restoring line at
    // its end would then be skipped. The destructor runs on that path too, so the next row starts
    // from the previous locale.
    ~Locale_For_Test()
    {
        QLocale::setDefault(Previous);
    }
    // A copy would put the old locale back a second time, at the end of its own life, and could
    // undo a locale set in between.
    Locale_For_Test(const Locale_For_Test &) = delete;
    Locale_For_Test &operator=(const Locale_For_Test &) = delete;

private:
    QLocale Previous;
};

} // namespace

// Qt Test calls a slot ending in _data to fill a table, then runs the slot of the same name
// without the ending once for each row. The slots without such a partner run once. A row is
// streamed in the order in which its columns were added, and the types must agree with what QFETCH
// asks for.
class Test_Number_Entry : public Fresh_Home_Test
{
    Q_OBJECT

private slots:
    void Decimal_Key_data();
    void Decimal_Key();
    void Written_Texts_Keep_The_Point();
    void Keys_Taken_And_Refused_data();
    void Keys_Taken_And_Refused();
    void Typed_Entries_data();
    void Typed_Entries();
    void Undo_And_Redo_Are_Entries_data();
    void Undo_And_Redo_Are_Entries();
    void Paste_As_Typing_data();
    void Paste_As_Typing();
    void Huge_Paste_Never_Reaches_Results();
    void Input_Method_Blank_data();
    void Input_Method_Blank();
    void Another_Window_Finishes_The_Field_data();
    void Another_Window_Finishes_The_Field();
    void Decimal_Point_Rule_data();
    void Decimal_Point_Rule();
    void Accessible_Names_data();
    void Accessible_Names();
    void Picture_Is_Named();
};

void Test_Number_Entry::Decimal_Key_data()
{
    QTest::addColumn<QLocale>("locale");
    // The keys are in the notation of Press, one list entry for each key, so that a refused key
    // can be told from the ones around it.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("stored");
    // How many of the keys set off inputRejected, not how many characters are missing from the
    // text.
    QTest::addColumn<int>("refused");

    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The three lists type the same number and differ in just the decimal key: the keypad's giving
    // a comma, the keypad's giving a point, and the main keyboard's comma. A row is then one list
    // under one locale.
    const QStringList keypad_comma{"k1", "k2", "k3", "k4", "k,", "k5"};
    const QStringList keypad_point{"k1", "k2", "k3", "k4", "k.", "k5"};
    const QStringList main_comma{"1", "2", "3", "4", ",", "5"};

    QTest::newRow("German, keypad comma") << german << keypad_comma << "1234.5" << 1234.5 << 0;
    // English writes a decimal point, yet the keypad's comma still has to give one: there the key
    // decides, not the locale.
    QTest::newRow("English, keypad comma") << english << keypad_comma << "1234.5" << 1234.5 << 0;
    QTest::newRow("C, keypad comma") << QLocale::c() << keypad_comma << "1234.5" << 1234.5 << 0;
    QTest::newRow("German, keypad point") << german << keypad_point << "1234.5" << 1234.5 << 0;
    QTest::newRow("German, main comma") << german << main_comma << "1234.5" << 1234.5 << 0;
    QTest::newRow("French, main comma") << french << main_comma << "1234.5" << 1234.5 << 0;
    // Elsewhere a comma groups thousands: "1,000" must never become 1.
    QTest::newRow("English, main comma") << english << main_comma << "12345" << 12345.0 << 1;
    // The comma is refused and the 5 after it is taken, so the digits close up to 12345 with one
    // refusal.
    QTest::newRow("C, main comma") << QLocale::c() << main_comma << "12345" << 12345.0 << 1;
    QTest::newRow("English, 1,000")
        << english << QStringList{"1", ",", "0", "0", "0"} << "1000" << 1000.0 << 1;
    // One point only: a second decimal key is refused like a second point.
    QTest::newRow("German, two decimal keys")
        << german << QStringList{"1", "k,", "5", ",", "2"} << "1.52" << 1.52 << 1;
}

void Test_Number_Entry::Decimal_Key()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, keys);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    QFETCH(int, refused);
    // Declared before the dialog, so the locale is in force while the dialog is built. Locals are
    // destroyed in reverse order, so it is put back only after the dialog is gone.
    const Locale_For_Test user_locale(locale);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *length = Edit_At(dialog, "Nominal_Length_Edit");
    // Watching starts before the field is emptied, so a refusal during the emptying would be
    // counted as well and fail the row.
    QSignalSpy rejections(length, SIGNAL(inputRejected()));
    // An empty text clears the field without committing it, so the first key lands in an empty
    // field and not beside the default length.
    Type_Without_Commit(length, QString());
    for (const QString &key : keys)
        Press(length, key);
    // Return commits the entry. Until then the keys have changed just the text.
    QTest::keyClick(length, Qt::Key_Return);

    // What the field shows is exactly what is read and stored.
    QCOMPARE(length->text(), shown);
    QCOMPARE(rejections.count(), refused);
    // QCOMPARE compares doubles with a relative tolerance, so rounding in the last bits does not
    // fail a row, while a lost decimal such as 1234 for 1234.5 does.
    QCOMPARE(Saved_Values(dialog, Home->Settings_Path()).at(Nominal_Length), stored);
}

void Test_Number_Entry::Written_Texts_Keep_The_Point()
{
    // German writes a decimal comma, so a text formatted by the user's locale would come out as
    // "20,00" here and fail the comparison below.
    const Locale_For_Test user_locale(QLocale(QLocale::German, QLocale::Germany));
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    NORVALE_COMPARE_INPUTS(Input_Texts(dialog), (Named_Texts{{Axis_Temp, "20.00"},
                                                             {Axis_CTE, "10.0"},
                                                             {Part_Temp, "20.00"},
                                                             {Part_CTE, "11.5"},
                                                             {Nominal_Length, "1000.000"}}));
    Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "25");
    // The numbers by hand: 11.5 um/m per degree over the 5 degrees from 20 to 25, on 1000 mm, is
    // 0.0575 mm, shown with three decimals as 0.058. The axis stays at 20.00 and adds nothing.
    QCOMPARE(Edit_At(dialog, "Correction_Edit")->text(), QString("0.058"));
    QCOMPARE(Edit_At(dialog, "Expected_Length_Edit")->text(), QString("1000.058"));
}

void Test_Number_Entry::Keys_Taken_And_Refused_data()
{
    // In a field: "type:" text typed over all it holds (nothing: emptied),
    // then keys where the cursor is: a single character as a keyboard
    // sends it (Press), "type:" and "paste:" text, and named keys. What the
    // field then shows, and the beeps heard.
    QTest::addColumn<QString>("field");
    // The first entry has to be a "type:" one: the test cuts five characters off it without
    // looking at them and types the rest over the whole field.
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");

    const QString length = "Nominal_Length_Edit";
    // The refused minus leaves the field empty and does not end the entry: the 5 after it is
    // taken, with one beep in all.
    QTest::newRow("minus in a coefficient")
        << "Axis_CTE_Edit" << QStringList{"type:", "-", "5"} << "5" << 1;
    QTest::newRow("exponent in the length")
        << length << QStringList{"type:", "1", "e", "5"} << "15" << 1;
    QTest::newRow("exponent in a temperature")
        << "Part_Temp_Edit" << QStringList{"type:", "1", "e", "5"} << "15" << 1;
    QTest::newRow("minus in a temperature is taken")
        << "Part_Temp_Edit" << QStringList{"type:", "-", "5"} << "-5" << 0;
    // Two decimals are the limit for a temperature: 1.25 is full, so the 7 is refused and the text
    // stays.
    QTest::newRow("a third decimal in a temperature")
        << "Axis_Temp_Edit" << QStringList{"type:", "1", ".", "2", "5", "7"} << "1.25" << 1;
    // The point is refused while no digit follows the first one yet, and the 5 then goes behind
    // the point already there.
    QTest::newRow("a second point right after the first")
        << length << QStringList{"type:", "1", ".", ".", "5"} << "1.5" << 1;
    // Out of range, with every decimal the field takes: kept while typed.
    QTest::newRow("150.25 in a temperature")
        << "Part_Temp_Edit" << QStringList{"type:", "1", "5", "0", ".", "2", "5"} << "150.25" << 0;
    // The cursor stays where typing goes.
    QTest::newRow("Delete at the start, then 3")
        << length << QStringList{"type:25", "Home", "Delete", "type:3"} << "35" << 0;
    // Backspace takes the 5 off 25 and the 7 goes behind the 2. A cursor thrown to the start by
    // the edit would give 72.
    QTest::newRow("Backspace at the end, then 7")
        << length << QStringList{"type:25", "End", "Backspace", "type:7"} << "27" << 0;
    // The blank is dropped and the 1 goes in front of 25. The cursor has to stand right behind the
    // pasted 1, so that the 0 makes 1025; a cursor at the end would make 1250.
    QTest::newRow("\" 1\" pasted at the start, then 0")
        << length << QStringList{"type:25", "Home", "paste: 1", "type:0"} << "1025" << 0;
    // The blank behind the 1 is dropped and the cursor ends behind 251, so the 0 makes 2510.
    QTest::newRow("\"1 \" pasted at the end, then 0")
        << length << QStringList{"type:25", "End", "paste:1 ", "type:0"} << "2510" << 0;
    // Between the 2 and the 5 the same clipboard text is refused whole, its digit included. The
    // cursor stays where it was, and the 0 typed next makes 205.
    QTest::newRow("\"1 \" pasted in the middle: refused")
        << length << QStringList{"type:25", "Home", "Right", "paste:1 ", "type:0"} << "205" << 1;
    // The refused space must not move the cursor: the 3 goes between the 1 and the 2.
    QTest::newRow("a space inside a number, then 3")
        << length << QStringList{"type:12", "Home", "Right", "Space", "type:3"} << "132" << 1;
    QTest::newRow("a space after a number")
        << length << QStringList{"type:12", "Space"} << "12" << 1;
}

void Test_Number_Entry::Keys_Taken_And_Refused()
{
    QFETCH(QString, field);
    QFETCH(QStringList, actions);
    QFETCH(QString, shown);
    QFETCH(int, beeps);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *edit = Edit_At(dialog, qPrintable(field));
    QSignalSpy rejections(edit, SIGNAL(inputRejected()));
    // QMap::value gives a zero key code for a name that is not in the map, so a new named key in
    // the table has to be entered here too.
    const QMap<QString, Qt::Key> keys{{"Home", Qt::Key_Home},           {"End", Qt::Key_End},
                                      {"Right", Qt::Key_Right},         {"Delete", Qt::Key_Delete},
                                      {"Backspace", Qt::Key_Backspace}, {"Space", Qt::Key_Space}};
    // The first action replaces what the field holds. A later "type:" goes through Type_Text
    // instead, which types where the cursor is.
    Type_Without_Commit(edit, actions.first().mid(5));
    for (const QString &action : actions.mid(1)) {
        // The length is tested first: one character is a key for Press, and a named key is longer
        // than that.
        if (action.size() == 1) {
            Press(edit, action);
        } else if (action.startsWith("type:")) {
            Type_Text(edit, action.mid(5));
        } else if (action.startsWith("paste:")) {
            // Six characters are cut off and nothing is trimmed, so "paste: 1" puts a blank and a
            // 1 on the clipboard. The blank is what those rows are about.
            QGuiApplication::clipboard()->setText(action.mid(6));
            QTest::keySequence(edit, QKeySequence::Paste);
        } else {
            // A key as pressed and released, the space with its text.
            QTest::keyClick(edit, keys.value(action), Qt::NoModifier);
        }
    }
    // No Return is sent before this, so the text is the one the keys left: 150.25 is still there
    // although a commit would not keep it.
    QCOMPARE(edit->text(), shown);
    // One beep for each refusal, none for what was taken; the end-to-end
    // cases count the beeps.
    QCOMPARE(rejections.count(), beeps);
}

void Test_Number_Entry::Typed_Entries_data()
{
    QTest::addColumn<bool>("imperial");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    // What stays in the field after Return, the metric value the close
    // saves (the default when the entry was not committed), and what the
    // field shows at the next start, which starts in the same system.
    QTest::addColumn<QString>("shown");
    // Metric in both systems: an imperial row types inches or degrees Fahrenheit and gives here
    // the millimetres or degrees Celsius they stand for.
    QTest::addColumn<double>("saved");
    QTest::addColumn<QString>("restarted");

    // Takes a row's values in one call and streams them in the order of the columns above. The
    // plain strings end up in QString columns, which Qt Test does for a const char pointer.
    const auto row = [](const char *name, bool imperial, const char *field, const char *typed,
                        const char *shown, double saved, const char *restarted) {
        QTest::newRow(name) << imperial << field << typed << shown << saved << restarted;
    };
    // Out of range: given back for the kept value, which is not changed.
    row("temperature 150", false, "Axis_Temp_Edit", "150", "20.00", 20.0, "20.00");
    row("temperature -100", false, "Part_Temp_Edit", "-100", "20.00", 20.0, "20.00");
    row("temperature 100.5", false, "Axis_Temp_Edit", "100.5", "20.00", 20.0, "20.00");
    row("coefficient 100", false, "Axis_CTE_Edit", "100", "10.0", 10.0, "10.0");
    row("coefficient 1500", false, "Part_CTE_Edit", "1500", "11.5", 11.5, "11.5");
    row("length 100000", false, "Nominal_Length_Edit", "100000", "1000.000", 1000.0, "1000.000");
    row("length 1000000", false, "Nominal_Length_Edit", "1000000", "1000.000", 1000.0, "1000.000");
    // The default of 1000 mm is 39.37008 inches when rounded to five decimals. The saved 1000.0
    // proves that the kept value itself survives: reading the shown text back would give 39.37008
    // * 25.4 = 1000.000032, which is outside the tolerance of QCOMPARE.
    row("imperial length 39999", true, "Nominal_Length_Edit", "39999", "39.37008", 1000.0,
        "39.37008");
    row("imperial length 4000", true, "Nominal_Length_Edit", "4000", "39.37008", 1000.0,
        "39.37008");
    row("imperial length 3999.99999", true, "Nominal_Length_Edit", "3999.99999", "39.37008", 1000.0,
        "39.37008");
    // The default of 10.0 is shown as 5.6, rounded from 5.555. Read back, 5.6 would become 10.08,
    // so the saved 10.0 again shows that the rounded text is not taken for the value.
    row("imperial coefficient 99.9", true, "Axis_CTE_Edit", "99.9", "5.6", 10.0, "5.6");
    // 150 degrees Fahrenheit is about 65.6 degrees Celsius, which the metric field would take. It
    // gives way all the same: the temperature bounds hold for the number as typed, in either
    // system.
    row("imperial temperature 150", true, "Part_Temp_Edit", "150", "68.00", 20.0, "68.00");
    // Each temperature and coefficient field just past its bounds.
    row("axis temperature 100.5", false, "Axis_Temp_Edit", "100.5", "20.00", 20.0, "20.00");
    row("axis temperature -100.5", false, "Axis_Temp_Edit", "-100.5", "20.00", 20.0, "20.00");
    row("part temperature 100.5", false, "Part_Temp_Edit", "100.5", "20.00", 20.0, "20.00");
    row("part temperature -100.5", false, "Part_Temp_Edit", "-100.5", "20.00", 20.0, "20.00");
    row("axis coefficient 100.0", false, "Axis_CTE_Edit", "100.0", "10.0", 10.0, "10.0");
    row("part coefficient 100.0", false, "Part_CTE_Edit", "100.0", "11.5", 11.5, "11.5");
    // In range at the edges: committed.
    row("temperature 99.99", false, "Axis_Temp_Edit", "99.99", "99.99", 99.99, "99.99");
    // The committed text stays as typed, and the next start writes the same two decimals again.
    row("temperature -99.99", false, "Part_Temp_Edit", "-99.99", "-99.99", -99.99, "-99.99");
    row("length 99999.999", false, "Nominal_Length_Edit", "99999.999", "99999.999", 99999.999,
        "99999.999");
    // Too many decimals: the extra digit is refused.
    row("temperature 1.234", false, "Axis_Temp_Edit", "1.234", "1.23", 1.23, "1.23");
    // The 4 is refused as it is typed, and Return then commits the 12.3 that was left.
    row("coefficient 12.34", false, "Axis_CTE_Edit", "12.34", "12.3", 12.3, "12.3");
    row("length 1.2345", false, "Nominal_Length_Edit", "1.2345", "1.234", 1.234, "1.234");
    // Five decimals are taken and the 7 is refused. What is saved is the shown number in
    // millimetres, 1.23456 * 25.4 = 31.357824.
    row("imperial length 1.234567", true, "Nominal_Length_Edit", "1.234567", "1.23456",
        1.23456 * 25.4, "1.23456");
    // Both rules act here: the 3 is refused while typing, and the 150.12 that remains is out of
    // range on Return, so the kept value comes back.
    row("out of range and too many decimals", false, "Axis_Temp_Edit", "150.123", "20.00", 20.0,
        "20.00");
    row("out of range with all its decimals", false, "Axis_Temp_Edit", "150.25", "20.00", 20.0,
        "20.00");
    row("far out of range with its decimal", false, "Axis_CTE_Edit", "1500.5", "10.0", 10.0,
        "10.0");
    row("far out of range with a plus sign", false, "Axis_CTE_Edit", "+1500", "10.0", 10.0, "10.0");
    row("out of range with a plus sign", false, "Axis_Temp_Edit", "+150", "20.00", 20.0, "20.00");
    // Signs.
    row("minus in a coefficient", false, "Axis_CTE_Edit", "-5", "5", 5.0, "5.0");
    // The field keeps the text as typed, "5", until the next start writes it with its three
    // decimals.
    row("minus in the length", false, "Nominal_Length_Edit", "-5", "5", 5.0, "5.000");
    // The plus is taken and stays in the field, but only the number is saved, so the next start
    // shows it without a sign.
    row("plus in a temperature", false, "Part_Temp_Edit", "+5", "+5", 5.0, "5.00");
    // QCOMPARE holds minus zero and zero for equal, so the saved column cannot tell them apart.
    // The restarted text can: it must read 0.00, with no minus.
    row("minus zero in a temperature", false, "Part_Temp_Edit", "-0", "-0", 0.0, "0.00");
    // Notation.
    row("exponent", false, "Nominal_Length_Edit", "1e5", "15", 15.0, "15.000");
    // The capital E is refused like the small one, which leaves 21 and not 20.
    row("exponent in a temperature", false, "Axis_Temp_Edit", "2E1", "21", 21.0, "21.00");
    row("trailing point", false, "Axis_Temp_Edit", "5.", "5.", 5.0, "5.00");

    // Every field's bounds and sign rule in both systems. A bound itself is
    // committed and comes back the same at the next start; one step past it
    // gives way to the kept value; a minus is refused where the field has no
    // negative values, and taken where it has. In imperial the coefficient
    // and length tops are what the start-up range check keeps.
    struct Bounds
    {
        // Starts the name of each row made from the entry, which keeps the rows of the different
        // fields apart.
        const char *Name;
        bool Imperial;
        const char *Field;
        const char *Bottom;
        // The fields ending in _Saved are metric whatever the system. Those ending in _Restarted
        // are texts in the system of the entry, with all their decimals.
        double Bottom_Saved;
        const char *Bottom_Restarted;
        const char *Top;
        double Top_Saved;
        const char *Top_Restarted;
        // One step of the last decimal above Top. It is given way for Kept, so it needs no saved
        // or restarted value of its own.
        const char *Past_Top;
        const char *Past_Bottom; // typed
        // Differs by field: a temperature takes the minus of -100.00 and then gives the whole
        // entry up for 20.00, while a coefficient or length refuses the minus of -1 and commits
        // the 1 that is left.
        const char *Past_Bottom_Shown;
        double Past_Bottom_Saved;
        const char *Past_Bottom_Restarted;
        // Stands for both the shown and the restarted text, as a value that is given back is
        // written with all its decimals at once.
        const char *Kept; // the default as the field shows it
        double Kept_Saved;
    };
    // The imperial tops are the last steps that stay within the metric ones. 55.5 * 9 / 5 is 99.9,
    // while 55.6 would be 100.08. 3937.00783 inches is 99999.998882 mm, while 3937.00784 would be
    // 99999.999136, past 99999.999. The factors are written as doubles because 9 / 5 in integers
    // is 1.
    const Bounds bounds[] = {
        {"metric axis temperature", false, "Axis_Temp_Edit", "-99.99", -99.99, "-99.99", "99.99",
         99.99, "99.99", "100.00", "-100.00", "20.00", 20.0, "20.00", "20.00", 20.0},
        {"metric part temperature", false, "Part_Temp_Edit", "-99.99", -99.99, "-99.99", "99.99",
         99.99, "99.99", "100.00", "-100.00", "20.00", 20.0, "20.00", "20.00", 20.0},
        {"metric axis coefficient", false, "Axis_CTE_Edit", "0.0", 0.0, "0.0", "99.9", 99.9, "99.9",
         "100.0", "-1", "1", 1.0, "1.0", "10.0", 10.0},
        {"metric part coefficient", false, "Part_CTE_Edit", "0.0", 0.0, "0.0", "99.9", 99.9, "99.9",
         "100.0", "-1", "1", 1.0, "1.0", "11.5", 11.5},
        {"metric length", false, "Nominal_Length_Edit", "0", 0.0, "0.000", "99999.999", 99999.999,
         "99999.999", "100000.000", "-1", "1", 1.0, "1.000", "1000.000", 1000.0},
        {"imperial axis temperature", true, "Axis_Temp_Edit", "-99.99", (-99.99 - 32.0) * 5.0 / 9.0,
         "-99.99", "99.99", (99.99 - 32.0) * 5.0 / 9.0, "99.99", "100.00", "-100.00", "68.00", 20.0,
         "68.00", "68.00", 20.0},
        {"imperial part temperature", true, "Part_Temp_Edit", "-99.99", (-99.99 - 32.0) * 5.0 / 9.0,
         "-99.99", "99.99", (99.99 - 32.0) * 5.0 / 9.0, "99.99", "100.00", "-100.00", "68.00", 20.0,
         "68.00", "68.00", 20.0},
        {"imperial axis coefficient", true, "Axis_CTE_Edit", "0.0", 0.0, "0.0", "55.5",
         55.5 * 9.0 / 5.0, "55.5", "55.6", "-1", "1", 9.0 / 5.0, "1.0", "5.6", 10.0},
        {"imperial part coefficient", true, "Part_CTE_Edit", "0.0", 0.0, "0.0", "55.5",
         55.5 * 9.0 / 5.0, "55.5", "55.6", "-1", "1", 9.0 / 5.0, "1.0", "6.4", 11.5},
        {"imperial length", true, "Nominal_Length_Edit", "0", 0.0, "0.00000", "3937.00783",
         3937.00783 * 25.4, "3937.00783", "3937.00784", "-1", "1", 25.4, "1.00000", "39.37008",
         1000.0},
    };
    // Each entry gives four rows, so the ten entries give forty.
    for (const Bounds &b : bounds) {
        // The bottom is passed twice, as the typed and as the shown text, because a committed
        // entry is not rewritten: a length of "0" stays "0" and becomes "0.000" only at the next
        // start.
        QTest::addRow("%s: bottom %s committed", b.Name, b.Bottom)
            << b.Imperial << b.Field << b.Bottom << b.Bottom << b.Bottom_Saved
            << b.Bottom_Restarted;
        QTest::addRow("%s: top %s committed", b.Name, b.Top)
            << b.Imperial << b.Field << b.Top << b.Top << b.Top_Saved << b.Top_Restarted;
        // Kept stands for what is shown after Return and for what is shown after the restart.
        QTest::addRow("%s: %s past the top gives way", b.Name, b.Past_Top)
            << b.Imperial << b.Field << b.Past_Top << b.Kept << b.Kept_Saved << b.Kept;
        QTest::addRow("%s: %s past the bottom", b.Name, b.Past_Bottom)
            << b.Imperial << b.Field << b.Past_Bottom << b.Past_Bottom_Shown << b.Past_Bottom_Saved
            << b.Past_Bottom_Restarted;
    }
}

void Test_Number_Entry::Typed_Entries()
{
    QFETCH(bool, imperial);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, saved);
    QFETCH(QString, restarted);

    {
        // The block destroys this dialog before the second one is built, so the second can know
        // the entry only from the settings.
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        // The system is switched before typing: the same digits mean another value, and have other
        // bounds, in the other system.
        if (imperial)
            Click(Widget_At(dialog, "Imperial_Button"));
        QLineEdit *edit = Edit_At(dialog, qPrintable(field));
        Type_Into(edit, typed);
        QCOMPARE(edit->text(), shown);
        // The table names its fields by widget name, while the saved values are a list, so the
        // name is turned into a position first.
        const int index = Input_Index(field);
        QCOMPARE(Saved_Values(dialog, Home->Settings_Path()).at(index), saved);
    }
    // Whatever the field took is kept as it was at the next start.
    TNorvale again;
    // The unit system is part of what is kept. Without it the restarted text would be in the wrong
    // unit.
    QCOMPARE(Metric_Checked(again), !imperial);
    // The dialog has not been shown and nothing was typed into it, so this is the text it wrote
    // itself from the loaded value.
    QCOMPARE(Edit_At(again, qPrintable(field))->text(), restarted);
}

void Test_Number_Entry::Undo_And_Redo_Are_Entries_data()
{
    QTest::addColumn<bool>("imperial");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("saved");
    // The correction tells whether the undone value reached the results: 0.058 belongs to 25
    // degrees and 0.000 to 20, at which nothing has expanded.
    QTest::addColumn<QString>("correction");

    // In the part temperature field: "type:" text, and keys.
    QTest::newRow("undo after Return, then Tab")
        << false << QStringList{"type:25", "Return", "Undo", "Tab"} << "20.00" << 20.0 << "0.000";
    // Return has already committed 25 once. Pressed again after the undo, it has to commit the
    // changed text and not pass it over as done.
    QTest::newRow("undo after Return, then Return")
        << false << QStringList{"type:25", "Return", "Undo", "Return"} << "20.00" << 20.0
        << "0.000";
    QTest::newRow("undo and redo")
        << false << QStringList{"type:25", "Return", "Undo", "Redo", "Tab"} << "25" << 25.0
        << "0.058";
    // Undo goes back one entry, to the 25 that was committed before, and not to the 20.00 of the
    // start.
    QTest::newRow("two entries, one undone")
        << false << QStringList{"type:25", "Return", "type:30", "Return", "Undo", "Tab"} << "25"
        << 25.0 << "0.058";
    // 77 degrees Fahrenheit is 25 degrees Celsius. The undo brings back 68.00, which is 20, and
    // the correction in inches has five decimals.
    QTest::newRow("imperial undo")
        << true << QStringList{"type:77", "Return", "Undo", "Tab"} << "68.00" << 20.0 << "0.00000";
}

void Test_Number_Entry::Undo_And_Redo_Are_Entries()
{
    QFETCH(bool, imperial);
    QFETCH(QStringList, actions);
    QFETCH(QString, shown);
    QFETCH(double, saved);
    QFETCH(QString, correction);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    if (imperial)
        Click(Widget_At(dialog, "Imperial_Button"));
    QLineEdit *part_temp = Edit_At(dialog, "Part_Temp_Edit");
    for (const QString &action : actions) {
        // "type:" replaces the whole text without committing, so a commit comes just from the
        // Return and Tab entries. Each list ends with one of them, since an undo left uncommitted
        // would not show in the results. A name that is none of the four tested here is sent as
        // Redo.
        if (action.startsWith("type:"))
            Type_Without_Commit(part_temp, action.mid(5));
        else if (action == "Return")
            QTest::keyClick(part_temp, Qt::Key_Return);
        else if (action == "Tab")
            QTest::keyClick(part_temp, Qt::Key_Tab);
        else
            QTest::keySequence(part_temp,
                               action == "Undo" ? QKeySequence::Undo : QKeySequence::Redo);
    }
    // What the field shows is what the results are for and what is kept.
    QCOMPARE(part_temp->text(), shown);
    QCOMPARE(Edit_At(dialog, "Correction_Edit")->text(), correction);
    // Field, correction and saved value are compared together: an undo that changed the text alone
    // would pass the first comparison and fail the other two.
    QCOMPARE(Saved_Values(dialog, Home->Settings_Path()).at(Part_Temp), saved);
}

void Test_Number_Entry::Paste_As_Typing_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("saved");
    // Either 0 or 1: a paste is taken or refused as a whole, with one signal however many
    // characters do not fit.
    QTest::addColumn<int>("refused");

    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString length = "Nominal_Length_Edit";
    // A copied spreadsheet cell ends in a line break, which is dropped like blanks at the ends.
    QTest::newRow("spreadsheet cell") << english << length << "500\r\n"
                                      << "500" << 500.0 << 0;
    QTest::newRow("line feed") << english << length << "500\n"
                               << "500" << 500.0 << 0;
    QTest::newRow("blanks around") << english << length << " 750 "
                                   << "750" << 750.0 << 0;
    QTest::newRow("tabs and a negative temperature") << english << "Part_Temp_Edit"
                                                     << "\t-12.5\t"
                                                     << "-12.5" << -12.5 << 0;
    // The comma becomes a point because German writes decimals with it. Under the English locale
    // the same clipboard text is refused further down.
    QTest::newRow("German decimal comma") << german << length << "1234,5"
                                          << "1234.5" << 1234.5 << 0;
    QTest::newRow("French decimal comma, line break") << french << "Part_CTE_Edit"
                                                      << "0,5\r\n"
                                                      << "0.5" << 0.5 << 0;
    // What still does not fit is refused whole.
    QTest::newRow("comma where it groups") << english << length << "1234,5"
                                           << "1000.000" << 1000.0 << 1;
    QTest::newRow("blank inside") << english << length << "1 000"
                                  << "1000.000" << 1000.0 << 1;
    // The point already there groups thousands, and the comma would make a second point, so the
    // text is refused and not read as 1.234.
    QTest::newRow("German grouping") << german << length << "1.234,5"
                                     << "1000.000" << 1000.0 << 1;
    QTest::newRow("with its unit") << english << length << "500 mm"
                                   << "1000.000" << 1000.0 << 1;
    // Other than with keys, where just the minus is lost and 5 stays, the paste leaves nothing of
    // itself: the field keeps 10.0.
    QTest::newRow("minus in a coefficient") << english << "Axis_CTE_Edit"
                                            << "-5\n"
                                            << "10.0" << 10.0 << 1;
    // Typed, 1.234 would stop at 1.23. Pasted, it is refused whole, so a number is not shortened
    // unseen.
    QTest::newRow("too many decimals") << english << "Axis_Temp_Edit"
                                       << " 1.234 "
                                       << "20.00" << 20.0 << 1;
    // Fits the notation but not the range: given back on Return.
    QTest::newRow("out of range") << english << length << "123456\n"
                                  << "1000.000" << 1000.0 << 0;
    // Longer than the field's 32767 characters: refused whole, never cut
    // to another number (0 or 1 here).
    const QString as_long_as_taken = QString(32764, QLatin1Char('0')) + "1.5";
    // 40,003 characters. Cut at 32,767 they would be zeros alone, which is a valid length of 0.
    const QString far_too_long = QString(40000, QLatin1Char('0')) + "1.5";
    // 32,769 characters, two more than the field takes. Cut there, the text would end in the 1 and
    // lose ".5", so it would read as 1.
    const QString just_too_long = QString(32766, QLatin1Char('0')) + "1.5";
    QTest::newRow("40,000 zeros, then 1.5: refused whole")
        << english << length << far_too_long << "1000.000" << 1000.0 << 1;
    QTest::newRow("32,766 zeros, then 1.5: refused whole")
        << english << length << just_too_long << "1000.000" << 1000.0 << 1;
    // 32,764 zeros and the three characters of 1.5 make exactly 32,767. The row holds the limit
    // from the other side: the text is shown whole and saved as 1.5.
    QTest::newRow("as long as the field takes: taken")
        << english << length << as_long_as_taken << as_long_as_taken << 1.5 << 0;
}

void Test_Number_Entry::Paste_As_Typing()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, field);
    QFETCH(QString, clipboard);
    QFETCH(QString, shown);
    QFETCH(double, saved);
    QFETCH(int, refused);
    const Locale_For_Test user_locale(locale);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *edit = Edit_At(dialog, qPrintable(field));
    QSignalSpy rejections(edit, SIGNAL(inputRejected()));
    Click(edit);
    // Selecting everything makes the paste replace the content. Without it the clipboard text
    // would be put into the default number and judged together with it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(clipboard);
    QTest::keySequence(edit, QKeySequence::Paste);
    // Counted before Return, so the number is that of the paste alone.
    QCOMPARE(rejections.count(), refused);
    // After a refused paste this commits the old text, which must leave the saved value as it was.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(Saved_Values(dialog, Home->Settings_Path()).at(Input_Index(field)), saved);
}

void Test_Number_Entry::Huge_Paste_Never_Reaches_Results()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *length = Edit_At(dialog, "Nominal_Length_Edit");
    Click(length);
    QTest::keyClick(length, Qt::Key_A, Qt::ControlModifier);
    QSignalSpy rejections(length, SIGNAL(inputRejected()));
    // A hundred thousand nines, all of them digits a length may hold, so it is their number and
    // not their kind that has to stop them.
    QGuiApplication::clipboard()->setText(QString(100000, QLatin1Char('9')));
    QTest::keySequence(length, QKeySequence::Paste);
    // Refused whole, with one beep: the field keeps the kept length, and
    // the next commit computes from it.
    QCOMPARE(rejections.count(), 1);
    QCOMPARE(length->text(), QString("1000.000"));
    Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "30");
    QCOMPARE(length->text(), QString("1000.000"));
    // Ten degrees at 11.5 um/m on 1000 mm is 0.115 mm. The result is right only if the length in
    // the calculation is still 1000.
    QCOMPARE(Edit_At(dialog, "Correction_Edit")->text(), QString("0.115"));
    QCOMPARE(Edit_At(dialog, "Expected_Length_Edit")->text(), QString("1000.115"));
    QCOMPARE(Saved_Values(dialog, Home->Settings_Path()).at(Nominal_Length), 1000.0);
}

void Test_Number_Entry::Input_Method_Blank_data()
{
    // What an input method sends the field: the text it is composing and
    // the text it commits; a blank committed alone is a space bar's press.
    QTest::addColumn<QString>("composing");
    QTest::addColumn<QString>("committed");
    QTest::addColumn<int>("beeps");

    QTest::newRow("a blank alone") << QString() << " " << 1;
    // The blank arrives with "5" still being composed, so it belongs to the composing and is no
    // key press of its own: no beep.
    QTest::newRow("a blank while composing") << "5"
                                             << " " << 0;
    QTest::newRow("a digit") << QString() << "5" << 0;
}

void Test_Number_Entry::Input_Method_Blank()
{
    QFETCH(QString, composing);
    QFETCH(QString, committed);
    QFETCH(int, beeps);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *length = Edit_At(dialog, "Nominal_Length_Edit");
    QSignalSpy rejections(length, SIGNAL(inputRejected()));
    // The field holds a number with the cursor behind it, the same place where a typed space is
    // refused with one beep.
    Type_Without_Commit(length, "12");
    // The event starts with the composing text and no attributes; the committed text is added
    // next, so both arrive in one event.
    QInputMethodEvent event(composing, {});
    event.setCommitString(committed);
    // sendEvent delivers at once and leaves the event to its caller, so it can live on the stack
    // and the count can be read on the next line.
    QCoreApplication::sendEvent(length, &event);
    QCOMPARE(rejections.count(), beeps);
}

void Test_Number_Entry::Another_Window_Finishes_The_Field_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("saved");

    QTest::newRow("accepted entry committed") << "25"
                                              << "25" << 25.0;
    QTest::newRow("out of range gives way") << "150"
                                            << "20.00" << 20.0;
    // A minus alone can still become a temperature, so typing it is allowed, but it is no number
    // when the field is left.
    QTest::newRow("a minus alone gives way") << "-"
                                             << "20.00" << 20.0;
}

void Test_Number_Entry::Another_Window_Finishes_The_Field()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, saved);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *part_temp = Edit_At(dialog, "Part_Temp_Edit");
    // Neither Return nor Tab follows, so whatever is committed below was committed by the change
    // of window.
    Type_Without_Commit(part_temp, typed);
    // Going to another window leaves the field as a click elsewhere would.
    QWidget other;
    other.show();
    other.activateWindow();
    // Activation comes from the window system some time after the call. Reading the field before
    // it has arrived would find the typed text still there.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(part_temp->text(), shown);
    // Closed before the saved values are taken, so the second window is out of the way when the
    // dialog is finished with.
    other.close();
    QCOMPARE(Saved_Values(dialog, Home->Settings_Path()).at(Part_Temp), saved);
}

void Test_Number_Entry::Decimal_Point_Rule_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale_point");
    // True where the key's text has to be turned into a point. It is false for a point as well,
    // since that needs no turning.
    QTest::addColumn<bool>("point");

    QTest::newRow("keypad comma") << int(Qt::Key_Comma) << true << ","
                                  << "." << true;
    // The key code says period and the text says comma. Compared with the row for a point already
    // there, which has the same code, it shows that the text decides.
    QTest::newRow("keypad decimal giving a comma") << int(Qt::Key_Period) << true << ","
                                                   << "." << true;
    // U+066B is the Arabic decimal separator, so the keypad rule is not tied to the comma.
    QTest::newRow("keypad Arabic decimal")
        << int(Qt::Key_Period) << true << QString(QChar(0x066B)) << "." << true;
    QTest::newRow("keypad point already") << int(Qt::Key_Period) << true << "."
                                          << "," << false;
    QTest::newRow("keypad Delete, NumLock off") << int(Qt::Key_Delete) << true << ""
                                                << "," << false;
    QTest::newRow("keypad digit") << int(Qt::Key_5) << true << "5"
                                  << "," << false;
    // This row and the next differ in just the locale's decimal point: off the keypad, a comma
    // counts only where the locale writes its decimals with one.
    QTest::newRow("main comma, decimal comma") << int(Qt::Key_Comma) << false << ","
                                               << "," << true;
    QTest::newRow("main comma, decimal point") << int(Qt::Key_Comma) << false << ","
                                               << "." << false;
    QTest::newRow("main point") << int(Qt::Key_Period) << false << "."
                                << "," << false;
}

void Test_Number_Entry::Decimal_Point_Rule()
{
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(QString, text);
    QFETCH(QString, locale_point);
    QFETCH(bool, point);
    // The rule is called directly, without a dialog or key events, so keypads and layouts can be
    // tried that the test machine does not have.
    QCOMPARE(Means_Decimal_Point(key, keypad, text, locale_point), point);
}

void Test_Number_Entry::Accessible_Names_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("metric");
    QTest::addColumn<QString>("imperial");
    QTest::addColumn<QString>("metric_words");
    QTest::addColumn<QString>("imperial_words");

    const QString celsius = QString::fromUtf8("\u02DAC");
    const QString fahrenheit = QString::fromUtf8("\u02DAF");
    const QString metric_cte = QString::fromUtf8("um/m/\u02DAC");
    const QString imperial_cte = QString::fromUtf8("uIn/In/\u02DAF");
    const QString celsius_words = "degrees Celsius";
    const QString fahrenheit_words = "degrees Fahrenheit";
    const QString metric_cte_words = "micrometres per metre per degree Celsius";
    const QString imperial_cte_words = "micro-inches per inch per degree Fahrenheit";
    QTest::newRow("axis temperature")
        << "Axis_Temp_Edit"
        << "Axis Temperature" << celsius << fahrenheit << celsius_words << fahrenheit_words;
    QTest::newRow("axis coefficient") << "Axis_CTE_Edit"
                                      << "Axis Expansion Coefficient" << metric_cte << imperial_cte
                                      << metric_cte_words << imperial_cte_words;
    QTest::newRow("part temperature")
        << "Part_Temp_Edit"
        << "Part Temperature" << celsius << fahrenheit << celsius_words << fahrenheit_words;
    QTest::newRow("part coefficient") << "Part_CTE_Edit"
                                      << "Part Expansion Coefficient" << metric_cte << imperial_cte
                                      << metric_cte_words << imperial_cte_words;
    QTest::newRow("nominal length") << "Nominal_Length_Edit"
                                    << "Nominal Measurement Length"
                                    << "mm"
                                    << "inch"
                                    << "millimetres"
                                    << "inches";
    // The two result fields are read out like the input fields, so they stand in the same table.
    QTest::newRow("correction") << "Correction_Edit"
                                << "Correction"
                                << "mm"
                                << "inch"
                                << "millimetres"
                                << "inches";
    QTest::newRow("expected length") << "Expected_Length_Edit"
                                     << "Expected Measurement Length"
                                     << "mm"
                                     << "inch"
                                     << "millimetres"
                                     << "inches";
}

void Test_Number_Entry::Accessible_Names()
{
    QFETCH(QString, field);
    QFETCH(QString, name);
    QFETCH(QString, metric);
    QFETCH(QString, imperial);
    QFETCH(QString, metric_words);
    QFETCH(QString, imperial_words);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *edit = Edit_At(dialog, qPrintable(field));
    // Qt keeps the interface and frees it with its object, so the test must not delete it. The
    // pointer is null when there is none, hence the check before it is used.
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(edit);
    QVERIFY(reader);
    // replace changes the string it is called on. Working on a copy keeps field whole for the
    // caption's name further down: "Axis_Temp_Edit" gives "Axis_Temp_Units" here and
    // "Axis_Temp_Caption" there.
    const QString units_cell = QString(field).replace("_Edit", "_Units");
    auto *units = qobject_cast<QLabel *>(Widget_At(dialog, qPrintable(units_cell)));
    QAccessibleInterface *units_reader = QAccessible::queryAccessibleInterface(units);
    QVERIFY(units_reader);
    // The unit is said in words, for the field and for the unit beside it,
    // which shows its short form.
    QCOMPARE(reader->text(QAccessible::Name), name);
    QCOMPARE(reader->text(QAccessible::Description), metric_words);
    QCOMPARE(units->text(), metric);
    QCOMPARE(units_reader->text(QAccessible::Name), metric_words);

    // The same two interfaces are asked again after the click, so the words have to follow the
    // unit system while a screen reader holds on to them. The name must stay the same.
    Click(Widget_At(dialog, "Imperial_Button"));
    QCOMPARE(reader->text(QAccessible::Name), name);
    QCOMPARE(reader->text(QAccessible::Description), imperial_words);
    QCOMPARE(units->text(), imperial);
    QCOMPARE(units_reader->text(QAccessible::Name), imperial_words);

    // Back to metric, so that a description changed only on the way to imperial would be caught.
    Click(Widget_At(dialog, "Metric_Button"));
    QCOMPARE(reader->text(QAccessible::Description), metric_words);

    // Nothing visible comes with the names.
    QVERIFY(edit->toolTip().isEmpty());
    const QString caption_cell = QString(field).replace("_Edit", "_Caption");
    // A caption that had the field as its buddy could name it too, but would also tie the two
    // together; here the name has to come without that. The cast gives the null pointer the type
    // that QCOMPARE needs on both sides.
    QCOMPARE(qobject_cast<QLabel *>(Widget_At(dialog, qPrintable(caption_cell)))->buddy(),
             static_cast<QWidget *>(nullptr));
}

void Test_Number_Entry::Picture_Is_Named()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QAccessibleInterface *reader =
        QAccessible::queryAccessibleInterface(Widget_At(dialog, "Background_Label"));
    QVERIFY(reader);
    // The label shows a picture and no text, so a screen reader has just this name to say for it.
    QCOMPARE(reader->text(QAccessible::Name),
             QString("Drawing of a bridge-type coordinate measuring machine"));
}

// The moc output included next is needed because the class with Q_OBJECT is defined in this source
// file and not in a header.
NORVALE_TEST_MAIN(Test_Number_Entry)
#include "tst_numberentry.moc"
