// Metric and imperial display, the validators, and the switch between them.
#include "testsupport.h"

#include "tnorvale.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QValidator>

namespace {

const char *const Unit_Labels[] = {
    "Axis_Temp_Units",      "Axis_CTE_Units",   "Part_Temp_Units",      "Part_CTE_Units",
    "Nominal_Length_Units", "Correction_Units", "Expected_Length_Units"};

QStringList Unit_Texts(const TNorvale &dialog)
{
    QStringList texts;
    for (const char *name : Unit_Labels)
        texts << qobject_cast<QLabel *>(Widget_At(dialog, name))->text();
    return texts;
}

QStringList Result_Texts(const TNorvale &dialog)
{
    return {Edit_At(dialog, "Correction_Edit")->text(),
            Edit_At(dialog, "Expected_Length_Edit")->text()};
}

const QString Ring = QString(QChar(0x02DA));

QValidator::State Validate(const QLineEdit *edit, QString text)
{
    int position = text.size();
    return edit->validator()->validate(text, position);
}

} // namespace

class Test_Units : public Fresh_Home_Test
{
    Q_OBJECT

private slots:
    // Also puts back the default locale that a test has changed.
    void cleanup();

    void Default_Display_data();
    void Default_Display();
    void Round_Trip_Shows_Same_Texts();
    void Results_From_Shown_Texts();
    void Out_Of_Range_Values_Shown_data();
    void Out_Of_Range_Values_Shown();
    void Length_Validator_Follows_System();
    void Clicking_Checked_Button_Changes_Nothing();
    void Switch_Overwrites_Uncommitted_Entry();
    void Moving_Through_Fields_Keeps_Values();
    void Validators_Ignore_User_Locale_data();
    void Validators_Ignore_User_Locale();
    void Committed_Text_Is_What_Parser_Reads_data();
    void Committed_Text_Is_What_Parser_Reads();
};

void Test_Units::cleanup()
{
    QLocale::setDefault(QLocale::c());
    Home.reset();
}

void Test_Units::Default_Display_data()
{
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("units");
    QTest::addColumn<QStringList>("results");

    QTest::newRow("metric") << true << QStringList{"20.00", "10.0", "20.00", "11.5", "1000.000"}
                            << QStringList{Ring + "C", "um/m/" + Ring + "C",
                                           Ring + "C", "um/m/" + Ring + "C",
                                           "mm",       "mm",
                                           "mm"}
                            << QStringList{"0.000", "1000.000"};
    QTest::newRow("imperial") << false << QStringList{"68.00", "5.6", "68.00", "6.4", "39.37008"}
                              << QStringList{Ring + "F", "uIn/In/" + Ring + "F",
                                             Ring + "F", "uIn/In/" + Ring + "F",
                                             "inch",     "inch",
                                             "inch"}
                              << QStringList{"0.00000", "39.37008"};
}

void Test_Units::Default_Display()
{
    QFETCH(bool, metric);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, units);
    QFETCH(QStringList, results);

    // Once as the first display of a start in that system, once after a
    // click on its button.
    Write_Settings(Home->Settings_Path(), {{"Units_Metric", metric}});
    TNorvale started(nullptr);
    QCOMPARE(Input_Texts(started), inputs);
    QCOMPARE(Unit_Texts(started), units);
    QCOMPARE(Result_Texts(started), results);

    Write_Settings(Home->Settings_Path(), {{"Units_Metric", !metric}});
    TNorvale switched;
    QVERIFY(Show_Active(switched));
    Click(Widget_At(switched, metric ? "Metric_Button" : "Imperial_Button"));
    QCOMPARE(Input_Texts(switched), inputs);
    QCOMPARE(Unit_Texts(switched), units);
    QCOMPARE(Result_Texts(switched), results);
    QVERIFY(!Unit_Texts(switched).join(QString()).contains(QChar(0x00B0)));
}

void Test_Units::Round_Trip_Shows_Same_Texts()
{
    Write_Settings(Home->Settings_Path(), {{"Axis_Temp", 190.0 / 9.0},
                                           {"Axis_CTE", 10.08},
                                           {"Part_Temp", -17.777},
                                           {"Part_CTE", 23.6},
                                           {"Nominal_Length", 1234.5678}});
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    const QStringList metric_inputs = Input_Texts(dialog);
    const QStringList metric_results = Result_Texts(dialog);
    QCOMPARE(metric_inputs, (QStringList{"21.11", "10.1", "-17.78", "23.6", "1234.568"}));

    Click(Widget_At(dialog, "Imperial_Button"));
    QCOMPARE(Input_Texts(dialog), (QStringList{"70.00", "5.6", "0.00", "13.1", "48.60503"}));
    Click(Widget_At(dialog, "Metric_Button"));
    QCOMPARE(Input_Texts(dialog), metric_inputs);
    QCOMPARE(Result_Texts(dialog), metric_results);
}

void Test_Units::Results_From_Shown_Texts()
{
    // Imperial shows 77.00, 5.6, 71.60, 6.4 and 39.37008; computed from the
    // stored values the correction would be -0.00106.
    Write_Settings(Home->Settings_Path(), {{"Axis_Temp", 25}, {"Part_Temp", 22}});
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QCOMPARE(Result_Texts(dialog), (QStringList{"-0.027", "999.973"}));
    Click(Widget_At(dialog, "Imperial_Button"));
    QCOMPARE(Input_Texts(dialog), (QStringList{"77.00", "5.6", "71.60", "6.4", "39.37008"}));
    QCOMPARE(Result_Texts(dialog), (QStringList{"-0.00108", "39.36900"}));
}

void Test_Units::Out_Of_Range_Values_Shown_data()
{
    QTest::addColumn<bool>("type_metric");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");

    QTest::newRow("99.99 C in F") << true << "Axis_Temp_Edit"
                                  << "99.99"
                                  << "211.98";
    QTest::newRow("99.9 imperial CTE in metric") << false << "Part_CTE_Edit"
                                                 << "99.9"
                                                 << "179.8";
    QTest::newRow("3999.99999 in in mm") << false << "Nominal_Length_Edit"
                                         << "3999.99999"
                                         << "101600.000";
}

void Test_Units::Out_Of_Range_Values_Shown()
{
    QFETCH(bool, type_metric);
    QFETCH(QString, field);
    QFETCH(QString, entry);
    QFETCH(QString, shown);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    if (!type_metric)
        Click(Widget_At(dialog, "Imperial_Button"));
    QLineEdit *edit = Edit_At(dialog, qPrintable(field));
    Type_Into(edit, entry);
    QCOMPARE(edit->text(), entry);
    Click(Widget_At(dialog, type_metric ? "Imperial_Button" : "Metric_Button"));
    QCOMPARE(edit->text(), shown);
    QVERIFY(!edit->hasAcceptableInput());
}

void Test_Units::Length_Validator_Follows_System()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *length = Edit_At(dialog, "Nominal_Length_Edit");

    QCOMPARE(Validate(length, "99999.999"), QValidator::Acceptable);
    QVERIFY(Validate(length, "3999.99999") != QValidator::Acceptable);
    QVERIFY(Validate(length, "100000") != QValidator::Acceptable);
    // Typing keeps to 3 decimals in metric.
    Type_Into(length, "3999.99999");
    QCOMPARE(length->text(), QString("3999.999"));

    Click(Widget_At(dialog, "Imperial_Button"));
    QCOMPARE(Validate(length, "3999.99999"), QValidator::Acceptable);
    QVERIFY(Validate(length, "4000") != QValidator::Acceptable);
    QVERIFY(Validate(length, "99999.999") != QValidator::Acceptable);
    Type_Into(length, "3999.99999");
    QCOMPARE(length->text(), QString("3999.99999"));
    QCOMPARE(Saved_Values(dialog, Home->Settings_Path()).at(4), 3999.99999 * 25.4);
}

void Test_Units::Clicking_Checked_Button_Changes_Nothing()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    auto *metric = qobject_cast<QRadioButton *>(Widget_At(dialog, "Metric_Button"));
    auto *imperial = qobject_cast<QRadioButton *>(Widget_At(dialog, "Imperial_Button"));
    QSignalSpy toggles(metric, SIGNAL(toggled(bool)));

    Type_Without_Commit(Edit_At(dialog, "Axis_Temp_Edit"), "3");
    Click(metric);
    QVERIFY(metric->isChecked());
    QCOMPARE(Edit_At(dialog, "Axis_Temp_Edit")->text(), QString("3"));
    QCOMPARE(toggles.count(), 0);

    Click(imperial);
    QVERIFY(imperial->isChecked() && !metric->isChecked());
    QCOMPARE(toggles.count(), 1);
    Type_Without_Commit(Edit_At(dialog, "Axis_CTE_Edit"), "7");
    Click(imperial);
    QCOMPARE(Edit_At(dialog, "Axis_CTE_Edit")->text(), QString("7"));
    QCOMPARE(Unit_Texts(dialog).at(0), Ring + "F");
    QCOMPARE(toggles.count(), 1);
}

void Test_Units::Switch_Overwrites_Uncommitted_Entry()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *axis_temp = Edit_At(dialog, "Axis_Temp_Edit");
    // 150 is beyond the validator's range: typed, but never accepted.
    Type_Into(axis_temp, "150");
    QCOMPARE(axis_temp->text(), QString("150"));
    QVERIFY(!axis_temp->hasAcceptableInput());

    Click(Widget_At(dialog, "Imperial_Button"));
    QCOMPARE(axis_temp->text(), QString("68.00"));
    Click(Widget_At(dialog, "Metric_Button"));
    QCOMPARE(axis_temp->text(), QString("20.00"));
    QCOMPARE(Saved_Values(dialog, Home->Settings_Path()).at(0), 20.0);
}

void Test_Units::Moving_Through_Fields_Keeps_Values()
{
    // Values that the imperial display rounds: tabbing through them must
    // not store the rounded, converted texts.
    const QVector<double> stored{190.0 / 9.0, 10.0, -3.3333, 11.5, 1000.0};
    Write_Settings(Home->Settings_Path(), {{"Axis_Temp", stored[0]},
                                           {"Axis_CTE", stored[1]},
                                           {"Part_Temp", stored[2]},
                                           {"Part_CTE", stored[3]},
                                           {"Nominal_Length", stored[4]}});
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    const QStringList metric_inputs = Input_Texts(dialog);

    Click(Widget_At(dialog, "Imperial_Button"));
    Click(Edit_At(dialog, "Axis_Temp_Edit"));
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(Edit_At(dialog, "Part_CTE_Edit"), Qt::Key_Return);
    Click(Widget_At(dialog, "Metric_Button"));
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    QCOMPARE(Input_Texts(dialog), metric_inputs);
    QCOMPARE(Saved_Values(dialog, Home->Settings_Path()), stored);
}

void Test_Units::Validators_Ignore_User_Locale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("stored_length");
    // Typed on the main keyboard, "1,000" is one under a decimal comma and
    // the comma is refused elsewhere.
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << 1.0;
    QTest::newRow("C") << QLocale::c() << 1000.0;
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << 1000.0;
}

void Test_Units::Validators_Ignore_User_Locale()
{
    QFETCH(QLocale, locale);
    QFETCH(double, stored_length);
    QLocale::setDefault(locale);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *length = Edit_At(dialog, "Nominal_Length_Edit");
    QLineEdit *part_temp = Edit_At(dialog, "Part_Temp_Edit");
    QVERIFY(Validate(length, "1,000") != QValidator::Acceptable);
    QVERIFY(Validate(length, "1.000,5") != QValidator::Acceptable);
    QVERIFY(Validate(part_temp, "18,5") != QValidator::Acceptable);
    QCOMPARE(Validate(part_temp, "18.5"), QValidator::Acceptable);
    QCOMPARE(Validate(part_temp, "20.00"), QValidator::Acceptable);

    Type_Into(length, "1,000");
    Type_Into(part_temp, "18.5");
    QCOMPARE(part_temp->text(), QString("18.5"));
    const QVector<double> saved = Saved_Values(dialog, Home->Settings_Path());
    QCOMPARE(saved.at(2), 18.5);
    // Whatever the comma left in the field, the stored length is what the
    // field reads as, never the 0 of an unreadable text.
    QCOMPARE(saved.at(4), stored_length);
    QLocale::setDefault(QLocale::c());
}

void Test_Units::Committed_Text_Is_What_Parser_Reads_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("entry");

    const QStringList entries{
        "abc",   "1e3", "1E-2",   "+5",   " 5",    "5 ",
        "--5",   "5.",  ".5",     "nan",  "inf",   "0x10",
        "1.2.3", "-0",  "99.999", "12,5", "1,000", QString::fromUtf8("\u0663")};
    for (const char *field : Input_Fields) {
        for (const QString &entry : entries)
            QTest::addRow("%s %s", field, qPrintable(entry)) << QString::fromLatin1(field) << entry;
    }
}

void Test_Units::Committed_Text_Is_What_Parser_Reads()
{
    QFETCH(QString, field);
    QFETCH(QString, entry);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *edit = Edit_At(dialog, qPrintable(field));
    const int index = Input_Index(field);
    const double before = QVector<double>{20.0, 10.0, 20.0, 11.5, 1000.0}.at(index);
    Type_Into(edit, entry);
    const QString shown = edit->text();
    const bool committed = edit->hasAcceptableInput();
    bool readable = false;
    const double read = shown.toDouble(&readable);
    const double saved = Saved_Values(dialog, Home->Settings_Path()).at(index);

    if (committed) {
        QVERIFY2(readable, qPrintable(shown));
        QCOMPARE(saved, read);
    } else {
        QCOMPARE(saved, before);
    }
}

NORVALE_TEST_MAIN(Test_Units)
#include "tst_units.moc"
