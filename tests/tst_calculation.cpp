// The results as the user sees them: typed entries, committed with Return or
// by leaving the field, and what each commit stores.
#include "testsupport.h"

#include "tnorvale.h"

#include <QLineEdit>
#include <QRadioButton>

namespace {} // namespace

class Test_Calculation : public Fresh_Home_Test
{
    Q_OBJECT

private slots:
    void Results_From_Typed_Entries_data();
    void Results_From_Typed_Entries();
    void Committed_By_Leaving_Field();
    void Uncommitted_Text_Counts_In_Other_Results();
    void Results_Are_Read_Only();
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
    QTest::newRow("empty length") << true << QStringList{"35", "10", "5", "23", ""} << "0.000"
                                  << "0.000";
    QTest::newRow("empty temperatures")
        << true << QStringList{"", "10.0", "", "11.5", "1000.000"} << "-0.030"
        << "999.970";
    QTest::newRow("empty temperatures, imperial")
        << false << QStringList{"", "5.0", "", "6.0", "100"} << "-0.00680"
        << "99.99320";
    QTest::newRow("half-typed minus counts as 0")
        << true << QStringList{"-", "10.0", "-", "11.5", "1000"} << "-0.030"
        << "999.970";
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
        Type_Into(Edit_At(dialog, Input_Fields[i]), entries.at(i));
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

void Test_Calculation::Uncommitted_Text_Counts_In_Other_Results()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    // The length field is emptied but never committed; the next commit of
    // another field computes from what the fields show.
    Type_Without_Commit(Edit_At(dialog, "Nominal_Length_Edit"), "");
    Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "30");
    QCOMPARE(Edit_At(dialog, "Correction_Edit")->text(), QString("0.000"));
    QCOMPARE(Edit_At(dialog, "Expected_Length_Edit")->text(), QString("0.000"));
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

    QTest::newRow("metric temperature") << true << "Part_Temp_Edit"
                                        << "18.50"
                                        << "Part_Temp" << 18.5;
    QTest::newRow("metric length") << true << "Nominal_Length_Edit"
                                   << "1200.000"
                                   << "Nominal_Length" << 1200.0;
    QTest::newRow("axis 70 F") << false << "Axis_Temp_Edit"
                               << "70.00"
                               << "Axis_Temp" << 190.0 / 9.0;
    QTest::newRow("part 74.5 F") << false << "Part_Temp_Edit"
                                 << "74.50"
                                 << "Part_Temp" << 212.5 / 9.0;
    QTest::newRow("axis CTE 5.6") << false << "Axis_CTE_Edit"
                                  << "5.6"
                                  << "Axis_CTE" << 10.08;
    QTest::newRow("part CTE 6.4") << false << "Part_CTE_Edit"
                                  << "6.4"
                                  << "Part_CTE" << 11.52;
    QTest::newRow("length 40 in") << false << "Nominal_Length_Edit"
                                  << "40.00000"
                                  << "Nominal_Length" << 1016.0;
    QTest::newRow("length 39.37008 in") << false << "Nominal_Length_Edit"
                                        << "39.37008"
                                        << "Nominal_Length" << 1000.000032;
    QTest::newRow("length 3999.99999 in") << false << "Nominal_Length_Edit"
                                          << "3999.99999"
                                          << "Nominal_Length" << 3999.99999 * 25.4;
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
