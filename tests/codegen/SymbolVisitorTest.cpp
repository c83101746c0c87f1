// The symbol visitor: the move into the provider's space and the call of
// the provider's drawing method with one argument per parameter.

#include "GraphicVisitorsTestSupport.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLVariable.h"

#include <gtest/gtest.h>

namespace {

// Checks the text that the procedural symbol visitor emits for a symbol which draws another
// canvas. The fixture puts a provider canvas on the selected desk and a 40 by 30 symbol on the
// test canvas, and ties the two by the provider's ID. Each test finishes the model first, then
// makes the code object and hands that same object to the visitor with the symbol.
class SymbolVisitor : public VisitorTest {
protected:
    std::shared_ptr<DLCanvas> addProvider(const QString& name, bool flipped, platform::Point origin)
    {
        auto desk = document->selectedDesk();
        auto provider = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(provider);
        provider->setName(name);
        provider->setIsFlipped(flipped);
        provider->setOrigin(origin);
        return provider;
    }
    std::shared_ptr<DLSymbol> addSymbolOf(const std::shared_ptr<DLCanvas>& provider)
    {
        auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(canvas);
        canvas->rootGroup()->addGraphic(symbol);
        symbol->setName(QStringLiteral("s"));
        symbol->setWidth(40);
        symbol->setHeight(30);
        symbol->setSymbolProviderID(provider ? provider->symbolProviderID() : nullptr);
        return symbol;
    }
    static DLCodeProcedural_Symbol& visitor() { return proceduralVisitor<DLCodeProcedural_Symbol>(); }
};

TEST_F(SymbolVisitor, WithoutSymbolFrameFrameAndResizingComeFirst)
{
    auto provider = addProvider(QStringLiteral("Button"), false, {0, 0});
    auto v = library->addVariableWithName(QStringLiteral("level"), DLVariable::KindAngle);
    v->setUsage(DLLibraryItem::UsageParameter);
    auto shape = addRect(provider, QStringLiteral("r"), 0, 0);
    // Binding the rectangle's rotation to the variable makes the provider's drawing depend on it,
    // and the expected call carries a matching level argument.
    shape->useVariable(v, QStringLiteral("displayRotation"));
    auto symbol = addSymbolOf(provider);
    // The symbol's own value for a variable is stored under the variable's name behind a VIRTUAL__
    // prefix. The angle 12.345 is expected in the call as 12.3.
    symbol->setValueForKey(platform::Value(12.345), QStringLiteral("VIRTUAL__level"));
    auto code = make({symbol});
    const QString call = visitor().codeForCallingSymbol(symbol, *code);
    EXPECT_TRUE(call.contains(QStringLiteral("drawButtonWithFrame: DLRectMake(0, 0, sRect.size.width, "
                                             "sRect.size.height) resizing: DLResizingBehaviorStretch level: 12.3")))
        << call.toStdString();
}

TEST_F(SymbolVisitor, FlippedProviderTranslatesAndScalesOriginOnlyWhenItMatters)
{
    struct Case {
        bool flipped;
        platform::Point origin;
        bool expectsFlip;
        bool expectsOrigin;
    };
    // An offset of 0.0005 counts as no offset and yields no origin line, while (10, 5) yields one
    // without any flip.
    const Case cases[] = {
        {true, {0, 0}, true, true},  // the origin seen flipped is (0, height)
        {false, {0.0005, 0}, false, false},
        {false, {10, 5}, false, true},
    };
    int i = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(i);
        auto provider = addProvider(QStringLiteral("P%1").arg(i++), test.flipped, test.origin);
        auto symbol = addSymbolOf(provider);
        auto code = make({symbol});
        const QString text = visitor().symbolTransformationCodeForSymbol(symbol, *code);
        EXPECT_TRUE(text.contains(QStringLiteral("DLTranslateCTM(context, sRect.origin.x,"))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("DLScaleCTM(context, 1, -1);")), test.expectsFlip) << text.toStdString();
        // The flip takes two calls: with a height of 30, the translation and the negative scale
        // together send y to 30 - y, so 0 lands on 30.
        EXPECT_EQ(text.contains(QStringLiteral("DLTranslateCTM(context, 0, sRect.size.height);")), test.expectsFlip);
        // The expected line is built with the code's own number formatting, so it rounds exactly
        // as the generated text does.
        const platform::Point o = provider->originConsideringFlipness();
        const QString originLine = QStringLiteral("DLTranslateCTM(context, %1, %2);")
                                       .arg(code->prettyFloat2(o.x), code->prettyFloat2(o.y));
        EXPECT_EQ(text.contains(originLine), test.expectsOrigin) << text.toStdString();
    }
}

TEST_F(SymbolVisitor, AMissingProviderLeavesAWarning)
{
    auto provider = addProvider(QStringLiteral("Gone"), false, {0, 0});
    auto symbol = addSymbolOf(provider);
    // The symbol is linked before the provider is withdrawn, so it still refers to a canvas whose
    // name the warning can print.
    provider->setIsAvailableAsSymbol(false);
    auto code = make({symbol});
    EXPECT_TEXT(visitor().drawingOfGraphic(symbol, *code), QStringLiteral("//// Warning: Symbol 'Gone' is unavailable!\n"));
}

} // namespace
