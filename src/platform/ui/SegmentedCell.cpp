/*
 * Lays out, draws and tracks a row of segments inside one cell. Selection lives in three places
 * that must agree: a flag on each segment, the index of the segment selected last, and the cell's
 * object value, which mirrors that index. Changes to the index therefore end in selectionChanged.
 * Drawing and hit testing both take their rectangles from frameForSegment, so what is seen is what
 * is hit. A mouse press is followed by the tracking methods, which only note segments; the
 * selection changes in clickSegment after tracking has ended.
 */
#include "platform/ui/SegmentedCell.h"

#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

constexpr double kSegmentLabelPadding = 16;
constexpr double kSegmentImagePadding = 12;
constexpr double kSegmentMinimumWidth = 12;

TextLayout segmentLabelLayout(const QString& label, ControlSize size, bool enabled)
{
    const Color color = enabled ? Color::colorWithWhite(0.15) : Color::colorWithWhite(0.15, 0.4);
    return TextLayout(label, Font::systemFont(systemFontSizeForControlSize(size)), color, ParagraphStyle(), 0);
}

} // namespace

SegmentedCell::SegmentedCell() { setObjectValue(Value(qint64(-1))); }

// The copy shares its segments' images with the original, as they are held by shared_ptr.
std::unique_ptr<Cell> SegmentedCell::copy() const { return std::make_unique<SegmentedCell>(*this); }

// ---- segments -------------------------------------------------------------------

void SegmentedCell::setSegmentCount(int count)
{
    m_segments.resize(size_t(std::max(0, count)));
    // Reached when the selected segment was cut off, or when there was none. The highest remaining
    // flagged segment takes over: with 0, 1 and 3 selected, 3 being the last chosen, shrinking to
    // three segments makes 1 the selected one. Without a flagged segment the index stays -1.
    if (!valid(m_selectedSegment)) {
        m_selectedSegment = -1;
        for (int i = segmentCount() - 1; i >= 0 && m_selectedSegment < 0; --i)
            if (m_segments[size_t(i)].selected)
                m_selectedSegment = i;
        selectionChanged();
    }
}

double SegmentedCell::widthForSegment(int segment) const { return valid(segment) ? m_segments[size_t(segment)].width : 0; }

// A stored width of 0 means that the segment is sized by its content; zero, negative and
// non-finite widths all come to that.
void SegmentedCell::setWidth(double width, int segment)
{
    if (valid(segment))
        m_segments[size_t(segment)].width = std::isfinite(width) && width > 0 ? width : 0;
}

QString SegmentedCell::labelForSegment(int segment) const
{
    return valid(segment) ? m_segments[size_t(segment)].label : QString();
}

void SegmentedCell::setLabel(const QString& label, int segment)
{
    if (valid(segment))
        m_segments[size_t(segment)].label = label;
}

std::shared_ptr<Image> SegmentedCell::imageForSegment(int segment) const
{
    return valid(segment) ? m_segments[size_t(segment)].image : nullptr;
}

void SegmentedCell::setImage(std::shared_ptr<Image> image, int segment)
{
    if (valid(segment))
        m_segments[size_t(segment)].image = std::move(image);
}

bool SegmentedCell::isEnabledForSegment(int segment) const
{
    return valid(segment) && m_segments[size_t(segment)].enabled;
}

// Disabling leaves the selection alone; it dims the label and keeps clicks from landing on the
// segment.
void SegmentedCell::setEnabled(bool enabled, int segment)
{
    if (valid(segment))
        m_segments[size_t(segment)].enabled = enabled;
}

// An index out of range also answers 0, so 0 does not prove that a segment carries that tag.
qint64 SegmentedCell::tagForSegment(int segment) const { return valid(segment) ? m_segments[size_t(segment)].tag : 0; }

void SegmentedCell::setTag(qint64 tag, int segment)
{
    if (valid(segment))
        m_segments[size_t(segment)].tag = tag;
}

// ---- selection ---------------------------------------------------------------------

void SegmentedCell::setTrackingMode(SegmentSwitchTracking mode)
{
    m_trackingMode = mode;
    // SelectAny can keep the flags as they stand, since any combination is allowed. The other
    // modes rebuild them from the selected index, which itself does not change here.
    if (mode == SegmentSwitchTracking::SelectAny)
        return;
    // One selected segment at most (momentary: none stays selected).
    for (int i = 0; i < segmentCount(); ++i)
        m_segments[size_t(i)].selected = mode == SegmentSwitchTracking::SelectOne && i == m_selectedSegment;
}

void SegmentedCell::setSelectedSegment(int segment)
{
    // An index out of range is the way to select nothing: it clears the flags in every mode,
    // SelectAny included.
    if (!valid(segment)) {
        for (Segment& s : m_segments)
            s.selected = false;
        m_selectedSegment = -1;
        selectionChanged();
        return;
    }
    // In SelectAny the other flags stay: choosing 2 after 0 leaves both selected, with 2 as the
    // selected index.
    if (m_trackingMode != SegmentSwitchTracking::SelectAny)
        for (Segment& s : m_segments)
            s.selected = false;
    // A momentary segment is never flagged, so it is not drawn as selected, yet the index and the
    // object value still tell which one was chosen last.
    m_segments[size_t(segment)].selected = m_trackingMode != SegmentSwitchTracking::Momentary;
    m_selectedSegment = segment;
    selectionChanged();
}

bool SegmentedCell::isSelectedForSegment(int segment) const
{
    return valid(segment) && m_segments[size_t(segment)].selected;
}

void SegmentedCell::setSelected(bool selected, int segment)
{
    if (!valid(segment))
        return;
    if (selected) {
        setSelectedSegment(segment);
        return;
    }
    m_segments[size_t(segment)].selected = false;
    // Only the loss of the current index needs a successor. It is the highest flagged segment, not
    // the one chosen before: with 0, 1 and 2 flagged and 2 current, deselecting 2 makes 1 current
    // even if 0 was chosen later than 1.
    if (m_selectedSegment == segment) {
        m_selectedSegment = -1;
        for (int i = segmentCount() - 1; i >= 0 && m_selectedSegment < 0; --i)
            if (m_segments[size_t(i)].selected)
                m_selectedSegment = i;
    }
    selectionChanged();
}

// The first segment with the tag wins, enabled or not; when none matches, the selection is left as
// it was.
bool SegmentedCell::selectSegmentWithTag(qint64 tag)
{
    for (int i = 0; i < segmentCount(); ++i) {
        if (m_segments[size_t(i)].tag == tag) {
            setSelectedSegment(i);
            return true;
        }
    }
    return false;
}

void SegmentedCell::setObjectValue(const Value& value)
{
    // The value is clamped while still 64 bits wide, so that the cast to int cannot wrap a huge
    // number into a valid index. With four segments, 9 becomes 4, which is out of range and clears
    // the selection; -5 becomes -1 and does the same.
    if (value.isNumber() && value.toInteger() != m_selectedSegment)
        setSelectedSegment(int(std::clamp<qint64>(value.toInteger(), -1, segmentCount())));
    else if (!value.isNumber() && m_selectedSegment >= 0)
        setSelectedSegment(-1);
    else
        Cell::setObjectValue(Value(qint64(m_selectedSegment)));
}

// Calls the base class directly, because this class's own setObjectValue would lead back into the
// selection code.
void SegmentedCell::selectionChanged() { Cell::setObjectValue(Value(qint64(m_selectedSegment))); }

// ---- geometry ------------------------------------------------------------------------

double SegmentedCell::layoutWidthForSegment(int segment) const
{
    if (!valid(segment))
        return 0;
    const Segment& s = m_segments[size_t(segment)];
    // A width set by the program wins, even if the content does not fit; drawSegment clips what
    // sticks out.
    if (s.width > 0)
        return s.width;
    double content = 0;
    if (s.image)
        content = s.image->size().width + kSegmentImagePadding;
    // The wider of image and label counts, not their sum, because only one of them is drawn. An
    // image 16 wide asks for 28 and a label 30.2 wide for 31 + 16 = 47, so together they give 47.
    // The label is measured as enabled, since the enabled state changes only its colour.
    if (!s.label.isEmpty())
        content = std::max(content, std::ceil(segmentLabelLayout(s.label, m_controlSize, true).usedRect().width()) +
                                        kSegmentLabelPadding);
    return std::max(content, kSegmentMinimumWidth);
}

Rect SegmentedCell::frameForSegment(int segment, const Rect& frame) const
{
    // Segments lie side by side from the frame's left edge: widths 40, 30 and 50 in a frame at x
    // 10 put segment 2 at 80. An index out of range gets a width of 0.
    double x = frame.origin.x;
    for (int i = 0; i < segment && i < segmentCount(); ++i)
        x += layoutWidthForSegment(i);
    return Rect(x, frame.origin.y, layoutWidthForSegment(segment), frame.size.height);
}

int SegmentedCell::segmentAtPoint(Point point, const Rect& frame) const
{
    for (int i = 0; i < segmentCount(); ++i)
        if (frameForSegment(i, frame).containsPoint(point))
            return i;
    return -1;
}

// ---- drawing ----------------------------------------------------------------------------

void SegmentedCell::drawWithFrame(const Rect& frame, View& controlView)
{
    Context* context = Context::current();
    if (!context)
        return;
    double width = 0;
    for (int i = 0; i < segmentCount(); ++i)
        width += layoutWidthForSegment(i);
    // The body is as wide as the segments together, whatever the frame's width. The half-point
    // inset centres the 1-point outline within the edge pixels at scale 1.
    const Rect body = Rect(frame.origin.x, frame.origin.y, width, frame.size.height).insetBy(0.5, 0.5);
    const BezierPath outline = BezierPath::bezierPathWithRoundedRect(body, 3, 3);
    context->saveGState();
    context->setFillColor(Color::colorWithWhite(0.97));
    context->fillPath(outline);
    // Keeps the square fills of the end segments inside the rounded corners.
    context->clipToPath(outline);
    for (int i = 0; i < segmentCount(); ++i) {
        const Rect segmentFrame = frameForSegment(i, frame);
        // A segment under the pressed mouse gets the lighter fill only if it is not already
        // selected.
        if (isSelectedForSegment(i) || (isHighlighted() && i == m_trackedSegment)) {
            context->setFillColor(Color::colorWithWhite(isSelectedForSegment(i) ? 0.78 : 0.88));
            context->fillRect(segmentFrame);
        }
        if (i > 0) {
            context->setStrokeColor(Color::colorWithWhite(0.6));
            context->setLineWidth(1);
            BezierPath line;
            line.moveToPoint({segmentFrame.minX() + 0.5, segmentFrame.minY()});
            line.lineToPoint({segmentFrame.minX() + 0.5, segmentFrame.maxY()});
            context->strokePath(line);
        }
    }
    context->restoreGState();
    for (int i = 0; i < segmentCount(); ++i)
        drawSegment(i, frame, controlView);
    // Stroked last and outside the clip, so that neither the fills nor the clip eat into the
    // outline.
    context->saveGState();
    context->setStrokeColor(Color::colorWithWhite(isEnabled() ? 0.6 : 0.8));
    context->setLineWidth(1);
    context->strokePath(outline);
    context->restoreGState();
}

void SegmentedCell::drawSegment(int segment, const Rect& frame, View& controlView)
{
    Context* context = Context::current();
    if (!context || !valid(segment))
        return;
    const Segment& s = m_segments[size_t(segment)];
    const Rect f = frameForSegment(segment, frame);
    const bool flipped = controlView.isFlipped();
    context->saveGState();
    context->clipToRect(f);
    const Image::Representation* picture = s.image ? s.image->bestRepresentationForScale(1) : nullptr;
    // The picture takes precedence; the label is drawn only when there is no usable bitmap.
    if (picture && !picture->bitmap.isNull()) {
        const Size size = s.image->size();
        controlView.drawImage(picture->bitmap,
                              Rect(f.midX() - size.width / 2, f.midY() - size.height / 2, size.width, size.height));
    } else if (!s.label.isEmpty()) {
        const TextLayout layout = segmentLabelLayout(s.label, m_controlSize, isEnabled() && s.enabled);
        const Rect used = layout.usedRect();
        const double h = used.height();
        // The text is placed by its top edge, which is half its height above the middle: a smaller
        // y in a flipped view, a larger one otherwise.
        context->drawText(layout, {f.midX() - used.width() / 2, flipped ? f.midY() - h / 2 : f.midY() + h / 2},
                          flipped);
    }
    context->restoreGState();
}

Size SegmentedCell::cellSize() const
{
    double width = 0;
    for (int i = 0; i < segmentCount(); ++i)
        width += layoutWidthForSegment(i);
    return Size{width, systemFontSizeForControlSize(m_controlSize) + 11};
}

// ---- mouse --------------------------------------------------------------------------------

bool SegmentedCell::startTrackingAt(Point point, View& controlView)
{
    const int segment = segmentAtPoint(point, m_trackingFrame);
    // A point on no segment gives -1, which counts as not enabled. Tracking goes on regardless, so
    // the mouse may still be dragged onto an enabled segment.
    m_trackedSegment = isEnabledForSegment(segment) ? segment : -1;
    controlView.setNeedsDisplay();
    return true;
}

bool SegmentedCell::continueTracking(Point, Point current, View& controlView)
{
    const int segment = segmentAtPoint(current, m_trackingFrame);
    const int tracked = isEnabledForSegment(segment) ? segment : -1;
    // Redraws only when the mouse has crossed into another segment, not on every move.
    if (tracked != m_trackedSegment) {
        m_trackedSegment = tracked;
        controlView.setNeedsDisplay();
    }
    return true;
}

void SegmentedCell::stopTracking(Point, Point stop, View& controlView, bool mouseIsUp)
{
    const int segment = segmentAtPoint(stop, m_trackingFrame);
    // Only noted here; trackMouse acts on it once the base class has finished tracking.
    m_releasedSegment = mouseIsUp && isEnabledForSegment(segment) ? segment : -1;
    m_trackedSegment = -1;
    controlView.setNeedsDisplay();
}

bool SegmentedCell::trackMouse(const Event& event, const Rect& frame, View& controlView, bool untilMouseUp)
{
    // The tracking methods receive points but no frame, so the frame is kept for them. The
    // released segment is reset so that one left from an earlier press cannot be clicked again.
    m_trackingFrame = frame;
    m_releasedSegment = -1;
    const bool up = Cell::trackMouse(event, frame, controlView, untilMouseUp);
    m_trackedSegment = -1;
    // A release outside the enabled segments changes nothing and is reported as no click.
    if (!up || m_releasedSegment < 0)
        return false;
    clickSegment(m_releasedSegment);
    return true;
}

void SegmentedCell::clickSegment(int segment)
{
    // Only SelectAny lets a click turn a selected segment off; in SelectOne a second click leaves
    // it selected.
    if (m_trackingMode == SegmentSwitchTracking::SelectAny && isSelectedForSegment(segment))
        setSelected(false, segment);
    else
        setSelectedSegment(segment);
}

void SegmentedCell::performClick(View* controlView)
{
    if (!isEnabled())
        return;
    int segment = m_selectedSegment;
    // Starts from the selected segment and otherwise takes the first enabled one: with 1 selected
    // but disabled, and 0 disabled too, it goes on to 2. If none is enabled, the check below ends
    // the click without an action.
    for (int i = 0; i < segmentCount() && !isEnabledForSegment(segment); ++i)
        segment = i;
    if (!isEnabledForSegment(segment))
        return;
    if (controlView)
        highlight(true, controlView->bounds(), *controlView);
    clickSegment(segment);
    if (controlView)
        highlight(false, controlView->bounds(), *controlView);
    // Sent after the selection has changed, so the receiver reads the new value.
    sendAction();
}

} // namespace platform::ui
