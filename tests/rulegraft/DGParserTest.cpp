// The rule-template parser and placeholder replacement.
#include "rulegraft/core/DGConversion.h"
#include "rulegraft/core/DGParser.h"
#include "rulegraft/core/DGPattern.h"
#include "rulegraft/core/DGRule.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The t-prefixed helpers build expected trees directly, without calling DGParser, so a parser
// mistake cannot show up on both sides of a comparison.
DGTreeRef tps(const char* utf8) { return DGConvertToTree(utf8); }
DGTreeRef tpb(const char* name) { return DGPattern::bindingNamed(QString::fromUtf8(name)); }
// Gives a node without children, enough for the NewLine and ParserPlaceholder nodes that the
// parser is expected to produce.
DGTreeRef tpnode(QStringView type) { return DGNode::create(DGNode_classForType(type)); }
DGTreeRef tpseq(std::initializer_list<DGTreeRef> elements) { return DGSequence::createWithChildren(elements); }

struct ParserCase {
    const char* text;
    DGTreeRef expected;
};

// A dollar sign starts a binding whose name runs over letters and digits. An underscore ends the
// name and becomes a space; a hash ends it and leaves nothing, so "$identifier#Rect" is a binding
// followed by "Rect", while "$identifierRect" is one binding. A dollar sign with no name after it
// vanishes.
TEST(DGParser, TemplatesGiveTheirTrees)
{
    // A lone piece is expected bare, not wrapped in a sequence of one. The hash also splits plain
    // text: "a#b" stays two strings and is not joined to "ab". In the last row the literal is
    // broken before "b", because "b" is a hex digit and would otherwise extend the \x80 escape.
    const ParserCase cases[] = {
        {"$identifier#Rect", tpseq({tpb("identifier"), tps("Rect")})},
        {"$identifierRect", tpb("identifierRect")},
        {"$identifier: $type = $value", tpseq({tpb("identifier"), tps(": "), tpb("type"), tps(" = "), tpb("value")})},
        {"for $identifier in $collection", tpseq({tps("for "), tpb("identifier"), tps(" in "), tpb("collection")})},
        {"R.drawable.$identifier", tpseq({tps("R.drawable."), tpb("identifier")})},
        {"return", tps("return")},
        {"$value", tpb("value")},
        {"else_if", tps("else if")},
        {"$a_b", tpseq({tpb("a"), tps(" b")})},
        {"a#b", tpseq({tps("a"), tps("b")})},
        {"#", DGNullTree()},
        {"", DGNullTree()},
        {"$ ", tps(" ")},
        {"100$", tps("100")},
        {"$$x", tpb("x")},
        {"a\nb", tpseq({tps("a"), tpnode(u"NewLine"), tps("b")})},
        {"\n", tpnode(u"NewLine")},
        {"~", tpnode(u"ParserPlaceholder")},
        {"f(~)", tpseq({tps("f("), tpnode(u"ParserPlaceholder"), tps(")")})},
        // Letters and digits of any script, outside the basic plane too.
        {"$größe2 px", tpseq({tpb("größe2"), tps(" px")})},
        {"$名前.x", tpseq({tpb("名前"), tps(".x")})},
        {"$\xF0\x9D\x90\x80" "b+", tpseq({tpb("\xF0\x9D\x90\x80" "b"), tps("+")})},
    };
    for (const ParserCase& c : cases) {
        const DGTreeRef tree = DGParser::treeFromString(QString::fromUtf8(c.text));
        // Stops the test on a null result, which the next line would dereference; a mere mismatch
        // there lets the remaining rows run.
        ASSERT_TRUE(tree) << c.text;
        EXPECT_TRUE(tree->isEqual(c.expected)) << c.text << " gave " << tree->description().toStdString();
    }
    // A null QString must give the shared null tree itself, so this compares pointers, not
    // contents.
    EXPECT_EQ(DGParser::treeFromString(QString()).get(), DGNullTree().get());
}

TEST(DGParser, BindingsNeedANonEmptyTree)
{
    // A parsed binding carries no patterns, so it stands for PatternAny.
    const DGTreeRef pattern = DGNode::createWithChildren(u"Call", {{u"name", DGParser::treeFromString(QStringLiteral("$name"))}});
    DGRuleBindingsPtr bindings;
    // An absent child and an empty sequence both have to fail the match; neither counts as
    // something to bind.
    EXPECT_FALSE(DGPattern::matches(pattern, DGNode::createWithChildren(u"Call", {}), &bindings));
    EXPECT_FALSE(DGPattern::matches(pattern, DGNode::createWithChildren(u"Call", {{u"name", DGSequence::create()}}),
                                    &bindings));
    EXPECT_TRUE(DGPattern::matches(pattern, DGNode::createWithChildren(u"Call", {{u"name", tps("f")}}), &bindings));
    ASSERT_TRUE(bindings);
    EXPECT_TRUE(DGTree::equal(bindings->value(u"name"), tps("f")));
}

TEST(DGParser, ReplacePlaceholder)
{
    // This tree is used again for the nested and discard checks, so replacement must return a new
    // tree and leave its input's placeholder in place.
    const DGTreeRef call = DGParser::treeFromString(QStringLiteral("f(~)"));
    const DGTreeRef filled = DGParser::replacePlaceholder(call, DGNumberWithReal(3));
    EXPECT_TRUE(filled->isEqual(tpseq({tps("f("), DGNumberWithReal(3), tps(")")}))) << filled->description().toStdString();

    // Every placeholder, at any depth.
    const DGTreeRef nested = DGNode::createWithChildren(u"Wrap", {{u"a", call}, {u"b", DGParser::placeholder()}});
    const DGTreeRef filledNested = DGParser::replacePlaceholder(nested, tps("x"));
    EXPECT_TRUE(filledNested->isEqual(
        DGNode::createWithChildren(u"Wrap", {{u"a", tpseq({tps("f("), tps("x"), tps(")")})}, {u"b", tps("x")}})));

    // Nothing to replace: the tree itself.
    const DGTreeRef plain = DGParser::treeFromString(QStringLiteral("a $b"));
    // Pointer identity shows that no copy is made when the tree holds no placeholder.
    EXPECT_EQ(DGParser::replacePlaceholder(plain, tps("x")).get(), plain.get());

    // The discard marker removes the placeholders.
    const DGTreeRef discarded = DGParser::replacePlaceholder(call, DGTreeRef::retain(DGDiscard()));
    // Two elements remain, with no null tree between them and the strings not merged.
    EXPECT_TRUE(discarded->isEqual(tpseq({tps("f("), tps(")")}))) << discarded->description().toStdString();
}

// Unlike the discard marker, a null replacement keeps the position: "f(~)" still gives three
// elements, the middle one being the null tree.
TEST(DGParser, MissingReplacementIsLoggedAndGivesNull)
{
    testsupport::ExpectSoftAssertions expected;
    // Must be in place before the call whose message it collects.
    testsupport::LogCapture log;
    const DGTreeRef filled = DGParser::replacePlaceholder(DGParser::treeFromString(QStringLiteral("f(~)")), nullptr);
    EXPECT_TRUE(filled->isEqual(tpseq({tps("f("), DGNullTree(), tps(")")})));
    // One placeholder gives one message; the assertion also guards the index below.
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].endsWith(QStringLiteral("To discard, use DGDiscard."))) << log.lines[0].toStdString();
}

} // namespace
