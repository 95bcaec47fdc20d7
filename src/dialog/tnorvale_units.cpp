#include "tnorvale.h"

#include "entrykeeper.h"
#include "numbertext.h"
#include "numbervalidator.h"
#include "units.h"

#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>

namespace {

// A fixed C locale without group separators: what a validator accepts is
// then exactly what Number_Value reads, whatever the user's locale.
QDoubleValidator *Make_Validator(QObject *parent)
{
    QLocale locale(QLocale::C);
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    auto *validator = new Number_Validator(parent);
    validator->setLocale(locale);
    validator->setNotation(QDoubleValidator::StandardNotation);
    return validator;
}

// How a stored metric value is written into its field in either system.
QString Temperature_Text(double celsius, bool metric)
{
    return Number_Text(metric ? celsius : Celsius_To_Fahrenheit(celsius), 2);
}

QString CTE_Text(double per_celsius, bool metric)
{
    return Number_Text(metric ? per_celsius : Metric_CTE_To_Imperial(per_celsius), 1);
}

QString Length_Text(double millimetres, bool metric)
{
    return metric ? Number_Text(millimetres, 3)
                  : Number_Text(Millimetres_To_Inches(millimetres), 5);
}

} // namespace

void TNorvale::Build_Validators()
{
    Axis_Temp_Validator = Make_Validator(this);
    Axis_Temp_Validator->setRange(-99.99, 99.99, 2);
    // The coefficients' tops follow the unit system; Display_Metric sets them.
    Axis_CTE_Validator = Make_Validator(this);
    Axis_CTE_Validator->setRange(0.0, Metric_CTE_Top, 1);
    Part_Temp_Validator = Make_Validator(this);
    Part_Temp_Validator->setRange(-99.99, 99.99, 2);
    Part_CTE_Validator = Make_Validator(this);
    Part_CTE_Validator->setRange(0.0, Metric_CTE_Top, 1);
    // Range and decimals follow the unit system; Display_Metric sets them.
    Nominal_Length_Validator = Make_Validator(this);

    Axis_Temp_Edit->setValidator(Axis_Temp_Validator);
    Axis_CTE_Edit->setValidator(Axis_CTE_Validator);
    Part_Temp_Edit->setValidator(Part_Temp_Validator);
    Part_CTE_Edit->setValidator(Part_CTE_Validator);
    Nominal_Length_Edit->setValidator(Nominal_Length_Validator);

    // A field left with text it does not accept shows its kept value again.
    Entries = new Entry_Keeper(this);
    Entries->Watch(Axis_Temp_Edit, [this] {
        return Temperature_Text(Axis_Temp_Value, Metric_Button->isChecked());
    });
    Entries->Watch(Axis_CTE_Edit, [this] {
        return CTE_Text(Axis_CTE_Value, Metric_Button->isChecked());
    });
    Entries->Watch(Part_Temp_Edit, [this] {
        return Temperature_Text(Part_Temp_Value, Metric_Button->isChecked());
    });
    Entries->Watch(Part_CTE_Edit, [this] {
        return CTE_Text(Part_CTE_Value, Metric_Button->isChecked());
    });
    Entries->Watch(Nominal_Length_Edit, [this] {
        return Length_Text(Nominal_Length_Value, Metric_Button->isChecked());
    });
}

void TNorvale::Display_Metric(bool metric)
{
    // A choice of units, even back to the one saved last, is an entry.
    Entered_Keys.insert(QStringLiteral("Units_Metric"));
    // Every display starts from the stored metric values, never from the
    // texts shown in the other system; it writes nothing but the fields.
    Nominal_Length_Validator->setBottom(0.0);
    Nominal_Length_Validator->setTop(metric ? Metric_Length_Top : Imperial_Length_Top);
    Nominal_Length_Validator->setDecimals(metric ? 3 : 5);
    Axis_CTE_Validator->setTop(metric ? Metric_CTE_Top : Imperial_CTE_Top);
    Part_CTE_Validator->setTop(metric ? Metric_CTE_Top : Imperial_CTE_Top);

    Entries->Show(Nominal_Length_Edit, Length_Text(Nominal_Length_Value, metric));
    Entries->Show(Axis_Temp_Edit, Temperature_Text(Axis_Temp_Value, metric));
    Entries->Show(Axis_CTE_Edit, CTE_Text(Axis_CTE_Value, metric));
    Entries->Show(Part_Temp_Edit, Temperature_Text(Part_Temp_Value, metric));
    Entries->Show(Part_CTE_Edit, CTE_Text(Part_CTE_Value, metric));

    Display_Units(metric);
    Calculate(metric);
}

void TNorvale::Display_Units(bool metric)
{
    const QString temperature = QString::fromUtf8(metric ? Celsius_Text : Fahrenheit_Text);
    const QString coefficient = QString::fromUtf8(metric ? Metric_CTE_Text : Imperial_CTE_Text);
    const QString length = QString::fromUtf8(metric ? Millimetre_Text : Inch_Text);

    Axis_Temp_Units->setText(temperature);
    Axis_CTE_Units->setText(coefficient);
    Part_Temp_Units->setText(temperature);
    Part_CTE_Units->setText(coefficient);
    Nominal_Length_Units->setText(length);
    Correction_Units->setText(length);
    Expected_Length_Units->setText(length);

    // Screen readers say each field's unit in words after its name, and the
    // unit beside the field the same way.
    const auto say = [](QLineEdit *edit, QLabel *units, const char *words) {
        edit->setAccessibleDescription(QString::fromUtf8(words));
        units->setAccessibleName(QString::fromUtf8(words));
    };
    const char *const temperature_words = metric ? Celsius_Words : Fahrenheit_Words;
    const char *const coefficient_words = metric ? Metric_CTE_Words : Imperial_CTE_Words;
    const char *const length_words = metric ? Millimetre_Words : Inch_Words;
    say(Axis_Temp_Edit, Axis_Temp_Units, temperature_words);
    say(Axis_CTE_Edit, Axis_CTE_Units, coefficient_words);
    say(Part_Temp_Edit, Part_Temp_Units, temperature_words);
    say(Part_CTE_Edit, Part_CTE_Units, coefficient_words);
    say(Nominal_Length_Edit, Nominal_Length_Units, length_words);
    say(Correction_Edit, Correction_Units, length_words);
    say(Expected_Length_Edit, Expected_Length_Units, length_words);
}
