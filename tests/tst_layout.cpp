// What the user sees of the dialog: every item in its cell, fonts, texts,
// tab order and how the layout follows a resize.
#include "testsupport.h"

#include "inputfields.h"
#include "tnorvale.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpacerItem>
#include <QUrl>

#include <algorithm>

namespace {

// With inner false this returns the dialog's own layout, with inner true the layout nested in row
// 0, column 1 of it. That cell must hold an item, since it is dereferenced unchecked. The dialog
// owns both grids, so the pointer is good only while the dialog lives.
QGridLayout *Grid_Of(const TNorvale &dialog, bool inner)
{
    auto *outer = qobject_cast<QGridLayout *>(dialog.layout());
    return inner ? qobject_cast<QGridLayout *>(outer->itemAtPosition(0, 1)->layout()) : outer;
}

} // namespace

// Each test function builds its own dialog, so a resize, a click or a moved focus in one test does
// not reach the next. Tests that need focus, clicks or laid-out geometry call Show_Active first;
// the others read the dialog as constructed, without showing it.
class Test_Layout : public Fresh_Home_Test
{
    Q_OBJECT

private slots:
    void Layout_Table_data();
    void Layout_Table();
    void Input_Captions_data();
    void Input_Captions();
    void Captions_In_Order();
    void Grid_Sizes();
    void Window_Texts();
    void Start_Size();
    void Tab_Order();
    void Radio_Buttons_Exclusive();
    void Taller_data();
    void Taller();
    void Wider();
    void Minimum_Size();
    void Switch_Keeps_Captions();
};

// One test row per entry of Dialog_Layout(), so an item added to the table is tested without a
// change here. The font kind travels as an int and is cast back to Font_Kind in Layout_Table.
void Test_Layout::Layout_Table_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("row_span");
    QTest::addColumn<int>("column_span");
    QTest::addColumn<int>("font");
    QTest::addColumn<QString>("text");

    // A null text is written later, by the unit display, or checked
    // elsewhere.
    for (const Layout_Item &item : Dialog_Layout()) {
        // QString() is null, while an empty text in the table gives an empty string that is not
        // null. Layout_Table skips only the null one, so a label meant to be empty is still
        // compared.
        QTest::newRow(item.Name) << QString::fromLatin1(item.Name) << QString::fromLatin1(item.Type)
                                 << item.Row_Span << item.Column_Span << static_cast<int>(item.Font)
                                 << (item.Text ? QString::fromLatin1(item.Text) : QString());
    }
}

void Test_Layout::Layout_Table()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(int, row_span);
    QFETCH(int, column_span);
    QFETCH(int, font);
    QFETCH(QString, text);

    TNorvale dialog;
    // Keeps the Latin-1 bytes alive for the pointer handed to Cell_Of.
    const QByteArray item_name = name.toLatin1();
    const Cell cell = Cell_Of(item_name.constData());
    QGridLayout *grid = Grid_Of(dialog, cell.Inner);
    QLayoutItem *item = grid->itemAtPosition(cell.Row, cell.Column);
    QVERIFY(item);

    // itemAtPosition finds an item through whichever of its cells is asked for. An item spanning
    // columns 0 to 2 is also found at column 1, but getItemPosition then reports column 0, so
    // comparing the origin proves that the item starts in its cell and does not merely cover it.
    int row = -1, column = -1, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(item), &row, &column, &rows, &columns);
    QCOMPARE(row, cell.Row);
    QCOMPARE(column, cell.Column);
    QCOMPARE(rows, row_span);
    QCOMPARE(columns, column_span);
    // Items are placed with no alignment: each fills its cell.
    QCOMPARE(int(item->alignment()), 0);

    // A spacer's type carries its policies: "spacer Expanding Minimum" splits into three words,
    // word 1 being the horizontal policy and word 2 the vertical. A policy other than those two
    // becomes "other" and fails the comparison with a readable text. A spacer has no widget, so
    // the test ends here for it.
    if (type.startsWith("spacer")) {
        QSpacerItem *spacer = item->spacerItem();
        QVERIFY(spacer);
        const QStringList policies = type.split(' ');
        auto policy_name = [](QSizePolicy::Policy policy) {
            return QString(policy == QSizePolicy::Expanding ? "Expanding"
                           : policy == QSizePolicy::Minimum ? "Minimum"
                                                            : "other");
        };
        QCOMPARE(policy_name(spacer->sizePolicy().horizontalPolicy()), policies.at(1));
        QCOMPARE(policy_name(spacer->sizePolicy().verticalPolicy()), policies.at(2));
        QCOMPARE(spacer->sizeHint(), QSize(0, 0));
        return;
    }
    // The nested grid is a layout item without a widget, so it must leave before the widget checks
    // below.
    if (type == "QGridLayout") {
        QVERIFY(qobject_cast<QGridLayout *>(item->layout()));
        return;
    }

    QWidget *widget = item->widget();
    QVERIFY(widget);
    // className() gives the exact class, so a subclass with its own Q_OBJECT fails here although
    // qobject_cast would accept it.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), type);
    QCOMPARE(widget->parentWidget(), &dialog);
    // The widgets carry no object name, so findChild with a name from the table would not find
    // them; they are reached through their cells.
    QVERIFY(widget->objectName().isEmpty());

    // Each kind is checked against the application's font and not against fixed values where
    // platforms differ. Only the stretch, the medium weight, the italics and the footer's 8 points
    // are fixed.
    switch (static_cast<Font_Kind>(font)) {
    case Font_Kind::Emphasis:
        QCOMPARE(widget->font().stretch(), 105);
        // Medium: 57 on Qt 5's weight scale (the reference), 500 on Qt 6's.
        QCOMPARE(static_cast<int>(widget->font().weight()), static_cast<int>(QFont::Medium));
        QCOMPARE(widget->font().pointSize(), QApplication::font().pointSize());
        QVERIFY(!widget->font().italic());
        break;
    case Font_Kind::Footer:
        QCOMPARE(widget->font().pointSize(), 8);
        QVERIFY(widget->font().italic());
        QCOMPARE(static_cast<int>(widget->font().weight()),
                 static_cast<int>(QApplication::font().weight()));
        break;
    case Font_Kind::Default:
        QCOMPARE(widget->font(), QApplication::font());
        break;
    // This kind makes no demand on the font.
    case Font_Kind::None:
        break;
    }

    // The order of these casts matters: QLabel derives from QFrame, so with the QFrame branch
    // first a label would be tested as a separator line.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (!text.isNull())
            QCOMPARE(label->text(), text);
    } else if (auto *button = qobject_cast<QRadioButton *>(widget)) {
        QCOMPARE(button->text(), text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        QCOMPARE(int(edit->alignment()), int(Qt::AlignCenter));
        // Compares both ways: the two results must be read-only, and every other line edit must
        // not be.
        QCOMPARE(edit->isReadOnly(), name == "Correction_Edit" || name == "Expected_Length_Edit");
    } else if (auto *line = qobject_cast<QFrame *>(widget)) {
        QCOMPARE(line->frameShape(), QFrame::HLine);
        QCOMPARE(line->frameShadow(), QFrame::Sunken);
    }
}

// The texts are written out here and not taken from the layout table, so a wrong caption in the
// table is caught too.
void Test_Layout::Input_Captions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("emphasised");

    // The one caption without a colon is the window as its users know it.
    QTest::newRow("axis temperature") << "Axis_Temp_Caption"
                                      << "Axis Temperature:" << false;
    QTest::newRow("axis coefficient") << "Axis_CTE_Caption"
                                      << "Axis Expansion Coefficient" << false;
    QTest::newRow("part temperature") << "Part_Temp_Caption"
                                      << "Part Temperature:" << false;
    QTest::newRow("part coefficient") << "Part_CTE_Caption"
                                      << "Part Expansion Coefficient:" << false;
    QTest::newRow("nominal length") << "Nominal_Length_Caption"
                                    << "Nominal Measurement Length:" << true;
}

void Test_Layout::Input_Captions()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(bool, emphasised);

    TNorvale dialog;
    auto *label = qobject_cast<QLabel *>(Widget_At(dialog, qPrintable(caption)));
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    // The field and its unit suffix beside the caption share its font.
    const Cell cell = Cell_Of(qPrintable(caption));
    // Columns 0 to 2 are the caption, the field and the suffix. The two comparisons exclude each
    // other: an emphasised row needs stretch 105 and a font unlike the application's, a plain row
    // needs exactly the application's font.
    for (int column = 0; column < 3; ++column) {
        QWidget *widget = Grid_Of(dialog, true)->itemAtPosition(cell.Row, column)->widget();
        QCOMPARE(widget->font().stretch() == 105, emphasised);
        QCOMPARE(widget->font() == QApplication::font(), !emphasised);
    }
}

void Test_Layout::Captions_In_Order()
{
    // Top to bottom, as the user reads them; the information text below
    // them has a test of its own.
    TNorvale dialog;
    QGridLayout *grid = Grid_Of(dialog, true);
    QStringList captions;
    // Column 0 also has an empty cell and items that are no labels. A missing item, or one without
    // a widget, ends as a null label and is skipped. Word wrap is what tells the information text
    // from the captions.
    for (int row = 0; row < grid->rowCount(); ++row) {
        QLayoutItem *item = grid->itemAtPosition(row, 0);
        auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
        if (label && !label->wordWrap())
            captions << label->text();
    }
    QCOMPARE(captions, (QStringList{"Units:", "Axis Temperature:", "Axis Expansion Coefficient",
                                    "Part Temperature:", "Part Expansion Coefficient:",
                                    "Nominal Measurement Length:", "Correction:",
                                    "Expected Measurement Length:"}));
}

void Test_Layout::Grid_Sizes()
{
    TNorvale dialog;
    // The outer grid is two rows by three columns; the form is nested in its cell at row 0, column
    // 1.
    QCOMPARE(Grid_Of(dialog, false)->rowCount(), 2);
    QCOMPARE(Grid_Of(dialog, false)->columnCount(), 3);
    // The inner grid ends with the spacer below the information text.
    QCOMPARE(Grid_Of(dialog, true)->rowCount(), Lower_Info_Spacer_Row() + 1);
    QCOMPARE(Grid_Of(dialog, true)->columnCount(), 3);
    // The cells that stay empty.
    QVERIFY(!Grid_Of(dialog, true)->itemAtPosition(0, 2));
    QVERIFY(!Grid_Of(dialog, true)->itemAtPosition(1, 0));
    QVERIFY(!Grid_Of(dialog, true)->itemAtPosition(1, 2));
    // count() counts items, not cells, so an item spanning several columns counts once.
    QCOMPARE(Grid_Of(dialog, false)->count(), 4);
    // Nothing in the inner grid but the items of the layout table.
    const auto inner_items = std::count_if(Dialog_Layout().cbegin(), Dialog_Layout().cend(),
                                           [](const Layout_Item &item) {
                                               return item.Where.Inner;
                                           });
    // Layout_Table proves that each listed item is in its cell; equal counts then prove that the
    // grid holds nothing beyond the list.
    QCOMPARE(Grid_Of(dialog, true)->count(), int(inner_items));
    QCOMPARE(dialog.findChildren<QRadioButton *>().size(), 2);
}

void Test_Layout::Window_Texts()
{
    TNorvale dialog;
    QCOMPARE(dialog.windowTitle(), QString("Norvale Version 1.0"));
    auto *information = qobject_cast<QLabel *>(Widget_At(dialog, "Information_Label"));
    QCOMPARE(information->text(),
             QString("<html><head/><body><p><span style=\" font-weight:600;\">Information:</span>"
                     "  This utility calculates the expected measurement length from a nominal "
                     "length knowing the temperature of the CMM axis and part and the expansion "
                     "coefficient of the CMM axis and part.</p></body></html>"));
    QCOMPARE(information->text().size(), 275);
    QVERIFY(information->wordWrap());
    // With AutoText the label itself recognises the tags and shows the text as rich text.
    QCOMPARE(information->textFormat(), Qt::AutoText);

    auto *footer = qobject_cast<QLabel *>(Widget_At(dialog, "Footer_Label"));
    // One line naming the maker and a web address, whole within the window.
    const QString notice = footer->text();
    QVERIFY(!notice.contains('\n'));
    // Splitting at single spaces leaves an empty string for each extra space in a row. They are
    // removed so that the word count below counts real words.
    QStringList words = notice.split(' ');
    words.removeAll(QString());
    QVERIFY(std::any_of(words.cbegin(), words.cend(), [](const QString &word) {
        // A plain word also parses as a valid relative URL, so validity alone proves nothing; the
        // scheme and the host make it a web address. The prefix test lets both http and https
        // pass.
        const QUrl address(word, QUrl::StrictMode);
        return address.isValid() && address.scheme().startsWith("http") &&
               !address.host().isEmpty();
    }));
    // At least two words must stand beside the address.
    QVERIFY(words.size() > 2);
    QVERIFY(footer->sizeHint().width() <= dialog.width());

    auto *background = qobject_cast<QLabel *>(Widget_At(dialog, "Background_Label"));
    // The minimum equals the picture's size checked below, so the layout cannot squeeze the label
    // until the picture is cut.
    QCOMPARE(background->minimumSize(), QSize(359, 504));
    QCOMPARE(int(background->alignment()), int(Qt::AlignLeft | Qt::AlignTop));
#if QT_VERSION >= QT_VERSION_CHECK(5, 15, 0)
    // The overload returning by value exists from Qt 5.15 on; older versions only return a
    // pointer.
    const QPixmap picture = background->pixmap(Qt::ReturnByValue);
#else
    const QPixmap picture = *background->pixmap();
#endif
    QCOMPARE(picture.size(), QSize(359, 504));
}

void Test_Layout::Start_Size()
{
    TNorvale dialog;
    // Read before the dialog is shown, so the size must come from its construction.
    QCOMPARE(dialog.size(), QSize(851, 585));
}

void Test_Layout::Tab_Order()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    // The unit choice, the inputs in their order, the results.
    QStringList chain{"Metric_Button", "Imperial_Button"};
    for (const char *field : Input_Fields)
        chain << QString::fromLatin1(field);
    chain << "Correction_Edit"
          << "Expected_Length_Edit";
    // The focus chain as set...
    QWidget *widget = Widget_At(dialog, "Metric_Button");
    // Starts at 1 because the walk begins on the chain's first widget. Labels and other widgets
    // without a focus policy are part of Qt's focus chain as well, so the inner loop steps over
    // them to the next one that can take focus.
    for (int i = 1; i < chain.size(); ++i) {
        do
            widget = widget->nextInFocusChain();
        while (widget->focusPolicy() == Qt::NoFocus);
        QVERIFY2(widget == Widget_At(dialog, qPrintable(chain.at(i))), qPrintable(chain.at(i)));
    }
    // ...and as Tab walks it. Of the two radio buttons only the checked one
    // takes Tab; the read-only results are reached too.
    Click(Widget_At(dialog, "Metric_Button"));
    QCOMPARE(QApplication::focusWidget(), Widget_At(dialog, "Metric_Button"));
    // Starts at 2: from the checked Metric_Button, Tab passes over Imperial_Button to the first
    // input. The key goes to whichever widget has focus at that moment, so one wrong step shows at
    // once.
    for (int i = 2; i < chain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Widget_At(dialog, qPrintable(chain.at(i))));
    }
}

void Test_Layout::Radio_Buttons_Exclusive()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    auto *metric = qobject_cast<QRadioButton *>(Widget_At(dialog, "Metric_Button"));
    auto *imperial = qobject_cast<QRadioButton *>(Widget_At(dialog, "Imperial_Button"));
    // Both buttons are checked at every step, so neither "both on" nor "both off" can pass. This
    // first check also fixes metric as the choice at the start.
    QVERIFY(metric->isChecked() && !imperial->isChecked());
    Click(imperial);
    QVERIFY(!metric->isChecked() && imperial->isChecked());
    Click(metric);
    QVERIFY(metric->isChecked() && !imperial->isChecked());
}

// The first row keeps the start height, so the same rules are checked on the dialog as it opens.
void Test_Layout::Taller_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("start height, 585") << 585;
    QTest::newRow("taller, 800") << 800;
    QTest::newRow("twice as tall, 1200") << 1200;
}

void Test_Layout::Taller()
{
    QFETCH(int, height);

    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    // Measured before the resize, as the heights that must not change.
    const int footer_height = Widget_At(dialog, "Footer_Label")->height();
    const int field_height = Widget_At(dialog, "Axis_Temp_Edit")->height();
    dialog.resize(851, height);
    // Applies a pending layout at once, so the geometry below can be read without waiting for
    // events.
    dialog.layout()->activate();

    QWidget *footer = Widget_At(dialog, "Footer_Label");
    QCOMPARE(footer->height(), footer_height);
    QCOMPARE(Widget_At(dialog, "Axis_Temp_Edit")->height(), field_height);
    // The footer stays at the bottom, the picture row takes the rest.
    QVERIFY(dialog.height() - footer->geometry().bottom() < 30);
    const QRect upper = Item_At(dialog, "Upper_Info_Spacer")->geometry();
    const QRect lower = Item_At(dialog, "Lower_Info_Spacer")->geometry();
    // The two spacers share the spare height equally; an odd number of pixels leaves them one
    // apart.
    QVERIFY2(qAbs(upper.height() - lower.height()) <= 1,
             qPrintable(QString("%1 / %2").arg(upper.height()).arg(lower.height())));
    QVERIFY(upper.height() > 0);
    // With equal spacers around it, the information text stays centred in the space it shares with
    // them.
    QVERIFY(Widget_At(dialog, "Information_Label")->geometry().top() >= upper.bottom());
}

void Test_Layout::Wider()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QWidget *background = Widget_At(dialog, "Background_Label");
    const QRect picture = background->geometry();
    // The width to compare with must be taken before the resize.
    const int spacer_width = Item_At(dialog, "Right_Spacer")->geometry().width();
    // 600 pixels wider than the start width of 851, at the same height, so a change can only come
    // from the width.
    dialog.resize(1451, 585);
    dialog.layout()->activate();

    QCOMPARE(background->geometry(), picture);
    // The picture keeps its place and width; the spacer takes a share of the
    // new space, to the right of the form (how large a share depends on the
    // fonts' widths, which differ between platforms).
    const int wider = Item_At(dialog, "Right_Spacer")->geometry().width();
    // At least 100 of the 600 new pixels must go to the spacer; the message gives the widths, as
    // the share differs by platform.
    QVERIFY2(
        wider > spacer_width + 100,
        qPrintable(
            QString("%1 -> %2, dialog %3 wide").arg(spacer_width).arg(wider).arg(dialog.width())));
    QVERIFY(Item_At(dialog, "Right_Spacer")->geometry().left() >
            Item_At(dialog, "Inner_Grid")->geometry().right());
    // The separator line runs across the whole form and must grow with it.
    QCOMPARE(Widget_At(dialog, "Units_Separator")->width(),
             Item_At(dialog, "Inner_Grid")->geometry().width());
}

void Test_Layout::Minimum_Size()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    // Far below what the content needs: the layout's minimum size stops the window from getting
    // that small.
    dialog.resize(10, 10);
    dialog.layout()->activate();
    const int form_width = Item_At(dialog, "Inner_Grid")->minimumSize().width();
    const int footer_height = Widget_At(dialog, "Footer_Label")->minimumSizeHint().height();
    // The picture and the form stand side by side, so their widths add up; the picture and the
    // footer stand one above the other, so their heights do. Margins and spacing come on top,
    // hence "at least".
    QVERIFY(dialog.width() >= 359 + form_width);
    QVERIFY(dialog.height() >= 504 + footer_height);
    QVERIFY(Widget_At(dialog, "Background_Label")->width() >= 359);
    QVERIFY(Widget_At(dialog, "Background_Label")->height() >= 504);
}

void Test_Layout::Switch_Keeps_Captions()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    // The texts are compared by position. That works because findChildren returns the labels in
    // the same order both times, as long as the switch adds, removes or reorders none.
    QStringList before;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        before << label->text();
    Click(Widget_At(dialog, "Imperial_Button"));
    QStringList after;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        after << label->text();
    int changed = 0;
    // Each label whose text differs adds one.
    for (int i = 0; i < before.size(); ++i)
        changed += before.at(i) != after.at(i);
    // Only the unit suffixes change: the inputs' and the two results'.
    QCOMPARE(changed, int(Input_Fields.size()) + 2);
    QCOMPARE(qobject_cast<QLabel *>(Widget_At(dialog, "Units_Caption"))->text(), QString("Units:"));
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class.
NORVALE_TEST_MAIN(Test_Layout)
#include "tst_layout.moc"
