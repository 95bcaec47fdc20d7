// The results as the user sees them: typed entries, committed with Return or
// by leaving the field, and what each commit stores.
#include "testsupport.h"

#include "tnorvale.h"

#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// The inputs the five entries of a row are for, in the row's order.
const Input_Id Entered[] = {Axis_Temp, Axis_CTE, Part_Temp, Part_CTE, Nominal_Length};

} // namespace

class Test_Calculation : public Fresh_Home_Test
{
    Q_OBJECT

private slots:
    void Results_From_Typed_Entries_data();
    void Results_From_Typed_Entries();
    void Committed_By_Leaving_Field();
    void Unfinished_Text_Never_Counts_data();
    void Unfinished_Text_Never_Counts();
    void Results_Are_Read_Only();
    void Double_Click_Selects_Whole_Result_data();
    void Double_Click_Selects_Whole_Result();
    void Single_Click_Selects_Nothing_data();
    void Single_Click_Selects_Nothing();
    void Entries_Stored_As_Metric_data();
    void Entries_Stored_As_Metric();
    void Same_Digits_Typed_Again_Are_Stored();
};

void Test_Calculation::Results_From_Typed_Entries_data()
{
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("correction");
    QTest::addColumn<QString>("expected");

    QTest::newRow("metric example")
        << true << QStringList{"22.00", "10.0", "18.50", "23.0", "1200.000"} << "-0.065"
        << "1199.935";
    QTest::newRow("imperial example")
        << false << QStringList{"70.00", "5.6", "74.50", "6.4", "40.00000"} << "0.00122"
        << "40.00122";
    QTest::newRow("metric at reference")
        << true << QStringList{"20.00", "99.9", "20", "0.5", "1234.5"} << "0.000"
        << "1234.500";
    QTest::newRow("imperial at reference")
        << false << QStringList{"68", "3.3", "68.00", "45", "12.34567"} << "0.00000"
        << "12.34567";
    QTest::newRow("equal scale and part")
        << true << QStringList{"-37.5", "23.4", "-37.5", "23.4", "555.555"} << "0.000"
        << "555.555";
    // A field left empty or half-typed gives way to its kept value, and the
    // results are computed from that (never from 0 for the empty text).
    QTest::newRow("empty length is the kept 1000")
        << true << QStringList{"35", "10", "5", "23", ""} << "-0.495"
        << "999.505";
    QTest::newRow("zero length") << true << QStringList{"35", "10", "5", "23", "0"} << "0.000"
                                 << "0.000";
    QTest::newRow("empty temperatures are the kept 20")
        << true << QStringList{"", "10.0", "", "11.5", "1000.000"} << "0.000"
        << "1000.000";
    QTest::newRow("zero temperatures")
        << true << QStringList{"0", "10.0", "0", "11.5", "1000.000"} << "-0.030"
        << "999.970";
    QTest::newRow("empty temperatures, imperial, are the kept 68")
        << false << QStringList{"", "5.0", "", "6.0", "100"} << "0.00000"
        << "100.00000";
    QTest::newRow("zero temperatures, imperial")
        << false << QStringList{"0", "5.0", "0", "6.0", "100"} << "-0.00680"
        << "99.99320";
    QTest::newRow("half-typed minus is the kept value")
        << true << QStringList{"-", "10.0", "-", "11.5", "1000"} << "0.000"
        << "1000.000";
    // A tie at the last decimal: any other order of the steps shows -0.00049.
    QTest::newRow("order of operations")
        << false << QStringList{"68.00", "4.2", "65.50", "2.2", "90"} << "-0.00050"
        << "89.99950";
}

void Test_Calculation::Results_From_Typed_Entries()
{
    QFETCH(bool, metric);
    QFETCH(QStringList, entries);
    QFETCH(QString, correction);
    QFETCH(QString, expected);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    if (!metric)
        Click(Widget_At(dialog, "Imperial_Button"));
    for (int i = 0; i < 5; ++i)
        Type_Into(Edit_At(dialog, Input_Fields[Entered[i]]), entries.at(i));
    // Return once more on the last field that took its entry.
    Type_Into(Edit_At(dialog, "Part_CTE_Edit"), entries.at(3));

    QCOMPARE(Edit_At(dialog, "Correction_Edit")->text(), correction);
    QCOMPARE(Edit_At(dialog, "Expected_Length_Edit")->text(), expected);
}

void Test_Calculation::Committed_By_Leaving_Field()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *part_temp = Edit_At(dialog, "Part_Temp_Edit");
    Type_Without_Commit(part_temp, "25");
    QCOMPARE(Edit_At(dialog, "Correction_Edit")->text(), QString("0.000"));
    // Tab to the next field: leaving it commits the entry.
    QTest::keyClick(part_temp, Qt::Key_Tab);
    QVERIFY(Edit_At(dialog, "Part_CTE_Edit")->hasFocus());
    // 5 degrees x 1000 mm x 11.5 / 10^6
    QCOMPARE(Edit_At(dialog, "Correction_Edit")->text(), QString("0.058"));
    QCOMPARE(Edit_At(dialog, "Expected_Length_Edit")->text(), QString("1000.058"));
}

void Test_Calculation::Unfinished_Text_Never_Counts_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    QTest::newRow("length emptied") << "Nominal_Length_Edit"
                                    << ""
                                    << "1000.000";
    QTest::newRow("length out of range") << "Nominal_Length_Edit"
                                         << "123456"
                                         << "1000.000";
    QTest::newRow("coefficient out of range") << "Part_CTE_Edit"
                                              << "150"
                                              << "11.5";
    QTest::newRow("temperature a minus alone") << "Axis_Temp_Edit"
                                               << "-"
                                               << "20.00";
}

void Test_Calculation::Unfinished_Text_Never_Counts()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    // Typed but not accepted; then another field is committed: the first
    // field shows its kept value again, and the results are computed from
    // the values kept, 10 degrees over 1000 mm at 11.5.
    QLineEdit *edit = Edit_At(dialog, qPrintable(field));
    Type_Without_Commit(edit, typed);
    QCOMPARE(edit->text(), typed);
    Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "30");
    QCOMPARE(edit->text(), kept);
    QCOMPARE(Edit_At(dialog, "Correction_Edit")->text(), QString("0.115"));
    QCOMPARE(Edit_At(dialog, "Expected_Length_Edit")->text(), QString("1000.115"));
}

void Test_Calculation::Double_Click_Selects_Whole_Result_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("offset"); // from the middle, in pixels
    QTest::addColumn<QString>("number");

    for (int offset : {-8, 0, 8}) {
        QTest::addRow("correction %+d", offset) << "Correction_Edit" << offset << "-0.065";
        QTest::addRow("expected length %+d", offset)
            << "Expected_Length_Edit" << offset << "1199.935";
    }
}

void Test_Calculation::Double_Click_Selects_Whole_Result()
{
    QFETCH(QString, field);
    QFETCH(int, offset);
    QFETCH(QString, number);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    const QStringList entries{"22.00", "10.0", "18.50", "23.0", "1200.000"};
    for (int i = 0; i < 5; ++i)
        Type_Into(Edit_At(dialog, Input_Fields[Entered[i]]), entries.at(i));
    QLineEdit *result = Edit_At(dialog, qPrintable(field));
    QCOMPARE(result->text(), number);
    QTest::mouseDClick(result, Qt::LeftButton, Qt::NoModifier,
                       result->rect().center() + QPoint(offset, 0));
    QCOMPARE(result->selectedText(), number);
    // and it is copied whole, sign and decimals with it
    QGuiApplication::clipboard()->setText("nothing");
    QTest::keySequence(result, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), number);
}

void Test_Calculation::Single_Click_Selects_Nothing_data()
{
    Double_Click_Selects_Whole_Result_data();
}

void Test_Calculation::Single_Click_Selects_Nothing()
{
    // Only a double click takes the whole number: a single one places the
    // cursor, as in any field.
    QFETCH(QString, field);
    QFETCH(int, offset);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *result = Edit_At(dialog, qPrintable(field));
    QTest::mouseClick(result, Qt::LeftButton, Qt::NoModifier,
                      result->rect().center() + QPoint(offset, 0));
    QCOMPARE(result->selectedText(), QString());
}

void Test_Calculation::Results_Are_Read_Only()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    for (const char *name : {"Correction_Edit", "Expected_Length_Edit"}) {
        QLineEdit *result = Edit_At(dialog, name);
        const QString before = result->text();
        Type_Into(result, "123");
        QTest::keyClick(result, Qt::Key_Tab);
        QCOMPARE(result->text(), before);
    }
}

void Test_Calculation::Entries_Stored_As_Metric_data()
{
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("stored");

    QTest::newRow("metric temperature kept as typed") << true << "Part_Temp_Edit"
                                                      << "18.50"
                                                      << "Part_Temp" << 18.5;
    QTest::newRow("metric length kept as typed") << true << "Nominal_Length_Edit"
                                                 << "1200.000"
                                                 << "Nominal_Length" << 1200.0;
    QTest::newRow("axis 70 F kept as 190/9 C") << false << "Axis_Temp_Edit"
                                               << "70.00"
                                               << "Axis_Temp" << 190.0 / 9.0;
    QTest::newRow("part 74.5 F kept as 212.5/9 C") << false << "Part_Temp_Edit"
                                                   << "74.50"
                                                   << "Part_Temp" << 212.5 / 9.0;
    QTest::newRow("axis CTE 5.6 per F kept as 10.08 per C") << false << "Axis_CTE_Edit"
                                                            << "5.6"
                                                            << "Axis_CTE" << 10.08;
    QTest::newRow("part CTE 6.4 per F kept as 11.52 per C") << false << "Part_CTE_Edit"
                                                            << "6.4"
                                                            << "Part_CTE" << 11.52;
    QTest::newRow("length 40 in kept as 1016 mm") << false << "Nominal_Length_Edit"
                                                  << "40.00000"
                                                  << "Nominal_Length" << 1016.0;
    QTest::newRow("length 39.37008 in kept as 1000.000032 mm, not 1000")
        << false << "Nominal_Length_Edit"
        << "39.37008"
        << "Nominal_Length" << 1000.000032;
    QTest::newRow("largest length in inches kept in mm") << false << "Nominal_Length_Edit"
                                                         << "3937.00783"
                                                         << "Nominal_Length" << 3937.00783 * 25.4;
}

void Test_Calculation::Entries_Stored_As_Metric()
{
    QFETCH(bool, metric);
    QFETCH(QString, field);
    QFETCH(QString, entry);
    QFETCH(QString, key);
    QFETCH(double, stored);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    if (!metric)
        Click(Widget_At(dialog, "Imperial_Button"));
    Type_Into(Edit_At(dialog, qPrintable(field)), entry);
    dialog.close();

    const QString saved = Settings_Value(Home->Settings_Path(), key);
    QCOMPARE(saved.toDouble(), stored);
}

void Test_Calculation::Same_Digits_Typed_Again_Are_Stored()
{
    // Typing what the field already shows is an entry like any other: in
    // imperial the shown 6.4 (from 11.5) is stored as 11.52.
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    Click(Widget_At(dialog, "Imperial_Button"));
    QLineEdit *part_cte = Edit_At(dialog, "Part_CTE_Edit");
    QCOMPARE(part_cte->text(), QString("6.4"));
    Type_Into(part_cte, "6.4");
    dialog.close();
    QCOMPARE(Settings_Value(Home->Settings_Path(), "Part_CTE").toDouble(), 11.52);
}

NORVALE_TEST_MAIN(Test_Calculation)
#include "tst_calculation.moc"
