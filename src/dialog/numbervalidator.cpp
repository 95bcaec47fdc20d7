#include "numbervalidator.h"

#include <QLocale>

Number_Validator::Number_Validator(QObject *parent) : QDoubleValidator(parent) {}

QValidator::State Number_Validator::validate(QString &input, int &position) const
{
    if (input.size() > Longest_Number_Text)
        return Invalid;
    // Pasted text arrives here whole: what a spreadsheet or another
    // program adds around a number goes, and a decimal comma reads as the
    // comma key would type it. Keys never bring white space (Number_Keys
    // refuses it), so typing is not changed by this.
    int leading = 0;
    while (leading < input.size() && input.at(leading).isSpace())
        ++leading;
    input = Number_As_Typed(input, QString(QLocale().decimalPoint()));
    position = qBound(0, position - leading, int(input.size()));
    const State state = QDoubleValidator::validate(input, position);
    if (state == Invalid && Plain_Number(input, bottom() < 0.0, decimals()))
        return Intermediate;
    return state;
}

QString Number_As_Typed(const QString &text, const QString &locale_point)
{
    QString number = text.trimmed();
    if (locale_point == QLatin1String(","))
        number.replace(QLatin1Char(','), QLatin1Char('.'));
    return number;
}

bool Plain_Number(const QString &text, bool sign_allowed, int decimals)
{
    int index = 0;
    if (!text.isEmpty() &&
        (text.at(0) == QLatin1Char('+') || (sign_allowed && text.at(0) == QLatin1Char('-'))))
        ++index;
    int digits = 0;
    int fraction = -1; // digits after the point, once there is one
    for (; index < text.size(); ++index) {
        const QChar character = text.at(index);
        if (character == QLatin1Char('.') && fraction < 0) {
            fraction = 0;
        } else if (character >= QLatin1Char('0') && character <= QLatin1Char('9')) {
            ++digits;
            if (fraction >= 0)
                ++fraction;
        } else {
            return false;
        }
    }
    return digits > 0 && fraction <= decimals;
}
