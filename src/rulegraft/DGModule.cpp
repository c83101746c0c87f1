#include "rulegraft/DGModule.h"

#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGLog.h"
#include "rulegraft/core/DGPattern.h"

#include <QHash>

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

// A listed tree's place in a template: a leaf as it is (its walk is one
// step), a container as a placeholder of its own, bound in the match's
// bindings. The rewriter looks placeholders up one by one along the table,
// so a very long list binds only its first trees and leaves the rest to
// be walked.
constexpr std::size_t dgKeptListedTrees = 256;

DGTreeRef dgListedTreePlace(DGRuleBindings& bindings, const QString& name, std::size_t index, const DGTree* listed)
{
    if (listed->isLeaf() || index >= dgKeptListedTrees)
        return DGTreeRef::retain(listed);
    // "#" never occurs in a rule's binding names (templates read it as the
    // end of a name), so the name is the list's own.
    const QString kept = name + u'#' + QString::number(index);
    bindings.insert(kept, DGTreeRef::retain(listed));
    return dgPlaceholder(kept);
}

// The table a template is expanded with: every name the match bound
// stands for its own placeholder (resolved, unwalked, by the rewriter),
// so only the list's name is filled in. Names the match left unbound drop
// out, as DGRule::expandBindings has them.
DGRuleBindingsPtr dgKeepingTable(const DGRuleBindings& bindings)
{
    auto table = std::make_shared<DGRuleBindings>();
    for (const auto& [name, tree] : bindings.entries())
        table->insert(name, dgPlaceholder(name));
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
    rule->setHandler([isWrap, name, piece, replace](const DGTree*, DGRuleBindingsPtr& bindings) -> DGTreeRef {
        if (!bindings)
            return DGRule::expandBindings(bindings, replace);
        const DGRuleBindingsPtr table = dgKeepingTable(*bindings);
        const DGRef<DGSequence> listed = dgListedTrees(*bindings, name);
        if (listed && !listed->isEmpty()) {
            const std::size_t count = listed->count();
            DGTreeRef list;
            if (isWrap) {
                list = DGSequence::createWithCount(count, [&](std::size_t i) {
                    table->insert(name, dgListedTreePlace(*bindings, name, i, listed->at(std::int64_t(i))));
                    return DGRule::expandBindings(table, piece);
                });
            } else {
                list = DGSequence::createWithCount(2 * count - 1, [&](std::size_t i) {
                    return i % 2 ? piece : dgListedTreePlace(*bindings, name, i / 2, listed->at(std::int64_t(i / 2)));
                });
            }
            table->insert(name, std::move(list));
        }
        return DGRule::expandBindings(table, replace);
    });
    return rule;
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
