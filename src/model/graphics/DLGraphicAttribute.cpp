/*
 * Builds attribute descriptors and gives them value identity. The graphicAttributeWithName
 * overloads end in an empty object that initWithName fills in one step, so a descriptor must not
 * be used before that call. The stored types and property expressions then answer the queries
 * about accepted types and property keys. Identity goes through one string: isEqual and hash both
 * use uniqueAttributeIdentifier, so two descriptors built separately from the same data compare
 * equal and hash alike.
 */
#include "model/graphics/DLGraphicAttribute.h"

#include <algorithm>

DL_DEFINE_CLASS(DLGraphicAttribute)

void DLGraphicAttribute::initWithName(const QString& name, const QString& description, const std::vector<int>& types,
                                      qint64 kind, const PropertyExpressions& propertyExpressions)
{
    m_name = name;
    m_description = description;
    m_types = types;
    m_kind = kind;
    m_propertyExpressions = propertyExpressions;
}

std::shared_ptr<DLGraphicAttribute> DLGraphicAttribute::graphicAttributeWithName(const QString& name,
                                                                                 const QString& description, int type)
{
    // The vector type must be spelled out: a bare {type} would match the int overload better, and
    // this function would call itself without end.
    return graphicAttributeWithName(name, description, std::vector<int>{type});
}

std::shared_ptr<DLGraphicAttribute> DLGraphicAttribute::graphicAttributeWithName(const QString& name,
                                                                                 const QString& description,
                                                                                 const std::vector<int>& types)
{
    // With no expressions given, the attribute drives the property of its own name, and the
    // variable's identifier is used as the whole expression.
    return graphicAttributeWithName(name, description, types, {{name, QStringLiteral("%@")}});
}

std::shared_ptr<DLGraphicAttribute> DLGraphicAttribute::graphicAttributeWithName(const QString& name,
                                                                                 const QString& description, int type,
                                                                                 const PropertyExpressions& expressions)
{
    return graphicAttributeWithName(name, description, type, 0, expressions);
}

std::shared_ptr<DLGraphicAttribute> DLGraphicAttribute::graphicAttributeWithName(const QString& name,
                                                                                 const QString& description,
                                                                                 const std::vector<int>& types,
                                                                                 const PropertyExpressions& expressions)
{
    auto attribute = std::make_shared<DLGraphicAttribute>();
    attribute->initWithName(name, description, types, 0, expressions);
    return attribute;
}

std::shared_ptr<DLGraphicAttribute> DLGraphicAttribute::graphicAttributeWithName(const QString& name,
                                                                                 const QString& description, int type,
                                                                                 qint64 kind,
                                                                                 const PropertyExpressions& expressions)
{
    auto attribute = std::make_shared<DLGraphicAttribute>();
    attribute->initWithName(name, description, {type}, kind, expressions);
    return attribute;
}

bool DLGraphicAttribute::acceptsType(int type) const
{
    // A linear search; an attribute with an empty type list accepts nothing.
    return std::find(m_types.begin(), m_types.end(), type) != m_types.end();
}

QStringList DLGraphicAttribute::propertyKeys() const
{
    QStringList keys;
    for (const auto& [key, format] : m_propertyExpressions)
        keys.append(key);
    return keys;
}

QString DLGraphicAttribute::typeName(int type)
{
    // Code 1 has no name here and takes the default branch, as does a negative code or one above
    // 11.
    switch (type) {
    case 0: return QStringLiteral("Unknown");
    case 2: return QStringLiteral("Number");
    case 3: return QStringLiteral("String");
    case 4: return QStringLiteral("Boolean");
    case 5: return QStringLiteral("Color");
    case 6: return QStringLiteral("Gradient");
    case 7: return QStringLiteral("Shadow");
    case 8: return QStringLiteral("Image");
    case 9: return QStringLiteral("Point");
    case 10: return QStringLiteral("Rectangle");
    case 11: return QStringLiteral("Size");
    default: return QStringLiteral("!ErrorType!");
    }
}

QString DLGraphicAttribute::uniqueAttributeIdentifier() const
{
    QStringList names;
    for (int type : m_types)
        names.append(typeName(type));
    // Types {10, 3} with name "frame", description "Frame" and kind 0 give
    // "frame!Frame!Rectangle,String!0". Type order counts, so {3, 10} is another identity, while
    // the property expressions take no part.
    return QStringLiteral("%1!%2!%3!%4").arg(m_name, m_description, names.join(QLatin1Char(','))).arg(m_kind);
}

bool DLGraphicAttribute::isEqual(const platform::Object& other) const
{
    // An object of an unrelated class makes the cast yield null, and the comparison is false.
    auto attribute = dynamic_cast<const DLGraphicAttribute*>(&other);
    return attribute && attribute->uniqueAttributeIdentifier() == uniqueAttributeIdentifier();
}

std::size_t DLGraphicAttribute::hash() const
{
    // Hashes the same string that isEqual compares, which keeps equal attributes in the same
    // bucket.
    return qHash(uniqueAttributeIdentifier());
}
