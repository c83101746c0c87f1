// The sidebar's commands: the variable kind menu, adding items made from
// colours, usage, the replace menu and the context menu of the sections.

#include "ui/library/DLLibrarySidebarViewController.h"

#include "foundation/MenuAdditions.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLDocument.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/ui/MenuAdapter.h"
#include "ui/sidebar/DLUsageViewController.h"

#include <algorithm>

using platform::Menu;
using platform::MenuItem;
using platform::ObjectPtr;
using platform::Value;
using ItemPtr = std::shared_ptr<DLLibraryItem>;

// Builds the menu from a small table in which an entry with a null title stands for a separator.
// An item carries its kind number as its tag, and choosing it calls finishAddingNewVariable with
// that number. The actions hold a plain pointer to this controller, so the menu must not be used
// after the controller is gone.
std::shared_ptr<Menu> DLLibrarySidebarViewController::variableKindMenu()
{
    auto menu = std::make_shared<Menu>(QStringLiteral("Variable Kind Menu"));
    struct Entry {
        const char* title;
        int kind;
    };
    // The order here is the order on screen, not that of the numbers. A number goes unchanged to
    // addVariableWithName, so a new entry needs a kind the model knows.
    const Entry entries[] = {{"Expression", 13}, {nullptr, 0}, {"Number", 0}, {"Fraction", 2}, {"Angle", 3},
                             {nullptr, 0},       {"Text", 4},    {"Boolean", 5}, {nullptr, 0}, {"Point", 6},
                             {"Size", 7},        {"Rectangle", 8}};
    for (const Entry& e : entries) {
        if (!e.title) {
            foundation::addSeparatorItemIfNeeded(*menu);
            continue;
        }
        auto item = menu->addItem(QString::fromLatin1(e.title));
        item->setTag(e.kind);
        // The action runs long after this loop, so it captures its own copy of the number and not
        // a reference into the local table.
        const int kind = e.kind;
        item->setAction([this, kind](MenuItem&) { finishAddingNewVariable(kind); });
    }
    return menu;
}

// The other popovers close first, even when there is no sender and so no menu follows. The
// variable is added later, when an item of the menu is chosen.
void DLLibrarySidebarViewController::addNewVariable(QWidget* sender, const platform::Point& point)
{
    closeAllPopoversExcept(m_popovers[VariablePopover].get());
    if (!sender)
        return;
    // The point is taken as widget coordinates, with fractions cut off, unless the sender is a
    // platform view, which converts it itself.
    QPoint at(int(point.x), int(point.y));
    if (auto* view = qobject_cast<platform::ui::View*>(sender))
        at = view->widgetPointForPoint(point).toPoint();
    platform::ui::popUpMenu(variableKindMenu(), nullptr, at, sender);
}

// Returns null without a document or library. Without a variable table the variable is still added
// and returned, but nothing is selected or shown.
std::shared_ptr<DLLibraryItem> DLLibrarySidebarViewController::finishAddingNewVariable(int kind)
{
    const auto doc = document();
    if (!doc || !doc->library())
        return nullptr;
    auto variable = doc->library()->addVariableWithName(DLVariable::defaultNameFromKind(kind), kind);
    if (m_variableTableView) {
        selectLastRowInTableView(*m_variableTableView);
        m_variableTableView->setFocus(Qt::OtherFocusReason);
        showPopover(*m_popovers[VariablePopover], *m_variableTableView);
    }
    return variable;
}

namespace {

// Asks for an item to be selected and opened for editing by way of a notification. The document is
// the notification's object, so that observers can tell whose library is meant.
void postSelectAndEdit(const std::shared_ptr<DLDocument>& document, const ItemPtr& item)
{
    platform::ValueDictionary info;
    info.insert(Value(QStringLiteral("item")), Value(ObjectPtr(item)));
    info.insert(Value(QStringLiteral("edit")), Value(true));
    NRVNotificationCenter::postNotificationName(QStringLiteral("DLSelectLibraryItemNotification"), document, info);
}

} // namespace

std::shared_ptr<DLColor> DLLibrarySidebarViewController::addColorWithNSColor(const platform::Color& color)
{
    const auto doc = document();
    if (!doc || !doc->library())
        return nullptr;
    DLLibrary& library = *doc->library();
    library.beginChanges();
    // The guard pairs endChanges with beginChanges on every way out of the scope, including an
    // exception, and runs after the return value has been made.
    const platform::ScopeGuard close([&] { library.endChanges(); });
    // Colours here come without a colour-list name.
    return library.addColorWithName(QStringLiteral("color"), color);
}

// The new colour starts with the parent's name and value, then gets the parent link and the Shadow
// operation at an amount of 0.5. A null parent gives null and leaves the library untouched.
std::shared_ptr<DLColor> DLLibrarySidebarViewController::addColorDerivedFromColor(const std::shared_ptr<DLColor>& parent)
{
    const auto doc = document();
    if (!doc || !doc->library() || !parent)
        return nullptr;
    DLLibrary& library = *doc->library();
    std::shared_ptr<DLColor> color;
    {
        library.beginChanges();
        const platform::ScopeGuard close([&] { library.endChanges(); });
        color = library.addColorWithName(parent->name(), parent->nsColor());
        color->setParentColor(parent);
        color->setOperation(DLColor::Shadow);
        color->setOperationAmount(0.5);
    }
    // Posted after the inner block has ended the change, so observers do not act on the new colour
    // while this batch is still open.
    postSelectAndEdit(doc, color);
    return color;
}

// Adds a gradient when there are at least two colours. With fewer the library stays as it is and
// null is returned, yet the delayed step still runs and opens the popover on the last gradient
// row.
std::shared_ptr<DLLibraryItem> DLLibrarySidebarViewController::addGradientWithColors(const DLLibraryItemList& colors)
{
    const auto doc = document();
    if (!doc || !doc->library())
        return nullptr;
    DLLibrary& library = *doc->library();
    ItemPtr gradient;
    if (colors.size() >= 2) {
        library.beginChanges();
        const platform::ScopeGuard close([&] { library.endChanges(); });
        std::vector<double> locations;
        // Spreads the colours evenly from 0 to 1: three colours get 0, 0.5 and 1. The check for
        // two or more colours above keeps the divisor from being zero.
        for (std::size_t i = 0; i < colors.size(); ++i)
            locations.push_back(double(i) / double(colors.size() - 1));
        gradient = library.addGradientWithName(QStringLiteral("Gradient"), colors, locations);
    }
    // The delayed call may run after the controller is destroyed, so it must test this token
    // before touching any member. The item is held weakly too, so a pending call does not keep a
    // deleted gradient alive.
    std::weak_ptr<int> alive = m_alive;
    std::weak_ptr<DLLibraryItem> made = gradient;
    // Tells "none was made" from "made, but gone since"; in both cases the weak pointer locks to
    // null. In the second case nothing is selected.
    const bool madeOne = gradient != nullptr;
    platform::currentExecutor().postAfter(editDelaySeconds, [this, alive, made, madeOne] {
        if (alive.expired())
            return;
        // A drop may have moved the new item meanwhile: it is found by
        // identity, not as the last row.
        if (madeOne) {
            if (const ItemPtr item = made.lock())
                selectLibraryItem(item, true);
        } else if (auto* view = tableViewOfSection(DLLibrarySection::Gradients)) {
            selectLastRowAndShowPopover(*view, *m_popovers[GradientPopover]);
        }
    });
    return gradient;
}

std::shared_ptr<DLLibraryItem> DLLibrarySidebarViewController::addShadowWithColor(const ItemPtr& color)
{
    const auto doc = document();
    if (!doc || !doc->library())
        return nullptr;
    DLLibrary& library = *doc->library();
    ItemPtr shadow;
    {
        library.beginChanges();
        const platform::ScopeGuard close([&] { library.endChanges(); });
        shadow = library.addShadowWithName(QStringLiteral("Shadow"), color, 3, -3, 5, 1);
    }
    std::weak_ptr<int> alive = m_alive;
    std::weak_ptr<DLLibraryItem> made = shadow;
    // Same lifetime check as for gradients, but with no fallback: if the shadow has gone by then,
    // the selection is left alone.
    platform::currentExecutor().postAfter(editDelaySeconds, [this, alive, made] {
        if (alive.expired())
            return;
        if (const ItemPtr item = made.lock())
            selectLibraryItem(item, true);
    });
    return shadow;
}

// The first item alone decides the section and is the one inspected; further items are ignored. If
// it belongs to no section, the popovers have been closed and nothing opens.
void DLLibrarySidebarViewController::showUsageOfItems(const DLLibraryItemList& items)
{
    if (items.empty())
        return;
    closeAllPopoversExcept(nullptr);
    const int s = sectionOfItem(items.front().get());
    platform::ui::TableView* view = s >= 0 ? tableViewOfSection(DLLibrarySection(s)) : nullptr;
    if (!view)
        return;
    if (auto* usage = dynamic_cast<DLUsageViewController*>(m_contents[UsagePopover].get()))
        usage->setTableView(view);
    if (auto& content = m_contents[UsagePopover])
        content->setItemToInspect(items.front());
    showPopover(*m_popovers[UsagePopover], *view);
}

// Takes the first section, in order, with exactly one selected item, and skips sections with none
// or several. With two colours and one shadow selected, the result is the shadow.
std::shared_ptr<DLLibraryItem> DLLibrarySidebarViewController::selectedItem() const
{
    for (const auto& selection : m_selected)
        if (selection.size() == 1)
            return selection.front();
    return nullptr;
}

namespace {

// How far a candidate is from the item (0: identical); none for value
// types that are not compared.
std::optional<double> replacementFitness(const DLLibraryItem& item, const DLLibraryItem& candidate)
{
    // A variable is compared by the library item it holds, so a variable holding a colour can
    // match a plain colour. A variable holding something else yields null and thus no score.
    auto valueOf = [](const DLLibraryItem& i) -> const DLLibraryItem* {
        if (const auto* variable = dynamic_cast<const DLVariable*>(&i))
            return variable->value().objectAs<DLLibraryItem>().get();
        return &i;
    };
    const DLLibraryItem* a = valueOf(item);
    const DLLibraryItem* b = valueOf(candidate);
    if (!a || !b)
        return std::nullopt;
    if (const auto* ca = dynamic_cast<const DLColor*>(a))
        if (const auto* cb = dynamic_cast<const DLColor*>(b))
            return DLColor::matchFitnessBetweenColor1(ca->nsColor(), cb->nsColor());
    if (const auto* ga = dynamic_cast<const DLGradient*>(a))
        if (const auto* gb = dynamic_cast<const DLGradient*>(b))
            return DLGradient::matchFitnessBetweenGradient1(ga->nsGradient(), gb->nsGradient());
    if (const auto* sa = dynamic_cast<const DLShadow*>(a))
        if (const auto* sb = dynamic_cast<const DLShadow*>(b))
            return DLShadow::matchFitnessBetweenShadow1(sa->nsShadow(), sb->nsShadow());
    return std::nullopt;
}

} // namespace

std::shared_ptr<Menu> DLLibrarySidebarViewController::libraryItemReplaceMenuForCurrentSelection()
{
    const ItemPtr selected = selectedItem();
    const auto doc = document();
    if (!selected || !doc || !doc->library())
        return nullptr;
    std::vector<ItemPtr> candidates = doc->library()->validReplacementItemsForItem(*selected);
    if (candidates.empty())
        return nullptr;
    std::vector<std::optional<double>> fitness;
    const int type = selected->type();
    // Only these types are ranked by closeness; the others keep the order the library gave them
    // and carry no score.
    if (type == 5 || type == 6 || type == 7) {
        std::vector<std::pair<double, ItemPtr>> scored;
        // A candidate without a score gets a huge one, so it sorts last but is still offered, and
        // it can't be taken for identical.
        for (const ItemPtr& c : candidates)
            scored.emplace_back(replacementFitness(*selected, *c).value_or(1e300), c);
        // The sort is stable and looks at the score alone, so candidates with equal scores stay in
        // the library's order.
        std::stable_sort(scored.begin(), scored.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        candidates.clear();
        for (const auto& [f, c] : scored) {
            candidates.push_back(c);
            fitness.emplace_back(f);
        }
    } else {
        // The two vectors must stay the same length, because the fill step below reads both with
        // one index.
        fitness.assign(candidates.size(), std::nullopt);
    }
    auto fill = [&](Menu& menu, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const ItemPtr candidate = candidates[i];
            auto item = menu.addItem(candidate->name());
            item->setRepresentedObject(Value(ObjectPtr(candidate)));
            item->setAction([this, candidate](MenuItem&) { menuDidChangeSelection(candidate); });
            // Only a score of exactly 0 earns the suffix; a merely close match shows its plain
            // name.
            if (fitness[i] && *fitness[i] == 0)
                item->setAttributedTitle({platform::MenuTitleRun{candidate->name(), {}, {}, 11},
                                          platform::MenuTitleRun{QStringLiteral(" (identical)"),
                                                                 QStringLiteral("lightGrayColor"), {}, 11}});
        }
    };
    auto menu = std::make_shared<Menu>(QStringLiteral("Replace Menu"));
    // The first ten go straight into the menu and the rest into a submenu. Ten candidates make no
    // submenu; thirteen leave three for it.
    fill(*menu, 0, std::min<std::size_t>(10, candidates.size()));
    if (candidates.size() > 10) {
        auto other = std::make_shared<Menu>(QStringLiteral("Other Items"));
        fill(*other, 10, candidates.size());
        foundation::addSeparatorItemIfNeeded(*menu);
        menu->addItem(QStringLiteral("Other"))->setSubmenu(other);
    }
    return menu;
}

// The selection is read again when the item is chosen, so the item replaced is the one selected
// now, not the one the menu was built for. If no section has a single selection any more, nothing
// happens.
void DLLibrarySidebarViewController::menuDidChangeSelection(const ItemPtr& replacement)
{
    const ItemPtr selected = selectedItem();
    const auto doc = document();
    if (!selected || !replacement || !doc || !doc->library())
        return;
    doc->library()->replaceLibraryItem(selected, replacement);
}

// Returns null for a view that is no section of the sidebar. With no row selected, the menu exists
// but has no entries.
std::shared_ptr<Menu> DLLibrarySidebarViewController::contextualMenuForTableView(platform::ui::TableView& view)
{
    const int s = sectionOfView(view);
    if (s < 0)
        return nullptr;
    auto menu = std::make_shared<Menu>(QStringLiteral("Library Menu"));
    // The guarded pointer turns null when the view is destroyed, so an action chosen later can
    // test it first.
    QPointer<platform::ui::TableView> target = &view;
    const qsizetype selectedRows = view.selectedRowIndexes().count();
    if (selectedRows == 1) {
        menu->addItem(QStringLiteral("Edit"))->setAction([this, target](MenuItem&) {
            if (target)
                editItemFromTableView(*target);
        });
        menu->addItem(QStringLiteral("Show Usage"))->setAction([this, target](MenuItem&) {
            if (const int k = target ? sectionOfView(*target) : -1; k >= 0)
                showUsageOfItems(m_selected[std::size_t(k)]);
        });
        foundation::addSeparatorItemIfNeeded(*menu);
        // Null when there is nothing to replace the item with; the entry and its separator are
        // then left out.
        if (auto replace = libraryItemReplaceMenuForCurrentSelection()) {
            menu->addItem(QStringLiteral("Replace With"))->setSubmenu(replace);
            foundation::addSeparatorItemIfNeeded(*menu);
        }
    }
    if (s == int(DLLibrarySection::Colors)) {
        // Copies the selected colours when an action runs, not when the menu is built. Working on
        // a copy also keeps the list steady if adding an item changes the selection.
        auto colors = [this] {
            DLLibraryItemList list;
            for (const ItemPtr& item : m_selected[std::size_t(DLLibrarySection::Colors)])
                list.push_back(item);
            return list;
        };
        if (selectedRows == 1) {
            menu->addItem(QStringLiteral("Create Shadow with Selected Color"))->setAction([this, colors](MenuItem&) {
                if (const auto list = colors(); !list.empty())
                    addShadowWithColor(list.front());
            });
            menu->addItem(QStringLiteral("Create Color Derived from Selected Color"))
                ->setAction([this, colors](MenuItem&) {
                    // An item that is not a DLColor becomes null in the cast, which
                    // addColorDerivedFromColor turns away.
                    if (const auto list = colors(); !list.empty())
                        addColorDerivedFromColor(std::dynamic_pointer_cast<DLColor>(list.front()));
                });
        } else if (selectedRows >= 2) {
            // Offered from two rows on, the fewest addGradientWithColors makes a gradient from. It
            // checks the number again, as the selection may have changed by then.
            menu->addItem(QStringLiteral("Create Gradient with Selected Colors"))->setAction([this, colors](MenuItem&) {
                addGradientWithColors(colors());
            });
        }
    }
    return menu;
}
