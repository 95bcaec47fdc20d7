#include "tnorvale.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QSpacerItem>

namespace {

const QString Information_Text = QStringLiteral(
    "<html><head/><body><p><span style=\" font-weight:600;\">Information:</span>  This utility "
    "calculates the expected measurement length from a nominal length knowing the temperature "
    "of the CMM axis and part and the expansion coefficient of the CMM axis and part.</p></body></html>");

const QString Footer_Text = QStringLiteral(
    "Norvale 1.0 \u00A9 2026 the Norvale developers \u2014 https://norvale.example");

QLineEdit *Make_Edit(QWidget *parent, bool read_only = false)
{
    auto *edit = new QLineEdit(parent);
    edit->setAlignment(Qt::AlignCenter);
    edit->setReadOnly(read_only);
    return edit;
}

QFrame *Make_Separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel *Make_Label(QWidget *parent, const QString &text = QString(), const QFont *font = nullptr)
{
    auto *label = new QLabel(text, parent);
    if (font)
        label->setFont(*font);
    return label;
}

} // namespace

void TNorvale::Build_Widgets(const QFont &Emphasis_Font, const QFont &Footer_Font)
{
    // Captions and fixed texts are given as each widget is made; only the
    // unit suffixes and the fields change later.
    setWindowTitle(QStringLiteral("Norvale Version 1.0"));
    resize(851, 585);

    auto *Outer_Grid = new QGridLayout(this);

    Background_Label = new QLabel(this);
    Background_Label->setMinimumSize(359, 504);
    Background_Label->setPixmap(QPixmap(QStringLiteral(":/gui/background.png")));
    Background_Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Outer_Grid->addWidget(Background_Label, 0, 0, 1, 1);

    auto *Inner_Grid = new QGridLayout();

    Inner_Grid->addWidget(Make_Label(this, QStringLiteral("Units:")), 0, 0, 1, 1);
    Metric_Button = new QRadioButton(QStringLiteral("Metric"), this);
    Inner_Grid->addWidget(Metric_Button, 0, 1, 1, 1);
    Imperial_Button = new QRadioButton(QStringLiteral("Imperial"), this);
    Inner_Grid->addWidget(Imperial_Button, 1, 1, 1, 1);
    Inner_Grid->addWidget(Make_Separator(this), 2, 0, 1, 3);      // Units_Separator

    Inner_Grid->addWidget(Make_Label(this, QStringLiteral("Axis Temperature:")), 3, 0, 1, 1);
    Axis_Temp_Edit = Make_Edit(this);
    Inner_Grid->addWidget(Axis_Temp_Edit, 3, 1, 1, 1);
    Axis_Temp_Units = Make_Label(this);
    Inner_Grid->addWidget(Axis_Temp_Units, 3, 2, 1, 1);

    Inner_Grid->addWidget(Make_Label(this, QStringLiteral("Axis Expansion Coefficient")), 4, 0, 1, 1);
    Axis_CTE_Edit = Make_Edit(this);
    Inner_Grid->addWidget(Axis_CTE_Edit, 4, 1, 1, 1);
    Axis_CTE_Units = Make_Label(this);
    Inner_Grid->addWidget(Axis_CTE_Units, 4, 2, 1, 1);

    Inner_Grid->addWidget(Make_Label(this, QStringLiteral("Part Temperature:")), 5, 0, 1, 1);
    Part_Temp_Edit = Make_Edit(this);
    Inner_Grid->addWidget(Part_Temp_Edit, 5, 1, 1, 1);
    Part_Temp_Units = Make_Label(this);
    Inner_Grid->addWidget(Part_Temp_Units, 5, 2, 1, 1);

    Inner_Grid->addWidget(Make_Label(this, QStringLiteral("Part Expansion Coefficient:")), 6, 0, 1, 1);
    Part_CTE_Edit = Make_Edit(this);
    Inner_Grid->addWidget(Part_CTE_Edit, 6, 1, 1, 1);
    Part_CTE_Units = Make_Label(this);
    Inner_Grid->addWidget(Part_CTE_Units, 6, 2, 1, 1);

    Inner_Grid->addWidget(Make_Separator(this), 7, 0, 1, 3);      // Inputs_Separator

    Inner_Grid->addWidget(Make_Label(this, QStringLiteral("Nominal Measurement Length:"), &Emphasis_Font),
                        8, 0, 1, 1);
    Nominal_Length_Edit = Make_Edit(this);
    Nominal_Length_Edit->setFont(Emphasis_Font);
    Inner_Grid->addWidget(Nominal_Length_Edit, 8, 1, 1, 1);
    Nominal_Length_Units = Make_Label(this, QString(), &Emphasis_Font);
    Inner_Grid->addWidget(Nominal_Length_Units, 8, 2, 1, 1);

    Inner_Grid->addWidget(Make_Label(this, QStringLiteral("Correction:"), &Emphasis_Font),
                        9, 0, 1, 1);
    Correction_Edit = Make_Edit(this, true);
    Correction_Edit->setFont(Emphasis_Font);
    Inner_Grid->addWidget(Correction_Edit, 9, 1, 1, 1);
    Correction_Units = Make_Label(this, QString(), &Emphasis_Font);
    Inner_Grid->addWidget(Correction_Units, 9, 2, 1, 1);

    Inner_Grid->addWidget(Make_Label(this, QStringLiteral("Expected Measurement Length:"), &Emphasis_Font),
                        10, 0, 1, 1);
    Expected_Length_Edit = Make_Edit(this, true);
    Expected_Length_Edit->setFont(Emphasis_Font);
    Inner_Grid->addWidget(Expected_Length_Edit, 10, 1, 1, 1);
    Expected_Length_Units = Make_Label(this, QString(), &Emphasis_Font);
    Inner_Grid->addWidget(Expected_Length_Units, 10, 2, 1, 1);

    Inner_Grid->addWidget(Make_Separator(this), 11, 0, 1, 3);     // Results_Separator
    Inner_Grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                        12, 0, 1, 3);                             // Upper_Info_Spacer
    auto *Information_Label = Make_Label(this, Information_Text);
    Information_Label->setWordWrap(true);
    Inner_Grid->addWidget(Information_Label, 13, 0, 1, 3);
    Inner_Grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                        14, 0, 1, 3);                             // Lower_Info_Spacer

    Outer_Grid->addLayout(Inner_Grid, 0, 1, 1, 1);
    Outer_Grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum),
                        0, 2, 1, 1);                              // Right_Spacer
    auto *Footer_Label = Make_Label(this, Footer_Text, &Footer_Font);
    Outer_Grid->addWidget(Footer_Label, 1, 0, 1, 3);

    setTabOrder(Metric_Button, Imperial_Button);
    setTabOrder(Imperial_Button, Axis_Temp_Edit);
    setTabOrder(Axis_Temp_Edit, Axis_CTE_Edit);
    setTabOrder(Axis_CTE_Edit, Part_Temp_Edit);
    setTabOrder(Part_Temp_Edit, Part_CTE_Edit);
    setTabOrder(Part_CTE_Edit, Nominal_Length_Edit);
    setTabOrder(Nominal_Length_Edit, Correction_Edit);
    setTabOrder(Correction_Edit, Expected_Length_Edit);
}
