// Generated macOS Objective-C run on GNUstep's AppKit, its pixels compared
// with our renderer's: compiling shows the code is well formed, running it
// shows it draws what the canvas holds. Every runnable canvas (alone and as
// a style-class drawing method, flipped and not) goes into one program with
// the Core Graphics stand-in (run/), which draws each into an image and
// writes its pixels; each picture must match ours within antialiasing.
// The document's pictures are written beside the program, which knows them
// by their file names: a single image fill runs. GNUstep draws no shadows,
// raises on pattern images (and the stand-in tiles none), turns
// NSGradient's negative angles the wrong way, places rectangle dashes apart
// from Core Graphics and lays text out in its own fonts: canvases with those
// stay compile-only (README, "Generated-code check").

#include "CheckFixtures.h"

#include "app/AppTestSupport.h"
#include "codegen/DLCodeProcedural.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "render/DLCanvasRenderer.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace {

// The check's fixtures whose drawing GNUstep carries out as Core Graphics
// does, and the run's own, on the canvases they run on. A flipped canvas
// turns a gradient's 30° into -30°, an angle GNUstep's NSGradient spans
// wrongly (as it does 330°): there the gradients run with -30° drawn, which
// the code writes as 30°. Symbols run unflipped only: on the flipped canvas
// neither side draws the fixture's symbols, which would prove nothing.
struct RunnableFixture {
    const char* name;
    bool unflipped;
    bool flipped;
};
const RunnableFixture runnableFixtures[] = {
    {"emptyCanvas", true, true},   {"everyShape", true, true},     {"transformedAndFaded", true, true},
    {"derivedColors", true, true}, {"runPaths", true, true},       {"runGroups", true, true},
    {"runBlendModes", true, true}, {"runGradients", true, false}, {"runGradientsTurned", false, true},
    {"runSymbols", true, false},   {"runImages", true, true},     {"clampedHeights", true, true},
};

const CheckFixture* fixtureNamed(const char* name)
{
    for (const auto* list : {&checkFixtures(), &runCheckFixtures()})
        for (const CheckFixture& fixture : *list)
            if (qstrcmp(fixture.name, name) == 0)
                return &fixture;
    return nullptr;
}

QString runSourceDir()
{
    return QDir(QStringLiteral(DRAWLUME_FIXTURES)).absoluteFilePath(QStringLiteral("../codegen_check"));
}

QStringList splitFlags(const QString& program, const QStringList& arguments)
{
    QByteArray out;
    if (testsupport::runProgram(program, arguments, &out) != 0)
        return {};
    return QString::fromLocal8Bit(out).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// What is missing to build and run the program; empty when nothing is.
QString runToolsMissing()
{
    for (const char* program : {"clang", "gnustep-config", "pkg-config"})
        if (!testsupport::haveProgram(QString::fromLatin1(program)))
            return QString::fromLatin1(program);
    const QStringList library = splitFlags(QStringLiteral("gnustep-config"),
                                           {QStringLiteral("--variable=GNUSTEP_SYSTEM_LIBRARY")});
    if (library.isEmpty() ||
        QDir(library.front() + QStringLiteral("/Bundles"))
            .entryList({QStringLiteral("libgnustep-back-*.bundle")}, QDir::Dirs)
            .isEmpty())
        return QStringLiteral("GNUstep's drawing back-end (gnustep-back0.29, gnustep-back0.29-cairo)");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("an X display (the test command runs under Xvfb)");
    return {};
}

// The values a drawing method's parameters take: the canvas's bounds for
// its target frame, a frame's own rectangle for that frame, stretching.
struct MethodCall {
    QString receiver;  // "[DLRunUnit3 new]" or "DLRunUnit3"
    QString text;      // the message without its receiver
};

bool callOfMethod(const QString& header, const DLCanvas& canvas, const QString& className, MethodCall* call)
{
    static const QRegularExpression method(QStringLiteral("^([-+]) ?\\(void\\)\\s*(\\w+)(.*)$"));
    const QRegularExpressionMatch m = method.match(header.trimmed());
    if (!m.hasMatch())
        return false;
    call->receiver = m.captured(1) == QLatin1String("-") ? QStringLiteral("[[%1 new] autorelease]").arg(className)
                                                         : className;
    QString rest = m.captured(2) + m.captured(3);
    static const QRegularExpression part(QStringLiteral("(\\w+)\\s*:\\s*\\((\\w+)\\)\\s*(\\w+)"));
    auto parts = part.globalMatch(rest);
    if (!parts.hasNext()) {
        call->text = rest.trimmed();
        return true;
    }
    QStringList message;
    while (parts.hasNext()) {
        const QRegularExpressionMatch p = parts.next();
        QString value;
        if (p.captured(2) == QLatin1String("NSRect")) {
            platform::Rect rect(0, 0, canvas.width(), canvas.height());
            if (p.captured(3) != QLatin1String("targetFrame")) {
                bool found = false;
                for (const auto& graphic : canvas.rootGroup()->frames())
                    if (const auto frame = std::dynamic_pointer_cast<DLFrame>(graphic);
                        frame && frame->identifier() == p.captured(3)) {
                        // Where the frame stands on the canvas, in the code's
                        // space: y down from the top on a flipped canvas.
                        rect = frame->rectInGroupSpace();
                        if (canvas.isFlipped())
                            rect.origin.y = -(rect.origin.y + rect.size.height);
                        found = true;
                    }
                if (!found)
                    return false;
            }
            value = QStringLiteral("NSMakeRect(%1, %2, %3, %4)")
                        .arg(rect.origin.x).arg(rect.origin.y).arg(rect.size.width).arg(rect.size.height);
        } else if (p.captured(2).endsWith(QLatin1String("ResizingBehavior"))) {
            value = p.captured(2) + QStringLiteral("Stretch");
        } else {
            return false;
        }
        message << p.captured(1) + QStringLiteral(": ") + value;
    }
    call->text = message.join(QLatin1Char(' '));
    return true;
}

struct RunCanvas {
    QString name;  // "everyShape-flipped-Looksmith"
    CheckDocument document;
    QString source;  // the unit wrapped in its class and drawing function
    platform::Bitmap ours;  // our renderer's picture of the canvas
    // For the check's own faulty drawings: what the run must report
    // ("failed …" text) or "differs"; empty for a drawing that must match.
    QString expected;
    long lowestOff = 0;  // for "differs": the pixels that must count
};

// Our renderer's picture of the whole canvas.
platform::Bitmap ourPicture(DLCanvas& canvas)
{
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(canvas);
    EXPECT_TRUE(renderer);
    if (!renderer)
        return {};
    return renderer->bitmapForRect(platform::Rect(0, 0, canvas.width(), canvas.height()), 1,
                                   DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
}

class GNUstepRunCheck : public DocumentTest {
protected:
    // The generated code draws relative to the canvas's origin, our renderer
    // relative to its corner: the origin sits at the corner.
    CheckDocument newRunDocument(const CheckFixture& fixture, bool flipped)
    {
        return checkDocument(newDocument(), fixture, flipped, true);
    }

    // The unit's text in a class of its own (deriving from the style class,
    // whose name its code sends to), and a function drawing it; false when
    // its method takes parameters the run cannot give.
    static bool wrap(RunCanvas& run, const QString& text, int index, const QString& symbolMethods = {})
    {
        const QString className = QStringLiteral("DLRunUnit%1").arg(index);
        static const QRegularExpression methodLine(QStringLiteral("^[-+] ?\\(void\\)[^\\n]*$"),
                                                   QRegularExpression::MultilineOption);
        QString body = text;
        QString header;
        // The method with the most parameters is the one the others call.
        for (auto it = methodLine.globalMatch(text); it.hasNext();) {
            const QString line = it.next().captured(0);
            if (line.count(QLatin1Char(':')) >= header.count(QLatin1Char(':')))
                header = line;
        }
        if (header.isEmpty()) {
            header = QStringLiteral("+ (void)drawCanvas1");
            body = header + QStringLiteral("\n{\n") + text + QStringLiteral("\n}\n");
        }
        MethodCall call;
        if (!callOfMethod(header, *run.document.canvas, className, &call))
            return false;
        run.source = symbolMethods +
                     QStringLiteral("@interface %1 : Looksmith\n@end\n@implementation %1\n#line 1 \"%2.m\"\n%3\n@end\n"
                                    "static void dlRunDraw%4(void)\n{\n    [%5 %6];\n}\n")
                         .arg(className, run.name, body)
                         .arg(index)
                         .arg(call.receiver, call.text);
        return true;
    }

    // The drawing methods of the canvases the canvas shows as symbols, in a
    // category of the style class of their own, declared first.
    static QString symbolMethodsOf(CheckDocument& d, const CheckSetting& setting, int index)
    {
        QString declarations, definitions;
        int k = 0;
        for (const auto& provider : d.canvas->usedSymbolProviders()) {
            const auto code = checkGenerator(provider, d.library, DLDocument::TargetOSXObjectiveC, setting,
                                             QStringLiteral("Looksmith"), true);
            EXPECT_TRUE(code);
            if (!code)
                continue;
            code->generate();
            const QString text = code->resources().value(platform::Value(code->mainResource())).toString();
            static const QRegularExpression header(QStringLiteral("^\\+ ?\\(void\\)[^\\n]*$"),
                                                   QRegularExpression::MultilineOption);
            for (auto it = header.globalMatch(text); it.hasNext();)
                declarations += it.next().captured(0).trimmed() + QStringLiteral(";\n");
            definitions += QStringLiteral("@implementation Looksmith (DLRunSymbols%1_%2)\n#line 1 \"%3.m\"\n%4\n@end\n")
                               .arg(index)
                               .arg(k++)
                               .arg(provider->identifier(), text);
        }
        if (definitions.isEmpty())
            return {};
        return QStringLiteral("@interface Looksmith (DLRunSymbols%1)\n%2@end\n").arg(index).arg(declarations) +
               definitions;
    }

    std::vector<RunCanvas> generate()
    {
        std::vector<RunCanvas> runs;
        const CheckSetting setting{0, 0, 120, 0};
        for (const RunnableFixture& runnable : runnableFixtures) {
            const CheckFixture* fixture = fixtureNamed(runnable.name);
            EXPECT_TRUE(fixture) << runnable.name;
            if (!fixture)
                continue;
            for (bool flipped : {false, true}) {
                if (!(flipped ? runnable.flipped : runnable.unflipped))
                    continue;
                for (const QString& styleClass : {QString(), QStringLiteral("Looksmith")}) {
                    RunCanvas run;
                    run.document = newRunDocument(*fixture, flipped);
                    run.name = QString::fromLatin1(fixture->name) + (flipped ? QStringLiteral("-flipped") : QString()) +
                               (styleClass.isEmpty() ? QString() : QStringLiteral("-") + styleClass);
                    // Our picture before the generator runs: it reads the
                    // graphics in the code's coordinates and leaves them so.
                    run.ours = ourPicture(*run.document.canvas);
                    const auto code = checkGenerator(run.document.canvas, run.document.library,
                                                     DLDocument::TargetOSXObjectiveC, setting, styleClass,
                                                     fixture->drawsEverything);
                    EXPECT_TRUE(code);
                    if (!code)
                        continue;
                    if (fixture->prepare)
                        fixture->prepare(*code, DLDocument::TargetOSXObjectiveC, run.document);
                    code->generate();
                    const QString text = code->resources().value(platform::Value(code->mainResource())).toString();
                    const int index = int(runs.size());
                    EXPECT_TRUE(wrap(run, text, index, symbolMethodsOf(run.document, setting, index)))
                        << qPrintable(run.name) << ":\n" << qPrintable(text);
                    if (!run.source.isEmpty())
                        runs.push_back(std::move(run));
                }
            }
        }
        return runs;
    }

    // One program of every canvas, built and run once; its output lines.
    static ::testing::AssertionResult buildAndRun(const std::vector<RunCanvas>& runs, const QString& folder,
                                                   QStringList* lines)
    {
        QString source = QStringLiteral("#import \"macOS.h\"\n#include \"RunHarness.h\"\n");
        QString table;
        for (size_t i = 0; i < runs.size(); ++i) {
            source += runs[i].source;
            table += QStringLiteral("    {\"%1\", %2, %3, %4, dlRunDraw%5},\n")
                         .arg(runs[i].name)
                         .arg(int(runs[i].document.canvas->width()))
                         .arg(int(runs[i].document.canvas->height()))
                         .arg(runs[i].document.canvas->isFlipped() ? 1 : 0)
                         .arg(i);
        }
        source += QStringLiteral("#line 1 \"canvas table\"\nconst DLRunCanvas dlRunCanvases[] = {\n%1};\n"
                                 "const int dlRunCanvasCount = %2;\n")
                      .arg(table)
                      .arg(runs.size());
        const QString file = folder + QStringLiteral("canvases.m");
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return ::testing::AssertionFailure() << "cannot write " << file.toStdString();
        out.write(source.toUtf8());
        out.close();

        const QString dir = runSourceDir();
        QStringList arguments = {QStringLiteral("-fobjc-runtime=gcc"),
                                 QStringLiteral("-I/usr/lib/gcc/x86_64-linux-gnu/12/include"), QStringLiteral("-w"),
                                 QStringLiteral("-I") + dir + QStringLiteral("/prelude"),
                                 QStringLiteral("-I") + dir + QStringLiteral("/run")};
        arguments += splitFlags(QStringLiteral("gnustep-config"), {QStringLiteral("--objc-flags")});
        arguments += splitFlags(QStringLiteral("pkg-config"), {QStringLiteral("--cflags"), QStringLiteral("cairo")});
        arguments += {file, dir + QStringLiteral("/run/RunHarness.m"), dir + QStringLiteral("/run/RunStyleClass.m"),
                      dir + QStringLiteral("/run/CoreGraphicsStandIn.m"), QStringLiteral("-o"),
                      folder + QStringLiteral("canvases")};
        arguments += splitFlags(QStringLiteral("gnustep-config"), {QStringLiteral("--gui-libs")});
        arguments += splitFlags(QStringLiteral("pkg-config"), {QStringLiteral("--libs"), QStringLiteral("cairo")});
        arguments += QStringLiteral("-lX11");
        QProcess clang;
        clang.setProcessChannelMode(QProcess::MergedChannels);
        clang.start(QStringLiteral("clang"), arguments);
        if (!clang.waitForFinished(-1) || clang.exitStatus() != QProcess::NormalExit || clang.exitCode() != 0)
            return ::testing::AssertionFailure() << "the program does not build (" << file.toStdString() << "):\n"
                                                 << clang.readAll().toStdString();
        QProcess runner;
        runner.start(folder + QStringLiteral("canvases"), {folder});
        if (!runner.waitForFinished(300000) || runner.exitStatus() != QProcess::NormalExit || runner.exitCode() != 0) {
            runner.kill();
            return ::testing::AssertionFailure() << "the program failed:\n"
                                                 << runner.readAllStandardError().right(4000).toStdString();
        }
        *lines = QString::fromUtf8(runner.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return ::testing::AssertionSuccess();
    }
};

// The picture the program wrote, or a null bitmap.
platform::Bitmap readRunPicture(const QString& path, int width, int height)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    if (data.size() != qsizetype(width) * height * 4)
        return {};
    platform::Bitmap bitmap(width, height);
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uchar* p = bytes + (qsizetype(y) * width + x) * 4;
            bitmap.setPixelPremultiplied(x, y, uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    return bitmap;
}

void savePicture(const platform::Bitmap& bitmap, const QString& path)
{
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            image.setPixel(x, y, bitmap.pixelPremultiplied(x, y));
    image.save(path);
}

TEST_F(GNUstepRunCheck, DrawsAsOurRenderer)
{
    std::vector<RunCanvas> runs = generate();
    ASSERT_FALSE(runs.empty());
    // Faulty drawings of a canvas (blank when none is named), run in the
    // same program: the run must tell each apart from a drawing that matches.
    const struct {
        const char* name;
        const char* text;
        const char* expected;
        const char* fixture = nullptr;
        long lowestOff = 0;
    } known[] = {
        // The 40 × 20 box, less its antialiased rim.
        {"knownExtraBox", "[NSColor.redColor setFill];\nNSRectFill(NSMakeRect(10, 10, 40, 20));\n", "differs",
         nullptr, 38 * 18},
        // The picture in the box upside down, the oval's right: most of the
        // box's 24 × 16 pixels must count.
        {"knownImageUpsideDown",
         "CGContextRef context = NSGraphicsContext.currentContext.CGContext;\n"
         "CGImageRef picture = [[NSImage imageNamed: @\"quarters.png\"] CGImageForProposedRect: NULL context: nil "
         "hints: nil];\n"
         "[NSGraphicsContext saveGraphicsState];\n"
         "CGContextTranslateCTM(context, 0, 56);\n"
         "CGContextScaleCTM(context, 1, -1);\n"
         "CGContextDrawImage(context, NSMakeRect(20, 20, 24, 16), picture);\n"
         "[NSGraphicsContext restoreGraphicsState];\n"
         "[NSGraphicsContext saveGraphicsState];\n"
         "CGContextSetAlpha(context, 0.6);\n"
         "[[NSBezierPath bezierPathWithOvalInRect: NSMakeRect(80, 30, 60, 50)] addClip];\n"
         "CGContextDrawImage(context, NSMakeRect(80, 30, 24, 16), picture);\n"
         "[NSGraphicsContext restoreGraphicsState];\n",
         "differs", "runImages", 24 * 10},
        {"knownUnsupportedCall",
         "CGContextDrawImage(NSGraphicsContext.currentContext.CGContext, NSMakeRect(0, 0, 1, 1), NULL);\n",
         "calls CGContextDrawImage without an image"},
        {"knownOpenLayer", "CGContextBeginTransparencyLayer(NSGraphicsContext.currentContext.CGContext, NULL);\n",
         "left open"},
        {"knownException", "[NSException raise: @\"DLRunKnown\" format: @\"pattern refused\"];\n", "pattern refused"},
        // Context paths. A clip to a rectangle keeps the fill inside it...
        {"knownClipToRectangle",
         "CGContextRef context = NSGraphicsContext.currentContext.CGContext;\n"
         "CGContextBeginPath(context);\n"
         "CGContextAddRect(context, NSMakeRect(30, 30, -20, -20));\n"
         "CGContextClip(context);\n"
         "[NSColor.redColor setFill];\n"
         "NSRectFill(NSMakeRect(0, 0, 100, 100));\n",
         "differs", nullptr, 18 * 18},
        // ... and consumes the path, so a second clip meets only its own
        // rectangle, apart from the first: nothing is left to fill. The
        // line settings go into the state and draw nothing.
        {"knownClipConsumesThePath",
         "CGContextRef context = NSGraphicsContext.currentContext.CGContext;\n"
         "CGContextSetLineWidth(context, 3);\n"
         "CGContextSetLineCap(context, kCGLineCapSquare);\n"
         "CGContextSetLineJoin(context, kCGLineJoinBevel);\n"
         "CGContextSetMiterLimit(context, 4);\n"
         "CGFloat dash[] = {4, 2};\n"
         "CGContextSetLineDash(context, 0, dash, 2);\n"
         "CGContextSetLineDash(context, 0, NULL, 0);\n"
         "CGContextBeginPath(context);\n"
         "CGContextAddRect(context, NSMakeRect(10, 10, 20, 20));\n"
         "CGContextClip(context);\n"
         "CGContextAddRect(context, NSMakeRect(40, 40, 20, 20));\n"
         "CGContextClip(context);\n"
         "[NSColor.redColor setFill];\n"
         "NSRectFill(NSMakeRect(0, 0, 100, 100));\n",
         ""},
        // By the even-odd rule a rectangle added twice encloses nothing.
        {"knownEvenOddClip",
         "CGContextRef context = NSGraphicsContext.currentContext.CGContext;\n"
         "CGContextBeginPath(context);\n"
         "CGContextAddRect(context, NSMakeRect(10, 10, 20, 20));\n"
         "CGContextAddRect(context, NSMakeRect(10, 10, 20, 20));\n"
         "CGContextEOClip(context);\n"
         "[NSColor.redColor setFill];\n"
         "NSRectFill(NSMakeRect(0, 0, 100, 100));\n",
         ""},
        {"knownStrokedPathOutline", "CGContextReplacePathWithStrokedPath(NSGraphicsContext.currentContext.CGContext);\n",
         "calls CGContextReplacePathWithStrokedPath"},
    };
    for (const auto& k : known) {
        RunCanvas run;
        run.name = QString::fromLatin1(k.name);
        run.document = newRunDocument(*fixtureNamed(k.fixture ? k.fixture : "emptyCanvas"), false);
        run.ours = k.fixture ? ourPicture(*run.document.canvas)
                             : platform::Bitmap(int(run.document.canvas->width()), int(run.document.canvas->height()));
        run.expected = QString::fromLatin1(k.expected);
        run.lowestOff = k.lowestOff;
        ASSERT_TRUE(wrap(run, QString::fromLatin1(k.text), int(runs.size())));
        runs.push_back(std::move(run));
    }
    const QString missing = runToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    const QString folder = testsupport::outputPath(QStringLiteral("codegen_check/run/"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // The library's pictures beside the program, under the file names the
    // code asks for them by.
    for (const RunCanvas& run : runs)
        for (const auto& image : run.document.library->images()) {
            const QString file = folder + image->identifier() + QLatin1Char('.') + image->extension();
            QFile out(file);
            if (!out.exists())
                ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(image->imageDataWithScale(1)) > 0)
                    << qPrintable(file);
        }
    QStringList lines;
    ASSERT_TRUE(buildAndRun(runs, folder, &lines));
    std::map<QString, QString> outcome;
    for (const QString& line : lines) {
        const int space = line.indexOf(QLatin1Char(' '));
        const int colon = line.indexOf(QLatin1Char(':'));
        const QString name = line.mid(space + 1, (colon < 0 ? line.size() : colon) - space - 1);
        outcome[name] = line;
    }
    for (const RunCanvas& run : runs) {
        SCOPED_TRACE(run.name.toStdString());
        const QString line = outcome[run.name];
        if (!run.expected.isEmpty() && run.expected != QLatin1String("differs")) {
            EXPECT_TRUE(line.startsWith(QStringLiteral("failed ")) && line.contains(run.expected)) << qPrintable(line);
            continue;
        }
        ASSERT_TRUE(line.startsWith(QStringLiteral("drawn "))) << qPrintable(line.isEmpty() ? QStringLiteral("no report") : line);
        const int width = int(run.document.canvas->width()), height = int(run.document.canvas->height());
        const platform::Bitmap theirs = readRunPicture(folder + run.name + QStringLiteral(".rgba"), width, height);
        ASSERT_FALSE(theirs.isNull());
        const platform::Bitmap& ours = run.ours;
        // A canvas with graphics that both sides leave blank proves nothing.
        if (!run.document.canvas->allGraphics().empty()) {
            bool drawn = false;
            for (int y = 0; y < height && !drawn; ++y)
                for (int x = 0; x < width && !drawn; ++x)
                    drawn = (ours.pixelPremultiplied(x, y) >> 24) != 0;
            EXPECT_TRUE(drawn) << "our renderer draws nothing of the canvas";
        }
        const long off = testsupport::pixelsOutsideNeighbourhood(ours, theirs, 12);
        if (run.expected == QLatin1String("differs")) {
            EXPECT_GE(off, run.lowestOff) << "a drawing unlike ours passed";
            continue;
        }
        EXPECT_LE(off, width * height / 1000) << "pictures kept in " << qPrintable(folder);
        if (off > width * height / 1000) {
            savePicture(ours, folder + run.name + QStringLiteral("-ours.png"));
            savePicture(theirs, folder + run.name + QStringLiteral("-gnustep.png"));
        }
    }
}

// ---- the comparison

// A 12 × 12 picture: transparent, with an opaque grey box whose left edge
// covers `edgeCoverage` of column 3 and whose body runs from column 4 to 7.
platform::Bitmap boxPicture(int edgeCoverage, int shift = 0, int grey = 128)
{
    platform::Bitmap bitmap(12, 12);
    for (int y = 3; y < 9; ++y) {
        const uint32_t g = uint32_t(grey);
        const uint32_t e = uint32_t(grey * edgeCoverage / 255);
        bitmap.setPixelPremultiplied(3 + shift, y, uint32_t(edgeCoverage) << 24 | e << 16 | e << 8 | e);
        for (int x = 4; x < 8; ++x)
            bitmap.setPixelPremultiplied(x + shift, y, 0xFF000000u | g << 16 | g << 8 | g);
    }
    return bitmap;
}

TEST(RunPictureComparison, CountsOnlyWhatAntialiasingCannotExplain)
{
    const platform::Bitmap ours = boxPicture(128);
    const struct {
        const char* what;
        platform::Bitmap theirs;
        long lowest;
        long highest;
    } cases[] = {
        {"the same picture", boxPicture(128), 0, 0},
        {"the edge antialiased otherwise", boxPicture(40), 0, 0},
        {"the box a pixel over", boxPicture(128, 1), 0, 0},
        {"the box three pixels over", boxPicture(128, 3), 12, 36},
        {"the box a little lighter", boxPicture(128, 0, 136), 0, 0},
        {"the box another grey", boxPicture(128, 0, 170), 24, 36},
        // Only where our whole neighbourhood is box does a blank pixel count.
        {"nothing drawn", platform::Bitmap(12, 12), 12, 12},
        {"another size", platform::Bitmap(12, 13), 156, 156},
    };
    for (const auto& c : cases) {
        const long off = testsupport::pixelsOutsideNeighbourhood(ours, c.theirs, 12);
        EXPECT_GE(off, c.lowest) << c.what;
        EXPECT_LE(off, c.highest) << c.what;
    }
}

} // namespace
