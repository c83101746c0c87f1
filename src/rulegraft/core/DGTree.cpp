#include "rulegraft/core/DGTree.h"

#include "rulegraft/core/DGContainers.h"

#include <QHash>

// Address-sanitizer builds poison the tree blocks no tree holds.
#if defined(__SANITIZE_ADDRESS__)
#define DG_TREE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DG_TREE_ASAN 1
#endif
#endif
#ifndef DG_TREE_ASAN
#define DG_TREE_ASAN 0
#endif
#if DG_TREE_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace {

thread_local std::uint64_t t_truncations = 0;

// A work stack that lives on the C++ stack for the common small walk and
// moves to the heap beyond that.
template <class T, std::size_t N = 32>
class DGWorkStack {
public:
    void push(const T& value)
    {
        if (m_size < N)
            m_inline[m_size] = value;
        else
            m_spill.push_back(value);
        ++m_size;
    }
    T pop()
    {
        --m_size;
        if (m_size < N)
            return m_inline[m_size];
        T value = m_spill.back();
        m_spill.pop_back();
        return value;
    }
    bool empty() const { return m_size == 0; }

private:
    T m_inline[N];
    std::vector<T> m_spill;
    std::size_t m_size = 0;
};

} // namespace

void dgNoteContainerTruncation() { ++t_truncations; }

std::uint64_t DGContainerTruncationCount() { return t_truncations; }

// ---- blocks -----------------------------------------------------------------------
// Trees are small (a number 48 bytes, a two-pair node at most 64) and most are
// short-lived, while the rewriter's walks visit them in the order they were
// made. So each thread carves its trees out of a chunk of its own, 64 KiB
// aligned to its size, one after another: trees made together lie together
// (the walk's first touch of a tree is then mostly a line already fetched),
// making one costs a pointer bump, and a block finds its chunk's header by
// masking its address. The header counts the chunk's live blocks; freeing a
// block decrements it (atomically: trees made on the engine's thread are
// often freed on the main thread), and a chunk whose count reaches zero is
// recycled whole, kept for the next chunk or handed back to the heap.
//
// The thread making trees in a chunk holds a large bias on its count, so the
// count never reaches zero while blocks are still carved from it; its frees
// of blocks of that chunk are counted without an atomic operation and folded
// in when the chunk is retired, and a tree freed right after it was made
// (the last block carved) gives its room back at once.
//
// A thread also keeps up to 64 freed blocks of each 16-byte size class up to
// 128 bytes among those it carved, for its next trees of that size: a
// rewrite's temporaries then reuse lines still in the cache instead of
// fresh ones, and a chunk whose other trees live on does not hold the room
// of its dead ones (the style-class benchmark's peak memory is 50 MB lower
// than without). A kept block still counts as live in its chunk. Blocks up
// to 128 bytes fill their size class, so a kept block serves any request of
// its class (it is filed by what its tree needed, never more than it has).
//
// What chunks hold back: a chunk kept by one long-lived tree costs its
// 64 KiB, and the kept blocks keep at most 512 chunks. Trees larger than
// 4 KiB, and trees made while their thread ends, get a block of their own (a
// "chunk" of one block, so every tree is freed the same way).
//
// Address-sanitizer builds keep every freed block and every byte not yet
// carved poisoned, keep no freed blocks, put a poisoned gap after each block
// (an overrun of a container's slots is seen) and hand an empty chunk
// straight back to the heap instead of reusing it, so each use after free is
// still reported.

namespace {

#if DG_TREE_ASAN
void dgPoison(const void* memory, std::size_t bytes) { ASAN_POISON_MEMORY_REGION(memory, bytes); }
void dgUnpoison(const void* memory, std::size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(memory, bytes); }
#else
void dgPoison(const void*, std::size_t) {}
void dgUnpoison(const void*, std::size_t) {}
#endif

constexpr std::size_t dgChunkBytes = std::size_t(64) << 10;
constexpr std::size_t dgChunkHeaderBytes = 64;
// Larger trees (long sequences, wide nodes) get blocks of their own.
constexpr std::size_t dgLargestCarvedBlock = 4096;
constexpr std::size_t dgRedzoneBytes = DG_TREE_ASAN ? 16 : 0;
// Held on the count of the chunk a thread carves from: more than it has blocks.
constexpr std::uint64_t dgCarvingBias = std::uint64_t(1) << 40;
// Empty chunks kept: a few by each thread, more for all threads (the engine's
// thread takes those its trees' chunks became on the main thread).
constexpr std::uint32_t dgSpareChunksPerThread = 8;
constexpr std::size_t dgPooledChunks = 256; // 16 MiB
// Freed blocks of up to 128 bytes its thread keeps for its next trees, per
// size class of 16 bytes (a handful in address-sanitizer builds).
constexpr std::size_t dgListClasses = 9; // class c: blocks of 16c bytes; 0 unused
constexpr std::uint32_t dgListedBlocks = DG_TREE_ASAN ? 4 : 64;
constexpr std::size_t dgListClass(std::size_t bytes) { return (bytes + 15) / 16; }

struct alignas(dgChunkHeaderBytes) DGChunk {
    // Live blocks (plus the carving thread's bias while it carves).
    std::atomic<std::uint64_t> live;
    // Whole chunks: dgChunkBytes; a block of its own: 0.
    std::size_t bytes;
    DGChunk* next; // in the pool of empty chunks
    const void* carver; // the cursor of the thread that carved its blocks
};
static_assert(sizeof(DGChunk) == dgChunkHeaderBytes);

DGChunk* dgChunkOf(const void* block)
{
    return reinterpret_cast<DGChunk*>(reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(dgChunkBytes - 1));
}

// Bytes a block of `bytes` takes in a chunk: blocks of up to 128 bytes fill
// their size class, so a kept block serves every request of its class.
constexpr std::size_t dgCarvedBytes(std::size_t bytes)
{
    return (bytes <= 16 * (dgListClasses - 1) ? (bytes + 15) & ~std::size_t(15) : (bytes + 7) & ~std::size_t(7)) + dgRedzoneBytes;
}

// The link of a kept block: its first word, or under the address sanitizer
// its third (a tree's class bits), so the count and class a use after free
// reads first stay poisoned. Every tree has at least three words.
constexpr std::size_t dgLinkOffset = DG_TREE_ASAN ? 16 : 0;
void*& dgLink(void* block) { return *reinterpret_cast<void**>(static_cast<char*>(block) + dgLinkOffset); }

// Empty chunks any thread may take. Never destroyed: trees are still freed
// while static objects go at exit.
struct DGChunkPool {
    std::mutex mutex;
    DGChunk* head = nullptr;
    std::size_t count = 0;
};
DGChunkPool& dgChunkPool()
{
    static DGChunkPool* const pool = new DGChunkPool;
    return *pool;
}

void dgReleaseChunkMemory(DGChunk* chunk) { std::free(chunk); }

// Trivially destructible (no guard on the way in); the thread's end retires
// its chunk and hands back its spares through the sweeper below.
struct DGChunkCursor {
    char* next;
    char* end;
    DGChunk* chunk;
    std::uint64_t carved; // blocks carved from `chunk`
    std::uint64_t freed;  // of those, freed by this thread
    DGChunk* spares[dgSpareChunksPerThread];
    std::uint32_t spareCount;
    // Freed blocks kept, still counted live in their chunks.
    void* listed[dgListClasses];
    std::uint32_t listedCount[dgListClasses];
    bool sweeperSet;
    bool gone; // the thread is ending: nothing more is carved or kept
};
thread_local DGChunkCursor t_chunkCursor = {};

// Makes the thread's end hand back its chunk, spares and kept blocks.
void dgSweepAtThreadEnd(DGChunkCursor& cursor);

// A chunk whose blocks are all freed.
void dgRecycleChunk(DGChunk* chunk)
{
    if (chunk->bytes == 0 || DG_TREE_ASAN) {
        dgReleaseChunkMemory(chunk);
        return;
    }
    DGChunkCursor& cursor = t_chunkCursor;
    if (!cursor.gone && cursor.spareCount < dgSpareChunksPerThread) {
        // Also on a thread that only frees trees.
        dgSweepAtThreadEnd(cursor);
        cursor.spares[cursor.spareCount++] = chunk;
        return;
    }
    DGChunkPool& pool = dgChunkPool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (pool.count < dgPooledChunks) {
            chunk->next = pool.head;
            pool.head = chunk;
            ++pool.count;
            return;
        }
    }
    dgReleaseChunkMemory(chunk);
}

// Gives up carving from the cursor's chunk: drops the bias, less the blocks
// carved and plus those this thread freed. Answers the chunk when that left
// it empty (the caller reuses or recycles it), else null.
DGChunk* dgRetireChunk(DGChunkCursor& cursor)
{
    DGChunk* chunk = std::exchange(cursor.chunk, nullptr);
    cursor.next = cursor.end = nullptr;
    if (!chunk)
        return nullptr;
    const std::uint64_t drop = dgCarvingBias - cursor.carved + cursor.freed;
    if (chunk->live.fetch_sub(drop, std::memory_order_acq_rel) == drop)
        return chunk;
    return nullptr;
}

struct DGChunkSweeper {
    ~DGChunkSweeper()
    {
        DGChunkCursor& cursor = t_chunkCursor;
        cursor.gone = true;
        for (void*& head : cursor.listed) {
            while (void* block = head) {
                head = dgLink(block);
                DGChunk* chunk = dgChunkOf(block);
                if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) == 1)
                    dgRecycleChunk(chunk);
            }
        }
        if (DGChunk* empty = dgRetireChunk(cursor))
            dgRecycleChunk(empty);
        while (cursor.spareCount > 0)
            dgRecycleChunk(cursor.spares[--cursor.spareCount]);
    }
};

void dgSweepAtThreadEnd(DGChunkCursor& cursor)
{
    if (cursor.sweeperSet)
        return;
    thread_local DGChunkSweeper sweeper;
    (void)sweeper;
    cursor.sweeperSet = true;
}

// A block of its own (a "chunk" of one block), for large trees and whenever
// there is no chunk to carve from.
void* dgAllocateOwnBlock(std::size_t bytes)
{
    void* memory = nullptr;
    if (posix_memalign(&memory, dgChunkBytes, dgChunkHeaderBytes + bytes) != 0)
        throw std::bad_alloc();
    auto* chunk = new (memory) DGChunk{{1}, 0, nullptr, nullptr};
    return reinterpret_cast<char*>(chunk) + dgChunkHeaderBytes;
}

// An empty chunk to carve from: a spare, a pooled one or a new one; null
// when chunks hold their limit.
DGChunk* dgTakeChunk(DGChunkCursor& cursor)
{
    if (cursor.spareCount > 0)
        return cursor.spares[--cursor.spareCount];
    if (!DG_TREE_ASAN) {
        DGChunkPool& pool = dgChunkPool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (DGChunk* chunk = pool.head) {
            pool.head = chunk->next;
            --pool.count;
            return chunk;
        }
    }
    void* memory = nullptr;
    if (posix_memalign(&memory, dgChunkBytes, dgChunkBytes) != 0)
        throw std::bad_alloc();
    return new (memory) DGChunk{{0}, dgChunkBytes, nullptr, nullptr};
}

[[gnu::noinline]] void* dgAllocateBlockSlowly(std::size_t bytes)
{
    DGChunkCursor& cursor = t_chunkCursor;
    const std::size_t carved = dgCarvedBytes(bytes);
    if (carved > dgLargestCarvedBlock || cursor.gone)
        return dgAllocateOwnBlock(bytes);
    dgSweepAtThreadEnd(cursor);
    // A chunk left empty by its own trees is carved again at once (its
    // lines are the warmest); the address sanitizer's build takes a fresh one.
    DGChunk* chunk = dgRetireChunk(cursor);
    if (chunk && DG_TREE_ASAN) {
        dgRecycleChunk(chunk);
        chunk = nullptr;
    }
    if (!chunk)
        chunk = dgTakeChunk(cursor);
    chunk->live.store(dgCarvingBias, std::memory_order_relaxed);
    chunk->carver = &cursor;
    cursor.chunk = chunk;
    cursor.carved = 0;
    cursor.freed = 0;
    cursor.next = reinterpret_cast<char*>(chunk) + dgChunkHeaderBytes;
    cursor.end = reinterpret_cast<char*>(chunk) + dgChunkBytes;
    dgPoison(cursor.next, std::size_t(cursor.end - cursor.next));
    char* block = cursor.next;
    cursor.next += carved;
    ++cursor.carved;
    dgUnpoison(block, bytes);
    return block;
}

inline void* dgAllocateBlock(std::size_t bytes)
{
    DGChunkCursor& cursor = t_chunkCursor;
    if (dgListedBlocks != 0 && bytes <= 16 * (dgListClasses - 1)) {
        const std::size_t sizeClass = dgListClass(bytes);
        if (void* block = cursor.listed[sizeClass]) {
            cursor.listed[sizeClass] = dgLink(block);
            --cursor.listedCount[sizeClass];
            dgUnpoison(block, bytes);
            return block;
        }
    }
    const std::size_t carved = dgCarvedBytes(bytes);
    if (carved <= std::size_t(cursor.end - cursor.next)) {
        char* block = cursor.next;
        cursor.next += carved;
        ++cursor.carved;
        dgUnpoison(block, bytes);
        return block;
    }
    return dgAllocateBlockSlowly(bytes);
}

// `bytes`: what the freed tree needed (its block has at least that much).
inline void dgFreeBlock(void* memory, std::size_t bytes)
{
    DGChunk* chunk = dgChunkOf(memory);
    DGChunkCursor& cursor = t_chunkCursor;
    const std::size_t carved = dgCarvedBytes(bytes);
    if (chunk == cursor.chunk && static_cast<char*>(memory) + carved == cursor.next) {
        // The last block carved: its room is carved again next.
        dgPoison(memory, carved);
        cursor.next = static_cast<char*>(memory);
        --cursor.carved;
        return;
    }
    if (dgListedBlocks != 0 && bytes <= 16 * (dgListClasses - 1) && (chunk == cursor.chunk || chunk->carver == &cursor)) {
        // A block this thread carved: kept for its next tree of the size.
        const std::size_t sizeClass = dgListClass(bytes);
        if (cursor.listedCount[sizeClass] < dgListedBlocks && !cursor.gone) {
            dgPoison(memory, carved);
            dgUnpoison(static_cast<char*>(memory) + dgLinkOffset, sizeof(void*));
            dgLink(memory) = cursor.listed[sizeClass];
            cursor.listed[sizeClass] = memory;
            ++cursor.listedCount[sizeClass];
            return;
        }
    }
    dgPoison(memory, carved);
    if (chunk == cursor.chunk) {
        ++cursor.freed;
        return;
    }
    if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) == 1)
        dgRecycleChunk(chunk);
}

} // namespace

void* DGTree::allocate(std::size_t bytes)
{
    void* memory = dgAllocateBlock(bytes);
    if (DGTreeAccounting* accounting = DGTreeAccounting::current())
        accounting->treeMade(bytes);
    return memory;
}

// Frees trees without recursion: a container whose last reference goes
// while another is being freed on this thread waits in the pending list, so
// a chain of any depth is freed in a loop; a leaf (it holds no trees) is
// freed on the spot. The list is a thread-local object with a destructor,
// and a tree can still be released after it is gone (a global rule list at
// exit, a thread-local holder destroyed after it): then a list on the stack
// of the outermost release takes its place.
class DGTreeRelease {
    using Pending = std::vector<const DGTree*>;
    struct PendingList {
        bool active = false;
        Pending trees;
        ~PendingList() { listGone() = true; }
    };
    // Trivially destructible, so readable while static objects are destroyed.
    static bool& listGone()
    {
        thread_local bool gone = false;
        return gone;
    }
    static Pending*& stackList()
    {
        thread_local Pending* list = nullptr;
        return list;
    }

public:
    static void run(const DGTree* tree)
    {
        if (tree->isLeaf()) {
            freeLeaf(tree);
            return;
        }
        if (listGone()) {
            runWithListOnStack(tree);
            return;
        }
        thread_local PendingList list;
        if (list.active) {
            list.trees.push_back(tree);
            return;
        }
        list.active = true;
        drain(tree, list.trees);
        list.active = false;
    }

private:
    static void runWithListOnStack(const DGTree* tree)
    {
        if (Pending* outer = stackList()) {
            outer->push_back(tree);
            return;
        }
        Pending pending;
        stackList() = &pending;
        drain(tree, pending);
        stackList() = nullptr;
    }

    static void drain(const DGTree* tree, Pending& pending)
    {
        free(tree, pending);
        while (!pending.empty()) {
            const DGTree* next = pending.back();
            pending.pop_back();
            free(next, pending);
        }
    }

    // Drops a container's reference to a child.
    [[gnu::always_inline]] static void releaseChild(const DGTree* child, Pending& pending)
    {
        if (child->m_immortal || child->m_refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        if (child->isLeaf())
            freeLeaf(child);
        else
            pending.push_back(child);
    }

    // A container: its children released, those whose last reference it
    // held left pending.
    static void free(const DGTree* tree, Pending& pending)
    {
        auto* mutableTree = const_cast<DGTree*>(tree);
        // What the tree needs, read before it goes.
        std::size_t bytes = 0;
        if (tree->kind() == DGTreeClass::Kind::Sequence) {
            bytes = sizeof(DGSequence) + static_cast<const DGSequence*>(tree)->count() * sizeof(DGTree*);
            for (const DGTree* element : *static_cast<const DGSequence*>(tree))
                releaseChild(element, pending);
            static_cast<DGSequence*>(mutableTree)->~DGSequence();
        } else {
            bytes = sizeof(DGNode) + static_cast<const DGNode*>(tree)->count() * sizeof(DGNode::Pair);
            for (const DGNode::Pair& pair : *static_cast<const DGNode*>(tree))
                releaseChild(pair.child, pending);
            static_cast<DGNode*>(mutableTree)->~DGNode();
        }
        dgFreeBlock(mutableTree, bytes);
    }

    // A leaf holds no trees: freed at once, without the pending list.
    static void freeLeaf(const DGTree* tree)
    {
        auto* mutableTree = const_cast<DGTree*>(tree);
        std::size_t bytes = 0;
        switch (tree->kind()) {
        case DGTreeClass::Kind::String:
            bytes = sizeof(DGString);
            static_cast<DGString*>(mutableTree)->~DGString();
            break;
        case DGTreeClass::Kind::Data:
            bytes = sizeof(DGData);
            static_cast<DGData*>(mutableTree)->~DGData();
            break;
        case DGTreeClass::Kind::Number:
            bytes = sizeof(DGNumber);
            static_cast<DGNumber*>(mutableTree)->~DGNumber();
            break;
        case DGTreeClass::Kind::Meta:
            bytes = sizeof(DGMeta);
            static_cast<DGMeta*>(mutableTree)->~DGMeta();
            break;
        default:
            // The null leaf and the booleans live for the process; a
            // plain tree is the smallest.
            bytes = sizeof(DGTree);
            mutableTree->~DGTree();
            break;
        }
        dgFreeBlock(mutableTree, bytes);
    }
};

void DGTree::destroy(const DGTree* tree) { DGTreeRelease::run(tree); }

// ---- leaves ------------------------------------------------------------------------

DGNull::DGNull() : DGTree(DGTreeClass::Null()) {}

const DGNull* DGNull::shared()
{
    static const DGNull* const null = [] {
        auto* made = new (allocate(sizeof(DGNull))) DGNull();
        made->makeImmortal();
        return made;
    }();
    return null;
}

DGNumber::DGNumber(double value, DGNumberAttributes attributes)
    : DGTree(DGTreeClass::Number())
    , m_value(value)
    , m_attributes(attributes)
{
}

DGRef<DGNumber> DGNumber::initWithReal(double value, DGNumberAttributes attributes)
{
    return DGRef<DGNumber>::adopt(new (allocate(sizeof(DGNumber))) DGNumber(value, attributes));
}

DGRef<DGNumber> DGNumber::createWithReal(double value)
{
    static const DGNumber* const zero = [] {
        auto* made = new (allocate(sizeof(DGNumber))) DGNumber(0.0, {});
        made->makeImmortal();
        return made;
    }();
    static const DGNumber* const one = [] {
        auto* made = new (allocate(sizeof(DGNumber))) DGNumber(1.0, {});
        made->makeImmortal();
        return made;
    }();
    // Exactly these three operations, so every caller puts a value on the
    // same point of the grid (0.1 becomes 1e11 * 1e-12 = 0.09999999999999999).
    const double onGrid = std::round(value / 1e-12) * 1e-12;
    if (onGrid == 0)
        return DGRef<DGNumber>::retain(zero);
    if (onGrid == 1)
        return DGRef<DGNumber>::retain(one);
    return initWithReal(onGrid);
}

DGNumberAttributes DGNumber::mergeAttributes(DGNumberAttributes a, DGNumberAttributes b)
{
    DGNumberAttributes merged;
    merged.precision = std::min(a.precision, b.precision);
    merged.forceFloat = a.forceFloat || b.forceFloat;
    merged.disableSuffix = a.disableSuffix || b.disableSuffix;
    return merged;
}

DGRef<DGNumber> DGNumber::numberWithAttributes(DGNumberAttributes attributes) const
{
    if (attributes == m_attributes)
        return DGRef<DGNumber>::retain(this);
    return initWithReal(m_value, attributes);
}

DGBoolean::DGBoolean(bool value) : DGTree(DGTreeClass::Boolean()), m_value(value) {}

const DGBoolean* DGBoolean::createWithBoolean(bool value)
{
    static const DGBoolean* const yes = [] {
        auto* made = new (allocate(sizeof(DGBoolean))) DGBoolean(true);
        made->makeImmortal();
        return made;
    }();
    static const DGBoolean* const no = [] {
        auto* made = new (allocate(sizeof(DGBoolean))) DGBoolean(false);
        made->makeImmortal();
        return made;
    }();
    return value ? yes : no;
}

DGString::DGString(const QString& text)
    : DGTree(DGTreeClass::String())
    , m_text(text.isNull() ? QStringLiteral("") : text)
{
}

DGRef<DGString> DGString::createWithString(const QString& text)
{
    return DGRef<DGString>::adopt(new (allocate(sizeof(DGString))) DGString(text));
}

DGData::DGData(const QByteArray& bytes) : DGTree(DGTreeClass::Data()), m_bytes(bytes) {}

DGRef<DGData> DGData::createWithData(const QByteArray& bytes)
{
    return DGRef<DGData>::adopt(new (allocate(sizeof(DGData))) DGData(bytes));
}

DGMeta::DGMeta(const DGTreeClass* representedClass) : DGTree(DGTreeClass::Meta()), m_represented(representedClass) {}

DGRef<DGMeta> DGMeta::createWithRepresentedClass(const DGTreeClass* representedClass)
{
    return DGRef<DGMeta>::adopt(new (allocate(sizeof(DGMeta))) DGMeta(representedClass));
}

// ---- helpers -----------------------------------------------------------------------

DGTreeRef DGNullTree() { return DGTreeRef::retain(DGNull::shared()); }
DGTreeRef DGTrueTree() { return DGTreeRef::retain(DGBoolean::createWithBoolean(true)); }
DGTreeRef DGFalseTree() { return DGTreeRef::retain(DGBoolean::createWithBoolean(false)); }
DGTreeRef DGBooleanWithBool(bool value) { return DGTreeRef::retain(DGBoolean::createWithBoolean(value)); }
DGTreeRef DGNumberWithReal(double value) { return DGNumber::createWithReal(value); }
DGTreeRef DGNumberWithInteger(std::int64_t value) { return DGNumber::createWithReal(double(value)); }
DGTreeRef DGNumberWithUnsigned(std::uint64_t value) { return DGNumber::createWithReal(double(value)); }
DGTreeRef DGMetaTree(const DGTreeClass* representedClass) { return DGMeta::createWithRepresentedClass(representedClass); }

// ---- common operations ----------------------------------------------------------------

const DGNode* DGTree::asNode() const
{
    return m_kind == std::uint8_t(DGTreeClass::Kind::Node) ? static_cast<const DGNode*>(this) : nullptr;
}

const DGNode* DGTree::asNode(QStringView type) const
{
    const DGNode* node = asNode();
    if (!node)
        return nullptr;
    const QString& own = node->type();
    if (type.isNull() || own.isNull())
        return type.isNull() && own.isNull() ? node : nullptr;
    return own == type ? node : nullptr;
}

DGRef<DGSequence> DGTree::asSequence() const
{
    if (m_kind == std::uint8_t(DGTreeClass::Kind::Sequence))
        return DGRef<DGSequence>::retain(static_cast<const DGSequence*>(this));
    return DGSequence::createWithChild(DGTreeRef::retain(this));
}

QByteArray DGTree::data() const
{
    const DGData* leaf = asData();
    return leaf ? leaf->bytes() : QByteArray();
}

std::optional<QString> DGTree::string() const
{
    if (const DGString* leaf = asString())
        return leaf->text();
    if (m_kind != std::uint8_t(DGTreeClass::Kind::Sequence))
        return std::nullopt;
    // Nested sequences in order, without recursion.
    QString text = QStringLiteral("");
    struct Frame {
        const DGSequence* sequence;
        std::size_t next;
    };
    DGWorkStack<Frame> stack;
    stack.push({static_cast<const DGSequence*>(this), 0});
    while (!stack.empty()) {
        Frame frame = stack.pop();
        if (frame.next >= frame.sequence->count())
            continue;
        const DGTree* element = frame.sequence->at(std::int64_t(frame.next));
        stack.push({frame.sequence, frame.next + 1});
        if (const DGString* leaf = element->asString())
            text += leaf->text();
        else if (element->kind() == DGTreeClass::Kind::Sequence)
            stack.push({static_cast<const DGSequence*>(element), 0});
        else
            return std::nullopt;
    }
    return text;
}

std::size_t DGTree::calculateSize() const
{
    std::size_t size = 0;
    DGWorkStack<const DGTree*> stack;
    stack.push(this);
    while (!stack.empty()) {
        const DGTree* tree = stack.pop();
        ++size;
        if (tree->kind() == DGTreeClass::Kind::Sequence) {
            for (const DGTree* element : *static_cast<const DGSequence*>(tree))
                stack.push(element);
        } else if (const DGNode* node = tree->asNode()) {
            for (const DGNode::Pair& pair : *node)
                stack.push(pair.child);
        }
    }
    return size;
}

std::size_t DGTree::calculateDepth() const
{
    std::size_t deepest = 0;
    struct Item {
        const DGTree* tree;
        std::size_t depth;
    };
    DGWorkStack<Item> stack;
    stack.push({this, 1});
    while (!stack.empty()) {
        const Item item = stack.pop();
        deepest = std::max(deepest, item.depth);
        if (item.tree->kind() == DGTreeClass::Kind::Sequence) {
            for (const DGTree* element : *static_cast<const DGSequence*>(item.tree))
                stack.push({element, item.depth + 1});
        } else if (const DGNode* node = item.tree->asNode()) {
            for (const DGNode::Pair& pair : *node)
                stack.push({pair.child, item.depth + 1});
        }
    }
    return deepest;
}

DGTreeRef DGTree::byUpdatingNumberAttributesFrom(const DGTree* other) const
{
    const DGNumber* self = asNumber();
    const DGNumber* source = other ? other->asNumber() : nullptr;
    if (!self || !source)
        return DGTreeRef::retain(this);
    return self->numberWithAttributes(source->attributes());
}

DGTreeRef DGTree::byUpdatingNumberAttributesFrom(const DGTree* a, const DGTree* b) const
{
    const DGNumber* self = asNumber();
    const DGNumber* first = a ? a->asNumber() : nullptr;
    const DGNumber* second = b ? b->asNumber() : nullptr;
    if (!self || !first || !second)
        return DGTreeRef::retain(this);
    return self->numberWithAttributes(DGNumber::mergeAttributes(first->attributes(), second->attributes()));
}

// ---- equality and hash ---------------------------------------------------------------

namespace {

// Compares two trees of one class without looking into containers; for
// containers only the counts.
bool dgShallowEqual(const DGTree* a, const DGTree* b)
{
    switch (a->kind()) {
    case DGTreeClass::Kind::Number: {
        const double x = static_cast<const DGNumber*>(a)->value();
        const double y = static_cast<const DGNumber*>(b)->value();
        return x == y || (std::isnan(x) && std::isnan(y)) || std::fabs(x - y) < 1e-13;
    }
    case DGTreeClass::Kind::Boolean:
        return static_cast<const DGBoolean*>(a)->value() == static_cast<const DGBoolean*>(b)->value();
    case DGTreeClass::Kind::String:
        return static_cast<const DGString*>(a)->text() == static_cast<const DGString*>(b)->text();
    case DGTreeClass::Kind::Data:
        return static_cast<const DGData*>(a)->bytes() == static_cast<const DGData*>(b)->bytes();
    case DGTreeClass::Kind::Meta:
        return static_cast<const DGMeta*>(a)->representedClass() == static_cast<const DGMeta*>(b)->representedClass();
    case DGTreeClass::Kind::Sequence:
        return static_cast<const DGSequence*>(a)->count() == static_cast<const DGSequence*>(b)->count();
    case DGTreeClass::Kind::Node:
        return static_cast<const DGNode*>(a)->count() == static_cast<const DGNode*>(b)->count();
    default:
        return false; // the null leaf equals only itself
    }
}

} // namespace

bool DGTree::isEqual(const DGTree* other) const
{
    if (this == other)
        return true;
    if (!other || m_class != other->m_class)
        return false;
    if (isLeaf())
        return dgShallowEqual(this, other);
    // Containers: pairwise, with an explicit stack so depth costs no recursion.
    struct Item {
        const DGTree* a;
        const DGTree* b;
    };
    DGWorkStack<Item> stack;
    stack.push({this, other});
    while (!stack.empty()) {
        const Item item = stack.pop();
        if (item.a == item.b)
            continue;
        if (!item.a || !item.b || item.a->m_class != item.b->m_class || !dgShallowEqual(item.a, item.b))
            return false;
        if (item.a->kind() == DGTreeClass::Kind::Sequence) {
            const auto* x = static_cast<const DGSequence*>(item.a);
            const auto* y = static_cast<const DGSequence*>(item.b);
            for (std::size_t i = 0; i < x->count(); ++i)
                stack.push({x->at(std::int64_t(i)), y->at(std::int64_t(i))});
        } else if (item.a->kind() == DGTreeClass::Kind::Node) {
            const auto* x = static_cast<const DGNode*>(item.a);
            const auto* y = static_cast<const DGNode*>(item.b);
            // Pair order does not count: the pair at the same index is tried
            // first (the usual case), then the other node's pairs in order.
            for (std::size_t i = 0; i < x->count(); ++i) {
                const DGNode::Pair& pair = x->pairAt(i);
                const DGTree* match = y->pairAt(i).key == pair.key ? y->pairAt(i).child : y->child(pair.key);
                if (!match)
                    return false;
                stack.push({pair.child, match});
            }
        }
    }
    return true;
}

std::uint64_t DGTree::hash() const
{
    // A sequence's hash XORs its class, its count and its first two
    // elements' hashes; XOR being associative, nested sequences are summed
    // up from a work list instead of by recursion.
    std::uint64_t hash = 0;
    DGWorkStack<const DGTree*> stack;
    stack.push(this);
    while (!stack.empty()) {
        const DGTree* tree = stack.pop();
        const std::uint64_t classValue = tree->m_class->index();
        switch (tree->kind()) {
        case DGTreeClass::Kind::Number:
            hash ^= DGRealHash(static_cast<const DGNumber*>(tree)->value());
            break;
        case DGTreeClass::Kind::Boolean:
            hash ^= DGHashMix(static_cast<const DGBoolean*>(tree)->value() ? 1 : 0);
            break;
        case DGTreeClass::Kind::String:
            hash ^= qHash(static_cast<const DGString*>(tree)->text());
            break;
        case DGTreeClass::Kind::Data:
            hash ^= qHash(static_cast<const DGData*>(tree)->bytes());
            break;
        case DGTreeClass::Kind::Meta: {
            const DGTreeClass* represented = static_cast<const DGMeta*>(tree)->representedClass();
            hash ^= represented ? DGHashMix(represented->index() + 1) : 0;
            break;
        }
        case DGTreeClass::Kind::Sequence: {
            const auto* sequence = static_cast<const DGSequence*>(tree);
            hash ^= DGHashMix(classValue) ^ DGHashMix(sequence->count());
            for (std::size_t i = 0; i < std::min<std::size_t>(2, sequence->count()); ++i)
                stack.push(sequence->at(std::int64_t(i)));
            break;
        }
        case DGTreeClass::Kind::Node:
            hash ^= DGHashMix(classValue) ^ DGHashMix(static_cast<const DGNode*>(tree)->count());
            break;
        default:
            hash ^= DGHashMix(classValue);
            break;
        }
    }
    return hash;
}
