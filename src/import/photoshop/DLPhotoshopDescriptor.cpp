/*
 * Turns a byte stream into a tree of typed items and offers typed reads of its values.
 * Descriptors, lists and references read their entries through the item reader, which calls back
 * into them for nested payloads, so parsing is recursive and the level argument carries the depth.
 * The one reader object is shared by all these calls, and its position is what ties them together:
 * every field has to be read in stored order. Containers check the depth first, then their entry
 * count, before they read entries. The getters look values up by content key, and the dump methods
 * walk the finished tree into the log.
 */
#include "import/photoshop/DLPhotoshopDescriptor.h"

#include "import/DLData.h"
#include "import/DLImportLimits.h"
#include "platform/Assert.h"
#include "platform/StackSpace.h"

#include <cmath>

DL_DEFINE_CLASS(DLPhotoshopItem)
DL_DEFINE_CLASS(DLPhotoshopDescriptor)
DL_DEFINE_CLASS(DLPhotoshopReference)

namespace {

// Refuses one more level of descriptors, lists or references past the limit
// or when the stack is short, as a read past the end is refused.
void enterDescriptorLevel(int level)
{
    // Levels count from 0, so a limit of 2 admits levels 0 and 1: a descriptor at 0 may hold a
    // list at 1, but a descriptor inside that list would be at 2 and is refused.
    const int limit = DLImportLimits::current().maximumNestingDepth;
    if (level >= limit)
        throw DLDataError(QStringLiteral("Descriptors nest deeper than %1 levels.").arg(limit).toStdString());
    // The configured limit alone does not protect the stack, since the parse may already start
    // deep in other calls; each level costs several frames.
    if (!platform::stackHasRoom())
        throw DLDataError("Descriptors nest deeper than the stack allows.");
}

// A count of entries that each take at least `minimumBytes` bytes must fit
// in the bytes left; checked before any entry is read or stored.
void requireDescriptorEntries(const DLData& data, std::uint64_t count, std::uint64_t minimumBytes)
{
    // Dividing the bytes left avoids a product that could overflow. With 40 bytes left and 12 per
    // entry, 40 / 12 gives 3, so a count of 4 throws; a count of 0 passes even at the end of the
    // data.
    if (count > data.bytesLeft() / minimumBytes)
        throw DLDataError(QStringLiteral("%1 entries at position %2 do not fit in the data.")
                              .arg(count)
                              .arg(data.position())
                              .toStdString());
}

// Numbers that are not finite would reach the model and generated code.
double finiteDescriptorNumber(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// An unreadable identifier becomes an empty string, so callers that insert the result have the
// content key present in either case.
QString descriptorIdentifier(DLData& data)
{
    return data.readStringWithPrecedingLength().value_or(QString());
}

// Unlike an identifier, a missing text leaves its key out altogether, which lets a getter tell no
// text from an empty one.
void setDescriptorString(platform::ValueDictionary& content, const QString& key, const std::optional<QString>& text)
{
    if (text)
        content.insert(key, *text);
}

QString descriptorIndent(int offset)
{
    // A negative offset gives no indent.
    return QString(qMax(offset, 0), QLatin1Char(' '));
}

// Objects, arrays and missing values give an empty string here; the item dump leaves those out of
// its line and follows the nested ones itself.
QString describeDescriptorValue(const platform::Value& value)
{
    switch (value.type()) {
    case platform::Value::Type::Bool:
        return value.toBool() ? QStringLiteral("YES") : QStringLiteral("NO");
    case platform::Value::Type::Integer:
    case platform::Value::Type::Real:
    case platform::Value::Type::String:
        return value.toString();
    case platform::Value::Type::Data:
        return QStringLiteral("<%1 bytes>").arg(value.toData().size());
    default:
        return QString();
    }
}

} // namespace

// ---- items ----

std::shared_ptr<DLPhotoshopItem> DLPhotoshopItem::itemFromData(DLData& data, int level)
{
    // Items carry no total length. Each branch therefore has to consume its own payload exactly,
    // or the next key or item is read from the wrong position.
    auto item = std::make_shared<DLPhotoshopItem>();
    // A type that cannot be read becomes empty, matches none of the names below and ends in the
    // last branch, leaving the item without content.
    item->m_type = data.readStringOfLength(4).value_or(QString());
    const QString& type = item->m_type;
    platform::ValueDictionary& content = item->m_content;

    if (type == QLatin1String("obj ")) {
        // The level is passed on unchanged because an item adds no nesting of its own; the
        // reference checks it and raises it for its entries.
        content.insert(QStringLiteral("reference"), DLPhotoshopReference::referenceFromData(data, level));
    } else if (type == QLatin1String("Objc") || type == QLatin1String("GlbO")) {
        content.insert(QStringLiteral("descriptor"), DLPhotoshopDescriptor::descriptorFromData(data, level));
    } else if (type == QLatin1String("VlLs")) {
        // A list has no reader function of its own, so its depth check stands here, before the
        // count is read.
        enterDescriptorLevel(level);
        const std::uint32_t count = data.readUnsignedInt();
        // Four bytes is the least an item can take, namely its type. The check comes before the
        // reserve so that a false count cannot request a huge allocation.
        requireDescriptorEntries(data, count, 4);
        platform::ValueArray list;
        list.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            list.push_back(itemFromData(data, level + 1));
        content.insert(QStringLiteral("list"), std::move(list));
    } else if (type == QLatin1String("doub")) {
        content.insert(QStringLiteral("double"), finiteDescriptorNumber(data.readDouble()));
    } else if (type == QLatin1String("UntF")) {
        // The unit comes before the number and is kept beside it; the number is stored as read,
        // without conversion to another unit.
        setDescriptorString(content, QStringLiteral("unitFloatType"), data.readStringOfLength(4));
        content.insert(QStringLiteral("unitFloatValue"), finiteDescriptorNumber(data.readDouble()));
    } else if (type == QLatin1String("TEXT")) {
        setDescriptorString(content, QStringLiteral("text"), data.readUnicodeString());
    } else if (type == QLatin1String("enum")) {
        // Type and value are read in separate statements because their order in the data matters,
        // and C++ does not fix the order in which the arguments of one call are evaluated.
        content.insert(QStringLiteral("enumType"), descriptorIdentifier(data));
        content.insert(QStringLiteral("enumValue"), descriptorIdentifier(data));
    } else if (type == QLatin1String("long")) {
        // Stored as a signed 32-bit number and widened, so negative values keep their sign.
        content.insert(QStringLiteral("integer"), qint64(data.readSignedInt()));
    } else if (type == QLatin1String("bool")) {
        // Any byte other than 0 counts as true.
        content.insert(QStringLiteral("boolean"), data.readUnsignedChar() != 0);
    } else if (type == QLatin1String("type") || type == QLatin1String("GlbC") || type == QLatin1String("Clss")) {
        setDescriptorString(content, QStringLiteral("className"), data.readUnicodeString());
        content.insert(QStringLiteral("classID"), descriptorIdentifier(data));
    } else if (type == QLatin1String("alis")) {
        // The payload is passed over by its own length prefix, which leaves the reader at the next
        // item; the position logged is the one after the payload.
        data.skip(data.readUnsignedInt());
        platform::logLine(QStringLiteral("unimplemented type: %1 at position: %2").arg(type).arg(data.position()));
    } else if (type == QLatin1String("tdta")) {
        content.insert(QStringLiteral("data"), data.readDataOfLength(data.readUnsignedInt()));
    } else if (type == QLatin1String("prop")) {
        // Content is found by exact key, so the spelling of these three must stay the same as in
        // the code that looks them up.
        setDescriptorString(content, QStringLiteral("prepertyName"), data.readUnicodeString());
        content.insert(QStringLiteral("prepertyClass"), descriptorIdentifier(data));
        content.insert(QStringLiteral("prepertyKey"), descriptorIdentifier(data));
    } else if (type == QLatin1String("Enmr")) {
        setDescriptorString(content, QStringLiteral("enumName"), data.readUnicodeString());
        content.insert(QStringLiteral("enumClass"), descriptorIdentifier(data));
        content.insert(QStringLiteral("enumKey"), descriptorIdentifier(data));
        content.insert(QStringLiteral("enumData"), descriptorIdentifier(data));
    } else if (type == QLatin1String("rele")) {
        setDescriptorString(content, QStringLiteral("offsetName"), data.readUnicodeString());
        content.insert(QStringLiteral("offsetClass"), descriptorIdentifier(data));
        content.insert(QStringLiteral("offsetValue"), qint64(data.readSignedInt()));
    } else if (type == QLatin1String("Idnt") || type == QLatin1String("indx") || type == QLatin1String("name")) {
        platform::logLine(QStringLiteral("unimplemented type: %1").arg(type));
    } else if (type == QLatin1String("ObAr")) {
        // Nothing of this type is stored: its fields are read just to move the reader past them,
        // and the item keeps its type with empty content.
        data.readSignedInt();
        data.readUnicodeString();
        descriptorIdentifier(data);
        // The count is signed. Zero or a negative number skips both the check and the loop.
        const std::int32_t entries = data.readSignedInt();
        if (entries > 0)
            requireDescriptorEntries(data, std::uint64_t(entries), 16);
        for (std::int32_t i = 0; i < entries; ++i) {
            descriptorIdentifier(data);
            if (!data.isSignature("UnFl"))
                platform::logLine(QStringLiteral("wrong signature UnFl"));
            data.take(4);
            // Each value takes 8 bytes. The cast comes before the multiplication because the
            // product can exceed 32 bits: 2147483647 values would be 17179869176 bytes.
            const std::int32_t values = data.readSignedInt();
            if (values > 0)
                data.take(std::uint64_t(values) * 8);
        }
    } else {
        platform::logLine(QStringLiteral("unknown type: %1 at position: %2").arg(type).arg(data.position()));
    }
    return item;
}

double DLPhotoshopItem::unitFloatValue() const
{
    return m_content.value(QStringLiteral("unitFloatValue")).toDouble();
}

double DLPhotoshopItem::doubleValue() const
{
    return m_content.value(QStringLiteral("double")).toDouble();
}

std::optional<QString> DLPhotoshopItem::textValue() const
{
    const platform::Value value = m_content.value(QStringLiteral("text"));
    // The type is tested before the conversion so that a missing key gives none, while a stored
    // empty text still gives an empty string.
    if (value.type() != platform::Value::Type::String)
        return std::nullopt;
    return value.toString();
}

std::optional<QString> DLPhotoshopItem::enumValue() const
{
    const platform::Value value = m_content.value(QStringLiteral("enumValue"));
    // An identifier that could not be read was stored as an empty string, so it comes back as that
    // and not as none.
    if (value.type() != platform::Value::Type::String)
        return std::nullopt;
    return value.toString();
}

qint64 DLPhotoshopItem::integerValue() const
{
    return m_content.value(QStringLiteral("integer")).toInteger();
}

bool DLPhotoshopItem::booleanValue() const
{
    return m_content.value(QStringLiteral("boolean")).toBool();
}

std::shared_ptr<DLPhotoshopDescriptor> DLPhotoshopItem::descriptorValue() const
{
    return m_content.value(QStringLiteral("descriptor")).objectAs<DLPhotoshopDescriptor>();
}

// Builds a new vector on each call, so adding or removing entries in the result does not alter the
// item. None means there is no list; an empty list gives an empty vector. Entries that are not
// items are left out, so the result can be shorter than the stored array.
std::optional<DLPhotoshopItemList> DLPhotoshopItem::listValue() const
{
    const platform::Value value = m_content.value(QStringLiteral("list"));
    if (value.type() != platform::Value::Type::Array)
        return std::nullopt;
    DLPhotoshopItemList list;
    for (const platform::Value& entry : value.toArray())
        if (auto item = entry.objectAs<DLPhotoshopItem>())
            list.push_back(std::move(item));
    return list;
}

void DLPhotoshopItem::dumpWithOffset(int offset) const
{
    const QString indent = descriptorIndent(offset);
    QStringList values;
    // Plain values share one line. Empty texts drop out together with nested values, which follow
    // below, two columns further in.
    for (const auto& [key, value] : m_content.entries()) {
        const QString text = describeDescriptorValue(value);
        if (!text.isEmpty())
            values << key.toString() + QStringLiteral(": ") + text;
    }
    platform::logLine(indent + QStringLiteral("type: ") + m_type + QStringLiteral(" value: ") + values.join(u", "));
    if (auto descriptor = descriptorValue())
        descriptor->dumpWithOffset(offset + 2);
    if (auto list = listValue())
        for (const auto& item : *list)
            item->dumpWithOffset(offset + 2);
    if (auto reference = m_content.value(QStringLiteral("reference")).objectAs<DLPhotoshopReference>())
        reference->dumpWithOffset(offset + 2);
}

// ---- descriptors ----

std::shared_ptr<DLPhotoshopDescriptor> DLPhotoshopDescriptor::descriptorFromData(DLData& data, int level)
{
    // Checked before any byte is read, so a descriptor that lies too deep is refused without
    // moving the reader.
    enterDescriptorLevel(level);
    auto descriptor = std::make_shared<DLPhotoshopDescriptor>();
    descriptor->m_name = data.readUnicodeString();
    descriptor->m_classID = data.readStringWithPrecedingLength();
    const std::uint32_t count = data.readUnsignedInt();
    // A key takes at least 8 bytes (length 0 and four characters), an item 4.
    requireDescriptorEntries(data, count, 12);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The key is read in its own statement because it precedes the item in the data; as
        // arguments of one insert call the two reads could run in either order.
        const QString key = descriptorIdentifier(data);
        // Entries count as one level deeper, so a descriptor held by an item here is checked
        // against level + 1.
        descriptor->m_items.insert(key, DLPhotoshopItem::itemFromData(data, level + 1));
    }
    return descriptor;
}

std::shared_ptr<DLPhotoshopItem> DLPhotoshopDescriptor::item(const QString& key) const
{
    return m_items.value(key).objectAs<DLPhotoshopItem>();
}

void DLPhotoshopDescriptor::setItem(const QString& key, const std::shared_ptr<DLPhotoshopItem>& item)
{
    m_items.insert(key, item);
}

std::optional<platform::Color> DLPhotoshopDescriptor::color() const
{
    // A descriptor without a class identifier equals neither name and so gives none.
    if (m_classID == QStringLiteral("UnsC"))
        return platform::Color::colorWithRed(1, 1, 1, 1);
    if (m_classID != QStringLiteral("RGBC"))
        return std::nullopt;
    const auto component = [&](const QString& key) {
        const auto entry = item(key);
        // An absent component counts as 0, and so does an item that stores no plain double, such
        // as one with a unit. A stored 127.5 becomes 0.5.
        return entry ? entry->doubleValue() / 255.0 : 0.0;
    };
    // The keys are four characters long, and their trailing spaces belong to them.
    return platform::Color::colorWithRed(component(QStringLiteral("Rd  ")), component(QStringLiteral("Grn ")),
                                         component(QStringLiteral("Bl  ")), 1);
}

void DLPhotoshopDescriptor::dumpWithOffset(int offset) const
{
    const QString indent = descriptorIndent(offset);
    platform::logLine(indent + QStringLiteral("name: ") + m_name.value_or(QString()));
    platform::logLine(indent + QStringLiteral("classID: ") + m_classID.value_or(QString()));
    platform::logLine(indent + QStringLiteral("items: %1").arg(m_items.count()));
    int number = 0;
    for (const auto& [key, value] : m_items.entries()) {
        platform::logLine(indent + QStringLiteral("%1: %2").arg(number++).arg(key.toString()));
        // Items are listed at the descriptor's own indent; a descriptor nested in one of them
        // moves two columns in.
        if (auto entry = value.objectAs<DLPhotoshopItem>())
            entry->dumpWithOffset(offset);
    }
}

// ---- references ----

std::shared_ptr<DLPhotoshopReference> DLPhotoshopReference::referenceFromData(DLData& data, int level)
{
    enterDescriptorLevel(level);
    auto reference = std::make_shared<DLPhotoshopReference>();
    const std::uint32_t count = data.readUnsignedInt();
    // Logged before the count is checked, so a refused count still shows in the log.
    platform::logLine(QStringLiteral("number of items in reference: %1").arg(count));
    requireDescriptorEntries(data, count, 4);
    // Reserving is bounded by the check above: at most a quarter of the bytes left.
    reference->m_items.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        reference->m_items.push_back(DLPhotoshopItem::itemFromData(data, level + 1));
    return reference;
}

void DLPhotoshopReference::dumpWithOffset(int offset) const
{
    platform::logLine(descriptorIndent(offset) + QStringLiteral("reference dump. Yet to be implemented"));
}
