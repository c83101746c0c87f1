// Rules of every kind, the bottom-up rewriter with its limits, and the finder.
#include "rulegraft/core/DGConversion.h"
#include "rulegraft/core/DGFinder.h"
#include "rulegraft/core/DGPattern.h"
#include "rulegraft/core/DGRewriter.h"

#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

DGTreeRef rn(double v) { return DGNumberWithReal(v); }
DGTreeRef rs(const char* text) { return DGConvertToTree(text); }
DGTreeRef rseq(std::initializer_list<DGTreeRef> elements) { return DGSequence::createWithChildren(elements); }
// Each entry pairs a key with a child tree. Without entries the node serves as an empty node, or
// as a pattern that asks for the type alone.
DGTreeRef rnode(QStringView type, std::initializer_list<DGNodeEntry> entries = {})
{
    return DGNode::createWithChildren(type, entries);
}
// The same tree has two uses: in a pattern it records what it meets under `name`, and in a
// replacement it is the placeholder that the recorded tree fills.
DGTreeRef bound(const char* name) { return DGPattern::bindingNamed(QString::fromLatin1(name)); }
// Each call makes a new rewriter with no outer bindings; tests that need a budget, cancel() or
// outer bindings make their own. The result is null both when the root is discarded and when the
// run stops early, and `stop` tells the two apart.
DGTreeRef rewrite(const DGRuleList& rules, const DGTree* tree, DGRewriteStop* stop = nullptr)
{
    return DGRewriter::rewriterWithRules(rules)->transformTree(tree, stop);
}

TEST(DGRuleConstructors, KindsByReplacement)
{
    // The form of the replacement decides which kind of rule is made, and className() shows the
    // choice. DGDiscard() and a node of type RuleDiscard both ask for discarding.
    EXPECT_STREQ(DGRule::matchReplace(rn(1), DGTreeRef::retain(DGDiscard()))->className(), "DGDiscardRule");
    EXPECT_STREQ(DGRule::matchReplace(rn(1), rnode(u"RuleDiscard"))->className(), "DGDiscardRule");
    EXPECT_STREQ(DGRule::matchReplace(rn(1), rn(2))->className(), "DGReplaceRule");
    EXPECT_STREQ(DGRule::matchReplace(rn(1), DGNodeEachWrapReplace(bound("a"), rn(1), rn(2)))->className(),
                 "DGEachWrapRule");
    EXPECT_STREQ(DGRule::matchReplace(rn(1), DGNodeEachJoinReplace(bound("a"), rn(1), rn(2)))->className(),
                 "DGEachJoinRule");
    EXPECT_STREQ(DGRule::matchReplace(rn(1), DGNodeEachEachZipReplace(bound("a"), bound("b"), rn(1), rn(2)))->className(),
                 "DGEachZipRule");
    // List templates are plain replacements of a guarded rule.
    const DGRulePtr guarded =
        DGRule::matchCheckReplace(rn(1), [](const DGTree*, const DGRuleBindingsPtr&) { return true; },
                                  DGNodeEachWrapReplace(bound("a"), rn(1), rn(2)));
    EXPECT_STREQ(guarded->className(), "DGCheckAndReplaceRule");
    EXPECT_STREQ(DGRule::matchCheckReplace(rn(1), [](const DGTree*, const DGRuleBindingsPtr&) { return true; },
                                           DGTreeRef::retain(DGDiscard()))
                     ->className(),
                 "DGCheckAndDiscardRule");
    // A null check gives the same kind of rule as matchReplace().
    EXPECT_STREQ(DGRule::matchCheckReplace(rn(1), nullptr, rn(2))->className(), "DGReplaceRule");

    // The address changes from run to run, so only its form is matched. The doubled backslashes
    // escape the parentheses around the literal "(null)".
    const QRegularExpression description(QStringLiteral("^<DGReplaceRule: 0x[0-9a-f]+; \\(null\\)>$"));
    EXPECT_TRUE(description.match(DGRule::matchReplace(rn(1), rn(2))->description()).hasMatch());
    const DGRulePtr rule = DGRule::matchReplace(rn(1), rn(2));
    // debug() and label() hand back the rule they were called on, not a copy, so they can be
    // chained to a constructor and act on the same object.
    EXPECT_EQ(rule->debug().get(), rule.get());
    EXPECT_TRUE(rule->isDebugging());
    EXPECT_EQ(rule->label(QStringLiteral("ignored")).get(), rule.get());
}

TEST(DGRuleConstructors, MissingReplacementIsLoggedAndGivesNull)
{
    // Both helpers have to be in place before matchReplace(), because the message is logged while
    // the rule is being made, not when it is applied.
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    const DGRulePtr rule = DGRule::matchReplace(rn(5), nullptr);
    EXPECT_STREQ(rule->className(), "DGReplaceRule");
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].endsWith(QStringLiteral(": To discard, use DGDiscard."))) << log.lines[0].toStdString();
    // The rule still works and puts the null tree in place of 5. The sequence keeps its two
    // elements, where DGDiscard() would have left one.
    const DGTreeRef result = rewrite({rule}, rseq({rn(5), rn(6)}));
    EXPECT_TRUE(result->isEqual(rseq({DGNullTree(), rn(6)})));
}

TEST(DGRuleConstructors, InputClasses)
{
    const DGTreeClass* point = DGNode_classForType(u"Point");
    const DGTreeClass* size = DGNode_classForType(u"Size");
    using Classes = QList<const DGTreeClass*>;
    // A list limits the rule to trees of those classes, so a class missing from it would mean lost
    // matches; std::nullopt sets no limit.
    EXPECT_EQ(DGRule::inputClassesFromPattern(rnode(u"Point")), Classes{point});
    EXPECT_EQ(DGRule::inputClassesFromPattern(DGPattern::patternMatchingOneOfPatterns({rnode(u"Point"), rnode(u"Size")})),
              (Classes{point, size}));
    // One option that accepts anything lifts the limit from the whole choice: filed under Point
    // alone, the rule would miss what the second option matches.
    EXPECT_EQ(DGRule::inputClassesFromPattern(
                  DGPattern::patternMatchingOneOfPatterns({rnode(u"Point"), DGTreeRef::retain(DGPatternAny())})),
              std::nullopt);
    // Directly at the top, the Number marker does name its class. Inside a named binding, as with
    // the Node marker below, a marker sets no limit.
    EXPECT_EQ(DGRule::inputClassesFromPattern(DGMetaTree(DGTreeClass::Number())), Classes{DGTreeClass::Number()});
    EXPECT_EQ(DGRule::inputClassesFromPattern(bound("x")), std::nullopt);
    // A named binding at the top is tried on the classes its sub-pattern
    // names plainly; a class marker (which matches subclasses too) or a
    // nameless binding leaves it tried on every class.
    EXPECT_EQ(DGRule::inputClassesFromPattern(DGPattern::bindingNamed(QStringLiteral("r"), {rnode(u"Point")})),
              Classes{point});
    EXPECT_EQ(DGRule::inputClassesFromPattern(DGPattern::bindingNamed(
                  QStringLiteral("r"), {DGPattern::patternMatchingOneOfPatterns({rnode(u"Point"), rnode(u"Size")})})),
              (Classes{point, size}));
    // In a binding the pattern for anything does not lift the limit, unlike in the choice above:
    // Size still decides.
    EXPECT_EQ(DGRule::inputClassesFromPattern(
                  DGPattern::bindingNamed(QStringLiteral("r"), {DGTreeRef::retain(DGPatternAny()), rnode(u"Size")})),
              Classes{size});
    EXPECT_EQ(DGRule::inputClassesFromPattern(DGPattern::bindingNamed(QStringLiteral("r"), {DGMetaTree(DGTreeClass::Node())})),
              std::nullopt);
    EXPECT_EQ(DGRule::inputClassesFromPattern(DGNode::create(DGTreeClass::PatternBinding())), std::nullopt);
    EXPECT_EQ(DGRule::inputClassesFromPattern(rn(3)), Classes{DGTreeClass::Number()});
    // The pattern that matches nothing is filed under its own class instead of std::nullopt, so
    // such a rule is not tried on ordinary numbers, strings or nodes.
    EXPECT_EQ(DGRule::inputClassesFromPattern(DGTreeRef::retain(DGPatternNone())), Classes{DGTreeClass::PatternNone()});
}

TEST(DGListRules, EachWrapWrapsEveryElement)
{
    // `items` has two meanings here: in the Wrapped template it is one element of the list, and in
    // the Result template it is the finished list of wrapped elements.
    const DGRulePtr rule = DGRule::matchReplace(
        rnode(u"List", {{"items", bound("items")}}),
        DGNodeEachWrapReplace(bound("items"), rnode(u"Wrapped", {{"value", bound("items")}}),
                              rnode(u"Result", {{"all", bound("items")}})));
    const DGTreeRef two = rewrite({rule}, rnode(u"List", {{"items", rseq({rn(1), rs("b")})}}));
    EXPECT_TRUE(two->isEqual(rnode(u"Result", {{"all", rseq({rnode(u"Wrapped", {{"value", rn(1)}}),
                                                                rnode(u"Wrapped", {{"value", rs("b")}})})}})))
        << two->description().toStdString();
    // A bound tree that is no sequence counts as a list of one element, and the result is a
    // sequence all the same.
    const DGTreeRef one = rewrite({rule}, rnode(u"List", {{"items", rn(7)}}));
    EXPECT_TRUE(one->isEqual(rnode(u"Result", {{"all", rseq({rnode(u"Wrapped", {{"value", rn(7)}})})}})));
}

TEST(DGListRules, EachJoinPutsTheJoinBetweenElements)
{
    // The last template is the bare placeholder, so the joined list itself replaces the List node.
    const DGRulePtr join = DGRule::matchReplace(rnode(u"List", {{"items", bound("items")}}),
                                                DGNodeEachJoinReplace(bound("items"), rs(", "), bound("items")));
    const DGTreeRef joined = rewrite({join}, rnode(u"List", {{"items", rseq({rs("a"), rs("b"), rs("c")})}}));
    // Three elements take a join in each of the two gaps and none after the last, so 3 + 2 = 5.
    ASSERT_EQ(joined->asSequence()->count(), 5u);
    EXPECT_EQ(joined->string(), QStringLiteral("a, b, c"));
}

TEST(DGListRules, EachZipOfDifferentLengths)
{
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    // In the Z template `a` and `b` are the two current elements. In the R template both names
    // stand for the one zipped list, which is why first and second come out equal.
    const DGRulePtr zip = DGRule::matchReplace(
        rnode(u"Two", {{"a", bound("a")}, {"b", bound("b")}}),
        DGNodeEachEachZipReplace(bound("a"), bound("b"), rnode(u"Z", {{"x", bound("a")}, {"y", bound("b")}}),
                                 rnode(u"R", {{"first", bound("a")}, {"second", bound("b")}})));
    // With 2 elements against 3, the first list sets the length: (1, 10) and (2, 20) are paired,
    // 30 is left over, and the mismatch is logged once.
    const DGTreeRef result =
        rewrite({zip}, rnode(u"Two", {{"a", rseq({rn(1), rn(2)})}, {"b", rseq({rn(10), rn(20), rn(30)})}}));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].endsWith(QStringLiteral("Zipped sequences have to have the same count")));
    const DGTreeRef zipped = rseq({rnode(u"Z", {{"x", rn(1)}, {"y", rn(10)}}), rnode(u"Z", {{"x", rn(2)}, {"y", rn(20)}})});
    EXPECT_TRUE(result->isEqual(rnode(u"R", {{"first", zipped}, {"second", zipped}}))) << result->description().toStdString();

    // The second list shorter: its name is unbound for the extra elements.
    const DGTreeRef shorter = rewrite({zip}, rnode(u"Two", {{"a", rseq({rn(1), rn(2)})}, {"b", rseq({rn(10)})}}));
    const DGTree* first = shorter->asNode()->child("first");
    ASSERT_TRUE(first);
    // With nothing to fill it, the placeholder takes its whole pair along: the second Z has no y
    // at all, not a y holding the null tree.
    EXPECT_TRUE(first->asSequence()->at(1)->isEqual(rnode(u"Z", {{"x", rn(2)}})));
}

TEST(DGMapRules, KeysInOrderBindingKeysAndDefaults)
{
    const DGTreeRef pattern = rnode(u"Color", {{"name", bound("name")}});
    // The order of the entries matters: "red" is matched by both keys, so the exact one has to
    // stand before the String marker to give "#f00".
    DGRuleMap map;
    // A key that is a binding called `name` is held against what the pattern bound under that
    // name, not against the whole Color node.
    map.emplace_back(DGPattern::bindingNamed(QStringLiteral("name"), {rs("red")}), rs("#f00"));
    map.emplace_back(DGPattern::bindingNamed(QStringLiteral("name"), {DGMetaTree(DGTreeClass::String())}),
                     rnode(u"Named", {{"n", bound("name")}}));
    const DGRulePtr withDefault = DGRule::matchMapDefault(pattern, map, rs("default"));
    EXPECT_TRUE(rewrite({withDefault}, rnode(u"Color", {{"name", rs("red")}}))->isEqual(rs("#f00")));
    EXPECT_TRUE(rewrite({withDefault}, rnode(u"Color", {{"name", rs("blue")}}))
                    ->isEqual(rnode(u"Named", {{"n", rs("blue")}})));
    // 3 is neither "red" nor any other string, so both keys fail and the default is used.
    EXPECT_TRUE(rewrite({withDefault}, rnode(u"Color", {{"name", rn(3)}}))->isEqual(rs("default")));
    const DGRulePtr noDefault = DGRule::matchMapDefault(pattern, map, nullptr);
    // With neither a matching key nor a default, the tree becomes the null tree. Addresses are
    // compared, so DGNullTree() has to give the same object each time.
    EXPECT_EQ(rewrite({noDefault}, rnode(u"Color", {{"name", rn(3)}})).get(), DGNullTree().get());
    // A plain key is matched against the whole tree.
    const DGRulePtr plain = DGRule::matchMapDefault(DGMetaTree(DGTreeClass::Number()), {{rn(1), rs("one")}}, rs("other"));
    EXPECT_TRUE(rewrite({plain}, rseq({rn(1), rn(2)}))->isEqual(rseq({rs("one"), rs("other")})));
}

TEST(DGDiscardRules, DeleteWhereTheCheckSaysSo)
{
    // The Number marker keeps the check to number trees, whose value real() reads. 1 and 3 are
    // below 5 and go; 7 and 9 stay in their order.
    const DGRulePtr small = DGRule::discardCheck(
        DGMetaTree(DGTreeClass::Number()), [](const DGTree* tree, const DGRuleBindingsPtr&) { return tree->real() < 5; });
    EXPECT_TRUE(rewrite({small}, rseq({rn(1), rn(7), rn(3), rn(9)}))->isEqual(rseq({rn(7), rn(9)})));

    const DGRulePtr nulls = DGRule::discard(DGNullTree());
    // What a discard removes depends on the parent: a node loses the whole pair, so `a` is gone,
    // while a sequence closes up. The sequence under `b` stays a sequence though one element is
    // left.
    const DGTreeRef cleaned = rewrite(
        {nulls}, rnode(u"Box", {{"a", DGNullTree()}, {"b", rseq({DGNullTree(), rn(1)})}, {"c", rn(2)}}));
    EXPECT_TRUE(cleaned->isEqual(rnode(u"Box", {{"b", rseq({rn(1)})}, {"c", rn(2)}})));
    // A discarded root has no parent to be dropped from, so the result is a null reference, which
    // is not the null tree.
    EXPECT_EQ(rewrite({nulls}, DGNullTree()), nullptr);
}

TEST(DGSubrewriteRules, RewriteTheBoundSubtreeWithTheirOwnRules)
{
    // (A placeholder is filled only where the match made a binding table.)
    const DGRulePtr inner = DGRule::matchReplace(DGPattern::bindingNamed(QStringLiteral("one"), {rn(1)}), bound("label"));
    // The second argument picks the subtree to rewrite and the list holds the rules for that inner
    // rewrite. Its result replaces the whole Scope node, so the label appears in the result only
    // where a 1 was replaced.
    const DGRulePtr outer =
        DGRule::matchRewriteUsingRules(rnode(u"Scope", {{"body", bound("body")}, {"label", bound("label")}}),
                                       bound("body"), {inner});
    // The sub-rewriter falls back to the outer match's bindings.
    const DGTreeRef result =
        rewrite({outer}, rnode(u"Scope", {{"body", rseq({rn(1), rn(2), rn(1)})}, {"label", rs("L")}}));
    EXPECT_TRUE(result->isEqual(rseq({rs("L"), rn(2), rs("L")}))) << result->description().toStdString();
    // An unbound name removes the matched tree.
    const DGRulePtr unbound = DGRule::matchRewriteUsingRules(rnode(u"Scope"), bound("missing"), {inner});
    EXPECT_TRUE(rewrite({unbound}, rseq({rnode(u"Scope"), rn(2)}))->isEqual(rseq({rn(2)})));
    // No name: the whole matched tree.
    const DGRulePtr whole = DGRule::matchRewriteUsingRules(rnode(u"Scope"), rn(0), {DGRule::matchReplace(rn(1), rn(9))});
    // The result is again a Scope that the rule matches, but it holds no 1 any more. Rewriting it
    // changes nothing, and the run settles.
    EXPECT_TRUE(rewrite({whole}, rnode(u"Scope", {{"v", rn(1)}}))->isEqual(rnode(u"Scope", {{"v", rn(9)}})));
}

TEST(DGRuleHelpers, BindingNamesAndExpansion)
{
    const DGTreeRef templ = rnode(u"T", {{"a", bound("x")}, {"b", rseq({bound("y"), bound("x")})}});
    // `x` stands in the template twice but is listed once, and the names come in the order in
    // which they are first met.
    EXPECT_EQ(DGRule::bindingNamesInTree(templ), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    auto bindings = std::make_shared<DGRuleBindings>();
    bindings->insert(QStringLiteral("x"), rn(1));
    // `y` is not bound yet, so its placeholder drops out of the sequence, which keeps only the 1
    // for `x`.
    const DGTreeRef expanded = DGRule::expandBindings(bindings, templ);
    EXPECT_TRUE(expanded->isEqual(rnode(u"T", {{"a", rn(1)}, {"b", rseq({rn(1)})}})));
    // A bound tree is not looked into.
    bindings->insert(QStringLiteral("y"), bound("x"));
    // `x` is bound to 1, so expanding the inserted tree once more would give 1. The placeholder
    // has to come through as it is.
    EXPECT_TRUE(DGRule::expandBindings(bindings, rseq({bound("y")}))->isEqual(rseq({bound("x")})));
}

TEST(DGRewriter, RewritesBottomUpAndKeepsWhatDoesNotChange)
{
    const DGTreeRef tree = rseq({rn(1), rn(2), rn(2)});
    // Comparing addresses asks for more than equality: a tree no rule changed has to come back as
    // the same object, not as a copy.
    EXPECT_EQ(rewrite({}, tree).get(), tree.get());
    const DGTreeRef result = rewrite({DGRule::matchReplace(rn(2), rn(3))}, tree);
    EXPECT_TRUE(result->isEqual(rseq({rn(1), rn(3), rn(3)})));
    // Sharing holds inside a changed sequence too: the 1 that no rule touched is the input's own
    // element.
    EXPECT_EQ(result->asSequence()->at(0), tree->asSequence()->at(0));
    const DGTreeRef untouched = rnode(u"Keep", {{"a", tree}});
    EXPECT_EQ(rewrite({DGRule::matchReplace(rn(8), rn(9))}, untouched).get(), untouched.get());

    // First → second → third in one run, whatever the order of the rules.
    const DGRulePtr toSecond = DGRule::matchReplace(rnode(u"First"), rnode(u"Second"));
    const DGRulePtr toThird = DGRule::matchReplace(rnode(u"Second"), rnode(u"Third"));
    // A rule's result is rewritten in its turn. With toThird listed first, that rule does not
    // match First, but it gets another chance at the Second that toSecond makes.
    EXPECT_TRUE(rewrite({toSecond, toThird}, rnode(u"First"))->isEqual(rnode(u"Third")));
    EXPECT_TRUE(rewrite({toThird, toSecond}, rnode(u"First"))->isEqual(rnode(u"Third")));

    // Only the first rule that changes a tree acts on it; the others then
    // see its result.
    const DGRulePtr oneToTwo = DGRule::matchReplace(rn(1), rn(2));
    const DGRulePtr oneToHundred = DGRule::matchReplace(rn(1), rn(100));
    const DGRulePtr twoToThree = DGRule::matchReplace(rn(2), rn(3));
    // 1 becomes 2 by the first rule, so oneToHundred has no 1 left to match, and twoToThree turns
    // the 2 into 3.
    EXPECT_TRUE(rewrite({oneToTwo, oneToHundred, twoToThree}, rn(1))->isEqual(rn(3)));
    // With oneToHundred in front, 1 becomes 100, which none of the three rules matches, so it
    // stays.
    EXPECT_TRUE(rewrite({oneToHundred, oneToTwo, twoToThree}, rn(1))->isEqual(rn(100)));

    // Rules for every class run on leaves and nodes alike, after the class's own.
    int seen = 0;
    // The block gives back the tree it was handed, which counts as no change. Were it taken for a
    // new result, this rule would match it again and again.
    const DGRulePtr counter = DGRule::matchWithBlock(DGTreeRef::retain(DGPatternAny()),
                                                     [&](const DGTree* t, DGRuleBindingsPtr&) {
                                                         ++seen;
                                                         return DGTreeRef::retain(t);
                                                     });
    rewrite({counter}, rnode(u"A", {{"x", rseq({rn(1)})}}));
    // One call each for the number, the sequence and the node.
    EXPECT_EQ(seen, 3);
}

TEST(DGRewriter, PlaceholdersWithAndWithoutBindings)
{
    // A binding was recorded: the unbound placeholder drops out.
    const DGRulePtr bindsX = DGRule::matchReplace(rnode(u"In", {{"x", bound("x")}}),
                                                  rnode(u"Out", {{"a", bound("x")}, {"b", bound("unbound")}}));
    EXPECT_TRUE(rewrite({bindsX}, rnode(u"In", {{"x", rn(4)}}))->isEqual(rnode(u"Out", {{"a", rn(4)}})));
    // Nothing bound, no table: the placeholder stays as it is.
    const DGRulePtr bindsNothing = DGRule::matchReplace(rnode(u"In"), rnode(u"Out", {{"b", bound("unbound")}}));
    EXPECT_TRUE(rewrite({bindsNothing}, rnode(u"In"))->isEqual(rnode(u"Out", {{"b", bound("unbound")}})));
    // The rewriter's own bindings fill what the match did not bind.
    auto outer = std::make_shared<DGRuleBindings>();
    outer->insert(QStringLiteral("unbound"), rs("outer"));
    // The match's own `x` fills `a`; the outer table is asked only for `unbound`, which the match
    // left open.
    EXPECT_TRUE(DGRewriter::rewriterWithRules({bindsX}, outer)
                    ->transformTree(rnode(u"In", {{"x", rn(4)}}))
                    ->isEqual(rnode(u"Out", {{"a", rn(4)}, {"b", rs("outer")}})));
}

TEST(DGRewriter, CancelStopsOneRunOnly)
{
    // The rule's block cancels the very rewriter that holds the rule, so the variable has to exist
    // before both. The block captures it by reference, and the assignment below fills it before
    // the first run.
    std::shared_ptr<DGRewriter> rewriter;
    bool cancelOnce = true;
    const DGRulePtr cancelling = DGRule::matchWithBlock(rn(1), [&](const DGTree*, DGRuleBindingsPtr&) {
        // std::exchange() returns true the first time and false from then on, so the second run of
        // the same rule goes through.
        if (std::exchange(cancelOnce, false))
            rewriter->cancel();
        // The block still returns a tree after cancelling; the run drops it together with the rest
        // and gives null.
        return rn(2);
    });
    rewriter = DGRewriter::rewriterWithRules({cancelling});
    DGRewriteStop stop = DGRewriteStop::None;
    EXPECT_EQ(rewriter->transformTree(rseq({rn(1), rn(5)}), &stop), nullptr);
    EXPECT_EQ(stop, DGRewriteStop::Cancelled);
    // Nothing needs resetting between runs: the cancellation is used up by the run it stopped, and
    // `stop` is written anew.
    EXPECT_TRUE(rewriter->transformTree(rseq({rn(1), rn(5)}), &stop)->isEqual(rseq({rn(2), rn(5)})));
    EXPECT_EQ(stop, DGRewriteStop::None);
}

TEST(DGRewriter, RulesThatNeverSettleStopAtTheBudget)
{
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    // Each rule undoes the other, so "a" and "b" alternate without end, and only the budget can
    // finish the run.
    const DGRulePtr aToB = DGRule::matchReplace(rs("a"), rs("b"));
    const DGRulePtr bToA = DGRule::matchReplace(rs("b"), rs("a"));
    const std::shared_ptr<DGRewriter> rewriter = DGRewriter::rewriterWithRules({aToB, bToA});
    // The log line below gives 500, the second of these two numbers, as the count at which this
    // run stopped.
    rewriter->setResultBudget(100, 500);
    DGRewriteStop stop = DGRewriteStop::None;
    EXPECT_EQ(rewriter->transformTree(rseq({rs("a"), rs("a")}), &stop), nullptr);
    EXPECT_EQ(stop, DGRewriteStop::Budget);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("Stopped after 500 rule results"))) << log.lines[0].toStdString();
    // A settling run with the same rewriter is not affected.
    const std::shared_ptr<DGRewriter> settling = DGRewriter::rewriterWithRules({aToB});
    settling->setResultBudget(100, 500);
    EXPECT_TRUE(settling->transformTree(rseq({rs("a"), rs("c")}), &stop)->isEqual(rseq({rs("b"), rs("c")})));
    EXPECT_EQ(stop, DGRewriteStop::None);
}

// Runs `body` on a thread with a stack of `bytes`.
void onSmallStack(std::size_t bytes, const std::function<void()>& body)
{
    std::unique_ptr<QThread> thread(QThread::create(body));
    // QThread uses the stack size when the thread starts, so it has to be set before start().
    thread->setStackSize(uint(bytes));
    thread->start();
    // Waiting here lets `body` capture the caller's locals by reference, and lets the thread
    // object be destroyed only once the thread has finished.
    thread->wait();
}

TEST(DGRewriter, DeepTreesStopWithTheStackReason)
{
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    DGTreeRef chain = rn(7);
    // The chain grows from the inside out in a loop, each sequence taking over the one before, so
    // building a million levels needs no recursion.
    for (int i = 0; i < 1000000; ++i)
        chain = DGSequence::createWithChild(std::move(chain));
    DGRewriteStop stop = DGRewriteStop::None;
    // `result` and `matched` start with values that the checks below reject, so the test fails if
    // the thread does not get as far as setting them.
    DGTreeRef result = rn(0);
    bool matched = true;
    std::size_t found = 0;
    onSmallStack(4 * 1024 * 1024, [&] {
        result = rewrite({DGRule::matchReplace(rn(7), rn(8))}, chain, &stop);
        // The matcher and the finder stop the same way outside a run.
        matched = DGPattern::matches(chain, chain);
        found = DGFinder(chain).allTreesMatchingPattern(DGMetaTree(DGTreeClass::Number())).size();
    });
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(stop, DGRewriteStop::Stack);
    // A walk that gives up answers like one that found nothing: false although the chain is
    // compared with itself, and 0 although a number lies at the bottom. No stop reason is returned
    // for these two calls, so the log is what shows the difference.
    EXPECT_FALSE(matched);
    EXPECT_EQ(found, 0u);
    // The rewriter, the matcher and the finder each stopped, so three lines are the least to
    // expect.
    ASSERT_GE(log.lines.size(), 3);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("too deep for the stack"))) << log.lines[0].toStdString();
    EXPECT_EQ(log.lines.filter(QStringLiteral("DGRewriterTransform")).size(), 1); // once per run
}

TEST(DGRuleNotifications, NotifyingRulesLogEveryMatch)
{
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    const DGRulePtr rule = DGRule::matchReplace(rn(1), rn(2))->notify();
    EXPECT_TRUE(rule->isNotifying());
    rewrite({rule}, rseq({rn(1), rn(1), rn(3)}));
    // The two 1s give a line each. The 2s that replace them do not match the rule, and neither
    // does the 3.
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral(": Failed: Rule matched: <DGReplaceRule: 0x")));
}

TEST(DGFinder, PreOrderFindsAndPaths)
{
    const DGTreeRef inner = rseq({rn(2), rn(3)});
    const DGTreeRef tree = rnode(u"Box", {{"x", rn(1)}, {"y", inner}});
    const DGFinder finder(tree);
    const DGTreeRef number = DGMetaTree(DGTreeClass::Number());
    // The finds come in the order of the tree: the 1 under x, then the elements of y from left to
    // right.
    const std::vector<DGTreeRef> all = finder.allTreesMatchingPattern(number);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->real(), 1);
    EXPECT_EQ(all[1]->real(), 2);
    EXPECT_EQ(all[2]->real(), 3);
    // The 1 lies directly under the Box, so its path is just [1]; the 2 is reached through the
    // sequence, so its path is [sequence, 2]. The Box is in neither.
    const std::vector<DGFind> paths = finder.allTreePathsMatchingPattern(number);
    ASSERT_EQ(paths.size(), 3u);
    ASSERT_EQ(paths[0].size(), 1u);
    EXPECT_EQ(paths[0][0]->real(), 1);
    ASSERT_EQ(paths[1].size(), 2u);
    EXPECT_EQ(paths[1][0].get(), inner.get());
    EXPECT_EQ(paths[1][1]->real(), 2);
    ASSERT_EQ(paths[2].size(), 2u);
    EXPECT_EQ(paths[2][1]->real(), 3);

    // Zero finds are enough at once, even for a pattern that is nowhere in the tree. Without a
    // count, as in the last of these four calls, at least one find is needed.
    EXPECT_TRUE(finder.containsPattern(rn(99), 0));
    EXPECT_TRUE(finder.containsPattern(number, 3));
    EXPECT_FALSE(finder.containsPattern(number, 4));
    EXPECT_FALSE(finder.containsPattern(rn(99)));
    // The starting tree is searched as well and comes before everything inside it, so the first
    // node found is the Box itself.
    EXPECT_EQ(finder.firstTreeMatchingPattern(DGMetaTree(DGTreeClass::Node())), tree.get());
    EXPECT_EQ(finder.firstTreeMatchingPattern(rn(99)), nullptr);
    // The tree itself has the empty path; a limit of 0 still looks at it.
    const std::vector<DGFind> itself = finder.findTreesMatchingPattern(tree, 0, true);
    ASSERT_EQ(itself.size(), 1u);
    EXPECT_TRUE(itself[0].empty());
    // Three numbers match, and the limit of 2 cuts the list short.
    EXPECT_EQ(finder.findTreesMatchingPattern(number, 2, false).size(), 2u);
}

} // namespace

// Within a run, a tree searched a second time answers containment searches
// from the index of its nodes by class: every answer must stay the finder's.
TEST(DGRewriterContains, RepeatedSearchesOfOneTreeAnswerAsTheFinder)
{
    // Red lies in the sequence, Blue one level further down inside Layer, and Doc is the starting
    // tree, so the cases look for finds at different depths.
    const DGTreeRef document =
        rnode(u"Doc", {{"items", rseq({rnode(u"Red"), rnode(u"Layer", {{"inner", rnode(u"Blue", {{"tone", rs("dark")}})}})})}});
    // `count` is the number of finds the search asks for, and `found` says whether the document
    // has that many.
    struct Case {
        const char* name;
        DGTreeRef pattern;
        std::uint64_t count;
        bool found;
    };
    const std::vector<Case> cases = {
        {"present", rnode(u"Red"), 1, true},
        {"absent type", rnode(u"Green"), 1, false},
        {"nested", rnode(u"Blue", {{"tone", rs("dark")}}), 1, true},
        {"type present, no match", rnode(u"Blue", {{"tone", rs("light")}}), 1, false},
        {"one of two present", DGPattern::patternMatchingOneOfPatterns({rnode(u"Green"), rnode(u"Blue")}), 1, true},
        {"neither present", DGPattern::patternMatchingOneOfPatterns({rnode(u"Green"), rnode(u"Purple")}), 1, false},
        {"bound, absent", DGPattern::bindingNamed(QStringLiteral("x"), {rnode(u"Green")}), 1, false},
        {"bound, present", DGPattern::bindingNamed(QStringLiteral("x"), {rnode(u"Layer")}), 1, true},
        {"too few", rnode(u"Red"), 2, false},
        {"the tree itself", rnode(u"Doc"), 1, true},
    };
    DGRuleList rules;
    std::vector<DGTreeRef> asks;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // All the Asks hold the same document, so the tag is what ties each to the one rule with
        // its case's pattern; without it another case's rule could answer.
        const DGTreeRef tag = rn(double(i));
        rules.push_back(DGRule::matchReplace(
            rnode(u"Ask", {{"tag", tag}, {"search", DGPattern::patternMatchingTreeThatContains(cases[i].pattern, cases[i].count)}}),
            rs(cases[i].name)));
        // The finder alone, outside any run, is the reference.
        std::vector<DGFind> finds;
        DGFinderCollect(finds, cases[i].pattern.get(), document.get(), nullptr, cases[i].count);
        // This tests the table itself: a wrong `found` shows up here, before the answers of the
        // run are compared with it.
        EXPECT_EQ(finds.size() >= cases[i].count, cases[i].found) << cases[i].name;
        // Every Ask refers to the one document object. With a copy in each, no tree would be
        // searched a second time.
        asks.push_back(rnode(u"Ask", {{"tag", tag}, {"search", document}}));
    }
    // Twice over, so that every case also meets a tree already searched.
    std::vector<DGTreeRef> both = asks;
    both.insert(both.end(), asks.begin(), asks.end());
    // No rule matches anything inside the document, so rewriting from the bottom up leaves it
    // alone, and the Ask rules still meet the one shared object.
    const DGTreeRef result = rewrite(rules, DGSequence::createWithChildren(both));
    ASSERT_TRUE(result && result->asSequence());
    ASSERT_EQ(result->asSequence()->count(), both.size());
    for (std::size_t i = 0; i < both.size(); ++i) {
        // The remainder maps both halves onto the same cases: with 10 cases, element 13 is case 3
        // in pass 1.
        const Case& c = cases[i % cases.size()];
        const DGTree* answer = result->asSequence()->at(std::int64_t(i));
        // A rule that matched left its case's name, a string. An Ask that did not match is still a
        // node, for which asString() gives null.
        EXPECT_EQ(answer->asString() != nullptr, c.found) << c.name << " pass " << i / cases.size() << ": "
                                                          << answer->description().toStdString();
    }
}

// A tree searched again in a run is answered from the index of its nodes by
// class: every place a node stands counts once (a shared subtree twice), and
// a node counts once however many options name its class.
TEST(DGRewriterContains, IndexedSearchesCountEveryPlaceOnce)
{
    // One object stands under both `b` and `c`, so its Box with n = 3 exists once but has two
    // places in the document.
    const DGTreeRef shared = rnode(u"Wrap", {{"x", rnode(u"Box", {{"n", rn(3)}})}});
    // The boxes by place: one under `a` and one inside it, one in each of `b` and `c`, and one in
    // the sequence under `d`. That makes five, with n = 1, 2, 3, 3 and 1, and so five numbers too.
    const DGTreeRef document = rnode(u"Doc", {{"a", rnode(u"Box", {{"n", rn(1)}, {"inner", rnode(u"Box", {{"n", rn(2)}})}})},
                                              {"b", shared},
                                              {"c", shared},
                                              {"d", rseq({rnode(u"Box", {{"n", rn(1)}})})}});
    // This matches two places, under `a` and in `d`. The box under `a` has an `inner` as well,
    // which a pattern that does not mention it lets pass.
    const DGTreeRef boxOne = rnode(u"Box", {{"n", rn(1)}});
    struct Case {
        const char* name;
        DGTreeRef pattern;
        std::uint64_t count;
        bool found;
    };
    // Each pattern is asked for its exact count and for one more, so counting too few and counting
    // too many both fail. boxOne given twice still has 2 finds, not 4; a Box with n = 2 or any
    // Wrap makes 1 + 2 = 3.
    const std::vector<Case> cases = {
        {"every box", rnode(u"Box"), 5, true},
        {"one box too many", rnode(u"Box"), 6, false},
        {"shared box twice", rnode(u"Box", {{"n", rn(3)}}), 2, true},
        {"shared box, three asked", rnode(u"Box", {{"n", rn(3)}}), 3, false},
        {"same class twice in options", DGPattern::patternMatchingOneOfPatterns({boxOne, boxOne}), 2, true},
        {"same class twice, three asked", DGPattern::patternMatchingOneOfPatterns({boxOne, boxOne}), 3, false},
        {"two classes", DGPattern::patternMatchingOneOfPatterns({rnode(u"Box", {{"n", rn(2)}}), rnode(u"Wrap")}), 3, true},
        {"two classes, four asked", DGPattern::patternMatchingOneOfPatterns({rnode(u"Box", {{"n", rn(2)}}), rnode(u"Wrap")}), 4, false},
        {"class marker (no index)", DGMetaTree(DGTreeClass::Number()), 5, true},
        {"class marker, six asked", DGMetaTree(DGTreeClass::Number()), 6, false},
    };
    DGRuleList rules;
    std::vector<DGTreeRef> asks;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const DGTreeRef tag = rn(double(i));
        rules.push_back(DGRule::matchReplace(
            rnode(u"Ask", {{"tag", tag}, {"search", DGPattern::patternMatchingTreeThatContains(cases[i].pattern, cases[i].count)}}),
            rs(cases[i].name)));
        std::vector<DGFind> finds;
        // The finder confirms the expected counts first, so a failure in the last loop points to
        // the searches within the run and not to the table.
        DGFinderCollect(finds, cases[i].pattern.get(), document.get(), nullptr, cases[i].count);
        EXPECT_EQ(finds.size() >= cases[i].count, cases[i].found) << "finder: " << cases[i].name;
        asks.push_back(rnode(u"Ask", {{"tag", tag}, {"search", document}}));
    }
    std::vector<DGTreeRef> both = asks;
    both.insert(both.end(), asks.begin(), asks.end());
    const DGTreeRef result = rewrite(rules, DGSequence::createWithChildren(both));
    ASSERT_TRUE(result && result->asSequence());
    ASSERT_EQ(result->asSequence()->count(), both.size());
    for (std::size_t i = 0; i < both.size(); ++i) {
        const Case& c = cases[i % cases.size()];
        const DGTree* answer = result->asSequence()->at(std::int64_t(i));
        EXPECT_EQ(answer->asString() != nullptr, c.found) << c.name << " pass " << i / cases.size();
    }
}

// The finder tests a tree's class before matching it when the pattern names
// its classes: finds, their order and their paths stay those of matching
// every tree.
TEST(DGFinder, PatternsNamingTheirClassesFindInPreOrder)
{
    const DGTreeRef inner = rnode(u"Box", {{"n", rn(2)}, {"label", rs("b")}});
    const DGTreeRef wrap = rnode(u"Wrap", {{"x", inner}});
    // From the top, the search meets this Box (1), the Wrap, the Box inside it (2), then the Box
    // in the sequence (3). The lists of numbers below follow that order.
    const DGTreeRef outer = rnode(u"Box", {{"n", rn(1)}, {"inner", wrap}, {"more", rseq({rs("x"), rnode(u"Box", {{"n", rn(3)}})})}});
    const DGFinder finder(outer);
    struct Case {
        const char* name;
        DGTreeRef pattern;
        std::vector<double> numbers; // the finds' "n", in order (0: a Wrap)
    };
    // The class only rules trees out: in the row with two options the boxes 1 and 2 have a class
    // that is named, yet the operand n = 3 rejects them.
    const std::vector<Case> cases = {
        {"every box, nested ones too", rnode(u"Box"), {1, 2, 3}},
        {"one box by operand", rnode(u"Box", {{"n", rn(2)}}), {2}},
        {"options of two classes", DGPattern::patternMatchingOneOfPatterns({rnode(u"Wrap"), rnode(u"Box", {{"n", rn(3)}})}), {0, 3}},
        {"a binding's class", DGPattern::bindingNamed(QStringLiteral("b"), {rnode(u"Box", {{"n", rn(1)}})}), {1}},
        {"a class without nodes", rnode(u"Green"), {}},
    };
    static const DGKey n("n");
    for (const Case& c : cases) {
        const std::vector<DGTreeRef> found = finder.allTreesMatchingPattern(c.pattern);
        std::vector<double> numbers;
        // A Wrap has no `n` to read, so it is noted as 0, a number that no Box here carries.
        for (const DGTreeRef& tree : found)
            numbers.push_back(tree->treeClass() == DGNode_classForType(u"Wrap") ? 0 : tree->asNode()->child(n)->real());
        EXPECT_EQ(numbers, c.numbers) << c.name;
    }
    // Paths run from the starting tree's child down to the find.
    const std::vector<DGFind> paths = finder.allTreePathsMatchingPattern(rnode(u"Box", {{"n", rn(2)}}));
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0].size(), 2u);
    // The Wrap is a step on the way though it does not match the pattern; the outer Box, where the
    // search starts, is left out.
    EXPECT_EQ(paths[0][0].get(), wrap.get());
    EXPECT_EQ(paths[0][1].get(), inner.get());
    const std::vector<DGFind> last = finder.allTreePathsMatchingPattern(rnode(u"Box", {{"n", rn(3)}}));
    ASSERT_EQ(last.size(), 1u);
    ASSERT_EQ(last[0].size(), 2u);
    // The sequence under `more` counts as a step of its own, just as a node does.
    EXPECT_TRUE(last[0][0]->asSequence());
}

namespace {

// The class bits of every tree inside, gathered by walking.
std::uint64_t walkedClassBits(const DGTree* tree)
{
    // Every tree adds its own class, so a leaf, which enters neither branch below, gives exactly
    // one class's bit.
    std::uint64_t bits = DGTree::classBit(tree->treeClass());
    // The kind is tested before the cast, which checks nothing itself. Sequences yield their
    // elements and nodes yield pairs, hence the two loops.
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            bits |= walkedClassBits(element);
    } else if (const DGNode* node = tree->asNode()) {
        for (const DGNode::Pair& pair : *node)
            bits |= walkedClassBits(pair.child);
    }
    return bits;
}

} // namespace

// A container's class bits are those of every tree inside it, however it
// was built: a rewriter or finder passes by a subtree on them.
TEST(DGTreeClassBits, EveryBuilderGathersTheClassesInside)
{
    // Leafy and the true tree lie two and three levels down, so a builder that took only the
    // classes of its direct children would miss them.
    const DGTreeRef deep = rnode(u"Box", {{"n", rn(1)}, {"inner", rseq({rs("s"), rnode(u"Leafy", {{"flag", DGTrueTree()}})})}});
    // A plain pointer into `deep`, which has to stay alive for as long as `box` is used.
    const DGNode* box = deep->asNode();
    static const DGKey inner("inner");
    static const DGKey extra("extra");
    struct Case {
        const char* name;
        DGTreeRef tree;
    };
    // nodeWithKey() is tried with a key the node lacks, `extra`, and with one it has, `inner`.
    // Replacing `inner` takes Leafy out of the tree. The bits are compared for equality, so a
    // class left over from the old child fails just as a missing one does.
    const std::vector<Case> cases = {
        {"leaf", rn(2)},
        {"children", deep},
        {"empty sequence", DGSequence::create()},
        {"one child", DGSequence::createWithChild(deep)},
        {"by count", DGSequence::createWithCount(3, [&](std::size_t i) { return i == 1 ? deep : rs("x"); })},
        {"pair added", box->nodeWithKey(extra, rnode(u"Added", {{"v", DGNullTree()}}))},
        {"pair replaced", box->nodeWithKey(inner, rnode(u"Other"))},
        {"class changed", box->nodeWithClass(DGNode_classForType(u"Renamed"))},
        {"sequence mapped", DGSequenceMapChanged(static_cast<const DGSequence*>(rseq({rn(1), deep}).get()),
                                                 [&](std::size_t i, const DGTree* element) -> DGTreeRef {
                                                     // Element 0 becomes a tree of a new class and
                                                     // element 1 is kept, so the bits have to combine the
                                                     // new tree's with those of everything inside `deep`.
                                                     return i == 0 ? rnode(u"Mapped") : DGTreeRef::retain(element);
                                                 })},
        {"node mapped", DGNodeMapChanged(box, [&](DGKey key, const DGTree* child) -> DGTreeRef {
             // `inner` is answered with a null reference and the number under `n` is wrapped in a
             // class the old node did not hold, so the old node's bits cannot simply be carried
             // over.
             return key == inner ? DGTreeRef() : rnode(u"Swapped", {{"c", DGTreeRef::retain(child)}});
         })},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.tree->classBits(), walkedClassBits(c.tree)) << c.name;
}

// A rewriter passes by a subtree holding no class its rules are tried on
// (and no placeholder where they are expanded): every answer must stay the
// one of a walk through everything, which an any-class rule that changes
// nothing forces.
TEST(DGRewriterClassBits, PassingBySubtreesChangesNoResult)
{
    const DGRulePtr walkEverything =
        DGRule::matchWithBlock(DGTreeRef::retain(DGPatternAny()),
                               [](const DGTree* tree, DGRuleBindingsPtr&) { return DGTreeRef::retain(tree); });
    const DGTreeRef plain = rnode(u"Plain", {{"a", rn(1)}, {"b", rseq({rs("x"), rnode(u"Deeper", {{"c", rn(2)}})})}});
    // `plain`, which holds no Target, stands here twice, and the second time it is right beside
    // one. The subtree can be passed by in both places, but the sequence has to be entered.
    const DGTreeRef withTarget = rnode(u"Doc", {{"left", plain}, {"right", rseq({plain, rnode(u"Target", {{"v", rn(5)}})})}});
    struct Case {
        const char* name;
        DGRuleList rules;
        DGTreeRef tree;
        bool unchanged; // the tree itself comes back
    };
    // The leaf row reaches the 2 inside Deeper in both places where `plain` stands. The tree of
    // the row after it holds a string but no number, so a rule filed under numbers has nothing to
    // visit in it.
    const std::vector<Case> cases = {
        {"class absent", {DGRule::matchReplace(rnode(u"Target"), rs("hit"))}, plain, true},
        {"class deep inside", {DGRule::matchReplace(rnode(u"Target"), rs("hit"))}, withTarget, false},
        {"leaf class", {DGRule::matchReplace(rn(2), rn(3))}, withTarget, false},
        {"leaf class absent", {DGRule::matchReplace(rn(9), rn(3))}, rnode(u"Only", {{"s", rs("text")}}), true},
        // The replacement's placeholder sits deep in a part without rule
        // classes: it is expanded all the same.
        {"placeholder deep in a template",
         {DGRule::matchReplace(rnode(u"Target", {{"v", bound("v")}}),
                               rnode(u"Made", {{"wrap", rseq({rs("k"), rnode(u"Hold", {{"value", bound("v")}})})}}))},
         withTarget, false},
        // The result is rewritten again: a rule class inside it is found.
        {"rule class in a result",
         {DGRule::matchReplace(rnode(u"Target"), rnode(u"Again", {{"inner", rnode(u"Second")}})),
          DGRule::matchReplace(rnode(u"Second"), rs("second"))},
         withTarget, false},
        {"no rules", {}, withTarget, true},
        // A named binding around a node pattern is filed under the node's class.
        {"binding around the class",
         {DGRule::matchReplace(DGPattern::bindingNamed(QStringLiteral("t"), {rnode(u"Target", {{"v", rn(5)}})}),
                               rnode(u"Found", {{"was", bound("t")}}))},
         withTarget, false},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<DGRewriter> rewriter = DGRewriter::rewriterWithRules(c.rules);
        DGRuleList everything = c.rules;
        // The any-class rule is added to a copy, so the rewriter under test keeps only the case's
        // own rules.
        everything.append(walkEverything);
        const std::shared_ptr<DGRewriter> reference = DGRewriter::rewriterWithRules(everything);
        // Were a bit clear, the reference could pass by subtrees too, and agreeing with it would
        // prove nothing.
        ASSERT_EQ(reference->ruleClassBits(), ~std::uint64_t(0)) << c.name;
        const DGTreeRef passed = rewriter->transformTree(c.tree);
        const DGTreeRef walked = reference->transformTree(c.tree);
        // Both trees are dereferenced next, and a run that stopped or discarded the root gives
        // null.
        ASSERT_TRUE(passed && walked) << c.name;
        EXPECT_TRUE(passed->isEqual(walked)) << c.name << ": " << passed->description().toStdString() << " / "
                                             << walked->description().toStdString();
        // Being equal is not enough here: an unchanged tree has to be the same object, and a
        // changed one must not be.
        EXPECT_EQ(passed.get() == c.tree.get(), c.unchanged) << c.name;
    }
}

// Whether to stop is answered without walking the enclosing runs until a
// cancellation or a stop happened: a cancellation must still reach every run
// it encloses, and no other.
TEST(DGRewriter, CancellationsReachTheRunsTheyEncloseOnly)
{
    // The actions in the table cancel `outer` through this variable, which is filled only after
    // `inner` exists, because the rule of `outer` calls `inner`.
    std::shared_ptr<DGRewriter> outer;
    // This rewriter runs nothing in the test, so cancelling it must stop neither the outer nor the
    // inner run.
    const std::shared_ptr<DGRewriter> other = DGRewriter::rewriterWithRules({});
    std::vector<std::function<void()>> actions; // one per inner run, in order
    std::size_t innerRuns = 0;
    const std::shared_ptr<DGRewriter> inner = DGRewriter::rewriterWithRules(
        {DGRule::matchWithBlock(rn(1), [&](const DGTree*, DGRuleBindingsPtr&) {
            // With no action left for this run the block just rewrites, which is how the closing
            // check of each case runs without any cancellation.
            if (innerRuns < actions.size())
                actions[innerRuns]();
            return rn(2);
        })});
    std::vector<DGRewriteStop> innerStops;
    // The inner run starts from within a rule of the outer one, on the same thread, so the outer
    // run encloses it. Each Go in the input starts one such run.
    outer = DGRewriter::rewriterWithRules({DGRule::matchWithBlock(rnode(u"Go"), [&](const DGTree*, DGRuleBindingsPtr&) {
        DGRewriteStop innerStop = DGRewriteStop::None;
        // The 1 stands before Later, so a cancellation made at the 1 comes while the inner run
        // still has work ahead of it.
        inner->transformTree(rseq({rn(1), rnode(u"Later")}), &innerStop);
        innerStops.push_back(innerStop);
        ++innerRuns;
        // The block returns "done" even if the inner run was stopped, so an outer run that failed
        // to notice its own cancellation would give a result instead of null.
        return rs("done");
    })});
    struct Case {
        const char* name;
        std::vector<std::function<void()>> actions;
        DGRewriteStop stop;
        std::vector<DGRewriteStop> innerStops; // the inner runs stop too
    };
    using S = DGRewriteStop;
    // The input holds two Gos. When `outer` is cancelled during the first, the second is not
    // reached, so one inner stop is recorded. In the last row the first inner run ends normally
    // and the second is the one stopped.
    const std::vector<Case> cases = {
        {"nothing cancelled", {[] {}, [] {}}, S::None, {S::None, S::None}},
        {"another rewriter cancelled", {[&] { other->cancel(); }, [] {}}, S::None, {S::None, S::None}},
        {"the enclosing rewriter cancelled", {[&] { outer->cancel(); }}, S::Cancelled, {S::Cancelled}},
        {"another, then the enclosing one", {[&] { other->cancel(); }, [&] { outer->cancel(); }}, S::Cancelled,
         {S::None, S::Cancelled}},
    };
    const DGTreeRef input = rseq({rnode(u"Go"), rnode(u"Go")});
    for (const Case& c : cases) {
        // The blocks hold references to these variables, so the same rewriters serve every case
        // once the variables are set anew.
        actions = c.actions;
        innerRuns = 0;
        innerStops.clear();
        DGRewriteStop stop = DGRewriteStop::None;
        const DGTreeRef result = outer->transformTree(input, &stop);
        EXPECT_EQ(stop, c.stop) << c.name;
        // The result is null exactly when a stop reason is given.
        EXPECT_EQ(result == nullptr, c.stop != DGRewriteStop::None) << c.name;
        EXPECT_EQ(innerStops, c.innerStops) << c.name;
        // The next run on the thread is not stopped by what came before.
        actions.clear();
        // With the list empty both inner runs go through, so each Go becomes "done". `innerRuns`
        // goes on counting, which makes no difference to an empty list.
        EXPECT_TRUE(DGTree::equal(outer->transformTree(input, &stop), rseq({rs("done"), rs("done")}))) << c.name;
        EXPECT_EQ(stop, DGRewriteStop::None) << c.name;
    }
}
