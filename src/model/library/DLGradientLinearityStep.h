#pragma once
// The midpoint between two neighbouring stops of a library gradient: where,
// relative to the gap (0 at the left stop, 1 at the right one), the two
// colours mix half and half. 0.5 is a plain linear ramp.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <memory>

class DLGradient;

class DLGradientLinearityStep : public platform::Object {
    DL_OBJECT(DLGradientLinearityStep, platform::Object)

public:
    DLGradientLinearityStep();
    ~DLGradientLinearityStep() override;

    static std::shared_ptr<DLGradientLinearityStep> linearityStepWithLocation(double location,
                                                                              const std::shared_ptr<DLGradient>& gradient);
    // The centred midpoint (0.5).
    static std::shared_ptr<DLGradientLinearityStep> defaultLinearityStepInGradient(
        const std::shared_ptr<DLGradient>& gradient);

    double location() const { return m_location; }
    // Undoable ("Change Gradient Linearity Step Location"); limited to 0…1.
    void setLocation(double location);
    std::shared_ptr<DLGradient> gradient() const { return m_gradient.lock(); }
    void setGradient(const std::shared_ptr<DLGradient>& gradient) { m_gradient = gradient; }

private:
    double m_location = 0.5;
    std::weak_ptr<DLGradient> m_gradient;
};
