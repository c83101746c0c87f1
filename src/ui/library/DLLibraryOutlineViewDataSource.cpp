/*
 * Feeds the sidebar's outline views from the controller and runs their drag and drop. A drag
 * starts in beginDraggingItems, which fills a pasteboard through writeItems and remembers the
 * dragged items in m_draggedItems. While it hovers, validateDrop boils the pasteboard down to
 * DropFacts, picks a target item and child index and sets the acceptable-drop flags; acceptDrop
 * then imports outside data, or copies, converts or moves the remembered items.
 * draggingSessionEndedAtPoint clears that memory, so acceptance of an own drag has to come before
 * it. The colour tree is held as one flat list, with nesting derived from each colour's parent.
 */
#include "ui/library/DLLibraryOutlineViewDataSource.h"

#include "foundation/ColorAdditions.h"
#include "import/DLColorImporter.h"
#include "import/DLImageImporter.h"
#include "import/DLImportProgressController.h"
#include "model/document/DLDocument.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryDragTypes.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "platform/Services.h"
#include "ui/library/DLLibraryOutlineView.h"
#include "ui/library/DLLibrarySidebarViewController.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <exception>

using platform::ObjectPtr;
using platform::Pasteboard;
using platform::ui::DraggingInfo;
using platform::ui::DragOperation;
using platform::ui::OutlineView;
namespace DragOperationFlag = platform::ui::DragOperationFlag;
using ItemList = DLLibraryOutlineViewDataSource::ItemList;
using ItemPtr = std::shared_ptr<DLLibraryItem>;

namespace {

// Null for a null pointer as well as for a gradient, shadow or image, so callers can pass an item
// unchecked.
const DLColor* dropColorOf(const DLLibraryItem* item) { return dynamic_cast<const DLColor*>(item); }

// A colour's parent as the tree sees it: none for a basic colour.
const DLLibraryItem* dropParentInTree(const DLLibraryItem* item)
{
    const DLColor* color = dropColorOf(item);
    // A missing parent and a null item standing in for one both mean root level. Items that are
    // not colours also end here, so they count as root items in the child searches below.
    if (!color || !color->parentColor() || color->parentColor()->isNull())
        return nullptr;
    return color->parentColor().get();
}

// Compares by identity: two distinct items with equal contents are different entries.
bool dropContains(const ItemList& items, const DLLibraryItem* item)
{
    return std::any_of(items.begin(), items.end(), [item](const ItemPtr& i) { return i.get() == item; });
}

// Position in the flat list by identity, or -1 when the item is absent. For colours this is not
// the child index shown in the tree.
qsizetype dropIndexIn(const ItemList& items, const DLLibraryItem* item)
{
    for (qsizetype i = 0; i < qsizetype(items.size()); ++i)
        if (items[std::size_t(i)].get() == item)
            return i;
    return -1;
}

template <class T>
ItemList dropAsItems(const std::vector<std::shared_ptr<T>>& list)
{
    return ItemList(list.begin(), list.end());
}

// Narrows the mixed list back to the type a library setter takes. Entries of another type, and
// null ones, are left out without notice.
template <class T>
std::vector<std::shared_ptr<T>> dropAsList(const ItemList& items)
{
    std::vector<std::shared_ptr<T>> list;
    list.reserve(items.size());
    for (const auto& item : items)
        if (auto t = std::dynamic_pointer_cast<T>(item))
            list.push_back(t);
    return list;
}

// The pointer in view coordinates is below the middle of the item's row.
bool dropIsBelowMiddleOfRow(OutlineView& view, DraggingInfo* info, const ObjectPtr& item)
{
    // With no drag info or no row for the item the answer is false, which callers turn into
    // "insert before the item".
    const qsizetype row = view.rowForItem(item);
    if (!info || row < 0)
        return false;
    // The drag location is in widget coordinates and must be converted before it is compared with
    // the row. For a row from y 48 with height 24 the middle is 60: a pointer at 61 is below it,
    // one at exactly 60 is not.
    const platform::Rect r = view.rectOfRow(row);
    const platform::Point p = view.pointForWidgetPoint(info->draggingLocation());
    return p.y > r.minY() + r.height() * 0.5;
}

} // namespace

// ---- colours on a pasteboard --------------------------------------------------------------

void DLLibraryOutlineViewDataSource::writeColor(const platform::Color& color, Pasteboard& pasteboard)
{
    // A colour that cannot be converted to sRGB is written as fully transparent black, so the code
    // below has four components in either case.
    const platform::Color srgb = color.colorUsingColorSpace(platform::ColorSpace::SRGB)
                                     .value_or(platform::Color::colorWithSRGBRed(0, 0, 0, 0));
    const double c[4] = {srgb.redComponent(), srgb.greenComponent(), srgb.blueComponent(), srgb.alphaComponent()};
    // Bytes for other programs: four 16-bit channels, red, green, blue, alpha.
    QByteArray bytes(8, '\0');
    for (int i = 0; i < 4; ++i) {
        // Clamping comes before scaling because a 16-bit channel cannot hold values outside 0 to
        // 1, and a non-finite component becomes 0. For example 1.0 gives 65535, 0.5 gives 32768
        // after rounding, and 1.2 gives 65535.
        const double v = std::isfinite(c[i]) ? std::clamp(c[i], 0.0, 1.0) : 0.0;
        qToLittleEndian<quint16>(quint16(std::lround(v * 65535)), bytes.data() + 2 * i);
    }
    pasteboard.setData(bytes, platform::PasteboardType::color);
    // In-process, the exact components ride along.
    pasteboard.setPropertyList(platform::Value(platform::ValueArray{c[0], c[1], c[2], c[3]}),
                               platform::PasteboardType::color);
}

// Reads what writeColor wrote, preferring the component array over the bytes because the array is
// neither clamped nor rounded to 16 bits. Nothing is returned when the type is absent or neither
// form fits.
std::optional<platform::Color> DLLibraryOutlineViewDataSource::readColor(const Pasteboard& pasteboard)
{
    if (!pasteboard.hasType(platform::PasteboardType::color))
        return std::nullopt;
    const platform::Value value = pasteboard.propertyListForType(platform::PasteboardType::color);
    // A value that is not an array of four falls through to the bytes. An array of four with a
    // non-finite component rejects the colour outright instead.
    if (value.type() == platform::Value::Type::Array && value.toArray().size() == 4) {
        double c[4];
        for (int i = 0; i < 4; ++i) {
            c[i] = value.toArray()[std::size_t(i)].toDouble();
            if (!std::isfinite(c[i]))
                return std::nullopt;
        }
        return platform::Color::colorWithSRGBRed(c[0], c[1], c[2], c[3]);
    }
    // The byte form must be exactly four 16-bit channels, so any length other than 8 is refused
    // before the reads below could run past the end.
    const QByteArray bytes = pasteboard.dataForType(platform::PasteboardType::color);
    if (bytes.size() != 8)
        return std::nullopt;
    // The inverse of the scaling in writeColor. A component of 0.5 was stored as 32768 and comes
    // back as about 0.500008, so the byte form is close but not exact.
    double c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = qFromLittleEndian<quint16>(bytes.constData() + 2 * i) / 65535.0;
    return platform::Color::colorWithSRGBRed(c[0], c[1], c[2], c[3]);
}

// ---- set-up -----------------------------------------------------------------------------------

DLLibraryOutlineViewDataSource::DLLibraryOutlineViewDataSource(DLLibrarySidebarViewController* controller)
    : m_controller(controller)
{
}

DLLibraryOutlineViewDataSource::~DLLibraryOutlineViewDataSource() = default;

std::shared_ptr<DLDocument> DLLibraryOutlineViewDataSource::document() const
{
    return m_controller ? m_controller->document() : nullptr;
}

// Tells the sections apart by the address of the view, asking the controller each time. No
// controller, or a view that is none of the four, gives None, which validateDrop answers with no
// drop reason.
DLLibraryOutlineViewDataSource::Kind DLLibraryOutlineViewDataSource::kindOfView(const OutlineView& view) const
{
    if (!m_controller)
        return Kind::None;
    if (&view == m_controller->outlineView(DLLibrarySection::Colors))
        return Kind::Colors;
    if (&view == m_controller->outlineView(DLLibrarySection::Gradients))
        return Kind::Gradients;
    if (&view == m_controller->outlineView(DLLibrarySection::Shadows))
        return Kind::Shadows;
    if (&view == m_controller->outlineView(DLLibrarySection::Images))
        return Kind::Images;
    return Kind::None;
}

bool DLLibraryOutlineViewDataSource::isColorOutlineView(const OutlineView& view) const
{
    return kindOfView(view) == Kind::Colors;
}
bool DLLibraryOutlineViewDataSource::isGradientOutlineView(const OutlineView& view) const
{
    return kindOfView(view) == Kind::Gradients;
}
bool DLLibraryOutlineViewDataSource::isShadowOutlineView(const OutlineView& view) const
{
    return kindOfView(view) == Kind::Shadows;
}
bool DLLibraryOutlineViewDataSource::isImageOutlineView(const OutlineView& view) const
{
    return kindOfView(view) == Kind::Images;
}

bool DLLibraryOutlineViewDataSource::isDropAcceptable(const OutlineView& view) const
{
    switch (kindOfView(view)) {
    case Kind::Colors: return m_isColorDropAcceptable;
    case Kind::Gradients: return m_isGradientDropAcceptable;
    case Kind::Shadows: return m_isShadowDropAcceptable;
    case Kind::Images: return m_isImageDropAcceptable;
    case Kind::None: break;
    }
    return false;
}

// Sets all four flags at once so that at most one section is marked acceptable. Passing None
// clears them all, which is how a rejected drop withdraws an earlier acceptance.
void DLLibraryOutlineViewDataSource::setFlagsForKind(Kind kind)
{
    m_isColorDropAcceptable = kind == Kind::Colors;
    m_isGradientDropAcceptable = kind == Kind::Gradients;
    m_isShadowDropAcceptable = kind == Kind::Shadows;
    m_isImageDropAcceptable = kind == Kind::Images;
}

// Returns a separate list of shared pointers. acceptDrop can reorder it freely, and the library
// sees the new order only when the list is passed back to one of its setters. Without a document
// or library the list is empty.
ItemList DLLibraryOutlineViewDataSource::listOfKind(Kind kind) const
{
    const auto doc = document();
    if (!doc || !doc->library())
        return {};
    const DLLibrary& library = *doc->library();
    switch (kind) {
    case Kind::Colors: return dropAsItems(library.colors());
    case Kind::Gradients: return dropAsItems(library.gradients());
    case Kind::Shadows: return dropAsItems(library.shadows());
    case Kind::Images: return dropAsItems(library.images());
    case Kind::None: break;
    }
    return {};
}

// ---- tree ---------------------------------------------------------------------------------------

qsizetype DLLibraryOutlineViewDataSource::numberOfChildrenOfItem(OutlineView& outline, const ObjectPtr& item)
{
    // The tree itself belongs to the controller; this and the next four methods forward to it.
    // Without a controller the tree reads as empty and edits do nothing.
    return m_controller ? m_controller->numberOfChildrenOfItem(outline, item) : 0;
}

ObjectPtr DLLibraryOutlineViewDataSource::childOfItem(OutlineView& outline, qsizetype index, const ObjectPtr& item)
{
    return m_controller ? m_controller->childOfItem(outline, index, item) : nullptr;
}

bool DLLibraryOutlineViewDataSource::isItemExpandable(OutlineView& outline, const ObjectPtr& item)
{
    return m_controller && m_controller->isItemExpandable(outline, item);
}

platform::Value DLLibraryOutlineViewDataSource::objectValueForTableColumn(OutlineView& outline,
                                                                          platform::ui::TableColumn* column,
                                                                          const ObjectPtr& item)
{
    return m_controller ? m_controller->objectValueForTableColumn(outline, column, item) : platform::Value();
}

void DLLibraryOutlineViewDataSource::setObjectValue(OutlineView& outline, const platform::Value& value,
                                                    platform::ui::TableColumn* column, const ObjectPtr& item)
{
    if (m_controller)
        m_controller->setObjectValue(outline, value, column, item);
}

// Searches the direct children only, so an item deeper in the tree gives -1. validateDrop passes a
// null parent to ask for a position at root level.
qsizetype DLLibraryOutlineViewDataSource::indexOfChild(OutlineView& outline, const ObjectPtr& child,
                                                       const ObjectPtr& item)
{
    const qsizetype n = numberOfChildrenOfItem(outline, item);
    for (qsizetype i = 0; i < n; ++i)
        if (childOfItem(outline, i, item) == child)
            return i;
    return -1;
}

// Follows the last child at each level down to the bottom row of the subtree. An item without
// children is its own answer, and a null item starts at the root.
ObjectPtr DLLibraryOutlineViewDataSource::lastItemOfTree(OutlineView& outline, const ObjectPtr& item)
{
    ObjectPtr last = item;
    // Bounded by the rows: a damaged tree cannot loop.
    for (qsizetype guard = 0; guard <= outline.numberOfRows(); ++guard) {
        const qsizetype n = numberOfChildrenOfItem(outline, last);
        if (n <= 0)
            break;
        ObjectPtr next = childOfItem(outline, n - 1, last);
        if (!next)
            break;
        last = std::move(next);
    }
    return last;
}

// Counts direct children by scanning the flat list. A null colour counts the root items, because
// dropParentInTree gives null for them.
qsizetype DLLibraryOutlineViewDataSource::numberOfChildrenOfColor(const DLLibraryItem* color, const ItemList& array)
{
    return qsizetype(std::count_if(array.begin(), array.end(),
                                   [color](const ItemPtr& item) { return dropParentInTree(item.get()) == color; }));
}

ItemPtr DLLibraryOutlineViewDataSource::childOfColor(const DLLibraryItem* color, qsizetype index,
                                                     const ItemList& array)
{
    if (index < 0)
        return nullptr;
    // The index is decremented only for entries whose parent matches, so the order of the two
    // conditions matters. With the list P, P1 (child of P), Q, a null parent and index 1: P lowers
    // the index to 0, P1 is skipped and Q is returned. Past the last child the result is null,
    // which acceptDrop uses to end its search.
    for (const ItemPtr& item : array)
        if (dropParentInTree(item.get()) == color && index-- == 0)
            return item;
    return nullptr;
}

// ---- writing a drag -----------------------------------------------------------------------

bool DLLibraryOutlineViewDataSource::writeItems(OutlineView& view, const ItemList& items, Pasteboard& pasteboard)
{
    const bool commandDown = platform::currentModifierState().isCommandDown();
    // Kept beside the pasteboard because validation and acceptance of an own drag work on the live
    // objects, not on decoded copies.
    m_draggedItems = items;
    platform::IndexSet rows;
    for (const ItemPtr& item : items) {
        const qsizetype row = view.rowForItem(item);
        if (row >= 0)
            rows.add(row);
    }
    // Makes the selection match what is being dragged. Items without a row are skipped, and the
    // controller is told afterwards so that it reads the new selection.
    view.selectRowIndexes(rows, false);
    if (m_controller)
        m_controller->updateSelectionForTableView(view);

    // The identifiers go under a type that names the section. dropFacts looks only at whether that
    // type is present, to learn what kind of item is dragged.
    QStringList identifiers;
    for (const ItemPtr& item : items)
        identifiers.push_back(item->identifier());
    const Kind kind = kindOfView(view);
    const QString localType = kind == Kind::Colors      ? DLLibraryDragTypes::colors
                              : kind == Kind::Gradients ? DLLibraryDragTypes::gradients
                              : kind == Kind::Shadows   ? DLLibraryDragTypes::shadows
                              : kind == Kind::Images    ? DLLibraryDragTypes::images
                                                        : QString();
    if (!localType.isEmpty())
        pasteboard.setData(DLLibraryDragTypes::dataWithIdentifiers(identifiers), localType);

    // The plain colour format holds one colour, so only the first dragged colour is offered this
    // way. Library colours therefore also look like a plain colour, which is why the drop checks
    // require a library colour count of zero before taking the plain one.
    if (kind == Kind::Colors && !items.empty())
        if (const DLColor* first = dropColorOf(items.front().get()))
            writeColor(first->nsColor(), pasteboard);

    // The set of items: each once, first occurrence first.
    ItemList set;
    for (const ItemPtr& item : items)
        if (item && !dropContains(set, item.get()))
            set.push_back(item);
    const auto doc = document();
    const bool anyColor = std::any_of(set.begin(), set.end(), [](const ItemPtr& i) { return dropColorOf(i.get()); });
    // A drag with colours also carries source code for them as text, one expression per colour,
    // written for the document's operating system. Holding Command leaves the text out and offers
    // the library data alone.
    if (!commandDown && anyColor) {
        QString text;
        const int target = doc ? int(doc->operatingSystem()) : 0;
        for (const ItemPtr& item : set)
            if (const DLColor* color = dropColorOf(item.get()))
                text = QStringLiteral("%1\n%2").arg(text, foundation::codeExpressionForTarget(color->nsColor(), target));
        pasteboard.addTypes({DLLibraryDragTypes::library, platform::PasteboardType::string});
        pasteboard.setString(text, platform::PasteboardType::string);
    } else {
        pasteboard.addTypes({DLLibraryDragTypes::library});
    }
    pasteboard.setData(DLDocument::pasteboardDataWithLibraryItems(set, doc ? doc->library() : nullptr),
                       DLLibraryDragTypes::library);
    return true;
}

std::shared_ptr<platform::ui::DraggingSession>
DLLibraryOutlineViewDataSource::beginDraggingItems(OutlineView& view, const ItemList& items,
                                                   const platform::Point& point)
{
    Pasteboard pasteboard;
    // Must come before the session starts: it fills the pasteboard handed over and sets
    // m_draggedItems, which validateDrop reads as soon as the drag is over a view.
    writeItems(view, items, pasteboard);
    return platform::ui::beginDraggingSession(&view, this, pasteboard, view.widgetPointForPoint(point));
}

DragOperation DLLibraryOutlineViewDataSource::sourceOperationMaskForDraggingContext(platform::ui::DraggingSession&,
                                                                                    platform::ui::DraggingContext)
{
    // The source sets no limit of its own; validateDrop decides which operation a given place
    // allows.
    return DragOperationFlag::Every;
}

void DLLibraryOutlineViewDataSource::draggingSessionWillBeginAtPoint(platform::ui::DraggingSession&, const QPointF&)
{
    m_isDragging = true;
}

void DLLibraryOutlineViewDataSource::draggingSessionEndedAtPoint(platform::ui::DraggingSession&, const QPointF&,
                                                                 DragOperation)
{
    // Releases the dragged items whether or not a drop took place, so a later drag from elsewhere
    // is not mistaken for one with local items.
    m_draggedItems.clear();
    m_isDragging = false;
    if (!m_controller)
        return;
    // The drag may have passed over several sections, so each existing view is told that it has
    // left, not just the one it started in. The cast relies on the section values running from 0
    // up to the count.
    for (int s = 0; s < DLLibraryOutlineSectionCount; ++s)
        if (DLLibraryOutlineView* view = m_controller->outlineView(DLLibrarySection(s)))
            view->setDropExited(true);
}

// ---- what a drop offers ----------------------------------------------------------------------

void DLLibraryOutlineViewDataSource::countLibraryItems(DraggingInfo& info, DropFacts& facts)
{
    // Validation runs repeatedly while the pointer moves, so the decoded counts are kept per drag
    // sequence number. A negative number identifies no drag and is decoded afresh each time.
    if (m_countedSequence != info.draggingSequenceNumber() || info.draggingSequenceNumber() < 0) {
        m_counts = {};
        m_countedSequence = info.draggingSequenceNumber();
        const QByteArray data = info.draggingPasteboard().dataForType(DLLibraryDragTypes::library);
        if (!data.isEmpty()) {
            // Another program's bytes: any fault in them is no items.
            try {
                platform::KeyedUnarchiver coder(data);
                ItemList items;
                if (coder.containsValueForKey(QStringLiteral("libraryItems")))
                    items = coder.decodeArrayOfObjectsOfClass<DLLibraryItem>(QStringLiteral("libraryItems"));
                // Decoding errors leave the counts at zero, so a partly readable archive offers
                // nothing rather than some of its items.
                if (!coder.hasError()) {
                    ItemList seen;
                    for (const ItemPtr& item : items) {
                        // The same object listed twice counts once. The slots filled below are 0
                        // for colours, 1 for gradients, 2 for shadows and 3 for images, the order
                        // in which they are read back at the end.
                        if (!item || dropContains(seen, item.get()))
                            continue;
                        seen.push_back(item);
                        if (dynamic_cast<const DLColor*>(item.get()))
                            ++m_counts[0];
                        else if (dynamic_cast<const DLShadow*>(item.get()))
                            ++m_counts[2];
                        else if (dynamic_cast<const DLGradient*>(item.get()))
                            ++m_counts[1];
                        else if (dynamic_cast<const DLImage*>(item.get()))
                            ++m_counts[3];
                    }
                }
            } catch (const std::exception&) {
                m_counts = {};
            }
        }
    }
    facts.colors = m_counts[0];
    facts.gradients = m_counts[1];
    facts.shadows = m_counts[2];
    facts.images = m_counts[3];
}

// Gathers what the drag offers in one place so that validateDrop and acceptDrop judge it by the
// same facts. File support depends on the view: image files count only over the image section and
// swatch files only over the colour section.
DLLibraryOutlineViewDataSource::DropFacts DLLibraryOutlineViewDataSource::dropFacts(OutlineView& view,
                                                                                   DraggingInfo& info)
{
    const Pasteboard& pasteboard = info.draggingPasteboard();
    DropFacts facts;
    facts.platformColor = pasteboard.hasType(platform::PasteboardType::color);
    // True for a drag from any section served by this data source, not just the view under the
    // pointer. The cast compares the same base class pointer that was given to
    // beginDraggingSession.
    facts.fromSelf = info.draggingSource() == static_cast<platform::ui::DraggingSource*>(this);
    const bool library = pasteboard.hasType(DLLibraryDragTypes::library);
    // Items are counted for own drags too, but only drags from another source count as library
    // data from outside.
    facts.libraryFromOutside = !facts.fromSelf && library;
    if (library)
        countLibraryItems(info, facts);
    facts.localColors = pasteboard.hasType(DLLibraryDragTypes::colors);
    facts.localGradients = pasteboard.hasType(DLLibraryDragTypes::gradients);
    facts.localShadows = pasteboard.hasType(DLLibraryDragTypes::shadows);
    facts.localImages = pasteboard.hasType(DLLibraryDragTypes::images);
    const Kind kind = kindOfView(view);
    facts.imageFiles = kind == Kind::Images && DLImageImporter::isPasteboardSupported(pasteboard);
    facts.swatchFiles = kind == Kind::Colors && DLColorImporter::isPasteboardSupported(pasteboard);
    return facts;
}

// ---- validating a drop ------------------------------------------------------------------------

DragOperation DLLibraryOutlineViewDataSource::validateDrop(OutlineView& outline, DraggingInfo* info,
                                                           const ObjectPtr& item, qsizetype childIndex)
{
    if (!info)
        return DragOperationFlag::None;
    const DropFacts f = dropFacts(outline, *info);
    const Kind kind = kindOfView(outline);
    const qsizetype dragged = qsizetype(m_draggedItems.size());

    bool reason = false;
    switch (kind) {
    case Kind::Colors:
        // Four ways in: colours of our own, library data from outside with at least one colour, a
        // plain colour without library colours, or swatch files.
        reason = (f.localColors && !f.libraryFromOutside) || (f.libraryFromOutside && f.colors > 0)
                 || (f.platformColor && !f.fromSelf && f.colors == 0) || f.swatchFiles;
        break;
    case Kind::Gradients:
        // Two or more of our own colours can become a gradient, while exactly one can become a
        // shadow in the next case. The number comes from m_draggedItems, which is empty for a
        // foreign drag, so neither conversion is offered there.
        reason = (f.localColors && dragged > 1) || f.localGradients || (f.libraryFromOutside && f.gradients > 0);
        break;
    case Kind::Shadows:
        reason = (f.localColors && dragged == 1) || (f.localShadows && f.fromSelf)
                 || (f.libraryFromOutside && f.shadows > 0);
        break;
    case Kind::Images:
        reason = f.localImages || (f.libraryFromOutside && f.images > 0) || f.imageFiles;
        break;
    case Kind::None:
        break;
    }
    if (!reason)
        return DragOperationFlag::None;

    DragOperation candidate = (f.platformColor || !m_draggedItems.empty() || f.libraryFromOutside || f.imageFiles
                               || f.swatchFiles)
                                  ? DragOperationFlag::Generic
                                  : DragOperationFlag::None;

    // The proposed target is kept unless the drop is over an item, where it is moved to a place
    // between rows or under a parent.
    ObjectPtr targetItem = item;
    qsizetype targetIndex = childIndex;
    if (item) {
        const auto proposed = std::dynamic_pointer_cast<DLColor>(item);
        const bool draggingColor = !m_draggedItems.empty() && dropColorOf(m_draggedItems.front().get());
        if (draggingColor && proposed && kind == Kind::Colors) {
            // Only derived colours make a colour a parent here; derived items of other types do
            // not give it child rows to drop among.
            const auto derived = proposed->derivedItems();
            const bool hasDerivedColors =
                std::any_of(derived.begin(), derived.end(), [](const ItemPtr& d) { return dropColorOf(d.get()); });
            if (hasDerivedColors && childIndex == -1) {
                // On a colour with derived colours: one more child, after the
                // last one (where acceptance puts a drop on the item and the
                // indicator shows it).
                targetIndex = numberOfChildrenOfColor(proposed.get(), listOfKind(Kind::Colors));
            } else if (!hasDerivedColors) {
                // Beside the proposed colour, at its level.
                const DLLibraryItem* parent = dropParentInTree(proposed.get());
                // A colour without derived colours is not offered as a parent; the drop goes next
                // to it instead. If it is child 2 of its parent, a pointer in the upper half gives
                // index 2 and one in the lower half gives index 3.
                targetItem = parent ? ObjectPtr(proposed->parentColor()) : nullptr;
                const ItemList colors = listOfKind(Kind::Colors);
                qsizetype index = -1;
                for (qsizetype i = 0, n = numberOfChildrenOfColor(parent, colors); i < n; ++i)
                    if (childOfColor(parent, i, colors).get() == proposed.get())
                        index = i;
                targetIndex = index < 0 ? -1 : index + (dropIsBelowMiddleOfRow(outline, info, item) ? 1 : 0);
            }
            // One dragged colour that cannot have the new parent rejects the whole own drag, since
            // the items move together. At root level the parent asked about is null.
            const auto parentItem = std::dynamic_pointer_cast<DLLibraryItem>(targetItem);
            for (const ItemPtr& d : m_draggedItems)
                if (const DLColor* color = dropColorOf(d.get()); color && !color->isValidParentColor(parentItem))
                    candidate = DragOperationFlag::None;
        } else {
            // Other drags are placed at root level, beside the item under the pointer. An item
            // that is not a root child, such as a derived colour, has no such position and gives
            // -1.
            const qsizetype index = indexOfChild(outline, item, nullptr);
            targetItem = nullptr;
            targetIndex = index < 0 ? -1 : index + (dropIsBelowMiddleOfRow(outline, info, item) ? 1 : 0);
        }
    }

    auto* libraryView = dynamic_cast<DLLibraryOutlineView*>(&outline);
    auto retarget = [&](const ObjectPtr& target, qsizetype index) {
        if (libraryView)
            libraryView->refreshAndSetDropItem(target, index);
        else
            outline.setDropItem(target, index);
    };
    // Outside data is added without a position, so it is accepted even at index -1. An own drag
    // needs a real index, because acceptDrop uses it to find the insertion point.
    const bool foreign = f.libraryFromOutside || (f.platformColor && !f.fromSelf);
    DragOperation answer;
    if (foreign) {
        setFlagsForKind(kind);
        retarget(targetItem, targetIndex);
        answer = DragOperationFlag::Copy;
    } else {
        const DragOperation op = targetIndex == -1 ? DragOperationFlag::None : candidate;
        if (op == DragOperationFlag::None) {
            // Flags and target are cleared together, so neither keeps describing the last place
            // that was acceptable.
            setFlagsForKind(Kind::None);
            retarget(nullptr, -1);
            answer = DragOperationFlag::None;
        } else {
            setFlagsForKind(kind);
            retarget(targetItem, targetIndex);
            answer = DragOperationFlag::Generic;
        }
    }
    if (platform::currentModifierState().isOptionDown())
        answer = DragOperationFlag::Copy;
    // Files are imported without an insertion index, so they are answered as a copy even when the
    // step above found no position and cleared the target.
    if (f.imageFiles || f.swatchFiles)
        answer = DragOperationFlag::Copy;
    return answer;
}

// ---- accepting a drop -------------------------------------------------------------------------

bool DLLibraryOutlineViewDataSource::acceptDrop(OutlineView& outline, DraggingInfo* info, const ObjectPtr& item,
                                                qsizetype childIndex)
{
    m_isDragging = false;
    const auto doc = document();
    if (!info || !doc || !doc->library())
        return true;
    const DropFacts f = dropFacts(outline, *info);
    const Kind kind = kindOfView(outline);
    const qsizetype dragged = qsizetype(m_draggedItems.size());
    // These repeat the conditions of validateDrop, since acceptance is a separate call and gets
    // only the view, the drag and the target.
    const bool toGradient = f.localColors && kind == Kind::Gradients && dragged > 1;
    const bool toShadow = f.localColors && kind == Kind::Shadows && dragged == 1;
    const bool platformColorDrop = f.platformColor && kind == Kind::Colors && !f.fromSelf && f.colors == 0;
    const bool optionDown = platform::currentModifierState().isOptionDown();

    const std::shared_ptr<DLLibrary> library = doc->library();
    ItemList list = listOfKind(kind);
    const auto dropItem = std::dynamic_pointer_cast<DLLibraryItem>(item);

    // The element before which the dropped items go.
    ItemPtr anchor;
    if (kind == Kind::Colors) {
        // Steps past colours that are themselves being dragged, because they will leave their
        // places. With children A, B, C and B dropped at index 1, B is skipped and C becomes the
        // anchor. Running out of children leaves no anchor, meaning the end; a negative index
        // skips the search and means the same.
        for (qsizetype i = childIndex; i >= 0; ++i) {
            anchor = childOfColor(dropItem.get(), i, list);
            if (!anchor || !dropContains(m_draggedItems, anchor.get()))
                break;
        }
    } else if (childIndex >= 0 && childIndex < qsizetype(list.size())) {
        anchor = list[std::size_t(childIndex)];
    }

    // Groups the edits of one drop. The guard closes the group on the return paths below, except
    // where the Option branch closes it earlier itself.
    library->beginChanges();
    platform::ScopeGuard endChanges([&library] { library->endChanges(); });

    // Data from outside is added by the controller, an importer or the document, and the anchor is
    // not used. The plain colour is tested first; the two file cases cannot both hold, as each
    // belongs to a different section.
    if (!f.fromSelf) {
        Pasteboard& pasteboard = info->draggingPasteboard();
        if (platformColorDrop) {
            if (const auto color = readColor(pasteboard); color && m_controller)
                m_controller->addColorWithNSColor(*color);
        } else if (f.imageFiles) {
            DLImageImporter::importPasteboard(pasteboard, doc, nullptr, platform::Point(),
                                              &doc->importProgressController());
        } else if (f.swatchFiles) {
            DLColorImporter::importPasteboard(pasteboard, doc, nullptr, platform::Point(),
                                              &doc->importProgressController());
        } else if (pasteboard.hasType(DLLibraryDragTypes::library)) {
            doc->addLibraryItemsWithPasteboardData(pasteboard.dataForType(DLLibraryDragTypes::library));
        }
        return true;
    }

    // With Option held the originals stay as they are and new items are built from their
    // properties. A copied colour gets the name and colour value but no parent, and a copied image
    // takes over the resources of its original.
    if (optionDown) {
        ItemList copies;
        for (const ItemPtr& d : m_draggedItems) {
            ItemPtr copy;
            if (const auto color = std::dynamic_pointer_cast<DLColor>(d)) {
                copy = library->addColorWithName(color->name(), color->nsColor());
            } else if (const auto gradient = std::dynamic_pointer_cast<DLGradient>(d)) {
                copy = library->addGradientWithName(gradient->name(), dropAsItems(gradient->colors()),
                                                    gradient->locations());
            } else if (const auto shadow = std::dynamic_pointer_cast<DLShadow>(d)) {
                copy = library->addShadowWithName(shadow->name(), shadow->color(), shadow->xOffset(),
                                                  shadow->yOffset(), shadow->blurRadius(), shadow->opacity());
            } else if (const auto image = std::dynamic_pointer_cast<DLImage>(d)) {
                const auto added = library->addImageWithName(image->name());
                if (added)
                    added->setImageResources(image->imageResources());
                copy = added;
            }
            if (copy)
                copies.push_back(copy);
        }
        // The group is closed before the rows are looked up, so that views reacting to the end of
        // the changes have done so by then. Dismissing the guard first keeps endChanges from
        // running twice.
        endChanges.dismiss();
        library->endChanges();
        platform::IndexSet rows;
        for (const ItemPtr& copy : copies)
            if (const qsizetype row = outline.rowForItem(copy); row >= 0)
                rows.add(row);
        outline.selectRowIndexes(rows, false);
        if (m_controller)
            m_controller->updateSelectionForTableView(outline);
        return true;
    }

    ItemList toPlace;
    if (toShadow) {
        if (m_controller)
            if (auto shadow = m_controller->addShadowWithColor(m_draggedItems.front()))
                toPlace.push_back(shadow);
        // The list was taken before the controller added the new shadow, so it is read again. The
        // shadow is then moved to the drop position like a dragged item; gradients below work the
        // same way.
        list = listOfKind(kind);
    } else if (toGradient) {
        if (m_controller)
            if (auto gradient = m_controller->addGradientWithColors(m_draggedItems))
                toPlace.push_back(gradient);
        list = listOfKind(kind);
    } else {
        toPlace = m_draggedItems;
    }

    // Only colours nest; for the other kinds a null parent means their list is treated as flat.
    const DLLibraryItem* targetParent = kind == Kind::Colors ? dropItem.get() : nullptr;
    for (const ItemPtr& placed : toPlace) {
        // The anchor and its predecessor are noted before the removal, because the anchor may be
        // the very item being moved. With A, B, C and image B dropped at index 1, B is its own
        // anchor: once it is removed, the predecessor A puts it back at 1.
        const qsizetype ai = anchor ? dropIndexIn(list, anchor.get()) : -1;
        const ItemPtr previous = anchor && ai > 0 ? list[std::size_t(ai - 1)] : nullptr;
        // Removing first makes this a move instead of a duplicate, and positions are looked up
        // again afterwards. Moving A before C in A, B, C leaves B, C with C at 1, giving B, A, C;
        // the old index 2 would have put A after C.
        if (const qsizetype old = dropIndexIn(list, placed.get()); old >= 0)
            list.erase(list.begin() + old);
        qsizetype position;
        if (!anchor) {
            if (kind == Kind::Colors) {
                // After the drop item's last child, else right after the drop item.
                qsizetype lastChild = -1;
                for (qsizetype i = 0; i < qsizetype(list.size()); ++i)
                    if (dropParentInTree(list[std::size_t(i)].get()) == targetParent)
                        lastChild = i;
                // Positions here are in the flat list. With P, Q, P1 (child of P), a drop on P
                // goes to 3, after P1; a drop on the childless Q goes to 2, right after Q. An
                // empty list at root level gives 0.
                if (lastChild >= 0)
                    position = lastChild + 1;
                else if (targetParent)
                    position = dropIndexIn(list, targetParent) + 1;
                else
                    position = 0;
            } else {
                position = qsizetype(list.size());
            }
        } else if (const qsizetype at = dropIndexIn(list, anchor.get()); at >= 0) {
            // Each item goes directly before the anchor, so several items dragged ahead of an
            // anchor that stays put keep their order: B, then C, before D gives B, C, D.
            position = at;
        } else {
            const qsizetype p = previous ? dropIndexIn(list, previous.get()) : -1;
            position = p >= 0 ? p + 1 : 0;
        }
        position = std::clamp<qsizetype>(position, 0, qsizetype(list.size()));
        list.insert(list.begin() + position, placed);

        if (const auto color = std::dynamic_pointer_cast<DLColor>(placed); color && kind == Kind::Colors) {
            // Colours dragged together with their parent keep their place under it.
            const bool parentDraggedToo = dropItem && dropContains(m_draggedItems, dropItem.get());
            // The parent is changed only if it differs, so reordering among siblings leaves the
            // colour's relation to its parent alone. A drop at root level passes the library's
            // null item, which dropParentInTree reads as no parent.
            if (dropParentInTree(color.get()) != targetParent && !parentDraggedToo)
                color->setGuessedOperationOrNsColorWhileSettingParentColor(
                    dropItem ? dropItem : ItemPtr(library->nullItem()));
        }
    }
    // The library receives the complete reordered list in one call, still inside the change group,
    // rather than one change per moved item.
    switch (kind) {
    case Kind::Colors: library->setColors(dropAsList<DLColor>(list)); break;
    case Kind::Gradients: library->setGradients(dropAsList<DLGradient>(list)); break;
    case Kind::Shadows: library->setShadows(dropAsList<DLShadow>(list)); break;
    case Kind::Images: library->setImages(dropAsList<DLImage>(list)); break;
    case Kind::None: break;
    }
    return true;
}
