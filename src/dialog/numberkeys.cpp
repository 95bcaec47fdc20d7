#include "numberkeys.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

bool Means_Decimal_Point(int key, bool keypad, const QString &text, const QString &locale_point)
{
    if (text.isEmpty() || text == QLatin1String("."))
        return false;
    if (keypad)
        return key == Qt::Key_Comma || key == Qt::Key_Period;
    return text == QLatin1String(",") && locale_point == QLatin1String(",");
}

bool Is_Blank(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar character : text) {
        if (character.category() != QChar::Separator_Space)
            return false;
    }
    return true;
}

Number_Keys::Number_Keys(QObject *parent) : QObject(parent) {}

bool Number_Keys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::InputMethod) {
        // An input method's blank is a key like the space bar.
        const auto *input = static_cast<QInputMethodEvent *>(event);
        if (!Is_Blank(input->commitString()) || !input->preeditString().isEmpty() ||
            input->replacementLength() != 0)
            return false;
        Refuse(watched);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key_event = static_cast<QKeyEvent *>(event);
    if (Is_Blank(key_event->text())) {
        // Refused here, since the validator drops blanks around pasted text
        // without a word.
        Refuse(watched);
        return true;
    }
    const QString locale_point(QLocale().decimalPoint());
    if (!Means_Decimal_Point(key_event->key(), key_event->modifiers() & Qt::KeypadModifier,
                             key_event->text(), locale_point))
        return false;
    QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, key_event->modifiers(), QStringLiteral("."),
                    key_event->isAutoRepeat(), key_event->count());
    QCoreApplication::sendEvent(watched, &point);
    return true;
}

void Number_Keys::Refuse(QObject *watched)
{
    // As the field's own refusals, which are heard through Refused.
    if (auto *edit = qobject_cast<QLineEdit *>(watched))
        emit edit->inputRejected();
    else
        Refused();
}

void Number_Keys::Refused()
{
    QApplication::beep();
}
