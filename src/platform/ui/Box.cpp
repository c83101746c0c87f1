/*
 * Draws a box by its type into the current context, within the view's bounds; without a context
 * nothing is drawn.
 */
#include "platform/ui/Box.h"

#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"

#include <cmath>

namespace platform::ui {

Box::Box(const Rect& frame, QWidget* parent) : View(frame, parent) {}

void Box::setBoxType(BoxType type)
{
    m_type = type;
    setNeedsDisplay();
}

void Box::drawRect(const Rect&)
{
    Context* c = Context::current();
    if (!c || m_type == BoxType::Custom)
        return;
    const Rect b = bounds();
    c->saveGState();
    if (m_type == BoxType::Separator) {
        c->setFillColor(Color::colorWithWhite(0, 0.15));
        // Rounding down keeps the line on whole coordinates: with height 5 from 0, the middle 2.5
        // becomes 2. A square box gets a horizontal line.
        if (b.width() >= b.height())
            c->fillRect(Rect(b.minX(), std::floor(b.midY()), b.width(), 1));
        else
            c->fillRect(Rect(std::floor(b.midX()), b.minY(), 1, b.height()));
    } else {
        // The half-point inset keeps the one-point border, centred on its path, inside the bounds.
        const BezierPath panel = BezierPath::bezierPathWithRoundedRect(b.insetBy(0.5, 0.5), 4, 4);
        c->setFillColor(Color::colorWithWhite(0, 0.04));
        c->fillPath(panel);
        c->setStrokeColor(Color::colorWithWhite(0, 0.12));
        c->setLineWidth(1);
        c->strokePath(panel);
    }
    c->restoreGState();
}

} // namespace platform::ui
