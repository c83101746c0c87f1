// The export sheet opened from the keyboard with real X input (xdotool) on a
// document window of the X display: it shows one row of Cancel and Export,
// with no touch-bar strip repeating them inside it.

#include "app/DLAppDelegate.h"
#include "model/document/DLDocument.h"
#include "platform/UserDefaults.h"
#include "platform/ui/TouchBar.h"
#include "platform/ui/View.h"
#include "support/TestSupport.h"
#include "ui/DLDocumentController.h"
#include "ui/DLDocumentWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

namespace {

// Runs xdotool while the application keeps handling its events.
bool sendWithXdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    QElapsedTimer timer;
    timer.start();
    // Alternates short turns of event handling and waiting for the tool, up to about 20 ms each,
    // because the window under test lives in this process and has to answer X while xdotool runs.
    // The loop gives up after 10 seconds.
    while (tool.state() != QProcess::NotRunning && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        tool.waitForFinished(20);
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Always lasts the full time, even when nothing is left to handle, so callers use it to let
// windows appear and animations run. The short sleep keeps the loop from spinning when no events
// are pending.
void processEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Looks through all widgets, since the sheet need not be a top-level window. The title alone is
// not enough: the widget must also be visible and hold a button. Returns null while no such widget
// shows, so the caller can poll.
QWidget* shownExportSheet()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->isVisible() && widget->windowTitle() == QLatin1String("Export")
            && widget->findChild<QAbstractButton*>())
            return widget;
    return nullptr;
}

} // namespace

TEST(ExportSheetDisplay, CtrlEOpensTheSheetWithOneRowOfButtonsAndNoTouchBarStrip)
{
    DL_REQUIRE_TOOL(qgetenv("QT_QPA_PLATFORM") != "offscreen" && !qEnvironmentVariableIsEmpty("DISPLAY")
                        && QGuiApplication::platformName() == QLatin1String("xcb"),
                    "a real X display");
    DL_REQUIRE_PROGRAM("xdotool");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The settings live in the temporary directory, so the user's own are neither read nor
    // changed. They become the standard defaults before the controller and its window are created.
    auto defaults = std::make_shared<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.cbor")));
    platform::UserDefaults::setStandardUserDefaults(defaults);
    DLAppDelegate::registerDefaults(*defaults);
    platform::ui::installViewRectConverter();
    {
        // The controller has a block of its own, so it is destroyed while the defaults and the
        // temporary directory still exist.
        DLDocumentController controller;
        auto document = controller.openUntitledDocument();
        DLDocumentWindow* window = controller.windowForDocument(*document);
        ASSERT_TRUE(window);
        window->setFrame(QRect(30, 30, 900, 640), true);
        window->raise();
        window->activateWindow();
        processEventsFor(1500);
        ASSERT_TRUE(window->windowHandle() && window->windowHandle()->isExposed());
        const QString id = QString::number(window->winId());
        // Sets the X input focus directly, so the key press does not depend on a window manager
        // honouring activateWindow().
        EXPECT_TRUE(sendWithXdotool({QStringLiteral("windowfocus"), id}));
        EXPECT_TRUE(sendWithXdotool({QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300")}));
        processEventsFor(300);
        EXPECT_TRUE(sendWithXdotool({QStringLiteral("key"), QStringLiteral("ctrl+e")}));
        QWidget* sheet = nullptr;
        QElapsedTimer timer;
        timer.start();
        // Polls in steps of 100 ms and stops as soon as the sheet shows; null after 10 seconds
        // means it never came.
        while (!(sheet = shownExportSheet()) && timer.elapsed() < 10000)
            processEventsFor(100);
        ASSERT_TRUE(sheet) << "Ctrl+E showed the export sheet";
        // Its slide-in ends.
        processEventsFor(1000);
        // (The strip has no meta-object of its own: findChildren would take every widget.)
        for (const QWidget* child : sheet->findChildren<QWidget*>())
            if (dynamic_cast<const platform::ui::TouchBarStrip*>(child))
                EXPECT_FALSE(child->isVisible()) << "a touch-bar strip shows inside the sheet";
        // Only visible buttons count, so a hidden Cancel does no harm, while a second visible one
        // makes the count 2.
        int cancels = 0;
        for (const QAbstractButton* button : sheet->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->text() == QLatin1String("Cancel"))
                ++cancels;
        EXPECT_EQ(cancels, 1) << "one Cancel button";
        // Escape closes it again.
        EXPECT_TRUE(sendWithXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        processEventsFor(1000);
    }
}
