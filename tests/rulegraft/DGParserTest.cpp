// The rule-template parser and placeholder replacement.
#include "rulegraft/core/DGConversion.h"
#include "rulegraft/core/DGParser.h"
#include "rulegraft/core/DGPattern.h"
#include "rulegraft/core/DGRule.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

DGTreeRef ps(const char* utf8) { return DGConvertToTree(utf8); }
DGTreeRef pb(const char* name) { return DGPattern::bindingNamed(QString::fromUtf8(name)); }
DGTreeRef pnode(QStringView type) { return DGNode::create(DGNode_classForType(type)); }
DGTreeRef pseq(std::initializer_list<DGTreeRef> elements) { return DGSequence::createWithChildren(elements); }

struct ParserCase {
    const char* text;
    DGTreeRef expected;
};

TEST(DGParser, TemplatesGiveTheirTrees)
{
    const ParserCase cases[] = {
        {"$identifier#Rect", pseq({pb("identifier"), ps("Rect")})},
        {"$identifierRect", pb("identifierRect")},
        {"$identifier: $type = $value", pseq({pb("identifier"), ps(": "), pb("type"), ps(" = "), pb("value")})},
        {"for $identifier in $collection", pseq({ps("for "), pb("identifier"), ps(" in "), pb("collection")})},
        {"R.drawable.$identifier", pseq({ps("R.drawable."), pb("identifier")})},
        {"return", ps("return")},
        {"$value", pb("value")},
        {"else_if", ps("else if")},
        {"$a_b", pseq({pb("a"), ps(" b")})},
        {"a#b", pseq({ps("a"), ps("b")})},
        {"#", DGNullTree()},
        {"", DGNullTree()},
        {"$ ", ps(" ")},
        {"100$", ps("100")},
        {"$$x", pb("x")},
        {"a\nb", pseq({ps("a"), pnode(u"NewLine"), ps("b")})},
        {"\n", pnode(u"NewLine")},
        {"~", pnode(u"ParserPlaceholder")},
        {"f(~)", pseq({ps("f("), pnode(u"ParserPlaceholder"), ps(")")})},
        // Letters and digits of any script, outside the basic plane too.
        {"$größe2 px", pseq({pb("größe2"), ps(" px")})},
        {"$名前.x", pseq({pb("名前"), ps(".x")})},
        {"$\xF0\x9D\x90\x80" "b+", pseq({pb("\xF0\x9D\x90\x80" "b"), ps("+")})},
    };
    for (const ParserCase& c : cases) {
        const DGTreeRef tree = DGParser::treeFromString(QString::fromUtf8(c.text));
        ASSERT_TRUE(tree) << c.text;
        EXPECT_TRUE(tree->isEqual(c.expected)) << c.text << " gave " << tree->description().toStdString();
    }
    EXPECT_EQ(DGParser::treeFromString(QString()).get(), DGNullTree().get());
}

TEST(DGParser, BindingsNeedANonEmptyTree)
{
    // A parsed binding carries no patterns, so it stands for PatternAny.
    const DGTreeRef pattern = DGNode::createWithChildren(u"Call", {{u"name", DGParser::treeFromString(QStringLiteral("$name"))}});
    DGRuleBindingsPtr bindings;
    EXPECT_FALSE(DGPattern::matches(pattern, DGNode::createWithChildren(u"Call", {}), &bindings));
    EXPECT_FALSE(DGPattern::matches(pattern, DGNode::createWithChildren(u"Call", {{u"name", DGSequence::create()}}),
                                    &bindings));
    EXPECT_TRUE(DGPattern::matches(pattern, DGNode::createWithChildren(u"Call", {{u"name", ps("f")}}), &bindings));
    ASSERT_TRUE(bindings);
    EXPECT_TRUE(DGTree::equal(bindings->value(u"name"), ps("f")));
}

TEST(DGParser, ReplacePlaceholder)
{
    const DGTreeRef call = DGParser::treeFromString(QStringLiteral("f(~)"));
    const DGTreeRef filled = DGParser::replacePlaceholder(call, DGNumberWithReal(3));
    EXPECT_TRUE(filled->isEqual(pseq({ps("f("), DGNumberWithReal(3), ps(")")}))) << filled->description().toStdString();

    // Every placeholder, at any depth.
    const DGTreeRef nested = DGNode::createWithChildren(u"Wrap", {{u"a", call}, {u"b", DGParser::placeholder()}});
    const DGTreeRef filledNested = DGParser::replacePlaceholder(nested, ps("x"));
    EXPECT_TRUE(filledNested->isEqual(
        DGNode::createWithChildren(u"Wrap", {{u"a", pseq({ps("f("), ps("x"), ps(")")})}, {u"b", ps("x")}})));

    // Nothing to replace: the tree itself.
    const DGTreeRef plain = DGParser::treeFromString(QStringLiteral("a $b"));
    EXPECT_EQ(DGParser::replacePlaceholder(plain, ps("x")).get(), plain.get());

    // The discard marker removes the placeholders.
    const DGTreeRef discarded = DGParser::replacePlaceholder(call, DGTreeRef::retain(DGDiscard()));
    EXPECT_TRUE(discarded->isEqual(pseq({ps("f("), ps(")")}))) << discarded->description().toStdString();
}

TEST(DGParser, MissingReplacementIsLoggedAndGivesNull)
{
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    const DGTreeRef filled = DGParser::replacePlaceholder(DGParser::treeFromString(QStringLiteral("f(~)")), nullptr);
    EXPECT_TRUE(filled->isEqual(pseq({ps("f("), DGNullTree(), ps(")")})));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].endsWith(QStringLiteral("To discard, use DGDiscard."))) << log.lines[0].toStdString();
}

} // namespace
