#pragma once
// A resizing frame: governs how the graphics it covers resize. It lives in its
// group's frame list and is never drawn as content.

#include "model/graphics/DLRectangularGraphic.h"

class DLFrame : public DLRectangularGraphic {
    DL_OBJECT(DLFrame, DLRectangularGraphic)

public:
    QString defaultName() const override { return QStringLiteral("Frame"); }
    const platform::ClassInfo& rendererClass() const override;
    bool prefersIntegralCoordinates() const override { return true; }
    // A frame only moves when it changes parent: it takes over no rotation or scale.
    void changeTransformationUsingCanvasFromOldGroupTransform(const platform::AffineTransform& oldTransform,
                                                              const std::shared_ptr<DLGroup>& newGroup) override;
};
