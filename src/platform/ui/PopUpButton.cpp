/*
 * Keeps one item of a menu selected and lets the user change it by mouse or keyboard. Selection by
 * index, tag, title, object or key-value property ends in selectItem(), which updates a weak
 * pointer to the item and the menu's marks inside change notices. User input runs through
 * popUpHighlighted() and popUpAt() to choose(), which adds the write-back to bound keys and the
 * action, so selecting from code triggers neither. Painting goes through the cell when there is
 * one, otherwise through the widget style.
 */
#include "platform/ui/PopUpButton.h"

#include "platform/Context.h"
#include "platform/KeyValue.h"
#include "platform/ui/PopUpButtonCell.h"
#include "platform/ui/MenuAdapter.h"
#include "platform/ui/WidgetProperties.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <cairo.h>

#include <cmath>
#include <utility>

namespace platform::ui {

DL_DEFINE_CLASS(PopUpButton, [](auto& c) {
    using C = PopUpButton;
    c.property(
        "selectedIndex", [](const C& o) { return Value(qint64(o.indexOfSelectedItem())); },
        [](C& o, const Value& v) { o.selectItemAtIndex(v.isNull() || v.isMarker() ? -1 : int(v.toInteger())); }, true);
    // Reads as null, not -1, when nothing is selected, so an item whose tag really is -1 can still
    // be told apart.
    c.property(
        "selectedTag", [](const C& o) { return o.selectedItem() ? Value(o.selectedTag()) : Value(); },
        [](C& o, const Value& v) {
            if (v.isNull() || v.isMarker() || !o.selectItemWithTag(v.toInteger()))
                o.selectItemAtIndex(-1);
        });
    c.property(
        "selectedObject", [](const C& o) { return o.selectedItem() ? o.selectedItem()->representedObject() : Value(); },
        [](C& o, const Value& v) {
            // Unlike the other setters, null is not turned away here: it is looked up like any
            // represented object, and only a miss clears the selection.
            if (v.isMarker() || !o.selectItemWithRepresentedObject(v))
                o.selectItemAtIndex(-1);
        });
    c.property(
        "selectedValue", [](const C& o) { return o.selectedItem() ? Value(o.titleOfSelectedItem()) : Value(); },
        [](C& o, const Value& v) {
            if (v.isNull() || v.isMarker() || !o.selectItemWithTitle(v.toString()))
                o.selectItemAtIndex(-1);
        });
    defineEnabledAndHiddenProperties(c);
})

namespace {
// The four views of one selection. They change together, so selectItem() announces all of them and
// writeBackSelection() tries each.
const char* const selectionKeys[] = {"selectedIndex", "selectedTag", "selectedObject", "selectedValue"};
}

PopUpButton::PopUpButton(QWidget* parent, bool pullsDown)
    : QWidget(parent)
    , m_menu(std::make_shared<Menu>())
    , m_pullsDown(pullsDown)
{
    // Tab reaches the button so that keyPressEvent() can work, while a click pops the menu up
    // without taking the focus.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

PopUpButton::~PopUpButton()
{
    // Members are destroyed after this body runs, so the cell is detached first and cannot reach a
    // half-destroyed button from its own destructor.
    if (m_cell)
        m_cell->m_controlView = nullptr;
}

void PopUpButton::setCell(std::unique_ptr<PopUpButtonCell> cell)
{
    // The old cell dies in the assignment below, so its back pointer is cleared before that.
    if (m_cell)
        m_cell->m_controlView = nullptr;
    m_cell = std::move(cell);
    if (m_cell) {
        m_cell->m_controlView = this;
        // The kept menu is moved out, leaving the button as its one source: from here on the
        // cell's menu() asks the button. A cell without a kept menu leaves the button's present
        // menu alone.
        if (m_cell->m_keptMenu)
            setMenu(std::exchange(m_cell->m_keptMenu, nullptr));
    }
    update();
}

void PopUpButton::drawCell() const
{
    if (m_cell && Context::current())
        m_cell->drawWithFrame(Rect(0, 0, width(), height()));
}

void PopUpButton::setMenu(std::shared_ptr<Menu> menu)
{
    // Null becomes an empty menu, because the rest of the class uses m_menu without checking it.
    m_menu = menu ? std::move(menu) : std::make_shared<Menu>();
    // An item of the previous menu fails the ownership test in selectedItem(), so swapping menus
    // lands here and selects the first item, or nothing when the new menu is empty.
    if (!selectedItem())
        selectItemAtIndex(m_menu->numberOfItems() > 0 ? 0 : -1);
    update();
}

void PopUpButton::setPullsDown(bool pullsDown)
{
    m_pullsDown = pullsDown;
    update();
}

void PopUpButton::addItemWithTitle(const QString& title)
{
    // Titles are unique in a pop-up: adding one again moves it to the end.
    if (auto existing = m_menu->itemWithTitle(title))
        m_menu->removeItem(*existing);
    m_menu->addItem(title);
    if (!selectedItem())
        selectItemAtIndex(0);
    update();
}

void PopUpButton::addItemsWithTitles(const QStringList& titles)
{
    for (const QString& title : titles)
        addItemWithTitle(title);
}

void PopUpButton::removeAllItems()
{
    m_menu->removeAllItems();
    selectItemAtIndex(-1);
}

QStringList PopUpButton::itemTitles() const
{
    QStringList titles;
    for (const auto& item : m_menu->items())
        titles.append(item->title());
    return titles;
}

std::shared_ptr<MenuItem> PopUpButton::selectedItem() const
{
    // The weak pointer does not keep a removed item alive, and the owner test rejects one that
    // lives on elsewhere. A stale selection therefore reads as none, even when the menu was edited
    // without the button's knowledge.
    auto item = m_selected.lock();
    return item && item->menu() == m_menu.get() ? item : nullptr;
}

int PopUpButton::indexOfSelectedItem() const
{
    const auto item = selectedItem();
    return item ? m_menu->indexOfItem(*item) : -1;
}

QString PopUpButton::titleOfSelectedItem() const
{
    const auto item = selectedItem();
    return item ? item->title() : QString();
}

qint64 PopUpButton::selectedTag() const
{
    const auto item = selectedItem();
    return item ? item->tag() : -1;
}

void PopUpButton::selectItemAtIndex(int index)
{
    selectItem(m_menu->itemAtIndex(index).get());
}

void PopUpButton::selectItem(const MenuItem* item)
{
    std::shared_ptr<MenuItem> chosen;
    // The raw pointer is resolved to the menu's own shared pointer. An item of another menu leaves
    // chosen null, which clears the selection.
    if (item && item->menu() == m_menu.get())
        chosen = m_menu->itemAtIndex(m_menu->indexOfItem(*item));
    // Both being null is not enough to stop: if the old item is still alive but has left the menu,
    // m_selected has not expired, and the code goes on to drop it and notify observers.
    if (chosen == selectedItem() && (chosen || m_selected.expired()))
        return;
    // The scopes live until the function returns, so the new pointer and the item states are both
    // set before any of them closes.
    std::vector<std::unique_ptr<KeyValueChangeScope>> notices;
    for (const char* key : selectionKeys)
        notices.push_back(std::make_unique<KeyValueChangeScope>(this, QString::fromLatin1(key)));
    m_selected = chosen;
    // The state column marks the selected item, as in the platform's pop-ups.
    if (!m_pullsDown) {
        // With chosen null no item matches, so every mark is turned off.
        for (const auto& each : m_menu->items())
            each->setState(each == chosen ? MenuItem::State::On : MenuItem::State::Off);
    }
    update();
}

bool PopUpButton::selectItemWithTag(qint64 tag)
{
    const int index = m_menu->indexOfItemWithTag(tag);
    // A miss gives -1, which clears the current selection instead of keeping it. The title and
    // object lookups below do the same.
    selectItemAtIndex(index);
    return index >= 0;
}

bool PopUpButton::selectItemWithTitle(const QString& title)
{
    const int index = m_menu->indexOfItemWithTitle(title);
    selectItemAtIndex(index);
    return index >= 0;
}

bool PopUpButton::selectItemWithRepresentedObject(const Value& object)
{
    const int index = m_menu->indexOfItemWithRepresentedObject(object);
    selectItemAtIndex(index);
    return index >= 0;
}

QString PopUpButton::title() const
{
    if (m_pullsDown) {
        const auto first = m_menu->itemAtIndex(0);
        return first ? first->title() : QString();
    }
    return titleOfSelectedItem();
}

std::shared_ptr<MenuItem> PopUpButton::popUpAt(const QPoint& point)
{
    // Iterates over a copy, so a handler may add another one without invalidating the loop.
    // Handlers run before the title and selected items are read, so they can still fill or change
    // the menu.
    for (const auto& handler : std::vector(m_willPopUp))
        handler(*this);
    // A pull-down menu hangs below the button and hides its title item.
    std::shared_ptr<MenuItem> titleItem;
    // Holding the title item in a shared pointer lets it be shown again below even if the menu
    // drops it meanwhile.
    if (m_pullsDown && (titleItem = m_menu->itemAtIndex(0)))
        titleItem->setHidden(true);
    const auto selected = selectedItem();
    // A pull-down ignores the given point and passes no selected item; at a height of 22 its menu
    // starts at (0, 22).
    const auto chosen = popUpMenu(m_menu, m_pullsDown ? nullptr : selected.get(),
                                  m_pullsDown ? QPoint(0, height()) : point, this);
    // Restored before choose(), so the action sees the menu with its title item visible.
    if (titleItem)
        titleItem->setHidden(false);
    // The menu may have been replaced or edited while it was up, so a choice that no longer
    // belongs to it is returned but not acted on.
    if (chosen && chosen->menu() == m_menu.get())
        choose(*chosen);
    return chosen;
}

void PopUpButton::choose(MenuItem& item)
{
    if (!item.isEnabled() || item.menu() != m_menu.get())
        return;
    // Selection, write-back, then action: the action handler finds both the button and the bound
    // values up to date. Picking the item already selected makes selectItem() return early, yet
    // the write-back and the action still happen.
    if (!m_pullsDown) {
        selectItem(&item);
        writeBackSelection();
    }
    sendAction();
}

void PopUpButton::sendAction()
{
    if (m_action)
        m_action(*this);
}

void PopUpButton::writeBackSelection()
{
    const QStringList bound = bindingNames(this);
    for (const char* key : selectionKeys) {
        const QString name = QString::fromLatin1(key);
        // The value is read back through the properties defined above, so each bound key receives
        // its own form of the choice: index, tag, object or title.
        if (bound.contains(name))
            applyBindingValue(this, name, valueForKey(name));
    }
}

bool PopUpButton::takeValueForBinding(const QString& binding, const Value& value, const BindingValueInfo& info)
{
    // Markers other than placeholders clear the selection, and true reports them as dealt with.
    // Everything else, including the other bindings, returns false.
    if (info.isMarker() && !info.isPlaceholder) {
        for (const char* key : selectionKeys) {
            if (binding == QLatin1String(key)) {
                selectItemAtIndex(-1);
                return true;
            }
        }
    }
    return false;
}

QSize PopUpButton::sizeHint() const
{
    const QFontMetrics fm(font());
    int width = 0;
    // Measures every title, not just the shown one, so the hint does not change with the
    // selection. A widest title of 100 and a font height of 16 give 140 by 24; a font height of 12
    // gives the minimum height of 22.
    for (const auto& item : m_menu->items())
        width = std::max(width, fm.horizontalAdvance(item->title()));
    return QSize(width + 40, std::max(22, fm.height() + 8));
}

void PopUpButton::paintEvent(QPaintEvent*)
{
    if (m_cell) {
        const double dpr = devicePixelRatioF();
        // Sized in device pixels, rounded up so the last partial pixel is covered: a width of 101
        // at a ratio of 1.5 needs 152.
        QImage image(QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))),
                     QImage::Format_ARGB32_Premultiplied);
        // A button with no width or height yields a null image, which has no bits to draw into.
        if (image.isNull())
            return;
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        // Cairo draws straight into the image's memory, as both formats are premultiplied 32-bit
        // ARGB. The image must therefore outlive the surface.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            image.bits(), CAIRO_FORMAT_ARGB32, image.width(), image.height(), int(image.bytesPerLine()));
        cairo_t* cr = cairo_create(surface);
        // The cell's space: y up from the bottom-left corner.
        cairo_scale(cr, dpr, dpr);
        // Moving the origin down before flipping puts the cell's y = 0 at the bottom edge: at a
        // height of 22, y = 22 lands on the top row.
        cairo_translate(cr, 0, height());
        cairo_scale(cr, 1, -1);
        {
            // The inner block ends the wrapper and its current-context scope before the cairo
            // context beneath them is destroyed.
            auto context = Context::wrapping(cr);
            Context::Scope current(context.get());
            drawCell();
            context->finish();
        }
        cairo_destroy(cr);
        // Pending drawing must reach the image's memory before the painter reads it.
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        QPainter(this).drawImage(QPointF(0, 0), image);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.currentText = title();
    option.editable = false;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void PopUpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    popUpHighlighted(QPoint(0, 0));
}

std::shared_ptr<MenuItem> PopUpButton::popUpHighlighted(const QPoint& point)
{
    if (!m_cell)
        return popUpAt(point);
    // The action sent from popUpAt() may delete the button or change its cell, so both are checked
    // again before the highlight is removed.
    QPointer<PopUpButton> self(this);
    m_cell->setHighlighted(true);
    auto chosen = popUpAt(point);
    if (self && m_cell)
        m_cell->setHighlighted(false);
    return chosen;
}

} // namespace platform::ui

namespace platform::ui {

void PopUpButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // With a modifier held, the key falls through to the base class, as unlisted keys do.
        if (isEnabled() && event->modifiers() == Qt::NoModifier) {
            popUpHighlighted(QPoint(0, 0));
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

} // namespace platform::ui
