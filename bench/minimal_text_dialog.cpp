// The minimal dialog with one caption and one field: what Qt costs to start
// a window that shows any text at all (fonts found, loaded and shaped).
#include "applicationattributes.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStyleFactory>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    Set_Application_Attributes();
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Axis Temperature:"), &dialog));
    layout->addWidget(new QLineEdit(QStringLiteral("20.00"), &dialog));
    dialog.show();
    return QApplication::exec();
}
