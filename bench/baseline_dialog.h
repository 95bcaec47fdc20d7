#ifndef NORVALE_BASELINE_DIALOG_H
#define NORVALE_BASELINE_DIALOG_H

#include <QDialog>

// What Qt itself must do for Norvale's window: the same widgets, texts and
// fonts in the same grids, with none of the program's own logic (no
// validators, settings file, unit display or connections).
class Baseline_Dialog : public QDialog
{
public:
    explicit Baseline_Dialog(QWidget *parent = nullptr);
};

#endif
