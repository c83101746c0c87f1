// The pattern language and the matcher, case by case.
#include "rulegraft/core/DGConversion.h"
#include "rulegraft/core/DGFinder.h"
#include "rulegraft/core/DGPattern.h"

#include <gtest/gtest.h>

namespace {

DGTreeRef pn(double v) { return DGNumberWithReal(v); }
DGTreeRef seq(std::initializer_list<DGTreeRef> elements) { return DGSequence::createWithChildren(elements); }
// Takes a reference to a tree that is owned elsewhere, so that the wildcards handed out by
// DGPatternAny() and its kin can stand in a list of DGTreeRef beside trees built on the spot.
DGTreeRef ref(const DGTree* tree) { return DGTreeRef::retain(tree); }
DGTreeRef node(QStringView type, std::initializer_list<DGNodeEntry> entries)
{
    return DGNode::createWithChildren(type, entries);
}

// Runs every row twice, with and without a place for bindings, and expects the same answer. That
// holds because no pattern here uses one binding name twice; OneBindingUnderTwoKeys has the case
// where the two calls differ.
TEST(DGPatternMatching, Table)
{
    const DGTreeRef point12 = DGPointTree(1, 2);
    // A Point that lacks a key separates the wildcards: PatternOptional accepts the missing x,
    // while PatternAny needs a tree there.
    const DGTreeRef pointWithoutX = node(u"Point", {{"y", pn(2)}});
    const DGTreeRef bind = DGPattern::bindingNamed(QStringLiteral("v"));
    const struct {
        const char* what;
        // A null pattern sets no condition and accepts even a missing tree, unlike PatternAny,
        // which refuses a missing tree and an empty sequence.
        DGTreeRef pattern;
        // Null stands for a missing tree. DGNullTree() is a leaf in its own right, so PatternAny
        // accepts it and PatternNone does not.
        DGTreeRef tree;
        // A sequence pattern is held against the leading elements: (1,2) accepts (1,2,3), but on
        // (1) its second element meets a missing tree, which 2 refuses and an optional would
        // accept. A UnaryMinus pattern also accepts a negative number, so -{2} takes the leaf -2
        // but neither 2 nor 0. The containment count includes nested trees and the tree itself: a
        // Box holding a Size makes two nodes.
        bool matches;
    } cases[] = {
        {"no pattern", nullptr, pn(1), true},
        {"no pattern, no tree", nullptr, nullptr, true},
        {"any/null", ref(DGPatternAny()), DGNullTree(), true},
        {"any/number", ref(DGPatternAny()), pn(3), true},
        {"any/node", ref(DGPatternAny()), point12, true},
        {"any/none", ref(DGPatternAny()), nullptr, false},
        {"any/()", ref(DGPatternAny()), seq({}), false},
        {"any/(())", ref(DGPatternAny()), seq({seq({})}), false},
        {"none/none", ref(DGPatternNone()), nullptr, true},
        {"none/()", ref(DGPatternNone()), seq({}), true},
        {"none/null", ref(DGPatternNone()), DGNullTree(), false},
        {"optional/none", ref(DGPatternOptional()), nullptr, true},
        {"Point{x: optional}", node(u"Point", {{"x", ref(DGPatternOptional())}}), pointWithoutX, true},
        {"Point{x: any}", node(u"Point", {{"x", ref(DGPatternAny())}}), pointWithoutX, false},
        {"Point{} / Size", node(u"Point", {}), DGSizeTree(1, 2), false},
        {"plain {} / Size", DGNode::create(), DGSizeTree(1, 2), true},
        {"plain {width: 1} / Size", DGNode::createWithChildren(DGTreeClass::Node(), {{"width", pn(1)}}),
         DGSizeTree(1, 2), true},
        {"(1,2)/(1,2,3)", seq({pn(1), pn(2)}), seq({pn(1), pn(2), pn(3)}), true},
        {"(1,2)/(1)", seq({pn(1), pn(2)}), seq({pn(1)}), false},
        {"(1,2)/(1,3)", seq({pn(1), pn(2)}), seq({pn(1), pn(3)}), false},
        {"(1,optional)/(1)", seq({pn(1), ref(DGPatternOptional())}), seq({pn(1)}), true},
        {"()/node", seq({}), point12, false},
        {"-{2}/-2", node(u"UnaryMinus", {{"value", pn(2)}}), pn(-2), true},
        {"-{2}/-{2}", node(u"UnaryMinus", {{"value", pn(2)}}), node(u"UnaryMinus", {{"value", pn(2)}}), true},
        {"-{2}/2", node(u"UnaryMinus", {{"value", pn(2)}}), pn(2), false},
        {"-{2}/0", node(u"UnaryMinus", {{"value", pn(2)}}), pn(0), false},
        {"@DGLeaf/null", DGMetaTree(DGTreeClass::Leaf()), DGNullTree(), true},
        {"@DGLeaf/string", DGMetaTree(DGTreeClass::Leaf()), DGConvertToTree(u"s"), true},
        {"@DGLeaf/node", DGMetaTree(DGTreeClass::Leaf()), point12, false},
        {"@DGNode/Point", DGMetaTree(DGTreeClass::Node()), point12, true},
        {"@DGNode/()", DGMetaTree(DGTreeClass::Node()), seq({}), false},
        {"@DGNumber/true", DGMetaTree(DGTreeClass::Number()), DGTrueTree(), false},
        {"@DGNumber/none", DGMetaTree(DGTreeClass::Number()), nullptr, false},
        {"@(none)/1", DGMetaTree(nullptr), pn(1), false},
        {"0.3/0.30000000000000004", pn(0.3), DGNumber::initWithReal(0.30000000000000004), true},
        {"1/true", pn(1), DGTrueTree(), false},
        {"null/none", DGNullTree(), nullptr, false},
        {"leaf/node", pn(1), point12, false},
        {"either", DGPattern::patternMatchingOneOfPatterns({pn(5), DGMetaTree(DGTreeClass::String())}),
         DGConvertToTree(u"x"), true},
        {"either, none", DGPattern::patternMatchingOneOfPatterns({pn(5), pn(6)}), pn(7), false},
        {"either of nothing", DGPattern::patternMatchingOneOfPatterns({}), pn(7), false},
        {"except", DGPattern::patternMatchingAnythingExcept(pn(1)), pn(2), true},
        {"except, none", DGPattern::patternMatchingAnythingExcept(pn(1)), nullptr, true},
        {"except, equal", DGPattern::patternMatchingAnythingExcept(pn(1)), pn(1), false},
        {"bare binding/none", bind, nullptr, false},
        {"bare binding/null", bind, DGNullTree(), true},
        {"$v(optional)/none", DGPattern::bindingNamed(QStringLiteral("v"), {ref(DGPatternOptional())}), nullptr,
         true},
        {"contains 2 / two", DGPattern::patternMatchingTreeThatContains(DGMetaTree(DGTreeClass::Number()), 2),
         seq({pn(1), seq({pn(2)})}), true},
        {"contains 2 / itself and one", DGPattern::patternMatchingTreeThatContains(DGMetaTree(DGTreeClass::Node()), 2),
         node(u"Box", {{"inner", DGSizeTree(1, 1)}}), true},
        {"contains 2 / one", DGPattern::patternMatchingTreeThatContains(DGMetaTree(DGTreeClass::Number()), 2),
         seq({pn(1), DGConvertToTree(u"s")}), false},
        {"contains 0 / none", DGPattern::patternMatchingTreeThatContains(pn(9), 0), nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts empty for each row. A table that came from an earlier row would still hold v and
        // would constrain the next match of that name.
        DGRuleBindingsPtr bindings;
        EXPECT_EQ(DGPattern_matchesTree_bindings_(c.pattern, c.tree, &bindings), c.matches);
        EXPECT_EQ(DGPattern_matchesTree_bindings_(c.pattern, c.tree, nullptr), c.matches);
    }
}

// The first place where a name occurs binds it, and a later place with the same name needs an
// equal tree, not the same object.
TEST(DGPatternMatching, OneBindingUnderTwoKeys)
{
    const DGTreeRef pattern =
        node(u"Pair", {{"a", DGPattern::bindingNamed(QStringLiteral("v"))}, {"b", DGPattern::bindingNamed(QStringLiteral("v"))}});
    // Kept in a variable so that the address check below can tell which of two equal points was
    // bound.
    const DGTreeRef first = DGPointTree(1, 2);
    const DGTreeRef equal = node(u"Pair", {{"a", first}, {"b", DGPointTree(1, 2)}});
    DGRuleBindingsPtr bindings;
    EXPECT_TRUE(DGPattern::matches(pattern, equal, &bindings));
    ASSERT_TRUE(bindings);
    EXPECT_EQ(bindings->value(u"v"), first.get()); // the first of the two
    // A table of its own: in the one above, v is already the point, so 1 under a would be refused
    // for that reason and not because 1 and 2 differ.
    DGRuleBindingsPtr other;
    EXPECT_FALSE(DGPattern::matches(pattern, node(u"Pair", {{"a", pn(1)}, {"b", pn(2)}}), &other));
    // Without a place for bindings nothing is recorded, and the names are
    // not compared.
    EXPECT_TRUE(DGPattern_matchesTree_bindings_(pattern, node(u"Pair", {{"a", pn(1)}, {"b", pn(2)}}), nullptr));
    // The short form compares names even though no table is handed in: BindingNamesOfOneLength has
    // it refuse a pair in which one name meets 4 and 5.
    EXPECT_TRUE(DGPattern::matches(pattern, equal));
}

// Bindings are not rolled back when an option fails. On (7, 8) the first option binds a to 7 and
// then fails, because 5 meets 8; the second binds b to 7 and matches, since a longer sequence is
// accepted. Both names stay in the table, so finding a name there does not prove that its option
// was the one that matched.
TEST(DGPatternMatching, BindingsLeftByFailedAttemptsStay)
{
    const DGTreeRef a = DGPattern::bindingNamed(QStringLiteral("a"));
    const DGTreeRef b = DGPattern::bindingNamed(QStringLiteral("b"));
    const DGTreeRef pattern = DGPattern::patternMatchingOneOfPatterns({seq({a, pn(5)}), seq({b})});
    DGRuleBindingsPtr bindings;
    ASSERT_TRUE(DGPattern::matches(pattern, seq({pn(7), pn(8)}), &bindings));
    EXPECT_EQ(bindings->value(u"a")->real(), 7);
    EXPECT_EQ(bindings->value(u"b")->real(), 7);
    // A table handed in keeps its bindings and constrains the match.
    DGRuleBindingsPtr given = std::make_shared<DGRuleBindings>();
    // With a bound to 3 beforehand, the bare binding a acts like the pattern 3: it refuses 4 and
    // accepts 3. The refusal leaves the entry as it was, which the next match relies on.
    given->insert(QStringLiteral("a"), pn(3));
    EXPECT_FALSE(DGPattern::matches(a, pn(4), &given));
    EXPECT_TRUE(DGPattern::matches(a, pn(3), &given));
    // A bound name never matches a missing tree.
    EXPECT_FALSE(DGPattern::matches(DGPattern::bindingNamed(QStringLiteral("a"), {ref(DGPatternOptional())}), nullptr,
                                    &given));
}

// A PatternBinding node without a name does not capture whatever it meets: it matches binding
// nodes themselves. This is how placeholders can be looked up inside a template that is searched
// as plain data.
TEST(DGPatternMatching, NamelessBindingFindsTemplatePlaceholders)
{
    const DGTreeRef nameless = DGNode::create(DGTreeClass::PatternBinding());
    const DGTreeRef placeholderX = DGPattern::bindingNamed(QStringLiteral("x"));
    const DGTreeRef placeholderY = DGPattern::bindingNamed(QStringLiteral("y"));
    // The placeholders lie in a sequence under a key, with a number between them, so the search
    // has to go down through both a node and a sequence and pass over the 1.
    const DGTreeRef templ = node(u"Call", {{"args", seq({placeholderX, pn(1), placeholderY})}});
    std::vector<DGFind> finds;
    DGFinderCollect(finds, nameless, templ, nullptr, std::numeric_limits<std::size_t>::max());
    ASSERT_EQ(finds.size(), 2u);
    // The last entry of a find is the matched tree itself, the same object as in the template, and
    // the finds come in the order of the children: x before y.
    EXPECT_EQ(finds[0].back().get(), placeholderX.get());
    EXPECT_EQ(finds[1].back().get(), placeholderY.get());
    EXPECT_FALSE(DGPattern::matches(nameless, pn(1)));
}

// Empty means missing, or a sequence that holds nothing but empty sequences at any depth. One leaf
// anywhere ends that, even the null leaf, so the rows put a leaf last, first and deep inside.
TEST(DGPatternMatching, EmptyTrees)
{
    EXPECT_TRUE(DGTreeIsEmpty(nullptr));
    EXPECT_TRUE(DGTreeIsEmpty(seq({})));
    EXPECT_TRUE(DGTreeIsEmpty(seq({seq({}), seq({seq({})})})));
    EXPECT_FALSE(DGTreeIsEmpty(seq({seq({}), DGNullTree()})));
    EXPECT_FALSE(DGTreeIsEmpty(seq({DGNullTree(), seq({})})));
    EXPECT_FALSE(DGTreeIsEmpty(seq({seq({}), seq({seq({}), pn(0)})})));
    // More nested sequences than wait on the search's frame.
    const auto wide = [](bool withLeaf) {
        // Every element holds two further sequences, so many are waiting at once. With a leaf,
        // only element 0 differs, as ((), (null)); a search that lost one of the waiting sequences
        // could call the whole tree empty.
        return DGSequence::createWithCount(40, [&](std::size_t i) {
            return withLeaf && i == 0 ? seq({seq({}), seq({DGNullTree()})}) : seq({seq({}), seq({})});
        });
    };
    EXPECT_TRUE(DGTreeIsEmpty(wide(false)));
    EXPECT_FALSE(DGTreeIsEmpty(wide(true)));
    // A bare binding needs a tree that is not empty, nested or not.
    const DGTreeRef bare = DGPattern::bindingNamed(QStringLiteral("v"));
    // Puts the binding under a key, so that the rule is checked for a child as well as for the
    // whole tree: ((())) and a missing v are refused, ((1)) is accepted.
    const DGTreeRef holder = node(u"Holder", {{"v", bare}});
    EXPECT_FALSE(DGPattern::matches(holder, node(u"Holder", {{"v", seq({seq({})})}})));
    EXPECT_TRUE(DGPattern::matches(holder, node(u"Holder", {{"v", seq({seq({pn(1)})})}})));
    EXPECT_FALSE(DGPattern::matches(holder, node(u"Holder", {})));
    EXPECT_FALSE(DGTreeIsEmpty(DGConvertToTree(u"")));
    // Emptiness looks through sequences only; a node counts as something even when it has neither
    // type nor children.
    EXPECT_FALSE(DGTreeIsEmpty(DGNode::create()));
}

// Names of one length that share their ends, made apart (not through
// bindingNamed, so with texts of their own), are told apart; a joined name
// finds the binding of the same text.
TEST(DGPatternMatching, BindingNamesOfOneLength)
{
    DGRuleBindings table;
    // The names of three letters differ from "abc" in one place each: the middle, the last or the
    // first letter. Comparing only the length and the end letters would take "axc" for "abc".
    const char* names[] = {"abc", "axc", "abd", "xbc", "ab", ""};
    // Each name is bound to its own index, so a wrong hit shows which entry was found: 0 for "axc"
    // would mean that "abc" answered.
    for (std::size_t i = 0; i < std::size(names); ++i)
        table.insert(QString::fromLatin1(names[i]), pn(double(i)));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        // Looked up only after all names are in, so that an insertion which overwrote a similar
        // name would show. An unbound name gives null, hence the assertion before the value is
        // read.
        const DGTree* bound = table.value(QString::fromLatin1(names[i]));
        ASSERT_TRUE(bound);
        EXPECT_EQ(bound->real(), double(i));
    }
    // Has the length and both end letters of "abc" and "axc", yet was not bound, so the lookup
    // must come back with null.
    EXPECT_FALSE(table.value(u"aac"));
    // Inserting under a bound name replaces its tree: the count stays the same and the value goes
    // from 1 to 9.
    table.insert(QStringLiteral("axc"), pn(9));
    EXPECT_EQ(table.count(), qsizetype(std::size(names)));
    EXPECT_EQ(table.value(u"axc")->real(), 9.0);

    // PatternBinding {name: ("a", "xc")} binds "axc"; bound already, it
    // must match the same tree.
    const DGTreeRef joined = node(u"PatternBinding", {{"name", seq({DGConvertToTree(u"a"), DGConvertToTree(u"xc")})},
                                                      {"patterns", seq({ref(DGPatternAny())})}});
    // The same name reaches the matcher in two forms, as one string under x and as a sequence of
    // two strings under y. Both have to lead to one entry, so 4 with 4 matches and 4 with 5 does
    // not.
    const DGTreeRef pattern = node(u"Pair", {{"x", DGPattern::bindingNamed(QStringLiteral("axc"))}, {"y", joined}});
    EXPECT_TRUE(DGPattern::matches(pattern, node(u"Pair", {{"x", pn(4)}, {"y", pn(4)}})));
    EXPECT_FALSE(DGPattern::matches(pattern, node(u"Pair", {{"x", pn(4)}, {"y", pn(5)}})));
    DGRuleBindingsPtr bindings;
    ASSERT_TRUE(DGPattern_matchesTree_bindings_(pattern, node(u"Pair", {{"x", pn(4)}, {"y", pn(4)}}).get(), &bindings));
    // One entry rather than two shows that the joined name was looked up by its text and found the
    // binding made under x.
    EXPECT_EQ(bindings->count(), 1);
}

TEST(DGPatternMatching, ConstructorsAndSharedWildcards)
{
    // Repeated calls give the same object, so a wildcard can be shared between patterns without
    // being built again.
    EXPECT_EQ(DGPatternAny(), DGPatternAny());
    EXPECT_EQ(DGPatternAny()->asNode()->type(), QStringLiteral("PatternAny"));
    EXPECT_EQ(DGPatternNone()->asNode()->type(), QStringLiteral("PatternNone"));
    EXPECT_EQ(DGPatternOptional()->asNode()->type(), QStringLiteral("PatternOptional"));
    const DGRef<DGNode> binding = DGPattern::bindingNamed(QStringLiteral("n"));
    // A binding made without patterns of its own gets a single PatternAny. That is why a bare
    // binding accepts the null leaf but refuses missing and empty trees.
    EXPECT_EQ(binding->description(),
              QStringLiteral("<PatternBinding>\n ├─name: \"n\"\n └─patterns: 1 child\n    └─0: <PatternAny>\n"));
    const DGRef<DGNode> contains = DGPattern::patternMatchingTreeThatContains(pn(1), 3);
    EXPECT_EQ(DGNodeRealForKey(contains, "count"), 3);
    // Two equal patterns conflict; two points that differ in one coordinate do not.
    EXPECT_TRUE(DGPattern::conflicts(DGPointTree(1, 2), DGPointTree(1, 2)));
    EXPECT_FALSE(DGPattern::conflicts(DGPointTree(1, 2), DGPointTree(1, 3)));
}


// The guard a rule keeps beside its pattern: every operand pattern against
// every operand, each also as the whole tree. Whatever the matcher accepts
// the guard lets through; the rows below it must turn away, or the guard
// saves nothing.
TEST(DGPatternGuard, NeverTurnsAwayAMatch)
{
    const DGTreeRef x = DGPattern::bindingNamed(QStringLiteral("x"));
    const DGTreeRef number = DGMetaTree(DGTreeClass::Number());
    // Serves both as a pattern and as an operand. The matcher takes -{2} and the leaf -2 for each
    // other in one direction, so a guard that looked only at the node type would wrongly turn away
    // the number.
    const DGTreeRef minusTwo = node(u"UnaryMinus", {{"value", pn(2)}});
    const DGTreeRef minusX = node(u"UnaryMinus", {{"value", x}});
    const std::vector<std::pair<const char*, DGTreeRef>> operandPatterns = {
        {"none", nullptr},
        {"@DGNumber", number},
        {"@DGLeaf", DGMetaTree(DGTreeClass::Leaf())},
        {"@DGNode", DGMetaTree(DGTreeClass::Node())},
        {"@DGTree", DGMetaTree(DGTreeClass::Tree())},
        {"@(none)", DGMetaTree(nullptr)},
        {"0", pn(0)},
        {"0.3", pn(0.3)},
        {"NaN", pn(std::nan(""))},
        {"true", DGTrueTree()},
        {"\"s\"", DGConvertToTree(u"s")},
        {"null", DGNullTree()},
        {"(1)", seq({pn(1)})},
        {"Point{}", node(u"Point", {})},
        {"Point{x: 1}", node(u"Point", {{"x", pn(1)}})},
        {"plain {}", DGNode::create()},
        {"-{2}", minusTwo},
        {"-{x}", minusX},
        {"x", x},
        {"x(@DGNumber)", DGPattern::bindingNamed(QStringLiteral("x"), {number})},
        {"x(any, -{x})", DGPattern::bindingNamed(QStringLiteral("x"), {ref(DGPatternAny()), minusX})},
        {"nameless binding", DGNode::create(DGTreeClass::PatternBinding())},
        {"either(0, Point{})", DGPattern::patternMatchingOneOfPatterns({pn(0), node(u"Point", {})})},
        {"either(0, x)", DGPattern::patternMatchingOneOfPatterns({pn(0), x})},
        {"either()", DGPattern::patternMatchingOneOfPatterns({})},
        {"any", ref(DGPatternAny())},
        {"none pattern", ref(DGPatternNone())},
        {"optional", ref(DGPatternOptional())},
        {"except 0", DGPattern::patternMatchingAnythingExcept(pn(0))},
        {"contains 0", DGPattern::patternMatchingTreeThatContains(pn(0), 1)},
        {"RuleDiscard{}", DGNode::create(DGTreeClass::RuleDiscard())},
    };
    // Includes values where a quick comparison easily goes astray: minus zero, NaN, a number that
    // differs from 0.3 only in its last bits, and a placeholder, which is a node although a
    // pattern would read it as a binding.
    const std::vector<std::pair<const char*, DGTreeRef>> operands = {
        {"missing", nullptr},
        {"0", pn(0)},
        {"-0", DGNumber::initWithReal(-0.0)},
        {"0.3", DGNumber::initWithReal(0.30000000000000004)},
        {"-2", pn(-2)},
        {"2", pn(2)},
        {"NaN", pn(std::nan(""))},
        {"true", DGTrueTree()},
        {"\"s\"", DGConvertToTree(u"s")},
        {"null", DGNullTree()},
        {"()", seq({})},
        {"(1)", seq({pn(1)})},
        {"Point(1, 2)", DGPointTree(1, 2)},
        {"Size(1, 2)", DGSizeTree(1, 2)},
        {"-{2}", minusTwo},
        {"-{-{2}}", node(u"UnaryMinus", {{"value", minusTwo}})},
        {"placeholder", x},
        {"RuleDiscard{}", DGNode::create(DGTreeClass::RuleDiscard())},
    };
    // Without this count, a guard that lets every tree through would pass the whole sweep.
    std::size_t turnedAway = 0;
    for (const auto& [patternName, operandPattern] : operandPatterns) {
        // Under a key, beside a second operand, and as the whole pattern
        // (alone and among the options of an alternative).
        const std::vector<DGTreeRef> patterns = {
            node(u"Pair", {{"a", operandPattern}, {"b", pn(2)}}),
            DGNode::createWithChildren(DGTreeClass::Node(), {{"a", operandPattern}}),
            DGPattern::bindingNamed(QStringLiteral("top"), {node(u"Pair", {{"a", operandPattern}})}),
            DGPattern::patternMatchingOneOfPatterns({node(u"Pair", {{"a", operandPattern}}), node(u"Size", {})}),
            operandPattern,
        };
        for (const DGTreeRef& pattern : patterns) {
            // Built once for each pattern and then asked about all operands, so its answers may
            // depend only on the pattern and the tree at hand.
            const DGPatternGuard guard = DGPatternGuard::forPattern(pattern);
            for (const auto& [operandName, operand] : operands) {
                // Each operand is tried inside a Pair, whose b is the 2 that the first pattern
                // asks for, and then alone. For the missing operand the second form is no tree at
                // all and is skipped.
                for (const DGTreeRef& tree : {node(u"Pair", {{"a", operand}, {"b", pn(2)}}), operand}) {
                    if (!tree)
                        continue;
                    const bool mayMatch = guard.mayMatch(tree);
                    turnedAway += mayMatch ? 0 : 1;
                    // The implication runs one way. A match requires mayMatch to be true, but the
                    // guard may also let through a tree that the matcher then refuses; the test
                    // below has such rows.
                    if (DGPattern::matches(pattern, tree))
                        EXPECT_TRUE(mayMatch) << patternName << " / " << operandName << "\n"
                                              << pattern->description().toStdString();
                }
            }
        }
    }
    EXPECT_GT(turnedAway, 0u);
}

// Here the guard's exact answer is fixed, in both directions. It judges the form of single
// operands and does not compare bindings: for Pair(x, x) against a point and 1 it says yes,
// although the matcher would find x bound to two different trees.
TEST(DGPatternGuard, TurnsAwayOperandsOfAnotherForm)
{
    const DGTreeRef x = DGPattern::bindingNamed(QStringLiteral("x"));
    const DGTreeRef number = DGMetaTree(DGTreeClass::Number());
    auto pair = [](DGTreeRef a, DGTreeRef b) { return node(u"Pair", {{"a", a}, {"b", b}}); };
    const DGTreeRef point = DGPointTree(1, 2);
    const struct {
        const char* what;
        DGTreeRef pattern;
        DGTreeRef tree;
        // True means that the matcher still has to be asked, false that no match is possible. The
        // leaf 0 must let 1e-14 pass, since the matcher accepts numbers that close, and an
        // alternative turns a tree away only if none of its options could take it: a Point fits
        // neither Pair nor Size.
        bool mayMatch;
    } cases[] = {
        {"class marker / node", pair(number, number), pair(point, pn(1)), false},
        {"class marker / second operand", pair(number, number), pair(pn(1), point), false},
        {"class marker / numbers", pair(number, number), pair(pn(1), pn(2)), true},
        {"class marker / missing operand", pair(number, x), node(u"Pair", {{"b", pn(2)}}), false},
        {"number leaf / other number", pair(x, pn(0)), pair(point, pn(3)), false},
        {"number leaf / within 1e-13", pair(x, pn(0)), pair(point, DGNumber::initWithReal(1e-14)), true},
        {"string leaf / other string", pair(x, DGConvertToTree(u"a")), pair(point, DGConvertToTree(u"b")), false},
        {"node class / other class", pair(x, node(u"Point", {})), pair(pn(1), DGSizeTree(1, 1)), false},
        {"plain node / leaf", pair(x, DGNode::create()), pair(pn(1), pn(1)), false},
        {"negation / positive number", pair(x, node(u"UnaryMinus", {{"value", x}})), pair(pn(1), pn(2)), false},
        {"negation / negative number", pair(x, node(u"UnaryMinus", {{"value", x}})), pair(pn(1), pn(-2)), true},
        {"negation / negation", pair(x, node(u"UnaryMinus", {{"value", x}})),
         pair(pn(1), node(u"UnaryMinus", {{"value", point}})), true},
        {"either / neither", pair(x, DGPattern::patternMatchingOneOfPatterns({pn(0), node(u"Point", {})})),
         pair(pn(1), pn(1)), false},
        {"either / second option", pair(x, DGPattern::patternMatchingOneOfPatterns({pn(0), node(u"Point", {})})),
         pair(pn(1), point), true},
        {"binding's pattern / other", pair(DGPattern::bindingNamed(QStringLiteral("y"), {number}), x),
         pair(point, point), false},
        {"top alternative / other class", DGPattern::patternMatchingOneOfPatterns({pair(number, x), node(u"Size", {})}),
         point, false},
        {"top alternative / second shape", DGPattern::patternMatchingOneOfPatterns({pair(number, x), node(u"Size", {})}),
         DGSizeTree(1, 1), true},
        // No condition: wildcards and bare bindings let everything through.
        {"bindings only", pair(x, x), pair(point, pn(1)), true},
        {"top negation / number", node(u"UnaryMinus", {{"value", number}}), pn(-3), true},
        {"top wildcard", ref(DGPatternAny()), pn(1), true},
        {"except", pair(DGPattern::patternMatchingAnythingExcept(pn(0)), number), pair(pn(0), pn(1)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DGPatternGuard::forPattern(c.pattern).mayMatch(c.tree), c.mayMatch);
        // Holds the table itself to the guarantee of the sweep above, so that a new row cannot
        // demand that a real match be turned away.
        if (DGPattern::matches(c.pattern, c.tree))
            EXPECT_TRUE(c.mayMatch);
    }
    // Bare bindings and a null pattern give the guard nothing to check, and it reports that
    // through isEmpty().
    EXPECT_TRUE(DGPatternGuard::forPattern(pair(x, x)).isEmpty());
    EXPECT_TRUE(DGPatternGuard::forPattern(nullptr).isEmpty());
}

} // namespace
