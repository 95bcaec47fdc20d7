#ifndef NORVALE_NUMBERTEXT_H
#define NORVALE_NUMBERTEXT_H

class QString;

// Fixed notation with exactly `decimals` decimals, a point as decimal
// separator, no group separators and no padding, whatever the locale.
QString Number_Text(double value, int decimals);

// Reads what Number_Text writes; text that is not a number reads as 0.
double Number_Value(const QString &text);

#endif
