// The gradient editing control and its popover editor offscreen, with
// scripted events: stop and midpoint drags (Shift snapping, clamping, the
// two-stop floor), insertion by double click, keys, reversing, the colour a
// shared stop colour gets before the picker writes, dragging a stop out
// through a scripted drag session, drawing into a bitmap, and the popover's
// closing rules.

#include "app/AppTestSupport.h"
#include "model/document/DLDocument.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/UndoManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UiServices.h"
#include "support/PixelTestSupport.h"
#include "ui/colour/DLColorPickerController.h"
#include "ui/colour/DLColorPreviews.h"
#include "ui/inspector/DLGradientControlView.h"
#include "ui/inspector/DLGradientViewController.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

using platform::Cursor;
using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventScript;
using platform::ui::EventType;
namespace KeyCode = platform::ui::KeyCode;
namespace Modifier = platform::ModifierFlag;

namespace {

class GradientEditorTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // Both scopes are opened before the document and the control are made, so these work with
        // the recording services from the start.
        services = std::make_unique<platform::ServicesScope>(
            platform::Services{nullptr, cursors, nullptr, nullptr, nullptr, nullptr});
        uiServices = std::make_unique<platform::ui::UiServicesScope>(
            platform::ui::UiServices(nullptr, nullptr, drags, effect));
        document = newDocument();
        library = document->library();
        red = library->addColorWithName(QStringLiteral("Red"), platform::Color::colorWithSRGBRed(1, 0, 0, 1));
        blue = library->addColorWithName(QStringLiteral("Blue"), platform::Color::colorWithSRGBRed(0, 0, 1, 1));
        gradient = library->addGradientWithName(QStringLiteral("Sky"), red, blue);
        // Forgets the edits made while setting up, so undoSteps counts only what a test does.
        settle();
        // 220 × 76: the preview is (10, 23, 200, 30); a stop at location t
        // sits at (10 + 200 t, 23), the midpoints along y 53.
        control = std::make_unique<DLGradientControlView>(Rect(0, 0, 220, 76));
        control->resize(220, 76);
        button = std::make_unique<DLColorButton>(Rect(0, 0, 44, 22));
        // The button has to be known before awakeFromNib, and the gradient is set last, on a
        // control that is fully wired.
        control->setColorButton(button.get());
        control->awakeFromNib();
        control->setGradient(gradient);
    }
    // The open group is closed first, so that pending edits are cleared with the rest instead of
    // landing in the test's first undo step.
    void settle()
    {
        document->undoManager().endAutomaticGrouping();
        document->undoManager().removeAllActions();
    }
    // Points are in the control's own coordinates, with y running upwards.
    Event mouse(EventType type, Point p, quint64 flags = 0, int clicks = 1)
    {
        return Event::mouse(type, p, flags, clicks, control.get());
    }
    // mouseDown follows the whole gesture before it returns and takes its further events from the
    // script, so these must be queued before the press is sent. Pass release as false when the
    // gesture turns into a drag session, which ends by session calls and not by a mouse up.
    void drag(Point from, const std::vector<Point>& path, quint64 flags = 0, bool release = true)
    {
        EventScript script;
        for (const Point& p : path)
            script.append(mouse(EventType::LeftMouseDragged, p, flags));
        if (release)
            script.append(mouse(EventType::LeftMouseUp, path.empty() ? from : path.back(), flags));
        Event down = mouse(EventType::LeftMouseDown, from, flags);
        control->mouseDown(down);
        // An event left over means the control stopped tracking before the gesture was finished.
        EXPECT_TRUE(script.isEmpty());
    }
    void doubleClick(Point p, quint64 flags = 0)
    {
        Event down = mouse(EventType::LeftMouseDown, p, flags, 2);
        // No script is set up here: a double click has to be handled in the press itself, without
        // tracking.
        control->mouseDown(down);
    }
    void key(quint16 code, const QString& characters = QString(), quint64 flags = 0)
    {
        Event e = Event::key(EventType::KeyDown, code, characters, flags, control.get());
        control->keyDown(e);
    }
    // Counts by undoing everything and then redoing the same number of steps, so the document is
    // back where it was. The limit of 20 ends the loop should canUndo never turn false.
    int undoSteps()
    {
        int steps = 0;
        auto& undo = document->undoManager();
        while (undo.canUndo() && steps < 20) {
            undo.undo();
            ++steps;
        }
        for (int i = 0; i < steps; ++i)
            undo.redo();
        return steps;
    }
    std::shared_ptr<DLGradientStep> stopAt(double location) const
    {
        // Gives the first stop within 1e-9 of the location, or null. When two stops lie at the
        // same place, the earlier one in mainColors is returned.
        for (const auto& stop : gradient->mainColors())
            if (std::abs(stop->location() - location) < 1e-9)
                return stop;
        return nullptr;
    }
    std::shared_ptr<DLGradientStep> addStop(const std::shared_ptr<DLColor>& color, double location)
    {
        auto stop = DLGradientStep::gradientColorWithColor(color, location);
        EXPECT_TRUE(gradient->addColor(stop));
        // Adding the stop is preparation, so it leaves no undo step behind.
        settle();
        return stop;
    }

    // Created with the fixture, since SetUp hands these three to the scopes. They stand before the
    // scopes and so are destroyed after them.
    std::shared_ptr<platform::RecordingCursorSink> cursors = std::make_shared<platform::RecordingCursorSink>();
    std::shared_ptr<platform::ui::ScriptedDragDriver> drags = std::make_shared<platform::ui::ScriptedDragDriver>();
    std::shared_ptr<platform::ui::RecordingDisappearingItemEffect> effect =
        std::make_shared<platform::ui::RecordingDisappearingItemEffect>();
    std::unique_ptr<platform::ServicesScope> services;
    std::unique_ptr<platform::ui::UiServicesScope> uiServices;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;
    std::shared_ptr<DLColor> red;
    std::shared_ptr<DLColor> blue;
    std::shared_ptr<DLGradient> gradient;
    std::unique_ptr<DLColorButton> button;
    // Stands last and is therefore destroyed first, while the button it points to, the gradient
    // and the services are still there.
    std::unique_ptr<DLGradientControlView> control;
};

TEST_F(GradientEditorTest, GeometryAndHitTests)
{
    EXPECT_EQ(control->previewRect(), Rect(10, 23, 200, 30));
    // 200 points in steps of 10 make 20 gaps, and so 21 ticks counting both ends. They are kept as
    // offsets from the left edge of the preview: entry 1 is 10, which is x 20 in the control.
    ASSERT_EQ(control->tickerLocations().size(), 21u);
    EXPECT_EQ(control->tickerLocations()[1], 10.f);
    EXPECT_EQ(control->viewLocationFromGradientLocation(0.5), Point(110, 13));
    // Places outside the preview are clamped. x -40 would be (-40 - 10) / 200 = -0.25 and becomes
    // 0; x 400 would be 1.95 and becomes 1.
    EXPECT_EQ(control->gradientLocationFromViewLocation(Point(-40, 0)), 0);
    EXPECT_EQ(control->gradientLocationFromViewLocation(Point(400, 0)), 1);
    // The button is centred on its stop: location 1 is x 210, so 20 points of width run from 200
    // to 220, and y from 13 to 33 around 23.
    EXPECT_EQ(control->rectForMainColor(*stopAt(1)), Rect(200, 13, 20, 20));
    EXPECT_EQ(control->rectForLinearityStepWithIndex(0), Rect(103, 46, 14, 14));
    // Stop buttons answer within 7 points, midpoint markers within 8.
    EXPECT_EQ(control->mainColorAtViewLocation(Point(16.5, 23)), stopAt(0));
    // x 18 is 8 points from the stop at x 10, so it misses although it lies inside the 20 point
    // button. The 16.5 above is 6.5 away and hits.
    EXPECT_EQ(control->mainColorAtViewLocation(Point(18, 23)), nullptr);
    // The marker's centre is at y 53, so 60.5 is 7.5 away and hits, while 62 is 9 away. -1 stands
    // for no marker.
    EXPECT_EQ(control->locationIndexAtViewLocation(Point(110, 60.5)), 0);
    EXPECT_EQ(control->locationIndexAtViewLocation(Point(110, 62)), -1);
    // The first stop in location order is selected.
    EXPECT_EQ(control->selectedStop(), stopAt(0));
}

TEST_F(GradientEditorTest, TwoStopsFollowThePointerFarBelowAndDeleteDoesNothing)
{
    const auto first = stopAt(0);
    // No drag-out with two stops: the stop follows x until the release.
    drag(Point(10, 23), {Point(60, -50), Point(410, -80)});
    EXPECT_TRUE(drags->sessions().empty());
    // x 410 lies past the preview and is clamped to 1, so both stops now share this place.
    EXPECT_EQ(first->location(), 1);
    {
        EventScript script({mouse(EventType::LeftMouseDragged, Point(60, -50)),
                            mouse(EventType::LeftMouseUp, Point(60, -50))});
        // Both stops lie under this press. The check therefore asks for the selected stop,
        // whichever of the two was taken: (60 - 10) / 200 = 0.25.
        Event down = mouse(EventType::LeftMouseDown, Point(210, 23));
        control->mouseDown(down);
    }
    EXPECT_EQ(gradient->mainColors().size(), 2u);
    EXPECT_DOUBLE_EQ(control->selectedStop()->location(), 0.25);
    key(KeyCode::Delete, QString(QChar(0x7f)));
    key(KeyCode::ForwardDelete, QString(QChar(0xF728)));
    EXPECT_EQ(gradient->mainColors().size(), 2u);
}

TEST_F(GradientEditorTest, ShiftSnapsStopsToTheTicks)
{
    // Ticks every 10 points (5 %) from x 10.
    struct Case {
        double x;
        double expected;
    };
    // The nearest ticks are x 30 (0.10) and x 40 (0.15). 34 goes to the first and 36 to the
    // second; 35 is exactly between them and goes to the lower one. 210 is the last tick.
    for (const Case& c : {Case{10 + 24, 0.10}, Case{10 + 26, 0.15}, Case{10 + 25, 0.10}, Case{10 + 200, 1}}) {
        const auto stop = control->selectedStop();
        // Puts the stop back to 0 on each turn, so that the press at x 10 finds it again.
        gradient->setLocation(0, stop);
        drag(Point(10, 23), {Point(c.x, 23)}, Modifier::Shift);
        EXPECT_NEAR(stop->location(), c.expected, 1e-6) << "x " << c.x;
    }
    // Without Shift the pointer's place is taken as it is.
    gradient->setLocation(0, control->selectedStop());
    drag(Point(10, 23), {Point(34, 23)});
    EXPECT_NEAR(control->selectedStop()->location(), 0.12, 1e-9);
    double outside = 300;
    // The function changes its argument in place. A value past the last tick stays as it is and is
    // not pulled to the end.
    control->snapMouseLocationToMarks(outside);
    EXPECT_EQ(outside, 300);
}

TEST_F(GradientEditorTest, DoubleClickInsertsOrSwitchesTheColourButtonOn)
{
    // Taken before the click, because the new stop changes the gradient it is read from.
    const auto interpolated = gradient->nsGradient().interpolatedColorAtLocation(0.5);
    // With Option the new stop gets a colour of its own, mixed from the gradient at that place, so
    // the insertion does not change how the gradient looks. Without it the stop uses the library's
    // black, as the second double click shows.
    doubleClick(Point(110, 38), Modifier::Option);
    ASSERT_EQ(gradient->mainColors().size(), 3u);
    const auto added = control->selectedStop();
    ASSERT_TRUE(added && added->color());
    EXPECT_EQ(added->color()->name(), QStringLiteral("Gradient Color"));
    EXPECT_DOUBLE_EQ(added->location(), 0.5);
    const auto got = added->color()->nsColor().srgbComponents();
    const auto want = interpolated.srgbComponents();
    EXPECT_NEAR(got.red, want.red, 1e-3);
    EXPECT_NEAR(got.green, want.green, 1e-3);
    EXPECT_NEAR(got.blue, want.blue, 1e-3);
    EXPECT_NEAR(got.alpha, want.alpha, 1e-3);

    doubleClick(Point(60, 38));
    ASSERT_EQ(gradient->mainColors().size(), 4u);
    EXPECT_EQ(control->selectedStop()->color(), library->blackColor());

    // On a stop: the button goes on, nothing is added.
    EXPECT_EQ(button->state(), platform::ui::ControlState::Off);
    doubleClick(Point(210, 23));
    EXPECT_EQ(button->state(), platform::ui::ControlState::On);
    EXPECT_EQ(gradient->mainColors().size(), 4u);
    // Outside the preview: nothing.
    doubleClick(Point(110, 70));
    EXPECT_EQ(gradient->mainColors().size(), 4u);
}

// A midpoint's location is a fraction of the way between its two neighbouring stops, so it runs
// from 0 to 1 whatever the pointer does. Here the stops are at 0 and 1, which makes it the same
// number as the gradient location.
TEST_F(GradientEditorTest, MidpointDraggedPastAStopStaysAtTheEnd)
{
    const auto step = gradient->linearitySteps().front();
    drag(Point(110, 53), {Point(300, 53)});
    EXPECT_EQ(step->location(), 1);
    // The highlight of the dragged marker is gone once the button is released.
    EXPECT_EQ(control->highlitedLinearityStepIndex(), -1);
    // The marker moves with its step, so the place to press is worked out anew for each drag. At
    // either end it is still 30 points above the stop buttons, and the press cannot take a stop
    // instead.
    auto marker = [&] {
        const Rect r = control->rectForLinearityStepWithIndex(0);
        return Point(r.midX(), r.midY());
    };
    drag(marker(), {Point(-100, 53)});
    EXPECT_EQ(step->location(), 0);
    drag(marker(), {Point(60, 53)});
    EXPECT_DOUBLE_EQ(step->location(), 0.25);
}

TEST_F(GradientEditorTest, ArrowKeysNudgeTheSelectedStop)
{
    const auto stop = control->selectedStop();
    // Moved to the middle so that there is room to nudge in both directions.
    gradient->setLocation(0.5, stop);
    key(KeyCode::RightArrow);
    // The arrow alone moves by 0.001, with Shift by 0.005 and with Shift and Option by 0.05: 0.5,
    // 0.501, 0.496, 0.546.
    EXPECT_NEAR(stop->location(), 0.501, 1e-9);
    key(KeyCode::LeftArrow, QString(), Modifier::Shift);
    EXPECT_NEAR(stop->location(), 0.496, 1e-9);
    key(KeyCode::RightArrow, QString(), Modifier::Shift | Modifier::Option);
    EXPECT_NEAR(stop->location(), 0.546, 1e-9);
    // With three stops Delete removes the selected one.
    addStop(red, 0.8);
    key(KeyCode::Delete, QString(QChar(0x7f)));
    EXPECT_EQ(gradient->mainColors().size(), 2u);
    // The count alone would not tell which stop went. Looking for the pointer proves that the
    // selected one was removed and not the one just added.
    EXPECT_EQ(std::count(gradient->mainColors().begin(), gradient->mainColors().end(), stop), 0);
}

TEST_F(GradientEditorTest, ReverseColorsTwiceRestoresTheGradient)
{
    // A stop off the centre and a midpoint of 0.2 make the gradient lopsided, so a reversal that
    // misses either of them shows.
    addStop(blue, 0.3);
    gradient->linearitySteps()[0]->setLocation(0.2);
    const auto locations = gradient->locations();
    std::vector<double> midpoints;
    for (const auto& s : gradient->linearitySteps())
        midpoints.push_back(s->location());
    const auto colors = gradient->colors();

    control->reverseColors();
    // Each location t becomes 1 - t, so 0.3 turns into 0.7. The midpoints also change places: the
    // first one's 0.2 comes back as 0.8 in the last.
    EXPECT_NEAR(gradient->locations()[1], 0.7, 1e-9);
    EXPECT_NEAR(gradient->linearitySteps().back()->location(), 0.8, 1e-9);
    control->reverseColors();
    ASSERT_EQ(gradient->locations().size(), locations.size());
    // Compared with a tolerance, since taking a number from 1 twice may not give back the very
    // same bits.
    for (std::size_t i = 0; i < locations.size(); ++i)
        EXPECT_NEAR(gradient->locations()[i], locations[i], 1e-9);
    for (std::size_t i = 0; i < midpoints.size(); ++i)
        EXPECT_NEAR(gradient->linearitySteps()[i]->location(), midpoints[i], 1e-9);
    EXPECT_EQ(gradient->colors(), colors);
    // The contextual menu offers both actions.
    const auto menu = control->menuForEvent(mouse(EventType::RightMouseDown, Point(50, 40)));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), QStringLiteral("Contextual Menu"));
    ASSERT_EQ(menu->numberOfItems(), 2);
    EXPECT_EQ(menu->itemAtIndex(0)->title(), QStringLiteral("Insert Color"));
    EXPECT_EQ(menu->itemAtIndex(1)->title(), QStringLiteral("Reverse Colors"));
}

TEST_F(GradientEditorTest, SharedStopColourGetsItsOwnColourBeforeThePickerWrites)
{
    DLColorPickerController picker;
    const auto stop = control->selectedStop();
    control->willChangeColor(picker);
    EXPECT_EQ(stop->color(), red);  // used once: edited in place

    // The second gradient uses red as well, so writing into red would now change both.
    library->addGradientWithName(QStringLiteral("Other"), red, blue);
    control->willChangeColor(picker);
    // The stop has moved to a new colour named after its gradient, which leaves red to the other
    // one.
    ASSERT_NE(stop->color(), red);
    EXPECT_EQ(stop->color()->name(), QStringLiteral("Sky Color"));

    // A system colour is never edited in place either.
    stop->setColor(library->blackColor());
    control->willChangeColor(picker);
    EXPECT_NE(stop->color(), library->blackColor());
}

TEST_F(GradientEditorTest, StopDraggedOutIsRemovedInItsOwnUndoStep)
{
    // A third stop is needed, because with two the control does not let one be dragged out.
    const auto middle = addStop(red, 0.5);
    // The first point stays near the stop; the second, at y -20, leaves the control and starts the
    // drag session. The session takes over from there, so no mouse up is queued.
    drag(Point(110, 23), {Point(115, 10), Point(120, -20)}, 0, false);
    platform::ui::DraggingSession* session = drags->lastSession();
    ASSERT_TRUE(session);
    EXPECT_EQ(control->colorBeingDragged(), middle);
    EXPECT_EQ(cursors->currentCursor(), Cursor::standard(Cursor::Shape::DisappearingItem));
    // On screen that cursor is the forbidden sign, not the arrow.
    EXPECT_EQ(platform::ui::qtCursor(Cursor::standard(Cursor::Shape::DisappearingItem)).shape(), Qt::ForbiddenCursor);
    EXPECT_TRUE(session->draggingPasteboard().hasType(platform::PasteboardType::color));
    // Counted while the session is open, so anything the drag has recorded so far is included and
    // the removal must add exactly one step.
    const int stepsBefore = undoSteps();

    // Cancelling ends the session where the pointer is, so the pointer is first put far from the
    // control. The override is global and is taken back right after.
    platform::ui::setPointerGlobalPosition(Point(5000, 5000));
    session->cancel();
    platform::ui::resetPointerGlobalPosition();
    EXPECT_EQ(gradient->mainColors().size(), 2u);
    EXPECT_EQ(control->colorBeingDragged(), nullptr);
    EXPECT_EQ(cursors->currentCursor(), Cursor::standard(Cursor::Shape::Arrow));
    EXPECT_EQ(effect->shown().size(), 1u);
    EXPECT_EQ(undoSteps(), stepsBefore + 1);
    document->undoManager().undo();
    EXPECT_EQ(gradient->mainColors().size(), 3u);

    // Dropped back onto the control: the stop stays.
    drag(Point(110, 23), {Point(120, -20)}, 0, false);
    session = drags->lastSession();
    ASSERT_TRUE(session);
    // The drop expects a widget point, with y running downwards, so the view point is converted.
    // It lands inside the control, which is what keeps the stop.
    session->drop(control.get(), control->widgetPointForPoint(Point(110, 40)));
    EXPECT_EQ(gradient->mainColors().size(), 3u);
    EXPECT_EQ(control->colorBeingDragged(), nullptr);
}

TEST_F(GradientEditorTest, DrawsStopButtonsAndMidpointMarkers)
{
    // At scale 1 a pixel is a point, and the row is 76 minus y.
    const QImage image = control->renderedImage(1);
    // Image rows run downwards: view y 23 is row 53, y 53 is row 23.
    EXPECT_TRUE(testsupport::pixelNear(image.pixel(10, 53), QColor(255, 0, 0), 8));
    EXPECT_TRUE(testsupport::pixelNear(image.pixel(210, 53), QColor(0, 0, 255), 8));
    // The marker shows the 50 % mix of its neighbours.
    const QRgb mix = image.pixel(110, 23);
    // Loose bounds: both ends must be clearly present and green nearly absent, without fixing the
    // exact result of the mix.
    EXPECT_GT(qRed(mix), 60);
    EXPECT_GT(qBlue(mix), 60);
    EXPECT_LT(qGreen(mix), 40);
    // Past the last stop the preview keeps its end colour.
    gradient->setLocation(0.5, stopAt(1));
    EXPECT_TRUE(testsupport::pixelNear(control->renderedImage(1).pixel(200, 38), QColor(0, 0, 255), 8));
    // Put back, because the next image is compared with the first one and may differ only by the
    // stop being dragged.
    gradient->setLocation(1, stopAt(0.5));
    // A stop being dragged is drawn at half opacity.
    control->setColorBeingDragged(stopAt(1));
    const QImage faded = control->renderedImage(1);
    EXPECT_NE(faded.pixel(210, 53), image.pixel(210, 53));
}

TEST_F(GradientEditorTest, ManyStopsScrollInTheirTableAndLeaveTheControlUncovered)
{
    for (double location : {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8})
        addStop(red, location);
    DLGradientViewController editor;
    editor.setDocument(document);
    editor.setGradient(gradient);
    QWidget* view = editor.view();
    ASSERT_TRUE(view);
    view->show();
    // Lets the layout settle before any rectangle is measured.
    QApplication::processEvents();
    platform::ui::TableView* table = editor.tableView();
    ASSERT_EQ(table->numberOfRows(), 10);
    // What a widget shows of itself: its rectangle in the editor, cut by
    // every widget it lies in.
    auto shown = [view](QWidget* widget) {
        // Walks up from the widget to the editor's view. Each step moves the rectangle into the
        // parent's coordinates and cuts it there, so a table longer than its scroll view counts
        // only with its visible part. The widget must lie inside the view, or the walk never meets
        // it.
        QRect rect = widget->rect();
        for (QWidget* w = widget; w != view; w = w->parentWidget())
            rect = rect.translated(w->pos()).intersected(w->parentWidget()->rect());
        return rect;
    };
    const QRect stops = shown(table);
    EXPECT_FALSE(stops.intersects(shown(editor.gradientControl())));
    EXPECT_FALSE(stops.intersects(shown(editor.nameTextField())));
    EXPECT_LE(stops.height(), 80);
    // The last stop selected: its row is scrolled into sight.
    ASSERT_TRUE(table->enclosingScrollView());
    // Selecting in the control has to reach the table. Rows follow location order, so the stop at
    // 1 is row 9 although the one at 0.8 was added last.
    editor.gradientControl()->setSelectedStop(gradient->sortedMainColors().back());
    EXPECT_EQ(table->selectedRow(), 9);
    EXPECT_TRUE(table->enclosingScrollView()->documentVisibleRect().containsRect(table->rectOfRow(9)));
}

TEST_F(GradientEditorTest, EditorPopoverClosingRules)
{
    DLGradientViewController editor;
    editor.setDocument(document);
    editor.setGradient(gradient);
    ASSERT_TRUE(editor.view());
    EXPECT_EQ(editor.gradientControl()->gradient(), gradient);
    EXPECT_EQ(editor.tableView()->numberOfRows(), 2);

    QWidget anchor;
    anchor.resize(100, 100);
    anchor.show();
    platform::ui::Popover popover;
    editor.setPopover(&popover);
    popover.setContentView(editor.view());
    int stopped = 0;
    // Counts how often the editor reports that editing has ended.
    editor.setEditingWasStoppedHandler([&] { ++stopped; });
    popover.showRelativeToRect(Rect(0, 0, 10, 10), &anchor, platform::ui::RectEdge::MaxX);
    ASSERT_TRUE(popover.isShown());

    // Nothing focused inside: a click elsewhere may close it.
    EXPECT_TRUE(editor.popoverShouldClose(popover));
    // The stop table focused: it stays.
    editor.tableView()->setFocus();
    // Focus changes arrive through the event loop, so the rule can be asked only after it has run.
    QApplication::processEvents();
    EXPECT_FALSE(editor.popoverShouldClose(popover));
    // The popover's own close request meets the same refusal, so the rule holds by this way too
    // and not just when asked directly.
    EXPECT_FALSE(popover.performClose());
    EXPECT_TRUE(popover.isShown());

    // Escape closes even so; the well goes off on the next pass.
    DLColorButton* well = editor.gradientControl()->colorButton();
    // Switched on so that the closing has a well to switch off.
    well->activate();
    NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLEscapeObservingContext"));
    EXPECT_FALSE(popover.isShown());
    EXPECT_EQ(stopped, 1);
    // The popover is closed by the time the post returns, but the well is still on; it goes off
    // only when the event loop runs.
    EXPECT_EQ(well->state(), platform::ui::ControlState::On);
    QApplication::processEvents();
    EXPECT_EQ(well->state(), platform::ui::ControlState::Off);
    // Locals are destroyed in reverse order, the popover before the editor, so the editor's view
    // is taken out while both are alive.
    popover.setContentView(nullptr);
}

} // namespace
