// The byte format of drawing programs: operands, the two number rules,
// strings, jump patching, builders, readers and archiving.

#include "QBXTestSupport.h"

#include "Quillbox/QBX/QBXParameter.h"

#include "foundation/ApplicationInfo.h"

#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

using namespace qbxtest;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a mistyped digit shortens the
// expected bytes instead of raising an error. Adjacent literals are joined before the call, which
// lets a test split one program by operand.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }
// Returns the array by value, so the bytes stay usable after a temporary fragment has gone. The
// pointer must not be null.
QByteArray bytesOf(const QBXBytecodePtr& b) { return b->data(); }

// Python checks need /usr/bin/python3; missing it skips, or fails under CI.
bool havePython(QString* why)
{
    // The reason in why is written only when the result is false.
    if (QFile::exists(QStringLiteral("/usr/bin/python3")))
        return true;
    *why = QStringLiteral("/usr/bin/python3 is missing");
    return false;
}

// This has to be a macro, because FAIL and GTEST_SKIP work by returning from the function they
// stand in. Use it directly in a test body, before any work. Under CI the FAIL returns first, so
// the skip is not reached.
#define REQUIRE_PYTHON()                                                       \
    do {                                                                       \
        QString why;                                                           \
        if (!havePython(&why)) {                                               \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))           \
                FAIL() << why.toStdString();                                   \
            GTEST_SKIP() << why.toStdString();                                 \
        }                                                                      \
    } while (0)

} // namespace

TEST(QBXBytecode, ByteExamples)
{
    // The count after the opcode is in bytes, not characters: two 4-byte units give 08000000.
    EXPECT_EQ(bytesOf(QBXBytecodeWithString(QBXInstructionMakeString, QStringLiteral("Hi"))),
              hex("3C080000004800000069000000"));
    // 1.5 is no whole number, so it is stored as hundredths in 16 bits: 150 is 0x0096, written 96
    // 00.
    EXPECT_EQ(bytesOf(QBXBytecodeWithNumber(1.5)), hex("169600"));
    EXPECT_EQ(bytesOf(QBXBytecodeWithNumber(7)), hex("1707"));
    EXPECT_EQ(bytesOf(QBXBytecodeWithIdentifierIndex(QBXInstructionId, 2)), hex("0502000000"));
    // A null string still carries its count, here zero, so a reader finds the same layout as for
    // any other text.
    EXPECT_EQ(bytesOf(QBXBytecodeWithString(QBXInstructionComment, QString())), hex("0A00000000"));
    EXPECT_EQ(bytesOf(QBXBytecodeWithCount(QBXInstructionMakeGradient, 3)), hex("8703000000"));
    // The jump distance is signed: -2 is FFFFFFFE in two's complement, stored low byte first.
    EXPECT_EQ(bytesOf(QBXBytecodeWithJump(QBXInstructionJump, -2)), hex("07FEFFFFFF"));
    EXPECT_EQ(bytesOf(QBXBytecodeWithByte(QBXInstructionEnumLineCap, 2)), hex("4A02"));
}

TEST(QBXBytecode, Header)
{
    // The application part is "Drawlume " and the build number the program reports.
    const QString app = QStringLiteral("Drawlume ") + DLBundleVersionString();
    // An empty version would make both sides of the comparison below equal "Drawlume " alone, and
    // the missing number would go unnoticed.
    EXPECT_FALSE(DLBundleVersionString().isEmpty());
    // The three operands are the number 0 (17 00), the application text and the caller's text.
    // They precede opcode 0C, which the instruction table lists with arity 3.
    const QByteArray expected = hex("1700") + bytesOf(QBXBytecodeWithString(QBXInstructionMakeString, app))
                                + bytesOf(QBXBytecodeWithString(QBXInstructionMakeString, QStringLiteral("Canvas")))
                                + hex("0C");
    EXPECT_EQ(bytesOf(QBXBytecodeHeader(QStringLiteral("Canvas"))), expected);
    // The header runs: it leaves nothing behind.
    testsupport::LogCapture log;
    auto context = scratchContext();
    // The appended 03 is Halt. The log capture is already in place at this point, so messages from
    // building the machine count as well as those from the run.
    QBXMachine m(bytesOf(QBXBytecodeHeader(QStringLiteral("Canvas"))) + hex("03"), arguments(*context));
    m.run();
    EXPECT_FALSE(m.stoppedOnFailure());
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST(QBXBytecode, BinaryDataAppendersAreLittleEndian)
{
    QBXBinaryData d;
    d.appendSignedInteger(-2);
    d.appendUnsignedInteger(0x01020304);
    d.appendNumberInt16(0x12345);  // low 16 bits
    d.appendNumberInt8(0x1FF);     // low 8 bits
    d.appendByte(0x2A);
    d.appendNumberFloat(1.0f);
    d.appendNumber(1.0);
    // The literal is split by append call. 0x12345 keeps 0x2345 and appears as 45 23, while 0x1FF
    // keeps FF; the wider value is cut, not clamped.
    EXPECT_EQ(d.data(), hex("FEFFFFFF" "04030201" "4523" "FF" "2A" "0000803F" "000000000000F03F"));
    QBXBinaryData e;
    // A named source is copied, so d can be appended twice and still compared afterwards.
    e.appendData(d);
    e.appendData(d);
    EXPECT_EQ(e.data(), d.data() + d.data());
}

// One input with its expected encoding. A negative places selects QBXBytecodeWithNumber, any other
// value the rounding builder. Null bytes mean the loop does not compare the result.
struct NumberCase {
    int places;  // -1: the exact rule
    double x;
    const char* bytes;
};

TEST(QBXBytecode, NumberRules)
{
    const float big = 1000000.0f;
    // These bytes come from the host's own memory, so they match the little-endian operand on a
    // little-endian machine.
    QByteArray floatBytes(reinterpret_cast<const char*>(&big), 4);
    const double pi180 = std::numbers::pi / 180;
    // The rounded rule first computes floor(x * 10^places + 0.5) / 10^places. With 2 places, 0.005
    // becomes floor(1.0) = 1 hundredth, but -0.005 becomes floor(0.0) = 0, so the two signs
    // differ. 126.996 rounds to 127 and then fits the byte form. 0.29 * 100 is slightly below 29
    // in double arithmetic, so the hundredths must be rounded, not truncated, to reach 0x1D. In
    // the exact rule 128 just misses the signed byte and becomes 12800, or 0x3200.
    const NumberCase cases[] = {
        // exact rule
        {-1, 0, "1700"},
        {-1, -0.0, "1700"},
        {-1, 127, "177F"},
        {-1, -128, "1780"},
        {-1, 128, "160032"},       // NumInt16 12800
        {-1, 0.01, "160100"},      // NumInt16 1
        {-1, 0.1, "160A00"},       // NumInt16 10
        {-1, 0.5, "163200"},       // NumInt16 50
        {-1, 327.67, "16FF7F"},    // NumInt16 32767
        {-1, -327.68, "160080"},   // NumInt16 -32768
        {-1, 327.68, nullptr},     // Num, checked below
        {-1, 1000000, nullptr},    // NumFloat, checked below
        // rounded rule, 2 places
        {2, 0.005, "160100"},
        {2, -0.005, "1700"},
        {2, 126.996, "177F"},
        {2, 0.29, "161D00"},
        {2, 326.994, "16BB7F"},    // 32699
        {2, 327, "16BC7F"},        // 32700 by the step-4 path
        {2, 400.25, nullptr},      // NumFloat 400.25
        {12, pi180, nullptr},      // Num 0.01745329252
    };
    for (const NumberCase& c : cases) {
        QBXBytecodePtr b = c.places < 0 ? QBXBytecodeWithNumber(c.x) : QBXBytecodeWithRoundedNumber(c.places, c.x);
        if (c.bytes) {
            // toHex gives lower-case digits, hence the lowering of the upper-case table text.
            EXPECT_EQ(b->data().toHex(), QByteArray(c.bytes).toLower()) << c.places << " " << c.x;
        }
    }
    QByteArray n32768;
    // 327.68 needs 32768 hundredths, one more than a signed 16-bit integer holds, and it has no
    // exact float, so only the 8-byte form is left.
    EXPECT_EQ(bytesOf(QBXBytecodeWithNumber(327.68)).at(0), char(QBXInstructionNum));
    // A million is far outside the hundredths range, but a float holds it exactly, so four bytes
    // are enough.
    EXPECT_EQ(bytesOf(QBXBytecodeWithNumber(1000000)), QByteArray(1, char(QBXInstructionNumFloat)) + floatBytes);

    const QByteArray f40025 = bytesOf(QBXBytecodeWithRoundedNumber(2, 400.25));
    // The size is asserted before the copy: one opcode byte and four operand bytes. A shorter
    // result would make memcpy read past the end.
    ASSERT_EQ(f40025.size(), 5);
    EXPECT_EQ(f40025.at(0), char(QBXInstructionNumFloat));
    float single;
    // The operand starts at offset 1 and is therefore not aligned for a float; memcpy avoids
    // reading through a misaligned pointer.
    std::memcpy(&single, f40025.constData() + 1, 4);
    EXPECT_EQ(single, 400.25f);

    const QByteArray radians = bytesOf(QBXBytecodeWithRoundedNumber(12, pi180));
    ASSERT_EQ(radians.size(), 9);
    EXPECT_EQ(radians.at(0), char(QBXInstructionNum));
    double stored;
    std::memcpy(&stored, radians.constData() + 1, 8);
    // The operand must hold the value rounded to 12 places, not the original quotient, so the
    // expectation repeats the rounding step.
    EXPECT_EQ(stored, std::floor(pi180 * 1e12 + 0.5) / 1e12);
    EXPECT_DOUBLE_EQ(stored, 0.01745329252);

    // The piece's own examples of the rounded rule.
    EXPECT_EQ(bytesOf(QBXBytecodeWithRoundedNumber(2, 1234.5)).at(0), char(QBXInstructionNumFloat));
    // Pi at 12 places needs more digits than a float carries, so it must stay a double even after
    // rounding.
    EXPECT_EQ(bytesOf(QBXBytecodeWithRoundedNumber(12, std::numbers::pi)).at(0), char(QBXInstructionNum));
}

TEST(QBXBytecode, NumberRulesForNonFiniteValues)
{
    // NaN compares unequal to everything, itself included, so no test for a shorter form can
    // succeed and the 8-byte form remains.
    EXPECT_EQ(bytesOf(QBXBytecodeWithNumber(std::nan(""))).at(0), char(QBXInstructionNum));
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity fails the integer ranges but is unchanged by conversion to float, so the comparison
    // with the single value holds and the 4-byte form is chosen.
    EXPECT_EQ(bytesOf(QBXBytecodeWithNumber(inf)).at(0), char(QBXInstructionNumFloat));
    EXPECT_EQ(bytesOf(QBXBytecodeWithNumber(-inf)).at(0), char(QBXInstructionNumFloat));
    EXPECT_EQ(bytesOf(QBXBytecodeWithRoundedNumber(2, inf)).at(0), char(QBXInstructionNumFloat));
    EXPECT_EQ(bytesOf(QBXBytecodeWithRoundedNumber(2, std::nan(""))).at(0), char(QBXInstructionNum));
}

// An independent reference written with Python's struct module decides the
// encoding of random values by both rules; the bytes must agree.
TEST(QBXBytecode, NumberRulesAgreeWithPythonStructReference)
{
    REQUIRE_PYTHON();
    // The fixed seed gives the same inputs on each run, so a mismatch can be reproduced.
    QRandomGenerator random(4040);
    struct Input {
        int places;
        double x;
    };
    std::vector<Input> inputs;
    // Six choices of places and five kinds of value share no common factor, so the 600 rounds go
    // through all 30 pairings 20 times each.
    const int placesChoices[] = {-1, 1, 2, 3, 5, 12};
    for (int i = 0; i < 600; ++i) {
        const int places = placesChoices[i % 6];
        double x;
        switch (i % 5) {
        case 0: x = (random.generateDouble() - 0.5) * 300; break;                     // around the 8/16-bit ranges
        // These values reach about 350 in either direction, so they fall on both sides of the
        // 16-bit limit near 327.67.
        case 1: x = std::round((random.generateDouble() - 0.5) * 70000) / 100; break;  // hundredths
        case 2: x = (random.generateDouble() - 0.5) * 2e6; break;
        case 3: x = double(float((random.generateDouble() - 0.5) * 5000)); break;     // single-exact
        // Whole numbers up to about 150 in size fall on both sides of the signed-byte range.
        default: x = std::round((random.generateDouble() - 0.5) * 300); break;
        }
        inputs.push_back({places, x});
    }
    // Both functions try the short forms first; opcodes 23, 22, 21 and 20 carry a byte, 16-bit
    // hundredths, a float and a double. The rounded rule accepts a float that agrees at two more
    // places than asked for, even if it is not exact. For 400.1 at 2 places, the float is about
    // 400.100006; at 4 places both round to 400.1, so the float is used, while the exact rule
    // needs a double. The script prints one hex line per input, in input order, which the
    // comparison by index relies on.
    QByteArray script = R"(
import struct, math, sys
def i8(x): return -128 <= x <= 127 and x == float(int(x))
def i16(y): return -32768 <= y <= 32767 and y == float(int(y))
def f32(x): return struct.unpack('<f', struct.pack('<f', x))[0]
def exact(x):
    if i8(x): return struct.pack('<Bb', 23, int(x))
    y = 100 * x
    if i16(y): return struct.pack('<Bh', 22, int(y))
    if f32(x) == x: return struct.pack('<Bf', 21, x)
    return struct.pack('<Bd', 20, x)
def rounded(n, x):
    p = 10.0 ** n
    v = math.floor(x * p + 0.5) / p
    if i8(v): return struct.pack('<Bb', 23, int(v))
    if n <= 2 and abs(v) < 327:
        r = v * 100
        return struct.pack('<Bh', 22, int(math.copysign(math.floor(abs(r) + 0.5), r)))
    if i16(v * 100): return struct.pack('<Bh', 22, int(v * 100))
    g = 10.0 ** (n + 2)
    s = f32(v)
    if math.floor(v * g + 0.5) / g == math.floor(s * g + 0.5) / g: return struct.pack('<Bf', 21, s)
    return struct.pack('<Bd', 20, v)
for line in sys.stdin.read().split('\n'):
    if not line: continue
    n, x = line.split(' ')
    n = int(n); x = float.fromhex(x)
    print((exact(x) if n < 0 else rounded(n, x)).hex())
)";
    QByteArray data;
    for (const Input& in : inputs) {
        char text[64];
        // The %a format writes the double in hexadecimal without loss, and float.fromhex restores
        // the same value. A shortened decimal could move an input across a boundary between two
        // forms.
        std::snprintf(text, sizeof text, "%a", in.x);
        data += QByteArray::number(in.places) + ' ' + text + '\n';
    }
    QByteArray out;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script)},
                                      &out, data),
              0);
    // Trimming drops the last newline, which would otherwise add an empty entry and break the
    // count check below.
    const QList<QByteArray> lines = out.trimmed().split('\n');
    ASSERT_EQ(size_t(lines.size()), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        const Input& in = inputs[i];
        QBXBytecodePtr b = in.places < 0 ? QBXBytecodeWithNumber(in.x) : QBXBytecodeWithRoundedNumber(in.places, in.x);
        EXPECT_EQ(b->data().toHex(), lines[qsizetype(i)]) << in.places << " " << in.x;
    }
}

TEST(QBXBytecode, StringsAreUTF32LittleEndian)
{
    // An emoji outside the basic plane is one 4-byte unit.
    const QString emoji = QString::fromUtf8("a\xF0\x9F\x98\x80");
    const QByteArray b = bytesOf(QBXBytecodeWithString(QBXInstructionMakeString, emoji));
    // The emoji takes two UTF-16 units in the QString but one unit here, U+1F600, so the count is
    // 8 rather than 12.
    EXPECT_EQ(b, hex("3C" "08000000" "61000000" "00F60100"));

    // An unpaired surrogate still gives a well-formed operand, with U+FFFD.
    QString broken;
    broken.append(QChar(u'x'));
    broken.append(QChar(char16_t(0xD800)));
    broken.append(QChar(char16_t(0xDC00)));  // a lone low surrogate after a lone high one is a pair...
    QString lone;
    lone.append(QChar(char16_t(0xDC00)));
    lone.append(QChar(u'y'));
    lone.append(QChar(char16_t(0xD83D)));
    const QByteArray l = bytesOf(QBXBytecodeWithString(QBXInstructionWarning, lone));
    // A low surrogate with nothing before it and a high one with nothing after it are replaced one
    // for one, so the count stays at three units.
    EXPECT_EQ(l, hex("0B" "0C000000" "FDFF0000" "79000000" "FDFF0000"));
    // D800 followed by DC00 decodes to U+10000, so this text has two units and no replacement
    // character.
    EXPECT_EQ(bytesOf(QBXBytecodeWithString(QBXInstructionWarning, broken)), hex("0B" "08000000" "78000000" "00000100"));

    // Reading gives the text back.
    quint64 cursor = 1;
    const QByteArray e = bytesOf(QBXBytecodeWithString(QBXInstructionMakeString, emoji));
    // The cursor starts at 1 because the reader expects the count, not the opcode. Afterwards it
    // stands just behind the last unit.
    EXPECT_EQ(QBXReadString(QBXBytes(e), cursor), emoji);
    EXPECT_EQ(cursor, quint64(e.size()));

    // Units that are no scalar value (above U+10FFFF, a surrogate) and a
    // tail short of a unit read as U+FFFD.
    const QByteArray odd = hex("00001100" "00D80000" "41000000" "4200");
    const QString read = QBXStringFromUTF32LE(odd.constData(), quint64(odd.size()));
    // 0x110000 is one past the last code point and 0xD800 is a surrogate. The two leftover bytes
    // 42 00 give one replacement character instead of being dropped or read as B.
    EXPECT_EQ(read, QStringLiteral("\uFFFD\uFFFDA\uFFFD"));
    EXPECT_TRUE(QBXStringFromUTF32LE(nullptr, 0).isEmpty());
}

TEST(QBXBytecode, ReadersNeverPassTheEnd)
{
    const QByteArray bytes = hex("0102030405");
    const QBXBytes b(bytes);
    quint64 cursor = 0;
    EXPECT_EQ(QBXReadUInt32(b, cursor), 0x04030201u);
    EXPECT_EQ(cursor, 4u);
    // The cursor is at 4 of 5 bytes and the read needs two. The reader returns 0 and records the
    // failure in the cursor itself.
    EXPECT_EQ(QBXReadInt16(b, cursor), 0.0);  // one byte left
    EXPECT_TRUE(QBXReadFailed(cursor));
    // The last byte, 05, was never consumed, yet this read fails too. Callers can thus read
    // several operands and check once at the end.
    EXPECT_EQ(QBXReadByte(b, cursor), 0u);    // failure is sticky
    EXPECT_TRUE(QBXReadFailed(cursor));

    struct Case {
        const char* bytes;
        quint64 start;
    };
    // Count larger than what is left, a count of 2^32−1, a cut count.
    const Case strings[] = {{"08000000480000", 0}, {"FFFFFFFF", 0}, {"0800", 0}, {"", 0}};
    for (const Case& c : strings) {
        const QByteArray s = hex(c.bytes);
        quint64 at = c.start;
        // A string with a count of zero is also empty, so the return value alone does not show an
        // error; the cursor has to be checked.
        EXPECT_TRUE(QBXReadString(QBXBytes(s), at).isEmpty());
        EXPECT_TRUE(QBXReadFailed(at)) << c.bytes;
    }
    char out[4] = {};
    // Assigning a new position clears the earlier failure, since the cursor is what carries it.
    // Two bytes are left from here, so a request for four is refused.
    cursor = 3;
    EXPECT_FALSE(QBXReadBytes(b, cursor, out, 4));
    // From offset 1 exactly four bytes remain; a read that ends flush with the data is allowed.
    cursor = 1;
    EXPECT_TRUE(QBXReadBytes(b, cursor, out, 4));
    EXPECT_EQ(QByteArray(out, 4), hex("02030405"));

    // Signed readers.
    const QByteArray s = hex("FF" "FEFF" "FEFFFFFF" "0000C03F" "000000000000F8BF");
    quint64 c = 0;
    EXPECT_EQ(QBXReadInt8(QBXBytes(s), c), -1.0);
    // The 16-bit reader gives the raw integer, -2, not a number of hundredths scaled down to
    // -0.02.
    EXPECT_EQ(QBXReadInt16(QBXBytes(s), c), -2.0);
    EXPECT_EQ(QBXReadInt32(QBXBytes(s), c), -2);
    EXPECT_EQ(QBXReadFloat(QBXBytes(s), c), 1.5);
    EXPECT_EQ(QBXReadDouble(QBXBytes(s), c), -1.5);
    // The widths 1, 2, 4, 4 and 8 add up to all 19 bytes, so no reader took too much or too
    // little.
    EXPECT_EQ(c, quint64(s.size()));
}

TEST(QBXBytecode, Builders)
{
    auto a = QBXBytecodeWithNumber(1);
    auto b = QBXBytecodeWithNumber(2);
    const QByteArray aBefore = a->data();
    EXPECT_EQ(bytesOf(QBXBytecodeWithInstruction(QBXInstructionHalt)), hex("03"));
    // Operands come before the instruction that uses them: 17 01 pushes the number, then 1E
    // negates it.
    EXPECT_EQ(bytesOf(QBXBytecodeWithOperand(QBXInstructionUnaryMinus, a)), hex("17011E"));
    EXPECT_EQ(bytesOf(QBXBytecodeWithTwoOperands(QBXInstructionSub, a, b)), hex("170117021A"));
    EXPECT_EQ(bytesOf(QBXBytecodeWithOperands(QBXInstructionAdd, {a, b, a})), hex("17011702170119"));
    // The list ends at its first null fragment.
    EXPECT_EQ(bytesOf(QBXBytecodeWithOperands(QBXInstructionAdd, {a, nullptr, b})), hex("170119"));
    // With a null in first place only the opcode is left. The builder does not compare the number
    // of operands with the instruction's arity.
    EXPECT_EQ(bytesOf(QBXBytecodeWithOperands(QBXInstructionAdd, {nullptr, b})), hex("19"));
    EXPECT_EQ(bytesOf(QBXBytecodeByJoining({a, b, a})), hex("170117021701"));
    EXPECT_EQ(a->data(), aBefore);  // fragments stay unchanged
    EXPECT_EQ(QBXBytecode::bytecode()->length(), 0u);
}

TEST(QBXBytecode, FragmentsMadeForAJoinGiveTheirBytesUpAndHeldOnesStay)
{
    // Fragments made for the call may hand their bytes over (in front of or
    // behind what is there); the program is the same as when copied, and a
    // fragment anybody else holds is never changed.
    const auto big = [] { return QBXBytecodeWithString(QBXInstructionMakeString, QStringLiteral("large text")); };
    const QByteArray bigBytes = big()->data();
    const QByteArray one = QBXBytecodeWithNumber(1)->data();
    // This second owner outlives the calls below, so its bytes must be copied on each use.
    const auto held = big();

    EXPECT_EQ(QBXBytecodeWithOperands(QBXInstructionStringDraw, {big(), QBXBytecodeWithNumber(1)})->data(),
              bigBytes + one + QByteArray(1, char(QBXInstructionStringDraw)));
    EXPECT_EQ(QBXBytecodeWithOperands(QBXInstructionStringDraw, {QBXBytecodeWithNumber(1), big()})->data(),
              one + bigBytes + QByteArray(1, char(QBXInstructionStringDraw)));
    EXPECT_EQ(QBXBytecodeWithOperands(QBXInstructionStringDraw, {held, QBXBytecodeWithNumber(1)})->data(),
              bigBytes + one + QByteArray(1, char(QBXInstructionStringDraw)));
    EXPECT_EQ(QBXBytecodeByJoining({QBXBytecodeWithNumber(1), big(), held})->data(), one + bigBytes + bigBytes);
    // The vector is the only owner of its second fragment, yet the caller can still read it
    // afterwards. Passing a named vector must therefore leave its elements whole.
    const std::vector<QBXBytecodePtr> named{held, QBXBytecodeWithNumber(1)};
    EXPECT_EQ(QBXBytecodeByJoining(named)->data(), bigBytes + one);
    EXPECT_EQ(named[1]->data(), one);

    auto program = QBXBytecodeWithNumber(1);
    QBXAppendFragment(*program, big());
    QBXAppendFragment(*program, held);
    auto moved = big();
    // Both pointers refer to one fragment, so moving one of them into the call does not make its
    // bytes free to take.
    auto alsoHeld = moved;
    QBXAppendFragment(*program, std::move(moved));
    EXPECT_EQ(program->data(), one + bigBytes + bigBytes + bigBytes);
    EXPECT_EQ(held->data(), bigBytes);
    EXPECT_EQ(alsoHeld->data(), bigBytes);

    // The bytes taken by a shorter program leave the taker with both, in order.
    QBXBinaryData front;
    front.setData(hex("0102"));
    QBXBinaryData back;
    back.setData(hex("030405"));
    // The source has three bytes and the target two, so this is the case where the longer array
    // may be kept and the shorter put in front.
    front.appendData(std::move(back));
    EXPECT_EQ(front.data(), hex("0102030405"));
    EXPECT_TRUE(back.data().isEmpty());
    // Bytes another array shares are copied, never changed.
    const QByteArray shared = hex("060708");
    QBXBinaryData shorter;
    shorter.setData(hex("05"));
    // The emptied object is filled again and now refers to bytes that shared also holds. The
    // target has one byte against three, the same shape as above, but this time taking them over
    // must not alter shared.
    back.setData(shared);
    shorter.appendData(std::move(back));
    EXPECT_EQ(shorter.data(), hex("05060708"));
    EXPECT_EQ(shared, hex("060708"));
}

TEST(QBXBytecode, JumpPatching)
{
    // A label right after a jump at offset 0 of a 5-byte program: delta 0.
    auto p = QBXBytecodeWithJump(QBXInstructionJump, 1234);
    // The label is the offset just behind the jump, so the distance is program length minus label:
    // 5 - 5 = 0. The placeholder 1234 is overwritten.
    QBXUpdateJumpAtLabelToJumpToTheEndOfByteCode(*p, 5);
    EXPECT_EQ(p->data(), hex("0700000000"));

    // The group visitor's shape: condition, JumpIfNo, block; the jump skips the block.
    auto program = QBXBytecodeByJoining({QBXBytecodeWithInstruction(QBXInstructionNo),
                                         QBXBytecodeWithJump(QBXInstructionJumpIfNo, 0)});
    // The label must be taken before the block is appended: 1 byte of condition plus 5 of jump
    // gives 6.
    const qint32 label = qint32(program->length());
    program->appendData(*QBXBytecodeWithNumber(3));
    program->appendInstruction(QBXInstructionSet);
    program->appendUnsignedInteger(0);
    QBXUpdateJumpAtLabelToJumpToTheEndOfByteCode(*program, label);
    // The block is 2 + 1 + 4 = 7 bytes, so the length is 13 and the patched distance 13 - 6 = 7.
    EXPECT_EQ(program->data(), hex("33" "0807000000" "1703" "0600000000"));

    // Anything but a jump before the label is a programming error.
    auto notJump = QBXBytecodeWithIdentifierIndex(QBXInstructionId, 1);
    // The patcher looks at the opcode five bytes before the label, here offset 0, and finds Id.
    // Its operand has the same width as a jump's, so without the check an identifier index would
    // be overwritten.
    EXPECT_THROW(QBXUpdateJumpAtLabelToJumpToTheEndOfByteCode(*notJump, 5), platform::PreconditionFailure);
    try {
        QBXUpdateJumpAtLabelToJumpToTheEndOfByteCode(*notJump, 5);
    } catch (const platform::PreconditionFailure& e) {
        EXPECT_TRUE(e.condition().contains(
            QStringLiteral("instruction == QBXInstructionJump || instruction == QBXInstructionJumpIfNo")));
    }
    // A label of 2 leaves no room for a 5-byte jump in front of it, and 99 lies beyond the 5-byte
    // program.
    EXPECT_THROW(QBXUpdateJumpAtLabelToJumpToTheEndOfByteCode(*notJump, 2), platform::PreconditionFailure);
    EXPECT_THROW(QBXUpdateJumpAtLabelToJumpToTheEndOfByteCode(*notJump, 99), platform::PreconditionFailure);
}

TEST(QBXBytecode, ArchiveHoldsOnlyTheBytes)
{
    auto program = QBXBytecodeByJoining({QBXBytecodeWithString(QBXInstructionMakeString, QStringLiteral("Hi")),
                                         QBXBytecodeWithInstruction(QBXInstructionHalt)});
    // The names are set only to show below that they do not survive archiving; code that needs
    // them after unarchiving has to supply them again.
    program->setIdentifiers({QStringLiteral("a"), QStringLiteral("b")});
    program->setIdentifierIndexes({{QStringLiteral("a"), 0}, {QStringLiteral("b"), 1}});
    QString error;
    const QByteArray archive = platform::KeyedArchiver::archivedDataWithRootObject(program, &error);
    ASSERT_FALSE(archive.isEmpty()) << error.toStdString();
    // The cast gives null if the archive yields an object of another class, which the assertion
    // below catches before the pointer is used.
    auto back = std::dynamic_pointer_cast<QBXBytecode>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("QBXBytecode"), archive, &error));
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->data(), program->data());
    EXPECT_TRUE(back->identifiers().isEmpty());
    EXPECT_TRUE(back->identifierIndexes().isEmpty());

    auto plain = QBXBinaryData::binaryData();
    plain->appendByte(3);
    // QBXBinaryData is archived under its own class name, so it is asked for by that name and not
    // as a program.
    auto plainBack = std::dynamic_pointer_cast<QBXBinaryData>(platform::KeyedUnarchiver::unarchivedObjectOfClass(
        QStringLiteral("QBXBinaryData"), platform::KeyedArchiver::archivedDataWithRootObject(plain), &error));
    ASSERT_TRUE(plainBack);
    EXPECT_EQ(plainBack->data(), hex("03"));
}

// Python's plistlib reads the archive: one object of class QBXBytecode whose
// only key besides "$class" is "data", holding exactly the program's bytes.
TEST(QBXBytecode, ArchiveReadsBackThroughPlistlib)
{
    REQUIRE_PYTHON();
    auto program = QBXBytecodeByJoining({QBXBytecodeWithNumber(1.5), QBXBytecodeWithInstruction(QBXInstructionHalt)});
    // This name is a marker: the script searches the whole property list for it, not just the root
    // object.
    program->setIdentifiers({QStringLiteral("secretName")});
    const QByteArray archive = platform::KeyedArchiver::archivedDataWithRootObject(program);
    // The script follows the UID references by hand, starting from the root entry. The bytes may
    // be stored inline or as a separate object, and both are accepted. Joining all keys but the
    // class into one text makes an additional archived field change the first output line.
    const QByteArray script = R"(
import plistlib, sys
p = plistlib.loads(sys.stdin.buffer.read())
objs = p['$objects']
root = objs[p['$top']['root'].data]
keys = sorted(k for k in root if k != '$class')
cls = objs[root['$class'].data]['$classname']
data = root['data']
if isinstance(data, plistlib.UID): data = objs[data.data]
print(cls, ','.join(keys), data.hex())
print('secretName' in repr(p))
)";
    QByteArray out;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script)},
                                      &out, archive),
              0);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "QBXBytecode data " + program->data().toHex());
    EXPECT_EQ(lines[1], "False");
}

TEST(QBXParameter, DescriptionAndFields)
{
    auto p = QBXParameter::parameterWithType(QBXInstructionParameterNumber, platform::Value(2.5), platform::Value(0.0),
                                             platform::Value(10.0), QStringLiteral("Width"), QStringLiteral("width"));
    EXPECT_EQ(p->type(), QBXInstructionParameterNumber);
    EXPECT_EQ(p->min().toDouble(), 0.0);
    EXPECT_EQ(p->max().toDouble(), 10.0);
    EXPECT_EQ(p->name(), QStringLiteral("Width"));
    // The text is built from the last argument, width, not from the display name Width. 220 is the
    // decimal code of the number parameter, and 2.5 is its first value.
    EXPECT_EQ(p->description(), QStringLiteral("Parameter (width 220 2.5)"));
    auto q = QBXParameter::parameterWithType(QBXInstructionParameterColor, platform::Value(), platform::Value(),
                                             platform::Value(), QStringLiteral("Fill"), QStringLiteral("fill"));
    // A missing bound stays null and does not turn into 0, so it can be told apart from a real
    // minimum of zero.
    EXPECT_TRUE(q->min().isNull());
}

TEST(QBXInstruction, Names)
{
    struct Case {
        unsigned code;
        const char* name;
        int arity;
    };
    // Unassigned codes report arity -1, because 0 is a valid arity, as for Halt or Comment. 232 is
    // the code just behind ParameterImage, and 255 is the largest a byte can hold.
    const Case cases[] = {
        {0, "UNKNOWN INSTRUCTION", -1},   {14, "UNKNOWN INSTRUCTION", -1}, {255, "UNKNOWN INSTRUCTION", -1},
        {49, "UNKNOWN INSTRUCTION", -1},  {232, "UNKNOWN INSTRUCTION", -1}, {12, "// Version", 3},
        {64, "StringDraw", 5},            {129, "ColorAccessAlpha", 1},     {201, "ContextSetLineDash", 3},
        {10, "Comment", 0},               {11, "Warning", 0},               {13, "SymbolDraw", 3},
        {135, "MakeGradient", 0},         {181, "PathDrawFill", 1},         {220, "ParameterNumber", 6},
        {231, "ParameterImage", 4},       {3, "Halt", 0},
    };
    for (const Case& c : cases) {
        const QBXInstructionInfo info = QBXInstructionName(c.code);
        EXPECT_EQ(info.name, QString::fromLatin1(c.name)) << c.code;
        EXPECT_EQ(info.arity, c.arity) << c.code;
    }
    int defined = 0;
    for (unsigned code = 0; code < 256; ++code)
        defined += QBXIsInstruction(code);
    // Adding or removing an instruction changes this total, so the number must be updated together
    // with the instruction set.
    EXPECT_EQ(defined, 175);
}
