// The vector-drawable target checked with real tools: every check fixture,
// flipped and not (the origin at the corner the axes start from), through
// the code panel's generator and through the exporter onto disk, which
// must write the same text. Every file is read by one `xmllint --noout`
// run; every drawable, turned into SVG on the test's side, is rendered by
// one rsvg-convert run, and each tile agrees with our renderer within the
// SVG check's bounds.
//
// What the format cannot hold (text, image fills, shadows, blend modes,
// dashes, group opacity, symbols, a radial gradient's second centre) the
// engine leaves out without a warning; the check takes the same out of the
// canvas before our renderer draws it, and each fixture states what it
// loses, so nothing is left out unseen.
// A symbol leaves the engine's comment saying so in the document.

#include "CheckFixtures.h"
#include "PictureCheckSupport.h"
#include "VectorDrawableToSVG.h"

#include "app/AppTestSupport.h"
#include "codegen/DLCode.h"
#include "export/DLCanvasExporter.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/Error.h"
#include "render/DLCanvasRenderer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <tuple>

namespace {

bool vdCheckIsShadow(const std::shared_ptr<DLLibraryItem>& item)
{
    return std::dynamic_pointer_cast<DLShadow>(item) != nullptr;
}

// Takes out of the canvas what a vector drawable cannot hold and answers
// what that was, by name. Bound properties are unbound first, so the
// value set stays.
std::set<std::string> vdCheckTakeOutWhatDrawablesCannotHold(CheckDocument& d)
{
    std::set<std::string> reasons;
    const std::shared_ptr<DLLibraryItem> none = d.library->nullItem();
    auto unbind = [](DLGraphic& graphic, const char* key) {
        if (graphic.hasVariableValueForProperty(QString::fromLatin1(key)))
            graphic.stopUsingVariableForProperty(QString::fromLatin1(key));
    };
    for (const auto& graphic : d.canvas->allGraphics()) {
        if (auto symbol = std::dynamic_pointer_cast<DLSymbol>(graphic)) {
            if (!symbol->isHidden()) {
                reasons.insert("symbol");
                symbol->setIsHidden(true);
            }
            continue;
        }
        if (auto group = std::dynamic_pointer_cast<DLGroup>(graphic)) {
            if (group->isRootGroup())
                continue;
            if (group->alpha() != 1 || group->hasVariableValueForProperty(QStringLiteral("alpha"))) {
                reasons.insert("group opacity");
                unbind(*group, "alpha");
                group->setAlpha(1);
            }
            if (group->blendMode() != 0) {
                reasons.insert("blend mode");
                group->setBlendMode(0);
            }
            if (vdCheckIsShadow(group->shadow())) {
                reasons.insert("shadow");
                unbind(*group, "shadow");
                group->setShadow(none);
            }
            continue;
        }
        auto shape = std::dynamic_pointer_cast<DLPathGraphic>(graphic);
        if (!shape)
            continue;
        if (shape->hasTextContent()) {
            reasons.insert("text");
            unbind(*shape, "text");
            shape->setText(QString());
        }
        if (shape->isFillImage()) {
            reasons.insert("image fill");
            unbind(*shape, "fill");
            shape->setFill(none);
        }
        // The format's radial gradient has one centre: the larger circle's.
        if (shape->hasRadialGradientAsFill() && shape->fillGradientStartCenter() != shape->fillGradientEndCenter()) {
            reasons.insert("radial gradient of two centres");
            if (shape->fillGradientStartRadius() > shape->fillGradientEndRadius())
                shape->setFillGradientEndCenter(shape->fillGradientStartCenter());
            else
                shape->setFillGradientStartCenter(shape->fillGradientEndCenter());
        }
        if (shape->hasStrokePattern()) {
            if (shape->hasStroke())
                reasons.insert("dashes");
            shape->setHasStrokePattern(false);
        }
        if (shape->blendMode() != 0) {
            reasons.insert("blend mode");
            shape->setBlendMode(0);
        }
        const struct {
            const char* key;
            const std::shared_ptr<DLLibraryItem>& item;
            void (DLPathGraphic::*set)(const DLPathGraphic::ItemPtr&);
        } shadows[] = {{"fillOuterShadow", shape->fillOuterShadow(), &DLPathGraphic::setFillOuterShadow},
                       {"fillInnerShadow", shape->fillInnerShadow(), &DLPathGraphic::setFillInnerShadow},
                       {"strokeShadow", shape->strokeShadow(), &DLPathGraphic::setStrokeShadow},
                       {"textOuterShadow", shape->textOuterShadow(), &DLPathGraphic::setTextOuterShadow},
                       {"textInnerShadow", shape->textInnerShadow(), &DLPathGraphic::setTextInnerShadow}};
        for (const auto& s : shadows)
            if (vdCheckIsShadow(s.item)) {
                reasons.insert("shadow");
                unbind(*shape, s.key);
                (shape.get()->*s.set)(none);
            }
    }
    d.document->undoManager().endAutomaticGrouping();
    return reasons;
}

std::string vdCheckJoined(const std::set<std::string>& reasons)
{
    std::string joined;
    for (const std::string& reason : reasons)
        joined += (joined.empty() ? "" : ", ") + reason;
    return joined;
}

// The SVG check's bounds: the mean channel difference and the share of
// pixels far apart.
struct VdCheckBounds {
    double mean = 1.5;
    double farShare = 0.005;
};

// One fixture in one orientation: its documents and its picture.
struct VdCheckCase {
    std::string name;
    CheckDocument d;
    QString panelText;
    QString exportedPath;
    std::set<std::string> leftOut;
    platform::Bitmap ours{1, 1};
};

// Radial gradients in every form the format's single circle takes: from a
// point, from a circle of some size, and flipped (the start circle the
// larger one, from a point and from a circle); two equal circles about one
// centre, between which ours paints nothing; and a linear one on a turned
// shape.
void vdCheckAddRadialGradients(CheckDocument& d)
{
    auto sun = d.library->addColorWithName(QStringLiteral("sun"), platform::Color::colorWithRed(1, 0.8, 0.1));
    auto sea = d.library->addColorWithName(QStringLiteral("sea"), platform::Color::colorWithRed(0.05, 0.2, 0.8));
    auto glow = d.library->addGradientWithName(QStringLiteral("glow"), sun, sea);
    const struct {
        const char* name;
        double startRadius, endRadius;
        double x, y;
    } radials[] = {{"fromPoint", 0, 25, 5, 5},    {"fromCircle", 10, 28, 65, 5},  {"flippedToPoint", 26, 0, 125, 5},
                   {"flippedToCircle", 27, 9, 5, 62}, {"oval", 6, 24, 65, 62}, {"equalCircles", 18, 18, 125, 62}};
    for (const auto& r : radials) {
        auto shape = std::string(r.name) == "oval" ? std::shared_ptr<DLPathGraphic>(DLGraphic::graphicWithCanvas<DLOval>(d.canvas))
                                                   : std::shared_ptr<DLPathGraphic>(DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas));
        shape->setName(QString::fromLatin1(r.name));
        shape->setAnchorX(r.x);
        shape->setAnchorY(r.y);
        shape->setWidth(55);
        shape->setHeight(52);
        shape->setFill(glow);
        shape->setStrokeColor(d.library->nullItem());
        shape->setFillGradientType(1);
        shape->setFillGradientStartCenter({0, 0});
        shape->setFillGradientEndCenter({0, 0});
        shape->setFillGradientStartRadius(r.startRadius);
        shape->setFillGradientEndRadius(r.endRadius);
        d.canvas->rootGroup()->addGraphic(shape);
    }
    auto dusk = d.library->addGradientWithName(QStringLiteral("dusk"), sea, sun);
    auto linear = DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas);
    linear->setName(QStringLiteral("turnedLinear"));
    linear->setAnchorX(185);
    linear->setAnchorY(20);
    linear->setWidth(40);
    linear->setHeight(80);
    linear->setRotation(20);
    linear->setFill(dusk);
    linear->setStrokeColor(d.library->nullItem());
    linear->setFillGradientType(0);
    linear->setFillGradientAngle(60);
    d.canvas->rootGroup()->addGraphic(linear);
}

// A gauge as designers draw one: a face, a track and a value arc (open
// ovals stroked thick), a needle turned about the hub with a shadow, the
// hub, and the reading as text in a box at the top right (left out).
void vdCheckAddGauge(CheckDocument& d)
{
    auto face = d.library->addColorWithName(QStringLiteral("face"), platform::Color::colorWithWhite(0.92));
    auto rim = d.library->addColorWithName(QStringLiteral("rim"), platform::Color::colorWithWhite(0.45));
    auto track = d.library->addColorWithName(QStringLiteral("track"), platform::Color::colorWithWhite(0.75));
    auto value = d.library->addColorWithName(QStringLiteral("value"), platform::Color::colorWithRed(0.95, 0.55, 0.1));
    auto needleColor = d.library->addColorWithName(QStringLiteral("needle"), platform::Color::colorWithRed(0.75, 0.1, 0.15));
    auto drop = d.library->addShadowWithName(QStringLiteral("drop"), rim, 2, -2, 3, 0.5);
    const auto add = [&](auto shape, const char* name, double x, double y, double width, double height,
                         const std::shared_ptr<DLLibraryItem>& fill, const std::shared_ptr<DLLibraryItem>& stroke) {
        shape->setName(QString::fromLatin1(name));
        shape->setAnchorX(x);
        shape->setAnchorY(y);
        shape->setWidth(width);
        shape->setHeight(height);
        shape->setFill(fill ? fill : d.library->nullItem());
        shape->setStrokeColor(stroke ? stroke : d.library->nullItem());
        d.canvas->rootGroup()->addGraphic(shape);
        return shape;
    };
    add(DLGraphic::graphicWithCanvas<DLOval>(d.canvas), "dial", 20, 5, 110, 110, face, rim)->setStrokeWidth(2);
    for (const auto& [name, color, end] : {std::tuple{"trackArc", track, 0.0}, std::tuple{"valueArc", value, 70.0}}) {
        auto arc = add(DLGraphic::graphicWithCanvas<DLOval>(d.canvas), name, 35, 20, 80, 80, nullptr, color);
        arc->setStartAngle(end == 0 ? -30 : 120);
        arc->setEndAngle(end == 0 ? 210 : 210);
        arc->setIsClosed(false);
        arc->setStrokeWidth(8);
    }
    auto needle = add(DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas), "needlePointer", 73, 57, 40, 6, needleColor, nullptr);
    needle->setRotation(35);
    needle->setFillOuterShadow(drop);
    add(DLGraphic::graphicWithCanvas<DLOval>(d.canvas), "hub", 69, 54, 12, 12, rim, nullptr);
    auto reading = add(DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas), "reading", 160, 80, 70, 30, nullptr, nullptr);
    reading->setText(QStringLiteral("72 %"));
    reading->setFontColor(rim);
    reading->setFontSize(18);
}

class VectorDrawableCheck : public DocumentTest {};

TEST_F(VectorDrawableCheck, EveryFixtureIsValidAndDrawsAsOurs)
{
    DL_REQUIRE_PROGRAM("xmllint");
    DL_REQUIRE_PROGRAM("rsvg-convert");

    // What each fixture holds that the format cannot: the check names it
    // here, so a fixture that gains or loses such a thing is noticed.
    const std::map<std::string, std::set<std::string>> expectedLeftOut = {
        {"symbol", {"symbol"}},
        {"dashedStroke", {"dashes"}},
        {"textAlignments", {"text"}},
        {"transformedAndFaded", {"blend mode"}},
        {"systemFonts", {"text"}},
        {"shadows", {"shadow", "text"}},
        {"gradients", {"radial gradient of two centres", "shadow"}},
        {"imageFills", {"image fill", "shadow"}},
        {"groups", {"blend mode", "group opacity", "shadow"}},
        {"symbols", {"symbol"}},
        {"madeItemBindings", {"shadow", "text"}},
        {"conditionalBindings", {"shadow", "text"}},
        {"runGroups", {"group opacity"}},
        {"runBlendModes", {"blend mode"}},
        {"runGradients", {"radial gradient of two centres"}},
        {"runGradientsTurned", {"radial gradient of two centres"}},
        {"runSymbols", {"symbol"}},
        {"runImages", {"image fill"}},
        {"runShadows", {"shadow"}},
        {"gauge", {"shadow", "text"}},
    };

    std::vector<CheckFixture> fixtures = checkFixtures();
    for (const CheckFixture& fixture : runCheckFixtures())
        fixtures.push_back(fixture);
    fixtures.push_back({"radialGradients", vdCheckAddRadialGradients, {}, {}, true});
    fixtures.push_back({"gauge", vdCheckAddGauge, {}, {}, true});

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<VdCheckCase> cases;
    QStringList paths;
    for (const CheckFixture& fixture : fixtures)
        for (const bool flipped : {false, true}) {
            VdCheckCase c;
            c.name = std::string(fixture.name) + (flipped ? "-flipped" : "");
            SCOPED_TRACE(c.name);
            auto document = newDocument();
            document->setOperatingSystem(DLDocument::TargetAndroidDrawables);
            c.d = checkDocument(document, fixture, flipped, true);
            const QString canvasName =
                QStringLiteral("Check %1%2").arg(QString::fromLatin1(fixture.name), flipped ? QStringLiteral(" Flipped") : QString());
            c.d.canvas->setName(canvasName);
            document->undoManager().endAutomaticGrouping();

            // The code panel: the canvas's identifier names the file.
            const auto code = DLCode::codeForCanvas(c.d.canvas, {}, c.d.library, DLDocument::TargetAndroidDrawables, 0, 0,
                                                    0, 0, 0, QString());
            ASSERT_TRUE(code);
            code->generate();
            EXPECT_EQ(code->mainResource(), c.d.canvas->identifier() + QStringLiteral(".xml"));
            c.panelText = code->resources().value(platform::Value(code->mainResource())).toString();
            ASSERT_FALSE(c.panelText.isEmpty());

            // The exporter, as File > Export writes it.
            const auto exporter = DLCanvasExporterVectorDrawables::exporterWithSuffix(QString(), 1, 0);
            c.d.canvas->setExporters({exporter});
            const QString folder = dir.filePath(QString::fromStdString(c.name));
            ASSERT_TRUE(QDir().mkpath(folder));
            platform::Error error;
            ASSERT_TRUE(document->exportImagesWithDestinationURL(QUrl::fromLocalFile(folder), &error))
                << error.localizedFailureReason.toStdString();
            const QString fileName = exporter->filenameForCanvasName(canvasName);
            // A symbol's own canvas is exported beside it by its own exporters.
            EXPECT_TRUE(QDir(folder).entryList(QDir::Files).contains(fileName)) << QDir(folder).entryList(QDir::Files).join(u' ').toStdString();
            c.exportedPath = QDir(folder).filePath(fileName);
            QFile written(c.exportedPath);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(written.readAll()), c.panelText) << "the code panel and the export write one text";
            paths << c.exportedPath;

            c.leftOut = vdCheckTakeOutWhatDrawablesCannotHold(c.d);
            const auto expected = expectedLeftOut.find(fixture.name);
            EXPECT_EQ(vdCheckJoined(c.leftOut), expected == expectedLeftOut.end() ? std::string() : vdCheckJoined(expected->second))
                << "what the fixture holds that a vector drawable cannot";
            if (c.leftOut.count("symbol"))
                EXPECT_TRUE(c.panelText.contains(QStringLiteral("Symbols are NOT supported"))) << c.panelText.toStdString();

            const int width = int(c.d.canvas->width()), height = int(c.d.canvas->height());
            const auto renderer = DLCanvasRenderer::rendererOfCanvas(*c.d.canvas);
            ASSERT_TRUE(renderer);
            c.ours = renderer->bitmapForRect(platform::Rect(0, 0, width, height), 1, DLCanvasRenderModeContent,
                                             platform::ColorSpace::SRGB);
            cases.push_back(std::move(c));
        }
    ASSERT_FALSE(cases.empty());

    // One xmllint for every file.
    const ToolRun wellFormed = runTool(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + paths);
    EXPECT_EQ(wellFormed.exitCode, 0) << wellFormed.output.toStdString();
    EXPECT_EQ(wellFormed.output, QString());

    // One SVG of every drawable, one tile each, and one rsvg-convert run.
    constexpr int columns = 4;
    const int tileWidth = int(cases.front().d.canvas->width()), tileHeight = int(cases.front().d.canvas->height());
    const int rows = (int(cases.size()) + columns - 1) / columns;
    const int width = tileWidth * columns, height = tileHeight * rows;
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n")
                      .arg(width)
                      .arg(height);
    vdsvg::VectorDrawableToSVG converter;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QString tile = converter.convert(cases[i].panelText, double(int(i) % columns * tileWidth),
                                               double(int(i) / columns * tileHeight));
        EXPECT_FALSE(tile.isEmpty()) << cases[i].name << "\n" << cases[i].panelText.toStdString();
        svg += tile;
    }
    svg += QStringLiteral("</svg>\n");
    const QString svgPath = dir.filePath(QStringLiteral("drawables.svg")), pngPath = dir.filePath(QStringLiteral("drawables.png"));
    QFile file(svgPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(svg.toUtf8());
    file.close();
    const ToolRun render = runTool(QStringLiteral("rsvg-convert"),
                                   {QStringLiteral("-w"), QString::number(width), QStringLiteral("-h"), QString::number(height),
                                    QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"), pngPath, svgPath});
    ASSERT_EQ(render.exitCode, 0) << render.output.toStdString();
    const QImage theirs(pngPath);
    ASSERT_FALSE(theirs.isNull());
    const QByteArray keep = qgetenv("DRAWLUME_VD_CHECK_DIR");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const VdCheckCase& c = cases[i];
        const QImage tile = theirs.copy(int(i) % columns * tileWidth, int(i) / columns * tileHeight, tileWidth, tileHeight);
        const Difference difference = differenceOverWhite(c.ours, tile);
        const VdCheckBounds bounds;
        if (!keep.isEmpty()) {
            tile.save(QString::fromUtf8(keep) + QStringLiteral("/%1-rsvg.png").arg(QString::fromStdString(c.name)));
            QFile::copy(c.exportedPath, QString::fromUtf8(keep) + QStringLiteral("/%1.xml").arg(QString::fromStdString(c.name)));
            QImage mine(tileWidth, tileHeight, QImage::Format_ARGB32);
            for (int y = 0; y < tileHeight; ++y)
                for (int x = 0; x < tileWidth; ++x) {
                    const uint32_t p = c.ours.pixelPremultiplied(x, y);
                    const int a = int(p >> 24);
                    mine.setPixel(x, y, qRgb(int((p >> 16) & 0xFF) + 255 - a, int((p >> 8) & 0xFF) + 255 - a,
                                             int(p & 0xFF) + 255 - a));
                }
            mine.save(QString::fromUtf8(keep) + QStringLiteral("/%1-ours.png").arg(QString::fromStdString(c.name)));
            std::printf("%s mean %.3f far %.4f left out: %s\n", c.name.c_str(), difference.mean, difference.farShare,
                        vdCheckJoined(c.leftOut).c_str());
        }
        EXPECT_LE(difference.mean, bounds.mean) << c.name << "\n" << c.panelText.toStdString();
        EXPECT_LE(difference.farShare, bounds.farShare) << c.name << "\n" << c.panelText.toStdString();
    }
}

// One canvas, one drawable: a rounded rectangle (radius 15) of a document
// whose target draws continuous corners is exported with the circular
// corners the code panel (and the Java) write for Android.
TEST_F(VectorDrawableCheck, ExportAndCodePanelWriteOneShapeWhateverTheTarget)
{
    auto document = newDocument();
    document->setOperatingSystem(DLDocument::TargetIOSSwift);
    ASSERT_TRUE(document->isIOS7());
    CheckDocument d = checkDocument(document, {"roundedBox", [](CheckDocument& c) {
                                                   auto ink = c.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.2, 0.4, 0.8));
                                                   auto box = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(c.canvas);
                                                   box->setName(QStringLiteral("card"));
                                                   box->setAnchorX(20);
                                                   box->setAnchorY(10);
                                                   box->setWidth(120);
                                                   box->setHeight(80);
                                                   box->setCornerRadius(15);
                                                   box->setFill(ink);
                                                   box->setStrokeColor(c.library->nullItem());
                                                   c.canvas->rootGroup()->addGraphic(box);
                                               }},
                                   false, true);
    d.canvas->setName(QStringLiteral("Card"));
    const auto exporter = DLCanvasExporterVectorDrawables::exporterWithSuffix(QString(), 1, 0);
    const DLExportedResources exported = exporter->resourcesForCanvas(*d.canvas, nullptr, platform::ValueDictionary{});
    const auto file = exported.find(exporter->filenameForCanvasName(d.canvas->name()));
    ASSERT_NE(file, exported.end());
    document->setOperatingSystem(DLDocument::TargetAndroidDrawables);
    const auto code = DLCode::codeForCanvas(d.canvas, {}, d.library, DLDocument::TargetAndroidDrawables, 0, 0, 0, 0, 0, QString());
    ASSERT_TRUE(code);
    code->generate();
    EXPECT_EQ(QString::fromUtf8(file->second), code->resources().value(platform::Value(code->mainResource())).toString());
}

} // namespace
