/*
 * Checks where the dividers of two split views end up, the stacked canvas and code areas and the
 * library, centre and inspector columns, after drags, direct positioning, toggles and resizes.
 * Drags are simulated by queueing the remaining mouse events and then pressing on the divider,
 * after which the tests read back its position. Several tests also follow a collapse outward,
 * through the visibility controller to a button's state and tool tip, and through notifications to
 * a counter. The fixture installs a manually run executor, so deferred work waits until a test
 * runs it.
 */
#include "ui/DLCanvasCodeSplitView.h"
#include "ui/chrome/DLAreaVisibilityController.h"
#include "ui/chrome/DLLibrarySplitView.h"
#include "ui/chrome/DLSplitViewAdditions.h"
#include "ui/chrome/DLSplitViewEnabledButton.h"

#include "app/AppTestSupport.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/Services.h"
#include "platform/ui/EventTracker.h"

#include "../platform_ui/SendEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QTemporaryDir>

using platform::ManualExecutor;
using platform::ObjectKey;
using platform::Point;
using platform::Rect;
using platform::Services;
using platform::ServicesScope;
using platform::Size;
using platform::ui::Event;
using platform::ui::EventScript;
using platform::ui::EventType;
using platform::ui::SplitView;
using platform::ui::View;

namespace {

// Drags divider `index` of a top-level split view from where it is to
// `to` along the split axis (view space, flipped); `tracked`: whether the
// divider takes the drag.
void dragDivider(SplitView& split, double to, qsizetype index = 0, bool tracked = true)
{
    const double h = split.bounds().height();
    // Half the thickness is added so that the press lands on the middle of the divider.
    const double from = split.positionOfDivider(index) + split.dividerThickness() / 2;
    // Scripted events measure y from the bottom while divider positions run from the top, so the
    // stacked case is mirrored: position 450 in a height of 600 becomes y = 150. The press below
    // takes view points and needs no mirroring.
    const Point target = split.isVertical() ? Point{to, h - 50} : Point{50, h - to};
    // Queued before the press, because the press starts the tracking that consumes these events.
    EventScript script({Event::mouse(EventType::LeftMouseDragged, target), Event::mouse(EventType::LeftMouseUp, target)});
    uitest::press(&split, split.isVertical() ? QPointF(from, 50) : QPointF(50, from));
    // An emptied script shows that the divider tracked the drag; a press that starts no tracking
    // leaves both events in it.
    EXPECT_EQ(script.isEmpty(), tracked);
}

// Counts the posts of one notification name from one sender.
class PostCounter {
public:
    PostCounter(const QString& name, ObjectKey sender)
    {
        // The callback captures this, so a counter has to stay at the address where it was
        // constructed.
        NRVNotificationCenter::addObserver(m_observer, name, sender, [this](const NRVNotification&) { ++count; });
    }
    int count = 0;

private:
    NRVObserver m_observer;
};

// Library, central area and inspector side by side.
std::unique_ptr<DLLibrarySplitView> threeColumns(double width = 1000, double height = 500)
{
    // The panes are 200, 500 and 300 wide and add up to the default width of 1000; for another
    // width the sum no longer matches the frame.
    auto split = std::make_unique<DLLibrarySplitView>(Rect(0, 0, width, height));
    split->addSubviewToSplit(new View(Rect(0, 0, 200, height)));
    split->addSubviewToSplit(new View(Rect(0, 0, 500, height)));
    split->addSubviewToSplit(new View(Rect(0, 0, 300, height)));
    return split;
}

class ChromeSplitViews : public DocumentTest {
protected:
    // Must be declared before scope, whose initializer copies this pointer; members are
    // initialized in declaration order.
    std::shared_ptr<ManualExecutor> main = std::make_shared<ManualExecutor>();
    ServicesScope scope{Services{.executor = main}};
};

} // namespace

TEST_F(ChromeSplitViews, DraggingTheCodeAreaClosedAndOpenUpdatesButtonAndReports)
{
    DLCanvasCodeSplitView split(Rect(0, 0, 400, 600));
    split.show();
    split.setPosition(400, 0);
    DLSplitViewEnabledButton codeButton(QStringLiteral("bottom"));
    DLAreaVisibilityController controller(&split, nullptr, &codeButton, nullptr);
    // Created after the initial positioning, so only changes made by the drags are counted.
    PostCounter posts(QStringLiteral("DLCanvasCodeSplitViewCollapseStatusDidChange"), split.objectKey());
    // Nothing has changed since the controller was built, so its constructor must already have set
    // the button's state and tool tip.
    EXPECT_EQ(codeButton.state(), 1);
    EXPECT_EQ(codeButton.toolTip(), QStringLiteral("Hide Code"));

    // This would leave only 5 of the 600 for the code area, which collapses it instead of stopping
    // at its minimum.
    dragDivider(split, 595);
    EXPECT_TRUE(split.isCodePartCollapsed());
    EXPECT_FALSE(controller.isCodeVisible());
    EXPECT_EQ(codeButton.state(), 0);
    EXPECT_EQ(codeButton.toolTip(), QStringLiteral("Show Code"));
    EXPECT_EQ(posts.count, 1);

    dragDivider(split, 450);
    EXPECT_FALSE(split.isCodePartCollapsed());
    EXPECT_EQ(split.positionOfDivider(0), 450);
    EXPECT_EQ(codeButton.state(), 1);
    EXPECT_EQ(codeButton.toolTip(), QStringLiteral("Hide Code"));
    EXPECT_EQ(posts.count, 2);
}

TEST_F(ChromeSplitViews, CodeDividerDragsStayWithinTheLimitsAndRound)
{
    struct Case {
        const char* name;
        double to;
        double expected;
        bool collapsed;
    };
    // The canvas keeps at least 77 above the divider, and the lower limit of 522 leaves 78 below
    // it. A drag to 540 would leave 60 and is held at 522, whereas 590 would leave 10 and
    // collapses the code area, putting the divider at the full height of 600.
    const Case cases[] = {
        {"free, rounded", 300.4, 300, false},
        {"above the canvas minimum", 30, 77, false},
        {"into the code minimum", 540, 522, false},
        {"far past the code minimum: collapse", 590, 600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each row, so that a collapse or a moved divider cannot influence the next
        // one.
        DLCanvasCodeSplitView split(Rect(0, 0, 400, 600));
        split.show();
        split.setPosition(400, 0);
        dragDivider(split, c.to);
        EXPECT_DOUBLE_EQ(split.positionOfDivider(0), c.expected);
        EXPECT_EQ(split.isCodePartCollapsed(), c.collapsed);
    }
}

TEST_F(ChromeSplitViews, TogglingOpensTheCodeArea77HighOrClosesIt)
{
    DLCanvasCodeSplitView split(Rect(0, 0, 400, 600));
    split.setPosition(300, 0);
    split.toggleCodePart();
    EXPECT_TRUE(split.isCodePartCollapsed());
    EXPECT_EQ(split.positionOfDivider(0), 600);
    // Reopening does not bring back the earlier position of 300; the code area gets a height of
    // 77, which puts the divider at 523.
    split.toggleCodePart();
    EXPECT_FALSE(split.isCodePartCollapsed());
    EXPECT_EQ(split.positionOfDivider(0), 600 - 77);
    EXPECT_EQ(split.codeArea()->frame().height(), 77);
}

TEST_F(ChromeSplitViews, WindowResizesChangeOnlyTheCanvasAreaAndTheCentralArea)
{
    DLCanvasCodeSplitView code(Rect(0, 0, 400, 600));
    code.setPosition(400, 0);
    // Only the height matters along this split: the extra 100 goes to the canvas area, 400 to 500,
    // and the code area keeps its 200.
    code.setFrameSize(Size{500, 700});
    EXPECT_EQ(code.codeArea()->frame().height(), 200);
    EXPECT_EQ(code.subviews()[0]->frame().height(), 500);

    auto columns = threeColumns();
    columns->setPosition(200, 0);
    columns->setPosition(1000 - columns->inspectorPartWidth(), 1);
    // Widths are recorded once both dividers are placed, and compared rather than written out,
    // because the inspector's width depends on the scroll bar of the current style.
    const double library = columns->subviews()[0]->frame().width();
    const double inspector = columns->subviews()[2]->frame().width();
    const double central = columns->subviews()[1]->frame().width();
    columns->setFrameSize(Size{1200, 500});
    EXPECT_EQ(columns->subviews()[0]->frame().width(), library);
    EXPECT_EQ(columns->subviews()[2]->frame().width(), inspector);
    EXPECT_EQ(columns->subviews()[1]->frame().width(), central + 200);
}

TEST_F(ChromeSplitViews, ScrollerStyleChangeMovesTheInspectorDivider)
{
    auto columns = threeColumns();
    const double scroller = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(columns->inspectorPartWidth(), 260 + scroller);
    // Moves the divider away from its proper place first; otherwise the check below could pass
    // without the notification having any effect.
    columns->setPosition(500, 1);
    NRVNotificationCenter::postGlobalNotificationName(DLLibrarySplitView::scrollerStyleDidChangeNotification);
    // With a scroll bar 16 wide, for example, the inspector takes 276 and the divider stands at
    // 724.
    EXPECT_EQ(columns->positionOfDivider(1), 1000 - 260 - scroller);
}

TEST_F(ChromeSplitViews, LibraryLimitsAndToggle)
{
    auto columns = threeColumns();
    columns->show();
    DLSplitViewEnabledButton libraryButton(QStringLiteral("left"));
    DLAreaVisibilityController controller(nullptr, columns.get(), nullptr, &libraryButton);
    PostCounter posts(QStringLiteral("DLLibrarySplitViewCollapseStatusDidChange"), columns->objectKey());
    columns->setPosition(200, 0);
    // The library's width is held between 116 and 400. Unlike the code area in the drags above,
    // dragging it to 90 stops at the minimum and does not collapse it.
    dragDivider(*columns, 600);
    EXPECT_EQ(columns->positionOfDivider(0), 400);
    dragDivider(*columns, 90);
    EXPECT_EQ(columns->positionOfDivider(0), 116);

    controller.toggleLibraryPart();
    EXPECT_TRUE(columns->isLibraryPartCollapsed());
    EXPECT_EQ(libraryButton.state(), 0);
    EXPECT_EQ(libraryButton.toolTip(), QStringLiteral("Show Library"));
    controller.toggleLibraryPart();
    EXPECT_FALSE(columns->isLibraryPartCollapsed());
    // Reopening uses a width of 220, not the 116 it had before closing.
    EXPECT_EQ(columns->positionOfDivider(0), 220);
    EXPECT_EQ(libraryButton.toolTip(), QStringLiteral("Hide Library"));
    // One post for each toggle; the two drags changed the width but not the collapse status, so
    // they add none.
    EXPECT_EQ(posts.count, 2);

    // The inspector divider takes no drag.
    const double inspectorDivider = columns->positionOfDivider(1);
    // Passing false expects the scripted events to remain unused, which shows that the press never
    // began a drag.
    dragDivider(*columns, inspectorDivider - 100, 1, false);
    EXPECT_EQ(columns->positionOfDivider(1), inspectorDivider);
}

TEST_F(ChromeSplitViews, WithoutALibraryPaneTheToggleDoesNothing)
{
    DLLibrarySplitView columns(Rect(0, 0, 800, 500));
    columns.addSubviewToSplit(new View(Rect(0, 0, 500, 500)));
    columns.addSubviewToSplit(new View(Rect(0, 0, 300, 500)));
    PostCounter posts(QStringLiteral("DLLibrarySplitViewCollapseStatusDidChange"), columns.objectKey());
    const double before = columns.positionOfDivider(0);
    columns.toggleLibraryPart();
    EXPECT_EQ(columns.positionOfDivider(0), before);
    // The first pane here stands where a library would be, so a toggle that went by index alone
    // would collapse it.
    EXPECT_FALSE(columns.isSubviewCollapsed(columns.subviews()[0]));
    EXPECT_EQ(posts.count, 0);
}

TEST_F(ChromeSplitViews, DividerPositionsSkipCollapsedSubviews)
{
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "side by side" : "stacked");
        DLCanvasCodeSplitView stacked(Rect(0, 0, 400, 600));
        auto columns = threeColumns();
        // Both views are built in each round and the reference picks one; the cast gives the two
        // branches a common type.
        SplitView& split = vertical ? static_cast<SplitView&>(*columns) : stacked;
        split.setPosition(300, 0);
        EXPECT_EQ(dlNumberOfDividers(split), vertical ? 2 : 1);
        // Index −1 stands for the leading edge of the view, ahead of the first divider.
        EXPECT_EQ(dlPositionOfDividerAtIndex(split, -1), 0);
        EXPECT_EQ(dlPositionOfDividerAtIndex(split, 0), 300);
        if (vertical) {
            // The library collapses: nothing shows before divider 0.
            columns->toggleLibraryPart();
            EXPECT_EQ(dlPositionOfDividerAtIndex(split, 0), 0);
        } else {
            stacked.toggleCodePart(); // the code area collapses
            // Index 1 is one past the only divider and gives the far edge, 600. With the code area
            // collapsed, divider 0 falls on the same place.
            EXPECT_EQ(dlPositionOfDividerAtIndex(split, 1), 600);
            EXPECT_EQ(dlPositionOfDividerAtIndex(split, 0), 600);
        }
    }
    // With no subviews there are no dividers, and asking for a position still gives 0.
    DLLibrarySplitView single(Rect(0, 0, 300, 300));
    EXPECT_EQ(dlNumberOfDividers(single), 0);
    EXPECT_EQ(dlPositionOfDividerAtIndex(single, 0), 0);
}

TEST_F(ChromeSplitViews, OnlySavedDocumentsNameTheirDividerLayout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Drawing.drawlume"));
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved" : "unsaved");
        auto document = newDocument();
        if (saved)
            document->setFileURL(QUrl::fromLocalFile(path));
        DLCanvasCodeSplitView split(Rect(0, 0, 400, 600));
        split.setDocument(document);
        EXPECT_TRUE(split.autosaveName().isEmpty()); // one turn later
        // The name is assigned by work queued on the fixture's executor, so it stays empty until
        // this runs. An unsaved document has no path to build a name from and leaves it empty even
        // then.
        main->runPending();
        EXPECT_EQ(split.autosaveName(), saved ? path + QStringLiteral("/codeSplitView") : QString());
    }
}
