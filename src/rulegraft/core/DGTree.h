#pragma once
// The rule engine's value: the immutable tree.
//
// A tree is a leaf (DGNull, DGNumber, DGBoolean, DGString, DGData, DGMeta),
// a sequence (DGSequence, DGContainers.h) or a typed node (DGNode). Trees are
// made complete and never change; an operation that would change one returns
// a new tree sharing the untouched subtrees, and returns the receiver itself
// when nothing changed, so identity tells whether anything did.
//
// Memory: a tree is one allocation holding an atomic reference count, its
// kind, its class pointer and the class bits of everything inside it;
// containers keep their children in the same allocation. DGRef<T> holds one reference; raw `const DGTree*` arguments are
// borrowed for the call. Trees are released iteratively, so however deep a
// tree is, freeing it never recurses. The null leaf, the two booleans and the
// numbers 0 and 1 are shared and live for the process.
//
// Reading a value a tree does not have is no failure: real() of a non-number
// is NaN, string() of a non-string none, casts give null.

#include "rulegraft/core/DGLog.h"
#include "rulegraft/core/DGTreeClass.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace platform {
class Value;
} // namespace platform

class DGTree;
class DGNumber;
class DGString;
class DGData;
class DGMeta;
class DGSequence;
class DGNode;

// ---- reference ---------------------------------------------------------------

// An owning pointer to a tree (intrusive count). Null stands for "none".
template <class T>
class DGRef {
public:
    DGRef() = default;
    DGRef(std::nullptr_t) {}
    DGRef(const DGRef& other) : m_ptr(other.m_ptr) { retainIt(); }
    DGRef(DGRef&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    DGRef(const DGRef<U>& other) : m_ptr(const_cast<U*>(other.get()))
    {
        retainIt();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    DGRef(DGRef<U>&& other) noexcept : m_ptr(other.leak())
    {
    }
    ~DGRef() { releaseIt(); }
    DGRef& operator=(DGRef other) noexcept
    {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }

    // Takes a new reference to an existing tree.
    static DGRef retain(const T* tree)
    {
        DGRef result;
        result.m_ptr = const_cast<T*>(tree);
        result.retainIt();
        return result;
    }
    // Takes over a reference the caller owns (a tree fresh from allocation).
    static DGRef adopt(T* tree)
    {
        DGRef result;
        result.m_ptr = tree;
        return result;
    }

    const T* get() const { return m_ptr; }
    const T* operator->() const { return m_ptr; }
    const T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    operator const T*() const { return m_ptr; }
    // Gives up the reference without releasing it.
    T* leak() { return std::exchange(m_ptr, nullptr); }

private:
    void retainIt() const;
    void releaseIt() const;
    T* m_ptr = nullptr;
};

using DGTreeRef = DGRef<DGTree>;

// ---- tree accounting -----------------------------------------------------------

// Receives every tree made on a thread while it is installed there. The
// profiling statistics' running stack implements it and reports each tree to
// every statistics object that is running; nothing else in the tree library
// depends on the statistics. With none installed nothing is reported.
class DGTreeAccounting {
public:
    virtual ~DGTreeAccounting() = default;
    // One tree of `bytes` allocated bytes was made.
    virtual void treeMade(std::size_t bytes) = 0;

    // The receiver installed on the calling thread, or null.
    static DGTreeAccounting* current() { return t_current; }
    // Installs a receiver on the calling thread; gives the previous one.
    static DGTreeAccounting* setCurrent(DGTreeAccounting* accounting) { return std::exchange(t_current, accounting); }

private:
    static inline thread_local DGTreeAccounting* t_current = nullptr;
};

// Number of containers made on the calling thread that were asked for more
// than 65535 slots and were cut down (each is also logged). A generation
// compares it before and after, and warns that its output is incomplete.
std::uint64_t DGContainerTruncationCount();

// ---- number attributes -----------------------------------------------------------

// Print settings of a number leaf (passed by value). They take no part in
// equality or hashing.
struct DGNumberAttributes {
    static constexpr std::uint64_t unsetPrecision = std::numeric_limits<std::uint64_t>::max();
    // Most fraction digits to print; unsetPrecision: the configuration's.
    std::uint64_t precision = unsetPrecision;
    bool forceFloat = false;
    bool disableSuffix = false;

    bool hasPrecision() const { return precision != unsetPrecision; }
    friend bool operator==(const DGNumberAttributes&, const DGNumberAttributes&) = default;
};

// ---- the tree ------------------------------------------------------------------

class DGTree {
public:
    DGTree(const DGTree&) = delete;
    DGTree& operator=(const DGTree&) = delete;

    const DGTreeClass* treeClass() const { return m_class; }
    DGTreeClass::Kind kind() const { return DGTreeClass::Kind(m_kind); }
    bool isLeaf() const { return m_kind < std::uint8_t(DGTreeClass::Kind::Sequence); }
    bool isKindOfClass(const DGTreeClass* other) const { return m_class->isSubclassOf(other); }

    // Casts: the tree itself when it is of that kind, else null.
    const DGNode* asNode() const;
    // A node whose type equals the argument (a null type: only a plain DGNode).
    const DGNode* asNode(QStringView type) const;
    const DGTree* asLeaf() const { return isLeaf() ? this : nullptr; }
    const DGNumber* asNumber() const;
    const DGString* asString() const;
    const DGData* asData() const;
    const DGMeta* asMeta() const;
    // A sequence answers itself; any other tree a new one-element sequence.
    DGRef<DGSequence> asSequence() const;

    // A string leaf's text; a sequence's elements' texts joined (none as
    // soon as one has none; "" when empty); none for every other tree.
    std::optional<QString> string() const;
    // A number's value; NaN for every other tree.
    double real() const;
    // The true leaf's YES; NO for every other tree.
    bool boolean() const;
    // A data leaf's bytes (null when it holds none); null for every other tree.
    QByteArray data() const;

    // The node classes anywhere in the tree (itself included), one bit per
    // class index modulo 64: a class whose bit is clear is in no subtree, so
    // a walk looking for classes none of whose bits are set can pass the
    // tree by. Containers gather their children's bits as they are built.
    std::uint64_t classBits() const { return m_classBits; }
    static std::uint64_t classBit(const DGTreeClass* treeClass) { return std::uint64_t(1) << (treeClass->index() & 63); }

    // 1 for a leaf; containers: 1 plus their children's sizes (keys not counted).
    std::size_t calculateSize() const;
    // 1 for a leaf and an empty container; else 1 plus the deepest child's depth.
    std::size_t calculateDepth() const;

    // A number with the other number's attributes; else the receiver.
    DGTreeRef byUpdatingNumberAttributesFrom(const DGTree* other) const;
    // A number with the merge of a's and b's attributes when both are
    // numbers; else the receiver.
    DGTreeRef byUpdatingNumberAttributesFrom(const DGTree* a, const DGTree* b) const;

    // The debugging text (leaves: "nil", "YES", a number, a quoted string;
    // containers draw as an indented tree).
    QString description() const;

    // Equality of values: same object, or same class and equal contents
    // (numbers within 1e-13, node pairs in any order).
    bool isEqual(const DGTree* other) const;
    std::uint64_t hash() const;

    // Serialised forms (DGSerialization.h): the property-list value (null:
    // "#null", markers "#meta::<class>", nodes dictionaries with "#type"
    // first); its XML property list and indented JSON (none where the value
    // has no such form); the XML property list written to the Desktop.
    platform::Value serialized() const;
    std::optional<QString> plist() const;
    std::optional<QString> json() const;
    QString plistTo(const QString& name) const;
    // The inverse of serialized() (numbers on the grid, attributes lost);
    // none for a value that is no serialised tree.
    static DGTreeRef deserialize(const platform::Value& value);

    // Both none, or equal trees.
    static bool equal(const DGTree* a, const DGTree* b) { return a == b || (a && b && a->isEqual(b)); }

    // Makes the tree live for the process (shared constant trees such as
    // the pattern wildcards): its count is no longer touched.
    static const DGTree* keepForever(DGTreeRef tree)
    {
        DGTree* kept = tree.leak();
        if (kept)
            kept->m_immortal = 1;
        return kept;
    }

    // Reference counting (DGRef does this).
    void retain() const
    {
        if (!m_immortal)
            m_refs.fetch_add(1, std::memory_order_relaxed);
    }
    void release() const
    {
        if (!m_immortal && m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            destroy(this);
    }
protected:
    DGTree(const DGTreeClass* treeClass)
        : m_kind(std::uint8_t(treeClass->kind()))
        , m_class(treeClass)
        , m_classBits(classBit(treeClass))
    {
    }
    ~DGTree() = default;
    // Allocates `bytes` for a tree and reports it to the tree accounting.
    static void* allocate(std::size_t bytes);
    // Marks a tree that lives for the process (the shared leaves).
    void makeImmortal() { m_immortal = 1; }

    mutable std::atomic<std::uint32_t> m_refs{1};
    // Containers: number of elements or pairs stored.
    std::uint16_t m_count = 0;
    std::uint8_t m_kind;
    std::uint8_t m_immortal = 0;
    const DGTreeClass* m_class;
    std::uint64_t m_classBits;

private:
    static void destroy(const DGTree* tree);
    friend class DGTreeRelease;
};

// ---- leaves ---------------------------------------------------------------------

class DGNull : public DGTree {
public:
    // The one null leaf.
    static const DGNull* shared();

private:
    friend class DGTree;
    DGNull();
};

class DGNumber : public DGTree {
public:
    // The value on the 1e-12 grid (divide by 1e-12, round half away from
    // zero, multiply by 1e-12); 0 (either sign) and 1 give the shared leaves,
    // NaN and the infinities pass through.
    static DGRef<DGNumber> createWithReal(double value);
    // Exactly this value and these attributes: no grid, never shared.
    static DGRef<DGNumber> initWithReal(double value, DGNumberAttributes attributes = {});
    // Set precision: the smaller (unsigned); the flags: either.
    static DGNumberAttributes mergeAttributes(DGNumberAttributes a, DGNumberAttributes b);

    double value() const { return m_value; }
    DGNumberAttributes attributes() const { return m_attributes; }
    // The receiver when the attributes are its own, else a new number of the
    // same value with them.
    DGRef<DGNumber> numberWithAttributes(DGNumberAttributes attributes) const;

private:
    friend class DGTree;
    DGNumber(double value, DGNumberAttributes attributes);
    double m_value;
    DGNumberAttributes m_attributes;
};

class DGBoolean : public DGTree {
public:
    // The shared true or false leaf.
    static const DGBoolean* createWithBoolean(bool value);
    bool value() const { return m_value; }

private:
    friend class DGTree;
    explicit DGBoolean(bool value);
    bool m_value;
};

class DGString : public DGTree {
public:
    // An absent (null) text becomes the empty string.
    static DGRef<DGString> createWithString(const QString& text);
    const QString& text() const { return m_text; }

private:
    friend class DGTree;
    explicit DGString(const QString& text);
    QString m_text;
};

class DGData : public DGTree {
public:
    // Keeps the given buffer (shared, not copied); a null buffer is "no data".
    static DGRef<DGData> createWithData(const QByteArray& bytes);
    const QByteArray& bytes() const { return m_bytes; }

private:
    friend class DGTree;
    explicit DGData(const QByteArray& bytes);
    QByteArray m_bytes;
};

// A class marker; as a pattern it stands for every tree of its class.
class DGMeta : public DGTree {
public:
    static DGRef<DGMeta> createWithRepresentedClass(const DGTreeClass* representedClass);
    const DGTreeClass* representedClass() const { return m_represented; }

private:
    friend class DGTree;
    explicit DGMeta(const DGTreeClass* representedClass);
    const DGTreeClass* m_represented;
};

// ---- helpers ----------------------------------------------------------------------

// The tree itself, or the null leaf for none. (Platform values convert
// through the overloads of DGConversion.h.)
inline DGTreeRef DGConvertToTree(DGTreeRef tree);
DGTreeRef DGNullTree();
DGTreeRef DGTrueTree();
DGTreeRef DGFalseTree();
DGTreeRef DGBooleanWithBool(bool value);
DGTreeRef DGNumberWithReal(double value);
DGTreeRef DGNumberWithInteger(std::int64_t value);
DGTreeRef DGNumberWithUnsigned(std::uint64_t value);
// A class marker for the class.
DGTreeRef DGMetaTree(const DGTreeClass* representedClass);

// ---- inline definitions ---------------------------------------------------------

template <class T>
void DGRef<T>::retainIt() const
{
    if (m_ptr)
        static_cast<const DGTree*>(m_ptr)->retain();
}

template <class T>
void DGRef<T>::releaseIt() const
{
    if (m_ptr)
        static_cast<const DGTree*>(m_ptr)->release();
}

inline DGTreeRef DGConvertToTree(DGTreeRef tree)
{
    if (tree)
        return tree;
    return DGNullTree();
}

inline const DGNumber* DGTree::asNumber() const
{
    return m_kind == std::uint8_t(DGTreeClass::Kind::Number) ? static_cast<const DGNumber*>(this) : nullptr;
}
inline const DGString* DGTree::asString() const
{
    return m_kind == std::uint8_t(DGTreeClass::Kind::String) ? static_cast<const DGString*>(this) : nullptr;
}
inline const DGData* DGTree::asData() const
{
    return m_kind == std::uint8_t(DGTreeClass::Kind::Data) ? static_cast<const DGData*>(this) : nullptr;
}
inline const DGMeta* DGTree::asMeta() const
{
    return m_kind == std::uint8_t(DGTreeClass::Kind::Meta) ? static_cast<const DGMeta*>(this) : nullptr;
}
inline double DGTree::real() const
{
    const DGNumber* number = asNumber();
    return number ? number->value() : std::numeric_limits<double>::quiet_NaN();
}
inline bool DGTree::boolean() const
{
    return m_kind == std::uint8_t(DGTreeClass::Kind::Boolean) && static_cast<const DGBoolean*>(this)->value();
}
