/*
 * Lists where a library item is used in a document and takes the user to a chosen place. Setting
 * the item collects its direct and indirect users, which are sorted into titled groups and kept as
 * m_usageArray. The table's data source and delegate methods read that array by row number, so a
 * new array has to be followed by a reload. Popover size, title and thumbnail are laid out when
 * the popover is about to show, or at once if it is already open. A separate drop-down button at
 * the end prepares and opens its own menu.
 */
#include "ui/sidebar/DLUsageViewController.h"

#include "foundation/ClassMemo.h"
#include "ui/DLRevealGraphic.h"

#include "ui/library/DLLibraryOutlineView.h"
#include "ui/library/DLTableView.h"

#include "artwork/DLLooksmith.h"
#include "foundation/CollectionAdditions.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Menu.h"
#include "platform/TextLayout.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"

#include <QMouseEvent>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

using platform::ObjectPtr;
using platform::Rect;

namespace {

// Measures the title when there are no uses; the width of the popover then follows from it.
const platform::Font& titleFont()
{
    static const platform::Font font = platform::Font::systemFont(13);
    return font;
}

// The thumbnail beside the title.
class DLUsageThumbnailView : public platform::ui::View {
public:
    using View::View;
    // Set by updatePopOverContent; null draws nothing.
    std::shared_ptr<platform::Image> image;
    void drawRect(const Rect&) override
    {
        platform::Context* c = platform::Context::current();
        if (!c || !image)
            return;
        // The current transform's horizontal scale picks the bitmap: at a scale of 2 the one for 2
        // is asked for. The absolute value covers mirrored drawing, and scales below 1 count as 1.
        if (const auto* rep = image->bestRepresentationForScale(std::max(1.0, std::abs(c->ctm().a))))
            drawImage(rep->bitmap, bounds());
    }
};

// An object's name as the list sorts and shows it.
QString nameOf(const platform::Object* object)
{
    // A null object fails each cast and, like a class not tested here, ends with an empty name.
    if (auto* graphic = dynamic_cast<const DLGraphic*>(object))
        return graphic->name();
    if (auto* canvas = dynamic_cast<const DLCanvas*>(object))
        return canvas->name();
    if (auto* desk = dynamic_cast<const DLDesk*>(object))
        return desk->name();
    if (auto* item = dynamic_cast<const DLLibraryItem*>(object))
        return item->name();
    // A document stands in the list for its looksmith, so it goes by that name.
    if (auto* document = dynamic_cast<const DLDocument*>(object))
        return document->looksmithName();
    return QString();
}

} // namespace

DLUsageViewController::DLUsageViewController() = default;

DLUsageViewController::~DLUsageViewController()
{
    // The observer's callback and the delegate links hold a bare pointer to this controller, so
    // they are undone before the views are deleted. The popover is left alone if it has another
    // delegate by now.
    NRVNotificationCenter::removeObserver(m_observer);
    if (m_popover && m_popover->delegate() == this)
        m_popover->setDelegate(nullptr);
    if (m_usageTableView) {
        m_usageTableView->setDataSource(nullptr);
        m_usageTableView->setDelegate(nullptr);
    }
    delete m_view.data();
}

void DLUsageViewController::loadView()
{
    // The tree is built on first need and once only; the methods below rely on its pointers
    // staying the same.
    if (m_view)
        return;
    // The frames given here are provisional: updatePopOverContent sets them anew for the item at
    // hand.
    auto* view = new platform::ui::View(Rect(0, 0, width, headerHeight));
    // With y growing downwards, the header lies at 0 and the list starts at headerHeight.
    view->setFlipped(true);
    view->setObjectName(QStringLiteral("usageView"));
    auto* image = new DLUsageThumbnailView(Rect(m_imageConstraint, 13, 16, 16), view);
    m_titleImageView = image;
    auto* title = new platform::ui::Control(Rect(38, m_titleConstraint - 2, width - 48, 20), view);
    auto cell = std::make_unique<DLTextFieldCell>();
    cell->setTextColor(DLLooksmith::staticTextColor());
    title->setCell(std::move(cell));
    title->setAcceptsHitTesting(false);
    title->setAutoresizingMask(platform::ui::Autoresizing::WidthSizable);
    m_tableTitleText = title;
    auto* scroll = new platform::ui::ScrollView(Rect(0, headerHeight, width, 0), view);
    scroll->setAutoresizingMask(platform::ui::Autoresizing::WidthSizable | platform::ui::Autoresizing::HeightSizable);
    auto* table = new DLTableView(Rect(0, 0, width, 0));
    table->setIntercellSpacing(platform::Size(0, 0));
    auto column = std::make_unique<platform::ui::TableColumn>(QStringLiteral("usage"));
    column->setWidth(width);
    column->setEditable(false);
    column->setDataCell(std::make_unique<DLIconTextFieldCell>());
    table->addTableColumn(std::move(column));
    table->setDataSource(this);
    table->setDelegate(this);
    scroll->setDocumentView(table);
    // Hidden until updatePopOverContent finds rows to show.
    scroll->hide();
    m_usageTableView = table;
    m_usageTableViewScrollView = scroll;
    m_view = view;
    // The callback captures this, so the destructor has to remove the observer.
    NRVNotificationCenter::addGlobalObserver(m_observer, QStringLiteral("DLEscapeObservingContext"),
                                             [this](const NRVNotification&) { didPressEscape(); });
}

platform::ui::View* DLUsageViewController::view()
{
    // Builds the tree on demand, so callers need not call loadView first.
    loadView();
    return m_view;
}

QWidget* DLUsageViewController::contentView() { return view(); }

void DLUsageViewController::setPopover(platform::ui::Popover* popover)
{
    m_popover = popover;
    if (popover) {
        // Being the delegate brings popoverWillShow, which does the layout, and popoverShouldClose
        // to this controller.
        popover->setDelegate(this);
        popover->setAppearance(platform::ui::Appearance::Light);
    }
}

void DLUsageViewController::setItemToInspect(const std::shared_ptr<DLLibraryItem>& item)
{
    m_itemToInspect = item;
    // The rows are a snapshot of this moment: later changes to the document do not alter them. A
    // null item gives an empty list.
    m_usageArray = usageArrayForItem(item);
    // An open popover must be resized along with its rows. A closed one only needs the reload, as
    // popoverWillShow does the layout later.
    if (m_popover && m_popover->isShown())
        updatePopOverContent();
    else if (m_usageTableView)
        m_usageTableView->reloadData();
}

// ---- collecting the uses ----------------------------------------------------------------------------

bool DLUsageViewController::isItemUsedInLooksmith(const platform::Object* object)
{
    // Null and objects that are not library items give false.
    auto* item = dynamic_cast<const DLLibraryItem*>(object);
    return item && item->usage() == DLLibraryItem::UsageStyleClass;
}

bool DLUsageViewController::isItemUsed(const DLLibraryItem& item)
{
    // An item may have its place in the looksmith without being used by anything else, so both are
    // asked.
    return item.isBeingUsed() || isItemUsedInLooksmith(&item);
}

std::vector<DLUsageRow> DLUsageViewController::usageArrayForItem(const std::shared_ptr<DLLibraryItem>& item) const
{
    const auto document = m_document.lock();
    // The document is held weakly; once it is gone, or without an item or a library, there are no
    // uses.
    if (!item || !document || !document->library())
        return {};
    // If a colour is used by a gradient and a shape uses that gradient, the shape counts as a use
    // of the colour. So the canvases are searched for the item and for everything that leads to
    // it.
    DLLibraryItemSet inspected;
    inspected.insert(item);
    const auto users = document->library()->allItemsTransitivelyUsingSomeOfLibraryItems(inspected);
    DLLibraryItemSet searched = inspected;
    for (const auto& user : users)
        searched.insert(user);

    std::vector<ObjectPtr> objects;
    // Going canvas by canvas keeps a canvas's graphics together, which the sorting below uses to
    // save work. What both searches return is listed once in the end.
    for (const auto& canvas : document->allCanvases()) {
        for (auto& graphic : canvas->allShapesOrFramesUsingSomeOfLibraryItems(searched))
            objects.push_back(std::move(graphic));
        for (auto& group : canvas->allGroupsUsingSomeOfLibraryItems(searched))
            objects.push_back(std::move(group));
    }
    // Taken from users and not from searched, which was seeded with the inspected item itself.
    for (const auto& c : foundation::arrayWithObjectsOfClass<DLColor>(users))
        objects.push_back(c);
    for (const auto& g : foundation::arrayWithObjectsOfClass<DLGradient>(users))
        objects.push_back(g);
    for (const auto& s : foundation::arrayWithObjectsOfClass<DLShadow>(users))
        objects.push_back(s);
    for (const auto& v : foundation::arrayWithObjectsOfClass<DLVariable>(users))
        objects.push_back(v);
    // One style class among the item and its users is enough to list the document, which stands
    // for its looksmith.
    bool styleClass = isItemUsedInLooksmith(item.get());
    for (const auto& user : users)
        styleClass = styleClass || isItemUsedInLooksmith(user.get());
    if (styleClass)
        objects.push_back(document);
    return sortedArrayOfAffectedItems(objects);
}

std::vector<DLUsageRow> DLUsageViewController::sortedArrayOfAffectedItems(const std::vector<ObjectPtr>& objects) const
{
    // The order here is the order of the groups in the list, and titles runs parallel to it: a new
    // bucket needs its title at the same position.
    enum Bucket { Tabs, Canvases, Groups, Shapes, Colors, Gradients, Shadows, Variables, Looksmiths, BucketCount };
    static const char* const titles[BucketCount] = {"Tabs",      "Canvases", "Groups",    "Shapes",    "Colors",
                                                    "Gradients", "Shadows",  "Variables", "Looksmiths"};
    using Kind = DLUsageRow::Kind;
    // Entries own their objects while the list is being sorted; the finished rows hold them
    // weakly, so an open list keeps nothing alive.
    struct Entry {
        QString name;
        ObjectPtr object;
        Kind kind;
    };
    std::vector<Entry> buckets[BucketCount];
    // An object adds at most one entry to Shapes, so this one never has to grow.
    buckets[Shapes].reserve(objects.size());
    // The bucket of an object by its dynamic class, each class tested once:
    // failing casts climb the whole class chain, and the list may hold
    // thousands of graphics of a few classes. A group goes under Groups and
    // Shapes; other graphics only under Shapes.
    enum Sort { SortGroup, SortGraphic, SortColor, SortGradient, SortShadow, SortVariable, SortDocument, SortNone };
    ClassMemo<Sort> sorts;
    auto sortOf = [&sorts](const platform::Object& object) {
        return sorts.factOf(object, [](const platform::Object& o) {
            const platform::Object* raw = &o;
            // A group is a graphic too, so it must be tested first or it would end as a plain
            // graphic.
            return dynamic_cast<const DLGroup*>(raw)      ? SortGroup
                   : dynamic_cast<const DLGraphic*>(raw)  ? SortGraphic
                   : dynamic_cast<const DLColor*>(raw)    ? SortColor
                   : dynamic_cast<const DLGradient*>(raw) ? SortGradient
                   : dynamic_cast<const DLShadow*>(raw)   ? SortShadow
                   : dynamic_cast<const DLVariable*>(raw) ? SortVariable
                   : dynamic_cast<const DLDocument*>(raw) ? SortDocument
                                                          : SortNone;
        });
    };
    // Repeats are left out when the rows are laid out (an object always
    // comes with one name, so its repeats share a run of equal names).
    auto put = [&](Bucket bucket, const platform::Object* object, QString name, const ObjectPtr& held, Kind kind) {
        // The name is taken by value and moved into the entry, while held shares ownership of the
        // object.
        if (object)
            buckets[bucket].push_back({std::move(name), held, kind});
    };
    const DLCanvas* lastCanvas = nullptr;
    for (const ObjectPtr& object : objects) {
        const platform::Object* raw = object.get();
        if (!raw)
            continue;
        const Sort sort = sortOf(*raw);
        if (sort == SortGroup || sort == SortGraphic) {
            // The sort has already proved the class, so a static cast is enough.
            const auto* graphic = static_cast<const DLGraphic*>(raw);
            const QString name = graphic->name();
            if (sort == SortGroup)
                put(Groups, raw, name, object, Kind::Graphic);
            // Graphics come canvas by canvas: each canvas is looked at once.
            if (const auto canvas = graphic->canvas(); canvas && canvas.get() != lastCanvas) {
                // A run of 500 graphics on one canvas adds that canvas and its desk once. If the
                // canvas turns up again after another one, it is added again and dropped as a
                // repeat later.
                lastCanvas = canvas.get();
                // A canvas without a desk still gets its own row, only no row under Tabs.
                if (const auto desk = canvas->desk())
                    put(Tabs, desk.get(), desk->name(), desk, Kind::Desk);
                put(Canvases, canvas.get(), canvas->name(), canvas, Kind::Canvas);
            }
            put(Shapes, raw, name, object, Kind::Graphic);
        } else if (sort == SortColor) {
            put(Colors, raw, nameOf(raw), object, Kind::LibraryItem);
        } else if (sort == SortGradient) {
            put(Gradients, raw, nameOf(raw), object, Kind::LibraryItem);
        } else if (sort == SortShadow) {
            put(Shadows, raw, nameOf(raw), object, Kind::LibraryItem);
        } else if (sort == SortVariable) {
            put(Variables, raw, nameOf(raw), object, Kind::LibraryItem);
        } else if (sort == SortDocument) {
            put(Looksmiths, raw, nameOf(raw), object, Kind::Document);
        }
    }
    // Room for the entries plus a title for each bucket in use: three shapes and one colour need 4
    // + 2 = 6 rows. Repeats left out later only make the list shorter.
    std::size_t total = 0;
    for (const auto& bucket : buckets)
        total += bucket.empty() ? 0 : bucket.size() + 1;
    std::vector<DLUsageRow> rows;
    rows.reserve(total);
    // Sorting moves these small keys about instead of entries with a string and an owning pointer.
    struct Key {
        std::uint64_t prefix;  // the first four UTF-16 units, the first highest; zeros past the end
        std::uint32_t index;
    };
    std::vector<Key> order;
    for (int b = 0; b < BucketCount; ++b) {
        auto& bucket = buckets[b];
        if (bucket.empty())
            continue;
        // The title row carries no object, and its kind is what isGroupRow goes by.
        rows.push_back({Kind::Group, QString::fromLatin1(titles[b]), {}});
        // Sorted through an index, ties kept in their order: the entries stay
        // put. The packed prefix orders most names without a string compare;
        // equal prefixes fall back to the full compare, so the order is that
        // of QString::compare.
        order.resize(bucket.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            const QString& name = bucket[i].name;
            std::uint64_t prefix = 0;
            const qsizetype n = std::min<qsizetype>(name.size(), 4);
            // "Ab" becomes 0x0041006200000000 and "A" becomes 0x0041000000000000, so the shorter
            // name comes first. Units are compared by number: "Z" (0x5A) sorts before "a" (0x61).
            for (qsizetype k = 0; k < 4; ++k)
                prefix = (prefix << 16) | (k < n ? name.at(k).unicode() : 0u);
            order[i] = {prefix, std::uint32_t(i)};
        }
        // std::sort does not keep equal elements in order; comparing the index last does, and with
        // it no two keys are equal.
        std::sort(order.begin(), order.end(), [&bucket](const Key& a, const Key& e) {
            if (a.prefix != e.prefix)
                return a.prefix < e.prefix;
            const int c = bucket[a.index].name.compare(bucket[e.index].name);
            return c < 0 || (c == 0 && a.index < e.index);
        });
        // Runs of equal names, in which an object's repeats after its first
        // entry are left out; most runs hold one entry and need no look.
        for (std::size_t first = 0; first < order.size();) {
            // The run's end must be found before its rows are made, because making a row moves the
            // name out of the entry that this reference points to.
            const QString& runName = bucket[order[first].index].name;
            std::size_t end = first + 1;
            while (end < order.size() && order[end].prefix == order[first].prefix &&
                   bucket[order[end].index].name == runName)
                ++end;
            // Two different shapes named "Box" both stay, as they differ by address; the same
            // shape listed twice is shown once.
            QSet<const platform::Object*> inRun;
            for (std::size_t k = first; k < end; ++k) {
                Entry& entry = bucket[order[k].index];
                if (end - first > 1) {
                    const qsizetype before = inRun.size();
                    inRun.insert(entry.object.get());
                    // An unchanged size means the object was already in the set, so this entry is
                    // a repeat.
                    if (inRun.size() == before)
                        continue;
                }
                rows.push_back({entry.kind, std::move(entry.name), entry.object});
            }
            first = end;
        }
    }
    return rows;
}

// ---- the popover ----------------------------------------------------------------------------------------

QString DLUsageViewController::title() const
{
    // Only variables get a word in front, as in "Variable 'x' is used here:"; other items show
    // just their quoted name.
    QString prefix;
    if (auto variable = std::dynamic_pointer_cast<DLVariable>(m_itemToInspect)) {
        if (variable->kind() == DLVariable::KindExpression)
            prefix = QStringLiteral("Expression ");
        else if (variable->kind() == DLVariable::KindFunction)
            prefix = QStringLiteral("Function ");
        else
            prefix = QStringLiteral("Variable ");
    }
    const QString name = m_itemToInspect ? m_itemToInspect->name() : QString();
    // Both values go into one arg call, which replaces the places in a single pass: a "%1" or "%2"
    // inside an item's name stays as it is. With two calls in a row it could be replaced.
    if (!m_usageArray.empty())
        return QStringLiteral("%1'%2' is used here:").arg(prefix, name);
    return QStringLiteral("%1'%2' is not used in this document.").arg(prefix, name);
}

bool DLUsageViewController::isTableShown() const
{
    // isHidden tells whether the list itself was hidden. isVisible would also be false while the
    // popover is closed. Before loadView the answer is false.
    return m_usageTableViewScrollView && !m_usageTableViewScrollView->isHidden();
}

void DLUsageViewController::updatePopOverContent()
{
    loadView();
    // The table must know the new rows before the list is laid out. Clearing the selection keeps a
    // row number chosen in the old list from marking an unrelated row.
    m_usageTableView->reloadData();
    m_usageTableView->deselectAll();
    const qsizetype n = qsizetype(m_usageArray.size());
    // The cast relies on loadView having put a DLUsageThumbnailView there.
    static_cast<DLUsageThumbnailView*>(m_titleImageView.data())->image =
        m_itemToInspect ? m_itemToInspect->thumbnail() : nullptr;
    m_titleImageView->update();
    m_tableTitleText->cell()->setTitle(title());
    m_tableTitleText->update();
    platform::Size size;
    if (n > 0) {
        // Header positions: the title's frame starts at y 8 above a list and at 12 when it stands
        // alone. The thumbnail uses its number for both x and y.
        m_titleConstraint = 10;
        m_imageConstraint = 9;
        m_usageTableViewScrollView->show();
        double h = headerHeight;
        // Adds up the real heights of the first visibleRows rows: one title and two entries give
        // the header plus groupRowHeight plus twice rowHeight. Further rows are reached by
        // scrolling.
        for (qsizetype r = 0; r < std::min<qsizetype>(n, visibleRows); ++r)
            h += m_usageArray[std::size_t(r)].isGroupRow() ? groupRowHeight : rowHeight;
        size = platform::Size(width, h);
    } else {
        m_usageTableViewScrollView->hide();
        m_titleConstraint = 14;
        m_imageConstraint = 13;
        const platform::TextLayout layout(title(), titleFont(), DLLooksmith::staticTextColor(),
                                          platform::ParagraphStyle(), 0);
        const double titleWidth = std::ceil(layout.usedRect().width());
        // A title 200 points wide asks for 250, and the title frame below, 48 less than that,
        // keeps 2 points to spare. A 30 point title gets the minimum of 100; nothing goes beyond
        // width.
        size = platform::Size(std::min(width, std::max(100.0, titleWidth + 50)), headerHeight);
    }
    m_contentSize = size;
    m_titleImageView->setFrame(Rect(m_imageConstraint, m_imageConstraint, 16, 16));
    m_tableTitleText->setFrame(Rect(38, m_titleConstraint - 2, std::max(0.0, size.width - 48), 20));
    m_view->setFrame(Rect(0, 0, size.width, size.height));
    // Without rows the size is just the header's, so the hidden list gets a height of zero.
    m_usageTableViewScrollView->setFrame(Rect(0, headerHeight, size.width, size.height - headerHeight));
    // The popover is resized last, when the views inside already have their new frames.
    if (m_popover)
        m_popover->setContentSize(QSizeF(size.width, size.height));
}

void DLUsageViewController::close()
{
    if (m_popover)
        m_popover->close();
}

// Reached through the global observer set up in loadView; without a popover it does nothing.
void DLUsageViewController::didPressEscape() { close(); }

// The answer depends on where the pointer is when the question comes, in the table's own
// coordinates. With no table, or a hidden one, closing is allowed.
bool DLUsageViewController::popoverShouldClose(platform::ui::Popover&)
{
    // Clicks into the sidebar list move the popover to another item instead.
    if (m_tableView && m_tableView->isVisible() && m_tableView->bounds().containsPoint(m_tableView->mousePosition()))
        return false;
    return true;
}

void DLUsageViewController::popoverWillShow(platform::ui::Popover&)
{
    // setItemToInspect skips the layout while the popover is closed, so it must be done here,
    // before the popover appears.
    updatePopOverContent();
    if (m_usageTableView)
        m_usageTableView->setFocus(Qt::PopupFocusReason);
}

// ---- the list ----------------------------------------------------------------------------------------------

qsizetype DLUsageViewController::numberOfRowsInTableView(platform::ui::TableView&)
{
    // Title rows count as rows too, so row numbers index m_usageArray directly.
    return qsizetype(m_usageArray.size());
}

platform::Value DLUsageViewController::objectValueForTableColumn(platform::ui::TableView&, platform::ui::TableColumn*,
                                                                 qsizetype row)
{
    // A row outside the array gives an empty value instead of reading past its end.
    if (row < 0 || row >= qsizetype(m_usageArray.size()))
        return platform::Value();
    return platform::Value(m_usageArray[std::size_t(row)].name);
}

double DLUsageViewController::heightOfRow(platform::ui::TableView&, qsizetype row)
{
    // These heights must match the ones updatePopOverContent adds up, or the popover would cut
    // rows off or leave a gap.
    return row >= 0 && row < qsizetype(m_usageArray.size()) && m_usageArray[std::size_t(row)].isGroupRow()
        ? groupRowHeight
        : rowHeight;
}

bool DLUsageViewController::isGroupRow(platform::ui::TableView&, qsizetype row)
{
    return row >= 0 && row < qsizetype(m_usageArray.size()) && m_usageArray[std::size_t(row)].isGroupRow();
}

bool DLUsageViewController::shouldSelectRow(platform::ui::TableView& table, qsizetype row)
{
    // Titles cannot be selected; selectionDidChange also takes them out of a selection.
    return !isGroupRow(table, row);
}

void DLUsageViewController::willDisplayCell(platform::ui::TableView&, platform::ui::Cell& cell,
                                            platform::ui::TableColumn*, qsizetype row)
{
    auto* icon = dynamic_cast<DLIconTextFieldCell*>(&cell);
    // Only the cell type set in loadView is handled; other cells and rows out of range are left
    // untouched.
    if (!icon || row < 0 || row >= qsizetype(m_usageArray.size()))
        return;
    const DLUsageRow& entry = m_usageArray[std::size_t(row)];
    // The column was given a single data cell, so colour and image are set for each row, a null
    // image included; otherwise those of the row before could remain.
    icon->setTextColor(entry.isGroupRow() ? DLLooksmith::staticTextColor() : DLLooksmith::tableTextColor());
    std::shared_ptr<platform::Image> image;
    // If the object has gone since the list was made, this is null: the row keeps its stored name
    // and shows no image. Titles, desks and the document have none either.
    const ObjectPtr object = entry.object.lock();
    if (auto graphic = std::dynamic_pointer_cast<DLGraphic>(object))
        image = graphic->miniThumbnail();
    else if (auto item = std::dynamic_pointer_cast<DLLibraryItem>(object))
        image = item->thumbnail();
    else if (auto canvas = std::dynamic_pointer_cast<DLCanvas>(object)) {
        const platform::Bitmap bitmap = canvas->thumbnail();
        // An empty bitmap gives no image.
        if (bitmap.width() > 0 && bitmap.height() > 0) {
            // Scaled proportionally into the row's 16-point square.
            const double scale = std::max(bitmap.width(), bitmap.height()) / 16.0;
            image = platform::Image::imageWithBitmap(bitmap, std::max(scale, 1e-6));
        }
    }
    icon->setImage(image);
}

void DLUsageViewController::selectionDidChange(platform::ui::TableView& table)
{
    // Group rows are titles: never part of the selection.
    if (table.removeGroupRowsFromSelection())
        return;
    // An empty selection reports a negative row and reveals nothing.
    if (table.selectedRow() >= 0)
        selectRow(table.selectedRow());
}

void DLUsageViewController::selectRow(qsizetype row)
{
    const auto document = m_document.lock();
    if (!document || row < 0 || row >= qsizetype(m_usageArray.size()))
        return;
    const DLUsageRow& entry = m_usageArray[std::size_t(row)];
    // Holding the object here keeps it alive while the document is being changed.
    const ObjectPtr object = entry.object.lock();
    switch (entry.kind) {
    case DLUsageRow::Kind::Graphic:
        revealGraphicInDocument(std::dynamic_pointer_cast<DLGraphic>(object), *document);
        break;
    case DLUsageRow::Kind::Canvas: {
        auto canvas = std::dynamic_pointer_cast<DLCanvas>(object);
        // The list may be older than the document's present state, so the canvas can be gone or no
        // longer belong to it; the document is then left unchanged.
        if (!canvas || !canvasIsInDocument(*canvas, *document))
            return;
        document->setShowCanvas(true);
        // The bracket lasts to the end of the case, so both the desk and the canvas selection fall
        // inside it.
        DLChangeBracket bracket(document);
        // The desk is selected first, so the canvas is chosen on the desk that is then current.
        document->setSelectedDesk(canvas->desk());
        DLDesk::CanvasSet canvases;
        canvases.insert(canvas);
        canvas->desk()->setSelectedCanvases(canvases);
        break;
    }
    case DLUsageRow::Kind::Desk: {
        auto desk = std::dynamic_pointer_cast<DLDesk>(object);
        // The same check as for a canvas: a deleted desk, or one taken out of the document,
        // changes nothing.
        if (!desk || !deskIsInDocument(*desk, *document))
            return;
        document->setShowCanvas(true);
        DLChangeBracket bracket(document);
        document->setSelectedDesk(desk);
        break;
    }
    case DLUsageRow::Kind::Document: {
        DLChangeBracket bracket(document);
        // The looksmith is shown by switching the document away from the canvas, the reverse of
        // the cases above.
        document->setShowCanvas(false);
        break;
    }
    // Titles and library items have no place to go to, so choosing them changes nothing.
    default:
        break;
    }
}

// ---- drop-down button ----------------------------------------------------------------------------------------

DLUsageDropDownButton::DLUsageDropDownButton(QWidget* parent) : PopUpButton(parent, true) {}

void DLUsageDropDownButton::prepareMenu()
{
    const double size = platform::Font::defaultSizeForRole(platform::FontRole::System);
    menu()->setFont(platform::Font::systemFont(size).familyName(), size);
    // The width is read at each opening, so the menu follows a button that has been resized.
    menu()->setMinimumWidth(width() - 12);
}

void DLUsageDropDownButton::mousePressEvent(QMouseEvent* event)
{
    // Other mouse buttons and a disabled button are left to the base class; only a left press on
    // an enabled button opens the menu from here.
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        PopUpButton::mousePressEvent(event);
        return;
    }
    // Font and minimum width must be set before the menu opens.
    prepareMenu();
    popUpAt(QPoint(-1, 24));
}
