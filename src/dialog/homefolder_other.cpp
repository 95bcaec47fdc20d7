#include "homefolder.h"

#include <QDir>

QString Home_Folder()
{
    return QDir::homePath();
}
