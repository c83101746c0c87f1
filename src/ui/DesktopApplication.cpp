#include "ui/DesktopApplication.h"

#include "app/DLAppDelegate.h"
#include "model/document/DLDocument.h"
#include "model/document/DLFileTypes.h"
#include "foundation/ApplicationInfo.h"
#include "foundation/NRVAnalytics.h"
#include "platform/FontSubstitutes.h"
#include "platform/ui/Application.h"
#include "platform/ui/MenuAdapter.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/View.h"
#include "ui/DLDocumentController.h"
#include "ui/InterfaceAdditions.h"
#include "ui/render/DLOpenGL.h"

#include <QApplication>
#include <QStringList>
#include <QTextStream>

namespace ui {

bool hasDisplay()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) {
        // Qt's windowless platforms show nothing anyone could see: a window
        // there would wait for ever on an alert nobody can answer. The name
        // may carry options after a colon ("offscreen:fontengine=freetype");
        // of a list of fallbacks, Qt takes the first it can load, and these
        // two always load.
        const QString first = platform.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
        return first != QLatin1String("offscreen") && first != QLatin1String("minimal");
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QStringList documentPathsFromArguments(const QStringList& arguments)
{
    QStringList paths;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Qt's own options (-platform, -style …) are taken out before this.
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')))
            continue;
        paths << argument;
    }
    return paths;
}

int runDesktopApplication(int& argc, char** argv)
{
    // The tile caches' contexts share their textures with the OpenGL views
    // that draw them (set before the application object exists). Where no
    // graphics processor can draw the canvas view (it composites with cairo
    // then), the shared context is made when a view first needs OpenGL, so
    // that a window without one does not load a software renderer and its
    // compiler as it starts.
    if (DLOpenGLMayBeHardwareAccelerated())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Qt's font database reads fontconfig's configuration as the
    // application starts: the substitutes are in it by then.
    platform::installFontSubstitutes();
    // Our application object groups undo by input event.
    platform::ui::Application app(argc, argv);
    // Cursor requests of model code show on screen.
    platform::Services cursors;
    cursors.cursorSink = std::make_shared<platform::ui::QtCursorSink>();
    platform::installServices(cursors);
    DLInstallApplicationIdentity();
    platform::ui::installWindowSystemBeeper();
    platform::ui::installDesktopUrlOpener();
    // Views show their context menus through the menu adapter, and popovers
    // take anchors in the views' own coordinates.
    platform::ui::installContextMenuPresenter();
    platform::ui::installViewRectConverter();
    // Menus and toolbars name their icons after the artwork's image getters.
    platform::ui::setIconProvider(iconForArtworkName);
    // The document controller hosts the documents, one window each.
    DLDocumentController controller;
    // Usage events go to the queue of NRVAnalytics, which uploads them while
    // an address is set; crashes are recorded for the next start-up.
    NRVAnalytics::initialize();
    DLDocument::setUsageEventSender(&NRVAnalytics::sendEventWithName);
    DLSignalCrashReporter crashReporter;
    DLAppDelegate delegate({&controller, &crashReporter, &NRVAnalytics::sendEventWithName});
    // The delegate's event monitor sees every key-down and left press first,
    // so Escape closes the item editors even while the focus is inside them.
    platform::ui::setLocalEventMonitor([&delegate](const platform::ui::Event& e) {
        DLEvent event;
        event.type = int(e.type);
        if (e.type == platform::ui::EventType::KeyDown)
            event.keyCode = e.keyCode;
        delegate.handleEvent(event);
    });
    QObject::connect(&app, &QGuiApplication::applicationStateChanged,
                     [&delegate, active = false](Qt::ApplicationState state) mutable {
                         const bool nowActive = state == Qt::ApplicationActive;
                         if (nowActive == active)
                             return;
                         active = nowActive;
                         if (active)
                             delegate.applicationDidBecomeActive();
                         else
                             delegate.applicationWillResignActive();
                     });
    controller.setFileOpener([&delegate, &controller](const QString& path) {
        QString failure;
        if (delegate.openFile(path, &failure))
            return true;
        if (failure.isEmpty())
            return false;
        QTextStream(stderr) << "Drawlume: " << failure << '\n';
        // A document that did not open was presented by the controller.
        if (!DLIsDocumentType(DLFileTypeForPath(path))) {
            const platform::Error error{QStringLiteral("DLImportErrorDomain"), 1,
                                        QStringLiteral("The file could not be imported."), failure, QString()};
            controller.presentError(&error);
        }
        return false;
    });
    // Quit, or closing the last document window, leaves the event loop: the
    // program ends with status 0.
    controller.setTerminator([] { QCoreApplication::exit(0); });
    delegate.launch();
    // Files named on the command line open (or are imported); without any,
    // one untitled document.
    bool opened = false;
    for (const QString& path : documentPathsFromArguments(QCoreApplication::arguments()))
        opened = controller.openFile(path) || opened;
    if (!opened && controller.documents().empty() && delegate.applicationShouldOpenUntitledFile())
        delegate.openUntitledDocument();
    const int status = app.exec();
    platform::ui::setLocalEventMonitor(nullptr);
    return status;
}

} // namespace ui
