/*
 * Lays out and draws a button from its frame: bezel first, except for check boxes, then image or
 * check square, then title. The rect methods split the frame, and the drawing methods take those
 * rects, so measuring and drawing must agree on the same gaps and font size. State, highlight and
 * enabled flag are read from the cell at each draw. Drawing goes to the current context and is
 * skipped when there is none.
 */
#include "platform/ui/ButtonCell.h"

#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

constexpr double kCheckBoxSide = 12;
constexpr double kTitleGap = 4;

Color titleColor(bool enabled) { return enabled ? Color::colorWithWhite(0.15) : Color::colorWithWhite(0.15, 0.4); }

} // namespace

ButtonCell::ButtonCell(ButtonType type, const QString& title) : Cell(title), m_type(type)
{
    // Setting m_type alone would not be enough: this call also decides whether a click changes the
    // state.
    setButtonType(type);
}

std::unique_ptr<Cell> ButtonCell::copy() const { return std::make_unique<ButtonCell>(*this); }

void ButtonCell::setButtonType(ButtonType type)
{
    m_type = type;
    // Check boxes and toggles change state when clicked; a push button does not.
    setChangesStateOnClick(type != ButtonType::Push);
}

AttributedString ButtonCell::attributedTitle() const
{
    TextAttributes attributes;
    attributes.font = Font::systemFont(11);
    attributes.foregroundColor = titleColor(isEnabled());
    // A check box title gets no paragraph style, which drawTitle takes as a sign to lay it out
    // without the frame's width.
    if (m_type != ButtonType::CheckBox) {
        ParagraphStyle centred;
        centred.alignment = TextAlignment::Center;
        attributes.paragraphStyle = centred;
    }
    return AttributedString(title(), attributes);
}

Rect ButtonCell::imageRectForBounds(const Rect& bounds) const
{
    const Rect f = bounds.standardized();
    // Two points larger than the square on each side and centred in height: a frame 20 high from 0
    // gives a 16 by 16 rect at y 2.
    if (m_type == ButtonType::CheckBox)
        return Rect(f.minX(), f.midY() - kCheckBoxSide / 2 - 2, kCheckBoxSide + 4, kCheckBoxSide + 4);
    if (!m_image)
        return Rect(f.midX(), f.midY(), 0, 0);
    const Size size = m_image->size();
    return Rect(f.midX() - size.width / 2, f.midY() - size.height / 2, size.width, size.height);
}

Rect ButtonCell::titleRectForBounds(const Rect& bounds) const
{
    const Rect f = bounds.standardized();
    if (m_type == ButtonType::CheckBox) {
        // The 1.5 matches the square's offset in drawCheckBoxSquare. With a frame from 0, the
        // square ends at 13.5 and the title starts at 17.5; in a narrower frame the width stops at
        // 0 rather than turning negative.
        const double x = f.minX() + 1.5 + kCheckBoxSide + kTitleGap;
        return Rect(x, f.minY(), std::max(0.0, f.maxX() - x), f.height());
    }
    return f.insetBy(0.5, 0.5);
}

void ButtonCell::drawWithFrame(const Rect& frame, View& controlView)
{
    if (m_type != ButtonType::CheckBox)
        drawBezelWithFrame(frame, controlView);
    drawInteriorWithFrame(frame, controlView);
}

void ButtonCell::drawInteriorWithFrame(const Rect& frame, View& controlView)
{
    // A check box comes here even without an image, as drawImage then draws the square; one with
    // an image shows that in place of the square and its mark.
    if (m_image || m_type == ButtonType::CheckBox)
        drawImage(m_image.get(), imageRectForBounds(frame), controlView);
    if (!title().isEmpty())
        drawTitle(attributedTitle(), titleRectForBounds(frame), controlView);
}

void ButtonCell::drawImage(const Image* image, const Rect& frame, View& controlView)
{
    if (!image) {
        if (m_type == ButtonType::CheckBox)
            drawCheckBoxSquare(frame, controlView);
        return;
    }
    Context* context = Context::current();
    if (!context)
        return;
    // The horizontal scale of the transform picks the representation; its sign is dropped so a
    // mirrored context counts the same, and it is never below 1.
    const double scale = std::max(1.0, std::abs(context->ctm().a));
    if (const Image::Representation* rep = image->bestRepresentationForScale(scale)) {
        context->saveGState();
        if (!isEnabled())
            context->setAlpha(0.5);
        controlView.drawImage(rep->bitmap, frame);
        context->restoreGState();
    }
}

void ButtonCell::drawCheckBoxSquare(const Rect& imageRect, View& controlView)
{
    Context* context = Context::current();
    if (!context)
        return;
    const bool flipped = controlView.isFlipped();
    const Rect box(imageRect.minX() + 1.5, imageRect.midY() - kCheckBoxSide / 2, kCheckBoxSide, kCheckBoxSide);
    context->saveGState();
    context->setFillColor(isHighlighted() ? Color::colorWithWhite(0.85) : Color::colorWithWhite(1));
    context->fillRect(box);
    context->setStrokeColor(Color::colorWithWhite(isEnabled() ? 0.45 : 0.7));
    context->setLineWidth(1);
    context->strokeRect(box);
    if (state() != ControlState::Off) {
        BezierPath mark;
        if (state() == ControlState::Mixed) {
            mark.moveToPoint({box.minX() + 3, box.midY()});
            mark.lineToPoint({box.maxX() - 3, box.midY()});
        } else {
            // A tick: down to the lower third, then up to the far corner.
            const double low = flipped ? box.maxY() - 3 : box.minY() + 3;
            const double high = flipped ? box.minY() + 3 : box.maxY() - 3;
            mark.moveToPoint({box.minX() + 2.5, box.midY()});
            mark.lineToPoint({box.minX() + 5, low});
            mark.lineToPoint({box.maxX() - 2.5, high});
        }
        context->setStrokeColor(titleColor(isEnabled()));
        context->setLineWidth(1.6);
        context->strokePath(mark);
    }
    context->restoreGState();
}

Rect ButtonCell::drawTitle(const AttributedString& title, const Rect& frame, View& controlView)
{
    Context* context = Context::current();
    if (!context || title.isEmpty())
        return Rect(frame.origin, Size());
    const Rect f = frame.standardized();
    const auto style = title.attributesAtIndex(0).paragraphStyle;
    // Centred and other aligned text needs the real width to be placed in; left and natural text
    // is laid out with 0 and cut at the frame by the clip below.
    const bool fitted = style && style->alignment != TextAlignment::Left && style->alignment != TextAlignment::Natural;
    TextLayout layout(title, fitted ? f.width() : 0);
    const Rect used = layout.usedRect();
    const double h = used.height();
    const bool flipped = controlView.isFlipped();
    // The origin is the text's top edge. In a frame from 0 to 20 with text 14 high, that is 3 when
    // flipped and 17 when not; the returned rect starts at 3 in both.
    const Point origin{f.minX(), flipped ? f.midY() - h / 2 : f.midY() + h / 2};
    context->saveGState();
    context->clipToRect(f);
    context->drawText(layout, origin, flipped);
    context->restoreGState();
    return Rect(f.minX() + used.minX(), f.midY() - h / 2, used.width(), h);
}

void ButtonCell::drawBezelWithFrame(const Rect& frame, View&)
{
    Context* context = Context::current();
    if (!context)
        return;
    const Rect f = frame.standardized().insetBy(0.5, 0.5);
    // A toggle that is on keeps the pressed look after the mouse is released; a push button has it
    // only while highlighted.
    const bool pressed = isHighlighted() || (m_type == ButtonType::Toggle && state() == ControlState::On);
    context->saveGState();
    context->setFillColor(pressed ? Color::colorWithWhite(0.78) : Color::colorWithWhite(0.97));
    context->fillRect(f);
    context->setStrokeColor(Color::colorWithWhite(isEnabled() ? 0.6 : 0.8));
    context->setLineWidth(1);
    context->strokeRect(f);
    context->restoreGState();
}

Size ButtonCell::cellSize() const
{
    // Uses the same font size as attributedTitle; changing one alone would make titles clip or
    // leave gaps.
    TextLayout layout(title(), Font::systemFont(11), Color::colorWithWhite(0), ParagraphStyle(), 0);
    const Rect used = layout.usedRect();
    // For a title 40 wide and 14 high, a check box measures 60 by 16, leaving 42.5 for the title,
    // and other buttons 60 by 20.
    if (m_type == ButtonType::CheckBox)
        return Size{kCheckBoxSide + kTitleGap + used.width() + 4, std::max(kCheckBoxSide + 4, used.height())};
    return Size{used.width() + 20, std::max(20.0, used.height() + 6)};
}

} // namespace platform::ui
