/*
 * Moves a colour between four stored doubles, platform colours, the interpreter's colour object
 * and the archive. Platform colours are converted to sRGB on the way in, so the way out only has
 * to tag the stored numbers with that space. Nothing on either path clamps them. Equality and
 * hashing work on the same four numbers.
 */
#include "Quillbox/QBColor.h"

#include "Quillbox/QBColorComponents.h"

#include "platform/ArchivedObjects.h"
#include "platform/KeyedArchiver.h"

using platform::Value;

DL_DEFINE_CLASS(QBColor)

QBColorPtr QBColor::colorWithRed(double red, double green, double blue, double alpha)
{
    auto c = create<QBColor>();
    c->m_red = red;
    c->m_green = green;
    c->m_blue = blue;
    c->m_alpha = alpha;
    return c;
}

QBColorPtr QBColor::colorWithCGColor(const platform::Color& color)
{
    // A colour outside the RGB model skips the conversion and becomes black, but keeps its alpha.
    double r = 0, g = 0, b = 0;
    if (platform::isRGBColorSpace(color.colorSpace())) {
        const QBColorComponents c = QBColorComponentsFromCGColor(color, QBColorSpaceKindSRGB);
        r = c.c0;
        g = c.c1;
        b = c.c2;
    }
    return colorWithRed(r, g, b, color.alphaComponent());
}

platform::Color QBColor::CGColor() const
{
    const double c[4] = {m_red, m_green, m_blue, m_alpha};
    return platform::Color::colorWithColorSpace(CGColorSpace(), c);
}

Value QBColor::QBXValueWithAlpha(double factor) const
{
    // The product replaces the alpha: 0.5 with a factor of 0.5 gives 0.25.
    return Value(std::make_shared<platform::ColorObject>(CGColor().colorWithAlphaComponent(m_alpha * factor)));
}

bool QBColor::isEqual(const platform::Object& other) const
{
    if (&other == this)
        return true;
    auto o = dynamic_cast<const QBColor*>(&other);
    return o && o->m_red == m_red && o->m_green == m_green && o->m_blue == m_blue && o->m_alpha == m_alpha;
}

std::size_t QBColor::hash() const
{
    // XOR ignores order, so colours with swapped components share a hash and isEqual has to tell
    // them apart.
    return Value(m_red).hash() ^ Value(m_green).hash() ^ Value(m_blue).hash() ^ Value(m_alpha).hash();
}

QBDescription QBColor::quillboxDescription() const
{
    return QBDescription(QStringLiteral("R:%1, G:%2, B:%3, A:%4 (%5)")
                             .arg(QBPercent(m_red), QBPercent(m_green), QBPercent(m_blue), QBPercent(m_alpha),
                                  QString::asprintf("%p", static_cast<const void*>(this))));
}

void QBColor::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // The keys must match those in initWithCoder, and renaming one would cut off the values in
    // existing archives.
    qbarchive::encodeNumber(coder, m_red, QStringLiteral("red"));
    qbarchive::encodeNumber(coder, m_green, QStringLiteral("green"));
    qbarchive::encodeNumber(coder, m_blue, QStringLiteral("blue"));
    qbarchive::encodeNumber(coder, m_alpha, QStringLiteral("alpha"));
}

void QBColor::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_red = qbarchive::decodeNumber(coder, QStringLiteral("red"));
    m_green = qbarchive::decodeNumber(coder, QStringLiteral("green"));
    m_blue = qbarchive::decodeNumber(coder, QStringLiteral("blue"));
    m_alpha = qbarchive::decodeNumber(coder, QStringLiteral("alpha"));
}
