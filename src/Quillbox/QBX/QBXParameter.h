#pragma once
// A parameter that a drawing program declares with one of its Parameter…
// instructions: its kind (the instruction's code), default value, optional
// bounds, display name and the key under which callers pass a value.

#include "Quillbox/QBX/QBXStackItem.h"
#include "platform/Value.h"

#include <QString>

#include <memory>

class QBXParameter {
public:
    QBXParameter() = default;
    static std::shared_ptr<QBXParameter> parameterWithType(quint8 type, const platform::Value& defaultItem,
                                                           const platform::Value& min, const platform::Value& max,
                                                           const QString& name, const QString& identifier);

    quint8 type() const { return m_type; }
    void setType(quint8 type) { m_type = type; }
    const platform::Value& defaultItem() const { return m_defaultItem; }
    void setDefaultItem(const platform::Value& item) { m_defaultItem = item; }
    // Null when the parameter has no such bound.
    const platform::Value& min() const { return m_min; }
    void setMin(const platform::Value& min) { m_min = min; }
    const platform::Value& max() const { return m_max; }
    void setMax(const platform::Value& max) { m_max = max; }
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const QString& identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }

    // "Parameter (<identifier> <type> <default>)".
    QString description() const;

private:
    quint8 m_type = 0;
    platform::Value m_defaultItem;
    platform::Value m_min;
    platform::Value m_max;
    QString m_name;
    QString m_identifier;
};

// What a Parameter… instruction takes from the stack besides its name,
// identifier and index: the default and, when bounded, a minimum and a
// maximum, each of `type` (kAnyBoolean: Yes or No). The interpreter and the
// walkers both check a declaration by this one table, so a program one of
// them accepts the other accepts too; a code that is no Parameter…
// instruction answers QBXStackItemTypeUnused.
struct QBXParameterOperands {
    static constexpr qint64 kAnyBoolean = -2;
    bool bounded = false;
    qint64 type = QBXStackItemTypeUnused;
};
QBXParameterOperands QBXParameterOperandsOf(unsigned op);
