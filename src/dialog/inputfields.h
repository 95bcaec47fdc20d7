#ifndef NORVALE_INPUTFIELDS_H
#define NORVALE_INPUTFIELDS_H

#include <array>

class QString;

// The five inputs, described once. The dialog builds, validates, loads,
// range-checks, saves and converts each input from its row; the tests and
// the benchmarks' bare-Qt window read the same rows. Plain data and plain
// functions, free of widgets.

// Where each input stands in the table: also the tab order, the order in
// which the fields are made, loaded and read.
enum Input_Id { Axis_Temp, Axis_CTE, Part_Temp, Part_CTE, Nominal_Length, Input_Count };

enum class Unit_Kind { Temperature, Coefficient, Length };

// What a field takes as typed in one unit system; its texts show as many
// decimals.
struct Field_Range
{
    double Bottom;
    double Top;
    int Decimals;
};

struct Input_Field
{
    const char *Caption;
    // The settings key; it also names the input's members
    // (Axis_Temp_Edit, Axis_Temp_Validator, Axis_Temp_Units, Axis_Temp_Value).
    const char *Key;
    // The value when the key is absent from the file.
    double Default;
    // The value that replaces a loaded one outside the load range.
    double Replacement;
    // A loaded (metric) value is kept when it lies within these, inclusive.
    double Load_Bottom;
    double Load_Top;
    Field_Range Metric;
    Field_Range Imperial;
    // Between the stored metric value and the imperial one shown.
    double (*To_Imperial)(double metric_value);
    double (*To_Metric)(double imperial_value);
    Unit_Kind Units;
    // The input's row in the form, and whether a separator line stands in
    // the row above it.
    int Row;
    bool Line_Above;
    // Shown in the emphasised font, as the results are.
    bool Emphasised;
};

const std::array<Input_Field, Input_Count> &Input_Table();

// The form's rows below the inputs: the two results, a line, and the
// information text between two spacers.
int Correction_Row();
int Expected_Length_Row();
int Results_Separator_Row();
int Upper_Info_Spacer_Row();
int Information_Row();
int Lower_Info_Spacer_Row();

const Field_Range &Range_In(const Input_Field &field, bool metric);
// The text a stored (metric) value shows in its field in the given system.
QString Field_Text(const Input_Field &field, double stored, bool metric);
// The metric value to store for an entry made in the given system.
double Stored_Value(const Input_Field &field, double entry, bool metric);
// A value loaded from the file as the dialog keeps it: the replacement
// where it lies outside the load range or is not a finite number.
double Checked_Load(const Input_Field &field, double loaded);

// A unit's text beside a field, and its words for a screen reader.
const char *Unit_Text(Unit_Kind units, bool metric);
const char *Unit_Words(Unit_Kind units, bool metric);

#endif
