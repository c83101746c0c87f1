#pragma once
// The stacked sections of the library sidebar: a split view with invisible
// dividers whose subviews are the section layout views, top to bottom. A
// section shrinks to its 22-point header but never disappears; a divider
// dragged up shrinks only the section directly above it, dragged down only
// the one directly below (the last section keeps one more point); after
// every layout the sections are stacked again from the top without gaps,
// the last one taking the rest.
//
// Each section is a header band (22 points, then a 1-point line) over the
// section's scroll view. Its header button moves the divider above its
// section when dragged; a press that moves at most 2 points vertically is a
// click and sends the header's action.

#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SplitView.h"

#include <QPointer>

#include <vector>

namespace platform {
class Image;
}
namespace platform::ui {
class ScrollView;
}

class DLLibrarySidebarSplitView : public platform::ui::SplitView, private platform::ui::SplitViewDelegate {
    Q_OBJECT
public:
    static constexpr double headerHeight = 22;

    explicit DLLibrarySidebarSplitView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLLibrarySidebarSplitView() override;

    double dividerThickness() const override { return 0; }
    // The platform's adjustment, then the sections stacked again from the top.
    void adjustSubviews();
    void resizeSubviewsWithOldSize(platform::Size oldSize) override;
    // Moves a divider within the limits below (the proposal is clamped).
    void setDividerPosition(double position, qsizetype dividerIndex);

    double minimumCoordinateOfDivider(qsizetype dividerIndex) const;
    double maximumCoordinateOfDivider(qsizetype dividerIndex) const;

private:
    double constrainMinCoordinate(platform::ui::SplitView& split, double proposedMin, qsizetype dividerIndex) override;
    double constrainMaxCoordinate(platform::ui::SplitView& split, double proposedMax, qsizetype dividerIndex) override;
    bool canCollapseSubview(platform::ui::SplitView& split, platform::ui::View* subview) override;
    bool shouldAdjustSizeOfSubview(platform::ui::SplitView& split, platform::ui::View* subview) override;
    void restack();
    void restoreUnroundedHeights();
    std::vector<double> sectionHeights() const;

    // The heights the last layout rounded down, and what it rounded them
    // to: while the frames still show that rounding, a resize starts from
    // the unrounded heights, so shrinking and growing back by the same
    // amount gives every section its height back.
    std::vector<double> m_unroundedHeights;
    std::vector<double> m_roundedHeights;
};

// One section: the header band at the top, the scroll view below it.
class DLLibrarySectionLayoutView : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLLibrarySectionLayoutView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    platform::ui::ScrollView* scrollView() const { return m_scrollView; }
    void setScrollView(platform::ui::ScrollView* scrollView);
    // Also puts the scroll view below the 23-point band.
    void setFrame(const platform::Rect& frame) override;

private:
    void placeScrollView();
    QPointer<platform::ui::ScrollView> m_scrollView;
};

class DLHeaderButtonCell : public platform::ui::Cell {
public:
    DLHeaderButtonCell() = default;
    std::unique_ptr<platform::ui::Cell> copy() const override;

    // The section's title picture.
    const std::shared_ptr<platform::Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<platform::Image> image) { m_image = std::move(image); }

    bool isDragging() const { return m_isDragging; }
    void setIsDragging(bool dragging) { m_isDragging = dragging; }
    platform::Point startMousePoint() const { return m_startMousePoint; }
    double startPosition() const { return m_startPosition; }

    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    // Follows the press until the button goes up: vertical moves of more
    // than 2 points move the header's divider; a release inside the frame
    // without such a move clicks. Answers true.
    bool trackMouse(const platform::ui::Event& event, const platform::Rect& frame, platform::ui::View& controlView,
                    bool untilMouseUp) override;

private:
    std::shared_ptr<platform::Image> m_image;
    platform::Point m_startMousePoint;
    double m_startPosition = 0;
    bool m_isDragging = false;
};

class DLHeaderButton : public platform::ui::Control {
    Q_OBJECT
public:
    explicit DLHeaderButton(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    DLHeaderButtonCell* headerCell() const;

    bool isDraggable() const { return m_isDraggable; }
    void setIsDraggable(bool draggable) { m_isDraggable = draggable; }
    // The divider a drag of this header moves.
    qsizetype index() const { return m_index; }
    void setIndex(qsizetype index) { m_index = index; }
    DLLibrarySidebarSplitView* splitView() const { return m_splitView; }
    void setSplitView(DLLibrarySidebarSplitView* splitView) { m_splitView = splitView; }

    // The cell tracks and clicks by itself.
    void mouseDown(platform::ui::Event& event) override;

private:
    bool m_isDraggable = false;
    qsizetype m_index = 0;
    QPointer<DLLibrarySidebarSplitView> m_splitView;
};
