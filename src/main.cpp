// Drawlume: with a display, the desktop application (`drawlume <file>…` opens
// the files); without one, the program launches headlessly, opens the files
// named (or creates its untitled document) and exits. With the switch
// "quorvelmint" it runs the command-line batch mode (app/DLCommandLineBatch.h),
// display or not.
#include "app/DLAppDelegate.h"
#include "app/DLCommandLineBatch.h"
#include "foundation/ApplicationInfo.h"
#include "import/DLImportIssue.h"
#include "platform/MemoryPolicy.h"
#include "platform/UserDefaults.h"
#include "platform/ui/DisplayConnection.h"
#include "ui/DesktopApplication.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    platform::keepFreedMemoryForReuse();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (DLCommandLineBatchRequested(arguments)) {
        // No window, no application start-up: a display changes nothing.
        QCoreApplication app(argc, argv);
        DLInstallApplicationIdentity();
        DLAppDelegate::registerDefaults(platform::UserDefaults::standardUserDefaults());
        return DLRunCommandLineBatch(arguments);
    }
    if (ui::hasDisplay()) {
        // Qt aborts when it cannot reach the display: say which one instead.
        if (const auto failure = platform::ui::x11DisplayConnectionFailure()) {
            QTextStream(stderr) << "Drawlume: " << *failure << '\n';
            return 1;
        }
        return ui::runDesktopApplication(argc, argv);
    }

    QCoreApplication app(argc, argv);
    DLInstallApplicationIdentity();
    DLHeadlessLaunch launched;
    DLAppDelegate& delegate = launched.delegate();
    int failed = 0;
    const QStringList paths = ui::documentPathsFromArguments(QCoreApplication::arguments());
    for (const QString& path : paths) {
        QString failure;
        std::vector<DLImportIssue> issues;
        if (!delegate.openFile(path, &failure, &issues)) {
            ++failed;
            QTextStream(stderr) << "Drawlume: " << failure << '\n';
        }
        // No window shows what an import left out: say it here.
        for (const DLImportIssue& issue : issues)
            QTextStream(stderr) << "Drawlume: " << path << " was imported with an issue: " << issue.message() << '\n';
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
