#pragma once
// The scroll view around the canvas view. The canvas view is a logical
// document: at zoom 32 a large desk is hundreds of thousands of points wide,
// so only its frame is that large, as numbers, and its widget is the clip's
// size. The scrollers lie over the clip's edges, so the visible area (and
// with it the canvas view's margin) does not change when they come and go.
//
// Scrolling reaches the canvas view as a change of the clip's bounds (the
// view takes its offset from it); a resize of the scroll view makes the
// view fit its frame to the new visible area, keeping its offset.

#include "platform/ui/ScrollView.h"

class DLCanvasView;

class DLCanvasScrollView : public platform::ui::ScrollView {
    Q_OBJECT
public:
    explicit DLCanvasScrollView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLCanvasScrollView() override;

    DLCanvasView* canvasView() const { return m_canvasView; }
    // Makes the view the (logical) document view and follows its scrolling.
    void setCanvasView(DLCanvasView* view);

    // A wheel event is scrolled only when it happened inside the visible
    // part of the scroll view; elsewhere it is ignored.
    void scrollWheel(platform::ui::Event& event) override;
    void resizeSubviewsWithOldSize(platform::Size oldSize) override;

private:
    DLCanvasView* m_canvasView = nullptr;
    bool m_resizing = false;
};
