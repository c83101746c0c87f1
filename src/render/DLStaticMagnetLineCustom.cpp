/*
 * Builds a magnet line from a line, an infinite flag, a graphic and user info, and archives only
 * the two end points and the flag, so the graphic and user info do not come back on decoding.
 */
#include "render/DLStaticMagnetLineCustom.h"

#include "platform/KeyedArchiver.h"
#include "platform/Value.h"

DL_DEFINE_CLASS(DLStaticMagnetLineCustom)

std::shared_ptr<DLStaticMagnetLineCustom> DLStaticMagnetLineCustom::staticMagnetLineWithLine(
    const DLLine& line, bool infinite, const std::shared_ptr<DLGraphic>& graphic, const platform::Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetLineCustom>();
    magnet->setUpLine(line, infinite, graphic, userInfo);
    return magnet;
}

void DLStaticMagnetLineCustom::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // These keys must stay the same as those initWithCoder reads.
    coder.encodePoint(m_line.start, QStringLiteral("start"));
    coder.encodePoint(m_line.end, QStringLiteral("end"));
    coder.encodeBool(m_infinite, QStringLiteral("infinite"));
}

void DLStaticMagnetLineCustom::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_line.start = coder.decodePoint(QStringLiteral("start"));
    m_line.end = coder.decodePoint(QStringLiteral("end"));
    // An archive without this key gives an infinite line, and decodeBool is then not reached; a
    // stored false evaluates as false || false and stays finite.
    m_infinite = !coder.containsValueForKey(QStringLiteral("infinite")) || coder.decodeBool(QStringLiteral("infinite"));
}
