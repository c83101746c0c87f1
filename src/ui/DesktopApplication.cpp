#include "ui/DesktopApplication.h"

#include "app/DLAppDelegate.h"
#include "platform/ui/UiServices.h"

#include "platform/ui/Application.h"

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
    // Our application object groups undo by input event.
    platform::ui::Application app(argc, argv);
    // Cursor requests of model code show on screen.
    platform::installServices({nullptr, std::make_shared<platform::ui::QtCursorSink>(), nullptr, nullptr});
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
