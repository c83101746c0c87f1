/*
 * Builds the root Looksmith tree of a document from four parts: metadata, library, desks and
 * requirements. The library part lists the global items that the style class declares, while the
 * requirements are worked out from the items in use, so the two can differ. Texts, file names and
 * desks that are absent become null leaves and keep their place in the tree. Canvases are
 * converted through DGConvertToTree, so DGRegisterDocumentConverters has to run before a document
 * is converted.
 */
#include "rulegraft/conversion/DGDocumentConversion.h"

#include "rulegraft/conversion/DGCanvasConversion.h"
#include "rulegraft/conversion/DGLibraryItemConversion.h"

#include "foundation/ApplicationInfo.h"
#include "foundation/ProductWebAddress.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "platform/Services.h"

namespace {

// Keys and node classes are interned once: interning takes a lock.
struct DGDocumentVocabulary {
    DGKey metadata{"metadata"};
    DGKey library{"library"};
    DGKey desks{"desks"};
    DGKey requirements{"requirements"};
    DGKey document{"document"};
    DGKey looksmith{"looksmith"};
    DGKey project{"project"};
    DGKey package{"package"};
    DGKey author{"author"};
    DGKey company{"company"};
    DGKey date{"date"};
    DGKey app{"app"};
    DGKey version{"version"};
    DGKey website{"website"};
    DGKey colors{"colors"};
    DGKey gradients{"gradients"};
    DGKey shadows{"shadows"};
    DGKey images{"images"};
    DGKey mixingColors{"mixingColors"};
    DGKey oneLineShadows{"oneLineShadows"};
    DGKey settingShadows{"settingShadows"};
    DGKey resizingBehaviorEnum{"resizingBehaviorEnum"};
    DGKey usedImages{"usedImages"};
    DGKey name{"name"};
    DGKey canvases{"canvases"};
    const DGTreeClass* root = DGNode_classForType(u"Looksmith");
    const DGTreeClass* metadataNode = DGNode_classForType(u"LooksmithMetadata");
    const DGTreeClass* libraryNode = DGNode_classForType(u"LooksmithLibrary");
    const DGTreeClass* requirementsNode = DGNode_classForType(u"LooksmithRequirements");
    const DGTreeClass* desk = DGNode_classForType(u"Desk");
};

const DGDocumentVocabulary& dgDocumentVocabulary()
{
    static const DGDocumentVocabulary vocabulary;
    return vocabulary;
}

// A text the document may lack (a damaged file's missing name): the null leaf then.
DGTreeRef dgDocumentText(const QString& text)
{
    // Tests for null, not for empty: a text that was set to "" still becomes a text tree.
    return text.isNull() ? DGNullTree() : DGConvertToTree(text);
}

// The file's name without its extension ("Icons.dlvd" → "Icons"), or the
// null leaf while the document has no file.
DGTreeRef dgDocumentFileBaseName(const QUrl& url)
{
    // A URL whose path ends in a slash has an empty file name, so it ends in the null leaf just
    // like an empty URL.
    QString name = url.isEmpty() ? QString() : url.fileName();
    if (name.isEmpty())
        return DGNullTree();
    // A leading dot starts a hidden file's name, not an extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the last extension goes: in "Icons.v2.dlvd" the last dot is at 8, which leaves
    // "Icons.v2". A name without a dot gives -1 and ".icons" gives 0, and both stay whole.
    if (dot > 0)
        name.truncate(dot);
    return DGConvertToTree(name);
}

// A vector of pointers to a derived class does not convert to a vector of base pointers, so the
// range constructor copies it element by element. The copies share ownership with the originals.
template <class Item>
std::vector<std::shared_ptr<DLLibraryItem>> dgDocumentItems(const std::vector<std::shared_ptr<Item>>& items)
{
    return {items.begin(), items.end()};
}

// The items' trees in declaration order (each after the items it is built on).
template <class Item>
DGTreeRef dgDocumentOrderedItemTrees(const std::vector<std::shared_ptr<Item>>& items)
{
    // The declaration ordering works on generic items, hence the conversion first; the trees are
    // then made from the ordered copy.
    const auto ordered = DLLibrary::itemsOptimallyOrderedForDeclarations(dgDocumentItems(items));
    return DGSequence::createWithCount(ordered.size(),
                                       [&](std::size_t i) -> DGTreeRef { return DGConvertToTree(ordered[i]); });
}

// The library's items of one kind that the style class declares; none
// without a library (a document always has one).
template <class Item>
std::vector<std::shared_ptr<Item>> dgDocumentGlobalItems(const DLLibrary* library,
                                                         const DLLibrary::List<Item>& (DLLibrary::*list)() const)
{
    // `list` points to the DLLibrary getter to call, which lets one template serve colours,
    // gradients, shadows and images. The null test must come first, because the getter is called
    // on `library`.
    return library ? DLDocument::globalLibraryItemsFrom((library->*list)()) : std::vector<std::shared_ptr<Item>>();
}

DGTreeRef dgDocumentLibraryTree(const DLLibrary* library)
{
    const DGDocumentVocabulary& v = dgDocumentVocabulary();
    // Kept in a named local because the span below borrows its storage.
    const std::vector<DGTreeRef> colors =
        DGOrderedColorDeclarations(dgDocumentGlobalItems(library, &DLLibrary::colors));
    return DGNode::createWithChildren(
        v.libraryNode,
        {{v.colors, DGSequence::createWithChildren(std::span<const DGTreeRef>(colors.data(), colors.size()))},
         {v.gradients, dgDocumentOrderedItemTrees(dgDocumentGlobalItems(library, &DLLibrary::gradients))},
         {v.shadows, dgDocumentOrderedItemTrees(dgDocumentGlobalItems(library, &DLLibrary::shadows))},
         {v.images, dgDocumentOrderedItemTrees(dgDocumentGlobalItems(library, &DLLibrary::images))}});
}

} // namespace

DGTreeRef DGConvertDocumentToTree(const DLDocument& document)
{
    const DGDocumentVocabulary& v = dgDocumentVocabulary();
    const std::shared_ptr<DLLibrary>& library = document.library();
    // Used items, not global ones: these lists feed the requirements, and a missing library counts
    // as one with nothing in use.
    const std::vector<std::shared_ptr<DLGradient>> usedGradients =
        library ? DLDocument::usedLibraryItemsFrom(library->gradients()) : std::vector<std::shared_ptr<DLGradient>>();
    // Only whether the list is empty matters; the shadows themselves are not needed here.
    const bool usesShadows = library && !DLDocument::usedLibraryItemsFrom(library->shadows()).empty();
    const std::vector<std::shared_ptr<DLImage>> usedImages =
        library ? DLDocument::usedLibraryItemsFrom(library->images()) : std::vector<std::shared_ptr<DLImage>>();

    DGTreeRef metadata = DGConvertDocumentMetadataToTree(document);
    DGTreeRef libraryTree = dgDocumentLibraryTree(library.get());
    DGTreeRef desks = DGConvertDesksToTree(document);
    // mixingColors follows from the used gradients, requested as soon as hasNonLinearGradient
    // finds one among them. usedImages is ordered like the library's images but drawn from the
    // images in use, so it need not equal the library's image list.
    DGTreeRef requirements = DGNode::createWithChildren(
        v.requirementsNode,
        {{v.mixingColors, DGBooleanWithBool(DLDocument::hasNonLinearGradient(usedGradients))},
         // Shadows are set in one line and by the shadow-setting helper: a
         // class needs both exactly when it uses a shadow.
         {v.oneLineShadows, DGBooleanWithBool(usesShadows)},
         {v.settingShadows, DGBooleanWithBool(usesShadows)},
         {v.resizingBehaviorEnum, DGBooleanWithBool(document.hasScalableCanvases())},
         {v.usedImages, dgDocumentOrderedItemTrees(usedImages)}});
    return DGNode::createWithChildren(v.root, {{v.metadata, std::move(metadata)},
                                               {v.library, std::move(libraryTree)},
                                               {v.desks, std::move(desks)},
                                               {v.requirements, std::move(requirements)}});
}

DGTreeRef DGConvertDocumentMetadataToTree(const DLDocument& document)
{
    const DGDocumentVocabulary& v = dgDocumentVocabulary();
    // The date is read from the current clock at each conversion, so two trees of an unchanged
    // document can differ in that child. The optional texts go through dgDocumentText, which gives
    // a null leaf where the document has none.
    return DGNode::createWithChildren(v.metadataNode,
                                      {{v.document, dgDocumentFileBaseName(document.fileURL())},
                                       {v.looksmith, dgDocumentText(document.looksmithName())},
                                       {v.project, dgDocumentText(document.projectName())},
                                       {v.package, dgDocumentText(document.packageName())},
                                       {v.author, dgDocumentText(document.authorName())},
                                       {v.company, dgDocumentText(document.companyName())},
                                       {v.date, DGConvertToTree(platform::currentClock().now())},
                                       {v.app, DGConvertToTree(u"Drawlume")},
                                       {v.version, dgDocumentText(DLBundleShortVersionString())},
                                       {v.website, DGConvertToTree(DLProductWebAddress())}});
}

DGTreeRef DGConvertDesksToTree(const DLDocument& document)
{
    const DGDocumentVocabulary& v = dgDocumentVocabulary();
    // Computed once for the whole document and then consulted for the canvases of each desk.
    const DLObjectSet<DLCanvas> used = document.canvasesUsedByLooksmith();
    const auto& desks = document.desks();
    return DGSequence::createWithCount(desks.size(), [&](std::size_t i) -> DGTreeRef {
        const std::shared_ptr<DLDesk>& desk = desks[i];
        // A missing desk still takes its slot, so the sequence has as many children as the
        // document has desks.
        if (!desk)
            return DGNullTree();
        QList<DGTreeRef> canvases;
        // Canvases that the style class does not use are left out, while the rest keep the desk's
        // order. A desk with none in use still gets its node, with an empty canvases sequence.
        for (const auto& canvas : desk->canvases())
            if (used.contains(canvas.get()))
                canvases.append(DGConvertToTree(canvas));
        return DGNode::createWithChildren(v.desk, {{v.name, dgDocumentText(desk->name())},
                                                   {v.canvases, DGSequence::createWithChildren(canvases)}});
    });
}

void DGRegisterDocumentConverters()
{
    // The unchecked downcast relies on the registration key: this converter is meant to receive
    // DLDocument objects alone.
    DGRegisterObjectConverter(DLDocument::staticClassInfo(), [](const platform::Object& object) {
        return DGConvertDocumentToTree(static_cast<const DLDocument&>(object));
    });
    // Registered together with the document, because the desks hand their canvases to
    // DGConvertToTree and depend on this converter.
    DGRegisterCanvasConverter();
}
