#pragma once
// Constants and small helpers that several files of src/model/graphics use
// alike (internal to the folder). Each file names the ones it uses with a
// using-declaration in its anonymous namespace.

#include "model/graphics/DLGraphic.h"
#include "platform/Geometry.h"

#include <QLatin1StringView>
#include <QString>

namespace dlgraphics {

inline constexpr double kPi = 3.141592653589793;

inline platform::Point minus(platform::Point a, platform::Point b)
{
    return {a.x - b.x, a.y - b.y};
}

inline platform::Point plus(platform::Point a, platform::Point b)
{
    return {a.x + b.x, a.y + b.y};
}

// The path's key, in archives and in a change's context.
inline const QString kPath = QStringLiteral("path");
// The inspector's keys of the selected path points' position.
inline const QString kControlPointX = QStringLiteral("displayControlPointX");
inline const QString kControlPointY = QStringLiteral("displayControlPointY");
// The suffixes of a property's variable keys.
inline constexpr QLatin1StringView kVar = DLGraphic::kVariableKeySuffix;
inline constexpr QLatin1StringView kUsesVar = DLGraphic::kUsesVariableKeySuffix;
inline constexpr QLatin1StringView kVarOffset = DLGraphic::kVariableOffsetKeySuffix;
inline constexpr QLatin1StringView kIsBeingLimited = DLGraphic::kIsBeingLimitedKeySuffix;

} // namespace dlgraphics
