// One life of the dialog for a memory checker: built, used as a user would
// (entries, a unit switch and back), closed, deleted.
#include "testsupport.h"

#include "tnorvale.h"

#include <QLineEdit>

int main(int argc, char **argv)
{
    Test_Process process;
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("fusion"));

    auto *dialog = new TNorvale;
    if (!Show_Active(*dialog))
        qFatal("the dialog did not become active");
    Type_Into(Edit_At(*dialog, "Axis_Temp_Edit"), QStringLiteral("22.00"));
    Type_Into(Edit_At(*dialog, "Part_Temp_Edit"), QStringLiteral("18.50"));
    Type_Into(Edit_At(*dialog, "Nominal_Length_Edit"), QStringLiteral("1200"));
    Click(Widget_At(*dialog, "Imperial_Button"));
    Type_Into(Edit_At(*dialog, "Part_CTE_Edit"), QStringLiteral("6.4"));
    Click(Widget_At(*dialog, "Metric_Button"));
    const QString correction = Edit_At(*dialog, "Correction_Edit")->text();
    dialog->close();
    delete dialog;
    // 1200 mm, 2 degrees of the axis at 10, -1.5 of the part at 11.5 (from 6.4 in imperial).
    return correction == QStringLiteral("-0.045") ? 0 : 1;
}
