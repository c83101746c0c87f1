// The macOS and iOS Objective-C generators: every hook's text on both
// platforms, the requests hooks make, rounding with a constant, the options,
// the drawing-method header, the method around the statements, the resizing
// preamble, the registry entry and identifier suffixes. Compiling the
// generated Objective-C is left to a check with a real compiler.

#include "CodegenTestSupport.h"
#include "model/document/DLIdentifiers.h"
#include "codegen/targets/DLCodeIOSObjectiveC.h"
#include "codegen/targets/DLCodeOSXObjectiveC.h"
#include "codegen/targets/DLCodeObjectiveCVisitors.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXError.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Both generators of a test with a settable symbol-frame parameter. They keep
// the generators' class names, so their visitor families are found.
template <class Generator>
class WithSymbolFrame : public Generator {
public:
    // Answers with the field below, so a test can name any frame as the symbol frame without
    // setting up a symbol.
    QString symbolFrameParameterIdentifier() const override { return symbolFrame; }
    QString symbolFrame;
};
using OSX = WithSymbolFrame<DLCodeOSXObjectiveC>;
using IOS = WithSymbolFrame<DLCodeIOSObjectiveC>;

// Gives each test a new document with one named and sized canvas, and makes generators that share
// that canvas and library. A variable or colour a test adds is therefore visible to the generators
// it makes.
class ObjectiveCTargets : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before a document is requested from it.
        DocumentTest::SetUp();
        document = newDocument();
        // Relies on a new document already having at least one canvas; front() on an empty list
        // would be undefined.
        canvas = document->allCanvases().front();
        // The expected texts depend on these settings: the identifier reappears capitalised in
        // drawCanvas1, and the size appears as literal numbers in the resizing preamble. Width and
        // height differ, so a mix-up of the two would show.
        canvas->setIdentifier(QStringLiteral("canvas1"));
        canvas->setWidth(240);
        canvas->setHeight(120);
        library = document->library();
    }
    // The defaults stand for automatic reference counting and, on macOS, the first version that
    // uses the context property. The version goes to whichever platform the generator belongs to.
    template <class Generator>
    std::shared_ptr<Generator> make(qint64 memoryManagement = 1, qint64 version = 100,
                                    const QString& looksmith = QStringLiteral("Looksmith"))
    {
        auto code = std::make_shared<Generator>();
        code->initWithCanvas(canvas, {}, library, looksmith);
        code->setMemoryManagement(memoryManagement);
        // The choice is made at compile time and the branch not taken is not instantiated, so a
        // generator needs only the version setter of its own platform. The test is for a base
        // class because the tests pass the WithSymbolFrame wrappers.
        if constexpr (std::is_base_of_v<DLCodeOSXObjectiveC, Generator>)
            code->setOsxVersion(version);
        else
            code->setIosVersion(version);
        return code;
    }
    std::shared_ptr<DLVariable> variable(const QString& name, int kind)
    {
        return library->addVariableWithName(name, kind);
    }
    // An expression variable holding the library colour "accent": a colour.
    std::shared_ptr<DLVariable> colorVariable(const QString& name)
    {
        // The colour is added only once, so a test may create several colour variables that all
        // refer to the same library item.
        if (!library->itemWithIdentifier(QStringLiteral("accent")))
            library->addColorWithName(QStringLiteral("accent"), platform::Color::colorWithRed(1, 0, 0));
        auto tint = variable(name, DLVariable::KindExpression);
        KXError error;
        // The cast gives null if the variable has some other kind of provider. The check below
        // tests the pointer first, so that case is reported as a failure and not dereferenced.
        auto* provider = dynamic_cast<DLValueProviderExpression*>(tint->valueProvider().get());
        EXPECT_TRUE(provider && provider->setExpression(QStringLiteral("accent"), {}, &error))
            << error.message().toStdString();
        // The type results from evaluating the expression, not from the kind passed in. The header
        // test depends on it to get NSColor* and UIColor* for this parameter.
        EXPECT_EQ(tint->type(), 5);
        return tint;
    }
    // The text exists only after generate() has run. It is then looked up under main.m, the name
    // that mainResource returns on both platforms.
    static QString mainText(DLCodeProcedural& code)
    {
        code.generate();
        return code.resources().value(platform::Value(QStringLiteral("main.m"))).toString();
    }

    // Keeps the document alive for the whole test alongside the canvas and library taken from it.
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};

using Hook = std::function<QString(DLCodeObjectiveC&)>;

// One hook call with the text expected from each generator. The hook is a std::function because
// many of the calls capture a local expression string, which a plain function pointer could not
// hold.
struct HookCase {
    const char* name;
    Hook hook;
    const char* osx;
    const char* ios;
};

TEST_F(ObjectiveCTargets, EveryHookOnBothPlatforms)
{
    const QString e = QStringLiteral("e");
    // Type texts for object pointers end in a space, such as "NSColor* ", so a name can follow
    // directly, while plain types such as CGFloat have none. In the comment case a carriage return
    // followed by a newline counts as one break and leaves a single space, because a second line
    // would fall outside the // comment.
    const HookCase cases[] = {
        {"point", [](auto& c) { return c.pointFromExpressionX("x", "y"); }, "NSMakePoint(x, y)", "CGPointMake(x, y)"},
        {"size", [](auto& c) { return c.sizeFromExpressionX("w", "h"); }, "NSMakeSize(w, h)", "CGSizeMake(w, h)"},
        {"rect", [](auto& c) { return c.rectFromExpressionsX("x", "y", "w", "h"); }, "NSMakeRect(x, y, w, h)",
         "CGRectMake(x, y, w, h)"},
        {"bounds", [&](auto& c) { return c.boundsFromExpression(e); }, "e.bounds", "CGPathGetPathBoundingBox(e.CGPath)"},
        {"width", [&](auto& c) { return c.widthFromExpression(e); }, "e.width", "e.width"},
        {"height", [&](auto& c) { return c.heightFromExpression(e); }, "e.height", "e.height"},
        {"minX", [&](auto& c) { return c.minXFromExpression(e); }, "NSMinX(e)", "CGRectGetMinX(e)"},
        {"minY", [&](auto& c) { return c.minYFromExpression(e); }, "NSMinY(e)", "CGRectGetMinY(e)"},
        {"maxX", [&](auto& c) { return c.maxXFromExpression(e); }, "NSMaxX(e)", "CGRectGetMaxX(e)"},
        {"maxY", [&](auto& c) { return c.maxYFromExpression(e); }, "NSMaxY(e)", "CGRectGetMaxY(e)"},
        {"midX", [&](auto& c) { return c.midXFromExpression(e); }, "NSMidX(e)", "CGRectGetMidX(e)"},
        {"midY", [&](auto& c) { return c.midYFromExpression(e); }, "NSMidY(e)", "CGRectGetMidY(e)"},
        {"max", [](auto& c) { return c.maxFromExpression1("a", "b"); }, "MAX(a, b)", "MAX(a, b)"},
        {"min", [](auto& c) { return c.minFromExpression1("a", "b"); }, "MIN(a, b)", "MIN(a, b)"},
        {"floor", [&](auto& c) { return c.floorFromExpression(e); }, "floor(e)", "floor(e)"},
        {"ceil", [&](auto& c) { return c.ceilFromExpression(e); }, "ceil(e)", "ceil(e)"},
        {"rect width", [&](auto& c) { return c.widthRectAccessorFromExpression(e); }, "e.size.width", "e.size.width"},
        {"rect height", [&](auto& c) { return c.heightRectAccessorFromExpression(e); }, "e.size.height",
         "e.size.height"},
        {"rect x", [&](auto& c) { return c.xRectAccessorFromExpression(e); }, "e.origin.x", "e.origin.x"},
        {"rect y", [&](auto& c) { return c.yRectAccessorFromExpression(e); }, "e.origin.y", "e.origin.y"},
        {"rect origin", [&](auto& c) { return c.originRectAccessorFromExpression(e); }, "e.origin", "e.origin"},
        {"rect size", [&](auto& c) { return c.sizeRectAccessorFromExpression(e); }, "e.size", "e.size"},
        {"length", [&](auto& c) { return c.lengthStringAccessorFromExpression(e); }, "e.length", "e.length"},
        {"zero-origin rect", [&](auto& c) { return c.rectWithZeroOriginFromRectExpression(e); },
         "NSMakeRect(0, 0, e.size.width, e.size.height)", "CGRectMake(0, 0, e.size.width, e.size.height)"},
        {"string", [](auto& c) { return c.sanitizedStringExpressionForString("say \"hi\""); }, "@\"say \\\"hi\\\"\"",
         "@\"say \\\"hi\\\"\""},
        {"yes", [](auto& c) { return c.boolExpressionForBool(true); }, "YES", "YES"},
        {"no", [](auto& c) { return c.boolExpressionForBool(false); }, "NO", "NO"},
        {"comment", [](auto& c) { return c.commentWithContent("two\nlines\r\nand\rmore"); }, "// two lines and more",
         "// two lines and more"},
        {"warning", [](auto& c) { return c.warningWithMessage("not\nhere"); }, "#warning not here",
         "#warning not here"},
        {"stretch", [](auto& c) { return c.usageExpressionForResizingBehaviorStretch(); },
         "LooksmithResizingBehaviorStretch", "LooksmithResizingBehaviorStretch"},
        {"float type", [](auto& c) { return c.floatType(); }, "CGFloat", "CGFloat"},
        {"rect type", [](auto& c) { return c.rectType(); }, "NSRect", "CGRect"},
        {"font type", [](auto& c) { return c.fontType(); }, "NSFont* ", "UIFont* "},
        {"string type", [](auto& c) { return c.stringType(); }, "NSString* ", "NSString* "},
        {"point type", [](auto& c) { return c.pointType(); }, "NSPoint", "CGPoint"},
        {"size type", [](auto& c) { return c.sizeType(); }, "NSSize", "CGSize"},
        {"bool type", [](auto& c) { return c.boolType(); }, "BOOL", "BOOL"},
        {"color type", [](auto& c) { return c.colorType(); }, "NSColor* ", "UIColor* "},
        {"gradient type", [](auto& c) { return c.gradientType(); }, "NSGradient* ", "CGGradientRef"},
        {"shadow type", [](auto& c) { return c.shadowType(); }, "NSShadow* ", "NSShadow* "},
        {"image type", [](auto& c) { return c.imageType(); }, "NSImage* ", "UIImage* "},
        {"affine transform", [](auto& c) { return c.declarationOfCGAffineTransform(); },
         "CGAffineTransform affineTransform = CGContextGetCTM(context);",
         "CGAffineTransform affineTransform = CGContextGetCTM(context);"},
        {"user-space offset", [](auto& c) { return c.declarationOfUserSpaceOffset(); },
         "NSPoint userSpaceOffset = CGContextConvertPointToUserSpace(context, NSZeroPoint);",
         "CGPoint userSpaceOffset = CGContextConvertPointToUserSpace(context, CGPointZero);"},
        {"missing colour", [](auto& c) { return c.declarationOfMissingColor(); },
         "NSColor* missingColor = NSColor.redColor;", "UIColor* missingColor = UIColor.redColor;"},
        {"missing shadow", [](auto& c) { return c.declarationOfMissingShadow(); },
         "NSShadow* missingShadow = [[NSShadow alloc] init];\n"
         "missingShadow.shadowColor = NSColor.redColor;\n"
         "missingShadow.shadowOffset = NSMakeSize(5, 5);\n"
         "missingShadow.shadowBlurRadius = 5;",
         "NSShadow* missingShadow = [NSShadow shadowWithColor: UIColor.redColor offset: CGSizeMake(5, 5) blurRadius: "
         "10];"},
        {"missing image", [](auto& c) { return c.declarationOfMissingImage(); },
         "NSImage* missingImage = [NSImage imageNamed: @\"missingImage\"];",
         "UIImage* missingImage = [UIImage imageNamed: @\"missingImage\"];"},
        {"retina", [](auto& c) { return c.declarationOfIsRetinaConstant(); },
         "BOOL isRetina = NSScreen.mainScreen.backingScaleFactor > 1;",
         "BOOL isRetina = UIScreen.mainScreen.scale > 1;"},
        {"missing shadow clean-up", [](auto& c) { return c.cleanUpOfMissingShadow(); }, "", ""},
        {"colour space", [](auto& c) { return c.declarationOfCGColorSpace(); }, "!CGColorSpaceDeclarationCodeGenError!",
         "CGColorSpaceRef colorSpace = CGColorSpaceCreateDeviceRGB();"},
        {"colour space clean-up", [](auto& c) { return c.CGColorSpaceCleanup(); }, "",
         "CGColorSpaceRelease(colorSpace);\n"},
        {"save", [](auto& c) { return c.saveGraphicsState(); }, "[NSGraphicsContext saveGraphicsState];",
         "CGContextSaveGState(context);"},
        {"restore", [](auto& c) { return c.restoreGraphicsState(); }, "[NSGraphicsContext restoreGraphicsState];",
         "CGContextRestoreGState(context);"},
        {"scale", [](auto& c) { return c.scaleContextByX("2", "3"); }, "CGContextScaleCTM(context, 2, 3);",
         "CGContextScaleCTM(context, 2, 3);"},
        {"translate", [](auto& c) { return c.translateContextByX("2", "3"); }, "CGContextTranslateCTM(context, 2, 3);",
         "CGContextTranslateCTM(context, 2, 3);"},
        {"draw image", [](auto& c) { return c.codeForDrawingImage("img", "r"); },
         "CGContextDrawImage(context, r, [img CGImageForProposedRect: NULL context: nil hints: nil]);",
         "CGContextDrawImage(context, r, img.CGImage);"},
        {"image width", [](auto& c) { return c.codeForWidthOfImage("img"); }, "img.size.width", "img.size.width"},
        {"image height", [](auto& c) { return c.codeForHeightOfImage("img"); }, "img.size.height", "img.size.height"},
        {"clip", [](auto& c) { return c.codeForPathAddClip("p"); }, "[p addClip];", "[p addClip];"},
        {"main resource", [](auto& c) { return c.mainResource(); }, "main.m", "main.m"},
        {"copied resource", [](auto& c) { return c.resourceForCopy(); }, "main.m", "main.m"},
    };
    // Each case gets new generators, because hooks can register identifiers and record requests.
    // What one hook leaves behind therefore cannot influence the next case.
    for (const HookCase& c : cases) {
        auto osx = make<OSX>();
        auto ios = make<IOS>();
        EXPECT_EQ(c.hook(*osx), QString::fromUtf8(c.osx)) << c.name;
        EXPECT_EQ(c.hook(*ios), QString::fromUtf8(c.ios)) << c.name;
    }

    // Declarations register their names as identifiers the code declares.
    auto ios = make<IOS>();
    // Called only for the side effect on the registered identifiers; the returned text is covered
    // by the table above.
    ios->declarationOfMissingGradient();
    ios->declarationOfIsRetinaConstant();
    EXPECT_TRUE(ios->registeredIdentifiers().contains(QStringLiteral("missingGradient")));
    EXPECT_TRUE(ios->registeredIdentifiers().contains(QStringLiteral("isRetina")));
    // Statements after the first carry the current indentation.
    auto osx = make<OSX>();
    osx->indent();
    // One level of indentation is four spaces. The check starts at the semicolon of the first
    // statement, so it covers the line break and the indentation that follows it.
    EXPECT_TRUE(osx->declarationOfMissingShadow().contains(QStringLiteral(";\n    missingShadow.shadowColor")));
}

// A hook whose text mentions the variable "context" has to request its declaration, or the
// generated method would use an undeclared name. The two platforms differ for save and restore:
// macOS sends a message to NSGraphicsContext, while iOS calls a function that takes the context.
TEST_F(ObjectiveCTargets, HooksThatUseTheContextRequestIt)
{
    const struct {
        const char* name;
        Hook hook;
        bool osx, ios;
    } cases[] = {
        {"affine transform", [](auto& c) { return c.declarationOfCGAffineTransform(); }, true, true},
        {"user-space offset", [](auto& c) { return c.declarationOfUserSpaceOffset(); }, true, true},
        {"save", [](auto& c) { return c.saveGraphicsState(); }, false, true},
        {"restore", [](auto& c) { return c.restoreGraphicsState(); }, false, true},
        {"scale", [](auto& c) { return c.scaleContextByX("1", "1"); }, true, true},
        {"translate", [](auto& c) { return c.translateContextByX("1", "1"); }, true, true},
        {"draw image", [](auto& c) { return c.codeForDrawingImage("i", "r"); }, true, true},
        {"clip", [](auto& c) { return c.codeForPathAddClip("p"); }, false, false},
        {"missing colour", [](auto& c) { return c.declarationOfMissingColor(); }, false, false},
    };
    // A request is remembered by the generator, so reusing one would let an earlier hook's request
    // hide a missing one in a later case.
    for (const auto& c : cases) {
        auto osx = make<OSX>();
        auto ios = make<IOS>();
        // Only the request matters here, so the returned text is dropped.
        c.hook(*osx);
        c.hook(*ios);
        EXPECT_EQ(osx->needsCGContext(), c.osx) << c.name;
        EXPECT_EQ(ios->needsCGContext(), c.ios) << c.name;
    }
    // Only the iOS missing shadow asks for the shadow convenience constructor.
    auto osx = make<OSX>();
    auto ios = make<IOS>();
    // The macOS text creates the shadow with alloc and init and then sets its properties. The iOS
    // text calls shadowWithColor: offset: blurRadius:, which has to be supplied by the generated
    // category.
    osx->declarationOfMissingShadow();
    ios->declarationOfMissingShadow();
    EXPECT_FALSE(osx->needsNSShadowCategory());
    EXPECT_TRUE(ios->needsNSShadowCategory());
}

// The constant is subtracted from the value and half is added before taking the floor. A numeric
// constant is folded together with that half into a single term at generation time.
TEST_F(ObjectiveCTargets, RoundingWithAConstantHalvesUp)
{
    // The folded term is 0.5 minus the constant. 2 gives -1.5 and so "e - 1.5", and 0.25 gives
    // +0.25. 0.5 leaves nothing, so the term is dropped; 0.5004 leaves -0.0004, which is too small
    // to be written and is dropped as well. A name cannot be folded and stays in parentheses,
    // which would keep a compound expression together under the minus sign.
    const struct {
        const char* constant;
        const char* expected;
    } cases[] = {
        {"0.5", "floor(e)"},       {"0", "floor(e + 0.5)"},    {"2", "floor(e - 1.5)"},
        {"0.25", "floor(e + 0.25)"}, {"0.5004", "floor(e)"}, {"1", "floor(e - 0.5)"},
        // Not a number: subtracted as written.
        {"inset", "floor(e - (inset) + 0.5)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(make<OSX>()->rounded(QStringLiteral("e"), QString::fromLatin1(c.constant)),
                  QString::fromLatin1(c.expected))
            << c.constant;
        EXPECT_EQ(make<IOS>()->rounded(QStringLiteral("e"), QString::fromLatin1(c.constant)),
                  QString::fromLatin1(c.expected))
            << c.constant;
    }
}

TEST_F(ObjectiveCTargets, OptionsChooseTheContextAndTheMemoryManagement)
{
    // The macOS context: the graphics port before 10.10, the property from 10.10.
    EXPECT_EQ(make<OSX>(1, 99)->declarationOfCGContext(),
              QStringLiteral("CGContextRef context = (CGContextRef)NSGraphicsContext.currentContext.graphicsPort;"));
    // 99 and 100 are neighbouring version numbers, so together they fix the exact point where the
    // text changes.
    EXPECT_EQ(make<OSX>(1, 100)->declarationOfCGContext(),
              QStringLiteral("CGContextRef context = NSGraphicsContext.currentContext.CGContext;"));
    EXPECT_EQ(make<IOS>(1, 90)->declarationOfCGContext(),
              QStringLiteral("CGContextRef context = UIGraphicsGetCurrentContext();"));

    // 1 is automatic reference counting; every other value, 2 too, is manual.
    const QString gradient = QStringLiteral(
        "CGGradientRef missingGradient = CGGradientCreateWithColors(NULL, (%1CFArrayRef)@[(id)UIColor.blackColor.CGColor, "
        "(id)UIColor.redColor.CGColor], NULL);");
    // Includes values on both sides of 1 and a negative one, so a comparison such as "at least 1"
    // or "not zero" in place of equality would fail.
    for (qint64 memoryManagement : {0, 1, 2, -1}) {
        const bool arc = memoryManagement == 1;
        auto osx = make<OSX>(memoryManagement);
        auto ios = make<IOS>(memoryManagement);
        // Only the macOS generator is indented, which is why its clean-up texts below start with
        // four spaces and the iOS one starts at the margin.
        osx->indent();
        EXPECT_EQ(osx->usesAutomaticReferenceCounting(), arc) << memoryManagement;
        EXPECT_EQ(ios->usesAutomaticReferenceCounting(), arc) << memoryManagement;
        // A clean-up text brings its own indentation and newline. When nothing has to be released
        // it is completely empty and so leaves no blank line in the method.
        EXPECT_EQ(osx->cleanUpOfMissingGradient(), arc ? QString() : QStringLiteral("    [missingGradient release];\n"))
            << memoryManagement;
        EXPECT_EQ(osx->cleanUpOfMissingShadow(), arc ? QString() : QStringLiteral("    [missingShadow release];\n"))
            << memoryManagement;
        // The declaration is the same under both kinds of memory management; only the release
        // differs. It also starts without indentation although the generator is indented, unlike
        // the clean-up lines.
        EXPECT_EQ(osx->declarationOfMissingGradient(),
                  QStringLiteral("NSGradient* missingGradient = [[NSGradient alloc] initWithStartingColor: "
                                 "NSColor.blackColor endingColor: NSColor.redColor];"));
        // Casting the array literal to a Core Foundation type requires __bridge under automatic
        // reference counting. The placeholder is filled with the keyword and its trailing space,
        // or with nothing, so no stray space remains in the manual case.
        EXPECT_EQ(ios->declarationOfMissingGradient(), gradient.arg(arc ? QStringLiteral("__bridge ") : QString()))
            << memoryManagement;
        // The Core Graphics gradient is released in every case.
        EXPECT_EQ(ios->cleanUpOfMissingGradient(), QStringLiteral("CGGradientRelease(missingGradient);\n"));
    }
}

// Both calls pass the same 90 and 110, and each generator has to pick out the one for its own
// platform. Because the numbers differ, exchanging the two arguments would be noticed.
TEST_F(ObjectiveCTargets, TheRegistryMakesBothGenerators)
{
    const auto osx = std::dynamic_pointer_cast<DLCodeOSXObjectiveC>(
        DLCode::codeForCanvas(canvas, {}, library, DLDocument::TargetOSXObjectiveC, 2, 90, 110, 40, 0, "Kit"));
    // The cast gives an empty pointer when the registry returns nothing or a generator of another
    // class. ASSERT ends the test there, before the pointer is used.
    ASSERT_TRUE(osx);
    EXPECT_EQ(osx->memoryManagement(), 2);
    EXPECT_EQ(osx->osxVersion(), 110);
    EXPECT_EQ(osx->looksmithIdentifier(), QStringLiteral("Kit"));
    const auto ios = std::dynamic_pointer_cast<DLCodeIOSObjectiveC>(
        DLCode::codeForCanvas(canvas, {}, library, DLDocument::TargetIOSObjectiveC, 1, 90, 110, 40, 0, "Kit"));
    ASSERT_TRUE(ios);
    EXPECT_EQ(ios->memoryManagement(), 1);
    EXPECT_EQ(ios->iosVersion(), 90);
    // Compares pointers: the generator works on the canvas it was given, not on a copy.
    EXPECT_EQ(osx->canvas(), canvas);
}

// The first parameter is joined to the method name with "With" and a capital letter, and later
// ones keep their own names as selector parts. So width and tint give drawCanvas1WithWidth: and
// then tint:. The resizing pair comes before the parameters, which moves label from the first
// place to a later one.
TEST_F(ObjectiveCTargets, MethodHeaders)
{
    const auto width = variable(QStringLiteral("width"), DLVariable::KindNumber);
    const auto tint = colorVariable(QStringLiteral("tint"));
    // Carries the same identifier that the header helper below assigns to symbolFrame. That match
    // is what makes it the symbol frame and not an ordinary rectangle parameter.
    const auto frame = addFrame(canvas, QStringLiteral("symbolFrame"));
    const auto label = variable(QStringLiteral("label"), DLVariable::KindText);
    const DLCodeProcedural::Parameters variables = {width, tint};

    // The three flags are initialised by position, in the order resizing, forImage, classMethod.
    // The type is the return type handed to the generator.
    struct Case {
        const char* name;
        DLCodeProcedural::Parameters parameters;
        bool resizing, forImage, classMethod;
        const char* type;
        const char* osx;
        const char* ios;
    };
    // The return type is used as the caller gives it, apart from white space at its end: "NSImage*
    // \n" and "NSImage* " both come out as (NSImage*). It is not translated per platform, so the
    // iOS expectations name NSImage too. In an image method the symbol frame turns into a size
    // parameter called imageSize and keeps its place in the list, giving WithSize: when first and
    // size: when later.
    const Case cases[] = {
        {"variables", variables, false, false, false, "void",
         "- (void)drawCanvas1WithWidth: (CGFloat)width tint: (NSColor*)tint",
         "- (void)drawCanvas1WithWidth: (CGFloat)width tint: (UIColor*)tint"},
        {"resizing alone", {}, true, false, false, "void",
         "- (void)drawCanvas1WithFrame: (NSRect)targetFrame resizing: (LooksmithResizingBehavior)resizing",
         "- (void)drawCanvas1WithFrame: (CGRect)targetFrame resizing: (LooksmithResizingBehavior)resizing"},
        {"resizing and a variable", {label}, true, false, true, "void",
         "+ (void)drawCanvas1WithFrame: (NSRect)targetFrame resizing: (LooksmithResizingBehavior)resizing label: "
         "(NSString*)label",
         "+ (void)drawCanvas1WithFrame: (CGRect)targetFrame resizing: (LooksmithResizingBehavior)resizing label: "
         "(NSString*)label"},
        {"nothing", {}, false, false, true, "void", "+ (void)drawCanvas1", "+ (void)drawCanvas1"},
        // An image method never takes the frame and resizing pair.
        {"image without parameters", {}, true, true, true, "NSImage* \n", "+ (NSImage*)drawCanvas1",
         "+ (NSImage*)drawCanvas1"},
        {"image, symbol frame first", {frame, width}, true, true, true, "NSImage* ",
         "+ (NSImage*)drawCanvas1WithSize: (NSSize)imageSize width: (CGFloat)width",
         "+ (NSImage*)drawCanvas1WithSize: (CGSize)imageSize width: (CGFloat)width"},
        {"image, symbol frame later", {width, frame}, false, true, true, "NSImage*",
         "+ (NSImage*)drawCanvas1WithWidth: (CGFloat)width size: (NSSize)imageSize",
         "+ (NSImage*)drawCanvas1WithWidth: (CGFloat)width size: (CGSize)imageSize"},
        // Outside an image method a frame parameter is a rectangle.
        {"frame parameter", {frame}, false, false, false, "void",
         "- (void)drawCanvas1WithSymbolFrame: (NSRect)symbolFrame",
         "- (void)drawCanvas1WithSymbolFrame: (CGRect)symbolFrame"},
    };
    // Takes the generator as auto& because the symbolFrame field belongs to the wrapper classes,
    // which have no common base that declares it. The settings are all made before the header is
    // requested, since the header is built from them.
    const auto header = [&](auto& code, const Case& c) {
        code.symbolFrame = QStringLiteral("symbolFrame");
        code.setParameters(c.parameters);
        code.setShouldGenerateResizingMethod(c.resizing);
        code.indent();
        // The empty string is the text placed after the header. A declaration passes a semicolon
        // there, as the call near the end of this test does.
        return code.drawingMethodHeaderWithPrefix(QStringLiteral("drawCanvas1"), QString::fromLatin1(c.type),
                                                  c.classMethod, QString(), c.forImage);
    };
    for (const Case& c : cases) {
        // One line at the current indentation.
        EXPECT_EQ(header(*make<OSX>(), c), QStringLiteral("    ") + QString::fromLatin1(c.osx) + '\n') << c.name;
        EXPECT_EQ(header(*make<IOS>(), c), QStringLiteral("    ") + QString::fromLatin1(c.ios) + '\n') << c.name;
    }

    // The header registers its selector parts and names; the resizing pair
    // asks for the style class's resizing support.
    auto code = make<OSX>();
    code->setShouldGenerateResizingMethod(true);
    code->setParameters({width});
    code->drawingMethodHeaderWithPrefix(QStringLiteral("drawCanvas1"), QStringLiteral("void"), false, QString(), false);
    // The method name and the first selector part are registered as one word,
    // drawCanvas1WithFrame, next to the names of the arguments. Registering them lets later names
    // in the generated code avoid them.
    for (const char* name : {"drawCanvas1WithFrame", "targetFrame", "resizing", "width"})
        EXPECT_TRUE(code->registeredIdentifiers().contains(QLatin1String(name))) << name;
    EXPECT_TRUE(code->registeredHelperIdentifiers().contains(QStringLiteral("resizing")));
    EXPECT_TRUE(code->needsResizingInfrastructure());

    // The style-class identifier stays as written in the resizing type.
    auto lower = make<IOS>(1, 90, QStringLiteral("myStyle"));
    lower->setParameters({});  // the canvas's root frame would otherwise be a parameter
    lower->setShouldGenerateResizingMethod(true);
    // The semicolon goes before the line break, so the result is a complete declaration line.
    // Unlike the table cases, this generator was not indented and the text starts at the margin.
    EXPECT_EQ(lower->drawingMethodHeaderWithPrefix(QStringLiteral("drawCanvas1"), QStringLiteral("void"), false,
                                                   QStringLiteral(";"), false)
                  .toStdString(),
              "- (void)drawCanvas1WithFrame: (CGRect)targetFrame resizing: (myStyleResizingBehavior)resizing;\n");
    // The behaviour constant has to use the same prefix as the parameter type above, or the
    // generated code would name two unrelated types.
    EXPECT_EQ(lower->usageExpressionForResizingBehaviorStretch(), QStringLiteral("myStyleResizingBehaviorStretch"));
}

// Runs once without and once with the shadow scale, which should add one declaration at the end
// and leave the rest of the preamble unchanged.
TEST_F(ObjectiveCTargets, TheResizingPreamble)
{
    for (bool scale : {false, true}) {
        auto code = make<OSX>(1, 100, QStringLiteral("myStyle"));
        // A method without resizing gets neither part, so the save and restore can only appear
        // together.
        EXPECT_TRUE(code->resizingPrefix().isEmpty());
        EXPECT_TRUE(code->resizingSuffix().isEmpty());
        code->setShouldGenerateResizingMethod(true);
        code->setNeedsResizingScale(scale);
        code->indent();
        // The graphics state is saved before the transform changes, so the suffix can undo both
        // changes. Translation comes before scaling, because otherwise the frame's origin would
        // itself be scaled. The scale is the resized size over the canvas size: a frame 480 wide
        // gives 480 / 240 = 2. The first line has no indentation, while those after it carry the
        // current one.
        QString expected = QStringLiteral(
            "//// Resize to Target Frame\n"
            "    [NSGraphicsContext saveGraphicsState];\n"
            "    NSRect resizedFrame = myStyleResizingBehaviorApply(resizing, NSMakeRect(0, 0, 240, 120), targetFrame);\n"
            "    CGContextTranslateCTM(context, resizedFrame.origin.x, resizedFrame.origin.y);\n"
            "    CGContextScaleCTM(context, resizedFrame.size.width / 240, resizedFrame.size.height / 120);");
        // A shadow's blur has one radius, so a single factor is needed even when the axes are
        // scaled differently. The smaller one is taken: a resized frame of 480 by 120 gives MIN(2,
        // 1) = 1.
        if (scale)
            expected += QStringLiteral("\n    CGFloat resizedShadowScale = MIN(resizedFrame.size.width / 240, "
                                       "resizedFrame.size.height / 120);");
        EXPECT_EQ(code->resizingPrefix(), expected) << scale;
        // Checked after the prefix has been produced, since it is building the translate and scale
        // lines that requests the context.
        EXPECT_TRUE(code->needsCGContext());
        // The flag doubles as the expected result: the name is registered only when its
        // declaration is written.
        EXPECT_EQ(code->registeredIdentifiers().contains(QStringLiteral("resizedShadowScale")), scale);
        EXPECT_EQ(code->resizingSuffix(), QStringLiteral("[NSGraphicsContext restoreGraphicsState];"));
    }
    auto ios = make<IOS>();
    ios->setShouldGenerateResizingMethod(true);
    // Checks only the line whose types and rectangle function differ on iOS. The iOS suffix below
    // restores through the context, matching the way iOS saves.
    EXPECT_TRUE(ios->resizingPrefix().contains(
        QStringLiteral("CGRect resizedFrame = LooksmithResizingBehaviorApply(resizing, CGRectMake(0, 0, 240, 120), "
                       "targetFrame);")));
    EXPECT_EQ(ios->resizingSuffix(), QStringLiteral("CGContextRestoreGState(context);"));
}

TEST_F(ObjectiveCTargets, TheMethodAroundTheStatements)
{
    // No parameters, no function variables, outside the style class: bare,
    // unindented statements.
    auto bare = make<OSX>();
    // Gives the generator something to write, since the canvas itself has had no shapes added.
    bare->requestMissingColor();
    EXPECT_TRUE(bare->areaPrefix().isEmpty());
    EXPECT_EQ(mainText(*bare), QStringLiteral("//// Color Declarations\nNSColor* missingColor = NSColor.redColor;\n"));

    // A parameter makes a method with its header, an indented body and "}".
    auto withParameter = make<IOS>();
    // One parameter is enough to turn the bare statements into a method. An angle is passed as a
    // CGFloat, like a number.
    withParameter->setParameters({variable(QStringLiteral("angle"), DLVariable::KindAngle)});
    withParameter->requestMissingColor();
    EXPECT_EQ(mainText(*withParameter), QStringLiteral("- (void)drawCanvas1WithAngle: (CGFloat)angle\n"
                                                       "{\n"
                                                       "    //// Color Declarations\n"
                                                       "    UIColor* missingColor = UIColor.redColor;\n"
                                                       "}\n"));

    // The style class's resizing method: a class method whose preamble asks
    // for the context it uses, so the general block is written for it.
    auto resizing = make<OSX>(0, 100);
    resizing->setIsPartOfLooksmith(true);
    resizing->setShouldGenerateResizingMethod(true);
    // The general block comes before the preamble in the text, but whether it is written depends
    // on the context request the preamble makes. The preamble therefore has to be built before
    // that decision is taken. If the order changed, the translate and scale lines would use an
    // undeclared context. The restore is the last statement, closing the save from the preamble.
    EXPECT_EQ(mainText(*resizing),
              QStringLiteral("+ (void)drawCanvas1WithFrame: (NSRect)targetFrame resizing: "
                             "(LooksmithResizingBehavior)resizing\n"
                             "{\n"
                             "    //// General Declarations\n"
                             "    CGContextRef context = NSGraphicsContext.currentContext.CGContext;\n"
                             "    //// Resize to Target Frame\n"
                             "    [NSGraphicsContext saveGraphicsState];\n"
                             "    NSRect resizedFrame = LooksmithResizingBehaviorApply(resizing, NSMakeRect(0, 0, 240, "
                             "120), targetFrame);\n"
                             "    CGContextTranslateCTM(context, resizedFrame.origin.x, resizedFrame.origin.y);\n"
                             "    CGContextScaleCTM(context, resizedFrame.size.width / 240, resizedFrame.size.height / "
                             "120);\n"
                             "    [NSGraphicsContext restoreGraphicsState];\n"
                             "}\n"));
}

// A generator finds the visitor for an object by the object's kind within its own family. These
// checks cover the choice of visitor, and then the answers a visitor inherits from the procedural
// one.
TEST_F(ObjectiveCTargets, VisitorsOfTheFamilies)
{
    auto osx = make<OSX>();
    auto ios = make<IOS>();
    const auto color = library->addColorWithName(QStringLiteral("fill"), platform::Color::colorWithRed(0, 1, 0));
    // The rectangle and the star are never added to the canvas; looking up a visitor needs only
    // the object itself.
    const auto rectangle = std::make_shared<DLRectangle>();
    const auto star = std::make_shared<DLStar>();
    const auto number = variable(QStringLiteral("count"), DLVariable::KindNumber);

    const auto visitorName = [](DLCodeProcedural& code, const platform::Object& object) {
        const DLCodeVisitor* visitor = code.codeGenClassOfObject(object);
        // A missing visitor becomes the text "none", so a failed lookup shows as a readable
        // difference and not as a null dereference.
        return visitor ? visitor->className() : QStringLiteral("none");
    };
    EXPECT_EQ(visitorName(*osx, *color), QStringLiteral("DLCodeOSXObjectiveC_Color"));
    EXPECT_EQ(visitorName(*ios, *rectangle), QStringLiteral("DLCodeIOSObjectiveC_Rectangle"));
    EXPECT_EQ(visitorName(*osx, *star), QStringLiteral("DLCodeOSXObjectiveC_Star"));
    EXPECT_EQ(visitorName(*osx, *canvas->rootGroup()), QStringLiteral("DLCodeOSXObjectiveC_Group"));

    // Unspecialised operations answer as the procedural visitor of the
    // object's kind; a rectangle's visitor is its rounded rectangle's.
    const auto suffixes = [&](DLCodeProcedural& code, const platform::Object& object) {
        // Uses the visitor without a null check, so it is only for objects whose kind has one. The
        // order of a QSet is not defined, hence the sorting before the names are joined into one
        // comparable text.
        const QSet<QString> set = code.codeGenClassOfObject(object)->allIdentifierSuffixes();
        QStringList list(set.begin(), set.end());
        list.sort();
        return list.join(QLatin1Char(' '));
    };
    EXPECT_EQ(suffixes(*ios, *rectangle), QStringLiteral("InnerRect Rect"));
    EXPECT_EQ(suffixes(*osx, *color), QStringLiteral("HSBA RGBA"));
    // A variable adds no suffixes to its name, so the joined text is empty.
    EXPECT_EQ(suffixes(*osx, *number), QString());
    // Type and usage expressions are asked of the variable visitor, so the general visitor pointer
    // is cast first. The generator is passed along as well, which is how a shared visitor can
    // answer with the platform's own CGFloat.
    auto* variableVisitor = dynamic_cast<DLCodeProcedural_Variable*>(ios->codeGenClassOfObject(*number));
    ASSERT_TRUE(variableVisitor);
    EXPECT_EQ(variableVisitor->typeExpressionOfType(number->type(), *ios), QStringLiteral("CGFloat"));
    EXPECT_EQ(variableVisitor->usageExpressionOfVariable(*number, *ios), QStringLiteral("count"));
}

// Both lists come from static functions, so no generator or canvas setup is involved.
TEST_F(ObjectiveCTargets, IdentifierSuffixesOfTheGenerators)
{
    const QSet<QString> osx = DLCodeOSXObjectiveC::allIdentifierSuffixes();
    const QSet<QString> ios = DLCodeIOSObjectiveC::allIdentifierSuffixes();
    // These are the suffixes both platforms must list. The check is for inclusion, so a generator
    // may add further ones without breaking it.
    for (const char* suffix : {"RGBA", "HSBA", "Colors", "Locations", "Offset", "BlurRadius", "WithOffset", "Rect",
                               "InnerRect", "Transform", "Path", "OpaqueTextShadow", "TextHeight", "TextRect",
                               "TextContent", "CornerRadius", "ShadowFontAttributes", "InnerShadowFontAttributes"}) {
        EXPECT_TRUE(osx.contains(QLatin1String(suffix))) << suffix;
        EXPECT_TRUE(ios.contains(QLatin1String(suffix))) << suffix;
    }
    // Targets appears in the iOS list alone, and this pair of checks keeps it from moving into a
    // list shared by both.
    EXPECT_FALSE(osx.contains(QStringLiteral("Targets")));
    EXPECT_TRUE(ios.contains(QStringLiteral("Targets")));

    // The reserved identifiers cover every suffix either generator appends:
    // a frame named like another graphic's text height cannot clash.
    const QStringList reserved = DLIdentifiers::allIdentifierSuffixes();
    // Goes through the union of both sets, so a suffix newly added to either generator fails here
    // until DLIdentifiers reserves it as well.
    for (const QString& suffix : osx + ios)
        EXPECT_TRUE(reserved.contains(suffix)) << suffix.toStdString();
    // Shows the effect on a single name: choosing "title" also reserves titleTextHeight, the
    // variable the generated code may declare for that text.
    EXPECT_TRUE(DLIdentifiers::allIdentifiersReservedByIdentifier(QStringLiteral("title"))
                    .contains(QStringLiteral("titleTextHeight")));
}

} // namespace
