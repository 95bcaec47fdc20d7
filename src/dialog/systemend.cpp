#include "systemend.h"

#include <QApplication>

namespace {

bool Closing_For_System = false;

} // namespace

bool Ended_By_System()
{
#if QT_CONFIG(sessionmanager)
    // Qt 5 closes the windows itself while the session manager asks the
    // program to save.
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
