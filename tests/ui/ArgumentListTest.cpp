// The function editor's argument strip: insertion gaps, reordering by drag
// with one report per drag, the type menu, the held edge buttons with
// coasting, and the buttons following what is visible. Also the periodic
// events of tracking loops that the held buttons run on.

#include "ui/expressions/DLFunctionExpressionController.h"

#include "expressions/ArgumentDescription.h"
#include "expressions/FakeDelegate.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/MenuAdapter.h"
#include "platform/ui/UiServices.h"

#include <gtest/gtest.h>

namespace {

using platform::Point;
using platform::Rect;
using namespace platform::ui;
using kxtest::describe;

class CountingController : public DLFunctionExpressionController {
public:
    void tryExpression() override
    {
        ++compiles;
        DLFunctionExpressionController::tryExpression();
    }
    int compiles = 0;
};

// A function editor hosted in a plain view; every timer runs on a manual
// executor and drags on a scripted driver.
struct Strip {
    std::shared_ptr<platform::ManualExecutor> executor = std::make_shared<platform::ManualExecutor>();
    std::shared_ptr<ScriptedDragDriver> drags = std::make_shared<ScriptedDragDriver>();
    platform::ServicesScope services{platform::Services{nullptr, nullptr, nullptr, executor, nullptr, nullptr}};
    UiServicesScope uiServices{UiServices{nullptr, nullptr, drags}};
    kxtest::FakeDelegate owner;
    std::shared_ptr<DLValueProviderFunction> provider;
    View host{Rect(0, 0, 320, 140)};
    DLExpressionTextView* field = new DLExpressionTextView(&host);
    DLArgumentList* list = nullptr;
    CountingController controller;

    Strip(const QString& body, const QStringList& names, double width = 260)
    {
        KXError error;
        provider = DLValueProviderFunction::providerWithFunctionArguments(
            DLValueProviderFunction::argumentsWithIdentifiers(names, std::vector<int>(names.size(), KXTypeNumber)),
            body, &owner, &error);
        owner.undo.endAutomaticGrouping();
        field->setGeometry(10, 10, 300, 60);
        list = new DLArgumentList(Rect(20, 80, width, 26));
        host.addSubview(list);
        list->awakeFromNib();
        controller.setExpressionTextView(field);
        controller.setArgumentListView(list);
        controller.setValueProviderExpression(provider);
        controller.compiles = 0;
        host.show();
        settle();
    }
    ~Strip() { controller.setValueProviderExpression(nullptr); }

    // Runs the pending ticks: fades and slides end.
    void settle() { executor->runPending(); }
    DLArgumentView* token(int index) const { return list->argumentViews().at(index); }
    QString shown() const { return describe(list->arguments()); }
    // Presses a token and drags it a little: the drag session starts.
    DraggingSession* startDragging(int index)
    {
        DLArgumentView* t = token(index);
        const Point inWindow = t->convertPointToView(Point{5, 10}, nullptr);
        EventScript script({Event::mouse(EventType::LeftMouseDragged, Point{inWindow.x + 4, inWindow.y})});
        Event down = Event::mouse(EventType::LeftMouseDown, inWindow);
        t->mouseDown(down);
        return drags->lastSession();
    }
    QPointF listPoint(double x) const { return list->widgetPointForPoint(Point{x, 10}); }
    // Where the gap after a token lies once the tokens are in place.
    double gapAfter(int index) const
    {
        double x = 0;
        for (int i = 0; i <= index; ++i)
            x += token(i)->tokenWidth() + DLArgumentList::kTokenGap;
        return x;
    }
    double scrollX() const { return list->clipView()->bounds().origin.x; }
};

TEST(ArgumentList, TheNearestGapIsTheInsertionIndexAndTiesGoToTheEarlierGap)
{
    Strip s(QStringLiteral("a * b * c"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    ASSERT_EQ(s.shown(), QStringLiteral("a:2 b:2 c:2"));
    const double g1 = s.gapAfter(0), g2 = s.gapAfter(1), g3 = s.gapAfter(2);
    EXPECT_EQ(s.token(1)->frame().origin.x, g1);
    EXPECT_EQ(s.token(2)->frame().maxX() + DLArgumentList::kTokenGap, g3);
    EXPECT_EQ(s.token(0)->frame(), Rect(0, 3, s.token(0)->tokenWidth(), 20));
    const struct {
        double x;
        qsizetype index;
    } cases[] = {
        {-40, 0}, {0, 0}, {g1 / 2, 0}, {g1 / 2 + 0.01, 1}, {(g1 + g2) / 2, 1}, {(g1 + g2) / 2 + 0.01, 2},
        {g2, 2},  {(g2 + g3) / 2, 2}, {g3, 3}, {g3 + 500, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.list->indexOfViewAtPoint(c.x), c.index) << "x " << c.x;
    // The strip is as wide as its tokens and the gaps between them.
    EXPECT_EQ(s.list->frame().size.width, g3 - DLArgumentList::kTokenGap);

    DLArgumentList empty(Rect(0, 0, 100, 26));
    EXPECT_EQ(empty.indexOfViewAtPoint(30), 0);
}

TEST(ArgumentList, ADragReordersTheTokensAndIsReportedOnceWhenItEnds)
{
    Strip s(QStringLiteral("a - b"), {QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_EQ(s.shown(), QStringLiteral("a:2 b:2"));

    DraggingSession* session = s.startDragging(0);
    ASSERT_TRUE(session);
    EXPECT_EQ(s.list->draggedArgumentIdentifier(), QStringLiteral("a"));
    EXPECT_LE(s.token(0)->alphaValue(), 0.5);
    EXPECT_EQ(session->moveTo(s.list, s.listPoint(s.gapAfter(1))), DragOperationFlag::Move);
    EXPECT_EQ(s.shown(), QStringLiteral("b:2 a:2"));
    // The user's moves slide (the dragged token jumps).
    EXPECT_GT(s.token(0)->frame().origin.x, 0);
    s.executor->runPending(DLArgumentList::kScrollTick);
    EXPECT_EQ(s.token(0)->frame().origin.x, 0);
    // Back and forth: the tokens move, the editor hears nothing yet.
    session->moveTo(s.list, s.listPoint(0));
    session->moveTo(s.list, s.listPoint(s.gapAfter(1)));
    EXPECT_EQ(s.controller.compiles, 0);
    session->drop(s.list, s.listPoint(s.gapAfter(1)));
    EXPECT_EQ(s.controller.compiles, 1);
    EXPECT_FALSE(s.list->isDraggingInProgress());
    EXPECT_EQ(s.list->argumentViews()[1]->alphaValue(), 1);
    EXPECT_EQ(describe(s.provider->arguments()), QStringLiteral("b:2 a:2"));

    // Dropped over its own gap: nothing moves, the editor still compiles once.
    session = s.startDragging(1);
    ASSERT_TRUE(session);
    session->drop(s.list, s.listPoint(s.gapAfter(0)));
    EXPECT_EQ(s.controller.compiles, 2);
    EXPECT_EQ(describe(s.provider->arguments()), QStringLiteral("b:2 a:2"));
    EXPECT_EQ(s.shown(), QStringLiteral("b:2 a:2"));
}

TEST(ArgumentList, OnlyATokenWithSeveralTypesHasATypeMenuAndATriangle)
{
    auto menus = std::make_shared<ScriptedMenuPopUpDriver>();
    auto previous = installMenuPopUpDriver(menus);
    {
        Strip s(QStringLiteral("x + y * 2"), {QStringLiteral("x"), QStringLiteral("y")});
        Strip several(QStringLiteral("x + x"), {QStringLiteral("x")});
        ASSERT_EQ(s.shown(), QStringLiteral("x:2 y:2"));
        ASSERT_EQ(several.shown(), QStringLiteral("x:2,3"));

        // A click on a single-type token opens nothing.
        {
            EventScript script({Event::mouse(EventType::LeftMouseUp, Point{5, 5})});
            Event down = Event::mouse(EventType::LeftMouseDown, Point{5, 5});
            s.token(0)->mouseDown(down);
        }
        EXPECT_TRUE(menus->popUps().empty());
        EXPECT_FALSE(s.token(0)->typeMenu());
        EXPECT_EQ(several.token(0)->tokenWidth() - several.token(0)->alternativePartWidth(),
                  s.token(0)->tokenWidth());

        // The triangle is white on the token's right end, only with several types.
        const auto pixelUnderTriangle = [](DLArgumentView* token) {
            const QImage image = token->renderedImage(1).convertToFormat(QImage::Format_ARGB32);
            return image.pixelColor(int(token->frame().size.width - 7.5), 8);
        };
        EXPECT_GT(pixelUnderTriangle(several.token(0)).blue(), 230);
        EXPECT_GT(pixelUnderTriangle(several.token(0)).red(), 230);
        EXPECT_LT(pixelUnderTriangle(s.token(0)).red(), 200);

        // The menu lists the types in type order, the current one checked; a
        // choice compiles once and becomes one undoable change.
        menus->scriptChoices({QStringLiteral("String")});
        several.owner.undo.beginUndoGrouping();
        {
            EventScript script({Event::mouse(EventType::LeftMouseUp, Point{5, 5})});
            Event down = Event::mouse(EventType::LeftMouseDown, Point{5, 5});
            several.token(0)->mouseDown(down);
        }
        several.owner.undo.endUndoGrouping();
        ASSERT_EQ(menus->popUps().size(), 1u);
        EXPECT_EQ(menus->popUps()[0].titles, (QStringList{QStringLiteral("Number"), QStringLiteral("String")}));
        auto menu = several.token(0)->typeMenu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->title(), QStringLiteral("Alternatives"));
        // Now String is the current type.
        EXPECT_EQ(menu->itemAtIndex(0)->state(), platform::MenuItem::State::Off);
        EXPECT_EQ(menu->itemAtIndex(1)->state(), platform::MenuItem::State::On);
        EXPECT_EQ(menu->itemAtIndex(1)->tag(), KXTypeString);

        EXPECT_EQ(several.controller.compiles, 1);
        EXPECT_EQ(describe(several.provider->arguments()), QStringLiteral("x:3,2"));
        several.owner.undo.undo();
        EXPECT_EQ(describe(several.provider->arguments()), QStringLiteral("x:2,3"));
    }
    installMenuPopUpDriver(previous);
}

TEST(ArgumentList, AHeldButtonSpeedsUpAndTheStripCoastsToAWholePoint)
{
    Strip s(QStringLiteral("alpha + beta + gamma + delta + epsilon + zeta"),
            {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"), QStringLiteral("delta"),
             QStringLiteral("epsilon"), QStringLiteral("zeta")},
            60);
    ASSERT_GT(s.list->frame().size.width, 120);
    DLShadowCutScroller* right = s.list->rightScroller();
    EXPECT_EQ(right->alphaValue(), 1);
    EXPECT_EQ(s.list->leftScroller()->alphaValue(), 0);

    std::vector<bool> periodicWhileHeld;
    right->setAction([&](Control&) {
        periodicWhileHeld.push_back(EventTracker::arePeriodicEventsRunning());
        s.list->scrollToRight();
    });
    {
        Event periodic;
        periodic.type = EventType::Periodic;
        EventScript script({periodic, periodic, periodic, Event::mouse(EventType::LeftMouseUp, Point{})});
        Event down = Event::mouse(EventType::LeftMouseDown, right->convertPointToView(Point{10, 17}, nullptr));
        right->mouseDown(down);
    }
    EXPECT_EQ(periodicWhileHeld, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(EventTracker::arePeriodicEventsRunning());
    EXPECT_NEAR(s.list->velocity(), -0.9, 1e-9);
    EXPECT_TRUE(s.list->isMoving());
    EXPECT_EQ(s.scrollX(), 0);  // nothing ticked yet

    s.executor->runPending();
    EXPECT_FALSE(s.list->isMoving());
    EXPECT_EQ(s.list->velocity(), 0);
    EXPECT_GT(s.scrollX(), 3);
    EXPECT_EQ(s.scrollX(), std::round(s.scrollX()));
    EXPECT_EQ(s.list->leftScroller()->alphaValue(), 1);

    // A press outside the active part is an ordinary click.
    const double before = s.list->velocity();
    {
        const Point outer = right->convertPointToView(Point{2, 17}, nullptr);
        EventScript script({Event::mouse(EventType::LeftMouseUp, outer)});
        Event down = Event::mouse(EventType::LeftMouseDown, outer);
        right->mouseDown(down);
    }
    EXPECT_EQ(periodicWhileHeld.size(), 4u);  // the click's action
    EXPECT_LT(s.list->velocity(), before);
}

TEST(ArgumentList, TheEdgeButtonsFollowWhatIsVisible)
{
    Strip narrow(QStringLiteral("a * b"), {QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(narrow.list->leftScroller()->alphaValue(), 0);
    EXPECT_EQ(narrow.list->rightScroller()->alphaValue(), 0);
    EXPECT_EQ(narrow.list->leftScroller()->frame(), Rect(20 - 9, 80 - 2, 15, 35));
    EXPECT_EQ(narrow.list->rightScroller()->frame(), Rect(20 + 260 - 6, 80 - 2, 15, 35));

    Strip wide(QStringLiteral("alpha * beta * gamma"), {QStringLiteral("alpha"), QStringLiteral("beta"),
                                                        QStringLiteral("gamma")},
               50);
    EXPECT_EQ(wide.list->leftScroller()->alphaValue(), 0);
    EXPECT_EQ(wide.list->rightScroller()->alphaValue(), 1);
    wide.list->scrollByOffset(25);  // towards the start: already there
    EXPECT_EQ(wide.scrollX(), 0);
    wide.list->scrollByOffset(-10000);
    EXPECT_EQ(wide.scrollX(), wide.list->frame().size.width - 50);
    // The buttons fade over a few ticks.
    EXPECT_EQ(wide.list->leftScroller()->alphaValue(), 0);
    EXPECT_EQ(wide.list->rightScroller()->alphaValue(), 1);
    wide.settle();
    EXPECT_EQ(wide.list->leftScroller()->alphaValue(), 1);
    EXPECT_EQ(wide.list->rightScroller()->alphaValue(), 0);
}

TEST(ArgumentList, DraggingNearAnEdgeSpeedsTheStripUp)
{
    Strip s(QStringLiteral("alpha * beta * gamma"), {QStringLiteral("alpha"), QStringLiteral("beta"),
                                                     QStringLiteral("gamma")},
            50);
    DraggingSession* session = s.startDragging(0);
    ASSERT_TRUE(session);
    session->moveTo(s.list, s.listPoint(45));
    EXPECT_NEAR(s.list->velocity(), -0.5, 1e-9);
    // The drag timer repeats the update at the last place.
    s.list->scrollTick();
    EXPECT_NEAR(s.list->velocity(), -1.0, 1e-9);
    EXPECT_TRUE(s.list->isMoving());
    session->cancel();
    EXPECT_FALSE(s.list->isDraggingInProgress());
    EXPECT_EQ(s.controller.compiles, 1);
}

TEST(ArgumentList, TheHostsNoticesShowTheProvidersArguments)
{
    Strip s(QStringLiteral("a - b"), {QStringLiteral("a"), QStringLiteral("b")});
    // A change of the arguments that is no change of the text.
    s.provider->setArguments({s.provider->arguments()[1], s.provider->arguments()[0]});
    EXPECT_EQ(s.shown(), QStringLiteral("a:2 b:2"));
    s.controller.derivedVariablesDidChange();
    EXPECT_EQ(s.shown(), QStringLiteral("b:2 a:2"));
    // Provider-driven changes jump.
    EXPECT_EQ(s.token(0)->frame().origin.x, 0);

    // A faulty body keeps the inferred arguments on show; the host may not close.
    s.field->moveCursor(QTextCursor::End);
    s.field->insertPlainText(QStringLiteral(" + c +"));
    EXPECT_TRUE(s.controller.hasError());
    EXPECT_EQ(s.provider->expression(), QStringLiteral("a - b"));
    // Before the popover shows again, the field takes the provider's text.
    s.controller.interfaceWillShow();
    EXPECT_EQ(s.field->string(), QStringLiteral("a - b"));
    // Detaching resets the errors.
    s.controller.setValueProviderExpression(nullptr);
    EXPECT_FALSE(s.controller.hasError());
    EXPECT_TRUE(s.controller.preferredArgumentsInfo().isEmpty());
}

TEST(PeriodicEvents, ATrackerReceivesThemBetweenStartAndStop)
{
    QWidget window;
    EventTracker::startPeriodicEvents(0, 0.01);
    EXPECT_TRUE(EventTracker::arePeriodicEventsRunning());
    {
        EventTracker tracker(&window, EventMask::LeftMouseUp | EventMask::Periodic);
        EXPECT_EQ(tracker.next().type, EventType::Periodic);
        EXPECT_EQ(tracker.next().type, EventType::Periodic);
    }
    EventTracker::stopPeriodicEvents();
    EXPECT_FALSE(EventTracker::arePeriodicEventsRunning());
}

} // namespace
