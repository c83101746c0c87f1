#include "platform/ui/MenuAdapter.h"

#include "platform/Assert.h"
#include "platform/Font.h"
#include "platform/FontCatalogueSize.h"
#include "platform/Services.h"
#include "platform/TextLayout.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWidgetAction>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace platform::ui {

namespace {

IconProvider g_iconProvider;
MenuColorProvider g_colorProvider;
MenuActionDispatcher g_dispatcher;
std::shared_ptr<MenuPopUpDriver> g_driver;
std::weak_ptr<MenuItem> g_lastChosen;


// A check mark for an item that is on, and nothing for one that is off: a
// checkable action that is off would be drawn with an empty box by most styles.
void showOnState(QAction* action, MenuItem::State state)
{
    const bool on = state == MenuItem::State::On;
    action->setCheckable(on);
    action->setChecked(on);
}

QIcon dashIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(4, 8, 12, 8);
    return QIcon(pixmap);
}

QString runsToHtml(const MenuItem& item)
{
    if (!item.hasAttributedTitle())
        return item.title().toHtmlEscaped();
    QString html;
    for (const MenuTitleRun& run : item.attributedTitle()) {
        QString style;
        const QColor color = g_colorProvider && !run.colorName.isEmpty() ? g_colorProvider(run.colorName) : QColor();
        if (color.isValid())
            style += QStringLiteral("color:%1;").arg(color.name(QColor::HexArgb));
        if (!run.fontName.isEmpty())
            style += QStringLiteral("font-family:'%1';").arg(run.fontName.toHtmlEscaped());
        if (run.fontSize > 0)
            style += QStringLiteral("font-size:%1pt;").arg(run.fontSize);
        html += style.isEmpty() ? run.text.toHtmlEscaped()
                                : QStringLiteral("<span style=\"%1\">%2</span>").arg(style, run.text.toHtmlEscaped());
    }
    return html;
}

// A title whose runs each name an installed font, laid out by the text
// layer in those faces: the same faces the document's texts draw with, ready
// since the font catalogue loaded them. Qt's rich text would look each font
// name up in its own database and load every face again the first time a
// long family menu opens, which took most of a second.
//
// A title in one size is laid out at the catalogue's size and drawn scaled:
// text is laid out unhinted, so the picture is the same, and a face in a
// size of its own (a font menu sizes every family's name to one height)
// needs no font loaded anew.
class DrawnTitle {
public:
    // None when a run names no font or one that is not installed.
    static std::optional<DrawnTitle> forItem(const MenuItem& item)
    {
        if (!item.hasAttributedTitle())
            return std::nullopt;
        std::vector<Font> fonts;
        for (const MenuTitleRun& run : item.attributedTitle()) {
            if (run.fontName.isEmpty())
                return std::nullopt;
            const Font font = Font::fontWithName(run.fontName, run.fontSize > 0 ? run.fontSize : 0);
            if (font.isNull())
                return std::nullopt;
            fonts.push_back(font);
        }
        if (fonts.empty())
            return std::nullopt;
        DrawnTitle title;
        const double size = fonts.front().pointSize();
        if (std::all_of(fonts.begin(), fonts.end(), [size](const Font& font) { return font.pointSize() == size; })) {
            title.m_scale = size / kCatalogueFontSize;
            for (Font& font : fonts)
                font = font.withSize(kCatalogueFontSize);
        }
        for (size_t i = 0; i < fonts.size(); ++i) {
            const MenuTitleRun& run = item.attributedTitle()[i];
            TextAttributes attributes;
            attributes.font = fonts[i];
            const QColor color =
                g_colorProvider && !run.colorName.isEmpty() ? g_colorProvider(run.colorName) : QColor();
            if (color.isValid())
                attributes.foregroundColor =
                    Color::colorWithSRGBRed(color.redF(), color.greenF(), color.blueF(), color.alphaF());
            title.m_text.append(run.text, attributes);
        }
        return title;
    }

    // The size the text takes, in points.
    QSize size() const
    {
        const Rect used = layout().usedRect();
        return QSize(int(std::ceil(used.maxX() * m_scale)), int(std::ceil(used.maxY() * m_scale)));
    }

    // The text drawn in `color` where its runs name none, at the scale.
    QImage image(const QColor& color, qreal scale) const
    {
        const QSize points = size();
        QImage image(QSize(int(std::ceil(points.width() * scale)), int(std::ceil(points.height() * scale))),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        cairo_surface_t* surface = cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, image.width(),
                                                                       image.height(), int(image.bytesPerLine()));
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale * m_scale, scale * m_scale);
        cairo_set_source_rgba(cr, color.redF(), color.greenF(), color.blueF(), color.alphaF());
        layout().draw(cr, Point{0, 0}, true);
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        return image;
    }

private:
    const TextLayout& layout() const
    {
        if (!m_layout)
            m_layout.emplace(m_text, 0);
        return *m_layout;
    }

    AttributedString m_text;
    // The title's size over the size it is laid out at.
    double m_scale = 1;
    mutable std::optional<TextLayout> m_layout;
};

// Tells its menu about hovering and chooses its action on release: a widget
// in a menu receives the mouse itself. The action's icon (a library item's
// swatch) is drawn left of the text, where the margin leaves it room, as the
// menu draws a plain item's.
//
// A pop-up button opens its menu on mouse-down with the chosen item under
// the pointer, so the release of that same click lands on this label. Like
// the menu's plain items, the label chooses on release only after a press
// of its own or after the pointer has moved away from where the menu
// opened (a press-drag-release choice); a plain click leaves the menu open.
class ItemLabel : public QLabel {
public:
    ItemLabel(QAction* action, QWidget* parent, int indent)
        : QLabel(parent)
        , m_action(action)
        , m_indent(indent)
    {
        setMouseTracking(true);
        setAutoFillBackground(true);
    }

    // Shows a title drawn by the text layer instead of the label's text.
    void setDrawnTitle(DrawnTitle title)
    {
        m_drawn = std::move(title);
        m_drawnImage = QImage();
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        if (!m_drawn)
            return QLabel::sizeHint();
        const QMargins margins = contentsMargins();
        const QSize text = m_drawn->size();
        return QSize(margins.left() + text.width() + margins.right(), margins.top() + text.height() + margins.bottom());
    }
    QSize minimumSizeHint() const override { return m_drawn ? sizeHint() : QLabel::minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (m_drawn) {
            // Drawn once per colour: the highlight changes the text's colour.
            const QColor color = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole());
            const qreal scale = devicePixelRatioF();
            if (m_drawnImage.isNull() || m_drawnColor != color || m_drawnImage.devicePixelRatio() != scale) {
                m_drawnImage = m_drawn->image(color, scale);
                m_drawnColor = color;
            }
            QPainter painter(this);
            const QRect inside = contentsRect();
            const QSize text = m_drawn->size();
            painter.drawImage(QPoint(inside.left(), inside.top() + (inside.height() - text.height()) / 2), m_drawnImage);
        } else {
            QLabel::paintEvent(event);
        }
        if (!m_action || m_action->icon().isNull())
            return;
        constexpr int side = 16;
        const QRect box(m_indent + 4, (height() - side) / 2, side, side);
        QPainter painter(this);
        m_action->icon().paint(&painter, box, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }
    void enterEvent(QEnterEvent*) override
    {
        if (auto* menu = qobject_cast<QMenu*>(parentWidget()))
            menu->setActiveAction(m_action);
        setBackgroundRole(QPalette::Highlight);
        setForegroundRole(QPalette::HighlightedText);
    }
    void leaveEvent(QEvent*) override
    {
        setBackgroundRole(QPalette::Window);
        setForegroundRole(QPalette::WindowText);
    }
    void showEvent(QShowEvent* event) override
    {
        QLabel::showEvent(event);
        m_openedAt = QCursor::pos();
        m_pressed = false;
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressed = true;
        QLabel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool pressedHere = std::exchange(m_pressed, false);
        const bool dragged = (event->globalPosition().toPoint() - m_openedAt).manhattanLength()
            >= QApplication::startDragDistance();
        if (!pressedHere && !dragged)
            return;
        if (!m_action || !m_action->isEnabled() || !rect().contains(event->position().toPoint()))
            return;
        // Close the menus first, as for plain items, then choose.
        QPointer<QAction> action = m_action;
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* menu = qobject_cast<QMenu*>(w))
                menu->hide();
        }
        if (action)
            action->trigger();
    }

private:
    QPointer<QAction> m_action;
    int m_indent = 0;
    QPoint m_openedAt;
    bool m_pressed = false;
    std::optional<DrawnTitle> m_drawn;
    QImage m_drawnImage;
    QColor m_drawnColor;
};

// An item drawn by a widget: the item's own view, or a label for a title
// with runs or indentation. The item's view is lent, never deleted.
class ItemWidgetAction : public QWidgetAction {
public:
    ItemWidgetAction(QObject* parent, QWidget* view, QString html, int indent,
                     std::optional<DrawnTitle> drawn = std::nullopt)
        : QWidgetAction(parent)
        , m_view(view)
        , m_html(std::move(html))
        , m_indent(indent)
        , m_drawn(std::move(drawn))
    {
    }
    ~ItemWidgetAction() override
    {
        if (m_view)
            m_view->setParent(nullptr);
    }
    // Takes the widgets back from the menus showing them.
    void releaseAll()
    {
        for (QWidget* w : createdWidgets())
            releaseWidget(w);
    }

protected:
    QWidget* createWidget(QWidget* parent) override
    {
        if (m_view) {
            m_view->setParent(parent);
            m_view->show();
            return m_view;
        }
        auto* label = new ItemLabel(this, parent, m_indent);
        if (m_drawn) {
            label->setDrawnTitle(*m_drawn);
        } else {
            label->setTextFormat(Qt::RichText);
            label->setText(m_html);
        }
        label->setEnabled(isEnabled());
        label->setContentsMargins(24 + m_indent, 3, 16, 3);
        return label;
    }
    void deleteWidget(QWidget* widget) override
    {
        if (widget == m_view) {
            widget->hide();
            widget->setParent(nullptr);
            return;
        }
        QWidgetAction::deleteWidget(widget);
    }

private:
    QPointer<QWidget> m_view;
    QString m_html;
    int m_indent;
    std::optional<DrawnTitle> m_drawn;
};

} // namespace

void setIconProvider(IconProvider provider)
{
    g_iconProvider = std::move(provider);
}

QIcon iconForName(const QString& name)
{
    return name.isEmpty() || !g_iconProvider ? QIcon() : g_iconProvider(name);
}

void setMenuColorProvider(MenuColorProvider provider)
{
    g_colorProvider = std::move(provider);
}

void setMenuActionDispatcher(MenuActionDispatcher dispatcher)
{
    g_dispatcher = std::move(dispatcher);
}

QKeySequence keySequenceForKeyEquivalent(const QString& key, quint64 mask)
{
    if (key.isEmpty())
        return QKeySequence();
    int combination = 0;
    if (mask & ModifierFlag::Command)
        combination |= Qt::CTRL;
    if (mask & ModifierFlag::Option)
        combination |= Qt::ALT;
    if (mask & ModifierFlag::Control)
        combination |= Qt::META;
    const QChar c = key.at(0);
    // An upper-case key equivalent means Shift.
    if ((mask & ModifierFlag::Shift) || (c.isLetter() && c.isUpper()))
        combination |= Qt::SHIFT;
    int qtKey = 0;
    switch (c.unicode()) {
    case 0x08: case 0x7F: qtKey = Qt::Key_Backspace; break;
    case 0xF728: qtKey = Qt::Key_Delete; break;
    case 0x0D: case 0x03: qtKey = Qt::Key_Return; break;
    case 0x1B: qtKey = Qt::Key_Escape; break;
    case 0x09: qtKey = Qt::Key_Tab; break;
    case 0xF700: qtKey = Qt::Key_Up; break;
    case 0xF701: qtKey = Qt::Key_Down; break;
    case 0xF702: qtKey = Qt::Key_Left; break;
    case 0xF703: qtKey = Qt::Key_Right; break;
    default: qtKey = QKeySequence(QString(c.toUpper()))[0].key(); break;
    }
    return QKeySequence(QKeyCombination::fromCombined(combination | qtKey));
}

// MARK: ModelMenu

ModelMenu::ModelMenu(std::shared_ptr<Menu> menu, QWidget* parent)
    : QMenu(parent)
    , m_menu(std::move(menu))
{
    if (m_menu)
        setTitle(m_menu->title());
    connect(this, &QMenu::aboutToShow, this, [this] { opened(); });
    connect(this, &QMenu::aboutToHide, this, [this] { closed(); });
    connect(this, &QMenu::hovered, this, [this](QAction* a) { hovered(a); });
}

ModelMenu::~ModelMenu()
{
    // Qt goes on using the menu after an item's action returns.
    DL_SOFT_ASSERT(*m_performing == 0,
                   QStringLiteral("the menu \u201c%1\u201d is destroyed inside its own item's action").arg(title()));
    // Lent views go back to their owners before Qt deletes the menu's children.
    releaseViews();
    if (m_menu && m_menu->isOpen())
        m_menu->didClose();
}

void ModelMenu::releaseViews()
{
    for (QAction* action : actions()) {
        if (auto* widgetAction = dynamic_cast<ItemWidgetAction*>(action))
            widgetAction->releaseAll();
    }
}

QAction* ModelMenu::actionForItem(const MenuItem& item) const
{
    for (const auto& [action, weak] : m_actions) {
        if (weak.lock().get() == &item)
            return action;
    }
    return nullptr;
}

MenuItem* ModelMenu::itemForAction(const QAction* action) const
{
    for (const auto& [a, weak] : m_actions) {
        if (a == action)
            return weak.lock().get();
    }
    return nullptr;
}

void ModelMenu::rebuild()
{
    releaseViews();
    for (QAction* action : actions()) {
        removeAction(action);
        delete action->menu();
        if (action->parent() == this)
            delete action;
    }
    m_actions.clear();
    if (!m_menu)
        return;
    if (m_menu->minimumWidth() > 0)
        setMinimumWidth(int(std::ceil(m_menu->minimumWidth())));
    if (!m_menu->fontName().isEmpty() || m_menu->fontSize() > 0) {
        QFont f = font();
        if (!m_menu->fontName().isEmpty())
            f.setFamily(m_menu->fontName());
        if (m_menu->fontSize() > 0)
            f.setPointSizeF(m_menu->fontSize());
        setFont(f);
    }
    for (const std::shared_ptr<MenuItem>& item : m_menu->items()) {
        if (item->isHidden())
            continue;
        if (item->isSeparatorItem()) {
            m_actions.emplace_back(addSeparator(), item);
            continue;
        }
        QAction* action = nullptr;
        auto* view = qobject_cast<QWidget*>(item->view());
        const int indent = item->indentationLevel() * kMenuIndentationPerLevel;
        if (view || item->hasAttributedTitle() || indent > 0)
            action = new ItemWidgetAction(this, view, runsToHtml(*item), indent,
                                          view ? std::nullopt : DrawnTitle::forItem(*item));
        else
            action = new QAction(this);
        action->setText(item->title());
        action->setEnabled(item->isEnabled());
        action->setToolTip(item->toolTip());
        const QKeySequence shortcut = keySequenceForKeyEquivalent(item->keyEquivalent(), item->keyEquivalentModifierMask());
        if (!shortcut.isEmpty()) {
            action->setShortcut(shortcut);
            action->setShortcutContext(m_shortcutsEnabled ? Qt::WindowShortcut : Qt::WidgetShortcut);
        }
        QIcon icon = iconForName(item->iconName());
        if (m_menu->showsStateColumn()) {
            const QIcon stateIcon = iconForName(item->stateImageName());
            if (!stateIcon.isNull() && icon.isNull())
                icon = stateIcon;
            else if (item->state() == MenuItem::State::Mixed && icon.isNull())
                icon = dashIcon();
            else
                showOnState(action, item->state());
        }
        action->setIcon(icon);
        if (item->hasSubmenu()) {
            auto* sub = new ModelMenu(item->submenu(), this);
            sub->setShortcutsEnabled(m_shortcutsEnabled);
            if (m_shortcutsEnabled)
                sub->rebuild();
            action->setMenu(sub);
        } else {
            std::weak_ptr<MenuItem> weak = item;
            connect(action, &QAction::triggered, this, [weak, performing = m_performing] {
                // Held here: the connection goes with the menu.
                const std::shared_ptr<int> depth = performing;
                if (auto chosen = weak.lock()) {
                    ++*depth;
                    ModelMenu::perform(*chosen);
                    --*depth;
                }
            });
        }
        addAction(action);
        m_actions.emplace_back(action, item);
    }
}

void ModelMenu::setShortcutsEnabled(bool enabled)
{
    if (enabled == m_shortcutsEnabled)
        return;
    m_shortcutsEnabled = enabled;
    // Key presses reach the shortcuts before any widget: the application
    // sees them first.
    if (enabled)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool ModelMenu::hasShortcut(const QKeySequence& sequence) const
{
    for (const auto& [action, weak] : m_actions) {
        if (!action->shortcut().isEmpty() && action->shortcut() == sequence)
            return true;
        if (auto* sub = dynamic_cast<ModelMenu*>(action->menu()); sub && sub->hasShortcut(sequence))
            return true;
    }
    return false;
}

QAction* ModelMenu::enabledActionForShortcut(const QKeySequence& sequence) const
{
    for (const auto& [action, weak] : m_actions) {
        if (auto* sub = dynamic_cast<ModelMenu*>(action->menu())) {
            if (QAction* found = sub->enabledActionForShortcut(sequence))
                return found;
            continue;
        }
        if (action->shortcut() == sequence && action->isEnabled() && action->isVisible())
            return action;
    }
    return nullptr;
}

QAction* ModelMenu::shortcutActionOfWindow(QWidget* window, const QKeySequence& sequence)
{
    if (!window || sequence.isEmpty())
        return nullptr;
    // Other menus live among the window's children too (ModelMenu has no
    // meta-object of its own, so Qt's cast cannot tell them apart).
    for (QMenu* child : window->findChildren<QMenu*>()) {
        auto* menu = dynamic_cast<ModelMenu*>(child);
        if (!menu || !menu->m_shortcutsEnabled || !menu->m_menu || menu->m_menu->supermenu() || menu->isVisible()
            || !menu->parentWidget() || menu->parentWidget()->window() != window || !menu->hasShortcut(sequence))
            continue;
        if (menu->m_menu->delegate())
            menu->m_menu->delegate()->menuNeedsUpdate(*menu->m_menu);
        menu->refreshActions();
        if (QAction* action = menu->enabledActionForShortcut(sequence))
            return action;
    }
    return nullptr;
}

bool ModelMenu::eventFilter(QObject* watched, QEvent* event)
{
    // Qt asks the focus widget whether it overrides a shortcut before it
    // looks the key up among the shortcuts: the moment to validate, as the
    // menu does before it opens. The question travels on up the widget
    // chain; only its first stop counts.
    if (event->type() != QEvent::ShortcutOverride || !m_menu || m_menu->supermenu() || isVisible())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !parentWidget() || widget->window() != parentWidget()->window())
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (widget != (focus && focus->window() == widget->window() ? focus : widget->window()))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!hasShortcut(QKeySequence(key->keyCombination())))
        return false;
    if (m_menu->delegate())
        m_menu->delegate()->menuNeedsUpdate(*m_menu);
    refreshActions();
    return false;
}

void ModelMenu::refreshActions()
{
    for (const auto& [action, weak] : m_actions) {
        const std::shared_ptr<MenuItem> item = weak.lock();
        if (!item || item->isSeparatorItem())
            continue;
        action->setText(item->title());
        action->setEnabled(item->isEnabled());
        action->setVisible(!item->isHidden());
        if (m_menu->showsStateColumn() && action->icon().isNull())
            showOnState(action, item->state());
        if (auto* sub = dynamic_cast<ModelMenu*>(action->menu()))
            sub->refreshActions();
    }
}

void ModelMenu::perform(MenuItem& item)
{
    g_lastChosen = item.weak_from_this();
    if (!item.isEnabled())
        return;
    if (!item.performAction() && !item.actionName().isEmpty() && g_dispatcher)
        g_dispatcher(item);
}

void ModelMenu::opened()
{
    if (!m_menu)
        return;
    if (!m_menu->isOpen()) {
        m_menu->willOpen();
        rebuild();
    }
}

void ModelMenu::closed()
{
    if (m_menu && m_menu->isOpen())
        m_menu->didClose();
}

void ModelMenu::hovered(QAction* action)
{
    if (m_menu)
        m_menu->highlightItem(itemForAction(action));
}


// MARK: pop up

MenuItem* MenuPopUpDriver::run(ModelMenu& menu, QAction* positioningAction, const QPoint& globalPoint)
{
    menu.exec(globalPoint, positioningAction);
    return g_lastChosen.lock().get();
}

MenuItem* ScriptedMenuPopUpDriver::run(ModelMenu& menu, QAction* at, const QPoint& globalPoint)
{
    PopUp record;
    record.positioningTitle = at ? at->text() : QString();
    record.globalPoint = globalPoint;
    for (QAction* a : menu.actions())
        record.titles.append(a->text());
    m_popUps.push_back(record);
    const QString wanted = m_script.isEmpty() ? QString() : m_script.takeFirst();
    menu.popup(globalPoint, at);
    QAction* chosen = nullptr;
    for (QAction* a : menu.actions()) {
        if (!wanted.isEmpty() && a->text() == wanted && a->isEnabled() && !a->menu())
            chosen = a;
    }
    if (chosen)
        menu.setActiveAction(chosen);
    menu.hide();
    if (chosen)
        chosen->trigger();
    return chosen ? menu.itemForAction(chosen) : nullptr;
}

std::shared_ptr<MenuPopUpDriver> installMenuPopUpDriver(std::shared_ptr<MenuPopUpDriver> driver)
{
    auto previous = g_driver;
    g_driver = std::move(driver);
    return previous;
}

std::shared_ptr<MenuItem> popUpMenu(const std::shared_ptr<Menu>& menu, MenuItem* positioningItem,
                                    const QPoint& point, QWidget* view)
{
    return popUpMenu(menu, positioningItem, [point](const QSize&) { return point; }, view);
}

std::shared_ptr<MenuItem> popUpMenu(const std::shared_ptr<Menu>& menu, MenuItem* positioningItem,
                                    const std::function<QPoint(const QSize& menuSize)>& point, QWidget* view)
{
    if (!menu)
        return nullptr;
    ModelMenu qmenu(menu, view);
    // Opened here rather than on show, so the positioning item's action exists.
    menu->willOpen();
    qmenu.rebuild();
    QAction* at = positioningItem ? qmenu.actionForItem(*positioningItem) : nullptr;
    if (!at && !qmenu.actions().isEmpty())
        at = qmenu.actions().first();
    const QPoint local = point(qmenu.sizeHint());
    const QPoint global = view ? view->mapToGlobal(local) : local;
    g_lastChosen.reset();
    static MenuPopUpDriver defaultDriver;
    MenuItem* chosen = (g_driver ? *g_driver : defaultDriver).run(qmenu, at, global);
    if (menu->isOpen())
        menu->didClose();
    return chosen ? chosen->shared_from_this() : nullptr;
}

void installContextMenuPresenter()
{
    View::setMenuPresenter([](const std::shared_ptr<Menu>& menu, const Event& event, View& view) {
        const Point at = view.convertPointFromView(event.locationInWindow, nullptr);
        popUpMenu(menu, nullptr, view.widgetPointForPoint(at).toPoint(), &view);
    });
}

} // namespace platform::ui
