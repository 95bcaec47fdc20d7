#include "coalescedsave.h"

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
