#pragma once
// Contexts of graphic editing: string-keyed dictionaries that record a
// graphic's state when a drag begins (the modification context) or when
// autoresizing is locked (the autoresizing context, marked by the key
// "autoresizing"). Every step of a drag measures from the recorded state, so
// repeated steps never accumulate rounding. Transforms are kept as arrays of
// their six numbers (a, b, c, d, tx, ty).

#include "platform/AffineTransform.h"
#include "platform/Value.h"

#include <QString>

// Where the frame setter puts the anchor (the `anchor` argument of
// DLRectangularGraphic::setX(x, y, width, height, anchor, context)); any
// other value acts as DLAnchorModeKeep.
enum DLAnchorMode : qint64 {
    // The anchor stays; x and y take the proposed origin.
    DLAnchorModeKeep = 0,
    // The anchor moves with the proposed origin; x and y stay.
    DLAnchorModeMoveWithShape = 1,
    // The anchor goes to the new rect's default origin corner.
    DLAnchorModeDefaultCorner = 2,
    // The anchor keeps its relative place in the rect.
    DLAnchorModeProportional = 3,
};

namespace DLContextKey {
inline const QString autoresizing = QStringLiteral("autoresizing");
inline const QString rectInShapeSpace = QStringLiteral("rectInShapeSpace");
inline const QString rectInGroupSpace = QStringLiteral("rectInGroupSpace");
inline const QString frame = QStringLiteral("frame");
inline const QString frameCompatibility = QStringLiteral("frameCompatibility");
inline const QString anchor = QStringLiteral("anchor");
inline const QString canvasFromShapeTransform = QStringLiteral("canvasFromShapeTransform");
inline const QString shapeFromCanvasTransform = QStringLiteral("shapeFromCanvasTransform");
inline const QString canvasFromGroupTransform = QStringLiteral("canvasFromGroupTransform");
inline const QString groupFromCanvasTransform = QStringLiteral("groupFromCanvasTransform");
} // namespace DLContextKey

// A transform as a context value, and back (the identity for anything but
// six finite numbers).
platform::Value DLValueWithTransform(const platform::AffineTransform& transform);
platform::AffineTransform DLTransformFromValue(const platform::Value& value);
