#include "applicationattributes.h"

#include <QGuiApplication>

void Set_Application_Attributes()
{
    // The widgets draw in software anyway; without this Qt's X11 windows ask
    // GLX about OpenGL, which loads Mesa and LLVM for nothing.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 scales to the screen's factor, with @2x pictures, by default.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Qt 5 would otherwise close every window when the session manager asks
    // for a save, ending the program at a mere checkpoint; the dialog saves
    // itself then (Qt 6 has no such fallback).
    QGuiApplication::setFallbackSessionManagementEnabled(false);
    // No "?" button, which would do nothing, in a dialog's title bar on
    // Windows. Qt 6 gives dialogs none.
    QCoreApplication::setAttribute(Qt::AA_DisableWindowContextHelpButton);
#endif
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    // 150 % stays 150 %, not rounded to 200 %.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#endif
}
