// The symbol visitor: a call of the provider's drawing method with one
// argument per parameter, taken from the symbol's stored values or the
// variables bound to them.

#include "codegen/DLCodeProcedural.h"
#include "codegen/DLCodeProceduralVisitors.h"

#include "model/document/DLCanvas.h"
#include "foundation/DLGeometry.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"

namespace {

// Gives null for a null graphic or one of another class. The methods below test the result before
// they read a provider from it.
std::shared_ptr<DLSymbol> asSymbol(const std::shared_ptr<DLGraphic>& graphic)
{
    return std::dynamic_pointer_cast<DLSymbol>(graphic);
}

} // namespace

// The pieces are written in the order save, clip, transform, call, restore. Clipping comes before
// the transformation, so it is expressed in the coordinates of the surrounding drawing, and the
// restore keeps both from affecting the graphics drawn next.
QString DLCodeProcedural_Symbol::drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    const auto symbol = asSymbol(graphic);
    const auto provider = symbol ? symbol->symbolProvider() : nullptr;
    // Two cases end here: the graphic is not a symbol, or its provider cannot be resolved. A
    // comment line is generated in place of the drawing, and the name in it is empty when there is
    // no provider ID to take it from.
    if (!provider) {
        const auto id = symbol ? symbol->symbolProviderID() : nullptr;
        return line(QStringLiteral("//// Warning: Symbol '%1' is unavailable!").arg(id ? id->name() : QString()),
                    code);
    }
    // The graphic is known to be non-null here, because a provider was reached through it.
    // Clipping and the call are asked of target; the transformation is written by this object.
    auto& target = visitorOf<DLCodeProcedural_Symbol>(*graphic, code, *this);
    QString result = line(code.saveGraphicsState(), code);
    result += target.codeForClippingSymbol(graphic, code);
    result += symbolTransformationCodeForSymbol(graphic, code);
    result += target.codeForCallingSymbol(graphic, code);
    result += line(code.restoreGraphicsState(), code);
    return result;
}

// Moves the origin to the corner of the graphic's rectangle, flips the y axis if needed, then
// shifts by the symbol's own origin. Each step works in the coordinates left by the one before, so
// the order cannot change. With a rectangle at (10, 20), 50 high, and a flip, the steps are
// translate (10, 20), translate (0, 50), scale (1, -1): a local y of 0 lands at 70 and a local y
// of 50 at 20.
QString DLCodeProcedural_Symbol::symbolTransformationCodeForSymbol(const std::shared_ptr<DLGraphic>& graphic,
                                                                   DLCodeProcedural& code)
{
    const auto symbol = asSymbol(graphic);
    const auto provider = symbol ? symbol->symbolProvider() : nullptr;
    if (!provider)
        return QString();
    // The generated text refers to the rectangle by name, the graphic's identifier plus "Rect", so
    // "badge" gives "badgeRect". The request belongs with that use.
    code.requestRectForGraphic(graphic);
    const QString rect = graphic->identifier() + QStringLiteral("Rect");
    QString result = line(code.translateContextByX(code.xRectAccessorFromExpression(rect),
                                                   code.yRectAccessorFromExpression(rect)),
                          code);
    // A flip is needed just when the symbol and its canvas disagree about the direction of y. A
    // graphic without a canvas gets none.
    const auto own = graphic->canvas();
    if (own && provider->isFlipped() != own->isFlipped()) {
        result += line(code.translateContextByX(code.prettyFloat2(0), code.heightRectAccessorFromExpression(rect)),
                       code);
        result += line(code.scaleContextByX(code.prettyFloat2(1), code.prettyFloat2(-1)), code);
    }
    const platform::Point origin = provider->originConsideringFlipness();
    // An origin within the tolerance of zero would give a translation that moves nothing, so the
    // line is left out.
    if (!DLPointNearlyEqual(origin, platform::Point{0, 0}))
        result += line(code.translateContextByX(code.prettyFloat2(origin.x), code.prettyFloat2(origin.y)), code);
    return result + QStringLiteral("\n");
}

// The Looksmith reference is noted after callOfSymbol has succeeded, so a symbol without a
// provider yields an empty string and records no reference.
QString DLCodeProcedural_Symbol::codeForCallingSymbol(const std::shared_ptr<DLGraphic>& graphic,
                                                      DLCodeProcedural& code)
{
    QString method;
    QStringList names;
    QStringList expressions;
    if (!callOfSymbol(graphic, code, &method, &names, &expressions))
        return QString();
    code.noteLooksmithReference();
    return code.codeForCallingMethodOnTarget(code.looksmithIdentifier(), method, names, expressions);
}

// Appends to the two lists in step, so that names[i] belongs to expressions[i]; the lists are not
// cleared, and callers pass them in empty. On false the outputs are untouched. The method name is
// "draw" plus the capitalized identifier: "badge" gives "drawBadge".
bool DLCodeProcedural_Symbol::callOfSymbol(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code,
                                           QString* method, QStringList* names, QStringList* expressions)
{
    const auto symbol = asSymbol(graphic);
    const auto provider = symbol ? symbol->symbolProvider() : nullptr;
    if (!provider)
        return false;
    // A symbol without a frame of its own takes two leading arguments. The rectangle has a zero
    // origin because the context has already been moved to the graphic's corner. It is not
    // requested here: in drawingOfGraphic the transformation code has done that before.
    if (!provider->hasSymbolFrame()) {
        *names << QStringLiteral("frame");
        *expressions << code.rectWithZeroOriginFromRectExpression(graphic->identifier() + QStringLiteral("Rect"));
        *names << QStringLiteral("resizing");
        *expressions << code.usageExpressionForResizingBehaviorStretch();
    }
    // Arguments follow the provider's parameter order. An empty expression is appended as well,
    // which keeps the two lists the same length.
    for (const auto& parameter : provider->symbolParameters()) {
        *names << parameter->identifier();
        *expressions << expressionForParameter(parameter->object(), graphic, code);
    }
    *method = QStringLiteral("draw") + foundation::stringWithCapitalizedFirstChar(provider->identifier());
    return true;
}

// Picks the form of the argument from the class of the parameter's object: a frame, a variable or
// another library item. An object of some other class gives an empty string.
QString DLCodeProcedural_Symbol::expressionForParameter(const platform::ObjectPtr& object,
                                                        const std::shared_ptr<DLGraphic>& graphic,
                                                        DLCodeProcedural& code)
{
    const auto symbol = asSymbol(graphic);
    const auto provider = symbol ? symbol->symbolProvider() : nullptr;
    if (!provider)
        return QString();
    const auto stored = [&](const QString& key) { return symbol->valueForKey(key); };
    // One numeric part of an argument: the expression of the variable bound to the key, or else
    // the stored value as a literal.
    const auto number = [&](const QString& key) {
        return isPropertyBound(*symbol, key) ? usageExpressionForVariableProperty(key, *symbol, code)
                                             : code.prettyFloat2(stored(key).toDouble());
    };
    // Builds the key for one part of a compound value. Parts are looked up separately, so a
    // rectangle may have its x bound to a variable while y, width and height are stored numbers.
    const auto component = [](const QString& identifier, const char* name) {
        return DLSymbolParameter::componentName(identifier, QString::fromLatin1(name));
    };
    if (auto frame = std::dynamic_pointer_cast<DLFrame>(object)) {
        const auto symbolFrame = provider->symbolFrameParameter();
        // The symbol's own frame takes its size from the drawn graphic, not from stored values.
        // The negated origin cancels the last translation of the transformation code: for an
        // origin of (5, 8) the context has moved by (5, 8), and a frame at (-5, -8) starts at the
        // graphic's corner again.
        if (symbolFrame && symbolFrame->object() == object) {
            code.requestRectForGraphic(graphic);
            const QString rect = graphic->identifier() + QStringLiteral("Rect");
            const platform::Point origin = provider->originConsideringFlipness();
            return code.rectFromExpressionsX(code.prettyFloat2(-origin.x), code.prettyFloat2(-origin.y),
                                             code.widthRectAccessorFromExpression(rect),
                                             code.heightRectAccessorFromExpression(rect));
        }
        const QString id = frame->identifier();
        return code.rectFromExpressionsX(number(component(id, "x")), number(component(id, "y")),
                                         number(component(id, "width")), number(component(id, "height")));
    }
    if (auto variable = std::dynamic_pointer_cast<DLVariable>(object)) {
        const QString id = variable->identifier();
        const QString key = DLSymbolParameter::baseName(id);
        // Tells whether the value as a whole is bound. The point, size and rectangle cases do not
        // use it, since they test each part by its own key.
        const bool bound = isPropertyBound(*symbol, key);
        const QString binding = bound ? usageExpressionForVariableProperty(key, *symbol, code) : QString();
        switch (variable->kind()) {
        case DLVariable::KindNumber:
        case DLVariable::KindPercent:
        case DLVariable::KindFraction: return bound ? binding : code.fullPrettyFloat(stored(key).toDouble());
        case DLVariable::KindAngle: return bound ? binding : code.prettyFloat1(stored(key).toDouble());
        case DLVariable::KindText:
            return bound ? binding : code.sanitizedStringExpressionForString(stored(key).toString());
        case DLVariable::KindCondition: return bound ? binding : code.boolExpressionForBool(stored(key).toBool());
        case DLVariable::KindPoint:
            return code.pointFromExpressionX(number(component(id, "x")), number(component(id, "y")));
        case DLVariable::KindSize:
            return code.sizeFromExpressionX(number(component(id, "width")), number(component(id, "height")));
        case DLVariable::KindRectangle:
            return code.rectFromExpressionsX(number(component(id, "x")), number(component(id, "y")),
                                             number(component(id, "width")), number(component(id, "height")));
        case DLVariable::KindExpression: {
            // A parameter of the expression's type: the symbol's value of
            // that type (a library item or a number) or its binding.
            if (bound)
                return binding;
            // An expression parameter has no fixed literal form, so the stored value's type
            // decides: library item, number, then string. A value of another type falls through to
            // the error text below.
            const platform::Value value = stored(key);
            if (const auto item = value.objectAs<DLLibraryItem>())
                return visitorOf<DLCodeProcedural_LibraryItem>(*item, code).usageExpressionOfLibraryItem(item, code);
            if (value.isNumber())
                return code.fullPrettyFloat(value.toDouble());
            if (value.type() == platform::Value::Type::String)
                return code.sanitizedStringExpressionForString(value.toString());
            [[fallthrough]];
        }
        default:
            // The error text takes the argument's place in the generated call, so the failure
            // shows up in the output as well as in the log.
            platform::logLine(QStringLiteral("ASSERT FAILED: Invalid variable kind for symbol parameter."));
            return QStringLiteral("!SymbolParameterExpressionUnknownVariableCodeGenError!");
        }
    }
    if (auto item = std::dynamic_pointer_cast<DLLibraryItem>(object)) {
        const QString key = DLSymbolParameter::baseName(item->identifier());
        if (isPropertyBound(*symbol, key))
            return usageExpressionForVariableProperty(key, *symbol, code);
        // A value that is missing or not a library item gives an empty expression; otherwise the
        // stored item's visitor writes how it is referred to.
        const auto value = stored(key).objectAs<DLLibraryItem>();
        if (!value)
            return QString();
        return visitorOf<DLCodeProcedural_LibraryItem>(*value, code).usageExpressionOfLibraryItem(value, code);
    }
    return QString();
}

// Fallback for a target that supplies no clipping code: the error text goes into the output
// between the saved state and the transformation.
QString DLCodeProcedural_Symbol::codeForClippingSymbol(const std::shared_ptr<DLGraphic>&, DLCodeProcedural&)
{
    return QStringLiteral("!SymbolClipCodeGenError!");
}
