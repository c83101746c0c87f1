// The whole Objective-C style classes compiled: header and implementation of
// small documents (empty; every shared kind; shared variables in use;
// resizing, symbol-only and image canvases with and without parameters or a
// symbol frame; for iOS, control desks of every kind) for both platforms,
// every memory-management setting and two class names, against GNUstep and
// the prelude, with the class's own header in place of the prelude's
// stand-in. The Swift style classes of the same documents parsed, for
// Swift 3 and 4.

#include "CodeCheck.h"

#include "app/AppTestSupport.h"
#include "codegen/looksmith/DLCodeLooksmith.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/library/DLNullItem.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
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
#include "model/providers/DLValueProvider.h"
#include "expressions/KXError.h"
#include "platform/Bitmap.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

using namespace codecheck;

namespace {

// A document under construction with handles to its first canvas and its library. A fixture
// receives it by reference and edits it in place, and the tests then hand its desks and library to
// the generator. The document pointer is held here as well, so it lives as long as the handles do.
struct Built {
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;

    // The new canvas goes on the document's first desk and gets a fixed 60 by 40 size, so a
    // fixture that needs other measurements must set them on the returned canvas. Usage and
    // scaling are passed through as raw numbers.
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
    // Adds a 20 by 10 rectangle to the canvas's root group and returns it, so the caller can go on
    // to give it a shadow or bind a variable to it.
    std::shared_ptr<DLRectangle> addShape(const std::shared_ptr<DLCanvas>& on, const QString& name,
                                          const std::shared_ptr<DLLibraryItem>& fill)
    {
        auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(on);
        shape->setName(name);
        shape->setWidth(20);
        shape->setHeight(10);
        // A null fill becomes the library's null item rather than a null pointer. The explicit
        // conversion gives both arms of the conditional the same pointer type.
        shape->setFill(fill ? fill : std::shared_ptr<DLLibraryItem>(library->nullItem()));
        on->rootGroup()->addGraphic(shape);
        return shape;
    }
    // A parameter needs something on the canvas that uses it, so the number variable drives the
    // rotation of a shape made for it: "angle" gives a variable of that name and a shape called
    // "angleShape".
    void addParameter(const std::shared_ptr<DLCanvas>& on, const QString& name)
    {
        auto variable = library->addVariableWithName(name, DLVariable::KindNumber);
        variable->setUsage(DLLibraryItem::UsageParameter);
        addShape(on, name + QStringLiteral("Shape"), nullptr)->useVariable(variable, QStringLiteral("displayRotation"));
    }
    // The frame is 50 by 30, smaller than the 60 by 40 canvases addCanvas makes, so there the
    // frame and the canvas bounds cannot be mistaken for each other in the generated code.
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

// A square of one colour whose pixel size follows the scale: scale 1 gives 4 by 4 pixels and scale
// 2 gives 8 by 8, so the two are the same picture at two resolutions.
std::shared_ptr<DLImageResource> pngResource(double scale)
{
    platform::Bitmap bitmap(int(4 * scale), int(4 * scale), true);
    bitmap.fill(0xFF336699u);
    return DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap, scale), scale);
}

// One named way to fill a document. The name becomes part of unit names and failure messages, so
// it should stay unique. The controls flag defaults to false, which lets entries leave it out.
struct Fixture {
    const char* name;
    std::function<void(Built&)> build;
    // Control desks: styled by the iOS classes only.
    bool controls = false;
};

// The three tests below all draw on this table, and a build function runs many times, once per
// class name and setting. Each run gets a new document, so an entry may change it freely but must
// not keep state between calls.
const Fixture fixtures[] = {
    {"empty", [](Built& b) { b.canvas->setUsage(0); }},
    {"sharedKinds",
     [](Built& b) {
         // The two colours come first because the gradient and the shadows are made from them.
         auto fill = b.library->addColorWithName(QStringLiteral("fill"), platform::Color::colorWithRed(1, 0.5, 0));
         auto ink = b.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithWhite(0.2));
         auto gradient = b.library->addGradientWithName(QStringLiteral("glow"), fill, ink);
         auto shadow = b.library->addShadowWithName(QStringLiteral("drop"), ink, 2, 3, 4, 0.5);
         // No shape takes this shadow, so its usage mark is the only thing that can bring it into
         // the class.
         auto unusedShadow = b.library->addShadowWithName(QStringLiteral("spare"), fill, 1, 1, 1, 1);
         auto logo = b.library->addImageWithName(QStringLiteral("logo"));
         // One image with two resources, at scales 1 and 2.
         logo->addImageResource(pngResource(1));
         logo->addImageResource(pngResource(2));
         // The items are of different library types, so the list's element type is spelled out to
         // convert them all to the common base; a plain braced list could not deduce one.
         for (const std::shared_ptr<DLLibraryItem>& item :
              std::initializer_list<std::shared_ptr<DLLibraryItem>>{fill, ink, gradient, shadow, unusedShadow, logo})
             item->setUsage(DLLibraryItem::UsageStyleClass);
         b.addShape(b.canvas, QStringLiteral("filled"), fill);
         b.addShape(b.canvas, QStringLiteral("shaded"), gradient)->setFillOuterShadow(shadow);
         b.addShape(b.canvas, QStringLiteral("picture"), logo);
     }},
    {"sharedVariables",
     [](Built& b) {
         auto corner = b.library->addVariableWithName(QStringLiteral("corner"), DLVariable::KindNumber);
         corner->setUsage(DLLibraryItem::UsageStyleClass);
         // This text variable and the condition below are marked for the class but tied to no
         // shape, while the number variable above also drives a rotation.
         auto title = b.library->addVariableWithName(QStringLiteral("title"), DLVariable::KindText);
         title->setUsage(DLLibraryItem::UsageStyleClass);
         auto shown = b.library->addVariableWithName(QStringLiteral("shown"), DLVariable::KindCondition);
         shown->setUsage(DLLibraryItem::UsageStyleClass);
         b.addShape(b.canvas, QStringLiteral("turned"), nullptr)->useVariable(corner, QStringLiteral("displayRotation"));
     }},
    {"canvases",
     [](Built& b) {
         // Replaces the scaling of 0 that LooksmithCheck::build has set, so this canvas counts as
         // a resizing one and takes a parameter too.
         b.canvas->setScaling(1);
         b.addParameter(b.canvas, QStringLiteral("pressed"));
         // The provider canvas must exist before the symbol is set up, because the symbol is
         // linked to it through the provider's ID.
         auto provider = b.addCanvas(QStringLiteral("Provider"), 0, 0);
         b.addShape(provider, QStringLiteral("dot"), nullptr);
         auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(b.canvas);
         b.canvas->rootGroup()->addGraphic(symbol);
         symbol->setName(QStringLiteral("icon"));
         symbol->setWidth(30);
         symbol->setHeight(20);
         symbol->setSymbolProviderID(provider->symbolProviderID());
         // An image canvas without parameters that carries many settings at once: flipped, an
         // origin away from zero, default caps, a scissors mode and a rendering mode.
         auto plainImage = b.addCanvas(QStringLiteral("Badge"), 2, 0);
         plainImage->setIsFlipped(true);
         plainImage->setOrigin({4, 6});
         plainImage->setDefaultCapPositions();
         plainImage->setScissorsMode(3);
         plainImage->setImageRenderingMode(2);
         b.addShape(plainImage, QStringLiteral("face"), nullptr);
         // Here the image canvas has both a parameter and a scaling other than 0, the combination
         // that the canvases before and after it lack.
         auto parameterImage = b.addCanvas(QStringLiteral("Knob"), 3, 1);
         b.addParameter(parameterImage, QStringLiteral("angle"));
         auto framedImage = b.addCanvas(QStringLiteral("Framed"), 3, 0);
         b.addSymbolFrame(framedImage);
         framedImage->setImageRenderingMode(1);
         framedImage->setScissorsMode(2);
         // Only the top cap is moved, to 5 on a canvas 40 high.
         framedImage->setCapTopEffectivePosition(5);
     }},
    {"controls",
     [](Built& b) {
         b.canvas->setUsage(0);
         // Kinds 1 to 13 each get a desk of their own in the one document, so a single class has
         // to style them all together. A new control kind needs this upper bound raised.
         for (qint64 kind = 1; kind <= 13; ++kind)
             b.document->addNewDeskForControl(kind);
         // Titles with a shared shadow on the button and the segmented control.
         auto ink = b.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.1, 0.2, 0.3));
         auto drop = b.library->addShadowWithName(QStringLiteral("drop"), ink, 1, 2, 3, 1);
         drop->setUsage(DLLibraryItem::UsageStyleClass);
         for (const auto& desk : b.document->desks()) {
             // Of the desks, kinds 1 and 6 are the button and the segmented control; the
             // document's ordinary desk and the other controls are passed over.
             if (desk->control() != 1 && desk->control() != 6)
                 continue;
             // Only the canvas for the "Normal" state gets the shadow. A canvas with no text
             // graphic, or whose topmost one is not a path graphic, makes the cast give null and
             // is left as it is.
             for (const auto& [state, canvas] : desk->specialCanvases())
                 if (state == QLatin1String("Normal"))
                     if (auto text = std::dynamic_pointer_cast<DLPathGraphic>(canvas->topmostGraphicWithTextContent()))
                         text->setTextOuterShadow(drop);
         }
     },
     true},
    // The missing-shadow stand-in as the only shadow: its constructor is the
    // shadow category's, which the class then declares.
    {"missingShadow",
     [](Built& b) {
         // The library gets no shadow in this entry; the one the shape ends up with comes from the
         // expression alone.
         auto shape = b.addShape(b.canvas, QStringLiteral("alarmed"), nullptr);
         KXError error;
         auto provider = DLValueProviderExpression::providerWithExpression(QStringLiteral("MISSING_SHADOW"), shape.get(),
                                                                          &error);
         // A failed assertion returns from this lambda only. The failure is recorded, but build
         // still returns the document and the calling test carries on with it.
         ASSERT_TRUE(provider) << error.message().toStdString();
         // The providers are read into a local set, extended and set back as a whole, so providers
         // the shape already has are kept.
         DLPropertyValueProviders providers = shape->propertyValueProviders();
         providers.set(QStringLiteral("fillOuterShadow"), provider);
         shape->setPropertyValueProviders(providers);
     }},
};

// The checking compiler's runtime (fragile ABI) makes no instance variable
// for a declared property, which iOS does: the header gets them declared in
// its interface, on the same line as the interface's head so that line
// numbers stay.
QString withPropertyStorage(const QString& header, const QString& id)
{
    // Matches a whole line declaring an NSArray property and captures its name; multiline mode
    // lets the anchors match at line ends. A property named "buttonTargets" yields the storage "
    // NSArray* _buttonTargets;".
    static const QRegularExpression property(QStringLiteral("^@property \\([^)]*\\) .* NSArray\\* (\\w+);$"),
                                             QRegularExpression::MultilineOption);
    QString storage;
    for (auto it = property.globalMatch(header); it.hasNext();)
        storage += QStringLiteral(" NSArray* _%1;").arg(it.next().captured(1));
    // Without such a property the header is passed on unchanged, with no empty brace block added.
    if (storage.isEmpty())
        return header;
    QString out = header;
    // The trailing newline is part of the match, so only an interface line that ends right after
    // NSObject is replaced, and the replacement puts the newline back. If the generator's wording
    // of this line changes, nothing is replaced and the storage is silently missing.
    const QString head = QStringLiteral("@interface %1 : NSObject\n").arg(id);
    out.replace(head, QStringLiteral("@interface %1 : NSObject {%2 }\n").arg(id, storage));
    return out;
}

// Turns fixtures into generated source: build makes one document, while generate and generateSwift
// run the generator over the table and sort the results into batches for the checkers.
class LooksmithCheck : public DocumentTest {
protected:
    // Sets a known starting state, a 240 by 120 canvas called "Button" with scaling 0, and calls
    // the fixture last so that its own settings win. The library handle has to be set before that
    // call, since fixtures use it.
    Built build(const Fixture& fixture)
    {
        Built b;
        b.document = newDocument();
        b.canvas = b.document->allCanvases().front();
        b.canvas->setName(QStringLiteral("Button"));
        b.canvas->setWidth(240);
        b.canvas->setHeight(120);
        b.canvas->setScaling(0);
        b.library = b.document->library();
        fixture.build(b);
        return b;
    }

    // One batch per memory-management setting: every fixture under both names.
    std::vector<Batch> generate(quint64 target)
    {
        std::vector<Batch> batches;
        for (qint64 mm : {0, 1, 2}) {
            // The Objective-C test finds the batch for setting 1 by the end of this label, so the
            // wording and the final number must stay in step with that check.
            Batch batch{QStringLiteral("target %1, memory management %2").arg(target).arg(mm), {}};
            for (const Fixture& fixture : fixtures) {
                if (fixture.controls && target != DLDocument::TargetIOSObjectiveC)
                    continue;
                for (const QString& id : {QStringLiteral("Looksmith"), QStringLiteral("myStyle")}) {
                    // The document is built anew for each class name, so nothing one generator run
                    // may leave in it can reach the next.
                    Built b = build(fixture);
                    const auto code = DLCodeLooksmith::looksmithCodeWithIdentifier(
                        id, QStringLiteral("Check"), QStringLiteral("Tester"), QStringLiteral("Acme"),
                        b.document->desks(), b.library, target, mm, 100, 110, 40, 1);
                    EXPECT_TRUE(code);
                    // The function returns a value, so a fatal assertion cannot be used here; the
                    // failure is recorded above and this unit is skipped.
                    if (!code)
                        continue;
                    // Resources are looked up by file name, such as "Looksmith.h" and
                    // "Looksmith.m".
                    const QString header =
                        withPropertyStorage(code->resources().value(id + QStringLiteral(".h")).toString(), id);
                    QString implementation = code->resources().value(id + QStringLiteral(".m")).toString();
                    EXPECT_FALSE(header.isEmpty() || implementation.isEmpty()) << fixture.name;
                    // The header stands in the place of its import, one line
                    // for one, so the implementation's lines keep their numbers
                    // after the header's.
                    implementation.replace(QStringLiteral("#import \"%1.h\"").arg(id), QStringLiteral("// header above"));
                    Unit unit;
                    unit.name = QString::fromLatin1(fixture.name) + QLatin1Char('-') + id;
                    unit.text = header + implementation;
                    unit.styleClass = id;
                    batch.units.push_back(unit);
                }
            }
            batches.push_back(batch);
        }
        return batches;
    }

    // One batch per Swift version: every fixture under both names.
    std::vector<Batch> generateSwift(quint64 target)
    {
        std::vector<Batch> batches;
        // The version takes the argument place where generate passes a fixed 40, and the
        // memory-management place is fixed at 1 instead.
        for (qint64 swift : {30, 40}) {
            Batch batch{QStringLiteral("target %1, Swift %2").arg(target).arg(swift), {}};
            // Unlike generate, this loop does not skip the control desks for the macOS target.
            for (const Fixture& fixture : fixtures) {
                for (const QString& id : {QStringLiteral("Looksmith"), QStringLiteral("myStyle")}) {
                    Built b = build(fixture);
                    const auto code = DLCodeLooksmith::looksmithCodeWithIdentifier(
                        id, QStringLiteral("Check"), QStringLiteral("Tester"), QStringLiteral("Acme"),
                        b.document->desks(), b.library, target, 1, 100, 120, swift, 1);
                    EXPECT_TRUE(code);
                    if (!code)
                        continue;
                    Unit unit;
                    unit.name = QString::fromLatin1(fixture.name) + QLatin1Char('-') + id;
                    unit.text = code->resources().value(id + QStringLiteral(".swift")).toString();
                    unit.styleClass = id;
                    EXPECT_FALSE(unit.text.isEmpty()) << fixture.name;
                    batch.units.push_back(unit);
                }
            }
            batches.push_back(batch);
        }
        return batches;
    }
};

// For each platform, parser diagnostics and those found by markerDiagnostics are gathered into one
// list before the single expectation, so a failing run reports both kinds together.
TEST_F(LooksmithCheck, SwiftStyleClassesParse)
{
    const QString missing = swiftToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    for (quint64 target : {DLDocument::TargetOSXSwift, DLDocument::TargetIOSSwift}) {
        const std::vector<Batch> batches = generateSwift(target);
        Diagnostics diagnostics = checkSwift(batches);
        for (const Batch& batch : batches) {
            const Diagnostics markers = markerDiagnostics(batch);
            diagnostics.insert(diagnostics.end(), markers.begin(), markers.end());
        }
        EXPECT_TRUE(diagnostics.empty()) << target << "\n" << describe(diagnostics).toStdString();
    }
}

// What only the C# class is checked with: colours derived from shared
// colours by every operation (each read by the static constructor after its
// base) and shared variables of each kind in use.
const Fixture styleClassCSharpFixtures[] = {
    {"derivedColors",
     [](Built& b) {
         auto base = b.library->addColorWithName(QStringLiteral("base"), platform::Color::colorWithRed(0.2, 0.4, 0.6));
         base->setUsage(DLLibraryItem::UsageStyleClass);
         std::shared_ptr<DLLibraryItem> parent = base;
         // Walks the operations as consecutive integers, so an operation added to the enumeration
         // between Highlight and Copy is covered without a change here.
         for (int operation = DLColor::Highlight; operation <= DLColor::Copy; ++operation) {
             auto derived = b.library->addColorWithName(QStringLiteral("derived%1").arg(operation),
                                                        platform::Color::colorWithWhite(0.5));
             derived->setParentColor(parent);
             derived->setOperation(operation);
             derived->setOperationAmount(0.3);
             derived->setUsage(DLLibraryItem::UsageStyleClass);
             b.addShape(b.canvas, QStringLiteral("shape%1").arg(operation), derived);
             // A chain as well: every other colour derives from the one before.
             if (operation % 2 == 0)
                 parent = derived;
         }
         // The gradient runs from the base to the last colour in the chain, so it too depends on
         // derived colours being ready before it.
         auto gradient = b.library->addGradientWithName(QStringLiteral("ramp"), base, parent);
         gradient->setUsage(DLLibraryItem::UsageStyleClass);
         b.addShape(b.canvas, QStringLiteral("ramped"), gradient);
     }},
    {"variablesOfEachKind",
     [](Built& b) {
         const struct {
             const char* name;
             DLVariable::Kind kind;
         } kinds[] = {{"amount", DLVariable::KindNumber}, {"share", DLVariable::KindPercent},
                      {"part", DLVariable::KindFraction}, {"turn", DLVariable::KindAngle},
                      {"caption", DLVariable::KindText}, {"visible", DLVariable::KindCondition},
                      {"spot", DLVariable::KindPoint}, {"extent", DLVariable::KindSize},
                      {"area", DLVariable::KindRectangle}};
         for (const auto& k : kinds) {
             auto variable = b.library->addVariableWithName(QString::fromLatin1(k.name), k.kind);
             variable->setUsage(DLLibraryItem::UsageStyleClass);
             // Only the angle variable is bound to a shape, through its rotation; the other kinds
             // have to reach the class by their usage mark alone.
             if (k.kind == DLVariable::KindAngle)
                 b.addShape(b.canvas, QStringLiteral("turned"), nullptr)
                     ->useVariable(variable, QStringLiteral("displayRotation"));
         }
     }},
};

// A program that runs the class's static constructor, then reads every
// static property (drawing every kept image); a property that throws, or a
// constructor that reads a colour before its base, fails the run.
QString csharpStaticRunner(const QString& ns, const QString& id)
{
    // The text is appended to the generated file, so its using directives sit inside the
    // namespace, where C# still allows them after other declarations. RunClassConstructor forces
    // the static constructor to run even if the class has no static property to read. An exception
    // is printed in full and turns into exit code 1.
    return QStringLiteral(
               "\nnamespace StaticRun\n{\n    using System;\n    using System.Reflection;\n\n"
               "    public static class Program\n    {\n        public static int Main()\n        {\n"
               "            var type = typeof(%1.%2);\n"
               "            try\n            {\n"
               "                System.Runtime.CompilerServices.RuntimeHelpers.RunClassConstructor(type.TypeHandle);\n"
               "                foreach (var property in type.GetProperties(BindingFlags.Public | BindingFlags.Static))\n"
               "                {\n"
               "                    var value = property.GetValue(null, null);\n"
               "                    if (value == null)\n"
               "                        throw new Exception(property.Name + \" is null\");\n"
               "                }\n"
               "            }\n"
               "            catch (Exception e)\n            {\n"
               "                Console.WriteLine(e.ToString());\n                return 1;\n            }\n"
               "            return 0;\n        }\n    }\n}\n")
        .arg(ns, id);
}

TEST_F(LooksmithCheck, CSharpStyleClassesCompileAndInitialise)
{
    const QString missing = csharpRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    std::vector<const Fixture*> all;
    // The control desks are left out, and the C# fixtures are appended. Both tables are static, so
    // pointers to their entries stay valid.
    for (const Fixture& fixture : fixtures)
        if (!fixture.controls)
            all.push_back(&fixture);
    for (const Fixture& fixture : styleClassCSharpFixtures)
        all.push_back(&fixture);
    // The second row covers a project name with a space: "My App" must come out as the namespace
    // MyApp, which the runner uses to name the class. Its class name also starts in lower case.
    const struct {
        const char* id;
        const char* project;
        const char* ns;
    } names[] = {{"Looksmith", "Check", "Check"}, {"myStyle", "My App", "MyApp"}};
    for (const Fixture* fixture : all) {
        for (const auto& n : names) {
            Built b = build(*fixture);
            const QString id = QString::fromLatin1(n.id);
            const auto code = DLCodeLooksmith::looksmithCodeWithIdentifier(
                id, QString::fromUtf8(n.project), QStringLiteral("Tester"), QStringLiteral("Acme"),
                b.document->desks(), b.library, DLDocument::TargetIOSMonoTouch, 1, 100, 110, 40, 1);
            // The test body returns nothing, so fatal assertions work here, and the first missing
            // result ends the whole test.
            ASSERT_TRUE(code);
            const QString file = code->resources().value(id + QStringLiteral(".cs")).toString();
            ASSERT_FALSE(file.isEmpty()) << fixture->name;
            // Looks for the marker in the text itself, so that a hit is reported apart from the
            // result of compiling and running.
            EXPECT_FALSE(file.contains(QStringLiteral("CodeGenError"))) << fixture->name << "\n" << file.toStdString();
            // An empty string means the program compiled and ran; its printed lines are not
            // wanted, hence the null last argument.
            const QString failure = runCSharpProgram(
                QStringLiteral("style class %1 %2").arg(QLatin1String(fixture->name), id),
                file + csharpStaticRunner(QString::fromLatin1(n.ns), id), nullptr);
            EXPECT_TRUE(failure.isEmpty()) << fixture->name << " " << n.id << "\n"
                                           << failure.toStdString() << "\n" << file.toStdString();
        }
    }
}

// Each platform's batches for the three memory-management settings go to the compiler check in one
// call, and the text-based checks then add their findings to the same list.
TEST_F(LooksmithCheck, ObjectiveCStyleClassesCompile)
{
    const QString missing = objectiveCToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    const struct {
        quint64 target;
        Platform platform;
    } targets[] = {{DLDocument::TargetOSXObjectiveC, Platform::MacOS}, {DLDocument::TargetIOSObjectiveC, Platform::IOS}};
    for (const auto& t : targets) {
        const std::vector<Batch> batches = generate(t.target);
        Diagnostics diagnostics = checkObjectiveCStyleClasses(t.platform, batches);
        for (const Batch& batch : batches) {
            const Diagnostics markers = markerDiagnostics(batch);
            diagnostics.insert(diagnostics.end(), markers.begin(), markers.end());
            // The reference-counting check applies to memory-management setting 1 alone, picked
            // out by the label that generate writes. A label that no longer ends this way would
            // drop the check without any failure.
            if (batch.label.endsWith(QStringLiteral("management 1"))) {
                const Diagnostics counting = referenceCountingDiagnostics(batch);
                diagnostics.insert(diagnostics.end(), counting.begin(), counting.end());
            }
        }
        EXPECT_TRUE(diagnostics.empty()) << describe(diagnostics).toStdString();
    }
}

} // namespace
