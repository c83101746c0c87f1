/*
 * Exercises a cancellable progress sheet and a popover with a drawn gradient background. Most
 * sheet tests share a fixture that hands the controller a scripted presenter, a settable clock and
 * a counting event pump, so requests and throttling can be observed without real time passing. One
 * test outside the fixture sends real Qt input and checks that it is held back until the sheet
 * ends. The popover tests follow defaults into the background view, its reuse between shows, and
 * the pixels it finally paints.
 */
#include "ui/chrome/DLPopover.h"
#include "ui/chrome/DLProgressWindowController.h"

#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/TouchBar.h"
#include "platform/ui/UiServices.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcutEvent>
#include <QWidget>
#include <QtTest/QTest>

using platform::Rect;
using platform::ui::ScriptedSheetPresenter;

namespace {

// ---- progress sheet ----------------------------------------------------------------------------

class ChromeProgressSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture keeps its own reference so tests can read the recorded requests after the
        // scope has taken the presenter. The scope is in place before the controller is built.
        sheets = std::make_shared<ScriptedSheetPresenter>();
        scope = std::make_unique<platform::ui::UiServicesScope>(platform::ui::UiServices{sheets, nullptr, nullptr});
        controller = std::make_unique<DLProgressWindowController>([this] { return now; });
        controller->setEventPump([this] { ++pumped; });
        documentWindow = std::make_unique<QWidget>();
        documentWindow->resize(400, 300);
    }
    void TearDown() override
    {
        // Some tests end with the sheet still up, so the controller goes while its window and the
        // presenter scope still exist. Plain member destruction would take the window first, as it
        // is declared last.
        controller.reset();
        documentWindow.reset();
        scope.reset();
    }
    QString status() { return controller->statusLabel()->text(); }
    // Qt shows a busy bar when minimum and maximum are both 0, so a maximum of 0 is read as
    // indeterminate.
    bool indeterminate() { return controller->indicator()->maximum() == 0; }
    bool cancelEnabled() { return controller->cancelButton()->isEnabled(); }

    // The controller reads this through a lambda capturing the fixture, so assigning it moves the
    // clock at once.
    double now = 100;
    int pumped = 0;
    std::shared_ptr<ScriptedSheetPresenter> sheets;
    std::unique_ptr<platform::ui::UiServicesScope> scope;
    std::unique_ptr<DLProgressWindowController> controller;
    std::unique_ptr<QWidget> documentWindow;
};

TEST_F(ChromeProgressSheet, ShowingTwiceShowsOnceAndOpensPreparing)
{
    // The second call finds the panel already visible and must not add a request to the
    // presenter's list.
    controller->showProgressPanelOnWindow(documentWindow.get());
    controller->showProgressPanelOnWindow(documentWindow.get());
    ASSERT_EQ(sheets->requests().size(), 1u);
    EXPECT_EQ(sheets->requests()[0].window, documentWindow.get());
    EXPECT_TRUE(controller->isProgressPanelVisible());
    EXPECT_EQ(status(), QStringLiteral("Preparing\u2026"));
    EXPECT_FALSE(indeterminate());
    EXPECT_EQ(controller->indicator()->value(), 0);
    EXPECT_TRUE(cancelEnabled());
    EXPECT_TRUE(controller->makeTouchBar()->defaultItemIdentifiers().isEmpty());
}

// A fraction of 1 or more switches the bar to busy and disables cancelling. The final row drops
// back to 0.25 on the same controller, which proves that the switch is undone by a later, smaller
// fraction.
TEST_F(ChromeProgressSheet, TheLastPhaseIsIndeterminateAndCannotBeCancelled)
{
    controller->showProgressPanelOnWindow(documentWindow.get());
    const struct {
        double fraction;
        bool indeterminate;
        bool cancel;
        // Expected bar value in thousandths, so 0.5 gives 500; -1 skips the check, because a busy
        // bar has no meaningful position.
        int value;
    } cases[] = {{0.5, false, true, 500}, {1, true, false, -1}, {1.5, true, false, -1}, {0.25, false, true, 250}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        controller->updateProgress(QStringLiteral("Importing"), c.fraction);
        EXPECT_EQ(status(), QStringLiteral("Importing"));
        EXPECT_EQ(indeterminate(), c.indeterminate);
        EXPECT_EQ(cancelEnabled(), c.cancel);
        if (c.value >= 0)
            EXPECT_EQ(controller->indicator()->value(), c.value);
    }
}

TEST_F(ChromeProgressSheet, AfterCancelUpdatesWaitForTheEndOfTheSheet)
{
    controller->showProgressPanelOnWindow(documentWindow.get());
    controller->updateProgress(QStringLiteral("Step 1"), 0.2);
    QTest::mouseClick(controller->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(controller->didClickCancel());
    EXPECT_EQ(status(), QStringLiteral("Cancelling\u2026"));
    EXPECT_FALSE(cancelEnabled());
    // Once cancel is clicked, both text and bar are frozen. Without the freeze 0.6 would move the
    // bar to 600, but it stays at the 200 set by the earlier 0.2.
    controller->updateProgress(QStringLiteral("Step 2"), 0.6);
    EXPECT_EQ(status(), QStringLiteral("Cancelling\u2026"));
    EXPECT_EQ(controller->indicator()->value(), 200);

    // Hiding also clears the cancel flag; if it survived, the next operation would start out
    // cancelled.
    controller->hideProgressPanel();
    EXPECT_FALSE(controller->isProgressPanelVisible());
    EXPECT_FALSE(controller->didClickCancel());
    EXPECT_EQ(sheets->waitingCount(), 0);
    // Ready for the next operation.
    controller->showProgressPanelOnWindow(documentWindow.get());
    // The presenter's request list keeps growing across shows, so the second sheet makes it two.
    EXPECT_EQ(sheets->requests().size(), 2u);
    EXPECT_EQ(status(), QStringLiteral("Preparing\u2026"));
    EXPECT_TRUE(cancelEnabled());
    controller->hideProgressPanel();
}

// The minimum gap is 1/30 s, about 0.0333 s, counted from showing the sheet and then from the last
// pump. At 100.03 only 0.03 s have passed, so nothing runs; 100.034 pumps and restarts the gap;
// 100.05 is 0.016 s later and waits; 100.07 is 0.036 s later and pumps; repeating 100.07 adds
// nothing.
TEST_F(ChromeProgressSheet, EventsAreHandedOnAtMostThirtyTimesASecond)
{
    controller->showProgressPanelOnWindow(documentWindow.get());
    EXPECT_EQ(pumped, 0) << "just shown";
    const struct {
        double at;
        int pumped;
    } steps[] = {{100.01, 0}, {100.03, 0}, {100.034, 1}, {100.05, 1}, {100.07, 2}, {100.07, 2}};
    for (const auto& step : steps) {
        now = step.at;
        controller->updateProgress(std::nullopt, 0.1);
        EXPECT_EQ(pumped, step.pumped) << step.at;
    }
    // The stored time is that of the second pump, which is the base for the next gap.
    EXPECT_DOUBLE_EQ(controller->lastUIUpdate(), 100.07);
    controller->hideProgressPanel();
}

TEST(ChromeProgressSheetGate, OnlyTheSheetsInputGetsThroughUntilItEnds)
{
    auto sheets = std::make_shared<ScriptedSheetPresenter>();
    platform::ui::UiServicesScope scope(platform::ui::UiServices{sheets, nullptr, nullptr});
    QWidget documentWindow;
    documentWindow.resize(300, 200);
    auto* button = new QPushButton(QStringLiteral("Other"), &documentWindow);
    int otherClicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++otherClicks; });
    QWidget otherWindow;
    otherWindow.show();
    QAction command;
    int commands = 0;
    QObject::connect(&command, &QAction::triggered, [&] { ++commands; });
    documentWindow.show();

    {
        // The inner block destroys the controller before the windows and the presenter scope
        // declared outside it.
        DLProgressWindowController controller;
        controller.showProgressPanelOnWindow(&documentWindow);
        // The sheet's own button works.
        QTest::mouseClick(controller.cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(controller.didClickCancel());
        // Input elsewhere, commands and close requests wait.
        QTest::mouseClick(button, Qt::LeftButton);
        // Sending the shortcut event straight to the action triggers it without a key press or
        // window focus, so the gate has to stop commands as well as mouse input.
        QShortcutEvent shortcut(QKeySequence(QStringLiteral("Ctrl+Q")), 0);
        QCoreApplication::sendEvent(&command, &shortcut);
        otherWindow.close();
        // Running the event loop here shows that the input is really being held, and not just
        // still queued.
        QCoreApplication::processEvents();
        EXPECT_EQ(otherClicks, 0);
        EXPECT_EQ(commands, 0);
        EXPECT_TRUE(otherWindow.isVisible());

        controller.hideProgressPanel();
        // Held input may arrive through the event queue, so the queue is run before the counts are
        // read. The single click, command and close request each take effect now.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(otherClicks, 1) << "delivered once the sheet ended";
        EXPECT_EQ(commands, 1);
        EXPECT_FALSE(otherWindow.isVisible());
    }
}

// ---- drawn popover -----------------------------------------------------------------------------

TEST(ChromePopover, UnsetAppearanceGetsItsDefaults)
{
    DLPopover unset;
    unset.awakeFromNib();
    EXPECT_EQ(unset.cornerRadius(), 7);
    EXPECT_EQ(unset.margin(), 5);
    ASSERT_TRUE(unset.color1() && unset.color2());
    EXPECT_EQ(*unset.color1(), platform::Color::colorWithCalibratedRed(0.905, 0.723, 0.114, 1));
    EXPECT_EQ(*unset.color2(), platform::Color::colorWithCalibratedRed(0.993, 0.932, 0.464, 1));

    // Defaults are filled in per property: the three values set here survive awakeFromNib, while
    // the second colour, left unset, still gets its default.
    DLPopover set;
    set.setCornerRadius(3);
    set.setMargin(9);
    set.setColor1(platform::Color::blackColor());
    set.awakeFromNib();
    EXPECT_EQ(set.cornerRadius(), 3);
    EXPECT_EQ(set.margin(), 9);
    EXPECT_EQ(*set.color1(), platform::Color::blackColor());
    EXPECT_EQ(*set.color2(), DLPopover::defaultColor2());
}

TEST(ChromePopover, OneBackgroundViewBelowTheContentIsReusedOnEachShow)
{
    QWidget anchor;
    anchor.resize(200, 100);
    anchor.show();
    auto* content = new QWidget();
    content->resize(120, 60);
    DLPopover popover;
    popover.awakeFromNib();
    popover.setContentSize(QSizeF(120, 60));
    popover.setContentView(content);
    popover.showRelativeToRect(Rect(10, 10, 20, 20), &anchor, platform::ui::RectEdge::MaxY);
    ASSERT_TRUE(popover.isShown());
    DLPopoverView* background = popover.backgroundView();
    ASSERT_NE(background, nullptr);
    // The background is 26 larger than the content in both directions: 120 by 60 gives 146 by 86,
    // and the later 100 by 40 gives 126 by 66.
    EXPECT_EQ(background->frame(), Rect(0, 0, 146, 86));
    EXPECT_EQ(background->cornerRadius(), 7);
    EXPECT_EQ(background->positioningView(), &anchor);
    EXPECT_EQ(background->positioningRect(), Rect(10, 10, 20, 20));
    // Qt keeps sibling widgets in stacking order, so a smaller index means further down.
    const QList<QWidget*> siblings = content->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    EXPECT_LT(siblings.indexOf(background), siblings.indexOf(content)) << "below the content";

    popover.close();
    // Size, rectangle and edge all change between shows, so a reused view that kept its old
    // geometry would be caught.
    popover.setContentSize(QSizeF(100, 40));
    popover.showRelativeToRect(Rect(0, 0, 5, 5), &anchor, platform::ui::RectEdge::MinY);
    EXPECT_EQ(popover.backgroundView(), background);
    EXPECT_EQ(background->frame(), Rect(0, 0, 126, 66));
    EXPECT_EQ(background->positioningRect(), Rect(0, 0, 5, 5));
    EXPECT_EQ(content->parentWidget()->findChildren<DLPopoverView*>(Qt::FindDirectChildrenOnly).size(), 1);
    popover.close();
    // The popover lets go of the content first, because the test deletes that widget itself.
    popover.setContentView(nullptr);
    delete content;
}

TEST(ChromePopover, TheBackgroundIsPaintedWithRadiusFiveInsideItsMargin)
{
    DLPopoverView view(Rect(0, 0, 60, 40));
    view.setCornerRadius(12);
    view.setMargin(5);
    view.setColor1(DLPopover::defaultColor1());
    view.setColor2(DLPopover::defaultColor2());
    platform::Bitmap bitmap(60, 40);
    {
        auto context = platform::Context::bitmapContext(bitmap);
        platform::Context::Scope scope(context.get());
        view.drawRect(view.bounds());
    }
    // Drawing overwrites the radius of 12 set above, so the getter reports the painted value
    // afterwards.
    EXPECT_EQ(view.cornerRadius(), DLPopoverView::paintedCornerRadius);
    EXPECT_EQ(bitmap.pixelRGBA8(2, 20).a, 0) << "the margin stays clear";
    // The body starts at (5, 5), and with radius 5 its corner circle is centred on (10, 10). This
    // pixel's centre is about 6.4 away, outside the curve; that of (8, 8) is about 2.1 away,
    // inside it.
    EXPECT_EQ(bitmap.pixelRGBA8(5, 5).a, 0) << "the rounded corner";
    // Radius 5 reaches 2 points in along the diagonal; 12 would leave (8, 8) clear.
    EXPECT_GT(bitmap.pixelRGBA8(8, 8).a, 200);
    // Both rows lie within the body, which spans 5 to 35, near its opposite ends. Blue is compared
    // because the default colours differ widely there, 0.114 against 0.464.
    const auto top = bitmap.pixelRGBA8(30, 7);
    const auto bottom = bitmap.pixelRGBA8(30, 33);
    EXPECT_GT(top.a, 250);
    EXPECT_NE(top.b, bottom.b) << "a vertical gradient";
}

} // namespace
