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

QFont Footer_Font()
{
    QFont font;
    font.setPointSize(8);
    font.setStyle(QFont::StyleItalic);
    return font;
}

QFont Emphasis_Font()
{
    QFont font;
    font.setStretch(105);
    // Medium: 57 on Qt 5's weight scale, 500 on Qt 6's.
    font.setWeight(QFont::Medium);
    return font;
}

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

void TNorvale::Build_Widgets(const QFont &emphasis_font, const QFont &footer_font)
{
    // Captions and other fixed texts are given as each widget is made; only
    // the unit suffixes and the fields change later.
    setWindowTitle(QString::fromUtf8(Window_Title_Text));
    resize(851, 585);

    auto *outer_grid = new QGridLayout(this);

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
    outer_grid->addWidget(Background_Label, 0, 0);

    auto *inner_grid = new QGridLayout();

    auto *units_caption = Make_Label(this, "Units:");
    inner_grid->addWidget(units_caption, 0, 0);
    Metric_Button = new QRadioButton(QStringLiteral("Metric"), this);
    inner_grid->addWidget(Metric_Button, 0, 1);
    Imperial_Button = new QRadioButton(QStringLiteral("Imperial"), this);
    inner_grid->addWidget(Imperial_Button, 1, 1);
    inner_grid->addWidget(Make_Separator(this), 2, 0, 1, 3); // Units_Separator

    // The inputs and the results, each a caption, a field and its unit
    // suffix; the length and the results stand out from the other rows.
    const auto add_row = [this, inner_grid, &emphasis_font](int row, const char *caption_text,
                                                            bool emphasised, QLineEdit *&edit,
                                                            QLabel *&units) {
        auto *caption = Make_Label(this, caption_text);
        inner_grid->addWidget(caption, row, 0);
        edit = Make_Edit(this, caption);
        inner_grid->addWidget(edit, row, 1);
        units = Make_Label(this);
        inner_grid->addWidget(units, row, 2);
        if (emphasised) {
            for (QWidget *widget : std::initializer_list<QWidget *>{caption, edit, units})
                widget->setFont(emphasis_font);
        }
    };
    for (int input = 0; input < Input_Count; ++input) {
        const Input_Field &field = Input_Table()[input];
        if (field.Line_Above)
            inner_grid->addWidget(Make_Separator(this), field.Row - 1, 0, 1, 3); // Inputs_Separator
        add_row(field.Row, field.Caption, field.Emphasised, Inputs[input].Edit,
                Inputs[input].Units);
    }
    add_row(Correction_Row(), "Correction:", true, Correction_Edit, Correction_Units);
    Correction_Edit->setReadOnly(true);
    add_row(Expected_Length_Row(), "Expected Measurement Length:", true, Expected_Length_Edit,
            Expected_Length_Units);
    Expected_Length_Edit->setReadOnly(true);

    inner_grid->addWidget(Make_Separator(this), Results_Separator_Row(), 0, 1, 3);
    // Equal spacers above and below keep the information text centred in
    // the free height.
    inner_grid->addItem(Make_Spacer(QSizePolicy::Minimum, QSizePolicy::Expanding),
                        Upper_Info_Spacer_Row(), 0, 1, 3);
    auto *information_label = Make_Label(this, Information_Text);
    information_label->setWordWrap(true);
    inner_grid->addWidget(information_label, Information_Row(), 0, 1, 3);
    inner_grid->addItem(Make_Spacer(QSizePolicy::Minimum, QSizePolicy::Expanding),
                        Lower_Info_Spacer_Row(), 0, 1, 3);

    outer_grid->addLayout(inner_grid, 0, 1);
    outer_grid->addItem(Make_Spacer(QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    auto *footer_label = Make_Label(this, Footer_Text);
    footer_label->setFont(footer_font);
    outer_grid->addWidget(footer_label, 1, 0, 1, 3);

    // The focus chain: the unit choice, the inputs in the table's order,
    // then the results.
    QWidget *previous = Imperial_Button;
    setTabOrder(Metric_Button, Imperial_Button);
    for (const Input_Members &input : Inputs) {
        setTabOrder(previous, input.Edit);
        previous = input.Edit;
    }
    setTabOrder(previous, Correction_Edit);
    setTabOrder(Correction_Edit, Expected_Length_Edit);
}
