// Drawlume: with a display, the desktop application; without one, the program
// launches headlessly, creates its untitled document and exits cleanly.
#include "app/DLAppDelegate.h"
#include "ui/DesktopApplication.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    if (ui::hasDisplay())
        return ui::runDesktopApplication(argc, argv);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Drawlume"));
    DLHeadlessDocumentHost host;
    DLAppDelegate delegate({&host, nullptr, {}});
    delegate.launch();
    if (delegate.applicationShouldOpenUntitledFile())
        delegate.openUntitledDocument();
    QTextStream(stdout) << "Drawlume: no display; created an untitled document and exited.\n";
    return 0;
}
