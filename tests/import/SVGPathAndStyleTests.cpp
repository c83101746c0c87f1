// Path data and CSS style sheets of SVG files.
#include "import/SVGCSSStyleParser.h"
#include "import/SVGPathParser.h"
#include "support/GeometryTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::BezierPath;
using platform::PathElementType;
using platform::Point;

namespace {

// The end points of a path's elements, closes as "Z".
std::vector<Point> svgPathEndPoints(const BezierPath& path)
{
    // One point is added per element, so indexes match the letters of svgPathKinds. A close yields
    // the start of its subpath: M 1 1 L 5 1 Z ends at (1, 1).
    std::vector<Point> points;
    for (const auto& element : path.elements())
        points.push_back(element.endPoint());
    return points;
}

// Uses the numeric element type as an index into four letters, so it relies on the enumerators
// running move, line, curve, close from zero.
QString svgPathKinds(const BezierPath& path)
{
    QString kinds;
    for (const auto& element : path.elements())
        kinds += QString("MLCZ")[int(element.type)];
    return kinds;
}

} // namespace

TEST(SVGPathParser, ReadsCommandsNumbersAndImplicitRepeats)
{
    struct Case {
        const char* text;
        const char* kinds;
        std::vector<Point> ends;
    };
    // Extra pairs after a move become lines, and after a lower-case m they are offsets: 10 + 20
    // gives (30, 30). A second dot or a minus sign starts a new number, so 1.5.5 reads as 1.5 and
    // 0.5. A number straight after Z ends the reading but keeps the path so far. Drawing on after
    // Z inserts a move to the subpath's start, hence MLZML. An arc ending where it begins adds
    // nothing, and one with a zero radius becomes a line.
    const Case cases[] = {
        {"M10,10L20,20", "ML", {{10, 10}, {20, 20}}},
        {"M 10 10 L 20 20", "ML", {{10, 10}, {20, 20}}},
        {"M 10 10 20 20", "ML", {{10, 10}, {20, 20}}},
        {"m 10 10 20 20", "ML", {{10, 10}, {30, 30}}},
        {"M1.5.5", "M", {{1.5, 0.5}}},
        {"M10-5", "M", {{10, -5}}},
        {"M1e2 0", "M", {{100, 0}}},
        {"M 0 0 H 10 V 10 h -5 v -5", "MLLLL", {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 5}}},
        {"M 0 0 L 10 10 Z 5 L 20 20", "MLZ", {{0, 0}, {10, 10}, {0, 0}}},
        {"M 0 0 Z m 5 5", "MZM", {{0, 0}, {0, 0}, {5, 5}}},
        {"M 1 1 L 5 1 Z l 1 1", "MLZML", {{1, 1}, {5, 1}, {1, 1}, {1, 1}, {2, 2}}},
        {"M 0 0 A 10 10 0 0 1 0 0", "M", {{0, 0}}},
        {"M 0 0 A 0 10 0 0 1 20 0", "ML", {{0, 0}, {20, 0}}},
        {"M 0 0 L 10 10 #$% L 5 5", "MLL", {{0, 0}, {10, 10}, {5, 5}}},
    };
    // One parser reads the whole table, so state left over from one text, such as the current
    // point, would show up as a wrong result in the next.
    SVGPathParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const BezierPath* path = parser.parseString(QString::fromUtf8(c.text));
        ASSERT_TRUE(path);
        EXPECT_EQ(svgPathKinds(*path), QString::fromUtf8(c.kinds));
        const auto ends = svgPathEndPoints(*path);
        ASSERT_EQ(ends.size(), c.ends.size());
        for (size_t i = 0; i < ends.size(); ++i)
            testsupport::expectPointNear(ends[i], c.ends[i]);
    }
}

TEST(SVGPathParser, HaltsOnMalformedDataWithOneLogLine)
{
    struct Case {
        const char* text;
        const char* logged;
    };
    // The messages are compared whole, so their wording and numbers must stay as they are. The
    // last case has readable numbers only: 1e308 plus the relative 1e308 is past the largest
    // double, about 1.8e308, so sums need checking as well as parsed values.
    const Case cases[] = {
        {"L 10 10", "no begining"},
        {"10 10", "no command"},
        {"M 0 0 L Z", "Z: too long or no number(1,7)"},
        {"M 0 0 L 10 Z", "Z: too long or no number(1,1)"},
        {"M 0 0 X 1 1", "unrecognized"},
        {"M 0 0 L 1e999 5", "e: too long or no number(1,7)"}, // an overflowing number is no number
        {"M 1e308 0 l 1e308 0", "l: number out of range"},
    };
    SVGPathParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Created anew in each round so that it holds the lines of a single case; a follow-up
        // message would fail the comparison.
        testsupport::LogCapture log;
        EXPECT_EQ(parser.parseString(QString::fromUtf8(c.text)), nullptr);
        EXPECT_EQ(log.lines, QStringList{QString::fromUtf8(c.logged)});
    }
    EXPECT_EQ(parser.parseString(QStringView()), nullptr);
    // The parser is reusable straight after a halt.
    ASSERT_TRUE(parser.parseString(u"M 1 2"));
}

TEST(SVGPathParser, QuadraticAndSmoothCurvesBecomeCubics)
{
    SVGPathParser parser;
    // The cubic's controls lie two thirds of the way from each end to the quadratic's control
    // point. From (0, 0) towards (10, 0) that is (20/3, 0); from (10, 10) towards (10, 0) it is
    // (10, 10/3).
    const BezierPath* q = parser.parseString(u"M 0 0 Q 10 0 10 10");
    ASSERT_TRUE(q);
    ASSERT_EQ(svgPathKinds(*q), u"MC");
    testsupport::expectPointNear(q->element(1).points[0], {20.0 / 3, 0}, 1e-12);
    testsupport::expectPointNear(q->element(1).points[1], {10, 10.0 / 3}, 1e-12);

    // S reflects the cubic's second control that Q left, T reflects as well.
    const BezierPath* s = parser.parseString(u"M 0 0 Q 10 0 10 10 S 20 20 30 20 T 40 20");
    ASSERT_TRUE(s);
    ASSERT_EQ(svgPathKinds(*s), u"MCCC");
    // Q left (10, 10/3) as its second control; mirrored about the end (10, 10) it becomes (10,
    // 16.67).
    testsupport::expectPointNear(s->element(2).points[0], {10, 10 + (10 - 10.0 / 3)}, 1e-12);
    testsupport::expectPointNear(s->element(3).points[0], {40, 20}, 1e-12);
    testsupport::expectPointNear(s->element(3).points[1], {40, 20}, 1e-12);

    const BezierPath* c = parser.parseString(u"m 1 1 c 1 0 2 0 3 3 s 4 4 5 5");
    ASSERT_TRUE(c);
    // The offsets of a relative curve count from the point where the command starts, not from one
    // another: (3, 3) from (1, 1) is (4, 4), and the s that follows counts from there.
    testsupport::expectPointNear(c->element(1).points[2], {4, 4});
    testsupport::expectPointNear(c->element(2).points[0], {5, 7}); // reflection of (3, 1) about (4, 4)
    testsupport::expectPointNear(c->element(2).points[2], {9, 9});
}

TEST(SVGPathParser, ArcsGrowTooSmallRadiiAndEndExactly)
{
    SVGPathParser parser;
    // The ends are 20 apart while a radius of 5 spans only 10, so the radius has to grow to 10,
    // which leaves a half circle about (10, 0).
    const BezierPath* arc = parser.parseString(u"M 0 0 A 5 5 0 0 1 20 0 L 30 0");
    ASSERT_TRUE(arc);
    // The move, a joining line, curves of the half circle, the line after it.
    const auto& elements = arc->elements();
    ASSERT_GE(elements.size(), 4u);
    EXPECT_EQ(elements[1].type, PathElementType::LineTo);
    bool sawTop = false;
    for (size_t i = 1; i + 1 < elements.size(); ++i) {
        const int pointCount = elements[i].type == PathElementType::CurveTo ? 3 : 1;
        for (int k = 0; k < pointCount; ++k)
            EXPECT_LE(elements[i].points[k].y, 1e-9) << "a sweep of 1 goes through negative y here";
        const Point end = elements[i].endPoint();
        EXPECT_NEAR(std::hypot(end.x - 10, end.y), 10, 1e-9);
        sawTop = sawTop || (std::fabs(end.x - 10) < 1e-9 && std::fabs(end.y + 10) < 1e-9);
    }
    // Some element has to end at the topmost point (10, -10), so the half circle must be split
    // there and cannot be one curve.
    EXPECT_TRUE(sawTop);
    // No tolerance is given: the last curve must end on the very numbers of the text rather than
    // on a value computed from an angle.
    EXPECT_EQ(elements[elements.size() - 2].endPoint(), (Point{20, 0}));
    EXPECT_EQ(elements.back().endPoint(), (Point{30, 0}));

    // Relative arcs start at the current point; the next command starts at the arc's exact end.
    const BezierPath* relative = parser.parseString(u"M 10 10 a 10 10 0 1 0 0 20 l 1 0");
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->currentPoint(), (Point{11, 30}));
    // Radii beyond a double give a straight join, never an infinite point.
    const BezierPath* huge = parser.parseString(u"M 0 0 A 1e300 1e300 0 0 1 20 0");
    ASSERT_TRUE(huge);
    // Squaring 1e300 overflows a double, so radius arithmetic done without a check could leave
    // infinities or NaN in these points.
    for (const auto& element : huge->elements())
        for (const Point& p : element.points)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(SVGCSSStyleParser, ReadsRulesAndDeclarations)
{
    const auto rules = SVGCSSStyleParser::parseCSS(u".st0{fill:#FF0000;stroke:none}");
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].elementClass(), u"st0");
    EXPECT_EQ(rules[0].properties().value(u"fill"), u"#ff0000");
    EXPECT_EQ(rules[0].properties().value(u"stroke"), u"none");

    const auto two = SVGCSSStyleParser::parseCSS(u"rect, circle { fill: red }\n\n path{stroke:Blue}");
    // A selector list becomes one rule per selector, so two selectors plus path make three rules,
    // kept in source order.
    ASSERT_EQ(two.size(), 3u);
    EXPECT_EQ(two[0].type(), u"rect");
    EXPECT_EQ(two[1].type(), u"circle");
    EXPECT_EQ(two[0].properties(), two[1].properties());
    EXPECT_EQ(two[2].properties().value(u"stroke"), u"blue");

    EXPECT_TRUE(SVGCSSStyleParser::parseCSS(u"{ fill: red }").empty());
    EXPECT_TRUE(SVGCSSStyleParser::parseCSS(u"").empty());
    EXPECT_TRUE(SVGCSSStyleParser::parseCSS(u"rect").empty());
    // An unclosed block still gives its rule.
    const auto open = SVGCSSStyleParser::parseCSS(u"rect { fill: red");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].properties().value(u"fill"), u"red");
}

TEST(SVGCSSStyleParser, DeclarationsAreCanonizedExceptReferences)
{
    struct Case {
        const char* text;
        std::vector<std::pair<const char*, const char*>> expected;
    };
    // A declaration without exactly one colon is dropped, which is why url(data:x) gives nothing.
    // For a repeated property the last value stays. Text inside the url brackets keeps its case so
    // that it still names its target, even if the bracket is never closed.
    const Case cases[] = {
        {"fill:red; stroke : Blue ;", {{"fill", "red"}, {"stroke", "blue"}}},
        {"fill", {}},
        {"fill:url(data:x)", {}},
        {"font: 12px Arial", {{"font", "12px arial"}}},
        {"fill:red;fill:Green", {{"fill", "green"}}},
        {"fill:url(#Grad1)", {{"fill", "url(#Grad1)"}}},
        {"FILL:URL(#linearGradient1234) NONE", {{"fill", "url(#linearGradient1234) none"}}},
        {"clip-path:url(#SVGID_1_", {{"clip-path", "url(#SVGID_1_"}}},
        {";;  ;", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SVGAttributes properties = SVGCSSStyleParser::parseInlineCSS(QString::fromUtf8(c.text));
        // Compared first, so that a stray extra property fails the case although the loop looks up
        // only the expected ones.
        ASSERT_EQ(size_t(properties.count()), c.expected.size());
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(properties.value(QString::fromUtf8(key)), QString::fromUtf8(value));
    }
    const auto sheet = SVGCSSStyleParser::parseCSS(u".st0{fill:url(#SVGID_1_)}");
    ASSERT_EQ(sheet.size(), 1u);
    EXPECT_EQ(sheet[0].properties().value(u"fill"), u"url(#SVGID_1_)");
}

TEST(SVGCSSStyle, MatchesOnlySimpleSelectors)
{
    struct Case {
        const char* selector;
        const char* type;
        const char* classes;
        const char* identifier;
        bool supported;
        bool matches;
    };
    // The supported selectors combine at most one type, one class and one identifier, and the
    // parts given must each match. An unsupported rule matches nothing, even .a.b on an element
    // with both classes. Since selectors are lowered, #Logo is looked up as logo and misses the
    // identifier Logo.
    const Case cases[] = {
        {"rect", "rect", "", "", true, true},
        {"rect", "circle", "", "", true, false},
        {"Rect", "Rect", "", "", true, false}, // the selector is lower-cased, the name is not
        {".st0", "path", "st0", "", true, true},
        {"#logo", "g", "", "logo", true, true},
        {"#Logo", "g", "", "Logo", true, false},
        {"*", "anything", "", "", true, true},
        {"", "anything", "", "", true, true},
        {"rect.a", "rect", "b a", "", true, true},
        {"rect.a", "circle", "a", "", true, false},
        {"path#outline", "path", "", "outline", true, true},
        {"#a.b", "g", "b", "a", true, true},
        {".a.b", "g", "a b", "", false, false},
        {"#a#b", "g", "", "a", false, false},
        {"g > rect", "rect", "", "", false, false},
        {"g rect", "rect", "", "", false, false},
        {"a:hover", "a", "", "", false, false},
        {"rect[x]", "rect", "", "", false, false},
        {"p+q", "q", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        const auto rules = SVGCSSStyleParser::parseCSS(QStringLiteral("%1{fill:red}").arg(QString::fromUtf8(c.selector)));
        // The fallback keeps rules[0] from being read in an empty list; an empty selector is
        // supported and matches everything.
        const SVGCSSStyle rule = rules.empty() ? SVGCSSStyle(QString(), {}) : rules[0];
        if (!*c.selector)
            ASSERT_TRUE(rules.empty()); // nothing before "{" gives no rule; build one directly
        EXPECT_EQ(rule.isSupported(), c.supported);
        // Without skipping empty parts, the cases that have no classes would carry one class with
        // an empty name.
        const QStringList classes = QString::fromUtf8(c.classes).split(u' ', Qt::SkipEmptyParts);
        EXPECT_EQ(rule.matchesElementType(QString::fromUtf8(c.type), classes, QString::fromUtf8(c.identifier)),
                  c.matches);
    }
}
