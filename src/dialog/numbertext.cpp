#include "numbertext.h"

#include <QString>

QString Number_Text(double value, int decimals)
{
    // "%1" (not "%L1") formats with the C locale.
    return QStringLiteral("%1").arg(value, 0, 'f', decimals, QLatin1Char(' '));
}

double Number_Value(const QString &text)
{
    return text.toDouble();
}
