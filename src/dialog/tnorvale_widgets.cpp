#include "tnorvale.h"

#include "dialogtexts.h"

#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QSpacerItem>

const char *const Window_Title_Text = "Norvale Version 1.0";

const char *const Information_Text =
    "<html><head/><body><p><span style=\" font-weight:600;\">Information:</span>  This utility "
    "calculates the expected measurement length from a nominal length knowing the temperature "
    "of the CMM axis and part and the expansion coefficient of the CMM axis and part.</p>"
    "</body></html>";

const char *const Footer_Text =
    "Norvale 1.0 \u00A9 2026 the Norvale developers \u2014 https://norvale.example";

namespace {

QLabel *Make_Label(QWidget *parent, const char *text = "")
{
    return new QLabel(QString::fromUtf8(text), parent);
}

// The caption, without its colon, is what a screen reader says for the
// field; nothing visible (no buddy, no tool tip) comes with it.
QLineEdit *Make_Edit(QWidget *parent, const QLabel *caption)
{
    auto *edit = new QLineEdit(parent);
    edit->setAlignment(Qt::AlignCenter);
    QString name = caption->text();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    edit->setAccessibleName(name);
    return edit;
}

QFrame *Make_Separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QSpacerItem *Make_Spacer(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    return new QSpacerItem(0, 0, horizontal, vertical);
}

} // namespace

void TNorvale::Build_Widgets(const QFont &Emphasis_Font, const QFont &Footer_Font)
{
    // Captions and other fixed texts are given as each widget is made; only
    // the unit suffixes and the fields change later.
    setWindowTitle(QString::fromUtf8(Window_Title_Text));
    resize(851, 585);

    auto *Outer_Grid = new QGridLayout(this);

    Background_Label = new QLabel(this);
    Background_Label->setMinimumSize(359, 504);
    // Through QIcon, whose lookup finds the @2x picture beside the 1x one
    // and picks the one for the screen's scale; a plain QPixmap would be the
    // 1x picture blown up.
    Background_Label->setPixmap(
        QIcon(QStringLiteral(":/gui/background.png")).pixmap(QSize(359, 504)));
    Background_Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Named, so that a screen reader does not announce an unnamed picture.
    Background_Label->setAccessibleName(
        QStringLiteral("Drawing of a bridge-type coordinate measuring machine"));
    Outer_Grid->addWidget(Background_Label, 0, 0);

    auto *Inner_Grid = new QGridLayout();

    auto *Units_Caption = Make_Label(this, "Units:");
    Inner_Grid->addWidget(Units_Caption, 0, 0);
    Metric_Button = new QRadioButton(QStringLiteral("Metric"), this);
    Inner_Grid->addWidget(Metric_Button, 0, 1);
    Imperial_Button = new QRadioButton(QStringLiteral("Imperial"), this);
    Inner_Grid->addWidget(Imperial_Button, 1, 1);
    Inner_Grid->addWidget(Make_Separator(this), 2, 0, 1, 3); // Units_Separator

    auto *Axis_Temp_Caption = Make_Label(this, "Axis Temperature:");
    Inner_Grid->addWidget(Axis_Temp_Caption, 3, 0);
    Axis_Temp_Edit = Make_Edit(this, Axis_Temp_Caption);
    Inner_Grid->addWidget(Axis_Temp_Edit, 3, 1);
    Axis_Temp_Units = Make_Label(this);
    Inner_Grid->addWidget(Axis_Temp_Units, 3, 2);

    // Without the colon the other captions have: deliberate, the window as its users know it.
    auto *Axis_CTE_Caption = Make_Label(this, "Axis Expansion Coefficient");
    Inner_Grid->addWidget(Axis_CTE_Caption, 4, 0);
    Axis_CTE_Edit = Make_Edit(this, Axis_CTE_Caption);
    Inner_Grid->addWidget(Axis_CTE_Edit, 4, 1);
    Axis_CTE_Units = Make_Label(this);
    Inner_Grid->addWidget(Axis_CTE_Units, 4, 2);

    auto *Part_Temp_Caption = Make_Label(this, "Part Temperature:");
    Inner_Grid->addWidget(Part_Temp_Caption, 5, 0);
    Part_Temp_Edit = Make_Edit(this, Part_Temp_Caption);
    Inner_Grid->addWidget(Part_Temp_Edit, 5, 1);
    Part_Temp_Units = Make_Label(this);
    Inner_Grid->addWidget(Part_Temp_Units, 5, 2);

    auto *Part_CTE_Caption = Make_Label(this, "Part Expansion Coefficient:");
    Inner_Grid->addWidget(Part_CTE_Caption, 6, 0);
    Part_CTE_Edit = Make_Edit(this, Part_CTE_Caption);
    Inner_Grid->addWidget(Part_CTE_Edit, 6, 1);
    Part_CTE_Units = Make_Label(this);
    Inner_Grid->addWidget(Part_CTE_Units, 6, 2);

    Inner_Grid->addWidget(Make_Separator(this), 7, 0, 1, 3); // Inputs_Separator

    auto *Nominal_Length_Caption = Make_Label(this, "Nominal Measurement Length:");
    Inner_Grid->addWidget(Nominal_Length_Caption, 8, 0);
    Nominal_Length_Edit = Make_Edit(this, Nominal_Length_Caption);
    Inner_Grid->addWidget(Nominal_Length_Edit, 8, 1);
    Nominal_Length_Units = Make_Label(this);
    Inner_Grid->addWidget(Nominal_Length_Units, 8, 2);

    auto *Correction_Caption = Make_Label(this, "Correction:");
    Inner_Grid->addWidget(Correction_Caption, 9, 0);
    Correction_Edit = Make_Edit(this, Correction_Caption);
    Correction_Edit->setReadOnly(true);
    Inner_Grid->addWidget(Correction_Edit, 9, 1);
    Correction_Units = Make_Label(this);
    Inner_Grid->addWidget(Correction_Units, 9, 2);

    auto *Expected_Length_Caption = Make_Label(this, "Expected Measurement Length:");
    Inner_Grid->addWidget(Expected_Length_Caption, 10, 0);
    Expected_Length_Edit = Make_Edit(this, Expected_Length_Caption);
    Expected_Length_Edit->setReadOnly(true);
    Inner_Grid->addWidget(Expected_Length_Edit, 10, 1);
    Expected_Length_Units = Make_Label(this);
    Inner_Grid->addWidget(Expected_Length_Units, 10, 2);

    // The length and the two results stand out from the other rows.
    const QList<QWidget *> emphasised{
        Nominal_Length_Caption,  Nominal_Length_Edit,  Nominal_Length_Units,
        Correction_Caption,      Correction_Edit,      Correction_Units,
        Expected_Length_Caption, Expected_Length_Edit, Expected_Length_Units};
    for (QWidget *widget : emphasised)
        widget->setFont(Emphasis_Font);

    Inner_Grid->addWidget(Make_Separator(this), 11, 0, 1, 3); // Results_Separator
    // Equal spacers above and below keep the information text centred in
    // the free height.
    Inner_Grid->addItem(Make_Spacer(QSizePolicy::Minimum, QSizePolicy::Expanding), 12, 0, 1, 3);
    auto *Information_Label = Make_Label(this, Information_Text);
    Information_Label->setWordWrap(true);
    Inner_Grid->addWidget(Information_Label, 13, 0, 1, 3);
    Inner_Grid->addItem(Make_Spacer(QSizePolicy::Minimum, QSizePolicy::Expanding), 14, 0, 1, 3);

    Outer_Grid->addLayout(Inner_Grid, 0, 1);
    Outer_Grid->addItem(Make_Spacer(QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    auto *Footer_Label = Make_Label(this, Footer_Text);
    Footer_Label->setFont(Footer_Font);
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
