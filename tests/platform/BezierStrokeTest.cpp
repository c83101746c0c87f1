/*
 * Checks the outline that strokeOutline() computes by rasterising it and comparing pixels, and
 * then by exact geometry on small paths. The shape builders feed the rows of styleCases(), and
 * StrokeCase::path() puts a row's width, cap, join, miter limit and dash on a new copy of its
 * shape. One test fills that outline and compares it with cairo's own stroke of the same path;
 * another compares it with what a Context strokes, adding rows for cusps, zero-length and tiny
 * segments. Between them, a counter-test shows that the pixel comparison does react to a changed
 * style.
 */
#include "platform/BezierPath.h"
#include "platform/CairoPath.h"
#include "platform/Context.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

using namespace platform;

namespace {

// Side of the square canvas in pixels. The end points of the shapes drawn on it lie between 20 and
// 200, which leaves a margin for half the line width, caps and miter tips; ink beyond the canvas
// would be missing from both renderings and go uncompared.
constexpr int kSize = 220;

// Coverage of a drawing as one byte per pixel (A8, antialiased).
std::vector<unsigned char> render(const std::function<void(cairo_t*)>& draw)
{
    // A new image surface starts fully transparent, so pixels the drawing does not touch read as
    // 0.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    // Cairo may still hold back drawing, so the surface is flushed before its memory is read
    // directly.
    cairo_surface_flush(surface);
    // Rows can be padded to cairo's alignment, so the source is indexed by stride while the copy
    // is packed at kSize bytes a row.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> out(size_t(kSize * kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            out[size_t(y * kSize + x)] = data[y * stride + x];
    // The pixel pointer belongs to the surface, so the surface can go only after the copy is
    // finished.
    cairo_surface_destroy(surface);
    return out;
}

// The two counters go together: `inked` scales the number of differences that is tolerated and
// also shows that the renderings were not both blank.
struct Difference {
    int inked = 0;     // pixels covered by either
    int different = 0; // pixels whose coverage differs by more than a quarter
};

// Our outline of `path` filled, against cairo stroking `reference`.
Difference compareWithCairoStroke(const BezierPath& path, const BezierPath& reference)
{
    const auto ours = render([&](cairo_t* cr) {
        appendToCairo(cr, path.strokeOutline());
        // Outline pieces can overlap at joins and where the path crosses itself. The non-zero rule
        // keeps such overlaps filled; even-odd would cut holes into them.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    });
    const auto theirs = render([&](cairo_t* cr) {
        appendToCairo(cr, reference);
        // The style comes from `reference`, not from `path`, which is what lets a test stroke one
        // style and outline another.
        applyStrokeSettingsToCairo(cr, reference);
        // Flattens cairo's curves ten times finer than its default tolerance of 0.1, so the
        // reference adds little error of its own.
        cairo_set_tolerance(cr, 0.01);
        cairo_stroke(cr);
    });
    Difference d;
    for (size_t i = 0; i < ours.size(); ++i) {
        if (ours[i] > 0 || theirs[i] > 0)
            ++d.inked;
        // Coverage runs from 0 to 255, so 64 is about a quarter: 200 against 130 counts as
        // different, 200 against 140 does not.
        if (std::abs(int(ours[i]) - int(theirs[i])) > 64)
            ++d.different;
    }
    return d;
}

// The miter length to width ratios of the four corners are about 3.1, 5.3, 1.5 and 1.3. A limit of
// 10 therefore miters them all, 4 bevels only the second, and 2 bevels the first two. The remarks
// on the segments describe the corner each one starts from.
BezierPath zigzag()
{
    BezierPath p;
    p.moveToPoint({20, 40});
    p.lineToPoint({80, 180});
    p.lineToPoint({110, 60});   // sharp
    p.lineToPoint({125, 170});  // very sharp
    p.lineToPoint({200, 150});  // gentle
    p.lineToPoint({190, 30});
    return p;
}

// The two curves meet at (110, 110) with the same tangent direction, (20, -100) on either side, so
// there is no visible corner and differences come from the curve offsets, caps and dashes.
BezierPath curvy()
{
    BezierPath p;
    p.moveToPoint({20, 110});
    p.curveToPoint({110, 110}, {40, 10}, {90, 210});
    p.curveToPoint({200, 60}, {130, 10}, {190, 200});
    return p;
}

BezierPath star()
{
    BezierPath p;
    for (int i = 0; i < 5; ++i) {
        // Steps of 144 degrees visit every second vertex of a pentagon, starting at (110, 190),
        // which gives a star that crosses itself. Its tips measure 36 degrees, a miter ratio of
        // about 3.2: mitered at limit 10, bevelled at 1.5.
        const double a = M_PI / 2 + i * 4 * M_PI / 5;
        const Point q{110 + 80 * std::cos(a), 110 + 80 * std::sin(a)};
        if (i == 0)
            p.moveToPoint(q);
        else
            p.lineToPoint(q);
    }
    // Closing draws the fifth edge and turns the start point into a join instead of two caps.
    p.closePath();
    return p;
}

// The corner is only about 7 degrees wide, a miter ratio near 16, so even the row with miter limit
// 10 falls back to a bevel here.
BezierPath uTurn()
{
    BezierPath p;
    p.moveToPoint({30, 100});
    p.lineToPoint({180, 110});
    p.lineToPoint({40, 118});
    return p;
}

// Short segments with sharp turns both ways, and a curve with a cusp.
BezierPath scribble()
{
    BezierPath p;
    p.moveToPoint({30, 30});
    // A fixed seed with its own generator gives the same scribble in each run; unsigned overflow
    // in the step wraps by definition.
    unsigned seed = 7;
    Point cur{30, 30};
    for (int i = 0; i < 60; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the angle is taken.
        const double angle = (seed >> 8) % 360 * M_PI / 180;
        // Steps are 9 units long unless the clamp shortens them at the border. The limit of 120
        // for y keeps the scribble above the curve that starts at y 150.
        cur = Point{std::clamp(cur.x + 9 * std::cos(angle), 20.0, 200.0), std::clamp(cur.y + 9 * std::sin(angle), 20.0, 120.0)};
        p.lineToPoint(cur);
    }
    p.moveToPoint({30, 150});
    p.curveToPoint({190, 150}, {220, 210}, {0, 210});
    return p;
}

// Both subpaths are closed, so undashed rows show no caps. The rectangle ends at y 150 and the
// oval starts at 160, so strokes of width 6 still leave a gap of 4 between them.
BezierPath mixedClosed()
{
    BezierPath p = BezierPath::bezierPathWithRoundedRect(Rect(30, 30, 160, 120), 40, 25);
    p.appendBezierPathWithOvalInRect(Rect(70, 160, 80, 40));
    return p;
}

// One row of the style table. `shape` is a builder rather than a finished path, so each call of
// path() starts from a fresh path without earlier settings; an empty `dash` means a solid line.
struct StrokeCase {
    std::string name;
    std::function<BezierPath()> shape;
    double width;
    LineCapStyle cap;
    LineJoinStyle join;
    double miterLimit;
    std::vector<double> dash;
    double phase;

    BezierPath path() const
    {
        BezierPath p = shape();
        p.setLineWidth(width);
        p.setLineCapStyle(cap);
        p.setLineJoinStyle(join);
        p.setMiterLimit(miterLimit);
        p.setLineDash(dash, phase);
        return p;
    }
};

// Every cap, join, miter limit and dash over sharp, gentle, curved and
// closed shapes.
std::vector<StrokeCase> styleCases()
{
    using C = LineCapStyle;
    using J = LineJoinStyle;
    // Phases are chosen to start inside the pattern: {18, 7} at 5 leaves 13 of the first dash, and
    // {20, 5, 2, 5} at -3 begins with the last 3 units of the final gap. The star is about 761
    // long, so {30, 12} at 20 ends 25 units into a dash, which then runs over the start. A single
    // {9} alternates 9 on and 9 off, and zero-length dashes leave only their caps.
    return {
        {"zigzag butt miter 10", zigzag, 9, C::Butt, J::Miter, 10, {}, 0},
        {"zigzag square miter 2 (bevels)", zigzag, 9, C::Square, J::Miter, 2, {}, 0},
        {"zigzag round round", zigzag, 9, C::Round, J::Round, 10, {}, 0},
        {"zigzag butt bevel", zigzag, 9, C::Butt, J::Bevel, 10, {}, 0},
        {"zigzag miter 4 (mixed)", zigzag, 6, C::Butt, J::Miter, 4, {}, 0},
        {"curvy butt", curvy, 12, C::Butt, J::Miter, 10, {}, 0},
        {"curvy round", curvy, 5, C::Round, J::Round, 10, {}, 0},
        {"star miter 10", star, 7, C::Butt, J::Miter, 10, {}, 0},
        {"star miter 1.5", star, 7, C::Butt, J::Miter, 1.5, {}, 0},
        {"star round", star, 7, C::Butt, J::Round, 10, {}, 0},
        {"u-turn miter", uTurn, 8, C::Butt, J::Miter, 10, {}, 0},
        {"u-turn round", uTurn, 8, C::Round, J::Round, 10, {}, 0},
        {"closed curves", mixedClosed, 6, C::Butt, J::Miter, 10, {}, 0},
        {"zigzag dashed", zigzag, 5, C::Butt, J::Miter, 10, {18, 7}, 5},
        {"zigzag dashed round caps", zigzag, 5, C::Round, J::Round, 10, {18, 7}, 11},
        {"curvy dashed negative phase", curvy, 4, C::Square, J::Miter, 10, {20, 5, 2, 5}, -3},
        {"star dashed over the start", star, 5, C::Butt, J::Miter, 10, {30, 12}, 20},
        {"closed curves dashed", mixedClosed, 4, C::Butt, J::Bevel, 10, {25, 10}, 3},
        {"odd dash count", curvy, 4, C::Butt, J::Miter, 10, {9}, 0},
        {"dots: zero-length dashes round", zigzag, 6, C::Round, J::Round, 10, {0, 12}, 0},
        {"dots: zero-length dashes square", curvy, 6, C::Square, J::Miter, 10, {0, 14}, 0},
        {"thin", curvy, 1, C::Butt, J::Miter, 10, {}, 0},
        {"scribble miter", scribble, 7, C::Butt, J::Miter, 10, {}, 0},
        {"scribble round", scribble, 7, C::Round, J::Round, 10, {}, 0},
        {"scribble bevel square", scribble, 7, C::Square, J::Bevel, 10, {}, 0},
        {"scribble dashed", scribble, 5, C::Butt, J::Miter, 3, {7, 3}, 1},
    };
}

} // namespace

TEST(BezierStroke, OutlineMatchesCairoStrokeAcrossStyles)
{
    for (const StrokeCase& c : styleCases()) {
        SCOPED_TRACE(c.name);
        const BezierPath p = c.path();
        const Difference d = compareWithCairoStroke(p, p);
        EXPECT_GT(d.inked, 200);
        // Allows half a percent of the inked pixels plus 2, in integer arithmetic: 5000 inked
        // pixels tolerate 27 differences.
        EXPECT_LE(d.different, 2 + d.inked / 200) << d.different << " of " << d.inked;
    }
}

// The comparison above notices a wrong join, cap, miter limit or dash phase.
TEST(BezierStroke, ComparisonDetectsStyleDifferences)
{
    BezierPath p = star();
    p.setLineWidth(7);
    BezierPath other = p;
    // Only the reference is changed here and in the steps below, so the differences counted come
    // from that one setting. At 1.5 the star's tips lose their miters.
    other.setMiterLimit(1.5);
    EXPECT_GT(compareWithCairoStroke(p, other).different, 50);
    other = p;
    other.setLineJoinStyle(LineJoinStyle::Round);
    EXPECT_GT(compareWithCairoStroke(p, other).different, 20);

    BezierPath z = zigzag();
    z.setLineWidth(6);
    z.setLineDash({18, 7}, 5);
    other = z;
    // Moves the dashes by 3 units against the outline, which shows at both ends of each dash.
    other.setLineDash({18, 7}, 8);
    EXPECT_GT(compareWithCairoStroke(z, other).different, 50);
    other = z;
    other.setLineCapStyle(LineCapStyle::Square);
    EXPECT_GT(compareWithCairoStroke(z, other).different, 50);
}

TEST(BezierStroke, MiterLimitSwitchesToBevel)
{
    // A 30° corner: miter length / width = 1 / sin(15°) ≈ 3.86.
    BezierPath p;
    p.moveToPoint({0, 0});
    p.lineToPoint({100, 0});
    // Leaves the corner at (100, 0) at 30 degrees back over the first segment, so the miter tip
    // points towards larger x.
    p.lineToPoint({100 - 100 * std::cos(M_PI / 6), 100 * std::sin(M_PI / 6)});
    p.setLineWidth(10);
    p.setMiterLimit(4);
    const double mitered = p.strokeOutline().bounds().maxX();
    // The tip lies 5 / sin(15°), about 19.3, from the corner along a bisector tilted by 15
    // degrees, which gives a largest x of about 118.66.
    EXPECT_NEAR(mitered, 100 + 5 / std::sin(M_PI / 12) * std::cos(M_PI / 12), 0.01);
    p.setMiterLimit(3.8);
    const double bevelled = p.strokeOutline().bounds().maxX();
    // The bevel's furthest corner is the second segment's edge at 100 + 5 * sin(30°) = 102.5; the
    // bounds are loose and only rule out a miter or a cut at the corner itself.
    EXPECT_LT(bevelled, 105.01);
    EXPECT_GT(bevelled, 100);
}

TEST(BezierStroke, OneClosedOutlinePerDash)
{
    BezierPath line;
    line.moveToPoint({0, 0});
    line.lineToPoint({100, 0});
    line.setLineWidth(4);
    line.setLineDash({10, 10}, 0);
    const BezierPath outline = line.strokeOutline();
    const auto subs = outline.subpaths();
    // The dashes cover 0–10, 20–30 and so on to 80–90. The stretch from 90 to 100 is a gap, so the
    // bounds below end at 90, not at the end of the line.
    EXPECT_EQ(subs.size(), 5u);
    for (const auto& s : subs)
        EXPECT_TRUE(s.closed);
    EXPECT_EQ(outline.windingRule(), WindingRule::NonZero);
    const Rect b = outline.bounds();
    EXPECT_NEAR(b.minX(), 0, 1e-6);
    EXPECT_NEAR(b.maxX(), 90, 1e-6);
    EXPECT_NEAR(b.minY(), -2, 1e-6);
    EXPECT_TRUE(outline.containsPoint({5, 1}));
    EXPECT_FALSE(outline.containsPoint({15, 1}));

    // The dashes as open pieces.
    const BezierPath dashes = line.bezierPathByDashingPath();
    EXPECT_EQ(dashes.subpaths().size(), 5u);
    EXPECT_FALSE(dashes.subpaths()[0].closed);
    // The pieces carry no pattern themselves, otherwise stroking them would dash them a second
    // time.
    EXPECT_TRUE(dashes.lineDashPattern().empty());

    // A dash running over the start of a closed path is one piece.
    BezierPath square = BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10));
    square.setLineDash({30, 10}, 25); // on 0–5, off 5–15, on 15–40 and on past the start
    const BezierPath pieces = square.bezierPathByDashingPath();
    ASSERT_EQ(pieces.subpaths().size(), 1u);
    EXPECT_EQ(pieces.element(0).points[0], (Point{10, 5}));
    EXPECT_EQ(pieces.currentPoint(), (Point{5, 0}));
    // The phase leaves 5 of the first dash. The next dash starts at distance 15, which is (10, 5),
    // runs 25 units to the start and 5 more to (5, 0): a move and four lines around three corners.
    EXPECT_EQ(pieces.elementCount(), 5);
}

TEST(BezierStroke, DegenerateInput)
{
    BezierPath p = BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10));
    p.setLineWidth(0);
    EXPECT_TRUE(p.strokeOutline().isEmpty());
    // NaN compares false with everything, so a plain test for zero or less would not catch it; it
    // is tried separately from 0.
    p.setLineWidth(NAN);
    EXPECT_TRUE(p.strokeOutline().isEmpty());
    p.setLineWidth(2);
    EXPECT_TRUE(BezierPath().strokeOutline().isEmpty());

    // An all-zero or negative dash strokes solid.
    const BezierPath solid = p.strokeOutline();
    for (const std::vector<double>& bad : {std::vector<double>{0, 0}, std::vector<double>{5, -1},
                                           std::vector<double>{NAN, 2}}) {
        p.setLineDash(bad, 0);
        EXPECT_FALSE(p.hasUsableLineDash());
        // Compared element by element with the solid outline, not by pixels, so a rejected pattern
        // may leave no trace.
        EXPECT_EQ(p.strokeOutline(), solid);
    }
    // A microscopic dash on a long path is drawn solid instead of taking forever.
    BezierPath longLine;
    longLine.moveToPoint({0, 0});
    longLine.lineToPoint({1e6, 0});
    // One period is 2e-6 long, which would make 5e11 dashes on this line.
    longLine.setLineDash({1e-6, 1e-6}, 0);
    EXPECT_EQ(longLine.strokeOutline().subpaths().size(), 1u);

    // Non-finite points give no outline rather than garbage.
    BezierPath bad;
    bad.moveToPoint({0, 0});
    bad.lineToPoint({INFINITY, 3});
    EXPECT_TRUE(bad.strokeOutline().isEmpty());

    // Lone move-tos draw nothing; a zero-length line with round caps is a dot.
    BezierPath dotPath;
    dotPath.moveToPoint({5, 5});
    EXPECT_TRUE(dotPath.strokeOutline().isEmpty());
    dotPath.lineToPoint({5, 5});
    dotPath.setLineCapStyle(LineCapStyle::Round);
    dotPath.setLineWidth(4);
    const Rect b = dotPath.strokeOutline().bounds();
    // The cap's circle is approximated, so the diameter may be off by one tolerance on each side.
    EXPECT_NEAR(b.width(), 4, 2 * BezierPath::kDefaultStrokeTolerance);
    EXPECT_NEAR(b.midX(), 5, 0.01);

    // Huge coordinates still stroke (coarser integer grid).
    BezierPath big;
    big.moveToPoint({-1e12, 0});
    big.lineToPoint({1e12, 0});
    big.setLineWidth(1e9);
    EXPECT_NEAR(big.strokeOutline().bounds().height(), 1e9, 1e7);
}

namespace {

// Coverage (alpha) of a drawing through the public Context API.
std::vector<unsigned char> renderWithContext(const std::function<void(Context&)>& draw)
{
    Bitmap bitmap(kSize, kSize);
    {
        auto c = Context::bitmapContext(bitmap, 1, true);
        // With opaque black, a pixel's alpha is the coverage itself. The enclosing block ends the
        // context before the bitmap is read.
        c->setFillAndStrokeColor(Color::blackColor());
        draw(*c);
    }
    std::vector<unsigned char> out(size_t(kSize * kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            out[size_t(y * kSize + x)] = (unsigned char)(bitmap.pixelPremultiplied(x, y) >> 24);
    return out;
}

// A curve whose tangent reverses (a cusp), and a curve with a loop.
BezierPath cuspCurve()
{
    BezierPath p;
    p.moveToPoint({30, 180});
    p.curveToPoint({190, 180}, {220, 20}, {0, 20});
    p.moveToPoint({40, 60});
    p.curveToPoint({180, 60}, {200, 160}, {20, 160});
    return p;
}

// Exact reversals between straight segments.
BezierPath lineCusps()
{
    BezierPath p;
    p.moveToPoint({30, 50});
    p.lineToPoint({180, 50});
    // Runs straight back over the first segment. The corner angle is 0, so the miter ratio is
    // infinite and neither side of the turn is the outer one.
    p.lineToPoint({60, 50});
    p.moveToPoint({40, 150});
    p.lineToPoint({120, 110});
    p.lineToPoint({40, 150});
    p.lineToPoint({190, 150});
    return p;
}

// Subpaths of zero length: a line to the start, a closed move, a curve
// whose points all coincide; and a long line so that something is inked.
BezierPath zeroLengthSubpaths()
{
    BezierPath p;
    p.moveToPoint({40, 40});
    p.lineToPoint({40, 40});
    p.moveToPoint({110, 40});
    p.closePath();
    p.moveToPoint({180, 40});
    p.curveToPoint({180, 40}, {180, 40}, {180, 40});
    p.moveToPoint({30, 180});
    p.lineToPoint({190, 180});
    return p;
}

// Segments far shorter than a pixel, in several directions, alone and
// inside longer subpaths.
BezierPath tinySegments()
{
    BezierPath p;
    const double lengths[] = {1e-6, 1e-3, 0.01, 0.1, 0.6};
    for (int i = 0; i < 5; ++i) {
        // Each segment gets its own angle, so the square caps show whether a direction is still
        // found for a segment only a millionth of a pixel long.
        const double a = 0.3 + i * 0.7;
        const Point c{30.0 + 40 * i, 50};
        p.moveToPoint(c);
        p.lineToPoint(Point{c.x + lengths[i] * std::cos(a), c.y + lengths[i] * std::sin(a)});
    }
    p.moveToPoint({30, 150});
    p.lineToPoint({100, 150});
    // A hook about 0.002 long at some 63 degrees between two nearly level lines; its direction
    // must not leave a visible spike in the joins.
    p.lineToPoint({100.001, 150.002});
    p.lineToPoint({180, 120});
    return p;
}

} // namespace

// What Context::strokePath draws and the stroke outline filled agree, so
// converting a stroke to a path gives what was on screen.
TEST(BezierStroke, ContextStrokeAndFilledOutlineAgree)
{
    using C = LineCapStyle;
    using J = LineJoinStyle;
    std::vector<StrokeCase> cases = styleCases();
    for (C cap : {C::Butt, C::Round, C::Square}) {
        for (J join : {J::Miter, J::Round, J::Bevel}) {
            const std::string style = " cap " + std::to_string(int(cap)) + " join " + std::to_string(int(join));
            cases.push_back({"curve cusps" + style, cuspCurve, 10, cap, join, 10, {}, 0});
            cases.push_back({"line cusps" + style, lineCusps, 10, cap, join, 10, {}, 0});
        }
        const std::string capName = " cap " + std::to_string(int(cap));
        cases.push_back({"zero-length subpaths" + capName, zeroLengthSubpaths, 12, cap, J::Miter, 10, {}, 0});
        cases.push_back({"tiny segments" + capName, tinySegments, 10, cap, J::Miter, 10, {}, 0});
        cases.push_back({"tiny segments dashed" + capName, tinySegments, 6, cap, J::Round, 10, {9, 4}, 0});
    }
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BezierPath p = c.path();
        const auto stroked = renderWithContext([&](Context& ctx) { ctx.strokePathWithItsSettings(p); });
        const auto filled = renderWithContext([&](Context& ctx) { ctx.fillPath(p.strokeOutline()); });
        int inked = 0, different = 0, worst = 0;
        for (size_t i = 0; i < stroked.size(); ++i) {
            inked += stroked[i] > 0 || filled[i] > 0;
            const int d = std::abs(int(stroked[i]) - int(filled[i]));
            worst = std::max(worst, d);
            // Beyond antialiasing: more than half a pixel's coverage apart.
            different += d > 128;
        }
        EXPECT_GT(inked, 200);
        EXPECT_EQ(different, 0) << "of " << inked << " inked pixels; worst difference " << worst;
    }
}
