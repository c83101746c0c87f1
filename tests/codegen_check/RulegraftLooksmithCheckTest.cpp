// The style class the rule engine prints for iOS, checked with the real
// tools: documents with shared items of every kind, shared variables, and
// colours derived from a shared colour. Each Objective-C class (header,
// then implementation) compiles under automatic reference counting and
// manual memory management and under two class names, in one compiler run
// per memory model; each Swift class parses for Swift 3 and 4 in one
// parser run. The variables' class gets a category of the test's own that
// declares the class members its drawing reads, as the procedural check
// declares a fixture's shared items.
//
// A class the loaded modules cannot print whole (a node no module prints)
// is reported as UNSUPPORTED with the node types: it never passes.

#include "CheckFixtures.h"
#include "CodeCheck.h"
#include "EngineFixtures.h"

#include "app/AppTestSupport.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLRoundedRectangle.h"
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
#include "rulegraft/modules/DGRuleFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <map>

using namespace codecheck;

namespace {

class RulegraftLooksmithCheck : public DocumentTest {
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
    const std::shared_ptr<DLDocument> document = RulegraftLooksmithCheck::newDocument();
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
    const std::shared_ptr<DLDocument> document = RulegraftLooksmithCheck::newDocument();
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
                    if (!generation.unprinted.isEmpty()) {
                        made.unsupported[QString::fromLatin1(d.name)]
                            << QStringLiteral("%1 (%2, %3)").arg(generation.unprinted.join(QStringLiteral(", ")), name, label);
                        continue;
                    }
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
                    if (!generation.unprinted.isEmpty()) {
                        made.unsupported[QString::fromLatin1(d.name)]
                            << QStringLiteral("%1 (%2, %3)").arg(generation.unprinted.join(QStringLiteral(", ")), name, label);
                        continue;
                    }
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
// print whole is UNSUPPORTED, with what nobody prints.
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
TEST_F(RulegraftLooksmithCheck, LibraryClassCompilesAndParses)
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

TEST_F(RulegraftLooksmithCheck, SharedKinds)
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

TEST_F(RulegraftLooksmithCheck, SharedVariables)
{
    // No Part gives the class variables of its own: neither a cache nor
    // an initialiser.
    for (const char* variant : {"ARC", "MMM"})
        rlExpectLines({"sharedVariables", variant, {}, {"Cache", "initialize", "_corner"}});
    rlExpectChecked("sharedVariables");
}

TEST_F(RulegraftLooksmithCheck, DerivedColors)
{
    for (const char* variant : {"ARC", "MMM"})
        rlExpectLines({"derivedColors", variant, {"#pragma mark - Cache", "+ (void)initialize", "//! Colors"}, {"//! Images"}});
    rlExpectChecked("derivedColors");
}

} // namespace
