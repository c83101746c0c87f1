#include "rulegraft/DGModule.h"

#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGLog.h"
#include "rulegraft/core/DGPattern.h"
#include "rulegraft/core/DGRewriter.h"

#include "platform/Assert.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <unordered_map>

#include <mutex>

namespace {

// The registry: written while modules register (before the first module set
// is made), read afterwards; the lock keeps a late registration (a test's)
// from racing a reader.
struct ModuleRegistry {
    std::mutex mutex;
    std::vector<DGModuleClass> classes;
};

ModuleRegistry& moduleRegistry()
{
    static ModuleRegistry registry;
    return registry;
}

void registerBuiltInModulesOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { DGModule::registerModuleList(DGBuiltInModuleList()); });
}

void addClass(const DGModuleClass& moduleClass)
{
    if (moduleClass.name == u"DGModule") {
        DGLogAssertionFailure(u"+[DGModule register]", QStringLiteral("Register subclasses, not superclass."));
        return;
    }
    ModuleRegistry& registry = moduleRegistry();
    std::unique_lock lock(registry.mutex);
    for (const DGModuleClass& existing : registry.classes) {
        if (existing.name == moduleClass.name) {
            lock.unlock();
            DGLogAssertionFailure(u"+[DGModule register]",
                                  QStringLiteral("Subclass %1 already registered.").arg(moduleClass.name));
            return;
        }
    }
    registry.classes.push_back(moduleClass);
}

const QString kOverrideMessage = QStringLiteral("Failed: This method should be overriden in subclass.");

} // namespace

QString DGModule::name() const
{
    DGLogAssertionFailure(u"-[DGModule name]", u"NO", kOverrideMessage);
    return QStringLiteral("Untitled");
}

bool DGModule::shouldLoad() const
{
    DGLogAssertionFailure(u"-[DGModule shouldLoad]", u"NO", kOverrideMessage);
    return false;
}

QString DGModule::status() const
{
    if (m_isLoaded)
        return QStringLiteral("Loaded");
    if (m_isLoading)
        return QStringLiteral("Loading\u2026");
    return QStringLiteral("Unused");
}

QString DGModule::description() const
{
    return QStringLiteral("<%1 0x%2: \u201c%3\u201d %4>")
        .arg(m_className.isEmpty() ? QStringLiteral("DGModule") : m_className)
        .arg(quintptr(this), 0, 16)
        .arg(name(), status());
}

void DGModule::privateLoad(DGPhaseRules& rules)
{
    if (m_isLoaded) {
        DGLogAssertionFailure(u"-[DGModule privateLoad:]", QStringLiteral("Module already loaded %1").arg(description()));
        m_isLoaded = false;
    }
    if (m_isLoading) {
        DGLogAssertionFailure(u"-[DGModule privateLoad:]", QStringLiteral("Module already loading %1").arg(description()));
        return;
    }
    m_isLoading = true;
    load(rules);
    m_isLoading = false;
    m_isLoaded = true;
}

void DGModule::load(DGPhaseRules& rules)
{
    addRulesToCollection(pruningRules(), rules.pruningRules);
    addRulesToCollection(buildRulesFromMap(pruningMap()), rules.pruningRules);
    addRulesToCollection(buildDiscardingRulesForList(pruningCleanup()), rules.pruningRules);
    addRulesToCollection(composingRules(), rules.composingRules);
    addRulesToCollection(buildRulesFromMap(composingMap()), rules.composingRules);
    addRulesToCollection(buildDiscardingRulesForList(composingCleanup()), rules.composingRules);
    addRulesToCollection(unparsingRules(), rules.unparsingRules);
    addRulesToCollection(buildRulesFromMap(unparsingMap()), rules.unparsingRules);
    addRulesToCollection(buildDiscardingRulesForList(unparsingCleanup()), rules.unparsingRules);
}

void DGModule::addRulesToCollection(const DGRuleList& rules, DGRuleList& collection)
{
    collection.append(rules);
}

DGRuleList DGModule::buildRulesFromMap(const DGModuleMap& map)
{
    DGRuleList rules;
    rules.reserve(qsizetype(map.size()));
    for (const auto& [pattern, value] : map) {
        if (const DGRuleMap* subMap = std::get_if<DGRuleMap>(&value))
            rules.append(buildRuleFromSubMap(*subMap, pattern));
        else
            rules.append(buildReplaceRule(pattern, std::get<DGTreeRef>(value)));
    }
    return rules;
}

namespace {

struct DGListTemplateKeys {
    DGKey each{"each"}, wrap{"wrap"}, join{"join"}, replace{"replace"}, name{"name"};
};

const DGListTemplateKeys& dgListKeys()
{
    static const DGListTemplateKeys keys;
    return keys;
}

// The name of a placeholder whose name is a plain string; none for any
// other tree and for a placeholder whose name is joined from parts.
const DGString* dgPlaceholderName(const DGTree* tree)
{
    if (!tree || tree->treeClass() != DGTreeClass::PatternBinding())
        return nullptr;
    const DGTree* name = tree->asNode()->child(dgListKeys().name);
    return name ? name->asString() : nullptr;
}

// Whether every placeholder in the tree has a plain name (`any`: whether
// there is a placeholder at all).
bool dgPlaceholdersArePlain(const DGTree* tree, bool& any)
{
    if (!tree)
        return true;
    if (tree->treeClass() == DGTreeClass::PatternBinding()) {
        any = true;
        return dgPlaceholderName(tree) != nullptr;
    }
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            if (!dgPlaceholdersArePlain(element, any))
                return false;
    } else if (const DGNode* node = tree->asNode()) {
        for (const DGNode::Pair& pair : *node)
            if (!dgPlaceholdersArePlain(pair.child, any))
                return false;
    }
    return true;
}

DGTreeRef dgPlaceholder(const QString& name)
{
    return DGNode::createWithChildren(DGTreeClass::PatternBinding(), {{dgListKeys().name, DGString::createWithString(name)}});
}

// The names of the placeholders a rule binds for trees it hands over, as
// many as one application binds at most. "#" never occurs in a rule's
// binding names (templates read it as the end of a name). The rewriter
// looks a placeholder up along the table, comparing lengths first: each
// name has a length of its own, and all are shared, so a look-up costs a
// comparison of lengths per entry and one of addresses.
constexpr std::size_t dgKeptTreesPerRule = 256;

const QString& dgKeptName(std::size_t index)
{
    // Views of texts kept for the process (as the rules' binding names are):
    // copied into tables and released without counting references.
    static const std::vector<QString> names = [] {
        static const QString* const hashes = new QString(qsizetype(dgKeptTreesPerRule), u'#');
        std::vector<QString> made;
        made.reserve(dgKeptTreesPerRule);
        for (std::size_t i = 0; i < dgKeptTreesPerRule; ++i)
            made.push_back(QString::fromRawData(hashes->constData(), qsizetype(i + 1)));
        return made;
    }();
    return names[index];
}

// The kept names' placeholders, made once and shared by every application.
const DGTree* dgKeptPlaceholder(std::size_t index)
{
    static const std::vector<const DGTree*> placeholders = [] {
        std::vector<const DGTree*> made;
        made.reserve(dgKeptTreesPerRule);
        for (std::size_t i = 0; i < dgKeptTreesPerRule; ++i)
            made.push_back(DGTree::keepForever(dgPlaceholder(dgKeptName(i))));
        return made;
    }();
    return placeholders[index];
}

// The kept names one application of a rule binds, in order, in the table of
// its match.
class DGKeptNames {
public:
    explicit DGKeptNames(DGRuleBindings& bindings) : m_bindings(bindings) {}

    // Binds the tree to the next kept name and answers its placeholder; none
    // once every name is taken.
    DGTreeRef keep(const DGTree* tree)
    {
        if (m_next >= dgKeptTreesPerRule)
            return DGTreeRef();
        if (m_next == 0) {
            // A match's table binds no kept name (rule files cannot write
            // "#"): each is then new and appended without a search along a
            // table that grows with every one.
            m_appendOnly = std::none_of(m_bindings.entries().begin(), m_bindings.entries().end(),
                                        [](const DGRuleBindings::Entry& entry) { return entry.first.startsWith(u'#'); });
        }
        const std::size_t index = m_next++;
        if (m_appendOnly)
            m_bindings.append(dgKeptName(index), DGTreeRef::retain(tree));
        else
            m_bindings.insert(dgKeptName(index), DGTreeRef::retain(tree));
        return DGTreeRef::retain(dgKeptPlaceholder(index));
    }

    // Every name is taken.
    bool full() const { return m_next >= dgKeptTreesPerRule; }

private:
    DGRuleBindings& m_bindings;
    std::size_t m_next = 0;
    bool m_appendOnly = false;
};

// A listed tree's place in a template: a leaf as it is (its walk is one
// step), a container as a placeholder of its own, bound in the match's
// bindings; past the last name, the tree itself, walked again.
DGTreeRef dgListedTreePlace(DGKeptNames& kept, const DGTree* listed)
{
    if (!listed->isLeaf())
        if (DGTreeRef placeholder = kept.keep(listed))
            return placeholder;
    return DGTreeRef::retain(listed);
}

// Two containers whose children correspond one to one: nodes of one class
// with the same keys in the same order, or sequences of one length.
bool dgSameShape(const DGTree* a, const DGTree* b)
{
    if (a->kind() != b->kind())
        return false;
    if (a->kind() == DGTreeClass::Kind::Sequence)
        return static_cast<const DGSequence*>(a)->count() == static_cast<const DGSequence*>(b)->count();
    if (a->kind() != DGTreeClass::Kind::Node || a->treeClass() != b->treeClass())
        return false;
    const auto* x = static_cast<const DGNode*>(a);
    const auto* y = static_cast<const DGNode*>(b);
    if (x->count() != y->count())
        return false;
    for (std::size_t i = 0; i < x->count(); ++i)
        if (!(x->pairAt(i).key == y->pairAt(i).key))
            return false;
    return true;
}

std::size_t dgChildCount(const DGTree* tree)
{
    return tree->kind() == DGTreeClass::Kind::Sequence ? static_cast<const DGSequence*>(tree)->count()
                                                       : static_cast<const DGNode*>(tree)->count();
}

const DGTree* dgChildAt(const DGTree* tree, std::size_t index)
{
    return tree->kind() == DGTreeClass::Kind::Sequence ? static_cast<const DGSequence*>(tree)->at(std::int64_t(index))
                                                       : static_cast<const DGNode*>(tree)->pairAt(index).child;
}

// A sub-rewrite's result with the subtrees it left as they were (the same
// trees as in its input, which the outer rewriter has rewritten already)
// handed over as placeholders: the outer rewriter then walks only what the
// sub-rewrite made. The unchanged subtrees nearest the top are kept first
// (they are the largest), as many as there are names.
class DGUnchangedKeeper {
public:
    explicit DGUnchangedKeeper(DGRuleBindings& bindings) : m_kept(bindings) {}

    DGTreeRef keep(const DGTree* result, const DGTree* input)
    {
        if (result == input || !dgSameShape(result, input))
            return DGTreeRef::retain(result);
        // Nearest the top first: breadth first along the changed trees.
        std::vector<std::pair<const DGTree*, const DGTree*>> level{{result, input}}, next;
        while (!level.empty() && !m_kept.full()) {
            next.clear();
            for (const auto& [changed, original] : level) {
                for (std::size_t i = 0, count = dgChildCount(changed); i < count; ++i) {
                    const DGTree* child = dgChildAt(changed, i);
                    const DGTree* was = dgChildAt(original, i);
                    if (child == was) {
                        if (!child->isLeaf() && !m_placeholders.contains(child))
                            if (DGTreeRef placeholder = m_kept.keep(child))
                                m_placeholders.emplace(child, std::move(placeholder));
                    } else if (dgSameShape(child, was)) {
                        next.emplace_back(child, was);
                    }
                }
            }
            level.swap(next);
        }
        return rebuilt(result, input);
    }

private:
    DGTreeRef rebuilt(const DGTree* result, const DGTree* input)
    {
        if (result == input) {
            const auto found = m_placeholders.find(result);
            return found != m_placeholders.end() ? found->second : DGTreeRef::retain(result);
        }
        if (!dgSameShape(result, input))
            return DGTreeRef::retain(result);
        if (result->kind() == DGTreeClass::Kind::Sequence) {
            const auto* sequence = static_cast<const DGSequence*>(result);
            return DGSequence::createWithCount(sequence->count(), [&](std::size_t k) {
                return rebuilt(sequence->at(std::int64_t(k)), dgChildAt(input, k));
            });
        }
        const auto* node = static_cast<const DGNode*>(result);
        return DGNode::createWithCount(node->treeClass(), node->count(), [&](std::size_t k, DGKey& key, DGTreeRef& child) {
            key = node->pairAt(k).key;
            child = rebuilt(node->pairAt(k).child, dgChildAt(input, k));
        });
    }

    DGKeptNames m_kept;
    std::unordered_map<const DGTree*, DGTreeRef> m_placeholders;
};

// The placeholders of a rule's own binding names, made with the rule.
class DGNamePlaceholders {
public:
    explicit DGNamePlaceholders(const DGTree* pattern)
    {
        for (const QString& name : DGRule::bindingNamesInTree(pattern))
            m_made.emplace_back(name, dgPlaceholder(name));
    }

    // The name's placeholder, made now when the rule did not name it.
    DGTreeRef placeholder(const QString& name) const
    {
        for (const auto& [made, placeholder] : m_made) {
            if (DGRuleBindings::sameName(made, name))
                return placeholder;
        }
        return dgPlaceholder(name);
    }

private:
    std::vector<std::pair<QString, DGTreeRef>> m_made;
};

// The sub-rewriters of one sub-rewrite rule, kept between its applications.
// Making a rewriter files its rules by node class in a table as long as
// there are classes, which cost more than the sub-rewrite itself for the
// small ones made for every shape. Each lent rewriter falls back on a table
// of its own, filled with a copy of the match's bindings for the
// application and emptied after it; a rewriter is lent to one application
// at a time, so nested and concurrent applications each get their own.
class DGSubrewriterPool {
public:
    struct Entry {
        DGRuleBindingsPtr table;
        std::shared_ptr<DGRewriter> rewriter;
    };

    explicit DGSubrewriterPool(DGRuleList rules) : m_rules(std::move(rules)) { m_idle.reserve(maxIdle); }

    std::unique_ptr<Entry> acquire()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_idle.empty()) {
                std::unique_ptr<Entry> entry = std::move(m_idle.back());
                m_idle.pop_back();
                return entry;
            }
        }
        auto entry = std::make_unique<Entry>();
        entry->table = std::make_shared<DGRuleBindings>();
        entry->rewriter = DGRewriter::rewriterWithRules(m_rules, entry->table);
        return entry;
    }

    void release(std::unique_ptr<Entry> entry)
    {
        entry->table->clear();
        std::lock_guard lock(m_mutex);
        if (m_idle.size() < maxIdle)
            m_idle.push_back(std::move(entry));
    }

private:
    static constexpr std::size_t maxIdle = 2;
    const DGRuleList m_rules;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Entry>> m_idle;
};

// The table a template is expanded with: every name the match bound
// stands for its own placeholder (resolved, unwalked, by the rewriter),
// so only the list's name is filled in. Names the match left unbound drop
// out, as DGRule::expandBindings has them.
DGRuleBindingsPtr dgKeepingTable(const DGRuleBindings& bindings, const DGNamePlaceholders& placeholders)
{
    // A new table is empty and the match's names are distinct: appended.
    DGRuleBindingsPtr table = DGRuleBindings::make();
    for (const auto& [name, tree] : bindings.entries())
        table->append(name, placeholders.placeholder(name));
    return table;
}

DGRef<DGSequence> dgListedTrees(const DGRuleBindings& bindings, const QString& name)
{
    const DGTree* bound = bindings.value(name);
    return bound ? bound->asSequence() : DGRef<DGSequence>();
}

} // namespace

DGRulePtr DGModule::buildReplaceRule(DGTreeRef pattern, DGTreeRef replacement)
{
    DGRulePtr rule = DGRule::matchReplace(pattern, replacement);
    const DGNode* node = replacement ? replacement->asNode() : nullptr;
    if (!rule || !node)
        return rule;
    const bool isWrap = node->treeClass() == DGTreeClass::RuleEachWrap();
    const bool isJoin = node->treeClass() == DGTreeClass::RuleEachJoin();
    if (!isWrap && !isJoin)
        return rule;
    const DGString* eachName = dgPlaceholderName(node->child(dgListKeys().each));
    const DGTreeRef piece = DGConvertToTree(DGTreeRef::retain(node->child(isWrap ? dgListKeys().wrap : dgListKeys().join)));
    const DGTreeRef replace = DGConvertToTree(DGTreeRef::retain(node->child(dgListKeys().replace)));
    bool anyInPiece = false, anyInReplace = false;
    // A name joined from parts is worked out only in the expansion, and a
    // join naming bound trees would meet the list's name rebound: both keep
    // the expanding rule.
    if (!eachName || !piece || !replace || !dgPlaceholdersArePlain(piece, anyInPiece) ||
        !dgPlaceholdersArePlain(replace, anyInReplace) || (isJoin && anyInPiece))
        return rule;
    const QString name = eachName->text();
    auto placeholders = std::make_shared<const DGNamePlaceholders>(pattern.get());
    rule->setHandler([isWrap, name, piece, replace, placeholders](const DGTree*, DGRuleBindingsPtr& bindings) -> DGTreeRef {
        if (!bindings)
            return DGRule::expandBindings(bindings, replace);
        DGRuleBindingsPtr table = dgKeepingTable(*bindings, *placeholders);
        const DGRef<DGSequence> listed = dgListedTrees(*bindings, name);
        if (listed && !listed->isEmpty()) {
            const std::size_t count = listed->count();
            DGKeptNames kept(*bindings);
            DGTreeRef list;
            if (isWrap) {
                list = DGSequence::createWithCount(count, [&](std::size_t i) {
                    table->insert(name, dgListedTreePlace(kept, listed->at(std::int64_t(i))));
                    return DGRule::expandBindings(table, piece);
                });
            } else {
                list = DGSequence::createWithCount(2 * count - 1, [&](std::size_t i) {
                    return i % 2 ? piece : dgListedTreePlace(kept, listed->at(std::int64_t(i / 2)));
                });
            }
            table->insert(name, std::move(list));
        }
        DGTreeRef result = DGRule::expandBindings(table, replace);
        DGRuleBindings::recycle(table);
        return result;
    });
    return rule;
}

DGRulePtr DGModule::buildRewriteRule(DGTreeRef pattern, DGTreeRef binding, DGRuleList rules)
{
    const DGNode* node = binding ? binding->asNode() : nullptr;
    const DGTree* nameTree = node ? node->child(dgListKeys().name) : nullptr;
    std::optional<QString> name = nameTree ? nameTree->string() : std::nullopt;
    DGRulePtr rule = DGRule::matchRewriteUsingRules(std::move(pattern), std::move(binding), rules);
    auto pool = std::make_shared<DGSubrewriterPool>(std::move(rules));
    rule->setHandler([name = std::move(name), pool = std::move(pool)](const DGTree* tree, DGRuleBindingsPtr& bindings) {
        const DGTree* target = tree;
        if (name) {
            target = bindings ? bindings->value(*name) : nullptr;
            if (!target)
                return DGTreeRef();
        }
        DGTreeRef result;
        {
            std::unique_ptr<DGSubrewriterPool::Entry> lent = pool->acquire();
            platform::ScopeGuard giveBack([&] { pool->release(std::move(lent)); });
            if (bindings)
                *lent->table = *bindings;
            result = lent->rewriter->transformTree(target);
        }
        return handOverRewrite(tree, target, name.has_value(), std::move(result), bindings);
    });
    return rule;
}

DGTreeRef DGModule::handOverRewrite(const DGTree* tree, const DGTree* target, bool targetIsBound, DGTreeRef result,
                                    DGRuleBindingsPtr& bindings)
{
    // The matched tree itself is the one tree here not rewritten yet.
    if (!result || result.get() == tree || (result.get() == target && !targetIsBound))
        return result;
    if (!bindings)
        bindings = DGRuleBindings::make();
    if (result.get() == target) {
        DGTreeRef placeholder = DGKeptNames(*bindings).keep(target);
        return placeholder ? placeholder : result;
    }
    return DGUnchangedKeeper(*bindings).keep(result.get(), target);
}

DGRulePtr DGModule::buildRuleFromSubMap(const DGRuleMap& subMap, DGTreeRef pattern)
{
    DGTreeRef defaultReplacement;
    DGRuleMap entries;
    entries.reserve(subMap.size());
    for (const auto& entry : subMap) {
        if (entry.first.get() == DGPatternNone() || DGTree::equal(entry.first, DGPatternNone()))
            defaultReplacement = entry.second;
        else
            entries.push_back(entry);
    }
    return DGRule::matchMapDefault(std::move(pattern), std::move(entries), std::move(defaultReplacement));
}

DGRuleList DGModule::buildDiscardingRulesForList(const DGPatternList& patterns)
{
    DGRuleList rules;
    rules.reserve(patterns.size());
    for (const DGTreeRef& pattern : patterns)
        rules.append(DGRule::discard(pattern));
    return rules;
}

// ---- registry ----

void DGModule::registerClass(const DGModuleClass& moduleClass)
{
    // Not the built-in list first: its own registrations come through here.
    addClass(moduleClass);
}

void DGModule::registerModuleList(const DGModuleList& list)
{
    for (std::size_t i = 0; i < list.moduleCount; ++i)
        list.modules[i].registerModule();
}

std::vector<DGModuleClass> DGModule::registeredClasses()
{
    registerBuiltInModulesOnce();
    ModuleRegistry& registry = moduleRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.classes;
}

DGModuleSet DGModule::modulesForConfiguration(const DGConfigurationPtr& configuration)
{
    DGModuleSet modules;
    for (const DGModuleClass& moduleClass : registeredClasses()) {
        DGModulePtr module = moduleClass.make();
        if (!module)
            continue;
        module->m_configuration = configuration;
        module->m_className = moduleClass.name;
        if (!configuration || module->shouldLoad())
            modules.push_back(std::move(module));
    }
    return modules;
}

// ---- texts ----

QString DGModule::text(const DGModuleList& list, QStringView path)
{
    const DGModuleTextEntry* found = nullptr;
    for (std::size_t i = 0; i < list.textCount && !found; ++i) {
        if (QString::fromUtf8(list.texts[i].path) == path)
            found = &list.texts[i];
    }
    if (!found)
        return QString();
    // Decoded once per process, on first use.
    static std::mutex mutex;
    static QHash<const DGModuleTextEntry*, QString> decoded;
    std::lock_guard lock(mutex);
    auto it = decoded.constFind(found);
    if (it == decoded.constEnd())
        it = decoded.insert(found, QString::fromUtf8(reinterpret_cast<const char*>(found->bytes), qsizetype(found->size)));
    return *it;
}
