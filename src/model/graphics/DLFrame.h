#pragma once
// A resizing frame: governs how the graphics it covers resize. It lives in its
// group's frame list and is never drawn as content.

#include "model/graphics/DLRectangularGraphic.h"

class DLFrame : public DLRectangularGraphic {
    DL_OBJECT(DLFrame, DLRectangularGraphic)

public:
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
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
    // What the test reads of the graphic, worked out once for asking every
    // frame of a group.
    struct Candidate {
        explicit Candidate(const DLGraphic& graphic);
        const DLGraphic& graphic;
        platform::Rect rectInGroupSpace;
        qint64 frameCompatibility;
        bool isFrame;
    };
    bool isValidForGraphic(const Candidate& candidate) const;
    bool isStrict() const { return m_isStrict; }
    // Undoable ("Change Frame Strictness"); an equal value changes nothing.
    void setIsStrict(bool strict);
    // Set for each creation step of the creation tool: meanwhile the frame
    // governs nothing and resizes no content. Not archived.
    bool isBeingCreated() const { return m_isBeingCreated; }
    void setIsBeingCreated(bool value) { m_isBeingCreated = value; }
    void createFromPoint(const platform::Point& start, const platform::Point& end, bool square,
                         const DLModelViewTransformer& transformer, const platform::ValueDictionary& context) override;
    bool includeAnchorPositionInHitTesting() const override { return false; }
    bool includeAnchorRotationInHitTesting() const override { return false; }
    // The rectangular graphic's, without the position, rotation, scale,
    // visibility and opacity: none of them can be bound on a frame.
    DLGraphicAttributeList attributes() const override;
    QStringList inspectorProtocols() const override;

    // The smallest size the content it governs allows, for a proposed rect
    // in the group's space (see minimalValidSizeOfFrame).
    platform::Size minimalValidSizeForProposedRect(const platform::Rect& proposed, bool invalidateLimitingGraphics,
                                                   bool ignoreContent) override;
    // The frame's resize: the content it governs follows it, and the frame
    // stops at the size its content allows (never larger than at the start
    // of the drag). A selected frame resized with Command held, or one being
    // created, changes alone.
    using DLRectangularGraphic::setX;
    void setX(double x, double y, double width, double height, qint64 anchor,
              const platform::ValueDictionary& context) override;

    // The outline while hovered (unless it is the only selection), and the
    // dashed outline of a frame of the active group (red when invalid).
    void drawOutlineWithTransformer(const DLModelViewTransformer& transformer) override;
    void drawInterfaceWithTransformer(const DLModelViewTransformer& transformer) override;
    void drawSelectionPathInterfaceWithTransformer(const DLModelViewTransformer& transformer) override;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    // Springs and struts: the graphic rect G in a frame resized from O to P,
    // its origin relative to P's origin. Edges keep their fractional part
    // (an edge on the pixel grid stays on it).
    static platform::Rect rectForGraphicRect(const platform::Rect& graphicRect, const platform::Rect& oldFrameRect,
                                             const platform::Rect& newFrameRect, bool flexibleMinX,
                                             bool flexibleMaxX, bool flexibleMinY, bool flexibleMaxY,
                                             bool flexibleWidth, bool flexibleHeight);
    // One axis: margins m (min) and M (max), inner size I, new outer size N,
    // and the fractions the min and max edges keep.
    // An old frame of (nearly) zero extent gives the proportions no
    // meaning: that axis keeps its old margin and size.
    static void getNewMinMargin(double* newMinMargin, double* newInnerDimension, double minMargin, double maxMargin,
                                double innerSize, double newOuterDimension, bool flexibleMin, bool flexibleMax,
                                bool flexibleInner, double minPointFraction, double maxPointFraction);
    // A point following a frame, per axis: alignment 0 keeps its distance to
    // the max edge, 1 to the min edge, anything else scales (keeping the
    // offset from the min edge when the old frame has no extent on that axis).
    static platform::Point newPointForOldPoint(platform::Point point, const platform::Rect& oldFrameRect,
                                               const platform::Rect& newFrameRect, qint64 xAlignment,
                                               qint64 yAlignment);
    // The smallest frame dimension that leaves a graphic its minimum size n
    // on one axis: fixed margins keep their length, flexible ones shrink with
    // the graphic; a graphic of fixed size does not limit the frame (0.001).
    static double minimalDimensionForInnerMinimum(double innerMinimum, double minMargin, double innerSize,
                                                  double maxMargin, bool flexibleMin, bool flexibleInner,
                                                  bool flexibleMax);
    // The smallest size a frame (or a group acting as one) with the rect may
    // take for the proposed rect, over the content graphics it governs;
    // Bézier graphics never limit it. With invalidate, the limiting graphics
    // and the frame are marked invalid when the proposal is smaller.
    static platform::Size minimalValidSizeOfFrame(DLGraphic& frame, const platform::Rect& frameRect,
                                                  const platform::Rect& proposedRect,
                                                  const std::vector<DLGraphicPtr>& contentGraphics,
                                                  bool invalidateLimitingGraphics, bool ignoreContent);

    // A frame only moves when it changes parent: it takes over no rotation or scale.
    void changeTransformationUsingCanvasFromOldGroupTransform(const platform::AffineTransform& oldTransform,
                                                              const std::shared_ptr<DLGroup>& newGroup) override;

private:
    bool m_isStrict = false;
    bool m_isBeingCreated = false;
};
