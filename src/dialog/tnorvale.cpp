#include "tnorvale.h"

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
    Emphasis_Font.setWeight(57);

    Open_Settings();
    Build_Widgets(Emphasis_Font, Footer_Font);
    Load_Settings();
    Build_Validators();
    Check_Loaded_Values();
    Display_Metric(Metric_Button->isChecked());

    // Connected last, so that nothing above runs a slot through a signal.
    connect(Metric_Button, SIGNAL(toggled(bool)), this, SLOT(Display_Metric(bool)));
    connect(Axis_Temp_Edit, SIGNAL(editingFinished()), this, SLOT(Axis_Temp_Changed()));
    connect(Axis_CTE_Edit, SIGNAL(editingFinished()), this, SLOT(Axis_CTE_Changed()));
    connect(Part_Temp_Edit, SIGNAL(editingFinished()), this, SLOT(Part_Temp_Changed()));
    connect(Part_CTE_Edit, SIGNAL(editingFinished()), this, SLOT(Part_CTE_Changed()));
    connect(Nominal_Length_Edit, SIGNAL(editingFinished()), this, SLOT(Length_Changed()));
}

TNorvale::~TNorvale()
{
    // The settings object has no parent; deleting it also writes anything
    // still pending.
    delete Settings_File;
}
