// Gradient and image fills of path graphics. The outline is on top of the
// stack while they draw. When nothing moves or sizes the graphic at run time
// the fill's geometry is written as numbers; otherwise it follows the
// graphic's rectangle ({id}Rect) or, for shapes whose gradient spans their
// outline, the outline's bounds ({id}Bounds).

#include "Quillbox/QBX/QBXCompilerGraphicVisitors.h"

#include "Quillbox/QBX/QBXInstruction.h"
#include "model/graphics/DLDrawingPlan.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLDisplayKeys.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLVariable.h"
#include "Quillbox/QBX/QBXCompilerHelpers.h"

using namespace DLDisplayKeys;

namespace {

using qbxcompile::kFill;
using qbxcompile::number2;
using qbxcompile::op1;
using qbxcompile::op2;
using qbxcompile::pathGraphic;

// Finds the variable that the graphic's "fill" property is bound to. The pointer goes unchecked to
// the usage method of the fill's visitor, so that method decides between the variable and the
// library item.
const DLVariable* fillVariable(const DLPathGraphic& graphic, QBXCompiler& code)
{
    return QBXCompiler_Graphic::itemVariableForProperty(graphic, kFill, code);
}

// Whether the fill's geometry changes at run time.
bool hasVariableGeometry(const DLPathGraphic& graphic, bool placeOnly, QBXCompiler& code)
{
    // A graphic governed by a frame is told apart here by a non-null frameOfGraphic. The answer
    // picks between two ways of writing the same fill: numbers worked out now, or expressions over
    // a rectangle read at run time.
    return DLHasDynamicFillGeometry(graphic, code.frameOfGraphic(graphic) != nullptr, placeOnly);
}

// The fill item's usage (or the variable bound to "fill") through the
// visitor of its kind; a Warning with the text given when there is none.
template <class Item, class Visitor, class Usage>
QBXBytecodePtr fillUsage(const DLPathGraphic& graphic, QBXCompiler& code, Usage usage, const char* error)
{
    const auto item = std::dynamic_pointer_cast<Item>(graphic.fill());
    // When the graphic's fill is empty or of another kind, the cast gives a null item and the
    // visitor is found by the model class name instead. The usage method then runs with a null
    // item and has the variable to go by. The outer cast also turns a visitor of the wrong class
    // into null, which the next test catches.
    auto* visitor = dynamic_cast<Visitor*>(item ? code.codeGenClassOfObject(*item)
                                                : QBXCompiler::codeGenClassOfModelClassNamed(Item::staticClassInfo().name()));
    // The warning fragment takes the place of the fill operand, so callers get a fragment here as
    // well and pass it on without a null test.
    if (!visitor)
        return QBXBytecodeWithString(QBXInstructionWarning, QLatin1String(error));
    return (visitor->*usage)(item, fillVariable(graphic, code), code);
}

QBXBytecodePtr gradientUsage(const DLPathGraphic& graphic, QBXCompiler& code)
{
    return fillUsage<DLGradient, QBXCompiler_Gradient>(graphic, code, &QBXCompiler_Gradient::usageExpressionOfGradient,
                                                       "GradientUsageCodeGenError");
}

QBXBytecodePtr imageUsage(const DLPathGraphic& graphic, QBXCompiler& code)
{
    return fillUsage<DLImage, QBXCompiler_Image>(graphic, code, &QBXCompiler_Image::usageExpressionOfImage,
                                                 "ImageUsageCodeGenError");
}

// What both variable gradients start from: the reference rectangle R and
// what must be declared before the drawing for it.
struct Reference {
    // An expression, not a value: the callers build it into several operands, for the middle of
    // the rectangle and for its extents.
    QBXBytecodePtr rect;
    // Empty rather than null when there is nothing to declare, because the callers join it in
    // front of the drawing without a test.
    QBXBytecodePtr declarations;
};

// Chooses what the gradient is measured against. Bounds of the outline are computed by the
// fragment returned in declarations, so the caller must put that fragment before any code that
// reads rect.
Reference referenceRect(QBXCompiler_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                        DLPathGraphic& p, QBXCompiler& code)
{
    Reference reference;
    if (p.isGradientBasedOnPathBounds()) {
        const QString bounds = p.identifier() + QStringLiteral("Bounds");
        // For an identifier "oval" this sets ovalBounds to the bounding box of ovalPath. The path
        // is read back by name, so the program must have set ovalPath before this point.
        reference.declarations = code.setOf(
            bounds, op1(QBXInstructionPathGetPathBoundingBox, code.idOf(p.identifier() + QStringLiteral("Path"))));
        reference.rect = code.idOf(bounds);
    } else {
        // The request notes in the compiler that this graphic needs its rectangle, and the
        // declaration is not written here. Without it the expression below could name a rectangle
        // that was not asked for.
        code.requestRectForGraphic(graphic);
        reference.declarations = QBXBytecode::bytecode();
        reference.rect = visitor.usageExpressionForFrameRectOfGraphic(graphic, code);
    }
    return reference;
}

// The rectangle's extent on one axis over the design extent. A design
// extent within 0.001 of 0 (the model keeps a flat graphic at 0.001) has no
// ratio: the division would write NaN or infinity into the program, or a
// thousandfold scale. As the model's resizing leaves such an axis alone,
// its ratio is 1.
QBXBytecodePtr axisRatio(const QBXBytecodePtr& rect, unsigned getExtent, double designExtent)
{
    if (QBXIsNegligibleExtent(designExtent))
        return number2(1);
    // A design width of 100 and a run-time width of 150 give 1.5. The division is done by the
    // program, because the extent is not known while compiling.
    return op2(QBXInstructionDiv, op1(getExtent, rect), number2(designExtent));
}

// The gradient's centre offsets, y negated on a flipped canvas.
void centreOffsets(const DLPathGraphic& p, bool flipped, platform::Point* start, platform::Point* end)
{
    *start = p.fillGradientStartCenter();
    *end = p.fillGradientEndCenter();
    // These offsets are later added to the middle of a rectangle that is already in canvas
    // coordinates, so the sign has to be changed here. An offset of 10 becomes -10 when y runs the
    // other way.
    if (flipped) {
        start->y = -start->y;
        end->y = -end->y;
    }
}

// The two centres as numbers, relative to the centre of the graphic's
// rectangle and origin-aware.
void constantCentres(DLPathGraphic& p, QBXCompiler& code, platform::Point* start, platform::Point* end)
{
    // A rectangle at (10, 20) of size 100 by 50 has its centre at (60, 45), and an offset of (-50,
    // 0) gives (10, 45). The offset is added before the point is converted for the canvas, so
    // centre and offset turn over together and the sign change of centreOffsets must not be
    // repeated here.
    const platform::Rect rect = p.rectInOutermostUntransformedGraphic_ShapeSpace();
    const platform::Point c{rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
    const auto place = [&](platform::Point offset) {
        return DLCode::originAwarePointForPoint({c.x + offset.x, c.y + offset.y}, code.isFlipped());
    };
    *start = place(p.fillGradientStartCenter());
    *end = place(p.fillGradientEndCenter());
}

QBXBytecodePtr joined(const QBXBytecodePtr& first, const QBXBytecodePtr& second)
{
    // The order is that of execution: what the second fragment reads by name has to be set by the
    // first.
    return QBXBytecodeByJoining({first, second});
}

// The image fill's clip to the outline on top of the stack.
QBXBytecodePtr clipToOutline(const DLPathGraphic& p)
{
    // A winding rule other than zero selects the even-odd clip. The clip stays in force until the
    // context is restored, so callers put it between a save and a restore.
    return QBXBytecodeWithInstruction(p.windingRule() != 0 ? QBXInstructionContextClipEvenOdd
                                                           : QBXInstructionContextClip);
}

QBXBytecodePtr imageWidth(const QBXBytecodePtr& image)
{
    // The size is asked of the image at run time, so an image that comes from a variable is drawn
    // with its own width.
    return op1(QBXInstructionSizeAccessWidth, op1(QBXInstructionImageAccessSize, image));
}

QBXBytecodePtr imageHeight(const QBXBytecodePtr& image)
{
    return op1(QBXInstructionSizeAccessHeight, op1(QBXInstructionImageAccessSize, image));
}

} // namespace

// ---------------------------------------------------------------- gradients

QBXBytecodePtr QBXCompiler_PathGraphic::drawingCodeForTwoPointGradientOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    DLPathGraphic* p = pathGraphic(graphic);
    // A graphic that pathGraphic does not accept yields an empty fragment, which adds nothing to
    // the program.
    if (!p)
        return QBXBytecode::bytecode();
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_PathGraphic>(*p, code);
    const QBXBytecodePtr fill = gradientUsage(*p, code);
    // With fixed geometry no rectangle is requested and nothing is declared; the centres become
    // plain numbers.
    if (!hasVariableGeometry(*p, false, code)) {
        platform::Point start, end;
        constantCentres(*p, code, &start, &end);
        return visitor.drawingCodeForTwoPointGradient(number2(start.x), number2(start.y), number2(end.x),
                                                      number2(end.y), fill, graphic, code);
    }
    const Reference reference = referenceRect(visitor, graphic, *p, code);
    const QBXBytecodePtr& r = reference.rect;
    platform::Point start, end;
    centreOffsets(*p, code.isFlipped(), &start, &end);
    // A coordinate is the middle of the rectangle plus the design offset times the ratio of its
    // own axis. With a design width of 100, a run-time width of 200 and a left edge at 0, the
    // middle is 100 and an offset of -50 gives 100 - 50 * 2 = 0, so a centre on the left edge
    // stays there.
    const auto coordinate = [&](double offset, bool horizontal) {
        const QBXBytecodePtr ratio = horizontal ? axisRatio(r, QBXInstructionRectGetWidth, p->width())
                                                : axisRatio(r, QBXInstructionRectGetHeight, p->height());
        return op2(QBXInstructionAdd, op1(horizontal ? QBXInstructionRectGetMidX : QBXInstructionRectGetMidY, r),
                   op2(QBXInstructionMul, number2(offset), ratio));
    };
    return joined(reference.declarations,
                  visitor.drawingCodeForTwoPointGradient(coordinate(start.x, true), coordinate(start.y, false),
                                                         coordinate(end.x, true), coordinate(end.y, false), fill,
                                                         graphic, code));
}

QBXBytecodePtr QBXCompiler_PathGraphic::drawingCodeForRadialGradientOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                              QBXCompiler& code)
{
    DLPathGraphic* p = pathGraphic(graphic);
    if (!p)
        return QBXBytecode::bytecode();
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_PathGraphic>(*p, code);
    const QBXBytecodePtr fill = gradientUsage(*p, code);
    if (!hasVariableGeometry(*p, false, code)) {
        platform::Point start, end;
        constantCentres(*p, code, &start, &end);
        return visitor.drawingCodeForRadialGradient(number2(start.x), number2(start.y),
                                                    number2(p->fillGradientStartRadius()), number2(end.x),
                                                    number2(end.y), number2(p->fillGradientEndRadius()), fill, graphic,
                                                    code);
    }
    const Reference reference = referenceRect(visitor, graphic, *p, code);
    const QBXBytecodePtr& r = reference.rect;
    // One ratio serves both axes, so circles stay circles. A design of 100 by 50 drawn at 200 by
    // 75 has ratios 2 and 1.5; the smaller, 1.5, turns a radius of 40 into 60 and an offset of 20
    // into 30. It is kept under a name because six operands use it, and it is set after the
    // reference declarations because it may read the bounds they set.
    const QString ratioName = p->identifier() + QStringLiteral("ResizeRatio");
    auto declarations = joined(reference.declarations,
                               code.setOf(ratioName, op2(QBXInstructionMin,
                                                         axisRatio(r, QBXInstructionRectGetWidth, p->width()),
                                                         axisRatio(r, QBXInstructionRectGetHeight, p->height()))));
    platform::Point start, end;
    centreOffsets(*p, code.isFlipped(), &start, &end);
    const auto scaled = [&](double value) { return op2(QBXInstructionMul, number2(value), code.idOf(ratioName)); };
    const auto coordinate = [&](double offset, bool horizontal) {
        return op2(QBXInstructionAdd, op1(horizontal ? QBXInstructionRectGetMidX : QBXInstructionRectGetMidY, r),
                   scaled(offset));
    };
    return joined(declarations,
                  visitor.drawingCodeForRadialGradient(coordinate(start.x, true), coordinate(start.y, false),
                                                       scaled(p->fillGradientStartRadius()), coordinate(end.x, true),
                                                       coordinate(end.y, false), scaled(p->fillGradientEndRadius()),
                                                       fill, graphic, code));
}

QBXBytecodePtr QBXCompiler_PathGraphic::drawingCodeForAngleGradientOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                             QBXCompiler& code)
{
    DLPathGraphic* p = pathGraphic(graphic);
    if (!p)
        return QBXBytecode::bytecode();
    // The instruction takes just the gradient and an angle, so there is no choice between fixed
    // and variable geometry and no rectangle is requested.
    return op2(QBXInstructionGradientDrawAngle, gradientUsage(*p, code),
               number2(DLCode::flipAwareSmallAngle(p->fillGradientAngle(), code.isFlipped())));
}

QBXBytecodePtr QBXCompiler_PathGraphic::drawingCodeForTwoPointGradient(
    const QBXBytecodePtr& startX, const QBXBytecodePtr& startY, const QBXBytecodePtr& endX, const QBXBytecodePtr& endY,
    const QBXBytecodePtr& fill, const std::shared_ptr<DLGraphic>&, QBXCompiler&)
{
    // The fill comes first among the operands although it is a late parameter of this method. Both
    // the fixed and the variable form end here, so they differ in their operands and not in the
    // instruction.
    return QBXBytecodeWithOperands(QBXInstructionGradientDrawTwoPoint, {fill, startX, startY, endX, endY});
}

QBXBytecodePtr QBXCompiler_PathGraphic::drawingCodeForRadialGradient(
    const QBXBytecodePtr& startX, const QBXBytecodePtr& startY, const QBXBytecodePtr& startRadius,
    const QBXBytecodePtr& endX, const QBXBytecodePtr& endY, const QBXBytecodePtr& endRadius, const QBXBytecodePtr& fill,
    const std::shared_ptr<DLGraphic>&, QBXCompiler&)
{
    // The radius follows its own centre in the operand list, start before end, with the fill in
    // front.
    return QBXBytecodeWithOperands(QBXInstructionGradientDrawRadial,
                                   {fill, startX, startY, startRadius, endX, endY, endRadius});
}

// ---------------------------------------------------------------- images

QBXBytecodePtr QBXCompiler_PathGraphic::drawingCodeForSingleImageOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                           QBXCompiler& code)
{
    DLPathGraphic* p = pathGraphic(graphic);
    if (!p)
        return QBXBytecode::bytecode();
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_PathGraphic>(*p, code);
    const double ox = p->displayFillPatternOffsetX();
    const double oy = p->displayFillPatternOffsetY();
    QBXBytecodePtr x;
    QBXBytecodePtr y;
    // A single image is not scaled: only its place counts.
    if (hasVariableGeometry(*p, true, code)) {
        code.requestRectForGraphic(graphic);
        const QBXBytecodePtr r = visitor.usageExpressionForFrameRectOfGraphic(graphic, code);
        // Adding 0.5 before the floor rounds to the nearest whole unit: an edge at 10.3 with an
        // offset of 2 gives floor(12.8) = 12, and 12.5 gives 13.
        x = op1(QBXInstructionFloor,
                expressionPlusConstant(expressionPlusConstant(op1(QBXInstructionRectGetMinX, r), ox), 0.5));
        const QBXBytecodePtr minY = expressionPlusConstant(op1(QBXInstructionRectGetMinY, r), oy);
        // Both forms round to the nearest whole unit and differ at exact halves: 12.5 becomes 13
        // on a flipped canvas and ceil(12) = 12 otherwise. As y runs in opposite directions, the
        // half goes the same way on the screen.
        y = code.isFlipped() ? op1(QBXInstructionFloor, expressionPlusConstant(minY, 0.5))
                             : op1(QBXInstructionCeil, expressionPlusConstant(minY, -0.5));
    } else {
        const platform::Rect rect = p->originAwareRectInOutermostUntransformedShapeSpace();
        // The fixed place is written as the design has it, without the whole-unit rounding of the
        // branch above.
        x = number2(rect.origin.x + ox);
        y = number2(rect.origin.y + oy);
    }
    // Compiles the usage anew at each call: once for the image itself and once each for the width
    // and height read from it.
    const auto image = [&] { return imageUsage(*p, code); };
    // The save and restore enclose the clip, so later drawing is not cut to this outline.
    auto result = QBXBytecodeWithInstruction(QBXInstructionContextSave);
    result->appendData(*clipToOutline(*p));
    result->appendData(*QBXBytecodeWithOperands(QBXInstructionImageDrawSingle,
                                                {image(), x, y, imageWidth(image()), imageHeight(image())}));
    result->appendInstruction(QBXInstructionContextRestore);
    return result;
}

QBXBytecodePtr QBXCompiler_PathGraphic::drawingCodeForImageFillOfGraphicFixedToShape(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    DLPathGraphic* p = pathGraphic(graphic);
    if (!p)
        return QBXBytecode::bytecode();
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_PathGraphic>(*p, code);
    const bool flipped = code.isFlipped();
    const double ox = p->displayFillPatternOffsetX();
    const double oy = p->displayFillPatternOffsetY();
    QBXBytecodePtr x;
    QBXBytecodePtr y;
    if (hasVariableGeometry(*p, false, code)) {
        code.requestRectForGraphic(graphic);
        const QBXBytecodePtr r = visitor.usageExpressionForFrameRectOfGraphic(graphic, code);
        // Tiles follow the edge exactly; there is no rounding to whole units as there is for a
        // single image.
        x = expressionPlusConstant(op1(QBXInstructionRectGetMinX, r), ox);
        // The tiles are laid in the y-up space of the scaled context, where
        // the pattern's origin is the negated origin of the rectangle plus
        // the offset, exactly as the numbers of a fixed graphic have it.
        const QBXBytecodePtr minY = expressionPlusConstant(op1(QBXInstructionRectGetMinY, r), oy);
        y = flipped ? op1(QBXInstructionUnaryMinus, minY) : minY;
    } else {
        const platform::Rect rect = p->originAwareRectInOutermostUntransformedShapeSpace();
        x = number2(rect.origin.x + ox);
        // On a flipped canvas an origin of 30 with an offset of 4 gives -34, which the scale by -1
        // below brings back to 34.
        y = number2((rect.origin.y + oy) * (flipped ? -1 : 1));
    }
    const auto image = [&] { return imageUsage(*p, code); };
    auto result = QBXBytecodeWithInstruction(QBXInstructionContextSave);
    result->appendData(*clipToOutline(*p));
    // The scale has to follow the clip: the outline is in canvas coordinates and would be mirrored
    // if the context were turned over first. The restore undoes both.
    if (flipped)
        result->appendData(*op2(QBXInstructionContextScale, number2(1), number2(-1)));
    result->appendData(*QBXBytecodeWithOperands(QBXInstructionImageDrawTiled,
                                                {image(), x, y, imageWidth(image()), imageHeight(image())}));
    result->appendInstruction(QBXInstructionContextRestore);
    return result;
}

QBXBytecodePtr QBXCompiler_PathGraphic::drawingCodeForImageFillOfGraphicFixedToBackground(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    // The graphic is dereferenced to find its visitor, so null is turned away here and not left to
    // the method called. That method writes the whole fill, so the pattern is placed from the
    // graphic's rectangle as for a fill fixed to the shape.
    if (!graphic)
        return QBXBytecode::bytecode();
    return QBXGraphicVisitorOf<QBXCompiler_PathGraphic>(*graphic, code)
        .drawingCodeForImageFillOfGraphicFixedToShape(graphic, code);
}
