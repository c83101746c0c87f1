// The canvas view's touch bar: which bars its groups show for the editing
// state, the shape and point items the selection allows, and what the
// controls do. The view follows the document as in its window.

#include "CanvasViewHarness.h"

#include "artwork/DLLooksmith.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/paths/DLPath.h"
#include "platform/Color.h"
#include "platform/ui/TouchBar.h"

using platform::Point;
using platform::Rect;
using platform::ui::TouchBar;

// Drives the canvas view's touch bar through document changes and checks which bars, items and
// button states result. SetUp prepares one 300 by 300 canvas; the helpers put shapes on it, and
// selectOnly selects them inside a change bracket, so the view has caught up before a test reads
// its outlets. The tests then read those outlets directly or press the controls and look at the
// document, the view's tool or the shapes. Editing tests select the graphic first and switch to
// the edit tool afterwards, since the tool works on what is selected.
class CanvasTouchBarTest : public CanvasViewHarness {
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp, so the flag is already in place while the harness prepares
        // the view and document.
        followsDocument = true;
        CanvasViewHarness::SetUp();
        canvas = firstCanvas();
        canvas->setSize(platform::Size{300, 300});
        canvas->setIsFlipped(false);
        // A fatal failure in SetUp keeps the test body from running, so the tests go on to use the
        // outlets without checking for the bar again.
        ASSERT_TRUE(view->touchBar());
    }

    const DLCanvasView::TouchBarOutlets& bars() const { return view->touchBarOutlets(); }
    // Hands back the bar the group shows at this moment. Comparing it with an outlet checks that
    // it is that very bar object, not one with similar items.
    std::shared_ptr<TouchBar> left() const { return bars().touchBarLeftGroup->groupTouchBar(); }
    std::shared_ptr<TouchBar> centre() const { return bars().touchBarCenterGroup->groupTouchBar(); }
    QStringList shapeItems() const { return bars().touchBarForShapeActions->defaultItemIdentifiers(); }

    // The anchor takes the frame's origin and x and y stay zero, so the shape starts at its
    // anchor: Rect(10, 10, 20, 20) gives anchor (10, 10) and a size of 20 by 20. Without a group
    // passed in, the shape goes into the canvas's root group.
    std::shared_ptr<DLRoundedRectangle> rectangle(const Rect& frame, std::shared_ptr<DLGroup> into = nullptr)
    {
        auto shape = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
        (into ? into : canvas->rootGroup())->addGraphic(shape);
        shape->setAnchorX(frame.origin.x);
        shape->setAnchorY(frame.origin.y);
        shape->setX(0);
        shape->setY(0);
        shape->setWidth(frame.width());
        shape->setHeight(frame.height());
        return shape;
    }
    // The two squares are 10 wide and start 20 apart, which leaves a gap of 10: for x = 10 they
    // span 10 to 20 and 30 to 40. Callers pass x values far enough apart that the groups do not
    // overlap.
    std::shared_ptr<DLGroup> groupOfTwo(double x)
    {
        auto group = DLGroup::groupWithCanvas(canvas);
        canvas->rootGroup()->addGraphic(group);
        rectangle(Rect(x, 10, 10, 10), group);
        rectangle(Rect(x + 20, 10, 10, 10), group);
        return group;
    }
    std::shared_ptr<DLBezier> bezier(const platform::BezierPath& path)
    {
        auto b = DLBezier::bezierWithBezierPath(path, canvas);
        canvas->rootGroup()->addGraphic(b);
        return b;
    }
    // Changes the document in one change, as a command does: the view
    // follows through its change handler.
    void change(const std::function<void()>& edit)
    {
        // The bracket is a local, so it closes only when this function returns, after the edit has
        // run. Reading the bars inside the edit would be too early.
        DLChangeBracket bracket(*document);
        edit();
    }
    void selectOnly(std::vector<std::shared_ptr<DLGraphic>> graphics)
    {
        change([&] {
            // The canvas is selected along with its graphics in the same change, so the helper
            // works whatever canvases were selected before.
            desk->setSingleSelectedCanvas(canvas);
            DLCanvas::GraphicSet set;
            for (const auto& g : graphics)
                set.insert(g);
            canvas->setSelection(set);
        });
    }

    std::shared_ptr<DLCanvas> canvas;
};

TEST_F(CanvasTouchBarTest, TheGroupsShowTheBarsOfTheSelection)
{
    // With no canvas selected the left group falls back to the desk's bar, while the centre still
    // has a bar, only one without items.
    change([&] { desk->setSelectedCanvases({}); });
    EXPECT_EQ(left(), bars().touchBarForDesk);
    EXPECT_TRUE(centre()->defaultItemIdentifiers().isEmpty()) << "nothing in the centre";
    EXPECT_TRUE(view->touchBar()->escapeKeyReplacementItemIdentifier().isEmpty());

    change([&] {
        // All four components are zero, yet the picker is expected to show white. A picker that
        // merely passed the canvas's colour through would fail here.
        canvas->setBackgroundColor(platform::Color::colorWithRed(0, 0, 0, 0));
        desk->setSingleSelectedCanvas(canvas);
    });
    EXPECT_EQ(left(), bars().touchBarForSingleCanvas);
    EXPECT_EQ(centre(), bars().touchBarForCanvasSettings);
    EXPECT_EQ(bars().colorPicker->color(), platform::Color::whiteColor()) << "a canvas without background";
    change([&] { canvas->setBackgroundColor(platform::Color::colorWithRed(1, 0, 0)); });
    EXPECT_EQ(bars().colorPicker->color(), platform::Color::colorWithRed(1, 0, 0));

    auto shape = rectangle(Rect(10, 10, 20, 20));
    selectOnly({shape});
    EXPECT_EQ(centre(), bars().touchBarForShapeActions);

    auto other = addCanvas(Rect(400, 0, 100, 100));
    // The test does not deselect the rectangle itself. With two canvases selected the centre is
    // still expected to offer canvas settings rather than shape actions.
    change([&] {
        DLDesk::CanvasSet both;
        both.insert(canvas);
        both.insert(other);
        desk->setSelectedCanvases(both);
    });
    EXPECT_EQ(left(), bars().touchBarForMultipleCanvases);
    EXPECT_EQ(centre(), bars().touchBarForCanvasSettings);
}

TEST_F(CanvasTouchBarTest, ShapeActionsFollowWhatTheSelectionAllows)
{
    const auto one = groupOfTwo(10);
    const auto two = groupOfTwo(100);
    const auto plain = rectangle(Rect(10, 100, 30, 30));
    const auto text = rectangle(Rect(100, 100, 30, 30));
    text->setText(QStringLiteral("Hello"));
    platform::BezierPath square = platform::BezierPath::bezierPathWithRect(Rect(200, 200, 40, 40));
    const auto curve = bezier(square);

    struct Case {
        const char* name;
        std::vector<std::shared_ptr<DLGraphic>> selection;
        QStringList items;
        bool distribute;
    };
    const QString v = QStringLiteral("shapeVisibility"), a = QStringLiteral("shapeAlign");
    // The lists are compared in order: visibility, then group or ungroup, then align, then the
    // edit item if there is one. A single group offers ungrouping, but two groups offer grouping
    // instead.
    for (const Case& c : {
             Case{"one group", {one}, {v, QStringLiteral("shapeUngroup"), a}, false},
             Case{"two groups", {one, two}, {v, QStringLiteral("shapeGroup"), a}, true},
             Case{"one Bezier", {curve}, {v, QStringLiteral("shapeGroup"), a, QStringLiteral("editBezier")}, false},
             Case{"a rectangle with text", {text}, {v, QStringLiteral("shapeGroup"), a, QStringLiteral("editText")},
                  false},
             Case{"a rectangle without", {plain}, {v, QStringLiteral("shapeGroup"), a}, false},
         }) {
        SCOPED_TRACE(c.name);
        selectOnly(c.selection);
        // Only the group and align items are adjusted to the document's answer. If it refused
        // grouping for the plain rectangle, the expected list would shrink to visibility and
        // align; the ungroup and edit items are required regardless.
        QStringList expected = c.items;
        // Grouping and aligning are the document's to allow; the bar follows it.
        if (!document->canGroupSelection())
            expected.removeAll(QStringLiteral("shapeGroup"));
        if (!document->canAlignSelection())
            expected.removeAll(a);
        EXPECT_EQ(shapeItems(), expected);
        // Distributing is expected only for the selection of two graphics; the four single
        // selections leave the control disabled.
        EXPECT_EQ(bars().touchBarAlignDistributeControl->isEnabled(), c.distribute);
    }
}

TEST_F(CanvasTouchBarTest, VisibilityHidesAMixedSelectionThenShowsIt)
{
    const auto shown = rectangle(Rect(10, 10, 20, 20));
    const auto hidden = rectangle(Rect(50, 10, 20, 20));
    hidden->setIsHidden(true);
    selectOnly({shown, hidden});
    // On means that the whole selection is hidden, so one shown and one hidden graphic read as
    // off. The press therefore hides both, and the next one, starting from on, shows both.
    EXPECT_FALSE(bars().touchBarToggleVisibilityButton->isOn());
    ASSERT_TRUE(bars().touchBarToggleVisibilityButton->press());
    EXPECT_TRUE(shown->isHidden());
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_TRUE(bars().touchBarToggleVisibilityButton->isOn()) << "pressed: all hidden";
    bars().touchBarToggleVisibilityButton->press();
    EXPECT_FALSE(shown->isHidden());
    EXPECT_FALSE(hidden->isHidden());
    // An empty selection counts as all hidden, because it holds no graphic that is shown.
    EXPECT_TRUE(DLCanvasView::isAllInSelectionHidden({}));
}

TEST_F(CanvasTouchBarTest, PointEditingTakesTheEscapePlaceUntilItEnds)
{
    const auto curve = bezier(platform::BezierPath::bezierPathWithRect(Rect(20, 20, 40, 40)));
    selectOnly({curve});
    view->setTool(DLCanvasView::ToolEdit);
    ASSERT_EQ(view->editedBezier(), curve);
    EXPECT_EQ(view->touchBar()->escapeKeyReplacementItemIdentifier(), QStringLiteral("doneEditing"));
    EXPECT_EQ(centre(), bars().touchBarForBezierEditing);
    EXPECT_TRUE(left()->defaultItemIdentifiers().isEmpty());
    // The item stands in the escape place alone. Listed among the default items as well, it would
    // appear twice.
    EXPECT_FALSE(view->touchBar()->defaultItemIdentifiers().contains(QStringLiteral("doneEditing")));

    // "Done" ends the editing as Escape does.
    ASSERT_TRUE(bars().doneEditingButton->press());
    EXPECT_FALSE(view->editedBezier());
    EXPECT_TRUE(view->touchBar()->escapeKeyReplacementItemIdentifier().isEmpty());
    EXPECT_FALSE(view->touchBar()->defaultItemIdentifiers().contains(QStringLiteral("doneEditing")));
    // The curve is still selected once point editing ends, so the centre returns to the shape
    // actions rather than the canvas settings.
    EXPECT_EQ(centre(), bars().touchBarForShapeActions);
}

TEST_F(CanvasTouchBarTest, TheLastPointSlotExtendsMergesOrDuplicates)
{
    platform::BezierPath open;
    open.moveToPoint(Point{20, 20});
    open.lineToPoint(Point{60, 20});
    open.lineToPoint(Point{60, 60});
    const auto line = bezier(open);
    const auto square = bezier(platform::BezierPath::bezierPathWithRect(Rect(100, 100, 40, 40)));

    struct Case {
        const char* name;
        std::shared_ptr<DLBezier> bezier;
        std::vector<int> points;
        const char* last;
    };
    // Points are indexes into the path's control points. The open line has three, so index 2 is
    // its end at (60, 60); on the closed square, 0 and 1 are adjacent corners.
    for (const Case& c : {Case{"the end of an open contour", line, {2}, "extend"},
                          Case{"two neighbours of a closed contour", square, {0, 1}, "merge"},
                          Case{"one point of a closed contour", square, {1}, "duplicate"}}) {
        SCOPED_TRACE(c.name);
        // From the second case on, the view is still editing the previous Bézier. Leaving the edit
        // tool first makes the later switch start afresh on the newly selected one.
        view->setTool(DLCanvasView::ToolSelect);
        selectOnly({c.bezier});
        view->setTool(DLCanvasView::ToolEdit);
        ASSERT_EQ(view->editedBezier(), c.bezier);
        const auto handles = c.bezier->path()->controlPointsForGraphic(c.bezier);
        std::vector<DLBezierControlPointGizmoPtr> chosen;
        for (int index : c.points) {
            ASSERT_LT(size_t(index), handles.size());
            chosen.push_back(handles[size_t(index)]);
        }
        c.bezier->path()->setSelectedControlPoints(chosen);
        // The points were chosen on the path directly, not by a click in the view, so the test
        // asks for the update itself before reading the items.
        view->updateTouchBarVertexEditing();
        const QStringList items = bars().touchBarForBezierEditing->defaultItemIdentifiers();
        // Stops the case here if the count is wrong, since front and back must not be called on an
        // empty list. The middle item is left unchecked.
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items.front(), QStringLiteral("sharpness"));
        EXPECT_EQ(items.back(), QString::fromLatin1(c.last));
    }
    // Extending is an on/off state of the edited Bézier.
    EXPECT_TRUE(bars().touchBarVertexExtendButton->isOnOffButton());
}

TEST_F(CanvasTouchBarTest, TheControlsRunTheirCommands)
{
    // Density: the 3× segment carries tag 3 and sets display mode 3; the
    // popover's picture follows.
    auto* density = bars().touchBarDensityControl.data();
    ASSERT_EQ(density->segmentCount(), 4);
    // Index and tag differ: segment 2 carries tag 3. The display mode must come from the tag, or
    // the tap would set 2.
    EXPECT_EQ(density->tagForSegment(2), 3);
    // Opened first so that the check further down can tell that the tap closed it.
    bars().touchBarDensityPopover->showPopover();
    ASSERT_TRUE(density->tapSegment(2));
    EXPECT_EQ(document->displayMode(), 3);
    EXPECT_EQ(view->displayMode(), 3);
    EXPECT_EQ(density->selectedSegment(), 2);
    EXPECT_EQ(bars().touchBarDensityPopover->collapsedRepresentationImageName(), density->imageNameForSegment(2));
    EXPECT_FALSE(bars().touchBarDensityPopover->isShowingPopover());

    // Shapes and canvases: the tools, the canvas tool's bezel.
    ASSERT_TRUE(bars().touchBarCreateOvalButton->press());
    EXPECT_EQ(view->tool(), DLCanvasView::ToolOval);
    ASSERT_TRUE(bars().touchBarCreateCanvasButton->press());
    EXPECT_EQ(view->tool(), DLCanvasView::ToolCanvas);
    EXPECT_TRUE(bars().touchBarCreateCanvasButton->isBezelHighlighted());
    // The tool changes here without the button being pressed, which shows that the highlight
    // follows the view's tool and not the last press.
    view->setTool(DLCanvasView::ToolSelect);
    EXPECT_FALSE(bars().touchBarCreateCanvasButton->isBezelHighlighted());

    // The grid: the button sets it, a refresh reads it back.
    const bool grid = document->drawGrid();
    bars().touchBarToggleGridButton->press();
    EXPECT_EQ(document->drawGrid(), !grid);
    // Puts the setting back on the document without touching the button, so the button can agree
    // again only by reading the document during the refresh.
    document->setDrawGrid(grid);
    view->refresh();
    EXPECT_EQ(bars().touchBarToggleGridButton->isOn(), grid);

    // Background colour of every selected canvas.
    change([&] { desk->setSingleSelectedCanvas(canvas); });
    bars().colorPicker->pickColor(platform::Color::colorWithRed(0, 1, 0));
    EXPECT_EQ(canvas->backgroundColor(), platform::Color::colorWithRed(0, 1, 0));

    // Aligning one graphic to the canvas: the left segment (tag 3).
    auto shape = rectangle(Rect(50, 50, 20, 20));
    selectOnly({shape});
    auto* horizontal = bars().touchBarAlignHorizontalControl.data();
    ASSERT_EQ(horizontal->tagForSegment(0), 3);
    ASSERT_TRUE(horizontal->tapSegment(0));
    // The shape began with its left edge at 50. With nothing else selected to align to, it moves
    // to the canvas's own left edge at 0.
    EXPECT_NEAR(shape->rectInCanvasSpace().minX(), 0, 1e-6);
}

TEST_F(CanvasTouchBarTest, TouchBarPicturesAreDrawnArtwork)
{
    // Every picture the bars name is one the artwork draws.
    const auto& o = bars();
    QStringList names;
    for (const auto* button :
         {o.touchBarCreateCanvasButton.data(), o.touchBarCreateRectButton.data(), o.touchBarCreateOvalButton.data(),
          o.touchBarCreateTextButton.data(), o.touchBarCreatePolyButton.data(), o.touchBarCreateStarButton.data(),
          o.touchBarCreateBezierButton.data(), o.touchBarCreateFrameButton.data(), o.touchBarToggleGridButton.data(),
          o.touchBarToggleVisibilityButton.data(), o.touchBarGroupShapesButton.data(),
          o.touchBarUngroupShapesButton.data(), o.touchBarEditBezierButton.data(), o.touchBarEditTextButton.data()}) {
        // Checked before the name is read, so an outlet that was not set up fails the test instead
        // of crashing it.
        ASSERT_TRUE(button);
        names << button->imageName();
    }
    // This button has a second picture for its other state, which the loop over the main names
    // does not collect.
    names << o.touchBarToggleVisibilityButton->alternateImageName();
    for (const auto* control : {o.touchBarZoomControl.data(), o.touchBarDensityControl.data()}) {
        ASSERT_TRUE(control);
        for (int i = 0; i < control->segmentCount(); ++i)
            names << control->imageNameForSegment(i);
    }
    names << o.createShapePopover->collapsedRepresentationImageName()
          << o.shapeAlignPopover->collapsedRepresentationImageName()
          << o.touchBarDensityPopover->collapsedRepresentationImageName();
    for (const QString& name : names)
        EXPECT_TRUE(DLLooksmith::imageNamed(name)) << name.toStdString();
}

TEST_F(CanvasTouchBarTest, TheItemsShowPicturesOrStandIns)
{
    // Titles are cleared for the pictures; where a picture is missing a
    // stand-in made from its name shows.
    auto* rect = bars().touchBarCreateRectButton.data();
    EXPECT_TRUE(rect->title().isEmpty());
    // Matched only up to the bracket, so the colours passed as arguments can change without
    // breaking the check.
    EXPECT_TRUE(rect->imageName().startsWith(QStringLiteral("imageOfTouchBarCreateRectangleWithItemColor(")));
    EXPECT_FALSE(rect->text().isEmpty());
    // The label drops the "imageOfTouchBar" prefix and everything from "WithItemColor(" on, then
    // splits what is left at its capitals: "CreateRectangle" becomes "Create Rectangle".
    EXPECT_EQ(platform::ui::standInLabelForImageName(
                  QStringLiteral("imageOfTouchBarCreateRectangleWithItemColor(greenItem,secondaryGreenItem)")),
              QStringLiteral("Create Rectangle"));
    // A name without colour arguments loses just the prefix, leaving "ZoomIn" to be split into two
    // words.
    EXPECT_EQ(platform::ui::standInLabelForImageName(QStringLiteral("imageOfTouchBarZoomIn")),
              QStringLiteral("Zoom In"));
}
