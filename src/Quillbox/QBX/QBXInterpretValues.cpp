// The instructions that only compute: number literals and arithmetic,
// booleans and comparisons, strings, enumeration literals, points, sizes,
// rectangles and affine transforms. They neither draw nor ask the host.

#include "Quillbox/QBX/QBXInstruction.h"
#include "Quillbox/QBX/QBXInterpret.h"

#include <cmath>
#include <limits>

using Item = QBXStackItem;

namespace {

// The text of a number rounded half away from zero, as a 64-bit integer:
// NaN gives "0", values beyond the 64-bit range saturate.
QString integerText(double a)
{
    // std::round keeps NaN and infinity as they are, so the tests below work on r: 2.5 gives "3",
    // -2.5 gives "-3" and -0.4 gives "0". The range must be settled before the cast, because
    // converting an out-of-range double to an integer is undefined. The upper test uses >= since
    // 2^63 is a double but one more than the largest qint64; the lower uses < since -2^63 itself
    // fits.
    const double r = std::round(a);
    qint64 v;
    if (std::isnan(r))
        v = 0;
    else if (r >= 9223372036854775808.0)
        v = std::numeric_limits<qint64>::max();
    else if (r < -9223372036854775808.0)
        v = std::numeric_limits<qint64>::min();
    else
        v = qint64(r);
    return QString::number(v);
}

// Both sides are standardized first, so two rectangles can be equal although their stored origins
// and sizes differ. Points and sizes, by contrast, are compared field by field.
bool rectsEqual(const platform::Rect& r, const platform::Rect& s) { return r.standardized() == s.standardized(); }

} // namespace

// Runs one instruction and returns false as soon as a check or a push fails. Cases with stack
// operands check their types first, read them, and then put the result in their place. Literals
// take their operand from the byte stream at m_cursor instead. In item(k, n), k counts the n
// operands in the order in which expect lists them, so item(1, 2) is the left side of a
// subtraction.
bool QBXMachine::executeValue(unsigned op)
{
    constexpr qint64 Num = QBXStackItemTypeNum;
    switch (op) {
    // ---- number literals ----------------------------------------------------
    case QBXInstructionNum: {
        // The literal is read before operandsFit() is asked, and the && keeps it off the stack if
        // the answer is no. The other literals keep this order too.
        const double v = QBXReadDouble(m_bytes, m_cursor);
        return operandsFit() && push(Item::makeNum(v));
    }
    case QBXInstructionNumFloat: {
        const double v = QBXReadFloat(m_bytes, m_cursor);
        return operandsFit() && push(Item::makeNum(v));
    }
    case QBXInstructionNumInt16: {
        // The operand counts hundredths, so 1250 becomes 12.5. Dividing by 100.0 rather than 100
        // keeps the fraction.
        const double v = QBXReadInt16(m_bytes, m_cursor) / 100.0;
        return operandsFit() && push(Item::makeNum(v));
    }
    case QBXInstructionNumInt8: {
        // Unlike the 16-bit form this one is not scaled: a stored 12 is the number 12.
        const double v = QBXReadInt8(m_bytes, m_cursor);
        return operandsFit() && push(Item::makeNum(v));
    }

    // ---- arithmetic on two numbers -----------------------------------------
    case QBXInstructionAdd:
    case QBXInstructionSub:
    case QBXInstructionMul:
    case QBXInstructionDiv:
    case QBXInstructionMod:
    case QBXInstructionMin:
    case QBXInstructionMax:
    case QBXInstructionAtan2:
    case QBXInstructionPow: {
        // Only the types are checked, not the values. Division by zero is no failure: 1 / 0 pushes
        // infinity and 0 / 0 pushes NaN, and the run goes on.
        if (!expectNums(2))
            return false;
        const double a = item(1, 2).num();
        const double b = item(2, 2).num();
        double r = 0;
        switch (op) {
        case QBXInstructionAdd: r = a + b; break;
        case QBXInstructionSub: r = a - b; break;
        case QBXInstructionMul: r = a * b; break;
        case QBXInstructionDiv: r = a / b; break;
        // The result takes the sign of the dividend: -7 mod 3 is -1, not 2.
        case QBXInstructionMod: r = std::fmod(a, b); break;
        // A comparison with NaN is false, so b is the answer when either side is NaN: the minimum
        // of NaN and 5 is 5, but that of 5 and NaN is NaN. Swapping the operands or using
        // std::fmin would change results.
        case QBXInstructionMin: r = a < b ? a : b; break;
        // Here a is the answer when either side is NaN, the reverse of Min: the maximum of 5 and
        // NaN is 5, that of NaN and 5 is NaN.
        case QBXInstructionMax: r = b > a ? b : a; break;
        // The first operand is the y part, the second the x part, and the angle is in radians: 1
        // and 0 give a quarter turn, about 1.5708.
        case QBXInstructionAtan2: r = std::atan2(a, b); break;
        // Pow is the one label left here. An instruction added to the outer list needs its own
        // case above, or it would be computed as a power.
        default: r = std::pow(a, b); break;
        }
        replaceTwoNums(Item::makeNum(r));
        return true;
    }

    // ---- functions of one number -------------------------------------------
    case QBXInstructionUnaryMinus:
    case QBXInstructionFloor:
    case QBXInstructionCeil:
    case QBXInstructionRound:
    case QBXInstructionFrac:
    case QBXInstructionSin:
    case QBXInstructionCos:
    case QBXInstructionTan:
    case QBXInstructionSqrt:
    case QBXInstructionAsin:
    case QBXInstructionAcos:
    case QBXInstructionAbs:
    case QBXInstructionLog:
    case QBXInstructionLog2:
    case QBXInstructionLog10: {
        // As with two numbers, arguments outside a function's domain do not stop the program: the
        // square root of -1 gives NaN and the logarithm of 0 gives minus infinity.
        if (!expectNums(1))
            return false;
        const double a = topItem().num();
        double r = 0;
        switch (op) {
        case QBXInstructionUnaryMinus: r = -a; break;
        case QBXInstructionFloor: r = std::floor(a); break;
        case QBXInstructionCeil: r = std::ceil(a); break;
        // Halves go away from zero, as in integerText: 2.5 becomes 3 and -2.5 becomes -3.
        case QBXInstructionRound: r = std::round(a); break;
        // The fraction keeps the sign of the number: 2.75 gives 0.75 and -1.25 gives -0.25, where
        // a - floor(a) would give 0.75.
        case QBXInstructionFrac: r = std::fmod(a, 1.0); break;
        // Angles are in radians here and in the inverse functions below.
        case QBXInstructionSin: r = std::sin(a); break;
        case QBXInstructionCos: r = std::cos(a); break;
        case QBXInstructionTan: r = std::tan(a); break;
        case QBXInstructionSqrt: r = std::sqrt(a); break;
        case QBXInstructionAsin: r = std::asin(a); break;
        case QBXInstructionAcos: r = std::acos(a); break;
        case QBXInstructionAbs: r = std::fabs(a); break;
        // This is the natural logarithm; bases 2 and 10 have their own instructions.
        case QBXInstructionLog: r = std::log(a); break;
        case QBXInstructionLog2: r = std::log2(a); break;
        default: r = std::log10(a); break;
        }
        // The item is already known to be a number, so overwriting its payload is enough and its
        // type stays as it is.
        topItem().payload.d[0] = r;
        return true;
    }

    // ---- comparisons (NaN compares false) -----------------------------------
    case QBXInstructionEqualNums:
    case QBXInstructionLess:
    case QBXInstructionLessOrEq:
    case QBXInstructionMore:
    case QBXInstructionMoreOrEq: {
        if (!expectNums(2))
            return false;
        const double a = item(1, 2).num();
        const double b = item(2, 2).num();
        bool r = false;
        switch (op) {
        // Equality is exact, with no tolerance: 0.1 + 0.2 does not equal 0.3.
        case QBXInstructionEqualNums: r = a == b; break;
        case QBXInstructionLess: r = a < b; break;
        case QBXInstructionLessOrEq: r = a <= b; break;
        case QBXInstructionMore: r = a > b; break;
        default: r = a >= b; break;
        }
        // Two numbers go and one boolean comes, so the stack gets one item shorter.
        replaceTwoNums(Item::makeBool(r));
        return true;
    }

    // ---- booleans -----------------------------------------------------------
    case QBXInstructionYes: return push(Item::makeBool(true));
    case QBXInstructionNo: return push(Item::makeBool(false));
    case QBXInstructionNot:
        if (!expect({kBoolType}))
            return false;
        topItem() = Item::makeBool(!topItem().isYes());
        return true;
    case QBXInstructionEqualBools:
    case QBXInstructionOr:
    case QBXInstructionAnd: {
        if (!expect({kBoolType, kBoolType}))
            return false;
        const bool a = item(1, 2).isYes();
        const bool b = item(2, 2).isYes();
        // Both operands are already on the stack, so Or and And skip no part of the program; the
        // order within the parentheses has no effect on the result.
        const bool r = op == QBXInstructionEqualBools ? a == b : op == QBXInstructionOr ? (b || a) : (b && a);
        replace(2, Item::makeBool(r));
        return true;
    }

    // ---- strings ------------------------------------------------------------
    case QBXInstructionMakeString: {
        QString text = QBXReadString(m_bytes, m_cursor);
        return operandsFit() && push(Item::makeString(std::move(text)));
    }
    case QBXInstructionMakeStringFromNum:
        if (!expect({Num}))
            return false;
        // The text never has a fraction: 12.5 becomes "13". It is built before replace takes the
        // number away.
        replace(1, Item::makeString(integerText(topItem().num())));
        return true;
    case QBXInstructionEqualStrings: {
        if (!expect({QBXStackItemTypeString, QBXStackItemTypeString}))
            return false;
        // QString compares code units, so case counts and differently composed forms of the same
        // accented letter are unequal.
        const bool r = item(1, 2).string() == item(2, 2).string();
        replace(2, Item::makeBool(r));
        return true;
    }
    case QBXInstructionConcat: {
        if (!expect({QBXStackItemTypeString, QBXStackItemTypeString}))
            return false;
        // The sum is checked before joining, so an overlong string is never built. A result of
        // exactly kMaximumStringLength still passes.
        if (item(1, 2).string().size() + item(2, 2).string().size() > kMaximumStringLength)
            return fail(QStringLiteral("program runs past its string budget"));
        QString joined = item(1, 2).string() + item(2, 2).string();
        replace(2, Item::makeString(std::move(joined)));
        return true;
    }
    case QBXInstructionStringAccessLength:
        if (!expect({QBXStackItemTypeString}))
            return false;
        // The length counts UTF-16 code units, not visible characters: an emoji outside the basic
        // plane counts as 2.
        replace(1, Item::makeNum(double(topItem().string().size())));
        return true;

    // ---- enumeration literals (the byte is taken as it is) -------------------
    case QBXInstructionEnumBlendMode:
    case QBXInstructionEnumHorizontalTextAlignment:
    case QBXInstructionEnumCorners:
    case QBXInstructionEnumLineJoin:
    case QBXInstructionEnumLineCap: {
        // The item type is found by distance: the instruction 3 after EnumBlendMode gives the type
        // 3 after QBXStackItemTypeBlendMode. The five instructions and their five types must
        // therefore stay consecutive and in the same order in both enumerations.
        const auto type = QBXStackItemType(QBXStackItemTypeBlendMode + (op - QBXInstructionEnumBlendMode));
        const unsigned byte = QBXReadByte(m_bytes, m_cursor);
        return operandsFit() && push(Item::makeByte(type, quint8(byte)));
    }

    // ---- points and sizes -----------------------------------------------------
    case QBXInstructionMakePoint:
    case QBXInstructionMakeSize: {
        if (!expect({Num, Num}))
            return false;
        const double x = item(1, 2).num();
        const double y = item(2, 2).num();
        // The two numbers are taken in the same way for both kinds: the first becomes x or the
        // width, the second y or the height.
        replace(2, op == QBXInstructionMakePoint ? Item::makePoint({x, y}) : Item::makeSize({x, y}));
        return true;
    }
    case QBXInstructionEqualPoints:
    case QBXInstructionEqualSizes: {
        // Both operands must be of the kind the instruction names, so a point cannot be compared
        // with a size.
        const qint64 t = op == QBXInstructionEqualPoints ? QBXStackItemTypePoint : QBXStackItemTypeSize;
        if (!expect({t, t}))
            return false;
        // These are references to the operands themselves. The comparison is safe to pass to
        // replace because arguments are evaluated before the call; p and q must not be used after
        // it.
        const Item& p = item(1, 2);
        const Item& q = item(2, 2);
        // The fields are compared exactly, so a point with a NaN coordinate is not equal even to
        // itself.
        replace(2, Item::makeBool(p.payload.d[0] == q.payload.d[0] && p.payload.d[1] == q.payload.d[1]));
        return true;
    }
    case QBXInstructionPointAccessX:
    case QBXInstructionPointAccessY:
    case QBXInstructionSizeAccessWidth:
    case QBXInstructionSizeAccessHeight: {
        const bool point = op == QBXInstructionPointAccessX || op == QBXInstructionPointAccessY;
        if (!expect({point ? QBXStackItemTypePoint : QBXStackItemTypeSize}))
            return false;
        const bool second = op == QBXInstructionPointAccessY || op == QBXInstructionSizeAccessHeight;
        // Slot 0 holds x or the width and slot 1 holds y or the height, which lets one line serve
        // all four accessors.
        topItem() = Item::makeNum(topItem().payload.d[second ? 1 : 0]);
        return true;
    }

    // ---- rectangles -------------------------------------------------------------
    case QBXInstructionMakeRect: {
        if (!expect({Num, Num, Num, Num}))
            return false;
        const platform::Rect r(item(1, 4).num(), item(2, 4).num(), item(3, 4).num(), item(4, 4).num());
        replace(4, Item::makeRect(r));
        return true;
    }
    case QBXInstructionEqualRects:
    case QBXInstructionRectIntersectsRect: {
        if (!expect({QBXStackItemTypeRect, QBXStackItemTypeRect}))
            return false;
        const platform::Rect r = item(1, 2).rect();
        const platform::Rect s = item(2, 2).rect();
        // Equality standardizes both rectangles through rectsEqual, while the intersection test
        // gets them as stored.
        replace(2, Item::makeBool(op == QBXInstructionEqualRects ? rectsEqual(r, s) : r.intersects(s)));
        return true;
    }
    case QBXInstructionRectInset:
    case QBXInstructionRectOffset: {
        if (!expect({QBXStackItemTypeRect, Num, Num}))
            return false;
        const platform::Rect r = item(1, 3).rect();
        const double dx = item(2, 3).num();
        const double dy = item(3, 3).num();
        // The rectangle lies before its two distances, and the same dx and dy serve either as an
        // inset or as a shift.
        replace(3, Item::makeRect(op == QBXInstructionRectInset ? r.insetBy(dx, dy) : r.offsetBy(dx, dy)));
        return true;
    }
    case QBXInstructionRectAccessWidth:
    case QBXInstructionRectAccessHeight:
    case QBXInstructionRectAccessX:
    case QBXInstructionRectAccessY:
    case QBXInstructionRectAccessOrigin:
    case QBXInstructionRectAccessSize:
    case QBXInstructionRectGetWidth:
    case QBXInstructionRectGetHeight:
    case QBXInstructionRectGetMinX:
    case QBXInstructionRectGetMinY:
    case QBXInstructionRectGetMidX:
    case QBXInstructionRectGetMidY:
    case QBXInstructionRectGetMaxX:
    case QBXInstructionRectGetMaxY: {
        if (!expect({QBXStackItemTypeRect}))
            return false;
        // The rectangle is copied out because the result is later written over the same stack
        // item.
        const platform::Rect r = topItem().rect();
        Item result;
        switch (op) {
        // The Access instructions return the stored fields, so a negative width stays negative.
        // The Get instructions below ask the rectangle's methods instead; do not merge the two
        // groups.
        case QBXInstructionRectAccessWidth: result = Item::makeNum(r.size.width); break;
        case QBXInstructionRectAccessHeight: result = Item::makeNum(r.size.height); break;
        case QBXInstructionRectAccessX: result = Item::makeNum(r.origin.x); break;
        case QBXInstructionRectAccessY: result = Item::makeNum(r.origin.y); break;
        case QBXInstructionRectAccessOrigin: result = Item::makePoint(r.origin); break;
        case QBXInstructionRectAccessSize: result = Item::makeSize(r.size); break;
        case QBXInstructionRectGetWidth: result = Item::makeNum(r.width()); break;
        case QBXInstructionRectGetHeight: result = Item::makeNum(r.height()); break;
        case QBXInstructionRectGetMinX: result = Item::makeNum(r.minX()); break;
        case QBXInstructionRectGetMinY: result = Item::makeNum(r.minY()); break;
        case QBXInstructionRectGetMidX: result = Item::makeNum(r.midX()); break;
        case QBXInstructionRectGetMidY: result = Item::makeNum(r.midY()); break;
        case QBXInstructionRectGetMaxX: result = Item::makeNum(r.maxX()); break;
        default: result = Item::makeNum(r.maxY()); break;
        }
        topItem() = result;
        return true;
    }

    // ---- affine transforms ------------------------------------------------------
    case QBXInstructionMakeTransform: {
        if (!expect({Num, Num, Num, Num, Num, Num}))
            return false;
        // The six numbers reach the constructor in operand order, the first operand being the
        // first argument.
        const platform::AffineTransform t(item(1, 6).num(), item(2, 6).num(), item(3, 6).num(), item(4, 6).num(),
                                          item(5, 6).num(), item(6, 6).num());
        replace(6, Item::makeTransform(t));
        return true;
    }
    // A default-constructed transform serves as the identity. It takes no operands, so there is
    // nothing to check before the push.
    case QBXInstructionMakeTransformIdentity: return push(Item::makeTransform(platform::AffineTransform()));
    case QBXInstructionTransformTranslate:
    case QBXInstructionTransformScale: {
        if (!expect({QBXStackItemTypeAffineTransform, Num, Num}))
            return false;
        // The change is made on a copy, which then replaces the old transform and both numbers:
        // three items become one.
        platform::AffineTransform t = item(1, 3).transform();
        const double x = item(2, 3).num();
        const double y = item(3, 3).num();
        if (op == QBXInstructionTransformTranslate)
            t.translate(x, y);
        else
            t.scale(x, y);
        replace(3, Item::makeTransform(t));
        return true;
    }
    case QBXInstructionTransformRotate: {
        if (!expect({QBXStackItemTypeAffineTransform, Num}))
            return false;
        platform::AffineTransform t = item(1, 2).transform();
        // The angle is in radians, unlike the degrees that QBXPathWithArc takes.
        t.rotateByRadians(item(2, 2).num());
        replace(2, Item::makeTransform(t));
        return true;
    }
    // An instruction outside the groups above ends the run with its number in the message.
    default: return fail(QStringLiteral("no value instruction %1").arg(op));
    }
}
