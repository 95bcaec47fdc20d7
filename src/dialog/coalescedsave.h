#ifndef NORVALE_COALESCEDSAVE_H
#define NORVALE_COALESCEDSAVE_H

#include "settingsfile.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class QTimer;

// Runs a save a moment after the first of a run of requests, so that
// commits close together make one save, and each reaches the file within
// about a second.
class Coalesced_Save : public QObject
{
    Q_OBJECT

public:
    Coalesced_Save(std::function<void()> save, QObject *parent);
    // Forgets a request not yet carried out (the close saves itself).
    void Stop();
    // Runs the save again a while later, after one that failed (another
    // program held the lock, the disk was full): what was committed gets
    // to the file once it can, without waiting for the close.
    void Retry();

public slots:
    void Request();

private slots:
    void Run();

private:
    QTimer *Timer;
    std::function<void()> Save;
};

// Runs a save on a thread of its own, so that the window never waits for
// the disk: typing goes on while a slow disk or a network share takes its
// time. One save at a time; the next starts only after this one has ended,
// so a later save is never overtaken by an earlier one.
class Background_Save : public QObject
{
    Q_OBJECT

public:
    // `finished` runs on this object's thread when a save has ended.
    Background_Save(std::function<void()> finished, QObject *parent);
    // Waits for a save still going on: it is never cut off.
    ~Background_Save() override;
    Background_Save(const Background_Save &) = delete;
    Background_Save &operator=(const Background_Save &) = delete;

    bool Busy() const;
    // Starts the save, which is given the flag Stop_And_Wait sets; when it
    // has ended, `finished` runs, and Outcome then says how it went.
    void Start(std::function<Save_Outcome(const std::atomic<bool> &stop)> save);
    // Asks the save going on to stop where it can (a later save writes all
    // it would), waits for it to end, and takes its outcome (`finished`
    // then does not run for it); false when none was going on.
    bool Stop_And_Wait(Save_Outcome &outcome);
    Save_Outcome Outcome() const;

private slots:
    void Deliver();

private:
    std::function<void()> Finished;
    std::thread Worker;
    bool Running = false;
    // Written by the saving thread, under the mutex.
    std::mutex Guard;
    bool Done = false;
    std::atomic<bool> Stop{false};
    Save_Outcome Result{Save_Outcome::Left_Alone, QString()};
};

#endif
