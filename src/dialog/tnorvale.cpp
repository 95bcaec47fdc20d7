#include "tnorvale.h"

#include "coalescedsave.h"
#include "numberkeys.h"
#include "sessionsave.h"
#include "wholenumberselection.h"

#include <QFont>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>

TNorvale::TNorvale(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    QFont Footer_Font;
    Footer_Font.setPointSize(8);
    Footer_Font.setStyle(QFont::StyleItalic);
    QFont Emphasis_Font;
    Emphasis_Font.setStretch(105);
    // Medium: 57 on Qt 5's weight scale, 500 on Qt 6's.
    Emphasis_Font.setWeight(QFont::Medium);

    Open_Settings();
    Report_Earlier_Failure();
    Build_Widgets(Emphasis_Font, Footer_Font);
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
    for (QLineEdit *edit :
         {Axis_Temp_Edit, Axis_CTE_Edit, Part_Temp_Edit, Part_CTE_Edit, Nominal_Length_Edit})
        connect(edit, SIGNAL(editingFinished()), Save_Soon, SLOT(Request()));
    Session = new Session_Save(
        [this] {
            Save_For_Session();
        },
        this);

    // The decimal key of any layout enters the point the fields read, and a
    // key a field refuses beeps, as in a native number field.
    auto *Keys = new Number_Keys(this);
    for (QLineEdit *edit :
         {Axis_Temp_Edit, Axis_CTE_Edit, Part_Temp_Edit, Part_CTE_Edit, Nominal_Length_Edit}) {
        edit->installEventFilter(Keys);
        connect(edit, SIGNAL(inputRejected()), Keys, SLOT(Refused()));
    }
    auto *Selection = new Whole_Number_Selection(this);
    Correction_Edit->installEventFilter(Selection);
    Expected_Length_Edit->installEventFilter(Selection);
}

TNorvale::~TNorvale()
{
    // The settings object has no parent. It only ever reads: the close
    // saves through Save_Settings.
    delete Settings_File;
}
