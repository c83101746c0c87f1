/*
 * Checks the objects that supply a value, either a constant or the result of expression text,
 * against a fake owner. The owner lends variables and functions through context_, may refuse names
 * or a change of type, and records announcements in events and edits in undo. Text is compiled to
 * a tree and evaluated to a stored value, which stands until an update, a new limit or another
 * compile replaces it. Many tests therefore look at text, tree, value and events separately after
 * one action, since an edit may touch some of them and must leave the others alone.
 */
#include "FakeDelegate.h"
#include "model/providers/DLValueProvider.h"
#include "platform/KeyedArchiver.h"

#include <gtest/gtest.h>

using kxtest::FakeDelegate;
using kxtest::LogCapture;
using platform::Value;

namespace {

// For text that is expected to compile. The check is EXPECT_TRUE because the fatal ASSERT_ macros
// return without a value and cannot be used in a function that has a result.
std::shared_ptr<DLValueProviderExpression> expression(const QString& text, FakeDelegate& owner)
{
    KXError error;
    auto provider = DLValueProviderExpression::providerWithExpression(text, &owner, &error);
    EXPECT_TRUE(provider) << text.toStdString() << ": " << error.message().toStdString();
    return provider;
}

// Typed getters do not convert. The number 3 read as a bool gives 0, not 1, and logs one line. A
// setter of the wrong type also logs and keeps the old value, so the text stays "abcd" and the
// number stays 3.
TEST(DLValueProvider, TypedAccessThatDoesNotFitLogsAndAnswersNeutralValues)
{
    FakeDelegate owner;
    owner.addNumber(QStringLiteral("n"), 4);
    const auto number = DLValueProviderConstant::providerWithNumber(3, &owner);
    const auto text = expression(QStringLiteral("'abc' + 'd'"), owner);
    const auto sum = expression(QStringLiteral("n + 1"), owner);
    const auto base = std::make_shared<DLValueProvider>();
    const struct {
        const char* name;
        // Called in the loop and not while the table is built, so that what it logs falls into the
        // LogCapture of its own row.
        std::function<QString()> access; // the answer as text
        const char* answer;
        const char* log;                 // null: no log line
    } cases[] = {
        {"number as double", [&] { return QString::number(number->doubleValue()); }, "3", nullptr},
        {"number as string", [&] { return number->stringValue(); }, "Not a String",
         "Cannot get stringValue from this value provider"},
        {"number as colour", [&] { return number->colorValue()->className(); }, "DLNullItem",
         "Cannot get colorValue from this value provider"},
        {"number as bool", [&] { return QString::number(number->boolValue()); }, "0",
         "Cannot get boolValue from this value provider"},
        {"expression string", [&] { return text->stringValue(); }, "abcd", nullptr},
        {"expression number", [&] { return QString::number(sum->doubleValue()); }, "5", nullptr},
        {"expression as point", [&] { return QString::number(sum->pointValue().x); }, "0",
         "Cannot get pointValue from this value provider"},
        {"base type", [&] { return QString::number(base->type()); }, "0", "Cannot get type of this value provider"},
        {"base value", [&] { return QString::number(base->value().isNull()); }, "1",
         "Cannot get value from this value provider"},
        {"base used items", [&] { return QString::number(base->usedLibraryItems().size()); }, "0", nullptr},
        {"set string of expression",
         [&] {
             text->setStringValue(QStringLiteral("x"));
             return text->stringValue();
         },
         "abcd", "Cannot set stringValue of this value provider"},
        {"set bool of number",
         [&] {
             number->setBoolValue(true);
             return QString::number(number->doubleValue());
         },
         "3", "Cannot set boolValue of this value provider"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each row keeps earlier lines out. The whole list is compared below, so
        // one line too many fails as well, and a null log demands silence.
        LogCapture log;
        EXPECT_EQ(c.access(), QString::fromLatin1(c.answer));
        EXPECT_EQ(log.lines, c.log ? QStringList{QString::fromLatin1(c.log)} : QStringList());
    }
}

TEST(DLValueProvider, ConstantValueChangesAreAnnouncedAndUndoable)
{
    FakeDelegate owner;
    const auto provider = DLValueProviderConstant::providerWithPoint(platform::Point{1, 2}, &owner);
    // Closes the group the set-up may have left open, so that undo() below takes back the edit to
    // {5, 6} and not the creation as well.
    owner.undo.endAutomaticGrouping();
    owner.events.clear();
    provider->setPointValue(platform::Point{5, 6});
    // Just the value pair is announced here; a constant has no expression whose used items could
    // change.
    EXPECT_EQ(owner.events, (QStringList{QStringLiteral("willValue"), QStringLiteral("didValue")}));
    EXPECT_EQ(owner.undo.undoActionName(), QStringLiteral("Change Value"));
    owner.undo.undo();
    EXPECT_EQ(provider->pointValue(), (platform::Point{1, 2}));
    owner.undo.redo();
    EXPECT_EQ(provider->pointValue(), (platform::Point{5, 6}));
}

TEST(DLValueProvider, CompileAnnouncesUsedItemsThenValueAndUndoesAsOneStep)
{
    FakeDelegate owner;
    owner.addNumber(QStringLiteral("a"), 2);
    owner.addNumber(QStringLiteral("b"), 10);
    const auto provider = expression(QStringLiteral("a * 3"), owner);
    owner.undo.endAutomaticGrouping();
    // Kept to compare identity after undo: the same node object has to return, not an equal tree
    // parsed again from the old text.
    const KXNodePtr oldTree = provider->expressionNode();
    owner.events.clear();

    KXError error;
    ASSERT_TRUE(provider->setExpression(QStringLiteral("b + a"), {}, &error));
    // The order matters to an owner that tracks dependencies: the set of used items is settled
    // before the new value is announced.
    EXPECT_EQ(owner.events, (QStringList{QStringLiteral("willUsed"), QStringLiteral("didUsed"),
                                         QStringLiteral("willValue"), QStringLiteral("didValue")}));
    EXPECT_EQ(provider->doubleValue(), 12);
    EXPECT_EQ(provider->usedLibraryItems().size(), 2u);
    EXPECT_EQ(owner.undo.undoActionName(), QStringLiteral("Change Expression"));

    // A single undo() has to bring back text, tree and value together; 2 * 3 gives 6 again, and
    // redo() returns to 10 + 2.
    owner.undo.undo();
    EXPECT_EQ(provider->expression(), QStringLiteral("a * 3"));
    EXPECT_EQ(provider->expressionNode(), oldTree);
    EXPECT_EQ(provider->doubleValue(), 6);
    owner.undo.redo();
    EXPECT_EQ(provider->expression(), QStringLiteral("b + a"));
    EXPECT_EQ(provider->doubleValue(), 12);
}

// The positions show where each failure is found. "x +" is three units long, so the missing
// operand is reported at the end token, 4. A type conflict covers the whole expression, {0, 9}. A
// refused variable is reported at its first use, so y in "1 + y * y" gives 4 and not 8.
TEST(DLValueProvider, RejectedTextLeavesTheProviderAsItWas)
{
    const struct {
        const char* name;
        const char* text;
        bool maintainType;
        const char* refused;
        const char* message;
        platform::Range position;
    } cases[] = {
        {"incomplete", "x +", false, "", "Incomplete expression", {4, 1}},
        {"unknown variable", "x + nothing", false, "", "Unknown variable 'nothing'", {4, 7}},
        {"type kept while used", "'s' + 'x'", true, "",
         "This variable is already used somewhere as a Number, but it is now a String", {0, 9}},
        {"cycle", "1 + y * y", false, "y",
         "You cannot use variable 'y', because it would lead to a cyclical dependency between variables", {4, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDelegate owner;
        owner.addNumber(QStringLiteral("x"), 1);
        owner.addNumber(QStringLiteral("y"), 2);
        const auto provider = expression(QStringLiteral("x * 4"), owner);
        // Set after the provider exists, so that these restrictions bear on the second compile
        // alone and not on "x * 4".
        owner.maintainType = c.maintainType;
        owner.refused = QStringList{QString::fromLatin1(c.refused)};
        const KXNodePtr tree = provider->expressionNode();
        owner.events.clear();

        KXError error;
        EXPECT_FALSE(provider->setExpression(QString::fromLatin1(c.text), {}, &error));
        EXPECT_EQ(error.message(), QString::fromLatin1(c.message));
        EXPECT_EQ(error.position(), c.position);
        // Errors carry the object key of the provider as their source, which lets a reader of the
        // error tell which expression the range belongs to.
        EXPECT_EQ(error.source(), provider->objectKey());
        EXPECT_EQ(provider->expression(), QStringLiteral("x * 4"));
        EXPECT_EQ(provider->expressionNode(), tree);
        EXPECT_EQ(provider->type(), KXTypeNumber);
        EXPECT_EQ(provider->doubleValue(), 4);
        // Not even a "will" call may have been made, so every check that can refuse the text must
        // come before the first announcement.
        EXPECT_TRUE(owner.events.isEmpty());
    }
}

// The factory answers null instead of a provider without a tree, so callers must test the result;
// the reason is in the error.
TEST(DLValueProvider, NoProviderIsMadeForTextThatDoesNotCompile)
{
    FakeDelegate owner;
    KXError error;
    EXPECT_FALSE(DLValueProviderExpression::providerWithExpression(QStringLiteral("2 *"), &owner, &error));
    EXPECT_FALSE(error.message().isEmpty());
}

// maintainType is left alone here, and the number becomes a string. With maintainType set, the
// same kind of change is refused in the test above.
TEST(DLValueProvider, TypeMayChangeWhileTheOwnerIsNotUsed)
{
    FakeDelegate owner;
    const auto provider = expression(QStringLiteral("1 + 1"), owner);
    KXError error;
    EXPECT_TRUE(provider->setExpression(QStringLiteral("'a' + 'b'"), {}, &error));
    EXPECT_EQ(provider->type(), KXTypeString);
    EXPECT_EQ(provider->stringValue(), QStringLiteral("ab"));
}

TEST(DLValueProvider, EvaluatesThroughTheOwnersContext)
{
    FakeDelegate owner;
    owner.addNumber(QStringLiteral("w"), 30);
    // A name has to be known in two places: context_ holds its type and value for evaluation, and
    // addItem() makes it an item of the owner.
    owner.context_.variables[QStringLiteral("frame")] = {KXTypeRect, Value(platform::Rect(1, 2, 3, 4))};
    owner.addItem(QStringLiteral("frame"));
    owner.context_.variables[QStringLiteral("on")] = {KXTypeBoolean, Value(true)};
    owner.addItem(QStringLiteral("on"));
    // The entry lists the argument types, the result type and the code to run, so twice(w) + 1 is
    // 30 * 2 + 1 = 61.
    owner.context_.functions[QStringLiteral("twice")] = {
        {KXTypeNumber}, KXTypeNumber, [](const platform::ValueArray& a) { return Value(a.at(0).toDouble() * 2); }};
    owner.addItem(QStringLiteral("twice"));
    const struct {
        const char* text;
        int type;
        Value value;
    } cases[] = {
        {"w / 4", KXTypeNumber, Value(7.5)},
        {"twice(w) + 1", KXTypeNumber, Value(61.0)},
        {"frame.width + frame.x", KXTypeNumber, Value(4.0)},
        {"on ? 'yes' : 'no'", KXTypeString, Value(QStringLiteral("yes"))},
        {"makePoint(w, 2)", KXTypePoint, Value(platform::Point{30, 2})},
        {"w > 100", KXTypeBoolean, Value(false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto provider = expression(QString::fromLatin1(c.text), owner);
        EXPECT_EQ(provider->type(), c.type);
        EXPECT_TRUE(provider->value().isEqual(c.value));
    }

    // The owner calls update() when a dependency changes.
    const auto provider = expression(QStringLiteral("w * 2"), owner);
    // Changing the variable does not reach the provider by itself. The stored 30 * 2 = 60 is still
    // read until update() evaluates again and gives 10.
    owner.context_.variables[QStringLiteral("w")].value = Value(5.0);
    EXPECT_EQ(provider->doubleValue(), 60);
    provider->update();
    EXPECT_EQ(provider->doubleValue(), 10);

    // A limit applies at once to an expression, with the next value to a constant.
    provider->setLimit(DLLimit::limitWithMin(0, 4));
    EXPECT_EQ(provider->doubleValue(), 4);
    EXPECT_TRUE(provider->isBeingLimited());
    const auto constant = DLValueProviderConstant::providerWithNumber(9, &owner);
    constant->setLimit(DLLimit::limitWithMin(0, 4));
    EXPECT_EQ(constant->doubleValue(), 9);
    // Setting the same 9 again is enough for the limit to take hold, so the setter may not skip a
    // value because it is unchanged.
    constant->setDoubleValue(9);
    EXPECT_EQ(constant->doubleValue(), 4);

    // Detached (no context): nothing is evaluated.
    owner.attached = false;
    // Chosen so that an evaluation would show: 1 * 2 is 2, which is within the limit, so reading 4
    // below proves that the old value was kept.
    owner.context_.variables[QStringLiteral("w")].value = Value(1.0);
    provider->update();
    EXPECT_EQ(provider->doubleValue(), 4);
}

// Steps applied to a provider in order; the text after the last step.
struct Edit {
    // For Remove the target name is null. Replace also accepts null, and then acts like a removal.
    enum Kind { Rename, Remove, Replace } kind;
    const char* from;
    const char* to;
};

// Removing an item writes its current value into the text, with w = 5, h = 7 and f and g
// multiplying by 10. A function goes together with its arguments: in "f(1) + 1 + w" the four
// characters f(1) become 10, which moves w from 11 to 9. In "f(f(1)) + w" the inner call lies
// within the outer one, so the whole becomes 100 at once. Edits in a row need positions that
// follow the text, as when f(2) has first grown to longername(2).
TEST(DLValueProvider, TextFollowsRenamesRemovalsAndReplacements)
{
    const struct {
        const char* name;
        const char* text;
        std::vector<Edit> edits;
        const char* expected;
        double value;
    } cases[] = {
        {"rename every use", "w * 2 + w", {{Edit::Rename, "w", "width"}}, "width * 2 + width", 15},
        {"strings untouched", "w > 0 ? 'w' : 'no w'", {{Edit::Rename, "w", "width"}}, "width > 0 ? 'w' : 'no w'", 0},
        {"rename a function", "f(w) + f(1)", {{Edit::Rename, "f", "scaled"}}, "scaled(w) + scaled(1)", 60},
        {"remove a variable", "w * 2", {{Edit::Remove, "w", nullptr}}, "5 * 2", 10},
        {"remove a call, later uses still land", "f(1) + 1 + w", {{Edit::Remove, "f", nullptr}}, "10 + 1 + w", 16},
        {"remove a call nested in its own call", "f(f(1)) + w", {{Edit::Remove, "f", nullptr}}, "100 + w", 105},
        {"rename then remove the call", "f(2) + w",
         {{Edit::Rename, "f", "longername"}, {Edit::Remove, "longername", nullptr}}, "20 + w", 25},
        {"rename then remove a later variable", "f(w) + w",
         {{Edit::Rename, "f", "g"}, {Edit::Remove, "w", nullptr}}, "g(5) + 5", 55},
        {"replace", "w + w * 3", {{Edit::Replace, "w", "h"}}, "h + h * 3", 28},
        {"replace a function name", "f(w)", {{Edit::Replace, "f", "g"}}, "g(w)", 50},
        {"replace by none removes", "w + 1", {{Edit::Replace, "w", nullptr}}, "5 + 1", 6},
        {"unused item changes nothing", "w + 1", {{Edit::Remove, "h", nullptr}}, "w + 1", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDelegate owner;
        owner.addNumber(QStringLiteral("w"), 5);
        owner.addNumber(QStringLiteral("h"), 7);
        const auto times10 = [](const platform::ValueArray& a) { return Value(a.at(0).toDouble() * 10); };
        // Both functions compute the same, so replacing f by g changes the text but keeps the
        // value at 50.
        for (const char* f : {"f", "g"}) {
            owner.context_.functions[QString::fromLatin1(f)] = {{KXTypeNumber}, KXTypeNumber, times10};
            owner.addItem(QString::fromLatin1(f));
        }
        const auto provider = expression(QString::fromLatin1(c.text), owner);
        for (const Edit& e : c.edits) {
            const QString from = QString::fromLatin1(e.from);
            const QString to = QString::fromLatin1(e.to);
            switch (e.kind) {
            case Edit::Rename:
                // The provider is told while the item still has its old name. It changes its text
                // and nodes, and the owner's tables are brought in line afterwards, before the
                // next step or update() looks up the new name.
                provider->renameVariable(from, to);
                // The owner renames the item and its context follows.
                owner.items[to] = owner.items[from];
                owner.items[to]->setName(to);
                owner.items.erase(from);
                // The name may belong to a function or a variable, and each kind has its own table
                // in the context. Without the move, update() would look for the new name in vain.
                if (owner.context_.functions.count(from)) {
                    owner.context_.functions[to] = owner.context_.functions[from];
                    owner.context_.functions.erase(from);
                } else {
                    owner.context_.variables[to] = owner.context_.variables[from];
                    owner.context_.variables.erase(from);
                }
                break;
            case Edit::Remove: provider->removeVariable(owner.addItem(from)); break;
            case Edit::Replace:
                // Items are passed, not names. The null item in the "replace by none" row leads to
                // "5 + 1", the same text that removing w would give.
                provider->replaceVariable(owner.items[from], e.to ? owner.items[to] : nullptr);
                break;
            }
        }
        EXPECT_EQ(provider->expression(), QString::fromLatin1(c.expected));
        // Evaluates the edited tree against the current context, so the value below shows that
        // tree and text still agree and is not just the stored result of the first compile.
        provider->update();
        EXPECT_EQ(provider->value().toDouble(), c.value);
    }
}

TEST(DLValueProvider, RenameIsNotAnUndoStepAndKeepsTreeAndValue)
{
    FakeDelegate owner;
    owner.addNumber(QStringLiteral("w"), 5);
    const auto provider = expression(QStringLiteral("w * 2"), owner);
    // Groups are closed before the count is taken and again after the rename, so that a step the
    // rename had opened would be counted too.
    owner.undo.endAutomaticGrouping();
    const int steps = owner.undo.undoStepCount();
    const KXNodePtr tree = provider->expressionNode();
    owner.events.clear();
    provider->renameVariable(QStringLiteral("w"), QStringLiteral("width"));
    owner.undo.endAutomaticGrouping();
    EXPECT_EQ(provider->expression(), QStringLiteral("width * 2"));
    // The tree is the same object, but its variable node already has the new name: renaming edits
    // nodes in place and does not compile again, which is why no event is sent either.
    EXPECT_EQ(provider->expressionNode(), tree);
    EXPECT_EQ(tree->subnodeAtIndex(0)->name(), QStringLiteral("width"));
    EXPECT_EQ(owner.undo.undoStepCount(), steps);
    EXPECT_TRUE(owner.events.isEmpty());
    EXPECT_EQ(provider->doubleValue(), 10);
}

TEST(DLValueProvider, RemovalThatCannotCompileLeavesTheCurrentValue)
{
    FakeDelegate owner;
    owner.addNumber(QStringLiteral("x"), 5);
    owner.addNumber(QStringLiteral("y"), 7);
    const auto provider = expression(QStringLiteral("x + y"), owner);
    // y has since become part of a cycle: the rewritten "5 + y" is refused.
    owner.refused = QStringList{QStringLiteral("y")};
    // Removal normally writes the value of x and compiles the new text. As that fails here, the
    // whole expression is replaced by its last value, 5 + 7 = 12, as a literal, and no item
    // remains in use, not even y.
    provider->removeVariable(owner.items[QStringLiteral("x")]);
    EXPECT_EQ(provider->expression(), QStringLiteral("12"));
    EXPECT_TRUE(provider->usedLibraryItems().isEmpty());
    EXPECT_EQ(provider->doubleValue(), 12);
}

TEST(DLValueProvider, CopiesCarryLimitTextTreeTypeAndValue)
{
    FakeDelegate owner;
    owner.addNumber(QStringLiteral("w"), 5);
    const auto provider = expression(QStringLiteral("w * 3"), owner);
    // Makes the stored value 10, since 5 * 3 = 15 is above the maximum. The copy has to bring both
    // the limit and the limited value along.
    provider->setLimit(DLLimit::limitWithMin(0, 10));
    ASSERT_TRUE(provider->isBeingLimited());

    FakeDelegate other;
    // The same name has another value for the second owner, which tells a copied value (10) from
    // one evaluated again (2 * 3 = 6).
    other.addNumber(QStringLiteral("w"), 2);
    // The copy comes back as the base type; the cast also proves that the kind of provider was
    // kept, and gives access to the expression and its tree.
    const auto copy = std::dynamic_pointer_cast<DLValueProviderExpression>(provider->copyWithDelegate(&other));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->delegate(), &other);
    EXPECT_EQ(copy->expression(), QStringLiteral("w * 3"));
    EXPECT_TRUE(copy->expressionNode()->isEquivalentTo(*provider->expressionNode()));
    EXPECT_EQ(copy->type(), KXTypeNumber);
    EXPECT_TRUE(copy->isBeingLimited());
    EXPECT_TRUE(copy->limit()->isEqual(*provider->limit()));
    // The tree's nodes name the copy as the owner of their text.
    copy->expressionNode()->applyToEach([&](KXNode& n) { EXPECT_EQ(n.source(), copy->objectKey()); });
    // The decoded value stands until the owner asks for an update.
    EXPECT_EQ(copy->doubleValue(), 10);
    // Compared before update(), while the copy still has the value of its source.
    EXPECT_TRUE(copy->isEquivalentTo(*provider));
    copy->update();
    EXPECT_EQ(copy->doubleValue(), 6);

    const auto constant = DLValueProviderConstant::providerWithRect(platform::Rect(1, 2, 3, 4), &owner);
    const auto constantCopy = constant->copyWithDelegate(&other);
    ASSERT_TRUE(constantCopy);
    EXPECT_EQ(constantCopy->rectValue(), platform::Rect(1, 2, 3, 4));
    EXPECT_TRUE(constantCopy->isEquivalentTo(*constant));
}

TEST(DLValueProvider, ArchiveWithATooDeepTreeIsRefused)
{
    // A chain of negations around one number, each adding a level, goes past the maximum depth
    // whatever that constant is set to.
    auto node = KXNode::nodeWithTag(KXTagReal, Value(1.0));
    for (int i = 0; i < KXNode::kMaximumDepth + 5; ++i)
        node = KXNode::nodeWithTag(KXTagNegation, Value(), {node});
    auto provider = std::make_shared<DLValueProviderExpression>();
    // Puts the tree in directly, without any text, so that a tree this deep can reach the archive
    // at all.
    provider->setExpressionNode(node);
    QString error;
    // Writing does not enforce the depth; the limit is applied on reading, where the result is
    // null and the error is filled.
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(provider, &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    EXPECT_FALSE(platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("DLValueProvider"), data, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Expressions are compared by tree, so "w+1" equals "w + 1" despite the spaces, while "6" differs
// from "w+1" although both give 6. The kind of provider counts too: an expression "6" is not
// equivalent to the constant 6.
TEST(DLValueProvider, Equivalence)
{
    FakeDelegate owner;
    owner.addNumber(QStringLiteral("w"), 5);
    const auto number = [&](double v) { return DLValueProviderConstant::providerWithNumber(v, &owner); };
    // Two constants without a value do not count as equivalent, even with the same type, so a
    // caller cannot take this for a plain comparison of fields.
    const auto noValue = DLValueProviderConstant::providerWithType(KXTypeNumber, Value(), &owner);
    const struct {
        const char* name;
        DLValueProviderPtr a;
        DLValueProviderPtr b;
        bool equivalent;
    } cases[] = {
        {"equal numbers", number(2), number(2), true},
        {"different numbers", number(2), number(3), false},
        {"number and bool", number(1), DLValueProviderConstant::providerWithBool(true, &owner), false},
        {"absent values", noValue, DLValueProviderConstant::providerWithType(KXTypeNumber, Value(), &owner), false},
        {"same expression", expression(QStringLiteral("w+1"), owner), expression(QStringLiteral("w + 1"), owner), true},
        {"same value, other tree", expression(QStringLiteral("w+1"), owner), expression(QStringLiteral("6"), owner),
         false},
        {"expression and constant", expression(QStringLiteral("6"), owner), number(6), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a->isEquivalentTo(*c.b), c.equivalent);
    }
}

TEST(DLValueProvider, NodesSortByTheirStartInPreOrderForTies)
{
    FakeDelegate owner;
    owner.addNumber(QStringLiteral("w"), 5);
    // An operator node has the position of its sign, not of its first operand. The product is the
    // root of the tree, yet it comes fifth, at 10, after the call, its name and both arguments.
    // Tags are written as plain numbers, so renumbering them changes the expected text.
    const auto provider = expression(QStringLiteral("max(w, 2) * -w"), owner);
    QStringList order;
    for (const auto& n : provider->allExpressionNodesSortedByLocation())
        order << QStringLiteral("%1@%2").arg(n->nodeTag()).arg(n->position().location);
    // The call and its name both start at 0: the call comes first (pre-order).
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("2@0 4@0 0@4 10@7 32@10 35@12 0@13"));
}

} // namespace

namespace {

// Trees read from a damaged archive are not checked again; evaluating them
// must not crash.
TEST(DLValueProvider, MalformedDecodedTreesEvaluateWithoutCrashing)
{
    FakeDelegate owner;
    owner.addNumber(QStringLiteral("w"), 5);
    // Every tag is combined with every child count below, 21 * 3 = 63 trees, and each node has a
    // null value: a variable without a name, a real without a number.
    const int tags[] = {KXTagVariable, KXTagFunctionCall, KXTagConditional, KXTagFunctionName, KXTagConstant, KXTagReal,
                        KXTagString,   KXTagPlus,         KXTagMinus,       KXTagDivide,       KXTagNegation, KXTagEqual,
                        KXTagLess,     KXTagAnd,          KXTagNot,         KXTagOrigin,       KXTagX,        KXTagWidth,
                        KXTagLength,   99,                -1};
    for (const int tag : tags) {
        // For an operator with two operands, 0 and 1 are too few and 3 too many. The children are
        // strings, so arithmetic also meets operands of the wrong type.
        for (const int children : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << "tag " << tag << ", " << children << " subnodes");
            std::vector<KXNodePtr> subnodes;
            for (int i = 0; i < children; ++i)
                subnodes.push_back(KXNode::nodeWithTag(KXTagString, Value(QStringLiteral("s"))));
            auto damaged = std::make_shared<DLValueProviderExpression>();
            damaged->setExpressionNode(KXNode::nodeWithTag(tag, Value(), subnodes));
            // Copying gives the tree an owner whose context can evaluate it. In contrast to a tree
            // that is too deep, one with a wrong shape is accepted here, so evaluation has to cope
            // with it.
            const auto copy = damaged->copyWithDelegate(&owner);
            ASSERT_TRUE(copy);
            // No value is checked, as there is no right answer. An evaluation may finish or raise
            // a PreconditionFailure; another exception would leave the test body and fail it.
            try {
                copy->update();
            } catch (const platform::PreconditionFailure&) {
                // A broken precondition is caught at the command boundary.
            }
        }
    }
}

} // namespace
