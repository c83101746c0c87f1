/*
 * Draws a toggle button that shows a count on a badge beside a title, and keeps its width and
 * visibility in step with that count. The setters store the total, the ignored number and the
 * force-hidden flag; painting reads them back later through the bounds, the cell and the active
 * count. A new total also changes the title and the frame, while a new ignored number only needs a
 * repaint. Visibility is derived in one place from the flag and the total, so callers do not have
 * to order those two calls.
 */
#include "ui/chrome/DLWarningsButton.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/TextLayout.h"
#include "platform/ui/ButtonCell.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Color;
using platform::Context;
using platform::Rect;

namespace {

// The badge's three golds, bottom to top.
const platform::Gradient& warningsBadgeGradient()
{
    // Built on the first paint that needs it and shared by all buttons afterwards.
    static const platform::Gradient gradient(
        {Color::colorWithCalibratedRed(0.986, 0.629, 0.131, 1), Color::colorWithCalibratedRed(0.992, 0.74, 0.155, 1),
         Color::colorWithCalibratedRed(0.997, 0.851, 0.179, 1)},
        {0, 0.51, 1});
    return gradient;
}

// Clipping cuts text that is too wide instead of wrapping it or adding an ellipsis. The title is
// both measured and drawn through here, so the two calls must keep the same font for the computed
// width to fit.
platform::TextLayout warningsLayout(const QString& text, const platform::Font& font, const Color& color,
                                    platform::TextAlignment alignment, double width)
{
    platform::ParagraphStyle style;
    style.alignment = alignment;
    style.lineBreakMode = platform::LineBreakMode::Clipping;
    return platform::TextLayout(text, font, color, style, width);
}

// A separator line of the button at x, from y 1 to 22.
platform::BezierPath warningsSeparator(double x)
{
    platform::BezierPath line;
    line.moveToPoint({x, 1});
    line.lineToPoint({x, 22});
    return line;
}

} // namespace

DLWarningsButton::DLWarningsButton(const Rect& frame, QWidget* parent) : Control(frame, parent)
{
    // With y growing downwards, the fixed offsets used in painting count from the top edge.
    setFlipped(true);
    setCell(std::make_unique<platform::ui::ButtonCell>(platform::ui::ButtonType::Toggle));
    cell()->setTitle(QStringLiteral("Warnings"));
    setToolTip(QStringLiteral("Warnings"));
    // The count starts at zero, so a new button is hidden until it gets warnings.
    updateVisibility();
}

void DLWarningsButton::setNumberOfWarnings(qsizetype count)
{
    // Negative counts become 0 before the comparison, so -3 on an empty button changes nothing.
    count = std::max<qsizetype>(0, count);
    if (count == m_count)
        return;
    m_count = count;
    const QString title = m_count == 1 ? QStringLiteral("Warning") : QStringLiteral("Warnings");
    cell()->setTitle(title);
    // Room for the badge, the title and a little air after it.
    const platform::TextLayout layout = warningsLayout(
        title, platform::Font::fontForRole(platform::FontRole::ControlContent,
                                           platform::Font::defaultSizeForRole(platform::FontRole::SmallSystem)),
        Color::blackColor(), platform::TextAlignment::Left, std::numeric_limits<double>::infinity());
    // A title 41.3 wide gives 20 + 5 + 41.3 + 8 = 74.3, rounded up to 75 so that the fraction is
    // not clipped.
    setFrameSize(platform::Size{std::ceil(numberWidth + 5 + layout.usedRect().width() + 8), frame().height()});
    updateVisibility();
    update();
}

// The number is not capped at the total. With 2 warnings and 3 ignored the active count is -1,
// which painting treats like 0.
void DLWarningsButton::setNumberOfIgnoredWarnings(qsizetype count)
{
    m_ignored = std::max<qsizetype>(0, count);
    update();
}

void DLWarningsButton::setForceHidden(bool forceHidden)
{
    m_forceHidden = forceHidden;
    updateVisibility();
}

void DLWarningsButton::updateVisibility()
{
    setHidden(m_forceHidden || m_count == 0);
}

bool DLWarningsButton::isPressed() const
{
    return cell()->changesStateOnClick() ? state() != 0 : cell()->isHighlighted();
}

void DLWarningsButton::drawRect(const Rect&)
{
    Context* c = Context::current();
    if (!c)
        return;
    const Rect b = bounds();
    c->saveGState();
    // The separators: dark on the right, a light edge on the left.
    c->setLineWidth(1);
    // Half-unit positions make a line of width 1 fill a whole column: in a button 80 wide it
    // covers 79 to 80, and the left one covers 0 to 1.
    c->setStrokeColor(DLLooksmith::separatorColor());
    c->strokePath(warningsSeparator(b.origin.x + b.width() - 0.5));
    c->setStrokeColor(Color::colorWithWhite(1, 0.4));
    c->strokePath(warningsSeparator(0.5));

    // The alpha is set before the layer opens, so a disabled button fades as one picture and its
    // overlapping shapes do not show through each other.
    c->setAlpha(isEnabled() ? 1 : 0.6);
    c->beginTransparencyLayer();
    const Rect body(0, 1, b.width() - 1, b.height() - 4);
    c->saveGState();
    // This inner layer limits the 40 % to the gradient; the badge and the number come after the
    // restore.
    c->setAlpha(0.4);
    c->beginTransparencyLayer();
    DLFillWithGradient(platform::BezierPath::bezierPathWithRect(body), DLLooksmith::inspectorButtonGradient(), 90);
    c->endTransparencyLayer();
    c->restoreGState();
    const bool active = numberOfActiveWarnings() > 0;
    if (active)
        DLFillWithGradient(platform::BezierPath::bezierPathWithOvalInRect(Rect(4, 4, 15, 15)), warningsBadgeGradient(),
                           -90);
    // The number is the total, ignored warnings included; only its colour and the badge behind it
    // depend on the active count.
    const platform::TextLayout count =
        warningsLayout(QString::number(m_count), platform::Font::fontWithName(QStringLiteral("Helvetica-Bold"), 11),
                       active ? Color::darkGrayColor() : Color::whiteColor(), platform::TextAlignment::Center, 17);
    const Rect countBox(3, 5, 17, 17);
    const double countHeight = count.usedRect().height();
    c->drawText(count, {countBox.origin.x, countBox.origin.y + (countBox.height() - countHeight) / 2}, true);
    if (isPressed()) {
        // SourceAtop darkens only what the layer already holds, so the tint has to come before the
        // layer ends.
        c->setBlendMode(platform::BlendMode::SourceAtop);
        c->setFillColor(Color::colorWithWhite(0, 0.1));
        c->fillRect(body);
    }
    c->endTransparencyLayer();
    c->restoreGState();
    // Drawn after the restore, the title takes neither the disabled fade nor the pressed tint.
    drawTitle();
}

void DLWarningsButton::drawTitle()
{
    Context* c = Context::current();
    const Rect b = bounds();
    const double x = std::round(b.origin.x + numberWidth + 5);
    // The title is centred in the height below this offset: with height 24 and text 14 high, 2 +
    // (22 - 14) / 2 = 6.
    const double y = std::round(b.origin.y + 2);
    const platform::TextLayout title = warningsLayout(
        cell()->title(),
        platform::Font::fontForRole(platform::FontRole::ControlContent,
                                    platform::Font::defaultSizeForRole(platform::FontRole::SmallSystem)),
        DLLooksmith::staticTextColor(), platform::TextAlignment::Left, std::max(1.0, b.width() - (x - b.origin.x)));
    // Vertically centred in the bounds, as a button cell places its title.
    const double top = std::round(y + (b.height() - 2 - title.usedRect().height()) / 2);
    c->drawText(title, {x, top}, true);
}
