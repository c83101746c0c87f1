// The assembly of the drawing method: function variables ahead of it, the
// declaration block (general, colours, gradients, shadows, images,
// variables), the frames, the drawing, the clean-up, the resizing suffix and
// the method-call line. The probe target's output is also compiled and run.

#include "CodegenTestSupport.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "model/providers/DLValueProvider.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "probe/DLCodeProbe.h"
#include "probe/DLCodeProbeVisitors.h"
#include "probe/ProbeHarness.h"
#include "support/TestSupport.h"

#include "model/library/DLNullItem.h"

#include <gtest/gtest.h>

// A probe whose frame visitor names each frame it declares.
class DLFrameProbe : public DLCodeProbe {
    // The class overrides nothing itself. The changed frame text comes from the visitor below,
    // which leaves tests on the plain DLCodeProbe unaffected.
    DL_OBJECT(DLFrameProbe, DLCodeProbe)
};
DL_DEFINE_CLASS(DLFrameProbe)

class DLFrameProbe_Frame : public DLCodeProbe_Frame {
    DL_OBJECT(DLFrameProbe_Frame, DLCodeProbe_Frame)

public:
    QString declarationOfFrame(const std::shared_ptr<DLGraphic>& frame, DLCodeProcedural&) override
    {
        // The line is written without the current indentation. That is why the expected texts have
        // "// frame outer" at the left margin while the titles around it are indented by four
        // spaces.
        return QStringLiteral("// frame ") + frame->name() + QLatin1Char('\n');
    }
};
DL_DEFINE_CODE_VISITOR(DLFrameProbe_Frame)

namespace {

// Holds a new document for each test together with its first canvas and its library. Tests either
// compare the whole method through text() or call single steps such as declarations() on a probe
// from make().
class MainResource : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        library = document->library();
    }
    std::shared_ptr<DLCodeProbe> make(const DLObjectSet<DLGraphic>& selection = {})
    {
        auto code = std::make_shared<DLCodeProbe>();
        // The probe has to be initialised after construction. The name given here reaches the
        // output: a style-class variable used in an expression is written as StyleKit.styled.
        code->initWithCanvas(canvas, selection, library, QStringLiteral("StyleKit"));
        return code;
    }
    static QString text(DLCodeProbe& code)
    {
        // Generation happens here, so requests to the probe must be made before text() is called.
        // Tests that call declarations() or declarationsOfFrames() directly skip this step and set
        // the indentation themselves with indent().
        code.generate();
        return code.resources().value(platform::Value(QStringLiteral("DrawProbe.c"))).toString();
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};

TEST_F(MainResource, NothingToDeclareGivesAnEmptyMethod)
{
    auto code = make();
    EXPECT_EQ(text(*code), QStringLiteral("static void drawProbe(void)\n{\n}\n"));
    // Taken alone, the declarations still consist of their closing blank line. The method text
    // above has no such line, so the assembly drops it when nothing follows.
    EXPECT_EQ(code->declarations(), QStringLiteral("\n"));
    EXPECT_TRUE(code->cleanupCode().isEmpty());
    EXPECT_TRUE(code->declarationsOfFrames().isEmpty());
}

TEST_F(MainResource, GeneralBlockOrderAndTheResizingPrefix)
{
    // Resizing alone writes its suffix, but its prefix only inside a
    // general block.
    auto resizingOnly = make();
    resizingOnly->requestResizingInfrastructure();
    EXPECT_EQ(text(*resizingOnly), QStringLiteral("static void drawProbe(void)\n{\n    // resizing ends\n}\n"));

    auto code = make();
    // The requests are made in a different order from the expected lines, which shows that the
    // block has a fixed order of its own: the colour space is requested last and declared first.
    // The context is not requested by name, yet it must stand above DLUserSpaceOffset(context),
    // which uses it. At the end the resizing suffix follows the release of the colour space.
    code->requestResizingInfrastructure();
    code->requestIsRetinaConstant();
    code->requestUserSpaceOffset();
    code->requestCGAffineTransform();
    code->requestCGColorSpace();
    EXPECT_EQ(text(*code), QStringLiteral("static void drawProbe(void)\n"
                                          "{\n"
                                          "    //// General Declarations\n"
                                          "    DLColorSpace* colorSpace = DLColorSpaceCreateDeviceRGB();\n"
                                          "    DLContext* context = DLCurrentContext();\n"
                                          "    // resizing begins\n"
                                          "    DLAffineTransform transform = DLAffineTransformIdentity();\n"
                                          "    DLSize userSpaceOffset = DLUserSpaceOffset(context);\n"
                                          "    const bool isRetina = DLIsRetina();\n"
                                          "\n"
                                          "    //// Cleanup\n"
                                          "    DLColorSpaceRelease(colorSpace);\n"
                                          "    // resizing ends\n"
                                          "}\n"));
}

TEST_F(MainResource, MissingItemsTrailingLinesAndARunOfTheMethod)
{
    // Declarations end in a blank line; with nothing after them it collapses.
    auto colorOnly = make();
    colorOnly->requestMissingColor();
    EXPECT_EQ(text(*colorOnly), QStringLiteral("static void drawProbe(void)\n"
                                               "{\n"
                                               "    //// Color Declarations\n"
                                               "    DLColor* missingColor = DLMissingColor();\n"
                                               "}\n"));

    auto code = make();
    // Shadow, gradient and colour space are requested in this order but declared in the opposite
    // one. The clean-up releases them in reverse order of declaration, so the colour space,
    // created first, goes last.
    code->requestMissingShadow();
    code->requestMissingGradient();
    code->requestCGColorSpace();
    const QString method = text(*code);
    // A general block followed by another declaration block leaves two blank lines between them,
    // whereas in the previous test, where the clean-up follows directly, there is one. The
    // comparison is exact, so a change in spacing fails here too.
    EXPECT_EQ(method, QStringLiteral("static void drawProbe(void)\n"
                                     "{\n"
                                     "    //// General Declarations\n"
                                     "    DLColorSpace* colorSpace = DLColorSpaceCreateDeviceRGB();\n"
                                     "\n"
                                     "\n"
                                     "    //// Gradient Declarations\n"
                                     "    DLGradient* missingGradient = DLMissingGradient();\n"
                                     "\n"
                                     "    //// Shadow Declarations\n"
                                     "    DLShadow* missingShadow = DLMissingShadow();\n"
                                     "\n"
                                     "    //// Cleanup\n"
                                     "    DLShadowRelease(missingShadow);\n"
                                     "    DLGradientRelease(missingGradient);\n"
                                     "    DLColorSpaceRelease(colorSpace);\n"
                                     "}\n"));

    // The text comparisons above need no compiler; the rest of the test does.
    DL_REQUIRE_TOOL(probe::haveCompiler(), "the C compiler of the build");
    const probe::Run run = probe::compileAndRunProgram(method, QStringLiteral("main_resource_missing"));
    ASSERT_TRUE(run.compiled) << run.diagnostics.toStdString() << run.source.toStdString();
    ASSERT_TRUE(run.ran) << run.diagnostics.toStdString();
    QStringList calls;
    for (const probe::Call& call : run.calls)
        calls << call.name;
    // The recorded calls confirm at run time what the text promises: three objects are created and
    // each is released once, last created first.
    EXPECT_EQ(calls, (QStringList{"DLColorSpaceCreateDeviceRGB", "DLMissingGradient", "DLMissingShadow",
                                  "DLShadowRelease", "DLGradientRelease", "DLColorSpaceRelease"}));
}

TEST_F(MainResource, ColoursAreDeclaredInOrderAndStyleClassColoursOnlyForComponents)
{
    const auto ink = library->addColorWithName(QStringLiteral("Ink"), platform::Color::colorWithSRGBRed(0, 0, 0, 1));
    const auto light = library->addColorWithName(QStringLiteral("Light"),
                                                 platform::Color::colorWithSRGBRed(1, 1, 1, 1));
    const auto brand = library->addColorWithName(QStringLiteral("Brand"),
                                                 platform::Color::colorWithSRGBRed(1, 0, 0, 1));
    library->setColors({light, brand, ink});
    // Light now depends on Ink, although it stands before it in the library's list and is also
    // requested first. The expected text has ink above light, so a declaration that refers to its
    // parent finds it already declared.
    light->setParentColor(ink);
    // Brand is requested below like the others but is missing from the first expected text,
    // because a style-class colour is not declared again inside the method.
    brand->setUsage(DLLibraryItem::UsageStyleClass);

    auto code = make();
    // Since generate() is not called, this supplies the four spaces in front of the expected
    // lines.
    code->indent();
    code->setColorNeedsDeclaration(*light);
    code->setColorNeedsDeclaration(*brand);
    code->setColorNeedsDeclaration(*ink);
    // Black is not in the list given to setColors(), and it is still declared, under the
    // identifier blackColor.
    code->setColorNeedsDeclaration(*library->blackColor());
    const QString declared = code->declarations();
    EXPECT_EQ(declared, QStringLiteral("    //// Color Declarations\n"
                                       "    DLColor* blackColor = DLColorNamed(\"blackColor\");\n"
                                       "    DLColor* ink = DLColorNamed(\"Ink\");\n"
                                       "    DLColor* light = DLColorNamed(\"Light\");\n"
                                       "\n"));

    // Asking for components changes the result for the style-class colour: it now gets a local
    // declaration, followed by the line for its components. The 2 passed here returns in
    // "components 2 of brand".
    code->setColorNeedsComponentDeclaration(*brand, 2);
    EXPECT_TRUE(code->declarations().contains(QStringLiteral("    DLColor* brand = DLColorNamed(\"Brand\");\n"
                                                             "    // components 2 of brand\n")));
}

TEST_F(MainResource, FunctionVariablesPrecedeTheMethodOthersAreDeclaredInside)
{
    auto scale = library->addVariableWithName(QStringLiteral("Scale"), DLVariable::KindFunction);
    auto area = library->addVariableWithName(QStringLiteral("area"), DLVariable::KindExpression);
    auto style = library->addVariableWithName(QStringLiteral("styled"), DLVariable::KindExpression);
    KXError error;
    ASSERT_TRUE(dynamic_cast<DLValueProviderExpression&>(*scale->valueProvider())
                    .setExpression(QStringLiteral("arg1 * arg2"), {}, &error));
    ASSERT_TRUE(dynamic_cast<DLValueProviderExpression&>(*style->valueProvider())
                    .setExpression(QStringLiteral("7"), {}, &error));
    // This expression is set last because it refers to the other two variables. It uses the
    // function's identifier rather than its name, as the two may be spelled differently. With
    // styled at 7 it amounts to 3 * 7 + 1 = 22, but the generated code keeps the expression and
    // does not insert the result.
    ASSERT_TRUE(dynamic_cast<DLValueProviderExpression&>(*area->valueProvider())
                    .setExpression(scale->identifier() + QStringLiteral("(3, styled) + 1"), {}, &error))
        << error.message().toStdString();
    // As a style-class item, styled gets no declaration in the method; the expression reads it as
    // StyleKit.styled instead.
    style->setUsage(DLLibraryItem::UsageStyleClass);
    auto shape = DLGraphic::graphicWithCanvas<DLPathGraphic>(canvas);
    canvas->rootGroup()->addGraphic(shape);
    // This binding brings area into the drawing: it becomes the width in DLRectMake(0, -100, area,
    // 100), and the variables it refers to are handled along with it.
    shape->useVariable(area, QStringLiteral("displayWidth"));
    // Neither fill nor stroke: the shape declares no outline, so the method
    // holds only its rectangle.
    shape->setFill(DLNullItem::nullItem());
    shape->setStrokeColor(DLNullItem::nullItem());

    DLObjectSet<DLGraphic> selection;
    selection.insert(shape);
    auto code = make(selection);
    // The list is already filled after make(), before generation. It holds only the function; area
    // and styled are expressions and do not count.
    ASSERT_EQ(code->globalVariableFunctions().size(), 1u);
    // The generated function name is the identifier with a capital first letter, so the expected
    // text is built from the identifier instead of a literal.
    const QString call = foundation::stringWithCapitalizedFirstChar(scale->identifier());
    const QString method = text(*code);
    EXPECT_EQ(method, QStringLiteral("static double %1(double arg1, double arg2)\n"
                                          "{\n"
                                          "    return arg1 * arg2;\n"
                                          "}\n"
                                          "\n"
                                          "static void drawProbe(void)\n"
                                          "{\n"
                                          "    //// General Declarations\n"
                                          "    DLContext* context = DLCurrentContext();\n"
                                          "\n"
                                          "\n"
                                          "    //// Variable Declarations\n"
                                          "    double area = %1(3, StyleKit.styled) + 1;\n"
                                          "\n"
                                          "    //// Path Graphic Drawing\n"
                                          "    DLFillRect(context, \"pathGraphic\", DLRectMake(0, -100, area, 100));\n"
                                          "}\n")
                               .arg(call)) << method.toStdString();
}

TEST_F(MainResource, FramesThenSubframesInCanvasOrder)
{
    // The geometry decides the nesting. Outer covers 0 to 400 both ways, so a (10 to 110) and b
    // (200 to 300 across) lie inside it, while c starts at x = 1000 and stays a root frame.
    auto outer = addFrameAt(canvas, QStringLiteral("outer"), 0, 0, 400, 400);
    addFrameAt(canvas, QStringLiteral("a"), 10, 10, 100, 100);
    addFrameAt(canvas, QStringLiteral("b"), 200, 10, 100, 100);
    auto c = addFrameAt(canvas, QStringLiteral("c"), 1000, 0, 100, 100);
    addRect(canvas, QStringLiteral("inA"), 20, 20);
    addRect(canvas, QStringLiteral("inB"), 210, 20);
    addRect(canvas, QStringLiteral("inC"), 1010, 20);
    DLObjectSet<DLGraphic> selection;
    // Only the two root frames are selected. The expected texts still list a and b, which are
    // reached through outer.
    selection.insert(outer);
    selection.insert(c);

    // Brings up the visitor's class information before the probe is initialised; nothing else in
    // the test body names that class.
    DLFrameProbe_Frame::staticClassInfo();
    DLFrameProbe code;
    code.initWithCanvas(canvas, selection, library, QString());
    code.indent();
    // The canvas passes its free root frames in as parameters; without any,
    // every frame is declared.
    code.setParameters({});
    EXPECT_EQ(code.declarationsOfFrames(), QStringLiteral("    //// Frames\n"
                                                          "// frame outer\n"
                                                          "// frame c\n"
                                                          "\n"
                                                          "    //// Subframes\n"
                                                          "// frame a\n"
                                                          "// frame b\n"));
    // A root frame passed in as a parameter is not declared; its subframes are.
    code.setParameters({outer});
    EXPECT_EQ(code.declarationsOfFrames(), QStringLiteral("    //// Frames\n"
                                                          "// frame c\n"
                                                          "\n"
                                                          "    //// Subframes\n"
                                                          "// frame a\n"
                                                          "// frame b\n"));
    code.dedent();
}

TEST_F(MainResource, MethodCallLinesAndBaseMarkers)
{
    auto code = make();
    code->indent();
    // The first parameter name is joined to the method name with "With" and a capital, so draw and
    // canvas give drawWithCanvas; later names stand as they are. Without parameters, as in the
    // next call, the bare method name remains.
    EXPECT_EQ(code->codeForCallingMethodOnTarget(QStringLiteral("StyleKit"), QStringLiteral("draw"),
                                                 {QStringLiteral("canvas"), QStringLiteral("frame")},
                                                 {QStringLiteral("c"), QStringLiteral("f")}),
              QStringLiteral("    [StyleKit drawWithCanvas: c frame: f];\n"));
    EXPECT_EQ(code->codeForCallingMethodOnTarget(QStringLiteral("self"), QStringLiteral("refresh"), {}, {}),
              QStringLiteral("    [self refresh];\n"));
    // Building a call line has a side effect: the parts of the method name are registered as
    // identifiers one by one, so frame is found separately from drawWithCanvas.
    for (const char* identifier : {"drawWithCanvas", "frame", "refresh"})
        EXPECT_TRUE(code->registeredIdentifiers().contains(QLatin1String(identifier))) << identifier;
    // The brace goes on a new line at the current indentation, here the four spaces from indent()
    // above.
    EXPECT_EQ(code->curlyLeft(), QStringLiteral("\n    {"));
    code->registerHelperIdentifier(QStringLiteral("helper"));
    EXPECT_TRUE(code->allIdentifiers().contains(QStringLiteral("helper")));
    {
        // One name against no expressions trips a soft assertion. The block limits both the
        // expectation and the log capture to this single call, whose return value is ignored; just
        // the logged message is checked.
        testsupport::ExpectSoftAssertions expected;
        testsupport::LogCapture log;
        code->codeForCallingMethodOnTarget(QStringLiteral("x"), QStringLiteral("draw"), {QStringLiteral("a")}, {});
        EXPECT_TRUE(log.lines.join(QLatin1Char('\n'))
                        .contains(QStringLiteral("Parameter names should have matching number of parameter expressions")));
    }

    // The base class is used directly, without initWithCanvas(). These methods return marker texts
    // instead of empty strings, so a target that lacks its own version shows the gap in its
    // output.
    DLCodeProcedural base;
    EXPECT_EQ(base.mainResource(), QStringLiteral("!MainResourceCodeGenError!"));
    EXPECT_EQ(base.resourceForCopy(), QStringLiteral("!resourceForCopyCodeGenError!"));
    EXPECT_EQ(base.drawingMethodHeaderWithPrefix(QString(), QString(), false, QString(), false),
              QStringLiteral("!drawingMethodHeaderWithPrefixCodeGenError!"));
}

} // namespace
