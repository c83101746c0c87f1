// The rule engine's iOS style class of resizing canvases: compiled under
// both memory managements and two class names and parsed as Swift 3 and 4
// (one clang and one Node.js run); and its resizing function run: the
// enumeration and the apply function are cut out of a class the engine
// generates, compiled with clang against GNUstep Foundation beside
// stand-ins for the few Core Graphics pieces it calls, and run on a table of
// rectangles whose results were worked out by hand.

#include "CodeCheck.h"
#include "FoundationProgram.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/DGResult.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// One row of the table: the rectangle to resize, the target frame and the expected result, each as
// x, y, width, height. The behavior is the tail of an enumeration constant, so "Stretch" becomes
// LooksmithResizingBehaviorStretch in the program, and a wrong name there is a compile error.
struct EngineApplyCase {
    const char* what;
    const char* behavior;
    double rect[4], target[4], want[4];
};

// For a 100 by 50 rectangle in a 200 by 200 target the side ratios are 2 and 4. Fit takes the
// smaller, giving 200 by 100 with y = (200 - 100) / 2 = 50; fill takes the larger, giving 400 by
// 200 with x = (200 - 400) / 2 = -100. Centre keeps the size, so x = 50 and y = 75. The zero
// target expects the input back, where plain stretching would give an empty rectangle.
const EngineApplyCase engineApplyCases[] = {
    {"aspect fit", "AspectFit", {0, 0, 100, 50}, {0, 0, 200, 200}, {0, 50, 200, 100}},
    {"aspect fill", "AspectFill", {0, 0, 100, 50}, {0, 0, 200, 200}, {-100, 0, 400, 200}},
    {"stretch", "Stretch", {0, 0, 100, 50}, {0, 0, 200, 200}, {0, 0, 200, 200}},
    {"center", "Center", {0, 0, 100, 50}, {0, 0, 200, 200}, {50, 75, 100, 50}},
    {"rect equal to the target", "AspectFill", {10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 30, 40}},
    {"zero target", "Stretch", {5, 5, 10, 10}, {0, 0, 0, 0}, {5, 5, 10, 10}},
    // Standardized first: (-50, 0, 100, 50) centred in the target.
    {"negative width", "Center", {50, 0, -100, 50}, {0, 0, 200, 200}, {50, 75, 100, 50}},
    {"negative width, aspect fit", "AspectFit", {100, 0, -100, 50}, {0, 0, 200, 200}, {0, 50, 200, 100}},
};

// Seventeen significant digits are enough to bring a double back exactly, and the generated
// program prints with the same precision. Both sides can therefore be compared as text: 50 gives
// "50" on either.
QString engineApplyNumber(double value)
{
    return QString::number(value, 'g', 17);
}

// Returns the text from the start marker through the end marker, both included, or an empty string
// when either is absent. The end is searched for only after the start marker, so an earlier
// occurrence of it is ignored. Cutting "xxA..Bzz" from "A" to "B" takes 5 + 1 - 2 = 4 characters,
// "A..B".
QString engineApplyCut(const QString& text, const QString& start, const QString& end)
{
    const qsizetype from = text.indexOf(start);
    if (from < 0)
        return {};
    const qsizetype to = text.indexOf(end, from + start.size());
    return to < 0 ? QString() : text.mid(from, to + end.size() - from);
}

// The engine's whole style class for the document in the setting: file
// name → text.
std::map<QString, QString> engineApplyGenerate(const std::shared_ptr<DLDocument>& document, const QString& identifier)
{
    DGRegisterModelConverters();
    // The configuration is read from the document here, so target, memory management and Swift
    // version must be set on the document before this function is called. The class name is not
    // taken from the document but set below.
    const DGConfigurationPtr configuration = DGConfiguration::configurationForDocument(*document);
    configuration->setIsLooksmithClass(true);
    configuration->setLooksmithIdentifier(identifier);
    // A fixed locale keeps the generated text independent of the machine's own settings.
    configuration->setUserLocale(QLocale::c());
    testsupport::LogCapture log;
    const DGResultPtr result = DGProcessor::synchronouslyProcessObject(DGProcessorObject(document), configuration);
    std::map<QString, QString> files;
    // A failed generation gives an empty map, and a file without text is stored as an empty
    // string. Callers have to check for both before they use a file.
    if (result)
        for (const DGFile& file : result->sources())
            files[file.name()] = file.string().value_or(QString());
    return files;
}

// A scalable canvas drawing two shapes with a shared shadow (its shadows
// scaled with the frame) and a canvas of fixed size.
std::shared_ptr<DLDocument> engineApplyCanvasesDocument(quint64 target)
{
    auto document = DLDocument::document();
    document->finishLoading();
    document->undoManager().endAutomaticGrouping();
    document->setOperatingSystem(target);
    // The new document already holds a canvas, which becomes the scalable one; only the second
    // canvas has to be created and added.
    const std::shared_ptr<DLCanvas> card = document->allCanvases().front();
    card->setName(QStringLiteral("Card"));
    card->setUsage(1);
    card->setScaling(1);
    auto ink = document->library()->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithWhite(0.2));
    // Both shapes get this one shadow item, so the scalable canvas uses it twice within a single
    // drawing method.
    auto drop = document->library()->addShadowWithName(QStringLiteral("drop"), ink, 2, 3, 4, 1);
    for (const char* name : {"top", "bottom"}) {
        auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(card);
        shape->setName(QString::fromUtf8(name));
        shape->setWidth(20);
        shape->setHeight(10);
        shape->setFillOuterShadow(drop);
        card->rootGroup()->addGraphic(shape);
    }
    const std::shared_ptr<DLDesk> desk = document->desks().front();
    auto plain = DLCanvas::canvasWithDesk(desk);
    // Creating a canvas for the desk and adding it to the desk are two separate steps, and both
    // come before the canvas is set up.
    desk->addCanvas(plain);
    plain->setName(QStringLiteral("Plain"));
    plain->setUsage(1);
    plain->setScaling(0);
    auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(plain);
    shape->setName(QStringLiteral("face"));
    shape->setWidth(8);
    shape->setHeight(8);
    plain->rootGroup()->addGraphic(shape);
    return document;
}

} // namespace

// Generates four Objective-C classes (two class names by two memory managements) and four Swift
// ones (two names by two versions), and checks each group in one tool run at the end. The labels
// and unit names carry the combination, so a diagnostic can be traced to its class.
TEST(EngineLooksmithCanvasesCheck, IOSClassCompilesAndParses)
{
    const QString objectiveCMissing = codecheck::objectiveCToolsMissing();
    const QString swiftMissing = codecheck::swiftToolsMissing();
    DL_REQUIRE_TOOL(objectiveCMissing.isEmpty(), objectiveCMissing.toStdString());
    DL_REQUIRE_TOOL(swiftMissing.isEmpty(), swiftMissing.toStdString());

    std::vector<codecheck::Batch> objectiveC;
    std::vector<codecheck::Batch> swift;
    for (const QString identifier : {QStringLiteral("Looksmith"), QStringLiteral("ShopStyle")}) {
        for (qint64 memory : {0, 1}) {
            const auto document = engineApplyCanvasesDocument(DLDocument::TargetIOSObjectiveC);
            document->setMemoryManagement(memory);
            const auto files = engineApplyGenerate(document, identifier);
            // A missing file becomes an empty string here, so the assertion below reports it with
            // the class name and memory setting instead of at() throwing.
            const QString h = files.count(identifier + QStringLiteral(".h")) ? files.at(identifier + QStringLiteral(".h")) : QString();
            QString m = files.count(identifier + QStringLiteral(".m")) ? files.at(identifier + QStringLiteral(".m")) : QString();
            ASSERT_FALSE(h.isEmpty() || m.isEmpty()) << identifier.toStdString() << " " << memory;
            // Makes sure the shadow scaling code is really in the class. Without this, a generator
            // that dropped it would still compile and the check would pass without covering it.
            ASSERT_TRUE(m.contains(QStringLiteral("resizedShadowScale"))) << m.toStdString();
            // Header and implementation are joined into one unit below, header first, so the
            // import of the class's own header is taken out. For ShopStyle the removed line is the
            // import of "ShopStyle.h"; its text has to match exactly, line break included.
            m.remove(QStringLiteral("#import \"") + identifier + QStringLiteral(".h\"\n"));
            const QString label = QStringLiteral("iOS Objective-C, %1, memory management %2").arg(identifier).arg(memory);
            codecheck::Unit unit;
            unit.name = QStringLiteral("canvases-%1-%2").arg(identifier).arg(memory);
            unit.text = h + QStringLiteral("\n") + m;
            objectiveC.push_back({label, {unit}});
        }
        for (qint64 version : {30, 40}) {
            const auto document = engineApplyCanvasesDocument(DLDocument::TargetIOSSwift);
            document->setSwiftVersion(version);
            const auto files = engineApplyGenerate(document, identifier);
            const QString name = identifier + QStringLiteral(".swift");
            // Fatal on purpose of the lookup below: at() throws for a name the map doesn't hold.
            ASSERT_EQ(files.count(name), 1u) << identifier.toStdString() << " " << version;
            codecheck::Unit unit;
            unit.name = QStringLiteral("canvases-%1-swift%2").arg(identifier).arg(version);
            unit.text = files.at(name);
            swift.push_back({QStringLiteral("iOS Swift %1, %2").arg(version).arg(identifier), {unit}});
        }
    }
    const codecheck::Diagnostics compiled =
        codecheck::checkObjectiveCStyleClasses(codecheck::Platform::IOS, objectiveC, codecheck::ObjectiveCModules::On);
    EXPECT_TRUE(compiled.empty()) << codecheck::describe(compiled).toStdString();
    const codecheck::Diagnostics parsed = codecheck::checkSwift(swift);
    EXPECT_TRUE(parsed.empty()) << codecheck::describe(parsed).toStdString();
}

// Checks the numbers rather than the syntax: it generates a class, cuts two pieces out of it,
// wraps them in a small program, and compares each printed line with the table row of the same
// index.
TEST(EngineLooksmithApplyRun, IOSApplyComputesTheResizedRectangles)
{
    const QString missing = codecheck::objectiveCToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());

    // A document with a scalable canvas asks for the resizing type.
    DGRegisterModelConverters();
    auto document = DLDocument::document();
    document->finishLoading();
    document->undoManager().endAutomaticGrouping();
    document->setOperatingSystem(DLDocument::TargetIOSObjectiveC);
    // The name is set on the document as well as on the configuration further down, and the file
    // names and markers searched for below are all spelled with it.
    document->setLooksmithName(QStringLiteral("Looksmith"));
    document->allCanvases().front()->setUsage(1);
    document->allCanvases().front()->setScaling(1);
    const DGConfigurationPtr configuration = DGConfiguration::configurationForDocument(*document);
    configuration->setIsLooksmithClass(true);
    configuration->setLooksmithIdentifier(QStringLiteral("Looksmith"));
    configuration->setUserLocale(QLocale::c());
    testsupport::LogCapture log;
    const DGResultPtr result = DGProcessor::synchronouslyProcessObject(DGProcessorObject(document), configuration);
    ASSERT_TRUE(result);
    QString header, implementation;
    for (const DGFile& file : result->sources()) {
        if (file.name() == u"Looksmith.h")
            header = file.string().value_or(QString());
        if (file.name() == u"Looksmith.m")
            implementation = file.string().value_or(QString());
    }
    const QString enumeration =
        engineApplyCut(header, QStringLiteral("typedef enum : NSInteger"), QStringLiteral("} LooksmithResizingBehavior;"));
    // The cut ends at the first closing brace that starts a line. Braces inside the function are
    // expected to be indented; one at the start of a line would end the cut early and leave an
    // incomplete function.
    const QString apply = engineApplyCut(
        implementation, QStringLiteral("CGRect LooksmithResizingBehaviorApply(LooksmithResizingBehavior behavior"), QStringLiteral("\n}"));
    ASSERT_FALSE(enumeration.isEmpty()) << header.toStdString();
    ASSERT_FALSE(apply.isEmpty()) << implementation.toStdString();

    QString program = QStringLiteral(
        "#import <Foundation/Foundation.h>\n#include <stdio.h>\n#include <math.h>\n\n"
        "typedef struct CGPoint { CGFloat x; CGFloat y; } CGPoint;\n"
        "typedef struct CGSize { CGFloat width; CGFloat height; } CGSize;\n"
        "typedef struct CGRect { CGPoint origin; CGSize size; } CGRect;\n"
        "static const CGSize CGSizeZero = {0, 0};\n"
        "static const CGRect CGRectZero = {{0, 0}, {0, 0}};\n"
        "static CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { CGRect r = {{x, y}, {w, h}}; return r; }\n"
        "static CGFloat CGRectGetMinX(CGRect r) { return r.size.width < 0 ? r.origin.x + r.size.width : r.origin.x; }\n"
        "static CGFloat CGRectGetMinY(CGRect r) { return r.size.height < 0 ? r.origin.y + r.size.height : r.origin.y; }\n"
        "static CGFloat CGRectGetWidth(CGRect r) { return fabs(r.size.width); }\n"
        "static CGFloat CGRectGetHeight(CGRect r) { return fabs(r.size.height); }\n"
        "static CGRect CGRectStandardize(CGRect r)\n{\n"
        "    if (r.size.width < 0) { r.origin.x += r.size.width; r.size.width = -r.size.width; }\n"
        "    if (r.size.height < 0) { r.origin.y += r.size.height; r.size.height = -r.size.height; }\n"
        "    return r;\n}\n"
        "static bool CGRectEqualToRect(CGRect a, CGRect b)\n{\n"
        "    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width && "
        "a.size.height == b.size.height;\n}\n\n");
    // The order matters here too: the function's signature uses the enumeration, and main calls
    // the function.
    program += enumeration + QStringLiteral("\n\n") + apply + QStringLiteral("\n\nint main(void)\n{\n");
    for (const EngineApplyCase& c : engineApplyCases) {
        const auto rect = [](const double* r) {
            return QStringLiteral("CGRectMake(%1, %2, %3, %4)")
                .arg(engineApplyNumber(r[0]), engineApplyNumber(r[1]), engineApplyNumber(r[2]), engineApplyNumber(r[3]));
        };
        // Each case sits in its own block so that the name r can be used again, and prints exactly
        // one line. The printf formats survive arg() because a place marker needs a digit right
        // after the percent sign, and these have a dot.
        program += QStringLiteral("    { CGRect r = LooksmithResizingBehaviorApply(LooksmithResizingBehavior%1, %2, %3); "
                                  "printf(\"%.17g %.17g %.17g %.17g\\n\", (double)r.origin.x, (double)r.origin.y, "
                                  "(double)r.size.width, (double)r.size.height); }\n")
                       .arg(QLatin1String(c.behavior), rect(c.rect), rect(c.target));
    }
    program += QStringLiteral("    return 0;\n}\n");

    QStringList lines;
    ASSERT_TRUE(codecheck::runFoundationProgram(QStringLiteral("codegen_check/engine_apply/"), QStringLiteral("apply"),
                                                program, &lines));
    // Lines are matched to cases by position alone, so a different count would pair results with
    // the wrong rows or index past the end. The assertion is fatal and shows the whole output.
    ASSERT_EQ(size_t(lines.size()), std::size(engineApplyCases)) << lines.join(u'\n').toStdString();
    for (size_t i = 0; i < std::size(engineApplyCases); ++i) {
        const EngineApplyCase& c = engineApplyCases[i];
        const QString want = QStringLiteral("%1 %2 %3 %4")
                                 .arg(engineApplyNumber(c.want[0]), engineApplyNumber(c.want[1]),
                                      engineApplyNumber(c.want[2]), engineApplyNumber(c.want[3]));
        // The comparison is exact, with no tolerance, so a new row needs results that come out the
        // same to the last digit. Even a negative zero would fail, since it prints as "-0" where
        // the table gives "0".
        EXPECT_EQ(lines[qsizetype(i)].toStdString(), want.toStdString()) << c.what;
    }
}
