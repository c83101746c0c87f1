#include "rulegraft/core/DGPattern.h"

#include "rulegraft/core/DGFinder.h"
#include "rulegraft/core/DGRewriter.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <span>

namespace {

// Cleared tables kept for reuse on this thread. A few suffice: a match holds
// one, a handler's nested matches and rewrites a few more.
constexpr std::size_t dgRecycledBindingsLimit = 16;
thread_local std::vector<std::shared_ptr<DGRuleBindings>> t_recycledBindings;

} // namespace

std::shared_ptr<DGRuleBindings> DGRuleBindings::make()
{
    std::vector<std::shared_ptr<DGRuleBindings>>& recycled = t_recycledBindings;
    if (recycled.empty())
        return std::make_shared<DGRuleBindings>();
    std::shared_ptr<DGRuleBindings> bindings = std::move(recycled.back());
    recycled.pop_back();
    return bindings;
}

void DGRuleBindings::recycle(std::shared_ptr<DGRuleBindings>& bindings)
{
    if (bindings && bindings.use_count() == 1) {
        std::vector<std::shared_ptr<DGRuleBindings>>& recycled = t_recycledBindings;
        if (recycled.size() < dgRecycledBindingsLimit) {
            // Cleared first: a kept table holds no tree past its use.
            bindings->clear();
            recycled.push_back(std::move(bindings));
        }
    }
    bindings.reset();
}

void DGRuleBindings::insert(const QString& name, DGTreeRef tree)
{
    for (auto& entry : m_entries) {
        if (sameName(entry.first, name)) {
            entry.second = std::move(tree);
            return;
        }
    }
    m_entries.emplace_back(name, std::move(tree));
}

void DGRuleBindings::remove(QStringView name)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (sameName(it->first, name)) {
            m_entries.erase(it);
            return;
        }
    }
}

namespace {

// The classes and keys the matcher tests, looked up once.
struct DGPatternVocabulary {
    const DGTreeClass* any = DGTreeClass::PatternAny();
    const DGTreeClass* none = DGTreeClass::PatternNone();
    const DGTreeClass* optional = DGTreeClass::PatternOptional();
    const DGTreeClass* either = DGTreeClass::PatternEither();
    const DGTreeClass* except = DGTreeClass::PatternExcept();
    const DGTreeClass* contains = DGTreeClass::PatternContains();
    const DGTreeClass* binding = DGTreeClass::PatternBinding();
    const DGTreeClass* unaryMinus = DGTreeClass::UnaryMinus();
    const DGTreeClass* plainNode = DGTreeClass::Node();
    // The well-known pattern types are numbered together, so one range test
    // sends ordinary nodes straight to the generic node step.
    std::uint32_t firstReserved = 0;
    std::uint32_t lastReserved = 0;
    DGKey name{"name"}, patterns{"patterns"}, options{"options"}, pattern{"pattern"}, count{"count"}, value{"value"};

    DGPatternVocabulary()
    {
        const DGTreeClass* reserved[] = {any, none, optional, either, except, contains, binding, unaryMinus};
        firstReserved = reserved[0]->index();
        lastReserved = reserved[0]->index();
        for (const DGTreeClass* c : reserved) {
            firstReserved = std::min(firstReserved, c->index());
            lastReserved = std::max(lastReserved, c->index());
        }
    }
};

const DGPatternVocabulary& dgVocabulary()
{
    static const DGPatternVocabulary vocabulary;
    return vocabulary;
}

bool dgMatch(const DGPatternVocabulary& v, const DGTree* pattern, const DGTree* tree, DGRuleBindingsPtr* bindings);
bool dgMatchBinding(const DGPatternVocabulary& v, const DGNode* pattern, const DGTree* tree,
                    DGRuleBindingsPtr* bindings);

// Step 13: a node pattern against a node of its type (any type for a plain
// DGNode pattern), pair by pair in the pattern's order.
bool dgMatchNode(const DGPatternVocabulary& v, const DGNode* pattern, const DGTree* tree, DGRuleBindingsPtr* bindings)
{
    const DGNode* node = tree ? tree->asNode() : nullptr;
    if (!node)
        return false;
    if (pattern->treeClass() != v.plainNode && pattern->treeClass() != node->treeClass())
        return false;
    for (const DGNode::Pair& pair : *pattern) {
        const DGTree* child = node->child(pair.key);
        // The usual operand, a named binding, goes to its step directly (the
        // matcher's own step for it only dispatches; the binding's patterns
        // pass through it and its stack check).
        if (pair.child->treeClass() == v.binding) {
            if (!dgMatchBinding(v, static_cast<const DGNode*>(pair.child), child, bindings))
                return false;
        } else if (!dgMatch(v, pair.child, child, bindings)) {
            return false;
        }
    }
    return true;
}

// The elements of a `patterns` or `options` child: a sequence's elements, or
// the one tree that stands there.
template <class F>
bool dgEveryPattern(const DGTree* list, F&& each)
{
    if (!list)
        return true;
    if (list->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(list)) {
            if (!each(element))
                return false;
        }
        return true;
    }
    return each(list);
}

// The node types one of which every tree the pattern matches has at its top,
// added to `types` (at most `capacity`); NO when the pattern lets other
// trees match (or names too many types to be worth it).
bool dgRequiredTopTypes(const DGPatternVocabulary& v, const DGTree* pattern, const DGTreeClass** types,
                        std::size_t& count, std::size_t capacity, int depth)
{
    if (!pattern || pattern->kind() != DGTreeClass::Kind::Node || depth > 4)
        return false;
    const DGTreeClass* c = pattern->treeClass();
    if (c == v.either) {
        // One of the options matches: each must name its types.
        bool restricted = false;
        const bool every = dgEveryPattern(static_cast<const DGNode*>(pattern)->child(v.options), [&](const DGTree* option) {
            restricted = true;
            return dgRequiredTopTypes(v, option, types, count, capacity, depth + 1);
        });
        return every && restricted;
    }
    if (c == v.binding) {
        // A named binding matches what all its patterns match: one that
        // names its types is enough.
        const DGTree* name = static_cast<const DGNode*>(pattern)->child(v.name);
        if (!name || !name->asString())
            return false;
        bool restricted = false;
        dgEveryPattern(static_cast<const DGNode*>(pattern)->child(v.patterns), [&](const DGTree* sub) {
            const std::size_t before = count;
            restricted = dgRequiredTopTypes(v, sub, types, count, capacity, depth + 1);
            if (!restricted)
                count = before;
            return !restricted;
        });
        return restricted;
    }
    if (c == v.any || c == v.none || c == v.optional || c == v.except || c == v.contains || c == v.unaryMinus
        || c == v.plainNode)
        return false;
    if (count == capacity)
        return false;
    types[count++] = c;
    return true;
}

// DGTreeIsEmpty with its usual answers in place.
inline bool dgIsEmpty(const DGTree* tree)
{
    return !tree || (tree->kind() == DGTreeClass::Kind::Sequence && DGTreeIsEmpty(tree));
}

// A named binding: its patterns must match, then the tree is bound to the
// name, or must equal the tree bound to it already.
bool dgMatchBinding(const DGPatternVocabulary& v, const DGNode* pattern, const DGTree* tree,
                    DGRuleBindingsPtr* bindings)
{
    const DGTree* nameTree = pattern->child(v.name);
    // The usual name is a string leaf, read in place; a sequence of
    // strings is joined.
    const DGString* nameLeaf = nameTree ? nameTree->asString() : nullptr;
    std::optional<QString> joined;
    if (!nameLeaf && nameTree)
        joined = nameTree->string();
    // A nameless binding finds the placeholders of a template.
    if (!nameLeaf && !joined)
        return tree && tree->treeClass() == v.binding;
    const QString& name = nameLeaf ? nameLeaf->text() : *joined;
    if (!dgEveryPattern(pattern->child(v.patterns), [&](const DGTree* sub) {
            // A bare binding's PatternAny and an optional one's
            // PatternOptional, decided here without a step of their own.
            if (sub && sub->treeClass() == v.any)
                return !dgIsEmpty(tree);
            if (sub && sub->treeClass() == v.optional)
                return true;
            return dgMatch(v, sub, tree, bindings);
        }))
        return false;
    if (!bindings)
        return true;
    if (!*bindings)
        *bindings = DGRuleBindings::make();
    DGRuleBindings& table = **bindings;
    // One look-up: a name first bound here is appended without a second.
    DGRuleBindings::Entry* entry = table.find(name);
    const DGTree* bound = entry ? entry->second.get() : nullptr;
    if (!bound) {
        if (tree) {
            if (entry)
                entry->second = DGTreeRef::retain(tree);
            else
                table.append(name, DGTreeRef::retain(tree));
        }
        return true;
    }
    if (bound == tree)
        return true;
    if (!tree)
        return false;
    return bound->isEqual(tree);
}

bool dgMatchReserved(const DGPatternVocabulary& v, const DGNode* pattern, const DGTree* tree,
                     DGRuleBindingsPtr* bindings)
{
    const DGTreeClass* c = pattern->treeClass();
    if (c == v.binding)
        return dgMatchBinding(v, pattern, tree, bindings);
    if (c == v.optional)
        return true;
    if (c == v.any)
        return !dgIsEmpty(tree);
    if (c == v.none)
        return dgIsEmpty(tree);
    if (c == v.either) {
        bool matched = false;
        dgEveryPattern(pattern->child(v.options), [&](const DGTree* option) {
            matched = dgMatch(v, option, tree, bindings);
            return !matched;
        });
        return matched;
    }
    if (c == v.except)
        return !dgMatch(v, pattern->child(v.pattern), tree, bindings);
    if (c == v.contains) {
        const double count = std::ceil(pattern->child(v.count) ? pattern->child(v.count)->real() : 0.0);
        if (!(count > 0)) // 0, negative or NaN: nothing to find
            return true;
        if (!tree)
            return false;
        const std::size_t wanted = count >= 1e18 ? std::size_t(1e18) : std::size_t(count);
        // A match is a node of one of the pattern's types: in a tree searched
        // before only those nodes are tried.
        const DGTree* searched = pattern->child(v.pattern);
        const DGTreeClass* required[8];
        std::size_t requiredCount = 0;
        if (dgRequiredTopTypes(v, searched, required, requiredCount, 8, 0)) {
            // A tree without the classes' bits holds none of them.
            std::uint64_t bits = 0;
            for (std::size_t i = 0; i < requiredCount; ++i)
                bits |= DGTree::classBit(required[i]);
            if (!(tree->classBits() & bits))
                return false;
            if (const DGTreeNodeIndex* index = DGRunNodeIndexOf(tree)) {
                // Each node counts once, however many options name its type.
                std::sort(required, required + requiredCount);
                requiredCount = std::size_t(std::unique(required, required + requiredCount) - required);
                std::size_t found = 0;
                for (std::size_t i = 0; i < requiredCount; ++i) {
                    for (const DGTree* node : index->nodesOfClass(required[i])) {
                        if (dgMatch(v, searched, node, nullptr) && ++found >= wanted)
                            return true;
                    }
                }
                return false;
            }
        }
        std::vector<DGFind> finds;
        DGFinderCollect(finds, searched, tree, nullptr, wanted);
        return finds.size() >= wanted;
    }
    if (c == v.unaryMinus) {
        if (const DGNumber* number = tree ? tree->asNumber() : nullptr) {
            if (!(number->value() < 0))
                return false;
            const DGTreeRef positive = DGNumber::createWithReal(-number->value());
            return dgMatch(v, pattern->child(v.value), positive.get(), bindings);
        }
        return dgMatchNode(v, pattern, tree, bindings);
    }
    return dgMatchNode(v, pattern, tree, bindings);
}

bool dgMatch(const DGPatternVocabulary& v, const DGTree* pattern, const DGTree* tree, DGRuleBindingsPtr* bindings)
{
    if (!pattern)
        return true;
    // Containers recurse: each level makes sure the stack has room.
    if (!pattern->isLeaf() && !DGStackHasRoom("DGPattern_matchesTree_bindings_"))
        return false;
    switch (pattern->kind()) {
    case DGTreeClass::Kind::Node: {
        const auto* node = static_cast<const DGNode*>(pattern);
        const std::uint32_t index = node->treeClass()->index();
        if (index >= v.firstReserved && index <= v.lastReserved)
            return dgMatchReserved(v, node, tree, bindings);
        return dgMatchNode(v, node, tree, bindings);
    }
    case DGTreeClass::Kind::Meta: {
        const DGTreeClass* represented = pattern->asMeta()->representedClass();
        return tree && represented && tree->isKindOfClass(represented);
    }
    case DGTreeClass::Kind::Sequence: {
        if (!tree || tree->kind() != DGTreeClass::Kind::Sequence)
            return false;
        const auto* elements = static_cast<const DGSequence*>(tree);
        std::int64_t i = 0;
        for (const DGTree* element : *static_cast<const DGSequence*>(pattern)) {
            if (!dgMatch(v, element, i < std::int64_t(elements->count()) ? elements->at(i) : nullptr, bindings))
                return false;
            ++i;
        }
        return true;
    }
    case DGTreeClass::Kind::Null:
    case DGTreeClass::Kind::Number:
    case DGTreeClass::Kind::Boolean:
    case DGTreeClass::Kind::String:
    case DGTreeClass::Kind::Data:
        return tree && tree->isLeaf() && pattern->isEqual(tree);
    default:
        // Every tree has one of the kinds above.
        DGLogAssertionFailure(u"DGPattern_matchesTree_bindings_",
                              QStringLiteral("Unsupported pattern: ") + pattern->description());
        return false;
    }
}

} // namespace

// ---- guards ----------------------------------------------------------------------------
// Each condition below restates one step of dgMatch for a single level, so
// a tree it turns away is one the matcher would turn away too.

struct DGPatternGuardBuilder {
    using Accept = DGPatternGuard::Accept;
    // Deep enough for any pattern a rule file writes; a deeper nest of
    // bindings and alternatives just gives no condition.
    static constexpr int maximumDepth = 8;

    // The wildcard types (UnaryMinus, which also matches as a node, apart).
    static bool isReserved(const DGPatternVocabulary& v, const DGTreeClass* c)
    {
        return c == v.any || c == v.none || c == v.optional || c == v.either || c == v.except || c == v.contains
            || c == v.binding;
    }

    using Elements = std::span<const DGTree* const>;

    // The sub-patterns of a binding or the options of an alternative: a
    // sequence's elements, or the one tree (kept in `single`); empty for none.
    static Elements elements(const DGTree* list, const DGTree*& single)
    {
        if (!list)
            return {};
        if (list->kind() == DGTreeClass::Kind::Sequence) {
            const auto* sequence = static_cast<const DGSequence*>(list);
            return Elements(sequence->begin(), sequence->end());
        }
        single = list;
        return Elements(&single, 1);
    }

    // The sub-patterns of a binding with a name read in place; empty for
    // others (a nameless binding matches placeholders without them).
    static Elements bindingPatterns(const DGNode* binding, const DGTree*& single)
    {
        const DGPatternVocabulary& v = dgVocabulary();
        const DGTree* name = binding->child(v.name);
        if (!name || !name->asString())
            return {};
        return elements(binding->child(v.patterns), single);
    }

    // The forms an operand matching the pattern can take (one of them);
    // NO when the pattern sets none worth testing.
    bool operandAccepts(const DGTree* pattern, std::vector<Accept>& out, int depth) const
    {
        if (!pattern || depth > maximumDepth)
            return false;
        const DGPatternVocabulary& v = dgVocabulary();
        switch (pattern->kind()) {
        case DGTreeClass::Kind::Meta: {
            const DGTreeClass* represented = pattern->asMeta()->representedClass();
            // A class with a kind of its own has subclasses of that kind only
            // (Tree and Leaf, whose subclasses differ, are Abstract).
            out.push_back({Accept::Kind::KindOfClass,
                           represented ? represented->kind() : DGTreeClass::Kind::Abstract, represented, nullptr});
            return true;
        }
        case DGTreeClass::Kind::Number:
            out.push_back({Accept::Kind::Number, DGTreeClass::Kind::Number, nullptr, pattern,
                           static_cast<const DGNumber*>(pattern)->value()});
            return true;
        case DGTreeClass::Kind::Null:
        case DGTreeClass::Kind::Boolean:
        case DGTreeClass::Kind::String:
        case DGTreeClass::Kind::Data:
            out.push_back({Accept::Kind::Leaf, pattern->kind(), nullptr, pattern});
            return true;
        case DGTreeClass::Kind::Node:
            break;
        default:
            return false;
        }
        const auto* node = static_cast<const DGNode*>(pattern);
        const DGTreeClass* c = node->treeClass();
        if (c == v.plainNode) {
            out.push_back({Accept::Kind::Node, DGTreeClass::Kind::Node, nullptr, nullptr});
            return true;
        }
        if (c == v.unaryMinus) {
            out.push_back({Accept::Kind::NegativeNumberOrClass, DGTreeClass::Kind::Abstract, c, nullptr});
            return true;
        }
        if (!isReserved(v, c)) {
            out.push_back({Accept::Kind::ExactClass, DGTreeClass::Kind::Node, c, nullptr});
            return true;
        }
        const DGTree* single = nullptr;
        if (c == v.either) {
            // Every option must give its forms: one without lets anything through.
            const Elements subpatterns = elements(node->child(v.options), single);
            if (subpatterns.empty())
                return false;
            const std::size_t start = out.size();
            for (const DGTree* option : subpatterns) {
                if (!operandAccepts(option, out, depth + 1)) {
                    out.resize(start);
                    return false;
                }
            }
            return true;
        }
        if (c == v.binding) {
            // Every sub-pattern must match: the first with forms is a condition.
            for (const DGTree* sub : bindingPatterns(node, single)) {
                if (operandAccepts(sub, out, depth + 1))
                    return true;
            }
        }
        return false;
    }

    // Adds the shapes of a node the pattern can match; NO when the pattern
    // gives none (the guard must then let every tree through).
    bool addShapes(DGPatternGuard& guard, const DGTree* pattern, int depth) const
    {
        if (!pattern || pattern->kind() != DGTreeClass::Kind::Node || depth > maximumDepth)
            return false;
        const DGPatternVocabulary& v = dgVocabulary();
        const auto* node = static_cast<const DGNode*>(pattern);
        const DGTreeClass* c = node->treeClass();
        const DGTree* single = nullptr;
        if (c == v.either) {
            const Elements subpatterns = elements(node->child(v.options), single);
            if (subpatterns.empty())
                return false;
            for (const DGTree* option : subpatterns) {
                if (!addShapes(guard, option, depth + 1))
                    return false;
            }
            return true;
        }
        if (c == v.binding) {
            for (const DGTree* sub : bindingPatterns(node, single)) {
                DGPatternGuard one;
                if (addShapes(one, sub, depth + 1)) {
                    append(guard, one);
                    return true;
                }
            }
            return false;
        }
        // A UnaryMinus pattern matches a node as any node pattern does (a
        // negative number, not a node, is let through by mayMatch).
        if (isReserved(v, c))
            return false;
        DGPatternGuard::Shape shape;
        shape.nodeClass = c == v.plainNode ? nullptr : c;
        shape.firstOperand = std::uint32_t(guard.m_operands.size());
        for (const DGNode::Pair& pair : *node) {
            DGPatternGuard::Operand operand;
            operand.key = pair.key;
            operand.firstAccept = std::uint32_t(guard.m_accepts.size());
            if (!operandAccepts(pair.child, guard.m_accepts, depth + 1)) {
                guard.m_accepts.resize(operand.firstAccept);
                continue;
            }
            operand.acceptCount = std::uint32_t(guard.m_accepts.size()) - operand.firstAccept;
            guard.m_operands.push_back(operand);
        }
        shape.operandCount = std::uint32_t(guard.m_operands.size()) - shape.firstOperand;
        guard.m_shapes.push_back(shape);
        return true;
    }

    static void append(DGPatternGuard& guard, const DGPatternGuard& other)
    {
        const auto operandBase = std::uint32_t(guard.m_operands.size());
        const auto acceptBase = std::uint32_t(guard.m_accepts.size());
        for (DGPatternGuard::Shape shape : other.m_shapes) {
            shape.firstOperand += operandBase;
            guard.m_shapes.push_back(shape);
        }
        for (DGPatternGuard::Operand operand : other.m_operands) {
            operand.firstAccept += acceptBase;
            guard.m_operands.push_back(operand);
        }
        guard.m_accepts.insert(guard.m_accepts.end(), other.m_accepts.begin(), other.m_accepts.end());
    }
};

DGPatternGuard DGPatternGuard::forPattern(const DGTree* pattern)
{
    // Worked out in lists the thread keeps (every rule of a module makes
    // one guard), then copied as far as the inline test does not cover it.
    thread_local DGPatternGuard scratch;
    scratch.m_shapes.clear();
    scratch.m_operands.clear();
    scratch.m_accepts.clear();
    DGPatternGuard guard;
    if (!DGPatternGuardBuilder().addShapes(scratch, pattern, 0) || scratch.m_operands.empty()) {
        // No condition, or only the node classes, which the rewriter files
        // its rules by already: nothing worth a test.
        return guard;
    }
    const Shape& shape = scratch.m_shapes.front();
    bool covered = false;
    if (scratch.m_shapes.size() == 1 && shape.operandCount > 0) {
        const Operand& first = scratch.m_operands[shape.firstOperand];
        if (first.acceptCount == 1) {
            guard.m_quickKey = first.key;
            guard.m_quickClass = shape.nodeClass;
            guard.m_quickAccept = scratch.m_accepts[first.firstAccept];
            covered = shape.operandCount == 1;
            const Operand* second = shape.operandCount > 1 ? &scratch.m_operands[shape.firstOperand + 1] : nullptr;
            if (second && second->acceptCount == 1) {
                guard.m_secondQuickKey = second->key;
                guard.m_secondQuickAccept = scratch.m_accepts[second->firstAccept];
                covered = shape.operandCount == 2;
            }
        }
    }
    guard.m_quickIsPartial = !covered && guard.m_quickKey;
    if (!covered) {
        guard.m_shapes = scratch.m_shapes;
        guard.m_operands = scratch.m_operands;
        guard.m_accepts = scratch.m_accepts;
    }
    return guard;
}

bool DGPatternGuard::mayMatchShapes(const DGTree* tree) const
{
    // Only nodes are judged: a UnaryMinus pattern also matches numbers.
    if (!tree || tree->kind() != DGTreeClass::Kind::Node)
        return true;
    const auto* node = static_cast<const DGNode*>(tree);
    const DGTreeClass* nodeClass = node->treeClass();
    const Operand* const operands = m_operands.data();
    const Accept* const forms = m_accepts.data();
    for (const Shape& shape : m_shapes) {
        if (shape.nodeClass && shape.nodeClass != nodeClass)
            continue;
        const Operand* operand = operands + shape.firstOperand;
        const Operand* const lastOperand = operand + shape.operandCount;
        for (; operand != lastOperand; ++operand) {
            const DGTree* child = node->child(operand->key);
            if (!child)
                break; // every accepted form is a tree
            const Accept* accept = forms + operand->firstAccept;
            const Accept* const lastAccept = accept + operand->acceptCount;
            while (accept != lastAccept && !accepts(*accept, child))
                ++accept;
            if (accept == lastAccept)
                break;
        }
        if (operand == lastOperand)
            return true;
    }
    return false;
}

bool DGPattern_matchesTree_bindings_(const DGTree* pattern, const DGTree* tree, DGRuleBindingsPtr* bindings)
{
    return dgMatch(dgVocabulary(), pattern, tree, bindings);
}

bool DGPattern::matches(const DGTree* pattern, const DGTree* tree)
{
    DGRuleBindingsPtr own;
    const bool matched = DGPattern_matchesTree_bindings_(pattern, tree, &own);
    DGRuleBindings::recycle(own);
    return matched;
}

const DGTree* DGPatternAny()
{
    static const DGTree* const any = DGTree::keepForever(DGNode::create(DGTreeClass::PatternAny()));
    return any;
}

const DGTree* DGPatternNone()
{
    static const DGTree* const none = DGTree::keepForever(DGNode::create(DGTreeClass::PatternNone()));
    return none;
}

const DGTree* DGPatternOptional()
{
    static const DGTree* const optional = DGTree::keepForever(DGNode::create(DGTreeClass::PatternOptional()));
    return optional;
}

bool DGTreeIsEmpty(const DGTree* tree)
{
    if (!tree)
        return true;
    if (tree->kind() != DGTreeClass::Kind::Sequence)
        return false;
    // Nested sequences without recursion: every element must be empty. The
    // sequences still to look into wait on this frame while they are few
    // (the usual case: the first tree that is no sequence ends the search).
    constexpr std::size_t onFrame = 32;
    const DGSequence* waiting[onFrame];
    std::size_t waitingCount = 0;
    std::vector<const DGSequence*> more;
    waiting[waitingCount++] = static_cast<const DGSequence*>(tree);
    while (waitingCount > 0 || !more.empty()) {
        const DGSequence* sequence;
        if (!more.empty()) {
            sequence = more.back();
            more.pop_back();
        } else {
            sequence = waiting[--waitingCount];
        }
        for (const DGTree* element : *sequence) {
            if (element->kind() != DGTreeClass::Kind::Sequence)
                return false;
            if (waitingCount < onFrame)
                waiting[waitingCount++] = static_cast<const DGSequence*>(element);
            else
                more.push_back(static_cast<const DGSequence*>(element));
        }
    }
    return true;
}

namespace {

// The one text of each binding name, kept for the process (the names of the
// rule files and modules: a few thousand short strings), handed out as a
// view of it (QString::fromRawData, as a QStringLiteral is): copies of a
// name into binding tables and placeholders then share the text without
// counting references, an atomic operation per copy and per release.
QString dgInternedBindingName(const QString& name)
{
    static std::mutex mutex;
    // Never freed: trees kept for the process hold views of these texts.
    static auto* const names = new QSet<QString>;
    // Names made from other texts than the rules' (none today) stop being
    // kept past this many: they are then compared by their characters.
    constexpr qsizetype limit = 65536;
    std::lock_guard lock(mutex);
    auto it = names->constFind(name);
    if (it == names->constEnd()) {
        if (names->size() >= limit)
            return name;
        it = names->insert(QString(name.constData(), name.size())); // a text of its own
    }
    return QString::fromRawData(it->constData(), it->size());
}

} // namespace

DGRef<DGNode> DGPattern::bindingNamed(const QString& name, const QList<DGTreeRef>& patterns)
{
    const DGPatternVocabulary& v = dgVocabulary();
    const DGTreeRef list = patterns.isEmpty() ? DGSequence::createWithChildren({DGTreeRef::retain(DGPatternAny())})
                                              : DGSequence::createWithChildren(patterns);
    return DGNode::createWithChildren(v.binding, {{v.name, DGString::createWithString(dgInternedBindingName(name))},
                                                  {v.patterns, list}});
}

DGRef<DGNode> DGPattern::patternMatchingOneOfPatterns(const QList<DGTreeRef>& options)
{
    const DGPatternVocabulary& v = dgVocabulary();
    return DGNode::createWithChildren(v.either, {{v.options, DGSequence::createWithChildren(options)}});
}

DGRef<DGNode> DGPattern::patternMatchingAnythingExcept(DGTreeRef pattern)
{
    const DGPatternVocabulary& v = dgVocabulary();
    return DGNode::createWithChildren(v.except, {{v.pattern, DGConvertToTree(std::move(pattern))}});
}

DGRef<DGNode> DGPattern::patternMatchingTreeThatContains(DGTreeRef pattern, std::uint64_t minimumOccurences)
{
    const DGPatternVocabulary& v = dgVocabulary();
    return DGNode::createWithChildren(v.contains, {{v.pattern, DGConvertToTree(std::move(pattern))},
                                                   {v.count, DGNumberWithUnsigned(minimumOccurences)}});
}

// ---- the finder's search ----------------------------------------------------------

namespace {

// The node classes a find must have (none: any tree may match), worked out
// once per search so that the walk tests a tree's class before matching it.
struct DGFinderClasses {
    const DGTreeClass* classes[8];
    std::size_t count = 0;
    bool restricted = false;
    // The classes' bits (DGTree::classBits): a subtree with none of them
    // holds no find.
    std::uint64_t bits = ~std::uint64_t(0);

    bool admits(const DGTree* tree) const
    {
        if (!restricted)
            return true;
        if (tree->kind() != DGTreeClass::Kind::Node)
            return false;
        const DGTreeClass* c = tree->treeClass();
        for (std::size_t i = 0; i < count; ++i) {
            if (classes[i] == c)
                return true;
        }
        return false;
    }
};

void dgFinderCollect(const DGPatternVocabulary& v, const DGFinderClasses& classes, std::vector<DGFind>& results,
                     const DGTree* pattern, const DGTree* tree, DGFind* path, std::size_t limit)
{
    if (!DGStackHasRoom("DGFinderCollect"))
        return;
    if (classes.admits(tree) && dgMatch(v, pattern, tree, nullptr))
        results.push_back(path ? *path : DGFind{DGTreeRef::retain(tree)});
    if (results.size() >= limit)
        return;
    auto visit = [&](const DGTree* child) {
        // A subtree without the classes holds no find (a leaf has none).
        if (!(child->classBits() & classes.bits))
            return true;
        if (path)
            path->push_back(DGTreeRef::retain(child));
        dgFinderCollect(v, classes, results, pattern, child, path, limit);
        if (path)
            path->pop_back();
        return results.size() < limit;
    };
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(tree)) {
            if (!visit(element))
                return;
        }
    } else if (tree->kind() == DGTreeClass::Kind::Node) {
        for (const DGNode::Pair& pair : *static_cast<const DGNode*>(tree)) {
            if (!visit(pair.child))
                return;
        }
    }
}

} // namespace

void DGFinderCollect(std::vector<DGFind>& results, const DGTree* pattern, const DGTree* tree, DGFind* path,
                     std::size_t limit)
{
    if (!tree)
        return;
    const DGPatternVocabulary& v = dgVocabulary();
    DGFinderClasses classes;
    classes.restricted = dgRequiredTopTypes(v, pattern, classes.classes, classes.count, 8, 0);
    if (classes.restricted) {
        classes.bits = 0;
        for (std::size_t i = 0; i < classes.count; ++i)
            classes.bits |= DGTree::classBit(classes.classes[i]);
    }
    dgFinderCollect(v, classes, results, pattern, tree, path, limit);
}
