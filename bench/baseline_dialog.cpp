#include "baseline_dialog.h"

#include "dialogtexts.h"
#include "inputfields.h"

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
    QString Caption;
    QString Metric_Value;
    QString Metric_Units;
    QString Imperial_Value;
    QString Imperial_Units;
    int Row;
    bool Line_Above;
    bool Emphasised;
    bool Read_Only;
};

// The texts the program shows at a first start, in metric and in imperial:
// the inputs from the input table, then the two results.
QVector<Form_Row> Make_Rows()
{
    QVector<Form_Row> rows;
    for (const Input_Field &field : Input_Table())
        rows.append({QString::fromUtf8(field.Caption), Field_Text(field, field.Default, true),
                     QString::fromUtf8(Unit_Text(field.Units, true)),
                     Field_Text(field, field.Default, false),
                     QString::fromUtf8(Unit_Text(field.Units, false)), field.Row, field.Line_Above,
                     field.Emphasised, false});
    const QString millimetres = QString::fromUtf8(Unit_Text(Unit_Kind::Length, true));
    const QString inches = QString::fromUtf8(Unit_Text(Unit_Kind::Length, false));
    rows.append({QStringLiteral("Correction:"), QStringLiteral("0.000"), millimetres,
                 QStringLiteral("0.00000"), inches, Correction_Row(), false, true, true});
    rows.append({QStringLiteral("Expected Measurement Length:"), QStringLiteral("1000.000"),
                 millimetres, QStringLiteral("39.37008"), inches, Expected_Length_Row(), false,
                 true, true});
    return rows;
}

const QVector<Form_Row> &Rows()
{
    static const QVector<Form_Row> rows = Make_Rows();
    return rows;
}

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
    const QFont footer_font = Footer_Font();
    const QFont emphasis_font = Emphasis_Font();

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
    for (const Form_Row &form_row : Rows()) {
        if (form_row.Line_Above)
            inner->addWidget(Separator(this), form_row.Row - 1, 0, 1, 3);
        auto *caption = new QLabel(form_row.Caption, this);
        auto *edit = new QLineEdit(form_row.Metric_Value, this);
        edit->setAlignment(Qt::AlignCenter);
        edit->setReadOnly(form_row.Read_Only);
        auto *units = new QLabel(form_row.Metric_Units, this);
        Fields << edit;
        Unit_Labels << units;
        if (form_row.Emphasised) {
            caption->setFont(emphasis_font);
            edit->setFont(emphasis_font);
            units->setFont(emphasis_font);
        }
        inner->addWidget(caption, form_row.Row, 0);
        inner->addWidget(edit, form_row.Row, 1);
        inner->addWidget(units, form_row.Row, 2);
    }
    inner->addWidget(Separator(this), Results_Separator_Row(), 0, 1, 3);
    inner->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                   Upper_Info_Spacer_Row(), 0, 1, 3);
    auto *information = new QLabel(QString::fromUtf8(Information_Text), this);
    information->setWordWrap(true);
    inner->addWidget(information, Information_Row(), 0, 1, 3);
    inner->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                   Lower_Info_Spacer_Row(), 0, 1, 3);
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
        Fields[row]->setText(metric ? Rows()[row].Metric_Value : Rows()[row].Imperial_Value);
        Unit_Labels[row]->setText(metric ? Rows()[row].Metric_Units : Rows()[row].Imperial_Units);
    }
}
