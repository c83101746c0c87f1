/*
 * Implements the panels' buttons as controls that own a cell, and the cells that replace parts of
 * the stock ButtonCell drawing. A control passes its clicks on to Control and reads title and
 * highlight from its cell; a cell overrides only the bezel, image, title or whole frame it wants
 * to look different. Cells that dim when disabled draw inside a DLControlLayerScope and stop if it
 * yields no context. Titles are restyled at drawing time, so the stored title keeps its own
 * attributes. Each copy method builds the cell's own class, so a copied cell keeps its look and
 * its settings.
 */
#include "ui/chrome/DLButtons.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Shadow.h"
#include "platform/TextLayout.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/UiServices.h"
#include "ui/chrome/DLControlKitDrawing.h"

#include <QPointer>

#include <cmath>

using platform::AttributedString;
using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::ui::ButtonType;
using platform::ui::View;

namespace {

// The platform's label font size.
constexpr double kButtonLabelFontSize = 10;

// The title with its first character's attributes, changed by `change`,
// over the whole string. Empty for an empty title.
AttributedString restyledButtonTitle(const AttributedString& title,
                               const std::function<void(platform::TextAttributes&)>& change)
{
    // Must come first: an empty string has no character at index 0 to take attributes from.
    if (title.isEmpty())
        return AttributedString();
    platform::TextAttributes attributes = title.attributesAtIndex(0);
    change(attributes);
    return AttributedString(title.string(), attributes);
}

void drawButtonImageAtRect(const platform::Image& image, const Rect& rect, View& controlView)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    // The context's horizontal scale picks the bitmap density. abs allows for a mirrored context
    // and the lower bound treats shrunk drawing as 1, so a factor of -2 asks for 2 and 0.5 asks
    // for 1.
    const double scale = std::max(1.0, std::abs(c->ctm().a));
    if (const auto* rep = image.bestRepresentationForScale(scale))
        controlView.drawImage(rep->bitmap, rect);
}

} // namespace

// ---- buttons ----------------------------------------------------------------------------------

DLButton::DLButton(const Rect& frame, QWidget* parent) : Control(frame, parent)
{
    setCell(std::make_unique<platform::ui::ButtonCell>());
}

void DLButton::rightMouseDown(platform::ui::Event& event)
{
    // The action may delete this button, so the guard is taken before it runs and tested before
    // the base class is called. Locking the weak target keeps the target alive while its action
    // runs.
    QPointer<DLButton> self(this);
    if (const auto target = m_target.lock(); target && m_rightAction)
        m_rightAction(*target, *this);
    if (self)
        Control::rightMouseDown(event);
}

DLHelpButton::DLHelpButton(const Rect& frame, QWidget* parent) : Control(frame, parent)
{
    setCell(std::make_unique<platform::ui::ButtonCell>());
}

// The button's tool tip doubles as the help text, and it is shown only after Control has handled
// the click.
void DLHelpButton::mouseDown(platform::ui::Event& event)
{
    QPointer<DLHelpButton> self(this);
    Control::mouseDown(event);
    // The click's action may have closed the panel that holds the button.
    if (self)
        platform::ui::HelpManager::showHelpAtPointer(this, toolTip());
}

DLColoredButton::DLColoredButton(const Rect& frame, QWidget* parent) : Control(frame, parent)
{
    // drawRect uses cell() without a null test, so the cell has to be set here.
    setCell(std::make_unique<platform::ui::ButtonCell>());
}

// Leaves room around the face: bounds of 100 × 30 at the origin give a face 90 × 23 at (5, 2),
// with 2 points free on the low-y side and 5 on the other.
Rect DLColoredButton::faceRect() const { return bounds().insetBy(5, 3.5).offsetBy(0, -1.5); }

void DLColoredButton::drawRect(const Rect&)
{
    if (!platform::Context::current())
        return;
    DLLooksmith::drawSystemColoredButtonWithTitle(cell()->title(), cell()->isHighlighted(), faceRect());
}

// ---- connection button cell ---------------------------------------------------------------------

DLButtonCell::DLButtonCell() : ButtonCell(ButtonType::Push) {}

std::unique_ptr<platform::ui::Cell> DLButtonCell::copy() const { return std::make_unique<DLButtonCell>(*this); }

void DLButtonCell::drawBezelWithFrame(const Rect& frame, View&)
{
    // The scope needs a name: it lasts to the end of the method and takes in the drawing below,
    // while an unnamed temporary would end on this line.
    const DLControlLayerScope layer(DLEnabledAlpha(isEnabled()));
    if (layer.context())
        DLLooksmith::drawConnectionButtonWithFrame(frame, isHighlighted());
}

void DLButtonCell::drawImage(const platform::Image* image, const Rect& frame, View& controlView)
{
    ButtonCell::drawImage(image, frame.offsetBy(0, 1), controlView);
}

void DLButtonCell::drawInteriorWithFrame(const Rect& frame, View& controlView)
{
    // Moves the left edge by 6 points and keeps the right one: a frame from 0 to 60 is inset to 3
    // to 57, then shifted to 6 to 60.
    ButtonCell::drawInteriorWithFrame(frame.insetBy(3, 0).offsetBy(3, 0), controlView);
}

// ---- radio button cell ------------------------------------------------------------------------

DLRadioButtonCell::DLRadioButtonCell(const QString& title) : ButtonCell(ButtonType::CheckBox, title) {}

std::unique_ptr<platform::ui::Cell> DLRadioButtonCell::copy() const { return std::make_unique<DLRadioButtonCell>(*this); }

// Ignores the image it is given and draws the circle itself, from the cell's state and highlight.
void DLRadioButtonCell::drawImage(const platform::Image*, const Rect& frame, View&)
{
    const DLControlLayerScope layer(DLEnabledAlpha(isEnabled()));
    platform::Context* c = layer.context();
    if (!c)
        return;
    // The half points make the 1-point outline cover whole points: in a frame at the origin the
    // circle spans 1.5 to 16.5 across, so its stroke covers 1 to 17. The dot inside is 15 - 2 ×
    // 4.5 = 6 points wide.
    const Rect square(frame.minX() + 1.5, frame.minY() + 0.5, 15, 15);
    const BezierPath circle = BezierPath::bezierPathWithOvalInRect(square);
    const BezierPath dot = BezierPath::bezierPathWithOvalInRect(square.insetBy(4.5, 4.5));
    // Pressed, the circle sits flat on a border-coloured base; otherwise it
    // casts the button shadow.
    const platform::Shadow& shadow = DLStyle::controlButtonShadow();
    if (isHighlighted())
        DLDrawRaisedControlShape(circle, DLStyle::controlBorder(), nullptr);
    else
        DLDrawRaisedControlShape(circle, shadow.shadowColor().value_or(Color::blackColor()), &shadow);
    c->saveGState();
    c->setStrokeColor(DLStyle::controlBorder());
    c->setLineWidth(1);
    c->strokePath(circle);
    c->restoreGState();
    // Only the On state gets a dot; in any other state the circle stays empty.
    if (state() == platform::ui::ControlState::On) {
        c->setFillColor(DLStyle::symbolColor());
        c->fillPath(dot);
    }
    // Comes last so that the darkening also covers the dot and the outline.
    if (isHighlighted())
        DLDarkenDrawn(frame, Color::colorWithWhite(0, 0.1));
}

// Replaces just the colour and font; the other attributes come from the title's first character
// and then apply to the whole string.
AttributedString DLRadioButtonCell::styledTitle(const AttributedString& title) const
{
    return restyledButtonTitle(title, [](platform::TextAttributes& a) {
        a.foregroundColor = Color::colorWithWhite(1);
        a.font = platform::Font::fontForRole(platform::FontRole::Label, kButtonLabelFontSize);
    });
}

Rect DLRadioButtonCell::drawTitle(const AttributedString& title, const Rect& frame, View& controlView)
{
    // With no title, reports a zero-size rectangle at the frame's origin and skips the base
    // drawing.
    if (title.isEmpty())
        return Rect(frame.origin, platform::Size());
    return ButtonCell::drawTitle(styledTitle(title), frame.offsetBy(2, -1), controlView);
}

// ---- check box cell ---------------------------------------------------------------------------

DLCheckBoxButtonCell::DLCheckBoxButtonCell(const QString& title) : ButtonCell(ButtonType::CheckBox, title) {}

std::unique_ptr<platform::ui::Cell> DLCheckBoxButtonCell::copy() const
{
    return std::make_unique<DLCheckBoxButtonCell>(*this);
}

void DLCheckBoxButtonCell::drawImage(const platform::Image*, const Rect& frame, View&)
{
    const DLControlLayerScope layer(DLEnabledAlpha(isEnabled()));
    if (layer.context())
        DLLooksmith::drawCheckboxWithFrame(Rect(frame.minX() + 2, frame.minY() + 2, 14, 14), isHighlighted(),
                                            state() == platform::ui::ControlState::On);
}

AttributedString DLCheckBoxButtonCell::styledTitle(const AttributedString& title) const
{
    // A font size of 0 or less means none was set, and the label size of 10 is used.
    const double size = m_fontSize > 0 ? m_fontSize : kButtonLabelFontSize;
    return restyledButtonTitle(title, [size](platform::TextAttributes& a) {
        a.foregroundColor = DLLooksmith::staticTextColor();
        a.font = platform::Font::fontForRole(platform::FontRole::Label, size);
    });
}

Rect DLCheckBoxButtonCell::drawTitle(const AttributedString& title, const Rect& frame, View& controlView)
{
    if (title.isEmpty())
        return Rect(frame.origin, platform::Size());
    return ButtonCell::drawTitle(styledTitle(title), frame.offsetBy(2, 1), controlView);
}

// ---- round add and remove cell --------------------------------------------------------------------

DLRoundButtonCell::DLRoundButtonCell() : ButtonCell(ButtonType::Push) {}

std::unique_ptr<platform::ui::Cell> DLRoundButtonCell::copy() const { return std::make_unique<DLRoundButtonCell>(*this); }

// Overrides the whole frame drawing and never calls ButtonCell, so a title or image set on this
// cell does not show.
void DLRoundButtonCell::drawWithFrame(const Rect& frame, View&)
{
    if (!platform::Context::current())
        return;
    if (m_isPlus)
        DLLooksmith::drawRoundPlusButtonWithFrame(frame, isHighlighted());
    else
        DLLooksmith::drawRoundMinusButtonWithFrame(frame, isHighlighted());
}

// ---- corner box cell -------------------------------------------------------------------------------

DLRoundCornerButtonCell::DLRoundCornerButtonCell() : ButtonCell(ButtonType::Toggle) {}

std::unique_ptr<platform::ui::Cell> DLRoundCornerButtonCell::copy() const
{
    return std::make_unique<DLRoundCornerButtonCell>(*this);
}

// Returns the shift that brings one corner of the doubled box into the button. For a 20 × 20
// button "lt" gives (2, 2) and "rb" gives (-18, -18); a name not listed gives no shift.
Point DLRoundCornerButtonCell::cornerTranslation(const QString& corner, platform::Size size)
{
    if (corner == QLatin1String("lt"))
        return {2, 2};
    if (corner == QLatin1String("lb"))
        return {2, 2 - size.height};
    if (corner == QLatin1String("rb"))
        return {2 - size.width, 2 - size.height};
    if (corner == QLatin1String("rt"))
        return {2 - size.width, 2};
    return {0, 0};
}

void DLRoundCornerButtonCell::drawBezelWithFrame(const Rect& frame, View& controlView)
{
    const DLControlLayerScope layer(DLEnabledAlpha(isEnabled()));
    platform::Context* c = layer.context();
    if (!c)
        return;
    // The corners are named as seen, with y down from the top; an unflipped
    // control mirrors its space so that "lt" stays at the top left.
    if (!controlView.isFlipped()) {
        // Maps y to minY + maxY - y, so in a frame from 0 to 20 a point at 2 lands at 18. This
        // must come before the corner shift below, which counts y downwards.
        c->translateCTM(0, frame.minY() + frame.maxY());
        c->scaleCTM(1, -1);
    }
    // The corner is rounded only while the button is on; otherwise it is square.
    const double radius = state() == platform::ui::ControlState::On ? 6 : 0;
    const Point shift = cornerTranslation(m_corner, frame.size);
    c->translateCTM(shift.x, shift.y);
    // The box is twice the button's size: only the named corner lies inside it.
    Rect r = frame.insetBy(2, 2);
    r.size.width *= 2;
    r.size.height *= 2;
    // For a 20 × 20 frame at the origin the box runs from 2.5 to 33.5 both ways. Shifted for "lt"
    // it starts at 4.5, and for "rb" it ends at 15.5, so the visible corner is 4.5 points from the
    // button's edges in both cases.
    const Rect box = r.insetBy(0.5, 0.5);
    const BezierPath outline = BezierPath::bezierPathWithRoundedRect(box, radius, radius);
    c->saveGState();
    DLFillWithGradient(outline, DLLooksmith::inspectorButtonGradient(), 90);
    c->setStrokeColor(DLLooksmith::borderColor());
    c->setLineWidth(1);
    c->strokePath(outline);
    c->restoreGState();
    BezierPath lines;
    // Half a point off the middle, so that the 1-point line covers whole points: a box from 2.5 to
    // 33.5 has its middle at 18 and the line at 17.5, covering 17 to 18.
    const double midY = box.minY() + box.height() / 2 - 0.5;
    const double midX = box.minX() + box.width() / 2 - 0.5;
    lines.moveToPoint({box.minX() + 0.5, midY});
    lines.lineToPoint({box.maxX() - 0.5, midY});
    lines.moveToPoint({midX, box.minY() + 0.5});
    lines.lineToPoint({midX, box.maxY() - 0.5});
    c->setStrokeColor(DLLooksmith::borderColor());
    c->setLineWidth(1);
    c->strokePath(lines);
    if (isHighlighted())
        DLDarkenDrawn(box, DLLooksmith::darkHighlightOverlay());
}

// ---- flip icon cell ---------------------------------------------------------------------------------

DLFlipViewButtonCell::DLFlipViewButtonCell() : ButtonCell(ButtonType::Push) {}

std::unique_ptr<platform::ui::Cell> DLFlipViewButtonCell::copy() const
{
    return std::make_unique<DLFlipViewButtonCell>(*this);
}

double DLFlipViewButtonCell::iconAlpha(const View& controlView) const
{
    // The two dimmings multiply: a disabled button in an inactive window gets 0.6 × 0.6 = 0.36.
    double alpha = isEnabled() ? 1 : 0.6;
    const QWidget* window = controlView.window();
    if (!window || !window->isActiveWindow())
        alpha *= 0.6;
    return alpha;
}

void DLFlipViewButtonCell::drawWithFrame(const Rect& frame, View& controlView)
{
    const DLControlLayerScope layer(iconAlpha(controlView));
    platform::Context* c = layer.context();
    if (!c)
        return;
    // The icon's drawing runs with its y axis reversed within the frame.
    c->saveGState();
    // Puts the icon's origin on the frame's maximum y edge and lets its y run back towards minY.
    // The restore after the icon is needed because the darkening below uses the frame in the
    // cell's own coordinates.
    c->translateCTM(frame.minX(), frame.minY() + frame.height());
    c->scaleCTM(1, -1);
    // The flip rule of the toolbar's tool table, in the window's appearance.
    const DLLooksmith::ToolbarIcon icon = platform::ui::isDarkAppearance(&controlView)
                                              ? DLLooksmith::toolbarFlipIcon(m_orientation)
                                              : DLLooksmith::lightToolbarFlipIcon(m_orientation);
    icon.draw(icon.itemColor, icon.secondaryItemColor);
    c->restoreGState();
    if (isHighlighted())
        DLDarkenDrawn(frame, Color::colorWithWhite(0, 0.2));
}

// ---- thumbnail cell -----------------------------------------------------------------------------------

DLButtonWithThumbnailCell::DLButtonWithThumbnailCell(ButtonType type, const QString& title) : ButtonCell(type, title) {}

std::unique_ptr<platform::ui::Cell> DLButtonWithThumbnailCell::copy() const
{
    return std::make_unique<DLButtonWithThumbnailCell>(*this);
}

void DLButtonWithThumbnailCell::drawImage(const platform::Image* image, const Rect& frame, View& controlView)
{
    ButtonCell::drawImage(image, frame, controlView);
    platform::Context* c = platform::Context::current();
    if (!m_thumbnail || !c)
        return;
    const platform::Size size = m_thumbnail->size();
    // Starts 3 points past the image's right edge. The floor keeps y on a whole point: a height of
    // 18 and a thumbnail of 13 give 2, not 2.5.
    const Rect at(frame.minX() + frame.width() + 3, std::floor((frame.height() - size.height) / 2), size.width,
                  size.height);
    c->saveGState();
    // DestinationOver paints beneath what is already there, so where the two overlap the button's
    // image stays on top. The restore below puts the normal mode back for the title.
    c->setBlendMode(platform::BlendMode::DestinationOver);
    drawButtonImageAtRect(*m_thumbnail, at, controlView);
    c->restoreGState();
}

Rect DLButtonWithThumbnailCell::titleRectForBounds(const Rect& bounds) const
{
    Rect r = ButtonCell::titleRectForBounds(bounds);
    if (m_thumbnail) {
        // The thumbnail's width plus 3 points on either side. A 20-wide thumbnail moves the title
        // 26 to the right and narrows it by 26, so its right edge stays put.
        const double shift = m_thumbnail->size().width + 6;
        r.origin.x += shift;
        r.size.width -= shift;
    }
    return r;
}
