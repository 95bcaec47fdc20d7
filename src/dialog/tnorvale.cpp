#include "tnorvale.h"

#include "coalescedsave.h"
#include "dialogtexts.h"
#include "entrykeeper.h"
#include "numberkeys.h"
#include "sessionsave.h"
#include "wholenumberselection.h"

#include <QFont>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>

TNorvale::TNorvale(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    const QFont footer_font = Footer_Font();
    const QFont emphasis_font = Emphasis_Font();

    Open_Settings();
    Report_Earlier_Failure();
    Build_Widgets(emphasis_font, footer_font);
    Load_Settings();
    Build_Validators();
    Check_Loaded_Values();
    Loaded_Settings = Current_Settings();
    Settings_Complete = true;
    for (auto it = Loaded_Settings.cbegin(); it != Loaded_Settings.cend(); ++it)
        Settings_Complete = Settings_Complete && Settings_File->contains(it.key());
    Display_Metric(Metric_Button->isChecked());
    // The first display is no entry.
    Entered_Keys.clear();

    // Connected last, so that nothing above runs a slot through a signal.
    connect(Metric_Button, SIGNAL(toggled(bool)), this, SLOT(Display_Metric(bool)));
    connect(Axis_Temp_Edit, SIGNAL(editingFinished()), this, SLOT(Axis_Temp_Changed()));
    connect(Axis_CTE_Edit, SIGNAL(editingFinished()), this, SLOT(Axis_CTE_Changed()));
    connect(Part_Temp_Edit, SIGNAL(editingFinished()), this, SLOT(Part_Temp_Changed()));
    connect(Part_CTE_Edit, SIGNAL(editingFinished()), this, SLOT(Part_CTE_Changed()));
    connect(Nominal_Length_Edit, SIGNAL(editingFinished()), this, SLOT(Length_Changed()));

    // After the slots above, so that what they stored is saved.
    Saving = new Background_Save(
        [this] {
            Saved_In_Background();
        },
        this);
    Save_Soon = new Coalesced_Save(
        [this] {
            Save_Now();
        },
        this);
    connect(Metric_Button, SIGNAL(toggled(bool)), Save_Soon, SLOT(Request()));
    for (const Input_Members &input : Inputs)
        connect(input.Edit, SIGNAL(editingFinished()), Save_Soon, SLOT(Request()));
    Session = new Session_Save(
        [this] {
            Save_For_Session();
        },
        this);

    // The decimal key of any layout enters the point the fields read, and a
    // key a field refuses beeps, as in a native number field.
    auto *keys = new Number_Keys(this);
    for (const Input_Members &input : Inputs) {
        input.Edit->installEventFilter(keys);
        connect(input.Edit, SIGNAL(inputRejected()), keys, SLOT(Refused()));
    }
    auto *selection = new Whole_Number_Selection(this);
    Correction_Edit->installEventFilter(selection);
    Expected_Length_Edit->installEventFilter(selection);
}

TNorvale::~TNorvale()
{
    // The dialog's own destructor hides the window, which takes the focus
    // from a field; what the field then gives back is this object's, gone
    // by then. Nothing is shown any more: the fields are no longer watched.
    for (const Input_Members &input : Inputs)
        input.Edit->removeEventFilter(Entries);
    // The settings object has no parent. It only ever reads: the close
    // saves through Save_Settings.
    delete Settings_File;
}
