/*
 * Checks that a user function built from an expression body works out its own arguments, compiles,
 * evaluates, undoes and copies. Most tests get a provider from function(), change or evaluate it,
 * and compare its text, arguments and errors. Names in a body become arguments, even where the
 * library has a variable of that name. Calls to other functions go through the owner's
 * FakeContext, and the owner's items map ties a called name to a library item.
 */
#include "ArgumentDescription.h"
#include "FakeDelegate.h"
#include "model/providers/DLValueProviderFunction.h"

#include <gtest/gtest.h>

using kxtest::describe;
using kxtest::FakeDelegate;
using kxtest::LogCapture;
using platform::Value;

namespace {

// Builds a provider whose stated arguments are arg1 and arg2, both Number. A body that compiles
// replaces them with what it uses: 'a * b' ends with a:2 b:2, and 'arg1 + arg2' with 2,3 for both,
// since + also joins strings.
std::shared_ptr<DLValueProviderFunction> function(const QString& body, FakeDelegate& owner)
{
    KXError error;
    const auto arguments = DLValueProviderFunction::argumentsWithIdentifiers(
        {QStringLiteral("arg1"), QStringLiteral("arg2")}, {KXTypeNumber, KXTypeNumber});
    auto provider = DLValueProviderFunction::providerWithFunctionArguments(arguments, body, &owner, &error);
    EXPECT_TRUE(error.message().isEmpty()) << body.toStdString() << ": " << error.message().toStdString();
    return provider;
}

// Builds the steering data, one inner dictionary per identifier. {"y", 0, 2} becomes y ->
// {position: 0, type: 2}, asking for y as first argument with Number as its preferred type.
platform::ValueDictionary preferences(std::initializer_list<std::tuple<const char*, int, int>> entries)
{
    platform::ValueDictionary data;
    for (const auto& [identifier, position, type] : entries)
        data.insert(Value(QString::fromLatin1(identifier)),
                    Value(platform::ValueDictionary{{Value(QStringLiteral("position")), Value(position)},
                                                    {Value(QStringLiteral("type")), Value(type)}}));
    return data;
}

// Expected strings list each argument with its possible types, the current one first. A preferred
// type moves to the front if the uses allow it: x + y permits 2 and 3, so a wish for 3 gives 3,2
// and a wish for 5 changes nothing. Positions are wishes too: among three arguments, a at 9 lands
// last, and when x and y both want 0, x occurs first and gets it.
TEST(DLValueProviderFunction, InfersArgumentsSteeredByPreferences)
{
    const struct {
        const char* name;
        const char* body;
        platform::ValueDictionary data;
        const char* arguments;
    } cases[] = {
        {"order of first occurrence", "x + y", {}, "x:2,3 y:2,3"},
        {"preferred position", "x + y", preferences({{"y", 0, 2}}), "y:2,3 x:2,3"},
        {"first to ask wins the slot", "x + y", preferences({{"y", 0, 2}, {"x", 0, 2}}), "x:2,3 y:2,3"},
        {"preferred type first", "x + y", preferences({{"x", 0, 3}, {"y", 1, 3}}), "x:3,2 y:3,2"},
        {"preferred type not possible", "x + y", preferences({{"x", 0, 5}}), "x:2,3 y:2,3"},
        {"far position keeps relative order", "a * b * c", preferences({{"a", 9, 2}}), "b:2 c:2 a:2"},
        {"one argument for three uses", "s + 'x' == s + s", {}, "s:3"},
        {"library variable names an argument", "w * 2", {}, "w:2"},
        {"condition", "on ? 1 : 2", {}, "on:4"},
        {"no identifiers", "PI * 2", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDelegate owner;
        // The library has a w, yet 'w * 2' must still make it an argument, so the used items stay
        // empty below.
        owner.addNumber(QStringLiteral("w"), 3);
        const auto provider = function(QStringLiteral("arg1 + arg2"), owner);
        KXError error;
        DLFunctionArgumentList inferred;
        EXPECT_TRUE(provider->setExpression(QString::fromLatin1(c.body), c.data, &error, &inferred))
            << error.message().toStdString();
        EXPECT_EQ(describe(inferred), QString::fromLatin1(c.arguments));
        EXPECT_EQ(describe(provider->arguments()), QString::fromLatin1(c.arguments));
        EXPECT_TRUE(provider->usedLibraryItems().isEmpty());
    }
}

// Each body runs twice: refused while the owner wants the type kept, accepted otherwise, which
// shows that the body itself compiles.
TEST(DLValueProviderFunction, RefusesChangesWhileUsed)
{
    const struct {
        const char* name;
        const char* body;
        const char* message; // when used
        // Start and length in the new body. A wrong count or return type marks the whole body, 18
        // characters for 'arg1 + arg2 + arg3'; a wrong argument type marks its use, so arg2 in
        // 'arg1 * (arg2 ? 1 : 2)' is {8, 4}.
        platform::Range position;
    } cases[] = {
        {"more arguments", "arg1 + arg2 + arg3",
         "This function now has 3 arguments, but it is already used in some expressions with 2 arguments.", {0, 18}},
        {"fewer arguments", "arg1 * 2",
         "This function now has 1 argument, but it is already used in some expressions with 2 arguments.", {0, 8}},
        {"no arguments", "42",
         "This function now has no arguments, but it is already used in some expressions with 2 arguments.", {0, 2}},
        {"other return type", "arg1 + arg2 > 0",
         "This function is already used by some expressions where it must return a Number. It now returns a Boolean.",
         {0, 15}},
        {"other argument type", "arg1 * (arg2 ? 1 : 2)",
         "This argument used to be a Number, but it is now a Boolean. You are already using this function in other "
         "expressions, so changing the type of this argument is a problem.",
         {8, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool used : {true, false}) {
            FakeDelegate owner;
            const auto provider = function(QStringLiteral("arg1 + arg2"), owner);
            owner.maintainType = used;
            const KXNodePtr tree = provider->expressionNode();
            KXError error;
            const bool accepted = provider->setExpression(QString::fromLatin1(c.body), {}, &error);
            EXPECT_EQ(accepted, !used);
            if (used) {
                EXPECT_EQ(error.message(), QString::fromLatin1(c.message));
                EXPECT_EQ(error.position(), c.position);
                // Pointers are compared: a refusal has to leave the very same tree in place, not
                // an equal one built again.
                EXPECT_EQ(provider->expressionNode(), tree);
                EXPECT_EQ(describe(provider->arguments()), QStringLiteral("arg1:2,3 arg2:2,3"));
            } else {
                EXPECT_EQ(provider->expression(), QString::fromLatin1(c.body));
            }
        }
    }
}

// && makes flag a Boolean, so inference yields flag:4. The literal 1 is a Number and fails the
// type check that comes after, so the caller receives the inferred list while the provider keeps
// its old body.
TEST(DLValueProviderFunction, InferredArgumentsAreHandedOutWhenALaterStepFails)
{
    FakeDelegate owner;
    const auto provider = function(QStringLiteral("arg1 + arg2"), owner);
    KXError error;
    DLFunctionArgumentList inferred;
    EXPECT_FALSE(provider->setExpression(QStringLiteral("flag && 1"), {}, &error, &inferred));
    EXPECT_FALSE(error.message().isEmpty());
    EXPECT_EQ(describe(inferred), QStringLiteral("flag:4"));
    EXPECT_EQ(provider->expression(), QStringLiteral("arg1 + arg2"));
}

TEST(DLValueProviderFunction, CompileStoresArgumentsThenBodyAsOneUndoStep)
{
    FakeDelegate owner;
    const auto provider = function(QStringLiteral("arg1 + arg2"), owner);
    // Ends the current undo group, so that the undo below takes back the edit and not the creation
    // with it.
    owner.undo.endAutomaticGrouping();
    owner.events.clear();
    KXError error;
    ASSERT_TRUE(provider->setExpression(QStringLiteral("'<' + tag + '>'"), {}, &error));
    // The value is announced twice because arguments and body are stored one after the other, with
    // the change of used items between them. Order and number both count.
    EXPECT_EQ(owner.events, (QStringList{QStringLiteral("willValue"), QStringLiteral("didValue"),
                                         QStringLiteral("willUsed"), QStringLiteral("didUsed"),
                                         QStringLiteral("willValue"), QStringLiteral("didValue")}));
    EXPECT_EQ(provider->type(), KXTypeString);
    EXPECT_EQ(provider->argumentNames(), QStringList{QStringLiteral("tag")});
    EXPECT_EQ(provider->valueForArgumentValues({Value(QStringLiteral("b"))}).toString(), QStringLiteral("<b>"));
    EXPECT_TRUE(provider->value().isNull());

    // One undo must bring back body, names, argument types and return type together; 2 + 3 = 5
    // shows that the restored body also evaluates.
    owner.undo.undo();
    EXPECT_EQ(provider->expression(), QStringLiteral("arg1 + arg2"));
    EXPECT_EQ(provider->argumentNames(), (QStringList{QStringLiteral("arg1"), QStringLiteral("arg2")}));
    EXPECT_EQ(provider->argumentTypes(), (std::vector<int>{KXTypeNumber, KXTypeNumber}));
    EXPECT_EQ(provider->type(), KXTypeNumber);
    EXPECT_EQ(provider->valueForArgumentValues({Value(2.0), Value(3.0)}).toDouble(), 5);
}

// w is 100 in the library but an argument here: called with 8 the body gives 8 / 2 + 1 = 5, where
// the library value would give 51.
TEST(DLValueProviderFunction, BodyCallsOtherFunctionsAndSeesNoLibraryVariables)
{
    FakeDelegate owner;
    owner.addNumber(QStringLiteral("w"), 100);
    owner.context_.functions[QStringLiteral("half")] = {
        {KXTypeNumber}, KXTypeNumber, [](const platform::ValueArray& a) { return Value(a.at(0).toDouble() / 2); }};
    // A callable name is entered twice: the context supplies signature and result, the item lets
    // the owner resolve the name for usedLibraryItems and the cycle question.
    const auto half = owner.addItem(QStringLiteral("half"));
    const auto provider = function(QStringLiteral("half(w) + 1"), owner);
    EXPECT_EQ(describe(provider->arguments()), QStringLiteral("w:2"));
    EXPECT_EQ(provider->valueForArgumentValues({Value(8.0)}).toDouble(), 5);
    const DLLibraryItemSet used = provider->usedLibraryItems();
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used.first(), half);

    // A body that would call a function depending on it is refused at the call.
    owner.refused = QStringList{QStringLiteral("half")};
    KXError error;
    EXPECT_FALSE(provider->setExpression(QStringLiteral("x + half(x)"), {}, &error));
    EXPECT_EQ(error.message(), QStringLiteral("This function cannot use variable 'half', because it would lead to a "
                                              "cyclical dependency between this function and the variable."));
    // Marks the name half alone, not the call with its parentheses.
    EXPECT_EQ(error.position(), (platform::Range{4, 4}));
}

TEST(DLValueProviderFunction, LibraryRenamesAndRemovalsLeaveArgumentsAlone)
{
    FakeDelegate owner;
    owner.addNumber(QStringLiteral("w"), 100);
    owner.context_.functions[QStringLiteral("f")] = {
        {KXTypeNumber}, KXTypeNumber, [](const platform::ValueArray& a) { return Value(a.at(0).toDouble() + 1); }};
    owner.addItem(QStringLiteral("f"));
    owner.context_.functions[QStringLiteral("g")] = owner.context_.functions[QStringLiteral("f")];
    owner.addItem(QStringLiteral("g"));
    const auto provider = function(QStringLiteral("w * 2 + f(w)"), owner);

    // w in the body is the argument, so renaming, replacing or removing the library's w must not
    // touch the text.
    provider->renameVariable(QStringLiteral("w"), QStringLiteral("width"));
    EXPECT_EQ(provider->expression(), QStringLiteral("w * 2 + f(w)"));
    provider->replaceVariable(owner.items[QStringLiteral("w")], owner.items[QStringLiteral("g")]);
    provider->removeVariable(owner.items[QStringLiteral("w")]);
    EXPECT_EQ(provider->expression(), QStringLiteral("w * 2 + f(w)"));
    // f is a library reference and does change. g is a copy of f, so with 3 the new body gives 3 *
    // 2 + (3 + 1) = 10.
    provider->replaceVariable(owner.items[QStringLiteral("f")], owner.items[QStringLiteral("g")]);
    EXPECT_EQ(provider->expression(), QStringLiteral("w * 2 + g(w)"));
    EXPECT_EQ(provider->argumentNames(), QStringList{QStringLiteral("w")});
    EXPECT_EQ(provider->valueForArgumentValues({Value(3.0)}).toDouble(), 10);
}

TEST(DLValueProviderFunction, CallsThatNeverEndStopWithNoValue)
{
    FakeDelegate owner;
    // Declared ahead of the closure, which captures it by reference: it is null until function()
    // returns, so again must not be called before that.
    std::shared_ptr<DLValueProviderFunction> provider;
    owner.context_.functions[QStringLiteral("again")] = {
        {KXTypeNumber}, KXTypeNumber, [&](const platform::ValueArray& a) { return provider->valueForArgumentValues(a); }};
    owner.addItem(QStringLiteral("again"));
    provider = function(QStringLiteral("again(n) + 1"), owner);
    LogCapture log;
    const Value v = provider->valueForArgumentValues({Value(1.0)});
    EXPECT_TRUE(log.lines.contains(QStringLiteral("ASSERT FAILED: User functions call each other too deeply")));
    // Stated as a negated comparison, so NaN passes as well as a small number.
    EXPECT_FALSE(v.toDouble() > 100); // the innermost call answered null; nothing crashed
    owner.context_.functions.clear(); // the closure refers to the provider
}

TEST(DLValueProviderFunction, SmallPieces)
{
    const struct {
        qsizetype count;
        const char* text;
    } counts[] = {{0, "no arguments"}, {1, "1 argument"}, {2, "2 arguments"}, {11, "11 arguments"}};
    for (const auto& c : counts)
        EXPECT_EQ(DLValueProviderFunction::stringNumberOfArguments(c.count), QString::fromLatin1(c.text));

    // One name and no types: the two lists must have the same length.
    EXPECT_THROW(DLValueProviderFunction::argumentsWithIdentifiers({QStringLiteral("a")}, {}),
                 platform::PreconditionFailure);

    const auto a = DLFunctionArgument::functionArgumentWithIdentifier(QStringLiteral("a"), std::vector<int>{2, 3});
    // Equality looks at the current type, the first in the list: {2, 3} equals a plain 2 and
    // differs from 3.
    EXPECT_TRUE(a->isEqual(*DLFunctionArgument::functionArgumentWithIdentifier(QStringLiteral("a"), 2)));
    EXPECT_FALSE(a->isEqual(*DLFunctionArgument::functionArgumentWithIdentifier(QStringLiteral("a"), 3)));
    EXPECT_EQ(a->description(), QStringLiteral("(a :  Number String)"));
    EXPECT_EQ(DLFunctionArgument::functionArgumentWithIdentifier(QStringLiteral("b"), std::vector<int>{})->type(),
              KXTypeNumber);

    // A type context answers types but no values.
    const auto context = DLFunctionEvaluationContext::typeEvaluationContextWithArguments({a}, nullptr);
    LogCapture log;
    EXPECT_EQ(context->typeForVariable(QStringLiteral("a")), KXTypeNumber);
    EXPECT_EQ(context->typeForVariable(QStringLiteral("z")), 0);
    EXPECT_TRUE(context->valueForVariable(QStringLiteral("a")).isNull());
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("valueForVariable called on type evaluation context")});
}

// The copy has the same arguments and result (3 * 4 = 12). After its body becomes 'b * a' the two
// differ, as equivalence respects operand order.
TEST(DLValueProviderFunction, CopiesKeepArgumentsAndAreEquivalent)
{
    FakeDelegate owner;
    const auto provider = function(QStringLiteral("a * b"), owner);
    const auto copy = std::dynamic_pointer_cast<DLValueProviderFunction>(provider->copyWithDelegate(&owner));
    ASSERT_TRUE(copy);
    EXPECT_EQ(describe(copy->arguments()), QStringLiteral("a:2 b:2"));
    EXPECT_EQ(copy->valueForArgumentValues({Value(3.0), Value(4.0)}).toDouble(), 12);
    EXPECT_TRUE(copy->isEquivalentTo(*provider));
    KXError error;
    ASSERT_TRUE(copy->setExpression(QStringLiteral("b * a"), {}, &error));
    EXPECT_FALSE(copy->isEquivalentTo(*provider));
}

// 'k +' breaks off after the operator, so no arguments are inferred and the stated k:2 remains.
// The factory still returns a provider, with the error set, no tree, and a null value when called.
TEST(DLValueProviderFunction, BodyThatDoesNotCompileLeavesGivenArgumentsAndNoBody)
{
    FakeDelegate owner;
    KXError error;
    const auto arguments = DLValueProviderFunction::argumentsWithIdentifiers({QStringLiteral("k")}, {KXTypeNumber});
    const auto provider =
        DLValueProviderFunction::providerWithFunctionArguments(arguments, QStringLiteral("k +"), &owner, &error);
    ASSERT_TRUE(provider);
    EXPECT_FALSE(error.message().isEmpty());
    EXPECT_EQ(describe(provider->arguments()), QStringLiteral("k:2"));
    EXPECT_FALSE(provider->expressionNode());
    EXPECT_TRUE(provider->valueForArgumentValues({Value(1.0)}).isNull());
    // Has to cope with the absent body; returning normally is the check.
    provider->update();
}

} // namespace
