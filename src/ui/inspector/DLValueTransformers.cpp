/*
 * Converts values between the form the model holds and the form the inspector's controls show:
 * angles, rounding, percentages, flags drawn from integer codes, and names. Macros write out the
 * classes that differ only in an expression, and the rest are written by hand. The small readers
 * at the top turn a value into a number or throw, so callers deal with null before using them.
 * Going forward, the numeric classes answer null with null and the flags answer it with false.
 * DLRegisterInspectorValueTransformers asks for the class info of each transformer defined here.
 */
#include "ui/inspector/DLValueTransformers.h"

#include "foundation/DLGeometry.h"
#include "model/graphics/DLBezier.h"

#include <cmath>

using platform::InternalInconsistencyException;
using platform::Value;

namespace {

// Kinds that answer a number the way the bound controls read it.
bool hasNumber(const Value& value)
{
    // Null is not among these kinds, so a caller that skips its own null test ends in an
    // exception.
    switch (value.type()) {
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Real:
    case Value::Type::String: return true;
    default: return false;
    }
}

// Never returns, which lets the readers below go straight on to the conversion after their check.
[[noreturn]] void doesNotRespond(const Value& value, const char* selector)
{
    throw InternalInconsistencyException(
        QStringLiteral("Value (%1) does not respond to -%2.").arg(platform::valueKindName(value), QLatin1String(selector)));
}

float floatOf(const Value& value)
{
    if (!hasNumber(value))
        doesNotRespond(value, "floatValue");
    return float(value.toDouble());
}

qint64 integerOf(const Value& value)
{
    if (!hasNumber(value))
        doesNotRespond(value, "integerValue");
    return value.toInteger();
}

// A string is judged by its number, so "0" is off and "2" is on; the other kinds use their own
// boolean reading.
bool boolOf(const Value& value)
{
    if (!hasNumber(value))
        doesNotRespond(value, "boolValue");
    if (value.type() == Value::Type::String)
        return value.toDouble() != 0;
    return value.toBool();
}

// A single-precision result as a number.
Value single(float f) { return Value(double(f)); }

// round(v × scale) / scale: the product in single precision, halves away
// from zero, the quotient in double precision.
Value roundedTo(const Value& value, float scale)
{
    // Must come before floatOf, which throws on null; an empty value stays empty instead of
    // becoming 0.
    if (value.isNull())
        return {};
    // With a scale of 10, 0.25 gives 2.5, rounds to 3 and returns 0.3, while -0.25 returns -0.3.
    // Dividing in double precision gives the double nearest 0.3, not the float's 0.300000012.
    const float product = floatOf(value) * scale;
    return Value(double(std::round(product)) / double(scale));
}

// Any other target code: on when its lowest byte names one of the script targets.
bool lowByteHasScriptBits(qint64 code) { return (code & 0xff & (8 | 16 | 32)) != 0; }

// The flags answer this class as well, a boolean being boxed as a number.
const QString kNumber = QStringLiteral("NSNumber");
const QString kString = QStringLiteral("NSString");

} // namespace

// The same classes in the same order are listed in DLRegisterInspectorValueTransformers; a
// transformer added here belongs in that list too.
DL_DEFINE_CLASS(DLAngleValueTransformer)
DL_DEFINE_CLASS(DLArcAngleValueTransformer)
DL_DEFINE_CLASS(DLClockwiseAngleValueTransformer)
DL_DEFINE_CLASS(DLNegateValueTransformer)
DL_DEFINE_CLASS(DLRoundValueTransformer)
DL_DEFINE_CLASS(DLRound1ValueTransformer)
DL_DEFINE_CLASS(DLRound3ValueTransformer)
DL_DEFINE_CLASS(DLPercentValueTransformer)
DL_DEFINE_CLASS(DLAtLeastTwoValueTransformer)
DL_DEFINE_CLASS(DLIsBezierValueTransformer)
DL_DEFINE_CLASS(DLIsIOSValueTransformer)
DL_DEFINE_CLASS(DLIsOSXValueTransformer)
DL_DEFINE_CLASS(DLIsMonoTouchValueTransformer)
DL_DEFINE_CLASS(DLIsTargetNotCapableOfGeneratingScalableMethodsTransformer)
DL_DEFINE_CLASS(DLIsNotCocoaIOSTargetValueTransformer)
DL_DEFINE_CLASS(DLCanvasUsageDoesNotGeneratePublicDrawingMethod)
DL_DEFINE_CLASS(DLHasGarbageCollectionTransformer)
DL_DEFINE_CLASS(DLHasFixedYAxisTransformer)
DL_DEFINE_CLASS(DLNonNilStringValueTransformer)
DL_DEFINE_CLASS(DLColorOperationNameTransformer)

void DLRegisterInspectorValueTransformers()
{
    (void)DLAngleValueTransformer::staticClassInfo();
    (void)DLArcAngleValueTransformer::staticClassInfo();
    (void)DLClockwiseAngleValueTransformer::staticClassInfo();
    (void)DLNegateValueTransformer::staticClassInfo();
    (void)DLRoundValueTransformer::staticClassInfo();
    (void)DLRound1ValueTransformer::staticClassInfo();
    (void)DLRound3ValueTransformer::staticClassInfo();
    (void)DLPercentValueTransformer::staticClassInfo();
    (void)DLAtLeastTwoValueTransformer::staticClassInfo();
    (void)DLIsBezierValueTransformer::staticClassInfo();
    (void)DLIsIOSValueTransformer::staticClassInfo();
    (void)DLIsOSXValueTransformer::staticClassInfo();
    (void)DLIsMonoTouchValueTransformer::staticClassInfo();
    (void)DLIsTargetNotCapableOfGeneratingScalableMethodsTransformer::staticClassInfo();
    (void)DLIsNotCocoaIOSTargetValueTransformer::staticClassInfo();
    (void)DLCanvasUsageDoesNotGeneratePublicDrawingMethod::staticClassInfo();
    (void)DLHasGarbageCollectionTransformer::staticClassInfo();
    (void)DLHasFixedYAxisTransformer::staticClassInfo();
    (void)DLNonNilStringValueTransformer::staticClassInfo();
    (void)DLColorOperationNameTransformer::staticClassInfo();
}

// ---- numeric -----------------------------------------------------------------

// Two-way numeric transformers: the same class, reversible, both directions given.
#define DL_NUMERIC(Class, forwardExpr, reverseExpr)                                    \
    QString Class::transformedValueClass() const { return kNumber; }                  \
    bool Class::allowsReverseTransformation() const { return true; }                  \
    Value Class::transformedValue(const Value& value) const                           \
    {                                                                                 \
        if (value.isNull())                                                           \
            return {};                                                                \
        const float v = floatOf(value);                                               \
        return forwardExpr;                                                           \
    }                                                                                 \
    Value Class::reverseTransformedValue(const Value& value) const                    \
    {                                                                                 \
        if (value.isNull())                                                           \
            return {};                                                                \
        const float v = floatOf(value);                                               \
        return reverseExpr;                                                           \
    }

namespace {

// Measures the angle from the other axis and in the other direction, then lifts a negative result
// by one turn: 0 gives 90, 90 gives 0, and 120 gives -30 and so 330. At most one turn is added and
// none is taken away, so -300 gives 390.
Value angleForward(float v)
{
    float r = 90.0f - v;
    if (r < 0)
        r += 360.0f;
    return single(r);
}

// Undoes angleForward but settles on the half turn either side of 0: 330 gives -240 and so 120,
// the angle that angleForward turned into 330.
Value angleReverse(float v)
{
    float r = 90.0f - v;
    // The near-equality test sends a result at -180, or a rounding error away from it, to the
    // positive side. So 270 gives 180, and the two names of the same direction do not alternate.
    if (r < -180.0f || DLNearlyEqual(r, -180.0))
        r += 360.0f;
    return single(r);
}

// Zero is handled apart because negating 0.0f gives negative zero, which can be printed as "-0".
Value negated(float v) { return single(v == 0 ? 0.0f : -v); }

} // namespace

DL_NUMERIC(DLAngleValueTransformer, angleForward(v), angleReverse(v))
DL_NUMERIC(DLArcAngleValueTransformer, single(90.0f - v), single(90.0f - v))
DL_NUMERIC(DLClockwiseAngleValueTransformer, single(float(DLClockwiseAngleFromAngle(v))),
           single(float(DLAngleFromClockwiseAngle(v))))
DL_NUMERIC(DLNegateValueTransformer, negated(v), negated(v))
DL_NUMERIC(DLRoundValueTransformer, Value(double(std::round(v))), Value(double(std::round(v))))
DL_NUMERIC(DLPercentValueTransformer, single(v * 100.0f), single(v / 100.0f))

#undef DL_NUMERIC

#define DL_ROUNDING(Class, scale)                                                    \
    QString Class::transformedValueClass() const { return kNumber; }                \
    bool Class::allowsReverseTransformation() const { return true; }                \
    Value Class::transformedValue(const Value& value) const { return roundedTo(value, scale); } \
    Value Class::reverseTransformedValue(const Value& value) const { return roundedTo(value, scale); }

DL_ROUNDING(DLRound1ValueTransformer, 10.0f)
DL_ROUNDING(DLRound3ValueTransformer, 1000.0f)

#undef DL_ROUNDING

// ---- booleans ------------------------------------------------------------------

// One-way booleans of an integer code: null gives false.
#define DL_CODE_FLAG(Class, reversible, expr)                                         \
    QString Class::transformedValueClass() const { return kNumber; }                 \
    bool Class::allowsReverseTransformation() const { return reversible; }           \
    Value Class::transformedValue(const Value& value) const                          \
    {                                                                                \
        if (value.isNull())                                                          \
            return Value(false);                                                     \
        const qint64 code = integerOf(value);                                        \
        return Value(bool(expr));                                                    \
    }

DL_CODE_FLAG(DLIsMonoTouchValueTransformer, false, code == 4)
DL_CODE_FLAG(DLIsTargetNotCapableOfGeneratingScalableMethodsTransformer, false,
             !(code == 1 || code == 2 || code == 4 || code == 8 || code == 64 || code == 128 || code == 256))
DL_CODE_FLAG(DLIsNotCocoaIOSTargetValueTransformer, false, !(code == 2 || code == 4 || code == 128))
DL_CODE_FLAG(DLCanvasUsageDoesNotGeneratePublicDrawingMethod, false, code == 0 || code == 2)
DL_CODE_FLAG(DLIsIOSValueTransformer, true, code == 2)
DL_CODE_FLAG(DLIsOSXValueTransformer, true, code == 1)

#undef DL_CODE_FLAG

// The platform default reverse of the one-way flags: refused.
#define DL_ONE_WAY(Class)                                                            \
    Value Class::reverseTransformedValue(const Value& value) const                   \
    {                                                                                \
        return platform::ValueTransformer::reverseTransformedValue(value);           \
    }

DL_ONE_WAY(DLIsMonoTouchValueTransformer)
DL_ONE_WAY(DLIsTargetNotCapableOfGeneratingScalableMethodsTransformer)
DL_ONE_WAY(DLIsNotCocoaIOSTargetValueTransformer)
DL_ONE_WAY(DLCanvasUsageDoesNotGeneratePublicDrawingMethod)
DL_ONE_WAY(DLHasGarbageCollectionTransformer)
DL_ONE_WAY(DLHasFixedYAxisTransformer)
DL_ONE_WAY(DLColorOperationNameTransformer)

#undef DL_ONE_WAY

Value DLIsIOSValueTransformer::reverseTransformedValue(const Value& value) const
{
    // An empty value chooses no target; without this test boolOf would throw.
    if (value.isNull())
        return {};
    // Switching the flag off writes 1, the code DLIsOSXValueTransformer reads as on. A code other
    // than 1 or 2 does not survive the round trip: 64 reads as off, and off is written as 1.
    return Value(boolOf(value) ? 2 : 1);
}

Value DLIsOSXValueTransformer::reverseTransformedValue(const Value& value) const
{
    if (value.isNull())
        return {};
    // The mirror of DLIsIOSValueTransformer: on writes 1 and off writes 2. Two controls bound to
    // one code through this pair therefore exclude each other.
    return Value(boolOf(value) ? 1 : 2);
}

QString DLHasGarbageCollectionTransformer::transformedValueClass() const { return kNumber; }
bool DLHasGarbageCollectionTransformer::allowsReverseTransformation() const { return false; }
// Single codes are answered from the lists, and other codes, such as sums of several, by their low
// byte.
Value DLHasGarbageCollectionTransformer::transformedValue(const Value& value) const
{
    if (value.isNull())
        return Value(false);
    switch (const qint64 code = integerOf(value)) {
    // 4, 64, 128, 256 and 512 have to be listed, since the low-byte rule would answer false for
    // them; 8, 16 and 32 would pass it anyway.
    case 4: case 8: case 16: case 32: case 64: case 128: case 256: case 512: return Value(true);
    case 1: case 2: return Value(false);
    // 24 is 8 + 16 and gives true. 264 is 256 + 8, keeps 8 in its low byte and gives true, while
    // 768 is 512 + 256, has an empty low byte and gives false.
    default: return Value(lowByteHasScriptBits(code));
    }
}

QString DLHasFixedYAxisTransformer::transformedValueClass() const { return kNumber; }
bool DLHasFixedYAxisTransformer::allowsReverseTransformation() const { return false; }
// Built like the garbage collection flag and differs from it in the single codes 4, 64 and 128,
// which are false here. Codes outside both lists get the same answer from the two classes.
Value DLHasFixedYAxisTransformer::transformedValue(const Value& value) const
{
    if (value.isNull())
        return Value(false);
    switch (const qint64 code = integerOf(value)) {
    // 256 and 512 lie above the low byte, so without their place in this list they would fall
    // through to false.
    case 8: case 16: case 32: case 256: case 512: return Value(true);
    case 1: case 2: case 4: case 64: case 128: return Value(false);
    default: return Value(lowByteHasScriptBits(code));
    }
}

// Platform defaults for the reverse direction: allowed, and the forward
// conversion applied again.
QString DLAtLeastTwoValueTransformer::transformedValueClass() const { return kNumber; }
bool DLAtLeastTwoValueTransformer::allowsReverseTransformation() const
{
    return platform::ValueTransformer::allowsReverseTransformation();
}
// The limit itself counts as on. The comparison is in single precision, so 1.99999999 rounds to 2
// and is on as well. A value of a kind without a number throws.
Value DLAtLeastTwoValueTransformer::transformedValue(const Value& value) const
{
    if (value.isNull())
        return Value(false);
    return Value(floatOf(value) >= 2.0f);
}
Value DLAtLeastTwoValueTransformer::reverseTransformedValue(const Value& value) const
{
    return platform::ValueTransformer::reverseTransformedValue(value);
}

QString DLIsBezierValueTransformer::transformedValueClass() const { return kNumber; }
bool DLIsBezierValueTransformer::allowsReverseTransformation() const
{
    return platform::ValueTransformer::allowsReverseTransformation();
}
// On only for an array made up wholly of DLBezier objects; one element of another kind turns it
// off. Null and other kinds give false here and do not throw, as no number is read.
Value DLIsBezierValueTransformer::transformedValue(const Value& value) const
{
    // The empty array needs its own test, since the loop below would find nothing to object to and
    // the answer would be true.
    if (value.type() != Value::Type::Array || value.toArray().empty())
        return Value(false);
    for (const Value& element : value.toArray())
        if (!element.objectAs<DLBezier>())
            return Value(false);
    return Value(true);
}
Value DLIsBezierValueTransformer::reverseTransformedValue(const Value& value) const
{
    return platform::ValueTransformer::reverseTransformedValue(value);
}

// ---- strings -------------------------------------------------------------------

QString DLNonNilStringValueTransformer::transformedValueClass() const { return kString; }
bool DLNonNilStringValueTransformer::allowsReverseTransformation() const { return true; }
// Replaces null alone. Other values pass through unchanged, even a number, although the class
// named above is the string class.
Value DLNonNilStringValueTransformer::transformedValue(const Value& value) const
{
    return value.isNull() ? Value(QString()) : value;
}
// The same replacement on the way back, so a cleared control writes an empty string to the model
// and not null.
Value DLNonNilStringValueTransformer::reverseTransformedValue(const Value& value) const
{
    return transformedValue(value);
}

QString DLColorOperationNameTransformer::transformedValueClass() const { return kString; }
bool DLColorOperationNameTransformer::allowsReverseTransformation() const { return false; }
// Tests the kind with hasNumber instead of calling integerOf, which would throw for null or an
// array. A number held as a string is accepted too.
Value DLColorOperationNameTransformer::transformedValue(const Value& value) const
{
    // Never throws: an unknown code or kind simply has no name.
    if (!hasNumber(value))
        return {};
    // The names depend on these exact codes, 0 to 6, so a renumbering in the model has to be
    // matched here. The text is fixed English, with no translation step.
    switch (value.toInteger()) {
    case 0: return Value(QStringLiteral("Highlight"));
    case 1: return Value(QStringLiteral("Shadow"));
    case 2: return Value(QStringLiteral("Opacity"));
    case 3: return Value(QStringLiteral("Saturation"));
    case 4: return Value(QStringLiteral("Hue"));
    case 5: return Value(QStringLiteral("Brightness"));
    case 6: return Value(QStringLiteral("Copy"));
    default: return {};
    }
}
