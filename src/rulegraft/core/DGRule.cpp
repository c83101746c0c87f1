/*
 * Turns patterns and replacement templates into rules whose handlers produce the new tree at match
 * time. Building a rule does the work that can be done once: it converts templates, reads
 * placeholder names and picks the rule kind. The handler captures these and, when called, works on
 * the bindings of that match; the list handlers rebind a name and then expand a template through
 * expandBindings. List templates are plain nodes made by the functions at the end and taken apart
 * again by matchReplace, both sides using the keys of dgRuleKeys. The guard and the input classes
 * worked out here narrow down where a rule is tried.
 */
#include "rulegraft/core/DGRule.h"

#include "rulegraft/core/DGRewriter.h"

namespace {

// The child keys shared by the code that builds list templates and the code that reads them back;
// a key changed on one side alone would make matchReplace miss that child.
struct DGRuleKeys {
    DGKey name{"name"}, each{"each"}, each1{"each1"}, each2{"each2"}, wrap{"wrap"}, zip{"zip"}, join{"join"},
        replace{"replace"}, options{"options"};
};

// Built at the first call, not at program start, so rules made during static initialization
// elsewhere find the keys ready. The language makes the first call safe against concurrent ones.
const DGRuleKeys& dgRuleKeys()
{
    static const DGRuleKeys keys;
    return keys;
}

// The name of a binding node ("" when it has none).
QString dgBindingName(const DGTree* binding)
{
    // A null binding, a tree that is not a node, a missing name child and a name without a string
    // all end in the same empty result, so callers need no checks of their own.
    const DGNode* node = binding ? binding->asNode() : nullptr;
    const DGTree* name = node ? node->child(dgRuleKeys().name) : nullptr;
    return name ? name->string().value_or(QStringLiteral("")) : QStringLiteral("");
}

// The bound tree as a sequence: none when unbound.
DGRef<DGSequence> dgBoundSequence(const DGRuleBindingsPtr& bindings, const QString& name)
{
    // The result holds its own reference, so the list handlers can overwrite the binding of this
    // name while still reading the sequence. A non-null result also proves that the table exists,
    // which they rely on before inserting.
    const DGTree* bound = bindings ? bindings->value(name) : nullptr;
    return bound ? bound->asSequence() : DGRef<DGSequence>();
}

// The identity test settles the usual case without a comparison; isEqual also accepts a separately
// built node equal to the marker. Null is not a discard.
bool dgIsDiscard(const DGTree* tree) { return tree && (tree == DGDiscard() || tree->isEqual(DGDiscard())); }

// Only logs: the callers carry on with the missing replacement, which DGConvertToTree then turns
// into a leaf.
void dgLogMissingReplacement()
{
    DGLogAssertionFailure(u"DGRule::matchReplace", QStringLiteral("To discard, use DGDiscard."));
}

} // namespace

const DGTree* DGDiscard()
{
    // Callers get a plain pointer without ownership, so the node has to outlive every rule and
    // tree that refers to it.
    static const DGTree* const discard = DGTree::keepForever(DGNode::create(DGTreeClass::RuleDiscard()));
    return discard;
}

// Moves the guard state from 0 to 1 to 2, with a single thread doing the work. NO means another
// thread is still at it; mayMatch then answers YES, which costs a needless match attempt but never
// loses a match.
bool DGRule::prepareGuard() const
{
    std::uint8_t state = 0;
    // On failure the exchange puts the current value into `state`, so a thread that comes just
    // after the guard was finished reads 2 and may use it at once. The acquire order holds for
    // that failed read too.
    if (!m_guardState.compare_exchange_strong(state, 1, std::memory_order_acquire))
        return state == guardReady;
    m_guard = DGPatternGuard::forPattern(m_pattern.get());
    // The release store must follow the write of m_guard: a thread that reads guardReady with
    // acquire then sees the complete guard.
    m_guardState.store(guardReady, std::memory_order_release);
    return true;
}

// Uses new because the kinds inherit the protected constructor of DGRule, which this member may
// call and std::make_shared may not. Handing the object straight to a shared_ptr is also what
// makes shared_from_this work in debug, notify and label.
template <class Kind>
DGRulePtr DGRule::make(DGTreeRef pattern, DGRuleHandler handler)
{
    return DGRulePtr(new Kind(std::move(pattern), std::move(handler)));
}

DGRulePtr DGRule::debug()
{
    m_debugging = true;
    return shared_from_this();
}

DGRulePtr DGRule::notify()
{
    m_notifying = true;
    return shared_from_this();
}

DGRulePtr DGRule::label(const QString& text)
{
    // The text reaches only statistics already attached; setStats does not pass on a label given
    // earlier.
    m_label = text;
    if (m_stats)
        m_stats->setLabel(text);
    return shared_from_this();
}

QString DGRule::description() const
{
    // All three values go into one arg call, so a label that itself contains something like %1 is
    // shown as it is and not filled in again.
    return QStringLiteral("<%1: 0x%2; %3>")
        .arg(QString::fromLatin1(className()), QString::number(quintptr(this), 16),
             m_stats ? m_stats->label() : QStringLiteral("(null)"));
}

namespace {

// The node classes every tree a pattern matches has exactly, where it says
// so plainly: a node pattern of a type; an alternative whose options all
// say so; a named binding with a sub-pattern that says so (it matches only
// what all its sub-patterns match). None otherwise.
std::optional<QList<const DGTreeClass*>> dgExactNodeClasses(const DGTree* pattern, int depth)
{
    // The depth starts at 0, so nine nested levels are looked at before giving up. Giving up is
    // harmless: no answer means any class, and the rule is merely tried more often.
    if (!pattern || depth > 8 || pattern->kind() != DGTreeClass::Kind::Node)
        return std::nullopt;
    const DGTreeClass* c = pattern->treeClass();
    const DGNode* node = pattern->asNode();
    if (c == DGTreeClass::PatternEither()) {
        const DGTree* options = node->child(dgRuleKeys().options);
        if (!options)
            return std::nullopt;
        const DGRef<DGSequence> list = options->asSequence();
        if (list->isEmpty())
            return std::nullopt;
        QList<const DGTreeClass*> classes;
        for (const DGTree* option : *list) {
            const std::optional<QList<const DGTreeClass*>> one = dgExactNodeClasses(option, depth + 1);
            // One option without a plain answer spoils the whole alternative, since leaving its
            // classes out would keep the rule from trees that option matches.
            if (!one)
                return std::nullopt;
            classes.append(*one);
        }
        return classes;
    }
    if (c == DGTreeClass::PatternBinding()) {
        const DGTree* name = node->child(dgRuleKeys().name);
        const DGTree* patterns = node->child(DGKey("patterns"));
        if (!name || !name->asString() || !patterns)
            return std::nullopt;
        for (const DGTree* sub : *patterns->asSequence()) {
            // The first sub-pattern with an answer is enough, as the others can only narrow the
            // match further. For the sub-patterns (any, node of class X) the first gives nothing
            // and is passed over, and the result is X.
            if (std::optional<QList<const DGTreeClass*>> classes = dgExactNodeClasses(sub, depth + 1))
                return classes;
        }
        return std::nullopt;
    }
    // These classes do not promise that a matched tree has exactly the pattern's own class, so
    // they must not be given as an answer. Alternatives and bindings were dealt with above.
    if (c == DGTreeClass::Node() || c == DGTreeClass::PatternAny() || c == DGTreeClass::PatternNone()
        || c == DGTreeClass::PatternOptional() || c == DGTreeClass::PatternExcept() || c == DGTreeClass::PatternContains()
        || c == DGTreeClass::UnaryMinus() || !c->isNodeClass())
        return std::nullopt;
    return QList<const DGTreeClass*>{c};
}

} // namespace

// Tells a missing value, meaning any class, from a list, meaning just the classes in it. An
// alternative without options gives an empty list, which is not the same as a missing value.
std::optional<QList<const DGTreeClass*>> DGRule::inputClassesFromPattern(const DGTree* pattern)
{
    if (!pattern)
        return std::nullopt;
    // A meta tree stands for the class it represents, so that class decides, not the class of the
    // meta tree itself.
    const DGMeta* meta = pattern->asMeta();
    const DGTreeClass* considered = meta && meta->representedClass() ? meta->representedClass() : pattern->treeClass();
    // A named binding at the top is tried only on the classes its
    // sub-pattern names, when it names them plainly.
    if (considered == DGTreeClass::PatternBinding())
        return dgExactNodeClasses(pattern, 0);
    if (considered == DGTreeClass::PatternAny())
        return std::nullopt;
    if (considered == DGTreeClass::PatternEither()) {
        QList<const DGTreeClass*> classes;
        const DGTree* options = pattern->asNode()->child(dgRuleKeys().options);
        const DGRef<DGSequence> list = options ? options->asSequence() : DGSequence::create();
        for (const DGTree* option : *list) {
            const std::optional<QList<const DGTreeClass*>> one = inputClassesFromPattern(option);
            // Each option has to come down to exactly one class. Options X and Y give the list X,
            // Y; options X and a nested alternative of Y and Z give no answer, because the nested
            // one returns two classes.
            if (!one || one->size() != 1)
                return std::nullopt;
            classes.append(one->first());
        }
        return classes;
    }
    return QList<const DGTreeClass*>{considered};
}

// ---- constructors ----------------------------------------------------------------------

DGRulePtr DGRule::matchWithBlock(DGTreeRef pattern, DGRuleHandler block)
{
    return make<DGCustomRule>(std::move(pattern), std::move(block));
}

DGRulePtr DGRule::matchReplace(DGTreeRef pattern, DGTreeRef replacement)
{
    if (!replacement)
        dgLogMissingReplacement();
    // Tested before the conversion and the template kinds, so the marker becomes a rule that
    // removes the tree and is never inserted as a node.
    if (dgIsDiscard(replacement))
        return discard(std::move(pattern));
    const DGTreeRef converted = DGConvertToTree(std::move(replacement));
    const DGRuleKeys& k = dgRuleKeys();
    if (const DGNode* node = converted->asNode()) {
        const DGTreeClass* c = node->treeClass();
        // The plain node pointers are borrowed from `converted`. That is enough because the list
        // constructors read only the name from them before they return, while the templates are
        // passed on as references of their own.
        auto asNode = [&](DGKey key) { return node->child(key) ? node->child(key)->asNode() : nullptr; };
        auto child = [&](DGKey key) { return DGTreeRef::retain(node->child(key)); };
        if (c == DGTreeClass::RuleEachWrap())
            return matchEachWrapReplace(std::move(pattern), asNode(k.each), child(k.wrap), child(k.replace));
        if (c == DGTreeClass::RuleEachZip())
            return matchEachEachZipReplace(std::move(pattern), asNode(k.each1), asNode(k.each2), child(k.zip),
                                           child(k.replace));
        if (c == DGTreeClass::RuleEachJoin())
            return matchEachJoinReplace(std::move(pattern), asNode(k.each), child(k.join), child(k.replace));
    }
    // Always the same object: the rewriter expands its placeholders.
    return make<DGReplaceRule>(std::move(pattern),
                               [converted](const DGTree*, DGRuleBindingsPtr&) { return converted; });
}

DGRulePtr DGRule::matchCheckReplace(DGTreeRef pattern, DGRuleCheck check, DGTreeRef replacement)
{
    if (!check)
        return matchReplace(std::move(pattern), std::move(replacement));
    if (!replacement)
        dgLogMissingReplacement();
    if (dgIsDiscard(replacement))
        return discardCheck(std::move(pattern), std::move(check));
    const DGTreeRef converted = DGConvertToTree(std::move(replacement));
    return make<DGCheckAndReplaceRule>(
        std::move(pattern), [check = std::move(check), converted](const DGTree* tree, DGRuleBindingsPtr& bindings) {
            // Giving back the matched tree itself is how a handler says "no change"; the rewriter
            // compares by identity, so an equal copy would count as a change.
            return check(tree, bindings) ? converted : DGTreeRef::retain(tree);
        });
}

DGRulePtr DGRule::matchRewriteUsingRules(DGTreeRef pattern, DGTreeRef binding, DGRuleList rules)
{
    // The name is read while the rule is built, so the handler keeps the string and not the
    // binding node.
    const DGNode* node = binding ? binding->asNode() : nullptr;
    const DGTree* nameTree = node ? node->child(dgRuleKeys().name) : nullptr;
    const std::optional<QString> name = nameTree ? nameTree->string() : std::nullopt;
    return make<DGSubrewriteRule>(
        std::move(pattern), [name, rules = std::move(rules)](const DGTree* tree, DGRuleBindingsPtr& bindings) {
            // With a name, the rewritten bound tree takes the place of the whole matched tree,
            // even when the inner rules change nothing in it. Without one, an unchanged result is
            // the matched tree itself and counts as no change.
            const DGTree* target = tree;
            if (name) {
                target = bindings ? bindings->value(*name) : nullptr;
                if (!target)
                    return DGTreeRef();
            }
            // Made anew for each match because a rewriter's outer bindings are fixed when it is
            // constructed, and here they are those of the current match.
            const std::shared_ptr<DGRewriter> rewriter = DGRewriter::rewriterWithRules(rules, bindings);
            return rewriter->transformTree(target);
        });
}

DGRulePtr DGRule::matchEachWrapReplace(DGTreeRef pattern, const DGNode* each, DGTreeRef wrap, DGTreeRef replace)
{
    const QString name = dgBindingName(each);
    wrap = DGConvertToTree(std::move(wrap));
    replace = DGConvertToTree(std::move(replace));
    return make<DGEachWrapRule>(std::move(pattern), [name, wrap, replace](const DGTree*, DGRuleBindingsPtr& bindings) {
        const DGRef<DGSequence> elements = dgBoundSequence(bindings, name);
        // An unbound name or an empty sequence leaves the table alone, and `replace` is expanded
        // with what is there. Past this test `bindings` cannot be null.
        if (elements && !elements->isEmpty()) {
            const DGTreeRef wrapped = DGSequence::createWithCount(elements->count(), [&](std::size_t i) {
                // The name stands for one element at a time, so it has to be bound before `wrap`
                // is expanded. With elements a and b and a wrap of f(x), where x is the name, the
                // rounds give f(a) and f(b).
                bindings->insert(name, DGTreeRef::retain(elements->at(std::int64_t(i))));
                return expandBindings(bindings, wrap);
            });
            // The name still holds a single element after the loop; this puts the whole wrapped
            // sequence there before `replace` is expanded.
            bindings->insert(name, wrapped);
        }
        return expandBindings(bindings, replace);
    });
}

DGRulePtr DGRule::matchEachEachZipReplace(DGTreeRef pattern, const DGNode* each1, const DGNode* each2, DGTreeRef zip,
                                          DGTreeRef replace)
{
    const QString first = dgBindingName(each1);
    const QString second = dgBindingName(each2);
    zip = DGConvertToTree(std::move(zip));
    replace = DGConvertToTree(std::move(replace));
    return make<DGEachZipRule>(
        std::move(pattern), [first, second, zip, replace](const DGTree*, DGRuleBindingsPtr& bindings) {
            const DGRef<DGSequence> one = dgBoundSequence(bindings, first);
            const DGRef<DGSequence> two = dgBoundSequence(bindings, second);
            const std::size_t count = one ? one->count() : 0;
            const std::size_t otherCount = two ? two->count() : 0;
            // Unequal counts are logged but do not stop the rule; the first sequence sets the
            // number of rounds, and surplus elements of the second are not used.
            if (count != otherCount)
                DGLogAssertionFailure(u"DGEachZipRule", QStringLiteral("Zipped sequences have to have the same count"));
            if (count > 0) {
                const DGTreeRef zipped = DGSequence::createWithCount(count, [&](std::size_t i) {
                    bindings->insert(first, DGTreeRef::retain(one->at(std::int64_t(i))));
                    // When the second sequence is shorter, its name is removed from the table, or
                    // the element of the round before would be used again. With counts 3 and 2,
                    // the third round expands `zip` with the first name only.
                    if (i < otherCount)
                        bindings->insert(second, DGTreeRef::retain(two->at(std::int64_t(i))));
                    else
                        bindings->remove(second);
                    return expandBindings(bindings, zip);
                });
                // Both names get the zipped sequence, so `replace` may place it through either
                // one; a template using both places it twice.
                bindings->insert(first, zipped);
                bindings->insert(second, zipped);
            }
            return expandBindings(bindings, replace);
        });
}

DGRulePtr DGRule::matchEachJoinReplace(DGTreeRef pattern, const DGNode* each, DGTreeRef join, DGTreeRef replace)
{
    const QString name = dgBindingName(each);
    join = DGConvertToTree(std::move(join));
    replace = DGConvertToTree(std::move(replace));
    return make<DGEachJoinRule>(std::move(pattern), [name, join, replace](const DGTree*, DGRuleBindingsPtr& bindings) {
        const DGRef<DGSequence> elements = dgBoundSequence(bindings, name);
        // The test for empty also protects the count below, where 2 * 0 - 1 would wrap around to a
        // huge unsigned number.
        if (elements && !elements->isEmpty()) {
            // Even positions take the elements and odd ones the separator. Three elements give 5
            // positions: a, join, b, join, c, with i / 2 picking 0, 1 and 2. A single element
            // gives 1 position and no separator. Unlike `wrap` and `zip`, `join` is put in as it
            // stands, the same object every time, and is not expanded per element.
            const DGTreeRef joined = DGSequence::createWithCount(2 * elements->count() - 1, [&](std::size_t i) {
                return i % 2 ? join : DGTreeRef::retain(elements->at(std::int64_t(i / 2)));
            });
            bindings->insert(name, joined);
        }
        return expandBindings(bindings, replace);
    });
}

DGRulePtr DGRule::matchMapDefault(DGTreeRef pattern, DGRuleMap map, DGTreeRef defaultReplacement)
{
    // A binding key's name is read once, here.
    struct Entry {
        DGTreeRef key;
        DGTreeRef value;
        bool isBinding;
        QString name;
    };
    std::vector<Entry> entries;
    entries.reserve(map.size());
    for (auto& [key, value] : map) {
        // Has to be worked out, like the name, before the key is moved into the entry below.
        const bool isBinding = key && key->treeClass() == DGTreeClass::PatternBinding();
        QString name = isBinding ? dgBindingName(key) : QString();
        entries.push_back({std::move(key), DGConvertToTree(std::move(value)), isBinding, std::move(name)});
    }
    const DGTreeRef fallback = DGConvertToTree(std::move(defaultReplacement));
    return make<DGMapRule>(std::move(pattern),
                           [entries = std::move(entries), fallback](const DGTree* tree, DGRuleBindingsPtr& bindings) {
                               // The order of the map decides: the first key that matches wins, so
                               // a general key placed early hides the ones after it.
                               for (const Entry& entry : entries) {
                                   const DGTree* candidate = tree;
                                   if (entry.isBinding)
                                       candidate = bindings ? bindings->value(entry.name) : nullptr;
                                   // Matches into the table of the rule's own match, so
                                   // placeholders bound by the key are there when the rewriter
                                   // expands the value, which is returned as a template.
                                   if (DGPattern_matchesTree_bindings_(entry.key, candidate, &bindings))
                                       return entry.value;
                               }
                               return fallback;
                           });
}

DGRulePtr DGRule::discard(DGTreeRef pattern)
{
    return make<DGDiscardRule>(std::move(pattern), [](const DGTree*, DGRuleBindingsPtr&) { return DGTreeRef(); });
}

DGRulePtr DGRule::discardCheck(DGTreeRef pattern, DGRuleCheck check)
{
    // Without a check this rule never removes anything, whereas matchCheckReplace without one
    // replaces every match.
    return make<DGCheckAndDiscardRule>(std::move(pattern),
                                       [check = std::move(check)](const DGTree* tree, DGRuleBindingsPtr& bindings) {
                                           return check && check(tree, bindings) ? DGTreeRef()
                                                                                 : DGTreeRef::retain(tree);
                                       });
}

DGTreeRef DGRule::expandBindings(const DGRuleBindingsPtr& bindings, const DGTree* templateTree)
{
    // One rewriter without rules serves all calls: with nothing to try, a step only fills in
    // placeholders. The table is passed with each call and not stored, so calls with different
    // tables can share it.
    static const std::shared_ptr<DGRewriter> expander = DGRewriter::rewriterWithRules({});
    // Takes the single step and not transformTree, which would start a run with limits of its own
    // for every small template.
    return DGRewriterTransform(expander.get(), templateTree, bindings);
}

QStringList DGRule::bindingNamesInTree(const DGTree* tree)
{
    QStringList names;
    if (!tree)
        return names;
    const DGTreeRef binding = DGNode::create(DGTreeClass::PatternBinding()); // nameless: finds every binding
    // The finder is gone before the first round, but the vector holds references of its own to the
    // trees found.
    for (const DGTreeRef& found : DGFinder(DGTreeRef::retain(tree)).allTreesMatchingPattern(binding)) {
        const DGTree* nameTree = found->asNode()->child(dgRuleKeys().name);
        const std::optional<QString> name = nameTree ? nameTree->string() : std::nullopt;
        if (name && !names.contains(*name))
            names.append(*name);
    }
    return names;
}

// ---- list templates --------------------------------------------------------------------

DGRef<DGNode> DGNodeEachWrapReplace(DGTreeRef each, DGTreeRef wrap, DGTreeRef replace)
{
    // The node only carries the parts. It becomes a list rule when matchReplace finds it at the
    // top of a replacement; deeper in a template it is not recognized there.
    const DGRuleKeys& k = dgRuleKeys();
    return DGNode::createWithChildren(DGTreeClass::RuleEachWrap(), {{k.each, DGConvertToTree(std::move(each))},
                                                                    {k.wrap, DGConvertToTree(std::move(wrap))},
                                                                    {k.replace, DGConvertToTree(std::move(replace))}});
}

// The order of the two bindings matters: `each1` becomes the first name in the zip handler, whose
// sequence sets the length of the result.
DGRef<DGNode> DGNodeEachEachZipReplace(DGTreeRef each1, DGTreeRef each2, DGTreeRef zip, DGTreeRef replace)
{
    const DGRuleKeys& k = dgRuleKeys();
    return DGNode::createWithChildren(DGTreeClass::RuleEachZip(), {{k.each1, DGConvertToTree(std::move(each1))},
                                                                   {k.each2, DGConvertToTree(std::move(each2))},
                                                                   {k.zip, DGConvertToTree(std::move(zip))},
                                                                   {k.replace, DGConvertToTree(std::move(replace))}});
}

DGRef<DGNode> DGNodeEachJoinReplace(DGTreeRef each, DGTreeRef join, DGTreeRef replace)
{
    const DGRuleKeys& k = dgRuleKeys();
    return DGNode::createWithChildren(DGTreeClass::RuleEachJoin(), {{k.each, DGConvertToTree(std::move(each))},
                                                                    {k.join, DGConvertToTree(std::move(join))},
                                                                    {k.replace, DGConvertToTree(std::move(replace))}});
}
