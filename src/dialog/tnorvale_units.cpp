#include "tnorvale.h"

#include "numbertext.h"
#include "numbervalidator.h"
#include "units.h"

#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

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

} // namespace

void TNorvale::Build_Validators()
{
    Axis_Temp_Validator = Make_Validator(this);
    Axis_Temp_Validator->setRange(-99.99, 99.99, 2);
    Axis_CTE_Validator = Make_Validator(this);
    Axis_CTE_Validator->setRange(0.0, 99.9, 1);
    Part_Temp_Validator = Make_Validator(this);
    Part_Temp_Validator->setRange(-99.99, 99.99, 2);
    Part_CTE_Validator = Make_Validator(this);
    Part_CTE_Validator->setRange(0.0, 99.9, 1);
    // Range and decimals follow the unit system; Display_Metric sets them.
    Nominal_Length_Validator = Make_Validator(this);

    Axis_Temp_Edit->setValidator(Axis_Temp_Validator);
    Axis_CTE_Edit->setValidator(Axis_CTE_Validator);
    Part_Temp_Edit->setValidator(Part_Temp_Validator);
    Part_CTE_Edit->setValidator(Part_CTE_Validator);
    Nominal_Length_Edit->setValidator(Nominal_Length_Validator);
}

void TNorvale::Display_Metric(bool metric)
{
    // Every display starts from the stored metric values, never from the
    // texts shown in the other system.
    double axis_temp = Axis_Temp_Value;
    double axis_cte = Axis_CTE_Value;
    double part_temp = Part_Temp_Value;
    double part_cte = Part_CTE_Value;
    const double nominal_length = Nominal_Length_Value;

    Nominal_Length_Validator->setBottom(0.0);
    if (metric) {
        Nominal_Length_Validator->setTop(99999.999);
        Nominal_Length_Validator->setDecimals(3);
        Nominal_Length_Edit->setText(Number_Text(nominal_length, 3));
    } else {
        Nominal_Length_Validator->setTop(3999.99999);
        Nominal_Length_Validator->setDecimals(5);
        axis_temp = Celsius_To_Fahrenheit(axis_temp);
        axis_cte = Metric_CTE_To_Imperial(axis_cte);
        part_temp = Celsius_To_Fahrenheit(part_temp);
        part_cte = Metric_CTE_To_Imperial(part_cte);
        Nominal_Length_Edit->setText(Number_Text(Millimetres_To_Inches(nominal_length), 5));
    }
    Axis_Temp_Edit->setText(Number_Text(axis_temp, 2));
    Axis_CTE_Edit->setText(Number_Text(axis_cte, 1));
    Part_Temp_Edit->setText(Number_Text(part_temp, 2));
    Part_CTE_Edit->setText(Number_Text(part_cte, 1));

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

    // Screen readers give each field's unit after its name.
    Axis_Temp_Edit->setAccessibleDescription(temperature);
    Axis_CTE_Edit->setAccessibleDescription(coefficient);
    Part_Temp_Edit->setAccessibleDescription(temperature);
    Part_CTE_Edit->setAccessibleDescription(coefficient);
    Nominal_Length_Edit->setAccessibleDescription(length);
    Correction_Edit->setAccessibleDescription(length);
    Expected_Length_Edit->setAccessibleDescription(length);
}
