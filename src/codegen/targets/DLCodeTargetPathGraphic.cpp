/*
 * Writes the code that paints a path graphic: fill, then stroke, then text, as far as the paint
 * plan asks for each. The fill and stroke lines only name the path variable, so its declaration
 * must already stand ahead of them in the generated code; the clip function writes that
 * declaration itself. The blocks get their expressions from visitors and share the generator,
 * whose indentation and requests for the context or a rectangle they change as they go. The small
 * statement builders spell one path operation per language, and the typesetter functions measure
 * text to correct its position on macOS.
 */
#include "codegen/targets/DLCodeTargetPathGraphic.h"

#include "codegen/DLCodeCasts.h"
#include "codegen/DLCodeProcedural.h"
#include "codegen/targets/DLCodeObjectiveC.h"
#include "codegen/targets/DLCodeOSXObjectiveC.h"
#include "codegen/targets/DLCodeSwift.h"
#include "codegen/targets/DLCodeTargetContainers.h"
#include "foundation/BezierPathAdditions.h"
#include "model/graphics/DLDrawingPlan.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/TextLayout.h"
#include "codegen/targets/DLCodeTargetLines.h"

#include <QStringBuilder>

#include <cmath>

namespace codegen {

namespace {

using codegen::targetlines::lineOf;

const DLVariable* variableOf(const DLGraphic& graphic, const QString& property, DLCodeProcedural& code)
{
    return DLCodeProcedural_Graphic::itemVariableForProperty(graphic, property, code);
}

// The shadow and its visitor, for one of the graphic's shadow properties.
struct ShadowUse {
    // Null when the property holds no shadow; otherwise it shares ownership with the library item.
    std::shared_ptr<DLShadow> shadow;
    // Not owned, and set even when there is no shadow, so callers need no null check before using
    // it.
    DLCodeProcedural_Shadow* visitor;
    const DLVariable* variable;
};

// Turns the library item of a shadow property into a typed shadow, the visitor that writes it and
// the variable for that property. An item that is missing or of another type leaves the shadow
// null and selects the general shadow visitor.
ShadowUse shadowUse(const DLGraphic& graphic, const std::shared_ptr<DLLibraryItem>& item, const QString& property,
                    DLCodeProcedural& code)
{
    // Most graphics have no shadow item, or a colour where a binding left one.
    DLShadow* const cast = DLMemoizedDowncast<DLShadow>(item.get());
    // This constructor shares the item's reference count and only stores the cast pointer. Making
    // a new owner from the raw pointer would delete the shadow twice.
    const std::shared_ptr<DLShadow> shadow = cast ? std::shared_ptr<DLShadow>(item, cast) : nullptr;
    DLCodeProcedural_Shadow* visitor = shadow ? &visitorOf<DLCodeProcedural_Shadow>(*shadow, code)
                                              : &proceduralVisitor<DLCodeProcedural_Shadow>();
    return {shadow, visitor, variableOf(graphic, property, code)};
}

// Without a colour (a gradient or an image set as a stroke or text colour)
// the target's own colour visitor writes the missing colour, as the canvas
// draws it.
DLCodeProcedural_Color& colorVisitorOf(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code)
{
    if (color)
        return visitorOf<DLCodeProcedural_Color>(*color, code);
    // With no colour object to ask, the visitor is looked up by the model class name. If that
    // finds nothing of the right type, the general colour visitor stands in, so a valid reference
    // comes back in either case.
    auto* visitor =
        dynamic_cast<DLCodeProcedural_Color*>(code.codeGenClassOfModelClassNamed(DLColor::staticClassInfo().name()));
    return visitor ? *visitor : proceduralVisitor<DLCodeProcedural_Color>();
}

// Gives the statement that switches a path to the even-odd rule. Callers write it only for a
// winding rule other than 0, since a new path starts with the non-zero rule.
QString windingRuleLine(const QString& path, const TargetFlavor& flavor)
{
    if (flavor.csharp)
        return QStringLiteral("%1.UsesEvenOddFillRule = true;").arg(path);
    if (flavor.swift)
        return flavor.iOS ? QStringLiteral("%1.usesEvenOddFillRule = true").arg(path)
                          : QStringLiteral("%1.windingRule = .evenOddWindingRule").arg(path);
    return flavor.iOS ? QStringLiteral("%1.usesEvenOddFillRule = YES;").arg(path)
                      : QStringLiteral("%1.windingRule = NSEvenOddWindingRule;").arg(path);
}

// The clip to the path of the graphic with the identifier: joined, not
// filled in with arg(), as every gradient fill of the iOS targets clips.
QString addClipLineOfIdentifier(const QString& identifier, const TargetFlavor& flavor)
{
    const QLatin1String path("Path");
    if (flavor.csharp)
        return identifier % path % QLatin1String(".AddClip();");
    if (flavor.swift)
        return identifier % path % QLatin1String(".addClip()");
    return QLatin1Char('[') % identifier % path % QLatin1String(" addClip];");
}

// Table of the cap and join names; 0 writes no line.
QString lineStyleName(quint64 value, bool cap, const TargetFlavor& flavor)
{
    // Callers skip 0, so what arrives here is meant to be 1 or 2. Any other value gives a marker
    // text in the place of the name.
    if (value != 1 && value != 2)
        return marker(cap ? "LineCapStyleCodeGenError" : "LineJoinStyleCodeGenError");
    // 1 is round for caps and joins alike; 2 is square for a cap and bevel for a join.
    const bool round = value == 1;
    if (flavor.csharp) {
        if (cap)
            return round ? QStringLiteral("CGLineCap.Round") : QStringLiteral("CGLineCap.Square");
        return round ? QStringLiteral("CGLineJoin.Round") : QStringLiteral("CGLineJoin.Bevel");
    }
    // Swift names come back without the leading dot, which strokeBlock adds; "round" becomes
    // ".round" there.
    if (flavor.swift && flavor.iOS)
        return round ? QStringLiteral("round") : cap ? QStringLiteral("square") : QStringLiteral("bevel");
    if (flavor.swift) {
        if (cap)
            return round ? QStringLiteral("roundLineCapStyle") : QStringLiteral("squareLineCapStyle");
        return round ? QStringLiteral("roundLineJoinStyle") : QStringLiteral("bevelLineJoinStyle");
    }
    if (flavor.iOS) {
        if (cap)
            return round ? QStringLiteral("kCGLineCapRound") : QStringLiteral("kCGLineCapSquare");
        return round ? QStringLiteral("kCGLineJoinRound") : QStringLiteral("kCGLineJoinBevel");
    }
    if (cap)
        return round ? QStringLiteral("NSRoundLineCapStyle") : QStringLiteral("NSSquareLineCapStyle");
    return round ? QStringLiteral("NSRoundLineJoinStyle") : QStringLiteral("NSBevelLineJoinStyle");
}

// "<path>.<property> = <value>" in the language: C# members are
// capitalised, the C family's statements end in a semicolon.
QString pathPropertyLine(const QString& path, const char* property, const QString& value, const TargetFlavor& flavor)
{
    QString name = QLatin1String(property);
    // "lineWidth" becomes "LineWidth". The name must not be empty, since its first character is
    // replaced.
    if (flavor.csharp)
        name[0] = name[0].toUpper();
    return QStringLiteral("%1.%2 = %3").arg(path, name, value) + (flavor.swift ? QString() : QStringLiteral(";"));
}

// "<path>.fill()" and its kin: a message without arguments sent to the path.
// The line that fills or strokes the path ("[ovalPath fill];" in the
// target's syntax) of the graphic with the identifier, appended straight to
// the text: every painted path writes one, most without any other use of
// the path's name.
void appendPathCallLine(QString& text, const QString& identifier, const char* method, const DLCodeProcedural& code,
                        const TargetFlavor& flavor)
{
    const QLatin1String name(method);
    const QLatin1String path("Path");
    // For the identifier "star" and the method "fill" this gives "starPath.Fill();", with the
    // first letter raised and the rest joined on. The method name must therefore have at least one
    // character.
    if (flavor.csharp)
        text += code.indentString() % identifier % path % QLatin1Char('.') % QChar(name.front()).toUpper()
            % name.sliced(1) % QLatin1String("();\n");
    else if (flavor.swift)
        text += code.indentString() % identifier % path % QLatin1Char('.') % name % QLatin1String("()\n");
    else
        text += code.indentString() % QLatin1Char('[') % identifier % path % QLatin1Char(' ') % name
            % QLatin1String("];\n");
}

// Writes the fill from the outside in: the outer shadow is set first, then the winding rule, then
// the colour, gradient or image, then the inner shadow, and last the suffix that ends the outer
// shadow. The plan decides which of these appear.
QString fillBlock(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic, DLPathGraphic& p,
                  const DLPathPaintPlan& plan, DLCodeProcedural& code, const TargetFlavor& flavor)
{
    using FillKind = DLPathPaintPlan::FillKind;
    // The lines that name the path join "Path" to the identifier themselves.
    const QString identifier = p.identifier();
    // The plan's flag decides whether the outer shadow is written, not the presence of a shadow
    // item; prefix and suffix both test this same flag and so stay paired.
    const bool outerShadow = plan.fillOuterShadow;
    const ShadowUse outer = shadowUse(p, p.fillOuterShadow(), QStringLiteral("fillOuterShadow"), code);
    // Room for the few lines of a plain fill, made once.
    QString text;
    text.reserve(256);
    if (outerShadow)
        text += outer.visitor->usagePrefixOfShadow(outer.shadow, code)
            + outer.visitor->setShadow(outer.shadow, outer.variable, code);
    // The path reads its rule when it fills or clips, so this line has to come before either.
    if (p.windingRule() != 0)
        text += lineOf(windingRuleLine(identifier + QStringLiteral("Path"), flavor), code);

    const auto fill = p.fill();
    // The fill's own layer takes no options in C#, written as null.
    const QString layerBegin = flavor.csharp ? QStringLiteral("context.BeginTransparencyLayer(null);")
                                             : beginTransparencyLayerStatement(flavor);
    const QString layerEnd = endTransparencyLayerStatement(flavor);
    if (plan.fillKind == FillKind::Color) {
        // The cast is unchecked and relies on the plan having been made from this same graphic,
        // where the fill kind says that the item is a colour.
        const auto color = std::static_pointer_cast<DLColor>(fill);
        text += colorVisitorOf(color, code).setFillOfColor(color, variableOf(p, QStringLiteral("fill"), code), code);
        appendPathCallLine(text, identifier, "fill", code, flavor);
    } else if (plan.fillKind == FillKind::Gradient) {
        // A lambda, because the gradient text must be made at its place among the other lines:
        // making it may call on the generator. A gradient type other than 0, 1 or 2 gives no text,
        // though the lines around it are still written.
        const auto gradientCode = [&] {
            switch (p.fillGradientType()) {
            case 1: return visitor.drawingCodeForRadialGradientOfGraphic(graphic, code);
            case 0: return visitor.drawingCodeForAngleGradientOfGraphic(graphic, code);
            case 2: return visitor.drawingCodeForTwoPointGradientOfGraphic(graphic, code);
            default: return QString();
            }
        };
        if (!flavor.iOS) {
            // The macOS gradient code clips and keeps the state itself.
            if (outerShadow) {
                // The layer statements work on the drawing context, so it is requested before the
                // first of them.
                code.requestCGContext();
                text += lineOf(layerBegin, code);
            }
            // With an outer shadow the gradient is drawn inside a transparency layer, so the
            // shadow falls from the finished result and not from each drawing step.
            text += gradientCode();
            if (outerShadow)
                text += lineOf(layerEnd, code);
        } else {
            // Both ways through this branch act on the graphics state, so the context is requested
            // once for the two of them.
            code.requestCGContext();
            if (outerShadow)
                text += lineOf(layerBegin, code);
            else
                text += lineOf(code.saveGraphicsState(), code);
            // A gradient is not bounded by the path on its own. The clip limits it to the shape
            // and must follow the save or the start of the layer, so that it ends with them.
            text += lineOf(addClipLineOfIdentifier(identifier, flavor), code);
            text += gradientCode();
            // The same flag as at the start picks the closing line, so a layer end meets a layer
            // begin and a restore meets a save.
            text += lineOf(outerShadow ? layerEnd : code.restoreGraphicsState(), code);
        }
    } else if (plan.fillKind == FillKind::Image) {
        // On iOS the shadow falls from the image as a whole; the macOS
        // pattern code opens its own layer where it needs one.
        const bool layer = flavor.iOS && outerShadow;
        // The same condition is tested again after the image code, which keeps the begin and end
        // of the layer paired.
        if (layer) {
            code.requestCGContext();
            text += lineOf(layerBegin, code);
        }
        // 0 draws a single image, 1 repeats it fixed to the shape, and any other value repeats it
        // fixed to the background.
        switch (p.fillPatternType()) {
        case 0: text += visitor.drawingCodeForSingleImageOfGraphic(graphic, code); break;
        case 1: text += visitor.drawingCodeForImageFillOfGraphicFixedToShape(graphic, code); break;
        default: text += visitor.drawingCodeForImageFillOfGraphicFixedToBackground(graphic, code); break;
        }
        if (layer)
            text += lineOf(layerEnd, code);
    }

    // Comes after the fill, which would otherwise paint over it, and before the suffix that ends
    // the outer shadow.
    if (plan.fillInnerShadow) {
        const ShadowUse inner = shadowUse(p, p.fillInnerShadow(), QStringLiteral("fillInnerShadow"), code);
        text += inner.visitor->usageOfShadowAsInnerShadowForGraphic(inner.shadow, inner.variable, graphic, code);
    }
    if (outerShadow)
        text += outer.visitor->usageSuffixOfShadow(outer.shadow, code) + QLatin1Char('\n');
    return text;
}

// Sets the shadow, colour and line properties first and strokes afterwards, because the path and
// the context use whatever values hold at the moment of the stroke. A dash kept by the context is
// undone right after it.
QString strokeBlock(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                    DLPathGraphic& p, const DLPathPaintPlan& plan, DLCodeProcedural& code, const TargetFlavor& flavor)
{
    const QString identifier = p.identifier();
    const QString path = identifier + QStringLiteral("Path");
    const bool shadowSet = plan.strokeShadow;
    const ShadowUse shadow = shadowUse(p, p.strokeShadow(), QStringLiteral("strokeShadow"), code);
    QString text;
    if (shadowSet)
        text += shadow.visitor->usagePrefixOfShadow(shadow.shadow, code)
            + shadow.visitor->setShadow(shadow.shadow, shadow.variable, code);
    // The stroke colour property can hold a gradient or an image. The cast then gives null, and
    // the colour visitor writes its substitute.
    const auto color = std::dynamic_pointer_cast<DLColor>(p.strokeColor());
    text += colorVisitorOf(color, code).setStrokeOfColor(color, variableOf(p, QStringLiteral("strokeColor"), code), code);
    // The width is written for each stroke, since its expression may name a variable; the
    // properties below appear only when they differ from the default.
    text += lineOf(pathPropertyLine(path, "lineWidth", visitor.usageExpressionForStrokeWidthOfGraphic(graphic, code), flavor),
                   code);
    // Only the default of exactly 10 is left out; not a number differs too.
    if (!(p.miterLimit() == 10))
        text += lineOf(pathPropertyLine(path, "miterLimit", code.prettyFloat2(p.miterLimit()), flavor), code);
    // Swift enum members need a leading dot, and the other languages use the full constant name.
    // The dot goes in front of whatever lineStyleName returns, a marker included.
    const QString member = flavor.swift ? QStringLiteral(".") : QString();
    if (p.lineCapStyle() != 0)
        text += lineOf(pathPropertyLine(path, "lineCapStyle", member + lineStyleName(p.lineCapStyle(), true, flavor), flavor),
                       code);
    if (p.lineJoinStyle() != 0)
        text += lineOf(pathPropertyLine(path, "lineJoinStyle", member + lineStyleName(p.lineJoinStyle(), false, flavor), flavor),
                       code);
    const bool dashed = p.hasStrokePattern();
    if (dashed) {
        // Dash and gap are the two pattern lengths and the third expression is the phase. Calls on
        // a path take the phase last, calls on a context take it first: 4, 2 and phase 1 give
        // "count: 2 phase: 1" in one and "SetLineDash(1, ...)" in the other.
        const QString d = visitor.usageExpressionForStrokePatternDashOfGraphic(graphic, code);
        const QString g = visitor.usageExpressionForStrokePatternGapOfGraphic(graphic, code);
        const QString h = visitor.usageExpressionForStrokePatternPhaseOfGraphic(graphic, code);
        if (flavor.csharp) {
            // The context keeps the dash: it is undone with the state.
            const QString pattern = p.identifier() + QStringLiteral("Pattern");
            text += lineOf(code.saveGraphicsState(), code);
            text += lineOf(code.declarationOfVariableWithIdentifier(pattern, QStringLiteral("var"),
                                                                    QStringLiteral("new nfloat[] { %1, %2 }").arg(d, g)),
                           code);
            code.requestCGContext();
            text += lineOf(QStringLiteral("context.SetLineDash(%1, %2);").arg(h, pattern), code);
        } else if (!flavor.swift) {
            // Here the path object itself keeps the pattern, so no save and restore are needed
            // around the stroke.
            text += lineOf(QStringLiteral("[%1 setLineDash: (CGFloat[]){%2, %3} count: 2 phase: %4];").arg(path, d, g, h),
                           code);
        } else if (!flavor.iOS) {
            text += lineOf(QStringLiteral("%1.setLineDash([%2, %3], count: 2, phase: %4)").arg(path, d, g, h), code);
        } else {
            // The context keeps the dash: it is undone with the state.
            code.requestCGContext();
            // The save must come before the dash is set; otherwise the restore would bring back a
            // dashed context and later strokes would be dashed as well.
            text += lineOf(code.saveGraphicsState(), code);
            text += lineOf(QStringLiteral("context.setLineDash(phase: %1, lengths: [%2, %3])").arg(h, d, g), code);
        }
    }
    appendPathCallLine(text, identifier, "stroke", code, flavor);
    // Must name exactly the branches above that saved the state. One restore too many or too few
    // would upset the state of the drawing code around it.
    if (dashed && ((flavor.swift && flavor.iOS) || flavor.csharp))
        text += lineOf(code.restoreGraphicsState(), code);
    // Closes what the shadow prefix opened, after the stroke has been drawn with the shadow on.
    if (shadowSet)
        text += shadow.visitor->usageSuffixOfShadow(shadow.shadow, code);
    return text;
}

QString alignmentLine(const QString& style, quint64 alignment, DLCodeProcedural& code, const TargetFlavor& flavor)
{
    // Documents written elsewhere carry justified (3) and natural (4)
    // alignment too, which every one of these text systems has.
    const int index = alignment <= 4 ? int(alignment) : -1;
    // The range is tested on the unsigned 64-bit value before it is narrowed, so a huge number
    // cannot wrap round to a valid index. Values above 4 give a line with a marker in place of the
    // alignment.
    if (index < 0)
        return QStringLiteral("%1.alignment = %2").arg(style, marker("TextAlignmentCodeGenError"));
    // The tables follow the model's order, in which right (1) comes before centre (2). The
    // platform's own numbering may differ, so names are written and never the number.
    static const char* const csharpNames[] = {"Left", "Right", "Center", "Justified", "Natural"};
    if (flavor.csharp)
        return QStringLiteral("%1.Alignment = UITextAlignment.%2;").arg(style, QLatin1String(csharpNames[index]));
    static const char* const swiftNames[] = {"left", "right", "center", "justified", "natural"};
    if (flavor.swift)
        return QStringLiteral("%1.alignment = .%2").arg(style, QLatin1String(swiftNames[index]));
    static const char* const modern[] = {"NSTextAlignmentLeft", "NSTextAlignmentRight", "NSTextAlignmentCenter",
                                         "NSTextAlignmentJustified", "NSTextAlignmentNatural"};
    static const char* const classic[] = {"NSLeftTextAlignment", "NSRightTextAlignment", "NSCenterTextAlignment",
                                          "NSJustifiedTextAlignment", "NSNaturalTextAlignment"};
    // The older constant names are used only for a macOS Objective-C generator that reports a
    // version below 120. If the cast fails, the modern names are used.
    const auto* osx = dynamic_cast<const DLCodeOSXObjectiveC*>(&code);
    const bool before1012 = !flavor.iOS && osx && osx->osxVersion() < 120;
    return QStringLiteral("%1.alignment = %2;").arg(style, QLatin1String(before1012 ? classic[index] : modern[index]));
}

// The drawing of the text in a rectangle.
QString drawTextLine(const QString& text, const QString& rect, const QString& attributes, const TargetFlavor& flavor)
{
    if (flavor.csharp)
        return QStringLiteral("new NSString(%1).DrawString(%2, %3);").arg(text, rect, attributes);
    return flavor.swift ? QStringLiteral("%1.draw(in: %2, withAttributes: %3)").arg(text, rect, attributes)
                        : QStringLiteral("[%1 drawInRect: %2 withAttributes: %3];").arg(text, rect, attributes);
}

// The macOS typesetter correction: how far the current typesetter places
// the text from where the compatible one does, as printed numbers.
struct TypesetterCorrection {
    // Both stay empty on iOS, where nothing reads them.
    QString dx;
    QString dy;
};

TypesetterCorrection typesetterCorrection(const DLPathGraphic& p, DLCodeProcedural& code)
{
    const platform::Size offset = typesetterOffset(p, code.isFlipped());
    // The share of the height difference that applies: all of it for vertical alignment 0, half
    // for 1 and none for the rest. A difference of 3 gives 3, 1.5 or 0. The horizontal part is
    // used in full.
    const double f = p.verticalAlignment() == 0 ? 1 : p.verticalAlignment() == 1 ? 0.5 : 0;
    return {code.prettyFloat2(offset.width), code.prettyFloat2(offset.height * f)};
}

// Writes the text in the order its variables depend on each other: content, shadow, style and
// attributes, rectangle, then the drawing itself. Text with vertical alignment 0 is drawn directly
// into its rectangle. Other alignments first measure the text, place a rectangle of that height
// and draw inside a clip.
QString textBlock(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic, DLPathGraphic& p,
                  const DLPathPaintPlan& plan, DLCodeProcedural& code, const TargetFlavor& flavor)
{
    const QString identifier = p.identifier();
    const QString attributes = identifier + QStringLiteral("FontAttributes");
    const QString style = identifier + QStringLiteral("Style");
    // The expression for the text. It may name the content variable that is declared below, so
    // that variable has to be written before the first line that uses this one.
    const QString x = visitor.usageExpressionForTextOfGraphic(graphic, code);
    const bool aligned = p.verticalAlignment() != 0;
    const bool bound = DLCodeProcedural_Graphic::isPropertyBound(p, QStringLiteral("text"));
    // The literal goes into a variable called "textContent". The braces give each text its own
    // scope, so two texts in one drawing do not declare the same name twice. Swift uses a name
    // with the identifier in it, and bound text needs no such variable.
    const bool braces = aligned && !bound && !flavor.swift;
    const bool innerShadow = plan.textInnerShadow;
    const bool outerShadow = plan.textOuterShadow;
    QString text;

    // Aligned text is used twice, to measure and to draw, so its literal is declared once. Bound
    // text already has an expression of its own.
    if (aligned && !bound) {
        const QString literal = visitor.sanitizedStringOfText(p.text(), code);
        if (braces) {
            text += lineOf(QStringLiteral("{"), code);
            // Paired with the dedent at the end of this function, which tests the same flag; a
            // return in between would leave the generator indented.
            code.indent();
            text += lineOf(code.declarationOfVariableWithIdentifier(
                               QStringLiteral("textContent"), code.pointerTypeFromType(QStringLiteral("NSString")), literal),
                           code);
        } else {
            text += lineOf(code.declarationOfVariableWithIdentifier(identifier + QStringLiteral("TextContent"),
                                                                    QStringLiteral("let"), literal),
                           code);
        }
    }
    // Requested before any expression for the frame is made. The clip below uses the name of the
    // rectangle variable when the text has no inset.
    code.requestRectForGraphic(graphic);
    const ShadowUse outer = shadowUse(p, p.textOuterShadow(), QStringLiteral("textOuterShadow"), code);
    if (outerShadow)
        text += outer.visitor->usagePrefixOfShadow(outer.shadow, code)
            + outer.visitor->setShadow(outer.shadow, outer.variable, code);
    const auto fontColor = std::dynamic_pointer_cast<DLColor>(p.fontColor());
    const DLVariable* fontColorVariable = variableOf(p, QStringLiteral("fontColor"), code);
    // Only the C# target sets the fill colour on its own; the others carry the colour in the
    // attributes alone.
    if (flavor.csharp)
        text += colorVisitorOf(fontColor, code).setFillOfColor(fontColor, fontColorVariable, code);

    // The text rectangle and its inset; C# declares the inset ahead of the
    // attributes, the others after them.
    QString t;
    // Names the rectangle to clip to: the frame's own variable, unless the text has an inset.
    QString clipName = identifier + QStringLiteral("Rect");
    // Works by side effect: it sets the rectangle expression and the clip name, and may append a
    // declaration. It must run exactly once per text, at the place where the declaration belongs.
    const auto insetRectangle = [&] {
        t = visitor.usageExpressionForFrameRectOfGraphic(graphic, code);
        // Insets under 0.001 in both directions count as none, so the frame is used as it is.
        if (std::abs(p.textInsetHorizontal()) < 0.001 && std::abs(p.textInsetVertical()) < 0.001)
            return;
        const double h = p.textInsetHorizontal();
        const double v = p.textInsetVertical();
        // Inflate grows a rectangle, so the insets are negated: 4 and 2 are written as -4 and -2.
        // The other languages have a call that insets and take the values as they are.
        if (flavor.csharp)
            t = QStringLiteral("CGRect.Inflate(%1, %2, %3)").arg(t, code.prettyFloat2(-h), code.prettyFloat2(-v));
        else if (flavor.swift)
            t = QStringLiteral("%1.insetBy(dx: %2, dy: %3)").arg(t, code.prettyFloat2(h), code.prettyFloat2(v));
        else
            t = QString::fromLatin1(flavor.iOS ? "CGRectInset(%1, %2, %3)" : "NSInsetRect(%1, %2, %3)")
                    .arg(t, code.prettyFloat2(h), code.prettyFloat2(v));
        clipName = identifier + QStringLiteral("Inset");
        // A variable is worth having only when the rectangle is used more than once. Plain text
        // keeps the expression inline, and the clip name set above then goes unused, as only
        // aligned text clips.
        if (aligned || innerShadow) {
            text += lineOf(code.declarationOfVariableWithIdentifier(
                               clipName, flavor.iOS ? QStringLiteral("CGRect") : QStringLiteral("NSRect"), t),
                           code);
            t = clipName;
        }
    };
    if (flavor.csharp)
        insetRectangle();

    // Paragraph style and attributes.
    if (flavor.swift || flavor.csharp) {
        text += lineOf(code.declarationOfVariableWithIdentifier(
                           style, flavor.csharp ? QStringLiteral("var") : QStringLiteral("let"),
                           flavor.csharp ? QStringLiteral("new NSMutableParagraphStyle()")
                                         : QStringLiteral("NSMutableParagraphStyle()")),
                       code);
    } else {
        const auto* objectiveC = dynamic_cast<const DLCodeObjectiveC*>(&code);
        const QString made = QStringLiteral("[[NSMutableParagraphStyle alloc] init]");
        // Without automatic reference counting the new style object is autoreleased, or the
        // generated code would leak it. A generator that fails the cast is treated as one without
        // it.
        const bool arc = objectiveC && objectiveC->usesAutomaticReferenceCounting();
        text += lineOf(code.declarationOfVariableWithIdentifier(
                           style, code.pointerTypeFromType(QStringLiteral("NSMutableParagraphStyle")),
                           arc ? made : QStringLiteral("[%1 autorelease]").arg(made)),
                       code);
    }
    text += lineOf(alignmentLine(style, p.horizontalAlignment(), code, flavor), code);
    // The font and colour expressions are made after the style line, just ahead of the attributes
    // that combine all three.
    const QString font = visitor.usageExpressionForFontOfGraphic(graphic, code);
    const QString color = colorVisitorOf(fontColor, code).usageExpressionOfColor(fontColor, fontColorVariable, code);
    if (flavor.csharp) {
        text += lineOf(code.declarationOfVariableWithIdentifier(
                           attributes, QStringLiteral("var"),
                           QStringLiteral("new UIStringAttributes { Font = %1, ForegroundColor = %2, ParagraphStyle = %3 }")
                               .arg(font, color, style)),
                       code);
    } else if (flavor.swift) {
        // This helper returns complete, indented lines, so they are not passed through lineOf.
        text += swiftTextAttributesDeclaration(attributes, font, color, style, code);
    } else {
        text += lineOf(code.declarationOfVariableWithIdentifier(
                           attributes, code.pointerTypeFromType(QStringLiteral("NSDictionary")),
                           QStringLiteral("@{NSFontAttributeName: %1, NSForegroundColorAttributeName: %2, "
                                          "NSParagraphStyleAttributeName: %3}")
                               .arg(font, color, style)),
                       code);
    }
    if (!flavor.csharp) {
        text += QLatin1Char('\n');
        insetRectangle();
    }

    // On macOS the typesetter correction.
    TypesetterCorrection correction;
    // Measured when the code is generated, with the model's present text, and written out as fixed
    // numbers.
    if (!flavor.iOS)
        correction = typesetterCorrection(p, code);
    // Wraps a rectangle just before drawing. The measurement and the clip use the uncorrected one.
    const auto corrected = [&](const QString& rect) {
        if (flavor.iOS)
            return rect;
        return flavor.swift ? QStringLiteral("%1.offsetBy(dx: %2, dy: %3)").arg(rect, correction.dx, correction.dy)
                            : QStringLiteral("NSOffsetRect(%1, %2, %3)").arg(rect, correction.dx, correction.dy);
    };

    // Nothing has to be measured, as the text starts at the top of its rectangle.
    if (!aligned) {
        text += lineOf(drawTextLine(x, corrected(t), attributes, flavor), code);
    } else {
        const QString height = identifier + QStringLiteral("TextHeight");
        // Builds the expression that measures the text at the width of the rectangle. On iOS and
        // in Swift the height is unlimited, so lines wrap at the width and the full height is
        // returned.
        QString measure;
        if (flavor.csharp) {
            measure = QStringLiteral("new NSString(%1).GetBoundingRect(%2, NSStringDrawingOptions.UsesLineFragmentOrigin, "
                                     "%3, null)")
                          .arg(x,
                               code.sizeFromExpressionX(code.widthRectAccessorFromExpression(t),
                                                        QStringLiteral("nfloat.MaxValue")),
                               attributes);
        } else if (flavor.swift) {
            measure = QString::fromLatin1(flavor.iOS
                                         ? "%1.boundingRect(with: %2, options: .usesLineFragmentOrigin, attributes: %3, context: nil)"
                                         : "%1.boundingRect(with: %2, options: .usesLineFragmentOrigin, attributes: %3)")
                          .arg(x,
                               code.sizeFromExpressionX(code.widthRectAccessorFromExpression(t),
                                                        QStringLiteral("CGFloat.infinity")),
                               attributes);
        } else if (flavor.iOS) {
            measure = QStringLiteral("[%1 boundingRectWithSize: %2 options: NSStringDrawingUsesLineFragmentOrigin "
                                     "attributes: %3 context: nil]")
                          .arg(x, code.sizeFromExpressionX(code.widthRectAccessorFromExpression(t), QStringLiteral("INFINITY")),
                               attributes);
        } else {
            // This form passes the size of the rectangle itself, where the others build a size
            // with an unlimited height.
            measure = QStringLiteral("[%1 boundingRectWithSize: %2.size options: NSStringDrawingUsesLineFragmentOrigin "
                                     "attributes: %3]")
                          .arg(x, t, attributes);
        }
        text += lineOf(code.declarationOfVariableWithIdentifier(height, QStringLiteral("CGFloat"),
                                                                code.heightRectAccessorFromExpression(measure)),
                       code);

        const QString frameHeight = code.heightRectAccessorFromExpression(t);
        const QString two = code.prettyFloat2(2);
        const qint64 alignment = p.verticalAlignment();
        QString offset;
        // On macOS, a frame height of 100 and a text height of 20 give an offset of (100 - 20) / 2
        // = 40 for the centre and 80 for the bottom of a flipped drawing. Without flipping the
        // smallest y is already the bottom, so bottom alignment leaves the offset empty.
        if (!flavor.iOS) {
            const QString difference = QStringLiteral("%1 - %2").arg(frameHeight, height);
            if (alignment == 1)
                offset = QStringLiteral("(%1) / %2").arg(difference, two);
            else if (alignment == 2 && code.isFlipped())
                offset = difference;
        } else {
            const QString difference = code.isFlipped() ? QStringLiteral("%1 - %2").arg(frameHeight, height)
                                                        : QStringLiteral("%1 - %2").arg(height, frameHeight);
            if (alignment == 1)
                offset = QStringLiteral("(%1) / %2").arg(difference, two);
            else if (alignment == 2 || flavor.csharp)
                offset = difference;
        }
        const QString minY = code.minYFromExpression(t);
        // With no offset the y value is the smallest y alone, which avoids a "+" with nothing
        // after it.
        const QString y = offset.isEmpty() ? minY : QStringLiteral("%1 + %2").arg(minY, offset);
        // Only the vertical position and the height change; the text keeps the left edge and the
        // width of its rectangle.
        QString textRect = code.rectFromExpressionsX(code.minXFromExpression(t), y,
                                                     code.widthRectAccessorFromExpression(t), height);
        // macOS wraps the rectangle in the typesetter correction and so gives it a name first. iOS
        // names it only when there is an inner shadow and writes it inline otherwise.
        if (!flavor.iOS || innerShadow) {
            const QString name = identifier + QStringLiteral("TextRect");
            text += lineOf(code.declarationOfVariableWithIdentifier(
                               name, flavor.iOS ? QStringLiteral("CGRect") : QStringLiteral("NSRect"), textRect),
                           code);
            textRect = name;
        }
        // Text taller than its frame is cut off at the clip. The save has to precede the clip and
        // the restore follow the drawing, or the clip would also limit everything drawn later.
        text += lineOf(code.saveGraphicsState(), code);
        text += lineOf(clipToRectVariable(clipName, code, flavor), code);
        // The correction is applied to the text rectangle after the clip is set, so it moves the
        // text but not the clip.
        text += lineOf(drawTextLine(x, corrected(textRect), attributes, flavor), code);
        text += lineOf(code.restoreGraphicsState(), code);
    }

    if (innerShadow) {
        // Comes after the text because the inner shadow is drawn over it, and ahead of the suffix
        // that ends the outer shadow.
        const ShadowUse inner = shadowUse(p, p.textInnerShadow(), QStringLiteral("textInnerShadow"), code);
        const QString shadowText =
            inner.visitor->usageOfShadowAsInnerShadowForTextInGraphic(inner.shadow, inner.variable, graphic, code);
        // The C# shadow visitor writes whole lines.
        text += flavor.csharp ? shadowText : lineOf(shadowText, code);
    }
    if (outerShadow)
        text += outer.visitor->usageSuffixOfShadow(outer.shadow, code) + QLatin1Char('\n');
    // The brace closes last, so that the shadow lines above are still in the scope of the content
    // variable.
    if (braces) {
        code.dedent();
        text += lineOf(QStringLiteral("}"), code);
    }
    return text;
}

} // namespace

// Entry point for painting. The plan is made once and passed to each block, so they all decide
// from the same state, and the order of the blocks puts the stroke over the fill and the text over
// both. A graphic without a path gives an empty string.
QString pathGraphicDrawing(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                           DLCodeProcedural& code, const TargetFlavor& flavor)
{
    auto* p = DLMemoizedDowncast<DLPathGraphic>(graphic.get());
    if (!p)
        return QString();
    QString text;
    const DLPathPaintPlan plan = DLPathPaintPlanOf(*p);
    if (plan.fill)
        text += fillBlock(visitor, graphic, *p, plan, code, flavor);
    if (plan.stroke)
        text += strokeBlock(visitor, graphic, *p, plan, code, flavor);
    // The title of an iOS control stands in for the control's own text.
    const bool template_ = flavor.iOS && code.templateTextGraphicForControl() == graphic;
    if (plan.text && !template_)
        text += textBlock(visitor, graphic, *p, plan, code, flavor);
    return text;
}

// Declares the path, adjusts it and clips to it, without painting. Unlike the drawing function it
// needs no earlier declaration of the path variable.
QString pathGraphicClip(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                        DLCodeProcedural& code, const TargetFlavor& flavor)
{
    auto* p = DLMemoizedDowncast<DLPathGraphic>(graphic.get());
    if (!p)
        return QString();
    // The outline depends on the type of the shape, so the graphic's own visitor is looked up,
    // with the visitor passed in handed over as a third argument.
    auto& own = visitorOf<DLCodeProcedural_PathGraphic>(*graphic, code, visitor);
    const QString path = p->identifier() + QStringLiteral("Path");
    QString text = own.bezierPathDeclarationOfGraphic(graphic, code);
    // Must stand before the clip, which uses the rule in force at that moment.
    if (p->windingRule() != 0)
        text += lineOf(windingRuleLine(path, flavor), code);
    // A graphic whose key is in the set of groups optimised away gets no transform here, even if
    // it would need one.
    if (p->needsTransformation() && !code.groupsOptimizedAway().contains(p->key())) {
        // Writes the variable that the next lines name by joining "Transformation" to the
        // identifier. The transform goes to the path and not to the context, so whatever is drawn
        // inside the clip keeps its own coordinates.
        text += own.declareAffineTransformForGraphic(graphic, code);
        const QString transform = p->identifier() + QStringLiteral("Transformation");
        QString apply;
        if (flavor.csharp)
            apply = QStringLiteral("%1.ApplyTransform(%2);");
        else if (flavor.swift)
            apply = flavor.iOS ? QStringLiteral("%1.apply(%2)") : QStringLiteral("%1.transform(using: %2)");
        else
            apply = flavor.iOS ? QStringLiteral("[%1 applyTransform: %2];")
                               : QStringLiteral("[%1 transformUsingAffineTransform: %2];");
        text += lineOf(apply.arg(path, transform), code);
    }
    return text + lineOf(addClipLineOfIdentifier(p->identifier(), flavor), code);
}

// Gives the Swift expression for a text: the variable's when the property is bound, otherwise the
// common one. The name made here for a literal must match the constant that textBlock declares,
// the identifier followed by "TextContent".
QString swiftTextExpression(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                            DLCodeProcedural& code)
{
    const QString property = QStringLiteral("text");
    if (graphic && DLCodeProcedural_Graphic::isPropertyBound(*graphic, property))
        return visitor.usageExpressionForVariableProperty(property, *graphic, code);
    // The qualified name bypasses the virtual call, so an override that calls this function does
    // not end up calling itself.
    const QString common = visitor.DLCodeProcedural_PathGraphic::usageExpressionForTextOfGraphic(graphic, code);
    // Swift has no braces to keep one "textContent" per text apart.
    if (graphic && common == QLatin1String("textContent"))
        return graphic->identifier() + QStringLiteral("TextContent");
    // For a graphic "label" the common name "textContent" has become "labelTextContent" above; any
    // other expression passes through as it is, and so does everything for a null graphic.
    return common;
}

QString sanitizedTextLiteral(const QString& text, DLCodeProcedural& code)
{
    // The generator's literal is the language's.
    return code.sanitizedStringExpressionForString(text);
}

// Returns the bare statement without indentation or line break, which callers have to add.
QString bezierPathVariableDeclaration(const QString& identifier, DLCodeProcedural& code, const TargetFlavor& flavor)
{
    if (flavor.csharp)
        return code.declarationOfVariableWithIdentifier(identifier, QStringLiteral("var"), QStringLiteral("new UIBezierPath()"));
    if (flavor.swift)
        return code.declarationOfVariableWithIdentifier(
            identifier, QStringLiteral("let"), flavor.iOS ? QStringLiteral("UIBezierPath()") : QStringLiteral("NSBezierPath()"));
    const QString className = flavor.iOS ? QStringLiteral("UIBezierPath") : QStringLiteral("NSBezierPath");
    return code.declarationOfVariableWithIdentifier(identifier, code.pointerTypeFromType(className),
                                                    QStringLiteral("[%1 bezierPath]").arg(className));
}

// This and the next three functions return one statement without indentation or line break, ready
// for lineOf. The first argument is the point, although the path's name comes first in the text.
QString moveToStatement(const QString& point, const QString& identifier, const TargetFlavor& flavor)
{
    if (flavor.csharp)
        return QStringLiteral("%1.MoveTo(%2);").arg(identifier, point);
    return (flavor.swift ? QStringLiteral("%1.move(to: %2)") : QStringLiteral("[%1 moveToPoint: %2];"))
        .arg(identifier, point);
}

QString lineToStatement(const QString& point, const QString& identifier, const TargetFlavor& flavor)
{
    if (flavor.csharp)
        return QStringLiteral("%1.AddLineTo(%2);").arg(identifier, point);
    // The two platforms name the call differently in both languages: "addLine" against "line" in
    // Swift, "addLineToPoint" against "lineToPoint" in Objective-C.
    if (flavor.swift)
        return (flavor.iOS ? QStringLiteral("%1.addLine(to: %2)") : QStringLiteral("%1.line(to: %2)")).arg(identifier, point);
    return (flavor.iOS ? QStringLiteral("[%1 addLineToPoint: %2];") : QStringLiteral("[%1 lineToPoint: %2];"))
        .arg(identifier, point);
}

// The end point comes first and the two control points follow, in the parameters as in each of the
// generated calls.
QString curveToStatement(const QString& point, const QString& control1, const QString& control2,
                         const QString& identifier, const TargetFlavor& flavor)
{
    QString format;
    if (flavor.csharp)
        format = QStringLiteral("%1.AddCurveToPoint(%2, %3, %4);");
    else if (flavor.swift)
        format = flavor.iOS ? QStringLiteral("%1.addCurve(to: %2, controlPoint1: %3, controlPoint2: %4)")
                            : QStringLiteral("%1.curve(to: %2, controlPoint1: %3, controlPoint2: %4)");
    else
        format = flavor.iOS ? QStringLiteral("[%1 addCurveToPoint: %2 controlPoint1: %3 controlPoint2: %4];")
                            : QStringLiteral("[%1 curveToPoint: %2 controlPoint1: %3 controlPoint2: %4];");
    // All four values are filled in by one call. Chained calls would read a "%1" inside an already
    // inserted expression as a placeholder.
    return format.arg(identifier, point, control1, control2);
}

// Takes the name of the path variable, so it serves shapes that end in a line as well as those
// that end in an arc.
QString closePathStatement(const QString& identifier, const TargetFlavor& flavor)
{
    if (flavor.csharp)
        return QStringLiteral("%1.ClosePath();").arg(identifier);
    return (flavor.swift ? QStringLiteral("%1.close()") : QStringLiteral("[%1 closePath];")).arg(identifier);
}

// Lays out the graphic's text twice in the same rectangle, once for each typesetter behaviour, and
// returns how far the second result lies from the first. The flag only decides the sign of the
// vertical part.
platform::Size typesetterOffset(const DLPathGraphic& p, bool flipped)
{
    platform::Rect used = p.rectInShapeSpace();
    // The inset moves the origin once and is taken off the size twice, for both sides: at x 0 and
    // width 100 an inset of 5 gives x 5 and width 90.
    used.origin.x += p.textInsetHorizontal();
    used.origin.y += p.textInsetVertical();
    used.size.width -= 2 * p.textInsetHorizontal();
    used.size.height -= 2 * p.textInsetVertical();
    const platform::AttributedString string = p.attributedString();
    const platform::Rect r1 = usedRectForAttributedString(string, used, 1);
    const platform::Rect r4 = usedRectForAttributedString(string, used, 4);
    // Model y and generated y run in opposite directions in a flipped drawing. If the far edges
    // lie at 52 and 50, the height is 2 unflipped and -2 flipped.
    const double s = flipped ? -1 : 1;
    // Horizontally the near edges are compared, vertically the far ones, origin plus height.
    return {r4.origin.x - r1.origin.x, s * ((r4.origin.y + r4.size.height) - (r1.origin.y + r1.size.height))};
}

// Measures text by the bounds of its glyph outlines, not by its line boxes, so the result covers
// only what is actually drawn.
platform::Rect usedRectForAttributedString(const platform::AttributedString& text, const platform::Rect& rect,
                                           int typesetterBehavior)
{
    const auto outline = foundation::bezierPathWithAttributedString(text, rect, typesetterBehavior);
    // No outline at all gives a default rectangle, while an outline without elements, as from text
    // that draws nothing, gives a zero size at the origin of the rectangle. Text that is empty in
    // both layouts therefore has an offset of 0.
    if (!outline)
        return platform::Rect();
    if (outline->isEmpty())
        return platform::Rect(rect.origin, platform::Size{0, 0});
    return outline->bounds();
}

// Gives 0 for a generator that is not Swift, which compares as older than any version tested for.
qint64 swiftVersionOfCode(const DLCodeProcedural& code)
{
    const auto* swift = dynamic_cast<const DLCodeSwift*>(&code);
    return swift ? swift->swiftVersion() : 0;
}

// Writes the attribute dictionary over several lines, one entry each, and returns them indented
// and with line breaks. The values are expressions, so the font, the colour and the style variable
// must already be declared where they are names.
QString swiftTextAttributesDeclaration(const QString& name, const QString& font, const QString& color,
                                       const QString& style, DLCodeProcedural& code)
{
    // From 40 on the keys are written as short members such as ".font"; below that, and for 0, as
    // the older global constants.
    const bool swift4 = swiftVersionOfCode(code) >= 40;
    QString text = lineOf(code.declarationOfVariableWithIdentifier(name, QStringLiteral("let"), QStringLiteral("[")), code);
    // Indents the entries by one level. The dedent comes before the closing bracket is written,
    // which lines it up with the "let".
    code.indent();
    text += lineOf(QStringLiteral("%1: %2,").arg(swift4 ? QStringLiteral(".font") : QStringLiteral("NSFontAttributeName"), font),
                   code);
    text += lineOf(QStringLiteral("%1: %2,").arg(swift4 ? QStringLiteral(".foregroundColor")
                                                        : QStringLiteral("NSForegroundColorAttributeName"),
                                                 color),
                   code);
    text += lineOf(QStringLiteral("%1: %2,").arg(swift4 ? QStringLiteral(".paragraphStyle")
                                                        : QStringLiteral("NSParagraphStyleAttributeName"),
                                                 style),
                   code);
    code.dedent();
    // Short keys such as ".font" have no type of their own. The cast supplies it and also lets the
    // values be of different types; the older constants need no such help.
    text += lineOf(swift4 ? QStringLiteral("] as [NSAttributedStringKey: Any]") : QStringLiteral("]"), code);
    return text;
}

} // namespace codegen
