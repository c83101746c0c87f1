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
    bool supportsRotation() const override { return false; }
    // Whether this frame may govern the graphic: an anchor-only graphic when
    // its anchor lies in the frame; another graphic when the frame contains
    // it, or, for a loose frame, when they overlap and the graphic does not
    // cover the frame (with a quarter point to spare; a frame never governs
    // an equal or larger frame).
    bool isValidForGraphic(const DLGraphic& graphic) const;
    bool isStrict() const { return m_isStrict; }
    bool isBeingCreated() const { return m_isBeingCreated; }
    void setIsBeingCreated(bool value) { m_isBeingCreated = value; }

    // Springs and struts: the graphic rect G in a frame resized from O to P,
    // its origin relative to P's origin. Edges keep their fractional part
    // (an edge on the pixel grid stays on it).
    static platform::Rect rectForGraphicRect(const platform::Rect& graphicRect, const platform::Rect& oldFrameRect,
                                             const platform::Rect& newFrameRect, bool flexibleMinX,
                                             bool flexibleMaxX, bool flexibleMinY, bool flexibleMaxY,
                                             bool flexibleWidth, bool flexibleHeight);
    // One axis: margins m (min) and M (max), inner size I, new outer size N,
    // and the fractions the min and max edges keep.
    static void getNewMinMargin(double* newMinMargin, double* newInnerDimension, double minMargin, double maxMargin,
                                double innerSize, double newOuterDimension, bool flexibleMin, bool flexibleMax,
                                bool flexibleInner, double minPointFraction, double maxPointFraction);

    // A frame only moves when it changes parent: it takes over no rotation or scale.
    void changeTransformationUsingCanvasFromOldGroupTransform(const platform::AffineTransform& oldTransform,
                                                              const std::shared_ptr<DLGroup>& newGroup) override;

private:
    bool m_isStrict = false;
    bool m_isBeingCreated = false;
};
