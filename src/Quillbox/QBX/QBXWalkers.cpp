/*
 * Reads programs without executing them, to collect their parameters, the resources they name and
 * their canvas name, and to print them as a listing or instruction by instruction. Each walk moves
 * a cursor straight through the bytes, an opcode and then its inline operands, and does not follow
 * jumps. The parameter walk keeps a stack of typed values and the listing a stack of expression
 * texts, while the others need no stack. A read past the end is recorded in the cursor, so
 * QBXReadFailed has to be asked after reading. Except for the canvas name, a damaged program
 * yields what was gathered before the damage.
 */
#include "Quillbox/QBX/QBXWalkers.h"

#include "Quillbox/QBX/QBXBytecode.h"
#include "Quillbox/QBX/QBXInstruction.h"
#include "Quillbox/QBX/QBXParameter.h"
#include "Quillbox/QBX/QBXStackItem.h"

#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"
#include "platform/NumberFormat.h"

#include <initializer_list>

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

// Expects the cursor just past the opcode and moves it past the operands stored in the instruction
// itself. False means an unknown opcode; operands that run past the end do not change the result,
// so callers test the cursor as well. An instruction with a new inline operand needs a case here,
// or the walks would read its operand as opcodes.
bool QBXSkipInlineOperands(unsigned op, const QBXBytes& bytes, quint64& cursor)
{
    switch (op) {
    case QBXInstructionIdentifier:
    case QBXInstructionId:
    case QBXInstructionSet:
    case QBXInstructionJump:
    case QBXInstructionJumpIfNo:
    case QBXInstructionSymbolDraw:
    case QBXInstructionMakeGradient:
    case QBXInstructionNumFloat: bytes.take(cursor, 4); return true;
    case QBXInstructionComment:
    case QBXInstructionWarning:
    // Texts are stored as a 32-bit byte count and then the bytes, so a text of 5 bytes moves the
    // cursor by 9.
    case QBXInstructionMakeString: {
        const quint64 count = QBXReadUInt32(bytes, cursor);
        bytes.take(cursor, count);
        return true;
    }
    case QBXInstructionNum: bytes.take(cursor, 8); return true;
    case QBXInstructionNumInt16: bytes.take(cursor, 2); return true;
    case QBXInstructionNumInt8:
    case QBXInstructionEnumBlendMode:
    case QBXInstructionEnumHorizontalTextAlignment:
    case QBXInstructionEnumCorners:
    case QBXInstructionEnumLineJoin:
    case QBXInstructionEnumLineCap: bytes.take(cursor, 1); return true;
    // Known instructions that end here have no inline operand, so the cursor already stands on the
    // next opcode.
    default: return QBXIsInstruction(op);
    }
}

namespace {

// Relies on the number opcodes being consecutive, with Num first and NumInt8 last.
bool isNumberInstruction(unsigned op) { return op >= QBXInstructionNum && op <= QBXInstructionNumInt8; }

// The value of one of the four number forms at the cursor (just past the code).
double readNumber(unsigned op, const QBXBytes& bytes, quint64& cursor)
{
    // The 16-bit form stores hundredths: 1250 reads as 12.5. The 8-bit form stores the number
    // itself and is the default, so callers must test isNumberInstruction first.
    switch (op) {
    case QBXInstructionNum: return QBXReadDouble(bytes, cursor);
    case QBXInstructionNumFloat: return QBXReadFloat(bytes, cursor);
    case QBXInstructionNumInt16: return QBXReadInt16(bytes, cursor) / 100.0;
    default: return QBXReadInt8(bytes, cursor);
    }
}

QString fixed(double v) { return platform::formatFixed(v, 6); }

// ---- parameters ----------------------------------------------------------------

// The parameter walker's stack: the interpreter's item types with the
// values already in object form.
struct Item {
    // The tag is kept apart from the value because the two can differ in kind: an image item's
    // value is still the string that names it.
    qint64 type = QBXStackItemTypeUnused;
    Value value;
};

// Runs the parameter block at the start of a program on a stack of its own. step() handles one
// instruction and returns false to end the walk, either at the first instruction that does not
// belong to the block or, after a log line, at a malformed one.
class ParameterWalk {
public:
    ParameterWalk(const QByteArray& program, platform::ColorSpace space) : m_bytes(program), m_space(space)
    {
        // Colours are built from the four numbers of MakeColor in this space, so a space that is
        // not RGB is replaced by device RGB.
        if (!platform::isRGBColorSpace(m_space))
            m_space = platform::ColorSpace::DeviceRGB;
        // Each instruction takes at least one byte and pushes at most one item, so the program's
        // length bounds the depth of the stack; the 16 is slack on top.
        m_limit = qint64(m_bytes.length) + 16;
    }

    QBXParameterList run()
    {
        // Parameters gathered before the walk stops are returned, however it stops. They are moved
        // out, so run() is meant for one call.
        while (m_cursor < m_bytes.length && step()) {
        }
        return std::move(m_parameters);
    }

private:
    // Stands for either boolean in a list of expected types, since Yes and No are separate tags.
    static constexpr qint64 kBool = QBXParameterOperands::kAnyBoolean;

    // Returns false so that a failing check can log and end the walk in one return statement.
    bool malformed(const QString& message)
    {
        platform::logLine(QStringLiteral("QBXParameters: ") + message);
        return false;
    }
    // Must be asked after an inline operand is read and before its value is pushed, so that a
    // truncated operand never reaches the stack.
    bool fits() { return !QBXReadFailed(m_cursor) || malformed(QStringLiteral("operand past the end of the program")); }
    bool push(qint64 type, Value value = {})
    {
        if (qint64(m_stack.size()) >= m_limit)
            return malformed(QStringLiteral("stack deeper than the program can build"));
        m_stack.push_back({type, std::move(value)});
        return true;
    }
    // The n items on top have these types (deepest first).
    bool expect(std::initializer_list<qint64> types)
    {
        const size_t n = types.size();
        // The size test comes first because the index below subtracts n from the stack size, which
        // is unsigned and would wrap.
        if (m_stack.size() < n)
            return malformed(QStringLiteral("stack holds %1 items, instruction takes %2").arg(m_stack.size()).arg(n));
        for (size_t k = 0; k < n; ++k) {
            const qint64 want = types.begin()[k];
            const qint64 have = m_stack[m_stack.size() - n + k].type;
            // Yes is 12 and No is 13, so setting the lowest bit maps both to 13 and no other tag
            // to it.
            if (want == kBool ? (have | 1) != QBXStackItemTypeNo : have != want)
                return malformed(QStringLiteral("item%1.itemType == %2")
                                     .arg(k + 1)
                                     .arg(want == kBool ? QStringLiteral("Yes or No") : QBXStackItemTypeName(want)));
        }
        return true;
    }
    // Counts from 1 at the deepest of the top n items, like the numbers in the messages of
    // expect(). With 6 items on the stack, item(1, 4) is index 2 and item(4, 4) the top. The
    // reference dies with drop(), so values are copied out first.
    const Item& item(size_t k, size_t n) const { return m_stack[m_stack.size() - n + k - 1]; }
    void drop(size_t n) { m_stack.resize(m_stack.size() - n); }
    double num(size_t k, size_t n) const { return item(k, n).value.toDouble(); }

    bool step()
    {
        // The opcode is consumed here, so each case finds the cursor on its inline operands. The
        // checks in each case come before drop(), which relies on the items being there.
        const unsigned op = m_bytes.bytes[m_cursor++];
        switch (op) {
        case QBXInstructionIdentifier: {
            const quint32 index = QBXReadUInt32(m_bytes, m_cursor);
            return fits() && push(QBXStackItemTypeIdentifier, Value(qint64(index)));
        }
        // The text is read just to move the cursor past it; nothing is pushed.
        case QBXInstructionComment:
        case QBXInstructionWarning: QBXReadString(m_bytes, m_cursor); return fits();
        // Takes a number and two strings, the same sequence that QBXCanvasName looks for in the
        // first bytes, and leaves nothing behind.
        case QBXInstructionVersion:
            if (!expect({QBXStackItemTypeNum, QBXStackItemTypeString, QBXStackItemTypeString}))
                return false;
            drop(3);
            return true;
        case QBXInstructionNum:
        case QBXInstructionNumFloat:
        case QBXInstructionNumInt16:
        case QBXInstructionNumInt8: {
            const double v = readNumber(op, m_bytes, m_cursor);
            return fits() && push(QBXStackItemTypeNum, Value(v));
        }
        case QBXInstructionYes:
        case QBXInstructionNo:
            return push(op == QBXInstructionYes ? QBXStackItemTypeYes : QBXStackItemTypeNo,
                        Value(qint64(op == QBXInstructionYes ? 1 : 0)));
        case QBXInstructionMakeString: {
            QString text = QBXReadString(m_bytes, m_cursor);
            return fits() && push(QBXStackItemTypeString, Value(text));
        }
        case QBXInstructionMakePoint:
        case QBXInstructionMakeSize: {
            if (!expect({QBXStackItemTypeNum, QBXStackItemTypeNum}))
                return false;
            const double a = num(1, 2), b = num(2, 2);
            drop(2);
            return op == QBXInstructionMakePoint ? push(QBXStackItemTypePoint, Value(platform::Point{a, b}))
                                                 : push(QBXStackItemTypeSize, Value(platform::Size{a, b}));
        }
        // The operands were pushed as x, y, width and height, so the deepest is x. The rectangle
        // is built before drop() takes them away.
        case QBXInstructionMakeRect: {
            if (!expect({QBXStackItemTypeNum, QBXStackItemTypeNum, QBXStackItemTypeNum, QBXStackItemTypeNum}))
                return false;
            const platform::Rect r(num(1, 4), num(2, 4), num(3, 4), num(4, 4));
            drop(4);
            return push(QBXStackItemTypeRect, Value(r));
        }
        case QBXInstructionMakeColor: {
            if (!expect({QBXStackItemTypeNum, QBXStackItemTypeNum, QBXStackItemTypeNum, QBXStackItemTypeNum}))
                return false;
            const double c[4] = {num(1, 4), num(2, 4), num(3, 4), num(4, 4)};
            drop(4);
            return push(QBXStackItemTypeColor,
                        Value(std::make_shared<platform::ColorObject>(platform::Color::colorWithColorSpace(m_space, c))));
        }
        case QBXInstructionMakeGradient: return makeGradient();
        // The colour lies deepest, then offset width, offset height and blur radius. The map has
        // the keys that QBXShadowItemFromMap reads.
        case QBXInstructionMakeShadow: {
            if (!expect({QBXStackItemTypeColor, QBXStackItemTypeNum, QBXStackItemTypeNum, QBXStackItemTypeNum}))
                return false;
            ValueDictionary map{{Value(QStringLiteral("offset")), Value(platform::Size{num(2, 4), num(3, 4)})},
                                {Value(QStringLiteral("blurRadius")), Value(num(4, 4))},
                                {Value(QStringLiteral("color")), item(1, 4).value}};
            drop(4);
            return push(QBXStackItemTypeShadow, Value(std::move(map)));
        }
        case QBXInstructionMakeImage:
            // The image stays known by its name, typed as the image it makes.
            if (!expect({QBXStackItemTypeString}))
                return false;
            m_stack.back().type = QBXStackItemTypeImage;
            return true;
        // An opcode outside the parameter range is the normal end of the block and is not logged.
        default:
            if (op >= QBXInstructionParameterNumber && op <= QBXInstructionParameterImage)
                return parameter(op);
            return false;  // the parameter block is over
        }
    }

    // The stack holds n colours and above them n locations, colour k belonging to location k.
    // Because n is widened to 64 bits, 2 * n cannot wrap and the size test holds for any count.
    // With n = 0 nothing is taken and a gradient with two empty lists is pushed.
    bool makeGradient()
    {
        const quint64 n = QBXReadUInt32(m_bytes, m_cursor);
        if (!fits())
            return false;
        if (quint64(m_stack.size()) < 2 * n)
            return malformed(QStringLiteral("stack holds %1 items, instruction takes %2").arg(m_stack.size()).arg(2 * n));
        const size_t first = m_stack.size() - size_t(2 * n);
        for (quint64 k = 0; k < 2 * n; ++k) {
            const qint64 want = k < n ? QBXStackItemTypeColor : QBXStackItemTypeNum;
            if (m_stack[first + k].type != want)
                return malformed(QStringLiteral("item%1.itemType == %2").arg(k + 1).arg(QBXStackItemTypeName(want)));
        }
        // Both lists run from the last stop to the first.
        ValueArray colors, locations;
        // Counts down, with the decrement inside the test so that the unsigned k stops at 0. For
        // two stops stacked as A, B, 0, 1 the lists become B, A and 1, 0, and colours and
        // locations still match by index.
        for (quint64 k = n; k-- > 0;) {
            colors.push_back(m_stack[first + k].value);
            locations.push_back(m_stack[first + n + k].value);
        }
        drop(size_t(2 * n));
        return push(QBXStackItemTypeGradient, Value(ValueDictionary{{Value(QStringLiteral("colors")), Value(colors)},
                                                                  {Value(QStringLiteral("locations")), Value(locations)}}));
    }

    // Turns the operands of one parameter instruction into a QBXParameter. From the deepest they
    // are two strings, the identifier, for bounded kinds the minimum and maximum, and the value on
    // top. All three numbers of a bounded kind must have the same type. The identifier is checked
    // for its type but not passed on.
    bool parameter(unsigned op)
    {
        const QBXParameterOperands operands = QBXParameterOperandsOf(op);
        const bool bounded = operands.bounded;
        const qint64 type = operands.type;
        // The value is item 6 or item 4, so item(n, n) finds it in both layouts; without bounds,
        // minimum and maximum are null values.
        const size_t n = bounded ? 6 : 4;
        const bool ok = bounded ? expect({QBXStackItemTypeString, QBXStackItemTypeString, QBXStackItemTypeIdentifier,
                                          type, type, type})
                                : expect({QBXStackItemTypeString, QBXStackItemTypeString, QBXStackItemTypeIdentifier,
                                          type});
        if (!ok)
            return false;
        const Value min = bounded ? item(4, n).value : Value();
        const Value max = bounded ? item(5, n).value : Value();
        m_parameters.push_back(QBXParameter::parameterWithType(quint8(op), item(n, n).value, min, max,
                                                               item(1, n).value.toString(),
                                                               item(2, n).value.toString()));
        drop(n);
        return true;
    }

    QBXBytes m_bytes;
    platform::ColorSpace m_space;
    quint64 m_cursor = 0;
    // Greatest number of items push() accepts, set from the program's length in the constructor.
    qint64 m_limit = 0;
    std::vector<Item> m_stack;
    QBXParameterList m_parameters;
};

// ---- listing ---------------------------------------------------------------------

class Listing {
public:
    Listing(const QByteArray& program, const QStringList* identifiers) : m_bytes(program), m_names(identifiers) {}

    QString run()
    {
        // On an unknown opcode or a malformed operand the text written so far is returned, so a
        // damaged program still gives a partial listing.
        while (m_cursor < m_bytes.length) {
            const unsigned op = m_bytes.bytes[m_cursor++];
            if (!QBXIsInstruction(op)) {
                platform::logLine(QStringLiteral("unknown instruction: %1").arg(op));
                return m_text;
            }
            if (!step(op)) {
                platform::logLine(QStringLiteral("QBXPrettyPrint: malformed program"));
                return m_text;
            }
        }
        // Texts left at the end belong to values that no statement used; they go to the log and
        // not into the listing.
        if (!m_expressions.isEmpty()) {
            platform::logLine(QStringLiteral("Error - non-empty stack"));
            for (const QString& e : std::as_const(m_expressions))
                platform::logLine(e);
        }
        return m_text;
    }

private:
    // The stack never runs dry: a malformed program reads empty texts.
    QString pop() { return m_expressions.isEmpty() ? QString() : m_expressions.takeLast(); }
    QString top() const { return m_expressions.isEmpty() ? QString() : m_expressions.last(); }
    // The n texts on top, deepest first, removed.
    QStringList popMany(quint64 n)
    {
        QStringList out;
        const quint64 have = quint64(m_expressions.size());
        for (quint64 k = n > have ? n - have : 0; k > 0; --k)
            out.append(QString());
        const qsizetype from = m_expressions.size() - qsizetype(n < have ? n : have);
        out.append(m_expressions.mid(from));
        m_expressions.resize(from);
        return out;
    }
    // A count operand beyond the texts on the stack (a damaged program) ends
    // the walk instead of making up billions of empty operands.
    bool countFits(quint64 n) const
    {
        if (n <= quint64(m_expressions.size()))
            return true;
        platform::logLine(QStringLiteral("QBXPrettyPrint: count beyond the stack"));
        return false;
    }
    void push(const QString& text) { m_expressions.append(text); }
    // The indent is four spaces for each Begin still open, so the depth has to be right before the
    // call.
    void statement(const QString& text)
    {
        m_text += QString(4 * m_depth, u' ') + text + u'\n';
    }
    // Falls back to "var" and the index when no names were given or the index lies beyond them,
    // for example "var7".
    QString name(quint32 index) const
    {
        if (m_names && index < quint32(m_names->size()))
            return m_names->at(index);
        return QStringLiteral("var%1").arg(index);
    }
    static QString call(const QString& function, const QStringList& arguments)
    {
        return function + u'(' + arguments.join(QStringLiteral(", ")) + u')';
    }

    // Handles one instruction whose opcode is already read; false ends the listing. Special forms
    // come first, then functions of one operand, and the rest take as many operands as
    // QBXInstructionName reports.
    bool step(unsigned op)
    {
        const QString opName = QBXInstructionName(op).name;
        const int arity = QBXInstructionName(op).arity;
        if (isNumberInstruction(op)) {
            const double v = readNumber(op, m_bytes, m_cursor);
            push(fixed(v));
            return !QBXReadFailed(m_cursor);
        }
        switch (op) {
        case QBXInstructionYes: push(QStringLiteral("YES")); return true;
        case QBXInstructionNo: push(QStringLiteral("NO")); return true;
        case QBXInstructionMakeString: push(QBXReadString(m_bytes, m_cursor)); return !QBXReadFailed(m_cursor);
        // Pushes the bare index here, whereas Id below pushes the variable's name.
        case QBXInstructionIdentifier: {
            const quint32 index = QBXReadUInt32(m_bytes, m_cursor);
            push(QString::number(index));
            return !QBXReadFailed(m_cursor);
        }
        case QBXInstructionId: {
            const quint32 index = QBXReadUInt32(m_bytes, m_cursor);
            push(name(index));
            return !QBXReadFailed(m_cursor);
        }
        // The value is popped after the index is known to be complete, so a truncated instruction
        // does not consume it.
        case QBXInstructionSet: {
            const quint32 index = QBXReadUInt32(m_bytes, m_cursor);
            if (QBXReadFailed(m_cursor))
                return false;
            const QString value = pop();
            if (m_names && index < quint32(m_names->size()))
                statement(QStringLiteral("var %1 = %2").arg(m_names->at(index), value));
            else
                statement(QStringLiteral("var%1 = %2").arg(index).arg(value));
            return true;
        }
        // The offset is printed as stored, not turned into a target position. The conditional form
        // also takes its condition from the stack.
        case QBXInstructionJump:
        case QBXInstructionJumpIfNo: {
            const qint32 delta = QBXReadInt32(m_bytes, m_cursor);
            if (QBXReadFailed(m_cursor))
                return false;
            if (op == QBXInstructionJump)
                statement(QStringLiteral("jump(%1)").arg(delta));
            else
                statement(QStringLiteral("if !(%1) jump(%2)").arg(pop()).arg(delta));
            return true;
        }
        case QBXInstructionComment:
        case QBXInstructionWarning: {
            const QString text = QBXReadString(m_bytes, m_cursor);
            if (QBXReadFailed(m_cursor))
                return false;
            statement((op == QBXInstructionComment ? QStringLiteral("// ") : QStringLiteral("// WARNING: ")) + text);
            return true;
        }
        // The line is written before the depth grows, so "Begin()" stands one level outside its
        // block. The stack size is saved for the matching End.
        case QBXInstructionBegin:
            statement(QStringLiteral("Begin()"));
            ++m_depth;
            m_savedSizes.append(m_expressions.size());
            return true;
        case QBXInstructionEnd:
            // Cuts the stack back to its size at Begin: with 1 text then and 3 now, the top 2 go.
            // A block that took texts from outside leaves a smaller stack, which is not refilled.
            // An End without a Begin changes neither the stack nor the depth, so the indent cannot
            // become negative.
            if (!m_savedSizes.isEmpty()) {
                const qsizetype saved = m_savedSizes.takeLast();
                if (m_expressions.size() > saved)
                    m_expressions.resize(saved);
                --m_depth;
            }
            statement(call(opName, {}));
            return true;
        case QBXInstructionEqualNums:
        case QBXInstructionAdd:
        case QBXInstructionSub:
        case QBXInstructionMul:
        case QBXInstructionDiv:
        case QBXInstructionMod:
        case QBXInstructionEqualBools:
        case QBXInstructionIdenticalObjects:
        case QBXInstructionOr:
        case QBXInstructionAnd:
        case QBXInstructionLess:
        case QBXInstructionLessOrEq:
        case QBXInstructionMore:
        case QBXInstructionMoreOrEq: {
            // The right operand was pushed last and is popped first: "5" and then "3" under Sub
            // give "(5 - 3)". The parentheses keep the order of evaluation when the text is nested
            // in another expression.
            const QString b = pop();
            const QString a = pop();
            push(QStringLiteral("(%1 %2 %3)").arg(a, infix(op), b));
            return true;
        }
        case QBXInstructionUnaryMinus: push(u'-' + pop()); return true;
        case QBXInstructionEqualStrings:
        case QBXInstructionConcat: {
            const QString b = pop();
            const QString a = pop();
            push(QStringLiteral("[%1 %2: %3]")
                     .arg(a, op == QBXInstructionConcat ? QStringLiteral("stringByAppendingString")
                                                       : QStringLiteral("isEqualToString"),
                          b));
            return true;
        }
        case QBXInstructionPointAccessX:
        case QBXInstructionPointAccessY:
        case QBXInstructionSizeAccessWidth:
        case QBXInstructionSizeAccessHeight: {
            static const char* const kFields[] = {"x", "y", "width", "height"};
            // Maps two opcode pairs onto one table. This needs X directly before Y, Width directly
            // before Height, and the point pair numbered below the size pair; Height gives 2 + 1 =
            // 3, "height".
            const int field = op <= QBXInstructionPointAccessY ? op - QBXInstructionPointAccessX
                                                               : 2 + int(op - QBXInstructionSizeAccessWidth);
            push(QStringLiteral("(%1).%2").arg(pop(), QLatin1String(kFields[field])));
            return true;
        }
        case QBXInstructionNot: push(QStringLiteral("not(%1)").arg(pop())); return true;
        case QBXInstructionEnumBlendMode:
        case QBXInstructionEnumHorizontalTextAlignment:
        case QBXInstructionEnumCorners:
        case QBXInstructionEnumLineJoin:
        case QBXInstructionEnumLineCap: {
            const unsigned byte = QBXReadByte(m_bytes, m_cursor);
            // Indexed by the distance from EnumBlendMode, so these five opcodes must stay
            // consecutive and in this order. The byte is shown as a plain number.
            static const char* const kNames[] = {"blendMode", "textAlignment", "corners", "lineJoin", "lineCap"};
            push(QStringLiteral("%1(%2)").arg(QLatin1String(kNames[op - QBXInstructionEnumBlendMode])).arg(byte));
            return !QBXReadFailed(m_cursor);
        }
        case QBXInstructionMakeGradient: {
            const quint32 n = QBXReadUInt32(m_bytes, m_cursor);
            // The count is widened before doubling: in 32 bits a count of 2147483648 would double
            // to 0 and pass the check.
            if (QBXReadFailed(m_cursor) || !countFits(2 * quint64(n)))
                return false;
            // The locations lie above the colours and so come off first. Both are printed from the
            // deepest up, the reverse of the lists that the parameter walk builds.
            const QStringList locations = popMany(n);
            const QStringList colors = popMany(n);
            push(QStringLiteral("MakeGradient(%1, %2)")
                     .arg(colors.join(QStringLiteral(", ")), locations.join(QStringLiteral(", "))));
            return true;
        }
        case QBXInstructionSymbolDraw: {
            const quint32 n = QBXReadUInt32(m_bytes, m_cursor);
            if (QBXReadFailed(m_cursor) || !countFits(3 + 2 * quint64(n)))
                return false;
            // Three fixed operands lie on top, with n pairs of key and value beneath them.
            const QStringList three = popMany(3);  // flipped, scale, identifier
            const QStringList pairs = popMany(2 * quint64(n));
            QStringList last{three[0]};
            // Pairs are printed from the top of the stack down: "a", "1", "b", "2" gives "b: 2, a:
            // 1". The index is signed, so with no pairs it starts at -2 and the loop does not run.
            for (qsizetype k = pairs.size() - 2; k >= 0; k -= 2)
                last.append(QStringLiteral("%1: %2").arg(pairs[k], pairs[k + 1]));
            statement(QStringLiteral("%1(%2, %3, %4)").arg(opName, three[1], three[2], last.join(QStringLiteral(", "))));
            return true;
        }
        // The path is read but left on the stack, so later instructions can still use it.
        case QBXInstructionContextClip:
        case QBXInstructionContextClipEvenOdd: statement(call(opName, {top()})); return true;
        case QBXInstructionPathDrawFill:
        case QBXInstructionPathDrawFillEvenOdd:
        // The colour lies above the path and is popped; the path stays, so a fill followed by a
        // stroke shows the same path in both lines.
        case QBXInstructionPathDrawStroke: {
            const QString color = pop();
            statement(call(opName, {color, top()}));
            return true;
        }
        default: break;
        }
        // An empty name means that the opcode is not one of these functions.
        const QString single = singleOperandFunction(op);
        if (!single.isEmpty()) {
            push(single + u'(' + pop() + u')');
            return true;
        }
        // A negative arity takes nothing from the stack. Whether the result becomes a line or a
        // new text on the stack depends on isStatement(), so an instruction without a result has
        // to be listed there.
        const QStringList operands = popMany(quint64(arity < 0 ? 0 : arity));
        if (isStatement(op))
            statement(call(opName, operands));
        else
            push(call(functionName(op, opName), operands));
        return true;
    }

    static QString infix(unsigned op)
    {
        switch (op) {
        case QBXInstructionAdd: return QStringLiteral("+");
        case QBXInstructionSub: return QStringLiteral("-");
        case QBXInstructionMul: return QStringLiteral("*");
        case QBXInstructionDiv: return QStringLiteral("/");
        case QBXInstructionMod: return QStringLiteral("%");
        case QBXInstructionOr: return QStringLiteral("||");
        case QBXInstructionAnd: return QStringLiteral("&&");
        case QBXInstructionLess: return QStringLiteral("<");
        case QBXInstructionLessOrEq: return QStringLiteral("<=");
        case QBXInstructionMore: return QStringLiteral(">");
        case QBXInstructionMoreOrEq: return QStringLiteral(">=");
        // The equality tests for numbers, booleans and identical objects all print as "==".
        default: return QStringLiteral("==");
        }
    }

    // The functions of one operand written with their own names.
    static QString singleOperandFunction(unsigned op)
    {
        switch (op) {
        case QBXInstructionFloor: return QStringLiteral("floor");
        case QBXInstructionCeil: return QStringLiteral("ceil");
        case QBXInstructionRound: return QStringLiteral("round");
        case QBXInstructionFrac: return QStringLiteral("frac");
        case QBXInstructionSin: return QStringLiteral("sin");
        case QBXInstructionCos: return QStringLiteral("cos");
        case QBXInstructionTan: return QStringLiteral("tan");
        case QBXInstructionSqrt: return QStringLiteral("sqrt");
        case QBXInstructionAsin: return QStringLiteral("asin");
        case QBXInstructionAcos: return QStringLiteral("acos");
        case QBXInstructionAbs: return QStringLiteral("abs");
        case QBXInstructionLog: return QStringLiteral("log");
        case QBXInstructionLog2: return QStringLiteral("log2");
        case QBXInstructionLog10: return QStringLiteral("log10");
        case QBXInstructionMakeStringFromNum: return QStringLiteral("stringFromNumber");
        default: return {};
        }
    }

    // Expressions with a name of their own (or written as access); others
    // take the instruction's name.
    QString functionName(unsigned op, const QString& opName) const
    {
        switch (op) {
        case QBXInstructionMin: return QStringLiteral("min");
        case QBXInstructionMax: return QStringLiteral("max");
        case QBXInstructionAtan2: return QStringLiteral("atan2");
        case QBXInstructionPow: return QStringLiteral("pow");
        case QBXInstructionMakePoint: return QStringLiteral("makePoint");
        case QBXInstructionEqualPoints: return QStringLiteral("PointEqualToPoint");
        case QBXInstructionMakeSize: return QStringLiteral("makeSize");
        case QBXInstructionEqualSizes: return QStringLiteral("SizeEqualToSize");
        default: return opName;
        }
    }

    // Tells instructions that act from those that leave a value. The two range tests depend on the
    // opcode order: the context instructions from the transparency layer to the rectangle clip are
    // contiguous, and everything from ParameterNumber upwards counts as a statement.
    static bool isStatement(unsigned op)
    {
        switch (op) {
        case QBXInstructionHalt:
        case QBXInstructionVersion:
        case QBXInstructionStringDraw:
        case QBXInstructionGradientDrawTwoPoint:
        case QBXInstructionGradientDrawRadial:
        case QBXInstructionGradientDrawAngle:
        case QBXInstructionImageDrawTiled:
        case QBXInstructionImageDrawSingle:
        case QBXInstructionPathMoveTo:
        case QBXInstructionPathAddLineTo:
        case QBXInstructionPathAddCurveTo:
        case QBXInstructionPathClose: return true;
        default:
            return (op >= QBXInstructionContextBeginTransparencyLayer && op <= QBXInstructionContextClipRect)
                   || op >= QBXInstructionParameterNumber;
        }
    }

    QBXBytes m_bytes;
    // May be null. The list belongs to the caller and must outlive the listing.
    const QStringList* m_names;
    quint64 m_cursor = 0;
    QStringList m_expressions;
    // One entry for each open Begin, so its length equals m_depth.
    QList<qsizetype> m_savedSizes;
    QString m_text;
    int m_depth = 0;
};

} // namespace

QBXParameterList QBXParameters(const QByteArray& program, platform::ColorSpace colorSpace)
{
    return ParameterWalk(program, colorSpace).run();
}

// Finds names without a stack: an instruction that looks up a resource is paired with the last
// string read before it. Since the walk passes through every branch, resources of code that a run
// would jump over are found too.
platform::OrderedSet<QString> QBXExternalResourceIdentifiers(const QByteArray& program)
{
    platform::OrderedSet<QString> names;
    const QBXBytes bytes(program);
    quint64 cursor = 0;
    QString remembered;
    bool haveRemembered = false;
    while (cursor < bytes.length) {
        const unsigned op = bytes.bytes[cursor++];
        switch (op) {
        case QBXInstructionMakeString:
            remembered = QBXReadString(bytes, cursor);
            haveRemembered = !QBXReadFailed(cursor);
            break;
        case QBXInstructionColorWithName:
        case QBXInstructionGradientWithName:
        case QBXInstructionShadowWithName:
        case QBXInstructionMakeImage:
        case QBXInstructionImageWithName:
            // A string is used up by the first lookup after it, so a second lookup without a new
            // string adds nothing. Other instructions in between leave the string remembered.
            if (haveRemembered)
                names.insert(remembered);
            haveRemembered = false;
            break;
        case QBXInstructionSymbolDraw:
            // The count is read to move the cursor past it. The symbol's key is the top operand of
            // this instruction, as in the listing, which is why the last string is the one to
            // take.
            QBXReadUInt32(bytes, cursor);
            // The symbol key starts with its package's name or ".".
            if (haveRemembered && !QBXReadFailed(cursor))
                names.insert(remembered.mid(1));
            haveRemembered = false;
            break;
        default:
            if (!QBXSkipInlineOperands(op, bytes, cursor)) {
                platform::logLine(QStringLiteral("unknown instruction: %1").arg(op));
                return names;
            }
            break;
        }
        // Ends the walk on a truncated operand; the names found until then are kept.
        if (QBXReadFailed(cursor))
            break;
    }
    return names;
}

// Expects the program to open with a number and two strings and returns the second string. Any
// other opening, or a truncated one, gives an empty name.
QString QBXCanvasName(const QByteArray& program)
{
    const QBXBytes bytes(program);
    quint64 cursor = 0;
    if (bytes.length == 0 || !isNumberInstruction(bytes.bytes[0]))
        return {};
    // The increment is complete before the function body runs, and the cursor is passed by
    // reference, so skipping starts just past the opcode.
    QBXSkipInlineOperands(bytes.bytes[cursor++], bytes, cursor);
    QString name;
    for (int k = 0; k < 2; ++k) {
        // Also catches a failed read of the number or of the first string, before the cursor is
        // used as an index; the second string is checked in the return.
        if (QBXReadFailed(cursor) || cursor >= bytes.length || bytes.bytes[cursor] != QBXInstructionMakeString)
            return {};
        ++cursor;
        name = QBXReadString(bytes, cursor);
    }
    return QBXReadFailed(cursor) ? QString() : name;
}

QString QBXPrettyPrint(const QByteArray& program, const QStringList* identifiers)
{
    return Listing(program, identifiers).run();
}

// Logs one line for each instruction up to and including the first Halt, or up to the first
// unknown or truncated one. Unlike the listing it follows no stack, so each instruction appears
// with its inline operand alone.
void QBXDisassembleInstruction(const QByteArray& program, const QStringList* identifiers)
{
    const QBXBytes bytes(program);
    quint64 cursor = 0;
    while (cursor < bytes.length) {
        const unsigned op = bytes.bytes[cursor++];
        QString operand;
        switch (op) {
        case QBXInstructionIdentifier:
        case QBXInstructionId:
        case QBXInstructionSet: {
            const quint32 index = QBXReadUInt32(bytes, cursor);
            // A known variable is shown by its name in quotes, which tells it apart from a bare
            // index.
            if (identifiers && index < quint32(identifiers->size()))
                operand = u'"' + identifiers->at(index) + u'"';
            else
                operand = QString::number(index);
            break;
        }
        case QBXInstructionComment:
        case QBXInstructionWarning:
        case QBXInstructionMakeString: operand = QBXReadString(bytes, cursor); break;
        default:
            // Instructions that are just skipped, such as jumps and enumerations, leave the
            // operand empty, so their line shows the name alone.
            if (isNumberInstruction(op))
                operand = fixed(readNumber(op, bytes, cursor));
            else if (!QBXSkipInlineOperands(op, bytes, cursor)) {
                platform::logLine(QStringLiteral("unknown instruction: %1").arg(op));
                return;
            }
            break;
        }
        if (QBXReadFailed(cursor)) {
            platform::logLine(QStringLiteral("%1: operand past the end of the program").arg(QBXInstructionName(op).name));
            return;
        }
        // The position is the cursor after the operands, where the next instruction starts: an
        // 8-bit number at the very beginning is logged with 0002. It is formatted on its own
        // first, so that the three texts are inserted in one pass and a percent sign in an operand
        // stays as it is.
        platform::logLine(QStringLiteral("| %1\t%2 %3")
                              .arg(QStringLiteral("%1").arg(cursor, 4, 10, QLatin1Char('0')),
                                   QBXInstructionName(op).name, operand));
        if (op == QBXInstructionHalt)
            return;
    }
}
