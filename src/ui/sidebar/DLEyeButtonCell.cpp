/*
 * Draws the eye glyph as a vector path and makes the whole cell clickable. glyph() turns the
 * toggle state and the hover flag into one of three glyphs, and drawWithFrame() asks it on each
 * pass, so a changed flag shows at the next drawing. The path is measured up from the bottom edge,
 * whichever way the view's y axis runs.
 */
#include "ui/sidebar/DLEyeButtonCell.h"

#include "artwork/DLLooksmith.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/ui/View.h"

using platform::Point;
using platform::Rect;

DLEyeButtonCell::DLEyeButtonCell() : ButtonCell(platform::ui::ButtonType::Toggle) {}

std::unique_ptr<platform::ui::Cell> DLEyeButtonCell::copy() const { return std::make_unique<DLEyeButtonCell>(*this); }

DLEyeButtonCell::Glyph DLEyeButtonCell::glyph() const
{
    if (state() == platform::ui::ControlState::Off)
        return Glyph::ClosedEye;
    return m_isHovered ? Glyph::OpenEye : Glyph::None;
}

unsigned DLEyeButtonCell::hitTestForEvent(const platform::ui::Event&, const Rect&, platform::ui::View&)
{
    return platform::ui::CellHit::ContentArea | platform::ui::CellHit::TrackableArea;
}

void DLEyeButtonCell::drawWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    // The left edge lands 2.5 left of the frame's, so the almond's tip at 2.5 falls on the frame's
    // own edge.
    const Rect d = frame.insetBy(-2, 2.5).offsetBy(-0.5, 0.5);
    const double x = d.minX();
    // The view is flipped: the bottom edge is the larger y.
    const double b = controlView.isFlipped() ? d.maxY() : d.minY();
    const double up = controlView.isFlipped() ? -1 : 1;
    auto at = [&](double dx, double dy) { return Point{x + dx, b + up * dy}; };
    c->saveGState();
    c->setAlpha(isEnabled() ? 1.0 : 0.6);
    c->clipToRect(d);
    c->beginTransparencyLayer();
    c->setFillColor(m_isSelected ? DLLooksmith::tableTextColorSelected() : DLLooksmith::buttonSymbolColor());
    const Glyph g = glyph();
    if (g != Glyph::None) {
        platform::BezierPath path;
        // The almond: tips at 2.5 and 19.5, from 2 up to 11 above the bottom.
        path.moveToPoint(at(2.5, 6.5));
        path.curveToPoint(at(19.5, 6.5), at(6.75, 11), at(15.25, 11));
        path.curveToPoint(at(2.5, 6.5), at(15.25, 2), at(6.75, 2));
        path.closePath();
        if (g == Glyph::OpenEye) {
            // A ring cut out around a solid pupil, both centred at (11, 6.5).
            path.appendBezierPathWithOvalInRect(Rect(x + 11 - 3.5, b + up * 6.5 - 3.5, 7, 7));
            path.appendBezierPathWithOvalInRect(Rect(x + 11 - 2, b + up * 6.5 - 2, 4, 4));
            // Even-odd counts nested outlines: inside the almond one, filled; inside the 3.5
            // radius two, empty; inside the pupil three, filled again.
            path.setWindingRule(platform::WindingRule::EvenOdd);
        }
        c->fillPath(path);
    }
    // The layer holds only the glyph so far and SourceAtop paints only over existing content, so
    // the background behind it is not darkened.
    if (isHighlighted()) {
        c->setFillColor(platform::Color::colorWithWhite(0, 0.1));
        c->setBlendMode(platform::BlendMode::SourceAtop);
        c->fillRect(d);
    }
    c->endTransparencyLayer();
    c->restoreGState();
}
