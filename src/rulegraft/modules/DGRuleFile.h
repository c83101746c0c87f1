#pragma once
// Rule files: the maps, rule lists and cleanup lists of a module written as
// text beside it (general/CodeStructure.rules), read once per process.
//
// A rule file is a list of sections, each headed by a line naming a phase
// and a kind ("composing map:", "unparsing cleanup:", "pruning rules:"; "list"
// is another word for "rules"), holding entries in the rule notation:
//
//   Type{key: p, ...}  Type{}  {key: p}  DGNode{key: p}   nodes (the last two untyped)
//   Type(key: p, ...)  Type()  (key: p)                    the same with parentheses
//   [a, b]  "text"  'text'  12  -0.5  true  false  YES  NO  NULL  Null  null
//   template "text"  T"text"  Text("text")  parse("text")   a template (DGParser)
//   $x  $x?  $x(p)  $x(p & q)  $x<p>  $x<p & q>  $x:p  $x:(p & q)   bindings
//   ANY  NONE  OPTIONAL  (also Any, any, PatternAny …)
//   any number  any boolean  any string  any sequence  any node   class leaves
//   oneOf(p; q)  oneOf(p, q)  OneOf[p | q]  either(p | q)  one-of(p | q)
//   except(p)  not(p)  contains(p, n)  contains(p, at least n)  META(T)
//   DISCARD  Discard   RuleEachWrap{…}  RuleEachJoin{…}  RuleEachZip{…}
//   each($x, wrap: w, replace: r)  each($x, join: j, replace: r)
//   EACH $x WRAP w REPLACE r  EACH $x JOIN j REPLACE r
//   @name  configuration.name  config.name   a parameter, filled at load
//
// Inside a table cell "\|" is a "|".
//
// Rules copied from prose that writes templates in double quotes and
// strings in single ones start with "quoting: templates" (or "quoting:
// "text" is a template, 'text' a string") on a line of its own: from there
// on "text" is a template and 'text' a string leaf ("quoting: strings"
// returns to plain strings for both, the default). "quoting: marked" makes
// "text" a template only when it holds one of the template reader's marks
// ("_", "$" or "#"), any other "text" (and "") a string leaf, so tables
// that write both kinds in double quotes are copied as they stand. The
// prose forms
//
//   P is removed                  P becomes, by cases: … otherwise: is removed
//   P becomes, by cases:          (case lines as below)
//     - when `$x<p>`: the sequence of
//       1. `A {}`                 a sequence, one element per line below
//       2. `$x`
//   P becomes, element by element: each element of $x is rewritten as W,
//     where $x stands for that one element, and the result is R, where $x
//     stands for the sequence of rewritten elements      (each-wrap; a remark
//     in parentheses after "element by element" is skipped)
//
// read as the replacements they describe.
//
// An entry is "pattern → replacement" ("->" too), or a pattern whose
// replacement depends on conditions, followed by case lines (after an
// arrow, a ":" or nothing):
//
//   - Logarithm{base: $base, value: $value} →
//     - when `$base` matches `E{}`: `LogarithmNatural{value: $value}`
//     - when the matched tree matches `{option: true}`: `$content`
//     - when $base<10> → LogarithmDecimal{value: $value}
//     - otherwise: `Divide{…}`
//
// A case on a binding tests the tree bound to it, any other case the whole
// matched tree; "otherwise" is the default. The cases may also stand on the
// entry's line: "P → sub-map: $x:any → A; (k: 1) → B; default → C", or
// without "sub-map:", "P → $x:"" → A; otherwise → C" (a replacement
// followed by an arrow is the first case's key), or in braces, "P → map
// {$x:true → A; (k: 1) → B; None → C}", "P → map on $x: {"" → A; None →
// C}" (keys "$x:…" but None) and "P → map {…} default C".
//
// An entry that a boolean setting picks ends in a guard, "; when
// config.setting is YES" (or NO): the setting is a parameter, and the entry
// is built only when its value is that one, so two guarded entries give the
// two forms of one rule. In a rules section an entry may
// also be "pattern → handler name" (the module's handler of that name),
// "rule name" (a rule the module makes whole) or a sub-rewrite:
//
//   - Scope{identifier: $id, content: $content}, rewrite $content using:
//     - Placeholder{} → $id
//
// whose rules are the entries indented deeper than it. A cleanup entry is a
// pattern alone. Markdown table rows ("| pattern | replacement |", a header
// row followed by a "|---|" row skipped) are entries too. An entry may span
// lines while brackets are open or the next line starts with the arrow; it
// may end in ";" or ".". Bullets ("-", "*", "1.") and backticks are
// ignored, and a line whose first character is "#" is a comment, so rules
// copied from prose read unchanged.
//
// Entries keep their file order, so the rules a processor builds, and which
// rule wins where two match, are the same on every run. A malformed file is
// reported once, naming the file and line, and gives no rules.

#include "rulegraft/DGModule.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

enum class DGRulePhase { Pruning, Composing, Unparsing };

class DGRuleFile {
public:
    // Parameter name → value, given when a module builds its rules.
    using Parameters = std::vector<std::pair<QString, DGTreeRef>>;
    // The module's code: handlers of "→ handler name" entries and whole
    // rules of "rule name" entries.
    struct Code {
        std::vector<std::pair<QString, DGRuleHandler>> handlers;
        std::vector<std::pair<QString, DGRulePtr>> rules;
    };

    struct Entry;
    struct Section;

    DGRuleFile();
    ~DGRuleFile();
    DGRuleFile(const DGRuleFile&) = delete;
    DGRuleFile& operator=(const DGRuleFile&) = delete;

    // Reads the text; `path` names the file in messages. A malformed text
    // gives a file without entries whose error() says where and why.
    static std::shared_ptr<const DGRuleFile> parse(const QString& path, const QString& text);

    // The embedded rule file at the path (relative to the modules folder),
    // parsed the first time it is asked for and kept for the process. A
    // missing or malformed file is reported once and gives no rules.
    static const DGRuleFile& builtIn(QStringView path) { return named(DGBuiltInModuleList(), path); }
    static const DGRuleFile& named(const DGModuleList& list, QStringView path);
    // The paths of the list's rule files (ending in ".rules"), in path order.
    static QStringList rulePaths(const DGModuleList& list);

    const QString& path() const { return m_path; }
    bool isValid() const { return m_error.isEmpty(); }
    // "<path>:<line>: <what is wrong>", or empty.
    const QString& error() const { return m_error; }
    // The parameter names the entries use, in the order first met.
    const QStringList& parameterNames() const { return m_parameterNames; }
    // How many entries the section holds (nested rules not counted).
    std::size_t entryCount(DGRulePhase phase, bool map, bool rules, bool cleanup) const;

    // A phase's map, cleanup list and rule list, in file order, with the
    // parameters filled in. A parameter, handler or rule the module does not
    // give is reported with the entry's line; the entry is left out.
    DGModuleMap map(DGRulePhase phase, const Parameters& parameters = {}) const;
    DGPatternList cleanup(DGRulePhase phase, const Parameters& parameters = {}) const;
    DGRuleList rules(DGRulePhase phase, const Parameters& parameters = {}, const Code& code = {}) const;

private:
    friend class DGRuleFileParser;
    const Section* section(DGRulePhase phase, int kind) const;
    bool picked(const Entry& entry, const Parameters& parameters) const;
    DGRulePtr buildRule(const Entry& entry, const Parameters& parameters, const Code& code) const;
    DGTreeRef fill(const DGTree* tree, bool hasParameters, const Parameters& parameters, int line, bool* ok) const;

    QString m_path;
    QString m_error;
    QStringList m_parameterNames;
    std::vector<std::unique_ptr<Section>> m_sections;
};

// A module whose maps and lists come from a rule file. A subclass gives the
// file's path, its name and shouldLoad, and the parameters and code its
// entries name.
class DGRuleFileModule : public DGModule {
public:
    explicit DGRuleFileModule(QString path) : m_path(std::move(path)) {}

    const DGRuleFile& ruleFile() const { return DGRuleFile::builtIn(m_path); }

    DGRuleList pruningRules() const override { return ruleFile().rules(DGRulePhase::Pruning, parameters(), code()); }
    DGModuleMap pruningMap() const override { return ruleFile().map(DGRulePhase::Pruning, parameters()); }
    DGPatternList pruningCleanup() const override { return ruleFile().cleanup(DGRulePhase::Pruning, parameters()); }
    DGRuleList composingRules() const override
    {
        return ruleFile().rules(DGRulePhase::Composing, parameters(), code());
    }
    DGModuleMap composingMap() const override { return ruleFile().map(DGRulePhase::Composing, parameters()); }
    DGPatternList composingCleanup() const override
    {
        return ruleFile().cleanup(DGRulePhase::Composing, parameters());
    }
    DGRuleList unparsingRules() const override
    {
        return ruleFile().rules(DGRulePhase::Unparsing, parameters(), code());
    }
    DGModuleMap unparsingMap() const override { return ruleFile().map(DGRulePhase::Unparsing, parameters()); }
    DGPatternList unparsingCleanup() const override
    {
        return ruleFile().cleanup(DGRulePhase::Unparsing, parameters());
    }

protected:
    // The values of the file's parameters, read from the configuration when
    // the rules are built.
    virtual DGRuleFile::Parameters parameters() const { return {}; }
    virtual DGRuleFile::Code code() const { return {}; }
    // The configuration, or a default one for a module made without.
    DGConfigurationPtr configurationOrDefault() const;

private:
    QString m_path;
};
