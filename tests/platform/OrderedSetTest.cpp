#include "platform/OrderedSet.h"
#include "platform/Value.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

using namespace platform;

TEST(OrderedSet, KeepsFirstInsertionOrder)
{
    OrderedSet<QString> s{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    EXPECT_EQ(s.items(), (std::vector<QString>{"b", "a", "c"}));
    EXPECT_FALSE(s.insert(QStringLiteral("a")));
    EXPECT_TRUE(s.remove(QStringLiteral("b")));
    EXPECT_FALSE(s.remove(QStringLiteral("b")));
    EXPECT_TRUE(s.insert(QStringLiteral("b")));  // re-added at the end
    EXPECT_EQ(s.items(), (std::vector<QString>{"a", "c", "b"}));
    EXPECT_EQ(s.indexOf(QStringLiteral("c")), 1);
    EXPECT_EQ(s.indexOf(QStringLiteral("z")), -1);

    OrderedSet<QString> t{QStringLiteral("c"), QStringLiteral("x")};
    OrderedSet<QString> u = s;
    u.intersect(t);
    EXPECT_EQ(u.items(), (std::vector<QString>{"c"}));
    u = s;
    u.unite(t);
    EXPECT_EQ(u.items(), (std::vector<QString>{"a", "c", "b", "x"}));
    u.subtract(t);
    EXPECT_EQ(u, (OrderedSet<QString>{QStringLiteral("b"), QStringLiteral("a")}));  // order-independent equality
    EXPECT_TRUE(s.intersects(t));
}

TEST(OrderedSet, ValuesByEquality)
{
    OrderedSet<Value> s;
    EXPECT_TRUE(s.insert(Value(1)));
    EXPECT_FALSE(s.insert(Value(1.0)));
    EXPECT_FALSE(s.insert(Value(true)));
    auto o = std::make_shared<Object>();
    EXPECT_TRUE(s.insert(Value(o)));
    EXPECT_TRUE(s.contains(Value(o)));
    EXPECT_FALSE(s.contains(Value(std::make_shared<Object>())));
}

namespace {

// Every member in one probe chain: membership must then rest on equality.
struct CollidingHash {
    std::size_t operator()(int) const { return 7; }
};
// Hashes that differ only in their high bits: the table must still find
// members by them (and by equality where their first slots meet).
struct HighBitsHash {
    std::size_t operator()(int value) const { return std::size_t(value) << 40; }
};
// Odd members all start at the table's last slot, so their run wraps round to
// its first slots, among the even members' own first slots.
struct WrappingHash {
    static constexpr std::uint64_t lastSlot()
    {
        // The hash whose product with the table's multiplier is all ones.
        constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15ull;
        std::uint64_t inverse = multiplier;
        for (int i = 0; i < 6; ++i)
            inverse *= 2 - multiplier * inverse;
        return 0 - inverse;
    }
    std::size_t operator()(int value) const { return value % 2 ? std::size_t(lastSlot()) : std::size_t(value); }
};
// Hashes that differ only from bit `Shift` up.
template <int Shift>
struct ShiftedHash {
    std::size_t operator()(int value) const { return std::size_t(value) << Shift; }
};

enum class Step { Insert, Remove, Reserve, Clear };
struct SetStep {
    Step step;
    int value;  // the member, or the count for Reserve
};

// Runs the steps on the set and on a plain list, and compares every answer.
template <class Hash>
void checkAgainstList(const std::vector<SetStep>& steps, int probeLimit)
{
    OrderedSet<int, Hash> set;
    std::vector<int> list;
    const auto position = [&](int v) {
        const auto found = std::find(list.begin(), list.end(), v);
        return found == list.end() ? -1LL : (long long)(found - list.begin());
    };
    for (const SetStep& s : steps) {
        switch (s.step) {
        case Step::Insert: {
            const bool fresh = position(s.value) < 0;
            if (fresh)
                list.push_back(s.value);
            ASSERT_EQ(set.insert(s.value), fresh) << "insert " << s.value;
            break;
        }
        case Step::Remove: {
            const long long at = position(s.value);
            if (at >= 0)
                list.erase(list.begin() + at);
            ASSERT_EQ(set.remove(s.value), at >= 0) << "remove " << s.value;
            break;
        }
        case Step::Reserve:
            set.reserve(std::size_t(s.value));
            break;
        case Step::Clear:
            set.clear();
            list.clear();
            break;
        }
        // Every step of a short run; a long run at its end.
        if (list.size() < 64)
            ASSERT_EQ(set.items(), list);
    }
    ASSERT_EQ(set.items(), list);
    for (int v = -2; v < probeLimit; ++v) {
        ASSERT_EQ(set.contains(v), position(v) >= 0) << v;
        ASSERT_EQ(set.indexOf(v), position(v)) << v;
    }
}

std::vector<SetStep> manySteps(int count)
{
    std::vector<SetStep> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back({Step::Insert, (i * 7919) % count});
    for (int i = 0; i < count; i += 3)
        steps.push_back({Step::Insert, i});  // already members
    for (int i = 0; i < count; i += 5)
        steps.push_back({Step::Remove, i});
    for (int i = 0; i < count; i += 10)
        steps.push_back({Step::Insert, i});  // back, at the end
    return steps;
}

} // namespace

TEST(OrderedSet, AnswersLikeAnInsertionOrderedList)
{
    const struct {
        const char* name;
        std::vector<SetStep> steps;
        int probeLimit;
    } cases[] = {
        {"duplicates keep the first place",
         {{Step::Insert, 3}, {Step::Insert, 1}, {Step::Insert, 3}, {Step::Insert, 2}, {Step::Insert, 1}}, 5},
        {"removal closes the gap, re-insertion goes last",
         {{Step::Insert, 1}, {Step::Insert, 2}, {Step::Insert, 3}, {Step::Remove, 2}, {Step::Remove, 2},
          {Step::Remove, 9}, {Step::Insert, 2}, {Step::Remove, 1}},
         5},
        {"reserve keeps the members",
         {{Step::Insert, 5}, {Step::Reserve, 1000}, {Step::Insert, 4}, {Step::Insert, 5}, {Step::Reserve, 2}}, 8},
        {"clear, then used again",
         {{Step::Insert, 5}, {Step::Insert, 6}, {Step::Clear, 0}, {Step::Insert, 6}, {Step::Remove, 5}}, 8},
        {"negative and zero members", {{Step::Insert, 0}, {Step::Insert, -1}, {Step::Insert, 0}}, 2},
        {"thousands, grown as they come", manySteps(2000), 2005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkAgainstList<std::hash<int>>(c.steps, c.probeLimit);
        checkAgainstList<CollidingHash>(c.steps.size() > 200 ? manySteps(300) : c.steps,
                                        c.steps.size() > 200 ? 305 : c.probeLimit);
        checkAgainstList<HighBitsHash>(c.steps, c.probeLimit);
        checkAgainstList<WrappingHash>(c.steps.size() > 200 ? manySteps(300) : c.steps,
                                       c.steps.size() > 200 ? 305 : c.probeLimit);
    }
}

// subtract() removes all the other set's members at once: the rest keep their
// order and places, and the set works on as if they had been removed singly.
TEST(OrderedSet, SubtractKeepsTheRestInOrder)
{
    enum class Other { Self, All, EveryOther, None, Disjoint, Empty };
    const struct {
        const char* name;
        Other other;
    } cases[] = {
        {"itself", Other::Self},
        {"all its members", Other::All},
        {"every other member", Other::EveryOther},
        {"none of its members", Other::None},
        {"a set sharing no members", Other::Disjoint},
        {"an empty set", Other::Empty},
    };
    for (const int count : {5, 1000}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << count << " members");
            OrderedSet<int> set;
            std::vector<int> list;
            for (int i = 0; i < count; ++i) {
                const int v = (i * 7919) % count;  // not in the order of their hashes
                set.insert(v);
                list.push_back(v);
            }
            OrderedSet<int> other;
            for (int v = 0; v < count; ++v) {
                const bool member = c.other == Other::All || (c.other == Other::EveryOther && v % 2 == 0);
                if (member || c.other == Other::Disjoint)
                    other.insert(member ? v : count + v);
            }
            if (c.other == Other::None)
                other.insert(-5);
            if (c.other == Other::Self) {
                set.subtract(set);
                list.clear();
            } else {
                set.subtract(other);
                std::erase_if(list, [&](int v) { return other.contains(v); });
            }
            ASSERT_EQ(set.items(), list);
            for (int v = -6; v < 2 * count; ++v) {
                const auto found = std::find(list.begin(), list.end(), v);
                ASSERT_EQ(set.indexOf(v), found == list.end() ? -1 : (long long)(found - list.begin())) << v;
            }
            // Still usable: a removed member comes back last; any member leaves.
            const bool kept = set.contains(0);
            EXPECT_EQ(set.insert(0), !kept);
            if (!kept)
                EXPECT_EQ(set.last(), 0);
            EXPECT_TRUE(set.remove(0));
            EXPECT_FALSE(set.contains(0));
        }
    }
}

// Members must spread over the table whichever bits of their hashes differ:
// were the first slot taken from some bits only, members whose hashes differ
// elsewhere would share it, and every lookup would walk all of them.
TEST(OrderedSet, SpreadsHashesThatDifferInAnyBits)
{
    const auto longestProbe = [](auto set) {
        for (int v = 0; v < 3000; ++v)
            set.insert(v);
        return set.longestProbe();
    };
    const struct {
        const char* name;
        std::size_t longestProbe;
    } cases[] = {
        {"plain integers", longestProbe(OrderedSet<int>())},
        {"low bits zero", longestProbe(OrderedSet<int, ShiftedHash<12>>())},
        {"differing from bit 20", longestProbe(OrderedSet<int, ShiftedHash<20>>())},
        {"differing only in high bits", longestProbe(OrderedSet<int, HighBitsHash>())},
    };
    for (const auto& c : cases)
        EXPECT_LE(c.longestProbe, 16u) << c.name;
}

TEST(OrderedSet, CopiesAndMovesAreIndependent)
{
    OrderedSet<QString> a;
    for (int i = 0; i < 100; ++i)
        a.insert(QString::number(i));
    OrderedSet<QString> b = a;
    b.remove(QStringLiteral("50"));
    EXPECT_TRUE(a.contains(QStringLiteral("50")));
    EXPECT_FALSE(b.contains(QStringLiteral("50")));
    EXPECT_EQ(b.indexOf(QStringLiteral("51")), 50);
    OrderedSet<QString> c = std::move(b);
    EXPECT_EQ(c.size(), 99u);
    EXPECT_TRUE(c.insert(QStringLiteral("50")));
    EXPECT_EQ(c.last(), QStringLiteral("50"));
    EXPECT_EQ(c.indexOf(QStringLiteral("50")), 99);
    EXPECT_EQ(a, c);  // the same members in another order
}
