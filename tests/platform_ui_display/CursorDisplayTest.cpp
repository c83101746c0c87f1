// A custom cursor as the X server shows it: the pen cursor set on a real
// window under the pointer, read back through XFixes. Each device pixel
// ratio runs in a child process of this program (Qt fixes the ratio when
// the application starts), which prints what the server reports.

#include "artwork/DLIcons.h"
#include "platform/ui/Application.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <cstdio>

// Last: the X headers define macros (None, Bool, Status) that Qt and
// GoogleTest must not see.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

bool onRealDisplay()
{
    return qgetenv("QT_QPA_PLATFORM") != "offscreen" && !qEnvironmentVariableIsEmpty("DISPLAY")
        && QGuiApplication::platformName() == QLatin1String("xcb");
}

struct ShownCursor {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    // Alpha inside the pen's handle block, at (7.5, 5.5) of the 23-point picture.
    int alphaInside = 0;
};

// The cursor the server shows now, as XFixes reports it.
std::optional<ShownCursor> serverCursor(Display* display)
{
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image)
        return std::nullopt;
    ShownCursor shown{image->width, image->height, image->xhot, image->yhot};
    // The pixels are 32-bit ARGB in unsigned longs, rows from the top.
    const int x = image->width * 15 / 46, y = image->height * 35 / 46;
    if (x < image->width && y < image->height)
        shown.alphaInside = int((image->pixels[y * image->width + x] >> 24) & 0xff);
    XFree(image);
    return shown;
}

} // namespace

// Run only as the child of the test below, with the ratio in QT_SCALE_FACTOR.
TEST(CursorOnScreen, DISABLED_ShowThePenCursorForTheParent)
{
    ASSERT_TRUE(onRealDisplay());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    int eventBase = 0, errorBase = 0;
    ASSERT_TRUE(XFixesQueryExtension(display, &eventBase, &errorBase));

    QWidget window;
    window.setGeometry(60, 60, 200, 160);
    window.show();
    for (int i = 0; i < 300 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    window.setCursor(platform::ui::qtCursor(DLIcons::cursorPen(), window.devicePixelRatioF()));
    QCursor::setPos(window.mapToGlobal(QPoint(100, 80)));

    // Wait until the server shows something else than the default arrow.
    std::optional<ShownCursor> shown;
    for (int i = 0; i < 300; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        XSync(display, 0);
        shown = serverCursor(display);
        if (shown && shown->width % 23 == 0 && shown->height % 23 == 0)
            break;
        QThread::msleep(10);
    }
    ASSERT_TRUE(shown);
    std::printf("shown cursor %d %d %d %d %d ratio %g\n", shown->width, shown->height, shown->xhot, shown->yhot,
                shown->alphaInside, window.devicePixelRatioF());
    std::fflush(stdout);
    XCloseDisplay(display);
}

TEST(CursorOnScreen, PenCursorShowsAtItsSizeAndHotSpotAtRatiosOneAndTwo)
{
    DL_REQUIRE_TOOL(onRealDisplay(), "a real X display");
    struct Case {
        const char* scale;
        int side, xhot, yhot;
    };
    const Case cases[] = {{"1", 23, 7, 3}, {"2", 46, 14, 6}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.scale);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(test.scale));
        environment.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
        environment.remove(QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=CursorOnScreen.DISABLED_ShowThePenCursorForTheParent")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("shown cursor (\\d+) (\\d+) (\\d+) (\\d+) (\\d+)")).match(output);
        ASSERT_TRUE(match.hasMatch()) << output.toStdString();
        EXPECT_EQ(match.captured(1).toInt(), test.side) << output.toStdString();
        EXPECT_EQ(match.captured(2).toInt(), test.side);
        EXPECT_EQ(match.captured(3).toInt(), test.xhot);
        EXPECT_EQ(match.captured(4).toInt(), test.yhot);
        // Our picture, not a blank of the right size: the nib is opaque there.
        EXPECT_GT(match.captured(5).toInt(), 200);
    }
}
