#include "CheckFixtures.h"

#include "model/document/DLDesk.h"
#include "codegen/DLCodeProcedural.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXError.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

namespace {

bool isIOS(quint64 target) { return target == DLDocument::TargetIOSObjectiveC || target == DLDocument::TargetIOSSwift; }

// The JavaScript canvas has no affine transform or user-space offset to
// declare: its drawing code never asks for them.
bool hasPlatformTransforms(quint64 target) { return target != 8; }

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


// A shape of the kind with its anchor at (x, y), filled and stroked with
// the items given (the null item for none).
template <class Shape>
std::shared_ptr<Shape> addCheckShape(CheckDocument& d, const char* name, double x, double y, double width,
                                     double height, std::shared_ptr<DLLibraryItem> fill,
                                     std::shared_ptr<DLLibraryItem> stroke)
{
    auto shape = DLGraphic::graphicWithCanvas<Shape>(d.canvas);
    shape->setName(QString::fromLatin1(name));
    shape->setAnchorX(x);
    shape->setAnchorY(y);
    shape->setWidth(width);
    shape->setHeight(height);
    shape->setFill(fill ? fill : std::shared_ptr<DLLibraryItem>(d.library->nullItem()));
    shape->setStrokeColor(stroke ? stroke : std::shared_ptr<DLLibraryItem>(d.library->nullItem()));
    d.canvas->rootGroup()->addGraphic(shape);
    return shape;
}

// Every shape kind, filled and stroked: rectangles plain, rounded and
// partly rounded, a full oval, an open arc, a closed arc in a resizing
// frame, a polygon, a star and a Bézier graphic with a curve.
void addEveryShape(CheckDocument& d)
{
    auto paper = d.library->addColorWithName(QStringLiteral("paper"), platform::Color::colorWithRed(1, 0.9, 0.8));
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithWhite(0.1));
    addCheckShape<DLRectangle>(d, "plainBox", 5, 5, 40, 20, paper, ink);
    auto round = addCheckShape<DLRoundedRectangle>(d, "roundBox", 50, 5, 40, 20, paper, ink);
    round->setCornerRadius(6);
    auto partly = addCheckShape<DLRoundedRectangle>(d, "partlyRoundBox", 95, 5, 40, 20, paper, ink);
    partly->setCornerRadius(6);
    partly->setIsTopRightCornerRounded(false);
    partly->setIsBottomLeftCornerRounded(false);
    addCheckShape<DLOval>(d, "fullOval", 140, 5, 40, 20, paper, ink);
    auto arc = addCheckShape<DLOval>(d, "openArc", 185, 5, 40, 20, nullptr, ink);
    arc->setStartAngle(30);
    arc->setEndAngle(200);
    arc->setIsClosed(false);
    auto frame = std::make_shared<DLFrame>();
    frame->setCanvas(d.canvas);
    frame->setName(QStringLiteral("pieFrame"));
    frame->setAnchorX(0);
    frame->setAnchorY(40);
    frame->setWidth(120);
    frame->setHeight(70);
    d.canvas->rootGroup()->addGraphic(frame);
    auto pie = addCheckShape<DLOval>(d, "pie", 10, 50, 30, 30, paper, ink);
    pie->setStartAngle(0);
    pie->setEndAngle(270);
    auto polygon = addCheckShape<DLPolygon>(d, "hexagon", 130, 50, 30, 30, paper, ink);
    polygon->setNumberOfSides(6);
    addCheckShape<DLStar>(d, "star", 170, 50, 30, 30, paper, ink);
    platform::BezierPath path;
    path.moveToPoint({200, 50});
    path.curveToPoint({230, 80}, {220, 50}, {230, 60});
    path.lineToPoint({200, 80});
    path.closePath();
    auto bezier = DLBezier::bezierWithBezierPath(path, d.canvas);
    bezier->setName(QStringLiteral("wave"));
    bezier->setFill(paper);
    bezier->setStrokeColor(ink);
    d.canvas->rootGroup()->addGraphic(bezier);
}

// A dashed stroke with every line setting, and an even-odd fill.
void addDashedStroke(CheckDocument& d)
{
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0, 0, 0.5));
    auto dashed = addCheckShape<DLRoundedRectangle>(d, "dashed", 10, 10, 100, 60, ink, ink);
    dashed->setWindingRule(1);
    dashed->setStrokeWidth(3);
    dashed->setHasStrokePattern(true);
    dashed->setStrokePatternDash(6);
    dashed->setStrokePatternGap(2);
    dashed->setStrokePatternPhase(1);
    dashed->setLineCapStyle(1);
    dashed->setLineJoinStyle(2);
    dashed->setMiterLimit(4);
    auto square = addCheckShape<DLRectangle>(d, "squareEnds", 120, 10, 100, 60, nullptr, ink);
    square->setLineCapStyle(2);
    square->setLineJoinStyle(1);
}

// Text at the top, middle and bottom, inset and not.
void addTextAlignments(CheckDocument& d)
{
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.2, 0.2, 0.2));
    const char* names[] = {"topText", "middleText", "bottomText"};
    for (int alignment = 0; alignment < 3; ++alignment) {
        auto text = addCheckShape<DLRectangle>(d, names[alignment], 10 + 75 * alignment, 10, 70, 50, nullptr, ink);
        text->setText(QStringLiteral("Line \"%1\"").arg(alignment));
        text->setFontColor(ink);
        text->setVerticalAlignment(alignment);
        text->setHorizontalAlignment(quint64(alignment));
        if (alignment > 0) {
            text->setTextInsetHorizontal(4);
            text->setTextInsetVertical(2.5);
        }
    }
    auto plain = addCheckShape<DLRectangle>(d, "insetText", 10, 70, 70, 40, nullptr, nullptr);
    plain->setText(QStringLiteral("inset"));
    plain->setTextInsetHorizontal(3);
}

// Graphics turned, scaled, faded and blended.
void addTransformedAndFaded(CheckDocument& d)
{
    auto paper = d.library->addColorWithName(QStringLiteral("paper"), platform::Color::colorWithRed(0.9, 0.9, 1));
    auto turned = addCheckShape<DLRectangle>(d, "turned", 40, 40, 40, 20, paper, nullptr);
    turned->setRotation(30);
    turned->setScaleX(1.5);
    turned->setScaleY(0.5);
    auto faded = addCheckShape<DLOval>(d, "faded", 100, 20, 40, 40, paper, nullptr);
    faded->setAlpha(0.5);
    auto blended = addCheckShape<DLRectangle>(d, "blended", 150, 20, 40, 40, paper, paper);
    blended->setBlendMode(25);
    blended->setAlpha(0.75);
    auto lighter = addCheckShape<DLOval>(d, "lighter", 190, 60, 40, 40, paper, nullptr);
    lighter->setBlendMode(27);
    lighter->setRotation(-15);
}

// A colour derived from a local one by every operation, and a system colour.
void addDerivedColors(CheckDocument& d)
{
    auto base = d.library->addColorWithName(QStringLiteral("base"), platform::Color::colorWithRed(0.8, 0.4, 0.2));
    const char* names[] = {"lighter", "darker", "faint", "duller", "turned", "brighter", "same"};
    const double amounts[] = {0.2, 0.3, 0.333, 0.5, 0.25, 0.9, 0.5};
    for (int operation = 0; operation < 7; ++operation) {
        auto derived = d.library->addColorWithName(QString::fromLatin1(names[operation]), platform::Color::colorWithWhite(0));
        derived->setParentColor(base);
        derived->setOperation(operation);
        derived->setOperationAmount(amounts[operation]);
        addCheckShape<DLRectangle>(d, names[operation], 10 + 30 * operation, 10, 25, 25, derived, nullptr);
    }
    addCheckShape<DLRectangle>(d, "black", 10, 50, 25, 25, d.library->systemColorWithName(QStringLiteral("blackColor")),
                               base);
}

// Expressions over every kind of variable: the built-in functions with their
// degree conversions, text concatenation, equality by type, the constants,
// colours, shadows and gradients made in expressions, and user functions
// (one with a capitalised name) declared as global functions.
void addExpressionsAndFunctions(CheckDocument& d)
{
    auto level = d.library->addVariableWithName(QStringLiteral("level"), DLVariable::KindNumber);
    level->setDoubleValue(12);
    level->setUsage(DLLibraryItem::UsageLocal);
    auto caption = d.library->addVariableWithName(QStringLiteral("caption"), DLVariable::KindText);
    caption->setStringValue(QStringLiteral("Say \"hi\""));
    for (const auto& [name, kind] : std::initializer_list<std::pair<const char*, int>>{
             {"spot", DLVariable::KindPoint}, {"box", DLVariable::KindRectangle},
             {"extent", DLVariable::KindSize}, {"flag", DLVariable::KindCondition}})
        d.library->addVariableWithName(QLatin1String(name), kind)->setUsage(DLLibraryItem::UsageLocal);
    caption->setUsage(DLLibraryItem::UsageLocal);
    const auto setBody = [&](const std::shared_ptr<DLVariable>& variable, const QString& body) {
        auto* provider = dynamic_cast<DLValueProviderExpression*>(variable->valueProvider().get());
        KXError error;
        if (!provider || !provider->setExpression(body, {}, &error))
            ADD_FAILURE() << body.toStdString() << ": " << error.message().toStdString();
    };
    const auto function = [&](const char* name, const char* body) {
        auto variable = d.library->addVariableWithName(QLatin1String(name), DLVariable::KindFunction);
        setBody(variable, QLatin1String(body));
        return variable;
    };
    // "quarter" comes first and calls "half", made after it.
    const auto quarter = function("quarter", "v / 4");
    const QString area = function("Area", "w * h")->identifier();
    const QString half = function("half", "v / 2")->identifier();
    setBody(quarter, QStringLiteral("%1(%1(v))").arg(half));
    const struct {
        const char* name;
        QString expression;
    } expressions[] = {
        {"waves", QStringLiteral("20 + 10 * sin(level + 1) - 5 * cos(2 * level) + 3 * tan(level % 7)")},
        {"angles", QStringLiteral("level / asin(0.5) + acos(0.25) / 3 + atan2(level, 2)")},
        {"mixed", QStringLiteral("min(level, 3) + max(level, 4) + abs(-level) + floor(level / 3) + ceil(0.5) + round(2.6)"
                                 " + frac(level) + sqrt(level) + pow(level, 2) / 100 + log(level) + log2(level) + log10(level) + PI")},
        {"calls", QStringLiteral("%1(level, 2) + %2(level) + %3(level)").arg(area, half, quarter->identifier())},
        {"named", QStringLiteral("caption + ' #' + stringFromNumber(level)")},
        {"number", QStringLiteral("stringFromNumber(2.6)")},
        {"tone", QStringLiteral("makeColor(0.5, 0.2, level / 100, 1)")},
        {"drop", QStringLiteral("makeShadow(tone, 2, level - 10, 3)")},
        {"fade", QStringLiteral("makeGradient(tone, MISSING_COLOR)")},
        {"same", QStringLiteral("caption == 'Hi' || named != number || spot == makePoint(1, 2) || box != makeRect(0, 0, 1, 1)"
                                " || extent == makeSize(3, 4) || (IS_RETINA && flag) || drop == drop && fade != fade"
                                " || tone == MISSING_COLOR || MISSING_IMAGE == MISSING_IMAGE || MISSING_SHADOW == drop"
                                " || MISSING_GRADIENT != fade")},
    };
    for (const auto& e : expressions) {
        addExpressionVariable(d, QLatin1String(e.name), e.expression);
        if (auto variable = variableNamed(d, QLatin1String(e.name)))
            variable->setUsage(DLLibraryItem::UsageLocal);
        else
            ADD_FAILURE() << "no variable " << e.name;
    }
    auto shape = addCheckShape<DLRectangle>(d, "measured", 10, 10, 40, 20, d.library->nullItem(), nullptr);
    const auto bind = [&](const char* property, const QString& expression) {
        KXError error;
        auto provider = DLValueProviderExpression::providerWithExpression(expression, shape.get(), &error);
        if (!provider) {
            ADD_FAILURE() << expression.toStdString() << ": " << error.message().toStdString();
            return;
        }
        DLPropertyValueProviders providers = shape->propertyValueProviders();
        providers.set(QLatin1String(property), provider);
        shape->setPropertyValueProviders(providers);
    };
    bind("width", QStringLiteral("waves + angles"));
    bind("height", QStringLiteral("mixed + calls"));
    bind("alpha", QStringLiteral("same ? 1 : 0.5"));
}

// Gradients as the drawing declares them: the two-colour form, a midpoint
// off the centre, stops stacked at 0; and images loaded by file name.
void addGradientsAndImages(CheckDocument& d)
{
    auto sky = d.library->addColorWithName(QStringLiteral("sky"), platform::Color::colorWithRed(0.2, 0.4, 0.9));
    auto sea = d.library->addColorWithName(QStringLiteral("sea"), platform::Color::colorWithRed(0, 0.3, 0.5));
    auto sand = d.library->addColorWithName(QStringLiteral("sand"), platform::Color::colorWithRed(0.9, 0.8, 0.6));
    d.library->addGradientWithName(QStringLiteral("plain"), sky, sea);
    auto offCentre = d.library->addGradientWithName(QStringLiteral("offCentre"), sky, sea);
    DLGradient::LinearitySteps steps;
    steps.push_back(DLGradientLinearityStep::linearityStepWithLocation(0.3, offCentre));
    offCentre->setLinearitySteps(steps);
    auto stacked = d.library->addGradientWithName(
        QStringLiteral("stacked"), std::vector<std::shared_ptr<DLLibraryItem>>{sky, sea, sand}, {0, 0, 1});
    (void)stacked;
    d.library->addImageWithName(QStringLiteral("logo"));
}

void requestGradientsAndImages(DLCodeProcedural& code, quint64, CheckDocument& d)
{
    for (const auto& gradient : d.library->gradients())
        code.setGradientNeedsDeclaration(gradient);
    for (const auto& image : d.library->images())
        code.setImageNeedsDeclaration(image);
}

// Text in the system fonts of both platforms, weighted, italic and special.
void addSystemFonts(CheckDocument& d)
{
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.1, 0.1, 0.1));
    const struct {
        const char* name;
        quint64 system;
        double size;
    } fonts[] = {
        {"thinSystemFont", DLFont::MacOS, 13},     {"semiboldSystemFont", DLFont::MacOS, 11},
        {"boldSystemFont", DLFont::IOS, 14},       {"italicSystemFont", DLFont::IOS, 17},
        {"italicSystemFont", DLFont::MacOS, 10},   {"menuFont", DLFont::MacOS, 9},
        {"ultraLightSystemFont", DLFont::IOS, 12}, {"blackSystemFont", DLFont::MacOS, 20},
        {"systemFont", DLFont::IOS, 18},
    };
    int i = 0;
    for (const auto& f : fonts) {
        const QString name = QStringLiteral("text%1").arg(i);
        auto text = addCheckShape<DLRectangle>(d, name.toLatin1().constData(), 10 + 25 * (i % 8), 10 + 40 * (i / 8), 24,
                                               30, nullptr, nullptr);
        text->setText(QStringLiteral("Aa"));
        text->setFontColor(ink);
        text->setFont(DLFont::systemFontWithName(QLatin1String(f.name), f.system));
        text->setFontSize(f.size);
        ++i;
    }
}


// A shadow of every use: outer and inner shadows of a fill, a stroke shadow,
// outer and inner shadows of text (top-aligned and inset, and middle), and
// a shadow at half opacity of a system colour beside one of a plain colour.
void addShadows(CheckDocument& d)
{
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.1, 0.2, 0.3, 0.8));
    auto paper = d.library->addColorWithName(QStringLiteral("paper"), platform::Color::colorWithRed(1, 0.9, 0.8));
    auto drop = d.library->addShadowWithName(QStringLiteral("drop"), ink, 3, 4, 5, 0.5);
    auto dark = d.library->addShadowWithName(QStringLiteral("dark"),
                                             d.library->systemColorWithName(QStringLiteral("blackColor")), -2, 1, 3, 0.5);
    auto full = d.library->addShadowWithName(QStringLiteral("full"), ink, 0, -2, 2, 1);
    auto filled = addCheckShape<DLRoundedRectangle>(d, "filled", 10, 10, 60, 30, paper, nullptr);
    filled->setFillOuterShadow(drop);
    filled->setFillInnerShadow(dark);
    auto stroked = addCheckShape<DLOval>(d, "stroked", 80, 10, 40, 30, nullptr, ink);
    stroked->setStrokeShadow(full);
    auto both = addCheckShape<DLRectangle>(d, "both", 130, 10, 50, 30, paper, ink);
    both->setFillInnerShadow(full);
    both->setStrokeShadow(dark);
    const char* names[] = {"topText", "middleText"};
    for (int alignment = 0; alignment < 2; ++alignment) {
        auto text = addCheckShape<DLRectangle>(d, names[alignment], 10 + 90 * alignment, 60, 80, 40, nullptr, nullptr);
        text->setText(QStringLiteral("Shade"));
        text->setFontColor(ink);
        text->setVerticalAlignment(alignment);
        text->setTextOuterShadow(full);
        text->setTextInnerShadow(drop);
        if (alignment == 0) {
            text->setTextInsetHorizontal(4);
            text->setTextInsetVertical(2);
        }
    }
}

// The three gradient kinds on shapes whose geometry is fixed, and again
// in a resizing frame (angle gradients straight, turned and at 90 degrees,
// on a Bézier graphic too, which measures its outline's bounds).
void addGradients(CheckDocument& d)
{
    auto a = d.library->addColorWithName(QStringLiteral("start"), platform::Color::colorWithRed(1, 0, 0));
    auto b = d.library->addColorWithName(QStringLiteral("end"), platform::Color::colorWithRed(0, 0, 1));
    auto shine = d.library->addGradientWithName(QStringLiteral("shine"), a, b);
    auto frame = std::make_shared<DLFrame>();
    frame->setCanvas(d.canvas);
    frame->setName(QStringLiteral("gradientFrame"));
    frame->setAnchorX(0);
    frame->setAnchorY(60);
    frame->setWidth(240);
    frame->setHeight(60);
    d.canvas->rootGroup()->addGraphic(frame);
    const struct {
        const char* name;
        qint64 type;
        double angle;
        double x;
        double y;
    } cases[] = {
        {"angleStatic", 0, 30, 5, 5},    {"radialStatic", 1, 0, 50, 5},  {"twoPointStatic", 2, 0, 95, 5},
        {"angleStraight", 0, 0, 5, 65},  {"angleTurned", 0, 45, 50, 65}, {"angleUp", 0, 90, 95, 65},
        {"radialFramed", 1, 0, 140, 65}, {"twoPointFramed", 2, 0, 185, 65},
    };
    for (const auto& c : cases) {
        auto shape = addCheckShape<DLRectangle>(d, c.name, c.x, c.y, 40, 30, shine, nullptr);
        shape->setFillGradientType(c.type);
        shape->setFillGradientAngle(c.angle);
        shape->setFillGradientStartCenter({-10, 0});
        shape->setFillGradientEndCenter({10, 5});
        shape->setFillGradientEndRadius(20);
        if (c.type == 1)
            shape->setFillOuterShadow(d.library->addShadowWithName(QStringLiteral("glow"), a, 1, 1, 4, 1));
    }
    platform::BezierPath path;
    path.moveToPoint({140, 5});
    path.lineToPoint({180, 5});
    path.lineToPoint({160, 35});
    path.closePath();
    auto bezier = DLBezier::bezierWithBezierPath(path, d.canvas);
    bezier->setName(QStringLiteral("wedge"));
    bezier->setFill(shine);
    bezier->setStrokeColor(d.library->nullItem());
    bezier->setFillGradientType(0);
    bezier->setFillGradientAngle(120);
    d.canvas->rootGroup()->addGraphic(bezier);
}

// An image drawn once, and as patterns fixed to the shape (with and
// without an outer shadow, in a frame) and to the background.
void addImageFills(CheckDocument& d)
{
    auto tile = d.library->addImageWithName(QStringLiteral("tile"));
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0, 0, 0));
    auto drop = d.library->addShadowWithName(QStringLiteral("drop"), ink, 2, 2, 3, 1);
    const struct {
        const char* name;
        qint64 pattern;
        double x;
        bool shadow;
    } cases[] = {
        {"single", 0, 5, false}, {"toShape", 1, 50, false}, {"toShapeShadowed", 1, 95, true}, {"toBackground", 2, 140, false},
    };
    for (const auto& c : cases) {
        auto shape = addCheckShape<DLOval>(d, c.name, c.x, 10, 40, 30, tile, nullptr);
        shape->setFillPatternType(c.pattern);
        shape->setDisplayFillPatternOffsetX(-3);
        shape->setDisplayFillPatternOffsetY(2);
        if (c.shadow)
            shape->setFillOuterShadow(drop);
    }
    auto frame = std::make_shared<DLFrame>();
    frame->setCanvas(d.canvas);
    frame->setName(QStringLiteral("imageFrame"));
    frame->setAnchorX(0);
    frame->setAnchorY(60);
    frame->setWidth(120);
    frame->setHeight(60);
    d.canvas->rootGroup()->addGraphic(frame);
    auto framed = addCheckShape<DLRectangle>(d, "framedTile", 10, 70, 40, 30, tile, nullptr);
    framed->setFillPatternType(1);
}

// Groups: isolated by opacity, blend mode and a shadow; clipped by a shape
// and by a frame; turned.
void addGroups(CheckDocument& d)
{
    auto paper = d.library->addColorWithName(QStringLiteral("paper"), platform::Color::colorWithRed(0.9, 0.8, 0.7));
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0, 0, 0));
    // A frame put in first governs the box drawn over it.
    const auto group = [&](const char* name, double x, const std::shared_ptr<DLFrame>& frame = nullptr) {
        auto g = DLGroup::groupWithCanvas(d.canvas);
        g->setName(QString::fromLatin1(name));
        d.canvas->rootGroup()->addGraphic(g);
        if (frame) {
            frame->setCanvas(d.canvas);
            g->addGraphic(frame);
        }
        auto box = DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas);
        box->setName(QString::fromLatin1(name) + QStringLiteral("Box"));
        box->setAnchorX(x);
        box->setAnchorY(10);
        box->setWidth(30);
        box->setHeight(30);
        box->setFill(paper);
        box->setStrokeColor(d.library->nullItem());
        g->addGraphic(box);
        return g;
    };
    auto isolated = group("isolated", 5);
    isolated->setAlpha(0.5);
    isolated->setBlendMode(3);
    isolated->setShadow(d.library->addShadowWithName(QStringLiteral("drop"), ink, 2, 2, 3, 0.75));
    auto clipped = group("clipped", 45);
    auto mask = DLGraphic::graphicWithCanvas<DLOval>(d.canvas);
    mask->setName(QStringLiteral("mask"));
    mask->setAnchorX(45);
    mask->setAnchorY(10);
    mask->setWidth(20);
    mask->setHeight(20);
    mask->setFill(d.library->nullItem());
    mask->setStrokeColor(d.library->nullItem());
    clipped->addGraphic(mask);
    clipped->setClip(mask);
    auto turned = group("turned", 85);
    turned->setRotation(20);
    turned->setAlpha(0.8);
    auto frame = std::make_shared<DLFrame>();
    frame->setName(QStringLiteral("window"));
    frame->setAnchorX(120);
    frame->setAnchorY(5);
    frame->setWidth(40);
    frame->setHeight(40);
    auto framed = group("framed", 125, frame);
    framed->setClip(frame);
}

// A 60 × 30 canvas of the desk with a box of the colour (the whole canvas,
// or the rectangle given), and a frame over all of it when asked (its
// symbol frame). `upward` turns the canvas's y axis up, its origin at the
// lower left, before anything is placed.
std::shared_ptr<DLCanvas> addSymbolCanvas(CheckDocument& d, const char* identifier, double y,
                                          const std::shared_ptr<DLLibraryItem>& fill, bool withFrame,
                                          bool upward = false, const platform::Rect& boxRect = {0, 0, 60, 30})
{
    auto canvas = d.canvas->desk()->addCanvasWithSize({60, 30}, {300, y});
    canvas->setIdentifier(QString::fromLatin1(identifier));
    if (upward) {
        canvas->setIsFlipped(false);
        canvas->setOrigin({0, 0});
    }
    auto box = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    box->setName(QStringLiteral("face"));
    box->setAnchorX(boxRect.origin.x);
    box->setAnchorY(boxRect.origin.y);
    box->setWidth(boxRect.size.width);
    box->setHeight(boxRect.size.height);
    box->setFill(fill);
    box->setStrokeColor(d.library->nullItem());
    canvas->rootGroup()->addGraphic(box);
    if (withFrame) {
        auto frame = std::make_shared<DLFrame>();
        frame->setCanvas(canvas);
        frame->setName(QStringLiteral("bounds"));
        frame->setWidth(60);
        frame->setHeight(30);
        canvas->rootGroup()->addGraphic(frame);
    }
    return canvas;
}

// A symbol of the canvas at (x, 20) on the document's canvas.
std::shared_ptr<DLSymbol> placeSymbol(CheckDocument& d, const std::shared_ptr<DLCanvas>& canvas, const char* name, double x, double width,
                 double height)
{
    auto symbol = std::make_shared<DLSymbol>();
    symbol->setCanvas(d.canvas);
    symbol->setName(QString::fromLatin1(name));
    symbol->setAnchorX(x);
    symbol->setAnchorY(20);
    symbol->setWidth(width);
    symbol->setHeight(height);
    symbol->setSymbolProviderID(canvas->symbolProviderID());
    d.canvas->rootGroup()->addGraphic(symbol);
    return symbol;
}

// Symbols of a canvas without a frame and of one whose single frame is its
// symbol frame, and a symbol whose canvas is gone.
void addSymbols(CheckDocument& d)
{
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0, 0, 0));
    placeSymbol(d, addSymbolCanvas(d, "plainButton", 0, ink, false), "plainSymbol", 10, 60, 30);
    placeSymbol(d, addSymbolCanvas(d, "framedButton", 100, ink, true), "framedSymbol", 80, 60, 30);
    auto gone = addSymbolCanvas(d, "goneButton", 200, ink, false);
    placeSymbol(d, gone, "goneSymbol", 150, 60, 30);
    gone->setIsAvailableAsSymbol(false);
}

// Binds the graphic's property to the expression.
void bindExpression(DLGraphic& graphic, const char* property, const char* expression)
{
    KXError error;
    auto provider = DLValueProviderExpression::providerWithExpression(QString::fromLatin1(expression), &graphic, &error);
    if (!provider) {
        ADD_FAILURE() << expression << ": " << error.message().toStdString();
        return;
    }
    DLPropertyValueProviders providers = graphic.propertyValueProviders();
    providers.set(QString::fromLatin1(property), provider);
    graphic.setPropertyValueProviders(providers);
}

// Fills and shadows bound to expressions that make their colour, gradient
// or shadow: constant ones, ones over a number variable, a condition
// choosing between made shadows, on shapes, text and a group. No made item
// may be declared by its name (two would clash); each use writes its
// expression.
void addMadeItemBindings(CheckDocument& d)
{
    auto level = d.library->addVariableWithName(QStringLiteral("level"), DLVariable::KindNumber);
    level->setDoubleValue(40);
    level->setUsage(DLLibraryItem::UsageLocal);
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.1, 0.1, 0.1));
    auto star = addCheckShape<DLStar>(d, "redStar", 10, 10, 40, 40, nullptr, ink);
    bindExpression(*star, "fill", "makeColor(1, 0, 0, 1)");
    bindExpression(*star, "fillOuterShadow", "makeShadow(makeColor(0, 0, 1, 0.5), 2, -3, 4)");
    bindExpression(*star, "strokeColor", "makeColor(0, 0, level / 100, 1)");
    auto label = addCheckShape<DLRectangle>(d, "label", 60, 10, 80, 30, nullptr, nullptr);
    label->setText(QStringLiteral("Label"));
    bindExpression(*label, "fill", "makeColor(level / 100, 0.5, 0, 1)");
    bindExpression(*label, "fillInnerShadow", "level > 10 ? makeShadow(makeColor(1, 1, 0, 1), 1, 1, 2) : MISSING_SHADOW");
    bindExpression(*label, "fontColor", "makeColor(0, 0, 0, 1)");
    bindExpression(*label, "textOuterShadow", "makeShadow(makeColor(0, 1, 0, 1), 1, -1, level / 10)");
    bindExpression(*label, "strokeShadow", "makeShadow(ink, 1, 1, 1)");
    auto faded = addCheckShape<DLOval>(d, "faded", 150, 10, 40, 40, nullptr, nullptr);
    bindExpression(*faded, "fill", "makeGradient(makeColor(1, 0, 0, 1), makeColor(0, 0, level / 100, 1))");
    auto group = DLGroup::groupWithCanvas(d.canvas);
    group->setName(QStringLiteral("shadowed"));
    d.canvas->rootGroup()->addGraphic(group);
    auto inner = DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas);
    inner->setName(QStringLiteral("inner"));
    inner->setAnchorX(10);
    inner->setAnchorY(60);
    inner->setWidth(20);
    inner->setHeight(20);
    inner->setFill(ink);
    inner->setStrokeColor(d.library->nullItem());
    group->addGraphic(inner);
    bindExpression(*group, "shadow", "makeShadow(makeColor(0, 0, 0, 0.5), 2, 2, level / 20)");
}

// Colours and shadows chosen by a condition (a condition variable and a
// comparison), text in a made colour, and a gradient set as a stroke colour.
void addConditionalBindings(CheckDocument& d)
{
    d.library->addVariableWithName(QStringLiteral("on"), DLVariable::KindCondition)->setUsage(DLLibraryItem::UsageLocal);
    for (const char* name : {"progress", "limit"})
        d.library->addVariableWithName(QLatin1String(name), DLVariable::KindNumber)->setUsage(DLLibraryItem::UsageLocal);
    auto red = d.library->addColorWithName(QStringLiteral("red"), platform::Color::colorWithRed(1, 0, 0));
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.1, 0.1, 0.1));
    d.library->addShadowWithName(QStringLiteral("inner"), ink, 1, 1, 2, 0.5);
    d.library->addShadowWithName(QStringLiteral("outer"), red, 2, -2, 3, 1);
    auto shine = d.library->addGradientWithName(QStringLiteral("shine"), red, ink);
    auto box = addCheckShape<DLRectangle>(d, "box", 10, 10, 40, 30, red, ink);
    bindExpression(*box, "strokeColor", "on ? red : ink");
    bindExpression(*box, "fill", "progress > limit ? red : ink");
    bindExpression(*box, "fillInnerShadow", "on ? inner : outer");
    bindExpression(*box, "fillOuterShadow", "progress > limit ? outer : MISSING_SHADOW");
    auto label = addCheckShape<DLRectangle>(d, "label", 60, 10, 80, 30, nullptr, nullptr);
    label->setText(QStringLiteral("Label"));
    label->setFontColor(ink);
    bindExpression(*label, "fontColor", "makeColor(0.2, 0.4, 0.6, 1)");
    bindExpression(*label, "textOuterShadow", "on ? outer : inner");
    addCheckShape<DLOval>(d, "ring", 150, 10, 40, 40, nullptr, shine);
    // A drag leaves a coordinate a hair below zero.
    addCheckShape<DLRectangle>(d, "edge", 200, -1e-9, 5, 60, ink, nullptr);
}

// A colour passed as a parameter and another derived from it.
void addDerivedParameterColor(CheckDocument& d)
{
    auto tint = d.library->addColorWithName(QStringLiteral("tint"), platform::Color::colorWithRed(0.2, 0.5, 0.8));
    tint->setUsage(DLLibraryItem::UsageParameter);
    auto shade = d.library->addColorWithName(QStringLiteral("shade"), platform::Color::colorWithWhite(0));
    shade->setParentColor(tint);
    shade->setOperation(1);
    shade->setOperationAmount(0.4);
    addCheckShape<DLRectangle>(d, "box", 10, 10, 40, 30, shade, tint);
}

// A number parameter and a frame parameter whose width is derived from it,
// with a box that stretches with the frame: the frame's width expression
// names the other parameter.
void addDerivedParameter(CheckDocument& d)
{
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.2, 0.3, 0.7));
    auto size = d.library->addVariableWithName(QStringLiteral("size"), DLVariable::KindNumber);
    size->setDoubleValue(45);
    size->setUsage(DLLibraryItem::UsageParameter);
    auto frame = std::make_shared<DLFrame>();
    frame->setCanvas(d.canvas);
    frame->setName(QStringLiteral("area"));
    frame->setAnchorX(10);
    frame->setAnchorY(20);
    frame->setWidth(40);
    frame->setHeight(60);
    d.canvas->rootGroup()->addGraphic(frame);
    auto box = DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas);
    box->setName(QStringLiteral("box"));
    box->setAnchorX(15);
    box->setAnchorY(25);
    box->setWidth(30);
    box->setHeight(50);
    box->setFill(ink);
    box->setStrokeColor(d.library->nullItem());
    d.canvas->rootGroup()->addGraphic(box);
    KXError error;
    auto provider = DLValueProviderExpression::providerWithExpression(QStringLiteral("size * 2"), frame.get(), &error);
    if (!provider) {
        ADD_FAILURE() << error.message().toStdString();
        return;
    }
    provider->setLimit(frame->limitForProperty(QStringLiteral("displayWidth")));
    DLPropertyValueProviders providers = frame->propertyValueProviders();
    providers.set(QStringLiteral("displayWidth"), provider);
    frame->setPropertyValueProviders(providers);
}

// Boxes whose heights are bound to an infinity and to a number below the
// height's minimum: the canvas draws both at the minimum, and so must the
// code. A thick stroke makes the one-point height show.
void addClampedHeights(CheckDocument& d)
{
    auto paper = d.library->addColorWithName(QStringLiteral("paper"), platform::Color::colorWithRed(0.9, 0.6, 0.2));
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.1, 0.2, 0.5));
    double x = 20;
    const struct {
        const char* name;
        const char* height;
    } boxes[] = {{"infinite", "1/0"}, {"negative", "-5"}, {"plain", "1 + 20"}};
    for (const auto& [name, height] : boxes) {
        auto box = addCheckShape<DLRectangle>(d, name, x, 40, 50, 30, paper, ink);
        box->setStrokeWidth(4);
        KXError error;
        auto provider = DLValueProviderExpression::providerWithExpression(QString::fromLatin1(height), box.get(), &error);
        if (!provider) {
            ADD_FAILURE() << height << ": " << error.message().toStdString();
            continue;
        }
        // The limit a binding made in the inspector carries.
        provider->setLimit(box->limitForProperty(QStringLiteral("displayHeight")));
        DLPropertyValueProviders providers = box->propertyValueProviders();
        providers.set(QStringLiteral("displayHeight"), provider);
        box->setPropertyValueProviders(providers);
        x += 70;
    }
}

// A Bézier graphic of an open and a closed subpath, filled and stroked
// with round caps and bevelled joins, and a thick stroke alone.
void addRunPaths(CheckDocument& d)
{
    auto paper = d.library->addColorWithName(QStringLiteral("paper"), platform::Color::colorWithRed(0.9, 0.7, 0.3));
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.1, 0.2, 0.5));
    platform::BezierPath path;
    path.moveToPoint({10, 10});
    path.curveToPoint({70, 20}, {30, 60}, {60, 0});
    path.lineToPoint({80, 50});
    path.moveToPoint({100, 10});
    path.lineToPoint({150, 10});
    path.curveToPoint({120, 60}, {160, 40}, {140, 60});
    path.closePath();
    auto bezier = DLBezier::bezierWithBezierPath(path, d.canvas);
    bezier->setName(QStringLiteral("twoParts"));
    bezier->setFill(paper);
    bezier->setStrokeColor(ink);
    bezier->setStrokeWidth(3);
    bezier->setLineCapStyle(1);
    bezier->setLineJoinStyle(2);
    d.canvas->rootGroup()->addGraphic(bezier);
    auto thick = addCheckShape<DLStar>(d, "thickStar", 170, 20, 50, 50, nullptr, ink);
    thick->setStrokeWidth(4);
    thick->setLineJoinStyle(1);
}

// Groups turned and scaled inside a turned group, and a group at partial
// opacity whose shapes overlap.
void addRunGroups(CheckDocument& d)
{
    auto paper = d.library->addColorWithName(QStringLiteral("paper"), platform::Color::colorWithRed(0.3, 0.6, 0.9));
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.8, 0.2, 0.1));
    const auto box = [&](const std::shared_ptr<DLGroup>& group, const char* name, double x, double y,
                         const std::shared_ptr<DLColor>& fill) {
        auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas);
        shape->setName(QString::fromLatin1(name));
        shape->setAnchorX(x);
        shape->setAnchorY(y);
        shape->setWidth(30);
        shape->setHeight(20);
        shape->setFill(fill);
        shape->setStrokeColor(d.library->nullItem());
        group->addGraphic(shape);
    };
    auto outer = DLGroup::groupWithCanvas(d.canvas);
    outer->setName(QStringLiteral("outer"));
    d.canvas->rootGroup()->addGraphic(outer);
    box(outer, "outerBox", 20, 20, paper);
    auto inner = DLGroup::groupWithCanvas(d.canvas);
    inner->setName(QStringLiteral("inner"));
    outer->addGraphic(inner);
    box(inner, "innerBox", 50, 40, ink);
    inner->setRotation(-30);
    inner->setScaleX(1.5);
    inner->setScaleY(0.75);
    outer->setRotation(15);
    auto faded = DLGroup::groupWithCanvas(d.canvas);
    faded->setName(QStringLiteral("faded"));
    d.canvas->rootGroup()->addGraphic(faded);
    box(faded, "backBox", 140, 30, paper);
    box(faded, "frontBox", 155, 40, ink);
    faded->setAlpha(0.5);
}

// Five blend modes, each a disc over a bar.
void addRunBlendModes(CheckDocument& d)
{
    auto bar = d.library->addColorWithName(QStringLiteral("bar"), platform::Color::colorWithRed(0.2, 0.5, 0.8));
    auto disc = d.library->addColorWithName(QStringLiteral("disc"), platform::Color::colorWithRed(0.9, 0.6, 0.1));
    addCheckShape<DLRectangle>(d, "bar", 0, 40, 240, 30, bar, nullptr);
    const struct {
        const char* name;
        qint64 mode;
    } modes[] = {{"multiply", 1}, {"screen", 2}, {"overlay", 3}, {"darken", 4}, {"difference", 10}};
    double x = 10;
    for (const auto& m : modes) {
        auto shape = addCheckShape<DLOval>(d, m.name, x, 25, 40, 40, disc, nullptr);
        shape->setBlendMode(m.mode);
        x += 45;
    }
}

// Symbols of a canvas drawn stretched into the symbol and of one with a
// resizing frame, whose graphics follow the frame's springs: each canvas a
// box with a disc beside it, y pointing up.
void addRunSymbols(CheckDocument& d)
{
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.2, 0.3, 0.6));
    auto paper = d.library->addColorWithName(QStringLiteral("paper"), platform::Color::colorWithRed(0.9, 0.6, 0.4));
    const auto provider = [&](const char* identifier, double y, bool withFrame) {
        auto canvas = addSymbolCanvas(d, identifier, y, ink, withFrame, true, {2, 2, 40, 20});
        auto dot = DLGraphic::graphicWithCanvas<DLOval>(canvas);
        dot->setName(QStringLiteral("dot"));
        dot->setAnchorX(44);
        dot->setAnchorY(10);
        dot->setWidth(12);
        dot->setHeight(12);
        dot->setFill(paper);
        dot->setStrokeColor(d.library->nullItem());
        canvas->rootGroup()->addGraphic(dot);
        return canvas;
    };
    placeSymbol(d, provider("stretchedButton", 0, false), "stretched", 10, 90, 45);
    // The disc of the framed canvas takes its colour as a parameter, which
    // the symbol sets to another library colour.
    auto tint = d.library->addColorWithName(QStringLiteral("tint"), platform::Color::colorWithRed(0.1, 0.7, 0.2));
    tint->setUsage(DLLibraryItem::UsageParameter);
    auto accent = d.library->addColorWithName(QStringLiteral("accent"), platform::Color::colorWithRed(0.8, 0.1, 0.5));
    auto framed = provider("framedButton", 100, true);
    for (const auto& graphic : framed->allGraphics())
        if (auto dot = std::dynamic_pointer_cast<DLOval>(graphic))
            dot->setFill(tint);
    placeSymbol(d, framed, "framed", 120, 100, 45)
        ->setValueForUndefinedKey(platform::Value(accent), QStringLiteral("VIRTUAL__") + tint->identifier());
}

// Linear gradients at 0°, `slant` and 90° and a radial one, off-centre.
void addRunGradientsSlanted(CheckDocument& d, double slant)
{
    auto a = d.library->addColorWithName(QStringLiteral("start"), platform::Color::colorWithRed(1, 0.8, 0));
    auto b = d.library->addColorWithName(QStringLiteral("end"), platform::Color::colorWithRed(0, 0.2, 0.9));
    auto shine = d.library->addGradientWithName(QStringLiteral("shine"), a, b);
    const struct {
        const char* name;
        qint64 type;
        double angle;
    } cases[] = {{"flat", 0, 0}, {"slanted", 0, slant}, {"upright", 0, 90}, {"radial", 1, 0}};
    double x = 10;
    for (const auto& c : cases) {
        auto shape = addCheckShape<DLRectangle>(d, c.name, x, 20, 50, 60, shine, nullptr);
        shape->setFillGradientType(c.type);
        shape->setFillGradientAngle(c.angle);
        shape->setFillGradientStartCenter({-5, 0});
        shape->setFillGradientEndCenter({5, 5});
        shape->setFillGradientEndRadius(25);
        x += 55;
    }
}

// A single image fill on a box and, faded, on an oval larger than the
// image: a picture of four coloured quarters, wider than high, so that a
// picture drawn upside down, mirrored or placed elsewhere shows.
void addRunImages(CheckDocument& d)
{
    platform::Bitmap bitmap(24, 16, true);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool left = x < 12, top = y < 8;
            bitmap.setPixelRGBA8(x, y, {uint8_t(left ? 230 : 20), uint8_t(top ? 200 : 40), uint8_t(left == top ? 30 : 220), 255});
        }
    auto quarters = DLImage::imageWithName(QStringLiteral("quarters"));
    quarters->setImageResources(
        {DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap, 1), 1)});
    d.library->addLibraryItem(quarters);
    addCheckShape<DLRectangle>(d, "pictureBox", 20, 20, 24, 16, quarters, nullptr)->setFillPatternType(0);
    auto oval = addCheckShape<DLOval>(d, "pictureOval", 80, 30, 60, 50, quarters, nullptr);
    oval->setFillPatternType(0);
    oval->setAlpha(0.6);
}

void addRunGradients(CheckDocument& d) { addRunGradientsSlanted(d, 30); }
// For a flipped canvas, where the code turns the angle round: -30° there
// is written as 30°.
void addRunGradientsTurned(CheckDocument& d) { addRunGradientsSlanted(d, -30); }

} // namespace

const std::vector<CheckFixture>& checkFixtures()
{
    static const std::vector<CheckFixture> fixtures = {
        // Nothing drawn: the method or bare statements with no declarations.
        {"emptyCanvas", {}, {}, {}},
        // A drawing method taking every kind of parameter.
        // The Swift headers give the colour parameter a default naming the
        // local colour "accent", which the body declares.
        {"parameterKinds", addParameterKinds,
         [](DLCodeProcedural& code, quint64, CheckDocument& d) { setParameterKinds(code, d); }, {}},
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
         {}},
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
             if (hasPlatformTransforms(target)) {
                 code.requestCGAffineTransform();
                 code.requestUserSpaceOffset();
             }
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
             if (hasPlatformTransforms(target)) {
                 code.requestCGAffineTransform();
                 code.requestUserSpaceOffset();
             }
             if (isIOS(target))
                 code.requestCGColorSpace();
         },
         {}},
        // Shapes, strokes, text, transforms and colours as the path-graphic,
        // outline, rectangular-graphic and colour visitors write them.
        {"everyShape", addEveryShape, {}, {}, true},
        {"dashedStroke", addDashedStroke, {}, {}, true},
        {"textAlignments", addTextAlignments, {}, {}, true},
        {"transformedAndFaded", addTransformedAndFaded, {}, {}, true},
        {"derivedColors", addDerivedColors, {}, {}, true},
        // Expressions, user functions, gradients, images and fonts as the
        // variable, gradient, image and font visitors write them.
        {"expressionsAndFunctions", addExpressionsAndFunctions, {}, {}, true, true},
        {"gradientsAndImages", addGradientsAndImages, requestGradientsAndImages, {}, true},
        {"systemFonts", addSystemFonts, {}, {}, true},
        // Shadows, gradient and image fills, groups, frames and symbols.
        {"shadows", addShadows, {}, {QStringLiteral("UsageExpressionForFontSizeCodeGenError")}, true},
        {"gradients", addGradients, {}, {}, true},
        {"imageFills", addImageFills, {}, {}, true},
        {"groups", addGroups, {}, {}, true},
        {"symbols", addSymbols, {}, {}, true},
        {"madeItemBindings", addMadeItemBindings, {}, {}, true},
        {"conditionalBindings", addConditionalBindings, {}, {}, true},
        {"derivedParameterColor", addDerivedParameterColor,
         [](DLCodeProcedural& code, quint64, CheckDocument& d) {
             for (const auto& color : d.library->colors())
                 if (color->name() == QLatin1String("tint"))
                     code.setParameters({color});
         },
         {}, true},
        {"derivedParameter", addDerivedParameter,
         [](DLCodeProcedural& code, quint64, CheckDocument& d) {
             DLCodeProcedural::Parameters parameters{variableNamed(d, QStringLiteral("size"))};
             for (const auto& frame : d.canvas->rootGroup()->frames())
                 parameters.push_back(frame);
             code.setParameters(parameters);
         },
         {}, true},
        {"clampedHeights", addClampedHeights, {}, {}, true},
    };
    return fixtures;
}

std::shared_ptr<DLCodeProcedural> checkGenerator(const std::shared_ptr<DLCanvas>& canvas,
                                                 const std::shared_ptr<DLLibrary>& library, quint64 target,
                                                 const CheckSetting& s, const QString& styleClass,
                                                 bool drawsEverything)
{
    DLCode::Selection selection;
    if (drawsEverything)
        for (const auto& graphic : canvas->allGraphics())
            selection.insert(graphic);
    const auto code = std::dynamic_pointer_cast<DLCodeProcedural>(
        DLCode::codeForCanvas(canvas, selection, library, target, s.memoryManagement, s.iosVersion, s.osxVersion,
                              s.swiftVersion, 0, styleClass.isEmpty() ? QStringLiteral("Looksmith") : styleClass));
    if (code && !styleClass.isEmpty()) {
        code->setIsPartOfLooksmith(true);
        // A canvas with a symbol frame is drawn into that frame instead.
        code->setShouldGenerateResizingMethod(canvas->scaling() == 1 && !canvas->hasSymbolFrame());
    }
    return code;
}

const std::vector<CheckFixture>& runCheckFixtures()
{
    static const std::vector<CheckFixture> fixtures = {
        {"runPaths", addRunPaths, {}, {}, true},
        {"runGroups", addRunGroups, {}, {}, true},
        {"runBlendModes", addRunBlendModes, {}, {}, true},
        {"runGradients", addRunGradients, {}, {}, true},
        {"runGradientsTurned", addRunGradientsTurned, {}, {}, true},
        {"runSymbols", addRunSymbols, {}, {}, true},
        {"runImages", addRunImages, {}, {}, true},
    };
    return fixtures;
}

void layOutAsMadeOnDownwardCanvas(CheckDocument& d)
{
    if (!d.canvas->isFlipped())
        return;
    for (const auto& graphic : d.canvas->allGraphics()) {
        const auto rectangular = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic);
        if (!rectangular || std::dynamic_pointer_cast<DLBezier>(graphic))
            continue;
        // Group space counts upwards: the top edge at y counting down is at -y.
        const double top = rectangular->anchorY();
        rectangular->setX(0);
        rectangular->setY(-rectangular->height());
        rectangular->setAnchorY(-top);
    }
}

CheckDocument checkDocument(const std::shared_ptr<DLDocument>& document, const CheckFixture& fixture, bool flipped,
                            bool originAtCorner)
{
    CheckDocument d;
    d.document = document;
    d.canvas = d.document->allCanvases().front();
    d.canvas->setIdentifier(QStringLiteral("canvas1"));
    d.canvas->setWidth(240);
    d.canvas->setHeight(120);
    d.canvas->setIsFlipped(flipped);
    if (originAtCorner)
        d.canvas->setOrigin(flipped ? platform::Point{0, d.canvas->height()} : platform::Point{0, 0});
    d.library = d.document->library();
    if (fixture.build)
        fixture.build(d);
    return d;
}
