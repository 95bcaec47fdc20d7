// Norvale's widget tree in bare Qt as a whole program, for start-up and
// memory side by side with Norvale: built once with Qt's stock attributes
// and once with the attributes Norvale sets (NORVALE_BENCH_ATTRIBUTES).
#include "baseline_dialog.h"
#include "seedsettings.h"

#ifdef NORVALE_BENCH_ATTRIBUTES
#include "applicationattributes.h"
#endif

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QRadioButton>
#include <QSettings>
#include <QStyleFactory>

namespace {

// The settings file Norvale reads, read as a bare Qt program reads its
// settings: every value in it. Of those the unit choice is shown; the
// texts of the others stay the first start's, the values the benchmarks'
// file holds.
void Load_Settings(Baseline_Dialog &dialog)
{
    const QSettings settings(Settings_Path_In(QDir::homePath()), QSettings::IniFormat);
    QVariantMap values;
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    if (!values.value(QStringLiteral("Units_Metric"), true).toBool())
        dialog.findChildren<QRadioButton *>().at(1)->setChecked(true);
}

} // namespace

int main(int argc, char **argv)
{
#ifdef NORVALE_BENCH_ATTRIBUTES
    Set_Application_Attributes();
#endif
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/norvale.png")));
    Baseline_Dialog dialog;
    Load_Settings(dialog);
    dialog.show();
    return QApplication::exec();
}
