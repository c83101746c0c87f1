// Generated Android drawing run on the JVM over the java.awt-backed
// stand-ins (android/graphics), its pixels compared with our renderer's:
// every fixture the engine draws whole, flipped and not, as the code
// panel's canvas code and as the drawing method of the document's style
// class, goes into one program (one javac run, one virtual machine) that
// draws each on a white bitmap of the canvas's size and writes a PNG. A
// draw that leaves a save (or layer) open, or restores one it did not make,
// fails, and so does a second draw that makes a path or a blur mask
// filter or decodes a bitmap. What Android cannot draw is warned in the
// code, and that picture is compared with ours of the document without
// it. Text is compared loosely (Java2D's fonts are not ours): inside its
// box grown by its shadows, both pictures show ink of its colours. Image
// files the generation writes go beside the code, with a resource class
// naming them that the stand-ins' BitmapFactory reads. Fixtures whose code
// still holds a node no module prints are named and left out. The
// placement fixtures run in every origin placement in both y directions,
// and symbolic icons of the system's theme run as imported from SVG.

#include "AndroidRunSupport.h"
#include "CheckFixtures.h"
#include "CodeCheck.h"
#include "PlacementFixtures.h"
#include "EngineFixtures.h"
#include "RunProgram.h"

#include "app/AppTestSupport.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"
#include "model/graphics/DLSymbol.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXError.h"
#include "render/DLCanvasRenderer.h"
#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/DLCodeRulegraft.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "rulegraft/modules/DGRuleFile.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>

// Named, so that no unity batch meets its helpers beside another file's.
namespace androiddrawingrun {
namespace {

using namespace codecheck;
using androidrun::drawingArguments;
using androidrun::hoistedFrames;
using androidrun::overWhite;
using androidrun::unprintedNodes;

// The document without what Android cannot draw (as the code's warning
// says), for our picture; empty when Android draws everything.
using Without = std::function<void(CheckDocument&)>;

std::shared_ptr<DLGraphic> graphicNamed(const CheckDocument& d, const char* name)
{
    for (const auto& graphic : d.canvas->allGraphics())
        if (graphic->name() == QLatin1String(name))
            return graphic;
    ADD_FAILURE() << "no graphic " << name;
    return nullptr;
}

Without normalBlendMode(const char* name)
{
    return [name](CheckDocument& d) {
        if (const auto graphic = std::dynamic_pointer_cast<DLRectangularGraphic>(graphicNamed(d, name)))
            graphic->setBlendMode(0);
    };
}

struct RunnableFixture {
    const char* name;
    bool unflipped;
    bool flipped;
    // The warning the code must hold, and the document without it.
    const char* warning = nullptr;
    Without without = {};
    // Whether the run must draw it (the engine prints it whole).
    bool required = true;
    // Whether the canvas code runs beside the style class (a symbol's
    // canvas code calls the class's drawing methods of the symbol's canvas).
    bool canvasCodeRuns = true;
    // A fault of the generated code the run shows (its pictures must
    // differ from ours, so that a mend is noticed); empty when they match.
    const char* knownFault = nullptr;
    // A variant of the fixture, named after it ("runImages-tiled"): the
    // change made to both documents, ours and the generated one (without a
    // name, a change to the fixture's own run: what the stand-ins cannot
    // draw).
    const char* variant = nullptr;
    Without change = {};
    // Whether the second draw must make no rectangle or matrix either (the
    // geometry it measures is kept in the canvas cache).
    bool keepsGeometry = false;
    // Whether it is also drawn with each frame resized by the model to 1.5
    // times its width and 0.7 times its height, the code given the new frame.
    bool resized = false;
};

// Image fills tiled, the pattern fixed to the shape.
void tileImageFills(CheckDocument& d)
{
    for (const auto& graphic : d.canvas->allGraphics())
        if (const auto shape = std::dynamic_pointer_cast<DLPathGraphic>(graphic); shape && shape->fillPatternType() == 0)
            shape->setFillPatternType(1);
}

// Android's radial shader has one centre: the run's circular gradients
// drawn by ours from the start circle's centre, as the code does.
Without singleCentres()
{
    return [](CheckDocument& d) {
        for (const auto& graphic : d.canvas->allGraphics())
            if (const auto shape = std::dynamic_pointer_cast<DLPathGraphic>(graphic); shape && shape->fillGradientType() == 1)
                shape->setFillGradientEndCenter(shape->fillGradientStartCenter());
    };
}

// Resizable gradient fills in a frame the drawing method takes as a
// parameter, every shape following it on both axes: two-point on a
// rectangle and on a Bézier triangle, circular with one centre on an oval
// (and of no size on another), angle gradients at 0 and 45 degrees on
// a rectangle and a rounded one. For
// a canvas counting downwards (the run draws it flipped only): rectangles
// are given by their top edge's distance from the canvas's top, each
// graphic hung from its anchor at that corner, so that it needs no
// transformation of its own and the frame governs it whole.
void addRunGradientsResized(CheckDocument& d)
{
    auto a = d.library->addColorWithName(QStringLiteral("start"), platform::Color::colorWithRed(0.9, 0.8, 0.1));
    auto b = d.library->addColorWithName(QStringLiteral("end"), platform::Color::colorWithRed(0.1, 0.2, 0.8));
    auto shine = d.library->addGradientWithName(QStringLiteral("shine"), a, b);
    const auto hang = [&](const std::shared_ptr<DLRectangularGraphic>& graphic, double x, double top, double width, double height) {
        graphic->setAnchorX(x);
        graphic->setAnchorY(-top);
        graphic->setWidth(width);
        graphic->setHeight(height);
        graphic->setX(0);
        graphic->setY(-height);
    };
    auto frame = std::make_shared<DLFrame>();
    frame->setCanvas(d.canvas);
    frame->setName(QStringLiteral("stretch"));
    hang(frame, 5, 5, 150, 62);
    d.canvas->rootGroup()->addGraphic(frame);
    const auto follow = [&](const std::shared_ptr<DLPathGraphic>& shape, const char* name, qint64 type, double angle) {
        shape->setName(QString::fromLatin1(name));
        shape->setFill(shine);
        shape->setStrokeColor(d.library->nullItem());
        shape->setFillGradientType(type);
        shape->setFillGradientAngle(angle);
        shape->setFlexibleMinX(true);
        shape->setFlexibleMaxX(true);
        shape->setFlexibleWidth(true);
        shape->setFlexibleMinY(true);
        shape->setFlexibleMaxY(true);
        shape->setFlexibleHeight(true);
    };
    const auto add = [&](const std::shared_ptr<DLPathGraphic>& shape, double x, double top, double width, double height) {
        hang(shape, x, top, width, height);
        d.canvas->rootGroup()->addGraphic(shape);
    };
    auto box = DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas);
    follow(box, "twoPointBox", 2, 0);
    box->setFillGradientStartCenter({-10, 0});
    box->setFillGradientEndCenter({12, 6});
    add(box, 10, 10, 40, 25);
    // Group space: the triangle's top edge 10 below the canvas's top.
    platform::BezierPath path;
    path.moveToPoint({55, -10});
    path.lineToPoint({95, -10});
    path.lineToPoint({75, -35});
    path.closePath();
    auto wedge = DLBezier::bezierWithBezierPath(path, d.canvas);
    follow(wedge, "twoPointWedge", 2, 0);
    wedge->setFillGradientStartCenter({-15, -5});
    wedge->setFillGradientEndCenter({15, 5});
    d.canvas->rootGroup()->addGraphic(wedge);
    auto disc = DLGraphic::graphicWithCanvas<DLOval>(d.canvas);
    follow(disc, "oneCentre", 1, 0);
    disc->setFillGradientStartCenter({4, 2});
    disc->setFillGradientEndCenter({4, 2});
    disc->setFillGradientStartRadius(3);
    disc->setFillGradientEndRadius(16);
    add(disc, 100, 10, 45, 25);
    // Two circles of no size: ours draws nothing, nor may the code (the
    // platform refuses a radial shader of radius 0).
    auto dot = DLGraphic::graphicWithCanvas<DLOval>(d.canvas);
    follow(dot, "noSize", 1, 0);
    dot->setFillGradientStartCenter({0, 0});
    dot->setFillGradientEndCenter({0, 0});
    dot->setFillGradientStartRadius(0);
    dot->setFillGradientEndRadius(0);
    add(dot, 115, 40, 30, 22);
    auto flat = DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas);
    follow(flat, "angleFlat", 0, 0);
    add(flat, 10, 40, 40, 20);
    auto slant = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(d.canvas);
    follow(slant, "angleSlant", 0, 45);
    slant->setCornerRadius(5);
    add(slant, 55, 40, 50, 22);
}

void bindTo(DLGraphic& graphic, const char* property, const char* expression)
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

// A meter canvas (counting upwards) taking a parameter of every kind a
// symbol passes: a percentage, a fraction, an angle, a point, a size, a
// rectangle, a colour, a gradient and a shadow; two symbols of it on the
// canvas with their own values.
void addSymbolParameterKinds(CheckDocument& d)
{
    auto meter = d.canvas->desk()->addCanvasWithSize({80, 40}, {300, 0});
    meter->setIdentifier(QStringLiteral("meter"));
    meter->setIsFlipped(false);
    meter->setOrigin({0, 0});
    const auto parameter = [&](const char* name, int kind) {
        auto variable = d.library->addVariableWithName(QString::fromLatin1(name), kind);
        variable->setUsage(DLLibraryItem::UsageParameter);
        return variable;
    };
    auto progress = parameter("progress", DLVariable::KindPercent);
    progress->setDoubleValue(50);
    auto level = parameter("level", DLVariable::KindFraction);
    level->setDoubleValue(0.5);
    auto turn = parameter("turn", DLVariable::KindAngle);
    turn->setDoubleValue(20);
    auto spot = parameter("spot", DLVariable::KindPoint);
    spot->setPointValue({50, 20});
    auto extent = parameter("extent", DLVariable::KindSize);
    extent->setSizeValue({12, 10});
    auto area = parameter("area", DLVariable::KindRectangle);
    area->setRectValue({60, 4, 14, 8});
    auto ink = d.library->addColorWithName(QStringLiteral("meterInk"), platform::Color::colorWithRed(0.2, 0.4, 0.8));
    ink->setUsage(DLLibraryItem::UsageParameter);
    auto warm = d.library->addColorWithName(QStringLiteral("warm"), platform::Color::colorWithRed(0.95, 0.6, 0.1));
    auto cool = d.library->addColorWithName(QStringLiteral("cool"), platform::Color::colorWithRed(0.1, 0.6, 0.5));
    auto shine = d.library->addGradientWithName(QStringLiteral("meterShine"), warm, cool);
    shine->setUsage(DLLibraryItem::UsageParameter);
    auto drop = d.library->addShadowWithName(QStringLiteral("meterDrop"), ink, 2, -2, 2, 0.7);
    drop->setUsage(DLLibraryItem::UsageParameter);
    const auto box = [&](const char* name, double x, double y, double width, double height, const std::shared_ptr<DLLibraryItem>& fill) {
        auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(meter);
        shape->setName(QString::fromLatin1(name));
        shape->setAnchorX(x);
        shape->setAnchorY(y);
        shape->setWidth(width);
        shape->setHeight(height);
        shape->setFill(fill);
        shape->setStrokeColor(d.library->nullItem());
        meter->rootGroup()->addGraphic(shape);
        return shape;
    };
    bindTo(*box("bar", 4, 26, 30, 10, ink), "width", "progress * 0.6");
    bindTo(*box("glow", 4, 4, 40, 18, shine), "alpha", "level");
    auto needle = box("needle", 48, 28, 24, 4, ink);
    bindTo(*needle, "rotation", "turn");
    needle->setFillOuterShadow(drop);
    auto dot = DLGraphic::graphicWithCanvas<DLOval>(meter);
    dot->setName(QStringLiteral("dot"));
    dot->setFill(warm);
    dot->setStrokeColor(d.library->nullItem());
    meter->rootGroup()->addGraphic(dot);
    bindTo(*dot, "x", "spot.x");
    bindTo(*dot, "y", "spot.y");
    bindTo(*dot, "width", "extent.width");
    bindTo(*dot, "height", "extent.height");
    auto tag = box("tag", 0, 0, 10, 10, cool);
    bindTo(*tag, "x", "area.x");
    bindTo(*tag, "y", "area.y");
    bindTo(*tag, "width", "area.width");
    bindTo(*tag, "height", "area.height");

    struct Placed {
        const char* name;
        double x, y;
        double progress, level, turn;
        platform::Point spot;
        platform::Size extent;
        platform::Rect area;
        std::shared_ptr<DLLibraryItem> ink, shine, drop;
    };
    // The items each symbol passes: the canvas's own parameters' would make
    // them parameters of the canvas drawing the symbols too.
    auto red = d.library->addColorWithName(QStringLiteral("alarm"), platform::Color::colorWithRed(0.8, 0.1, 0.1));
    auto dusk = d.library->addGradientWithName(QStringLiteral("dusk"), cool, red);
    auto deep = d.library->addShadowWithName(QStringLiteral("deep"), red, -2, -3, 3, 0.8);
    // One gradient for both: the canvas keeps one shader per path, which
    // two gradients would make anew on every draw.
    const Placed symbols[] = {{"meterA", 10, 10, 80, 0.9, -30, {40, 12}, {16, 14}, {62, 2, 12, 12}, cool, dusk, deep},
                              {"meterB", 120, 60, 25, 0.3, 45, {56, 18}, {8, 8}, {58, 6, 16, 6}, red, dusk, deep}};
    for (const auto& s : symbols) {
        auto symbol = std::make_shared<DLSymbol>();
        symbol->setCanvas(d.canvas);
        symbol->setName(QString::fromLatin1(s.name));
        symbol->setSymbolProviderID(meter->symbolProviderID());
        d.canvas->rootGroup()->addGraphic(symbol);
        symbol->setAnchorX(s.x);
        symbol->setAnchorY(d.canvas->isFlipped() ? -s.y : d.canvas->height() - s.y - 40);
        symbol->setX(0);
        symbol->setY(d.canvas->isFlipped() ? -40 : 0);
        symbol->setWidth(80);
        symbol->setHeight(40);
        const auto set = [&](const platform::Value& value, const std::shared_ptr<DLVariable>& variable, const char* component = nullptr) {
            symbol->setValueForUndefinedKey(value, component ? DLSymbolParameter::componentName(variable->identifier(), QString::fromLatin1(component))
                                                             : DLSymbolParameter::baseName(variable->identifier()));
        };
        set(platform::Value(s.progress), progress);
        set(platform::Value(s.level), level);
        set(platform::Value(s.turn), turn);
        set(platform::Value(s.spot.x), spot, "x");
        set(platform::Value(s.spot.y), spot, "y");
        set(platform::Value(s.extent.width), extent, "width");
        set(platform::Value(s.extent.height), extent, "height");
        set(platform::Value(s.area.origin.x), area, "x");
        set(platform::Value(s.area.origin.y), area, "y");
        set(platform::Value(s.area.size.width), area, "width");
        set(platform::Value(s.area.size.height), area, "height");
        symbol->setValueForUndefinedKey(platform::Value(s.ink), DLSymbolParameter::baseName(ink->identifier()));
        symbol->setValueForUndefinedKey(platform::Value(s.shine), DLSymbolParameter::baseName(shine->identifier()));
        symbol->setValueForUndefinedKey(platform::Value(s.drop), DLSymbolParameter::baseName(drop->identifier()));
    }
}

// Radial gradients between two equal circles about one centre, on a box
// and an oval, beside one from a point: ours paints nothing between equal
// circles, where the platform's shader would paint a disc.
void addEqualRadialCircles(CheckDocument& d)
{
    auto a = d.library->addColorWithName(QStringLiteral("start"), platform::Color::colorWithRed(0.9, 0.8, 0.1));
    auto b = d.library->addColorWithName(QStringLiteral("end"), platform::Color::colorWithRed(0.1, 0.2, 0.8));
    auto shine = d.library->addGradientWithName(QStringLiteral("shine"), a, b);
    const struct {
        const char* name;
        bool oval;
        double x, startRadius, endRadius;
    } shapes[] = {{"equalBox", false, 10, 20, 20}, {"equalOval", true, 90, 12, 12}, {"fromPoint", false, 170, 0, 25}};
    for (const auto& c : shapes) {
        auto shape = c.oval ? std::shared_ptr<DLPathGraphic>(DLGraphic::graphicWithCanvas<DLOval>(d.canvas))
                            : std::shared_ptr<DLPathGraphic>(DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas));
        shape->setName(QString::fromLatin1(c.name));
        shape->setAnchorX(c.x);
        shape->setAnchorY(d.canvas->isFlipped() ? -90 : 30);
        shape->setWidth(60);
        shape->setHeight(60);
        shape->setFill(shine);
        shape->setStrokeColor(d.library->nullItem());
        shape->setFillGradientType(1);
        shape->setFillGradientStartCenter({0, 0});
        shape->setFillGradientEndCenter({0, 0});
        shape->setFillGradientStartRadius(c.startRadius);
        shape->setFillGradientEndRadius(c.endRadius);
        d.canvas->rootGroup()->addGraphic(shape);
    }
}

// Artwork as users bring it: symbolic icons of the system's icon theme
// (adwaita-icon-theme) imported from SVG onto the canvas. Their pictures
// differ from ours only on antialiased edges, which the comparison's
// neighbourhood takes.
const char* const kArtwork[] = {
    "/usr/share/icons/Adwaita/scalable/status/weather-few-clouds-symbolic.svg",
    "/usr/share/icons/Adwaita/scalable/status/alarm-symbolic.svg",
    "/usr/share/icons/Adwaita/scalable/status/airplane-mode-symbolic.svg",
    "/usr/share/icons/Adwaita/scalable/status/appointment-soon-symbolic.svg",
};

const std::vector<CheckFixture>& androidArtworkFixtures()
{
    static const std::vector<CheckFixture> fixtures = [] {
        std::vector<CheckFixture> all;
        for (const char* path : kArtwork) {
            CheckFixture fixture{nullptr, {}, {}, {}, true};
            static std::deque<QByteArray> names;
            names.push_back(QByteArray("artwork-") + QFileInfo(QString::fromLatin1(path)).completeBaseName().toLatin1());
            fixture.name = names.back().constData();
            fixture.build = [path](CheckDocument& d) {
                const auto failure = DLImportFileAndWait(QString::fromLatin1(path), d.document, d.canvas);
                EXPECT_FALSE(failure) << path << ": " << failure.value_or(QString()).toStdString();
            };
            all.push_back(fixture);
        }
        return all;
    }();
    return fixtures;
}

// Fixtures of this run only.
const std::vector<CheckFixture>& androidRunFixtures()
{
    static const std::vector<CheckFixture> fixtures = {{"runGradientsResized", addRunGradientsResized, {}, {}, true},
                                                       {"symbolParameterKinds", addSymbolParameterKinds, {}, {}, true},
                                                       {"equalRadialCircles", addEqualRadialCircles, {}, {}, true}};
    return fixtures;
}

// The placement fixtures in every origin placement, in both y directions
// ("toolbarSymbol@bottomLeft"): the canvas turned and its origin moved
// before the fixture is built, as the web targets' checks place them.
const std::vector<CheckFixture>& androidPlacementFixtures()
{
    static const std::vector<CheckFixture> fixtures = [] {
        static std::deque<std::string> names;
        std::vector<CheckFixture> placed;
        for (const CheckPlacement& placement : everyCheckPlacement())
            for (const CheckFixture& fixture : placementFixtures()) {
                names.push_back(std::string(fixture.name) + "@" + placement.name);
                CheckFixture moved = fixture;
                moved.name = names.back().c_str();
                moved.build = [placement, build = fixture.build](CheckDocument& d) {
                    applyPlacement(d, placement);
                    build(d);
                };
                placed.push_back(std::move(moved));
            }
        return placed;
    }();
    return fixtures;
}

// A resize by the model scales a circular gradient by the ratio of the
// shape's diagonals; the generated code keeps it circular by the smaller of
// the width and height ratios. Ours is given the code's scale, so that the
// rest of the picture is compared.
void circlesBySmallerRatio(const CheckDocument& before, CheckDocument& after)
{
    for (const auto& graphic : after.canvas->allGraphics()) {
        const auto shape = std::dynamic_pointer_cast<DLPathGraphic>(graphic);
        if (!shape || shape->fillGradientType() != 1)
            continue;
        const auto original = std::dynamic_pointer_cast<DLPathGraphic>(graphicNamed(before, shape->name().toLatin1().constData()));
        if (!original)
            continue;
        const platform::Rect o = original->rectInShapeSpace(), n = shape->rectInShapeSpace();
        const double ratio = std::min(n.size.width / o.size.width, n.size.height / o.size.height);
        const platform::Point start = original->fillGradientStartCenter(), end = original->fillGradientEndCenter();
        shape->setFillGradientStartRadius(original->fillGradientStartRadius() * ratio);
        shape->setFillGradientEndRadius(original->fillGradientEndRadius() * ratio);
        shape->setFillGradientStartCenter({start.x * ratio, start.y * ratio});
        shape->setFillGradientEndCenter({end.x * ratio, end.y * ratio});
    }
}

// The runs the engine makes that are not drawn as they should yet, with
// the reason: reported by name, never compared or passed.
QString pendingRun(bool flipped)
{
    (void)flipped;
    return {};
}

std::vector<RunnableFixture> ownFixtures();

// Symbols run unflipped only, as in the GNUstep run; the placement
// fixtures once each, their placement turning the canvas.
const std::vector<RunnableFixture>& runnableFixtures()
{
    static const std::vector<RunnableFixture> fixtures = [] {
        std::vector<RunnableFixture> runs = ownFixtures();
        for (const CheckFixture& fixture : androidArtworkFixtures())
            runs.push_back(RunnableFixture{fixture.name, true, false});
        for (const CheckFixture& fixture : androidPlacementFixtures()) {
            RunnableFixture run{fixture.name, true, false};
            // Resized too: the frame's children follow it.
            run.resized = std::string(fixture.name).starts_with("frameWithChildren@");
            runs.push_back(run);
        }
        return runs;
    }();
    return fixtures;
}

// The check's own fixtures and the engine's that it runs.
std::vector<RunnableFixture> ownFixtures()
{
    return {
        {"emptyCanvas", true, true},
        {"everyShape", true, true},
        {"runPaths", true, true},
        {"derivedColors", true, true},
        {"runGroups", true, true},
        // Multiply drawn in two passes, separable as ours, where the layer
        // is clear too; screen, overlay and darken (and lighten, in a
        // variant) leave the canvas alone there.
        {"runBlendModes", true, true, "Blend mode Difference is not supported in Android.", normalBlendMode("difference")},
        // The multiply disc faded: its opacity in a layer of its own.
        {"runBlendModes", true, true, "Blend mode Difference is not supported in Android.", normalBlendMode("difference"), true, true,
         nullptr, "faded", [](CheckDocument& d) {
             if (const auto graphic = std::dynamic_pointer_cast<DLRectangularGraphic>(graphicNamed(d, "multiply")))
                 graphic->setAlpha(0.5);
         }},
        {"runBlendModes", true, false, "Blend mode Difference is not supported in Android.", normalBlendMode("difference"), true, true,
         nullptr, "lighten", [](CheckDocument& d) {
             if (const auto graphic = std::dynamic_pointer_cast<DLRectangularGraphic>(graphicNamed(d, "darken")))
                 graphic->setBlendMode(5);
         }},
        {"transformedAndFaded", true, true, "Blend mode PlusLighter is not supported in Android.", normalBlendMode("lighter")},
        {"groups", true, true, "Shadow of group is not supported",
         [](CheckDocument& d) {
             if (const auto group = std::dynamic_pointer_cast<DLGroup>(graphicNamed(d, "isolated")))
                 group->setShadow(d.library->nullItem());
         },
         false},
        // Heights bound beyond their limit: clamped in the code as drawn.
        {"clampedHeights", true, true, nullptr, {}, false},
        // Symbols on a canvas counting upwards: each symbol's rectangle turned
        // back for the call, the frame it passes turned by the canvas drawn.
        // The canvas code calls the symbols' drawing methods on the style
        // class beside it.
        {"runSymbols", true, false, nullptr, {}, false},
        // Image fills of a drawable resource, drawn once and tiled.
        {"runImages", true, true},
        {"runImages", true, true, nullptr, {}, true, true, nullptr, "tiled", tileImageFills},
        // Its outer shadows' tracked transformation makes matrices on every draw.
        {"gradients", true, true, "Android only supports radial gradients with single end", singleCentres()},
        // Their tracked transformation is a stack of matrices made on every draw.
        {"runGradients", true, false, "Android only supports radial gradients with single endpoint.", singleCentres()},
        {"runGradientsTurned", false, true, "Android only supports radial gradients with single endpoint.", singleCentres()},
        {"runGradientsResized", false, true, nullptr, {}, true, true, nullptr, nullptr, {}, true, true},
        // Its frames resized, the pie following its frame parameter; on the
        // downward canvas the graphics stand at their default corners, as
        // the editor makes them there.
        {"everyShape", true, true, nullptr, {}, true, true, nullptr, "asMade", layOutAsMadeOnDownwardCanvas, false, true},
        {"shadows", true, true},
        {"runShadows", true, true},
        {"textAlignments", true, true},
        // A symbol of every parameter kind, on canvases of both directions.
        {"symbolParameterKinds", true, true},
        {"equalRadialCircles", true, true},
    };
}

const CheckFixture* fixtureNamed(const char* name)
{
    for (const auto* list : {&checkFixtures(), &runCheckFixtures(), &androidRunFixtures(), &androidPlacementFixtures(),
                             &androidArtworkFixtures()})
        for (const CheckFixture& fixture : *list)
            if (qstrcmp(fixture.name, name) == 0)
                return &fixture;
    return nullptr;
}

// Our renderer's picture of the whole canvas drawn over a white backdrop
// (a white rectangle behind every graphic, beyond the canvas's edges), as
// the run draws on a white bitmap: transfer modes meet the white there too.
platform::Bitmap ourPictureOverWhite(CheckDocument& d)
{
    DLCanvas& canvas = *d.canvas;
    auto backdrop = DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas);
    backdrop->setName(QStringLiteral("runBackdrop"));
    // Beyond every edge wherever the origin sits.
    backdrop->setAnchorX(-canvas.width() - 10);
    backdrop->setAnchorY(-canvas.height() - 10);
    backdrop->setWidth(2 * canvas.width() + 20);
    backdrop->setHeight(2 * canvas.height() + 20);
    backdrop->setFill(d.library->addColorWithName(QStringLiteral("runBackdrop"), platform::Color::colorWithWhite(1)));
    backdrop->setStrokeColor(d.library->nullItem());
    canvas.rootGroup()->addShapeOrGroup(backdrop, 0);
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(canvas);
    EXPECT_TRUE(renderer);
    if (!renderer)
        return {};
    return overWhite(renderer->bitmapForRect(platform::Rect(0, 0, canvas.width(), canvas.height()), 1, DLCanvasRenderModeContent,
                                             platform::ColorSpace::SRGB));
}

// A text's box on the picture (pixels, y down from the top), grown by its
// shadows' offsets and blur, and the colours its ink is made of (the
// text's and its shadows', with their alpha). Java2D's fonts are not ours:
// inside the box the pictures are compared loosely (both hold ink of each
// colour), outside it as everything else.
struct TextArea {
    QString name;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    std::vector<platform::RGBA> inks;
};

std::vector<TextArea> textAreas(const CheckDocument& d)
{
    std::vector<TextArea> areas;
    const double height = d.canvas->height();
    for (const auto& graphic : d.canvas->allGraphics()) {
        const auto shape = std::dynamic_pointer_cast<DLPathGraphic>(graphic);
        if (!shape || shape->text().isEmpty())
            continue;
        TextArea area;
        area.name = shape->name();
        if (const auto color = std::dynamic_pointer_cast<DLColor>(shape->fontColor()))
            area.inks.push_back(color->nsColor().srgbComponents());
        // Antialiasing, and the fonts' different extents.
        double grow = 2;
        for (const auto& item : {shape->textOuterShadow(), shape->textInnerShadow()})
            if (const auto shadow = std::dynamic_pointer_cast<DLShadow>(item)) {
                grow = std::max(grow, 2 + std::max(std::abs(shadow->offset().x), std::abs(shadow->offset().y)) + shadow->blurRadius());
                if (const auto color = std::dynamic_pointer_cast<DLColor>(shadow->color())) {
                    platform::RGBA ink = color->nsColor().srgbComponents();
                    ink.alpha *= shadow->opacity();
                    area.inks.push_back(ink);
                }
            }
        const platform::Rect rect = shape->rectInCanvasSpace();
        area.left = int(std::floor(rect.origin.x - grow));
        area.right = int(std::ceil(rect.origin.x + rect.size.width + grow));
        area.top = int(std::floor(height - rect.origin.y - rect.size.height - grow));
        area.bottom = int(std::ceil(height - rect.origin.y + grow));
        areas.push_back(area);
    }
    return areas;
}

// Whether the pixel (over white) is ink of the colour: the colour at some
// coverage of at least a quarter over the white, within a tenth per channel.
bool isInkOf(uint32_t pixel, const platform::RGBA& ink)
{
    const double p[] = {((pixel >> 16) & 0xFF) / 255.0, ((pixel >> 8) & 0xFF) / 255.0, (pixel & 0xFF) / 255.0};
    const double c[] = {ink.red, ink.green, ink.blue};
    double sum = 0;
    int channels = 0;
    for (int i = 0; i < 3; ++i)
        if (1 - c[i] > 0.2) {
            sum += (1 - p[i]) / (1 - c[i]);
            ++channels;
        }
    if (channels == 0)
        return true;  // a white ink shows on white as nothing
    const double k = sum / channels;
    if (k < 0.25 * ink.alpha)
        return false;
    for (int i = 0; i < 3; ++i)
        if (std::abs(p[i] - (1 - k * (1 - c[i]))) > 0.1)
            return false;
    return true;
}

// For each of the area's colours whether the picture shows its ink (a few
// pixels of it).
std::vector<bool> inkShown(const platform::Bitmap& picture, const TextArea& area)
{
    std::vector<bool> shown;
    for (const platform::RGBA& ink : area.inks) {
        int found = 0;
        for (int y = std::max(0, area.top); y < std::min(picture.height(), area.bottom); ++y)
            for (int x = std::max(0, area.left); x < std::min(picture.width(), area.right); ++x)
                found += isInkOf(picture.pixelPremultiplied(x, y), ink);
        shown.push_back(found >= 3);
    }
    return shown;
}

// The picture with the text areas white, for the comparison of the rest.
platform::Bitmap withoutTexts(const platform::Bitmap& original, const std::vector<TextArea>& areas)
{
    platform::Bitmap picture = original.copy();
    for (const TextArea& area : areas)
        for (int y = std::max(0, area.top); y < std::min(picture.height(), area.bottom); ++y)
            for (int x = std::max(0, area.left); x < std::min(picture.width(), area.right); ++x)
                picture.setPixelPremultiplied(x, y, 0xFFFFFFFFu);
    return picture;
}

// A drawing of the run ("everyShape-flipped-Looksmith") with our picture.
struct RunCanvas : androidrun::Drawing {
    platform::Bitmap ours;
    // The run must fail with this text (the check's own faulty drawings);
    // empty for a drawing that must match.
    QString expectedFailure;
    // Why the pictures must differ; empty when they must match.
    QString knownFault;
    std::vector<TextArea> texts;
};

// Loads for every configuration while the run generates: no statement for a
// shape without shadows, whichever module reaches it first.
std::atomic<bool> g_standInsLoad{false};
class AndroidDrawingRunStandIns : public DGModule {
public:
    AndroidDrawingRunStandIns()
        : m_file(DGRuleFile::parse(QStringLiteral("AndroidDrawingRunStandIns.rules"), QStringLiteral(R"x(
composing map:
- `ApplyShadow{shadow: NULL}` → DISCARD
- `ApplyInnerShadow{shadow: NULL}` → DISCARD
)x")))
    {
        EXPECT_TRUE(m_file->isValid()) << m_file->error().toStdString();
    }
    QString name() const override { return QStringLiteral("Android drawing run: stand-ins"); }
    bool shouldLoad() const override { return g_standInsLoad.load(); }
    DGModuleMap composingMap() const override { return m_file->map(DGRulePhase::Composing); }

private:
    std::shared_ptr<const DGRuleFile> m_file;
};

class AndroidDrawingRun : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        DGRegisterModelConverters();
        static std::once_flag registered;
        std::call_once(registered, [] { DGModule::registerClass<AndroidDrawingRunStandIns>(QStringLiteral("AndroidDrawingRunStandIns")); });
        g_standInsLoad = true;
    }
    void TearDown() override
    {
        g_standInsLoad = false;
        DocumentTest::TearDown();
    }

    CheckDocument runDocument(const CheckFixture& fixture, bool flipped, const QString& package)
    {
        CheckDocument d = checkDocument(newDocument(), fixture, flipped, true);
        d.document->setOperatingSystem(DLDocument::TargetAndroidJava);
        d.document->setPackageName(package);
        d.document->setLooksmithName(QStringLiteral("Looksmith"));
        d.canvas->setUsage(1);
        return d;
    }

    // Each runnable fixture's canvas code and style class in a package of
    // its own, with a call drawing each; its image files in `data`, the
    // packages with a resource class in `resourcePackages`; what is left
    // out, with its nodes, in `unprinted`.
    void generate(std::vector<RunCanvas>& runs, std::vector<std::pair<QString, QString>>& files,
                  std::vector<std::pair<QString, QByteArray>>& data, QStringList& resourcePackages, QStringList& unprinted)
    {
        int index = 0;
        for (const RunnableFixture& runnable : runnableFixtures()) {
            const CheckFixture* fixture = fixtureNamed(runnable.name);
            EXPECT_TRUE(fixture) << runnable.name;
            if (!fixture)
                continue;
            for (bool flipped : {false, true}) {
                if (!(flipped ? runnable.flipped : runnable.unflipped))
                    continue;
                const QString name = QString::fromLatin1(runnable.name) +
                                     (runnable.variant ? u'-' + QString::fromLatin1(runnable.variant) : QString()) +
                                     (flipped ? QStringLiteral("-flipped") : QString());
                if (const QString pending = pendingRun(flipped); !pending.isEmpty()) {
                    unprinted << QStringLiteral("%1: %2").arg(name, pending);
                    continue;
                }
                const QString package = QStringLiteral("dlrun.f%1").arg(index++);
                // A percentage is a symbol parameter of no kind the model
                // knows: the model says so, the code still takes it.
                const bool percentParameter = qstrcmp(runnable.name, "symbolParameterKinds") == 0;
                std::optional<testsupport::ExpectSoftAssertions> expected;
                if (percentParameter)
                    expected.emplace();
                // Our picture, of the document without what Android cannot draw.
                CheckDocument ourDocument = runDocument(*fixture, flipped, package);
                if (runnable.change)
                    runnable.change(ourDocument);
                if (runnable.without)
                    runnable.without(ourDocument);
                const platform::Bitmap ours = ourPictureOverWhite(ourDocument);
                platform::Bitmap oursResized;
                CheckDocument resizedDocument;
                if (runnable.resized) {
                    resizedDocument = runDocument(*fixture, flipped, package);
                    if (runnable.change)
                        runnable.change(resizedDocument);
                    resizeFrames(resizedDocument);
                    CheckDocument ourResized = runDocument(*fixture, flipped, package);
                    if (runnable.change)
                        runnable.change(ourResized);
                    if (runnable.without)
                        runnable.without(ourResized);
                    resizeFrames(ourResized);
                    circlesBySmallerRatio(ourDocument, ourResized);
                    oursResized = ourPictureOverWhite(ourResized);
                }

                CheckDocument d = runDocument(*fixture, flipped, package);
                if (runnable.change)
                    runnable.change(d);
                testsupport::LogCapture log;
                const auto generator = DLCodeRulegraft::codeForCanvas(d.canvas);
                EXPECT_TRUE(generator) << qPrintable(name);
                if (!generator)
                    continue;
                generator->generate();
                const QString code = generator->resources().value(platform::Value(QStringLiteral("Code.java"))).toString();
                QStringList nodes = unprintedNodes(log.lines);


                const DGConfigurationPtr configuration = DGConfiguration::configurationForDocument(*d.document);
                configuration->setIsLooksmithClass(true);
                const enginefixtures::DocumentGeneration generation =
                    enginefixtures::generateDocument(enginefixtures::engineProcessor(configuration), d.document);
                nodes += generation.unprinted;
                nodes.removeDuplicates();
                nodes.sort();
                if (!nodes.isEmpty() || generation.files.size() != 1) {
                    unprinted << QStringLiteral("%1: %2").arg(name, nodes.join(QStringLiteral(", ")));
                    EXPECT_FALSE(runnable.required) << qPrintable(name) << " is not printed whole: " << qPrintable(nodes.join(u' '));
                    continue;
                }
                const QString styleClass = generation.files.front().second;
                // A declared shadow's object is the canvas cache's, refreshed by
                // get, never made while drawing (a made shadow is built where
                // it is used, by the shadow rules' design).
                static const QRegularExpression madeShadow(QStringLiteral("^\\s*DrawlumeShadow\\s+\\w+\\s*=\\s*new DrawlumeShadow\\([^)]"),
                                                           QRegularExpression::MultilineOption);
                for (const QString& text : {code, styleClass})
                    EXPECT_FALSE(text.contains(madeShadow)) << qPrintable(name) << "\n" << qPrintable(text);
                // The warning, in both forms of the code, for what Android
                // does not draw; no other.
                for (const QString& text : {code, styleClass}) {
                    if (runnable.warning)
                        EXPECT_TRUE(text.contains(QString::fromUtf8(runnable.warning))) << qPrintable(name) << "\n" << qPrintable(text);
                    else
                        EXPECT_FALSE(text.contains(QStringLiteral("Warning:"))) << qPrintable(name) << "\n" << qPrintable(text);
                }

                const QString path = QString(package).replace(u'.', u'/') + u'/';
                files.emplace_back(path + QStringLiteral("Looksmith.java"), styleClass);
                // The image files the generation wrote, beside the package's
                // resource class, whose ids the stand-ins map to them.
                androidrun::addGeneratedResources(generator->resources(), package, index, files, data, resourcePackages);
                // The canvas code's run at the frames' own size and, when
                // resized, at the frames' new size.
                if (runnable.canvasCodeRuns) {
                    QString fields;
                    const QString own = hoistedFrames(drawingArguments(code, *d.canvas), fields);
                    const QString resized =
                        runnable.resized ? hoistedFrames(drawingArguments(code, *resizedDocument.canvas), fields) : own;
                    files.emplace_back(path + QStringLiteral("Code.java"),
                                       androidrun::canvasCodeClass(package, styleClass, code, *d.canvas, own, resized, fields));
                }
                EXPECT_TRUE(!runnable.canvasCodeRuns || !drawingArguments(code, *d.canvas).isEmpty()) << qPrintable(name) << "\n" << qPrintable(code);
                EXPECT_FALSE(drawingArguments(styleClass, *d.canvas).isEmpty()) << qPrintable(name) << "\n" << qPrintable(styleClass);
                for (bool resized : {false, true}) {
                    if (resized && !runnable.resized)
                        continue;
                    for (bool inStyleClass : {false, true}) {
                        if (!inStyleClass && !runnable.canvasCodeRuns)
                            continue;
                        RunCanvas run;
                        run.name = name + (resized ? QStringLiteral("-resized") : QString()) + (inStyleClass ? QStringLiteral("-Looksmith") : QString());
                        run.width = int(d.canvas->width());
                        run.height = int(d.canvas->height());
                        run.ours = resized ? oursResized : ours;
                        run.texts = textAreas(resized ? resizedDocument : ourDocument);
                        if (runnable.knownFault)
                            run.knownFault = QString::fromUtf8(runnable.knownFault);
                        const DLCanvas& drawn = resized ? *resizedDocument.canvas : *d.canvas;
                        run.call = inStyleClass ? QStringLiteral("%1.Looksmith.drawCanvas1(%2)")  // the check's canvas is "canvas1"
                                                      .arg(package, hoistedFrames(drawingArguments(styleClass, drawn), run.fields))
                                                : QStringLiteral("%1.Code.%2(canvas)").arg(package, resized ? QStringLiteral("runResized") : QStringLiteral("run"));
                        // The style class's drawing method without frames makes
                        // the rectangle it passes on at every call.
                        run.keepsGeometry = runnable.keepsGeometry && (!inStyleClass || !run.fields.isEmpty());
                        runs.push_back(std::move(run));
                    }
                }
            }
        }
    }
};

// The check's own drawings: balanced ones match, unbalanced ones fail.
void addOwnDrawings(std::vector<RunCanvas>& runs)
{
    const platform::Bitmap white = [] {
        platform::Bitmap b(40, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                b.setPixelPremultiplied(x, y, 0xFFFFFFFFu);
        return b;
    }();
    const struct {
        const char* name;
        const char* body;
        const char* failure;
        bool keepsGeometry = false;
    } drawings[] = {
        {"ownBalanced", "{ canvas.save(); canvas.saveLayerAlpha(null, 10, Canvas.ALL_SAVE_FLAG); canvas.restore(); canvas.restore(); }", ""},
        {"ownSaveLeftOpen", "{ canvas.save(); }", "1 saves left open"},
        {"ownLayerLeftOpen", "{ canvas.saveLayer(null, new Paint(), Canvas.ALL_SAVE_FLAG); }", "1 saves left open"},
        {"ownRestoreNotMade", "{ canvas.save(); canvas.restore(); canvas.restore(); }", "Underflow in restore"},
        {"ownPathEachDraw", "{ canvas.drawPath(new Path(), new Paint()); }", "the second draw made 1 paths"},
        {"ownBlurEachDraw",
         "{ Paint p = new Paint(); p.setMaskFilter(new BlurMaskFilter(2, BlurMaskFilter.Blur.NORMAL)); canvas.drawRect(5, 5, 9, 9, p); }",
         "the second draw made 1 blur mask filters"},
        {"ownShaderEachDraw", "{ new LinearGradient(0, 0, 1, 1, new int[]{1, 2}, null, Shader.TileMode.CLAMP); }",
         "the second draw made 1 gradient shaders"},
        {"ownRectangleEachDraw", "{ new RectF(); }", "the second draw made 1 rectangles, 0 matrices", true},
        {"ownMatrixEachDraw", "{ new Matrix(); }", "the second draw made 0 rectangles, 1 matrices", true},
        {"ownDecodeEachDraw", "{ BitmapFactory.decodeResource(context.getResources(), 0); }", "the second draw decoded 1 bitmaps"},
    };
    for (const auto& drawing : drawings) {
        RunCanvas run;
        run.name = QString::fromLatin1(drawing.name);
        run.width = 40;
        run.height = 20;
        run.ours = white;
        run.call = QString::fromLatin1(drawing.body);
        run.expectedFailure = QString::fromLatin1(drawing.failure);
        run.keepsGeometry = drawing.keepsGeometry;
        runs.push_back(std::move(run));
    }
}

TEST_F(AndroidDrawingRun, GeneratedDrawingMatchesOurRenderer)
{
    const QString missing = javaRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());

    std::vector<RunCanvas> runs;
    std::vector<std::pair<QString, QString>> files;
    std::vector<std::pair<QString, QByteArray>> data;
    QStringList resourcePackages, unprinted;
    generate(runs, files, data, resourcePackages, unprinted);
    std::cout << "Android run left out (unprinted nodes):\n" << unprinted.join(u'\n').toStdString() << "\n";
    addOwnDrawings(runs);
    files.emplace_back(QStringLiteral("dlrun/Runner.java"),
                       androidrun::runnerSource(std::vector<androidrun::Drawing>(runs.begin(), runs.end()), resourcePackages));

    QStringList lines;
    QString folder;
    const QString failure =
        runJavaFiles(QStringLiteral("android drawing run"), files, QStringLiteral("dlrun.Runner"), &lines, &folder, data);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    std::map<QString, QString> outcome;
    for (const QString& line : lines) {
        const qsizetype space = line.indexOf(u' ');
        const qsizetype colon = line.indexOf(u':');
        outcome[line.mid(space + 1, (colon < 0 ? line.size() : colon) - space - 1)] = line;
    }
    for (const RunCanvas& run : runs) {
        SCOPED_TRACE(run.name.toStdString());
        const QString line = outcome[run.name];
        if (!run.expectedFailure.isEmpty()) {
            EXPECT_TRUE(line.startsWith(QStringLiteral("failed ")) && line.contains(run.expectedFailure)) << qPrintable(line);
            continue;
        }
        // Every drawing is looked at: one that failed stops none of the others.
        if (!line.startsWith(QStringLiteral("drawn "))) {
            ADD_FAILURE() << qPrintable(line.isEmpty() ? QStringLiteral("no report") : line);
            continue;
        }
        const platform::Bitmap theirs = androidrun::readPicture(folder + run.name + QStringLiteral(".png"));
        if (theirs.isNull()) {
            ADD_FAILURE() << "no picture";
            continue;
        }
        for (const TextArea& area : run.knownFault.isEmpty() ? run.texts : std::vector<TextArea>{}) {
            // A text off the canvas shows in neither.
            const std::vector<bool> ours = inkShown(run.ours, area), java = inkShown(theirs, area);
            for (size_t i = 0; i < area.inks.size(); ++i)
                EXPECT_EQ(ours[i], java[i]) << qPrintable(area.name) << ": ink of colour " << i << " (0 the text's, then its shadows') "
                                            << (ours[i] ? "only in our picture" : "only in the run's") << "; pictures kept in "
                                            << qPrintable(folder);
            if (ours != java)
                runprogram::savePicture(run.ours, folder + run.name + QStringLiteral("-ours.png"));
        }
        long off = testsupport::pixelsOutsideNeighbourhood(withoutTexts(run.ours, run.texts), withoutTexts(theirs, run.texts), 12);
        if (!run.knownFault.isEmpty()) {
            // The fault may lie in the text: the whole pictures.
            off = testsupport::pixelsOutsideNeighbourhood(run.ours, theirs, 12);
            std::cout << "Android run " << run.name.toStdString() << " differs (" << off << " pixels): " << run.knownFault.toStdString() << "\n";
            EXPECT_GT(off, run.width * run.height / 1000) << "matches now: " << qPrintable(run.knownFault);
            continue;
        }
        EXPECT_LE(off, run.width * run.height / 1000) << "pictures kept in " << qPrintable(folder);
        if (off > run.width * run.height / 1000)
            runprogram::savePicture(run.ours, folder + run.name + QStringLiteral("-ours.png"));
    }
}

} // namespace
} // namespace androiddrawingrun
