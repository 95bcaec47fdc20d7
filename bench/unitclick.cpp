#include "unitclick.h"

#include "testsupport.h"

#include <QApplication>
#include <QWidget>

void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void Activate_Window_Of(QWidget *button)
{
    if (QApplication::activeWindow() != button->window()) {
        QApplication::setActiveWindow(button->window());
        Settle();
    }
}

void Click_And_Settle(QWidget *button)
{
    Click(button);
    Settle();
}
