// The value instructions: each case is a small program whose last value is
// compared with what the instruction must leave.

#include "QBXTestSupport.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

using namespace qbxtest;

namespace {

// Runs the program up to its final Halt and hands the only item left to `check`.
void withResult(const QByteArray& program, const std::function<void(const QBXStackItem&)>& check,
                const char* name)
{
    // The arguments keep a pointer to this context, so it is declared before the machine and
    // destroyed after it.
    auto context = scratchContext();
    // The Halt gives the machine an instruction to stand before once the program is done, so its
    // stack can be read while it is still unfinished.
    QBXMachine m(program + QByteArray(1, char(QBXInstructionHalt)), arguments(*context));
    // The Halt starts right after the program, so its offset is the program's size.
    stepTo(m, quint64(program.size()));
    // A finished machine means the program ended before its Halt was reached. ASSERT leaves just
    // this helper: `check` is skipped, and a caller that loops goes on with its next case.
    ASSERT_FALSE(m.isFinished()) << name;
    // top() is the index of the topmost item, so 0 means exactly one item. An operand left behind
    // by an instruction fails here even if the result on top is right.
    ASSERT_EQ(m.top(), 0) << name;
    check(m.stackItem(0));
}

// The case writes its instructions through `build`, so operands can use whichever encoding it
// needs.
struct NumCase {
    const char* name;
    std::function<void(Program&)> build;
    double expected;  // NaN: expect NaN
};

struct BoolCase {
    const char* name;
    std::function<void(Program&)> build;
    bool expected;
};

// Cases write these with exactDouble, which stores the double as it stands.
const double kNaN = std::nan("");
const double kInfinity = std::numeric_limits<double>::infinity();

} // namespace

// The raw cases fix the encodings: NumInt16 is little-endian and counts hundredths, so 150 is read
// as 1.5 and -32768 as -327.68, while NumInt8 is a signed whole number. StringAccessLength counts
// UTF-16 units: "a" is one and the emoji after it is a surrogate pair, which makes 3.
TEST(QBXValueInstructions, Numbers)
{
    // Mod and Frac keep the sign of the number they are given: -7 mod 3 is -1 and the fraction of
    // -1.25 is -0.25. Round takes halves away from zero. Min and Max return the other operand when
    // one is NaN. For rectangles, Access reads the stored field and Get reads the standardized
    // rectangle: with x 0 and width -10, RectAccessWidth gives -10, but RectGetWidth gives 10,
    // RectGetMinX -10 and RectGetMaxX 0.
    const NumCase cases[] = {
        {"NumInt16 -32768", [](Program& p) { p.raw(QByteArray::fromHex("160080")); }, -327.68},
        {"NumInt16 150", [](Program& p) { p.raw(QByteArray::fromHex("169600")); }, 1.5},
        {"NumInt8 -1", [](Program& p) { p.raw(QByteArray::fromHex("17FF")); }, -1},
        {"NumFloat", [](Program& p) { p.raw(QByteArray::fromHex("150000C03F")); }, 1.5},
        {"Num", [](Program& p) { p.exactDouble(0.1); }, 0.1},
        {"Add", [](Program& p) { p.num(2).num(3).op(QBXInstructionAdd); }, 5},
        {"Sub", [](Program& p) { p.num(5).num(3).op(QBXInstructionSub); }, 2},
        {"Mul", [](Program& p) { p.num(4).num(2.5).op(QBXInstructionMul); }, 10},
        {"Div", [](Program& p) { p.num(1).num(4).op(QBXInstructionDiv); }, 0.25},
        {"Div by 0", [](Program& p) { p.num(1).num(0).op(QBXInstructionDiv); }, kInfinity},
        {"Mod -7 3", [](Program& p) { p.num(-7).num(3).op(QBXInstructionMod); }, -1},
        {"UnaryMinus", [](Program& p) { p.num(3).op(QBXInstructionUnaryMinus); }, -3},
        {"Min", [](Program& p) { p.num(3).num(2).op(QBXInstructionMin); }, 2},
        {"Min NaN first gives b", [](Program& p) { p.exactDouble(kNaN).num(2).op(QBXInstructionMin); }, 2},
        {"Max", [](Program& p) { p.num(3).num(2).op(QBXInstructionMax); }, 3},
        {"Max NaN second gives a", [](Program& p) { p.num(3).exactDouble(kNaN).op(QBXInstructionMax); }, 3},
        {"Floor", [](Program& p) { p.num(-1.5).op(QBXInstructionFloor); }, -2},
        {"Ceil", [](Program& p) { p.num(-1.5).op(QBXInstructionCeil); }, -1},
        {"Round 2.5", [](Program& p) { p.num(2.5).op(QBXInstructionRound); }, 3},
        {"Round -2.5", [](Program& p) { p.num(-2.5).op(QBXInstructionRound); }, -3},
        {"Frac 3.75", [](Program& p) { p.num(3.75).op(QBXInstructionFrac); }, 0.75},
        {"Frac -1.25", [](Program& p) { p.num(-1.25).op(QBXInstructionFrac); }, -0.25},
        {"Sin", [](Program& p) { p.num(0).op(QBXInstructionSin); }, 0},
        {"Cos", [](Program& p) { p.num(0).op(QBXInstructionCos); }, 1},
        {"Tan", [](Program& p) { p.num(0).op(QBXInstructionTan); }, 0},
        {"Sqrt", [](Program& p) { p.num(2.25).op(QBXInstructionSqrt); }, 1.5},
        {"Sqrt -1", [](Program& p) { p.num(-1).op(QBXInstructionSqrt); }, kNaN},
        {"Asin", [](Program& p) { p.num(1).op(QBXInstructionAsin); }, std::numbers::pi / 2},
        {"Acos", [](Program& p) { p.num(1).op(QBXInstructionAcos); }, 0},
        {"Atan2 1 0", [](Program& p) { p.num(1).num(0).op(QBXInstructionAtan2); }, std::numbers::pi / 2},
        {"Abs", [](Program& p) { p.num(-4).op(QBXInstructionAbs); }, 4},
        {"Log", [](Program& p) { p.num(1).op(QBXInstructionLog); }, 0},
        {"Log2", [](Program& p) { p.num(8).op(QBXInstructionLog2); }, 3},
        {"Log10", [](Program& p) { p.num(100).op(QBXInstructionLog10); }, 2},
        {"Pow", [](Program& p) { p.num(2).num(10).op(QBXInstructionPow); }, 1024},
        {"StringAccessLength (UTF-16 units)",
         [](Program& p) { p.string(QString::fromUtf8("a\xF0\x9F\x98\x80")).op(QBXInstructionStringAccessLength); }, 3},
        {"PointAccessY", [](Program& p) { p.point(1, 2).op(QBXInstructionPointAccessY); }, 2},
        {"SizeAccessWidth", [](Program& p) { p.size(3, 4).op(QBXInstructionSizeAccessWidth); }, 3},
        {"RectAccessWidth", [](Program& p) { p.rect(0, 0, -10, 5).op(QBXInstructionRectAccessWidth); }, -10},
        {"RectGetWidth", [](Program& p) { p.rect(0, 0, -10, 5).op(QBXInstructionRectGetWidth); }, 10},
        {"RectGetMinX", [](Program& p) { p.rect(0, 0, -10, 5).op(QBXInstructionRectGetMinX); }, -10},
        {"RectGetMaxX", [](Program& p) { p.rect(0, 0, -10, 5).op(QBXInstructionRectGetMaxX); }, 0},
        {"RectGetMidY", [](Program& p) { p.rect(0, 2, 4, 6).op(QBXInstructionRectGetMidY); }, 5},
        {"RectAccessY", [](Program& p) { p.rect(1, 2, 3, 4).op(QBXInstructionRectAccessY); }, 2},
        {"RectGetHeight", [](Program& p) { p.rect(1, 2, 3, -4).op(QBXInstructionRectGetHeight); }, 4},
        {"RectGetMinY", [](Program& p) { p.rect(1, 2, 3, -4).op(QBXInstructionRectGetMinY); }, -2},
        {"RectGetMaxY", [](Program& p) { p.rect(1, 2, 3, -4).op(QBXInstructionRectGetMaxY); }, 2},
        {"RectGetMidX", [](Program& p) { p.rect(1, 2, 3, 4).op(QBXInstructionRectGetMidX); }, 2.5},
        {"RectAccessHeight", [](Program& p) { p.rect(1, 2, 3, 4).op(QBXInstructionRectAccessHeight); }, 4},
        {"RectAccessX", [](Program& p) { p.rect(1, 2, 3, 4).op(QBXInstructionRectAccessX); }, 1},
    };
    for (const NumCase& c : cases) {
        Program p;
        c.build(p);
        withResult(p.bytes(), [&](const QBXStackItem& item) {
            // The type comes first, since num() means something just for a number item.
            ASSERT_EQ(item.itemType, QBXStackItemTypeNum) << c.name;
            // NaN is unequal to itself, so an equality check could not pass for these cases.
            if (std::isnan(c.expected))
                EXPECT_TRUE(std::isnan(item.num())) << c.name;
            else
                EXPECT_DOUBLE_EQ(item.num(), c.expected) << c.name;
        }, c.name);
    }
    // UnaryMinus flips the sign bit of 0.
    Program z;
    // A separate check because 0 and -0 compare equal. Computing 0 - x instead of flipping the
    // sign would give +0 and go unnoticed among the cases above.
    z.num(0).op(QBXInstructionUnaryMinus);
    withResult(z.bytes(), [](const QBXStackItem& item) { EXPECT_TRUE(std::signbit(item.num())); }, "-0");
}

// Comparisons with NaN are false, MoreOrEq included, so it cannot be built as the negation of
// Less. EqualNums is exact: 1 and 1.0000001 differ, and 0.1 written by num() must decode to the
// very same double as the full encoding.
TEST(QBXValueInstructions, Booleans)
{
    // Rectangles are compared by the area they cover: x 0 with width -10 equals x -10 with width
    // 10. Intersection needs a shared area, so rectangles that meet at the edge x = 10 do not
    // intersect, nor does one of zero width that lies inside the other.
    const BoolCase cases[] = {
        {"Yes", [](Program& p) { p.op(QBXInstructionYes); }, true},
        {"Not Yes", [](Program& p) { p.op(QBXInstructionYes).op(QBXInstructionNot); }, false},
        {"Or No Yes", [](Program& p) { p.op(QBXInstructionNo).op(QBXInstructionYes).op(QBXInstructionOr); }, true},
        {"Or No No", [](Program& p) { p.op(QBXInstructionNo).op(QBXInstructionNo).op(QBXInstructionOr); }, false},
        {"And Yes No", [](Program& p) { p.op(QBXInstructionYes).op(QBXInstructionNo).op(QBXInstructionAnd); }, false},
        {"And Yes Yes", [](Program& p) { p.op(QBXInstructionYes).op(QBXInstructionYes).op(QBXInstructionAnd); }, true},
        {"EqualBools", [](Program& p) { p.op(QBXInstructionNo).op(QBXInstructionNo).op(QBXInstructionEqualBools); },
         true},
        {"EqualNums", [](Program& p) { p.num(0.1).exactDouble(0.1).op(QBXInstructionEqualNums); }, true},
        {"EqualNums no tolerance", [](Program& p) { p.num(1).exactDouble(1.0000001).op(QBXInstructionEqualNums); },
         false},
        {"Less", [](Program& p) { p.num(1).num(2).op(QBXInstructionLess); }, true},
        {"LessOrEq", [](Program& p) { p.num(2).num(2).op(QBXInstructionLessOrEq); }, true},
        {"More", [](Program& p) { p.num(2).num(2).op(QBXInstructionMore); }, false},
        {"MoreOrEq", [](Program& p) { p.num(3).num(2).op(QBXInstructionMoreOrEq); }, true},
        {"Less NaN", [](Program& p) { p.exactDouble(kNaN).num(2).op(QBXInstructionLess); }, false},
        {"MoreOrEq NaN", [](Program& p) { p.exactDouble(kNaN).num(2).op(QBXInstructionMoreOrEq); }, false},
        {"EqualNums NaN", [](Program& p) { p.exactDouble(kNaN).exactDouble(kNaN).op(QBXInstructionEqualNums); }, false},
        {"EqualStrings", [](Program& p) { p.string(QStringLiteral("ab")).string(QStringLiteral("ab")).op(QBXInstructionEqualStrings); },
         true},
        {"EqualStrings differ", [](Program& p) { p.string(QStringLiteral("ab")).string(QStringLiteral("aB")).op(QBXInstructionEqualStrings); },
         false},
        {"EqualPoints", [](Program& p) { p.point(1, 2).point(1, 2).op(QBXInstructionEqualPoints); }, true},
        {"EqualSizes", [](Program& p) { p.size(1, 2).size(2, 1).op(QBXInstructionEqualSizes); }, false},
        {"EqualRects standardized", [](Program& p) { p.rect(0, 0, -10, 5).rect(-10, 0, 10, 5).op(QBXInstructionEqualRects); },
         true},
        {"EqualRects", [](Program& p) { p.rect(0, 0, 10, 5).rect(0, 0, 10, 6).op(QBXInstructionEqualRects); }, false},
        {"RectIntersectsRect", [](Program& p) { p.rect(0, 0, 10, 10).rect(5, 5, 10, 10).op(QBXInstructionRectIntersectsRect); },
         true},
        {"RectIntersectsRect touching", [](Program& p) { p.rect(0, 0, 10, 10).rect(10, 0, 10, 10).op(QBXInstructionRectIntersectsRect); },
         false},
        {"RectIntersectsRect empty", [](Program& p) { p.rect(0, 0, 10, 10).rect(5, 5, 0, 10).op(QBXInstructionRectIntersectsRect); },
         false},
    };
    for (const BoolCase& c : cases) {
        Program p;
        c.build(p);
        withResult(p.bytes(), [&](const QBXStackItem& item) {
            // A truth value is carried by the item's type alone, Yes or No, so there is no payload
            // to read.
            EXPECT_EQ(item.itemType, c.expected ? QBXStackItemTypeYes : QBXStackItemTypeNo) << c.name;
        }, c.name);
    }
}

// MakeStringFromNum writes a whole number. It rounds halves away from zero, so 2.5 gives "3" and
// -2.5 gives "-3", and -0.4 gives "0" without a minus sign.
TEST(QBXValueInstructions, Strings)
{
    struct Case {
        const char* name;
        std::function<void(Program&)> build;
        QString expected;
    };
    // Values outside the signed 64-bit range are held at its ends, and NaN becomes 0. 2^63 is the
    // tightest case: it is one more than the largest value, 9223372036854775807, and has to be
    // caught before a conversion that would be undefined in C++.
    const Case cases[] = {
        {"MakeString", [](Program& p) { p.string(QStringLiteral("Hi")); }, QStringLiteral("Hi")},
        {"Concat", [](Program& p) { p.string(QStringLiteral("a")).string(QStringLiteral("b")).op(QBXInstructionConcat); },
         QStringLiteral("ab")},
        {"FromNum 12.4", [](Program& p) { p.num(12.4).op(QBXInstructionMakeStringFromNum); }, QStringLiteral("12")},
        {"FromNum -0.4", [](Program& p) { p.num(-0.4).op(QBXInstructionMakeStringFromNum); }, QStringLiteral("0")},
        {"FromNum 2.5", [](Program& p) { p.num(2.5).op(QBXInstructionMakeStringFromNum); }, QStringLiteral("3")},
        {"FromNum -2.5", [](Program& p) { p.num(-2.5).op(QBXInstructionMakeStringFromNum); }, QStringLiteral("-3")},
        {"FromNum NaN", [](Program& p) { p.exactDouble(kNaN).op(QBXInstructionMakeStringFromNum); }, QStringLiteral("0")},
        {"FromNum +kInf", [](Program& p) { p.exactDouble(kInfinity).op(QBXInstructionMakeStringFromNum); },
         QStringLiteral("9223372036854775807")},
        {"FromNum -1e300", [](Program& p) { p.exactDouble(-1e300).op(QBXInstructionMakeStringFromNum); },
         QStringLiteral("-9223372036854775808")},
        {"FromNum 2^63", [](Program& p) { p.exactDouble(9223372036854775808.0).op(QBXInstructionMakeStringFromNum); },
         QStringLiteral("9223372036854775807")},
    };
    for (const Case& c : cases) {
        Program p;
        c.build(p);
        withResult(p.bytes(), [&](const QBXStackItem& item) {
            // Stops before string() is called on an item of another type.
            ASSERT_EQ(item.itemType, QBXStackItemTypeString) << c.name;
            EXPECT_EQ(item.string(), c.expected) << c.name;
        }, c.name);
    }
}

TEST(QBXValueInstructions, EnumerationsTakeTheByteAsItIs)
{
    const struct {
        unsigned op;
        QBXStackItemType type;
    } cases[] = {
        {QBXInstructionEnumBlendMode, QBXStackItemTypeBlendMode},
        {QBXInstructionEnumHorizontalTextAlignment, QBXStackItemTypeHorizontalTextAlignment},
        {QBXInstructionEnumCorners, QBXStackItemTypeCorners},
        {QBXInstructionEnumLineJoin, QBXStackItemTypeLineJoin},
        {QBXInstructionEnumLineCap, QBXStackItemTypeLineCap},
    };
    for (const auto& c : cases) {
        Program p;
        // The operand is a single byte after the code. 200 must come back as 200, so the machine
        // neither maps nor clamps it, and just the item's type tells the enumerations apart.
        p.byteOp(c.op, 200);
        withResult(p.bytes(), [&](const QBXStackItem& item) {
            EXPECT_EQ(item.itemType, c.type);
            EXPECT_EQ(item.byte(), 200);
        }, "enum");
    }
}

TEST(QBXValueInstructions, Geometry)
{
    struct Case {
        const char* name;
        std::function<void(Program&)> build;
        QBXStackItemType type;
        // Expected numbers in the order of the payload's doubles: x, y, width, height for a
        // rectangle, and the six coefficients for a transform, with the translation last.
        std::vector<double> fields;
    };
    // RectInset standardizes first: (0, 0, 10, -10) becomes (0, -10, 10, 10), and an inset of 1
    // and 2 leaves (1, -8, 8, 6). Taking 2 from both sides of a width of 2 would leave -2, so the
    // result is the null rectangle, with an infinite corner and no size. RectOffset moves the
    // corner alone, and RectAccessSize keeps a negative width.
    const Case cases[] = {
        {"MakePoint", [](Program& p) { p.point(1, 2); }, QBXStackItemTypePoint, {1, 2}},
        {"MakeSize", [](Program& p) { p.size(3, 4); }, QBXStackItemTypeSize, {3, 4}},
        {"MakeRect", [](Program& p) { p.rect(1, 2, 3, 4); }, QBXStackItemTypeRect, {1, 2, 3, 4}},
        {"RectInset", [](Program& p) { p.rect(0, 0, 10, -10).num(1).num(2).op(QBXInstructionRectInset); },
         QBXStackItemTypeRect, {1, -8, 8, 6}},
        {"RectInset to nothing", [](Program& p) { p.rect(0, 0, 2, 2).num(2).num(0).op(QBXInstructionRectInset); },
         QBXStackItemTypeRect, {kInfinity, kInfinity, 0, 0}},
        {"RectOffset", [](Program& p) { p.rect(1, 2, 3, 4).num(1).num(-2).op(QBXInstructionRectOffset); },
         QBXStackItemTypeRect, {2, 0, 3, 4}},
        {"RectAccessOrigin", [](Program& p) { p.rect(1, 2, 3, 4).op(QBXInstructionRectAccessOrigin); },
         QBXStackItemTypePoint, {1, 2}},
        {"RectAccessSize", [](Program& p) { p.rect(1, 2, -3, 4).op(QBXInstructionRectAccessSize); },
         QBXStackItemTypeSize, {-3, 4}},
        {"MakeTransform",
         [](Program& p) { p.num(1).num(2).num(3).num(4).num(5).num(6).op(QBXInstructionMakeTransform); },
         QBXStackItemTypeAffineTransform, {1, 2, 3, 4, 5, 6}},
        {"MakeTransformIdentity", [](Program& p) { p.op(QBXInstructionMakeTransformIdentity); },
         QBXStackItemTypeAffineTransform, {1, 0, 0, 1, 0, 0}},
        // The new step acts on points first: scale then translate maps p to 2·(p + (3, 4)).
        {"TransformTranslate after scale",
         [](Program& p) {
             // The translation is scaled as well: 2 · (3, 4) gives the (6, 8) in the result, and
             // the point (1, 1) ends at (8, 10). Applying the steps the other way round would
             // leave (3, 4) there.
             p.op(QBXInstructionMakeTransformIdentity).num(2).num(2).op(QBXInstructionTransformScale).num(3).num(4)
                 .op(QBXInstructionTransformTranslate);
         },
         QBXStackItemTypeAffineTransform, {2, 0, 0, 2, 6, 8}},
        {"TransformRotate", [](Program& p) {
             // The angle is in radians. A quarter turn sends (1, 0) to (0, 1) and (0, 1) to (-1,
             // 0), which fixes the sign of the two middle coefficients.
             p.op(QBXInstructionMakeTransformIdentity).exactDouble(std::numbers::pi / 2).op(QBXInstructionTransformRotate);
         },
         QBXStackItemTypeAffineTransform, {0, 1, -1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Program p;
        c.build(p);
        withResult(p.bytes(), [&](const QBXStackItem& item) {
            ASSERT_EQ(item.itemType, c.type) << c.name;
            // Compares as many doubles as the case lists, so a point checks two and a transform
            // six.
            for (size_t i = 0; i < c.fields.size(); ++i) {
                // Infinity minus infinity is NaN, so infinite fields are compared exactly instead
                // of by their difference. The others need a small tolerance: the cosine of the
                // double nearest to pi / 2 is about 6e-17, not 0.
                if (std::isinf(c.fields[i]))
                    EXPECT_EQ(item.payload.d[i], c.fields[i]) << c.name << " field " << i;
                else
                    EXPECT_NEAR(item.payload.d[i], c.fields[i], 1e-15) << c.name << " field " << i;
            }
        }, c.name);
    }
}

// Consumed operands give their references back: a string made and compared
// many times leaves nothing behind (AddressSanitizer would see a leak or a
// double release).
TEST(QBXValueInstructions, ConsumedStringsAreReleased)
{
    Program p;
    // A round leaves the stack as it found it. EqualStrings consumes both strings and leaves Yes,
    // Not turns that into No, and JumpIfNo consumes it. The jump is taken, but with a delta of 0
    // it goes on with the next instruction. A hundred rounds make and consume 200 strings.
    for (int i = 0; i < 100; ++i)
        p.string(QStringLiteral("abc")).string(QStringLiteral("abc")).op(QBXInstructionEqualStrings)
            .op(QBXInstructionNot).jump(QBXInstructionJumpIfNo, 0);
    p.halt();
    // Captures from before the machine is built, so messages from its setup would count as well.
    testsupport::LogCapture log;
    auto context = scratchContext();
    QBXMachine m(p.bytes(), arguments(*context));
    // Runs to the Halt written above, unlike withResult, because here no item is left to look at.
    m.run();
    // Shows that the whole program ran: a stop halfway would leave later strings unmade and prove
    // little about their release.
    EXPECT_FALSE(m.stoppedOnFailure());
    EXPECT_TRUE(log.lines.isEmpty());
}
