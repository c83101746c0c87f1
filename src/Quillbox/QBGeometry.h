/*
 * Declares four mutable classes that static factories hand out as shared pointers. A change made
 * through one pointer is therefore seen by everyone holding the same object, and copy() gives an
 * independent one. The plain x, y, width and height readers of a rectangle look through to its
 * point and size, so these two must stay non-null. Hashes follow the current field values, so an
 * object should not be changed while it serves as a key in a hashed container.
 */
#pragma once
// Points, sizes, rectangles and edge insets of the portable document: value
// objects compared field by field (exactly, no tolerance), copied when a
// field takes them, and convertible to the platform's geometry and to the
// interpreter's values (the platform's point, size and rectangle values).

#include "Quillbox/QBObject.h"

#include "platform/Geometry.h"

// Declared ahead so that the pointer aliases exist before the classes that use them in their own
// members.
class QBPoint;
class QBSize;
class QBRect;
class QBEdgeInsets;
using QBPointPtr = std::shared_ptr<QBPoint>;
using QBSizePtr = std::shared_ptr<QBSize>;
using QBRectPtr = std::shared_ptr<QBRect>;
using QBEdgeInsetsPtr = std::shared_ptr<QBEdgeInsets>;

// A pair of coordinates that also serves as an offset, in which case x stands for a width and y
// for a height.
class QBPoint : public QBObject {
    DL_OBJECT(QBPoint, QBObject)

public:
    QBPoint() = default;
    // Gives a new object on each call, so the caller may change it without affecting other zero
    // points.
    static QBPointPtr zero() { return create<QBPoint>(); }
    static QBPointPtr pointWithX(double x, double y);
    static QBPointPtr pointWithCGPoint(platform::Point p) { return pointWithX(p.x, p.y); }
    // x = width, y = height.
    static QBPointPtr pointWithOffsetAsCGSize(platform::Size s) { return pointWithX(s.width, s.height); }
    // The zero point unless the value holds a point.
    static QBPointPtr pointWithWrappedCGPoint(const platform::Value& value);

    double x() const { return m_x; }
    void setX(double x) { m_x = x; }
    double y() const { return m_y; }
    void setY(double y) { m_y = y; }

    // Negative zero counts as zero and NaN does not, as in ordinary floating-point comparison.
    bool isZero() const { return m_x == 0 && m_y == 0; }
    bool isValid() const;
    double magnitude() const;
    double angle() const;  // radians
    // Changes this point in place instead of returning a new one: (3, 4) becomes (3, -4), and a
    // second call restores it.
    void flip() { m_y = -m_y; }

    platform::Point CGPoint() const { return {m_x, m_y}; }
    // The reverse of pointWithOffsetAsCGSize: x becomes the width and y the height.
    platform::Size offsetAsCGSize() const { return {m_x, m_y}; }
    platform::Value wrappedCGPoint() const { return platform::Value(CGPoint()); }
    // The value is built from the current coordinates, so later changes to the point do not reach
    // it.
    platform::Value QBXValue() const { return wrappedCGPoint(); }
    QBPointPtr copy() const { return pointWithX(m_x, m_y); }

    bool isEqual(const platform::Object& other) const override;
    // Must stay in step with isEqual: a field added to one needs adding to the other, or equal
    // points could hash differently.
    std::size_t hash() const override;
    QBDescription quillboxDescription() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    // The zero defaults are what make a newly created object the zero point that zero() promises.
    double m_x = 0;
    double m_y = 0;
};

// Negative sides are kept as given; area, aspectRatio and standardized work with absolute values
// instead.
class QBSize : public QBObject {
    DL_OBJECT(QBSize, QBObject)

public:
    QBSize() = default;
    static QBSizePtr zero() { return create<QBSize>(); }
    static QBSizePtr sizeWithWidth(double width, double height);
    static QBSizePtr sizeWithCGSize(platform::Size s) { return sizeWithWidth(s.width, s.height); }
    static QBSizePtr sizeWithWrappedCGSize(const platform::Value& value);

    double width() const { return m_width; }
    void setWidth(double w) { m_width = w; }
    double height() const { return m_height; }
    void setHeight(double h) { m_height = h; }

    // Both sides must be 0: a size of 0 by 5 is not zero, although its area is.
    bool isZero() const { return m_width == 0 && m_height == 0; }
    bool isValid() const;
    double area() const;
    // |width| / |height|; 0 when that is not finite.
    double aspectRatio() const;
    // Itself when both are ≥ 0, else a new size of the absolute values.
    QBSizePtr standardized();

    platform::Size CGSize() const { return {m_width, m_height}; }
    platform::Value wrappedCGSize() const { return platform::Value(CGSize()); }
    platform::Value QBXValue() const { return wrappedCGSize(); }
    // Keeps the signs of both sides, where standardized would drop them.
    QBSizePtr copy() const { return sizeWithWidth(m_width, m_height); }

    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;
    QBDescription quillboxDescription() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    double m_width = 0;
    double m_height = 0;
};

// A rectangle held as a point object and a size object. It has no setters for single coordinates;
// they are changed through the objects that origin() and size() return, which are the rectangle's
// own and not copies.
class QBRect : public QBObject {
    DL_OBJECT(QBRect, QBObject)

public:
    QBRect() = default;
    void init() override;
    static QBRectPtr zero() { return create<QBRect>(); }
    static QBRectPtr rectWithX(double x, double y, double width, double height);
    // Stores copies of the point and the size.
    static QBRectPtr rectWithOrigin(const QBPointPtr& origin, const QBSizePtr& size);
    static QBRectPtr rectWithCGRect(const platform::Rect& r);
    // A value that does not hold a rectangle gives a new zero rectangle.
    static QBRectPtr rectWithWrappedCGRect(const platform::Value& value);

    // Never none: none becomes a zero point or size.
    const QBPointPtr& origin() const { return m_origin; }
    // The argument is copied, so changing it afterwards has no effect on the rectangle; changing
    // origin() does.
    void setOrigin(const QBPointPtr& origin);
    const QBSizePtr& size() const { return m_size; }
    void setSize(const QBSizePtr& size);

    double x() const { return m_origin->x(); }
    double y() const { return m_origin->y(); }
    double width() const { return m_size->width(); }
    double height() const { return m_size->height(); }
    QBPointPtr center() const;
    // Moves the rectangle without resizing it; null is ignored.
    void setCenter(const QBPointPtr& center);

    // A zero size alone is not enough: an empty rectangle at (1, 0) is not zero.
    bool isZero() const { return m_origin->isZero() && m_size->isZero(); }
    bool isValid() const { return m_origin->isValid() && m_size->isValid(); }
    // Non-negative width and height covering the same area.
    QBRectPtr standardized() const;

    // Width and height are passed on with their signs; call standardized() first where
    // non-negative sides are needed.
    platform::Rect CGRect() const { return platform::Rect(x(), y(), width(), height()); }
    platform::Value wrappedCGRect() const { return platform::Value(CGRect()); }
    platform::Value QBXValue() const { return wrappedCGRect(); }
    // A deep copy, because rectWithOrigin copies both parts.
    QBRectPtr copy() const { return rectWithOrigin(m_origin, m_size); }

    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;
    QBDescription quillboxDescription() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    // Made here as well as in init, so that a rectangle constructed directly already has both
    // parts and its readers can dereference them.
    QBPointPtr m_origin = std::make_shared<QBPoint>();
    QBSizePtr m_size = std::make_shared<QBSize>();
};

// Four independent edge distances. Unlike the other three classes, it offers no conversion to a
// platform geometry type or to an interpreter value.
class QBEdgeInsets : public QBObject {
    DL_OBJECT(QBEdgeInsets, QBObject)

public:
    QBEdgeInsets() = default;
    static QBEdgeInsetsPtr zero() { return create<QBEdgeInsets>(); }
    // Bottom comes before right here, whereas the accessors and fields list right first.
    static QBEdgeInsetsPtr insetsWithTop(double top, double left, double bottom, double right);

    double top() const { return m_top; }
    void setTop(double v) { m_top = v; }
    double left() const { return m_left; }
    void setLeft(double v) { m_left = v; }
    double right() const { return m_right; }
    void setRight(double v) { m_right = v; }
    double bottom() const { return m_bottom; }
    void setBottom(double v) { m_bottom = v; }

    bool isZero() const { return m_top == 0 && m_left == 0 && m_right == 0 && m_bottom == 0; }
    bool isValid() const;
    // Follows the factory's argument order, not the order of the fields; mixing them up would swap
    // bottom and right.
    QBEdgeInsetsPtr copy() const { return insetsWithTop(m_top, m_left, m_bottom, m_right); }

    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;
    QBDescription quillboxDescription() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    double m_top = 0;
    double m_left = 0;
    double m_right = 0;
    double m_bottom = 0;
};
