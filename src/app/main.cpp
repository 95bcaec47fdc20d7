#include "applicationattributes.h"
#include "endrequest.h"
#include "tnorvale.h"

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

int main(int argc, char **argv)
{
    // Raster widgets spare loading OpenGL, never used; and one high-DPI policy.
    Set_Application_Attributes();
    QApplication application(argc, argv);
    // Style and icon come first, so that the dialog is built under them.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/norvale.png")));

    // The session ending or a signal closes the window without waiting for
    // the user; in place before the window is made, so that one coming
    // while it is made ends it as soon as it is up.
    Close_Windows_On_End_Request();
    auto *dialog = new TNorvale;
    dialog->show();
    const int result = QApplication::exec();
    delete dialog;
    return result;
}
