#include "systemend.h"

#include <QApplication>

namespace {

bool Closing_For_System = false;

} // namespace

bool Ended_By_System()
{
#if QT_CONFIG(sessionmanager)
    // Were the windows closed while the session manager waits for the
    // program's save (Qt 5's fallback does, where it is on).
    if (qApp && qApp->isSavingSession())
        return true;
#endif
    return Closing_For_System;
}

void Close_Windows_For_System()
{
    Closing_For_System = true;
    QApplication::closeAllWindows();
    Closing_For_System = false;
}
