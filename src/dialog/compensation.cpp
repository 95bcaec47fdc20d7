#include "compensation.h"

namespace {
constexpr double Coefficient_Scale = 1000000.0;
}

Compensation Compensate(double axis_temp, double axis_cte, double part_temp, double part_cte,
                        double nominal_length, double reference_temp)
{
    // One rounding per step, in this order: results must be reproducible
    // bit for bit, so the steps are neither merged nor reordered.
    double dp = part_temp - reference_temp;
    double da = axis_temp - reference_temp;
    dp = dp * nominal_length;
    da = da * nominal_length;
    double part = dp * part_cte;
    double axis = axis_cte * da;
    part = part / Coefficient_Scale;
    axis = axis / Coefficient_Scale;
    const double correction = part - axis;
    return Compensation{correction, nominal_length + correction};
}
