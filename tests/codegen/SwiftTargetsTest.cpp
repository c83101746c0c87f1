// The macOS and iOS Swift generators: every hook's text on both platforms
// and in both Swift versions, Swift declarations, the requests hooks make,
// rounding through the fast-floor helper, the number formats, the
// drawing-method header with its defaults, the method around the
// statements, the method call, the registry entry, the Swift type names of
// the variable visitors and the identifier suffixes. Whether the generated
// Swift parses is left to the check with a real parser; API names are
// pinned here because a parser cannot judge them.

#include "CodegenTestSupport.h"
#include "model/document/DLIdentifiers.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "codegen/targets/DLCodeIOSSwift.h"
#include "codegen/targets/DLCodeOSXSwift.h"
#include "codegen/targets/DLCodeSwiftVisitors.h"
#include "model/graphics/DLStar.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Both generators of a test with a settable symbol-frame parameter. They keep
// the generators' class names, so their visitor families are found.
template <class Generator>
class SwiftWithSymbolFrame : public Generator {
public:
    // Answers the field below, so a test can choose the symbol frame without building a symbol for
    // it.
    QString symbolFrameParameterIdentifier() const override { return symbolFrame; }
    // Empty until a test sets it. MethodHeaders names its frame parameter here, which lets the
    // image method's header take its size from that frame.
    QString symbolFrame;
};
using SwiftOSX = SwiftWithSymbolFrame<DLCodeOSXSwift>;
using SwiftIOS = SwiftWithSymbolFrame<DLCodeIOSSwift>;

// Holds one canvas of 240 by 120 points and builds generators for it on request. Generators keep
// requests and registered names between calls, so the tests make a new one wherever earlier calls
// could colour a result.
class SwiftTargets : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        // The drawing method's name comes from this identifier: canvas1 gives the drawCanvas1 that
        // the expected texts contain.
        canvas->setIdentifier(QStringLiteral("canvas1"));
        // These sizes appear as numbers in the expected headers and in the resizing preamble, so
        // changing them means changing those texts as well.
        canvas->setWidth(240);
        canvas->setHeight(120);
        library = document->library();
    }
    // The default version 40 selects the Swift 4 spellings; pass a lower number for Swift 3. The
    // selection is empty, and the version is set after the canvas because it is a setting of its
    // own and not an argument of initWithCanvas.
    template <class Generator>
    std::shared_ptr<Generator> make(qint64 swiftVersion = 40, const QString& looksmith = QStringLiteral("Looksmith"))
    {
        auto code = std::make_shared<Generator>();
        code->initWithCanvas(canvas, {}, library, looksmith);
        code->setSwiftVersion(swiftVersion);
        return code;
    }
    // Generates first and then looks the text up under the resource name main.swift, so requests
    // and settings must be in place before the call.
    static QString mainText(DLCodeProcedural& code)
    {
        code.generate();
        return code.resources().value(platform::Value(QStringLiteral("main.swift"))).toString();
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};

using SwiftHook = std::function<QString(DLCodeSwift&)>;

// The hook takes the base DLCodeSwift, so one lambda serves both generators and the virtual call
// picks the platform. The two expected texts stand side by side to show where the platforms
// differ.
struct SwiftHookCase {
    const char* name;
    SwiftHook hook;
    const char* osx;
    const char* ios;
};

// Runs one table of hooks against both generators in Swift 4. Rows with two equal texts matter as
// much as the others: they pin that a hook is not platform-specific, such as the zero-origin
// rectangle, which is a CGRect on macOS too.
TEST_F(SwiftTargets, EveryHookOnBothPlatforms)
{
    const QString e = QStringLiteral("e");
    // Hooks get placeholder expressions such as e, x or img, so the expected text shows exactly
    // where an argument lands. The string row checks that inner quotes are escaped; the comment
    // and warning rows check that a line feed becomes a blank, since a second line would fall
    // outside the // comment. The macOS colour space row expects an error marker in place of a
    // declaration, and the clean-up rows expect empty text.
    const SwiftHookCase cases[] = {
        {"point", [](auto& c) { return c.pointFromExpressionX("x", "y"); }, "NSPoint(x: x, y: y)", "CGPoint(x: x, y: y)"},
        {"size", [](auto& c) { return c.sizeFromExpressionX("w", "h"); }, "NSSize(width: w, height: h)",
         "CGSize(width: w, height: h)"},
        {"rect", [](auto& c) { return c.rectFromExpressionsX("x", "y", "w", "h"); },
         "NSRect(x: x, y: y, width: w, height: h)", "CGRect(x: x, y: y, width: w, height: h)"},
        {"zero-origin rect", [&](auto& c) { return c.rectWithZeroOriginFromRectExpression(e); },
         "CGRect(origin: .zero, size: e.size)", "CGRect(origin: .zero, size: e.size)"},
        {"bounds", [&](auto& c) { return c.boundsFromExpression(e); }, "e.bounds", "e.cgPath.boundingBoxOfPath"},
        {"width", [&](auto& c) { return c.widthFromExpression(e); }, "e.width", "e.width"},
        {"height", [&](auto& c) { return c.heightFromExpression(e); }, "e.height", "e.height"},
        {"minX", [&](auto& c) { return c.minXFromExpression(e); }, "e.minX", "e.minX"},
        {"minY", [&](auto& c) { return c.minYFromExpression(e); }, "e.minY", "e.minY"},
        {"maxX", [&](auto& c) { return c.maxXFromExpression(e); }, "e.maxX", "e.maxX"},
        {"maxY", [&](auto& c) { return c.maxYFromExpression(e); }, "e.maxY", "e.maxY"},
        {"midX", [&](auto& c) { return c.midXFromExpression(e); }, "e.midX", "e.midX"},
        {"midY", [&](auto& c) { return c.midYFromExpression(e); }, "e.midY", "e.midY"},
        {"max", [](auto& c) { return c.maxFromExpression1("a", "b"); }, "max(a, b)", "max(a, b)"},
        {"min", [](auto& c) { return c.minFromExpression1("a", "b"); }, "min(a, b)", "min(a, b)"},
        {"floor", [&](auto& c) { return c.floorFromExpression(e); }, "floor(e)", "floor(e)"},
        {"ceil", [&](auto& c) { return c.ceilFromExpression(e); }, "ceil(e)", "ceil(e)"},
        {"rect width", [&](auto& c) { return c.widthRectAccessorFromExpression(e); }, "e.width", "e.width"},
        {"rect height", [&](auto& c) { return c.heightRectAccessorFromExpression(e); }, "e.height", "e.height"},
        {"rect x", [&](auto& c) { return c.xRectAccessorFromExpression(e); }, "e.minX", "e.minX"},
        {"rect y", [&](auto& c) { return c.yRectAccessorFromExpression(e); }, "e.minY", "e.minY"},
        {"rect origin", [&](auto& c) { return c.originRectAccessorFromExpression(e); }, "e.origin", "e.origin"},
        {"rect size", [&](auto& c) { return c.sizeRectAccessorFromExpression(e); }, "e.size", "e.size"},
        {"length", [&](auto& c) { return c.lengthStringAccessorFromExpression(e); }, "CGFloat(e.characters.count)",
         "CGFloat(e.characters.count)"},
        {"string", [](auto& c) { return c.sanitizedStringExpressionForString("say \"hi\""); }, "\"say \\\"hi\\\"\"",
         "\"say \\\"hi\\\"\""},
        {"true", [](auto& c) { return c.boolExpressionForBool(true); }, "true", "true"},
        {"false", [](auto& c) { return c.boolExpressionForBool(false); }, "false", "false"},
        {"comment", [](auto& c) { return c.commentWithContent("two\nlines"); }, "// two lines", "// two lines"},
        {"warning", [](auto& c) { return c.warningWithMessage("not\nhere"); }, "//WARNING: not here",
         "//WARNING: not here"},
        {"stretch", [](auto& c) { return c.usageExpressionForResizingBehaviorStretch(); }, ".stretch", ".stretch"},
        {"float type", [](auto& c) { return c.floatType(); }, "CGFloat", "CGFloat"},
        {"rect type", [](auto& c) { return c.rectType(); }, "NSRect", "CGRect"},
        {"font type", [](auto& c) { return c.fontType(); }, "NSFont", "UIFont"},
        {"string type", [](auto& c) { return c.stringType(); }, "String", "String"},
        {"point type", [](auto& c) { return c.pointType(); }, "NSPoint", "CGPoint"},
        {"size type", [](auto& c) { return c.sizeType(); }, "NSSize", "CGSize"},
        {"bool type", [](auto& c) { return c.boolType(); }, "Bool", "Bool"},
        {"color type", [](auto& c) { return c.colorType(); }, "NSColor", "UIColor"},
        {"gradient type", [](auto& c) { return c.gradientType(); }, "NSGradient", "CGGradient"},
        {"shadow type", [](auto& c) { return c.shadowType(); }, "NSShadow", "NSShadow"},
        {"image type", [](auto& c) { return c.imageType(); }, "NSImage", "UIImage"},
        {"context", [](auto& c) { return c.declarationOfCGContext(); },
         "let context = NSGraphicsContext.current!.cgContext", "let context = UIGraphicsGetCurrentContext()!"},
        {"affine transform", [](auto& c) { return c.declarationOfCGAffineTransform(); },
         "let affineTransform = context.ctm", "let affineTransform = context.ctm"},
        {"user-space offset", [](auto& c) { return c.declarationOfUserSpaceOffset(); },
         "let userSpaceOffset = context.convertToUserSpace(NSPoint.zero)",
         "let userSpaceOffset = context.convertToUserSpace(CGPoint.zero)"},
        {"missing colour", [](auto& c) { return c.declarationOfMissingColor(); }, "let missingColor = NSColor.red",
         "let missingColor: UIColor = UIColor.red"},
        {"missing gradient", [](auto& c) { return c.declarationOfMissingGradient(); },
         "let missingGradient = NSGradient(starting: NSColor.black, ending: NSColor.red)!",
         "let missingGradient: CGGradient = CGGradient(colorsSpace: nil, colors: [UIColor.black.cgColor, "
         "UIColor.red.cgColor] as CFArray, locations: nil)!"},
        {"missing shadow", [](auto& c) { return c.declarationOfMissingShadow(); },
         "let missingShadow = NSShadow()\n"
         "missingShadow.shadowColor = NSColor.red\n"
         "missingShadow.shadowOffset = NSSize(width: 5, height: 5)\n"
         "missingShadow.shadowBlurRadius = 5",
         "let missingShadow: NSShadow = NSShadow(color: UIColor.red, offset: CGSize(width: 5, height: 5), "
         "blurRadius: 10)"},
        {"missing image", [](auto& c) { return c.declarationOfMissingImage(); },
         "let missingImage: NSImage = NSImage(named: NSImage.Name(\"missingImage\"))!",
         "let missingImage: UIImage = UIImage(named: \"missingImage\")!"},
        // The screen is optional on macOS and a property in Swift 4; on iOS
        // always a property.
        {"retina", [](auto& c) { return c.declarationOfIsRetinaConstant(); },
         "let isRetina: Bool = (NSScreen.main?.backingScaleFactor ?? 1) > 1",
         "let isRetina: Bool = UIScreen.main.scale > 1"},
        {"colour space", [](auto& c) { return c.declarationOfCGColorSpace(); }, "!CGColorSpaceDeclarationCodeGenError!",
         "let colorSpace = CGColorSpaceCreateDeviceRGB()"},
        {"missing gradient clean-up", [](auto& c) { return c.cleanUpOfMissingGradient(); }, "", ""},
        {"missing shadow clean-up", [](auto& c) { return c.cleanUpOfMissingShadow(); }, "", ""},
        {"colour space clean-up", [](auto& c) { return c.CGColorSpaceCleanup(); }, "", ""},
        {"save", [](auto& c) { return c.saveGraphicsState(); }, "NSGraphicsContext.saveGraphicsState()",
         "context.saveGState()"},
        {"restore", [](auto& c) { return c.restoreGraphicsState(); }, "NSGraphicsContext.restoreGraphicsState()",
         "context.restoreGState()"},
        {"scale", [](auto& c) { return c.scaleContextByX("2", "3"); }, "context.scaleBy(x: 2, y: 3)",
         "context.scaleBy(x: 2, y: 3)"},
        {"translate", [](auto& c) { return c.translateContextByX("2", "3"); }, "context.translateBy(x: 2, y: 3)",
         "context.translateBy(x: 2, y: 3)"},
        {"draw image", [](auto& c) { return c.codeForDrawingImage("img", "r"); },
         "context.draw(img.cgImage(forProposedRect: nil, context: nil, hints: nil)!, in: r)",
         "context.draw(img.cgImage!, in: r)"},
        {"image width", [](auto& c) { return c.codeForWidthOfImage("img"); }, "img.size.width", "img.size.width"},
        {"image height", [](auto& c) { return c.codeForHeightOfImage("img"); }, "img.size.height", "img.size.height"},
        {"clip", [](auto& c) { return c.codeForPathAddClip("p"); }, "p.addClip()", "p.addClip()"},
        {"curly", [](auto& c) { return c.curlyLeft(); }, " {", " {"},
        {"main resource", [](auto& c) { return c.mainResource(); }, "main.swift", "main.swift"},
        {"copied resource", [](auto& c) { return c.resourceForCopy(); }, "main.swift", "main.swift"},
    };
    // New generators for each row keep the names and requests of one hook from reaching the next.
    for (const SwiftHookCase& c : cases) {
        auto osx = make<SwiftOSX>();
        auto ios = make<SwiftIOS>();
        EXPECT_EQ(c.hook(*osx), QString::fromUtf8(c.osx)) << c.name;
        EXPECT_EQ(c.hook(*ios), QString::fromUtf8(c.ios)) << c.name;
    }

    // Groups are written without braces of their own.
    EXPECT_FALSE(make<SwiftOSX>()->wantsCurlyBracesIndentationForGroups());
    EXPECT_FALSE(make<SwiftIOS>()->wantsCurlyBracesIndentationForGroups());
    // Declarations register their names; statements after the first carry
    // the current indentation.
    auto osx = make<SwiftOSX>();
    // One level of indentation makes the difference visible: the first line of the declaration
    // stays bare, as the caller places it, and the following lines start with four blanks.
    osx->indent();
    EXPECT_TRUE(osx->declarationOfMissingShadow().contains(QStringLiteral("NSShadow()\n    missingShadow.shadowColor")));
    // Called for its effect on the registered names; the text itself is checked in the table
    // above.
    osx->declarationOfIsRetinaConstant();
    for (const char* name : {"missingShadow", "isRetina"})
        EXPECT_TRUE(osx->registeredIdentifiers().contains(QLatin1String(name))) << name;
}

// Pins the API names that changed between the two Swift versions on macOS, where current and main
// turned from methods into properties and image names got a type of their own. On iOS the same
// three hooks must not react to the version.
TEST_F(SwiftTargets, SwiftThreeAgainstSwiftFour)
{
    // The third text belongs to versions below 40 and the fourth to 40 and above.
    const struct {
        const char* name;
        SwiftHook hook;
        const char* swift3;
        const char* swift4;
    } osxCases[] = {
        {"context", [](auto& c) { return c.declarationOfCGContext(); },
         "let context = NSGraphicsContext.current()!.cgContext", "let context = NSGraphicsContext.current!.cgContext"},
        {"missing image", [](auto& c) { return c.declarationOfMissingImage(); },
         "let missingImage: NSImage = NSImage(named: \"missingImage\")!",
         "let missingImage: NSImage = NSImage(named: NSImage.Name(\"missingImage\"))!"},
        {"retina", [](auto& c) { return c.declarationOfIsRetinaConstant(); },
         "let isRetina: Bool = (NSScreen.main()?.backingScaleFactor ?? 1) > 1",
         "let isRetina: Bool = (NSScreen.main?.backingScaleFactor ?? 1) > 1"},
    };
    // Every version below 40 is Swift 3.
    for (const auto& c : osxCases) {
        // 39 is the last value on this side of the limit; 0 stands for a version that is far below
        // it.
        for (qint64 version : {0, 30, 39})
            EXPECT_EQ(c.hook(*make<SwiftOSX>(version)), QString::fromUtf8(c.swift3)) << c.name << " " << version;
        // 40 is the first value of the Swift 4 side, so together with 39 above the exact limit is
        // pinned. Later versions keep the Swift 4 spelling.
        for (qint64 version : {40, 41, 50})
            EXPECT_EQ(c.hook(*make<SwiftOSX>(version)), QString::fromUtf8(c.swift4)) << c.name << " " << version;
    }
    // The iOS spellings are the same in both versions.
    const SwiftHook iosHooks[] = {
        [](auto& c) { return c.declarationOfCGContext(); },
        [](auto& c) { return c.declarationOfMissingImage(); },
        [](auto& c) { return c.declarationOfIsRetinaConstant(); },
    };
    // The two results are compared with each other and not with a text, because the table of hooks
    // already pins the Swift 4 form.
    for (const SwiftHook& hook : iosHooks)
        EXPECT_EQ(hook(*make<SwiftIOS>(30)), hook(*make<SwiftIOS>(40)));
}

// The type argument has two roles. The words let and var are taken as the keyword and leave the
// type to inference, while anything else becomes an annotation after let. An empty value drops the
// equals sign along with the value.
TEST_F(SwiftTargets, Declarations)
{
    // Read a row as type, value and result for the identifier x. For example, CGFloat with V gives
    // "let x: CGFloat = V", and with an empty value it ends after the type.
    const struct {
        const char* type;
        const char* value;
        const char* expected;
    } cases[] = {
        {"let", "V", "let x = V"},
        {"var", "V", "var x = V"},
        {"CGFloat", "V", "let x: CGFloat = V"},
        // A type that carries its blank keeps it, and gets no second one.
        {"NSColor ", "V", "let x: NSColor = V"},
        {"let", "", "let x"},
        {"CGFloat", "", "let x: CGFloat"},
    };
    for (const auto& c : cases) {
        // The casts to the shared base give the braced list one element type, which it needs to be
        // iterated.
        for (const auto& code : {std::static_pointer_cast<DLCodeSwift>(make<SwiftOSX>()),
                                 std::static_pointer_cast<DLCodeSwift>(make<SwiftIOS>())}) {
            EXPECT_EQ(code->declarationOfVariableWithIdentifier(QStringLiteral("x"), QString::fromLatin1(c.type),
                                                                QString::fromLatin1(c.value)),
                      QString::fromLatin1(c.expected))
                << c.type << " " << c.value;
            // Registration goes with the declaration whatever the type or value, including rows
            // without a value.
            EXPECT_TRUE(code->registeredIdentifiers().contains(QStringLiteral("x")));
        }
    }
    // A helper variable is written like any other, but its name is kept in a set of its own.
    auto code = make<SwiftOSX>();
    EXPECT_EQ(code->declarationOfHelperVariableWithIdentifier(QStringLiteral("h"), QStringLiteral("let"),
                                                              QStringLiteral("1")),
              QStringLiteral("let h = 1"));
    // Both sides are checked: the name must arrive among the helper names and must stay out of the
    // ordinary ones.
    EXPECT_TRUE(code->registeredHelperIdentifiers().contains(QStringLiteral("h")));
    EXPECT_FALSE(code->registeredIdentifiers().contains(QStringLiteral("h")));
}

// A hook whose text mentions context must also ask for its declaration, or the generated method
// would use an undeclared name. The test calls each hook and then reads the request flag.
TEST_F(SwiftTargets, HooksThatUseTheContextRequestIt)
{
    // The two flags say whether the context is needed afterwards on macOS and on iOS. Save and
    // restore differ because macOS writes them as calls on NSGraphicsContext, which need no local
    // context, while iOS writes context.saveGState().
    const struct {
        const char* name;
        SwiftHook hook;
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
    for (const auto& c : cases) {
        // The flag outlives the call that set it, so shared generators would let one row's request
        // satisfy the rows after it.
        auto osx = make<SwiftOSX>();
        auto ios = make<SwiftIOS>();
        c.hook(*osx);
        c.hook(*ios);
        EXPECT_EQ(osx->needsCGContext(), c.osx) << c.name;
        EXPECT_EQ(ios->needsCGContext(), c.ios) << c.name;
    }
    // Only the iOS missing shadow asks for the shadow convenience initialiser.
    auto osx = make<SwiftOSX>();
    auto ios = make<SwiftIOS>();
    // The texts are not needed here; the calls are made for the request they may leave behind.
    osx->declarationOfMissingShadow();
    ios->declarationOfMissingShadow();
    EXPECT_FALSE(osx->needsNSShadowCategory());
    // The iOS text calls NSShadow(color:offset:blurRadius:), which is not an initialiser of
    // NSShadow itself, so the generated code has to bring it along. The macOS text sets the
    // properties one by one.
    EXPECT_TRUE(ios->needsNSShadowCategory());
}

// Checks the rounding expression, the request it leaves for the helper, and the helper's place in
// the generated method. The helper is written as a local function, so a second copy in the same
// method would be a redeclaration.
TEST_F(SwiftTargets, RoundingGoesThroughTheFastFloorHelper)
{
    // The expression is the floor of e minus the constant plus one half, with the numbers folded.
    // For 0.5 the two cancel and nothing is added, for 0 there remains + 0.5, and for 2 there
    // remains - 1.5. A constant that is not a number cannot be folded and is subtracted in
    // parentheses.
    const struct {
        const char* constant;
        const char* expected;
    } cases[] = {
        {"0.5", "fastFloor(e)"}, {"0", "fastFloor(e + 0.5)"}, {"2", "fastFloor(e - 1.5)"},
        {"inset", "fastFloor(e - (inset) + 0.5)"},
    };
    for (const auto& c : cases) {
        auto osx = make<SwiftOSX>();
        auto ios = make<SwiftIOS>();
        // The state before the call is checked as well; otherwise a flag that starts out set would
        // pass the check after it.
        EXPECT_FALSE(osx->needsFloorFunction());
        EXPECT_TRUE(osx->customDeclarations().isEmpty());
        EXPECT_EQ(osx->rounded(QStringLiteral("e"), QString::fromLatin1(c.constant)), QString::fromLatin1(c.expected));
        EXPECT_EQ(ios->rounded(QStringLiteral("e"), QString::fromLatin1(c.constant)), QString::fromLatin1(c.expected));
        EXPECT_TRUE(osx->needsFloorFunction());
        EXPECT_TRUE(ios->needsFloorFunction());
    }
    // The plain floor stays the generic one and asks for nothing.
    auto plain = make<SwiftIOS>();
    EXPECT_EQ(plain->floorFromExpression(QStringLiteral("e")), QStringLiteral("floor(e)"));
    EXPECT_FALSE(plain->needsFloorFunction());

    // Several uses declare the helper once, among the general declarations,
    // inside the method.
    auto code = make<SwiftOSX>();
    // The parameter is there to force a method around the statements; without it the helper would
    // be written unindented and the expected text below would not match.
    code->setParameters({library->addVariableWithName(QStringLiteral("width"), DLVariable::KindNumber)});
    // Two calls with different expressions and constants leave two requests for one helper. Their
    // results are dropped because the table above covers them.
    code->rounded(QStringLiteral("a"), QStringLiteral("0"));
    code->rounded(QStringLiteral("b"), QStringLiteral("2"));
    // The four leading blanks place the helper inside the method, and the heading places it among
    // the general declarations.
    const QString helper = QStringLiteral(
        "    //// General Declarations\n"
        "    // This non-generic function dramatically improves compilation times of complex expressions.\n"
        "    func fastFloor(_ x: CGFloat) -> CGFloat { return floor(x) }\n");
    const QString text = mainText(*code);
    EXPECT_TRUE(text.contains(helper)) << text.toStdString();
    // The search above would also succeed with two helpers, so the count is checked on its own.
    EXPECT_EQ(text.count(QStringLiteral("func fastFloor")), 1);
    // The helper's name must be registered too, so that it is known as taken when other names are
    // chosen.
    EXPECT_TRUE(code->registeredIdentifiers().contains(QStringLiteral("fastFloor")));
}

// Swift has no f suffix for float literals, so the iOS formats must come out bare. The formats
// that are not overridden are compared with the procedural base and not with fixed texts.
TEST_F(SwiftTargets, NumberFormats)
{
    auto osx = make<SwiftOSX>();
    auto ios = make<SwiftIOS>();
    // iOS writes the always-decimal formats without the base's suffix.
    const struct {
        // Each value has a point to make: 0.5 and 2 show that trailing zeros are kept, -0.0 that
        // no minus sign is printed for zero, and -1.2345 that the digits are cut to the format's
        // length, giving -1.23 and -1.234.
        double value;
        const char* float2;
        const char* float3;
    } cases[] = {{0.5, "0.50", "0.500"}, {-0.0, "0.00", "0.000"}, {-1.2345, "-1.23", "-1.234"}, {2, "2.00", "2.000"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ios->alwaysFloat2(c.value), QString::fromLatin1(c.float2)) << c.value;
        EXPECT_EQ(ios->alwaysFloat3(c.value), QString::fromLatin1(c.float3)) << c.value;
    }
    // macOS keeps the base's formats.
    EXPECT_EQ(osx->alwaysFloat3(0.5), QStringLiteral("0.500f"));
    // The other formats print as the base does on both.
    for (double value : {0.5, 3.0, -2.25, 1234.5678}) {
        // A bare generator without a canvas is enough as the reference, since these formats depend
        // on the value alone.
        DLCodeProcedural base;
        EXPECT_EQ(ios->prettyFloat2(value), base.prettyFloat2(value)) << value;
        EXPECT_EQ(ios->fullFloat(value), base.fullFloat(value)) << value;
        EXPECT_EQ(osx->prettyFloat3(value), base.prettyFloat3(value)) << value;
    }
}

// Covers the header in four steps: combinations of parameters and settings, the default of a frame
// parameter on differently placed canvases, other names for the resizing pair, and finally the
// names and requests that writing a header leaves behind.
TEST_F(SwiftTargets, MethodHeaders)
{
    const auto width = library->addVariableWithName(QStringLiteral("width"), DLVariable::KindNumber);
    // The values given here return as the defaults in the headers: 12.5 for width and the quoted
    // OK for label.
    width->setDoubleValue(12.5);
    const auto label = library->addVariableWithName(QStringLiteral("label"), DLVariable::KindText);
    label->setStringValue(QStringLiteral("OK"));
    const auto photo = library->addImageWithName(QStringLiteral("photo"));
    // Position and size are four different numbers, so a swapped pair shows in the expected
    // rectangle. The name must match the symbol frame set in the header lambda below.
    const auto frame = addFrameAt(canvas, QStringLiteral("symbolFrame"), 10, 20, 30, 40);
    ASSERT_TRUE(photo);

    // The four flags stand in the order resizing, image method, class method and live preview,
    // which is how the rows' runs of true and false have to be read.
    struct Case {
        const char* name;
        DLCodeProcedural::Parameters parameters;
        bool resizing, forImage, classMethod, flickstage;
        const char* type;
        const char* osx;
        const char* ios;
    };
    // With the resizing pair the target frame comes first and defaults to the whole canvas, before
    // the document's own parameters. In the frame row, y is -60 because the far edge lies at 20 +
    // 40 = 60 and the axis is turned over. The image row asks for resizing as well, yet its header
    // has no such pair; symbolFrame is replaced by imageSize with the frame's 30 by 40. The return
    // type is written as passed, so NSImage stands in the iOS headers too.
    const Case cases[] = {
        {"nothing", {}, false, false, false, false, "Void", "func drawCanvas1()", "func drawCanvas1()"},
        {"return type", {}, false, false, true, false, "NSImage", "public class func drawCanvas1() -> NSImage",
         "public class func drawCanvas1() -> NSImage"},
        {"resizing alone", {}, true, false, false, false, "Void",
         "func drawCanvas1(frame targetFrame: NSRect = NSRect(x: 0, y: 0, width: 240, height: 120), resizing: "
         "ResizingBehavior = .aspectFit)",
         "func drawCanvas1(frame targetFrame: CGRect = CGRect(x: 0, y: 0, width: 240, height: 120), resizing: "
         "ResizingBehavior = .aspectFit)"},
        {"a number variable", {width}, false, false, true, false, "Void",
         "public class func drawCanvas1(width: CGFloat = 12.5)", "public class func drawCanvas1(width: CGFloat = 12.5)"},
        {"live preview", {width}, false, false, true, true, "Void",
         "@objc dynamic public class func drawCanvas1(width: CGFloat = 12.5)",
         "@objc dynamic public class func drawCanvas1(width: CGFloat = 12.5)"},
        // An image parameter has no default; a text one its literal.
        {"resizing, image and text", {photo, label}, true, false, false, false, "Void",
         "func drawCanvas1(frame targetFrame: NSRect = NSRect(x: 0, y: 0, width: 240, height: 120), resizing: "
         "ResizingBehavior = .aspectFit, photo: NSImage, label: String = \"OK\")",
         "func drawCanvas1(frame targetFrame: CGRect = CGRect(x: 0, y: 0, width: 240, height: 120), resizing: "
         "ResizingBehavior = .aspectFit, photo: UIImage, label: String = \"OK\")"},
        // A frame parameter's default is its rectangle where the drawing has
        // it: from the root group's origin at the top-left corner, y down.
        {"frame parameter", {frame}, false, false, false, false, "Void",
         "func drawCanvas1(symbolFrame: NSRect = NSRect(x: 10, y: -60, width: 30, height: 40))",
         "func drawCanvas1(symbolFrame: CGRect = CGRect(x: 10, y: -60, width: 30, height: 40))"},
        // An image method takes the symbol frame's size and never the
        // resizing pair.
        {"image method", {width, frame}, true, true, true, false, "NSImage",
         "public class func drawCanvas1(width: CGFloat = 12.5, imageSize: NSSize = NSSize(width: 30, height: 40)) -> "
         "NSImage",
         "public class func drawCanvas1(width: CGFloat = 12.5, imageSize: CGSize = CGSize(width: 30, height: 40)) -> "
         "NSImage"},
    };
    // Takes the generator's own class and not DLCodeSwift, because symbolFrame is a member of the
    // test's template.
    const auto header = [&](auto& code, const Case& c) {
        code.symbolFrame = QStringLiteral("symbolFrame");
        code.setParameters(c.parameters);
        code.setShouldGenerateResizingMethod(c.resizing);
        code.setShouldSupportFlickstage(c.flickstage);
        // The header carries no indentation and no line feed.
        code.indent();
        // The suffix passed here is a semicolon, and none of the expected headers contains one: a
        // Swift method's header does not use it.
        return code.drawingMethodHeaderWithPrefix(QStringLiteral("drawCanvas1"), QString::fromLatin1(c.type),
                                                  c.classMethod, QStringLiteral(";"), c.forImage);
    };
    // Each case gets new generators, since the lambda changes several settings and writing a
    // header registers names.
    for (const Case& c : cases) {
        EXPECT_EQ(header(*make<SwiftOSX>(), c).toStdString(), c.osx) << c.name;
        EXPECT_EQ(header(*make<SwiftIOS>(), c).toStdString(), c.ios) << c.name;
    }

    // A frame parameter's default is where the drawing has the frame (what a
    // symbol's call passes), whatever the canvas's origin and flipping.
    const struct {
        // Both flippings appear with the origin at 0 and at 120, the canvas height, and one origin
        // is moved along both axes, so an offset that is missing or applied twice cannot cancel
        // out in all of them.
        bool flipped;
        platform::Point origin;
    } placements[] = {{false, {0, 0}}, {false, {0, 120}}, {true, {0, 120}}, {true, {0, 0}}, {true, {30, 50}}};
    // The canvas is shared with the steps below, so its flipping and origin are kept here and put
    // back after the loop.
    const bool wasFlipped = canvas->isFlipped();
    const platform::Point origin = canvas->origin();
    for (const auto& placement : placements) {
        canvas->setIsFlipped(placement.flipped);
        canvas->setOrigin(placement.origin);
        for (auto code : std::initializer_list<std::shared_ptr<DLCodeSwift>>{make<SwiftOSX>(), make<SwiftIOS>()}) {
            code->setParameters({frame});
            const QString header = code->drawingMethodHeaderWithPrefix(QStringLiteral("drawCanvas1"),
                                                                       QStringLiteral("Void"), false, QString(), false);
            // The expected text is asked of the visitor that places the frame in the drawing, so
            // the test demands agreement between the two and needs no numbers per placement.
            const QString drawn =
                visitorOf<DLCodeProcedural_RectangularGraphic>(*frame, *code).frameRectOfGraphic(frame, *code);
            // The frame is the sole parameter, so its default is the last thing before the closing
            // parenthesis. Including the equals sign keeps a longer rectangle text from matching
            // by its end.
            EXPECT_TRUE(header.endsWith(QStringLiteral(" = ") + drawn + QLatin1Char(')')))
                << header.toStdString() << " draws the frame at " << drawn.toStdString() << ", flipped "
                << placement.flipped << ", origin " << placement.origin.x << ", " << placement.origin.y;
        }
    }
    canvas->setIsFlipped(wasFlipped);
    canvas->setOrigin(origin);

    // Other resizing identifiers: the argument label stays "frame", and the
    // resizing parameter's name follows its label.
    const struct {
        const char* frame;
        const char* resizing;
        const char* expected;
    } identifierCases[] = {
        {"frame", "resizing",
         "func drawCanvas1(frame: NSRect = NSRect(x: 0, y: 0, width: 240, height: 120), resizing: ResizingBehavior = "
         ".aspectFit)"},
        {"box", "mode",
         "func drawCanvas1(frame box: NSRect = NSRect(x: 0, y: 0, width: 240, height: 120), resizing mode: "
         "ResizingBehavior = .aspectFit)"},
    };
    for (const auto& c : identifierCases) {
        auto code = make<SwiftOSX>();
        // An explicit empty list, so that the header holds the resizing pair alone.
        code->setParameters({});
        code->setShouldGenerateResizingMethod(true);
        code->setResizingFrameIdentifier(QString::fromLatin1(c.frame));
        code->setResizingIdentifier(QString::fromLatin1(c.resizing));
        EXPECT_EQ(code->drawingMethodHeaderWithPrefix(QStringLiteral("drawCanvas1"), QStringLiteral("Void"), false,
                                                      QString(), false),
                  QString::fromLatin1(c.expected));
    }

    // The header registers its names and asks for the resizing support.
    auto code = make<SwiftIOS>();
    code->setParameters({width});
    code->setShouldGenerateResizingMethod(true);
    // The header text is dropped; the lines below look at what writing it has changed in the
    // generator.
    code->drawingMethodHeaderWithPrefix(QStringLiteral("drawCanvas1"), QStringLiteral("Void"), false, QString(), false);
    for (const char* name : {"drawCanvas1", "targetFrame", "resizing", "width"})
        EXPECT_TRUE(code->registeredIdentifiers().contains(QLatin1String(name))) << name;
    // The resizing name is expected in both sets, unlike the helper variable in Declarations,
    // which is kept out of the ordinary names.
    EXPECT_TRUE(code->registeredHelperIdentifiers().contains(QStringLiteral("resizing")));
    // The header mentions ResizingBehavior, a type the generated code must supply itself, so it
    // has to be requested.
    EXPECT_TRUE(code->needsResizingInfrastructure());
}

// Checks the code that maps the canvas onto the caller's target frame, with and without the extra
// scale for shadows. The prefix saves the graphics state and the suffix restores it, so the two
// must be written as a pair around the statements.
TEST_F(SwiftTargets, TheResizingPreamble)
{
    for (bool scale : {false, true}) {
        auto code = make<SwiftOSX>();
        // Without the resizing setting both parts are empty, and a plain drawing method gets no
        // stray save or restore.
        EXPECT_TRUE(code->resizingPrefix().isEmpty());
        EXPECT_TRUE(code->resizingSuffix().isEmpty());
        code->setShouldGenerateResizingMethod(true);
        code->setNeedsResizingScale(scale);
        // The first line of the prefix comes without indentation and the others with it, as the
        // caller puts the first one in place.
        code->indent();
        // The translation has to come before the scaling, so that the offset is not scaled too.
        // With a resized frame of 480 by 240 at (10, 0), both factors are 2 and the canvas point
        // (5, 0) lands at 10 + 2 * 5 = 20.
        QString expected = QStringLiteral(
            "//// Resize to Target Frame\n"
            "    NSGraphicsContext.saveGraphicsState()\n"
            "    let resizedFrame: NSRect = resizing.apply(rect: NSRect(x: 0, y: 0, width: 240, height: 120), target: "
            "targetFrame)\n"
            "    context.translateBy(x: resizedFrame.minX, y: resizedFrame.minY)\n"
            "    context.scaleBy(x: resizedFrame.width / 240, y: resizedFrame.height / 120)");
        // Shadows take one factor for both directions, the smaller of the two: a resized frame of
        // 480 by 120 has the ratios 2 and 1 and gives 1.
        if (scale)
            expected += QStringLiteral(
                "\n    let resizedShadowScale: CGFloat = min(resizedFrame.width / 240, resizedFrame.height / 120)");
        EXPECT_EQ(code->resizingPrefix(), expected) << scale;
        // The translation and scaling lines use context, so writing the prefix must request it.
        EXPECT_TRUE(code->needsCGContext());
        EXPECT_EQ(code->resizingSuffix(), QStringLiteral("NSGraphicsContext.restoreGraphicsState()"));
    }
    // The iOS check is limited to what differs from macOS: the rectangle type and the way the
    // state is restored.
    auto ios = make<SwiftIOS>();
    ios->setShouldGenerateResizingMethod(true);
    EXPECT_TRUE(ios->resizingPrefix().contains(QStringLiteral(
        "let resizedFrame: CGRect = resizing.apply(rect: CGRect(x: 0, y: 0, width: 240, height: 120), target: "
        "targetFrame)")));
    EXPECT_EQ(ios->resizingSuffix(), QStringLiteral("context.restoreGState()"));
}

// Three outputs are compared as whole texts, so the order of the sections, the indentation and the
// final line feed are pinned as well.
TEST_F(SwiftTargets, TheMethodAroundTheStatements)
{
    // No parameters, no function variables, outside the style class: bare,
    // unindented statements.
    auto bare = make<SwiftOSX>();
    // The request gives the otherwise empty canvas one declaration, so there is something to see
    // inside or outside a method.
    bare->requestMissingColor();
    EXPECT_TRUE(bare->areaPrefix().isEmpty());
    EXPECT_EQ(mainText(*bare), QStringLiteral("//// Color Declarations\nlet missingColor = NSColor.red\n"));

    // A parameter makes a method: the header and the brace on one line.
    auto withParameter = make<SwiftIOS>();
    // A single parameter is enough to turn the bare statements into a method, and the same
    // declaration then moves in by one level.
    auto angle = library->addVariableWithName(QStringLiteral("angle"), DLVariable::KindAngle);
    // The angle is written into the header as it is stored, 45, with no conversion.
    angle->setDoubleValue(45);
    withParameter->setParameters({angle});
    withParameter->requestMissingColor();
    EXPECT_EQ(mainText(*withParameter), QStringLiteral("func drawCanvas1(angle: CGFloat = 45) {\n"
                                                       "    //// Color Declarations\n"
                                                       "    let missingColor: UIColor = UIColor.red\n"
                                                       "}\n"));

    // The style class's resizing method.
    auto resizing = make<SwiftOSX>(30);
    resizing->setIsPartOfLooksmith(true);
    resizing->setShouldGenerateResizingMethod(true);
    // The context is needed by the resizing lines, yet its declaration must come above them, so
    // the method cannot be written strictly in the order of the requests. The canvas has no
    // graphics, which is why the restore follows the scaling directly.
    EXPECT_EQ(mainText(*resizing),
              QStringLiteral("public class func drawCanvas1(frame targetFrame: NSRect = NSRect(x: 0, y: 0, width: "
                             "240, height: 120), resizing: ResizingBehavior = .aspectFit) {\n"
                             "    //// General Declarations\n"
                             "    let context = NSGraphicsContext.current()!.cgContext\n"
                             "    //// Resize to Target Frame\n"
                             "    NSGraphicsContext.saveGraphicsState()\n"
                             "    let resizedFrame: NSRect = resizing.apply(rect: NSRect(x: 0, y: 0, width: 240, "
                             "height: 120), target: targetFrame)\n"
                             "    context.translateBy(x: resizedFrame.minX, y: resizedFrame.minY)\n"
                             "    context.scaleBy(x: resizedFrame.width / 240, y: resizedFrame.height / 120)\n"
                             "    NSGraphicsContext.restoreGraphicsState()\n"
                             "}\n"));
}

// Checks how a call is put together from parallel lists of names and expressions, including lists
// of unequal length, for both generators.
TEST_F(SwiftTargets, MethodCalls)
{
    for (const auto& code : {std::static_pointer_cast<DLCodeSwift>(make<SwiftOSX>()),
                             std::static_pointer_cast<DLCodeSwift>(make<SwiftIOS>())}) {
        // The calls are complete statements: they carry the current indentation and end with a
        // line feed, unlike the method header.
        code->indent();
        EXPECT_EQ(code->codeForCallingMethodOnTarget(QStringLiteral("T"), QStringLiteral("P"), {}, {}),
                  QStringLiteral("    T.P()\n"));
        // A symbol's drawing call.
        EXPECT_EQ(code->codeForCallingMethodOnTarget(
                      QStringLiteral("Looksmith"), QStringLiteral("drawCanvas2"),
                      {QStringLiteral("frame"), QStringLiteral("resizing")},
                      {code->rectWithZeroOriginFromRectExpression(QStringLiteral("symbol1Rect")),
                       code->usageExpressionForResizingBehaviorStretch()}),
                  QStringLiteral("    Looksmith.drawCanvas2(frame: CGRect(origin: .zero, size: symbol1Rect.size), "
                                 "resizing: .stretch)\n"));
        // The method name and the argument labels are registered, though they belong to the called
        // method and not to the one being written.
        for (const char* name : {"P", "drawCanvas2", "frame", "resizing"})
            EXPECT_TRUE(code->registeredIdentifiers().contains(QLatin1String(name))) << name;

        // Unequal counts log the assertion and write only the pairs that exist.
        const struct {
            // The shorter list sets the number of pairs: three names with one expression give a:
            // 1, and so do one name with two expressions. With no expressions the parentheses stay
            // empty.
            QStringList names, expressions;
            const char* expected;
        } uneven[] = {
            {{"a", "b", "c"}, {"1"}, "    T.P(a: 1)\n"},
            {{"a"}, {"1", "2"}, "    T.P(a: 1)\n"},
            {{"a", "b"}, {}, "    T.P()\n"},
        };
        for (const auto& c : uneven) {
            // Declared inside the loop, so each case has its own expectation and its own log, and
            // the log must hold exactly one line.
            testsupport::ExpectSoftAssertions expected;
            testsupport::LogCapture log;
            EXPECT_EQ(code->codeForCallingMethodOnTarget(QStringLiteral("T"), QStringLiteral("P"), c.names,
                                                         c.expressions),
                      QString::fromLatin1(c.expected));
            // Comparing the whole list also fails on additional messages, not just on a missing
            // one.
            EXPECT_EQ(log.lines, QStringList{QStringLiteral(
                                     "ASSERT FAILED: Parameter names should have matching number of parameter "
                                     "expressions")});
        }
    }
}

// Generators are made here through DLCode::codeForCanvas, as opposed to make, to see which of the
// arguments arrive and which are replaced by fixed values.
TEST_F(SwiftTargets, TheRegistryFixesThePlatformVersions)
{
    // The entry passes macOS 120 and iOS 90 whatever the settings say, and
    // the document's Swift version.
    for (qint64 passed : {0, 90, 110, 130}) {
        // The same number is passed for both platform versions. The cast gives null if another
        // class was made for the target, and the assertion after it then ends the test before the
        // pointer is used.
        const auto osx = std::dynamic_pointer_cast<DLCodeOSXSwift>(
            DLCode::codeForCanvas(canvas, {}, library, DLDocument::TargetOSXSwift, 1, passed, passed, 30, 0, "Kit"));
        ASSERT_TRUE(osx);
        EXPECT_EQ(osx->osxVersion(), 120);
        // The Swift version does pass through: 30 here and 40 for iOS, so a fixed value would fail
        // for one of them.
        EXPECT_EQ(osx->swiftVersion(), 30);
        EXPECT_EQ(osx->looksmithIdentifier(), QStringLiteral("Kit"));
        EXPECT_EQ(osx->canvas(), canvas);
        const auto ios = std::dynamic_pointer_cast<DLCodeIOSSwift>(
            DLCode::codeForCanvas(canvas, {}, library, DLDocument::TargetIOSSwift, 1, passed, passed, 40, 0, "Kit"));
        ASSERT_TRUE(ios);
        EXPECT_EQ(ios->iosVersion(), 90);
        EXPECT_EQ(ios->swiftVersion(), 40);
    }
    // A generated canvas is one "main.swift", also the text a copy takes.
    const auto code = DLCode::codeForCanvas(canvas, {}, library, DLDocument::TargetIOSSwift, 1, 0, 0, 40, 0, "Kit");
    // The resources are read after generating; the two resource names checked next are answers of
    // the generator itself.
    code->generate();
    EXPECT_EQ(code->mainResource(), QStringLiteral("main.swift"));
    EXPECT_EQ(code->resourceForCopy(), QStringLiteral("main.swift"));
    EXPECT_TRUE(code->resources().contains(platform::Value(QStringLiteral("main.swift"))));
}

// The type names must be the same whether the visitor or the generator is asked, and objects
// without special treatment must still get a visitor of the platform's own family.
TEST_F(SwiftTargets, VariableVisitorsNameSwiftTypes)
{
    // Rows are the variable type's number with the macOS and iOS names. The numbers 2 to 11 have a
    // type; 0 and 12 lie outside that range on either side and give an error text that names the
    // platform, so a wrong number shows in the generated code.
    const struct {
        int type;
        const char* osx;
        const char* ios;
    } cases[] = {
        {2, "CGFloat", "CGFloat"},   {3, "String", "String"},          {4, "Bool", "Bool"},
        {5, "NSColor", "UIColor"},   {6, "NSGradient", "CGGradient"}, {7, "NSShadow", "NSShadow"},
        {8, "NSImage", "UIImage"},   {9, "NSPoint", "CGPoint"},       {10, "NSRect", "CGRect"},
        {11, "NSSize", "CGSize"},
        {0, "!typeExpressionSwiftOSXCodeGenError!", "!typeExpressionSwiftIOSCodeGenError!"},
        {12, "!typeExpressionSwiftOSXCodeGenError!", "!typeExpressionSwiftIOSCodeGenError!"},
    };
    auto osx = make<SwiftOSX>();
    auto ios = make<SwiftIOS>();
    const auto number = library->addVariableWithName(QStringLiteral("count"), DLVariable::KindNumber);
    // The type names sit in a separate class that the visitor also derives from, so it is reached
    // with a dynamic_cast, which gives null when the visitor lacks it.
    auto* osxVisitor = dynamic_cast<DLCodeSwiftVariableTypes*>(osx->codeGenClassOfObject(*number));
    auto* iosVisitor = dynamic_cast<DLCodeSwiftVariableTypes*>(ios->codeGenClassOfObject(*number));
    // Both pointers are used in the loop below, so the test ends here if either cast failed.
    ASSERT_TRUE(osxVisitor && iosVisitor);
    for (const auto& c : cases) {
        EXPECT_EQ(osxVisitor->typeExpressionForVariableType(c.type), QString::fromLatin1(c.osx)) << c.type;
        EXPECT_EQ(iosVisitor->typeExpressionForVariableType(c.type), QString::fromLatin1(c.ios)) << c.type;
        // The generator's own answer is held against the same column, which ties the two ways of
        // asking together.
        EXPECT_EQ(osx->typeExpressionForVariableType(c.type), QString::fromLatin1(c.osx)) << c.type;
        EXPECT_EQ(ios->typeExpressionForVariableType(c.type), QString::fromLatin1(c.ios)) << c.type;
    }

    // The families answer what they do not specialise as the procedural visitors.
    const auto visitorName = [](DLCodeProcedural& code, const platform::Object& object) {
        const DLCodeVisitor* visitor = code.codeGenClassOfObject(object);
        return visitor ? visitor->className() : QStringLiteral("none");
    };
    EXPECT_EQ(visitorName(*osx, *number), QStringLiteral("DLCodeOSXSwift_Variable"));
    // A star has no Swift-specific behaviour tested here; it shows that the family name is joined
    // with the class of an object other than a variable.
    EXPECT_EQ(visitorName(*ios, *std::make_shared<DLStar>()), QStringLiteral("DLCodeIOSSwift_Star"));
    // The same visitor must also be a procedural one, since the usage expression comes from there:
    // a variable is used by its plain name.
    auto* variableVisitor = dynamic_cast<DLCodeProcedural_Variable*>(ios->codeGenClassOfObject(*number));
    ASSERT_TRUE(variableVisitor);
    EXPECT_EQ(variableVisitor->usageExpressionOfVariable(*number, *ios), QStringLiteral("count"));
}

// Generated names are built from an identifier and a suffix, so the suffixes of each generator
// must be known to the model as reserved. The test checks a sample of shared suffixes, one that
// differs, and then the whole union.
TEST_F(SwiftTargets, IdentifierSuffixesOfTheGenerators)
{
    const QSet<QString> osx = DLCodeOSXSwift::allIdentifierSuffixes();
    const QSet<QString> ios = DLCodeIOSSwift::allIdentifierSuffixes();
    // These are expected on both platforms; the list is a sample and not the full set.
    for (const char* suffix : {"RGBA", "HSBA", "Colors", "Locations", "Offset", "Rect", "InnerRect", "Path",
                               "TextHeight", "CornerRadius"}) {
        EXPECT_TRUE(osx.contains(QLatin1String(suffix))) << suffix;
        EXPECT_TRUE(ios.contains(QLatin1String(suffix))) << suffix;
    }
    // Targets is the one suffix checked here that tells the platforms apart.
    EXPECT_FALSE(osx.contains(QStringLiteral("Targets")));
    EXPECT_TRUE(ios.contains(QStringLiteral("Targets")));
    // A suffix added to either generator has to be added to the list in DLIdentifiers as well, or
    // the loop below reports it by name.
    const QStringList reserved = DLIdentifiers::allIdentifierSuffixes();
    for (const QString& suffix : osx + ios)
        EXPECT_TRUE(reserved.contains(suffix)) << suffix.toStdString();
}

} // namespace
