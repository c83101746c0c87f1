// Rule-engine containers: sequences, typed nodes, node classes, editing that
// keeps identity, limits and the release of very deep trees.
#include "rulegraft/core/DGContainers.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

DGTreeRef n(double v) { return DGNumberWithReal(v); }

TEST(DGContainerDescription, DrawsAnIndentedTree)
{
    const DGTreeRef point = DGNode::createWithChildren(u"Point", {{"x", n(1)}, {"y", n(2)}});
    EXPECT_EQ(point->description(), QStringLiteral("<Point>\n ├─x: 1\n └─y: 2\n"));
    EXPECT_EQ(DGSequence::createWithChildren({n(1), n(2)})->description(),
              QStringLiteral("2 children\n ├─0: 1\n └─1: 2\n"));
    EXPECT_EQ(DGSequence::create()->description(), QStringLiteral("[]"));
    EXPECT_EQ(DGSequence::createWithChild(n(1))->description(), QStringLiteral("1 child\n └─0: 1\n"));
    EXPECT_EQ(DGNode::create(DGNode_classForType(u"Empty"))->description(), QStringLiteral("<Empty>"));
    EXPECT_EQ(DGNode::createWithChildren(DGTreeClass::Node(), {{"a", n(1)}})->description(),
              QStringLiteral("<(null)>\n └─a: 1\n"));
    const DGTreeRef nested = DGSequence::createWithChildren({point, n(3)});
    EXPECT_EQ(nested->description(), QStringLiteral("2 children\n"
                                                    " ├─0: <Point>\n"
                                                    " │  ├─x: 1\n"
                                                    " │  └─y: 2\n"
                                                    " └─1: 3\n"));
    const DGTreeRef last = DGNode::createWithChildren(u"Line", {{"end", point}});
    EXPECT_EQ(last->description(), QStringLiteral("<Line>\n └─end: <Point>\n    ├─x: 1\n    └─y: 2\n"));
}

// A chain a thousand levels deep (within what the description's stack check
// lets through in a sanitized build) describes in one pass: each line once,
// its branch drawn under every level above it.
TEST(DGContainerDescription, DeepChainsDrawEachLineOnce)
{
    constexpr int depth = 1000;
    DGTreeRef chain = n(7);
    for (int i = 0; i < depth; ++i)
        chain = DGNode::createWithChildren(u"Wrap", {{"inner", chain}});
    const QString text = chain->description();
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), depth + 1);
    EXPECT_EQ(lines.first(), QStringLiteral("<Wrap>"));
    EXPECT_EQ(lines.last(), QString(3 * (depth - 1), u' ') + QStringLiteral(" └─inner: 7"));
}

TEST(DGSequence, SignedIndexing)
{
    const DGRef<DGSequence> s = DGSequence::createWithChildren({n(10), n(20), n(30)});
    const struct {
        std::int64_t index;
        double value; // NaN: none
    } cases[] = {{-1, 30}, {-3, 10}, {0, 10}, {2, 30}, {-4, NAN}, {3, NAN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const DGTree* element = s->at(c.index);
        if (std::isnan(c.value)) {
            EXPECT_EQ(element, nullptr);
        } else {
            ASSERT_TRUE(element);
            EXPECT_EQ(element->real(), c.value);
        }
    }
}

TEST(DGSequence, BuildingAndMapping)
{
    // Absent entries become the null leaf; a builder's none is left out.
    const DGRef<DGSequence> withNull = DGSequence::createWithChildren({n(1), nullptr});
    ASSERT_EQ(withNull->count(), 2u);
    EXPECT_EQ(withNull->at(1), DGNullTree().get());
    const auto odd = DGSequence::createWithCount(5, [](std::size_t i) -> DGTreeRef {
        return i % 2 ? n(double(i)) : DGTreeRef();
    });
    EXPECT_TRUE(odd->isEqual(DGSequence::createWithChildren({n(1), n(3)})));

    // sequenceWithTransformation always makes a new sequence.
    const auto copy = odd->sequenceWithTransformation([](std::size_t, const DGTree* e) { return DGTreeRef::retain(e); });
    EXPECT_NE(copy.get(), odd.get());
    EXPECT_TRUE(copy->isEqual(odd));

    // DGSequenceMapChanged keeps the receiver while nothing changes.
    const auto s = DGSequence::createWithChildren({n(1), n(2), n(3)});
    EXPECT_EQ(DGSequenceMapChanged(s.get(), [](std::size_t, const DGTree* e) { return DGTreeRef::retain(e); }).get(),
              s.get());
    const auto dropped = DGSequenceMapChanged(s.get(), [](std::size_t i, const DGTree* e) {
        return i == 1 ? DGTreeRef() : DGTreeRef::retain(e);
    });
    ASSERT_EQ(dropped->count(), 2u);
    EXPECT_EQ(dropped->at(0), s->at(0));
    EXPECT_EQ(dropped->at(1), s->at(2));
}

TEST(DGContainerEquality, PairOrderIgnoredElementOrderNot)
{
    const DGTreeRef xy = DGNode::createWithChildren(u"Point", {{"x", n(1)}, {"y", n(2)}});
    const DGTreeRef yx = DGNode::createWithChildren(u"Point", {{"y", n(2)}, {"x", n(1)}});
    EXPECT_TRUE(xy->isEqual(yx));
    EXPECT_EQ(xy->hash(), yx->hash());
    EXPECT_FALSE(xy->isEqual(DGNode::createWithChildren(u"Size", {{"x", n(1)}, {"y", n(2)}})));
    EXPECT_FALSE(xy->isEqual(DGNode::createWithChildren(u"Point", {{"x", n(1)}})));
    EXPECT_FALSE(xy->isEqual(DGNode::createWithChildren(u"Point", {{"x", n(1)}, {"z", n(2)}})));
    const DGTreeRef a = DGSequence::createWithChildren({n(1), n(2)});
    EXPECT_TRUE(a->isEqual(DGSequence::createWithChildren({n(1), n(2)})));
    EXPECT_EQ(a->hash(), DGSequence::createWithChildren({n(1), n(2)})->hash());
    EXPECT_FALSE(a->isEqual(DGSequence::createWithChildren({n(2), n(1)})));
    EXPECT_FALSE(a->isEqual(DGSequence::createWithChildren({n(1)})));
    // A node never equals a sequence; nesting is compared all the way down.
    EXPECT_FALSE(a->isEqual(xy));
    EXPECT_TRUE(DGSequence::createWithChildren({xy, a})->isEqual(DGSequence::createWithChildren({yx, a})));
    EXPECT_FALSE(DGSequence::createWithChildren({xy, a})
                     ->isEqual(DGSequence::createWithChildren({yx, DGSequence::createWithChildren({n(1), n(3)})})));
}

TEST(DGNode, EditingKeepsTheReceiverWhenNothingChanges)
{
    const DGRef<DGNode> point = DGPointTree(1, 2);
    // Equal child: the very same node.
    EXPECT_EQ(point->nodeWithKey("x", n(1)).get(), point.get());
    // No child: the null leaf in place, order kept.
    const DGRef<DGNode> nulled = point->nodeWithKey("x", nullptr);
    EXPECT_EQ(nulled->child("x"), DGNullTree().get());
    EXPECT_EQ(nulled->allKeys(), (QList<DGKey>{"x", "y"}));
    EXPECT_EQ(nulled->treeClass(), point->treeClass());
    // New key: appended last.
    const DGRef<DGNode> added = point->nodeWithKey("z", n(3));
    EXPECT_EQ(added->allKeys(), (QList<DGKey>{"x", "y", "z"}));
    EXPECT_EQ(added->child("x"), point->child("x"));
    EXPECT_EQ(point->count(), 2u);

    // Transformation: identity, then a dropped middle pair.
    const DGRef<DGNode> rect = DGRectangleTree(1, 2, 3, 4);
    EXPECT_EQ(rect->nodeWithTransformation([](DGKey, const DGTree* c) { return DGTreeRef::retain(c); }).get(),
              rect.get());
    const DGRef<DGNode> three = DGNode::createWithChildren(u"Triple", {{"a", n(1)}, {"b", n(2)}, {"c", n(3)}});
    const DGRef<DGNode> dropped = three->nodeWithTransformation(
        [](DGKey key, const DGTree* c) { return key == DGKey("b") ? DGTreeRef() : DGTreeRef::retain(c); });
    EXPECT_EQ(dropped->treeClass(), three->treeClass());
    EXPECT_EQ(dropped->allKeys(), (QList<DGKey>{"a", "c"}));
    EXPECT_EQ(dropped->child("c"), three->child("c"));

    // Another type: same pairs; the same type: the receiver.
    EXPECT_EQ(point->nodeWithType(u"Point").get(), point.get());
    const DGRef<DGNode> size = point->nodeWithType(u"Size");
    EXPECT_EQ(size->type(), QStringLiteral("Size"));
    EXPECT_EQ(size->child("y"), point->child("y"));
    EXPECT_EQ(point->nodeWithType(QStringView())->treeClass(), DGTreeClass::Node());
}

TEST(DGNode, TypesAndAccess)
{
    const DGRef<DGNode> plain = DGNode::create();
    EXPECT_TRUE(plain->hasType(QStringView()));
    EXPECT_FALSE(plain->hasType(u"Point"));
    const DGRef<DGNode> point = DGPointTree(1, 2);
    EXPECT_TRUE(point->hasType(u"Point"));
    EXPECT_FALSE(point->hasType(QStringView()));
    EXPECT_EQ(point->calculateSize(), 3u);
    EXPECT_EQ(point->calculateDepth(), 2u);
    EXPECT_EQ(DGSequence::create()->calculateSize(), 1u);
    EXPECT_EQ(DGSequence::create()->calculateDepth(), 1u);
    EXPECT_EQ(DGSequence::createWithChildren({point, n(1)})->calculateDepth(), 3u);

    EXPECT_EQ(point->child("missing"), nullptr);
    EXPECT_EQ(point->child(DGKey()), nullptr);
    EXPECT_EQ(DGNodeRealForKey(point, "y"), 2);
    EXPECT_EQ(DGNodeRealForKey(point, "missing"), 0);
    EXPECT_EQ(DGNodeStringForKey(point, "x"), std::nullopt);
    const DGRef<DGNode> flags =
        DGNode::createWithChildren(u"Flags", {{"on", DGTrueTree()}, {"name", DGString::createWithString("n")}});
    EXPECT_TRUE(DGNodeBooleanForKey(flags, "on"));
    EXPECT_FALSE(DGNodeBooleanForKey(flags, "name"));
    EXPECT_EQ(DGNodeStringForKey(flags, "name"), QStringLiteral("n"));

    // A none child leaves its key out.
    const DGRef<DGNode> partial = DGNode::createWithChildren(u"Point", {{"x", n(1)}, {"y", nullptr}});
    EXPECT_EQ(partial->allKeys(), QList<DGKey>{"x"});

    // The geometry builders' key order.
    EXPECT_EQ(DGInsetsTree(1, 2, 3, 4)->allKeys(), (QList<DGKey>{"top", "left", "right", "bottom"}));
    EXPECT_EQ(DGNodeRealForKey(DGInsetsTree(1, 2, 3, 4), "right"), 4);
    EXPECT_EQ(DGSizeTree(5, 6)->allKeys(), (QList<DGKey>{"width", "height"}));

    int visited = 0;
    point->enumerateChildren([&](DGKey key, const DGTree* child) {
        EXPECT_EQ(child, point->child(key));
        ++visited;
    });
    EXPECT_EQ(visited, 2);
}

TEST(DGTreeClass, NodeClassesPerType)
{
    EXPECT_EQ(DGNode_classForType(u""), DGTreeClass::Node());
    EXPECT_EQ(DGNode_classForType(QStringView()), DGTreeClass::Node());
    const DGTreeClass* point = DGNode_classForType(u"Point");
    EXPECT_EQ(DGNode_classForType(QStringLiteral("Point")), point);
    EXPECT_EQ(point->name(), QStringLiteral("DGNode_Point"));
    EXPECT_EQ(DGNodeTypeForClass(point), QStringLiteral("Point"));
    EXPECT_TRUE(DGNodeTypeForClass(DGTreeClass::Node()).isNull());
    EXPECT_EQ(point->superclass(), DGTreeClass::Node());
    EXPECT_TRUE(point->isSubclassOf(DGTreeClass::Tree()));
    EXPECT_FALSE(point->isSubclassOf(DGTreeClass::Leaf()));
    EXPECT_TRUE(DGTreeClass::Number()->isSubclassOf(DGTreeClass::Leaf()));
    EXPECT_EQ(DGTreeClass::named(u"DGNode_Point"), point);
    EXPECT_EQ(DGTreeClass::named(u"DGNumber"), DGTreeClass::Number());
    EXPECT_EQ(DGTreeClass::named(u"DGNoSuchClass"), nullptr);
    // The well-known types come right after the fixed classes.
    EXPECT_EQ(DGTreeClass::PatternBinding()->index(), 10u);
    EXPECT_EQ(DGTreeClass::Debug()->type(), QStringLiteral("Debug"));
    EXPECT_EQ(DGTreeClass::withIndex(DGTreeClass::Number()->index()), DGTreeClass::Number());
}

TEST(DGTreeClass, ConcurrentFirstUseMakesOneClass)
{
    std::vector<const DGTreeClass*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                DGNode_classForType(QStringLiteral("Concurrent%1").arg(i));
            seen[t] = DGNode_classForType(u"Concurrent7");
            const DGRef<DGNode> node = DGNode::createWithChildren(seen[t], {{"k", DGNumberWithReal(double(t))}});
            EXPECT_EQ(node->type(), QStringLiteral("Concurrent7"));
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const DGTreeClass* c : seen)
        EXPECT_EQ(c, seen[0]);
    EXPECT_EQ(DGKey(u"k"), DGKey(QStringLiteral("k")));
}

TEST(DGContainerLimits, ANodeOfTooManyPairsKeepsTheFirst32767)
{
    testsupport::LogCapture log;
    testsupport::ExpectSoftAssertions expected;
    const std::uint64_t before = DGContainerTruncationCount();
    std::vector<DGKey> keys;
    for (int i = 0; i < 40000; ++i)
        keys.emplace_back(QStringLiteral("k%1").arg(i));
    std::size_t asked = 0;
    const DGRef<DGNode> node = DGNode::createWithCount(DGTreeClass::Node(), keys.size(),
                                                       [&](std::size_t i, DGKey& key, DGTreeRef& child) {
                                                           ++asked;
                                                           key = keys[i];
                                                           child = DGNullTree();
                                                       });
    EXPECT_EQ(node->count(), 32767u);
    EXPECT_EQ(asked, 32767u);
    EXPECT_EQ(node->pairAt(32766).key, keys[32766]);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("65535 slots"))) << log.lines[0].toStdString();
    EXPECT_EQ(DGContainerTruncationCount(), before + 1);

    const auto sequence = DGSequence::createWithCount(70000, [](std::size_t) { return DGNullTree(); });
    EXPECT_EQ(sequence->count(), 65535u);
    EXPECT_EQ(DGContainerTruncationCount(), before + 2);
}

TEST(DGContainerLimits, DeepTreesAreWalkedAndFreedWithoutRecursion)
{
    constexpr int depth = 1000000;
    DGTreeRef chain = DGNumberWithReal(7);
    DGTreeRef twin = DGNumberWithReal(7);
    for (int i = 0; i < depth; ++i) {
        chain = DGSequence::createWithChild(std::move(chain));
        twin = DGSequence::createWithChild(std::move(twin));
    }
    const DGKey next("next");
    DGTreeRef other = DGNumberWithReal(7);
    for (int i = 0; i < depth; ++i)
        other = DGNode::createWithChildren(DGTreeClass::Node(), {{next, std::move(other)}});
    EXPECT_EQ(chain->calculateDepth(), std::size_t(depth) + 1);
    EXPECT_EQ(chain->calculateSize(), std::size_t(depth) + 1);
    EXPECT_TRUE(chain->isEqual(twin));
    EXPECT_EQ(chain->hash(), twin->hash());
    EXPECT_EQ(chain->string(), std::nullopt);
    EXPECT_FALSE(chain->isEqual(other));
    chain = nullptr; // freed here: a recursive release would overflow the stack
    other = nullptr;
    twin = nullptr;
}

// A tree released after the thread's release list is gone (a thread-local
// holder made before it, a global rule list at exit) is still freed, its
// children too, without touching the destroyed list.
struct ContainersTestLateHolder {
    DGTreeRef tree;
};

TEST(DGContainerLimits, TreesReleasedAfterTheReleaseListIsGoneAreFreed)
{
    std::thread worker([] {
        thread_local ContainersTestLateHolder holder; // destroyed after the list
        DGTreeRef first = DGSequence::createWithChild(DGNumberWithReal(3));
        first = nullptr; // makes this thread's release list
        DGTreeRef chain = DGNumberWithReal(5);
        for (int i = 0; i < 1000; ++i)
            chain = DGSequence::createWithChild(std::move(chain));
        holder.tree = std::move(chain);
    });
    worker.join();
}

// ---- tree blocks ---------------------------------------------------------------------
// Trees are carved from chunks of their thread and a chunk is reused once
// all its trees are gone, whichever thread freed them.

// A mix of the sizes trees come in: numbers, strings, small and wide nodes,
// and now and then a sequence too long to be carved from a chunk.
DGTreeRef blocksTestTree(int i)
{
    static const DGKey value("value"), name("name");
    switch (i % 5) {
    case 0:
        return DGNumber::initWithReal(i + 0.5);
    case 1:
        return DGString::createWithString(QStringLiteral("tree %1").arg(i));
    case 2:
        return DGNode::createWithChildren(DGTreeClass::Node(), {{value, DGNumberWithReal(i + 0.25)}, {name, DGString::createWithString(QStringLiteral("n%1").arg(i))}});
    case 3:
        return DGSequence::createWithCount(std::size_t(i % 40), [&](std::size_t k) { return DGNumberWithReal(double(i) + double(k)); });
    default:
        return DGSequence::createWithCount(i % 50 == 4 ? 600 : 41, [&](std::size_t k) { return DGNumberWithReal(double(i) * 1000 + double(k)); });
    }
}

// What blocksTestTree(i) holds, read back through the tree.
double blocksTestValue(const DGTree* tree)
{
    if (const DGNumber* number = tree->asNumber())
        return number->value();
    if (const DGString* string = tree->asString())
        return string->text().mid(5).toDouble();
    if (const DGNode* node = tree->asNode())
        return DGNodeRealForKey(node, "value") - 0.25;
    const DGSequence* sequence = static_cast<const DGSequence*>(tree);
    if (sequence->count() > 40)
        return sequence->at(0)->real() / 1000;
    return sequence->isEmpty() ? -1 : sequence->at(0)->real();
}

double blocksTestExpected(int i)
{
    switch (i % 5) {
    case 0:
        return i + 0.5;
    case 3:
        return i % 40 == 0 ? -1 : i;
    default:
        return i;
    }
}

TEST(DGTreeBlocks, TreesOutliveTheThreadThatMadeThemAndAreFreedOnAnother)
{
    constexpr int count = 8000; // dozens of chunks
    std::vector<DGTreeRef> trees(count);
    std::thread maker([&] {
        for (int i = 0; i < count; ++i)
            trees[std::size_t(i)] = blocksTestTree(i);
    });
    maker.join();
    // Freed here, every other one first: each chunk empties only at the end.
    for (int i = 0; i < count; i += 2)
        trees[std::size_t(i)] = nullptr;
    // New trees on this thread reuse what was freed, not what still lives.
    std::vector<DGTreeRef> more;
    for (int i = 0; i < count; ++i)
        more.push_back(blocksTestTree(i));
    for (int i = 1; i < count; i += 2)
        EXPECT_NEAR(blocksTestValue(trees[std::size_t(i)]), blocksTestExpected(i), 1e-6) << i;
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(blocksTestValue(more[std::size_t(i)]), blocksTestExpected(i), 1e-6) << i;
}

TEST(DGTreeBlocks, ThreadsFreeEachOthersTreesWhileMakingTheirOwn)
{
    // Two threads hand each other what they made: each frees the other's
    // trees (so the same chunks are counted down from both sides) while
    // it carves new ones; a few trees of every round stay until the end.
    constexpr int rounds = 20, perRound = 500;
    std::vector<DGTreeRef> kept[2];
    std::vector<DGTreeRef> handed[2][rounds];
    std::atomic<int> madeRounds[2] = {0, 0};
    const auto work = [&](int side) {
        for (int round = 0; round < rounds; ++round) {
            for (int i = 0; i < perRound; ++i) {
                DGTreeRef tree = blocksTestTree(round * perRound + i);
                if (i % 97 == 0)
                    kept[side].push_back(tree);
                handed[side][round].push_back(std::move(tree));
            }
            madeRounds[side].store(round + 1, std::memory_order_release);
            const int other = 1 - side;
            while (madeRounds[other].load(std::memory_order_acquire) <= round)
                std::this_thread::yield();
            handed[other][round].clear();
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    for (const std::vector<DGTreeRef>& side : kept) {
        ASSERT_EQ(side.size(), std::size_t(rounds) * ((perRound + 96) / 97));
        for (std::size_t k = 0; k < side.size(); ++k) {
            const int i = int(k / 6) * perRound + int(k % 6) * 97;
            EXPECT_NEAR(blocksTestValue(side[k]), blocksTestExpected(i), 1e-6) << k;
        }
    }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DG_CONTAINERS_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(DG_CONTAINERS_TEST_ASAN)
TEST(DGTreeBlocks, UseAfterFreeIsReportedByTheAddressSanitizer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A tree freed in the chunk its thread carves from (its block poisoned),
    // and one whose chunk emptied and went back to the heap.
    EXPECT_DEATH(
        {
            DGRef<DGNumber> number = DGNumber::initWithReal(2.5);
            const DGNumber* freed = number.get();
            DGRef<DGNumber> after = DGNumber::initWithReal(3.5); // not the last block carved
            number = nullptr;
            std::fprintf(stderr, "%f\n", freed->value());
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            const DGNumber* freed = nullptr;
            std::thread([&] { freed = DGNumber::initWithReal(2.5).leak(); }).join();
            DGRef<DGNumber>::adopt(const_cast<DGNumber*>(freed)); // the chunk's last tree
            std::fprintf(stderr, "%f\n", freed->value());
        },
        "heap-use-after-free");
}
#endif

} // namespace
