#pragma once
// A 2-D affine transform with the platform's row-vector conventions:
//
//     x' = a·x + c·y + tx
//     y' = b·x + d·y + ty
//
// Angles are degrees counter-clockwise in y-up space unless a name says
// radians. translate/rotate/scale PREPEND their step: the new step acts on
// points first, and the transform built so far acts on the result. So
//
//     t.translate(10, 0); t.rotate(90);
//
// rotates a point about the origin and then moves it by (10, 0).
// append(other) applies the receiver first and then other; prepend(other)
// applies other first.

#include "platform/Geometry.h"

namespace platform {

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(double a_, double b_, double c_, double d_, double tx_, double ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_)
    {
    }

    static constexpr AffineTransform identity() { return AffineTransform(); }
    static constexpr AffineTransform translation(double dx, double dy) { return AffineTransform(1, 0, 0, 1, dx, dy); }
    static constexpr AffineTransform scaling(double sx, double sy) { return AffineTransform(sx, 0, 0, sy, 0, 0); }
    static AffineTransform rotationByDegrees(double degrees);
    static AffineTransform rotationByRadians(double radians);
    // Applies `first`, then `second`.
    static constexpr AffineTransform concat(const AffineTransform& first, const AffineTransform& second)
    {
        return AffineTransform(first.a * second.a + first.b * second.c, first.a * second.b + first.b * second.d,
                               first.c * second.a + first.d * second.c, first.c * second.b + first.d * second.d,
                               first.tx * second.a + first.ty * second.c + second.tx,
                               first.tx * second.b + first.ty * second.d + second.ty);
    }

    bool isIdentity() const { return *this == AffineTransform(); }
    bool isFinite() const;
    double determinant() const { return a * d - b * c; }
    // Invertible: finite with a determinant that is not (nearly) zero.
    bool isInvertible() const;

    // Prepending steps (the new step acts on points first).
    void translate(double dx, double dy) { prepend(translation(dx, dy)); }
    void rotate(double degrees) { prepend(rotationByDegrees(degrees)); }
    void rotateByRadians(double radians) { prepend(rotationByRadians(radians)); }
    void scale(double s) { prepend(scaling(s, s)); }
    void scale(double sx, double sy) { prepend(scaling(sx, sy)); }

    // Receiver first, then other.
    void append(const AffineTransform& other) { *this = concat(*this, other); }
    // Other first, then the receiver.
    void prepend(const AffineTransform& other) { *this = concat(other, *this); }
    AffineTransform appended(const AffineTransform& other) const { return concat(*this, other); }
    AffineTransform prepended(const AffineTransform& other) const { return concat(other, *this); }

    // Inverts in place. A singular or non-finite transform stays unchanged and
    // the answer is false.
    bool invert();
    // The inverse; the receiver itself when it is singular (ok set to false).
    AffineTransform inverted(bool* ok = nullptr) const;

    Point transformPoint(Point p) const { return Point{a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Sizes are vectors: the translation does not apply.
    Size transformSize(Size s) const { return Size{a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The smallest axis-aligned rect holding the four transformed corners. The
    // null rect and rects with non-finite fields come back unchanged.
    Rect transformRect(const Rect& r) const;

    // Decomposition as rotate(rotation) · shear · scale(scaleX, scaleY) followed
    // by the translation, all in the prepend order above: the scale acts first,
    // then the shear x += shear·y, then the rotation, then the translation.
    // scaleX ≥ 0; scaleY carries the sign of the determinant (negative for a
    // mirrored transform). rotation is in radians, atan2(b, a).
    struct Decomposition {
        Point translation;
        double rotation = 0; // radians
        double scaleX = 1;
        double scaleY = 1;
        double shear = 0;
    };
    Decomposition decompose() const;
    static AffineTransform fromDecomposition(const Decomposition& parts);
    // atan2(b, a) in radians.
    double rotation() const;
    // sqrt(|scaleX·scaleY|) carrying the sign of the product (0 when it is 0).
    double meanScale() const;

    bool isEqualWithTolerance(const AffineTransform& other, double tolerance) const;
    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

} // namespace platform
