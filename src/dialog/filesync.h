#ifndef NORVALE_FILESYNC_H
#define NORVALE_FILESYNC_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QFileDevice;

// The few file-system calls a safe save needs, each made once, with their
// errors seen (Qt's own file classes look at a file several times over,
// which on a network share is a round trip each). Each says why, in the
// system's words, when it fails.

// What a save must know of what is at a path, from one look at it.
struct File_Status
{
    bool Exists = false;
    bool Link = false; // a symbolic link, not followed
    bool Regular = false;
    bool Owner_Writable = false;
    // Owner, group and permission bits, where files have them (Unix).
    unsigned Owner = 0;
    unsigned Group = 0;
    unsigned Mode = 0;
    qint64 Size = 0;
    // When it was last written, in seconds since 1970.
    qint64 Modified = 0;
};

// What is at the path itself: a link is told as one, not followed.
File_Status Status_Of(const QString &path);

// Where a link leads, as an absolute path.
QString Link_Target(const QString &link);

// Writes all of the data to an open file, in as many writes as it takes,
// a failure seen with the system's reason. Opened unbuffered, a short write
// (a disk filling up) is followed by one that fails with the reason.
bool Write_All(QFileDevice &file, const QByteArray &data, QString &reason);

// The whole file, read to its end; `exists` is false (and the call true)
// when nothing is at the path. `size_hint` is what its size was seen to be.
bool Read_Whole_File(const QString &path, qint64 size_hint, QByteArray &contents, bool &exists,
                     QString &reason);

// The folder a save writes in, opened once, so that its entries are put on
// the disk after the rename; and listed, where asked.
class Open_Folder
{
public:
    explicit Open_Folder(const QString &path);
    ~Open_Folder();
    Open_Folder(const Open_Folder &) = delete;
    Open_Folder &operator=(const Open_Folder &) = delete;

    // The names of the files in it that begin with `prefix`.
    QStringList Names_Beginning(const QString &prefix);
    // Puts the folder's entries on the disk, so that a rename in it survives
    // a power cut. Where the system does this with the rename itself
    // (Windows, through a write-through move), there is nothing left to do.
    bool Sync(QString &reason);

private:
    struct Handle;
    QString Path;
    std::unique_ptr<Handle> Opened;
};

// A new file beside another under a name nothing else uses, open for
// writing and reading back, and removed again unless it replaced the file.
class New_File
{
public:
    New_File();
    ~New_File();
    New_File(const New_File &) = delete;
    New_File &operator=(const New_File &) = delete;

    // Made as `prefix` followed by six letters or digits.
    bool Create(const QString &prefix, QString &reason);
    QString Name() const;
    // The owner and group of what `model` describes, as far as this
    // process may give them (see Take_Owner_Of).
    void Take_Owner(const File_Status &model);
    // The permissions of what `model` describes.
    bool Take_Permissions(const File_Status &model, QString &reason);
    bool Write(const QByteArray &data, QString &reason);
    // Puts what was written on the disk.
    bool Sync(QString &reason);
    // Whether the file reads back as exactly these bytes.
    bool Reads_Back(const QByteArray &data, QString &reason);
    // Closes the file and puts it in the place of `target` in one atomic
    // step, replacing what is there.
    bool Replace(const QString &target, QString &reason);

private:
    struct Handle;
    QString Path;
    std::unique_ptr<Handle> Opened;
    bool Placed = false;
};

// Gives what is at `path` the owner and group of what is at `model`, as far
// as this process may: an administrator (root) any, another user only a
// group of theirs. So a file written for another user, by root with that
// user's home, stays that user's. Where files have no such owners
// (Windows) it does nothing.
void Take_Owner_Of(const QString &model, const QString &path);

#endif
