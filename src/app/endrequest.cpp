#include "endrequest.h"

#include "closeonsignal.h"
#include "systemend.h"

#include <QGuiApplication>
#include <QObject>

namespace {

class Session_End : public QObject
{
    Q_OBJECT

public:
    explicit Session_End(QObject *parent) : QObject(parent) {}

public slots:
    void Close_Windows()
    {
        Close_Windows_For_System();
    }
};

} // namespace

void Close_Windows_On_End_Request()
{
    auto *end = new Session_End(qApp);
#if QT_CONFIG(sessionmanager)
    // Emitted inside the system's question whether the session may end, so
    // directly: the answer waits for the save.
    QObject::connect(qApp, SIGNAL(commitDataRequest(QSessionManager &)), end, SLOT(Close_Windows()),
                     Qt::DirectConnection);
#endif
    QObject::connect(qApp, SIGNAL(aboutToQuit()), end, SLOT(Close_Windows()), Qt::DirectConnection);
    Close_Windows_On_Signal();
}

#include "endrequest.moc"
