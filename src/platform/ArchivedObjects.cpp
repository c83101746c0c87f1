/*
 * Writes colours, images and paths into keyed archives and reads them back with checks. The
 * wrappers hold the value; the free functions at the end wrap it for encoding and unwrap it after
 * decoding. Bad input is handled in two ways: an unusable colour or picture leaves its wrapper
 * empty without an error, while damaged path elements fail the whole decoder. Keys and byte layout
 * must stay the same in each encode and decode pair.
 */
#include "platform/ArchivedObjects.h"

#include "platform/Bitmap.h"
#include "platform/ImageCodecs.h"
#include "platform/KeyedArchiver.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>

// These names identify the classes inside archives, so changing one would stop existing archives
// from finding its class.
DL_DEFINE_CLASS_NAMED(platform::ColorObject, "NSColor")
DL_DEFINE_CLASS_NAMED(platform::ImageObject, "NSImage")
DL_DEFINE_CLASS_NAMED(platform::BezierPathObject, "NSBezierPath")

namespace platform {

void ColorObject::encodeWithCoder(KeyedArchiver& coder) const
{
    if (!m_color)
        return;
    const Color& color = m_color->isPattern() ? Color::colorWithWhite(0, 0) : *m_color;
    coder.encodeString(colorSpaceName(color.colorSpace()), QStringLiteral("space"));
    double components[4] = {0, 0, 0, 0};
    color.getComponents(components);
    ValueArray values;
    for (int i = 0; i < color.numberOfComponents(); ++i)
        values.push_back(Value(components[i]));
    coder.encodeArray(values, QStringLiteral("components"));
}

void ColorObject::initWithCoder(KeyedUnarchiver& coder)
{
    const auto space = colorSpaceFromName(coder.decodeString(QStringLiteral("space")));
    const ValueArray values = coder.decodeArrayOfObjectsOfClasses({QStringLiteral("NSNumber")}, QStringLiteral("components"));
    // The count must be the space's own components plus alpha, so a three-component space needs
    // exactly four numbers. On a mismatch m_color stays empty and decodeColor() answers none.
    if (!space || *space == ColorSpace::Pattern || qsizetype(values.size()) != colorSpaceComponentCount(*space) + 1)
        return;  // unusable: the reader falls back to its default
    double components[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < values.size(); ++i)
        components[i] = values[i].toDouble();
    m_color = Color::colorWithColorSpace(*space, components);
}

bool ImageObject::isEqual(const Object& other) const
{
    const auto* image = dynamic_cast<const ImageObject*>(&other);
    // Compares the shared picture by pointer, not by pixels. Two wrappers without a picture are
    // unequal unless they are the same object. hash() uses the same pointer, so equal wrappers
    // hash alike.
    return image && (image == this || (m_image && image->m_image == m_image));
}

std::size_t ImageObject::hash() const { return std::hash<const Image*>()(m_image.get()); }

void ImageObject::encodeWithCoder(KeyedArchiver& coder) const
{
    if (!m_image)
        return;
    coder.encodeSize(m_image->size(), QStringLiteral("size"));
    // The scale is far beyond any real screen, which asks for the most detailed representation.
    // Only that one is written; the size in points is stored separately because the bitmap counts
    // pixels.
    const Image::Representation* best = m_image->bestRepresentationForScale(1e9);
    if (best)
        coder.encodeData(encodePNG(best->bitmap), QStringLiteral("png"));
}

void ImageObject::initWithCoder(KeyedUnarchiver& coder)
{
    const QByteArray png = coder.decodeData(QStringLiteral("png"));
    // No data means a picture that had no representation, and it comes back as an empty Image that
    // can still take its size. Data that cannot be decoded gives null and leaves the wrapper
    // without a picture.
    std::shared_ptr<Image> image = png.isEmpty() ? std::make_shared<Image>() : imageWithData(png);
    if (!image)
        return;
    const Size size = coder.decodeSize(QStringLiteral("size"));
    if (size.width > 0 && size.height > 0)
        image->setSize(size);
    m_image = image;
}

namespace {

void appendDouble(QByteArray& data, double value)
{
    // The bits are copied unchanged and put in a fixed byte order, so the archive reads the same
    // on any machine.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const quint64 little = qToLittleEndian(bits);
    data.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// Needs eight readable bytes, which the caller checks. The one-byte type before each element
// leaves the doubles unaligned, so they are copied out rather than read through a double pointer.
double readDouble(const char* bytes)
{
    quint64 bits = 0;
    std::memcpy(&bits, bytes, sizeof bits);
    bits = qFromLittleEndian(bits);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

void BezierPathObject::encodeWithCoder(KeyedArchiver& coder) const
{
    QByteArray elements;
    for (const PathElement& element : m_path.elements()) {
        elements.append(char(element.type));
        // The decoder derives the same count from the type byte, as no length is stored. A line
        // takes 1 + 16 = 17 bytes, a curve 1 + 48 = 49 and a close 1.
        const int count = element.type == PathElementType::CurveTo ? 3 : element.type == PathElementType::ClosePath ? 0 : 1;
        for (int i = 0; i < count; ++i) {
            appendDouble(elements, element.points[i].x);
            appendDouble(elements, element.points[i].y);
        }
    }
    coder.encodeData(elements, QStringLiteral("elements"));
    coder.encodeInteger(qint64(m_path.windingRule()), QStringLiteral("windingRule"));
    coder.encodeDouble(m_path.lineWidth(), QStringLiteral("lineWidth"));
    coder.encodeInteger(qint64(m_path.lineCapStyle()), QStringLiteral("lineCapStyle"));
    coder.encodeInteger(qint64(m_path.lineJoinStyle()), QStringLiteral("lineJoinStyle"));
    coder.encodeDouble(m_path.miterLimit(), QStringLiteral("miterLimit"));
    coder.encodeDouble(m_path.flatness(), QStringLiteral("flatness"));
}

void BezierPathObject::initWithCoder(KeyedUnarchiver& coder)
{
    const QByteArray data = coder.decodeData(QStringLiteral("elements"));
    // The path is built aside and moved into m_path only at the end, so an early return leaves the
    // old path untouched.
    BezierPath path;
    qsizetype at = 0;
    while (at < data.size()) {
        // Without the unsigned cast a byte above 127 could turn negative and slip past the upper
        // bound, which relies on ClosePath being the highest type.
        const int type = int(quint8(data.at(at++)));
        if (type > int(PathElementType::ClosePath)) {
            coder.failWithError(QStringLiteral("a path element has the unknown type %1").arg(type));
            return;
        }
        const int count = type == int(PathElementType::CurveTo) ? 3 : type == int(PathElementType::ClosePath) ? 0 : 1;
        // This must come before the reads below: a curve needs 48 more bytes, a close none, so a
        // close may be the last byte.
        if (data.size() - at < qsizetype(count * 2 * sizeof(double))) {
            coder.failWithError(QStringLiteral("the path's element data is truncated"));
            return;
        }
        Point p[3];
        for (int i = 0; i < count; ++i, at += 2 * qsizetype(sizeof(double))) {
            p[i] = Point{readDouble(data.constData() + at), readDouble(data.constData() + at + sizeof(double))};
            if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) {
                coder.failWithError(QStringLiteral("a path point is not a finite number"));
                return;
            }
        }
        if (!path.hasCurrentPoint() && (type == int(PathElementType::LineTo) || type == int(PathElementType::CurveTo))) {
            coder.failWithError(QStringLiteral("the path draws before its first move"));
            return;
        }
        switch (PathElementType(type)) {
        case PathElementType::MoveTo: path.moveToPoint(p[0]); break;
        case PathElementType::LineTo: path.lineToPoint(p[0]); break;
        // The end point is stored last but passed first, ahead of the two control points.
        case PathElementType::CurveTo: path.curveToPoint(p[2], p[0], p[1]); break;
        case PathElementType::ClosePath: path.closePath(); break;
        }
    }
    // Keeps the casts to the enums below within 0 to last; a stored cap style of 7 becomes 0.
    auto setting = [&](const char* key, qint64 last) {
        const qint64 v = coder.decodeInteger(QString::fromLatin1(key));
        return v >= 0 && v <= last ? v : 0;
    };
    path.setWindingRule(WindingRule(setting("windingRule", 1)));
    path.setLineCapStyle(LineCapStyle(setting("lineCapStyle", 2)));
    path.setLineJoinStyle(LineJoinStyle(setting("lineJoinStyle", 2)));
    // Zero is accepted, so a line width of 0 stays 0, while -2 or NaN becomes 1. Asking for the
    // key first keeps a missing setting apart from a stored zero.
    auto positive = [&](const char* key, double fallback) {
        const QString k = QString::fromLatin1(key);
        const double v = coder.containsValueForKey(k) ? coder.decodeDouble(k) : fallback;
        return std::isfinite(v) && v >= 0 ? v : fallback;
    };
    path.setLineWidth(positive("lineWidth", 1));
    path.setMiterLimit(positive("miterLimit", BezierPath::kDefaultMiterLimit));
    path.setFlatness(positive("flatness", BezierPath::kDefaultFlatness));
    m_path = std::move(path);
}

void encodeColor(KeyedArchiver& coder, const Color& color, const QString& key)
{
    coder.encodeObject(std::make_shared<ColorObject>(color), key);
}

std::optional<Color> decodeColor(KeyedUnarchiver& coder, const QString& key)
{
    auto object = coder.decodeObjectOfClass<ColorObject>(key);
    return object ? object->color() : std::nullopt;
}

void encodeImage(KeyedArchiver& coder, const std::shared_ptr<Image>& image, const QString& key)
{
    // A null picture is encoded as a null object, not as an empty wrapper.
    coder.encodeObject(image ? std::make_shared<ImageObject>(image) : nullptr, key);
}

std::shared_ptr<Image> decodeImage(KeyedUnarchiver& coder, const QString& key)
{
    auto object = coder.decodeObjectOfClass<ImageObject>(key);
    return object ? object->image() : nullptr;
}

} // namespace platform
