// The numeric fields' number format (formulas, default, clamping, signed
// zero, the locale-free separator) and the point/size/rectangle splitters
// that let one field edit one component of a geometry value.

#include "platform/Assert.h"
#include "platform/KeyValue.h"
#include "ui/inspector/DLBindingSplitters.h"
#include "ui/inspector/DLNumberFormatter.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using platform::Value;

namespace {

// Checks the number formatter in both directions, text to value and value to text, and then the
// controllers that split a point, size or rectangle. Those tests connect a controller to a
// property of SplitterModel. A component set on the controller writes the whole value to the
// model, and the model's notice brings back what was really stored. That return trip needs the
// setters to announce the same keys that the class registers.
struct ParseCase {
    const char* text;
    double min, max, fallback;
    double expected;
};

TEST(InspectorNumberFormatter, ReadsNumbersFormulasOrTheDefaultThenClamps)
{
    // Limits of 0 and 0 are equal and so mean no limit, which is why 12.5 passes. With 0 and 255 a
    // formula is worked out first and clamped afterwards: 10*100 gives 1000, then 255.
    const ParseCase cases[] = {
        {"12.5", 0, 0, 7, 12.5},
        {"0,5", 0, 0, 7, 0.5},     // a decimal comma is taken as well
        {"2*3", 0, 0, 7, 6},       // a formula
        {"1,5+1", 0, 0, 7, 2.5},   // a formula with a decimal comma
        {"junk", 0, 0, 7, 7},      // neither: the default
        {"", 0, 0, 7, 7},
        {"300", 0, 255, 7, 255},   // clamped
        {"-4", 0, 255, 7, 0},
        {"10*100", 0, 255, 7, 255},
        {"300", 5, 5, 7, 300},     // equal limits: no limit
        {"junk", 10, 20, 7, 10},   // the default is clamped too
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A new formatter for each row, so that no limit or default carries over.
        DLNumberFormatter formatter;
        formatter.setMinValue(c.min);
        formatter.setMaxValue(c.max);
        formatter.setDefaultValue(c.fallback);
        Value out;
        // A marker: reading bad text also succeeds, by way of the default, and must leave the
        // error string as it was.
        QString error = QStringLiteral("untouched");
        ASSERT_TRUE(formatter.getObjectValue(&out, QString::fromLatin1(c.text), &error));
        EXPECT_TRUE(out.isNumber());
        EXPECT_DOUBLE_EQ(out.toDouble(), c.expected);
        EXPECT_EQ(error, QStringLiteral("untouched"));
    }
}

TEST(InspectorNumberFormatter, PrintsNegativeZeroAsZero)
{
    DLNumberFormatter formatter;
    EXPECT_EQ(formatter.stringForObjectValue(Value(-0.0)), QStringLiteral("0"));
    // The value rounds to zero at the default number of digits, and the minus sign has to go with
    // it.
    EXPECT_EQ(formatter.stringForObjectValue(Value(-0.0001)), QStringLiteral("0"));
    formatter.setUsesSignificantDigits(true);
    formatter.setMinimumSignificantDigits(2);
    // Zero stays "0" even though at least two significant digits are asked for.
    EXPECT_EQ(formatter.stringForObjectValue(Value(0.0)), QStringLiteral("0"));
    EXPECT_EQ(formatter.stringForObjectValue(Value(-1.5)), QStringLiteral("-1.5"));
}

// Fields write a point and read either separator under every locale.
TEST(InspectorNumberFormatter, PrintsAPointUnderACommaLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied, because the string setlocale returns may be overwritten by the next call.
    const std::string previous = old ? old : "C";
    // setlocale returns null and changes nothing if the locale is not installed.
    const bool active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    const QLocale previousLocale;
    // Qt keeps a default locale of its own, which setlocale does not touch, so both are switched.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    DLNumberFormatter formatter;
    formatter.setMaximumFractionDigits(2);
    const QString shown = formatter.stringForObjectValue(Value(0.5));
    Value point, comma;
    formatter.getObjectValue(&point, QStringLiteral("0.25"), nullptr);
    formatter.getObjectValue(&comma, QStringLiteral("0,25"), nullptr);
    // Both locales are restored before the skip and the assertions, since GTEST_SKIP returns from
    // the test. The results wait in local variables until then.
    QLocale::setDefault(previousLocale);
    std::setlocale(LC_ALL, previous.c_str());
    if (!active)
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(shown, QStringLiteral("0.5"));
    EXPECT_DOUBLE_EQ(point.toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(comma.toDouble(), 0.25);
}

// ---- splitters ---------------------------------------------------------------

// A model object with one value of each geometry, its setters announcing as
// model setters do; setting the point clamps x to at most 100.
class SplitterModel : public platform::Object {
    DL_OBJECT(SplitterModel, platform::Object)
public:
    platform::Point origin() const { return m_origin; }
    void setOrigin(platform::Point p)
    {
        // The scope lasts until the setter returns, so the change is made while it is open.
        platform::KeyValueChangeScope notice(this, QStringLiteral("origin"));
        // Only x is limited: {250, 7} is stored as {100, 7}. This lets a test tell the value sent
        // from the value kept.
        m_origin = {std::min(p.x, 100.0), p.y};
        ++writes;
    }
    platform::Size extent() const { return m_extent; }
    void setExtent(platform::Size s)
    {
        platform::KeyValueChangeScope notice(this, QStringLiteral("extent"));
        m_extent = s;
    }
    platform::Rect frame() const { return m_frame; }
    void setFrame(platform::Rect r)
    {
        platform::KeyValueChangeScope notice(this, QStringLiteral("frame"));
        m_frame = r;
    }
    // Counts calls of setOrigin only, including those that store the same point again.
    int writes = 0;

private:
    platform::Point m_origin{3, 4};
    platform::Size m_extent{10, 20};
    platform::Rect m_frame{1, 2, 3, 4};
};

} // namespace

// The macro stands outside the unnamed namespace, whose members can still be named here. The keys
// must match those used in the setters' notices and in connectToObject.
DL_DEFINE_CLASS(SplitterModel, [](auto& c) {
    c.property("origin", &SplitterModel::origin, &SplitterModel::setOrigin);
    c.property("extent", &SplitterModel::extent, &SplitterModel::setExtent);
    c.property("frame", &SplitterModel::frame, &SplitterModel::setFrame);
})

namespace {

TEST(InspectorBindingSplitters, PointFollowsAndWritesBack)
{
    SplitterModel model;
    DLPointBindingController splitter;
    int xNotices = 0;
    auto token = platform::observe(&splitter, QStringLiteral("x"), 0,
                                   [&](platform::Object*, const platform::KeyValueChange&) { ++xNotices; });
    splitter.connectToObject(&model, QStringLiteral("origin"));
    EXPECT_EQ(splitter.point(), (platform::Point{3, 4}));  // at once
    // Connecting fills x and y together, yet x is announced just once.
    EXPECT_EQ(xNotices, 1);

    // The controller adds its own x to the new y and writes the whole point {3, 7}.
    splitter.setY(7);
    EXPECT_EQ(model.origin(), (platform::Point{3, 7}));
    EXPECT_EQ(splitter.x(), 3);
    EXPECT_EQ(model.writes, 1);  // the republished components are not written again

    splitter.setValueForKey(Value(250.0), QStringLiteral("x"));  // as a bound field sets it
    EXPECT_EQ(model.origin(), (platform::Point{100, 7}));
    EXPECT_EQ(splitter.x(), 100);  // what the model stored

    model.setOrigin({5, 6});  // undo or another view
    EXPECT_EQ(splitter.point(), (platform::Point{5, 6}));
    EXPECT_EQ(splitter.valueForKey(QStringLiteral("y")).toDouble(), 6);

    EXPECT_THROW(splitter.connectToObject(&model, QStringLiteral("origin")), platform::PreconditionFailure);
    // EXPECT_THROW does not hand over the exception, so the call is repeated to read its
    // condition. Connecting again is refused even for the same object and key.
    try {
        splitter.connectToObject(&model, QStringLiteral("origin"));
    } catch (const platform::PreconditionFailure& e) {
        EXPECT_EQ(e.condition(), QStringLiteral("Already Connected"));
    }

    splitter.disconnect();
    splitter.setX(1);  // writes nothing while disconnected
    EXPECT_EQ(model.origin(), (platform::Point{5, 6}));
    model.setOrigin({8, 9});
    // After disconnecting, the controller keeps its last point {5, 6} and changes only its own x,
    // while the model's {8, 9} no longer arrives.
    EXPECT_EQ(splitter.point(), (platform::Point{1, 6}));

    SplitterModel other;
    splitter.connectToObject(&other, QStringLiteral("origin"));
    // Connecting reads from the new model and does not push the leftover {1, 6} into it.
    EXPECT_EQ(splitter.point(), (platform::Point{3, 4}));
    // The second model is declared after the controller and is destroyed before it, so the
    // connection is ended first.
    splitter.disconnect();
}

TEST(InspectorBindingSplitters, SizeAndRectSplitTheirComponents)
{
    // Declared before both controllers, so it outlives them although neither is disconnected.
    SplitterModel model;
    DLSizeBindingController size;
    size.connectToObject(&model, QStringLiteral("extent"));
    EXPECT_EQ(size.size(), (platform::Size{10, 20}));
    size.setHeight(25);
    EXPECT_EQ(model.extent(), (platform::Size{10, 25}));

    DLRectBindingController rect;
    rect.connectToObject(&model, QStringLiteral("frame"));
    EXPECT_EQ(rect.rect(), platform::Rect(1, 2, 3, 4));
    rect.setWidth(30);
    rect.setValueForKey(Value(9.0), QStringLiteral("x"));
    // Two separate writes, one by setter and one by key, each keep the other components: x becomes
    // 9 and the width 30, while 2 and 4 stay.
    EXPECT_EQ(model.frame(), platform::Rect(9, 2, 30, 4));
    model.setFrame(platform::Rect(0, 0, 5, 6));
    EXPECT_EQ(rect.height(), 6);
    EXPECT_EQ(rect.valueForKey(QStringLiteral("rect")).toRect(), platform::Rect(0, 0, 5, 6));
}

} // namespace
