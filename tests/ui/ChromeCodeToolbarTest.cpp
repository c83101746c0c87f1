/*
 * Exercises the toolbar strip between the canvas and the code area: its target menu, the controls
 * it shows for a document and a width, and the way mouse events on it move the divider. Most tests
 * build a free strip, change the shared document or the strip's frame, and call refreshButtons()
 * before they measure. The drag tests take the strip out of a split view instead, send events to
 * the strip and read the result from the split. Expected positions are mainly sums of measured
 * widths, so they do not depend on the font in use.
 */
#include "ui/DLCanvasCodeSplitView.h"
#include "codegen/DLCodeWarning.h"
#include "ui/chrome/DLPopUpButton.h"
#include "ui/chrome/DLSegmentButtonCells.h"
#include "ui/chrome/DLToolbarView.h"
#include "ui/chrome/DLWarningsButton.h"

#include "app/AppTestSupport.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/ui/Control.h"
#include "platform/ui/Event.h"
#include "platform/ui/MenuAdapter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QtTest/QTest>

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventType;

namespace {

// Prefers the platform view's frame, which can hold fractions. QWidget::width() is a whole number,
// so a strip laid out at a fractional width would miss the exact sums the layout tests compare
// with.
double stripWidthOf(const QWidget* widget)
{
    if (const auto* view = qobject_cast<const platform::ui::View*>(widget))
        return view->frame().width();
    return widget->width();
}

double stripXOf(const QWidget* widget)
{
    if (const auto* view = qobject_cast<const platform::ui::View*>(widget))
        return view->frame().origin.x;
    return widget->x();
}

// Gives each test one new document. The strip and the test body share it, so a test changes the
// model directly and then refreshes the strip.
class ChromeCodeToolbar : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
    }
    // A strip of that width over the document, with warnings to show.
    std::unique_ptr<DLToolbarView> strip(double width)
    {
        // The strip is built from a double width because the narrowing test depends on steps of
        // half a point.
        auto view = std::make_unique<DLToolbarView>(Rect(0, 0, width, DLToolbarView::kHeight));
        view->setDocument(document);
        // Any count above zero would do. With none, the warnings button stays hidden however wide
        // the strip is, and the tests could not see it drop for lack of room.
        view->warningsButton()->setNumberOfWarnings(3);
        // Comes last so that the layout takes in both the document and the count; callers measure
        // the strip straight away, without running the event loop.
        view->refreshButtons();
        return view;
    }
    // The width of the left group as laid out.
    static double leftGroupWidth(const DLToolbarView& view)
    {
        // Takes the furthest right edge of the pop-ups that show. Hidden ones are skipped because
        // their old frames may still lie further right. The result is 0 when none shows. The casts
        // give the braced list one element type, which the loop needs.
        double x = 0;
        for (const QWidget* popUp : {static_cast<QWidget*>(view.targetPopUpButton()), static_cast<QWidget*>(view.iosVersionPopUpButton()),
                                     static_cast<QWidget*>(view.osxVersionPopUpButton()), static_cast<QWidget*>(view.memoryPopUpButton()),
                                     static_cast<QWidget*>(view.resolutionPopUpButton()), static_cast<QWidget*>(view.swiftVersionPopUpButton()),
                                     static_cast<QWidget*>(view.originPopUpButton())})
            if (!popUp->isHidden())
                x = std::max(x, stripXOf(popUp) + stripWidthOf(popUp));
        return x;
    }
    std::shared_ptr<DLDocument> document;
};

} // namespace

// Checks the menu without any strip or document. The tags are the same ten numbers that the next
// test passes to setOperatingSystem() and reads back through selectedTag(), so changing a tag here
// breaks the link between item and target.
TEST(ChromeCodeToolbarMenu, TheTargetMenuListsEveryTargetByPlatform)
{
    const auto menu = DLToolbarView::makeTargetMenu();
    EXPECT_EQ(menu->title(), QStringLiteral("Target Menu"));
    struct Row {
        const char* title; // null: a separator
        qint64 tag;
    };
    // Ten targets and three separators, 13 rows in all. The tags are separate powers of two and do
    // not follow the row order, so a row must be recognised by its tag and not by its index.
    const Row rows[] = {
        {"macOS \u25B8 Objective-C", 1},   {"macOS \u25B8 Swift", 64},       {nullptr, 0},
        {"iOS \u25B8 Objective-C", 2},     {"iOS \u25B8 Swift", 128},        {"iOS \u25B8 C# Xamarin", 4},
        {nullptr, 0},                      {"Android \u25B8 Java", 256},     {"Android \u25B8 VectorDrawable", 512},
        {nullptr, 0},                      {"Web \u25B8 SVG", 32},           {"Web \u25B8 JavaScript Canvas", 8},
        {"Web \u25B8 HTML + CSS", 16},
    };
    // Must stop the test on a mismatch: the loop runs to the menu's own count and would read past
    // the end of the table if the menu were longer.
    ASSERT_EQ(menu->numberOfItems(), int(std::size(rows)));
    for (int k = 0; k < menu->numberOfItems(); ++k) {
        SCOPED_TRACE(k);
        const auto item = menu->itemAtIndex(k);
        if (!rows[k].title) {
            EXPECT_TRUE(item->isSeparatorItem());
            continue;
        }
        EXPECT_FALSE(item->isSeparatorItem());
        EXPECT_EQ(item->title(), QString::fromUtf8(rows[k].title));
        EXPECT_EQ(item->tag(), rows[k].tag);
        // The items carry no shortcut and no action name, so the tag is what tells one target from
        // another.
        EXPECT_TRUE(item->keyEquivalent().isEmpty());
        EXPECT_TRUE(item->actionName().isEmpty());
    }
}

// Takes one strip through all the targets in turn, so it also proves that pop-ups of the former
// target go away. From 2 to 4 the memory pop-up has to disappear, and from 4 to 1 the iOS version
// gives way to the macOS one.
TEST_F(ChromeCodeToolbar, ThePopUpsShownFollowTheTargetAndTheSelection)
{
    struct Case {
        quint64 target;
        bool ios, osx, memory, resolution, swift;
    };
    // Each row names a target and which of the five optional pop-ups it brings. Target 2 brings
    // the iOS version and memory, 4 the iOS version alone, and 16, 32, 256 and 512 bring none.
    const Case cases[] = {
        {64, false, false, false, false, true}, {128, false, false, false, false, true},
        {2, true, false, true, false, false},   {4, true, false, false, false, false},
        {1, false, true, true, false, false},   {8, false, false, false, true, false},
        {16, false, false, false, false, false}, {32, false, false, false, false, false},
        {256, false, false, false, false, false}, {512, false, false, false, false, false},
    };
    auto view = strip(1400);
    // The origin pop-up expected in every round below depends on a selected canvas, so without one
    // the loop would fail for the wrong reason.
    ASSERT_FALSE(document->selectedCanvases().empty()) << "a new document selects its canvas";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        document->setOperatingSystem(c.target);
        view->refreshButtons();
        EXPECT_EQ(view->targetPopUpButton()->selectedTag(), qint64(c.target));
        EXPECT_FALSE(view->targetPopUpButton()->isHidden());
        EXPECT_EQ(!view->iosVersionPopUpButton()->isHidden(), c.ios);
        EXPECT_EQ(!view->osxVersionPopUpButton()->isHidden(), c.osx);
        EXPECT_EQ(!view->memoryPopUpButton()->isHidden(), c.memory);
        EXPECT_EQ(!view->resolutionPopUpButton()->isHidden(), c.resolution);
        EXPECT_EQ(!view->swiftVersionPopUpButton()->isHidden(), c.swift);
        EXPECT_FALSE(view->originPopUpButton()->isHidden()) << "a canvas is selected";
        // The shown ones sit side by side from the left edge, in order.
        double x = 0;
        // The list is in layout order and x adds up the widths shown so far, so a gap, an overlap
        // or a swapped pair fails. For target 2 the row reads target, iOS version, memory, origin,
        // and the hidden three take no room.
        for (QWidget* popUp : std::initializer_list<QWidget*>{
                 view->targetPopUpButton(), view->iosVersionPopUpButton(), view->osxVersionPopUpButton(),
                 view->memoryPopUpButton(), view->resolutionPopUpButton(), view->swiftVersionPopUpButton(),
                 view->originPopUpButton()}) {
            if (popUp->isHidden())
                continue;
            EXPECT_EQ(stripXOf(popUp), x);
            EXPECT_EQ(popUp->y(), 0);
            x += stripWidthOf(popUp);
        }
    }
    // The style-class panel selects no canvas: no origin.
    document->setShowCanvas(false);
    view->refreshButtons();
    EXPECT_TRUE(view->originPopUpButton()->isHidden());
}

// The third round matters most: it fails if the controls are disabled on leaving the canvas but
// not enabled again on return.
TEST_F(ChromeCodeToolbar, TheZoomControlsActOnlyWhileTheCanvasShows)
{
    auto view = strip(1400);
    // Canvas shown, style-class panel in its place, canvas back again.
    for (const bool showCanvas : {true, false, true}) {
        SCOPED_TRACE(showCanvas);
        document->setShowCanvas(showCanvas);
        view->refreshButtons();
        EXPECT_EQ(view->zoomInButton()->isEnabled(), showCanvas);
        EXPECT_EQ(view->zoomPopUpButton()->isEnabled(), showCanvas);
        EXPECT_EQ(view->zoomOutButton()->isEnabled(), showCanvas);
        // The display density is the document's, as its menu item is.
        EXPECT_TRUE(view->retinaButton()->isEnabled());
        // Disabled is not hidden. The button keeps its place in the strip whichever panel shows,
        // and only stops answering.
        EXPECT_FALSE(view->zoomInButton()->isHidden());
    }
}

// Finds the widths at which each button of the right group drops out. The widths are measured
// first at 1400 points, where everything shows, and the strip is then cut to the left group plus a
// chosen free room.
TEST_F(ChromeCodeToolbar, NarrowingDropsTheRightGroupFromItsLeftEnd)
{
    // One target for the whole test keeps the left group's width constant, as it is measured only
    // once.
    document->setOperatingSystem(DLDocument::TargetSVG);
    auto view = strip(1400);
    const double left = leftGroupWidth(*view);
    const double zoomIn = stripWidthOf(view->zoomInButton());
    const double popUp = stripWidthOf(view->zoomPopUpButton());
    const double zoomOut = stripWidthOf(view->zoomOutButton());
    const double retina = stripWidthOf(view->retinaButton());
    const double warnings = stripWidthOf(view->warningsButton());
    // The fourth case rests on this. Its room is zoomIn + zoomOut + 6; the zoom pop-up would need
    // more than zoomIn + popUp + 5, which is already too much, while zoom out needs more than
    // zoomIn + zoomOut + 5 and fits.
    ASSERT_GT(popUp + 5, zoomOut + 5 + 1) << "the zoom pop-up is the wider one";
    const double all = zoomIn + popUp + zoomOut + retina;
    struct Case {
        const char* name;
        double room; // free width right of the left group
        bool in, levels, out, density, warnings;
    };
    // The rows test the edges of one rule: buttons are tried from the right edge inwards, and one
    // shows if the widths taken so far, its own and 5 more stay below the room. So 6 spare points
    // show the warnings button and exactly 5 do not. A button that fails takes no room, which lets
    // a narrower one after it still fit.
    const Case cases[] = {
        {"everything fits", all + warnings + 6, true, true, true, true, true},
        {"the warnings button goes first", all + warnings + 5, true, true, true, true, false},
        {"then the density button", all + 5, true, true, true, false, false},
        {"a narrower button left of a dropped one stays", zoomIn + zoomOut + 6, true, false, true, false, false},
        {"zoom in goes last", zoomIn + 5.5, true, false, false, false, false},
        {"nothing fits", zoomIn + 5, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setFrameSize(platform::Size{left + c.room, DLToolbarView::kHeight});
        view->refreshButtons();
        EXPECT_EQ(!view->zoomInButton()->isHidden(), c.in);
        EXPECT_EQ(!view->zoomPopUpButton()->isHidden(), c.levels);
        EXPECT_EQ(!view->zoomOutButton()->isHidden(), c.out);
        EXPECT_EQ(!view->retinaButton()->isHidden(), c.density);
        EXPECT_EQ(!view->warningsButton()->isHidden(), c.warnings);
        // Being dropped for lack of room is recorded apart from being hidden for having no
        // warnings. The end of this test depends on that difference.
        EXPECT_EQ(view->warningsButton()->isForceHidden(), !c.warnings);
        // The shown buttons close up from the right edge; the separator
        // line sits at the leftmost one.
        double r = view->bounds().width();
        for (QWidget* button : std::initializer_list<QWidget*>{view->zoomInButton(), view->zoomPopUpButton(),
                                                               view->zoomOutButton(), view->retinaButton(),
                                                               view->warningsButton()}) {
            if (button->isHidden())
                continue;
            // Before this step r is the button's right edge, after it the left edge, so the width
            // must come off before the comparison.
            r -= stripWidthOf(button);
            EXPECT_EQ(stripXOf(button), r);
        }
        // When nothing fits, r is still the strip's full width, so the divider then has to lie at
        // the right edge.
        EXPECT_EQ(view->positionOfLeftDividerOfButtonsOnTheRight(), r);
    }
    // Without warnings the button stays hidden though there is room.
    view->warningsButton()->setNumberOfWarnings(0);
    view->setFrameSize(platform::Size{1400, DLToolbarView::kHeight});
    view->refreshButtons();
    EXPECT_TRUE(view->warningsButton()->isHidden());
    // The last narrow case left the button force-hidden. Room for it must clear that mark even
    // though the button stays hidden for its count of 0.
    EXPECT_FALSE(view->warningsButton()->isForceHidden());
}

TEST_F(ChromeCodeToolbar, TheResizeCursorCoversTheFreeMiddle)
{
    document->setOperatingSystem(DLDocument::TargetSVG);
    auto view = strip(900);
    const double left = leftGroupWidth(*view);
    const double right = view->positionOfLeftDividerOfButtonsOnTheRight();
    // A margin of 10 points stays free on both sides of the gap. With left at 200 and right at 700
    // the rectangle runs from 210 to 690 and is 480 wide.
    EXPECT_EQ(view->resizeCursorRect(), Rect(left + 10, 0, right - left - 20, DLToolbarView::kHeight));
    // Goes before the lookups, so that they see the rectangles of the present layout.
    view->resetCursorRects();
    const platform::Cursor* middle = view->cursorAtPoint(Point{(left + right) / 2, 12});
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->shape, platform::Cursor::Shape::ResizeUpDown);
    // Five points past the left group is still inside the 10-point margin, so no resize cursor
    // applies there.
    EXPECT_FALSE(view->cursorAtPoint(Point{left + 5, 12}));
}

namespace {

// The canvas over the code area with its strip; the code area opened at
// `codeHeight`.
class ChromeCodeToolbarDrag : public ChromeCodeToolbar {
protected:
    void SetUp() override
    {
        ChromeCodeToolbar::SetUp();
        split = std::make_unique<DLCanvasCodeSplitView>(Rect(0, 0, 800, 600));
        // Divider positions count down from the top of the 600-point view, so 400 leaves the code
        // area open below. The drag cases start from this same position.
        split->setPosition(400, 0);
        toolbar = split->toolbarView();
        ASSERT_TRUE(toolbar);
        // The drag tests send their events to the strip alone and expect the divider to move,
        // which only works if the strip knows its split view.
        ASSERT_EQ(toolbar->splitView(), split.get());
    }
    // Presses the strip at window y `from` (y up) and drags to `to`.
    void drag(double from, double to)
    {
        // The handlers are called directly and in the order of a real drag: the press starts it,
        // the move shifts the divider, and the release ends it. isDragging() is checked after the
        // first and the last step.
        Event down = Event::mouse(EventType::LeftMouseDown, Point{300, from});
        toolbar->mouseDown(down);
        EXPECT_TRUE(toolbar->isDragging());
        // A single move covers the whole distance, so the divider has to follow the difference
        // between the two points and not the number of events.
        Event moved = Event::mouse(EventType::LeftMouseDragged, Point{300, to});
        toolbar->mouseDragged(moved);
        Event up = Event::mouse(EventType::LeftMouseUp, Point{300, to});
        toolbar->mouseUp(up);
        EXPECT_FALSE(toolbar->isDragging());
    }
    std::unique_ptr<DLCanvasCodeSplitView> split;
    // Taken from the split view in SetUp and not owned here.
    DLToolbarView* toolbar = nullptr;
};

} // namespace

TEST_F(ChromeCodeToolbarDrag, ADragMovesTheDividerByTheMouseTravelWithinTheLimits)
{
    struct Case {
        const char* name;
        double travel; // upward
        double divider;
        bool collapsed;
    };
    // Travel is upward and the divider counts downward, so 50 gives 400 - 50 = 350 and -60 gives
    // 460. A travel of 1000 is held at 77. At -150 the divider would reach 550, which is held at
    // 600 - 78 = 522. At -185 it would reach 585, beyond 561, the middle between 522 and 600, so
    // the code area collapses and the divider goes to 600.
    const Case cases[] = {
        {"up enlarges the code area", 50, 350, false},
        {"down shrinks it", -60, 460, false},
        {"far up stops 77 from the top", 1000, 77, false},
        {"down past the limit stops 78 from the bottom", -150, 522, false},
        {"more than half way past it collapses", -185, 600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from 400 again because the drag before it left the divider elsewhere.
        split->setPosition(400, 0);
        ASSERT_FALSE(split->isCodePartCollapsed());
        drag(200, 200 + c.travel);
        EXPECT_EQ(split->isCodePartCollapsed(), c.collapsed);
        EXPECT_EQ(split->positionOfDivider(0), c.divider);
    }
}

TEST_F(ChromeCodeToolbarDrag, ADoubleClickTogglesTheCodeArea)
{
    // The 2 at the end is the click count; the single click further down leaves it out.
    Event down = Event::mouse(EventType::LeftMouseDown, Point{300, 200}, 0, 2);
    Event up = Event::mouse(EventType::LeftMouseUp, Point{300, 200}, 0, 2);
    toolbar->mouseDown(down);
    toolbar->mouseUp(up);
    EXPECT_TRUE(split->isCodePartCollapsed());
    toolbar->mouseDown(down);
    toolbar->mouseUp(up);
    EXPECT_FALSE(split->isCodePartCollapsed());
    // Reopening is checked against the class's opened height, measured up from the bottom at 600,
    // and not against the 400 set in SetUp.
    EXPECT_EQ(split->positionOfDivider(0), 600 - DLCanvasCodeSplitView::openedCodeHeight);
    // A single click moves nothing.
    Event single = Event::mouse(EventType::LeftMouseUp, Point{300, 200});
    // The press here still counts two clicks and only the release counts one. Since nothing may
    // move, the toggle has to be decided by the release.
    toolbar->mouseDown(down);
    toolbar->mouseUp(single);
    EXPECT_FALSE(split->isCodePartCollapsed());
}

TEST_F(ChromeCodeToolbarDrag, TheStripShowsTheWarningsCount)
{
    // Gives the strip ample width first, so that the number of warnings alone decides whether the
    // button shows.
    toolbar->setFrameSize(platform::Size{800, DLToolbarView::kHeight});
    split->setWarnings({});
    EXPECT_TRUE(toolbar->warningsButton()->isHidden());
    // No refreshButtons() follows: setWarnings() itself has to pass the count to the strip and
    // bring the button back.
    split->setWarnings({DLCodeWarning::warningWithMessage(QStringLiteral("one"), {}),
                        DLCodeWarning::warningWithMessage(QStringLiteral("two"), {})});
    EXPECT_EQ(toolbar->warningsButton()->numberOfWarnings(), 2);
    EXPECT_FALSE(toolbar->warningsButton()->isHidden());
}

TEST_F(ChromeCodeToolbar, APopUpResizesToItsChoiceAndTheStripFollows)
{
    auto driver = std::make_shared<platform::ui::ScriptedMenuPopUpDriver>();
    // The scripted driver answers the menu in place of a user, so the click below does not wait
    // for input. The driver is shared by the whole process, so the former one is kept and put back
    // at the end.
    const auto previous = platform::ui::installMenuPopUpDriver(driver);
    auto view = strip(1400);
    DLDarkPopUpButton* target = view->targetPopUpButton();
    const auto* cell = dynamic_cast<const DLDarkPopUpButtonCell*>(target->cell());
    ASSERT_NE(cell, nullptr) << "the strip's pop-ups are the dark toolbar pop-ups";
    EXPECT_FALSE(cell->isZoomPopUp());
    const double before = stripWidthOf(target);
    // The strip has already fitted the pop-up to its current title, so a changed width later comes
    // from the choice.
    EXPECT_EQ(before, target->widthForTitle(target->title()));
    driver->scriptChoices({QStringLiteral("Web \u25B8 JavaScript Canvas")});
    // The menu opens and the scripted choice is made within this call, so the document and the new
    // layout can be checked straight after it.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(driver->popUps().size(), 1u);
    EXPECT_EQ(document->operatingSystem(), quint64(DLDocument::TargetJavaScript));
    // The strip laid itself out again for the new width: the resolution
    // pop-up follows the target's right edge.
    EXPECT_EQ(stripWidthOf(target), target->widthForTitle(QStringLiteral("Web \u25B8 JavaScript Canvas")));
    EXPECT_NE(stripWidthOf(target), before);
    EXPECT_FALSE(view->resolutionPopUpButton()->isHidden());
    EXPECT_EQ(stripXOf(view->resolutionPopUpButton()), stripWidthOf(target));
    platform::ui::installMenuPopUpDriver(previous);
}

TEST_F(ChromeCodeToolbarDrag, TheStripSpansTheCodeAreaAndFollowsItsPopUpsTitles)
{
    split->show();
    split->setFrameSize(platform::Size{900, 600});
    QCoreApplication::processEvents();
    // Showing and resizing leave layout work pending. Running the events and then activating the
    // layout settles the frames before they are compared.
    split->codeArea()->layout()->activate();
    EXPECT_EQ(toolbar->frame().width(), split->codeArea()->frame().width());
    // Zoom in is the rightmost button, so its right edge shows whether the strip laid out its
    // buttons for the new width.
    EXPECT_EQ(toolbar->zoomInButton()->frame().maxX(), split->codeArea()->frame().width());
    // A title set from elsewhere (the canvas view's zoom levels) refits the
    // pop-up and the strip's layout once the event is done.
    DLDarkPopUpButton* zoom = toolbar->zoomPopUpButton();
    const auto* cell = dynamic_cast<const DLDarkPopUpButtonCell*>(zoom->cell());
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isZoomPopUp()) << "drawn in the zoom look: no arrows, overlay or side lines";
    zoom->removeAllItems();
    // The selected title is far longer than the other one, so a pop-up that kept an older fit
    // would have the wrong width.
    zoom->addItemsWithTitles({QStringLiteral("1 %"), QStringLiteral("1234567 %")});
    zoom->selectItemAtIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(zoom->width(), zoom->widthForTitle(QStringLiteral("1234567 %")));
    // Zoom in holds the right edge, so the wider pop-up has to grow to the left and still end
    // where zoom in begins.
    EXPECT_EQ(stripXOf(zoom) + stripWidthOf(zoom), stripXOf(toolbar->zoomInButton()));
    // Zoom in, zoom out and the display density are dark segment buttons
    // with their drawn symbols.
    const std::pair<platform::ui::Control*, const char*> symbols[] = {
        {toolbar->zoomInButton(), "add"}, {toolbar->zoomOutButton(), "subtract"}, {toolbar->retinaButton(), "retina"}};
    for (const auto& [button, symbol] : symbols) {
        const auto* segment = dynamic_cast<const DLDarkSegmentedButtonCell*>(button->cell());
        ASSERT_NE(segment, nullptr) << symbol;
        EXPECT_EQ(segment->symbol(), QString::fromLatin1(symbol));
        EXPECT_TRUE(segment->title().isEmpty()) << symbol;
    }
}
