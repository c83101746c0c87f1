// Symbol instances compiled: the placement without a stretch at the
// provider's own size, a framed provider never stretched but handed its
// frame, the SymbolDraw operands of a provider without parameters, and each
// parameter kind's value (rounding, bindings per component, unusable kinds).

#include "QBXGraphicCompilerTestSupport.h"

#include "model/document/DLDesk.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLSymbolParameter.h"
#include "support/TestSupport.h"

namespace {

using C = QBXCompiler;

// In these tests the whole document is set up before compiler() is called: a provider canvas on
// the selected desk, then a symbol that points at it by provider ID. The symbol's bytecode is then
// compared with fragments built by hand.
class QBXSymbolCompile : public QBXGraphicCompilerFixture {
protected:
    // The canvas is 40 by 30 with its origin at zero, so a test that wants an origin translation
    // has to move the origin itself. The default is an unflipped provider, which compiles to No as
    // SymbolDraw's flip operand.
    std::shared_ptr<DLCanvas> provider(const QString& name, bool flipped = false)
    {
        auto desk = document->selectedDesk();
        auto p = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(p);
        p->setName(name);
        p->setIsFlipped(flipped);
        p->setOrigin({0, 0});
        p->setBounds(platform::Rect(0, 0, 40, 30));
        return p;
    }

    // The default size equals the provider's, so both stretch factors are 1 unless a test passes
    // another size. The position (5, 5) is not zero, and the drawing has to take it from the
    // symbol's rectangle.
    std::shared_ptr<DLSymbol> instance(const std::shared_ptr<DLCanvas>& of, double width = 40, double height = 30)
    {
        auto symbol = add<DLSymbol>(QStringLiteral("s"), 5, 5, width, height);
        symbol->setSymbolProviderID(of->symbolProviderID());
        return symbol;
    }

    // A parameter variable of the kind, used by a shape of the provider.
    std::shared_ptr<DLVariable> parameter(const std::shared_ptr<DLCanvas>& of, const QString& name, int kind,
                                          const QString& attribute)
    {
        // The variable belongs to the library, not to the canvas, and its usage is what marks it
        // as a parameter. The shape is put into the provider's root group before it takes the
        // variable for the given attribute.
        auto v = library->addVariableWithName(name, kind);
        v->setUsage(DLLibraryItem::UsageParameter);
        auto shape = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(of);
        of->rootGroup()->addGraphic(shape);
        shape->useVariable(v, attribute);
        return v;
    }

    // Compiles the symbol alone, through the visitor the compiler has for it. Pass the same
    // compiler that supplies the ids of the expected fragment, since the two are compared with its
    // ids as operands.
    QBXBytecodePtr drawing(QBXCompiler& code, const std::shared_ptr<DLSymbol>& symbol)
    {
        return visitorOf<QBXCompiler_Symbol>(code, *symbol).drawingOfGraphic(symbol, code);
    }

    // The leading space lets a test search for a whole name with a space on both sides, and still
    // find it when it is the first instruction. Without the spaces a search could also match part
    // of a longer name.
    static QString spaced(const QBXBytecodePtr& fragment) { return QLatin1Char(' ') + instructionNames(fragment); }
};

TEST_F(QBXSymbolCompile, AnInstanceAtItsProvidersSizeIsPlacedWithoutStretchAndScaleOne)
{
    auto p = provider(QStringLiteral("Badge"));
    auto symbol = instance(p);
    auto code = compiler();
    const auto draw = drawing(*code, symbol);
    // The symbol's rectangle is a variable of the program named after the symbol's identifier plus
    // "Rect". Its id is the operand of the instructions that read it.
    const auto rect = code->idOf(symbol->identifier() + QStringLiteral("Rect"));
    // The context is saved, clipped to the rectangle and moved to its corner, and restored at the
    // end. Between these come SymbolDraw's operands in order: the provider's flip (No), the scale
    // (1), the provider's key, and a count of 0 name and value pairs. A ContextScale anywhere
    // would make the fragments differ.
    const auto expected = QBXBytecodeByJoining(
        {QBXBytecodeWithInstruction(QBXInstructionContextSave),
         QBXBytecodeWithOperand(QBXInstructionContextClipRect, rect),
         QBXBytecodeWithTwoOperands(QBXInstructionContextTranslate, QBXBytecodeWithOperand(QBXInstructionRectAccessX, rect),
                                    QBXBytecodeWithOperand(QBXInstructionRectAccessY, rect)),
         QBXBytecodeWithInstruction(QBXInstructionNo), QBXBytecodeWithNumber(1),
         QBXBytecodeWithString(QBXInstructionMakeString, p->symbolProviderID()->key()),
         QBXBytecodeWithCount(QBXInstructionSymbolDraw, 0), QBXBytecodeWithInstruction(QBXInstructionContextRestore)});
    expectSameFragment(*code, draw, expected);
    // The fragment refers to the rectangle by id and does not declare it, so compiling must also
    // record that the rectangle was requested.
    EXPECT_TRUE(code->didGraphicRequestRect(*symbol));
}

TEST_F(QBXSymbolCompile, AnInstanceOfAnotherSizeIsStretchedAndPassesTheSmallerFactor)
{
    auto p = provider(QStringLiteral("Badge"));
    // 80 by 45 against 40 by 30 gives 80 / 40 = 2 across and 45 / 30 = 1.5 down. The factors
    // differ on purpose: with equal ones the run at the end could not tell the smaller from the
    // larger.
    auto symbol = instance(p, 80, 45);
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_Symbol>(*code, *symbol);
    EXPECT_TRUE(visitor.canHaveDifferentDimensionsThanProviderOfSymbol(symbol, *code));
    const auto rect = code->idOf(symbol->identifier() + QStringLiteral("Rect"));
    // The division is part of the program: the width is read from the rectangle at run time, and
    // just the provider's 40 is a constant. The same holds for the height and 30.
    const auto sx = QBXBytecodeWithTwoOperands(QBXInstructionDiv, QBXBytecodeWithOperand(QBXInstructionRectAccessWidth, rect),
                                               QBXBytecodeWithNumber(40));
    const auto sy = QBXBytecodeWithTwoOperands(QBXInstructionDiv,
                                               QBXBytecodeWithOperand(QBXInstructionRectAccessHeight, rect),
                                               QBXBytecodeWithNumber(30));
    const auto draw = drawing(*code, symbol);
    EXPECT_TRUE(fragmentContains(draw, QBXBytecodeWithTwoOperands(QBXInstructionContextScale, sx, sy)));
    // The context is scaled by both factors, but SymbolDraw takes a single scale, so the two are
    // joined by Min.
    expectSameFragment(*code, visitor.scaleExpressionForSymbol(symbol, *code),
                       QBXBytecodeWithTwoOperands(QBXInstructionMin, sx, sy));
    // The stretch factors run: 2 and 1.5, the smaller passed on.
    auto prefix = visitor.rectDeclarationOfGraphic(symbol, *code);
    // The scale expression reads the rectangle's variable, so the declaration has to run before
    // it.
    EXPECT_DOUBLE_EQ(numberLeftBy(*code, visitor.scaleExpressionForSymbol(symbol, *code), prefix), 1.5);
}

TEST_F(QBXSymbolCompile, AFramedProviderIsNeverStretchedAndGetsItsFrameAsARectangle)
{
    auto p = provider(QStringLiteral("Card"));
    // With an origin other than zero, the translation and the frame's negated corner both show up
    // as numbers that can be checked.
    p->setOrigin({10, 20});
    auto frame = addFrameAt(p, QStringLiteral("Bounds"), 0, 0, 40, 30);
    // Without a frame the provider would be stretched like any other and the checks below would
    // say nothing, so the test stops here.
    ASSERT_TRUE(p->hasSymbolFrame());
    // Twice the provider's size in both directions: without the frame this would be a stretch by
    // 2.
    auto symbol = instance(p, 80, 60);
    auto code = compiler();
    const auto draw = drawing(*code, symbol);
    const QString names = spaced(draw);
    EXPECT_FALSE(names.contains(QStringLiteral(" ContextScale "))) << names.toStdString();
    const auto rect = code->idOf(symbol->identifier() + QStringLiteral("Rect"));
    const platform::Point origin = p->originConsideringFlipness();
    // A pair of the frame's identifier and a rectangle. The size is the instance's, read at run
    // time (80 by 60), not the provider's 40 by 30. The corner is minus the origin because the
    // context is translated by the origin: for (10, 20), a corner at (-10, -20) lands back on (0,
    // 0) of the instance.
    const auto frameValue = QBXBytecodeByJoining(
        {QBXBytecodeWithString(QBXInstructionMakeString, frame->identifier()),
         QBXBytecodeWithOperands(QBXInstructionMakeRect,
                                 {QBXBytecodeWithNumber(-origin.x), QBXBytecodeWithNumber(-origin.y),
                                  QBXBytecodeWithOperand(QBXInstructionRectAccessWidth, rect),
                                  QBXBytecodeWithOperand(QBXInstructionRectAccessHeight, rect)})});
    EXPECT_TRUE(fragmentContains(draw, frameValue)) << listing(*code, draw).toStdString();
    // The origin moves the drawing, the scale is 1 and one pair is passed.
    EXPECT_TRUE(fragmentContains(draw, QBXBytecodeWithTwoOperands(QBXInstructionContextTranslate,
                                                                  QBXBytecodeWithNumber(origin.x),
                                                                  QBXBytecodeWithNumber(origin.y))));
    // The frame is passed like a parameter, so the count is 1 although the provider has no
    // parameter variables.
    EXPECT_TRUE(draw->data().contains(QBXBytecodeWithCount(QBXInstructionSymbolDraw, 1)->data()));
}

TEST_F(QBXSymbolCompile, AFlippedProviderOnAnUnflippedCanvasIsTurnedOverInItsRectangle)
{
    auto p = provider(QStringLiteral("Badge"), true);
    auto symbol = instance(p);
    auto code = compiler();
    const auto draw = drawing(*code, symbol);
    const auto rect = code->idOf(symbol->identifier() + QStringLiteral("Rect"));
    // Moving down by the height and then scaling y by -1 maps y to height - y: at a height of 30,
    // 0 becomes 30 and 30 becomes 0. In the other order the drawing would land outside the
    // rectangle, so the two must stand next to each other in this order.
    EXPECT_TRUE(fragmentContains(
        draw, QBXBytecodeByJoining({QBXBytecodeWithTwoOperands(QBXInstructionContextTranslate, QBXBytecodeWithNumber(0),
                                                               QBXBytecodeWithOperand(QBXInstructionRectAccessHeight, rect)),
                                    QBXBytecodeWithTwoOperands(QBXInstructionContextScale, QBXBytecodeWithNumber(1),
                                                               QBXBytecodeWithNumber(-1))})));
    // The provider's own flip goes to SymbolDraw.
    EXPECT_TRUE(spaced(draw).contains(QStringLiteral(" Yes NumInt8 MakeString SymbolDraw "))) << spaced(draw).toStdString();
}

TEST_F(QBXSymbolCompile, ParameterValuesByKind)
{
    auto p = provider(QStringLiteral("Dial"));
    auto angle = parameter(p, QStringLiteral("angle"), DLVariable::KindAngle, QStringLiteral("displayRotation"));
    auto number = parameter(p, QStringLiteral("amount"), DLVariable::KindNumber, QStringLiteral("displayWidth"));
    auto flag = parameter(p, QStringLiteral("on"), DLVariable::KindCondition, QStringLiteral("visibilityMode"));
    auto symbol = instance(p);
    // The symbol stores its values under keys derived from the variable's identifier, not from the
    // name given above.
    const QString angleKey = DLSymbolParameter::baseName(angle->identifier());
    const QString numberKey = DLSymbolParameter::baseName(number->identifier());
    const QString flagKey = DLSymbolParameter::baseName(flag->identifier());
    // The angle and the number have more digits than the compiler keeps, so a missing rounding
    // step changes the expected bytes: 45.26 becomes 45.3 and 3.123456789012345 becomes
    // 3.123456789012.
    symbol->setValueForKey(platform::Value(45.26), angleKey);
    symbol->setValueForKey(platform::Value(3.123456789012345), numberKey);
    symbol->setValueForKey(platform::Value(true), flagKey);
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_Symbol>(*code, *symbol);
    struct Case {
        const char* name;
        std::shared_ptr<DLVariable> variable;
        QBXBytecodePtr expected;
    };
    const Case cases[] = {
        {"an angle to 1 place", angle, C::prettyFloat1(45.3)},
        {"a number to 12 places", number, C::fullPrettyFloat(3.123456789012)},
        {"a condition", flag, QBXBytecodeWithInstruction(QBXInstructionYes)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameFragment(*code, visitor.expressionForParameter(c.variable, symbol, *code), c.expected);
    }
    // Running the expression shows that the number it leaves is the rounded one too, not just that
    // the bytes match.
    EXPECT_DOUBLE_EQ(numberLeftBy(*code, visitor.expressionForParameter(angle, symbol, *code)), 45.3);

    // The list has one pair per parameter, in the provider's order.
    const auto draw = drawing(*code, symbol);
    EXPECT_TRUE(draw->data().contains(QBXBytecodeWithCount(QBXInstructionSymbolDraw, 3)->data()));
    // A pair is the variable's identifier as a string followed by the value expression, the same
    // layout as the frame's pair.
    const auto pair = [&](const std::shared_ptr<DLVariable>& v) {
        return QBXBytecodeByJoining({QBXBytecodeWithString(QBXInstructionMakeString, v->identifier()),
                                     visitor.expressionForParameter(v, symbol, *code)});
    };
    EXPECT_TRUE(fragmentContains(draw, pair(angle)));
    EXPECT_TRUE(fragmentContains(draw, pair(flag)));
}

TEST_F(QBXSymbolCompile, APointBoundOnlyInXTakesTheBindingForXAndTheStoredY)
{
    auto p = provider(QStringLiteral("Pin"));
    auto point = library->addVariableWithName(QStringLiteral("spot"), DLVariable::KindPoint);
    auto symbol = instance(p);
    // A point is stored as two numbers under separate keys, so one component can be bound while
    // the other stays a constant.
    const QString x = DLSymbolParameter::componentName(point->identifier(), QStringLiteral("x"));
    const QString y = DLSymbolParameter::componentName(point->identifier(), QStringLiteral("y"));
    // The stored 3 must lose to the binding. If the compiler preferred stored values, the point
    // would start with the number 3 instead of a variable's id.
    symbol->setValueForKey(platform::Value(3.0), x);
    symbol->setValueForKey(platform::Value(7.25), y);
    auto across = numberVariable(QStringLiteral("across"), 12);
    bind(symbol, x, QStringLiteral("across"));
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_Symbol>(*code, *symbol);
    // The binding compiles to a reference to the variable, not to its present value 12, while y is
    // the stored 7.25.
    expectSameFragment(*code, visitor.expressionForParameter(point, symbol, *code),
                       QBXBytecodeWithTwoOperands(QBXInstructionMakePoint, code->idOf(across->identifier()),
                                                  QBXBytecodeWithNumber(7.25)));
}

TEST_F(QBXSymbolCompile, AVariableOfAKindThatCannotBeAParameterIsAWarningAndLogged)
{
    auto p = provider(QStringLiteral("Odd"));
    auto symbol = instance(p);
    auto expression = library->addVariableWithName(QStringLiteral("formula"), DLVariable::KindExpression);
    auto code = compiler();
    // The capture has to exist before the expression is compiled, or the message would be missed.
    testsupport::LogCapture log;
    const auto value = visitorOf<QBXCompiler_Symbol>(*code, *symbol).expressionForParameter(expression, symbol, *code);
    // The compiler still returns a fragment, a Warning instruction carrying the message key, so
    // the caller has something to put in the value's place.
    expectSameFragment(*code, value,
                       QBXBytecodeWithString(QBXInstructionWarning,
                                             QStringLiteral("!SymbolParameterExpressionUnknownVariableCodeGenError!")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("ASSERT FAILED: Invalid variable kind for symbol parameter.")))
        << log.lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace
