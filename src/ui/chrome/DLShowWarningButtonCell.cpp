/*
 * Draws an eye from fixed curve points and toggles it between on and off. A value arrives through
 * setObjectValue and becomes the button state; drawing then reads that state to choose the
 * three-part eye or the bare almond shape. eyeRect places the picture, and the append functions
 * add closed contours in coordinates anchored to that rectangle, so the eye moves with the frame
 * but keeps its size.
 */
#include "ui/chrome/DLShowWarningButtonCell.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLStyle.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Value.h"

using platform::BezierPath;
using platform::Point;
using platform::Rect;

namespace {

// Points of the eye are given from the left and bottom edges of its
// rectangle: (x0 + dx, y1 − dy).
struct EyeSpace {
    double x0;
    double y1;
    Point operator()(double dx, double dy) const { return {x0 + dx, y1 - dy}; }
};

void appendEyeOutline(BezierPath& path, const EyeSpace& p)
{
    path.moveToPoint(p(19.5, 6.5));
    path.curveToPoint(p(11, 11), p(19.5, 6.5), p(15.25, 11));
    path.curveToPoint(p(2.5, 6.5), p(6.75, 11), p(2.5, 6.5));
    path.curveToPoint(p(11, 2), p(2.5, 6.5), p(6.75, 2));
    path.curveToPoint(p(19.5, 6.5), p(15.25, 2), p(19.5, 6.5));
    path.closePath();
}

// Runs the opposite way round from the eye outline, as the pupil does; the fill in
// drawImageWithFrame depends on these directions.
void appendIris(BezierPath& path, const EyeSpace& p)
{
    path.moveToPoint(p(8.53, 8.97));
    path.curveToPoint(p(13.47, 8.97), p(9.89, 10.34), p(12.11, 10.34));
    path.curveToPoint(p(13.47, 4.03), p(14.84, 7.61), p(14.84, 5.39));
    path.curveToPoint(p(8.53, 4.03), p(12.11, 2.66), p(9.87, 2.68));
    path.curveToPoint(p(8.53, 8.97), p(7.18, 5.37), p(7.16, 7.61));
    path.closePath();
}

void appendPupil(BezierPath& path, const EyeSpace& p)
{
    path.moveToPoint(p(12.41, 7.91));
    path.curveToPoint(p(12.41, 5.09), p(13.2, 7.13), p(13.2, 5.87));
    path.curveToPoint(p(9.59, 5.09), p(11.63, 4.3), p(10.37, 4.3));
    path.curveToPoint(p(9.59, 7.91), p(8.8, 5.87), p(8.8, 7.13));
    path.curveToPoint(p(12.41, 7.91), p(10.37, 8.7), p(11.63, 8.7));
    path.closePath();
}

} // namespace

DLShowWarningButtonCell::DLShowWarningButtonCell() : ButtonCell(platform::ui::ButtonType::CheckBox)
{
    setChangesStateOnClick(true);
}

std::unique_ptr<platform::ui::Cell> DLShowWarningButtonCell::copy() const
{
    return std::make_unique<DLShowWarningButtonCell>(*this);
}

void DLShowWarningButtonCell::setObjectValue(const platform::Value& value)
{
    ButtonCell::setObjectValue(value);
    // Values that aren't numbers keep whatever state the base class gave them.
    if (value.isNumber())
        setState(int(value.toInteger()));
}

Rect DLShowWarningButtonCell::eyeRect(const Rect& frame)
{
    // A 22 × 17 frame at the origin gives (0.5, 3, 26, 12), so dy counts up from y 15 and the eye
    // covers x 3–20, y 4–13.
    return Rect(frame.origin.x - 2 + 2.5, frame.origin.y + 2.5 + 0.5, frame.width() + 4, frame.height() - 5);
}

void DLShowWarningButtonCell::drawWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    drawImageWithFrame(frame, controlView);
}

void DLShowWarningButtonCell::drawImageWithFrame(const Rect& frame, platform::ui::View&)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    const Rect r = eyeRect(frame);
    const EyeSpace p{r.origin.x, r.origin.y + r.height()};
    c->saveGState();
    c->setAlpha(isEnabled() ? 1 : 0.6);
    c->beginTransparencyLayer();
    if (state() == 1) {
        BezierPath eye;
        appendIris(eye, p);
        appendEyeOutline(eye, p);
        appendPupil(eye, p);
        c->setFillColor(platform::Color::colorWithCalibratedRed(0.986, 0.629, 0.131, 1));
        // With non-zero winding the outline counts +1 and the iris and pupil −1 each: the white
        // sums to 1 and is filled, the iris ring to 0 and stays open, the pupil to −1 and is
        // filled. Reversing one contour changes which parts are filled.
        c->fillPath(eye, platform::WindingRule::NonZero);
    } else if (state() == 0) {
        BezierPath outline;
        appendEyeOutline(outline, p);
        DLFillWithGradient(outline, DLStyle::outlineIconGradient(), -90);
    }
    if (isHighlighted()) {
        // Source-atop paints only where the layer already has pixels, so the tint darkens the eye
        // and not the rectangle around it.
        c->setBlendMode(platform::BlendMode::SourceAtop);
        c->setFillColor(platform::Color::colorWithWhite(0, 0.1));
        c->fillRect(r);
    }
    c->endTransparencyLayer();
    c->restoreGState();
}
