/*
 * Exercises the variables of a document's library: how expressions and functions are compiled,
 * refused, recalculated and rewritten when the items they name change. Tests add variables by kind
 * and write texts into them through the fixture, which closes the undo group after each step, so a
 * later undo takes back exactly one. Values then flow from a changed variable to the expressions
 * that use it. Many expected results rest on the starting values of the kinds, such as 123 for a
 * number and 3 for an expression.
 */
#include "AppTestSupport.h"
#include "model/providers/DLValueProviderFunction.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "support/TestSupport.h"

using platform::Value;

namespace {

// Holds a new document for each test. Variables are added through its library, so names, notices
// and undo go through the document itself.
class LibraryVariables : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
    }

    std::shared_ptr<DLVariable> add(const QString& name, int kind)
    {
        auto variable = document->library()->addVariableWithName(name, kind);
        document->undoManager().endAutomaticGrouping();
        return variable;
    }
    // An expression or function variable with the text compiled; the error
    // message, empty on success.
    QString write(const std::shared_ptr<DLVariable>& variable, const QString& text)
    {
        // Function variables pass this cast as well, because their provider is a kind of
        // expression provider. A variable with a constant provider must not be given to this
        // helper.
        auto* provider = dynamic_cast<DLValueProviderExpression*>(variable->valueProvider().get());
        KXError error;
        provider->setExpression(text, {}, &error);
        document->undoManager().endAutomaticGrouping();
        return error.message();
    }
    // The text as the provider holds it now, which may differ from what was written, since renames
    // and removals rewrite it.
    static QString text(const std::shared_ptr<DLVariable>& variable)
    {
        return static_cast<DLValueProviderExpression&>(*variable->valueProvider()).expression();
    }

    std::shared_ptr<DLDocument> document;
};

TEST_F(LibraryVariables, UserFunctionsAreCalledFromOtherExpressions)
{
    const auto scale = add(QStringLiteral("scale"), DLVariable::KindFunction);
    // A new function starts with two placeholder arguments until a body is written.
    EXPECT_EQ(scale->additionalIdentifiers(), (QStringList{QStringLiteral("arg1"), QStringLiteral("arg2")}));
    ASSERT_EQ(write(scale, QStringLiteral("factor * size")), QString());
    // The arguments come from the names used in the body: "factor * size" gives two, and
    // multiplying makes both numbers.
    EXPECT_EQ(scale->argumentTypes(), (std::vector<int>{KXTypeNumber, KXTypeNumber}));

    const auto area = add(QStringLiteral("area"), DLVariable::KindExpression);
    ChangeRecorder recorder(document);
    ASSERT_EQ(write(area, QStringLiteral("scale(3, 4) + 1")), QString());
    // 3 * 4 + 1 is 13; with the new body below the call gives 24 and the sum 25.
    EXPECT_EQ(area->value().toDouble(), 13);
    ASSERT_GE(recorder.count(), 1);
    EXPECT_TRUE(recorder.last()->libraryItemsWithChangedValue().contains(area.get()));
    EXPECT_TRUE(area->usedLibraryItems().contains(scale.get()));

    // A new body that keeps the signature reaches every caller.
    ASSERT_EQ(write(scale, QStringLiteral("factor * size * 2")), QString());
    EXPECT_EQ(area->value().toDouble(), 25);

    // While called, the function keeps its signature and return type.
    EXPECT_EQ(write(scale, QStringLiteral("factor * size * depth")),
              QStringLiteral("This function now has 3 arguments, but it is already used in some expressions with 2 "
                             "arguments."));
    EXPECT_EQ(write(scale, QStringLiteral("factor > size")),
              QStringLiteral("This function is already used by some expressions where it must return a Number. It "
                             "now returns a Boolean."));
    // A refused text changes nothing: the function still holds the last body that was accepted.
    EXPECT_EQ(text(scale), QStringLiteral("factor * size * 2"));

    // Once nothing calls it, any body is accepted.
    ASSERT_EQ(write(area, QStringLiteral("7")), QString());
    EXPECT_EQ(write(scale, QStringLiteral("factor * size * depth")), QString());
    EXPECT_EQ(scale->argumentTypes().size(), 3u);
}

TEST_F(LibraryVariables, UsedVariablesKeepTheirTypeAndCyclesAreRefused)
{
    const auto a = add(QStringLiteral("a"), DLVariable::KindExpression);
    const auto b = add(QStringLiteral("b"), DLVariable::KindExpression);
    ASSERT_EQ(write(b, QStringLiteral("a * 2")), QString());
    // A new expression variable has the value 3, so twice that is 6.
    EXPECT_EQ(b->value().toDouble(), 6);
    // The type is fixed by use: b multiplies a, so a has to stay a number.
    EXPECT_EQ(write(a, QStringLiteral("'text'")),
              QStringLiteral("This variable is already used somewhere as a Number, but it is now a String"));
    // b already uses a, so using b here would close a loop. The message names the variable that
    // closes it.
    EXPECT_EQ(write(a, QStringLiteral("1 + b")),
              QStringLiteral("You cannot use variable 'b', because it would lead to a cyclical dependency between "
                             "variables"));
    EXPECT_EQ(write(a, QStringLiteral("a")),
              QStringLiteral("You cannot use variable 'a', because it would lead to a cyclical dependency between "
                             "variables"));
    ASSERT_EQ(write(a, QStringLiteral("10")), QString());
    // A valid text is still taken after three refusals, and the new value of 10 reaches b.
    EXPECT_EQ(b->value().toDouble(), 20);
}

TEST_F(LibraryVariables, RenamesAndRemovalsReachEveryExpression)
{
    const auto width = add(QStringLiteral("width"), DLVariable::KindNumber);
    const auto scale = add(QStringLiteral("scale"), DLVariable::KindFunction);
    ASSERT_EQ(write(scale, QStringLiteral("p * q")), QString());
    const auto total = add(QStringLiteral("total"), DLVariable::KindExpression);
    ASSERT_EQ(write(total, QStringLiteral("scale(2, 3) + width")), QString());
    // 2 * 3 is 6, and a new number variable starts at 123, which makes 129.
    EXPECT_EQ(total->value().toDouble(), 129);

    width->setName(QStringLiteral("span"));
    scale->setName(QStringLiteral("multiply"));
    document->undoManager().endAutomaticGrouping();  // renames are undo steps of their own
    EXPECT_EQ(text(total), QStringLiteral("multiply(2, 3) + span"));
    // Evaluates the rewritten text afresh, since the value alone could still be the one from
    // before the renames.
    total->update();
    EXPECT_EQ(total->value().toDouble(), 129);

    document->library()->removeLibraryItem(scale);
    document->undoManager().endAutomaticGrouping();
    // The call is replaced by its result, as no function is left to call: multiply(2, 3) becomes
    // 6.
    EXPECT_EQ(text(total), QStringLiteral("6 + span"));
    EXPECT_FALSE(document->library()->hasFunction(QStringLiteral("multiply")));

    document->library()->removeLibraryItem(width);
    document->undoManager().endAutomaticGrouping();
    // The removed variable leaves its value of 123 in the text, so the sum stays 129 and depends
    // on nothing any more.
    EXPECT_EQ(text(total), QStringLiteral("6 + 123"));
    EXPECT_TRUE(total->usedLibraryItems().isEmpty());

    // The removals are undone in reverse: first the variable comes back as "span", then the
    // function with its call.
    document->undoManager().undo();
    EXPECT_EQ(text(total), QStringLiteral("6 + span"));
    EXPECT_EQ(document->library()->itemWithIdentifier(QStringLiteral("span")), width);
    document->undoManager().undo();
    EXPECT_EQ(text(total), QStringLiteral("multiply(2, 3) + span"));
    EXPECT_EQ(total->value().toDouble(), 129);
    document->undoManager().redo();
    EXPECT_EQ(text(total), QStringLiteral("6 + span"));
    // The redo removed just the function again, so "span" and "total" are left.
    EXPECT_EQ(document->library()->variables().size(), 2u);
}

TEST_F(LibraryVariables, ProviderChangesAreUndoableAndNeverToNoProvider)
{
    const auto n = add(QStringLiteral("n"), DLVariable::KindNumber);
    const auto twice = add(QStringLiteral("twice"), DLVariable::KindExpression);
    ASSERT_EQ(write(twice, QStringLiteral("n * 2")), QString());
    const auto constant = n->valueProvider();

    // Set on the provider and not on the variable, to show that the provider passes the change on
    // to the variable and its dependants.
    constant->setDoubleValue(4);
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(twice->value().toDouble(), 8);
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Value"));

    KXError error;
    // The provider is made without a delegate, and setKind has to bind it to the variable.
    // Otherwise later changes in it would reach nobody.
    n->setKind(DLVariable::KindExpression,
               DLValueProviderExpression::providerWithExpression(QStringLiteral("10 + 1"), nullptr, &error));
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(n->kind(), DLVariable::KindExpression);
    EXPECT_EQ(n->valueProvider()->delegate(), n.get());
    n->update();
    EXPECT_EQ(twice->value().toDouble(), 22);

    // A text that does not compile makes no provider, and no provider is never bound.
    {
        // The broken text below is expected to log, so the log is silenced for that call and the
        // old handler put back right after.
        platform::LogHandler previous = platform::setLogHandler([](const QString&) {});
        n->setKind(DLVariable::KindExpression,
                   DLValueProviderExpression::providerWithExpression(QStringLiteral("10 +"), n.get(), &error));
        platform::setLogHandler(previous);
    }
    EXPECT_TRUE(n->valueProvider());
    // The variable still has its earlier result, 10 + 1.
    EXPECT_EQ(n->value().toDouble(), 11);

    document->undoManager().undo();
    EXPECT_EQ(document->undoManager().redoActionName(), QStringLiteral("Change Variable Kind"));
    EXPECT_EQ(n->kind(), DLVariable::KindNumber);
    // Undo puts back the same provider object with its value of 4, not a new one made from the
    // value.
    EXPECT_EQ(n->valueProvider(), constant);
    EXPECT_EQ(twice->value().toDouble(), 8);
    document->undoManager().undo();
    // The second undo takes back the change to 4, so n is 123 again and its double 246.
    EXPECT_EQ(n->value().toDouble(), 123);
    EXPECT_EQ(twice->value().toDouble(), 246);
}

TEST_F(LibraryVariables, LibraryAnswersForItsItemsAsAContext)
{
    DLLibrary& library = *document->library();
    const auto red = library.addColorWithName(QStringLiteral("Red Fill"), platform::Color::redColor());
    library.addShadowWithName(QStringLiteral("Glow"), red, 3, -3, 5, 1);
    const auto text = add(QStringLiteral("title"), DLVariable::KindText);
    // A null in the last column means that no suggestion is expected. Names that are not exact
    // identifiers have type 0, even where a close one exists.
    const struct {
        const char* name;
        int type;
        bool has;
        const char* closest;
    } cases[] = {
        {"redFill", KXTypeColor, true, "redFill"},
        {"glow", KXTypeShadow, true, "glow"},
        {"title", KXTypeString, true, "title"},
        {"Red Fill", 0, false, "redFill"},   // its identifier form
        {"tit", 0, false, "title"},          // a prefix of an identifier
        {"titleText", 0, false, "title"},    // an identifier is a prefix of it
        {"blue", 0, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(library.typeForVariable(name), c.type);
        EXPECT_EQ(library.hasVariable(name), c.has);
        EXPECT_EQ(library.closestAvailableIdentifierForIdentifier(name),
                  c.closest ? QString::fromLatin1(c.closest) : QString());
    }
    // A variable stands for its value, any other item for itself.
    EXPECT_EQ(library.valueForVariable(QStringLiteral("title")).toString(), QStringLiteral("Hello, World!"));
    EXPECT_EQ(library.valueForVariable(QStringLiteral("redFill")).toObject(), red);
    // Asking for the referenced object gives the variable itself, where asking for its value gives
    // its text.
    EXPECT_EQ(library.objectReferencedByVariable(QStringLiteral("title")), text);
    EXPECT_TRUE(library.valueForVariable(QStringLiteral("nothing")).isNull());
    EXPECT_FALSE(library.hasFunction(QStringLiteral("title")));
    EXPECT_EQ(library.typeForFunction(QStringLiteral("title")), 0);
}

TEST_F(LibraryVariables, DefaultProvidersByKind)
{
    // Lists the type and starting value of each kind. A function has a type but no value until it
    // is called with arguments, and the unknown kind 9 has neither.
    const struct {
        int kind;
        int type;
        Value value;
    } cases[] = {
        {DLVariable::KindNumber, KXTypeNumber, Value(123.0)},
        {DLVariable::KindPercent, KXTypeNumber, Value(50.0)},
        {DLVariable::KindFraction, KXTypeNumber, Value(0.5)},
        {DLVariable::KindAngle, KXTypeNumber, Value(90.0)},
        {DLVariable::KindText, KXTypeString, Value(QStringLiteral("Hello, World!"))},
        {DLVariable::KindCondition, KXTypeBoolean, Value(true)},
        {DLVariable::KindPoint, KXTypePoint, Value(platform::Point{10, 20})},
        {DLVariable::KindSize, KXTypeSize, Value(platform::Size{30, 40})},
        {DLVariable::KindRectangle, KXTypeRect, Value(platform::Rect(10, 20, 30, 40))},
        {DLVariable::KindExpression, KXTypeNumber, Value(3.0)},
        {DLVariable::KindFunction, KXTypeNumber, Value()},
        {9, 0, Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto variable = add(QStringLiteral("v"), c.kind);
        EXPECT_EQ(variable->type(), c.type);
        // A missing value on both sides also counts as a match, which the second half of the
        // condition covers.
        EXPECT_TRUE(variable->value().isEqual(c.value) || (c.value.isNull() && variable->value().isNull()));
    }
}

TEST_F(LibraryVariables, VariablesArchiveWithTheirProvider)
{
    const auto scale = add(QStringLiteral("scale"), DLVariable::KindFunction);
    ASSERT_EQ(write(scale, QStringLiteral("x * 3")), QString());
    QString error;
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(scale, &error);
    const auto back = std::dynamic_pointer_cast<DLVariable>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("DLVariable"), data, &error));
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->kind(), DLVariable::KindFunction);
    // The delegate is tied again while reading, and it has to be the decoded variable and not the
    // archived one.
    EXPECT_EQ(back->valueProvider()->delegate(), back.get());
    // The compiled body is usable at once after reading: 2 * 3 is 6.
    EXPECT_EQ(back->valueForArguments({Value(2.0)}).toDouble(), 6);
    EXPECT_TRUE(back->valueProvider()->isEquivalentTo(*scale->valueProvider()));
    // Argument types exist for functions alone; asking a number variable for them breaks a
    // precondition.
    EXPECT_THROW(add(QStringLiteral("n"), DLVariable::KindNumber)->argumentTypes(), platform::PreconditionFailure);
}

} // namespace

namespace {

TEST_F(LibraryVariables, StandInsForRemovedItemsAnswerTheAlertItems)
{
    DLLibrary& library = *document->library();
    EXPECT_EQ(library.valueForConstant(QStringLiteral("MISSING_COLOR")).toObject(), library.alertColor());
    EXPECT_EQ(library.valueForConstant(QStringLiteral("MISSING_GRADIENT")).toObject(), library.alertGradient());
    EXPECT_EQ(library.valueForConstant(QStringLiteral("MISSING_SHADOW")).toObject(), library.alertShadow());
    EXPECT_EQ(library.valueForConstant(QStringLiteral("MISSING_IMAGE")).toObject(), library.alertImage());
    // An unknown constant throws, while an unknown variable name merely gives a null value.
    EXPECT_THROW(library.valueForConstant(QStringLiteral("NO_SUCH_CONSTANT")), platform::PreconditionFailure);
}

} // namespace

namespace {

// The kind picks the first usage: constants start as parameters, functions as local.
TEST_F(LibraryVariables, NewVariablesTakeTheirKindsUsage)
{
    const auto percent = add(QStringLiteral("p"), DLVariable::KindPercent);
    EXPECT_EQ(percent->usage(), DLLibraryItem::UsageParameter);
    EXPECT_EQ(percent->doubleValue(), 50);
    const auto scale = add(QStringLiteral("scale"), DLVariable::KindFunction);
    EXPECT_EQ(scale->usage(), DLLibraryItem::UsageLocal);
    EXPECT_EQ(scale->displayName(), QStringLiteral("scale (arg1, arg2)"));
    EXPECT_EQ(percent->displayName(), QStringLiteral("p"));
    scale->setKind(DLVariable::KindNumber);
    EXPECT_EQ(scale->usage(), DLLibraryItem::UsageLocal) << "leaving a function keeps the usage";
    // A function has no value of its own to carry over, so the number starts at its default of
    // 123.
    EXPECT_EQ(scale->doubleValue(), 123);
}

TEST_F(LibraryVariables, KindChangesConvertTheValue)
{
    // Values are brought into the range of the new kind: 400 becomes 360 as an angle and 1 as a
    // fraction, and -5 becomes 0 as a percentage. A point cannot be turned into a number, so that
    // case falls back to the default 123.
    const struct {
        const char* expression;
        int kind;
        Value expected;
    } cases[] = {
        {"400", DLVariable::KindAngle, Value(360.0)},
        {"400", DLVariable::KindFraction, Value(1.0)},
        {"-5", DLVariable::KindPercent, Value(0.0)},
        {"7", DLVariable::KindNumber, Value(7.0)},
        {"makePoint(3, 4)", DLVariable::KindPoint, Value(platform::Point{3, 4})},
        {"makePoint(3, 4)", DLVariable::KindNumber, Value(123.0)},
        {"'words'", DLVariable::KindText, Value(QStringLiteral("words"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " to kind " + std::to_string(c.kind));
        const auto variable = add(QStringLiteral("v"), DLVariable::KindExpression);
        ASSERT_EQ(write(variable, QString::fromLatin1(c.expression)), QString());
        variable->setKind(c.kind);
        EXPECT_EQ(variable->kind(), c.kind);
        EXPECT_EQ(variable->usage(), DLLibraryItem::UsageParameter);
        EXPECT_TRUE(variable->value().isEqual(c.expected)) << variable->value().toString().toStdString();
        // Leaving an expression freezes its result in a constant provider, so the variable no
        // longer depends on other items.
        EXPECT_TRUE(dynamic_cast<DLValueProviderConstant*>(variable->valueProvider().get()));
    }
}

TEST_F(LibraryVariables, AConstantBecomesAnExpressionOfItsValueAndUndoes)
{
    const auto n = add(QStringLiteral("n"), DLVariable::KindNumber);
    n->setDoubleValue(7);
    document->undoManager().endAutomaticGrouping();
    const auto constant = n->valueProvider();
    n->setKind(DLVariable::KindExpression);
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(n->kind(), DLVariable::KindExpression);
    // The value is printed as the new expression's text, so the switch of kind does not change
    // what users of the variable see.
    EXPECT_EQ(text(n), QStringLiteral("7"));
    EXPECT_EQ(n->doubleValue(), 7);
    // An expression is not meant to be set from outside like a parameter, so the usage changes
    // with the kind, and the undo has to restore it as well.
    EXPECT_EQ(n->usage(), DLLibraryItem::UsageLocal);
    document->undoManager().undo();
    EXPECT_EQ(n->kind(), DLVariable::KindNumber);
    EXPECT_EQ(n->valueProvider(), constant);
    EXPECT_EQ(n->doubleValue(), 7);
    EXPECT_EQ(n->usage(), DLLibraryItem::UsageParameter);

    // The same kind again resets the value to the kind's default.
    n->setKind(DLVariable::KindNumber);
    EXPECT_EQ(n->doubleValue(), 123);
}

TEST_F(LibraryVariables, ATextThatPrintsUnreadablyStillGetsAnExpression)
{
    const auto t = add(QStringLiteral("t"), DLVariable::KindText);
    // Texts are written between apostrophes in an expression, so an apostrophe inside the value
    // ends the printed text too early and it does not compile.
    t->setStringValue(QStringLiteral("it's"));
    testsupport::LogCapture log;
    t->setKind(DLVariable::KindExpression);
    EXPECT_EQ(t->kind(), DLVariable::KindExpression);
    // Even then the variable must not be left without a provider, which the other methods rely on.
    ASSERT_TRUE(t->valueProvider());
    EXPECT_TRUE(dynamic_cast<DLValueProviderExpression*>(t->valueProvider().get()));
}

TEST_F(LibraryVariables, ACycleIsRefusedWithTheOffendingVariable)
{
    const auto a = add(QStringLiteral("a"), DLVariable::KindExpression);
    const auto b = add(QStringLiteral("b"), DLVariable::KindExpression);
    ASSERT_EQ(write(b, QStringLiteral("a + 1")), QString());
    // The set holds the items the provider would use. b depends on a, so a provider of a that uses
    // b would close a loop.
    DLLibraryItemSet uses;
    uses.insert(b);
    std::shared_ptr<DLLibraryItem> bad;
    EXPECT_FALSE(a->canProvider(*a->valueProvider(), uses, &bad));
    // The item that causes the refusal is handed back, so a message can name it.
    EXPECT_EQ(bad, b);
    DLLibraryItemSet fine;
    fine.insert(a);
    // The other direction is fine: a uses nothing here, so b may go on using it.
    EXPECT_TRUE(b->canProvider(*b->valueProvider(), fine, &bad));
}

TEST_F(LibraryVariables, AnItemValuedVariableShowsTheItemsThumbnail)
{
    const auto red = document->library()->addColorWithName(QStringLiteral("Red"), platform::Color::redColor());
    const auto v = add(QStringLiteral("v"), DLVariable::KindExpression);
    ASSERT_EQ(write(v, QStringLiteral("red")), QString());
    // The value is the colour item itself, and the variable passes on that item's thumbnail, the
    // same object and not a copy.
    EXPECT_EQ(v->thumbnail(), red->thumbnail());
    ASSERT_EQ(write(v, QStringLiteral("3")), QString());
    // A number has no picture to borrow, so the variable has to fall back to its own and forget
    // the colour's.
    const auto picture = v->thumbnail();
    ASSERT_TRUE(picture);
    EXPECT_NE(picture, red->thumbnail());
    EXPECT_EQ(v->thumbnail(), picture) << "the default picture is cached";
}

} // namespace
