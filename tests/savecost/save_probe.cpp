// One save or one load of a settings file, between two markers a tracer
// can find (an access() of a path that does not exist), so that strace
// counts the system calls of exactly that save or load. With "time" it
// measures a save against the smallest atomic replace of the same bytes.
//   save_probe save FILE     a warm-up save, then the marked save
//   save_probe load FILE     the marked load, as the window loads it
//   save_probe replace FILE  the marked minimal atomic replace
//   save_probe time FILE N   medians of N saves, N minimal replaces and N
//                            loads, in ms
#include "settingsfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void Mark(const char *name)
{
    // Only the call itself matters: strace sees its name.
    [[maybe_unused]] const int found = ::access(name, F_OK);
}

QVariantMap Values(double axis_temp)
{
    return {{QStringLiteral("Units_Metric"), true}, {QStringLiteral("Axis_Temp"), axis_temp},
            {QStringLiteral("Axis_CTE"), 10.0},     {QStringLiteral("Part_Temp"), 20.0},
            {QStringLiteral("Part_CTE"), 11.5},     {QStringLiteral("Nominal_Length"), 1000.0}};
}

bool Save(const QString &path, double axis_temp)
{
    const QVariantMap values = Values(axis_temp);
    const QVariantMap changed{{QStringLiteral("Axis_Temp"), axis_temp}};
    return Save_Settings(path, changed, values).Result == Save_Outcome::Saved;
}

// What any program that replaces a file atomically and durably must do:
// write a new file beside it, sync it, rename it over the old one and sync
// the folder.
bool Minimal_Replace(const QByteArray &path, const QByteArray &folder, const QByteArray &data)
{
    const QByteArray new_path = path + ".minimal";
    const int file = ::open(new_path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    bool done = ::write(file, data.constData(), static_cast<size_t>(data.size())) == data.size();
    done = ::fsync(file) == 0 && done;
    done = ::close(file) == 0 && done;
    done = done && ::rename(new_path.constData(), path.constData()) == 0;
    const int directory = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    done = directory >= 0 && ::fsync(directory) == 0 && done;
    if (directory >= 0)
        ::close(directory);
    return done;
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

long Peak_Kib()
{
    struct rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: save_probe save|load|replace|time FILE [N]\n");
        return 2;
    }
    const QString &mode = arguments.at(1);
    const QString &path = arguments.at(2);
    const QByteArray native = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(path.left(path.lastIndexOf('/')));
    if (mode == QLatin1String("save")) {
        if (!Save(path, 21.0))
            return 1;
        Mark("/norvale-probe-begin");
        const bool saved = Save(path, 22.0);
        Mark("/norvale-probe-end");
        std::printf("peak_kib %ld\n", Peak_Kib());
        return saved ? 0 : 1;
    }
    if (mode == QLatin1String("load")) {
        Mark("/norvale-probe-begin");
        QSettings *settings = Open_Settings_File(path);
        const bool found = settings->value(QStringLiteral("Axis_Temp")).isValid();
        Mark("/norvale-probe-end");
        delete settings;
        std::printf("found %d peak_kib %ld\n", found ? 1 : 0, Peak_Kib());
        return 0;
    }
    if (mode == QLatin1String("replace")) {
        QFile file(path);
        const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        Mark("/norvale-probe-begin");
        const bool done = Minimal_Replace(native, folder, data);
        Mark("/norvale-probe-end");
        std::printf("peak_kib %ld\n", Peak_Kib());
        return done ? 0 : 1;
    }
    if (mode == QLatin1String("time") && arguments.size() == 4) {
        const int count = arguments.at(3).toInt();
        std::vector<double> saves;
        std::vector<double> replaces;
        std::vector<double> loads;
        QElapsedTimer timer;
        for (int run = 0; run < count; ++run) {
            timer.start();
            QSettings *settings = Open_Settings_File(path);
            const bool found = settings->value(QStringLiteral("Axis_Temp")).isValid();
            delete settings;
            if (!found)
                return 1;
            loads.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            timer.start();
            if (!Save(path, 21.0 + run % 2))
                return 1;
            saves.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            QFile file(path);
            const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            file.close();
            timer.start();
            if (!Minimal_Replace(native, folder, data))
                return 1;
            replaces.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("save_ms %.2f replace_ms %.2f load_ms %.2f\n", Median(saves), Median(replaces),
                    Median(loads));
        return 0;
    }
    std::fprintf(stderr, "usage: save_probe save|load|replace|time FILE [N]\n");
    return 2;
}
