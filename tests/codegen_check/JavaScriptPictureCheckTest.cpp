// The JavaScript canvas target drawn by Chromium and compared with our
// renderer. Every check fixture, the placement fixtures in every placement
// of the canvas's origin, and a few of path graphics and text of this
// target's own, is generated at resolution behaviours 0 and 1 and written to
// a folder of its own exactly as the export writes it (every file the page
// loads must be among the export's). One headless Chromium run per
// device scale (1 and 2) loads every page exactly as written, each in a
// frame of one harness page, and hands back each canvas's pixels, whether
// the drawing function was defined, the width Chromium measures for every
// line of text our layout gives, and every console message. Each picture
// must match our renderer's of the same canvas at the scale the canvas was
// drawn at, no page may log an error, and each line's width must be the
// width our layout gives the same text in the same font.

#include "app/AppTestSupport.h"
#include "codegen/CodegenTestSupport.h"
#include "codegen/targets/DLCodeCanvasJavaScript.h"
#include "codegen/targets/DLCodeCanvasJavaScriptVisitors.h"
#include "codegen/looksmith/DLCodeCanvasJavaScriptLooksmith.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLNullItem.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/TextLayout.h"
#include "render/DLCanvasRenderer.h"
#include "support/TestSupport.h"
#include "CheckFixtures.h"
#include "PlacementFixtures.h"
#include "PictureCheckSupport.h"
#include "WebCheckSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <map>

namespace {

// Fixtures of this target's own: fills placed on a frame's rectangle, a
// masking graphic, and text whose lines hold ligatures and characters
// beyond the basic plane.
void addFramedFills(CheckDocument& d)
{
    auto red = d.library->addColorWithName(QStringLiteral("red"), platform::Color::colorWithSRGBRed(0.9, 0.1, 0.1));
    auto blue = d.library->addColorWithName(QStringLiteral("blue"), platform::Color::colorWithSRGBRed(0.1, 0.2, 0.8));
    auto fade = d.library->addGradientWithName(QStringLiteral("fade"), red, blue);
    auto frame = addFrameAt(d.canvas, QStringLiteral("frame"), 0, 0, 240, 120);
    frame->setIdentifier(QStringLiteral("frame"));
    const struct {
        const char* name;
        double x;
        qint64 type;
        double angle;
    } shapes[] = {{"angled", 10, 0, 45}, {"upward", 70, 0, 270}, {"radial", 130, 1, 0}, {"between", 190, 2, 0}};
    for (const auto& s : shapes) {
        auto shape = std::make_shared<DLRectangle>();
        shape->setCanvas(d.canvas);
        shape->setName(QString::fromLatin1(s.name));
        shape->setAnchorX(s.x);
        shape->setAnchorY(20);
        shape->setWidth(40);
        shape->setHeight(60);
        shape->setFill(fade);
        shape->setFillGradientType(s.type);
        shape->setFillGradientAngle(s.angle);
        shape->setStrokeColor(blue);
        shape->setStrokeWidth(3);
        shape->setLineJoinStyle(1);
        d.canvas->rootGroup()->addGraphic(shape);
    }
}

void addTextLines(CheckDocument& d)
{
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithSRGBRed(0.1, 0.1, 0.2));
    const struct {
        const char* text;
        double x, width;
        quint64 alignment;
        qint64 vertical;
    } labels[] = {
        {"office fish affine \xF0\x9F\x98\x80 final", 5, 70, 0, 0},
        {"Right aligned words wrap here", 85, 70, 1, 0},
        {"Centred \xF0\x9D\x90\x80 fine text", 165, 70, 2, 0},
    };
    for (const auto& l : labels) {
        auto label = std::make_shared<DLRectangle>();
        label->setCanvas(d.canvas);
        label->setName(QStringLiteral("label"));
        label->setAnchorX(l.x);
        label->setAnchorY(10);
        label->setWidth(l.width);
        label->setHeight(100);
        label->setFill(d.library->nullItem());
        label->setStrokeColor(d.library->nullItem());
        label->setText(QString::fromUtf8(l.text));
        label->setFontColor(ink);
        label->setFontSize(13);
        label->setHorizontalAlignment(l.alignment);
        label->setVerticalAlignment(l.vertical);
        d.canvas->rootGroup()->addGraphic(label);
    }
}

// Rings of two circles turning the same way, filled even-odd: one with a
// colour, one with a radial gradient, one clipping a group, one with an inner
// shadow. Filled by the non-zero rule their holes would be painted.
void addEvenOddRings(CheckDocument& d)
{
    auto red = d.library->addColorWithName(QStringLiteral("red"), platform::Color::colorWithSRGBRed(0.9, 0.1, 0.1));
    auto blue = d.library->addColorWithName(QStringLiteral("blue"), platform::Color::colorWithSRGBRed(0.1, 0.2, 0.8));
    auto fade = d.library->addGradientWithName(QStringLiteral("fade"), red, blue);
    auto dark = d.library->addShadowWithName(QStringLiteral("dark"), blue, 2, -2, 3, 1);
    const auto ring = [&](const char* name, double x, const std::shared_ptr<DLGroup>& into) {
        // Group space: the rings' tops 10 below the canvas's top.
        platform::BezierPath path = platform::BezierPath::bezierPathWithOvalInRect(platform::Rect(x, -60, 50, 50));
        path.appendBezierPathWithOvalInRect(platform::Rect(x + 15, -45, 20, 20));
        auto bezier = DLBezier::bezierWithBezierPath(path, d.canvas);
        bezier->setName(QString::fromLatin1(name));
        bezier->setWindingRule(1);
        bezier->setFill(red);
        bezier->setStrokeColor(d.library->nullItem());
        into->addGraphic(bezier);
        return bezier;
    };
    const auto root = d.canvas->rootGroup();
    ring("plainRing", 5, root);
    auto radial = ring("radialRing", 60, root);
    radial->setFill(fade);
    radial->setFillGradientType(1);
    ring("shadowedRing", 115, root)->setFillInnerShadow(dark);
    auto mask = ring("maskRing", 170, root);
    mask->setFill(d.library->nullItem());
    auto under = DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas);
    under->setName(QStringLiteral("under"));
    under->setAnchorX(165);
    under->setAnchorY(5);
    under->setWidth(60);
    under->setHeight(60);
    under->setFill(blue);
    under->setStrokeColor(d.library->nullItem());
    root->addGraphic(under);
    // Grouped as the editor groups them: each keeps its place.
    DLObjectSet<DLGraphic> members;
    members.insert(mask);
    members.insert(under);
    d.canvas->groupGraphics(members);
    const auto group = mask->group();
    ASSERT_TRUE(group && group != root);
    group->setClip(mask);
}

// An image with a file at twice the resolution, tiled on a box: the page
// loads the 2x file on a screen of pixel ratio 2, and the pattern keeps the
// tile's size in points.
void addSharpPattern(CheckDocument& d)
{
    DLImage::Resources resources;
    for (const int scale : {1, 2}) {
        const int pixels = 12 * scale;
        platform::Bitmap bitmap(pixels, pixels, true);
        for (int y = 0; y < pixels; ++y)
            for (int x = 0; x < pixels; ++x) {
                const bool left = x < pixels / 2, top = y < pixels / 2;
                bitmap.setPixelRGBA8(x, y, {uint8_t(left ? 230 : 20), uint8_t(top ? 200 : 40), 128, 255});
            }
        resources.push_back(DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap, scale), scale));
    }
    auto checker = DLImage::imageWithName(QStringLiteral("checker"));
    checker->setImageResources(resources);
    d.library->addLibraryItem(checker);
    const struct {
        const char* name;
        qint64 tiling;
        double x;
    } boxes[] = {{"tiled", 1, 10}, {"single", 0, 130}};
    for (const auto& b : boxes) {
        auto box = DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas);
        box->setName(QString::fromLatin1(b.name));
        box->setAnchorX(b.x);
        box->setAnchorY(10);
        box->setWidth(100);
        box->setHeight(100);
        box->setFill(checker);
        box->setFillPatternType(b.tiling);
        box->setStrokeColor(d.library->nullItem());
        d.canvas->rootGroup()->addGraphic(box);
    }
}

struct Variant {
    QString name;
    int width = 0;
    int height = 0;
    qint64 resolution = 0;
    bool loose = false;
    // The page's path relative to the harness, as written.
    QString page;
    platform::Bitmap ours[2];
};

class JavaScriptPictureCheck : public DocumentTest {
protected:
    CheckDocument newCheckDocument(const std::function<void(CheckDocument&)>& build, const CheckPlacement* placement)
    {
        CheckDocument d;
        d.document = newDocument();
        d.canvas = d.document->allCanvases().front();
        d.canvas->setIdentifier(QStringLiteral("canvas1"));
        d.canvas->setWidth(240);
        d.canvas->setHeight(120);
        d.library = d.document->library();
        if (placement)
            applyPlacement(d, *placement);
        if (build)
            build(d);
        return d;
    }

    void addVariants(const QString& name, const std::function<void(CheckDocument&)>& build,
                     const std::function<void(DLCodeProcedural&, quint64, CheckDocument&)>& prepare, bool loose,
                     const QString& root, const CheckPlacement* placement = nullptr)
    {
        for (const qint64 resolution : {0, 1}) {
            CheckDocument d = newCheckDocument(build, placement);
            DLCode::Selection selection;
            for (const auto& graphic : d.canvas->allNonHiddenGraphics())
                selection.insert(graphic);
            auto code = DLCodeCanvasJavaScript::codeForCanvas(d.canvas, selection, d.library, resolution,
                                                              QStringLiteral("Looksmith"));
            if (prepare)
                prepare(*code, 8, d);
            code->generate();
            Variant v;
            v.name = QStringLiteral("%1-%2").arg(name).arg(resolution);
            v.width = int(d.canvas->width());
            v.height = int(d.canvas->height());
            v.resolution = resolution;
            v.loose = loose;
            // Each variant's files in a folder of its own, as the export
            // writes them.
            const QString folder = QStringLiteral("v%1").arg(variants.size());
            EXPECT_EQ(webcheck::writeResources(code->resources(), root + QLatin1Char('/') + folder), QString());
            const QString script = code->resources().value(platform::Value(QStringLiteral("canvas.js"))).toString();
            // A marker where code could not be written would not parse.
            static const QRegularExpression marker(QStringLiteral(".*![A-Za-z]+!.*"));
            EXPECT_FALSE(marker.match(script).hasMatch())
                << qPrintable(v.name) << ": " << qPrintable(marker.match(script).captured(0));
            v.page = folder + QStringLiteral("/index.html");
            const auto renderer = DLCanvasRenderer::rendererOfCanvas(*d.canvas);
            EXPECT_TRUE(renderer);
            if (renderer)
                for (int scale = 1; scale <= 2; ++scale)
                    v.ours[scale - 1] = renderer->bitmapForRect(platform::Rect(0, 0, v.width, v.height), scale,
                                                                DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
            // The width our layout gives each line's text alone, by the text
            // and the CSS font the script sets for it.
            for (const auto& graphic : d.canvas->allNonHiddenGraphics()) {
                const auto* p = dynamic_cast<const DLPathGraphic*>(graphic.get());
                if (!p || !p->supportsText() || !p->hasTextContent())
                    continue;
                QString font = visitorOf<DLCodeProcedural_PathGraphic>(*p, *code).usageExpressionForFontOfGraphic(graphic, *code);
                if (!font.startsWith(QLatin1Char('\'')))
                    continue;
                font = font.mid(1, font.size() - 2).replace(QStringLiteral("\\'"), QStringLiteral("'"));
                // The system fonts' stack names no family of this system: the
                // browser falls back to a family of its own choosing.
                if (font.contains(QStringLiteral("-apple-system")))
                    continue;
                const platform::TextLayout layout = p->textLayout();
                const QString text = p->text();
                for (const platform::LineFragment& line : layout.lineFragments()) {
                    const QString characters = text.mid(qsizetype(line.characterRange.location),
                                                        qsizetype(line.characterRange.length))
                                                   .trimmed();
                    if (characters.isEmpty())
                        continue;
                    platform::AttributedString alone = p->attributedString();
                    alone = platform::AttributedString(characters, alone.attributesAtIndex(0));
                    lineWidths[{characters, font}] = platform::TextLayout(alone, 0).usedRect().size.width;
                }
            }
            variants.push_back(std::move(v));
        }
    }

    // The page holding every variant's page in a frame of its size; once
    // all have loaded, its result is in the body's "data-probe" attribute,
    // Base64-encoded JSON.
    QString harness() const
    {
        QJsonArray lines;
        for (const auto& [key, width] : lineWidths)
            lines.append(QJsonArray{key.first, key.second});
        std::vector<webcheck::FramedPage> pages;
        int top = 0;
        for (const Variant& v : variants) {
            pages.push_back({v.page, v.width, v.height, 0, top});
            top += v.height;
        }
        return webcheck::harnessOf(
            pages,
            QStringLiteral(
                "const lines = %1;\n"
                "window.addEventListener('load', function() {\n"
                "  const out = {runs: [], widths: []};\n"
                "  for (const frame of document.querySelectorAll('iframe')) {\n"
                "    const w = frame.contentWindow;\n"
                "    const canvas = frame.contentDocument.getElementById('mainCanvas');\n"
                "    out.runs.push({drawn: typeof w.drawCanvas1 === 'function', "
                "png: canvas ? canvas.toDataURL('image/png') : ''});\n"
                "  }\n"
                "  const context = document.createElement('canvas').getContext('2d');\n"
                "  for (const [text, font] of lines) {\n"
                "    context.font = font;\n"
                "    out.widths.push(context.measureText(text).width);\n"
                "  }\n"
                "  document.body.setAttribute('data-probe', btoa(unescape(encodeURIComponent(JSON.stringify(out)))));\n"
                "});\n")
                .arg(QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact))));
    }

    std::vector<Variant> variants;
    std::map<std::pair<QString, QString>, double> lineWidths;
};

TEST_F(JavaScriptPictureCheck, EveryFixtureDrawsInChromiumAsOurRendererDoes)
{
    DL_REQUIRE_TOOL(!chromiumProgram().isEmpty(), "chromium");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With a folder to keep the pictures in, the pages stay too.
    const QByteArray keep = qgetenv("DRAWLUME_JS_CHECK_DIR");
    dir.setAutoRemove(keep.isEmpty());
    if (!keep.isEmpty())
        std::printf("pages in %s\n", qPrintable(dir.path()));
    // Text and shadows are drawn by other engines: their edges and blurs
    // differ a little more.
    const QStringList loose = {QStringLiteral("textAlignments"), QStringLiteral("systemFonts"),
                               QStringLiteral("shadows"),        QStringLiteral("textLines"),
                               QStringLiteral("everyShape"),     QStringLiteral("gradients"),
                               QStringLiteral("imageFills"),     QStringLiteral("frameWithChildren"),
                               QStringLiteral("toolbarSymbol"),  QStringLiteral("shadowedTextInMovedGroup"),
                               QStringLiteral("mixedRectanglesAndPaths")};
    for (const CheckFixture& fixture : checkFixtures())
        addVariants(QString::fromLatin1(fixture.name), fixture.build, fixture.prepare,
                    loose.contains(QLatin1String(fixture.name)), dir.path());
    for (const CheckPlacement& placement : checkPlacements())
        for (const CheckFixture& fixture : placementFixtures())
            addVariants(QStringLiteral("%1-%2").arg(QLatin1String(fixture.name), QLatin1String(placement.name)),
                        fixture.build, fixture.prepare, loose.contains(QLatin1String(fixture.name)), dir.path(),
                        &placement);
    addVariants(QStringLiteral("framedFills"), addFramedFills, {}, false, dir.path());
    addVariants(QStringLiteral("textLines"), addTextLines, {}, true, dir.path());
    addVariants(QStringLiteral("evenOddRings"), addEvenOddRings, {}, false, dir.path());
    addVariants(QStringLiteral("sharpPattern"), addSharpPattern, {}, false, dir.path());

    const QString harnessPath = dir.filePath(QStringLiteral("harness.html"));
    ASSERT_TRUE(webcheck::writeText(harnessPath, harness()));
    for (int scale = 1; scale <= 2; ++scale) {
        SCOPED_TRACE(scale);
        // Console messages of every frame go to standard error.
        const webcheck::ProbeRun run =
            webcheck::probeInChromium(harnessPath, dir.filePath(QStringLiteral("profile%1").arg(scale)), scale);
        ASSERT_EQ(run.failure, QString());
        const QJsonObject& out = run.probe;
        // No page logs an error: a script that did not load, a name that
        // is not defined, a drawing that threw.
        EXPECT_TRUE(run.consoleMessages.isEmpty()) << qPrintable(run.consoleMessages.join(QLatin1Char('\n')));

        const QJsonArray runs = out.value(QStringLiteral("runs")).toArray();
        ASSERT_EQ(runs.size(), qsizetype(variants.size()));
        for (size_t i = 0; i < variants.size(); ++i) {
            const Variant& v = variants[i];
            SCOPED_TRACE(v.name.toStdString());
            const QJsonObject result = runs.at(qsizetype(i)).toObject();
            EXPECT_TRUE(result.value(QStringLiteral("drawn")).toBool()) << "the page's script did not load";
            const QString png = result.value(QStringLiteral("png")).toString();
            QImage theirs;
            ASSERT_TRUE(theirs.loadFromData(QByteArray::fromBase64(png.section(QLatin1Char(','), 1).toLatin1()), "PNG"));
            // Resolution behaviour 1 draws at the device's scale, 0 at 1.
            const int drawnScale = v.resolution == 1 ? scale : 1;
            const platform::Bitmap& ours = v.ours[drawnScale - 1];
            ASSERT_EQ(theirs.width(), ours.width());
            ASSERT_EQ(theirs.height(), ours.height());
            if (!keep.isEmpty()) {
                theirs.save(QString::fromUtf8(keep) + QStringLiteral("/%1-x%2-chromium.png").arg(v.name).arg(scale));
                QImage(ours.constBits(), ours.width(), ours.height(), ours.bytesPerRow(),
                       QImage::Format_ARGB32_Premultiplied)
                    .save(QString::fromUtf8(keep) + QStringLiteral("/%1-x%2-ours.png").arg(v.name).arg(scale));
            }
            // The missing-item stand-ins (a gradient set as a stroke colour,
            // a shadow expression that names no shadow) look different in
            // each target and in our renderer by design: that fixture's
            // script must run cleanly, its picture is not compared.
            if (v.name.startsWith(QStringLiteral("conditionalBindings")))
                continue;
            const Difference difference = differenceOverWhite(ours, theirs);
            EXPECT_LE(difference.mean, v.loose ? 4.0 : 1.5);
            // Our renderer tiles the missing-image stand-in of a pattern
            // fixed to the background at its pixel size on a scale-2 bitmap,
            // where the browser tiles it at its size in points.
            const bool backgroundTiles = v.name.startsWith(QStringLiteral("imageFills")) && drawnScale == 2;
            EXPECT_LE(difference.farShare, backgroundTiles ? 0.04 : v.loose ? 0.03 : 0.005);
        }

        // Chromium's width of every line our layout gives is our layout's,
        // within a pixel: the same fonts reach both through fontconfig.
        const QJsonArray widths = out.value(QStringLiteral("widths")).toArray();
        ASSERT_EQ(widths.size(), qsizetype(lineWidths.size()));
        EXPECT_GT(widths.size(), 0);
        qsizetype index = 0;
        for (const auto& [key, width] : lineWidths)
            EXPECT_NEAR(widths.at(index++).toDouble(), width, 1.0)
                << qPrintable(key.first) << " in " << qPrintable(key.second);
    }
}

} // namespace
