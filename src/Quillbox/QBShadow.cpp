/*
 * Holds a shadow's base colour and its own alpha as separate fields and combines them on demand in
 * color(). The factories start from the init defaults and then overwrite them through the setters,
 * which replace null objects and bound the alpha. Archives and descriptions carry the two parts
 * uncombined, so a saved shadow does not have its alpha multiplied in twice when it is loaded and
 * used.
 */
#include "Quillbox/QBShadow.h"

#include "platform/KeyedArchiver.h"

#include <cmath>

using platform::Value;

DL_DEFINE_CLASS(QBShadow)

void QBShadow::init()
{
    // Differs from the member initialisers, which leave alpha at 0: an object made with create()
    // starts opaque, while one being read from an archive skips this.
    m_baseColor = QBColor::clear();
    m_offset = QBPoint::zero();
    m_alpha = 1;
    m_radius = 0;
}

QBShadowPtr QBShadow::shadowWithColor(const QBColorPtr& color, double alpha, const QBPointPtr& offset, double radius)
{
    auto s = create<QBShadow>();
    s->setBaseColor(color);
    s->setAlpha(alpha);
    s->setOffset(offset);
    s->setRadius(radius);
    return s;
}

QBShadowPtr QBShadow::clear() { return shadowWithColor(nullptr, 0, nullptr, 0); }

QBShadowPtr QBShadow::shadowWithNSShadow(const platform::Shadow& shadow)
{
    const platform::Color color = shadow.shadowColor().value_or(platform::Color::clearColor());
    // The alpha is 1 because the platform colour already carries its own transparency.
    return shadowWithColor(QBColor::colorWithNSColor(color), 1, QBPoint::pointWithOffsetAsCGSize(shadow.shadowOffset()),
                           shadow.shadowBlurRadius());
}

void QBShadow::setAlpha(double alpha)
{
    // NaN needs its own test since its comparisons are all false and clamp would let it through.
    // 1.5 becomes 1 and -0.2 becomes 0.
    m_alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
}

QBColorPtr QBShadow::color() const
{
    if (m_alpha == 1)
        return m_baseColor;
    // Works on a copy because the base colour may be shared and must keep its own alpha. A base
    // alpha of 0.5 with a shadow alpha of 0.4 gives 0.2.
    auto c = m_baseColor->copy();
    c->setAlpha(m_baseColor->alpha() * m_alpha);
    return c;
}

platform::Shadow QBShadow::NSShadowUsingNSColor(const platform::Color& color) const
{
    // Uses the colour as given, without m_alpha; NSShadow() passes color(), which already includes
    // it.
    return platform::Shadow(color, m_offset->offsetAsCGSize(), m_radius);
}

Value QBShadow::QBXValue() const
{
    return Value(platform::ValueDictionary{{Value(QStringLiteral("color")), color()->QBXValueWithAlpha(1)},
                                           {Value(QStringLiteral("offset")), Value(m_offset->offsetAsCGSize())},
                                           {Value(QStringLiteral("blurRadius")), Value(m_radius)}});
}

QBDescription QBShadow::quillboxDescription() const
{
    QBDescription d = QBDescription::descriptionOf(*this);
    d.appendLabel(QStringLiteral("Color"), Value(m_baseColor));
    d.appendLabel(QStringLiteral("Offset"), Value(m_offset));
    d.appendLabel(QStringLiteral("Alpha"), QBDescription(QBPercent(m_alpha)));
    d.appendLabel(QStringLiteral("Radius"), Value(m_radius), true);
    return d;
}

void QBShadow::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeObject(m_baseColor, QStringLiteral("baseColor"));
    coder.encodeObject(m_offset, QStringLiteral("offset"));
    qbarchive::encodeNumber(coder, m_alpha, QStringLiteral("alpha"));
    qbarchive::encodeNumber(coder, m_radius, QStringLiteral("radius"));
}

void QBShadow::initWithCoder(platform::KeyedUnarchiver& coder)
{
    setBaseColor(qbarchive::decodeObject<QBColor>(coder, QStringLiteral("baseColor")));
    setOffset(qbarchive::decodeObject<QBPoint>(coder, QStringLiteral("offset")));
    setAlpha(qbarchive::decodeNumber(coder, QStringLiteral("alpha")));
    setRadius(qbarchive::decodeNumber(coder, QStringLiteral("radius")));
}
