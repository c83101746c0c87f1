// The document's live-preview payload: one dictionary a companion device
// rebuilds the whole document from. An incremental payload (built after a
// change) repeats everything but the bitmaps, the bulky part, and carries
// only the bitmaps the change touched. Drawing programs come from each
// canvas's cache, so an unchanged canvas costs a look-up, not a compile.

#include "model/document/DLDocument.h"

#include "Flickstage/FlickSerialization.h"
#include "foundation/ApplicationInfo.h"
#include "foundation/CollectionAdditions.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocumentChanges.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"
#include "platform/ArchivedValues.h"
#include "platform/Assert.h"
#include "platform/Bitmap.h"
#include "platform/ImageCodecs.h"
#include "platform/NumberFormat.h"
#include "platform/Value.h"
#include "Quillbox/QBX/QBXBytecode.h"

#include <QSet>
#include <QString>

#include <optional>

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

// A missing text travels as "".
Value flickText(const QString& text)
{
    return Value(text.isNull() ? QStringLiteral("") : text);
}

// Wraps a literal as a Value, since dictionary keys here are Values and not plain strings. The
// literal must end in a zero character, because fromUtf16 is given no length.
Value flickKey(const char16_t* key)
{
    return Value(QString::fromUtf16(key));
}

// The identifiers of the items, in order.
template <class Item>
ValueArray flickIdentifiers(const std::vector<std::shared_ptr<Item>>& items, bool globalOnly)
{
    // With globalOnly only items whose usage is 4 are listed. Without it every item that isn't
    // null is listed, whatever its usage.
    ValueArray identifiers;
    for (const std::shared_ptr<Item>& item : items)
        if (item && (!globalOnly || item->usage() == 4))
            identifiers.push_back(flickText(item->identifier()));
    return identifiers;
}

} // namespace

// The full payload. Without changes the filter is skipped and a dictionary is always returned, so
// dereferencing the optional is valid. The scale 0 is passed on to each image's choice of its best
// available scale.
ValueDictionary DLDocument::flickstageDictionary()
{
    return *flickstageDictionaryForChanges(nullptr, 0);
}

// Joins four parts: basic info, canvases, library items and bitmaps. Only the last depends on the
// changes; the others are rebuilt in full each time. An empty optional means that the changes hold
// nothing the payload shows, which differs from a payload whose bitmaps are empty.
std::optional<ValueDictionary> DLDocument::flickstageDictionaryForChanges(const DLDocumentChanges* changes,
                                                                         double preferredImageScale)
{
    // Tested before anything is built, so an irrelevant change costs only the flag and set checks.
    if (changes && !shouldBuildFlickstageDictionaryForChanges(changes))
        return std::nullopt;

    ValueDictionary payload = partialFlickstageDictionaryWithBasicInfo();
    // An equal key would be replaced by the later part. The parts use different top-level keys, so
    // the order of the merges doesn't matter; a new key has to stay distinct across all four.
    const auto merge = [&payload](const ValueDictionary& part) {
        for (const auto& [key, value] : part.entries())
            payload.insert(key, value);
    };
    const std::vector<std::shared_ptr<DLCanvas>> canvases = allCanvases();
    merge(partialFlickstageDictionaryForCanvases(canvases));
    const std::vector<std::shared_ptr<DLLibraryItem>> items = m_library->allItems();
    merge(partialFlickstageDictionaryForLibraryItems(items));

    std::vector<std::shared_ptr<DLImage>> images;
    std::vector<std::shared_ptr<DLCanvas>> canvasesWithBackground;
    // Collects the images and canvases whose bitmaps have to travel again. An image that was both
    // renamed and given a new value is in both sets, so the pointers already seen keep it from
    // being listed twice. If only the metadata changed, both lists stay empty.
    if (changes) {
        QSet<const DLLibraryItem*> seenItems;
        for (const auto* set : {&changes->libraryItemsWithChangedValue(), &changes->libraryItemsWithChangedName()})
            for (const std::shared_ptr<DLLibraryItem>& item : *set)
                if (auto image = std::dynamic_pointer_cast<DLImage>(item); image && !seenItems.contains(image.get())) {
                    seenItems.insert(image.get());
                    images.push_back(image);
                }
        // A canvas is taken even if its background is now switched off. The bitmap part then skips
        // it, and the hasImage flag of 0 in the canvas part tells the receiver.
        QSet<const DLCanvas*> seenCanvases;
        for (const auto* set : {&changes->canvasesWithChangedBackgroundImage(), &changes->canvasesWithChangedName()})
            for (const std::shared_ptr<DLCanvas>& canvas : *set)
                if (canvas && !seenCanvases.contains(canvas.get())) {
                    seenCanvases.insert(canvas.get());
                    canvasesWithBackground.push_back(canvas);
                }
    } else {
        // A full payload offers everything. Canvases without a usable background are dropped
        // later, in the bitmap part.
        images = foundation::arrayWithObjectsOfClass<DLImage>(items);
        canvasesWithBackground = canvases;
    }
    merge(partialFlickstageDictionaryForBitmapsOfScale(preferredImageScale, images, canvasesWithBackground));
    return payload;
}

// One match is enough to build a payload. A kind of change that isn't named in this list produces
// none, so content newly added to the payload needs its change tested here too. No change record
// at all counts as a request for everything.
bool DLDocument::shouldBuildFlickstageDictionaryForChanges(const DLDocumentChanges* changes)
{
    if (!changes)
        return true;
    const DLDocumentChanges& c = *changes;
    return c.metadataDidChange() || c.selectedDeskDidChange() || c.desksStructureDidChange()
        || !c.desksWithChangedName().isEmpty() || !c.desksWithChangedStructure().isEmpty()
        || !c.desksWithChangedSelectedCanvas().isEmpty() || !c.canvasesWithInvalidatedSymbolCache().isEmpty()
        || !c.canvasesWithChangedBackgroundImage().isEmpty() || c.libraryChangedUsageStructure()
        || c.libraryChangedColorsHierarchy() || !c.libraryItemsWithChangedName().isEmpty()
        || !c.libraryItemsWithChangedValue().isEmpty() || !c.libraryItemsWithChangedUsage().isEmpty()
        || !c.variablesWithChangedKind().isEmpty() || !c.libraryClassesWithChangedStructure().isEmpty();
}

// Variables are left out whatever their usage. Images go in even at usage 0, where their own
// dictionary marks them as local, and other kinds need a usage other than 0. This is wider than
// the structure part: a colour of usage 2 gets a dictionary here but isn't listed there, as that
// takes only usage 4.
bool DLDocument::shouldAddLibraryItemToFlickstageDictionary(const DLLibraryItem& item)
{
    if (dynamic_cast<const DLVariable*>(&item))
        return false;
    return dynamic_cast<const DLImage*>(&item) || item.usage() != 0;
}

// The keys are present in every payload. An unset UUID, or the lack of a single selected canvas,
// is sent as the null object, while texts fall back to an empty string, so a receiver has two
// forms of absence to handle.
ValueDictionary DLDocument::partialFlickstageDictionaryWithBasicInfo() const
{
    const std::shared_ptr<DLCanvas> selected = singleSelectedCanvas();
    return {{flickKey(u"messageType"), Value(QStringLiteral("update"))},
            {flickKey(u"senderName"), flickText(DLLoggedInUserFullName())},
            {flickKey(u"computerName"), flickText(DLComputerName())},
            {flickKey(u"UUID"), m_uuid.isNull() ? platform::NullObject::value() : platform::UUIDObject::value(m_uuid)},
            {flickKey(u"fileName"), flickText(m_fileURL.isEmpty() ? QString() : m_fileURL.fileName())},
            {flickKey(u"projectName"), flickText(m_projectName)},
            {flickKey(u"looksmithName"), flickText(m_looksmithName)},
            {flickKey(u"authorName"), flickText(m_authorName)},
            {flickKey(u"companyName"), flickText(m_companyName)},
            {flickKey(u"looksmithIdentifier"), flickText(looksmithIdentifier())},
            {flickKey(u"selectedCanvasIdentifier"),
             selected ? flickText(selected->identifier()) : platform::NullObject::value()},
            {flickKey(u"structure"), Value(buildStructureOfDocumentforFlickstageDictionary())}};
}

// Gives the order and nesting that the dictionaries keyed by identifier don't express: desks in
// document order, each with its canvases in order. The identifiers listed here are the keys under
// which the other parts hold sizes, bytecodes and library values.
ValueDictionary DLDocument::buildStructureOfDocumentforFlickstageDictionary() const
{
    ValueArray desks;
    for (const std::shared_ptr<DLDesk>& desk : m_desks) {
        if (!desk)
            continue;
        ValueArray canvasIdentifiers;
        for (const std::shared_ptr<DLCanvas>& canvas : desk->canvases())
            if (canvas)
                canvasIdentifiers.push_back(flickText(canvas->identifier()));
        desks.push_back(Value(ValueDictionary{{flickKey(u"identifier"), flickText(desk->identifier())},
                                              {flickKey(u"name"), flickText(desk->name())},
                                              {flickKey(u"canvases"), Value(std::move(canvasIdentifiers))}}));
    }
    // The document must have a library by now. Images are listed whatever their usage, unlike the
    // other three kinds, which matches their special case in
    // shouldAddLibraryItemToFlickstageDictionary.
    const DLLibrary& library = *m_library;
    const ValueDictionary libraryStructure{
        {flickKey(u"colors"), Value(flickIdentifiers(library.colors(), true))},
        {flickKey(u"gradients"), Value(flickIdentifiers(library.gradients(), true))},
        {flickKey(u"shadows"), Value(flickIdentifiers(library.shadows(), true))},
        {flickKey(u"images"), Value(flickIdentifiers(library.images(), false))}};
    return {{flickKey(u"desks"), Value(std::move(desks))}, {flickKey(u"library"), Value(libraryStructure)}};
}

// Builds six dictionaries that share the canvas identifier as key, so a receiver joins them by it.
// Only the bytecodes may lack an entry for a canvas.
ValueDictionary DLDocument::partialFlickstageDictionaryForCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases)
{
    ValueDictionary bytecodes, flipStatuses, parameters, sizes, backgrounds, origins;
    for (const std::shared_ptr<DLCanvas>& canvas : canvases) {
        if (!canvas)
            continue;
        // insert() replaces an earlier entry: a later canvas of an equal identifier wins.
        const Value identifier = flickText(canvas->identifier());
        // Without bytecode an earlier entry has to be removed, not just left alone. Otherwise, of
        // two canvases with equal identifiers, the first one's program would be paired with the
        // second one's size and parameters.
        if (std::shared_ptr<QBXBytecode> bytecode = canvas->symbolBytecode())
            bytecodes.insert(identifier, Value(std::move(bytecode)));
        else
            bytecodes.remove(identifier);
        flipStatuses.insert(identifier, Value(canvas->isFlipped()));
        ValueArray parameterIdentifiers;
        for (const std::shared_ptr<DLSymbolParameter>& parameter : canvas->symbolParameters())
            if (parameter)
                parameterIdentifiers.push_back(flickText(parameter->identifier()));
        parameters.insert(identifier, Value(std::move(parameterIdentifiers)));
        sizes.insert(identifier, Value(canvas->size()));
        // The colour's own dictionary is extended, so colour, offset and image flag travel
        // together as one background entry.
        ValueDictionary background = FlickColorDictionary(canvas->backgroundColor());
        background.insert(flickKey(u"offset"),
                          Value(platform::Point{canvas->backgroundOffsetX(), canvas->backgroundOffsetY()}));
        // Both the switch and an image are needed, the same test the bitmap part makes. A 1
        // doesn't promise a bitmap in the same payload: an incremental one leaves out backgrounds
        // that weren't touched.
        const bool hasImage = canvas->useBackgroundImage() && canvas->backgroundImage();
        background.insert(flickKey(u"hasImage"), Value(qint64(hasImage ? 1 : 0)));
        backgrounds.insert(identifier, Value(std::move(background)));
        origins.insert(identifier, Value(canvas->origin()));
    }
    return {{flickKey(u"canvasBytecodes"), Value(std::move(bytecodes))},
            {flickKey(u"canvasFlipStatuses"), Value(std::move(flipStatuses))},
            {flickKey(u"canvasParameters"), Value(std::move(parameters))},
            {flickKey(u"canvasSizes"), Value(std::move(sizes))},
            {flickKey(u"canvasBackgrounds"), Value(std::move(backgrounds))},
            {flickKey(u"canvasOrigins"), Value(std::move(origins))}};
}

ValueDictionary DLDocument::partialFlickstageDictionaryForLibraryItems(
    const std::vector<std::shared_ptr<DLLibraryItem>>& items)
{
    ValueDictionary dictionaries;
    for (const std::shared_ptr<DLLibraryItem>& item : items) {
        if (!item || !shouldAddLibraryItemToFlickstageDictionary(*item))
            continue;
        // Each kind supplies its own form through the override. Entries are keyed by identifier
        // alone, so a later item with an equal one replaces the earlier.
        ValueDictionary dictionary = item->flickstageDictionary();
        if (dictionary.isEmpty())  // the null item
            continue;
        dictionaries.insert(flickText(item->identifier()), Value(std::move(dictionary)));
    }
    return {{flickKey(u"looksmithLibraryItems"), Value(std::move(dictionaries))}};
}

ValueDictionary DLDocument::partialFlickstageDictionaryForBitmapsOfScale(
    double scale, const std::vector<std::shared_ptr<DLImage>>& images,
    const std::vector<std::shared_ptr<DLCanvas>>& canvasesWithBackground)
{
    ValueDictionary bitmaps;
    for (const std::shared_ptr<DLImage>& image : images) {
        if (!image)
            continue;
        // The scale asked for is only a preference. If 3 is wanted and the image settles on 2, the
        // 2 is used both to fetch the resource and to form the key, so the key tells the receiver
        // the real density.
        const double chosen = image->scaleOfBestAvailableImageWithScale(scale);
        const std::shared_ptr<DLImageResource> resource = image->imageResourceWithScale(chosen);
        if (!resource)
            continue;
        const QString key = image->identifier() + QLatin1Char('@') + platform::formatRoundTrip(chosen)
                          + QLatin1Char('x');
        // The resource's data goes out as it is stored, without being encoded again.
        bitmaps.insert(Value(key), Value(resource->data()));
    }
    // Backgrounds share the dictionary with the images but use the bare canvas identifier as key,
    // without the "@" and scale suffix.
    for (const std::shared_ptr<DLCanvas>& canvas : canvasesWithBackground) {
        if (!canvas || !canvas->useBackgroundImage() || !canvas->backgroundImage())
            continue;
        const std::vector<platform::Image::Representation>& representations =
            canvas->backgroundImage()->representations();
        if (representations.empty())
            continue;
        // Only the first representation is sent, and the preferred scale has no say in it. An
        // empty encoding result is dropped, so no entry with empty data is sent.
        const QByteArray png = platform::encodePNG(representations.front().bitmap);
        if (!png.isEmpty())
            bitmaps.insert(flickText(canvas->identifier()), Value(png));
    }
    // The key is present even when no bitmap was collected.
    return {{flickKey(u"bitmaps"), Value(std::move(bitmaps))}};
}

// The payload can't be turned back into a document here: the argument is ignored, the failure is
// logged and the result is always null, which callers must expect.
std::shared_ptr<DLDocument> DLDocument::createFromFlickstageDictionary(const ValueDictionary&)
{
    platform::logLine(QStringLiteral("ASSERT FAILED: %1 doesn\u2019t support Flickstage deserialization")
                          .arg(DLDocument::staticClassInfo().name()));
    return nullptr;
}
