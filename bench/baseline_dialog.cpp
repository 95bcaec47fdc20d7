#include "baseline_dialog.h"

#include "dialogtexts.h"
#include "units.h"

#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpacerItem>

namespace {

struct Form_Row
{
    const char *Caption;
    const char *Metric_Value;
    const char *Metric_Units;
    const char *Imperial_Value;
    const char *Imperial_Units;
    bool Emphasised;
    bool Read_Only;
};

// The texts the program shows at a first start, in metric and in imperial.
const Form_Row Rows[] = {
    {"Axis Temperature:", "20.00", Celsius_Text, "68.00", Fahrenheit_Text, false, false},
    {"Axis Expansion Coefficient", "10.0", Metric_CTE_Text, "5.6", Imperial_CTE_Text, false, false},
    {"Part Temperature:", "20.00", Celsius_Text, "68.00", Fahrenheit_Text, false, false},
    {"Part Expansion Coefficient:", "11.5", Metric_CTE_Text, "6.4", Imperial_CTE_Text, false,
     false},
    {"Nominal Measurement Length:", "1000.000", Millimetre_Text, "39.37008", Inch_Text, true,
     false},
    {"Correction:", "0.000", Millimetre_Text, "0.00000", Inch_Text, true, true},
    {"Expected Measurement Length:", "1000.000", Millimetre_Text, "39.37008", Inch_Text, true,
     true},
};

QFrame *Separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

Baseline_Dialog::Baseline_Dialog(QWidget *parent) : QDialog(parent)
{
    QFont footer_font;
    footer_font.setPointSize(8);
    footer_font.setStyle(QFont::StyleItalic);
    QFont emphasis_font;
    emphasis_font.setStretch(105);
    // Medium: 57 on Qt 5's weight scale, 500 on Qt 6's.
    emphasis_font.setWeight(QFont::Medium);

    setWindowTitle(QString::fromUtf8(Window_Title_Text));
    resize(851, 585);
    auto *outer = new QGridLayout(this);
    auto *background = new QLabel(this);
    background->setMinimumSize(359, 504);
    background->setPixmap(QIcon(QStringLiteral(":/gui/background.png")).pixmap(QSize(359, 504)));
    background->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    outer->addWidget(background, 0, 0);

    auto *inner = new QGridLayout();
    inner->addWidget(new QLabel(QStringLiteral("Units:"), this), 0, 0);
    auto *metric = new QRadioButton(QStringLiteral("Metric"), this);
    metric->setChecked(true);
    inner->addWidget(metric, 0, 1);
    inner->addWidget(new QRadioButton(QStringLiteral("Imperial"), this), 1, 1);
    inner->addWidget(Separator(this), 2, 0, 1, 3);
    int row = 3;
    for (const Form_Row &form_row : Rows) {
        if (row == 7)
            inner->addWidget(Separator(this), row++, 0, 1, 3);
        auto *caption = new QLabel(QString::fromUtf8(form_row.Caption), this);
        auto *edit = new QLineEdit(QString::fromUtf8(form_row.Metric_Value), this);
        edit->setAlignment(Qt::AlignCenter);
        edit->setReadOnly(form_row.Read_Only);
        auto *units = new QLabel(QString::fromUtf8(form_row.Metric_Units), this);
        Fields << edit;
        Unit_Labels << units;
        if (form_row.Emphasised) {
            caption->setFont(emphasis_font);
            edit->setFont(emphasis_font);
            units->setFont(emphasis_font);
        }
        inner->addWidget(caption, row, 0);
        inner->addWidget(edit, row, 1);
        inner->addWidget(units, row, 2);
        ++row;
    }
    inner->addWidget(Separator(this), 11, 0, 1, 3);
    inner->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 12, 0, 1,
                   3);
    auto *information = new QLabel(QString::fromUtf8(Information_Text), this);
    information->setWordWrap(true);
    inner->addWidget(information, 13, 0, 1, 3);
    inner->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 14, 0, 1,
                   3);
    outer->addLayout(inner, 0, 1);
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    auto *footer = new QLabel(QString::fromUtf8(Footer_Text), this);
    footer->setFont(footer_font);
    outer->addWidget(footer, 1, 0, 1, 3);

    connect(metric, &QRadioButton::toggled, this, [this](bool checked) {
        Show_Texts(checked);
    });
}

void Baseline_Dialog::Show_Texts(bool metric)
{
    for (int row = 0; row < Fields.size(); ++row) {
        Fields[row]->setText(
            QString::fromUtf8(metric ? Rows[row].Metric_Value : Rows[row].Imperial_Value));
        Unit_Labels[row]->setText(
            QString::fromUtf8(metric ? Rows[row].Metric_Units : Rows[row].Imperial_Units));
    }
}
