#ifndef NORVALE_COMPENSATION_H
#define NORVALE_COMPENSATION_H

// The thermal compensation of a length measured on a coordinate measuring
// machine. Free of widgets so that it can be tested and timed alone.

// Reference temperature at which neither scale nor part has expanded.
constexpr double Metric_Reference_Temperature = 20.0;   // degrees Celsius
constexpr double Imperial_Reference_Temperature = 68.0; // degrees Fahrenheit

struct Compensation
{
    double Correction;
    double Expected_Length;
};

// Temperatures and the length in one unit system, the coefficients in
// millionths of the length per degree of that system.
Compensation Compensate(double axis_temp, double axis_cte, double part_temp, double part_cte,
                        double nominal_length, double reference_temp);

#endif
