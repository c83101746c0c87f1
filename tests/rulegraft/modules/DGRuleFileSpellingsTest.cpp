// The rule-file reader's table spellings: one-of, not, class leaves, nodes
// in parentheses, EACH … WRAP / JOIN … REPLACE, inline sub-maps with a
// default, and entries that a boolean setting picks; and the prose
// spellings: templates in double quotes beside strings in single ones,
// "is removed", "the sequence of" a numbered list, and element-by-element
// replacements.
#include "rulegraft/modules/DGRuleFile.h"

#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Without entries this is a node with no children, equal to what the notation `A()` reads as.
DGTreeRef spNode(QStringView type, std::initializer_list<DGNodeEntry> entries = {})
{
    return DGNode::createWithChildren(type, entries);
}
// Decodes UTF-8, which the expected "©" further down needs.
DGTreeRef spStr(const char* utf8) { return DGString::createWithString(QString::fromUtf8(utf8)); }
DGTreeRef spSeq(std::initializer_list<DGTreeRef> elements) { return DGSequence::createWithChildren(elements); }
// Without patterns this equals a bare `$name`. With patterns it equals `$name:pattern`, and the
// list holds one element for each part that the notation joins with "&".
DGTreeRef spBind(const char* name, const QList<DGTreeRef>& patterns = {})
{
    return DGPattern::bindingNamed(QString::fromLatin1(name), patterns);
}
std::string spText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// The file name passed here is the prefix of the error and log messages the tests expect, as in
// "table.rules:2:". Lines count from the first character of `text`, so the raw strings below begin
// their first line directly after the opening parenthesis. A parse failure is reported through
// `isValid()` and `error()` on the returned object.
std::shared_ptr<const DGRuleFile> spParse(const char* text)
{
    return DGRuleFile::parse(QStringLiteral("table.rules"), QString::fromUtf8(text));
}

TEST(DGRuleFileTableSpellings, EverySpellingReadsAsItsTree)
{
    // These trees are shared by the rows below, so each expected value differs in nothing but the
    // construct under test.
    const DGTreeRef a = spNode(u"A");
    const DGTreeRef b = spNode(u"B");
    const DGTreeRef any = DGTreeRef::retain(DGPatternAny());
    // The second row is `one-of(A() \| B())` once C++ has resolved the escape: a bar inside a
    // table cell has to be escaped, and both forms must give the same tree. `(width: any number)`
    // names no type, so its tree is a node pattern whose type is the class of all nodes. In the
    // WRAP row the tree after WRAP is built for one element, and the tree after REPLACE is built
    // around the collected result.
    const struct {
        const char* text;
        DGTreeRef tree;
    } cases[] = {
        {"one-of(A() | B())", DGPattern::patternMatchingOneOfPatterns({a, b})},
        {"one-of(A() \\| B())", DGPattern::patternMatchingOneOfPatterns({a, b})},
        {"not(A())", DGPattern::patternMatchingAnythingExcept(a)},
        {"[any number, any boolean, any string, any sequence, any node, any]",
         spSeq({DGMetaTree(DGTreeClass::Number()), DGMetaTree(DGTreeClass::Boolean()), DGMetaTree(DGTreeClass::String()),
                DGMetaTree(DGTreeClass::Sequence()), DGMetaTree(DGTreeClass::Node()), any})},
        {"(width: any number)", DGNode::createWithChildren(DGTreeClass::Node(), {{u"width", DGMetaTree(DGTreeClass::Number())}})},
        {"$value:(any number & not(UnaryMinus(value: any)))",
         spBind("value", {DGMetaTree(DGTreeClass::Number()),
                          DGPattern::patternMatchingAnythingExcept(spNode(u"UnaryMinus", {{u"value", any}}))})},
        {"$extension:none", spBind("extension", {DGTreeRef::retain(DGPatternNone())})},
        {"EACH $s WRAP [$s, \",\"] REPLACE [A(), $s]",
         DGNodeEachWrapReplace(spBind("s"), spSeq({spBind("s"), spStr(",")}), spSeq({a, spBind("s")}))},
        {"EACH $s JOIN B() REPLACE $s", DGNodeEachJoinReplace(spBind("s"), b, spBind("s"))},
    };
    for (const auto& c : cases) {
        const DGTreeRef read = ruleTree(QString::fromUtf8(c.text));
        EXPECT_TRUE(DGTree::equal(read, c.tree)) << c.text << "\nread: " << spText(read) << "\nexpected: " << spText(c.tree);
    }
}

TEST(DGRuleFileTableSpellings, InlineSubMapsInRowsAndBullets)
{
    // The column titles and the dashed line give no entry, so two rows and two bullets make four.
    // The Size row ends in a stray ";" that must be accepted, and the last bullet runs on to a
    // second line, which has to be read as part of the same sub-map.
    const auto file = spParse(R"(unparsing map:
| Pattern | Replacement |
|---|---|
| Detached(content: $content:optional) | sub-map: $content:any -> [Braces(content: $content), NewLine()]; default -> discard |
| Size(width: $w, height: $h) | sub-map: (width: any number, height: any number) -> "numbers"; default -> "other"; |
- Mutable(mutable: $mutable:optional) -> sub-map: $mutable:true -> T"var"; default -> T"let"
- Kind(name: $name) -> sub-map: $name:one-of("a" \| "b") -> "ab";
    $name:"c" -> "c"
)");
    ASSERT_TRUE(file->isValid()) << file->error().toStdString();
    const DGModuleMap map = file->map(DGRulePhase::Unparsing);
    // Stops before the indexed accesses below, which need all four entries.
    ASSERT_EQ(map.size(), 4u);
    // An entry's replacement is either a tree or a sub-map; `get_if` gives null for the other
    // kind, hence the assertion before it is used.
    const DGRuleMap* detached = std::get_if<DGRuleMap>(&map[0].second);
    ASSERT_TRUE(detached);
    ASSERT_EQ(detached->size(), 2u);
    EXPECT_TRUE(DGTree::equal((*detached)[0].first, spBind("content", {DGTreeRef::retain(DGPatternAny())})));
    // `default` has no key of its own in the parsed form: it is stored as a last case whose
    // pattern is DGPatternNone.
    EXPECT_TRUE(DGTree::equal((*detached)[1].first, DGPatternNone()));
    EXPECT_TRUE(DGTree::equal((*detached)[1].second, DGDiscard()));
    // This sub-map has no default, so a size of 2 shows that the case on the continuation line was
    // read and that no implicit default was added.
    const DGRuleMap* kind = std::get_if<DGRuleMap>(&map[3].second);
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->size(), 2u);

    // The checks above look at the parsed form; from here on the same map is turned into rules and
    // applied, which also tests how cases and defaults are chosen.
    const auto rewriter = DGRewriter::rewriterWithRules(DGModule::buildRulesFromMap(map));
    // In the first run a missing content and an empty one both reach the default and are
    // discarded. One element is left, and since its replacement is itself a sequence, the result
    // has two brackets. Size(width: 1, height: "h") fails `height: any number` and gives "other".
    // Mutable() matches because its child is optional, then takes the default "let".
    const struct {
        const char* input;
        const char* expected;
    } runs[] = {
        {"[Detached(content: \"x\"), Detached(content: []), Detached()]", "[[Braces(content: \"x\"), NewLine()]]"},
        {"[Size(width: 1, height: 2), Size(width: 1, height: \"h\")]", "[\"numbers\", \"other\"]"},
        {"[Mutable(mutable: true), Mutable(mutable: false), Mutable()]", "[\"var\", \"let\", \"let\"]"},
        {"[Kind(name: \"b\"), Kind(name: \"c\")]", "[\"ab\", \"c\"]"},
    };
    for (const auto& run : runs) {
        const DGTreeRef result = rewriter->transformTree(ruleTree(QString::fromUtf8(run.input)));
        EXPECT_TRUE(DGTree::equal(result, ruleTree(QString::fromUtf8(run.expected)))) << run.input << " gave " << spText(result);
    }
}

TEST(DGRuleFileTableSpellings, GuardedEntriesArePickedByTheirSetting)
{
    // The two Enum rows share one pattern under opposite conditions, so a given setting picks
    // exactly one of them. In the Pick bullet the condition follows the last case but governs the
    // whole entry, not just its default. The condition of a rule may follow a comma as well as a
    // semicolon, and the setting may be written with or without `config.`.
    const auto file = spParse(R"(unparsing map:
| Enum(cases: $cases) | [$cases, ""]; when config.prefersScopeOnNewLine is NO |
| Enum(cases: $cases) | [$cases, BlankLine()]; when config.prefersScopeOnNewLine is YES |
- Plain() -> "plain"
- Pick(x: $x) -> sub-map: $x:1 -> "one"; default -> "other"; when `usesGenericTypes` is YES
unparsing rules:
- Rule() -> "rule", when config.prefersScopeOnNewLine is YES
)");
    ASSERT_TRUE(file->isValid()) << file->error().toStdString();
    // Each setting is listed once, without the `config.` prefix, although prefersScopeOnNewLine
    // appears in three conditions.
    EXPECT_EQ(file->parameterNames(), (QStringList{"prefersScopeOnNewLine", "usesGenericTypes"}));
    // The count is taken before any setting is applied, so both Enum rows are in it: two rows and
    // the two bullets of the map section.
    EXPECT_EQ(file->entryCount(DGRulePhase::Unparsing, true, false, false), 4u);
    // Gives a value for both settings every time, so the lookups below do not run into the
    // missing-parameter case tested at the end.
    const auto withSettings = [](bool scopeOnNewLine, bool generics) {
        return DGRuleFile::Parameters{{QStringLiteral("prefersScopeOnNewLine"), scopeOnNewLine ? DGTrueTree() : DGFalseTree()},
                                      {QStringLiteral("usesGenericTypes"), generics ? DGTrueTree() : DGFalseTree()}};
    };
    // With both settings off, the first Enum row and the unconditional Plain remain.
    const DGModuleMap onSameLine = file->map(DGRulePhase::Unparsing, withSettings(false, false));
    ASSERT_EQ(onSameLine.size(), 2u);
    EXPECT_TRUE(DGTree::equal(std::get<DGTreeRef>(onSameLine[0].second), spSeq({spBind("cases"), spStr("")})));
    // With both on, the second Enum row, Plain and Pick remain, in file order. The Enum entry is
    // again at index 0, because entries that are not picked leave no gap.
    const DGModuleMap onNewLine = file->map(DGRulePhase::Unparsing, withSettings(true, true));
    ASSERT_EQ(onNewLine.size(), 3u);
    EXPECT_TRUE(DGTree::equal(std::get<DGTreeRef>(onNewLine[0].second), spSeq({spBind("cases"), spNode(u"BlankLine")})));
    EXPECT_TRUE(std::holds_alternative<DGRuleMap>(onNewLine[2].second));
    // Conditions apply to the rules section in the same way as to the map.
    EXPECT_EQ(file->rules(DGRulePhase::Unparsing, withSettings(true, false)).size(), 1);
    EXPECT_TRUE(file->rules(DGRulePhase::Unparsing, withSettings(false, false)).isEmpty());

    // A setting the module does not give: reported, the entry left out.
    testsupport::ExpectSoftAssertions expected;
    // Must exist before the call below, which writes the messages checked after it.
    testsupport::LogCapture log;
    EXPECT_EQ(file->map(DGRulePhase::Unparsing).size(), 1u);
    ASSERT_EQ(log.lines.size(), 3);
    EXPECT_TRUE(log.lines[0].contains(u"table.rules:2: the module gives no parameter 'prefersScopeOnNewLine'"))
        << log.lines[0].toStdString();
}

TEST(DGRuleFileTableSpellings, MalformedSpellingsNameTheLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"unparsing map:\n- A() -> sub-map: $x:1 \"one\"\n", "table.rules:2: expected '->' after the key of a sub-map case"},
        {"unparsing map:\n- A() -> sub-map: default -> B(); default -> C()\n", "table.rules:2: a second 'default' in the sub-map"},
        {"unparsing map:\n- A() -> B(); when config.x is maybe\n", "table.rules:2: expected YES or NO after 'is'"},
        {"unparsing map:\n- A() -> B(); when config.x\n", "table.rules:2: expected 'is YES' or 'is NO'"},
        {"unparsing map:\n- A() -> EACH $s SPLIT B() REPLACE $s\n", "table.rules:2: expected 'WRAP' or 'JOIN'"},
        {"unparsing map:\n- A() -> EACH $s WRAP B() $s\n", "table.rules:2: expected 'REPLACE' in 'EACH'"},
        {"unparsing map:\n| A() | B(); when config.x is YES C() |\n", "table.rules:2: expected '|' after the replacement"},
    };
    for (const auto& c : cases) {
        const auto file = spParse(c.text);
        EXPECT_FALSE(file->isValid()) << c.text;
        // Compares the beginning only, so the reader may append further detail to a message
        // without breaking this test.
        EXPECT_TRUE(file->error().startsWith(QString::fromUtf8(c.error))) << c.text << "\ngave: " << file->error().toStdString();
    }
}

TEST(DGRuleFileProseSpellings, QuotingPicksTemplatesOrStrings)
{
    // A quoting directive holds for the entries after it until the next directive, so its place in
    // the text matters. The middle entry mixes both kinds of quotes and the T prefix to show that
    // the choice is made for each string.
    const auto file = spParse(R"(composing map:
- A() -> "a_b $x"
quoting: "text" is a template, 'text' a string
- B() -> ["a_b $x", 'a_b $x', "$type#Ref", "", T"c_d"]
quoting: strings
- C() -> "a_b $x"
)");
    ASSERT_TRUE(file->isValid()) << file->error().toStdString();
    const DGModuleMap map = file->map(DGRulePhase::Composing);
    ASSERT_EQ(map.size(), 3u);
    // Before the directive and after "quoting: strings" both quotes are
    // plain strings, as every earlier rule file has them.
    EXPECT_TRUE(DGTree::equal(std::get<DGTreeRef>(map[0].second), spStr("a_b $x")));
    // The second directive has to undo the first: the same text that is a template in the entry
    // before reads as a plain string again.
    EXPECT_TRUE(DGTree::equal(std::get<DGTreeRef>(map[2].second), spStr("a_b $x")));
    // In a template "_" stands for a space, `$x` for a binding, and "#" ends a binding's name, so
    // "$type#Ref" gives `$type` followed by "Ref". A template with more than one piece becomes a
    // sequence, one with a single piece stays a string, as "c d" does, and an empty one becomes
    // the null tree.
    const DGTreeRef templates = spSeq({spSeq({spStr("a b "), spBind("x")}), spStr("a_b $x"), spSeq({spBind("type"), spStr("Ref")}),
                                       DGNullTree(), spStr("c d")});
    EXPECT_TRUE(DGTree::equal(std::get<DGTreeRef>(map[1].second), templates)) << spText(std::get<DGTreeRef>(map[1].second));
}

TEST(DGRuleFileProseSpellings, RemovalsNumberedSequencesAndElementByElement)
{
    // The directive may precede the section heading. The numbered lines belong to the first case
    // and end where "otherwise" begins. In the Colors sentence the remark in parentheses has to be
    // skipped, and `$colors` changes its meaning: one element inside `Color`, the whole rewritten
    // sequence inside `Array`. The Plain sentence leaves out both "where" clauses and the final
    // full stop, which must be accepted too.
    const auto file = spParse(R"(quoting: "text" is a template, 'text' a string
composing map:
- `Gone {}` is removed
- `State {content: $content<OPTIONAL>}` becomes, by cases:
  - when `$content<ANY>`: the sequence of
    1. `Save {}`
    2. `$content`
    3. `Restore {}`
  - otherwise: is removed
- `Colors {colors: $colors}` becomes, element by element (the engine's `each:wrap:replace:` replacement over `$colors`, as the rewriter does it): each element of `$colors` is rewritten as `Color {color: $colors}`, where `$colors` stands for that one element, and the result is `Array {objects: $colors}`, where `$colors` stands for the sequence of rewritten elements.
- `Plain {}` becomes, element by element: each element of `$x` is rewritten as `W {}`, and the result is `R {x: $x}`
)");
    ASSERT_TRUE(file->isValid()) << file->error().toStdString();
    const DGModuleMap map = file->map(DGRulePhase::Composing);
    // Four bullets give four entries; the accesses by index below depend on it.
    ASSERT_EQ(map.size(), 4u);
    EXPECT_TRUE(DGTree::equal(std::get<DGTreeRef>(map[0].second), DGDiscard()));
    const DGRuleMap* state = std::get_if<DGRuleMap>(&map[1].second);
    ASSERT_TRUE(state);
    ASSERT_EQ(state->size(), 2u);
    // The numbers give the order and do not appear in the tree. The second item is the binding
    // itself, so the state's content ends up between Save and Restore.
    EXPECT_TRUE(DGTree::equal((*state)[0].second, spSeq({spNode(u"Save"), spBind("content"), spNode(u"Restore")})))
        << spText((*state)[0].second);
    EXPECT_TRUE(DGTree::equal((*state)[1].second, DGDiscard()));
    // The prose must produce the same tree as the short form `EACH $colors WRAP … REPLACE …`, so
    // the rewriter needs no special handling for it.
    EXPECT_TRUE(DGTree::equal(std::get<DGTreeRef>(map[2].second),
                              DGNodeEachWrapReplace(spBind("colors"), spNode(u"Color", {{u"color", spBind("colors")}}),
                                                    spNode(u"Array", {{u"objects", spBind("colors")}}))))
        << spText(std::get<DGTreeRef>(map[2].second));
    EXPECT_TRUE(DGTree::equal(std::get<DGTreeRef>(map[3].second),
                              DGNodeEachWrapReplace(spBind("x"), spNode(u"W"), spNode(u"R", {{u"x", spBind("x")}}))));

    // Applies the parsed entries to real trees, which shows that the prose forms work and are not
    // merely read.
    const auto rewriter = DGRewriter::rewriterWithRules(DGModule::buildRulesFromMap(map));
    // Gone() is removed outright, while State() and State(content: []) are removed by the
    // "otherwise" case, because an empty sequence counts as no content; "kept" matches no rule and
    // stays. In the last run a single "a" that is not in a sequence is treated as one element and
    // still comes out inside a sequence.
    const struct {
        const char* input;
        const char* expected;
    } runs[] = {
        {"[Gone(), State(), State(content: []), \"kept\"]", "[\"kept\"]"},
        {"State(content: \"s\")", "[Save(), \"s\", Restore()]"},
        {"Colors(colors: [\"a\", \"b\"])", "Array(objects: [Color(color: \"a\"), Color(color: \"b\")])"},
        {"Colors(colors: \"a\")", "Array(objects: [Color(color: \"a\")])"},
    };
    for (const auto& run : runs) {
        const DGTreeRef result = rewriter->transformTree(ruleTree(QString::fromUtf8(run.input)));
        EXPECT_TRUE(DGTree::equal(result, ruleTree(QString::fromUtf8(run.expected)))) << run.input << " gave " << spText(result);
    }
}

TEST(DGRuleFileProseSpellings, MalformedProseNamesTheLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"quoting: maybe\n", "table.rules:1: expected 'quoting: templates' or 'quoting: strings'"},
        {"composing map:\n- A() becomes, by cases:\n  - when $x<1>: the sequence of\n  - otherwise: B()\n",
         "table.rules:4: expected the elements of 'the sequence of'"},
        {"composing map:\n- A() becomes, element by element: each element of $x becomes W()\n",
         "table.rules:2: expected 'is rewritten as'"},
        {"composing map:\n- A() becomes, element by element: each element of $x is rewritten as W(), where $y stands for it, and the result is R()\n",
         "table.rules:2: expected '$x' after 'where'"},
        {"composing map:\n- A() becomes, element by element: each element of $x is rewritten as W() and then R()\n",
         "table.rules:2: expected 'and the result is'"},
        {"composing map:\n- A() becomes, element by element (a remark\n", "table.rules:2: expected ')' to close the remark"},
    };
    // Each text is parsed on its own, so one malformed input cannot influence the next.
    for (const auto& c : cases) {
        const auto file = spParse(c.text);
        EXPECT_FALSE(file->isValid()) << c.text;
        EXPECT_TRUE(file->error().startsWith(QString::fromUtf8(c.error))) << c.text << "\ngave: " << file->error().toStdString();
    }
}

// The spellings of tables that write choices as "K -> V; otherwise -> D"
// and mark their templates by the template reader's own characters.
TEST(DGRuleFileProseSpellings, MarkedTemplatesAndArrowChoices)
{
    // In this mode the text decides: a double-quoted string is a template if it holds "_", "$" or
    // "#", and a single-quoted one stays a string even then, as with "a_b" and 'a_b'. Choices may
    // stand without the "sub-map:" prefix. Their keys can be a binding such as `$value:1` or the
    // shape of the matched node such as `(value: 2)`, and both may occur in one entry.
    const auto file = spParse(R"(quoting: marked ("text" holding "_", "$" or "#" is a template)
composing map:
| Matches | Becomes |
|---|---|
| A() | ["Canvas Drawings", "", "_$name", "$type#Ref", "a_b", 'a_b', "©"] |
| Line(text: $text) | $text:oneOf("", null) -> discard; otherwise -> Comment(content: "_$text") |
- Pick(value: $value) -> $value:1 -> "one"; (value: 2) -> "two"; otherwise -> "many"
quoting: strings
- B() -> "a_b $x"
)");
    ASSERT_TRUE(file->isValid()) << file->error().toStdString();
    const DGModuleMap map = file->map(DGRulePhase::Composing);
    // The fourth entry follows the switch back to plain strings and is checked at index 3 below.
    ASSERT_EQ(map.size(), 4u);
    // Texts without a mark stay strings, so titles and "" read as written.
    const DGTreeRef read = spSeq({spStr("Canvas Drawings"), spStr(""), spSeq({spStr(" "), spBind("name")}),
                                  spSeq({spBind("type"), spStr("Ref")}), spStr("a b"), spStr("a_b"), spStr("©")});
    EXPECT_TRUE(DGTree::equal(std::get<DGTreeRef>(map[0].second), read)) << spText(std::get<DGTreeRef>(map[0].second));
    EXPECT_TRUE(DGTree::equal(std::get<DGTreeRef>(map[3].second), spStr("a_b $x")));
    const DGRuleMap* line = std::get_if<DGRuleMap>(&map[1].second);
    ASSERT_TRUE(line);
    ASSERT_EQ(line->size(), 2u);
    // "otherwise" is stored under the same DGPatternNone key as "default", so both words mean the
    // same thing to the code that builds the rules.
    EXPECT_TRUE(DGTree::equal((*line)[1].first, DGPatternNone()));

    const auto rewriter = DGRewriter::rewriterWithRules(DGModule::buildRulesFromMap(map));
    // Of the four Line nodes the one with "x" becomes a Comment whose template gives the two
    // pieces " " and "x". Those with "" and null match the one-of pattern and are discarded.
    // Line() has no text child, and since `$text` is not marked optional, the entry does not match
    // and the node stays. Pick(value: 3) fits neither key and gets "many".
    const struct {
        const char* input;
        const char* expected;
    } runs[] = {
        {R"([Line(text: "x"), Line(text: ""), Line(text: null), Line()])", R"([Comment(content: [" ", "x"]), Line()])"},
        {"[Pick(value: 1), Pick(value: 2), Pick(value: 3)]", R"(["one", "two", "many"])"},
    };
    for (const auto& run : runs) {
        const DGTreeRef result = rewriter->transformTree(ruleTree(QString::fromUtf8(run.input)));
        EXPECT_TRUE(DGTree::equal(result, ruleTree(QString::fromUtf8(run.expected)))) << run.input << " gave " << spText(result);
    }
    // A choice needs its arrows and at most one default.
    for (const char* bad : {"composing map:\n- A(v: $x) -> $x:1 -> B(); otherwise C()\n",
                            "composing map:\n- A(v: $x) -> $x:1 -> B(); otherwise -> C(); otherwise -> D()\n"}) {
        // The first text lacks the arrow after "otherwise", the second has two of them. Here just
        // the file name and line are compared, not the wording of the message.
        const auto malformed = spParse(bad);
        EXPECT_FALSE(malformed->isValid()) << bad;
        EXPECT_TRUE(malformed->error().startsWith(QStringLiteral("table.rules:2:"))) << malformed->error().toStdString();
    }
}

} // namespace
