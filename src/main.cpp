// Drawlume: with a display, the desktop application (`drawlume <file>…` opens
// the files); without one, the program launches headlessly, opens the files
// named (or creates its untitled document) and exits.
#include "app/DLAppDelegate.h"
#include "model/document/DLDocument.h"
#include "foundation/NRVAnalytics.h"
#include "platform/MemoryPolicy.h"
#include "ui/DesktopApplication.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    platform::keepFreedMemoryForReuse();
    if (ui::hasDisplay())
        return ui::runDesktopApplication(argc, argv);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Drawlume"));
    DLHeadlessDocumentHost host;
    DLDocument::setUsageEventSender(&NRVAnalytics::sendEventWithName);
    DLSignalCrashReporter crashReporter;
    DLAppDelegate delegate({&host, &crashReporter, &NRVAnalytics::sendEventWithName});
    delegate.launch();
    int failed = 0;
    const QStringList paths = ui::documentPathsFromArguments(QCoreApplication::arguments());
    for (const QString& path : paths) {
        QString failure;
        if (!delegate.openFile(path, &failure)) {
            ++failed;
            QTextStream(stderr) << "Drawlume: " << failure << '\n';
        }
    }
    if (paths.isEmpty() && delegate.applicationShouldOpenUntitledFile()) {
        delegate.openUntitledDocument();
        QTextStream(stdout) << "Drawlume: no display; created an untitled document and exited.\n";
        return 0;
    }
    QTextStream(stdout) << QStringLiteral("Drawlume: no display; opened %1 of %2 files and exited.\n")
                               .arg(paths.size() - failed)
                               .arg(paths.size());
    return failed == 0 ? 0 : 1;
}
