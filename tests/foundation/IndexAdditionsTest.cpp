/*
 * Checks the text form of index sets, array access from either end, and the mean and range
 * selection of index sets. The first two tests run tables of cases through one loop, with a marker
 * value in the table for "no result"; the last states its cases one by one.
 */
#include "foundation/IndexAdditions.h"

#include <gtest/gtest.h>

#include <limits>

using platform::IndexSet;

namespace {

struct IndexDescriptionCase {
    IndexSet set;
    const char* description; // null: no description
};

} // namespace

TEST(IndexAdditions, DescribesPageListsByRuns)
{
    const IndexDescriptionCase cases[] = {
        {IndexSet{}, nullptr},
        {IndexSet{2}, "2"},
        {IndexSet{1, 2, 3}, "1-3"},
        {IndexSet{1, 4}, "1 and 4"},
        {IndexSet{1, 3, 5}, "1, 3 and 5"},
        {IndexSet{2, 3, 4, 7}, "2-4 and 7"},
        // Five runs are listed, then the count of the indexes (not runs) left.
        {IndexSet{1, 3, 5, 7, 9, 11, 12}, "1, 3, 5, 7, 9 and 2 more"},
        {IndexSet{1, 3, 5, 7, 9}, "1, 3, 5, 7 and 9"},
        {IndexSet{1, 3, 5, 7, 9, 11}, "1, 3, 5, 7, 9 and 1 more"},
        {IndexSet{0, 1, 10, 11, 12}, "0-1 and 10-12"},
    };
    for (const auto& c : cases) {
        const QString d = foundation::indexDescription(c.set);
        // Nullness is tested directly because a null QString compares equal to an empty one.
        if (!c.description)
            EXPECT_TRUE(d.isNull());
        else
            EXPECT_EQ(d, QString::fromLatin1(c.description));
    }
}

TEST(IndexAdditions, ReadsArraysFromEitherEnd)
{
    // A negative index counts from the end: -1 means 3 - 1 = 2, the value 30, while -4 gives -1
    // and is outside.
    const platform::ValueArray three{platform::Value(10), platform::Value(20), platform::Value(30)};
    const struct {
        qint64 index;
        qint64 expected; // -1: none
    } cases[] = {{0, 10}, {2, 30}, {-1, 30}, {-3, 10}, {3, -1}, {-4, -1}};
    for (const auto& c : cases) {
        const platform::Value v = foundation::at(three, c.index);
        if (c.expected < 0)
            EXPECT_TRUE(v.isNull()) << c.index;
        else
            EXPECT_EQ(v.toInteger(), c.expected) << c.index;
    }
    // A null placeholder reads as none, as an index outside the array does.
    const platform::ValueArray withNull{platform::Value(), platform::Value(1)};
    EXPECT_TRUE(foundation::at(withNull, 0).isNull());
    EXPECT_TRUE(foundation::at({}, -1).isNull());
}

TEST(IndexAdditions, MeanAndRangeOfIndexSets)
{
    // 7 / 3 = 2.33 is rounded down to 2.
    EXPECT_EQ(foundation::meanIndex(IndexSet{1, 2, 4}), 2);
    EXPECT_EQ(foundation::meanIndex(IndexSet{5}), 5);
    // An empty set has no mean, so the not-found marker is returned.
    EXPECT_EQ(foundation::meanIndex(IndexSet{}), platform::kNotFound);
    // Rounded down, and no overflow for indexes whose sum would not fit.
    const qsizetype big = std::numeric_limits<qsizetype>::max() - 1;
    EXPECT_EQ(foundation::meanIndex(IndexSet{big - 2, big}), big - 1);
    EXPECT_EQ(foundation::meanIndex(IndexSet{0, 1}), 0);

    const IndexSet set{1, 3, 5, 7, 9};
    // The range is a start and a length: 3 and 5 cover 3 to 7, so 7 is included and 9 is not.
    EXPECT_EQ(foundation::indexesInRange(set, platform::Range{3, 5}), (IndexSet{3, 5, 7}));
    EXPECT_TRUE(foundation::indexesInRange(set, platform::Range{10, 5}).isEmpty());
    EXPECT_TRUE(foundation::indexesInRange(set, platform::Range{3, 0}).isEmpty());
}
