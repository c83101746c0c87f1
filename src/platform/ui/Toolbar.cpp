/*
 * Keeps an ordered list of toolbar items and mirrors it in a Qt row. Inserting or removing an item
 * updates the list, the item's pointer back to its toolbar, and then calls changed(), which runs
 * the registered handlers. The widget registers one such handler and answers it by emptying and
 * refilling its whole row from the model. Item setters do not pass through changed(), so a tool
 * button picks up a new label or icon at the next rebuild.
 */
#include "platform/ui/Toolbar.h"

#include "platform/ui/MenuAdapter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>

namespace platform {

const QString Toolbar::flexibleSpaceItemIdentifier = QStringLiteral("FlexibleSpace");
const QString Toolbar::spaceItemIdentifier = QStringLiteral("Space");
const QString Toolbar::separatorItemIdentifier = QStringLiteral("Separator");

// MARK: ToolbarItem

void ToolbarItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Reaches the item's own view and menu entry. A tool button that ToolbarWidget made for the
    // item takes the state in rebuild().
    if (m_view)
        m_view->setEnabled(enabled);
    if (m_menuForm)
        m_menuForm->setEnabled(enabled);
}

bool ToolbarItem::isSpace() const
{
    return m_identifier == Toolbar::flexibleSpaceItemIdentifier || m_identifier == Toolbar::spaceItemIdentifier
        || m_identifier == Toolbar::separatorItemIdentifier;
}

bool ToolbarItem::performAction()
{
    if (!m_enabled || !m_action)
        return false;
    // The action may call setAction() on its own item; running a copy keeps the callable alive
    // until it returns.
    const Action action = m_action;
    action(*this);
    return true;
}

// MARK: Toolbar

Toolbar::Toolbar(const QString& identifier)
    : m_identifier(identifier)
{
}

Toolbar::~Toolbar()
{
    // Items are shared and can outlive the toolbar, so their back pointers are cleared here.
    for (const auto& item : m_items)
        item->m_toolbar = nullptr;
}

void Toolbar::setDelegate(ToolbarDelegate* delegate)
{
    m_delegate = delegate;
    // A toolbar that already has items keeps them. Using the current size as index appends, so a
    // refused identifier leaves no gap in the order.
    if (m_delegate && m_items.empty()) {
        for (const QString& identifier : m_delegate->toolbarDefaultItemIdentifiers(*this))
            insertItemWithItemIdentifier(identifier, int(m_items.size()));
    }
}

std::vector<std::shared_ptr<ToolbarItem>> Toolbar::visibleItems() const
{
    // Returns a copy, so a caller's loop holds its own references to the items.
    return m_visible ? m_items : std::vector<std::shared_ptr<ToolbarItem>>();
}

QStringList Toolbar::itemIdentifiers() const
{
    QStringList identifiers;
    for (const auto& item : m_items)
        identifiers.append(item->itemIdentifier());
    return identifiers;
}

std::shared_ptr<ToolbarItem> Toolbar::insertItemWithItemIdentifier(const QString& identifier, int index)
{
    std::shared_ptr<ToolbarItem> item;
    if (identifier == flexibleSpaceItemIdentifier || identifier == spaceItemIdentifier
        || identifier == separatorItemIdentifier)
        item = std::make_shared<ToolbarItem>(identifier);
    else if (m_delegate)
        item = m_delegate->itemForItemIdentifier(*this, identifier, true);
    // The item must carry the identifier it was asked for, because later lookups and the widget's
    // choice of control go by it.
    if (!item || item->itemIdentifier() != identifier)
        return nullptr;
    if (item->m_toolbar && item->m_toolbar != this)
        return nullptr; // an item lives in one toolbar
    // The delegate hears of the item before it is in the list, and of a removal after it has left.
    if (m_delegate)
        m_delegate->toolbarWillAddItem(*this, *item);
    // With three items, index 10 becomes 3 and -1 becomes 0. The size is read after the delegate
    // call, so the bounds match the list as it is now.
    index = std::clamp(index, 0, int(m_items.size()));
    item->m_toolbar = this;
    m_items.insert(m_items.begin() + index, item);
    changed();
    return item;
}

void Toolbar::removeItemAtIndex(int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    // This reference keeps the item alive past the erase, for the delegate call below.
    const std::shared_ptr<ToolbarItem> item = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    item->m_toolbar = nullptr;
    if (m_delegate)
        m_delegate->toolbarDidRemoveItem(*this, *item);
    changed();
}

int Toolbar::indexOfItemWithIdentifier(const QString& identifier) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Spaces and separators can repeat; the first match wins.
        if (m_items[i]->itemIdentifier() == identifier)
            return int(i);
    }
    return -1;
}

void Toolbar::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    changed();
}

void Toolbar::setDisplayMode(DisplayMode mode)
{
    if (m_displayMode == mode)
        return;
    m_displayMode = mode;
    changed();
}

void Toolbar::setSelectedItemIdentifier(const QString& identifier)
{
    m_selected = identifier;
    changed();
}

int Toolbar::addChangeHandler(std::function<void()> handler)
{
    return m_handlers.add(std::move(handler));
}

void Toolbar::removeChangeHandler(int token)
{
    m_handlers.remove(token);
}

void Toolbar::changed()
{
    m_handlers.notify();
}

// MARK: ToolbarWidget

ToolbarWidget::ToolbarWidget(std::shared_ptr<Toolbar> toolbar, QWidget* parent)
    : QWidget(parent)
    , m_toolbar(std::move(toolbar))
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(6, 3, 6, 3);
    m_layout->setSpacing(6);
    m_handler = m_toolbar->addChangeHandler([this] { rebuild(); });
    rebuild();
}

ToolbarWidget::~ToolbarWidget()
{
    // The toolbar is shared and may live on, so the handler that captures this widget must go
    // first. The row is cleared next, before QWidget's destructor would delete item views as
    // children.
    m_toolbar->removeChangeHandler(m_handler);
    clearRow();
}

QWidget* ToolbarWidget::widgetForItem(const ToolbarItem& item) const
{
    for (const auto& [weak, widget] : m_shown) {
        // An expired entry locks to null and so cannot match the address of a live item.
        if (weak.lock().get() == &item)
            return widget;
    }
    return nullptr;
}

void ToolbarWidget::clearRow()
{
    // Item views belong to their items: give them back before the row goes.
    for (const auto& [weak, widget] : m_shown) {
        const auto item = weak.lock();
        if (widget && item && widget == item->view()) {
            // Taking the view out of the layout keeps it from the loop below, which deletes
            // whatever widgets are left there.
            m_layout->removeWidget(widget);
            widget->hide();
            widget->setParent(nullptr);
        }
    }
    m_shown.clear();
    // What remains are spacers and widgets made by rebuild(). For a stretch, widget() is null and
    // deleting it does nothing.
    while (QLayoutItem* li = m_layout->takeAt(0)) {
        delete li->widget();
        delete li;
    }
}

void ToolbarWidget::rebuild()
{
    clearRow();
    setVisible(m_toolbar->isVisible());
    for (const auto& item : m_toolbar->visibleItems()) {
        const QString& id = item->itemIdentifier();
        if (id == Toolbar::flexibleSpaceItemIdentifier) {
            // A stretch has no widget and gets no entry in m_shown, so widgetForItem() gives null
            // for it.
            m_layout->addStretch(1);
            continue;
        }
        QWidget* widget = nullptr;
        if (id == Toolbar::spaceItemIdentifier) {
            widget = new QWidget(this);
            widget->setFixedWidth(16);
        } else if (id == Toolbar::separatorItemIdentifier) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::VLine);
            widget = line;
        } else if (item->view()) {
            widget = item->view();
            widget->setParent(this);
            widget->setEnabled(item->isEnabled());
            widget->show();
        } else {
            auto* button = new QToolButton(this);
            button->setText(item->label());
            button->setIcon(iconForName(item->imageName()));
            button->setToolTip(item->toolTip());
            button->setEnabled(item->isEnabled());
            // Buttons can be checked only while some item is selected. This must precede
            // setChecked(), which Qt ignores on a button that is not checkable.
            button->setCheckable(!m_toolbar->selectedItemIdentifier().isEmpty());
            button->setChecked(m_toolbar->selectedItemIdentifier() == id);
            switch (m_toolbar->displayMode()) {
            case Toolbar::DisplayMode::IconOnly: button->setToolButtonStyle(Qt::ToolButtonIconOnly); break;
            case Toolbar::DisplayMode::LabelOnly: button->setToolButtonStyle(Qt::ToolButtonTextOnly); break;
            default: button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon); break;
            }
            // The button holds the item weakly, so a click does nothing once the item is gone.
            std::weak_ptr<ToolbarItem> weak = item;
            connect(button, &QToolButton::clicked, button, [weak] {
                if (auto it = weak.lock())
                    it->performAction();
            });
            widget = button;
        }
        m_layout->addWidget(widget);
        m_shown.emplace_back(item, widget);
    }
}

} // namespace platform
