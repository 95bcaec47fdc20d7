#ifndef NORVALE_HOMEFOLDER_H
#define NORVALE_HOMEFOLDER_H

#include <QString>

// The user's home folder, always an absolute path. On Unix that is HOME
// when it holds an absolute path, and otherwise (unset, empty, or relative
// such as ".", which would give one settings file per working folder) the
// account's home from the password database. On Windows it is the user's
// profile, which no variable moves.
QString Home_Folder();

#endif
