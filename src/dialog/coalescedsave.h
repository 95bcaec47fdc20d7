#ifndef NORVALE_COALESCEDSAVE_H
#define NORVALE_COALESCEDSAVE_H

#include <QObject>

#include <functional>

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

#endif
