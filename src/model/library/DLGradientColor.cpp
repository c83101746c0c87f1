/*
 * Builds the stop and middle entries of an archived gradient and moves them to and from an
 * archive; both kinds share one layout and differ by the flag.
 */
#include "model/library/DLGradientColor.h"

#include "model/library/DLColor.h"
#include "platform/KeyedArchiver.h"

#include <cmath>

DL_DEFINE_CLASS(DLGradientColor)

DLGradientColor::DLGradientColor() = default;
DLGradientColor::~DLGradientColor() = default;

std::shared_ptr<DLGradientColor> DLGradientColor::gradientColorWithColor(const std::shared_ptr<DLColor>& color,
                                                                         double location, bool isMiddleColor)
{
    // The ratio is not a parameter, so a middle entry whose midpoint is off centre needs
    // setInterRatio afterwards.
    auto entry = std::make_shared<DLGradientColor>();
    entry->m_color = color;
    entry->m_location = location;
    entry->m_isMiddleColor = isMiddleColor;
    return entry;
}

void DLGradientColor::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeObject(m_color, QStringLiteral("color"));
    // Both numbers are narrowed to float, so 0.5 survives exactly while 0.1 comes back as roughly
    // 0.1000000015. The keys must stay the same as those read in initWithCoder.
    coder.encodeFloat(float(m_location), QStringLiteral("location"));
    coder.encodeFloat(float(m_interRatio), QStringLiteral("interRatio"));
    coder.encodeBool(m_isMiddleColor, QStringLiteral("isMiddleColor"));
}

void DLGradientColor::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_color = coder.decodeObjectOfClass<DLColor>(QStringLiteral("color"));
    // Damaged numbers read as a stop at the start and a centred midpoint.
    const double location = coder.decodeFloat(QStringLiteral("location"));
    m_location = std::isfinite(location) ? location : 0;
    const double ratio = coder.decodeFloat(QStringLiteral("interRatio"));
    m_interRatio = std::isfinite(ratio) ? ratio : 0.5;
    m_isMiddleColor = coder.decodeBool(QStringLiteral("isMiddleColor"));
}
