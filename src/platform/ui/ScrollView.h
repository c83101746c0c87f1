#pragma once
// A scroll view: a clip view whose bounds origin is the scroll position,
// holding one document view, with a vertical and a horizontal scroller
// shown when the document is larger than the clip. The clip view is
// flipped, so a document's top stays at the top when nothing is scrolled.

#include "platform/ui/View.h"

class QScrollBar;

namespace platform::ui {

class ClipView : public View {
    Q_OBJECT
public:
    explicit ClipView(const Rect& frame = Rect(), QWidget* parent = nullptr);
    bool isFlipped() const override { return true; }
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

    void scrollWheel(Event& event) override;
    void resizeSubviewsWithOldSize(Size oldSize) override;

private:
    void syncScrollers();
    ClipView* m_clip;
    QScrollBar* m_vertical;
    QScrollBar* m_horizontal;
    bool m_syncing = false;
    bool m_tiling = false;
};

} // namespace platform::ui
