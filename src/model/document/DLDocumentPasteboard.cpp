// Copy, cut, paste and duplicate of graphics, canvases and library items
// through three private pasteboard types, each holding one keyed archive that
// carries the library items its objects use.
//
// Every paste decodes the whole archive before it touches the document: a
// wrong class, a missing key or damaged data refuses the paste with the beep,
// and the document stays exactly as it was (no bracket, no undo step).

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentServices.h"
#include "model/document/DLDocumentArchive.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/document/DLUndoManager.h"
#include "foundation/CollectionAdditions.h"
#include "foundation/ColorAdditions.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/AffineTransform.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "platform/Pasteboard.h"
#include "platform/Services.h"

#include <QUuid>

#include <cmath>
#include <exception>

// The affine transform object of the graphics archive: the six matrix entries.
class DLPasteboardTransform : public platform::Object {
    DL_OBJECT(DLPasteboardTransform, platform::Object)

public:
    platform::AffineTransform transform;

    // initWithCoder reads the same six keys. A key changed on one side only would cut the two
    // methods off from each other.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        coder.encodeDouble(transform.a, QStringLiteral("m11"));
        coder.encodeDouble(transform.b, QStringLiteral("m12"));
        coder.encodeDouble(transform.c, QStringLiteral("m21"));
        coder.encodeDouble(transform.d, QStringLiteral("m22"));
        coder.encodeDouble(transform.tx, QStringLiteral("tX"));
        coder.encodeDouble(transform.ty, QStringLiteral("tY"));
    }
    void initWithCoder(platform::KeyedUnarchiver& coder) override
    {
        transform = platform::AffineTransform(coder.decodeDouble(QStringLiteral("m11")),
                                              coder.decodeDouble(QStringLiteral("m12")),
                                              coder.decodeDouble(QStringLiteral("m21")),
                                              coder.decodeDouble(QStringLiteral("m22")),
                                              coder.decodeDouble(QStringLiteral("tX")),
                                              coder.decodeDouble(QStringLiteral("tY")));
        // A NaN or infinite entry would spread into every frame and offset computed from the
        // transform. The error set here makes decodeGuarded return false, so the paste is refused.
        for (double v : {transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty})
            if (!std::isfinite(v))
                coder.failWithError(QStringLiteral("transform entry is not a finite number"));
    }
};

DL_DEFINE_CLASS(DLPasteboardTransform)

namespace {

// These keys are shared by the writers and readers below. kGraphics and kCanvases also tell the
// archives apart, as a reader refuses data without its own key, while kLibraryItems is required by
// all three readers.
const QString kGraphics = QStringLiteral("graphics");
const QString kCanvases = QStringLiteral("canvases");
const QString kLibraryItems = QStringLiteral("libraryItems");
const QString kSelectedLibraryItems = QStringLiteral("selectedLibraryItems");
const QString kLibraryPointer = QStringLiteral("libraryPointer");
const QString kCanvasFromGroupTransform = QStringLiteral("canvasFromGroupTransform");
const QString kCanvasSize = QStringLiteral("canvasSize");

using ItemList = std::vector<std::shared_ptr<DLLibraryItem>>;
using GraphicList = std::vector<std::shared_ptr<DLGraphic>>;
using CanvasList = std::vector<std::shared_ptr<DLCanvas>>;
using NameChanges = std::vector<std::pair<QString, QString>>;

// Who wrote a library archive: an identifier made once per process and the
// library's serial key, so neither a reused address nor another process's
// library can pass for this one.
QString libraryIdentity(const DLLibrary& library)
{
    // Created at the first call and kept until the process ends, so an archive from an earlier run
    // does not match either.
    static const QString process = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return process + QLatin1Char('/') + QString::number(library.objectKey());
}

// Runs a decode; a broken precondition or exception inside decoders counts
// as damaged data.
template <class Decode>
bool decodeGuarded(platform::KeyedUnarchiver& coder, Decode&& decode)
{
    // finishDecoding stands inside the try, so an exception it throws is also taken as damage.
    try {
        decode();
        coder.finishDecoding();
    } catch (const std::exception&) {
        return false;
    }
    // Decoders can fail without throwing, by setting an error on the coder, so both ways are
    // checked. The caller's variables may be partly filled when this returns false, and must not
    // be used before the result is tested.
    return !coder.hasError();
}

// Adds each item together with everything it is built on, so the archive can stand alone in
// another document. The set keeps an item used by several graphics from being written more than
// once.
void addWithUsedItems(DLObjectSet<DLLibraryItem>& items, const DLObjectSet<DLLibraryItem>& direct)
{
    for (const auto& item : direct) {
        items.insert(item);
        for (const auto& used : item->transitivelyUsedLibraryItems())
            items.insert(used);
    }
}

// Imports the items under one naming batch and returns the identifier changes that the import
// reported. The caller hands them on to the imported graphics or canvases. The pairs come out of a
// hash, so their order means nothing.
NameChanges importLibraryItemsInto(DLDocument& document, const ItemList& items)
{
    QHash<QString, QString> changes;
    document.beginMultipleNamesAdditionToNamespace(nullptr);
    {
        // The guard ends the batch when the block is left, also by an exception; an open batch
        // would make later single requests answer from its old list.
        platform::ScopeGuard end([&document] { document.endMultipleNamesAddition(); });
        document.library()->importLibraryItems(items, &changes);
    }
    NameChanges list;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        list.emplace_back(it.key(), it.value());
    return list;
}

// The decoded objects that pass `keep`, each once, in archive order.
template <class T, class Keep>
std::vector<std::shared_ptr<T>> uniqueDecoded(const std::vector<std::shared_ptr<T>>& decoded, Keep&& keep)
{
    std::vector<std::shared_ptr<T>> result;
    DLObjectSet<T> seen;
    // The null test comes first because keep takes a reference. The insertion into seen succeeds
    // only for the first occurrence, which keeps the archive order.
    for (const auto& object : decoded)
        if (object && keep(*object) && seen.insert(object))
            result.push_back(object);
    return result;
}

// The negative inset adds one unit on each side, so a 10 by 10 result becomes 12 by 12.
// frameOfGraphics adds the same margin, which lets the two frames be compared when a paste is
// placed.
platform::Rect outsetBounds(const platform::Rect& rect, const platform::AffineTransform& transform)
{
    return transform.transformRect(rect).insetBy(-1, -1);
}

void setActionName(DLDocument& document, const QString& name)
{
    document.undoManager().setActionName(name);
}

} // namespace

// The text is the identity of the type on the pasteboard: copy declares it and paste looks for it,
// so data under a changed text would no longer be found.
const QString& DLDocument::graphicsPasteboardType()
{
    static const QString type = QStringLiteral("Norvane Drawlume 3 Pasteboard Type");
    return type;
}

const QString& DLDocument::canvasesPasteboardType()
{
    static const QString type = QStringLiteral("Norvane Drawlume 3 Canvases Pasteboard Type");
    return type;
}

const QString& DLDocument::libraryPasteboardType()
{
    static const QString type = QStringLiteral("Norvane Drawlume 3 Library Pasteboard Type");
    return type;
}

// ---- archives

QByteArray DLDocument::pasteboardDataWithGraphics(const GraphicList& graphics, const std::shared_ptr<DLLibrary>&)
{
    platform::KeyedArchiver coder;
    // The graphics go in as an array because their order matters to the reader. The pointers must
    // not be null, as the loop below calls each one.
    coder.encodeArrayOfObjects(graphics, kGraphics);
    DLObjectSet<DLLibraryItem> items;
    for (const auto& graphic : graphics)
        addWithUsedItems(items, graphic->usedLibraryItems());
    coder.encodeSetOfObjects(items, kLibraryItems);
    // The transform and the canvas size are optional for the reader, so an empty list simply
    // leaves them out.
    if (!graphics.empty()) {
        // The first graphic speaks for the whole list. If it is not rectangular, the transform is
        // written with its default value.
        auto transform = std::make_shared<DLPasteboardTransform>();
        if (auto rectangular = std::dynamic_pointer_cast<DLRectangularGraphic>(graphics.front()))
            transform->transform = rectangular->canvasFromGroupTransform();
        coder.encodeObject(transform, kCanvasFromGroupTransform);
        // Without a canvas no size is written, and the paste takes the size of its target canvas
        // instead.
        if (auto canvas = graphics.front()->canvas())
            coder.encodeSize(canvas->size(), kCanvasSize);
    }
    return coder.finishEncoding();
}

QByteArray DLDocument::pasteboardDataWithCanvases(const CanvasList& canvases, const std::shared_ptr<DLLibrary>&)
{
    platform::KeyedArchiver coder;
    coder.encodeArrayOfObjects(canvases, kCanvases);
    DLObjectSet<DLLibraryItem> items;
    // The canvas already reports items with everything they are built on, so addWithUsedItems is
    // not needed here.
    for (const auto& canvas : canvases)
        for (const auto& item : canvas->allTransitivelyUsedLibraryItems())
            items.insert(item);
    coder.encodeSetOfObjects(items, kLibraryItems);
    return coder.finishEncoding();
}

QByteArray DLDocument::pasteboardDataWithLibraryItems(const ItemList& items, const std::shared_ptr<DLLibrary>& library)
{
    // The items asked for are kept apart from those that only come along. A paste into the same
    // library duplicates the first and not the second.
    DLObjectSet<DLLibraryItem> selected;
    DLObjectSet<DLLibraryItem> all;
    for (const auto& item : items) {
        if (!item)
            continue;
        selected.insert(item);
        all.insert(item);
        for (const auto& used : item->transitivelyUsedLibraryItems())
            all.insert(used);
    }
    // Each kind in declaration order, so a reader meets every item after the
    // items it is built on; items outside the five lists are not written.
    ItemList ordered;
    // Orders the library's complete list of one kind first and filters it afterwards, so the
    // written items keep their places relative to each other.
    auto addKind = [&](const auto& list) {
        const ItemList kind(list.begin(), list.end());
        for (const auto& item : DLLibrary::itemsOptimallyOrderedForDeclarations(kind))
            if (all.contains(item.get()))
                ordered.push_back(item);
    };
    // Without a library nothing is ordered and the item list is written empty, which the reader
    // refuses.
    if (library) {
        addKind(library->colors());
        addKind(library->gradients());
        addKind(library->shadows());
        addKind(library->images());
        addKind(library->variables());
    }
    platform::KeyedArchiver coder;
    // The reader compares this identity with that of its own library to decide whether selected
    // items are to be duplicated.
    coder.encodeString(library ? libraryIdentity(*library) : QString(), kLibraryPointer);
    coder.encodeArrayOfObjects(ordered, kLibraryItems);
    coder.encodeSetOfObjects(selected, kSelectedLibraryItems);
    return coder.finishEncoding();
}

platform::Rect DLDocument::frameOfGraphics(const GraphicList& graphics)
{
    // An empty list returns this default frame, and the paste reads that as "nothing was
    // selected".
    platform::Rect frame;
    for (const auto& graphic : graphics)
        frame = frame.united(graphic->rectInCanvasSpace().insetBy(-1, -1));
    return frame;
}

// ---- pastes

GraphicList DLDocument::addGraphicsWithPasteboardData(const QByteArray& data, bool moveToBestPosition, double offset,
                                                      bool)
{
    // The single selected canvas is the target, or else the preview canvas. Without a canvas or a
    // selected desk the paste stops before the data is read.
    auto canvas = singleSelectedCanvas();
    if (!canvas)
        canvas = windowSupport().canvasForPreview();
    if (!canvas || !m_selectedDesk) {
        platform::beep();
        return {};
    }

    DLKeyedUnarchiver coder(data);
    coder.setLibrary(m_library);
    GraphicList decoded;
    ItemList items;
    platform::AffineTransform transform;
    // The target's own size is the fallback, so an archive without a size causes no shift for
    // flipped canvases below.
    platform::Size archivedSize = canvas->size();
    const bool ok = decodeGuarded(coder, [&] {
        if (!coder.containsValueForKey(kGraphics) || !coder.containsValueForKey(kLibraryItems))
            coder.failWithError(QStringLiteral("not a graphics archive"));
        decoded = coder.decodeArrayOfObjectsOfClass<DLGraphic>(kGraphics);
        items = coder.decodeSetOfObjectsOfClass<DLLibraryItem>(kLibraryItems);
        // The transform and size may be missing without harm. Only the two keys tested above are
        // required.
        if (coder.containsValueForKey(kCanvasFromGroupTransform))
            if (auto t = coder.decodeObjectOfClass<DLPasteboardTransform>(kCanvasFromGroupTransform))
                transform = t->transform;
        if (coder.containsValueForKey(kCanvasSize))
            archivedSize = coder.decodeSize(kCanvasSize);
    });
    // A graphic that already sits in a group came inside another pasted
    // graphic (or twice): it joins with its group.
    const GraphicList graphics = uniqueDecoded(decoded, [](const DLGraphic& g) { return !g.group(); });
    // Only the height is tested because the width is not used below. These tests must stay ahead
    // of the bracket, as nothing in the document has changed yet.
    if (!ok || graphics.empty() || !std::isfinite(archivedSize.height)) {
        platform::beep();
        return {};
    }

    DLChangeBracket bracket(*this);
    // When the preview canvas was the fallback, it becomes the selected canvas, so the user sees
    // where the graphics went.
    if (singleSelectedCanvas() != canvas)
        m_selectedDesk->setSingleSelectedCanvas(canvas);
    // Keeps the distance to the edge at full height. Going from a canvas 300 high to one 500 high
    // adds 200, so a point at 250, which was 50 from that edge, lands at 450 and is 50 from it
    // again.
    if (canvas->isFlipped())
        transform.append(platform::AffineTransform::translation(0, canvas->height() - archivedSize.height));

    // The library items come first because the graphics need the changed identifiers on import.
    // This batch must also be closed before the one for the canvas begins, since both use the same
    // tables.
    const NameChanges changes = importLibraryItemsInto(*this, items);

    // The old selection is measured before the import, as the pasted graphics replace it at the
    // end.
    const GraphicList selected = foundation::arrayWithObjectsInSet(canvas->allGraphics(), canvas->selection());
    const platform::Rect s = frameOfGraphics(selected);

    auto group = canvas->activeGroup() ? canvas->activeGroup() : canvas->rootGroup();
    platform::Rect p;
    // One batch spans the whole loop, so a name given to one graphic is taken for the next.
    beginMultipleNamesAdditionToNamespace(canvas.get());
    {
        platform::ScopeGuard end([this] { endMultipleNamesAddition(); });
        for (const auto& graphic : graphics) {
            // The future frame is worked out from shape to group to canvas, with the transform of
            // the group the graphics came from. The imported graphic cannot simply be asked for
            // it, as that transform is applied to it only further down.
            platform::AffineTransform shapeToCanvas;
            if (auto rectangular = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic))
                shapeToCanvas = rectangular->groupFromShapeTransform();
            shapeToCanvas.append(transform);
            // Measured before importToCanvas, while the graphic still has the geometry it was
            // archived with.
            p = p.united(outsetBounds(graphic->rectInShapeSpace(), shapeToCanvas));
            graphic->importToCanvas(canvas, m_library, group, changes);
        }
    }

    const platform::Rect canvasRect(platform::Point{0, 0}, canvas->size());
    // Clipped to the canvas, so graphics are not placed in an empty margin of the window. A null
    // intersection is replaced by the default rectangle, which the comparison below recognises as
    // "nothing visible".
    platform::Rect visible = windowSupport().visibleRectInCanvas(canvas).intersected(canvasRect);
    if (visible.isNull())
        visible = platform::Rect();
    platform::Point d{0, 0};
    const bool hasSelection = !(s == platform::Rect());
    // The place beside the old selection, moved by offset to the right and by the same amount down
    // in y. With the selection at (100, 200) and an offset of 10 it starts at (110, 190).
    const platform::Rect besideSelection(platform::Point{s.origin.x + offset, s.origin.y - offset}, p.size);
    if (hasSelection && besideSelection.intersects(visible)) {
        // The shift that carries the pasted frame to that place. For a pasted frame at (40, 60)
        // and the selection at (100, 200) with offset 10, d is (70, 130), which leads to (110,
        // 190).
        d = {s.origin.x - p.origin.x + offset, s.origin.y - p.origin.y - offset};
    } else if (!hasSelection && p.intersects(visible)) {
        // Nothing was selected and the original place is in view, so the graphics stay where they
        // were copied from.
        d = {0, 0};
    } else {
        // Otherwise the pasted frame is centred in the visible part, or in the canvas if no part
        // is visible. In a 400 by 300 area at the origin, a 100 by 60 frame at (20, 30) gets d =
        // (130, 90), so its centre comes to (200, 150).
        const platform::Rect r = visible == platform::Rect() ? canvasRect : visible;
        d = {r.midX() - p.origin.x - p.size.width / 2, r.midY() - p.origin.y - p.size.height / 2};
    }

    // The lock spans all the moves, and the guard releases it when the block is left, before the
    // selection changes.
    canvas->lockAutoresizing();
    {
        platform::ScopeGuard unlock([&canvas] { canvas->unlockAutoresizing(); });
        if (moveToBestPosition) {
            // d is measured in the canvas, but the graphics move within their group. Converting it
            // as a size leaves out the translation, which has no meaning for a distance. The step
            // is rounded once, so all graphics move by the same amount and keep their distances.
            const platform::Size inGroup = group->shapeFromCanvasTransform().transformSize({d.x, d.y});
            const DLPoint step = DLPointRound(DLPoint(inGroup.width, inGroup.height));
            for (const auto& graphic : graphics) {
                // The transform comes before the move, because p and therefore d were computed
                // with it already applied.
                if (auto rectangular = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic))
                    rectangular->changeTransformationUsingCanvasFromOldGroupTransform(transform, group);
                graphic->moveByOffset(step);
            }
        }
    }
    // Selecting the pasted graphics also steers the next paste, which is placed beside them rather
    // than on top of them.
    DLObjectSet<DLGraphic> selection;
    for (const auto& graphic : graphics)
        selection.insert(graphic);
    canvas->setSelection(selection);
    return graphics;
}

CanvasList DLDocument::addCanvasesWithPasteboardData(const QByteArray& data, bool placeOnFreeSpace)
{
    // The desk may be null. It is tested together with the decoded data, before the bracket is
    // opened.
    auto desk = m_selectedDesk;
    DLKeyedUnarchiver coder(data);
    coder.setLibrary(m_library);
    CanvasList decoded;
    ItemList items;
    const bool ok = decodeGuarded(coder, [&] {
        if (!coder.containsValueForKey(kCanvases) || !coder.containsValueForKey(kLibraryItems))
            coder.failWithError(QStringLiteral("not a canvases archive"));
        decoded = coder.decodeArrayOfObjectsOfClass<DLCanvas>(kCanvases);
        items = coder.decodeSetOfObjectsOfClass<DLLibraryItem>(kLibraryItems);
    });
    // A canvas that already belongs to a desk after decoding is left out, as it is not free to
    // join this one.
    const CanvasList canvases = uniqueDecoded(decoded, [](const DLCanvas& c) { return !c.desk(); });
    if (!ok || canvases.empty() || !desk) {
        platform::beep();
        return {};
    }

    DLChangeBracket bracket(*this);
    // As with graphics, the library comes first because importToDesk needs the changed
    // identifiers.
    const NameChanges changes = importLibraryItemsInto(*this, items);

    platform::Point d{0, 0};
    if (placeOnFreeSpace) {
        // The canvases are placed as one block, so their distances to each other survive. The free
        // place is sought near their old centre if that lies on this desk, else wherever the desk
        // finds one.
        platform::Rect u;
        for (const auto& canvas : canvases)
            u = u.united(canvas->bounds());
        const platform::Point centre{u.midX(), u.midY()};
        const platform::Point position = desk->bounds().containsPoint(centre)
                                             ? desk->bestPositionForNewCanvasOfSize(u.size, centre)
                                             : desk->bestPositionForNewCanvasOfSize(u.size);
        // With the block at (50, 50) and a free place at (300, 80), each canvas moves by (250,
        // 30).
        d = {position.x - u.origin.x, position.y - u.origin.y};
    }

    std::vector<std::pair<DLSymbolProviderIDPtr, DLSymbolProviderIDPtr>> renamed;
    for (const auto& canvas : canvases) {
        // Read before the import, which may give the canvas another ID.
        const auto oldID = canvas->symbolProviderID();
        canvas->importToDesk(desk, m_library, changes);
        // Drops the selection the canvas brought along.
        canvas->setSelection({});
        canvas->setPosition({canvas->position().x + d.x, canvas->position().y + d.y});
        canvas->setDisplayScale(scaleAccordingToDisplayMode());
        const auto newID = canvas->symbolProviderID();
        // Only real changes are noted. A canvas that had no ID cannot have been referred to by
        // one.
        if (oldID && !DLSymbolProviderID::equal(oldID.get(), newID.get()))
            renamed.emplace_back(oldID, newID);
    }
    // Symbols among the pasted canvases follow their providers' new IDs. The
    // renames go through placeholders that no canvas can carry, so a chain
    // (A became B while B became C) never moves a reference twice.
    auto placeholder = [](size_t i) {
        // The index makes each placeholder different, so the second pass can tell the renames
        // apart.
        return DLSymbolProviderID::symbolProviderIDWithIdentifier(QStringLiteral("\n%1\n").arg(i), QString());
    };
    for (const auto& canvas : canvases) {
        // The first loop must finish for all renames before the second begins. With A to B and B
        // to C, a reference to A becomes placeholder 0 and then B; done in one loop it would be
        // caught again by the second rename and end at C.
        for (size_t i = 0; i < renamed.size(); ++i)
            canvas->didChangeSymbolProviderOldID(renamed[i].first, placeholder(i));
        for (size_t i = 0; i < renamed.size(); ++i)
            canvas->didChangeSymbolProviderOldID(placeholder(i), renamed[i].second);
    }

    DLObjectSet<DLCanvas> selection;
    for (const auto& canvas : canvases)
        selection.insert(canvas);
    desk->setSelectedCanvases(selection);
    return canvases;
}

ItemList DLDocument::addLibraryItemsWithPasteboardData(const QByteArray& data)
{
    // No library is given to this coder, unlike in the two pastes above; the items meet the
    // library only in importedToLibrary.
    platform::KeyedUnarchiver coder(data);
    ItemList decoded;
    ItemList selectedList;
    QString source;
    const bool ok = decodeGuarded(coder, [&] {
        // Only the item list is tested for here. Null items are dropped below, and a list with
        // nothing left is refused like damaged data.
        if (!coder.containsValueForKey(kLibraryItems))
            coder.failWithError(QStringLiteral("not a library archive"));
        decoded = coder.decodeArrayOfObjectsOfClass<DLLibraryItem>(kLibraryItems);
        selectedList = coder.decodeSetOfObjectsOfClass<DLLibraryItem>(kSelectedLibraryItems);
        source = coder.decodeString(kLibraryPointer);
    });
    ItemList items = uniqueDecoded(decoded, [](const DLLibraryItem& item) { return !item.isNull(); });
    if (!ok || items.empty()) {
        platform::beep();
        return {};
    }
    // The writer puts variables last, after the other four kinds. Here they are brought to the
    // front, so they are imported before the rest.
    items = foundation::arrayWithObjectsMovedToBeginning(
        items, [](const std::shared_ptr<DLLibraryItem>& item) { return bool(std::dynamic_pointer_cast<DLVariable>(item)); });
    DLObjectSet<DLLibraryItem> selected;
    for (const auto& item : selectedList)
        selected.insert(item);
    // True only for data written from this very library in this process. Data from another
    // document is imported without asking for duplicates.
    const bool sameLibrary = source == libraryIdentity(*m_library);

    DLChangeBracket bracket(*this);
    std::vector<std::pair<QString, QString>> renamed;
    std::vector<std::shared_ptr<DLVariable>> variables;
    for (const auto& item : items) {
        // Kept from before the import, which may change the identifier.
        const QString oldIdentifier = item->identifier();
        // Copying and pasting within one library is a request for a second item. Items that only
        // came along are already there and are not to be doubled.
        const bool duplicate = sameLibrary && selected.contains(item.get());
        auto result = item->importedToLibrary(*m_library, duplicate);
        // The result is tested, not the decoded item, because the import may return another
        // object.
        if (auto variable = std::dynamic_pointer_cast<DLVariable>(result)) {
            variables.push_back(variable);
            if (variable->identifier() != oldIdentifier)
                renamed.emplace_back(oldIdentifier, variable->identifier());
        }
    }
    // Runs after all imports, since a variable can refer to one that was imported later. Each
    // rename is therefore offered to every imported variable.
    for (const auto& [oldIdentifier, newIdentifier] : renamed)
        for (const auto& variable : variables)
            variable->boundVariableDidChangeOldIdentifier(oldIdentifier, newIdentifier);
    // A renamed reference is read again: the value was computed on the way in,
    // when the old identifier still named another variable of this library.
    if (!renamed.empty())
        for (const auto& variable : variables)
            variable->update();
    return items;
}

// ---- commands

void DLDocument::copy()
{
    copy(platform::Pasteboard::general());
}

void DLDocument::copy(platform::Pasteboard& pasteboard)
{
    // Selected graphics take precedence over selected canvases. With neither, the pasteboard keeps
    // what it held.
    auto canvas = singleSelectedCanvas();
    if (canvas && !canvas->selection().isEmpty()) {
        QString text;
        // If no code is produced, the text stays empty and the graphics are copied all the same.
        if (const auto code = DLDocumentServices::shared().codeForCanvas(canvas, canvas->selection(), *this))
            text = code->resources.value(code->resourceForCopy).toString();
        // Taken from the canvas's own list, because the selection is a set and has no order to
        // rely on.
        const GraphicList graphics = foundation::arrayWithObjectsInSet(canvas->allGraphics(), canvas->selection());
        // The types are declared before any data is set, as a declaration starts new contents on
        // the pasteboard.
        pasteboard.declareTypes({graphicsPasteboardType(), platform::PasteboardType::string});
        pasteboard.setData(pasteboardDataWithGraphics(graphics, m_library), graphicsPasteboardType());
        pasteboard.setString(text);
        return;
    }
    const DLObjectSet<DLCanvas> selected = selectedCanvases();
    if (selected.isEmpty())
        return;
    pasteboard.declareTypes({canvasesPasteboardType()});
    pasteboard.setData(pasteboardDataWithCanvases(CanvasList(selected.begin(), selected.end()), m_library),
                       canvasesPasteboardType());
}

void DLDocument::cut()
{
    cut(platform::Pasteboard::general());
}

void DLDocument::cut(platform::Pasteboard& pasteboard)
{
    auto canvas = singleSelectedCanvas();
    if (canvas && !canvas->selection().isEmpty()) {
        // The copy must come first, as the graphics can no longer be read from the selection once
        // they are deleted.
        copy(pasteboard);
        const DLObjectSet<DLGraphic> selection = canvas->selection();  // deleting changes the selection
        canvas->deleteGraphics(selection);
        setActionName(*this, QStringLiteral("Cut"));
        return;
    }
    const DLObjectSet<DLCanvas> selected = selectedCanvases();
    auto desk = m_selectedDesk;
    // A cut never empties a desk, nor changes a fixed list of canvases.
    if (!desk || selected.isEmpty() || size_t(selected.count()) >= desk->canvases().size() ||
        !desk->canUserAddOrRemoveCanvases())
        return;
    copy(pasteboard);
    desk->deleteCanvases(selected);
    setActionName(*this, QStringLiteral("Cut"));
}

void DLDocument::paste()
{
    paste(platform::Pasteboard::general());
}

void DLDocument::paste(platform::Pasteboard& pasteboard)
{
    // The order of the list is the order of preference. The text that copy adds beside graphics is
    // not in it, so it does not hide them.
    const QString type = pasteboard.availableTypeFromArray(
        {graphicsPasteboardType(), libraryPasteboardType(), canvasesPasteboardType()});
    // Turns true only if something was added. Naming the action after a refused paste would rename
    // the step before it.
    bool pasted = false;
    if (type == graphicsPasteboardType())
        pasted = !addGraphicsWithPasteboardData(pasteboard.dataForType(type), true, 10, false).empty();
    else if (type == libraryPasteboardType())
        pasted = !addLibraryItemsWithPasteboardData(pasteboard.dataForType(type)).empty();
    else if (type == canvasesPasteboardType())
        pasted = !addCanvasesWithPasteboardData(pasteboard.dataForType(type), true).empty();
    else {
        // The import runs a moment later as an undo step of its own ("Import");
        // naming now would rename the step before it.
        if (!DLDocumentServices::shared().importPasteboard(pasteboard, self(), singleSelectedCanvas(),
                                                           &importProgressController()))
            platform::beep();
        return;
    }
    if (pasted)
        setActionName(*this, QStringLiteral("Paste"));
}

void DLDocument::duplicate()
{
    // Takes the same path as copy and paste, archive included, but leaves the pasteboard alone.
    // The originals are still selected when the graphics are added, so the offset of 10 is counted
    // from them.
    auto canvas = singleSelectedCanvas();
    bool duplicated = false;
    if (canvas && !canvas->selection().isEmpty()) {
        const GraphicList graphics = foundation::arrayWithObjectsInSet(canvas->allGraphics(), canvas->selection());
        duplicated = !addGraphicsWithPasteboardData(pasteboardDataWithGraphics(graphics, m_library), true, 10, false)
                          .empty();
    } else {
        const DLObjectSet<DLCanvas> selected = selectedCanvases();
        if (!selected.isEmpty())
            duplicated = !addCanvasesWithPasteboardData(
                              pasteboardDataWithCanvases(CanvasList(selected.begin(), selected.end()), m_library), true)
                              .empty();
    }
    if (duplicated)
        setActionName(*this, QStringLiteral("Duplicate"));
}

void DLDocument::duplicateInPlace()
{
    auto canvas = singleSelectedCanvas();
    if (canvas && !canvas->selection().isEmpty() && selectedCanvases().count() < 2) {
        const GraphicList graphics = foundation::arrayWithObjectsInSet(canvas->allGraphics(), canvas->selection());
        // With an offset of 0 the place beside the selection is the selection's own origin, so the
        // copies land on the originals while that place is in view.
        addGraphicsWithPasteboardData(pasteboardDataWithGraphics(graphics, m_library), true, 0, false);
    }
    setActionName(*this, QStringLiteral("Duplicate in Place"));
}

void DLDocument::copyLibraryItems(const ItemList& items, platform::Pasteboard& pasteboard)
{
    if (items.empty())
        return;
    // The first item decides: a list that starts with a color also offers text, in which items
    // that are not colors are passed over.
    if (std::dynamic_pointer_cast<DLColor>(items.front())) {
        pasteboard.declareTypes({libraryPasteboardType(), platform::PasteboardType::string});
        QString text;
        // Both strings go into one arg call, which fills the markers in a single pass, so a
        // percent sign inside an expression is left as it is.
        for (const auto& item : items)
            if (auto color = std::dynamic_pointer_cast<DLColor>(item))
                text = QStringLiteral("%1\n%2").arg(text, foundation::codeExpressionForTarget(color->nsColor(), int(operatingSystem())));
        pasteboard.setString(text);
    } else {
        pasteboard.declareTypes({libraryPasteboardType()});
    }
    // Set after both branches, as the library type is declared in each of them.
    pasteboard.setData(pasteboardDataWithLibraryItems(items, m_library), libraryPasteboardType());
}

// Cutting library items is not offered: neither the library nor the pasteboard changes.
void DLDocument::cutLibraryItems(const ItemList&)
{
    platform::beep();
}

ItemList DLDocument::duplicateLibraryItems(const ItemList& items)
{
    if (items.empty())
        return {};
    // The archive is written and read with the same library, so the items passed in are recognised
    // as selected and duplicated, while the items they are built on are not.
    return addLibraryItemsWithPasteboardData(pasteboardDataWithLibraryItems(items, m_library));
}

void DLDocument::didChangeSymbolProviderOldParameterIdentifier(const QString& oldIdentifier,
                                                               const QString& newIdentifier)
{
    // Every canvas is told, since a symbol on any of them may use the parameter. A canvas without
    // a root group has nothing to update.
    for (const auto& canvas : allCanvases())
        if (const auto& root = canvas->rootGroup())
            root->didChangeSymbolProviderOldParameterIdentifier(oldIdentifier, newIdentifier);
}
