#include "settingsfile.h"

#include "filesync.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <utility>

namespace {

const char *const Folder_Name = ".Norvale";
const char *const File_Name = "settings.ini";

// Why a folder could not be made: the nearest part of its path that exists
// is either not a folder or not writable.
QString Why_Not_Made(const QString &folder)
{
    QFileInfo ancestor(folder);
    while (!ancestor.exists() && !ancestor.isRoot() &&
           ancestor.absolutePath() != ancestor.absoluteFilePath())
        ancestor = QFileInfo(ancestor.absolutePath());
    if (ancestor.exists() && !ancestor.isDir())
        return QStringLiteral("%1 is a file, not a folder")
            .arg(QDir::toNativeSeparators(ancestor.absoluteFilePath()));
    return QStringLiteral("Permission denied");
}

// Removes a file when the scope ends, whatever path the save took.
class Remove_On_Exit
{
public:
    explicit Remove_On_Exit(QString path) : Path(std::move(path)) {}
    ~Remove_On_Exit()
    {
        QFile::remove(Path);
    }
    Remove_On_Exit(const Remove_On_Exit &) = delete;
    Remove_On_Exit &operator=(const Remove_On_Exit &) = delete;

private:
    QString Path;
};

bool Failed_With(const QString &why, QString &reason)
{
    reason = why;
    return false;
}

// Writes all of the data, every failure seen with the system's reason. The
// file is unbuffered, so that a short write (a disk filling up) is followed
// by one that fails with the reason.
bool Write_All(QFileDevice &file, const QByteArray &data, QString &reason)
{
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 written = file.write(data.constData() + done, data.size() - done);
        if (written <= 0) {
            reason = file.errorString();
            return false;
        }
        done += written;
    }
    return true;
}

bool Read_All(const QString &path, QByteArray &contents, QString &reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return false;
    }
    return true;
}

// A name beside the file that nothing else uses, marked as this program's
// own so that a leftover of it can be told from a user's file.
QString Unused_Name(const QString &path, QString &reason)
{
    QTemporaryFile reserved(path + QStringLiteral(".norvale-XXXXXX"));
    reserved.setAutoRemove(false);
    if (!reserved.open()) {
        reason = reserved.errorString();
        return QString();
    }
    return reserved.fileName();
}

// QSettings reports a failed write without the system's reason, and misses
// some failures altogether. Saving as much again beside the file the same
// way (write, sync, rename over a file), with every step checked, finds
// the reason for the usual causes: full disk, quota, I/O error, no
// permission.
QString Probe_Reason(const QString &path, qint64 size)
{
    QString reason;
    const QString probe_path = Unused_Name(path, reason);
    if (probe_path.isEmpty())
        return reason;
    const Remove_On_Exit remove_probe(probe_path);
    QSaveFile probe(probe_path);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return probe.errorString();
    if (!Write_All(probe, QByteArray(static_cast<int>(std::max<qint64>(size, 4096)), '\n'),
                   reason) ||
        !Sync_To_Disk(probe, reason))
        return reason;
    if (!probe.commit())
        return probe.errorString();
    return QStringLiteral("the new file did not read back complete");
}

// What a merge wrote, to be found again when the file is read back.
struct Merge_Result
{
    // The keys the old file held, when Qt read it without a fault: all of
    // them must come back.
    QStringList Old_Keys;
    // Our keys and the text each must read back as.
    QVariantMap Expected;
    // QSettings could not write the file; it gives no reason itself.
    bool Write_Failed = false;
};

// Writes the bytes into a new file, not yet synced: QSettings rewrites it.
bool Write_Unsynced(const QString &path, const QByteArray &contents, QString &reason)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failed_With(file.errorString(), reason);
    return Write_All(file, contents, reason);
}

// Merges the new values into the file by QSettings, in its INI format:
// every key of `changed`, and each key of `defaults` the file lacks.
Merge_Result Merge_Values(const QString &path, const QVariantMap &changed,
                          const QVariantMap &defaults)
{
    Merge_Result merged;
    QSettings writer(path, QSettings::IniFormat);
    // Keys of a file Qt could not parse cleanly need not survive its
    // rewrite as they were; those of a sound file must all come back.
    const QStringList keys = writer.allKeys();
    if (writer.status() == QSettings::NoError)
        merged.Old_Keys = keys;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        const QString &key = it.key();
        if (changed.contains(key)) {
            merged.Expected.insert(key, changed.value(key));
            writer.setValue(key, changed.value(key));
        } else if (writer.contains(key)) {
            merged.Expected.insert(key, writer.value(key));
        } else {
            merged.Expected.insert(key, it.value());
            writer.setValue(key, it.value());
        }
    }
    writer.sync();
    // A format error only says that the old file held lines Qt could not
    // read; the file is rewritten from what it could.
    merged.Write_Failed = writer.status() == QSettings::AccessError;
    return merged;
}

// Renames the file to a name QSettings has not parsed (it keeps what it
// parsed per file name and may not read the disk again), and writes it
// once more from its own bytes through a handle of ours, synced: a failure
// Qt's save does not report (its sync, in particular) is seen here with
// its reason. This is the one sync of the new file's data.
bool Sync_Under_New_Name(const QString &path, const QString &new_name, QString &reason)
{
    QByteArray contents;
    if (!Read_All(path, contents, reason))
        return false;
    QFile file(path);
    if (!file.rename(new_name) || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failed_With(file.errorString(), reason);
    return Write_All(file, contents, reason) && Sync_To_Disk(file, reason);
}

// Whether the file on the disk holds every old key and our keys with the
// values written.
bool Reads_Back(const QString &path, const Merge_Result &merged)
{
    QSettings reader(path, QSettings::IniFormat);
    const QStringList read_keys = reader.allKeys();
    const QSet<QString> keys(read_keys.cbegin(), read_keys.cend());
    bool complete = reader.status() == QSettings::NoError;
    for (const QString &key : merged.Old_Keys)
        complete = complete && keys.contains(key);
    for (auto it = merged.Expected.cbegin(); it != merged.Expected.cend(); ++it)
        complete = complete && reader.contains(it.key()) &&
                   reader.value(it.key()).toString() == it.value().toString();
    return complete;
}

// Waits for the lock while a live program holds it. One left by a program
// that has ended is taken over at once, by QLockFile itself when the file
// names the program; an empty or unreadable one (its maker ended before it
// wrote its name) when it is older than the moment that writing takes.
// No save holds the lock for long, so one older than that is stale too.
bool Take_Lock(QLockFile &lock, const QString &lock_path)
{
    const qint64 stale_after_ms = 10000;
    const qint64 unnamed_after_ms = 200;
    lock.setStaleLockTime(static_cast<int>(stale_after_ms));
    QElapsedTimer waited;
    waited.start();
    // Polled briefly, not with QLockFile's own waits, which grow to
    // seconds: a queue of windows closing together moves on at once.
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || waited.elapsed() > 2 * stale_after_ms)
            return false;
        qint64 pid = 0;
        QString host;
        QString program;
        const QDateTime made = QFileInfo(lock_path).lastModified();
        if (!lock.getLockInfo(&pid, &host, &program) && made.isValid() &&
            made.msecsTo(QDateTime::currentDateTime()) > unnamed_after_ms)
            lock.removeStaleLockFile();
        else
            QThread::msleep(2);
    }
    return true;
}

// What a save that was cut short (a crash, kill -9, a power cut) left beside
// the file: the new file under either of its names, QSettings' own
// temporary and lock files of it; and those of earlier versions, which
// had no mark (a bare "settings.ini.XXXXXX" of theirs may be a user's own
// file, and stays). Older than a minute, none belongs to a save still
// going on: the lock is held.
void Remove_Leftovers(const QString &path)
{
    const QFileInfo file(path);
    const QString name = QRegularExpression::escape(file.fileName());
    const QRegularExpression leftover(
        QStringLiteral("^%1\\.(norvale-[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6}|\\.read|\\.lock)?|"
                       "[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6}|\\.read|\\.lock))$")
            .arg(name));
    const QDateTime minute_ago = QDateTime::currentDateTime().addSecs(-60);
    const QFileInfoList entries =
        QDir(file.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries)
        if (leftover.match(entry.fileName()).hasMatch() && entry.lastModified() < minute_ago)
            QFile::remove(entry.absoluteFilePath());
}

Save_Outcome Failed(const QString &reason)
{
    return {Save_Outcome::Failed, reason};
}

} // namespace

Settings_Place Prepare_Settings_Place(const QString &home)
{
    Settings_Place place;
    place.Folder = QDir(home).absoluteFilePath(QLatin1String(Folder_Name));
    place.Path = place.Folder + QLatin1Char('/') + QLatin1String(File_Name);

    QFileInfo folder(place.Folder);
    if (!folder.exists())
        QDir().mkpath(place.Folder);
    folder.refresh();
    if (!folder.isDir()) {
        place.State = Settings_Place::Unusable;
        place.Problem = folder.exists() ? QStringLiteral("a file of that name is in the way")
                                        : Why_Not_Made(place.Folder);
        return place;
    }
    if (!folder.isExecutable()) {
        place.State = Settings_Place::Unusable;
        place.Problem = QStringLiteral("Permission denied");
        return place;
    }
    place.State =
        Regular_Or_Absent(place.Path) ? Settings_Place::Usable : Settings_Place::Not_Regular;
    return place;
}

QByteArray As_Utf8(const QByteArray &contents)
{
    const bool little_endian = contents.startsWith("\xff\xfe");
    if (!little_endian && !contents.startsWith("\xfe\xff"))
        return contents;
    QString text;
    text.reserve(contents.size() / 2);
    for (int at = 2; at + 1 < contents.size(); at += 2) {
        const auto first = static_cast<uchar>(contents.at(at));
        const auto second = static_cast<uchar>(contents.at(at + 1));
        text.append(QChar(little_endian ? static_cast<ushort>(first | second << 8)
                                        : static_cast<ushort>(first << 8 | second)));
    }
    return text.toUtf8();
}

QSettings *Open_Settings_File(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray contents = file.readAll();
        const QByteArray text = As_Utf8(contents);
        if (text != contents) {
            // QSettings reads only files: it reads a copy in UTF-8, once,
            // as it is made. The next save writes the file in UTF-8.
            QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/norvale-settings-XXXXXX.ini"));
            QString reason;
            if (copy.open() && Write_All(copy, text, reason)) {
                copy.close();
                auto *settings = new QSettings(copy.fileName(), QSettings::IniFormat);
                settings->allKeys();
                return settings;
            }
        }
    }
    return new QSettings(path, QSettings::IniFormat);
}

bool Regular_Or_Absent(const QString &path)
{
    // Follows links: a link to a device is as much left alone as the device.
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

Save_Outcome Save_Settings(const QString &path, const QVariantMap &changed,
                           const QVariantMap &defaults)
{
    if (!Regular_Or_Absent(path))
        return {Save_Outcome::Left_Alone, QString()};
    // A file made read-only (its own mode or attribute, not the disk's) is
    // kept as it is: Windows would not let a rename replace it, but other
    // systems would.
    const QFileInfo existing(path);
    if (existing.exists() && !existing.permissions().testFlag(QFileDevice::WriteOwner))
        return Failed(QStringLiteral("The file is read-only"));

    // The lock QSettings itself takes around a write of this file, so that
    // two programs saving at once do not lose each other's entries. Where
    // no lock can be made (a read-only folder) nothing can be written
    // either: the save goes on and reports what fails.
    const QString lock_path = path + QStringLiteral(".lock");
    QLockFile lock(lock_path);
    Take_Lock(lock, lock_path);
    Remove_Leftovers(path);

    // What the file holds at this moment, keys of other programs and of
    // other windows included.
    QByteArray old_contents;
    QString reason;
    if (QFileInfo::exists(path) && !Read_All(path, old_contents, reason))
        return Failed(reason);
    old_contents = As_Utf8(old_contents);

    // One new file beside the old one, under two names in turn.
    const QString new_path = Unused_Name(path, reason);
    if (new_path.isEmpty())
        return Failed(reason);
    const QString read_path = new_path + QStringLiteral(".read");
    const Remove_On_Exit remove_new(new_path);
    const Remove_On_Exit remove_read(read_path);

    if (!Write_Unsynced(new_path, old_contents, reason))
        return Failed(reason);
    const Merge_Result merged = Merge_Values(new_path, changed, defaults);
    if (merged.Write_Failed)
        return Failed(Probe_Reason(path, old_contents.size() + 1024));
    if (!Sync_Under_New_Name(new_path, read_path, reason))
        return Failed(reason);
    if (!Reads_Back(read_path, merged))
        return Failed(Probe_Reason(path, old_contents.size() + 1024));
    // The new file replaces the old one in one atomic rename, which the
    // folder's sync makes last.
    if (!Replace_File(read_path, path, reason))
        return Failed(reason);
    if (!Sync_Folder(QFileInfo(path).absolutePath(), reason))
        return Failed(reason);
    return {Save_Outcome::Saved, QString()};
}

QVariantMap Changed_Settings(const QVariantMap &now, const QVariantMap &loaded)
{
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const QVariant before = loaded.value(it.key());
        // QVariant itself compares doubles only approximately.
        const bool same = it.value().userType() == QMetaType::Double
                              ? before.userType() == QMetaType::Double &&
                                    it.value().toDouble() == before.toDouble()
                              : it.value() == before;
        if (!same)
            changed.insert(it.key(), it.value());
    }
    return changed;
}
