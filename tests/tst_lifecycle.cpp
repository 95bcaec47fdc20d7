// Construction and destruction of the dialog.
#include "testsupport.h"

#include "tnorvale.h"

#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

class Test_Lifecycle : public Fresh_Home_Test
{
    Q_OBJECT

private slots:
    void Parent_And_Flags_Passed_On();
    void Deleting_Removes_Everything();
    void Validators_Belong_To_Dialog();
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
    auto *dialog = new TNorvale;
    QList<QPointer<QObject>> owned;
    for (QObject *child : dialog->findChildren<QObject *>())
        owned << child;
    QVERIFY(dialog->layout());
    QVERIFY(owned.size() > 30);
    delete dialog;
    for (const QPointer<QObject> &object : owned)
        QVERIFY(object.isNull());
}

void Test_Lifecycle::Validators_Belong_To_Dialog()
{
    TNorvale dialog;
    const QList<QValidator *> validators =
        dialog.findChildren<QValidator *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(validators.size(), 5);
    for (const char *name : {"Axis_Temp_Edit", "Axis_CTE_Edit", "Part_Temp_Edit", "Part_CTE_Edit",
                             "Nominal_Length_Edit"})
        QVERIFY(validators.contains(const_cast<QValidator *>(Edit_At(dialog, name)->validator())));
}

NORVALE_TEST_MAIN(Test_Lifecycle)
#include "tst_lifecycle.moc"
