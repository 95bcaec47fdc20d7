#ifndef NORVALE_BASELINE_DIALOG_H
#define NORVALE_BASELINE_DIALOG_H

#include <QDialog>
#include <QVector>

class QLabel;
class QLineEdit;

// What Qt itself must do for Norvale's window: the same widgets, texts and
// fonts in the same grids, with none of the program's own logic (no
// validators, settings file or arithmetic). Checking the other radio button
// sets the same texts Norvale's unit switch shows, taken from a table.
class Baseline_Dialog : public QDialog
{
public:
    explicit Baseline_Dialog(QWidget *parent = nullptr);

private:
    void Show_Texts(bool metric);

    QVector<QLineEdit *> Fields;
    QVector<QLabel *> Unit_Labels;
};

#endif
