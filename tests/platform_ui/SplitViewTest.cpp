/*
 * Drives a split view with two stacked panes through scripted drags, direct calls and saved
 * defaults, and checks where the divider and panes end up. StackedSplit is both the view and its
 * own delegate, so one object sets the limits, rounds positions and logs collapse changes. A drag
 * needs its later events queued in an EventScript before the press is sent, because the press runs
 * the tracking loop that uses them up. The autosave tests pass layouts from one split to the next
 * through the standard user defaults, which they reset to null at the end.
 */
#include "platform/ui/SplitView.h"

#include "platform/Context.h"
#include "platform/UserDefaults.h"
#include "platform/ui/EventTracker.h"

#include "SendEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cmath>

using namespace platform;
using namespace platform::ui;
using uitest::press;

namespace {

// Canvas above, code below: divider limited to 77 … height − 78, rounded to
// whole points; only the lower pane collapses and only the upper one takes
// size changes.
class StackedSplit : public SplitView, public SplitViewDelegate {
public:
    explicit StackedSplit(const Rect& frame) : SplitView(frame)
    {
        setVertical(false);
        // The delegate is set before the panes are added, so the resize callback can find fewer
        // than two subviews; splitViewDidResizeSubviews returns early then.
        setDelegate(this);
        addSubviewToSplit(new View(Rect(0, 0, 200, 200)));
        addSubviewToSplit(new View(Rect(0, 0, 200, 200)));
    }
    // Gains an entry when the lower pane changes between collapsed and open, not at each resize.
    std::vector<bool> reports;
    bool fixed = false;
    bool lastCollapsed = false;

    double constrainMinCoordinate(SplitView&, double, qsizetype) override { return 77; }
    // Follows the current height: at 400 the limit is 322.
    double constrainMaxCoordinate(SplitView&, double, qsizetype) override { return bounds().height() - 78; }
    double constrainSplitPosition(SplitView&, double p, qsizetype) override { return std::round(p); }
    // The size check comes first because subviews()[1] does not exist until the second pane is
    // added.
    bool canCollapseSubview(SplitView&, View* v) override { return subviews().size() > 1 && v == subviews()[1]; }
    bool shouldAdjustSizeOfSubview(SplitView&, View* v) override { return v == subviews().front(); }
    Rect effectiveRectForDrawnRect(SplitView&, const Rect& proposed, const Rect&, qsizetype) override
    {
        // An empty rectangle leaves the divider no area to grab, so a press on it starts no drag.
        return fixed ? Rect() : proposed;
    }
    void splitViewDidResizeSubviews(SplitView&) override
    {
        if (subviews().size() < 2)
            return;
        const bool collapsed = isSubviewCollapsed(subviews()[1]);
        if (collapsed != lastCollapsed)
            reports.push_back(collapsed);
        lastCollapsed = collapsed;
    }
};

// A drag of the divider of `split` from its position to `y` (view space).
void dragDivider(SplitView& split, double y)
{
    const double h = split.bounds().height();
    const double from = split.positionOfDivider(0);
    // View y runs down from the top and the scripted window points run up from the bottom, so y =
    // 340 in a height of 400 becomes 60.
    EventScript script({Event::mouse(EventType::LeftMouseDragged, Point{50, h - y}),
                        Event::mouse(EventType::LeftMouseUp, Point{50, h - y})});
    // Half a point past the position is the middle of the one-point divider.
    press(&split, QPointF(50, from + 0.5));
    EXPECT_TRUE(script.isEmpty());
}

} // namespace

TEST(SplitViews, DragsHonourLimitsRoundingAndCollapse)
{
    struct Case {
        const char* name;
        double to;
        double expected;
        bool collapsed;
    };
    // At height 400 the limits are 77 and 322. The room past the upper limit is 78, so its middle
    // lies near 361: 340 falls short and goes back to 322, while 380 passes it and collapses the
    // lower pane.
    const Case cases[] = {
        {"free", 200.4, 200, false},
        {"above the minimum", 20, 77, false},
        {"past the maximum by little", 340, 322, false},
        {"past the maximum by more than half the room: collapse", 380, 399, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StackedSplit split(Rect(0, 0, 200, 400));
        split.show();
        split.setPosition(150, 0);
        dragDivider(split, c.to);
        EXPECT_DOUBLE_EQ(split.positionOfDivider(0), c.expected);
        EXPECT_EQ(split.isSubviewCollapsed(split.subviews()[1]), c.collapsed);
        EXPECT_EQ(split.subviews()[1]->isHidden(), c.collapsed);
        EXPECT_EQ(split.reports, c.collapsed ? std::vector<bool>{true} : std::vector<bool>{});
    }
}

TEST(SplitViews, SetPositionCollapsesAtTheEdgeAndOpensAgain)
{
    StackedSplit split(Rect(0, 0, 200, 400));
    split.setPosition(400, 0);  // the full height: the code pane collapses
    EXPECT_TRUE(split.isSubviewCollapsed(split.subviews()[1]));
    EXPECT_EQ(split.subviews()[0]->frame(), Rect(0, 0, 200, 399));
    // 323 is past the drag limit of 322 but is used as given, so the lower pane starts at 323 + 1
    // = 324 and is 400 - 324 = 76 high.
    split.setPosition(400 - 77, 0);
    EXPECT_FALSE(split.isSubviewCollapsed(split.subviews()[1]));
    EXPECT_EQ(split.subviews()[1]->frame(), Rect(0, 324, 200, 76));
    EXPECT_EQ(split.reports, (std::vector<bool>{true, false}));
    // The upper pane does not collapse: it just becomes empty.
    split.setPosition(0, 0);
    EXPECT_FALSE(split.isSubviewCollapsed(split.subviews()[0]));
    EXPECT_EQ(split.subviews()[0]->frame().height(), 0);
}

TEST(SplitViews, FixedDividersTakeNoDragAndResizingGoesToTheChosenSubviews)
{
    StackedSplit split(Rect(0, 0, 200, 400));
    split.show();
    split.setPosition(300, 0);
    split.fixed = true;
    {
        EventScript script({Event::mouse(EventType::LeftMouseDragged, Point{50, 200}),
                            Event::mouse(EventType::LeftMouseUp, Point{50, 200})});
        press(&split, QPointF(50, 300.5));
        EXPECT_EQ(script.remaining(), 2u);  // no tracking loop ran
    }
    EXPECT_EQ(split.positionOfDivider(0), 300);

    split.setFrameSize(Size{250, 500});
    // The upper pane takes all 100 added points, from 300 to 400, and the lower one keeps its 99.
    // Both follow the new width.
    EXPECT_EQ(split.subviews()[0]->frame(), Rect(0, 0, 250, 400));
    EXPECT_EQ(split.subviews()[1]->frame(), Rect(0, 401, 250, 99));
}

namespace {
class RedDividers : public SplitView {
public:
    using SplitView::SplitView;
    double dividerThickness() const override { return 4; }
    void drawDividerInRect(const Rect& rect) override
    {
        Context::current()->setFillColor(Color::colorWithSRGBRed(1, 0, 0));
        Context::current()->fillRect(rect);
    }
};
} // namespace

TEST(SplitViews, DividersDrawTheirOwnWay)
{
    RedDividers split(Rect(0, 0, 104, 50));
    split.addSubviewToSplit(new View());
    split.addSubviewToSplit(new View());
    ASSERT_EQ(split.numberOfDividers(), 1);
    split.setPosition(50, 0);
    // No orientation is set here, so the panes stand side by side: 50 + 4 + 50 fills the width of
    // 104.
    EXPECT_EQ(split.dividerRect(0), Rect(50, 0, 4, 50));
    const QImage image = split.renderedImage();
    EXPECT_GT(qRed(image.pixel(52, 25)), 200);
    EXPECT_LT(qAlpha(image.pixel(20, 25)), 10);
}

TEST(SplitViews, AutosaveRestoresSizesAndCollapsedPanes)
{
    QTemporaryDir dir;
    auto defaults = std::make_shared<UserDefaults>(dir.filePath(QStringLiteral("defaults.cbor")));
    UserDefaults::setStandardUserDefaults(defaults);
    {
        StackedSplit split(Rect(0, 0, 200, 400));
        // The name is set before the move so that the new position is stored under it.
        split.setAutosaveName(QStringLiteral("code"));
        split.setPosition(250, 0);
    }
    {
        StackedSplit split(Rect(0, 0, 200, 400));
        split.setAutosaveName(QStringLiteral("code"));
        // Setting the name alone restores the layout; the panes must already be in the split.
        EXPECT_EQ(split.positionOfDivider(0), 250);
        split.setPosition(400, 0);
    }
    {
        StackedSplit split(Rect(0, 0, 200, 400));
        split.setAutosaveName(QStringLiteral("code"));
        EXPECT_TRUE(split.isSubviewCollapsed(split.subviews()[1]));
        EXPECT_EQ(split.positionOfDivider(0), 399);
    }
    EXPECT_FALSE(defaults->objectForKey(SplitView::autosaveKey(QStringLiteral("code"))).isNull());
    UserDefaults::setStandardUserDefaults(nullptr);
}

TEST(SplitViews, DamagedAutosavedLayoutsStillGiveAUsableLayout)
{
    QTemporaryDir dir;
    auto defaults = std::make_shared<UserDefaults>(dir.filePath(QStringLiteral("defaults.cbor")));
    UserDefaults::setStandardUserDefaults(defaults);
    const QString key = SplitView::autosaveKey(QStringLiteral("damaged"));
    // In order: a string instead of an array, entries that are not arrays, an infinite size (1e308
    // * 10 overflows) beside a negative one, and three entries for two panes with the last one
    // empty.
    const Value cases[] = {
        Value(QStringLiteral("not a layout")),
        Value(ValueArray{Value(QStringLiteral("x")), Value(1.0)}),
        Value(ValueArray{Value(ValueArray{Value(1e308 * 10)}), Value(ValueArray{Value(-5.0), Value(true)})}),
        Value(ValueArray{Value(ValueArray{Value(0.0)}), Value(ValueArray{Value(0.0)}), Value(ValueArray{})}),
    };
    for (const Value& saved : cases) {
        defaults->setObject(saved, key);
        StackedSplit split(Rect(0, 0, 200, 400));
        split.setAutosaveName(QStringLiteral("damaged"));
        const double p = split.positionOfDivider(0);
        EXPECT_TRUE(std::isfinite(p));
        EXPECT_GE(p, 0);
        // 399 is the height of 400 less the one-point divider.
        EXPECT_LE(p, 399);
        for (View* v : split.subviews())
            EXPECT_TRUE(std::isfinite(v->frame().height()));
    }
    UserDefaults::setStandardUserDefaults(nullptr);
}
