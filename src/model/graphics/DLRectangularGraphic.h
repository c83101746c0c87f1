#pragma once
// A graphic with a frame: a shape rect (x, y, width, height) in its own shape
// space, whose origin is the anchor (anchorX, anchorY) given in the group's
// space; rotation (degrees) and scale act about the anchor. The transforms
// between shape, group and canvas space follow the group chain up to the
// canvas's root group, whose anchor is the canvas origin.

#include "model/graphics/DLGraphic.h"
#include "platform/AffineTransform.h"
#include "platform/Geometry.h"

class DLRectangularGraphic : public DLGraphic {
    DL_OBJECT(DLRectangularGraphic, DLGraphic)

public:
    DLRectangularGraphic();
    QString defaultName() const override;

    // A group reads these from the bounds of its children.
    virtual double x() const { return m_x; }
    virtual double y() const { return m_y; }
    virtual double width() const { return m_width; }
    virtual double height() const { return m_height; }
    double anchorX() const { return m_anchorX; }
    double anchorY() const { return m_anchorY; }
    double rotation() const { return m_rotation; }
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    platform::Point anchor() const { return {m_anchorX, m_anchorY}; }
    virtual platform::Rect rectInShapeSpace() const { return platform::Rect(x(), y(), width(), height()); }
    // The bounds of the shape rect in canvas space.
    platform::Rect rectInCanvasSpace() const;

    // Undoable stores, announced as appearance changes; x/y and the anchor
    // coalesce per undo group so a drag is one step.
    virtual void setX(double value);
    virtual void setY(double value);
    void setWidth(double value);
    void setHeight(double value);
    void setAnchorX(double value);
    void setAnchorY(double value);
    void setRotation(double degrees);
    void setScaleX(double value);
    void setScaleY(double value);

    platform::AffineTransform groupFromShapeTransform() const;
    platform::AffineTransform shapeFromGroupTransform() const;
    platform::AffineTransform canvasFromShapeTransform() const;
    platform::AffineTransform shapeFromCanvasTransform() const;
    platform::AffineTransform canvasFromGroupTransform() const;
    platform::AffineTransform groupFromCanvasTransform() const;

    // Inside a change bracket of the canvas: the anchor moves by the offset.
    void moveByOffset(const platform::Point& offset) override;
    // The shape rect moves in shape space; the anchor stays.
    virtual void moveRelativeToAnchorByOffset(const platform::Point& offset);
    // Moves the anchor (a group-space point) so that nothing moves on the canvas.
    void setAnchorWithoutMovingCanvasShapeTo(const platform::Point& point);
    // Re-expresses rotation, scale and anchor for a new parent so the graphic
    // keeps its place on the canvas; a shear the change would need is dropped.
    virtual void changeTransformationUsingCanvasFromOldGroupTransform(const platform::AffineTransform& oldTransform,
                                                                      const std::shared_ptr<DLGroup>& newGroup);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    // A store with undo and the appearance announcements around it.
    void changeValue(double& field, double value, const char* key, const QString& actionName,
                     const QString& coalescingIdentifier);

    double m_width = 100;
    double m_height = 100;
    double m_anchorX = 0;
    double m_anchorY = 0;
    double m_x = 0;
    double m_y = 0;
    double m_rotation = 0;
    double m_scaleX = 1;
    double m_scaleY = 1;
};
