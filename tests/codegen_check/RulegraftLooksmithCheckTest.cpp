// The rule engine's iOS style class of resizing and image canvases (with
// their outlet collections): compiled under both memory managements and two
// class names and parsed as Swift 3 and 4
// (one clang and one Node.js run); and its resizing function run: the
// enumeration and the apply function are cut out of a class the engine
// generates, compiled with clang against GNUstep Foundation beside
// stand-ins for the few Core Graphics pieces it calls, and run on a table of
// rectangles whose results were worked out by hand.
//
// Its library documents (shared items of every kind, shared variables with
// a category of the test's own declaring the class members the drawing
// reads, the check's derived colours) are compiled under both memory
// models and two class names, in one compiler run per memory model, and
// parsed for Swift 3 and 4 in one parser run, whatever sections are left
// unprinted (a node nobody prints leaves nothing); a class the loaded
// modules cannot print whole is then UNSUPPORTED with the node types and
// never passes. So is a class that offers library items of every kind and
// draws nothing, which checks the cache, initialiser and accessors alone.

#include "CheckFixtures.h"
#include "CodeCheck.h"
#include "EngineFixtures.h"
#include "FoundationProgram.h"

#include "app/AppTestSupport.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Bitmap.h"
#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/DGResult.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "rulegraft/modules/DGRuleFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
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
// drawing a symbol of a canvas the class uses only as a symbol, and the
// image canvases of the style-class check's document of that name with a
// selected one (their image methods and outlet collections); "shadows": a
// scalable canvas drawing two shapes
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
    void addParameter(const std::shared_ptr<DLCanvas>& on, const QString& name)
    {
        auto variable = document->library()->addVariableWithName(name, DLVariable::KindNumber);
        variable->setUsage(DLLibraryItem::UsageParameter);
        addShape(on, name + QStringLiteral("Shape"))->useVariable(variable, QStringLiteral("displayRotation"));
    }
    void addSymbolFrame(const std::shared_ptr<DLCanvas>& on)
    {
        auto frame = std::make_shared<DLFrame>();
        frame->setCanvas(on);
        frame->setName(QStringLiteral("symbolFrame"));
        frame->setWidth(50);
        frame->setHeight(30);
        on->rootGroup()->addGraphic(frame);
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
         // The image canvases: without parameters (stretched with cap
         // insets, always template; and selected, tiled without insets,
         // always original), with a parameter, and with a symbol frame
         // (drawn at the size passed in).
         auto plainImage = b.addCanvas(QStringLiteral("Badge"), 2, 0);
         plainImage->setIsFlipped(true);
         plainImage->setOrigin({4, 6});
         plainImage->setDefaultCapPositions();
         plainImage->setScissorsMode(3);
         plainImage->setImageRenderingMode(2);
         b.addShape(plainImage, QStringLiteral("face"));
         auto selectedImage = b.addCanvas(QStringLiteral("Pressed Tab"), 2, 0);
         selectedImage->setImageCustomizationSelector(1);
         selectedImage->setResizingMode(0);
         selectedImage->setImageRenderingMode(1);
         b.addShape(selectedImage, QStringLiteral("tab"));
         auto parameterImage = b.addCanvas(QStringLiteral("Knob"), 3, 1);
         b.addParameter(parameterImage, QStringLiteral("angle"));
         auto framedImage = b.addCanvas(QStringLiteral("Framed"), 3, 0);
         b.addSymbolFrame(framedImage);
         framedImage->setImageRenderingMode(1);
         framedImage->setScissorsMode(2);
         framedImage->setCapTopEffectivePosition(5);
     }},
    {"shadows",
     [](RgLooksmithBuilt& b) {
         b.canvas->setScaling(1);
         auto ink = b.document->library()->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithWhite(0.2));
         auto drop = b.document->library()->addShadowWithName(QStringLiteral("drop"), ink, 2, 3, 4, 1);
         b.addShape(b.canvas, QStringLiteral("top"))->setFillOuterShadow(drop);
         b.addShape(b.canvas, QStringLiteral("bottom"))->setFillOuterShadow(drop);
         b.addShape(b.addCanvas(QStringLiteral("Plain"), 1, 0), QStringLiteral("face"));
     }},
};

// The checking compiler's runtime (fragile ABI) makes no instance variable
// for a declared property, which iOS does: the outlet collections' storage
// is declared on the interface's own line, so line numbers stay.
QString rgWithOutletStorage(const QString& header, const QString& identifier)
{
    static const QRegularExpression property(
        QStringLiteral("^@property (?:\\([^)]*\\) )?IBOutletCollection\\(\\w+\\) NSArray\\* (\\w+);$"), QRegularExpression::MultilineOption);
    QString storage;
    for (auto it = property.globalMatch(header); it.hasNext();)
        storage += QStringLiteral(" NSArray* _%1;").arg(it.next().captured(1));
    if (storage.isEmpty())
        return header;
    QString out = header;
    const QString head = QStringLiteral("@interface %1 : NSObject\n").arg(identifier);
    out.replace(head, QStringLiteral("@interface %1 : NSObject {%2 }\n").arg(identifier, storage));
    return out;
}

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
                const QString h = rgWithOutletStorage(generation.text(identifier + QStringLiteral(".h")), identifier);
                QString m = generation.text(identifier + QStringLiteral(".m"));
                ASSERT_FALSE(h.isEmpty() || m.isEmpty()) << unit.toStdString();
                // The image canvases' methods, and outlets for those without
                // parameters only.
                if (QLatin1String(fixture.name) == QLatin1String("canvases")) {
                    for (const char* line : {"+ (UIImage*)imageOfBadge;", "+ (UIImage*)imageOfPressedTab;",
                                             "+ (UIImage*)imageOfKnobWithAngle: (CGFloat)angle;",
                                             "+ (UIImage*)imageOfFramedWithSize: (CGSize)imageSize;"})
                        EXPECT_TRUE(h.contains(QLatin1String(line))) << unit.toStdString() << ": " << line << "\n" << h.toStdString();
                    for (const char* text : {"- (void)setBadgeTargets:", "@selector(setImage:)", "- (void)setPressedTabTargets:",
                                             "@selector(setSelectedImage:)"})
                        EXPECT_TRUE(m.contains(QLatin1String(text))) << unit.toStdString() << ": " << text << "\n" << m.toStdString();
                    for (const char* text : {"knobTargets", "framedTargets", "mainTargets"})
                        EXPECT_FALSE(h.contains(QLatin1String(text)) || m.contains(QLatin1String(text))) << unit.toStdString() << ": " << text;
                }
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

using namespace codecheck;

namespace {

class RulegraftLooksmithLibraryCheck : public DocumentTest {
public:
    using DocumentTest::newDocument;
};

std::shared_ptr<DLRectangle> rlAddShape(const std::shared_ptr<DLDocument>& document, const QString& name,
                                        const std::shared_ptr<DLLibraryItem>& fill)
{
    const std::shared_ptr<DLCanvas> canvas = document->allCanvases().front();
    auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    shape->setName(name);
    shape->setWidth(20);
    shape->setHeight(10);
    shape->setFill(fill ? fill : std::shared_ptr<DLLibraryItem>(document->library()->nullItem()));
    canvas->rootGroup()->addGraphic(shape);
    return shape;
}

std::shared_ptr<DLImageResource> rlPngResource(double scale)
{
    platform::Bitmap bitmap(int(4 * scale), int(4 * scale), true);
    bitmap.fill(0xFF336699u);
    return DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap, scale), scale);
}

struct RlDocument {
    const char* name;
    std::function<void(const std::shared_ptr<DLDocument>&)> build;
    // Class members the drawing reads that no Part of the class declares
    // (the shared variables): declared by the test's category.
    QStringList categoryDeclarations;
};

const RlDocument kRlDocuments[] = {
    {"sharedKinds",
     [](const std::shared_ptr<DLDocument>& document) {
         const std::shared_ptr<DLLibrary> library = document->library();
         auto fill = library->addColorWithName(QStringLiteral("fill"), platform::Color::colorWithRed(1, 0.5, 0));
         auto ink = library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithWhite(0.2));
         auto gradient = library->addGradientWithName(QStringLiteral("glow"), fill, ink);
         auto shadow = library->addShadowWithName(QStringLiteral("drop"), ink, 2, 3, 4, 0.5);
         auto unusedShadow = library->addShadowWithName(QStringLiteral("spare"), fill, 1, 1, 1, 1);
         auto logo = library->addImageWithName(QStringLiteral("logo"));
         logo->addImageResource(rlPngResource(1));
         logo->addImageResource(rlPngResource(2));
         for (const std::shared_ptr<DLLibraryItem>& item :
              std::initializer_list<std::shared_ptr<DLLibraryItem>>{fill, ink, gradient, shadow, unusedShadow, logo})
             item->setUsage(DLLibraryItem::UsageStyleClass);
         rlAddShape(document, QStringLiteral("filled"), fill);
         rlAddShape(document, QStringLiteral("shaded"), gradient)->setFillOuterShadow(shadow);
         rlAddShape(document, QStringLiteral("picture"), logo);
     },
     {}},
    {"sharedVariables",
     [](const std::shared_ptr<DLDocument>& document) {
         const std::shared_ptr<DLLibrary> library = document->library();
         auto corner = library->addVariableWithName(QStringLiteral("corner"), DLVariable::KindNumber);
         corner->setUsage(DLLibraryItem::UsageStyleClass);
         auto title = library->addVariableWithName(QStringLiteral("title"), DLVariable::KindText);
         title->setUsage(DLLibraryItem::UsageStyleClass);
         auto shown = library->addVariableWithName(QStringLiteral("shown"), DLVariable::KindCondition);
         shown->setUsage(DLLibraryItem::UsageStyleClass);
         rlAddShape(document, QStringLiteral("turned"), nullptr)->useVariable(corner, QStringLiteral("displayRotation"));
     },
     {QStringLiteral("+ (CGFloat)corner;"), QStringLiteral("+ (NSString*)title;"), QStringLiteral("+ (BOOL)shown;")}},
    // The check's derived colours, their base and the system colour shared
    // by the class.
    {"derivedColors",
     [](const std::shared_ptr<DLDocument>& document) {
         for (const CheckFixture& fixture : checkFixtures())
             if (QLatin1String(fixture.name) == QLatin1String("derivedColors")) {
                 CheckDocument d{document, document->allCanvases().front(), document->library()};
                 fixture.build(d);
             }
         for (const auto& item : document->library()->colors())
             item->setUsage(DLLibraryItem::UsageStyleClass);
     },
     {}},
};

const char* const kRlClassNames[] = {"Looksmith", "DLEngineStyle"};

struct RlMemoryModel {
    const char* label;
    bool manual;
};
const RlMemoryModel kRlMemoryModels[] = {{"ARC", false}, {"MMM", true}};

std::shared_ptr<DLDocument> rlDocument(const RlDocument& made, quint64 target)
{
    const std::shared_ptr<DLDocument> document = RulegraftLooksmithLibraryCheck::newDocument();
    document->setOperatingSystem(target);
    document->setProjectName(QStringLiteral("Check"));
    const std::shared_ptr<DLCanvas> canvas = document->allCanvases().front();
    canvas->setName(QStringLiteral("Button"));
    canvas->setWidth(240);
    canvas->setHeight(120);
    made.build(document);
    return document;
}

// A document whose class offers library items of every kind and draws
// nothing (its canvas is not the class's), so that the cache, initialiser
// and accessors are checked whatever sections other modules still leave
// unprinted around them.
std::shared_ptr<DLDocument> rlLibraryDocument(quint64 target)
{
    const std::shared_ptr<DLDocument> document = RulegraftLooksmithLibraryCheck::newDocument();
    document->setOperatingSystem(target);
    document->setProjectName(QStringLiteral("Check"));
    document->allCanvases().front()->setUsage(0);
    const std::shared_ptr<DLLibrary> library = document->library();
    auto tint = library->addColorWithName(QStringLiteral("tint"), platform::Color::colorWithRed(1, 0.5, 0));
    auto ink = library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithWhite(0.2));
    auto fade = library->addGradientWithName(QStringLiteral("fade"), tint, ink);
    auto glow = library->addShadowWithName(QStringLiteral("glow"), ink, 2, 3, 4, 0.5);
    auto logo = library->addImageWithName(QStringLiteral("logo"));
    logo->addImageResource(rlPngResource(1));
    for (const std::shared_ptr<DLLibraryItem>& item : std::initializer_list<std::shared_ptr<DLLibraryItem>>{tint, ink, fade, glow, logo})
        item->setUsage(DLLibraryItem::UsageStyleClass);
    return document;
}

// A class's text with nil as Apple's headers define it (a null void
// pointer, which initialises a Core Foundation reference such as a cached
// gradient; GNUstep's is an object pointer); the lines keep their numbers.
QString rlWithApplesNil(const QString& unit, const QString& text)
{
    return QStringLiteral("#pragma push_macro(\"nil\")\n#undef nil\n#define nil ((void *)0)\n#line 1 \"%1.m\"\n").arg(unit) + text +
           QStringLiteral("\n#pragma pop_macro(\"nil\")\n");
}

// Everything generated once per process, compiled in one compiler run per
// memory model and parsed in one parser run.
struct RlCheck {
    QString objectiveCMissing;
    QString swiftMissing;
    // Per variant ("ARC", "MMM", "Swift 3", "Swift 4") and unit name
    // ("sharedKinds-Looksmith"): the printed class.
    std::map<std::pair<QString, QString>, QString> printed;
    // Per document: the node types no loaded module printed, with where.
    std::map<QString, QStringList> unsupported;
    // The library class's node types no loaded module printed, with where.
    QStringList libraryClassUnprinted;
    Diagnostics objectiveC;
    Diagnostics swift;
};

enginefixtures::DocumentGeneration rlGenerate(const std::shared_ptr<DLDocument>& document, const QString& className)
{
    const DGConfigurationPtr configuration = DGConfiguration::configurationForDocument(*document);
    configuration->setIsLooksmithClass(true);
    configuration->setLooksmithIdentifier(className);
    testsupport::LogCapture log;
    return enginefixtures::generateDocument(enginefixtures::engineProcessor(configuration), document);
}

const RlCheck& rlCheck()
{
    static const RlCheck check = [] {
        RlCheck made;
        std::vector<Batch> objectiveC;
        for (const RlMemoryModel& model : kRlMemoryModels) {
            const QString label = QString::fromLatin1(model.label);
            Batch batch{QStringLiteral("iOS Objective-C style classes, ") + label, {}};
            for (const RlDocument& d : kRlDocuments)
                for (const char* className : kRlClassNames) {
                    const QString name = QString::fromLatin1(className);
                    const std::shared_ptr<DLDocument> document = rlDocument(d, DLDocument::TargetIOSObjectiveC);
                    document->setMemoryManagement(model.manual ? 0 : 1);
                    const enginefixtures::DocumentGeneration generation = rlGenerate(document, name);
                    // The header, the test's category, then the
                    // implementation without its import of the header.
                    QString text = generation.text(name + QStringLiteral(".h")) + u'\n';
                    if (!d.categoryDeclarations.isEmpty())
                        text += QStringLiteral("@interface %1 (CheckVariables)\n%2\n@end\n")
                                    .arg(name, d.categoryDeclarations.join(u'\n'));
                    text += generation.text(name + QStringLiteral(".m"))
                                .remove(QRegularExpression(QStringLiteral("#import \"[^\"]*\\.h\"\\n")));
                    const QString unitName = QString::fromLatin1(d.name) + u'-' + name;
                    made.printed[{label, unitName}] = text;
                    if (!generation.unprinted.isEmpty())
                        made.unsupported[QString::fromLatin1(d.name)]
                            << QStringLiteral("%1 (%2, %3)").arg(generation.unprinted.join(QStringLiteral(", ")), name, label);
                    batch.units.push_back(Unit{unitName + u'-' + label, rlWithApplesNil(unitName + u'-' + label, text), name});
                }
            // The library class, compiled whatever is left unprinted (a
            // section nobody prints leaves nothing).
            for (const char* className : kRlClassNames) {
                const QString name = QString::fromLatin1(className);
                testsupport::LogCapture log;
                const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(DLDocument::TargetIOSObjectiveC);
                configuration->setUsesManualMemoryManagement(model.manual);
                const enginefixtures::DocumentGeneration generation = enginefixtures::generateLibraryClass(
                    configuration, name, rlLibraryDocument(DLDocument::TargetIOSObjectiveC));
                const QString text = generation.text(name + QStringLiteral(".h")) + u'\n' +
                                     generation.text(name + QStringLiteral(".m"))
                                         .remove(QRegularExpression(QStringLiteral("#import \"[^\"]*\\.h\"\\n")));
                made.printed[{label, QStringLiteral("libraryClass-") + name}] = text;
                for (const QString& type : generation.unprinted)
                    made.libraryClassUnprinted << QStringLiteral("%1 (%2, %3)").arg(type, name, label);
                const QString unit = QStringLiteral("libraryClass-") + name + u'-' + label;
                batch.units.push_back(Unit{unit, rlWithApplesNil(unit, text), name});
            }
            objectiveC.push_back(batch);
        }
        std::vector<Batch> swift;
        for (qint64 version : {30, 40}) {
            const QString label = QStringLiteral("Swift %1").arg(version / 10);
            Batch batch{QStringLiteral("iOS Swift style classes, ") + label, {}};
            for (const RlDocument& d : kRlDocuments)
                for (const char* className : kRlClassNames) {
                    const QString name = QString::fromLatin1(className);
                    const std::shared_ptr<DLDocument> document = rlDocument(d, DLDocument::TargetIOSSwift);
                    document->setSwiftVersion(version);
                    const enginefixtures::DocumentGeneration generation = rlGenerate(document, name);
                    const QString text = generation.text(name + QStringLiteral(".swift"));
                    const QString unitName = QString::fromLatin1(d.name) + u'-' + name;
                    made.printed[{label, unitName}] = text;
                    if (!generation.unprinted.isEmpty())
                        made.unsupported[QString::fromLatin1(d.name)]
                            << QStringLiteral("%1 (%2, %3)").arg(generation.unprinted.join(QStringLiteral(", ")), name, label);
                    batch.units.push_back(Unit{unitName + u'-' + label, text, name});
                }
            // The library class, parsed whatever is left unprinted.
            for (const char* className : kRlClassNames) {
                const QString name = QString::fromLatin1(className);
                testsupport::LogCapture log;
                const enginefixtures::DocumentGeneration generation = enginefixtures::generateLibraryClass(
                    enginefixtures::engineConfiguration(DLDocument::TargetIOSSwift, version), name,
                    rlLibraryDocument(DLDocument::TargetIOSSwift));
                const QString text = generation.text(name + QStringLiteral(".swift"));
                made.printed[{label, QStringLiteral("libraryClass-") + name}] = text;
                for (const QString& type : generation.unprinted)
                    made.libraryClassUnprinted << QStringLiteral("%1 (%2, %3)").arg(type, name, label);
                batch.units.push_back(Unit{QStringLiteral("libraryClass-") + name + u'-' + label, text, name});
            }
            swift.push_back(batch);
        }
        made.objectiveCMissing = objectiveCToolsMissing();
        if (made.objectiveCMissing.isEmpty()) {
            made.objectiveC = checkObjectiveCStyleClasses(Platform::IOS, objectiveC, ObjectiveCModules::On);
            // Under automatic reference counting no retain is sent.
            for (const Batch& batch : objectiveC)
                if (batch.label.endsWith(QStringLiteral("ARC"))) {
                    const Diagnostics sends = referenceCountingDiagnostics(batch);
                    made.objectiveC.insert(made.objectiveC.end(), sends.begin(), sends.end());
                }
        }
        made.swiftMissing = swiftToolsMissing();
        if (made.swiftMissing.isEmpty())
            made.swift = checkSwift(swift);
        return made;
    }();
    return check;
}

Diagnostics rlDiagnosticsOf(const Diagnostics& all, const QString& document)
{
    Diagnostics found;
    for (const Diagnostic& d : all)
        if (d.unit.startsWith(document + u'-') || d.unit.isEmpty())
            found.push_back(d);
    return found;
}

// Lines (without their indentation) every variant of a document's class
// holds, whatever else the loaded modules print yet, and texts it lacks.
struct RlLines {
    const char* document;
    const char* variant;
    QStringList lines;
    QStringList absent;
};

void rlExpectLines(const RlLines& expected)
{
    for (const char* className : kRlClassNames) {
        const QString unit = QString::fromLatin1(expected.document) + u'-' + QString::fromLatin1(className);
        const auto found = rlCheck().printed.find({QString::fromLatin1(expected.variant), unit});
        ASSERT_NE(found, rlCheck().printed.end()) << unit.toStdString() << " " << expected.variant;
        QStringList lines;
        for (const QString& line : found->second.split(u'\n'))
            lines << line.trimmed();
        for (const QString& line : expected.lines)
            EXPECT_TRUE(lines.contains(line)) << unit.toStdString() << " " << expected.variant << ": " << line.toStdString() << "\n"
                                              << found->second.toStdString();
        for (const QString& text : expected.absent)
            EXPECT_FALSE(found->second.contains(text)) << unit.toStdString() << " " << expected.variant << ": " << text.toStdString();
    }
}

// Compiled and parsed; a document whose classes the loaded modules cannot
// print whole is then UNSUPPORTED, with what nobody prints.
void rlExpectChecked(const char* document)
{
    const QString name = QString::fromLatin1(document);
    if (rlCheck().objectiveCMissing.isEmpty()) {
        const Diagnostics found = rlDiagnosticsOf(rlCheck().objectiveC, name);
        EXPECT_TRUE(found.empty()) << describe(found).toStdString();
    }
    if (rlCheck().swiftMissing.isEmpty()) {
        const Diagnostics found = rlDiagnosticsOf(rlCheck().swift, name);
        EXPECT_TRUE(found.empty()) << describe(found).toStdString();
    }
    DL_REQUIRE_TOOL(rlCheck().objectiveCMissing.isEmpty(), rlCheck().objectiveCMissing.toStdString());
    DL_REQUIRE_TOOL(rlCheck().swiftMissing.isEmpty(), rlCheck().swiftMissing.toStdString());
    const auto unsupported = rlCheck().unsupported.find(name);
    if (unsupported != rlCheck().unsupported.end()) {
        QStringList lines = unsupported->second;
        lines.removeDuplicates();
        GTEST_SKIP() << "UNSUPPORTED style class of " << document << ": no loaded module prints " << lines.join(QStringLiteral("; ")).toStdString();
    }
}

// The library class compiles under both memory models and names, and
// parses in Swift 3 and 4: static
// cache variables, the initialiser filling them, and accessors (the
// image's filling its variable on first use, retaining it under manual
// memory management only).
TEST_F(RulegraftLooksmithLibraryCheck, LibraryClassCompilesAndParses)
{
    for (const RlMemoryModel& model : kRlMemoryModels)
        for (const char* className : kRlClassNames) {
            const QString name = QString::fromLatin1(className);
            const QString& printed = rlCheck().printed.at({QString::fromLatin1(model.label), QStringLiteral("libraryClass-") + name});
            QStringList lines;
            for (const QString& line : printed.split(u'\n'))
                lines << line.trimmed();
            for (const QString& line : {QStringLiteral("static UIColor* _tint = nil;"), QStringLiteral("static UIColor* _ink = nil;"),
                                        QStringLiteral("static UIImage* _logo = nil;"), QStringLiteral("+ (void)initialize"),
                                        QStringLiteral("+ (UIColor*)tint;"), QStringLiteral("+ (UIColor*)tint { return _tint; }"),
                                        QStringLiteral("+ (NSShadow*)glow { return _glow; }")})
                EXPECT_TRUE(lines.contains(line)) << model.label << " " << className << ": " << line.toStdString() << "\n"
                                                  << printed.toStdString();
            // The image fills its variable on first use, retained under
            // manual memory management only.
            const auto logo = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
                return line.startsWith(QStringLiteral("+ (UIImage*)logo { return _logo ?: (_logo = "));
            });
            ASSERT_NE(logo, lines.end()) << printed.toStdString();
            EXPECT_EQ(logo->endsWith(QStringLiteral(" retain]); }")), model.manual) << logo->toStdString();
        }
    // Swift: one static constant per item, images too, and no cache.
    for (const char* variant : {"Swift 3", "Swift 4"})
        for (const char* className : kRlClassNames) {
            const QString& printed =
                rlCheck().printed.at({QString::fromLatin1(variant), QStringLiteral("libraryClass-") + QString::fromLatin1(className)});
            QStringList lines;
            for (const QString& line : printed.split(u'\n'))
                lines << line.trimmed();
            for (const char* item : {"tint", "ink", "fade", "glow", "logo"})
                EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
                    return line.startsWith(QStringLiteral("static let %1 = ").arg(QLatin1String(item)));
                })) << variant << " " << className << ": " << item << "\n" << printed.toStdString();
            EXPECT_FALSE(printed.contains(QStringLiteral("initialize"))) << printed.toStdString();
        }
    DL_REQUIRE_TOOL(rlCheck().objectiveCMissing.isEmpty(), rlCheck().objectiveCMissing.toStdString());
    const Diagnostics found = rlDiagnosticsOf(rlCheck().objectiveC, QStringLiteral("libraryClass"));
    EXPECT_TRUE(found.empty()) << describe(found).toStdString();
    DL_REQUIRE_TOOL(rlCheck().swiftMissing.isEmpty(), rlCheck().swiftMissing.toStdString());
    const Diagnostics parsed = rlDiagnosticsOf(rlCheck().swift, QStringLiteral("libraryClass"));
    EXPECT_TRUE(parsed.empty()) << describe(parsed).toStdString();
    QStringList unprinted = rlCheck().libraryClassUnprinted;
    unprinted.removeDuplicates();
    if (!unprinted.isEmpty())
        GTEST_SKIP() << "UNSUPPORTED parts of the library class: no loaded module prints " << unprinted.join(QStringLiteral(", ")).toStdString();
}

TEST_F(RulegraftLooksmithLibraryCheck, SharedKinds)
{
    // The cache, the initialiser and the accessors, under both memory
    // models: colours, gradients and shadows filled by the initialiser, the
    // image by its accessor.
    for (const char* variant : {"ARC", "MMM"})
        rlExpectLines({"sharedKinds", variant,
                       {"#pragma mark - Cache", "#pragma mark - Initialization", "+ (void)initialize", "//! Colors",
                        "//! Gradients", "//! Shadows", "//! Images", "#pragma mark - Colors", "#pragma mark - Images"},
                       {}});
    for (const char* variant : {"Swift 3", "Swift 4"})
        rlExpectLines({"sharedKinds", variant, {"//MARK: - Colors", "//MARK: - Images"}, {"Cache", "initialize", "_fill"}});
    rlExpectChecked("sharedKinds");
}

TEST_F(RulegraftLooksmithLibraryCheck, SharedVariables)
{
    // No Part gives the class variables of its own: neither a cache nor
    // an initialiser.
    for (const char* variant : {"ARC", "MMM"})
        rlExpectLines({"sharedVariables", variant, {}, {"Cache", "initialize", "_corner"}});
    rlExpectChecked("sharedVariables");
}

TEST_F(RulegraftLooksmithLibraryCheck, DerivedColors)
{
    for (const char* variant : {"ARC", "MMM"})
        rlExpectLines({"derivedColors", variant, {"#pragma mark - Cache", "+ (void)initialize", "//! Colors"}, {"//! Images"}});
    rlExpectChecked("derivedColors");
}

} // namespace
