// A layer's effects and stroke turned into the graphic model: the colour,
// gradient and pattern overlays as path graphics stacked over a fill layer
// (or painted into a pixel layer's bitmap), the vector stroke or the stroke
// effect on the top graphic, and the inner and drop shadows as library
// shadows. Effects live in the layer's "lfx2" descriptor, the vector stroke
// in its "vstk" descriptor; a missing item reads as 0, NO or none.

#include "import/photoshop/DLPhotoshopLayer.h"

#include "Quillbox/QBX/QBXPaint.h"
#include "foundation/DLGeometry.h"
#include "foundation/GradientAdditions.h"
#include "import/DLImportLimits.h"
#include "import/photoshop/DLPhotoshopDescriptor.h"
#include "import/photoshop/DLPhotoshopGraphicWrapping.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/Assert.h"
#include "platform/Context.h"

#include <cmath>
#include <numbers>

namespace {

// Looks up one item by its key. A null descriptor gives a null item, so the helpers below can
// chain lookups without testing each level.
std::shared_ptr<DLPhotoshopItem> effectItem(const std::shared_ptr<DLPhotoshopDescriptor>& d, const char* key)
{
    return d ? d->item(QString::fromLatin1(key)) : nullptr;
}

// Steps into a nested descriptor. Null comes back whether the parent or the item is missing, so
// the result can go straight into another lookup, as with "Ptrn" and then "Idnt" for a pattern.
std::shared_ptr<DLPhotoshopDescriptor> effectDescriptorOf(const std::shared_ptr<DLPhotoshopDescriptor>& d,
                                                          const char* key)
{
    const auto item = effectItem(d, key);
    return item ? item->descriptorValue() : nullptr;
}

bool effectBoolean(const std::shared_ptr<DLPhotoshopDescriptor>& d, const char* key)
{
    // A missing item counts as off, so an effect without its "enab" flag is treated as disabled.
    const auto item = effectItem(d, key);
    return item && item->booleanValue();
}

// A number as writers store it: a unit float, a double or an integer.
double effectNumber(const std::shared_ptr<DLPhotoshopItem>& item)
{
    if (!item)
        return 0;
    // The item's type tag picks the accessor. Both integer tags are widened to double, and every
    // other type is read as a double.
    if (item->type() == QLatin1String("UntF"))
        return item->unitFloatValue();
    if (item->type() == QLatin1String("long") || item->type() == QLatin1String("comp"))
        return double(item->integerValue());
    return item->doubleValue();
}

double effectNumberOf(const std::shared_ptr<DLPhotoshopDescriptor>& d, const char* key)
{
    return effectNumber(effectItem(d, key));
}

// "Opct" ÷ 100, or `fallback` without one.
double effectOpacity(const std::shared_ptr<DLPhotoshopDescriptor>& d, double fallback)
{
    const auto item = effectItem(d, "Opct");
    // The stored number is a percentage, so 50 gives 0.5. The fallback is already a fraction and
    // is returned undivided.
    return item ? effectNumber(item) / 100 : fallback;
}

std::optional<platform::Color> effectColor(const std::shared_ptr<DLPhotoshopDescriptor>& d)
{
    const auto color = effectDescriptorOf(d, "Clr ");
    return color ? color->color() : std::nullopt;
}

// The blend key of "Md  "; normal without one.
QString effectBlendKey(const std::shared_ptr<DLPhotoshopDescriptor>& d)
{
    const auto item = effectItem(d, "Md  ");
    const QString key = item ? item->enumValue().value_or(QString()) : QString();
    // A missing item, an item without an enum value and an empty key all end as "Nrml", so callers
    // never handle an empty blend key.
    return key.isEmpty() ? QStringLiteral("Nrml") : key;
}

std::shared_ptr<DLLibraryItem> effectNullItem(const std::shared_ptr<DLLibrary>& library)
{
    // The explicit conversion to the base pointer gives both branches one type. Without a library
    // there is no null item, and the result is a null pointer.
    return library ? std::shared_ptr<DLLibraryItem>(library->nullItem()) : nullptr;
}

// The first two numbers of the layer's effects reference point ("fxrp").
platform::Point effectReferencePoint(const DLPhotoshopLayer& layer)
{
    const platform::ValueArray reference = layer.additionalInformation.value(QStringLiteral("fxrp")).toArray();
    // A missing or short array gives the origin, which leaves a pattern's offset unchanged when
    // the point is added to it.
    if (reference.size() < 2)
        return {0, 0};
    return {reference[0].toDouble(), reference[1].toDouble()};
}

// The pattern of a pattern overlay: its identifier (cut to 36 characters)
// looked up in the document's patterns, resized by the overlay's scale.
std::shared_ptr<platform::Image> effectPatternImage(const std::shared_ptr<DLPhotoshopDescriptor>& d,
                                                    const DLPhotoshopLayer::Patterns& patterns)
{
    const auto pattern = effectDescriptorOf(d, "Ptrn");
    const auto identifierItem = effectItem(pattern, "Idnt");
    if (!identifierItem)
        return nullptr;
    // The cut must match the way the keys of the patterns map were made, because the lookup
    // compares whole strings.
    const QString identifier = identifierItem->textValue().value_or(QString()).left(36);
    const auto found = patterns.find(identifier);
    // An entry whose image is null is handled like an unknown identifier, so the scaling below
    // works on a real image.
    if (found == patterns.end() || !found->second)
        return nullptr;
    return DLPhotoshopLayer::imageFromImage(found->second, DLPhotoshopLayer::scaleForEffectDescriptor(d));
}

} // namespace

// ---- descriptors and switches ----------------------------------------------------------

std::shared_ptr<DLPhotoshopDescriptor> DLPhotoshopLayer::effectsDescriptor() const
{
    return additionalInformation.value(QStringLiteral("lfx2")).objectAs<DLPhotoshopDescriptor>();
}

std::shared_ptr<DLPhotoshopDescriptor> DLPhotoshopLayer::colorOverlayDescriptor() const
{
    return effectDescriptorOf(effectsDescriptor(), "SoFi");
}

std::shared_ptr<DLPhotoshopDescriptor> DLPhotoshopLayer::gradientOverlayDescriptor() const
{
    return effectDescriptorOf(effectsDescriptor(), "GrFl");
}

std::shared_ptr<DLPhotoshopDescriptor> DLPhotoshopLayer::patternOverlayDescriptor() const
{
    return effectDescriptorOf(effectsDescriptor(), "patternFill");
}

bool DLPhotoshopLayer::isMasterFXEnabled() const
{
    // The switch is read from the effects descriptor itself, not from a single effect. Without
    // "lfx2" or without the item it is off, and so are the three overlays tested below.
    return effectBoolean(effectsDescriptor(), "masterFXSwitch");
}

bool DLPhotoshopLayer::isColorOverlayEnabled() const
{
    return isMasterFXEnabled() && effectBoolean(colorOverlayDescriptor(), "enab");
}

bool DLPhotoshopLayer::isGradientOverlayEnabled() const
{
    return isMasterFXEnabled() && effectBoolean(gradientOverlayDescriptor(), "enab");
}

bool DLPhotoshopLayer::isPatternOverlayEnabled() const
{
    return isMasterFXEnabled() && effectBoolean(patternOverlayDescriptor(), "enab");
}

// ---- overlay graphics ------------------------------------------------------------------

std::shared_ptr<DLGraphic> DLPhotoshopLayer::getColorOverlay(const std::shared_ptr<DLCanvas>& canvas,
                                                             const std::shared_ptr<DLLibrary>& library,
                                                             std::shared_ptr<DLPathGraphic>& top,
                                                             std::shared_ptr<DLPathGraphic>& bottom, bool& isSolid)
{
    // The flag is cleared before the first early return, so the caller never keeps an older value.
    // The two graphic references are different: "top" is written only for an enabled overlay and
    // "bottom" only for a solid one, otherwise both keep what the caller passed in.
    isSolid = false;
    const auto d = colorOverlayDescriptor();
    if (!d)
        return nullptr;
    std::optional<platform::Color> color = effectColor(d);
    // A present opacity replaces the colour's alpha instead of multiplying it, and it lives in the
    // colour. That is why this overlay gets no alpha wrapper, unlike the gradient and pattern
    // ones.
    if (color && effectItem(d, "Opct"))
        color = color->colorWithAlphaComponent(effectOpacity(d, 1));
    const bool enabled = isColorOverlayEnabled();
    const QString blendKey = effectBlendKey(d);
    // Visible, no blend-mode wrapper and opaque: nothing below shows.
    isSolid = enabled && DLBlendModeByPhotoshopBlendMode(blendKey) == 0 && color
        && DLNearlyEqual(color->alphaComponent(), 1);
    // By this point the solidity is known, so a call without a canvas still reports through
    // isSolid whether the overlay would cover what lies below, and builds nothing.
    if (!canvas)
        return nullptr;

    auto graphic = basicPathGraphicWithCanvas(canvas);
    if (!graphic) {
        // Without a graphic nothing covers the layers below, so the answer worked out above has to
        // be taken back.
        isSolid = false;
        return nullptr;
    }
    const QString overlayName = name + QStringLiteral(" ColorOverlay");
    graphic->setName(overlayName);
    graphic->setStrokeColor(effectNullItem(library));
    graphic->setIsHidden(!enabled);
    // A hidden overlay is still built and returned, but it does not become the top graphic, so
    // "top" stays on something visible.
    if (enabled)
        top = graphic;
    std::shared_ptr<DLLibraryItem> fill;
    if (color)
        fill = importedItem(DLColor::colorWithName(overlayName, color, library), library);
    // The null item stands in both when the descriptor has no colour and when the import gives no
    // item.
    graphic->setFill(fill ? fill : effectNullItem(library));
    // The wrapper is what gets returned, while "top" and "bottom" keep pointing at the path
    // graphic inside it, since strokes and shadows are set on path graphics.
    auto wrapped = DLGraphicBySettingPhotoshopBlendMode(graphic, blendKey);
    if (isSolid)
        bottom = graphic;
    return wrapped;
}

std::shared_ptr<DLGraphic> DLPhotoshopLayer::getGradientOverlay(const std::shared_ptr<DLCanvas>& canvas,
                                                                const std::shared_ptr<DLLibrary>& library,
                                                                std::shared_ptr<DLPathGraphic>& top,
                                                                std::shared_ptr<DLPathGraphic>& bottom, bool& isSolid)
{
    isSolid = false;
    const auto d = gradientOverlayDescriptor();
    if (!d)
        return nullptr;
    const bool enabled = isGradientOverlayEnabled();
    const QString blendKey = effectBlendKey(d);
    const double alpha = effectOpacity(d, 1);
    // Solidity needs normal blending, full overlay opacity and full alpha in each stop: two stops
    // with alphas 1 and 0.5 make the overlay not solid. The 100 × 100 rectangle only satisfies the
    // parser, because nothing but the stops' alpha is read from this result.
    if (enabled && DLBlendModeByPhotoshopBlendMode(blendKey) == 0 && DLNearlyEqual(alpha, 1)) {
        // A gradient without stops paints nothing, so it covers nothing.
        const DLPhotoshopParsedGradient parsed = parseGradient(d, platform::Rect(0, 0, 100, 100), documentSize());
        // The flag starts from the presence of stops because the loop can only clear it. Starting
        // from true would call an empty gradient solid.
        isSolid = !parsed.points.empty();
        for (const DLPhotoshopColorPoint& point : parsed.points)
            isSolid = isSolid && DLNearlyEqual(point.color.alphaComponent(), 1);
    }
    if (!canvas)
        return nullptr;

    auto graphic = basicPathGraphicWithCanvas(canvas);
    if (!graphic) {
        isSolid = false;
        return nullptr;
    }
    graphic->setName(name + QStringLiteral(" GradientOverlay"));
    graphic->setStrokeColor(effectNullItem(library));
    graphic->setIsHidden(!enabled);
    if (enabled)
        top = graphic;
    // Without stops the overlay fills nothing.
    graphic->setFill(effectNullItem(library));
    // This has to follow the null fill set above, which would otherwise replace the gradient.
    setGradientForPathGraphic(d, graphic, true, library);
    // The opacity goes on a wrapper around the blended graphic and leaves the stops' own alpha
    // values as they were parsed.
    auto wrapped = DLGraphicBySettingAlpha(DLGraphicBySettingPhotoshopBlendMode(graphic, blendKey), alpha);
    if (isSolid)
        bottom = graphic;
    return wrapped;
}

std::shared_ptr<DLGraphic> DLPhotoshopLayer::getPatternOverlay(const std::shared_ptr<DLCanvas>& canvas,
                                                               const std::shared_ptr<DLLibrary>& library,
                                                               const Patterns& patterns,
                                                               std::shared_ptr<DLPathGraphic>& top,
                                                               std::shared_ptr<DLPathGraphic>& bottom, bool& isSolid)
{
    isSolid = false;
    const auto d = patternOverlayDescriptor();
    // A pattern overlay without a pattern reference gives no graphic at all. One whose reference
    // cannot be resolved still gives a graphic, with the null fill.
    if (!d || !effectItem(d, "Ptrn"))
        return nullptr;
    const bool enabled = isPatternOverlayEnabled();
    const QString blendKey = effectBlendKey(d);
    const double alpha = effectOpacity(d, 1);
    const auto picture = effectPatternImage(d, patterns);
    const auto resource = picture ? DLImageResource::imageWithImage(picture, 1.0) : nullptr;
    // A pattern covers what is below only if its pixels do, so the image resource is asked as well
    // as the blend mode and the opacity. An unresolved pattern is not solid.
    isSolid = enabled && DLBlendModeByPhotoshopBlendMode(blendKey) == 0 && DLNearlyEqual(alpha, 1) && resource
        && resource->isSolid();
    if (!canvas)
        return nullptr;

    auto graphic = basicPathGraphicWithCanvas(canvas);
    if (!graphic) {
        isSolid = false;
        return nullptr;
    }
    graphic->setName(name + QStringLiteral(" PatternOverlay"));
    graphic->setStrokeColor(effectNullItem(library));
    graphic->setIsHidden(!enabled);
    if (enabled)
        top = graphic;
    if (resource) {
        auto image = DLImage::imageWithName(QStringLiteral("Pattern"), library);
        // The resource is added before the import, so the item handed to the library already
        // carries its pixels.
        image->addImageResource(resource);
        graphic->setFill(importedItem(image, library));
        graphic->setFillPatternType(2);
        const auto phase = effectDescriptorOf(d, "phase");
        double x = std::round(effectNumberOf(phase, "Hrzn"));
        // The vertical phase counts down from the document's top, while the model counts up from
        // the bottom. With a height of 600 and phases of 10.4 and 20.6 the offset is (10, 579). A
        // reference point of (5, 7) then moves it to (15, 572), adding across and subtracting
        // upwards for the same reason.
        double y = documentSize().height - std::round(effectNumberOf(phase, "Vrtc"));
        if (effectBoolean(d, "Algn")) {
            const platform::Point reference = effectReferencePoint(*this);
            x += reference.x;
            y -= reference.y;
        }
        graphic->setFillPatternOffset({x, y});
    } else {
        // A pattern the document lacks (or cannot be scaled) fills nothing.
        graphic->setFill(effectNullItem(library));
    }
    auto wrapped = DLGraphicBySettingAlpha(DLGraphicBySettingPhotoshopBlendMode(graphic, blendKey), alpha);
    if (isSolid)
        bottom = graphic;
    return wrapped;
}

std::shared_ptr<platform::Image> DLPhotoshopLayer::imageFromImage(const std::shared_ptr<platform::Image>& image,
                                                                  double scale)
{
    if (!image)
        return nullptr;
    // Infinity and NaN are refused here together with zero and negative scales, before they can
    // reach the size calculation.
    if (!std::isfinite(scale) || scale <= 0) {
        platform::logLine(QStringLiteral("pattern scale %1 is not a positive number").arg(scale));
        return nullptr;
    }
    // At scale 1 the caller gets the very same shared image and not a copy, so changing the result
    // would change the document's pattern too.
    if (DLNearlyEqual(scale, 1))
        return image;
    const double width = image->size().width * scale;
    const double height = image->size().height * scale;
    const double side = std::min(DLImportLimits::current().maximumImageSide, platform::Bitmap::kMaxDimension);
    // The sides are compared as doubles, before they are rounded to int, so a huge product cannot
    // overflow the conversion. The condition is written as a negated "fits" so that a NaN side is
    // refused as well. The lower of the import limit and the bitmap's own limit applies.
    if (!(width <= side && height <= side)) {
        platform::logLine(QStringLiteral("pattern of %1 × %2 pixels is too large").arg(width).arg(height));
        return nullptr;
    }
    const int w = int(std::lround(width));
    const int h = int(std::lround(height));
    const auto* source = image->bestRepresentationForScale(1);
    // Small patterns can round away: a side of 3 pixels at scale 0.1 is 0.3, which rounds to 0,
    // and no bitmap is made.
    if (w < 1 || h < 1 || !source)
        return nullptr;
    platform::Bitmap bitmap(w, h, true);
    if (bitmap.isNull())
        return nullptr;
    bitmap.setColorSpace(platform::ColorSpace::DeviceRGB);
    {
        // The inner block ends the context's life before the bitmap is handed to the image, so
        // drawing is finished by then.
        auto context = platform::Context::bitmapContext(bitmap);
        context->setInterpolationQuality(platform::InterpolationQuality::High);
        context->drawImage(source->bitmap, platform::Rect(0, 0, w, h));
    }
    return platform::Image::imageWithBitmap(bitmap);
}

// ---- overlays drawn into a pixel layer -----------------------------------------------------

void DLPhotoshopLayer::drawOverlaysIntoPixels(const std::shared_ptr<DLPathGraphic>& pixelGraphic,
                                              const Patterns& patterns)
{
    // Drawing goes to whatever context is current, so the caller must have made the target
    // bitmap's context current first. Without one, or without a layer image, the call does
    // nothing.
    platform::Context* context = platform::Context::current();
    const auto layerImage = image();
    if (!context || !layerImage)
        return;
    // The context's origin is taken to be the corner of the layer's image, so the area to paint
    // starts at (0, 0) and not at the layer's place in the document.
    const platform::Rect whole(0, 0, layerImage->size().width, layerImage->size().height);
    const platform::Point centre{whole.midX(), whole.midY()};

    // The order of the three blocks is the stacking order: the pattern is painted first, the
    // gradient over it and the colour last. Each one blends with the result of those before it.
    if (isPatternOverlayEnabled()) {
        const auto d = patternOverlayDescriptor();
        if (const auto picture = effectPatternImage(d, patterns)) {
            const auto phase = effectDescriptorOf(d, "phase");
            // The phase is given in document space and is moved into the layer's space by
            // subtracting the graphic's position. With a height of 600, phases of 10 and 20, a
            // graphic at (4, 100) and a pattern 50 high, x is 6 and y is 600 − 20 − 100 + 50 =
            // 530.
            double x = effectNumberOf(phase, "Hrzn") - (pixelGraphic ? pixelGraphic->x() : 0);
            double y = documentSize().height - effectNumberOf(phase, "Vrtc") - (pixelGraphic ? pixelGraphic->y() : 0)
                + picture->size().height;
            const auto align = effectItem(d, "Algn");
            // A missing "Algn" counts as aligned here. Only an item that is present and false
            // leaves the reference point out.
            if (!align || align->booleanValue()) {
                const platform::Point reference = effectReferencePoint(*this);
                x += reference.x;
                y -= reference.y;
            }
            // Blend mode, alpha, phase and fill colour are context state, so they are bracketed by
            // save and restore to keep them from leaking into the next overlay.
            context->saveGState();
            context->setBlendMode(platform::blendModeFromInt(DLBlendModeByPhotoshopBlendMode(effectBlendKey(d))));
            context->setAlpha(effectOpacity(d, 0));
            context->setPatternPhase({x, y});
            context->setFillColor(platform::Color::colorWithPatternImage(picture));
            context->fillRect(whole);
            context->restoreGState();
        }
    }

    if (isGradientOverlayEnabled()) {
        const auto d = gradientOverlayDescriptor();
        const DLPhotoshopParsedGradient parsed = parseGradient(d, whole, documentSize());
        const DLPhotoshopColorPoints& points = parsed.points;
        // One stop (or none) draws nothing.
        if (points.size() >= 2) {
            std::vector<platform::Color> colors;
            std::vector<double> locations;
            // The loop handles pairs of neighbouring stops and ends one short of the last, which
            // has no successor to blend towards and is appended afterwards.
            for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                colors.push_back(points[i].color);
                locations.push_back(double(points[i].location));
                const double linearity = double(points[i].linearity);
                // A midpoint away from the centre becomes an extra stop holding the half-way
                // colour. For stops at 0.2 and 0.6 with a linearity of 0.25 it lands at 0.2 + 0.25
                // × 0.4 = 0.3. At 0.5 plain interpolation already gives that colour there, so no
                // stop is added.
                if (!DLNearlyEqual(linearity, 0.5)) {
                    colors.push_back(foundation::interpolatedColorForColor1(points[i].color, points[i + 1].color, 0.5));
                    locations.push_back(double(points[i].location)
                                        + linearity * (double(points[i + 1].location) - double(points[i].location)));
                }
            }
            colors.push_back(points.back().color);
            locations.push_back(double(points.back().location));
            const platform::Gradient gradient(colors, locations, platform::ColorSpace::SRGB);
            // Both ends are extended so that the first and last colours fill the parts of the
            // rectangle beyond the gradient's end points.
            const unsigned extended = platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd;
            // The parsed centres are offsets from the middle of the area, so the middle is added
            // to get context coordinates.
            const platform::Point start = DLPointAdd(parsed.fillGradientStartCenter, centre);
            const platform::Point end = DLPointAdd(parsed.fillGradientEndCenter, centre);
            context->saveGState();
            context->setBlendMode(platform::blendModeFromInt(DLBlendModeByPhotoshopBlendMode(effectBlendKey(d))));
            context->setAlpha(effectOpacity(d, 0));
            // The extended gradient has no bounds of its own, and the clip keeps it within the
            // layer's rectangle.
            context->clipToRect(whole);
            // Type 0 takes its end points from the rectangle and the angle, while types 2 and 1
            // use the parsed centres, the latter with radii. An unknown type paints nothing, but
            // still reaches the restore below.
            switch (parsed.fillGradientType) {
            case 0: {
                // As angle gradients are drawn everywhere: across the shape at the angle.
                platform::Point from, to;
                QBXAngleGradientPoints(platform::BezierPath::bezierPathWithRect(whole), parsed.fillGradientAngle, &from,
                                       &to);
                context->drawLinearGradient(gradient, from, to, extended);
                break;
            }
            case 2: context->drawLinearGradient(gradient, start, end, extended); break;
            case 1:
                context->drawRadialGradient(gradient, start, parsed.fillGradientStartRadius, end,
                                            parsed.fillGradientEndRadius, extended);
                break;
            default: break;
            }
            context->restoreGState();
        }
    }

    if (isColorOverlayEnabled()) {
        const auto d = colorOverlayDescriptor();
        std::optional<platform::Color> color = effectColor(d);
        if (color) {
            if (effectItem(d, "Opct"))
                color = color->colorWithAlphaComponent(effectOpacity(d, 1));
            context->saveGState();
            context->setBlendMode(platform::blendModeFromInt(DLBlendModeByPhotoshopBlendMode(effectBlendKey(d))));
            // The layer is opened after the blend mode is set and closed before the state is
            // restored, so the fill is composited as one group under that mode.
            context->beginTransparencyLayer();
            context->setFillColor(*color);
            context->fillRect(whole);
            context->endTransparencyLayer();
            context->restoreGState();
        }
    }
}

// ---- strokes ---------------------------------------------------------------------------

bool DLPhotoshopLayer::bezierIsForcedByStrokeSettings() const
{
    // These first two tests are the same ones that setStrokeByVSTKForGraphic makes, so a stroke
    // that function would refuse never forces a bezier. Change them together.
    const auto stroke = additionalInformation.value(QStringLiteral("vstk")).objectAs<DLPhotoshopDescriptor>();
    if (!stroke || !effectBoolean(stroke, "strokeEnabled"))
        return false;
    const auto content = effectDescriptorOf(stroke, "strokeStyleContent");
    if (!content || content->classID() != QStringLiteral("solidColorLayer"))
        return false;
    // The mere presence of a miter limit, cap or join item is enough, whatever its value.
    return effectItem(stroke, "strokeStyleMiterLimit") || effectItem(stroke, "strokeStyleLineCapType")
        || effectItem(stroke, "strokeStyleLineJoinType");
}

void DLPhotoshopLayer::setStrokeForGraphic(const std::shared_ptr<DLPathGraphic>& graphic,
                                           const std::shared_ptr<DLLibrary>& library)
{
    // The vector stroke wins. It returns false only before it has touched the graphic, so the
    // stroke effect then starts from an unchanged one, and the two are never mixed.
    if (!setStrokeByVSTKForGraphic(graphic, library))
        setStrokeByLFX2ForGraphic(graphic, library);
}

bool DLPhotoshopLayer::setStrokeByVSTKForGraphic(const std::shared_ptr<DLPathGraphic>& graphic,
                                                 const std::shared_ptr<DLLibrary>& library)
{
    const auto stroke = additionalInformation.value(QStringLiteral("vstk")).objectAs<DLPhotoshopDescriptor>();
    if (!graphic || !stroke || !effectBoolean(stroke, "strokeEnabled"))
        return false;
    const auto content = effectDescriptorOf(stroke, "strokeStyleContent");
    if (!content || content->classID() != QStringLiteral("solidColorLayer"))
        return false;

    std::optional<platform::Color> color = effectColor(content);
    if (color)
        if (const auto opacity = effectItem(content, "strokeStyleOpacity"))
            color = color->colorWithAlphaComponent(effectNumber(opacity) / 100);
    // If the import gives no item the graphic keeps its stroke colour, and the remaining settings
    // are still applied.
    if (auto item = importedItem(DLColor::colorWithName(name + QStringLiteral(" StrokeColor"), color, library), library))
        graphic->setStrokeColor(item);

    if (const auto miter = effectItem(stroke, "strokeStyleMiterLimit"))
        graphic->setMiterLimit(effectNumber(miter));
    if (const auto cap = effectItem(stroke, "strokeStyleLineCapType")) {
        // An unrecognised cap name, or an item without an enum value, leaves the graphic's cap
        // style as it was. The join below follows the same rule.
        const QString value = cap->enumValue().value_or(QString());
        if (value == QLatin1String("strokeStyleButtCap"))
            graphic->setLineCapStyle(0);
        else if (value == QLatin1String("strokeStyleRoundCap"))
            graphic->setLineCapStyle(1);
        else if (value == QLatin1String("strokeStyleSquareCap"))
            graphic->setLineCapStyle(2);
    }
    if (const auto join = effectItem(stroke, "strokeStyleLineJoinType")) {
        const QString value = join->enumValue().value_or(QString());
        if (value == QLatin1String("strokeStyleMiterJoin"))
            graphic->setLineJoinStyle(0);
        else if (value == QLatin1String("strokeStyleRoundJoin"))
            graphic->setLineJoinStyle(1);
        else if (value == QLatin1String("strokeStyleBevelJoin"))
            graphic->setLineJoinStyle(2);
    }
    if (const auto width = effectItem(stroke, "strokeStyleLineWidth"))
        graphic->setStrokeWidth(effectNumber(width));
    if (const auto dashes = effectItem(stroke, "strokeStyleLineDashSet")) {
        const std::optional<DLPhotoshopItemList> values = dashes->listValue();
        // One value is no dash pattern the model can hold; further values are not used.
        if (values && values->size() >= 2) {
            graphic->setHasStrokePattern(true);
            graphic->setStrokePatternPhase(0);
            // The first value is the dash and the second the gap, so a list of 4, 2, 1, 2 becomes
            // a dash of 4 and a gap of 2.
            graphic->setStrokePatternDash(effectNumber((*values)[0]));
            graphic->setStrokePatternGap(effectNumber((*values)[1]));
        }
    }
    return true;
}

bool DLPhotoshopLayer::setStrokeByLFX2ForGraphic(const std::shared_ptr<DLPathGraphic>& graphic,
                                                 const std::shared_ptr<DLLibrary>& library)
{
    const auto d = effectDescriptorOf(effectsDescriptor(), "FrFX");
    if (!graphic || !d || !effectBoolean(d, "enab"))
        return false;
    // Only width and colour come from the effect. Caps, joins and dashes stay as the graphic has
    // them.
    graphic->setStrokeWidth(effectNumberOf(d, "Sz  "));
    std::optional<platform::Color> color = effectColor(d);
    if (color && effectItem(d, "Opct"))
        color = color->colorWithAlphaComponent(effectOpacity(d, 1));
    if (auto item = importedItem(DLColor::colorWithName(name + QStringLiteral(" StrokeColor"), color, library), library))
        graphic->setStrokeColor(item);
    return true;
}

// ---- shadows ---------------------------------------------------------------------------

namespace {

// Blur radius and opacity of a drop or inner shadow descriptor.
struct DLPhotoshopShadowLook {
    double blurRadius = 0;
    double opacity = 1;
};

DLPhotoshopShadowLook effectShadowLook(const std::shared_ptr<DLPhotoshopDescriptor>& d)
{
    return {effectNumberOf(d, "blur"), effectOpacity(d, 1)};
}

} // namespace

platform::Point DLPhotoshopLayer::shadowOffsetForEffectDescriptor(const std::shared_ptr<DLPhotoshopDescriptor>& d)
{
    // With "uglg" set the angle is fixed at 45 degrees and "lagl" is not read.
    const double degrees = effectBoolean(d, "uglg") ? 45.0 : effectNumberOf(d, "lagl");
    const double angle = degrees * std::numbers::pi / 180;
    const double distance = effectNumberOf(d, "Dstn");
    // The angle points towards the light, so the shadow falls the opposite way and both parts are
    // negated. A distance of 10 at 90 degrees gives about (0, −10), straight down with y pointing
    // up, and at 45 degrees about (−7.07, −7.07).
    return {-distance * std::cos(angle), -distance * std::sin(angle)};
}

std::shared_ptr<DLLibraryItem> DLPhotoshopLayer::shadowItem(const std::shared_ptr<DLPhotoshopDescriptor>& d,
                                                            const QString& colorSuffix, const QString& shadowSuffix,
                                                            const std::shared_ptr<DLLibrary>& library) const
{
    const platform::Point offset = shadowOffsetForEffectDescriptor(d);
    const DLPhotoshopShadowLook look = effectShadowLook(d);
    // A shadow without a colour of its own is black, the effect's default.
    const platform::Color color = effectColor(d).value_or(platform::Color::colorWithRed(0, 0, 0, 1));
    // The colour is imported first so that the shadow is built on the item the import returned.
    // The effect's opacity is passed to the shadow separately and does not alter the colour's
    // alpha.
    auto colorItem = importedItem(DLColor::colorWithName(name + colorSuffix, color, library), library);
    auto shadow = DLShadow::shadowWithName(name + shadowSuffix, colorItem, offset.x, offset.y, look.blurRadius,
                                           look.opacity, library);
    return importedItem(shadow, library);
}

void DLPhotoshopLayer::setInnerShadowForGraphic(const std::shared_ptr<DLPathGraphic>& graphic,
                                                const std::shared_ptr<DLLibrary>& library)
{
    const auto d = effectDescriptorOf(effectsDescriptor(), "IrSh");
    if (!graphic || !d || !effectBoolean(d, "enab"))
        return;
    // A null result leaves the graphic's inner shadow as it was.
    if (auto shadow = shadowItem(d, QStringLiteral(" InnerShadowColor"), QStringLiteral(" InnerShadow"), library))
        graphic->setFillInnerShadow(shadow);
}

std::shared_ptr<DLLibraryItem> DLPhotoshopLayer::getDropShadowForLibrary(const std::shared_ptr<DLLibrary>& library)
{
    const auto d = effectDescriptorOf(effectsDescriptor(), "DrSh");
    // A switched-off or missing shadow gives the library's null item and not a null pointer, so a
    // caller that sets the result states "no shadow" explicitly.
    if (!isMasterFXEnabled() || !d || !effectBoolean(d, "enab"))
        return effectNullItem(library);
    auto shadow = shadowItem(d, QStringLiteral(" DropShadowColor"), QStringLiteral(" DropShadow"), library);
    return shadow ? shadow : effectNullItem(library);
}

void DLPhotoshopLayer::setDropShadowForGraphic(const std::shared_ptr<DLPathGraphic>& graphic,
                                               const std::shared_ptr<DLLibrary>& library)
{
    if (!graphic)
        return;
    // The null item passes this test and is set like a real shadow. Only a null pointer, as when
    // there is no library to supply the null item, leaves the graphic alone.
    if (auto shadow = getDropShadowForLibrary(library))
        graphic->setFillOuterShadow(shadow);
}
