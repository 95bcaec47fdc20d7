#ifndef NORVALE_SESSIONSAVE_H
#define NORVALE_SESSIONSAVE_H

#include <QObject>

#include <functional>

class QSessionManager;

// Saves when the desktop's session manager asks the programs to save their
// data: at a checkpoint, after which the program goes on running, and at
// the start of a logout, before the session manager ends it.
class Session_Save : public QObject
{
    Q_OBJECT

public:
    Session_Save(std::function<void()> save, QObject *parent);

private slots:
    void Commit_Data(QSessionManager &manager);

private:
    std::function<void()> Save;
};

#endif
