/*
 * Builds, describes and archives a named value together with a numeric type code and optional
 * bounds. The code is looked up from the value's class name when the item is built, and from then
 * on it is a separate field that is saved and loaded by itself. Values read from an archive pass a
 * filter first, which reuses the same class table to decide which objects are acceptable.
 */
#include "Quillbox/QBItem.h"

#include "foundation/StringAdditions.h"

#include "platform/KeyedArchiver.h"

#include <QHash>

using platform::Value;

DL_DEFINE_CLASS(QBItem)

namespace {

// Item values: numbers, strings and the portable value classes; anything
// else read from a damaged file is none (a document or canvas there could
// even hold the item itself).
Value validItemValue(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Real:
    case Value::Type::String: return v;
    case Value::Type::Object: {
        // Edge insets need their own test because they are a valid value without a code: the table
        // answers 0 for them, as it does for a class it does not know.
        const platform::ObjectPtr o = v.toObject();
        return QBItem::itemTypeForQBClass(o->className()) != 0 || o->isMemberOf(QStringLiteral("QBEdgeInsets")) ? v
                                                                                                              : Value();
    }
    default: return {};
    }
}

} // namespace

QBItemPtr QBItem::itemWithName(const QString& name, const Value& value)
{
    auto item = create<QBItem>();
    item->m_name = name;
    item->m_value = value;
    const platform::ObjectPtr object = value.type() == Value::Type::Object ? value.toObject() : nullptr;
    // Worked out just this once: setValue leaves the type alone, so a caller that changes the kind
    // of value must also call setType. Numbers and strings get 0.
    item->m_type = object ? itemTypeForQBClass(object->className()) : 0;
    return item;
}

qint64 QBItem::itemTypeForQBClass(const QString& className)
{
    // These codes are written to archives under "type", so changing one would change the meaning
    // of saved items.
    static const QHash<QString, qint64> types{
        {QStringLiteral("QBPoint"), 226}, {QStringLiteral("QBSize"), 227},     {QStringLiteral("QBRect"), 225},
        {QStringLiteral("QBColor"), 228}, {QStringLiteral("QBGradient"), 229}, {QStringLiteral("QBShadow"), 230},
        {QStringLiteral("QBImage"), 231},
    };
    return types.value(className, 0);
}

QString QBItem::identifier() const { return foundation::identifierString(m_name); }

QBDescription QBItem::quillboxDescription() const
{
    QBDescription d = QBDescription::descriptionOf(*this);
    d.appendLabel(QStringLiteral("Name"), Value(m_name.isNull() ? Value() : Value(m_name)));
    d.appendLabel(QStringLiteral("Value"), m_value);
    if (!m_max.isNull())
        d.appendLabel(QStringLiteral("Max"), m_max);
    if (!m_min.isNull())
        d.appendLabel(QStringLiteral("Min"), m_min);
    d.appendLabel(QStringLiteral("Type"), Value(m_type), true);
    return d;
}

void QBItem::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    qbarchive::encodeString(coder, m_name, QStringLiteral("name"));
    qbarchive::encodeValue(coder, m_value, QStringLiteral("value"));
    qbarchive::encodeInteger(coder, m_type, QStringLiteral("type"));
    qbarchive::encodeValue(coder, m_min, QStringLiteral("min"));
    qbarchive::encodeValue(coder, m_max, QStringLiteral("max"));
}

void QBItem::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_name = qbarchive::decodeString(coder, QStringLiteral("name"));
    m_value = validItemValue(qbarchive::decodeValue(coder, QStringLiteral("value")));
    // Taken as stored, not derived from the value: an item whose value was filtered to none keeps
    // its saved code.
    m_type = qbarchive::decodeInteger(coder, QStringLiteral("type"));
    m_min = validItemValue(qbarchive::decodeValue(coder, QStringLiteral("min")));
    m_max = validItemValue(qbarchive::decodeValue(coder, QStringLiteral("max")));
}
