// What the canvas view takes from outside: the context menu of a right
// press, connection cables from the library (the cable source is played by
// the test: it posts the notifications and calls the view as a destination)
// and files dropped for the importer.

#include "CanvasViewHarness.h"
#include "support/ImporterTestSupport.h"

#include "foundation/NRVNotificationCenter.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLVariable.h"
#include "platform/Menu.h"
#include "ui/sidebar/DLConnectionDestinationViewProtocol.h"

#include <QFile>

using platform::Point;
using platform::Rect;

namespace {

// The titles of a menu, "-" for a separator.
QStringList menuTitles(const platform::Menu& menu)
{
    // A separator becomes "-", so one list comparison checks the wording, the order and the
    // grouping of a menu together.
    QStringList titles;
    for (const auto& item : menu.items())
        titles << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
    return titles;
}

} // namespace

// Fixture with one selected 300 by 300 canvas, two rectangles that do not overlap, and the view
// focused on that canvas at zoom 1. The helpers work on the member `canvas`, so a test that
// reassigns it sends `rectangle`, `select` and `viewPointOn` to the other canvas.
class CanvasContextMenuTest : public CanvasViewHarness {
protected:
    // The base class has to run first, as the desk, the document and the view used here belong to
    // the harness. The view is focused only after the canvas has its size, and the animation is
    // finished before the refresh, so that the points the tests convert refer to a view at rest.
    void SetUp() override
    {
        CanvasViewHarness::SetUp();
        canvas = firstCanvas();
        canvas->setSize(platform::Size{300, 300});
        canvas->setIsFlipped(false);
        first = rectangle(Rect(20, 20, 40, 40));
        second = rectangle(Rect(100, 100, 40, 40));
        desk->setSingleSelectedCanvas(canvas);
        view->setZoom(1);
        view->adaptToCanvasResize();
        view->focusOnCanvas(canvas, 0);
        finishAnimation();
        view->refresh();
    }

    // The position goes wholly into the anchor, and X and Y stay zero. Without `into` the shape
    // lands in the root group of the current canvas. A group passed in should belong to that same
    // canvas, because the shape is created for it.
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
    // Replaces the whole selection of the canvas; an empty list clears it.
    void select(std::initializer_list<std::shared_ptr<DLGraphic>> graphics)
    {
        DLCanvas::GraphicSet set;
        for (const auto& g : graphics)
            set.insert(g);
        canvas->setSelection(set);
    }
    // Aims at the centre of the graphic: for a canvas rectangle at 20, 20 sized 40 by 40, the
    // model point 40, 40 is converted to view coordinates. The result holds only until the view
    // scrolls, zooms or changes desk, so take it right before use.
    Point viewPointOn(const std::shared_ptr<DLGraphic>& graphic) const
    {
        const Rect r = graphic->rectInCanvasSpace();
        return view->viewPointForModelPoint(Point{r.midX(), r.midY()}, canvas.get());
    }
    // Asks the view for its menu directly and hands it back for inspection. The result is null
    // where the view offers no menu, so callers assert it before reading items.
    std::shared_ptr<platform::Menu> rightPressAt(Point viewPoint)
    {
        return view->menuForEvent(mouseAt(platform::ui::EventType::RightMouseDown, viewPoint));
    }
    // The conversions the document allows now, as the menu lists them.
    QStringList allowedConversions() const
    {
        // Built from what the document permits, so the tests need not fix which conversions a
        // selection has. With all three allowed the result is "-", Convert to Bezier, "-", Convert
        // Stroke to Bezier, Convert Text to Bezier; with text alone it is just the text entry,
        // without a separator. Call it while the selection the menu was made for is still in
        // place.
        QStringList titles;
        const bool stroke = document->canConvertSelectionStrokeToBezier();
        const bool text = document->canConvertSelectionTextToBezier();
        if (document->canConvertSelectionToBezier()) {
            titles << QStringLiteral("-") << QStringLiteral("Convert to Bezier");
            // The second separator is added only if another conversion follows, which keeps the
            // list from ending on one.
            if (stroke || text)
                titles << QStringLiteral("-");
        }
        if (stroke) {
            // When the plain conversion came before, its closing separator already stands at the
            // end, so this adds one only when the stroke entry opens the list.
            if (titles.isEmpty() || titles.back() != QStringLiteral("-"))
                titles << QStringLiteral("-");
            titles << QStringLiteral("Convert Stroke to Bezier");
        }
        if (text)
            titles << QStringLiteral("Convert Text to Bezier");
        return titles;
    }

    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLRoundedRectangle> first;
    std::shared_ptr<DLRoundedRectangle> second;
};

// ---- context menu ------------------------------------------------------------------------------------

TEST_F(CanvasContextMenuTest, TwoRectanglesOfferSymbolAlignGroupThenTheAllowedConversions)
{
    select({first, second});
    const auto menu = rightPressAt(viewPointOn(first));
    ASSERT_TRUE(menu);
    // The conversions are asked for here, before Group runs below and changes the selection they
    // depend on.
    const QStringList expected = QStringList{QStringLiteral("Convert to Symbol"), QStringLiteral("-"),
                                             QStringLiteral("Align"),             QStringLiteral("-"),
                                             QStringLiteral("Group"),             QStringLiteral("Ungroup")}
                                 + allowedConversions();
    EXPECT_EQ(menuTitles(*menu), expected);
    // Two loose shapes can be grouped, but neither is a group, so Ungroup is listed and disabled
    // rather than left out.
    EXPECT_TRUE(menu->itemWithTitle(QStringLiteral("Group"))->isEnabled());
    EXPECT_FALSE(menu->itemWithTitle(QStringLiteral("Ungroup"))->isEnabled());
    EXPECT_EQ(menu->itemWithTitle(QStringLiteral("Ungroup"))->keyEquivalentModifierMask(),
              platform::ModifierFlag::Command | platform::ModifierFlag::Shift);
    ASSERT_TRUE(menu->itemWithTitle(QStringLiteral("Align"))->submenu());
    EXPECT_GT(menu->itemWithTitle(QStringLiteral("Align"))->submenu()->numberOfItems(), 0);

    // The items run the document's commands.
    EXPECT_TRUE(menu->itemWithTitle(QStringLiteral("Group"))->performAction());
    // Both rectangles have moved into the new group, so the root holds one entry instead of two.
    ASSERT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<DLGroup>(canvas->rootGroup()->shapesAndGroups().front()));
}

// Only the first three entries are fixed for a single rectangle. What follows depends on what the
// document allows, so the rest is checked by rule instead of by a full list.
TEST_F(CanvasContextMenuTest, OneRectangleAlignsToTheCanvasAndNeverEndsOnASeparator)
{
    select({first});
    const auto menu = rightPressAt(viewPointOn(first));
    ASSERT_TRUE(menu);
    const QStringList titles = menuTitles(*menu);
    // Guards the slice and the `back()` call below against a menu that is too short.
    ASSERT_GE(titles.size(), 3);
    // Titles are compared exactly, including the space at the end of "Align to Canvas ".
    EXPECT_EQ(titles.mid(0, 3), (QStringList{QStringLiteral("Convert to Symbol"), QStringLiteral("-"),
                                              QStringLiteral("Align to Canvas ")}));
    // Group and Ungroup come as a pair: either one being possible is enough for the Group title to
    // appear.
    const bool groupItems = document->canGroupSelection() || document->canUngroupSelection();
    EXPECT_EQ(titles.contains(QStringLiteral("Group")), groupItems);
    EXPECT_NE(titles.back(), QStringLiteral("-"));
}

TEST_F(CanvasContextMenuTest, WhatThePressFindsDecidesTheMenu)
{
    // Nothing selected: no menu over the canvas.
    select({});
    EXPECT_FALSE(rightPressAt(viewPointOn(first)));
    // Empty desk space with a selection: the canvas creation menu.
    select({first});
    const Point outside = inVisible(Point{3, 3});
    // If this point hit a canvas, the press would test a different branch, so the test stops here.
    ASSERT_FALSE(view->canvasAtPoint(outside, true));
    auto menu = rightPressAt(outside);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuTitles(*menu), QStringList{QStringLiteral("Add New Canvas")});
    // Two canvases selected: only their alignment, even with graphics selected.
    auto other = addCanvas(Rect(400, 0, 100, 100));
    // `first` is still selected in its canvas from the step above, which is what makes this a
    // contest between selected canvases and selected graphics.
    DLDesk::CanvasSet both;
    both.insert(canvas);
    both.insert(other);
    desk->setSelectedCanvases(both);
    menu = rightPressAt(viewPointOn(first));
    ASSERT_TRUE(menu);
    // Without this check an empty menu would pass the loop below without testing anything.
    ASSERT_GT(menu->numberOfItems(), 0);
    for (const auto& item : menu->items())
        EXPECT_TRUE(item->isSeparatorItem() || item->actionName() == QStringLiteral("alignCanvases:"))
            << item->title().toStdString();
}

TEST_F(CanvasContextMenuTest, EmptySpaceOfATemplateDeskShowsTheGraphicMenu)
{
    // The user cannot add canvases to this desk, so the creation menu seen over empty space in the
    // previous test has no place here, and the selected shape's menu is expected instead.
    document->addNewDeskForControl(1);
    auto control = document->selectedDesk();
    ASSERT_FALSE(control->canUserAddOrRemoveCanvases());
    ASSERT_FALSE(control->canvases().empty());
    // Redirects the fixture's helpers to the control's own canvas; it has to come before
    // `rectangle` and `select`.
    canvas = control->canvases().front();
    auto shape = rectangle(Rect(5, 5, 10, 10));
    control->setSingleSelectedCanvas(canvas);
    select({shape});
    // The view must show the new desk before the outside point is worked out, since that point is
    // relative to what is visible.
    view->setDesk(control);
    const Point outside = inVisible(Point{3, 3});
    ASSERT_FALSE(view->bestCanvasAtPoint(outside));
    const auto menu = rightPressAt(outside);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->itemAtIndex(0)->title(), QStringLiteral("Convert to Symbol"));
}

TEST_F(CanvasContextMenuTest, WhilePointsAreEditedOnlyTheBezierOffersItsItems)
{
    auto bezier =
        DLBezier::bezierWithBezierPath(platform::BezierPath::bezierPathWithRect(Rect(150, 20, 50, 50)), canvas);
    ASSERT_TRUE(bezier);
    canvas->rootGroup()->addGraphic(bezier);
    select({bezier});
    // With a single bezier selected, switching to the edit tool starts editing its points. The
    // next assertion makes sure of that, as the menu would otherwise be the ordinary graphic one.
    view->setTool(DLCanvasView::ToolEdit);
    ASSERT_EQ(view->editedBezier(), bezier);
    const auto menu = rightPressAt(viewPointOn(bezier));
    ASSERT_TRUE(menu);
    // Both titles belong to the menu of a plain selection, so finding neither shows that the
    // bezier's own items replaced it.
    EXPECT_FALSE(menu->itemWithTitle(QStringLiteral("Convert to Symbol")));
    EXPECT_FALSE(menu->itemWithTitle(QStringLiteral("Convert to Bezier")));
    // `front()` and `back()` below need at least one item.
    ASSERT_GT(menu->numberOfItems(), 0);
    EXPECT_FALSE(menu->items().front()->isSeparatorItem());
    EXPECT_FALSE(menu->items().back()->isSeparatorItem());
}

TEST_F(CanvasContextMenuTest, JumpingToTheSymbolCanvasIsTheViewsCommand)
{
    auto provider = addCanvas(Rect(600, 0, 80, 80));
    auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(canvas);
    canvas->rootGroup()->addGraphic(symbol);
    symbol->setAnchorX(200);
    symbol->setAnchorY(200);
    symbol->setWidth(50);
    symbol->setHeight(40);
    // The symbol refers to its canvas by ID. The assertion that follows checks that the ID
    // resolves to the provider, because the jump has nowhere to go otherwise.
    symbol->setSymbolProviderID(provider->symbolProviderID());
    ASSERT_EQ(symbol->symbolProvider(), provider);
    select({symbol});
    const auto menu = rightPressAt(viewPointOn(symbol));
    ASSERT_TRUE(menu);
    const auto jump = menu->itemWithTitle(QStringLiteral("Jump to Symbol Canvas"));
    ASSERT_TRUE(jump);
    ASSERT_TRUE(jump->action()) << "the view takes what has no target";
    // Hidden first, so that the canvas being shown afterwards can only come from the command.
    document->setShowCanvas(false);
    EXPECT_TRUE(jump->performAction());
    EXPECT_TRUE(document->showCanvas());
    EXPECT_EQ(desk->singleSelectedCanvas(), provider);
    // The jump selects the canvas itself and leaves no graphic selected inside it.
    EXPECT_TRUE(provider->selection().isEmpty());
}

// ---- connection cables ------------------------------------------------------------------------------

TEST_F(CanvasContextMenuTest, ACableTargetsTheFrontmostVisibleShapeBeforeAFrame)
{
    auto frame = DLGraphic::graphicWithCanvas<DLFrame>(canvas);
    canvas->rootGroup()->addGraphic(frame);
    frame->setAnchorX(0);
    frame->setAnchorY(0);
    frame->setX(0);
    frame->setY(0);
    frame->setWidth(200);
    frame->setHeight(200);
    const Rect frameRect = frame->rectInCanvasSpace();
    // The frame must cover `first`, or the case of a shape winning over a frame would have only
    // one candidate.
    ASSERT_TRUE(frameRect.containsRect(first->rectInCanvasSpace()));
    auto group = DLGroup::groupWithCanvas(canvas);
    canvas->rootGroup()->addGraphic(group);
    // Placed at the same anchor as `second` and added later, so the point on it has to pick the
    // front shape and also look through the group that holds it.
    auto inGroup = rectangle(Rect(100, 100, 20, 20), group);
    // Added last over the same area as `first`, so it would win by stacking order if hidden shapes
    // counted.
    auto hidden = rectangle(Rect(20, 20, 40, 40));
    hidden->setIsHidden(true);

    struct Case {
        const char* name;
        Point point;
        std::shared_ptr<DLGraphic> expected;
    };
    // The frame case takes a point 180 across and 10 in from the frame's corner, clear of the
    // rectangles, which end at 140. The point 260, 260 still lies on the 300 wide canvas but past
    // the 200 wide frame, so no graphic is there.
    for (const Case& c : {
             Case{"a shape wins over the frame under it", viewPointOn(first), first},
             Case{"the frontmost shape, inside a group, never the group", viewPointOn(inGroup), inGroup},
             Case{"the frame where no shape is",
                  view->viewPointForModelPoint(Point{frameRect.minX() + 180, frameRect.minY() + 10}, canvas.get()),
                  frame},
             Case{"nothing beside the canvas content", view->viewPointForModelPoint(Point{260, 260}, canvas.get()),
                  nullptr},
             Case{"nothing outside the visible area", Point{view->visibleRect().maxX() + 50, 0}, nullptr},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(view->graphicForConnectionAtPoint(c.point), c.expected);
    }
    // The hidden shape over `first` is skipped: `first` was found above.
    EXPECT_EQ(view->preferredTypeFromTypes({99, 5}, viewPointOn(first)), 5);
    // Zero means that none of the offered types is accepted. In the check before, 99 is passed
    // over and 5 is returned.
    EXPECT_EQ(view->preferredTypeFromTypes({99}, viewPointOn(first)), 0);
    // Type 5 is accepted over `first`, so the refusal here comes from the place and not from the
    // type.
    EXPECT_FALSE(view->canUseLibraryItemOfTypes({5}, view->viewPointForModelPoint(Point{260, 260}, canvas.get())));
}

TEST_F(CanvasContextMenuTest, TheCandidateFollowsTheNotificationsOfTheDocument)
{
    // Plays the cable's source. The notification names only the destination view under the cable,
    // or null for none; it carries no position.
    const auto post = [&](const QString& name, DLConnectionDestinationViewProtocol* hovered) {
        NRVNotificationCenter::postNotificationName(name, document,
                                                    DLConnectionDestinationViewProtocol::updateUserInfo(hovered));
    };
    // The mouse has to be in place before the update, because the view finds its candidate from
    // the mouse position.
    pointAt(viewPointOn(second));
    post(DLConnectionDestinationViewProtocol::beginNotificationName(), nullptr);
    EXPECT_FALSE(view->hoveredConnectionCandidateGraphic());
    post(DLConnectionDestinationViewProtocol::updateNotificationName(), view);
    EXPECT_EQ(view->hoveredConnectionCandidateGraphic(), second);
    // The outline follows the mouse, whatever point is passed.
    const Rect outline = view->connectionDestinationPathAtPoint(Point{}).bounds();
    const Rect shown = view->viewRectForModelRect(second->rectInCanvasSpace(), canvas.get());
    // Only the centres are compared, within one point, so the outline may be somewhat larger than
    // the shape.
    EXPECT_NEAR(outline.midX(), shown.midX(), 1);
    EXPECT_NEAR(outline.midY(), shown.midY(), 1);
    // Over another destination: no candidate here.
    DLCanvasView other;
    post(DLConnectionDestinationViewProtocol::updateNotificationName(), &other);
    EXPECT_FALSE(view->hoveredConnectionCandidateGraphic());
    // Brings the candidate back first, so that the end notification has something to clear.
    post(DLConnectionDestinationViewProtocol::updateNotificationName(), view);
    post(DLConnectionDestinationViewProtocol::endNotificationName(), nullptr);
    EXPECT_FALSE(view->hoveredConnectionCandidateGraphic());
}

TEST_F(CanvasContextMenuTest, TheAttributeMenuListsWhatTakesTheCablesTypes)
{
    auto red = document->library()->addColorWithName(QStringLiteral("Red"), platform::Color::colorWithRed(1, 0, 0));
    // One attribute holds a real colour and two hold the null item, which gives the icon checks
    // below both states.
    first->setFill(red);
    first->setStrokeColor(DLNullItem::nullItem());
    first->setFontColor(DLNullItem::nullItem());

    const auto colours = view->attributeConnectionMenu(first, red, {5});
    EXPECT_EQ(menuTitles(*colours),
              (QStringList{QStringLiteral("Fill"), QStringLiteral("Stroke"), QStringLiteral("Text Color")}));
    EXPECT_FALSE(colours->showsStateColumn());
    EXPECT_EQ(colours->fontSize(), 11);
    EXPECT_EQ(colours->itemAtIndex(0)->iconName(), DLCanvasView::connectedAttributeIconName()) << "a colour is set";
    EXPECT_EQ(colours->itemAtIndex(1)->iconName(), DLCanvasView::unconnectedAttributeIconName()) << "the null item";
    // Each entry carries what is needed to make the connection later: the graphic, the attribute's
    // internal name, the library item and the accepted type. Here the title "Fill" stands for the
    // attribute "fill".
    const auto info = colours->itemAtIndex(0)->representedObject().toDictionary();
    EXPECT_EQ(info.value(QStringLiteral("graphic")).objectAs<DLGraphic>(), first);
    EXPECT_EQ(info.value(QStringLiteral("attributeName")).toString(), QStringLiteral("fill"));
    EXPECT_EQ(info.value(QStringLiteral("libraryItem")).objectAs<DLLibraryItem>(), red);
    EXPECT_EQ(info.value(QStringLiteral("type")).toInteger(), 5);

    // Numbers: a separator after each group's end, none at the end.
    const auto numbers = view->attributeConnectionMenu(first, nullptr, {2});
    const QStringList titles = menuTitles(*numbers);
    // These five titles each close a group. Together with the count of five below, this proves
    // that no separator stands anywhere else.
    for (const char* end : {"Opacity", "Height", "Rotation", "Offset Y", "Stroke Pattern Phase"}) {
        const int at = titles.indexOf(QString::fromLatin1(end));
        ASSERT_GE(at, 0) << end;
        // A title in last place would have no entry after it, and reading `at + 1` would run past
        // the list.
        ASSERT_LT(at + 1, titles.size()) << end;
        EXPECT_EQ(titles.at(at + 1), QStringLiteral("-")) << end;
    }
    EXPECT_EQ(titles.count(QStringLiteral("-")), 5);
    EXPECT_NE(titles.back(), QStringLiteral("-"));
    // The menu was built without a library item, and the entry passes that on as a null value
    // instead of inventing one.
    EXPECT_TRUE(numbers->itemAtIndex(0)->representedObject().toDictionary().value(QStringLiteral("libraryItem")).isNull());
    // Nothing under the cable takes strings from nothing: an empty menu.
    EXPECT_EQ(view->attributeConnectionMenu(nullptr, nullptr, {3})->numberOfItems(), 0);
}

TEST_F(CanvasContextMenuTest, ANumberCableWithoutItemMakesAnAngleVariableOfTheRotation)
{
    first->setRotation(30);
    // Closes the undo group that holds the rotation set above. Otherwise the single undo at the
    // end could take back this setup as well.
    document->undoManager().endAutomaticGrouping();
    // Declared before the observer, whose block writes to it by reference, so it is destroyed
    // after the observer.
    std::shared_ptr<DLLibraryItem> edited;
    NRVObserver observer;
    NRVNotificationCenter::addObserver(observer, QStringLiteral("DLEditLibraryItemNotification"), document,
                                       [&](const NRVNotification& n) {
                                           edited = n.userInfo.value(QStringLiteral("item")).objectAs<DLLibraryItem>();
                                       });
    const size_t before = document->library()->variables().size();
    // Cleared so that the check for the selected canvas below shows the effect of using the item.
    desk->setSelectedCanvases({});
    // Answers the attribute menu in advance; it must be set before the call that pops the menu up.
    menus->scriptChoices({QStringLiteral("Rotation")});
    view->useLibraryItem(nullptr, {2}, viewPointOn(first));

    ASSERT_EQ(document->library()->variables().size(), before + 1);
    const auto variable = document->library()->variables().back();
    EXPECT_EQ(variable->kind(), 3);
    // The new variable takes over the rotation the shape already had, so binding it does not turn
    // the shape.
    EXPECT_DOUBLE_EQ(variable->doubleValue(), 30);
    // The binding is stored under "displayRotation", not under the menu's title "Rotation".
    EXPECT_TRUE(first->hasVariableValueForAttribute(QStringLiteral("displayRotation")));
    EXPECT_EQ(desk->singleSelectedCanvas(), canvas);
    EXPECT_EQ(edited, variable) << "its editor opens";
    // One step takes both the binding and the variable away.
    document->undoManager().endAutomaticGrouping();
    // The group was closed just before, so this one undo covers everything the connection did.
    document->undoManager().undo();
    EXPECT_FALSE(first->hasVariableValueForAttribute(QStringLiteral("displayRotation")));
    EXPECT_EQ(document->library()->variables().size(), before);
}

TEST_F(CanvasContextMenuTest, ACarriedItemIsBoundAsItIs)
{
    auto blue = document->library()->addColorWithName(QStringLiteral("Blue"), platform::Color::colorWithRed(0, 0, 1));
    const size_t colours = document->library()->colors().size();
    menus->scriptChoices({QStringLiteral("Stroke")});
    view->useLibraryItem(blue, {5}, viewPointOn(second));
    // Compares identity: the stroke holds the very item the cable carried, not a colour of equal
    // value.
    EXPECT_EQ(second->strokeColor(), blue);
    EXPECT_EQ(document->library()->colors().size(), colours) << "no new item";
    // Released where nothing takes the types: no menu, nothing changes.
    const size_t popUps = menus->popUps().size();
    // The point lies on the canvas but beyond both rectangles. No choice is scripted for it, as no
    // menu should open.
    view->useLibraryItem(blue, {5}, view->viewPointForModelPoint(Point{260, 260}, canvas.get()));
    EXPECT_EQ(menus->popUps().size(), popUps);
}

// ---- drops ---------------------------------------------------------------------------------------------

namespace {

// The least a drag needs as its source. It permits copying, so an accepted drop reports Copy.
struct QuietSource : platform::ui::DraggingSource {
    platform::ui::DragOperation sourceOperationMaskForDraggingContext(platform::ui::DraggingSession&,
                                                                       platform::ui::DraggingContext) override
    {
        return platform::ui::DragOperationFlag::Copy;
    }
};

} // namespace

TEST_F(CanvasContextMenuTest, AnImageDroppedOutsideEveryCanvasImportsAtTheViewPointWithoutCanvas)
{
    importertest::BatchServices batches;
    // Stands in for the image importer and accepts only the PNG type, which is why the text drop
    // at the end finds no taker.
    importertest::FakePlace images(DLImporterPlace::Image, QStringLiteral("DLImageImporter"),
                                   {QStringLiteral("DLImporter")}, QStringLiteral("public.png"),
                                   [](const QString& type) { return type == QStringLiteral("public.png"); });
    const QString path = m_dir.filePath(QStringLiteral("dropped.png"));
    QImage pixel(2, 2, QImage::Format_ARGB32);
    pixel.fill(Qt::red);
    ASSERT_TRUE(pixel.save(path));
    // A view that is not registered for file URLs would not be offered the drop at all.
    ASSERT_TRUE(platform::ui::registeredDraggedTypes(view).contains(platform::PasteboardType::fileURL));

    struct Case {
        const char* name;
        Point point;
        bool onCanvas;
    };
    const Point outside = inVisible(Point{3, 3});
    const Point inside = view->viewPointForModelPoint(Point{250, 250}, canvas.get());
    for (const Case& c : {Case{"on the canvas", inside, true}, Case{"outside", outside, false}}) {
        SCOPED_TRACE(c.name);
        // The list is shared between cases, so it is emptied for the count of one below to refer
        // to this drop alone.
        importertest::madeImporters().clear();
        desk->setSelectedCanvases({});
        platform::Pasteboard pasteboard(QStringLiteral("drag"));
        pasteboard.setFilePaths({path});
        QuietSource source;
        auto session = platform::ui::beginDraggingSession(view, &source, pasteboard, QPointF());
        // Converted before the drop, so that the expected position does not depend on anything the
        // drop does to the view.
        const Point model = view->modelPointForViewPoint(c.point, canvas.get());
        EXPECT_EQ(session->drop(view, view->widgetPointForPoint(c.point)), platform::ui::DragOperationFlag::Copy);
        // The drop selects the canvas it lands on, nothing elsewhere.
        if (c.onCanvas)
            EXPECT_EQ(desk->singleSelectedCanvas(), canvas);
        else
            EXPECT_TRUE(desk->selectedCanvases().isEmpty());
        // The drop only queues the import; the importer exists after the batch has run.
        batches.runBatch();
        ASSERT_EQ(importertest::madeImporters().size(), 1u);
        const auto& importer = importertest::madeImporters().front();
        EXPECT_EQ(importer->preferredCanvas(), c.onCanvas ? canvas : nullptr);
        // The coordinate space depends on where the file lands: model coordinates of the canvas
        // when it hits one, and the unconverted view point when there is no canvas to relate it
        // to.
        const Point expected = c.onCanvas ? model : c.point;
        EXPECT_NEAR(importer->preferredPosition().x, expected.x, 1e-6);
        EXPECT_NEAR(importer->preferredPosition().y, expected.y, 1e-6);
    }
    // Something the importers do not read is refused.
    platform::Pasteboard text(QStringLiteral("drag"));
    text.setString(QStringLiteral("words"));
    QuietSource source;
    auto session = platform::ui::beginDraggingSession(view, &source, text, QPointF());
    EXPECT_EQ(session->drop(view, view->widgetPointForPoint(outside)), platform::ui::DragOperationFlag::None);
}
