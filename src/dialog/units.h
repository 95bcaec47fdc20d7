#ifndef NORVALE_UNITS_H
#define NORVALE_UNITS_H

// Conversions between the stored metric values and the imperial ones shown.
// Each is a fixed sequence of single operations with no combined factor, so
// that its result is the same bit for bit wherever it is used.

double Celsius_To_Fahrenheit(double celsius);
double Fahrenheit_To_Celsius(double fahrenheit);
double Metric_CTE_To_Imperial(double per_celsius);
double Imperial_CTE_To_Metric(double per_fahrenheit);
double Millimetres_To_Inches(double millimetres);
double Inches_To_Millimetres(double inches);

// The tops of the coefficient and length fields. Converted to metric, what
// an imperial field accepts lies within what the metric field accepts and
// the start-up range check keeps (coefficients up to 99.99, lengths up to
// 99999.999 mm), so that no accepted entry is replaced at the next start:
// 55.5 is 99.9 um/m/C (55.6 would be 100.08), 3937.00783 inches are
// 99999.998882 mm (3937.00784 would be 99999.999136).
constexpr double Metric_CTE_Top = 99.9;
constexpr double Imperial_CTE_Top = 55.5;
constexpr double Metric_Length_Top = 99999.999;
constexpr double Imperial_Length_Top = 3937.00783;

// Unit texts; the degree mark is U+02DA RING ABOVE.
extern const char *const Celsius_Text;
extern const char *const Fahrenheit_Text;
extern const char *const Metric_CTE_Text;
extern const char *const Imperial_CTE_Text;
extern const char *const Millimetre_Text;
extern const char *const Inch_Text;

// The units in words, as a screen reader should say them.
extern const char *const Celsius_Words;
extern const char *const Fahrenheit_Words;
extern const char *const Metric_CTE_Words;
extern const char *const Imperial_CTE_Words;
extern const char *const Millimetre_Words;
extern const char *const Inch_Words;

#endif
