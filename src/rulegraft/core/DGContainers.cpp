/*
 * Allocates the container trees and implements those of their operations that need not be
 * templates. Builders and edits here end in the header's createWithCount, which gets a block with
 * trailing slots from allocForCount and fills it in order through append. The clamp on the slot
 * count therefore applies to each of them. Edits first look for a reason to return the receiver
 * and build a new node only when something differs. The rest reads typed children and builds
 * geometry nodes from cached keys and classes.
 */
#include "rulegraft/core/DGContainers.h"

#include <new>

// Declared at global scope on purpose: inside the unnamed namespace below it would name a
// different function, local to this file.
void dgNoteContainerTruncation();

namespace {

// The capacity a container gets for `slotCount` slots: at most 65535; asking for
// more is logged and counted, and the builder then fills only what fits.
[[gnu::noinline]] std::size_t dgClampSlotsSlowly(std::size_t slotCount, const char* function);

inline std::size_t dgClampSlots(std::size_t slotCount, const char* function)
{
    // The limit is inclusive: 65535 slots pass here, 65536 take the slow path, which is kept out
    // of line so this check stays small when inlined.
    if (slotCount <= DGSequence::maximumSlots) [[likely]]
        return slotCount;
    return dgClampSlotsSlowly(slotCount, function);
}

std::size_t dgClampSlotsSlowly(std::size_t slotCount, const char* function)
{
    DGLogAssertionFailure(QString::fromLatin1(function), QStringLiteral("Asked for %1 slots, but a container holds at most 65535 slots; "
                                                   "the rest is left out.")
                                        .arg(slotCount));
    dgNoteContainerTruncation();
    // The request is cut down, not refused, so callers must use the returned capacity and not the
    // count they asked for.
    return DGSequence::maximumSlots;
}

} // namespace

// ---- sequences ---------------------------------------------------------------------

DGSequence* DGSequence::allocForCount(std::size_t count, std::size_t* capacity)
{
    *capacity = dgClampSlots(count, "DGSequence::allocForCount");
    void* memory = allocate(sizeof(DGSequence) + *capacity * sizeof(DGTree*));
    // The slots behind the object are still unset. Only append fills them and raises the count, so
    // nothing may read beyond the count.
    return new (memory) DGSequence();
}

void DGSequence::abandon(DGSequence* sequence)
{
    // Its elements are released as the sequence goes.
    DGRef<DGSequence>::adopt(sequence);
}

DGRef<DGSequence> DGSequence::create()
{
    std::size_t capacity = 0;
    return DGRef<DGSequence>::adopt(allocForCount(0, &capacity));
}

DGRef<DGSequence> DGSequence::createWithChildren(std::span<const DGTreeRef> children)
{
    // createWithCount would drop a none entry; converting it to the null leaf keeps positions, so
    // a, none, b gives three elements.
    return createWithCount(children.size(), [&](std::size_t i) { return DGConvertToTree(children[i]); });
}

DGRef<DGSequence> DGSequence::createWithChild(DGTreeRef child)
{
    return createWithCount(1, [&](std::size_t) { return DGConvertToTree(child); });
}

// ---- nodes ---------------------------------------------------------------------------

DGNode* DGNode::allocForCount(const DGTreeClass* nodeClass, std::size_t pairCount, std::size_t* capacity)
{
    // After logging, a null or non-node class is replaced by the plain one, so the caller still
    // gets a node, but an untyped one.
    if (!nodeClass || !nodeClass->isNodeClass()) [[unlikely]] {
        DGLogAssertionFailure(u"DGNode::allocForCount",
                              QStringLiteral("Not a node class: %1").arg(nodeClass ? nodeClass->name() : QStringLiteral("(null)")));
        nodeClass = DGTreeClass::Node();
    }
    // Doubling a count above SIZE_MAX / 2 would wrap, SIZE_MAX / 2 + 1 even to 0, and the excess
    // would go unnoticed. Halving the clamped slots gives whole pairs: 40000 pairs ask for 80000
    // slots, get 65535 and so hold 32767.
    const std::size_t slotCount = pairCount <= SIZE_MAX / 2 ? pairCount * 2 : SIZE_MAX;
    *capacity = dgClampSlots(slotCount, "DGNode::allocForCount") / 2;
    void* memory = allocate(sizeof(DGNode) + *capacity * sizeof(Pair));
    return new (memory) DGNode(nodeClass);
}

// The temporary takes over the unfinished node's only reference and drops it at once, releasing
// the pairs stored so far.
void DGNode::abandon(DGNode* node) { DGRef<DGNode>::adopt(node); }

DGRef<DGNode> DGNode::create(const DGTreeClass* nodeClass)
{
    std::size_t capacity = 0;
    return DGRef<DGNode>::adopt(allocForCount(nodeClass, 0, &capacity));
}

DGRef<DGNode> DGNode::createWithChildren(const DGTreeClass* nodeClass, std::span<const DGNodeEntry> entries)
{
    // Unlike the sequence version, children are not converted, so a caller who wants to keep a key
    // without a value must pass the null leaf.
    return createWithCount(nodeClass, entries.size(), [&](std::size_t i, DGKey& key, DGTreeRef& child) {
        key = entries[i].key;
        child = entries[i].child;
    });
}

bool DGNode::hasType(QStringView type) const
{
    const QString& own = m_class->type();
    // Qt compares a null and an empty string as equal, so the null test must come first to keep an
    // untyped node apart from an empty type name.
    if (own.isNull() || type.isNull())
        return own.isNull() && type.isNull();
    return own == type;
}

QList<DGKey> DGNode::allKeys() const
{
    QList<DGKey> keys;
    keys.reserve(qsizetype(count()));
    for (const Pair& pair : *this)
        keys.append(pair.key);
    return keys;
}

DGRef<DGNode> DGNode::nodeWithClass(const DGTreeClass* nodeClass) const
{
    // Comparing pointers is enough because node classes are interned.
    if (nodeClass == m_class)
        return DGRef<DGNode>::retain(this);
    return createWithCount(nodeClass, count(), [&](std::size_t i, DGKey& key, DGTreeRef& child) {
        key = pairs()[i].key;
        // Both nodes now hold the child, so the new one needs a reference of its own.
        child = DGTreeRef::retain(pairs()[i].child);
    });
}

DGRef<DGNode> DGNode::nodeWithKey(DGKey key, DGTreeRef child) const
{
    // Done before the comparison and the building: a none child would make createWithCount drop
    // the pair, removing the key instead of setting it.
    child = DGConvertToTree(std::move(child));
    if (!key)
        return DGRef<DGNode>::retain(this);
    // The count itself stands for a key that was not found.
    std::size_t found = count();
    for (std::size_t i = 0; i < count(); ++i) {
        if (pairs()[i].key == key) {
            found = i;
            break;
        }
    }
    if (found < count() && DGTree::equal(pairs()[found].child, child.get()))
        return DGRef<DGNode>::retain(this);
    // A new key on a node that already has 32767 pairs asks for one too many; the clamp logs this
    // and the new pair is the one left out.
    const std::size_t newCount = found < count() ? count() : count() + 1;
    return createWithCount(m_class, newCount, [&](std::size_t i, DGKey& pairKey, DGTreeRef& pairChild) {
        // With three pairs and the key at index 1, only index 1 is replaced. With the key absent,
        // found is 3 and the fourth round appends, without reading a pair past the end.
        if (i == found || i == count()) {
            pairKey = key;
            pairChild = child;
        } else {
            pairKey = pairs()[i].key;
            pairChild = DGTreeRef::retain(pairs()[i].child);
        }
    });
}

double DGNodeRealForKey(const DGNode* node, DGKey key)
{
    const DGTree* child = DGNodeChildForKey(node, key);
    const DGNumber* number = child ? child->asNumber() : nullptr;
    // A result of 0 does not tell a stored zero from a missing child; look the child up where that
    // matters.
    return number ? number->value() : 0.0;
}

bool DGNodeBooleanForKey(const DGNode* node, DGKey key)
{
    const DGTree* child = DGNodeChildForKey(node, key);
    return child && child->boolean();
}

std::optional<QString> DGNodeStringForKey(const DGNode* node, DGKey key)
{
    const DGTree* child = DGNodeChildForKey(node, key);
    const DGString* string = child ? child->asString() : nullptr;
    // No value keeps a missing or non-string child distinct from a stored empty string.
    if (!string)
        return std::nullopt;
    return string->text();
}

// ---- geometry ----------------------------------------------------------------------------

namespace {

struct DGGeometryKeys {
    DGKey x{"x"}, y{"y"}, width{"width"}, height{"height"};
    DGKey top{"top"}, left{"left"}, right{"right"}, bottom{"bottom"};
    const DGTreeClass* point = DGNode_classForType(u"Point");
    const DGTreeClass* size = DGNode_classForType(u"Size");
    const DGTreeClass* rectangle = DGNode_classForType(u"Rectangle");
    const DGTreeClass* insets = DGNode_classForType(u"Insets");
};

const DGGeometryKeys& dgGeometryKeys()
{
    static const DGGeometryKeys keys;
    return keys;
}

} // namespace

DGRef<DGNode> DGPointTree(double x, double y)
{
    const DGGeometryKeys& k = dgGeometryKeys();
    return DGNode::createWithChildren(k.point, {{k.x, DGNumberWithReal(x)}, {k.y, DGNumberWithReal(y)}});
}

DGRef<DGNode> DGSizeTree(double width, double height)
{
    const DGGeometryKeys& k = dgGeometryKeys();
    return DGNode::createWithChildren(k.size,
                                      {{k.width, DGNumberWithReal(width)}, {k.height, DGNumberWithReal(height)}});
}

DGRef<DGNode> DGRectangleTree(double x, double y, double width, double height)
{
    const DGGeometryKeys& k = dgGeometryKeys();
    return DGNode::createWithChildren(k.rectangle, {{k.x, DGNumberWithReal(x)},
                                                    {k.y, DGNumberWithReal(y)},
                                                    {k.width, DGNumberWithReal(width)},
                                                    {k.height, DGNumberWithReal(height)}});
}

DGRef<DGNode> DGInsetsTree(double top, double left, double bottom, double right)
{
    const DGGeometryKeys& k = dgGeometryKeys();
    // Right and bottom change places between parameters and keys: the arguments 1, 2, 3, 4 give
    // top 1, left 2, right 4, bottom 3.
    return DGNode::createWithChildren(k.insets, {{k.top, DGNumberWithReal(top)},
                                                 {k.left, DGNumberWithReal(left)},
                                                 {k.right, DGNumberWithReal(right)},
                                                 {k.bottom, DGNumberWithReal(bottom)}});
}
