// The inspector's value transformers, found by class name as bindings find
// them: their conversions, their edges (signed zero, rounding halves, the
// angle wrap-arounds) and what they do with inputs of the wrong kind.

#include "platform/Assert.h"
#include "platform/Binding.h"
#include "platform/KeyValue.h"
#include "platform/ValueTransformer.h"
#include "ui/inspector/DLValueTransformers.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::Value;
using platform::ValueArray;

namespace {

// Every lookup registers first, so a test passes whichever one runs before it; registration must
// therefore tolerate being repeated. The result can be null, so callers assert on it before
// dereferencing.
std::shared_ptr<platform::ValueTransformer> named(const char* name)
{
    DLRegisterInspectorValueTransformers();
    return platform::ValueTransformer::valueTransformerForName(QString::fromLatin1(name));
}

// One conversion to check: reverse picks the direction. Numbers and booleans in the table turn
// into Value implicitly, while strings and arrays are wrapped by hand.
struct Case {
    const char* transformer;
    bool reverse;
    Value input;
    Value expected;  // null: null expected
};

// gtest finds this by argument-dependent lookup when it names a failing row, so it has to stay in
// the same namespace as Case.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.transformer << (c.reverse ? " reverse " : " ") << c.input.toString().toStdString();
}

class ValueTransformerCases : public testing::TestWithParam<Case> {};

TEST_P(ValueTransformerCases, Convert)
{
    const Case& c = GetParam();
    auto transformer = named(c.transformer);
    ASSERT_TRUE(transformer) << c.transformer;
    // The name used for the lookup must also be the one the instance reports.
    EXPECT_EQ(transformer->className(), QString::fromLatin1(c.transformer));
    const Value out = c.reverse ? transformer->reverseTransformedValue(c.input) : transformer->transformedValue(c.input);
    // Null is settled first and returns, since the numeric comparison below would say nothing
    // useful about a missing value.
    if (c.expected.isNull()) {
        EXPECT_TRUE(out.isNull()) << out.toString().toStdString();
        return;
    }
    // Only string against non-string is compared, so a row may write 2 where the transformer
    // answers with another numeric type. The assert stops a string result from being read as a
    // number below.
    ASSERT_EQ(out.type() == Value::Type::String, c.expected.type() == Value::Type::String);
    if (c.expected.type() == Value::Type::String || c.expected.type() == Value::Type::Bool) {
        EXPECT_EQ(out, c.expected) << out.toString().toStdString();
    } else {
        // The tolerance absorbs single-precision error yet stays below what the rows must tell
        // apart: 180.0005 against 180 differs by 0.0005, and an unrounded 0.0004 against 0 by
        // 0.0004.
        EXPECT_NEAR(out.toDouble(), c.expected.toDouble(), 1e-4);
        // The tolerance cannot see the sign of zero, because -0.0 equals 0.0. This check can: a
        // plain negation of 0.0 gives -0.0 and fails its row. An expected zero must thus carry the
        // right sign.
        EXPECT_EQ(std::signbit(out.toDouble()), std::signbit(c.expected.toDouble()));
    }
}

const Value kNil;

// The angle rows follow 90 - x with a wrap: 180 gives -90, shown as 270, and 270 reversed gives
// -180, stored as 180. The arc variant does not wrap, so 120 reversed stays -30. Halves round away
// from zero (2.5 to 3, -2.5 to -3), but 1.9 is not rounded up to pass as two. Null is not handled
// alike: it stays null for angles, becomes false for flags and an empty string for
// DLNonNilStringValueTransformer. The colour operation names answer null both past the last name
// and for an array, where numeric transformers throw.
INSTANTIATE_TEST_SUITE_P(
    Inspector, ValueTransformerCases,
    testing::Values(
        // Angles: the model's counter-clockwise from +x against the controls' compass.
        Case{"DLAngleValueTransformer", false, 0.0, 90.0}, Case{"DLAngleValueTransformer", false, 180.0, 270.0},
        Case{"DLAngleValueTransformer", false, 90.0, 0.0}, Case{"DLAngleValueTransformer", true, 270.0, 180.0},
        Case{"DLAngleValueTransformer", true, 0.0, 90.0}, Case{"DLAngleValueTransformer", true, 300.0, 150.0},
        Case{"DLAngleValueTransformer", true, 269.9995, 180.0005},  // within 0.001 of −180 wraps too
        Case{"DLAngleValueTransformer", false, kNil, kNil},
        Case{"DLArcAngleValueTransformer", false, 30.0, 60.0}, Case{"DLArcAngleValueTransformer", true, 120.0, -30.0},
        Case{"DLClockwiseAngleValueTransformer", false, 90.0, 270.0},
        Case{"DLClockwiseAngleValueTransformer", true, 0.0, 0.0},
        Case{"DLNegateValueTransformer", false, 0.0, 0.0}, Case{"DLNegateValueTransformer", true, -0.0, 0.0},
        Case{"DLNegateValueTransformer", false, 2.5, -2.5},
        Case{"DLRoundValueTransformer", false, 2.5, 3.0}, Case{"DLRoundValueTransformer", false, -2.5, -3.0},
        Case{"DLRound1ValueTransformer", false, 1.25, 1.3}, Case{"DLRound3ValueTransformer", false, 0.0004, 0.0},
        Case{"DLRound3ValueTransformer", true, 1.23456, 1.235},
        Case{"DLPercentValueTransformer", false, 0.5, 50.0}, Case{"DLPercentValueTransformer", true, 50.0, 0.5},
        // A string converts as the number it starts with.
        Case{"DLPercentValueTransformer", false, Value(QStringLiteral("0.5")), 50.0},
        Case{"DLRound1ValueTransformer", false, Value(QStringLiteral("1.25 pt")), 1.3},
        // Booleans.
        Case{"DLAtLeastTwoValueTransformer", false, 2, true}, Case{"DLAtLeastTwoValueTransformer", false, 1.9, false},
        Case{"DLAtLeastTwoValueTransformer", false, kNil, false},
        Case{"DLIsBezierValueTransformer", false, Value(ValueArray{}), false},
        Case{"DLIsBezierValueTransformer", false, kNil, false},
        Case{"DLIsIOSValueTransformer", false, 2, true}, Case{"DLIsIOSValueTransformer", false, 1, false},
        Case{"DLIsIOSValueTransformer", true, true, 2}, Case{"DLIsIOSValueTransformer", true, false, 1},
        Case{"DLIsIOSValueTransformer", true, kNil, kNil},
        Case{"DLIsOSXValueTransformer", false, 1, true}, Case{"DLIsOSXValueTransformer", true, false, 2},
        Case{"DLIsMonoTouchValueTransformer", false, 4, true}, Case{"DLIsMonoTouchValueTransformer", false, kNil, false},
        Case{"DLIsTargetNotCapableOfGeneratingScalableMethodsTransformer", false, 256, false},
        Case{"DLIsTargetNotCapableOfGeneratingScalableMethodsTransformer", false, 32, true},
        Case{"DLIsTargetNotCapableOfGeneratingScalableMethodsTransformer", false, 1000, true},
        Case{"DLIsNotCocoaIOSTargetValueTransformer", false, 128, false},
        Case{"DLIsNotCocoaIOSTargetValueTransformer", false, 64, true},
        Case{"DLCanvasUsageDoesNotGeneratePublicDrawingMethod", false, 0, true},
        Case{"DLCanvasUsageDoesNotGeneratePublicDrawingMethod", false, 2, true},
        Case{"DLCanvasUsageDoesNotGeneratePublicDrawingMethod", false, 1, false},
        Case{"DLHasGarbageCollectionTransformer", false, 2, false},
        Case{"DLHasGarbageCollectionTransformer", false, 512, true},
        Case{"DLHasGarbageCollectionTransformer", false, 0x108, true},  // other code: its low byte has 8
        Case{"DLHasGarbageCollectionTransformer", false, 0x101, false},
        Case{"DLHasFixedYAxisTransformer", false, 64, false}, Case{"DLHasFixedYAxisTransformer", false, 256, true},
        Case{"DLHasFixedYAxisTransformer", false, 0x220, true},
        // Strings.
        Case{"DLNonNilStringValueTransformer", false, kNil, Value(QString())},
        Case{"DLNonNilStringValueTransformer", true, kNil, Value(QString())},
        Case{"DLNonNilStringValueTransformer", false, Value(QStringLiteral("a")), Value(QStringLiteral("a"))},
        Case{"DLColorOperationNameTransformer", false, 0, Value(QStringLiteral("Highlight"))},
        Case{"DLColorOperationNameTransformer", false, 6, Value(QStringLiteral("Copy"))},
        Case{"DLColorOperationNameTransformer", false, 7, kNil},
        Case{"DLColorOperationNameTransformer", false, Value(ValueArray{Value(1)}), kNil}));

TEST(InspectorValueTransformers, EachNameGivesAFreshInstance)
{
    auto a = named("DLPercentValueTransformer");
    auto b = named("DLPercentValueTransformer");
    ASSERT_TRUE(a && b);
    // Both pointers are still held here, so equal addresses could only mean a shared instance.
    EXPECT_NE(a.get(), b.get());
    // Checked after two successful lookups: finding a transformer by class name must not add it to
    // the list of registered names.
    EXPECT_TRUE(platform::ValueTransformer::valueTransformerNames().filter(QStringLiteral("DLPercent")).isEmpty());
}

// The message names both the kind of the input and the accessor the transformer reads, which
// depends on transformer and direction: -floatValue, -integerValue or -boolValue.
TEST(InspectorValueTransformers, KindsWithoutANumberThrowWithTheirKind)
{
    struct Bad {
        const char* transformer;
        bool reverse;
        Value input;
        const char* message;
    };
    const Bad cases[] = {
        {"DLNegateValueTransformer", false, Value(ValueArray{Value(1)}), "Value (NSArray) does not respond to -floatValue."},
        {"DLAngleValueTransformer", true, Value(QByteArray("ab")), "Value (NSData) does not respond to -floatValue."},
        {"DLRound1ValueTransformer", false, Value(platform::ValueDictionary{}),
         "Value (NSDictionary) does not respond to -floatValue."},
        {"DLIsMonoTouchValueTransformer", false, Value(ValueArray{}), "Value (NSArray) does not respond to -integerValue."},
        {"DLIsIOSValueTransformer", true, Value(ValueArray{}), "Value (NSArray) does not respond to -boolValue."},
        {"DLAtLeastTwoValueTransformer", false, Value(platform::Point{1, 2}),
         "Value (NSValue) does not respond to -floatValue."},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.transformer);
        auto transformer = named(c.transformer);
        ASSERT_TRUE(transformer);
        try {
            // The result is dropped because only the exception matters. A try block is used since
            // EXPECT_THROW would check the type but not the message.
            c.reverse ? transformer->reverseTransformedValue(c.input) : transformer->transformedValue(c.input);
            ADD_FAILURE() << "no exception";
        } catch (const platform::InternalInconsistencyException& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
}

TEST(InspectorValueTransformers, OneWayFlagsRefuseTheReverse)
{
    for (const char* name : {"DLIsMonoTouchValueTransformer", "DLHasFixedYAxisTransformer", "DLColorOperationNameTransformer"}) {
        SCOPED_TRACE(name);
        auto transformer = named(name);
        ASSERT_TRUE(transformer);
        EXPECT_FALSE(transformer->allowsReverseTransformation());
        // The input is a plain bool, not one of the containers refused above, because a wrong kind
        // raises the same exception type and would hide a missing refusal.
        EXPECT_THROW(transformer->reverseTransformedValue(Value(true)), platform::InternalInconsistencyException);
    }
}

// A model value of the wrong kind reaches a bound field: the binding logs the
// transformer's complaint and the field is left alone, nothing crashes.
class InspectorPercentHolder : public platform::Object {
    DL_OBJECT(InspectorPercentHolder, platform::Object)
public:
    Value amount() const { return m_amount; }
    void setAmount(const Value& v)
    {
        // The scope must open before the assignment and close after it, so observers are told once
        // the new value is in place. The key has to match the property name registered below.
        platform::KeyValueChangeScope notice(this, QStringLiteral("amount"));
        m_amount = v;
    }
    Value shown() const { return m_shown; }
    // No change notice here: the binding writes this end, and the test sends edits back through
    // applyBindingValue.
    void setShown(const Value& v) { m_shown = v; }

private:
    Value m_amount = Value(0.25);
    Value m_shown;
};

} // namespace

// These strings are the keys that bind() and the change notice use, so renaming one means renaming
// it there too.
DL_DEFINE_CLASS(InspectorPercentHolder, [](auto& c) {
    c.property("amount", &InspectorPercentHolder::amount, &InspectorPercentHolder::setAmount);
    c.property("shown", &InspectorPercentHolder::shown, &InspectorPercentHolder::setShown);
})

namespace {

TEST(InspectorValueTransformers, BindingLogsAWrongKindAndGoesOn)
{
    DLRegisterInspectorValueTransformers();
    // One class plays both ends: the model uses amount, the field uses shown.
    InspectorPercentHolder model;
    InspectorPercentHolder field;
    platform::BindingOptions options;
    options.valueTransformerName = QStringLiteral("DLPercentValueTransformer");
    // Binding pushes the current value at once, so the initial 0.25 already shows as 25.
    platform::bind(&field, QStringLiteral("shown"), &model, QStringLiteral("amount"), options);
    EXPECT_DOUBLE_EQ(field.shown().toDouble(), 25.0);

    QStringList lines;
    // The handler captures lines by reference, so the previous one must be back before lines goes
    // out of scope.
    auto previous = platform::setLogHandler([&](const QString& line) { lines << line; });
    // The update runs inside this call. If the binding let the transformer's exception through, it
    // would surface here and end the test.
    model.setAmount(Value(ValueArray{Value(1)}));
    platform::setLogHandler(previous);
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("Value (NSArray) does not respond to -floatValue.")))
        << lines.join(u'\n').toStdString();

    // The model still holds the array at this point. An edit from the field must replace it, with
    // 80 going through the reverse transform to become 0.8.
    EXPECT_TRUE(platform::applyBindingValue(&field, QStringLiteral("shown"), Value(80.0)));
    // 0.8f widened to double is about 0.8000000119, so a comparison in double precision would
    // fail.
    EXPECT_FLOAT_EQ(float(model.amount().toDouble()), 0.8f);  // read in single precision
    platform::unbindAll(&field);
}

} // namespace
