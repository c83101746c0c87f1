#pragma once
// The kinds of rule-engine tree and the keys of node pairs.
//
// Every tree points at one DGTreeClass: the fixed classes (DGTree, DGLeaf,
// the six leaf classes, DGSequence, DGNode) and one class per node type
// ("Point" is DGNode_Point, a direct subclass of DGNode). A class is made
// once, never freed and never moved, so the matcher and the rewriter tell
// kinds apart by comparing pointers, and a class may be read from any
// thread. Classes are numbered densely in the order they were made (the
// fixed classes first, then the well-known node types), so a rule index
// can be a plain array indexed by DGTreeClass::index().
//
// Keys of node pairs are interned strings (DGKey): two keys are equal
// exactly when they are the same pointer.

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>

class DGTree;

class DGTreeClass {
public:
    // What a tree of the class holds; node types are all Node.
    enum class Kind : std::uint8_t { Abstract, Null, Number, Boolean, String, Data, Meta, Sequence, Node };

    DGTreeClass(const DGTreeClass&) = delete;
    DGTreeClass& operator=(const DGTreeClass&) = delete;

    // "DGNumber", "DGNode", "DGNode_Point".
    const QString& name() const { return m_name; }
    // A node type's type string ("Point"); null for every other class,
    // DGNode included.
    const QString& type() const { return m_type; }
    Kind kind() const { return m_kind; }
    const DGTreeClass* superclass() const { return m_superclass; }
    // Dense number in the order of making, stable for the process.
    std::uint32_t index() const { return m_index; }
    // The class's bit in the class bits every tree carries (DGTree::classBits),
    // kept here so that making a tree works nothing out. The fixed classes
    // made first (the leaves, DGSequence, DGNode: indexes below
    // classesWithOwnBit) have a bit each; the node types share the others by
    // index. A large rule set has rules for node types of every bit, but
    // seldom for leaves or sequences: a sequence of leaves then shares no bit
    // with it and is passed by.
    std::uint64_t bit() const { return m_bit; }
    static constexpr std::uint32_t classesWithOwnBit = 10;
    static constexpr std::uint64_t bitForIndex(std::uint32_t index)
    {
        return std::uint64_t(1) << (index < classesWithOwnBit
                                        ? index
                                        : classesWithOwnBit + (index - classesWithOwnBit) % (64 - classesWithOwnBit));
    }
    // DGNode or one of its node types.
    bool isNodeClass() const { return m_kind == Kind::Node; }
    // True for the class itself and every class below it.
    bool isSubclassOf(const DGTreeClass* other) const
    {
        for (const DGTreeClass* c = this; c; c = c->m_superclass) {
            if (c == other)
                return true;
        }
        return false;
    }

    // The class of this name ("DGNumber", "DGNode_Point") made so far, or null.
    static const DGTreeClass* named(QStringView name);
    // How many classes exist so far (one more than the largest index).
    static std::size_t classCount();
    // The class with this index, or null.
    static const DGTreeClass* withIndex(std::size_t index);

    // The fixed classes.
    static const DGTreeClass* Tree();
    static const DGTreeClass* Leaf();
    static const DGTreeClass* Null();
    static const DGTreeClass* Number();
    static const DGTreeClass* Boolean();
    static const DGTreeClass* String();
    static const DGTreeClass* Data();
    static const DGTreeClass* Meta();
    static const DGTreeClass* Sequence();
    static const DGTreeClass* Node();
    // The well-known node types, registered before any other node type.
    static const DGTreeClass* PatternBinding();
    static const DGTreeClass* RuleDiscard();
    static const DGTreeClass* RuleEachWrap();
    static const DGTreeClass* RuleEachZip();
    static const DGTreeClass* RuleEachJoin();
    static const DGTreeClass* PatternAny();
    static const DGTreeClass* PatternNone();
    static const DGTreeClass* PatternOptional();
    static const DGTreeClass* PatternEither();
    static const DGTreeClass* PatternExcept();
    static const DGTreeClass* PatternContains();
    static const DGTreeClass* UnaryMinus();
    static const DGTreeClass* Plus();
    static const DGTreeClass* Multiply();
    static const DGTreeClass* IndentBegin();
    static const DGTreeClass* IndentEnd();
    static const DGTreeClass* InlineBegin();
    static const DGTreeClass* InlineEnd();
    static const DGTreeClass* NewLine();
    static const DGTreeClass* Debug();

private:
    friend class DGTreeClassRegistry;
    DGTreeClass(QString name, QString type, Kind kind, const DGTreeClass* superclass, std::uint32_t index);

    QString m_name;
    QString m_type;
    Kind m_kind;
    const DGTreeClass* m_superclass;
    std::uint32_t m_index;
    std::uint64_t m_bit;
};

// The node class of a type: DGNode for an empty type, else DGNode_<type>,
// made and registered on first use (thread-safe).
const DGTreeClass* DGNode_classForType(QStringView type);
// The type string of a node class ("Point"); null for DGNode and for a
// class that is no node type.
QString DGNodeTypeForClass(const DGTreeClass* treeClass);

// An interned string naming a node pair. Equal keys are the same pointer;
// a default key is absent. Interning takes a lock: keys used in loops are
// made once (a function-local static) and reused.
class DGKey {
public:
    DGKey() = default;
    DGKey(QStringView text);
    DGKey(const QString& text) : DGKey(QStringView(text)) {}
    DGKey(const char16_t* text) : DGKey(QStringView(text)) {}
    DGKey(const char* latin1);

    bool isNull() const { return m_data == nullptr; }
    explicit operator bool() const { return m_data != nullptr; }
    // The text; empty for an absent key.
    const QString& string() const;
    std::size_t hash() const;

    friend bool operator==(DGKey a, DGKey b) { return a.m_data == b.m_data; }
    friend bool operator!=(DGKey a, DGKey b) { return a.m_data != b.m_data; }

    struct Data;

private:
    const Data* m_data = nullptr;
};
