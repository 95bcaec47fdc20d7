#include "closeonsignal.h"

#include "systemend.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may call almost nothing of Qt: it writes one byte into
// a socket pair, and the event loop takes it from there.
int Signal_Sockets[2] = {-1, -1};

void On_Signal(int /*number*/)
{
    const char byte = 1;
    const ssize_t written = ::write(Signal_Sockets[0], &byte, sizeof byte);
    static_cast<void>(written);
}

class Signal_Reader : public QObject
{
    Q_OBJECT

public:
    explicit Signal_Reader(QObject *parent) : QObject(parent)
    {
        auto *notifier = new QSocketNotifier(Signal_Sockets[1], QSocketNotifier::Read, this);
        connect(notifier, SIGNAL(activated(int)), this, SLOT(Received()));
    }

private slots:
    void Received()
    {
        char byte = 0;
        const ssize_t taken = ::read(Signal_Sockets[1], &byte, sizeof byte);
        static_cast<void>(taken);
        Close_Windows_For_System();
    }
};

} // namespace

void Close_Windows_On_Signal()
{
    if (Signal_Sockets[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, Signal_Sockets) != 0)
        return;
    new Signal_Reader(qApp);

    struct sigaction action = {};
    action.sa_handler = On_Signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(number, &action, nullptr);
}

#include "closeonsignal_unix.moc"
