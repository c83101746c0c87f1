#include "rulegraft/DGModule.h"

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
            rules.append(DGRule::matchReplace(pattern, std::get<DGTreeRef>(value)));
    }
    return rules;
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
