#ifndef NORVALE_FILESYNC_H
#define NORVALE_FILESYNC_H

class QFileDevice;
class QString;

// The few file-system calls a safe save needs that Qt does not offer with
// their errors seen. Each says why, in the system's words, when it fails.

// Puts what has been written to the open file on the disk. Qt's own save
// ignores this failure.
bool Sync_To_Disk(QFileDevice &file, QString &reason);

// Puts the file at `from` in the place of `to` in one atomic step, replacing
// what is there (QFile::rename refuses to replace a file).
bool Replace_File(const QString &from, const QString &to, QString &reason);

// Puts the folder's entries on the disk, so that a rename in it survives a
// power cut. Where the system does this with the rename itself (Windows,
// through a write-through move), there is nothing left to do.
bool Sync_Folder(const QString &folder, QString &reason);

// Gives what is at `path` the owner and group of what is at `model`, as far
// as this process may: an administrator (root) any, another user only a
// group of theirs. So a file written for another user, by root with that
// user's home, stays that user's. Where files have no such owners
// (Windows) it does nothing.
void Take_Owner_Of(const QString &model, const QString &path);

#endif
