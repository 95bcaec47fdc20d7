#ifndef NORVALE_NUMBERVALIDATOR_H
#define NORVALE_NUMBERVALIDATOR_H

#include <QDoubleValidator>

// A number field's validator. A plain number (digits, at most one point,
// a sign where the range allows one, no more decimals than allowed) that
// lies outside the range stays Intermediate: it may be typed on the way to
// a number in range, and stays in the field while it is edited but is never
// committed. Qt 6's validator calls it Invalid and drops the keystroke
// (typing 150 where 99.99 is the top would give 15); Qt 5's keeps it, and
// this keeps it on both. Text pasted in is first read as typing would give
// it (Number_As_Typed). Text longer than a field takes is Invalid, so that
// an insertion that would make it so is refused whole.
class Number_Validator : public QDoubleValidator
{
    Q_OBJECT

public:
    explicit Number_Validator(QObject *parent);

    State validate(QString &input, int &position) const override;
};

// The most characters a number field takes, a line edit's usual limit.
const int Longest_Number_Text = 32767;
// Where a field's own limit cuts an insertion, far above the longest text
// so that the validator sees and refuses any insertion that makes the text
// too long; only one of more than a million characters is cut first, and
// then refused all the same (heard twice).
const int Number_Text_Cut_At = 1 << 20;

// A number's text as typing would give it: without the white space and line
// breaks around it, and with a decimal comma (where the locale writes one,
// locale_point being ",") read as the point.
QString Number_As_Typed(const QString &text, const QString &locale_point);

// Whether the text is a plain decimal number as described above.
bool Plain_Number(const QString &text, bool sign_allowed, int decimals);

#endif
