// The canvas view's geometry: the margin and frame around the displayed desk,
// the conversions between desk, canvas and view space and the transformers
// that carry them to model code, the two scroll mappings, zooming about the
// point of interest and desks without extent.

#include "CanvasViewHarness.h"
#include "app/DLAppDelegate.h"
#include "canvas/DLCanvasView.h"
#include "canvas/DLCanvasViewTransformers.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "platform/ui/ScrollView.h"
#include "platform/BezierPath.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "foundation/NRVNotificationCenter.h"

#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

// Compares the coordinates one at a time, so a failure names the axis that is off. The default
// tolerance of 1e-9 absorbs floating-point rounding only, and a NaN in either coordinate fails
// because no comparison with it holds.
void expectPoint(Point actual, Point expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The tolerance applies to the origin and to the extent separately, so a far edge may differ by
// the sum of both.
void expectRect(const Rect& actual, const Rect& expected, double tolerance = 1e-9)
{
    expectPoint(actual.origin, expected.origin, tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// An 800 × 600 view of a desk whose bounds are (100, 50, 1000, 500).
class CanvasGeometryTest : public CanvasViewHarness {
protected:
    // The desk's bounds follow from its canvases, so sizing the front one sets them. Offsets on
    // this desk then run from 0 to 1000 across and from 0 to 500 up, counted from its lower-left
    // corner.
    void prepareDocument() override { desk->canvases().front()->setBounds(Rect(100, 50, 1000, 500)); }
    // The desk point shown in the middle of the visible area.
    Point deskPointInTheMiddle() const
    {
        // Starts from the visible rectangle, so the answer tells where the clip is really scrolled
        // and not which offset is stored. With offset (300, 120) scrolled to, it is (100 + 300, 50
        // + 120) = (400, 170).
        const Rect visible = view->visibleRect();
        return view->modelPointForViewPoint(Point{visible.midX(), visible.midY()});
    }
};

TEST_F(CanvasGeometryTest, SizesAndConversionsOfADeskAwayFromTheOrigin)
{
    // The margin is half the visible size on each side: 800 / 2 and 600 / 2. The desk takes 1000 ·
    // 2 by 500 · 2, and both margins make it 2000 + 800 by 1000 + 600. A desk point lands at its
    // coordinate times the zoom plus the margin, so (100, 50) gives (200 + 400, 100 + 300).
    view->setZoom(2);
    EXPECT_EQ(view->marginSize(), (Size{400, 300}));
    EXPECT_EQ(view->displayedDeskSize(), (Size{2000, 1000}));
    EXPECT_EQ(view->deskWithMarginSize(), (Size{2800, 1600}));
    EXPECT_EQ(view->deskBoundsOrigin(), (Point{200, 100}));
    expectPoint(view->viewPointForModelPoint(Point{100, 50}), Point{600, 400});

    // Points given with a canvas count from that canvas's corner: (0, 0) is desk point (300, 200),
    // which lands at (300 · 2 + 400, 200 · 2 + 300) = (1000, 700). Were the canvas to stick out of
    // the desk, the bounds would grow, hence the check on them first.
    const auto canvas = addCanvas(Rect(300, 200, 100, 100));
    ASSERT_EQ(desk->bounds(), Rect(100, 50, 1000, 500)) << "the canvas lies inside the desk";
    expectPoint(view->viewPointForModelPoint(Point{0, 0}, canvas.get()), Point{1000, 700});
    expectRect(view->viewRectForModelRect(Rect(0, 0, 10, 10), canvas.get()), Rect(1000, 700, 20, 20));

    // The transformers answer as the view does, each in its own space.
    const auto onCanvas = view->canvasViewTransformerForCanvas(canvas);
    expectPoint(onCanvas->viewPointForModelPoint(Point{0, 0}), Point{1000, 700});
    expectRect(onCanvas->viewRectForModelRect(Rect(0, 0, 10, 10)), Rect(1000, 700, 20, 20));
    // Both ends go through the point conversion: (10, 5) doubles to (20, 10) and is added to the
    // canvas corner at (1000, 700).
    const DLLine line = onCanvas->viewLineForModelLine(DLLine{Point{0, 0}, Point{10, 5}});
    expectPoint(line.start, Point{1000, 700});
    expectPoint(line.end, Point{1020, 710});
    const auto onDesk = view->deskViewTransformer();
    expectPoint(onDesk->viewPointForModelPoint(Point{100, 50}), Point{600, 400});
    // The same spot as the canvas's corner, named in desk coordinates this time, so both
    // transformers must agree on (1000, 700).
    expectRect(onDesk->viewRectForModelRect(Rect(300, 200, 10, 10)), Rect(1000, 700, 20, 20));
    EXPECT_EQ(onDesk->viewBounds(), view->bounds());
}

// A length has no position, so margin and desk origin must not enter into it; multiplying and
// dividing by the zoom is all that happens.
TEST_F(CanvasGeometryTest, LengthsScaleWithTheZoomOnly)
{
    struct Case {
        double zoom;
        double model;
        double view;
    };
    // The last two cases ask for zooms outside the range and get its ends: 100 is held to 32, so 1
    // becomes 32, and 0.01 is held to 0.25, so 4 becomes 1.
    for (const Case& c : {Case{0.25, 3, 0.75}, Case{4, 0.25, 1}, Case{1, 7, 7}, Case{DLCanvasView::kMaximumZoom, 1, 32},
                          Case{DLCanvasView::kMinimumZoom, 4, 1}, Case{100, 1, 32}, Case{0.01, 4, 1}}) {
        view->setZoom(c.zoom);
        EXPECT_DOUBLE_EQ(view->viewLengthForModelLength(c.model), c.view) << c.zoom;
        EXPECT_DOUBLE_EQ(view->modelLengthForViewLength(c.view), c.model) << c.zoom;
        const auto transformer = view->deskViewTransformer();
        EXPECT_DOUBLE_EQ(transformer->viewLengthForModelLength(c.model), c.view) << c.zoom;
    }
}

TEST_F(CanvasGeometryTest, ConversionsAreEachOthersInverse)
{
    // This canvas starts left of the desk's former edge at 100, so the desk's bounds now begin at
    // a negative, fractional x and the conversions run with that as well.
    const auto canvas = addCanvas(Rect(-250.5, 75.25, 40, 30));
    for (double zoom : {DLCanvasView::kMinimumZoom, 0.3, 1.0, 3.0, DLCanvasView::kMaximumZoom}) {
        view->setZoom(zoom);
        // A null canvas selects desk space, so each zoom is tried in both spaces with the same
        // point and rectangle.
        for (const DLCanvas* c : {static_cast<const DLCanvas*>(nullptr), static_cast<const DLCanvas*>(canvas.get())}) {
            const Point p{12.5, -7.75};
            expectPoint(view->modelPointForViewPoint(view->viewPointForModelPoint(p, c), c), p, 1e-9);
            const Rect r(3, 4, 20, 10);
            expectRect(view->modelRectForViewRect(view->viewRectForModelRect(r, c), c), r, 1e-9);
        }
        const auto transformer = view->canvasViewTransformerForCanvas(canvas);
        // The line falls from y = 2 to y = -4, so its start is not its lower end; the round trip
        // must keep which end is which.
        const DLLine line{Point{1, 2}, Point{30, -4}};
        const DLLine back = transformer->modelLineForViewLine(transformer->viewLineForModelLine(line));
        expectPoint(back.start, line.start);
        expectPoint(back.end, line.end);
    }
}

TEST_F(CanvasGeometryTest, BezierPathsMoveLikePointsAndScaleTheirLineWidth)
{
    // The path's corner goes to (300 · 2 + 400, 200 · 2 + 300) = (1000, 700), its extent of 10 by
    // 5 doubles to 20 by 10 and its line width of 1.5 becomes 3. The way back halves them again.
    const auto canvas = addCanvas(Rect(300, 200, 100, 100));
    view->setZoom(2);
    platform::BezierPath path;
    path.moveToPoint(Point{0, 0});
    path.lineToPoint(Point{10, 5});
    path.setLineWidth(1.5);
    const platform::BezierPath shown = view->viewBezierPathForModelBezierPath(path, canvas.get());
    EXPECT_DOUBLE_EQ(shown.lineWidth(), 3);
    expectRect(shown.bounds(), Rect(1000, 700, 20, 10));
    const platform::BezierPath back = view->modelBezierPathForViewBezierPath(shown, canvas.get());
    EXPECT_DOUBLE_EQ(back.lineWidth(), 1.5);
    expectRect(back.bounds(), Rect(0, 0, 10, 5));
    // Without a canvas the path is in desk space.
    expectRect(view->viewBezierPathForModelBezierPath(path).bounds(), Rect(400, 300, 20, 10));
}

// The square is sized in view space after its centre is converted, which keeps it from growing
// with the zoom. For origin (0, 0) at zoom 1 the centre is (300 + 400, 200 + 300) = (700, 500) and
// the square (695, 495, 10, 10).
TEST_F(CanvasGeometryTest, TheOriginSquareIsTenPointsAtEveryZoom)
{
    const auto canvas = addCanvas(Rect(300, 200, 100, 100));
    // Around the canvas's origin, wherever the user put it.
    for (Point origin : {Point{0, 0}, Point{30, 70}}) {
        canvas->setOrigin(origin);
        for (double zoom : {DLCanvasView::kMinimumZoom, 0.5, 1.0, 7.0, DLCanvasView::kMaximumZoom}) {
            SCOPED_TRACE(zoom);
            view->setZoom(zoom);
            // The centre is taken anew for each zoom, since the same canvas point moves in view
            // space when the zoom changes.
            const Point centre = view->viewPointForModelPoint(origin, canvas.get());
            expectRect(view->originRectForCanvas(*canvas), Rect(centre.x - 5, centre.y - 5, 10, 10));
        }
    }
}

TEST_F(CanvasGeometryTest, NearestCanvasPrefersTheEarlierOnATie)
{
    // Horizontally the first canvas covers 100 to 1100 and the one apart 1300 to 1400. At x = 1250
    // they are 150 and 50 away, so the latter wins; at x = 1200 both are 100 away and the order in
    // the desk decides. All three heights lie within both canvases' ranges or inside the first, so
    // only x matters outside.
    const auto first = desk->canvases().front();
    const auto overlapping = addCanvas(Rect(200, 100, 100, 100));
    const auto apart = addCanvas(Rect(1300, 50, 100, 100));
    struct Case {
        Point deskPoint;
        std::shared_ptr<DLCanvas> expected;
        const char* what;
    };
    for (const Case& c : {Case{Point{250, 150}, first, "inside two: the earlier"},
                          Case{Point{1250, 100}, apart, "outside all: the nearest edge"},
                          Case{Point{1200, 100}, first, "equally far from two: the earlier"}}) {
        EXPECT_EQ(view->nearestCanvasToViewPoint(view->viewPointForModelPoint(c.deskPoint)), c.expected) << c.what;
    }
    // With no canvas to choose from the answer is null, so callers have to expect that.
    auto empty = std::make_shared<DLDesk>();
    empty->setDocument(document);
    view->setDesk(empty);
    EXPECT_EQ(view->nearestCanvasToViewPoint(Point{0, 0}), nullptr);
}

TEST_F(CanvasGeometryTest, ScrollPointAndOffsetRoundTrip)
{
    // A zoom of 0.1 is held to the minimum of 0.25, which gives the coarsest scroll steps of the
    // four.
    for (double zoom : {0.1, 1.0, 2.0, 13.0}) {
        view->setZoom(zoom);
        for (Point offset : {Point{0, 0}, Point{1000, 500}, Point{333.3, 17.9}, Point{500, 250}}) {
            view->setOffset(offset);
            // Scroll points are whole numbers, which is where the round trip loses precision. At
            // zoom 2 an offset of 333.3 scrolls to 666.6, rounded to 667, and comes back as 333.5.
            const Point scroll = view->scrollPointForOffset();
            EXPECT_EQ(scroll.x, std::round(scroll.x));
            // One scroll point is D / (F − S) of offset.
            const Size range{view->deskWithMarginSize().width - 800, view->deskWithMarginSize().height - 600};
            const Point back = view->offsetForScrollPoint(scroll);
            EXPECT_NEAR(back.x, offset.x, 0.5 * 1000 / range.width + 1e-9) << zoom;
            EXPECT_NEAR(back.y, offset.y, 0.5 * 500 / range.height + 1e-9) << zoom;
        }
    }
}

TEST_F(CanvasGeometryTest, OffsetsAreClampedToTheDeskAndFinite)
{
    struct Case {
        Point requested;
        Point stored;
    };
    // Each axis is held to its own range: (-10, 600) becomes (0, 500). The last case leaves a
    // point inside both ranges, which the non-finite request below must then preserve.
    for (const Case& c : {Case{Point{-10, 600}, Point{0, 500}}, Case{Point{2000, -1}, Point{1000, 0}},
                          Case{Point{250, 125}, Point{250, 125}}}) {
        view->setOffset(c.requested);
        EXPECT_EQ(view->offset(), c.stored);
    }
    view->setOffset(Point{NAN, INFINITY});
    EXPECT_EQ(view->offset(), (Point{250, 125})) << "non-finite requests leave the offset";
    // Clamping alone would not catch this, since a NaN compares false with both limits.
    view->setZoom(NAN);
    EXPECT_TRUE(std::isfinite(view->zoom()));
}

TEST_F(CanvasGeometryTest, ADeskWithoutExtentStoresNoNaN)
{
    // A canvas is at least a point wide, so a desk without extent is one
    // without canvases.
    auto empty = std::make_shared<DLDesk>();
    empty->setDocument(document);
    // Everything below depends on an extent of zero, where the scroll range is zero too and a
    // plain division by it would give NaN or infinity.
    ASSERT_EQ(empty->bounds().size, (Size{0, 0}));
    view->setDesk(empty);
    // Each of these calls recomputes the offset or the frame from the desk's size, so together
    // they try the paths on which a zero extent could get into the stored state.
    view->setOffset(Point{40, 200});
    view->setZoom(3);
    view->adaptToCanvasResize();
    view->adaptToNewDeskDisplaySize();
    EXPECT_EQ(view->offset(), (Point{0, 0}));
    const Point scroll = view->scrollPointForOffset();
    EXPECT_TRUE(std::isfinite(scroll.x) && std::isfinite(scroll.y));
    EXPECT_EQ(view->offsetForScrollPoint(Point{7, 8}), (Point{0, 0}));
    // The document keeps a desk's settings beyond the time the view shows it, so a NaN there would
    // return with the desk.
    const Point stored = document->viewSettingsForDesk(empty)->offset();
    EXPECT_TRUE(std::isfinite(stored.x) && std::isfinite(stored.y));
    EXPECT_TRUE(std::isfinite(view->bounds().origin.x) && std::isfinite(view->bounds().origin.y));
}

TEST_F(CanvasGeometryTest, ZoomingKeepsTheMiddlePoint)
{
    // The order matters: the offset is stored, the clip scrolled to it, and only then is the
    // middle taken as the point that zooming holds. Taken earlier, it would be the middle of the
    // previous position.
    view->setZoom(1);
    view->setOffset(Point{300, 120});
    view->scrollToOffset();
    view->resetZoomingPointOfInterest();
    const Point before = deskPointInTheMiddle();
    // The point is compared with the one before the first zoom, so drift adding up over the steps
    // shows. The allowance is one view point in desk units: 0.5 at zoom 2, but 2 at zoom 0.5.
    for (double zoom : {2.0, 8.0, 0.5}) {
        view->setZoom(zoom);
        // Within the rounding of the scroll position, a point of the view.
        expectPoint(deskPointInTheMiddle(), before, 1.0 / zoom + 1e-9);
    }
}

TEST_F(CanvasGeometryTest, EachDeskKeepsItsZoomAndOffset)
{
    view->setZoom(4);
    view->setOffset(Point{200, 100});
    auto other = std::make_shared<DLDesk>();
    other->setDocument(document);
    auto canvas = DLCanvas::canvasWithDesk(other);
    canvas->setBounds(Rect(0, 0, 300, 300));
    other->addCanvas(canvas);
    view->setDesk(other);
    // A desk shown for the first time starts at zoom 1 with its middle in view: half of 300 each
    // way.
    EXPECT_DOUBLE_EQ(view->zoom(), 1);
    EXPECT_EQ(view->offset(), (Point{150, 150}));
    view->setDesk(desk);
    EXPECT_DOUBLE_EQ(view->zoom(), 4);
    expectPoint(view->offset(), Point{200, 100}, 0.5);
}

// A desk far larger than any widget could be: the view's frame is numbers
// only, and what exists in pixels is the visible area.
TEST_F(CanvasGeometryTest, AHugeDeskScrollsEndToEndWithNothingBeyondTheVisibleArea)
{
    // The widest case: 20000 · 32 + 800 = 640,800 points across, with offsets running to 20,000 on
    // both axes.
    firstCanvas()->setBounds(Rect(0, 0, 20000, 20000));
    view->adaptToCanvasResize();
    const double zoom = DLCanvasView::kMaximumZoom;
    view->setZoom(zoom);
    ASSERT_EQ(view->frame().size, (Size{20000 * zoom + 800, 20000 * zoom + 600}));
    auto* clip = window->contentView();
    // At zoom 32 each of these falls on a whole scroll point, for instance 12345.5 · 32 = 395,056
    // and 77.25 · 32 = 2472, and both ends of the range are among them.
    for (Point offset : {Point{0, 0}, Point{20000, 20000}, Point{12345.5, 77.25}, Point{10000, 19999}}) {
        view->setOffset(offset);
        view->scrollToOffset();
        // The clip scrolled to the exact scroll point of the offset.
        EXPECT_EQ(clip->bounds().origin, view->scrollPointForOffset());
        // The widget and the image painted are the visible area's size.
        EXPECT_LE(view->width(), 800);
        EXPECT_LE(view->height(), 600);
        const Rect visible = view->visibleRect();
        expectRect(visible, Rect(view->convertPointFromView(clip->bounds().origin, clip), Size{800, 600}), 1e-6);
        // The desk point in the middle is the offset, up to the rounding of
        // the scroll point (half a point at this zoom is 1/64 desk point).
        expectPoint(deskPointInTheMiddle(), offset, 0.5 / zoom + 1e-9);
        // Through the window and back, a view point stays exact.
        const Point inside{visible.minX() + 123.25, visible.minY() + 45.5};
        // A null view stands for window space. The tolerance is wider than elsewhere because
        // coordinates of several hundred thousand pass through the conversion twice.
        expectPoint(view->convertPointFromView(view->convertPointToView(inside, nullptr), nullptr), inside, 1e-6);
    }
    // At the right end the margin is all that lies beyond the middle, so the scroll point is the
    // full range, 20000 · 32 = 640,000.
    view->setOffset(Point{20000, 0});
    view->scrollToOffset();
    EXPECT_EQ(clip->bounds().origin, (Point{20000 * zoom, 0})) << "scrolled to the right end";
    const QImage image = grab();
    EXPECT_EQ(image.size(), QSize(800, 600));
}

TEST_F(CanvasGeometryTest, ScrollingTheClipMovesTheOffset)
{
    // The scroll range is 2000 by 1000 here, so offset (500, 250) puts the clip at (1000, 500).
    // Moving it to (1100, 460) gives the offset (1100 / 2000 · 1000, 460 / 1000 · 500) = (550,
    // 230).
    view->setZoom(2);
    view->setOffset(Point{500, 250});
    view->scrollToOffset();
    auto* clip = window->contentView();
    const Point before = clip->bounds().origin;
    // As the scrollers do: the clip scrolls, the view takes the offset.
    clip->scrollToPoint(Point{before.x + 100, before.y - 40});
    const Size range{view->frame().size.width - 800, view->frame().size.height - 600};
    expectPoint(view->offset(), Point{(before.x + 100) / range.width * 1000, (before.y - 40) / range.height * 500});
    // Unflipped: scrolled to the origin, the desk's lower-left corner is
    // the margin away from the clip's lower-left corner.
    clip->scrollToPoint(Point{0, 0});
    EXPECT_EQ(view->offset(), (Point{0, 0}));
    expectPoint(view->convertPointToView(view->viewPointForModelPoint(Point{100, 50}), clip), Point{400, 300});

    // The wheel scrolls only over the visible part of the scroll view.
    view->setOffset(Point{500, 250});
    view->scrollToOffset();
    const Point middle = view->offset();
    auto inside = platform::ui::Event::mouse(platform::ui::EventType::ScrollWheel, Point{400, 300});
    inside.deltaY = 3;
    window->scrollWheel(inside);
    EXPECT_GT(view->offset().y, middle.y) << "the wheel turned away shows what is above";
    const Point scrolled = view->offset();
    // The visible area is 800 wide, so x = 900 lies beside it and the same turn of the wheel must
    // change nothing.
    auto outside = platform::ui::Event::mouse(platform::ui::EventType::ScrollWheel, Point{900, 300});
    outside.deltaY = 3;
    window->scrollWheel(outside);
    EXPECT_EQ(view->offset(), scrolled);
}

TEST_F(CanvasGeometryTest, ResizingTheWindowKeepsTheOffsetAndMovesTheMargin)
{
    view->setZoom(2);
    view->setOffset(Point{700, 100});
    view->scrollToOffset();
    // The margins become half of the new size and the desk stays 2000 by 1000, so the frame is
    // 2000 + 1000 by 1000 + 400. The middle stays at desk point (100 + 700, 50 + 100), which means
    // the clip has to scroll along with the margin.
    window->setFrameSize(Size{1000, 400});
    EXPECT_EQ(view->marginSize(), (Size{500, 200}));
    EXPECT_EQ(view->frame().size, (Size{3000, 1400}));
    expectPoint(view->offset(), Point{700, 100});
    expectPoint(deskPointInTheMiddle(), Point{800, 150}, 0.5);
    EXPECT_LE(view->width(), 1000);
}

// The view's binding to its document: desk changes, cursors and the
// connection observations.
using CanvasBindingTest = CanvasGeometryTest;

TEST_F(CanvasBindingTest, ADeskChosenInTheDocumentComesBackAtItsZoomAndOffset)
{
    // These values belong to the first desk and must survive the visit to the second one.
    view->setZoom(4);
    view->setOffset(Point{200, 100});
    document->addNewDesk();
    const auto added = document->selectedDesk();
    ASSERT_NE(added, desk);
    // The zoom is written to the document's settings before the view is told of the desk, so the
    // view has to read it from there. The test delivers the change itself by calling
    // documentDidChange.
    document->viewSettingsForDesk(added)->setZoom(8);
    view->documentDidChange(NRVNotification{});
    EXPECT_EQ(view->desk(), added);
    EXPECT_DOUBLE_EQ(view->targetZoom(), 8) << "the tiles head for the new desk's zoom";
    EXPECT_DOUBLE_EQ(view->zoom(), 8);

    document->setSelectedDesk(desk);
    view->documentDidChange(NRVNotification{});
    EXPECT_EQ(view->desk(), desk);
    EXPECT_DOUBLE_EQ(view->targetZoom(), 4);
    EXPECT_DOUBLE_EQ(view->zoom(), 4);
    expectPoint(view->offset(), Point{200, 100}, 0.5);
}

TEST_F(CanvasBindingTest, TheSameHoverCursorTwiceRebuildsNothing)
{
    const auto crosshair = platform::Cursor::standard(platform::Cursor::Shape::Crosshair);
    // Counted from here on, because setting the view up may have built cursor rectangles already.
    const int before = view->cursorRectBuildCount();
    view->setHoverCursor(crosshair);
    EXPECT_EQ(view->cursorRectBuildCount(), before + 1);
    view->setHoverCursor(crosshair);
    EXPECT_EQ(view->cursorRectBuildCount(), before + 1) << "the same cursor again";
    const auto hand = platform::Cursor::standard(platform::Cursor::Shape::OpenHand);
    view->setHoverCursor(hand);
    EXPECT_EQ(view->cursorRectBuildCount(), before + 2);
    // The corners are taken one point inside the visible rectangle: the cursor has to cover the
    // whole visible area, edges included.
    const Rect visible = view->visibleRect();
    for (Point corner : {Point{visible.minX() + 1, visible.minY() + 1}, Point{visible.maxX() - 1, visible.maxY() - 1},
                         Point{visible.midX(), visible.midY()}}) {
        const platform::Cursor* shown = view->cursorAtPoint(corner);
        ASSERT_TRUE(shown);
        EXPECT_EQ(*shown, hand);
    }
    // No hover cursor leaves no cursor rectangle at all, not one with a default cursor.
    view->setHoverCursor(std::nullopt);
    EXPECT_EQ(view->cursorAtPoint(Point{visible.midX(), visible.midY()}), nullptr);
}

TEST_F(CanvasBindingTest, ConnectionNotificationsFollowTheBoundDocument)
{
    // A second sender is needed to tell a view that watches its own document from one that counts
    // the name regardless of who posts it.
    const auto second = DLDocument::document();
    second->finishLoading();
    const QString name = QStringLiteral("DLConnectionBeginNotification");
    NRVNotificationCenter::postNotificationName(name, document);
    EXPECT_EQ(view->connectionNotificationCount(), 1);
    view->setDocument(second);
    NRVNotificationCenter::postNotificationName(name, document);
    NRVNotificationCenter::postNotificationName(QStringLiteral("DLConnectionEndNotification"), document);
    EXPECT_EQ(view->connectionNotificationCount(), 1) << "the first document is no longer watched";
    NRVNotificationCenter::postNotificationName(QStringLiteral("DLConnectionUpdateNotification"), second);
    EXPECT_EQ(view->connectionNotificationCount(), 2);
    // Unbinding takes the observations away as well; otherwise the post below would raise the
    // count to 3.
    view->setDocument(nullptr);
    NRVNotificationCenter::postNotificationName(name, second);
    EXPECT_EQ(view->connectionNotificationCount(), 2);
}

} // namespace
