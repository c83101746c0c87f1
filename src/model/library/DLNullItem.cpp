/*
 * Supplies the shared null item and its two pictures, a crossed disc for the thumbnail and a bare
 * diagonal for previews. Both the class factory used in decoding and the hook that runs after it
 * lead back to the one instance, so code may compare null items by pointer.
 */
#include "model/library/DLNullItem.h"

#include "foundation/ColorAdditions.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "artwork/DLStyle.h"

// Reading a null item from any archive yields the single instance.
DL_DEFINE_CLASS(DLNullItem, [](auto& c) { c.factory([] { return platform::ObjectPtr(DLNullItem::nullItem()); }); })

std::shared_ptr<DLNullItem> DLNullItem::nullItem()
{
    // Made on the first call; the language runs this initialiser once even when several threads
    // arrive together.
    static const std::shared_ptr<DLNullItem> item = [] {
        auto made = std::make_shared<DLNullItem>();
        made->initWithName(QStringLiteral("NULL"));
        return made;
    }();
    return item;
}

std::shared_ptr<platform::Object> DLNullItem::awakeAfterUsingCoder(platform::KeyedUnarchiver&)
{
    // Answers null when this object already is the single instance, as the class factory above
    // makes it; another object is answered with the single one.
    return nullItem().get() == this ? nullptr : nullItem();
}

std::shared_ptr<platform::Image> DLNullItem::thumbnail() const
{
    return cachedThumbnailDrawnBy([](platform::Context& context) {
        const platform::Size size = thumbnailSize();
        const platform::Rect bounds(0, 0, size.width, size.height);
        // In the 16 by 16 square the oval spans 1.5 to 14.5, so its ring of width 1 reaches from 1
        // to 15 and is not cut at the edges.
        const auto oval = platform::BezierPath::bezierPathWithOvalInRect(bounds.insetBy(1.5, 1.5));
        context.saveGState();
        // The clip trims the white fill and the diagonal to the disc. It has to be dropped before
        // the ring is stroked, or the outer half of the ring would be lost.
        context.clipToPath(oval);
        context.setFillColor(platform::Color::whiteColor());
        context.fillRect(bounds);
        platform::BezierPath line;
        line.moveToPoint({0, 0});
        line.lineToPoint({size.width, size.height});
        context.setStrokeColor(platform::Color::redColor());
        context.setLineWidth(1);
        context.strokePath(line);
        context.restoreGState();
        context.setStrokeColor(foundation::colorOverColor(DLStyle::thumbnailFrame(), platform::Color::whiteColor()));
        context.setLineWidth(1);
        context.strokePath(oval);
    });
}

void DLNullItem::drawPreviewInRect(const platform::Rect& rect) const
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    platform::BezierPath line;
    // In a rectangle of 40 by 20 at the origin the line runs from (0, 2) to (40, 18).
    line.moveToPoint({rect.minX(), rect.minY() + 2});
    line.lineToPoint({rect.maxX(), rect.maxY() - 2});
    line.setLineWidth(1);
    line.setLineCapStyle(platform::LineCapStyle::Square);
    context->saveGState();
    context->setStrokeColor(platform::Color::redColor());
    context->strokePathWithItsSettings(line);
    context->restoreGState();
}
