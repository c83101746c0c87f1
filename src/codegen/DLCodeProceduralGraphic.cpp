// The graphic and rectangular-graphic visitors of the procedural family:
// bound values as expressions, the frame rectangle and its declaration, the
// transform into a graphic's own space, its alpha and blend mode.

#include "codegen/DLCodeProceduralVisitors.h"
#include "codegen/DLCodeCasts.h"
#include "model/graphics/DLBoundItem.h"
#include "model/graphics/DLDrawingPlan.h"
#include "model/graphics/DLDisplayKeys.h"

#include "model/document/DLCanvas.h"
#include "codegen/DLCodeProcedural.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXNode.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/library/DLVariable.h"

#include <QStringBuilder>

#include <array>
#include <cmath>

using codegen::marker;

namespace {

using namespace DLDisplayKeys;

// The result can be null, for an empty pointer or for a graphic that is not rectangular. The
// methods below then fall back to neutral values: scale and alpha 1, rotation and anchor 0, blend
// mode 0.
DLRectangularGraphic* rectangular(const std::shared_ptr<DLGraphic>& graphic)
{
    return DLMemoizedDowncast<DLRectangularGraphic>(graphic.get());
}

} // namespace

// In the autoresizing of points, alignment 0 keeps the distance to a frame's maximum edge and 1
// the distance to its minimum edge. Mirroring an axis exchanges those edges, so the two swap.
// Other values follow the frame in proportion, which has no side, and pass unchanged. Applying
// this twice gives the first value back.
qint64 DLFlippedAlignment(qint64 alignment)
{
    if (alignment == 0)
        return 1;
    if (alignment == 1)
        return 0;
    return alignment;
}

// ---------------------------------------------------------------- graphic

QString DLCodeProcedural_Graphic::line(const QString& text, const DLCodeProcedural& code)
{
    // An empty statement yields no text at all, not an indented blank line, so callers can pass on
    // whatever they got without testing it.
    if (text.isEmpty())
        return QString();
    return code.indentString() % text % QLatin1Char('\n');
}

QString DLCodeProcedural_Graphic::drawingOfGraphic(const std::shared_ptr<DLGraphic>&, DLCodeProcedural&)
{
    // The base versions answer with a marker in the generated text, so a kind of graphic whose
    // visitor lacks an override shows up in the output while the rest is still generated.
    return marker("Drawing code for graphic not yet implemented");
}

QString DLCodeProcedural_Graphic::declarationOfFrame(const std::shared_ptr<DLGraphic>&, DLCodeProcedural&)
{
    // Empty and not a marker: having no frame to declare is a normal answer for a graphic.
    return QString();
}

QString DLCodeProcedural_Graphic::declarationsOfGraphic(const std::shared_ptr<DLGraphic>&, DLCodeProcedural&)
{
    return marker("DrawingDeclarationsCodeGenError");
}

// Bound means that a value provider exists, of whatever kind. Callers test this before
// usageExpressionForVariableProperty, which gives an error marker for a property without a
// provider.
bool DLCodeProcedural_Graphic::isPropertyBound(const DLGraphic& graphic, const QString& property)
{
    return graphic.valueProviderForProperty(property) != nullptr;
}

// Answers in one of two ways. A property tied directly to a variable returns that variable. An
// item made or chosen by an expression returns null and leaves its usage text in `code`, where
// later steps find it. A null result alone therefore does not tell that the property is unbound.
const DLVariable* DLCodeProcedural_Graphic::itemVariableForProperty(const DLGraphic& graphic, const QString& property,
                                                                  DLCodeProcedural& code)
{
    // A library item an earlier attribute's expression chose is itself again.
    code.setUsageOfChosenItem(nullptr, QString());
    const DLBoundItem bound = DLBoundItemOfProperty(graphic, property);
    // No item comes from an expression here, so the variable is the whole answer; it is null when
    // there is none.
    if (!bound.madeItem && !bound.chosenItem)
        return bound.variable;
    // The provider is dereferenced without a test: a bound item that is made or chosen has to
    // carry the provider it came from.
    QString usage = visitorOf<DLCodeProcedural_Graphic>(graphic, code)
                        .usageExpressionForValueProvider(*bound.provider, graphic, code);
    // The usage is sent messages and read for members ("….shadowOffset"):
    // anything but a call is parenthesised, so a condition stays whole.
    if (!bound.isCall)
        usage = QLatin1Char('(') + usage + QLatin1Char(')');
    // A made item takes precedence when both are set, and only one of the two usages is recorded
    // per call.
    if (bound.madeItem)
        code.setUsageOfItemMadeByExpression(*bound.madeItem, usage);
    else
        code.setUsageOfChosenItem(bound.chosenItem.get(), usage);
    return nullptr;
}

// Turns a provider's expression tree into code text. A sum or difference at the top is put in
// parentheses so that callers can place the text next to other operators: "a + 3" becomes "(a +
// 3)", and a minus sign in front then covers both terms.
QString DLCodeProcedural_Graphic::usageExpressionForValueProvider(const DLValueProvider& provider, const DLGraphic&,
                                                                  DLCodeProcedural& code)
{
    const auto* expression = dynamic_cast<const DLValueProviderExpression*>(&provider);
    // Only an expression with a parsed tree can be translated; other providers, and an expression
    // without a node, give the marker.
    if (!expression || !expression->expressionNode())
        return marker("UsageExpressionForValueProviderCodeGenError");
    const KXNode* node = expression->expressionNode().get();
    bool parenthesized = false;
    if (node->nodeTag() == KXTagPlus || node->nodeTag() == KXTagMinus) {
        const auto& subnodes = node->subnodes();
        const KXNode* second = subnodes.size() > 1 ? subnodes[1].get() : nullptr;
        // Adding or subtracting a literal zero is dropped: for "a + 0" the node becomes "a" and no
        // parentheses are added. The test looks only at the second operand, so "0 + a" stays a sum
        // and is written in parentheses. The bound of 1e-7 also takes in literals that are zero
        // but for rounding.
        if (second && second->nodeTag() == KXTagReal && std::abs(second->value().toDouble()) < 1e-7 && subnodes[0])
            node = subnodes[0].get();
        else
            parenthesized = true;
    }

    // The expression is translated for any one of its free variables; one
    // that names none ("2 + 3") has no variable to find the visitor by, and
    // goes through the family's variable visitor instead.
    const DLVariable* variable = nullptr;
    DLCodeProcedural_Variable* visitor = nullptr;
    for (const auto& item : expression->allFreeVariables()) {
        variable = dynamic_cast<const DLVariable*>(item.get());
        if (variable) {
            // The search ends at the first free variable that is a DLVariable, even if its visitor
            // is not a variable visitor. In that case `visitor` stays null and the fallback below
            // supplies one, while `variable` is still passed on.
            visitor = dynamic_cast<DLCodeProcedural_Variable*>(code.codeGenClassOfObject(*variable));
            break;
        }
    }
    if (!visitor)
        visitor = dynamic_cast<DLCodeProcedural_Variable*>(
            code.codeGenClassOfModelClassNamed(DLVariable::staticClassInfo().name()));
    if (!visitor)
        return marker("UsageExpressionForValueProviderCodeGenError");
    // `variable` is null here when the expression names no variable, as in "2 + 3", so
    // nodeExpressionOfNode must not count on having one.
    const QString text = visitor->nodeExpressionOfNode(*node, nullptr, variable, code);
    return parenthesized ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

// Meant for bound properties. The provider is fetched again here, so callers pass only the
// property and the graphic, and each gets the same limiting of the value.
QString DLCodeProcedural_Graphic::usageExpressionForVariableProperty(const QString& property,
                                                                     const DLGraphic& graphic, DLCodeProcedural& code)
{
    const auto provider = graphic.valueProviderForProperty(property);
    if (!provider)
        return marker("UsageExpressionForValueProviderCodeGenError");
    // The canvas draws the bound value as the property's limit keeps it;
    // so does the code.
    DLLimitPtr limit = provider->limit();
    // The provider's own limit wins; the graphic's limit for the property is asked for only when
    // the provider has none. With neither, limitedExpression receives a null limit.
    if (!limit)
        limit = graphic.limitForProperty(property);
    return code.limitedExpression(usageExpressionForValueProvider(*provider, graphic, code), limit.get());
}

QString DLCodeProcedural_Graphic::beginTransformOfGraphic(const std::shared_ptr<DLGraphic>&, DLCodeProcedural&)
{
    return marker("BeginTransformCodeGenError");
}

QString DLCodeProcedural_Graphic::endTransformInCode(DLCodeProcedural&)
{
    return marker("EndTransformCodeGenError");
}

QString DLCodeProcedural_Graphic::beginTransparencyLayerOfGraphic(const std::shared_ptr<DLGraphic>&,
                                                                  DLCodeProcedural&)
{
    return marker("BeginTransparencyLayerCodeGenError");
}

QString DLCodeProcedural_Graphic::endTransparencyLayerOfGraphic(const std::shared_ptr<DLGraphic>&,
                                                                DLCodeProcedural&)
{
    return marker("EndTransparencyLayerCodeGenError");
}

bool DLCodeProcedural_Graphic::opensLayerBeforeTransformOfGraphic(const std::shared_ptr<DLGraphic>&,
                                                                  DLCodeProcedural&)
{
    // By default the layer is not opened ahead of the transform. A visitor that needs the other
    // order overrides this.
    return false;
}

QString DLCodeProcedural_Graphic::clipOfGraphic(const std::shared_ptr<DLGraphic>&, DLCodeProcedural&)
{
    return marker("ClipCodeGenError");
}

// ---------------------------------------------------------------- rectangular graphic

DLCodeProcedural_RectangularGraphic& DLCodeProcedural_RectangularGraphic::targetVisitor(const DLGraphic& graphic,
                                                                                        DLCodeProcedural& code)
{
    // Methods here ask through this for the anchor, rectangle or rotation, so that an override in
    // the visitor of the graphic's own type takes effect even when the call arrived at a more
    // general visitor.
    return visitorOf<DLCodeProcedural_RectangularGraphic>(graphic, code, *this);
}

// Builds the rectangle in three stages, each able to replace the one before: the four parts of the
// plan, then the origin of a frame lying off its anchor, then the expressions that follow an
// enclosing frame. The order matters, because the last stage writes all four texts.
QString DLCodeProcedural_RectangularGraphic::frameRectOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                DLCodeProcedural& code)
{
    DLRectangularGraphic* r = rectangular(graphic);
    const DLFrameRectPlan plan = DLFrameRectPlanOf(r);
    const auto part = [&](const DLFrameRectPart& p) -> QString {
        switch (p.source) {
        // A plain value leaves the switch and is written as a number below; the other sources
        // return from within it.
        case DLFrameRectPart::Source::Value: break;
        case DLFrameRectPart::Source::Property: return usageExpressionForVariableProperty(p.property, *r, code);
        case DLFrameRectPart::Source::AnchorX:
            return targetVisitor(*r, code).usageExpressionForAnchorXOfGraphic(graphic, code);
        case DLFrameRectPart::Source::AnchorY:
            return targetVisitor(*r, code).usageExpressionForAnchorYOfGraphic(graphic, code);
        }
        return code.prettyFloat2(p.value);
    };
    // Each part is chosen separately, so a bound width can stand beside a constant height in one
    // rectangle.
    QString x = part(plan.x);
    QString y = part(plan.y);
    QString width = part(plan.width);
    QString height = part(plan.height);
    // The cheap test first: the cast fails for nearly every graphic drawn.
    if (plan.needsTransformation && dynamic_cast<DLFrame*>(r)) {
        // A frame whose rectangle lies off its anchor: the rectangle where it
        // stands in its group, as the graphics it resizes read it, following
        // its anchor where that is bound or follows a frame of its own.
        const platform::Rect rect = DLFrameRectForGraphicsOfFrame(*r);
        const platform::Point anchor = r->originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
        auto& target = targetVisitor(*r, code);
        // Gives one coordinate of the origin. With neither a bound anchor nor a frame that moves
        // it, the place is a constant. Otherwise it is the anchor's expression plus the fixed
        // distance from anchor to origin: an origin at 30 with the anchor at 20 gives the anchor's
        // expression plus 10.
        const auto place = [&](bool horizontal) {
            const double value = horizontal ? rect.origin.x : rect.origin.y;
            if (!isPropertyBound(*r, horizontal ? kDisplayAnchorX : kDisplayAnchorY)
                && !DLAnchorResizingOf(*r, code.frameOfGraphic(*r), horizontal, code.isFlipped()).frame)
                return code.prettyFloat2(value);
            const QString expression = horizontal ? target.usageExpressionForAnchorXOfGraphic(graphic, code)
                                                  : target.usageExpressionForAnchorYOfGraphic(graphic, code);
            // Both numbers must be origin-aware and in the space of the outermost untransformed
            // group. In differing spaces their difference would not be the fixed offset that the
            // moving anchor carries along.
            return code.expressionPlusConstant(expression, value - (horizontal ? anchor.x : anchor.y));
        };
        x = place(true);
        y = place(false);
    }
    // Runs last because it overwrites x, y, width and height. Take a frame at x 0 of width 100 and
    // a graphic at 10 of width 20. With margins and size fixed at the minimum side, x becomes the
    // frame's minimum plus 10 and the width stays 20. With only the minimum margin flexible, x
    // becomes the minimum plus the frame's width less 90, which is 60 in a frame 150 wide.
    if (r && plan.resizesInFrame && code.frameOfGraphic(*r))
        proceduralVisitor<DLCodeProcedural_Frame>().getAutoresizingExpressionsX(&x, &y, &width, &height, graphic,
                                                                                code);
    return code.rectFromExpressionsX(x, y, width, height);
}

QString DLCodeProcedural_RectangularGraphic::rectDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                      DLCodeProcedural& code)
{
    const QString identifier = graphic ? graphic->identifier() : QString();
    const QString value = graphic ? targetVisitor(*graphic, code).frameRectOfGraphic(graphic, code)
                                  : frameRectOfGraphic(graphic, code);
    // The name, identifier plus "Rect", must match the one usageExpressionForFrameRectOfGraphic
    // writes, or the generated code would read a variable that is never declared.
    return code.declarationOfVariableWithIdentifier(identifier + QStringLiteral("Rect"), code.rectType(), value);
}

bool DLCodeProcedural_RectangularGraphic::hasGraphicFrameRectDeclared(const std::shared_ptr<DLGraphic>&,
                                                                      DLCodeProcedural&)
{
    // The general answer is that no rectangle variable has been declared; visitors that declare
    // one override it.
    return false;
}

bool DLCodeProcedural_RectangularGraphic::rectOfGraphicIsConnectedToSingleVariableWithoutOffset(
    const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural&)
{
    return DLSingleRectVariableOf(rectangular(graphic)) != nullptr;
}

// Takes the shortest form that is valid: the graphic's own rectangle variable if one was
// requested, else the single variable that supplies the whole rectangle, else the full expression
// written in place.
QString DLCodeProcedural_RectangularGraphic::usageExpressionForFrameRectOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    // The same test decides in declarationsOfGraphic whether the variable is declared, so the name
    // is used only for a rectangle that gets a declaration. Change both together.
    if (graphic && code.didGraphicRequestRect(*graphic))
        return code.usageExpressionForRectWithIdentifier(graphic->identifier() + QStringLiteral("Rect"));
    // The width's variable can stand for the whole rectangle only because the test above found one
    // variable behind it with no offset.
    if (rectOfGraphicIsConnectedToSingleVariableWithoutOffset(graphic, code))
        return code.usageExpressionForRectWithIdentifier(graphic->variableForProperty(kDisplayWidth)->identifier());
    if (!graphic)
        return frameRectOfGraphic(graphic, code);
    return targetVisitor(*graphic, code).frameRectOfGraphic(graphic, code);
}

// Gives degrees; beginTransformOfGraphic converts them to radians. A flipped canvas reverses the
// sense of turning, so 30 is written as -30.
QString DLCodeProcedural_RectangularGraphic::usageExpressionForRotationOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    DLRectangularGraphic* r = rectangular(graphic);
    if (r && isPropertyBound(*r, kDisplayRotation)) {
        const QString expression = usageExpressionForVariableProperty(kDisplayRotation, *r, code);
        // The minus goes straight before the text and relies on a sum arriving in parentheses:
        // "-(a + 10)" negates both terms, while "-a + 10" would negate only the first.
        return code.isFlipped() ? QLatin1Char('-') + expression : expression;
    }
    return code.prettyFloat2((r ? r->rotation() : 0) * (code.isFlipped() ? -1.0 : 1.0));
}

QString DLCodeProcedural_RectangularGraphic::usageExpressionForScaleXOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    DLRectangularGraphic* r = rectangular(graphic);
    if (r && isPropertyBound(*r, kDisplayScaleX))
        return usageExpressionForVariableProperty(kDisplayScaleX, *r, code);
    // Scale does not depend on the flip, unlike rotation, since a flipped axis leaves the factor
    // as it is. Without a rectangular graphic it is 1, which changes nothing.
    return code.prettyFloat2(r ? r->scaleX() : 1);
}

QString DLCodeProcedural_RectangularGraphic::usageExpressionForScaleYOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    DLRectangularGraphic* r = rectangular(graphic);
    if (r && isPropertyBound(*r, kDisplayScaleY))
        return usageExpressionForVariableProperty(kDisplayScaleY, *r, code);
    return code.prettyFloat2(r ? r->scaleY() : 1);
}

namespace {

// Both axes share this one order of precedence: a bound anchor is its expression, an unbound one
// follows the frame that resizes it, and any other is a constant. A binding wins even inside a
// resizing frame.
QString anchorExpression(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                         bool horizontal, DLCodeProcedural& code)
{
    DLRectangularGraphic* r = rectangular(graphic);
    if (!r)
        return code.prettyFloat2(0);
    const QString& key = horizontal ? kDisplayAnchorX : kDisplayAnchorY;
    if (DLCodeProcedural_Graphic::isPropertyBound(*r, key))
        return visitor.usageExpressionForVariableProperty(key, *r, code);
    const platform::Point anchor = r->originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    const DLAnchorResizing resizing = DLAnchorResizingOf(*r, code.frameOfGraphic(*r), horizontal, code.isFlipped());
    if (resizing.frame) {
        auto& points = proceduralVisitor<DLCodeProcedural_PathGraphic>();
        // The anchor is measured against the frame as it stands in the document, and the result is
        // written over the frame's variable. For an anchor at 50 in a frame from 0 to 200,
        // alignment 1 gives the minimum plus 50, alignment 0 the maximum less 150, and other
        // alignments the minimum plus 0.25 of the width. Stretched to 400, these are 50, 250 and
        // 100.
        const platform::Rect oldFrame = DLFrameRectForGraphicsOfFrame(*resizing.frame);
        // This is the bare identifier under which declarationOfFrameRect declares the frame, so
        // that declaration has to precede this expression in the generated code.
        const QString newFrame = resizing.frame->identifier();
        return horizontal ? points.autoresizingXExpressionForPoint(anchor, oldFrame, newFrame, resizing.alignment, code)
                          : points.autoresizingYExpressionForPoint(anchor, oldFrame, newFrame, resizing.alignment, code);
    }
    return code.prettyFloat2(horizontal ? anchor.x : anchor.y);
}

} // namespace

QString DLCodeProcedural_RectangularGraphic::usageExpressionForAnchorXOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    return anchorExpression(*this, graphic, true, code);
}

QString DLCodeProcedural_RectangularGraphic::usageExpressionForAnchorYOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    return anchorExpression(*this, graphic, false, code);
}

QString DLCodeProcedural_RectangularGraphic::usageExpressionForAlphaOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                              DLCodeProcedural& code)
{
    DLRectangularGraphic* r = rectangular(graphic);
    if (r && isPropertyBound(*r, kAlpha))
        return usageExpressionForVariableProperty(kAlpha, *r, code);
    // An alpha of 1 is opaque, the neutral value for anything that is not a rectangular graphic.
    return code.prettyFloat2(r ? r->alpha() : 1);
}

// The mode is the index into the list, so the order of the entries is part of the meaning: 0 is
// Normal, 16 is Clear, 27 is PlusLighter. Inserting or sorting entries would change the mode of
// existing graphics. A mode of 28 or more, or below 0, gives the marker.
QString DLCodeProcedural_RectangularGraphic::blendModeName(qint64 blendMode)
{
    // The numbering of the drawing API's blend modes.
    static const std::array<const char*, 28> names = {
        "kCGBlendModeNormal",          "kCGBlendModeMultiply",        "kCGBlendModeScreen",
        "kCGBlendModeOverlay",         "kCGBlendModeDarken",          "kCGBlendModeLighten",
        "kCGBlendModeColorDodge",      "kCGBlendModeColorBurn",       "kCGBlendModeSoftLight",
        "kCGBlendModeHardLight",       "kCGBlendModeDifference",      "kCGBlendModeExclusion",
        "kCGBlendModeHue",             "kCGBlendModeSaturation",      "kCGBlendModeColor",
        "kCGBlendModeLuminosity",      "kCGBlendModeClear",           "kCGBlendModeCopy",
        "kCGBlendModeSourceIn",        "kCGBlendModeSourceOut",       "kCGBlendModeSourceAtop",
        "kCGBlendModeDestinationOver", "kCGBlendModeDestinationIn",   "kCGBlendModeDestinationOut",
        "kCGBlendModeDestinationAtop", "kCGBlendModeXOR",             "kCGBlendModePlusDarker",
        "kCGBlendModePlusLighter",
    };
    // A damaged document may hold any number; it must not read past the list.
    if (blendMode < 0 || blendMode >= qint64(names.size()))
        return marker("BlendModeCodeGenError");
    // The range test comes before the cast because a negative number turned into size_t would
    // become a huge index.
    return QLatin1String(names[size_t(blendMode)]);
}

QString DLCodeProcedural_RectangularGraphic::usageExpressionForBlendModeOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural&)
{
    DLRectangularGraphic* r = rectangular(graphic);
    return blendModeName(r ? r->blendMode() : 0);
}

// Writes the rectangle's declaration only for a graphic whose rectangle was requested. The request
// must be on record before this runs; one made afterwards would let later code name a variable
// that has no declaration.
QString DLCodeProcedural_RectangularGraphic::declarationsOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                   DLCodeProcedural& code)
{
    if (!graphic || !code.didGraphicRequestRect(*graphic))
        return QString();
    return line(targetVisitor(*graphic, code).rectDeclarationOfGraphic(graphic, code), code);
}

QString DLCodeProcedural_RectangularGraphic::declareAffineTransformForGraphic(const std::shared_ptr<DLGraphic>&,
                                                                              DLCodeProcedural&)
{
    return QStringLiteral("CODEGEN ERROR");
}

DLCodeProcedural_RectangularGraphic::TransformSteps
DLCodeProcedural_RectangularGraphic::transformStepsOfGraphic(const DLGraphic& graphic)
{
    return DLTransformStepsOf(graphic);
}

// Writes the steps into the graphic's own space in the order translate, rotate, scale. Each call
// acts inside the ones before it, so a point is scaled first, then turned, then moved. With a
// scale of 2, a rotation of 90 and an anchor at (10, 0), the point (1, 0) goes to (2, 0), then (0,
// 2), then (10, 2). In another order the anchor itself would be turned or scaled.
QString DLCodeProcedural_RectangularGraphic::beginTransformOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                     DLCodeProcedural& code)
{
    // The state is saved even when no step follows, because endTransformInCode writes its restore
    // without knowing which steps were taken.
    QString text = line(code.saveGraphicsState(), code);
    DLRectangularGraphic* r = rectangular(graphic);
    if (r) {
        auto& target = targetVisitor(*r, code);
        const TransformSteps steps = transformStepsOfGraphic(*r);
        if (steps.translate) {
            // The written line names `context`, so the context is requested in each branch: any of
            // the three steps may be the only one present.
            code.requestCGContext();
            text += line(QStringLiteral("CGContextTranslateCTM(context, %1, %2);")
                             .arg(target.usageExpressionForAnchorXOfGraphic(graphic, code),
                                  target.usageExpressionForAnchorYOfGraphic(graphic, code)),
                         code);
        }
        if (steps.rotate) {
            code.requestCGContext();
            // The product is formed before the division and M_PI is a double, so a whole number of
            // degrees is not cut by integer division.
            text += line(QStringLiteral("CGContextRotateCTM(context, %1 * M_PI/180);")
                             .arg(target.usageExpressionForRotationOfGraphic(graphic, code)),
                         code);
        }
        if (steps.scale) {
            code.requestCGContext();
            text += line(QStringLiteral("CGContextScaleCTM(context, %1, %2);")
                             .arg(target.usageExpressionForScaleXOfGraphic(graphic, code),
                                  target.usageExpressionForScaleYOfGraphic(graphic, code)),
                         code);
        }
    }
    return text + QLatin1Char('\n');
}

QString DLCodeProcedural_RectangularGraphic::endTransformInCode(DLCodeProcedural& code)
{
    // The leading blank line mirrors the trailing one of beginTransformOfGraphic, setting the
    // drawing between them apart.
    return QLatin1Char('\n') + line(code.restoreGraphicsState(), code);
}

QString DLCodeProcedural_RectangularGraphic::beginTransparencyLayerOfGraphic(const std::shared_ptr<DLGraphic>&,
                                                                             DLCodeProcedural& code)
{
    return line(QStringLiteral("!CODEGEN ERROR!"), code) + QLatin1Char('\n');
}

QString DLCodeProcedural_RectangularGraphic::endTransparencyLayerOfGraphic(const std::shared_ptr<DLGraphic>&,
                                                                           DLCodeProcedural& code)
{
    return QLatin1Char('\n') + line(QStringLiteral("!CODEGEN ERROR!"), code);
}

// Declares a frame under its bare identifier, without the "Rect" suffix that other graphics get.
// The resizing expressions for graphics and points read the frame by exactly that name.
QString DLCodeProcedural_RectangularGraphic::declarationOfFrameRect(const std::shared_ptr<DLGraphic>& frame,
                                                                    DLCodeProcedural& code)
{
    if (!frame)
        return QString();
    auto* visitor = dynamic_cast<DLCodeProcedural_RectangularGraphic*>(code.codeGenClassOfObject(*frame));
    // If the frame's registered visitor is not a rectangular one, the shared rectangular visitor
    // writes the value, so a frame still gets a declaration.
    auto& target = visitor ? *visitor : proceduralVisitor<DLCodeProcedural_RectangularGraphic>();
    const QString value = target.frameRectOfGraphic(frame, code);
    return line(code.declarationOfVariableWithIdentifier(frame->identifier(), code.rectType(), value), code);
}
