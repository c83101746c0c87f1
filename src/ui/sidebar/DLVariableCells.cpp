/*
 * Draws the two small controls that a variable's row shows for a text and for a condition. Both
 * combine their own editable flag with the border colours of DLTableEditableTextField, so they
 * match the value fields of other rows. Shapes are given with y running down and mirrored for
 * views whose y runs up. The badge also reports its text width, from which the table sizes it
 * before drawing.
 */
#include "ui/sidebar/DLVariableCells.h"

#include "ui/sidebar/DLTableEditableTextField.h"

#include "artwork/DLLooksmith.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "platform/ui/View.h"

using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;

namespace {
// Measuring and drawing share this layout, so textWidth answers for the same font and style that
// drawWithFrame uses.
platform::TextLayout badgeLayout(const QString& text, bool editable, double width)
{
    platform::ParagraphStyle style;
    style.alignment = platform::TextAlignment::Center;
    style.lineBreakMode = platform::LineBreakMode::TruncatingTail;
    return platform::TextLayout(text, platform::Font::systemFont(10),
                                DLTableEditableTextField::textColorForEditable(editable), style, width);
}

// A rectangle given y-down in a view's bounds, in that view's own space.
Rect fromTopDown(const Rect& r, const platform::ui::View& view)
{
    if (view.isFlipped())
        return r;
    // Mirrors about the middle of the bounds. In bounds from 0 to 20, a box at y 3.5 and 12 high
    // ends at 15.5, so its new minimum is 4.5.
    const Rect b = view.bounds();
    return Rect(r.minX(), b.maxY() - r.maxY() + b.minY(), r.width(), r.height());
}
Point fromTopDown(Point p, const platform::ui::View& view)
{
    if (view.isFlipped())
        return p;
    const Rect b = view.bounds();
    return Point(p.x, b.maxY() - p.y + b.minY());
}
} // namespace

// ---- text badge ---------------------------------------------------------------------

std::unique_ptr<platform::ui::Cell> DLVariableTextCell::copy() const { return std::make_unique<DLVariableTextCell>(*this); }

QString DLVariableTextCell::text() const { return title().isEmpty() ? stringValue() : title(); }

double DLVariableTextCell::textWidth() const { return badgeLayout(text(), m_isEditable, 0).usedRect().width(); }

void DLVariableTextCell::drawWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    Context* c = Context::current();
    if (!c)
        return;
    // The line is centred on the path; the half-point inset keeps all of its one point inside the
    // frame.
    const auto box = platform::BezierPath::bezierPathWithRoundedRect(frame.insetBy(0.5, 0.5), 3.5, 3.5);
    c->saveGState();
    c->setFillColor(Color::colorWithWhite(1, 0.5));
    c->fillPath(box);
    c->setStrokeColor(DLTableEditableTextField::borderColorForEditable(m_isEditable));
    c->setLineWidth(1);
    c->strokePath(box);
    c->restoreGState();

    // A second saved state, so that the dimming and the clip apply to the text and not to the box.
    c->saveGState();
    if (!m_isEditable)
        c->setAlpha(0.6);
    // Moved 2 points down the frame, 3 points in on the left and right.
    const Rect area(frame.minX() + 3, frame.minY(), frame.width() - 6, frame.height());
    // Text wider than the area loses its tail. stringBadgeFrame caps the text at 150 and adds 8,
    // so a 200 point text gets 152 points here.
    const platform::TextLayout layout = badgeLayout(text(), m_isEditable, area.width());
    const double top = controlView.isFlipped() ? area.minY() + 2 : area.maxY() - 2;
    c->clipToRect(frame);
    controlView.drawText(layout, Point(area.minX(), top));
    c->restoreGState();
}

// ---- check box ----------------------------------------------------------------------

DLVariableCheckBoxButtonCell::DLVariableCheckBoxButtonCell() : ButtonCell(platform::ui::ButtonType::CheckBox) {}

std::unique_ptr<platform::ui::Cell> DLVariableCheckBoxButtonCell::copy() const
{
    return std::make_unique<DLVariableCheckBoxButtonCell>(*this);
}

void DLVariableCheckBoxButtonCell::drawImage(platform::ui::View& controlView)
{
    Context* c = Context::current();
    if (!c)
        return;
    const Color fill = isHighlighted() ? DLLooksmith::connectionColor().colorWithAlphaComponent(0.1)
                                       : Color::colorWithWhite(1, 0.5);
    const Color border = DLTableEditableTextField::borderColorForEditable(m_isEditable);
    c->saveGState();
    c->setStrokeColor(border);
    c->setLineWidth(1);
    // The line covers 2 to 3 and 14 to 15 across, and the fill spans 3 to 14, so along the
    // straight edges the translucent fill does not tint the border.
    c->strokePath(platform::BezierPath::bezierPathWithRoundedRect(fromTopDown(Rect(2.5, 3.5, 12, 12), controlView), 3, 3));
    c->setFillColor(fill);
    c->fillPath(platform::BezierPath::bezierPathWithRoundedRect(fromTopDown(Rect(3, 4, 11, 11), controlView), 3.5, 3.5));
    if (state() == platform::ui::ControlState::On) {
        platform::BezierPath mark;
        // The tick uses the border's stroke colour, still set, and runs past the box's top right
        // corner on purpose: it ends at 16, the box at 15.
        mark.moveToPoint(fromTopDown(Point(6, 8), controlView));
        mark.lineToPoint(fromTopDown(Point(8.5, 11.5), controlView));
        mark.lineToPoint(fromTopDown(Point(16, 1.5), controlView));
        c->setLineJoin(platform::LineJoinStyle::Round);
        c->setLineWidth(1.5);
        c->strokePath(mark);
    }
    c->restoreGState();
}

void DLVariableCheckBoxButtonCell::drawWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    drawImage(controlView);
    if (title().isEmpty())
        return;
    platform::ParagraphStyle style;
    const platform::TextLayout layout(title(), platform::Font::fontForRole(platform::FontRole::Label, 0),
                                      DLLooksmith::staticTextColor(), style, 0);
    // The 19 points clear the box and its tick. Of this rectangle just the top left corner is
    // used, which is maxY when y runs up.
    const Rect f = fromTopDown(Rect(frame.minX() + 2 + 19, frame.minY() + 1, frame.width(), frame.height()), controlView);
    controlView.drawText(layout, Point(f.minX(), controlView.isFlipped() ? f.minY() : f.maxY()));
}
