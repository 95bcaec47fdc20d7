#ifndef NORVALE_ENTRYKEEPER_H
#define NORVALE_ENTRYKEEPER_H

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;

// What each input field holds for the program, and what becomes of its text
// when the user is done with the field (Return, leaving it, the window
// ending). Text the field accepts is an entry when it differs from what the
// field last committed or was shown, or was typed since; undo and redo
// count like typing. Other text gives way to the field's kept value, with a
// beep, as in a spin box: nothing is computed from text that is not kept.
// Text that comes in whole, by a drop, the mouse's paste of the selection
// or another program (an accessibility tool setting the text), is done
// with at once, as Return would end it.
class Entry_Keeper : public QObject
{
    Q_OBJECT

public:
    explicit Entry_Keeper(QObject *parent);

    // Watches an input field. kept gives the text of the field's kept
    // value as the program writes it.
    void Watch(QLineEdit *edit, std::function<QString()> kept);
    // Writes text into a field for the program; it stands as committed.
    void Show(QLineEdit *edit, const QString &text);
    // Whether the field's text is a new entry to commit. It then stands as
    // the field's committed text.
    bool Take_Entry(QLineEdit *edit);
    // Ends the editing of the window's focused field, as leaving it would.
    void Finish_Editing(const QWidget *window);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The field's text gave way to its kept value, with a beep.
    void Given_Back(QLineEdit *edit);

private:
    void Give_Back_Unless_Accepted(QLineEdit *edit);
    void Text_Changed(QLineEdit *edit);
    void Finish_Whole_Entry(QLineEdit *edit);
    void Finish_As_Return(QLineEdit *edit);

    struct Field
    {
        std::function<QString()> Kept;
        QString Committed;
        // Whether the change under way is the user's editing in the field.
        bool Edited = false;
    };
    QHash<const QObject *, Field> Fields;
    // Set while the program writes a field, and while a field takes in a
    // drop or a paste that is finished afterwards.
    bool Showing = false;
    const QLineEdit *Taking_In = nullptr;
};

#endif
