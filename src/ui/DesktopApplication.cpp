#include "ui/DesktopApplication.h"

#include "app/DLAppDelegate.h"
#include "platform/ui/UiServices.h"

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
    platform::installWindowSystemBeeper();
    // Documents are kept by the headless host until the document window exists.
    DLHeadlessDocumentHost host;
    DLAppDelegate delegate({&host, nullptr, {}});
    delegate.launch();
    if (delegate.applicationShouldOpenUntitledFile())
        delegate.openUntitledDocument();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Untitled"));
    window.resize(1200, 800);
    window.show();
    return app.exec();
}

} // namespace ui
