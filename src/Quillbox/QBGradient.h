#pragma once
// A gradient of the portable document: colours with one location each,
// kept in ascending order of location when built stop by stop. Compared by
// identity.

#include "Quillbox/QBColor.h"

#include "platform/Gradient.h"

#include <functional>
#include <vector>

class QBGradient;
using QBGradientPtr = std::shared_ptr<QBGradient>;
using QBColorArray = std::vector<QBColorPtr>;

class QBGradient : public QBObject {
    DL_OBJECT(QBGradient, QBObject)

public:
    QBGradient() = default;
    // Each colour added at the location of the same index; extra colours
    // (or locations) are left out.
    static QBGradientPtr gradientWithColors(const QBColorArray& colors, const std::vector<double>& locations);
    // The clear colour at 0 and at 1.
    static QBGradientPtr clear();
    static QBGradientPtr gradientWithCGColors(const std::vector<platform::Color>& colors,
                                              const std::vector<double>& locations);
    static QBGradientPtr gradientWithNSGradient(const platform::Gradient& gradient);

    const QBColorArray& colors() const { return m_colors; }
    void setColors(const QBColorArray& colors) { m_colors = colors; }
    const std::vector<double>& locations() const { return m_locations; }
    void setLocations(const std::vector<double>& locations) { m_locations = locations; }
    // Stops are pairs of a colour and the location of the same index: an
    // archive whose lists differ in length has as many stops as the shorter.
    size_t stopCount() const { return std::min(m_colors.size(), m_locations.size()); }

    // Inserts after any stops at an equal location (none: an all-0 colour).
    void addColor(const QBColorPtr& color, double location);
    void removeColorAndLocationAtIndex(size_t index);
    void setColors(const QBColorArray& colors, const std::vector<double>& locations);

    // The platform gradient of the accessor's colours, in the space of the
    // first; a gradient without stops gives the clear gradient's.
    using ColorAccessor = std::function<platform::Color(const QBColor&)>;
    std::shared_ptr<const platform::Gradient> CGGradientUsingCGColorAccessor(const ColorAccessor& accessor) const;
    std::shared_ptr<const platform::Gradient> CGGradient() const;
    std::shared_ptr<const platform::Gradient> NSGradient() const { return CGGradient(); }
    std::vector<platform::Color> CGColors() const;
    platform::Value QBXValue() const;

    QBDescription quillboxDescription() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    QBColorArray m_colors;
    std::vector<double> m_locations;
};
