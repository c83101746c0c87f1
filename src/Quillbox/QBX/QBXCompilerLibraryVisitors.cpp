// Library items in programs: each item a fragment uses is declared once, by a
// Set of its identifier near the start of the program; a local item computes
// its value, a style-class item is asked of the host by name, a parameter
// item is declared by its Parameter instruction.

#include "Quillbox/QBX/QBXCompiler.h"
#include "Quillbox/QBX/QBXCompilerVisitors.h"
#include "Quillbox/QBX/QBXCompilerGraphicVisitors.h"
#include "Quillbox/QBX/QBXInstruction.h"

#include "codegen/DLCodeProceduralLibraryVisitors.h"
#include "foundation/DLGeometry.h"
#include "foundation/GradientAdditions.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLGradientLinearityStep.h"
#include "model/library/DLGradientStep.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "Quillbox/QBX/QBXCompilerHelpers.h"

// Turns colours, gradients, shadows, images and fonts into bytecode, with two sides for most
// kinds: usage and declaration. A usage method returns the item's identifier and, as a side
// effect, tells the shared QBXCompiler that the item needs declaring; the declaration methods
// later build the matching Set. Declarations use other items in turn, so a derived colour, a
// gradient or a shadow requests the colours it refers to. An item bound to a variable takes the
// variable's usage instead. Null stands for no expression, and callers test for it before building
// on it where they can do without.
DL_DEFINE_CODE_VISITOR(QBXCompilerVisitor)
DL_DEFINE_CODE_VISITOR(QBXCompiler_Color)
DL_DEFINE_CODE_VISITOR(QBXCompiler_Gradient)
DL_DEFINE_CODE_VISITOR(QBXCompiler_Shadow)
DL_DEFINE_CODE_VISITOR(QBXCompiler_Image)
DL_DEFINE_CODE_VISITOR(QBXCompiler_Font)
DL_DEFINE_CODE_VISITOR(QBXCompiler_Library)

void QBXRegisterCompilerVisitors()
{
    // The returned class infos are discarded, so the calls count for their effect alone. The list
    // holds the classes named in the macros above plus QBXCompiler_Variable; the graphic visitors
    // follow through the last call.
    QBXCompilerVisitor::staticClassInfo();
    QBXCompiler_Variable::staticClassInfo();
    QBXCompiler_Color::staticClassInfo();
    QBXCompiler_Gradient::staticClassInfo();
    QBXCompiler_Shadow::staticClassInfo();
    QBXCompiler_Image::staticClassInfo();
    QBXCompiler_Font::staticClassInfo();
    QBXCompiler_Library::staticClassInfo();
    QBXRegisterGraphicCompilerVisitors();
}

namespace {

using qbxcompile::string;

// The usage of the variable bound to an attribute, from the variable's own
// visitor; none when it has none.
QBXBytecodePtr variableUsage(const DLVariable& variable, QBXCompiler& code)
{
    // The visitor is looked up from the variable object itself, so a variable whose visitor is of
    // another kind gives null.
    auto* visitor = dynamic_cast<QBXCompiler_Variable*>(code.codeGenClassOfObject(variable));
    return visitor ? visitor->usageExpressionOfVariable(variable, code) : nullptr;
}

// The usage of a library colour through its own visitor.
QBXBytecodePtr colorUsage(const std::shared_ptr<DLColor>& color, QBXCompiler& code)
{
    // This is more than a lookup: it ends in usageExpressionOfColor, which may request the
    // colour's declaration. Calling it for a colour that is not used afterwards can add a needless
    // Set to the program.
    if (!color)
        return nullptr;
    auto* visitor = dynamic_cast<QBXCompiler_Color*>(code.codeGenClassOfObject(*color));
    return visitor ? visitor->usageExpressionOfColor(color, nullptr, code) : nullptr;
}

// Answers 0 for an operation without an instruction, and expressionOfColor takes 0 as a refusal.
// Operation 6 is not in the table because expressionOfColor deals with it before asking.
unsigned colorOperationInstruction(int operation)
{
    switch (operation) {
    case 0: return QBXInstructionColorWithHighlight;
    case 1: return QBXInstructionColorWithShadow;
    case 2: return QBXInstructionColorWithAlpha;
    case 3: return QBXInstructionColorWithSaturation;
    case 4: return QBXInstructionColorWithHue;
    case 5: return QBXInstructionColorWithBrightness;
    default: return 0;
    }
}

} // namespace

// ---- any visitor

QBXBytecodePtr QBXCompilerVisitor::usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>&, QBXCompiler&)
{
    // Null means that there is no expression to use. The colour, gradient, shadow and image
    // visitors have versions of their own that cast the item and return its usage.
    return nullptr;
}

// A visitor that does not deal with graphics answers null, which is distinct from the empty
// bytecode that a group without content returns.
QBXBytecodePtr QBXCompilerVisitor::drawingOfGraphic(const std::shared_ptr<DLGraphic>&, QBXCompiler&)
{
    return nullptr;
}

QBXBytecodePtr QBXCompilerVisitor::declarationOfFrame(const std::shared_ptr<DLGraphic>&, QBXCompiler&)
{
    return nullptr;
}

// ---- colours

QSet<QString> QBXCompiler_Color::allIdentifierSuffixes() const
{
    return {QStringLiteral("RGBA"), QStringLiteral("HSBA")};
}

// The sources are tried in a fixed order: the bound variable, then an expression that makes the
// item, then the identifier. The first two return before the request, so a declaration is asked
// for here just when the identifier is what the program will read.
QBXBytecodePtr QBXCompiler_Color::usageExpressionOfColor(const std::shared_ptr<DLColor>& color,
                                                         const DLVariable* variable, QBXCompiler& code)
{
    if (variable)
        return variableUsage(*variable, code);
    if (!color)
        return nullptr;
    if (auto made = code.usageOfItemMadeByExpression(*color))
        return made;
    code.setColorNeedsDeclaration(color);
    return code.idOf(color->identifier());
}

// An item that is not a colour becomes null in the cast and so gives a null usage.
QBXBytecodePtr QBXCompiler_Color::usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                               QBXCompiler& code)
{
    return usageExpressionOfColor(std::dynamic_pointer_cast<DLColor>(item), nullptr, code);
}

QBXBytecodePtr QBXCompiler_Color::usageExpressionOfColorBlended(const std::shared_ptr<DLColor>& color1,
                                                                double fraction,
                                                                const std::shared_ptr<DLColor>& color2,
                                                                QBXCompiler& code)
{
    const auto first = colorUsage(color1, code);
    const auto amount = QBXCompiler::prettyFloat2(fraction);
    const auto second = colorUsage(color2, code);
    return QBXBytecodeWithOperands(QBXInstructionColorBlend, {first, amount, second});
}

// Writes the components as constants in the order red, green, blue, alpha. Nothing is requested
// from the compiler, so the result does not follow later changes to a library colour.
QBXBytecodePtr QBXCompiler_Color::colorExpressionOfNSColor(const platform::Color& color)
{
    return QBXBytecodeWithOperands(QBXInstructionMakeColor,
                                   {QBXCompiler::prettyFloat3(color.redComponent()),
                                    QBXCompiler::prettyFloat3(color.greenComponent()),
                                    QBXCompiler::prettyFloat3(color.blueComponent()),
                                    QBXCompiler::prettyFloat3(color.alphaComponent())});
}

QBXBytecodePtr QBXCompiler_Color::colorExpressionOfColor(const DLColor& color, QBXCompiler&)
{
    return colorExpressionOfNSColor(color.nsColor());
}

// A colour of its own becomes constants, while a derived one is computed at run time from its
// parent's usage and so follows the parent. With operation 0 and an amount of 0.25 the result is
// ColorWithHighlight of the parent's usage and 0.25. Null comes back for a missing parent, a
// parent without a usage, or an operation outside the table.
QBXBytecodePtr QBXCompiler_Color::expressionOfColor(const std::shared_ptr<DLColor>& color, QBXCompiler& code)
{
    if (!color)
        return nullptr;
    if (!color->isDerived())
        return colorExpressionOfColor(*color, code);
    const auto parent = std::dynamic_pointer_cast<DLColor>(color->parentColor());
    if (!parent)
        return nullptr;
    // Operation 6 takes the parent's colour unchanged, so the derived identifier is simply set to
    // the parent's value and the amount is not read.
    if (color->operation() == 6)
        return colorUsage(parent, code);
    const unsigned op = colorOperationInstruction(color->operation());
    if (op == 0)
        return nullptr;
    const auto parentUsage = colorUsage(parent, code);
    if (!parentUsage)
        return nullptr;
    return QBXBytecodeWithTwoOperands(op, parentUsage, QBXCompiler::prettyFloat3(color->operationAmount()));
}

QBXBytecodePtr QBXCompiler_Color::declarationOfColor(const std::shared_ptr<DLColor>& color, QBXCompiler& code)
{
    // A null colour is caught by the same test, since expressionOfColor answers null for it; the
    // identifier below is read from an existing colour.
    const auto expression = expressionOfColor(color, code);
    // A colour without an expression is left undeclared rather than given a
    // Set with no value, which would take whatever lies on the stack.
    if (!expression)
        return nullptr;
    return code.setOf(color->identifier(), expression);
}

// Replaces the computed value by a lookup under the colour's own identifier, so the name known to
// the host has to match it. The colour must not be null.
QBXBytecodePtr QBXCompiler_Color::globalDeclarationOfColor(const std::shared_ptr<DLColor>& color, QBXCompiler& code)
{
    return code.setOf(color->identifier(),
                      QBXBytecodeWithOperand(QBXInstructionColorWithName, string(color->identifier())));
}

// ---- gradients

QSet<QString> QBXCompiler_Gradient::allIdentifierSuffixes() const
{
    return {QStringLiteral("Colors"), QStringLiteral("Locations")};
}

// Follows the same order of sources as colours do: variable, expression, then identifier with a
// request for the declaration.
QBXBytecodePtr QBXCompiler_Gradient::usageExpressionOfGradient(const std::shared_ptr<DLGradient>& gradient,
                                                               const DLVariable* variable, QBXCompiler& code)
{
    if (variable)
        return variableUsage(*variable, code);
    if (!gradient)
        return nullptr;
    if (auto made = code.usageOfItemMadeByExpression(*gradient))
        return made;
    code.setGradientNeedsDeclaration(gradient);
    return code.idOf(gradient->identifier());
}

QBXBytecodePtr QBXCompiler_Gradient::usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                                  QBXCompiler& code)
{
    return usageExpressionOfGradient(std::dynamic_pointer_cast<DLGradient>(item), nullptr, code);
}

// Fills two lists of equal length, a colour and a location for each stop, adding a stop where a
// midpoint is off centre. Whatever the lists held before is cleared first.
void QBXCompiler_Gradient::getGradientColors(std::vector<QBXBytecodePtr>* colors,
                                             std::vector<QBXBytecodePtr>* locations, const DLGradient& gradient,
                                             bool forceColorConstants, QBXCompiler& code)
{
    colors->clear();
    locations->clear();
    const DLGradient::Steps stops = gradient.sortedMainColors();
    const DLGradient::LinearitySteps& midpoints = gradient.linearitySteps();
    // Each pair of neighbouring stops needs one midpoint, so three stops go with two. A mismatch,
    // a single stop or no stops at all leaves both lists empty, and the loop below can count on at
    // least two stops.
    if (stops.size() != midpoints.size() + 1 || stops.size() == 1)
        return;
    const auto nsColorOf = [](const std::shared_ptr<DLGradientStep>& stop) {
        return stop->color() ? stop->color()->nsColor() : platform::Color();
    };
    // A library colour is referred to by usage, which may request its declaration. With
    // forceColorConstants, or for a stop without a library colour, the components are written out
    // instead.
    const auto colorOf = [&](const std::shared_ptr<DLGradientStep>& stop) -> QBXBytecodePtr {
        if (forceColorConstants || !stop->color())
            return QBXCompiler_Color::colorExpressionOfNSColor(nsColorOf(stop));
        return colorUsage(stop->color(), code);
    };
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
        const auto& a = stops[i];
        const auto& b = stops[i + 1];
        // A missing midpoint counts as centred.
        const double m = midpoints[i] ? midpoints[i]->location() : 0.5;
        // A segment that ends at 0 has no visible width, so its first stop is dropped. Stops A at
        // 0, B at 0 and C at 1 give B at 0 and C at 1.
        if (!DLNearlyEqual(b->location(), 0)) {
            colors->push_back(colorOf(a));
            locations->push_back(QBXCompiler::prettyFloat2(a->location()));
            // An off-centre midpoint becomes a stop of its own, holding the half blend of its
            // neighbours. Between 0.2 and 0.6 a midpoint of 0.25 lands at 0.2 + 0.4 * 0.25 = 0.3.
            // A centred midpoint needs no stop, because plain interpolation reaches the half blend
            // there anyway.
            if (!DLNearlyEqual(m, 0.5)) {
                // The blend is computed now if either side has to be a constant; with two library
                // colours it is left to the program, so that it follows their run-time values.
                if (forceColorConstants || !a->color() || !b->color()) {
                    colors->push_back(QBXCompiler_Color::colorExpressionOfNSColor(
                        foundation::interpolatedColorForColor1(nsColorOf(a), nsColorOf(b), 0.5)));
                } else {
                    const auto first = colorUsage(a->color(), code);
                    const auto half = QBXCompiler::prettyFloat2(0.5);
                    const auto second = colorUsage(b->color(), code);
                    colors->push_back(QBXBytecodeWithOperands(QBXInstructionColorBlend, {first, half, second}));
                }
                locations->push_back(
                    QBXCompiler::prettyFloat2(a->location() + (b->location() - a->location()) * m));
            }
        }
        // Each segment adds its first stop, so the last stop has to be added separately. This lies
        // outside the location test, so two stops that are both at 0 still leave the second one.
        if (i + 2 == stops.size()) {
            colors->push_back(colorOf(b));
            locations->push_back(QBXCompiler::prettyFloat2(b->location()));
        }
    }
}

// Lays out all the colours, then all the locations, then MakeGradient with a single count that
// covers both lists. Two stops with an off-centre midpoint give three colours, three locations and
// a count of 3; a gradient that getGradientColors rejects gives a count of 0.
QBXBytecodePtr QBXCompiler_Gradient::gradientExpression(const DLGradient& gradient, bool forceColorConstants,
                                                        QBXCompiler& code)
{
    std::vector<QBXBytecodePtr> colors;
    std::vector<QBXBytecodePtr> locations;
    getGradientColors(&colors, &locations, gradient, forceColorConstants, code);
    auto b = QBXBytecodeByJoining(colors);
    b->appendData(*QBXBytecodeByJoining(locations));
    b->appendData(*QBXBytecodeWithCount(QBXInstructionMakeGradient, quint32(colors.size())));
    return b;
}

// Passes false so that the stops keep referring to library colours; building the expression
// thereby requests the colours' declarations.
QBXBytecodePtr QBXCompiler_Gradient::declarationsOfGradient(const std::shared_ptr<DLGradient>& gradient,
                                                            QBXCompiler& code)
{
    return code.setOf(gradient->identifier(), gradientExpression(*gradient, false, code));
}

QBXBytecodePtr QBXCompiler_Gradient::globalDeclarationsOfGradient(const std::shared_ptr<DLGradient>& gradient,
                                                                  QBXCompiler& code)
{
    return code.setOf(gradient->identifier(),
                      QBXBytecodeWithOperand(QBXInstructionGradientWithName, string(gradient->identifier())));
}

// ---- shadows

QSet<QString> QBXCompiler_Shadow::allIdentifierSuffixes() const
{
    return {QStringLiteral("Offset"), QStringLiteral("BlurRadius"), QStringLiteral("WithOffset")};
}

// Requests the declaration when the identifier itself is returned. setShadow and the inner shadow
// methods also make the request themselves beforehand, which covers a shadow that is reached
// through a variable.
QBXBytecodePtr QBXCompiler_Shadow::usageExpressionOfShadow(const std::shared_ptr<DLShadow>& shadow,
                                                           const DLVariable* variable, QBXCompiler& code)
{
    if (variable)
        return variableUsage(*variable, code);
    if (!shadow)
        return nullptr;
    if (auto made = code.usageOfItemMadeByExpression(*shadow))
        return made;
    code.setShadowNeedsDeclaration(shadow);
    return code.idOf(shadow->identifier());
}

QBXBytecodePtr QBXCompiler_Shadow::usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                                QBXCompiler& code)
{
    return usageExpressionOfShadow(std::dynamic_pointer_cast<DLShadow>(item), nullptr, code);
}

QBXBytecodePtr QBXCompiler_Shadow::declarationsOfShadow(const std::shared_ptr<DLShadow>& shadow, QBXCompiler& code)
{
    const auto color = std::dynamic_pointer_cast<DLColor>(shadow->color());
    QBXBytecodePtr colorExpression;
    if (!color) {
        // A shadow whose colour item is gone casts black.
        colorExpression = QBXCompiler_Color::colorExpressionOfNSColor(
            platform::Color::colorWithRed(0, 0, 0, shadow->opacity()));
    } else if (DLNearlyEqual(shadow->opacity(), 1)) {
        // At full opacity the colour is used as it is, which keeps its own alpha without computing
        // it.
        colorExpression = colorUsage(color, code);
    } else {
        const auto usage = colorUsage(color, code);
        const auto opacity = QBXBytecodeWithNumber(shadow->opacity());
        // ColorWithAlpha replaces the alpha, so the colour's own alpha has to be multiplied in:
        // 0.8 with a shadow opacity of 0.5 gives 0.4. For a system colour the opacity is used
        // alone, giving 0.5.
        const auto alpha = color->isSystem()
            ? opacity
            : QBXBytecodeWithTwoOperands(QBXInstructionMul,
                                         QBXBytecodeWithOperand(QBXInstructionColorAccessAlpha, colorUsage(color, code)),
                                         opacity);
        colorExpression = QBXBytecodeWithTwoOperands(QBXInstructionColorWithAlpha, usage, alpha);
    }
    // The offset is taken in the form meant for NSShadow, and MakeShadow gets it as width then
    // height, between the colour and the blur radius.
    const platform::Size offset = shadow->sizeOffsetForNSShadow();
    return code.setOf(shadow->identifier(),
                      QBXBytecodeWithOperands(QBXInstructionMakeShadow,
                                              {colorExpression, QBXCompiler::prettyFloat2(offset.width),
                                               QBXCompiler::prettyFloat2(offset.height),
                                               QBXCompiler::prettyFloat2(shadow->blurRadius())}));
}

QBXBytecodePtr QBXCompiler_Shadow::globalDeclarationsOfShadow(const std::shared_ptr<DLShadow>& shadow,
                                                              QBXCompiler& code)
{
    return code.setOf(shadow->identifier(),
                      QBXBytecodeWithOperand(QBXInstructionShadowWithName, string(shadow->identifier())));
}

// Pairs with usageSuffixOfShadow: a shadow set between the two lasts until the restore, so neither
// may be written without the other.
QBXBytecodePtr QBXCompiler_Shadow::usagePrefixOfShadow(const std::shared_ptr<DLShadow>&, QBXCompiler&)
{
    return QBXBytecodeWithInstruction(QBXInstructionContextSave);
}

QBXBytecodePtr QBXCompiler_Shadow::usageSuffixOfShadow(const std::shared_ptr<DLShadow>&, QBXCompiler&)
{
    return QBXBytecodeWithInstruction(QBXInstructionContextRestore);
}

// The shadow may be null when a variable is bound, as prefixOfGroup calls it that way. A null
// result tells the caller that no shadow was set; prefixOfGroup then falls back to missingShadow.
QBXBytecodePtr QBXCompiler_Shadow::setShadow(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable,
                                             QBXCompiler& code)
{
    code.setShadowNeedsDeclaration(shadow);
    const auto usage = usageExpressionOfShadow(shadow, variable, code);
    if (!usage)
        return nullptr;
    return QBXBytecodeWithOperand(QBXInstructionContextSetShadow, usage);
}

// Leaves one saved context and two transparency layers open, which innerShadowClosing must end
// after the shape is drawn. The usage in sh is built into the result several times, so it should
// do no more than yield the shadow.
QBXBytecodePtr QBXCompiler_Shadow::innerShadowOpening(const QBXBytecodePtr& sh, const QBXBytecodePtr& clip)
{
    const auto shadowColor = [&sh] { return QBXBytecodeWithOperand(QBXInstructionShadowAccessColor, sh); };
    // The shadow's alpha is already applied by the outer layer, so the inner shadow uses its
    // colour at alpha 1. Otherwise an alpha of 0.5 would count twice and come out as 0.25.
    const auto opaqueShadowColor = [&] {
        return QBXBytecodeWithTwoOperands(QBXInstructionColorWithAlpha, shadowColor(), QBXCompiler::prettyFloat2(1));
    };
    // The save comes before the clip so that the final restore lifts the clip too. Any shadow
    // already in force is unset before the outer layer begins, or that layer would cast it. Shadow
    // and blend mode are set between the two layers, so they act on the inner layer as a whole.
    return QBXBytecodeByJoining({
        QBXBytecodeWithInstruction(QBXInstructionContextSave),
        clip,
        QBXBytecodeWithInstruction(QBXInstructionContextUnsetShadow),
        QBXBytecodeWithOperand(QBXInstructionContextSetAlpha,
                               QBXBytecodeWithOperand(QBXInstructionColorAccessAlpha, shadowColor())),
        QBXBytecodeWithInstruction(QBXInstructionContextBeginTransparencyLayer),
        QBXBytecodeWithOperand(
            QBXInstructionContextSetShadow,
            QBXBytecodeWithOperands(QBXInstructionMakeShadow,
                                    {opaqueShadowColor(), QBXBytecodeWithOperand(QBXInstructionShadowAccessOffsetX, sh),
                                     QBXBytecodeWithOperand(QBXInstructionShadowAccessOffsetY, sh),
                                     QBXBytecodeWithOperand(QBXInstructionShadowAccessBlurRadius, sh)})),
        QBXBytecodeWithOperand(QBXInstructionContextSetBlendMode,
                               QBXBytecodeWithByte(QBXInstructionEnumBlendMode, 19)),
        QBXBytecodeWithInstruction(QBXInstructionContextBeginTransparencyLayer),
    });
}

// Ends the inner layer, then the outer one, and restores the context last, the reverse of
// innerShadowOpening.
QBXBytecodePtr QBXCompiler_Shadow::innerShadowClosing()
{
    return QBXBytecodeByJoining({QBXBytecodeWithInstruction(QBXInstructionContextEndTransparencyLayer),
                                 QBXBytecodeWithInstruction(QBXInstructionContextEndTransparencyLayer),
                                 QBXBytecodeWithInstruction(QBXInstructionContextRestore)});
}

QBXBytecodePtr QBXCompiler_Shadow::usageOfShadowAsInnerShadowForGraphic(const std::shared_ptr<DLShadow>& shadow,
                                                                        const DLVariable* variable,
                                                                        const DLGraphic& graphic, QBXCompiler& code)
{
    code.setShadowNeedsDeclaration(shadow);
    const auto sh = usageExpressionOfShadow(shadow, variable, code);
    if (!sh)
        return nullptr;
    // Clips to the bounds of the path stored under the graphic's identifier plus Path, so for a
    // graphic named star the program must have set starPath before this runs.
    const auto clip = QBXBytecodeWithOperand(
        QBXInstructionContextClipRect,
        QBXBytecodeWithOperand(QBXInstructionPathGetBoundingBox, code.idOf(graphic.identifier() + QStringLiteral("Path"))));
    const auto* path = dynamic_cast<const DLPathGraphic*>(&graphic);
    // A path with a nonzero winding rule is filled even-odd, so that holes in the shape are holes
    // for its inner shadow as well. A graphic that is not a path takes the ordinary fill.
    const unsigned fill = path && path->windingRule() != 0 ? QBXInstructionPathDrawFillEvenOdd
                                                           : QBXInstructionPathDrawFill;
    const auto opaqueShadowColor = QBXBytecodeWithTwoOperands(
        QBXInstructionColorWithAlpha, QBXBytecodeWithOperand(QBXInstructionShadowAccessColor, sh),
        QBXCompiler::prettyFloat2(1));
    // The fill uses the opaque shadow colour for the same reason as the opening does: the outer
    // layer supplies the alpha.
    return QBXBytecodeByJoining(
        {innerShadowOpening(sh, clip), QBXBytecodeWithOperand(fill, opaqueShadowColor), innerShadowClosing()});
}

QBXBytecodePtr QBXCompiler_Shadow::usageOfShadowAsInnerShadowForTextInGraphic(const std::shared_ptr<DLShadow>& shadow,
                                                                              const DLVariable* variable,
                                                                              const DLGraphic& graphic,
                                                                              QBXCompiler& code)
{
    code.setShadowNeedsDeclaration(shadow);
    const auto sh = usageExpressionOfShadow(shadow, variable, code);
    // Text layout comes from the path graphic visitor, so a graphic with another kind of visitor
    // gets no inner text shadow and the result is null.
    auto* paths = dynamic_cast<QBXCompiler_PathGraphic*>(code.codeGenClassOfObject(graphic));
    if (!sh || !paths)
        return nullptr;
    // The layout asks for the graphic's rectangle, so Id {id}Rect is declared.
    const auto self = std::const_pointer_cast<DLGraphic>(
        std::static_pointer_cast<const DLGraphic>(graphic.shared_from_this()));
    // The layout is given the opaque shadow colour in place of the text's own. The callback holds
    // sh by reference, so it must not be kept beyond this call. The graphic has to be owned by a
    // shared_ptr for shared_from_this to work.
    const auto text = paths->textLayoutOfGraphic(
        self,
        [&sh] {
            return QBXBytecodeWithTwoOperands(QBXInstructionColorWithAlpha,
                                              QBXBytecodeWithOperand(QBXInstructionShadowAccessColor, sh),
                                              QBXCompiler::prettyFloat2(1));
        },
        code);
    // Text is clipped to the graphic's rectangle, where the shape version uses the bounds of its
    // path.
    const auto clip = QBXBytecodeWithOperand(QBXInstructionContextClipRect,
                                             code.idOf(graphic.identifier() + QStringLiteral("Rect")));
    return QBXBytecodeByJoining({innerShadowOpening(sh, clip), text, innerShadowClosing()});
}

// ---- images

QBXBytecodePtr QBXCompiler_Image::usageExpressionOfImage(const std::shared_ptr<DLImage>& image,
                                                         const DLVariable* variable, QBXCompiler& code)
{
    if (variable)
        return variableUsage(*variable, code);
    if (!image)
        return nullptr;
    // Unlike colours, gradients and shadows, an image is not looked up among the items made by
    // expressions; without a variable it is its identifier.
    code.setImageNeedsDeclaration(image);
    return code.idOf(image->identifier());
}

QBXBytecodePtr QBXCompiler_Image::usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                               QBXCompiler& code)
{
    return usageExpressionOfImage(std::dynamic_pointer_cast<DLImage>(item), nullptr, code);
}

// The image is made from its identifier as a name, and the result is stored under that same
// identifier. The global form differs in its instruction, ImageWithName.
QBXBytecodePtr QBXCompiler_Image::declarationOfImage(const std::shared_ptr<DLImage>& image, QBXCompiler& code)
{
    return code.setOf(image->identifier(), QBXBytecodeWithOperand(QBXInstructionMakeImage, string(image->identifier())));
}

QBXBytecodePtr QBXCompiler_Image::globalDeclarationOfImage(const std::shared_ptr<DLImage>& image, QBXCompiler& code)
{
    return code.setOf(image->identifier(),
                      QBXBytecodeWithOperand(QBXInstructionImageWithName, string(image->identifier())));
}

// ---- fonts

QBXBytecodePtr QBXCompiler_Font::usageExpressionForSizeExpression(const QBXBytecodePtr& size, const DLFont& font,
                                                                  QBXCompiler&)
{
    // The font contributes its name alone. The size is the caller's bytecode, so it can be
    // computed at run time, and the size held by the font is not consulted.
    return QBXBytecodeWithTwoOperands(QBXInstructionMakeFont, string(font.nsFont().fontName()), size);
}

// ---- declaration order

std::vector<std::shared_ptr<DLColor>>
QBXCompiler_Library::colorsOptimallyOrderedForDeclarationsFromLibrary(const DLLibrary& library)
{
    // A derived colour's Set reads its parent's identifier, so the parent has to be set first. The
    // order is taken from the procedural code generator, which keeps the two kinds of output in
    // step.
    return DLCodeProcedural_Library().colorsOptimallyOrderedForDeclarationsFromLibrary(library);
}

std::vector<std::shared_ptr<DLVariable>>
QBXCompiler_Library::variablesOptimallyOrderedForDeclarationsFromLibrary(const DLLibrary& library)
{
    // Shares the procedural generator's order in the same way, here through a static method that
    // needs no visitor object.
    return DLCodeProcedural_Library::variablesOptimallyOrderedForDeclarationsFromLibrary(library);
}
