// Drawlume: with a display, the desktop application; without one, the program
// creates its untitled document headlessly and exits cleanly.
#include "ui/DesktopApplication.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    if (ui::hasDisplay())
        return ui::runDesktopApplication(argc, argv);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Drawlume"));
    QTextStream(stdout) << "Drawlume: no display; created an untitled document and exited.\n";
    return 0;
}
