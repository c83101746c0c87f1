#pragma once
// The cell of segmented controls: a row of segments, each with a width, a
// label, an image, an enabled flag and a tag, of which one (or, in the
// select-any mode, several) are selected. A press tracks the segment under
// the pointer; releasing over an enabled segment selects it (select-one),
// toggles it (select-any) or picks it for the action only (momentary).
//
// Hosted by a Control: its objectValue is the selected segment's index
// (-1: none), so the control's bound "value" follows the selection.
//
// Subclasses replace the layout (frameForSegment) and the drawing of the
// whole cell or of one segment (drawSegment); the default draws a light
// rounded bezel with the selected segments pressed in.

#include "platform/ui/Cell.h"
#include "platform/ui/ControlSize.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform {
class Image;
}

namespace platform::ui {

enum class SegmentSwitchTracking { SelectOne, SelectAny, Momentary };

class SegmentedCell : public Cell {
public:
    SegmentedCell();
    std::unique_ptr<Cell> copy() const override;

    // ---- segments ----------------------------------------------------------
    // Growing adds empty, enabled, unselected segments; shrinking drops the
    // last ones (and their selection).
    int segmentCount() const { return int(m_segments.size()); }
    void setSegmentCount(int count);
    // 0 (the default): sized to its content by the default layout. Negative
    // or non-finite widths read as 0.
    double widthForSegment(int segment) const;
    void setWidth(double width, int segment);
    QString labelForSegment(int segment) const;
    void setLabel(const QString& label, int segment);
    std::shared_ptr<Image> imageForSegment(int segment) const;
    void setImage(std::shared_ptr<Image> image, int segment);
    bool isEnabledForSegment(int segment) const;
    void setEnabled(bool enabled, int segment);
    qint64 tagForSegment(int segment) const;
    void setTag(qint64 tag, int segment);
    using Cell::setEnabled;
    using Cell::setTag;
    using Cell::tag;

    // ---- selection -----------------------------------------------------------
    SegmentSwitchTracking trackingMode() const { return m_trackingMode; }
    void setTrackingMode(SegmentSwitchTracking mode);
    // The selected segment (select-any: the one selected last; momentary: the
    // one last clicked); -1 when none.
    int selectedSegment() const { return m_selectedSegment; }
    // Selects that segment alone (select-any: adds it); -1 or out of range
    // clears the selection.
    void setSelectedSegment(int segment);
    bool isSelectedForSegment(int segment) const;
    void setSelected(bool selected, int segment);
    // False (selection unchanged) when no segment has the tag.
    bool selectSegmentWithTag(qint64 tag);
    // A number selects that segment; anything else clears the selection.
    void setObjectValue(const Value& value) override;

    ControlSize controlSize() const { return m_controlSize; }
    void setControlSize(ControlSize size) { m_controlSize = size; }

    // ---- geometry ----------------------------------------------------------------
    // The width the default layout gives the segment: its own, or its
    // content's when 0.
    double layoutWidthForSegment(int segment) const;
    // The segment's rectangle within the cell's frame: side by side from the
    // frame's x, full height.
    virtual Rect frameForSegment(int segment, const Rect& frame) const;
    // The segment whose frame holds the point; -1 when none.
    int segmentAtPoint(Point point, const Rect& frame) const;
    // The segment being pressed while a press is tracked, else -1.
    int trackedSegment() const { return m_trackedSegment; }

    // ---- drawing -------------------------------------------------------------------
    void drawWithFrame(const Rect& frame, View& controlView) override;
    // One segment's content; `frame` is the cell's whole frame.
    virtual void drawSegment(int segment, const Rect& frame, View& controlView);
    Size cellSize() const override;

    // ---- mouse -----------------------------------------------------------------------
    bool startTrackingAt(Point point, View& controlView) override;
    bool continueTracking(Point last, Point current, View& controlView) override;
    void stopTracking(Point last, Point stop, View& controlView, bool mouseIsUp) override;
    // True only when the release landed on an enabled segment (which is then
    // selected as the tracking mode says).
    bool trackMouse(const Event& event, const Rect& frame, View& controlView, bool untilMouseUp) override;
    // Clicks the selected segment (none selected: the first enabled one).
    void performClick(View* controlView) override;

private:
    struct Segment {
        double width = 0;
        QString label;
        std::shared_ptr<Image> image;
        bool enabled = true;
        bool selected = false;
        qint64 tag = 0;
    };
    bool valid(int segment) const { return segment >= 0 && segment < segmentCount(); }
    // Applies a click on the segment by the tracking mode.
    void clickSegment(int segment);
    void selectionChanged();

    std::vector<Segment> m_segments;
    SegmentSwitchTracking m_trackingMode = SegmentSwitchTracking::SelectOne;
    ControlSize m_controlSize = ControlSize::Regular;
    int m_selectedSegment = -1;
    int m_trackedSegment = -1;
    int m_releasedSegment = -1;
    Rect m_trackingFrame;
};

} // namespace platform::ui
