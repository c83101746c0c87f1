// Nine-slice caps: the four cap lines of a canvas, the control rectangle they
// live in, their drag and validation rules and the insets derived from them.

#include "model/document/DLCanvas.h"

#include "model/document/DLDesk.h"
#include "model/document/DLUndoManager.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"

#include <algorithm>
#include <cmath>

using platform::Rect;

namespace {

// The scissors-mode bits that put a pair of caps in force.
constexpr quint64 kVerticalCaps = 1;
constexpr quint64 kHorizontalCaps = 2;

} // namespace

Rect DLCanvas::controlRectInRootGroupSpace() const
{
    const platform::Point o = origin();
    const double w = width();
    const double h = height();
    if (!isControlStateCanvas())
        return Rect(-o.x, -o.y, w, h);
    if (!m_isFlipped)
        return Rect(0, 0, w - 2 * o.x, h - 2 * o.y);
    // The origin sits at the control's top-left corner; y stays the bottom edge.
    return Rect(0, h - 2 * o.y, w - 2 * o.x, 2 * o.y - h);
}

void DLCanvas::setDefaultCapPositions()
{
    const Rect c = controlRectInRootGroupSpace();
    setCapLeftPosition(c.origin.x);
    setCapRightPosition(c.origin.x + c.size.width);
    setCapBottomPosition(c.origin.y);
    setCapTopPosition(c.origin.y + c.size.height);
}

void DLCanvas::setCapPosition(double& field, double value, const QString& coalescingIdentifier,
                              void (DLCanvas::*setter)(double))
{
    // The inspector shows each line as its inset from its own edge.
    const QString insetKey = &field == &m_capLeftPosition    ? QStringLiteral("capLeftInset")
                             : &field == &m_capRightPosition ? QStringLiteral("capRightInset")
                             : &field == &m_capTopPosition   ? QStringLiteral("capTopInset")
                                                             : QStringLiteral("capBottomInset");
    platform::KeyValueChangeScope notice(this, insetKey);
    DLUndoManager* um = undoManager();
    if (um && um->isUndoRegistrationEnabled()) {
        // One inverse per line and undo group: a drag of a line undoes in one step.
        std::shared_ptr<DLCanvas> keep = self();
        um->registerCoalescedUndo(*this, coalescingIdentifier, QStringLiteral("Change cap inset"),
                                  [keep, setter, old = field] { ((*keep).*setter)(old); });
    }
    canvasWillChangeInterface();
    platform::ScopeGuard done([&] { canvasDidChangeInterface(); });
    field = value;
    if (auto desk = m_desk.lock())
        desk->capPositionWasChangedInCanvas(self(), m_capLeftPosition, m_capRightPosition, m_capTopPosition,
                                            m_capBottomPosition);
}

void DLCanvas::setCapLeftPosition(double value)
{
    setCapPosition(m_capLeftPosition, value, QStringLiteral("DLSetCapLeftPosition"), &DLCanvas::setCapLeftPosition);
}

void DLCanvas::setCapRightPosition(double value)
{
    setCapPosition(m_capRightPosition, value, QStringLiteral("DLSetCapRightPosition"), &DLCanvas::setCapRightPosition);
}

void DLCanvas::setCapTopPosition(double value)
{
    setCapPosition(m_capTopPosition, value, QStringLiteral("DLSetCapTopPosition"), &DLCanvas::setCapTopPosition);
}

void DLCanvas::setCapBottomPosition(double value)
{
    setCapPosition(m_capBottomPosition, value, QStringLiteral("DLSetCapBottomPosition"),
                   &DLCanvas::setCapBottomPosition);
}

namespace {

// Both lines rounded and clamped into lo…hi and kept apart: the dragged one
// steps inward when they meet. Answers the pair (fixed, dragged).
std::pair<double, double> dragPair(double fixed, double dragged, double lo, double hi)
{
    double a = std::min(hi, std::max(std::round(fixed), lo));
    double b = std::min(hi, std::max(std::round(dragged), lo));
    if (a == b)
        b = b == hi ? b - 1 : b + 1;
    return {a, b};
}

} // namespace

double DLCanvas::setVerticalCap1(double fixed, double dragged)
{
    const Rect c = controlRectInRootGroupSpace();
    const auto [a, b] = dragPair(fixed, dragged, c.origin.x, c.origin.x + c.size.width);
    // The dragged line may cross the fixed one: the two swap roles.
    setCapLeftPosition(std::min(a, b));
    setCapRightPosition(std::max(a, b));
    return b;
}

double DLCanvas::setHorizontalCap1(double fixed, double dragged)
{
    const Rect c = controlRectInRootGroupSpace();
    const auto [a, b] = dragPair(fixed, dragged, c.origin.y, c.origin.y + c.size.height);
    setCapTopPosition(std::max(a, b));
    setCapBottomPosition(std::min(a, b));
    return b;
}

namespace {

// A typed inset keeps its line inside the control and at least one point
// short of the opposite line, as a drag does.
double keptInset(double inset, double side, double otherInset)
{
    return std::max(0.0, std::min(inset, std::abs(side) - otherInset - 1));
}

} // namespace

void DLCanvas::setCapTopEffectivePosition(double inset)
{
    const Rect c = controlRectInRootGroupSpace();
    const double top = c.origin.y + c.size.height;
    setCapTopPosition(top - keptInset(inset, c.size.height, m_capBottomPosition - c.origin.y));
}

void DLCanvas::setCapBottomEffectivePosition(double inset)
{
    const Rect c = controlRectInRootGroupSpace();
    const double top = c.origin.y + c.size.height;
    setCapBottomPosition(c.origin.y + keptInset(inset, c.size.height, top - m_capTopPosition));
}

void DLCanvas::setCapLeftEffectivePosition(double inset)
{
    const Rect c = controlRectInRootGroupSpace();
    const double right = c.origin.x + c.size.width;
    setCapLeftPosition(c.origin.x + keptInset(inset, c.size.width, right - m_capRightPosition));
}

void DLCanvas::setCapRightEffectivePosition(double inset)
{
    const Rect c = controlRectInRootGroupSpace();
    const double right = c.origin.x + c.size.width;
    setCapRightPosition(right - keptInset(inset, c.size.width, m_capLeftPosition - c.origin.x));
}

namespace {

// An inset counts only while the scissors mode puts its pair of caps in force.
double inForce(quint64 mode, quint64 pair, double inset)
{
    return (mode & pair) ? inset : 0;
}

} // namespace

double DLCanvas::capTopEffectivePosition() const
{
    const Rect c = controlRectInRootGroupSpace();
    return inForce(m_scissorsMode, kHorizontalCaps, c.origin.y + c.size.height - m_capTopPosition);
}

double DLCanvas::capLeftEffectivePosition() const
{
    return inForce(m_scissorsMode, kVerticalCaps, m_capLeftPosition - controlRectInRootGroupSpace().origin.x);
}

double DLCanvas::capBottomEffectivePosition() const
{
    return inForce(m_scissorsMode, kHorizontalCaps, m_capBottomPosition - controlRectInRootGroupSpace().origin.y);
}

double DLCanvas::capRightEffectivePosition() const
{
    const Rect c = controlRectInRootGroupSpace();
    return inForce(m_scissorsMode, kVerticalCaps, c.origin.x + c.size.width - m_capRightPosition);
}

DLCanvas::EdgeInsets DLCanvas::capEdgeInsets() const
{
    return {capTopEffectivePosition(), capLeftEffectivePosition(), capBottomEffectivePosition(),
            capRightEffectivePosition()};
}

bool DLCanvas::hasZeroCaps() const
{
    return capTopEffectivePosition() == 0 && capLeftEffectivePosition() == 0 && capBottomEffectivePosition() == 0
           && capRightEffectivePosition() == 0;
}

namespace {

// A crossed pair of lines becomes two adjacent lines about its middle,
// kept inside lo…hi (hi exclusive for the lower line).
void uncross(double& lower, double& upper, double lo, double hi)
{
    if (lower < upper)
        return;
    const double middle = std::floor((lower + upper) * 0.5);
    lower = std::min(hi - 1, std::max(middle, lo));
    upper = lower + 1;
}

} // namespace

void DLCanvas::validateCapPositionsUsingOriginalControlRect(const Rect& o)
{
    const Rect n = controlRectInRootGroupSpace();
    double left = m_capLeftPosition - o.origin.x + n.origin.x;
    double right = m_capRightPosition - (o.origin.x + o.size.width) + (n.origin.x + n.size.width);
    double bottom = m_capBottomPosition - o.origin.y + n.origin.y;
    double top = m_capTopPosition - (o.origin.y + o.size.height) + (n.origin.y + n.size.height);
    uncross(left, right, n.origin.x, n.origin.x + n.size.width);
    uncross(bottom, top, n.origin.y, n.origin.y + n.size.height);
    // Undo restores the caps from their own undo records.
    DLUndoManager* um = undoManager();
    if ((um && (um->isUndoing() || um->isRedoing())) || m_disableValidationOfCapLines)
        return;
    setCapLeftPosition(left);
    setCapRightPosition(right);
    setCapTopPosition(top);
    setCapBottomPosition(bottom);
}
