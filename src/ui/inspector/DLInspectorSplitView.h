#pragma once
// The inspector column's split view: panes stacked top to bottom with
// invisible dividers, each pane headed by a header bar that drags its
// divider. In single-view mode (the style-class view) the upper pane shrinks
// to its header and the divider is fixed; switching back gives the upper
// pane the share of the height it had.

#include "platform/ui/ButtonCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/SplitView.h"

#include <QPointer>

#include <vector>

class DLInspectorSplitView : public platform::ui::SplitView, public platform::ui::SplitViewDelegate {
    Q_OBJECT
public:
    explicit DLInspectorSplitView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    double dividerThickness() const override { return 0; }
    bool isOpaque() const override { return true; }
    bool hasSingleView() const { return m_hasSingleView; }
    double splitRatio() const { return m_splitRatio; }
    // 26 points in single-view mode, else 100.
    double minTopHeight() const { return m_hasSingleView ? 26 : 100; }
    void switchToSingleView();
    void switchToDoubleView();

    // ---- as its own delegate
    double constrainMinCoordinate(platform::ui::SplitView& split, double proposedMin, qsizetype dividerIndex) override;
    double constrainMaxCoordinate(platform::ui::SplitView& split, double proposedMax, qsizetype dividerIndex) override;
    bool shouldAdjustSizeOfSubview(platform::ui::SplitView& split, platform::ui::View* subview) override;
    platform::Rect effectiveRectForDrawnRect(platform::ui::SplitView& split, const platform::Rect& proposedEffectiveRect,
                                             const platform::Rect& drawnRect, qsizetype dividerIndex) override;

private:
    bool m_hasSingleView = false;
    double m_splitRatio = 0.5;
};

// Where the dividers go while header bar `index` is dragged: the bar's
// divider to `target`, the dividers above it pushed up and those below it
// pushed down so that every header keeps at least `headerHeight` points,
// each returning to its start position when there is room again. Pure.
std::vector<double> DLInspectorDraggedDividerPositions(const std::vector<double>& startPositions, size_t index,
                                                       double target, double headerHeight = 22);

// The cell of a header bar: dragging it moves its split view's divider.
class DLInspectorHeaderButtonCell : public platform::ui::ButtonCell {
public:
    DLInspectorHeaderButtonCell();
    std::unique_ptr<platform::ui::Cell> copy() const override;
    bool startTrackingAt(platform::Point point, platform::ui::View& controlView) override;
    bool continueTracking(platform::Point last, platform::Point current, platform::ui::View& controlView) override;
    bool trackMouse(const platform::ui::Event& event, const platform::Rect& frame, platform::ui::View& controlView,
                    bool untilMouseUp) override;
    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    const std::vector<double>& positionsOfDividers() const { return m_positionsOfDividers; }

private:
    platform::Point m_startMousePoint;
    platform::Point m_previousMousePoint;
    std::vector<double> m_positionsOfDividers;
};

class DLInspectorHeaderButton : public platform::ui::Control {
    Q_OBJECT
public:
    explicit DLInspectorHeaderButton(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    DLInspectorSplitView* splitView() const { return m_splitView; }
    void setSplitView(DLInspectorSplitView* splitView) { m_splitView = splitView; }
    // The divider it moves.
    qsizetype index() const { return m_index; }
    void setIndex(qsizetype index) { m_index = index; }
    bool isOpaque() const override { return true; }
    // The up-down cursor over the bar, unless the split view is in single-view mode.
    void resetCursorRects() override;

private:
    QPointer<DLInspectorSplitView> m_splitView;
    qsizetype m_index = 0;
};
