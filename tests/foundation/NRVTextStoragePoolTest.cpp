/*
 * Exercises the text layout pool, whose state is static and so shared by every test in the
 * process. Keys built from text, colour, font, alignment, line breaking and size select a layout,
 * which the pool hands to a block by reference and takes back when the block returns. Idle counts
 * and layout addresses show what happened: the same address means reuse, different addresses mean
 * separate layouts. The fixture empties the pool around each test, because the exact counts hold
 * only from an empty start.
 */
#include "foundation/NRVTextStoragePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <vector>

using platform::Color;
using platform::Font;
using platform::LineBreakMode;
using platform::Size;
using platform::TextAlignment;
using platform::TextLayout;

namespace {

// Font, alignment and line breaking are fixed here, so two keys from this helper differ only in
// text, size or colour.
NRVTextStoragePoolKey keyFor(const QString& text, Size size = {100, 20}, Color color = Color::blackColor())
{
    return NRVTextStoragePoolKey::poolKeyForText(text, color, Font::systemFont(12), TextAlignment::Left,
                                                 LineBreakMode::WordWrapping, size);
}

// Borrows a layout for the key by passing its fields one by one. The idle counts asked for with
// the same key afterwards work only because those fields lead the pool to an equal key.
void use(const NRVTextStoragePoolKey& key, const NRVTextStoragePool::Block& block)
{
    NRVTextStoragePool::useTextStorageWithWithText(key.text(), key.color(), key.font(), key.textAlignment(),
                                                   key.lineBreakMode(), key.size(), block);
}

class TextStoragePool : public ::testing::Test {
protected:
    void SetUp() override { NRVTextStoragePool::removeAllIdleTextStorages(); }
    void TearDown() override
    {
        // IdleLimitDropsEverything lowers the limit to 3. Without this line that limit would stay
        // in force for later tests in the process.
        NRVTextStoragePool::setIdleLimit(4096);
        NRVTextStoragePool::removeAllIdleTextStorages();
    }
};

} // namespace

TEST_F(TextStoragePool, KeyEqualityAndHash)
{
    const auto key = keyFor(QStringLiteral("Canvas"));
    EXPECT_EQ(key, keyFor(QStringLiteral("Canvas")));
    EXPECT_EQ(key.hash(), keyFor(QStringLiteral("Canvas")).hash());
    // Here the cost equals the text's length, six characters.
    EXPECT_EQ(key.cost(), 6);

    // Colour takes part in equality, not in the hash.
    const auto red = keyFor(QStringLiteral("Canvas"), {100, 20}, Color::redColor());
    EXPECT_NE(key, red);
    // Unequal keys may share a hash, so a lookup has to compare keys too; ReturnedLayoutIsReused
    // checks that red and black text stay apart.
    EXPECT_EQ(key.hash(), red.hash());

    // Sizes compare exactly.
    EXPECT_NE(key, keyFor(QStringLiteral("Canvas"), {100.0000001, 20}));
    EXPECT_NE(key, keyFor(QStringLiteral("Canvas"), {100, 21}));

    // Infinite heights: equal keys, equal hashes.
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity equals itself, but comparing by difference would fail here: infinity minus infinity
    // is NaN.
    EXPECT_EQ(keyFor(QStringLiteral("a"), {50, inf}), keyFor(QStringLiteral("a"), {50, inf}));
    EXPECT_EQ(keyFor(QStringLiteral("a"), {50, inf}).hash(), keyFor(QStringLiteral("a"), {50, inf}).hash());

    // Sizes a 64-bit integer cannot hold still hash (no undefined conversion).
    EXPECT_EQ(keyFor(QStringLiteral("a"), {1e300, -1e300}).hash(), keyFor(QStringLiteral("a"), {1e300, -1e300}).hash());
    (void)keyFor(QStringLiteral("a"), {std::nan(""), -5}).hash();

    // From here each key changes one field of the first: alignment, then line breaking, then font
    // size.
    EXPECT_NE(key, NRVTextStoragePoolKey::poolKeyForText(QStringLiteral("Canvas"), Color::blackColor(),
                                                         Font::systemFont(12), TextAlignment::Center,
                                                         LineBreakMode::WordWrapping, {100, 20}));
    EXPECT_NE(key, NRVTextStoragePoolKey::poolKeyForText(QStringLiteral("Canvas"), Color::blackColor(),
                                                         Font::systemFont(12), TextAlignment::Left,
                                                         LineBreakMode::TruncatingTail, {100, 20}));
    EXPECT_NE(key, NRVTextStoragePoolKey::poolKeyForText(QStringLiteral("Canvas"), Color::blackColor(),
                                                         Font::systemFont(13), TextAlignment::Left,
                                                         LineBreakMode::WordWrapping, {100, 20}));
}

TEST_F(TextStoragePool, PreparedLayoutFollowsTheKey)
{
    const auto key = NRVTextStoragePoolKey::poolKeyForText(QStringLiteral("one two three four five six"),
                                                           Color::colorWithRed(1, 0, 0), Font::systemFont(12),
                                                           TextAlignment::Center, LineBreakMode::WordWrapping,
                                                           {60, 1000});
    use(key, [&](const TextLayout& layout) {
        EXPECT_EQ(layout.attributedString().string(), key.text());
        EXPECT_EQ(layout.width(), 60);
        EXPECT_GT(layout.lineFragments().size(), 1u); // wrapped at the key's width
        const platform::TextAttributes attributes = layout.attributedString().attributesAtIndex(0);
        // A failed ASSERT leaves only the lambda, which is enough to keep the next line from
        // dereferencing an empty optional.
        ASSERT_TRUE(attributes.paragraphStyle.has_value());
        EXPECT_EQ(attributes.paragraphStyle->alignment, TextAlignment::Center);
        EXPECT_EQ(attributes.font, key.font());
        EXPECT_TRUE(attributes.foregroundColor.has_value());
    });
}

TEST_F(TextStoragePool, ReturnedLayoutIsReused)
{
    const auto key = keyFor(QStringLiteral("Reuse me"));
    const TextLayout* first = nullptr;
    // The address is kept only to be compared; the layout itself may be used only inside the
    // block.
    use(key, [&](const TextLayout& layout) { first = &layout; });
    EXPECT_EQ(NRVTextStoragePool::idleCountForKey(key), 1u);
    const TextLayout* second = nullptr;
    use(key, [&](const TextLayout& layout) { second = &layout; });
    EXPECT_EQ(first, second);
    // Still one: the second borrow took the idle layout out and put the same one back.
    EXPECT_EQ(NRVTextStoragePool::idleCountForKey(key), 1u);

    // Differing only in colour: a separate layout.
    const TextLayout* other = nullptr;
    use(keyFor(QStringLiteral("Reuse me"), {100, 20}, Color::redColor()),
        [&](const TextLayout& layout) { other = &layout; });
    // The first layout is still idle in the pool, as the total of 2 confirms, so its address
    // cannot have been given to a new object.
    EXPECT_NE(other, first);
    EXPECT_EQ(NRVTextStoragePool::idleCount(), 2u);
}

TEST_F(TextStoragePool, NestedBorrowsGetDistinctLayouts)
{
    const auto key = keyFor(QStringLiteral("Nested"));
    std::set<const TextLayout*> seen;
    use(key, [&](const TextLayout& outer) {
        seen.insert(&outer);
        // The outer borrow took its layout out of the pool, so nothing is left for the inner call
        // to share.
        EXPECT_EQ(NRVTextStoragePool::idleCountForKey(key), 0u);
        use(key, [&](const TextLayout& inner) {
            seen.insert(&inner);
            use(key, [&](const TextLayout& innermost) { seen.insert(&innermost); });
        });
    });
    // All three layouts are alive at once, so three addresses mean three objects.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(NRVTextStoragePool::idleCountForKey(key), 3u);
}

TEST_F(TextStoragePool, ThrowingBlockLosesItsLayout)
{
    const auto key = keyFor(QStringLiteral("Throw"));
    EXPECT_THROW(use(key, [](const TextLayout&) { throw std::runtime_error("draw failed"); }), std::runtime_error);
    // The exception passes through the pool to the caller and the layout is not put back. The
    // borrow that follows shows that the key can still be served.
    EXPECT_EQ(NRVTextStoragePool::idleCountForKey(key), 0u);
    bool called = false;
    use(key, [&](const TextLayout&) { called = true; });
    EXPECT_TRUE(called);
}

TEST_F(TextStoragePool, IdleLimitDropsEverything)
{
    NRVTextStoragePool::setIdleLimit(3);
    // The empty block does nothing with the layout; borrowing and returning alone leave one idle
    // layout for each of the texts 0, 1 and 2, which reaches the limit exactly.
    for (int i = 0; i < 3; ++i)
        use(keyFor(QString::number(i)), {});
    EXPECT_EQ(NRVTextStoragePool::idleCount(), 3u);
    use(keyFor(QStringLiteral("fourth")), {});
    // The fourth return finds three idle layouts, drops them all and keeps its own. Evicting a
    // single layout would leave 3 here.
    EXPECT_EQ(NRVTextStoragePool::idleCount(), 1u);
    EXPECT_EQ(NRVTextStoragePool::idleCountForKey(keyFor(QStringLiteral("fourth"))), 1u);
}

// Eight threads borrow the same few keys at once, nested too; no layout is
// ever held by two borrowers (run under AddressSanitizer in the test build).
TEST_F(TextStoragePool, ConcurrentBorrowers)
{
    constexpr int kThreads = 8;
    constexpr int kIterations = 150;
    // Two keys share a text and differ only in width, so threads also meet on nearly equal keys.
    const std::vector<NRVTextStoragePoolKey> keys = {keyFor(QStringLiteral("Alpha")), keyFor(QStringLiteral("Beta")),
                                                     keyFor(QStringLiteral("Alpha"), {80, 20})};
    std::mutex heldLock;
    std::set<const TextLayout*> held;
    std::atomic<int> conflicts{0};
    std::atomic<int> calls{0};
    // An insert that finds the address already present means that two borrowers hold one layout at
    // the same time.
    const auto hold = [&](const TextLayout* layout) {
        std::lock_guard guard(heldLock);
        if (!held.insert(layout).second)
            ++conflicts;
    };
    // Has to run inside the block. Once the block returns, another thread may borrow the layout
    // and record it before a late erase, which would count as a false conflict.
    const auto release = [&](const TextLayout* layout) {
        std::lock_guard guard(heldLock);
        held.erase(layout);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is copied because the loop changes it while threads run. The other
        // captures are references, valid because the threads are joined before the test ends.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kIterations; ++i) {
                // Neighbouring threads start on different keys and all rotate: thread 4 at
                // iteration 2 takes key 6 % 3 = 0.
                const NRVTextStoragePoolKey& key = keys[size_t((t + i) % int(keys.size()))];
                use(key, [&](const TextLayout& layout) {
                    hold(&layout);
                    ++calls;
                    // Use it: measuring forces the thread's own Pango objects.
                    EXPECT_FALSE(layout.lineFragments().empty());
                    // True for 0, 10 and so on up to 140, so 15 times per thread. The outer layout
                    // is still held, so the same key must give another one.
                    if (i % 10 == 0)
                        use(key, [&](const TextLayout& inner) {
                            hold(&inner);
                            ++calls;
                            EXPECT_NE(&inner, &layout);
                            release(&inner);
                        });
                    release(&layout);
                });
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(conflicts.load(), 0);
    // 8 × 150 outer calls plus 8 × 15 nested ones make 1320.
    EXPECT_EQ(calls.load(), kThreads * kIterations + kThreads * (kIterations / 10));
    // Every borrowed layout came back; at most one per simultaneous borrower.
    size_t idle = 0;
    for (const auto& key : keys)
        idle += NRVTextStoragePool::idleCountForKey(key);
    // Each of the three keys was borrowed at least once, so each has at least one idle layout.
    EXPECT_GE(idle, keys.size());
    // A thread holds at most two layouts at a time, so a key never needs more than 16, and three
    // keys no more than 48.
    EXPECT_LE(idle, size_t(2 * kThreads * int(keys.size())));
}
