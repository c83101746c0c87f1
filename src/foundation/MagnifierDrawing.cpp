/*
 * Reads the picked pixel from a screen capture and draws the magnifier around it. DLDrawMagnifier
 * repairs the scale, clears the window, draws the guides, lays the enlarged capture over them and
 * frames the spot last; each step paints over the one before, so the order matters. Both it and
 * drawGuides take the lens position from DLMagnifierLensOrigin, which keeps the spot in the same
 * place before and after the click.
 */
#include "foundation/MagnifierDrawing.h"

#include "platform/BezierPath.h"
#include "platform/Context.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;

std::optional<platform::RGBA8> DLMagnifierSampledPixel(const platform::Bitmap& capture, double scale)
{
    // The scale is checked before the casts below, as converting NaN or infinity to int is
    // undefined.
    if (capture.isNull() || !std::isfinite(scale) || scale <= 0)
        return std::nullopt;
    const int column = int(std::floor(16 * scale));
    const int row = column - 1;
    // At scale 2 this asks for column 32 and row 31. A scale under 1/16 gives column 0 and row -1,
    // which is refused.
    if (row < 0 || column >= capture.width() || row >= capture.height())
        return std::nullopt;
    return capture.pixelRGBA8(column, row);
}

Point DLMagnifierRingCentre() { return Point(kDLMagnifierWindowSide / 2, kDLMagnifierWindowSide / 2); }

Point DLMagnifierLensOrigin(const Rect& screen)
{
    const Point ring = DLMagnifierRingCentre();
    const double away = 90 / std::sqrt(2.0);
    Point origin(ring.x + away - kDLMagnifierLensSide / 2, ring.y - away - kDLMagnifierLensSide / 2);
    const Rect s = screen.standardized();
    // On a screen narrower than the lens the right edge wins, as min is applied last. With the
    // whole lens on the screen, the origin (155.64, 28.36) rounds to (156, 28) and the lens centre
    // is (208, 80).
    origin.x = std::min(std::max(origin.x, s.minX()), s.maxX() - kDLMagnifierLensSide);
    origin.y = std::min(std::max(origin.y, s.minY()), s.maxY() - kDLMagnifierLensSide);
    return Point(std::round(origin.x), std::round(origin.y));
}

namespace {

BezierPath segment(Point a, Point b)
{
    BezierPath path;
    path.moveToPoint(a);
    path.lineToPoint(b);
    return path;
}

// The line from the lens to the ring, drawn only outside both circles.
void drawConnectingLine(platform::Context& c, const Rect& lens, const Rect& ring, Point from, Point to)
{
    // Under the even-odd rule a point in the window alone is counted once and drawn, while a point
    // inside one circle is counted twice and left out.
    BezierPath outside = BezierPath::bezierPathWithRect(Rect(0, 0, kDLMagnifierWindowSide, kDLMagnifierWindowSide));
    outside.appendBezierPath(BezierPath::bezierPathWithOvalInRect(lens));
    outside.appendBezierPath(BezierPath::bezierPathWithOvalInRect(ring));
    c.saveGState();
    c.clipToPath(outside, platform::WindingRule::EvenOdd);
    c.strokePath(segment(from, to));
    c.restoreGState();
}

Point drawGuides(platform::Context& c, const DLMagnifierDrawing& d)
{
    const Color dark = Color::colorWithDeviceWhite(0.2, 1);
    const Point centre = DLMagnifierRingCentre();
    // One pixel more than 8 points, which puts the ring's centre on the middle of the sampled
    // pixel: at scale 1 it spans 140 to 149, centred on 144.5. The scale must be positive here;
    // DLDrawMagnifier sees to that.
    const double side = 8 + 1 / d.scale;
    const Rect ring(centre.x - 4, centre.y - 4, side, side);
    const Point ringCentre(ring.midX(), ring.midY());
    // Ticks across the ring's edges.
    c.saveGState();
    c.setStrokeColor(dark);
    c.setLineWidth(1 / d.scale);
    c.strokePath(segment(Point(ring.minX() - 3, ringCentre.y), Point(ring.minX() + 3, ringCentre.y)));
    c.strokePath(segment(Point(ring.maxX() - 3, ringCentre.y), Point(ring.maxX() + 3, ringCentre.y)));
    c.strokePath(segment(Point(ringCentre.x, ring.minY() - 3), Point(ringCentre.x, ring.minY() + 3)));
    c.strokePath(segment(Point(ringCentre.x, ring.maxY() - 3), Point(ringCentre.x, ring.maxY() + 3)));
    c.restoreGState();

    const Point lensOrigin = DLMagnifierLensOrigin(d.screenInWindow);
    const Rect lens(lensOrigin.x, lensOrigin.y, kDLMagnifierLensSide, kDLMagnifierLensSide);
    const Point lensCentre(lens.midX(), lens.midY());

    // Halo.
    c.saveGState();
    // The white strokes share one layer, so the transparency applies to them as a group and not
    // again where they overlap.
    c.setAlpha(0.4);
    c.beginTransparencyLayer();
    c.setStrokeColor(Color::whiteColor());
    c.setLineWidth(2);
    c.strokePath(BezierPath::bezierPathWithOvalInRect(ring.insetBy(-0.5, -0.5)));
    c.setLineWidth(4);
    c.strokePath(BezierPath::bezierPathWithOvalInRect(lens.insetBy(-0.5, -0.5)));
    c.setLineWidth(2);
    drawConnectingLine(c, lens.insetBy(-0.5, -0.5), ring.insetBy(-0.5, -0.5), lensCentre, ringCentre);
    c.endTransparencyLayer();
    c.restoreGState();

    // Outline.
    c.saveGState();
    // Covers all but a half-point rim of the halo: the lens halo reaches 54.5 points from the
    // centre, this stroke 54.
    c.setStrokeColor(dark);
    c.setLineWidth(4);
    c.strokePath(BezierPath::bezierPathWithOvalInRect(lens));
    c.setLineWidth(2);
    c.strokePath(BezierPath::bezierPathWithOvalInRect(ring));
    c.setStrokeColor(Color::blackColor());
    c.setLineWidth(1);
    drawConnectingLine(c, lens, ring, lensCentre, ringCentre);
    c.restoreGState();
    return lensCentre;
}

} // namespace

Rect DLDrawMagnifier(platform::Context& c, const platform::Bitmap& capture, const DLMagnifierDrawing& drawing)
{
    DLMagnifierDrawing d = drawing;
    if (!std::isfinite(d.scale) || d.scale <= 0)
        d.scale = 1;
    const double s = d.scale;
    c.clearRect(Rect(0, 0, kDLMagnifierWindowSide, kDLMagnifierWindowSide));
    Point spotOrigin = DLMagnifierLensOrigin(d.screenInWindow);
    spotOrigin = Point(spotOrigin.x + kDLMagnifierLensSide / 2, spotOrigin.y + kDLMagnifierLensSide / 2);
    if (!d.pickedOnly)
        spotOrigin = drawGuides(c, d);
    const Rect spot(spotOrigin.x - 4.5, spotOrigin.y - 4.5, 10, 10);
    if (!d.pickedOnly) {
        // Every capture pixel becomes a 9-point square; the sampled one
        // lands inside the spot square.
        const double cshift = s == 1 ? 0 : 1 / s;
        // The capture's 32·s pixels spread over 288·s points, 9 for each. At scale 1 with the
        // centre at x = 208, the left edge is 59.5 and column 16 covers 203.5 to 212.5, inside the
        // spot's 203.5 to 213.5.
        const Rect image(spotOrigin.x - 144 * s - 4.5 + cshift, spotOrigin.y - 144 * s - 4.5 + 1 / s, 288 * s, 288 * s);
        const Rect clip(std::round(spotOrigin.x - 50.5), std::round(spotOrigin.y - 50.5), 101, 101);
        c.saveGState();
        c.clipToPath(BezierPath::bezierPathWithOvalInRect(clip.insetBy(-0.5, -0.5)));
        // Without smoothing, each pixel stays a hard-edged square.
        c.setInterpolationQuality(platform::InterpolationQuality::None);
        c.setFillColor(Color::darkGrayColor());
        c.fillRect(image);
        if (!capture.isNull())
            c.drawImage(capture, image);
        c.restoreGState();
    }
    c.saveGState();
    c.setStrokeColor(Color::darkGrayColor());
    c.setLineWidth(1);
    c.strokeRect(spot);
    if (d.pickedOnly) {
        // The alpha is forced to 1 so that the swatch is opaque.
        c.setFillColor(d.picked.colorWithAlphaComponent(1));
        c.fillRect(spot);
    }
    c.setStrokeColor(Color::grayColor());
    // One point further out, so this frame lies directly against the first one.
    c.strokeRect(spot.insetBy(-1, -1));
    c.restoreGState();
    return spot;
}
