#ifndef NORVALE_NUMBERVALIDATOR_H
#define NORVALE_NUMBERVALIDATOR_H

#include <QDoubleValidator>

// A number field's validator. A plain number (digits, at most one point,
// a sign where the range allows one, no more decimals than allowed) that
// lies outside the range stays Intermediate: it may be typed on the way to
// a number in range, and is kept in the field but not committed. Qt 6's
// validator calls it Invalid and drops the keystroke (typing 150 where 99.99
// is the top would give 15); Qt 5's keeps it, and this keeps it on both.
class Number_Validator : public QDoubleValidator
{
    Q_OBJECT

public:
    explicit Number_Validator(QObject *parent);

    State validate(QString &input, int &position) const override;
};

// Whether the text is a plain decimal number as described above.
bool Plain_Number(const QString &text, bool sign_allowed, int decimals);

#endif
