#pragma once
// Snapping magnets, all in canvas space. Static magnets are the targets
// (points, lines, side lines of graphics, the proportional line, the 45° cross,
// the pixel grid); dynamic magnets are what moves (a point, a side point of a
// graphic, a rectangle). The snapping itself is DLMagnetController's.

#include "foundation/DLGeometry.h"
#include "platform/ClassRegistry.h"
#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <memory>

class DLGraphic;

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
    void setUserInfo(const platform::Value& userInfo) { m_userInfo = userInfo; }
    // Where the magnet sits: a point's position, a rectangle's origin.
    virtual platform::Point origin() const { return {}; }

private:
    std::weak_ptr<DLGraphic> m_graphic;
    platform::Value m_userInfo;
};

using DLDynamicMagnetPtr = std::shared_ptr<DLDynamicMagnet>;

class DLDynamicMagnetPoint : public DLDynamicMagnet {
    DL_OBJECT(DLDynamicMagnetPoint, DLDynamicMagnet)

public:
    static std::shared_ptr<DLDynamicMagnetPoint> dynamicMagnetPointWithPosition(
        platform::Point position, const std::shared_ptr<DLGraphic>& graphic, const platform::Value& userInfo);
    platform::Point position() const { return m_position; }
    void setPosition(platform::Point position) { m_position = position; }
    platform::Point origin() const override { return m_position; }

private:
    platform::Point m_position;
};

// A point on a graphic's frame, marked with its DLMagnetPointType.
class DLDynamicMagnetPointSide : public DLDynamicMagnetPoint {
    DL_OBJECT(DLDynamicMagnetPointSide, DLDynamicMagnetPoint)

public:
    static std::shared_ptr<DLDynamicMagnetPointSide> dynamicMagnetPointWithPosition(
        platform::Point position, quint64 type, const std::shared_ptr<DLGraphic>& graphic,
        const platform::Value& userInfo);
    quint64 pointType() const { return m_pointType; }

private:
    quint64 m_pointType = 0;
};

// A moving rectangle: it snaps by its four corners and its centre.
class DLDynamicMagnetRectangle : public DLDynamicMagnet {
    DL_OBJECT(DLDynamicMagnetRectangle, DLDynamicMagnet)

public:
    static std::shared_ptr<DLDynamicMagnetRectangle> dynamicMagnetRectangleWithRect(
        const platform::Rect& rect, const std::shared_ptr<DLGraphic>& graphic, const platform::Value& userInfo);
    const platform::Rect& rect() const { return m_rect; }
    void setRect(const platform::Rect& rect) { m_rect = rect; }
    platform::Point origin() const override { return m_rect.origin; }

private:
    platform::Rect m_rect;
};

// ---- static magnets ----------------------------------------------------------------

class DLStaticMagnet : public platform::Object {
    DL_OBJECT(DLStaticMagnet, platform::Object)

public:
    std::shared_ptr<DLGraphic> graphic() const { return m_graphic.lock(); }
    void setGraphic(const std::shared_ptr<DLGraphic>& graphic) { m_graphic = graphic; }
    const platform::Value& userInfo() const { return m_userInfo; }
    void setUserInfo(const platform::Value& userInfo) { m_userInfo = userInfo; }
    // Higher priorities win; 1 unless the kind or its creator says otherwise.
    double priority() const { return m_priority; }
    void setPriority(double priority) { m_priority = priority; }
    // Took part in the last snap (drawn highlighted). A fresh magnet is unused.
    bool isUsed() const { return m_isUsed; }
    void setIsUsed(bool used) { m_isUsed = used; }
    // Whether the kind lets this dynamic magnet snap to it at all.
    virtual bool isCurrentlyCompatibleWith(const DLDynamicMagnet&) const { return true; }
    // Attracts only while Shift is held (the proportional line and the cross).
    virtual bool requiresShift() const { return false; }

protected:
    void setUp(const std::shared_ptr<DLGraphic>& graphic, const platform::Value& userInfo)
    {
        m_graphic = graphic;
        m_userInfo = userInfo;
    }

private:
    std::weak_ptr<DLGraphic> m_graphic;
    platform::Value m_userInfo;
    double m_priority = 1;
    bool m_isUsed = false;
};

using DLStaticMagnetPtr = std::shared_ptr<DLStaticMagnet>;

class DLStaticMagnetPoint : public DLStaticMagnet {
    DL_OBJECT(DLStaticMagnetPoint, DLStaticMagnet)

public:
    static std::shared_ptr<DLStaticMagnetPoint> staticMagnetPointWithPosition(
        platform::Point position, const std::shared_ptr<DLGraphic>& graphic, const platform::Value& userInfo);
    platform::Point position() const { return m_position; }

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

protected:
    void setUpLine(const DLLine& line, bool infinite, const std::shared_ptr<DLGraphic>& graphic,
                   const platform::Value& userInfo);

    DLLine m_line;
    bool m_infinite = true;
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
    bool isCurrentlyCompatibleWith(const DLDynamicMagnet& magnet) const override;

private:
    quint64 m_lineType = 0;
};

// Keeps proportions while Shift is held: priority 10, infinite tolerance.
class DLStaticMagnetLineProportional : public DLStaticMagnetLine {
    DL_OBJECT(DLStaticMagnetLineProportional, DLStaticMagnetLine)

public:
    static std::shared_ptr<DLStaticMagnetLineProportional> staticMagnetLineWithLine(
        const DLLine& line, bool infinite, const std::shared_ptr<DLGraphic>& graphic, const platform::Value& userInfo);
    bool requiresShift() const override { return true; }
};

// Aligns a point to the nearest multiple of 45° around the centre, keeping
// its distance, while Shift is held; priority 10.
class DLStaticMagnetCross : public DLStaticMagnet {
    DL_OBJECT(DLStaticMagnetCross, DLStaticMagnet)

public:
    static std::shared_ptr<DLStaticMagnetCross> staticMagnetCrossWithCenter(platform::Point center,
                                                                            const std::shared_ptr<DLGraphic>& graphic,
                                                                            const platform::Value& userInfo);
    platform::Point center() const { return m_center; }
    bool requiresShift() const override { return true; }

private:
    platform::Point m_center;
};

// The pixel grid for a border width (0: the whole-point grid).
class DLStaticMagnetSharpeningGrid : public DLStaticMagnet {
    DL_OBJECT(DLStaticMagnetSharpeningGrid, DLStaticMagnet)

public:
    static std::shared_ptr<DLStaticMagnetSharpeningGrid> staticMagnetSharpeningGridWithBorderWidth(
        double borderWidth, platform::Point offset, const std::shared_ptr<DLGraphic>& graphic,
        const platform::Value& userInfo);
    double borderWidth() const { return m_borderWidth; }
    platform::Point offset() const { return m_offset; }

private:
    double m_borderWidth = 0;
    platform::Point m_offset;
};
