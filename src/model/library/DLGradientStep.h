#pragma once
// A colour stop of a library gradient: a library colour at a location from 0
// to 1. It belongs to one gradient (a non-owning back reference the gradient
// sets whenever it stores its stops) and registers its undo with that
// gradient's undo manager.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <memory>
#include <vector>

class DLColor;
class DLGradient;
namespace platform {
class UndoManager;
}

class DLGradientStep : public platform::Object {
    DL_OBJECT(DLGradientStep, platform::Object)

public:
    DLGradientStep();
    ~DLGradientStep() override;

    // A stop of no gradient yet.
    static std::shared_ptr<DLGradientStep> gradientColorWithColor(const std::shared_ptr<DLColor>& color,
                                                                  double location);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    std::shared_ptr<DLGradient> gradient() const { return m_gradient.lock(); }
    void setGradient(const std::shared_ptr<DLGradient>& gradient) { m_gradient = gradient; }
    const std::shared_ptr<DLColor>& color() const { return m_color; }
    double location() const { return m_location; }
    platform::ObjectKey key() const { return objectKey(); }
    platform::UndoManager* undoManager() const;
    // "<DLGradientStep location 0.5 key 12 color Red>" for logs.
    QString description() const;

    // Undoable ("Change Gradient Color") when the colour changes; the owner
    // follows inside its library's use-structure notices.
    void setColor(const std::shared_ptr<DLColor>& color);
    // Undoable once per undo group ("Change Gradient Color Location"); stored
    // as given (a location that is not a number reads as 0).
    void setLocation(double location);

    // Locations within 0.001 and equivalent colours.
    bool isEquivalentTo(const DLGradientStep& other) const;

    // Ascending location; equal locations keep their given order.
    static std::vector<std::shared_ptr<DLGradientStep>>
    sortedColorSteps(const std::vector<std::shared_ptr<DLGradientStep>>& steps);

private:
    std::weak_ptr<DLGradient> m_gradient;
    std::shared_ptr<DLColor> m_color;
    double m_location = 0;
};
