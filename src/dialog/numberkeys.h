#ifndef NORVALE_NUMBERKEYS_H
#define NORVALE_NUMBERKEYS_H

#include <QObject>

class QString;

// Whether a key press that gives this text should enter a decimal point:
// the keypad's decimal key always (it is never a group separator), and the
// main keyboard's comma where the locale writes a decimal comma.
bool Means_Decimal_Point(int key, bool keypad, const QString &text, const QString &locale_point);

// Whether a key press's text is blank, as the space bar's (Tab and Return
// are not: they move and commit).
bool Is_Blank(const QString &text);

// Keyboard help for the number fields: the decimal key of the user's layout
// enters the point the fields read, blanks are refused (an input method's
// too), and a refused key is heard.
class Number_Keys : public QObject
{
    Q_OBJECT

public:
    explicit Number_Keys(QObject *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void Refused();

private:
    void Refuse(QObject *watched);
};

#endif
