// The instructions of a unit switch, for callgrind to count: in Norvale and
// in its widget tree in bare Qt setting the same texts, in turn, round trips
// of clicks (to imperial, back to metric), each click until the window has
// been laid out and repainted. Every click is a callgrind dump of its own,
// named "norvale" or "baseline"; the attributes, style and platform are
// Norvale's for both. Outside valgrind it only switches.
#include "applicationattributes.h"
#include "baseline_dialog.h"
#include "seedsettings.h"
#include "testsupport.h"
#include "tnorvale.h"
#include "unitclick.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>

#include <valgrind/callgrind.h>

namespace {

int Refused_Clicks = 0;
int Unfinished_Windows = 0;

// A click that did not check its button switched nothing, and would make
// the count meaningless.
void Switch_To(QAbstractButton *button)
{
    Click_And_Settle(button);
    if (!button->isChecked())
        ++Refused_Clicks;
}

void Round_Trip(QAbstractButton *imperial, QAbstractButton *metric)
{
    Switch_To(imperial);
    Switch_To(metric);
}

// Work a window defers to its own timers (a save after a change) is done
// before the next count starts, so that no count takes in a share of it
// that depends on how fast valgrind runs: the timers of both windows, or
// Norvale's save after its click would land in the bare-Qt click's count.
void Finish_Deferred_Work()
{
    QList<QTimer *> timers;
    for (const QWidget *window : QApplication::topLevelWidgets())
        timers += window->findChildren<QTimer *>();
    const bool idle = QTest::qWaitFor(
        [&timers] {
            return std::none_of(timers.cbegin(), timers.cend(), [](const QTimer *timer) {
                return timer->isActive();
            });
        },
        10000);
    if (!idle)
        ++Unfinished_Windows;
}

// One click, counted from the click until the window is laid out and
// repainted.
void Counted_Switch(QAbstractButton *button, const char *name)
{
    Activate_Window_Of(button);
    Finish_Deferred_Work();
    CALLGRIND_ZERO_STATS;
    Switch_To(button);
    CALLGRIND_DUMP_STATS_AT(name);
}

} // namespace

int main(int argc, char **argv)
{
    Test_Process process;
    Set_Application_Attributes();
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    // A settings file as a previous run leaves it; neither dialog is closed,
    // so nothing rewrites it.
    if (!Write_Seed_Settings(process.Home().Settings_Path())) {
        qWarning("switch_instructions: the settings file was not written");
        return 1;
    }
    TNorvale dialog;
    Baseline_Dialog baseline;
    baseline.show();
    if (!Show_Active(dialog) || !QTest::qWaitForWindowExposed(&baseline)) {
        qWarning("switch_instructions: the dialogs did not show");
        return 1;
    }
    auto *metric = qobject_cast<QAbstractButton *>(Widget_At(dialog, "Metric_Button"));
    auto *imperial = qobject_cast<QAbstractButton *>(Widget_At(dialog, "Imperial_Button"));
    const QList<QRadioButton *> baseline_buttons = baseline.findChildren<QRadioButton *>();
    Settle();

    // The first switch of each lays out the new texts' glyphs once. The
    // dump after it ends what the other threads (Qt's image conversions)
    // have counted since the start, so that no count below takes it in.
    Activate_Window_Of(imperial);
    Round_Trip(imperial, metric);
    Activate_Window_Of(baseline_buttons.at(1));
    Round_Trip(baseline_buttons.at(1), baseline_buttons.at(0));
    CALLGRIND_DUMP_STATS_AT("warm-up");

    // Each click of a round trip (to imperial, back to metric) is a count
    // of its own, so that a timer a click starts cannot fire inside it.
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3;
    for (int round = 0; round < rounds; ++round) {
        Counted_Switch(imperial, "norvale");
        Counted_Switch(metric, "norvale");
        Counted_Switch(baseline_buttons.at(1), "baseline");
        Counted_Switch(baseline_buttons.at(0), "baseline");
    }

    // The switch did what it is counted for: every click checked its
    // button, and one more shows the length in inches.
    Activate_Window_Of(imperial);
    Switch_To(imperial);
    const QString inches = Edit_At(dialog, "Nominal_Length_Edit")->text();
    if (Unfinished_Windows > 0) {
        qWarning("switch_instructions: a window's timers were still running after 10 s");
        return 1;
    }
    if (Refused_Clicks > 0) {
        qWarning("switch_instructions: %d clicks did not check their button", Refused_Clicks);
        return 1;
    }
    if (inches != QStringLiteral("39.37008")) {
        qWarning("switch_instructions: the length shows %s, not 39.37008", qPrintable(inches));
        return 1;
    }
    return 0;
}
