// The generated code of the iOS C# target compiled by the Mono compiler
// against stand-ins for the iOS bindings, and its style-class drawing methods
// run under Mono at three frame sizes with every save and transparency layer
// checked to be closed: the shared fixtures (shapes, fills, shadows, text,
// groups, frames, symbols), and the C# library items (every missing item, every colour
// derivation, gradients with midpoints, every shadow form, fonts), for iOS
// 8.1, 8.2 and 9.0, alone and as drawing methods of style classes; and the
// check itself shown to report a known fault by fixture and line.

#include "CheckFixtures.h"
#include "CSharpCheckSupport.h"
#include "PlacementFixtures.h"
#include "CodeCheck.h"

#include "app/AppTestSupport.h"
#include "codegen/DLCodeProcedural.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace codecheck;

namespace {

// The do/while (0) makes the macro one statement that takes its own semicolon and keeps
// whatIsMissing in a scope of its own, so it cannot clash with a test's locals. An empty string
// from csharpToolsMissing means that nothing is missing.
#define REQUIRE_CSHARP_TOOLS()                                                         \
    do {                                                                               \
        const QString whatIsMissing = csharpToolsMissing();                            \
        DL_REQUIRE_TOOL(whatIsMissing.isEmpty(), whatIsMissing.toStdString());         \
    } while (0)

// Versions are written times ten, so 81 is iOS 8.1. The position counts too: addUnits puts the
// units of entry i into batches[i], so the caller must make its batches from this array, in this
// order.
const qint64 kCSharpIOSVersions[] = {81, 82, 90};

// What a C# check document adds besides the shared fixture: statements the
// drawing of shapes would write, made by the item visitors, appended to the
// drawing (inside its method when it has one).
using Statements = std::function<QString(DLCodeProcedural&, CheckDocument&)>;

// The entries of csharpFixtures are initialised by position, so the order of these fields must
// stay. build runs once for each flip of the canvas; prepare and statements run for every
// generator, 18 times a fixture (2 flips, 3 style classes, 3 versions). An empty function is
// skipped.
struct CSharpFixture {
    const char* name;
    std::function<void(CheckDocument&)> build;
    std::function<void(DLCodeProcedural&, quint64, CheckDocument&)> prepare;
    Statements statements;
};

// Visitor appears only in the return type, so the compiler cannot deduce it and each caller has to
// name it.
template <class Visitor>
Visitor& csharpVisitorFor(DLCodeProcedural& code, const platform::Object& object)
{
    return visitorOf<Visitor>(object, code);
}

// The indent is read when the line is made, so its depth follows the indent() and dedent() that
// addUnits puts around the statements.
QString csharpLine(DLCodeProcedural& code, const QString& statement)
{
    return code.indentString() + statement + QLatin1Char('\n');
}

// Colours derived from a local and from a style-class parent by every
// operation, a system colour, and a gradient mixing them with off-centre
// midpoints.
void addCSharpColorsAndGradients(CheckDocument& d)
{
    auto base = d.library->addColorWithName(QStringLiteral("base"), platform::Color::colorWithRed(0.8, 0.4, 0.2));
    auto shared = d.library->addColorWithName(QStringLiteral("shared"), platform::Color::colorWithRed(0.1, 0.5, 0.9, 0.5));
    shared->setUsage(DLLibraryItem::UsageStyleClass);
    const char* names[] = {"lighter", "darker", "faint", "duller", "turned", "brighter", "same"};
    for (const auto& parent : {base, shared}) {
        for (int operation = 0; operation < 7; ++operation) {
            // The parent's identifier in front keeps the two sets of seven apart: "lighter" is
            // added once behind base's identifier and once behind shared's. The white given here
            // is only a start; the three setters below make the colour a derived one.
            auto derived = d.library->addColorWithName(parent->identifier() + QLatin1String(names[operation]),
                                                       platform::Color::colorWithWhite(0));
            derived->setParentColor(parent);
            derived->setOperation(operation);
            // The amounts run from 0.25 for operation 0 to 0.85 for operation 6, so they stay
            // between 0 and 1 and no two operations of a parent share one.
            derived->setOperationAmount(0.25 + 0.1 * operation);
        }
    }
    auto red = d.library->systemColorWithName(QStringLiteral("redColor"));
    // One gradient takes a system, a local and a style-class colour, so its declaration has to
    // reach all three kinds. The locations go with the colours one to one, in rising order.
    auto glow = d.library->addGradientWithName(
        QStringLiteral("glow"), std::vector<std::shared_ptr<DLLibraryItem>>{red, base, shared}, {0, 0.4, 1});
    DLGradient::LinearitySteps steps;
    // Three stops leave two intervals, hence two steps, one before and one after the middle. Each
    // step is made with its gradient, so glow must exist before its steps do.
    steps.push_back(DLGradientLinearityStep::linearityStepWithLocation(0.3, glow));
    steps.push_back(DLGradientLinearityStep::linearityStepWithLocation(0.7, glow));
    glow->setLinearitySteps(steps);
    auto sharedGlow = d.library->addGradientWithName(QStringLiteral("sharedGlow"), base, red);
    sharedGlow->setUsage(DLLibraryItem::UsageStyleClass);
}

// The C# fixtures select no graphics, so no drawn shape asks for these declarations. They are
// requested here, before generate() writes the code, because the appended statements use the items
// by name.
void requestCSharpColorsAndGradients(DLCodeProcedural& code, quint64, CheckDocument& d)
{
    for (const auto& item : d.library->allItems())
        if (auto color = std::dynamic_pointer_cast<DLColor>(item); color && color->isDerived())
            code.setColorNeedsDeclaration(*color);
    for (const auto& gradient : d.library->gradients())
        code.setGradientNeedsDeclaration(gradient);
}

// Sets each derived colour as fill and as stroke, then uses each gradient once, so that the
// compiler sees every derivation in use and not just declared.
QString csharpColorStatements(DLCodeProcedural& code, CheckDocument& d)
{
    QString text;
    for (const auto& item : d.library->allItems()) {
        auto color = std::dynamic_pointer_cast<DLColor>(item);
        if (!color || !color->isDerived())
            continue;
        auto& colors = csharpVisitorFor<DLCodeProcedural_Color>(code, *color);
        text += colors.setFillOfColor(color, nullptr, code);
        text += colors.setStrokeOfColor(color, nullptr, code);
    }
    // An expression alone is no C# statement, so it is assigned to a local. The suffix keeps that
    // local apart from the gradient's own name: glow gives "var glowUsed = ...;".
    for (const auto& gradient : d.library->gradients())
        text += csharpLine(code, QStringLiteral("var %1Used = %2;")
                               .arg(gradient->identifier(),
                                    csharpVisitorFor<DLCodeProcedural_Gradient>(code, *gradient)
                                        .usageExpressionOfGradient(gradient, nullptr, code)));
    return text;
}

// Shadows of a local, a style-class and a system colour, opaque and not,
// local and shared, set on the context and drawn inside a shape.
void addCSharpShadows(CheckDocument& d)
{
    auto ink = d.library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.1, 0.2, 0.3));
    auto shared = d.library->addColorWithName(QStringLiteral("sharedInk"), platform::Color::colorWithWhite(0.2));
    shared->setUsage(DLLibraryItem::UsageStyleClass);
    // The last argument is the opacity: 1 makes the opaque shadow, the fractions below make the
    // others.
    d.library->addShadowWithName(QStringLiteral("opaque"), ink, 3, 4, 5, 1);
    d.library->addShadowWithName(QStringLiteral("faint"), ink, -2, 1, 3, 0.5);
    d.library->addShadowWithName(QStringLiteral("ofShared"), shared, 0, 2, 1, 0.3);
    d.library->addShadowWithName(QStringLiteral("ofSystem"), d.library->systemColorWithName(QStringLiteral("redColor")),
                                 1, 1, 1, 0.25);
    d.library->addShadowWithName(QStringLiteral("member"), ink, 1, 2, 3, 0.75)->setUsage(DLLibraryItem::UsageStyleClass);
    // The box is the only graphic of this fixture. csharpShadowStatements takes the first shape of
    // the root group without checking that there is one, so this must stay.
    auto box = DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas);
    box->setName(QStringLiteral("box"));
    d.canvas->rootGroup()->addGraphic(box);
}

// Writes each shadow twice: as an outer shadow, where prefix, setting and suffix must keep their
// order because the first and last enclose the setting, and then as an inner shadow of the box.
// The path is declared once, ahead of the loop, since C# refuses a second local of the same name
// in one scope.
QString csharpShadowStatements(DLCodeProcedural& code, CheckDocument& d)
{
    const auto box = d.canvas->rootGroup()->shapesAndGroups().front();
    // The path the inner shadow clips to, as the shape's visitor declares it.
    QString text = csharpLine(code, QStringLiteral("var %1Path = UIBezierPath.FromRect(new CGRect(0, 0, 10, 10));")
                                  .arg(box->identifier()));
    for (const auto& shadow : d.library->shadows()) {
        auto& shadows = csharpVisitorFor<DLCodeProcedural_Shadow>(code, *shadow);
        text += shadows.usagePrefixOfShadow(shadow, code);
        text += shadows.setShadow(shadow, nullptr, code);
        text += shadows.usageSuffixOfShadow(shadow, code);
        text += shadows.usageOfShadowAsInnerShadowForGraphic(shadow, nullptr, box, code);
    }
    return text;
}

// System fonts of every weight and kind on both platforms, and a named font.
void addCSharpNothing(CheckDocument&) {}

// Gives every font a local of its own, numbered by a counter that the lambda shares: 10 names, 2
// systems and 5 sizes make font0 to font99, and the named font becomes font100.
QString csharpFontStatements(DLCodeProcedural& code, CheckDocument&)
{
    QString text;
    int index = 0;
    // The font expression is put in by the last arg() call, so a percent sign and digit inside it
    // could not be taken for a placeholder.
    const auto add = [&](const std::shared_ptr<DLFont>& font, double size) {
        auto& fonts = csharpVisitorFor<DLCodeProcedural_Font>(code, *font);
        text += csharpLine(code, QStringLiteral("var font%1 = %2;")
                               .arg(index++)
                               .arg(fonts.usageExpressionForSizeExpression(code.prettyFloat2(size), *font, code)));
    };
    for (const char* name : {"systemFont", "boldSystemFont", "italicSystemFont", "ultraLightSystemFont",
                             "thinSystemFont", "lightSystemFont", "mediumSystemFont", "semiboldSystemFont",
                             "heavySystemFont", "blackSystemFont"})
        for (quint64 system : {quint64(DLFont::IOS), quint64(DLFont::MacOS)})
            for (double size : {17.0, 18.0, 12.0, 14.0, 13.5})
                add(DLFont::systemFontWithName(QLatin1String(name), system), size);
    // The quotes and braces in the font name are deliberate: written unescaped into a C# string
    // literal, the quotes would end it early and the unit would not compile.
    add(DLFont::fontWithFamily(QStringLiteral("Avenir"), QStringLiteral("Book"), QStringLiteral("Avenir-Book {\"x\"}"),
                               DLFont::IOS),
        20);
    return text;
}

// Images, local and shared.
void addCSharpImages(CheckDocument& d)
{
    d.library->addImageWithName(QStringLiteral("logo"));
    d.library->addImageWithName(QStringLiteral("badge"))->setUsage(DLLibraryItem::UsageStyleClass);
}

// Both images are requested, the style-class one too; the usage is not tested here.
void requestCSharpImages(DLCodeProcedural& code, quint64, CheckDocument& d)
{
    for (const auto& image : d.library->images())
        code.setImageNeedsDeclaration(image);
}

QString csharpImageStatements(DLCodeProcedural& code, CheckDocument& d)
{
    // The shape that draws the image has asked for the context.
    code.requestCGContext();
    QString text;
    for (const auto& image : d.library->images()) {
        // The usage expression stands for the image three times below: as the thing drawn, and as
        // the source of the width and height of a rectangle at the origin.
        const QString name = csharpVisitorFor<DLCodeProcedural_Image>(code, *image).usageExpressionOfImage(image, nullptr, code);
        text += csharpLine(code, code.codeForDrawingImage(name, code.rectFromExpressionsX("0", "0", code.codeForWidthOfImage(name),
                                                                                     code.codeForHeightOfImage(name))));
    }
    return text;
}

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. A name given here becomes the start of the unit's name, by which a diagnostic is traced
// back to its fixture.
const std::vector<CSharpFixture>& csharpFixtures()
{
    static const std::vector<CSharpFixture> fixtures = {
        {"csharpColorsAndGradients", addCSharpColorsAndGradients, requestCSharpColorsAndGradients, csharpColorStatements},
        // A canvas with a shadow needs the resizing scale.
        {"csharpShadows", addCSharpShadows,
         [](DLCodeProcedural& code, quint64, CheckDocument&) { code.setNeedsResizingScale(true); },
         csharpShadowStatements},
        {"csharpShadowsAsObjects", addCSharpShadows,
         [](DLCodeProcedural& code, quint64, CheckDocument&) {
             code.setNeedsResizingScale(true);
             // This is the one difference from csharpShadows: the same document and statements,
             // generated with the shadow category on.
             code.setNeedsShadowCategory(true);
         },
         csharpShadowStatements},
        {"csharpFonts", addCSharpNothing, {}, csharpFontStatements},
        {"csharpImages", addCSharpImages, requestCSharpImages, csharpImageStatements},
    };
    return fixtures;
}

// Turns fixtures into compile units. newCheckDocument makes the document and canvas, and addUnits
// runs a generator over it for every setting and files the result in the batch of its iOS version.
// The batches belong to the calling test.
class CSharpCodeCheck : public DocumentTest {
protected:
    // The canvas gets its size and direction before build runs, so a fixture places its graphics
    // on a canvas that is already set up. An empty build leaves the canvas as it is, as the
    // emptyCanvas fixture wants.
    CheckDocument newCheckDocument(const std::function<void(CheckDocument&)>& build, bool flipped)
    {
        CheckDocument d;
        d.document = newDocument();
        d.canvas = d.document->allCanvases().front();
        d.canvas->setIdentifier(QStringLiteral("canvas1"));
        d.canvas->setWidth(240);
        d.canvas->setHeight(120);
        d.canvas->setIsFlipped(flipped);
        d.library = d.document->library();
        if (build)
            build(d);
        return d;
    }

    // The fixture through every setting, flipped or not, alone and in two
    // style classes: one unit each in the batch of its setting.
    void addUnits(const char* name, const std::function<void(CheckDocument&)>& build,
                  const std::function<void(DLCodeProcedural&, quint64, CheckDocument&)>& prepare,
                  const Statements& statements, bool drawsEverything, const QStringList& markers,
                  std::vector<Batch>& batches)
    {
        // One document serves nine generators, three style classes times three versions. What
        // prepare or statements change in the document is therefore seen by the generators after
        // them.
        for (bool flipped : {false, true}) {
            CheckDocument d = newCheckDocument(build, flipped);
            // The empty name stands for the drawing alone. The generator is then still given
            // "Looksmith", but is not told that it is part of a style class.
            for (const QString& styleClass : {QString(), QStringLiteral("Looksmith"), QStringLiteral("myStyle")}) {
                for (size_t i = 0; i < std::size(kCSharpIOSVersions); ++i) {
                    DLCode::Selection selection;
                    if (drawsEverything)
                        for (const auto& graphic : d.canvas->allGraphics())
                            selection.insert(graphic);
                    // The cast gives null for a generator that is not procedural. The ASSERT below
                    // then leaves only addUnits, so the calling test goes on with its next
                    // fixture.
                    const auto code = std::dynamic_pointer_cast<DLCodeProcedural>(DLCode::codeForCanvas(
                        d.canvas, selection, d.library, DLDocument::TargetIOSMonoTouch, 0, kCSharpIOSVersions[i], 0, 0, 0,
                        styleClass.isEmpty() ? QStringLiteral("Looksmith") : styleClass));
                    ASSERT_NE(code, nullptr);
                    // These settings come before prepare, which may read or override them: the
                    // resizingForm fixture asks isPartOfLooksmith() and then turns the resizing
                    // method on.
                    if (!styleClass.isEmpty()) {
                        code->setIsPartOfLooksmith(true);
                        // csharpStyleClassMembersOf applies the same rule to the canvases of
                        // symbols. The two must agree, or a declared method would differ in its
                        // parameters from the one that is generated.
                        code->setShouldGenerateResizingMethod(d.canvas->scaling() == 1 && !d.canvas->hasSymbolFrame());
                    }
                    if (prepare)
                        prepare(*code, DLDocument::TargetIOSMonoTouch, d);
                    // The statements are made first, as the drawing is: what
                    // they request is declared by the generation. They are
                    // made one level deeper when a method will hold them.
                    const bool inMethod = !styleClass.isEmpty() || !code->parameters().empty();
                    // The test above looks at the parameters, so it has to come after prepare,
                    // which may set them. The dedent() below must match this indent(), or
                    // generate() would start one level too deep.
                    if (inMethod)
                        code->indent();
                    const QString extra = statements ? statements(*code, d) : QString();
                    if (inMethod)
                        code->dedent();
                    code->generate();
                    QString text = code->resources().value(platform::Value(code->mainResource())).toString();
                    // A text that ends in a closing brace is taken for a method, and the
                    // statements go in just before that brace: "{\n}\n" becomes "{\n", the
                    // statements, "}\n". Any other text is bare statements, and they are added at
                    // its end.
                    if (!extra.isEmpty()) {
                        if (text.endsWith(QLatin1String("}\n")))
                            text.insert(text.lastIndexOf(QLatin1String("}\n")), extra);
                        else
                            text += extra;
                    }
                    Unit unit;
                    // An example is "csharpFonts-flipped-myStyle". The iOS version is not part of
                    // the name; the batch's label carries it.
                    unit.name = QString::fromLatin1(name) + (flipped ? QStringLiteral("-flipped") : QString()) +
                                (styleClass.isEmpty() ? QString() : QStringLiteral("-") + styleClass);
                    unit.text = text;
                    unit.styleClass = styleClass;
                    // These are made for units without a style class as well, since a drawing on
                    // its own can also name shared items and the drawing methods of symbols.
                    unit.styleClassDeclarations = csharpStyleClassMembersOf(*code, d);
                    unit.allowedMarkers = markers;
                    batches[i].units.push_back(unit);
                }
            }
        }
    }
};

// Checks in three stages, each needing more than the one before: the markers in the text, which
// need no tools, then the compile, then the run. Every fixture goes into the same three batches.
TEST_F(CSharpCodeCheck, IOSCSharp)
{
    std::vector<Batch> batches;
    // The batches must exist before the first addUnits call, which indexes them without checking
    // the size.
    for (qint64 version : kCSharpIOSVersions)
        batches.push_back({QStringLiteral("target 4, iOS %1").arg(version), {}});
    for (const CheckFixture& fixture : checkFixtures())
        addUnits(fixture.name, fixture.build, fixture.prepare, {}, fixture.drawsEverything, fixture.markers, batches);
    // The false leaves the selection empty, so these units hold only the declarations and the
    // fixture's own statements. No marker is allowed in them.
    for (const CSharpFixture& fixture : csharpFixtures())
        addUnits(fixture.name, fixture.build, fixture.prepare, fixture.statements, false, {}, batches);
    for (const CheckFixture& fixture : placementFixtures())
        addUnits(fixture.name, fixture.build, fixture.prepare, {}, fixture.drawsEverything, fixture.markers, batches);

    Diagnostics textProblems;
    for (const Batch& batch : batches) {
        const Diagnostics markers = markerDiagnostics(batch);
        textProblems.insert(textProblems.end(), markers.begin(), markers.end());
    }
    // EXPECT lets the test go on to the compile, so one run reports both kinds of problem.
    EXPECT_TRUE(textProblems.empty()) << describe(textProblems).toStdString();

    REQUIRE_CSHARP_TOOLS();
    const Diagnostics problems = checkCSharp(batches);
    EXPECT_TRUE(problems.empty()) << describe(problems).toStdString();

    // Every drawing method of the style classes, run: each save is restored
    // and each transparency layer ended by the time it returns.
    if (!problems.empty())
        return;
    // The tools for running are asked for separately and only now, so the compile result above
    // counts even where they are missing.
    const QString runToolsMissing = csharpRunToolsMissing();
    DL_REQUIRE_TOOL(runToolsMissing.isEmpty(), runToolsMissing.toStdString());
    const Diagnostics runProblems = runCSharp(batches);
    EXPECT_TRUE(runProblems.empty()) << describe(runProblems).toStdString();
}

// Compiles small texts with a known fault and expects each to be reported under its own unit, at
// its own line and with its compiler code. All share one batch, so a fault put down to a neighbour
// would show.
TEST(CSharpCodeCheckReports, FaultsByFixtureAndLine)
{
    REQUIRE_CSHARP_TOOLS();
    const struct {
        const char* name;
        const char* text;
        int line;
        const char* message;
    } cases[] = {
        // A double literal does not convert to nfloat implicitly.
        {"doubleIntoNfloat", "var context = UIGraphics.GetCurrentContext();\nnfloat width = 0.5;\n", 2, "CS0266"},
        {"unknownMember", "var color = UIColor.Red;\n\ncolor.SetFil();\n", 3, "CS1061"},
        {"undeclaredStyleClassMember", "public static void DrawCanvas1()\n{\n    myStyle.DrawOther();\n}\n", 3,
         "CS0117"},
    };
    Batch batch{QStringLiteral("known"), {}};
    for (const auto& c : cases) {
        Unit unit;
        unit.name = QString::fromLatin1(c.name);
        unit.text = QString::fromLatin1(c.text);
        // The first letter tells the two forms apart: "public" opens a method, which needs a style
        // class around it, while "var" opens bare statements. A new case has to keep to this.
        unit.styleClass = c.text[0] == 'p' ? QStringLiteral("myStyle") : QString();
        batch.units.push_back(unit);
    }
    // A sound unit beside them is not blamed.
    Unit sound;
    sound.name = QStringLiteral("sound");
    sound.text = QStringLiteral("var frame = new CGRect(0, 0, 240.0f, 120.0f);\nvar x = NMath.Floor(frame.GetMinX() + 0.5f);\n");
    batch.units.push_back(sound);

    const Diagnostics found = checkCSharp({batch});
    for (const auto& c : cases) {
        // Unit, line and code must all match in one diagnostic. Further diagnostics for a faulty
        // unit do no harm; only the sound unit must have none.
        const auto hit = std::find_if(found.begin(), found.end(), [&](const Diagnostic& d) {
            return d.unit == QLatin1String(c.name) && d.line == c.line && d.message.contains(QLatin1String(c.message));
        });
        EXPECT_NE(hit, found.end()) << c.name << " not reported at line " << c.line << "; found:\n"
                                    << describe(found).toStdString();
    }
    for (const Diagnostic& d : found)
        EXPECT_NE(d.unit, QStringLiteral("sound")) << d.toString().toStdString();
}

} // namespace

// Runs methods whose saves, layers or calls go wrong in known ways, beside two sound ones, and
// checks which are reported. The faults appear only at run time, so all of them have to compile
// first.
TEST(CSharpCodeCheckReports, RunFaultsByUnitAndFrame)
{
    const QString missing = csharpRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    // Wraps a body in the header of a resizing drawing method, so that the run can hand it
    // different target frames, and declares the context that the bodies use.
    const auto method = [](const char* body) {
        return QStringLiteral("public static void DrawCanvas1(CGRect targetFrame, ResizingBehavior resizing)\n{\n"
                              "    var context = UIGraphics.GetCurrentContext();\n%1}\n")
            .arg(QString::fromLatin1(body));
    };
    // The quoted letters list what is open, outermost first: S for a save, L for a layer. In
    // layerLeftOpen the restore comes while 'SL' is open, so it would close the save before the
    // layer. sizeDependent saves only when the frame is wider than 300, so its fault must name the
    // 480x360 frame.
    const struct {
        const char* name;
        const char* body;
        const char* fault; // empty for a sound method
    } cases[] = {
        {"saveLeftOpen", "    context.SaveState();\n", "returns with 'S' open"},
        {"layerLeftOpen", "    context.SaveState();\n    context.BeginTransparencyLayer(null);\n    context.RestoreState();\n",
         "a restore with 'SL' open"},
        {"restoreWithoutSave", "    context.RestoreState();\n", "a restore with nothing open"},
        {"sizeDependent", "    if (targetFrame.Width > 300)\n        context.SaveState();\n", "480x360: returns with 'S' open"},
        {"throws", "    UIColor color = null;\n    color.SetFill();\n", "throws NullReferenceException"},
        {"sharedMember", "    Looksmith.Ink.SetFill();\n", ""},
        {"balanced",
         "    context.SaveState();\n    context.BeginTransparencyLayer();\n    context.EndTransparencyLayer();\n"
         "    context.RestoreState();\n",
         ""},
    };
    Batch batch{QStringLiteral("known"), {}};
    for (const auto& c : cases) {
        Unit unit;
        unit.name = QString::fromLatin1(c.name);
        unit.text = method(c.body);
        unit.styleClass = QStringLiteral("Looksmith");
        // Every unit gets the member, but only sharedMember uses it. That case passes only if the
        // run gives Ink a value: the declaration has no initialiser, and the throws case shows
        // that a call on null is reported.
        unit.styleClassDeclarations << QStringLiteral("public static UIColor Ink;");
        batch.units.push_back(unit);
    }
    // ASSERT ends the test here, since a unit that does not compile would make the results of the
    // run meaningless.
    ASSERT_TRUE(checkCSharp({batch}).empty());
    const Diagnostics found = runCSharp({batch});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool reported = std::any_of(found.begin(), found.end(), [&](const Diagnostic& d) {
            return d.unit == QLatin1String(c.name) && d.message.contains(QLatin1String(c.fault));
        });
        // A sound method must not be named in any diagnostic, whatever its message. That needs a
        // test of its own, as the message is not compared here.
        const bool blamed = std::any_of(found.begin(), found.end(),
                                        [&](const Diagnostic& d) { return d.unit == QLatin1String(c.name); });
        // The first character of an empty string is the terminating zero, so this is false for the
        // sound methods.
        if (*c.fault)
            EXPECT_TRUE(reported) << describe(found).toStdString();
        else
            EXPECT_FALSE(blamed) << describe(found).toStdString();
    }
}
