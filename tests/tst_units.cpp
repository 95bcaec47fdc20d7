// Metric and imperial display, the validators, and the switch between them.
#include "testsupport.h"

#include "tnorvale.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QValidator>

namespace {

QStringList Label_Texts(const TNorvale &dialog, const std::vector<const char *> &labels)
{
    QStringList texts;
    for (const char *name : labels)
        texts << qobject_cast<QLabel *>(Widget_At(dialog, name))->text();
    return texts;
}

// The units beside the inputs, in their order, and beside the two results.
QStringList Unit_Texts(const TNorvale &dialog)
{
    return Label_Texts(dialog, Input_Items("_Units"));
}

QStringList Result_Unit_Texts(const TNorvale &dialog)
{
    return Label_Texts(dialog, {"Correction_Units", "Expected_Length_Units"});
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
    void Values_Shown_In_Other_System_data();
    void Values_Shown_In_Other_System();
    void Length_Validator_Follows_System();
    void Coefficient_Validators_Follow_System();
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
    QTest::addColumn<Named_Texts>("inputs");
    QTest::addColumn<Named_Texts>("units");
    QTest::addColumn<QStringList>("result_units");
    QTest::addColumn<QStringList>("results");

    QTest::newRow("metric") << true
                            << Named_Texts{{Axis_Temp, "20.00"},
                                           {Axis_CTE, "10.0"},
                                           {Part_Temp, "20.00"},
                                           {Part_CTE, "11.5"},
                                           {Nominal_Length, "1000.000"}}
                            << Named_Texts{{Axis_Temp, Ring + "C"},
                                           {Axis_CTE, "um/m/" + Ring + "C"},
                                           {Part_Temp, Ring + "C"},
                                           {Part_CTE, "um/m/" + Ring + "C"},
                                           {Nominal_Length, "mm"}}
                            << QStringList{"mm", "mm"} << QStringList{"0.000", "1000.000"};
    QTest::newRow("imperial") << false
                              << Named_Texts{{Axis_Temp, "68.00"},
                                             {Axis_CTE, "5.6"},
                                             {Part_Temp, "68.00"},
                                             {Part_CTE, "6.4"},
                                             {Nominal_Length, "39.37008"}}
                              << Named_Texts{{Axis_Temp, Ring + "F"},
                                             {Axis_CTE, "uIn/In/" + Ring + "F"},
                                             {Part_Temp, Ring + "F"},
                                             {Part_CTE, "uIn/In/" + Ring + "F"},
                                             {Nominal_Length, "inch"}}
                              << QStringList{"inch", "inch"} << QStringList{"0.00000", "39.37008"};
}

void Test_Units::Default_Display()
{
    QFETCH(bool, metric);
    QFETCH(Named_Texts, inputs);
    QFETCH(Named_Texts, units);
    QFETCH(QStringList, result_units);
    QFETCH(QStringList, results);

    // Once as the first display of a start in that system, once after a
    // click on its button.
    Write_Settings(Home->Settings_Path(), {{"Units_Metric", metric}});
    TNorvale started(nullptr);
    NORVALE_COMPARE_INPUTS(Input_Texts(started), inputs);
    NORVALE_COMPARE_INPUTS(Unit_Texts(started), units);
    QCOMPARE(Result_Unit_Texts(started), result_units);
    QCOMPARE(Result_Texts(started), results);

    Write_Settings(Home->Settings_Path(), {{"Units_Metric", !metric}});
    TNorvale switched;
    QVERIFY(Show_Active(switched));
    Click(Widget_At(switched, metric ? "Metric_Button" : "Imperial_Button"));
    NORVALE_COMPARE_INPUTS(Input_Texts(switched), inputs);
    NORVALE_COMPARE_INPUTS(Unit_Texts(switched), units);
    QCOMPARE(Result_Unit_Texts(switched), result_units);
    QCOMPARE(Result_Texts(switched), results);
    QVERIFY(!(Unit_Texts(switched) + Result_Unit_Texts(switched))
                 .join(QString())
                 .contains(QChar(0x00B0)));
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
    NORVALE_COMPARE_INPUTS(metric_inputs, (Named_Texts{{Axis_Temp, "21.11"},
                                                       {Axis_CTE, "10.1"},
                                                       {Part_Temp, "-17.78"},
                                                       {Part_CTE, "23.6"},
                                                       {Nominal_Length, "1234.568"}}));

    Click(Widget_At(dialog, "Imperial_Button"));
    NORVALE_COMPARE_INPUTS(Input_Texts(dialog), (Named_Texts{{Axis_Temp, "70.00"},
                                                             {Axis_CTE, "5.6"},
                                                             {Part_Temp, "0.00"},
                                                             {Part_CTE, "13.1"},
                                                             {Nominal_Length, "48.60503"}}));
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
    NORVALE_COMPARE_INPUTS(Input_Texts(dialog), (Named_Texts{{Axis_Temp, "77.00"},
                                                             {Axis_CTE, "5.6"},
                                                             {Part_Temp, "71.60"},
                                                             {Part_CTE, "6.4"},
                                                             {Nominal_Length, "39.37008"}}));
    QCOMPARE(Result_Texts(dialog), (QStringList{"-0.00108", "39.36900"}));
}

void Test_Units::Values_Shown_In_Other_System_data()
{
    QTest::addColumn<bool>("type_metric");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("acceptable");

    // A temperature stored through the other system may lie outside the
    // field's range, and is shown all the same.
    QTest::newRow("99.99 C in F") << true << "Axis_Temp_Edit"
                                  << "99.99"
                                  << "211.98" << false;
    // The coefficient and length tops of the two systems meet.
    QTest::newRow("55.5 imperial CTE in metric") << false << "Part_CTE_Edit"
                                                 << "55.5"
                                                 << "99.9" << true;
    QTest::newRow("99.9 metric CTE in imperial") << true << "Part_CTE_Edit"
                                                 << "99.9"
                                                 << "55.5" << true;
    QTest::newRow("3937.00783 in in mm") << false << "Nominal_Length_Edit"
                                         << "3937.00783"
                                         << "99999.999" << true;
    QTest::newRow("99999.999 mm in in") << true << "Nominal_Length_Edit"
                                        << "99999.999"
                                        << "3937.00783" << true;
}

void Test_Units::Values_Shown_In_Other_System()
{
    QFETCH(bool, type_metric);
    QFETCH(QString, field);
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QFETCH(bool, acceptable);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    if (!type_metric)
        Click(Widget_At(dialog, "Imperial_Button"));
    QLineEdit *edit = Edit_At(dialog, qPrintable(field));
    Type_Into(edit, entry);
    QCOMPARE(edit->text(), entry);
    const double stored = Saved_Values(dialog, Home->Settings_Path()).at(Input_Index(field));
    QVERIFY(Show_Active(dialog));
    Click(Widget_At(dialog, type_metric ? "Imperial_Button" : "Metric_Button"));
    QCOMPARE(edit->text(), shown);
    QCOMPARE(edit->hasAcceptableInput(), acceptable);
    // Moving through the field leaves the value shown as it is, even where
    // the field would not take it as typed.
    Click(edit);
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(Saved_Values(dialog, Home->Settings_Path()).at(Input_Index(field)), stored);
}

void Test_Units::Length_Validator_Follows_System()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *length = Edit_At(dialog, "Nominal_Length_Edit");

    QCOMPARE(Validate(length, "99999.999"), QValidator::Acceptable);
    QVERIFY(Validate(length, "100000") != QValidator::Acceptable);
    // Typing keeps to 3 decimals in metric.
    Type_Into(length, "3937.00783");
    QCOMPARE(length->text(), QString("3937.007"));

    Click(Widget_At(dialog, "Imperial_Button"));
    QCOMPARE(Validate(length, "3937.00783"), QValidator::Acceptable);
    QVERIFY(Validate(length, "3937.00784") != QValidator::Acceptable);
    QVERIFY(Validate(length, "4000") != QValidator::Acceptable);
    QVERIFY(Validate(length, "99999.999") != QValidator::Acceptable);
    Type_Into(length, "3937.00783");
    QCOMPARE(length->text(), QString("3937.00783"));
    QCOMPARE(Saved_Values(dialog, Home->Settings_Path()).at(Nominal_Length), 3937.00783 * 25.4);
}

void Test_Units::Coefficient_Validators_Follow_System()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    for (const char *name : {"Axis_CTE_Edit", "Part_CTE_Edit"}) {
        QLineEdit *coefficient = Edit_At(dialog, name);
        QCOMPARE(Validate(coefficient, "99.9"), QValidator::Acceptable);
        QVERIFY(Validate(coefficient, "100.0") != QValidator::Acceptable);
    }
    Click(Widget_At(dialog, "Imperial_Button"));
    for (const char *name : {"Axis_CTE_Edit", "Part_CTE_Edit"}) {
        QLineEdit *coefficient = Edit_At(dialog, name);
        QCOMPARE(Validate(coefficient, "55.5"), QValidator::Acceptable);
        QVERIFY(Validate(coefficient, "55.6") != QValidator::Acceptable);
        QCOMPARE(Validate(coefficient, "0"), QValidator::Acceptable);
    }
    Click(Widget_At(dialog, "Metric_Button"));
    QCOMPARE(Validate(Edit_At(dialog, "Part_CTE_Edit"), "99.9"), QValidator::Acceptable);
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
    Type_Without_Commit(axis_temp, "150");
    QCOMPARE(axis_temp->text(), QString("150"));
    QVERIFY(!axis_temp->hasAcceptableInput());

    Click(Widget_At(dialog, "Imperial_Button"));
    QCOMPARE(axis_temp->text(), QString("68.00"));
    Click(Widget_At(dialog, "Metric_Button"));
    QCOMPARE(axis_temp->text(), QString("20.00"));
    QCOMPARE(Saved_Values(dialog, Home->Settings_Path()).at(Axis_Temp), 20.0);
}

void Test_Units::Moving_Through_Fields_Keeps_Values()
{
    // Values that the imperial display rounds: tabbing through them must
    // not store the rounded, converted texts.
    const Named_Values stored{{Axis_Temp, 190.0 / 9.0},
                              {Axis_CTE, 10.0},
                              {Part_Temp, -3.3333},
                              {Part_CTE, 11.5},
                              {Nominal_Length, 1000.0}};
    Write_Settings(Home->Settings_Path(), As_Settings(stored));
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
    NORVALE_COMPARE_INPUTS(Saved_Values(dialog, Home->Settings_Path()), stored);
}

void Test_Units::Validators_Ignore_User_Locale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("decimal_comma");
    QTest::addColumn<double>("stored_length");
    // Typed on the main keyboard, "1,000" is one under a decimal comma and
    // the comma is refused elsewhere; text put in whole (pasted) reads the
    // same way.
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << true << 1.0;
    QTest::newRow("C") << QLocale::c() << false << 1000.0;
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << false << 1000.0;
}

void Test_Units::Validators_Ignore_User_Locale()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, decimal_comma);
    QFETCH(double, stored_length);
    QLocale::setDefault(locale);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *length = Edit_At(dialog, "Nominal_Length_Edit");
    QLineEdit *part_temp = Edit_At(dialog, "Part_Temp_Edit");
    QCOMPARE(Validate(length, "1,000") == QValidator::Acceptable, decimal_comma);
    QCOMPARE(Validate(part_temp, "18,5") == QValidator::Acceptable, decimal_comma);
    // Never a group separator, with a decimal comma or without.
    QVERIFY(Validate(length, "1.000,5") != QValidator::Acceptable);
    QVERIFY(Validate(length, "1,000.5") != QValidator::Acceptable);
    QCOMPARE(Validate(part_temp, "18.5"), QValidator::Acceptable);
    QCOMPARE(Validate(part_temp, "20.00"), QValidator::Acceptable);

    Type_Into(length, "1,000");
    Type_Into(part_temp, "18.5");
    QCOMPARE(part_temp->text(), QString("18.5"));
    const QVector<double> saved = Saved_Values(dialog, Home->Settings_Path());
    QCOMPARE(saved.at(Part_Temp), 18.5);
    // Whatever the comma left in the field, the stored length is what the
    // field reads as, never the 0 of an unreadable text.
    QCOMPARE(saved.at(Nominal_Length), stored_length);
    QLocale::setDefault(QLocale::c());
}

void Test_Units::Committed_Text_Is_What_Parser_Reads_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("entry");
    // What the close saves where the entry was not committed: the default.
    QTest::addColumn<double>("before");

    const Named_Values defaults{{Axis_Temp, 20.0},
                                {Axis_CTE, 10.0},
                                {Part_Temp, 20.0},
                                {Part_CTE, 11.5},
                                {Nominal_Length, 1000.0}};
    const QStringList entries{
        "abc",   "1e3", "1E-2",   "+5",   " 5",    "5 ",
        "--5",   "5.",  ".5",     "nan",  "inf",   "0x10",
        "1.2.3", "-0",  "99.999", "12,5", "1,000", QString::fromUtf8("\u0663")};
    for (const auto &[input, value] : defaults) {
        const char *field = Input_Fields.at(input);
        for (const QString &entry : entries)
            QTest::addRow("%s %s", field, qPrintable(entry))
                << QString::fromLatin1(field) << entry << value;
    }
}

void Test_Units::Committed_Text_Is_What_Parser_Reads()
{
    QFETCH(QString, field);
    QFETCH(QString, entry);
    QFETCH(double, before);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *edit = Edit_At(dialog, qPrintable(field));
    const int index = Input_Index(field);
    const QString kept = edit->text();
    // Whether Return commits is told by what the field holds as it is
    // pressed; afterwards a refused entry has given way to the kept text,
    // which is acceptable again.
    Type_Without_Commit(edit, entry);
    const QString typed = edit->text();
    const bool committed = edit->hasAcceptableInput();
    QTest::keyClick(edit, Qt::Key_Return);
    const QString shown = edit->text();
    bool readable = false;
    const double read = shown.toDouble(&readable);
    const double saved = Saved_Values(dialog, Home->Settings_Path()).at(index);

    if (committed) {
        QVERIFY2(readable, qPrintable(shown));
        QCOMPARE(shown, typed);
        QCOMPARE(saved, read);
    } else {
        QCOMPARE(shown, kept);
        QCOMPARE(saved, before);
    }
}

NORVALE_TEST_MAIN(Test_Units)
#include "tst_units.moc"
