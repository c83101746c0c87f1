#pragma once
// A scroll view: a clip view whose bounds origin is the scroll position,
// holding one document view, with a vertical and a horizontal scroller
// shown when the document is larger than the clip. The clip view is as
// flipped as its document view (flipped without one): a flipped document's
// top stays at the top when nothing is scrolled, an unflipped one's bottom.
//
// A document view may be logical (View::setWidgetClippedToSuperview): its
// frame and the scroll point are only numbers, and its widget is never
// larger than the clip, whatever the document's size.

#include "platform/ui/View.h"

#include <QPointer>

class QScrollBar;

namespace platform::ui {

class ClipView : public View {
    Q_OBJECT
public:
    explicit ClipView(const Rect& frame = Rect(), QWidget* parent = nullptr);
    bool isFlipped() const override { return m_documentView ? m_documentView->isFlipped() : true; }
    View* documentView() const { return m_documentView; }
    void setDocumentView(View* view);
    // Moves the bounds origin to `point`, kept within the document.
    void scrollToPoint(Point point);
    Point constrainedScrollPoint(Point point) const;

signals:
    // After every scroll (the bounds origin moved or was confirmed).
    void boundsDidChange();

private:
    View* m_documentView = nullptr;
};

class Scroller;

class ScrollView : public View {
    Q_OBJECT
public:
    explicit ScrollView(const Rect& frame = Rect(), QWidget* parent = nullptr);
    ~ScrollView() override;

    ClipView* contentView() const { return m_clip; }
    View* documentView() const { return m_clip->documentView(); }
    void setDocumentView(View* view);
    // The visible part of the document, in the document's space.
    Rect documentVisibleRect() const;
    // Scrolls so that `rect` of the document view is visible.
    void scrollRectToVisible(const Rect& rect);
    // Size of the content area (the frame less any shown scroller).
    Size contentSize() const;
    // Re-places the scrollers and the clip after a document size change.
    void tile();

    // Scrollers drawn over the clip's edges instead of beside it: the clip
    // keeps the scroll view's whole size, whether they show or not.
    bool hasOverlayScrollers() const { return m_overlayScrollers; }
    void setOverlayScrollers(bool overlay);

    // A drawn scroller shown in place of the built-in vertical one (the
    // scroll view takes it as a subview); null: the built-in one again.
    Scroller* verticalScroller() const;
    void setVerticalScroller(Scroller* scroller);

    void scrollWheel(Event& event) override;
    void resizeSubviewsWithOldSize(Size oldSize) override;

private:
    void syncScrollers();
    ClipView* m_clip;
    QScrollBar* m_vertical;
    QScrollBar* m_horizontal;
    bool m_syncing = false;
    bool m_tiling = false;
    bool m_overlayScrollers = false;
    QPointer<Scroller> m_customVertical;
};

} // namespace platform::ui
