#pragma once
// One bindable attribute of a graphic class: the name the user interface
// binds it under, a label, the value types it accepts, the graphic properties
// behind it (each with the expression that extracts that property's value
// from a variable: "%@" stands for the variable's identifier) and a kind tag
// that takes part in its identity.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class DLGraphicAttribute : public platform::Object {
    DL_OBJECT(DLGraphicAttribute, platform::Object)

public:
    using PropertyExpressions = std::vector<std::pair<QString, QString>>;

    DLGraphicAttribute() = default;
    void initWithName(const QString& name, const QString& description, const std::vector<int>& types, qint64 kind,
                      const PropertyExpressions& propertyExpressions);

    // Kind 0; without property expressions the attribute is its own one
    // property {name: "%@"}.
    static std::shared_ptr<DLGraphicAttribute> graphicAttributeWithName(const QString& name,
                                                                        const QString& description, int type);
    static std::shared_ptr<DLGraphicAttribute> graphicAttributeWithName(const QString& name,
                                                                        const QString& description,
                                                                        const std::vector<int>& types);
    static std::shared_ptr<DLGraphicAttribute> graphicAttributeWithName(const QString& name,
                                                                        const QString& description, int type,
                                                                        const PropertyExpressions& expressions);
    static std::shared_ptr<DLGraphicAttribute> graphicAttributeWithName(const QString& name,
                                                                        const QString& description,
                                                                        const std::vector<int>& types,
                                                                        const PropertyExpressions& expressions);
    static std::shared_ptr<DLGraphicAttribute> graphicAttributeWithName(const QString& name,
                                                                        const QString& description, int type,
                                                                        qint64 kind,
                                                                        const PropertyExpressions& expressions);

    const QString& description() const { return m_description; }
    const QString& name() const { return m_name; }
    const std::vector<int>& types() const { return m_types; }
    bool acceptsType(int type) const;
    const PropertyExpressions& propertyExpressions() const { return m_propertyExpressions; }
    // The property keys, in order.
    QStringList propertyKeys() const;
    qint64 kind() const { return m_kind; }

    // "name!description!Type,Type!kind".
    QString uniqueAttributeIdentifier() const;
    // The name of a value type code ("Number", "Rectangle"; "!ErrorType!" for unknown codes).
    static QString typeName(int type);

    // Equal unique identifiers.
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;

private:
    QString m_description;
    QString m_name;
    std::vector<int> m_types;
    PropertyExpressions m_propertyExpressions;
    qint64 m_kind = 0;
};

using DLGraphicAttributePtr = std::shared_ptr<DLGraphicAttribute>;
using DLGraphicAttributeList = std::vector<DLGraphicAttributePtr>;
