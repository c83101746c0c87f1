// Editing points and handles: linked handle drags, nudging the selection,
// deleting, extending an open contour, making points sharp and round.
#include "PathEditingTestSupport.h"

#include <gtest/gtest.h>

using platform::Point;
using namespace pathediting;

namespace {

// A two-point open contour whose first point, at the origin, has the given handles.
std::function<DLPathPtr()> firstPointWith(Point entering, Point exiting)
{
    // The handles are captured by value because the returned function runs later, from runCases.
    // The second point, identifier 1 at (100, 0), gives the contour a neighbour to the right;
    // closed is left out and so stays false.
    return [=] { return pathOf({{{point(0, {0, 0}, entering, exiting), sharp(1, 100, 0)}}}); };
}

// The expected values are offsets from the point, not places on the canvas: after a point with
// handles (-1, 2) and (3, 4) moves to (7, 8), the same two pairs must still be found.
std::function<void(const DLPath&, const std::string&)> offsetsOfPoint(qint64 index, Point entering, Point exiting)
{
    // The result has the signature of EditCase::check, so it can be a case's whole check or be
    // called with (p, name) inside a longer one.
    return [=](const DLPath& path, const std::string& name) {
        const DLPathPoint& p = path.pathPointAtIndex(index, 0);
        expectNear(p.enteringControlPoint(), entering, name + ": entering");
        expectNear(p.exitingControlPoint(), exiting, name + ": exiting");
    };
}

// Identifiers equal indices here. The third point lies off the line of the first two, so rounding
// shows which neighbours it used: the exiting handle is a quarter of the vector from previous to
// next point, the entering one its opposite. Point 1 gets (20, 10) / 4 = (5, 2.5). An open end
// uses itself in place of the neighbour it lacks: point 0 gets (10, 0) / 4 = (2.5, 0). Closed,
// point 0 runs from (20, 10) to (10, 0) and gets (-2.5, -2.5).
DLPathPtr threeSharp()
{
    return pathOf({{{sharp(0, 0, 0), sharp(1, 10, 0), sharp(2, 20, 10)}}});
}

} // namespace

// In a linked drag the other handle turns opposite to the dragged one and keeps the length ratio
// it had before, held between 0.25 and 4. With lengths 20 and 10 the ratio is 2, so dragging
// exiting to (0, 30) sends entering to (0, -60). Lengths 100 and 10 would give 10, clamped to 4:
// (0, 10) yields (0, -40). Lengths 1 and 10 would give 0.1, raised to 0.25: (0, 8) yields (0, -2).
TEST(PathEditingTest, Examples)
{
    // The last argument of a move inverts the linking: parallel handles link with false and part
    // with true, corner handles the other way round. A zero handle stays zero with either value.
    // Mind the argument order: movePathPointAtIndex and deletePathPointAtIndex take index, type,
    // contour, but selectPathPointAtIndex and handle take index, contour, type. All are plain
    // integers, so the compiler accepts a swap.
    const std::vector<EditCase> cases = {
        // Dragging handles: linked when parallel (or not parallel with the flag).
        {"smooth point, exiting handle dragged", firstPointWith({-20, 0}, {10, 0}),
         [](DLPath& p) { p.movePathPointAtIndex(0, kExiting, 0, {0, 30}, false); },
         offsetsOfPoint(0, {0, -60}, {0, 30})},
        {"smooth point, alternative flag breaks it", firstPointWith({-20, 0}, {10, 0}),
         [](DLPath& p) { p.movePathPointAtIndex(0, kExiting, 0, {0, 30}, true); },
         offsetsOfPoint(0, {-20, 0}, {0, 30})},
        {"smooth point, ratio clamped to 4", firstPointWith({-100, 0}, {10, 0}),
         [](DLPath& p) { p.movePathPointAtIndex(0, kExiting, 0, {0, 10}, false); },
         offsetsOfPoint(0, {0, -40}, {0, 10})},
        {"smooth point, ratio clamped to 0.25", firstPointWith({-1, 0}, {10, 0}),
         [](DLPath& p) { p.movePathPointAtIndex(0, kExiting, 0, {0, 8}, false); },
         offsetsOfPoint(0, {0, -2}, {0, 8})},
        {"smooth point, entering handle dragged", firstPointWith({-20, 0}, {10, 0}),
         [](DLPath& p) { p.movePathPointAtIndex(0, kEntering, 0, {0, -40}, false); },
         offsetsOfPoint(0, {0, -40}, {0, 20})},
        {"handles pointing the same way are linked", firstPointWith({10, 0}, {10, 0}),
         [](DLPath& p) { p.movePathPointAtIndex(0, kExiting, 0, {0, 10}, false); },
         offsetsOfPoint(0, {0, -10}, {0, 10})},
        {"corner point moves the dragged handle alone", firstPointWith({0, 10}, {10, 0}),
         [](DLPath& p) { p.movePathPointAtIndex(0, kExiting, 0, {20, 0}, false); },
         offsetsOfPoint(0, {0, 10}, {20, 0})},
        {"corner point with the flag turns the other handle", firstPointWith({0, 10}, {10, 0}),
         [](DLPath& p) { p.movePathPointAtIndex(0, kExiting, 0, {20, 0}, true); },
         offsetsOfPoint(0, {-20, 0}, {20, 0})},
        {"an absent handle never links", firstPointWith({0, 0}, {10, 0}),
         [](DLPath& p) { p.movePathPointAtIndex(0, kExiting, 0, {0, 30}, false); },
         offsetsOfPoint(0, {0, 0}, {0, 30})},
        {"an absent handle never links, flag set", firstPointWith({0, 0}, {10, 0}),
         [](DLPath& p) { p.movePathPointAtIndex(0, kExiting, 0, {0, 30}, true); },
         offsetsOfPoint(0, {0, 0}, {0, 30})},
        {"a central point takes its handles along", firstPointWith({-1, 2}, {3, 4}),
         [](DLPath& p) { p.moveControlPoint(*handle(0, 0), {7, 8}, false); },
         [](const DLPath& p, const std::string& name) {
             expectNear(p.positionOfPathPointAtIndex(0, 0), {7, 8}, name);
             offsetsOfPoint(0, {-1, 2}, {3, 4})(p, name);
             // Moving must keep the point itself, identifier included, rather than put a new one
             // in its place.
             EXPECT_EQ(p.identifierOfPointAtIndex(0, 0), 0);
         }},
        {"a stale handle moves nothing", firstPointWith({-1, 2}, {3, 4}),
         [](DLPath& p) { p.moveControlPoint(*handle(5, 0), {7, 8}, false); },
         [](const DLPath& p, const std::string& name) { expectNear(p.positionOfPathPointAtIndex(0, 0), {0, 0}, name); }},

        // Nudging the selection.
        {"one selected handle moves by the offset", firstPointWith({-20, 0}, {10, 0}),
         [](DLPath& p) {
             p.selectPathPointAtIndex(0, 0, kExiting);
             // The nudge follows the same linking as a drag: exiting becomes (10, 0) + (0, 5) =
             // (10, 5), and entering, twice as long before, becomes (-20, -10).
             p.moveSelectionByOffset({0, 5}, false);
         },
         offsetsOfPoint(0, {-20, -10}, {10, 5})},
        {"several selected points move with their handles", threeSharp,
         [](DLPath& p) {
             // Each record is index, contour, type. Point 1 is left out so that the check can tell
             // a move of the selection from a move of the whole contour.
             p.setSelectedPathPoints({{0, 0, kCentral}, {2, 0, kCentral}});
             p.moveSelectionByOffset({1, -1}, false);
         },
         [](const DLPath& p, const std::string& name) {
             expectNear(p.positionOfPathPointAtIndex(0, 0), {1, -1}, name);
             expectNear(p.positionOfPathPointAtIndex(1, 0), {10, 0}, name);
             expectNear(p.positionOfPathPointAtIndex(2, 0), {21, 9}, name);
         }},
        {"an empty selection moves nothing", threeSharp, [](DLPath& p) { p.moveSelectionByOffset({1, 1}, false); },
         [](const DLPath& p, const std::string& name) { expectNear(p.positionOfPathPointAtIndex(0, 0), {0, 0}, name); }},
        {"setting a handle's point keeps its identifier", threeSharp,
         [](DLPath& p) { p.setControlPoint(*handle(1, 0, kExiting), {5, 5}, {1, 0}, {0, 1}); },
         [](const DLPath& p, const std::string& name) {
             // The handle passed in names the exiting control point, yet the call sets position
             // and both offsets at once; the identifier must survive that.
             EXPECT_EQ(p.identifierOfPointAtIndex(1, 0), 1);
             expectNear(p.positionOfPathPointAtIndex(1, 0), {5, 5}, name);
             offsetsOfPoint(1, {1, 0}, {0, 1})(p, name);
         }},

        // Deleting.
        {"a two-point contour keeps its points", [] { return pathOf({{letters("AB")}}); },
         [](DLPath& p) { p.deleteControlPoint(*handle(1, 0)); },
         [](const DLPath& p, const std::string&) {
             EXPECT_EQ(shape(p), "[AB]");
             // The deletion is refused, since one point would remain, but the point it named still
             // ends up selected as index 1, contour 0, central type.
             EXPECT_EQ(selection(p), "(1,0,0)");
         }},
        {"deleting the last point selects the new last", [] { return pathOf({{letters("ABC")}}); },
         [](DLPath& p) { p.deletePathPointAtIndex(2, kCentral, 0); },
         [](const DLPath& p, const std::string&) {
             EXPECT_EQ(shape(p), "[AB]");
             // Index 2 no longer exists once C is gone, so the selection falls back to the new
             // last index, 1.
             EXPECT_EQ(selection(p), "(1,0,0)");
         }},
        {"deleting an inner point selects its successor", [] { return pathOf({{letters("ABCD"), true}}); },
         [](DLPath& p) { p.deletePathPointAtIndex(1, kCentral, 0); },
         [](const DLPath& p, const std::string&) {
             EXPECT_EQ(shape(p), "(ACD)");
             // The index stays at 1, but after B is removed it names C.
             EXPECT_EQ(selection(p), "(1,0,0)");
         }},
        {"deleting a handle selects its point", firstPointWith({-20, 0}, {10, 0}),
         [](DLPath& p) { p.deleteControlPoint(*handle(0, 0, kEntering)); },
         [](const DLPath& p, const std::string& name) {
             // Deleting a handle just zeroes its offset. The point and its other handle stay, so
             // the limit that protects a two-point contour does not apply.
             offsetsOfPoint(0, {0, 0}, {10, 0})(p, name);
             EXPECT_EQ(selection(p), "(0,0,0)");
         }},
        {"index -1 deletes nothing", [] { return pathOf({{letters("ABC")}}); },
         [](DLPath& p) { p.deletePathPointAtIndex(-1, kCentral, 0); },
         [](const DLPath& p, const std::string&) {
             EXPECT_EQ(shape(p), "[ABC]");
             // Unlike the refused deletion in a two-point contour, an invalid index leaves the
             // selection untouched.
             EXPECT_EQ(selection(p), "");
         }},
        {"deleting two of three selected points changes nothing", [] { return pathOf({{letters("ABC")}}); },
         [](DLPath& p) {
             p.setSelectedPathPoints({{0, 0, kCentral}, {1, 0, kCentral}});
             p.deleteSelection();
         },
         [](const DLPath& p, const std::string&) {
             EXPECT_EQ(shape(p), "[ABC]");
             // Only C would remain, so the whole deletion is dropped and the selection is kept,
             // not cut down to one point.
             EXPECT_EQ(selection(p), "(0,0,0)(1,0,0)");
         }},
        {"deleting all points of a contour removes it", [] { return pathOf({{letters("ABC")}, {letters("DEF")}}); },
         [](DLPath& p) {
             // All of contour 0 and the middle point of contour 1, E. The first contour may vanish
             // because nothing of it remains; the second keeps two points.
             p.setSelectedPathPoints({{0, 0, kCentral}, {1, 0, kCentral}, {2, 0, kCentral}, {1, 1, kCentral}});
             p.deleteSelection();
         },
         [](const DLPath& p, const std::string&) {
             EXPECT_EQ(shape(p), "[DF]");
             EXPECT_EQ(selection(p), "");
         }},
        {"a single selected record deletes like one control point", [] { return pathOf({{letters("ABC")}}); },
         [](DLPath& p) {
             p.selectPathPointAtIndex(0, 0, kCentral);
             p.deleteSelection();
         },
         [](const DLPath& p, const std::string&) {
             EXPECT_EQ(shape(p), "[BC]");
             // This takes the single-point route: A is removed and its successor B, now index 0,
             // is selected. Deleting several records leaves no selection.
             EXPECT_EQ(selection(p), "(0,0,0)");
         }},
        {"a one-point contour goes with another change", [] { return pathOf({{letters("A")}, {letters("BCDE")}}); },
         [](DLPath& p) {
             // Both records lie in contour 1 and name B and C. The lone A in contour 0 is not
             // selected, yet it is dropped when the deletion goes through.
             p.setSelectedPathPoints({{0, 1, kCentral}, {1, 1, kCentral}});
             p.deleteSelection();
         },
         [](const DLPath& p, const std::string&) { EXPECT_EQ(shape(p), "[DE]"); }},

        // Extending.
        {"a one-point contour grows at its end",
         [] {
             // Both arguments are the same place. No selection call is needed before extending a
             // path made this way.
             auto p = DLPath::pathStartingInPoint({0, 0}, {0, 0});
             return p;
         },
         [](DLPath& p) { p.extendFromPoint({10, 0}, {15, 5}); },
         [](const DLPath& p, const std::string& name) {
             EXPECT_EQ(shape(p), "[AB]");
             // The second argument of extendFromPoint is the place of a handle: (15, 5) - (10, 0)
             // = (5, 5) goes to exiting, its opposite to entering.
             offsetsOfPoint(1, {-5, -5}, {5, 5})(p, name);
             EXPECT_EQ(selection(p), "(1,0,0)");
         }},
        {"extending from the first point inserts before it", [] { return pathOf({{letters("BC")}}); },
         [](DLPath& p) {
             p.selectPathPointAtIndex(0, 0, kCentral);
             p.extendFromPoint({-10, 0}, {-10, 4});
         },
         [](const DLPath& p, const std::string& name) {
             // B and C have identifiers 1 and 2, so pathOf set the counter to 3 and the new point
             // reads as D.
             EXPECT_EQ(shape(p), "[DBC]");
             // At the front the contour grows backwards, so the handles swap roles: (-10, 4) -
             // (-10, 0) = (0, 4) becomes the entering one.
             offsetsOfPoint(0, {0, 4}, {0, -4})(p, name);
             EXPECT_EQ(selection(p), "(0,0,0)");
         }},
        {"a closed contour is not extended", [] { return pathOf({{letters("ABC"), true}}); },
         [](DLPath& p) {
             // The last point would qualify in an open contour, so closedness alone decides here.
             // The extension is called despite the refusal, to show that it checks for itself.
             p.selectPathPointAtIndex(2, 0, kCentral);
             EXPECT_FALSE(p.canBeExtended());
             p.extendFromPoint({1, 1}, {2, 2});
         },
         [](const DLPath& p, const std::string&) { EXPECT_EQ(shape(p), "(ABC)"); }},
        {"an inner point is not extended", [] { return pathOf({{letters("ABC")}}); },
         [](DLPath& p) {
             p.selectPathPointAtIndex(1, 0, kCentral);
             EXPECT_FALSE(p.canBeExtended());
             p.extendFromPoint({1, 1}, {2, 2});
         },
         [](const DLPath& p, const std::string&) { EXPECT_EQ(shape(p), "[ABC]"); }},

        // Sharp and round.
        {"rounding an inner sharp point", threeSharp, [](DLPath& p) { p.makeRoundControlPoint(*handle(1, 0)); },
         offsetsOfPoint(1, {-5, -2.5}, {5, 2.5})},
        {"rounding the first point of an open contour", threeSharp,
         [](DLPath& p) { p.makeRoundControlPoint(*handle(0, 0)); }, offsetsOfPoint(0, {-2.5, 0}, {2.5, 0})},
        {"rounding the last point of an open contour", threeSharp,
         [](DLPath& p) { p.makeRoundControlPoint(*handle(2, 0)); }, offsetsOfPoint(2, {-2.5, -2.5}, {2.5, 2.5})},
        {"rounding a point of a closed contour uses both neighbours",
         [] { return pathOf({{{sharp(0, 0, 0), sharp(1, 10, 0), sharp(2, 20, 10)}, true}}); },
         [](DLPath& p) { p.makeRoundControlPoint(*handle(0, 0)); }, offsetsOfPoint(0, {2.5, 2.5}, {-2.5, -2.5})},
        {"rounding mirrors the entering handle", firstPointWith({-4, 3}, {0, 0}),
         [](DLPath& p) { p.makeRoundControlPoint(*handle(0, 0)); }, offsetsOfPoint(0, {-4, 3}, {4, -3})},
        {"rounding mirrors the exiting handle", firstPointWith({0, 0}, {1, 2}),
         [](DLPath& p) { p.makeRoundControlPoint(*handle(0, 0)); }, offsetsOfPoint(0, {-1, -2}, {1, 2})},
        {"making sharp clears both handles and selects the point", firstPointWith({-4, 3}, {1, 2}),
         [](DLPath& p) {
             // Another point is selected first, so the check proves that the selection moved.
             p.selectPathPointAtIndex(1, 0, kCentral);
             // Naming the exiting handle still clears both, and the selected record is the central
             // one.
             p.makeSharpControlPoint(*handle(0, 0, kExiting));
         },
         [](const DLPath& p, const std::string& name) {
             offsetsOfPoint(0, {0, 0}, {0, 0})(p, name);
             EXPECT_EQ(selection(p), "(0,0,0)");
         }},
    };
    runCases(cases);
}

// A point can be made sharp when it has at least one handle, and round when at least one is
// absent. With one handle present, rounding mirrors it: (-4, 3) entering gives (4, -3) exiting.
TEST(PathEditingTest, SharpAndRoundPredicates)
{
    struct Case {
        Point entering, exiting;
        bool sharp, round;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, false, true},
        {{-1, 0}, {0, 0}, true, true},
        {{0, 0}, {0, 1}, true, true},
        {{-1, 0}, {1, 0}, true, false},
        {{0.0005, 0}, {1, 0}, true, true}, // within 0.001 of zero is absent
    };
    for (const Case& c : cases) {
        // The trailing parentheses call the returned function, which builds a new path for the
        // row.
        auto path = firstPointWith(c.entering, c.exiting)();
        EXPECT_EQ(path->canBeMadeSharp(*handle(0, 0)), c.sharp) << c.entering.x << "," << c.exiting.y;
        EXPECT_EQ(path->canBeMadeRound(*handle(0, 0)), c.round) << c.entering.x << "," << c.exiting.y;
    }
    auto path = threeSharp();
    // A handle may name a contour or index the path does not have, here contour 3 and then index
    // 9. Both predicates must answer false rather than read out of range.
    EXPECT_FALSE(path->canBeMadeSharp(*handle(0, 3)));
    EXPECT_FALSE(path->canBeMadeRound(*handle(9, 0)));
}
