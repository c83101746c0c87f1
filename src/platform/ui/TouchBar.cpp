#include "platform/ui/TouchBar.h"

#include "platform/ui/MenuAdapter.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>

namespace platform {

const QString TouchBar::fixedSpaceSmallIdentifier = QStringLiteral("FixedSpaceSmall");
const QString TouchBar::fixedSpaceLargeIdentifier = QStringLiteral("FixedSpaceLarge");
const QString TouchBar::flexibleSpaceIdentifier = QStringLiteral("FlexibleSpace");

// MARK: items

GroupTouchBarItem::GroupTouchBarItem(const QString& identifier, std::shared_ptr<TouchBar> groupTouchBar)
    : TouchBarItem(identifier)
    , m_group(groupTouchBar ? std::move(groupTouchBar) : std::make_shared<TouchBar>())
{
}

void GroupTouchBarItem::setGroupTouchBar(std::shared_ptr<TouchBar> bar)
{
    // Whoever shows the old bar learns of the switch through it.
    const auto old = m_group;
    m_group = bar ? std::move(bar) : std::make_shared<TouchBar>();
    old->changed();
}

PopoverTouchBarItem::PopoverTouchBarItem(const QString& identifier, std::shared_ptr<TouchBar> popoverTouchBar)
    : TouchBarItem(identifier)
    , m_popover(popoverTouchBar ? std::move(popoverTouchBar) : std::make_shared<TouchBar>())
{
}

void PopoverTouchBarItem::showPopover()
{
    if (m_showing)
        return;
    m_showing = true;
    m_popover->changed();
}

void PopoverTouchBarItem::dismissPopover()
{
    if (!m_showing)
        return;
    m_showing = false;
    m_popover->changed();
}

// MARK: TouchBar

void TouchBar::setDefaultItemIdentifiers(const QStringList& identifiers)
{
    m_default = identifiers;
    changed();
}

void TouchBar::addTemplateItem(std::shared_ptr<TouchBarItem> item)
{
    if (!item)
        return;
    std::erase_if(m_templates, [&](const auto& t) { return t->identifier() == item->identifier(); });
    m_templates.push_back(std::move(item));
    changed();
}

void TouchBar::setEscapeKeyReplacementItemIdentifier(const QString& identifier)
{
    m_escape = identifier;
    changed();
}

std::shared_ptr<TouchBarItem> TouchBar::itemForIdentifier(const QString& identifier)
{
    if (identifier.isEmpty())
        return nullptr;
    for (const auto& list : {&m_templates, &m_made}) {
        for (const auto& item : *list) {
            if (item->identifier() == identifier)
                return item;
        }
    }
    if (!m_delegate)
        return nullptr;
    auto item = m_delegate->makeItemForIdentifier(*this, identifier);
    if (!item || item->identifier() != identifier)
        return nullptr;
    m_made.push_back(item);
    return item;
}

std::vector<std::shared_ptr<TouchBarItem>> TouchBar::items()
{
    std::vector<std::shared_ptr<TouchBarItem>> result;
    for (const QString& identifier : m_default) {
        if (identifier == fixedSpaceSmallIdentifier || identifier == fixedSpaceLargeIdentifier
            || identifier == flexibleSpaceIdentifier)
            continue;
        if (auto item = itemForIdentifier(identifier))
            result.push_back(std::move(item));
    }
    return result;
}

int TouchBar::addChangeHandler(std::function<void()> handler)
{
    return m_handlers.add(std::move(handler));
}

void TouchBar::removeChangeHandler(int token)
{
    m_handlers.remove(token);
}

void TouchBar::changed()
{
    m_handlers.notify();
}

// MARK: TouchBarStrip

namespace {

// The popover item open somewhere in the bar (groups searched too), or none.
std::shared_ptr<PopoverTouchBarItem> openPopover(const std::shared_ptr<TouchBar>& bar, int depth = 0)
{
    if (!bar || depth > 8)
        return nullptr;
    for (const auto& item : bar->items()) {
        if (auto popover = std::dynamic_pointer_cast<PopoverTouchBarItem>(item)) {
            if (popover->isShowingPopover()) {
                // A popover opened inside the open popover wins.
                if (auto inner = openPopover(popover->popoverTouchBar(), depth + 1))
                    return inner;
                return popover;
            }
        } else if (auto group = std::dynamic_pointer_cast<GroupTouchBarItem>(item)) {
            if (auto inner = openPopover(group->groupTouchBar(), depth + 1))
                return inner;
        }
    }
    return nullptr;
}

} // namespace

TouchBarStrip::TouchBarStrip(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(6, 2, 6, 2);
    m_layout->setSpacing(4);
    setObjectName(QStringLiteral("touchBarStrip"));
    hide();
}

TouchBarStrip::~TouchBarStrip()
{
    clear();
}

void TouchBarStrip::setTouchBar(std::shared_ptr<TouchBar> bar)
{
    m_bar = std::move(bar);
    rebuild();
}

void TouchBarStrip::setStripEnabled(bool enabled)
{
    m_enabled = enabled;
    rebuild();
}

void TouchBarStrip::clear()
{
    for (auto& [weak, token] : m_watched) {
        if (auto bar = weak.lock())
            bar->removeChangeHandler(token);
    }
    m_watched.clear();
    // Item views are lent by their items: give them back.
    for (const QPointer<QWidget>& view : m_lent) {
        if (view) {
            m_layout->removeWidget(view);
            view->hide();
            view->setParent(nullptr);
        }
    }
    m_lent.clear();
    while (QLayoutItem* li = m_layout->takeAt(0)) {
        delete li->widget();
        delete li;
    }
    m_shownIdentifiers.clear();
}

void TouchBarStrip::watch(const std::shared_ptr<TouchBar>& bar)
{
    for (const auto& [weak, token] : m_watched) {
        if (weak.lock() == bar)
            return;
    }
    // Queued: a change may come from inside an item's own action.
    const int token = bar->addChangeHandler([this] {
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    m_watched.emplace_back(bar, token);
}

void TouchBarStrip::rebuild()
{
    clear();
    if (!m_bar || !m_enabled) {
        hide();
        return;
    }
    watch(m_bar);
    if (auto popover = openPopover(m_bar)) {
        // The open popover's bar takes the strip, with a button to close it.
        auto* close = new QToolButton(this);
        close->setText(QStringLiteral("\u2715"));
        std::weak_ptr<PopoverTouchBarItem> weak = popover;
        connect(close, &QToolButton::clicked, close, [weak] {
            if (auto p = weak.lock())
                p->dismissPopover();
        });
        m_layout->addWidget(close);
        m_shownIdentifiers.append(popover->identifier());
        watch(popover->popoverTouchBar());
        addItems(popover->popoverTouchBar(), 1);
    } else {
        if (auto escape = m_bar->itemForIdentifier(m_bar->escapeKeyReplacementItemIdentifier()))
            addItem(escape, 0);
        addItems(m_bar, 0);
    }
    m_layout->addStretch(1);
    show();
}

void TouchBarStrip::addItems(const std::shared_ptr<TouchBar>& bar, int depth)
{
    if (depth > 8)
        return;
    for (const QString& identifier : bar->defaultItemIdentifiers()) {
        if (identifier == TouchBar::flexibleSpaceIdentifier) {
            m_layout->addStretch(1);
            continue;
        }
        if (identifier == TouchBar::fixedSpaceSmallIdentifier || identifier == TouchBar::fixedSpaceLargeIdentifier) {
            m_layout->addSpacing(identifier == TouchBar::fixedSpaceSmallIdentifier ? 8 : 24);
            continue;
        }
        if (identifier == bar->escapeKeyReplacementItemIdentifier())
            continue; // shown in the Escape key's place
        if (auto item = bar->itemForIdentifier(identifier))
            addItem(item, depth);
    }
}

void TouchBarStrip::addItem(const std::shared_ptr<TouchBarItem>& item, int depth)
{
    if (auto group = std::dynamic_pointer_cast<GroupTouchBarItem>(item)) {
        watch(group->groupTouchBar());
        addItems(group->groupTouchBar(), depth + 1);
        return;
    }
    m_shownIdentifiers.append(item->identifier());
    if (auto popover = std::dynamic_pointer_cast<PopoverTouchBarItem>(item)) {
        watch(popover->popoverTouchBar());
        auto* button = new QToolButton(this);
        button->setText(popover->collapsedRepresentationLabel());
        button->setIcon(iconForName(popover->collapsedRepresentationImageName()));
        std::weak_ptr<PopoverTouchBarItem> weak = popover;
        connect(button, &QToolButton::clicked, button, [weak] {
            if (auto p = weak.lock())
                p->showPopover();
        });
        m_layout->addWidget(button);
        return;
    }
    if (QWidget* view = item->view()) {
        view->setParent(this);
        view->show();
        m_layout->addWidget(view);
        m_lent.emplace_back(view);
    }
}

} // namespace platform
