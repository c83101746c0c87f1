/*
 * Checks segmented controls and single segment buttons by scripting clicks and by probing rendered
 * pixels. Helpers install a cell in a control, draw the control into a bitmap, and read that
 * bitmap back in y-up coordinates, so expected positions match the cell's own geometry. Selection,
 * tags and tracking modes are tested first on the platform cell, then the drawn cells are tested
 * for frames, separators, overlays, providers and glyphs. Many drawing tests compare a render with
 * a baseline that differs in one setting, which keeps them independent of exact colours.
 */
#include "ui/chrome/DLSegmentButtonCells.h"
#include "ui/chrome/DLSegmentedCell.h"

#include "artwork/DLIcons.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventTracker.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <memory>

using platform::Point;
using platform::Rect;
using platform::ui::Control;
namespace ControlState = platform::ui::ControlState;
using platform::ui::Event;
using platform::ui::EventScript;
using platform::ui::EventType;
using platform::ui::SegmentedCell;
using platform::ui::SegmentSwitchTracking;

namespace {

// Renders the control (y up, transparent) into a bitmap of its size, or
// larger with the control moved by `offset`.
platform::Bitmap segRender(Control& control, int width, int height, Point offset = {0, 0})
{
    platform::Bitmap bitmap(width, height);
    auto context = platform::Context::bitmapContext(bitmap);
    platform::Context::Scope scope(context.get());
    context->translateCTM(offset.x, offset.y);
    control.drawRect(control.bounds());
    // The returned bitmap is formed while the context is still alive, so drawing is finished
    // explicitly beforehand.
    context->finish();
    return bitmap;
}

// A pixel addressed in the y-up user space of segRender.
platform::RGBA8 segProbe(const platform::Bitmap& bitmap, int x, int yUp)
{
    // Bitmap rows count from the top, hence the flip: in a bitmap 24 high, y 12 becomes row 11 and
    // y 0 becomes row 23.
    return bitmap.pixelRGBA8(x, bitmap.height() - 1 - yUp);
}

// Mean of the three channels scaled by alpha, from 0 to 255. An opaque (90, 120, 150) gives 120
// and the same colour at alpha 128 gives 60, so a fully transparent pixel reads as black.
int segLuma(const platform::RGBA8& p) { return (int(p.r) + int(p.g) + int(p.b)) * int(p.a) / (3 * 255); }

// Hands the cell to the control and returns a plain pointer for further setup. The pointer is
// taken before the move empties the unique_ptr, and it is usable only while the control keeps this
// cell.
template <typename CellType>
CellType* segInstall(Control& control, std::unique_ptr<CellType> cell)
{
    CellType* raw = cell.get();
    control.setCell(std::move(cell));
    return raw;
}

std::unique_ptr<DLSegmentedCell> segCell(int count, double width = 20)
{
    auto cell = std::make_unique<DLSegmentedCell>();
    // The count comes before the widths, since a segment must exist before it can be given one.
    cell->setSegmentCount(count);
    for (int i = 0; i < count; ++i)
        cell->setWidth(width, i);
    return cell;
}

// A press at `press` released at `release` (window coordinates of a
// control that is its own window).
void segClick(Control& control, Point press, Point release)
{
    // Dispatching the press starts tracking, which takes its release from the script, so the
    // script has to exist before the press is sent.
    EventScript script({Event::mouse(EventType::LeftMouseUp, release)});
    Event down = Event::mouse(EventType::LeftMouseDown, press);
    control.dispatchEvent(down);
}

} // namespace

// ---- the platform cell ------------------------------------------------------------

TEST(ChromeSegmentedPlatformCell, ClicksSelectByTrackingMode)
{
    // Segments are 20 wide, so x 10, 30 and 50 fall on segments 0, 1 and 2, while 100 lies past
    // the four segments' end at 80. SelectOne moves the selection, and SelectAny toggles, so the
    // second click at 10 clears segment 0 again. Momentary reports segment 2 as the selected one
    // yet leaves no segment marked.
    struct Case {
        SegmentSwitchTracking mode;
        std::vector<double> clicks; // x of press and release
        int selected;
        std::vector<bool> selection;
        int actions;
    };
    const Case cases[] = {
        {SegmentSwitchTracking::SelectOne, {10, 30}, 1, {false, true, false}, 2},
        {SegmentSwitchTracking::SelectAny, {10, 30, 10}, 1, {false, true, false}, 3},
        {SegmentSwitchTracking::Momentary, {50}, 2, {false, false, false}, 1},
        // Released on the disabled segment or past the last: nothing happens.
        {SegmentSwitchTracking::SelectOne, {30, 100}, -1, {false, false, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Control control(Rect(0, 0, 120, 20));
        auto* cell = segInstall(control, std::make_unique<SegmentedCell>());
        cell->setSegmentCount(4);
        for (int i = 0; i < 4; ++i)
            cell->setWidth(20, i);
        cell->setEnabled(false, 3);
        cell->setTrackingMode(c.mode);
        // The row expecting no actions is the one whose first click, at 30, must land on a
        // disabled segment.
        if (c.actions == 0)
            cell->setEnabled(false, 1);
        int actions = 0;
        control.setAction([&](Control&) { ++actions; });
        for (double x : c.clicks)
            segClick(control, {x, 10}, {x, 10});
        EXPECT_EQ(actions, c.actions);
        EXPECT_EQ(cell->selectedSegment(), c.selected);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(cell->isSelectedForSegment(i), c.selection[size_t(i)]) << i;
        // Tracking must leave no highlight behind, whether or not the click had an effect.
        EXPECT_FALSE(cell->isHighlighted());
    }
}

TEST(ChromeSegmentedPlatformCell, ReleaseOverAnotherSegmentSelectsThatOne)
{
    Control control(Rect(0, 0, 60, 20));
    auto* cell = segInstall(control, std::make_unique<SegmentedCell>());
    cell->setSegmentCount(3);
    for (int i = 0; i < 3; ++i)
        cell->setWidth(20, i);
    // The press at 5 is on segment 0 and the release at 45 on segment 2; the place of release
    // decides.
    segClick(control, {5, 10}, {45, 10});
    EXPECT_EQ(cell->selectedSegment(), 2);
    // The control's value follows the selection both ways.
    EXPECT_EQ(control.value().toInteger(), 2);
    control.setObjectValue(platform::Value(qint64(0)));
    EXPECT_TRUE(cell->isSelectedForSegment(0));
    EXPECT_FALSE(cell->isSelectedForSegment(2));
    // An empty value clears the selection, and -1 stands for none.
    control.setObjectValue(platform::Value());
    EXPECT_EQ(cell->selectedSegment(), -1);
}

TEST(ChromeSegmentedPlatformCell, SegmentsKeepTheirAttributesAndDropSelectionWhenRemoved)
{
    SegmentedCell cell;
    cell.setSegmentCount(3);
    cell.setTag(7, 2);
    cell.setLabel(QStringLiteral("Both"), 2);
    // A negative width is stored as 0. Segment 2 never gets a width, so the comparison below shows
    // that its label makes its laid-out width larger than that of the unlabelled segment.
    cell.setWidth(-4, 1);
    EXPECT_EQ(cell.widthForSegment(1), 0);
    EXPECT_GT(cell.layoutWidthForSegment(2), cell.layoutWidthForSegment(1));
    EXPECT_TRUE(cell.selectSegmentWithTag(7));
    // A failed search returns false and leaves the segment found by tag 7 selected.
    EXPECT_FALSE(cell.selectSegmentWithTag(8));
    EXPECT_EQ(cell.selectedSegment(), 2);
    // Index 2 no longer exists with two segments, so the selection falls back to -1, and the
    // object value must follow it.
    cell.setSegmentCount(2);
    EXPECT_EQ(cell.selectedSegment(), -1);
    EXPECT_EQ(cell.objectValue().toInteger(), -1);
    // Out of range reads as nothing and writes are ignored.
    cell.setLabel(QStringLiteral("x"), 5);
    EXPECT_TRUE(cell.labelForSegment(5).isEmpty());
    EXPECT_FALSE(cell.isEnabledForSegment(-1));
}

// ---- the drawn segmented cell ---------------------------------------------------------

TEST(ChromeSegmentedCell, BoundingWidthsAndFrames)
{
    // Each segment is set 20 wide and gains a border share: 4 for the first, 1 for a middle one, 3
    // for the last; a lone segment counts as first. Starts are running sums, so with three
    // segments they are 0, 24 and 45. The widths add up to 68 and are not stretched to the 80
    // offered, while y and height pass through unchanged.
    struct Case {
        int count;
        std::vector<double> xs;
        std::vector<double> widths;
    };
    for (const Case& c : {Case{1, {0}, {24}}, Case{2, {0, 24}, {24, 23}}, Case{3, {0, 24, 45}, {24, 21, 23}}}) {
        SCOPED_TRACE(c.count);
        const auto cell = segCell(c.count);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(cell->widthOfBoundingBoxForSegment(i), c.widths[size_t(i)]);
            const Rect f = cell->frameForSegment(i, Rect(0, 3, 80, 24));
            EXPECT_EQ(f, Rect(c.xs[size_t(i)], 3, c.widths[size_t(i)], 24));
        }
    }
}

TEST(ChromeSegmentedCell, SeparatorsFollowEverySegmentButTheLast)
{
    // The separator after segment 0 would stand at x 24.5.
    for (int count : {1, 3}) {
        SCOPED_TRACE(count);
        Control control(Rect(0, 0, 70, 26));
        segInstall(control, segCell(count));
        const auto bitmap = segRender(control, 70, 26);
        // Pixel 24 spans x 24 to 25, so a line at 24.5 runs down its middle. Pixel 20 lies inside
        // segment 0 and gives the plain body tone to compare with.
        const int atSeparator = segLuma(segProbe(bitmap, 24, 12));
        const int besides = segLuma(segProbe(bitmap, 20, 12));
        if (count == 1)
            EXPECT_NEAR(atSeparator, besides, 3);
        else
            EXPECT_LT(atSeparator, besides - 40);
    }
}

TEST(ChromeSegmentedCell, PressOverlayFollowsThePointerAndSelectionStays)
{
    // The pointer is given in global coordinates, so the control sits in a shown window through
    // which its points can be mapped.
    QWidget window;
    window.resize(100, 40);
    auto* control = new Control(Rect(0, 0, 70, 26), &window);
    auto* cell = segInstall(*control, segCell(3));
    cell->setSelectedSegment(1);
    window.show();
    const auto pointAt = [&](Point p) {
        // Qt's y runs downwards, so a y-up 12 in a control 26 high becomes 14.
        const QPoint global = control->mapToGlobal(QPoint(int(p.x), int(control->height() - p.y)));
        platform::ui::setPointerGlobalPosition(Point{double(global.x()), double(global.y())});
    };
    cell->setHighlighted(false);
    pointAt({10, 12});
    // The unpressed baseline already has segment 1 selected, so later differences come from the
    // press alone.
    const auto rest = segRender(*control, 70, 26);
    struct Case {
        Point pointer;
        bool firstDarkened;
    };
    // Pressed: the first segment darkens only while the pointer is over it.
    for (const Case& c : {Case{{10, 12}, true}, Case{{10, 40}, false}, Case{{60, 12}, false}}) {
        SCOPED_TRACE(testing::Message() << c.pointer.x << "," << c.pointer.y);
        cell->setHighlighted(true);
        pointAt(c.pointer);
        const auto bitmap = segRender(*control, 70, 26);
        const int first = segLuma(segProbe(bitmap, 10, 12));
        if (c.firstDarkened)
            EXPECT_LT(first, segLuma(segProbe(rest, 10, 12)) - 5);
        else
            EXPECT_EQ(first, segLuma(segProbe(rest, 10, 12)));
        // The selected segment keeps its deeper overlay throughout.
        EXPECT_LT(segLuma(segProbe(bitmap, 34, 12)), segLuma(segProbe(rest, 10, 12)) - 20);
        // Pixel 34 is in the selected segment, 24 to 45, and must be identical pressed and at
        // rest.
        EXPECT_EQ(segLuma(segProbe(bitmap, 34, 12)), segLuma(segProbe(rest, 34, 12)));
    }
    // The pointer override is global and would otherwise carry over into later tests.
    platform::ui::resetPointerGlobalPosition();
}

TEST(ChromeSegmentedCell, AProviderReplacesImagesAndLabelsForEveryIndex)
{
    struct Case {
        const char* name;
        // A factory, so that each render gets a provider of its own.
        std::function<std::shared_ptr<DLSegmentedCellImageProvider>()> provider;
    };
    const Case cases[] = {
        {"cap", [] { return std::make_shared<DLSegmentedCellLineCapProvider>(); }},
        {"join", [] { return std::make_shared<DLSegmentedCellLineJoinProvider>(); }},
        {"text", [] { return std::make_shared<DLSegmentedCellTextHAlignProvider>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto render = [&](bool labelled, bool withProvider) {
            Control control(Rect(0, 0, 120, 26));
            // Four segments are one more than the cap, join and horizontal alignment providers
            // have pictures for. The last one must still hide its label, although no picture takes
            // its place.
            auto* cell = segInstall(control, segCell(4, 24));
            for (int i = 0; labelled && i < 4; ++i)
                cell->setLabel(QStringLiteral("WW"), i);
            if (withProvider)
                cell->setImageProvider(c.provider());
            return segRender(control, 120, 26);
        };
        // With a provider, labels make no difference to any pixel. The next check renders without
        // one, proving that these labels are visible and that the equality here means something.
        EXPECT_EQ(testsupport::maxChannelDifference(render(true, true), render(false, true)), 0);
        EXPECT_GT(testsupport::maxChannelDifference(render(true, false), render(false, false)), 60);
    }
}

TEST(ChromeSegmentedCell, LabelsStartNoFurtherLeftThanThree)
{
    struct Case {
        double width;
        Rect inner;
        double x;
    };
    // A title is centred and then kept from starting left of 3. Width 10 in 20 gives 0.5 + 5 =
    // 5.5; width 30 would give 0.5 - 5 = -4.5 and is raised to 3; around 40 it gives 40 - 5 = 35,
    // already past the limit. The width itself is not cut to fit.
    for (const Case& c : {Case{10, Rect(0.5, 0, 20, 18), 5.5}, Case{30, Rect(0.5, 0, 20, 18), 3},
                          Case{30, Rect(40, 0, 20, 18), 35}}) {
        SCOPED_TRACE(c.width);
        const Rect r = DLSegmentedCell::titleRectForSize({c.width, 12}, c.inner);
        EXPECT_EQ(r.origin.x, c.x);
        EXPECT_EQ(r.size.width, c.width);
    }
}

TEST(ChromeSegmentedCell, CapAndJoinIconsIgnoreTheSelectedState)
{
    const auto render = [](DLSegmentedCellImageProvider& provider, unsigned index, bool selected) {
        platform::Bitmap bitmap(40, 24);
        auto context = platform::Context::bitmapContext(bitmap);
        platform::Context::Scope scope(context.get());
        provider.drawImageForSegment(index, selected, Rect(4, 2, 32, 18));
        context->finish();
        return bitmap;
    };
    DLSegmentedCellLineCapProvider caps;
    DLSegmentedCellLineJoinProvider joins;
    const platform::Bitmap empty(40, 24);
    // Both providers are handled through the base type, so one loop covers them. The loop runs to
    // index 3, one past the last picture.
    for (DLSegmentedCellImageProvider* provider : {static_cast<DLSegmentedCellImageProvider*>(&caps),
                                                   static_cast<DLSegmentedCellImageProvider*>(&joins)}) {
        for (unsigned index = 0; index < 4; ++index) {
            SCOPED_TRACE(index);
            const auto off = render(*provider, index, false);
            EXPECT_EQ(testsupport::maxChannelDifference(off, render(*provider, index, true)), 0);
            // Three pictures; nothing past them.
            EXPECT_EQ(testsupport::maxChannelDifference(off, empty) > 0, index < 3);
        }
    }
}

TEST(ChromeSegmentedCell, PictureProvidersDrawNothingPastTheirLists)
{
    struct Case {
        const char* name;
        std::shared_ptr<DLSegmentedCellImageProvider> provider;
        unsigned count;
    };
    const Case cases[] = {
        {"vertical", std::make_shared<DLSegmentedCellTextVAlignProvider>(), 3},
        {"horizontal", std::make_shared<DLSegmentedCellTextHAlignProvider>(), 3},
        {"scissors", std::make_shared<DLSegmentedCellScissorsProvider>(), 4},
    };
    for (const Case& c : cases) {
        // The bound is inclusive, so the first index past each list is tried as well: 3 for the
        // alignment providers and 4 for the scissors.
        for (unsigned index = 0; index <= c.count; ++index) {
            SCOPED_TRACE(testing::Message() << c.name << " " << index);
            platform::Bitmap bitmap(30, 24);
            // An opaque mid grey lets both lighter and darker marks show up as a difference from
            // the untouched copy.
            bitmap.fill(0xff808080);
            platform::Bitmap ground(30, 24);
            ground.fill(0xff808080);
            {
                auto context = platform::Context::bitmapContext(bitmap);
                platform::Context::Scope scope(context.get());
                c.provider->drawImageForSegment(index, false, Rect(0.5, 0, 24, 20));
                context->finish();
            }
            EXPECT_EQ(testsupport::maxChannelDifference(bitmap, ground) > 0, index < c.count);
        }
    }
}

TEST(ChromeAlignmentSegmentedCell, GlyphLinesAlternateInLengthAroundTheCentre)
{
    // Each length and start follows from the alignment. Segment 0 starts every line at x 3.
    // Segment 1 centres on 36, so 18 starts at 27 and 12 at 30. Segment 2 ends every line at 69,
    // so 18 starts at 51 and 21 at 48. Segment 3 has equal lines of 18 centred on 84, starting at
    // 75.
    struct Case {
        int segment;
        std::vector<int> lengths; // from the lowest line up
        std::vector<int> firstX;
    };
    // Segments 24 wide from x 0: centres at 12, 36, 60, 84.
    const Case cases[] = {
        {0, {18, 21, 18, 21, 18}, {3, 3, 3, 3, 3}},
        {1, {18, 12, 18, 12, 18}, {27, 30, 27, 30, 27}},
        {2, {18, 21, 18, 21, 18}, {51, 48, 51, 48, 51}},
        {3, {18, 18, 18, 18, 18}, {75, 75, 75, 75, 75}},
    };
    Control control(Rect(0, 0, 96, 22));
    auto* cell = segInstall(control, std::make_unique<DLAlignmentSegmentedCell>());
    cell->setSegmentCount(4);
    for (int i = 0; i < 4; ++i)
        cell->setWidth(24, i);
    // Selecting the last segment makes one glyph light, so both glyph tones are covered by a
    // single render.
    cell->setSelectedSegment(3);
    const auto bitmap = segRender(control, 96, 22);
    // y0 = floor(11 − 4) + 0.5: lines on pixel rows 7, 9, …, 15.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        for (int k = 0; k < 5; ++k) {
            int length = 0;
            int first = -1;
            for (int x = c.segment * 24; x < c.segment * 24 + 24; ++x) {
                const auto p = segProbe(bitmap, x, 7 + 2 * k);
                // The selected glyph is light, the others dark; the bezel is neither.
                const bool glyph = c.segment == 3 ? (p.r > 200 && p.r < 235) : p.r < 110;
                // The alpha test is needed because a transparent black pixel has red 0 and would
                // pass as a dark glyph pixel.
                if (glyph && p.a > 200) {
                    if (first < 0)
                        first = x;
                    ++length;
                }
            }
            EXPECT_EQ(length, c.lengths[size_t(k)]) << "line " << k;
            EXPECT_EQ(first, c.firstX[size_t(k)]) << "line " << k;
        }
    }
}

// ---- segment buttons ------------------------------------------------------------------------

TEST(ChromeDarkSegmentButton, SideLinesBySegmentSide)
{
    // Tells which edge lines a segment side should draw: the light one stands at the left edge and
    // the dark one at the right, and a middle segment has neither.
    struct Case {
        const char* side;
        bool light;
        bool dark;
    };
    for (const Case& c : {Case{"both", true, true}, Case{"left", true, false}, Case{"right", false, true},
                          Case{"middle", false, false}}) {
        SCOPED_TRACE(c.side);
        Control control(Rect(0, 0, 40, 24));
        auto* cell = segInstall(control, std::make_unique<DLDarkSegmentedButtonCell>());
        cell->setSegmentSide(QString::fromLatin1(c.side));
        const auto bitmap = segRender(control, 40, 24);
        const auto left = segProbe(bitmap, 0, 12);
        const auto inside = segProbe(bitmap, 20, 12);
        const auto right = segProbe(bitmap, 39, 12);
        // A line is recognised by alpha: the edge pixel must be more than 30 above the body's
        // centre.
        EXPECT_EQ(left.a > inside.a + 30, c.light) << int(left.a) << " " << int(inside.a);
        EXPECT_EQ(right.a > inside.a + 30 && segLuma(right) < segLuma(left) + 200, c.dark);
        // Lines run from y 1 to 22 only.
        EXPECT_EQ(segProbe(bitmap, 0, 23).a, segProbe(bitmap, 20, 23).a);
    }
}

TEST(ChromeDarkSegmentButton, EachKnownSymbolDrawsAndOthersDrawNothing)
{
    const auto render = [](const QString& symbol) {
        Control control(Rect(0, 0, 40, 24));
        auto* cell = segInstall(control, std::make_unique<DLDarkSegmentedButtonCell>());
        cell->setSegmentSide(QStringLiteral("both"));
        cell->setSymbol(symbol);
        return segRender(control, 40, 24);
    };
    // The empty symbol gives the bare button as baseline. A known name must change it visibly, and
    // an unknown one such as "gear" must leave it pixel for pixel the same.
    const auto none = render(QString());
    for (const char* symbol : {"settings", "retina", "add", "subtract", "export", "codearea", "libraryarea"}) {
        SCOPED_TRACE(symbol);
        EXPECT_GT(testsupport::maxChannelDifference(render(QString::fromLatin1(symbol)), none), 40);
    }
    EXPECT_EQ(testsupport::maxChannelDifference(render(QStringLiteral("gear")), none), 0);
}

TEST(ChromeDarkSegmentButton, PressDarkensOnlyWhatIsDrawnAndEmptyTitleDrawsNoText)
{
    Control control(Rect(0, 0, 60, 24));
    auto* cell = segInstall(control, std::make_unique<DLDarkSegmentedButtonCell>());
    cell->setSegmentSide(QStringLiteral("both"));
    // Taken before a title is ever set, this is the baseline for both the title check and the
    // pressed look.
    const auto plain = segRender(control, 60, 24);
    cell->setTitle(QStringLiteral("Mm"));
    EXPECT_GT(testsupport::maxChannelDifference(segRender(control, 60, 24), plain), 60);
    // The title is removed before pressing, so its text cannot affect the pixels compared below.
    cell->setTitle(QString());
    cell->setHighlighted(true);
    const auto pressed = segRender(control, 60, 24);
    // Transparent stays transparent; the drawn body darkens.
    EXPECT_EQ(segProbe(pressed, 20, 23).a, 0);
    // The + 1 lets the brightness stay equal, since a dark overlay can show up as more alpha
    // instead. The alpha check that follows therefore goes with this one: pressing must not make
    // the body more transparent.
    EXPECT_LT(segLuma(segProbe(pressed, 20, 12)), segLuma(segProbe(plain, 20, 12)) + 1);
    EXPECT_GE(segProbe(pressed, 20, 12).a, segProbe(plain, 20, 12).a);
}

TEST(ChromeLightSegmentButton, AnOnButtonRefusesClicks)
{
    // Starting state and input route against the expected result. An On button ignores mouse and
    // performClick alike, without an action or a state change; an Off one fires once and turns On.
    struct Case {
        int state;
        bool byKeyboard;
        int actions;
        int stateAfter;
    };
    for (const Case& c : {Case{ControlState::On, false, 0, ControlState::On},
                          Case{ControlState::On, true, 0, ControlState::On},
                          Case{ControlState::Off, false, 1, ControlState::On},
                          Case{ControlState::Off, true, 1, ControlState::On}}) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.byKeyboard);
        Control control(Rect(0, 0, 30, 24));
        auto* cell = segInstall(control, std::make_unique<DLSegmentedButtonCell>());
        // A toggle would normally flip from On to Off when clicked, so a state that stays On shows
        // that the click was refused.
        cell->setButtonType(platform::ui::ButtonType::Toggle);
        cell->setSegmentSide(QStringLiteral("middle"));
        cell->setState(c.state);
        int actions = 0;
        control.setAction([&](Control&) { ++actions; });
        if (c.byKeyboard)
            control.performClick();
        else
            segClick(control, {15, 12}, {15, 12});
        EXPECT_EQ(actions, c.actions);
        EXPECT_EQ(cell->state(), c.stateAfter);
    }
}

TEST(ChromeLightSegmentButton, DisabledAndPressedLooks)
{
    Control control(Rect(0, 0, 30, 24));
    auto* cell = segInstall(control, std::make_unique<DLSegmentedButtonCell>());
    cell->setSegmentSide(QStringLiteral("middle"));
    // Moved up 4 so the drop shadow below the body lands in the bitmap.
    const Point offset{2, 4};
    // The bitmap leaves room around the 30 by 24 control, and probes include the offset: (12, 14)
    // is the cell's point (10, 10), while (16, 3) is at y -1, just below its bounds.
    const auto normal = segRender(control, 34, 30, offset);
    cell->setEnabled(false);
    const auto disabled = segRender(control, 34, 30, offset);
    // Disabling scales the alpha of the drawn body to 0.6, so an opaque 255 becomes 153.
    EXPECT_NEAR(segProbe(disabled, 12, 14).a, 0.6 * segProbe(normal, 12, 14).a, 2);
    // Enabled again before pressing, or the fading would mix with the pressed look.
    cell->setEnabled(true);
    cell->setHighlighted(true);
    const auto pressed = segRender(control, 34, 30, offset);
    // The drop shadow falls below the body (y 0.5 of the cell) only at rest.
    EXPECT_GT(segProbe(normal, 16, 3).a, 10);
    EXPECT_EQ(segProbe(pressed, 16, 3).a, 0);
    const auto rest = segProbe(normal, 12, 14);
    const auto dark = segProbe(pressed, 12, 14);
    // Pressing takes a tenth off the colour, 200 becoming 180, and leaves alpha alone, unlike
    // disabling.
    EXPECT_NEAR(dark.r, 0.9 * rest.r, 3);
    EXPECT_EQ(dark.a, rest.a);
}

TEST(ChromeLightSegmentButton, GlyphBySideAndPlainRectangleOtherwise)
{
    const auto render = [](const char* side) {
        Control control(Rect(0, 0, 40, 24));
        auto* cell = segInstall(control, std::make_unique<DLSegmentedButtonCell>());
        cell->setSegmentSide(QString::fromLatin1(side));
        return segRender(control, 40, 24);
    };
    // A side that is not recognised draws the rectangle without a glyph, which serves as the
    // baseline for the three real sides.
    const auto plain = render("other");
    struct Case {
        const char* side;
        platform::BezierPath glyph;
    };
    // Where the artwork's glyph of each side lies.
    const Case cases[] = {
        {"left", DLIcons::pathForLeftAlignTextIconForRect(Rect(1.5, 0.5, 39, 21))},
        {"middle", DLIcons::pathForMiddleAlignTextIconForRect(Rect(0.5, 0.5, 40, 21))},
        {"right", DLIcons::pathForRightAlignTextIconForRect(Rect(0.5, 0.5, 38, 21))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const auto bitmap = render(c.side);
        // The control is rendered without an offset, so the path's bounds can be used directly as
        // probe coordinates.
        const Rect glyph = c.glyph.bounds();
        // Counts pixels within the glyph's bounds that are more than 40 darker than the plain
        // button. More than 10 of them are required, so a few stray edge pixels do not pass for a
        // glyph.
        int darker = 0;
        for (int x = int(glyph.minX()); x <= int(glyph.maxX()); ++x)
            for (int y = int(glyph.minY()); y <= int(glyph.maxY()); ++y)
                if (segLuma(segProbe(bitmap, x, y)) < segLuma(segProbe(plain, x, y)) - 40)
                    ++darker;
        EXPECT_GT(darker, 10);
    }
    // The plain rectangle fills its corner; the ends round theirs off.
    EXPECT_GT(segProbe(plain, 1, 20).a, 200);
    // The probes sit near the top outer corners, x 1 for the left end and x 38 for the right. A
    // rounded corner covers its pixel less than the plain rectangle does, which shows as lower
    // alpha.
    EXPECT_LT(segProbe(render("left"), 1, 20).a, segProbe(plain, 1, 20).a);
    EXPECT_LT(segProbe(render("right"), 38, 20).a, segProbe(plain, 38, 20).a);
}
