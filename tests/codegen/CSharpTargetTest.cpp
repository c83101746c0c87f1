// The iOS C# generator and its library-item visitors: every hook's text,
// float literals, rounding, declarations, the drawing-method header and
// frame, the resizing prologue, method calls, the registry entry, and the C#
// text of colours, gradients, shadows, fonts and images. Whether the code
// compiles is left to the check with the Mono compiler; API names are pinned
// here because the check's stand-ins cannot judge them all.

#include "CodegenTestSupport.h"
#include "codegen/DLCodeProceduralVariable.h"
#include "codegen/targets/DLCodeIOSMonoTouch.h"
#include "codegen/targets/DLCodeIOSMonoTouchVisitors.h"
#include "model/document/DLIdentifiers.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets a new document and builds its own generators with make(). Flags, requested
// declarations and registered names pile up on a generator as its methods are called, so a test
// that needs a clean state makes another generator instead of resetting the old one. Changes to
// the canvas and library, however, are seen by every generator made later in the same test.
class CSharpTarget : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        // front() needs a canvas to be there already, so the fixture relies on a new document
        // coming with one.
        canvas = document->allCanvases().front();
        // The identifier reaches the output with its first letter raised, so the expected method
        // names further down are DrawName and ImageOfName.
        canvas->setIdentifier(QStringLiteral("name"));
        // Width and height differ on purpose of the checks: the resizing text divides by 240.0f
        // and 120.0f, and equal values would hide a swap of the two.
        canvas->setWidth(240);
        canvas->setHeight(120);
        library = document->library();
    }
    // Versions are whole numbers with the minor digit last, so 82 is iOS 8.2 and the default 90 is
    // 9.0. The class name Looksmith given here is the prefix expected before shared members in the
    // tests below.
    std::shared_ptr<DLCodeIOSMonoTouch> make(qint64 iosVersion = 90)
    {
        return DLCodeIOSMonoTouch::codeForCanvas(canvas, {}, library, QStringLiteral("Looksmith"), iosVersion);
    }
    // generate() has to run before the resources are read. It works with whatever flags,
    // parameters and requests the generator holds at that moment, so tests must set these up
    // before calling this.
    static QString mainText(DLCodeProcedural& code)
    {
        code.generate();
        return code.resources().value(platform::Value(QStringLiteral("main.cs"))).toString();
    }
    // Finds the generator's handler for a library item and hands it back as its concrete type, so
    // that tests can call the methods of that item kind directly. Visitor cannot be deduced from
    // the arguments and must be named at each call.
    template <class Visitor>
    static Visitor& visitor(DLCodeProcedural& code, const platform::Object& object)
    {
        // The cast gives null when the generator picks a handler of another kind for this object,
        // which is what the expectation checks.
        auto* v = dynamic_cast<Visitor*>(code.codeGenClassOfObject(object));
        EXPECT_NE(v, nullptr);
        return *v;
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};

// Runs each hook of the table against one generator and compares the C# text. The two checks after
// the loop depend on the rows having run, since they look at needs recorded on that same
// generator.
TEST_F(CSharpTarget, EveryHook)
{
    auto code = make();
    const QString e = QStringLiteral("e");
    // The hooks are stored as callables and run in the loop, not while the table is built. The
    // name column is printed only with a failure, to tell which row it was.
    const struct {
        const char* name;
        std::function<QString()> hook;
        const char* expected;
    } cases[] = {
        {"point", [&] { return code->pointFromExpressionX("x", "y"); }, "new CGPoint(x, y)"},
        {"size", [&] { return code->sizeFromExpressionX("w", "h"); }, "new CGSize(w, h)"},
        {"rect", [&] { return code->rectFromExpressionsX("x", "y", "w", "h"); }, "new CGRect(x, y, w, h)"},
        {"zero-origin rect", [&] { return code->rectWithZeroOriginFromRectExpression(e); },
         "new CGRect(new CGPoint(), e.Size)"},
        {"bounds", [&] { return code->boundsFromExpression(e); }, "e.CGPath.PathBoundingBox"},
        {"width", [&] { return code->widthFromExpression(e); }, "e.Width"},
        {"height", [&] { return code->heightFromExpression(e); }, "e.Height"},
        {"minX", [&] { return code->minXFromExpression(e); }, "e.GetMinX()"},
        {"minY", [&] { return code->minYFromExpression(e); }, "e.GetMinY()"},
        {"maxX", [&] { return code->maxXFromExpression(e); }, "e.GetMaxX()"},
        {"maxY", [&] { return code->maxYFromExpression(e); }, "e.GetMaxY()"},
        {"midX", [&] { return code->midXFromExpression(e); }, "e.GetMidX()"},
        {"midY", [&] { return code->midYFromExpression(e); }, "e.GetMidY()"},
        {"rect x", [&] { return code->xRectAccessorFromExpression(e); }, "e.X"},
        {"rect y", [&] { return code->yRectAccessorFromExpression(e); }, "e.Y"},
        {"rect width", [&] { return code->widthRectAccessorFromExpression(e); }, "e.Width"},
        {"rect height", [&] { return code->heightRectAccessorFromExpression(e); }, "e.Height"},
        {"rect origin", [&] { return code->originRectAccessorFromExpression(e); }, "e.Location"},
        {"rect size", [&] { return code->sizeRectAccessorFromExpression(e); }, "e.Size"},
        {"length", [&] { return code->lengthStringAccessorFromExpression(e); }, "e.Length"},
        {"max", [&] { return code->maxFromExpression1("a", "b"); }, "NMath.Max(a, b)"},
        {"min", [&] { return code->minFromExpression1("a", "b"); }, "NMath.Min(a, b)"},
        {"floor", [&] { return code->floorFromExpression(e); }, "NMath.Floor(e)"},
        {"ceil", [&] { return code->ceilFromExpression(e); }, "NMath.Ceiling(e)"},
        {"string", [&] { return code->sanitizedStringExpressionForString("say \"{hi}\""); }, "\"say \\\"{hi}\\\"\""},
        {"true", [&] { return code->boolExpressionForBool(true); }, "true"},
        {"false", [&] { return code->boolExpressionForBool(false); }, "false"},
        {"comment", [&] { return code->commentWithContent("two\nlines"); }, "// two lines"},
        {"warning", [&] { return code->warningWithMessage("not\rhere"); }, "//WARNING: not here"},
        // The enumeration nested in the style class, named through it.
        {"stretch", [&] { return code->usageExpressionForResizingBehaviorStretch(); }, "Looksmith.ResizingBehavior.Stretch"},
        {"float type", [&] { return code->floatType(); }, "nfloat"},
        {"rect type", [&] { return code->rectType(); }, "CGRect"},
        {"point type", [&] { return code->pointType(); }, "CGPoint"},
        {"size type", [&] { return code->sizeType(); }, "CGSize"},
        {"string type", [&] { return code->stringType(); }, "string"},
        {"bool type", [&] { return code->boolType(); }, "bool"},
        {"color type", [&] { return code->colorType(); }, "UIColor"},
        {"gradient type", [&] { return code->gradientType(); }, "CGGradient"},
        {"shadow type", [&] { return code->shadowType(); }, "NSShadow"},
        {"image type", [&] { return code->imageType(); }, "UIImage"},
        {"font type", [&] { return code->fontType(); }, "UIFont"},
        {"save", [&] { return code->saveGraphicsState(); }, "context.SaveState();"},
        {"restore", [&] { return code->restoreGraphicsState(); }, "context.RestoreState();"},
        {"scale", [&] { return code->scaleContextByX("a", "b"); }, "context.ScaleCTM(a, b);"},
        {"translate", [&] { return code->translateContextByX("a", "b"); }, "context.TranslateCTM(a, b);"},
        {"draw image", [&] { return code->codeForDrawingImage("img", "r"); }, "context.DrawImage(r, img.CGImage);"},
        {"image width", [&] { return code->codeForWidthOfImage("img"); }, "img.Size.Width"},
        {"image height", [&] { return code->codeForHeightOfImage("img"); }, "img.Size.Height"},
        {"clip", [&] { return code->codeForPathAddClip("p"); }, "p.AddClip();"},
        {"color space", [&] { return code->declarationOfCGColorSpace(); },
         "var colorSpace = CGColorSpace.CreateDeviceRGB();"},
        {"context", [&] { return code->declarationOfCGContext(); }, "var context = UIGraphics.GetCurrentContext();"},
        {"user-space offset", [&] { return code->declarationOfUserSpaceOffset(); },
         "var userSpaceOffset = context.ConvertPointToUserSpace(new CGPoint(0, 0));"},
        {"retina", [&] { return code->declarationOfIsRetinaConstant(); },
         "var isRetina = UIScreen.MainScreen.Scale > 1;"},
        {"missing colour", [&] { return code->declarationOfMissingColor(); }, "var missingColor = UIColor.Red;"},
        {"missing gradient", [&] { return code->declarationOfMissingGradient(); },
         "var missingGradient = new CGGradient(colorSpace, new CGColor[] { UIColor.Black.CGColor, "
         "UIColor.Red.CGColor });"},
        {"missing shadow", [&] { return code->declarationOfMissingShadow(); },
         "var missingShadow = new NSShadow { ShadowColor = UIColor.Red, ShadowOffset = new CGSize(5.0f, 5.0f), "
         "ShadowBlurRadius = 10 };"},
        {"missing image", [&] { return code->declarationOfMissingImage(); },
         "var missingImage = UIImage.FromBundle(\"missingImage\");"},
        {"missing gradient clean-up", [&] { return code->cleanUpOfMissingGradient(); }, ""},
        {"missing shadow clean-up", [&] { return code->cleanUpOfMissingShadow(); }, ""},
        {"main resource", [&] { return code->mainResource(); }, "main.cs"},
        {"copied resource", [&] { return code->resourceForCopy(); }, "main.cs"},
    };
    // EXPECT_EQ does not stop the test, so one wrong hook still lets the remaining rows run.
    // Converting to std::string makes gtest compare contents and print readable text.
    for (const auto& c : cases)
        EXPECT_EQ(c.hook().toStdString(), c.expected) << c.name;
    // The graphics-state hooks and the user-space offset need the context;
    // the missing gradient needs the colour space.
    EXPECT_TRUE(code->needsCGContext());
    EXPECT_TRUE(code->needsCGColorSpace());
}

// The pretty forms round to their limit and then drop trailing zeros down to one: 1.256 becomes
// 1.26f, 2.5 stays 2.5f and 240 becomes 240.0f. The always forms and float5 keep the padding, so
// 0.5 becomes 0.50f. Each result ends in f, because a C# literal with a point and no suffix is a
// double and does not convert to float implicitly.
TEST_F(CSharpTarget, NumbersAreFloatLiterals)
{
    auto code = make();
    const struct {
        const char* name;
        std::function<QString()> format;
        const char* expected;
    } cases[] = {
        {"whole number", [&] { return code->prettyFloat2(240); }, "240.0f"},
        {"half", [&] { return code->prettyFloat2(2.5); }, "2.5f"},
        {"negative zero", [&] { return code->prettyFloat2(-0.0); }, "0.0f"},
        {"two decimals", [&] { return code->prettyFloat2(1.256); }, "1.26f"},
        {"one decimal", [&] { return code->prettyFloat1(3); }, "3.0f"},
        {"three decimals", [&] { return code->prettyFloat3(0.3333); }, "0.333f"},
        {"at least one zero", [&] { return code->prettyFloatWithAtLeastOneZeroAfterDot(3); }, "3.0f"},
        {"five decimals", [&] { return code->float5(1); }, "1.00000f"},
        {"always three decimals", [&] { return code->alwaysFloat3(1); }, "1.000f"},
        {"always two decimals", [&] { return code->alwaysFloat2(0.5); }, "0.50f"},
        {"full", [&] { return code->fullPrettyFloat(12); }, "12.0f"},
        {"full with fraction", [&] { return code->fullFloat(0.125); }, "0.125f"},
        // Never an exponent, which a C# float literal would need written
        // differently.
        {"tiny", [&] { return code->fullPrettyFloat(1e-7); }, "0.0f"},
        {"huge", [&] { return code->fullPrettyFloat(1e21); }, "1000000000000000000000.0f"},
        {"suffix only", [] { return DLCodeIOSMonoTouch::numberStringWithAppendedFloatSuffixIfNeeded("7"); }, "7.0f"},
    };
    // Two rows guard the edges of rounding: negative zero loses its sign, and 1e-7 is too small
    // for the digits kept and ends as 0.0f.
    for (const auto& c : cases)
        EXPECT_EQ(c.format().toStdString(), c.expected) << c.name;
}

// Rounding to the nearest whole number is written as a floor of e + 0.5 minus the given constant.
// When the constant is a number, the two are folded into a single shift with its sign in front.
TEST_F(CSharpTarget, RoundingThroughFloor)
{
    auto code = make();
    // 0.5 - 0.5 leaves no shift, so the term disappears instead of being written as + 0.0f.
    EXPECT_EQ(code->rounded("e", "0.5"), "NMath.Floor(e)");
    EXPECT_EQ(code->rounded("e", "1"), "NMath.Floor(e - 0.5f)");
    EXPECT_EQ(code->rounded("e", "0"), "NMath.Floor(e + 0.5f)");
    // Constants as this target writes them, and one that is no number:
    // every literal beside nfloat is a float.
    EXPECT_EQ(code->rounded("e", "0.0f"), "NMath.Floor(e + 0.5f)");
    // 0.5 - 2.25 is -1.75, hence the minus sign. The f suffix must be accepted when the constant
    // is read, or this would take the path for text that is no number.
    EXPECT_EQ(code->rounded("e", "2.25f"), "NMath.Floor(e - 1.75f)");
    // A name cannot be folded at generation time, so the subtraction stays in the C# text. The
    // parentheses keep a constant such as a + b together under the minus sign.
    EXPECT_EQ(code->rounded("e", "inset"), "NMath.Floor(e - (inset) + 0.5f)");
}

// The type passed in is normally replaced by var, and the name is recorded as taken as a side
// effect of building the declaration.
TEST_F(CSharpTarget, DeclarationsInferTheirType)
{
    auto code = make();
    EXPECT_EQ(code->declarationOfVariableWithIdentifier("frame", "CGRect", "new CGRect(0, 0, 1, 1)"),
              "var frame = new CGRect(0, 0, 1, 1);");
    // Here the false argument has the type spelled out, and the third argument follows the name
    // directly with no equals sign. Without an initial value var would have nothing to infer from.
    EXPECT_EQ(code->declarationOfVariableWithIdentifier("values", "nfloat", "[4]", "", false), "nfloat values[4];");
    EXPECT_EQ(code->declarationOfHelperVariableWithIdentifier("helper", "UIColor", "UIColor.Red"),
              "var helper = UIColor.Red;");
    EXPECT_TRUE(code->registeredIdentifiers().contains("frame"));
    // Helper names are kept in a set of their own. The next check makes sure that a helper does
    // not also land among the ordinary identifiers.
    EXPECT_TRUE(code->registeredHelperIdentifiers().contains("helper"));
    EXPECT_FALSE(code->registeredIdentifiers().contains("helper"));
}

// Which frame the code gets depends on two things: whether the generator is part of the style
// class, and whether it has parameters. Each block makes a new generator, so the settings of one
// case do not reach the next.
TEST_F(CSharpTarget, MethodHeadersAndFrame)
{
    // Being in the library is not enough to become a parameter: angle shows up in a header only
    // where setParameters() passes it.
    auto angle = library->addVariableWithName(QStringLiteral("angle"), DLVariable::KindNumber);
    {
        auto code = make();
        code->setIsPartOfLooksmith(true);
        EXPECT_EQ(code->drawingMethodHeaderWithPrefix("DrawName", "void", true, "", false),
                  "public static void DrawName()");
        // From here on the target frame and resizing behavior come ahead of the variables in the
        // drawing method. The flag stays set for the full text generated at the end of this block.
        code->setShouldGenerateResizingMethod(true);
        code->setParameters({angle});
        EXPECT_EQ(code->drawingMethodHeaderWithPrefix("DrawName", "void", true, "", false),
                  "public static void DrawName(CGRect targetFrame, ResizingBehavior resizing, nfloat angle)");
        EXPECT_TRUE(code->needsResizingInfrastructure());
        // An image method takes no target frame.
        EXPECT_EQ(code->drawingMethodHeaderWithPrefix("ImageOfName", "UIImage", true, "", true),
                  "public static UIImage ImageOfName(nfloat angle)");
        // The full text is built from the same settings as the headers checked above, so its first
        // line must match the header with the target frame, not the image method's.
        const QString text = mainText(*code);
        EXPECT_TRUE(text.startsWith(
            "public static void DrawName(CGRect targetFrame, ResizingBehavior resizing, nfloat angle)\n{\n"))
            << text.toStdString();
        // The closing restore belongs to the save in the resizing prologue and sits inside the
        // braces, indented by four spaces.
        EXPECT_TRUE(text.endsWith("    context.RestoreState();\n}\n")) << text.toStdString();
    }
    {
        // Outside a style class and without parameters: bare statements.
        auto code = make();
        // The request is what puts the declaration into the output; without it there would be
        // nothing to look for below.
        code->requestMissingColor();
        const QString text = mainText(*code);
        // The absence of any opening brace shows that no method was wrapped around the statements.
        EXPECT_FALSE(text.contains('{')) << text.toStdString();
        EXPECT_TRUE(text.contains("\nvar missingColor = UIColor.Red;\n")) << text.toStdString();
    }
    {
        // The missing gradient alone brings the colour space it is built in,
        // declared ahead of it.
        auto code = make();
        code->requestMissingGradient();
        const QString text = mainText(*code);
        const auto space = text.indexOf("var colorSpace = CGColorSpace.CreateDeviceRGB();");
        // indexOf gives -1 for missing text, and -1 would pass the order check below, so the
        // presence of the colour space is checked first. A missing gradient needs no check of its
        // own: its -1 makes the comparison fail.
        EXPECT_GE(space, 0) << text.toStdString();
        EXPECT_LT(space, text.indexOf("var missingGradient")) << text.toStdString();
    }
    {
        // Outside a style class with a parameter: a private method.
        auto code = make();
        // Bare statements have no way to receive a value, so a single parameter is enough to bring
        // in a method header.
        code->setParameters({angle});
        const QString text = mainText(*code);
        EXPECT_TRUE(text.startsWith("private void DrawName(nfloat angle)\n{\n")) << text.toStdString();
    }
}

// The prologue maps the canvas onto the frame that ResizingBehaviorApply works out at run time.
// For a resized frame 480 wide and 120 high, the scale is 480 / 240 = 2 across and 120 / 120 = 1
// down.
TEST_F(CSharpTarget, ResizingPrologue)
{
    auto code = make();
    code->setIsPartOfLooksmith(true);
    code->setShouldGenerateResizingMethod(true);
    // The order matters: the save comes first so that the suffix can undo everything, and the
    // translation comes before the scale so that the frame's origin is not itself scaled.
    const QString prologue = QStringLiteral(
        "//// Resize to Target Frame\n"
        "context.SaveState();\n"
        "var resizedFrame = ResizingBehaviorApply(resizing, new CGRect(0, 0, 240.0f, 120.0f), targetFrame);\n"
        "context.TranslateCTM(resizedFrame.X, resizedFrame.Y);\n"
        "context.ScaleCTM(resizedFrame.Width / 240.0f, resizedFrame.Height / 120.0f);");
    EXPECT_EQ(code->resizingPrefix(), prologue);
    // The shadow scale only when a shadow needs it.
    code->setNeedsResizingScale(true);
    // The two axes may scale differently, but a blur has just one radius, so the smaller ratio is
    // used. A frame of 480 by 120 gives Min(2, 1) = 1.
    EXPECT_EQ(code->resizingPrefix(),
              prologue + "\nvar resizedShadowScale = NMath.Min(resizedFrame.Width / 240.0f, resizedFrame.Height / 120.0f);");
    EXPECT_EQ(code->resizingSuffix(), "context.RestoreState();");
    // With resizing off both ends must be empty together, as a lone save or restore would
    // unbalance the graphics state. The shadow scale is still switched on here and must not bring
    // text back by itself.
    code->setShouldGenerateResizingMethod(false);
    EXPECT_EQ(code->resizingPrefix(), "");
    EXPECT_EQ(code->resizingSuffix(), "");
}

// Calls are written with positional arguments: the parameter names are passed in but do not appear
// in the C# text. The method name gets a capital first letter.
TEST_F(CSharpTarget, CallsOfOtherDrawingMethods)
{
    auto code = make();
    // An empty target gives a plain call with no class name and no dot.
    EXPECT_EQ(code->codeForCallingMethodOnTarget("", "drawOther", {}, {}), "DrawOther();\n");
    EXPECT_EQ(code->codeForCallingMethodOnTarget("Looksmith", "drawOther", {"frame", "resizing"}, {"a", "b"}),
              "Looksmith.DrawOther(a, b);\n");
    // The name is registered in the form written to the C# text, not in the lower-case form that
    // was passed in.
    EXPECT_TRUE(code->registeredIdentifiers().contains("DrawOther"));
    // Fewer expressions than names: only the pairs that exist are written.
    testsupport::ExpectSoftAssertions expected;
    // The capture must be in place before the call, since it is the call that logs the mismatch.
    // The comparison below allows exactly one logged line.
    testsupport::LogCapture log;
    EXPECT_EQ(code->codeForCallingMethodOnTarget("Looksmith", "drawOther", {"frame", "resizing"}, {"a"}),
              "Looksmith.DrawOther(a);\n");
    EXPECT_EQ(log.lines, QStringList{"ASSERT FAILED: Parameter names should have matching number of parameter "
                                     "expressions"});
}

// Goes through the general factory instead of make(), to check that the target constant selects
// the C# generator and that the version and class name reach it.
TEST_F(CSharpTarget, FactoryAndSuffixes)
{
    const auto code = DLCode::codeForCanvas(canvas, {}, library, DLDocument::TargetIOSMonoTouch, 0, 82, 0, 0, 0,
                                            QStringLiteral("Looksmith"));
    const auto csharp = std::dynamic_pointer_cast<DLCodeIOSMonoTouch>(code);
    // A fatal check, because the lines below use the pointer and a null one would crash the test
    // program.
    ASSERT_NE(csharp, nullptr);
    EXPECT_EQ(csharp->iosVersion(), 82);
    EXPECT_EQ(csharp->looksmithIdentifier(), "Looksmith");
    // These endings belong to names the generator builds from an item's identifier, such as
    // toneRGBA or glowColors. If one were not reserved, a user's item could take the same name and
    // clash in the C# code.
    const QSet<QString> suffixes = DLCodeIOSMonoTouch::allIdentifierSuffixes();
    for (const char* suffix : {"Targets", "RGBA", "HSBA", "Colors", "Locations", "Path", "Rect", "FontAttributes"})
        EXPECT_TRUE(suffixes.contains(QLatin1String(suffix))) << suffix;
    // The document reserves every name the C# code derives from an identifier.
    for (const QString& suffix : suffixes)
        EXPECT_TRUE(DLIdentifiers::allIdentifierSuffixes().contains(suffix)) << suffix.toStdString();
    EXPECT_EQ(DLCodeIOSMonoTouch::typeExpressionForVariableType(2), "nfloat");
    EXPECT_EQ(DLCodeIOSMonoTouch::typeExpressionForVariableType(11), "CGSize");
    // A type number without a C# counterpart gives marker text. Its leading exclamation mark is
    // not valid in a type name, so it cannot slip through as working C#.
    EXPECT_EQ(DLCodeIOSMonoTouch::typeExpressionForVariableType(1), "!typeExpressionMonoTouchCodeGenError!");
}

// ---------------------------------------------------------------- library items

TEST_F(CSharpTarget, ColorsByUsageAndDerivation)
{
    auto code = make();
    auto base = library->addColorWithName(QStringLiteral("tone"), platform::Color::colorWithRed(0.8, 0.4, 0.2));
    auto& colors = visitor<DLCodeProcedural_Color>(*code, *base);
    EXPECT_EQ(colors.usageExpressionOfColor(base, nullptr, *code), "tone");
    EXPECT_EQ(colors.expressionOfColor(base, *code), "UIColor.FromRGBA(0.800f, 0.400f, 0.200f, 1.000f)");
    // A system colour is written as the UIColor property itself and needs no declaration.
    EXPECT_EQ(colors.usageExpressionOfColor(library->systemColorWithName("redColor"), nullptr, *code), "UIColor.Red");

    // Makes a black colour, turns it into one derived from base and returns its creating
    // expression. The call also records on the generator which component arrays of the parent the
    // expression reads.
    const auto derived = [&](const char* name, int operation, double amount) {
        auto color = library->addColorWithName(QLatin1String(name), platform::Color::colorWithWhite(0));
        color->setParentColor(base);
        color->setOperation(operation);
        color->setOperationAmount(amount);
        return colors.expressionOfColor(color, *code);
    };
    EXPECT_EQ(derived("faint", 2, 0.4), "tone.ColorWithAlpha(0.4f)");
    // ColorWithAlpha works on the parent directly and reads no array, so nothing has been
    // requested yet. This has to be checked before the next calls, which do add requests.
    EXPECT_EQ(code->colorDeclarationRequests().value(base->key()), 0);
    // Blending towards opaque black by 0.2 keeps 1 - 0.2 = 0.8 of each component. Black adds
    // nothing to red, green and blue, but its alpha of 1 adds 0.2 to the last.
    EXPECT_EQ(derived("darker", 1, 0.2),
              "UIColor.FromRGBA((toneRGBA[0] * 0.8f), (toneRGBA[1] * 0.8f), (toneRGBA[2] * 0.8f), "
              "(toneRGBA[3] * 0.8f + 0.2f))");
    // Opaque white has 1 in all four components, so with an amount of 0.25 each becomes 0.75 of
    // the parent plus 0.25.
    EXPECT_EQ(derived("lighter", 0, 0.25),
              "UIColor.FromRGBA((toneRGBA[0] * 0.75f + 0.25f), (toneRGBA[1] * 0.75f + 0.25f), "
              "(toneRGBA[2] * 0.75f + 0.25f), (toneRGBA[3] * 0.75f + 0.25f))");
    // The three HSBA operations replace one component by the amount and copy the others from the
    // parent: saturation here, then hue, then brightness.
    EXPECT_EQ(derived("duller", 3, 0.5), "UIColor.FromHSBA(toneHSBA[0], 0.5f, toneHSBA[2], toneHSBA[3])");
    EXPECT_EQ(derived("turned", 4, 0.5), "UIColor.FromHSBA(0.5f, toneHSBA[1], toneHSBA[2], toneHSBA[3])");
    EXPECT_EQ(derived("brighter", 5, 0.9), "UIColor.FromHSBA(toneHSBA[0], toneHSBA[1], 0.9f, toneHSBA[3])");
    // This operation falls back to the parent itself, and the amount of 0.5 is ignored.
    EXPECT_EQ(derived("same", 6, 0.5), "tone");

    // The parent declares the arrays its derived colours read.
    const qint64 bits = code->colorDeclarationRequests().value(base->key());
    // Both arrays appear because the calls above asked for both kinds. Each array is allocated
    // before the Get call that fills it through out parameters, and the colour is declared before
    // either, since they read from it.
    EXPECT_EQ(colors.declarationOfColor(base, *code, bits),
              "var tone = UIColor.FromRGBA(0.800f, 0.400f, 0.200f, 1.000f);\n"
              "var toneRGBA = new nfloat[4];\n"
              "tone.GetRGBA(out toneRGBA[0], out toneRGBA[1], out toneRGBA[2], out toneRGBA[3]);\n\n"
              "var toneHSBA = new nfloat[4];\n"
              "tone.GetHSBA(out toneHSBA[0], out toneHSBA[1], out toneHSBA[2], out toneHSBA[3]);\n\n");

    // A colour of the style class is its member; its cache assigns it.
    base->setUsage(DLLibraryItem::UsageStyleClass);
    EXPECT_EQ(colors.usageExpressionOfColor(base, nullptr, *code), "Looksmith.Tone");
    // Drawing code must not declare a shared colour again, as a local would stand beside the class
    // member.
    EXPECT_EQ(colors.declarationOfColor(base, *code, 0), "");
    // With this flag the same method writes the member's assignment instead, without var, which
    // would create a local in place of setting the member. The flag stays on for the rest of the
    // test.
    code->setIsGeneratingLooksmithCache(true);
    EXPECT_EQ(colors.declarationOfColor(base, *code, 0), "Tone = UIColor.FromRGBA(0.800f, 0.400f, 0.200f, 1.000f);\n");
    EXPECT_EQ(colors.setFillOfColor(base, nullptr, *code), "Looksmith.Tone.SetFill();\n");

    // The mid colour of a gradient, by the style class's helper, which the
    // canvas's own code outside the class names through the class.
    auto other = library->addColorWithName(QStringLiteral("other"), platform::Color::colorWithWhite(1));
    EXPECT_EQ(colors.usageExpressionOfColorBlendedWithFraction(other, 0.5, library->systemColorWithName("redColor"),
                                                               *code),
              "Looksmith.BlendedColor(other, 0.5f, UIColor.Red)");
    code->setIsPartOfLooksmith(true);
    EXPECT_EQ(colors.usageExpressionOfColorBlendedWithFraction(other, 0.5, library->systemColorWithName("redColor"),
                                                               *code),
              "BlendedColor(other, 0.5f, UIColor.Red)");
    code->setIsPartOfLooksmith(false);
    // The need for the blending helper was recorded by the two usage expressions above, so this
    // check only makes sense after them.
    EXPECT_TRUE(code->needsColorBlendCategory());
}

// A shared colour is named as the style class's member: its identifier (ASCII
// letters, digits and underscores, accents dropped) with the first letter
// capitalised; a name with none of these has an empty identifier.
TEST_F(CSharpTarget, StyleClassMembersCapitaliseTheFirstCharacter)
{
    auto code = make();
    // Names outside ASCII are given as UTF-8 bytes. A hex escape swallows every hex digit that
    // follows it, so the character straight after one must not be a digit or a letter from a to f.
    // The row with 9 shows that a leading digit gets an underscore, since a C# identifier cannot
    // start with a digit.
    const struct {
        const char* name;
        const char* member;
    } cases[] = {
        {"tone", "Looksmith.Tone"},       {"a", "Looksmith.A"},
        {"zebra stripe", "Looksmith.ZebraStripe"}, {"Upper", "Looksmith.Upper"},
        {"9 lives", "Looksmith._9Lives"}, {"\xc3\xa9lan vital", "Looksmith.ElanVital"},
        // A name without an ASCII letter or digit has an empty identifier.
        {"\xe2\x98\x85", "Looksmith."},
    };
    for (const auto& c : cases) {
        // The bytes have to be decoded as UTF-8; read as Latin-1, an accented letter would turn
        // into two characters and give another identifier.
        auto color = library->addColorWithName(QString::fromUtf8(c.name), platform::Color::colorWithWhite(0.5));
        // Adding gives a name without an identifier a default one; a name set
        // afterwards is kept as it is.
        color->setName(QString::fromUtf8(c.name));
        color->setUsage(DLLibraryItem::UsageStyleClass);
        auto& colors = visitor<DLCodeProcedural_Color>(*code, *color);
        EXPECT_EQ(colors.usageExpressionOfColor(color, nullptr, *code), QString::fromLatin1(c.member)) << c.name;
    }
}

// A gradient takes three statements: the colours, the locations and then the gradient that reads
// both arrays. It also needs the colour space variable, which is declared elsewhere in the drawing
// code.
TEST_F(CSharpTarget, GradientDeclarationsInOrder)
{
    auto code = make();
    auto red = library->systemColorWithName("redColor");
    auto blue = library->addColorWithName(QStringLiteral("blue"), platform::Color::colorWithRed(0, 0, 1));
    auto glow = library->addGradientWithName(QStringLiteral("glow"), red, blue);
    auto& gradients = visitor<DLCodeProcedural_Gradient>(*code, *glow);
    EXPECT_EQ(gradients.usageExpressionOfGradient(glow, nullptr, *code), "glow");
    // Asking for the usage expression is what requests the declaration. The request is stored
    // under the item's raw pointer.
    EXPECT_TRUE(code->gradientDeclarationRequests().contains(glow.get()));
    EXPECT_EQ(gradients.declarationsOfGradient(glow, *code),
              "var glowColors = new CGColor[] { UIColor.Red.CGColor, blue.CGColor };\n"
              "var glowLocations = new nfloat[] { 0.0f, 1.0f };\n"
              "var glow = new CGGradient(colorSpace, glowColors, glowLocations);\n");
    EXPECT_TRUE(code->needsCGColorSpace());
    // The gradient is a managed object in C#, so there is no release call to write.
    EXPECT_EQ(gradients.cleanUpOfGradient(glow, *code), "");
    glow->setUsage(DLLibraryItem::UsageStyleClass);
    EXPECT_EQ(gradients.usageExpressionOfGradient(glow, nullptr, *code), "Looksmith.Glow");
    // Only the last statement changes for a shared gradient: it assigns the member without var.
    // Comparing just the end leaves the two array lines before it out of this check.
    EXPECT_TRUE(gradients.declarationsOfGradient(glow, *code)
                    .endsWith("Glow = new CGGradient(colorSpace, glowColors, glowLocations);\n"));
}

// Follows a shadow through its declaration forms, its use in drawing and its scaling under
// resizing. The flags set along the way stay on, so the later expectations depend on the earlier
// steps.
TEST_F(CSharpTarget, ShadowForms)
{
    auto code = make();
    auto c = library->addColorWithName(QStringLiteral("c"), platform::Color::colorWithRed(0, 0, 0));
    // The numbers are the x offset, y offset, blur radius and opacity, as the declaration below
    // shows: 3, 4, 5 and 1.
    auto drop = library->addShadowWithName(QStringLiteral("drop"), c, 3, 4, 5, 1);
    auto& shadows = visitor<DLCodeProcedural_Shadow>(*code, *drop);
    EXPECT_EQ(shadows.usageExpressionOfShadow(drop, nullptr, *code), "drop");
    // Opacity 1 keeps the colour; y is negated.
    EXPECT_EQ(shadows.declarationsOfShadow(drop, *code),
              "var drop = new NSShadow();\n"
              "drop.ShadowColor = c;\n"
              "drop.ShadowOffset = new CGSize(3.0f, -4.0f);\n"
              "drop.ShadowBlurRadius = 5.0f;\n");
    // An opacity below 1 is multiplied by the colour's own alpha, which is read at run time
    // because c is a variable in the C# code.
    drop->setOpacity(0.5);
    // Switches the declaration from separate assignments to a single object initialiser, and it
    // also applies to the glow shadow below.
    code->setNeedsShadowCategory(true);
    EXPECT_EQ(shadows.declarationsOfShadow(drop, *code),
              "var drop = new NSShadow { ShadowColor = c.ColorWithAlpha(c.CGColor.Alpha * 0.5f), "
              "ShadowOffset = new CGSize(3.0f, -4.0f), ShadowBlurRadius = 5.0f };\n");
    auto glow = library->addShadowWithName(QStringLiteral("glow"), library->systemColorWithName("redColor"), 0, 0, 2,
                                           0.25);
    glow->setUsage(DLLibraryItem::UsageStyleClass);
    EXPECT_EQ(shadows.usageExpressionOfShadow(glow, nullptr, *code), "Looksmith.Glow");
    // For the system colour the alpha is written as a plain literal. The y offset of 0 is negated
    // as well, and must come out as 0.0f without a minus sign.
    EXPECT_EQ(shadows.declarationsOfShadow(glow, *code),
              "Glow = new NSShadow { ShadowColor = UIColor.Red.ColorWithAlpha(0.25f), "
              "ShadowOffset = new CGSize(0.0f, 0.0f), ShadowBlurRadius = 2.0f };\n");

    // The prefix and suffix save and restore the state around the drawing, so a shadow set between
    // them does not carry over to whatever is drawn next.
    EXPECT_EQ(shadows.usagePrefixOfShadow(drop, *code), "context.SaveState();\n");
    EXPECT_EQ(shadows.usageSuffixOfShadow(drop, *code), "context.RestoreState();\n");
    EXPECT_EQ(shadows.setShadow(drop, nullptr, *code),
              "context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);\n");
    // Core Graphics does not apply the current transform to shadow offsets and blur, so resized
    // drawing has to scale them itself. With a scale of 2, the offset 3, -4 becomes 6, -8 and the
    // blur 5 becomes 10.
    code->setShouldGenerateResizingMethod(true);
    EXPECT_EQ(shadows.setShadow(drop, nullptr, *code),
              "context.SetShadow(\n"
              "    new CGSize(drop.ShadowOffset.Width * resizedShadowScale, drop.ShadowOffset.Height * "
              "resizedShadowScale),\n"
              "    drop.ShadowBlurRadius * resizedShadowScale,\n"
              "    drop.ShadowColor.CGColor);\n");
    EXPECT_EQ(shadows.cleanUpOfShadow(drop, *code), "");
}

// Checks the whole block of C# for an inner shadow, including the comment above it that carries
// the shape's name.
TEST_F(CSharpTarget, InnerShadowOfAShape)
{
    auto code = make();
    auto c = library->addColorWithName(QStringLiteral("c"), platform::Color::colorWithRed(0, 0, 0));
    auto drop = library->addShadowWithName(QStringLiteral("drop"), c, 1, 1, 2, 1);
    auto box = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    // A name with a line break must not end the comment.
    box->setName(QStringLiteral("box\nDrawOther();"));
    canvas->rootGroup()->addGraphic(box);
    auto& shadows = visitor<DLCodeProcedural_Shadow>(*code, *drop);
    // The path variable is named after the shape's identifier, so the expected text is built from
    // it and not from the raw name with its line break.
    const QString path = box->identifier() + "Path";
    // The shadow's alpha is set before the outer layer begins, so it applies once to the finished
    // result, while everything inside uses an opaque copy. With SourceOut the filled shape stays
    // only where its own shadow has not painted, which leaves the dark inner edge. Layers must end
    // in reverse order before the state is restored.
    EXPECT_EQ(shadows.usageOfShadowAsInnerShadowForGraphic(drop, nullptr, box, *code),
              "\n"
              "////// box DrawOther(); Inner Shadow\n"
              "context.SaveState();\n"
              "context.ClipToRect(" + path + ".Bounds);\n"
              "context.SetShadow(new CGSize(0, 0), 0);\n"
              "context.SetAlpha(drop.ShadowColor.CGColor.Alpha);\n"
              "context.BeginTransparencyLayer();\n"
              "{\n"
              "    var opaqueShadow = new CGColor(drop.ShadowColor.CGColor, 1.0f);\n"
              "    context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, opaqueShadow);\n"
              "    context.SetBlendMode(CGBlendMode.SourceOut);\n"
              "    context.BeginTransparencyLayer();\n"
              "\n"
              "    context.SetFillColor(opaqueShadow);\n"
              "    " + path + ".Fill();\n"
              "\n"
              "    context.EndTransparencyLayer();\n"
              "}\n"
              "context.EndTransparencyLayer();\n"
              "context.RestoreState();\n"
              "\n");
    // The block declares this local itself, so its name has to be registered as a helper.
    EXPECT_TRUE(code->registeredHelperIdentifiers().contains("opaqueShadow"));
}

// Each row gives a font, a size and an iOS version. Before 8.2 there is no call taking a weight,
// so thin falls back to the plain font and bold to the bold one, both with a warning; semibold
// gives that same bold call without one.
TEST_F(CSharpTarget, Fonts)
{
    const struct {
        const char* name;
        const char* systemName;  // empty: a named font
        quint64 system;
        qint64 iosVersion;
        double size;
        const char* expected;
        const char* warning;
    } cases[] = {
        {"thin before 8.2", "thinSystemFont", DLFont::IOS, 81, 20, "UIFont.SystemFontOfSize(20.0f)",
         "Thin system font is supported since iOS 8.2"},
        {"thin from 8.2", "thinSystemFont", DLFont::IOS, 82, 20, "UIFont.SystemFontOfSize(20.0f, UIFontWeight.Thin)",
         ""},
        {"bold before 8.2", "boldSystemFont", DLFont::IOS, 81, 20, "UIFont.BoldSystemFontOfSize(20.0f)",
         "Bold system font is supported since iOS 8.2, use Semibold for older versions"},
        {"semibold", "semiboldSystemFont", DLFont::IOS, 81, 20, "UIFont.BoldSystemFontOfSize(20.0f)", ""},
        {"italic", "italicSystemFont", DLFont::IOS, 90, 20, "UIFont.ItalicSystemFontOfSize(20.0f)", ""},
        {"label size", "systemFont", DLFont::IOS, 90, 17, "UIFont.SystemFontOfSize(UIFont.LabelFontSize)", ""},
        {"button size", "systemFont", DLFont::IOS, 90, 18, "UIFont.SystemFontOfSize(UIFont.ButtonFontSize)", ""},
        {"macOS font keeps its size", "systemFont", DLFont::MacOS, 90, 17, "UIFont.SystemFontOfSize(17.0f)", ""},
        {"named", "", DLFont::IOS, 90, 12, "UIFont.FromName(\"My \\\"Font\\\" {1}\", UIFont.SmallSystemFontSize)", ""},
    };
    for (const auto& c : cases) {
        // A new generator for each row, because the version is fixed when it is made and warnings
        // from an earlier row would spoil the count.
        auto code = make(c.iosVersion);
        const auto font = *c.systemName
            ? DLFont::systemFontWithName(QLatin1String(c.systemName), c.system)
            : DLFont::fontWithFamily("My", "Regular", "My \"Font\" {1}", c.system);
        auto& fonts = visitor<DLCodeProcedural_Font>(*code, *font);
        // The size arrives as formatted text, such as 17.0f, and is still recognised: 17, 18 and
        // 12 turn into the label, button and small system sizes. The macOS row shows that 17 stays
        // a number for a font of that system.
        EXPECT_EQ(fonts.usageExpressionForSizeExpression(code->prettyFloat2(c.size), *font, *code),
                  QString::fromUtf8(c.expected))
            << c.name;
        if (*c.warning) {
            // Fatal, because the next line reads the first warning and an empty list has none.
            ASSERT_EQ(code->warnings().size(), 1u) << c.name;
            EXPECT_EQ(code->warnings()[0]->message(), QLatin1String(c.warning)) << c.name;
        } else {
            EXPECT_TRUE(code->warnings().empty()) << c.name;
        }
    }
}

TEST_F(CSharpTarget, ImagesAndVariables)
{
    auto code = make();
    auto badge = library->addImageWithName(QStringLiteral("badge"));
    auto& images = visitor<DLCodeProcedural_Image>(*code, *badge);
    // The extension is taken from the image itself, so the expectation follows whatever a new
    // image has by default.
    EXPECT_EQ(images.declarationOfImage(badge, *code),
              "var badge = UIImage.FromBundle(\"badge." + badge->extension() + "\");\n");
    EXPECT_EQ(images.usageExpressionOfImage(badge, nullptr, *code), "badge");
    badge->setUsage(DLLibraryItem::UsageStyleClass);
    EXPECT_EQ(images.usageExpressionOfImage(badge, nullptr, *code), "Looksmith.Badge");

    auto level = library->addVariableWithName(QStringLiteral("level"), DLVariable::KindNumber);
    // The whole number 12 must be written as 12.0f: with var, a bare 12 would make the variable an
    // int and later divisions would drop their fractions.
    level->setDoubleValue(12);
    level->setUsage(DLLibraryItem::UsageLocal);
    auto& variables = visitor<DLCodeProcedural_Variable>(*code, *level);
    EXPECT_EQ(variables.localDeclarationOfVariable(*level, *code), "var level = 12.0f;\n");
    EXPECT_EQ(variables.expressionOfNodeConstant("PI", level.get(), *code), "NMath.PI");
    EXPECT_EQ(variables.expressionOfNodeConstant("MISSING_SHADOW", level.get(), *code), "missingShadow");
    // Using the constant in an expression also records that missingShadow must be declared;
    // otherwise the C# text would name an unknown variable.
    EXPECT_TRUE(code->needsMissingShadow());
    EXPECT_EQ(variables.moduloExpressionForLeft("a", "b", level.get()), "a % b");
    // The true argument asks for the negated comparison, hence != instead of ==.
    EXPECT_EQ(variables.equalityExpressionForLeft("a", "b", 3, true, level.get(), *code), "a != b");
}

} // namespace
