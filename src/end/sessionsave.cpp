#include "sessionsave.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <utility>

Session_Save::Session_Save(std::function<void()> save, QObject *parent)
    : QObject(parent), Save(std::move(save))
{
    // Direct: the session manager's question is answered when the slot
    // returns, so the save is done by then.
    connect(qApp, SIGNAL(commitDataRequest(QSessionManager &)), this,
            SLOT(Commit_Data(QSessionManager &)), Qt::DirectConnection);
}

void Session_Save::Commit_Data(QSessionManager & /*manager*/)
{
    Save();
}
