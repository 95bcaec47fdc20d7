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

// Unit texts; the degree mark is U+02DA RING ABOVE.
extern const char *const Celsius_Text;
extern const char *const Fahrenheit_Text;
extern const char *const Metric_CTE_Text;
extern const char *const Imperial_CTE_Text;
extern const char *const Millimetre_Text;
extern const char *const Inch_Text;

#endif
