#include "tnorvale.h"

#include "entrykeeper.h"
#include "numbervalidator.h"

#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>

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
    // Ranges and decimals follow the unit system; Display_Metric sets them.
    for (const Input_Members &input : Inputs)
        input.Validator = Make_Validator(this);
    for (const Input_Members &input : Inputs)
        input.Edit->setValidator(input.Validator);

    // A field left with text it does not accept shows its kept value again.
    Entries = new Entry_Keeper(this);
    for (int input = 0; input < Input_Count; ++input) {
        const Input_Members &members = Inputs[input];
        const Input_Field &field = Input_Table()[input];
        Entries->Watch(members.Edit, [this, &members, &field] {
            return Field_Text(field, members.Value, Metric_Button->isChecked());
        });
    }
}

void TNorvale::Display_Metric(bool metric)
{
    // A choice of units, even back to the one saved last, is an entry.
    Entered_Keys.insert(QStringLiteral("Units_Metric"));
    // Every display starts from the stored metric values, never from the
    // texts shown in the other system; it writes nothing but the fields.
    for (int input = 0; input < Input_Count; ++input) {
        const Field_Range &range = Range_In(Input_Table()[input], metric);
        Inputs[input].Validator->setRange(range.Bottom, range.Top, range.Decimals);
    }
    for (int input = 0; input < Input_Count; ++input) {
        const Input_Members &members = Inputs[input];
        Entries->Show(members.Edit, Field_Text(Input_Table()[input], members.Value, metric));
    }

    Display_Units(metric);
    Calculate(metric);
}

void TNorvale::Display_Units(bool metric)
{
    // The inputs' labels in the table's order, then the two results'.
    for (int input = 0; input < Input_Count; ++input)
        Inputs[input].Units->setText(
            QString::fromUtf8(Unit_Text(Input_Table()[input].Units, metric)));
    const QString length = QString::fromUtf8(Unit_Text(Unit_Kind::Length, metric));
    Correction_Units->setText(length);
    Expected_Length_Units->setText(length);

    // Screen readers say each field's unit in words after its name, and the
    // unit beside the field the same way.
    const auto say = [metric](QLineEdit *edit, QLabel *units, Unit_Kind kind) {
        const QString words = QString::fromUtf8(Unit_Words(kind, metric));
        edit->setAccessibleDescription(words);
        units->setAccessibleName(words);
    };
    for (int input = 0; input < Input_Count; ++input)
        say(Inputs[input].Edit, Inputs[input].Units, Input_Table()[input].Units);
    say(Correction_Edit, Correction_Units, Unit_Kind::Length);
    say(Expected_Length_Edit, Expected_Length_Units, Unit_Kind::Length);
}
