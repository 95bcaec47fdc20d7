#include "settingslock.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <utility>

namespace {

// Longer than any save of another window takes, even on a slow disk: a
// holder that keeps the lock longer is stuck, and the save fails with that
// said rather than holding up the window.
const qint64 Longest_Wait_Ms = 2000;
// Short beside the longest wait, so that a holder's end is seen soon after.
const unsigned long Longest_Pause_Ms = 100;

} // namespace

QString Not_Regular_Reason(const QString &lock_path)
{
    return QStringLiteral("The lock file %1 is not a regular file")
        .arg(QFileInfo(lock_path).fileName());
}

Settings_Lock::Settings_Lock(QString path) : Path(std::move(path)) {}

Settings_Lock::~Settings_Lock()
{
    Release();
}

bool Settings_Lock::Take(QString &reason)
{
    QElapsedTimer waited;
    waited.start();
    // Waits that grow from a millisecond and keep growing while windows
    // take the lock in turn, so that a short save ahead is waited for at
    // once and a long queue or a stuck holder costs a few attempts, not
    // hundreds.
    unsigned long pause_ms = 1;
    QByteArray last_holder;
    for (;;) {
        bool busy = false;
        QByteArray holder;
        if (Try_Once(busy, reason, holder))
            return true;
        if (!busy)
            return false;
        // A queue of windows saving together moves on: the longest wait is
        // for the one holder, not for the whole queue.
        if (holder != last_holder) {
            last_holder = holder;
            waited.restart();
        }
        if (waited.elapsed() >= Longest_Wait_Ms) {
            reason = QStringLiteral("Another program has kept the file locked for over %1 seconds")
                         .arg(Longest_Wait_Ms / 1000);
            return false;
        }
        QThread::msleep(pause_ms);
        pause_ms = std::min<unsigned long>(pause_ms * 2, Longest_Pause_Ms);
    }
}
