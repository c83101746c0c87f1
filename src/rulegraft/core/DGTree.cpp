#include "rulegraft/core/DGTree.h"

#include "rulegraft/core/DGContainers.h"

#include <QHash>

#include <cmath>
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

// ---- life -------------------------------------------------------------------------

DGTree::DGTree(const DGTreeClass* treeClass)
    : m_kind(std::uint8_t(treeClass->kind()))
    , m_class(treeClass)
    , m_classBits(classBit(treeClass))
{
}

// ---- blocks -----------------------------------------------------------------------
// Most trees are small and short-lived (a rule's result, an expression built
// to be evaluated), so each thread keeps a few hundred freed blocks of each
// small size for its next trees instead of handing them back to the heap
// and asking for them again. A small request is always rounded up to its
// size class, and a block is filed by the size its tree needs (never more
// than it has: a node may have room for pairs it dropped), so any block on
// a list is large enough for the list's requests, whichever thread made it.
// A block allocated while nothing is kept is rounded up all the same.
// Builds with the address sanitizer hand every block straight back, so it
// still sees each use after free.

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define DG_TREE_BLOCKS_KEPT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DG_TREE_BLOCKS_KEPT 0
#endif
#endif
#ifndef DG_TREE_BLOCKS_KEPT
#define DG_TREE_BLOCKS_KEPT 256
#endif

constexpr std::size_t dgBlockClasses = 8; // blocks of 24, 40, … 136 bytes
constexpr std::uint32_t dgBlocksKept = DG_TREE_BLOCKS_KEPT;

// The size class of a request: class c holds blocks of 16c + 8 bytes,
// which the heap serves from the same chunk as any request it covers (so a
// rounded request costs no memory over the exact one). Classes from
// dgBlockClasses up are not kept.
constexpr std::size_t dgBlockClass(std::size_t bytes) { return (bytes + 7) / 16; }
constexpr std::size_t dgBlockBytes(std::size_t sizeClass) { return 16 * sizeClass + 8; }

struct DGFreeBlock {
    DGFreeBlock* next;
};

// Trivially destructible (no guard on the way in); its blocks go back to
// the heap when the thread ends, through the sweeper below.
struct DGTreeBlockLists {
    DGFreeBlock* heads[dgBlockClasses];
    std::uint32_t counts[dgBlockClasses];
    bool sweeperSet;
    bool gone; // the thread is ending: nothing more is kept
};
thread_local DGTreeBlockLists t_blockLists = {};

struct DGTreeBlockSweeper {
    ~DGTreeBlockSweeper()
    {
        DGTreeBlockLists& lists = t_blockLists;
        lists.gone = true;
        for (DGFreeBlock*& head : lists.heads) {
            while (DGFreeBlock* block = head) {
                head = block->next;
                ::operator delete(static_cast<void*>(block));
            }
        }
    }
};

void* dgAllocateBlock(std::size_t bytes)
{
    const std::size_t sizeClass = dgBlockClass(bytes);
    if (sizeClass >= dgBlockClasses)
        return ::operator new(bytes);
    if constexpr (dgBlocksKept != 0) {
        DGTreeBlockLists& lists = t_blockLists;
        if (DGFreeBlock* block = lists.heads[sizeClass]) {
            lists.heads[sizeClass] = block->next;
            --lists.counts[sizeClass];
            return block;
        }
    }
    return ::operator new(dgBlockBytes(sizeClass));
}

// `bytes`: what the freed tree needed (its block has at least that much).
void dgFreeBlock(void* memory, std::size_t bytes)
{
    const std::size_t sizeClass = dgBlockClass(bytes);
    if constexpr (dgBlocksKept != 0) {
        DGTreeBlockLists& lists = t_blockLists;
        if (sizeClass < dgBlockClasses && lists.counts[sizeClass] < dgBlocksKept && !lists.gone) {
            if (!lists.sweeperSet) {
                // The first kept block: the thread's end sweeps the lists.
                thread_local DGTreeBlockSweeper sweeper;
                (void)sweeper;
                lists.sweeperSet = true;
            }
            auto* block = static_cast<DGFreeBlock*>(memory);
            block->next = lists.heads[sizeClass];
            lists.heads[sizeClass] = block;
            ++lists.counts[sizeClass];
            return;
        }
    }
    ::operator delete(memory);
}

} // namespace

void* DGTree::allocate(std::size_t bytes)
{
    void* memory = dgAllocateBlock(bytes);
    if (DGTreeAccounting* accounting = DGTreeAccounting::current())
        accounting->treeMade(bytes);
    return memory;
}

// Frees trees without recursion: a tree whose last reference goes while
// another is being freed on this thread waits in the pending list, so a
// chain of any depth is freed in a loop. The list is a thread-local object
// with a destructor, and a tree can still be released after it is gone (a
// global rule list at exit, a thread-local holder destroyed after it): then
// a list on the stack of the outermost release takes its place.
class DGTreeRelease {
    struct PendingList {
        bool active = false;
        std::vector<const DGTree*> trees;
        ~PendingList() { listGone() = true; }
    };
    // Trivially destructible, so readable while static objects are destroyed.
    static bool& listGone()
    {
        thread_local bool gone = false;
        return gone;
    }
    static std::vector<const DGTree*>*& stackList()
    {
        thread_local std::vector<const DGTree*>* list = nullptr;
        return list;
    }

public:
    static void run(const DGTree* tree)
    {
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
        free(tree);
        while (!list.trees.empty()) {
            const DGTree* next = list.trees.back();
            list.trees.pop_back();
            free(next);
        }
        list.active = false;
    }

private:
    static void runWithListOnStack(const DGTree* tree)
    {
        if (std::vector<const DGTree*>* outer = stackList()) {
            outer->push_back(tree);
            return;
        }
        std::vector<const DGTree*> pending;
        stackList() = &pending;
        free(tree);
        while (!pending.empty()) {
            const DGTree* next = pending.back();
            pending.pop_back();
            free(next);
        }
        stackList() = nullptr;
    }

private:
    static void free(const DGTree* tree)
    {
        auto* mutableTree = const_cast<DGTree*>(tree);
        // What the tree needs, read before it goes.
        std::size_t bytes = 0;
        switch (tree->kind()) {
        case DGTreeClass::Kind::Sequence:
            bytes = sizeof(DGSequence) + static_cast<const DGSequence*>(tree)->count() * sizeof(DGTree*);
            for (const DGTree* element : *static_cast<const DGSequence*>(tree))
                element->release();
            static_cast<DGSequence*>(mutableTree)->~DGSequence();
            break;
        case DGTreeClass::Kind::Node:
            bytes = sizeof(DGNode) + static_cast<const DGNode*>(tree)->count() * sizeof(DGNode::Pair);
            for (const DGNode::Pair& pair : *static_cast<const DGNode*>(tree))
                pair.child->release();
            static_cast<DGNode*>(mutableTree)->~DGNode();
            break;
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
