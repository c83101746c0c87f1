// Simulated touch-screen controls drawn from control desks, and the control
// tiles that host them: which desks give a control, sizes without the
// template margin, values that follow drags and stay within their limits,
// and the button's state pictures.

#include "app/AppTestSupport.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "platform/ui/EventTracker.h"
#include "ui/CatalogTestSupport.h"
#include "ui/sidebar/DLCatalogItemView.h"
#include "ui/sidebar/DLCatalogView.h"
#include "ui/sidebar/DLSimulatedControl.h"

#include <gtest/gtest.h>

#include <QImage>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::ui::Event;
using platform::ui::EventType;

namespace {

// Drives the simulated controls with desks the document builds for a control kind, so the expected
// sizes and pictures depend on those template canvases. Each test gets a new document, and
// controlDesk passes the desk it has just added to the factory, to a control's constructor or to a
// catalog tile. Most tests call the control directly. The button test instead sends mouse events
// through a tile's view in a live catalog and compares rendered pictures, which covers the path
// from event to control to redrawing.
class SimulatedControlTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
    }
    std::shared_ptr<DLDesk> controlDesk(qint64 kind)
    {
        // Relies on the document adding the new desk at the end of its list, which makes back()
        // the one for this kind. Repeated calls in a test pile up desks in the same document.
        document->addNewDeskForControl(kind);
        return document->desks().back();
    }
    std::shared_ptr<DLDocument> document;
};

TEST_F(SimulatedControlTest, OnlyButtonsProgressViewsSlidersAndTextFieldsAreSimulated)
{
    struct KindCase {
        qint64 kind;
        const char* expected;
    };
    const std::vector<KindCase> cases = {
        {1, "button"}, {2, nullptr}, {3, "progress"}, {4, nullptr}, {5, "slider"}, {6, nullptr}, {7, "text field"},
        {8, nullptr},  {13, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto control = DLSimulatedControl::simulatedControlWithDesk(controlDesk(c.kind));
        // Null is sorted out first because a dynamic_cast of a null pointer is null as well:
        // without that test a missing control would fall through the whole chain and be reported
        // as "other".
        const char* made = !control                                                  ? nullptr
                           : dynamic_cast<DLSimulatedUIButton*>(control.get())       ? "button"
                           : dynamic_cast<DLSimulatedUIProgressView*>(control.get()) ? "progress"
                           : dynamic_cast<DLSimulatedUISlider*>(control.get())       ? "slider"
                           : dynamic_cast<DLSimulatedUITextField*>(control.get())    ? "text field"
                                                                                     : "other";
        // The string comparison accepts two null pointers as equal and a null against a text as
        // different, so the kinds without a control need no separate branch.
        EXPECT_STREQ(made, c.expected);
    }
    // An ordinary desk, or none, gives no control either.
    EXPECT_EQ(DLSimulatedControl::simulatedControlWithDesk(document->desks().front()), nullptr);
    EXPECT_EQ(DLSimulatedControl::simulatedControlWithDesk(nullptr), nullptr);
}

TEST_F(SimulatedControlTest, SizesLeaveTheTemplateMarginOut)
{
    const auto button = DLSimulatedControl::simulatedControlWithDesk(controlDesk(1));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->stateCanvas(QStringLiteral("Normal"))->size(), Size(136, 60));
    // Both dimensions lose 30 against the canvas above: 136 - 30 = 106 and 60 - 30 = 30. The
    // picture must have the reduced size too.
    EXPECT_EQ(button->size(), Size(106, 30));
    const auto image = button->stateImage(QStringLiteral("Normal"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), Size(106, 30));
    EXPECT_EQ(DLSimulatedControl::simulatedControlWithDesk(controlDesk(3))->size(), Size(150, 2));
    EXPECT_EQ(DLSimulatedControl::simulatedControlWithDesk(controlDesk(5))->size(), Size(150, 34));
    // A state the desk does not have gives nothing rather than a crash.
    EXPECT_EQ(button->stateSize(QStringLiteral("No Such State")), Size(0, 0));
    EXPECT_EQ(button->stateImage(QStringLiteral("No Such State")), nullptr);
}

TEST_F(SimulatedControlTest, ProgressFollowsTheDragWithinItsLimits)
{
    DLSimulatedUIProgressView progress(controlDesk(3));
    EXPECT_DOUBLE_EQ(progress.value(), 0.4);
    struct DragCase {
        double x;
        double value;
    };
    // The value is the pointer's position along the 150 wide track, held between 0.1 and 0.9: 75 /
    // 150 = 0.5, while 150 / 150 = 1 is lowered to 0.9. It depends on the position alone, since 75
    // gives 0.5 straight after a drag to -40.
    for (const DragCase& c : std::vector<DragCase>{{0, 0.1}, {-40, 0.1}, {75, 0.5}, {150, 0.9}, {1e9, 0.9}}) {
        SCOPED_TRACE(c.x);
        progress.mouseDragged(Point(c.x, 0));
        EXPECT_DOUBLE_EQ(progress.value(), c.value);
    }
    // NaN fails every ordered comparison and can slip through a plain clamp. Both checks below
    // would fail on a NaN value; which number within the limits results is left open.
    progress.mouseDragged(Point(std::nan(""), 0));
    EXPECT_GE(progress.value(), 0.1);
    EXPECT_LE(progress.value(), 0.9);
}

TEST_F(SimulatedControlTest, SliderMovesByTheDragAndTurnsBackAtOnce)
{
    DLSimulatedUISlider slider(controlDesk(5));
    slider.mouseDown(Point(60, 10));
    EXPECT_TRUE(slider.isHighlighted());
    // Unlike the progress view, the slider adds the distance moved: 135 - 60 = 75, 75 / 150 = 0.5,
    // and 0.4 + 0.5 = 0.9.
    slider.mouseDragged(Point(135, 10));
    EXPECT_DOUBLE_EQ(slider.value(), 0.9);
    // Held at the limit while the last point still follows the pointer...
    slider.mouseDragged(Point(200, 10));
    EXPECT_DOUBLE_EQ(slider.value(), 0.9);
    EXPECT_EQ(slider.lastMousePoint(), Point(200, 10));
    // ...so a drag back lowers the value at once.
    slider.mouseDragged(Point(185, 10));
    // Measured from the last point, 200, the drag goes back 15, or 15 / 150 = 0.1, giving 0.8. Had
    // the last point stayed at 135, the pointer would still count as being to its right and the
    // value would stay at 0.9. The tolerance absorbs rounding from the added steps.
    EXPECT_NEAR(slider.value(), 0.8, 1e-12);
    slider.mouseUp(Point(185, 10));
    EXPECT_FALSE(slider.isHighlighted());
}

TEST_F(SimulatedControlTest, SliderPartsMeetUnderTheThumb)
{
    // Tracks 150 × 2, thumb 34 wide, at the initial value.
    const auto g = DLSimulatedUISlider::geometryForValue(0.4, Size(150, 2), Size(150, 2), 34);
    // The split is at 0.4 × 150 = 60. This track runs from 2 to 58 and the other from 62 to 148,
    // which leaves 2 free at both ends and on both sides of the split.
    EXPECT_EQ(g.minimumTrack, Rect(2, 16, 56, 2));
    EXPECT_EQ(g.maximumTrack, Rect(62, 16, 86, 2));
    // The thumb is centred on the split: 60 - 34 / 2 = 43. It covers 43 to 77 and so hides the gap
    // between the tracks.
    EXPECT_EQ(g.thumbX, 43);
}

TEST_F(SimulatedControlTest, ButtonShowsHighlightedOnlyWhilePressedInside)
{
    auto tile = DLCatalogItem::catalogItemWithObject<DLControlCatalogItem>(controlDesk(1), QStringLiteral("Button"),
                                                                          Size(100, 100));
    ASSERT_TRUE(tile->simulatedControl());
    // The tile takes its width from the control and adds 20 to the control's height of 30; the 100
    // × 100 passed in does not decide the result.
    EXPECT_EQ(tile->size(), Size(106, 50));
    DLCatalogView catalog(Rect(0, 0, 400, 300));
    catalog.resize(400, 300);
    CatalogRecorder source;
    source.tiles = {tile};
    catalog.setDataSource(&source);
    catalog.reloadData();

    auto* button = dynamic_cast<DLSimulatedUIButton*>(tile->simulatedControl());
    ASSERT_TRUE(button);
    DLCatalogItemView* view = tile->view();
    auto at = [&](Point p) { return view->convertPointToView(p, nullptr); };
    // Cuts out the control's own 106 × 30 area, so whatever the tile draws in the 20 rows below
    // cannot affect the comparisons.
    auto picture = [&] { return view->renderedImage(1).copy(0, 0, 106, 30); };
    const QImage normal = picture();

    Event down = Event::mouse(EventType::LeftMouseDown, at(Point(50, 15)), 0, 1, &catalog);
    view->mouseDown(down); // not draggable: no press loop
    EXPECT_TRUE(tile->isSelected());
    EXPECT_TRUE(button->isPressed());
    const QImage highlighted = picture();
    EXPECT_NE(highlighted, normal);

    struct Step {
        Point where;
        bool pressed;
    };
    // x = 150 lies beyond the width of 106 and y = -5 beyond the top or bottom edge. Coming back
    // inside between the two shows that the pressed state is worked out anew on each drag and not
    // lost after the first exit.
    for (const Step& step : std::vector<Step>{{Point(150, 15), false}, {Point(50, 15), true}, {Point(50, -5), false}}) {
        SCOPED_TRACE(testing::Message() << step.where.x << ", " << step.where.y);
        Event dragged = Event::mouse(EventType::LeftMouseDragged, at(step.where), 0, 1, &catalog);
        view->mouseDragged(dragged);
        EXPECT_EQ(button->isPressed(), step.pressed);
        EXPECT_EQ(picture(), step.pressed ? highlighted : normal);
    }
    Event up = Event::mouse(EventType::LeftMouseUp, at(Point(50, 15)), 0, 1, &catalog);
    view->mouseUp(up);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(picture(), normal);
}

TEST_F(SimulatedControlTest, TilesOfKindsWithoutSimulationShowOnlyTheirCaption)
{
    auto tile = DLCatalogItem::catalogItemWithObject<DLControlCatalogItem>(controlDesk(4), QStringLiteral("Switch"),
                                                                          Size(100, 100));
    EXPECT_EQ(tile->simulatedControl(), nullptr);
    // With no control to measure, the size passed in is kept and 40 is added to its height.
    EXPECT_EQ(tile->size(), Size(100, 140));
    EXPECT_FALSE(tile->view()->renderedImage(1).isNull());
    Event dragged = Event::mouse(EventType::LeftMouseDragged, Point(5, 5), 0, 1, tile->view());
    // Nothing is asserted afterwards: the step passes if the view handles a drag while its tile
    // has no control.
    tile->view()->mouseDragged(dragged);
}

} // namespace
