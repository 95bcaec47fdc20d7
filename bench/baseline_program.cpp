// Norvale's widget tree in bare Qt as a whole program, for start-up and
// memory side by side with Norvale: built once with Qt's stock attributes
// and once with the attributes Norvale sets (NORVALE_BENCH_ATTRIBUTES).
#include "baseline_dialog.h"

#ifdef NORVALE_BENCH_ATTRIBUTES
#include "applicationattributes.h"
#endif

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

int main(int argc, char **argv)
{
#ifdef NORVALE_BENCH_ATTRIBUTES
    Set_Application_Attributes();
#endif
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/norvale.png")));
    Baseline_Dialog dialog;
    dialog.show();
    return QApplication::exec();
}
