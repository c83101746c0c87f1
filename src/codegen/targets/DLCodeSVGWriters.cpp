#include "codegen/targets/DLCodeSVGWriters.h"

#include "codegen/targets/DLCodeSVG.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLShadow.h"

#include <algorithm>
#include <cmath>

// Named, not anonymous: unity batches share one anonymous namespace.
namespace svgwriters {

QString pf2(double value)
{
    return DLCodeSVG::prettyFloat2(value);
}

long colorByte(double component)
{
    if (!std::isfinite(component))
        return 0;
    return std::lround(std::clamp(component, 0.0, 1.0) * 255);
}

// The colour of a colour item, or none for the null item and other items.
std::optional<platform::Color> colorOfItem(const std::shared_ptr<DLLibraryItem>& item)
{
    if (const auto color = std::dynamic_pointer_cast<DLColor>(item))
        return color->nsColor();
    return std::nullopt;
}

bool isShadow(const std::shared_ptr<DLLibraryItem>& item)
{
    return bool(std::dynamic_pointer_cast<DLShadow>(item));
}

DLCodeWarning::Objects affectedGraphic(const DLGraphic& graphic)
{
    DLCodeWarning::Objects objects;
    objects.insert(std::const_pointer_cast<platform::Object>(graphic.shared_from_this()));
    return objects;
}

} // namespace svgwriters

using namespace svgwriters;

// ---------------------------------------------------------------- colour

QString DLCodeSVGColor::codeForColor(const platform::Color& color, DLCodeSVG&, double* opacity)
{
    // SVG colours are sRGB; colours of other spaces are converted first.
    const platform::RGBA rgba = color.srgbComponents();
    if (opacity)
        *opacity = std::isfinite(color.alphaComponent()) ? color.alphaComponent() : 1;
    return QStringLiteral("rgb(%1, %2, %3)")
        .arg(colorByte(rgba.red))
        .arg(colorByte(rgba.green))
        .arg(colorByte(rgba.blue));
}

// ---------------------------------------------------------------- style

QString DLCodeSVGStyle::escapedAttribute(const QString& text)
{
    QString out;
    for (const QChar c : foundation::stringByRemovingCharactersXMLForbids(text)) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c; break;
        }
    }
    return out;
}

std::optional<QString> DLCodeSVGStyle::CSSNameForBlendMode(qint64 mode)
{
    static const char* const names[] = {"normal",     "multiply",   "screen",     "overlay",    "darken",
                                        "lighten",    "color-dodge", "color-burn", "soft-light", "hard-light",
                                        "difference", "exclusion",  "hue",        "saturation", "color",
                                        "luminosity"};
    if (mode < 0 || mode >= qint64(std::size(names)))
        return std::nullopt;
    return QString::fromLatin1(names[mode]);
}

QString DLCodeSVGStyle::displayNameForBlendMode(qint64 mode)
{
    static const char* const names[] = {
        "Normal",      "Multiply",        "Screen",         "Overlay",         "Darken",           "Lighten",
        "Color Dodge", "Color Burn",      "Soft Light",     "Hard Light",      "Difference",       "Exclusion",
        "Hue",         "Saturation",      "Color",          "Luminosity",      "Clear",            "Copy",
        "Source In",   "Source Out",      "Source Atop",    "Destination Over", "Destination In", "Destination Out",
        "Destination Atop", "XOR",        "Plus Darker",    "Plus Lighter"};
    if (mode < 0 || mode >= qint64(std::size(names)))
        return QStringLiteral("some");
    return QString::fromLatin1(names[mode]);
}

void DLCodeSVGStyle::strokePatternWithDash(double dash, double gap, double phase, QString& string, DLCodeSVG&)
{
    string += QStringLiteral("stroke-dasharray=\"%1,%2\" stroke-dashoffset=\"%3\" ").arg(pf2(dash), pf2(gap), pf2(phase));
}

QString DLCodeSVGStyle::styleForGraphic(const DLGraphic& graphic, int type, DLCodeSVG& code)
{
    if (type == DLCodeSVG::Text)
        return styleForText(graphic, code);
    const auto* shape = dynamic_cast<const DLPathGraphic*>(&graphic);
    if (type == DLCodeSVG::ClipGeometry || !shape)
        return QString();
    const bool strokes = type == DLCodeSVG::FillAndStroke || type == DLCodeSVG::StrokeOnly;
    const bool fills = type == DLCodeSVG::FillAndStroke || type == DLCodeSVG::FillOnly;
    QString style;
    if (fills)
        style += QStringLiteral("id=\"%1\" ").arg(escapedAttribute(code.identifierOfThing(shape)));
    if (shape->alpha() != 1)
        style += QStringLiteral("opacity=\"%1\" ").arg(pf2(shape->alpha()));
    if (shape->windingRule() == 1)
        style += QStringLiteral("fill-rule=\"evenodd\" ");
    if (const qint64 mode = shape->blendMode(); mode != 0) {
        if (const auto name = CSSNameForBlendMode(mode))
            style += QStringLiteral("style=\"mix-blend-mode: %1;\" ").arg(*name);
        else
            code.addWarningWithMessage(
                QStringLiteral("Cannot export %1 blend mode to SVG").arg(displayNameForBlendMode(mode)),
                affectedGraphic(*shape), true);
    }
    if (strokes) {
        style += QStringLiteral("stroke=\"");
        const auto color = shape->hasStroke() ? colorOfItem(shape->strokeColor()) : std::nullopt;
        if (!color) {
            style += QStringLiteral("none\" ");
        } else {
            double opacity = 1;
            style += DLCodeSVGColor::codeForColor(*color, code, &opacity) + QStringLiteral("\" ");
            if (opacity != 1)
                style += QStringLiteral("stroke-opacity=\"%1\" ").arg(pf2(opacity));
            style += QStringLiteral("stroke-width=\"%1\" ").arg(pf2(shape->strokeWidth()));
            if (shape->lineCapStyle() == 1)
                style += QStringLiteral("stroke-linecap=\"round\" ");
            else if (shape->lineCapStyle() == 2)
                style += QStringLiteral("stroke-linecap=\"square\" ");
            if (shape->lineJoinStyle() == 1)
                style += QStringLiteral("stroke-linejoin=\"round\" ");
            else if (shape->lineJoinStyle() == 2)
                style += QStringLiteral("stroke-linejoin=\"bevel\" ");
            // SVG refuses a limit below 1; the paths draw with the same one.
            style += QStringLiteral("stroke-miterlimit=\"%1\" ").arg(pf2(shape->effectiveMiterLimit()));
            if (shape->hasStrokePattern())
                strokePatternWithDash(shape->strokePatternDash(), shape->strokePatternGap(),
                                      shape->strokePatternPhase(), style, code);
        }
    } else {
        style += QStringLiteral("stroke=\"none\" ");
    }
    if (fills) {
        style += QStringLiteral("fill=\"");
        if (!shape->hasFill()) {
            style += QStringLiteral("none\" ");
        } else if (shape->isFillGradient() || shape->isFillImage()) {
            const QString definition = code.gradientsAndImages().value(code.identifierOfThing(shape));
            style += definition.isEmpty() ? QStringLiteral("none\" ")
                                          : QStringLiteral("url(#%1)\" ").arg(escapedAttribute(definition));
        } else if (const auto color = colorOfItem(shape->fill())) {
            double opacity = 1;
            style += DLCodeSVGColor::codeForColor(*color, code, &opacity) + QStringLiteral("\" ");
            if (opacity != 1)
                style += QStringLiteral("fill-opacity=\"%1\" ").arg(pf2(opacity));
        } else {
            style += QStringLiteral("none\" ");
        }
    } else {
        style += QStringLiteral("fill=\"none\" ");
    }

    const auto filter = [&](const std::shared_ptr<DLLibraryItem>& shadow, const char* kind) {
        return QStringLiteral("filter=\"url(#%1-%2)\" ")
            .arg(escapedAttribute(code.identifierOfThing(shadow.get())), QLatin1String(kind));
    };
    const bool strokeShadowPresent = shape->strokeShadow() && !shape->strokeShadow()->isNull();
    if (type == DLCodeSVG::FillAndStroke) {
        if (shape->hasFill() && isShadow(shape->fillInnerShadow()))
            style += filter(shape->fillInnerShadow(), "inner");
        else if (shape->hasFill() && isShadow(shape->fillOuterShadow()))
            style += filter(shape->fillOuterShadow(), "outer");
        else if (shape->hasStroke() && strokeShadowPresent && isShadow(shape->strokeShadow()))
            style += filter(shape->strokeShadow(), "outer");
    } else if (type == DLCodeSVG::StrokeOnly) {
        if (strokeShadowPresent && isShadow(shape->strokeShadow()))
            style += filter(shape->strokeShadow(), "outer");
    } else if (type == DLCodeSVG::FillOnly) {
        if (isShadow(shape->fillInnerShadow()))
            style += filter(shape->fillInnerShadow(), "inner");
        else if (isShadow(shape->fillOuterShadow()))
            style += filter(shape->fillOuterShadow(), "outer");
    }
    return style;
}

QString DLCodeSVGStyle::styleForText(const DLGraphic& graphic, DLCodeSVG& code)
{
    const auto* shape = dynamic_cast<const DLPathGraphic*>(&graphic);
    if (!shape)
        return QString();
    QString style = QStringLiteral(" fill=\"");
    if (const auto color = colorOfItem(shape->fontColor())) {
        double opacity = 1;
        style += DLCodeSVGColor::codeForColor(*color, code, &opacity) + QStringLiteral("\" ");
        if (opacity != 1)
            style += QStringLiteral("fill-opacity=\"%1\" ").arg(pf2(opacity));
    } else {
        style += QStringLiteral("none\" ");
    }
    // One filter attribute at most (a second one would make the file
    // unreadable): the outer shadow when the text has both.
    if (isShadow(shape->textOuterShadow()))
        style += QStringLiteral("filter=\"url(#%1-outer)\" ")
                     .arg(escapedAttribute(code.identifierOfThing(shape->textOuterShadow().get())));
    else if (isShadow(shape->textInnerShadow()))
        style += QStringLiteral("filter=\"url(#%1-inner)\" ")
                     .arg(escapedAttribute(code.identifierOfThing(shape->textInnerShadow().get())));
    QString stack, fontStyle, weight;
    if (shape->font())
        shape->font()->getWebFontStack(&stack, &fontStyle, &weight);
    if (stack.isEmpty())
        stack = QStringLiteral("sans-serif");
    stack.replace(QLatin1Char('"'), QLatin1Char('\''));
    style += QStringLiteral("font-family=\"%1\" ").arg(escapedAttribute(stack));
    if (!fontStyle.isEmpty())
        style += QStringLiteral("font-style=\"%1\" ").arg(escapedAttribute(fontStyle));
    if (!weight.isEmpty())
        style += QStringLiteral("font-weight=\"%1\" ").arg(escapedAttribute(weight));
    style += QStringLiteral("font-size=\"%1\"").arg(pf2(shape->fontSize()));
    return style;
}

// ---------------------------------------------------------------- rectangles

QString DLCodeSVGRect::declarationOfRect(const DLRoundedRectangle& graphic, int type, DLCodeSVG& code)
{
    // Clip geometry needs no paint: a clipping rectangle is usually unpainted.
    if (type != DLCodeSVG::ClipGeometry && !graphic.hasStroke() && !graphic.hasFill())
        return QString();
    const double radius = graphic.cornerRadius();
    const bool tr = graphic.isTopRightCornerRounded(), tl = graphic.isTopLeftCornerRounded();
    const bool br = graphic.isBottomRightCornerRounded(), bl = graphic.isBottomLeftCornerRounded();
    const bool plain = radius == 0 || !(tr || tl || br || bl);
    const bool uniform = radius > 0 && tr && tl && br && bl;
    if (!plain && !uniform)
        return DLCodeSVGPath::declarationOfBezier(graphic, type, code);
    const platform::Rect r = DLCodeSVG::rectInOutermostSpace(graphic);
    QString text = QStringLiteral("<rect ") + DLCodeSVGStyle::styleForGraphic(graphic, type, code);
    text += QStringLiteral("x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" ")
                .arg(code.svgX(r.origin.x, graphic), code.svgY(r.origin.y + r.size.height, graphic),
                     pf2(r.size.width), pf2(r.size.height));
    text += code.transformationParameterForGraphic(graphic);
    if (uniform) {
        const double rx = std::min(radius, std::min(r.size.width, r.size.height) / 2);
        if (rx > 0)
            text += QStringLiteral("rx=\"%1\" ").arg(pf2(rx));
    }
    return text + QStringLiteral("/>");
}

// ---------------------------------------------------------------- ovals

QString DLCodeSVGCircle::declarationOfCircle(const DLOval& graphic, int type, DLCodeSVG& code)
{
    return graphic.isFullOval() ? declarationOfFullOval(graphic, type, code) : declarationOfArc(graphic, type, code);
}

QString DLCodeSVGCircle::declarationOfFullOval(const DLOval& graphic, int type, DLCodeSVG& code)
{
    const platform::Rect r = DLCodeSVG::rectInOutermostSpace(graphic);
    const bool circle = std::fabs(r.size.height - r.size.width) < 0.001;
    QString text = circle ? QStringLiteral("<circle ") : QStringLiteral("<ellipse ");
    text += DLCodeSVGStyle::styleForGraphic(graphic, type, code);
    text += QStringLiteral("cx=\"%1\" cy=\"%2\" ")
                .arg(code.svgX(r.origin.x + r.size.width / 2, graphic),
                     code.svgY(r.origin.y + r.size.height / 2, graphic));
    if (circle)
        text += QStringLiteral("r=\"%1\" ").arg(pf2(r.size.height / 2));
    else
        text += QStringLiteral("rx=\"%1\" ry=\"%2\" ").arg(pf2(r.size.width / 2), pf2(r.size.height / 2));
    return text + code.transformationParameterForGraphic(graphic) + QStringLiteral("/>");
}

QString DLCodeSVGCircle::declarationOfArc(const DLOval& graphic, int type, DLCodeSVG& code)
{
    return DLCodeSVGPath::declarationOfBezier(graphic, type, code);
}

// ---------------------------------------------------------------- paths

QString DLCodeSVGPath::declarationOfBezier(const DLPathGraphic& graphic, int type, DLCodeSVG& code)
{
    const auto path = code.drawingPathInOutermostUntransformedGraphicSpaceForGraphic(graphic);
    return QStringLiteral("<path ") + DLCodeSVGStyle::styleForGraphic(graphic, type, code) + QStringLiteral("d=")
        + dataFromBezier(path.value_or(platform::BezierPath()), graphic, code)
        + code.transformationParameterForGraphic(graphic) + QStringLiteral(" />");
}

QString DLCodeSVGPath::dataFromBezier(const platform::BezierPath& path, const DLGraphic& graphic, DLCodeSVG& code)
{
    const auto point = [&](platform::Point p) {
        const platform::Point s = code.svgPointForGraphic(p, graphic);
        return QStringLiteral("%1,%2 ").arg(pf2(s.x), pf2(s.y));
    };
    QString data = QStringLiteral("\"");
    std::optional<platform::PathElementType> previous;
    for (const platform::PathElement& element : path.elements()) {
        switch (element.type) {
        case platform::PathElementType::MoveTo:
            data += QStringLiteral("M ") + point(element.points[0]);
            break;
        case platform::PathElementType::LineTo:
            if (previous != platform::PathElementType::LineTo)
                data += QStringLiteral("L ");
            data += point(element.points[0]);
            break;
        case platform::PathElementType::CurveTo:
            if (previous != platform::PathElementType::CurveTo)
                data += QStringLiteral("C ");
            data += point(element.points[0]) + point(element.points[1]) + point(element.points[2]);
            break;
        case platform::PathElementType::ClosePath:
            data += QStringLiteral("Z ");
            break;
        }
        previous = element.type;
    }
    // The trailing blank becomes the closing quotation mark; an empty path
    // has only the opening one.
    if (data.size() == 1)
        return QStringLiteral("\"\"");
    data[data.size() - 1] = QLatin1Char('"');
    return data;
}

// ---------------------------------------------------------------- polygons

QString DLCodeSVGPolygon::declarationOfPolygon(const DLPathGraphic& graphic, int type, DLCodeSVG& code)
{
    const auto path = code.drawingPathInOutermostUntransformedGraphicSpaceForGraphic(graphic);
    return QStringLiteral("<polygon ") + DLCodeSVGStyle::styleForGraphic(graphic, type, code)
        + QStringLiteral("points=") + pointsFromBezier(path.value_or(platform::BezierPath()), graphic, code)
        + code.transformationParameterForGraphic(graphic) + QStringLiteral(" />");
}

QString DLCodeSVGPolygon::pointsFromBezier(const platform::BezierPath& path, const DLGraphic& graphic, DLCodeSVG& code)
{
    QString points = QStringLiteral("\"");
    bool started = false;
    for (const platform::PathElement& element : path.elements()) {
        if (element.type == platform::PathElementType::ClosePath)
            break;
        if (element.type == platform::PathElementType::MoveTo) {
            // A polygon has one contour: a second one ends it.
            if (started)
                break;
            started = true;
        }
        if (element.type == platform::PathElementType::CurveTo)
            continue;
        const platform::Point s = code.svgPointForGraphic(element.points[0], graphic);
        points += QStringLiteral("%1,%2 ").arg(pf2(s.x), pf2(s.y));
    }
    if (points.size() == 1)
        return QStringLiteral("\"\"");
    points[points.size() - 1] = QLatin1Char('"');
    return points;
}

// ---------------------------------------------------------------- text

QString DLCodeSVGText::declarationOfText(const DLPathGraphic& graphic, DLCodeSVG& code)
{
    if (!graphic.supportsText() || !graphic.hasTextContent())
        return QString();
    QString text = QStringLiteral("<text ") + DLCodeSVGStyle::styleForText(graphic, code);

    // The shape's own layout, as the renderer draws it: wrapped to the text
    // rect's width, y down from the text rect's top.
    const platform::TextLayout layout = graphic.textLayout();
    const auto& lines = layout.lineFragments();
    const platform::Rect shapeRect = graphic.rectInShapeSpace();
    const platform::Rect outer = DLCodeSVG::rectInOutermostSpace(graphic);
    platform::Rect textRect = graphic.textRect();
    textRect.origin.x += outer.origin.x - shapeRect.origin.x;
    textRect.origin.y += outer.origin.y - shapeRect.origin.y;
    const double baseX = textRect.origin.x;
    const double baseY = textRect.origin.y + textRect.size.height;
    const double verticalOffset = graphic.verticalAlignmentOffset();
    const QString& string = graphic.text();
    const quint64 alignment = graphic.horizontalAlignment();

    if (!string.isEmpty() && !lines.empty())
        text += QStringLiteral(" x=\"%1\" y=\"%2\"")
                    .arg(code.svgX(lines.front().usedRect.origin.x + baseX, graphic),
                         code.svgY(baseY - lines.front().rect.origin.y, graphic));
    text += code.transformationParameterForGraphic(graphic);
    if (alignment == 1)
        text += QStringLiteral(" text-anchor=\"end\"");
    else if (alignment == 2)
        text += QStringLiteral(" text-anchor=\"middle\"");
    text += QLatin1Char('>');
    if (!string.isEmpty()) {
        for (const platform::LineFragment& line : lines) {
            QString lineText = string.mid(line.characterRange.location, line.characterRange.length);
            // Line breaks end lines; the blanks where a line wraps are not
            // drawn, and would shift an end or middle anchor.
            while (!lineText.isEmpty() && lineText.back().isSpace())
                lineText.chop(1);
            if (lineText.isEmpty())
                continue;
            double x = line.rect.origin.x;
            if (alignment == 1)
                x = line.rect.origin.x + line.rect.size.width;
            else if (alignment == 2)
                x = line.rect.origin.x + line.rect.size.width / 2;
            text += QStringLiteral("<tspan x=\"%1\" y=\"%2\">%3</tspan>")
                        .arg(code.svgX(x + baseX, graphic),
                             code.svgY(baseY - line.baseline - verticalOffset, graphic),
                             foundation::sanitizedLiteralStringForSVG(lineText));
        }
    }
    return text + QStringLiteral("</text>");
}
