#ifndef NORVALE_TNORVALE_H
#define NORVALE_TNORVALE_H

#include "inputfields.h"
#include "settingsfile.h"

#include <QDialog>
#include <QSet>
#include <QVariantMap>

#include <array>

class Entry_Keeper;
class QCloseEvent;
class QDoubleValidator;
class QFont;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSettings;
class Background_Save;
class Coalesced_Save;
class Session_Save;

// The thermal compensation dialog: five inputs, two results, the unit
// choice, and the settings that keep them between runs.
class TNorvale : public QDialog
{
    Q_OBJECT

public:
    explicit TNorvale(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~TNorvale() override;

    // Escape ends the dialog through the same close as the window's close
    // button, so that what was entered is saved either way.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void Display_Metric(bool metric);
    void Axis_Temp_Changed();
    void Axis_CTE_Changed();
    void Part_Temp_Changed();
    void Part_CTE_Changed();
    void Length_Changed();

private:
    void Open_Settings();
    void Build_Widgets(const QFont &emphasis_font, const QFont &footer_font);
    void Load_Settings();
    void Build_Validators();
    void Check_Loaded_Values();
    void Display_Units(bool metric);
    void Calculate(bool metric);
    void Commit(Input_Id input);
    QVariantMap Current_Settings() const;
    bool Prepare_Save(QVariantMap &now, QVariantMap &changed);
    void After_Save(const Save_Outcome &outcome, const QVariantMap &saved);
    void Saved_In_Background();
    Save_Outcome Save_Changes();
    void Save_Now();
    void Save_For_Session();
    void Forget_Kept_Message();
    void Report_Not_Saved(const QString &reason);
    void Report_Not_Kept(const QString &text);
    void Report_Earlier_Failure();

    QDoubleValidator *Axis_Temp_Validator;
    QDoubleValidator *Axis_CTE_Validator;
    QDoubleValidator *Part_Temp_Validator;
    QDoubleValidator *Part_CTE_Validator;
    QDoubleValidator *Nominal_Length_Validator;
    QLabel *Axis_CTE_Units;
    QLabel *Axis_Temp_Units;
    QLabel *Correction_Units;
    QLabel *Expected_Length_Units;
    QLabel *Background_Label;
    QLabel *Nominal_Length_Units;
    QLabel *Part_CTE_Units;
    QLabel *Part_Temp_Units;
    QLineEdit *Axis_CTE_Edit;
    QLineEdit *Axis_Temp_Edit;
    QLineEdit *Correction_Edit;
    QLineEdit *Expected_Length_Edit;
    QLineEdit *Nominal_Length_Edit;
    QLineEdit *Part_CTE_Edit;
    QLineEdit *Part_Temp_Edit;
    QRadioButton *Imperial_Button;
    QRadioButton *Metric_Button;
    QSettings *Settings_File;
    double Axis_Temp_Value;
    double Axis_CTE_Value;
    double Part_Temp_Value;
    double Part_CTE_Value;
    double Nominal_Length_Value;
    // Each input's widgets and stored value, in the order of Input_Table():
    // the one place that ties a row of the table to the members named
    // after it.
    struct Input_Members
    {
        QLineEdit *&Edit;
        QDoubleValidator *&Validator;
        QLabel *&Units;
        double &Value;
    };
    const std::array<Input_Members, Input_Count> Inputs{{
        {Axis_Temp_Edit, Axis_Temp_Validator, Axis_Temp_Units, Axis_Temp_Value},
        {Axis_CTE_Edit, Axis_CTE_Validator, Axis_CTE_Units, Axis_CTE_Value},
        {Part_Temp_Edit, Part_Temp_Validator, Part_Temp_Units, Part_Temp_Value},
        {Part_CTE_Edit, Part_CTE_Validator, Part_CTE_Units, Part_CTE_Value},
        {Nominal_Length_Edit, Nominal_Length_Validator, Nominal_Length_Units, Nominal_Length_Value},
    }};
    // Where the settings are kept, and the six values as the file held
    // them at the start or the last save, so that a save writes only what
    // the run changed since; whether the file then held all six.
    Settings_Place Settings_Location;
    QVariantMap Loaded_Settings;
    // What each input field last committed, and what it gives back when
    // left with text it does not accept.
    Entry_Keeper *Entries;
    bool Settings_Complete = false;
    // The keys entered since the last save, the same value as before
    // included: an entry is written whatever another window saved since.
    QSet<QString> Entered_Keys;
    // Each commit reaches the file within about a second, not only at the
    // close: a crash or a kill loses nothing committed.
    Coalesced_Save *Save_Soon;
    Session_Save *Session;
    // The save in the background, what it writes and the entries it takes
    // along, and whether another was asked for while it went on.
    Background_Save *Saving;
    QVariantMap Saving_Now;
    QSet<QString> Saving_Keys;
    bool Save_After = false;
    // Whether a failed save for the session left a message for the next
    // start, which the close then replaces.
    bool Message_Kept = false;
};

#endif
