#ifndef NORVALE_PENDINGMESSAGE_H
#define NORVALE_PENDINGMESSAGE_H

#include <QString>

// A message that could not be shown when it arose, because the system was
// ending the program and nothing may wait for an answer then. It is kept
// in a small file of fixed name in the settings folder until the next
// start shows it.

// Keeps the message, in place of any kept before. False when it cannot be
// written either.
bool Keep_Pending_Message(const QString &folder, const QString &text);

// The message kept in the folder; empty when there is none. Only a regular
// file of ours is read (never a link, a FIFO or a device), and only its
// first few kilobytes.
QString Read_Pending_Message(const QString &folder);

// Removes the kept message, where it still says `text`: a message kept
// anew since it was read stays for the next start.
void Remove_Pending_Message(const QString &folder, const QString &text);

// The message kept in the folder, removed from it.
QString Take_Pending_Message(const QString &folder);

#endif
