#pragma once
// One parameter of a symbol provider: the frame, variable or library item it
// stands for, the attributes a symbol shows for it (the first describes the
// whole value), the limits and starting values of the symbol properties
// that hold it, and its value when nothing is set. Made fresh whenever the
// provider rebuilds its parameters: symbols identify parameters by
// identifier and property name, never by keeping the object.
//
// A symbol stores a parameter's value under "VIRTUAL__<identifier>" (single
// values) or under that name followed by "__x", "__y", "__width" and
// "__height" (points, sizes, rectangles and frames).

#include "expressions/DLLimit.h"
#include "model/graphics/DLGraphicAttribute.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QHash>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class DLSymbolParameter {
public:
    using Limits = std::vector<std::pair<QString, DLLimitPtr>>;
    using DefaultValues = QHash<QString, platform::Value>;

    static std::shared_ptr<DLSymbolParameter> symbolParameterWithIdentifier(
        const QString& identifier, const platform::ObjectPtr& object, const DLGraphicAttributeList& attributes,
        const Limits& propertyLimits, const platform::Value& defaultValue, const DefaultValues& propertyDefaultValues,
        bool isSymbolFrame);

    const QString& identifier() const { return m_identifier; }
    const platform::ObjectPtr& object() const { return m_object; }
    const DLGraphicAttributeList& attributes() const { return m_attributes; }
    const Limits& propertyLimits() const { return m_propertyLimits; }
    const DefaultValues& propertyDefaultValues() const { return m_propertyDefaultValues; }
    const platform::Value& defaultValue() const { return m_defaultValue; }
    bool isSymbolFrame() const { return m_isSymbolFrame; }
    // The first type of the first attribute; 0 without attributes.
    int type() const;
    // "DLSymbolParameter(<identifier>: <type word>)".
    QString description() const;

    // "VIRTUAL__<identifier>" and its component names.
    static QString baseName(const QString& identifier);
    static QString componentName(const QString& identifier, const QString& component);

private:
    QString m_identifier;
    platform::ObjectPtr m_object;
    DLGraphicAttributeList m_attributes;
    Limits m_propertyLimits;
    platform::Value m_defaultValue;
    DefaultValues m_propertyDefaultValues;
    bool m_isSymbolFrame = false;
};

using DLSymbolParameterPtr = std::shared_ptr<DLSymbolParameter>;
