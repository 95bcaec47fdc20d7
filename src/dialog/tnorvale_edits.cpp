#include "tnorvale.h"

#include "compensation.h"
#include "entrykeeper.h"
#include "numbertext.h"

#include <QLineEdit>
#include <QRadioButton>

void TNorvale::Calculate(bool metric)
{
    // From the fields as shown, never from the stored values.
    std::array<double, Input_Count> shown{};
    for (int input = 0; input < Input_Count; ++input)
        shown[input] = Number_Value(Inputs[input].Edit->text());

    const Compensation result = Compensate(
        shown[Axis_Temp], shown[Axis_CTE], shown[Part_Temp], shown[Part_CTE], shown[Nominal_Length],
        metric ? Metric_Reference_Temperature : Imperial_Reference_Temperature);

    const int decimals = metric ? 3 : 5;
    Correction_Edit->setText(Number_Text(result.Correction, decimals));
    Expected_Length_Edit->setText(Number_Text(result.Expected_Length, decimals));
}

void TNorvale::Commit(Input_Id input)
{
    // Stores an entry only when it is new (Entry_Keeper::Take_Entry):
    // leaving a field untouched must not replace the stored value by its
    // rounded, converted display.
    const bool metric = Metric_Button->isChecked();
    const Input_Members &members = Inputs[input];
    if (Entries->Take_Entry(members.Edit)) {
        const Input_Field &field = Input_Table()[input];
        Entered_Keys.insert(QLatin1String(field.Key));
        members.Value = Stored_Value(field, Number_Value(members.Edit->text()), metric);
    }
    Calculate(metric);
}

void TNorvale::Axis_Temp_Changed()
{
    Commit(Axis_Temp);
}

void TNorvale::Axis_CTE_Changed()
{
    Commit(Axis_CTE);
}

void TNorvale::Part_Temp_Changed()
{
    Commit(Part_Temp);
}

void TNorvale::Part_CTE_Changed()
{
    Commit(Part_CTE);
}

void TNorvale::Length_Changed()
{
    Commit(Nominal_Length);
}
