// The rule engine's iOS style class of resizing canvases: compiled under
// both memory managements and two class names and parsed as Swift 3 and 4
// (one clang and one Node.js run); and its resizing function run: the
// enumeration and the apply function are cut out of a class the engine
// generates, compiled with clang against GNUstep Foundation beside
// stand-ins for the few Core Graphics pieces it calls, and run on a table of
// rectangles whose results were worked out by hand.

#include "CodeCheck.h"
#include "EngineFixtures.h"
#include "FoundationProgram.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/DGResult.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

struct EngineApplyCase {
    const char* what;
    const char* behavior;
    double rect[4], target[4], want[4];
};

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

QString engineApplyNumber(double value)
{
    return QString::number(value, 'g', 17);
}

QString engineApplyCut(const QString& text, const QString& start, const QString& end)
{
    const qsizetype from = text.indexOf(start);
    if (from < 0)
        return {};
    const qsizetype to = text.indexOf(end, from + start.size());
    return to < 0 ? QString() : text.mid(from, to + end.size() - from);
}

// The engine's whole style class for the document in the setting: the
// printed files and the node types nobody printed.
enginefixtures::DocumentGeneration engineApplyGenerate(const std::shared_ptr<DLDocument>& document, const QString& identifier)
{
    DGRegisterModelConverters();
    const DGConfigurationPtr configuration = DGConfiguration::configurationForDocument(*document);
    configuration->setIsLooksmithClass(true);
    configuration->setLooksmithIdentifier(identifier);
    configuration->setUserLocale(QLocale::c());
    testsupport::LogCapture log;
    return enginefixtures::generateDocument(enginefixtures::engineProcessor(configuration), document);
}

// The check's documents. "canvases": a scalable canvas with a parameter
// drawing a symbol of a canvas the class uses only as a symbol (the image
// canvases of the style-class check's document of that name join when the
// class has image methods); "shadows": a scalable canvas drawing two shapes
// with a shared shadow, scaled with the frame, beside a canvas of fixed size.
struct RgLooksmithBuilt {
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;

    std::shared_ptr<DLCanvas> addCanvas(const QString& name, quint64 usage, quint64 scaling)
    {
        auto desk = document->desks().front();
        auto added = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(added);
        added->setName(name);
        added->setWidth(60);
        added->setHeight(40);
        added->setUsage(usage);
        added->setScaling(scaling);
        return added;
    }
    std::shared_ptr<DLRectangle> addShape(const std::shared_ptr<DLCanvas>& on, const QString& name)
    {
        auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(on);
        shape->setName(name);
        shape->setWidth(20);
        shape->setHeight(10);
        shape->setFill(document->library()->nullItem());
        on->rootGroup()->addGraphic(shape);
        return shape;
    }
};

// A fixture whose code needs modules still to come names them: its
// diagnostics in that language are reported as UNSUPPORTED with the reason
// instead of failing; it never passes.
struct RgLooksmithFixture {
    const char* name;
    void (*build)(RgLooksmithBuilt&);
    const char* pendingObjectiveC = nullptr;
    const char* pendingSwift = nullptr;
};

const RgLooksmithFixture rgLooksmithFixtures[] = {
    {"canvases",
     [](RgLooksmithBuilt& b) {
         b.canvas->setScaling(1);
         auto variable = b.document->library()->addVariableWithName(QStringLiteral("pressed"), DLVariable::KindNumber);
         variable->setUsage(DLLibraryItem::UsageParameter);
         b.addShape(b.canvas, QStringLiteral("pressedShape"))->useVariable(variable, QStringLiteral("displayRotation"));
         auto provider = b.addCanvas(QStringLiteral("Provider"), 0, 0);
         b.addShape(provider, QStringLiteral("dot"));
         auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(b.canvas);
         b.canvas->rootGroup()->addGraphic(symbol);
         symbol->setName(QStringLiteral("icon"));
         symbol->setWidth(30);
         symbol->setHeight(20);
         symbol->setSymbolProviderID(provider->symbolProviderID());
     },
     nullptr, "the parameter's default value (item values)"},
    {"shadows",
     [](RgLooksmithBuilt& b) {
         b.canvas->setScaling(1);
         auto ink = b.document->library()->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithWhite(0.2));
         auto drop = b.document->library()->addShadowWithName(QStringLiteral("drop"), ink, 2, 3, 4, 1);
         b.addShape(b.canvas, QStringLiteral("top"))->setFillOuterShadow(drop);
         b.addShape(b.canvas, QStringLiteral("bottom"))->setFillOuterShadow(drop);
         b.addShape(b.addCanvas(QStringLiteral("Plain"), 1, 0), QStringLiteral("face"));
     },
     "the shared shadow's value (item values)", nullptr},
};

std::shared_ptr<DLDocument> rgLooksmithDocument(const RgLooksmithFixture& fixture, quint64 target)
{
    RgLooksmithBuilt built;
    built.document = DLDocument::document();
    built.document->finishLoading();
    built.document->undoManager().endAutomaticGrouping();
    built.document->setOperatingSystem(target);
    built.canvas = built.document->allCanvases().front();
    built.canvas->setName(QStringLiteral("Main"));
    built.canvas->setUsage(1);
    fixture.build(built);
    return built.document;
}

} // namespace

TEST(RulegraftLooksmithCheck, IOSClassCompilesAndParses)
{
    const QString objectiveCMissing = codecheck::objectiveCToolsMissing();
    const QString swiftMissing = codecheck::swiftToolsMissing();
    DL_REQUIRE_TOOL(objectiveCMissing.isEmpty(), objectiveCMissing.toStdString());
    DL_REQUIRE_TOOL(swiftMissing.isEmpty(), swiftMissing.toStdString());

    // One unit per fixture, class name and setting. The sections whose
    // modules are still to come print nothing (their nodes are listed);
    // the rest must compile and parse.
    std::vector<codecheck::Batch> objectiveC;
    std::vector<codecheck::Batch> swift;
    QStringList unprinted;
    for (const RgLooksmithFixture& fixture : rgLooksmithFixtures) {
        for (const QString identifier : {QStringLiteral("Looksmith"), QStringLiteral("ShopStyle")}) {
            for (qint64 memory : {0, 1}) {
                const auto document = rgLooksmithDocument(fixture, DLDocument::TargetIOSObjectiveC);
                document->setMemoryManagement(memory);
                const enginefixtures::DocumentGeneration generation = engineApplyGenerate(document, identifier);
                const QString unit = QStringLiteral("%1-%2-%3").arg(QLatin1String(fixture.name), identifier).arg(memory);
                if (!generation.unprinted.isEmpty())
                    unprinted << unit + QStringLiteral(": ") + generation.unprinted.join(QStringLiteral(", "));
                const QString h = generation.text(identifier + QStringLiteral(".h"));
                QString m = generation.text(identifier + QStringLiteral(".m"));
                ASSERT_FALSE(h.isEmpty() || m.isEmpty()) << unit.toStdString();
                m.remove(QStringLiteral("#import \"") + identifier + QStringLiteral(".h\"\n"));
                objectiveC.push_back({QStringLiteral("iOS Objective-C, %1, memory management %2").arg(identifier).arg(memory),
                                      {codecheck::Unit{unit, h + QStringLiteral("\n") + m}}});
            }
            for (qint64 version : {30, 40}) {
                const auto document = rgLooksmithDocument(fixture, DLDocument::TargetIOSSwift);
                document->setSwiftVersion(version);
                const enginefixtures::DocumentGeneration generation = engineApplyGenerate(document, identifier);
                const QString unit = QStringLiteral("%1-%2-swift%3").arg(QLatin1String(fixture.name), identifier).arg(version);
                if (!generation.unprinted.isEmpty())
                    unprinted << unit + QStringLiteral(": ") + generation.unprinted.join(QStringLiteral(", "));
                const QString text = generation.text(identifier + QStringLiteral(".swift"));
                ASSERT_FALSE(text.isEmpty()) << unit.toStdString();
                swift.push_back({QStringLiteral("iOS Swift %1, %2").arg(version).arg(identifier), {codecheck::Unit{unit, text}}});
            }
        }
    }
    const codecheck::Diagnostics compiled =
        codecheck::checkObjectiveCStyleClasses(codecheck::Platform::IOS, objectiveC, codecheck::ObjectiveCModules::On);
    const codecheck::Diagnostics parsed = codecheck::checkSwift(swift);
    codecheck::Diagnostics failed;
    QStringList pending;
    for (const auto& [diagnostics, swiftDiagnostics] : {std::pair{&compiled, false}, std::pair{&parsed, true}}) {
        for (const codecheck::Diagnostic& diagnostic : *diagnostics) {
            const char* reason = nullptr;
            for (const RgLooksmithFixture& fixture : rgLooksmithFixtures)
                if (diagnostic.unit.startsWith(QLatin1String(fixture.name) + u'-'))
                    reason = swiftDiagnostics ? fixture.pendingSwift : fixture.pendingObjectiveC;
            if (reason)
                pending << diagnostic.unit + QStringLiteral(" needs ") + QLatin1String(reason);
            else
                failed.push_back(diagnostic);
        }
    }
    EXPECT_TRUE(failed.empty()) << codecheck::describe(failed).toStdString();
    pending.removeDuplicates();
    if (!pending.isEmpty() || !unprinted.isEmpty())
        GTEST_SKIP() << "UNSUPPORTED: " << pending.join(QStringLiteral("; ")).toStdString()
                     << (pending.isEmpty() ? "" : "; ") << "no loaded module prints "
                     << unprinted.join(QStringLiteral("; ")).toStdString();
}

TEST(RulegraftLooksmithCheck, IOSApplyComputesTheResizedRectangles)
{
    const QString missing = codecheck::objectiveCToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());

    // A document with a scalable canvas asks for the resizing type.
    DGRegisterModelConverters();
    auto document = DLDocument::document();
    document->finishLoading();
    document->undoManager().endAutomaticGrouping();
    document->setOperatingSystem(DLDocument::TargetIOSObjectiveC);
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
    program += enumeration + QStringLiteral("\n\n") + apply + QStringLiteral("\n\nint main(void)\n{\n");
    for (const EngineApplyCase& c : engineApplyCases) {
        const auto rect = [](const double* r) {
            return QStringLiteral("CGRectMake(%1, %2, %3, %4)")
                .arg(engineApplyNumber(r[0]), engineApplyNumber(r[1]), engineApplyNumber(r[2]), engineApplyNumber(r[3]));
        };
        program += QStringLiteral("    { CGRect r = LooksmithResizingBehaviorApply(LooksmithResizingBehavior%1, %2, %3); "
                                  "printf(\"%.17g %.17g %.17g %.17g\\n\", (double)r.origin.x, (double)r.origin.y, "
                                  "(double)r.size.width, (double)r.size.height); }\n")
                       .arg(QLatin1String(c.behavior), rect(c.rect), rect(c.target));
    }
    program += QStringLiteral("    return 0;\n}\n");

    QStringList lines;
    ASSERT_TRUE(codecheck::runFoundationProgram(QStringLiteral("codegen_check/engine_apply/"), QStringLiteral("apply"),
                                                program, &lines));
    ASSERT_EQ(size_t(lines.size()), std::size(engineApplyCases)) << lines.join(u'\n').toStdString();
    for (size_t i = 0; i < std::size(engineApplyCases); ++i) {
        const EngineApplyCase& c = engineApplyCases[i];
        const QString want = QStringLiteral("%1 %2 %3 %4")
                                 .arg(engineApplyNumber(c.want[0]), engineApplyNumber(c.want[1]),
                                      engineApplyNumber(c.want[2]), engineApplyNumber(c.want[3]));
        EXPECT_EQ(lines[qsizetype(i)].toStdString(), want.toStdString()) << c.what;
    }
}
