#include "CheckFixtures.h"

#include "app/DLDesk.h"
#include "codegen/DLCodeProcedural.h"
#include "expressions/DLValueProvider.h"
#include "expressions/KXError.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"

#include <gtest/gtest.h>

namespace {

bool isIOS(quint64 target) { return target == DLDocument::TargetIOSObjectiveC || target == DLDocument::TargetIOSSwift; }

std::shared_ptr<DLVariable> variableNamed(CheckDocument& d, const QString& name)
{
    for (const auto& item : d.library->allItems())
        if (auto variable = std::dynamic_pointer_cast<DLVariable>(item); variable && variable->name() == name)
            return variable;
    return nullptr;
}

void addExpressionVariable(CheckDocument& d, const QString& name, const QString& expression)
{
    auto variable = d.library->addVariableWithName(name, DLVariable::KindExpression);
    auto* provider = dynamic_cast<DLValueProviderExpression*>(variable->valueProvider().get());
    KXError error;
    if (!provider || !provider->setExpression(expression, {}, &error))
        ADD_FAILURE() << "expression " << expression.toStdString() << ": " << error.message().toStdString();
}

// Every kind of variable a drawing method can take, and a frame, as
// parameters in the order the canvas would list them.
void addParameterKinds(CheckDocument& d)
{
    const struct {
        const char* name;
        int kind;
    } kinds[] = {
        {"count", DLVariable::KindNumber},    {"share", DLVariable::KindPercent},
        {"part", DLVariable::KindFraction},   {"angle", DLVariable::KindAngle},
        {"label", DLVariable::KindText},      {"pressed", DLVariable::KindCondition},
        {"spot", DLVariable::KindPoint},      {"extent", DLVariable::KindSize},
        {"area", DLVariable::KindRectangle},
    };
    for (const auto& k : kinds)
        d.library->addVariableWithName(QString::fromLatin1(k.name), k.kind);
    // An expression naming a library colour is a colour parameter.
    d.library->addColorWithName(QStringLiteral("accent"), platform::Color::colorWithRed(1, 0, 0));
    addExpressionVariable(d, QStringLiteral("tint"), QStringLiteral("accent"));
    auto frame = std::make_shared<DLFrame>();
    frame->setCanvas(d.canvas);
    frame->setName(QStringLiteral("symbolFrame"));
    frame->setWidth(80);
    frame->setHeight(40);
    d.canvas->rootGroup()->addGraphic(frame);
}

void setParameterKinds(DLCodeProcedural& code, CheckDocument& d)
{
    DLCodeProcedural::Parameters parameters;
    for (const char* name : {"count", "share", "part", "angle", "label", "pressed", "spot", "extent", "area", "tint"})
        if (auto variable = variableNamed(d, QString::fromLatin1(name)))
            parameters.push_back(variable);
    for (const auto& frame : d.canvas->rootGroup()->frames())
        parameters.push_back(frame);
    code.setParameters(parameters);
}

} // namespace

const std::vector<CheckFixture>& checkFixtures()
{
    static const std::vector<CheckFixture> fixtures = {
        // Nothing drawn: the method or bare statements with no declarations.
        {"emptyCanvas", {}, {}, {}},
        // A drawing method taking every kind of parameter.
        // The Swift headers give the colour parameter a default naming the
        // local colour "accent", which the body must declare; the targets'
        // colour declarations are not written yet and answer their marker.
        {"parameterKinds", addParameterKinds,
         [](DLCodeProcedural& code, quint64, CheckDocument& d) { setParameterKinds(code, d); },
         {QStringLiteral("ColorDeclarationCodeGenError")}},
        // The method that resizes its drawing into a target frame, with the
        // shadow scale. Only a style class asks for it: a drawing outside
        // one is written as bare statements, which take no frame.
        {"resizingForm", {},
         [](DLCodeProcedural& code, quint64, CheckDocument&) {
             if (!code.isPartOfLooksmith())
                 return;
             code.setShouldGenerateResizingMethod(true);
             code.setNeedsResizingScale(true);
         },
         {}},
        // Library colours passed as parameters: the Swift headers write each
        // one's literal as its default (an RGB colour and a grey one).
        {"colorParameters",
         [](CheckDocument& d) {
             d.library->addColorWithName(QStringLiteral("fill"), platform::Color::colorWithRed(0.2, 0.4, 0.6, 0.5));
             d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithWhite(0.25));
         },
         [](DLCodeProcedural& code, quint64, CheckDocument& d) {
             DLCodeProcedural::Parameters parameters;
             for (const auto& item : d.library->allItems())
                 if (auto color = std::dynamic_pointer_cast<DLColor>(item))
                     parameters.push_back(color);
             code.setParameters(parameters);
         },
         {}},
        // Resizing together with parameters, which make a method of their own
        // outside the style class too.
        {"resizingWithParameters", addParameterKinds,
         [](DLCodeProcedural& code, quint64, CheckDocument& d) {
             setParameterKinds(code, d);
             code.setShouldGenerateResizingMethod(true);
         },
         // As above: the local colour's declaration is still a marker.
         {QStringLiteral("ColorDeclarationCodeGenError")}},
        // Items of the style class (usage 4) beside local ones, and a colour
        // parameter naming a shared colour: the style class declares their
        // getters, and the drawing method reaches them through it.
        {"sharedItems",
         [](CheckDocument& d) {
             auto accent = d.library->addColorWithName(QStringLiteral("accent"), platform::Color::colorWithRed(1, 0, 0));
             auto local = d.library->addColorWithName(QStringLiteral("plain"), platform::Color::colorWithRed(0, 0, 1));
             auto glow = d.library->addGradientWithName(QStringLiteral("glow"), accent, local);
             auto drop = d.library->addShadowWithName(QStringLiteral("drop"), accent, 1, 2, 3, 0.5);
             auto badge = d.library->addImageWithName(QStringLiteral("badge"));
             for (const std::shared_ptr<DLLibraryItem>& item :
                  std::initializer_list<std::shared_ptr<DLLibraryItem>>{accent, glow, drop, badge})
                 item->setUsage(DLLibraryItem::UsageStyleClass);
             addExpressionVariable(d, QStringLiteral("tint"), QStringLiteral("accent"));
         },
         [](DLCodeProcedural& code, quint64, CheckDocument& d) {
             code.setParameters({variableNamed(d, QStringLiteral("tint"))});
         },
         {}},
        // A symbol drawing another canvas of the desk; in the style class it
        // calls that canvas's drawing method.
        {"symbol",
         [](CheckDocument& d) {
             auto button = d.canvas->desk()->addCanvasWithSize({60, 30}, {300, 0});
             button->setIdentifier(QStringLiteral("button"));
             auto symbol = std::make_shared<DLSymbol>();
             symbol->setCanvas(d.canvas);
             symbol->setName(QStringLiteral("okButton"));
             symbol->setAnchorX(10);
             symbol->setAnchorY(20);
             symbol->setWidth(60);
             symbol->setHeight(30);
             symbol->setSymbolProviderID(button->symbolProviderID());
             d.canvas->rootGroup()->addGraphic(symbol);
         },
         {}, {}},
        // Parameters named like what the generator declares itself: the
        // library names them apart, so no name is declared twice.
        {"generatorNamesAsParameters",
         [](CheckDocument& d) {
             for (const char* name : {"context", "targetFrame", "resizing", "resizedFrame", "resizedShadowScale",
                                      "isRetina", "colorSpace", "affineTransform", "userSpaceOffset",
                                      "missingColor", "missingShadow"})
                 d.library->addVariableWithName(QString::fromLatin1(name), DLVariable::KindNumber);
         },
         [](DLCodeProcedural& code, quint64 target, CheckDocument& d) {
             DLCodeProcedural::Parameters parameters;
             for (const auto& item : d.library->allItems())
                 if (auto variable = std::dynamic_pointer_cast<DLVariable>(item))
                     parameters.push_back(variable);
             code.setParameters(parameters);
             code.setShouldGenerateResizingMethod(true);
             code.setNeedsResizingScale(true);
             code.requestMissingColor();
             code.requestMissingShadow();
             code.requestIsRetinaConstant();
             code.requestCGAffineTransform();
             code.requestUserSpaceOffset();
             if (isIOS(target))
                 code.requestCGColorSpace();
         },
         {}},
        // The stand-ins for missing library items and every declaration the
        // drawing code can request of the generator. Only the iOS generators
        // use a colour space.
        {"missingItemsAndRequests", {},
         [](DLCodeProcedural& code, quint64 target, CheckDocument&) {
             code.requestMissingColor();
             code.requestMissingGradient();
             code.requestMissingShadow();
             code.requestMissingImage();
             code.requestIsRetinaConstant();
             code.requestCGContext();
             code.requestCGAffineTransform();
             code.requestUserSpaceOffset();
             if (isIOS(target))
                 code.requestCGColorSpace();
         },
         {}},
    };
    return fixtures;
}
