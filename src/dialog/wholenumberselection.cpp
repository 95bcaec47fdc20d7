#include "wholenumberselection.h"

#include <QLineEdit>
#include <QMouseEvent>

Whole_Number_Selection::Whole_Number_Selection(QObject *parent) : QObject(parent) {}

bool Whole_Number_Selection::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit || event->type() != QEvent::MouseButtonDblClick ||
        static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return false;
    edit->selectAll();
    return true;
}
