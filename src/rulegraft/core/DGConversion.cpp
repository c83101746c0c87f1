/*
 * Turns platform values into trees through a family of DGConvertToTree overloads. Scalars, text
 * and geometry map straight to leaves or small nodes, while arrays, dictionaries and
 * platform::Value recurse through the overload set, so nested values convert depth first. Model
 * objects take a detour through a process-wide table from class to converter, guarded by a shared
 * mutex. Converters have to be registered before the first object of their class is converted,
 * since a missing one gives the null leaf without any report.
 */
#include "rulegraft/core/DGConversion.h"

#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <QHash>

#include <mutex>
#include <shared_mutex>

namespace {

// Converters sit behind shared_ptr so that a rehash of the table moves the pointers and not the
// functions. The raw pointer DGObjectConverterForClass hands out therefore survives later
// insertions for other classes, but not a second registration of its own class.
struct DGConverterTable {
    std::shared_mutex mutex;
    QHash<const platform::ClassInfo*, std::shared_ptr<const DGObjectConverter>> converters;
};

DGConverterTable& dgConverterTable()
{
    // Built on first use, so a registration made during static initialisation finds the table
    // ready.
    static DGConverterTable table;
    return table;
}

DGTreeRef dgUnsupportedValue()
{
    static const DGTreeClass* unsupported = DGNode_classForType(u"UnsupportedValue");
    return DGNode::create(unsupported);
}

} // namespace

void DGRegisterObjectConverter(const platform::ClassInfo& objectClass, DGObjectConverter converter)
{
    DGConverterTable& table = dgConverterTable();
    std::unique_lock lock(table.mutex);
    // The key is the address of the ClassInfo, so it must be the very object that classInfo() and
    // superclass() lead to, and must outlive the table.
    table.converters.insert(&objectClass, std::make_shared<const DGObjectConverter>(std::move(converter)));
}

const DGObjectConverter* DGObjectConverterForClass(const platform::ClassInfo& objectClass)
{
    DGConverterTable& table = dgConverterTable();
    std::shared_lock lock(table.mutex);
    for (const platform::ClassInfo* c = &objectClass; c; c = c->superclass()) {
        // constFind does not modify the hash, which several readers may be searching at once under
        // the shared lock.
        auto it = table.converters.constFind(c);
        if (it != table.converters.constEnd())
            return it.value().get();
    }
    return nullptr;
}

DGTreeRef DGConvertToTree(std::nullptr_t) { return DGNullTree(); }
DGTreeRef DGConvertToTree(const QString& text) { return DGString::createWithString(text); }
DGTreeRef DGConvertToTree(QStringView text) { return DGString::createWithString(text.toString()); }
DGTreeRef DGConvertToTree(const char16_t* text)
{
    // The test keeps a null pointer apart from an empty text: fromUtf16 would give a QString for
    // both, and the null leaf would be lost.
    return text ? DGString::createWithString(QString::fromUtf16(text)) : DGNullTree();
}
DGTreeRef DGConvertToTree(const char* utf8)
{
    return utf8 ? DGString::createWithString(QString::fromUtf8(utf8)) : DGNullTree();
}
DGTreeRef DGConvertToTree(const QByteArray& bytes) { return DGData::createWithData(bytes); }
DGTreeRef DGConvertToTree(platform::Point point) { return DGPointTree(point.x, point.y); }
DGTreeRef DGConvertToTree(platform::Size size) { return DGSizeTree(size.width, size.height); }
DGTreeRef DGConvertToTree(platform::Rect rect)
{
    return DGRectangleTree(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}
DGTreeRef DGConvertToTree(DGEdgeInsets insets) { return DGInsetsTree(insets.top, insets.left, insets.bottom, insets.right); }
DGTreeRef DGConvertToTree(platform::Range) { return dgUnsupportedValue(); }
DGTreeRef DGConvertToTree(const platform::AffineTransform&) { return dgUnsupportedValue(); }

DGTreeRef DGConvertToTree(const QUuid& uuid)
{
    static const DGKey string("string");
    static const DGTreeClass* uuidClass = DGNode_classForType(u"UUID");
    // Qt writes the hexadecimal digits in lower case, hence toUpper: {0a1b2c3d-...} becomes
    // 0A1B2C3D-....
    return DGNode::createWithChildren(
        uuidClass, {{string, DGString::createWithString(uuid.toString(QUuid::WithoutBraces).toUpper())}});
}

DGTreeRef DGConvertToTree(const QDateTime& date)
{
    static const DGKey unixKey("UNIX");
    static const DGTreeClass* dateClass = DGNode_classForType(u"Date");
    if (!date.isValid())
        return DGNullTree();
    // Dividing as a double keeps the milliseconds: 1500 ms is passed on as 1.5 and -250 ms, before
    // 1970, as -0.25.
    return DGNode::createWithChildren(dateClass,
                                      {{unixKey, DGNumberWithReal(double(date.toMSecsSinceEpoch()) / 1000.0)}});
}

DGTreeRef DGConvertToTree(const DGTreeClass* treeClass)
{
    return treeClass ? DGMetaTree(treeClass) : DGNullTree();
}

DGTreeRef DGConvertToTree(const platform::ValueArray& array)
{
    // A null element becomes the null leaf instead of being skipped, so the element at index i
    // stays at index i.
    return DGSequence::createWithCount(array.size(), [&](std::size_t i) { return DGConvertToTree(array[i]); });
}

DGTreeRef DGConvertToTree(const platform::ValueDictionary& dictionary)
{
    static const DGTreeClass* dictionaryClass = DGNode_classForType(u"Dictionary");
    const auto& entries = dictionary.entries();
    return DGNode::createWithCount(dictionaryClass, entries.size(), [&](std::size_t i, DGKey& key, DGTreeRef& child) {
        // The callback fills pair i through its two reference parameters; key and child must come
        // from the same entry.
        key = DGKey(entries[i].first.toString());
        child = DGConvertToTree(entries[i].second);
    });
}

DGTreeRef DGConvertToTree(const platform::Value& value)
{
    using T = platform::Value::Type;
    switch (value.type()) {
    case T::Bool:
        return DGBooleanWithBool(value.toBool());
    case T::Integer:
        return DGNumberWithInteger(value.toInteger());
    case T::Real:
        return DGNumberWithReal(value.toDouble());
    case T::String:
        return DGString::createWithString(value.toString());
    case T::Data:
        return DGData::createWithData(value.toData());
    case T::Point:
        return DGConvertToTree(value.toPoint());
    case T::Size:
        return DGConvertToTree(value.toSize());
    case T::Rect:
        return DGConvertToTree(value.toRect());
    case T::Range:
        return DGConvertToTree(value.toRange());
    case T::Array:
        return DGConvertToTree(value.toArray());
    case T::Dictionary:
        return DGConvertToTree(value.toDictionary());
    case T::Object:
        return DGConvertToTree(value.toObject());
    // A type without a case above ends here silently, so a new platform::Value type needs its own
    // case to keep its content.
    default:
        return DGNullTree();
    }
}

DGTreeRef DGConvertToTree(const platform::Object* object)
{
    if (!object)
        return DGNullTree();
    // The look-up has released its lock by the time the converter runs, so a converter may convert
    // nested objects, and so search the table again, without locking the mutex twice on one
    // thread.
    const DGObjectConverter* converter = DGObjectConverterForClass(object->classInfo());
    // The outer call folds two outcomes into one: a class without a converter and a converter that
    // returns none both give the null leaf.
    return DGConvertToTree(converter ? (*converter)(*object) : DGTreeRef());
}

DGTreeRef DGConvertToTree(const DGConvertible* object)
{
    return DGConvertToTree(object ? object->convertToTree() : DGTreeRef());
}
