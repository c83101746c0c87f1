// The rule-file reader: the notation's spellings, the file's sections and
// entry forms, parameters and module code, the errors (file and line), and
// every rule file of the application.
#include "rulegraft/modules/DGRuleFile.h"

#include "rulegraft/core/DGConversion.h"
#include "rulegraft/core/DGParser.h"
#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The rf helpers build trees through the tree API, not from rule text, so an expected value made
// with them does not depend on the reader being tested. Without entries this gives what the text
// `A{}` reads as.
DGTreeRef rfNode(QStringView type, std::initializer_list<DGNodeEntry> entries = {})
{
    return DGNode::createWithChildren(type, entries);
}
// Takes the general node class instead of a type name. Both `{k: $x}` and `DGNode{k: $x}` are
// expected to read as this tree, which is how a pattern tests keys without naming a type.
DGTreeRef rfUntyped(std::initializer_list<DGNodeEntry> entries)
{
    return DGNode::createWithChildren(DGTreeClass::Node(), entries);
}
DGTreeRef rfStr(const char* utf8) { return DGString::createWithString(QString::fromUtf8(utf8)); }
DGTreeRef rfNum(double value) { return DGNumberWithReal(value); }
DGTreeRef rfSeq(std::initializer_list<DGTreeRef> elements) { return DGSequence::createWithChildren(elements); }
// An empty pattern list gives the bare binding `$x`. Several patterns stand for `$x(A{} & B{})`,
// and one for `$x<A{}>`, `$x:A{}` or, with the optional wildcard, `$x?`.
DGTreeRef rfBind(const char* name, const QList<DGTreeRef>& patterns = {})
{
    return DGPattern::bindingNamed(QString::fromLatin1(name), patterns);
}
// The wildcards and the discard tree come as plain pointers. Retaining takes a reference of its
// own, so the result can be stored in tables and lists next to freshly built trees.
DGTreeRef rfShared(const DGTree* tree) { return DGTreeRef::retain(tree); }
DGTreeRef rfEither(const QList<DGTreeRef>& options) { return DGPattern::patternMatchingOneOfPatterns(options); }

// The name given here is the one that starts the expected messages, as in "test.rules:3: ...".
// Malformed text still returns an object to ask for isValid() and error(), so callers check that
// before they look at the entries.
std::shared_ptr<const DGRuleFile> rfParse(const char* text)
{
    return DGRuleFile::parse(QStringLiteral("test.rules"), QString::fromUtf8(text));
}

// Accepts null, so a failure message can still be printed when the reader gave no tree.
std::string rfText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

TEST(DGRuleFileNotation, EverySpellingReadsAsItsTree)
{
    // These trees are shared by many rows below. Reuse does not weaken the comparison, because the
    // loop compares by structure with DGTree::equal and not by address.
    const DGTreeRef a = rfNode(u"A");
    const DGTreeRef b = rfNode(u"B");
    const DGTreeRef any = rfShared(DGPatternAny());
    const DGTreeRef none = rfShared(DGPatternNone());
    const DGTreeRef optional = rfShared(DGPatternOptional());
    // Each row pairs one spelling with the tree it has to give. Rows with the same tree pin down
    // synonyms: `$x?` and `$x(OPTIONAL)`, or the `,`, `;` and `|` separators inside the one-of
    // forms. The template rows take their expected tree from DGParser, so they check that the
    // notation hands over the same text after its escapes are resolved, except `template "_"`,
    // which has to give a single space.
    const struct {
        const char* text;
        DGTreeRef tree;
    } cases[] = {
        // nodes, sequences, leaves
        {"Point{x: 1, y: 0.5}", rfNode(u"Point", {{u"x", rfNum(1)}, {u"y", rfNum(0.5)}})},
        {"Point {x: -2}", rfNode(u"Point", {{u"x", rfNum(-2)}})},
        {"Point(x: 1)", rfNode(u"Point", {{u"x", rfNum(1)}})},
        {"Empty{}", rfNode(u"Empty")},
        {"{isLocal: true}", rfUntyped({{u"isLocal", DGTrueTree()}})},
        {"DGNode{farEdge: $right}", rfUntyped({{u"farEdge", rfBind("right")}})},
        {"[1, \"a\", [], NULL]", rfSeq({rfNum(1), rfStr("a"), rfSeq({}), DGNullTree()})},
        {"[Null, null, nil]", rfSeq({DGNullTree(), DGNullTree(), DGNullTree()})},
        {"[true, false, YES, NO]", rfSeq({DGTrueTree(), DGFalseTree(), DGTrueTree(), DGFalseTree()})},
        {"[5.1, 1e-3, 12]", rfSeq({rfNum(5.1), rfNum(0.001), rfNum(12)})},
        {"\"a \\\"b\\\" \\\\ \\n\"", rfStr("a \"b\" \\ \n")},
        {"'single'", rfStr("single")},
        {"\"Empty.\"", rfStr("Empty.")},
        // templates
        {"template \"($exp)\"", DGParser::treeFromString(QStringLiteral("($exp)"))},
        {"template \"$identifier#Rect\"", DGParser::treeFromString(QStringLiteral("$identifier#Rect"))},
        {"template \"_\"", rfStr(" ")},
        {"T\"$left == $right\"", DGParser::treeFromString(QStringLiteral("$left == $right"))},
        {"Text(\"draw\")", rfStr("draw")},
        {"parse(\"a\\nb\")", DGParser::treeFromString(QStringLiteral("a\nb"))},
        // bindings
        {"$x", rfBind("x")},
        {"$identifier_nested", rfBind("identifier_nested")},
        {"$x?", rfBind("x", {optional})},
        {"$x(OPTIONAL)", rfBind("x", {optional})},
        {"$x(NONE)", rfBind("x", {none})},
        {"$x(false)", rfBind("x", {DGFalseTree()})},
        {"$x([ANY])", rfBind("x", {rfSeq({any})})},
        {"$x(A{} & B{})", rfBind("x", {a, b})},
        {"$x<A{}>", rfBind("x", {a})},
        {"$x<A{} & B{}>", rfBind("x", {a, b})},
        {"$x<Except(OneOf[A{} | B{}])>", rfBind("x", {DGPattern::patternMatchingAnythingExcept(rfEither({a, b}))})},
        {"$x:A{}", rfBind("x", {a})},
        {"$x:(A{} & B{})", rfBind("x", {a, b})},
        {"{k: $x, l: $y}", rfUntyped({{u"k", rfBind("x")}, {u"l", rfBind("y")}})},
        // wildcards and combinations
        {"[ANY, Any, any, PatternAny]", rfSeq({any, any, any, any})},
        {"[NONE, None, none, PatternNone]", rfSeq({none, none, none, none})},
        {"[OPTIONAL, Optional, optional, PatternOptional]", rfSeq({optional, optional, optional, optional})},
        {"oneOf(NONE; true)", rfEither({none, DGTrueTree()})},
        {"oneOf(A{}, B{})", rfEither({a, b})},
        {"OneOf[A{} | B{}]", rfEither({a, b})},
        {"either(A{} | B{})", rfEither({a, b})},
        {"EITHER(A{}, B{})", rfEither({a, b})},
        {"OneOf(A{} | B{})", rfEither({a, b})},
        {"OneOf(None | false)", rfEither({none, DGFalseTree()})},
        {"$s:Contains(OneOf(A{} | B{}), 1)", rfBind("s", {DGPattern::patternMatchingTreeThatContains(rfEither({a, b}), 1)})},
        {"{item: Except(A{})}", rfUntyped({{u"item", DGPattern::patternMatchingAnythingExcept(a)}})},
        {"except(A{})", DGPattern::patternMatchingAnythingExcept(a)},
        {"EXCEPT(A{})", DGPattern::patternMatchingAnythingExcept(a)},
        {"contains(A{}, 1)", DGPattern::patternMatchingTreeThatContains(a, 1)},
        {"Contains(A{}, 2)", DGPattern::patternMatchingTreeThatContains(a, 2)},
        {"CONTAINS(A{}, at least 3)", DGPattern::patternMatchingTreeThatContains(a, 3)},
        {"META(DGNumber)", DGMetaTree(DGTreeClass::Number())},
        {"META(DGNode)", DGMetaTree(DGTreeClass::Node())},
        {"META(Point)", DGMetaTree(DGNode_classForType(u"Point"))},
        // replacements
        {"[DISCARD, Discard, discard]", rfSeq({rfShared(DGDiscard()), rfShared(DGDiscard()), rfShared(DGDiscard())})},
        {"RuleEachWrap{each: $s, wrap: [$s, \",\"], replace: $s}",
         DGNodeEachWrapReplace(rfBind("s"), rfSeq({rfBind("s"), rfStr(",")}), rfBind("s"))},
        {"each($s, wrap: W{}, replace: [$s])", DGNodeEachWrapReplace(rfBind("s"), rfNode(u"W"), rfSeq({rfBind("s")}))},
        {"each($s, join: \", \", replace: $s)", DGNodeEachJoinReplace(rfBind("s"), rfStr(", "), rfBind("s"))},
        {"EachJoin(each: $s, join: J{}, replace: $s)", DGNodeEachJoinReplace(rfBind("s"), rfNode(u"J"), rfBind("s"))},
        {"EachWrap(each: $s, wrap: W{item: $s}, replace: C{content: $s})",
         DGNodeEachWrapReplace(rfBind("s"), rfNode(u"W", {{u"item", rfBind("s")}}), rfNode(u"C", {{u"content", rfBind("s")}}))},
    };
    // Expectations that do not stop the test are used here, so one wrong spelling does not hide
    // the others. The message shows the source text with both trees.
    for (const auto& c : cases) {
        const DGTreeRef read = ruleTree(QString::fromUtf8(c.text));
        EXPECT_TRUE(DGTree::equal(read, c.tree)) << c.text << "\nread: " << rfText(read) << "\nexpected: " << rfText(c.tree);
    }
}

TEST(DGRuleFileNotation, CopiedProseFormsReadAsEntries)
{
    // Bullets, numbers, backticks, an arrow on the next line, an entry over
    // several lines, a trailing ";" or ".", comments and blank lines.
    const auto file = rfParse(R"(# a comment
composing map:
- `A{x: $x}` → `B{y: $x}`
1. `C{}` -> `D{}`;

10. Shape{name: $name,
          rectangle: $rectangle}
→ Section{name: $name, content: [
  $rectangle,
  Fill{}]}
* E{} → F{}.
| Pattern | Replacement |
|---|---|
| `G{}` | `template "g"` |
| `OneOf[H{} | I{}]` | "h" |
)");
    // Stops here on a parse error, since a malformed file hands out an empty map and the reader's
    // own message says more than a wrong size would.
    ASSERT_TRUE(file->isValid()) << file->error().toStdString();
    const DGModuleMap map = file->map(DGRulePhase::Composing);
    // Six entries are expected from the text above. The table's heading row and its dashed row
    // give none, the list numbers 1 and 10 leave no trace, and the Shape entry is joined from four
    // lines into one pattern and one replacement.
    const std::vector<std::pair<DGTreeRef, DGTreeRef>> expected = {
        {rfNode(u"A", {{u"x", rfBind("x")}}), rfNode(u"B", {{u"y", rfBind("x")}})},
        {rfNode(u"C"), rfNode(u"D")},
        {rfNode(u"Shape", {{u"name", rfBind("name")}, {u"rectangle", rfBind("rectangle")}}),
         rfNode(u"Section", {{u"name", rfBind("name")}, {u"content", rfSeq({rfBind("rectangle"), rfNode(u"Fill")})}})},
        {rfNode(u"E"), rfNode(u"F")},
        {rfNode(u"G"), rfStr("g")},
        {rfEither({rfNode(u"H"), rfNode(u"I")}), rfStr("h")},
    };
    // The sizes have to agree before the loop, which runs over the map but indexes the expected
    // list with the same number.
    ASSERT_EQ(map.size(), expected.size());
    for (std::size_t i = 0; i < map.size(); ++i) {
        EXPECT_TRUE(DGTree::equal(map[i].first, expected[i].first)) << i << ": " << rfText(map[i].first);
        // An entry's second half is a variant: a plain tree here, a DGRuleMap when the entry has
        // cases. get_if gives null for the wrong kind, and the assertion below stops before the
        // dereference.
        const DGTreeRef* replacement = std::get_if<DGTreeRef>(&map[i].second);
        ASSERT_TRUE(replacement) << i;
        EXPECT_TRUE(DGTree::equal(*replacement, expected[i].second)) << i << ": " << rfText(*replacement);
    }
}

TEST(DGRuleFileNotation, SubMapCasesInEveryForm)
{
    // The first entry mixes the case spellings on purpose: "matches" with a colon, a bare key with
    // an arrow, a trailing ";" or "." and none. The last entry has neither a bullet nor an arrow
    // of its own, yet has to be read as an entry with cases.
    const auto file = rfParse(R"(unparsing map:
- `Logarithm{base: $base, value: $value}` →
  - when `$base` matches `E{}`: `Natural{value: $value}`
  - when the matched tree matches `{value: 0}`: `Zero{}`;
  - when $base<10> → Decimal{value: $value}
  - when DGNode{base: 2} → Binary{value: $value}
  - otherwise: `Other{}`.
- `Visibility{visibility: $visibility(OPTIONAL)}`:
  - when `$visibility` matches `oneOf(NONE; NULL)`: `DISCARD`;
- `Last{}` → `L{}`
ShapeSection{alwaysNest: $alwaysNest?}
  - when DGNode{alwaysNest: true} → Nested{}
  - otherwise → Flat{}
)");
    ASSERT_TRUE(file->isValid()) << file->error().toStdString();
    const DGModuleMap map = file->map(DGRulePhase::Unparsing);
    // Four entries and not more: the indented "when" and "otherwise" lines belong to the entry
    // above them and must not be counted as entries.
    ASSERT_EQ(map.size(), 4u);
    const DGRuleMap* cases = std::get_if<DGRuleMap>(&map[0].second);
    ASSERT_TRUE(cases);
    // How each case becomes a key: "when `$base` matches `E{}`" gives the binding `$base` with the
    // pattern `E{}`, "when the matched tree matches `{value: 0}`" gives that pattern alone, and
    // "otherwise" gives the none pattern. The cases keep the order of the file, with the default
    // last.
    const std::vector<std::pair<DGTreeRef, DGTreeRef>> expected = {
        {rfBind("base", {rfNode(u"E")}), rfNode(u"Natural", {{u"value", rfBind("value")}})},
        {rfUntyped({{u"value", rfNum(0)}}), rfNode(u"Zero")},
        {rfBind("base", {rfNum(10)}), rfNode(u"Decimal", {{u"value", rfBind("value")}})},
        {rfUntyped({{u"base", rfNum(2)}}), rfNode(u"Binary", {{u"value", rfBind("value")}})},
        {rfShared(DGPatternNone()), rfNode(u"Other")},
    };
    ASSERT_EQ(cases->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(DGTree::equal((*cases)[i].first, expected[i].first)) << i << ": " << rfText((*cases)[i].first);
        EXPECT_TRUE(DGTree::equal((*cases)[i].second, expected[i].second)) << i << ": " << rfText((*cases)[i].second);
    }
    const DGRuleMap* second = std::get_if<DGRuleMap>(&map[1].second);
    ASSERT_TRUE(second);
    // Visibility has a single case and no "otherwise". The reader must not add a default of its
    // own, and the runs below show what follows from that.
    ASSERT_EQ(second->size(), 1u);

    // As rules: a case on a binding tests the bound tree, any other the
    // whole match, the default takes the rest.
    const DGRuleList rules = DGModule::buildRulesFromMap(map);
    // The cases were compared as data above; from here the same map is turned into rules and
    // applied, so a key that looks right but tests the wrong tree is caught too.
    const auto rewriter = DGRewriter::rewriterWithRules(rules);
    const struct {
        const char* input;
        const char* expected;
    } runs[] = {
        {"Logarithm{base: E{}, value: 3}", "Natural{value: 3}"},
        {"Logarithm{base: 10, value: 3}", "Decimal{value: 3}"},
        {"Logarithm{base: 2, value: 3}", "Binary{value: 3}"},
        {"Logarithm{base: 5, value: 0}", "Zero{}"},
        {"Logarithm{base: 5, value: 3}", "Other{}"},
        {"[Visibility{}, Visibility{visibility: NULL}]", "[]"},
        {"Visibility{visibility: Public{}}", "NULL"},
        {"[ShapeSection{alwaysNest: true}, ShapeSection{}]", "[Nested{}, Flat{}]"},
    };
    // With base 5 and value 0 the `E{}` case fails and `{value: 0}` gives Zero; with value 3 no
    // key fits and the default gives Other. A Visibility without its optional key matches NONE and
    // is discarded, so the sequence ends up empty. One holding `Public{}` matches no case and,
    // lacking a default, becomes NULL.
    for (const auto& run : runs) {
        const DGTreeRef result = rewriter->transformTree(ruleTree(QString::fromUtf8(run.input)));
        EXPECT_TRUE(DGTree::equal(result, ruleTree(QString::fromUtf8(run.expected)))) << run.input << " gave " << rfText(result);
    }
}

TEST(DGRuleFileNotation, BracedMapsReadAsSubMaps)
{
    // The braced forms: keys on a binding or on the whole match, "map on
    // $x:" putting the binding before every key but the default, a default
    // written None, default or after the brace, over several lines.
    const auto file = rfParse(R"(composing map:
- T{inside: $inside:Optional} -> map {$inside:true -> "in"; None -> Out{}}
- C{author: $author} -> map on $author: {"" -> Anonymous{}; None -> Named{name: $author}}
- S{tree: $tree} -> map on $tree: {Contains(OneOf(A{} | B{}), 1) -> Found{};
    None -> Discard;}
- K{} -> map {{kind: 1} -> One{}} default Other{}
| `R{}` | `map {{kind: 2} -> Two{}; otherwise -> Rest{}}` |
)");
    ASSERT_TRUE(file->isValid()) << file->error().toStdString();
    const DGModuleMap map = file->map(DGRulePhase::Composing);
    // The fourth entry holds a nested brace in its key and the third runs over two lines. Neither
    // may end its entry early, so the count is checked first.
    ASSERT_EQ(map.size(), 5u);
    const DGTreeRef none = rfShared(DGPatternNone());
    // With "map on $author:" the key `""` becomes `$author` holding the pattern `""`, while None
    // stays the plain none pattern. "None", "otherwise" and a "default" after the closing brace
    // all have to arrive as the same last case.
    const std::vector<std::vector<std::pair<DGTreeRef, DGTreeRef>>> expected = {
        {{rfBind("inside", {DGTrueTree()}), rfStr("in")}, {none, rfNode(u"Out")}},
        {{rfBind("author", {rfStr("")}), rfNode(u"Anonymous")}, {none, rfNode(u"Named", {{u"name", rfBind("author")}})}},
        {{rfBind("tree", {DGPattern::patternMatchingTreeThatContains(rfEither({rfNode(u"A"), rfNode(u"B")}), 1)}),
          rfNode(u"Found")},
         {none, rfShared(DGDiscard())}},
        {{rfUntyped({{u"kind", rfNum(1)}}), rfNode(u"One")}, {none, rfNode(u"Other")}},
        {{rfUntyped({{u"kind", rfNum(2)}}), rfNode(u"Two")}, {none, rfNode(u"Rest")}},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const DGRuleMap* cases = std::get_if<DGRuleMap>(&map[i].second);
        ASSERT_TRUE(cases) << i;
        // Both the number of cases and their order matter. A default that was dropped, or stored
        // twice, shows up here before the cases are indexed.
        ASSERT_EQ(cases->size(), expected[i].size()) << i;
        for (std::size_t k = 0; k < expected[i].size(); ++k) {
            EXPECT_TRUE(DGTree::equal((*cases)[k].first, expected[i][k].first)) << i << "." << k << ": " << rfText((*cases)[k].first);
            EXPECT_TRUE(DGTree::equal((*cases)[k].second, expected[i][k].second)) << i << "." << k << ": " << rfText((*cases)[k].second);
        }
    }

    // As rules: the key on a binding tests the bound tree; an unbound
    // optional binding falls to the default.
    const auto rewriter = DGRewriter::rewriterWithRules(DGModule::buildRulesFromMap(map));
    const struct {
        const char* input;
        const char* expected;
    } runs[] = {
        {"T{inside: true}", "\"in\""},
        {"[T{inside: false}, T{}]", "[Out{}, Out{}]"},
        {"[C{author: \"\"}, C{author: \"Ann\"}]", "[Anonymous{}, Named{name: \"Ann\"}]"},
        {"[S{tree: [X{}, [B{}]]}, S{tree: [X{}]}]", "[Found{}]"},
        {"[K{kind: 1}, K{kind: 3}]", "[One{}, Other{}]"},
    };
    // `S{tree: [X{}, [B{}]]}` gives Found because the contains pattern also sees the `B{}` one
    // level further down. The second S holds neither `A{}` nor `B{}`, takes the default and is
    // discarded, so two elements go in and one comes out.
    for (const auto& run : runs) {
        const DGTreeRef result = rewriter->transformTree(ruleTree(QString::fromUtf8(run.input)));
        EXPECT_TRUE(DGTree::equal(result, ruleTree(QString::fromUtf8(run.expected)))) << run.input << " gave " << rfText(result);
    }
}

TEST(DGRuleFileRules, ListEntriesBecomeRulesInFileOrder)
{
    // One entry of each kind a rules section can hold: a sub-rewrite with its own nested cases, a
    // handler, a rule supplied by name, a plain replacement, a discard and a case map. The cleanup
    // section after them lists patterns without replacements.
    const auto file = rfParse(R"(composing rules:
1. `Scope{identifier: $id, content: $content}`, rewrite $content using:
   - `Placeholder{}` → `$id`
   - `Other{value: $v}` →
     - when `$v` matches `1`: `"one"`
     - otherwise: `"many"`
2. `Count{items: $items}` → handler countItems
3. rule precedences
4. `Plain{}` → `Replaced{}`
5. `Gone{}` → DISCARD
6. `Pick{a: $a}` →
   - when `$a` matches `true`: `"yes"`
composing cleanup:
- `Left{}`
- Right{side: 1}
)");
    ASSERT_TRUE(file->isValid()) << file->error().toStdString();
    // Made in code and not read from the file, so its pointer can be compared later with the rule
    // that the "rule precedences" entry yields.
    const DGRulePtr precedences = DGRule::matchReplace(rfNode(u"Precedence"), rfStr("p"));
    // Handlers and rules are found by the names the file uses, so the strings below have to match
    // "handler countItems" and "rule precedences" exactly.
    DGRuleFile::Code code;
    // A handler receives the matched tree and the bindings and returns the replacement. This one
    // needs only the binding, so the first parameter has no name.
    code.handlers.emplace_back(QStringLiteral("countItems"), [](const DGTree*, DGRuleBindingsPtr& bindings) -> DGTreeRef {
        // The value is used without a check. That rests on the pattern `Count{items: $items}`,
        // where the binding is not optional, and on the run below passing a sequence.
        const DGTree* items = bindings->value(u"items");
        return DGNumberWithUnsigned(items->asSequence()->count());
    });
    code.rules.emplace_back(QStringLiteral("precedences"), precedences);
    // The empty second argument means no parameters, which suits this file because it uses none.
    const DGRuleList rules = file->rules(DGRulePhase::Composing, {}, code);
    // One rule per numbered entry. The sub-rewrite's inner rules and the cases belong to their
    // entry and do not add to the count, and neither do the two cleanup patterns.
    ASSERT_EQ(rules.size(), 6);
    // The class names show which kind of rule each entry turned into. The positions matter as much
    // as the kinds, since they prove that rules supplied by code keep their place between those
    // written in the file.
    EXPECT_STREQ(rules[0]->className(), "DGSubrewriteRule");
    EXPECT_STREQ(rules[1]->className(), "DGCustomRule");
    // Compares pointers: the rule given by the module has to go into the list itself, not as a
    // copy or a wrapper.
    EXPECT_EQ(rules[2], precedences);
    EXPECT_STREQ(rules[3]->className(), "DGReplaceRule");
    EXPECT_STREQ(rules[4]->className(), "DGDiscardRule");
    EXPECT_STREQ(rules[5]->className(), "DGMapRule");
    // Cleanup patterns are kept apart from the rules of the same phase and have to be asked for
    // separately.
    EXPECT_EQ(file->cleanup(DGRulePhase::Composing).size(), 2);
    // A "rules" section does not show up as a map, and the next check shows that a phase without a
    // section gives an empty list and no error.
    EXPECT_TRUE(file->map(DGRulePhase::Composing).empty());
    EXPECT_TRUE(file->rules(DGRulePhase::Unparsing).isEmpty());

    const auto rewriter = DGRewriter::rewriterWithRules(rules);
    const struct {
        const char* input;
        const char* expected;
    } runs[] = {
        {"Scope{identifier: \"r\", content: [Placeholder{}, Other{value: 1}, Other{value: 2}]}", "[\"r\", \"one\", \"many\"]"},
        {"Count{items: [1, 2, 3]}", "3"},
        {"[Precedence{}, Plain{}, Gone{}]", "[\"p\", Replaced{}]"},
    };
    // In the Scope run `$id` is bound to "r" by the outer pattern and used by the inner
    // `Placeholder{}` rule, so the sub-rewrite has to see the outer bindings. Its result is the
    // rewritten content alone: the placeholder gives "r", value 1 gives "one" and value 2 falls to
    // "many".
    for (const auto& run : runs) {
        const DGTreeRef result = rewriter->transformTree(ruleTree(QString::fromUtf8(run.input)));
        EXPECT_TRUE(DGTree::equal(result, ruleTree(QString::fromUtf8(run.expected)))) << run.input << " gave " << rfText(result);
    }
}

TEST(DGRuleFileRules, ParametersAreFilledWhenTheRulesAreBuilt)
{
    // Two spellings of a parameter are used, `@name` and `configuration.name`, one as a whole
    // replacement and one inside a sequence. The third entry has none, for the check on sharing
    // below.
    const auto file = rfParse(R"(unparsing map:
- `Indentation{}` → `@indentation`
- `Scope{content: $c}` → `[configuration.stringBeforeScope, $c]`
- `Fixed{}` → `"fixed"`
)");
    ASSERT_TRUE(file->isValid()) << file->error().toStdString();
    // The names come without the `@` or `configuration.` in front, which is the form the module
    // has to use as keys when it supplies the values.
    EXPECT_EQ(file->parameterNames(), (QStringList{"indentation", "stringBeforeScope"}));
    const DGRuleFile::Parameters tabs = {{QStringLiteral("indentation"), rfStr("\t")},
                                         {QStringLiteral("stringBeforeScope"), rfStr("\n")}};
    const DGModuleMap map = file->map(DGRulePhase::Unparsing, tabs);
    ASSERT_EQ(map.size(), 3u);
    EXPECT_TRUE(DGTree::equal(std::get<DGTreeRef>(map[0].second), rfStr("\t")));
    // The parameter is filled in place while the binding `$c` next to it stays a binding, since
    // its value is known only when a rule matches.
    EXPECT_TRUE(DGTree::equal(std::get<DGTreeRef>(map[1].second), rfSeq({rfStr("\n"), rfBind("c")})));
    // An entry without parameters is handed out as read, not copied.
    EXPECT_EQ(std::get<DGTreeRef>(map[2].second).get(), std::get<DGTreeRef>(file->map(DGRulePhase::Unparsing, tabs)[2].second).get());

    // A parameter the module does not give: reported with the entry's line,
    // the entry left out.
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    // Only the value for the Scope entry is missing. That costs this one entry, and the other two
    // of the three still arrive, so the size is 2 and the file as a whole stays usable.
    const DGModuleMap partial = file->map(DGRulePhase::Unparsing, {{QStringLiteral("indentation"), rfStr("  ")}});
    EXPECT_EQ(partial.size(), 2u);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(u"test.rules:3: the module gives no parameter 'stringBeforeScope'"))
        << log.lines[0].toStdString();
}

TEST(DGRuleFileRules, MissingHandlerOrRuleIsReportedWithItsLine)
{
    // The file is valid although neither name exists. Reading checks only the notation; names are
    // looked up when the rules are built, since only then is the module's code at hand.
    const auto file = rfParse("composing rules:\n- A{} → handler missing\n- rule absent\n- B{} → C{}\n");
    ASSERT_TRUE(file->isValid()) << file->error().toStdString();
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    EXPECT_EQ(file->rules(DGRulePhase::Composing).size(), 1);
    // One report for each missing name: the first failure must not stop the build or hide the
    // second.
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_TRUE(log.lines[0].contains(u"test.rules:2: the module gives no handler 'missing'")) << log.lines[0].toStdString();
    EXPECT_TRUE(log.lines[1].contains(u"test.rules:3: the module gives no rule 'absent'")) << log.lines[1].toStdString();
}

TEST(DGRuleFileErrors, MalformedFilesNameTheFileAndLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"- A{} → B{}\n", "test.rules:1: an entry before any section"},
        {"composing map:\n- A{x: [1,\n  2} → B{}\n", "test.rules:3: expected ',' or ']' in the sequence opened on line 2, found '}'"},
        {"composing map:\n\n- A{x: 1 → B{}\n", "test.rules:3: expected ',' or '}' in the node opened on line 3, found '→'"},
        {"composing map:\n- A{} B{}\n", "test.rules:2: expected '→' after the pattern, found 'B'"},
        {"composing map:\n- A → B{}\n", "test.rules:2: expected a tree (a node needs braces: 'A{}')"},
        {"composing map:\n- A{} → B{}\n- C{\n", "test.rules:3: expected a key in the node opened on line 3, found the end of the file"},
        {"composing map:\n- A{} → \"open\n", "test.rules:2: string not closed on its line"},
        {"composing map:\n- A{} → \"\\q\"\n", "test.rules:2: unknown escape '\\q' in a string"},
        {"composing map:\n- A{x: 1, x: 2} → B{}\n", "test.rules:2: the key 'x' twice in one node"},
        {"composing map:\n- A{} →\n  - otherwise: B{}\n  - otherwise: C{}\n", "test.rules:4: a second 'otherwise'"},
        {"composing map:\n- A{} →\n  - when $x B{}\n", "test.rules:3: expected ':' or '→' after the case, found 'B'"},
        {"composing map:\n- A{} → handler h\n", "test.rules:2: expected a tree (a node needs braces: 'handler{}')"},
        {"composing map:\n- A{s: $s}, rewrite $s using:\n  - B{} → C{}\n", "test.rules:2: a sub-rewrite stands in a rules section"},
        {"composing rules:\n- A{s: $s}, rewrite $s using:\n- B{} → C{}\n", "test.rules:3: expected the sub-rewrite's rules, indented below it"},
        {"composing map:\n- A{} → B{} C{}\n", "test.rules:2: expected the end of the entry, found 'C'"},
        {"composing map:\n- A{x: $y(B{} & C{}} → D{}\n", "test.rules:2: expected ')' to close the binding's patterns opened on line 2"},
        {"composing map:\n- contains(A{}) → D{}\n", "test.rules:2: expected ',' and a count in 'contains'"},
        {"composing map:\n- A{} → B{} % C{}\n", "test.rules:2: unexpected character '%'"},
        {"composing map: extra\n", "test.rules:1: a section header stands alone on its line"},
        {"composing map:\n- A{} → map {B{} → C{}; None → D{}; default → E{}}\n", "test.rules:2: a second default in the map of line 2"},
        {"composing map:\n- A{} → map {B{} → C{}} default D{}; default E{}\n", "test.rules:2: expected the end of the entry"},
        {"composing map:\n- A{} → map {B{} C{}}\n", "test.rules:2: expected '->' after the key of a map case, found 'C'"},
        {"composing map:\n- A{} → map {B{} → C{} D{}}\n", "test.rules:2: expected ';' or '}' after a case of the map of line 2, found 'D'"},
        {"composing map:\n- A{} → map on $x: {B{} → C{}\n", "test.rules:2: expected ';' or '}' after a case of the map of line 2"},
        {"composing map:\n- A{} → map {}\n", "test.rules:2: a map without cases"},
    };
    // 300 nested sequences go past the limit of 256 levels, so the reader has to answer with an
    // error instead of recursing further. The brackets are balanced, which leaves the depth as the
    // only thing to complain about.
    const std::string deep = "composing map:\n- " + std::string(300, '[') + "1" + std::string(300, ']') + " → A{}\n";
    EXPECT_TRUE(rfParse(deep.c_str())->error().startsWith(u"test.rules:2: trees nested more than 256 levels deep"));
    for (const auto& c : cases) {
        const auto file = rfParse(c.text);
        EXPECT_FALSE(file->isValid()) << c.text;
        EXPECT_TRUE(file->error().startsWith(QString::fromUtf8(c.error))) << c.text << "\ngave: " << file->error().toStdString();
        // A malformed file gives nothing at all, not even the entries read before the error. The
        // row whose `C{` is never closed has a correct `A{} → B{}` above it, and that entry must
        // not appear either.
        EXPECT_TRUE(file->map(DGRulePhase::Composing).empty()) << c.text;
        EXPECT_TRUE(file->rules(DGRulePhase::Composing).isEmpty()) << c.text;
    }
}

TEST(DGRuleFileErrors, AModuleFileIsReadOnceAndAMalformedOneReportedOnce)
{
    // The three escaped bytes are the arrow '→' in UTF-8. The space after `\x92` is needed: a hex
    // escape takes every hex digit that follows, and B is one, so without the space it would
    // become part of the escape.
    static const unsigned char good[] = "composing map:\n- A{} \xE2\x86\x92 B{}\n";
    static const unsigned char bad[] = "composing map:\n- A{} \xE2\x86\x92 B{}\n- C{}\n";
    // The sizes leave out the zero that ends a string literal, so only the text itself is handed
    // to the reader. Static storage keeps texts and list in place after this test ends.
    static const DGModuleTextEntry texts[] = {{"general/Good.rules", good, sizeof good - 1},
                                              {"general/Bad.rules", bad, sizeof bad - 1},
                                              {"general/Notes.txt", good, sizeof good - 1}};
    static const DGModuleList list{nullptr, 0, texts, 3};
    // Notes.txt holds the same correct rules as Good.rules and is still left out, so files are
    // chosen by their ending and not by content. The paths keep the order of the list.
    EXPECT_EQ(DGRuleFile::rulePaths(list), (QStringList{"general/Good.rules", "general/Bad.rules"}));
    const DGRuleFile& first = DGRuleFile::named(list, u"general/Good.rules");
    EXPECT_TRUE(first.isValid());
    // Comparing addresses shows that the second request returns the stored file; a second parse
    // would give an equal object elsewhere.
    EXPECT_EQ(&DGRuleFile::named(list, u"general/Good.rules"), &first);
    EXPECT_EQ(first.map(DGRulePhase::Composing).size(), 1u);

    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    const DGRuleFile& bad1 = DGRuleFile::named(list, u"general/Bad.rules");
    const DGRuleFile& bad2 = DGRuleFile::named(list, u"general/Bad.rules");
    EXPECT_EQ(&bad1, &bad2);
    EXPECT_FALSE(bad1.isValid());
    EXPECT_TRUE(bad1.map(DGRulePhase::Composing).empty());
    // Two lookups and one request for the map leave a single report. A malformed file is
    // remembered like a good one, so using it repeatedly does not flood the log.
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(u"general/Bad.rules:3: expected '→' after the pattern")) << log.lines[0].toStdString();
    // A path that is not in the list still returns a file that can be asked, only an invalid one,
    // and adds the second line to the log.
    EXPECT_FALSE(DGRuleFile::named(list, u"general/Missing.rules").isValid());
    EXPECT_EQ(log.lines.size(), 2);
}

TEST(DGRuleFileBuiltIn, EveryRuleFileOfTheModulesParses)
{
    const QStringList paths = DGRuleFile::rulePaths(DGBuiltInModuleList());
    // Naming two files that must be there keeps the test from passing on an empty list, for which
    // the loop below would check nothing.
    EXPECT_TRUE(paths.contains(QStringLiteral("general/GeneralFiles.rules")));
    EXPECT_TRUE(paths.contains(QStringLiteral("general/CodeStructure.rules")));
    for (const QString& path : paths) {
        const DGRuleFile& file = DGRuleFile::builtIn(path);
        EXPECT_TRUE(file.isValid()) << file.error().toStdString();
        // A file can be valid and still hold no entries, so validity alone is not enough. The sum
        // runs over all three phases because a file may fill just one of them.
        std::size_t entries = 0;
        for (DGRulePhase phase : {DGRulePhase::Pruning, DGRulePhase::Composing, DGRulePhase::Unparsing})
            entries += file.entryCount(phase, true, true, true);
        EXPECT_GT(entries, 0u) << path.toStdString();
    }
}

} // namespace
