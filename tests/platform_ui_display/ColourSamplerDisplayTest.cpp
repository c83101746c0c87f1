// The eyedropper's screen sampler on a real X display: it reads another
// window's colour from the screen, and the magnifier window over that window
// does not see itself (its captured square is a hole in its mask). Skips
// without a display.

#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"
#include "platform/ui/ScreenSampler.h"
#include "ui/colour/DLColorPickerMagnifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {

// Pumps the event loop until each window has a native handle that is exposed, giving up after 200
// rounds of at least 10 ms (2 s or more). Running out of rounds is not reported: the function
// returns as usual and the caller's colour checks have to show it.
void settleWindows(const std::vector<const QWidget*>& windows)
{
    for (int i = 0; i < 200; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (std::all_of(windows.begin(), windows.end(), [](const QWidget* w) {
                return w->windowHandle() && w->windowHandle()->isExposed();
            }))
            break;
        QThread::msleep(10);
    }
    // Exposure can come before the painted pixels reach the screen, so another 200 ms or more lets
    // pending paints run and be shown.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

} // namespace

TEST(ColourSamplerDisplay, X11SamplerReadsAnotherWindowAndTheMagnifierNeverItself)
{
    // DISPLAY may be set while Qt runs on its offscreen platform, so both are checked.
    DL_REQUIRE_TOOL(qgetenv("QT_QPA_PLATFORM") != "offscreen" && !qEnvironmentVariableIsEmpty("DISPLAY")
                        && platform::ui::X11ScreenSampler::isAvailable(),
                    "a real X display");
    const QColor paint(30, 160, 90);
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, paint);
    window.setPalette(palette);
    window.setGeometry(300, 200, 200, 160);
    window.show();
    settleWindows({&window});

    platform::ui::X11ScreenSampler sampler;
    // Taken after settling, so a move by the window manager is included. At the requested geometry
    // the centre is (399, 279), and the 32-unit square around it lies well inside the window.
    const QPoint centre = window.geometry().center();
    double scale = 0;
    const platform::Bitmap capture = sampler.capture(QRect(centre.x() - 16, centre.y() - 16, 32, 32), &scale);
    ASSERT_GT(scale, 0);
    // The bitmap is in device pixels: 32 wide at scale 1, 64 at scale 2.
    ASSERT_EQ(capture.width(), int(32 * scale));
    const platform::RGBA8 px = capture.pixelRGBA8(capture.width() / 2, capture.height() / 2);
    EXPECT_TRUE(testsupport::pixelNear(qRgb(px.r, px.g, px.b), paint, 4))
        << int(px.r) << " " << int(px.g) << " " << int(px.b);

    // The magnifier over the window: what it samples is still the window.
    platform::ui::setScreenSampler(std::make_shared<platform::ui::X11ScreenSampler>());
    DLColorPickerMagnifier magnifier;
    magnifier.show();
    DLMagnifierWindow* lens = magnifier.magnifierWindow();
    ASSERT_TRUE(lens);
    lens->updatePosition(centre);
    settleWindows({lens});
    // Repeated with the lens now on screen, when it could pick up its own pixels.
    lens->updatePosition(centre);
    // Components run from 0 to 1; adding 0.5 rounds, so 159.9 becomes 160 instead of 159.
    EXPECT_TRUE(testsupport::pixelNear(qRgb(int(magnifier.r() * 255 + 0.5), int(magnifier.g() * 255 + 0.5),
                                            int(magnifier.b() * 255 + 0.5)),
                                       paint, 4))
        << magnifier.r() << " " << magnifier.g() << " " << magnifier.b();
    magnifier.closeMagnifier();
    platform::ui::setScreenSampler(nullptr);
}
