/*
 * Turns library items (colours, gradients, shadows, images and variables) into rule-engine trees,
 * and works out the order in which a list of colours must be declared. The registered converter
 * enters through the conversion cache, and on a computation the item's dynamic class picks the
 * builder. Builders point at other items through LibraryItemReference nodes, whose content is
 * converted in turn, so a gradient leads to its colours and a derived colour to its parent. Node
 * classes and keys come from one vocabulary shared by all of them. The colour ordering keeps its
 * state in local tables and an explicit stack.
 */
#include "rulegraft/conversion/DGLibraryItemConversion.h"

#include "rulegraft/DGConversionCache.h"

#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"
#include "platform/Color.h"
#include "foundation/DLGeometry.h"

#include <QHash>
#include <QSet>

#include <array>

namespace {

// Keys and node classes are interned once: interning takes a lock.
struct DGItemVocabulary {
    DGKey item{"item"};
    DGKey identifier{"identifier"};
    DGKey name{"name"};
    DGKey isLocal{"isLocal"};
    DGKey isDerived{"isDerived"};
    DGKey derivationComponents{"derivationComponents"};
    DGKey value{"value"};
    DGKey components{"components"};
    DGKey selector{"selector"};
    DGKey red{"red"};
    DGKey green{"green"};
    DGKey blue{"blue"};
    DGKey alpha{"alpha"};
    DGKey parent{"parent"};
    DGKey amount{"amount"};
    DGKey color{"color"};
    DGKey colors{"colors"};
    DGKey locations{"locations"};
    DGKey dependsOnParameter{"dependsOnParameter"};
    DGKey first{"first"};
    DGKey second{"second"};
    DGKey offset{"offset"};
    DGKey opacity{"opacity"};
    DGKey radius{"radius"};
    DGKey isParameter{"isParameter"};
    DGKey extension{"extension"};
    DGKey resources{"resources"};
    DGKey uti{"UTI"};
    DGKey size{"size"};
    DGKey scale{"scale"};
    DGKey data{"data"};
    DGKey type{"type"};
    DGKey evaluated{"evaluated"};
    DGKey tree{"tree"};
    const DGTreeClass* reference = DGNode_classForType(u"LibraryItemReference");
    const DGTreeClass* systemColor = DGNode_classForType(u"SystemColor");
    const DGTreeClass* libraryColor = DGNode_classForType(u"LibraryColor");
    const DGTreeClass* colorRGB = DGNode_classForType(u"ColorRGB");
    const DGTreeClass* declareRGB = DGNode_classForType(u"DeclareRGBComponents");
    const DGTreeClass* declareHSB = DGNode_classForType(u"DeclareHSBComponents");
    const DGTreeClass* libraryGradient = DGNode_classForType(u"LibraryGradient");
    const DGTreeClass* averageColor = DGNode_classForType(u"AverageColor");
    const DGTreeClass* libraryShadow = DGNode_classForType(u"LibraryShadow");
    const DGTreeClass* libraryImage = DGNode_classForType(u"LibraryImage");
    const DGTreeClass* imageResource = DGNode_classForType(u"ImageResource");
    const DGTreeClass* integer = DGNode_classForType(u"Integer");
    const DGTreeClass* libraryVariable = DGNode_classForType(u"LibraryVariable");
    const DGTreeClass* typeNode = DGNode_classForType(u"Type");
    const DGTreeClass* userLiteralScope = DGNode_classForType(u"UserLiteralScope");
    const DGTreeClass* userLiteral = DGNode_classForType(u"UserLiteral");
    // By operation code 0 to 6.
    std::array<const DGTreeClass*, 7> derivations{
        DGNode_classForType(u"ColorDerivationHighlight"),  DGNode_classForType(u"ColorDerivationShadow"),
        DGNode_classForType(u"ColorDerivationOpacity"),    DGNode_classForType(u"ColorDerivationSaturation"),
        DGNode_classForType(u"ColorDerivationHue"),        DGNode_classForType(u"ColorDerivationBrightness"),
        DGNode_classForType(u"ColorDerivationCopy")};
};

const DGItemVocabulary& dgItemVocabulary()
{
    // Built on the first call and shared by all threads afterwards; the language makes the
    // initialisation of a local static happen once, so no lock of our own is needed.
    static const DGItemVocabulary vocabulary;
    return vocabulary;
}

// The operation code is the index into the derivations table, so the table's order must follow the
// codes: 2 gives ColorDerivationOpacity, while -1 or 7 gives nullptr. The sign is tested before
// the cast, since a negative code would become a huge index.
const DGTreeClass* dgColorDerivationClass(int operation)
{
    const auto& derivations = dgItemVocabulary().derivations;
    return operation >= 0 && operation < int(derivations.size()) ? derivations[std::size_t(operation)] : nullptr;
}

// An item counts as local unless its usage is UsageStyleClass; parameters are therefore local too.
DGTreeRef dgItemIsLocal(const DLLibraryItem& item)
{
    return DGBooleanWithBool(item.usage() != DLLibraryItem::UsageStyleClass);
}

DGTreeRef dgLibraryColorTree(const DLColor& color)
{
    const DGItemVocabulary& v = dgItemVocabulary();
    // A system colour is identified by its selector alone, so it leaves before any components are
    // computed.
    if (color.isSystem())
        return DGNode::createWithChildren(v.systemColor, {{v.selector, DGConvertToTree(color.identifier())}});
    // The components are built once. For a plain colour, value and components share that one tree;
    // for a derived colour, value holds the derivation node with its parent and amount, while
    // components still holds the resulting numbers. The copy into value must come before
    // components is moved into the node.
    DGTreeRef components = DGColorComponentsTree(color);
    DGTreeRef value = color.isDerived() ? DGColorValueTree(color) : components;
    return DGNode::createWithChildren(v.libraryColor, {{v.identifier, DGConvertToTree(color.identifier())},
                                                       {v.name, DGConvertToTree(color.name())},
                                                       {v.isLocal, dgItemIsLocal(color)},
                                                       {v.isDerived, DGBooleanWithBool(color.isDerived())},
                                                       {v.derivationComponents, DGColorDerivationComponentsTree(color)},
                                                       {v.value, std::move(value)},
                                                       {v.components, std::move(components)}});
}

// True when the item is a parameter itself or reaches one through the items it uses, for example a
// colour derived from a parameter colour. A null item uses none.
bool dgItemUsesParameter(const DLLibraryItem* item)
{
    if (!item)
        return false;
    if (item->usage() == DLLibraryItem::UsageParameter)
        return true;
    // The transitive list may hold null entries, which are skipped.
    for (const auto& used : item->transitivelyUsedLibraryItems())
        if (used && used->usage() == DLLibraryItem::UsageParameter)
            return true;
    return false;
}

// Colours and locations are two parallel sequences: both callbacks append to the two lists
// together, so index i of one belongs to index i of the other. An append to just one of them would
// shift all later stops.
DGTreeRef dgLibraryGradientTree(const DLGradient& gradient)
{
    const DGItemVocabulary& v = dgItemVocabulary();
    QList<DGTreeRef> colors;
    QList<DGTreeRef> locations;
    bool dependsOnParameter = false;
    gradient.enumerateGradientSteps(
        [&](const std::shared_ptr<DLGradientStep>& step) {
            // A null step still takes a place in both lists, as a reference to no colour at
            // location 0, which keeps the lists equally long.
            const DLColor* color = step ? step->color().get() : nullptr;
            colors.append(DGLibraryItemReferenceTree(color));
            locations.append(DGConvertToTree(step ? step->location() : 0.0));
            // The flag is tested first, so once one step depends on a parameter the transitive
            // walk is skipped for the later steps.
            dependsOnParameter = dependsOnParameter || dgItemUsesParameter(color);
        },
        [&](const std::shared_ptr<DLColor>& first, const std::shared_ptr<DLColor>& second, double relative,
            double absolute) {
            // A centred midpoint is the plain linear blend: nothing to add.
            if (DLNearlyEqual(relative, 0.5))
                return;
            // An off-centre midpoint becomes an extra stop whose colour is the average of its two
            // neighbours. With relative 0.25, for instance, the blend reaches the half-way colour
            // early, and an AverageColor node marks that place.
            colors.append(DGNode::createWithChildren(v.averageColor,
                                                     {{v.first, DGLibraryItemReferenceTree(first.get())},
                                                      {v.second, DGLibraryItemReferenceTree(second.get())}}));
            // The location list is in gradient coordinates, so the absolute position goes in; the
            // relative one served just to detect a centred midpoint.
            locations.append(DGConvertToTree(absolute));
        });
    return DGNode::createWithChildren(v.libraryGradient, {{v.identifier, DGConvertToTree(gradient.identifier())},
                                                          {v.name, DGConvertToTree(gradient.name())},
                                                          {v.isLocal, dgItemIsLocal(gradient)},
                                                          {v.colors, DGSequence::createWithChildren(colors)},
                                                          {v.locations, DGSequence::createWithChildren(locations)},
                                                          {v.dependsOnParameter, DGBooleanWithBool(dependsOnParameter)}});
}

DGTreeRef dgLibraryShadowTree(const DLShadow& shadow)
{
    const DGItemVocabulary& v = dgItemVocabulary();
    // The colour is held as a reference to its own library item, not as components, so a shared
    // colour stays recognisable in the tree. The offset uses the same size helper as an image's
    // pixel size, x first and y second.
    return DGNode::createWithChildren(v.libraryShadow,
                                      {{v.identifier, DGConvertToTree(shadow.identifier())},
                                       {v.name, DGConvertToTree(shadow.name())},
                                       {v.isLocal, dgItemIsLocal(shadow)},
                                       {v.color, DGLibraryItemReferenceTree(shadow.color().get())},
                                       {v.offset, DGSizeTree(shadow.xOffset(), shadow.yOffset())},
                                       {v.opacity, DGConvertToTree(shadow.opacity())},
                                       {v.radius, DGConvertToTree(shadow.blurRadius())}});
}

DGTreeRef dgLibraryImageTree(const DLImage& image)
{
    const DGItemVocabulary& v = dgItemVocabulary();
    const DLImage::Resources& resources = image.imageResources();
    // A null resource becomes a null leaf instead of being dropped, so the sequence has as many
    // entries as the image has resources.
    DGTreeRef resourceTrees = DGSequence::createWithCount(resources.size(), [&](std::size_t i) -> DGTreeRef {
        return resources[i] ? DGImageResourceTree(*resources[i], image) : DGNullTree();
    });
    return DGNode::createWithChildren(
        v.libraryImage, {{v.identifier, DGConvertToTree(image.identifier())},
                         {v.name, DGConvertToTree(image.name())},
                         {v.isLocal, dgItemIsLocal(image)},
                         {v.isParameter, DGBooleanWithBool(image.usage() == DLLibraryItem::UsageParameter)},
                         {v.extension, DGConvertToTree(image.extension())},
                         {v.resources, std::move(resourceTrees)}});
}

// The variable is converted twice: value follows the provider, which may be an expression, and
// evaluated holds what the variable currently amounts to. Both get the same wrapping from
// DGVariableValueTree, so rules can read either in the same form.
DGTreeRef dgLibraryVariableTree(const DLVariable& variable)
{
    const DGItemVocabulary& v = dgItemVocabulary();
    const DLValueProviderPtr& provider = variable.valueProvider();
    return DGNode::createWithChildren(
        v.libraryVariable,
        {{v.identifier, DGConvertToTree(variable.identifier())},
         {v.name, DGConvertToTree(variable.name())},
         {v.isLocal, dgItemIsLocal(variable)},
         {v.type, DGNode::createWithChildren(v.typeNode, {{v.identifier, DGNumberWithInteger(variable.type())}})},
         {v.value, DGVariableValueTree(variable, DGConvertToTree(provider))},
         {v.evaluated, DGVariableValueTree(variable, DGConvertToTree(variable.value()))}});
}

} // namespace

// The cached entry point, which the registered converter uses. A null item gives an empty
// reference and never reaches the cache.
DGTreeRef DGConvertLibraryItemToTree(const DLLibraryItem& item)
{
    if (item.isNull())
        return DGTreeRef();
    // The lambda captures the item by reference, which is sound as long as the cache runs it
    // during this call and does not keep it.
    return DGConversionCache::cache(item, [&item] { return DGConvertLibraryItemToTreeUncached(item); });
}

// Computes the item's own tree afresh, but items it refers to are converted through
// DGConvertToTree. An item of a class not tested here gives an empty reference, not a null leaf.
DGTreeRef DGConvertLibraryItemToTreeUncached(const DLLibraryItem& item)
{
    if (const auto* color = dynamic_cast<const DLColor*>(&item))
        return dgLibraryColorTree(*color);
    if (const auto* gradient = dynamic_cast<const DLGradient*>(&item))
        return dgLibraryGradientTree(*gradient);
    if (const auto* shadow = dynamic_cast<const DLShadow*>(&item))
        return dgLibraryShadowTree(*shadow);
    if (const auto* image = dynamic_cast<const DLImage*>(&item))
        return dgLibraryImageTree(*image);
    if (const auto* variable = dynamic_cast<const DLVariable*>(&item))
        return dgLibraryVariableTree(*variable);
    return DGTreeRef();
}

// Wraps the item's converted tree in a LibraryItemReference, so that a rule can tell a use of an
// item from the item itself.
DGTreeRef DGLibraryItemReferenceTree(const platform::Object* item)
{
    const DGItemVocabulary& v = dgItemVocabulary();
    return DGNode::createWithChildren(v.reference, {{v.item, DGConvertToTree(item)}});
}

// ---- colours ----------------------------------------------------------------------

DGTreeRef DGColorValueTree(const DLColor& color)
{
    const DGItemVocabulary& v = dgItemVocabulary();
    if (!color.isDerived())
        return DGColorComponentsTree(color);
    // A derived colour is expressed by how it is made, not by its numbers: the operation's node
    // with a reference to the parent and the amount. An operation code outside the table gives the
    // null leaf, so the caller can still store it as a child.
    const DGTreeClass* derivation = dgColorDerivationClass(color.operation());
    if (!derivation)
        return DGNullTree();
    return DGNode::createWithChildren(derivation, {{v.parent, DGLibraryItemReferenceTree(color.parentColor().get())},
                                                   {v.amount, DGConvertToTree(color.operationAmount())}});
}

DGTreeRef DGColorComponentsTree(const DLColor& color)
{
    const DGItemVocabulary& v = dgItemVocabulary();
    // The components are read in sRGB whatever space the colour was made in, so all ColorRGB nodes
    // are comparable.
    const platform::RGBA rgba = color.nsColor().srgbComponents();
    return DGNode::createWithChildren(v.colorRGB, {{v.red, DGConvertToTree(rgba.red)},
                                                   {v.green, DGConvertToTree(rgba.green)},
                                                   {v.blue, DGConvertToTree(rgba.blue)},
                                                   {v.alpha, DGConvertToTree(rgba.alpha)}});
}

// Names the component declaration a derived style-class colour relies on: DeclareRGBComponents or
// DeclareHSBComponents of its parent. A plain colour, a derived colour of another usage, or an
// operation that needs no components gives the null leaf.
DGTreeRef DGColorDerivationComponentsTree(const DLColor& color)
{
    const DGItemVocabulary& v = dgItemVocabulary();
    if (!color.isDerived() || color.usage() != DLLibraryItem::UsageStyleClass)
        return DGNullTree();
    // The two predicates never hold for the same operation, so the order of these tests does not
    // matter.
    const DGTreeClass* declaration = DGColorOperationNeedsRGBComponents(color.operation())   ? v.declareRGB
                                     : DGColorOperationNeedsHSBComponents(color.operation()) ? v.declareHSB
                                                                                             : nullptr;
    if (!declaration)
        return DGNullTree();
    return DGNode::createWithChildren(declaration, {{v.color, DGLibraryItemReferenceTree(color.parentColor().get())}});
}

// The bare derivation node, without parent or amount. An unknown code gives an empty reference
// here, unlike DGColorValueTree, which gives a null leaf.
DGTreeRef DGColorDerivationNode(int operation)
{
    const DGTreeClass* derivation = dgColorDerivationClass(operation);
    return derivation ? DGTreeRef(DGNode::create(derivation)) : DGTreeRef();
}

bool DGColorOperationNeedsRGBComponents(int operation)
{
    return operation == DLColor::Highlight;
}

// Together with the RGB predicate this decides which component declarations a parent needs. An
// operation that neither accepts works without the parent's components, so a new operation has to
// be placed in one of them if it reads any.
bool DGColorOperationNeedsHSBComponents(int operation)
{
    switch (operation) {
    case DLColor::Shadow:
    case DLColor::Saturation:
    case DLColor::Hue:
    case DLColor::Brightness: return true;
    default: return false;
    }
}

// Finds direct children only, in the list's order; a grandchild is left out. The parent is matched
// by address, so an equal colour held in another object does not count.
std::vector<std::shared_ptr<DLColor>> DGDirectDerivationsFromColors(const DLColor& parent,
                                                                    const std::vector<std::shared_ptr<DLColor>>& colors)
{
    std::vector<std::shared_ptr<DLColor>> derived;
    for (const auto& color : colors)
        if (color && color->isDerived() && color->parentColor().get() == &parent)
            derived.push_back(color);
    return derived;
}

// Lists the colours so that a parent stands before the colours derived from it, even when the list
// has them the other way round. Right after a parent come the component declarations its derived
// colours need, at most one RGB and one HSB. Null entries are skipped, and each derived colour in
// the list must have a parent, since it is dereferenced.
std::vector<DGTreeRef> DGOrderedColorDeclarations(const std::vector<std::shared_ptr<DLColor>>& colors)
{
    const DGItemVocabulary& v = dgItemVocabulary();
    // Membership by identity key; the derived colours of each parent in the
    // list's order, gathered once instead of searching the list per colour.
    QSet<platform::ObjectKey> inList;
    // Frames keep pointers to the vectors in this table, so it must not change once the walk below
    // has begun.
    QHash<platform::ObjectKey, std::vector<const DLColor*>> derivedByParent;
    for (const auto& color : colors) {
        if (!color)
            continue;
        inList.insert(color->objectKey());
        if (color->isDerived())
            derivedByParent[color->parentColor()->objectKey()].push_back(color.get());
    }

    std::vector<DGTreeRef> declarations;
    // The declarations of a colour and, depth first, of the colours derived
    // from it, walked with an explicit stack so a long derivation chain needs
    // no call per link. Each frame keeps where its component declarations go.
    struct Frame {
        // Frames refer to the colour without owning it; it has to outlive the walk.
        const DLColor* color = nullptr;
        // Null when no colour in the list derives from this one.
        const std::vector<const DLColor*>* derived = nullptr;
        // Index of the derived colour to visit next, which lets the walk resume here after a whole
        // subtree is done.
        std::size_t next = 0;
        // Where this colour's next component declaration goes: behind the colour itself and ahead
        // of its derived colours.
        std::size_t insertAt = 0;
        // The colour's tree, made when the first component declaration needs it and then shared by
        // both.
        DGTreeRef tree;
        bool declaredRGB = false;
        bool declaredHSB = false;
    };
    std::vector<Frame> stack;
    // Opens a colour: declares it if it belongs to the list, then records the insertion point. A
    // parent outside the list gets no declaration of its own, yet its component declarations and
    // derived colours still follow.
    const auto push = [&](const DLColor& color) {
        Frame frame;
        frame.color = &color;
        if (inList.contains(color.objectKey()))
            declarations.push_back(DGConvertToTree(&color));
        // Must be read after the colour was appended; read before, the component declarations
        // would land ahead of the colour they refer to.
        frame.insertAt = declarations.size();
        auto it = derivedByParent.constFind(color.objectKey());
        frame.derived = it == derivedByParent.constEnd() ? nullptr : &it.value();
        stack.push_back(std::move(frame));
    };
    const auto declare = [&](const DLColor& root) {
        push(root);
        while (!stack.empty()) {
            Frame& frame = stack.back();
            // A colour without derived colours, or with all of them visited, is finished; the
            // frame below then goes on with its next one.
            if (!frame.derived || frame.next == frame.derived->size()) {
                stack.pop_back();
                continue;
            }
            // The index advances before the push, because the frame may have moved by the time the
            // walk returns to it.
            const DLColor& derived = *(*frame.derived)[frame.next++];
            const auto parentTree = [&]() -> const DGTreeRef& {
                if (!frame.tree)
                    frame.tree = DGConvertToTree(frame.color);
                return frame.tree;
            };
            // Component declarations are found late, when a derived colour first needs them, but
            // inserted early. Suppose P has a first child A needing HSB and a second child B
            // needing RGB. After A the list is P, HSB, A; B then inserts RGB at index 1, giving P,
            // RGB, HSB, A, and B is appended last. Insertion shifts only entries behind this
            // colour, so the insertion points of the frames below stay valid.
            if (!frame.declaredRGB && DGColorOperationNeedsRGBComponents(derived.operation())) {
                declarations.insert(declarations.begin() + std::ptrdiff_t(frame.insertAt),
                                    DGNode::createWithChildren(v.declareRGB, {{v.color, parentTree()}}));
                // Moves the point past the RGB declaration, so an HSB one found later lands behind
                // it.
                ++frame.insertAt;
                frame.declaredRGB = true;
            }
            if (!frame.declaredHSB && DGColorOperationNeedsHSBComponents(derived.operation())) {
                declarations.insert(declarations.begin() + std::ptrdiff_t(frame.insertAt),
                                    DGNode::createWithChildren(v.declareHSB, {{v.color, parentTree()}}));
                // The insertion point stays put here: an RGB declaration found later must go in
                // front of this one, which keeps RGB before HSB in either order of discovery.
                frame.declaredHSB = true;
            }
            push(derived); // may move the frames: `frame` is not used after it
        }
    };

    // Parents outside the list that were already walked. One walk covers all their derived
    // colours, so a second colour with the same parent must not start another and declare them
    // twice.
    QSet<platform::ObjectKey> outsideParents;
    for (const auto& color : colors) {
        if (!color)
            continue;
        // A colour that is not derived is a root of the walk; the colours derived from it come out
        // with it, wherever they stand in the list.
        if (!color->isDerived()) {
            declare(*color);
            continue;
        }
        const DLLibraryItem& parent = *color->parentColor();
        // A parent in the list declares its derived colours itself.
        if (inList.contains(parent.objectKey()) || outsideParents.contains(parent.objectKey()))
            continue;
        // Marked by the same identity key the tables use, so this check and the lookup of derived
        // colours agree on what the same parent is.
        outsideParents.insert(parent.objectKey());
        if (const auto* parentColor = dynamic_cast<const DLColor*>(&parent))
            declare(*parentColor);
    }
    return declarations;
}

// ---- images and variables ------------------------------------------------------

DGTreeRef DGImageResourceTree(const DLImageResource& resource, const DLImage& owner)
{
    // The identifier is the owning image's, so the resources of one image share it and differ by
    // extension, type, size and scale. The size is in pixels and not divided by the scale.
    const DGItemVocabulary& v = dgItemVocabulary();
    return DGNode::createWithChildren(
        v.imageResource,
        {{v.identifier, DGConvertToTree(owner.identifier())},
         {v.extension, DGConvertToTree(resource.pathExtension())},
         {v.uti, DGConvertToTree(resource.UTI())},
         {v.size, DGSizeTree(resource.pixelsWide(), resource.pixelsHigh())},
         {v.scale, DGNode::createWithChildren(v.integer, {{v.value, DGConvertToTree(resource.scale())}})},
         // The bytes are shared with the resource, not copied.
         {v.data, DGConvertToTree(resource.data())}});
}

// Wraps a variable's tree in a reference. For percent, fraction and expression kinds the reference
// goes inside a UserLiteral within a UserLiteralScope; other kinds get the plain reference. The
// caller chooses whether the tree is the provider's or the current value's.
DGTreeRef DGVariableValueTree(const DLVariable& variable, DGTreeRef tree)
{
    const DGItemVocabulary& v = dgItemVocabulary();
    // The tree is moved into the reference here, so the parameter must not be read below.
    DGTreeRef reference = DGNode::createWithChildren(v.reference, {{v.item, DGConvertToTree(std::move(tree))}});
    switch (variable.kind()) {
    case DLVariable::KindPercent:
    case DLVariable::KindFraction:
    case DLVariable::KindExpression:
        return DGNode::createWithChildren(
            v.userLiteralScope,
            {{v.tree, DGNode::createWithChildren(v.userLiteral, {{v.value, std::move(reference)}})}});
    default: return reference;
    }
}

void DGRegisterLibraryItemConverters()
{
    // One converter is registered, on the base class; the choice by concrete class happens in
    // DGConvertLibraryItemToTreeUncached. The static cast relies on being called with library
    // items only.
    DGRegisterObjectConverter(DLLibraryItem::staticClassInfo(), [](const platform::Object& object) {
        return DGConvertLibraryItemToTree(static_cast<const DLLibraryItem&>(object));
    });
}
