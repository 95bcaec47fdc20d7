#ifndef NORVALE_WHOLENUMBERSELECTION_H
#define NORVALE_WHOLENUMBERSELECTION_H

#include <QObject>

// A double click in a result field selects the whole number, its sign and
// decimals with it, to be copied into another program. A line edit's own
// double click selects a word, which stops at the point and the minus.
class Whole_Number_Selection : public QObject
{
    Q_OBJECT

public:
    explicit Whole_Number_Selection(QObject *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif
