#ifndef NORVALE_SETTINGSLOCK_H
#define NORVALE_SETTINGSLOCK_H

#include <QByteArray>
#include <QString>

// The lock every save of one settings file holds, so that programs saving
// at once do not lose each other's entries. It is a lock of the system's
// own on the file `settings.ini.lock`: it ends with the process that holds
// it, however that process ends, so a lock is never left behind for the
// next save to wait on. The file is removed when the lock is let go.
class Settings_Lock
{
public:
    explicit Settings_Lock(QString path);
    ~Settings_Lock();
    Settings_Lock(const Settings_Lock &) = delete;
    Settings_Lock &operator=(const Settings_Lock &) = delete;

    // Takes the lock, waiting while other programs hold it in turn (a save
    // takes milliseconds), but a moment at most for any one of them. Says
    // why, in words for the user, when it cannot be had.
    bool Take(QString &reason);

private:
    // One attempt: true when taken; false with `busy` when another program
    // holds it, or with the reason when it cannot be taken at all. When
    // busy, `holder` tells the lock file of this holder from the next one's.
    bool Try_Once(bool &busy, QString &reason, QByteArray &holder);
    void Release();

    QString Path;
    // The system's handle of the open lock file, or -1.
    qintptr Handle = -1;
};

// Why a lock file that is a link, a folder, a FIFO or a device is not
// used, in words for the user.
QString Not_Regular_Reason(const QString &lock_path);

#endif
