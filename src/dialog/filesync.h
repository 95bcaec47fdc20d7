#ifndef NORVALE_FILESYNC_H
#define NORVALE_FILESYNC_H

class QFileDevice;
class QString;

// Asks the system to put what has been written to the open file on the
// disk, and says why when it cannot. Qt's own save ignores this failure.
bool Sync_To_Disk(QFileDevice &file, QString &reason);

#endif
