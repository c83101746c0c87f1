/*
 * Adjusts where cell text is placed and which part of a value is kept. The centring cell computes
 * one rectangle and hands it to the platform's drawing, selecting and editing, with a flag that
 * stops the centring from being applied again while an editor is set up. The plain cell strips
 * attributes as a value is stored, so the table cell built on it can lay out the bare string with
 * its own font and style.
 */
#include "ui/chrome/DLTextFieldCells.h"

#include "platform/Context.h"
#include "platform/Value.h"
#include "platform/ui/View.h"

#include <cmath>

using platform::Rect;
using platform::Value;
using platform::ui::View;

DLVerticallyCenteredTextfieldCell::DLVerticallyCenteredTextfieldCell(const QString& text) : TextFieldCell(text) {}

std::unique_ptr<platform::ui::Cell> DLVerticallyCenteredTextfieldCell::copy() const
{
    // Copies as this class, so the duplicate keeps the centring; the other cells here do the same
    // for their own overrides.
    return std::make_unique<DLVerticallyCenteredTextfieldCell>(*this);
}

Rect DLVerticallyCenteredTextfieldCell::drawingRectForBounds(const Rect& bounds) const
{
    Rect r = TextFieldCell::drawingRectForBounds(bounds);
    if (m_isEditingOrSelecting)
        return r;
    // The spare height is cut off and half of it goes above the text. A rectangle 22 high at y 0
    // with text 17 high has 5 to spare: it becomes 17 high at y 3, as 2.5 rounds up. Text that is
    // as tall or taller leaves the rectangle unchanged.
    const float d = float(r.height() - cellSizeForBounds(bounds).height);
    if (d > 0) {
        r.size.height -= d;
        r.origin.y = std::round(r.origin.y + d / 2);
    }
    return r;
}

QLineEdit* DLVerticallyCenteredTextfieldCell::selectWithFrame(const Rect& frame, View& controlView, int start,
                                                              int length)
{
    // Computed before the flag goes up, since the flag turns centring off. During the base call
    // the flag makes drawingRectForBounds return the platform's plain rectangle, and it must drop
    // again afterwards or later drawing would not be centred.
    const Rect centred = drawingRectForBounds(frame);
    m_isEditingOrSelecting = true;
    QLineEdit* editor = TextFieldCell::selectWithFrame(centred, controlView, start, length);
    m_isEditingOrSelecting = false;
    return editor;
}

QLineEdit* DLVerticallyCenteredTextfieldCell::editWithFrame(const Rect& frame, View& controlView)
{
    const Rect centred = drawingRectForBounds(frame);
    m_isEditingOrSelecting = true;
    QLineEdit* editor = TextFieldCell::editWithFrame(centred, controlView);
    m_isEditingOrSelecting = false;
    return editor;
}

void DLVerticallyCenteredTextfieldCell::drawWithFrame(const Rect& frame, View& controlView)
{
    TextFieldCell::drawWithFrame(drawingRectForBounds(frame), controlView);
}

// ---- plain text ----------------------------------------------------------------------------------

DLPlainTextFieldCell::DLPlainTextFieldCell(const QString& text) : TextFieldCell(text) {}

std::unique_ptr<platform::ui::Cell> DLPlainTextFieldCell::copy() const
{
    return std::make_unique<DLPlainTextFieldCell>(*this);
}

void DLPlainTextFieldCell::setObjectValue(const Value& value)
{
    // Values that are not attributed strings pass through unchanged.
    if (const auto attributed = value.objectAs<platform::ui::AttributedStringObject>())
        TextFieldCell::setObjectValue(Value(attributed->text().string()));
    else
        TextFieldCell::setObjectValue(value);
}

DLCenterTextFieldCell::DLCenterTextFieldCell(const QString& text) : DLPlainTextFieldCell(text) {}

std::unique_ptr<platform::ui::Cell> DLCenterTextFieldCell::copy() const
{
    return std::make_unique<DLCenterTextFieldCell>(*this);
}

void DLCenterTextFieldCell::drawInteriorWithFrame(const Rect& frame, View& controlView)
{
    platform::Context* c = platform::Context::current();
    const QString text = stringValue();
    if (!c || text.isEmpty())
        return;
    platform::ParagraphStyle style;
    style.alignment = platform::TextAlignment::Left;
    style.lineBreakMode = platform::LineBreakMode::TruncatingTail;
    platform::TextAttributes attributes;
    attributes.font = platform::Font::fontForRole(platform::FontRole::Label, 11);
    attributes.foregroundColor = textColor();
    attributes.paragraphStyle = style;
    // Moves the frame without shortening it: y 0 to 17 becomes 3 to 20, and the clip uses the
    // moved rectangle.
    const Rect r = frame.offsetBy(0, 3);
    platform::TextLayout layout(platform::AttributedString(text, attributes), r.width());
    const bool flipped = controlView.isFlipped();
    c->saveGState();
    c->clipToRect(r);
    // The text starts at the top edge, which is the smallest y in a flipped view and the largest
    // otherwise.
    c->drawText(layout, platform::Point{r.minX(), flipped ? r.minY() : r.maxY()}, flipped);
    c->restoreGState();
}
