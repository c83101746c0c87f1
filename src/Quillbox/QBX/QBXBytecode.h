#pragma once
// A drawing program, or a fragment of one, with the builders the compiler
// puts programs together with. Instructions are one code byte followed by
// their inline operands (QBXInstruction.h), in postfix order. Numbers take
// the shortest of four encodings that holds them (exact rule) or are rounded
// to a number of decimal places first (rounded rule).
//
// A finished program is never changed; several interpreters may read it at
// once. Identifier names are kept only for readable listings and are not
// archived.

#include "Quillbox/QBX/QBXBinaryData.h"
#include "Quillbox/QBX/QBXWalkers.h"

#include "platform/Color.h"
#include "platform/Value.h"

#include <QHash>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <vector>

namespace platform {
class Context;
}
class QBXInterpreterContext;
class QBXBytecode;
using QBXBytecodePtr = std::shared_ptr<QBXBytecode>;

class QBXBytecode : public QBXBinaryData {
    DL_OBJECT(QBXBytecode, QBXBinaryData)

public:
    QBXBytecode() = default;
    // A new, empty program. (The platform's second name for it, "data", is
    // the byte accessor here.)
    static QBXBytecodePtr bytecode();

    quint64 length() const { return quint64(m_data.size()); }

    void appendInstruction(unsigned code) { appendByte(code); }
    void appendDelta(qint32 delta) { appendSignedInteger(delta); }
    void appendCount(quint32 count) { appendUnsignedInteger(count); }
    void appendInstructionWithString(unsigned code, const QString& text);
    // The number by the exact rule.
    void appendOptimalNumber(double value);

    // Names of the identifiers by index, and the index of each name; only for
    // readable listings.
    const QStringList& identifiers() const { return m_identifiers; }
    void setIdentifiers(const QStringList& identifiers) { m_identifiers = identifiers; }
    const QHash<QString, quint32>& identifierIndexes() const { return m_identifierIndexes; }
    void setIdentifierIndexes(const QHash<QString, quint32>& indexes) { m_identifierIndexes = indexes; }

    // Runs the program into the context; the lowest bit of the result is set
    // when the drawing used something a PDF context cannot reproduce.
    quint64 runInContext(platform::Context& context, platform::ColorSpace colorSpace,
                         const platform::ValueDictionary& parameterValues, double displayScale, bool flipped,
                         QBXInterpreterContext* interpreterContext, bool isIOS7) const;

    // What the walkers read out of the program (QBXWalkers.h).
    QBXParameterList parametersForColorSpace(platform::ColorSpace colorSpace) const
    {
        return QBXParameters(m_data, colorSpace);
    }
    platform::OrderedSet<QString> externalResourceIdentifiers() const { return QBXExternalResourceIdentifiers(m_data); }
    QString canvasName() const { return QBXCanvasName(m_data); }
    // The readable listing, with the identifier names when the program has them.
    QString description() const { return QBXPrettyPrint(m_data, m_identifiers.isEmpty() ? nullptr : &m_identifiers); }

private:
    QStringList m_identifiers;
    QHash<QString, quint32> m_identifierIndexes;
};

// ---- number encodings -----------------------------------------------------

// The exact rule: NumInt8 when x is an integer in −128…127, NumInt16 when
// 100·x is one in the 16-bit range, NumFloat when single precision holds x,
// else Num. NaN is written as Num, the infinities as NumFloat, −0 as NumInt8 0.
void QBXAppendOptimalNumber(QBXBinaryData& data, double x);
// The rounded rule: x rounded to `places` decimals (halves toward +∞), then
// the shortest form that holds the rounded value to `places` + 2 decimals.
void QBXAppendRoundedNumber(QBXBinaryData& data, int places, double x);

// ---- postfix builders -----------------------------------------------------
// Each returns a new program and copies the bytes of the fragments it is
// given, which stay unchanged; a fragment in the braced list that nobody else
// holds (made for the call) may give its bytes up instead.

QBXBytecodePtr QBXBytecodeWithInstruction(unsigned op);
QBXBytecodePtr QBXBytecodeWithOperand(unsigned op, const QBXBytecodePtr& a);
QBXBytecodePtr QBXBytecodeWithTwoOperands(unsigned op, const QBXBytecodePtr& a, const QBXBytecodePtr& b);
// The operands in order, then op; the list ends at its first null fragment.
QBXBytecodePtr QBXBytecodeWithOperands(unsigned op, std::initializer_list<QBXBytecodePtr> operands);
QBXBytecodePtr QBXBytecodeWithString(unsigned op, const QString& text);
QBXBytecodePtr QBXBytecodeWithCount(unsigned op, quint32 count);
QBXBytecodePtr QBXBytecodeWithIdentifierIndex(unsigned op, quint32 index);
QBXBytecodePtr QBXBytecodeWithByte(unsigned op, unsigned byte);
QBXBytecodePtr QBXBytecodeWithJump(unsigned op, qint32 delta);
QBXBytecodePtr QBXBytecodeWithNumber(double x);
QBXBytecodePtr QBXBytecodeWithRoundedNumber(int places, double x);
QBXBytecodePtr QBXBytecodeByJoining(const std::vector<QBXBytecodePtr>& fragments);
// The same for fragments nobody else holds (a braced list of new fragments):
// the bytes of the first are taken, not copied.
QBXBytecodePtr QBXBytecodeByJoining(std::vector<QBXBytecodePtr>&& fragments);
// Appends a fragment to a program; a fragment that nobody else holds gives
// its bytes up to an empty program instead of being copied.
void QBXAppendFragment(QBXBytecode& program, const QBXBytecodePtr& fragment);
void QBXAppendFragment(QBXBytecode& program, QBXBytecodePtr&& fragment);

// The header every program starts with: the format version 0, "Drawlume "
// with the application's build number, the canvas name, then "// Version".
QBXBytecodePtr QBXBytecodeHeader(const QString& canvasName);

// Rewrites the Jump or JumpIfNo that ends right before `label` (a byte offset
// into the program) so that it jumps to the program's current end. A label
// that follows no jump is a programming error (PreconditionFailure).
void QBXUpdateJumpAtLabelToJumpToTheEndOfByteCode(QBXBytecode& program, qint32 label);
