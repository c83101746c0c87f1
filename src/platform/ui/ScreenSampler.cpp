/*
 * Copies rectangles of the desktop, given in logical coordinates, into bitmaps of device pixels,
 * and reports the scale between the two. The pixels come from a stored bitmap, from a grab of the
 * X11 screen, or from the application's own windows painted together. currentScreenSampler()
 * chooses the source at each call: an installed sampler first, then X11 where it is available,
 * then the windows. Callers may pass a null scale pointer to the captures.
 */
#include "platform/ui/ScreenSampler.h"

#include "platform/QImageBitmap.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace platform::ui {

namespace {

QScreen* screenAtPoint(const QPoint& point)
{
    // A point in a gap between screens belongs to none and falls back to the primary one; the
    // result is null only when there is no screen.
    if (QScreen* s = QGuiApplication::screenAt(point))
        return s;
    return QGuiApplication::primaryScreen();
}

std::shared_ptr<ScreenSampler>& installedSampler()
{
    static std::shared_ptr<ScreenSampler> sampler;
    return sampler;
}

} // namespace

// A zero, negative or non-finite scale becomes 1, so the arithmetic in capture() needs no checks
// of its own.
BitmapScreenSampler::BitmapScreenSampler(Bitmap screen, const QRect& frame, double scale)
    : m_screen(std::move(screen)), m_frame(frame), m_scale(std::isfinite(scale) && scale > 0 ? scale : 1)
{
}

Bitmap BitmapScreenSampler::capture(const QRect& rect, double* scale)
{
    if (scale)
        *scale = m_scale;
    const int w = std::max(0, int(std::lround(rect.width() * m_scale)));
    const int h = std::max(0, int(std::lround(rect.height() * m_scale)));
    // An empty rectangle still yields a 1 by 1 bitmap; w or h is then 0 and the copy loop leaves
    // the fill alone.
    Bitmap out(std::max(1, w), std::max(1, h), true);
    out.fill(0);
    out.setColorSpace(m_screen.colorSpace());
    // With the frame at (100, 50) and scale 2, a 5 by 5 rectangle at (110, 60) reads 10 by 10
    // pixels from (20, 20).
    const int x0 = int(std::lround((rect.x() - m_frame.x()) * m_scale));
    const int y0 = int(std::lround((rect.y() - m_frame.y()) * m_scale));
    for (int y = 0; y < h; ++y) {
        const int sy = y0 + y;
        // Pixels beyond the stored bitmap keep the zero fill, so the output keeps its full size
        // and alignment.
        if (sy < 0 || sy >= m_screen.height())
            continue;
        for (int x = 0; x < w; ++x) {
            const int sx = x0 + x;
            if (sx >= 0 && sx < m_screen.width())
                out.setPixelPremultiplied(x, y, m_screen.pixelPremultiplied(sx, sy));
        }
    }
    return out;
}

bool X11ScreenSampler::isAvailable()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && QGuiApplication::primaryScreen();
}

Bitmap X11ScreenSampler::capture(const QRect& rect, double* scale)
{
    // The centre decides the screen, and with it the scale, for a rectangle that straddles two.
    QScreen* screen = screenAtPoint(rect.center());
    if (!screen) {
        if (scale)
            *scale = 1;
        return Bitmap(1, 1, true);
    }
    // On a screen that starts at x 1920, a rectangle at x 2000 is grabbed from x 80.
    const QRect geometry = screen->geometry();
    // grabWindow takes coordinates relative to the screen.
    const QPixmap pixmap
        = screen->grabWindow(0, rect.x() - geometry.x(), rect.y() - geometry.y(), rect.width(), rect.height());
    if (scale)
        *scale = pixmap.isNull() ? screen->devicePixelRatio() : pixmap.devicePixelRatio();
    if (pixmap.isNull())
        return Bitmap(1, 1, true);
    Bitmap bitmap = platform::bitmapFromQImage(pixmap.toImage());
    bitmap.setColorSpace(ColorSpace::SRGB);
    return bitmap;
}

double X11ScreenSampler::scaleAt(const QPoint& point) const
{
    QScreen* s = screenAtPoint(point);
    return s ? s->devicePixelRatio() : 1;
}

QRect X11ScreenSampler::screenFrameAt(const QPoint& point) const
{
    QScreen* s = screenAtPoint(point);
    return s ? s->geometry() : QRect();
}

Bitmap WidgetScreenSampler::capture(const QRect& rect, double* scale)
{
    const double s = scaleAt(rect.center());
    if (scale)
        *scale = s;
    QImage image(QSize(std::max(1, int(std::lround(rect.width() * s))), std::max(1, int(std::lround(rect.height() * s)))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        // From here on drawing is in logical units, relative to the rectangle's top left corner.
        painter.scale(s, s);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->windowFlags().testFlag(Qt::WindowTransparentForInput))
                continue;
            const QRect frame(w->mapToGlobal(QPoint(0, 0)), w->size());
            if (!frame.intersects(rect))
                continue;
            // The grab may have a pixel ratio of its own, so its whole pixel rectangle is mapped
            // onto the window's logical size: an 800 by 600 grab fills a 400 by 300 window.
            const QPixmap grabbed = w->grab();
            painter.drawPixmap(QRectF(frame.topLeft() - rect.topLeft(), QSizeF(frame.size())), grabbed,
                               QRectF(grabbed.rect()));
        }
    }
    Bitmap bitmap = platform::bitmapFromQImage(image);
    bitmap.setColorSpace(ColorSpace::SRGB);
    return bitmap;
}

double WidgetScreenSampler::scaleAt(const QPoint& point) const
{
    QScreen* s = screenAtPoint(point);
    return s ? s->devicePixelRatio() : 1;
}

QRect WidgetScreenSampler::screenFrameAt(const QPoint& point) const
{
    QScreen* s = screenAtPoint(point);
    return s ? s->geometry() : QRect(0, 0, 1920, 1080);
}

// The reference to an installed sampler lasts only as long as something shares its ownership, so
// it should not be kept across setScreenSampler().
ScreenSampler& currentScreenSampler()
{
    if (installedSampler())
        return *installedSampler();
    if (X11ScreenSampler::isAvailable()) {
        static X11ScreenSampler x11;
        return x11;
    }
    static WidgetScreenSampler widgets;
    return widgets;
}

std::shared_ptr<ScreenSampler> setScreenSampler(std::shared_ptr<ScreenSampler> sampler)
{
    // Moved out first and handed back, so a caller can restore it later. Installing null returns
    // to the automatic choice.
    std::shared_ptr<ScreenSampler> previous = std::move(installedSampler());
    installedSampler() = std::move(sampler);
    return previous;
}

} // namespace platform::ui
