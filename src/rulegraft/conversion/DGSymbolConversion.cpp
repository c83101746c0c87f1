/*
 * Turns a symbol, and the parameters of a canvas, into rule-engine trees. The registered converter
 * asks the conversion cache, which is given DGConvertSymbolToTree as its builder; that picks the
 * hidden, broken or full form. The full form walks the drawn canvas's parameters and lets
 * DGSymbolArgumentTree choose each argument's shape from the parameter's object, while the values
 * come from the symbol through DGSymbolArgumentValueTree. The two parameter functions near the end
 * serve the canvas's own side instead: they take the value from the parameter's object and involve
 * no symbol. The functions share one constant vocabulary of keys and node classes.
 */
#include "rulegraft/conversion/DGSymbolConversion.h"

#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGAutoresizingConversion.h"
#include "rulegraft/conversion/DGCanvasConversion.h"
#include "rulegraft/conversion/DGGraphicConversion.h"

#include "model/document/DLCanvas.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLSymbolProviderID.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"

namespace {

// Keys and node classes are interned once: interning takes a lock.
struct DGSymbolVocabulary {
    DGKey identifier{"identifier"};
    DGKey name{"name"};
    DGKey canvas{"canvas"};
    DGKey isVisible{"isVisible"};
    DGKey transform{"transform"};
    DGKey opacity{"opacity"};
    DGKey blendMode{"blendMode"};
    DGKey rectangle{"rectangle"};
    DGKey autoresizing{"autoresizing"};
    DGKey arguments{"arguments"};
    DGKey isDownwards{"isDownwards"};
    DGKey isScalable{"isScalable"};
    DGKey isResizable{"isResizable"};
    DGKey hasTextOrImage{"hasTextOrImage"};
    DGKey origin{"origin"};
    DGKey size{"size"};
    DGKey value{"value"};
    DGKey tree{"tree"};
    DGKey content{"content"};
    DGKey expression{"expression"};
    DGKey type{"type"};
    DGKey isRootFrame{"isRootFrame"};
    DGKey x{"x"};
    DGKey y{"y"};
    DGKey width{"width"};
    DGKey height{"height"};
    const DGTreeClass* hiddenShape = DGNode_classForType(u"HiddenShape");
    const DGTreeClass* brokenSymbol = DGNode_classForType(u"BrokenSymbol");
    const DGTreeClass* symbol = DGNode_classForType(u"Symbol");
    const DGTreeClass* referencedCanvas = DGNode_classForType(u"ReferencedCanvas");
    const DGTreeClass* methodArgument = DGNode_classForType(u"MethodArgument");
    const DGTreeClass* symbolFrameArgument = DGNode_classForType(u"SymbolFrameArgument");
    const DGTreeClass* userLiteralScope = DGNode_classForType(u"UserLiteralScope");
    const DGTreeClass* userLiteral = DGNode_classForType(u"UserLiteral");
    const DGTreeClass* point = DGNode_classForType(u"Point");
    // The Node suffix here and on rectangleNode and typeNode keeps these classes apart from the
    // keys size, rectangle and type above.
    const DGTreeClass* sizeNode = DGNode_classForType(u"Size");
    const DGTreeClass* rectangleNode = DGNode_classForType(u"Rectangle");
    const DGTreeClass* string = DGNode_classForType(u"String");
    const DGTreeClass* staticMath = DGNode_classForType(u"StaticMath");
    const DGTreeClass* canvasParameter = DGNode_classForType(u"CanvasParameter");
    const DGTreeClass* typeNode = DGNode_classForType(u"Type");
};

const DGSymbolVocabulary& dgSymbolVocabulary()
{
    // Built by the first caller, with other threads waiting for it, and constant afterwards, so
    // conversions may share it freely.
    static const DGSymbolVocabulary vocabulary;
    return vocabulary;
}

QString dgProviderName(const DLSymbolProviderIDPtr& id)
{
    // A missing id gives the null string, so callers can name a canvas without testing the id
    // first.
    return id ? id->name() : QString();
}

// Rectangle {x, y, width, height} of the argument's components.
DGTreeRef dgComponentsRectangle(const DLSymbol& symbol, const QString& identifier)
{
    const DGSymbolVocabulary& v = dgSymbolVocabulary();
    // Each side is looked up on its own, so x may come from a bound provider while width stays a
    // stored number.
    return DGNode::createWithChildren(
        v.rectangleNode, {{v.x, DGSymbolArgumentValueTree(symbol, identifier, QStringLiteral("x"))},
                          {v.y, DGSymbolArgumentValueTree(symbol, identifier, QStringLiteral("y"))},
                          {v.width, DGSymbolArgumentValueTree(symbol, identifier, QStringLiteral("width"))},
                          {v.height, DGSymbolArgumentValueTree(symbol, identifier, QStringLiteral("height"))}});
}

// A symbol's drawn canvas scales as a whole unless it resizes through its
// symbol frame: when it is drawn scaled, or code draws it as a symbol.
DGTreeRef dgReferencedCanvasTree(const DLSymbol& symbol, DLCanvas& canvas)
{
    const DGSymbolVocabulary& v = dgSymbolVocabulary();
    const DLSymbolProviderIDPtr id = canvas.symbolProviderID();
    const auto& parameters = canvas.symbolParameters();
    // Arguments stand in the order of the canvas's parameters. A null parameter gives the null
    // leaf and not none, because createWithCount drops none results and later arguments would move
    // up: for parameters a, null, c the sequence has three elements and c stays at index 2.
    const DGTreeRef arguments = DGSequence::createWithCount(parameters.size(), [&](std::size_t i) -> DGTreeRef {
        const auto& parameter = parameters[i];
        if (!parameter)
            return DGNullTree();
        return DGNode::createWithChildren(v.methodArgument,
                                          {{v.identifier, DGConvertToTree(parameter->identifier())},
                                           {v.value, DGConvertToTree(DGSymbolArgumentTree(symbol, *parameter))}});
    });
    // The same flip-aware origin that DGSymbolArgumentTree puts into a SymbolFrameArgument; the
    // two must agree, since both describe where the drawn canvas starts.
    const platform::Point origin = canvas.originConsideringFlipness();
    const platform::Size size = canvas.symbolSize();
    // A canvas without a provider id still gets its node: identifier and name are then converted
    // from null strings.
    return DGNode::createWithChildren(v.referencedCanvas,
                                      {{v.identifier, DGConvertToTree(id ? id->identifier() : QString())},
                                       {v.name, DGConvertToTree(dgProviderName(id))},
                                       {v.arguments, arguments},
                                       {v.isDownwards, DGBooleanWithBool(canvas.isFlipped())},
                                       {v.isScalable, DGBooleanWithBool(DGCanvasIsScalable(canvas, canvas.isUsedAsSymbolInGeneratedLooksmithCode()))},
                                       {v.isResizable, DGBooleanWithBool(canvas.hasSymbolFrame())},
                                       {v.hasTextOrImage, DGBooleanWithBool(canvas.hasTextOrImage())},
                                       {v.origin, DGPointTree(origin.x, origin.y)},
                                       {v.size, DGSizeTree(size.width, size.height)}});
}

} // namespace

DGTreeRef DGConvertSymbolToTree(const DLSymbol& symbol)
{
    const DGSymbolVocabulary& v = dgSymbolVocabulary();
    // Tested before the canvas is looked up, so a hidden symbol whose canvas is missing becomes a
    // HiddenShape and not a BrokenSymbol.
    if (symbol.isHidden())
        return DGNode::createWithChildren(v.hiddenShape, {{v.name, DGConvertToTree(symbol.name())}});
    // The shared pointer keeps the canvas alive while its tree is built below.
    const std::shared_ptr<DLCanvas> canvas = symbol.symbolProvider();
    // With no canvas to ask, the name under the canvas key comes from the provider id that the
    // symbol itself keeps.
    if (!canvas)
        return DGNode::createWithChildren(
            v.brokenSymbol, {{v.name, DGConvertToTree(symbol.name())},
                             {v.identifier, DGConvertToTree(symbol.identifier())},
                             {v.canvas, DGConvertToTree(dgProviderName(symbol.symbolProviderID()))}});
    // Opacity is read from the property named alpha. The autoresizing tree passes through
    // DGConvertToTree because a none child would leave its pair out of the node, while the null
    // leaf keeps the key present.
    return DGNode::createWithChildren(v.symbol, {{v.identifier, DGConvertToTree(symbol.identifier())},
                                                 {v.name, DGConvertToTree(symbol.name())},
                                                 {v.isVisible, DGVisibilityTree(symbol)},
                                                 {v.transform, DGTransformTree(symbol)},
                                                 {v.opacity, DGPropertyValueTree(symbol, QStringLiteral("alpha"))},
                                                 {v.blendMode, DGNumberWithInteger(symbol.blendMode())},
                                                 {v.rectangle, DGGraphicRectangleTree(symbol)},
                                                 {v.autoresizing, DGConvertToTree(DGAutoresizingTree(symbol))},
                                                 {v.canvas, dgReferencedCanvasTree(symbol, *canvas)}});
}

DGTreeRef DGSymbolArgumentTree(const DLSymbol& symbol, const DLSymbolParameter& parameter)
{
    const DGSymbolVocabulary& v = dgSymbolVocabulary();
    const QString& identifier = parameter.identifier();
    // One component of this parameter, as its own StaticMath.
    const auto component = [&](const char* name) {
        return DGSymbolArgumentValueTree(symbol, identifier, QString::fromLatin1(name));
    };
    // A parameter without an object fails both casts below and ends as the single value of the
    // last line.
    const platform::Object* object = parameter.object().get();
    // Only a frame that is not the symbol frame carries a rectangle of its own, which the symbol
    // stores component by component.
    if (dynamic_cast<const DLFrame*>(object)) {
        if (!parameter.isSymbolFrame())
            return dgComponentsRectangle(symbol, identifier);
        // The symbol's own frame: code passes the symbol's rectangle, placed
        // at the drawn canvas's origin.
        const std::shared_ptr<DLCanvas> canvas = symbol.symbolProvider();
        // dgReferencedCanvasTree comes here with the canvas present; a direct caller may pass a
        // symbol without one, and the origin is then a default-constructed point.
        const platform::Point origin = canvas ? canvas->originConsideringFlipness() : platform::Point();
        return DGNode::createWithChildren(v.symbolFrameArgument, {{v.origin, DGPointTree(origin.x, origin.y)}});
    }
    if (const auto* variable = dynamic_cast<const DLVariable*>(object)) {
        // The kind decides whether the value is read whole or in components. A size variable
        // becomes Size with one StaticMath for width and one for height; a percent becomes a
        // single StaticMath inside the literal wrappers.
        switch (variable->kind()) {
        case DLVariable::KindPercent:
        case DLVariable::KindFraction:
        case DLVariable::KindExpression:
            // These three kinds get the same UserLiteralScope and UserLiteral wrapping that
            // DGVariableValueTree gives a variable of these kinds, so arguments and variable
            // values have matching shapes.
            return DGNode::createWithChildren(
                v.userLiteralScope,
                {{v.tree, DGNode::createWithChildren(v.userLiteral,
                                                     {{v.value, DGSymbolArgumentValueTree(symbol, identifier)}})}});
        case DLVariable::KindPoint:
            return DGNode::createWithChildren(v.point, {{v.x, component("x")}, {v.y, component("y")}});
        case DLVariable::KindSize:
            return DGNode::createWithChildren(v.sizeNode, {{v.width, component("width")}, {v.height, component("height")}});
        case DLVariable::KindRectangle: return dgComponentsRectangle(symbol, identifier);
        // The remaining kinds have no components here and share the whole-value lookup below with
        // objects that are neither frames nor variables.
        default: break;
        }
    }
    return DGSymbolArgumentValueTree(symbol, identifier);
}

DGTreeRef DGSymbolArgumentValueTree(const DLSymbol& symbol, const QString& identifier, const QString& component)
{
    const DGSymbolVocabulary& v = dgSymbolVocabulary();
    // For the identifier box, an empty component reads VIRTUAL__box and the component width reads
    // VIRTUAL__box__width. The names must match those under which the symbol stores and binds its
    // arguments.
    const QString property = component.isEmpty() ? DLSymbolParameter::baseName(identifier)
                                                 : DLSymbolParameter::componentName(identifier, component);
    DGTreeRef value;
    // A binding wins: the stored value is not even read when the property has a provider.
    if (const std::shared_ptr<DLValueProvider> provider = symbol.valueProviderForProperty(property)) {
        value = DGConvertToTree(provider);
    } else {
        const platform::Value stored = symbol.valueForKey(property);
        // Only stored text is wrapped in a String node; a provider's tree is taken as it comes.
        // The explicit DGTreeRef gives both branches one type.
        value = stored.type() == platform::Value::Type::String
                    ? DGTreeRef(DGNode::createWithChildren(v.string, {{v.content, DGConvertToTree(stored)}}))
                    : DGConvertToTree(stored);
    }
    // Converting once more turns none into the null leaf. Without it the expression pair would be
    // left out and the StaticMath would be empty.
    return DGNode::createWithChildren(v.staticMath, {{v.expression, DGConvertToTree(std::move(value))}});
}

DGTreeRef DGConvertSymbolParameterToTree(const DLSymbolParameter& parameter)
{
    const DGSymbolVocabulary& v = dgSymbolVocabulary();
    // The type travels as a plain number inside a Type node. isRootFrame comes from the same
    // isSymbolFrame test that makes DGSymbolArgumentTree pass a SymbolFrameArgument, so
    // declaration and call agree on which parameter is the symbol's frame.
    return DGNode::createWithChildren(
        v.canvasParameter,
        {{v.identifier, DGConvertToTree(parameter.identifier())},
         {v.type, DGNode::createWithChildren(v.typeNode, {{v.identifier, DGNumberWithInteger(parameter.type())}})},
         {v.value, DGConvertToTree(DGSymbolParameterValueTree(parameter))},
         {v.isRootFrame, DGBooleanWithBool(parameter.isSymbolFrame())}});
}

DGTreeRef DGSymbolParameterValueTree(const DLSymbolParameter& parameter)
{
    // A frame gives plain numbers here, unlike the StaticMath components a symbol passes for it,
    // because no symbol's bindings are involved. Other objects, and a missing one, go to the
    // general conversion below.
    if (const auto* frame = dynamic_cast<const DLFrame*>(parameter.object().get())) {
        const platform::Rect r = frame->rectangleForGeneratedCode();
        return DGRectangleTree(r.origin.x, r.origin.y, r.size.width, r.size.height);
    }
    return DGConvertToTree(parameter.object());
}

void DGRegisterSymbolConverters()
{
    DGRegisterObjectConverter(DLSymbol::staticClassInfo(), [](const platform::Object& object) {
        // The cast is unchecked: it relies on this function being called only for objects of the
        // class it is registered under.
        const auto& symbol = static_cast<const DLSymbol&>(object);
        // The block holds the symbol by reference and must not outlive this call. Calling
        // DGConvertSymbolToTree directly goes past the cache and builds another tree.
        return DGConversionCache::cache(symbol, [&symbol] { return DGConvertSymbolToTree(symbol); });
    });
}
