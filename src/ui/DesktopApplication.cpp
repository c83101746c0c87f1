#include "ui/DesktopApplication.h"

#include <QApplication>
#include <QMainWindow>

namespace ui {

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

int runDesktopApplication(int& argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Drawlume"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Untitled"));
    window.resize(1200, 800);
    window.show();
    return app.exec();
}

} // namespace ui
