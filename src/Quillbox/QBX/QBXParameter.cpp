#include "Quillbox/QBX/QBXParameter.h"

std::shared_ptr<QBXParameter> QBXParameter::parameterWithType(quint8 type, const platform::Value& defaultItem,
                                                              const platform::Value& min, const platform::Value& max,
                                                              const QString& name, const QString& identifier)
{
    auto p = std::make_shared<QBXParameter>();
    p->m_type = type;
    p->m_defaultItem = defaultItem;
    p->m_min = min;
    p->m_max = max;
    p->m_name = name;
    p->m_identifier = identifier;
    return p;
}

QString QBXParameter::description() const
{
    return QStringLiteral("Parameter (%1 %2 %3)").arg(m_identifier).arg(unsigned(m_type)).arg(m_defaultItem.toString());
}
