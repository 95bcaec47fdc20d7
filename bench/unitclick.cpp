#include "unitclick.h"

#include "testsupport.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

void Settle()
{
    QCoreApplication::sendPostedEvents();
    // Not the timers: the save a click starts half a second ahead is no
    // part of the click, however slowly (under valgrind, on a busy machine)
    // the click's repaint runs up to that time.
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
}

void Activate_Window_Of(QWidget *button)
{
    QWidget *window = button->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            qWarning("the window of the button did not become active");
        Settle();
    }
}

void Click_And_Settle(QWidget *button)
{
    Click(button);
    Settle();
}
