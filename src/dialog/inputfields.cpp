#include "inputfields.h"

#include "numbertext.h"
#include "units.h"

#include <QString>

#include <cmath>

namespace {

// What each kind of field takes as typed, in each system.
constexpr Field_Range Temperature_Range{-99.99, 99.99, 2};
constexpr Field_Range Metric_CTE_Range{0.0, Metric_CTE_Top, 1};
constexpr Field_Range Imperial_CTE_Range{0.0, Imperial_CTE_Top, 1};
constexpr Field_Range Metric_Length_Range{0.0, Metric_Length_Top, 3};
constexpr Field_Range Imperial_Length_Range{0.0, Imperial_Length_Top, 5};

// Columns: caption, key, default, replacement, load bottom and top, metric
// and imperial ranges, conversions to imperial and to metric, unit kind,
// row, line above, emphasised.
//
// Some columns look like slips and are kept on purpose, so that the files
// users already have load as they always did:
// - the coefficients are held at load to the temperature range (-99.99 to
//   99.99), not to their own 0 to 99.9;
// - an out-of-range part coefficient is replaced by 10, not its default 11.5;
// - negative loaded lengths are kept, down to minus the top, so that no
//   result overflows to an infinity;
// - the axis coefficient's caption has no colon.
const std::array<Input_Field, Input_Count> Table{{
    {"Axis Temperature:", "Axis_Temp", 20.0, 20.0, -99.99, 99.99, Temperature_Range,
     Temperature_Range, Celsius_To_Fahrenheit, Fahrenheit_To_Celsius, Unit_Kind::Temperature, 3,
     false, false},
    {"Axis Expansion Coefficient", "Axis_CTE", 10.0, 10.0, -99.99, 99.99, Metric_CTE_Range,
     Imperial_CTE_Range, Metric_CTE_To_Imperial, Imperial_CTE_To_Metric, Unit_Kind::Coefficient, 4,
     false, false},
    {"Part Temperature:", "Part_Temp", 20.0, 20.0, -99.99, 99.99, Temperature_Range,
     Temperature_Range, Celsius_To_Fahrenheit, Fahrenheit_To_Celsius, Unit_Kind::Temperature, 5,
     false, false},
    {"Part Expansion Coefficient:", "Part_CTE", 11.5, 10.0, -99.99, 99.99, Metric_CTE_Range,
     Imperial_CTE_Range, Metric_CTE_To_Imperial, Imperial_CTE_To_Metric, Unit_Kind::Coefficient, 6,
     false, false},
    {"Nominal Measurement Length:", "Nominal_Length", 1000.0, 1000.0, -Metric_Length_Top,
     Metric_Length_Top, Metric_Length_Range, Imperial_Length_Range, Millimetres_To_Inches,
     Inches_To_Millimetres, Unit_Kind::Length, 8, true, true},
}};

int Last_Input_Row()
{
    int last = 0;
    for (const Input_Field &field : Table)
        last = field.Row > last ? field.Row : last;
    return last;
}

} // namespace

const std::array<Input_Field, Input_Count> &Input_Table()
{
    return Table;
}

int Correction_Row()
{
    return Last_Input_Row() + 1;
}

int Expected_Length_Row()
{
    return Last_Input_Row() + 2;
}

int Results_Separator_Row()
{
    return Last_Input_Row() + 3;
}

int Upper_Info_Spacer_Row()
{
    return Last_Input_Row() + 4;
}

int Information_Row()
{
    return Last_Input_Row() + 5;
}

int Lower_Info_Spacer_Row()
{
    return Last_Input_Row() + 6;
}

const Field_Range &Range_In(const Input_Field &field, bool metric)
{
    return metric ? field.Metric : field.Imperial;
}

QString Field_Text(const Input_Field &field, double stored, bool metric)
{
    return Number_Text(metric ? stored : field.To_Imperial(stored),
                       Range_In(field, metric).Decimals);
}

double Stored_Value(const Input_Field &field, double entry, bool metric)
{
    // In metric an entry is stored as parsed, without any arithmetic.
    return metric ? entry : field.To_Metric(entry);
}

double Checked_Load(const Input_Field &field, double loaded)
{
    const bool kept =
        std::isfinite(loaded) && loaded >= field.Load_Bottom && loaded <= field.Load_Top;
    return kept ? loaded : field.Replacement;
}

const char *Unit_Text(Unit_Kind units, bool metric)
{
    switch (units) {
    case Unit_Kind::Temperature:
        return metric ? Celsius_Text : Fahrenheit_Text;
    case Unit_Kind::Coefficient:
        return metric ? Metric_CTE_Text : Imperial_CTE_Text;
    case Unit_Kind::Length:
        break;
    }
    return metric ? Millimetre_Text : Inch_Text;
}

const char *Unit_Words(Unit_Kind units, bool metric)
{
    switch (units) {
    case Unit_Kind::Temperature:
        return metric ? Celsius_Words : Fahrenheit_Words;
    case Unit_Kind::Coefficient:
        return metric ? Metric_CTE_Words : Imperial_CTE_Words;
    case Unit_Kind::Length:
        break;
    }
    return metric ? Millimetre_Words : Inch_Words;
}
