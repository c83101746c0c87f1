/*
 * Keeps one picture's encoded bytes in a map ordered by scale, beside a single size, and converts
 * between that map and bitmaps, platform images, value dictionaries and archives. The factories,
 * the bulk setter and the archive reader all store through setData, which decides what may enter
 * the map. A reader without an exact scale picks a stored one through basicScale or
 * bestScaleForScale and then fetches by that key. Decoded pixels are not kept, so asking for them
 * again decodes the bytes again.
 */
#include "Quillbox/QBImage.h"

#include "platform/ArchivedObjects.h"
#include "platform/ImageCodecs.h"
#include "platform/KeyedArchiver.h"

#include <cmath>

using platform::Value;

DL_DEFINE_CLASS(QBImage)

namespace {

// setData relies on this to keep NaN out of the map, where it would break the key ordering
// std::map depends on.
bool usableScale(double scale) { return std::isfinite(scale) && scale > 0; }

} // namespace

QBImagePtr QBImage::imageWithSize(const QBSizePtr& size, const QByteArray& data, double scale)
{
    auto image = create<QBImage>();
    image->setSize(size);
    image->setData(data, scale);
    return image;
}

QBImagePtr QBImage::clearPixel()
{
    platform::Bitmap pixel(1, 1, true);
    pixel.fill(0);
    return imageWithSize(QBSize::sizeWithWidth(1, 1), platform::encodePNG(pixel), 1);
}

// The size is not divided by the scale: a 200 × 100 bitmap at scale 2 gets size 200 × 100, not 100
// × 50. A null bitmap gives an image without data, not a null pointer.
QBImagePtr QBImage::imageWithCGImage(const platform::Bitmap& bitmap, double scale)
{
    auto image = create<QBImage>();
    image->setSize(QBSize::sizeWithWidth(bitmap.width(), bitmap.height()));
    if (!bitmap.isNull())
        image->setData(platform::encodePNG(bitmap), scale);
    return image;
}

QBImagePtr QBImage::imageWithNSImage(const platform::Image* source)
{
    if (!source)
        return nullptr;
    auto image = create<QBImage>();
    image->setSize(QBSize::sizeWithCGSize(source->size()));
    const platform::Size size = source->size();
    for (const platform::Image::Representation& rep : source->representations()) {
        // 200 × 120 pixels for a size of 100 × 50 give min(2, 2.4) = 2, a density both axes reach.
        // A zero size gives no finite ratio, so setData stores nothing.
        const double scale = std::min(rep.bitmap.width() / size.width, rep.bitmap.height() / size.height);
        image->setData(platform::encodePNG(rep.bitmap), scale);
    }
    return image;
}

void QBImage::setDataByScale(const std::map<double, QByteArray>& dataByScale)
{
    m_dataByScale.clear();
    for (const auto& [scale, data] : dataByScale)
        setData(data, scale);
}

std::vector<double> QBImage::scales() const
{
    std::vector<double> out;
    for (const auto& entry : m_dataByScale)
        out.push_back(entry.first);
    return out;
}

QByteArray QBImage::dataForScale(double scale) const
{
    const auto it = m_dataByScale.find(scale);
    return it == m_dataByScale.end() ? QByteArray() : it->second;
}

void QBImage::setData(const QByteArray& data, double scale)
{
    // Null erases, but empty non-null data is stored and counts as a scale, even though
    // CGImageForScale answers a null bitmap for it.
    if (data.isNull())
        m_dataByScale.erase(scale);
    else if (usableScale(scale))
        m_dataByScale[scale] = data;
}

double QBImage::basicScale() const
{
    if (m_dataByScale.empty())
        return 0;
    return m_dataByScale.count(1.0) ? 1.0 : m_dataByScale.begin()->first;
}

double QBImage::bestScaleForScale(double scale) const
{
    // Runs from the largest scale down, so the first match wins. With 1, 2 and 3 stored, a request
    // for 4 rejects 4/3, accepts 4/2 and answers 2; a request for 1.5 gives 0.5, 0.75 and 1.5,
    // matches none and falls back to 1.
    for (auto it = m_dataByScale.rbegin(); it != m_dataByScale.rend(); ++it) {
        const double r = scale / it->first;
        if (r >= 1 && std::fabs(r - std::round(r)) < 1.1920928955078125e-7)
            return it->first;
    }
    return basicScale();
}

platform::Bitmap QBImage::CGImageForScale(double scale) const
{
    const QByteArray data = dataForScale(scale);
    if (data.isEmpty())
        return {};
    auto decoded = platform::decodeImage(data);
    return decoded ? decoded->bitmap : platform::Bitmap();
}

std::shared_ptr<platform::Image> QBImage::NSImage() const
{
    auto image = std::make_shared<platform::Image>(m_size->CGSize());
    for (const auto& [scale, data] : m_dataByScale)
        if (auto decoded = platform::decodeImage(data))
            image->addRepresentation(decoded->bitmap, m_size->CGSize());
    return image;
}

Value QBImage::QBXValueForScale(double scale) const
{
    const platform::Bitmap bitmap = CGImageForScale(scale);
    if (bitmap.isNull())
        return Value(platform::ValueDictionary());
    auto image = std::make_shared<platform::ImageObject>(platform::Image::imageWithBitmap(bitmap, 1));
    return Value(platform::ValueDictionary{{Value(QStringLiteral("cgImage")), Value(image)},
                                           {Value(QStringLiteral("pixelDensity")), Value(scale)}});
}

QBDescription QBImage::quillboxDescription() const
{
    QBDescription d = QBDescription::descriptionOf(*this);
    d.appendLabel(QStringLiteral("Size"), Value(m_size), m_dataByScale.empty());
    size_t i = 0;
    for (const auto& [scale, data] : m_dataByScale)
        d.appendLabel(QBFormatG(scale) + u'x', Value(data), ++i == m_dataByScale.size());
    return d;
}

void QBImage::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeObject(m_size, QStringLiteral("size"));
    platform::ValueDictionary data;
    for (const auto& [scale, bytes] : m_dataByScale)
        data.insert(Value(scale), Value(bytes));
    coder.encodeDictionary(data, QStringLiteral("dataByScale"), true);
}

void QBImage::initWithCoder(platform::KeyedUnarchiver& coder)
{
    setSize(qbarchive::decodeObject<QBSize>(coder, QStringLiteral("size")));
    // Cleared before the type check, so a missing or mistyped dictionary leaves no earlier entries
    // behind.
    m_dataByScale.clear();
    const Value data = qbarchive::decodeValue(coder, QStringLiteral("dataByScale"));
    if (data.type() != Value::Type::Dictionary)
        return;
    // A damaged entry is skipped alone and the others still load.
    for (const auto& [scale, bytes] : data.toDictionary().entries())
        if (scale.isNumber() && bytes.type() == Value::Type::Data)
            setData(bytes.toData(), scale.toDouble());
}
