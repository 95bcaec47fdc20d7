#include "tnorvale.h"

#include <QCloseEvent>
#include <QDir>
#include <QDoubleValidator>
#include <QRadioButton>
#include <QSettings>

#include <cmath>

namespace {

// A loaded value that is not a finite number is as unusable as one out of
// range.
bool Outside(double value, double bottom, double top)
{
    return !std::isfinite(value) || value < bottom || value > top;
}

} // namespace

void TNorvale::Open_Settings()
{
    // Where the folder cannot be made or entered, the directory stays on the
    // home folder and the file lands there.
    QDir folder(QDir::homePath());
    if (!folder.exists(QStringLiteral(".Norvale")))
        folder.mkdir(QStringLiteral(".Norvale"));
    folder.cd(QStringLiteral(".Norvale"));
    Settings_File = new QSettings(folder.absolutePath() + QStringLiteral("/settings.ini"),
                                  QSettings::IniFormat);
}

void TNorvale::Load_Settings()
{
    Metric_Button->setChecked(Settings_File->value(QStringLiteral("Units_Metric"), true).toBool());
    if (!Metric_Button->isChecked())
        Imperial_Button->setChecked(true);

    Axis_Temp_Value = Settings_File->value(QStringLiteral("Axis_Temp"), 20.0).toDouble();
    Axis_CTE_Value = Settings_File->value(QStringLiteral("Axis_CTE"), 10.0).toDouble();
    Part_Temp_Value = Settings_File->value(QStringLiteral("Part_Temp"), 20.0).toDouble();
    Part_CTE_Value = Settings_File->value(QStringLiteral("Part_CTE"), 11.5).toDouble();
    Nominal_Length_Value =
        Settings_File->value(QStringLiteral("Nominal_Length"), 1000.0).toDouble();
}

void TNorvale::Check_Loaded_Values()
{
    // Temperatures and coefficients alike are held to the temperature range.
    const double bottom = Axis_Temp_Validator->bottom();
    const double top = Axis_Temp_Validator->top();
    if (Outside(Axis_Temp_Value, bottom, top))
        Axis_Temp_Value = 20.0;
    if (Outside(Axis_CTE_Value, bottom, top))
        Axis_CTE_Value = 10.0;
    if (Outside(Part_Temp_Value, bottom, top))
        Part_Temp_Value = 20.0;
    if (Outside(Part_CTE_Value, bottom, top))
        Part_CTE_Value = 10.0;
    if (Outside(Nominal_Length_Value, -INFINITY, 99999.999))
        Nominal_Length_Value = 1000.0;
}

void TNorvale::closeEvent(QCloseEvent *event)
{
    Settings_File->setValue(QStringLiteral("Units_Metric"), Metric_Button->isChecked());
    Settings_File->setValue(QStringLiteral("Axis_Temp"), Axis_Temp_Value);
    Settings_File->setValue(QStringLiteral("Axis_CTE"), Axis_CTE_Value);
    Settings_File->setValue(QStringLiteral("Part_Temp"), Part_Temp_Value);
    Settings_File->setValue(QStringLiteral("Part_CTE"), Part_CTE_Value);
    Settings_File->setValue(QStringLiteral("Nominal_Length"), Nominal_Length_Value);
    // Written now rather than at some later turn of the event loop, which
    // may never come once the last window has closed.
    Settings_File->sync();
    event->accept();
}

void TNorvale::reject()
{
    close();
}
