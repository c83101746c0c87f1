// The painting of a path graphic, in the order the editor paints it:
// isolation for alpha and blend mode, the fill (colour, gradient or image)
// with its outer and inner shadows, the stroke with its line settings and
// shadow, and the text with its vertical alignment and shadows. The outline
// is on top of the stack throughout (the scope around the graphic drops it).
// Also the clip a group takes from a path graphic that masks it.

#include "Quillbox/QBX/QBXCompilerGraphicVisitors.h"

#include "Quillbox/QBX/QBXInstruction.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLDisplayKeys.h"
#include "model/graphics/DLDrawingPlan.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "Quillbox/QBX/QBXCompilerHelpers.h"

#include <cmath>
#include <limits>

using namespace DLDisplayKeys;

namespace {

using qbxcompile::kFill;
using qbxcompile::op1;
using qbxcompile::op2;
using qbxcompile::pathGraphic;
using qbxcompile::append;
using qbxcompile::instruction;
const QString kStrokeColor = QStringLiteral("strokeColor");
const QString kFontColor = QStringLiteral("fontColor");
const QString kFillOuterShadow = QStringLiteral("fillOuterShadow");
const QString kFillInnerShadow = QStringLiteral("fillInnerShadow");
const QString kStrokeShadow = QStringLiteral("strokeShadow");
const QString kTextOuterShadow = QStringLiteral("textOuterShadow");
const QString kTextInnerShadow = QStringLiteral("textInnerShadow");
const QString kText = QStringLiteral("text");
// Unlike the names above this is no attribute key but a variable of the compiled program. It holds
// the fixed text between the Begin and End that drawingOfGraphic writes.
const QString kTextContent = QStringLiteral("textContent");

// Null means that nothing is bound to the attribute; the callers use this to tell a missing item
// from one that a variable supplies.
const DLVariable* boundVariable(const DLGraphic& graphic, const QString& key, QBXCompiler& code)
{
    return QBXCompiler_Graphic::itemVariableForProperty(graphic, key, code);
}

// The attribute's bound expression, else its constant to 2 places.
QBXBytecodePtr attribute(const std::shared_ptr<DLGraphic>& graphic, const QString& key, double value,
                         QBXCompiler& code)
{
    // A binding wins over the value passed in. A null graphic has no bindings and gets the
    // constant, so the attribute methods below work without a graphic too.
    if (graphic && QBXCompiler_Graphic::isPropertyBound(*graphic, key))
        return QBXGraphicVisitorOf<QBXCompiler_Graphic>(*graphic, code)
            .usageExpressionForVariableProperty(key, *graphic, code);
    return QBXCompiler::prettyFloat2(value);
}

// A colour attribute (or the variable bound to it); the missing colour when
// the item is no colour and nothing is bound.
QBXBytecodePtr itemColorUsage(const DLGraphic& graphic, const std::shared_ptr<DLLibraryItem>& item, const QString& key,
                          QBXCompiler& code)
{
    // The cast leaves null both for a missing item and for an item of another kind. The visitor is
    // then found by class name instead of by object, so an attribute that has only a variable and
    // no colour can still be compiled.
    const auto color = std::dynamic_pointer_cast<DLColor>(item);
    auto* visitor = dynamic_cast<QBXCompiler_Color*>(
        color ? code.codeGenClassOfObject(*color)
              : QBXCompiler::codeGenClassOfModelClassNamed(DLColor::staticClassInfo().name()));
    QBXBytecodePtr usage;
    if (visitor)
        usage = visitor->usageExpressionOfColor(color, boundVariable(graphic, key, code), code);
    // One test covers two cases: no visitor was found, or the visitor had neither a colour nor a
    // variable to work with.
    if (usage)
        return usage;
    // The request goes together with the name: it tells the compiler that this program refers to
    // the missing colour.
    code.requestMissingColor();
    return code.idOf(QStringLiteral("missingColor"));
}

// Finds the visitor by class name when there is no shadow object, for an attribute that only a
// variable supplies. The result can be null, and the callers check it.
QBXCompiler_Shadow* shadowVisitor(const std::shared_ptr<DLShadow>& shadow, QBXCompiler& code)
{
    return dynamic_cast<QBXCompiler_Shadow*>(
        shadow ? code.codeGenClassOfObject(*shadow)
               : QBXCompiler::codeGenClassOfModelClassNamed(DLShadow::staticClassInfo().name()));
}

// ContextSetShadow of a shadow attribute (or the variable bound to it); the
// missing shadow when the item is no shadow and nothing is bound.
QBXBytecodePtr setShadow(const DLGraphic& graphic, const std::shared_ptr<DLLibraryItem>& item, const QString& key,
                         QBXCompiler& code)
{
    const auto shadow = std::dynamic_pointer_cast<DLShadow>(item);
    const DLVariable* variable = boundVariable(graphic, key, code);
    QBXBytecodePtr result;
    // A visitor is found even for a null shadow, so its presence proves nothing. It is asked only
    // when there is a shadow or a variable to set.
    if (auto* visitor = shadowVisitor(shadow, code); visitor && (shadow || variable))
        result = visitor->setShadow(shadow, variable, code);
    if (result)
        return result;
    // By now the caller has decided to paint with a shadow and saved the context for it, so some
    // shadow is set in any case. innerShadow differs in this and returns null instead.
    code.requestMissingShadow();
    return op1(QBXInstructionContextSetShadow, code.idOf(QStringLiteral("missingShadow")));
}

// An inner shadow, of the outline or of the text; nothing when the item is
// no shadow and nothing is bound.
QBXBytecodePtr innerShadow(const DLGraphic& graphic, const std::shared_ptr<DLLibraryItem>& item, const QString& key,
                           bool ofText, QBXCompiler& code)
{
    const auto shadow = std::dynamic_pointer_cast<DLShadow>(item);
    const DLVariable* variable = boundVariable(graphic, key, code);
    auto* visitor = shadowVisitor(shadow, code);
    // An inner shadow is a painting step of its own and not a context setting, so without a shadow
    // or a variable it can simply be left out.
    if (!visitor || (!shadow && !variable))
        return nullptr;
    return ofText ? visitor->usageOfShadowAsInnerShadowForTextInGraphic(shadow, variable, graphic, code)
                  : visitor->usageOfShadowAsInnerShadowForGraphic(shadow, variable, graphic, code);
}

// The inline byte of a line cap or join: styles beyond the three known
// ones are written as the default.
unsigned lineStyleByte(quint64 style)
{
    // The comparison comes before the narrowing, so a large value cannot turn into a valid style
    // by losing its upper bits: 4294967297 would narrow to 1, but is written as 0.
    return style < 3 ? unsigned(style) : 0u;
}

} // namespace

// ---------------------------------------------------------------- attributes

QBXBytecodePtr QBXCompiler_PathGraphic::usageExpressionForStrokeWidthOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                               QBXCompiler& code)
{
    // A graphic of another class gets a width of 1, unless its strokeWidth is bound. The font size
    // below falls back to 12 in the same way, and the dash settings to 0.
    const auto* p = pathGraphic(graphic);
    return attribute(graphic, QStringLiteral("strokeWidth"), p ? p->strokeWidth() : 1, code);
}

QBXBytecodePtr QBXCompiler_PathGraphic::usageExpressionForFontSizeOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                            QBXCompiler& code)
{
    const auto* p = pathGraphic(graphic);
    return attribute(graphic, QStringLiteral("fontSize"), p ? p->fontSize() : 12, code);
}

QBXBytecodePtr QBXCompiler_PathGraphic::usageExpressionForStrokePatternPhaseOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    // Phase, dash and gap are compiled separately, so each may be bound by itself;
    // drawingOfGraphic joins them into one line dash instruction.
    const auto* p = pathGraphic(graphic);
    return attribute(graphic, QStringLiteral("strokePatternPhase"), p ? p->strokePatternPhase() : 0, code);
}

QBXBytecodePtr QBXCompiler_PathGraphic::usageExpressionForStrokePatternDashOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    const auto* p = pathGraphic(graphic);
    return attribute(graphic, QStringLiteral("strokePatternDash"), p ? p->strokePatternDash() : 0, code);
}

QBXBytecodePtr QBXCompiler_PathGraphic::usageExpressionForStrokePatternGapOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    const auto* p = pathGraphic(graphic);
    return attribute(graphic, QStringLiteral("strokePatternGap"), p ? p->strokePatternGap() : 0, code);
}

QBXBytecodePtr QBXCompiler_PathGraphic::usageExpressionForTextOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                        QBXCompiler& code)
{
    const auto* p = pathGraphic(graphic);
    if (!p)
        return QBXBytecodeWithString(QBXInstructionMakeString, QString());
    // The binding is tested before the alignment, since bound text is already held in a variable
    // and needs no second one.
    if (isPropertyBound(*p, kText))
        return QBXGraphicVisitorOf<QBXCompiler_Graphic>(*p, code).usageExpressionForVariableProperty(kText, *p, code);
    // The name exists only where drawingOfGraphic has stored the text first, which it does under
    // this same condition: an alignment other than 0 and no binding. Whoever calls
    // textLayoutOfGraphic for such a graphic from elsewhere has to store it too.
    if (p->verticalAlignment() != 0)
        return code.idOf(kTextContent);
    // Text at alignment 0 is drawn without being measured, so it is read once and can stand in
    // place.
    return code.stringOf(p->text());
}

QBXBytecodePtr QBXCompiler_PathGraphic::usageExpressionForFontOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                        QBXCompiler& code)
{
    const auto* p = pathGraphic(graphic);
    auto& visitor = graphic ? QBXGraphicVisitorOf<QBXCompiler_PathGraphic>(*graphic, code) : *this;
    // The size is compiled before the font is looked at and through the graphic's own visitor, so
    // a bound font size takes effect in the fallback below as well.
    const QBXBytecodePtr size = visitor.usageExpressionForFontSizeOfGraphic(graphic, code);
    const auto font = p ? p->font() : nullptr;
    auto* fonts = dynamic_cast<QBXCompiler_Font*>(
        font ? code.codeGenClassOfObject(*font)
             : QBXCompiler::codeGenClassOfModelClassNamed(DLFont::staticClassInfo().name()));
    if (!font || !fonts)
        return op2(QBXInstructionMakeFont, QBXBytecodeWithString(QBXInstructionMakeString, QString()), size);
    return fonts->usageExpressionForSizeExpression(size, *font, code);
}

// ---------------------------------------------------------------- painting

QBXBytecodePtr QBXCompiler_PathGraphic::drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    // Builds the steps in painting order, each later one lying over the earlier. Every Save and
    // every layer opened on the way is closed under the same condition that opened it. An
    // unbalanced pair would carry shadows, clips or line settings over into whatever is drawn
    // next.
    DLPathGraphic* p = pathGraphic(graphic);
    if (!p)
        return QBXCompiler_RectangularGraphic::drawingOfGraphic(graphic, code);
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_PathGraphic>(*p, code);
    auto result = QBXBytecode::bytecode();

    // Isolation: a graphic drawn with alpha or a blend mode is painted as
    // one, unless it paints only once (then the context's alpha suffices).
    const DLIsolation isolation = DLIsolationOf(*p);
    if (isolation.isolated()) {
        result->appendInstruction(QBXInstructionContextSave);
        // Alpha and blend mode are set before the layer begins, so they act on the finished layer.
        // At alpha 0.5 the fill then does not show through the inner half of the stroke, as it
        // would if each were painted with that alpha.
        if (isolation.alpha)
            append(result, op1(QBXInstructionContextSetAlpha, visitor.usageExpressionForAlphaOfGraphic(graphic, code)));
        if (isolation.blendMode)
            append(result, op1(QBXInstructionContextSetBlendMode, visitor.expressionForBlendModeOfGraphic(graphic, code)));
        if (isolation.layer)
            result->appendInstruction(QBXInstructionContextBeginTransparencyLayer);
    }

    const DLPathPaintPlan plan = DLPathPaintPlanOf(*p);
    using FillKind = DLPathPaintPlan::FillKind;
    // Fill.
    const auto fill = p->fill();
    // The plan decides what is painted, and the attributes are read only for the steps it
    // contains.
    if (plan.fill) {
        const bool outerShadow = plan.fillOuterShadow;
        if (outerShadow) {
            // The shadow stays in the context until it is restored. This pair confines it to the
            // fill, so that the stroke and the text do not cast it too.
            result->appendInstruction(QBXInstructionContextSave);
            append(result, setShadow(*p, p->fillOuterShadow(), kFillOuterShadow, code));
        }
        // A colour fill is a single drawing step, so it casts its shadow directly and needs no
        // layer. A winding rule other than 0 selects even-odd: of two nested squares drawn in the
        // same direction the inner one becomes a hole, while the other rule fills both.
        if (plan.fillKind == FillKind::Color) {
            append(result, op1(p->windingRule() != 0 ? QBXInstructionPathDrawFillEvenOdd : QBXInstructionPathDrawFill,
                               itemColorUsage(*p, fill, kFill, code)));
        } else if (plan.fillKind == FillKind::Gradient) {
            // The clip to the outline has to end with the gradient, so it needs a scope. With an
            // outer shadow that scope is a layer: the gradient casts its shadow as one finished
            // shape, and the clip inside the layer does not cut off the shadow outside the
            // outline.
            result->appendInstruction(outerShadow ? QBXInstructionContextBeginTransparencyLayer
                                                  : QBXInstructionContextSave);
            result->appendInstruction(p->windingRule() != 0 ? QBXInstructionContextClipEvenOdd
                                                            : QBXInstructionContextClip);
            // An unknown gradient type paints nothing, but the scope around it is still opened and
            // closed in balance.
            switch (p->fillGradientType()) {
            case 0: append(result, visitor.drawingCodeForAngleGradientOfGraphic(graphic, code)); break;
            case 1: append(result, visitor.drawingCodeForRadialGradientOfGraphic(graphic, code)); break;
            case 2: append(result, visitor.drawingCodeForTwoPointGradientOfGraphic(graphic, code)); break;
            default: break;
            }
            result->appendInstruction(outerShadow ? QBXInstructionContextEndTransparencyLayer
                                                  : QBXInstructionContextRestore);
        } else if (plan.fillKind == FillKind::Image) {
            // Here the layer is opened only for the shadow. No clip is written at this level, so
            // without a shadow no scope is needed.
            if (outerShadow)
                result->appendInstruction(QBXInstructionContextBeginTransparencyLayer);
            // Other than with gradients, each value paints something: all types besides 0 and 1
            // are drawn fixed to the background.
            switch (p->fillPatternType()) {
            case 0: append(result, visitor.drawingCodeForSingleImageOfGraphic(graphic, code)); break;
            case 1: append(result, visitor.drawingCodeForImageFillOfGraphicFixedToShape(graphic, code)); break;
            default: append(result, visitor.drawingCodeForImageFillOfGraphicFixedToBackground(graphic, code)); break;
            }
            if (outerShadow)
                result->appendInstruction(QBXInstructionContextEndTransparencyLayer);
        }
        // The inner shadow lies on the fill, so it follows it, and it comes before the stroke,
        // which is painted over the edge of the outline.
        if (plan.fillInnerShadow)
            append(result, innerShadow(*p, p->fillInnerShadow(), kFillInnerShadow, false, code));
        if (outerShadow)
            result->appendInstruction(QBXInstructionContextRestore);
    }

    // Stroke.
    if (plan.stroke) {
        const bool shadow = plan.strokeShadow;
        // A stroke with a shadow has two nested scopes, this one for the shadow and the next for
        // the line settings. Both have to be restored below.
        if (shadow) {
            result->appendInstruction(QBXInstructionContextSave);
            append(result, setShadow(*p, p->strokeShadow(), kStrokeShadow, code));
        }
        // Width, miter limit, cap, join and dash stay set in the context. Without this scope a
        // dash or cap would carry over to strokes drawn later.
        result->appendInstruction(QBXInstructionContextSave);
        append(result, op1(QBXInstructionContextSetLineWidth, visitor.usageExpressionForStrokeWidthOfGraphic(graphic, code)));
        // Exactly 10 is the context's default; anything else, however
        // close, is written.
        if (p->miterLimit() != 10)
            append(result, op1(QBXInstructionContextSetMiterLimit, QBXCompiler::prettyFloat2(p->miterLimit())));
        // Style 0 is not written, as it is the default. A style of 5 passes this test and is
        // written all the same, but lineStyleByte makes it 0.
        if (p->lineCapStyle() != 0)
            append(result, op1(QBXInstructionContextSetLineCap,
                               QBXBytecodeWithByte(QBXInstructionEnumLineCap, lineStyleByte(p->lineCapStyle()))));
        if (p->lineJoinStyle() != 0)
            append(result, op1(QBXInstructionContextSetLineJoin,
                               QBXBytecodeWithByte(QBXInstructionEnumLineJoin, lineStyleByte(p->lineJoinStyle()))));
        if (p->hasStrokePattern())
            append(result, QBXBytecodeWithOperands(QBXInstructionContextSetLineDash,
                                                   {visitor.usageExpressionForStrokePatternPhaseOfGraphic(graphic, code),
                                                    visitor.usageExpressionForStrokePatternDashOfGraphic(graphic, code),
                                                    visitor.usageExpressionForStrokePatternGapOfGraphic(graphic, code)}));
        // The stroke reads the line settings from the context at the moment it is drawn, so all of
        // them have to be written before this instruction.
        append(result, op1(QBXInstructionPathDrawStroke, itemColorUsage(*p, p->strokeColor(), kStrokeColor, code)));
        result->appendInstruction(QBXInstructionContextRestore);
        if (shadow)
            result->appendInstruction(QBXInstructionContextRestore);
    }

    // Text.
    if (plan.text) {
        // This must stay the exact counterpart of the cases in usageExpressionForTextOfGraphic. If
        // that method returned the name where this is false, the program would read a variable
        // that was not stored.
        const bool fixedText = p->verticalAlignment() != 0 && !isPropertyBound(*p, kText);
        if (fixedText) {
            // Stored once, read by the measuring and by the drawing.
            result->appendInstruction(QBXInstructionBegin);
            append(result, code.setOf(kTextContent, code.stringOf(p->text())));
        }
        code.requestRectForGraphic(graphic);
        const bool outerShadow = plan.textOuterShadow;
        if (outerShadow) {
            result->appendInstruction(QBXInstructionContextSave);
            append(result, setShadow(*p, p->textOuterShadow(), kTextOuterShadow, code));
        }
        // The colour is handed over as a function and compiled when the layout puts its operands
        // together, after text, rectangle and font. Names it introduces, or a request for the
        // missing colour, therefore come up in that order.
        append(result, visitor.textLayoutOfGraphic(
                           graphic, [&] { return itemColorUsage(*p, p->fontColor(), kFontColor, code); }, code));
        // Written before the End below, so the stored text is still within reach.
        if (plan.textInnerShadow)
            append(result, innerShadow(*p, p->textInnerShadow(), kTextInnerShadow, true, code));
        if (outerShadow)
            result->appendInstruction(QBXInstructionContextRestore);
        if (fixedText)
            result->appendInstruction(QBXInstructionEnd);
    }

    // Closes in reverse order: the layer first, so that it is composed with the alpha and blend
    // mode still set, and only then the saved context.
    if (isolation.isolated()) {
        if (isolation.layer)
            result->appendInstruction(QBXInstructionContextEndTransparencyLayer);
        result->appendInstruction(QBXInstructionContextRestore);
    }
    return result;
}

QBXBytecodePtr QBXCompiler_PathGraphic::textLayoutOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                            const std::function<QBXBytecodePtr()>& color,
                                                            QBXCompiler& code)
{
    // Clips to the text rectangle and draws the text in it. At alignment 0 the rectangle itself is
    // used, otherwise one of the measured height placed at a computed y. The small functions build
    // their expression anew for each use, so no piece of bytecode is shared between the operands.
    DLPathGraphic* p = pathGraphic(graphic);
    if (!p)
        return QBXBytecode::bytecode();
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_PathGraphic>(*p, code);
    code.requestRectForGraphic(graphic);
    // Measuring, clipping and drawing all take the rectangle from here, so the insets apply to
    // each of them alike. A frame of 100 by 40 with insets of 10 and 5 leaves 80 by 30. Insets of
    // nearly zero add no instruction.
    const auto rect = [&] {
        QBXBytecodePtr r = visitor.usageExpressionForFrameRectOfGraphic(graphic, code);
        if (!DLNearlyEqual(p->textInsetHorizontal(), 0) || !DLNearlyEqual(p->textInsetVertical(), 0))
            r = QBXBytecodeWithOperands(QBXInstructionRectInset,
                                        {r, QBXCompiler::prettyFloat2(p->textInsetHorizontal()),
                                         QBXCompiler::prettyFloat2(p->textInsetVertical())});
        return r;
    };
    const auto text = [&] { return visitor.usageExpressionForTextOfGraphic(graphic, code); };
    const auto font = [&] { return visitor.usageExpressionForFontOfGraphic(graphic, code); };
    const auto alignment = [&] {
        const quint64 value = p->horizontalAlignment();
        // The operand is a single byte, so a value above 255 becomes 0 and is not cut to its lower
        // bits: 257 would otherwise turn into 1.
        return QBXBytecodeWithByte(QBXInstructionEnumHorizontalTextAlignment, value <= 255 ? unsigned(value) : 0u);
    };

    // The text is drawn clipped to its rectangle at every alignment, as the
    // canvas draws it: glyphs and their outer shadow stop at its edges.
    const qint64 vertical = p->verticalAlignment();
    if (vertical == 0)
        return QBXBytecodeByJoining(
            {instruction(QBXInstructionContextSave), op1(QBXInstructionContextClipRect, rect()),
             QBXBytecodeWithOperands(QBXInstructionStringDraw, {text(), rect(), font(), alignment(), color()}),
             instruction(QBXInstructionContextRestore)});

    // The height the text needs at the rectangle's width.
    const auto height = [&] {
        // Only the width limits the layout. A finite height could cut the measurement short, and
        // the free space computed from it would then be wrong.
        return op1(QBXInstructionRectAccessHeight,
                   QBXBytecodeWithOperands(
                       QBXInstructionStringBoundingRect,
                       {text(),
                        op2(QBXInstructionMakeSize, op1(QBXInstructionRectAccessWidth, rect()),
                            QBXBytecodeWithNumber(std::numeric_limits<double>::infinity())),
                        font(), alignment()}));
    };
    const auto minY = [&] { return op1(QBXInstructionRectGetMinY, rect()); };
    // Negative when the text is taller than its rectangle: 40 minus 100 gives -60. Nothing limits
    // it here; the text then extends beyond the rectangle and the clip cuts it.
    const auto freeSpace = [&] { return op2(QBXInstructionSub, op1(QBXInstructionRectGetHeight, rect()), height()); };
    // Middle-aligned text keeps half the free space, rounded down, above it,
    // as the canvas lays it out (DLPathGraphic::verticalAlignmentOffset):
    // measured from the top edge whichever way y runs, so a rectangle of
    // fractional height puts the text where the render snapshot does.
    const auto spaceAbove = [&] {
        // With a rectangle 101 high and text 60 high, 41 are free and 20.5 is rounded down to 20.
        // Rounding down also holds for text that is too tall: -5 gives -3.
        return op1(QBXInstructionFloor, op2(QBXInstructionDiv, freeSpace(), QBXCompiler::prettyFloat2(2)));
    };
    QBXBytecodePtr y;
    // In the flipped program y grows downwards and minY is the top edge. With the numbers above,
    // middle-aligned text starts 20 below it and ends at 80, leaving 21 underneath. The other
    // branch computes 101 - (60 + 20) = 21 from the bottom, which is the same place. Half the free
    // space added to minY there would put it one unit lower.
    if (code.isFlipped()) {
        // Bottom-aligned text gets all the free space above it, 41 in the example. Values other
        // than 1 and 2 start at the top edge.
        if (vertical == 2)
            y = op2(QBXInstructionAdd, minY(), freeSpace());
        else if (vertical == 1)
            y = op2(QBXInstructionAdd, minY(), spaceAbove());
        else
            y = minY();
    } else {
        // y up: the bottom-aligned text starts at the rectangle's bottom,
        // the middle-aligned one below the top edge by the space above.
        if (vertical == 1)
            y = op2(QBXInstructionSub, op1(QBXInstructionRectGetMaxY, rect()),
                    op2(QBXInstructionAdd, height(), spaceAbove()));
        else
            y = minY();
    }
    // The clip is the whole text rectangle, while the string is drawn into one of exactly the
    // measured height, so the position depends on y alone.
    return QBXBytecodeByJoining(
        {instruction(QBXInstructionContextSave), op1(QBXInstructionContextClipRect, rect()),
         QBXBytecodeWithOperands(QBXInstructionStringDraw,
                                 {text(),
                                  QBXBytecodeWithOperands(QBXInstructionMakeRect,
                                                          {op1(QBXInstructionRectGetMinX, rect()), y,
                                                           op1(QBXInstructionRectGetWidth, rect()), height()}),
                                  font(), alignment(), color()}),
         instruction(QBXInstructionContextRestore)});
}

// ---------------------------------------------------------------- clip

QBXBytecodePtr QBXCompiler_PathGraphic::clipOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    // A graphic that is no path graphic is clipped by the rectangular base class. No Save is
    // written here, so the clip stays in force for what follows and the caller has to limit it.
    DLPathGraphic* p = pathGraphic(graphic);
    if (!p)
        return QBXCompiler_RectangularGraphic::clipOfGraphic(graphic, code);
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_PathGraphic>(*p, code);
    // The outline is declared here as part of the clip, so a mask that paints nothing itself, and
    // thus has no outline among its declarations, can still clip.
    auto result = visitor.bezierPathDeclarationOfGraphic(graphic, code);
    const QString path = p->identifier() + QStringLiteral("Path");
    // The transformation is applied to the path and not to the context, where it would also move
    // the graphics being masked. It is left out when the compiler lists this graphic among the
    // groups optimized away.
    if (p->needsTransformation() && !code.groupsOptimizedAway().contains(p->key())) {
        append(result, visitor.declareAffineTransformForGraphic(graphic, code));
        // The transformed path replaces the first one under the same name, so the clip below reads
        // one name in both cases. The transformation has to be declared before this, as it is an
        // operand here.
        append(result, code.setOf(path, op2(QBXInstructionMakePathByTransformingPath, code.idOf(path),
                                            code.idOf(p->identifier() + QStringLiteral("Transformation")))));
    }
    append(result, code.idOf(path));
    // The same winding rule as for the fill, so that a mask with holes lets through exactly the
    // area its own fill would cover.
    result->appendInstruction(p->windingRule() != 0 ? QBXInstructionContextClipEvenOdd : QBXInstructionContextClip);
    return result;
}
