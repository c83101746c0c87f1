#pragma once
// The bindable display properties of rectangular graphics: the keys that
// bindings, the geometry setters and the code generators must spell alike.

#include <QString>

namespace DLDisplayKeys {

inline const QString kDisplayX = QStringLiteral("displayX");
inline const QString kDisplayY = QStringLiteral("displayY");
inline const QString kDisplayWidth = QStringLiteral("displayWidth");
inline const QString kDisplayHeight = QStringLiteral("displayHeight");
inline const QString kDisplayAnchorX = QStringLiteral("displayAnchorX");
inline const QString kDisplayAnchorY = QStringLiteral("displayAnchorY");
inline const QString kDisplayRotation = QStringLiteral("displayRotation");
inline const QString kDisplayScaleX = QStringLiteral("displayScaleX");
inline const QString kDisplayScaleY = QStringLiteral("displayScaleY");
inline const QString kAlpha = QStringLiteral("alpha");

} // namespace DLDisplayKeys
