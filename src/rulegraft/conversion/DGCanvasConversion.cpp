/*
 * Turns a canvas into a Canvas tree, in full for the style class or in a reduced form while a
 * DGVectorDrawableConversionScope is active. The full form gathers arguments, graphics, local
 * library items, usage flags and image options; both forms share the image options and the
 * graphics order. Local items come from one set of reached items, which is split by class and
 * usage and then put in declaration order. The converter is registered under DLCanvas's class
 * info.
 */
#include "rulegraft/conversion/DGCanvasConversion.h"

#include "rulegraft/conversion/DGGraphicConversion.h"
#include "rulegraft/conversion/DGLibraryItemConversion.h"
#include "rulegraft/conversion/DGSymbolConversion.h"

#include "model/document/DLCanvas.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"

namespace {

// Keys and node classes are interned once: interning takes a lock.
struct DGCanvasVocabulary {
    DGKey identifier{"identifier"};
    DGKey name{"name"};
    DGKey arguments{"arguments"};
    DGKey locals{"locals"};
    DGKey graphics{"graphics"};
    DGKey usedAsDrawing{"usedAsDrawing"};
    DGKey usedAsImage{"usedAsImage"};
    DGKey isScalable{"isScalable"};
    DGKey isUsedAsSymbol{"isUsedAsSymbol"};
    DGKey isPrivate{"isPrivate"};
    DGKey hasTextOrImage{"hasTextOrImage"};
    DGKey isDownwards{"isDownwards"};
    DGKey originFromTopLeft{"originFromTopLeft"};
    DGKey image{"image"};
    DGKey size{"size"};
    DGKey isTemplate{"isTemplate"};
    DGKey isTiled{"isTiled"};
    DGKey capInsets{"capInsets"};
    DGKey isSelected{"isSelected"};
    DGKey colors{"colors"};
    DGKey gradients{"gradients"};
    DGKey shadows{"shadows"};
    DGKey images{"images"};
    DGKey variables{"variables"};
    DGKey allImages{"allImages"};
    const DGTreeClass* canvas = DGNode_classForType(u"Canvas");
    const DGTreeClass* imageOptions = DGNode_classForType(u"ImageOptions");
    const DGTreeClass* localItems = DGNode_classForType(u"LocalItems");
};

const DGCanvasVocabulary& dgCanvasVocabulary()
{
    static const DGCanvasVocabulary vocabulary;
    return vocabulary;
}

using DGCanvasItems = std::vector<std::shared_ptr<DLLibraryItem>>;

// The items' trees in declaration order (each after the items it is built on).
DGTreeRef dgCanvasOrderedItemTrees(const DGCanvasItems& items)
{
    // The ordered copy is a local that the callback reads by index, so the sequence has to be
    // filled before this function returns.
    const DGCanvasItems ordered = DLLibrary::itemsOptimallyOrderedForDeclarations(items);
    return DGSequence::createWithCount(ordered.size(),
                                       [&](std::size_t i) -> DGTreeRef { return DGConvertToTree(ordered[i]); });
}

DGTreeRef dgCanvasColorDeclarations(const DGCanvasItems& items)
{
    // DGOrderedColorDeclarations takes typed colours, so the generic items are narrowed first; an
    // item that is null or of another class fails the cast and is skipped.
    std::vector<std::shared_ptr<DLColor>> colors;
    colors.reserve(items.size());
    for (const auto& item : items)
        if (auto color = std::dynamic_pointer_cast<DLColor>(item))
            colors.push_back(std::move(color));
    const std::vector<DGTreeRef> declarations = DGOrderedColorDeclarations(colors);
    // The span only borrows the vector's storage, which is why `declarations` is a named local
    // that lives through the call.
    return DGSequence::createWithChildren(std::span<const DGTreeRef>(declarations.data(), declarations.size()));
}

DGTreeRef dgCanvasImageOptions(const DLCanvas& canvas)
{
    const DGCanvasVocabulary& v = dgCanvasVocabulary();
    const DLCanvas::EdgeInsets caps = canvas.capEdgeInsets();
    // Resizing mode 0 is the tiled one and any other value gives false. The customization selector
    // counts as selected at exactly 1.
    return DGNode::createWithChildren(
        v.imageOptions, {{v.size, DGSizeTree(canvas.width(), canvas.height())},
                         {v.isTemplate, DGTreeNodeForRenderingMode(canvas.imageRenderingMode())},
                         {v.isTiled, DGBooleanWithBool(canvas.resizingMode() == 0)},
                         {v.capInsets, DGInsetsTree(caps.top, caps.left, caps.bottom, caps.right)},
                         {v.isSelected, DGBooleanWithBool(canvas.imageCustomizationSelector() == 1)}});
}

// A parameter's CanvasParameter tree (the null leaf for a missing one).
DGTreeRef dgCanvasArgumentTree(const std::shared_ptr<DLSymbolParameter>& parameter)
{
    // The null leaf keeps the position: with three parameters and the second one missing, the
    // sequence still has three children and the third stays third.
    return parameter ? DGConvertSymbolParameterToTree(*parameter) : DGNullTree();
}

// The canvas as a vector drawable reads it (DGVectorDrawableConversionScope).
DGTreeRef dgCanvasDrawableTree(const DLCanvas& canvas)
{
    // Arguments, locals, usage flags and origin are left out, so rules that run on a drawable
    // canvas cannot count on those children.
    const DGCanvasVocabulary& v = dgCanvasVocabulary();
    // Without a root group the list stays empty and the node gets an empty graphics sequence, not
    // a missing child.
    std::vector<std::shared_ptr<DLGraphic>> graphics;
    if (const auto& root = canvas.rootGroup())
        graphics = root->subgraphicsOrderedForCode();
    return DGNode::createWithChildren(
        v.canvas, {{v.identifier, DGConvertToTree(canvas.identifier())},
                   {v.name, DGConvertToTree(canvas.name())},
                   {v.graphics, DGSequence::createWithCount(graphics.size(), [&](std::size_t i) -> DGTreeRef {
                        return DGConvertToTree(graphics[i]);
                    })},
                   {v.image, dgCanvasImageOptions(canvas)}});
}

} // namespace

DGTreeRef DGConvertCanvasToTree(const DLCanvas& constCanvas)
{
    const DGCanvasVocabulary& v = dgCanvasVocabulary();
    // The symbol parameters and the symbol frame are computed on first use
    // and kept by the canvas: asking changes nothing the model shows.
    DLCanvas& canvas = const_cast<DLCanvas&>(constCanvas);
    // A vector drawable reads the canvas's identity, size and graphics.
    if (DGVectorDrawableConversionScope::isActive())
        return dgCanvasDrawableTree(canvas);

    // Comes after the drawable check, so the symbol parameters are not asked for when a drawable
    // is converted.
    const DLCanvas::ParameterList& parameters = canvas.symbolParameters();
    DGTreeRef arguments = DGSequence::createWithCount(
        parameters.size(), [&](std::size_t i) -> DGTreeRef { return dgCanvasArgumentTree(parameters[i]); });

    // Same source and order as in dgCanvasDrawableTree; a change to how graphics are gathered has
    // to be made in both places.
    std::vector<std::shared_ptr<DLGraphic>> graphics;
    if (const auto& root = canvas.rootGroup())
        graphics = root->subgraphicsOrderedForCode();
    DGTreeRef graphicTrees = DGSequence::createWithCount(
        graphics.size(), [&](std::size_t i) -> DGTreeRef { return DGConvertToTree(graphics[i]); });

    // A bit set: 1 marks use as a drawing and 2 use as an image. A usage of 3 sets both flags; 2
    // sets usedAsImage alone and also makes the canvas private, since isPrivate is simply the
    // absence of bit 1; 0 is private with neither use.
    const quint64 usage = canvas.usage();
    // Asked once and used twice, so that isUsedAsSymbol and the scalability rule rest on the same
    // answer.
    const bool usedAsSymbol = canvas.isUsedAsSymbolInGeneratedLooksmithCode();
    // For originFromTopLeft, y is the height minus the origin's y: on a canvas 100 high, an origin
    // y of 0 gives 100, the bottom edge, and an origin y of 100 gives 0, the top edge.
    return DGNode::createWithChildren(v.canvas,
                                      {{v.identifier, DGConvertToTree(canvas.identifier())},
                                       {v.name, DGConvertToTree(canvas.name())},
                                       {v.arguments, std::move(arguments)},
                                       {v.locals, DGConvertCanvasLocalsToTree(canvas)},
                                       {v.graphics, std::move(graphicTrees)},
                                       {v.usedAsDrawing, DGBooleanWithBool((usage & 1) != 0)},
                                       {v.usedAsImage, DGBooleanWithBool((usage & 2) != 0)},
                                       {v.isScalable, DGBooleanWithBool(DGCanvasIsScalable(canvas, usedAsSymbol))},
                                       {v.isUsedAsSymbol, DGBooleanWithBool(usedAsSymbol)},
                                       {v.isPrivate, DGBooleanWithBool((usage & 1) == 0)},
                                       {v.hasTextOrImage, DGBooleanWithBool(canvas.hasTextOrImage())},
                                       {v.image, dgCanvasImageOptions(canvas)},
                                       // Whether y counts down from the top: a UIKit context
                                       // does, so an upward canvas's method turns it over.
                                       {v.isDownwards, DGBooleanWithBool(canvas.isFlipped())},
                                       // Where the origin the code counts from sits, from the
                                       // top left corner downwards.
                                       {v.originFromTopLeft, DGPointTree(canvas.origin().x, canvas.height() - canvas.origin().y)}});
}

DGTreeRef DGConvertCanvasLocalsToTree(const DLCanvas& canvas)
{
    const DGCanvasVocabulary& v = dgCanvasVocabulary();
    // Every item the non-hidden graphics reach, directly or through other
    // items, gathered in one walk over the library's kept closures and then
    // told apart by exact class: the same sets as asking
    // allLibraryItemsOfClass once per kind, for a fifth of the walking.
    DLCanvas::LibraryItemSet direct;
    // Hidden graphics are passed over, so an item that only they use is not declared. The set
    // keeps an item used by several graphics from being listed twice.
    for (const auto& graphic : canvas.allNonHiddenGraphics())
        if (graphic)
            for (const auto& item : graphic->cachedUsedLibraryItems())
                direct.insert(item);
    const DLCanvas::LibraryItemSet reached = DLCanvas::withTransitivelyUsedLibraryItems(direct);
    DGCanvasItems colors, gradients, shadows, images, variables, allImages;
    for (const auto& item : reached) {
        if (!item)
            continue;
        // Classes are compared by the address of their class info, so an object of a derived class
        // with its own class info would match none of the branches.
        const platform::ClassInfo& itemClass = item->classInfo();
        // Has to come before the usage test: allImages takes images of any usage. A local image
        // therefore lands in both allImages and images, a non-local one in allImages alone.
        if (&itemClass == &DLImage::staticClassInfo())
            allImages.push_back(item);
        // From here on only items of local usage remain. One whose class is none of the five below
        // is dropped without a trace.
        if (item->usage() != DLLibraryItem::UsageLocal)
            continue;
        if (&itemClass == &DLColor::staticClassInfo())
            colors.push_back(item);
        else if (&itemClass == &DLGradient::staticClassInfo())
            gradients.push_back(item);
        else if (&itemClass == &DLShadow::staticClassInfo())
            shadows.push_back(item);
        else if (&itemClass == &DLImage::staticClassInfo())
            images.push_back(item);
        else if (&itemClass == &DLVariable::staticClassInfo())
            variables.push_back(item);
    }
    // Colours take their own route because DGOrderedColorDeclarations decides their order and
    // trees; the other kinds share the general declaration order.
    return DGNode::createWithChildren(v.localItems, {{v.colors, dgCanvasColorDeclarations(colors)},
                                                     {v.gradients, dgCanvasOrderedItemTrees(gradients)},
                                                     {v.shadows, dgCanvasOrderedItemTrees(shadows)},
                                                     {v.images, dgCanvasOrderedItemTrees(images)},
                                                     {v.variables, dgCanvasOrderedItemTrees(variables)},
                                                     {v.allImages, dgCanvasOrderedItemTrees(allImages)}});
}

DGTreeRef DGTreeNodeForRenderingMode(qint64 mode)
{
    switch (mode) {
    case 1: return DGBooleanWithBool(false);
    case 2: return DGBooleanWithBool(true);
    default: return DGNullTree();
    }
}

bool DGCanvasIsScalable(DLCanvas& canvas, bool isUsedAsSymbol)
{
    // A symbol frame overrides both other conditions: a canvas drawn as a symbol with scaling 1
    // still gives false here. Without one, either condition is enough.
    if (canvas.hasSymbolFrame())
        return false;
    return isUsedAsSymbol || canvas.scaling() == 1;
}

void DGRegisterCanvasConverter()
{
    // The downcast is unchecked. It relies on this converter being called for DLCanvas objects
    // alone, which is what registering it under that class info is for.
    DGRegisterObjectConverter(DLCanvas::staticClassInfo(), [](const platform::Object& object) {
        return DGConvertCanvasToTree(static_cast<const DLCanvas&>(object));
    });
}
