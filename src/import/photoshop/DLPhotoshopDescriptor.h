#pragma once
// Action descriptors of Photoshop documents: self-describing trees of typed
// items under four-character or longer keys, in which fills, gradients,
// patterns, text, effects and strokes are stored. A descriptor has a class
// identifier and its items; an item has a four-character type and its value
// or values under fixed content keys; a reference is a list of items.
//
// The bytes come from outside: descriptors, lists and references nest at
// most DLImportLimits::maximumNestingDepth levels (and only while the stack
// has room), counts are checked against the bytes left, and numbers that
// are not finite are kept as 0 so they never reach the model or generated
// code. A refused structure throws DLDataError, as a read past the end does.

#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class DLData;
class DLPhotoshopDescriptor;
class DLPhotoshopItem;

using DLPhotoshopItemList = std::vector<std::shared_ptr<DLPhotoshopItem>>;

class DLPhotoshopItem : public platform::Object {
    DL_OBJECT(DLPhotoshopItem, platform::Object)

public:
    DLPhotoshopItem() = default;

    // Reads one item: its type, then the payload of that type. `level` is
    // the number of descriptors, lists and references around it.
    static std::shared_ptr<DLPhotoshopItem> itemFromData(DLData& data, int level = 0);

    const QString& type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }
    // The value or values under the content keys of the item's type
    // ("double", "unitFloatType", "unitFloatValue", "text", "enumType",
    // "enumValue", "integer", "boolean", "descriptor", "list", "reference",
    // "className", "classID", "data", "prepertyName", "prepertyClass",
    // "prepertyKey", "enumName", "enumClass", "enumKey", "enumData",
    // "offsetName", "offsetClass", "offsetValue").
    platform::ValueDictionary& content() { return m_content; }
    const platform::ValueDictionary& content() const { return m_content; }

    // Each reads one content key; a missing key gives 0, false or none.
    double unitFloatValue() const;
    double doubleValue() const;
    std::optional<QString> textValue() const;
    std::optional<QString> enumValue() const;
    qint64 integerValue() const;
    bool booleanValue() const;
    std::shared_ptr<DLPhotoshopDescriptor> descriptorValue() const;
    std::optional<DLPhotoshopItemList> listValue() const;

    // A debugging listing in the log, `offset` columns in.
    void dumpWithOffset(int offset) const;

private:
    QString m_type;
    platform::ValueDictionary m_content;
};

class DLPhotoshopDescriptor : public platform::Object {
    DL_OBJECT(DLPhotoshopDescriptor, platform::Object)

public:
    DLPhotoshopDescriptor() = default;

    // Reads a descriptor: its Unicode name, class identifier, item count and
    // the items by key. `level` as for items; past the nesting limit the read
    // throws DLDataError.
    static std::shared_ptr<DLPhotoshopDescriptor> descriptorFromData(DLData& data, int level = 0);

    const std::optional<QString>& name() const { return m_name; }
    void setName(const std::optional<QString>& name) { m_name = name; }
    const std::optional<QString>& classID() const { return m_classID; }
    void setClassID(const std::optional<QString>& classID) { m_classID = classID; }
    // Key → item (as an object value) in reading order; a repeated key keeps
    // the later item at the first one's place.
    platform::ValueDictionary& items() { return m_items; }
    const platform::ValueDictionary& items() const { return m_items; }
    // The item under the key; none when absent.
    std::shared_ptr<DLPhotoshopItem> item(const QString& key) const;
    void setItem(const QString& key, const std::shared_ptr<DLPhotoshopItem>& item);

    // Opaque white for "UnsC"; for "RGBC" the "Rd  ", "Grn " and "Bl  "
    // doubles ÷ 255 with alpha 1; none for any other class.
    std::optional<platform::Color> color() const;

    void dumpWithOffset(int offset) const;

private:
    std::optional<QString> m_name;
    std::optional<QString> m_classID;
    platform::ValueDictionary m_items;
};

class DLPhotoshopReference : public platform::Object {
    DL_OBJECT(DLPhotoshopReference, platform::Object)

public:
    DLPhotoshopReference() = default;

    static std::shared_ptr<DLPhotoshopReference> referenceFromData(DLData& data, int level = 0);

    DLPhotoshopItemList& items() { return m_items; }
    const DLPhotoshopItemList& items() const { return m_items; }

    void dumpWithOffset(int offset) const;

private:
    DLPhotoshopItemList m_items;
};
