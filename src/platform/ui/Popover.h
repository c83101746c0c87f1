#pragma once
// A popover: a frameless tool window transient for the window of the view it
// is shown from, placed beside an anchor rectangle of that view on a
// preferred edge (the opposite edge when the screen has no room there).
//
// It is not a Qt popup: a popup grabs the mouse and keyboard, while a
// popover leaves the rest of the application usable. Closing on an outside
// press is done here: while a transient popover is shown, a press anywhere
// outside it (a semitransient one: in its document window) asks the
// delegate's popoverShouldClose and closes unless refused; the press itself
// still reaches its widget.
// Escape inside the popover closes it the same way (performClose).
// A command-key combination that no widget of the popover claims (through
// the shortcut-override question) runs the shortcut of the positioning
// view's window menus, as if pressed there (Undo and Redo act on the
// document while an editor popover has the keyboard); a text field being
// edited keeps its own undo keys, and a line edit with nothing of its own to
// undo or redo hands them on.
//
// Main thread only.

#include "platform/Geometry.h"
#include "platform/ui/Appearance.h"

#include <QKeyCombination>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QWidget;

namespace platform::ui {

class Popover;

// The platform's rectangle edges, in the positioning view's coordinates:
// with y growing upwards (an unflipped view) MinY is the bottom edge.
enum class RectEdge { MinX = 0, MinY = 1, MaxX = 2, MaxY = 3 };

class PopoverDelegate {
public:
    virtual ~PopoverDelegate() = default;
    // Asked before a close that the user caused (a press outside, Escape,
    // performClose); not asked by close().
    virtual bool popoverShouldClose(Popover&) { return true; }
    virtual void popoverWillShow(Popover&) {}
    virtual void popoverDidShow(Popover&) {}
    virtual void popoverWillClose(Popover&) {}
    virtual void popoverDidClose(Popover&) {}
};

// Where a rectangle given in a view's coordinates lies in the widget's Qt
// coordinates, and whether the view's y axis points down. The default takes
// rectangles as Qt coordinates (y down); the view layer installs one that
// knows its views' flippedness.
struct ViewRectInWidget {
    QRectF rect;
    bool yDown = true;
};
using ViewRectConverter = std::function<ViewRectInWidget(const QWidget& view, const Rect& rect)>;
void setViewRectConverter(ViewRectConverter converter);
ViewRectInWidget viewRectInWidget(const QWidget& view, const Rect& rect);

class Popover : public QObject {
public:
    enum class Behavior { ApplicationDefined = 0, Transient = 1, Semitransient = 2 };

    explicit Popover(QObject* parent = nullptr);
    ~Popover() override;

    // The content (not owned: it is given back, without a parent, when the
    // popover goes or the content is replaced).
    QWidget* contentView() const { return m_content; }
    void setContentView(QWidget* view);
    // Zero: the content's size hint.
    QSizeF contentSize() const;
    // A shown popover takes the new size at once.
    void setContentSize(const QSizeF& size);

    Behavior behavior() const { return m_behavior; }
    void setBehavior(Behavior behavior) { m_behavior = behavior; }
    bool animates() const { return m_animates; }
    void setAnimates(bool animates) { m_animates = animates; }
    PopoverDelegate* delegate() const { return m_delegate; }
    void setDelegate(PopoverDelegate* delegate) { m_delegate = delegate; }

    // Own appearance of the popover's window; unset: the window's.
    void setAppearance(Appearance appearance);

    // Shows (or moves, when shown) the popover beside `rect` of `view`. A
    // view without a window shows nothing.
    void showRelativeToRect(const Rect& rect, QWidget* view, RectEdge preferredEdge);
    bool isShown() const { return m_shown; }
    // The anchor of the last show, in the positioning view's coordinates.
    Rect positioningRect() const { return m_positioningRect; }
    QWidget* positioningView() const { return m_positioningView; }
    // The edge the popover was placed on (the preferred one unless it had no room).
    RectEdge effectiveEdge() const { return m_edge; }
    // The tool window (exists once shown; transient for the positioning
    // view's window, whose appearance it takes).
    QWidget* window() const { return m_window; }

    // Closes when the delegate agrees; returns whether it closed.
    bool performClose();
    // Closes without asking.
    void close();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    bool isInside(const QWidget* widget) const;
    // Claims the key for the positioning view's window's shortcut it runs
    // there, if any (and none of the popover's own has it).
    bool claimOwnerShortcut(QKeyEvent& key);

    QPointer<QWidget> m_content;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_positioningView;
    QPointer<QWidget> m_owner;
    QMetaObject::Connection m_ownerGone;
    Rect m_positioningRect;
    QSizeF m_contentSize;
    Behavior m_behavior = Behavior::ApplicationDefined;
    bool m_animates = true;
    bool m_shown = false;
    bool m_hasAppearance = false;
    Appearance m_appearance = Appearance::Light;
    RectEdge m_preferredEdge = RectEdge::MaxY;
    RectEdge m_edge = RectEdge::MaxY;
    PopoverDelegate* m_delegate = nullptr;
    const QEvent* m_lastPress = nullptr;
    // The window's shortcut the pending key press runs (claimed for it when
    // no widget of the popover wanted the key).
    QPointer<QAction> m_ownerShortcut;
    QKeyCombination m_ownerShortcutKey;
};

} // namespace platform::ui
