#include "ui/DesktopApplication.h"

#include "app/DLAppDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/MenuAdapter.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/View.h"
#include "ui/InterfaceAdditions.h"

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
    platform::Services cursors;
    cursors.cursorSink = std::make_shared<platform::ui::QtCursorSink>();
    platform::installServices(cursors);
    QApplication::setApplicationName(QStringLiteral("Drawlume"));
    platform::ui::installWindowSystemBeeper();
    platform::ui::installDesktopUrlOpener();
    // Views show their context menus through the menu adapter, and popovers
    // take anchors in the views' own coordinates.
    platform::ui::installContextMenuPresenter();
    platform::ui::installViewRectConverter();
    // Menus and toolbars name their icons after the artwork's image getters.
    platform::ui::setIconProvider(iconForArtworkName);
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
