#include "coalescedsave.h"

#include <QMetaObject>
#include <QTimer>

#include <utility>

namespace {

// Long enough to take a few commits in a row together, short enough that
// a crash soon after a commit still finds it saved.
const int Delay_Ms = 500;
// Long enough for another program to be done with the lock, or the disk
// to have room again, and not so often that a lasting failure keeps the
// disk busy.
const int Retry_Delay_Ms = 2000;

} // namespace

Coalesced_Save::Coalesced_Save(std::function<void()> save, QObject *parent)
    : QObject(parent), Timer(new QTimer(this)), Save(std::move(save))
{
    Timer->setSingleShot(true);
    connect(Timer, SIGNAL(timeout()), this, SLOT(Run()));
}

void Coalesced_Save::Stop()
{
    Timer->stop();
}

void Coalesced_Save::Request()
{
    // Not restarted: a steady run of commits still saves every half second.
    if (!Timer->isActive())
        Timer->start(Delay_Ms);
}

void Coalesced_Save::Retry()
{
    if (!Timer->isActive())
        Timer->start(Retry_Delay_Ms);
}

void Coalesced_Save::Run()
{
    Save();
}

Background_Save::Background_Save(std::function<void()> finished, QObject *parent)
    : QObject(parent), Finished(std::move(finished))
{}

Background_Save::~Background_Save()
{
    if (Worker.joinable())
        Worker.join();
}

bool Background_Save::Busy() const
{
    return Running;
}

void Background_Save::Start(std::function<Save_Outcome(const std::atomic<bool> &stop)> save)
{
    Running = true;
    Done = false;
    Stop = false;
    Worker = std::thread([this, save = std::move(save)] {
        const Save_Outcome outcome = save(Stop);
        {
            const std::lock_guard<std::mutex> hold(Guard);
            Result = outcome;
            Done = true;
        }
        // Queued: Deliver runs on the window's thread, once it gets to it.
        QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection);
    });
}

bool Background_Save::Stop_And_Wait(Save_Outcome &outcome)
{
    if (!Running)
        return false;
    Stop = true;
    Worker.join();
    Running = false;
    outcome = Result;
    return true;
}

Save_Outcome Background_Save::Outcome() const
{
    return Result;
}

void Background_Save::Deliver()
{
    // Already taken by Wait, or a notice of a save that a later one has
    // replaced since: that one sends its own.
    {
        const std::lock_guard<std::mutex> hold(Guard);
        if (!Running || !Done)
            return;
    }
    Worker.join();
    Running = false;
    Finished();
}
