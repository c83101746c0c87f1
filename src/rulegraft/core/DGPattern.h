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

#include <memory>
#include <utility>
#include <vector>

// Binding name to tree, in the order of binding. Shared (shared_ptr) by a
// match, its rule's handler and the rewriters the handler makes.
class DGRuleBindings {
public:
    // The bound tree, or null.
    const DGTree* value(QStringView name) const
    {
        for (const auto& entry : m_entries) {
            if (sameName(entry.first, name))
                return entry.second.get();
        }
        return nullptr;
    }
    bool contains(QStringView name) const { return value(name) != nullptr; }
    // Binds or rebinds the name (a rebinding keeps its place).
    void insert(const QString& name, DGTreeRef tree);
    void remove(QStringView name);
    qsizetype count() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const std::vector<std::pair<QString, DGTreeRef>>& entries() const { return m_entries; }
    // Forgets every binding (the table keeps its room).
    void clear() { m_entries.clear(); }

    // A table of the calling thread's recycled ones, else a new one.
    static std::shared_ptr<DGRuleBindings> make();
    // Gives the table back for reuse when nothing else holds it, and resets
    // the pointer either way. A match that fails after binding a name, the
    // usual end of a try, so costs no allocation.
    static void recycle(std::shared_ptr<DGRuleBindings>& bindings);

    // Names in a table are copies of the patterns' names, which share their
    // text: the same characters are the same name without comparing them.
    static bool sameName(const QString& stored, QStringView name)
    {
        return stored.size() == name.size() && (stored.constData() == name.data() || QStringView(stored) == name);
    }

private:
    std::vector<std::pair<QString, DGTreeRef>> m_entries;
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
    // so a bare binding needs a non-empty tree.
    static DGRef<DGNode> bindingNamed(const QString& name, const QList<DGTreeRef>& patterns = {});
    // PatternEither {options}.
    static DGRef<DGNode> patternMatchingOneOfPatterns(const QList<DGTreeRef>& options);
    // PatternExcept {pattern}.
    static DGRef<DGNode> patternMatchingAnythingExcept(DGTreeRef pattern);
    // PatternContains {pattern, count}.
    static DGRef<DGNode> patternMatchingTreeThatContains(DGTreeRef pattern, std::uint64_t minimumOccurences);
};
