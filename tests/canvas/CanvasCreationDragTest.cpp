// The creation and selection drags as a user runs them: a press, scripted
// drags (and modifier changes), the release, through the view's dispatch.
// What is checked: the shapes and sizes made, the undo steps and change
// notifications each drag leaves, and the selections of the rubber bands.

#include "CanvasViewHarness.h"

#include "canvas/DLCanvasViewTransformers.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLFont.h"
#include "model/library/DLNullItem.h"
#include "model/paths/DLPath.h"

#include <cmath>
#include <functional>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::ui::Event;
using platform::ui::EventType;
namespace DragModifier = platform::ModifierFlag;

namespace {

// Lets a test start one drag directly, without the press's dispatch.
class DragEntryCanvasView : public DLCanvasView {
public:
    using DLCanvasView::DLCanvasView;
    using DLCanvasView::selectByDragging;
    using DLCanvasView::selectCanvasesByDragging;
    using DLCanvasView::createCanvasByDragging;
};

} // namespace

class CanvasCreationDragTest : public CanvasViewHarness {
protected:
    DLCanvasView* makeView() override { return entries = new DragEntryCanvasView(Rect(0, 0, 800, 600)); }
    void SetUp() override
    {
        followsDocument = true;
        CanvasViewHarness::SetUp();
        canvas = firstCanvas();
        canvas->setSize(Size{300, 300});
        canvas->setIsFlipped(false);
        // The drawing origin at the lower left corner: group space is canvas space.
        canvas->setOrigin(Point{0, 0});
        rect = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
        canvas->rootGroup()->addGraphic(rect);
        rect->setAnchorX(20);
        rect->setAnchorY(20);
        rect->setX(0);
        rect->setY(0);
        rect->setWidth(40);
        rect->setHeight(40);
        canvas->setSelection({});
        desk->setSingleSelectedCanvas(canvas);
        view->setZoom(1);
        view->adaptToCanvasResize();
        view->focusOnCanvas(canvas, 0);
        finishAnimation();
        view->refresh();
        document->undoManager().removeAllActions();
        NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                           [this](const NRVNotification&) { ++changes; });
    }
    void TearDown() override
    {
        DLDocument::setUsageEventSender({});
        CanvasViewHarness::TearDown();
    }

    // One step of a drag: the pointer moved there, or only the keys changed.
    struct Step {
        Point point;
        quint64 modifiers = 0;
        bool keysOnly = false;
    };
    // Press at `from` with the keys, the steps, the release where the last
    // step left the pointer: one user event. Counts the notifications.
    void drag(Point from, const std::vector<Step>& steps, quint64 modifiers = 0,
              const std::function<void(Event&, Point)>& entry = {})
    {
        platform::ui::EventScript script;
        Point last = from;
        quint64 keys = modifiers;
        for (const Step& step : steps) {
            keys = step.modifiers;
            if (step.keysOnly) {
                script.append(Event::flagsChanged(step.modifiers, view));
            } else {
                last = step.point;
                script.append(mouseAt(EventType::LeftMouseDragged, step.point, step.modifiers));
            }
        }
        script.append(mouseAt(EventType::LeftMouseUp, last, keys));
        changes = 0;
        platform::ui::UserEventScope scope;
        pointAt(from, modifiers);
        auto press = mouseAt(EventType::LeftMouseDown, from, modifiers);
        if (entry)
            entry(press, from);
        else
            view->mouseDown(press);
        EXPECT_TRUE(script.isEmpty());
    }
    Point viewPointOf(Point modelPoint) const { return view->viewPointForModelPoint(modelPoint, canvas.get()); }
    // A graphic's rect in view space (y up), standardised.
    Rect viewRectOf(const DLGraphic& graphic) const
    {
        return view->viewRectForModelRect(graphic.rectInCanvasSpace(), canvas.get()).standardized();
    }
    // The graphic the last creation added on top of the root group.
    std::shared_ptr<DLGraphic> newest() const { return canvas->rootGroup()->shapesAndGroups().back(); }
    int undoSteps() const { return document->undoManager().undoStepCount(); }

    DragEntryCanvasView* entries = nullptr;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLRoundedRectangle> rect;
    int changes = 0;

private:
    NRVObserver m_observer;
};

TEST_F(CanvasCreationDragTest, AClickMakesTheDefaultShapeCentredOrTheTextBoxBesideIt)
{
    struct Case {
        const char* what;
        qint64 tool;
        quint64 target;
        bool flipped;
        Size size;
        // The lower left corner's offset from the click (view space, y up).
        Point corner;
    } cases[] = {
        {"rectangle", DLCanvasView::ToolRectangle, DLDocument::TargetOSXObjectiveC, false, {50, 50}, {-25, -25}},
        {"rectangle, flipped", DLCanvasView::ToolRectangle, DLDocument::TargetOSXObjectiveC, true, {50, 50},
         {-25, -25}},
        {"oval for iOS", DLCanvasView::ToolOval, DLDocument::TargetIOSSwift, false, {50, 50}, {-25, -25}},
        {"text for macOS", DLCanvasView::ToolText, DLDocument::TargetOSXSwift, false, {96, 22}, {-25, -25}},
        {"text for iOS", DLCanvasView::ToolText, DLDocument::TargetIOSObjectiveC, false, {108, 21}, {-25, -25}},
        {"text for SVG", DLCanvasView::ToolText, DLDocument::TargetSVG, false, {50, 50}, {-25, -25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        document->setOperatingSystem(c.target);
        canvas->setIsFlipped(c.flipped);
        view->setTool(c.tool);
        document->undoManager().removeAllActions();
        std::vector<QString> events;
        DLDocument::setUsageEventSender([&](const QString& name, const platform::ValueDictionary& data) {
            events.push_back(name + QLatin1Char(' ') + data.value(QStringLiteral("shape")).toString());
        });
        const Point click = viewPointOf(Point{150, 150});
        drag(click, {});
        const auto made = std::dynamic_pointer_cast<DLRectangularGraphic>(newest());
        ASSERT_TRUE(made);
        EXPECT_EQ(canvas->selection(), DLCanvas::GraphicSet{made});
        EXPECT_DOUBLE_EQ(made->width(), c.size.width);
        EXPECT_DOUBLE_EQ(made->height(), c.size.height);
        const Rect shown = viewRectOf(*made);
        // Within the stroke's pixel alignment of the click.
        EXPECT_NEAR(shown.minX() - click.x, c.corner.x, 1);
        EXPECT_NEAR(shown.minY() - click.y, c.corner.y, 1);
        EXPECT_EQ(undoSteps(), 1);
        EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Create %1").arg(made->name()));
        EXPECT_EQ(view->tool(), DLCanvasView::ToolSelect);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events.front(), QStringLiteral("create_shape ") + made->className());
        // Undone, nothing of it is left.
        document->undoManager().undo();
        EXPECT_NE(newest(), made);
        EXPECT_FALSE(view->isCreatingGraphics());
        EXPECT_FALSE(view->isModifyingGraphics());
    }
}

TEST_F(CanvasCreationDragTest, ANewTextCarriesTheTextDefaultsOfTheTarget)
{
    struct Case {
        quint64 target;
        std::shared_ptr<DLFont> font;
        double size;
    } cases[] = {
        {DLDocument::TargetOSXObjectiveC, DLFont::osxSystemFont(), 13},
        {DLDocument::TargetIOSSwift, DLFont::iosSystemFont(), 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        document->setOperatingSystem(c.target);
        // No template graphic: a selected text would lend its own style.
        canvas->setSelection({});
        view->setTool(DLCanvasView::ToolText);
        drag(viewPointOf(Point{150, 150}), {});
        auto text = std::dynamic_pointer_cast<DLPathGraphic>(newest());
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), QStringLiteral("Hello, World!"));
        EXPECT_EQ(text->font(), c.font);
        EXPECT_DOUBLE_EQ(text->fontSize(), c.size);
        EXPECT_TRUE(text->fill()->isNull());
        EXPECT_TRUE(text->strokeColor()->isNull());
        EXPECT_EQ(text->horizontalAlignment(), 0u);
        EXPECT_EQ(text->verticalAlignment(), 1);
        EXPECT_TRUE(text->name().startsWith(QStringLiteral("Text")));
    }
}

TEST_F(CanvasCreationDragTest, ADragIsOneUndoStepWithOneNotificationPerPass)
{
    view->setTool(DLCanvasView::ToolRectangle);
    const Point start = viewPointOf(Point{100, 100});
    // Drawn 60 × 30, then Shift alone squares it where it is.
    drag(start, {{Point{start.x + 30, start.y + 10}}, {Point{start.x + 60, start.y + 30}},
                 {Point{start.x + 60, start.y + 30}, DragModifier::Shift, true}});
    const auto made = std::dynamic_pointer_cast<DLRectangularGraphic>(newest());
    ASSERT_TRUE(made);
    EXPECT_DOUBLE_EQ(made->width(), 30);
    EXPECT_DOUBLE_EQ(made->height(), 30);
    // The creation bracket, then one per pass.
    EXPECT_EQ(changes, 1 + 3);
    EXPECT_EQ(undoSteps(), 1);
    document->undoManager().undo();
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);

    // Shift held all along: a square from the start.
    view->setTool(DLCanvasView::ToolRectangle);
    drag(start, {{Point{start.x + 40, start.y + 70}, DragModifier::Shift}}, DragModifier::Shift);
    const auto square = std::dynamic_pointer_cast<DLRectangularGraphic>(newest());
    EXPECT_DOUBLE_EQ(square->width(), square->height());
    EXPECT_DOUBLE_EQ(square->height(), 70);
}

TEST_F(CanvasCreationDragTest, OutAndBackToThePressIsAClick)
{
    view->setTool(DLCanvasView::ToolOval);
    const Point start = viewPointOf(Point{100, 100});
    drag(start, {{Point{start.x + 40, start.y + 40}}, {start}});
    const auto made = std::dynamic_pointer_cast<DLOval>(newest());
    ASSERT_TRUE(made);
    EXPECT_DOUBLE_EQ(made->width(), 50);
    EXPECT_DOUBLE_EQ(made->height(), 50);
}

TEST_F(CanvasCreationDragTest, APenPressKeepsTheEditToolAndItsOnePointUnresized)
{
    view->setTool(DLCanvasView::ToolPen);
    drag(viewPointOf(Point{100, 100}), {});
    const auto bezier = std::dynamic_pointer_cast<DLBezier>(newest());
    ASSERT_TRUE(bezier);
    EXPECT_EQ(view->tool(), DLCanvasView::ToolEdit);
    EXPECT_EQ(view->editedBezier(), bezier);
    EXPECT_TRUE(bezier->isBeingEdited());
    EXPECT_EQ(bezier->path()->numberOfPathPointsInAllContours(), 1);
    EXPECT_EQ(undoSteps(), 1);

    // Another tool then: the click is taken back, and nothing is left to redo.
    view->setTool(DLCanvasView::ToolSelect);
    EXPECT_FALSE(bezier->group());
    EXPECT_FALSE(view->editedBezier());
    EXPECT_FALSE(document->undoManager().canRedo());
    EXPECT_FALSE(document->undoManager().canUndo());
}

TEST_F(CanvasCreationDragTest, ALeftOnePointBezierNeverUndoesAnUnrelatedChange)
{
    // A change to keep, then a pen click, then another change that is the
    // last step when the pen's Bézier is left.
    {
        platform::ui::UserEventScope scope;
        rect->setName(QStringLiteral("Kept"));
    }
    view->setTool(DLCanvasView::ToolPen);
    drag(viewPointOf(Point{200, 200}), {});
    const auto pen = std::dynamic_pointer_cast<DLBezier>(newest());
    ASSERT_TRUE(pen);
    {
        platform::ui::UserEventScope scope;
        canvas->setName(QStringLiteral("Renamed"));
    }
    view->setTool(DLCanvasView::ToolSelect);
    EXPECT_FALSE(pen->group());
    EXPECT_EQ(canvas->name(), QStringLiteral("Renamed"));
    EXPECT_EQ(rect->name(), QStringLiteral("Kept"));

    // A one-point Bézier read from a file: leaving it deletes it as a step
    // of its own; what came before stays undoable.
    auto lone = DLGraphic::graphicWithCanvas<DLBezier>(canvas);
    canvas->rootGroup()->addGraphic(lone);
    lone->setPath(DLPath::pathStartingInPoint({0, 0}, {0, 0}));
    ASSERT_EQ(lone->path()->numberOfPathPointsInAllContours(), 1);
    document->undoManager().removeAllActions();
    {
        platform::ui::UserEventScope scope;
        rect->setName(QStringLiteral("Second"));
    }
    canvas->setSelection({lone});
    view->setTool(DLCanvasView::ToolEdit);
    ASSERT_EQ(view->editedBezier(), lone);
    view->setTool(DLCanvasView::ToolSelect);
    EXPECT_FALSE(lone->group());
    EXPECT_EQ(rect->name(), QStringLiteral("Second"));
    document->undoManager().undo();
    EXPECT_TRUE(lone->group());
    EXPECT_EQ(rect->name(), QStringLiteral("Second"));
    document->undoManager().undo();
    EXPECT_EQ(rect->name(), QStringLiteral("Kept"));
}

TEST_F(CanvasCreationDragTest, ACanvasClickTakesTheTargetsSizeOneUnitLeftOfTheClick)
{
    struct Case {
        quint64 target;
        Size size;
    } cases[] = {
        {DLDocument::TargetOSXObjectiveC, {64, 64}},
        {DLDocument::TargetOSXSwift, {64, 64}},
        {DLDocument::TargetIOSSwift, {50, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        document->setOperatingSystem(c.target);
        document->undoManager().removeAllActions();
        view->setTool(DLCanvasView::ToolCanvas);
        const Point click = view->viewPointForModelPoint(Point{canvas->bounds().maxX() + 100.4, 50.2});
        // Started directly: the press's own change of the canvas selection
        // is not the drag's.
        drag(click, {}, 0, [this](Event& event, Point point) { entries->createCanvasByDragging(event, point); });
        const auto made = desk->canvases().back();
        ASSERT_NE(made, canvas);
        EXPECT_EQ(made->size(), c.size);
        const Point desked = view->modelPointForViewPoint(click);
        EXPECT_EQ(made->position(), (Point{std::round(desked.x - 1), std::round(desked.y)}));
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(undoSteps(), 1);
        EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Create %1").arg(made->name()));
        document->undoManager().undo();
        EXPECT_EQ(desk->canvases().back(), canvas);
    }
}

TEST_F(CanvasCreationDragTest, ACanvasDrawnLeftOfTheDeskKeepsThePictureStill)
{
    view->setTool(DLCanvasView::ToolCanvas);
    const auto widgetPointOfCorner = [&] {
        return view->widgetPointForPoint(view->viewPointForModelPoint(canvas->bounds().origin));
    };
    const QPointF before = widgetPointOfCorner();
    const Point from = view->viewPointForModelPoint(Point{canvas->bounds().minX() - 40, 100});
    drag(from, {{Point{from.x - 100, from.y - 60}}});
    const auto made = desk->canvases().back();
    ASSERT_NE(made, canvas);
    EXPECT_LT(made->bounds().minX(), canvas->bounds().minX());
    // Spanning from one unit left of the press (and, as the canvas spans
    // its corners, one above it) to the release.
    EXPECT_EQ(made->size(), (Size{99, 61}));
    // The desk grew leftwards and downwards; the old canvas did not move on screen.
    const QPointF after = widgetPointOfCorner();
    EXPECT_NEAR(after.x(), before.x(), 1);
    EXPECT_NEAR(after.y(), before.y(), 1);
}

TEST_F(CanvasCreationDragTest, TheGraphicsBandSelectsWhatItCrossesAndTogglesOnlyWithShiftAtThePress)
{
    const Point empty = viewPointOf(Point{250, 250});
    const Point across = viewPointOf(Point{10, 10});
    const Point beside = viewPointOf(Point{200, 200});
    struct Case {
        const char* what;
        bool selectedBefore;
        quint64 atPress;
        quint64 whileDragging;
        Point to;
        bool selectedAfter;
        int changes;
    } cases[] = {
        {"a band over nothing changes nothing", false, 0, 0, beside, false, 0},
        {"a band across selects", false, 0, 0, across, true, 1},
        {"Shift at the press toggles a selected graphic out", true, DragModifier::Shift, DragModifier::Shift, across,
         false, 1},
        {"Shift after the start does not toggle", true, 0, DragModifier::Shift, across, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        canvas->setSelection(c.selectedBefore ? DLCanvas::GraphicSet{rect} : DLCanvas::GraphicSet{});
        document->undoManager().removeAllActions();
        // Started directly: a Shift press on empty canvas space toggles the
        // canvas instead.
        drag(empty, {{Point{(empty.x + c.to.x) / 2, (empty.y + c.to.y) / 2}, c.whileDragging}, {c.to, c.whileDragging}},
             c.atPress, [this](Event& event, Point point) { entries->selectByDragging(event, point); });
        EXPECT_EQ(canvas->selection().contains(rect), c.selectedAfter);
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(undoSteps(), c.changes > 0 ? 1 : 0);
        EXPECT_EQ(view->selectionRect(), Rect());
    }
}

TEST_F(CanvasCreationDragTest, TheCanvasBandNeedsAreaAndFollowsShiftThroughout)
{
    auto second = addCanvas(Rect(canvas->bounds().maxX() + 50, canvas->bounds().minY(), 100, 100));
    view->adaptToCanvasResize();
    view->refresh();
    const Rect firstBounds = canvas->bounds();
    const Point outside = view->viewPointForModelPoint(Point{firstBounds.minX() - 30, firstBounds.minY() - 30});
    // Up to the first canvas's left edge exactly: touching is no hit.
    const Point onEdge = view->viewPointForModelPoint(Point{firstBounds.minX(), firstBounds.minY() + 50});
    const Point into = view->viewPointForModelPoint(Point{firstBounds.minX() + 10, firstBounds.minY() + 50});

    // Started directly: the press's own canvas selection is not the band's
    // (and a Shift press on empty desk toggles a canvas instead).
    const auto band = [this](Event& event, Point point) { entries->selectCanvasesByDragging(event, point); };
    desk->setSelectedCanvases({});
    drag(outside, {{onEdge}}, 0, band);
    EXPECT_TRUE(desk->selectedCanvases().empty());
    EXPECT_EQ(changes, 0);

    drag(outside, {{into}}, 0, band);
    EXPECT_EQ(desk->selectedCanvases(), DLDesk::CanvasSet{canvas});

    // Shift is read on every pass: held, the band toggles against what was
    // selected at the press; released, it selects what it covers alone.
    desk->setSelectedCanvases({second, canvas});
    drag(outside, {{into}, {into, DragModifier::Shift}}, DragModifier::Shift, band);
    EXPECT_EQ(desk->selectedCanvases(), DLDesk::CanvasSet{second});
    desk->setSelectedCanvases({second, canvas});
    drag(outside, {{into, DragModifier::Shift}, {into}}, DragModifier::Shift, band);
    EXPECT_EQ(desk->selectedCanvases(), DLDesk::CanvasSet{canvas});
}

TEST_F(CanvasCreationDragTest, TheEditToolBandSelectsPointsAndAClickBesideEndsEditing)
{
    auto bezier = DLGraphic::graphicWithCanvas<DLBezier>(canvas);
    canvas->rootGroup()->addGraphic(bezier);
    bezier->setPath(DLPath::pathFromBezierPath([] {
        platform::BezierPath p;
        p.moveToPoint(Point{150, 150});
        p.lineToPoint(Point{250, 150});
        p.lineToPoint(Point{250, 250});
        return p;
    }()));
    canvas->setSelection({bezier});
    view->setTool(DLCanvasView::ToolEdit);
    ASSERT_EQ(view->editedBezier(), bezier);

    // A band round the two right points.
    drag(viewPointOf(Point{230, 130}), {{viewPointOf(Point{270, 270})}});
    EXPECT_EQ(bezier->selection().size(), 2u);
    EXPECT_EQ(view->tool(), DLCanvasView::ToolEdit);

    // A click on the rectangle beside it: editing ends, the rectangle is selected.
    drag(viewPointOf(Point{40, 40}), {});
    EXPECT_EQ(view->tool(), DLCanvasView::ToolSelect);
    EXPECT_FALSE(view->editedBezier());
    EXPECT_EQ(canvas->selection(), DLCanvas::GraphicSet{rect});
}

TEST_F(CanvasCreationDragTest, ADrawnRectangleGivenAHeightBelowItsMinimumKeepsItsPlace)
{
    // Drawn with the tool, a rectangle keeps its origin at its top left
    // corner, moved in proportion when the inspector sets the height. On a
    // y-down canvas a height of 0, limited to 1, moved it up by one unit
    // at every such edit.
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "y down" : "y up");
        canvas->setIsFlipped(flipped);
        view->setTool(DLCanvasView::ToolRectangle);
        const Point start = viewPointOf(Point{100, 100});
        drag(start, {{Point{start.x + 30, start.y - 10}}, {Point{start.x + 60, start.y - 30}}});
        const auto made = std::dynamic_pointer_cast<DLRectangularGraphic>(newest());
        ASSERT_TRUE(made);
        const double x = made->displayAnchorX(), y = made->displayAnchorY();
        for (double asked : {0.0, 0.0, -4.0}) {
            made->setDisplayHeight(asked);
            EXPECT_EQ(made->height(), 1);
            EXPECT_NEAR(made->displayAnchorX(), x, 1e-9);
            EXPECT_NEAR(made->displayAnchorY(), y, 1e-9) << "asked " << asked;
        }
    }
}
