/*
 * Checks how limits replace numbers outside their range, survive archiving and act on a provider.
 * A limit takes a Value and answers the one to use instead; non-finite input gets a fallback
 * rather than the nearest bound. A constant provider with a limit stores that answer and reports
 * whether it differs from what was given.
 */
#include "expressions/DLLimit.h"
#include "model/providers/DLValueProvider.h"
#include "platform/KeyedArchiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::Value;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(DLLimit, ClampsEveryKindOfValue)
{
    const auto unit = DLLimit::limitWithMin(0, 1);
    // The open upper end does not admit infinity itself: an infinite input falls back to the lower
    // bound, 1.
    const auto atLeastOne = DLLimit::limitWithMin(1, inf);
    const auto positive = DLLimit::positiveLimit();
    // Keeps values away from zero but on their side of it: -0.0001 becomes -0.001, and so does
    // -0.0. NaN and minus infinity give +0.001.
    const auto nonZero = DLLimit::limitWithMinimalAbsoluteValue(0.001);
    const auto real = DLLimit::limitReal();
    const struct {
        const char* name;
        DLLimitPtr limit;
        Value given;
        double expected;
        // Needed because 0.0 == -0.0: comparing the values cannot tell the two apart.
        bool negative;  // sign of the answer, for zeros
        bool sameValue; // answered unchanged (kind of number kept)
    } cases[] = {
        {"unit inside", unit, Value(0.5), 0.5, false, false},
        {"unit above", unit, Value(7.0), 1, false, false},
        {"unit below", unit, Value(-3.0), 0, false, false},
        {"unit NaN", unit, Value(nan), 0, false, false},
        {"at least one, zero", atLeastOne, Value(0.0), 1, false, false},
        {"at least one, inside", atLeastOne, Value(250.0), 250, false, false},
        {"at least one, infinity", atLeastOne, Value(inf), 1, false, false},
        {"positive, negative", positive, Value(-2.0), 0, false, false},
        {"positive, NaN", positive, Value(nan), 0, false, false},
        {"positive, infinity", positive, Value(inf), 0, false, false},
        {"non-zero, zero", nonZero, Value(0.0), 0.001, false, false},
        {"non-zero, negative zero", nonZero, Value(-0.0), -0.001, true, false},
        {"non-zero, small negative", nonZero, Value(-0.0001), -0.001, true, false},
        {"non-zero, legal integer", nonZero, Value(qint64(2)), 2, false, true},
        {"non-zero, NaN", nonZero, Value(nan), 0.001, false, false},
        {"non-zero, minus infinity", nonZero, Value(-inf), 0.001, false, false},
        {"real, finite", real, Value(12.5), 12.5, false, true},
        {"real, infinity", real, Value(inf), 0, false, false},
        {"real, NaN", real, Value(nan), 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Value got = c.limit->limitValue(c.given);
        EXPECT_EQ(got.toDouble(), c.expected);
        EXPECT_EQ(std::signbit(got.toDouble()), c.negative);
        // Integer 2 must come back as an Integer, not as 2.0. Rows without the flag leave the kind
        // unchecked.
        if (c.sameValue) {
            EXPECT_EQ(got.type(), c.given.type());
        }
    }
    // The real limit's replacement is the integer 0.
    EXPECT_EQ(real->limitValue(Value(nan)).type(), Value::Type::Integer);
    // The plain limit limits nothing.
    EXPECT_TRUE(DLLimit().limitValue(Value(3.0)).isNull());
}

TEST(DLLimit, ArchivesItsBounds)
{
    const DLLimitPtr limits[] = {DLLimit::limitWithMin(-2.5, 8), DLLimit::positiveLimit(),
                                 DLLimit::limitWithMinimalAbsoluteValue(0.01), DLLimit::limitReal(),
                                 std::make_shared<DLLimit>()};
    for (const auto& limit : limits) {
        SCOPED_TRACE(limit->className().toStdString());
        QString error;
        const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(limit, &error);
        ASSERT_FALSE(data.isEmpty()) << error.toStdString();
        // Read back through the base class name, so the archive itself has to carry the concrete
        // class for the clamping of minus infinity to match.
        const auto back = std::dynamic_pointer_cast<DLLimit>(
            platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("DLLimit"), data, &error));
        ASSERT_TRUE(back) << error.toStdString();
        EXPECT_TRUE(back->isEqual(*limit));
        EXPECT_EQ(back->limitValue(Value(-inf)).toDouble(), limit->limitValue(Value(-inf)).toDouble());
    }
}

// One provider serves the whole table, so the flag must be worked out anew at each set: 5 is
// stored as 1 and limited, then 0.5 clears it. 1 lies on the bound and counts as unchanged.
TEST(DLLimit, ProviderIsLimitedOnlyWhenTheLimitChangedTheValue)
{
    auto provider = DLValueProviderConstant::providerWithNumber(0, nullptr);
    provider->setLimit(DLLimit::limitWithMin(0, 1));
    const struct {
        double given;
        double stored;
        bool limited;
    } cases[] = {{5, 1, true}, {0.5, 0.5, false}, {-1, 0, true}, {1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        provider->setDoubleValue(c.given);
        EXPECT_EQ(provider->doubleValue(), c.stored);
        EXPECT_EQ(provider->isBeingLimited(), c.limited);
    }
}

} // namespace
