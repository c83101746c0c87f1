// Rule modules: building rules from the phase providers, loading, status,
// the registry and the generated module list with its embedded texts.
#include "rulegraft/DGModule.h"

#include "rulegraft/core/DGConversion.h"
#include "rulegraft/core/DGParser.h"
#include "rulegraft/core/DGRewriter.h"

#include "fixtures/rulegraft_modules/DGFixtureModules.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSet>

#include <algorithm>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Checks how rule modules become rewriting rules and how the module registry picks them. Small
// DGModule subclasses return patterns, maps and rules; privateLoad appends what they give to the
// lists of a DGPhaseRules, and the tests inspect those lists or run them through a DGRewriter.
// Rules from buildReplaceRule and buildRewriteRule are held against the core DGRule ones, by the
// tree they give and by how often a counting rule was tried. The registry tests share process-wide
// state, so registrations sit in function-local statics, and the fixture and platform test modules
// join a configuration only while a DGFixtureModulesSwitch is in scope.
const DGModuleList& DGFixtureModuleList();

namespace {

DGTreeRef mnode(QStringView type, std::initializer_list<DGNodeEntry> entries = {})
{
    return DGNode::createWithChildren(type, entries);
}
DGTreeRef mstr(const char* utf8) { return DGConvertToTree(utf8); }
// As a sub-map key, the none pattern marks the default entry, the value used when no other key
// matches.
DGTreeRef mnone() { return DGTreeRef::retain(DGPatternNone()); }
// Builds a new rewriter per call with no outer bindings, so the result depends on the given rules
// and tree alone.
DGTreeRef mrewrite(const DGRuleList& rules, const DGTree* tree)
{
    return DGRewriter::rewriterWithRules(rules)->transformTree(tree);
}

// A module whose providers give one thing each, so their order shows.
class DGModuleTestEveryProvider : public DGModule {
public:
    QString name() const override { return QStringLiteral("Test: Every Provider"); }
    bool shouldLoad() const override { return true; }
    DGRuleList pruningRules() const override { return {DGRule::matchReplace(mnode(u"P1"), mstr("p1"))}; }
    DGModuleMap pruningMap() const override { return {{mnode(u"P2"), mstr("p2")}}; }
    DGPatternList pruningCleanup() const override { return {mnode(u"P3")}; }
    DGRuleList composingRules() const override { return {DGRule::matchReplace(mnode(u"C1"), mstr("c1"))}; }
    // The outer pattern binds kind, and a sub-map key binds the same name again with the value it
    // must have. C2 with kind "a" gives "kind a", and "z" falls to the none key and gives "other
    // kind". C3 has no none key, so "z" there ends as the null leaf.
    DGModuleMap composingMap() const override
    {
        // A sub-map with a default, and one without.
        return {{mnode(u"C2", {{u"kind", DGPattern::bindingNamed(QStringLiteral("kind"))}}),
                 DGRuleMap{{DGPattern::bindingNamed(QStringLiteral("kind"), {mstr("a")}), mstr("kind a")}, {mnone(), mstr("other kind")}}},
                {mnode(u"C3", {{u"kind", DGPattern::bindingNamed(QStringLiteral("kind"))}}),
                 DGRuleMap{{DGPattern::bindingNamed(QStringLiteral("kind"), {mstr("b")}), mstr("kind b")}}}};
    }
    DGPatternList composingCleanup() const override { return {mnode(u"C4")}; }
    DGRuleList unparsingRules() const override { return {DGRule::matchReplace(mnode(u"U1"), mstr("u1"))}; }
    // A map value need not be a plain text. The parsed "($x)" is a template whose x is filled from
    // the match, and a DGDiscard value makes the entry a DGDiscardRule instead of a replacement.
    DGModuleMap unparsingMap() const override
    {
        return {{mnode(u"U2", {{u"x", DGPattern::bindingNamed(QStringLiteral("x"))}}),
                 DGParser::treeFromString(QStringLiteral("($x)"))},
                {mnode(u"U3"), DGTreeRef::retain(DGDiscard())}};
    }
    // Two patterns give two separate discard rules, so the unparsing list ends up with five: U1
    // from the rules, U2 and U3 from the map, U4 and U5 from the cleanup.
    DGPatternList unparsingCleanup() const override { return {mnode(u"U4"), mnode(u"U5")}; }

    // What load() sees of the status while it runs.
    mutable QString statusWhileLoading;
    // The base load does the appending, so leaving out that call would leave the lists without
    // this module's rules. The status is read first, while privateLoad is still in progress.
    void load(DGPhaseRules& rules) override
    {
        statusWhileLoading = status();
        DGModule::load(rules);
    }
};

// Overrides only the two methods whose base versions report a missing override. The providers stay
// as the base has them, and those give nothing.
class DGModuleTestNothing : public DGModule {
public:
    QString name() const override { return QStringLiteral("Test: Nothing"); }
    bool shouldLoad() const override { return true; }
};

// Overrides nothing, so name() and shouldLoad() reach the base class and its complaints.
class DGModuleTestBase : public DGModule {};

TEST(DGModule, NothingProvidedAddsNothing)
{
    DGModuleTestNothing module;
    DGPhaseRules rules;
    module.privateLoad(rules);
    EXPECT_TRUE(rules.pruningRules.isEmpty());
    EXPECT_TRUE(rules.composingRules.isEmpty());
    EXPECT_TRUE(rules.unparsingRules.isEmpty());
    EXPECT_TRUE(DGModule::buildRulesFromMap({}).isEmpty());
    EXPECT_TRUE(DGModule::buildDiscardingRulesForList({}).isEmpty());
}

TEST(DGModule, LoadAppendsEachPhaseInOrder)
{
    DGModuleTestEveryProvider module;
    EXPECT_EQ(module.status(), QStringLiteral("Unused"));
    DGPhaseRules rules;
    // A rule that is in the list beforehand shows that loading appends: it must still be first
    // afterwards, ahead of the four composing rules the module adds.
    rules.composingRules.append(DGRule::discard(mnode(u"Earlier")));
    module.privateLoad(rules);
    EXPECT_EQ(module.statusWhileLoading, QStringLiteral("Loading\u2026"));
    EXPECT_EQ(module.status(), QStringLiteral("Loaded"));
    EXPECT_TRUE(module.isLoaded());
    EXPECT_FALSE(module.isLoading());

    // The class name tells which kind of rule each entry was built into, so one list of names
    // checks both the order and the choice of rule.
    auto kinds = [](const DGRuleList& list) {
        QStringList names;
        for (const DGRulePtr& rule : list)
            names.append(QString::fromLatin1(rule->className()));
        return names;
    };
    // Within a phase the order is explicit rules, then map entries, then cleanup: P1 and P2
    // replace, P3 discards. Rule order is part of the behaviour, so a change here changes what
    // loaded modules do.
    EXPECT_EQ(kinds(rules.pruningRules), (QStringList{"DGReplaceRule", "DGReplaceRule", "DGDiscardRule"}));
    // The leading discard is the Earlier rule. C1 follows as a replacement, C2 and C3 become map
    // rules because their values are sub-maps, and C4 is the cleanup.
    EXPECT_EQ(kinds(rules.composingRules),
              (QStringList{"DGDiscardRule", "DGReplaceRule", "DGMapRule", "DGMapRule", "DGDiscardRule"}));
    EXPECT_EQ(kinds(rules.unparsingRules),
              (QStringList{"DGReplaceRule", "DGReplaceRule", "DGDiscardRule", "DGDiscardRule", "DGDiscardRule"}));
    EXPECT_TRUE(DGTree::equal(rules.pruningRules[0]->pattern(), mnode(u"P1")));
    EXPECT_TRUE(DGTree::equal(rules.pruningRules[1]->pattern(), mnode(u"P2")));
    EXPECT_TRUE(DGTree::equal(rules.unparsingRules[4]->pattern(), mnode(u"U5")));

    // The built rules act as their entries say.
    const DGRuleList composing = rules.composingRules;
    auto compose = [&](const DGTreeRef& tree) { return mrewrite(composing, tree); };
    EXPECT_TRUE(compose(mnode(u"C2", {{u"kind", mstr("a")}}))->isEqual(mstr("kind a")));
    EXPECT_TRUE(compose(mnode(u"C2", {{u"kind", mstr("z")}}))->isEqual(mstr("other kind")));
    EXPECT_TRUE(compose(mnode(u"C3", {{u"kind", mstr("b")}}))->isEqual(mstr("kind b")));
    // No default: the null leaf.
    EXPECT_TRUE(compose(mnode(u"C3", {{u"kind", mstr("z")}}))->isEqual(DGNullTree()));
    // U3 and U5 are discarded and leave no gap, while U2 expands to its own sequence of "(", "v"
    // and ")". The outer sequence therefore keeps one child, which is itself a sequence of three
    // texts.
    const DGTreeRef unparsed = mrewrite(rules.unparsingRules,
                                        DGSequence::createWithChildren({mnode(u"U2", {{u"x", mstr("v")}}), mnode(u"U3"), mnode(u"U5")}));
    EXPECT_TRUE(unparsed->isEqual(DGSequence::createWithChildren({DGSequence::createWithChildren({mstr("("), mstr("v"), mstr(")")})})))
        << unparsed->description().toStdString();
}

TEST(DGModule, SubMapWithOnlyTheDefault)
{
    // With the none key alone there is nothing to choose between, yet the result is still a
    // DGMapRule and not a plain replacement, and it answers with the default.
    const DGRulePtr rule = DGModule::buildRuleFromSubMap({{mnone(), mstr("fallback")}}, mnode(u"Only"));
    EXPECT_STREQ(rule->className(), "DGMapRule");
    EXPECT_TRUE(mrewrite({rule}, mnode(u"Only"))->isEqual(mstr("fallback")));
}

// The list rules of rule files hand their listed trees to the rewriter as
// bound placeholders: the result must be the tree the expanding rule gives,
// and a listed container, rewritten already as part of the matched tree, is
// not walked again.
TEST(DGModule, ListRulesGiveTheExpandingRulesTreeWithoutWalkingTheListAgain)
{
    const auto bind = [](const char* name) { return DGTreeRef(DGPattern::bindingNamed(QString::fromLatin1(name))); };
    // The optional pattern lets a List without that key match too. The name then stays unbound,
    // which is how the cases without a list or without a tag get through the same pattern.
    const auto optional = [](const char* name) {
        return DGTreeRef(DGPattern::bindingNamed(QString::fromLatin1(name), {DGTreeRef::retain(DGPatternOptional())}));
    };
    // Leaves are bare numbers, which the counting rule below can't match. Only the Item nodes make
    // a second walk visible.
    const auto items = [](int count, bool leaves) {
        return DGSequence::createWithCount(std::size_t(count), [&](std::size_t i) {
            return leaves ? DGNumberWithInteger(std::int64_t(i)) : mnode(u"Item", {{u"n", DGNumberWithInteger(std::int64_t(i))}});
        });
    };
    const DGTreeRef listPattern = mnode(u"List", {{u"items", optional("items")}, {u"tag", optional("tag")}});
    // The name extra is bound by nothing in listPattern. It is in the template so that a value
    // from the surrounding table would show up in the result if it were wrongly let in.
    const DGTreeRef wrap = mnode(u"RuleEachWrap", {{u"each", bind("items")},
                                                   {u"wrap", mnode(u"Wrapped", {{u"item", bind("items")}, {u"tag", bind("tag")}, {u"extra", bind("extra")}})},
                                                   {u"replace", mnode(u"Out", {{u"all", bind("items")}, {u"tag", bind("tag")}})}});
    const DGTreeRef join = mnode(u"RuleEachJoin", {{u"each", bind("items")}, {u"join", mnode(u"Separator")}, {u"replace", bind("items")}});
    const DGTreeRef tag = mnode(u"Tag", {{u"of", mstr("list")}});
    struct Case {
        const char* name;
        DGTreeRef replacement;
        DGTreeRef input;
    };
    // The cases cover the shapes a bound list can take: several elements, one, none, a single tree
    // in place of a sequence, and no binding at all. The 300 items go beyond the 256 trees that
    // are kept, so that both paths run within one list.
    const Case cases[] = {
        {"wrap: containers", wrap, mnode(u"List", {{u"items", items(3, false)}, {u"tag", tag}})},
        {"wrap: leaves", wrap, mnode(u"List", {{u"items", items(3, true)}})},
        {"wrap: one tree, not a list", wrap, mnode(u"List", {{u"items", mnode(u"Item", {{u"n", DGNumberWithInteger(7)}})}})},
        {"wrap: empty list", wrap, mnode(u"List", {{u"items", DGSequence::create()}, {u"tag", tag}})},
        {"wrap: no list", wrap, mnode(u"List", {{u"tag", tag}})},
        {"wrap: longer than the trees kept", wrap, mnode(u"List", {{u"items", items(300, false)}})},
        {"join: containers", join, mnode(u"List", {{u"items", items(4, false)}})},
        {"join: one", join, mnode(u"List", {{u"items", items(1, false)}})},
        {"join: leaves", join, mnode(u"List", {{u"items", items(3, true)}})},
        {"join: no list", join, mnode(u"List", {{u"tag", tag}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int tries = 0;
        // Tried on every Item the rewriter visits; changes none.
        const DGRulePtr counting = DGRule::matchWithBlock(mnode(u"Item"), [&](const DGTree* tree, DGRuleBindingsPtr&) {
            ++tries;
            return DGTreeRef::retain(tree);
        });
        // The trees a list rule creates must still be rewritten even though the listed ones are
        // not. Separator has to become "," and Wrapped has to become Done, so skipping too much
        // would give a different tree and fail the comparison.
        const DGRuleList rest = {counting, DGRule::matchReplace(mnode(u"Separator"), mstr(",")),
                                 DGRule::matchReplace(mnode(u"Wrapped", {{u"tag", optional("t")}, {u"item", bind("i")}}),
                                                      mnode(u"Done", {{u"item", bind("i")}, {u"tag", bind("t")}}))};
        // Inside a sub-rewrite whose table binds "extra": the expanding rule
        // leaves a name the match did not bind out, and so must this one.
        const auto rewrite = [&](const DGRulePtr& listRule) {
            // The list rule goes first and the same remaining rules follow in both runs, so a
            // difference in tree or count can come only from the list rule.
            DGRuleList rules{listRule};
            rules.append(rest);
            auto outer = std::make_shared<DGRuleBindings>();
            outer->insert(QStringLiteral("extra"), mstr("outer"));
            // Both runs share one counter, so it starts again from zero here, and the count is
            // returned with the tree before the next run overwrites it.
            tries = 0;
            const DGTreeRef result = DGRewriter::rewriterWithRules(rules, outer)->transformTree(c.input);
            return std::make_pair(result, tries);
        };
        const DGRulePtr kept = DGModule::buildReplaceRule(listPattern, c.replacement);
        const auto [expected, expandingTries] = rewrite(DGRule::matchReplace(listPattern, c.replacement));
        const auto [result, keptTries] = rewrite(kept);
        EXPECT_STREQ(kept->className(), DGRule::matchReplace(listPattern, c.replacement)->className());
        // A join without a list is replaced by nothing: the tree is deleted.
        ASSERT_EQ(bool(result), bool(expected));
        if (!expected)
            continue;
        EXPECT_TRUE(result->isEqual(expected.get())) << result->description().toStdString() << "\n"
                                                     << expected->description().toStdString();
        const DGTree* listed = c.input->asNode()->child(DGKey("items"));
        const int containers = listed && !listed->isLeaf() ? int(listed->asSequence()->count()) : 0;
        // The counts are compared only when the first element is a node. For number leaves the
        // counting rule is never tried on an element, and there would be nothing to compare.
        if (containers > 0 && listed->asSequence()->at(0)->asNode()) {
            // Once in the walk of the input; the expanding rule walks them again.
            EXPECT_EQ(expandingTries, 2 * containers);
            // Up to 256 listed trees are visited once, and those beyond are expanded and walked
            // again. Four items give 4 tries against 8 for the expanding rule, and 300 items give
            // 300 + 44 = 344 against 600.
            EXPECT_EQ(keptTries, containers + std::max(0, containers - 256));
        }
    }
}

// The kept trees' names are appended to a match's table, which binds none of
// them; a table that does (a handler called with one of its own) has them
// rebound in place, so that the placeholders find the kept trees, not the
// stale ones.
TEST(DGModule, ListRulesRebindKeptNamesTheTableHoldsAlready)
{
    const auto bind = [](const char* name) { return DGTreeRef(DGPattern::bindingNamed(QString::fromLatin1(name))); };
    const DGTreeRef listPattern = mnode(u"List", {{u"items", bind("items")}});
    const DGTreeRef wrap = mnode(u"RuleEachWrap", {{u"each", bind("items")},
                                                   {u"wrap", mnode(u"Wrapped", {{u"item", bind("items")}})},
                                                   {u"replace", mnode(u"Out", {{u"all", bind("items")}})}});
    const DGTreeRef join = mnode(u"RuleEachJoin", {{u"each", bind("items")}, {u"join", mnode(u"Separator")}, {u"replace", bind("items")}});
    const DGTreeRef input = mnode(u"List", {{u"items", DGSequence::createWithCount(3, [](std::size_t i) {
                                                 return mnode(u"Item", {{u"n", DGNumberWithInteger(std::int64_t(i))}});
                                             })}});
    for (const DGTreeRef& replacement : {wrap, join}) {
        SCOPED_TRACE(replacement->description().toStdString());
        // Makes a new table for each call, because a handler receives its table by reference and
        // may change it. The real match binds items first, then the two stale names are added by
        // hand.
        const auto tableWithStaleNames = [&] {
            DGRuleBindingsPtr table;
            // An EXPECT and not an ASSERT, since a failing ASSERT returns without a value and this
            // lambda has to return the table.
            EXPECT_TRUE(DGPattern_matchesTree_bindings_(listPattern, input, &table));
            table->insert(QStringLiteral("#"), mstr("stale"));
            table->insert(QStringLiteral("##"), mstr("stale"));
            return table;
        };
        DGRuleBindingsPtr expandingTable = tableWithStaleNames();
        // The handlers are called directly, without a rewriter, so the two results differ only in
        // how the rule itself builds its tree.
        const DGTreeRef expected = DGRule::matchReplace(listPattern, replacement)->handler()(input.get(), expandingTable);
        DGRuleBindingsPtr keptTable = tableWithStaleNames();
        const DGTreeRef kept = DGModule::buildReplaceRule(listPattern, replacement)->handler()(input.get(), keptTable);
        ASSERT_TRUE(expected);
        ASSERT_TRUE(kept);
        // The kept result still holds placeholders, so it is comparable only after expansion, and
        // with the very table its handler changed. Another table would not know the kept trees.
        const DGTreeRef result = DGRule::expandBindings(keptTable, kept.get());
        EXPECT_TRUE(result->isEqual(expected.get())) << result->description().toStdString() << "\n"
                                                     << expected->description().toStdString();
        // "#" and "##" rebound, "###" added: each name once.
        QSet<QString> names;
        for (const auto& entry : keptTable->entries())
            names.insert(entry.first);
        // The four are items, "#", "##" and "###". The set merges equal names, so a name that was
        // appended a second time instead of rebound would make the table longer than the set.
        EXPECT_EQ(keptTable->count(), 4);
        EXPECT_EQ(names.size(), keptTable->count());
    }
}

// The sub-rewrite rules of rule files hand the subtrees their rewrite left
// as they were back as placeholders: the same tree as the core rule's, and
// an unchanged subtree, rewritten already, is not walked again.
TEST(DGModule, SubRewritesWalkOnlyWhatTheyChanged)
{
    const auto bind = [](const char* name) { return DGTreeRef(DGPattern::bindingNamed(QString::fromLatin1(name))); };
    const auto item = [](int n) { return mnode(u"Item", {{u"n", DGNumberWithInteger(n)}}); };
    // Items, each in a Box, with a rectangle after every `every`-th one.
    const auto body = [&](int count, int every) {
        QList<DGTreeRef> content;
        for (int i = 0; i < count; ++i) {
            content.append(mnode(u"Box", {{u"item", item(i)}}));
            if (every > 0 && i % every == 0)
                content.append(mnode(u"Rect", {{u"at", DGNumberWithInteger(i)}}));
        }
        return mnode(u"Body", {{u"content", DGSequence::createWithChildren(content)}, {u"title", mstr("body")}});
    };
    // The inner rules touch Rect and Drop only. The boxes and their items come through unchanged,
    // and these are the subtrees that may be handed back as placeholders.
    const DGRuleList inner = {DGRule::matchReplace(mnode(u"Rect", {{u"at", bind("at")}}), mnode(u"Converted", {{u"at", bind("at")}})),
                              DGRule::discard(mnode(u"Drop"))};
    struct Case {
        const char* name;
        DGTreeRef input;
        bool named;
    };
    // body(600, 300) changes just the rectangles after boxes 0 and 300 and leaves 600 boxes as
    // they were, more than there are names for. The Drop case is the one where the list itself
    // gets shorter.
    const Case cases[] = {
        {"some changed", mnode(u"Convert", {{u"content", body(20, 5)}}), true},
        {"nothing changed", mnode(u"Convert", {{u"content", body(6, 0)}}), true},
        {"a tree deleted", mnode(u"Convert", {{u"content", DGSequence::createWithChildren({item(1), mnode(u"Drop"), item(2)})}}), true},
        {"more unchanged trees than names", mnode(u"Convert", {{u"content", body(600, 300)}}), true},
        {"the matched tree itself", mnode(u"Convert", {{u"content", body(10, 3)}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int tries = 0;
        // Converted is produced by the inner rules and turned into Done by these outer ones, so a
        // changed subtree that was wrongly treated as finished would stay Converted in the result.
        const DGRuleList outer = {
            DGRule::matchWithBlock(mnode(u"Item"), [&](const DGTree* tree, DGRuleBindingsPtr&) {
                ++tries;
                return DGTreeRef::retain(tree);
            }),
            DGRule::matchReplace(mnode(u"Converted", {{u"at", bind("at")}}), mnode(u"Done", {{u"at", bind("at")}})),
            DGRule::matchReplace(mnode(u"Convert", {{u"content", bind("c")}}), bind("c"))};
        const DGTreeRef pattern = mnode(u"Convert", {{u"content", bind("content")}});
        // An empty reference in place of a binding makes the rule rewrite the whole matched tree
        // and not just the part bound to content.
        const DGTreeRef binding = c.named ? bind("content") : DGTreeRef();
        const auto rewrite = [&](const DGRulePtr& rule) {
            DGRuleList rules{rule};
            rules.append(outer);
            tries = 0;
            const DGTreeRef result = DGRewriter::rewriterWithRules(rules)->transformTree(c.input);
            return std::make_pair(result, tries);
        };
        const DGRulePtr kept = DGModule::buildRewriteRule(pattern, binding, inner);
        EXPECT_STREQ(kept->className(), "DGSubrewriteRule");
        const auto [expected, coreTries] = rewrite(DGRule::matchRewriteUsingRules(pattern, binding, inner));
        const auto [result, keptTries] = rewrite(kept);
        ASSERT_TRUE(expected);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->isEqual(expected.get())) << result->description().toStdString() << "\n"
                                                     << expected->description().toStdString();
        // A second reference that does not depend on any sub-rewrite rule: the inner rules over
        // the whole input, then the outer rules over that result. It catches an error the core
        // rule and the kept one might share.
        EXPECT_TRUE(DGTree::equal(expected, DGRewriter::rewriterWithRules(outer)->transformTree(
                                                DGRewriter::rewriterWithRules(inner)->transformTree(c.input))));
        // Made a string_view so that == compares the text, where two char pointers would compare
        // addresses. In the remaining cases the kept rule must need exactly half the visits, such
        // as 20 against 40 for a body of 20 items walked once instead of twice.
        const std::string_view name(c.name);
        if (name == "a tree deleted")
            EXPECT_EQ(keptTries, coreTries); // the list changed length: walked whole, as before
        else if (name == "more unchanged trees than names")
            EXPECT_LT(keptTries, coreTries);
        else
            EXPECT_EQ(keptTries * 2, coreTries);
    }
}

// A sub-rewrite rule keeps its rewriter from one application to the next;
// each application sees its own match's bindings only (a name the match
// left unbound drops out, not the previous application's tree), nested
// and concurrent applications too.
TEST(DGModule, SubRewritesOfOneRuleSeeEachApplicationsBindings)
{
    const auto bind = [](const char* name) { return DGTreeRef(DGPattern::bindingNamed(QString::fromLatin1(name))); };
    const DGTreeRef optionalExtra =
        DGPattern::bindingNamed(QStringLiteral("extra"), {DGTreeRef::retain(DGPatternOptional())});
    // Neither name is bound by these patterns; both come from the match of the surrounding Wrap.
    // That makes the output show directly whose bindings an application used.
    const DGRuleList inner = {DGRule::matchReplace(mnode(u"Slot"), bind("id")), DGRule::matchReplace(mnode(u"Extra"), bind("extra"))};
    const DGTreeRef pattern = mnode(u"Wrap", {{u"id", bind("id")}, {u"extra", optionalExtra}, {u"content", bind("content")}});
    // A null extra leaves the key out altogether, so the match doesn't bind the name. An empty
    // text would still bind it and would not test the case.
    const auto wrap = [](const char* id, const char* extra, DGTreeRef content) {
        return extra ? mnode(u"Wrap", {{u"id", mstr(id)}, {u"extra", mstr(extra)}, {u"content", std::move(content)}})
                     : mnode(u"Wrap", {{u"id", mstr(id)}, {u"content", std::move(content)}});
    };
    const auto pieces = [] { return DGSequence::createWithChildren({mnode(u"Slot"), mnode(u"Extra")}); };
    // The order matters: b has no extra and comes right after a, so a leftover "x" would appear in
    // b. The d inside c is followed by a Slot and an Extra of c's own, which must still give "c"
    // and "y" after d has been handled.
    const DGTreeRef input = DGSequence::createWithChildren(
        {wrap("a", "x", pieces()), wrap("b", nullptr, pieces()), wrap("c", "y", DGSequence::createWithChildren({wrap("d", nullptr, pieces()), mnode(u"Slot"), mnode(u"Extra")})),
         wrap("e", nullptr, pieces())});
    const DGTreeRef expected =
        DGRewriter::rewriterWithRules({DGRule::matchRewriteUsingRules(pattern, bind("content"), inner)})->transformTree(input);
    ASSERT_TRUE(expected);
    // Checks the reference itself before anything is compared with it: only a carries "x", so a
    // second one would mean that bindings had leaked there too.
    EXPECT_EQ(expected->description().count(u"\"x\""), 1) << expected->description().toStdString();
    const DGRulePtr kept = DGModule::buildRewriteRule(pattern, bind("content"), inner);
    // The rule object is the same in all three runs, so the later ones start with whatever the
    // earlier ones left in it.
    for (int run = 0; run < 3; ++run) {
        const DGTreeRef result = DGRewriter::rewriterWithRules({kept})->transformTree(input);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->isEqual(expected.get())) << result->description().toStdString();
    }
    // The threads share the rule and the input, but each run makes its own outer rewriter, so what
    // is tested is the state inside the rule. Mismatches are counted atomically across the 4 × 50
    // = 200 rewrites.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int run = 0; run < 50; ++run) {
                const DGTreeRef result = DGRewriter::rewriterWithRules({kept})->transformTree(input);
                if (!result || !result->isEqual(expected.get()))
                    ++mismatches;
            }
        });
    // The threads use locals of this test by reference, and destroying a std::thread that is still
    // joinable ends the program, so they are joined before the total is read.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(DGModule, SecondLoadAppendsAgain)
{
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    DGModuleTestEveryProvider module;
    DGPhaseRules rules;
    module.privateLoad(rules);
    module.privateLoad(rules);
    // A second load is reported but not refused: the three pruning rules are appended again, which
    // makes six. Callers that want them once must not load a module twice into the same rules.
    EXPECT_EQ(rules.pruningRules.size(), 6);
    EXPECT_TRUE(module.isLoaded());
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("Module already loaded <"))) << log.lines[0].toStdString();
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("\u201cTest: Every Provider\u201d Loaded>"))) << log.lines[0].toStdString();
}

// A module that asks to be loaded again while it loads.
class DGModuleTestReentrant : public DGModuleTestNothing {
public:
    DGRuleList pruningRules() const override { return {DGRule::discard(mnode(u"Once"))}; }
    // The nested call arrives while the status is still loading, so it must log and return without
    // calling load again; otherwise the two would call each other without end. The base load
    // afterwards adds the single rule.
    void load(DGPhaseRules& rules) override
    {
        privateLoad(rules);
        DGModule::load(rules);
    }
};

TEST(DGModule, LoadingModuleIsNotLoadedAgain)
{
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    DGModuleTestReentrant module;
    DGPhaseRules rules;
    module.privateLoad(rules);
    EXPECT_EQ(rules.pruningRules.size(), 1);
    EXPECT_EQ(module.status(), QStringLiteral("Loaded"));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("Module already loading <"))) << log.lines[0].toStdString();
}

// The base answers are usable values as well as complaints: the calls return "Untitled" and false,
// and log one line each.
TEST(DGModule, BaseClassAnswersReportTheMissingOverride)
{
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    DGModuleTestBase module;
    EXPECT_EQ(module.name(), QStringLiteral("Untitled"));
    EXPECT_FALSE(module.shouldLoad());
    ASSERT_EQ(log.lines.size(), 2);
    for (const QString& line : log.lines)
        EXPECT_TRUE(line.endsWith(QStringLiteral("Failed: This method should be overriden in subclass."))) << line.toStdString();
}

// ---- registry ----

// Test modules registered once per process; they load only under the switch.
class DGModuleTestAndroid : public DGModule {
public:
    QString name() const override { return QStringLiteral("Test: Android"); }
    // The switch is tested first, so the configuration isn't touched while the switch is off. It
    // has to be set by the time this is asked with the switch on.
    bool shouldLoad() const override { return DGFixtureModulesEnabled && configuration()->isAndroid(); }
};
class DGModuleTestApple : public DGModule {
public:
    QString name() const override { return QStringLiteral("Test: Apple"); }
    bool shouldLoad() const override { return DGFixtureModulesEnabled && configuration()->isUIKitOrAppKit(); }
};
// Never asks to be loaded, so registering it in one test can't add a module to the sets that other
// tests expect from the shared registry.
class DGModuleTestTwice : public DGModuleTestNothing {
public:
    bool shouldLoad() const override { return false; }
};

void registerTestModules()
{
    // The static runs its initialiser once per process, however many tests call this. That is
    // needed because registering a class a second time logs an assertion. The fixture list goes
    // first, and the expected order of names relies on it.
    static const bool registered = [] {
        DGModule::registerModuleList(DGFixtureModuleList());
        DGModule::registerClass<DGModuleTestAndroid>(QStringLiteral("DGModuleTestAndroid"));
        DGModule::registerClass<DGModuleTestApple>(QStringLiteral("DGModuleTestApple"));
        return true;
    }();
    (void)registered;
}

// The names of the test's own modules in the set (the application's modules
// may be there too).
QStringList classNames(const DGModuleSet& modules)
{
    QStringList names;
    for (const DGModulePtr& module : modules) {
        if (module->className().startsWith(u"DGFixture") || module->className().startsWith(u"DGModuleTest"))
            names.append(module->className());
    }
    return names;
}

TEST(DGModuleRegistry, ModulesForConfiguration)
{
    registerTestModules();
    // Has to stay in scope while the modules are asked whether to load, so it is declared before
    // the set is built.
    const DGFixtureModulesSwitch enabled;
    const DGConfigurationPtr android = DGConfiguration::configurationForTarget(256);
    const DGModuleSet modules = DGModule::modulesForConfiguration(android);
    // Registration order: the fixture list (by path), then the test modules.
    const QStringList expectedAndroid = {"DGFixtureAndroidModule", "DGFixtureGeneralModule", "DGModuleTestAndroid"};
    EXPECT_EQ(classNames(modules), expectedAndroid);
    for (const DGModulePtr& module : modules) {
        // The chosen modules carry the very configuration object that was passed in and are still
        // unused: selecting a module does not load it.
        EXPECT_EQ(module->configuration(), android);
        EXPECT_EQ(module->status(), QStringLiteral("Unused"));
    }
    EXPECT_EQ(classNames(DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(2))),
              (QStringList{"DGFixtureGeneralModule", "DGModuleTestApple"}));

    // allModules: every class, none asked (the base's shouldLoad would log).
    const QStringList all = classNames(DGModule::allModules());
    for (const char* name : {"DGFixtureAndroidModule", "DGFixtureGeneralModule", "DGModuleTestAndroid", "DGModuleTestApple"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(name))) << name;
    // No configuration was given, so the modules have none. Their shouldLoad must not be relied on
    // in this state.
    for (const DGModulePtr& module : DGModule::allModules())
        EXPECT_FALSE(module->configuration());
}

TEST(DGModuleRegistry, SwitchedOffModulesStayOut)
{
    registerTestModules();
    // No switch is in scope here, so the same target that selects these modules in the test above
    // now leaves them out.
    const QStringList names = classNames(DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(256)));
    for (const char* name : {"DGFixtureAndroidModule", "DGFixtureGeneralModule", "DGModuleTestAndroid"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(name))) << name;
}

TEST(DGModuleRegistry, RegisteringTwiceAndTheBaseClass)
{
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    const qsizetype before = qsizetype(DGModule::registeredClasses().size());
    // Registers once per process even when the test is repeated. The first time the count may grow
    // by one and on a repeat by none, hence the check for at most one.
    static const bool first = [] {
        DGModule::registerClass<DGModuleTestTwice>(QStringLiteral("DGModuleTestTwice"));
        return true;
    }();
    (void)first;
    const qsizetype afterFirst = qsizetype(DGModule::registeredClasses().size());
    EXPECT_LE(afterFirst - before, 1);
    // Drops whatever has been logged so far, so that the single line expected next can only come
    // from the second registration.
    log.lines.clear();
    DGModule::registerClass<DGModuleTestTwice>(QStringLiteral("DGModuleTestTwice"));
    EXPECT_EQ(qsizetype(DGModule::registeredClasses().size()), afterFirst);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].endsWith(QStringLiteral("Subclass DGModuleTestTwice already registered."))) << log.lines[0].toStdString();

    log.lines.clear();
    // The base class is turned away with its own message, and the count stays the same, so it
    // never becomes an entry in the registry.
    DGModule::registerClass<DGModule>(QStringLiteral("DGModule"));
    EXPECT_EQ(qsizetype(DGModule::registeredClasses().size()), afterFirst);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].endsWith(QStringLiteral("Register subclasses, not superclass."))) << log.lines[0].toStdString();
}

// ---- the generated list ----

TEST(DGModuleList, ListsModulesByPathAndEmbedsTexts)
{
    const DGModuleList& list = DGFixtureModuleList();
    ASSERT_EQ(list.moduleCount, 2u);
    EXPECT_STREQ(list.modules[0].path, "android/DGFixtureAndroidModule.cpp");
    EXPECT_STREQ(list.modules[0].className, "DGFixtureAndroidModule");
    EXPECT_STREQ(list.modules[1].path, "general/DGFixtureGeneralModule.cpp");
    EXPECT_STREQ(list.modules[1].className, "DGFixtureGeneralModule");
    ASSERT_EQ(list.textCount, 1u);
    EXPECT_STREQ(list.texts[0].path, "general/Greeting.txt");

    QFile file(testsupport::fixturePath(QStringLiteral("rulegraft_modules/general/Greeting.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray expected = file.readAll();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(list.texts[0].bytes), qsizetype(list.texts[0].size)), expected);
    // The embedded text has a zero byte just past its end that the size does not count, so the
    // bytes can also be read as a C string. Without it this index would be out of bounds.
    EXPECT_EQ(list.texts[0].bytes[list.texts[0].size], 0);
    const QString text = DGModule::text(list, u"general/Greeting.txt");
    EXPECT_EQ(text, QString::fromUtf8(expected));
    // Equal data pointers show that both calls share one decoded string. Comparing the texts would
    // also succeed if the text were decoded anew each time.
    EXPECT_EQ(DGModule::text(list, u"general/Greeting.txt").constData(), text.constData()) << "decoded once";
    // An unknown path gives a null string, which a caller can tell apart from an embedded text
    // that is empty.
    EXPECT_TRUE(DGModule::text(list, u"general/Missing.txt").isNull());

    // The general fixture module's map reads it as a template.
    registerTestModules();
    const DGFixtureModulesSwitch enabled;
    DGPhaseRules rules;
    // Loads only the fixture modules, because the set may also hold the application's own, and
    // their rules would upset the counts below.
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(256))) {
        if (module->className().startsWith(QStringLiteral("DGFixture")))
            module->privateLoad(rules);
    }
    ASSERT_EQ(rules.composingRules.size(), 1);
    EXPECT_EQ(rules.unparsingRules.size(), 1);
    // The template read from the embedded text must give the same tree as parsing the file's
    // contents directly, which ties the generated list, the module's map and the parser together.
    const DGTreeRef greeting = mrewrite(rules.composingRules, mnode(u"FixtureGreeting"));
    EXPECT_TRUE(greeting->isEqual(DGParser::treeFromString(QString::fromUtf8(expected))));
}

TEST(DGModuleList, BuiltInListRegistersOnce)
{
    // The application's list runs before the registry is first read; its
    // modules are registered exactly once however often it is read.
    const DGModuleList& list = DGBuiltInModuleList();
    const std::vector<DGModuleClass> classes = DGModule::registeredClasses();
    for (std::size_t i = 0; i < list.moduleCount; ++i) {
        const QString name = QString::fromLatin1(list.modules[i].className);
        // Exactly one covers both mistakes: zero means a listed module never reached the registry,
        // two means the list was run again. The path is printed to point to the module at fault.
        EXPECT_EQ(std::count_if(classes.begin(), classes.end(), [&](const DGModuleClass& c) { return c.name == name; }), 1)
            << list.modules[i].path;
    }
}

} // namespace
