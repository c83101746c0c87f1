// The shape outlines of the four drawing-API targets: plain, rounded and
// partly rounded rectangles (lines and arcs on macOS, corner masks on iOS),
// full ovals and arcs stretched to their frame, and polygons point by point.

#include "TargetVisitorsTestSupport.h"

#include "model/graphics/DLPolygon.h"

#include <gtest/gtest.h>

namespace {

// Compares the path declarations written for one shape at a time with expected source text. A test
// adds shapes to the fixture's canvas, builds a generator with target() from a target kind and a
// list of graphics, then passes generator and shape to outline(), which fetches the matching path
// visitor and returns its declaration. Shape settings and canvas flags are made before target() is
// called. Shape names are part of the result: "card" becomes cardPath, cardRect and
// cardCornerRadius, so renaming a shape means changing the expected text. Some tests compare the
// whole text, others only look for fragments.
class TargetOutlines : public TargetVisitorTest {
protected:
    // The visitor is looked up from the generator and the graphic together, so one helper serves
    // rectangles, ovals and polygons on the four targets.
    QString outline(DLCodeProcedural& code, const std::shared_ptr<DLGraphic>& g)
    {
        return pathVisitorOf(code, *g).bezierPathDeclarationOfGraphic(g, code);
    }
    // The flags run top left, top right, bottom left, bottom right, not clockwise. Four
    // neighbouring bools swap without a compiler error, so keep callers in this order.
    std::shared_ptr<DLRoundedRectangle> roundedWithCorners(double radius, bool topLeft, bool topRight, bool bottomLeft,
                                                           bool bottomRight)
    {
        // The name and the 100 by 50 frame at the origin are repeated literally in the expected
        // texts of three tests.
        auto r = addShape<DLRoundedRectangle>(QStringLiteral("card"), 0, 0, 100, 50);
        r->setCornerRadius(radius);
        r->setIsTopLeftCornerRounded(topLeft);
        r->setIsTopRightCornerRounded(topRight);
        r->setIsBottomLeftCornerRounded(bottomLeft);
        r->setIsBottomRightCornerRounded(bottomRight);
        return r;
    }
};

} // namespace

// Two different inputs, a true rectangle and a rounded one with its corners switched off, must
// lead to the same call, while full rounding uses the built-in rounded rectangle constructor.
TEST_F(TargetOutlines, PlainAndFullyRoundedRectangles)
{
    auto plain = addShape<DLRectangle>(QStringLiteral("plain"), 0, 0, 100, 50);
    auto square = roundedWithCorners(5, false, false, false, false);
    // No corner flag is set here, so the test relies on a new rounded rectangle having its four
    // corners rounded; otherwise the one-call form expected below would not be written.
    auto round = addShape<DLRoundedRectangle>(QStringLiteral("round"), 0, 0, 100, 50);
    round->setCornerRadius(5);
    // The macOS rows pass the radius twice, as xRadius and yRadius, while the iOS rows pass one
    // cornerRadius.
    const struct {
        TargetKind kind;
        const char* plain;
        const char* round;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, "NSBezierPath* plainPath = [NSBezierPath bezierPathWithRect: NSMakeRect(0, 0, 100, 50)];\n",
         "NSBezierPath* roundPath = [NSBezierPath bezierPathWithRoundedRect: NSMakeRect(0, 0, 100, 50) xRadius: 5 yRadius: 5];\n"},
        {TargetKind::IOSObjectiveC, "UIBezierPath* plainPath = [UIBezierPath bezierPathWithRect: CGRectMake(0, 0, 100, 50)];\n",
         "UIBezierPath* roundPath = [UIBezierPath bezierPathWithRoundedRect: CGRectMake(0, 0, 100, 50) cornerRadius: 5];\n"},
        {TargetKind::MacOSSwift, "let plainPath = NSBezierPath(rect: NSRect(x: 0, y: 0, width: 100, height: 50))\n",
         "let roundPath = NSBezierPath(roundedRect: NSRect(x: 0, y: 0, width: 100, height: 50), xRadius: 5, yRadius: 5)\n"},
        {TargetKind::IOSSwift, "let plainPath = UIBezierPath(rect: CGRect(x: 0, y: 0, width: 100, height: 50))\n",
         "let roundPath = UIBezierPath(roundedRect: CGRect(x: 0, y: 0, width: 100, height: 50), cornerRadius: 5)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        // One generator receives the three shapes, and each outline is then requested separately.
        auto code = target(c.kind, {plain, square, round});
        EXPECT_TEXT(outline(*code, plain), c.plain);
        // A radius with no rounded corner is a plain rectangle.
        EXPECT_TEXT(outline(*code, square), QString::fromLatin1(c.plain).replace(QStringLiteral("plainPath"), QStringLiteral("cardPath")));
        EXPECT_TEXT(outline(*code, round), c.round);
    }
}

// With only some corners rounded, macOS has no single call to use, so the path is walked corner by
// corner around the rectangle.
TEST_F(TargetOutlines, MacOSRoundsOneCornerWithLinesAndAnArc)
{
    // Unflipped, the top edge is at the maximum y. Insetting 0, 0, 100, 50 by 5 gives 5, 5, 90,
    // 40, so the arc centre is (5, 45). Its angles 90 to 180 run from (5, 50) to (0, 45), and
    // closing the path draws the left edge down to (0, 0).
    auto r = roundedWithCorners(5, true, false, false, false);
    auto code = target(TargetKind::MacOSObjectiveC, {r});
    EXPECT_TEXT(outline(*code, r),
                "CGFloat cardCornerRadius = 5;\n"
                "NSRect cardRect = NSMakeRect(0, 0, 100, 50);\n"
                "NSRect cardInnerRect = NSInsetRect(cardRect, cardCornerRadius, cardCornerRadius);\n"
                "NSBezierPath* cardPath = [NSBezierPath bezierPath];\n"
                "[cardPath moveToPoint: NSMakePoint(NSMinX(cardRect), NSMinY(cardRect))];\n"
                "[cardPath lineToPoint: NSMakePoint(NSMaxX(cardRect), NSMinY(cardRect))];\n"
                "[cardPath lineToPoint: NSMakePoint(NSMaxX(cardRect), NSMaxY(cardRect))];\n"
                "[cardPath appendBezierPathWithArcWithCenter: NSMakePoint(NSMinX(cardInnerRect), NSMaxY(cardInnerRect)) "
                "radius: cardCornerRadius startAngle: 90 endAngle: 180];\n"
                "[cardPath closePath];\n");
    // Flipped, the top left corner is the first one, and a requested frame
    // rectangle is not declared again.
    canvas->setIsFlipped(true);
    // A new generator is built after the canvas flag changes, and the same shape is reused.
    auto flipped = target(TargetKind::MacOSSwift, {r});
    // The request has to come before outline(), because it is what makes the outline leave out its
    // own cardRect declaration.
    flipped->requestRectForGraphic(r);
    const QString text = outline(*flipped, r);
    EXPECT_FALSE(text.contains(QStringLiteral("let cardRect"))) << text.toStdString();
    // Flipped, the top edge is at the minimum y. The arc centre is now (5, 5), and 180 to 270 runs
    // from (0, 5) to (5, 0), so the next line can go straight on along the top to (100, 0).
    EXPECT_TRUE(text.contains(QStringLiteral(
        "cardPath.appendArc(withCenter: NSPoint(x: cardInnerRect.minX, y: cardInnerRect.minY), radius: "
        "cardCornerRadius, startAngle: 180, endAngle: 270)\ncardPath.line(to: NSPoint(x: cardRect.maxX, y: cardRect.minY))")))
        << text.toStdString();
}

// iOS names the rounded corners in a mask, so a partly rounded rectangle remains one constructor
// call followed by a close.
TEST_F(TargetOutlines, IOSCornerMasks)
{
    // When bound is true, the corner radius comes from a number variable instead of the literal 5.
    struct Case {
        bool topLeft, topRight, bottomLeft, bottomRight;
        bool bound;
        const char* objectiveC;
        const char* swift;
    };
    // Objective-C joins the constants with a bar. Swift writes a single corner bare, several in
    // brackets, and none as an empty pair of brackets.
    const Case cases[] = {
        {true, false, false, false, false, "UIRectCornerTopLeft", ".topLeft"},
        {true, false, false, true, false, "UIRectCornerTopLeft | UIRectCornerBottomRight", "[.topLeft, .bottomRight]"},
        {false, true, true, true, false, "UIRectCornerTopRight | UIRectCornerBottomLeft | UIRectCornerBottomRight",
         "[.topRight, .bottomLeft, .bottomRight]"},
        // A bound radius rounds even with no corner: the empty mask.
        {false, false, false, false, true, "0", "[]"},
    };
    library->addVariableWithName(QStringLiteral("radius"), DLVariable::KindNumber);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectiveC);
        // The shape and the variable have the same names on every pass, so the document is started
        // afresh before they are added.
        startOver();
        auto radius = library->addVariableWithName(QStringLiteral("radius"), DLVariable::KindNumber);
        auto r = roundedWithCorners(5, c.topLeft, c.topRight, c.bottomLeft, c.bottomRight);
        // The shape keeps its own radius of 5, but the expected text then refers to the variable
        // and not to that number.
        if (c.bound)
            bind(r, QStringLiteral("cornerRadius"), radius->identifier());
        auto objectiveC = target(TargetKind::IOSObjectiveC, {r});
        // A bound radius is kept at 0 or more, as the canvas keeps it.
        const QString id = radius->identifier();
        // Both places take the same identifier, as arg() replaces every %1. A variable holding -3
        // gives 0 through MAX, and one that is not finite gives 0 through the other branch.
        const QString q = c.bound ? QStringLiteral("(isfinite((CGFloat)(%1)) ? MAX(0, %1) : 0)").arg(id)
                                  : QStringLiteral("5");
        // %2 is used for both width and height of the corner radii. Passing the two strings in one
        // arg() call keeps the inserted text from being searched for markers again.
        EXPECT_TEXT(outline(*objectiveC, r),
                    QStringLiteral("UIBezierPath* cardPath = [UIBezierPath bezierPathWithRoundedRect: CGRectMake(0, 0, "
                                   "100, 50) byRoundingCorners: %1 cornerRadii: CGSizeMake(%2, %2)];\n[cardPath closePath];\n")
                        .arg(QLatin1String(c.objectiveC), q));
        auto swift = target(TargetKind::IOSSwift, {r});
        // The Swift form of the same rule tests isFinite on a CGFloat and uses the max function.
        const QString swiftQ = c.bound ? QStringLiteral("(CGFloat(%1).isFinite ? max(0, %1) : 0)").arg(id)
                                       : QStringLiteral("5");
        EXPECT_TEXT(outline(*swift, r),
                    QStringLiteral("let cardPath = UIBezierPath(roundedRect: CGRect(x: 0, y: 0, width: 100, height: 50), "
                                   "byRoundingCorners: %1, cornerRadii: CGSize(width: %2, height: %2))\ncardPath.close()\n")
                        .arg(QLatin1String(c.swift), swiftQ));
    }
}

// A full oval fits one constructor call. An arc needs its rectangle declared first, since its
// centre and radius are computed from it.
TEST_F(TargetOutlines, FullOvalsAndOpenArcs)
{
    auto full = addShape<DLOval>(QStringLiteral("full"), 0, 0, 100, 50);
    auto arc = addShape<DLOval>(QStringLiteral("arc"), 0, 0, 40, 40);
    arc->setStartAngle(0);
    arc->setEndAngle(90);
    // Left open, the arc gets neither the line to the centre nor the close call, and the
    // whole-text comparison would show either.
    arc->setIsClosed(false);
    // These assertions check the model's view of the shapes first, so a wrong set-up stops the
    // test before any text is compared.
    ASSERT_TRUE(full->isFullOval());
    ASSERT_FALSE(arc->isFullOval());
    // The 40 by 40 arc has radius 20 and needs no stretching here. macOS takes degrees with
    // clockwise YES; iOS takes radians, 90 * pi/180 being a quarter turn, with clockwise false.
    const struct {
        TargetKind kind;
        const char* full;
        const char* arc;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, "NSBezierPath* fullPath = [NSBezierPath bezierPathWithOvalInRect: NSMakeRect(0, 0, 100, 50)];\n",
         "NSRect arcRect = NSMakeRect(0, 0, 40, 40);\nNSBezierPath* arcPath = [NSBezierPath bezierPath];\n"
         "[arcPath appendBezierPathWithArcWithCenter: NSMakePoint(NSMidX(arcRect), NSMidY(arcRect)) radius: "
         "arcRect.size.width / 2 startAngle: 0 endAngle: 90 clockwise: YES];\n\n"},
        {TargetKind::IOSSwift, "let fullPath = UIBezierPath(ovalIn: CGRect(x: 0, y: 0, width: 100, height: 50))\n",
         "let arcRect = CGRect(x: 0, y: 0, width: 40, height: 40)\nlet arcPath = UIBezierPath()\n"
         "arcPath.addArc(withCenter: CGPoint(x: arcRect.midX, y: arcRect.midY), radius: arcRect.width / 2, "
         "startAngle: 0 * CGFloat.pi/180, endAngle: 90 * CGFloat.pi/180, clockwise: false)\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {full, arc});
        EXPECT_TEXT(outline(*code, full), c.full);
        EXPECT_TEXT(outline(*code, arc), c.arc);
    }
}

// The arc is circular, so the scale is 40 / 40 = 1, yet macOS still writes the transform once the
// shape sits in a frame.
TEST_F(TargetOutlines, ACircularArcInAFrameIsStretchedOnMacOSOnly)
{
    // The frame covers -10 to 90 on both axes, so the arc at 0 to 40 lies inside it; the
    // hasFrame() assertion confirms the link.
    addFrameAt(canvas, QStringLiteral("box"), -10, -10, 100, 100);
    auto arc = addShape<DLOval>(QStringLiteral("arc"), 0, 0, 40, 40);
    arc->setStartAngle(0);
    arc->setEndAngle(90);
    ASSERT_TRUE(arc->hasFrame());
    ASSERT_TRUE(arc->isClosed());
    const struct {
        TargetKind kind;
        bool stretched;
        const char* transform;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, true,
         "\nNSAffineTransform* arcTransform = [NSAffineTransform transform];\n"
         "[arcTransform translateXBy: NSMidX(arcRect) yBy: NSMidY(arcRect)];\n"
         "[arcTransform scaleXBy: 1 yBy: arcRect.size.height / arcRect.size.width];\n"
         "[arcPath transformUsingAffineTransform: arcTransform];\n\n"},
        {TargetKind::MacOSSwift, true,
         "\nvar arcTransform = AffineTransform()\narcTransform.translate(x: arcRect.midX, y: arcRect.midY)\n"
         "arcTransform.scale(x: 1, y: arcRect.height / arcRect.width)\narcPath.transform(using: arcTransform)\n\n"},
        {TargetKind::IOSObjectiveC, false, ""},
        {TargetKind::IOSSwift, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {arc});
        const QString text = outline(*code, arc);
        // Comparing with the flag tests both directions: the transform must be present on macOS
        // and absent on iOS.
        EXPECT_EQ(text.contains(QStringLiteral("arcTransform")), c.stretched) << text.toStdString();
        // The iOS rows have no closing text to compare, so the check of the ending is limited to
        // the stretched rows.
        if (c.stretched) {
            EXPECT_TRUE(text.endsWith(QString::fromLatin1(c.transform))) << text.toStdString();
        }
        // Closed: a line to the centre and the close.
        EXPECT_TRUE(text.contains(QStringLiteral("close"))) << text.toStdString();
    }
}

// An arc wider than it is high is drawn as a circle round the origin, then squashed and moved into
// place.
TEST_F(TargetOutlines, AStretchedArcOnIOS)
{
    // The circle's radius is 80 / 2 = 40 and the vertical scale 40 / 80 = 0.5.
    // CGAffineTransformScale acts on points before the translation, so the arc's end at (-40, 0)
    // lands on (0, 20), and the closing line to (0, 0) ends at the frame's centre (40, 20).
    auto arc = addShape<DLOval>(QStringLiteral("arc"), 0, 0, 80, 40);
    arc->setStartAngle(0);
    arc->setEndAngle(180);
    auto code = target(TargetKind::IOSObjectiveC, {arc});
    EXPECT_TEXT(outline(*code, arc),
                "CGRect arcRect = CGRectMake(0, 0, 80, 40);\nUIBezierPath* arcPath = [UIBezierPath bezierPath];\n"
                "[arcPath addArcWithCenter: CGPointMake(0, 0) radius: arcRect.size.width / 2 startAngle: 0 * "
                "M_PI/180 endAngle: 180 * M_PI/180 clockwise: NO];\n"
                "[arcPath addLineToPoint: CGPointMake(0, 0)];\n[arcPath closePath];\n\n"
                "CGAffineTransform arcTransform = CGAffineTransformMakeTranslation(CGRectGetMidX(arcRect), "
                "CGRectGetMidY(arcRect));\n"
                "arcTransform = CGAffineTransformScale(arcTransform, 1, arcRect.size.height / arcRect.size.width);\n"
                "[arcPath applyTransform: arcTransform];\n\n");
}

TEST_F(TargetOutlines, PolygonsArePointByPoint)
{
    // No points are set, so the outline comes from the points a new polygon starts with.
    auto polygon = addShape<DLPolygon>(QStringLiteral("tri"), 0, 0, 60, 60);
    for (TargetKind kind : kEveryTarget) {
        SCOPED_TRACE(targetKindName(kind));
        auto code = target(kind, {polygon});
        const QString text = outline(*code, polygon);
        EXPECT_TRUE(text.contains(QStringLiteral("triPath"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("move"))) << text.toStdString();
        // Leaving off the first letter lets one search match lineToPoint and line(to:) on macOS as
        // well as addLineToPoint and addLine(to:) on iOS.
        EXPECT_TRUE(text.contains(QStringLiteral("ine"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1Char('!'))) << text.toStdString();
    }
}
