// Long left-associative chains (a + b + c ...) pass through every step of the
// language in loops, on a thread with little stack; what truly nests
// (parentheses, calls, prefix operators, conditionals, accessors) keeps its
// limit.
#include "FakeDelegate.h"
#include "model/providers/DLValueProvider.h"
#include "platform/KeyedArchiver.h"
#include "platform/StackSpace.h"

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using kxtest::FakeContext;
using platform::Value;

namespace {

// The smallest chains below have kTerms / 4 links, and even those must be taller than
// KXNode::kMaximumDepth, or the height check in the first test fails. The cases also divide it by
// 2 and 4, so keep it a multiple of 4.
constexpr int kTerms = 10000;

// Runs `body` on a thread whose stack holds little more than what recursive
// readers keep free: one nested call per chain operator would overflow it.
void onSmallStack(const std::function<void()>& body)
{
    std::unique_ptr<QThread> thread(QThread::create(body));
    // Qt takes the stack size into account only when the thread starts, so this has to come before
    // start().
    thread->setStackSize(uint(platform::kStackReserve + 512 * 1024));
    thread->start();
    // Waiting is needed twice over: a QThread must not be destroyed while it runs, and the bodies
    // passed in capture the caller's locals by reference.
    thread->wait();
}

// The failure is recorded with EXPECT because the ASSERT macros need a function returning void.
// After a failure the caller still gets the empty data.
QByteArray archive(const platform::ObjectPtr& root)
{
    QString error;
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(root, &error);
    EXPECT_FALSE(data.isEmpty()) << error.toStdString();
    return data;
}

// Gives null both when reading fails and when the object read is not a KXNode. In the first case
// the tests look for the reason in *error.
KXNodePtr unarchiveNode(const QByteArray& data, QString* error)
{
    return std::dynamic_pointer_cast<KXNode>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("KXNode"), data, error));
}

double numberAfter(double first, int count, const std::function<double(double)>& step)
{
    double value = first;
    for (int i = 0; i < count; ++i)
        value = step(value);
    return value;
}

struct ChainCase {
    const char* name;
    QString text;
    int type;
    Value expected;
    bool archived = false; // also archived and read back (the slowest step)
};

// The repeat counts leave room for the operands written out around them: "1" plus kTerms - 1 times
// " + 1" is kTerms operands. The logical cases are built so that no operand settles the result
// early: each `flag` in the && chain is true, and in the || chain each `!flag` is false until the
// final `flag`. The right-operand case adds 2 * 2 * 2 * 2 = 16 for each of 2500 links, giving
// 40001.
std::vector<ChainCase> chainCases()
{
    // Must equal the value SetUp() gives the variable `x`, because the "variables" case computes
    // its expected result from this one.
    const double x = 7.5;
    // Expected values are worked out left to right in plain C++: the tree
    // must give the very same doubles.
    return {
        {"sum of ones", QStringLiteral("1") + QStringLiteral(" + 1").repeated(kTerms - 1), KXTypeNumber,
         Value(double(kTerms)), true},
        {"sum of tenths", QStringLiteral("0.1") + QStringLiteral(" + 0.1").repeated(kTerms - 1), KXTypeNumber,
         Value(numberAfter(0.1, kTerms - 1, [](double v) { return v + 0.1; }))},
        {"product", QStringLiteral("1.001") + QStringLiteral(" * 1.001").repeated(kTerms - 1), KXTypeNumber,
         Value(numberAfter(1.001, kTerms - 1, [](double v) { return v * 1.001; })), true},
        {"quotients", QStringLiteral("1000") + QStringLiteral(" / 1.0001").repeated(kTerms - 1),
         KXTypeNumber, Value(numberAfter(1000, kTerms - 1, [](double v) { return v / 1.0001; }))},
        {"mixed operators", QStringLiteral("0.3") + QStringLiteral(" + 2 * 0.5 - 3 / 7").repeated(kTerms / 2),
         KXTypeNumber, Value(numberAfter(0.3, kTerms / 2, [](double v) { return (v + 2 * 0.5) - 3.0 / 7; })), true},
        {"variables", QStringLiteral("x") + QStringLiteral(" - x / 4 + x % 3").repeated(kTerms / 2), KXTypeNumber,
         Value(numberAfter(x, kTerms / 2, [&](double v) { return (v - x / 4) + std::fmod(x, 3.0); }))},
        {"right operands that are chains",
         QStringLiteral("1") + QStringLiteral(" + 2 * 2 * 2 * 2").repeated(kTerms / 4), KXTypeNumber,
         Value(1.0 + 16.0 * (kTerms / 4))},
        {"strings", QStringLiteral("'a'") + QStringLiteral(" + 'b'").repeated(kTerms - 1), KXTypeString,
         Value(QStringLiteral("a") + QString(kTerms - 1, QLatin1Char('b'))), true},
        {"logical and", QStringLiteral("flag") + QStringLiteral(" && flag").repeated(kTerms - 1), KXTypeBoolean,
         Value(1)},
        {"logical or", QStringLiteral("!flag") + QStringLiteral(" || !flag").repeated(kTerms - 2) + QStringLiteral(" || flag"),
         KXTypeBoolean, Value(1)},
        {"equalities", QStringLiteral("1 == 1") + QStringLiteral(" == true").repeated(kTerms - 2), KXTypeBoolean,
         Value(true)},
    };
}

// Each test gets its own context. The bodies on the small-stack thread use it by reference, while
// the test's own thread does nothing but wait for them.
class KXChains : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.variables[QStringLiteral("x")] = {KXTypeNumber, Value(7.5)};
        context.variables[QStringLiteral("flag")] = {KXTypeBoolean, Value(true)};
    }
    FakeContext context;
};

TEST_F(KXChains, EveryStepHandlesLongChainsWithoutDeepRecursion)
{
    for (const ChainCase& c : chainCases()) {
        SCOPED_TRACE(c.name);
        // A `return` or a failed ASSERT inside this body ends only the body, so the remaining
        // cases still run.
        onSmallStack([&] {
            KXError error;
            const auto tokens = KXScanner::scanCode(c.text, 7, false, false, &error);
            ASSERT_TRUE(tokens) << error.message().toStdString();
            const KXNodePtr node = KXParser::parseTokens(*tokens, &error);
            ASSERT_TRUE(node) << error.message().toStdString();
            // These two belong together: the tree really is taller than the depth limit, yet its
            // true nesting stays at 2 or less, and the limit applies to nesting.
            EXPECT_GT(node->height(), KXNode::kMaximumDepth);
            EXPECT_LE(node->nesting(), 2);
            EXPECT_FALSE(node->checkStructureInContext(&context));
            const auto typeError = node->checkTypesInContext(&context);
            EXPECT_FALSE(typeError) << typeError->message().toStdString();
            EXPECT_EQ(node->typeInContext(&context), c.type);
            EXPECT_EQ(node->evaluateInContext(&context), c.expected);
            // Holds because each text starts with its first operand and ends with its last, with
            // no blanks outside them.
            EXPECT_EQ(node->positionWithSubnodes(), (platform::Range{0, c.text.size()}));

            // Walks.
            qsizetype count = 0;
            node->applyToEach([&](KXNode&) { ++count; });
            // For "1 + 1" the scanner gives three tokens and an end token, and the tree has three
            // nodes. A case with parentheses would break this count, since they are tokens without
            // a node of their own.
            EXPECT_EQ(count, qsizetype(tokens->size()) - 1);  // one node per token but the end
            // None of the texts uses `.length`, so the search finds no match and has to go through
            // the whole tree.
            EXPECT_FALSE(node->depthFirstNodeWithPredicate([](const KXNode& n) { return n.nodeTag() == KXTagLength; }));
            EXPECT_TRUE(node->isEquivalentTo(*node));
            // With 19,999 nodes the size limit below is about 6 million characters. Indenting by
            // just one more space for each of 9,999 levels would add some 50 million, so unbounded
            // indentation cannot pass.
            const QString description = node->description();
            EXPECT_TRUE(description.startsWith(QLatin1Char('('))) << description.left(40).toStdString();
            // Indentation stops growing, so the text stays linear in size.
            EXPECT_LT(description.size(), 300 * count);

            if (!c.archived)
                return;
            const QByteArray data = archive(node);
            QString archiveError;
            const KXNodePtr back = unarchiveNode(data, &archiveError);
            ASSERT_TRUE(back) << archiveError.toStdString();
            EXPECT_TRUE(back->isEquivalentTo(*node));
            EXPECT_EQ(back->positionWithSubnodes(), node->positionWithSubnodes());
            // Subnode 0 of the root is the topmost inner link. Its position is stored in a list
            // apart from the root's, so it is checked separately.
            EXPECT_EQ(back->subnodeAtIndex(0)->position(), node->subnodeAtIndex(0)->position());
            EXPECT_EQ(back->evaluateInContext(&context), c.expected);
        });
    }
}

TEST_F(KXChains, InferenceOverALongSumOfFreeIdentifiers)
{
    // That is kTerms - 1 times `a` and then one string literal, kTerms operands in all. `a` is not
    // in the fixture's context, which makes it free.
    const QString text = QStringLiteral("a") + QStringLiteral(" + a").repeated(kTerms - 2) + QStringLiteral(" + 'z'");
    onSmallStack([&] {
        const auto p = kxtest::parse(text);
        ASSERT_TRUE(p.node);
        QStringList names;
        std::vector<KXTypeSet> types;
        p.node->inferFreeVariableIdentifiers(&names, &types, &context);
        // Inference reports one entry per occurrence, 9,999 for the same name, whereas
        // allVariablesAndExternalFunctions() below names `a` once.
        ASSERT_EQ(names.size(), kTerms - 1);
        // A sum's operands may be numbers or strings (what each operator
        // accepts, not what the whole sum turns out to be).
        const KXTypeSet numberOrString{KXTypeNumber, KXTypeString};
        EXPECT_TRUE(std::all_of(types.begin(), types.end(), [&](const KXTypeSet& t) { return t == numberOrString; }));
        EXPECT_EQ(p.node->allVariablesAndExternalFunctions(), QStringList{QStringLiteral("a")});
    });
}

TEST_F(KXChains, TheFirstTypeErrorOfALongChainIsItsInnermost)
{
    // Read from the left this is ((1 < 2) < 3) < 3 and so on, so every operator but the first has
    // a Boolean where a Number belongs. The one to be reported is the deepest.
    const QString text = QStringLiteral("1 < 2") + QStringLiteral(" < 3").repeated(kTerms - 2);
    onSmallStack([&] {
        const auto p = kxtest::parse(text);
        ASSERT_TRUE(p.node);
        const auto error = p.node->checkTypesInContext(&context);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message(), QStringLiteral("This expression should be a Number, but it is a Boolean"));
        // The five characters of "1 < 2", the Boolean operand itself and not the operator that
        // refuses it.
        EXPECT_EQ(error->position(), (platform::Range{0, 5}));
    });
}

TEST_F(KXChains, ProvidersCompileAndArchiveLongExpressions)
{
    // Declared outside the body so that it outlives the provider, which is given its address.
    kxtest::FakeDelegate owner;
    // 0.25 is a power of two, so each partial sum is exact and the total can be compared for
    // equality: 0.25 * 10000 = 2500.
    owner.addNumber(QStringLiteral("w"), 0.25);
    const QString text = QStringLiteral("w") + QStringLiteral(" + w").repeated(kTerms - 1);
    onSmallStack([&] {
        KXError error;
        const auto provider = DLValueProviderExpression::providerWithExpression(text, &owner, &error);
        ASSERT_TRUE(provider) << error.message().toStdString();
        EXPECT_EQ(provider->doubleValue(), 0.25 * kTerms);
        QString archiveError;
        const QByteArray data = archive(provider);
        const auto back = std::dynamic_pointer_cast<DLValueProviderExpression>(
            platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("DLValueProvider"), data,
                                                               &archiveError));
        ASSERT_TRUE(back) << archiveError.toStdString();
        // No owner is set on `back`, so what gets compared is its expression tree and not its
        // value.
        EXPECT_TRUE(back->expressionNode()->isEquivalentTo(*provider->expressionNode()));
    });
}

// Each kind of true nesting: `count` levels of it around a simple operand.
struct NestingCase {
    const char* name;
    // Must give exactly as many levels as asked for: with 2, "calls" is abs(abs(1)) and
    // "conditionals" is flag ? 1 : flag ? 1 : 2.
    std::function<QString(int)> text;
};

TEST_F(KXChains, TrueNestingKeepsItsLimitCountingEachLevelOnce)
{
    const QString tooDeep = QStringLiteral("This expression is nested too deeply");
    const NestingCase cases[] = {
        {"parentheses", [](int n) { return QString(n, QLatin1Char('(')) + QLatin1Char('1') + QString(n, QLatin1Char(')')); }},
        {"parenthesised right operands",
         [](int n) { return QStringLiteral("1 + (").repeated(n) + QLatin1Char('1') + QString(n, QLatin1Char(')')); }},
        {"negations", [](int n) { return QString(n, QLatin1Char('-')) + QLatin1Char('1'); }},
        {"nots", [](int n) { return QString(n, QLatin1Char('!')) + QStringLiteral("flag"); }},
        {"calls", [](int n) { return QStringLiteral("abs(").repeated(n) + QLatin1Char('1') + QString(n, QLatin1Char(')')); }},
        {"conditionals", [](int n) { return QStringLiteral("flag ? 1 : ").repeated(n) + QLatin1Char('2'); }},
        {"accessors", [](int n) { return QStringLiteral("'s'") + QStringLiteral(".length").repeated(n); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly at the limit the text must still parse. If a construct counted twice per level,
        // for example once for a parenthesis and once for its content, it would be refused here.
        const auto atLimit = kxtest::parse(c.text(KXNode::kMaximumDepth));
        EXPECT_TRUE(atLimit.node) << (atLimit.error ? atLimit.error->message().toStdString() : "");
        for (int levels : {KXNode::kMaximumDepth + 1, 10000}) {
            const auto p = kxtest::parse(c.text(levels));
            // Has to be an ASSERT, because the next line reads p.error. Here it ends the whole
            // test, not just one case.
            ASSERT_FALSE(p.node) << levels;
            EXPECT_EQ(p.error->message(), tooDeep) << levels;
        }
    }
}

// A node archived in the flat chain form, written by hand.
class HandWrittenChain : public KXNode {
public:
    // Leaves and right operands in reading order. The root and each link join two operands, so
    // there must be two more operands than tags.
    std::vector<KXNodePtr> operands;
    // The operators of the inner links only; the root's operator is stored as "nodeTag".
    platform::ValueArray tags;
    // One range for each entry in `tags`.
    platform::ValueArray positions;

    // Does not call the base class, so the lists are written exactly as the test filled them,
    // including combinations that do not fit together.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        coder.encodeInteger(nodeTag(), QStringLiteral("nodeTag"));
        coder.encodeArrayOfObjects(operands, QStringLiteral("subnodes"));
        coder.encodeArray(tags, QStringLiteral("chainTags"));
        coder.encodeArray(positions, QStringLiteral("chainPositions"));
        coder.encodeObject(Value(platform::Range{3, 1}), QStringLiteral("position"));
    }
};

TEST(KXChainArchive, OrdinaryTreesKeepTheNestedFormAndDamagedChainsAreRefused)
{
    const auto ordinary = kxtest::parse(QStringLiteral("1 + 2 + 3")).node;
    // Looks for the key's name in the raw bytes of the archive, which is enough to tell the two
    // forms apart.
    EXPECT_FALSE(archive(ordinary).contains("chainTags"));
    // kMaximumDepth + 1 operators, just enough to make the tree taller than the limit.
    const auto tall = kxtest::parse(QStringLiteral("1") + QStringLiteral(" + 1").repeated(KXNode::kMaximumDepth + 1)).node;
    EXPECT_TRUE(archive(tall).contains("chainTags"));

    const auto leaf = [](double v) { return KXNode::nodeWithTag(KXTagReal, Value(v)); };
    const auto chain = [&](int rootTag, std::vector<KXNodePtr> operands, platform::ValueArray tags,
                           platform::ValueArray positions) {
        auto node = std::make_shared<HandWrittenChain>();
        node->setNodeTag(rootTag);
        node->operands = std::move(operands);
        node->tags = std::move(tags);
        node->positions = std::move(positions);
        return node;
    };
    const Value at{platform::Range{1, 1}};
    // A good one first: (1 - 2) * 3.
    {
        QString error;
        // The operators apply from the left whatever their precedence, so the minus link becomes
        // the left operand of the multiplying root: (1 - 2) * 3 = -3.
        const auto node = unarchiveNode(
            archive(chain(KXTagMultiply, {leaf(1), leaf(2), leaf(3)}, {Value(KXTagMinus)}, {at})), &error);
        ASSERT_TRUE(node) << error.toStdString();
        EXPECT_TRUE(node->isEquivalentTo(*kxtest::parse(QStringLiteral("(1 - 2) * 3")).node));
        EXPECT_EQ(node->subnodeAtIndex(0)->position(), (platform::Range{1, 1}));
        EXPECT_EQ(node->evaluateInContext(nullptr), Value(-3.0));
    }
    // Each entry breaks one rule of the good chain above: root and links must be binary operators,
    // one tag needs exactly three operands, and each tag needs a position.
    const struct {
        const char* name;
        std::shared_ptr<HandWrittenChain> node;
    } damaged[] = {
        {"root is no operator", chain(KXTagNegation, {leaf(1), leaf(2), leaf(3)}, {Value(KXTagMinus)}, {at})},
        {"link is no operator", chain(KXTagPlus, {leaf(1), leaf(2), leaf(3)}, {Value(KXTagFunctionCall)}, {at})},
        {"too few operands", chain(KXTagPlus, {leaf(1), leaf(2)}, {Value(KXTagMinus)}, {at})},
        {"too many operands", chain(KXTagPlus, {leaf(1), leaf(2), leaf(3), leaf(4)}, {Value(KXTagMinus)}, {at})},
        {"positions missing", chain(KXTagPlus, {leaf(1), leaf(2), leaf(3)}, {Value(KXTagMinus)}, {})},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(unarchiveNode(archive(c.node), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("damaged expression chain"))) << error.toStdString();
    }
    // A right operand nested past the limit is refused as before.
    auto deep = leaf(1);
    // The lists themselves are well formed here. Only the operand is too much, with kMaximumDepth
    // negations around a leaf, so the error must be the one about depth and not the one about
    // damage.
    for (int i = 0; i < KXNode::kMaximumDepth; ++i)
        deep = KXNode::nodeWithTag(KXTagNegation, {}, {deep});
    QString error;
    EXPECT_FALSE(unarchiveNode(archive(chain(KXTagPlus, {leaf(1), leaf(2), deep}, {Value(KXTagMinus)}, {at})), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("too deep"))) << error.toStdString();
}

TEST(KXChainLifetime, AVeryLongChainIsFreedWithoutDeepRecursion)
{
    onSmallStack([] {
        KXNodePtr node = KXNode::nodeWithTag(KXTagReal, Value(1.0));
        // Each new node holds the previous root as its left operand, and assigning to `node`
        // leaves that as the only reference. Destructors that simply released their operands would
        // therefore call each other 200,000 levels deep.
        for (int i = 0; i < 200000; ++i)
            node = KXNode::nodeWithTag(KXTagPlus, {}, {node, KXNode::nodeWithTag(KXTagReal, Value(1.0))});
        EXPECT_EQ(node->evaluateInContext(nullptr), Value(200001.0));
        // Drops the last reference while still on the small stack, so the whole chain is torn down
        // here.
        node.reset();
    });
}

} // namespace
