// Writes the benchmarks' settings file into a home folder, as a previous run
// of Norvale leaves it, before a whole process is measured there:
//   seed_settings HOME
#include "seedsettings.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: seed_settings HOME\n");
        return 2;
    }
    const QString path = Settings_Path_In(arguments.at(1));
    if (!Write_Seed_Settings(path)) {
        std::fprintf(stderr, "seed_settings: %s was not written\n", qPrintable(path));
        return 1;
    }
    return 0;
}
