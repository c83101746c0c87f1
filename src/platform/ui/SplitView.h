#pragma once
// A split view: its subviews side by side (vertical dividers) or stacked
// (horizontal dividers, first subview at the top), with dividers the user
// drags. The split view is flipped; a divider's position is the coordinate
// of its leading edge (x, or y from the top).
//
// The delegate limits each divider (min/max coordinates), rounds positions,
// fixes dividers (an empty effective rect), says which subviews collapse
// and which take a change of the split view's size, and is told after every
// change, where it compares collapsed states to report them. A split view
// with an autosave name keeps its subviews' sizes and collapsed states in
// the user defaults and restores them when the name is set.
//
// Collapsing: a drag past a limit by more than half the remaining room
// collapses a collapsible subview; setPosition to an edge collapses it too.
// A collapsed subview is hidden with zero size; moving its divider back
// shows it again.

#include "platform/Color.h"
#include "platform/ui/View.h"

#include <vector>

namespace platform::ui {

class SplitView;

class SplitViewDelegate {
public:
    virtual ~SplitViewDelegate() = default;
    virtual double constrainMinCoordinate(SplitView& split, double proposedMin, qsizetype dividerIndex)
    {
        (void)split, (void)dividerIndex;
        return proposedMin;
    }
    virtual double constrainMaxCoordinate(SplitView& split, double proposedMax, qsizetype dividerIndex)
    {
        (void)split, (void)dividerIndex;
        return proposedMax;
    }
    virtual double constrainSplitPosition(SplitView& split, double proposedPosition, qsizetype dividerIndex)
    {
        (void)split, (void)dividerIndex;
        return proposedPosition;
    }
    virtual bool canCollapseSubview(SplitView& split, View* subview)
    {
        (void)split, (void)subview;
        return false;
    }
    virtual bool shouldAdjustSizeOfSubview(SplitView& split, View* subview)
    {
        (void)split, (void)subview;
        return true;
    }
    // Where a divider takes presses; an empty rect fixes the divider.
    virtual Rect effectiveRectForDrawnRect(SplitView& split, const Rect& proposedEffectiveRect, const Rect& drawnRect,
                                           qsizetype dividerIndex)
    {
        (void)split, (void)drawnRect, (void)dividerIndex;
        return proposedEffectiveRect;
    }
    virtual void splitViewDidResizeSubviews(SplitView& split) { (void)split; }
};

class SplitView : public View {
    Q_OBJECT
public:
    explicit SplitView(const Rect& frame = Rect(), QWidget* parent = nullptr);
    ~SplitView() override;

    bool isFlipped() const override { return true; }
    // Vertical dividers: subviews side by side.
    bool isVertical() const { return m_vertical; }
    void setVertical(bool vertical);
    void setDelegate(SplitViewDelegate* delegate) { m_delegate = delegate; }
    SplitViewDelegate* delegate() const { return m_delegate; }

    virtual double dividerThickness() const { return 1; }
    virtual Color dividerColor() const;
    // Draws one divider (Context::current() is set); the default fills it
    // with dividerColor().
    virtual void drawDividerInRect(const Rect& rect);

    qsizetype numberOfDividers() const;
    Rect dividerRect(qsizetype dividerIndex) const;
    double positionOfDivider(qsizetype dividerIndex) const;
    // Moves a divider; an edge position collapses a collapsible neighbour.
    void setPosition(double position, qsizetype dividerIndex);
    bool isSubviewCollapsed(const View* subview) const;
    // Moves a divider as a drag of the user to `proposed` would: within the
    // delegate's limits, collapsing a collapsible neighbour when dragged
    // more than half way past its limit, rounded by the delegate.
    void dragDivider(double proposed, qsizetype dividerIndex);
    // Lays the subviews out to fill the split view, keeping their proportions.
    void adjustSubviews();

    const QString& autosaveName() const { return m_autosaveName; }
    // Restores the saved layout (when there is one) and saves from now on.
    void setAutosaveName(const QString& name);
    // The user-defaults key of an autosave name.
    static QString autosaveKey(const QString& name);

    void addSubviewToSplit(View* view);
    void resizeSubviewsWithOldSize(Size oldSize) override;
    void drawRect(const Rect& dirtyRect) override;
    void mouseDown(Event& event) override;

private:
    double length(const View* v) const;  // along the split axis
    double extent() const;               // of the split view along its axis
    void setLengths(const std::vector<double>& lengths);
    std::vector<double> lengths() const;
    void setCollapsed(View* v, bool collapsed);
    void didResize();
    void save() const;
    bool restore();

    SplitViewDelegate* m_delegate = nullptr;
    bool m_vertical = true;
    QString m_autosaveName;
    bool m_restoring = false;
    std::vector<View*> m_collapsed;
};

} // namespace platform::ui
