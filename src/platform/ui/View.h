#pragma once
// A view with the platform's geometry and drawing semantics, on a QWidget.
//
// Coordinates
//   A view's own space (its bounds) has y growing upwards from the bottom-
//   left corner unless isFlipped() answers true; the bounds origin can be
//   moved (scrolling). frame() is given in the superview's space, so where a
//   frame lands on screen depends on the superview's flippedness and bounds
//   origin: an unflipped superview puts frame y 0 at its bottom edge. A
//   superview that is a plain QWidget counts as flipped with origin (0, 0).
//   Window coordinates are the top-level widget's, y up from its bottom.
//   Screen coordinates are y up from the bottom of the primary screen.
//
// Resizing
//   setFrame/setFrameSize resize the subviews by their autoresizing masks
//   (when autoresizesSubviews()): changes are shared among the flexible
//   margins and the size in proportion to their current lengths (equally
//   when those are all zero). The y bits name the superview's min-y and
//   max-y sides, so under a flipped superview MinYMargin is the top margin.
//
// Drawing
//   drawRect() draws through a platform::Context (current for the call) on
//   a cairo surface over the view's image at the device pixel ratio; the
//   context's user space is the view's bounds space. Text and images drawn
//   with isFlipped() as their `flipped` argument come out upright.
//
// Events
//   Qt's input events arrive translated (Event.h) at mouseDown: and friends.
//   The default handlers pass the event to the superview, as the platform's
//   responder chain does. Each event runs inside a UserEventScope (undo by
//   event) and first makes its modifiers and position the current ones.

#include "platform/Geometry.h"
#include "platform/ui/Event.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace platform {
class Bitmap;
class Menu;
class TextLayout;
}

namespace platform::ui {

// Autoresizing mask bits.
namespace Autoresizing {
constexpr unsigned NotSizable = 0;
constexpr unsigned MinXMargin = 1;
constexpr unsigned WidthSizable = 2;
constexpr unsigned MaxXMargin = 4;
constexpr unsigned MinYMargin = 8;
constexpr unsigned HeightSizable = 16;
constexpr unsigned MaxYMargin = 32;
} // namespace Autoresizing

enum class WindowOrderingMode { Below = -1, Above = 1 };

class ScrollView;

class View : public QWidget {
    Q_OBJECT
public:
    explicit View(const Rect& frame = Rect(), QWidget* parent = nullptr);
    ~View() override;

    // ---- geometry ---------------------------------------------------------
    virtual bool isFlipped() const { return m_flipped; }
    // For views whose flippedness is a setting rather than their class's.
    void setFlipped(bool flipped);
    Rect frame() const { return m_frame; }
    virtual void setFrame(const Rect& frame);
    void setFrameOrigin(Point origin) { setFrame(Rect(origin, m_frame.size)); }
    void setFrameSize(Size size) { setFrame(Rect(m_frame.origin, size)); }
    Rect bounds() const { return Rect(m_boundsOrigin, m_frame.size); }
    void setBoundsOrigin(Point origin);
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool on) { m_autoresizesSubviews = on; }
    // Called after the frame size changed; the default applies the masks.
    virtual void resizeSubviewsWithOldSize(Size oldSize);
    // One subview's share of its superview's size change.
    virtual void resizeWithOldSuperviewSize(Size oldSize);
    // The part of the bounds not clipped by ancestors (empty when hidden).
    Rect visibleRect() const;
    // A view whose frame may be far larger than anything paintable (a
    // document at a high zoom inside a clip view): its widget covers only
    // the part of the frame that lies inside the superview's widget, so
    // painting, hit testing and the visible rect cost what is visible, while
    // frame, bounds and conversions keep their whole size. Off by default.
    bool isWidgetClippedToSuperview() const { return m_widgetClipped; }
    void setWidgetClippedToSuperview(bool clipped);
    // Where the widget's top-left pixel lies in the pixel space of the whole
    // frame (y down); (0, 0) unless the widget is clipped.
    QPointF widgetOffset() const { return m_widgetOffset; }

    // ---- hierarchy ----------------------------------------------------------
    // The superview when it is a View (a plain QWidget parent answers null).
    View* superview() const;
    // Subviews back to front (only Views).
    std::vector<View*> subviews() const;
    void addSubview(View* view);
    void addSubview(View* view, WindowOrderingMode place, View* relativeTo);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    View* viewWithTag(qint64 tag);
    // The nearest scroll view among the ancestors, or null.
    ScrollView* enclosingScrollView() const;
    // Told when the view's top-level widget changed.
    virtual void viewDidMoveToWindow() {}

    // ---- conversion ---------------------------------------------------------
    // From `view`'s bounds space into this view's; null: window coordinates.
    Point convertPointFromView(Point point, const QWidget* view) const;
    Point convertPointToView(Point point, const QWidget* view) const;
    Rect convertRectFromView(const Rect& rect, const QWidget* view) const;
    Rect convertRectToView(const Rect& rect, const QWidget* view) const;
    Point convertPointToScreen(Point point) const;
    Point convertPointFromScreen(Point point) const;
    Rect convertRectToScreen(const Rect& rect) const;
    // Between bounds space and the widget's own pixels (y down, no origin).
    QPointF widgetPointForPoint(Point point) const;
    Point pointForWidgetPoint(QPointF point) const;
    QRectF widgetRectForRect(const Rect& rect) const;
    Rect rectForWidgetRect(const QRectF& rect) const;
    // The pointer now, in this view's space (see Application.h).
    Point mousePosition() const;

    // ---- look -----------------------------------------------------------------
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);
    virtual bool isOpaque() const { return false; }
    void setNeedsDisplay(bool flag = true);
    void setNeedsDisplayInRect(const Rect& rect);
    // Draws the part of the bounds in `dirtyRect`; Context::current() is set.
    // This one draws nothing.
    virtual void drawRect(const Rect& dirtyRect) { (void)dirtyRect; }
    // Draw into Context::current() upright whatever the view's flippedness:
    // the image fills `rect` with its first row at the top; the text hangs
    // down from `origin`, its top-left corner.
    void drawImage(const Bitmap& image, const Rect& rect) const;
    void drawText(const TextLayout& layout, Point origin) const;
    // Renders the view (with its subviews) into an image at `scale`.
    QImage renderedImage(double scale = 1) const;

    // ---- cursor rectangles --------------------------------------------------------
    // Rectangles of the view's space that show a cursor while the pointer is
    // over them (the last added wins where they overlap). resetCursorRects
    // builds them; it runs again after invalidateCursorRects, a size change
    // or a move of the bounds origin, before the next pointer move.
    void addCursorRect(const Rect& rect, const Cursor& cursor);
    void discardCursorRects();
    void invalidateCursorRects() { m_cursorRectsValid = false; }
    virtual void resetCursorRects() {}
    // The cursor the rectangles give at a point (null when none covers it).
    const Cursor* cursorAtPoint(Point point);

    // ---- hit testing ------------------------------------------------------------
    // The deepest visible view at a point of the superview's space that takes
    // hits, or null. Views that set acceptsHitTesting(false) are passed
    // through (also by Qt's own mouse routing), their subviews too.
    virtual View* hitTest(Point pointInSuperview);
    bool acceptsHitTesting() const { return m_acceptsHitTesting; }
    void setAcceptsHitTesting(bool accepts);

    // ---- events -------------------------------------------------------------------
    virtual void mouseDown(Event& event);
    virtual void mouseDragged(Event& event);
    virtual void mouseUp(Event& event);
    virtual void rightMouseDown(Event& event);
    virtual void rightMouseDragged(Event& event);
    virtual void rightMouseUp(Event& event);
    virtual void otherMouseDown(Event& event);
    virtual void otherMouseDragged(Event& event);
    virtual void otherMouseUp(Event& event);
    virtual void mouseMoved(Event& event);
    virtual void mouseEntered(Event& event);
    virtual void mouseExited(Event& event);
    virtual void scrollWheel(Event& event);
    virtual void magnifyWithEvent(Event& event);
    virtual void keyDown(Event& event);
    virtual void keyUp(Event& event);
    virtual void flagsChanged(Event& event);
    // The context menu for a right press (or what the subclass decides);
    // null: none, and the press goes up the chain.
    virtual std::shared_ptr<Menu> menuForEvent(const Event& event);
    virtual bool acceptsFirstResponder() const { return false; }
    // Turns key-down events into editing commands, as the platform's
    // standard key bindings do ("deleteBackward:", "moveUp:",
    // "moveUpAndModifySelection:", "insertNewline:", "cancelOperation:", …)
    // and typed characters into insertText.
    void interpretKeyEvents(const std::vector<Event>& events);
    // The command of a key-down event under the standard key bindings, or
    // an empty string for typed text (or a key without a command).
    static QString commandForKeyEvent(const Event& event);
    // Defaults pass the command or text to the superview.
    virtual void doCommandBySelector(const QString& selector);
    virtual void insertText(const QString& text);
    // Whether a click that activates the window is also handled as a click.
    virtual bool acceptsFirstMouse(const Event& event) const;
    // Hands an event to the handler of its type (scripted events, forwarding).
    void dispatchEvent(Event& event);

    // How context menus are shown (the program installs the menu adapter's,
    // installContextMenuPresenter); without one, rightMouseDown only builds
    // the menu.
    using MenuPresenter = std::function<void(const std::shared_ptr<Menu>& menu, const Event& event, View& view)>;
    static void setMenuPresenter(MenuPresenter presenter);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Draws the bounds part `dirty` into a cairo context already set up.
    void drawIntoCairo(void* cairoContext, const Rect& dirty);
    // Called from the constructor of a class whose views draw nothing of
    // their own (View's drawRect): their paint is skipped, as it would only
    // lay a clear picture over what lies below. It holds for views of exactly
    // that class: a class derived from it paints as usual, whatever its
    // drawRect does, unless its own constructor says so too.
    void setDrawsNothing() { m_drawsNothingClass = &typeid(*this); }

private:
    void placeWidget();
    void placeSubviewWidgets();
    // Height and bounds origin of the space a frame is given in.
    void superviewSpace(double* height, Point* origin, bool* flipped) const;

    Rect m_frame;
    Point m_boundsOrigin;
    unsigned m_autoresizingMask = Autoresizing::NotSizable;
    bool m_autoresizesSubviews = true;
    bool m_flipped = false;
    bool m_acceptsHitTesting = true;
    bool m_placing = false;
    bool m_widgetClipped = false;
    QPointF m_widgetOffset;
    double m_alpha = 1;
    qint64 m_tag = 0;
    QWidget* m_lastWindow = nullptr;
    std::vector<std::pair<Rect, Cursor>> m_cursorRects;
    bool m_cursorRectsValid = false;
    QImage m_image;
    const std::type_info* m_drawsNothingClass = nullptr;
};

// Lets popovers (Popover.h) take anchor rectangles in a View's bounds space
// (y up unless the view is flipped); other widgets keep Qt coordinates.
void installViewRectConverter();

} // namespace platform::ui
