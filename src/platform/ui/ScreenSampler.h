#pragma once
// Reading the screen's pixels for the eyedropper.
//
// A sampler captures a rectangle of the screen given in Qt's global
// coordinates (points, y down) and answers the pixels at the screen's own
// density (32 × 32 points are 64 × 64 pixels at scale 2) with the scale.
// - X11ScreenSampler: QScreen::grabWindow(0, …), the composited screen as
//   the X server shows it; a window that must not see itself keeps a hole in
//   its mask over the captured square;
// - WidgetScreenSampler: the application's own visible top-level windows,
//   painted in their stacking order (tests, and displays without a
//   grabbable root such as Wayland);
// - BitmapScreenSampler: a fixed bitmap standing for the whole screen
//   (tests and benchmarks).
// Outside the screen, captured pixels are transparent black.

#include "platform/Bitmap.h"
#include "platform/Geometry.h"

#include <QRect>

#include <memory>

namespace platform::ui {

class ScreenSampler {
public:
    virtual ~ScreenSampler() = default;
    // The pixels of `rect` (global points); `scale` receives pixels per point.
    virtual Bitmap capture(const QRect& rect, double* scale) = 0;
    // Pixels per point of the screen at a global point.
    virtual double scaleAt(const QPoint& point) const = 0;
    // The frame of the screen at a global point (global points, y down).
    virtual QRect screenFrameAt(const QPoint& point) const = 0;
};

class BitmapScreenSampler : public ScreenSampler {
public:
    // `screen` covers the global rectangle at `scale` pixels per point.
    BitmapScreenSampler(Bitmap screen, const QRect& frame, double scale);
    Bitmap capture(const QRect& rect, double* scale) override;
    double scaleAt(const QPoint&) const override { return m_scale; }
    QRect screenFrameAt(const QPoint&) const override { return m_frame; }

private:
    Bitmap m_screen;
    QRect m_frame;
    double m_scale;
};

class X11ScreenSampler : public ScreenSampler {
public:
    // Whether the running platform lets the root window be grabbed.
    static bool isAvailable();
    Bitmap capture(const QRect& rect, double* scale) override;
    double scaleAt(const QPoint& point) const override;
    QRect screenFrameAt(const QPoint& point) const override;
};

class WidgetScreenSampler : public ScreenSampler {
public:
    Bitmap capture(const QRect& rect, double* scale) override;
    double scaleAt(const QPoint& point) const override;
    QRect screenFrameAt(const QPoint& point) const override;
};

// The sampler the eyedropper uses: the installed one, else the X11 one when
// available, else the widget one.
ScreenSampler& currentScreenSampler();
// Installs a sampler (null: back to the default); answers the previous one.
std::shared_ptr<ScreenSampler> setScreenSampler(std::shared_ptr<ScreenSampler> sampler);

} // namespace platform::ui
