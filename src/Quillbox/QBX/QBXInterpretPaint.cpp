// Colours, gradients, shadows and images: made in the run's colour space,
// named ones asked of the host, gradients and images drawn into the current
// clip. Nothing here leaves the graphics state changed, and nothing that is
// not finite reaches the context (it would stop all later drawing).

#include "Quillbox/QBX/QBXInstruction.h"
#include "Quillbox/QBX/QBXInterpret.h"
#include "Quillbox/QBX/QBXInterpreterContext.h"
#include "Quillbox/QBX/QBXPaint.h"

#include "platform/Context.h"

#include <cmath>

using Item = QBXStackItem;
using ColorPtr = std::shared_ptr<const platform::Color>;

namespace {

constexpr qint64 kNum = QBXStackItemTypeNum;

bool allFinite(std::initializer_list<double> values)
{
    // Infinities fail as well as NaN, and one bad value is enough to refuse the whole set.
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Colours on the stack are shared and constant, so an instruction that derives one makes a new
// object here and leaves the source as it was for its other holders.
ColorPtr shared(platform::Color c) { return std::make_shared<const platform::Color>(std::move(c)); }

// The red, green, blue and alpha the derivations read. A grey colour is
// converted into the run's space first; a pattern colour (or a missing one)
// has none, and the derivations pass it on unchanged.
bool readRGBA(const ColorPtr& color, platform::ColorSpace runSpace, double out[4])
{
    // False means that out was not written, so a caller may read its array only after true.
    if (!color || color->isPattern())
        return false;
    platform::Color rgb = *color;
    // A colour already in an RGB space is read as it is, in its own space; only the others are
    // converted to the run's. The conversion can fail, and the colour then counts as having no
    // components.
    if (!platform::isRGBColorSpace(rgb.colorSpace())) {
        auto converted = rgb.colorUsingColorSpace(runSpace);
        if (!converted)
            return false;
        rgb = *converted;
    }
    out[0] = rgb.redComponent();
    out[1] = rgb.greenComponent();
    out[2] = rgb.blueComponent();
    out[3] = rgb.alphaComponent();
    return true;
}

} // namespace

// Works on the same stack as executeDrawing and in the same order: expect, read, act, then replace
// or drop. Named colours, gradients, shadows and images come from the host, and without one the
// instruction still succeeds with an empty item. The drawing instructions therefore test for a
// missing value before using it, and use up their operands either way.
bool QBXMachine::executePaint(unsigned op)
{
    platform::Context& context = *m_args.context;
    const platform::ColorSpace space = m_args.colorSpace;
    switch (op) {
    // ---- colours ------------------------------------------------------------
    case QBXInstructionMakeColor: {
        if (!expect({kNum, kNum, kNum, kNum}))
            return false;
        const double components[4] = {item(1, 4).num(), item(2, 4).num(), item(3, 4).num(), item(4, 4).num()};
        replace(4, Item::makeColor(shared(platform::Color::colorWithColorSpace(space, components))));
        return true;
    }
    case QBXInstructionMakePatternColor: {
        if (!expect({QBXStackItemTypeImage}))
            return false;
        const platform::Bitmap* image = topItem().image();
        // With no image, or when no pattern can be made from it, the result is a colour item that
        // holds no colour; later instructions accept that and draw nothing or pass it on.
        auto pattern = image ? QBXPatternColorCreateWithImage(*image) : std::nullopt;
        replace(1, Item::makeColor(pattern ? shared(*pattern) : nullptr));
        return true;
    }
    case QBXInstructionColorWithName: {
        if (!expect({QBXStackItemTypeString}))
            return false;
        ColorPtr color = m_args.host ? m_args.host->colorWithName(topItem().string()) : nullptr;
        replace(1, Item::makeColor(std::move(color)));
        return true;
    }
    case QBXInstructionColorWithHighlight:
    case QBXInstructionColorWithShadow:
    case QBXInstructionColorWithAlpha:
    case QBXInstructionColorWithSaturation:
    case QBXInstructionColorWithHue:
    case QBXInstructionColorWithBrightness: {
        if (!expect({QBXStackItemTypeColor, kNum}))
            return false;
        // Copying the shared pointer keeps the colour alive past the replace at the end, which is
        // needed when it is itself the result.
        const ColorPtr color = item(1, 2).color();
        const double f = item(2, 2).num();
        double c[4];
        ColorPtr result = color;  // passed on when it has no RGBA to derive from
        // Alpha is handled apart because it needs no red, green and blue: a colour that readRGBA
        // turns down, such as a pattern, still goes through colorWithAlphaComponent. A missing
        // colour stays missing.
        if (op == QBXInstructionColorWithAlpha) {
            if (color)
                result = shared(color->colorWithAlphaComponent(f));
        } else if (readRGBA(color, space, c)) {
            switch (op) {
            case QBXInstructionColorWithHighlight:
                // Moves all four components towards 1, alpha included. With f = 0.25, a component
                // of 0.2 becomes 0.2 · 0.75 + 0.25 = 0.4.
                for (double& x : c)
                    x = x * (1 - f) + f;
                break;
            case QBXInstructionColorWithShadow:
                // Red, green and blue move towards 0 while alpha moves towards 1. With f = 0.25, a
                // red of 0.8 becomes 0.6, and an alpha of 0.6 becomes 0.45 + 0.25 = 0.7.
                for (int i = 0; i < 3; ++i)
                    c[i] = c[i] * (1 - f);
                c[3] = c[3] * (1 - f) + f;
                break;
            default: {
                // Here f replaces one component outright instead of blending towards it. The other
                // two and the alpha go through the conversion and back.
                QBXHSBA hsba = QBXColorGetHSBA(c[0], c[1], c[2], c[3]);
                if (op == QBXInstructionColorWithSaturation)
                    hsba.saturation = f;
                else if (op == QBXInstructionColorWithHue)
                    hsba.hue = f;
                else
                    hsba.brightness = f;
                result = shared(QBXColorCreateWithHSBA(space, hsba));
                break;
            }
            }
            // Only these two left their answer in c. The hue, saturation and brightness cases have
            // already set the result, which building from c would overwrite with the source's
            // components.
            if (op == QBXInstructionColorWithHighlight || op == QBXInstructionColorWithShadow)
                result = shared(platform::Color::colorWithColorSpace(space, c));
        }
        replace(2, Item::makeColor(std::move(result)));
        return true;
    }
    case QBXInstructionColorAccessAlpha: {
        if (!expect({QBXStackItemTypeColor}))
            return false;
        const ColorPtr color = topItem().color();
        // A missing colour reads as fully transparent.
        replace(1, Item::makeNum(color ? color->alphaComponent() : 0));
        return true;
    }
    case QBXInstructionColorBlend: {
        if (!expect({QBXStackItemTypeColor, kNum, QBXStackItemTypeColor}))
            return false;
        const double f = item(2, 3).num();
        double a[4], b[4];
        ColorPtr result = item(1, 3).color();
        // If either colour has no components to read, the first is passed on unchanged, whatever
        // the fraction.
        if (readRGBA(item(1, 3).color(), space, a) && readRGBA(item(3, 3).color(), space, b)) {
            double c[4];
            // A plain linear mix, alpha included: f = 0 gives the first colour and f = 1 the
            // second. With f = 0.25, components 0.2 and 1 give 0.15 + 0.25 = 0.4.
            for (int i = 0; i < 4; ++i)
                c[i] = a[i] * (1 - f) + b[i] * f;
            result = shared(platform::Color::colorWithColorSpace(space, c));
        }
        replace(3, Item::makeColor(std::move(result)));
        return true;
    }

    // ---- gradients -------------------------------------------------------------
    case QBXInstructionMakeGradient: {
        // In 64 bits, so that doubling a 32-bit count cannot wrap before expectCount compares it
        // with the stack.
        const quint64 n = QBXReadUInt32(m_bytes, m_cursor);
        if (!operandsFit() || !expectCount(2 * n))
            return false;
        // The stops lie as all colours, then all locations. With n = 2 and m_top = 3, first is 0:
        // colours at 0 and 1, locations at 2 and 3.
        const qint64 first = m_top - qint64(2 * n) + 1;
        for (quint64 k = 0; k < 2 * n; ++k) {
            // The types are checked for all 2n items before any is read, because the loop that
            // collects the stops takes colour k and location n + k together.
            const qint64 want = k < n ? QBXStackItemTypeColor : kNum;
            if (m_stack[size_t(first + qint64(k))].itemType != want)
                return fail(QStringLiteral("item%1.itemType == %2").arg(k + 1).arg(QBXStackItemTypeName(want)));
        }
        std::vector<platform::Color> colors;
        std::vector<double> locations;
        colors.reserve(n);
        locations.reserve(n);
        for (quint64 k = 0; k < n; ++k) {
            const ColorPtr c = m_stack[size_t(first + qint64(k))].color();
            // A stop whose colour is missing becomes clear instead of being left out, so colours
            // and locations stay equal in number.
            colors.push_back(c ? *c : platform::Color::clearColor());
            // One stop that is not fully opaque marks the whole run; the gradient is still made
            // with that alpha.
            if (c && c->alphaComponent() != 1)
                m_result |= QBXResultNotPDFCompatible;
            locations.push_back(m_stack[size_t(first + qint64(n + k))].num());
        }
        // No stops: a clear gradient.
        auto gradient = std::make_shared<const platform::Gradient>(
            n ? platform::Gradient(colors, locations, space) : platform::Gradient());
        // With no operands there is no slot to reuse, and the drop below would be asked for −1
        // items, so the gradient is pushed instead.
        if (n == 0)
            return push(Item::makeGradient(std::move(gradient)));
        // Leaves the deepest operand, whose slot takes the gradient: for n = 2 three items are
        // dropped. The slot is assigned directly, so what it held has to be released by hand
        // first. The stops were copied into the vectors before this.
        drop(qint64(2 * n) - 1);
        QBXReleaseStackItem(topItem());
        topItem() = Item::makeGradient(std::move(gradient));
        return true;
    }
    case QBXInstructionGradientWithName: {
        if (!expect({QBXStackItemTypeString}))
            return false;
        // A null gradient is a valid item; the drawing instructions below test for it.
        auto gradient = m_args.host ? m_args.host->gradientWithName(topItem().string()) : nullptr;
        replace(1, Item::makeGradient(std::move(gradient)));
        return true;
    }
    case QBXInstructionGradientDrawTwoPoint: {
        if (!expect({QBXStackItemTypeGradient, kNum, kNum, kNum, kNum}))
            return false;
        const auto g = item(1, 5).gradient();
        const double sx = item(2, 5).num(), sy = item(3, 5).num(), ex = item(4, 5).num(), ey = item(5, 5).num();
        // Both options carry the end colours on beyond the two points, so the gradient covers the
        // whole clip and not just the band between them.
        if (g && allFinite({sx, sy, ex, ey}))
            context.drawLinearGradient(*g, {sx, sy}, {ex, ey},
                                       platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
        drop(5);
        return true;
    }
    case QBXInstructionGradientDrawRadial: {
        if (!expect({QBXStackItemTypeGradient, kNum, kNum, kNum, kNum, kNum, kNum}))
            return false;
        const auto g = item(1, 7).gradient();
        const double sx = item(2, 7).num(), sy = item(3, 7).num(), sr = item(4, 7).num();
        const double ex = item(5, 7).num(), ey = item(6, 7).num(), er = item(7, 7).num();
        if (g && allFinite({sx, sy, sr, ex, ey, er}))
            context.drawRadialGradient(*g, {sx, sy}, sr, {ex, ey}, er,
                                       platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
        drop(7);
        return true;
    }
    case QBXInstructionGradientDrawAngle: {
        if (!expect({QBXStackItemTypeGradient, kNum}))
            return false;
        const auto g = item(1, 2).gradient();
        const double angle = item(2, 2).num();
        // The cast holds because both clip instructions store a path's box in m_lastClipPath. The
        // pointer leads into that box, which the machine's own reference keeps alive while it is
        // used here.
        const auto* clip = m_lastClipPath ? &static_cast<QBXPathBox*>(m_lastClipPath)->value : nullptr;
        // Without a clip path the extent is unknown: nothing is drawn.
        if (g && clip && std::isfinite(angle)) {
            platform::Point start, end;
            QBXAngleGradientPoints(*clip, angle, &start, &end);
            // Tested again after the calculation, because a finite angle is not enough:
            // ContextClip records its path even when that has points that are not finite.
            if (allFinite({start.x, start.y, end.x, end.y}))
                context.drawLinearGradient(*g, start, end,
                                           platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
        }
        drop(2);
        return true;
    }

    // ---- shadows -----------------------------------------------------------------
    case QBXInstructionMakeShadow: {
        if (!expect({QBXStackItemTypeColor, kNum, kNum, kNum}))
            return false;
        const platform::Size offset{item(2, 4).num(), item(3, 4).num()};
        const double blur = item(4, 4).num();
        // Stored as the program gave them, unscaled and untested. The access instructions thus
        // return the original numbers, and ContextSetShadow does the scaling and the finiteness
        // test.
        replace(4, Item::makeShadow(offset, blur, item(1, 4).color()));
        return true;
    }
    case QBXInstructionShadowWithName: {
        if (!expect({QBXStackItemTypeString}))
            return false;
        const platform::Value map = m_args.host ? m_args.host->shadowWithName(topItem().string()) : platform::Value();
        replace(1, QBXShadowItemFromMap(map));
        return true;
    }
    case QBXInstructionShadowAccessColor:
    case QBXInstructionShadowAccessOffsetX:
    case QBXInstructionShadowAccessOffsetY:
    case QBXInstructionShadowAccessBlurRadius: {
        if (!expect({QBXStackItemTypeShadow}))
            return false;
        // A reference to the top slot, so the result has to be built completely before replace
        // overwrites that slot.
        const Item& s = topItem();
        Item result;
        switch (op) {
        case QBXInstructionShadowAccessColor: result = Item::makeColor(s.color()); break;
        case QBXInstructionShadowAccessOffsetX: result = Item::makeNum(s.shadowOffset().width); break;
        case QBXInstructionShadowAccessOffsetY: result = Item::makeNum(s.shadowOffset().height); break;
        default: result = Item::makeNum(s.shadowBlurRadius()); break;
        }
        replace(1, result);
        return true;
    }
    case QBXInstructionContextSetShadow: {
        if (!expect({QBXStackItemTypeShadow}))
            return false;
        const Item& s = topItem();
        const double scale = m_args.displayScale;
        // Offset and blur are multiplied by the display scale here: an offset of 3 at display
        // scale 2 is set as 6.
        const platform::Size offset{s.shadowOffset().width * scale, s.shadowOffset().height * scale};
        const double blur = s.shadowBlurRadius() * scale;
        const ColorPtr color = s.color();
        // A shadow that is not finite clears the current one, so that an earlier shadow does not
        // stay in force for the drawing that follows.
        if (allFinite({offset.width, offset.height, blur}))
            context.setShadow(offset, blur, color ? std::optional<platform::Color>(*color) : std::nullopt);
        else
            context.clearShadow();
        drop(1);
        return true;
    }

    // ---- images ------------------------------------------------------------------
    case QBXInstructionMakeImage:
    case QBXInstructionImageWithName: {
        if (!expect({QBXStackItemTypeString}))
            return false;
        // The reference leads into the stack item, so both host calls must come before the
        // replace.
        const QString& name = topItem().string();
        // Without a host the item gets density 1 and a null bitmap.
        double density = 1;
        platform::Bitmap image;
        if (m_args.host) {
            density = m_args.host->pixelDensityOfImageWithName(name, m_args.displayScale);
            image = m_args.host->imageWithName(name, context, m_args.flipped, m_args.displayScale, space);
        }
        replace(1, Item::makeImage(density, std::move(image)));
        return true;
    }
    case QBXInstructionImageAccessSize: {
        if (!expect({QBXStackItemTypeImage}))
            return false;
        const platform::Bitmap* image = topItem().image();
        // The bitmap's own width and height, not divided by the density: a 64-wide bitmap of
        // density 2 reports 64. The image drawing instructions take their width and height in the
        // same units.
        replace(1, Item::makeSize(image ? platform::Size{double(image->width()), double(image->height())}
                                        : platform::Size{}));
        return true;
    }
    case QBXInstructionImageDrawTiled:
    case QBXInstructionImageDrawSingle: {
        if (!expect({QBXStackItemTypeImage, kNum, kNum, kNum, kNum}))
            return false;
        const platform::Bitmap* image = item(1, 5).image();
        double d = item(1, 5).pixelDensity();
        // The host is to answer a positive density; anything else counts as 1.
        if (!(d > 0) || !std::isfinite(d))
            d = 1;
        const double x = item(2, 5).num(), y = item(3, 5).num(), w = item(4, 5).num(), h = item(5, 5).num();
        if (image && allFinite({x, y, w, h})) {
            // Wraps the changes to transform and antialiasing below, so both are undone before the
            // next instruction.
            context.saveGState();
            if (op == QBXInstructionImageDrawTiled) {
                context.setShouldAntialias(false);
                context.scaleCTM(1 / d, 1 / d);
                // The scale shrinks by the density, so the origin is multiplied by it to stay in
                // place while the size is not. With d = 2, x = 10 and w = 64, the tile starts at
                // 20 · 0.5 = 10 and is 32 wide.
                context.drawTiledImage(*image, platform::Rect(x * d, y * d, w, h));
            } else {
                const double xi = std::ceil(x);
                // The origin is rounded to whole units, and y is rounded down the screen in either
                // orientation: 5.7 becomes 6 in a flipped run, where y grows downwards, and 5
                // otherwise. An x of 10.2 becomes 11.
                const double yi = m_args.flipped ? std::ceil(y) : std::floor(y);
                context.translateCTM(xi, yi);
                context.scaleCTM(1 / d, 1 / d);
                if (m_args.flipped) {
                    // Turns the image upright in a flipped run: y becomes h − y, so the rectangle
                    // from 0 to h still covers the same place. It comes after the density scale
                    // because h is in the image's units.
                    context.translateCTM(0, h);
                    context.scaleCTM(1, -1);
                }
                context.drawImage(*image, platform::Rect(0, 0, w, h));
            }
            context.restoreGState();
        }
        drop(5);
        return true;
    }
    default: return fail(QStringLiteral("no paint instruction %1").arg(op));
    }
}
