// Preloaded into a program under test: closes its windows through their
// ordinary close once the event loop has run a moment, so that an installed
// executable can be started and ended cleanly without a display.
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

void Close_Windows_Soon()
{
    QTimer::singleShot(500, [] {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window->isVisible())
                window->close();
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Close_Windows_Soon)
