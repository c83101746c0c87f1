// Ovals, rounded rectangles and rectangles: their values, outlines (checked
// against Qt's ellipse and rounded rect), mirroring, inset, style transfer,
// archive and the corner style that follows the document's target.

#include "PathGraphicTestSupport.h"
#include "ShapeOutlineTestSupport.h"

#include "foundation/IosRoundedRect.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLNullItem.h"
#include "model/providers/DLValueProvider.h"
#include "model/library/DLVariable.h"
#include "platform/KeyedArchiver.h"

#include <cmath>
#include <limits>
#include <numbers>

using platform::BezierPath;
using platform::PathElementType;
using platform::Point;
using platform::Rect;

namespace {

// Builds ovals and rectangles through the fixture, reads their outlines with drawingPathInShape()
// and compares them as whole shapes, as lists of element types or point by point. Coordinates have
// y pointing up, so the larger y is the top of a shape. The fixture selects a target with circular
// corners first, because the same rounded rectangle is outlined differently under the iOS target.
// Other tests cover what edits do to the stored values: mirroring, inset, style transfer, undo and
// archiving.
void expectPointNear(Point p, double x, double y, double tolerance = 1e-6)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

// Reduces a path to its sequence of element types, which tells a plain rectangle from one with
// corner curves whatever the coordinates are.
std::vector<PathElementType> types(const BezierPath& path)
{
    std::vector<PathElementType> list;
    for (const auto& e : path.elements())
        list.push_back(e.type);
    return list;
}

} // namespace

class ShapeTest : public PathGraphicTest {
protected:
    void SetUp() override
    {
        PathGraphicTest::SetUp();
        // Circular-arc corners unless a test asks for continuous ones.
        document->setOperatingSystem(DLDocument::TargetOSXSwift);
        endEvent();
    }
    // With the default angles, both 0, the result is a full oval; differing angles give an arc, or
    // a pie slice when closed.
    std::shared_ptr<DLOval> oval(const Rect& rect, double start = 0, double end = 0, bool closed = true)
    {
        auto o = addGraphic<DLOval>();
        o->setFrame(rect);
        o->setStartAngle(start);
        o->setEndAngle(end);
        o->setIsClosed(closed);
        return o;
    }
    // The radius is stored as given, even when it is too large for the rect; limiting it is left
    // to drawing.
    std::shared_ptr<DLRoundedRectangle> rounded(const Rect& rect, double radius)
    {
        auto r = addGraphic<DLRoundedRectangle>();
        r->setFrame(rect);
        r->setCornerRadius(radius);
        return r;
    }
};

TEST_F(ShapeTest, FullOvalsMatchQtsEllipse)
{
    // An oval is full when both angles leave the same remainder by 360 with the sign kept: 390
    // reduces to 30 and matches 30, but -10 stays -10 and does not match 350, although both point
    // the same way.
    struct Case {
        double start, end;
        bool full;
    } cases[] = {
        {0, 0, true},      // a new oval
        {0, 360, true},    // the reduced angles agree
        {-10, 350, false}, // -10 and 350 keep their signs: an arc
        {30, 390, true},
        {90, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        auto o = oval(Rect(10, 20, 200, 100), c.start, c.end);
        EXPECT_EQ(o->isFullOval(), c.full);
        if (!c.full)
            continue;
        // Whatever the closing flag says, a full oval is the whole ellipse.
        o->setIsClosed(false);
        QPainterPath qt;
        qt.addEllipse(QRectF(10, 20, 200, 100));
        expectSameShape(*o->drawingPathInShape(), qt);
        // It starts at the parameter 45° and runs clockwise.
        const BezierPath path = *o->drawingPathInShape();
        const Point first = path.element(0).points[0];
        // The centre is (110, 70) and the radii are 100 and 50, so the start is about (180.71,
        // 105.36).
        expectPointNear(first, 110 + 100 * std::cos(std::numbers::pi / 4), 70 + 50 * std::sin(std::numbers::pi / 4),
                        1e-3);
        // The first curve ends straight below the start, mirrored across the centre line y = 70:
        // 140 - 105.36 is 34.64. Going from upper right to lower right is what makes the direction
        // clockwise.
        expectPointNear(path.element(1).points[2], first.x, 140 - first.y, 1e-3);
    }
    EXPECT_TRUE(addGraphic<DLOval>()->isFullOval());
}

TEST_F(ShapeTest, ArcsRunClockwiseFromTheStartAngle)
{
    // 0 to 90 closed: from the rightmost point through the bottom and the
    // left to the top, then to the centre: three quarters of a pie.
    auto pie = oval(Rect(0, 0, 100, 100), 0, 90, true);
    const BezierPath path = *pie->drawingPathInShape();
    expectPointNear(path.element(0).points[0], 100, 50);
    const auto& elements = path.elements();
    ASSERT_GE(elements.size(), 3u);
    EXPECT_EQ(elements.back().type, PathElementType::ClosePath);
    // A closed arc ends with a line to the centre and a close; the element before that line is the
    // end of the arc itself.
    EXPECT_EQ(elements[elements.size() - 2].type, PathElementType::LineTo);
    expectPointNear(elements[elements.size() - 2].points[0], 50, 50);
    expectPointNear(elements[elements.size() - 3].endPoint(), 50, 100);
    EXPECT_TRUE(path.containsPoint(Point{50, 10}));  // bottom
    EXPECT_TRUE(path.containsPoint(Point{10, 50}));  // left
    EXPECT_FALSE(path.containsPoint(Point{75, 75})); // the missing upper-right quarter
    // Three quarters of the circle's 7854 is about 5890; the tolerance of 6 leaves about 0.1 % for
    // the curve approximation.
    EXPECT_NEAR(enclosedArea(path), 0.75 * std::numbers::pi * 50 * 50, 6);

    pie->setIsClosed(false);
    // Without closing, the arc is the same but the path stops at its end point, with neither the
    // line to the centre nor the close.
    const BezierPath open = *pie->drawingPathInShape();
    EXPECT_NE(open.elements().back().type, PathElementType::ClosePath);
    expectPointNear(open.elements().back().endPoint(), 50, 100);
}

// The angle is applied before the circle is stretched to the frame. At 45 on a 200 by 100 oval the
// point is about (170.71, 85.36), whereas a ray drawn at 45° from the centre would meet the
// ellipse near (144.72, 94.72).
TEST_F(ShapeTest, ArcAnglesAreTheEllipsesParameter)
{
    struct Case {
        double angle, x, y;
    } cases[] = {
        {90, 100, 100},                                         // top centre of (0, 0, 200, 100)
        {45, 100 + 100 * std::cos(std::numbers::pi / 4), 50 + 50 * std::sin(std::numbers::pi / 4)},
        {180, 0, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        // The end lies 10 degrees further on, so the angles differ and the oval is drawn as an arc
        // starting at the tested angle.
        auto o = oval(Rect(0, 0, 200, 100), c.angle, c.angle + 10, false);
        expectPointNear(o->drawingPathInShape()->element(0).points[0], c.x, c.y);
    }
}

TEST_F(ShapeTest, BoundAnglesAlwaysDrawAnArc)
{
    auto o = oval(Rect(0, 0, 100, 100));
    auto zero = DLVariable::variableWithName(QStringLiteral("a"), DLVariable::KindNumber);
    zero->valueProvider()->setDoubleValue(0);
    library->addLibraryItem(zero);
    // Both angles are 0 in value here, yet binding one of them to a variable is enough for the
    // oval not to count as full.
    o->useVariable(zero, QStringLiteral("startAngle"));
    EXPECT_FALSE(o->isFullOval());
    // Equal angles: the platform arc draws its start point only.
    const BezierPath path = *o->drawingPathInShape();
    expectPointNear(path.element(0).points[0], 100, 50);
}

// The arc from 0 to 90 lacks its upper-right quarter. A vertical flip swaps left and right: each
// angle becomes 180 minus itself, and start and end trade places to stay clockwise, giving 90 to
// 180. A horizontal flip swaps top and bottom by negating, giving 270 to 360. Both together turn
// the arc by 180 degrees.
TEST_F(ShapeTest, MirroringAnArcMovesItsAngles)
{
    struct Case {
        bool vertical, horizontal;
        double start, end;
    } cases[] = {
        {false, true, 270, 360},
        {true, false, 90, 180},
        {true, true, 180, 270},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertical << c.horizontal);
        auto o = oval(Rect(0, 0, 100, 60), 0, 90);
        o->flipVertical(c.vertical, c.horizontal);
        EXPECT_DOUBLE_EQ(o->startAngle(), c.start);
        EXPECT_DOUBLE_EQ(o->endAngle(), c.end);
    }
    // A full oval stays full.
    auto full = oval(Rect(0, 0, 100, 60));
    full->flipVertical(true, true);
    EXPECT_TRUE(full->isFullOval());
}

TEST_F(ShapeTest, OvalValuesAreLimitedUndoableAndArchived)
{
    auto o = oval(Rect(0, 0, 100, 60), 10, 20, false);
    // A value that is not a number is stored as 0 and does not keep the earlier 10.
    o->setStartAngle(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(o->startAngle(), 0);
    // Ends the event so that the start angle's change and the end angle's change are separate undo
    // steps; the undo below takes back only the 45.
    endEvent();
    o->setEndAngle(45);
    endEvent();
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change End Angle"));
    document->undoManager().undo();
    EXPECT_EQ(o->endAngle(), 20);

    o->setStartAngle(30);
    auto back = archivedAndRead(o);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->startAngle(), 30);
    EXPECT_EQ(back->endAngle(), 20);
    EXPECT_FALSE(back->isClosed());
    EXPECT_EQ(back->defaultName(), QStringLiteral("Oval"));
    const auto attributes = o->attributes();
    // The two angles are expected as the last attributes, start before end, so an attribute
    // appended after them would break these checks.
    EXPECT_EQ(attributes[attributes.size() - 2]->name(), QStringLiteral("startAngle"));
    EXPECT_EQ(attributes.back()->name(), QStringLiteral("endAngle"));
}

TEST_F(ShapeTest, CornerRadiusIsClampedForDrawingOnly)
{
    auto r = rounded(Rect(0, 0, 100, 60), 80);
    // A precondition: without fill or stroke the shape could be outlined as a plain rect, and the
    // corner comparison would mean nothing.
    ASSERT_TRUE(r->hasFillOrStroke());
    EXPECT_EQ(r->cornerRadius(), 80);
    // Half the shorter side is the limit, here 60 / 2 = 30, while the stored radius stays 80 and
    // would count again if the rect grew.
    EXPECT_EQ(r->clampedCornerRadius(), 30);
    QPainterPath qt;
    qt.addRoundedRect(QRectF(0, 0, 100, 60), 30, 30);
    expectSameShape(*r->drawingPathInShape(), qt);

    // A radius within the limit, on a rect away from the origin, is drawn as it is.
    auto small = rounded(Rect(5, 5, 100, 100), 4);
    QPainterPath qtSmall;
    qtSmall.addRoundedRect(QRectF(5, 5, 100, 100), 4, 4);
    expectSameShape(*small->drawingPathInShape(), qtSmall);

    auto rect = addGraphic<DLRectangle>();
    EXPECT_EQ(rect->cornerRadius(), 0);
    EXPECT_EQ(rect->defaultName(), QStringLiteral("Rectangle"));
    // A plain rectangle must consist of the same elements as a rect path, not of corner curves
    // with radius 0.
    EXPECT_EQ(types(*rect->drawingPathInShape()), types(BezierPath::bezierPathWithRect(rect->rectInShapeSpace())));
}

TEST_F(ShapeTest, ContinuousCornersGetTheUnclampedRadiusAndFollowTheTarget)
{
    auto r = rounded(Rect(0, 0, 100, 60), 80);
    // Kept as a value before the target changes, to compare with the outline under the other
    // target and after switching back.
    const BezierPath arcs = r->boundaryInCanvasSpace();
    document->setOperatingSystem(DLDocument::TargetIOSSwift);
    ASSERT_TRUE(document->isIOS7());
    // The radius goes in as 80 and not as the clamped 30; the continuous-corner function gets the
    // stored value.
    const BezierPath expected = foundation::bezierPathWithIosRoundedRect(Rect(0, 0, 100, 60), 80, true, true, true, true);
    const BezierPath continuous = *r->drawingPathInShape();
    // The counts are checked first because the loop below indexes both paths by the expected
    // count.
    ASSERT_EQ(continuous.elementCount(), expected.elementCount());
    for (int i = 0; i < expected.elementCount(); ++i)
        expectPointNear(continuous.element(i).endPoint(), expected.element(i).endPoint().x,
                        expected.element(i).endPoint().y);
    // The hit outline follows without any edit of the graphic.
    auto sameOutline = [](const BezierPath& a, const BezierPath& b) {
        // Two outlines match when they have equally many elements whose end points lie within
        // 1e-6; control points are not compared.
        if (a.elementCount() != b.elementCount())
            return false;
        for (int i = 0; i < a.elementCount(); ++i)
            if (std::hypot(a.element(i).endPoint().x - b.element(i).endPoint().x,
                           a.element(i).endPoint().y - b.element(i).endPoint().y) > 1e-6)
                return false;
        return true;
    };
    // The boundary is in canvas space and the drawing path in shape space, so the latter is
    // transformed before comparing.
    EXPECT_TRUE(sameOutline(r->boundaryInCanvasSpace(), continuous.transformedBy(r->canvasFromShapeTransform())));
    EXPECT_FALSE(sameOutline(r->boundaryInCanvasSpace(), arcs));
    document->setOperatingSystem(DLDocument::TargetOSXSwift);
    // Switching back must restore the arcs, so an outline kept from the other target may not
    // linger.
    EXPECT_TRUE(sameOutline(r->boundaryInCanvasSpace(), arcs));
}

TEST_F(ShapeTest, TextOnlyShapesAreOutlinedAsRectsUnlessTheyClip)
{
    auto r = rounded(Rect(0, 0, 100, 60), 10);
    // With neither fill nor stroke only the text is left to show, and the radius of 10 no longer
    // affects the outline.
    r->setFill(DLNullItem::nullItem());
    r->setStrokeColor(DLNullItem::nullItem());
    r->setText(QStringLiteral("label"));
    EXPECT_EQ(types(*r->drawingPathInShape()), types(BezierPath::bezierPathWithRect(Rect(0, 0, 100, 60))));
    auto group = DLGroup::groupWithCanvas(canvas);
    canvas->rootGroup()->addGraphic(group);
    // The shape leaves the root group before it joins the new one, so that it is not held by both.
    canvas->rootGroup()->removeGraphics(DLObjectSet<DLGraphic>{r});
    group->addGraphic(r);
    group->setClip(r);
    // A rect takes five elements: a move, three lines and a close. More than five means the
    // rounded corners are back, now that the outline serves as the group's clip.
    EXPECT_GT(r->drawingPathInShape()->elementCount(), 5);
}

TEST_F(ShapeTest, SquareCornersAreStraightLines)
{
    auto r = rounded(Rect(0, 0, 100, 60), 10);
    r->setIsTopLeftCornerRounded(false);
    r->setIsBottomLeftCornerRounded(false);
    r->setIsBottomRightCornerRounded(false);
    const BezierPath path = *r->drawingPathInShape();
    using T = PathElementType;
    // Only the top-right corner stays rounded, giving a single curve from (100, 50) to (90, 60),
    // each 10 from the corner at (100, 60). The square corners add no curves of zero size.
    EXPECT_EQ(types(path), (std::vector<T>{T::MoveTo, T::LineTo, T::LineTo, T::CurveTo, T::LineTo, T::ClosePath}));
    expectPointNear(path.element(0).points[0], 0, 0);
    expectPointNear(path.element(1).points[0], 100, 0);
    expectPointNear(path.element(2).points[0], 100, 50);
    expectPointNear(path.element(3).points[2], 90, 60);
    expectPointNear(path.element(4).points[0], 0, 60);
}

// Only the top-left corner is rounded at first. A vertical flip carries it to the top right, a
// horizontal one to the bottom left, and both to the bottom right, the same sense of the two flags
// as for arc angles.
TEST_F(ShapeTest, MirroringMovesTheCornerFlags)
{
    struct Case {
        bool vertical, horizontal;
        bool topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {true, false, false, true, false, false},
        {false, true, false, false, true, false},
        {true, true, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertical << c.horizontal);
        auto r = rounded(Rect(0, 0, 100, 60), 10);
        r->setIsTopRightCornerRounded(false);
        r->setIsBottomLeftCornerRounded(false);
        r->setIsBottomRightCornerRounded(false);
        r->flipVertical(c.vertical, c.horizontal);
        EXPECT_EQ(r->isTopLeftCornerRounded(), c.topLeft);
        EXPECT_EQ(r->isTopRightCornerRounded(), c.topRight);
        EXPECT_EQ(r->isBottomLeftCornerRounded(), c.bottomLeft);
        EXPECT_EQ(r->isBottomRightCornerRounded(), c.bottomRight);
    }
}

TEST_F(ShapeTest, InsetAndStyleTransferMoveTheRadius)
{
    struct Inset {
        // The radius shrinks by the amount but not below 0, and a negative amount enlarges it: 4 -
        // (-3) is 7. A radius of 0 stays 0 even then, so square corners stay square. The width
        // changes by twice the amount, 100 - 6 = 94. In the last case the height would be 60 - 60
        // = 0, so the width stays 100.
        double radius, amount, after, width;
    } insets[] = {{4, 3, 1, 94}, {2, 3, 0, 94}, {0, 3, 0, 94}, {0, -3, 0, 106}, {4, -3, 7, 106},
                  {40, 30, 10, 100}}; // the rect cannot collapse, the radius still follows
    for (const auto& c : insets) {
        SCOPED_TRACE(testing::Message() << c.radius << " inset " << c.amount);
        auto r = rounded(Rect(0, 0, 100, 60), c.radius);
        r->insetByAmount(c.amount);
        EXPECT_EQ(r->cornerRadius(), c.after);
        EXPECT_EQ(r->width(), c.width);
    }

    auto source = rounded(Rect(0, 0, 100, 60), 12);
    auto rectangle = addGraphic<DLRectangle>();
    // Taking the style of a rounded shape must not round a plain rectangle.
    rectangle->takeStyleFromGraphic(*source);
    EXPECT_EQ(rectangle->cornerRadius(), 0);
    auto other = rounded(Rect(0, 0, 100, 60), 3);
    other->setIsTopLeftCornerRounded(false);
    other->takeStyleFromGraphic(*source);
    EXPECT_EQ(other->cornerRadius(), 12);
    EXPECT_FALSE(other->isTopLeftCornerRounded()); // flags never come along
    EXPECT_TRUE(other->styleProperties().contains(QStringLiteral("cornerRadius")));
}

TEST_F(ShapeTest, RoundedRectangleArchive)
{
    auto r = rounded(Rect(0, 0, 100, 60), 7);
    // One flag differs from the others, so the check shows that the corners are archived
    // separately.
    r->setIsBottomRightCornerRounded(false);
    auto back = archivedAndRead(r);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->cornerRadius(), 7);
    EXPECT_TRUE(back->isTopLeftCornerRounded());
    EXPECT_FALSE(back->isBottomRightCornerRounded());
    // The rectangle is archived through a pointer to its base class; the cast below shows that the
    // archive brings back the actual class and not just a rounded rectangle.
    auto rect = archivedAndRead(std::static_pointer_cast<DLRoundedRectangle>(addGraphic<DLRectangle>()));
    ASSERT_NE(std::dynamic_pointer_cast<DLRectangle>(rect), nullptr);
    EXPECT_EQ(rect->cornerRadius(), 0);
}
