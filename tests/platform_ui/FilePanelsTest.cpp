// The open panel of the file panels as the program runs it (the Qt dialog,
// driven while it is modal): a document saved as a package, a folder, is
// chosen when it is named and confirmed or double-clicked, where the
// dialog used to go into it; plain files and other folders stay as they were.
#include "platform/ui/FilePanels.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace platform::ui;

namespace {

// Runs the open panel, doing `act` on its dialog once it is shown; a
// dialog still open afterwards is cancelled.
OpenPanelResult runOpenPanelDoing(const std::function<void(QFileDialog&)>& act)
{
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
        if (dialog->isVisible())
            QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    });
    OpenPanelOptions options;
    options.allowedTypes = {{QStringLiteral("com.norvane.drawlume"), QStringLiteral("Drawlume document"),
                             {QStringLiteral("drawlume")}},
                            {QStringLiteral("public.svg-image"), QStringLiteral("SVG"), {QStringLiteral("svg")}}};
    DialogFilePanels panels;
    return panels.runOpenPanel(options, nullptr);
}

} // namespace

TEST(FilePanels, ADocumentPackageIsChosenNotEntered)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString package = dir.filePath(QStringLiteral("Logo.drawlume"));
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/QuickLook")));
    const QString folder = dir.filePath(QStringLiteral("Assets"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString drawing = dir.filePath(QStringLiteral("drawing.svg"));
    QFile file(drawing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<svg/>");
    file.close();

    struct Case {
        const char* what;
        std::function<void(QFileDialog&)> act;
        QString chosen; // empty: the dialog stays open (then cancelled)
    };
    const Case cases[] = {
        {"a package named and confirmed",
         [&](QFileDialog& d) {
             d.setDirectory(dir.path());
             d.selectFile(package);
             QMetaObject::invokeMethod(&d, "accept");
         },
         package},
        {"a package double-clicked", [&](QFileDialog& d) { emit d.directoryEntered(package); }, package},
        {"a plain file", [&](QFileDialog& d) {
             d.setDirectory(dir.path());
             d.selectFile(drawing);
             QMetaObject::invokeMethod(&d, "accept");
         },
         drawing},
        {"an ordinary folder is gone into",
         [&](QFileDialog& d) {
             d.setDirectory(dir.path());
             d.selectFile(folder);
             QMetaObject::invokeMethod(&d, "accept");
         },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OpenPanelResult result = runOpenPanelDoing(c.act);
        if (c.chosen.isEmpty()) {
            EXPECT_NE(result.response, ModalResponseCode::OK);
            continue;
        }
        EXPECT_EQ(result.response, ModalResponseCode::OK);
        ASSERT_EQ(result.urls.size(), 1u);
        EXPECT_EQ(QFileInfo(result.urls.front().toLocalFile()).canonicalFilePath(), QFileInfo(c.chosen).canonicalFilePath());
    }
}
