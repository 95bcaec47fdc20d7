// Text that reaches a number field by other ways than its keys: a drop, the
// mouse's paste of the selection, an input method, an accessibility tool.
// Each ends as typing ends: committed as Return commits (stored, results
// recalculated, saved), or given back to the kept value with a beep; and an
// insertion longer than a field takes is refused whole.
#include "testsupport.h"

#include "entrykeeper.h"
#include "tnorvale.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>

#include <memory>

namespace {

// Every beep the dialog gives: a refusal by a field, or a field's text
// giving way to its kept value.
class Beeps
{
public:
    explicit Beeps(const TNorvale &dialog)
        : Given_Back(dialog.findChild<Entry_Keeper *>(), SIGNAL(Given_Back(QLineEdit *)))
    {
        for (const char *field : Input_Fields)
            Refusals.emplace_back(
                std::make_unique<QSignalSpy>(Edit_At(dialog, field), SIGNAL(inputRejected())));
    }
    int Count() const
    {
        int count = int(Given_Back.count());
        for (const auto &spy : Refusals)
            count += int(spy->count());
        return count;
    }

private:
    QSignalSpy Given_Back;
    std::vector<std::unique_ptr<QSignalSpy>> Refusals;
};

// A point in the field before its first character or after its last (the
// text is centred).
QPoint Point_At(const QLineEdit *edit, const QString &where)
{
    const QRect area = edit->rect();
    return QPoint(where == "start" ? area.left() + 2 : area.right() - 2, area.center().y());
}

// A drag of text from another program, entering the field and dropped on it,
// as Qt delivers it.
void Drop(QLineEdit *edit, const QString &text, const QPoint &point)
{
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &move);
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
}

// An input method's commit, as a compose key or an on-screen keyboard sends
// what was composed.
void Commit_Text(QLineEdit *edit, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(edit, &event);
}

// Over the field's 32767 characters, a number that the field's own cut would
// make a wrong one of.
QString Too_Long_Number()
{
    return QString(40000, QLatin1Char('0')) + "1.5";
}

// The columns every table shares: the text typed into the axis temperature
// beforehand and not committed (none where empty), the field that gets the
// text, what the field shows afterwards, the metric value the close saves
// for it, the two results, and the beeps.
void Outcome_Columns()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("saved");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<int>("beeps");
}

const QStringList Defaults_Results{"0.000", "1000.000"};

} // namespace

class Test_Insertion : public Fresh_Home_Test
{
    Q_OBJECT

private slots:
    void Drop_Ends_Like_Typing_data();
    void Drop_Ends_Like_Typing();
    void Selection_Paste_Ends_Like_Typing_data();
    void Selection_Paste_Ends_Like_Typing();
    void Input_Method_Is_Typing_data();
    void Input_Method_Is_Typing();
    void Accessibility_Tool_Ends_Like_Typing_data();
    void Accessibility_Tool_Ends_Like_Typing();
    void Input_Method_Blank_Over_A_Selection();
    void Each_Drop_Ends_Like_Typing();
    void Accessibility_Tool_After_Typing();

private:
    // What every case checks once the text is in: the field, both results,
    // the beeps, and the file after the close.
    void Check_Outcome(TNorvale &dialog, const Beeps &heard);
};

void Test_Insertion::Check_Outcome(TNorvale &dialog, const Beeps &heard)
{
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(double, saved);
    QFETCH(QStringList, results);
    QFETCH(int, beeps);

    QLineEdit *edit = Edit_At(dialog, qPrintable(field));
    QCOMPARE(edit->text(), shown);
    if (!typed.isEmpty())
        QCOMPARE(Edit_At(dialog, "Axis_Temp_Edit")->text(), QString("20.00"));
    QCOMPARE((QStringList{Edit_At(dialog, "Correction_Edit")->text(),
                          Edit_At(dialog, "Expected_Length_Edit")->text()}),
             results);
    QCOMPARE(heard.Count(), beeps);
    const QVector<double> values = Saved_Values(dialog, Home->Settings_Path());
    QCOMPARE(values.at(Input_Index(field)), saved);
    QCOMPARE(values.at(Axis_Temp), 20.0);
}

void Test_Insertion::Drop_Ends_Like_Typing_data()
{
    Outcome_Columns();
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("where");

    const QString length = "Nominal_Length_Edit";
    const QString part_temp = "Part_Temp_Edit";
    QTest::newRow("a digit before the length: committed")
        << "" << length << "51000.000" << 51000.0 << QStringList{"0.000", "51000.000"} << 0 << "5"
        << "start";
    QTest::newRow("a minus before a temperature: committed")
        << "" << part_temp << "-20.00" << -20.0 << QStringList{"-0.460", "999.540"} << 0 << "-"
        << "start";
    QTest::newRow("out of range: given back")
        << "" << part_temp << "20.00" << 20.0 << Defaults_Results << 1 << "25"
        << "start";
    QTest::newRow("a decimal too many: refused")
        << "" << length << "1000.000" << 1000.0 << Defaults_Results << 1 << "5"
        << "end";
    QTest::newRow("not a number: refused")
        << "" << length << "1000.000" << 1000.0 << Defaults_Results << 1 << "abc"
        << "start";
    QTest::newRow("longer than the field takes: refused whole")
        << "" << length << "1000.000" << 1000.0 << Defaults_Results << 1 << Too_Long_Number()
        << "start";
    // The field being typed in is finished first: the results are never
    // computed from its 150.
    QTest::newRow("while another field holds 150") << "150" << length << "51000.000" << 51000.0
                                                   << QStringList{"0.000", "51000.000"} << 1 << "5"
                                                   << "start";
}

void Test_Insertion::Drop_Ends_Like_Typing()
{
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, dropped);
    QFETCH(QString, where);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    const Beeps beeps(dialog);
    if (!typed.isEmpty())
        Type_Without_Commit(Edit_At(dialog, "Axis_Temp_Edit"), typed);
    QLineEdit *edit = Edit_At(dialog, qPrintable(field));
    Drop(edit, dropped, Point_At(edit, where));
    Check_Outcome(dialog, beeps);
}

void Test_Insertion::Selection_Paste_Ends_Like_Typing_data()
{
    Outcome_Columns();
    QTest::addColumn<QString>("selection");

    const QString length = "Nominal_Length_Edit";
    const QString part_temp = "Part_Temp_Edit";
    QTest::newRow("a digit before the length: committed")
        << "" << length << "51000.000" << 51000.0 << QStringList{"0.000", "51000.000"} << 0 << "5";
    QTest::newRow("out of range: given back")
        << "" << part_temp << "20.00" << 20.0 << Defaults_Results << 1 << "25";
    QTest::newRow("longer than the field takes: refused whole")
        << "" << length << "1000.000" << 1000.0 << Defaults_Results << 1 << Too_Long_Number();
    QTest::newRow("while another field holds 150") << "150" << length << "51000.000" << 51000.0
                                                   << QStringList{"0.000", "51000.000"} << 1 << "5";
}

void Test_Insertion::Selection_Paste_Ends_Like_Typing()
{
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, selection);

    if (!QGuiApplication::clipboard()->supportsSelection()) {
        if (qEnvironmentVariableIsSet("NORVALE_NEEDS_SELECTION"))
            QFAIL("run to paste the selection, on a platform without one");
        QSKIP("this platform has no selection to paste with the middle button");
    }
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    const Beeps beeps(dialog);
    if (!typed.isEmpty())
        Type_Without_Commit(Edit_At(dialog, "Axis_Temp_Edit"), typed);
    QGuiApplication::clipboard()->setText(selection, QClipboard::Selection);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), selection);
    QLineEdit *edit = Edit_At(dialog, qPrintable(field));
    QTest::mouseClick(edit, Qt::MiddleButton, Qt::NoModifier, Point_At(edit, "start"));
    Check_Outcome(dialog, beeps);
}

void Test_Insertion::Input_Method_Is_Typing_data()
{
    Outcome_Columns();
    // What is typed first in the field, with its text selected, then the
    // input method's commit, and the key that ends the entry.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("end");

    const QString length = "Nominal_Length_Edit";
    const QString part_temp = "Part_Temp_Edit";
    QTest::newRow("a number, then Return: committed")
        << "" << part_temp << "25" << 25.0 << QStringList{"0.058", "1000.058"} << 0 << ""
        << "25"
        << "Return";
    QTest::newRow("a number, then Tab: committed")
        << "" << part_temp << "25" << 25.0 << QStringList{"0.058", "1000.058"} << 0 << ""
        << "25"
        << "Tab";
    QTest::newRow("out of range, then Tab: given back")
        << "" << part_temp << "20.00" << 20.0 << Defaults_Results << 1 << ""
        << "150"
        << "Tab";
    // A blank is refused as the space bar is.
    QTest::newRow("a blank after a digit: refused")
        << "" << length << "5" << 5.0 << QStringList{"0.000", "5.000"} << 1 << "5"
        << " "
        << "Return";
    QTest::newRow("longer than the field takes: refused whole")
        << "" << length << "1000.000" << 1000.0 << Defaults_Results << 1 << "" << Too_Long_Number()
        << "Return";
}

void Test_Insertion::Input_Method_Is_Typing()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, committed);
    QFETCH(QString, end);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    const Beeps beeps(dialog);
    QLineEdit *edit = Edit_At(dialog, qPrintable(field));
    Click(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    Type_Text(edit, keys);
    Commit_Text(edit, committed);
    // Nothing is committed before the entry ends, as with keys.
    QCOMPARE(Edit_At(dialog, "Correction_Edit")->text(), QString("0.000"));
    QTest::keyClick(edit, end == "Tab" ? Qt::Key_Tab : Qt::Key_Return);
    Check_Outcome(dialog, beeps);
}

void Test_Insertion::Accessibility_Tool_Ends_Like_Typing_data()
{
    Outcome_Columns();
    // What the tool does: "value" sets the whole value, "insert" inserts
    // the text at a character offset, "replace" replaces the whole text,
    // "delete" deletes it all.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");

    const QString length = "Nominal_Length_Edit";
    const QString part_temp = "Part_Temp_Edit";
    QTest::newRow("a value: committed")
        << "" << part_temp << "25" << 25.0 << QStringList{"0.058", "1000.058"} << 0 << "value"
        << "25" << 0;
    QTest::newRow("a digit inserted before the length: committed")
        << "" << length << "51000.000" << 51000.0 << QStringList{"0.000", "51000.000"} << 0
        << "insert"
        << "5" << 0;
    QTest::newRow("a decimal too many inserted: given back")
        << "" << part_temp << "20.00" << 20.0 << Defaults_Results << 1 << "insert"
        << "5" << 5;
    QTest::newRow("replaced by an out of range value: given back")
        << "" << part_temp << "20.00" << 20.0 << Defaults_Results << 1 << "replace"
        << "150" << 0;
    QTest::newRow("deleted: given back")
        << "" << length << "1000.000" << 1000.0 << Defaults_Results << 1 << "delete"
        << "" << 0;
    QTest::newRow("longer than the field takes inserted: refused whole")
        << "" << length << "1000.000" << 1000.0 << Defaults_Results << 1 << "insert"
        << Too_Long_Number() << 0;
    QTest::newRow("while another field holds 150")
        << "150" << length << "500" << 500.0 << QStringList{"0.000", "500.000"} << 1 << "value"
        << "500" << 0;
}

void Test_Insertion::Accessibility_Tool_Ends_Like_Typing()
{
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(int, offset);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    const Beeps beeps(dialog);
    if (!typed.isEmpty())
        Type_Without_Commit(Edit_At(dialog, "Axis_Temp_Edit"), typed);
    QLineEdit *edit = Edit_At(dialog, qPrintable(field));
    QAccessibleInterface *tool = QAccessible::queryAccessibleInterface(edit);
    QVERIFY(tool);
    QAccessibleEditableTextInterface *editing = tool->editableTextInterface();
    QVERIFY(editing);
    const int length = int(edit->text().size());
    if (action == "value")
        tool->setText(QAccessible::Value, text);
    else if (action == "insert")
        editing->insertText(offset, text);
    else if (action == "replace")
        editing->replaceText(0, length, text);
    else
        editing->deleteText(0, length);
    Check_Outcome(dialog, beeps);
}

// A blank composed over selected text is refused as the space bar is: the
// selection stays, and is not replaced by nothing.
void Test_Insertion::Input_Method_Blank_Over_A_Selection()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    const Beeps beeps(dialog);
    QLineEdit *edit = Edit_At(dialog, "Part_Temp_Edit");
    Type_Without_Commit(edit, "25");
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit->selectedText(), QString("25"));
    Commit_Text(edit, " ");
    QCOMPARE(edit->text(), QString("25"));
    QCOMPARE(beeps.Count(), 1);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(Edit_At(dialog, "Correction_Edit")->text(), QString("0.058"));
}

// Every drop is an entry of its own, the second on a field as the first.
void Test_Insertion::Each_Drop_Ends_Like_Typing()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *edit = Edit_At(dialog, "Nominal_Length_Edit");
    QLineEdit *expected = Edit_At(dialog, "Expected_Length_Edit");
    Drop(edit, "5", Point_At(edit, "start"));
    QCOMPARE(expected->text(), QString("51000.000"));
    Type_Into(edit, "1000");
    QCOMPARE(expected->text(), QString("1000.000"));

    Drop(edit, "5", Point_At(edit, "start"));
    QCOMPARE(edit->text(), QString("51000"));
    QCOMPARE(expected->text(), QString("51000.000"));
    QCOMPARE(Saved_Values(dialog, Home->Settings_Path()).at(Nominal_Length), 51000.0);
}

// A tool's text is an entry made whole even in a field the user has typed
// in before.
void Test_Insertion::Accessibility_Tool_After_Typing()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *edit = Edit_At(dialog, "Part_Temp_Edit");
    Type_Into(edit, "25");
    QCOMPARE(Edit_At(dialog, "Correction_Edit")->text(), QString("0.058"));

    QAccessibleInterface *tool = QAccessible::queryAccessibleInterface(edit);
    QVERIFY(tool);
    tool->setText(QAccessible::Value, "30");
    QCOMPARE(edit->text(), QString("30"));
    QCOMPARE(Edit_At(dialog, "Correction_Edit")->text(), QString("0.115"));
    QCOMPARE(Edit_At(dialog, "Expected_Length_Edit")->text(), QString("1000.115"));
    QCOMPARE(Saved_Values(dialog, Home->Settings_Path()).at(Part_Temp), 30.0);
}

NORVALE_TEST_MAIN(Test_Insertion)
#include "tst_insertion.moc"
