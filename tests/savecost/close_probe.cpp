// A window's start and its close with an entry, timed: the window is made
// (the settings loaded), an entry typed into a field without committing it,
// and the window closed, which saves it. Reads the settings of the home
// folder it is given (HOME), as the program does.
//   close_probe N   medians of N starts and N closes in ms, and the peak
//                   memory
#include "testsupport.h"
#include "tnorvale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const int count = argc == 2 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    if (count <= 0) {
        std::fprintf(stderr, "usage: close_probe N\n");
        return 2;
    }
    std::vector<double> starts;
    std::vector<double> closes;
    for (int run = 0; run < count; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto *dialog = new TNorvale;
        starts.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (!Show_Active(*dialog))
            return 1;
        QLineEdit *edit = Edit_At(*dialog, "Axis_Temp_Edit");
        Type_Without_Commit(edit, QString::number(21 + run % 2) + QStringLiteral(".5"));
        timer.start();
        dialog->close();
        closes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        delete dialog;
    }
    struct rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("start_ms %.2f close_ms %.2f peak_kib %ld\n", Median(starts), Median(closes),
                usage.ru_maxrss);
    return 0;
}
