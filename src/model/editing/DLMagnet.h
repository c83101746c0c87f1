#pragma once
// Snapping magnets, all in canvas space. Static magnets are the targets
// (points, lines, side lines of graphics, the proportional line, circles, the
// 45° cross, grids, the pixel grid); dynamic magnets are what moves (a point,
// a side point of a graphic, a rectangle). A static magnet measures its
// distance from a dynamic one, tells whether it attracts it (compatibility,
// visibility of its graphic, a tolerance in view points) and answers a new
// dynamic magnet moved onto itself; the input is never changed. Choosing
// among them is DLMagnetController's.
//
// userInfo tags read here: the strings "point", "rect" and
// "ignoreKeyboardSwitch" on pixel grids; a dictionary with the boolean
// "onlyForDynamicMagnetRectangle"; the canvas on a squaring line; a Bézier
// drag handle (DLBezierControlPointGizmo) on the magnets of a Bézier point;
// and, on dynamic magnets, an array of graphic keys (the graphics that move
// together), which acts as a set.

#include "foundation/DLGeometry.h"
#include "platform/BezierPath.h"
#include "platform/ClassRegistry.h"
#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QString>

#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class DLDynamicMagnetPoint;
class DLDynamicMagnetPointSide;
class DLDynamicMagnetPointWithOffset;
class DLDynamicMagnetRectangle;
class DLGraphic;
class DLModelViewTransformer;

// Kind bits of side lines (DLStaticMagnetLineSide).
enum DLMagnetLineType : quint64 {
    DLMagnetLineTypeEdgeHorizontal = 1,
    DLMagnetLineTypeEdgeVertical = 2,
    DLMagnetLineTypeCenterHorizontal = 4,
    DLMagnetLineTypeCenterVertical = 8,
};

// Kind bits of dragged side points (DLDynamicMagnetPointSide).
enum DLMagnetPointType : quint64 {
    DLMagnetPointTypeSideHorizontal = 1,
    DLMagnetPointTypeSideVertical = 2,
    DLMagnetPointTypeSide = 3,
    DLMagnetPointTypeCenter = 4,
    DLMagnetPointTypeCorner = 8,
};

// ---- dynamic magnets ---------------------------------------------------------------

class DLDynamicMagnet : public platform::Object {
    DL_OBJECT(DLDynamicMagnet, platform::Object)

public:
    std::shared_ptr<DLGraphic> graphic() const { return m_graphic.lock(); }
    void setGraphic(const std::shared_ptr<DLGraphic>& graphic) { m_graphic = graphic; }
    const platform::Value& userInfo() const { return m_userInfo; }
    void setUserInfo(const platform::Value& userInfo)
    {
        m_userInfo = userInfo;
        m_userInfoKeys.reset();
    }
    // Whether the user info is an array holding the graphic's key as an
    // integer. Every static magnet of a snap asks this; the keys of a
    // large selection are gathered into a hash set the first time, so a
    // snap does not grow with the selection times the targets.
    bool userInfoHoldsKeyOf(const DLGraphic* graphic) const;
    // Where the magnet sits: a point's position, a rectangle's origin.
    virtual platform::Point origin() const { return {}; }
    // A debugging description.
    virtual QString description() const;
    // The identity the compatibility caches use: a serial number, never an
    // address (a freed magnet's memory may be reused within one snap), and
    // cheaper than the published object key.
    quint64 serialNumber() const { return m_serialNumber; }
    // The magnet as each kind it is, or null: a snap asks for every
    // candidate and each of a rectangle's points, where a dynamic_cast each
    // time was most of the snap.
    virtual const DLDynamicMagnetPoint* asPoint() const { return nullptr; }
    virtual const DLDynamicMagnetPointSide* asPointSide() const { return nullptr; }
    virtual const DLDynamicMagnetPointWithOffset* asPointWithOffset() const { return nullptr; }
    virtual const DLDynamicMagnetRectangle* asRectangle() const { return nullptr; }

private:
    std::weak_ptr<DLGraphic> m_graphic;
    platform::Value m_userInfo;
    const quint64 m_serialNumber = platform::nextObjectKey();
    mutable std::optional<std::unordered_set<platform::ObjectKey>> m_userInfoKeys;
};

using DLDynamicMagnetPtr = std::shared_ptr<DLDynamicMagnet>;

class DLDynamicMagnetPoint : public DLDynamicMagnet {
    DL_OBJECT(DLDynamicMagnetPoint, DLDynamicMagnet)

public:
    const DLDynamicMagnetPoint* asPoint() const override { return this; }
    static std::shared_ptr<DLDynamicMagnetPoint> dynamicMagnetPointWithPosition(
        platform::Point position, const std::shared_ptr<DLGraphic>& graphic, const platform::Value& userInfo);
    platform::Point position() const { return m_position; }
    void setPosition(platform::Point position) { m_position = position; }
    platform::Point origin() const override { return m_position; }
    QString description() const override;

protected:
    void setUpPoint(platform::Point position, const std::shared_ptr<DLGraphic>& graphic,
                    const platform::Value& userInfo);

private:
    platform::Point m_position;
};

// A point on a graphic's frame, marked with its DLMagnetPointType.
class DLDynamicMagnetPointSide : public DLDynamicMagnetPoint {
    DL_OBJECT(DLDynamicMagnetPointSide, DLDynamicMagnetPoint)

public:
    const DLDynamicMagnetPointSide* asPointSide() const override { return this; }
    static std::shared_ptr<DLDynamicMagnetPointSide> dynamicMagnetPointWithPosition(
        platform::Point position, quint64 type, const std::shared_ptr<DLGraphic>& graphic,
        const platform::Value& userInfo);
    virtual quint64 pointType() const { return m_pointType; }
    virtual void setPointType(quint64 type) { m_pointType = type; }
    QString description() const override;
    // The word a description prints for a point type ("unknown" for others).
    static QString pointTypeWord(quint64 type);

private:
    quint64 m_pointType = 0;
};

// A point of a rectangle that knows where it sits: offsets −1 (minimum),
// 0 (middle) or +1 (maximum) per axis. Its point type follows from them.
class DLDynamicMagnetPointWithOffset : public DLDynamicMagnetPointSide {
    DL_OBJECT(DLDynamicMagnetPointWithOffset, DLDynamicMagnetPointSide)

public:
    const DLDynamicMagnetPointWithOffset* asPointWithOffset() const override { return this; }
    static std::shared_ptr<DLDynamicMagnetPointWithOffset> dynamicMagnetPointWithPosition(
        platform::Point position, qint64 xOffset, qint64 yOffset, const std::shared_ptr<DLGraphic>& graphic,
        const platform::Value& userInfo);
    quint64 pointType() const override;
    // 1 → (−1, 0), 2 → (0, −1), 3 or 4 → (0, 0), 8 → (−1, −1); others change nothing.
    void setPointType(quint64 type) override;
    QString description() const override;
    qint64 xOffset() const { return m_xOffset; }
    void setXOffset(qint64 offset) { m_xOffset = offset; }
    qint64 yOffset() const { return m_yOffset; }
    void setYOffset(qint64 offset) { m_yOffset = offset; }

private:
    qint64 m_xOffset = 0;
    qint64 m_yOffset = 0;
};

using DLDynamicMagnetPointWithOffsetPtr = std::shared_ptr<DLDynamicMagnetPointWithOffset>;

// A moving rectangle: it snaps by whichever of its nine characteristic points
// (four corners, the centre, four side midpoints) fits best, and moves whole.
class DLDynamicMagnetRectangle : public DLDynamicMagnet {
    DL_OBJECT(DLDynamicMagnetRectangle, DLDynamicMagnet)

public:
    const DLDynamicMagnetRectangle* asRectangle() const override { return this; }
    static std::shared_ptr<DLDynamicMagnetRectangle> dynamicMagnetRectangleWithRect(
        const platform::Rect& rect, const std::shared_ptr<DLGraphic>& graphic, const platform::Value& userInfo);
    // The first point magnet: the corner at the minimum x and y.
    DLDynamicMagnetPointWithOffsetPtr originMagnet() const;
    platform::Point origin() const override;
    platform::Rect rect() const;
    // Corners (in the order min/min, max/min, max/max, min/max), the centre,
    // then the midpoints of the sides from corner i to i + 1. Built on first use.
    const std::vector<DLDynamicMagnetPointWithOffsetPtr>& pointMagnets() const;
    void setPointMagnets(std::vector<DLDynamicMagnetPointWithOffsetPtr> points) { m_pointMagnets = std::move(points); }
    // The position of corner 0…3; a larger index logs and answers the zero point.
    platform::Point corner(size_t index) const;
    // A new rectangle moved so that `point` (one of this rectangle's points)
    // lands on `target`; its alignedMagnetForDrawing is a point at `target`.
    std::shared_ptr<DLDynamicMagnetRectangle> magnetByMovingMagnetPoint(const DLDynamicMagnetPoint& point,
                                                                        platform::Point target) const;
    QString description() const override;

    const std::vector<DLDynamicMagnetPointWithOffsetPtr>& cornerMagnets() const { return m_cornerMagnets; }
    // The point by which the rectangle was last aligned (drawn by the guides).
    const DLDynamicMagnetPtr& alignedMagnetForDrawing() const { return m_alignedMagnetForDrawing; }
    void setAlignedMagnetForDrawing(const DLDynamicMagnetPtr& magnet) { m_alignedMagnetForDrawing = magnet; }
    const DLDynamicMagnetPointWithOffsetPtr& centerMagnet() const { return m_centerMagnet; }
    platform::Size size() const { return m_size; }

private:
    mutable std::vector<DLDynamicMagnetPointWithOffsetPtr> m_pointMagnets;
    std::vector<DLDynamicMagnetPointWithOffsetPtr> m_cornerMagnets;
    DLDynamicMagnetPtr m_alignedMagnetForDrawing;
    DLDynamicMagnetPointWithOffsetPtr m_centerMagnet;
    platform::Size m_size;
};

// ---- static magnets ----------------------------------------------------------------

class DLStaticMagnet;
using DLStaticMagnetPtr = std::shared_ptr<DLStaticMagnet>;

class DLStaticMagnet : public platform::Object {
    DL_OBJECT(DLStaticMagnet, platform::Object)

public:
    // The base snap tolerance, in view points.
    static constexpr double kSnapTolerance = 10.0;

    std::shared_ptr<DLGraphic> graphic() const { return m_graphic.lock(); }
    void setGraphic(const std::shared_ptr<DLGraphic>& graphic) { m_graphic = graphic; }
    const platform::Value& userInfo() const { return m_userInfo; }
    void setUserInfo(const platform::Value& userInfo) { m_userInfo = userInfo; }
    // Higher priorities win; 1 unless the kind or its creator says otherwise.
    double priority() const { return m_priority; }
    void setPriority(double priority) { m_priority = priority; }
    // Took part in the last snap (drawn as a guide). A fresh magnet is unused.
    bool isUsed() const { return m_isUsed; }
    // This magnet's flag alone.
    void setIsUsed(bool used) { m_isUsed = used; }
    // Marks the parents (recursively, first) and then this magnet used.
    void setIsUsed();
    // The magnets this one was derived from (an intersection's two magnets).
    const std::vector<DLStaticMagnetPtr>& parents() const { return m_parents; }
    void setParents(std::vector<DLStaticMagnetPtr> parents) { m_parents = std::move(parents); }
    // The result of the last snap, kept for drawing the guide.
    const DLDynamicMagnetPtr& alignedDynamicMagnetForDrawing() const { return m_alignedDynamicMagnetForDrawing; }
    void setAlignedDynamicMagnetForDrawing(const DLDynamicMagnetPtr& magnet)
    {
        m_alignedDynamicMagnetForDrawing = magnet;
    }

    // Model distance; positive infinity for a pairing the kind cannot measure.
    virtual double distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const;
    // The model distance in view points (through viewLengthForModelLength).
    double viewDistanceFromDynamicMagnet(const DLDynamicMagnet& magnet,
                                         const DLModelViewTransformer* transformer) const;
    // A new dynamic magnet placed on this one; null for a pairing the kind
    // cannot align. Rectangles snap by their best point.
    virtual DLDynamicMagnetPtr alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet) const;

    // Compatibility through the per-snap cache, keyed by the dynamic
    // magnet's serial number (an address could be reused within one snap).
    bool isCompatibleWith(const DLDynamicMagnet& magnet) const;
    // The kind's rule, evaluated now.
    virtual bool isCurrentlyCompatibleWith(const DLDynamicMagnet& magnet) const;
    void resetCompatibilityCache() { m_compatibleMagnets.clear(); }
    // Compatible, graphic visible in the view, and nearer than the tolerance.
    virtual bool attracts(const DLDynamicMagnet& magnet, const DLModelViewTransformer* transformer) const;
    // The kind's tolerance in view points.
    virtual double snapTolerance() const { return kSnapTolerance; }
    // Attracts only while Shift is held (proportional lines and crosses).
    virtual bool requiresShift() const { return false; }
    // userInfo is a dictionary whose "onlyForDynamicMagnetRectangle" is true.
    bool onlyForDynamicMagnetRectangle() const;

    // Draws the guide into the current context in view coordinates, when it
    // is to be drawn; the settings hide the guides of suppressed magnets.
    virtual void drawWithTransformer(const DLModelViewTransformer* transformer, bool usePixelGrid, bool useGuides);
    // No kind draws without a transformer; logs.
    void draw();
    virtual QString description() const;

protected:
    void setUp(const std::shared_ptr<DLGraphic>& graphic, const platform::Value& userInfo)
    {
        m_graphic = graphic;
        m_userInfo = userInfo;
    }
    // The test shared by the guides of lines and circles: aligned magnet
    // present, used, not suppressed, compatible, and lying on this magnet.
    bool shouldDrawGuide(bool usePixelGrid, bool useGuides, bool requirePoint) const;
    // The rectangle rule of the base: the best compatible point of the rectangle.
    double distanceFromRectangle(const DLDynamicMagnetRectangle& rectangle) const;
    DLDynamicMagnetPtr alignedRectangle(const std::shared_ptr<DLDynamicMagnetRectangle>& rectangle) const;

private:
    std::weak_ptr<DLGraphic> m_graphic;
    platform::Value m_userInfo;
    double m_priority = 1;
    bool m_isUsed = false;
    std::vector<DLStaticMagnetPtr> m_parents;
    DLDynamicMagnetPtr m_alignedDynamicMagnetForDrawing;
    // A snap asks about a handful of dynamic magnets (the dragged one, its
    // points, the result), so a short list beats a hash table.
    mutable std::vector<std::pair<quint64, bool>> m_compatibleMagnets;
};

class DLStaticMagnetPoint : public DLStaticMagnet {
    DL_OBJECT(DLStaticMagnetPoint, DLStaticMagnet)

public:
    static std::shared_ptr<DLStaticMagnetPoint> staticMagnetPointWithPosition(
        platform::Point position, const std::shared_ptr<DLGraphic>& graphic, const platform::Value& userInfo);
    platform::Point position() const { return m_position; }
    void setPosition(platform::Point position) { m_position = position; }
    double distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const override;
    DLDynamicMagnetPtr alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet) const override;
    // The base test, after a purely geometric check: the nearest of the
    // dragged point(s) bounds the distance from below, so a far magnet is
    // turned down without evaluating compatibility (the answer is the same).
    bool attracts(const DLDynamicMagnet& magnet, const DLModelViewTransformer* transformer) const override;
    // That geometric check for a point magnet at the position: false when
    // no dragged point comes within the tolerance (view points; true for a
    // dynamic magnet that is neither a point nor a rectangle, which it
    // cannot bound).
    static bool reaches(platform::Point position, double tolerance, const DLDynamicMagnet& magnet,
                        const DLModelViewTransformer* transformer)
    {
        return tolerance > viewDistanceOfNearestPoint(position, magnet, transformer);
    }
    // The view distance from the position to the nearest dragged point,
    // compatible or not: no point magnet there measures less (0 for a
    // dynamic magnet that is neither a point nor a rectangle).
    static double viewDistanceOfNearestPoint(platform::Point position, const DLDynamicMagnet& magnet,
                                             const DLModelViewTransformer* transformer);
    // A red plus sign, only for a used point without parents; clears the flag.
    void drawWithTransformer(const DLModelViewTransformer* transformer, bool usePixelGrid, bool useGuides) override;
    // The base tolerance × √2, so a point catches as far as a diagonal.
    double snapTolerance() const override { return kPointSnapTolerance; }
    static constexpr double kPointSnapTolerance = kSnapTolerance * 1.4142135623730951;
    QString description() const override;

private:
    platform::Point m_position;
};

// A line through two points, infinite or just the segment between them.
class DLStaticMagnetLine : public DLStaticMagnet {
    DL_OBJECT(DLStaticMagnetLine, DLStaticMagnet)

public:
    static std::shared_ptr<DLStaticMagnetLine> staticMagnetLineWithLine(const DLLine& line, bool infinite,
                                                                        const std::shared_ptr<DLGraphic>& graphic,
                                                                        const platform::Value& userInfo);
    const DLLine& line() const { return m_line; }
    void setLine(const DLLine& line) { m_line = line; }
    bool isInfinite() const { return m_infinite; }
    void setIsInfinite(bool infinite) { m_infinite = infinite; }

    double distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const override;
    DLDynamicMagnetPtr alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet) const override;
    // Where this line crosses the other (segments only within their ends).
    bool intersectionWithMagnetLine(const DLStaticMagnetLine& other, platform::Point* intersection) const;
    // Where the segment meets the path's outline, or (when it does not) the
    // projection of the path's point nearest to the line.
    static std::vector<platform::Point> intersectionsOfLine(const DLLine& line, const platform::BezierPath& path);
    // The stretch of the guide worth drawing, in view coordinates; the zero
    // line when nothing is to be drawn.
    virtual DLLine viewLineForDrawingWithTransformer(const DLModelViewTransformer* transformer) const;
    // Draws a guide (view coordinates): a circle of radius 8 for a point,
    // otherwise the stretch with dots at its ends, and a faint chord across
    // the bounds when infinite.
    static void drawLine(const DLLine& viewLine, bool infinite, const platform::Rect& bounds);
    void drawWithTransformer(const DLModelViewTransformer* transformer, bool usePixelGrid, bool useGuides) override;
    QString description() const override;

    // Archive keys "isInfinite", "graphic", "userInfo", "lineFrom", "lineTo".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    void setUpLine(const DLLine& line, bool infinite, const std::shared_ptr<DLGraphic>& graphic,
                   const platform::Value& userInfo);
    // The shared test of the line guides (with the point requirement).
    bool shouldDrawLineGuide(bool usePixelGrid, bool useGuides) const
    {
        return shouldDrawGuide(usePixelGrid, useGuides, true);
    }

    DLLine m_line;
    bool m_infinite = true;
    // The offering graphic read from an archive. Magnets hold their graphic
    // weakly; one read here may have no other owner, and would be gone
    // before anyone asked for it.
    std::shared_ptr<DLGraphic> m_archivedGraphic;
};

// A side or centre line of a graphic, marked with DLMagnetLineType bits.
// Corners meet edges only, the centre meets centre lines only, the middle of
// a vertical side meets vertical edges and the horizontal centre line, the
// middle of a horizontal side horizontal edges and the vertical centre line.
class DLStaticMagnetLineSide : public DLStaticMagnetLine {
    DL_OBJECT(DLStaticMagnetLineSide, DLStaticMagnetLine)

public:
    static std::shared_ptr<DLStaticMagnetLineSide> staticMagnetLineWithLine(const DLLine& line, bool infinite,
                                                                            quint64 type,
                                                                            const std::shared_ptr<DLGraphic>& graphic,
                                                                            const platform::Value& userInfo);
    quint64 lineType() const { return m_lineType; }
    void setLineType(quint64 type) { m_lineType = type; }
    double distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const override;
    bool isCurrentlyCompatibleWith(const DLDynamicMagnet& magnet) const override;
    DLLine viewLineForDrawingWithTransformer(const DLModelViewTransformer* transformer) const override;

protected:
    void setUpSide(const DLLine& line, bool infinite, quint64 type, const std::shared_ptr<DLGraphic>& graphic,
                   const platform::Value& userInfo);

private:
    quint64 m_lineType = 0;
};

// A side line of another canvas (or of the gap around it) while canvases are
// moved or resized: a moving canvas's maximum side never lands on a line
// marked bottom-or-left, its minimum side never on one that is not.
class DLStaticMagnetLineForMovingCanvas : public DLStaticMagnetLineSide {
    DL_OBJECT(DLStaticMagnetLineForMovingCanvas, DLStaticMagnetLineSide)

public:
    static std::shared_ptr<DLStaticMagnetLineForMovingCanvas> staticMagnetLineWithLine(
        const DLLine& line, bool infinite, quint64 type, bool isBottomOrLeft,
        const std::shared_ptr<DLGraphic>& graphic, const platform::Value& userInfo);
    bool isBottomOrLeft() const { return m_isBottomOrLeft; }
    void setIsBottomOrLeft(bool value) { m_isBottomOrLeft = value; }
    bool isCurrentlyCompatibleWith(const DLDynamicMagnet& magnet) const override;
    void drawWithTransformer(const DLModelViewTransformer* transformer, bool usePixelGrid, bool useGuides) override;

private:
    bool m_isBottomOrLeft = false;
};

// Keeps proportions while Shift is held: priority 10, infinite tolerance. A
// rectangle is measured and aligned by its origin point (the answer is a point).
class DLStaticMagnetLineProportional : public DLStaticMagnetLine {
    DL_OBJECT(DLStaticMagnetLineProportional, DLStaticMagnetLine)

public:
    static std::shared_ptr<DLStaticMagnetLineProportional> staticMagnetLineWithLine(
        const DLLine& line, bool infinite, const std::shared_ptr<DLGraphic>& graphic, const platform::Value& userInfo);
    bool requiresShift() const override { return true; }
    double distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const override;
    DLDynamicMagnetPtr alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet) const override;
    bool attracts(const DLDynamicMagnet& magnet, const DLModelViewTransformer* transformer) const override;
    double snapTolerance() const override;
};

// Keeps a canvas square while it is resized on the desk; userInfo is the canvas.
class DLStaticMagnetLineForSquaringCanvas : public DLStaticMagnetLine {
    DL_OBJECT(DLStaticMagnetLineForSquaringCanvas, DLStaticMagnetLine)

public:
    static std::shared_ptr<DLStaticMagnetLineForSquaringCanvas> staticMagnetLineWithLine(
        const DLLine& line, bool infinite, const std::shared_ptr<DLGraphic>& graphic, const platform::Value& userInfo);
    void drawWithTransformer(const DLModelViewTransformer* transformer, bool usePixelGrid, bool useGuides) override;
};

// A circular guide: pulls a point radially onto the circle.
class DLStaticMagnetCircle : public DLStaticMagnet {
    DL_OBJECT(DLStaticMagnetCircle, DLStaticMagnet)

public:
    static std::shared_ptr<DLStaticMagnetCircle> staticMagnetCircleWithCenter(
        platform::Point center, double radius, const std::shared_ptr<DLGraphic>& graphic,
        const platform::Value& userInfo);
    double distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const override;
    DLDynamicMagnetPtr alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet) const override;
    // 0, 1 or 2 points; a segment keeps only the points on it.
    std::vector<platform::Point> intersectionWithMagnetLine(const DLStaticMagnetLine& line) const;
    std::vector<platform::Point> intersectionWithMagnetCircle(const DLStaticMagnetCircle& other) const;
    void drawWithTransformer(const DLModelViewTransformer* transformer, bool usePixelGrid, bool useGuides) override;
    QString description() const override;
    platform::Point center() const { return m_center; }
    void setCenter(platform::Point center) { m_center = center; }
    double radius() const { return m_radius; }
    void setRadius(double radius) { m_radius = radius; }

private:
    double m_radius = 0;
    platform::Point m_center;
};

// Aligns a point to the nearest multiple of 45° around the centre, keeping
// its distance, while Shift is held; priority 10, infinite tolerance.
class DLStaticMagnetCross : public DLStaticMagnet {
    DL_OBJECT(DLStaticMagnetCross, DLStaticMagnet)

public:
    static std::shared_ptr<DLStaticMagnetCross> staticMagnetCrossWithCenter(platform::Point center,
                                                                            const std::shared_ptr<DLGraphic>& graphic,
                                                                            const platform::Value& userInfo);
    platform::Point center() const { return m_center; }
    void setCenter(platform::Point center) { m_center = center; }
    bool requiresShift() const override { return true; }
    double distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const override;
    DLDynamicMagnetPtr alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet) const override;
    // New point magnets where the four cross lines meet the (infinite) line.
    std::vector<DLStaticMagnetPtr> intersectionsWithMagnetLine(const std::shared_ptr<DLStaticMagnetLine>& line) const;
    void drawWithTransformer(const DLModelViewTransformer* transformer, bool usePixelGrid, bool useGuides) override;
    double snapTolerance() const override;
    QString description() const override;

private:
    platform::Point m_center;
};

// Snaps a point to the nearest node of a grid of positive size; priority 0.
class DLStaticMagnetGrid : public DLStaticMagnet {
    DL_OBJECT(DLStaticMagnetGrid, DLStaticMagnet)

public:
    static std::shared_ptr<DLStaticMagnetGrid> staticMagnetGridWithSize(platform::Size size, platform::Point offset,
                                                                        const std::shared_ptr<DLGraphic>& graphic,
                                                                        const platform::Value& userInfo);
    double distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const override;
    DLDynamicMagnetPtr alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet) const override;
    void drawWithTransformer(const DLModelViewTransformer*, bool, bool) override {}
    virtual platform::Size size() const { return m_size; }
    void setSize(platform::Size size) { m_size = size; }
    platform::Point offset() const { return m_offset; }
    void setOffset(platform::Point offset) { m_offset = offset; }

protected:
    // A broken precondition unless both values of the size are positive.
    void setUpGrid(platform::Size size, platform::Point offset, const std::shared_ptr<DLGraphic>& graphic,
                   const platform::Value& userInfo);

private:
    platform::Size m_size{1, 1};
    platform::Point m_offset;
};

// The pixel grid that keeps edges crisp: applied last by the controller,
// halved while Option is held, never rounding a dragged rectangle's centre.
class DLStaticMagnetSharpeningGrid : public DLStaticMagnetGrid {
    DL_OBJECT(DLStaticMagnetSharpeningGrid, DLStaticMagnetGrid)

public:
    // Width 0.5: size 0.5 and offset 0.25. Otherwise size 1 and the offset,
    // where a zero offset becomes the pixel grid of the width ((0.5, 0.5) for
    // odd whole widths, (0, 0) otherwise).
    static std::shared_ptr<DLStaticMagnetSharpeningGrid> staticMagnetSharpeningGridWithBorderWidth(
        double borderWidth, platform::Point offset, const std::shared_ptr<DLGraphic>& graphic,
        const platform::Value& userInfo);
    static std::shared_ptr<DLStaticMagnetSharpeningGrid> staticMagnetGridWithSize(
        platform::Size size, platform::Point offset, const std::shared_ptr<DLGraphic>& graphic,
        const platform::Value& userInfo);
    // The stored size, halved while Option is held (read at every call).
    platform::Size size() const override;
    bool isCurrentlyCompatibleWith(const DLDynamicMagnet& magnet) const override;
    double snapTolerance() const override;
};

// Where a line crosses the lines of a grid, next to the pointer.
class DLStaticMagnetLineGridIntersection : public DLStaticMagnet {
    DL_OBJECT(DLStaticMagnetLineGridIntersection, DLStaticMagnet)

public:
    static std::shared_ptr<DLStaticMagnetLineGridIntersection> staticMagnetLine(
        const std::shared_ptr<DLStaticMagnetLine>& line, const std::shared_ptr<DLStaticMagnetGrid>& grid);
    double distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const override;
    DLDynamicMagnetPtr alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet) const override;
    bool isCurrentlyCompatibleWith(const DLDynamicMagnet& magnet) const override;
    // When used: marks its parents used and lets them draw.
    void drawWithTransformer(const DLModelViewTransformer* transformer, bool usePixelGrid, bool useGuides) override;
    const std::shared_ptr<DLStaticMagnetLine>& magnetLine() const { return m_magnetLine; }
    void setMagnetLine(const std::shared_ptr<DLStaticMagnetLine>& line) { m_magnetLine = line; }
    const std::shared_ptr<DLStaticMagnetGrid>& magnetGrid() const { return m_magnetGrid; }
    void setMagnetGrid(const std::shared_ptr<DLStaticMagnetGrid>& grid) { m_magnetGrid = grid; }

private:
    std::shared_ptr<DLStaticMagnetLine> m_magnetLine;
    std::shared_ptr<DLStaticMagnetGrid> m_magnetGrid;
};
