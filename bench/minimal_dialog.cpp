// The smallest Qt Widgets program with a window like Norvale's: one empty
// dialog under the same style and attributes, for comparing start-up costs.
#include "applicationattributes.h"

#include <QApplication>
#include <QDialog>
#include <QStyleFactory>

int main(int argc, char **argv)
{
    Set_Application_Attributes();
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    QDialog dialog;
    dialog.show();
    return QApplication::exec();
}
