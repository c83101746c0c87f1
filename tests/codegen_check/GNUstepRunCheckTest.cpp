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
//
// The engine's iOS Objective-C runs in the same program: compiled in a unit
// of its own against the iOS prelude, over the UIKit shim (run/UIKitShim.m),
// each canvas drawn with UIKit's context (origin top left, y down) and
// compared the same way. Fixtures whose iOS drawing the engine cannot make
// yet are named by EngineMakesTheIOSFixtures; hand-written iOS drawings in
// the engine's forms prove the shim and the stand-in's gradients meanwhile.
// Shadows are not drawn, but the stand-in keeps the last one set: the
// engine's design-document shadows, measured in the layer's space, are set
// under scales, flips and a turn and checked in base space.
// The drawing methods of the engine's iOS style class of each fixture the
// engine draws run the same way, as the class holds them. Each iOS drawing
// sends to a style class of its own, which holds the methods of the
// canvases it shows as symbols as the engine's iOS style class does; a
// frame parameter is given as a UIKit caller gives it (y down from the
// top), at its own size and, for a few fixtures, resized.

#include "CheckFixtures.h"
#include "EngineFixtures.h"
#include "GNUstepRunSupport.h"
#include "RunProgram.h"

#include "app/AppTestSupport.h"
#include "codegen/DLCodeProcedural.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGraphicContext.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "render/DLCanvasRenderer.h"
#include "rulegraft/DGPrinter.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGRewriter.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

// Named, so that no unity batch meets its helpers beside another file's.
namespace gnusteprunCheck {
namespace {

using namespace gnusteprun;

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

// The picture with every pixel faded by `alpha`, as drawing it under a
// context's alpha leaves it where no two of its graphics overlap.
platform::Bitmap fadedPicture(const platform::Bitmap& bitmap, double alpha)
{
    platform::Bitmap faded(bitmap.width(), bitmap.height());
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const uint32_t p = bitmap.pixelPremultiplied(x, y);
            uint32_t q = 0;
            for (int shift : {0, 8, 16, 24})
                q |= uint32_t(std::lround(((p >> shift) & 0xFF) * alpha)) << shift;
            faded.setPixelPremultiplied(x, y, q);
        }
    return faded;
}

// The fixtures whose iOS Objective-C the engine's drawing is run for, on
// both canvases. Symbols run unflipped only, as in the macOS run; gradients
// run on both, drawn by Core Graphics calls rather than NSGradient's angles.
const RunnableFixture engineIOSFixtures[] = {
    {"emptyCanvas", true, true},   {"everyShape", true, true},    {"transformedAndFaded", true, true},
    {"derivedColors", true, true}, {"runPaths", true, true},      {"runGroups", true, true},
    {"runBlendModes", true, true}, {"runSymbols", true, false},   {"runGradients", true, true},
    {"runImages", true, true},     {"clampedHeights", true, true},
};

// The fixtures whose engine iOS drawing also runs with every frame resized
// by the model (to 1.5 times its width and 0.7 times its height, from its
// corner), the code given the new frame: what follows a frame parameter
// lands where the frame now stands. On the downward canvas the graphics
// stand at their default corners, as the editor makes them there (the
// fixture's plain setters leave its frame moved within itself, which lays
// out nothing in code while the editor still moves the pie's anchor).
const RunnableFixture engineIOSResizedFixtures[] = {
    {"everyShape", true, true},
};

// The gradient options' extents: red to blue along x from 40 to 80 in the
// top band (the axis alone), the middle one (both sides extended) and the
// bottom one (extended before the start), and in the right half a ring
// from radius 10 to 30 about (180, 60), neither side extended.
const char* const kIOSGradientExtents = R"x(CGContextRef context = UIGraphicsGetCurrentContext();
CGGradientRef g = CGGradientCreateWithColors(nil, (__bridge CFArrayRef)@[(__bridge id)UIColor.redColor.CGColor, (__bridge id)UIColor.blueColor.CGColor], nil);
CGContextSaveGState(context);
CGContextClipToRect(context, CGRectMake(0, 0, 120, 40));
CGContextDrawLinearGradient(context, g,
    CGPointMake(40, 20),
    CGPointMake(80, 20),
    kNilOptions);
CGContextRestoreGState(context);
CGContextSaveGState(context);
CGContextClipToRect(context, CGRectMake(0, 40, 120, 40));
CGContextDrawLinearGradient(context, g,
    CGPointMake(40, 60),
    CGPointMake(80, 60),
    kCGGradientDrawsBeforeStartLocation|kCGGradientDrawsAfterEndLocation);
CGContextRestoreGState(context);
CGContextSaveGState(context);
CGContextClipToRect(context, CGRectMake(0, 80, 120, 40));
CGContextDrawLinearGradient(context, g,
    CGPointMake(40, 100),
    CGPointMake(80, 100),
    kCGGradientDrawsBeforeStartLocation);
CGContextRestoreGState(context);
CGContextSaveGState(context);
CGContextClipToRect(context, CGRectMake(120, 0, 120, 120));
CGContextDrawRadialGradient(context, g,
    CGPointMake(180, 60), 10,
    CGPointMake(180, 60), 30,
    kNilOptions);
CGContextRestoreGState(context);
CGGradientRelease(g);
)x";

platform::Bitmap gradientExtentsPicture()
{
    platform::Bitmap bitmap(240, 120);
    const auto colorAt = [](double t) {
        const uint32_t blue = uint32_t(std::lround(255 * t));
        return 0xFF000000u | (255 - blue) << 16 | blue;
    };
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 240; ++x) {
            double t;
            bool painted;
            if (x < 120) {
                t = (x + 0.5 - 40) / 40;
                const int band = y / 40;
                painted = band == 1 || (t <= 1 && (band == 2 || t >= 0));
            } else {
                t = (std::hypot(x + 0.5 - 180, y + 0.5 - 60) - 10) / 20;
                painted = t >= 0 && t <= 1;
            }
            if (painted)
                bitmap.setPixelPremultiplied(x, y, colorAt(std::clamp(t, 0.0, 1.0)));
        }
    return bitmap;
}

// The colour constructions: four upright bands, by hue, by grey, a system
// colour at half alpha and another system colour.
const char* const kIOSColors = R"x(//// Color Declarations
UIColor *byHue = [UIColor colorWithHue:0.5 saturation:1 brightness:1 alpha:1];
UIColor *grey = [UIColor colorWithWhite:0.5 alpha:1];
UIColor *halfBlue = [UIColor.blueColor colorWithAlphaComponent:0.5];

//// bands Drawing
[byHue setFill];
[[UIBezierPath bezierPathWithRect:CGRectMake(0, 0, 60, 120)] fill];
[grey setFill];
[[UIBezierPath bezierPathWithRect:CGRectMake(60, 0, 60, 120)] fill];
[halfBlue setFill];
[[UIBezierPath bezierPathWithRect:CGRectMake(120, 0, 60, 120)] fill];
[UIColor.orangeColor setFill];
[[UIBezierPath bezierPathWithRect:CGRectMake(180, 0, 60, 120)] fill];
)x";

platform::Bitmap colorsPicture()
{
    platform::Bitmap bitmap(240, 120);
    const uint32_t bands[] = {0xFF00FFFFu, 0xFF808080u, 0x80000080u, 0xFFFF8000u};
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 240; ++x)
            bitmap.setPixelPremultiplied(x, y, bands[x / 60]);
    return bitmap;
}

// A clip of curves kept whole through saved states: the oval, then in a
// saved state the left half of the canvas as well, then a fill of the
// whole canvas two states further in. Only the oval's left half is red.
const char* const kIOSCurvedClipAcrossSaves = R"x(CGContextRef context = UIGraphicsGetCurrentContext();
CGContextSaveGState(context);
[[UIBezierPath bezierPathWithOvalInRect:CGRectMake(20, 10, 200, 100)] addClip];
CGContextSaveGState(context);
CGContextClipToRect(context, CGRectMake(0, 0, 120, 120));
CGContextSaveGState(context);
CGContextSaveGState(context);
[UIColor.redColor setFill];
[[UIBezierPath bezierPathWithRect:CGRectMake(0, 0, 240, 120)] fill];
CGContextRestoreGState(context);
CGContextRestoreGState(context);
CGContextRestoreGState(context);
CGContextRestoreGState(context);
)x";

platform::Bitmap curvedClipPicture()
{
    platform::Bitmap bitmap(240, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            const double dx = (x + 0.5 - 120) / 100, dy = (y + 0.5 - 60) / 50;
            if (dx * dx + dy * dy <= 1)
                bitmap.setPixelPremultiplied(x, y, 0xFFFF0000u);
        }
    return bitmap;
}

// The drawing's base transform and a shadow of blur 4 and offset (1, 1)
// measured in the current user space, as the engine's design-document
// translation prints them for iOS Objective-C, and a drawing that sets that
// shadow under scales, a translation, flips and a turn, each time checking
// the shadow the stand-in kept: the offset and blur Core Graphics must get
// in base space.
QString iOSAbsoluteShadows()
{
    const DGConfigurationPtr configuration = enginefixtures::engineConfiguration(DLDocument::TargetIOSObjectiveC, 0);
    configuration->setUsesManualMemoryManagement(false);
    configuration->setApplication(2);
    const DGProcessorPtr processor = enginefixtures::engineProcessor(configuration);
    const auto printed = [&](const DGTreeRef& tree) {
        const DGTreeRef composed = processor->composingRewriter()->transformTree(tree);
        const DGTreeRef unparsed = composed ? processor->unparsingRewriter()->transformTree(composed) : DGTreeRef();
        return unparsed ? processor->printer()->codeFromTree(unparsed) : QString();
    };
    const QString base = printed(DGNode::create(DGNode_classForType(u"DrawingBaseTransformDeclaration")));
    const QString shadow = printed(DGNode::createWithChildren(
        u"SketchApplyAbsoluteShadow", {{DGKey(u"color"), DGNode::create(DGNode_classForType(u"BlackColor"))},
                                       {DGKey(u"x"), DGNumber::createWithReal(1)},
                                       {DGKey(u"y"), DGNumber::createWithReal(1)},
                                       {DGKey(u"blurRadius"), DGNumber::createWithReal(4)}}));
    EXPECT_TRUE(base.contains(QStringLiteral("baseTransform"))) << base.toStdString();
    EXPECT_TRUE(shadow.contains(QStringLiteral("CGContextSetShadowWithColor"))) << shadow.toStdString();
    QString text = QStringLiteral("CGContextRef context = UIGraphicsGetCurrentContext();\n") + base;
    const struct {
        const char* transform;
        const char* what;
        const char* expected;  // blur, width, height
    } cases[] = {
        {"CGContextScaleCTM(context, 2, 3);", "a scale of 2 by 3", "8, 2, 3"},
        {"CGContextScaleCTM(context, 2, 3);\nCGContextTranslateCTM(context, 30, -20);", "scaled, then translated", "8, 2, 3"},
        {"CGContextTranslateCTM(context, 50, 20);", "translated", "4, 1, 1"},
        {"CGContextScaleCTM(context, -1, 1);", "flipped horizontally", "4, -1, 1"},
        {"CGContextScaleCTM(context, 1, -1);", "flipped vertically", "4, 1, -1"},
        {"CGContextRotateCTM(context, M_PI / 4);", "turned by 45 degrees", "4, 0, M_SQRT2"},
    };
    for (const auto& c : cases)
        text += QStringLiteral("CGContextSaveGState(context);\n%1\n%2CGContextRestoreGState(context);\n"
                               "DLRunExpectShadow(\"%3\", %4);\n")
                    .arg(QString::fromLatin1(c.transform), shadow, QString::fromLatin1(c.what), QString::fromLatin1(c.expected));
    return text;
}

// The blur factor as the difference of the converted point (1, 1) and the
// converted origin: under a flip it is negative, which the check must catch.
const char* const kIOSShadowBlurByDifference = R"x(CGContextRef context = UIGraphicsGetCurrentContext();
CGAffineTransform baseTransform = CGAffineTransformInvert(CGContextGetUserSpaceToDeviceSpaceTransform(context));
CGContextSaveGState(context);
CGContextScaleCTM(context, 1, -1);
{
    CGPoint baseZero = CGPointApplyAffineTransform(CGContextConvertPointToDeviceSpace(context, CGPointZero), baseTransform);
    CGPoint baseOne = CGPointApplyAffineTransform(CGContextConvertPointToDeviceSpace(context, CGPointMake(1, 1)), baseTransform);
    CGContextSetShadowWithColor(context, CGSizeMake(1, -1), 4 * MIN(baseOne.x - baseZero.x, baseOne.y - baseZero.y), UIColor.blackColor.CGColor);
}
CGContextRestoreGState(context);
DLRunExpectShadow("flipped vertically", 4, 1, -1);
)x";

// iOS Objective-C as a document configures it: automatic reference counting.
DGProcessorPtr iOSEngineProcessor()
{
    const DGConfigurationPtr configuration =
        enginefixtures::engineConfiguration(DLDocument::TargetIOSObjectiveC, 0);
    configuration->setUsesManualMemoryManagement(false);
    return enginefixtures::engineProcessor(configuration);
}

// The engine's iOS drawing of a canvas, with the drawing methods of the
// canvases it shows as symbols in a category of the style class; the node
// types no loaded module prints in any of them, empty when all were made.
struct IOSEngineDrawing {
    QString text;
    QString symbolMethods;
    QStringList unprinted;
};

QString iOSEngineClassDrawings(const CheckDocument& d);

// The drawing methods a style class holds, in a category of the drawing's
// style class (declared first, as their callers need the parameters' types).
QString iOSClassCategory(const QString& drawings, int index)
{
    if (drawings.isEmpty())
        return {};
    static const QRegularExpression header(QStringLiteral("^\\+ ?\\(void\\)[^\\n]*$"), QRegularExpression::MultilineOption);
    QString declarations;
    for (auto it = header.globalMatch(drawings); it.hasNext();)
        declarations += it.next().captured(0).trimmed() + QStringLiteral(";\n");
    return QStringLiteral("@interface Looksmith (DLRunIOSSymbols%1)\n%2@end\n"
                          "@implementation Looksmith (DLRunIOSSymbols%1_0)\n#line 1 \"Looksmith.m\"\n%3\n@end\n")
        .arg(index)
        .arg(declarations, drawings);
}

IOSEngineDrawing iOSEngineDrawing(const DGProcessorPtr& processor, const CheckDocument& d, int index)
{
    IOSEngineDrawing drawing;
    const enginefixtures::EngineGeneration main = enginefixtures::generateCanvas(processor, d.canvas);
    drawing.unprinted = main.unprinted;
    drawing.text = main.text;
    // The canvases it shows as symbols are called as the style class's
    // methods (a scalable one's resizing method among them): the class's
    // drawing methods, as the engine's iOS style class holds them.
    const auto providers = d.canvas->usedSymbolProviders();
    for (const auto& provider : providers)
        drawing.unprinted += enginefixtures::generateCanvas(processor, provider).unprinted;
    drawing.unprinted.removeDuplicates();
    drawing.unprinted.sort();
    if (!providers.empty() && drawing.unprinted.isEmpty())
        drawing.symbolMethods = iOSClassCategory(iOSEngineClassDrawings(d), index);
    return drawing;
}

QString iOSRunName(const char* fixture, bool flipped)
{
    return QString::fromLatin1(fixture) + (flipped ? QStringLiteral("-flipped") : QString()) + QStringLiteral("-iOS");
}

// The drawing methods of the engine's iOS style class of the document (the
// "Canvas Drawings" section of its implementation, automatic reference
// counting), with the canvas offered as a drawing; empty when the class has
// none. The class's other sections are left out: the drawing methods are
// run as the class holds them.
QString iOSEngineClassDrawings(const CheckDocument& d)
{
    d.canvas->setUsage(1);
    const DGConfigurationPtr configuration = enginefixtures::engineConfiguration(DLDocument::TargetIOSObjectiveC, 0);
    configuration->setUsesManualMemoryManagement(false);
    configuration->setIsLooksmithClass(true);
    configuration->setLooksmithIdentifier(QStringLiteral("Looksmith"));
    testsupport::LogCapture log;
    const enginefixtures::DocumentGeneration generation =
        enginefixtures::generateDocument(enginefixtures::engineProcessor(configuration), d.document);
    const QString text = generation.text(QStringLiteral("Looksmith.m"));
    const QString mark = QStringLiteral("#pragma mark - Canvas Drawings\n");
    const qsizetype from = text.indexOf(mark);
    if (from < 0)
        return {};
    qsizetype to = text.indexOf(QStringLiteral("#pragma mark"), from + mark.size());
    if (to < 0)
        to = text.lastIndexOf(QStringLiteral("@end"));
    return to < 0 ? QString() : text.mid(from + mark.size(), to - from - mark.size());
}

// The run's runtime (fragile ABI) makes no instance variable for a declared
// property, which iOS does: the outlet collections' storage is declared on
// the class interface's own line.
QString withOutletStorage(const QString& header, const QString& className)
{
    static const QRegularExpression property(
        QStringLiteral("^@property (?:\\([^)]*\\) )?IBOutletCollection\\(\\w+\\) NSArray\\* (\\w+);$"), QRegularExpression::MultilineOption);
    QString storage;
    for (auto it = property.globalMatch(header); it.hasNext();)
        storage += QStringLiteral(" NSArray* _%1;").arg(it.next().captured(1));
    QString out = header;
    if (!storage.isEmpty())
        out.replace(QStringLiteral("@interface %1 : NSObject\n").arg(className),
                    QStringLiteral("@interface %1 : NSObject {%2 }\n").arg(className, storage));
    return out;
}

class GNUstepRunCheck : public DocumentTest {
protected:
    // The generated code draws relative to the canvas's origin, our renderer
    // relative to its corner: the origin sits at the corner.
    CheckDocument newRunDocument(const CheckFixture& fixture, bool flipped)
    {
        return checkDocument(newDocument(), fixture, flipped, true);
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
        // The engine's iOS drawings of the fixtures it makes (the others are
        // named by EngineMakesTheIOSFixtures): each canvas's own drawing, and
        // its drawing method as the engine's iOS style class holds it (the
        // canvases it shows as symbols among them).
        const DGProcessorPtr processor = iOSEngineProcessor();
        for (bool asClassMethod : {false, true})
            for (const RunnableFixture& runnable : engineIOSFixtures)
                for (bool flipped : {false, true}) {
                    if (!(flipped ? runnable.flipped : runnable.unflipped))
                        continue;
                    RunCanvas run;
                    run.iOS = true;
                    run.document = newRunDocument(*fixtureNamed(runnable.name), flipped);
                    run.name = iOSRunName(runnable.name, flipped) + (asClassMethod ? QStringLiteral("-Looksmith") : QString());
                    run.ours = ourPicture(*run.document.canvas);
                    const int index = int(runs.size());
                    const IOSEngineDrawing drawing = iOSEngineDrawing(processor, run.document, index);
                    if (!drawing.unprinted.isEmpty())
                        continue;
                    if (asClassMethod) {
                        const QString drawings = iOSEngineClassDrawings(run.document);
                        const QString method = QStringLiteral("draw") + run.document.canvas->identifier().left(1).toUpper() +
                                               run.document.canvas->identifier().mid(1);
                        // The class's other methods (its symbols') answer the
                        // drawing's calls to the style class.
                        EXPECT_TRUE(wrap(run, drawings, index, iOSClassCategory(drawings, index), method))
                            << qPrintable(run.name) << ":\n" << qPrintable(drawings);
                    } else {
                        EXPECT_TRUE(wrap(run, drawing.text, index, drawing.symbolMethods))
                            << qPrintable(run.name) << ":\n" << qPrintable(drawing.text);
                    }
                    if (!run.source.isEmpty())
                        runs.push_back(std::move(run));
                }
        // Drawn at the frames' own size, called with them resized: our
        // picture and the call are the resized document's.
        for (const RunnableFixture& runnable : engineIOSResizedFixtures)
            for (bool flipped : {false, true}) {
                if (!(flipped ? runnable.flipped : runnable.unflipped))
                    continue;
                RunCanvas run;
                run.iOS = true;
                run.name = iOSRunName(runnable.name, flipped) + QStringLiteral("-resized");
                CheckDocument d = newRunDocument(*fixtureNamed(runnable.name), flipped);
                layOutAsMadeOnDownwardCanvas(d);
                const int index = int(runs.size());
                const IOSEngineDrawing drawing = iOSEngineDrawing(processor, d, index);
                EXPECT_TRUE(drawing.unprinted.isEmpty()) << qPrintable(run.name) << ": " << qPrintable(drawing.unprinted.join(u' '));
                run.document = newRunDocument(*fixtureNamed(runnable.name), flipped);
                layOutAsMadeOnDownwardCanvas(run.document);
                resizeFrames(run.document);
                run.ours = ourPicture(*run.document.canvas);
                EXPECT_TRUE(wrap(run, drawing.text, index, drawing.symbolMethods)) << qPrintable(run.name) << ":\n" << qPrintable(drawing.text);
                if (!run.source.isEmpty())
                    runs.push_back(std::move(run));
            }
        return runs;
    }

};

// iOS drawings written by hand in the forms the engine prints, drawn with
// UIKit's context beside the fixtures' pictures of the flipped canvas, whose
// code space is the same (the numbers are those of the flipped canvas's
// macOS code): they prove the UIKit shim and the stand-in's gradients while
// the engine cannot yet make a whole drawing.
const char* const kIOSEveryShape = R"x(- (void)drawCanvas1WithPieFrame:(CGRect)pieFrame
{
    //// General Declarations
    CGContextRef context = UIGraphicsGetCurrentContext();

    //// Color Declarations
    UIColor *paper = [UIColor colorWithRed:1 green:0.9 blue:0.8 alpha:1];
    UIColor *ink = [UIColor colorWithRed:0.073 green:0.073 blue:0.073 alpha:1];

    //// plainBox Drawing
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, 5, -5);

    UIBezierPath *plainBoxPath = [UIBezierPath bezierPathWithRect:CGRectMake(0, 80, 40, 20)];
    [paper setFill];
    [plainBoxPath fill];
    [ink setStroke];
    plainBoxPath.lineWidth = 1;
    [plainBoxPath stroke];

    CGContextRestoreGState(context);


    //// roundBox Drawing
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, 50, -5);

    UIBezierPath *roundBoxPath = [UIBezierPath bezierPathWithRoundedRect:CGRectMake(0, 80, 40, 20) cornerRadius:6];
    [paper setFill];
    [roundBoxPath fill];
    [ink setStroke];
    roundBoxPath.lineWidth = 1;
    [roundBoxPath stroke];

    CGContextRestoreGState(context);


    //// partlyRoundBox Drawing
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, 95, -5);

    UIBezierPath *partlyRoundBoxPath = [UIBezierPath bezierPathWithRoundedRect:CGRectMake(0, 80, 40, 20) byRoundingCorners:UIRectCornerTopLeft|UIRectCornerBottomRight cornerRadii:CGSizeMake(6, 6)];
    [paper setFill];
    [partlyRoundBoxPath fill];
    [ink setStroke];
    partlyRoundBoxPath.lineWidth = 1;
    [partlyRoundBoxPath stroke];

    CGContextRestoreGState(context);


    //// fullOval Drawing
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, 140, -5);

    UIBezierPath *fullOvalPath = [UIBezierPath bezierPathWithOvalInRect:CGRectMake(0, 80, 40, 20)];
    [paper setFill];
    [fullOvalPath fill];
    [ink setStroke];
    fullOvalPath.lineWidth = 1;
    [fullOvalPath stroke];

    CGContextRestoreGState(context);


    //// openArc Drawing
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, 185, -5);

    CGRect openArcRect = CGRectMake(0, 80, 40, 20);
    UIBezierPath *openArcPath = [UIBezierPath bezierPathWithArcCenter:CGPointZero radius:openArcRect.size.width / 2 startAngle:-30 * M_PI/180 endAngle:-200 * M_PI/180 clockwise:YES];
    CGAffineTransform openArcPathArcTransform = CGAffineTransformMakeTranslation(CGRectGetMidX(openArcRect), CGRectGetMidY(openArcRect));
    openArcPathArcTransform = CGAffineTransformScale(openArcPathArcTransform, 1, openArcRect.size.height / openArcRect.size.width);
    [openArcPath applyTransform:openArcPathArcTransform];

    [ink setStroke];
    openArcPath.lineWidth = 1;
    [openArcPath stroke];

    CGContextRestoreGState(context);


    //// pie Drawing
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, CGRectGetMinX(pieFrame) + 10, CGRectGetMinY(pieFrame) + 60);

    CGRect pieRect = CGRectMake(0, 70, 30, 30);
    UIBezierPath *piePath = [UIBezierPath bezierPathWithArcCenter:CGPointZero radius:pieRect.size.width / 2 startAngle:0 endAngle:-270 * M_PI/180 clockwise:YES];
    [piePath addLineToPoint:CGPointZero];
    [piePath closePath];
    CGAffineTransform piePathArcTransform = CGAffineTransformMakeTranslation(CGRectGetMidX(pieRect), CGRectGetMidY(pieRect));
    piePathArcTransform = CGAffineTransformScale(piePathArcTransform, 1, pieRect.size.height / pieRect.size.width);
    [piePath applyTransform:piePathArcTransform];

    [paper setFill];
    [piePath fill];
    [ink setStroke];
    piePath.lineWidth = 1;
    [piePath stroke];

    CGContextRestoreGState(context);


    //// hexagon Drawing
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, 130, -50);

    UIBezierPath *hexagonPath = [UIBezierPath bezierPath];
    [hexagonPath moveToPoint:CGPointMake(15, 70)];
    [hexagonPath addLineToPoint:CGPointMake(27.99, 77.5)];
    [hexagonPath addLineToPoint:CGPointMake(27.99, 92.5)];
    [hexagonPath addLineToPoint:CGPointMake(15, 100)];
    [hexagonPath addLineToPoint:CGPointMake(2.01, 92.5)];
    [hexagonPath addLineToPoint:CGPointMake(2.01, 77.5)];
    [hexagonPath closePath];
    [paper setFill];
    [hexagonPath fill];
    [ink setStroke];
    hexagonPath.lineWidth = 1;
    [hexagonPath stroke];

    CGContextRestoreGState(context);


    //// star Drawing
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, 170, -50);

    UIBezierPath *starPath = [UIBezierPath bezierPath];
    [starPath moveToPoint:CGPointMake(15, 70)];
    [starPath addLineToPoint:CGPointMake(20.29, 77.72)];
    [starPath addLineToPoint:CGPointMake(29.27, 80.36)];
    [starPath addLineToPoint:CGPointMake(23.56, 87.78)];
    [starPath addLineToPoint:CGPointMake(23.82, 97.14)];
    [starPath addLineToPoint:CGPointMake(15, 94)];
    [starPath addLineToPoint:CGPointMake(6.18, 97.14)];
    [starPath addLineToPoint:CGPointMake(6.44, 87.78)];
    [starPath addLineToPoint:CGPointMake(0.73, 80.36)];
    [starPath addLineToPoint:CGPointMake(9.71, 77.72)];
    [starPath closePath];
    [paper setFill];
    [starPath fill];
    [ink setStroke];
    starPath.lineWidth = 1;
    [starPath stroke];

    CGContextRestoreGState(context);


    //// wave Drawing
    UIBezierPath *wavePath = [UIBezierPath bezierPath];
    [wavePath moveToPoint:CGPointMake(200, -50)];
    [wavePath addCurveToPoint:CGPointMake(230, -80) controlPoint1:CGPointMake(220, -50) controlPoint2:CGPointMake(230, -60)];
    [wavePath addLineToPoint:CGPointMake(200, -80)];
    [wavePath addLineToPoint:CGPointMake(200, -50)];
    [wavePath closePath];
    [paper setFill];
    [wavePath fill];
    [ink setStroke];
    wavePath.lineWidth = 1;
    [wavePath stroke];
}
)x";

const char* const kIOSTransformedAndFaded = R"x(+ (void)drawCanvas1
{
//// General Declarations
CGContextRef context = UIGraphicsGetCurrentContext();

//// Color Declarations
UIColor *paper = [UIColor colorWithRed:0.9 green:0.9 blue:1 alpha:1];

//// turned Drawing
CGContextSaveGState(context);
CGContextTranslateCTM(context, 40, -40);
CGContextRotateCTM(context, -30 * M_PI/180);
CGContextScaleCTM(context, 1.5, 0.5);

UIBezierPath *turnedPath = [UIBezierPath bezierPathWithRect:CGRectMake(0, 80, 40, 20)];
[paper setFill];
[turnedPath fill];

CGContextRestoreGState(context);


//// faded Drawing
CGContextSaveGState(context);
CGContextTranslateCTM(context, 100, -20);

CGContextSaveGState(context);
CGContextSetAlpha(context, 0.5);

UIBezierPath *fadedPath = [UIBezierPath bezierPathWithOvalInRect:CGRectMake(0, 60, 40, 40)];
[paper setFill];
[fadedPath fill];

CGContextRestoreGState(context);

CGContextRestoreGState(context);


//// blended Drawing
CGContextSaveGState(context);
CGContextTranslateCTM(context, 150, -20);

CGContextSaveGState(context);
CGContextSetAlpha(context, 0.75);
CGContextSetBlendMode(context, kCGBlendModeXOR);
CGContextBeginTransparencyLayer(context, nil);

UIBezierPath *blendedPath = [UIBezierPath bezierPathWithRect:CGRectMake(0, 60, 40, 40)];
[paper setFill];
[blendedPath fill];
[paper setStroke];
blendedPath.lineWidth = 1;
[blendedPath stroke];

CGContextEndTransparencyLayer(context);
CGContextRestoreGState(context);

CGContextRestoreGState(context);


//// lighter Drawing
CGContextSaveGState(context);
CGContextTranslateCTM(context, 190, -60);
CGContextRotateCTM(context, 15 * M_PI/180);

CGContextSaveGState(context);
CGContextSetBlendMode(context, kCGBlendModePlusLighter);

UIBezierPath *lighterPath = [UIBezierPath bezierPathWithOvalInRect:CGRectMake(0, 60, 40, 40)];
[paper setFill];
[lighterPath fill];

CGContextRestoreGState(context);

CGContextRestoreGState(context);

}
)x";

const char* const kIOSRunPaths = R"x(+ (void)drawCanvas1
{
//// General Declarations
CGContextRef context = UIGraphicsGetCurrentContext();

//// Color Declarations
UIColor *paper = [UIColor colorWithRed:0.9 green:0.7 blue:0.3 alpha:1];
UIColor *ink = [UIColor colorWithRed:0.1 green:0.2 blue:0.5 alpha:1];

//// twoParts Drawing
UIBezierPath *twoPartsPath = [UIBezierPath bezierPath];
[twoPartsPath moveToPoint:CGPointMake(10, -10)];
[twoPartsPath addCurveToPoint:CGPointMake(70, -20) controlPoint1:CGPointMake(30, -60) controlPoint2:CGPointMake(60, 0)];
[twoPartsPath addLineToPoint:CGPointMake(80, -50)];
[twoPartsPath moveToPoint:CGPointMake(100, -10)];
[twoPartsPath addLineToPoint:CGPointMake(150, -10)];
[twoPartsPath addCurveToPoint:CGPointMake(120, -60) controlPoint1:CGPointMake(160, -40) controlPoint2:CGPointMake(140, -60)];
[twoPartsPath addLineToPoint:CGPointMake(100, -10)];
[twoPartsPath closePath];
[paper setFill];
[twoPartsPath fill];
[ink setStroke];
twoPartsPath.lineWidth = 3;
twoPartsPath.lineCapStyle = kCGLineCapRound;
twoPartsPath.lineJoinStyle = kCGLineJoinBevel;
[twoPartsPath stroke];


//// thickStar Drawing
CGContextSaveGState(context);
CGContextTranslateCTM(context, 170, -20);

UIBezierPath *thickStarPath = [UIBezierPath bezierPath];
[thickStarPath moveToPoint:CGPointMake(25, 50)];
[thickStarPath addLineToPoint:CGPointMake(33.82, 62.86)];
[thickStarPath addLineToPoint:CGPointMake(48.78, 67.27)];
[thickStarPath addLineToPoint:CGPointMake(39.27, 79.64)];
[thickStarPath addLineToPoint:CGPointMake(39.69, 95.23)];
[thickStarPath addLineToPoint:CGPointMake(25, 90)];
[thickStarPath addLineToPoint:CGPointMake(10.31, 95.23)];
[thickStarPath addLineToPoint:CGPointMake(10.73, 79.64)];
[thickStarPath addLineToPoint:CGPointMake(1.22, 67.27)];
[thickStarPath addLineToPoint:CGPointMake(16.18, 62.86)];
[thickStarPath closePath];
[ink setStroke];
thickStarPath.lineWidth = 4;
thickStarPath.lineJoinStyle = kCGLineJoinRound;
[thickStarPath stroke];

CGContextRestoreGState(context);

}
)x";

const char* const kIOSGradients = R"x(+ (void)drawCanvas1
{
//// General Declarations
CGContextRef context = UIGraphicsGetCurrentContext();

//// Color Declarations
UIColor *start = [UIColor colorWithRed:1 green:0.8 blue:0 alpha:1];
UIColor *end = [UIColor colorWithRed:0 green:0.2 blue:0.9 alpha:1];

//// Gradient Declarations
CGGradientRef shine = CGGradientCreateWithColors(nil, (__bridge CFArrayRef)@[(__bridge id)start.CGColor, (__bridge id)end.CGColor], nil);

//// flat Drawing
UIBezierPath *flatPath = [UIBezierPath bezierPathWithRect:CGRectMake(10, 20, 50, 60)];
CGContextSaveGState(context);
[flatPath addClip];
CGContextDrawLinearGradient(context, shine,
    CGPointMake(10, 50),
    CGPointMake(60, 50),
    kNilOptions);
CGContextRestoreGState(context);


//// slanted Drawing
UIBezierPath *slantedPath = [UIBezierPath bezierPathWithRect:CGRectMake(65, 20, 50, 60)];
CGContextSaveGState(context);
[slantedPath addClip];
CGContextDrawLinearGradient(context, shine,
    CGPointMake(58.26, 31.67),
    CGPointMake(121.74, 68.33),
    kCGGradientDrawsBeforeStartLocation|kCGGradientDrawsAfterEndLocation);
CGContextRestoreGState(context);


//// upright Drawing
UIBezierPath *uprightPath = [UIBezierPath bezierPathWithRect:CGRectMake(120, 20, 50, 60)];
CGContextSaveGState(context);
[uprightPath addClip];
CGContextDrawLinearGradient(context, shine,
    CGPointMake(145, 80),
    CGPointMake(145, 20),
    kCGGradientDrawsBeforeStartLocation|kCGGradientDrawsAfterEndLocation);
CGContextRestoreGState(context);


//// radial Drawing
UIBezierPath *radialPath = [UIBezierPath bezierPathWithRect:CGRectMake(175, 20, 50, 60)];
CGContextSaveGState(context);
[radialPath addClip];
CGContextDrawRadialGradient(context, shine,
    CGPointMake(195, 50), 10,
    CGPointMake(205, 45), 25,
    kCGGradientDrawsBeforeStartLocation|kCGGradientDrawsAfterEndLocation);
CGContextRestoreGState(context);


//// Cleanup
CGGradientRelease(shine);
}
)x";

// The same drawing at half the context's alpha, the alpha read from a colour
// through CGColorGetAlpha as the engine writes a faded drawing's.
QString iOSGradientsFaded()
{
    QString text = QString::fromLatin1(kIOSGradients);
    const QString context = QStringLiteral("CGContextRef context = UIGraphicsGetCurrentContext();\n");
    text.replace(context, context + QStringLiteral("CGContextSetAlpha(context, CGColorGetAlpha([UIColor colorWithWhite:0 alpha:0.5].CGColor));\n"
                                                   "CGContextSetBlendMode(context, kCGBlendModeNormal);\n"));
    return text;
}

const char* const kIOSImages = R"x(+ (void)drawCanvas1
{
//// General Declarations
CGContextRef context = UIGraphicsGetCurrentContext();

//// Image Declarations
UIImage *quarters = [UIImage imageNamed:@"quarters.png"];

//// pictureBox Drawing
CGContextSaveGState(context);
CGContextTranslateCTM(context, 20, -20);

UIBezierPath *pictureBoxPath = [UIBezierPath bezierPathWithRect:CGRectMake(0, 84, 24, 16)];
CGContextSaveGState(context);
[pictureBoxPath addClip];
[quarters drawAtPoint:CGPointMake(0, 84)];
CGContextRestoreGState(context);

CGContextRestoreGState(context);


//// pictureOval Drawing
CGContextSaveGState(context);
CGContextTranslateCTM(context, 80, -30);

CGContextSaveGState(context);
CGContextSetAlpha(context, 0.6);

UIBezierPath *pictureOvalPath = [UIBezierPath bezierPathWithOvalInRect:CGRectMake(0, 50, 60, 50)];
CGContextSaveGState(context);
[pictureOvalPath addClip];
[quarters drawAtPoint:CGPointMake(0, 50)];
CGContextRestoreGState(context);

CGContextRestoreGState(context);

CGContextRestoreGState(context);
}
)x";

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
        // A clip to the outline of a 40 × 20 box's stroke, 4 wide, filled:
        // the ring of 480 pixels, less its antialiased rims, is painted.
        {"knownStrokedPathOutline",
         "CGContextRef context = NSGraphicsContext.currentContext.CGContext;\n"
         "CGContextBeginPath(context);\n"
         "CGContextAddPath(context, (__bridge CGPathRef)[NSBezierPath bezierPathWithRect: NSMakeRect(10, 10, 40, 20)]);\n"
         "CGContextSetLineWidth(context, 4);\n"
         "CGContextReplacePathWithStrokedPath(context);\n"
         "CGContextClip(context);\n"
         "[NSColor.redColor setFill];\n"
         "NSRectFill(NSMakeRect(0, 0, 100, 100));\n",
         "differs", nullptr, 480 - 2 * (44 + 24 + 36 + 16)},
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
    // The hand-written iOS drawings, against the fixture's picture of the
    // flipped canvas (blank when none is named), and faulty ones.
    const QString everyShapeWithBox = QString::fromLatin1(kIOSEveryShape).trimmed().chopped(1) +
                                      QStringLiteral("    [UIColor.redColor setFill];\n"
                                                     "    [[UIBezierPath bezierPathWithRect:CGRectMake(10, 10, 40, 20)] fill];\n}\n");
    const struct {
        const char* name;
        QString text;
        const char* fixture;
        const char* expected = "";
        long lowestOff = 0;
        double alpha = 1;  // what our picture is faded by
        // The picture to match instead of the fixture's.
        platform::Bitmap (*picture)() = nullptr;
    } iOSKnown[] = {
        {"iosEveryShape", QString::fromLatin1(kIOSEveryShape), "everyShape"},
        {"iosTransformedAndFaded", QString::fromLatin1(kIOSTransformedAndFaded), "transformedAndFaded"},
        {"iosRunPaths", QString::fromLatin1(kIOSRunPaths), "runPaths"},
        {"iosImages", QString::fromLatin1(kIOSImages), "runImages"},
        {"iosGradients", QString::fromLatin1(kIOSGradients), "runGradientsTurned"},
        {"iosGradientsFaded", iOSGradientsFaded(), "runGradientsTurned", "", 0, 0.5},
        {"iosGradientExtents", QString::fromLatin1(kIOSGradientExtents), nullptr, "", 0, 1, gradientExtentsPicture},
        {"iosColors", QString::fromLatin1(kIOSColors), nullptr, "", 0, 1, colorsPicture},
        {"iosCurvedClipAcrossSaves", QString::fromLatin1(kIOSCurvedClipAcrossSaves), nullptr, "", 0, 1, curvedClipPicture},
        // The shapes with a 40 × 20 box too, less its antialiased rim.
        {"knownIOSExtraBox", everyShapeWithBox, "everyShape", "differs", 38 * 18},
        {"knownIOSBlank", QString(), "everyShape", "differs", 200},
        // A function and a message the shim lacks, each named.
        {"knownIOSMissingFunction", QStringLiteral("UIRectFill(CGRectMake(0, 0, 10, 10));\n"), nullptr, "calls UIRectFill"},
        {"knownIOSMissingMethod", QStringLiteral("UIBezierPath *p = [UIBezierPath bezierPath];\n[p removeAllPoints];\n"),
         nullptr, "removeAllPoints"},
        // Shadows are not drawn; the stand-in keeps the last one set, which
        // the drawing checks: it draws nothing when all are as wanted.
        {"iosAbsoluteShadows", iOSAbsoluteShadows(), nullptr},
        {"knownIOSShadowBlurByDifference", QString::fromLatin1(kIOSShadowBlurByDifference), nullptr,
         "flipped vertically: set blur -4"},
    };
    for (const auto& k : iOSKnown) {
        RunCanvas run;
        run.iOS = true;
        run.name = QString::fromLatin1(k.name);
        run.document = newRunDocument(*fixtureNamed(k.fixture ? k.fixture : "emptyCanvas"), true);
        run.ours = k.picture ? k.picture()
                   : k.fixture ? fadedPicture(ourPicture(*run.document.canvas), k.alpha)
                               : platform::Bitmap(int(run.document.canvas->width()), int(run.document.canvas->height()));
        run.expected = QString::fromLatin1(k.expected);
        run.lowestOff = k.lowestOff;
        ASSERT_TRUE(wrap(run, k.text, int(runs.size())));
        runs.push_back(std::move(run));
    }
    // The engine's style class of one library colour, its cache filled by
    // the class initialiser, read through its accessor by a drawing in the
    // engine's forms (the class's own drawing methods come with the canvas
    // sections): the canvas filled with that library colour, as ours draws it.
    {
        // A document whose class offers the colour and draws nothing (its
        // canvas is not the class's).
        const std::shared_ptr<DLDocument> document = newDocument();
        document->setOperatingSystem(DLDocument::TargetIOSObjectiveC);
        document->allCanvases().front()->setUsage(0);
        document->library()
            ->addColorWithName(QStringLiteral("tint"), platform::Color::colorWithRed(1, 0.5, 0))
            ->setUsage(DLLibraryItem::UsageStyleClass);
        const DGConfigurationPtr configuration = enginefixtures::engineConfiguration(DLDocument::TargetIOSObjectiveC, 0);
        configuration->setUsesManualMemoryManagement(false);
        testsupport::LogCapture log;
        const enginefixtures::DocumentGeneration library =
            enginefixtures::generateLibraryClass(configuration, QStringLiteral("DLRunLibrary"), document);
        // Without the framework import (the unit's prelude stands for it)
        // and without the implementation's import of the header.
        const QString classText = QString(library.text(QStringLiteral("DLRunLibrary.h")) + u'\n' + library.text(QStringLiteral("DLRunLibrary.m")))
                                      .remove(QRegularExpression(QStringLiteral("^(@import [^\\n]*|#import \"[^\"]*\\.h\")\\n"),
                                                                 QRegularExpression::MultilineOption));
        EXPECT_TRUE(classText.contains(QStringLiteral("+ (void)initialize"))) << classText.toStdString();
        RunCanvas run;
        run.iOS = true;
        run.name = QStringLiteral("iosLibraryColorFromCache");
        run.document = newRunDocument(*fixtureNamed("emptyCanvas"), true);
        auto tint = run.document.library->addColorWithName(QStringLiteral("tint"), platform::Color::colorWithRed(1, 0.5, 0));
        tint->setUsage(DLLibraryItem::UsageStyleClass);
        auto filled = DLGraphic::graphicWithCanvas<DLRectangle>(run.document.canvas);
        // Past every edge of the canvas, wherever its origin sits.
        filled->setAnchorX(-100);
        filled->setAnchorY(-100);
        filled->setStrokeColor(std::shared_ptr<DLLibraryItem>(run.document.library->nullItem()));
        filled->setWidth(run.document.canvas->width() + 200);
        filled->setHeight(run.document.canvas->height() + 200);
        filled->setFill(tint);
        run.document.canvas->rootGroup()->addGraphic(filled);
        run.ours = ourPicture(*run.document.canvas);
        ASSERT_TRUE(wrap(run,
                         QStringLiteral("[DLRunLibrary.tint setFill];\n[[UIBezierPath bezierPathWithRect:CGRectMake(0, 0, %1, %2)] fill];\n")
                             .arg(run.document.canvas->width())
                             .arg(run.document.canvas->height()),
                         int(runs.size()), QStringLiteral("#line 1 \"DLRunLibrary.m\"\n") + classText))
            << classText.toStdString();
        runs.push_back(std::move(run));
    }
    // The image method of a parameterless canvas the engine's iOS style
    // class offers as an image, run through the UIKit shim's image context:
    // two calls give the one image kept by the first, which, drawn on the
    // run's canvas, is our picture of the canvas. Each class is generated
    // under a name of its own for the one iOS unit, with manual memory
    // management as the run compiles (the kept image is retained).
    // A class whose image is not kept (its cache made a plain local) must
    // fail the run.
    const struct {
        const char* fixture;
        bool flipped;
        bool forgetful = false;
    } imageRuns[] = {{"runPaths", false}, {"runPaths", true}, {"runGroups", true}, {"runPaths", true, true}};
    for (const auto& imageRun : imageRuns) {
        const char* fixtureName = imageRun.fixture;
        const bool flipped = imageRun.flipped;
        RunCanvas run;
        run.iOS = true;
        run.name = iOSRunName(fixtureName, flipped) + (imageRun.forgetful ? QStringLiteral("-knownImageNotKept") : QStringLiteral("-image"));
        if (imageRun.forgetful)
            run.expected = QStringLiteral("the second call made another image");
        run.document = newRunDocument(*fixtureNamed(fixtureName), flipped);
        run.ours = ourPicture(*run.document.canvas);
        run.document.canvas->setUsage(2);
        const QString className = QStringLiteral("DLRunImages%1").arg(runs.size());
        const DGConfigurationPtr configuration = enginefixtures::engineConfiguration(DLDocument::TargetIOSObjectiveC, 0);
        configuration->setUsesManualMemoryManagement(true);
        configuration->setIsLooksmithClass(true);
        configuration->setLooksmithIdentifier(className);
        testsupport::LogCapture log;
        const enginefixtures::DocumentGeneration generation =
            enginefixtures::generateDocument(enginefixtures::engineProcessor(configuration), run.document.document);
        EXPECT_TRUE(generation.unprinted.isEmpty()) << run.name.toStdString() << ": " << generation.unprinted.join(u' ').toStdString();
        QString classText = QString(withOutletStorage(generation.text(className + QStringLiteral(".h")), className) + u'\n' +
                                    generation.text(className + QStringLiteral(".m")))
                                .remove(QRegularExpression(QStringLiteral("^(@import [^\\n]*|#import \"[^\"]*\\.h\")\\n"),
                                                           QRegularExpression::MultilineOption));
        if (imageRun.forgetful) {
            EXPECT_TRUE(classText.contains(QStringLiteral("static UIImage* image = nil;"))) << classText.toStdString();
            classText.replace(QStringLiteral("static UIImage* image = nil;"), QStringLiteral("UIImage* image = nil;"));
        }
        const QString method = QStringLiteral("imageOf") + run.document.canvas->identifier().left(1).toUpper() +
                               run.document.canvas->identifier().mid(1);
        EXPECT_TRUE(classText.contains(QStringLiteral("+ (UIImage*)") + method + u';')) << classText.toStdString();
        ASSERT_TRUE(wrap(run,
                         QStringLiteral("UIImage* first = [%1 %2];\nUIImage* second = [%1 %2];\n"
                                        "if (!first || first != second)\n"
                                        "    [NSException raise: @\"DLRunImageNotKept\" format: @\"the second call made another image\"];\n"
                                        "[first drawInRect:CGRectMake(0, 0, %3, %4)];\n")
                             .arg(className, method)
                             .arg(run.document.canvas->width())
                             .arg(run.document.canvas->height()),
                         int(runs.size()), QStringLiteral("#line 1 \"%1.m\"\n").arg(className) + classText))
            << classText.toStdString();
        runs.push_back(std::move(run));
    }
    const QString missing = runprogram::toolsMissing();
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
        const platform::Bitmap theirs = runprogram::readPicture(folder + run.name + QStringLiteral(".rgba"), width, height);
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
            runprogram::savePicture(ours, folder + run.name + QStringLiteral("-ours.png"));
            runprogram::savePicture(theirs, folder + run.name + QStringLiteral("-gnustep.png"));
        }
    }
}

// The fixtures whose iOS drawing the engine cannot make yet, each named with
// what no loaded module prints: reported, never passed. The run draws the
// others.
TEST_F(GNUstepRunCheck, EngineMakesTheIOSFixtures)
{
    const DGProcessorPtr processor = iOSEngineProcessor();
    QStringList unsupported;
    for (const RunnableFixture& runnable : engineIOSFixtures)
        for (bool flipped : {false, true}) {
            if (!(flipped ? runnable.flipped : runnable.unflipped))
                continue;
            const CheckDocument d = newRunDocument(*fixtureNamed(runnable.name), flipped);
            enginefixtures::EngineGeneration generation;
            generation.unprinted = iOSEngineDrawing(processor, d, 0).unprinted;
            if (!generation.supported())
                unsupported << enginefixtures::unsupportedLine(iOSRunName(runnable.name, flipped),
                                                               QStringLiteral("iOS Objective-C, ARC"), generation);
        }
    if (!unsupported.isEmpty())
        GTEST_SKIP() << "UNSUPPORTED iOS drawings the run cannot draw yet:\n"
                     << unsupported.join(QLatin1Char('\n')).toStdString();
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
} // namespace gnusteprunCheck
