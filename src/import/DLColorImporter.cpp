// Colour swatch files: .aco sections and .ase blocks read into colours with
// their names, then made library colours.

#include "import/DLColorImporter.h"

#include "import/DLImportLimits.h"
#include "model/document/DLDocument.h"
#include "model/library/DLLibraryItem.h"

#include <cmath>
#include <cstring>

namespace {

// A byte key of a colour: equal colours (same model, numbers and alpha) give
// equal keys.
QByteArray swatchColorKey(const DLImportColor& color)
{
    QByteArray key;
    auto append = [&key](double value) {
        value += 0.0; // -0 and 0 are one colour
        key.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    key.append(char(color.model()));
    if (color.model() == DLImportColor::Model::Platform) {
        const platform::Color& platformColor = color.platformColor();
        key.append(char(platformColor.colorSpace()));
        double components[4] = {0, 0, 0, 0};
        const int count = std::min(platformColor.numberOfComponents(), 4);
        platformColor.getComponents(components);
        for (int i = 0; i < count; ++i)
            append(components[i]);
    } else {
        for (double component : color.components())
            append(component);
        append(color.alphaComponent());
    }
    return key;
}

} // namespace

// ---- the family ------------------------------------------------------------------------

void DLColorImporter::addSwatchToLibrary(const DLImportColor& color, const QString& name)
{
    std::shared_ptr<DLLibraryItem> item = libraryColorForNSColor(color, IntentOther);
    if (!item || item->isNull())
        return;
    // A colour that already carries the name (a swatch listed twice) keeps it.
    if (!name.isEmpty() && item->name() != name) {
        const QString available = availableName(name, false, item->defaultName());
        if (available != item->name())
            undoable([&] { item->setName(available); });
    }
    addItemToLibrary(item);
}

// ---- .aco --------------------------------------------------------------------------------

DLImporterClass DLAdobeColorImporter::importerClass()
{
    return DLImporterClass::of<DLAdobeColorImporter>(DLImporterPlace::AdobeColor,
                                                     QStringLiteral("DLAdobeColorImporter"),
                                                     {QStringLiteral("DLColorImporter"), QStringLiteral("DLImporter")});
}

std::optional<DLImportColor> DLAdobeColorImporter::nsColorInSpace(int space, std::uint16_t w, std::uint16_t x,
                                                                   std::uint16_t y, std::uint16_t z)
{
    constexpr double full = 65535.0;
    constexpr double tenThousand = 10000.0;
    switch (space) {
    case 0:
        return DLImportColor(platform::Color::colorWithSRGBRed(w / full, x / full, y / full, 1));
    case 1:
        return DLImportColor(platform::Color::colorWithHue(w / full, x / full, y / full, 1));
    case 2:
        return DLImportColor::deviceCMYK(1 - w / full, 1 - x / full, 1 - y / full, 1 - z / full, 1);
    case 8:
        return DLImportColor(platform::Color::colorWithWhite(w / tenThousand, 1));
    case 9:
        return DLImportColor::deviceCMYK(w / tenThousand, x / tenThousand, y / tenThousand, z / tenThousand, 1);
    default:
        return std::nullopt;
    }
}

QString DLAdobeColorImporter::nameOfColor(const DLImportColor& color) const
{
    return m_nsColorsToNames.value(swatchColorKey(color));
}

bool DLAdobeColorImporter::recordColor(const DLImportColor& color, const QString& name)
{
    const std::int64_t bound = DLImportLimits::current().maximumSwatchColors;
    if (std::int64_t(m_nsColors.size()) >= bound) {
        registerImportFailure(QStringLiteral("The file holds more than %1 colours, the import limit.").arg(bound));
        return false;
    }
    m_nsColors.push_back(color);
    m_nsColorsToNames.insert(swatchColorKey(color), name);
    return true;
}

void DLAdobeColorImporter::forgetNameOfColor(const DLImportColor& color)
{
    m_nsColorsToNames.remove(swatchColorKey(color));
}

void DLAdobeColorImporter::setup()
{
    DLData reader(data());
    while (!reader.isAtEnd()) {
        const std::int16_t version = reader.readSignedShort();
        const std::int16_t count = reader.readSignedShort();
        const bool named = version == 2;
        // Each entry takes at least its space and four components (and a name count).
        const std::uint64_t entryBytes = named ? 14 : 10;
        if (count > 0 && std::uint64_t(count) > reader.bytesLeft() / entryBytes)
            throw DLDataError("The colour count is larger than the file.");
        for (int i = 0; i < count; ++i) {
            const std::int16_t space = reader.readSignedShort();
            const std::uint16_t w = reader.readUnsignedShort();
            const std::uint16_t x = reader.readUnsignedShort();
            const std::uint16_t y = reader.readUnsignedShort();
            const std::uint16_t z = reader.readUnsignedShort();
            QString name;
            if (named)
                name = reader.readUnicodeString().value_or(QString());
            if (const auto color = nsColorInSpace(space, w, x, y, z); color && !recordColor(*color, name))
                return;
        }
    }
}

bool DLAdobeColorImporter::import()
{
    for (const DLImportColor& color : m_nsColors)
        addSwatchToLibrary(color, nameOfColor(color));
    return true;
}

// ---- .ase --------------------------------------------------------------------------------

DLImporterClass DLAdobeSwatchExchangeImporter::importerClass()
{
    return DLImporterClass::of<DLAdobeSwatchExchangeImporter>(
        DLImporterPlace::AdobeSwatchExchange, QStringLiteral("DLAdobeSwatchExchangeImporter"),
        {QStringLiteral("DLAdobeColorImporter"), QStringLiteral("DLColorImporter"), QStringLiteral("DLImporter")});
}

std::optional<QString> DLAdobeSwatchExchangeImporter::readRecordNameFromData(DLData& data)
{
    const std::uint16_t count = data.readUnsignedShort();
    if (count == 0)
        return std::nullopt;
    const std::uint8_t* bytes = data.take(std::uint64_t(count) * 2);
    QString name;
    name.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i)
        name.append(QChar(char16_t((bytes[2 * i] << 8) | bytes[2 * i + 1])));
    if (name.endsWith(QChar(0)))
        name.chop(1);
    return name;
}

void DLAdobeSwatchExchangeImporter::setup()
{
    DLData reader(data());
    reader.take(8); // signature and version
    const std::uint32_t blocks = reader.readUnsignedInt();
    // A block takes at least its type and length.
    if (blocks > reader.bytesLeft() / 6)
        throw DLDataError("The block count is larger than the file.");
    for (std::uint32_t i = 0; i < blocks; ++i) {
        const std::uint8_t high = reader.readUnsignedChar();
        const std::uint8_t low = reader.readUnsignedChar();
        const std::uint32_t length = reader.readUnsignedInt();
        const std::uint64_t end = reader.position() + length;
        if (high == 0) {
            const std::optional<QString> name = readRecordNameFromData(reader);
            const std::uint8_t* model = reader.take(4);
            if (std::memcmp(model, "RGB", 3) == 0) {
                auto component = [&reader] {
                    const double value = reader.readFloat();
                    return std::isfinite(value) ? value : 0.0;
                };
                const double red = component();
                const double green = component();
                const double blue = component();
                const DLImportColor color(platform::Color::colorWithSRGBRed(red, green, blue, 1));
                if (!recordColor(color, name.value_or(QString())))
                    return;
                if (!name)
                    forgetNameOfColor(color);
            }
        } else if (high == 0xC0 && low == 0x01) {
            readRecordNameFromData(reader); // a group's name; groups do not structure the import
        }
        reader.setPosition(end);
    }
}
