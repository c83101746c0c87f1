// The generated code of the macOS and iOS targets checked with real tools:
// every fixture through every target and setting, flipped or not, alone and
// as a drawing method of a style class, compiled (Objective-C) or parsed
// (Swift); and the check itself shown to report known faults by fixture and
// line.

#include "CheckFixtures.h"
#include "CodeCheck.h"

#include "app/AppTestSupport.h"
#include "codegen/DLCodeProcedural.h"
#include "foundation/StringAdditions.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace codecheck;

namespace {

// The argument goes into a local first because the tool macro uses it twice, as the condition and
// as the text shown; this way the lookup for tools runs once. An empty string means nothing is
// missing. The do/while wrapper makes the macro one statement, so it can stand before a semicolon
// anywhere a call can.
#define REQUIRE_CHECK_TOOLS(missing)                                                                   \
    do {                                                                                               \
        const QString whatIsMissing = (missing);                                                       \
        DL_REQUIRE_TOOL(whatIsMissing.isEmpty(), whatIsMissing.toStdString());                         \
    } while (0)

using Setting = CheckSetting;

// The settings each target understands.
std::vector<Setting> settingsOfTarget(quint64 target)
{
    // The order of this list is relied on elsewhere: generate() makes one batch per entry in this
    // order, and textChecks() calls this function again and takes settings[i] as the setting of
    // batches[i]. A target that no case names gets an empty list, and so no batches.
    std::vector<Setting> settings;
    switch (target) {
    case DLDocument::TargetOSXObjectiveC:
        // The initialisers give memory management, iOS version, macOS version and Swift version,
        // with 0 for what does not apply. Three modes by four versions make 12 settings. Modes 0
        // and 2 must cover the same versions, because textChecks() looks for a mode 0 partner with
        // the same version for each mode 2 batch.
        for (qint64 mm : {0, 1, 2})
            for (qint64 osx : {99, 100, 110, 120})
                settings.push_back({mm, 0, osx, 0});
        break;
    case DLDocument::TargetIOSObjectiveC:
        for (qint64 mm : {0, 1, 2})
            for (qint64 ios : {81, 82, 90})
                settings.push_back({mm, ios, 0, 0});
        break;
    case DLDocument::TargetOSXSwift:
        // The Swift targets keep one platform version and vary the language version, so they have
        // two settings each.
        for (qint64 swift : {30, 40})
            settings.push_back({0, 0, 120, swift});
        break;
    case DLDocument::TargetIOSSwift:
        for (qint64 swift : {30, 40})
            settings.push_back({0, 90, 0, swift});
        break;
    }
    return settings;
}

// Names a setting in reports and, in checkTarget(), in the names of the kept files, so two
// settings of one target must not share a label. For example {1, 0, 110, 0} on the macOS
// Objective-C target ends in ", memory management 1, macOS 110".
QString labelOf(quint64 target, const Setting& s)
{
    QString label = QStringLiteral("target %1").arg(target);
    if (target == DLDocument::TargetOSXObjectiveC || target == DLDocument::TargetIOSObjectiveC)
        label += QStringLiteral(", memory management %1").arg(s.memoryManagement);
    // The platform version is left out for Swift: it is the same in both settings of such a target
    // and would tell nothing apart.
    if (s.osxVersion && target == DLDocument::TargetOSXObjectiveC)
        label += QStringLiteral(", macOS %1").arg(s.osxVersion);
    if (s.iosVersion && target == DLDocument::TargetIOSObjectiveC)
        label += QStringLiteral(", iOS %1").arg(s.iosVersion);
    if (s.swiftVersion)
        label += QStringLiteral(", Swift %1").arg(s.swiftVersion);
    return label;
}

// The getter declarations of the style class for the shared items (usage 4)
// of the library, with the generator's own types.
QStringList styleClassItemDeclarations(const DLCodeProcedural& code, const DLLibrary& library)
{
    QStringList declarations;
    for (const auto& item : library.allItems()) {
        // Items with another usage are not getters of the style class, so declaring them here
        // would let code that wrongly sends for them compile.
        if (item->usage() != DLLibraryItem::UsageStyleClass)
            continue;
        // The type comes from the generator, not from a table here, so that the declaration
        // follows the target the code is generated for. It stays empty for an item that is none of
        // the four kinds, and such an item gets no declaration.
        QString type;
        if (std::dynamic_pointer_cast<DLColor>(item))
            type = code.colorType();
        else if (std::dynamic_pointer_cast<DLGradient>(item))
            type = code.gradientType();
        else if (std::dynamic_pointer_cast<DLShadow>(item))
            type = code.shadowType();
        else if (std::dynamic_pointer_cast<DLImage>(item))
            type = code.imageType();
        if (!type.isEmpty())
            declarations << QStringLiteral("+ (%1)%2;").arg(type.trimmed(), item->identifier());
    }
    return declarations;
}

// Passes on what checkGenerator() returns, which may be null. Callers must test for it: generate()
// gives up on the target, symbolMethodDeclarations() passes over the symbol.
std::shared_ptr<DLCodeProcedural> generatorFor(const std::shared_ptr<DLCanvas>& canvas,
                                               const std::shared_ptr<DLLibrary>& library, quint64 target,
                                               const Setting& s, const QString& styleClass,
                                               bool drawsEverything = false)
{
    return checkGenerator(canvas, library, target, s, styleClass, drawsEverything);
}

// The declarations of the drawing methods of the canvases the canvas draws
// as symbols, as the style class's header has them.
QStringList symbolMethodDeclarations(const DLCanvas& canvas, const std::shared_ptr<DLLibrary>& library,
                                     quint64 target, const Setting& s, const QString& styleClass)
{
    QStringList declarations;
    // A symbol's method is declared from its header alone; its generator is made but generate() is
    // not called on it. A provider identified as "star" is declared under the name prefix
    // "drawStar", with the closing semicolon handed in as an argument.
    for (const auto& provider : canvas.usedSymbolProviders()) {
        const auto code = generatorFor(provider, library, target, s, styleClass);
        if (!code)
            continue;
        declarations << code->drawingMethodHeaderWithPrefix(
                            QStringLiteral("draw") + foundation::stringWithCapitalizedFirstChar(provider->identifier()),
                            QStringLiteral("void"), true, QStringLiteral(";"), false)
                            .trimmed();
    }
    return declarations;
}

// Runs one target from fixtures to diagnostics. checkTarget() has generate() fill the batches,
// passes them to textChecks(), which needs no tools, and then gives the same batches to the
// compiler or parser. The batches and the list from settingsOfTarget() run in parallel by index,
// and the units stand in the same order in each batch; the comparison of memory management modes
// depends on both.
class GeneratedCodeCheck : public DocumentTest {
protected:
    CheckDocument newCheckDocument(const CheckFixture& fixture, bool flipped)
    {
        return checkDocument(newDocument(), fixture, flipped);
    }

    // Every fixture, flipped or not, alone and in each style class, for each
    // setting of the target: one batch per setting. False when the target
    // has no generator.
    bool generate(quint64 target, std::vector<Batch>& batches)
    {
        const std::vector<Setting> settings = settingsOfTarget(target);
        // The batches are made before any unit, so that the loops below can reach the one of
        // setting i as batches[i]. The caller must pass an empty vector, or these indexes would
        // point at older entries.
        for (const Setting& s : settings)
            batches.push_back({labelOf(target, s), {}});
        // The stand-alone drawing is generated under the default style-class
        // name, which its resizing form uses.
        const QString styleForms[] = {QString(), QStringLiteral("Looksmith"), QStringLiteral("myStyle")};
        for (const CheckFixture& fixture : checkFixtures()) {
            for (bool flipped : {false, true}) {
                // One document serves all style forms and settings of this fixture and flip.
                CheckDocument d = newCheckDocument(fixture, flipped);
                for (const QString& styleClass : styleForms) {
                    // With the settings innermost, each pass adds one unit to each batch, so unit
                    // u is the same fixture, flip and style form throughout. A fixture gives 2
                    // flips by 3 style forms, 6 units a batch; over the 12 settings of macOS
                    // Objective-C that is 72 texts.
                    for (size_t i = 0; i < settings.size(); ++i) {
                        const Setting& s = settings[i];
                        const auto code =
                            generatorFor(d.canvas, d.library, target, s, styleClass, fixture.drawsEverything);
                        // Leaves the batches partly filled, so the caller must not use them after
                        // a false result.
                        if (!code)
                            return false;
                        // Runs between making the generator and generating, the last point at
                        // which a fixture can still affect the text. It is handed the same
                        // document again for each style form and setting, so what it does there
                        // must bear repeating.
                        if (fixture.prepare)
                            fixture.prepare(*code, target, d);
                        code->generate();
                        Unit unit;
                        // The name carries all that varies within a batch, so that a diagnostic
                        // leads back to one text: fixture, then "-flipped", then the style class,
                        // as in "everyShape-flipped-Looksmith". The setting is told by the batch's
                        // label.
                        unit.name = QString::fromLatin1(fixture.name) +
                                    (flipped ? QStringLiteral("-flipped") : QString()) +
                                    (styleClass.isEmpty() ? QString() : QStringLiteral("-") + styleClass);
                        // The text can be read only after generate(), under the key of the main
                        // resource.
                        unit.text = code->resources().value(platform::Value(code->mainResource())).toString();
                        unit.styleClass = styleClass;
                        // Code in a style class may send to the class for shared items and for
                        // symbols, so both are declared. A stand-alone drawing gets the symbol
                        // methods alone, under the default class name.
                        if (!styleClass.isEmpty())
                            unit.styleClassDeclarations =
                                styleClassItemDeclarations(*code, *d.library) +
                                symbolMethodDeclarations(*d.canvas, d.library, target, s, styleClass);
                        else
                            unit.styleClassDeclarations = symbolMethodDeclarations(
                                *d.canvas, d.library, target, s, QStringLiteral("Looksmith"));
                        unit.allowedMarkers = fixture.markers;
                        // A flipped variant defines the same global functions as the plain one,
                        // and the two would clash if compiled together.
                        unit.ownTranslationUnit = fixture.definesGlobalFunctions;
                        batches[i].units.push_back(unit);
                    }
                }
            }
        }
        return true;
    }

    // Markers, and for Objective-C reference counting under automatic
    // reference counting and manual mode 2 writing what mode 0 writes.
    static Diagnostics textChecks(quint64 target, const std::vector<Batch>& batches)
    {
        // Works on the texts alone. The batches must come from generate() for the same target,
        // since the settings are looked up again by index.
        Diagnostics diagnostics;
        const bool objectiveC = target == DLDocument::TargetOSXObjectiveC || target == DLDocument::TargetIOSObjectiveC;
        const std::vector<Setting> settings = settingsOfTarget(target);
        for (size_t i = 0; i < batches.size(); ++i) {
            const Diagnostics markers = markerDiagnostics(batches[i]);
            diagnostics.insert(diagnostics.end(), markers.begin(), markers.end());
            const Diagnostics zeros = negativeZeroDiagnostics(batches[i]);
            diagnostics.insert(diagnostics.end(), zeros.begin(), zeros.end());
            // Swift batches stop here: the checks that follow concern memory management modes,
            // which the Swift settings leave at 0.
            if (!objectiveC)
                continue;
            if (settings[i].memoryManagement == 1) {
                const Diagnostics sends = referenceCountingDiagnostics(batches[i]);
                diagnostics.insert(diagnostics.end(), sends.begin(), sends.end());
            }
            if (settings[i].memoryManagement == 2) {
                // The batch of mode 0 with the same version.
                for (size_t j = 0; j < batches.size(); ++j) {
                    // Both versions are compared, though one of them is 0 throughout a target, so
                    // that the same test serves macOS and iOS. {2, 0, 110, 0} is thus paired with
                    // {0, 0, 110, 0} and passes over the other versions.
                    if (settings[j].memoryManagement != 0 || settings[j].osxVersion != settings[i].osxVersion ||
                        settings[j].iosVersion != settings[i].iosVersion)
                        continue;
                    for (size_t u = 0; u < batches[i].units.size(); ++u)
                        if (batches[i].units[u].text != batches[j].units[u].text)
                            diagnostics.push_back({batches[i].label, batches[i].units[u].name, 0,
                                                   QStringLiteral("memory management 2 differs from 0"), QString()});
                }
            }
        }
        return diagnostics;
    }

    void checkTarget(quint64 target)
    {
        const bool objectiveC = target == DLDocument::TargetOSXObjectiveC || target == DLDocument::TargetIOSObjectiveC;
        std::vector<Batch> batches;
        // The skip returns from this function before the incomplete batches are used.
        if (!generate(target, batches))
            GTEST_SKIP() << "no generator registered for target " << target;
        // The texts kept for reading when a directory is named.
        if (const QByteArray keep = qgetenv("DRAWLUME_APPLE_CHECK_DIR"); !keep.isEmpty()) {
            // Written before any check, so the texts are there to read when a check fails or the
            // tools are missing. Each target has a directory of its own.
            const QString dir = QString::fromLocal8Bit(keep) + QStringLiteral("/target%1").arg(target);
            QDir().mkpath(dir);
            for (const Batch& batch : batches) {
                // The label is copied because replace() and remove() change the string in place.
                // Spaces become underscores and commas go, so "memory management 1, macOS 110"
                // turns into "memory_management_1_macOS_110".
                QFile file(dir + QLatin1Char('/') + QString(batch.label).replace(QLatin1Char(' '), QLatin1Char('_'))
                                                        .remove(QLatin1Char(',')) + QStringLiteral(".txt"));
                // Keeping the texts is a help for reading, not part of the check, so a file that
                // cannot be opened is passed over without failing the test.
                if (!file.open(QIODevice::WriteOnly))
                    continue;
                for (const Unit& unit : batch.units)
                    file.write(("//==== " + unit.name + "\n" + unit.text + "\n").toUtf8());
            }
        }
        // Done ahead of the tool requirement, so that these checks run on a machine without
        // compilers. EXPECT lets the compiling go on after a failure, and one run shows both kinds
        // of problems.
        const Diagnostics textProblems = textChecks(target, batches);
        EXPECT_TRUE(textProblems.empty()) << describe(textProblems).toStdString();

        REQUIRE_CHECK_TOOLS(objectiveC ? objectiveCToolsMissing() : swiftToolsMissing());
        const Platform platform = target == DLDocument::TargetOSXObjectiveC || target == DLDocument::TargetOSXSwift
                                      ? Platform::MacOS
                                      : Platform::IOS;
        // The platform is passed for Objective-C alone; the Swift check takes just the batches.
        const Diagnostics problems = objectiveC ? checkObjectiveC(platform, batches) : checkSwift(batches);
        EXPECT_TRUE(problems.empty()) << describe(problems).toStdString();
    }
};

// One test per target, so that a missing generator or tool skips that target and leaves the others
// running.
TEST_F(GeneratedCodeCheck, MacOSObjectiveC) { checkTarget(DLDocument::TargetOSXObjectiveC); }
TEST_F(GeneratedCodeCheck, IOSObjectiveC) { checkTarget(DLDocument::TargetIOSObjectiveC); }
TEST_F(GeneratedCodeCheck, MacOSSwift) { checkTarget(DLDocument::TargetOSXSwift); }
TEST_F(GeneratedCodeCheck, IOSSwift) { checkTarget(DLDocument::TargetIOSSwift); }

// ---- the check itself

struct KnownCase {
    // Becomes the unit's name, by which the reports are matched to the case.
    const char* name;
    Platform platform;
    const char* text;
    // Counted from 1 at the first line of the text, not of any file the text is wrapped into.
    // Sound units put 0 here, as no report is expected.
    int line;             // where the fault is reported
    // Matched as a substring, so the rest of a tool's wording may vary. An empty string would
    // match any message.
    const char* message;  // part of the report
};

// Puts the text in a batch of one unit, so that faults of different cases do not mix. Allowed
// markers and the flag for a translation unit of its own keep their defaults; a test that needs
// them sets them afterwards.
Batch batchOf(const KnownCase& c, const QString& styleClass = {})
{
    Unit unit;
    unit.name = QString::fromLatin1(c.name);
    unit.text = QString::fromLatin1(c.text);
    unit.styleClass = styleClass;
    return {QStringLiteral("known"), {unit}};
}

// Passes when one diagnostic has the right unit, line and message together. Further diagnostics do
// not matter, since one fault can lead a compiler to several reports; on failure the whole list is
// printed.
void expectReported(const Diagnostics& found, const KnownCase& c)
{
    const auto hit = std::find_if(found.begin(), found.end(), [&](const Diagnostic& d) {
        return d.unit == QString::fromLatin1(c.name) && d.line == c.line &&
               d.message.contains(QString::fromLatin1(c.message));
    });
    EXPECT_NE(hit, found.end()) << c.name << " not reported at line " << c.line << "; found:\n"
                                << describe(found).toStdString();
}

TEST(CodeCheckReports, ObjectiveCFaultsByFixtureAndLine)
{
    REQUIRE_CHECK_TOOLS(objectiveCToolsMissing());
    const KnownCase cases[] = {
        {"missingSemicolon", Platform::MacOS,
         "//// Color Declarations\nNSColor* fill = NSColor.redColor\n[fill setFill];\n", 2, "expected ';'"},
        {"undeclaredFunction", Platform::MacOS,
         "CGContextRef context = NSGraphicsContext.currentContext.CGContext;\n"
         "CGContextSetFillRule(context, 1);\n",
         2, "implicit declaration of function 'CGContextSetFillRule'"},
        {"misspelledSelector", Platform::MacOS,
         "NSBezierPath* path = [NSBezierPath bezierPath];\n\n[path fil];\n", 3, "'-fil' not found"},
        {"unknownMethodOnIOS", Platform::IOS,
         "- (void)drawCanvas1\n{\n    UIColor* fill = UIColor.redColor;\n    [fill setFil];\n}\n", 4,
         "'-setFil' not found"},
        // iOS has no AppKit geometry, though GNUstep's Foundation declares it.
        {"appKitNameOnIOS", Platform::IOS, "CGRect frame = CGRectMake(0, 0, 1, 1);\nNSRect other = frame;\n", 2,
         "poisoned"},
        // Warnings of the platform's compilers that hide wrong code fail too.
        {"messageToCoreGraphicsObject", Platform::MacOS,
         "CGContextRef context = NSGraphicsContext.currentContext.CGContext;\n[context saveGraphicsState];\n", 2,
         "not 'id' or interface pointer"},
        {"imageOfAnotherClass", Platform::IOS,
         "NSString* name = @\"tile\";\nUIColor* pattern = [UIColor colorWithPatternImage: name];\n", 2,
         "incompatible pointer types"},
        {"valueOfAnotherEnumeration", Platform::IOS,
         "CGContextRef context = UIGraphicsGetCurrentContext();\nCGContextSetLineCap(context, kCGLineJoinRound);\n", 2,
         "different enumeration type"},
        {"undeclaredStyleClassMember", Platform::IOS,
         "+ (void)drawCanvas1\n{\n    [myStyle drawOther];\n}\n", 3, "'+drawOther' not found"},
    };
    std::vector<Batch> macOS, iOS;
    // A text that starts with "+" is a class method and is placed in the style class "myStyle",
    // whose undeclared member it sends to. The other texts start differently and are checked
    // without a style class.
    for (const KnownCase& c : cases)
        (c.platform == Platform::MacOS ? macOS : iOS)
            .push_back(batchOf(c, c.text[0] == '+' ? QStringLiteral("myStyle") : QString()));
    // A sound unit beside them: a batch with a faulty unit is checked again
    // unit by unit, and the sound unit is not blamed.
    Batch sound = batchOf({"sound", Platform::MacOS,
                           "- (void)drawCanvas1WithFrame: (NSRect)targetFrame resizing: "
                           "(LooksmithResizingBehavior)resizing\n{\n"
                           "    NSRect resizedFrame = LooksmithResizingBehaviorApply(resizing, NSMakeRect(0, 0, 240, "
                           "120), targetFrame);\n"
                           "    CGContextTranslateCTM(NSGraphicsContext.currentContext.CGContext, "
                           "resizedFrame.origin.x, resizedFrame.origin.y);\n}\n",
                           0, ""});
    // Joins the first macOS batch, the one of "missingSemicolon", so the sound unit shares a batch
    // with a fault that stops the compiler.
    macOS.front().units.push_back(sound.units.front());

    Diagnostics found = checkObjectiveC(Platform::MacOS, macOS);
    const Diagnostics foundIOS = checkObjectiveC(Platform::IOS, iOS);
    found.insert(found.end(), foundIOS.begin(), foundIOS.end());
    // The reports of both platforms are searched as one list, which works because the case names
    // differ.
    for (const KnownCase& c : cases)
        expectReported(found, c);
    for (const Diagnostic& d : found)
        EXPECT_NE(d.unit, QStringLiteral("sound")) << d.toString().toStdString();
    // Every report names its unit and line.
    for (const Diagnostic& d : found)
        EXPECT_GT(d.line, 0) << d.toString().toStdString();
}

TEST(CodeCheckReports, UnitsWithGlobalFunctionsStandAlone)
{
    REQUIRE_CHECK_TOOLS(objectiveCToolsMissing());
    // Two variants of one fixture, each defining the same global function.
    const char* text = "CGFloat twice(CGFloat v)\n{\n    return v * 2;\n}\n\n- (void)drawCanvas1\n{\n"
                       "    CGFloat w = twice(3);\n    (void)w;\n}\n";
    // The same batch is checked twice. The pass with the flag off shows that the clash is real and
    // reported, without which the empty result of the other pass would prove little.
    for (bool alone : {false, true}) {
        Batch batch{QStringLiteral("functions"), {}};
        for (const char* name : {"functions", "functions-flipped"}) {
            Unit unit;
            unit.name = QLatin1String(name);
            unit.text = QLatin1String(text);
            // This is the flag generate() sets from the fixture's definesGlobalFunctions.
            unit.ownTranslationUnit = alone;
            batch.units.push_back(unit);
        }
        const Diagnostics found = checkObjectiveC(Platform::MacOS, {batch});
        if (alone) {
            EXPECT_TRUE(found.empty()) << describe(found).toStdString();
        } else {
            // Together they clash.
            const auto clash = std::find_if(found.begin(), found.end(), [](const Diagnostic& d) {
                return d.message.contains(QStringLiteral("redefinition of 'twice'"));
            });
            EXPECT_NE(clash, found.end()) << describe(found).toStdString();
        }
    }
}

TEST(CodeCheckReports, SwiftFaultsByFixtureAndLine)
{
    REQUIRE_CHECK_TOOLS(swiftToolsMissing());
    const KnownCase cases[] = {
        {"openParenthesis", Platform::MacOS,
         "let context = NSGraphicsContext.current!.cgContext\nlet rect = NSRect(x: 0, y: 0, width: 10, height: 10\n"
         "context.fill(rect)\n",
         2, ""},
        {"openParenthesisInMethod", Platform::IOS,
         "@objc dynamic public class func drawCanvas1() {\n    let color = UIColor(red: 1, green: 0, blue: 0, alpha: 1\n"
         "    color.setFill()\n}\n",
         2, ""},
    };
    std::vector<Batch> batches;
    for (const KnownCase& c : cases)
        batches.push_back(batchOf(c));
    // The sound unit has a batch of its own here, with a default argument and nested calls that
    // the parser must accept.
    batches.push_back(batchOf({"sound", Platform::MacOS,
                               "public class func drawCanvas1(frame targetFrame: CGRect = CGRect(x: 0, y: 0, width: "
                               "240, height: 120)) {\n    let context = NSGraphicsContext.current!.cgContext\n"
                               "    context.saveGState()\n}\n",
                               0, ""}));
    const Diagnostics found = checkSwift(batches);
    for (const KnownCase& c : cases) {
        // The parser may place the fault at the open call or at the line that
        // follows it; it is reported within those two lines.
        const auto hit = std::find_if(found.begin(), found.end(), [&](const Diagnostic& d) {
            return d.unit == QString::fromLatin1(c.name) && d.line >= c.line && d.line <= c.line + 1;
        });
        EXPECT_NE(hit, found.end()) << c.name << "; found:\n" << describe(found).toStdString();
    }
    for (const Diagnostic& d : found)
        EXPECT_NE(d.unit, QStringLiteral("sound")) << d.toString().toStdString();
}

// Needs no tools, as both checks read the text only, and so is not skipped where compilers are
// missing.
TEST(CodeCheckReports, MarkersAndReferenceCountingByLine)
{
    const KnownCase markers[] = {
        {"markerInObjectiveC", Platform::MacOS, "NSColor* fill = NSColor.redColor;\n[!ColorCodeGenError! setFill];\n",
         2, "!ColorCodeGenError!"},
        // Swift parses a marker as an expression: only the text check finds it.
        {"markerInSwift", Platform::MacOS, "let a = 1\n\nlet fill = !PointCodeGenError!\n", 3, "!PointCodeGenError!"},
    };
    for (const KnownCase& c : markers)
        expectReported(markerDiagnostics(batchOf(c)), c);
    // A marker the fixture names is not reported; "!=" and a negation are no markers.
    Batch named = batchOf({"named", Platform::MacOS, "[!MissingColor! set];\nif (!a != !b) {}\n", 0, ""});
    // The marker is named without its exclamation marks.
    named.units.front().allowedMarkers = {QStringLiteral("MissingColor")};
    EXPECT_TRUE(markerDiagnostics(named).empty()) << describe(markerDiagnostics(named)).toStdString();

    const KnownCase sends[] = {
        {"releaseUnderARC", Platform::MacOS, "NSShadow* shadow = [[NSShadow alloc] init];\n[shadow release];\n", 2,
         "release"},
        {"retainUnderARC", Platform::MacOS, "NSImage* image = [[NSImage imageNamed: @\"a\"] retain];\n", 1, "retain"},
        {"autoreleaseUnderARC", Platform::MacOS, "id a = [[NSObject new]\n    autorelease];\n", 2, "autorelease"},
    };
    for (const KnownCase& c : sends)
        expectReported(referenceCountingDiagnostics(batchOf(c)), c);
    // Core Foundation releases are a part of code for automatic reference counting.
    const Batch cf = batchOf({"coreFoundation", Platform::IOS,
                              "CGGradientRelease(gradient);\nCGColorSpaceRelease(colorSpace);\n[self releaseNotes];\n",
                              0, ""});
    EXPECT_TRUE(referenceCountingDiagnostics(cf).empty()) << describe(referenceCountingDiagnostics(cf)).toStdString();
}

} // namespace
