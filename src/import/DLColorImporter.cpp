// Colour swatch files: .aco sections, .ase blocks and .clr colour lists read
// into colours with their names, then made library colours.

#include "import/DLColorImporter.h"

#include "import/DLImportLimits.h"
#include "import/DLTypedStream.h"
#include "model/document/DLDocument.h"
#include "model/library/DLLibraryItem.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>

namespace {

// A byte key of a colour: equal colours (same model, numbers and alpha) give
// equal keys.
QByteArray swatchColorKey(const DLImportColor& color)
{
    // The model byte comes first, so colours of different models with the same numbers get
    // different keys. The raw bytes of the doubles follow, which makes equality exact, without
    // tolerance.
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
        // For these models alpha is not taken from components(), so it is appended separately;
        // without it two colours differing only in opacity would share one name.
        append(color.alphaComponent());
    }
    return key;
}

} // namespace

// ---- the family ------------------------------------------------------------------------

void DLColorImporter::addSwatchToLibrary(const DLImportColor& color, const QString& name)
{
    // This may be a colour the document already has, which is why a rename below has to be
    // undoable. Without a usable item the swatch is dropped and the caller's loop goes on to the
    // next.
    std::shared_ptr<DLLibraryItem> item = libraryColorForNSColor(color, IntentOther);
    if (!item || item->isNull())
        return;
    // A colour that already carries the name (a swatch listed twice) keeps it.
    if (!name.isEmpty() && item->name() != name) {
        // The free form of the name can turn out to be the one the item already has, hence the
        // second comparison: then there is nothing to rename or undo.
        const QString available = availableName(name, false, item->defaultName());
        if (available != item->name())
            undoable([&] { item->setName(available); });
    }
    // Comes after the rename, so the item is handed to the library under its final name.
    addItemToLibrary(item);
}

// ---- .aco --------------------------------------------------------------------------------

DLImporterClass DLAdobeColorImporter::importerClass()
{
    // The list names the base classes, nearest first. "DLColorImporter" has to be in it, because
    // DLColorImporter::family() goes by that name.
    return DLImporterClass::of<DLAdobeColorImporter>(DLImporterPlace::AdobeColor,
                                                     QStringLiteral("DLAdobeColorImporter"),
                                                     {QStringLiteral("DLColorImporter"), QStringLiteral("DLImporter")});
}

std::optional<DLImportColor> DLAdobeColorImporter::nsColorInSpace(int space, std::uint16_t w, std::uint16_t x,
                                                                   std::uint16_t y, std::uint16_t z)
{
    // Spaces 0, 1 and 2 spread 0 to 1 over the whole 16-bit range, while 8 and 9 count in
    // ten-thousandths: 5000 there is 0.5.
    constexpr double full = 65535.0;
    constexpr double tenThousand = 10000.0;
    switch (space) {
    case 0:
        return DLImportColor(platform::Color::colorWithSRGBRed(w / full, x / full, y / full, 1));
    case 1:
        return DLImportColor(platform::Color::colorWithHue(w / full, x / full, y / full, 1));
    case 2:
        // The inks are stored inverted: a field of 0 is full ink (1.0) and 65535 is none (0.0).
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
    // The lookup goes by the colour's value, not its place in the file, so a colour listed under
    // two names gets the later one at both places. An unknown colour gives an empty name, which
    // addSwatchToLibrary takes as "leave the name alone".
    return m_nsColorsToNames.value(swatchColorKey(color));
}

bool DLAdobeColorImporter::recordColor(const DLImportColor& color, const QString& name)
{
    const std::int64_t bound = DLImportLimits::current().maximumSwatchColors;
    // Tested before the append, so exactly `bound` colours are accepted and the next one fails.
    // Callers must stop reading on false.
    if (std::int64_t(m_nsColors.size()) >= bound) {
        registerImportFailure(QStringLiteral("The file holds more than %1 colours, the import limit.").arg(bound));
        return false;
    }
    m_nsColors.push_back(color);
    // Replaces the name an equal colour had before, even when the new name is empty.
    m_nsColorsToNames.insert(swatchColorKey(color), name);
    return true;
}

void DLAdobeColorImporter::forgetNameOfColor(const DLImportColor& color)
{
    m_nsColorsToNames.remove(swatchColorKey(color));
}

void DLAdobeColorImporter::setup()
{
    readColorEntries();
}

void DLAdobeColorImporter::readColorEntries()
{
    DLData reader(data());
    // A file can hold several parts in a row, each with its own version and count. If a version 1
    // part is followed by a version 2 part with the same colours, each colour is recorded twice,
    // and the later names serve both occurrences.
    while (!reader.isAtEnd()) {
        const std::int16_t version = reader.readSignedShort();
        const std::int16_t count = reader.readSignedShort();
        const bool named = version == 2;
        // Each entry takes at least its space and four components (and a name count).
        const std::uint64_t entryBytes = named ? 14 : 10;
        // Rejects an impossible count before any entry is read: with 25 bytes left and unnamed
        // entries, 25 / 10 allows 2, so 3 throws. The sign is tested first because the cast would
        // turn a negative count into a huge one.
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
            // An entry in an unsupported space is skipped only here, after all its fields and its
            // name are read, so that the next entry starts at the right byte. Reading ends early
            // only when recordColor refuses a colour.
            if (const auto color = nsColorInSpace(space, w, x, y, z); color && !recordColor(*color, name))
                return;
        }
    }
}

bool DLAdobeColorImporter::import()
{
    // Works only from what setup() stored; the file is not read again.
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
    // No name at all is kept apart from an empty one: readBlocks forgets the colour's name only in
    // this case.
    if (count == 0)
        return std::nullopt;
    const std::uint8_t* bytes = data.take(std::uint64_t(count) * 2);
    QString name;
    name.reserve(count);
    // The units are big-endian: the bytes 0x00 0x41 give "A".
    for (std::uint16_t i = 0; i < count; ++i)
        name.append(QChar(char16_t((bytes[2 * i] << 8) | bytes[2 * i + 1])));
    // The count includes the closing zero: "Red" is stored with a count of 4 and comes out with 3
    // characters. Just one zero is removed.
    if (name.endsWith(QChar(0)))
        name.chop(1);
    return name;
}

void DLAdobeSwatchExchangeImporter::setup()
{
    readBlocks();
}

void DLAdobeSwatchExchangeImporter::readBlocks()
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
        // Where the next block starts according to this block's own length, measured from just
        // behind the length field.
        const std::uint64_t end = reader.position() + length;
        if (high == 0) {
            const std::optional<QString> name = readRecordNameFromData(reader);
            const std::uint8_t* model = reader.take(4);
            // Only the first three of the four model bytes are compared. A block in another model
            // records no colour.
            if (std::memcmp(model, "RGB", 3) == 0) {
                // A NaN or infinite component becomes 0, so the colour and the key made from it
                // hold finite numbers.
                auto component = [&reader] {
                    const double value = reader.readFloat();
                    return std::isfinite(value) ? value : 0.0;
                };
                // Read in separate statements because C++ leaves the evaluation order of function
                // arguments open; calls placed directly in the argument list could swap the
                // channels.
                const double red = component();
                const double green = component();
                const double blue = component();
                const DLImportColor color(platform::Color::colorWithSRGBRed(red, green, blue, 1));
                if (!recordColor(color, name.value_or(QString())))
                    return;
                // recordColor has just stored an empty text for this colour; removing it leaves no
                // entry, and with it goes any name an equal colour had earlier.
                if (!name)
                    forgetNameOfColor(color);
            }
        } else if (high == 0xC0 && low == 0x01) {
            readRecordNameFromData(reader); // a group's name; groups do not structure the import
        }
        // Jumps over whatever was not read: fields behind the components, colours in other models
        // and the whole body of other block types.
        reader.setPosition(end);
    }
}

// ---- .clr --------------------------------------------------------------------------------

namespace {

// A colour as the list archives it: a number naming its model, then its
// components and alpha (1, 2: RGB; 3, 4: grey; 5: CMYK). None for other
// models (named, pattern) and for numbers that are missing or not finite.
std::optional<DLImportColor> archivedColor(const DLTypedStreamObject& object)
{
    std::vector<double> numbers;
    for (const DLTypedStreamValue& value : object.values)
        if (value.isNumber())
            numbers.push_back(value.number());
    if (numbers.empty())
        return std::nullopt;
    const std::int64_t model = std::llround(numbers.front());
    // The count includes alpha: RGB needs 4 numbers, grey 2, CMYK 5, and 0 marks an unsupported
    // model. The model number stands in front, hence `needed + 1` below: 3, 0.5, 1 is an opaque
    // mid grey.
    const std::size_t needed = model == 1 || model == 2 ? 4 : model == 3 || model == 4 ? 2 : model == 5 ? 5 : 0;
    if (needed == 0 || numbers.size() < needed + 1)
        return std::nullopt;
    double c[5];
    for (std::size_t i = 0; i < needed; ++i) {
        if (!std::isfinite(numbers[i + 1]))
            return std::nullopt;
        c[i] = std::clamp(numbers[i + 1], 0.0, 1.0);
    }
    if (needed == 4)
        return DLImportColor(platform::Color::colorWithSRGBRed(c[0], c[1], c[2], c[3]));
    if (needed == 2)
        return DLImportColor(platform::Color::colorWithWhite(c[0], c[1]));
    return DLImportColor::deviceCMYK(c[0], c[1], c[2], c[3], c[4]);
}

std::optional<QString> archivedString(const DLTypedStreamObject& object)
{
    // The first byte value is the text, read as UTF-8; an object without one gives none, which the
    // caller treats as damage.
    for (const DLTypedStreamValue& value : object.values)
        if (value.kind == DLTypedStreamValue::Kind::Bytes)
            return QString::fromUtf8(value.bytes);
    return std::nullopt;
}

} // namespace

DLImporterClass DLAppleColorListImporter::importerClass()
{
    return DLImporterClass::of<DLAppleColorListImporter>(DLImporterPlace::AppleColorList,
                                                         QStringLiteral("DLAppleColorListImporter"),
                                                         {QStringLiteral("DLColorImporter"), QStringLiteral("DLImporter")});
}

std::optional<std::vector<DLAppleColorListImporter::Entry>> DLAppleColorListImporter::readColorList(const QByteArray& bytes)
{
    if (!DLTypedStream::hasSignature(bytes))
        return std::nullopt;
    DLTypedStream stream;
    // Only parse errors are caught here and become "not a colour list". The DLDataError thrown
    // further down for too many colours must reach setup(), which reports it differently.
    try {
        stream = DLTypedStream::read(bytes);
    } catch (const DLDataError&) {
        return std::nullopt;
    }
    const DLTypedStreamObject* list = stream.values.empty() ? nullptr : stream.objectOf(stream.values.front());
    if (!list || !list->isKindOf(QStringLiteral("NSColorList")))
        return std::nullopt;

    // The list holds each key followed by its colour, either directly or
    // inside the collections it archives; a text not followed by a colour
    // (the list's own name) is no key. A colour archived once and referred
    // to again counts at each place.
    const std::int64_t bound = DLImportLimits::current().maximumSwatchColors;
    std::vector<Entry> entries;
    // The latest text seen, shared by all levels of the walk, so a key and its colour may lie in
    // different collections. With the values "Palette", "Red", colour, "Red" replaces "Palette"
    // and the entry is "Red".
    std::optional<QString> pendingKey;
    std::set<int> visited;
    bool damaged = false;
    const int maximumDepth = DLImportLimits::current().maximumNestingDepth;
    std::function<void(const DLTypedStreamObject&, int)> walk = [&](const DLTypedStreamObject& object, int depth) {
        // References may chain collections deeper than the archive nests them.
        if (depth > maximumDepth) {
            damaged = true;
            return;
        }
        for (const DLTypedStreamValue& value : object.values) {
            // Damage found in a nested collection stops the outer levels here too.
            if (damaged)
                return;
            const DLTypedStreamObject* child = stream.objectOf(value);
            if (!child)
                continue;
            if (child->isKindOf(QStringLiteral("NSString"))) {
                pendingKey = archivedString(*child);
                if (!pendingKey)
                    damaged = true;
            } else if (child->isKindOf(QStringLiteral("NSColor"))) {
                const std::optional<DLImportColor> color = archivedColor(*child);
                // A colour needs its own key: since the key is used up below, two colours in a row
                // count as damage.
                if (!color || !pendingKey) {
                    damaged = true;
                    return;
                }
                if (std::int64_t(entries.size()) >= bound)
                    throw DLDataError("The file holds more colours than the import limit.");
                entries.push_back(Entry{*pendingKey, *color});
                pendingKey.reset();
            } else if (visited.insert(value.object).second) {
                walk(*child, depth + 1); // a collection, entered once even when archived in itself
            }
        }
    };
    // The root is entered directly, not through the loop, so it is marked by hand; otherwise a
    // list that refers to itself would be walked a second time.
    visited.insert(stream.values.front().object);
    walk(*list, 0);
    // All or nothing: entries found before the damage are discarded. An intact list without
    // colours gives an empty vector, which is not a failure.
    if (damaged)
        return std::nullopt;
    return entries;
}

void DLAppleColorListImporter::setup()
{
    std::optional<std::vector<Entry>> list;
    try {
        list = readColorList(data());
    } catch (const DLDataError&) {
        // Parse errors come back as an empty optional, so the exception stands for the colour
        // bound and gets the message naming it.
        const std::int64_t bound = DLImportLimits::current().maximumSwatchColors;
        registerImportFailure(QStringLiteral("The file holds more than %1 colours, the import limit.").arg(bound));
        return;
    }
    if (!list) {
        registerImportFailure(QStringLiteral("Wrong file format."));
        return;
    }
    m_colorList = std::move(*list);
}

bool DLAppleColorListImporter::import()
{
    // Each entry carries its own key, so equal colours under two keys are passed on with two
    // names, unlike in the .aco and .ase importers.
    for (const Entry& entry : m_colorList)
        addSwatchToLibrary(entry.color, entry.key);
    return true;
}
