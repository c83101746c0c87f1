#pragma once
// Small helpers shared by the Bézier's handle, editing and command units:
// the document's snapping switches, one snap through the magnet controller,
// the modifier keys of the moment and the keys of the drag contexts.

#include "model/document/DLDocument.h"
#include "model/graphics/DLGraphic.h"
#include "platform/Services.h"
#include "model/editing/DLMagnet.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLMagnetController.h"
#include "model/editing/DLModelViewTransformer.h"
#include "artwork/DLStyle.h"

#include <span>
#include <vector>

namespace bezierediting {

namespace editkey {
inline const QString startViewPoint = QStringLiteral("startViewPoint");
inline const QString alignedStartViewPoint = QStringLiteral("alignedStartViewPoint");
inline const QString path = QStringLiteral("path");
inline const QString activeGizmo = QStringLiteral("activeGizmo");

// The inspector keys that depend on which points are selected (made once:
// every path change announces each of them twice).
inline const QString selectionKeys[] = {QStringLiteral("displayControlPointX"),
                                        QStringLiteral("displayControlPointY"),
                                        QStringLiteral("displayControlPointX__USESVAR"),
                                        QStringLiteral("displayControlPointY__USESVAR"),
                                        QStringLiteral("displayControlPointX__ISBEINGLIMITED"),
                                        QStringLiteral("displayControlPointY__ISBEINGLIMITED"),
                                        QStringLiteral("flexibleControlPointMinX"),
                                        QStringLiteral("flexibleControlPointMaxX"),
                                        QStringLiteral("flexibleControlPointMinY"),
                                        QStringLiteral("flexibleControlPointMaxY"),
                                        QStringLiteral("hasFrame"),
                                        QStringLiteral("globalRotation")};
// The eight of them that also hang on the points' own data (their
// variables and limits).
inline const std::span<const QString> pointDataKeys(selectionKeys + 2, 8);
} // namespace editkey

// Snaps the moving magnet against the targets with the document's pixel
// grid and guide switches; answers the aligned magnet's origin (the point
// itself for a point, the rectangle's origin for a rectangle).
inline platform::Point snap(const DLGraphic& graphic, const DLDynamicMagnetPtr& magnet,
                            const std::vector<DLStaticMagnetPtr>& targets, const DLModelViewTransformer& transformer)
{
    auto document = graphic.document();
    const bool usePixelGrid = document ? document->usePixelGrid() : true;
    const bool useGuides = document ? document->useGuides() : true;
    auto aligned =
        DLMagnetController::shared().alignedDynamicMagnet(magnet, targets, usePixelGrid, useGuides, &transformer);
    return (aligned ? aligned : magnet)->origin();
}

// How far from a segment (model units) the mouse may be for an insertion.
inline double insertionTolerance(const DLModelViewTransformer& transformer)
{
    return transformer.modelLengthForViewLength(DLStyle::controlPointRadius());
}

// How close to an existing point (model units) no insertion is offered.
inline double handleMargin(const DLModelViewTransformer& transformer)
{
    return transformer.modelLengthForViewLength(DLBezierControlPointGizmo::radiusWithTransformer(transformer));
}

inline bool optionHeld()
{
    return platform::currentModifierState().isOptionDown();
}

inline bool commandHeld()
{
    return platform::currentModifierState().isCommandDown();
}

} // namespace bezierediting
