#include "endrequest.h"

#include "closeonsignal.h"
#include "systemend.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>

namespace {

class Session_End : public QObject
{
    Q_OBJECT

public:
    explicit Session_End(QObject *parent) : QObject(parent) {}

    // The session manager's end of the session comes as a request to quit
    // (or to close) sent to the application itself, on which Qt would close
    // the windows as their close buttons do.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && (event->type() == QEvent::Quit || event->type() == QEvent::Close))
            Close_Windows_For_System();
        return QObject::eventFilter(watched, event);
    }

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
    // The session manager's request to save is the dialog's own (it saves
    // and goes on); the end that follows quits the event loop.
    QObject::connect(qApp, SIGNAL(aboutToQuit()), end, SLOT(Close_Windows()), Qt::DirectConnection);
    qApp->installEventFilter(end);
    Close_Windows_On_Signal();
}

#include "endrequest.moc"
