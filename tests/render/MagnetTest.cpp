// Magnet value classes and the injectable magnet controller.

#include "model/editing/DLMagnet.h"
#include "model/editing/DLMagnetController.h"
#include "model/editing/DLStaticMagnetLineCustom.h"

#include <gtest/gtest.h>

// Makes static and dynamic magnets through their factory functions and checks what they hand back:
// priority, need of shift, used flag, geometry and user info. Side lines are then tried against
// side points through a table of compatible pairs. The last two tests turn to the controller,
// which is reached through shared(), can be replaced for the length of a block by a scope object,
// and also sorts magnets by priority. Magnets are made anew in each test, so the shared controller
// is the one thing that has to be put back.
TEST(MagnetTest, PrioritiesAndUsedFlag)
{
    const DLLine line{{0, 0}, {10, 0}};
    auto plain = DLStaticMagnetLine::staticMagnetLineWithLine(line, true, nullptr, platform::Value());
    auto proportional = DLStaticMagnetLineProportional::staticMagnetLineWithLine(line, true, nullptr, platform::Value());
    auto cross = DLStaticMagnetCross::staticMagnetCrossWithCenter({1, 2}, nullptr, platform::Value());
    auto point = DLStaticMagnetPoint::staticMagnetPointWithPosition({3, 4}, nullptr, platform::Value(QStringLiteral("tag")));
    EXPECT_EQ(plain->priority(), 1);
    EXPECT_EQ(proportional->priority(), 10);
    EXPECT_EQ(cross->priority(), 10);
    EXPECT_TRUE(proportional->requiresShift());
    EXPECT_TRUE(cross->requiresShift());
    EXPECT_FALSE(plain->requiresShift());
    EXPECT_EQ(point->userInfo().toString(), QStringLiteral("tag"));
    EXPECT_FALSE(point->isUsed());
    point->setIsUsed(true);
    EXPECT_TRUE(point->isUsed());
    // The false passed as second argument comes back from isInfinite(), and the end points are
    // kept as given.
    auto guide = DLStaticMagnetLineCustom::staticMagnetLineWithLine(line, false, nullptr, platform::Value());
    EXPECT_FALSE(guide->isInfinite());
    EXPECT_EQ(guide->line(), line);
}

TEST(MagnetTest, SideLinesAcceptOnlyMatchingSidePoints)
{
    const DLLine line{{0, 0}, {10, 0}};
    const quint64 lineTypes[] = {DLMagnetLineTypeEdgeHorizontal, DLMagnetLineTypeEdgeVertical,
                                 DLMagnetLineTypeCenterHorizontal, DLMagnetLineTypeCenterVertical};
    // Rows: point type; columns: the four line types above.
    struct Row {
        quint64 pointType;
        // Entry i belongs to lineTypes[i], so the two arrays have to change together or the table
        // checks the wrong pairs.
        bool compatible[4];
    };
    // Corners take the edges and centres take the centre lines. A horizontal side point is true at
    // columns 1 and 2, the vertical edge and the horizontal centre line; a vertical one takes the
    // opposite pair.
    const Row rows[] = {
        {DLMagnetPointTypeCorner, {true, true, false, false}},
        {DLMagnetPointTypeCenter, {false, false, true, true}},
        {DLMagnetPointTypeSideHorizontal, {false, true, true, false}},
        {DLMagnetPointTypeSideVertical, {true, false, false, true}},
    };
    for (const Row& row : rows) {
        auto point = DLDynamicMagnetPointSide::dynamicMagnetPointWithPosition({0, 0}, row.pointType, nullptr,
                                                                              platform::Value());
        for (int i = 0; i < 4; ++i) {
            auto side = DLStaticMagnetLineSide::staticMagnetLineWithLine(line, true, lineTypes[i], nullptr,
                                                                         platform::Value());
            EXPECT_EQ(side->isCurrentlyCompatibleWith(*point), row.compatible[i])
                << "point " << row.pointType << " line " << lineTypes[i];
        }
    }
    // Plain points are not restricted.
    auto plainPoint = DLDynamicMagnetPoint::dynamicMagnetPointWithPosition({0, 0}, nullptr, platform::Value());
    // The table has a corner point refused by this same line type, so the acceptance here comes
    // from the class of the point.
    auto centre = DLStaticMagnetLineSide::staticMagnetLineWithLine(line, true, DLMagnetLineTypeCenterVertical, nullptr,
                                                                   platform::Value());
    EXPECT_TRUE(centre->isCurrentlyCompatibleWith(*plainPoint));
}

TEST(MagnetTest, DynamicMagnetsReadBack)
{
    auto rect = DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(platform::Rect(1, 2, 3, 4), nullptr,
                                                                        platform::Value());
    EXPECT_EQ(rect->origin(), platform::Point(1, 2));
    auto point = DLDynamicMagnetPoint::dynamicMagnetPointWithPosition({5, 6}, nullptr, platform::Value());
    EXPECT_EQ(point->position(), platform::Point(5, 6));
    EXPECT_EQ(point->origin(), platform::Point(5, 6));
}

namespace {

// Ignores its arguments and answers with a new magnet at (1, 1), which can't be mistaken for the
// magnet passed in. The counter tells how many calls arrived here.
class MovingController : public DLMagnetController {
public:
    DLDynamicMagnetPtr alignedDynamicMagnet(const DLDynamicMagnetPtr&, const std::vector<DLStaticMagnetPtr>&, bool,
                                            bool, const DLModelViewTransformer*) override
    {
        ++calls;
        return DLDynamicMagnetPoint::dynamicMagnetPointWithPosition({1, 1}, nullptr, platform::Value());
    }
    int calls = 0;
};

} // namespace

TEST(MagnetTest, ControllerIsSwappedByAScope)
{
    auto point = DLDynamicMagnetPoint::dynamicMagnetPointWithPosition({5, 6}, nullptr, platform::Value());
    // With no static magnets to align to, the controller returns the very magnet it was given: the
    // pointers are compared, not the positions.
    EXPECT_EQ(DLMagnetController::shared().alignedDynamicMagnet(point, {}, true, true, nullptr), point);
    MovingController moving;
    {
        // The controller is declared outside the block so that it outlives the scope that refers
        // to it.
        DLMagnetControllerScope scope(moving);
        auto aligned = DLMagnetController::shared().alignedDynamicMagnet(point, {}, true, true, nullptr);
        EXPECT_EQ(aligned->origin(), platform::Point(1, 1));
    }
    EXPECT_EQ(moving.calls, 1);
    EXPECT_EQ(DLMagnetController::shared().alignedDynamicMagnet(point, {}, false, false, nullptr), point);
}

TEST(MagnetTest, SortByDescendingPriorityKeepsOrderOfEquals)
{
    std::vector<DLStaticMagnetPtr> magnets;
    for (double priority : {1.0, 10.0, 1.0, 5.0}) {
        // The second coordinate is the insertion index, so the two magnets of priority 1 lie
        // apart, at (1, 0) and (1, 2).
        auto m = DLStaticMagnetPoint::staticMagnetPointWithPosition({priority, double(magnets.size())}, nullptr,
                                                                    platform::Value());
        m->setPriority(priority);
        magnets.push_back(m);
    }
    // Priorities 1, 10, 1, 5 sort to 10, 5, 1, 1, which are the indexes 1, 3, 0, 2. Index 0 has to
    // stay before 2, so the sort must be stable.
    const auto sorted = DLMagnetController::sortMagnets(magnets);
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0], magnets[1]);
    EXPECT_EQ(sorted[1], magnets[3]);
    EXPECT_EQ(sorted[2], magnets[0]);
    EXPECT_EQ(sorted[3], magnets[2]);
}
