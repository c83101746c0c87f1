/*
 * Checks the expression parser from text to tree: which error and place a broken expression
 * yields, how operators group, what tag, value and position a node carries, and how deep input may
 * nest. Most cases go through parse(), which hands back a node or an error, and grouping is
 * compared through the printed description of the tree. One test calls KXParser::parseTokens
 * directly, because only there can it pass a token list that lacks its end token. The tests share
 * no state and can run in any order.
 */
#include "FakeContext.h"

#include <gtest/gtest.h>

using kxtest::parse;

namespace {

// One broken text with the error it must give. The location is a zero-based offset into the text,
// and trouble at the end of the input is placed at the text's length plus one: "1 +" has three
// characters, so its error lies at 4.
struct ErrorCase {
    const char* text;
    const char* message;
    qint64 location;
    qint64 length;
};

TEST(KXParser, SyntaxErrorsAndTheirPlaces)
{
    // In the last row the place covers the quotes, three characters from offset 4, while the
    // message shows only the text between them.
    const ErrorCase cases[] = {
        {"", "Empty expression", 1, 1},
        {"  ", "Empty expression", 3, 1},
        {"1 +", "Incomplete expression", 4, 1},
        {"+1", "Unexpected +", 0, 1},
        {"1 * )", "Unexpected )", 4, 1},
        {"max(1, 2", "Expecting , or )", 9, 1},
        {"max(", "Missing closing )", 5, 1},
        {"max(1 2)", "Expecting , or )", 6, 1},
        {"max(1,,2)", "Unexpected ,", 6, 1},
        {"(1 + 2", "Missing closing )", 7, 1},
        {"(1 + 2 3)", "Missing closing )", 7, 1},
        {"a ? b c", "Expecting : but c is unexpected", 6, 1},
        {"a ? b", "Expecting : but end is unexpected", 6, 1},
        {"p.z", "Unknown accessor 'z'", 2, 1},
        {"p.1", "Expecting access identifier (such as .height or .x) instead of 1", 2, 1},
        {"p.", "Expecting access identifier (such as .height or .x) instead of end", 3, 1},
        {"1 2", "Expression is already complete, 2 is unexpected", 2, 1},
        {"(1))", "Expression is already complete, ) is unexpected", 3, 1},
        {"'a' 'b'", "Expression is already complete, b is unexpected", 4, 3},
    };
    for (const auto& c : cases) {
        const auto p = parse(QString::fromUtf8(c.text));
        ASSERT_FALSE(p.node) << c.text;
        // Stops the test when no error came back, because the next lines dereference it.
        ASSERT_TRUE(p.error) << c.text;
        EXPECT_EQ(p.error->message(), QString::fromUtf8(c.message)) << c.text;
        EXPECT_EQ(p.error->position(), (platform::Range{c.location, c.length})) << c.text;
        EXPECT_EQ(p.error->source(), 7u);
    }
}

struct TreeCase {
    const char* text;
    const char* tree; // description with line breaks folded to blanks
};

QString folded(const KXNode& node)
{
    // Since simplified() shrinks every run of blanks to one, a row of the table cannot tell apart
    // trees that differ only in blanks inside a string literal.
    return node.description().replace(QStringLiteral("\n    "), QStringLiteral(" ")).simplified();
}

TEST(KXParser, PrecedenceAndAssociativity)
{
    // All six comparison operators share one level and group from the left, unlike in C, where ==
    // binds looser than <. The conditional groups to the right. A comma may trail the last
    // argument, though two commas in a row are an error in the table above.
    const TreeCase cases[] = {
        {"1 + 2 * 3", "(+ 1 (* 2 3))"},
        {"1 - 2 - 3", "(- (- 1 2) 3)"},
        {"8 / 4 / 2", "(/ (/ 8 4) 2)"},
        {"7 % 3 * 2", "(* (% 7 3) 2)"},
        {"-2 * 3", "(* (unary- 2) 3)"},
        {"--2", "(unary- (unary- 2))"},
        {"-p.x", "(unary- (.x p))"},
        {"!a == b", "(== (! a) b)"},
        {"a || b && c", "(|| a (&& b c))"},
        {"a && b || c", "(|| (&& a b) c)"},
        {"a || b || c", "(|| (|| a b) c)"},
        {"1 < 2 == 3 > 4", "(> (== (< 1 2) 3) 4)"},
        {"1 + 2 < 3 * 4", "(< (+ 1 2) (* 3 4))"},
        {"a ? b : c ? d : e", "(if a b (if c d e))"},
        {"a ? b ? c : d : e", "(if a (if b c d) e)"},
        {"a || b ? 1 : 2", "(if (|| a b) 1 2)"},
        {"(1 + 2) * 3", "(* (+ 1 2) 3)"},
        {"r.size.width", "(.width (.size r))"},
        {"max(1, 2,)", "( max 1 2)"},
        {"f()", "( f)"},
        {"PI * pi", "(* PI pi)"},
        {"'a' + \"b\"", "(+ 'a' 'b')"},
        {"makeRect(0, 0, 1, 1).origin.x", "(.x (.origin ( makeRect 0 0 1 1)))"},
    };
    for (const auto& c : cases) {
        const auto p = parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(p.node) << c.text << ": " << (p.error ? p.error->message().toStdString() : "");
        EXPECT_EQ(folded(*p.node), QString::fromUtf8(c.tree)) << c.text;
    }
}

TEST(KXParser, NodeTagsValuesAndPositions)
{
    auto p = parse(QStringLiteral("r.size.width"));
    ASSERT_TRUE(p.node);
    EXPECT_EQ(p.node->nodeTag(), KXTagWidth);
    // The node of an accessor covers its own dot and name, here ".width" from offset 6, and not
    // the operand. Adding the subnodes widens this to all 12 characters.
    EXPECT_EQ(p.node->position(), (platform::Range{6, 6}));
    EXPECT_EQ(p.node->subnodeAtIndex(0)->nodeTag(), KXTagSize);
    EXPECT_EQ(p.node->subnodeAtIndex(0)->subnodeAtIndex(0)->nodeTag(), KXTagVariable);
    EXPECT_EQ(p.node->positionWithSubnodes(), (platform::Range{0, 12}));

    p = parse(QStringLiteral("PI + pi"));
    EXPECT_EQ(p.node->subnodeAtIndex(0)->nodeTag(), KXTagConstant);
    EXPECT_EQ(p.node->subnodeAtIndex(1)->nodeTag(), KXTagVariable);
    EXPECT_EQ(p.node->position(), (platform::Range{3, 1}));

    p = parse(QStringLiteral(" max(1, 2) "));
    EXPECT_EQ(p.node->nodeTag(), KXTagFunctionCall);
    // A call spans from its name to the closing parenthesis: offsets 1 to 9, without the blanks
    // around it. The name is subnode 0 and the arguments follow from 1.
    EXPECT_EQ(p.node->position(), (platform::Range{1, 9}));
    EXPECT_EQ(p.node->subnodeAtIndex(0)->nodeTag(), KXTagFunctionName);
    EXPECT_EQ(p.node->subnodeAtIndex(0)->value(), platform::Value(QStringLiteral("max")));
    EXPECT_EQ(p.node->subnodeAtIndex(0)->position(), (platform::Range{1, 3}));
    // Indexes 0 to 2 are taken by the name and two arguments. An index outside the range, negative
    // ones included, must give null, which print() in the property test relies on for leaves.
    EXPECT_FALSE(p.node->subnodeAtIndex(3));
    EXPECT_FALSE(p.node->subnodeAtIndex(-1));

    // Parentheses make no node: the inner positions exclude them.
    p = parse(QStringLiteral("(1 + 2)"));
    EXPECT_EQ(p.node->positionWithSubnodes(), (platform::Range{1, 5}));

    p = parse(QStringLiteral("a ? 1 : 2"));
    EXPECT_EQ(p.node->nodeTag(), KXTagConditional);
    EXPECT_EQ(p.node->position(), (platform::Range{2, 1}));
    EXPECT_EQ(p.node->subnodeAtIndex(1)->value(), platform::Value(1.0));
    EXPECT_EQ(p.node->source(), 7u);

    p = parse(QStringLiteral("'x'"));
    EXPECT_EQ(p.node->nodeTag(), KXTagString);
    EXPECT_EQ(p.node->value(), platform::Value(QStringLiteral("x")));

    p = parse(QStringLiteral("2.5"));
    EXPECT_EQ(p.node->nodeTag(), KXTagReal);
    EXPECT_EQ(p.node->value(), platform::Value(2.5));
}

TEST(KXParser, TokenListWithoutEndTokenIsCompleted)
{
    KXError error;
    std::vector<KXToken> tokens = {KXToken(KXTokenNumber, 1.0, {0, 1}, 0), KXToken(KXTokenPlus, {}, {1, 1}, 0)};
    EXPECT_FALSE(KXParser::parseTokens(tokens, &error));
    // The same error object serves both calls, so the second one also shows that an earlier
    // message is replaced.
    EXPECT_EQ(error.message(), QStringLiteral("Incomplete expression"));
    EXPECT_FALSE(KXParser::parseTokens({}, &error));
    EXPECT_EQ(error.message(), QStringLiteral("Empty expression"));
}

// Deep input ends in an error, not in a stack overflow.
TEST(KXParser, DeepNestingIsAnError)
{
    const QString tooDeep = QStringLiteral("This expression is nested too deeply");
    // Each text gets deep by its own route: parentheses, prefix operators, conditionals nested in
    // the last branch, accessors wrapped around accessors, and calls within calls. Two of them
    // also lack their closing parentheses, and there the depth error must win over the missing
    // parenthesis.
    const QString texts[] = {
        QString(10000, QLatin1Char('(')) + QStringLiteral("1") + QString(10000, QLatin1Char(')')),
        QString(10000, QLatin1Char('(')),
        QString(10000, QLatin1Char('-')) + QStringLiteral("1"),
        QString(10000, QLatin1Char('!')) + QStringLiteral("a"),
        QStringLiteral("a ? 1 : ").repeated(10000) + QStringLiteral("2"),
        QStringLiteral("p") + QStringLiteral(".x").repeated(10000),
        QStringLiteral("max(").repeated(10000) + QStringLiteral("1"),
    };
    for (const QString& text : texts) {
        const auto p = parse(text);
        ASSERT_FALSE(p.node) << text.left(20).toStdString();
        EXPECT_EQ(p.error->message(), tooDeep) << text.left(20).toStdString();
    }
    // Moderate nesting is fine, and chains of binary operators are not nesting.
    const QString fine = QString(100, QLatin1Char('(')) + QStringLiteral("1") + QString(100, QLatin1Char(')'));
    EXPECT_TRUE(parse(fine).node);
    // Left grouping makes each operator take the tree so far as its left operand, so these trees
    // are themselves thousands of levels deep. The limit must therefore not count such operators
    // as nesting.
    const QString chains[] = {
        QStringLiteral("1") + QStringLiteral(" + 1").repeated(10000),
        QStringLiteral("a") + QStringLiteral(" && a").repeated(10000),
        QStringLiteral("1") + QStringLiteral(" < 1").repeated(10000),
    };
    for (const QString& text : chains)
        EXPECT_TRUE(parse(text).node) << text.left(20).toStdString();
}

} // namespace
