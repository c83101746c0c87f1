/*
 * Builds the record of a declared parameter and tells which stack operands each kind of
 * declaration takes. The record stores what it is given, while the operand table is a pure
 * function of the instruction code. Checking a declaration against the table is left to the
 * callers.
 */
#include "Quillbox/QBX/QBXParameter.h"

#include "Quillbox/QBX/QBXInstruction.h"

// Neither the default's type nor the order of min and max is checked here; pass null values for a
// parameter without bounds.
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
    // The cast makes the code appear as a number, not as a character.
    return QStringLiteral("Parameter (%1 %2 %3)").arg(m_identifier).arg(unsigned(m_type)).arg(m_defaultItem.toString());
}

QBXParameterOperands QBXParameterOperandsOf(unsigned op)
{
    // A true first field means three operands of the type, so a number takes a default, a minimum
    // and a maximum; false means the default alone.
    switch (op) {
    case QBXInstructionParameterNumber:
    case QBXInstructionParameterAngle: return {true, QBXStackItemTypeNum};
    // A boolean default may be either of two item types, so a special value stands in for a single
    // type.
    case QBXInstructionParameterBool: return {false, QBXParameterOperands::kAnyBoolean};
    case QBXInstructionParameterString: return {false, QBXStackItemTypeString};
    case QBXInstructionParameterFrame:
    case QBXInstructionParameterRect: return {true, QBXStackItemTypeRect};
    case QBXInstructionParameterPoint: return {true, QBXStackItemTypePoint};
    case QBXInstructionParameterSize: return {true, QBXStackItemTypeSize};
    case QBXInstructionParameterColor: return {false, QBXStackItemTypeColor};
    case QBXInstructionParameterGradient: return {false, QBXStackItemTypeGradient};
    case QBXInstructionParameterShadow: return {false, QBXStackItemTypeShadow};
    // The default is an image (MakeImage of its name), never a bare name.
    case QBXInstructionParameterImage: return {false, QBXStackItemTypeImage};
    default: return {};
    }
}
