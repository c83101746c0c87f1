#pragma once
// Rule modules and their registry.
//
// A rule module bundles the rules of one topic for one kind of target. It is
// a subclass of DGModule in a file under src/rulegraft/modules/<subsystem>/
// that declares it with DG_MODULE(ClassName) at namespace scope; the build
// lists those files (DGModuleList.h) and the registry registers them once,
// before the first module set is made. A module overrides `name`,
// `shouldLoad` (from its configuration's predicates) and the phase providers
// it needs: ready-made rules, a map from pattern to replacement, and a
// cleanup list of patterns whose matches are deleted, for each of the
// phases pruning, composing and unparsing.
//
// Order is kept everywhere: the registry is a list in registration order,
// module sets follow it, and maps are ordered pair lists, so the rule lists
// a processor builds (and which rule wins where two match) are the same on
// every run.

#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModuleList.h"
#include "rulegraft/core/DGRule.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

class DGModule;
using DGModulePtr = std::shared_ptr<DGModule>;
using DGModuleSet = std::vector<DGModulePtr>;

// A map entry's replacement: a template (any tree, DGDiscard() and the
// list templates included) or a sub-map of sub-pattern to template, whose
// DGPatternNone() key (if any) gives the default.
using DGModuleMapValue = std::variant<DGTreeRef, DGRuleMap>;
using DGModuleMap = std::vector<std::pair<DGTreeRef, DGModuleMapValue>>;
using DGPatternList = QList<DGTreeRef>;

// The rule lists of the three phases that modules fill (the processor's).
struct DGPhaseRules {
    DGRuleList pruningRules;
    DGRuleList composingRules;
    DGRuleList unparsingRules;
};

// A registered module class: its name and how to make an instance.
struct DGModuleClass {
    QString name;
    std::function<DGModulePtr()> make;
};

class DGModule {
public:
    DGModule() = default;
    virtual ~DGModule() = default;
    DGModule(const DGModule&) = delete;
    DGModule& operator=(const DGModule&) = delete;

    // ---- what a subclass overrides ----
    // The display name ("Colors: Formatting"). The base reports the missing
    // override and answers "Untitled".
    virtual QString name() const;
    // Whether the module applies to `configuration()`. The base reports the
    // missing override and answers NO.
    virtual bool shouldLoad() const;
    // The phase providers, built on every call; the base answers nothing.
    virtual DGRuleList pruningRules() const { return {}; }
    virtual DGModuleMap pruningMap() const { return {}; }
    virtual DGPatternList pruningCleanup() const { return {}; }
    virtual DGRuleList composingRules() const { return {}; }
    virtual DGModuleMap composingMap() const { return {}; }
    virtual DGPatternList composingCleanup() const { return {}; }
    virtual DGRuleList unparsingRules() const { return {}; }
    virtual DGModuleMap unparsingMap() const { return {}; }
    virtual DGPatternList unparsingCleanup() const { return {}; }

    // ---- state ----
    bool isLoading() const { return m_isLoading; }
    bool isLoaded() const { return m_isLoaded; }
    // The configuration the module was made for; none from allModules().
    const DGConfigurationPtr& configuration() const { return m_configuration; }
    // The registered class name.
    const QString& className() const { return m_className; }
    // "Loaded", "Loading…" or "Unused".
    QString status() const;
    // "<ClassName 0x…: “name” status>".
    QString description() const;

    // ---- loading ----
    // The guarded load: a loaded module is reported and loads again (its
    // rules are appended a second time); a loading one is reported and
    // left alone.
    void privateLoad(DGPhaseRules& rules);
    // For each phase in the order pruning, composing, unparsing: its rules,
    // the rules built from its map, the discard rules of its cleanup list.
    virtual void load(DGPhaseRules& rules);

    static void addRulesToCollection(const DGRuleList& rules, DGRuleList& collection);
    // One rule per entry, in order: a sub-map gives a map rule, anything
    // else the rule of buildReplaceRule.
    static DGRuleList buildRulesFromMap(const DGModuleMap& map);
    // DGRule::matchReplace, except that a list template (RuleEachWrap or
    // RuleEachJoin at the top) hands its listed trees, and the other bound
    // trees its templates name, to the rewriter as placeholders of the
    // match. The listed trees are parts of the matched tree, which the
    // rewriter has rewritten already: as with a replace rule's bound trees,
    // they are not walked again (a list of canvases or of a drawing's
    // sections otherwise was, once for every list it passed through). The
    // result is the same tree.
    static DGRulePtr buildReplaceRule(DGTreeRef pattern, DGTreeRef replacement);
    // DGRule::matchRewriteUsingRules, except that the subtrees the
    // sub-rewrite leaves as they were come back as placeholders of the
    // match: parts of the matched tree, rewritten already, they are not
    // walked again by the rewriter the rule runs in (a method's body
    // otherwise was, whole, for every sub-rewrite it passed through). The
    // result is the same tree.
    static DGRulePtr buildRewriteRule(DGTreeRef pattern, DGTreeRef binding, DGRuleList rules);
    // What a rule that rewrote `target` (a part of the matched `tree`; the
    // tree itself when `targetIsBound` is NO) into `result` hands back, as
    // buildRewriteRule's rules do: the subtrees left as they were become
    // placeholders bound in `bindings`, so the rewriter walks only what
    // changed. For coded rewrites of a part of the match.
    static DGTreeRef handOverRewrite(const DGTree* tree, const DGTree* target, bool targetIsBound, DGTreeRef result,
                                     DGRuleBindingsPtr& bindings);
    // A map rule: the DGPatternNone() entry is the default, the rest the map.
    static DGRulePtr buildRuleFromSubMap(const DGRuleMap& subMap, DGTreeRef pattern);
    static DGRuleList buildDiscardingRulesForList(const DGPatternList& patterns);

    // ---- registry ----
    // Adds the class (the name must be unique). "DGModule" itself and a
    // second registration are reported and change nothing.
    static void registerClass(const DGModuleClass& moduleClass);
    template <class T>
    static void registerClass(const QString& className)
    {
        registerClass(DGModuleClass{className, [] { return DGModulePtr(std::make_shared<T>()); }});
    }
    // Runs the registrations of a generated list (the built-in one runs
    // once, before the registry is first read).
    static void registerModuleList(const DGModuleList& list);
    // The registered classes, in registration order.
    static std::vector<DGModuleClass> registeredClasses();
    // One instance of each registered class made for the configuration,
    // kept when its shouldLoad answers YES; with none, every instance,
    // none asked. Registration order.
    static DGModuleSet modulesForConfiguration(const DGConfigurationPtr& configuration);
    static DGModuleSet allModules() { return modulesForConfiguration(nullptr); }

    // ---- text files beside the modules ----
    // The embedded file at the path (relative to the modules folder), read
    // as UTF-8 once per process; none when the list has no such file.
    static QString text(QStringView path) { return text(DGBuiltInModuleList(), path); }
    static QString text(const DGModuleList& list, QStringView path);

private:
    bool m_isLoading = false;
    bool m_isLoaded = false;
    DGConfigurationPtr m_configuration;
    QString m_className;
};

// In a module's .cpp under src/rulegraft/modules/<subsystem>/, at namespace
// scope: the registration function that the generated module list calls.
#define DG_MODULE(ClassName)                                                                      \
    void DGModuleRegistration_##ClassName();                                                      \
    void DGModuleRegistration_##ClassName() { DGModule::registerClass<ClassName>(QStringLiteral(#ClassName)); }
