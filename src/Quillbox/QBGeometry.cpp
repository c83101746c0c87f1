/*
 * Implements the geometry value objects: their factories, exact comparison and hashing, short
 * descriptions and keyed archiving. Points, sizes and insets work directly on their doubles, while
 * a rectangle is composed of a point and a size and delegates equality, hashing and archiving to
 * them. The rectangle's setters copy what they are given and replace null with zero, and decoding
 * goes through the same setters, so the accessors can dereference both parts without a check.
 */
#include "Quillbox/QBGeometry.h"

#include "platform/KeyedArchiver.h"

#include <cmath>

using platform::Value;

DL_DEFINE_CLASS(QBPoint)
DL_DEFINE_CLASS(QBSize)
DL_DEFINE_CLASS(QBRect)
DL_DEFINE_CLASS(QBEdgeInsets)

namespace {

std::size_t hashOf(double v) { return Value(v).hash(); }

} // namespace

// ---- point ---------------------------------------------------------------------

QBPointPtr QBPoint::pointWithX(double x, double y)
{
    auto p = create<QBPoint>();
    p->m_x = x;
    p->m_y = y;
    return p;
}

QBPointPtr QBPoint::pointWithWrappedCGPoint(const Value& value)
{
    // The type is tested before toPoint is called, and the fallback is a new zero point, so the
    // result is not null.
    return value.type() == Value::Type::Point ? pointWithCGPoint(value.toPoint()) : zero();
}

// Only NaN and infinities fail; negative coordinates are valid.
bool QBPoint::isValid() const { return std::isfinite(m_x) && std::isfinite(m_y); }
// hypot avoids the overflow that squaring large coordinates could cause; (3, 4) gives 5.
double QBPoint::magnitude() const { return std::hypot(m_x, m_y); }
// atan2 takes y first and keeps the quadrant, giving a result from -pi to pi: (0, 1) gives pi/2
// and (-1, 0) gives pi.
double QBPoint::angle() const { return std::atan2(m_y, m_x); }

bool QBPoint::isEqual(const platform::Object& other) const
{
    // Besides saving work, this makes a point that holds NaN equal to itself, which the field
    // comparison below would deny.
    if (&other == this)
        return true;
    // The cast gives null for an object of another kind, which then compares as unequal.
    auto o = dynamic_cast<const QBPoint*>(&other);
    return o && o->m_x == m_x && o->m_y == m_y;
}

// Equal points get equal hashes, as hashed containers require. XOR ignores order, so (1, 2) and
// (2, 1) share a hash and isEqual tells them apart.
std::size_t QBPoint::hash() const { return hashOf(m_x) ^ hashOf(m_y); }

QBDescription QBPoint::quillboxDescription() const
{
    return QBDescription(QStringLiteral("P{%1, %2}").arg(QBFormatG(m_x), QBFormatG(m_y)));
}

void QBPoint::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    qbarchive::encodeNumber(coder, m_x, QStringLiteral("x"));
    qbarchive::encodeNumber(coder, m_y, QStringLiteral("y"));
}

void QBPoint::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_x = qbarchive::decodeNumber(coder, QStringLiteral("x"));
    m_y = qbarchive::decodeNumber(coder, QStringLiteral("y"));
}

// ---- size ----------------------------------------------------------------------

QBSizePtr QBSize::sizeWithWidth(double width, double height)
{
    auto s = create<QBSize>();
    s->m_width = width;
    s->m_height = height;
    return s;
}

QBSizePtr QBSize::sizeWithWrappedCGSize(const Value& value)
{
    // As with points, a value of another type gives a new zero size rather than null.
    return value.type() == Value::Type::Size ? sizeWithCGSize(value.toSize()) : zero();
}

bool QBSize::isValid() const { return std::isfinite(m_width) && std::isfinite(m_height); }
// The sign of each side is dropped, so -3 by 4 has area 12.
double QBSize::area() const { return std::fabs(m_width) * std::fabs(m_height); }

double QBSize::aspectRatio() const
{
    const double r = std::fabs(m_width) / std::fabs(m_height);
    // A zero height makes the quotient infinite, or NaN when the width is 0 too; both come out as
    // 0. A size of -16 by 8 gives 2.
    return std::isfinite(r) ? r : 0;
}

QBSizePtr QBSize::standardized()
{
    // The size itself is returned here, so a change to the result also changes this object; call
    // copy() when independence matters. shared_from_this needs the size to be owned by a shared
    // pointer. A size of -3 by 4 skips this branch and yields a new 3 by 4.
    if (m_width >= 0 && m_height >= 0)
        return std::static_pointer_cast<QBSize>(shared_from_this());
    return sizeWithWidth(std::fabs(m_width), std::fabs(m_height));
}

bool QBSize::isEqual(const platform::Object& other) const
{
    if (&other == this)
        return true;
    auto o = dynamic_cast<const QBSize*>(&other);
    return o && o->m_width == m_width && o->m_height == m_height;
}

std::size_t QBSize::hash() const { return hashOf(m_width) ^ hashOf(m_height); }

QBDescription QBSize::quillboxDescription() const
{
    return QBDescription(QStringLiteral("S{%1, %2}").arg(QBFormatG(m_width), QBFormatG(m_height)));
}

void QBSize::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    qbarchive::encodeNumber(coder, m_width, QStringLiteral("width"));
    qbarchive::encodeNumber(coder, m_height, QStringLiteral("height"));
}

void QBSize::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_width = qbarchive::decodeNumber(coder, QStringLiteral("width"));
    m_height = qbarchive::decodeNumber(coder, QStringLiteral("height"));
}

// ---- rectangle -----------------------------------------------------------------

void QBRect::init()
{
    // Each rectangle needs its own point and size, because rectWithX writes into them in place.
    m_origin = QBPoint::zero();
    m_size = QBSize::zero();
}

QBRectPtr QBRect::rectWithX(double x, double y, double width, double height)
{
    auto r = create<QBRect>();
    r->m_origin->setX(x);
    r->m_origin->setY(y);
    r->m_size->setWidth(width);
    r->m_size->setHeight(height);
    return r;
}

QBRectPtr QBRect::rectWithOrigin(const QBPointPtr& origin, const QBSizePtr& size)
{
    auto r = create<QBRect>();
    // The setters store copies and accept null, so the new rectangle shares nothing with the
    // caller's objects.
    r->setOrigin(origin);
    r->setSize(size);
    return r;
}

QBRectPtr QBRect::rectWithCGRect(const platform::Rect& r)
{
    return rectWithX(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

QBRectPtr QBRect::rectWithWrappedCGRect(const Value& value)
{
    return value.type() == Value::Type::Rect ? rectWithCGRect(value.toRect()) : zero();
}

// The copy keeps later changes to the caller's point from moving the rectangle. Replacing null
// with zero upholds the rule that x(), hash() and the other readers depend on.
void QBRect::setOrigin(const QBPointPtr& origin) { m_origin = origin ? origin->copy() : QBPoint::zero(); }
void QBRect::setSize(const QBSizePtr& size) { m_size = size ? size->copy() : QBSize::zero(); }

// With x 10 and width 4 the centre is at 12; a negative width works too, as -4 puts it at 8.
QBPointPtr QBRect::center() const { return QBPoint::pointWithX(x() + width() * 0.5, y() + height() * 0.5); }

void QBRect::setCenter(const QBPointPtr& center)
{
    // A null centre leaves the rectangle where it is, whereas a null origin would reset it to
    // zero.
    if (!center)
        return;
    // Only the origin moves and the size stays: centre 12 with width 4 gives x 10. The point
    // object is replaced, so an origin pointer copied earlier no longer follows this rectangle.
    m_origin = QBPoint::pointWithX(center->x() - width() * 0.5, center->y() - height() * 0.5);
}

QBRectPtr QBRect::standardized() const
{
    double x0 = x(), y0 = y(), w = width(), h = height();
    if (w < 0) {
        // The origin must move before the sign is flipped: x 10 with width -4 becomes x 6 with
        // width 4, covering the same span from 6 to 10.
        x0 += w;
        w = -w;
    }
    if (h < 0) {
        y0 += h;
        h = -h;
    }
    // The result is a new rectangle even when nothing had to change, unlike QBSize::standardized.
    return rectWithX(x0, y0, w, h);
}

bool QBRect::isEqual(const platform::Object& other) const
{
    if (&other == this)
        return true;
    auto o = dynamic_cast<const QBRect*>(&other);
    // The parts are compared by value, so rectangles with separate point and size objects can be
    // equal.
    return o && o->m_origin->isEqual(*m_origin) && o->m_size->isEqual(*m_size);
}

std::size_t QBRect::hash() const { return m_origin->hash() ^ m_size->hash(); }

QBDescription QBRect::quillboxDescription() const
{
    return QBDescription(
        QStringLiteral("R{%1, %2, %3, %4}").arg(QBFormatG(x()), QBFormatG(y()), QBFormatG(width()), QBFormatG(height())));
}

void QBRect::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeObject(m_origin, QStringLiteral("origin"));
    coder.encodeObject(m_size, QStringLiteral("size"));
}

void QBRect::initWithCoder(platform::KeyedUnarchiver& coder)
{
    // Going through the setters turns a part that decodes as null into zero, so both members stay
    // non-null.
    setOrigin(qbarchive::decodeObject<QBPoint>(coder, QStringLiteral("origin")));
    setSize(qbarchive::decodeObject<QBSize>(coder, QStringLiteral("size")));
}

// ---- edge insets ---------------------------------------------------------------

QBEdgeInsetsPtr QBEdgeInsets::insetsWithTop(double top, double left, double bottom, double right)
{
    // The arguments come as top, left, bottom, right. All four are doubles, so a swapped pair
    // would compile without complaint.
    auto e = create<QBEdgeInsets>();
    e->m_top = top;
    e->m_left = left;
    e->m_bottom = bottom;
    e->m_right = right;
    return e;
}

bool QBEdgeInsets::isValid() const
{
    return std::isfinite(m_top) && std::isfinite(m_left) && std::isfinite(m_right) && std::isfinite(m_bottom);
}

bool QBEdgeInsets::isEqual(const platform::Object& other) const
{
    if (&other == this)
        return true;
    auto o = dynamic_cast<const QBEdgeInsets*>(&other);
    return o && o->m_top == m_top && o->m_left == m_left && o->m_right == m_right && o->m_bottom == m_bottom;
}

std::size_t QBEdgeInsets::hash() const { return hashOf(m_top) ^ hashOf(m_left) ^ hashOf(m_right) ^ hashOf(m_bottom); }

QBDescription QBEdgeInsets::quillboxDescription() const
{
    QBDescription d = QBDescription::descriptionOf(*this);
    d.appendLabel(QStringLiteral("top"), Value(m_top));
    d.appendLabel(QStringLiteral("left"), Value(m_left));
    d.appendLabel(QStringLiteral("right"), Value(m_right));
    d.appendLabel(QStringLiteral("bottom"), Value(m_bottom), true);
    return d;
}

void QBEdgeInsets::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    qbarchive::encodeNumber(coder, m_top, QStringLiteral("top"));
    qbarchive::encodeNumber(coder, m_left, QStringLiteral("left"));
    qbarchive::encodeNumber(coder, m_right, QStringLiteral("right"));
    qbarchive::encodeNumber(coder, m_bottom, QStringLiteral("bottom"));
}

void QBEdgeInsets::initWithCoder(platform::KeyedUnarchiver& coder)
{
    // Values are found by key, so the order here need not match the factory's argument order.
    m_top = qbarchive::decodeNumber(coder, QStringLiteral("top"));
    m_left = qbarchive::decodeNumber(coder, QStringLiteral("left"));
    m_right = qbarchive::decodeNumber(coder, QStringLiteral("right"));
    m_bottom = qbarchive::decodeNumber(coder, QStringLiteral("bottom"));
}
