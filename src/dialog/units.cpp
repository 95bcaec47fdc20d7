#include "units.h"

// "\u" takes exactly four hex digits, so the letter after the mark stays a
// letter.
const char *const Celsius_Text = "\u02DAC";
const char *const Fahrenheit_Text = "\u02DAF";
const char *const Metric_CTE_Text = "um/m/\u02DAC";
const char *const Imperial_CTE_Text = "uIn/In/\u02DAF";
const char *const Millimetre_Text = "mm";
const char *const Inch_Text = "inch";

const char *const Celsius_Words = "degrees Celsius";
const char *const Fahrenheit_Words = "degrees Fahrenheit";
const char *const Metric_CTE_Words = "micrometres per metre per degree Celsius";
const char *const Imperial_CTE_Words = "micro-inches per inch per degree Fahrenheit";
const char *const Millimetre_Words = "millimetres";
const char *const Inch_Words = "inches";

double Celsius_To_Fahrenheit(double celsius)
{
    double value = celsius * 9.0;
    value = value / 5.0;
    return value + 32.0;
}

double Fahrenheit_To_Celsius(double fahrenheit)
{
    double value = fahrenheit - 32.0;
    value = value * 5.0;
    return value / 9.0;
}

double Metric_CTE_To_Imperial(double per_celsius)
{
    const double value = per_celsius * 5.0;
    return value / 9.0;
}

double Imperial_CTE_To_Metric(double per_fahrenheit)
{
    const double value = per_fahrenheit * 9.0;
    return value / 5.0;
}

double Millimetres_To_Inches(double millimetres)
{
    return millimetres / 25.4;
}

double Inches_To_Millimetres(double inches)
{
    return inches * 25.4;
}
