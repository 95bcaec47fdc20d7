#ifndef NORVALE_SETTINGSFILE_H
#define NORVALE_SETTINGSFILE_H

#include <QString>
#include <QVariantMap>

#include <atomic>

class QSettings;

// Where the settings are kept, and whether they can be kept there.
struct Settings_Place
{
    enum Kind {
        Usable,      // the folder exists; the file is absent or a regular file
        Unusable,    // the folder cannot be made or entered
        Not_Regular, // the file is a device, a FIFO or a folder: left alone
    };
    Kind State;
    QString Folder;
    QString Path;
    // Why the place is unusable, in words for the user.
    QString Problem;
};

// Makes the folder .Norvale (with its parents) under the home folder where
// it is missing, and says whether its settings.ini may be read and written.
Settings_Place Prepare_Settings_Place(const QString &home);

// True when nothing is at the path, or a regular file (or a link to one).
bool Regular_Or_Absent(const QString &path);

// A settings object that reads the file at path, without a parent. A file
// in UTF-16 with a byte-order mark (as Windows PowerShell writes one) is
// read as the same text in UTF-8, which is what QSettings reads.
QSettings *Open_Settings_File(const QString &path);

// The file's text in UTF-8: unchanged, unless it is UTF-16 with a
// byte-order mark, in either byte order.
QByteArray As_Utf8(const QByteArray &contents);

struct Save_Outcome
{
    enum Kind { Saved, Left_Alone, Failed };
    Kind Result;
    QString Reason; // the system's reason, when Failed
};

// Saves into the settings file at path: every key of `changed`, and every
// key of `defaults` that the file lacks; all other keys keep what the file
// holds now, and every line not of this program's keys stays byte for
// byte. The file keeps its encoding (UTF-16 where it was). The save holds
// the file's lock; one new file is written beside the old one, synced,
// read back, and only then renamed over it, after which the folder is
// synced: after any failure the old file is as it was, byte for byte, and
// after the save the new one survives a power cut. A save whose `stop` is
// set meanwhile (a later save will write all it would) gives up before it
// replaces the file, and fails.
Save_Outcome Save_Settings(const QString &path, const QVariantMap &changed,
                           const QVariantMap &defaults, const std::atomic<bool> *stop = nullptr);

// The keys whose value differs from the one loaded at start. Numbers are
// compared exactly: a change in the last bit is a change.
QVariantMap Changed_Settings(const QVariantMap &now, const QVariantMap &loaded);

#endif
