// The polygon clipper built from its source in third_party/polyclipping:
// where it joins two pieces of an output ring, the piece with the lower
// lowest vertex decides whether the joined ring is an outline or a hole.
// The lowest vertices are kept as rings grow instead of being searched for
// at each join; these inputs come back wrong when that bookkeeping picks
// another vertex (a ring's first one) or misses a vertex added at the same
// height further left.
//
// Scanbeams where no edges cross are swept in one pass over the active
// edges, taking only the edges that end at the scanbeam's top in the order
// the library's walks took them; the second table's inputs come back
// otherwise when that order, the test for an edge still being active, or
// the undoing of the pass where edges do cross goes wrong.

#include <polyclipping/clipper.hpp>

#include <gtest/gtest.h>

#include <vector>

using ClipperLib::Path;
using ClipperLib::Paths;

TEST(PolygonClipper, SeparatePiecesComeBackAsOutlinesWhateverTheirJoinsLowestVertices)
{
    struct Case {
        const char* what;
        Paths subject, clip;
        Paths expected; // as the library gave them before its lowest vertices were kept
    };
    const Case cases[] = {
        {"pieces whose first vertex is not their lowest",
         {{{3, 3}, {1, 2}, {4, 4}, {3, 0}, {3, 1}, {2, 4}, {2, 4}, {4, 1}, {4, 0}}},
         {{{3, 2}, {3, 4}, {1, 3}, {4, 2}, {3, 0}}},
         {{{4, 4}, {3, 3}, {3, 2}, {4, 1}},
          {{3, 2}, {2, 3}, {2, 4}, {1, 3}, {2, 3}, {3, 1}},
          {{3, 4}, {2, 4}, {3, 3}},
          {{4, 1}, {3, 2}, {3, 0}}}},
        {"a piece whose lowest row gains a vertex further left",
         {{{0, 4}, {3, 1}, {5, 5}, {2, 1}}, {{0, 0}, {0, 3}, {3, 1}, {2, 2}, {1, 0}, {3, 3}, {1, 0}}},
         {{{2, 2}, {1, 0}, {2, 2}, {1, 1}, {1, 0}, {1, 0}, {1, 2}, {2, 0}},
          {{3, 0}, {1, 1}, {0, 3}, {2, 1}, {2, 3}, {2, 3}, {3, 0}},
          {{3, 3}, {3, 1}, {2, 1}, {1, 2}, {1, 2}}},
         {{{5, 5}, {3, 3}, {3, 1}},
          {{0, 4}, {1, 2}, {0, 3}, {0, 0}, {1, 0}, {1, 1}, {0, 3}, {1, 2}, {2, 2}},
          {{3, 3}, {2, 3}, {2, 2}},
          {{3, 1}, {2, 1}, {3, 0}},
          {{2, 2}, {1, 1}, {2, 1}}}},
    };
    for (const Case& c : cases) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(c.subject, ClipperLib::ptSubject, true);
        clipper.AddPaths(c.clip, ClipperLib::ptClip, true);
        Paths solution;
        ASSERT_TRUE(clipper.Execute(ClipperLib::ctXor, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
            << c.what;
        EXPECT_EQ(solution, c.expected) << c.what;
        // The pieces touch only at vertices: each is an outline of its own,
        // wound as outlines are.
        for (const Path& ring : solution)
            EXPECT_TRUE(ClipperLib::Orientation(ring)) << c.what;

        ClipperLib::Clipper treeClipper;
        treeClipper.AddPaths(c.subject, ClipperLib::ptSubject, true);
        treeClipper.AddPaths(c.clip, ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        ASSERT_TRUE(treeClipper.Execute(ClipperLib::ctXor, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
            << c.what;
        EXPECT_EQ(tree.ChildCount(), int(c.expected.size())) << c.what << ": a piece nested as a hole";
    }
}

TEST(PolygonClipper, ScanbeamsWithoutCrossingsGiveTheLibrarysResults)
{
    struct Case {
        const char* what;
        ClipperLib::ClipType type;
        ClipperLib::PolyFillType subjectFill, clipFill;
        bool preserveCollinear;
        Paths subject, clip;
        Paths expected; // as the library gave them with its walks over all active edges
    };
    using namespace ClipperLib;
    const Case cases[] = {
        {"a vertex handed on to a horizontal edge beside a vertex that ends two edges", ctXor, pftEvenOdd, pftEvenOdd,
         true, {{{3, 3}, {0, 0}, {1, 0}}}, {{{1, 2}, {3, 3}, {1, 3}}},
         {{{3, 3}, {0, 0}, {1, 0}}, {{3, 3}, {1, 3}, {1, 2}}}},
        {"edges crossing in the scanbeam after the pass was started", ctIntersection, pftEvenOdd, pftEvenOdd, true,
         {{{3, 5}, {4, 5}, {4, 2}}}, {{{0, 1}, {5, 5}, {4, 3}}}, {{{4, 4}, {3, 4}, {4, 3}}}},
        {"edges ending at one top, taken left to right", ctDifference, pftNonZero, pftEvenOdd, true,
         {{{1, 6}, {7, 7}, {8, 7}}}, {{{5, 1}, {4, 1}, {7, 0}}}, {{{8, 7}, {7, 7}, {1, 6}}}},
        {"vertices promoted left to right after the horizontal edges", ctUnion, pftNonZero, pftNonZero, false,
         {{{2, 5}, {3, 5}, {1, 4}, {1, 3}}, {{5, 5}, {1, 2}, {1, 2}, {1, 4}}},
         {{{5, 4}, {5, 4}, {5, 4}, {5, 4}, {2, 1}, {3, 1}, {3, 0}}},
         {{{2, 5}, {1, 4}, {1, 2}, {5, 5}, {1, 4}, {3, 5}}, {{2, 1}, {3, 1}, {5, 4}}}},
    };
    for (const Case& c : cases) {
        ClipperLib::Clipper clipper;
        clipper.PreserveCollinear(c.preserveCollinear);
        clipper.AddPaths(c.subject, ptSubject, true);
        clipper.AddPaths(c.clip, ptClip, true);
        Paths solution;
        ASSERT_TRUE(clipper.Execute(c.type, solution, c.subjectFill, c.clipFill)) << c.what;
        EXPECT_EQ(solution, c.expected) << c.what;
    }
}
