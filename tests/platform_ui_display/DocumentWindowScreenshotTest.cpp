// A new document's window on the X display, grabbed from the screen: the
// white first canvas shows where the canvas view puts it, on the desk's
// colour, under the tab of its desk. Runs only on a real display.

#include "support/PixelTestSupport.h"
#include "app/DLAppDelegate.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLFileTypes.h"
#include "canvas/DLCanvasView.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/View.h"
#include "support/TestSupport.h"
#include "ui/chrome/DLTabBarView.h"
#include "ui/chrome/DLTabNameField.h"
#include "ui/chrome/DLTabView.h"
#include "ui/DLDocumentController.h"
#include "ui/DLDocumentWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

namespace {

// Runs the event loop until the window is exposed, then a little longer so that what it paints
// reaches the screen. The first loop gives up after 300 rounds, at least 3 seconds, without
// reporting it; a window that never showed is noticed only by the checks that follow.
void settle(const QWidget* window)
{
    for (int i = 0; i < 300; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The window handle is null until the widget has a native window, so it is tested first.
        if (window->windowHandle() && window->windowHandle()->isExposed())
            break;
        QThread::msleep(10);
    }
    // Exposure only means that painting can start. These 20 rounds leave at least 200 ms for the
    // paint events and the server's work before a grab.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

using testsupport::pixelNear;

} // namespace

TEST(Screenshots, ANewDocumentWindowShowsItsWhiteCanvasFitted)
{
    DL_REQUIRE_TOOL(qgetenv("QT_QPA_PLATFORM") != "offscreen" && !qEnvironmentVariableIsEmpty("DISPLAY")
                        && QGuiApplication::platformName() == QLatin1String("xcb"),
                    "a real X display");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The defaults live in a file of the temporary folder, and they become the standard ones
    // before the controller exists, so the window is built from registered values and not from the
    // user's own settings.
    auto defaults = std::make_shared<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.cbor")));
    platform::UserDefaults::setStandardUserDefaults(defaults);
    DLAppDelegate::registerDefaults(*defaults);
    platform::ui::installViewRectConverter();
    {
        // The inner scope destroys the controller before the converter is taken away and the
        // standard defaults are replaced below.
        DLDocumentController controller;
        auto document = controller.openUntitledDocument();
        DLDocumentWindow* window = controller.windowForDocument(*document);
        ASSERT_TRUE(window);
        window->setFrame(QRect(30, 30, 900, 640), true);
        settle(window);
        // Qt keeps the "[*]" placeholder of the modified mark in windowTitle(), so it belongs to
        // the expected text.
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled[*]"));
        const DLTabView* tab = window->tabBar()->tabViewForDesk(document->desks().front().get());
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->label()->stringValue(), QStringLiteral("Tab"));
        EXPECT_FALSE(tab->isHidden());

        DLCanvasView* view = window->canvasView();
        const auto canvas = document->allCanvases().front();
        EXPECT_EQ(canvas->name(), QStringLiteral("Canvas 1"));
        const platform::Rect shown = view->viewRectForDeskRect(canvas->bounds());
        // Fitted: at the largest power of two that holds the desk, centred.
        const platform::Rect visible = view->visibleRect();
        const platform::Rect deskBounds = canvas->desk()->bounds();
        // The smaller ratio is the one at which both sides fit: a visible area of 600 x 400 over a
        // desk of 1000 x 1000 gives 0.6 and 0.4, and 0.4 goes to bestZoomForZoom.
        EXPECT_DOUBLE_EQ(view->zoom(), DLCanvasView::bestZoomForZoom(std::min(
                                           visible.width() / deskBounds.width(), visible.height() / deskBounds.height())));
        EXPECT_NEAR(shown.midX(), visible.midX(), 1);
        EXPECT_NEAR(shown.midY(), visible.midY(), 1);

        const platform::Color deskColour = DLCanvasView::deskBackgroundColor();
        const QColor desk = QColor::fromRgbF(float(deskColour.redComponent()), float(deskColour.greenComponent()),
                                             float(deskColour.blueComponent()));
        // Uses the rectangles measured above on both calls, so the second call also fails if the
        // sheet made the canvas move or change its zoom.
        auto expectCanvasShown = [&](const QString& shotName) {
            SCOPED_TRACE(shotName.toStdString());
            const QRect area = window->geometry();
            // Window 0 means the whole screen, so the image holds what is really displayed there,
            // including anything lying over the window, and not a fresh rendering of the widget.
            const QImage shot =
                window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
            // Saved before the pixels are checked, so a failing run still leaves its picture.
            const QString path = testsupport::outputPath(QStringLiteral("platform_ui_display/") + shotName);
            EXPECT_TRUE(shot.save(path)) << path.toStdString();
            auto pixel = [&](platform::Point p) {
                // From the view's coordinates to the widget's, then to the screen's, then to the
                // image's: with the window at (30, 30), screen point (480, 350) is image pixel
                // (450, 320).
                const QPoint global = view->mapToGlobal(view->widgetPointForPoint(p).toPoint());
                return shot.pixel(global - area.topLeft());
            };
            // The middle and two opposite corners together show the canvas's extent; 3 units
            // inwards keeps clear of blended edge pixels.
            for (const platform::Point p : {platform::Point{shown.midX(), shown.midY()},
                                            platform::Point{shown.minX() + 3, shown.minY() + 3},
                                            platform::Point{shown.maxX() - 3, shown.maxY() - 3}})
                EXPECT_TRUE(pixelNear(pixel(p), Qt::white)) << p.x << ", " << p.y;
            EXPECT_TRUE(pixelNear(pixel({visible.minX() + 3, visible.minY() + 3}), desk, 12)) << "the desk around it";
            // The desk is nearly white: left of the canvas is the desk, not the canvas.
            EXPECT_TRUE(pixelNear(pixel({shown.minX() - 6, shown.midY()}), desk, 1)) << "left of the canvas";
            // Completes the check before it: with a desk at 250 per channel, white is 5 away,
            // outside both tolerances, so a canvas reaching too far left fails.
            EXPECT_FALSE(pixelNear(pixel({shown.minX() - 6, shown.midY()}), Qt::white, 2)) << "left of the canvas";
        };
        expectCanvasShown(QStringLiteral("new-document-window.png"));

        // A sheet up on the window (kept clear of the canvas) leaves the
        // canvas view drawing as before.
        auto* sheet = new QDialog(window);
        // At 160 x 60, placed 2 pixels in from the window's corner, the sheet ends near (162, 62).
        sheet->resize(160, 60);
        platform::ui::beginSheet(sheet, window, {});
        ASSERT_TRUE(sheet->isVisible());
        // Moved after it is shown, so this position replaces the one it was opened at.
        sheet->move(window->geometry().topLeft() + QPoint(2, 2));
        settle(sheet);
        // A frame drawn while the sheet is up.
        view->refresh();
        // The window is already exposed, so this mostly waits out the second loop, in which the
        // requested redraw happens.
        settle(window);
        expectCanvasShown(QStringLiteral("new-document-window-with-sheet.png"));
        platform::ui::endSheet(sheet);
        // The window is the sheet's parent and would delete it if an assertion left the test
        // early; here it goes as soon as it has ended.
        delete sheet;
    }
    platform::ui::setViewRectConverter(nullptr);
    // Later tests in this process get another defaults object, not the one filled here.
    platform::UserDefaults::setStandardUserDefaults(
        std::make_shared<platform::UserDefaults>(dir.filePath(QStringLiteral("after.cbor"))));
}

namespace {

// The program built beside the test programs.
QString programPath()
{
    // Relative to the test program's own folder, so the working directory does not matter.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../drawlume"));
}

// Saves a new document as a package named `name` in the folder.
QString saveDocument(const QTemporaryDir& dir, const QString& name)
{
    // Returns the path written, or an empty string if writing failed, which callers must check;
    // the error's details are dropped.
    auto document = DLDocument::document();
    document->finishLoading();
    const QString path = dir.filePath(name + QStringLiteral(".drawlume"));
    platform::Error error;
    return document->writeToURL(QUrl::fromLocalFile(path), kDLDocumentPackageType, &error) ? path : QString();
}

} // namespace

TEST(Program, OpensTheDocumentNamedOnTheCommandLineInItsWindow)
{
    DL_REQUIRE_TOOL(qgetenv("QT_QPA_PLATFORM") != "offscreen" && !qEnvironmentVariableIsEmpty("DISPLAY")
                        && QGuiApplication::platformName() == QLatin1String("xcb"),
                    "a real X display");
    DL_REQUIRE_PROGRAM("xwininfo");
    DL_REQUIRE_TOOL(QFileInfo(programPath()).isExecutable(), "the drawlume program in the build folder");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = saveDocument(dir, QStringLiteral("Opened From The Command Line"));
    ASSERT_FALSE(path.isEmpty());

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    program.setProcessEnvironment(environment);
    // The path is passed as one argument without a shell, so the spaces in the name do not split
    // it.
    program.start(programPath(), {path});
    ASSERT_TRUE(program.waitForStarted(10000));
    bool found = false;
    // A hundred looks with 200 ms after each miss give the window at least 20 seconds to appear.
    for (int i = 0; i < 100 && !found && program.state() == QProcess::Running; ++i) {
        QProcess list;
        list.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        list.waitForFinished(5000);
        // xwininfo prints titles in double quotes. Searching with both quotes demands the whole
        // title, so a window showing the file's path does not match.
        found = QString::fromUtf8(list.readAllStandardOutput()).contains(QStringLiteral("\"Opened From The Command Line\""));
        if (!found)
            QThread::msleep(200);
    }
    // The program would stay open with its window, so it is ended before the result is checked,
    // and waited for before the folder goes.
    program.kill();
    program.waitForFinished(5000);
    EXPECT_TRUE(found) << "a window titled after the file";
}

TEST(Program, WithoutADisplayOpensTheNamedFileAndExits)
{
    DL_REQUIRE_TOOL(QFileInfo(programPath()).isExecutable(), "the drawlume program in the build folder");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = saveDocument(dir, QStringLiteral("Headless"));
    ASSERT_FALSE(path.isEmpty());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With either display variable left the program could reach a display, and the third would
    // dictate its Qt platform.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    program.setProcessEnvironment(environment);
    program.start(programPath(), {path});
    // Unlike in the test above, the program has to end by itself.
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0);
    // The exit code alone would not show that the file was opened; the line on standard output
    // does.
    EXPECT_TRUE(QString::fromUtf8(program.readAllStandardOutput()).contains(QStringLiteral("opened 1 of 1 files")));
}
