/*
 * Writes one shape as SVG by appending to the caller's string: a rect, circle, ellipse, path or
 * polygon element, or a text element with its own clip. Each shape writer opens the tag, has
 * DLCodeSVGStyle add the paint for the requested element type, then adds the geometry in SVG
 * coordinates and last the transform. Rectangles and ovals that the simple elements can't express
 * go through the path writer. No state is kept here: identifiers, coordinates, warnings and the
 * names of gradient or pattern definitions come from the DLCodeSVG passed in, and a fill whose
 * definition it can't name is painted as none.
 */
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

// The writers build their text by appending: thousands of elements each
// made of a dozen numbers and attributes spend their time on the copies
// and the formatting of placeholders otherwise.
void appendPf2(QString& out, double value)
{
    DLCodeSVG::appendPrettyFloat2(out, value);
}

// `name="number" `.
void appendNumberAttribute(QString& out, QLatin1StringView name, double value)
{
    out += name;
    out += QLatin1String("=\"");
    appendPf2(out, value);
    out += QLatin1String("\" ");
}

// Maps 0 to 1 onto 0 to 255, rounding halves away from zero: 0.5 gives 127.5 and so 128. The
// finiteness test comes first because clamp lets a NaN through and lround has no defined result
// for it; an infinite component gives 0 too, not 255.
long colorByte(double component)
{
    if (!std::isfinite(component))
        return 0;
    return std::lround(std::clamp(component, 0.0, 1.0) * 255);
}

// The colour byte of a component in decimal, written in place.
void appendColorByte(QString& out, double component)
{
    // The byte lies between 0 and 255, so three digits are enough room.
    const long value = colorByte(component);
    char digits[3];
    int count = 0;
    if (value >= 100)
        digits[count++] = char('0' + value / 100);
    // The test is on the whole value, not on the tens digit, so an inner zero is kept: 205 writes
    // 2, then 20 % 10 = 0, then 5, while 7 writes its single digit.
    if (value >= 10)
        digits[count++] = char('0' + value / 10 % 10);
    digits[count++] = char('0' + value % 10);
    out += QLatin1StringView(digits, count);
}

// The colour of a colour item, or none for the null item and other items.
std::optional<platform::Color> colorOfItem(const std::shared_ptr<DLLibraryItem>& item, const DLCodeSVG& code)
{
    if (const DLColor* color = code.colorOf(item))
        return color->nsColor();
    return std::nullopt;
}

// The warning holds shared, non-const objects, so the const reference is turned back into an
// owning pointer. This needs a graphic that a shared_ptr already owns; shared_from_this throws for
// any other.
DLCodeWarning::Objects affectedGraphic(const DLGraphic& graphic)
{
    DLCodeWarning::Objects objects;
    objects.insert(std::const_pointer_cast<platform::Object>(graphic.shared_from_this()));
    return objects;
}

} // namespace svgwriters

using namespace svgwriters;

// ---------------------------------------------------------------- colour

QString DLCodeSVGColor::codeForColor(const platform::Color& color, DLCodeSVG& code, double* opacity)
{
    QString text;
    appendCodeForColor(text, color, code, opacity);
    return text;
}

// The text carries no alpha: a colour of (1, 0.5, 0) gives "rgb(255, 128, 0)" whatever its
// opacity. The alpha goes out through the pointer for the caller to write as an attribute of its
// own, and is dropped when the pointer is null. An alpha that isn't finite counts as opaque.
void DLCodeSVGColor::appendCodeForColor(QString& out, const platform::Color& color, DLCodeSVG&, double* opacity)
{
    // SVG colours are sRGB; colours of other spaces are converted first.
    const platform::RGBA rgba = color.srgbComponents();
    if (opacity)
        *opacity = std::isfinite(color.alphaComponent()) ? color.alphaComponent() : 1;
    out += QLatin1String("rgb(");
    appendColorByte(out, rgba.red);
    out += QLatin1String(", ");
    appendColorByte(out, rgba.green);
    out += QLatin1String(", ");
    appendColorByte(out, rgba.blue);
    out += QLatin1Char(')');
}

// ---------------------------------------------------------------- style

namespace svgwriters {

// Whether the text is written as it is inside an attribute: nothing to
// escape and nothing XML forbids (surrogates are left to the full check).
bool isPlainAttributeText(const QString& text)
{
    for (const QChar c : text) {
        // The upper bound also sends U+E000 to U+FFFF down the slower path, together with the
        // surrogates. That costs a little time and changes no output, since the slower path copies
        // whatever XML permits.
        const char16_t u = c.unicode();
        if (u < 0x20 || u == '&' || u == '<' || u == '>' || u == '"' || u >= 0xD800)
            return false;
    }
    return true;
}

} // namespace svgwriters

QString DLCodeSVGStyle::escapedAttribute(const QString& text)
{
    // In the usual case the string itself is returned, sharing its data instead of building a new
    // one.
    if (isPlainAttributeText(text))
        return text;
    QString out;
    appendEscapedAttribute(out, text);
    return out;
}

// Characters XML forbids are removed first, then the four markup characters are replaced. A single
// quotation mark passes unchanged, so the result belongs inside a double-quoted attribute. The
// slow loop works on UTF-16 units; both halves of a surrogate pair take the default branch in
// order and stay a pair.
void DLCodeSVGStyle::appendEscapedAttribute(QString& out, const QString& text)
{
    if (isPlainAttributeText(text)) {
        out += text;
        return;
    }
    for (const QChar c : foundation::stringByRemovingCharactersXMLForbids(text)) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c; break;
        }
    }
}

// The mode number is the index into the table, so the order of the names is fixed by the model's
// numbering and must agree with the first sixteen names of displayNameForBlendMode. Modes from 16
// up have no CSS name here and return nothing, which makes the caller warn.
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

// Covers more modes than the CSS table because it names the ones that can't be exported: mode 16
// yields "Cannot export Clear blend mode to SVG". A number outside the table still gives a
// readable sentence through the word "some".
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

// A dash of 4, a gap of 2.5 and a phase of 0 give a dash array of "4,2.5" and an offset of "0".
// The trailing blank separates the next attribute.
void DLCodeSVGStyle::strokePatternWithDash(double dash, double gap, double phase, QString& string, DLCodeSVG&)
{
    string += QStringLiteral("stroke-dasharray=\"%1,%2\" stroke-dashoffset=\"%3\" ").arg(pf2(dash), pf2(gap), pf2(phase));
}

// The element type decides what is written. FillAndStroke gets everything, FillOnly and StrokeOnly
// get their own paint and an explicit none for the other, Text is handed to appendStyleForText,
// and ClipGeometry gets nothing. Except for text, each attribute ends with a blank, so the callers
// can append the geometry directly.
void DLCodeSVGStyle::appendStyleForGraphic(QString& style, const DLPathGraphic& graphic, int type, DLCodeSVG& code)
{
    if (type == DLCodeSVG::Text) {
        appendStyleForText(style, graphic, code);
        return;
    }
    // Paint and filters have no effect on clip geometry, and an id here could repeat the one on
    // the shape's drawn element.
    if (type == DLCodeSVG::ClipGeometry)
        return;
    const DLPathGraphic* shape = &graphic;
    const bool strokes = type == DLCodeSVG::FillAndStroke || type == DLCodeSVG::StrokeOnly;
    const bool fills = type == DLCodeSVG::FillAndStroke || type == DLCodeSVG::FillOnly;
    // The id goes with the fill. A shape written as a FillOnly and a StrokeOnly element therefore
    // has its id once, as XML requires ids to be unique in a document.
    if (fills) {
        style += QLatin1String("id=\"");
        code.appendEscapedIdentifierOfThing(style, shape);
        style += QLatin1String("\" ");
    }
    if (shape->alpha() != 1)
        appendNumberAttribute(style, QLatin1String("opacity"), shape->alpha());
    // Rule 1 is even-odd. For other values the attribute is left out and SVG's default, nonzero,
    // applies.
    if (shape->windingRule() == 1)
        style += QLatin1String("fill-rule=\"evenodd\" ");
    // Mode 0 is normal blending, the default, so it needs no style. A mode without a CSS name is
    // reported and the shape is then drawn with normal blending.
    if (const qint64 mode = shape->blendMode(); mode != 0) {
        if (const auto name = CSSNameForBlendMode(mode)) {
            style += QLatin1String("style=\"mix-blend-mode: ");
            style += *name;
            style += QLatin1String(";\" ");
        } else {
            code.addWarningWithMessage(
                QStringLiteral("Cannot export %1 blend mode to SVG").arg(displayNameForBlendMode(mode)),
                affectedGraphic(*shape), true);
        }
    }
    if (strokes) {
        style += QLatin1String("stroke=\"");
        // No colour results from a shape without a stroke, from an empty colour item and from an
        // item that isn't a colour. All three write none and skip the width, caps, joins and
        // dashes, which would have nothing to act on.
        const auto color = shape->hasStroke() ? colorOfItem(shape->strokeColor(), code) : std::nullopt;
        if (!color) {
            style += QLatin1String("none\" ");
        } else {
            double opacity = 1;
            DLCodeSVGColor::appendCodeForColor(style, *color, code, &opacity);
            style += QLatin1String("\" ");
            if (opacity != 1)
                appendNumberAttribute(style, QLatin1String("stroke-opacity"), opacity);
            appendNumberAttribute(style, QLatin1String("stroke-width"), shape->strokeWidth());
            // Cap 1 is round and 2 is square; any other value leaves SVG's default, butt. Joins
            // work alike, with miter as the default.
            if (shape->lineCapStyle() == 1)
                style += QLatin1String("stroke-linecap=\"round\" ");
            else if (shape->lineCapStyle() == 2)
                style += QLatin1String("stroke-linecap=\"square\" ");
            if (shape->lineJoinStyle() == 1)
                style += QLatin1String("stroke-linejoin=\"round\" ");
            else if (shape->lineJoinStyle() == 2)
                style += QLatin1String("stroke-linejoin=\"bevel\" ");
            // SVG refuses a limit below 1; the paths draw with the same one.
            appendNumberAttribute(style, QLatin1String("stroke-miterlimit"), shape->effectiveMiterLimit());
            if (shape->hasStrokePattern())
                strokePatternWithDash(shape->strokePatternDash(), shape->strokePatternGap(),
                                      shape->strokePatternPhase(), style, code);
        }
    } else {
        // Stroke properties are inherited in SVG, so none is spelled out to keep an enclosing
        // element's stroke from reaching a fill-only element.
        style += QLatin1String("stroke=\"none\" ");
    }
    if (fills) {
        style += QLatin1String("fill=\"");
        if (!shape->hasFill()) {
            style += QLatin1String("none\" ");
        } else if (const auto fill = code.traitsOfItem(shape->fill().get()); fill.gradient || fill.image) {
            // The definition is looked up by shape, not by library item alone, because one
            // gradient can need different coordinates in each shape. An empty answer is written as
            // none, which avoids a reference to an id that doesn't exist.
            const QString definition = code.definitionOfFill(*shape);
            if (definition.isEmpty()) {
                style += QLatin1String("none\" ");
            } else {
                style += QLatin1String("url(#");
                appendEscapedAttribute(style, definition);
                style += QLatin1String(")\" ");
            }
        } else if (const auto color = colorOfItem(shape->fill(), code)) {
            double opacity = 1;
            DLCodeSVGColor::appendCodeForColor(style, *color, code, &opacity);
            style += QLatin1String("\" ");
            if (opacity != 1)
                appendNumberAttribute(style, QLatin1String("fill-opacity"), opacity);
        } else {
            style += QLatin1String("none\" ");
        }
    } else {
        // SVG fills with black when no fill is given, so without this a stroke-only element would
        // cover the shape's interior.
        style += QLatin1String("fill=\"none\" ");
    }

    // Builds the reference from the shadow item's identifier, a hyphen and the kind. It has to
    // equal the id under which the definitions declare that shadow's filter, or the reference
    // leads nowhere.
    const auto filter = [&](const std::shared_ptr<DLLibraryItem>& shadow, QLatin1StringView kind) {
        style += QLatin1String("filter=\"url(#");
        code.appendEscapedIdentifierOfThing(style, shadow.get());
        style += QLatin1Char('-');
        style += kind;
        style += QLatin1String(")\" ");
    };
    // The pointer can be empty or can point to the null item. Both count as no shadow, and the
    // pointer has to be tested first.
    const bool strokeShadowPresent = shape->strokeShadow() && !shape->strokeShadow()->isNull();
    // An element can carry one filter attribute, so the first match wins: inner fill shadow, outer
    // fill shadow, then stroke shadow. With both a fill and a stroke shadow, a combined element
    // shows the fill's. Here a fill shadow also requires a fill, and a stroke shadow a stroke.
    if (type == DLCodeSVG::FillAndStroke) {
        if (shape->hasFill() && code.shadowOf(shape->fillInnerShadow()))
            filter(shape->fillInnerShadow(), QLatin1String("inner"));
        else if (shape->hasFill() && code.shadowOf(shape->fillOuterShadow()))
            filter(shape->fillOuterShadow(), QLatin1String("outer"));
        else if (shape->hasStroke() && strokeShadowPresent && code.shadowOf(shape->strokeShadow()))
            filter(shape->strokeShadow(), QLatin1String("outer"));
    } else if (type == DLCodeSVG::StrokeOnly) {
        // Unlike the combined case, hasStroke and hasFill aren't consulted here or for FillOnly:
        // the element type the caller chose decides.
        if (strokeShadowPresent && code.shadowOf(shape->strokeShadow()))
            filter(shape->strokeShadow(), QLatin1String("outer"));
    } else if (type == DLCodeSVG::FillOnly) {
        if (code.shadowOf(shape->fillInnerShadow()))
            filter(shape->fillInnerShadow(), QLatin1String("inner"));
        else if (code.shadowOf(shape->fillOuterShadow()))
            filter(shape->fillOuterShadow(), QLatin1String("outer"));
    }
}

// Spacing differs from the shape style: the text starts with a blank and ends right at the closing
// quotation mark of the font size, so whatever follows must bring its own blank. No id is written
// either, since that belongs to the shape's fill element.
void DLCodeSVGStyle::appendStyleForText(QString& style, const DLPathGraphic& graphic, DLCodeSVG& code)
{
    const DLPathGraphic* shape = &graphic;
    style += QLatin1String(" fill=\"");
    if (const auto color = colorOfItem(shape->fontColor(), code)) {
        double opacity = 1;
        DLCodeSVGColor::appendCodeForColor(style, *color, code, &opacity);
        style += QLatin1String("\" ");
        if (opacity != 1)
            appendNumberAttribute(style, QLatin1String("fill-opacity"), opacity);
    } else {
        style += QLatin1String("none\" ");
    }
    // One filter attribute at most (a second one would make the file
    // unreadable): the outer shadow when the text has both.
    const auto filter = [&](const std::shared_ptr<DLLibraryItem>& shadow, QLatin1StringView kind) {
        style += QLatin1String("filter=\"url(#");
        code.appendEscapedIdentifierOfThing(style, shadow.get());
        // The hyphen is part of the kind here, so the names come out the same as those for shapes.
        style += kind;
        style += QLatin1String(")\" ");
    };
    if (code.shadowOf(shape->textOuterShadow()))
        filter(shape->textOuterShadow(), QLatin1String("-outer"));
    else if (code.shadowOf(shape->textInnerShadow()))
        filter(shape->textInnerShadow(), QLatin1String("-inner"));
    QString stack, fontStyle, weight;
    // Without a font all three strings stay empty: the family falls back to sans-serif, and style
    // and weight are left out so that the SVG defaults apply.
    if (shape->font())
        shape->font()->getWebFontStack(&stack, &fontStyle, &weight);
    if (stack.isEmpty())
        stack = QStringLiteral("sans-serif");
    // CSS accepts either quotation mark around a family name, so swapping them keeps the meaning
    // and spares the attribute a run of escaped quotation marks.
    stack.replace(QLatin1Char('"'), QLatin1Char('\''));
    style += QLatin1String("font-family=\"");
    appendEscapedAttribute(style, stack);
    style += QLatin1String("\" ");
    if (!fontStyle.isEmpty()) {
        style += QLatin1String("font-style=\"");
        appendEscapedAttribute(style, fontStyle);
        style += QLatin1String("\" ");
    }
    if (!weight.isEmpty()) {
        style += QLatin1String("font-weight=\"");
        appendEscapedAttribute(style, weight);
        style += QLatin1String("\" ");
    }
    style += QLatin1String("font-size=\"");
    appendPf2(style, shape->fontSize());
    style += QLatin1Char('"');
}

// ---------------------------------------------------------------- rectangles

void DLCodeSVGRect::appendRect(QString& text, const DLRoundedRectangle& graphic, int type, DLCodeSVG& code)
{
    // Clip geometry needs no paint: a clipping rectangle is usually unpainted.
    if (type != DLCodeSVG::ClipGeometry && !graphic.hasStroke() && !graphic.hasFill())
        return;
    const double radius = graphic.cornerRadius();
    const bool tr = graphic.isTopRightCornerRounded(), tl = graphic.isTopLeftCornerRounded();
    const bool br = graphic.isBottomRightCornerRounded(), bl = graphic.isBottomLeftCornerRounded();
    // A rect element has one radius for all its corners. Radius 0 or no rounded corner makes a
    // plain rect, and a positive radius on all four makes a rounded one. Anything between, such as
    // radius 8 on three corners, is neither and is drawn as a path.
    const bool plain = radius == 0 || !(tr || tl || br || bl);
    const bool uniform = radius > 0 && tr && tl && br && bl;
    if (!plain && !uniform) {
        DLCodeSVGPath::appendBezier(text, graphic, type, code);
        return;
    }
    const platform::Rect r = DLCodeSVG::rectInOutermostSpace(graphic);
    text += QLatin1String("<rect ");
    DLCodeSVGStyle::appendStyleForGraphic(text, graphic, type, code);
    text += QLatin1String("x=\"");
    code.appendSvgX(text, r.origin.x, graphic);
    text += QLatin1String("\" y=\"");
    // SVG places a rect by its top edge, which in the y-up model is the origin plus the height: an
    // origin y of 10 and a height of 30 give 40, written as -40 before any shift for the canvas
    // origin.
    code.appendSvgY(text, r.origin.y + r.size.height, graphic);
    text += QLatin1String("\" ");
    appendNumberAttribute(text, QLatin1String("width"), r.size.width);
    appendNumberAttribute(text, QLatin1String("height"), r.size.height);
    code.appendTransformationParameterForGraphic(text, graphic);
    if (uniform) {
        // Limits the radius to half the shorter side: 20 on a 100 by 30 rectangle becomes 15. SVG
        // limits the two radii separately, so an unlimited 20 would stay 20 across and shrink to
        // 15 down, giving elliptical corners. A rectangle with no extent gets 0 and no attribute.
        const double rx = std::min(radius, std::min(r.size.width, r.size.height) / 2);
        if (rx > 0)
            appendNumberAttribute(text, QLatin1String("rx"), rx);
    }
    text += QLatin1String("/>");
}

// ---------------------------------------------------------------- ovals

void DLCodeSVGCircle::appendCircle(QString& text, const DLOval& graphic, int type, DLCodeSVG& code)
{
    // Circle and ellipse elements can only show a whole oval, so a partial one is drawn from its
    // outline. Unlike rectangles, ovals aren't skipped when unpainted; they are written with none
    // for both paints.
    if (!graphic.isFullOval()) {
        DLCodeSVGPath::appendBezier(text, graphic, type, code);
        return;
    }
    const platform::Rect r = DLCodeSVG::rectInOutermostSpace(graphic);
    // The tolerance is finer than the two decimals written, so a 50 by 50.0005 oval counts as a
    // circle, while 50 by 50.02 stays an ellipse with radii 25 and 25.01.
    const bool circle = std::fabs(r.size.height - r.size.width) < 0.001;
    text += circle ? QLatin1String("<circle ") : QLatin1String("<ellipse ");
    DLCodeSVGStyle::appendStyleForGraphic(text, graphic, type, code);
    text += QLatin1String("cx=\"");
    code.appendSvgX(text, r.origin.x + r.size.width / 2, graphic);
    text += QLatin1String("\" cy=\"");
    code.appendSvgY(text, r.origin.y + r.size.height / 2, graphic);
    text += QLatin1String("\" ");
    if (circle) {
        appendNumberAttribute(text, QLatin1String("r"), r.size.height / 2);
    } else {
        appendNumberAttribute(text, QLatin1String("rx"), r.size.width / 2);
        appendNumberAttribute(text, QLatin1String("ry"), r.size.height / 2);
    }
    code.appendTransformationParameterForGraphic(text, graphic);
    text += QLatin1String("/>");
}

// ---------------------------------------------------------------- paths

namespace svgwriters {

// "x,y " of a model point of the graphic's geometry.
void appendSVGPoint(QString& out, platform::Point point, const DLGraphic& graphic, const DLCodeSVG& code)
{
    const platform::Point s = code.svgPointForGraphic(point, graphic);
    appendPf2(out, s.x);
    out += QLatin1Char(',');
    appendPf2(out, s.y);
    out += QLatin1Char(' ');
}

// Opens a quoted attribute value whose items each end with a blank.
qsizetype openQuotedList(QString& out, qsizetype items)
{
    // About a dozen characters a point: the value grows at most once. The
    // string is usually the whole document, and reserve() reallocates to
    // exactly the size asked, so room is only ever doubled: asking for a
    // little more at every path would copy the document every time.
    const qsizetype need = out.size() + items * 14 + 8;
    // With a capacity of 1000, a size of 990 and 10 items, the need is 990 + 140 + 8 = 1138, and
    // 2000 is reserved.
    if (need > out.capacity())
        out.reserve(std::max(need, 2 * out.capacity()));
    out += QLatin1Char('"');
    // The position just after the opening quotation mark; closeQuotedList compares it with the
    // final size to recognise an empty list.
    return out.size();
}

// Closes it: the trailing blank becomes the closing quotation mark; an
// empty list gets one of its own.
void closeQuotedList(QString& out, qsizetype start)
{
    // The last character is overwritten unseen, so each item must end with a blank; an item
    // without one would lose its final digit.
    if (out.size() == start)
        out += QLatin1Char('"');
    else
        out[out.size() - 1] = QLatin1Char('"');
}

// The path's data as a quoted attribute value, written onto `out`.
void appendPathData(QString& out, const platform::BezierPath& path, const DLGraphic& graphic, const DLCodeSVG& code)
{
    // A curve brings three points, so three per element is an upper estimate of the room needed.
    const qsizetype start = openQuotedList(out, qsizetype(path.elements().size()) * 3);
    // SVG repeats the last command for further coordinates, so L and C are written once per run.
    // Model points (0,0), (10,0) and (10,5) joined by lines give "M 0,0 L 10,0 10,-5" when no
    // shift applies. M is written for each move, because extra pairs after an M would be read as
    // lines.
    std::optional<platform::PathElementType> previous;
    for (const platform::PathElement& element : path.elements()) {
        switch (element.type) {
        case platform::PathElementType::MoveTo:
            out += QLatin1String("M ");
            appendSVGPoint(out, element.points[0], graphic, code);
            break;
        case platform::PathElementType::LineTo:
            if (previous != platform::PathElementType::LineTo)
                out += QLatin1String("L ");
            appendSVGPoint(out, element.points[0], graphic, code);
            break;
        case platform::PathElementType::CurveTo:
            if (previous != platform::PathElementType::CurveTo)
                out += QLatin1String("C ");
            for (int i = 0; i < 3; ++i)
                appendSVGPoint(out, element.points[i], graphic, code);
            break;
        case platform::PathElementType::ClosePath:
            out += QLatin1String("Z ");
            break;
        }
        previous = element.type;
    }
    closeQuotedList(out, start);
}

// The polygon's points (its first contour's corners up to its close) as a
// quoted attribute value, written onto `out`.
void appendPolygonPoints(QString& out, const platform::BezierPath& path, const DLGraphic& graphic,
                         const DLCodeSVG& code)
{
    const qsizetype start = openQuotedList(out, qsizetype(path.elements().size()));
    bool started = false;
    for (const platform::PathElement& element : path.elements()) {
        // A polygon element closes itself, so the first close ends the list without repeating the
        // first corner.
        if (element.type == platform::PathElementType::ClosePath)
            break;
        if (element.type == platform::PathElementType::MoveTo) {
            // A polygon has one contour: a second one ends it.
            if (started)
                break;
            started = true;
        }
        // A points list can't express a curve, so a curve element adds nothing, not even its end
        // point.
        if (element.type == platform::PathElementType::CurveTo)
            continue;
        appendSVGPoint(out, element.points[0], graphic, code);
    }
    closeQuotedList(out, start);
}

// An element drawn from the graphic's outline: the tag, the style, the
// outline as the attribute `appendOutline` writes, the transform.
void appendOutlineElement(QString& text, QLatin1StringView tag, QLatin1StringView attribute,
                          void (*appendOutline)(QString&, const platform::BezierPath&, const DLGraphic&,
                                                const DLCodeSVG&),
                          const DLPathGraphic& graphic, int type, DLCodeSVG& code)
{
    // A graphic without an outline yields an empty path and so an empty attribute value. The
    // element is still written with its style and id, but draws nothing.
    const auto path = graphic.drawingPathInOutermostUntransformedGraphicSpace();
    text += tag;
    DLCodeSVGStyle::appendStyleForGraphic(text, graphic, type, code);
    // The attribute arrives as a name and an equals sign; the outline writer supplies both
    // quotation marks. Its value ends without a blank, so the transform text has to begin with
    // one.
    text += attribute;
    appendOutline(text, path.value_or(platform::BezierPath()), graphic, code);
    code.appendTransformationParameterForGraphic(text, graphic);
    text += QLatin1String(" />");
}

} // namespace svgwriters

void DLCodeSVGPath::appendBezier(QString& out, const DLPathGraphic& graphic, int type, DLCodeSVG& code)
{
    appendOutlineElement(out, QLatin1String("<path "), QLatin1String("d="), appendPathData, graphic, type, code);
}

// The result includes the surrounding quotation marks, so callers put it straight after the equals
// sign.
QString DLCodeSVGPath::dataFromBezier(const platform::BezierPath& path, const DLGraphic& graphic, DLCodeSVG& code)
{
    QString data;
    appendPathData(data, path, graphic, code);
    return data;
}

// ---------------------------------------------------------------- polygons

void DLCodeSVGPolygon::appendPolygon(QString& out, const DLPathGraphic& graphic, int type, DLCodeSVG& code)
{
    appendOutlineElement(out, QLatin1String("<polygon "), QLatin1String("points="), appendPolygonPoints, graphic,
                         type, code);
}

// Quoted like the path data: an outline without usable points gives just the two quotation marks.
QString DLCodeSVGPolygon::pointsFromBezier(const platform::BezierPath& path, const DLGraphic& graphic, DLCodeSVG& code)
{
    QString points;
    appendPolygonPoints(points, path, graphic, code);
    return points;
}

// ---------------------------------------------------------------- text

void DLCodeSVGText::appendText(QString& text, const DLPathGraphic& graphic, DLCodeSVG& code)
{
    if (!graphic.supportsText() || !graphic.hasTextContent())
        return;

    // The shape's own layout, as the renderer draws it: wrapped to the text
    // rect's width, y down from the text rect's top.
    const platform::TextLayout layout = graphic.textLayout();
    const auto& lines = layout.lineFragments();
    const platform::Rect shapeRect = graphic.rectInShapeSpace();
    const platform::Rect outer = DLCodeSVG::rectInOutermostSpace(graphic);
    // The text rect is given in shape space, so it is moved by the distance between the shape's
    // rect in both spaces. With shape origins (0,0) and (100,50), a text origin of (5,5) becomes
    // (105,55).
    platform::Rect textRect = graphic.textRect();
    textRect.origin.x += outer.origin.x - shapeRect.origin.x;
    textRect.origin.y += outer.origin.y - shapeRect.origin.y;

    // The text stops at the edges of its rect and of the shape, as the
    // canvas draws it: a clip of that rectangle in the text's own space.
    const platform::Rect clip = textRect.intersected(outer);
    // The identifier is registered as it is and escaped when written. Declaration and reference
    // both escape the same string, which keeps them equal.
    const QString clipIdentifier = code.identifierOfThing(&graphic) + QStringLiteral("-text-clip");
    code.registerIdentifier(clipIdentifier);
    // The clip's rect carries no transform. Its coordinates are read in the user space of the text
    // element that refers to it, which already includes the transform added below; repeating it
    // here would apply it twice.
    text += QLatin1String("<clipPath id=\"");
    DLCodeSVGStyle::appendEscapedAttribute(text, clipIdentifier);
    text += QLatin1String("\"><rect x=\"");
    code.appendSvgX(text, clip.minX(), graphic);
    text += QLatin1String("\" y=\"");
    code.appendSvgY(text, clip.maxY(), graphic);
    text += QLatin1String("\" width=\"");
    // SVG rejects a negative width or height, so both are held at 0 or more. At 0 the clip hides
    // the text entirely.
    text += code.prettyFloat2(std::max(clip.size.width, 0.0));
    text += QLatin1String("\" height=\"");
    text += code.prettyFloat2(std::max(clip.size.height, 0.0));
    text += QLatin1String("\" /></clipPath>");

    text += QLatin1String("<text ");
    DLCodeSVGStyle::appendStyleForText(text, graphic, code);
    text += QLatin1String(" clip-path=\"url(#");
    DLCodeSVGStyle::appendEscapedAttribute(text, clipIdentifier);
    text += QLatin1String(")\"");
    // The top-left corner of the text rect in the y-up model. Layout positions count down from the
    // top, so they are subtracted from baseY, while x positions are added to baseX.
    const double baseX = textRect.origin.x;
    const double baseY = textRect.origin.y + textRect.size.height;
    // From the layout in hand: the shape's own offset would lay the text
    // out a second time.
    const double verticalOffset = graphic.verticalAlignmentOffset(layout);
    const QString& string = graphic.text();
    // 1 is right-aligned, 2 centred and 3 justified; other values use SVG's default anchor at the
    // start.
    const quint64 alignment = graphic.horizontalAlignment();

    // Only a starting position: each tspan below sets its own x and y.
    if (!string.isEmpty() && !lines.empty()) {
        text += QLatin1String(" x=\"");
        code.appendSvgX(text, lines.front().usedRect.origin.x + baseX, graphic);
        text += QLatin1String("\" y=\"");
        code.appendSvgY(text, baseY - lines.front().rect.origin.y, graphic);
        text += QLatin1Char('"');
    }
    code.appendTransformationParameterForGraphic(text, graphic);
    // SVG stretches no line: justified text is drawn from each line's left
    // end, as natural text is (the lines' own direction places it).
    if (alignment == 3)
        code.addWarningWithMessage(QStringLiteral("SVG does not support justified text"), affectedGraphic(graphic), true);
    if (alignment == 1)
        text += QLatin1String(" text-anchor=\"end\"");
    else if (alignment == 2)
        text += QLatin1String(" text-anchor=\"middle\"");
    text += QLatin1Char('>');
    if (!string.isEmpty()) {
        for (const platform::LineFragment& line : lines) {
            QString lineText = string.mid(line.characterRange.location, line.characterRange.length);
            // Line breaks end lines; the blanks where a line wraps are not
            // drawn, and would shift an end or middle anchor.
            while (!lineText.isEmpty() && lineText.back().isSpace())
                lineText.chop(1);
            // A blank line writes no tspan. The lines after it don't move, because their y is
            // absolute and not counted from the line before.
            if (lineText.isEmpty())
                continue;
            // The x must be the point the text-anchor above refers to. For a line rect starting at
            // 10 and 200 wide, that is 10 for the start, 210 for the end and 110 for the middle.
            double x = line.rect.origin.x;
            if (alignment == 1)
                x = line.rect.origin.x + line.rect.size.width;
            else if (alignment == 2)
                x = line.rect.origin.x + line.rect.size.width / 2;
            text += QLatin1String("<tspan x=\"");
            code.appendSvgX(text, x + baseX, graphic);
            text += QLatin1String("\" y=\"");
            // Subtracting the vertical offset moves the text down in the y-up model: baseY 100,
            // baseline 12 and offset 20 give 68, written as -68 before any shift. All lines get
            // the same offset, so their spacing stays as laid out.
            code.appendSvgY(text, baseY - line.baseline - verticalOffset, graphic);
            text += QLatin1String("\">");
            text += foundation::sanitizedLiteralStringForSVG(lineText);
            text += QLatin1String("</tspan>");
        }
    }
    text += QLatin1String("</text>");
}
