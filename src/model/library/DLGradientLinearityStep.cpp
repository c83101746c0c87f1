/*
 * Creates midpoints and changes their position, keeping the stored value between 0 and 1 on both
 * paths. A change records its inverse with the owning gradient's undo manager, stores the value,
 * then has the gradient update itself.
 */
#include "model/library/DLGradientLinearityStep.h"

#include "model/library/DLGradient.h"
#include "platform/KeyValue.h"
#include "platform/UndoManager.h"

#include <algorithm>
#include <cmath>

DL_DEFINE_CLASS(DLGradientLinearityStep)

namespace {

// Within the gap; a location that is not a number is the centre.
double withinGap(double location)
{
    // std::clamp would hand a NaN straight back, because its comparisons are all false; infinities
    // do clamp, to 0 or 1.
    return std::isnan(location) ? 0.5 : std::clamp(location, 0.0, 1.0);
}

} // namespace

DLGradientLinearityStep::DLGradientLinearityStep() = default;
DLGradientLinearityStep::~DLGradientLinearityStep() = default;

std::shared_ptr<DLGradientLinearityStep>
DLGradientLinearityStep::linearityStepWithLocation(double location, const std::shared_ptr<DLGradient>& gradient)
{
    auto step = std::make_shared<DLGradientLinearityStep>();
    step->m_location = withinGap(location);
    step->m_gradient = gradient;
    return step;
}

std::shared_ptr<DLGradientLinearityStep>
DLGradientLinearityStep::defaultLinearityStepInGradient(const std::shared_ptr<DLGradient>& gradient)
{
    return linearityStepWithLocation(0.5, gradient);
}

void DLGradientLinearityStep::setLocation(double location)
{
    // Locked once, so the gradient stays alive for the whole call. Without one the value still
    // changes, with no undo and no rebuild.
    auto gradient = this->gradient();
    if (platform::UndoManager* um = gradient ? gradient->undoManager() : nullptr) {
        auto self = std::static_pointer_cast<DLGradientLinearityStep>(shared_from_this());
        um->registerUndo(*this, [self, old = m_location] { self->setLocation(old); });
        um->setActionName(QStringLiteral("Change Gradient Linearity Step Location"));
    }
    {
        platform::KeyValueChangeScope notice(this, QStringLiteral("location"));
        m_location = withinGap(location);
    }
    if (gradient)
        gradient->update();
}
