#pragma once
// The container trees: DGSequence (ordered elements) and DGNode (a type and
// ordered key/child pairs).
//
// Children live in one allocation with their container (a trailing array),
// at most 65535 slots: a sequence uses one per element, a node two per pair,
// so a node holds at most 32767 pairs. Asking for more is logged, the
// builder runs only for the slots that fit and the container counts in
// DGContainerTruncationCount().
//
// A node's class is its type (DGNode_classForType("Point") makes Point
// nodes); a plain DGNode has no type and, as a pattern, matches nodes of any
// type. Pair order is the order of building and is kept by every operation;
// it decides enumeration, printing and matching, not equality.
//
// Builders and transformation blocks are templates, so the rewriter's walks
// call them inline. Every edit returns the receiver when nothing changed.

#include "rulegraft/core/DGTree.h"

#include <QList>

#include <initializer_list>
#include <span>

// ---- sequences ----------------------------------------------------------------

class DGSequence : public DGTree {
public:
    static constexpr std::size_t maximumSlots = 65535;

    // The empty sequence.
    static DGRef<DGSequence> create();
    // Calls `builder(index)` for every index below `count` (clamped to 65535),
    // keeping the results that are not none in order.
    template <class Builder>
    static DGRef<DGSequence> createWithCount(std::size_t count, Builder&& builder);
    // The trees in order; a none entry becomes the null leaf.
    static DGRef<DGSequence> createWithChildren(std::span<const DGTreeRef> children);
    static DGRef<DGSequence> createWithChildren(std::initializer_list<DGTreeRef> children)
    {
        return createWithChildren(std::span<const DGTreeRef>(children.begin(), children.size()));
    }
    static DGRef<DGSequence> createWithChildren(const QList<DGTreeRef>& children)
    {
        return createWithChildren(std::span<const DGTreeRef>(children.constData(), std::size_t(children.size())));
    }
    // One element (none becomes the null leaf).
    static DGRef<DGSequence> createWithChild(DGTreeRef child);

    std::size_t count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // A negative index counts from the end (-1 is the last); outside: null.
    const DGTree* at(std::int64_t index) const
    {
        if (index < 0)
            index += std::int64_t(m_count);
        return index >= 0 && index < std::int64_t(m_count) ? elementSlots()[index] : nullptr;
    }
    const DGTree* operator[](std::int64_t index) const { return at(index); }
    const DGTree* const* begin() const { return elementSlots(); }
    const DGTree* const* end() const { return elementSlots() + m_count; }

    // Always a new sequence of `block(index, element)`'s results, none left out.
    template <class Block>
    DGRef<DGSequence> sequenceWithTransformation(Block&& block) const;

private:
    friend class DGTree;
    template <class Block>
    friend DGRef<DGSequence> DGSequenceMapChanged(const DGSequence* sequence, Block&& block);
    DGSequence() : DGTree(DGTreeClass::Sequence()) {}
    // An unfilled sequence with room for `count` elements (clamped, logged).
    static DGSequence* allocForCount(std::size_t count, std::size_t* capacity);
    // Releases the stored elements and frees a sequence whose filling failed.
    static void abandon(DGSequence* sequence);
    DGTree** elementSlots() { return reinterpret_cast<DGTree**>(this + 1); }
    // Stores a child whose reference the sequence takes over.
    void append(const DGTree* element)
    {
        m_classBits |= element->classBits();
        elementSlots()[m_count++] = const_cast<DGTree*>(element);
    }
    const DGTree* const* elementSlots() const { return reinterpret_cast<const DGTree* const*>(this + 1); }
};

// Calls `block(index, element)` for every element in order; the block gives a
// replacement (a DGTreeRef) or none. While every result is the element
// itself nothing is built; from the first that differs a new sequence is
// made, elements whose result is none are dropped. The receiver when nothing
// differed.
template <class Block>
DGRef<DGSequence> DGSequenceMapChanged(const DGSequence* sequence, Block&& block);

// ---- nodes ------------------------------------------------------------------------

// A key and a child for building a node. A none child leaves the pair out.
struct DGNodeEntry {
    DGKey key;
    DGTreeRef child;
};

class DGNode : public DGTree {
public:
    static constexpr std::size_t maximumPairs = 32767;

    // An empty node of the class (DGNode or a node type).
    static DGRef<DGNode> create(const DGTreeClass* nodeClass = DGTreeClass::Node());
    // Calls `builder(index, key&, child&)` for every pair index below `count`
    // (clamped to 32767) in order; a pair left without key or child is skipped.
    template <class Builder>
    static DGRef<DGNode> createWithCount(const DGTreeClass* nodeClass, std::size_t count, Builder&& builder);
    // Pairs in the given order; an entry whose child is none is left out.
    static DGRef<DGNode> createWithChildren(const DGTreeClass* nodeClass, std::span<const DGNodeEntry> entries);
    static DGRef<DGNode> createWithChildren(const DGTreeClass* nodeClass, std::initializer_list<DGNodeEntry> entries)
    {
        return createWithChildren(nodeClass, std::span<const DGNodeEntry>(entries.begin(), entries.size()));
    }
    static DGRef<DGNode> createWithChildren(QStringView type, std::initializer_list<DGNodeEntry> entries)
    {
        return createWithChildren(DGNode_classForType(type), entries);
    }

    struct Pair {
        DGKey key;
        const DGTree* child;
    };

    // The type string; null for a plain DGNode.
    const QString& type() const { return m_class->type(); }
    // The type is equal to the argument (both null counts as equal).
    bool hasType(QStringView type) const;
    std::size_t count() const { return m_count; }
    const Pair* begin() const { return pairs(); }
    const Pair* end() const { return pairs() + m_count; }
    const Pair& pairAt(std::size_t index) const { return pairs()[index]; }
    QList<DGKey> allKeys() const;
    // The child of the first pair with the key; null when there is none.
    const DGTree* child(DGKey key) const
    {
        if (!key)
            return nullptr;
        for (const Pair& pair : *this) {
            if (pair.key == key)
                return pair.child;
        }
        return nullptr;
    }
    const DGTree* operator[](DGKey key) const { return child(key); }
    // `block(key, child)` for every pair in order.
    template <class Block>
    void enumerateChildren(Block&& block) const
    {
        for (const Pair& pair : *this)
            block(pair.key, pair.child);
    }

    // The same pairs under another type; the receiver when the type is equal.
    DGRef<DGNode> nodeWithType(QStringView type) const { return nodeWithClass(DGNode_classForType(type)); }
    DGRef<DGNode> nodeWithClass(const DGTreeClass* nodeClass) const;
    // The child under the key replaced (first matching pair) or appended; none
    // becomes the null leaf; the receiver when the child is equal already.
    DGRef<DGNode> nodeWithKey(DGKey key, DGTreeRef child) const;
    // DGNodeMapChanged.
    template <class Block>
    DGRef<DGNode> nodeWithTransformation(Block&& block) const;

private:
    friend class DGTree;
    template <class Block>
    friend DGRef<DGNode> DGNodeMapChanged(const DGNode* node, Block&& block);
    explicit DGNode(const DGTreeClass* nodeClass) : DGTree(nodeClass) {}
    static DGNode* allocForCount(const DGTreeClass* nodeClass, std::size_t pairCount, std::size_t* capacity);
    static void abandon(DGNode* node);
    Pair* pairs() { return reinterpret_cast<Pair*>(this + 1); }
    // Stores a pair whose child's reference the node takes over.
    void append(DGKey key, const DGTree* child)
    {
        m_classBits |= child->classBits();
        pairs()[m_count++] = Pair{key, child};
    }
    const Pair* pairs() const { return reinterpret_cast<const Pair*>(this + 1); }
};

// Calls `block(key, child)` for every pair in order; the block gives a
// replacement child (a DGTreeRef) or none. Nothing is built while every
// result is the child itself; from the first that differs a node of the same
// class is made, and pairs whose result is none are dropped. The receiver
// when nothing differed.
template <class Block>
DGRef<DGNode> DGNodeMapChanged(const DGNode* node, Block&& block);

// The child for the key in a node (null node or key: none).
inline const DGTree* DGNodeChildForKey(const DGNode* node, DGKey key) { return node ? node->child(key) : nullptr; }
// The value of a number, boolean or string child: 0, NO or none when the key
// is missing or the child is of another class.
double DGNodeRealForKey(const DGNode* node, DGKey key);
bool DGNodeBooleanForKey(const DGNode* node, DGKey key);
std::optional<QString> DGNodeStringForKey(const DGNode* node, DGKey key);

// Geometry nodes with createWithReal numbers.
DGRef<DGNode> DGPointTree(double x, double y);
DGRef<DGNode> DGSizeTree(double width, double height);
DGRef<DGNode> DGRectangleTree(double x, double y, double width, double height);
// Insets in the order top, left, bottom, right; the node's keys are top,
// left, right, bottom.
DGRef<DGNode> DGInsetsTree(double top, double left, double bottom, double right);

// ---- template definitions ---------------------------------------------------------

template <class Builder>
DGRef<DGSequence> DGSequence::createWithCount(std::size_t count, Builder&& builder)
{
    std::size_t capacity = 0;
    DGSequence* sequence = allocForCount(count, &capacity);
    try {
        for (std::size_t i = 0; i < capacity; ++i) {
            DGTreeRef element = builder(i);
            if (element)
                sequence->append(element.leak());
        }
    } catch (...) {
        abandon(sequence);
        throw;
    }
    return DGRef<DGSequence>::adopt(sequence);
}

template <class Block>
DGRef<DGSequence> DGSequence::sequenceWithTransformation(Block&& block) const
{
    return createWithCount(count(), [&](std::size_t i) -> DGTreeRef { return block(i, elementSlots()[i]); });
}

template <class Block>
DGRef<DGSequence> DGSequenceMapChanged(const DGSequence* sequence, Block&& block)
{
    const std::size_t count = sequence->count();
    const DGTree* const* elements = sequence->elementSlots();
    for (std::size_t i = 0; i < count; ++i) {
        DGTreeRef result = block(i, elements[i]);
        if (result.get() == elements[i])
            continue;
        std::size_t capacity = 0;
        DGSequence* made = DGSequence::allocForCount(count, &capacity);
        try {
            for (std::size_t k = 0; k < i; ++k) {
                elements[k]->retain();
                made->append(elements[k]);
            }
            if (result)
                made->append(result.leak());
            for (std::size_t k = i + 1; k < count; ++k) {
                DGTreeRef next = block(k, elements[k]);
                if (next)
                    made->append(next.leak());
            }
        } catch (...) {
            DGSequence::abandon(made);
            throw;
        }
        return DGRef<DGSequence>::adopt(made);
    }
    return DGRef<DGSequence>::retain(sequence);
}

template <class Builder>
DGRef<DGNode> DGNode::createWithCount(const DGTreeClass* nodeClass, std::size_t count, Builder&& builder)
{
    std::size_t capacity = 0;
    DGNode* node = allocForCount(nodeClass, count, &capacity);
    try {
        for (std::size_t i = 0; i < capacity; ++i) {
            DGKey key;
            DGTreeRef child;
            builder(i, key, child);
            if (key && child)
                node->append(key, child.leak());
        }
    } catch (...) {
        abandon(node);
        throw;
    }
    return DGRef<DGNode>::adopt(node);
}

template <class Block>
DGRef<DGNode> DGNode::nodeWithTransformation(Block&& block) const
{
    return DGNodeMapChanged(this, std::forward<Block>(block));
}

template <class Block>
DGRef<DGNode> DGNodeMapChanged(const DGNode* node, Block&& block)
{
    const std::size_t count = node->count();
    const DGNode::Pair* pairs = node->pairs();
    for (std::size_t i = 0; i < count; ++i) {
        DGTreeRef result = block(pairs[i].key, pairs[i].child);
        if (result.get() == pairs[i].child)
            continue;
        std::size_t capacity = 0;
        DGNode* made = DGNode::allocForCount(node->treeClass(), count, &capacity);
        try {
            for (std::size_t k = 0; k < i; ++k) {
                pairs[k].child->retain();
                made->append(pairs[k].key, pairs[k].child);
            }
            if (result)
                made->append(pairs[i].key, result.leak());
            for (std::size_t k = i + 1; k < count; ++k) {
                DGTreeRef next = block(pairs[k].key, pairs[k].child);
                if (next)
                    made->append(pairs[k].key, next.leak());
            }
        } catch (...) {
            DGNode::abandon(made);
            throw;
        }
        return DGRef<DGNode>::adopt(made);
    }
    return DGRef<DGNode>::retain(node);
}
