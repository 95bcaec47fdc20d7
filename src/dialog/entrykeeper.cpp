#include "entrykeeper.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

Entry_Keeper::Entry_Keeper(QObject *parent) : QObject(parent) {}

void Entry_Keeper::Watch(QLineEdit *edit, std::function<QString()> kept)
{
    Fields.insert(edit, Field{std::move(kept), edit->text()});
    edit->installEventFilter(this);
}

void Entry_Keeper::Show(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    Fields[edit].Committed = text;
}

bool Entry_Keeper::Take_Entry(QLineEdit *edit)
{
    Field &field = Fields[edit];
    // The modified flag alone would miss an undo back to the text shown
    // before, which clears it; the text alone would miss a value typed
    // again over its rounded display.
    if (edit->text() == field.Committed && !edit->isModified())
        return false;
    field.Committed = edit->text();
    edit->setModified(false);
    return true;
}

void Entry_Keeper::Finish_Editing(const QWidget *window)
{
    QWidget *focused = window->focusWidget();
    if (focused && focused->hasFocus() && Fields.contains(focused))
        focused->clearFocus();
}

bool Entry_Keeper::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit)
        return false;
    if (event->type() == QEvent::FocusOut) {
        // The field's own context menu takes the focus for a moment only.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            Give_Back_Unless_Accepted(edit);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            Give_Back_Unless_Accepted(edit);
    }
    // The field goes on to handle the event itself, now with text it
    // accepts or with its kept value.
    return false;
}

void Entry_Keeper::Give_Back_Unless_Accepted(QLineEdit *edit)
{
    if (edit->hasAcceptableInput())
        return;
    const QString kept = Fields[edit].Kept();
    // A kept value that the field itself would not take (one stored
    // through the other unit system) is left as it stands, unheard.
    if (edit->text() != kept) {
        Show(edit, kept);
        QApplication::beep();
        emit Given_Back(edit);
    }
}
