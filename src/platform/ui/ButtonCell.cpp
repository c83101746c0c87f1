#include "platform/ui/ButtonCell.h"

#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "platform/ui/View.h"

namespace platform::ui {

namespace {

constexpr double kCheckBoxSide = 12;
constexpr double kTitleGap = 4;

Color titleColor(bool enabled) { return enabled ? Color::colorWithWhite(0.15) : Color::colorWithWhite(0.15, 0.4); }

} // namespace

ButtonCell::ButtonCell(ButtonType type, const QString& title) : Cell(title), m_type(type)
{
    setButtonType(type);
}

std::unique_ptr<Cell> ButtonCell::copy() const { return std::make_unique<ButtonCell>(*this); }

void ButtonCell::setButtonType(ButtonType type)
{
    m_type = type;
    setChangesStateOnClick(type != ButtonType::Push);
}

void ButtonCell::drawWithFrame(const Rect& frame, View& controlView)
{
    if (m_type == ButtonType::CheckBox)
        drawCheckBox(frame, controlView);
    else
        drawBezel(frame, controlView);
}

void ButtonCell::drawCheckBox(const Rect& frame, View& controlView)
{
    Context* context = Context::current();
    if (!context)
        return;
    const Rect f = frame.standardized();
    const bool flipped = controlView.isFlipped();
    const Rect box(f.minX() + 1.5, f.midY() - kCheckBoxSide / 2, kCheckBoxSide, kCheckBoxSide);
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
    if (!title().isEmpty()) {
        TextLayout layout(title(), Font::systemFont(11), titleColor(isEnabled()), ParagraphStyle(), 0);
        const double h = layout.usedRect().height();
        const Point origin{box.maxX() + kTitleGap, flipped ? f.midY() - h / 2 : f.midY() + h / 2};
        context->clipToRect(f);
        context->drawText(layout, origin, flipped);
    }
    context->restoreGState();
}

void ButtonCell::drawBezel(const Rect& frame, View& controlView)
{
    Context* context = Context::current();
    if (!context)
        return;
    const Rect f = frame.standardized().insetBy(0.5, 0.5);
    const bool pressed = isHighlighted() || (m_type == ButtonType::Toggle && state() == ControlState::On);
    context->saveGState();
    context->setFillColor(pressed ? Color::colorWithWhite(0.78) : Color::colorWithWhite(0.97));
    context->fillRect(f);
    context->setStrokeColor(Color::colorWithWhite(isEnabled() ? 0.6 : 0.8));
    context->setLineWidth(1);
    context->strokeRect(f);
    if (!title().isEmpty()) {
        ParagraphStyle centred;
        centred.alignment = TextAlignment::Center;
        TextLayout layout(title(), Font::systemFont(11), titleColor(isEnabled()), centred, f.width());
        const double h = layout.usedRect().height();
        const bool flipped = controlView.isFlipped();
        context->clipToRect(f);
        context->drawText(layout, {f.minX(), flipped ? f.midY() - h / 2 : f.midY() + h / 2}, flipped);
    }
    context->restoreGState();
}

Size ButtonCell::cellSize() const
{
    TextLayout layout(title(), Font::systemFont(11), Color::colorWithWhite(0), ParagraphStyle(), 0);
    const Rect used = layout.usedRect();
    if (m_type == ButtonType::CheckBox)
        return Size{kCheckBoxSide + kTitleGap + used.width() + 4, std::max(kCheckBoxSide + 4, used.height())};
    return Size{used.width() + 20, std::max(20.0, used.height() + 6)};
}

} // namespace platform::ui
