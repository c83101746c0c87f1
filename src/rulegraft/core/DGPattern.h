#pragma once
// Patterns and the matcher.
//
// A pattern is a tree: plain leaves, sequences and nodes match equal ones
// (numbers within 1e-13, node keys the pattern does not name ignored,
// sequences by their first elements); class markers match every tree of
// their class; the reserved node types PatternAny, PatternNone,
// PatternOptional, PatternEither, PatternExcept, PatternContains and
// PatternBinding are the wildcards, and a UnaryMinus pattern also matches
// negative numbers. Named bindings record what they matched in a
// DGRuleBindings table, made at the first binding when the caller gives a
// place for one.

#include "rulegraft/core/DGContainers.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Binding name to tree, in the order of binding. Shared (shared_ptr) by a
// match, its rule's handler and the rewriters the handler makes.
class DGRuleBindings {
public:
    using Entry = std::pair<QString, DGTreeRef>;

    // The bound tree, or null.
    const DGTree* value(QStringView name) const
    {
        const Entry* entry = find(name);
        return entry ? entry->second.get() : nullptr;
    }
    // The name's entry (its tree may be null), or null.
    const Entry* find(QStringView name) const
    {
        for (const Entry& entry : m_entries) {
            if (sameName(entry.first, name))
                return &entry;
        }
        return nullptr;
    }
    Entry* find(QStringView name) { return const_cast<Entry*>(std::as_const(*this).find(name)); }
    bool contains(QStringView name) const { return value(name) != nullptr; }
    // Binds or rebinds the name (a rebinding keeps its place).
    void insert(const QString& name, DGTreeRef tree);
    void remove(QStringView name);
    qsizetype count() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const std::vector<Entry>& entries() const { return m_entries; }
    // Forgets every binding (the table keeps its room).
    void clear() { m_entries.clear(); }

    // A table of the calling thread's recycled ones, else a new one.
    static std::shared_ptr<DGRuleBindings> make();
    // Gives the table back for reuse when nothing else holds it, and resets
    // the pointer either way. A match that fails after binding a name, the
    // usual end of a try, so costs no allocation.
    static void recycle(std::shared_ptr<DGRuleBindings>& bindings);

    // Binds a name the table has no entry for (find answered null).
    void append(const QString& name, DGTreeRef tree) { m_entries.emplace_back(name, std::move(tree)); }

    // Names in a table are copies of the patterns' and templates' names,
    // which share one text per name (DGPattern::bindingNamed): the same
    // characters are the same name without comparing them. Other names of
    // one length mostly differ at an end, tested in place before the whole
    // comparison.
    static bool sameName(const QString& stored, QStringView name)
    {
        const qsizetype size = stored.size();
        if (size != name.size())
            return false;
        const QChar* a = stored.constData();
        const QChar* b = name.data();
        if (a == b || size == 0)
            return true;
        return a[0] == b[0] && a[size - 1] == b[size - 1] && QStringView(stored) == name;
    }

private:
    std::vector<Entry> m_entries;
};

using DGRuleBindingsPtr = std::shared_ptr<DGRuleBindings>;

// The shared empty PatternAny, PatternNone and PatternOptional nodes.
const DGTree* DGPatternAny();
const DGTree* DGPatternNone();
const DGTree* DGPatternOptional();

// None, or a sequence whose elements are all empty (the null leaf is not).
bool DGTreeIsEmpty(const DGTree* tree);

// The matcher. `bindings` is where the table goes (it may hold one
// already); null: no bindings are recorded.
bool DGPattern_matchesTree_bindings_(const DGTree* pattern, const DGTree* tree, DGRuleBindingsPtr* bindings);

// A cheap necessary condition of a pattern, worked out once from its top
// two levels: the node classes it can match and, for each, what its
// operands must be (a class, a class marker's class, an equal leaf, a node,
// a negative number or a UnaryMinus node). A rewriter tries every rule
// filed under a node's class at every node, and most tries fail on an
// operand: the guard turns those away with a few comparisons instead of a
// match. It never turns away a tree the matcher would accept; where the
// pattern gives no such condition (wildcards at the top, leaves, sequences)
// it lets every tree through.
class DGPatternGuard {
public:
    DGPatternGuard() = default;
    // The pattern must outlive the guard (a rule keeps both).
    static DGPatternGuard forPattern(const DGTree* pattern);

    // NO only when the pattern cannot match the tree.
    bool mayMatch(const DGTree* tree) const
    {
        if (!m_quickKey)
            return m_shapes.empty() || mayMatchShapes(tree);
        // One shape: its class and first operand are tested here, which is
        // where nearly every tree that fails fails.
        if (!tree || tree->kind() != DGTreeClass::Kind::Node)
            return true;
        const auto* node = static_cast<const DGNode*>(tree);
        if (m_quickClass && node->treeClass() != m_quickClass)
            return false;
        const DGTree* child = node->child(m_quickKey);
        if (!child || !accepts(m_quickAccept, child))
            return false;
        if (m_secondQuickKey) {
            const DGTree* second = node->child(m_secondQuickKey);
            if (!second || !accepts(m_secondQuickAccept, second))
                return false;
        }
        return !m_quickIsPartial || mayMatchShapes(tree);
    }
    // YES when the guard lets every tree through.
    bool isEmpty() const { return !m_quickKey && m_shapes.empty(); }

    // One accepted form of an operand.
    struct Accept {
        enum class Kind : std::uint8_t {
            ExactClass, // a tree of exactly this class (a node pattern's operand)
            KindOfClass, // a tree of this class or a subclass (a class marker)
            Leaf, // a leaf equal to `leaf`
            Number, // a number equal to `number` (the leaf `leaf`, compared in place)
            Node, // any node (a plain DGNode pattern)
            NegativeNumberOrClass, // a number below 0 or a tree of this class (UnaryMinus)
        };
        Kind kind = Kind::Node;
        // What every accepted tree holds (Abstract: no single kind), tested first.
        DGTreeClass::Kind treeKind = DGTreeClass::Kind::Abstract;
        const DGTreeClass* treeClass = nullptr;
        const DGTree* leaf = nullptr;
        double number = 0;
    };
    // The child under `key` passes one of its accepts.
    struct Operand {
        DGKey key;
        std::uint32_t firstAccept = 0;
        std::uint32_t acceptCount = 0;
    };
    // A node of the class (any node for none) whose operands all pass.
    struct Shape {
        const DGTreeClass* nodeClass = nullptr;
        std::uint32_t firstOperand = 0;
        std::uint32_t operandCount = 0;
    };

    // The child passes the form (a child is never none here).
    static bool accepts(const Accept& accept, const DGTree* child)
    {
        if (accept.treeKind != DGTreeClass::Kind::Abstract && child->kind() != accept.treeKind)
            return false;
        switch (accept.kind) {
        case Accept::Kind::ExactClass:
            return child->treeClass() == accept.treeClass;
        case Accept::Kind::KindOfClass:
            return accept.treeClass && child->isKindOfClass(accept.treeClass);
        case Accept::Kind::Number: {
            // The number comparison of isEqual, in place.
            const double x = accept.number;
            const double y = static_cast<const DGNumber*>(child)->value();
            return x == y || (x != x && y != y) || (x - y < 1e-13 && y - x < 1e-13);
        }
        case Accept::Kind::Leaf:
            return accept.leaf->isEqual(child);
        case Accept::Kind::Node:
            return true;
        case Accept::Kind::NegativeNumberOrClass:
            if (const DGNumber* number = child->asNumber())
                return number->value() < 0;
            return child->treeClass() == accept.treeClass;
        }
        return true;
    }

private:
    friend struct DGPatternGuardBuilder;
    bool mayMatchShapes(const DGTree* tree) const;
    std::vector<Shape> m_shapes;
    std::vector<Operand> m_operands;
    std::vector<Accept> m_accepts;
    // The one shape's class (none: any node) and its first operands' only
    // forms (up to two), copied out for the inline test; partial: more to
    // test after them (in the lists above, which are empty otherwise).
    DGKey m_quickKey;
    DGKey m_secondQuickKey;
    const DGTreeClass* m_quickClass = nullptr;
    Accept m_quickAccept;
    Accept m_secondQuickAccept;
    bool m_quickIsPartial = false;
};

// The class operations of patterns (there are no pattern objects).
class DGPattern {
public:
    DGPattern() = delete;

    // The bindings go into a table of the call's own and are dropped.
    static bool matches(const DGTree* pattern, const DGTree* tree);
    static bool matches(const DGTree* pattern, const DGTree* tree, DGRuleBindingsPtr* bindings)
    {
        return DGPattern_matchesTree_bindings_(pattern, tree, bindings);
    }
    // The same object, or equal patterns.
    static bool conflicts(const DGTree* pattern, const DGTree* other) { return DGTree::equal(pattern, other); }

    // PatternBinding {name, patterns}; no patterns stand for (PatternAny),
    // so a bare binding needs a non-empty tree. Every binding made here of
    // one name shares that name's text, so that a match and a template
    // expansion find a bound name by its address.
    static DGRef<DGNode> bindingNamed(const QString& name, const QList<DGTreeRef>& patterns = {});
    // PatternEither {options}.
    static DGRef<DGNode> patternMatchingOneOfPatterns(const QList<DGTreeRef>& options);
    // PatternExcept {pattern}.
    static DGRef<DGNode> patternMatchingAnythingExcept(DGTreeRef pattern);
    // PatternContains {pattern, count}.
    static DGRef<DGNode> patternMatchingTreeThatContains(DGTreeRef pattern, std::uint64_t minimumOccurences);
};
