#pragma once
// Shared set-up of the render-snapshot tests: a document with shapes on its
// first canvas, library items added to its library, and drawing into
// bitmaps, by a snapshot or by direct Context calls, for pixel comparison.

#include "model/RectangularTestSupport.h"

#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "render/DLGraphicRenderer.h"
#include "support/PixelTestSupport.h"

#include <functional>

namespace rendertest {

// A bitmap of w × h points at `scale`, y up, into which `draw` paints with
// the context made current; `origin` is the canvas point at the bitmap's
// lower-left corner (a tile's origin).
inline platform::Bitmap drawn(int w, int h, double scale, const std::function<void(platform::Context&)>& draw,
                              platform::Point origin = {})
{
    platform::Bitmap bitmap(int(w * scale), int(h * scale), true);
    bitmap.fill(0);
    auto context = platform::Context::bitmapContext(bitmap, scale);
    platform::Context::Scope current(context.get());
    context->translateCTM(-origin.x, -origin.y);
    draw(*context);
    context->finish();
    return bitmap;
}

// The snapshot drawn for the canvas rect (origin, w × h) at `scale`.
inline platform::Bitmap rendered(const DLGraphicRenderer& renderer, int w, int h, double scale = 1,
                                 platform::Point origin = {})
{
    return drawn(
        w, h, scale,
        [&](platform::Context&) { renderer.renderInRect(platform::Rect(origin.x, origin.y, w, h), scale); },
        origin);
}

using testsupport::maxChannelDifference;

inline bool isClear(const platform::Bitmap& bitmap)
{
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixelPremultiplied(x, y) != 0)
                return false;
    return true;
}

// The box (x, y from the top-left, width, height) of the pixels that are not clear.
inline platform::Rect inkBox(const platform::Bitmap& bitmap)
{
    int minX = bitmap.width(), minY = bitmap.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixelPremultiplied(x, y) >> 24) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0)
        return {};
    return platform::Rect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

} // namespace rendertest

class RenderTest : public RectangularTest {
protected:
    // The root group's space is canvas space: snapshots of its children
    // draw straight into a bitmap of the canvas.
    void SetUp() override
    {
        RectangularTest::SetUp();
        canvas->setOrigin({0, 0});
        step();
    }
    std::shared_ptr<DLColor> color(const QString& name, const platform::Color& value)
    {
        auto item = DLColor::colorWithName(name, value);
        document->library()->addLibraryItem(item);
        step();
        return item;
    }
    std::shared_ptr<DLShadow> shadow(const QString& name, const std::shared_ptr<DLColor>& colour, double dx, double dy,
                                     double blur)
    {
        auto item = DLShadow::shadowWithName(name, colour, dx, dy, blur, 1);
        document->library()->addLibraryItem(item);
        step();
        return item;
    }
    std::shared_ptr<DLGradient> gradient(const QString& name, const std::shared_ptr<DLColor>& from,
                                         const std::shared_ptr<DLColor>& to)
    {
        auto item = DLGradient::gradientWithName(name, {from, to}, {0, 1});
        document->library()->addLibraryItem(item);
        step();
        return item;
    }
    // An image of side × side points at 1×: a checker of four colours, so
    // that where a tile starts shows.
    std::shared_ptr<DLImage> checkerImage(const QString& name, int side)
    {
        platform::Bitmap bitmap(side, side, true);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const bool left = x < side / 2, top = y < side / 2;
                bitmap.setPixelRGBA8(x, y, {uint8_t(left ? 255 : 0), uint8_t(top ? 255 : 0), 128, 255});
            }
        auto item = DLImage::imageWithName(name);
        item->setImageResources({DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap, 1), 1)});
        document->library()->addLibraryItem(item);
        step();
        return item;
    }
    // A rectangle with the frame in canvas space, no stroke, no fill.
    std::shared_ptr<DLRectangle> rectangle(const platform::Rect& frame,
                                           const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        (parent ? parent : canvas->rootGroup())->addGraphic(shape);
        place(*shape, frame);
        shape->setFill(document->library()->nullItem());
        shape->setStrokeColor(document->library()->nullItem());
        step();
        return shape;
    }
};
