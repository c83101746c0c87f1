// The shadow control and its popover editor offscreen, with scripted
// events: where the opened editor draws the marker for an offset, marker
// drags (rounding, the Shift hysteresis, one undo step), the ring drag,
// keys, the scroll wheel with and without the focus, the marker's display
// limit, and the colour a shared shadow colour gets before the picker
// writes.

#include "app/AppTestSupport.h"
#include "model/document/DLDocument.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "platform/Services.h"
#include "platform/UndoManager.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/Popover.h"
#include "ui/colour/DLColorPickerController.h"
#include "ui/inspector/DLShadowControl.h"
#include "ui/inspector/DLShadowViewController.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventScript;
using platform::ui::EventType;
namespace KeyCode = platform::ui::KeyCode;
namespace Modifier = platform::ModifierFlag;

namespace {

class ShadowEditorTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        library = document->library();
        color = library->addColorWithName(QStringLiteral("Ink"), platform::Color::blackColor());
        shadow = library->addShadowWithName(QStringLiteral("Drop"), color, 0, 0, 2, 0.5);
        document->undoManager().endAutomaticGrouping();
        document->undoManager().removeAllActions();
        // 240 × 120: the origin is (120, 60); with no offset the marker's
        // centre is (119.5, 59.5).
        control = std::make_unique<DLShadowControl>(Rect(0, 0, 240, 120));
        control->resize(240, 120);
        control->setDLShadow(shadow);
    }
    Event mouse(EventType type, double x, double y, quint64 flags = 0)
    {
        return Event::mouse(type, Point(x, y), flags, 1, control.get());
    }
    // Presses at `from`, drags through `path` and releases at its end.
    void drag(Point from, const std::vector<Point>& path, quint64 flags = 0)
    {
        EventScript script;
        for (const Point& p : path)
            script.append(mouse(EventType::LeftMouseDragged, p.x, p.y, flags));
        const Point end = path.empty() ? from : path.back();
        script.append(mouse(EventType::LeftMouseUp, end.x, end.y, flags));
        Event down = mouse(EventType::LeftMouseDown, from.x, from.y, flags);
        control->mouseDown(down);
        EXPECT_TRUE(script.isEmpty());
    }
    void key(quint16 code, quint64 flags = 0)
    {
        Event e = Event::key(EventType::KeyDown, code, QString(), flags, control.get());
        control->keyDown(e);
    }
    void scroll(double dx, double dy, quint64 flags = 0)
    {
        Event e = Event::mouse(EventType::ScrollWheel, Point(5, 5), flags, 0, control.get());
        e.deltaX = dx;
        e.deltaY = dy;
        control->scrollWheel(e);
    }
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

    const Point marker{119.5, 59.5};
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;
    std::shared_ptr<DLColor> color;
    std::shared_ptr<DLShadow> shadow;
    std::unique_ptr<DLShadowControl> control;
};

TEST_F(ShadowEditorTest, GeometryFollowsTheOffsetAndTheBlur)
{
    EXPECT_EQ(control->origin(), Point(120, 60));
    EXPECT_EQ(control->centerCrossRect(), Rect(115, 55, 10, 10));
    EXPECT_EQ(control->shadowRect(), Rect(114.5, 54.5, 10, 10));
    // Ring radius 10 + 5 × blur.
    EXPECT_EQ(control->blurRadiusRingRect(), Rect(99.5, 39.5, 40, 40));
    EXPECT_TRUE(control->isPointInInnerArea(marker));
    EXPECT_FALSE(control->isPointInRingBand(marker));
    EXPECT_TRUE(control->isPointInRingBand(Point(marker.x + 19, marker.y)));
    EXPECT_FALSE(control->isPointInRingBand(Point(marker.x + 30, marker.y)));
}

TEST_F(ShadowEditorTest, MarkerDragMovesFivePointsPerPointOfOffset)
{
    struct Case {
        double dx;
        double expectedX;
    };
    for (const Case& c : {Case{2, 1}, Case{-3, -1}, Case{1, 0}, Case{-2, 0}, Case{12, 3}}) {
        shadow->setXOffset(0);
        shadow->setYOffset(0);
        drag(marker, {Point(marker.x + c.dx, marker.y)});
        EXPECT_EQ(shadow->xOffset(), c.expectedX) << "dragged by " << c.dx;
        EXPECT_EQ(shadow->yOffset(), 0) << "dragged by " << c.dx;
        EXPECT_FALSE(control->isShadowDragged());
    }
}

TEST_F(ShadowEditorTest, ShiftDragKeepsToOneAxisAfterTenPoints)
{
    // 12 right and 3 up: only x, by round(12.5 × 0.2).
    drag(marker, {Point(marker.x + 12, marker.y + 3)}, Modifier::Shift);
    EXPECT_EQ(shadow->xOffset(), 3);
    EXPECT_EQ(shadow->yOffset(), 0);

    // The same, then 11 further up: the reference point moved with the x
    // step, so now only y changes.
    shadow->setXOffset(0);
    drag(marker, {Point(marker.x + 12, marker.y + 3), Point(marker.x + 12, marker.y + 14)}, Modifier::Shift);
    EXPECT_EQ(shadow->xOffset(), 3);
    EXPECT_EQ(shadow->yOffset(), 3);

    // Short moves under the hysteresis change nothing.
    shadow->setXOffset(0);
    shadow->setYOffset(0);
    drag(marker, {Point(marker.x + 9, marker.y + 2)}, Modifier::Shift);
    EXPECT_EQ(shadow->offset(), Point(0, 0));
}

TEST_F(ShadowEditorTest, RingDragSetsTheBlurAndNeverBelowZero)
{
    const Point onRing(marker.x + 19, marker.y);
    drag(onRing, {Point(marker.x + 30, marker.y)});
    EXPECT_EQ(shadow->blurRadius(), 4);
    // The ring now has radius 30: press on it and go inside the marker.
    drag(Point(marker.x + 30, marker.y), {Point(marker.x + 1, marker.y)});
    EXPECT_EQ(shadow->blurRadius(), 0);
    EXPECT_FALSE(control->isRingDragged());
}

TEST_F(ShadowEditorTest, MarkerDragIsOneUndoStep)
{
    drag(marker, {Point(marker.x + 5, marker.y), Point(marker.x + 12, marker.y + 14)});
    EXPECT_EQ(shadow->offset(), Point(3, 3));
    EXPECT_EQ(undoSteps(), 1);
    document->undoManager().undo();
    EXPECT_EQ(shadow->offset(), Point(0, 0));
}

TEST_F(ShadowEditorTest, KeysNudgeTheOffsetOrWithOptionTheBlur)
{
    struct Case {
        quint16 key;
        quint64 flags;
        Point offset;
        double blur;
    };
    const Case cases[] = {
        {KeyCode::RightArrow, 0, {1, 0}, 2},
        {KeyCode::LeftArrow, 0, {-1, 0}, 2},
        {KeyCode::UpArrow, 0, {0, 1}, 2},
        {KeyCode::DownArrow, 0, {0, -1}, 2},
        {KeyCode::RightArrow, Modifier::Option, {0, 0}, 2.1},
        {KeyCode::DownArrow, Modifier::Option, {0, 0}, 1.9},
        {KeyCode::RightArrow, Modifier::Option | Modifier::Shift, {0, 0}, 3},
        {KeyCode::LeftArrow, Modifier::Option | Modifier::Shift, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        shadow->setOffset(Point(0, 0));
        shadow->setBlurRadius(2);
        key(c.key, c.flags);
        EXPECT_EQ(shadow->offset(), c.offset) << "key " << c.key << " flags " << c.flags;
        EXPECT_NEAR(shadow->blurRadius(), c.blur, 1e-9) << "key " << c.key << " flags " << c.flags;
    }
}

TEST_F(ShadowEditorTest, ScrollingActsOnlyWithTheFocusOneUnitPerEvent)
{
    scroll(5, 0);
    scroll(0, -3);
    EXPECT_EQ(shadow->offset(), Point(0, 0));

    control->show();
    control->activateWindow();
    control->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(control->isFirstResponder());
    scroll(7, 0);  // x − 1, whatever the size
    scroll(0, 2);  // y + 1
    scroll(0, 0);  // nothing
    EXPECT_EQ(shadow->offset(), Point(-1, 1));
    scroll(-1, 0, Modifier::Option);  // blur + 1
    scroll(0, -4, Modifier::Option);  // blur − 1
    scroll(0, 4, Modifier::Option);   // blur + 1
    EXPECT_EQ(shadow->blurRadius(), 3);
    EXPECT_EQ(shadow->offset(), Point(-1, 1));
}

TEST_F(ShadowEditorTest, MarkerStopsAtTheEdgeOfItsRange)
{
    const Rect cross = control->centerCrossRect();
    EXPECT_EQ(DLShadowControl::shadowRectForOffset(cross, Point(30, 0)),
              DLShadowControl::shadowRectForOffset(cross, Point(20.1, 0)));
    EXPECT_EQ(DLShadowControl::shadowRectForOffset(cross, Point(0, -30)),
              DLShadowControl::shadowRectForOffset(cross, Point(0, -10.9)));
    // Drawn: an offset of 30 and one of 40 look the same, 10 does not.
    auto imageAt = [&](double x) {
        shadow->setXOffset(x);
        return control->renderedImage(1);
    };
    const QImage at30 = imageAt(30);
    EXPECT_EQ(at30, imageAt(40));
    EXPECT_NE(at30, imageAt(10));
}

TEST_F(ShadowEditorTest, SharedDerivedOrFixedColourIsReplacedBeforeThePickerWrites)
{
    DLColorPickerController picker;
    // Used once (by this shadow), basic and editable: kept.
    control->willChangeColor(picker);
    EXPECT_EQ(shadow->color(), color);

    // Used by a second item: the shadow gets a colour of its own.
    library->addShadowWithName(QStringLiteral("Other"), color, 1, 1, 1, 1);
    control->willChangeColor(picker);
    auto own = std::dynamic_pointer_cast<DLColor>(shadow->color());
    ASSERT_TRUE(own);
    EXPECT_NE(own, color);
    EXPECT_EQ(own->name(), QStringLiteral("Drop Color"));

    // A derived colour is replaced too.
    auto derived = library->addColorWithName(QStringLiteral("Tint"), platform::Color::redColor());
    derived->setParentColor(color);
    shadow->setColor(derived);
    ASSERT_TRUE(derived->isDerived());
    control->willChangeColor(picker);
    EXPECT_NE(shadow->color(), derived);
}

TEST_F(ShadowEditorTest, EditorClosesOnEscapeKeepsOpenWithFocusInsideAndTellsTheOpener)
{
    DLShadowViewController editor;
    editor.setDocument(document);
    editor.setShadow(shadow);
    ASSERT_TRUE(editor.view());
    EXPECT_EQ(editor.shadowControlView()->shadow(), shadow);
    EXPECT_EQ(editor.nameTextField()->text(), QStringLiteral("Drop"));

    QWidget anchor;
    anchor.resize(100, 100);
    anchor.show();
    platform::ui::Popover popover;
    editor.setPopover(&popover);
    popover.setContentView(editor.view());
    int stopped = 0;
    editor.setEditingWasStoppedHandler([&] { ++stopped; });

    popover.showRelativeToRect(Rect(0, 0, 10, 10), &anchor, platform::ui::RectEdge::MaxX);
    ASSERT_TRUE(popover.isShown());
    popover.window()->activateWindow();
    QApplication::processEvents();
    // The name field has the focus: a close by a click elsewhere is refused.
    EXPECT_FALSE(editor.popoverShouldClose(popover));
    EXPECT_FALSE(popover.performClose());
    NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLEscapeObservingContext"));
    EXPECT_FALSE(popover.isShown());
    EXPECT_EQ(stopped, 1);
    popover.setContentView(nullptr);
}

TEST_F(ShadowEditorTest, InTheOpenedEditorTheMarkerSitsAtTheOffsetAndADragMovesItUnderThePointer)
{
    // The shadow's y grows upwards, the picture's downwards: a marker drawn
    // at the pad's centre, or mirrored, or a drag whose sign differs from
    // the drawing's, each shows here. The marker is found in the pixels:
    // the ring for blur 1 and the ring for blur 2 differ only in a circle
    // around it, whose centroid is the marker's centre.
    const auto markerPixel = [&](DLShadowControl& pad) {
        const double blur = shadow->blurRadius();
        shadow->setBlurRadius(1);
        const QImage small = pad.renderedImage(1).convertToFormat(QImage::Format_ARGB32);
        shadow->setBlurRadius(2);
        const QImage large = pad.renderedImage(1).convertToFormat(QImage::Format_ARGB32);
        shadow->setBlurRadius(blur);
        double sx = 0, sy = 0, n = 0;
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x)
                if (small.pixel(x, y) != large.pixel(x, y)) {
                    sx += x + 0.5;
                    sy += y + 0.5;
                    ++n;
                }
        return n > 0 ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
    };
    struct Case {
        Point offset;
        QPoint drag;  // pixels, y down
        Point dragged;
    };
    const Case cases[] = {
        {{0, 0}, {10, -10}, {2, 2}},
        {{3, -3}, {10, 10}, {5, -5}},
        {{10, 5}, {-15, 5}, {7, 4}},
        {{-4, 7}, {5, 20}, {-3, 3}},
    };
    DLShadowViewController editor;
    editor.setDocument(document);
    QWidget anchor;
    anchor.resize(100, 100);
    anchor.show();
    platform::ui::Popover popover;
    editor.setPopover(&popover);
    popover.setContentView(editor.view());
    DLShadowControl* pad = editor.shadowControlView();
    ASSERT_TRUE(pad);
    // Five pixels per point of offset, from the pad's centre.
    const QPointF centre = pad->widgetPointForPoint(pad->origin());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << ", " << c.offset.y);
        shadow->setOffset(c.offset);
        editor.setShadow(shadow);
        popover.showRelativeToRect(Rect(0, 0, 10, 10), &anchor, platform::ui::RectEdge::MaxX);
        ASSERT_TRUE(popover.isShown());
        QApplication::processEvents();

        const QPointF at = markerPixel(*pad);
        EXPECT_NEAR(at.x(), centre.x() + 5 * c.offset.x, 1);
        EXPECT_NEAR(at.y(), centre.y() - 5 * c.offset.y, 1);

        // Pressed where it is drawn and dragged: the offset follows the
        // pointer and the marker is drawn under the pointer again.
        const auto inWindow = [&](QPointF pixel) {
            return pad->convertPointToView(pad->pointForWidgetPoint(pixel), nullptr);
        };
        const Point from = inWindow(at), to = inWindow(at + QPointF(c.drag));
        EventScript script;
        script.append(Event::mouse(EventType::LeftMouseDragged, to, 0, 1, popover.window()));
        script.append(Event::mouse(EventType::LeftMouseUp, to, 0, 1, popover.window()));
        Event down = Event::mouse(EventType::LeftMouseDown, from, 0, 1, popover.window());
        pad->mouseDown(down);
        EXPECT_TRUE(script.isEmpty());
        EXPECT_EQ(shadow->offset(), c.dragged);
        const QPointF moved = markerPixel(*pad);
        EXPECT_NEAR(moved.x(), at.x() + c.drag.x(), 1);
        EXPECT_NEAR(moved.y(), at.y() + c.drag.y(), 1);
        popover.close();
    }
    popover.setContentView(nullptr);
}

} // namespace
