// Construction and destruction of the dialog.
#include "testsupport.h"

#include "tnorvale.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPointer>
#include <QValidator>

// Qt's hook for signal and slot tracing (QtCore's, as Qt Test's signal
// dumper uses it): called on every slot reached through a signal. The
// names are Qt's.
// NOLINTBEGIN(readability-identifier-naming)
struct QSignalSpyCallbackSet
{
    using Begin_Callback = void (*)(QObject *, int, void **);
    using End_Callback = void (*)(QObject *, int);
    Begin_Callback signal_begin_callback;
    Begin_Callback slot_begin_callback;
    End_Callback signal_end_callback;
    End_Callback slot_end_callback;
};
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet *callback_set);
// NOLINTEND(readability-identifier-naming)

namespace {

QStringList *Slots_Run = nullptr;

void Slot_Begins(QObject *receiver, int method_index, void **)
{
    if (Slots_Run && qobject_cast<TNorvale *>(receiver))
        *Slots_Run << QString::fromLatin1(receiver->metaObject()->method(method_index).name());
}

} // namespace

class Test_Lifecycle : public Fresh_Home_Test
{
    Q_OBJECT

private slots:
    void Parent_And_Flags_Passed_On();
    void Deleting_Removes_Everything();
    void Validators_Belong_To_Dialog();
    void Exactly_Six_Slots();
    void No_Slot_Runs_While_Built_data();
    void No_Slot_Runs_While_Built();
    void Missing_Pictures();
};

void Test_Lifecycle::Parent_And_Flags_Passed_On()
{
    QWidget owner;
    auto *dialog = new TNorvale(&owner, Qt::Tool);
    QCOMPARE(dialog->parentWidget(), &owner);
    QVERIFY(dialog->windowFlags().testFlag(Qt::Tool));
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->isModal());
}

void Test_Lifecycle::Deleting_Removes_Everything()
{
    // Found through the layout and the fields, not through the dialog's
    // children: an object with another owner, or none, would outlive it.
    auto *dialog = new TNorvale;
    QList<QPointer<QObject>> owned;
    // Every widget and layout of the layout table; spacers are no objects.
    for (const Layout_Item &entry : Dialog_Layout()) {
        QLayoutItem *item = Item_At(*dialog, entry.Name);
        QVERIFY2(item, entry.Name);
        if (item->spacerItem())
            continue;
        owned << (item->widget() ? static_cast<QObject *>(item->widget())
                                 : static_cast<QObject *>(item->layout()));
    }
    owned << dialog->layout();
    for (const char *name : Input_Fields)
        owned << const_cast<QValidator *>(Edit_At(*dialog, name)->validator());
    for (const QPointer<QObject> &object : owned)
        QVERIFY(!object.isNull());
    delete dialog;
    for (int i = 0; i < owned.size(); ++i)
        QVERIFY2(owned.at(i).isNull(), qPrintable(QString("object %1 outlived the dialog").arg(i)));
}

void Test_Lifecycle::Validators_Belong_To_Dialog()
{
    TNorvale dialog;
    const QList<QValidator *> validators =
        dialog.findChildren<QValidator *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(validators.size(), int(Input_Fields.size()));
    for (const char *name : Input_Fields)
        QVERIFY(validators.contains(const_cast<QValidator *>(Edit_At(dialog, name)->validator())));
}

void Test_Lifecycle::Exactly_Six_Slots()
{
    const QMetaObject &meta = TNorvale::staticMetaObject;
    QStringList found;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Slot) {
            QCOMPARE(method.access(), QMetaMethod::Private);
            found << QString::fromLatin1(method.methodSignature());
        }
    }
    QCOMPARE(found,
             QStringList({"Display_Metric(bool)", "Axis_Temp_Changed()", "Axis_CTE_Changed()",
                          "Part_Temp_Changed()", "Part_CTE_Changed()", "Length_Changed()"}));
}

void Test_Lifecycle::No_Slot_Runs_While_Built_data()
{
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("axis_temp");
    QTest::newRow("saved in metric") << true << "21.50";
    QTest::newRow("saved in imperial") << false << "70.70";
}

void Test_Lifecycle::No_Slot_Runs_While_Built()
{
    QFETCH(bool, metric);
    QFETCH(QString, axis_temp);

    // The constructor displays the loaded values itself and connects last:
    // a slot reached during construction (checking the loaded unit button
    // with the connections made) would run before the dialog is whole.
    // Afterwards the same hook sees the slots run.
    Write_Settings(Home->Settings_Path(), {{"Units_Metric", metric}, {"Axis_Temp", 21.5}});
    QStringList run;
    Slots_Run = &run;
    static QSignalSpyCallbackSet callbacks{nullptr, Slot_Begins, nullptr, nullptr};
    qt_register_signal_spy_callbacks(&callbacks);
    auto *dialog = new TNorvale;
    const QStringList during_construction = run;
    const QStringList texts = Input_Texts(*dialog);
    QVERIFY(Show_Active(*dialog));
    Click(Widget_At(*dialog, metric ? "Imperial_Button" : "Metric_Button"));
    Type_Into(Edit_At(*dialog, "Part_CTE_Edit"), "12");
    qt_register_signal_spy_callbacks(nullptr);
    Slots_Run = nullptr;
    dialog->close();
    delete dialog;

    QCOMPARE(during_construction, QStringList());
    QCOMPARE(texts.at(0), axis_temp);
    QCOMPARE(run, QStringList({"Display_Metric", "Part_CTE_Changed"}));
}

void Test_Lifecycle::Missing_Pictures()
{
    // Without the compiled-in pictures the window still opens: no icon, and
    // the picture's place blank at its size.
    Q_CLEANUP_RESOURCE(norvale);
    const bool gone = !QFile::exists(":/gui/background.png");
    QIcon icon(":/icons/norvale.png");
    TNorvale dialog;
    const bool shown = Show_Active(dialog);
    auto *background = qobject_cast<QLabel *>(Widget_At(dialog, "Background_Label"));
#if QT_VERSION >= QT_VERSION_CHECK(5, 15, 0)
    const QPixmap picture = background->pixmap(Qt::ReturnByValue);
#else
    const QPixmap picture = background->pixmap() ? *background->pixmap() : QPixmap();
#endif
    const QSize size = background->size();
    const QStringList texts = Input_Texts(dialog);
    dialog.close();
    Q_INIT_RESOURCE(norvale);

    QVERIFY(gone);
    QVERIFY(icon.pixmap(64, 64).isNull());
    QVERIFY(shown);
    QVERIFY(picture.isNull());
    QVERIFY(size.width() >= 359 && size.height() >= 504);
    QCOMPARE(texts, First_Start_Texts(true));
    QVERIFY(QFile::exists(":/gui/background.png"));
}

NORVALE_TEST_MAIN(Test_Lifecycle)
#include "tst_lifecycle.moc"
