// The styling of path graphics on the HTML and CSS target: the fill as a
// background (a colour with an opaque fallback, an image with tiling and a
// 2x variant, or a gradient written at once as an inline SVG image, as each
// vendor form of CSS gradient and as a legacy filter), the stroke as a solid
// border, fill shadows as box shadows, and the text with its font, colour,
// alignment and padding. No number written here divides by a value within
// 0.001 of zero: a form that would need one is left out.

#include "codegen/targets/DLCodeHTMLCSS.h"

#include "foundation/BezierPathAdditions.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLGradientLinearityStep.h"
#include "model/library/DLGradientStep.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/AffineTransform.h"
#include "platform/Bitmap.h"
#include "platform/Shadow.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

double snapHtmlEdge(double value)
{
    return std::ceil(value - 0.5);
}

// The comparison is negated so that a NaN counts as near zero too. The callers use this test to
// guard divisions, and a plain "< 0.001" would let a NaN divisor through.
bool isNearZero(double value)
{
    return !(std::fabs(value) > 0.001);
}

// A NaN is near nothing here, the opposite of isNearZero: an angle that is not a number matches no
// keyword.
bool isNear(double value, double key)
{
    return std::fabs(value - key) < 0.001;
}

// Numbers go into the CSS and SVG text through this, so that they share the rounding to
// thousandths and the "0" for values that are not finite.
QString num(double value)
{
    return DLCodeHTMLCSS::expressionOfNumber(value);
}

QString pixels(double value)
{
    return num(value) + QStringLiteral("px");
}

// An item counts as absent in two ways, as an empty pointer or as a null item object. Testing the
// pointer alone would treat the null item as a real colour or shadow.
bool isPresentItem(const std::shared_ptr<DLLibraryItem>& item)
{
    return item && !item->isNull();
}

// Uses shared_from_this, so the graphic must already be owned by a shared pointer when a warning
// is raised for it.
void warnAbout(DLCodeHTMLCSS& code, DLGraphic& graphic, const QString& message)
{
    code.addWarningWithMessage(message, {graphic.shared_from_this()}, true);
}

// An item that is missing or is not a colour counts as opaque, which spares the callers a test of
// their own before asking for the alpha.
double alphaOf(const DLLibraryItem* item)
{
    const auto* color = dynamic_cast<const DLColor*>(item);
    return color ? color->nsColor().alphaComponent() : 1;
}

// The shadow's colour with its opacity applied.
platform::Color shadowColorOf(const DLShadow& shadow)
{
    // A shadow that carries no colour of its own is drawn in black.
    return shadow.nsShadow().shadowColor().value_or(platform::Color::blackColor());
}

// Compares the sRGB components with no tolerance. It decides whether a midpoint between two stops
// can be dropped: between equal colours the midpoint changes nothing.
bool sameLooks(const platform::Color& a, const platform::Color& b)
{
    return a.srgbComponents() == b.srgbComponents();
}

// Gives one pointer to test for three cases: no item, a null item, or an item that is not a
// shadow. The pointer is borrowed, so the graphic must keep holding the item while it is used.
const DLShadow* shadowOf(const std::shared_ptr<DLLibraryItem>& item)
{
    return isPresentItem(item) ? dynamic_cast<const DLShadow*>(item.get()) : nullptr;
}

// The fill shows through somewhere: a shadow drawn under the box would show.
bool isFillTranslucent(const DLPathGraphic& graphic)
{
    const auto fill = graphic.fill();
    if (!fill)
        return false;
    if (const auto* color = dynamic_cast<const DLColor*>(fill.get()))
        return !isNear(color->nsColor().alphaComponent(), 1);
    if (const auto* gradient = dynamic_cast<const DLGradient*>(fill.get())) {
        // One translucent stop is enough, wherever it lies. Stops without a colour are passed over
        // and so count as opaque.
        for (const auto& step : gradient->sortedMainColors())
            if (step && step->color() && !isNear(step->color()->nsColor().alphaComponent(), 1))
                return true;
        return false;
    }
    if (const auto* image = dynamic_cast<const DLImage*>(fill.get())) {
        // Both scales are asked, since either file may end up on screen; a scale without a
        // resource is passed over.
        for (double scale : {1.0, 2.0})
            if (const auto resource = image->imageResourceWithScale(scale); resource && !resource->isSolid())
                return true;
    }
    return false;
}

// The outline in shape space with its centre at the origin.
platform::BezierPath centredOutline(const DLPathGraphic& graphic)
{
    platform::BezierPath path = graphic.drawingPathInShape().value_or(platform::BezierPath());
    const platform::Rect r = graphic.rectInShapeSpace();
    // Gradient centres are given relative to the box's centre, so the outline has to share that
    // origin before the two are combined. A rect at (10, 20) of size 100 × 40 is moved by (-60,
    // -40).
    path.transformUsingAffineTransform(
        platform::AffineTransform::translation(-(r.origin.x + r.size.width / 2), -(r.origin.y + r.size.height / 2)));
    return path;
}

// The linear SVG document's and the legacy form's end points of an angle
// gradient: the outline's extreme points along the angle.
void outlineEndPoints(const DLPathGraphic& graphic, double angle, platform::Point* left, platform::Point* right)
{
    const platform::BezierPath path = graphic.drawingPathInShape().value_or(platform::BezierPath());
    foundation::getLeftMostPoint(path, angle, left, right);
}

// What a radial (or two-point) fill is made of: the box and both circles,
// the centres relative to the box's centre.
struct CircleFill {
    // The order of these fields matters: circleFillOf fills them by position, and the radial
    // methods unpack them by position with structured bindings. Swapping two of the same type
    // would still compile and would exchange their values.
    double w, h;
    platform::Point s, e;
    double r0, r1;
};

CircleFill circleFillOf(const DLPathGraphic& graphic)
{
    return {graphic.width(),
            graphic.height(),
            graphic.fillGradientStartCenter(),
            graphic.fillGradientEndCenter(),
            graphic.fillGradientStartRadius(),
            graphic.fillGradientEndRadius()};
}

// Wraps a finished gradient element and its stops into a document with one filled rectangle. The
// rectangle refers to the gradient as "#g", so both start tags passed in must carry that id.
// Base64 keeps the quotes, brackets and "#" of the markup from clashing with the CSS url() it is
// placed in.
QString svgDocument(const QString& gradientStart, const QString& gradientEnd,
                    const std::vector<DLCodeHTMLCSS_PathGraphic::Step>& steps, double w, double h)
{
    QString svg = QStringLiteral("<?xml version=\"1.0\" ?>"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100%\" height=\"100%\" "
                                 "preserveAspectRatio=\"none\">");
    svg += gradientStart;
    // The hexadecimal colour has no alpha, so the alpha goes into stop-opacity, kept within 0…1. A
    // stop at 0.25 in half-transparent red becomes offset 25%, #ff0000 and opacity 0.5.
    for (const auto& step : steps)
        svg += QStringLiteral("<stop offset=\"%1%\" stop-color=\"%2\" stop-opacity=\"%3\"/>")
                   .arg(num(step.location * 100), DLCodeHTMLCSS::hexExpressionOfNSColor(step.color),
                        num(std::clamp(step.color.alphaComponent(), 0.0, 1.0)));
    svg += gradientEnd;
    svg += QStringLiteral("<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" fill=\"url(#g)\" />").arg(num(w), num(h));
    svg += QStringLiteral("</svg>");
    return foundation::stringByEncodingBase64(svg);
}

} // namespace

// ---------------------------------------------------------------- operations

QString DLCodeHTMLCSS_PathGraphic::classAttributeForGraphic(DLGraphic& graphic, DLCodeHTMLCSS&) const
{
    const auto* shape = dynamic_cast<const DLPathGraphic*>(&graphic);
    return shape && shape->isFillGradient() ? QStringLiteral(" class=\"gradient\"") : QString();
}

// The stroke is centred on the outline, so half of it lies outside: a width of 3 gives 1.5.
// Without a stroke colour, or with a width that is not finite, the answer is 0, which keeps NaN
// out of the edges, offsets and shadows computed from it.
double DLCodeHTMLCSS_PathGraphic::strokeCompensationForGraphic(const DLGraphic& graphic) const
{
    const auto* shape = dynamic_cast<const DLPathGraphic*>(&graphic);
    if (!shape || !isPresentItem(shape->strokeColor()) || !std::isfinite(shape->strokeWidth()))
        return 0;
    return shape->strokeWidth() / 2;
}

// The text is escaped for HTML on both paths. The test for the span must stay in step with the
// flex declarations of textCss, which place exactly one item; changing one without the other
// breaks the vertical placement.
QString DLCodeHTMLCSS_PathGraphic::contentTextForGraphic(DLGraphic& graphic, DLCodeHTMLCSS&) const
{
    const auto* shape = dynamic_cast<const DLPathGraphic*>(&graphic);
    if (!shape || !shape->supportsText())
        return {};
    // Text placed in the middle or at the bottom is one block the element
    // moves there (textCss): its lines in one span.
    if (shape->hasTextContent() && (shape->verticalAlignment() == 1 || shape->verticalAlignment() == 2))
        return QStringLiteral("<span>") + foundation::sanitizedLiteralStringForHTML(shape->text())
            + QStringLiteral("</span>");
    return foundation::sanitizedLiteralStringForHTML(shape->text());
}

// Box and compositing come first and are written even for a graphic that turns out not to be a
// path graphic; everything after the cast needs the path's own properties.
void DLCodeHTMLCSS_PathGraphic::cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    boxCssForGraphic(text, graphic, code);
    compositingCssForGraphic(text, graphic, code);
    auto* shape = dynamic_cast<DLPathGraphic*>(&graphic);
    if (!shape)
        return;
    fillCss(text, *shape, code);

    const double c = strokeCompensationForGraphic(graphic);
    if (isPresentItem(shape->strokeColor())) {
        // Measured where the box's left edges are snapped (the rect's x in
        // the space the box is placed in, not the shape-space x), so that the
        // border fills exactly the room between the outer and inner edges.
        const double left = shape->rectInOutermostUntransformedGraphic_ShapeSpace().origin.x;
        // The width is the distance between two snapped edges and so depends on the position as
        // well as on the stroke. With a stroke of 1.5 (c = 0.75), a left of 10 gives 11 - 9 = 2
        // pixels, while a left of 10.5 gives 11 - 10 = 1.
        const double border = snapHtmlEdge(left + c) - snapHtmlEdge(left - c);
        text += code.indentString();
        text += QLatin1StringView("border: ");
        DLCodeHTMLCSS::appendNumber(text, border);
        text += QLatin1StringView("px solid ");
        DLCodeHTMLCSS::appendExpressionOfColor(text, shape->strokeColor().get());
        text += QLatin1StringView(";\n");
    } else {
        // Written out rather than left away, so that no border from another rule or from the
        // browser shows on the element.
        code.writeLine(text, QStringLiteral("border: none;"));
    }
    if (shape->hasStroke() && isPresentItem(shape->strokeShadow()))
        warnAbout(code, graphic, QStringLiteral("Stroke shadows are not supported."));
    text += boxShadowCss(*shape, code);
    if (shape->hasTextContent()) {
        text += textCss(*shape, code);
        // Text longer than its box stops at the box's edges, as the
        // canvas draws it.
        code.writeLine(text, QStringLiteral("overflow: hidden;"));
    }
}

// Picks the background by the class of the fill. A missing fill writes nothing at all, unlike the
// null item, which writes an explicit "none"; a fill of some other class also writes nothing.
void DLCodeHTMLCSS_PathGraphic::fillCss(QString& text, DLPathGraphic& graphic, DLCodeHTMLCSS& code) const
{
    const auto& fill = graphic.fill();
    if (!fill)
        return;
    if (fill->isMemberOf(DLNullItem::staticClassInfo().name())) {
        code.writeLine(text, QStringLiteral("background: none;"));
    } else if (fill->isMemberOf(DLColor::staticClassInfo().name())) {
        // The opaque line must come before the real one. A browser that cannot read rgba() drops
        // the second declaration and keeps the first; the others let the second replace it.
        if (alphaOf(fill.get()) != 1)
            code.writeLine(text, QStringLiteral("background: %1; /* fallback */")
                                     .arg(DLCodeHTMLCSS::expressionOfColor(fill.get(), true)));
        text += code.indentString();
        text += QLatin1StringView("background: ");
        DLCodeHTMLCSS::appendExpressionOfColor(text, fill.get());
        text += QLatin1StringView(";\n");
    } else if (fill->isMemberOf(DLGradient::staticClassInfo().name())) {
        text += generateGradientCodeForPathGraphic(graphic, code);
    } else if (fill->isMemberOf(DLImage::staticClassInfo().name())) {
        text += imageCss(graphic, code);
    }
}

// Writes the background of the 1x image and registers the image as a resource, since the sheet
// refers to it only by its URL. The 2x variant is added separately by highResCssForGraphic.
QString DLCodeHTMLCSS_PathGraphic::imageCss(DLPathGraphic& graphic, DLCodeHTMLCSS& code) const
{
    const auto image = std::dynamic_pointer_cast<DLImage>(graphic.fill());
    if (!image)
        return {};
    QString text;
    code.addToResourcesImage(image);
    code.writeLine(text, QStringLiteral("background-image: url(%1);").arg(DLCode::urlForImage(*image, 1, true)));
    const double c = strokeCompensationForGraphic(graphic);
    // CSS measures the background position from the inner edge of the border, which lies c inside
    // the shape's edge, so c is taken off the offset. An offset of 10 with a stroke of 3 gives
    // ceil(10 - 1.5) = 9px.
    const QString position = QStringLiteral("background-position: %1 %2;")
                                 .arg(pixels(std::ceil(graphic.displayFillPatternOffsetX() - c)),
                                      pixels(std::ceil(graphic.displayFillPatternOffsetY() - c)));
    switch (graphic.fillPatternType()) {
    case 0:
        code.writeLine(text, QStringLiteral("background-repeat: no-repeat;"));
        code.writeLine(text, position);
        break;
    case 1:
        code.writeLine(text, QStringLiteral("background-repeat: repeat;"));
        code.writeLine(text, position);
        break;
    case 2:
        // No position is written here: a pattern fixed to the background would need a different
        // origin, so the image simply tiles from the element's corner and a warning is raised.
        code.writeLine(text, QStringLiteral("background-repeat: repeat;"));
        warnAbout(code, graphic, QStringLiteral("Background setting 'Fixed to background' is not supported."));
        break;
    default:
        break;
    }
    return text;
}

// Answers only for an image fill that really has a 2x image; an empty answer means that the
// element needs nothing extra on dense screens. Tiling and position are not repeated, as the
// ordinary rule still supplies them.
QString DLCodeHTMLCSS_PathGraphic::highResCssForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    auto* shape = dynamic_cast<DLPathGraphic*>(&graphic);
    if (!shape || !shape->fill() || !shape->fill()->isMemberOf(DLImage::staticClassInfo().name()))
        return {};
    const auto image = std::dynamic_pointer_cast<DLImage>(shape->fill());
    if (!image || !image->hasImageWithScale(2))
        return {};
    code.addToResourcesImage(image);
    QString text;
    code.writeLine(text, QStringLiteral("background-image: url(%1);").arg(DLCode::urlForImage(*image, 2, true)));
    // Without background-size the browser would lay the 2x file out by its pixel count and show it
    // too large. The size the bitmap reports is used instead.
    const auto bitmap = image->nsImageWithScale(2);
    const platform::Size size = bitmap ? bitmap->size() : platform::Size();
    code.writeLine(text, QStringLiteral("background-size: %1 %2;").arg(pixels(size.width), pixels(size.height)));
    return text;
}

// Collects the inner and outer fill shadows into one list, because a second box-shadow declaration
// would replace the first instead of adding to it. A shape without a fill gets neither.
QString DLCodeHTMLCSS_PathGraphic::boxShadowCss(DLPathGraphic& graphic, DLCodeHTMLCSS& code) const
{
    if (!graphic.hasFill())
        return {};
    const double c = strokeCompensationForGraphic(graphic);
    QStringList entries;
    if (const DLShadow* inner = shadowOf(graphic.fillInnerShadow()))
        entries << QStringLiteral("%1 %2 %3 0 %4 inset")
                       .arg(pixels(inner->xOffset() - c), pixels(c - inner->yOffset()), pixels(inner->blurRadius()),
                            DLCodeHTMLCSS::expressionOfNSColor(shadowColorOf(*inner)));
    if (const DLShadow* outer = shadowOf(graphic.fillOuterShadow())) {
        if (isFillTranslucent(graphic))
            warnAbout(code, graphic, QStringLiteral("Outer shadow doesn't take transparency of the shape into account."));
        if (c > 0)
            warnAbout(code, graphic, QStringLiteral("Outer shadow of shape is not fully supported when there is a stroke set."));
        // The border already reaches c beyond the shape: the offsets shrink
        // by c towards zero, never past it.
        const double dx = outer->xOffset();
        const double dy = outer->yOffset();
        // The vertical offset changes sign because the model's y runs up and CSS's runs down. With
        // a stroke of 4 (c = 2), dx 5 becomes 3 and dy -5 becomes 3px downwards. A dx of 1 would
        // become -1 and flip the shadow to the other side, so it is set to 0.
        double x = dx >= 0 ? dx - c : dx + c;
        if ((x >= 0) != (dx >= 0))
            x = 0;
        double y = dy >= 0 ? -(dy - c) : -(dy + c);
        if ((y >= 0) == (dy >= 0))
            y = 0;
        entries << QStringLiteral("%1 %2 %3 0 %4")
                       .arg(pixels(x), pixels(y), pixels(outer->blurRadius()),
                            DLCodeHTMLCSS::expressionOfNSColor(shadowColorOf(*outer)));
    }
    // Leaves early so that no property with an empty value is written.
    if (entries.isEmpty())
        return {};
    const QString list = entries.join(QStringLiteral(", "));
    QString text;
    // The prefixed forms come before the plain one, so that a browser knowing both ends up with
    // the standard property.
    code.writeLine(text, QStringLiteral("-webkit-box-shadow: %1;").arg(list));
    code.writeLine(text, QStringLiteral("   -moz-box-shadow: %1;").arg(list));
    code.writeLine(text, QStringLiteral("        box-shadow: %1;").arg(list));
    return text;
}

// Builds the declarations for text; cssForGraphic calls it only when there is text. Everything
// here can be written for missing data: without a font the stack falls back to sans-serif and no
// style or weight is set.
QString DLCodeHTMLCSS_PathGraphic::textCss(DLPathGraphic& graphic, DLCodeHTMLCSS& code) const
{
    QString text;
    if (const DLShadow* shadow = shadowOf(graphic.textOuterShadow())) {
        code.writeLine(text, QStringLiteral("text-shadow: %1 %2 %3 %4;")
                                 .arg(pixels(shadow->xOffset()), pixels(-shadow->yOffset()),
                                      pixels(shadow->blurRadius()),
                                      DLCodeHTMLCSS::expressionOfNSColor(shadowColorOf(*shadow))));
        warnAbout(code, graphic, QStringLiteral("Shadow of text is not supported by IE 9 and older"));
        if (!isNear(alphaOf(graphic.fontColor().get()), 1))
            warnAbout(code, graphic, QStringLiteral("Text shadow doesn't take text opacity into account."));
    }
    if (shadowOf(graphic.textInnerShadow()))
        warnAbout(code, graphic, QStringLiteral("Inner shadow of text is not supported by CSS"));

    code.writeLine(text, QStringLiteral("font-size: %1;").arg(pixels(graphic.fontSize())));
    static const char* const kAlignments[] = {"left", "right", "center", "justify",
                                              "!NaturaltextAlignmentCodeGenError!"};
    const quint64 alignment = graphic.horizontalAlignment();
    // A code above 4 is read as entry 0, "left", so the table is never read past its end.
    code.writeLine(text, QStringLiteral("text-align: %1;").arg(QLatin1String(kAlignments[alignment <= 4 ? alignment : 0])));
    QString stack, style, weight;
    if (graphic.font())
        graphic.font()->getWebFontStack(&stack, &style, &weight);
    if (stack.isEmpty())
        stack = QStringLiteral("sans-serif");
    if (!style.isEmpty())
        code.writeLine(text, QStringLiteral("font-style: %1;").arg(style));
    if (!weight.isEmpty())
        code.writeLine(text, QStringLiteral("font-weight: %1;").arg(weight));
    code.writeLine(text, QStringLiteral("font-family: %1;").arg(stack));
    code.writeLine(text, QStringLiteral("color: %1;").arg(DLCodeHTMLCSS::expressionOfColor(graphic.fontColor().get())));

    // The block of lines in the middle or at the bottom of the box, as a
    // column whose one item (the span of the text) is put there.
    if (const qint64 vertical = graphic.verticalAlignment(); vertical == 1 || vertical == 2) {
        // These three lines act on the span that contentTextForGraphic puts around the text. In a
        // column the main axis is vertical, which is why justify-content moves the block down
        // rather than sideways.
        code.writeLine(text, QStringLiteral("display: flex;"));
        code.writeLine(text, QStringLiteral("flex-direction: column;"));
        code.writeLine(text, vertical == 1 ? QStringLiteral("justify-content: center;")
                                           : QStringLiteral("justify-content: flex-end;"));
    }
    // CSS takes the vertical value first, so insets of 8 horizontally and 4 vertically give
    // "padding: 4px 8px". Insets within 0.001 of zero are left out.
    const double iH = graphic.textInsetHorizontal();
    const double iV = graphic.textInsetVertical();
    if (!isNearZero(iH) && !isNearZero(iV))
        code.writeLine(text, QStringLiteral("padding: %1 %2;").arg(pixels(iV), pixels(iH)));
    else if (!isNearZero(iH))
        code.writeLine(text, QStringLiteral("padding: 0 %1;").arg(pixels(iH)));
    else if (!isNearZero(iV))
        code.writeLine(text, QStringLiteral("padding: %1 0;").arg(pixels(iV)));
    return text;
}

// ---------------------------------------------------------------- gradients

std::vector<DLCodeHTMLCSS_PathGraphic::Step> DLCodeHTMLCSS_PathGraphic::gradientStepsForPathGraphic(
    const DLPathGraphic& graphic, double offset, double ratio, DLCodeHTMLCSS& code) const
{
    // The stops are gathered in the gradient's own locations and only then mapped, so the midpoint
    // tests work on the original values. A fill that is not a gradient gives an empty list.
    std::vector<Step> steps;
    const auto gradient = std::dynamic_pointer_cast<DLGradient>(graphic.fill());
    if (!gradient)
        return steps;
    const DLGradient::Steps main = gradient->sortedMainColors();
    // Only sets a flag, so it does no harm that this method runs several times for one graphic.
    // The page head is written after the sheet and reads the flag then.
    if (main.size() > 2)
        code.requestGradientMultistopDeclaration();
    const DLGradient::Steps all = gradient->allGradientStepsIncludingLinearitiesInMiddle(true);
    // Three stops have two midpoints, five entries in all, with the midpoint after stop i at index
    // 2i + 1. If the counts differ, that index could name the wrong entry or run past the end, so
    // the midpoints are ignored.
    const auto& linearities = gradient->linearitySteps();
    // The full sequence alternates stop and midpoint only when the counts agree.
    const bool hasMidpoints = all.size() == 2 * main.size() - 1 && linearities.size() + 1 == main.size();
    auto colorOf = [](const std::shared_ptr<DLGradientStep>& step) {
        return step && step->color() ? step->color()->nsColor() : platform::Color::blackColor();
    };
    for (std::size_t i = 0; i < main.size(); ++i) {
        if (!main[i])
            continue;
        steps.push_back({colorOf(main[i]), main[i]->location()});
        if (!hasMidpoints || i + 1 >= main.size() || !linearities[i])
            continue;
        // A midpoint at 0.5 or between equal colours is what plain interpolation gives anyway, so
        // writing it would only lengthen the lists.
        if (isNear(linearities[i]->location(), 0.5) || sameLooks(colorOf(main[i]), colorOf(main[i + 1])))
            continue;
        const auto& midpoint = all[2 * i + 1];
        if (midpoint)
            steps.push_back({colorOf(midpoint), midpoint->location()});
    }
    for (Step& step : steps)
        step.location = step.location * ratio + offset;
    // A negative ratio reverses the order of the stops, while CSS and SVG expect rising locations.
    // The sort is stable, so stops at the same location stay in the order they were gathered.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.location < b.location; });
    return steps;
}

// Handles the angle gradient (type 0) and the two-point gradient (type 2), and hands type 1 to
// radialGradientCss. Each form takes a direction and a list of stops; the lists start with a comma
// so that they can follow the direction directly.
QString DLCodeHTMLCSS_PathGraphic::generateGradientCodeForPathGraphic(DLPathGraphic& graphic, DLCodeHTMLCSS& code) const
{
    if (graphic.fillGradientType() == 1)
        return radialGradientCss(graphic, code);

    double angle = graphic.fillGradientAngle();
    const double w = graphic.width();
    const double h = graphic.height();
    // Empty means that no stops could be placed, and then only the SVG image is written. That
    // differs from a list that is present but holds no stops.
    std::optional<std::vector<Step>> steps;
    if (graphic.fillGradientType() == 0) {
        steps = gradientStepsForPathGraphic(graphic, 0, 1, code);
    } else if (graphic.fillGradientType() == 2) {
        const platform::Point s = graphic.fillGradientStartCenter();
        const platform::Point e = graphic.fillGradientEndCenter();
        // Turning the plane by -angle lays the line from start to end along x, so the positions of
        // the stops can be read from x alone. When both centres coincide, atan2 gives 0.
        angle = std::atan2(e.y - s.y, e.x - s.x) * 180 / M_PI;
        const platform::AffineTransform turn = platform::AffineTransform::rotationByDegrees(-angle);
        // The extent of the turned outline stands for 0…100% of the CSS gradient. For a box 100
        // wide with centres at x = -25 and x = 25, the offset is (-25 + 50) / 100 = 0.25 and the
        // ratio 50 / 100 = 0.5, so the stops 0 and 1 land at 25% and 75%.
        const double width = centredOutline(graphic).transformedBy(turn).bounds().size.width;
        const platform::Point s1 = turn.transformPoint(s);
        const platform::Point e1 = turn.transformPoint(e);
        // A shape without extent along the line has no place for the stops.
        if (!isNearZero(width))
            steps = gradientStepsForPathGraphic(graphic, (s1.x + width / 2) / width, (e1.x - s1.x) / width, code);
    } else {
        steps = std::vector<Step>();
    }

    QString listA, listB, listC;
    if (steps) {
        for (const Step& step : *steps) {
            const QString color = DLCodeHTMLCSS::expressionOfNSColor(step.color);
            listA += QStringLiteral(", %1 %2%").arg(color, num(step.location * 100));
            listB += QStringLiteral(", color-stop(%1%, %2)").arg(num(step.location * 100), color);
        }
        listC = listA;
    }

    struct Key {
        double angle;
        const char* prefixed;
        const char* legacy;
        const char* standard;
    };
    // The table is read twice. The model's angle picks the prefixed and legacy words, which name
    // the side where the gradient starts; 90 - angle picks the standard words, which name where it
    // goes. Angle 0 gives "left" and, through the row of 90, "to right".
    static const Key kKeys[] = {{-90, "top", "left top, left bottom", "to left"},
                                {0, "left", "left top, right top", "to top"},
                                {90, "bottom", "left bottom, left top", "to right"},
                                {180, "right", "right top, left top", "to bottom"}};
    // The prefixed forms count degrees anticlockwise from the right, like the model, so the angle
    // goes in unchanged.
    QString prefixed = num(angle) + QStringLiteral("deg");
    std::optional<QString> legacy;
    for (const Key& key : kKeys)
        if (isNear(angle, key.angle)) {
            prefixed = QLatin1String(key.prefixed);
            legacy = QLatin1String(key.legacy);
        }
    // For a slanted line the legacy form needs two points in percent of the box. Without a usable
    // width or height they cannot be computed, and this form is left out.
    if (!legacy && !isNearZero(w) && !isNearZero(h)) {
        platform::Point left, right;
        outlineEndPoints(graphic, angle, &left, &right);
        const platform::Point origin{graphic.x(), graphic.y()};
        left = {left.x - origin.x, left.y - origin.y};
        right = {right.x - origin.x, right.y - origin.y};
        // The y percentages are turned over because the model's y runs up: the lower left corner
        // (0, 0) becomes "0% 100%".
        legacy = QStringLiteral("%1% %2%, %3% %4%")
                     .arg(num(100 * left.x / w), num(100 - 100 * left.y / h), num(100 * right.x / w),
                          num(100 - 100 * right.y / h));
    }
    // The standard form counts clockwise from the top, hence 90 - angle: a model angle of 30 is
    // written as 60deg.
    QString standard = num(90 - angle) + QStringLiteral("deg");
    for (const Key& key : kKeys)
        if (isNear(90 - angle, key.angle))
            standard = QLatin1String(key.standard);

    QString text;
    // This shorthand must come first, since it resets the image and the repeat set before it. Each
    // background-image line below replaces it only where the browser understands that form, so the
    // SVG stays as the fallback.
    code.writeLine(text, QStringLiteral("background: url(data:image/svg+xml;base64,%1);")
                             .arg(svgLinearGradientForGraphic(graphic, code)));
    if (steps) {
        if (legacy)
            code.writeLine(text, QStringLiteral("background-image: -webkit-gradient(linear, %1%2);").arg(*legacy, listB));
        code.writeLine(text, QStringLiteral("background-image: -webkit-linear-gradient(%1%2);").arg(prefixed, listA));
        code.writeLine(text, QStringLiteral("background-image:    -moz-linear-gradient(%1%2);").arg(prefixed, listA));
        code.writeLine(text, QStringLiteral("background-image:     -ms-linear-gradient(%1%2);").arg(prefixed, listA));
        code.writeLine(text, QStringLiteral("background-image:      -o-linear-gradient(%1%2);").arg(prefixed, listA));
        code.writeLine(text, QStringLiteral("background-image:         linear-gradient(%1%2);").arg(standard, listC));
        const bool horizontal = isNear(angle, 0) || isNear(angle, 180);
        const bool vertical = isNear(angle, 90) || isNear(angle, -90);
        // The filter knows only two directions and two colours, so it is written for axis-parallel
        // gradients and takes the first and last stop. The check for an empty list protects
        // front() and back().
        if ((horizontal || vertical) && !steps->empty()) {
            QString start = DLCodeHTMLCSS::hexExpressionOfNSColor(steps->front().color);
            QString end = DLCodeHTMLCSS::hexExpressionOfNSColor(steps->back().color);
            // The filter runs only left to right or top to bottom; for the two opposite directions
            // the colours are exchanged instead.
            if (isNear(angle, 90) || isNear(angle, 180))
                std::swap(start, end);
            code.writeLine(text, QStringLiteral("filter: progid:DXImageTransform.Microsoft.gradient(startColorstr='%1', "
                                                "endColorstr='%2', GradientType=%3);")
                                     .arg(start, end)
                                     .arg(horizontal ? 1 : 0));
        }
    }
    // Must follow the shorthand, which sets the repeat back to tiling.
    code.writeLine(text, QStringLiteral("background-repeat: no-repeat;"));
    return text;
}

// The circular CSS forms know one centre and one ray length, so the two circles are reduced to the
// larger one's centre and the stops are rescaled along the ray. The SVG and the old WebKit form
// take both centres.
QString DLCodeHTMLCSS_PathGraphic::radialGradientCss(DLPathGraphic& graphic, DLCodeHTMLCSS& code) const
{
    const auto [w, h, s, e, r0, r1] = circleFillOf(graphic);
    if (!isNearZero(s.x - e.x) || !isNearZero(s.y - e.y))
        warnAbout(code, graphic, QStringLiteral("Circular gradient with dislocated centers is only supported by old "
                                                "versions of Safari"));
    const double d = std::fabs(r1 - r0);
    const double rMax = std::max(r0, r1);
    // The larger circle gives the centre, moved from the box's middle to its lower left corner.
    // With equal radii the end circle is taken.
    const platform::Point c = r1 >= r0 ? e : s;
    const platform::Point p{c.x + w / 2, c.y + h / 2};

    const platform::Point corners[] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
    // Distances to the nearest and farthest corner and side are the four ray lengths that the CSS
    // size keywords stand for.
    double dMin = INFINITY, dMax = 0;
    for (const platform::Point& corner : corners) {
        const double distance = std::hypot(corner.x - p.x, corner.y - p.y);
        dMin = std::min(dMin, distance);
        dMax = std::max(dMax, distance);
    }
    const double sides[] = {p.x, p.y, w - p.x, h - p.y};
    const double sMin = *std::min_element(std::begin(sides), std::end(sides));
    const double sMax = *std::max_element(std::begin(sides), std::end(sides));

    // The shape keyword whose ray length fits the gradient best. A candidate
    // whose measure would divide by (almost) zero is not taken.
    std::optional<QString> keyword;
    double rayLength = 0;
    // The nearest corner is the starting choice. With the centre on a corner its length is zero,
    // and the first usable candidate below is then taken without a comparison.
    if (!isNearZero(dMin)) {
        keyword = QStringLiteral("closest-corner");
        rayLength = dMin;
    }
    const std::pair<const char*, double> candidates[] = {
        {"farthest-corner", dMax}, {"closest-side", sMin}, {"farthest-side", sMax}};
    for (const auto& [name, length] : candidates) {
        if (isNearZero(length) || isNearZero(rMax))
            continue;
        // In a 100 × 100 box with both centres in the middle and radii 0 and 50, the corner starts
        // with 70.7 and an error of about 0.29. The farthest corner gives 0.41 and loses, the
        // closest side gives 0 and wins, and the farthest side only ties, so "closest-side" stays.
        if (!keyword || std::fabs(1 - d / rayLength) > std::fabs(1 - length / rMax)) {
            keyword = QLatin1String(name);
            rayLength = length;
        }
    }

    std::optional<QString> listD;
    if (keyword) {
        // Radii become fractions of the ray. For radii 10 and 40 on a ray of 50, the offset is 0.2
        // and q is 0.6, so the stops 0 and 1 land at 20% and 80%. When the start circle is the
        // larger one, the ratio is negative and the stops run inwards.
        const double q = d / rayLength;
        QString list;
        for (const Step& step : gradientStepsForPathGraphic(graphic, r0 / rayLength, r0 < r1 ? q : -q, code))
            list += QStringLiteral(", %1 %2%").arg(DLCodeHTMLCSS::expressionOfNSColor(step.color),
                                                   num(step.location * 100));
        listD = list;
    }
    std::optional<QString> position;
    if (!isNearZero(w) && !isNearZero(h))
        position = QStringLiteral("%1% %2%").arg(num(100 * p.x / w), num(100 - 100 * p.y / h));
    // The old WebKit form is given both radii itself, so its stops keep their own locations.
    QString listB;
    for (const Step& step : gradientStepsForPathGraphic(graphic, 0, 1, code))
        listB += QStringLiteral(", color-stop(%1%, %2)")
                     .arg(num(step.location * 100), DLCodeHTMLCSS::expressionOfNSColor(step.color));

    QString text;
    code.writeLine(text, QStringLiteral("background: url(data:image/svg+xml;base64,%1);")
                             .arg(svgRadialGradientForGraphic(graphic, code)));
    const double centreDistance = std::hypot(e.x - s.x, e.y - s.y);
    // The difference of the radii is at least the distance of the centres exactly when one circle
    // contains the other. Otherwise the drawing is a cone, which a single centre cannot stand for,
    // and these forms are left out.
    if (d >= centreDistance && listD && position) {
        code.writeLine(text, QStringLiteral("background-image: -webkit-radial-gradient(%1, circle %2%3);")
                                 .arg(*position, *keyword, *listD));
        code.writeLine(text, QStringLiteral("background-image:    -moz-radial-gradient(%1, circle %2%3);")
                                 .arg(*position, *keyword, *listD));
        code.writeLine(text, QStringLiteral("background-image:     -ms-radial-gradient(%1, circle %2%3);")
                                 .arg(*position, *keyword, *listD));
        code.writeLine(text, QStringLiteral("background-image:      -o-radial-gradient(%1, circle %2%3);")
                                 .arg(*position, *keyword, *listD));
        code.writeLine(text, QStringLiteral("background-image: radial-gradient(circle %1 at %2%3);")
                                 .arg(*keyword, *position, *listD));
    }
    // Comes last of the image lines, so a browser that still reads this form uses it. It carries
    // both centres and radii, and is therefore written even when the circles do not contain each
    // other. The y values are turned over to run down from the top.
    code.writeLine(text, QStringLiteral("background-image: -webkit-gradient(radial, %1 %2, %3, %4 %5, %6%7);")
                             .arg(num(s.x + w / 2), num(h / 2 - s.y), num(r0), num(e.x + w / 2), num(h / 2 - e.y),
                                  num(r1), listB));
    code.writeLine(text, QStringLiteral("background-repeat: no-repeat;"));
    return text;
}

// The end points are in the box's own units, with y running down. For two centres they are the
// centres themselves, so the stops need no rescaling, unlike in the CSS forms.
QString DLCodeHTMLCSS_PathGraphic::svgLinearGradientForGraphic(DLPathGraphic& graphic, DLCodeHTMLCSS& code) const
{
    const double w = graphic.width();
    const double h = graphic.height();
    platform::Point p1, p2;
    if (graphic.fillGradientType() == 2) {
        const platform::Point s = graphic.fillGradientStartCenter();
        const platform::Point e = graphic.fillGradientEndCenter();
        p1 = {w / 2 + s.x, h / 2 - s.y};
        p2 = {w / 2 + e.x, h / 2 - e.y};
    } else {
        // Measured with the angle mirrored: the document's y runs downwards.
        outlineEndPoints(graphic, -graphic.fillGradientAngle(), &p1, &p2);
        // The outline lies in shape space, so the box's origin is taken off to measure from its
        // corner.
        p1 = {p1.x - graphic.x(), p1.y - graphic.y()};
        p2 = {p2.x - graphic.x(), p2.y - graphic.y()};
    }
    const QString start = QStringLiteral("<linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" "
                                         "x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\">")
                              .arg(num(p1.x), num(p1.y), num(p2.x), num(p2.y));
    return svgDocument(start, QStringLiteral("</linearGradient>"), gradientStepsForPathGraphic(graphic, 0, 1, code), w, h);
}

// SVG draws from a focus out to one circle, so the larger circle becomes the circle and the other
// one gives only its centre, as the focus.
QString DLCodeHTMLCSS_PathGraphic::svgRadialGradientForGraphic(DLPathGraphic& graphic, DLCodeHTMLCSS& code) const
{
    const auto [w, h, s, e, r0, r1] = circleFillOf(graphic);
    const bool fromStart = r0 > r1;
    const platform::Point circle = fromStart ? s : e;
    const platform::Point focus = fromStart ? e : s;
    const QString start = QStringLiteral("<radialGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" "
                                         "cx=\"%1\" cy=\"%2\" fx=\"%3\" fy=\"%4\"  r=\"%5\">")
                              .arg(num(w / 2 + circle.x), num(h / 2 - circle.y), num(w / 2 + focus.x),
                                   num(h / 2 - focus.y), num(fromStart ? r0 : r1));
    // SVG counts from the focus outwards. When the start circle is the outer one, each location l
    // becomes 1 - l, so that the first colour, at 0, lands on the rim at 100%.
    const auto steps = fromStart ? gradientStepsForPathGraphic(graphic, 1, -1, code)
                                 : gradientStepsForPathGraphic(graphic, 0, 1, code);
    return svgDocument(start, QStringLiteral("</radialGradient>"), steps, w, h);
}
