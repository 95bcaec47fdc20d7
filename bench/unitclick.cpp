#include "unitclick.h"

#include "testsupport.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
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
