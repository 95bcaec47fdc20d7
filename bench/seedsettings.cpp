#include "seedsettings.h"

#include <QSettings>
#include <QString>
#include <QVariant>

namespace {

struct Seed_Value
{
    const char *Key;
    QVariant Value;
};

} // namespace

bool Write_Seed_Settings(const QString &path)
{
    const Seed_Value values[] = {
        {"Units_Metric", true}, {"Axis_Temp", 20},  {"Axis_CTE", 10},
        {"Part_Temp", 20},      {"Part_CTE", 11.5}, {"Nominal_Length", 1000},
    };
    QSettings settings(path, QSettings::IniFormat);
    for (const Seed_Value &value : values)
        settings.setValue(QString::fromLatin1(value.Key), value.Value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString Settings_Path_In(const QString &home)
{
    return home + QStringLiteral("/.Norvale/settings.ini");
}
