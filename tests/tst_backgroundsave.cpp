// The save thread's contract with the window: a save stopped by a close
// has ended, and given its outcome, when Stop_And_Wait returns; the next
// save starts unstopped; a notice from a save already taken is dropped.
#include "coalescedsave.h"
#include "settingsfile.h"
#include "testsupport.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Long enough for any machine, however busy, to reach the step a case
// waits for; a case that works never waits that long.
const int Patience_Ms = 10000;

// A save that tells when it has begun, and ends when asked to stop,
// saying whether it was asked.
class Stoppable_Save
{
public:
    std::function<Save_Outcome(const std::atomic<bool> &)> Function()
    {
        return [this](const std::atomic<bool> &stop) {
            Stopped_At_Start = stop.load();
            Begun.release();
            bool stopped = false;
            for (int waited = 0; waited < Patience_Ms && !(stopped = stop.load()); ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Some work after the stop, so that a caller that did not wait
            // for the end would see it still going on.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Ended = true;
            return Save_Outcome{stopped ? Save_Outcome::Failed : Save_Outcome::Saved,
                                stopped ? QStringLiteral("stopped")
                                        : QStringLiteral("never stopped")};
        };
    }

    QSemaphore Begun;
    std::atomic<bool> Stopped_At_Start{false};
    std::atomic<bool> Ended{false};
};

// A save thread, and how often it has told of a save's end.
struct Counted_Saves
{
    int Finished = 0;
    Background_Save Saving{[this] {
                               ++Finished;
                           },
                           nullptr};
};

} // namespace

class Test_Background_Save : public QObject
{
    Q_OBJECT

private slots:
    void Nothing_To_Stop();
    void Stop_Waits_For_The_End();
    void Next_Save_Starts_Unstopped();
    void Notice_Of_A_Taken_Save_Dropped();
    void Finished_After_The_End();
    void Stopped_Request_Forgotten();
};

void Test_Background_Save::Nothing_To_Stop()
{
    Counted_Saves counted;
    Background_Save &saving = counted.Saving;
    Save_Outcome outcome{Save_Outcome::Saved, QStringLiteral("untouched")};
    QVERIFY(!saving.Busy());
    QVERIFY(!saving.Stop_And_Wait(outcome));
    QCOMPARE(outcome.Reason, QStringLiteral("untouched"));
    QCOMPARE(counted.Finished, 0);
}

void Test_Background_Save::Stop_Waits_For_The_End()
{
    Counted_Saves counted;
    Background_Save &saving = counted.Saving;
    Stoppable_Save save;
    saving.Start(save.Function());
    QVERIFY(saving.Busy());
    QVERIFY(save.Begun.tryAcquire(1, Patience_Ms));

    Save_Outcome outcome{Save_Outcome::Saved, QStringLiteral("untouched")};
    QVERIFY(saving.Stop_And_Wait(outcome));
    QVERIFY(save.Ended);
    QCOMPARE(outcome.Result, Save_Outcome::Failed);
    QCOMPARE(outcome.Reason, QStringLiteral("stopped"));
    QVERIFY(!saving.Busy());
    // Its notice was queued as it ended: taken already, it is not given.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(counted.Finished, 0);
}

void Test_Background_Save::Next_Save_Starts_Unstopped()
{
    Counted_Saves counted;
    Background_Save &saving = counted.Saving;
    Stoppable_Save first;
    saving.Start(first.Function());
    QVERIFY(first.Begun.tryAcquire(1, Patience_Ms));
    Save_Outcome outcome{};
    QVERIFY(saving.Stop_And_Wait(outcome));

    Stoppable_Save second;
    saving.Start(second.Function());
    QVERIFY(second.Begun.tryAcquire(1, Patience_Ms));
    QVERIFY(!second.Stopped_At_Start);
    QVERIFY(saving.Stop_And_Wait(outcome));
    QCOMPARE(outcome.Reason, QStringLiteral("stopped"));
}

void Test_Background_Save::Notice_Of_A_Taken_Save_Dropped()
{
    Counted_Saves counted;
    Background_Save &saving = counted.Saving;
    // The first save ends by itself; its notice waits in the queue, as no
    // events are handled meanwhile.
    QSemaphore first_ended;
    saving.Start([&first_ended](const std::atomic<bool> &) {
        first_ended.release();
        return Save_Outcome{Save_Outcome::Saved, QStringLiteral("first")};
    });
    QVERIFY(first_ended.tryAcquire(1, Patience_Ms));
    Save_Outcome outcome{};
    QVERIFY(saving.Stop_And_Wait(outcome));
    QCOMPARE(outcome.Reason, QStringLiteral("first"));

    // The next save is held until the first's notice has been handled.
    QSemaphore go_on;
    std::atomic<bool> second_ended{false};
    saving.Start([&go_on, &second_ended](const std::atomic<bool> &) {
        const bool let_go = go_on.tryAcquire(1, Patience_Ms);
        second_ended = true;
        return Save_Outcome{Save_Outcome::Saved, let_go ? QStringLiteral("second") : QString()};
    });
    QCoreApplication::sendPostedEvents();
    QCOMPARE(counted.Finished, 0);
    QVERIFY(!second_ended);
    QVERIFY(saving.Busy());

    go_on.release();
    QTRY_COMPARE_WITH_TIMEOUT(counted.Finished, 1, Patience_Ms);
    QCOMPARE(saving.Outcome().Reason, QStringLiteral("second"));
    QVERIFY(!saving.Busy());
}

void Test_Background_Save::Finished_After_The_End()
{
    Counted_Saves counted;
    Background_Save &saving = counted.Saving;
    saving.Start([](const std::atomic<bool> &stop) {
        return Save_Outcome{Save_Outcome::Saved,
                            stop ? QStringLiteral("stopped") : QStringLiteral("whole")};
    });
    QTRY_COMPARE_WITH_TIMEOUT(counted.Finished, 1, Patience_Ms);
    QVERIFY(!saving.Busy());
    QCOMPARE(saving.Outcome().Result, Save_Outcome::Saved);
    QCOMPARE(saving.Outcome().Reason, QStringLiteral("whole"));
}

void Test_Background_Save::Stopped_Request_Forgotten()
{
    // A request the close has stopped is never carried out while the
    // program lives on: a timer due well after a request's half second,
    // started after it, goes off with no save made. A request after the
    // stop is carried out.
    int saves = 0;
    Coalesced_Save soon(
        [&saves] {
            ++saves;
        },
        nullptr);
    soon.Request();
    soon.Stop();
    QTimer later;
    later.setSingleShot(true);
    QSignalSpy gone_off(&later, SIGNAL(timeout()));
    later.start(1500);
    QVERIFY(gone_off.wait(Patience_Ms));
    QCOMPARE(saves, 0);
    soon.Request();
    QTRY_COMPARE_WITH_TIMEOUT(saves, 1, Patience_Ms);
}

NORVALE_TEST_MAIN(Test_Background_Save)
#include "tst_backgroundsave.moc"
