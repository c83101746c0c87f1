/*
 * Checks the expression tree on its own: error messages and their positions, static types,
 * inference of types for free names, equivalence, walks, description and archiving. Source text
 * becomes a tree through kxtest::parse, or through kxtest::compile where the structure and type
 * checks are wanted. Answers about names come from a FakeContext, or from nothing when the context
 * is null. No expression is evaluated, so variables may have null values and functions empty
 * bodies.
 */
#include "FakeContext.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"

#include <gtest/gtest.h>

using kxtest::FakeContext;
using platform::Value;

namespace {

class KXNodeChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.variables[QStringLiteral("x")] = {KXTypeBoolean, Value(true)};
        context.variables[QStringLiteral("n")] = {KXTypeNumber, Value(2.0)};
        context.variables[QStringLiteral("s")] = {KXTypeString, Value(QStringLiteral("abc"))};
        context.variables[QStringLiteral("p")] = {KXTypePoint, Value(platform::Point{1, 2})};
        context.variables[QStringLiteral("r")] = {KXTypeRect, Value(platform::Rect(1, 2, 3, 4))};
        context.variables[QStringLiteral("z")] = {KXTypeSize, Value(platform::Size{5, 6})};
        // The checks ask for the type alone, so a null value does for the colours and the image.
        context.variables[QStringLiteral("c1")] = {KXTypeColor, Value()};
        context.variables[QStringLiteral("c2")] = {KXTypeColor, Value()};
        context.variables[QStringLiteral("img")] = {KXTypeImage, Value()};
        // twice is entered as variable and as function: in 'twice + 1' the function wins and its
        // use without a call is an error, while 'twice(3) * 2' passes.
        context.variables[QStringLiteral("twice")] = {KXTypeNumber, Value(1.0)};
        context.functions[QStringLiteral("twice")] = {{KXTypeNumber}, KXTypeNumber, {}};
    }
    FakeContext context;
};

struct CheckCase {
    const char* text;
    const char* message; // nullptr: passes
    // Zero-based start and length of the offending part of the text. Quotes count, so 'a' in 1 +
    // 'a' is at 4 with length 3.
    qint64 location;
    qint64 length;
};

// A wrong operand marks the operand; a disagreement between two sides marks the whole comparison
// or choice. 1 < 2 < 3 groups to the left, so the Boolean 1 < 2 at {0, 5} is the wrong operand,
// while for 1 == 'a' neither side is to blame and the range is {0, 8}. The left side of + decides
// what is wanted on the right: after 1 a Number, after 'a' a String, where a Number earns the hint
// about stringFromNumber().
TEST_F(KXNodeChecks, TypeAndStructureMessages)
{
    const CheckCase cases[] = {
        {"1 + 'a'", "This expression should be a Number, but it is a String", 4, 3},
        {"'a' + 1", "Use the stringFromNumber() function to convert this Number to a String", 6, 1},
        {"'a' + 'b'", nullptr, 0, 0},
        {"'a' + true", "This expression should be a String or a Number, but it is a Boolean", 6, 4},
        {"true + 1", "This expression should be a Number or String, but it is a Boolean", 0, 4},
        {"p + 1", "This expression should be a Number or String, but it is a Point", 0, 1},
        {"1 < 2 < 3", "This expression should be a Number, but it is a Boolean", 0, 5},
        {"1 - s", "This expression should be a Number, but it is a String", 4, 1},
        {"x * 2", "This expression should be a Number, but it is a Boolean", 0, 1},
        {"2 / x", "This expression should be a Number, but it is a Boolean", 4, 1},
        {"2 % 'q'", "This expression should be a Number, but it is a String", 4, 3},
        {"s >= 1", "This expression should be a Number, but it is a String", 0, 1},
        {"1 == 'a'", "Left expression is a Number, right expression is a String. Cannot compare expressions of "
                     "different types", 0, 8},
        {"p != r", "Left expression is a Point, right expression is a Rectangle. Cannot compare expressions of "
                   "different types", 0, 6},
        {"c1 == c2", nullptr, 0, 0},
        {"x ? 1 : 'a'", "The true option is a Number, the false option is a String. Both options must be of the "
                        "same type.", 0, 11},
        {"n ? 1 : 2", "This expression should be a Boolean (logical value), but it is a Number", 0, 1},
        {"x && n", "This expression should be a Boolean (logical value), but it is a Number", 5, 1},
        {"1 || x", "This expression should be a Boolean (logical value), but it is a Number", 0, 1},
        {"!n", "This expression should be a Boolean (logical value), but it is a Number", 1, 1},
        {"-s", "This expression should be a Number, but it is a String", 1, 1},
        {"-img", "This expression should be a Number, but it is an Image", 1, 3},
        {"p.origin", "To get the origin point, this expression should be a Rectangle, but it is a Point", 0, 1},
        {"z.size", "To get the size, this expression should be a Rectangle, but it is a Size", 0, 1},
        {"z.x", "To get x, this expression should be a Point or Rectangle, but it is a Size", 0, 1},
        {"z.y", "To get y, this expression should be a Point or Rectangle, but it is a Size", 0, 1},
        {"makePoint(1, 2).width", "To get the width, this expression should be a Size or Rectangle, but it is a Point",
         0, 15},
        {"p.height", "To get the height, this expression should be a Size or Rectangle, but it is a Point", 0, 1},
        {"n.length", "This expression should be a String, but it is a Number", 0, 1},
        {"makeRect(0, 0, 10, 10).size.width", nullptr, 0, 0},
        {"r.origin.x + p.y + z.width + r.height + s.length", nullptr, 0, 0},
        {"sin + 1", "'sin' is a function, you cannot use it as a variable", 0, 3},
        {"twice + 1", "'twice' is a function, you cannot use it as a variable", 0, 5},
        {"unknown", "Unknown variable 'unknown'", 0, 7},
        {"makeShadow(1, 2, 3, 4)", "This function argument should be a Color, but it is a Number", 11, 1},
        {"makeGradient(c1, c2)", nullptr, 0, 0},
        {"max(1, 'a' + s)", "This function argument should be a Number, but it is a String", 7, 7},
        {"sinus(30)", "Unknown function 'sinus', did you mean 'sin'?", 0, 9},
        {"RGB(1, 2, 3)", "Unknown function 'RGB', did you mean 'makeColor'?", 0, 12},
        {"Rectangle(1)", "Unknown function 'Rectangle', did you mean 'makeRect'?", 0, 12},
        {"x(1)", "Unknown function 'x', did you mean 'max'?", 0, 4},
        {"qq(1)", "Unknown function 'qq'", 0, 5},
        {"min(1)", "Function min should have 2 arguments, but has 1", 0, 6},
        {"sqrt()", "Function sqrt should have 1 arguments, but has 0", 0, 6},
        {"1 + min(1)", "Function min should have 2 arguments, but has 1", 4, 6},
        {"twice(3) * 2", nullptr, 0, 0},
        // The structure check runs before the types: the deeper type error is not reported first.
        {"(1 + 'a') + min(1)", "Function min should have 2 arguments, but has 1", 12, 6},
        // The deepest, leftmost type problem wins.
        {"(1 + 'a') + (2 + 'b')", "This expression should be a Number, but it is a String", 5, 3},
        {"PI + YES", "This expression should be a Number, but it is a Boolean", 5, 3},
        {"IS_RETINA ? 2 : 1", nullptr, 0, 0},
        {"MISSING_COLOR == c1", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        const auto p = kxtest::compile(QString::fromUtf8(c.text), &context);
        if (!c.message) {
            // p.error is read only if the expectation fails; the tree is then null and the error
            // is set.
            EXPECT_TRUE(p.node) << c.text << ": " << p.error->message().toStdString();
            continue;
        }
        // Fatal, because what follows reads the optional, which is empty if the text compiled.
        ASSERT_TRUE(p.error) << c.text;
        EXPECT_EQ(p.error->message(), QString::fromUtf8(c.message)) << c.text;
        EXPECT_EQ(p.error->position(), (platform::Range{c.location, c.length})) << c.text;
        // parse hands 7 to the scanner; it must survive into errors found by the later checks.
        EXPECT_EQ(p.error->source(), 7u) << c.text;
    }
}

TEST_F(KXNodeChecks, SuggestionsFromTheContext)
{
    // FakeContext gives this answer for any name, so the message about nn must offer n.
    context.closest = QStringLiteral("n");
    auto p = kxtest::compile(QStringLiteral("nn + 1"), &context);
    ASSERT_TRUE(p.error);
    EXPECT_EQ(p.error->message(), QStringLiteral("Unknown variable 'nn', did you mean 'n'?"));
    // Without a context there are no variables at all.
    p = kxtest::compile(QStringLiteral("n"), nullptr);
    // A null context hides the fixture's n, and the suggestion with it.
    EXPECT_EQ(p.error->message(), QStringLiteral("Unknown variable 'n'"));
}

TEST_F(KXNodeChecks, UserFunctionShadowsBuiltIn)
{
    // Built-in min takes two arguments, so min('a') + 'b' compiles only if the user's signature is
    // preferred.
    context.functions[QStringLiteral("min")] = {{KXTypeString}, KXTypeString, {}};
    auto p = kxtest::compile(QStringLiteral("min('a') + 'b'"), &context);
    EXPECT_TRUE(p.node);
    EXPECT_EQ(p.node->typeInContext(&context), KXTypeString);
    int type = 0, arity = 0;
    std::vector<int> types;
    // Subnode 0 of + is the call. Type, arity and argument types come back through the pointers
    // and must describe the user function.
    p.node->subnodeAtIndex(0)->getReturnType(&type, &arity, &types, &context);
    EXPECT_EQ(type, KXTypeString);
    EXPECT_EQ(arity, 1);
    EXPECT_EQ(types, std::vector<int>{KXTypeString});
    // Still a built-in name: never a free name.
    EXPECT_TRUE(p.node->allVariablesAndExternalFunctions().isEmpty());
}

// Types are read without the checks, hence parse and not compile: the operator decides, even over
// wrong operands. !1 is Boolean, -'a' a Number, and p.size a Size though p is a Point. An unknown
// variable or function gives 0.
TEST(KXNode, StaticTypes)
{
    FakeContext context;
    context.variables[QStringLiteral("p")] = {KXTypePoint, Value()};
    context.functions[QStringLiteral("f")] = {{}, KXTypeShadow, {}};
    const struct {
        const char* text;
        int type;
    } cases[] = {
        {"p", KXTypePoint},   {"f()", KXTypeShadow},       {"max(1, 2)", KXTypeNumber},
        {"g(1)", 0},          {"true ? p : p", KXTypePoint}, {"PI", KXTypeNumber},
        {"NO", KXTypeBoolean}, {"MISSING_IMAGE", KXTypeImage}, {"IS_RETINA", KXTypeBoolean},
        {"'s'", KXTypeString}, {"'s' + 1", KXTypeString},    {"1 == 2", KXTypeBoolean},
        {"!1", KXTypeBoolean}, {"1 && 1", KXTypeBoolean},     {"p.origin", KXTypePoint},
        {"p.size", KXTypeSize}, {"p.x", KXTypeNumber},         {"'a'.length", KXTypeNumber},
        {"-'a'", KXTypeNumber}, {"makeColor(1, 1, 1, 1)", KXTypeColor}, {"unknown", 0},
    };
    for (const auto& c : cases) {
        const auto p = kxtest::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(p.node) << c.text;
        EXPECT_EQ(p.node->typeInContext(&context), c.type) << c.text;
    }
    EXPECT_EQ(kxtest::parse(QStringLiteral("p")).node->typeInContext(nullptr), 0);
}

// The question applies to a function call; asked of a literal it throws instead of leaving type at
// 0.
TEST(KXNode, GetReturnTypeOfANonCallIsABrokenPrecondition)
{
    const auto p = kxtest::parse(QStringLiteral("1"));
    int type = 0;
    EXPECT_THROW(p.node->getReturnType(&type, nullptr, nullptr, nullptr), platform::PreconditionFailure);
}

TEST(KXNode, TablesAndTypeWords)
{
    EXPECT_EQ(KXNode::functionInfo().size(), 25u);
    EXPECT_EQ(KXNode::nativeFunctions().first(), QStringLiteral("floor"));
    EXPECT_EQ(KXNode::arityOfNativeFunction(QStringLiteral("makeRect")), 4);
    // Unknown names get 0 or an empty list, not an exception.
    EXPECT_EQ(KXNode::arityOfNativeFunction(QStringLiteral("nope")), 0);
    EXPECT_EQ(KXNode::returnTypeOfNativeFunction(QStringLiteral("stringFromNumber")), KXTypeString);
    EXPECT_EQ(KXNode::returnTypeOfNativeFunction(QStringLiteral("nope")), 0);
    EXPECT_EQ(KXNode::argumentTypesOfNativeFunction(QStringLiteral("makeShadow")),
              (std::vector<int>{KXTypeColor, KXTypeNumber, KXTypeNumber, KXTypeNumber}));
    EXPECT_TRUE(KXNode::argumentTypesOfNativeFunction(QStringLiteral("nope")).empty());
    EXPECT_TRUE(KXNode::isNamedConstant(QStringLiteral("IS_RETINA")));
    // Constant names are case-sensitive.
    EXPECT_FALSE(KXNode::isNamedConstant(QStringLiteral("pi")));
    // Compared exactly: the constant is this ten-decimal number, not the double nearest to pi.
    EXPECT_EQ(KXNode::constantInfoForName(QStringLiteral("PI"))->value, Value(3.1415926535));
    // A known constant may come without a value: the info exists, but the value in it is null.
    EXPECT_TRUE(KXNode::constantInfoForName(QStringLiteral("MISSING_SHADOW"))->value.isNull());

    // Proper types run from 2 to 11. 0 reads as Unknown, while 1 and numbers off either end, such
    // as 12 and -3, read as !ErrorType!. Image alone takes 'an'.
    const struct {
        int type;
        const char* phrase;
    } words[] = {{0, "a Unknown"}, {1, "a !ErrorType!"}, {2, "a Number"}, {3, "a String"}, {4, "a Boolean"},
                 {5, "a Color"},   {6, "a Gradient"},    {7, "a Shadow"}, {8, "an Image"}, {9, "a Point"},
                 {10, "a Rectangle"}, {11, "a Size"},    {12, "a !ErrorType!"}, {-3, "a !ErrorType!"}};
    for (const auto& w : words)
        EXPECT_EQ(KXTypePhrase(w.type), QString::fromUtf8(w.phrase));
    EXPECT_EQ(KXTypeWord(10), QStringLiteral("Rectangle"));
}

// Matching ignores case and works both ways: sinus contains sin, and lo is part of log. Some
// built-ins also answer to other words, so RGB leads to makeColor and myRectangle to makeRect. lo
// occurs in floor too, which is first in the list of native functions, yet log must win.
TEST(KXNode, BestAlternativeFunction)
{
    const struct {
        const char* name;
        const char* suggestion;
    } cases[] = {{"sinus", "sin"},         {"RGB", "makeColor"}, {"torgba", "makeColor"}, {"myRectangle", "makeRect"},
                 {"x", "max"},             {"qq", nullptr},     {"lo", "log"},          {"POWER", "pow"},
                 {"makePointy", "makePoint"}, {"Floor", "floor"}, {"", nullptr}};
    for (const auto& c : cases) {
        const QString s = KXNode::bestAlternativeFunctionIdentifierForIdentifier(QString::fromUtf8(c.name), nullptr);
        // isNull is stricter than isEmpty: the lack of a suggestion must be a null string.
        if (c.suggestion)
            EXPECT_EQ(s, QString::fromUtf8(c.suggestion)) << c.name;
        else
            EXPECT_TRUE(s.isNull()) << c.name;
    }
}

// Runs the inference and writes the result as name{types}, one entry per occurrence, so 'x * 2 +
// (x + y)' lists x twice. Names and sets are parallel lists, matched by index.
QString inferred(const QString& text, KXContextProtocol* context = nullptr)
{
    const auto p = kxtest::parse(text);
    EXPECT_TRUE(p.node) << text.toStdString();
    QStringList names;
    std::vector<KXTypeSet> sets;
    p.node->inferFreeVariableIdentifiers(&names, &sets, context);
    QStringList parts;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QStringList types;
        for (int t : sets[size_t(i)])
            types.append(QString::number(t));
        parts.append(names[i] + QLatin1Char('{') + types.join(QLatin1Char(',')) + QLatin1Char('}'));
    }
    return parts.join(QLatin1Char(' '));
}

// Constraints come from the operator and from the neighbour. x + y alone allows Number or String,
// but in 'x * 2 + (x + y)' the product is a Number, so the sum and both its operands shrink to
// {2}. Accessors narrow their owner: .origin needs a Rectangle {10}, .x a Point or Rectangle
// {9,10}, .width a Rectangle or Size {10,11}. An argument of an unknown function gets an empty
// set.
TEST(KXNode, InferenceOfFreeIdentifiers)
{
    // The full set, expected where any type will do, as for the options of a choice or two names
    // joined by ==. arg() fills both %1 markers of a row at once.
    const QString all = QStringLiteral("2,3,4,5,6,7,8,9,10,11");
    const struct {
        const char* text;
        QString expected;
    } cases[] = {
        {"x + y", QStringLiteral("x{2,3} y{2,3}")},
        {"x + 1", QStringLiteral("x{2} ")},
        {"x ? y : z", QStringLiteral("x{4} y{%1} z{%1}").arg(all)},
        {"f(x)", QStringLiteral("x{}")},
        {"x * 2 + (x + y)", QStringLiteral("x{2} x{2} y{2}")},
        {"x == y", QStringLiteral("x{%1} y{%1}").arg(all)},
        {"x == 'a'", QStringLiteral("x{3}")},
        {"x && !y || z < w", QStringLiteral("x{4} y{4} z{2} w{2}")},
        {"-x % y", QStringLiteral("x{2} y{2}")},
        {"a.origin.x + b.x + c.width + d.length", QStringLiteral("a{10} b{9,10} c{10,11} d{3}")},
        {"makeShadow(c, 1, 2, n)", QStringLiteral("c{5} n{2}")},
        {"a + b.size.width", QStringLiteral("a{2} b{10}")},
        {"1 + 2", QString()},
    };
    // Trimmed because one expected string ends in a space.
    for (const auto& c : cases)
        EXPECT_EQ(inferred(QString::fromUtf8(c.text)), c.expected.trimmed()) << c.text;

    // A user function of the context gives its argument types.
    FakeContext context;
    context.functions[QStringLiteral("f")] = {{KXTypeRect, KXTypeString}, KXTypeNumber, {}};
    // f declares two arguments, so the third, c, has no declared type and gets an empty set.
    EXPECT_EQ(inferred(QStringLiteral("f(a, b, c)"), &context), QStringLiteral("a{10} b{3} c{}"));
}

TEST(KXNode, TypeSets)
{
    const auto p = kxtest::parse(QStringLiteral("true ? x : 1"));
    KXTypeSetDictionary dict;
    // x is absent from dict and may be anything; the other option is 1, so the intersection of
    // both is Number.
    EXPECT_EQ(p.node->typeSetInContext(nullptr, dict), KXTypeSet{KXTypeNumber});
    EXPECT_EQ(p.node->subnodeAtIndex(1)->typeSetInContext(nullptr, dict), KXAllTypes());
    // Now x is String, which shares nothing with the Number option, so the choice ends with an
    // empty set. For 'x + 1' the same entry yields String, because + joins the two.
    dict[QStringLiteral("x")] = {KXTypeString};
    EXPECT_EQ(p.node->typeSetInContext(nullptr, dict), KXTypeSet{});
    EXPECT_EQ(kxtest::parse(QStringLiteral("x + 1")).node->typeSetInContext(nullptr, dict), KXTypeSet{KXTypeString});
    // g is unknown without a context, so its result could be of any type.
    EXPECT_EQ(kxtest::parse(QStringLiteral("g(1)")).node->typeSetInContext(nullptr, dict), KXAllTypes());
}

// Names appear once, in order of first occurrence, with called functions among them: a is used
// twice and listed once. max is built in and left out. Constants are gathered apart, PI once
// despite two uses.
TEST(KXNode, FreeNamesConstantsAndEquivalence)
{
    const auto p = kxtest::parse(QStringLiteral("f(a, max(b, a)) + PI + g(YES ? c : PI)"));
    ASSERT_TRUE(p.node);
    EXPECT_EQ(p.node->allVariablesAndExternalFunctions(),
              (QStringList{QStringLiteral("f"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("g"),
                           QStringLiteral("c")}));
    EXPECT_EQ(p.node->allConstants(), (QStringList{QStringLiteral("PI"), QStringLiteral("YES")}));

    // Both texts must parse, as the trees are dereferenced unchecked. Comparison is by shape and
    // values: spacing, redundant parentheses and 1 against 1.0 do not matter, but operand order,
    // operator, argument count and the kind of a literal do.
    const auto equivalent = [](const char* a, const char* b) {
        return kxtest::parse(QString::fromUtf8(a)).node->isEquivalentTo(*kxtest::parse(QString::fromUtf8(b)).node);
    };
    EXPECT_TRUE(equivalent("a+1", "a + 1"));
    EXPECT_TRUE(equivalent("(a)+(1)", "a + 1.0"));
    EXPECT_FALSE(equivalent("1 + 2", "2 + 1"));
    EXPECT_FALSE(equivalent("a + 1", "a - 1"));
    EXPECT_FALSE(equivalent("f(1)", "f(1, 2)"));
    EXPECT_FALSE(equivalent("'1'", "1"));
}

TEST(KXNode, WalksAndDescription)
{
    const auto p = kxtest::parse(QStringLiteral("max(a, 2) * -'s'"));
    std::vector<int> tags;
    // Visits a parent before its subnodes, left to right. A call keeps its name as first subnode,
    // ahead of the arguments, so max(a, 2) gives FunctionCall, FunctionName, Variable, Real.
    p.node->applyToEach([&](KXNode& n) { tags.push_back(n.nodeTag()); });
    EXPECT_EQ(tags, (std::vector<int>{KXTagMultiply, KXTagFunctionCall, KXTagFunctionName, KXTagVariable, KXTagReal,
                                      KXTagNegation, KXTagString}));
    const KXNodePtr found = p.node->depthFirstNodeWithPredicate([](const KXNode& n) { return n.nodeTag() == KXTagReal; });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value(), Value(2.0));
    // The root is tested too, and the answer is the very node in the tree, not a copy.
    EXPECT_EQ(p.node->depthFirstNodeWithPredicate([](const KXNode& n) { return n.nodeTag() == KXTagMultiply; }),
              p.node);
    EXPECT_FALSE(p.node->depthFirstNodeWithPredicate([](const KXNode&) { return false; }));

    // A node whose subnodes are all leaves fits on one line; otherwise each subnode gets a line of
    // its own, four spaces deeper.
    EXPECT_EQ(p.node->description(), QStringLiteral("(*\n    ( max a 2)\n    (unary- 's'))"));
    EXPECT_EQ(kxtest::parse(QStringLiteral("1 + (2 * (3 - 4))")).node->description(),
              QStringLiteral("(+\n    1\n    (*\n        2\n        (- 3 4)))"));
    EXPECT_EQ(kxtest::parse(QStringLiteral("a ? 0.5 : 2")).node->description(), QStringLiteral("(if a 0.5 2)"));
}

} // namespace

TEST(KXNode, RegisteredClassWithKeyValueAccess)
{
    const auto p = kxtest::parse(QStringLiteral("1 + 2"));
    EXPECT_EQ(p.node->className(), QStringLiteral("KXNode"));
    EXPECT_EQ(p.node->valueForKey(QStringLiteral("nodeTag")), Value(KXTagPlus));
    EXPECT_EQ(p.node->subnodeAtIndex(1)->valueForKey(QStringLiteral("value")), Value(2.0));
    // A node can also be made from its class name: the registry knows KXNode and creates an
    // instance without arguments.
    const auto made = platform::ClassRegistry::shared().classNamed(QStringLiteral("KXNode"));
    ASSERT_TRUE(made);
    EXPECT_TRUE(std::dynamic_pointer_cast<KXNode>(made->createInstance()));
}

TEST(KXNode, DecodingRefusesSharedSubnodes)
{
    // Each level adds its one subnode twice: 22 levels in a small archive
    // would cost 2^22 visits on every walk. A tree is a tree.
    auto shared = KXNode::nodeWithTag(KXTagReal, Value(1.0));
    // Each round adds one node that refers twice to the one before, so 23 objects stand for a tree
    // with 2^22 leaves.
    for (int level = 0; level < 22; ++level)
        shared = KXNode::nodeWithTag(KXTagPlus, {}, {shared, shared});
    // A node that is its own subnode would make every walk endless.
    auto loop = KXNode::nodeWithTag(KXTagNegation);
    // Starts with an ordinary subnode; the reference to itself is made later, in its own pass of
    // the loop.
    loop->setSubnodes({KXNode::nodeWithTag(KXTagReal, Value(1.0))});
    const auto trees = {std::pair{"shared", shared}, std::pair{"loop", loop}};
    for (const auto& [name, root] : trees) {
        // root is a copy of the pointer to the same node, so this change shows through root as
        // well. The cycle is made just before archiving because a node that owns itself keeps its
        // own reference count above zero.
        if (root == loop)
            loop->setSubnodes({loop});
        QString error;
        const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(root, &error);
        ASSERT_FALSE(data.isEmpty()) << name << ": " << error.toStdString();
        // Archiving succeeds and stays small, since a shared node is stored once and referred to.
        // The refusal has to come from decoding.
        EXPECT_LT(data.size(), 4096) << name;
        EXPECT_FALSE(platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("KXNode"), data, &error))
            << name;
        // The text is checked so that decoding cannot fail for some other reason and still pass.
        EXPECT_TRUE(error.contains(QStringLiteral("shares a subnode"))) << name << ": " << error.toStdString();
        if (root == loop)
            loop->setSubnodes({});  // break the cycle so the node can be freed
    }
    // An ordinary tree still round-trips.
    const auto p = kxtest::parse(QStringLiteral("max(a, 2) * -'s' + (1 + 2)"));
    QString error;
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(p.node, &error);
    const auto back = std::dynamic_pointer_cast<KXNode>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("KXNode"), data, &error));
    ASSERT_TRUE(back) << error.toStdString();
    // Decoded nodes are new objects, so they are compared by content and not by pointer.
    EXPECT_TRUE(back->isEquivalentTo(*p.node));
}
