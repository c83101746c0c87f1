// The conversion cache: one tree per object within a conversion, nothing
// kept outside one, and one cache per thread.
#include "rulegraft/DGConversionCache.h"

#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

// A stand-in for a library item: it converts itself through the cache and
// counts its conversions.
class RGCachedItem : public platform::Object {
    DL_OBJECT(RGCachedItem, platform::Object)
public:
    // Mutable because convertItem() and the converters only see a const object, yet each run of
    // the conversion has to be counted.
    mutable int conversions = 0;
};
// Uses the same item twice, as two graphics filled with one colour do.
class RGCachedPair : public platform::Object {
    DL_OBJECT(RGCachedPair, platform::Object)
public:
    std::shared_ptr<RGCachedItem> item = std::make_shared<RGCachedItem>();
};

DL_DEFINE_CLASS(RGCachedItem)
DL_DEFINE_CLASS(RGCachedPair)

namespace {

// Shared by the registered converter and by the tests that call it directly. The lambda runs only
// when the cache has no answer for the item, so conversions counts misses: two calls inside one
// perform() leave it at 1, two calls outside leave it at 2.
DGTreeRef convertItem(const RGCachedItem& item)
{
    return DGConversionCache::cache(item, [&]() -> DGTreeRef {
        ++item.conversions;
        return DGNode::createWithChildren(u"Color", {{DGKey("name"), DGString::createWithString(QStringLiteral("red"))}});
    });
}

void registerConverters()
{
    DGRegisterObjectConverter(RGCachedItem::staticClassInfo(), [](const platform::Object& object) {
        return convertItem(static_cast<const RGCachedItem&>(object));
    });
    // Converts the pair's item twice through the general entry point, which leads back to
    // convertItem(). The first call fills the cache and the second is answered from it.
    DGRegisterObjectConverter(RGCachedPair::staticClassInfo(), [](const platform::Object& object) {
        const auto& pair = static_cast<const RGCachedPair&>(object);
        return DGTreeRef(DGSequence::createWithChildren({DGConvertToTree(pair.item), DGConvertToTree(pair.item)}));
    });
}

TEST(DGConversionCache, AnObjectUsedTwiceInOneConversionGivesOneTree)
{
    // Needed here because convert() finds its way from object to tree through the registered
    // converters; the tests below call convertItem() themselves.
    registerConverters();
    const auto pair = std::make_shared<RGCachedPair>();
    const DGTreeRef tree = DGConversionCache::convert(pair);
    const DGRef<DGSequence> sequence = tree->asSequence();
    ASSERT_TRUE(sequence);
    ASSERT_EQ(sequence->count(), 2u);
    EXPECT_EQ((*sequence)[0], (*sequence)[1]) << "the very same tree object";
    EXPECT_EQ(pair->item->conversions, 1);
    EXPECT_FALSE(DGConversionCache::isActive());
    EXPECT_EQ(DGConversionCache::count(), 0u) << "emptied when the conversion ends";

    // The next conversion converts again.
    const DGTreeRef again = DGConversionCache::convert(pair);
    EXPECT_EQ(pair->item->conversions, 2);
    // The first tree is still held by sequence, so its address cannot have been reused and
    // differing pointers really mean a second tree.
    EXPECT_NE(again->asSequence()->at(0), sequence->at(0));
    EXPECT_TRUE(again->isEqual(tree.get()));
}

TEST(DGConversionCache, OutsideAConversionNothingIsStored)
{
    const RGCachedItem item;
    const DGTreeRef first = convertItem(item);
    const DGTreeRef second = convertItem(item);
    EXPECT_EQ(item.conversions, 2);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(DGConversionCache::count(), 0u);
}

TEST(DGConversionCache, NestedPerformsShareTheCacheUntilTheOutermostEnds)
{
    const RGCachedItem item;
    DGTreeRef outer;
    DGTreeRef inner;
    DGConversionCache::perform([&] {
        outer = convertItem(item);
        // The item is already cached by the outer block, so this call gets the outer tree and
        // conversions stays at 1.
        DGConversionCache::perform([&] { inner = convertItem(item); });
        EXPECT_TRUE(DGConversionCache::isActive());
        EXPECT_EQ(DGConversionCache::count(), 1u) << "an inner perform keeps the cache";
    });
    EXPECT_EQ(outer.get(), inner.get());
    EXPECT_EQ(item.conversions, 1);
    EXPECT_EQ(DGConversionCache::count(), 0u);
}

TEST(DGConversionCache, KeysAreObjectsNotTreesAndNoneIsCachedToo)
{
    const RGCachedItem a;
    const RGCachedItem b;
    int noneCalls = 0;
    DGConversionCache::perform([&] {
        EXPECT_NE(convertItem(a).get(), convertItem(b).get()) << "two objects, two trees";
        // An empty result counts as an answer as well. The second lookup under the same key must
        // not call this again, so noneCalls ends at 1 rather than 2.
        const auto none = [&]() -> DGTreeRef {
            ++noneCalls;
            return nullptr;
        };
        // The key is given directly as a number, so no object is needed; both calls must use the
        // same one.
        EXPECT_FALSE(DGConversionCache::cache(platform::ObjectKey(0xFFFFFFF0u), none));
        EXPECT_FALSE(DGConversionCache::cache(platform::ObjectKey(0xFFFFFFF0u), none));
    });
    EXPECT_EQ(noneCalls, 1);
    EXPECT_EQ(a.conversions, 1);
    EXPECT_EQ(b.conversions, 1);
}

TEST(DGConversionCache, AThrowingConversionStillEmptiesTheCache)
{
    const RGCachedItem item;
    EXPECT_THROW(DGConversionCache::perform([&] {
                     // Stores an entry before the throw, so that the count of 0 afterwards shows
                     // the cache was emptied during unwinding.
                     convertItem(item);
                     throw std::runtime_error("conversion failed");
                 }),
                 std::runtime_error);
    EXPECT_FALSE(DGConversionCache::isActive());
    EXPECT_EQ(DGConversionCache::count(), 0u);
}

TEST(DGConversionCache, EachThreadHasItsOwnCache)
{
    const RGCachedItem item;
    DGConversionCache::perform([&] {
        const DGTreeRef here = convertItem(item);
        // Both variables start with the wrong answer, so the checks fail unless the other thread
        // really wrote to them. The join comes before they are read.
        bool otherActive = true;
        std::size_t otherCount = 1;
        std::thread([&] {
            otherActive = DGConversionCache::isActive();
            otherCount = DGConversionCache::count();
        }).join();
        EXPECT_FALSE(otherActive);
        EXPECT_EQ(otherCount, 0u);
        // The first tree is still cached here after the other thread has looked at its own cache
        // and ended.
        EXPECT_EQ(convertItem(item).get(), here.get());
    });
}

} // namespace
