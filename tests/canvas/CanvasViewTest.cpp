// The canvas view: zoom and fit, the conversions between view and desk, the
// canvases drawn in their background colours, the desk's menus on a right
// press and the canvas commands they run.

#include "CanvasViewHarness.h"
#include "app/DLAppDelegate.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLCanvasMenuItems.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "canvas/DLCanvasView.h"
#include "platform/Color.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Event.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/UiServices.h"
#include "render/DLRegionManager.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::Point;
using platform::Rect;

// Drives the harness's canvas view directly through its commands, conversions, menus and mouse
// handlers, then reads the outcome from the desk, the undo manager, the rendered pixels or the
// view's tile caches. The fixtures share one document, desk and view, built anew for each test.
// Nothing here sets followsDocument, so the view hears of added or deleted canvases only where a
// test calls an adapt method. Undo groups stay open until a test closes them or a scripted user
// event ends. Zoom animations stand still until finishAnimation moves their clock.
class CanvasViewTest : public CanvasViewHarness {
protected:
    // A press at a point of the view's space (y up).
    platform::ui::Event pressAt(Point point, platform::ui::EventType type = platform::ui::EventType::RightMouseDown)
    {
        return mouseAt(type, point);
    }
};

TEST_F(CanvasViewTest, ZoomToFitCentresTheDeskAtAPowerOfTwo)
{
    const Rect bounds = desk->bounds();
    ASSERT_GT(bounds.width(), 0);
    view->zoomToFitDesk();
    // The tighter axis decides: a desk of 1200 × 600 gives min(0.667, 1), which goes down to 0.5.
    // Rounding up instead would break the two size checks below.
    const double expected = DLCanvasView::bestZoomForZoom(std::min(800 / bounds.width(), 600 / bounds.height()));
    EXPECT_DOUBLE_EQ(view->zoom(), expected);
    const Rect shown = view->viewRectForDeskRect(bounds);
    const Rect visible = view->visibleRect();
    EXPECT_LE(shown.width(), visible.width());
    EXPECT_LE(shown.height(), visible.height());
    // Up to the rounding of the scroll position to whole points.
    EXPECT_NEAR(shown.midX(), visible.midX(), 1);
    EXPECT_NEAR(shown.midY(), visible.midY(), 1);
    // The conversions are each other's inverse.
    const Point p{123.5, 77.25};
    // The round trip starts from fractions, so a conversion that rounded to whole points would
    // miss the 1e-9 tolerance. Only the scroll position may be rounded.
    const Point back = view->deskPointForViewPoint(view->viewPointForDeskPoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-9);
    EXPECT_NEAR(back.y, p.y, 1e-9);
}

TEST_F(CanvasViewTest, ZoomToFitLeavesAnEmptyDeskAlone)
{
    auto empty = std::make_shared<DLDesk>();
    empty->setDocument(document);
    view->setDesk(empty);
    // Set before the fit, so a fit that went ahead with empty bounds would have to land on exactly
    // 2 to go unnoticed.
    view->setZoom(2);
    view->zoomToFitDesk();
    EXPECT_DOUBLE_EQ(view->zoom(), 2);
}

TEST_F(CanvasViewTest, ZoomStepsStayWithinTheLimits)
{
    struct Case {
        double start;
        void (DLCanvasView::*command)();
        double expected;
    };
    // At either limit the step must leave the zoom where it is. The start of 100 lies past the
    // maximum, and zoomActual has to reach 1 from there as well.
    for (const Case& c : {Case{1, &DLCanvasView::zoomIn, 2}, Case{1, &DLCanvasView::zoomOut, 0.5},
                          Case{DLCanvasView::kMaximumZoom, &DLCanvasView::zoomIn, DLCanvasView::kMaximumZoom},
                          Case{DLCanvasView::kMinimumZoom, &DLCanvasView::zoomOut, DLCanvasView::kMinimumZoom},
                          Case{5, &DLCanvasView::zoomActual, 1}, Case{100, &DLCanvasView::zoomActual, 1}}) {
        view->setZoom(c.start);
        (view->*c.command)();
        // The commands animate; the animation is taken to its end.
        finishAnimation();
        EXPECT_DOUBLE_EQ(view->zoom(), c.expected) << c.start;
    }
    // The zoom is the desk's: another view of the desk shows it too.
    view->setZoom(4);
    EXPECT_DOUBLE_EQ(document->viewSettingsForDesk(desk)->zoom(), 4);
}

TEST_F(CanvasViewTest, DrawsTheCanvasInItsBackgroundColourOnTheDesk)
{
    firstCanvas()->setBackgroundColor(platform::Color::colorWithSRGBRed(1, 0, 0));
    view->zoomToFitDesk();
    const QImage image = view->renderedImage(1);
    const Rect shown = view->viewRectForDeskRect(firstCanvas()->bounds());
    // View points have y up and may be scrolled, while image rows count down from the top, so each
    // point goes through the widget's coordinates. Rendering at scale 1 keeps one pixel per widget
    // point.
    auto pixelAt = [&](Point p) { return QColor(image.pixel(view->widgetPointForPoint(p).toPoint())); };
    EXPECT_EQ(pixelAt(Point{shown.midX(), shown.midY()}), QColor(255, 0, 0));
    // From here to the end of the test this colour hides the fixture's desk member of the same
    // name.
    const QColor desk = pixelAt(inVisible(Point{5, 5}));
    EXPECT_NE(desk, QColor(255, 0, 0));
    EXPECT_NE(desk, QColor(Qt::white));
}

TEST_F(CanvasViewTest, ModelRectCountsFromTheCanvasLowerLeftCorner)
{
    view->setZoom(2);
    const auto canvas = firstCanvas();
    // At zoom 2 the 10 × 10 desk square covers 20 × 20 view points. Getting back to (0, 0) and a
    // width of 10 takes both the division by the zoom and the subtraction of the canvas position.
    const Rect viewRect = view->viewRectForDeskRect(Rect(canvas->position(), platform::Size{10, 10}));
    const Rect model = view->modelRectForViewRect(viewRect, canvas.get());
    EXPECT_NEAR(model.origin.x, 0, 1e-9);
    EXPECT_NEAR(model.origin.y, 0, 1e-9);
    EXPECT_NEAR(model.width(), 10, 1e-9);
}

TEST_F(CanvasViewTest, RightPressOnEmptySpaceOffersNewCanvasesThatAddOne)
{
    view->zoomToFitDesk();
    // The fit centres the desk, so a point 3 in from the visible corner is taken to lie beside the
    // canvas. The menu is asked for directly and never pops up.
    const auto menu = view->menuForEvent(pressAt(inVisible(Point{3, 3})));
    ASSERT_TRUE(menu);
    const auto add = menu->itemWithTitle(QStringLiteral("Add New Canvas"));
    ASSERT_TRUE(add && add->submenu());
    const auto first = add->submenu()->itemAtIndex(0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->performAction());
    ASSERT_EQ(desk->canvases().size(), 2u);
    const auto added = desk->canvases().back();
    EXPECT_EQ(desk->singleSelectedCanvas(), added);
    // One change: one undo step takes the canvas away again.
    document->undoManager().endAutomaticGrouping();
    // The menu command ran outside a user event scope, so its group had to be closed by hand
    // first.
    document->undoManager().undo();
    EXPECT_EQ(desk->canvases().size(), 1u);
}

TEST_F(CanvasViewTest, RightPressMenusDependOnWhatIsUnderThePointer)
{
    view->zoomToFitDesk();
    const Rect shown = view->viewRectForDeskRect(firstCanvas()->bounds());
    EXPECT_FALSE(view->menuForEvent(pressAt(Point{shown.midX(), shown.midY()}))) << "over a canvas";
    // Several selected canvases: the alignment menu, wherever the press is.
    auto second = DLCanvas::canvasWithDesk(desk);
    second->setPosition(Point{400, 0});
    desk->addCanvas(second);
    DLDesk::CanvasSet both;
    both.insert(firstCanvas());
    both.insert(second);
    desk->setSelectedCanvases(both);
    // The same spot offers new canvases when fewer are selected, so the selection takes precedence
    // over what lies under the pointer.
    const auto align = view->menuForEvent(pressAt(inVisible(Point{3, 3})));
    ASSERT_TRUE(align);
    EXPECT_GT(align->numberOfItems(), 0);
    EXPECT_EQ(align->itemAtIndex(0)->actionName(), QStringLiteral("alignCanvases:"));
}

TEST_F(CanvasViewTest, AControlDeskRefusesNewCanvases)
{
    document->addNewDeskForControl(1);
    // Adding the control desk also selects it in the document, but the view keeps its old desk
    // until setDesk is called.
    const auto control = document->selectedDesk();
    view->setDesk(control);
    const size_t before = control->canvases().size();
    // The command takes the new canvas's size from the menu item that sends it. An ordinary 50 ×
    // 50 leaves the kind of desk as the reason for the refusal.
    DLMenuItemCanvasSize item;
    item.setCanvasWidth(50);
    item.setCanvasHeight(50);
    view->addNewCanvas(item);
    EXPECT_EQ(control->canvases().size(), before);
    EXPECT_FALSE(view->menuForEvent(pressAt(inVisible(Point{3, 3}))));
}

TEST_F(CanvasViewTest, DeletingCanvasesAsksAndKeepsAtLeastOne)
{
    // Hides the fixture's presenter of the same name, and the scope below puts this one in its
    // place for the rest of the test, so the request counts start from zero.
    auto sheets = std::make_shared<platform::ui::ScriptedSheetPresenter>();
    platform::ui::UiServicesScope scope({sheets, nullptr, nullptr});
    auto beeper = std::make_shared<platform::Beeper>();
    platform::ServicesScope services({nullptr, nullptr, nullptr, nullptr, beeper, nullptr});

    view->deleteCanvases({firstCanvas()});
    EXPECT_EQ(beeper->beepCount(), 1) << "the only canvas stays";
    EXPECT_TRUE(sheets->requests().empty());

    auto second = DLCanvas::canvasWithDesk(desk);
    desk->addCanvas(second);
    // Closes the group holding the added canvas, so that the deletion gets its own and the action
    // name read at the end is the deletion's.
    document->undoManager().endAutomaticGrouping();
    // The answer is scripted before the call because the sheet is answered while deleteCanvases
    // runs. The second button cancels, the first deletes.
    sheets->scriptResponses({platform::ui::ModalResponseCode::AlertSecondButton});
    view->deleteCanvases({second});
    EXPECT_EQ(desk->canvases().size(), 2u) << "cancelled";
    sheets->scriptResponses({platform::ui::ModalResponseCode::AlertFirstButton});
    view->deleteCanvases({second});
    // The cancelled and the confirmed deletion each asked once; the refused one only beeped.
    ASSERT_EQ(sheets->requests().size(), 2u);
    EXPECT_EQ(sheets->requests().back().messageText, QStringLiteral("Delete Canvas?"));
    EXPECT_EQ(desk->canvases().size(), 1u);
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Delete Canvas"));
}

TEST_F(CanvasViewTest, APressSelectsTheCanvasUnderIt)
{
    auto second = DLCanvas::canvasWithDesk(desk);
    // Placed 20 points right of everything on the desk, so the two canvases can't overlap and the
    // press has one possible target. The fit comes afterwards to bring both into view.
    second->setPosition(Point{desk->bounds().maxX() + 20, desk->bounds().minY()});
    desk->addCanvas(second);
    view->zoomToFitDesk();
    const Rect shown = view->viewRectForDeskRect(second->bounds());
    // The view reads the pointer live rather than from the event, so it has to be in place before
    // mouseDown.
    pointAt(Point{shown.midX(), shown.midY()});
    // The press reaches a rubber band, which follows the mouse to the release.
    platform::ui::EventScript release;
    // The release must be queued before the press, since mouseDown runs the tracking loop itself
    // and returns only once the loop has its mouse-up.
    release.append(pressAt(Point{shown.midX(), shown.midY()}, platform::ui::EventType::LeftMouseUp));
    auto press = pressAt(Point{shown.midX(), shown.midY()}, platform::ui::EventType::LeftMouseDown);
    view->mouseDown(press);
    EXPECT_EQ(view->mouseDownCount(), 1);
    EXPECT_EQ(desk->singleSelectedCanvas(), second);
}

} // namespace

namespace {

// A view on a screen whose scale factor the test chooses.
class ScaledCanvasView : public DLCanvasView {
public:
    using DLCanvasView::DLCanvasView;
    double backingScaleFactor() const override { return scale; }
    // Changing this alone doesn't update the caches; the tests follow it with
    // windowDidChangeBackingProperties.
    double scale = 1;
};

class CanvasTileCacheTest : public CanvasViewHarness {
protected:
    DLCanvasView* makeView() override { return scaled = new ScaledCanvasView(platform::Rect(0, 0, 800, 600)); }
    DLRegionManager* cacheOf(const std::shared_ptr<DLCanvas>& canvas) const
    {
        return view->regionManagerForCanvas(*canvas);
    }
    // The same object as the harness's view, kept under its own type so that a test can set the
    // scale.
    ScaledCanvasView* scaled = nullptr;
};

TEST_F(CanvasTileCacheTest, EveryCanvasOfTheDeskHasOneCacheFedByTheView)
{
    ASSERT_EQ(view->canvasRegionManagers().size(), 1u);
    auto* first = cacheOf(firstCanvas());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->canvas(), firstCanvas());
    EXPECT_EQ(first->displayMode(), document->displayMode());
    EXPECT_EQ(first->textureStore(), store) << "the view's store keeps the tiles";

    const auto second = addCanvas(Rect(500, 0, 100, 100));
    view->adaptToNewCanvases();
    ASSERT_EQ(view->canvasRegionManagers().size(), 2u);
    // Compares addresses: a cache that was rebuilt for the same canvas would fail here.
    EXPECT_EQ(cacheOf(firstCanvas()), first) << "an existing cache stays";
    DLDesk::CanvasSet gone;
    gone.insert(firstCanvas());
    // After this canvas and its cache go, `first` may dangle, so later checks look caches up by
    // canvas.
    desk->deleteCanvases(gone);
    view->adaptToNewCanvases();
    ASSERT_EQ(view->canvasRegionManagers().size(), 1u);
    EXPECT_TRUE(cacheOf(second));

    // Two different modes in turn, so that a cache stuck at its initial mode can't pass both
    // checks.
    view->setDisplayMode(0);
    EXPECT_EQ(cacheOf(second)->displayMode(), 0);
    view->setDisplayMode(3);
    EXPECT_EQ(cacheOf(second)->displayMode(), 3);
}

TEST_F(CanvasTileCacheTest, CachesCountDevicePixelsAtTheTargetZoom)
{
    struct Case {
        double scale;
        double targetZoom;
        double cacheZoom;
    };
    // The cache zoom is the scale factor times the target zoom: 2 × 2 = 4 and 2 × 0.25 = 0.5. A
    // target of 100 is held to the maximum.
    for (const Case& c : {Case{1, 2, 2}, Case{2, 2, 4}, Case{2, 0.25, 0.5}, Case{1, 100, DLCanvasView::kMaximumZoom}}) {
        scaled->scale = c.scale;
        view->windowDidChangeBackingProperties();
        view->setTargetZoom(c.targetZoom);
        EXPECT_DOUBLE_EQ(cacheOf(firstCanvas())->zoom(), c.cacheZoom) << c.scale << " × " << c.targetZoom;
    }
    // Another screen: the caches get the new scale at once.
    view->setTargetZoom(1);
    scaled->scale = 1;
    view->windowDidChangeBackingProperties();
    EXPECT_DOUBLE_EQ(cacheOf(firstCanvas())->zoom(), 1);
    scaled->scale = 2;
    view->windowDidChangeBackingProperties();
    // No new target zoom was set in between: the change of screen alone takes the cache from 1 × 1
    // to 1 × 2.
    EXPECT_DOUBLE_EQ(cacheOf(firstCanvas())->zoom(), 2);
    // A new canvas's cache starts at the same zoom.
    const auto added = addCanvas(Rect(500, 0, 100, 100));
    view->adaptToNewCanvases();
    EXPECT_DOUBLE_EQ(cacheOf(added)->zoom(), 2);
}

using CanvasHarnessTest = CanvasViewHarness;

TEST_F(CanvasHarnessTest, AScriptedPressIsOneUndoStep)
{
    const auto second = addCanvas(Rect(firstCanvas()->bounds().maxX() + 20, 0, 100, 100));
    // The other canvas starts out selected, so the press really changes the selection and leaves
    // something to undo.
    desk->setSingleSelectedCanvas(firstCanvas());
    view->adaptToCanvasResize();
    view->zoomToFitDesk();
    document->undoManager().endAutomaticGrouping();
    // Drops the steps the setup recorded; otherwise canUndo would still be true after the press is
    // undone.
    document->undoManager().removeAllActions();

    const Rect shown = view->viewRectForDeskRect(second->bounds());
    const Point middle{shown.midX(), shown.midY()};
    // Drags one point aside and back before the release. The whole gesture runs in one user event
    // scope, which closes the undo group, so no endAutomaticGrouping is needed before the undo.
    pressDragRelease({middle, Point{middle.x + 1, middle.y}, middle});
    EXPECT_EQ(desk->singleSelectedCanvas(), second);
    EXPECT_EQ(view->mouseDownCount(), 1);
    ASSERT_TRUE(document->undoManager().canUndo());
    document->undoManager().undo();
    EXPECT_FALSE(document->undoManager().canUndo()) << "the press was one step";
}

} // namespace
