/*
 * Bundles what is known about one symbol parameter into an object that has no setters once it is
 * made, and builds the property names symbols store values under. Its type is read from the
 * attributes on each call, not stored.
 */
#include "model/library/DLSymbolParameter.h"

std::shared_ptr<DLSymbolParameter> DLSymbolParameter::symbolParameterWithIdentifier(
    const QString& identifier, const platform::ObjectPtr& object, const DLGraphicAttributeList& attributes,
    const Limits& propertyLimits, const platform::Value& defaultValue, const DefaultValues& propertyDefaultValues,
    bool isSymbolFrame)
{
    auto parameter = std::make_shared<DLSymbolParameter>();
    parameter->m_identifier = identifier;
    parameter->m_object = object;
    parameter->m_attributes = attributes;
    parameter->m_propertyLimits = propertyLimits;
    parameter->m_defaultValue = defaultValue;
    parameter->m_propertyDefaultValues = propertyDefaultValues;
    parameter->m_isSymbolFrame = isSymbolFrame;
    return parameter;
}

int DLSymbolParameter::type() const
{
    // Both lists are tested first, because front() on an empty one is undefined.
    if (m_attributes.empty() || m_attributes.front()->types().empty())
        return 0;
    return m_attributes.front()->types().front();
}

QString DLSymbolParameter::description() const
{
    // Indexed by type number, so 7 gives "Shadow", in line with DLShadow::type; slot 1 has no
    // word.
    static const char* const words[] = {"Unknown", nullptr,     "Number", "String", "Boolean", "Color",
                                        "Gradient", "Shadow",   "Image",  "Point",  "Rectangle", "Size"};
    const int t = type();
    // Type 1, negative numbers and those above 11 end as "!ErrorType!", whereas a parameter
    // without attributes has type 0 and reads "Unknown".
    const char* word = t >= 0 && t < int(std::size(words)) ? words[t] : nullptr;
    return QStringLiteral("DLSymbolParameter(%1: %2)")
        .arg(m_identifier, word ? QString::fromLatin1(word) : QStringLiteral("!ErrorType!"));
}

QString DLSymbolParameter::baseName(const QString& identifier)
{
    return QStringLiteral("VIRTUAL__") + identifier;
}

QString DLSymbolParameter::componentName(const QString& identifier, const QString& component)
{
    // The identifier "frame" with component "x" gives "VIRTUAL__frame__x".
    return QStringLiteral("VIRTUAL__%1__%2").arg(identifier, component);
}
