/*
 * Turns a press on a two-part stepper into highlight flags, and the held modifier keys into a step
 * size. startTrackingAt picks a half from the pointer's position and sets that half's two flags,
 * continueTracking changes only the on flag, and stopTracking clears all four. Redraws go to the
 * view in m_controlView, which both the start of tracking and drawing store. Each tracking
 * override finishes with the base class's own handling.
 */
#include "artwork/DLLooksmith.h"
#include "ui/chrome/DLStepper.h"

#include "foundation/DLGeometry.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/Services.h"
#include "platform/ui/View.h"
#include "ui/chrome/DLControlKitDrawing.h"

using platform::Point;
using platform::Rect;
using platform::ui::View;

// The copy takes over the flags and the view pointer too, so its redraws go to the original's view
// until it is tracked or drawn in another.
std::unique_ptr<platform::ui::Cell> DLStepperCell::copy() const { return std::make_unique<DLStepperCell>(*this); }

void DLStepperCell::redisplay()
{
    // Null before the first press or drawing, and again once the view is destroyed, since
    // m_controlView is a QPointer.
    if (m_controlView)
        m_controlView->setNeedsDisplay();
}

void DLStepperCell::setTopHighlighted(bool on)
{
    m_topHighlighted = on;
    redisplay();
}

void DLStepperCell::setBottomHighlighted(bool on)
{
    m_bottomHighlighted = on;
    redisplay();
}

double DLStepperCell::incrementForModifierFlags(quint64 flags) const
{
    double i = m_defaultIncrement;
    if (DLNearlyEqual(i, 0))
        i = 1;
    const bool option = (flags & platform::ModifierFlag::Option) != 0;
    const bool shift = (flags & platform::ModifierFlag::Shift) != 0;
    // The pair has to be tested before either key alone, or it would end in the Option branch.
    // With a default increment of 2 the steps are 10 for both keys, 1 for Option, 20 for Shift and
    // 2 for neither.
    if (option && shift)
        return i * 5;
    if (option)
        return i * 0.5;
    if (shift)
        return i * 10;
    return i;
}

double DLStepperCell::increment() const
{
    return incrementForModifierFlags(platform::currentModifierState().modifierFlags());
}

Rect DLStepperCell::topHalf(const Rect& bounds)
{
    const double half = bounds.height() / 2;
    return Rect(bounds.minX(), bounds.minY() + half, bounds.width(), half);
}

Rect DLStepperCell::bottomHalf(const Rect& bounds)
{
    return Rect(bounds.minX(), bounds.minY(), bounds.width(), bounds.height() / 2);
}

bool DLStepperCell::startTrackingAt(Point point, View& controlView)
{
    m_controlView = &controlView;
    const Rect bounds = controlView.bounds();
    if (topHalf(bounds).containsPoint(point)) {
        m_topOn = true;
        m_topHighlighted = true;
    } else if (bottomHalf(bounds).containsPoint(point)) {
        m_bottomOn = true;
        m_bottomHighlighted = true;
    }
    redisplay();
    return StepperCell::startTrackingAt(point, controlView);
}

bool DLStepperCell::continueTracking(Point last, Point current, View& controlView)
{
    const Rect bounds = controlView.bounds();
    // The highlight flag, not the on flag, tells which half was pressed: the on flag drops when
    // the pointer leaves and must be able to come back. Dragging into the other half never
    // switches halves.
    if (m_topHighlighted) {
        const bool inside = topHalf(bounds).containsPoint(current);
        if (inside != m_topOn) {
            m_topOn = inside;
            redisplay();
        }
    } else if (m_bottomHighlighted) {
        const bool inside = bottomHalf(bounds).containsPoint(current);
        if (inside != m_bottomOn) {
            m_bottomOn = inside;
            redisplay();
        }
    }
    return StepperCell::continueTracking(last, current, controlView);
}

void DLStepperCell::stopTracking(Point last, Point stop, View& controlView, bool mouseIsUp)
{
    m_topOn = m_bottomOn = m_topHighlighted = m_bottomHighlighted = false;
    redisplay();
    StepperCell::stopTracking(last, stop, controlView, mouseIsUp);
}

void DLStepperCell::drawInteriorWithFrame(const Rect& frame, View& controlView)
{
    // Stored here as well, so that setting a highlight from outside can redraw a cell that was
    // drawn but never pressed.
    m_controlView = &controlView;
    const DLControlLayerScope layer(DLEnabledAlpha(isEnabled()));
    if (!layer.context())
        return;
    DLLooksmith::drawStepperWithFrame(frame.offsetBy(2, -1), m_topHighlighted, m_bottomHighlighted);
}

// ---- stepper ----------------------------------------------------------------------------------

DLStepper::DLStepper(const Rect& frame, QWidget* parent) : Stepper(std::make_unique<DLStepperCell>(), frame, parent) {}

void DLStepper::awakeFromNib() { setHidden(true); }

void DLStepper::mouseDown(platform::ui::Event& event)
{
    Stepper::mouseDown(event);
    // The window is no model object, so every popover owner hears it.
    NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLClosePopoversNotification"));
}
