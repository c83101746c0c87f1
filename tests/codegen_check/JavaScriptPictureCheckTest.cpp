// The JavaScript canvas target drawn by Chromium and compared with our
// renderer. Every check fixture, and a few of path graphics and text of this
// target's own, is generated at resolution behaviours 0 and 1; one headless
// Chromium run per device scale (1 and 2) draws them all into canvases of
// one page, each script inside a function scope of its own, and hands back
// the page errors, each canvas's pixels and the width Chromium measures for
// every line of text drawn. Each picture must match our renderer's of the
// same canvas at the scale the canvas was drawn at, and each line's width
// the width our layout gives the same text in the same font.

#include "app/AppTestSupport.h"
#include "codegen/CodegenTestSupport.h"
#include "codegen/targets/DLCodeCanvasJavaScript.h"
#include "codegen/targets/DLCodeCanvasJavaScriptVisitors.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLFrame.h"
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
#include "PictureCheckSupport.h"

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
#include <map>

namespace {

QString chromium()
{
    for (const char* name : {"chromium", "chromium-browser"})
        if (testsupport::haveProgram(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    return {};
}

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

struct Variant {
    QString name;
    int width = 0;
    int height = 0;
    qint64 resolution = 0;
    bool loose = false;
    QString script;
    QString call;
    QString standIn;
    QString preload;
    platform::Bitmap ours[2];
};

class JavaScriptPictureCheck : public DocumentTest {
protected:
    CheckDocument newCheckDocument(const std::function<void(CheckDocument&)>& build)
    {
        CheckDocument d;
        d.document = newDocument();
        d.canvas = d.document->allCanvases().front();
        d.canvas->setIdentifier(QStringLiteral("canvas1"));
        d.canvas->setWidth(240);
        d.canvas->setHeight(120);
        d.library = d.document->library();
        if (build)
            build(d);
        return d;
    }

    // The style-class object the drawing reaches shared items through: each
    // shared colour, gradient and shadow as this target writes its value,
    // images as new images, every drawing method drawing nothing.
    static QString standInFor(CheckDocument& d, DLCodeCanvasJavaScript& code)
    {
        QStringList members;
        for (const auto& item : d.library->allItems()) {
            if (!item || item->usage() != DLLibraryItem::UsageStyleClass)
                continue;
            QString value;
            if (auto color = std::dynamic_pointer_cast<DLColor>(item))
                value = visitorOf<DLCodeProcedural_Color>(*color, code).expressionOfColor(color, code);
            else if (auto gradient = std::dynamic_pointer_cast<DLGradient>(item))
                value = dynamic_cast<DLCodeCanvasJavaScript_Gradient&>(visitorOf<DLCodeProcedural_Gradient>(*gradient, code))
                            .expressionOfGradient(gradient, code);
            else if (auto shadow = std::dynamic_pointer_cast<DLShadow>(item))
                value = dynamic_cast<DLCodeCanvasJavaScript_Shadow&>(visitorOf<DLCodeProcedural_Shadow>(*shadow, code))
                            .expressionOfShadow(shadow, code);
            else if (std::dynamic_pointer_cast<DLImage>(item))
                value = QStringLiteral("new Image()");
            if (!value.isEmpty())
                members << QStringLiteral("%1: %2").arg(item->identifier(), value);
        }
        return QStringLiteral("var Looksmith = new Proxy({%1}, {get: function(t, k) { return k in t ? t[k] : "
                              "(String(k).startsWith('draw') ? function() {} : undefined); }});")
            .arg(members.join(QStringLiteral(",\n")));
    }

    void addVariants(const char* name, const std::function<void(CheckDocument&)>& build,
                     const std::function<void(DLCodeProcedural&, quint64, CheckDocument&)>& prepare, bool loose,
                     const QString& root)
    {
        for (const qint64 resolution : {0, 1}) {
            CheckDocument d = newCheckDocument(build);
            DLCode::Selection selection;
            for (const auto& graphic : d.canvas->allNonHiddenGraphics())
                selection.insert(graphic);
            auto code = DLCodeCanvasJavaScript::codeForCanvas(d.canvas, selection, d.library, resolution,
                                                              QStringLiteral("Looksmith"));
            if (prepare)
                prepare(*code, 8, d);
            code->generate();
            Variant v;
            v.name = QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(resolution);
            v.width = int(d.canvas->width());
            v.height = int(d.canvas->height());
            v.resolution = resolution;
            v.loose = loose;
            // Each variant's files in a folder of its own.
            const QString folder = QStringLiteral("v%1").arg(variants.size());
            for (const auto& [key, value] : code->resources().entries()) {
                const QString path = root + QLatin1Char('/') + folder + QLatin1Char('/') + key.toString();
                QDir().mkpath(QFileInfo(path).absolutePath());
                QFile file(path);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
                file.write(value.type() == platform::Value::Type::String ? value.toString().toUtf8() : value.toData());
            }
            const auto resource = [&](const char* key) {
                return code->resources().value(platform::Value(QString::fromLatin1(key))).toString();
            };
            v.script = resource("canvas.js");
            // A marker where code could not be written would not parse.
            static const QRegularExpression marker(QStringLiteral(".*![A-Za-z]+!.*"));
            EXPECT_FALSE(marker.match(v.script).hasMatch())
                << qPrintable(v.name) << ": " << qPrintable(marker.match(v.script).captured(0));
            v.script.replace(QStringLiteral("'images/"), QStringLiteral("'%1/images/").arg(folder));
            const QString page = resource("index.html");
            static const QRegularExpression call(QStringLiteral("window\\.onload = function\\(\\) \\{\\n\\s*(.*)\\n"));
            v.call = call.match(page).captured(1);
            v.call.replace(QStringLiteral("'mainCanvas'"), QStringLiteral("canvas"));
            v.call.replace(QStringLiteral("\"images/"), QStringLiteral("\"%1/images/").arg(folder));
            v.call.replace(QStringLiteral("'images/"), QStringLiteral("'%1/images/").arg(folder));
            v.preload = code->imagePreload();
            v.preload.replace(QStringLiteral("\"images/"), QStringLiteral("\"%1/images/").arg(folder));
            v.standIn = standInFor(d, *code);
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
                    lineWidths[characters + QLatin1Char('\n') + font] = platform::TextLayout(alone, 0).usedRect().size.width;
                }
            }
            variants.push_back(std::move(v));
        }
    }

    // The page drawing every variant; its result in the body's "data-probe"
    // attribute, Base64-encoded JSON.
    QString harness() const
    {
        QString page = QStringLiteral(
            "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
            "<script>window.__errors = []; window.__runs = []; window.__lines = [];\n"
            "window.addEventListener('error', e => window.__errors.push(String(e.message || (e.target && "
            "(e.target.src || e.target.href)))), true);\n"
            "const fillText = CanvasRenderingContext2D.prototype.fillText;\n"
            "CanvasRenderingContext2D.prototype.fillText = function(text, x, y) {\n"
            "  window.__lines.push([String(text), this.font, this.measureText(text).width]);\n"
            "  return fillText.apply(this, arguments);\n"
            "};\n</script>\n</head>\n<body style=\"margin: 0px;\">\n");
        for (size_t i = 0; i < variants.size(); ++i) {
            const Variant& v = variants[i];
            QString script = v.standIn + QLatin1Char('\n') + v.script;
            // A text that would end the script element is written "<\/".
            script.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
            page += QStringLiteral("<script>\n(function() {\n%1\nwindow.__runs.push({name: '%2', width: %3, height: %4, "
                                   "draw: function(canvas) { %5 }});\n})();\n</script>\n")
                        .arg(script, v.name)
                        .arg(v.width)
                        .arg(v.height)
                        .arg(v.call);
            page += v.preload;
        }
        page += QStringLiteral(
            "<script>\n"
            "window.addEventListener('load', function() {\n"
            "  const out = {runs: []};\n"
            "  for (const run of window.__runs) {\n"
            "    const canvas = document.createElement('canvas');\n"
            "    canvas.width = run.width; canvas.height = run.height;\n"
            "    document.body.appendChild(canvas);\n"
            "    try { run.draw(canvas); } catch (e) { window.__errors.push(run.name + ': ' + e); }\n"
            "    out.runs.push({name: run.name, png: canvas.toDataURL('image/png')});\n"
            "  }\n"
            "  out.errors = window.__errors; out.lines = window.__lines;\n"
            "  document.body.setAttribute('data-probe', btoa(unescape(encodeURIComponent(JSON.stringify(out)))));\n"
            "});\n"
            "</script>\n</body>\n</html>\n");
        return page;
    }

    std::vector<Variant> variants;
    std::map<QString, double> lineWidths;
};

TEST_F(JavaScriptPictureCheck, EveryFixtureDrawsInChromiumAsOurRendererDoes)
{
    DL_REQUIRE_TOOL(!chromium().isEmpty(), "chromium");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Text and shadows are drawn by other engines: their edges and blurs
    // differ a little more.
    const QStringList loose = {QStringLiteral("textAlignments"), QStringLiteral("systemFonts"),
                               QStringLiteral("shadows"),        QStringLiteral("textLines"),
                               QStringLiteral("everyShape"),     QStringLiteral("gradients"),
                               QStringLiteral("imageFills")};
    for (const CheckFixture& fixture : checkFixtures())
        addVariants(fixture.name, fixture.build, fixture.prepare, loose.contains(QLatin1String(fixture.name)),
                    dir.path());
    addVariants("framedFills", addFramedFills, {}, false, dir.path());
    addVariants("textLines", addTextLines, {}, true, dir.path());

    const QString harnessPath = dir.filePath(QStringLiteral("harness.html"));
    {
        QFile file(harnessPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(harness().toUtf8());
    }
    const QByteArray keep = qgetenv("DRAWLUME_JS_CHECK_DIR");
    if (!keep.isEmpty())
        QFile::copy(harnessPath, QString::fromUtf8(keep) + QStringLiteral("/harness.html"));
    for (int scale = 1; scale <= 2; ++scale) {
        SCOPED_TRACE(scale);
        const ToolRun run = runTool(
            chromium(),
            {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
             QStringLiteral("--disable-background-networking"), QStringLiteral("--allow-file-access-from-files"),
             QStringLiteral("--force-device-scale-factor=%1").arg(scale),
             QStringLiteral("--user-data-dir=") + dir.filePath(QStringLiteral("profile%1").arg(scale)),
             QStringLiteral("--virtual-time-budget=10000"), QStringLiteral("--dump-dom"),
             QUrl::fromLocalFile(harnessPath).toString()},
            false);
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.output.left(2000));
        static const QRegularExpression probe(QStringLiteral("data-probe=\"([A-Za-z0-9+/=]+)\""));
        const auto match = probe.match(run.output);
        ASSERT_TRUE(match.hasMatch()) << qPrintable(run.output.left(2000));
        const QJsonObject out = QJsonDocument::fromJson(QByteArray::fromBase64(match.captured(1).toLatin1())).object();
        EXPECT_TRUE(out.value(QStringLiteral("errors")).toArray().isEmpty())
            << QJsonDocument(out.value(QStringLiteral("errors")).toArray()).toJson().constData();

        const QJsonArray runs = out.value(QStringLiteral("runs")).toArray();
        ASSERT_EQ(runs.size(), qsizetype(variants.size()));
        for (size_t i = 0; i < variants.size(); ++i) {
            const Variant& v = variants[i];
            SCOPED_TRACE(v.name.toStdString());
            const QString png = runs.at(qsizetype(i)).toObject().value(QStringLiteral("png")).toString();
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

        // Chromium's width of every line drawn is our layout's, within a
        // pixel: the same fonts reach both through fontconfig.
        qsizetype measured = 0;
        for (const QJsonValue value : out.value(QStringLiteral("lines")).toArray()) {
            const QJsonArray line = value.toArray();
            // The system fonts' stack names no family of this system: the
            // browser falls back to a family of its own choosing.
            if (line.at(1).toString().contains(QStringLiteral("-apple-system")))
                continue;
            const auto found = lineWidths.find(line.at(0).toString() + QLatin1Char('\n') + line.at(1).toString());
            if (found == lineWidths.end())
                continue;
            ++measured;
            EXPECT_NEAR(line.at(2).toDouble(), found->second, 1.0)
                << qPrintable(line.at(0).toString()) << " in " << qPrintable(line.at(1).toString());
        }
        EXPECT_GT(measured, 0);
    }
}

} // namespace
