/*
 * Draws the inspector's segments, row labels and section titles, and turns a press on a label into
 * a click on its button. The drawing methods share one text helper, which needs a current context.
 * Segments cooperate through a flag: each one, while drawing, tells its left neighbour whether to
 * show a separator, and the neighbour paints it on its next pass. A label with a click delegate
 * hands the press to a tracking function that returns only after the left button is released.
 */
#include "ui/inspector/DLInspectorCells.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "foundation/BezierPathAdditions.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "ui/chrome/DLControlKitDrawing.h"
#include "platform/Shadow.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/View.h"

#include <memory>

using platform::Color;
using platform::Context;
using platform::Rect;

namespace {

// Draws `text` laid out across `rect` from its top edge (the top is the
// larger y in an unflipped view).
void drawInspectorCellText(const QString& text, const platform::Font& font, const Color& color,
                           platform::TextAlignment alignment, const Rect& rect, bool flipped)
{
    Context* c = Context::current();
    if (!c || text.isEmpty())
        return;
    platform::ParagraphStyle style;
    style.alignment = alignment;
    const platform::TextLayout layout(text, font, color, style, rect.width());
    // The clip cuts off text that runs past the rectangle; restoring the state lifts it again for
    // whatever is drawn next.
    c->saveGState();
    c->clipToRect(rect);
    c->drawText(layout, {rect.minX(), flipped ? rect.minY() : rect.maxY()}, flipped);
    c->restoreGState();
}

// The string value wins and the title stands in only when it is empty, so a cell with neither
// draws nothing.
QString inspectorCellText(const platform::ui::Cell& cell)
{
    const QString value = cell.stringValue();
    return value.isEmpty() ? cell.title() : value;
}

} // namespace

// ---- segment ------------------------------------------------------------------------------

DLInspectorSegmentButtonCell::DLInspectorSegmentButtonCell(const QString& title)
    : ButtonCell(platform::ui::ButtonType::Toggle, title)
{
}

std::unique_ptr<platform::ui::Cell> DLInspectorSegmentButtonCell::copy() const
{
    // Copy construction carries over the separator flag, the segment type and the neighbour
    // pointer, so a copy refers to the same left control as its original.
    return std::make_unique<DLInspectorSegmentButtonCell>(*this);
}

DLInspectorSegmentButtonCell* DLInspectorSegmentButtonCell::leftAdjacentCell() const
{
    // Null has two causes: the control was never set or has been deleted, which clears the
    // QPointer, or its cell is of another kind.
    return m_leftAdjacent ? dynamic_cast<DLInspectorSegmentButtonCell*>(m_leftAdjacent->cell()) : nullptr;
}

void DLInspectorSegmentButtonCell::setNeighbourSeparator(bool flag) const
{
    DLInspectorSegmentButtonCell* left = leftAdjacentCell();
    // Only a change redraws the neighbour, so two segments drawing each
    // other settle after one round.
    if (!left || left->hasLeftSeparator() == flag)
        return;
    left->setHasLeftSeparator(flag);
    m_leftAdjacent->setNeedsDisplay(true);
}

void DLInspectorSegmentButtonCell::drawWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    Context* c = Context::current();
    if (!c)
        return;
    const bool on = state() == platform::ui::ControlState::On;
    const double width = frame.width();
    const double height = frame.height();
    c->saveGState();
    c->setAlpha(isEnabled() ? 1 : 0.6);
    // The layer is opened after the alpha is set and must be closed before the matching restore at
    // the end.
    c->beginTransparencyLayer();
    if (on) {
        const platform::BezierPath body = platform::BezierPath::bezierPathWithRect(frame);
        DLFillWithGradient(body, DLStyle::buttonGradientHighlighted(), 90);
        foundation::drawInnerShadow(body, DLStyle::buttonInnerShadow());
        c->saveGState();
        c->setLineWidth(1);
        c->setStrokeColor(DLStyle::controlBorder());
        c->strokeRect(frame);
        c->restoreGState();
    } else {
        // Wider than the frame so that the strip's ends do not show.
        const platform::BezierPath body = platform::BezierPath::bezierPathWithRect(
            Rect(frame.minX() - 2, frame.minY(), width + 4, height));
        DLFillWithGradient(body, DLStyle::headerGradient(), 90);
        foundation::drawInnerShadow(body, DLStyle::highlightInnerShadow());
        platform::BezierPath top;
        // The points count from 0 and not from the frame's origin, so they presuppose a frame that
        // starts at zero.
        top.moveToPoint({0, height - 0.5});
        top.lineToPoint({width + 1, height - 0.5});
        top.setLineWidth(0.5);
        top.setLineCapStyle(platform::LineCapStyle::Square);
        c->saveGState();
        c->setLineWidth(0.5);
        c->setLineCap(platform::LineCapStyle::Square);
        c->setStrokeColor(Color::blackColor());
        c->strokePath(top);
        c->restoreGState();
        // The segment to the right sets this flag when it draws. For a width of 80 the line is
        // centred at x 79.5 and, being one point wide, fills 79 to 80.
        if (m_hasLeftSeparator) {
            platform::BezierPath separator;
            separator.moveToPoint({width - 0.5, 0});
            separator.lineToPoint({width - 0.5, height});
            separator.setLineWidth(1);
            c->saveGState();
            c->setLineWidth(1);
            c->setStrokeColor(DLStyle::verticalSeparator());
            c->strokePath(separator);
            c->restoreGState();
        }
    }
    // With A to the left of B, drawing B switched on passes false, and A is redrawn without its
    // line; drawing B switched off passes true and the line returns. A may already have been drawn
    // in this round with the old flag, hence the extra redraw.
    setNeighbourSeparator(!on);

    // The shadow is set inside this saved state so that it ends with the title and does not reach
    // the darkening below.
    c->saveGState();
    if (!on)
        DLSetArtworkShadow(*c, DLStyle::highlightInnerShadow());
    drawInspectorCellText(title(), platform::Font::boldSystemFont(platform::Font::defaultSizeForRole(platform::FontRole::System)),
                          on ? Color::whiteColor() : DLStyle::headerText(), platform::TextAlignment::Center,
                          Rect(-0.5, 0.5, width, 17), controlView.isFlipped());
    c->restoreGState();

    // Comes after the background and the title, so the pressed look covers both.
    if (isHighlighted())
        DLDarkenDrawn(frame, Color::colorWithWhite(0, 0.1));
    c->endTransparencyLayer();
    c->restoreGState();
}

// ---- text cells ---------------------------------------------------------------------------

std::unique_ptr<platform::ui::Cell> DLInspectorLabelTextCell::copy() const
{
    return std::make_unique<DLInspectorLabelTextCell>(*this);
}

void DLInspectorLabelTextCell::drawWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    const Rect r = drawingRectForBounds(frame);
    // A point lower on the screen whichever way the view counts.
    const Rect lowered = r.offsetBy(0, controlView.isFlipped() ? 1 : -1);
    drawInspectorCellText(inspectorCellText(*this),
                          platform::Font::fontForRole(platform::FontRole::Label),
                          DLLooksmith::staticTextColor(), alignment(), lowered, controlView.isFlipped());
}

std::unique_ptr<platform::ui::Cell> DLInspectorSectionTextCell::copy() const
{
    return std::make_unique<DLInspectorSectionTextCell>(*this);
}

void DLInspectorSectionTextCell::drawWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    // The width shrinks by the indent to keep the right edge in place: a frame 260 wide starting
    // at 0 gives 6.5 to 260.
    const Rect r(frame.minX() + 6.5, frame.minY() + 0.5, frame.width() - 6.5, frame.height());
    drawInspectorCellText(inspectorCellText(*this),
                          platform::Font::boldSystemFont(platform::Font::defaultSizeForRole(platform::FontRole::System)),
                          DLLooksmith::staticTextColor(), alignment(), r, controlView.isFlipped());
}

// ---- label that clicks its button ---------------------------------------------------------

DLInspectorLabelText::DLInspectorLabelText(const QString& text, const Rect& frame, QWidget* parent)
    : Control(frame, parent)
{
    // labelCell() relies on this cell; it gives null if another kind of cell is set later.
    setCell(std::make_unique<DLInspectorLabelTextCell>(text));
}

DLInspectorLabelTextCell* DLInspectorLabelText::labelCell() const
{
    return dynamic_cast<DLInspectorLabelTextCell*>(cell());
}

// Runs its own event loop and blocks the caller until the release. A null button is ignored; any
// other must have a cell, which is used unchecked.
void DLInspectorPressButtonUntilMouseUp(platform::ui::Control* button, platform::ui::View& tracker)
{
    if (!button)
        return;
    QPointer<platform::ui::Control> guard(button);
    button->cell()->highlight(true, button->bounds(), *button);
    {
        using namespace platform::ui;
        EventTracker events(tracker.window(),
                            EventMask::LeftMouseUp | EventMask::LeftMouseDragged | EventMask::FlagsChanged);
        // Drags and modifier changes are taken and dropped, and where the release happens is not
        // looked at: the click follows in any case.
        while (events.next().type != EventType::LeftMouseUp) {
        }
    }
    // The button may have gone while the mouse was down.
    if (guard) {
        // The highlight is taken off before the click, whose action therefore starts with the
        // button in its normal look.
        guard->cell()->highlight(false, guard->bounds(), *guard);
        guard->performClick();
    }
}

void DLInspectorLabelText::mouseDown(platform::ui::Event& event)
{
    // The delegate pointer clears itself when the button is deleted, after which the label behaves
    // like a plain control.
    if (!m_clickDelegate) {
        Control::mouseDown(event);
        return;
    }
    DLInspectorPressButtonUntilMouseUp(m_clickDelegate, *this);
}
