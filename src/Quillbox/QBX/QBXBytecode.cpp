/*
 * Encodes numbers, strings, counts and jumps as instruction bytes and joins the resulting
 * fragments into programs. The builders start from an empty program, put postfix operands before
 * the operation and inline operands after it, so larger programs grow by nesting calls. Numbers go
 * through one of two encoders, exact or rounded, that choose among the same four forms. Fragments
 * with a single owner can give up their bytes when joined, while shared ones are copied. A jump
 * can be written first and have its distance filled in once the code it skips has been appended.
 */
#include "Quillbox/QBX/QBXBytecode.h"

#include "Quillbox/QBX/QBXInstruction.h"
#include "Quillbox/QBX/QBXInterpret.h"

#include "foundation/ApplicationInfo.h"
#include "platform/Assert.h"

#include <cmath>

DL_DEFINE_CLASS(QBXBytecode)

QBXBytecodePtr QBXBytecode::bytecode() { return std::make_shared<QBXBytecode>(); }

void QBXBytecode::appendInstructionWithString(unsigned code, const QString& text)
{
    appendInstruction(code);
    appendString(text);
}

void QBXBytecode::appendOptimalNumber(double value) { QBXAppendOptimalNumber(*this, value); }

quint64 QBXBytecode::runInContext(platform::Context& context, platform::ColorSpace colorSpace,
                                  const platform::ValueDictionary& parameterValues, double displayScale, bool flipped,
                                  QBXInterpreterContext* interpreterContext, bool isIOS7) const
{
    return QBXInterpret(m_data, context, colorSpace, parameterValues, displayScale, flipped, interpreterContext,
                        isIOS7);
}

// ---- numbers ---------------------------------------------------------------

namespace {

// The comparisons come first so that no out-of-range value is converted.
bool isInt8(double x) { return x >= -128 && x <= 127 && x == double(int8_t(x)); }
// Takes a number already multiplied by 100: 3.25 arrives as 325 and passes, 3.255 arrives with a
// fraction and fails. NaN fails the first comparison, so it is not cast.
bool isInt16(double y) { return y >= -32768 && y <= 32767 && y == double(int16_t(y)); }

// Powers 0 to 22 come from the table because a double holds each of them exactly; negative and
// larger exponents fall back to pow.
double powerOfTen(int n)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (n >= 0 && n < int(std::size(kPowers)))
        return kPowers[n];
    return std::pow(10.0, n);
}

void appendInt8(QBXBinaryData& data, double x)
{
    data.appendByte(QBXInstructionNumInt8);
    data.appendNumberInt8(int8_t(x));
}

// The cast drops any fraction, so the callers pass a whole number in the 16-bit range: 1.25 is
// stored as 125.
void appendInt16(QBXBinaryData& data, double hundredths)
{
    data.appendByte(QBXInstructionNumInt16);
    data.appendNumberInt16(int16_t(hundredths));
}

} // namespace

void QBXAppendOptimalNumber(QBXBinaryData& data, double x)
{
    if (isInt8(x)) {
        appendInt8(data, x);
        return;
    }
    // 0.5 becomes 50 here and takes three bytes with its code, whereas 400 becomes 40000, is out
    // of range and goes on to the float test.
    const double y = 100 * x;
    if (isInt16(y)) {
        appendInt16(data, y);
        return;
    }
    const float single = float(x);
    if (double(single) == x) {
        data.appendByte(QBXInstructionNumFloat);
        data.appendNumberFloat(single);
        return;
    }
    data.appendByte(QBXInstructionNum);
    data.appendNumber(x);
}

void QBXAppendRoundedNumber(QBXBinaryData& data, int places, double x)
{
    const double p = powerOfTen(places);
    // Adding 0.5 before the floor sends halves upward for both signs: with one place, 0.25 gives
    // 0.3 and -0.25 gives -0.2.
    const double v = std::floor(x * p + 0.5) / p;
    if (isInt8(v)) {
        appendInt8(data, v);
        return;
    }
    // With at most two places, v * 100 is whole apart from floating-point error, which the round
    // removes; the exact test below could reject such a value. The bound keeps the product under
    // 32700, inside the 16-bit range.
    if (places <= 2 && std::fabs(v) < 327) {
        appendInt16(data, std::round(v * 100));
        return;
    }
    // Catches what the branch above leaves out, such as 327.5, stored as 32750.
    if (isInt16(v * 100)) {
        appendInt16(data, v * 100);
        return;
    }
    // Float is chosen when narrowing does not show at two decimals beyond the requested ones. With
    // two places, 1000.13 narrows to about 1000.130005 and still rounds to 1000.1300, so it fits;
    // 100000.13 narrows to about 100000.1328 and is written as a double.
    const double g = powerOfTen(places + 2);
    const float s = float(v);
    const double a = std::floor(v * g + 0.5) / g;
    const double b = std::floor(double(s) * g + 0.5) / g;
    if (a == b) {
        data.appendByte(QBXInstructionNumFloat);
        data.appendNumberFloat(s);
        return;
    }
    data.appendByte(QBXInstructionNum);
    data.appendNumber(v);
}

// ---- builders --------------------------------------------------------------

QBXBytecodePtr QBXBytecodeWithInstruction(unsigned op)
{
    auto b = QBXBytecode::bytecode();
    b->appendInstruction(op);
    return b;
}

// Copying the pointer into the braced list adds an owner to the caller's own, so the bytes are
// copied here even when the caller passes a temporary.
QBXBytecodePtr QBXBytecodeWithOperand(unsigned op, const QBXBytecodePtr& a)
{
    return QBXBytecodeWithOperands(op, {a});
}

QBXBytecodePtr QBXBytecodeWithTwoOperands(unsigned op, const QBXBytecodePtr& a, const QBXBytecodePtr& b)
{
    return QBXBytecodeWithOperands(op, {a, b});
}

namespace {

// A list element that is the only owner of its fragment was made for this
// call: nobody can see it again, so its bytes may be taken.
void appendOwned(QBXBytecode& program, const QBXBytecodePtr& fragment)
{
    // Moving empties the fragment, so a second holder would find its bytes gone.
    if (fragment.use_count() == 1)
        program.appendData(std::move(*fragment));
    else
        program.appendData(*fragment);
}

} // namespace

QBXBytecodePtr QBXBytecodeWithOperands(unsigned op, std::initializer_list<QBXBytecodePtr> operands)
{
    auto b = QBXBytecode::bytecode();
    for (const QBXBytecodePtr& operand : operands) {
        // A null ends the operands, yet op is still written: a, null, c yields a followed by op.
        if (!operand)
            break;
        appendOwned(*b, operand);
    }
    b->appendInstruction(op);
    return b;
}

void QBXAppendFragment(QBXBytecode& program, const QBXBytecodePtr& fragment)
{
    if (fragment)
        program.appendData(*fragment);
}

void QBXAppendFragment(QBXBytecode& program, QBXBytecodePtr&& fragment)
{
    if (fragment)
        appendOwned(program, fragment);
}

QBXBytecodePtr QBXBytecodeWithString(unsigned op, const QString& text)
{
    auto b = QBXBytecode::bytecode();
    b->appendInstructionWithString(op, text);
    return b;
}

QBXBytecodePtr QBXBytecodeWithCount(unsigned op, quint32 count)
{
    auto b = QBXBytecodeWithInstruction(op);
    b->appendCount(count);
    return b;
}

QBXBytecodePtr QBXBytecodeWithIdentifierIndex(unsigned op, quint32 index)
{
    auto b = QBXBytecodeWithInstruction(op);
    b->appendUnsignedInteger(index);
    return b;
}

QBXBytecodePtr QBXBytecodeWithByte(unsigned op, unsigned byte)
{
    auto b = QBXBytecodeWithInstruction(op);
    b->appendByte(byte);
    return b;
}

QBXBytecodePtr QBXBytecodeWithJump(unsigned op, qint32 delta)
{
    auto b = QBXBytecodeWithInstruction(op);
    b->appendDelta(delta);
    return b;
}

QBXBytecodePtr QBXBytecodeWithNumber(double x)
{
    auto b = QBXBytecode::bytecode();
    b->appendOptimalNumber(x);
    return b;
}

QBXBytecodePtr QBXBytecodeWithRoundedNumber(int places, double x)
{
    auto b = QBXBytecode::bytecode();
    QBXAppendRoundedNumber(*b, places, x);
    return b;
}

QBXBytecodePtr QBXBytecodeByJoining(const std::vector<QBXBytecodePtr>& fragments)
{
    auto b = QBXBytecode::bytecode();
    for (const QBXBytecodePtr& fragment : fragments)
        if (fragment)
            b->appendData(*fragment);
    return b;
}

// A fragment listed twice has two owners during the loop, so both occurrences are copied and
// neither is emptied before the other is read.
QBXBytecodePtr QBXBytecodeByJoining(std::vector<QBXBytecodePtr>&& fragments)
{
    auto b = QBXBytecode::bytecode();
    for (QBXBytecodePtr& fragment : fragments)
        if (fragment)
            appendOwned(*b, fragment);
    fragments.clear();
    return b;
}

QBXBytecodePtr QBXBytecodeHeader(const QString& canvasName)
{
    auto b = QBXBytecodeWithNumber(0);
    b->appendInstructionWithString(QBXInstructionMakeString, QStringLiteral("Drawlume ") + DLBundleVersionString());
    b->appendInstructionWithString(QBXInstructionMakeString, canvasName);
    b->appendInstruction(QBXInstructionVersion);
    return b;
}

// The jump takes five bytes, one for the code and four for the distance, so it starts at label -
// 5. The distance counts from the label: with the label at 15 and 40 bytes in the program, 25 is
// written into bytes 11 to 14. Being relative, it stays right when the whole fragment is later
// appended to another program. Call this after the code to be skipped is in place and before
// anything that should still run is added.
void QBXUpdateJumpAtLabelToJumpToTheEndOfByteCode(QBXBytecode& program, qint32 label)
{
    QByteArray bytes = program.data();
    const qint64 start = qint64(label) - 5;
    const bool inside = start >= 0 && qint64(label) <= bytes.size();
    const unsigned instruction = inside ? uint8_t(bytes.at(start)) : 0u;
    DL_PRECONDITION(instruction == QBXInstructionJump || instruction == QBXInstructionJumpIfNo);
    const qint32 delta = qint32(qint64(bytes.size()) - label);
    std::memcpy(bytes.data() + start + 1, &delta, 4);
    program.setData(bytes);
}
