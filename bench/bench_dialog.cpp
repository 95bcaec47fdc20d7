// Benchmarks of the dialog on the offscreen platform: a committed edit, a
// unit switch and construction with first paint, the last two against a
// bare-Qt baseline of the same window. Prints the ratios to the baseline and
// the memory growth over 10,000 commits.
#include "applicationattributes.h"
#include "baseline_dialog.h"
#include "seedsettings.h"
#include "testsupport.h"
#include "tnorvale.h"
#include "unitclick.h"

#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

long Resident_Kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// One commit as the user makes it: the field holds a new entry, Return.
void Commit(QLineEdit *length, bool flip)
{
    length->setText(flip ? QStringLiteral("1200.000") : QStringLiteral("1300.000"));
    length->setModified(true);
    QTest::keyClick(length, Qt::Key_Return);
}

void Committed_Edit(benchmark::State &state)
{
    TNorvale dialog;
    if (!Show_Active(dialog)) {
        state.SkipWithError("the dialog did not become active");
        return;
    }
    QLineEdit *length = Edit_At(dialog, "Nominal_Length_Edit");
    QLineEdit *expected = Edit_At(dialog, "Expected_Length_Edit");
    Click(length);
    bool flip = false;
    for (auto _ : state) {
        Commit(length, flip);
        flip = !flip;
    }
    if (expected->text() != QStringLiteral("1200.000") &&
        expected->text() != QStringLiteral("1300.000"))
        state.SkipWithError("the results were not rewritten");
}

// One click's time, the window made active before it.
double Seconds_To_Click(QWidget *button)
{
    Activate_Window_Of(button);
    const auto start = std::chrono::steady_clock::now();
    Click_And_Settle(button);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A click on the other radio button until the window has been laid out and
// repainted, in Norvale and in the bare-Qt window that sets the same texts,
// in turn within each iteration.
void Unit_Switch(benchmark::State &state)
{
    TNorvale dialog;
    Baseline_Dialog baseline;
    baseline.show();
    if (!Show_Active(dialog) || !QTest::qWaitForWindowExposed(&baseline)) {
        state.SkipWithError("the dialogs did not show");
        return;
    }
    QWidget *metric = Widget_At(dialog, "Metric_Button");
    QWidget *imperial = Widget_At(dialog, "Imperial_Button");
    QLineEdit *length = Edit_At(dialog, "Nominal_Length_Edit");
    const QList<QRadioButton *> baseline_buttons = baseline.findChildren<QRadioButton *>();
    Settle();
    double dialog_seconds = 0.0;
    double baseline_seconds = 0.0;
    bool to_imperial = true;
    for (auto _ : state) {
        if (to_imperial) {
            dialog_seconds += Seconds_To_Click(imperial);
            baseline_seconds += Seconds_To_Click(baseline_buttons.at(1));
        } else {
            baseline_seconds += Seconds_To_Click(baseline_buttons.at(0));
            dialog_seconds += Seconds_To_Click(metric);
        }
        to_imperial = !to_imperial;
    }
    // The last click went to metric when the next would go to imperial.
    if (length->text() != (to_imperial ? QStringLiteral("1000.000") : QStringLiteral("39.37008")))
        state.SkipWithError("the fields were not rewritten");
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["dialog_us"] = dialog_seconds * 1e6 / iterations;
    state.counters["baseline_us"] = baseline_seconds * 1e6 / iterations;
    state.counters["ratio"] = dialog_seconds / baseline_seconds;
}

// The rewrite of every field and label alone, without the click around it.
void Unit_Display(benchmark::State &state)
{
    TNorvale dialog;
    if (!Show_Active(dialog)) {
        state.SkipWithError("the dialog did not become active");
        return;
    }
    bool metric = false;
    for (auto _ : state) {
        QMetaObject::invokeMethod(&dialog, "Display_Metric", Qt::DirectConnection,
                                  Q_ARG(bool, metric));
        metric = !metric;
    }
}

template<class Dialog>
double Seconds_To_Construct_And_Paint()
{
    const auto start = std::chrono::steady_clock::now();
    {
        Dialog dialog;
        QPixmap picture = dialog.grab();
        benchmark::DoNotOptimize(picture);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The dialog and its bare-Qt baseline built, painted and destroyed in turn
// within each iteration, so that both meet the same machine state.
void Construct_And_Paint(benchmark::State &state)
{
    double dialog = 0.0;
    double baseline = 0.0;
    bool dialog_first = false;
    for (auto _ : state) {
        if (dialog_first)
            dialog += Seconds_To_Construct_And_Paint<TNorvale>();
        baseline += Seconds_To_Construct_And_Paint<Baseline_Dialog>();
        if (!dialog_first)
            dialog += Seconds_To_Construct_And_Paint<TNorvale>();
        dialog_first = !dialog_first;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["dialog_ms"] = dialog * 1e3 / iterations;
    state.counters["baseline_ms"] = baseline * 1e3 / iterations;
    state.counters["ratio"] = dialog / baseline;
}

BENCHMARK(Committed_Edit)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(Unit_Switch)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(Unit_Display)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(Construct_And_Paint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Keeps the median real time of each benchmark, in microseconds.
class Median_Reporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> Medians;
    // The median of each benchmark's counters.
    std::map<std::string, std::map<std::string, double>> Counters;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.aggregate_name == "median") {
                const double seconds =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                Medians[run.run_name.function_name] = seconds * 1e6;
                for (const auto &counter : run.counters)
                    Counters[run.run_name.function_name][counter.first] = counter.second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double Counter(const char *benchmark_name, const char *counter) const
    {
        const auto found = Counters.find(benchmark_name);
        if (found == Counters.end())
            return -1.0;
        const auto value = found->second.find(counter);
        return value == found->second.end() ? -1.0 : value->second;
    }
};

const char *Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char **argv)
{
    Test_Process process;
    Set_Application_Attributes();
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("fusion"));
    // A settings file as a previous run leaves it. The dialogs here are
    // never closed, so none of them rewrites it.
    if (!Write_Seed_Settings(process.Home().Settings_Path())) {
        std::fprintf(stderr, "norvale_bench: the settings file was not written\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    Median_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Memory over a long session of commits, after a warm-up.
    long growth_kib = 0;
    {
        TNorvale dialog;
        Show_Active(dialog);
        QLineEdit *length = Edit_At(dialog, "Nominal_Length_Edit");
        Click(length);
        for (int i = 0; i < 1000; ++i)
            Commit(length, i % 2 == 0);
        const long before = Resident_Kib();
        for (int i = 0; i < 10000; ++i)
            Commit(length, i % 2 == 0);
        growth_kib = Resident_Kib() - before;
    }

    const auto &medians = reporter.Medians;
    auto median = [&medians](const char *name) {
        const auto found = medians.find(name);
        return found == medians.end() ? -1.0 : found->second;
    };
    std::printf("\n");
    if (const double commit = median("Committed_Edit"); commit >= 0)
        std::printf("median committed edit: %.1f us (target 50 us: %s)\n", commit,
                    Verdict(commit <= 50.0));
    if (const double ratio = reporter.Counter("Unit_Switch", "ratio"); ratio > 0) {
        std::printf("median unit switch, until laid out and repainted: %.1f us, %.3f x the "
                    "bare-Qt window setting the same texts (%.1f us; target 1.05: %s)\n",
                    reporter.Counter("Unit_Switch", "dialog_us"), ratio,
                    reporter.Counter("Unit_Switch", "baseline_us"), Verdict(ratio <= 1.05));
        std::printf("  rewriting the fields and labels alone: %.1f us\n", median("Unit_Display"));
    }
    if (const double ratio = reporter.Counter("Construct_And_Paint", "ratio"); ratio > 0)
        std::printf("construction and first paint: %.3f x the bare-Qt baseline (target 1.05: %s)\n",
                    ratio, Verdict(ratio <= 1.05));
    std::printf("resident memory growth over 10,000 commits: %ld KiB (target 1024 KiB: %s)\n",
                growth_kib, Verdict(growth_kib <= 1024));
    return 0;
}
