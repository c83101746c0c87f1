/*
 * Paints simple panel content: flat fills, a bitmap at its natural size, and artwork drawn by
 * DLLooksmith. Setters store their value and request a redraw, and drawRect reads the stored
 * value; without a current context nothing is drawn.
 */
#include "ui/chrome/DLSmallViews.h"

#include "artwork/DLLooksmith.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"

#include <algorithm>
#include <cmath>

using platform::Rect;

void DLFlippedView::drawRect(const Rect& dirtyRect)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    c->saveGState();
    c->setFillColor(DLLooksmith::inspectorBoxBottomColor());
    // The view reports itself opaque, so the whole dirty area has to be covered here.
    c->fillRect(dirtyRect);
    c->restoreGState();
}

void DLViewImage::setImage(std::shared_ptr<platform::Image> image)
{
    m_image = std::move(image);
    setNeedsDisplay();
}

void DLViewImage::drawRect(const Rect&)
{
    platform::Context* c = platform::Context::current();
    if (!c || !m_image)
        return;
    // The horizontal scale chooses the bitmap, for example 2 in a context scaled twofold; a
    // mirrored context counts by its absolute value, and anything under 1 counts as 1.
    const double scale = std::max(1.0, std::abs(c->ctm().a));
    const auto* rep = m_image->bestRepresentationForScale(scale);
    if (!rep)
        return;
    // The image's own size, not the bitmap's, sets the rectangle, so a denser bitmap doesn't come
    // out larger.
    const platform::Size size = m_image->size();
    // At the view's origin: the top-left corner in a flipped view, the
    // bottom-left otherwise; drawn upright either way.
    const Rect at(0, 0, size.width, size.height);
    c->saveGState();
    c->setInterpolationQuality(platform::InterpolationQuality::None);
    drawImage(rep->bitmap, at);
    c->restoreGState();
}

void DLIconView::setIsBlank(bool blank)
{
    m_isBlank = blank;
    setNeedsDisplay();
}

void DLIconView::drawRect(const Rect&)
{
    if (platform::Context::current())
        DLLooksmith::drawDrawlumeIconUniversalWithFrame(bounds(), 2, false, m_isBlank);
}

DLStripeBarHeader::DLStripeBarHeader(const Rect& frame, QWidget* parent)
    : View(frame, parent), m_title(QStringLiteral("Title"))
{
}

void DLStripeBarHeader::setTitle(const QString& title)
{
    m_title = title;
    setNeedsDisplay();
}

void DLStripeBarHeader::drawRect(const Rect&)
{
    if (platform::Context::current())
        DLLooksmith::drawStripeBarWithFrame(bounds(), m_title);
}

void DLOverlayView::drawRect(const Rect&)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    c->saveGState();
    // At 0.3 opacity, white below becomes about 0.9 and black about 0.2.
    c->setFillColor(platform::Color::colorWithWhite(0.65, 0.3));
    c->fillRect(bounds());
    c->restoreGState();
}
