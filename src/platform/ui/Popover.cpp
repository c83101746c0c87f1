#include "platform/ui/Popover.h"

#include "platform/ui/MenuAdapter.h"
#include "platform/ui/View.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace platform::ui {

namespace {

ViewRectConverter& converter()
{
    static ViewRectConverter c;
    return c;
}

// Space between the anchor and the popover.
constexpr int kGap = 4;

} // namespace

void setViewRectConverter(ViewRectConverter c)
{
    converter() = std::move(c);
}

ViewRectInWidget viewRectInWidget(const QWidget& view, const Rect& rect)
{
    if (converter())
        return converter()(view, rect);
    return ViewRectInWidget{QRectF(rect.minX(), rect.minY(), rect.maxX() - rect.minX(), rect.maxY() - rect.minY()),
                            true};
}

Popover::Popover(QObject* parent)
    : QObject(parent)
{
}

Popover::~Popover()
{
    if (m_shown)
        qApp->removeEventFilter(this);
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
    }
    delete m_window.data();
}

void Popover::setContentView(QWidget* view)
{
    if (view == m_content)
        return;
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
    }
    m_content = view;
    if (m_content && m_window) {
        m_window->layout()->addWidget(m_content);
        m_content->show();
        if (m_shown)
            place();
    }
}

QSizeF Popover::contentSize() const
{
    if (!m_contentSize.isEmpty())
        return m_contentSize;
    return m_content ? QSizeF(m_content->sizeHint()) : QSizeF();
}

void Popover::setContentSize(const QSizeF& size)
{
    m_contentSize = size;
    if (m_shown)
        place();
}

void Popover::setAppearance(Appearance appearance)
{
    m_hasAppearance = true;
    m_appearance = appearance;
    if (m_window)
        ui::setAppearance(m_window, appearance);
}

void Popover::showRelativeToRect(const Rect& rect, QWidget* view, RectEdge preferredEdge)
{
    if (!view || !view->window())
        return;
    QWidget* owner = view->window();
    if (!m_window) {
        // A top-level tool window, not a child of the document window: the
        // content belongs to its controller and must not go down with that
        // window's children when the window is destroyed first.
        auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        window->setObjectName(QStringLiteral("popover"));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_window = window;
        if (m_hasAppearance)
            ui::setAppearance(window, m_appearance);
        window->installEventFilter(this);
    }
    if (owner != m_owner) {
        disconnect(m_ownerGone);
        m_owner = owner;
        // The window goes: so does the popover (closed, its delegate told).
        m_ownerGone = connect(owner, &QObject::destroyed, this, [this] { close(); });
        setAppearanceParent(m_window, owner);
    }
    // Transient for the document window: kept above it, no input grab.
    m_window->winId();
    if (QWindow* handle = m_window->windowHandle())
        handle->setTransientParent(owner->window()->windowHandle());
    if (m_content && m_content->parentWidget() != m_window) {
        m_window->layout()->addWidget(m_content);
        m_content->show();
    }
    m_positioningView = view;
    m_positioningRect = rect;
    m_preferredEdge = preferredEdge;

    const bool wasShown = m_shown;
    if (!wasShown && m_delegate)
        m_delegate->popoverWillShow(*this);
    place();
    m_window->show();
    if (!wasShown) {
        m_shown = true;
        qApp->installEventFilter(this);
        if (m_delegate)
            m_delegate->popoverDidShow(*this);
    }
}

void Popover::place()
{
    if (!m_window || !m_positioningView)
        return;
    const QSize size = contentSize().toSize().expandedTo(QSize(1, 1));
    m_window->resize(size);
    const ViewRectInWidget anchor = viewRectInWidget(*m_positioningView, m_positioningRect);
    const QRect global(m_positioningView->mapToGlobal(anchor.rect.topLeft().toPoint()), anchor.rect.size().toSize());

    // The edges in screen terms: MinY is the top only in a y-down view.
    auto screenSide = [&](RectEdge edge) {
        switch (edge) {
        case RectEdge::MinX: return 0; // left
        case RectEdge::MaxX: return 2; // right
        case RectEdge::MinY: return anchor.yDown ? 1 : 3;
        case RectEdge::MaxY: return anchor.yDown ? 3 : 1;
        }
        return 3;
    };
    auto originFor = [&](int side) {
        switch (side) {
        case 0: return QPoint(global.left() - kGap - size.width(), global.center().y() - size.height() / 2);
        case 2: return QPoint(global.right() + 1 + kGap, global.center().y() - size.height() / 2);
        case 1: return QPoint(global.center().x() - size.width() / 2, global.top() - kGap - size.height());
        default: return QPoint(global.center().x() - size.width() / 2, global.bottom() + 1 + kGap);
        }
    };
    const QScreen* screen = m_positioningView->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const int preferred = screenSide(m_preferredEdge);
    int side = preferred;
    QPoint origin = originFor(side);
    if (available.isValid() && !available.contains(QRect(origin, size))) {
        const int opposite = (preferred + 2) % 4;
        const QPoint other = originFor(opposite);
        if (available.contains(QRect(other, size))) {
            side = opposite;
            origin = other;
        }
    }
    m_edge = side == preferred ? m_preferredEdge : RectEdge((int(m_preferredEdge) + 2) % 4);
    if (available.isValid()) {
        // Slide along the edge to stay on the screen.
        origin.setX(std::clamp(origin.x(), available.left(), std::max(available.left(), available.right() - size.width())));
        origin.setY(std::clamp(origin.y(), available.top(), std::max(available.top(), available.bottom() - size.height())));
    }
    m_window->move(origin);
}

bool Popover::performClose()
{
    if (!m_shown)
        return false;
    if (m_delegate && !m_delegate->popoverShouldClose(*this))
        return false;
    close();
    return true;
}

void Popover::close()
{
    if (!m_shown)
        return;
    if (m_delegate)
        m_delegate->popoverWillClose(*this);
    m_shown = false;
    qApp->removeEventFilter(this);
    if (m_window)
        m_window->hide();
    if (m_delegate)
        m_delegate->popoverDidClose(*this);
}

bool Popover::isInside(const QWidget* widget) const
{
    // The popover's window and whatever it opened (a menu, a child popover's
    // window transient for it) count as inside.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == m_window)
            return true;
    }
    return false;
}

namespace {

// Whether the widget is one the keyboard types into: a text field or text
// view (read-only ones too: they hold a selection), a spin box, or a view
// that takes the keyboard (the colour picker's number fields).
bool takesTyping(const QWidget* widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || widget->testAttribute(Qt::WA_InputMethodEnabled))
        return true;
    const auto* view = qobject_cast<const View*>(widget);
    return view && view->acceptsFirstResponder();
}

// The editing keys that act on a selection: typed into a field of the
// popover they are the field's, never the canvas's behind it.
bool isSelectionEditKey(const QKeyEvent& key)
{
    return key.matches(QKeySequence::Cut) || key.matches(QKeySequence::Copy) || key.matches(QKeySequence::Paste)
           || key.matches(QKeySequence::SelectAll) || key.matches(QKeySequence::Delete);
}

} // namespace

bool Popover::claimOwnerShortcut(QKeyEvent& key)
{
    if (!(key.modifiers() & Qt::ControlModifier) || key.isAccepted())
        return false;
    // A field that does not take one of these keys itself (a number field
    // has nothing to cut) leaves it unused: handed on, it would cut or paste
    // the document window's selection. Undo, Redo and the other document
    // commands still go on.
    if (isSelectionEditKey(key) && takesTyping(QApplication::focusWidget()))
        return false;
    const QKeySequence sequence(key.keyCombination());
    // The popover's own shortcuts come first.
    for (const QAction* own : m_window->findChildren<QAction*>())
        if (own->isEnabled() && own->shortcuts().contains(sequence))
            return false;
    QAction* action = ModelMenu::shortcutActionOfWindow(m_owner, sequence);
    if (!action)
        return false;
    m_ownerShortcut = action;
    m_ownerShortcutKey = key.keyCombination();
    key.accept();
    return true;
}

bool Popover::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_shown)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    if (event->type() == QEvent::MouseButtonPress && m_behavior != Behavior::ApplicationDefined) {
        // A press that a widget ignores travels on to its parents, which
        // hold the widget it came from at its place: ask once.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (event == m_lastPress && widget->childAt(at))
            return false;
        m_lastPress = event;
        // Asked before the press reaches its widget, so the delegate still
        // sees where the keyboard focus was; the press goes on either way.
        // A semitransient popover closes only for presses in its own
        // document window.
        const bool counts = m_behavior == Behavior::Transient || widget->window() == m_owner.data();
        if (!isInside(widget) && counts)
            performClose();
    } else if (event->type() == QEvent::ShortcutOverride && widget == m_window) {
        // The question about a key travels from the focus widget up to the
        // popover's window only while no widget claims the key; the window's
        // own shortcuts cannot see it (another top-level window has the
        // keyboard). Claimed here, the key press that follows runs it.
        m_ownerShortcut = nullptr;
        return claimOwnerShortcut(*static_cast<QKeyEvent*>(event));
    } else if (event->type() == QEvent::ShortcutOverride && isInside(widget) && widget == QApplication::focusWidget()) {
        // A line edit claims the undo keys whenever it is editable, even
        // with nothing of its own to undo or redo: then, unless an edit is
        // in progress, they are the window's (as the platform's text fields
        // hand them on).
        m_ownerShortcut = nullptr;
        auto* key = static_cast<QKeyEvent*>(event);
        if (const auto* line = qobject_cast<QLineEdit*>(widget); line && !line->isReadOnly() && !line->isModified()
            && ((key->matches(QKeySequence::Undo) && !line->isUndoAvailable())
                || (key->matches(QKeySequence::Redo) && !line->isRedoAvailable())))
            return claimOwnerShortcut(*key);
    } else if (event->type() == QEvent::KeyPress && isInside(widget)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_ownerShortcut && key->keyCombination() == m_ownerShortcutKey) {
            // Taken from the pointer first: the action may close the popover.
            const QPointer<QAction> action = std::exchange(m_ownerShortcut, nullptr);
            if (action)
                action->trigger();
            return true;
        }
        m_ownerShortcut = nullptr;
        if (key->key() == Qt::Key_Escape) {
            performClose();
            return true;
        }
    }
    return false;
}

} // namespace platform::ui
