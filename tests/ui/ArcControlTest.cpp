// The arc dial of the oval section, bound to selected ovals: the shaded
// full oval and the closed button, which handle a press picks, drags that
// keep turning past 360, Shift snapping, Control turning the whole arc, the
// tick dots of the snapping modifiers, the dial turned with the oval, and
// one undo step for every selected oval.

#include "app/AppTestSupport.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "platform/ArrayController.h"
#include "platform/Services.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/EventTracker.h"
#include "ui/inspector/DLArcControl.h"
#include "ui/inspector/DLFontSelectionController.h"
#include "ui/inspector/DLInspectorRowSpec.h"
#include "ui/inspector/DLInspectorView.h"
#include "ui/inspector/DLItemInspectorController.h"

#include <QImage>

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventType;
namespace Modifier = platform::ModifierFlag;

// The dial is square and kCenter is half its side. The helpers below rely on both, and painted()
// also takes kSide as the picture's height in pixels.
constexpr double kSide = 66;
constexpr Point kCenter{33, 33};

// The point at the radius and angle (degrees) from the dial's centre.
Point dialPoint(double degrees, double radius = 30)
{
    // Angles run counter-clockwise from the right because y points up in the view: dialPoint(90)
    // is (33, 63), straight above the centre.
    const double radians = degrees * std::numbers::pi / 180;
    return Point{kCenter.x + radius * std::cos(radians), kCenter.y + radius * std::sin(radians)};
}

// Binds a dial to real ovals through the section and its array controller, so a test can drag on
// the dial and read the result from the oval. A test adds its ovals, calls bind(), then drag();
// eventAt() and drag() use the dial that bind() makes and must not run before it.
class ArcControlTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        section = std::make_shared<DLItemInspectorController>();
        items = std::make_shared<platform::ArrayController>();
        section->setItems(items);
        closed.setCell(std::make_unique<platform::ui::ButtonCell>(platform::ui::ButtonType::CheckBox, QStringLiteral("Closed")));
    }
    void TearDown() override
    {
        // The modifier state is shared beyond this fixture, so flags left set here would reach the
        // next test's dial.
        platform::currentModifierState().setModifierFlags(0);
        // The dial holds plain pointers to the section and to the closed button, so it goes before
        // the section does.
        arc.reset();
        section.reset();
        document.reset();
        DocumentTest::TearDown();
    }
    std::shared_ptr<DLOval> addOval(double start, double end)
    {
        auto oval = DLGraphic::graphicWithCanvas<DLOval>(canvas);
        canvas->rootGroup()->addGraphic(oval);
        oval->setWidth(40);
        oval->setHeight(40);
        oval->setStartAngle(start);
        oval->setEndAngle(end);
        // Closes the undo group of the set-up. Otherwise a later undo could take back the oval's
        // creation together with the drag under test.
        document->undoManager().endAutomaticGrouping();
        return oval;
    }
    DLArcControl& bind(const std::vector<std::shared_ptr<DLOval>>& ovals)
    {
        platform::ValueArray values;
        for (const auto& oval : ovals)
            values.push_back(platform::Value(platform::ObjectPtr(oval)));
        items->setContent(platform::Value(values));
        items->setSelectedObjects(values);
        // Only graphics selected on their canvas announce their changes.
        DLCanvas::GraphicSet graphics;
        for (const auto& oval : ovals)
            graphics.insert(oval);
        canvas->setSelection(graphics);
        // Each call replaces the previous dial, so a reference returned by an earlier bind()
        // dangles afterwards. The target and the button are set before awakeFromNib() runs.
        arc = std::make_unique<DLArcControl>(Rect(0, 0, kSide, kSide));
        arc->setTargetObject(section.get());
        arc->setClosedButton(&closed);
        arc->awakeFromNib();
        return *arc;
    }
    Event eventAt(EventType type, Point inView, quint64 flags = 0)
    {
        // Mouse events carry window coordinates, hence the conversion to the null view.
        return Event::mouse(type, arc->convertPointToView(inView, nullptr), flags, 1, arc->window());
    }
    // A press, drags through the points and a release, in view coordinates.
    void drag(Point from, const std::vector<Point>& through, quint64 flags = 0)
    {
        // The drags and the release are queued before the press is delivered, because mouseDown()
        // tracks the mouse itself and takes them from the script before it returns. An event still
        // queued afterwards means that tracking ended early.
        platform::ui::EventScript script;
        for (Point p : through)
            script.append(eventAt(EventType::LeftMouseDragged, p, flags));
        script.append(eventAt(EventType::LeftMouseUp, through.empty() ? from : through.back(), flags));
        Event down = eventAt(EventType::LeftMouseDown, from, flags);
        arc->mouseDown(down);
        EXPECT_TRUE(script.isEmpty());
    }
    // Whether the dial painted the pixel that covers (x, y) of the view (y up).
    bool painted(const QImage& picture, double x, double y)
    {
        // Picture rows count from the top while y counts from the bottom: y 0.5 reads row 65 and y
        // 65.5 reads row 0. The picture must be rendered at scale 1 and the point must lie inside
        // the view. Paint of whatever colour counts.
        return qAlpha(picture.pixel(int(std::floor(x)), int(kSide - 1 - std::floor(y)))) > 0;
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLItemInspectorController> section;
    std::shared_ptr<platform::ArrayController> items;
    platform::ui::Control closed;
    std::unique_ptr<DLArcControl> arc;
};

TEST_F(ArcControlTest, AnglesKeepTurningAroundTheOldAngle)
{
    // The result is the new angle shifted by whole turns until it lies nearest the old one. From
    // 350 to 10 the short way is 20 forward, giving 370; from 10 to 350 it is 20 back, giving -10.
    // For -400 and 300, two turns off 300 gives -420, just 20 away.
    const struct {
        double oldAngle, newAngle, expected;
    } cases[] = {
        {0, 90, 90}, {350, 10, 370}, {0, -10, -10}, {720, 30, 750}, {10, 350, -10}, {-400, 300, -420},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DLArcControl::infiniteAngleForOldAngle(c.oldAngle, c.newAngle), c.expected)
            << c.oldAngle << " " << c.newAngle;
}

TEST_F(ArcControlTest, AFullOvalIsShadedWholeAndDisablesTheClosedButton)
{
    // Equal angles count as a full oval just as a whole turn does, wherever it starts; only the
    // quarter arc leaves the button enabled.
    const struct {
        double start, end;
        bool closedEnabled;
    } cases[] = {{0, 360, false}, {30, 30, false}, {0, 90, true}, {360, 720, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.end);
        DLArcControl& control = bind({addOval(c.start, c.end)});
        EXPECT_EQ(control.start(), c.start);
        EXPECT_EQ(control.end(), c.end);
        EXPECT_EQ(closed.isEnabled(), c.closedEnabled);
        // An open arc leaves part of the dial unshaded, so sampling all round makes sense only for
        // the full ones.
        if (c.closedEnabled)
            continue;
        const QImage picture = control.renderedImage(1);
        // Samples at 10, 55, 100 and so on up to 325 degrees, half way out to the handle radius
        // used by dialPoint().
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(painted(picture, dialPoint(45.0 * i + 10, 15).x, dialPoint(45.0 * i + 10, 15).y)) << i;
    }
}

TEST_F(ArcControlTest, APressHalfWayPicksTheStartHandle)
{
    const auto oval = addOval(0, 180);
    bind({oval});
    // The centre is as far from one handle as from the other.
    drag(kCenter, {dialPoint(30)});
    // The tie goes to the start handle; the end stays where it was.
    EXPECT_EQ(oval->startAngle(), 30);
    EXPECT_EQ(oval->endAngle(), 180);
    EXPECT_FALSE(arc->isHighlightedStart());
    EXPECT_FALSE(arc->isHighlightedEnd());
    // Nearer the end handle, the end follows.
    drag(dialPoint(170), {dialPoint(200)});
    EXPECT_EQ(oval->startAngle(), 30);
    EXPECT_EQ(oval->endAngle(), 200);
}

TEST_F(ArcControlTest, OneAndAHalfTurnsCounterClockwiseGiveAStartAbove360)
{
    const auto oval = addOval(0, 90);
    bind({oval});
    std::vector<Point> path;
    // Steps of 30 degrees keep each move well under half a turn, so the nearest-turn rule adds
    // them up. The last point, 540, is the same place as 180; only the path tells them apart, and
    // a single jump there would lose the extra turn.
    for (int degrees = 30; degrees <= 540; degrees += 30)
        path.push_back(dialPoint(degrees));
    drag(dialPoint(0), path);
    EXPECT_EQ(oval->startAngle(), 540);
    EXPECT_EQ(arc->start(), 540);
}

TEST_F(ArcControlTest, ShiftSnapsTo45AndControlTurnsTheWholeArc)
{
    // With Shift, 50 goes to the nearest multiple of 45, which is 45; with Option, 80 goes to 90.
    // The Control case presses the end handle at 100 and moves it by 30, so the start moves from
    // 10 to 40 as well and the arc keeps its 90 degrees.
    const struct {
        const char* title;
        quint64 flags;
        double pressAt, dragTo;
        double start, end;
    } cases[] = {
        {"Shift snaps the start", Modifier::Shift, 10, 50, 45, 100},
        {"Option snaps too", Modifier::Option, 10, 80, 90, 100},
        {"no modifier", 0, 10, 50, 50, 100},
        {"Control moves the start with the end", Modifier::Control, 100, 130, 40, 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh oval for each case, so angles dragged in one do not carry into the next; bind()
        // selects only the new one.
        const auto oval = addOval(10, 100);
        bind({oval});
        drag(dialPoint(c.pressAt), {dialPoint(c.dragTo)}, c.flags);
        EXPECT_EQ(oval->startAngle(), c.start);
        EXPECT_EQ(oval->endAngle(), c.end);
    }
}

TEST_F(ArcControlTest, ShiftOrOptionShowEightTickDots)
{
    DLArcControl& control = bind({addOval(10, 100)});
    const auto dots = [&] {
        const QImage picture = control.renderedImage(1);
        int count = 0;
        for (int i = 0; i < 8; ++i) {
            const Point p = dialPoint(45.0 * i, 25);
            // A tick's centre can fall on a pixel corner: at 0 degrees it is (58, 33). Stepping
            // back half a point picks one definite pixel beside it, here (57, 32).
            count += painted(picture, std::floor(p.x - 0.5), std::floor(p.y - 0.5)) ? 1 : 0;
        }
        return count;
    };
    // The arc from 10 to 100 passes the ticks at 45 and 90, so a count of zero also requires its
    // shading to stay clear of the sampled pixels.
    EXPECT_EQ(dots(), 0);
    for (quint64 flags : {Modifier::Shift, Modifier::Option}) {
        platform::currentModifierState().setModifierFlags(flags);
        Event changed = Event::flagsChanged(flags, &control);
        control.flagsChanged(changed);
        EXPECT_EQ(dots(), 8);
        // No event follows this reset, yet the dots must vanish: drawing goes by the modifier
        // state at the time of rendering, not by the last flagsChanged().
        platform::currentModifierState().setModifierFlags(0);
        EXPECT_EQ(dots(), 0);
    }
}

TEST_F(ArcControlTest, TheDialTurnsWithTheOvalAndPressesMapBack)
{
    const auto oval = addOval(0, 180);
    oval->setRotation(90);
    bind({oval});
    EXPECT_EQ(arc->angle(), oval->globalRotation());
    // With an angle of 0 the mapping below would change nothing and the test would prove nothing.
    ASSERT_NE(arc->angle(), 0);
    // Where the start handle shows in the turned dial, and a quarter turn on.
    const Point handle = arc->pointForContentPoint(dialPoint(0));
    const Point quarter = arc->pointForContentPoint(dialPoint(90));
    drag(handle, {quarter});
    EXPECT_EQ(oval->startAngle(), 90);
    EXPECT_EQ(oval->endAngle(), 180);
}

TEST_F(ArcControlTest, ADragWritesEverySelectedOvalInOneUndoStep)
{
    const auto first = addOval(0, 90);
    const auto second = addOval(20, 200);
    bind({first, second});
    // Mixed values show as 0.
    EXPECT_EQ(arc->start(), 0);
    // The dial shows the start at 0, so the press lands on that handle. Both ovals then take the
    // same absolute angle, 60, rather than each moving by 60 from its own start.
    drag(dialPoint(0), {dialPoint(30), dialPoint(60)});
    EXPECT_EQ(first->startAngle(), 60);
    EXPECT_EQ(second->startAngle(), 60);
    EXPECT_EQ(second->endAngle(), 200);
    // Closes the group the drag was recorded in, so the single undo below has to restore both
    // ovals at once.
    document->undoManager().endAutomaticGrouping();
    document->undoManager().undo();
    EXPECT_EQ(first->startAngle(), 0);
    EXPECT_EQ(second->startAngle(), 20);
}

// The first child widget of that class (pop-ups carry no meta-object of their own).
template <class T>
T* childOf(QWidget* view)
{
    // The search covers nested widgets too. It filters with dynamic_cast because Qt's typed search
    // goes by meta-object and could not tell such a class from its base.
    for (QWidget* child : view->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<T*>(child))
            return found;
    return nullptr;
}

TEST_F(ArcControlTest, TheSectionsBuildTheirDialAndFontRows)
{
    // The sections below name their views by string, so the inspector nibs are registered before
    // view() is first asked for.
    DLRegisterInspectorNibs();
    const auto oval = addOval(15, 120);
    bind({oval});
    DLItemInspectorController ovalSection(QStringLiteral("DLOvalInspector"), QStringLiteral("Identity"), false,
                                          QStringLiteral("DLOvalProtocol"));
    // Sharing the fixture's array controller gives this section the selected oval, which is where
    // 15 and 120 come from.
    ovalSection.setItems(items);
    ASSERT_TRUE(ovalSection.view());
    auto* dial = childOf<DLArcControl>(ovalSection.view());
    ASSERT_TRUE(dial);
    EXPECT_EQ(dial->start(), 15);
    EXPECT_EQ(dial->end(), 120);
    ASSERT_TRUE(dial->closedButton());
    EXPECT_EQ(dial->closedButton()->objectName(), QStringLiteral("isClosed"));
    EXPECT_TRUE(dial->closedButton()->isEnabled());
    // The dial fits its taller row.
    EXPECT_GE(ovalSection.view()->frame().size.height, dial->frame().maxY());

    DLItemInspectorController textSection(QStringLiteral("DLTextSettingsInspector"), QStringLiteral("Text"), false,
                                          QStringLiteral("DLTextProtocol"));
    textSection.setItems(items);
    ASSERT_TRUE(textSection.view());
    auto* size = childOf<DLFontSizePopUpButton>(textSection.view());
    auto* face = childOf<DLFontFacePopUpButton>(textSection.view());
    // Both pop-ups are dereferenced below, so a missing one must end the test here.
    ASSERT_TRUE(size && face);
    EXPECT_TRUE(size->sizeTextField()) << "the row's number field is the custom size";
    ASSERT_TRUE(face->selectedFont());
    // Compares the fonts by content; the pop-up need not hold the oval's own font object.
    EXPECT_TRUE(face->selectedFont()->isEqualTo(*oval->font()));
}

} // namespace
