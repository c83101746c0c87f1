// Per-point data of a Bézier: defaults, geometry from the providers and
// providers from the geometry, shifting the constant of e ± c expressions
// (text and tree), providers shared by copies, library-item replacement,
// re-evaluation and the archive.
#include "model/paths/DLBezierPathPointData.h"

#include "expressions/FakeDelegate.h"
#include "expressions/KXValueType.h"
#include "model/paths/DLPath.h"
#include "platform/KeyedArchiver.h"

#include <gtest/gtest.h>

using platform::Point;
using Provider = DLBezierPathPointData::Provider;

namespace {

// The fixture fixes w at 10 and h at 100, so the expected value of each expression below can be
// worked out by hand, such as "w + 5" as 15 and "h - 50" as 50.
class BezierPathPointDataTest : public testing::Test {
protected:
    // Has to stay above w and h: members are initialised in declaration order, and both are
    // created through the delegate.
    kxtest::FakeDelegate delegate;
    std::shared_ptr<DLLibraryItem> w = delegate.addNumber(QStringLiteral("w"), 10);
    std::shared_ptr<DLLibraryItem> h = delegate.addNumber(QStringLiteral("h"), 100);

    Provider provider(const QString& text)
    {
        KXError error;
        auto p = DLValueProviderExpression::providerWithExpression(text, &delegate, &error);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one. A text that fails to compile is therefore reported here, and
        // the null provider still goes back to the caller.
        EXPECT_TRUE(p) << text.toStdString();
        return p;
    }
    // Worth 15 but held to at most 1 by its limit.
    Provider limitedProvider()
    {
        auto p = provider(QStringLiteral("w + 5"));
        p->setLimit(DLLimit::limitWithMin(0, 1));
        EXPECT_TRUE(p->isBeingLimited());
        return p;
    }
};

} // namespace

TEST_F(BezierPathPointDataTest, Defaults)
{
    auto fresh = DLBezierPathPointData::bezierPathPointData();
    EXPECT_TRUE(fresh->isDefault());
    EXPECT_FALSE(fresh->hasSomeProvider());
    EXPECT_EQ(fresh->xAlignment(), 1);
    EXPECT_EQ(fresh->yAlignment(), 0);
    EXPECT_FALSE(fresh->dataWithXAlignment(2)->isDefault());
    EXPECT_FALSE(fresh->dataWithYAlignment(1)->isDefault());
    // Writing the default values 1 and 0 explicitly still counts as default, so the test is on the
    // values and not on whether a setter ran.
    EXPECT_TRUE(fresh->dataWithXAlignment(1, 0)->isDefault());
    // The two arguments are the x and the y provider, here x unbound and y bound. One bound
    // coordinate is enough to make the data non-default.
    auto bound = fresh->dataWithProviderExitingX(nullptr, provider(QStringLiteral("w + 0")));
    EXPECT_FALSE(bound->isDefault());
    EXPECT_TRUE(bound->hasSomeProvider());
    // Two nulls clear both coordinates of the handle, rather than meaning "leave as it is".
    EXPECT_FALSE(bound->dataWithProviderExitingX(nullptr, nullptr)->hasSomeProvider());
    EXPECT_TRUE(fresh->isDefault()); // the copies did not touch the original
}

TEST_F(BezierPathPointDataTest, GeometryFromProviders)
{
    // The handles are offsets from the position, not places on the canvas: entering (-3, 0) at
    // position (1, 2) lies at (-2, 2).
    const Point oldPosition{1, 2}, oldEntering{-3, 0}, oldExiting{3, 1};
    struct Case {
        const char* name;
        std::function<DLBezierPathPointDataPtr()> data;
        Point position, entering, exiting;
    };
    const Case cases[] = {
        {"no providers", [] { return DLBezierPathPointData::bezierPathPointData(); }, oldPosition, oldEntering,
         oldExiting},
        {"entering x worth 15 at new position x 10",
         [&] {
             // Providers give absolute coordinates. The position's x becomes 10, and the entering
             // handle at 15 is stored as the offset 15 - 10 = 5. The y values have no provider and
             // keep their old numbers.
             return DLBezierPathPointData::bezierPathPointData()
                 ->dataWithProviderCentralX(provider(QStringLiteral("w + 0")), nullptr)
                 ->dataWithProviderEnteringX(provider(QStringLiteral("w + 5")), nullptr);
         },
         {10, 2}, {5, 0}, oldExiting}, // the unbound exiting handle moves with the point
        {"a limited provider leaves its coordinate",
         [&] {
             // The limited provider is skipped altogether: the entering x stays -3 and does not
             // become 1 - 1 = 0 from the limited value.
             return DLBezierPathPointData::bezierPathPointData()->dataWithProviderEnteringX(limitedProvider(),
                                                                                            nullptr);
         },
         oldPosition, oldEntering, oldExiting},
        {"bound handle keeps its absolute place when the point moves",
         [&] {
             // The new y is 100 - 50 = 50, so the exiting handle bound to 100 gets the offset 100
             // - 50 = 50. Its offset must be taken from the new position; the old y of 2 would
             // give 98.
             return DLBezierPathPointData::bezierPathPointData()
                 ->dataWithProviderCentralX(nullptr, provider(QStringLiteral("h - 50")))
                 ->dataWithProviderExitingX(nullptr, provider(QStringLiteral("h + 0")));
         },
         {1, 50}, oldEntering, {3, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point p, e, x;
        c.data()->getPosition(&p, &e, &x, oldPosition, oldEntering, oldExiting);
        EXPECT_EQ(p, c.position);
        EXPECT_EQ(e, c.entering);
        EXPECT_EQ(x, c.exiting);
    }
}

TEST_F(BezierPathPointDataTest, ShiftingTheConstant)
{
    struct Case {
        QString expression;
        double target;
        QString expected;
    };
    // The new constant is the old one plus target minus current value. "w + 2" is worth 12, so
    // target 7 gives 2 - 5 = -3, written "w - 3"; "h / 10 + 2.5" is worth 12.5, so target 4 gives
    // 2.5 - 8.5 = -6.
    const Case cases[] = {
        {QStringLiteral("w + 2"), 7, QStringLiteral("w - 3")},
        {QStringLiteral("w - 2"), 15, QStringLiteral("w + 5")},
        {QStringLiteral("w + 2"), 9, QStringLiteral("w - 1")},   // across zero
        {QStringLiteral("w + 2"), 10, QStringLiteral("w + 0")},
        {QStringLiteral("w + 2"), 12.0005, QStringLiteral("w + 2")}, // already there
        {QStringLiteral("h / 10 + 2.5"), 4, QStringLiteral("h / 10 - 6")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression.toStdString() + " → " + std::to_string(c.target));
        auto p = provider(c.expression);
        // Emptied after the provider is built, so that canUndo below can only report what the
        // adjustment itself registered.
        delegate.undo.removeAllActions();
        DLBezierPathPointData::adjustProviderExpression(*p, c.target);
        EXPECT_EQ(p->expression(), c.expected);
        EXPECT_NEAR(p->doubleValue(), c.target, 0.001);
        // Text and tree agree: compiling the text again gives the same value.
        p->update();
        EXPECT_NEAR(p->doubleValue(), c.target, 0.001);
        EXPECT_FALSE(delegate.undo.canUndo()) << "the rewrite registered undo";
    }

    // Providers from geometry: each usable one is shifted to its target.
    auto data = DLBezierPathPointData::bezierPathPointData()
                    ->dataWithProviderCentralX(provider(QStringLiteral("w + 0")), nullptr)
                    ->dataWithProviderEnteringX(nullptr, provider(QStringLiteral("h + 0")));
    // Handle targets are made absolute first: the entering y is 7 + 3 = 10, so "h + 0", worth 100,
    // is shifted by -90. The position's x goes from 10 to 4, a shift of -6. The exiting handle has
    // no provider, so its (9, 9) changes nothing.
    data->adjustProvidersWithPosition({4, 7}, {1, 3}, {9, 9});
    EXPECT_EQ(data->providerCentralX()->expression(), QStringLiteral("w - 6"));
    EXPECT_EQ(data->providerEnteringY()->expression(), QStringLiteral("h - 90"));
}

TEST_F(BezierPathPointDataTest, OtherExpressionsAreLeftAlone)
{
    // A constant can be shifted only as a number to the right of a final plus or minus. Here the
    // operator is a product, the right side is a variable, or the number stands on the left.
    for (const QString& text : {QStringLiteral("w * 2"), QStringLiteral("w + h"), QStringLiteral("3 + w")}) {
        SCOPED_TRACE(text.toStdString());
        auto p = provider(text);
        const double before = p->doubleValue();
        // Created after compiling and anew for each text, so exactly one assertion line is
        // expected per expression.
        kxtest::LogCapture log;
        DLBezierPathPointData::adjustProviderExpression(*p, before + 7);
        EXPECT_EQ(p->expression(), text);
        p->update();
        EXPECT_DOUBLE_EQ(p->doubleValue(), before); // no node of the tree was rewritten
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("ASSERT FAILED: numberNode is not a KXTagReal!")});
    }
}

TEST_F(BezierPathPointDataTest, CopiesShareProviders)
{
    auto original = DLBezierPathPointData::bezierPathPointData()->dataWithProviderCentralX(
        provider(QStringLiteral("w + 2")), nullptr);
    auto copy = original->copy()->dataWithXAlignment(2);
    // Compares the pointers, so it checks for the same provider object and not just an equal
    // expression.
    EXPECT_EQ(copy->providerCentralX(), original->providerCentralX());
    // Changes the shared provider in place, so the original sees 20 as well. The alignment is held
    // by value in each copy and stays apart.
    DLBezierPathPointData::adjustProviderExpression(*copy->providerCentralX(), 20);
    EXPECT_DOUBLE_EQ(original->providerCentralX()->doubleValue(), 20);
    EXPECT_EQ(original->xAlignment(), 1);
}

TEST_F(BezierPathPointDataTest, LibraryItems)
{
    auto v = delegate.addNumber(QStringLiteral("v"), 1);
    // Builds fresh providers on each call, since replacing items changes the data in place and the
    // two replacement cases need the same start.
    auto make = [&] {
        return DLBezierPathPointData::bezierPathPointData()
            ->dataWithProviderCentralX(provider(QStringLiteral("w + 1")), provider(QStringLiteral("h + 1")))
            ->dataWithProviderEnteringX(provider(QStringLiteral("w - 1")), nullptr)
            ->dataWithProviderExitingX(nullptr, provider(QStringLiteral("w + h")));
    };
    auto data = make();
    // Four providers use w and h several times over, but each item is reported once.
    EXPECT_EQ(data->usedLibraryItems().size(), 2u);

    EXPECT_FALSE(data->updateValueProvidersForChangedLibraryItems({}));
    // The result tells whether a provider was affected: v exists in the delegate, but no
    // expression here uses it.
    EXPECT_FALSE(data->updateValueProvidersForChangedLibraryItems({v}));
    delegate.context_.variables[QStringLiteral("h")].value = platform::Value(200.0);
    EXPECT_TRUE(data->updateValueProvidersForChangedLibraryItems({h}));
    EXPECT_DOUBLE_EQ(data->providerCentralY()->doubleValue(), 201);
    EXPECT_DOUBLE_EQ(data->providerCentralX()->doubleValue(), 11); // not asked to change

    // Without a replacement only the providers that use the item go.
    data->replaceLibraryItem(h, nullptr);
    EXPECT_TRUE(data->providerCentralX());
    EXPECT_FALSE(data->providerCentralY());
    EXPECT_TRUE(data->providerEnteringX());
    EXPECT_FALSE(data->providerExitingY());

    // With one, every provider refers to it instead.
    auto other = make();
    other->replaceLibraryItem(w, v);
    EXPECT_EQ(other->providerCentralX()->expression(), QStringLiteral("v + 1"));
    EXPECT_EQ(other->providerCentralY()->expression(), QStringLiteral("h + 1"));
    EXPECT_EQ(other->providerEnteringX()->expression(), QStringLiteral("v - 1"));
    EXPECT_EQ(other->providerExitingY()->expression(), QStringLiteral("v + h"));

    // Follows the replacement, so "v + h" is the text being renamed.
    other->renameVariable(QStringLiteral("h"), QStringLiteral("height"));
    EXPECT_EQ(other->providerExitingY()->expression(), QStringLiteral("v + height"));

    kxtest::FakeDelegate second;
    other->setProvidersDelegate(&second);
    EXPECT_EQ(other->providerCentralX()->delegate(), &second);
}

TEST_F(BezierPathPointDataTest, ArchiveRoundTrip)
{
    // The archive is decoded by class name, so the path classes are registered before it is used.
    registerPathClasses();
    auto data = DLBezierPathPointData::bezierPathPointData()->dataWithXAlignment(2, 1)->dataWithProviderEnteringX(
        nullptr, provider(QStringLiteral("w - 4")));
    QString error;
    const QByteArray bytes = platform::KeyedArchiver::archivedDataWithRootObject(data, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    auto decoded = std::dynamic_pointer_cast<DLBezierPathPointData>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("DLBezierPathPointData"), bytes, &error));
    ASSERT_TRUE(decoded) << error.toStdString();
    EXPECT_EQ(decoded->xAlignment(), 2);
    EXPECT_EQ(decoded->yAlignment(), 1);
    // A coordinate without a provider comes back as null, not as an empty provider.
    EXPECT_FALSE(decoded->providerCentralX());
    ASSERT_TRUE(decoded->providerEnteringY());
    EXPECT_EQ(decoded->providerEnteringY()->expression(), QStringLiteral("w - 4"));
    // The delegate is not part of the archive. A decoded provider has its text but no delegate
    // until one is set, for example through setProvidersDelegate.
    EXPECT_EQ(decoded->providerEnteringY()->delegate(), nullptr);
}
