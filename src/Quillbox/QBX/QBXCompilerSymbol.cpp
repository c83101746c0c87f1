// Symbol instances in programs: the instance is clipped to its rectangle,
// placed, flipped and stretched, then one SymbolDraw hands the provider's
// key, its flip, the scale and the parameter values (name and value pairs)
// to the interpreter's host, which runs the provider's own program.

#include "Quillbox/QBX/QBXCompilerGraphicVisitors.h"

#include "Quillbox/QBX/QBXInstruction.h"
#include "model/document/DLCanvas.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLDisplayKeys.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "Quillbox/QBX/QBXCompilerHelpers.h"

using namespace DLDisplayKeys;

namespace {

// Compiles a symbol instance into a Save and Restore pair around one SymbolDraw. The drawing
// method builds the name and value pairs first, then emits clip, placement and an optional
// transparency layer, and only then appends the pairs, flip, scale and key that SymbolDraw takes.
// Values come from the instance: a bound property becomes an expression, an unbound one a
// constant. The transformation and the scale operand rest on the same test of whether the instance
// can differ in size from its provider, so they change together.
std::shared_ptr<DLSymbol> asSymbol(const std::shared_ptr<DLGraphic>& graphic)
{
    return std::dynamic_pointer_cast<DLSymbol>(graphic);
}

using qbxcompile::op1;
using qbxcompile::op2;
using qbxcompile::exact;

// Id {id}Rect, requested so that the group declares it.
QBXBytecodePtr rectOf(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    code.requestRectForGraphic(graphic);
    return code.idOf(graphic->identifier() + QStringLiteral("Rect"));
}

// The instance's width is read from its rectangle at run time, while the provider's is written in
// as a constant: 150 over 100 gives 1.5. A bound width therefore stretches correctly without
// recompiling.
QBXBytecodePtr stretchX(const std::shared_ptr<DLGraphic>& graphic, const platform::Size& size, QBXCompiler& code)
{
    return op2(QBXInstructionDiv, op1(QBXInstructionRectAccessWidth, rectOf(graphic, code)), exact(size.width));
}

QBXBytecodePtr stretchY(const std::shared_ptr<DLGraphic>& graphic, const platform::Size& size, QBXCompiler& code)
{
    return op2(QBXInstructionDiv, op1(QBXInstructionRectAccessHeight, rectOf(graphic, code)), exact(size.height));
}

// The missing item of the parameter's kind, for a library-item parameter
// the symbol holds no item for: the pair still has a value of the right type.
QBXBytecodePtr missingItem(const platform::ObjectPtr& parameter, QBXCompiler& code)
{
    // The kind is found from the parameter's own object, and each branch requests its item before
    // naming it, so that the Id has something to read.
    if (std::dynamic_pointer_cast<DLGradient>(parameter)) {
        code.requestMissingGradient();
        return code.idOf(QStringLiteral("missingGradient"));
    }
    if (std::dynamic_pointer_cast<DLShadow>(parameter)) {
        code.requestMissingShadow();
        return code.idOf(QStringLiteral("missingShadow"));
    }
    if (std::dynamic_pointer_cast<DLImage>(parameter)) {
        code.requestMissingImage();
        return code.idOf(QStringLiteral("missingImage"));
    }
    // Colors end up here, and so does any other kind of object that the tests above do not match.
    code.requestMissingColor();
    return code.idOf(QStringLiteral("missingColor"));
}

} // namespace

QBXBytecodePtr QBXCompiler_Symbol::drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    const auto symbol = asSymbol(graphic);
    const auto provider = symbol ? symbol->symbolProvider() : nullptr;
    const auto providerID = symbol ? symbol->symbolProviderID() : nullptr;
    // Without a provider or its ID the whole drawing is a single Warning; nothing has been saved
    // yet, so there is nothing to restore.
    if (!provider || !providerID)
        return QBXBytecodeWithString(QBXInstructionWarning, QStringLiteral("SymbolProviderUnavailableCodeGenError"));
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_Symbol>(*symbol, code);
    const platform::Point origin = provider->originConsideringFlipness();

    // The parameter list first (its requests come before the placement's).
    auto parameters = QBXBytecode::bytecode();
    // Counts the pairs really emitted, not the length of the provider's list. With three entries
    // of which one is null it ends at 2, matching what lies on the stack for SymbolDraw.
    quint32 count = 0;
    for (const auto& parameter : provider->symbolParameters()) {
        if (!parameter)
            continue;
        parameters->appendData(*QBXBytecodeWithString(QBXInstructionMakeString, parameter->identifier()));
        // The frame parameter gets the instance's size and the negated origin, because the context
        // is later translated by that origin. With an origin of (10, 5) the rectangle starts at
        // (-10, -5), and the translation brings it back to (0, 0).
        if (parameter->isSymbolFrame()) {
            parameters->appendData(*QBXBytecodeWithOperands(
                QBXInstructionMakeRect, {exact(-origin.x), exact(-origin.y),
                                         op1(QBXInstructionRectAccessWidth, rectOf(graphic, code)),
                                         op1(QBXInstructionRectAccessHeight, rectOf(graphic, code))}));
        } else {
            parameters->appendData(*visitor.expressionForParameter(parameter->object(), graphic, code));
        }
        ++count;
    }

    auto result = QBXBytecodeWithInstruction(QBXInstructionContextSave);
    // The clip comes before the transformation, while the context still uses the coordinates in
    // which the instance's rectangle is expressed.
    result->appendData(*op1(QBXInstructionContextClipRect, rectOf(graphic, code)));
    result->appendData(*visitor.symbolTransformationCodeForSymbol(graphic, code));
    // Comes after the flip and stretch, so the offset is in the provider's own units and is scaled
    // along with the drawing. An origin of practically zero emits nothing.
    if (!DLNearlyEqual(origin.x, 0) || !DLNearlyEqual(origin.y, 0))
        result->appendData(*op2(QBXInstructionContextTranslate, exact(origin.x), exact(origin.y)));

    // A bound alpha needs the layer even if its stored value is 1, since the variable may differ
    // at run time.
    const bool alphaBound = isPropertyBound(*symbol, kAlpha);
    const bool hasAlpha = !DLNearlyEqual(symbol->alpha(), 1) || alphaBound;
    const bool isolated = hasAlpha || symbol->blendMode() != 0;
    if (isolated) {
        if (hasAlpha)
            result->appendData(
                *op1(QBXInstructionContextSetAlpha, visitor.usageExpressionForAlphaOfGraphic(graphic, code)));
        if (symbol->blendMode() != 0)
            result->appendData(
                *op1(QBXInstructionContextSetBlendMode, visitor.expressionForBlendModeOfGraphic(graphic, code)));
        // Alpha and blend mode are set before the layer begins, so they apply to the symbol as one
        // picture and not to each overlapping shape in it.
        result->appendInstruction(QBXInstructionContextBeginTransparencyLayer);
    }

    // SymbolDraw finds its operands in this order: pairs, flip, scale, key. The count inside the
    // instruction tells how many pairs lie beneath, so neither order nor count can change alone.
    result->appendData(*parameters);
    result->appendInstruction(provider->isFlipped() ? QBXInstructionYes : QBXInstructionNo);
    result->appendData(*visitor.scaleExpressionForSymbol(graphic, code));
    result->appendData(*QBXBytecodeWithString(QBXInstructionMakeString, providerID->key()));
    result->appendData(*QBXBytecodeWithCount(QBXInstructionSymbolDraw, count));

    // The same flag that opened the layer closes it, and this must happen before Restore to keep
    // the two nested.
    if (isolated)
        result->appendInstruction(QBXInstructionContextEndTransparencyLayer);
    result->appendInstruction(QBXInstructionContextRestore);
    return result;
}

// Picks the value by the class of the parameter's object: a frame becomes a rectangle, a variable
// a value of its kind, another library item a reference to the item. A null or unknown object
// gives a Warning, so the name pushed by the caller is still followed by something.
QBXBytecodePtr QBXCompiler_Symbol::expressionForParameter(const platform::ObjectPtr& object,
                                                          const std::shared_ptr<DLGraphic>& graphic,
                                                          QBXCompiler& code)
{
    const auto symbol = asSymbol(graphic);
    if (!symbol || !object)
        return QBXBytecodeWithString(QBXInstructionWarning,
                                     QStringLiteral("!SymbolParameterExpressionUnknownVariableCodeGenError!"));
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_Symbol>(*symbol, code);
    const auto bound = [&](const QString& key) { return isPropertyBound(*symbol, key); };
    const auto binding = [&](const QString& key) {
        return visitor.usageExpressionForVariableProperty(key, *symbol, code);
    };
    const auto stored = [&](const QString& key) { return symbol->valueForKey(key); };

    // A frame passed this way starts at (0, 0); the negated origin is used for the symbol frame
    // parameter alone, in drawingOfGraphic.
    if (std::dynamic_pointer_cast<DLFrame>(object))
        return QBXBytecodeWithOperands(QBXInstructionMakeRect,
                                       {exact(0), exact(0), op1(QBXInstructionRectAccessWidth, rectOf(graphic, code)),
                                        op1(QBXInstructionRectAccessHeight, rectOf(graphic, code))});

    if (const auto variable = std::dynamic_pointer_cast<DLVariable>(object)) {
        const QString id = variable->identifier();
        const QString key = DLSymbolParameter::baseName(id);
        // Each component is looked up under its own key, so a point may have a bound x beside a
        // constant y.
        const auto component = [&](const char* name) {
            const QString k = DLSymbolParameter::componentName(id, QString::fromLatin1(name));
            return bound(k) ? binding(k) : exact(stored(k).toDouble());
        };
        const int kind = variable->kind();
        // Scalar kinds are bound as a whole, while points, sizes and rectangles are bound by
        // component. The range test depends on the order of the kind values: one added between
        // KindNumber and KindCondition would be treated as a scalar.
        if (kind >= DLVariable::KindNumber && kind <= DLVariable::KindCondition && bound(key))
            return binding(key);
        switch (kind) {
        case DLVariable::KindNumber:
        case DLVariable::KindPercent:
        case DLVariable::KindFraction: return QBXCompiler::fullPrettyFloat(stored(key).toDouble());
        case DLVariable::KindAngle: return QBXCompiler::prettyFloat1(stored(key).toDouble());
        case DLVariable::KindText: return code.stringOf(stored(key).toString());
        case DLVariable::KindCondition:
            return QBXBytecodeWithInstruction(stored(key).toBool() ? QBXInstructionYes : QBXInstructionNo);
        case DLVariable::KindPoint: return op2(QBXInstructionMakePoint, component("x"), component("y"));
        case DLVariable::KindSize: return op2(QBXInstructionMakeSize, component("width"), component("height"));
        case DLVariable::KindRectangle:
            return QBXBytecodeWithOperands(QBXInstructionMakeRect,
                                           {component("x"), component("y"), component("width"), component("height")});
        default:
            platform::logLine(QStringLiteral("ASSERT FAILED: Invalid variable kind for symbol parameter."));
            return QBXBytecodeWithString(QBXInstructionWarning,
                                         QStringLiteral("!SymbolParameterExpressionUnknownVariableCodeGenError!"));
        }
    }

    if (const auto item = std::dynamic_pointer_cast<DLLibraryItem>(object)) {
        const QString key = DLSymbolParameter::baseName(item->identifier());
        if (bound(key))
            return binding(key);
        const auto value = stored(key).objectAs<DLLibraryItem>();
        QBXBytecodePtr usage;
        // The usage stays null when nothing is stored, when the stored item is a null item, or
        // when no visitor exists for its class. All three then fall back to the missing item.
        if (value && !value->isNull())
            if (auto* items = code.codeGenClassOfObject(*value))
                usage = items->usageExpressionOfLibraryItem(value, code);
        return usage ? usage : missingItem(object, code);
    }
    return QBXBytecodeWithString(QBXInstructionWarning,
                                 QStringLiteral("!SymbolParameterExpressionUnknownVariableCodeGenError!"));
}

QBXBytecodePtr QBXCompiler_Symbol::symbolTransformationCodeForSymbol(const std::shared_ptr<DLGraphic>& graphic,
                                                                     QBXCompiler& code)
{
    // Starts as empty code and is returned so when there is no provider, which lets the caller
    // append it without a test.
    auto result = QBXBytecode::bytecode();
    const auto symbol = asSymbol(graphic);
    const auto provider = symbol ? symbol->symbolProvider() : nullptr;
    if (!provider)
        return result;
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_Symbol>(*symbol, code);
    result->appendData(*op2(QBXInstructionContextTranslate, op1(QBXInstructionRectAccessX, rectOf(graphic, code)),
                            op1(QBXInstructionRectAccessY, rectOf(graphic, code))));
    const auto own = symbol->canvas();
    // When the two canvases point their y axes in opposite ways, the drawing is moved by its
    // height and mirrored. With a height of 80, y becomes 80 - y: 0 lands at 80 and 80 at 0. An
    // instance without a canvas is not mirrored.
    if (own && provider->isFlipped() != own->isFlipped()) {
        result->appendData(
            *op2(QBXInstructionContextTranslate, exact(0), op1(QBXInstructionRectAccessHeight, rectOf(graphic, code))));
        result->appendData(*op2(QBXInstructionContextScale, exact(1), exact(-1)));
    }
    // A provider with a symbol frame is not stretched, since it receives the instance's size as a
    // parameter. Others are scaled on each axis to fill the rectangle.
    if (!provider->hasSymbolFrame() && visitor.canHaveDifferentDimensionsThanProviderOfSymbol(graphic, code)) {
        const platform::Size size = provider->symbolSize();
        result->appendData(
            *op2(QBXInstructionContextScale, stretchX(graphic, size, code), stretchY(graphic, size, code)));
    }
    return result;
}

QBXBytecodePtr QBXCompiler_Symbol::scaleExpressionForSymbol(const std::shared_ptr<DLGraphic>& graphic,
                                                            QBXCompiler& code)
{
    const auto symbol = asSymbol(graphic);
    const auto provider = symbol ? symbol->symbolProvider() : nullptr;
    // The provider test must stay first: it also covers a null symbol, which is dereferenced later
    // in the condition. The rest mirrors the stretch test in symbolTransformationCodeForSymbol, so
    // an unstretched symbol gets a scale of 1.
    if (!provider || provider->hasSymbolFrame()
        || !QBXGraphicVisitorOf<QBXCompiler_Symbol>(*symbol, code)
                .canHaveDifferentDimensionsThanProviderOfSymbol(graphic, code))
        return exact(1);
    const platform::Size size = provider->symbolSize();
    // An uneven stretch has two factors but the operand is one number, so the smaller is taken:
    // 200 by 100 over a provider of 100 by 100 gives 2 and 1, hence 1.
    return op2(QBXInstructionMin, stretchX(graphic, size, code), stretchY(graphic, size, code));
}

bool QBXCompiler_Symbol::canHaveDifferentDimensionsThanProviderOfSymbol(const std::shared_ptr<DLGraphic>& graphic,
                                                                        QBXCompiler&)
{
    const auto symbol = asSymbol(graphic);
    const auto provider = symbol ? symbol->symbolProvider() : nullptr;
    if (!provider)
        return false;
    const platform::Size size = provider->symbolSize();
    // A difference in the present size settles it. Equal sizes may still part at run time, so
    // bound dimensions and, inside a frame, flexible ones are checked next.
    if (!DLNearlyEqual(symbol->width(), size.width) || !DLNearlyEqual(symbol->height(), size.height))
        return true;
    if (isPropertyBound(*symbol, kDisplayWidth) || isPropertyBound(*symbol, kDisplayHeight))
        return true;
    if (symbol->hasFrame())
        return symbol->flexibleWidth() || symbol->flexibleHeight();
    return false;
}
