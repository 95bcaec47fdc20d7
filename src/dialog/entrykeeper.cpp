#include "entrykeeper.h"

#include "numbervalidator.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QValidator>

namespace {

// Text dropped on a field, or the selection pasted into it with the middle
// button (where the system has a selection).
bool Brings_Text_Whole(const QEvent *event)
{
    if (event->type() == QEvent::Drop)
        return static_cast<const QDropEvent *>(event)->mimeData()->hasText();
    return event->type() == QEvent::MouseButtonRelease &&
           static_cast<const QMouseEvent *>(event)->button() == Qt::MiddleButton &&
           QGuiApplication::clipboard()->supportsSelection();
}

} // namespace

Entry_Keeper::Entry_Keeper(QObject *parent) : QObject(parent) {}

void Entry_Keeper::Watch(QLineEdit *edit, std::function<QString()> kept)
{
    Fields.insert(edit, Field{std::move(kept), edit->text()});
    // The field's own limit would cut a longer insertion to a number never
    // meant; the validator refuses it whole instead.
    edit->setMaxLength(Number_Text_Cut_At);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this, edit] {
        Fields[edit].Edited = true;
    });
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
        Text_Changed(edit);
    });
}

void Entry_Keeper::Show(QLineEdit *edit, const QString &text)
{
    Showing = true;
    edit->setText(text);
    Showing = false;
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
    // Only the fields are watched (Watch).
    auto *edit = static_cast<QLineEdit *>(watched);
    if (event->type() == QEvent::FocusOut) {
        // The field's own context menu takes the focus for a moment only.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            Give_Back_Unless_Accepted(edit);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            Give_Back_Unless_Accepted(edit);
    } else if (Brings_Text_Whole(event) && edit != Taking_In) {
        // The field takes the text in as it would, then the entry is done:
        // a drop never gives the field the focus that leaving it needs.
        Taking_In = edit;
        QCoreApplication::sendEvent(edit, event);
        Taking_In = nullptr;
        Finish_Whole_Entry(edit);
        return true;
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
    if (edit->text() == kept)
        return;
    // Text the field calls invalid was set by another program, and the
    // field refused it with its own beep as it came.
    QString text = edit->text();
    int position = 0;
    const bool heard =
        edit->validator() && edit->validator()->validate(text, position) == QValidator::Invalid;
    Show(edit, kept);
    if (!heard) {
        QApplication::beep();
        emit Given_Back(edit);
    }
}

void Entry_Keeper::Text_Changed(QLineEdit *edit)
{
    Field &field = Fields[edit];
    const bool edited = field.Edited;
    field.Edited = false;
    // What is neither the user's editing nor the program's own writing is
    // another program's (an accessibility tool's): an entry made whole.
    if (!edited && !Showing)
        Finish_Whole_Entry(edit);
}

void Entry_Keeper::Finish_Whole_Entry(QLineEdit *edit)
{
    // The results are computed from every field's text: one being typed in
    // is finished first, as Return there would, and keeps the focus.
    QWidget *focused = edit->window()->focusWidget();
    if (focused != edit && focused && focused->hasFocus() && Fields.contains(focused))
        Finish_As_Return(static_cast<QLineEdit *>(focused));
    Finish_As_Return(edit);
}

void Entry_Keeper::Finish_As_Return(QLineEdit *edit)
{
    Give_Back_Unless_Accepted(edit);
    // What the field's Return gives for text it accepts: the field's slot
    // stores it and recalculates.
    if (edit->hasAcceptableInput())
        emit edit->editingFinished();
}
