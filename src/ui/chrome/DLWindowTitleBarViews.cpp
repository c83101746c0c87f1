/*
 * Paints the pieces of a title bar and turns mouse presses on them into actions on the enclosing
 * window. Each view keeps its own colour and state, and most setters just store a value and ask
 * for a repaint. Whether the window is active is asked while painting, so a change of activation
 * shows only once something repaints the views. The title and the background strip start a window
 * move, the three round buttons act on release, and the full-screen button acts on press. The
 * round buttons are linked to one another because a hover over one changes the look of all three.
 */
#include "ui/chrome/DLWindowTitleBarViews.h"

#include "artwork/DLLooksmith.h"
#include "artwork/DLLooksmithTrafficLights.h"
#include "foundation/BezierPathAdditions.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Shadow.h"
#include "platform/TextLayout.h"
#include "platform/ui/Event.h"

#include <QWidget>
#include <QWindow>

using platform::Color;
using platform::Context;
using platform::Rect;

namespace {

// Asks the top-level window each time, so the answer is current even if no setter was called.
bool titleBarWindowIsKey(const QWidget& view)
{
    const QWidget* window = view.window();
    return window && window->isActiveWindow();
}

// The window button of `kind` (0 close, 1 minimise, 2 zoom) centred in the
// bounds: its active look with the symbol while the group is hovered, or
// the grey one of an inactive window.
void drawWindowButton(Context& c, const Rect& bounds, int kind, bool active, bool hover, bool pressed)
{
    const platform::Point centre = DLLooksmithTrafficLights::sphereCenter();
    c.saveGState();
    // The artwork is drawn around its own centre, so the origin is shifted by the difference: a
    // centre at (8, 8) in bounds with middle (10, 11) moves by (2, 3).
    c.translateCTM(bounds.midX() - centre.x, bounds.midY() - centre.y);
    // The grey look comes before the kind and ignores hover and press. A kind other than close or
    // minimise is drawn as zoom.
    if (!active)
        DLLooksmithTrafficLights::drawInactiveSemaphore();
    else if (kind == DLWindowTrafficLight::Close)
        DLLooksmithTrafficLights::drawCloseSemaphoreWithIsHover(hover, pressed);
    else if (kind == DLWindowTrafficLight::Minimise)
        DLLooksmithTrafficLights::drawHideSemaphoreWithIsHover(hover, pressed);
    else
        DLLooksmithTrafficLights::drawZoomSemaphoreWithIsHover(hover, pressed);
    c.restoreGState();
}

// A window without a native handle yet has nothing to move, so the press is dropped. Otherwise the
// window system carries out the drag and no mouse tracking is needed here.
void startWindowMove(QWidget& view)
{
    if (QWidget* window = view.window(); window && window->windowHandle())
        window->windowHandle()->startSystemMove();
}

} // namespace

// ---- title ------------------------------------------------------------------------------------

const QString DLWindowTitleView::editedMark = QStringLiteral(" \u2014 Edited");

DLWindowTitleView::DLWindowTitleView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

void DLWindowTitleView::setEdited(bool edited)
{
    m_edited = edited;
    update();
}

void DLWindowTitleView::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void DLWindowTitleView::setBackgroundColor(const Color& color)
{
    m_background = color;
    update();
}

// The factor multiplies the colour's own alpha and does not replace it: 0.8 becomes 0.56 in an
// inactive window.
Color DLWindowTitleView::titleTextColor() const
{
    const Color& color = DLLooksmith::tabTitleColor();
    return titleBarWindowIsKey(*this) ? color : color.colorWithAlphaComponent(color.alphaComponent() * 0.7);
}

// Built on the title's colour, so the mark dims with the window too: from 0.8 it is 0.4 when
// active and 0.28 when not.
Color DLWindowTitleView::editedTextColor() const
{
    const Color color = titleTextColor();
    return color.colorWithAlphaComponent(color.alphaComponent() * 0.5);
}

platform::Font DLWindowTitleView::titleFont()
{
    return platform::Font::fontForRole(platform::FontRole::TitleBar,
                                       platform::Font::defaultSizeForRole(platform::FontRole::System));
}

Rect DLWindowTitleView::titleRect() const
{
    Rect r = bounds();
    // Room for the mark is taken from the right: 200 wide leaves 138 for the title. Below 62 the
    // width stops at 0, and drawRect then skips the title.
    if (m_edited)
        r.size.width = std::max(0.0, r.width() - editedMarkWidth);
    return r;
}

// The box starts 7 left of the view and is 5 wider, so its right edge lies 2 inside: for a width
// of 200 it runs from -7 to 198. The mark is right-aligned, so that edge is what places it.
Rect DLWindowTitleView::editedRect() const
{
    const Rect b = bounds();
    return Rect(b.origin.x - 7, b.origin.y, b.width() + 5, b.height());
}

void DLWindowTitleView::drawRect(const Rect&)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->setFillColor(m_background);
    c->fillRect(bounds());
    c->saveGState();
    // The shadow is set after the background fill so that only the text casts it, and the saved
    // state keeps it from later drawing. With no blur it is a crisp copy one unit away.
    c->setShadow(platform::Shadow(Color::colorWithWhite(0, 0.5), platform::Size{0, 1}, 0));
    const auto drawLine = [&](const QString& text, const Color& color, platform::TextAlignment alignment,
                              const Rect& box) {
        if (box.width() <= 0)
            return;
        platform::ParagraphStyle style;
        style.alignment = alignment;
        style.lineBreakMode = platform::LineBreakMode::TruncatingTail;
        // The layout gets the box's width because both right alignment and the cut at the tail
        // depend on it.
        const platform::TextLayout layout(text, titleFont(), color, style, box.width());
        // y up: the text hangs from the box's top edge.
        c->drawText(layout, {box.origin.x, box.origin.y + box.height()}, isFlipped());
    };
    drawLine(m_title, titleTextColor(), platform::TextAlignment::Left, titleRect());
    if (m_edited)
        drawLine(editedMark, editedTextColor(), platform::TextAlignment::Right, editedRect());
    c->restoreGState();
}

void DLWindowTitleView::mouseDown(platform::ui::Event&)
{
    startWindowMove(*this);
}

// ---- window buttons ---------------------------------------------------------------------------

DLWindowTrafficLight* DLWindowTrafficLight::trafficLightWithFrame(const Rect& frame, int kind, QWidget* parent)
{
    return new DLWindowTrafficLight(frame, kind, parent);
}

DLWindowTrafficLight::DLWindowTrafficLight(const Rect& frame, int kind, QWidget* parent)
    : View(frame, parent), m_kind(kind)
{
}

// The flag is kept for isActive. The look is chosen by drawsActiveLook, which asks the window, so
// what this call does on screen is to trigger the repaint.
void DLWindowTrafficLight::setActive(bool active)
{
    m_active = active;
    update();
}

// Counting a held button as hovered keeps the group's symbols visible when the pointer is dragged
// off it.
bool DLWindowTrafficLight::isHovered() const
{
    return bounds().containsPoint(mousePosition()) || m_highlighted;
}

void DLWindowTrafficLight::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void DLWindowTrafficLight::setBackgroundColor(const Color& color)
{
    m_background = color;
    update();
}

// The links run one way, so each of the three buttons needs its own call for the group to react
// alike. They turn null when a button is destroyed, hence the tests before each use.
void DLWindowTrafficLight::setOtherLights(DLWindowTrafficLight* light1, DLWindowTrafficLight* light2)
{
    m_other1 = light1;
    m_other2 = light2;
}

// Asks the others for isHovered and not for their group state, which would call back here without
// end.
bool DLWindowTrafficLight::isTrafficLightGroupHovered() const
{
    return isHovered() || (m_other1 && m_other1->isHovered()) || (m_other2 && m_other2->isHovered());
}

// Stores nothing: hover is worked out from the pointer while painting, so repainting all three is
// enough.
void DLWindowTrafficLight::updateHoveredStatus()
{
    update();
    if (m_other1)
        m_other1->update();
    if (m_other2)
        m_other2->update();
}

void DLWindowTrafficLight::mouseEntered(platform::ui::Event&) { updateHoveredStatus(); }
void DLWindowTrafficLight::mouseExited(platform::ui::Event&) { updateHoveredStatus(); }
// While the button is held, crossing its edge switches the pressed look on or off, which needs a
// repaint.
void DLWindowTrafficLight::mouseDragged(platform::ui::Event&) { updateHoveredStatus(); }

// Lets a click on a button of an inactive window act at once instead of only activating the
// window.
bool DLWindowTrafficLight::acceptsFirstMouse(const platform::ui::Event&) const
{
    return true;
}

void DLWindowTrafficLight::mouseDown(platform::ui::Event&)
{
    setHighlighted(true);
}

void DLWindowTrafficLight::mouseUp(platform::ui::Event&)
{
    // The highlight is cleared and the repaints are requested before the action, so nothing here
    // touches the view after its window may have closed.
    setHighlighted(false);
    updateHoveredStatus();
    if (bounds().containsPoint(mousePosition()))
        performWindowAction();
}

void DLWindowTrafficLight::performWindowAction()
{
    QWidget* w = window();
    if (!w)
        return;
    switch (m_kind) {
    // Closing is a request that the window's close event can still refuse.
    case Close: w->close(); break;
    case Minimise: w->showMinimized(); break;
    case Zoom:
        if (w->isMaximized())
            w->showNormal();
        else
            w->showMaximized();
        break;
    default: break;
    }
}

// A hovered group shows its colours even when the window is in the background.
bool DLWindowTrafficLight::drawsActiveLook() const
{
    return titleBarWindowIsKey(*this) || isTrafficLightGroupHovered();
}

void DLWindowTrafficLight::drawRect(const Rect&)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    c->setAlpha(1);
    c->beginTransparencyLayer();
    c->setFillColor(m_background);
    c->fillRect(bounds().insetBy(2, 2));
    // Pressed needs the pointer inside as well: dragging off shows that a release there will do
    // nothing, while the hover look stays.
    const bool pressed = m_highlighted && bounds().containsPoint(mousePosition());
    drawWindowButton(*c, bounds(), m_kind, drawsActiveLook(), isTrafficLightGroupHovered(), pressed);
    c->endTransparencyLayer();
    c->restoreGState();
}

// ---- full-screen button -----------------------------------------------------------------------

DLWindowFullscreenView::DLWindowFullscreenView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

void DLWindowFullscreenView::setHovered(bool hovered)
{
    m_hovered = hovered;
    update();
}

void DLWindowFullscreenView::setBackgroundColor(const Color& color)
{
    m_background = color;
    update();
}

// Enter, move and exit all recompute the state from the pointer's position, so none of them has to
// assume where it is.
void DLWindowFullscreenView::updateHoveredStatus()
{
    setHovered(bounds().containsPoint(mousePosition()));
}

void DLWindowFullscreenView::mouseMoved(platform::ui::Event&) { updateHoveredStatus(); }
void DLWindowFullscreenView::mouseEntered(platform::ui::Event&) { updateHoveredStatus(); }

void DLWindowFullscreenView::mouseExited(platform::ui::Event&)
{
    updateHoveredStatus();
    // The highlight set on press ends when the pointer leaves. Its setter asks for no repaint; the
    // one requested just before is painted later and already sees the new value.
    setHighlighted(false);
}

void DLWindowFullscreenView::mouseDown(platform::ui::Event& event)
{
    setHighlighted(true);
    View::mouseDown(event);
    // Without the window manager's decorations nothing else switches.
    if (QWidget* w = window())
        w->isFullScreen() ? w->showNormal() : w->showFullScreen();
}

void DLWindowFullscreenView::drawRect(const Rect&)
{
    Context* c = Context::current();
    if (!c)
        return;
    const Rect inset = bounds().insetBy(2, 2);
    c->setFillColor(m_background);
    c->fillRect(inset);
    c->saveGState();
    c->setAlpha(titleBarWindowIsKey(*this) ? 1 : 0.6);
    c->beginTransparencyLayer();
    // The icon is shifted within the inset area: bounds of 20 by 20 give an inset starting at (2,
    // 2) and an icon starting at (6, 0).
    const Rect icon(inset.origin.x + 4, inset.origin.y - 2, inset.width(), inset.height());
    DLLooksmith::drawFullScreenIconWithFrame(icon, m_highlighted, m_hovered);
    c->endTransparencyLayer();
    c->restoreGState();
}

// ---- background -------------------------------------------------------------------------------

DLWindowTitlebarBackgroundView::DLWindowTitlebarBackgroundView(const Rect& frame, QWidget* parent)
    : View(frame, parent)
{
}

void DLWindowTitlebarBackgroundView::setBackgroundColor(const Color& color)
{
    m_background = color;
    update();
}

// The outline reaches 20 below the view, so a strip 22 high gets one 42 high. The lower rounded
// corners then fall outside the bounds and the visible bottom edge is straight.
Rect DLWindowTitlebarBackgroundView::outlineRect(const Rect& b)
{
    return Rect(b.origin.x, b.origin.y - 20, b.width(), b.height() + 20);
}

void DLWindowTitlebarBackgroundView::drawRect(const Rect&)
{
    Context* c = Context::current();
    if (!c)
        return;
    const auto outline =
        platform::BezierPath::bezierPathWithRoundedRect(outlineRect(bounds()), cornerRadius, cornerRadius);
    c->setFillColor(m_background);
    c->fillPath(outline);
    // The shadow follows the same extended outline, so its lower edge is also outside the view.
    foundation::drawInnerShadow(outline, DLLooksmith::windowHighlight());
}

void DLWindowTitlebarBackgroundView::mouseDown(platform::ui::Event&)
{
    startWindowMove(*this);
}
