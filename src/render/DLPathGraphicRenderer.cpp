// Path-graphic snapshots: the resolved style of a shape as platform values,
// drawn fill (with its outer and inner shadow), stroke (with its shadow),
// then text (with its two shadows); and the 16 × 16 mini thumbnail.

#include "render/DLGraphicRenderer.h"

#include "Quillbox/QBX/QBXPaint.h"
#include "model/document/DLCanvas.h"
#include "foundation/BezierPathAdditions.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "artwork/DLLooksmith.h"

#include <atomic>
#include <cmath>
#include <unordered_map>

DL_DEFINE_CLASS(DLPathGraphicRenderer)

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;

namespace {

// The cast gives null for a missing item as well as for one of another kind, so both end up as no
// shadow.
std::optional<platform::Shadow> platformShadow(const std::shared_ptr<DLLibraryItem>& item)
{
    if (auto shadow = std::dynamic_pointer_cast<DLShadow>(item))
        return shadow->nsShadow();
    return std::nullopt;
}

// Likewise for colours: a stroke item that is unset or not a colour yields none, and
// drawPathGraphic then skips the stroke.
std::optional<Color> platformColor(const std::shared_ptr<DLLibraryItem>& item)
{
    if (auto color = std::dynamic_pointer_cast<DLColor>(item))
        return color->nsColor();
    return std::nullopt;
}

// Sets the context's shadow from the scaled one (none when it was dropped).
// The snapshot's drawings that may cast a shadow, as named to the context
// (each stands for the same drawing whenever the snapshot draws it).
enum ShadowCaster : int { kFillCastsShadow = 1, kStrokeCastsShadow, kTextCastsShadow };

void setScaledShadow(Context& context, const platform::Shadow& shadow, double displayScale)
{
    if (auto scaled = DLGraphicRenderer::shadow(shadow, displayScale, DLGraphicRenderer::kShadowBlurRadiusLimit))
        context.setShadow(*scaled);
    else
        context.clearShadow();
}

// None can come out for two reasons: there was no shadow to begin with, or scaling dropped it.
std::optional<platform::Shadow> scaledShadow(const std::optional<platform::Shadow>& shadow, double displayScale)
{
    if (!shadow)
        return std::nullopt;
    return DLGraphicRenderer::shadow(*shadow, displayScale, DLGraphicRenderer::kShadowBlurRadiusLimit);
}

// Paints beyond both end points, so that parts of a shape lying outside the gradient's span are
// still covered. The caller must have clipped to the shape first.
constexpr unsigned kExtendedGradient = platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd;

// Halves away from zero, as the thumbnail's whole-point placement wants.
double roundHalfAway(double value) { return std::round(value); }

// The clip glyph of the thumbnails: a paper clip of three closed parts on
// the 16 × 16 grid.
BezierPath clipGlyph()
{
    // The inside is the outer loop inset by 1.5 on each side: 8 × 14 becomes 5 × 11 and the radius
    // 4 becomes 2.5, which gives a wall of even thickness.
    BezierPath path;
    // Outer loop.
    path.appendBezierPathWithRoundedRect(Rect(4, 1, 8, 14), 4, 4);
    // Its inside, cut out (even-odd).
    path.appendBezierPathWithRoundedRect(Rect(5.5, 2.5, 5, 11), 2.5, 2.5);
    // The inner wire.
    path.appendBezierPathWithRoundedRect(Rect(7, 4, 2, 7.5), 1, 1);
    // Counting nested outlines, the wall lies in one and is painted, the gap lies in two and stays
    // empty, and the wire lies in three and is painted again.
    path.setWindingRule(platform::WindingRule::EvenOdd);
    return path;
}

} // namespace

// Copies the style out of the model so that drawing can work from members alone, apart from the
// pixels of an image fill. A graphic that is not a path graphic gets the base setup and leaves the
// members here untouched.
void DLPathGraphicRenderer::initWithGraphic(DLGraphic& graphic)
{
    DLGraphicRenderer::initWithGraphic(graphic);
    auto* shape = dynamic_cast<DLPathGraphic*>(&graphic);
    if (!shape)
        return;
    m_rectInShapeSpace = shape->rectInShapeSpace();
    // A full oval gets a plain oval outline for working out angle gradients; other shapes leave
    // this unset and drawGradient measures the drawn path instead.
    if (const auto* oval = dynamic_cast<const DLOval*>(shape); oval && oval->isFullOval())
        m_angleGradientOutline = BezierPath::bezierPathWithOvalInRect(m_rectInShapeSpace);
    m_fillOuterShadow = platformShadow(shape->fillOuterShadow());
    m_fillInnerShadow = platformShadow(shape->fillInnerShadow());
    // An item that matches none of the three kinds leaves the variant as it was; its empty state
    // means that nothing is filled.
    const auto fillItem = shape->fill();
    if (auto image = std::dynamic_pointer_cast<DLImage>(fillItem))
        m_fill = DLImageRenderer::imageRendererWithResources(image->imageResources());
    else if (auto color = std::dynamic_pointer_cast<DLColor>(fillItem))
        m_fill = color->nsColor();
    else if (auto gradient = std::dynamic_pointer_cast<DLGradient>(fillItem))
        m_fill = gradient->nsGradient();
    m_strokeColor = platformColor(shape->strokeColor());
    m_strokeShadow = platformShadow(shape->strokeShadow());
    m_strokeWidth = shape->strokeWidth();
    m_fillGradientType = shape->fillGradientType();
    m_fillGradientAngle = shape->fillGradientAngle();
    m_fillGradientStartCenter = shape->fillGradientStartCenter();
    m_fillGradientStartRadius = shape->fillGradientStartRadius();
    m_fillGradientEndCenter = shape->fillGradientEndCenter();
    m_fillGradientEndRadius = shape->fillGradientEndRadius();
    m_fillPatternType = shape->fillPatternType();
    m_fillPatternOffsetX = shape->fillPatternOffsetX();
    m_fillPatternOffsetY = shape->fillPatternOffsetY();
    m_x = shape->x();
    m_y = shape->y();
    // A shape need not be on a canvas; the origin then keeps its initial value. It is used for
    // anchoring pattern type 2.
    if (auto canvas = shape->canvas()) {
        m_canvasOriginX = canvas->origin().x;
        m_canvasOriginY = canvas->origin().y;
    }
    m_shapeFromCanvasTransform = shape->shapeFromCanvasTransform();
    m_hasStrokePattern = shape->hasStrokePattern();
    m_strokePatternDash = shape->strokePatternDash();
    m_strokePatternGap = shape->strokePatternGap();
    m_strokePatternPhase = shape->strokePatternPhase();
    m_supportsText = shape->supportsText();
    m_hasTextContent = shape->hasTextContent();
    m_isTextBeingEdited = shape->isTextBeingEdited();
    m_textInsetHorizontal = shape->textInsetHorizontal();
    m_textInsetVertical = shape->textInsetVertical();
    m_textOuterShadow = platformShadow(shape->textOuterShadow());
    m_textInnerShadow = platformShadow(shape->textInnerShadow());
    // Text geometry is fetched only for text that will be drawn. Otherwise the string is not set
    // here, which is why drawText and the thumbnail both test for it.
    if (isTextShown()) {
        m_verticalAlignmentOffset = shape->verticalAlignmentOffset();
        m_attributedString = shape->attributedString();
        m_textRect = shape->textRect();
        m_textLayoutWidth = shape->textLayout().width();
    }
    // The inner shadow needs the glyphs as outlines. They are moved from group space into shape
    // space because drawPathGraphic has the shape's transform in force when it draws them.
    if (m_textInnerShadow) {
        m_textBezierPathInShape = shape->textBezierPathForConversion();
        if (m_textBezierPathInShape)
            m_textBezierPathInShape->transformUsingAffineTransform(shape->shapeFromGroupTransform());
    }
    m_hasSimpleTransparencyOrBlending = shape->hasSimpleTransparencyOrBlending();
}

void DLPathGraphicRenderer::renderInRect(const Rect& rect, double displayScale) const
{
    if (!meetsRect(rect))
        return;
    // Without a current context there is nowhere to draw, and the call does nothing.
    if (Context* context = Context::current())
        drawPathGraphic(*context, displayScale);
}

// Everything after the transform is drawn in shape space. Each part saves and restores the state
// around its own shadow, so that the shadow of the fill does not carry over to the stroke or the
// text.
void DLPathGraphicRenderer::drawPathGraphic(Context& context, double displayScale) const
{
    // Leaves before any state is saved, so nothing has to be undone. A shape with an empty path
    // also loses its text here.
    if (!drawingPathInShape() || drawingPathInShape()->isEmpty())
        return;
    const BezierPath& path = *drawingPathInShape();
    context.saveGState();
    context.concatCTM(groupFromShapeTransform());
    applyAlphaAndBlendMode(context);
    // The layer gathers fill, stroke and text so that alpha and blending apply once to the whole.
    // At alpha 0.5 without it, the fill would show through the half of the stroke that overlaps
    // it. Alpha must be set before the layer begins.
    if (!m_hasSimpleTransparencyOrBlending)
        context.beginTransparencyLayer();

    if (m_fillOuterShadow) {
        context.saveGState();
        setScaledShadow(context, *m_fillOuterShadow, displayScale);
    }
    // The inner shadow sits inside this test too: a shape without a fill shows neither of the
    // fill's shadows.
    if (!std::holds_alternative<std::monostate>(m_fill)) {
        if (const auto* color = std::get_if<Color>(&m_fill)) {
            context.setFillColor(*color);
            // A named local rather than a temporary, so that it is still alive when the path is
            // filled. The scale belongs to the name because the shadow is scaled by it.
            const Context::ShadowCasterName name(context, m_drawingSerial, kFillCastsShadow, displayScale);
            context.fillPath(path, windingRule());
        } else {
            drawGradientOrImageFill(context, path, displayScale);
        }
        if (m_fillInnerShadow)
            drawInnerShadow(scaledShadow(m_fillInnerShadow, displayScale), path, windingRule(), context);
    }
    // Must test the same condition as the save above, or the saved states no longer pair up.
    if (m_fillOuterShadow)
        context.restoreGState();

    if (m_strokeColor)
        drawStroke(context, path, displayScale);
    if (isTextShown())
        drawText(context, displayScale);

    // Closes the layer before the state is restored, the reverse of the order in which they were
    // opened.
    if (!m_hasSimpleTransparencyOrBlending)
        context.endTransparencyLayer();
    context.restoreGState();
}

// Gradients and images are painted through a clip, and a shadow cast under that clip would be cut
// off at the very edge where it should appear. With an outer shadow the fill is therefore drawn
// into a layer, which casts the shadow as a whole.
void DLPathGraphicRenderer::drawGradientOrImageFill(Context& context, const BezierPath& path,
                                                    double displayScale) const
{
    // Takes its target as an argument because it paints either straight into the context or into
    // the layer. Its own save and restore also undo the transform that drawImage may change.
    const auto drawFill = [&](Context& target) {
        target.saveGState();
        target.clipToPath(path, windingRule());
        if (const auto* gradient = std::get_if<platform::Gradient>(&m_fill))
            drawGradient(target, *gradient, path);
        else if (const auto* imageFill = std::get_if<std::shared_ptr<const DLImageRenderer>>(&m_fill))
            drawImage(target, **imageFill, displayScale);
        target.restoreGState();
    };
    if (!m_fillOuterShadow) {
        drawFill(context);
        return;
    }
    // Only content within the shadow's reach of the clip can show: the clip
    // box moved against the offset and grown by the blur, inside the path.
    const platform::Size offset = m_fillOuterShadow->shadowOffset();
    const double blur = m_fillOuterShadow->shadowBlurRadius();
    const Rect reach = context.clipBoundingBox().offsetBy(-offset.width, -offset.height).insetBy(-blur, -blur);
    // A gradient is the snapshot's own; an image fill's pixels come from the
    // library at drawing time, so its shadow is not named.
    std::optional<Context::ShadowCasterName> name;
    // The optional lets the name, when there is one, live on until the layer below has been drawn.
    if (std::holds_alternative<platform::Gradient>(m_fill))
        name.emplace(context, m_drawingSerial, kFillCastsShadow, displayScale);
    drawLayerCastingShadow(context, reach.intersected(path.bounds()), drawFill);
}

void DLPathGraphicRenderer::drawGradient(Context& context, const platform::Gradient& gradient,
                                         const BezierPath& path) const
{
    const Point c{m_rectInShapeSpace.midX(), m_rectInShapeSpace.midY()};
    // Both centres are stored relative to the middle of the shape's rectangle. For a 100 × 60
    // rectangle at 0, 0 the middle is 50, 30, so a stored start of -50, 0 lands at 0, 30 on the
    // left edge.
    const Point start{m_fillGradientStartCenter.x + c.x, m_fillGradientStartCenter.y + c.y};
    const Point end{m_fillGradientEndCenter.x + c.x, m_fillGradientEndCenter.y + c.y};
    // Type 1 is radial and the only one to use the radii, type 2 runs straight between the two
    // centres, and type 0 ignores them and derives its ends from the angle. Other values paint
    // nothing.
    if (m_fillGradientType == 1) {
        context.drawRadialGradient(gradient, start, m_fillGradientStartRadius, end, m_fillGradientEndRadius,
                                   kExtendedGradient);
    } else if (m_fillGradientType == 2) {
        context.drawLinearGradient(gradient, start, end, kExtendedGradient);
    } else if (m_fillGradientType == 0) {
        Point from, to;
        QBXAngleGradientPoints(m_angleGradientOutline ? *m_angleGradientOutline : path, m_fillGradientAngle, &from,
                               &to);
        context.drawLinearGradient(gradient, from, to, kExtendedGradient);
    }
}

void DLPathGraphicRenderer::drawImage(Context& context, const DLImageRenderer& imageFill, double displayScale) const
{
    // The image is requested at drawing time for the current scale. If it or a fitting
    // representation is missing, the fill is left out.
    const auto image = imageFill.NSImageWithContext(&context, false, displayScale);
    const auto* representation = image ? image->bestRepresentationForScale(displayScale) : nullptr;
    if (!representation)
        return;
    // The logical size of the image, not the pixel count of the chosen bitmap, so a denser
    // representation does not change the size on the canvas.
    const double w = image->size().width, h = image->size().height;
    // Type 1 tiles from the shape's x and y plus the offset, type 2 from the canvas origin, and
    // type 0 places the image once at the corner of the shape's rectangle.
    if (m_fillPatternType == 1) {
        context.drawTiledImage(representation->bitmap, Rect(m_x + m_fillPatternOffsetX, m_y + m_fillPatternOffsetY, w, h));
    } else if (m_fillPatternType == 2) {
        // Tiles of the image's size in device pixels, anchored where the
        // canvas origin plus the offset lies on the whole canvas's device
        // pixels, so that the pattern runs on across the tiles a canvas is
        // drawn in. The space is y up.
        const Point anchorInShape = m_shapeFromCanvasTransform.transformPoint(
            {m_canvasOriginX + m_fillPatternOffsetX, m_canvasOriginY + m_fillPatternOffsetY});
        // Read before the change below, since both the anchor and the inverse need the transform
        // as it was.
        const platform::AffineTransform ctm = context.ctm();
        const Point anchorInDevice = ctm.transformPoint(anchorInShape);
        // The inverse cancels the current transform and leaves a plain vertical flip, so one unit
        // is one device pixel whatever the zoom or rotation. This is why the anchor's y is negated
        // in the rectangle below. The caller's restore brings the old transform back.
        context.concatCTM(platform::AffineTransform::concat(platform::AffineTransform::scaling(1, -1), ctm.inverted()));
        context.drawTiledImage(representation->bitmap,
                               Rect(anchorInDevice.x + 0.0001, -anchorInDevice.y + 0.0001, w, h));
    } else if (m_fillPatternType == 0) {
        context.drawImage(representation->bitmap, Rect(m_rectInShapeSpace.origin.x + m_fillPatternOffsetX,
                                                       m_rectInShapeSpace.origin.y + m_fillPatternOffsetY, w, h));
    }
}

// The stroke colour must be set, as drawPathGraphic checks before calling. The width, dash and
// shadow set here end with the restore and do not reach the text.
void DLPathGraphicRenderer::drawStroke(Context& context, const BezierPath& path, double displayScale) const
{
    context.saveGState();
    if (m_strokeShadow)
        setScaledShadow(context, *m_strokeShadow, displayScale);
    context.setFillAndStrokeColor(*m_strokeColor);
    context.setLineJoin(path.lineJoinStyle());
    context.setLineCap(path.lineCapStyle());
    // The path carries the graphic's miter limit, as drawing programs do.
    context.setMiterLimit(path.miterLimit());
    context.setLineWidth(m_strokeWidth);
    // With dash 6, gap 4 and phase 0, the line is painted from 0 to 6 and again from 10 to 16; a
    // phase of 2 starts it two units into the first dash.
    if (m_hasStrokePattern)
        context.setLineDash(m_strokePatternPhase, {m_strokePatternDash, m_strokePatternGap});
    const Context::ShadowCasterName name(context, m_drawingSerial, kStrokeCastsShadow, displayScale);
    context.strokePath(path);
    context.restoreGState();
}

void DLPathGraphicRenderer::drawText(Context& context, double displayScale) const
{
    if (!m_attributedString)
        return;
    if (m_textOuterShadow) {
        context.saveGState();
        setScaledShadow(context, *m_textOuterShadow, displayScale);
    }
    const Rect& textRect = m_textRect;
    context.saveGState();
    // The two clips intersect: text shows only where its own rectangle and the shape's rectangle
    // overlap.
    context.clipToRect(textRect);
    context.clipToRect(m_rectInShapeSpace);
    const platform::TextLayout& layout = textLayoutOnThisThread();
    context.setFillColor(Color::blackColor());
    const Context::ShadowCasterName name(context, m_drawingSerial, kTextCastsShadow, displayScale);
    // With y up, text starts at the top edge and the alignment offset moves it down. A rectangle
    // from y 10 with height 40 and an offset of 12 starts the text at 50 - 12 = 38.
    context.drawText(layout, {textRect.origin.x, textRect.maxY() - m_verticalAlignmentOffset}, false);
    context.restoreGState();
    // The outlines can be missing even with a shadow set, since the conversion may yield none. The
    // text clip was dropped by the restore above, so it is applied anew.
    if (m_textInnerShadow && m_textBezierPathInShape) {
        // Bounded by the graphic's rectangle, as the compiled program bounds
        // it: a clip at the glyphs' own bounds would cut the antialiased
        // glyph edges along it a second time.
        context.saveGState();
        context.clipToRect(textRect);
        drawInnerShadow(scaledShadow(m_textInnerShadow, displayScale), *m_textBezierPathInShape,
                        platform::WindingRule::NonZero, context, m_rectInShapeSpace);
        context.restoreGState();
    }
    if (m_textOuterShadow)
        context.restoreGState();
}

// Gives out numbers that identify a snapshot in the layout cache and to the context. Atomic, so
// that threads never receive the same number; relaxed order is enough because nothing but
// uniqueness depends on it.
quint64 DLPathGraphicRenderer::nextDrawingSerial()
{
    static std::atomic<quint64> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

const platform::TextLayout& DLPathGraphicRenderer::textLayoutOnThisThread() const
{
    // Laying the text out (shaping it) costs more than drawing it, and tiles
    // draw the same snapshots again and again. A layout belongs to the
    // thread that made it (several threads may draw one snapshot at once),
    // so each thread keeps the layouts of the snapshots it drew lately; the
    // snapshot's text and width never change. Bounded: past the limit the
    // thread starts afresh.
    constexpr size_t kLayoutsKept = 1024;
    thread_local std::unordered_map<quint64, platform::TextLayout> layouts;
    // The serial is the key rather than the address, which a later snapshot could reuse and so
    // pick up the wrong text.
    if (const auto found = layouts.find(m_drawingSerial); found != layouts.end())
        return found->second;
    // Clearing comes before the insertion, so the returned reference is valid. It stays so until a
    // later call on the same thread clears the map; callers should use it at once and not keep it.
    if (layouts.size() >= kLayoutsKept)
        layouts.clear();
    // The string is dereferenced unchecked; drawText returns early when there is none.
    return layouts.emplace(m_drawingSerial, platform::TextLayout(*m_attributedString, m_textLayoutWidth))
        .first->second;
}

// Draws a simplified picture: the outline fitted into the square, a plain version of the fill, an
// "A" if there is text, and a thin stroke. Shadows, dashes and the real text are left out.
std::shared_ptr<platform::Image> DLPathGraphicRenderer::miniThumbnail() const
{
    return thumbnailImage([this](Context& context) {
        // Clips show the same glyph whatever their style, so this returns before alpha and fill
        // are looked at.
        if (isClip()) {
            context.setFillColor(DLLooksmith::tableTextColor());
            const BezierPath glyph = clipGlyph();
            context.fillPath(glyph);
            return;
        }
        if (!DLNearlyEqual(alpha(), 1))
            context.setAlpha(alpha());
        if (!drawingPathInShape())
            return;
        // A copy, because the snapshot's own path must stay unchanged for normal drawing.
        BezierPath moved = *drawingPathInShape();
        const Rect bounds = moved.bounds();
        // With a stroke the margin is (16 - 13) / 2 = 1.5, so a line of width 1 centred on the
        // edge covers exactly 1 to 2. Without one the margin is 1 and the fill's edges lie on
        // whole points.
        const double target = m_strokeColor ? 13 : 14;
        const double s = target / std::max(bounds.size.width, bounds.size.height);
        // A path without width or height divides by zero above; the infinite scale is caught here.
        if (!std::isfinite(s))
            return;
        // Each side is rounded to whole points on its own. A 100 × 37 shape without a stroke has s
        // = 0.14 and would be 14 × 5.18; it becomes 14 × 5. A side of zero keeps s, which avoids
        // dividing by it.
        const double sx =
            DLNearlyEqual(bounds.size.width, 0) ? s : roundHalfAway(s * bounds.size.width) / bounds.size.width;
        const double sy =
            DLNearlyEqual(bounds.size.height, 0) ? s : roundHalfAway(s * bounds.size.height) / bounds.size.height;
        moved.transformUsingAffineTransform(platform::AffineTransform::scaling(sx, sy));
        const Rect b1 = moved.bounds();
        // Moves the outline to zero, centres it in the target box and adds the margin. For 14 × 5
        // the vertical gap of 4.5 rounds to 5, and with the margin of 1 the shape spans y 6 to 11.
        moved.transformUsingAffineTransform(platform::AffineTransform::translation(
            roundHalfAway((target - b1.size.width) * 0.5) + (16 - target) * 0.5 - b1.origin.x,
            (16 - target) * 0.5 + roundHalfAway((target - b1.size.height) * 0.5) - b1.origin.y));
        const Rect shapeBounds = moved.bounds();

        if (const auto* color = std::get_if<Color>(&m_fill)) {
            context.setFillColor(*color);
            context.fillPath(moved);
        } else if (const auto* gradient = std::get_if<platform::Gradient>(&m_fill)) {
            context.saveGState();
            context.clipToPath(moved);
            Point from, to;
            // The angle is fixed, whatever type and angle the graphic itself uses, and the ends
            // are measured on the scaled outline.
            QBXAngleGradientPoints(moved, -90, &from, &to);
            context.drawLinearGradient(*gradient, from, to, 0);
            // An image fill becomes a flat colour, so no image has to be loaded for a thumbnail.
            context.restoreGState();
        } else if (std::holds_alternative<std::shared_ptr<const DLImageRenderer>>(m_fill)) {
            context.setFillColor(DLLooksmith::tableTextColor());
            context.fillPath(moved);
        }

        if (m_hasTextContent && m_attributedString && m_attributedString->length() > 0) {
            const bool painted = !std::holds_alternative<std::monostate>(m_fill) || m_strokeColor;
            // On a painted shape the letter follows the smaller side: 14 × 14 gives 11 - 1 = 10,
            // and 14 × 8 gives 7. With neither fill nor stroke the letter is all there is to see
            // and takes 12.
            const double size =
                painted ? std::min(11.0, std::min(b1.size.width, b1.size.height)) - 1 : 12.0;
            platform::Font font = platform::Font::fontWithName(QStringLiteral("Avenir-Heavy"), size);
            // The named font may not be installed; the system font then takes its place.
            if (font.isNull())
                font = platform::Font::systemFont(size);
            platform::TextAttributes attributes;
            attributes.font = font;
            // The first character decides the colour for the letter; index 0 exists because the
            // length was tested above.
            const Color textColor =
                m_attributedString->attributesAtIndex(0).foregroundColor.value_or(Color::blackColor());
            attributes.foregroundColor = textColor;
            platform::ParagraphStyle style;
            style.alignment = platform::TextAlignment::Center;
            attributes.paragraphStyle = style;
            auto letter = foundation::bezierPathWithAttributedString(
                platform::AttributedString(QStringLiteral("A"), attributes), Rect(0, 0, 16, 16), -1);
            if (letter && !letter->isEmpty()) {
                const Rect lb = letter->bounds();
                // Centres the letter by its outline rather than by its line box, which includes
                // space above and below the glyph. An outline centred at 8, 7 in a shape centred
                // at 8, 8.5 moves up by 1.5.
                letter->transformUsingAffineTransform(platform::AffineTransform::translation(
                    shapeBounds.midX() - lb.midX(), shapeBounds.midY() - lb.midY()));
                context.setFillColor(textColor);
                context.fillPath(*letter);
            }
        }

        // Comes last so that the outline stays on top of fill and letter. The width is 1 whatever
        // the graphic's own, matching the margin chosen above.
        if (m_strokeColor) {
            context.setStrokeColor(*m_strokeColor);
            context.setLineWidth(1);
            context.strokePath(moved);
        }
    });
}
