// Expressions and value providers as rule-engine trees: operators with the
// types they depend on, accessors, the function table, constants, names that
// resolve to library items or to nothing, and long operator chains on a
// thread with little stack.
#include "rulegraft/conversion/DGExpressionConversion.h"
#include "rulegraft/conversion/DGModelConversion.h"

#include "DGModelConversionTestSupport.h"

#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"
#include "model/providers/DLValueProviderFunction.h"
#include "platform/StackSpace.h"

#include "support/TestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using dgmodeltest::brief;

namespace {

// The fixture's variables give the expected trees their types: width is a number, frame a
// rectangle, spot a point and label a text. Choices such as Concatenate over Plus follow from
// these kinds, so changing a kind or a name here changes the expected strings below.
class DGExpressionConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before each test, so the registration is repeated within one process and has
        // to tolerate that.
        DGRegisterModelConverters();
        library = DLLibrary::library();
        // The value matters as well as the kind: the ValueProviders test expects width * 2 to
        // evaluate to 10 * 2 = 20.
        library->addVariableWithName(QStringLiteral("width"), DLVariable::KindNumber)->setDoubleValue(10);
        library->addVariableWithName(QStringLiteral("frame"), DLVariable::KindRectangle)
            ->setRectValue({{1, 2}, {3, 4}});
        library->addVariableWithName(QStringLiteral("spot"), DLVariable::KindPoint)->setPointValue({5, 6});
        library->addVariableWithName(QStringLiteral("label"), DLVariable::KindText)
            ->setStringValue(QStringLiteral("abc"));
        // Expressions are parsed on behalf of this variable and receive it as a raw pointer. The
        // fixture's shared pointer keeps it alive for as long as a test uses its providers.
        owner = library->addVariableWithName(QStringLiteral("owner"), DLVariable::KindExpression);
    }

    // Parses the text against the fixture's owner. A text that does not parse is recorded as a
    // failure with the parser's message, and null is still returned, so a caller that dereferences
    // the result must be sure of its text.
    std::shared_ptr<DLValueProviderExpression> provider(const QString& text)
    {
        KXError error;
        auto made = DLValueProviderExpression::providerWithExpression(text, owner.get(), &error);
        // An EXPECT rather than an ASSERT, because the fatal form returns without a value and
        // works only in functions returning void.
        EXPECT_TRUE(made) << text.toStdString() << ": " << error.message().toStdString();
        return made;
    }
    // The brief form of the expression's tree in the library's context.
    QString converted(const QString& text)
    {
        const auto made = provider(text);
        // The failure is already recorded by provider(). The empty string makes the row's
        // comparison fail too, instead of dereferencing null.
        if (!made)
            return QString();
        // The library is the context in which names are looked up. With a null context the same
        // name converts to a reference to nil, as a later test shows.
        return brief(DGConvertExpressionToTree(*made->expressionNode(), library.get()));
    }

    std::shared_ptr<DLLibrary> library;
    std::shared_ptr<DLVariable> owner;
};

// Each text goes through the parser, the converter and the printer, and the whole printed tree is
// compared. A renamed key, another key order or a differently printed number therefore fails the
// row.
TEST_F(DGExpressionConversion, ParsedExpressionsBecomeEngineNodes)
{
    // A variable converts to a reference to the library item, not to its current value 10.
    const QString widthRef = QStringLiteral("LibraryItemReference{item: LibraryVariable(width)}");
    // Grouping shows in the nesting. In 8 - 2 / 4 % 3 the division and the remainder share a rank
    // and group from the left, giving (2 / 4) % 3, which is then subtracted from 8. An accessor
    // depends on its operand's type: frame.x is one rectangle accessor, while frame.size.width
    // reads a width from a size. Angles are wrapped on the way in for sin and tan, and on the way
    // out for acos and atan2.
    const struct {
        const char* text;
        QString tree;
    } cases[] = {
        {"width * 2", "Multiply{left: " + widthRef + ", right: UserLiteral{value: 2}}"},
        // The left operand's type decides between text and number addition.
        {"'a' + label",
         "Concatenate{left: String{content: \"a\"}, right: LibraryItemReference{item: LibraryVariable(label)}}"},
        {"1 + 2", "Plus{left: UserLiteral{value: 1}, right: UserLiteral{value: 2}}"},
        {"label + 'x' + 'y'", "Concatenate{left: Concatenate{left: LibraryItemReference{item: LibraryVariable(label)}, "
                              "right: String{content: \"x\"}}, right: String{content: \"y\"}}"},
        {"8 - 2 / 4 % 3", "Minus{left: UserLiteral{value: 8}, right: Remainder{left: Divide{left: UserLiteral{value: "
                          "2}, right: UserLiteral{value: 4}}, right: UserLiteral{value: 3}}}"},
        // Only the equality tests carry the left operand's type.
        {"width == 2", "IsEqual{left: " + widthRef + ", right: UserLiteral{value: 2}, type: 2}"},
        {"label != 'x'", "IsNotEqual{left: LibraryItemReference{item: LibraryVariable(label)}, right: String{content: "
                         "\"x\"}, type: 3}"},
        {"width < 2", "Less{left: " + widthRef + ", right: UserLiteral{value: 2}}"},
        {"width >= 1 && width <= 5 || width > 9",
         "Or{left: And{left: MoreOrEqual{left: " + widthRef + ", right: UserLiteral{value: 1}}, right: LessOrEqual{left: "
             + widthRef + ", right: UserLiteral{value: 5}}}, right: More{left: " + widthRef
             + ", right: UserLiteral{value: 9}}}"},
        {"-width", "UnaryMinus{value: " + widthRef + "}"},
        {"!(width > 1)", "Not{value: More{left: " + widthRef + ", right: UserLiteral{value: 1}}}"},
        {"width > 1 ? 3.5 : 4",
         "Branch{condition: More{left: " + widthRef
             + ", right: UserLiteral{value: 1}}, true: UserLiteral{value: 3.5}, false: UserLiteral{value: 4}}"},
        // Accessors: the rectangle forms only for a rectangle.
        {"frame.x", "AccessRectangleX{expression: LibraryItemReference{item: LibraryVariable(frame)}}"},
        {"frame.height", "AccessRectangleHeight{expression: LibraryItemReference{item: LibraryVariable(frame)}}"},
        {"spot.x", "AccessX{expression: LibraryItemReference{item: LibraryVariable(spot)}}"},
        {"frame.size.width", "AccessWidth{expression: AccessSize{expression: LibraryItemReference{item: "
                             "LibraryVariable(frame)}}}"},
        {"frame.origin.y", "AccessY{expression: AccessOrigin{expression: LibraryItemReference{item: "
                           "LibraryVariable(frame)}}}"},
        {"label.length", "AccessLength{expression: LibraryItemReference{item: LibraryVariable(label)}}"},
        // Functions.
        {"sin(30)", "Sine{value: AngleInput{degrees: UserLiteral{value: 30}}}"},
        {"tan(width)", "Tangent{value: AngleInput{degrees: " + widthRef + "}}"},
        {"atan2(1, 2)",
         "AngleOutput{radians: ArcTangent{first: UserLiteral{value: 1}, second: UserLiteral{value: 2}}}"},
        {"acos(1)", "AngleOutput{radians: ArcCosine{value: UserLiteral{value: 1}}}"},
        {"log(8)", "Logarithm{base: E{}, value: UserLiteral{value: 8}}"},
        {"log2(8)", "Logarithm{base: 2, value: UserLiteral{value: 8}}"},
        {"log10(8)", "Logarithm{base: 10, value: UserLiteral{value: 8}}"},
        {"frac(1.5)", "Fractional{value: UserLiteral{value: 1.5}}"},
        {"max(1, 2)", "Maximum{first: UserLiteral{value: 1}, second: UserLiteral{value: 2}}"},
        {"pow(2, 3)", "Power{base: UserLiteral{value: 2}, exponent: UserLiteral{value: 3}}"},
        {"makeShadow(MISSING_COLOR, 2, 3, 4)",
         "InlineShadow{color: Missing{type: 5}, offset: Size{width: UserLiteral{value: 2}, height: UserLiteral{value: "
         "3}}, radius: UserLiteral{value: 4}}"},
        {"makeRect(1, 2, 3, 4)", "Rectangle{x: UserLiteral{value: 1}, y: UserLiteral{value: 2}, width: "
                                 "UserLiteral{value: 3}, height: UserLiteral{value: 4}}"},
        {"makeGradient(MISSING_COLOR, MISSING_COLOR)",
         "InlineGradient{start: Missing{type: 5}, end: Missing{type: 5}}"},
        {"stringFromNumber(width)", "StringFromNumber{number: " + widthRef + "}"},
        // Constants.
        {"true", "YES"},
        {"NO", "NO"},
        {"PI", "Pi{}"},
        {"MISSING_IMAGE", "Missing{type: 8}"},
        {"MISSING_SHADOW", "Missing{type: 7}"},
    };
    // A failing row does not stop the loop, and the streamed text tells which expression it was.
    for (const auto& c : cases)
        EXPECT_EQ(converted(QString::fromUtf8(c.text)), c.tree) << c.text;
}

// These trees are built node by node, so the converter meets shapes without the parser having a
// say. The rows keep four outcomes apart: a reference to nil, a key holding nil, a nil leaf in
// place of a call, and no tree at all, which prints as (none).
TEST_F(DGExpressionConversion, UnknownNamesFunctionsAndTagsAndMissingArguments)
{
    using platform::Value;
    const auto literal = [](double value) { return KXNode::nodeWithTag(KXTagReal, Value(value)); };
    const auto call = [](const char* name, std::vector<KXNodePtr> arguments) {
        // A call node keeps its function name as the first subnode and the arguments after it, so
        // argument i sits at index i + 1.
        arguments.insert(arguments.begin(), KXNode::nodeWithTag(KXTagFunctionName, Value(QString::fromUtf8(name))));
        return KXNode::nodeWithTag(KXTagFunctionCall, Value(), std::move(arguments));
    };
    // Calls and operators differ when something is absent. min with one argument keeps the key
    // second with nil, whereas a multiplication with one operand has no key right at all. An
    // operand that converts to no tree is dropped in the same way, here the left side of the
    // comparison.
    const struct {
        const char* name;
        KXNodePtr node;
        QString tree;
    } cases[] = {
        {"unknown identifier", KXNode::nodeWithTag(KXTagVariable, Value(QStringLiteral("nothing"))),
         "LibraryItemReference{item: nil}"},
        {"missing argument", call("min", {literal(1)}), "Minimum{first: UserLiteral{value: 1}, second: nil}"},
        {"no arguments", call("makeColor", {}), "ColorRGB{red: nil, green: nil, blue: nil, alpha: nil}"},
        {"unknown function", call("bogus", {literal(1)}), "nil"},
        {"function name alone", KXNode::nodeWithTag(KXTagFunctionName, Value(QStringLiteral("sqrt"))), "\"sqrt\""},
        {"unknown tag", KXNode::nodeWithTag(99), "(none)"},
        // An operator with one operand leaves the other key out.
        {"one operand", KXNode::nodeWithTag(KXTagMultiply, Value(), {literal(2)}),
         "Multiply{left: UserLiteral{value: 2}}"},
        {"an operand of unknown tag", KXNode::nodeWithTag(KXTagLess, Value(), {KXNode::nodeWithTag(99), literal(2)}),
         "Less{right: UserLiteral{value: 2}}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(brief(DGConvertExpressionToTree(*c.node, library.get())), c.tree) << c.name;

    // Without a context no name resolves.
    EXPECT_EQ(brief(DGConvertExpressionToTree(*provider(QStringLiteral("width"))->expressionNode(), nullptr)),
              QStringLiteral("LibraryItemReference{item: nil}"));
}

TEST_F(DGExpressionConversion, UserFunctionCallsConvertToTheNullLeaf)
{
    auto twice = library->addVariableWithName(QStringLiteral("twice"), DLVariable::KindFunction);
    KXError error;
    // Identifiers and types are parallel lists: x at index 0 is a number, which gives the body x *
    // 2 a typed operand.
    auto body = DLValueProviderFunction::providerWithFunctionArguments(
        DLValueProviderFunction::argumentsWithIdentifiers({QStringLiteral("x")}, {KXTypeNumber}),
        QStringLiteral("x * 2"), twice.get(), &error);
    // Fatal, because a function without a body would make the comparison below fail for a
    // misleading reason.
    ASSERT_TRUE(body && body->expressionNode()) << error.message().toStdString();
    twice->setValueProvider(body);
    // The call leaves a nil leaf under the key left and the sum around it survives. This differs
    // from an operand of unknown tag, whose key disappears.
    EXPECT_EQ(converted(QStringLiteral("twice(3) + 1")), QStringLiteral("Plus{left: nil, right: UserLiteral{value: 1}}"));
}

TEST_F(DGExpressionConversion, OperatorAndAccessorNames)
{
    const auto node = [](int tag, std::vector<KXNodePtr> subnodes = {}) {
        return KXNode::nodeWithTag(tag, platform::Value(), std::move(subnodes));
    };
    const auto text = KXNode::nodeWithTag(KXTagString, platform::Value(QStringLiteral("a")));
    // The name depends on the left operand for one tag: a sum whose left side is a string is
    // Concatenate, and with no operands it is Plus. A negation is named Minus here although its
    // converted node is UnaryMinus. Conditionals and accessors are not binary operators and give
    // an empty name.
    const struct {
        KXNodePtr node;
        QString name;
    } operators[] = {
        {node(KXTagPlus, {text, text}), QStringLiteral("Concatenate")},
        {node(KXTagPlus), QStringLiteral("Plus")},
        {node(KXTagGreaterOrEqual), QStringLiteral("MoreOrEqual")},
        {node(KXTagOr), QStringLiteral("Or")},
        {node(KXTagNegation), QStringLiteral("Minus")},
        {node(KXTagNot), QStringLiteral("Not")},
        {node(KXTagConditional), QString()},
        {node(KXTagX), QString()},
    };
    for (const auto& c : operators)
        EXPECT_EQ(DGBinaryOperatorName(*c.node, library.get()), c.name) << c.node->nodeTag();

    // The subtype is the type of the value being accessed. KXTagX on a rectangle gives
    // AccessRectangleX, on a point AccessX. A null name in the table stands for an empty result,
    // as for a tag that is no accessor.
    const struct {
        int tag;
        int subtype;
        const char* name;
    } accessors[] = {
        {KXTagOrigin, KXTypeRect, "AccessOrigin"},  {KXTagSize, KXTypeRect, "AccessSize"},
        {KXTagX, KXTypeRect, "AccessRectangleX"},   {KXTagX, KXTypePoint, "AccessX"},
        {KXTagWidth, KXTypeRect, "AccessRectangleWidth"}, {KXTagWidth, KXTypeSize, "AccessWidth"},
        {KXTagLength, KXTypeString, "AccessLength"}, {KXTagPlus, KXTypeRect, nullptr},
    };
    for (const auto& c : accessors)
        EXPECT_EQ(DGAccessOperatorName(c.tag, c.subtype), c.name ? QString::fromUtf8(c.name) : QString()) << c.tag;
}

TEST_F(DGExpressionConversion, ValueProviders)
{
    // The colour is added as Red, and the expected tree prints it as red.
    auto red = library->addColorWithName(QStringLiteral("Red"), platform::Color::colorWithSRGBRed(1, 0, 0));
    // Constants lose their provider in the tree: a number becomes the bare number and a colour the
    // library item itself. An expression keeps a Provider node that holds both its current value,
    // 10 * 2 = 20, and its tree.
    const struct {
        const char* name;
        DLValueProviderPtr provider;
        QString tree;
    } cases[] = {
        {"text", DLValueProviderConstant::providerWithString(QStringLiteral("Hi"), owner.get()),
         "String{content: \"Hi\"}"},
        {"number", DLValueProviderConstant::providerWithNumber(3.5, owner.get()), "3.5"},
        {"condition", DLValueProviderConstant::providerWithBool(true, owner.get()), "YES"},
        {"point", DLValueProviderConstant::providerWithPoint({1, 2}, owner.get()), "Point{x: 1, y: 2}"},
        {"colour", DLValueProviderConstant::providerWithType(KXTypeColor, platform::Value(red), owner.get()),
         "LibraryColor(red)"},
        {"expression", provider(QStringLiteral("width * 2")),
         "Provider{evaluated: 20, expression: Multiply{left: LibraryItemReference{item: LibraryVariable(width)}, right: "
         "UserLiteral{value: 2}}}"},
        {"base", std::make_shared<DLValueProvider>(), "nil"},
    };
    // No context is passed here, yet width still resolves in the expression row.
    for (const auto& c : cases)
        EXPECT_EQ(brief(DGConvertToTree(c.provider)), c.tree) << c.name;
}

// Runs `body` on a thread whose stack holds little more than what recursive
// walks keep free: one call per chain link would overflow it.
void dgExpressionOnSmallStack(const std::function<void()>& body)
{
    // QThread::create hands over a thread that has not started and that the caller owns, so the
    // pointer deletes it once the work is done.
    std::unique_ptr<QThread> thread(QThread::create(body));
    // The size takes effect only if it is set before start(). The usable part beyond the reserve
    // is 512 * 1024 = 524288 bytes.
    thread->setStackSize(uint(platform::kStackReserve + 512 * 1024));
    thread->start();
    // Waiting keeps the locals that `body` captures by reference alive, and makes its writes
    // visible to the caller. Destroying a QThread that is still running would abort the program.
    thread->wait();
}

TEST_F(DGExpressionConversion, LongChainsConvertWithoutAFramePerLink)
{
    using platform::Value;
    // The loop below starts at 1, so 10000 terms make 9999 operators. That is where kTerms - 1
    // comes from in the checks.
    constexpr int kTerms = 10000;
    // 'a' + 1 + 2 … : every link a text concatenation; 1 + 2 - 3 … == 0: sums
    // and differences under one equality test of a number.
    KXNodePtr text = KXNode::nodeWithTag(KXTagString, Value(QStringLiteral("a")));
    KXNodePtr number = KXNode::nodeWithTag(KXTagReal, Value(0.0));
    // Each pass makes the chain so far the left operand of a new node, so the last term ends up at
    // the top and the first one deepest.
    for (int i = 1; i < kTerms; ++i) {
        const KXNodePtr term = KXNode::nodeWithTag(KXTagReal, Value(double(i)));
        text = KXNode::nodeWithTag(KXTagPlus, Value(), {text, term});
        // Odd terms are added and even ones subtracted. The outermost link is term 9999, an odd
        // one, so it is a Plus.
        number = KXNode::nodeWithTag(i % 2 ? KXTagPlus : KXTagMinus, Value(), {number, term});
    }
    number = KXNode::nodeWithTag(KXTagEqual, Value(), {number, KXNode::nodeWithTag(KXTagReal, Value(0.0))});

    // A failed ASSERT inside the lambda leaves only the lambda. The flags let the test notice that
    // a half was never finished.
    bool textChecked = false;
    bool numberChecked = false;
    dgExpressionOnSmallStack([&] {
        static const DGKey left("left");
        static const DGKey type("type");
        DGTreeRef tree = DGConvertExpressionToTree(*text, nullptr);
        int links = 0;
        // A plain pointer into the tree, valid only while `tree` still holds that tree.
        const DGTree* link = tree.get();
        // Walks down the left operands until something other than a concatenation turns up, which
        // should be the string at the very bottom.
        for (; link && link->asNode(u"Concatenate"); link = link->asNode()->child(left))
            ++links;
        EXPECT_EQ(links, kTerms - 1);
        EXPECT_EQ(brief(link), QStringLiteral("String{content: \"a\"}"));
        textChecked = true;

        // The assignment gives up the text tree that `link` still points into, so `link` is set
        // again before it is next read.
        tree = DGConvertExpressionToTree(*number, nullptr);
        ASSERT_TRUE(tree && tree->asNode(u"IsEqual"));
        // The same type number that width == 2 carries in the first test, found here although the
        // left operand is a chain of 9999 links.
        EXPECT_EQ(brief(tree->asNode()->child(type)), QStringLiteral("2"));
        links = 0;
        // The walk ends at the literal 0, which has no left child. It checks for that child rather
        // than for a node type because two types alternate along the chain.
        for (link = tree->asNode()->child(left); link && link->asNode() && link->asNode()->child(left);
             link = link->asNode()->child(left)) {
            // Counted from the top: link 0 is term 9999, a Plus, and link 1 is term 9998, a Minus,
            // so odd counts are differences.
            EXPECT_EQ(link->asNode()->type(), links % 2 ? QStringLiteral("Minus") : QStringLiteral("Plus")) << links;
            ++links;
        }
        EXPECT_EQ(links, kTerms - 1);
        numberChecked = true;
    });
    EXPECT_TRUE(textChecked && numberChecked);
}

TEST_F(DGExpressionConversion, NestingDeeperThanTheStackAllowsIsCutOffAndLogged)
{
    // The parser refuses such a tree; one built by hand must not crash the
    // conversion either.
    using platform::Value;
    KXNodePtr nested = KXNode::nodeWithTag(KXTagReal, Value(1.0));
    // Each negation holds the previous one as its single operand. This gives 50000 levels of true
    // nesting, with no left chain to walk along.
    for (int i = 0; i < 50000; ++i)
        nested = KXNode::nodeWithTag(KXTagNegation, Value(), {nested});
    // Hides the fixture's function of the same name within this test.
    bool converted = false;
    dgExpressionOnSmallStack([&] {
        // Both guards live inside the thread's body and span the conversion, because the message
        // is logged while the tree is being made.
        testsupport::LogCapture log;
        testsupport::ExpectSoftAssertions expected;
        const DGTreeRef tree = DGConvertExpressionToTree(*nested, nullptr);
        // The outer levels survive the cut, so the result is still a tree with the outermost
        // negation at its root.
        ASSERT_TRUE(tree && tree->asNode(u"UnaryMinus"));
        // An uncut tree would have at least 50000 levels, one for each negation, so a smaller
        // depth shows that the descent stopped early.
        EXPECT_LT(tree->calculateDepth(), 50000u);
        EXPECT_TRUE(log.lines.filter(QStringLiteral("The expression nests too deeply.")).size() >= 1)
            << log.lines.join(u'\n').toStdString();
        converted = true;
    });
    EXPECT_TRUE(converted);
}

} // namespace
