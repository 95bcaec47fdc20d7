#include "tnorvale.h"

#include "compensation.h"
#include "entrykeeper.h"
#include "numbertext.h"
#include "units.h"

#include <QLineEdit>
#include <QRadioButton>

namespace {

// Stores an entry only when it is new (Entry_Keeper::Take_Entry): leaving a
// field untouched must not replace the stored value by its rounded,
// converted display.
void Commit_Entry(Entry_Keeper *entries, QLineEdit *edit, bool metric, double (*to_metric)(double),
                  double &stored, QSet<QString> &entered, const char *key)
{
    if (!entries->Take_Entry(edit))
        return;
    entered.insert(QLatin1String(key));
    const double entry = Number_Value(edit->text());
    stored = metric ? entry : to_metric(entry);
}

} // namespace

void TNorvale::Calculate(bool metric)
{
    const double axis_temp = Number_Value(Axis_Temp_Edit->text());
    const double axis_cte = Number_Value(Axis_CTE_Edit->text());
    const double part_temp = Number_Value(Part_Temp_Edit->text());
    const double part_cte = Number_Value(Part_CTE_Edit->text());
    const double nominal_length = Number_Value(Nominal_Length_Edit->text());

    const Compensation result =
        Compensate(axis_temp, axis_cte, part_temp, part_cte, nominal_length,
                   metric ? Metric_Reference_Temperature : Imperial_Reference_Temperature);

    const int decimals = metric ? 3 : 5;
    Correction_Edit->setText(Number_Text(result.Correction, decimals));
    Expected_Length_Edit->setText(Number_Text(result.Expected_Length, decimals));
}

void TNorvale::Axis_Temp_Changed()
{
    const bool metric = Metric_Button->isChecked();
    Commit_Entry(Entries, Axis_Temp_Edit, metric, Fahrenheit_To_Celsius, Axis_Temp_Value,
                 Entered_Keys, "Axis_Temp");
    Calculate(metric);
}

void TNorvale::Axis_CTE_Changed()
{
    const bool metric = Metric_Button->isChecked();
    Commit_Entry(Entries, Axis_CTE_Edit, metric, Imperial_CTE_To_Metric, Axis_CTE_Value,
                 Entered_Keys, "Axis_CTE");
    Calculate(metric);
}

void TNorvale::Part_Temp_Changed()
{
    const bool metric = Metric_Button->isChecked();
    Commit_Entry(Entries, Part_Temp_Edit, metric, Fahrenheit_To_Celsius, Part_Temp_Value,
                 Entered_Keys, "Part_Temp");
    Calculate(metric);
}

void TNorvale::Part_CTE_Changed()
{
    const bool metric = Metric_Button->isChecked();
    Commit_Entry(Entries, Part_CTE_Edit, metric, Imperial_CTE_To_Metric, Part_CTE_Value,
                 Entered_Keys, "Part_CTE");
    Calculate(metric);
}

void TNorvale::Length_Changed()
{
    const bool metric = Metric_Button->isChecked();
    Commit_Entry(Entries, Nominal_Length_Edit, metric, Inches_To_Millimetres, Nominal_Length_Value,
                 Entered_Keys, "Nominal_Length");
    Calculate(metric);
}
