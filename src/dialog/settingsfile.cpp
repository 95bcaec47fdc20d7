#include "settingsfile.h"

#include "filesync.h"
#include "settingslock.h"
#include "settingstext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryFile>

#include <mutex>

namespace {

const char *const Folder_Name = ".Norvale";
const char *const File_Name = "settings.ini";

// Whether the text is UTF-16 with a byte-order mark, and in which order.
bool Is_Utf16(const QByteArray &contents, bool &little_endian)
{
    little_endian = contents.startsWith("\xff\xfe");
    return little_endian || contents.startsWith("\xfe\xff");
}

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

// What a save that was cut short (a crash, kill -9, a power cut) left beside
// the file, marked as this program's own: the new file under either of its
// names and QSettings' own temporary and lock files of it (earlier versions
// wrote through QSettings), and the file QLockFile made to remove a stale
// lock. Nothing without the mark goes: a name like "settings.ini.backup.read"
// may be a user's own file. Older than a minute, none belongs to a save
// still going on: the lock is held. Only the names that begin as the
// file's are looked at.
void Remove_Leftovers(Open_Folder &folder, const QString &path)
{
    const QString file_name = QFileInfo(path).fileName();
    const QString name = QRegularExpression::escape(file_name);
    const QRegularExpression leftover(
        QStringLiteral("^%1\\.(norvale-[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6}|\\.read|\\.lock)?|"
                       "lock\\.rmlock)$")
            .arg(name));
    const qint64 minute_ago = QDateTime::currentSecsSinceEpoch() - 60;
    const QString place = QFileInfo(path).absolutePath() + QLatin1Char('/');
    for (const QString &entry : folder.Names_Beginning(file_name + QLatin1Char('.'))) {
        if (!leftover.match(entry).hasMatch())
            continue;
        const File_Status status = Status_Of(place + entry);
        if (status.Regular && status.Modified < minute_ago)
            QFile::remove(place + entry);
    }
}

// The new text in the encoding of the old file: UTF-16, in its byte
// order and with its mark, where it was; UTF-8 otherwise.
QByteArray In_Encoding_Of(const QByteArray &old_contents, const QByteArray &text)
{
    bool little_endian = false;
    if (!Is_Utf16(old_contents, little_endian))
        return text;
    const QString unicode = QString::fromUtf8(text);
    QByteArray encoded(little_endian ? "\xff\xfe" : "\xfe\xff");
    encoded.reserve(2 + 2 * unicode.size());
    for (const QChar c : unicode) {
        const ushort unit = c.unicode();
        const char low = static_cast<char>(unit & 0xff);
        const char high = static_cast<char>(unit >> 8);
        encoded.append(little_endian ? low : high);
        encoded.append(little_endian ? high : low);
    }
    return encoded;
}

// Where a save writes: the file itself, or the file a link at its place
// leads to (settings kept in a repository of one's own, a synced folder),
// whose folder then takes the new file; and what is there now.
QString Written_File(const QString &path, File_Status &status)
{
    QString file = path;
    status = Status_Of(file);
    // As many links in a row as the system itself follows.
    for (int links = 0; links < 40 && status.Link; ++links) {
        file = Link_Target(file);
        status = Status_Of(file);
    }
    return file;
}

// The folders saved into since a window was opened on them. Only a save
// cut short leaves anything behind, and that ends its program: the first
// save after a window opens is the one that finds what earlier runs left.
std::mutex Saved_Folders_Guard;
QSet<QString> Saved_Folders;

bool First_Save_In(const QString &folder)
{
    const std::lock_guard<std::mutex> hold(Saved_Folders_Guard);
    if (Saved_Folders.contains(folder))
        return false;
    Saved_Folders.insert(folder);
    return true;
}

void Look_Again_In(const QString &folder)
{
    const std::lock_guard<std::mutex> hold(Saved_Folders_Guard);
    Saved_Folders.remove(folder);
}

Save_Outcome Failed(const QString &reason)
{
    return {Save_Outcome::Failed, reason};
}

// Whether a later save has taken this one's place.
bool Stopped(const std::atomic<bool> *stop)
{
    return stop && stop->load();
}

Save_Outcome Stopped_Outcome()
{
    return Failed(QStringLiteral("A later save took its place"));
}

} // namespace

Settings_Place Prepare_Settings_Place(const QString &home)
{
    Settings_Place place;
    place.Folder = QDir(home).absoluteFilePath(QLatin1String(Folder_Name));
    place.Path = place.Folder + QLatin1Char('/') + QLatin1String(File_Name);
    Look_Again_In(QFileInfo(place.Folder).absoluteFilePath());

    QFileInfo folder(place.Folder);
    if (!folder.exists() && QDir().mkpath(place.Folder))
        // Made by root for another user's home: that user's.
        Take_Owner_Of(home, place.Folder);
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
    bool little_endian = false;
    if (!Is_Utf16(contents, little_endian))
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
    // Only the first two bytes are read here: QSettings reads the file
    // itself, once, unless it turns out to be UTF-16.
    QFile file(path);
    char mark[2] = {};
    bool little_endian = false;
    if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && file.read(mark, 2) == 2 &&
        Is_Utf16(QByteArray::fromRawData(mark, 2), little_endian)) {
        const QByteArray text = As_Utf8(QByteArray(mark, 2) + file.readAll());
        file.close();
        // QSettings reads only files: it reads a copy in UTF-8, once, as
        // it is made. The save keeps the file itself in UTF-16.
        QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/norvale-settings-XXXXXX.ini"));
        QString reason;
        if (copy.open() && Write_All(copy, text, reason)) {
            copy.close();
            auto *settings = new QSettings(copy.fileName(), QSettings::IniFormat);
            settings->allKeys();
            return settings;
        }
    }
    file.close();
    return new QSettings(path, QSettings::IniFormat);
}

bool Regular_Or_Absent(const QString &path)
{
    // Follows links: a link to a device is as much left alone as the device.
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

Save_Outcome Save_Settings(const QString &path, const QVariantMap &changed,
                           const QVariantMap &defaults, const std::atomic<bool> *stop)
{
    // One look at what is at the path (and where links lead) tells whether
    // it may be written: a device, a FIFO or a folder is left alone.
    File_Status status;
    const QString target = Written_File(path, status);
    if (status.Exists && !status.Regular)
        return {Save_Outcome::Left_Alone, QString()};
    // A file made read-only (its own mode or attribute, not the disk's) is
    // kept as it is: Windows would not let a rename replace it, but other
    // systems would.
    if (status.Exists && !status.Owner_Writable)
        return Failed(QStringLiteral("The file is read-only"));

    // The lock every save of this program holds, so that two programs
    // saving at once do not lose each other's entries. A save that cannot
    // have it writes nothing.
    QString reason;
    Settings_Lock lock(path + QStringLiteral(".lock"));
    if (!lock.Take(reason))
        return Failed(reason);
    if (Stopped(stop))
        return Stopped_Outcome();
    // The folder is opened once, to be synced after the rename; the run's
    // first save into it lists it for leftovers.
    const QString folder_path = QFileInfo(target).absolutePath();
    Open_Folder folder(folder_path);
    if (First_Save_In(folder_path))
        Remove_Leftovers(folder, target);

    // What the file holds at this moment, keys of other programs and of
    // other windows included, read once and merged in one pass; only this
    // program's lines change.
    QByteArray old_contents;
    bool exists = false;
    if (!Read_Whole_File(target, status.Size, old_contents, exists, reason))
        return Failed(reason);
    QByteArray merged;
    if (!Merge_Settings_Text(As_Utf8(old_contents), changed, defaults, merged))
        return Failed(QStringLiteral("Its text could not be changed safely"));
    if (Stopped(stop))
        return Stopped_Outcome();
    const QByteArray contents = In_Encoding_Of(old_contents, merged);
    // Not held twice while the new file is written.
    old_contents = QByteArray();
    merged = QByteArray();

    New_File file;
    if (!file.Create(target + QStringLiteral(".norvale-"), reason))
        return Failed(reason);
    // The new file is the old one's in all but its text: its owner, group
    // and permissions (a file shared with a group stays shared).
    if (exists) {
        if (!status.Exists)
            // Made by another program since it was looked at.
            status = Status_Of(target);
        file.Take_Owner(status);
        if (!file.Take_Permissions(status, reason))
            return Failed(reason);
    } else {
        Take_Owner_Of(folder_path, file.Name());
    }
    if (!file.Write(contents, reason))
        return Failed(reason);
    // A close waiting for this save need not wait for its sync too.
    if (Stopped(stop))
        return Stopped_Outcome();
    // The one sync of the new file's data: the rename below must not put a
    // file in place whose data a power cut could still lose.
    if (!file.Sync(reason))
        return Failed(reason);
    // Read back, so that a file system that takes a write and keeps less
    // never replaces a good file.
    QString unreadable;
    if (!file.Reads_Back(contents, unreadable))
        return Failed(unreadable.isEmpty()
                          ? QStringLiteral("The new file did not read back as it was written")
                          : unreadable);
    // The last moment a later save can take this one's place.
    if (Stopped(stop))
        return Stopped_Outcome();
    // The new file replaces the old one in one atomic rename. The one sync
    // of the folder makes the rename last: without it a power cut could
    // bring back the old file, or neither.
    if (!file.Replace(target, reason))
        return Failed(reason);
    if (!folder.Sync(reason))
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
