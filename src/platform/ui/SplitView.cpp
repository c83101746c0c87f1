/*
 * Lays out a row or stack of subviews with dividers between them, and lets the user drag those
 * dividers. The subviews' frames hold the sizes: lengths() reads them along the split axis, the
 * layout methods change that vector, and setLengths() writes it back as frames. Collapsed subviews
 * are kept in a separate list and count as zero length in both directions, so collapsed states
 * must be set before setLengths() runs. Drags go through dragDivider() to setPosition(), and
 * completed layouts end in didResize(), which tells the delegate and then saves.
 */
#include "platform/ui/SplitView.h"

#include "platform/Context.h"
#include "platform/UserDefaults.h"
#include "platform/ui/EventTracker.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform::ui {

SplitView::SplitView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

SplitView::~SplitView() = default;

// The flag changes before the layout because length() and extent() read it, so adjustSubviews()
// already measures along the new axis. Panes that had the same cross size until then come out
// equally long.
void SplitView::setVertical(bool vertical)
{
    if (m_vertical == vertical)
        return;
    m_vertical = vertical;
    adjustSubviews();
}

Color SplitView::dividerColor() const { return Color::colorWithWhite(0.75); }

void SplitView::drawDividerInRect(const Rect& rect)
{
    if (Context* c = Context::current()) {
        c->setFillColor(dividerColor());
        c->fillRect(rect);
    }
}

qsizetype SplitView::numberOfDividers() const
{
    const qsizetype n = qsizetype(subviews().size());
    return n < 2 ? 0 : n - 1;
}

double SplitView::length(const View* v) const { return m_vertical ? v->frame().width() : v->frame().height(); }

double SplitView::extent() const { return m_vertical ? bounds().width() : bounds().height(); }

bool SplitView::isSubviewCollapsed(const View* subview) const
{
    return std::find(m_collapsed.begin(), m_collapsed.end(), subview) != m_collapsed.end();
}

// Erasing first keeps at most one entry for each view, so collapsing a view twice is harmless and
// expanding one that is not collapsed changes nothing in the list.
void SplitView::setCollapsed(View* v, bool collapsed)
{
    std::erase(m_collapsed, v);
    if (collapsed)
        m_collapsed.push_back(v);
    v->setVisible(!collapsed);
}

std::vector<double> SplitView::lengths() const
{
    std::vector<double> result;
    for (View* v : subviews())
        result.push_back(isSubviewCollapsed(v) ? 0 : length(v));
    return result;
}

// Missing or negative lengths become 0, and a collapsed view gets 0 whatever its entry says. The
// position still advances by the divider thickness after a zero-length pane, so its divider keeps
// its place.
void SplitView::setLengths(const std::vector<double>& lengths)
{
    const auto views = subviews();
    const double t = dividerThickness();
    const double cross = m_vertical ? bounds().height() : bounds().width();
    double pos = 0;
    for (std::size_t k = 0; k < views.size(); ++k) {
        const double l = k < lengths.size() && !isSubviewCollapsed(views[k]) ? std::max(0.0, lengths[k]) : 0;
        views[k]->setFrame(m_vertical ? Rect(pos, 0, l, cross) : Rect(0, pos, cross, l));
        pos += l + t;
    }
    update();
}

// Adds up the panes before the divider and the thickness of the earlier dividers only, since the
// result is the leading edge. With panes of 100, 50 and 80 and thickness 1, divider 1 is at 100 +
// 50 + 1 = 151. A bad index gives 0.
double SplitView::positionOfDivider(qsizetype dividerIndex) const
{
    const auto l = lengths();
    if (dividerIndex < 0 || dividerIndex >= qsizetype(l.size()) - 1)
        return 0;
    double pos = 0;
    for (qsizetype k = 0; k <= dividerIndex; ++k)
        pos += l[std::size_t(k)];
    return pos + double(dividerIndex) * dividerThickness();
}

Rect SplitView::dividerRect(qsizetype dividerIndex) const
{
    if (dividerIndex < 0 || dividerIndex >= numberOfDividers())
        return Rect();
    const double p = positionOfDivider(dividerIndex);
    const double t = dividerThickness();
    return m_vertical ? Rect(p, 0, t, bounds().height()) : Rect(0, p, bounds().width(), t);
}

// Only the two panes beside the divider change, and their total stays the same. With three panes
// of 100 and thickness 1, moving divider 1 to 150 gives start 101 and end 302, so the panes become
// 49 and 151.
void SplitView::setPosition(double position, qsizetype i)
{
    const auto views = subviews();
    if (i < 0 || i >= qsizetype(views.size()) - 1)
        return;
    auto l = lengths();
    const double t = dividerThickness();
    const double start = i == 0 ? 0 : positionOfDivider(i - 1) + t;
    const double end = positionOfDivider(i) + t + l[std::size_t(i) + 1];
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    const double p = std::clamp(position, start, std::max(start, end - t));
    l[std::size_t(i)] = p - start;
    l[std::size_t(i) + 1] = end - t - p;
    for (qsizetype k : {i, i + 1}) {
        View* v = views[std::size_t(k)];
        const bool empty = l[std::size_t(k)] <= 0;
        const bool collapse = empty && m_delegate && m_delegate->canCollapseSubview(*this, v);
        // This also expands a pane that has room again. It has to come before setLengths(), which
        // would otherwise hold the pane at zero.
        setCollapsed(v, collapse);
    }
    setLengths(l);
    didResize();
}

void SplitView::adjustSubviews()
{
    const auto views = subviews();
    if (views.empty())
        return;
    auto l = lengths();
    const double available = std::max(0.0, extent() - double(views.size() - 1) * dividerThickness());
    const double sum = std::accumulate(l.begin(), l.end(), 0.0);
    std::size_t shown = 0;
    for (View* v : views)
        shown += isSubviewCollapsed(v) ? 0 : 1;
    for (std::size_t k = 0; k < views.size(); ++k) {
        if (isSubviewCollapsed(views[k]))
            continue;
        // Shown panes are scaled by one factor: 100 and 200 with 600 available become 200 and 400.
        // If all lengths are zero there is no proportion to keep, so the shown panes share the
        // room equally.
        l[k] = sum > 0 ? l[k] * available / sum : available / double(std::max<std::size_t>(1, shown));
    }
    setLengths(l);
    didResize();
}

// The length the view arrives with decides its share. Beside a pane of 300, a new view of 100
// takes a quarter of the room left after the divider.
void SplitView::addSubviewToSplit(View* view)
{
    addSubview(view);
    adjustSubviews();
}

void SplitView::resizeSubviewsWithOldSize(Size oldSize)
{
    const auto views = subviews();
    if (views.empty())
        return;
    const double delta = extent() - (m_vertical ? oldSize.width : oldSize.height);
    auto l = lengths();
    std::vector<std::size_t> adjustable;
    for (std::size_t k = 0; k < views.size(); ++k)
        if (!isSubviewCollapsed(views[k]) && (!m_delegate || m_delegate->shouldAdjustSizeOfSubview(*this, views[k])))
            adjustable.push_back(k);
    // If the delegate lets no pane change, the last shown one takes the whole difference, so the
    // panes still follow the new size.
    if (adjustable.empty()) {
        for (std::size_t k = views.size(); k-- > 0;)
            if (!isSubviewCollapsed(views[k])) {
                adjustable.push_back(k);
                break;
            }
    }
    // The sum is taken before any length changes, so each share rests on the old sizes. Panes of
    // 100 and 300 with a delta of 40 become 110 and 330.
    double sum = 0;
    for (std::size_t k : adjustable)
        sum += l[k];
    for (std::size_t k : adjustable)
        l[k] = std::max(0.0, l[k] + delta * (sum > 0 ? l[k] / sum : 1.0 / double(adjustable.size())));
    setLengths(l);
    didResize();
}

void SplitView::didResize()
{
    if (m_delegate)
        m_delegate->splitViewDidResizeSubviews(*this);
    save();
}

void SplitView::drawRect(const Rect& dirtyRect)
{
    for (qsizetype i = 0; i < numberOfDividers(); ++i) {
        const Rect r = dividerRect(i);
        if (r.intersects(dirtyRect))
            drawDividerInRect(r);
    }
}

void SplitView::mouseDown(Event& event)
{
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    auto coordinate = [this](Point q) { return m_vertical ? q.x : q.y; };
    qsizetype divider = -1;
    for (qsizetype i = 0; i < numberOfDividers() && divider < 0; ++i) {
        const Rect drawn = dividerRect(i);
        // Thin dividers take presses a little beyond their drawn width.
        const double grow = std::max(0.0, (5 - dividerThickness()) / 2);
        // A divider of thickness 1 grows by 2 on both sides to a strip 5 wide; from thickness 5 on
        // nothing is added. The delegate's rect replaces this one, and the first divider whose
        // rect holds the point wins.
        Rect effective = m_vertical ? drawn.insetBy(-grow, 0) : drawn.insetBy(0, -grow);
        if (m_delegate)
            effective = m_delegate->effectiveRectForDrawnRect(*this, effective, drawn, i);
        if (!effective.isEmpty() && effective.containsPoint(p))
            divider = i;
    }
    if (divider < 0) {
        View::mouseDown(event);
        return;
    }
    const qsizetype i = divider;
    // Keeps the distance between the pointer and the divider's leading edge, so the divider does
    // not jump when grabbed. Pressed at 102 with the edge at 100, a drag to 150 proposes 148.
    const double offset = coordinate(p) - positionOfDivider(i);
    EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
    for (;;) {
        const Event e = tracker.next();
        if (e.type == EventType::LeftMouseUp)
            break;
        // Each drag event does a full layout, with the delegate told and the layout saved. The
        // release moves nothing.
        dragDivider(coordinate(convertPointFromView(e.locationInWindow, nullptr)) - offset, i);
    }
}

void SplitView::dragDivider(double proposed, qsizetype i)
{
    const auto views = subviews();
    if (i < 0 || i >= qsizetype(views.size()) - 1)
        return;
    const auto l = lengths();
    const double t = dividerThickness();
    const double start = i == 0 ? 0 : positionOfDivider(i - 1) + t;
    const double end = positionOfDivider(i) + t + l[std::size_t(i) + 1];
    const double min = m_delegate ? m_delegate->constrainMinCoordinate(*this, start, i) : start;
    const double max = m_delegate ? m_delegate->constrainMaxCoordinate(*this, end - t, i) : end - t;
    // With a leading edge of 0 and a minimum of 100, a proposal of 40 is below the halfway point
    // 50 and snaps to 0 if the pane may collapse, while 60 stays at 100. The trailing side mirrors
    // this.
    const bool canCollapseLeading = m_delegate && m_delegate->canCollapseSubview(*this, views[std::size_t(i)]);
    const bool canCollapseTrailing = m_delegate && m_delegate->canCollapseSubview(*this, views[std::size_t(i) + 1]);
    double position;
    if (proposed < min)
        position = canCollapseLeading && proposed < (start + min) / 2 ? start : min;
    else if (proposed > max)
        position = canCollapseTrailing && proposed > (max + end - t) / 2 ? end - t : max;
    else
        position = proposed;
    // Exact comparison works because a snapped position is a copy of one of these edges. The
    // delegate's rounding is skipped there, as it could move the divider off the edge and leave
    // the pane open.
    const bool collapsing = position == start || position == end - t;
    if (!collapsing && m_delegate)
        position = m_delegate->constrainSplitPosition(*this, position, i);
    setPosition(position, i);
}

// ---- autosave --------------------------------------------------------------------

QString SplitView::autosaveKey(const QString& name) { return QStringLiteral("SplitView Subview Frames ") + name; }

// Add the subviews before setting the name: restore() refuses a layout with a different pane
// count, and the current layout is then saved under that name.
void SplitView::setAutosaveName(const QString& name)
{
    m_autosaveName = name;
    if (!name.isEmpty() && !restore())
        save();
}

void SplitView::save() const
{
    if (m_autosaveName.isEmpty() || m_restoring)
        return;
    ValueArray entries;
    const auto views = subviews();
    const auto l = lengths();
    for (std::size_t k = 0; k < views.size(); ++k)
        entries.push_back(Value(ValueArray{Value(l[k]), Value(isSubviewCollapsed(views[k]))}));
    UserDefaults::standardUserDefaults().setObject(Value(entries), autosaveKey(m_autosaveName));
}

bool SplitView::restore()
{
    const Value saved = UserDefaults::standardUserDefaults().objectForKey(autosaveKey(m_autosaveName));
    const auto views = subviews();
    if (saved.isNull() || saved.toArray().size() != views.size())
        return false;
    std::vector<double> l;
    // adjustSubviews() below ends in didResize(); the flag keeps save() from writing the rescaled
    // layout over the stored one, though the delegate is still told.
    m_restoring = true;
    for (std::size_t k = 0; k < views.size(); ++k) {
        const ValueArray& entry = saved.toArray()[k].toArray();
        // Damaged settings (text, infinities) count as empty panes.
        const double length = entry.size() > 0 ? entry[0].toDouble() : 0;
        l.push_back(std::isfinite(length) ? std::max(0.0, length) : 0);
        setCollapsed(views[k], entry.size() > 1 && entry[1].toBool());
    }
    // The stored lengths must be in the frames first, because adjustSubviews() reads them back
    // from there.
    setLengths(l);
    // Saved for another size: keep the proportions.
    adjustSubviews();
    m_restoring = false;
    return true;
}

} // namespace platform::ui
