#pragma once
// One entry of a gradient's archived "colorSteps": a stop (its colour and
// location) or, between two stops, a middle entry carrying the midpoint's
// absolute location, its relative location (interRatio) and the half-and-half
// mix of its neighbours as a colour of no library.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <memory>

class DLColor;

class DLGradientColor : public platform::Object {
    DL_OBJECT(DLGradientColor, platform::Object)

public:
    DLGradientColor();
    ~DLGradientColor() override;

    // interRatio starts at 0.5.
    static std::shared_ptr<DLGradientColor> gradientColorWithColor(const std::shared_ptr<DLColor>& color,
                                                                   double location, bool isMiddleColor);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    bool isMiddleColor() const { return m_isMiddleColor; }
    void setIsMiddleColor(bool value) { m_isMiddleColor = value; }
    const std::shared_ptr<DLColor>& color() const { return m_color; }
    void setColor(const std::shared_ptr<DLColor>& color) { m_color = color; }
    double location() const { return m_location; }
    void setLocation(double location) { m_location = location; }
    double interRatio() const { return m_interRatio; }
    void setInterRatio(double ratio) { m_interRatio = ratio; }

private:
    bool m_isMiddleColor = false;
    std::shared_ptr<DLColor> m_color;
    double m_location = 0;
    double m_interRatio = 0.5;
};
