#include "canvas/DLCanvasScrollView.h"

#include "canvas/DLCanvasView.h"

using platform::Point;
using platform::Rect;

DLCanvasScrollView::DLCanvasScrollView(const Rect& frame, QWidget* parent) : ScrollView(frame, parent)
{
    // Nothing of its own is drawn: the canvas view covers it.
    setDrawsNothing();
    setOverlayScrollers(true);
    connect(contentView(), &platform::ui::ClipView::boundsDidChange, this, [this] {
        // While the scroll view itself is being laid out the clip's bounds
        // move for the old frame; the view adapts once the layout is done.
        if (m_canvasView && !m_resizing)
            m_canvasView->didScroll();
    });
}

DLCanvasScrollView::~DLCanvasScrollView()
{
    disconnect(contentView(), nullptr, this, nullptr);
}

void DLCanvasScrollView::setCanvasView(DLCanvasView* view)
{
    m_canvasView = nullptr;
    if (view) {
        view->setWidgetClippedToSuperview(true);
        view->setAutoresizingMask(platform::ui::Autoresizing::NotSizable);
    }
    setDocumentView(view);
    m_canvasView = view;
    if (view)
        view->adaptToNewDeskDisplaySize();
}

void DLCanvasScrollView::scrollWheel(platform::ui::Event& event)
{
    const Point point = convertPointFromView(event.locationInWindow, nullptr);
    if (!visibleRect().containsPoint(point))
        return;
    ScrollView::scrollWheel(event);
}

void DLCanvasScrollView::resizeSubviewsWithOldSize(platform::Size oldSize)
{
    m_resizing = true;
    ScrollView::resizeSubviewsWithOldSize(oldSize);
    m_resizing = false;
    if (m_canvasView)
        m_canvasView->adaptToNewDeskDisplaySize();
}
