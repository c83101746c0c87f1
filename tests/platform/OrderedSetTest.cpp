#include "platform/OrderedSet.h"
#include "platform/Value.h"

#include <QString>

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
