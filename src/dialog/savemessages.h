#ifndef NORVALE_SAVEMESSAGES_H
#define NORVALE_SAVEMESSAGES_H

#include <QString>

// What the user is told when the entries could not be kept. Each message
// names its file or folder once, as the system writes paths, and ends with
// one full stop.

// When the failed save happened: at this close, or when the system last
// ended the program (told at the next start).
enum class Save_Time { This_Close, Last_End };

// The save into the settings file at path failed for the system's reason.
QString Not_Saved_Text(const QString &path, const QString &reason, Save_Time when);

// The settings folder could not be used, for the given reason.
QString Folder_Unusable_Text(const QString &folder, const QString &problem);

// A reason as the system or Qt gives it, fit to follow a colon: without
// the path (already named in the message), without a full stop of its own.
QString Reason_Text(const QString &reason, const QString &path);

#endif
