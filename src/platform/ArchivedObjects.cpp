#include "platform/ArchivedObjects.h"

#include "platform/Bitmap.h"
#include "platform/ImageCodecs.h"
#include "platform/KeyedArchiver.h"

DL_DEFINE_CLASS_NAMED(platform::ColorObject, "NSColor")
DL_DEFINE_CLASS_NAMED(platform::ImageObject, "NSImage")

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
    if (!space || *space == ColorSpace::Pattern || qsizetype(values.size()) != colorSpaceComponentCount(*space) + 1)
        return;  // unusable: the reader falls back to its default
    double components[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < values.size(); ++i)
        components[i] = values[i].toDouble();
    m_color = Color::colorWithColorSpace(*space, components);
}

void ImageObject::encodeWithCoder(KeyedArchiver& coder) const
{
    if (!m_image)
        return;
    coder.encodeSize(m_image->size(), QStringLiteral("size"));
    const Image::Representation* best = m_image->bestRepresentationForScale(1e9);
    if (best)
        coder.encodeData(encodePNG(best->bitmap), QStringLiteral("png"));
}

void ImageObject::initWithCoder(KeyedUnarchiver& coder)
{
    const QByteArray png = coder.decodeData(QStringLiteral("png"));
    std::shared_ptr<Image> image = png.isEmpty() ? std::make_shared<Image>() : imageWithData(png);
    if (!image)
        return;
    const Size size = coder.decodeSize(QStringLiteral("size"));
    if (size.width > 0 && size.height > 0)
        image->setSize(size);
    m_image = image;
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
    coder.encodeObject(image ? std::make_shared<ImageObject>(image) : nullptr, key);
}

std::shared_ptr<Image> decodeImage(KeyedUnarchiver& coder, const QString& key)
{
    auto object = coder.decodeObjectOfClass<ImageObject>(key);
    return object ? object->image() : nullptr;
}

} // namespace platform
