/*
 * Runs the library sidebar: it builds one list per section, keeps a single selection across them,
 * shows the popovers that edit items and follows changes in the document. A selection change in a
 * list is turned into items, stored for its section, handed to that section's object controller
 * and used to close or move popovers and to clear the other lists. Document notifications drive
 * the refresh, which replaces cached trees before the lists ask for rows again. Popovers,
 * controllers and selections share the section's number as their index, and the usage popover has
 * a place of its own. Work that is put off checks that the controller is still alive before
 * touching it.
 */
#include "ui/library/DLLibrarySidebarViewController.h"

#include "foundation/CollectionAdditions.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/ImageRegistry.h"
#include "platform/Menu.h"
#include "platform/NumberFormat.h"
#include "platform/Services.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/ScrollView.h"
#include "ui/DLNameFormatter.h"
#include "ui/library/DLConnectionSourceView.h"
#include "ui/library/DLLibrarySidebarSplitView.h"
#include "ui/library/DLTableView.h"
#include "ui/inspector/DLColorViewControllerPopovers.h"
#include "ui/sidebar/DLLibraryTableView.h"
#include "ui/sidebar/DLUsageViewController.h"
#include "ui/sidebar/DLVariablesTableDataSource.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

using platform::IndexSet;
using platform::ObjectPtr;
using platform::Rect;
using platform::Value;
using ItemPtr = std::shared_ptr<DLLibraryItem>;

namespace {

const QString kNameColumn = QStringLiteral("Name");
const QString kConnectionColumn = QStringLiteral("connection");
const QString kValueColumn = QStringLiteral("Value");

// Indexed by section, so the order has to match DLLibrarySection. A title also becomes the object
// name of its section and table, and the add button's tooltip is made from it.
const std::array<QString, DLLibrarySectionCount> kSectionTitles = {
    QStringLiteral("Colors"), QStringLiteral("Gradients"), QStringLiteral("Shadows"), QStringLiteral("Images"),
    QStringLiteral("Variables")};

// Copies the pointers into a list of the base type. The items themselves are shared with the
// library, so comparing pointers still identifies them.
template <class T>
DLLibraryItemList asItems(const std::vector<std::shared_ptr<T>>& list)
{
    return DLLibraryItemList(list.begin(), list.end());
}

// Until the item editors come, a section's popover holds a name field for
// the item its section controller holds.
class DLLibraryItemNameEditor : public DLLibraryPopoverContent {
public:
    // The controller is kept by reference and must outlive the editor.
    explicit DLLibraryItemNameEditor(platform::ObjectController& controller) : m_controller(controller)
    {
        m_widget = new QWidget;
        m_widget->setObjectName(QStringLiteral("libraryItemNameEditor"));
        auto* layout = new QVBoxLayout(m_widget);
        layout->setContentsMargins(10, 10, 10, 10);
        m_field = new QLineEdit(m_widget);
        m_field->setObjectName(QStringLiteral("name"));
        m_field->setMinimumWidth(180);
        layout->addWidget(m_field);
        // The field is the connection's context, so the connection ends with the field, and the
        // field goes no later than the editor, whose destructor deletes the widget.
        QObject::connect(m_field, &QLineEdit::editingFinished, m_field, [this] { commit(); });
    }
    // The guarded pointer is null if a parent has already deleted the widget, and deleting null
    // does nothing.
    ~DLLibraryItemNameEditor() override { delete m_widget.data(); }
    // Asking for the view also refills the field from the current item. showPopover relies on this
    // and calls it just for that effect. Without an item the old text stays.
    QWidget* contentView() override
    {
        if (const auto item = m_controller.content().objectAs<DLLibraryItem>())
            m_field->setText(item->name());
        return m_widget;
    }
    QLineEdit* field() const { return m_field; }

private:
    void commit()
    {
        // The field shows the name the item took (numbered when the typed
        // one was taken, the old one when nothing was typed).
        if (const auto item = m_controller.content().objectAs<DLLibraryItem>()) {
            DLNameFormatter::renameLibraryItem(*item, m_field->text());
            m_field->setText(item->name());
        }
    }
    platform::ObjectController& m_controller;
    QPointer<QWidget> m_widget;
    QPointer<QLineEdit> m_field;
};

// A variable's value as the table shows it, read as the variable's type.
QString variableValueText(const DLVariable& variable)
{
    using platform::formatNumber;
    // Covers the same six numbers that promisedTypes lists for the variables section; a variable
    // of another type shows as empty text.
    switch (variable.type()) {
    case 2:
        return formatNumber(variable.doubleValue());
    case 3:
        return variable.stringValue();
    case 4:
        return variable.boolValue() ? QStringLiteral("YES") : QStringLiteral("NO");
    case 9: {
        const platform::Point p = variable.pointValue();
        return QStringLiteral("%1, %2").arg(formatNumber(p.x), formatNumber(p.y));
    }
    case 10: {
        const platform::Rect r = variable.rectValue();
        return QStringLiteral("%1, %2, %3, %4")
            .arg(formatNumber(r.minX()), formatNumber(r.minY()), formatNumber(r.width()), formatNumber(r.height()));
    }
    case 11: {
        const platform::Size z = variable.sizeValue();
        return QStringLiteral("%1 × %2").arg(formatNumber(z.width), formatNumber(z.height));
    }
    default:
        return QString();
    }
}

// Where a popover points: the row's strip, cut to what the view shows (a
// strip wider than the window ends at the view's visible edges).
Rect popoverAnchor(platform::ui::TableView& view, const Rect& strip)
{
    // A strip from -10000 to 10220 over a view showing 0 to 220 is cut to 0 to 220, so the popover
    // meets the visible edge. If nothing is visible, or the row is scrolled out of sight, the
    // strip is used uncut rather than as an empty rectangle.
    const Rect visible = view.visibleRect();
    const Rect cut = visible.isEmpty() ? strip : strip.intersected(visible);
    return cut.isEmpty() ? strip : cut;
}

} // namespace

// One list per section, in section order; buildSection gives each header's connection source its
// own.
const std::array<std::vector<int>, DLLibrarySectionCount>& DLLibrarySidebarViewController::promisedTypes()
{
    static const std::array<std::vector<int>, DLLibrarySectionCount> types = {
        std::vector<int>{5}, std::vector<int>{6}, std::vector<int>{7}, std::vector<int>{8},
        std::vector<int>{2, 4, 9, 10, 11, 3}};
    return types;
}

DLLibrarySidebarViewController::DLLibrarySidebarViewController()
{
    // Controllers and popovers exist from construction on, but contents are first set in loadView.
    // That is why code using m_contents tests for null and code using m_popovers does not.
    for (auto& controller : m_controllers)
        controller = std::make_shared<platform::ObjectController>();
    for (auto& popover : m_popovers) {
        popover = std::make_unique<platform::ui::Popover>();
        popover->setBehavior(platform::ui::Popover::Behavior::Transient);
        popover->setAppearance(platform::ui::Appearance::Light);
    }
}

DLLibrarySidebarViewController::~DLLibrarySidebarViewController()
{
    // Callbacks are cut off before anything is taken down: the observers go first, then the token
    // that delayed work checks, so neither can enter a half-destroyed controller.
    NRVNotificationCenter::removeObserver(m_observer);
    m_alive.reset();
    // Selection changes while the views go tell no one.
    m_touchBarChanged = nullptr;
    if (!m_touchBarGradientImageName.isEmpty())
        platform::registerImageNamed(m_touchBarGradientImageName, nullptr);
    // The popovers let go of their content views here, because a content such as the name editor
    // deletes its widget itself.
    closeAllPopoversExcept(nullptr);
    for (auto& popover : m_popovers)
        popover->setContentView(nullptr);
    // The lists hold plain pointers to this controller and its data source. They are cleared
    // before the views are deleted, so a list that reloads or loses its selection on the way out
    // calls no one.
    for (auto& view : m_outlineViews)
        if (view) {
            view->setDelegate(nullptr);
            view->setOutlineDataSource(nullptr);
            view->setLibraryViewController(nullptr);
        }
    if (m_variableTableView) {
        m_variableTableView->setDelegate(nullptr);
        m_variableTableView->setDataSource(nullptr);
        if (auto* variables = qobject_cast<DLLibraryTableView*>(m_variableTableView.data()))
            variables->setLibraryViewController(nullptr);
    }
    delete m_view.data();
}

// Set the document before view() is first called. loadView subscribes to this document's
// notifications and hands it to the connection sources and the usage content, and none of that is
// repeated here; only the cached trees are dropped.
void DLLibrarySidebarViewController::setDocument(const std::shared_ptr<DLDocument>& document)
{
    m_document = document;
    forgetCurrentHierarchies();
}

// Builds the views on first use, so a caller that only wants to look at the view also triggers the
// whole set-up.
DLLibrarySidebarSplitView* DLLibrarySidebarViewController::view()
{
    if (!m_view)
        loadView();
    return m_view;
}

// ---- set-up ------------------------------------------------------------------------------------

void DLLibrarySidebarViewController::buildSection(DLLibrarySection section, const QString& title, double y,
                                                  double height)
{
    // Needs m_view to exist already, as it supplies the width and is passed on to the header as
    // the split view to drag.
    const int s = int(section);
    const double width = m_view->bounds().width();
    auto* layoutView = new DLLibrarySectionLayoutView(Rect(0, y, width, height));
    layoutView->setObjectName(title);
    // The 23 points are the header band and its line: a section 120 points high gets a list of 97.
    auto* scroll = new platform::ui::ScrollView(Rect(0, 0, width, height - 23), layoutView);
    scroll->setOverlayScrollers(true);
    platform::ui::TableView* table = nullptr;
    if (section == DLLibrarySection::Variables) {
        auto* variables = new DLLibraryTableView(Rect(0, 0, width, height - 23));
        variables->setIntercellSpacing(platform::Size(0, 0));
        auto name = std::make_unique<platform::ui::TableColumn>(kNameColumn);
        name->setWidth(width);
        name->setEditable(false);
        variables->addTableColumn(std::move(name));
        // The table receives plain pointers to this object as both data source and delegate, so
        // the member has to keep it alive as long as the table uses it.
        m_variablesDataSource = DLVariablesTableDataSource::variablesDataSourceWithController(this);
        variables->setDataSource(m_variablesDataSource.get());
        variables->setDelegate(m_variablesDataSource.get());
        variables->setLibraryViewController(this);
        m_variableTableView = variables;
        table = variables;
    } else {
        auto* outline = new DLLibraryOutlineView(Rect(0, 0, width, height - 23));
        auto name = std::make_unique<platform::ui::TableColumn>(kNameColumn);
        // Leaves a square, as wide as a row is high, for the connection column at the right end.
        name->setWidth(std::max(10.0, width - DLLibraryOutlineView::rowHeightPoints));
        name->setEditable(false);
        name->setDataCell(std::make_unique<DLIconTextFieldCell>());
        outline->addTableColumn(std::move(name));
        auto connection = std::make_unique<platform::ui::TableColumn>(kConnectionColumn);
        connection->setWidth(DLLibraryOutlineView::rowHeightPoints);
        connection->setEditable(false);
        // A pattern cell without an item; willDisplayCell fills it in for each row before it is
        // drawn.
        connection->setDataCell(std::make_unique<DLConnectionSourceCell>(nullptr, document()));
        outline->addTableColumn(std::move(connection));
        outline->setAllowsMultipleSelection(true);
        outline->setOutlineDataSource(m_outlineDataSource.get());
        outline->setDelegate(this);
        outline->setLibraryViewController(this);
        // Until this assignment sectionOfView does not know the outline and answers -1, so
        // questions it asks while being set up are answered with no children.
        m_outlineViews[std::size_t(s)] = outline;
        table = outline;
    }
    table->setObjectName(title);
    // The table goes into the scroll view before the layout view gets it, because setScrollView at
    // once fits the columns of whatever document view it finds.
    scroll->setDocumentView(table);
    layoutView->setScrollView(scroll);
    // A click can only close the section's popover, when it lands below the rows. Opening one is
    // left to the double click.
    table->setAction([this](platform::ui::TableView& sender) { deselectInTableView(sender); });
    table->setDoubleAction([this](platform::ui::TableView& sender) { editItemFromTableView(sender); });

    // The header band: title, add button, the section's connection source.
    const double hh = DLLibrarySidebarSplitView::headerHeight;
    auto* header = new DLHeaderButton(Rect(0, height - hh, width, hh), layoutView);
    header->cell()->setTitle(title);
    // A header moves the divider above its section, so section 3 gets divider 2. The first section
    // has no divider above it and is marked as not draggable.
    header->setIndex(s > 0 ? s - 1 : 0);
    header->setIsDraggable(s > 0);
    header->setSplitView(m_view);
    if (s == 0)
        header->cell()->setEnabled(true);
    m_headers[std::size_t(s)] = header;
    // Both controls sit at the right end: in a band 220 points wide the add button covers 176 to
    // 194 and the connection source 198 to 220. The flexible left margin keeps them there when the
    // band gets wider.
    auto* add = new platform::ui::Control(Rect(width - 2 * hh, 2, hh - 4, hh - 4), header);
    add->setObjectName(QStringLiteral("add"));
    add->setCell(std::make_unique<platform::ui::ButtonCell>(platform::ui::ButtonType::Push, QStringLiteral("+")));
    add->setAutoresizingMask(platform::ui::Autoresizing::MinXMargin);
    // Dropping the last letter turns the plural title into the singular, "Colors" into "Add
    // Color". A title whose plural is formed in another way would read wrongly here.
    add->setToolTip(QStringLiteral("Add %1").arg(title.chopped(1)));
    add->setAction([this, section](platform::ui::Control&) { addNewItem(section); });
    auto* source = new DLConnectionSourceView(Rect(width - hh, 0, hh, hh), header);
    source->setAutoresizingMask(platform::ui::Autoresizing::MinXMargin);
    source->setDocument(document());
    source->setPromisedTypes(promisedTypes()[std::size_t(s)]);
    m_connectionSources[std::size_t(s)] = source;

    m_view->addSubview(layoutView);
}

void DLLibrarySidebarViewController::loadView()
{
    if (m_view)
        return;
    // Only a starting size: five sections begin at 120 points each, and the split view shares out
    // later changes.
    const double width = 220, height = 600;
    m_view = new DLLibrarySidebarSplitView(Rect(0, 0, width, height));
    m_view->setObjectName(QStringLiteral("librarySidebar"));
    const double each = height / DLLibrarySectionCount;
    for (int s = 0; s < DLLibrarySectionCount; ++s)
        buildSection(DLLibrarySection(s), kSectionTitles[std::size_t(s)], each * s, each);
    // Done once all sections are in, so that the first saved heights cover the complete stack.
    m_view->adjustSubviews();
    for (auto& outline : m_outlineViews)
        outline->awakeFromNib();
    if (auto* variables = qobject_cast<DLLibraryTableView*>(m_variableTableView.data()))
        variables->awakeFromNib();
    reloadVariablesKeepingSelection();

    // The cast works because the first popover kinds have the same numbers as the sections. The
    // rest of the class depends on it too whenever it writes m_popovers[s].
    for (int k = 0; k < DLLibrarySectionCount; ++k)
        setPopoverContent(PopoverKind(k), std::make_shared<DLLibraryItemNameEditor>(*m_controllers[std::size_t(k)]));
    auto usage = std::make_shared<DLUsageViewController>();
    usage->setDocument(document());
    usage->setPopover(m_popovers[UsagePopover].get());
    setPopoverContent(UsagePopover, usage);
    // Comes after the name editors, so that a content it sets takes the place of the one already
    // there.
    DLInstallLibraryItemEditors(*this);

    // These three observers hear only this document; if there is none when the view loads, they
    // are not registered. The request to close popovers further down is heard from any sender.
    if (const auto doc = document()) {
        const ObjectPtr object = doc;
        NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLDocumentDidChangeNotification"), object,
                                           [this](const NRVNotification& n) {
                                               if (auto changes = n.userInfo.value(QStringLiteral("changes"))
                                                                      .objectAs<DLDocumentChanges>())
                                                   documentDidChange(*changes);
                                           });
        NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLEditLibraryItemNotification"), object,
                                           [this](const NRVNotification& n) {
                                               editItemAfterItWasAddedToLibrary(
                                                   n.userInfo.value(QStringLiteral("item")).objectAs<DLLibraryItem>());
                                           });
        NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLSelectLibraryItemNotification"), object,
                                           [this](const NRVNotification& n) {
                                               const Value edit = n.userInfo.value(QStringLiteral("edit"));
                                               // A notification that does not say whether to edit
                                               // only selects the item.
                                               selectLibraryItem(
                                                   n.userInfo.value(QStringLiteral("item")).objectAs<DLLibraryItem>(),
                                                   edit.isNull() ? false : edit.toBool());
                                           });
    }
    NRVNotificationCenter::addGlobalObserver(m_observer, QStringLiteral("DLClosePopoversNotification"),
                                             [this](const NRVNotification&) { closePopoversNotificationReceived(); });
    // Brings the stored selections, the controllers and the touch bar in line with the lists as
    // they now stand.
    updateSelectionForAllTableViews();
}

// ---- sections ------------------------------------------------------------------------------------

DLLibraryOutlineView* DLLibrarySidebarViewController::outlineView(DLLibrarySection section) const
{
    // Null for the variables section, which is a plain table, and for numbers out of range. Loops
    // over all sections count on this to skip it.
    const int s = int(section);
    return s >= 0 && s < DLLibraryOutlineSectionCount ? m_outlineViews[std::size_t(s)].data() : nullptr;
}

platform::ui::TableView* DLLibrarySidebarViewController::tableViewOfSection(DLLibrarySection section) const
{
    if (section == DLLibrarySection::Variables)
        return m_variableTableView;
    return outlineView(section);
}

// Compares addresses, so a view that belongs to no section, or is not stored yet, gives -1.
// Callers treat that as nothing to do.
int DLLibrarySidebarViewController::sectionOfView(const platform::ui::TableView& view) const
{
    for (int s = 0; s < DLLibrarySectionCount; ++s)
        if (tableViewOfSection(DLLibrarySection(s)) == &view)
            return s;
    return -1;
}

// Matches the exact class: an object of a derived class gives -1, as null does. A result of 0 or
// more therefore also proves that the item is not null, which callers rely on before they use it.
int DLLibrarySidebarViewController::sectionOfItem(const DLLibraryItem* item)
{
    if (!item)
        return -1;
    const platform::ClassInfo& info = item->classInfo();
    if (&info == &DLColor::staticClassInfo())
        return int(DLLibrarySection::Colors);
    if (&info == &DLGradient::staticClassInfo())
        return int(DLLibrarySection::Gradients);
    if (&info == &DLShadow::staticClassInfo())
        return int(DLLibrarySection::Shadows);
    if (&info == &DLImage::staticClassInfo())
        return int(DLLibrarySection::Images);
    if (&info == &DLVariable::staticClassInfo())
        return int(DLLibrarySection::Variables);
    return -1;
}

// Builds a new list in library order on each call, and an empty one without a document or library.
// For colours this order need not be the order of the rows, since they are shown as a tree.
DLLibraryItemList DLLibrarySidebarViewController::libraryList(DLLibrarySection section) const
{
    const auto doc = document();
    if (!doc || !doc->library())
        return {};
    const DLLibrary& library = *doc->library();
    switch (section) {
    case DLLibrarySection::Colors:
        return asItems(library.colors());
    case DLLibrarySection::Gradients:
        return asItems(library.gradients());
    case DLLibrarySection::Shadows:
        return asItems(library.shadows());
    case DLLibrarySection::Images:
        return asItems(library.images());
    case DLLibrarySection::Variables:
        return asItems(library.variables());
    }
    return {};
}

DLLibraryItemList DLLibrarySidebarViewController::itemsForTableView(const platform::ui::TableView& view) const
{
    const int s = sectionOfView(view);
    return s < 0 ? DLLibraryItemList() : libraryList(DLLibrarySection(s));
}

// Built on first demand and then kept, so that an outline asking for counts and children one by
// one gets answers from the same tree. The reference is good only until forgetCurrentHierarchies
// runs.
const DLLibraryHierarchy& DLLibrarySidebarViewController::currentHierarchy(DLLibrarySection section)
{
    auto& slot = m_currentHierarchies[std::size_t(section)];
    if (!slot)
        slot = DLLibraryHierarchy::fromArray(libraryList(section));
    return *slot;
}

void DLLibrarySidebarViewController::forgetCurrentHierarchies()
{
    for (auto& h : m_currentHierarchies)
        h.reset();
}

// ---- popovers -------------------------------------------------------------------------------------

void DLLibrarySidebarViewController::setPopoverContent(PopoverKind kind, std::shared_ptr<DLLibraryPopoverContent> content)
{
    // The popover is closed and emptied before the assignment, because replacing the content may
    // destroy the old one together with the widget the popover was showing.
    m_popovers[kind]->close();
    m_popovers[kind]->setContentView(nullptr);
    m_contents[kind] = std::move(content);
    if (m_contents[kind])
        m_popovers[kind]->setContentView(m_contents[kind]->contentView());
}

// Null keeps none, which closes them all.
void DLLibrarySidebarViewController::closeAllPopoversExcept(platform::ui::Popover* keep)
{
    for (auto& popover : m_popovers)
        if (popover.get() != keep && popover->isShown())
            popover->close();
}

void DLLibrarySidebarViewController::closePopoversNotificationReceived()
{
    platform::ui::Popover* keep = nullptr;
    // A variable popover that reports an error survives only this request. Selecting something
    // else or removing items still closes it through closeAllPopoversExcept.
    if (m_contents[VariablePopover] && m_contents[VariablePopover]->hasError())
        keep = m_popovers[VariablePopover].get();
    closeAllPopoversExcept(keep);
}

// Points at the selected row of the view, not at a given item, so the caller has to select first.
// Without a selection nothing opens.
void DLLibrarySidebarViewController::showPopover(platform::ui::Popover& popover, platform::ui::TableView& view)
{
    const qsizetype row = view.selectedRow();
    if (row < 0)
        return;
    // Refresh the content for the item it now shows.
    for (int k = 0; k < popoverCount; ++k)
        if (m_popovers[k].get() == &popover && m_contents[k])
            m_contents[k]->contentView();
    const Rect r = view.rectOfRow(row);
    // Widens the row far past both sides and thins it to a line through its middle: a row 20
    // points high loses 9.99 above and below and keeps 0.02. popoverAnchor then cuts the sides
    // back to the visible part.
    const Rect anchor = popoverAnchor(view, r.insetBy(-10000, r.height() / 2 - 0.01));
    popover.showRelativeToRect(anchor, &view, platform::ui::RectEdge::MaxX);
}

// The item only decides which section's popover opens. The row comes from the selection, so the
// item should already be the selected one.
void DLLibrarySidebarViewController::editItem(const ItemPtr& item)
{
    m_popovers[UsagePopover]->close();
    const int s = sectionOfItem(item.get());
    if (s < 0)
        return;
    if (platform::ui::TableView* view = tableViewOfSection(DLLibrarySection(s)))
        showPopover(*m_popovers[s], *view);
}

void DLLibrarySidebarViewController::editItemFromTableView(platform::ui::TableView& view)
{
    const int s = sectionOfView(view);
    if (s < 0)
        return;
    // No selected row means that the double click hit empty space.
    if (view.selectedRow() < 0) {
        // A double click on empty space adds an item to the section.
        std::weak_ptr<int> alive = m_alive;
        QPointer<platform::ui::TableView> target = &view;
        // Taken now, as the pointer may have moved on by the time the delayed work runs.
        const platform::Point mouse = view.mousePosition();
        // The token is tested before any member is used, since the controller may be gone after
        // the delay. The table is guarded separately because it can go on its own.
        platform::currentExecutor().postAfter(0.2, [this, alive, s, target, mouse] {
            if (alive.expired())
                return;
            if (s == int(DLLibrarySection::Variables)) {
                if (target)
                    addNewVariable(target, mouse);
                return;
            }
            addNewItem(DLLibrarySection(s));
        });
        return;
    }
    // Colours are read from the stored selection and do nothing unless exactly one is selected.
    // The other sections read their controller, which is empty for none or several, and in that
    // case only the usage popover is closed.
    if (s == int(DLLibrarySection::Colors)) {
        if (m_selected[std::size_t(s)].size() == 1)
            editItem(m_selected[std::size_t(s)].front());
        return;
    }
    const ItemPtr content = m_controllers[std::size_t(s)]->content().objectAs<DLLibraryItem>();
    if (!content) {
        m_popovers[UsagePopover]->close();
        return;
    }
    editItem(content);
}

void DLLibrarySidebarViewController::deselectInTableView(platform::ui::TableView& view)
{
    const int s = sectionOfView(view);
    if (s < 0)
        return;
    // A point outside the rows closes this section's popover and leaves the others alone.
    const qsizetype row = view.rowAtPoint(view.mousePosition());
    if (row < 0 || row >= view.numberOfRows())
        m_popovers[s]->close();
}

// ---- selection --------------------------------------------------------------------------------------

void DLLibrarySidebarViewController::updateSelectionForAllTableViews()
{
    for (int s = 0; s < DLLibrarySectionCount; ++s)
        if (platform::ui::TableView* view = tableViewOfSection(DLLibrarySection(s)))
            updateSelectionForTableView(*view);
}

void DLLibrarySidebarViewController::updateSelectionForTableView(platform::ui::TableView& view)
{
    const int s = sectionOfView(view);
    if (s < 0)
        return;
    DLLibraryItemList items;
    if (s == int(DLLibrarySection::Variables)) {
        const DLLibraryItemList variables = libraryList(DLLibrarySection::Variables);
        // Rows past the end are dropped, because the table may still have rows selected that the
        // library has already lost.
        for (qsizetype r : view.selectedRowIndexes())
            if (r < qsizetype(variables.size()))
                items.push_back(variables[std::size_t(r)]);
    } else {
        // The cast holds: a view that sectionOfView places in a section other than the variables
        // was found among the outlines.
        auto& outline = static_cast<DLLibraryOutlineView&>(view);
        for (qsizetype r : view.selectedRowIndexes()) {
            // The outline is asked for the item, since its row number depends on which groups are
            // open and is no index into the library's list.
            ItemPtr item = std::dynamic_pointer_cast<DLLibraryItem>(outline.itemAtRow(r));
            DL_SOFT_ASSERT(item, QStringLiteral("Selected row %1 of the %2 section no longer exists")
                                     .arg(r)
                                     .arg(kSectionTitles[std::size_t(s)]));
            if (item)
                items.push_back(item);
        }
    }
    setSelectedItems(DLLibrarySection(s), std::move(items));
}

void DLLibrarySidebarViewController::setSelectedItems(DLLibrarySection section, DLLibraryItemList items)
{
    const std::size_t s = std::size_t(section);
    // Stored before setSelectedItem runs, because that call can set off selection changes in other
    // sections, which come back through this method for their own entries.
    m_selected[s] = std::move(items);
    const ItemPtr single = m_selected[s].size() == 1 ? m_selected[s].front() : nullptr;
    setSelectedItem(single);
    // The controller holds an item only for a single selection. With two colours selected it is
    // emptied, while m_selected still lists both for the touch bar and for removal.
    m_controllers[s]->setContent(single ? Value(ObjectPtr(single)) : Value());
    updateTouchBarForSelection();
}

void DLLibrarySidebarViewController::setSelectedItem(const ItemPtr& item)
{
    // Clearing another list reports its selection as empty, which leads back here with null and
    // would close the popover just kept. The flag stops that, while setSelectedItems still empties
    // the other section's stored items and controller.
    if (m_isCleaningSelection)
        return;
    const int s = sectionOfItem(item.get());
    platform::ui::TableView* itemView = s >= 0 ? tableViewOfSection(DLLibrarySection(s)) : nullptr;
    platform::ui::Popover* keep = s >= 0 ? m_popovers[s].get() : nullptr;
    platform::ui::Popover& usage = *m_popovers[UsagePopover];
    // An open usage popover follows the selection to the new item instead of giving way to the
    // section's own popover.
    if (item && usage.isShown()) {
        keep = &usage;
        if (auto& content = m_contents[UsagePopover]) {
            content->setItemToInspect(item);
            // Held open while it moves to the new row and the others close; released again below
            // once that is done.
            content->setIsForcedToRemainOpen(true);
        }
        if (itemView)
            showPopover(usage, *itemView);
    }
    // With no single item there is nothing to keep, so selecting none or several closes them all.
    closeAllPopoversExcept(keep);
    if (usage.isShown())
        if (auto& content = m_contents[UsagePopover])
            content->setIsForcedToRemainOpen(false);

    for (int k = 0; k < DLLibrarySectionCount; ++k) {
        platform::ui::TableView* view = tableViewOfSection(DLLibrarySection(k));
        // The item's own list keeps its selection, and so does the one with the keyboard focus.
        // When there is no single item, as with two colours selected, the focus alone spares a
        // list.
        if (!view || view == itemView || view->hasFocus())
            continue;
        m_isCleaningSelection = true;
        // The guard lives for one turn of the loop, so the flag is set only during the call below
        // and is cleared even if that throws.
        const platform::ScopeGuard done([this] { m_isCleaningSelection = false; });
        view->selectRowIndexes(IndexSet(), false);
    }

    if (!item || !itemView || !keep)
        return;
    qsizetype row = -1;
    // Colours form a tree whose rows differ from the library's order, so the outline's selected
    // row is used. In the other sections the place in the list is the row.
    if (s == int(DLLibrarySection::Colors)) {
        row = itemView->selectedRow();
    } else {
        const DLLibraryItemList list = libraryList(DLLibrarySection(s));
        const auto it = std::find(list.begin(), list.end(), item);
        row = it == list.end() ? -1 : qsizetype(it - list.begin());
    }
    if (row < 0)
        return;
    const Rect r = itemView->rectOfRow(row);
    // A popover that is already open moves to the new row; this method does not open a section's
    // popover that was closed.
    if (r.isEmpty() || !keep->isShown())
        return;
    keep->showRelativeToRect(popoverAnchor(*itemView, r.insetBy(0, r.height() / 2 - 0.01)), itemView,
                             platform::ui::RectEdge::MaxX);
}

void DLLibrarySidebarViewController::selectLastRowInTableView(platform::ui::TableView& view)
{
    // An empty table gives -1 here and is left as it is.
    const qsizetype last = view.numberOfRows() - 1;
    if (last < 0)
        return;
    view.selectRowIndexes(IndexSet{last}, false);
    view.scrollRowToVisible(last);
}

void DLLibrarySidebarViewController::selectLastRowAndShowPopover(platform::ui::TableView& view,
                                                                 platform::ui::Popover& popover)
{
    const qsizetype last = view.numberOfRows() - 1;
    if (last >= 0)
        view.selectRowIndexes(IndexSet{last}, false);
    selectLastRowInTableView(view);
    // Comes after the selection, because showPopover reads the selected row and does nothing
    // without one.
    showPopover(popover, view);
}

void DLLibrarySidebarViewController::selectLibraryItem(const ItemPtr& item, bool edit)
{
    const int s = sectionOfItem(item.get());
    if (s < 0)
        return;
    platform::ui::TableView* view = tableViewOfSection(DLLibrarySection(s));
    if (!view)
        return;
    DLLibraryItemList list = libraryList(DLLibrarySection(s));
    // Puts the colours in the order of the rows when all groups are open: a parent, then its
    // children, then the next parent. With A holding A1, followed by B, the rows are 0, 1 and 2.
    if (s == int(DLLibrarySection::Colors)) {
        DLLibrary::List<DLColor> colors;
        for (const ItemPtr& c : list)
            colors.push_back(std::static_pointer_cast<DLColor>(c));
        list = asItems(DLLibrary::colorsInPreorder(colors));
    }
    qsizetype row = -1;
    // The very same object wins. Only if it is not in the list does an equivalent one count, so a
    // lookalike earlier in the list cannot take its place.
    if (const auto it = std::find(list.begin(), list.end(), item); it != list.end())
        row = qsizetype(it - list.begin());
    else if (const auto eq = std::find_if(list.begin(), list.end(),
                                          [&](const ItemPtr& other) { return other->isEquivalentTo(*item); });
             eq != list.end())
        row = qsizetype(eq - list.begin());
    if (row < 0)
        return;
    // Selected before editing, as editItem shows its popover at the selected row.
    view->selectRowIndexes(IndexSet{row}, false);
    if (edit)
        editItem(item);
}

void DLLibrarySidebarViewController::editItemAfterItWasAddedToLibrary(const ItemPtr& item)
{
    const int s = sectionOfItem(item.get());
    // Unlike the other methods here, this one treats a null or unknown item as an error and throws
    // instead of returning.
    if (s < 0)
        throw platform::PreconditionFailure(QStringLiteral("Popover must not be nil"));
    platform::ui::TableView* view = tableViewOfSection(DLLibrarySection(s));
    if (!view)
        return;
    QPointer<platform::ui::TableView> target = view;
    std::weak_ptr<int> alive = m_alive;
    // Opens the popover on the last row without looking for the item, which is right only while
    // new items are added at the end. Both checks come before m_popovers is touched.
    platform::currentExecutor().postAfter(editDelaySeconds, [this, alive, target, s] {
        if (!alive.expired() && target)
            selectLastRowAndShowPopover(*target, *m_popovers[s]);
    });
    view->setFocus(Qt::OtherFocusReason);
}

// ---- refresh -------------------------------------------------------------------------------------------

void DLLibrarySidebarViewController::documentDidChange(const DLDocumentChanges& changes)
{
    // Before the view is loaded there is nothing to refresh; the lists read the library when they
    // are built. The steps below run in order, so rows exist for new items before single rows are
    // reloaded.
    if (!m_view)
        return;
    // 1. Structure.
    if (!changes.libraryClassesWithChangedStructure().isEmpty() || changes.libraryChangedColorsHierarchy()) {
        // The trees shown from now on follow the new lists.
        forgetCurrentHierarchies();
        std::vector<DLLibrarySection> sections;
        const auto& classes = changes.libraryClassesWithChangedStructure();
        auto listed = [&](const platform::ClassInfo& info) { return classes.contains(info.name()); };
        // Moving a colour to another parent changes no list of items, so a change of the hierarchy
        // is enough to reload the colours.
        if (listed(DLColor::staticClassInfo()) || changes.libraryChangedColorsHierarchy())
            sections.push_back(DLLibrarySection::Colors);
        if (listed(DLGradient::staticClassInfo()))
            sections.push_back(DLLibrarySection::Gradients);
        if (listed(DLShadow::staticClassInfo()))
            sections.push_back(DLLibrarySection::Shadows);
        if (listed(DLImage::staticClassInfo()))
            sections.push_back(DLLibrarySection::Images);
        if (listed(DLVariable::staticClassInfo()))
            sections.push_back(DLLibrarySection::Variables);
        // The cached trees were dropped above because the outlines ask for children during this
        // call and would otherwise be given the old ones.
        reloadOutlineViewsOfSections(sections);
    }
    // 2. Usage.
    if (changes.libraryChangedUsageStructure()) {
        reloadVariablesKeepingSelection();
        for (auto& outline : m_outlineViews)
            reloadVisibleItemsInOutlineView(*outline);
        // Makes the variables table lay its rows out again.
        const Rect f = m_variableTableView->frame();
        m_variableTableView->setFrame(Rect(f.minX(), f.minY() + 1, f.width(), f.height()));
        m_variableTableView->setFrame(f);
    }
    // 3. Names and values.
    DLLibraryItemList changed;
    for (const auto& item : changes.libraryItemsWithChangedName())
        changed.push_back(item);
    // An item that has both a new name and a new value is already listed and is not added again.
    for (const auto& item : changes.libraryItemsWithChangedValue())
        if (std::find(changed.begin(), changed.end(), item) == changed.end())
            changed.push_back(item);
    if (!changed.empty()) {
        std::array<IndexSet, DLLibrarySectionCount> rows;
        std::array<DLLibraryItemList, DLLibrarySectionCount> lists;
        // Starts after the colours, whose rows cannot be found from a list. Their entry stays
        // empty, and the outline is asked for their rows further down.
        for (int s = 1; s < DLLibrarySectionCount; ++s)
            lists[std::size_t(s)] = libraryList(DLLibrarySection(s));
        for (const ItemPtr& item : changed) {
            const int s = sectionOfItem(item.get());
            // Leaves out the colours (0) and items that belong to no section (-1).
            if (s <= 0)
                continue;
            const auto& list = lists[std::size_t(s)];
            if (const auto it = std::find(list.begin(), list.end(), item); it != list.end())
                rows[std::size_t(s)].add(qsizetype(it - list.begin()));
        }
        if (auto* colors = outlineView(DLLibrarySection::Colors)) {
            IndexSet colorRows;
            for (const ItemPtr& item : changed)
                if (sectionOfItem(item.get()) == int(DLLibrarySection::Colors))
                    colorRows.add(colors->rowForItem(item));
            reloadTableView(*colors, colorRows);
        }
        for (int s = 1; s < DLLibrarySectionCount; ++s)
            if (platform::ui::TableView* view = tableViewOfSection(DLLibrarySection(s)))
                reloadTableView(*view, rows[std::size_t(s)]);
    }
    // 4. Style-class mode.
    if (changes.looksmithModeDidChange()) {
        for (auto& source : m_connectionSources)
            source->setNeedsDisplay();
        for (auto& outline : m_outlineViews)
            outline->reloadData();
        reloadVariablesKeepingSelection();
    }
}

void DLLibrarySidebarViewController::reloadOutlineViewsOfSections(const std::vector<DLLibrarySection>& sections)
{
    platform::Clock& clock = platform::currentClock();
    const double now = clock.timeIntervalSinceReferenceDate();
    // Only a change that comes at least the interval after the last one is animated. In a quick
    // series the later ones are plain reloads, so edits are not animated one on top of another.
    const bool animate = !(now < m_libraryStructureLastChanged + structureAnimationInterval);
    for (DLLibrarySection section : sections) {
        DLLibraryOutlineView* outline = outlineView(section);
        // The variables section has no outline and is skipped here; it is handled after the loop.
        if (!outline)
            continue;
        if (!animate) {
            outline->reloadData();
            continue;
        }
        outline->beginUpdates();
        // Ends the update at the close of each turn, also when an exception is thrown, but only if
        // it is still open, so a call that has ended it already is not followed by a second end.
        const platform::ScopeGuard close([outline] {
            if (outline->isBeingUpdated())
                outline->endUpdates();
        });
        libraryStructureDidChangeHandleOutlineView(*outline);
    }
    // The reload keeps its selection changes quiet, so the selected variables have to be read
    // again by hand afterwards.
    if (std::find(sections.begin(), sections.end(), DLLibrarySection::Variables) != sections.end()) {
        reloadVariablesKeepingSelection();
        updateSelectionForTableView(*m_variableTableView);
    }
    // The clock is read again because the interval counts from the end of the reload, not from its
    // start.
    m_libraryStructureLastChanged = clock.timeIntervalSinceReferenceDate();
}

void DLLibrarySidebarViewController::libraryStructureDidChangeHandleOutlineView(DLLibraryOutlineView& view)
{
    const int s = sectionOfView(view);
    if (s < 0 || s >= DLLibraryOutlineSectionCount)
        return;
    const DLLibraryItemList fresh = libraryList(DLLibrarySection(s));
    // Works out the steps from the items last stored by syncCachedContentHierarchiesForOutlineView
    // to the present ones. The stored state has to match what the outline shows, or the steps
    // would name the wrong rows.
    const auto edits = libraryOutlineEdits(m_oldItems[std::size_t(s)], m_oldHierarchies[std::size_t(s)], fresh);
    view.applyLibraryEdits(edits);
}

void DLLibrarySidebarViewController::syncCachedContentHierarchiesForOutlineView(DLLibraryOutlineView& view)
{
    const int s = sectionOfView(view);
    if (s < 0 || s >= DLLibraryOutlineSectionCount)
        return;
    // These copies describe what the outline has shown and serve the comparison alone. The data
    // source methods answer from m_currentHierarchies, which is kept apart so that it can move on
    // to the new lists first.
    m_oldItems[std::size_t(s)] = libraryList(DLLibrarySection(s));
    m_oldHierarchies[std::size_t(s)] = DLLibraryHierarchy::fromArray(m_oldItems[std::size_t(s)]);
}

void DLLibrarySidebarViewController::reloadVisibleItemsInOutlineView(DLLibraryOutlineView& view)
{
    // With an empty visible rectangle the whole bounds are used, so that a list that is not on
    // show is refreshed too.
    const platform::Range rows = view.rowsInRect(view.visibleRect().isEmpty() ? view.bounds() : view.visibleRect());
    // The items are gathered before the first reload, since reloading one may shift the row
    // numbers of those after it.
    std::vector<ObjectPtr> items;
    for (qsizetype r = rows.location; r < rows.end() && r < view.numberOfRows(); ++r)
        items.push_back(view.itemAtRow(r));
    for (const ObjectPtr& item : items)
        view.reloadItem(item);
}

void DLLibrarySidebarViewController::reloadTableView(platform::ui::TableView& view, const IndexSet& rows)
{
    if (rows.isEmpty())
        return;
    // Outline rows all have the row height: only the table's rows may
    // change theirs.
    if (!dynamic_cast<platform::ui::OutlineView*>(&view))
        view.noteHeightOfRowsWithIndexesChanged(rows);
    IndexSet columns;
    for (qsizetype c = 0; c < qsizetype(view.tableColumns().size()); ++c)
        columns.add(c);
    view.reloadDataForRowIndexes(rows, columns);
}

void DLLibrarySidebarViewController::reloadVariablesKeepingSelection()
{
    if (!m_variableTableView)
        return;
    // Reloading may report the selection as changed. Acting on that would close popovers and clear
    // the other lists although the user has selected nothing, so selectionDidChange ignores this
    // table until the guard resets the flag.
    m_ignoreVariableSelectionChange = true;
    const platform::ScopeGuard done([this] { m_ignoreVariableSelectionChange = false; });
    m_variableTableView->reloadDataAndPreserveSelection();
}

// ---- adding and removing ---------------------------------------------------------------------------------

std::shared_ptr<DLLibraryItem> DLLibrarySidebarViewController::addNewItem(DLLibrarySection section)
{
    const auto doc = document();
    if (!doc || !doc->library())
        return nullptr;
    const int s = int(section);
    // Popovers of other sections close, while this section's may stay open and is shown again for
    // the new item.
    closeAllPopoversExcept(m_popovers[s].get());
    DLLibrary& library = *doc->library();
    ItemPtr item;
    switch (section) {
    case DLLibrarySection::Colors:
        item = library.addColorWithName(QStringLiteral("Color"), platform::Color::colorWithHue(m_newColorHue, 0.6, 0.8));
        // The sum is taken to single precision before the modulo, so the
        // sixth colour's hue is 0.09000003.
        m_newColorHue = double(std::fmod(float(m_newColorHue + 0.218), 1.0f));
        break;
    case DLLibrarySection::Gradients:
        item = library.addGradientWithName(QStringLiteral("Gradient"), library.blackColor(), library.whiteColor());
        break;
    case DLLibrarySection::Shadows:
        item = library.addShadowWithName(QStringLiteral("Shadow"), library.blackColor(), 3, -3, 5, 1);
        break;
    case DLLibrarySection::Images:
        item = library.addImageWithName(QStringLiteral("Image"));
        break;
    case DLLibrarySection::Variables:
        item = library.addVariableWithName(DLVariable::defaultNameFromKind(0), 0);
        break;
    }
    // The item is returned at once and its popover follows after the delay, on the last row.
    // Without a view the item is still added and nothing is shown.
    if (platform::ui::TableView* view = tableViewOfSection(section)) {
        QPointer<platform::ui::TableView> target = view;
        std::weak_ptr<int> alive = m_alive;
        platform::currentExecutor().postAfter(editDelaySeconds, [this, alive, target, s] {
            if (!alive.expired() && target)
                selectLastRowAndShowPopover(*target, *m_popovers[s]);
        });
    }
    return item;
}

void DLLibrarySidebarViewController::removeItemFromTableView(platform::ui::TableView& view)
{
    const int s = sectionOfView(view);
    if (s < 0)
        return;
    // A copy, because removing items changes the selection, which replaces m_selected while the
    // loop below is still running.
    const DLLibraryItemList items = m_selected[std::size_t(s)];
    if (items.empty())
        return;
    // Closed first, so that no popover is left showing an item that is about to go.
    closeAllPopoversExcept(nullptr);
    // A handler takes over the removal completely; the library is not touched here in that case.
    if (m_removeItemsHandler) {
        m_removeItemsHandler(items);
        return;
    }
    const auto doc = document();
    if (!doc || !doc->library())
        return;
    doc->beginChanges();
    // Pairs with beginChanges even if a removal throws, and makes the removal of several items one
    // group of changes.
    const platform::ScopeGuard close([&] { doc->endChanges(); });
    for (const ItemPtr& item : items)
        doc->library()->removeLibraryItem(item);
}

// ---- delegate and data sources ---------------------------------------------------------------------------------

void DLLibrarySidebarViewController::willDisplayCell(platform::ui::TableView& table, platform::ui::Cell& cell,
                                                     platform::ui::TableColumn*, qsizetype row)
{
    // Cells of a table that is not a library outline are left as they are.
    auto* outline = dynamic_cast<DLLibraryOutlineView*>(&table);
    if (!outline)
        return;
    const ItemPtr item = std::dynamic_pointer_cast<DLLibraryItem>(outline->itemAtRow(row));
    if (!item)
        return;
    if (auto* icon = dynamic_cast<DLIconTextFieldCell*>(&cell))
        icon->setImage(item->thumbnail());
    // The same cell is used for one row after another, so it is replaced as a whole and each state
    // is set again; otherwise a row would show what the row before it left behind.
    if (auto* connection = dynamic_cast<DLConnectionSourceCell*>(&cell)) {
        *connection = DLConnectionSourceCell(item, document());
        connection->setIsConnected(item->numberOfUses() > 0 || item->usage() == DLLibraryItem::UsageStyleClass);
        const Rect r = outline->rectOfRow(row);
        // The square at the row's right end: in a row 220 points wide and 20 high it covers 200 to
        // 220, and only there does the pointer count as hovering.
        const Rect hot(r.minX() + r.width() - r.height(), r.minY(), r.height(), r.height());
        connection->setIsHovered(hot.containsPoint(outline->mousePosition()));
        connection->setIsSelected(outline->isRowSelected(row));
    }
}

bool DLLibrarySidebarViewController::shouldTrackCell(platform::ui::TableView&, platform::ui::Cell& cell,
                                                     platform::ui::TableColumn*, qsizetype)
{
    // Only the connection cell follows the mouse itself, which lets a connection be dragged out of
    // it.
    return dynamic_cast<const DLConnectionSourceCell*>(&cell) != nullptr;
}

void DLLibrarySidebarViewController::selectionDidChange(platform::ui::TableView& table)
{
    if (&table == m_variableTableView && m_ignoreVariableSelectionChange)
        return;
    updateSelectionForTableView(table);
}

qsizetype DLLibrarySidebarViewController::numberOfChildrenOfItem(platform::ui::OutlineView& outline,
                                                                 const ObjectPtr& item)
{
    const int s = sectionOfView(outline);
    if (s < 0)
        return 0;
    // A null item asks for the top level; the cast passes null on to the hierarchy unchanged.
    const auto* kids = currentHierarchy(DLLibrarySection(s)).childrenOfItem(dynamic_cast<DLLibraryItem*>(item.get()));
    return kids ? qsizetype(kids->size()) : 0;
}

ObjectPtr DLLibrarySidebarViewController::childOfItem(platform::ui::OutlineView& outline, qsizetype index,
                                                      const ObjectPtr& item)
{
    const int s = sectionOfView(outline);
    if (s < 0)
        return nullptr;
    const auto* kids = currentHierarchy(DLLibrarySection(s)).childrenOfItem(dynamic_cast<DLLibraryItem*>(item.get()));
    // An index past the end gives null, as an outline may still ask by an old count.
    return kids && index >= 0 && index < qsizetype(kids->size()) ? ObjectPtr((*kids)[std::size_t(index)]) : nullptr;
}

bool DLLibrarySidebarViewController::isItemExpandable(platform::ui::OutlineView& outline, const ObjectPtr& item)
{
    return numberOfChildrenOfItem(outline, item) > 0;
}

Value DLLibrarySidebarViewController::objectValueForTableColumn(platform::ui::OutlineView&,
                                                                platform::ui::TableColumn* column,
                                                                const ObjectPtr& item)
{
    const auto libraryItem = std::dynamic_pointer_cast<DLLibraryItem>(item);
    // The connection column has no value of its own, since willDisplayCell gives its cell the
    // whole item.
    if (!libraryItem || !column || column->identifier() != kNameColumn)
        return Value();
    return Value(libraryItem->name());
}

void DLLibrarySidebarViewController::setObjectValue(platform::ui::OutlineView&, const Value& value,
                                                    platform::ui::TableColumn* column, const ObjectPtr& item)
{
    const auto libraryItem = std::dynamic_pointer_cast<DLLibraryItem>(item);
    // Renaming goes through the same formatter as the name editor, so a name already taken is
    // treated alike in both places.
    if (libraryItem && column && column->identifier() == kNameColumn)
        DLNameFormatter::renameLibraryItem(*libraryItem, value.toString());
}

qsizetype DLLibrarySidebarViewController::numberOfRowsInTableView(platform::ui::TableView& table)
{
    return qsizetype(itemsForTableView(table).size());
}

Value DLLibrarySidebarViewController::objectValueForTableColumn(platform::ui::TableView& table,
                                                                platform::ui::TableColumn* column, qsizetype row)
{
    const DLLibraryItemList items = itemsForTableView(table);
    // The list is fetched anew for each value, so a row that has gone since the table last counted
    // gets an empty value.
    if (!column || row < 0 || row >= qsizetype(items.size()))
        return Value();
    const ItemPtr& item = items[std::size_t(row)];
    if (column->identifier() == kNameColumn) {
        // Variables show their display name, while renaming works on the plain name.
        if (const auto variable = std::dynamic_pointer_cast<DLVariable>(item))
            return Value(variable->displayName());
        return Value(item->name());
    }
    if (column->identifier() == kValueColumn)
        if (const auto variable = std::dynamic_pointer_cast<DLVariable>(item))
            return Value(variableValueText(*variable));
    if (column->identifier() == QLatin1String("Preview")) {
        platform::softAssertionFailed(QStringLiteral("Preview identifier should not be used"));
        return Value();
    }
    return Value();
}

// Values typed into a plain table are dropped; the overload for outlines above is the one that
// renames.
void DLLibrarySidebarViewController::setObjectValue(platform::ui::TableView&, const Value&, platform::ui::TableColumn*,
                                                    qsizetype)
{
}
