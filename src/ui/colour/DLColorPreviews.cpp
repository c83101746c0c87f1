/*
 * Paints the small colour and gradient views and keeps them current. The colour setters store a
 * value and ask for a redraw; drawRect() then paints from the stored members, or does nothing
 * without a current context. The button and the circular gradient view follow a document through
 * the same observer class, whose callback counts the request and then asks for the redraw. The
 * rectangular gradient preview watches its gradient instead.
 */
#include "ui/colour/DLColorPreviews.h"

#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "foundation/DLGeometry.h"
#include "foundation/ImageAdditions.h"
#include "model/document/DLDocument.h"
#include "model/library/DLGradient.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Gradient.h"

#include <cmath>

using platform::Color;
using platform::Rect;

namespace {

const QString kColorSpaceChange = QStringLiteral("DLDocumentDidChangeColorSpaceNotification");

// Points on half-pixel lines, so 1-point strokes stay sharp.
Rect strokeAlignedRect(const Rect& r)
{
    // Rounding the size to whole numbers puts the far edges on half lines too: x 5.7 with width
    // 20.3 becomes 5.5 to 25.5.
    return Rect(std::floor(r.origin.x) + 0.5, std::floor(r.origin.y) + 0.5, std::round(r.size.width),
                std::round(r.size.height));
}

} // namespace

// Removes the previous registration first, so changing documents never leaves two callbacks
// active. Passing null just ends the watch.
void DLDocumentColorSpaceObserver::observe(const std::shared_ptr<DLDocument>& document, std::function<void()> redisplay)
{
    NRVNotificationCenter::removeObserver(m_observer);
    // Held weakly, so this member doesn't keep a closed document alive; document() then returns
    // null.
    m_document = document;
    if (!document)
        return;
    NRVNotificationCenter::addObserver(m_observer, kColorSpaceChange, document,
                                       [redisplay = std::move(redisplay)](const NRVNotification&) { redisplay(); });
}

// ---- colour button -------------------------------------------------------------------

DLColorButton::DLColorButton(const Rect& frame, QWidget* parent) : Control(frame, parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

DLColorButton::~DLColorButton() = default;

void DLColorButton::setColor(const Color& color)
{
    m_color = color;
    setNeedsDisplay();
}

void DLColorButton::setDocument(const std::shared_ptr<DLDocument>& document)
{
    // Only this callback counts. The redraw request in setColor() doesn't, so redisplayRequests()
    // reflects the document's changes alone.
    m_colorSpace.observe(document, [this] {
        countRedisplay();
        setNeedsDisplay();
    });
}

void DLColorButton::drawRect(const Rect&)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    const Rect b = bounds();
    // The well: pressed in while the picker shows or the button is held.
    const bool pressed = state() == platform::ui::ControlState::On || cell()->isHighlighted();
    DLLooksmith::drawLibraryItemWellWithFrame(b, pressed);

    const Rect r = b.insetBy(4, 4);
    // The swatch lies 5 inside the bounds: a 40 × 30 button at the origin gives r = (4, 4, 32, 22)
    // and a swatch of (5, 5, 30, 20).
    const platform::BezierPath swatch = platform::BezierPath::bezierPathWithRoundedRect(r.insetBy(1, 1), 2, 2);
    context->saveGState();
    context->clipToPath(swatch);
    context->setFillColor(m_color);
    context->fillPath(swatch);
    context->restoreGState();

    context->saveGState();
    context->setBlendMode(platform::BlendMode::Multiply);
    // The layer is blended with what lies below as one unit, so multiply applies to the finished
    // frame.
    context->beginTransparencyLayer();
    Rect frameRect = strokeAlignedRect(r.insetBy(1.5, 1.5));
    frameRect.origin.x -= 1;
    frameRect.origin.y -= 1;
    context->setStrokeColor(DLStyle::thumbnailFrame().colorWithAlphaComponent(0.7));
    context->setLineWidth(1);
    context->strokePath(platform::BezierPath::bezierPathWithRoundedRect(frameRect, 2, 2));
    context->endTransparencyLayer();
    context->restoreGState();
}

// ---- colour well ---------------------------------------------------------------------

DLColorWell::DLColorWell(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void DLColorWell::setColor(const Color& color)
{
    m_color = color;
    setNeedsDisplay();
}

// The Qt focus policy and acceptsFirstResponder(), which returns m_respond, have to agree, so both
// change here.
void DLColorWell::setRespond(bool respond)
{
    m_respond = respond;
    setFocusPolicy(respond ? Qt::StrongFocus : Qt::NoFocus);
}

// Calls from code arrive here without passing mouseDown(), so the click flag is tested again. The
// test of m_action matters too, since calling an empty std::function throws.
void DLColorWell::performClick()
{
    if (m_acceptClick && m_action)
        m_action(*this);
}

void DLColorWell::mouseDown(platform::ui::Event&)
{
    if (!m_acceptClick)
        return;
    // Focus is requested before the action runs, so the action comes after the change of focus.
    if (m_respond && window())
        setFocus(Qt::MouseFocusReason);
    performClick();
}

void DLColorWell::drawRect(const Rect&)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    const Rect b = bounds();
    context->setFillColor(Color::colorWithDeviceWhite(0.85, 1));
    context->fillRect(b);
    context->setFillColor(m_color);
    // Drawn over the grey fill, so a partly transparent colour shows mixed with that grey.
    context->fillRect(b.insetBy(3, 3));
    context->setStrokeColor(Color::colorWithDeviceWhite(0.5, 1));
    context->setLineWidth(1);
    // The inset of 0.5 keeps the whole 1-wide outline inside the bounds; on the edge itself, half
    // of it would be cut off.
    context->strokeRect(b.insetBy(0.5, 0.5));
}

// ---- two-colour preview -----------------------------------------------------------------

DLColorPreviewView::DLColorPreviewView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

void DLColorPreviewView::setColorA(const Color& color)
{
    m_colorA = color;
    setNeedsDisplay();
}

void DLColorPreviewView::setColorB(const Color& color)
{
    m_colorB = color;
    setNeedsDisplay();
}

void DLColorPreviewView::drawRect(const Rect&)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    // The margin of 3 leaves room for the white border and the shadow around it. A view 60 wide
    // gives r from 3 to 57, so each colour is 27 wide and they meet at 30.
    const Rect r = bounds().insetBy(3, 3);
    const platform::Shadow& ring = DLStyle::pickerRingShadow();
    context->saveGState();
    context->setShadow(ring);
    // This fill exists to cast the shadow; the white fill below covers the same rectangle. The
    // state is restored in between so that the white fill and the two colours cast no shadow of
    // their own.
    context->setFillColor(ring.shadowColor().value_or(Color::blackColor()));
    context->fillRect(r.insetBy(-1, -1));
    context->restoreGState();
    context->setFillColor(Color::whiteColor());
    context->fillRect(r.insetBy(-1, -1));
    const double half = r.size.width / 2;
    context->setFillColor(m_colorA);
    context->fillRect(Rect(r.origin.x, r.origin.y, half, r.size.height));
    context->setFillColor(m_colorB);
    context->fillRect(Rect(r.origin.x + half, r.origin.y, half, r.size.height));
}

// ---- circular gradient result --------------------------------------------------------------

DLGradientOutputView::DLGradientOutputView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

void DLGradientOutputView::setDocument(const std::shared_ptr<DLDocument>& document)
{
    m_colorSpace.observe(document, [this] {
        countRedisplay();
        setNeedsDisplay();
    });
}

void DLGradientOutputView::drawRect(const Rect&)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    // Three nested ovals, each 1 further in: a 60 × 60 view gives diameters of 54 (white), 52
    // (frame colour) and 50 (gradient). Without a gradient the frame-coloured disc remains as the
    // result.
    const Rect r = bounds().insetBy(3, 3);
    context->setFillColor(Color::whiteColor());
    context->fillPath(platform::BezierPath::bezierPathWithOvalInRect(r));
    context->setFillColor(DLStyle::gradientFrameColor());
    context->fillPath(platform::BezierPath::bezierPathWithOvalInRect(r.insetBy(1, 1)));
    if (!m_gradient)
        return;
    const Rect inner = r.insetBy(2, 2);
    context->saveGState();
    context->clipToPath(platform::BezierPath::bezierPathWithOvalInRect(inner));
    const platform::Point centre(inner.midX(), inner.midY());
    // Both circles share the centre, so the gradient runs outwards from radius 0. Half the larger
    // side lets it reach across the whole oval: 50 × 40 gives a radius of 25.
    context->drawRadialGradient(m_gradient->nsGradient(), centre, 0, centre,
                                std::max(inner.size.width, inner.size.height) / 2,
                                platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
    context->restoreGState();
}

// ---- rectangular gradient preview -------------------------------------------------------------

DLGradientPreviewView::DLGradientPreviewView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

void DLGradientPreviewView::setGradient(const std::shared_ptr<DLGradient>& gradient)
{
    // The old observation ends before m_gradient is replaced, because that assignment may release
    // the last reference to the gradient being watched.
    m_thumbnail = platform::ObservationToken();
    m_gradient = gradient;
    if (m_gradient)
        m_thumbnail = platform::observe(m_gradient.get(), QStringLiteral("thumbnail"), 0,
                                        [this](platform::Object*, const platform::KeyValueChange&) {
                                            // Counts only changes the gradient announces, not the
                                            // redraw requested at the end of setGradient().
                                            countRedisplay();
                                            setNeedsDisplay();
                                        });
    setNeedsDisplay();
}

void DLGradientPreviewView::drawRect(const Rect&)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    // Created at the first draw and kept for later ones, as the pattern doesn't depend on the
    // view's size.
    if (!m_checkerboard)
        m_checkerboard = foundation::checkerboardImageWithSize(8, 2);
    const Rect b = bounds();
    context->setFillColor(Color::colorWithPatternImage(m_checkerboard));
    context->fillRect(b);
    // The gradient's ends lie on the left and right edges, so there is nothing beyond them to fill
    // and no extend option is needed. Where it is transparent, or when no gradient is set, the
    // checkerboard shows.
    if (m_gradient)
        context->drawLinearGradient(m_gradient->nsGradient(), platform::Point(b.minX(), b.midY()),
                                    platform::Point(b.maxX(), b.midY()), 0);
}
