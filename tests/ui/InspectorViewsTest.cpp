// The inspector's section views and split view, offscreen: the click that
// presses a section's toggle, the box background drawn in shares, the split
// view's single-view mode and the header bar's divider drag.

#include "artwork/DLLooksmith.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/EventTracker.h"
#include "support/PixelTestSupport.h"
#include "ui/inspector/DLInspectorCells.h"
#include "ui/inspector/DLInspectorRowSpec.h"
#include "ui/inspector/DLInspectorSplitView.h"
#include "ui/inspector/DLInspectorView.h"

#include "foundation/NRVNotificationCenter.h"

#include <gtest/gtest.h>

namespace {

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventScript;
using platform::ui::EventType;

TEST(InspectorSectionView, OnlyALeftHalfClickPressesTheToggle)
{
    DLInspectorView view(Rect(0, 0, 260, 40));
    auto* toggle = new platform::ui::Control(Rect(8, 10, 120, 20));
    toggle->setCell(std::make_unique<platform::ui::ButtonCell>(platform::ui::ButtonType::CheckBox, "Fill"));
    view.addSubview(toggle);
    view.setClickDelegate(toggle);
    int clicks = 0;
    toggle->setAction([&](platform::ui::Control&) { ++clicks; });
    int closes = 0;
    NRVObserver observer;
    NRVNotificationCenter::addGlobalObserver(observer, QStringLiteral("DLClosePopoversNotification"),
                                             [&](const NRVNotification&) { ++closes; });

    struct Case {
        double x;
        int clicks;
    };
    // Window coordinates: the view is its own window, y up.
    for (const Case& c : {Case{200, 0}, Case{131, 0}, Case{129, 1}, Case{10, 2}}) {
        SCOPED_TRACE(c.x);
        EventScript script({Event::mouse(EventType::LeftMouseUp, Point{c.x, 5})});
        Event press = Event::mouse(EventType::LeftMouseDown, Point{c.x, 5});
        view.dispatchEvent(press);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_FALSE(toggle->cell()->isHighlighted());
    }
    EXPECT_EQ(closes, 4);  // every click closes the popovers
    EXPECT_EQ(toggle->state(), platform::ui::ControlState::Off);  // pressed twice
}

TEST(InspectorSectionView, HidingMakesItInactiveOnce)
{
    DLInspectorView view(Rect(0, 0, 260, 30));
    EXPECT_TRUE(view.isActive());
    view.setHidden(true);
    EXPECT_FALSE(view.isActive());
    view.setHidden(true);
    EXPECT_FALSE(view.isActive());
    view.setHidden(false);
    EXPECT_TRUE(view.isActive());
    view.awakeFromNib();
    EXPECT_EQ(view.desiredHeight(), 30);
}

// Draws views stacked top to bottom (heights top first) into a bitmap of
// their total height, each clipped to its own frame.
platform::Bitmap drawStack(const std::vector<DLInspectorView*>& views)
{
    double total = 0;
    for (auto* v : views)
        total += v->frame().size.height;
    platform::Bitmap bitmap(260, int(total));
    auto context = platform::Context::bitmapContext(bitmap);
    platform::Context::Scope scope(context.get());
    double top = total;
    for (auto* v : views) {
        const double h = v->frame().size.height;
        top -= h;
        context->saveGState();
        context->translateCTM(0, top);
        context->clipToRect(Rect(0, 0, 260, h));
        v->drawRect(v->bounds());
        context->restoreGState();
    }
    return bitmap;
}

TEST(InspectorSectionView, ThreeViewsDrawOneBox)
{
    const double heights[] = {22, 30, 40};
    std::vector<std::unique_ptr<DLInspectorView>> owned;
    std::vector<DLInspectorView*> views;
    double below = 0;
    for (double h : heights)
        below += h;
    for (double h : heights) {
        below -= h;
        owned.push_back(std::make_unique<DLInspectorView>(Rect(0, 0, 260, h)));
        owned.back()->setOffset(below);
        owned.back()->setBoxHeight(92);
        views.push_back(owned.back().get());
    }
    const platform::Bitmap shares = drawStack(views);

    platform::Bitmap whole(260, 92);
    {
        auto context = platform::Context::bitmapContext(whole);
        platform::Context::Scope scope(context.get());
        DLLooksmith::drawInspectorBoxWithFrame(Rect(0, 0, 260, 92));
    }
    EXPECT_EQ(testsupport::maxChannelDifference(shares, whole), 0);

    // A wrong offset puts the box's bottom lines into the wrong view.
    views[1]->setOffset(0);
    EXPECT_GT(testsupport::maxChannelDifference(drawStack(views), whole), 0);
}

class InspectorSplitViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        split = std::make_unique<DLInspectorSplitView>(Rect(0, 0, 260, 600));
        for (int i = 0; i < 3; ++i) {
            panes[i] = new platform::ui::View(Rect(0, 0, 260, 200));
            split->addSubviewToSplit(panes[i]);
        }
        split->adjustSubviews();
        split->setPosition(200, 0);
        split->setPosition(400, 1);
    }
    std::unique_ptr<DLInspectorSplitView> split;
    platform::ui::View* panes[3] = {};
};

TEST_F(InspectorSplitViewTest, SingleViewFixesTheDividerAndKeepsTheRatio)
{
    EXPECT_EQ(split->dividerThickness(), 0);
    EXPECT_EQ(split->minTopHeight(), 100);
    DLInspectorHeaderButton header(Rect(0, 0, 260, 22));
    header.setSplitView(split.get());
    header.resetCursorRects();
    EXPECT_NE(header.cursorAtPoint(Point{100, 10}), nullptr);
    EXPECT_EQ(header.cursorAtPoint(Point{250, 10}), nullptr);  // the right end keeps the arrow

    split->switchToSingleView();
    EXPECT_TRUE(split->hasSingleView());
    EXPECT_DOUBLE_EQ(split->splitRatio(), 200.0 / 600);
    EXPECT_EQ(split->minTopHeight(), 26);
    EXPECT_DOUBLE_EQ(split->positionOfDivider(0), 26);
    EXPECT_TRUE(split->effectiveRectForDrawnRect(*split, Rect(0, 26, 260, 4), Rect(0, 26, 260, 0), 0).isEmpty());
    EXPECT_FALSE(split->shouldAdjustSizeOfSubview(*split, panes[0]));
    header.discardCursorRects();
    header.resetCursorRects();
    EXPECT_EQ(header.cursorAtPoint(Point{100, 10}), nullptr);
    // No tracking: a press answers at once without taking events.
    {
        EventScript script({Event::mouse(EventType::LeftMouseUp, Point{10, 10})});
        EXPECT_FALSE(header.cell()->trackMouse(Event::mouse(EventType::LeftMouseDown, Point{10, 10}),
                                               header.bounds(), header, true));
        EXPECT_EQ(script.remaining(), 1u);
    }
    split->switchToSingleView();  // again: nothing changes
    EXPECT_DOUBLE_EQ(split->splitRatio(), 200.0 / 600);

    split->switchToDoubleView();
    EXPECT_FALSE(split->hasSingleView());
    EXPECT_DOUBLE_EQ(split->positionOfDivider(0), 200);
    EXPECT_EQ(split->constrainMinCoordinate(*split, 0, 0), 100);
    EXPECT_EQ(split->constrainMaxCoordinate(*split, 600, 0), 500);
}

TEST(InspectorDividerDrag, HeadersKeepTheirRoomAndReturn)
{
    struct Case {
        const char* name;
        size_t index;
        double target;
        std::vector<double> expected;
    };
    const std::vector<double> start = {200, 400, 450};
    const Case cases[] = {
        {"small move", 1, 380, {200, 380, 450}},
        {"past divider 0 pushes it up", 1, 150, {128, 150, 450}},
        {"back again lets it return", 1, 390, {200, 390, 450}},
        {"down past divider 2 pushes it down", 1, 440, {200, 440, 462}},
        {"the top divider pushes both below", 0, 420, {420, 442, 464}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DLInspectorDraggedDividerPositions(start, c.index, c.target), c.expected) << c.name;
    // Start positions count as whole numbers.
    EXPECT_EQ(DLInspectorDraggedDividerPositions({200.7, 400.2}, 1, 300), (std::vector<double>{200, 300}));
}

TEST_F(InspectorSplitViewTest, DraggingHeaderOnePastDividerZeroAndBack)
{
    DLInspectorHeaderButton header(Rect(0, 0, 260, 22));
    header.setSplitView(split.get());
    header.setIndex(1);
    auto* cell = header.cell();
    ASSERT_TRUE(cell->startTrackingAt(Point{10, 10}, header));
    // Up by 230 points (the header's space is y up): past divider 0.
    cell->continueTracking(Point{10, 10}, Point{10, 240}, header);
    EXPECT_DOUBLE_EQ(split->positionOfDivider(1), 170);
    EXPECT_DOUBLE_EQ(split->positionOfDivider(0), 148);
    cell->continueTracking(Point{10, 240}, Point{10, 10}, header);
    EXPECT_DOUBLE_EQ(split->positionOfDivider(0), 200);
    EXPECT_DOUBLE_EQ(split->positionOfDivider(1), 400);
}

} // namespace

// Box titles come from section names; identifiers must not reach the user as
// one run-together word.
TEST(InspectorBoxTitle, IdentifierNamesReadAsWords)
{
    const struct {
        const char* name;
        const char* title;
    } cases[] = {
        {"SymbolSettings", "Symbol Settings"},
        {"CodeExport", "Code Export"},
        {"ControlPoint", "Control Point"},
        {"Grid", "Grid"},
        {"Position & Dimensions", "Position & Dimensions"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DLInspectorBoxTitle(QString::fromUtf8(c.name)), QString::fromUtf8(c.title)) << c.name;
}

namespace {

// Renders a control (y up, transparent) into a bitmap of its size.
platform::Bitmap inspectorCellRender(platform::ui::Control& control)
{
    const Rect b = control.bounds();
    platform::Bitmap bitmap(int(b.width()), int(b.height()));
    auto context = platform::Context::bitmapContext(bitmap);
    platform::Context::Scope scope(context.get());
    control.drawRect(b);
    context->finish();
    return bitmap;
}

// The leftmost column holding ink (alpha above 0), -1 for none.
int inspectorFirstInkColumn(const platform::Bitmap& bitmap)
{
    for (int x = 0; x < bitmap.width(); ++x)
        for (int y = 0; y < bitmap.height(); ++y)
            if (bitmap.pixelRGBA8(x, y).a > 0)
                return x;
    return -1;
}

// A row of three segments: a pressed segment takes the separator away from
// its left neighbour, a released one puts it back.
TEST(InspectorSegmentCell, PressedSegmentsRemoveTheirNeighboursSeparator)
{
    platform::ui::Control segments[3];
    DLInspectorSegmentButtonCell* cells[3] = {};
    for (int i = 0; i < 3; ++i) {
        segments[i].setFrame(Rect(0, 0, 40, 22));
        auto cell = std::make_unique<DLInspectorSegmentButtonCell>(QStringLiteral("S"));
        cells[i] = cell.get();
        segments[i].setCell(std::move(cell));
        if (i > 0)
            cells[i]->setLeftAdjacentControl(&segments[i - 1]);
    }
    EXPECT_EQ(cells[0]->leftAdjacentCell(), nullptr);
    EXPECT_EQ(cells[2]->leftAdjacentCell(), cells[1]);
    struct Case {
        const char* name;
        bool on[3];
        bool separators[2];  // of segments 0 and 1, after the row is drawn
    };
    const Case cases[] = {
        {"all released", {false, false, false}, {true, true}},
        {"middle pressed", {false, true, false}, {false, true}},
        {"right pressed", {false, false, true}, {true, false}},
        {"released again", {false, false, false}, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i)
            segments[i].setState(c.on[i] ? platform::ui::ControlState::On : platform::ui::ControlState::Off);
        for (auto& segment : segments)
            inspectorCellRender(segment);
        EXPECT_EQ(cells[0]->hasLeftSeparator(), c.separators[0]);
        EXPECT_EQ(cells[1]->hasLeftSeparator(), c.separators[1]);
    }

    // The separator is drawn at the right edge; a disabled segment is fainter.
    const platform::Bitmap with = inspectorCellRender(segments[0]);
    cells[0]->setHasLeftSeparator(false);
    const platform::Bitmap without = inspectorCellRender(segments[0]);
    EXPECT_LT(with.pixelRGBA8(39, 11).r, without.pixelRGBA8(39, 11).r);
    EXPECT_EQ(with.pixelRGBA8(20, 5), without.pixelRGBA8(20, 5));
    segments[0].setEnabled(false);
    EXPECT_LT(inspectorCellRender(segments[0]).pixelRGBA8(20, 5).a, without.pixelRGBA8(20, 5).a);
}

// A click on a label clicks the button it names; the label alone does nothing.
TEST(InspectorLabelText, AClickOnTheLabelClicksItsButton)
{
    platform::ui::View host(Rect(0, 0, 260, 22));
    auto* box = new platform::ui::Control(Rect(150, 2, 18, 18));
    box->setCell(std::make_unique<platform::ui::ButtonCell>(platform::ui::ButtonType::CheckBox));
    host.addSubview(box);
    auto* label = new DLInspectorLabelText(QStringLiteral("Closed"), Rect(6, 0, 100, 22));
    host.addSubview(label);
    int clicks = 0;
    box->setAction([&](platform::ui::Control&) { ++clicks; });
    const auto click = [&] {
        EventScript script({Event::mouse(EventType::LeftMouseUp, Point{20, 10})});
        Event press = Event::mouse(EventType::LeftMouseDown, Point{20, 10});
        label->dispatchEvent(press);
    };
    click();
    EXPECT_EQ(clicks, 0);
    label->setClickDelegate(box);
    click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(box->state(), platform::ui::ControlState::On);
    EXPECT_FALSE(box->cell()->isHighlighted());
}

// Both text cells draw their text; the section title keeps its indent.
TEST(InspectorTextCells, LabelAndSectionTitleDrawInPlace)
{
    platform::ui::Control label(Rect(0, 0, 80, 20));
    label.setCell(std::make_unique<DLInspectorLabelTextCell>(QStringLiteral("Width")));
    EXPECT_GE(inspectorFirstInkColumn(inspectorCellRender(label)), 0);
    platform::ui::Control section(Rect(0, 0, 120, 20));
    section.setCell(std::make_unique<DLInspectorSectionTextCell>(QStringLiteral("Identity")));
    EXPECT_GE(inspectorFirstInkColumn(inspectorCellRender(section)), 6);
    label.setCell(std::make_unique<DLInspectorLabelTextCell>(QString()));
    EXPECT_EQ(inspectorFirstInkColumn(inspectorCellRender(label)), -1);
}

// A box's header shows its state by its triangle as the user sees it: right
// while shut, down while open, both level with the title.
TEST(InspectorCollapseHeader, TriangleShowsTheBoxStateOnScreen)
{
    DLInspectorCollapseHeader header(Rect(0, 0, 200, 23));
    header.setCell(std::make_unique<platform::ui::ButtonCell>(platform::ui::ButtonType::Toggle, QString()));
    struct Ink {
        int top = 1000, bottom = -1, left = 1000, right = -1;
        int widestRow = -1, widestColumn = -1;
    };
    // The triangle lies in the first 27 columns, left of the title.
    const auto inkOf = [](const platform::Bitmap& bitmap) {
        Ink ink;
        int widest = 0, tallest = 0;
        for (int y = 0; y < bitmap.height(); ++y) {
            int count = 0;
            for (int x = 0; x < 27; ++x)
                if (bitmap.pixelRGBA8(x, y).a > 128) {
                    ++count;
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                }
            if (count > widest)
                widest = count, ink.widestRow = y;
        }
        for (int x = 0; x < 27; ++x) {
            int count = 0;
            for (int y = 0; y < bitmap.height(); ++y)
                count += bitmap.pixelRGBA8(x, y).a > 128;
            if (count > tallest)
                tallest = count, ink.widestColumn = x;
        }
        return ink;
    };

    header.setState(platform::ui::ControlState::Off);
    const Ink shut = inkOf(inspectorCellRender(header));
    ASSERT_GE(shut.bottom, 0);
    EXPECT_LT(shut.widestColumn, (shut.left + shut.right) / 2);  // its flat side left: it points right
    header.setState(platform::ui::ControlState::On);
    const Ink open = inkOf(inspectorCellRender(header));
    ASSERT_GE(open.bottom, 0);
    EXPECT_LT(open.widestRow, (open.top + open.bottom) / 2);  // its flat side on top: it points down
    // Both sit in the title's line, which hangs from the header's top.
    for (const Ink& ink : {shut, open}) {
        EXPECT_GE(ink.top, 4);
        EXPECT_LE(ink.bottom, 15);
    }
}

} // namespace
