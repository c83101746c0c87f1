// One ordinary Photoshop layer turned into one graphic of a canvas: the
// basic path graphic (a Bézier of the vector mask, else a rectangle over the
// layer's pixels), its fill from the layer's pixels, solid colour, gradient
// or pattern as library items, and the layer's opacity and blend mode on a wrapper
// group. Layer pixels are measured from the document's top-left corner; the
// graphics are in points with y up, one pixel one point.

#include "import/photoshop/DLPhotoshopLayer.h"

#include "import/DLImporter.h"
#include "import/photoshop/DLPhotoshopDescriptor.h"
#include "import/photoshop/DLPhotoshopGraphicWrapping.h"
#include "model/document/DLCanvas.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "platform/ArchivedObjects.h"
#include "platform/Context.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

std::shared_ptr<DLPhotoshopDescriptor> photoshopLayerDescriptor(const DLPhotoshopLayer& layer, const char* key)
{
    return layer.additionalInformation.value(QString::fromLatin1(key)).objectAs<DLPhotoshopDescriptor>();
}

std::shared_ptr<DLPhotoshopDescriptor> photoshopDescriptorOfItem(const std::shared_ptr<DLPhotoshopDescriptor>& d,
                                                                 const char* key)
{
    if (!d)
        return nullptr;
    const auto item = d->item(QString::fromLatin1(key));
    return item ? item->descriptorValue() : nullptr;
}

double photoshopItemDouble(const std::shared_ptr<DLPhotoshopDescriptor>& d, const char* key)
{
    if (!d)
        return 0;
    const auto item = d->item(QString::fromLatin1(key));
    if (!item)
        return 0;
    // Offsets come as plain numbers or as unit floats, depending on the writer.
    return item->type() == QLatin1String("UntF") ? item->unitFloatValue() : item->doubleValue();
}

std::shared_ptr<DLLibraryItem> photoshopNullItem(const std::shared_ptr<DLLibrary>& library)
{
    return library ? std::shared_ptr<DLLibraryItem>(library->nullItem()) : nullptr;
}

// `layer` holds the layer's own pixels and receives the painted ones, each
// rescaled to the layer's alpha (premultiplied ARGB words).
void photoshopKeepAlphaOfLayer(const platform::Bitmap& painted, platform::Bitmap& layer)
{
    const int width = std::min(painted.width(), layer.width());
    const int height = std::min(painted.height(), layer.height());
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(painted.scanLine(y));
        auto* to = reinterpret_cast<std::uint32_t*>(layer.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t alpha = to[x] >> 24;
            const std::uint32_t paintedAlpha = from[x] >> 24;
            if (alpha == 0 || paintedAlpha == 0) {
                to[x] = 0;
                continue;
            }
            const auto scaled = [&](int shift) {
                const std::uint32_t channel = (from[x] >> shift) & 0xFF;
                return std::min<std::uint32_t>((channel * alpha + paintedAlpha / 2) / paintedAlpha, alpha) << shift;
            };
            to[x] = (alpha << 24) | scaled(16) | scaled(8) | scaled(0);
        }
    }
}

} // namespace

std::shared_ptr<DLLibraryItem> DLPhotoshopLayer::importedItem(const std::shared_ptr<DLLibraryItem>& item,
                                                              const std::shared_ptr<DLLibrary>& library) const
{
    if (!item || !library)
        return item;
    if (!m_importer)
        return item->importedToLibrary(*library);
    // Through the import's undoable step, so undoing or cancelling the
    // import takes the item back out of the library.
    auto result = item;
    m_importer->addItemToLibrary(result);
    return result;
}

std::shared_ptr<DLPathGraphic> DLPhotoshopLayer::basicPathGraphicWithCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    std::shared_ptr<DLPathGraphic> graphic;
    if (containsVectorMask() || bezierIsForcedByStrokeSettings()) {
        const platform::ValueDictionary mask = additionalInformation.value(QStringLiteral("vmsk")).toDictionary();
        const auto path = mask.value(QStringLiteral("path")).objectAs<platform::BezierPathObject>();
        if (!path)
            return nullptr;
        auto bezier = DLBezier::bezierWithBezierPath(path->bezierPath(), canvas);
        if (!bezier)
            return nullptr;
        // The path's points were read relative to the new graphic's default
        // anchor (100 points up on a flipped canvas); anchored at zero, the
        // path moves by that much so the outline keeps its place.
        const double defaultAnchorY = bezier->anchorY();
        bezier->setAnchorY(0);
        if (defaultAnchorY != 0)
            bezier->setY(bezier->y() + defaultAnchorY);
        graphic = bezier;
    } else {
        auto rectangle = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        const double documentHeight = documentSize().height;
        rectangle->setX(double(dimensions.left));
        rectangle->setY(documentHeight - double(height()) - double(dimensions.top) - rectangle->anchorY());
        rectangle->setWidth(double(width()));
        rectangle->setHeight(double(height()));
        graphic = rectangle;
    }
    graphic->setName(name);
    return graphic;
}

void DLPhotoshopLayer::setSolidColorForPathGraphic(const std::shared_ptr<DLPathGraphic>& graphic,
                                                   const std::shared_ptr<DLLibrary>& library)
{
    const auto fill = photoshopDescriptorOfItem(photoshopLayerDescriptor(*this, "SoCo"), "Clr ");
    std::optional<platform::Color> color = fill ? fill->color() : std::nullopt;
    if (!color)
        return;
    const platform::Value fillOpacity = additionalInformation.value(QStringLiteral("iOpa"));
    if (!fillOpacity.isNull())
        color = color->colorWithAlphaComponent(fillOpacity.toDouble());
    auto item = importedItem(DLColor::colorWithName(name + QStringLiteral(" Color"), color, library), library);
    if (item)
        graphic->setFill(item);
}

void DLPhotoshopLayer::setPatternForPathGraphic(const std::shared_ptr<DLPathGraphic>& graphic,
                                                const std::shared_ptr<DLLibrary>& library, const Patterns& patterns)
{
    const auto fill = photoshopLayerDescriptor(*this, "PtFl");
    if (!fill)
        return;
    QString identifier;
    if (const auto pattern = photoshopDescriptorOfItem(fill, "Ptrn"))
        if (const auto item = pattern->item(QStringLiteral("Idnt")))
            identifier = item->textValue().value_or(QString()).left(36);
    auto image = DLImage::imageWithName(QStringLiteral("Pattern"), library);
    // A pattern the document does not hold still makes the item, with an
    // empty picture, so the fill keeps its place and offset for the user.
    const auto found = patterns.find(identifier);
    std::shared_ptr<platform::Image> picture;
    if (found != patterns.end() && found->second)
        picture = imageFromImage(found->second, scaleForEffectDescriptor(fill));
    if (!picture)
        picture = std::make_shared<platform::Image>(platform::Size{0, 0});
    if (auto resource = DLImageResource::imageWithImage(picture, 1.0))
        image->addImageResource(resource);
    auto item = importedItem(image, library);
    graphic->setFill(item);
    graphic->setFillPatternType(2);

    const auto phase = photoshopDescriptorOfItem(fill, "phase");
    double x = photoshopItemDouble(phase, "Hrzn");
    double y = documentSize().height - photoshopItemDouble(phase, "Vrtc");
    const auto align = fill->item(QStringLiteral("Algn"));
    if (!align || align->booleanValue()) {
        const platform::ValueArray reference = additionalInformation.value(QStringLiteral("fxrp")).toArray();
        if (reference.size() >= 2) {
            x += reference[0].toDouble();
            y -= reference[1].toDouble();
        }
    }
    graphic->setFillPatternOffset({x, y});
}

std::shared_ptr<DLGraphic> DLPhotoshopLayer::graphicWithCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                               const std::shared_ptr<DLLibrary>& library,
                                                               const Patterns& patterns, platform::Size,
                                                               DLImporter* importer)
{
    // The importer is kept for this conversion only.
    m_importer = importer;
    struct Forget {
        DLImporter*& importer;
        ~Forget() { importer = nullptr; }
    } forget{m_importer};
    if (isTextLayer())
        return textGraphicWithCanvas(canvas, library);

    std::shared_ptr<DLPathGraphic> top;
    std::shared_ptr<DLPathGraphic> bottom;
    std::shared_ptr<DLPathGraphic> pixelGraphic;
    if (isFilledByRaster()) {
        pixelGraphic = basicPathGraphicWithCanvas(canvas);
        if (pixelGraphic) {
            pixelGraphic->setStrokeColor(photoshopNullItem(library));
            top = bottom = pixelGraphic;
            const auto layerImage = image();
            const platform::Size imageSize = layerImage ? layerImage->size() : platform::Size{0, 0};
            if (imageSize.width > 0 && imageSize.height > 0) {
                const int w = int(std::ceil(imageSize.width));
                const int h = int(std::ceil(imageSize.height));
                const platform::Rect whole(0, 0, imageSize.width, imageSize.height);
                const auto* source = layerImage->bestRepresentationForScale(1);
                // The pixels with the overlays drawn over them …
                platform::Bitmap painted = bitmapImageRepWithWidth(w, h);
                if (source && !painted.isNull()) {
                    auto context = platform::Context::bitmapContext(painted);
                    platform::Context::Scope current(context.get());
                    context->saveGState();
                    context->setBlendMode(platform::BlendMode::Copy);
                    context->drawImage(source->bitmap, whole);
                    context->setBlendMode(platform::BlendMode::Normal);
                    drawOverlaysIntoPixels(pixelGraphic, patterns);
                    context->restoreGState();
                }
                // … cut back to the layer's own transparency: each pixel keeps
                // the painted colour at the layer's alpha. (Compositing the
                // painted copy "source in" over the layer would multiply the
                // alpha in twice and pale every half-transparent pixel.)
                platform::Bitmap result;
                if (source && !painted.isNull()) {
                    result = bitmapImageRepWithWidth(w, h);
                    if (!result.isNull()) {
                        auto context = platform::Context::bitmapContext(result);
                        platform::Context::Scope current(context.get());
                        context->saveGState();
                        context->setBlendMode(platform::BlendMode::Copy);
                        context->drawImage(source->bitmap, whole);
                        context->restoreGState();
                        context.reset();
                        photoshopKeepAlphaOfLayer(painted, result);
                    }
                }
                auto item = DLImage::imageWithName(name + QStringLiteral(" Image"), library);
                if (!result.isNull())
                    if (auto resource = DLImageResource::imageWithImage(platform::Image::imageWithBitmap(result), 1.0))
                        item->addImageResource(resource);
                pixelGraphic->setFill(importedItem(item, library));
            } else {
                pixelGraphic->setFill(photoshopNullItem(library));
            }
        }
    }

    // Which overlays cover the whole shape, asked without a canvas so that
    // nothing is made yet.
    bool patternSolid = false;
    bool gradientSolid = false;
    bool colorSolid = false;
    {
        std::shared_ptr<DLPathGraphic> unusedTop;
        std::shared_ptr<DLPathGraphic> unusedBottom;
        getPatternOverlay(nullptr, library, patterns, unusedTop, unusedBottom, patternSolid);
        getGradientOverlay(nullptr, library, unusedTop, unusedBottom, gradientSolid);
        getColorOverlay(nullptr, library, unusedTop, unusedBottom, colorSolid);
    }
    const bool overlayCoversShape = patternSolid || gradientSolid || colorSolid;
    std::shared_ptr<DLGraphic> main;
    if (overlayCoversShape || pixelGraphic || isFilledByRaster()) {
        main = pixelGraphic;
    } else {
        auto graphic = basicPathGraphicWithCanvas(canvas);
        if (graphic) {
            graphic->setStrokeColor(photoshopNullItem(library));
            graphic->setName(name);
            top = bottom = graphic;
            if (isFilledByGradient())
                setGradientForPathGraphic(photoshopLayerDescriptor(*this, "GdFl"), graphic, false, library);
            else if (isFilledByColor())
                setSolidColorForPathGraphic(graphic, library);
            else if (isFilledByPattern())
                setPatternForPathGraphic(graphic, library, patterns);
            // Any other layer keeps the fill of a new path graphic.
        }
        main = graphic;
    }

    // Fill layers stack their overlays above the fill, bottom to top:
    // pattern, gradient, colour. A solid overlay replaces what is below it.
    if (isFilledByColor() || isFilledByGradient() || isFilledByPattern()) {
        const auto stack = [&](const std::shared_ptr<DLGraphic>& overlay, bool solid,
                               const std::shared_ptr<DLPathGraphic>& topBefore) {
            if (!overlay)
                return;
            if (solid)
                main = overlay;
            else if (main)
                main = DLAddGraphicToGroupOrCreateGroup(main, overlay);
            else
                top = topBefore; // dropped: nothing to lie over
        };
        bool solid = false;
        if (!colorSolid && !gradientSolid) {
            const auto before = top;
            const auto overlay = getPatternOverlay(canvas, library, patterns, top, bottom, solid);
            stack(overlay, solid, before);
        }
        if (!colorSolid) {
            const auto before = top;
            const auto overlay = getGradientOverlay(canvas, library, top, bottom, solid);
            stack(overlay, solid, before);
        }
        const auto before = top;
        const auto overlay = getColorOverlay(canvas, library, top, bottom, solid);
        stack(overlay, solid, before);
    }
    if (!main)
        return nullptr;

    if (bottom)
        setDropShadowForGraphic(bottom, library);
    if (top) {
        setInnerShadowForGraphic(top, library);
        setStrokeForGraphic(top, library);
    }

    main = DLGraphicBySettingAlpha(main, double(opacity) / 255.0);
    return DLGraphicBySettingPhotoshopBlendMode(main, blendModeKey);
}

