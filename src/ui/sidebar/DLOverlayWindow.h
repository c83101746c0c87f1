#pragma once
// The layer a connection cable is drawn in while it is dragged: a
// mouse-transparent child widget laid over the content of the host view's
// window (not a window of its own, so it works under every window system
// and offscreen). Its coordinate system equals the host view's, so the host
// draws the cable with its own coordinates. The layer covers the rectangle
// the host asks for, cut at the top of the window's content; the cut only
// hides, the drawing does not move.
//
// Main thread only.

#include "platform/Geometry.h"
#include "platform/ui/View.h"

#include <QPointer>

// A view that can be the host of the overlay: says what rectangle (in its
// own coordinates) the overlay must cover, and draws the overlay's content
// in its own coordinates while the overlay draws.
class DLOverlayWindowHostView {
public:
    virtual ~DLOverlayWindowHostView() = default;
    virtual platform::Rect overlayWindowRect() = 0;
    virtual void drawOverlayWindow() = 0;
};

// The overlay's content: never takes the mouse; flipped as its host.
class DLOverlayWindowView : public platform::ui::View {
    Q_OBJECT
public:
    DLOverlayWindowView(platform::ui::View* host, QWidget* parent);

    platform::ui::View* hostView() const { return m_host; }
    // `host` must adopt DLOverlayWindowHostView (null: nothing draws).
    void setHostView(platform::ui::View* host);

    bool isFlipped() const override;
    void drawRect(const platform::Rect& dirtyRect) override;
    View* hitTest(platform::Point) override { return nullptr; }

private:
    QPointer<platform::ui::View> m_host;
};

class DLOverlayWindow {
public:
    // Made hidden, over the content of the host's window.
    explicit DLOverlayWindow(platform::ui::View* host);
    ~DLOverlayWindow();
    DLOverlayWindow(const DLOverlayWindow&) = delete;
    DLOverlayWindow& operator=(const DLOverlayWindow&) = delete;

    platform::ui::View* hostView() const;
    DLOverlayWindowView* contentView() const { return m_view; }
    // Follows the host's overlayWindowRect, redraws and shows the layer.
    void refreshOverlay();
    void orderOut();
    bool isVisible() const;
    // The layer's rectangle in the window's coordinates (y up), after the cut.
    platform::Rect frameInWindow() const { return m_frameInWindow; }

private:
    QPointer<DLOverlayWindowView> m_view;
    platform::Rect m_frameInWindow;
};
