// The path-graphic visitor of the procedural family: style values as
// expressions, text and font, declarations, and the fills whose geometry
// depends on the graphic (two-point and radial gradients, a single image).
// The outline itself is written in DLCodeProceduralOutline.cpp.

#include "codegen/DLCodeCasts.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "model/graphics/DLDisplayKeys.h"
#include "model/graphics/DLDrawingPlan.h"

#include "codegen/DLCodeProcedural.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLVariable.h"

#include <cmath>

using codegen::marker;

namespace {

using namespace DLDisplayKeys;

// These keys serve both to test whether a property is bound and to fetch its expression, so they
// must be spelled exactly as the model spells its properties. A misspelt key would make a bound
// value come out as a fixed number.
const QString kStrokeWidth = QStringLiteral("strokeWidth");
const QString kFontSize = QStringLiteral("fontSize");
const QString kStrokePatternPhase = QStringLiteral("strokePatternPhase");
const QString kStrokePatternDash = QStringLiteral("strokePatternDash");
const QString kStrokePatternGap = QStringLiteral("strokePatternGap");
const QString kText = QStringLiteral("text");
const QString kFill = QStringLiteral("fill");

// The pointer is borrowed from the shared one and is null when the graphic isn't a path graphic,
// so callers check it before use. It isn't const, although the callers here only read from it.
DLPathGraphic* pathGraphic(const std::shared_ptr<DLGraphic>& graphic)
{
    return DLMemoizedDowncast<DLPathGraphic>(graphic.get());
}

// The variable bound to the fill, as the library-item visitors take it.
const DLVariable* fillVariable(const DLPathGraphic& graphic, DLCodeProcedural& code)
{
    return DLCodeProcedural_Graphic::itemVariableForProperty(graphic, kFill, code);
}

// Whether something moves the fill's geometry at drawing time.
bool hasDynamicGeometry(const DLPathGraphic& graphic, bool placeOnly, DLCodeProcedural& code)
{
    // Whether the graphic has a frame is one input to the answer. Gradients ask with placeOnly
    // false, because a change of size matters to them too; the single image asks with true,
    // because it is drawn at its own size and only its position can change.
    return DLHasDynamicFillGeometry(graphic, code.frameOfGraphic(graphic) != nullptr, placeOnly);
}

} // namespace

bool DLCodeProcedural_PathGraphic::hasDynamicFillGeometry(const DLPathGraphic& graphic, bool placeOnly,
                                                          DLCodeProcedural& code)
{
    // Visitors that ask through this method get the answer the fills below use, so the choice
    // between fixed numbers and expressions is made alike in both places.
    return hasDynamicGeometry(graphic, placeOnly, code);
}

DLCodeProcedural_PathGraphic& DLCodeProcedural_PathGraphic::pathVisitor(const DLGraphic& graphic,
                                                                        DLCodeProcedural& code)
{
    // Methods here call their builders on this result and not on themselves. That way the
    // overrides for the graphic's own class are reached even if the call came in on a more general
    // visitor.
    return visitorOf<DLCodeProcedural_PathGraphic>(graphic, code, *this);
}

// ---------------------------------------------------------------- style values

namespace {

// The property name and the getter must describe the same value: the name is used when a variable
// is bound, the getter otherwise. An unbound stroke width of 2 is written as the number 2, and a
// graphic that isn't a path graphic gives 0.
QString boundOrNumber(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                      const QString& property, double (DLPathGraphic::*value)() const, DLCodeProcedural& code)
{
    DLPathGraphic* p = pathGraphic(graphic);
    if (!p)
        return code.prettyFloat2(0);
    if (DLCodeProcedural_Graphic::isPropertyBound(*p, property))
        return visitor.usageExpressionForVariableProperty(property, *p, code);
    return code.prettyFloat2((p->*value)());
}

} // namespace

QString DLCodeProcedural_PathGraphic::usageExpressionForStrokeWidthOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                             DLCodeProcedural& code)
{
    return boundOrNumber(*this, graphic, kStrokeWidth, &DLPathGraphic::strokeWidth, code);
}

QString DLCodeProcedural_PathGraphic::usageExpressionForFontSizeOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                          DLCodeProcedural& code)
{
    // The result also becomes the size argument in usageExpressionForFontOfGraphic, which is how a
    // variable bound to the font size reaches the font expression.
    return boundOrNumber(*this, graphic, kFontSize, &DLPathGraphic::fontSize, code);
}

QString DLCodeProcedural_PathGraphic::usageExpressionForStrokePatternPhaseOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    return boundOrNumber(*this, graphic, kStrokePatternPhase, &DLPathGraphic::strokePatternPhase, code);
}

QString DLCodeProcedural_PathGraphic::usageExpressionForStrokePatternDashOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    return boundOrNumber(*this, graphic, kStrokePatternDash, &DLPathGraphic::strokePatternDash, code);
}

QString DLCodeProcedural_PathGraphic::usageExpressionForStrokePatternGapOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    return boundOrNumber(*this, graphic, kStrokePatternGap, &DLPathGraphic::strokePatternGap, code);
}

QString DLCodeProcedural_PathGraphic::usageExpressionForTextOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                      DLCodeProcedural& code)
{
    DLPathGraphic* p = pathGraphic(graphic);
    // Without a path graphic there is none to choose a visitor by, so this visitor's own quoting
    // is applied to an empty text.
    if (!p)
        return sanitizedStringOfText(QString(), code);
    // Binding is tested before the vertical alignment. A bound text is therefore written as its
    // variable's expression, whatever its alignment.
    if (isPropertyBound(*p, kText))
        return usageExpressionForVariableProperty(kText, *p, code);
    // With a nonzero vertical alignment the result is the bare name of a variable in the generated
    // code, not the text itself. The drawing code for such a text has to declare textContent
    // before this expression is used, and renaming it means changing both places.
    if (p->verticalAlignment() != 0)
        return QStringLiteral("textContent");
    return pathVisitor(*p, code).sanitizedStringOfText(p->text(), code);
}

QString DLCodeProcedural_PathGraphic::usageExpressionForFontOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                      DLCodeProcedural& code)
{
    DLPathGraphic* p = pathGraphic(graphic);
    auto& fallback = proceduralVisitor<DLCodeProcedural_Font>();
    // Without a font there is no visitor to ask and no font to dereference, so a marker is
    // returned before either is needed.
    if (!p || !p->font())
        return marker("UsageExpressionForFontSizeCodeGenError");
    auto* visitor = dynamic_cast<DLCodeProcedural_Font*>(code.codeGenClassOfObject(*p->font()));
    // The size is built first, as an expression and not as a number, and handed to the font's
    // visitor. A font size bound to a variable so stays adjustable in the generated code.
    const QString size = pathVisitor(*p, code).usageExpressionForFontSizeOfGraphic(graphic, code);
    return (visitor ? *visitor : fallback).usageExpressionForSizeExpression(size, *p->font(), code);
}

QString DLCodeProcedural_PathGraphic::declarationsOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                            DLCodeProcedural& code)
{
    QString text = DLCodeProcedural_RectangularGraphic::declarationsOfGraphic(graphic, code);
    DLPathGraphic* p = pathGraphic(graphic);
    // The path is left out only when both the fill and the stroke colour are null objects; one of
    // them is enough to need it. Both getters must return an object even for "none", since they
    // are dereferenced without a check. The path comes after the inherited declarations in the
    // text.
    if (p && !(p->fill()->isNull() && p->strokeColor()->isNull()))
        text += pathVisitor(*p, code).bezierPathDeclarationOfGraphic(graphic, code);
    return text;
}

// ---------------------------------------------------------------- gradients

namespace {

// What both gradient fills share: the fill expression, and either the two
// numeric centres or the reference rectangle of the dynamic case.
struct GradientGeometry {
    QString fill;
    // When this is false the two centres are complete and the reference stays empty. When it is
    // true the reference and the two offsets are set, and the caller has to build the centres
    // itself, because linear and radial gradients scale them differently.
    bool dynamic = false;
    QString startCenter;
    QString endCenter;
    QString reference;
    // Lines to stand before the drawing (the outline's bounds).
    QString declarations;
    // Set in the dynamic case only: offsets from the middle of the reference rectangle, not
    // positions, with y already turned for flipped targets.
    platform::Point start;
    platform::Point end;
};

GradientGeometry gradientGeometry(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                                  DLPathGraphic& p, DLCodeProcedural& code)
{
    GradientGeometry g;
    // The cast gives null when the fill isn't a gradient. The shared gradient visitor then takes
    // over and is still given the bound variable, if there is one.
    const auto gradient = std::dynamic_pointer_cast<DLGradient>(p.fill());
    auto* gradientVisitor =
        gradient ? dynamic_cast<DLCodeProcedural_Gradient*>(code.codeGenClassOfObject(*gradient)) : nullptr;
    g.fill = (gradientVisitor ? *gradientVisitor : proceduralVisitor<DLCodeProcedural_Gradient>())
                 .usageExpressionOfGradient(gradient, fillVariable(p, code), code);
    g.dynamic = hasDynamicGeometry(p, false, code);
    if (!g.dynamic) {
        // Gradient centres are stored as offsets from the middle of the shape. A rectangle at (10,
        // 20) of 100 by 60 has its middle at (60, 50), so an offset of (-50, 0) becomes the point
        // (10, 50), before the conversion to the target's origin.
        const platform::Rect rect = p.rectInOutermostUntransformedGraphic_ShapeSpace();
        const platform::Point c{rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
        const auto place = [&](platform::Point offset) {
            // The offset is added before the conversion, because the conversion works on a
            // position. Converting the bare offset would treat it as a point near the origin.
            const platform::Point point =
                DLCode::originAwarePointForPoint({offset.x + c.x, offset.y + c.y}, code.isFlipped());
            return code.pointFromExpressionX(code.prettyFloat2(point.x), code.prettyFloat2(point.y));
        };
        g.startCenter = place(p.fillGradientStartCenter());
        g.endCenter = place(p.fillGradientEndCenter());
        return g;
    }
    g.start = p.fillGradientStartCenter();
    g.end = p.fillGradientEndCenter();
    // The middle is known only when the generated code runs, so just the direction of the offset
    // can be turned here: (0, -30) becomes (0, 30). The fixed case above converts whole positions
    // instead.
    if (code.isFlipped()) {
        g.start.y = -g.start.y;
        g.end.y = -g.end.y;
    }
    // The bounds are taken from the outline variable in the generated code, so the path has to be
    // declared before these lines. Its name must match the one made by
    // declarationOfBezierPathForBezierPath.
    if (p.isGradientBasedOnPathBounds()) {
        g.reference = p.identifier() + QStringLiteral("Bounds");
        g.declarations = DLCodeProcedural_Graphic::line(
            code.declarationOfVariableWithIdentifier(g.reference, code.rectType(),
                                                     code.boundsFromExpression(p.identifier() + QStringLiteral("Path"))),
            code);
    } else {
        // The rectangle is requested before the expression that refers to it is built. The single
        // image keeps the same order.
        code.requestRectForGraphic(graphic);
        g.reference = visitor.usageExpressionForFrameRectOfGraphic(graphic, code);
    }
    return g;
}

} // namespace

QString DLCodeProcedural_PathGraphic::drawingCodeForTwoPointGradientOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                              DLCodeProcedural& code)
{
    DLPathGraphic* p = pathGraphic(graphic);
    if (!p)
        return QString();
    auto& target = pathVisitor(*p, code);
    // This isn't const, because the dynamic case leaves the centres empty and they are filled in
    // below.
    GradientGeometry g = gradientGeometry(target, graphic, *p, code);
    if (g.dynamic) {
        const QString& r = g.reference;
        // The divisor is the width at design time, the dividend the one at run time. The scale
        // needs no parentheses because multiplication and division run from left to right: for a
        // design width of 100, an actual width of 200 and an offset of 50, 50 * 200 / 100 gives
        // 100.
        const QString xScale = QStringLiteral("%1 / %2").arg(code.widthRectAccessorFromExpression(r),
                                                            code.prettyFloat2(p->width()));
        // The height has a scale of its own, so the axis of a linear gradient stretches with the
        // shape in each direction. The radial gradient uses one ratio for both.
        const QString yScale = QStringLiteral("%1 / %2").arg(code.heightRectAccessorFromExpression(r),
                                                            code.prettyFloat2(p->height()));
        const auto point = [&](platform::Point offset) {
            return code.pointFromExpressionX(
                QStringLiteral("%1 + %2 * %3").arg(code.midXFromExpression(r), code.prettyFloat2(offset.x), xScale),
                QStringLiteral("%1 + %2 * %3").arg(code.midYFromExpression(r), code.prettyFloat2(offset.y), yScale));
        };
        g.startCenter = point(g.start);
        g.endCenter = point(g.end);
    }
    // The declarations come first, since the centres may refer to the bounds variable they
    // introduce. They are empty for fixed geometry and when the frame rectangle serves as
    // reference.
    return g.declarations
        + target.drawingCodeForTwoPointGradientStartCenter(g.startCenter, g.endCenter, g.fill, graphic, code);
}

QString DLCodeProcedural_PathGraphic::drawingCodeForRadialGradientOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                            DLCodeProcedural& code)
{
    DLPathGraphic* p = pathGraphic(graphic);
    if (!p)
        return QString();
    auto& target = pathVisitor(*p, code);
    GradientGeometry g = gradientGeometry(target, graphic, *p, code);
    QString startRadius = code.prettyFloat2(p->fillGradientStartRadius());
    QString endRadius = code.prettyFloat2(p->fillGradientEndRadius());
    if (g.dynamic) {
        const QString& r = g.reference;
        // The ratio gets a variable of its own because it is used six times: in both coordinates
        // of the two centres and in the two radii. The name starts with the graphic's identifier,
        // which keeps the ratios of different graphics apart.
        const QString ratio = p->identifier() + QStringLiteral("ResizeRatio");
        // The smaller of the two scales is taken, so circles stay circles and still fit the
        // tighter direction. A shape of 100 by 60 drawn at 200 by 90 has scales of 2 and 1.5, and
        // the ratio is 1.5. The line is appended after the bounds, because it may read them.
        g.declarations += line(
            code.declarationOfVariableWithIdentifier(
                ratio, code.floatType(),
                code.minFromExpression1(
                    QStringLiteral("%1 / %2").arg(code.widthRectAccessorFromExpression(r), code.prettyFloat2(p->width())),
                    QStringLiteral("%1 / %2").arg(code.heightRectAccessorFromExpression(r),
                                                  code.prettyFloat2(p->height())))),
            code);
        // The offsets use the same ratio as the radii, which keeps the two circles in proportion
        // to each other. With a middle of 100, an offset of 20 and a ratio of 1.5 the centre lies
        // at 130.
        const auto point = [&](platform::Point offset) {
            return code.pointFromExpressionX(
                QStringLiteral("%1 + %2 * %3").arg(code.midXFromExpression(r), code.prettyFloat2(offset.x), ratio),
                QStringLiteral("%1 + %2 * %3").arg(code.midYFromExpression(r), code.prettyFloat2(offset.y), ratio));
        };
        g.startCenter = point(g.start);
        g.endCenter = point(g.end);
        // Only here do the radii become expressions: a radius of 40 turns into 40 times the ratio,
        // 60 when the ratio is 1.5. For fixed geometry they remain plain numbers.
        startRadius = QStringLiteral("%1 * %2").arg(startRadius, ratio);
        endRadius = QStringLiteral("%1 * %2").arg(endRadius, ratio);
    }
    return g.declarations
        + target.drawingCodeForRadialGradientStartCenter(g.startCenter, startRadius, g.endCenter, endRadius, g.fill,
                                                         graphic, code);
}

// ---------------------------------------------------------------- single image

QString DLCodeProcedural_PathGraphic::drawingCodeForSingleImageOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                         DLCodeProcedural& code)
{
    DLPathGraphic* p = pathGraphic(graphic);
    if (!p)
        return QString();
    auto& target = pathVisitor(*p, code);
    const auto image = std::dynamic_pointer_cast<DLImage>(p->fill());
    // The same fallback as for gradients: if the fill is no image or its visitor has another type,
    // the shared image visitor writes the expression. That text is repeated below for the drawing,
    // the width and the height.
    auto* imageVisitor = image ? dynamic_cast<DLCodeProcedural_Image*>(code.codeGenClassOfObject(*image)) : nullptr;
    const QString imageExpression = (imageVisitor ? *imageVisitor : proceduralVisitor<DLCodeProcedural_Image>())
                                        .usageExpressionOfImage(image, fillVariable(*p, code), code);

    const double offsetX = p->displayFillPatternOffsetX();
    const double offsetY = p->displayFillPatternOffsetY();
    QString x;
    QString y;
    if (hasDynamicGeometry(*p, true, code)) {
        code.requestRectForGraphic(graphic);
        const QString r = target.usageExpressionForFrameRectOfGraphic(graphic, code);
        // Adding 0.5 and taking the floor rounds to a whole coordinate. With a left edge of 10.3
        // and an offset of 2 this is floor(12.8), so the image starts at 12.
        x = code.floorFromExpression(
            code.expressionPlusConstant(code.expressionPlusConstant(code.minXFromExpression(r), offsetX), 0.5));
        const QString minY = code.expressionPlusConstant(code.minYFromExpression(r), offsetY);
        // Halves go up on flipped targets and down on the others: 12.5 becomes 13 in one case and
        // 12 in the other. As floor(-y + 0.5) equals -ceil(y - 0.5), turning the axis then doesn't
        // move the image by one unit.
        y = code.isFlipped() ? code.floorFromExpression(code.expressionPlusConstant(minY, 0.5))
                             : code.ceilFromExpression(code.expressionPlusConstant(minY, -0.5));
    } else {
        const platform::Rect rect = p->originAwareRectInOutermostUntransformedShapeSpace();
        // This is the rounding of the dynamic branch, carried out now on known numbers. The two
        // branches must round alike, or an image would jump when its shape starts to follow a
        // frame.
        x = code.prettyFloat2(std::floor(offsetX + rect.origin.x + 0.5));
        y = code.prettyFloat2(code.isFlipped() ? std::floor(offsetY + rect.origin.y + 0.5)
                                               : std::ceil(offsetY + rect.origin.y - 0.5));
    }

    // The clip and, on flipped targets, the changed coordinates must end with this image. Without
    // the matching restore at the end they would apply to whatever is drawn next.
    QString text = line(code.saveGraphicsState(), code);
    // The clip is set before the coordinates are changed, because the path is expressed in the
    // unchanged ones. Its variable has to be declared already.
    text += line(code.codeForPathAddClip(p->identifier() + QStringLiteral("Path")), code);
    if (code.isFlipped()) {
        // These three steps turn the image upright and their order matters. For an image 30 high
        // at y = 40, its local edge 0 goes to -30, is mirrored to 30 and lands at 70, while its
        // edge 30 goes to 0 and lands at 40. It so covers 40 to 70, as intended.
        text += line(code.translateContextByX(x, y), code);
        text += line(code.scaleContextByX(code.prettyFloat2(1), code.prettyFloat2(-1)), code);
        text += line(code.translateContextByX(code.prettyFloat2(0),
                                              QLatin1Char('-') + code.codeForHeightOfImage(imageExpression)),
                     code);
        // The position is now part of the context's translation. Keeping x and y in the rectangle
        // as well would shift the image twice.
        x = code.prettyFloat2(0);
        y = code.prettyFloat2(0);
    }
    // The rectangle takes its width and height from the image, not from the shape, so a resized
    // shape moves or crops the image but doesn't stretch it.
    text += line(code.codeForDrawingImage(imageExpression,
                                          code.rectFromExpressionsX(x, y, code.codeForWidthOfImage(imageExpression),
                                                                    code.codeForHeightOfImage(imageExpression))),
                 code);
    text += line(code.restoreGraphicsState(), code);
    return text;
}

// ---------------------------------------------------------------- target statements

QString DLCodeProcedural_PathGraphic::drawingCodeForTwoPointGradientStartCenter(const QString&, const QString&,
                                                                                const QString&,
                                                                                const std::shared_ptr<DLGraphic>&,
                                                                                DLCodeProcedural&)
{
    // The gradient methods above finish the geometry and leave the statement itself to the target.
    // This version answers only when the graphic's visitor has no override, and the marker then
    // appears after any declarations.
    return marker("TwoPointGradientCodeGenError");
}

QString DLCodeProcedural_PathGraphic::drawingCodeForRadialGradientStartCenter(const QString&, const QString&,
                                                                              const QString&, const QString&,
                                                                              const QString&,
                                                                              const std::shared_ptr<DLGraphic>&,
                                                                              DLCodeProcedural&)
{
    return marker("RadialGradientCodeGenError");
}

QString DLCodeProcedural_PathGraphic::drawingCodeForAngleGradientOfGraphic(const std::shared_ptr<DLGraphic>&,
                                                                           DLCodeProcedural&)
{
    return marker("AngleGradientDrawingCodeGenError");
}

QString DLCodeProcedural_PathGraphic::drawingCodeForImageFillOfGraphicFixedToShape(const std::shared_ptr<DLGraphic>&,
                                                                                   DLCodeProcedural&)
{
    return marker("ImageFillFixedToShapeCodeGenError");
}

QString DLCodeProcedural_PathGraphic::drawingCodeForImageFillOfGraphicFixedToBackground(
    const std::shared_ptr<DLGraphic>&, DLCodeProcedural&)
{
    return marker("ImageFillFixedToBackgroundCodeGenError");
}

QString DLCodeProcedural_PathGraphic::drawingOfGraphic(const std::shared_ptr<DLGraphic>&, DLCodeProcedural&)
{
    return marker("DrawingOfGraphicCodeGenError");
}

QString DLCodeProcedural_PathGraphic::clipOfGraphic(const std::shared_ptr<DLGraphic>&, DLCodeProcedural&)
{
    return marker("ClipOfGraphicCodeGenError");
}

QString DLCodeProcedural_PathGraphic::bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>&,
                                                                     DLCodeProcedural&)
{
    // declarationsOfGraphic puts this text where the path should be declared if the graphic's
    // visitor has no version of its own. Bézier graphics, polygons, ovals and rounded rectangles
    // return differently named markers, so the generated text shows which kind is lacking one.
    return marker("BezierPathDeclarationCodeGenError");
}

QString DLCodeProcedural_PathGraphic::sanitizedStringOfText(const QString&, DLCodeProcedural&)
{
    // Quoting and escaping depend on the target language, so there is no general form. A target
    // has to override this before unbound texts can be written.
    return marker("SanitizedStringOfTextCodeGenError");
}
