// The JavaScript canvas generator: the drawing function's header and the
// page's call, what resolution independence adds, rounding through
// Math.floor, the call of another drawing function, the support library's
// fixed order and the requests its functions make, and a text value that
// would end the page's inline script. Whether the script runs is the check
// in Node (tests/codegen_check).

#include "CodegenTestSupport.h"
#include "codegen/targets/DLCodeCanvasJavaScript.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLFrame.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// The generator with resources a test adds, as image files a drawing added.
// It keeps the generator's class name, so its visitor family is found.
class WithResources : public DLCodeCanvasJavaScript {
public:
    // Each resource holds the same one-byte content, so only its name can decide whether the
    // preload takes it. The key is wrapped in platform::Value, the form resource() uses for its
    // lookup.
    void addResource(const char* name)
    {
        m_resources.insert(platform::Value(QString::fromLatin1(name)), platform::Value(QByteArray("x")));
    }
};

// Each test adds its library items and frames first, then calls make(), sets parameters or
// requests functions, and reads either a direct result or the files that generate() wrote.
class CanvasJavaScriptTarget : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        // newDocument() has to supply at least one canvas, as front() on an empty list is
        // undefined.
        canvas = document->allCanvases().front();
        // The identifier ends up in the function name: button gives drawButton, which the header,
        // page and script expectations below spell out. Changing it here means changing them too.
        canvas->setIdentifier(QStringLiteral("button"));
        canvas->setWidth(240);
        canvas->setHeight(120);
        library = document->library();
    }
    // Builds a new generator on every call. Requested functions and set parameters stay with the
    // generator, so a loop that calls make() for each case keeps one case from satisfying the
    // next.
    std::shared_ptr<DLCodeCanvasJavaScript> make(qint64 resolutionBehavior = 0)
    {
        return DLCodeCanvasJavaScript::codeForCanvas(canvas, {}, library, resolutionBehavior, QString());
    }
    // Reads one generated file as text. The tests call generate() before it, since that call
    // writes index.html and canvas.js into the resources.
    static QString resource(const DLCode& code, const char* name)
    {
        return code.resources().value(platform::Value(QString::fromLatin1(name))).toString();
    }
    // The names of the library's functions, in their order.
    static QStringList functionNames(const QString& library)
    {
        QStringList names;
        // With the multiline option ^ matches at every line start, not just at the start of the
        // text. A header must therefore stand at column zero: "function arc(" gives arc, while the
        // same header behind four spaces is not listed.
        static const QRegularExpression header(QStringLiteral("^function (\\w+)\\("),
                                               QRegularExpression::MultilineOption);
        // Matches are walked from the start of the text to its end, so the list keeps the order in
        // which the functions are written. The order check below depends on that.
        for (auto it = header.globalMatch(library); it.hasNext();)
            names << it.next().captured(1);
        return names;
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};

TEST_F(CanvasJavaScriptTarget, HeadersListCanvasParametersFramesAndResizing)
{
    const auto tint = library->addColorWithName(QStringLiteral("tint"), platform::Color::colorWithSRGBRed(1, 0, 0, 1));
    const auto frame = addFrameAt(canvas, QStringLiteral("frame"), 10, 20, 30, 40);
    struct Case {
        const char* name;
        DLCodeProcedural::Parameters parameters;
        bool resizing;
        const char* header;
    };
    // Parameters follow canvas in the order they were set. With resizing on, the frame is followed
    // by targetFrame, and resizing closes the list.
    const Case cases[] = {
        {"nothing", {}, false, "function drawButton(canvas)"},
        {"colour and frame with resizing", {tint, frame}, true,
         "function drawButton(canvas, tint, frame, targetFrame, resizing)"},
        {"colour alone", {tint}, false, "function drawButton(canvas, tint)"},
    };
    for (const Case& c : cases) {
        auto code = make();
        // The header is built from these two settings, so both are made before it is asked for.
        code->setParameters(c.parameters);
        code->setShouldGenerateResizingMethod(c.resizing);
        EXPECT_EQ(code->drawingMethodHeaderWithPrefix(QStringLiteral("drawButton"), QString(), false, QString(),
                                                      false),
                  QString::fromLatin1(c.header))
            << c.name;
        // A caller builds a colour argument with makeColor; resizing brings
        // the resizing function and makeRect.
        EXPECT_EQ(code->needsMakeColorFunction(), !c.parameters.empty()) << c.name;
        EXPECT_EQ(code->needsResizingInfrastructure(), c.resizing) << c.name;
        EXPECT_EQ(code->needsMakeRectFunction(), c.resizing) << c.name;
    }
}

TEST_F(CanvasJavaScriptTarget, PageAndScriptOfACanvasWithoutParameters)
{
    auto code = make();
    // Page and script come from the same generate() call, so the function name in one can be
    // compared with the call in the other.
    code->generate();
    const QString page = resource(*code, "index.html");
    const QString script = resource(*code, "canvas.js");
    // The call passes the canvas element's id as a string. It has to equal the id attribute
    // checked next, or the script would not find the element.
    EXPECT_TRUE(page.contains(QStringLiteral("            drawButton('mainCanvas');\n"))) << qPrintable(page);
    EXPECT_TRUE(page.contains(QStringLiteral("<canvas id=\"mainCanvas\" width=\"240\" height=\"120\"></canvas>")))
        << qPrintable(page);
    // The script by the name it is written as, beside the page; nothing
    // reaches the style class, so its script is not loaded.
    EXPECT_TRUE(page.contains(QStringLiteral("<script type=\"text/javascript\" src=\"canvas.js\"></script>")))
        << qPrintable(page);
    // The pattern stops before the file name, so any second loaded script would raise the count to
    // 2, whatever it is called.
    EXPECT_EQ(page.count(QStringLiteral("<script type=\"text/javascript\" src=")), 1) << qPrintable(page);
    EXPECT_TRUE(script.contains(QStringLiteral("function drawButton(canvas) {\n"))) << qPrintable(script);
    EXPECT_EQ(code->mainResource(), QStringLiteral("canvas.js"));
    EXPECT_TRUE(code->isWebTarget());
}

TEST_F(CanvasJavaScriptTarget, OnlyResolutionIndependenceWritesPixelRatioCode)
{
    struct Case {
        qint64 behavior;
        bool independent;
    };
    // Only behaviour 1 turns independence on. The value 2 is tried as well, which rules out a test
    // for "not zero".
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
        auto code = make(c.behavior);
        code->generate();
        const QString script = resource(*code, "canvas.js");
        EXPECT_EQ(code->isResolutionIndependent(), c.independent) << c.behavior;
        // The whole script is searched, so both a definition and a call of initializeCanvas count.
        // With independence off neither may be left behind.
        EXPECT_EQ(script.contains(QStringLiteral("initializeCanvas")), c.independent) << c.behavior;
        EXPECT_EQ(script.contains(QStringLiteral("pixelRatio")), c.independent) << c.behavior;
        // This name is absent in all three cases, also where pixel ratio code is written.
        EXPECT_FALSE(script.contains(QStringLiteral("isRetina"))) << c.behavior;
        EXPECT_EQ(code->wantsConditionalRetinaBlocks(), c.independent) << c.behavior;
    }
}

// The written offset is 0.5 less the constant. Constant 0 gives e + 0.5, so 2.7 becomes floor(3.2)
// = 3; constant 1 gives e - 0.5, so 2.7 becomes floor(2.2) = 2. At 0.5 the offset is zero and the
// term is left out altogether.
TEST_F(CanvasJavaScriptTarget, RoundingFloorsTheExpressionLessTheConstant)
{
    auto code = make();
    const struct {
        const char* constant;
        const char* expected;
    } cases[] = {
        {"0.5", "Math.floor(e)"},
        {"0", "Math.floor(e + 0.5)"},
        {"1", "Math.floor(e - 0.5)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(code->rounded(QStringLiteral("e"), QString::fromLatin1(c.constant)), QString::fromLatin1(c.expected))
            << c.constant;
}

TEST_F(CanvasJavaScriptTarget, CallsPassArgumentsByPositionAndOnlyThePairsThatExist)
{
    auto code = make();
    // The parameter name a does not appear in the output: a JavaScript call has no argument
    // labels, so only the expression 1 is written after canvas.
    EXPECT_EQ(code->codeForCallingMethodOnTarget(QStringLiteral("T"), QStringLiteral("drawX"), {QStringLiteral("a")},
                                                 {QStringLiteral("1")}),
              QStringLiteral("T.drawX(canvas, 1);\n"));
    // Without pairs the list ends after canvas, with no trailing comma.
    EXPECT_EQ(code->codeForCallingMethodOnTarget(QStringLiteral("T"), QStringLiteral("drawX"), {}, {}),
              QStringLiteral("T.drawX(canvas);\n"));
    // Both objects must exist before the mismatched call: its assertion is expected here, and the
    // text it logs is gathered in log.lines.
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    // Two names meet one expression. The pair a and 1 is written, and b, which has no expression,
    // is dropped.
    EXPECT_EQ(code->codeForCallingMethodOnTarget(QStringLiteral("T"), QStringLiteral("drawX"),
                                                 {QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("1")}),
              QStringLiteral("T.drawX(canvas, 1);\n"));
    // The whole list is compared, so exactly one line may be logged, and the two well-formed calls
    // above belong outside the capture.
    EXPECT_EQ(log.lines, QStringList{QStringLiteral(
                             "ASSERT FAILED: Parameter names should have matching number of parameter expressions")});
}

TEST_F(CanvasJavaScriptTarget, NothingRequestedGivesClearCanvasAlone)
{
    auto code = make();
    // clearCanvas is written without any request. It takes either an element or its id: a string
    // is looked up in the document, anything else is used as it is. The comparison is on the full
    // text, including the blank line that separates it from a following function.
    EXPECT_EQ(code->infrastructure(),
              QStringLiteral("function clearCanvas(canvas) {\n"
                             "    canvas = typeof canvas === 'string' ? document.getElementById(canvas) : canvas;\n"
                             "    canvas.getContext('2d').clearRect(0, 0, canvas.width, canvas.height);\n"
                             "}\n\n"));
}

TEST_F(CanvasJavaScriptTarget, LibraryFunctionsBringWhatTheyCallInTheFixedOrder)
{
    struct Case {
        const char* name;
        // A callable instead of a flag, because the cases differ in kind: some request one
        // function, one requests three, and the resolution case sets a property without requesting
        // anything.
        std::function<void(DLCodeCanvasJavaScript&)> request;
        QStringList functions;
    };
    // Asking for the hue function alone yields eight functions with clearCanvas, as each brings
    // what it calls in turn. Callers may stand before the functions they call, because JavaScript
    // hoists function declarations.
    const Case cases[] = {
        {"hue", [](DLCodeCanvasJavaScript& c) { c.requestColorWithHueFunction(); },
         {"clearCanvas", "colorWithHue", "makeHSVAColor", "makeColor", "rgbaComponents", "hslaComponents",
          "HSVAFromRGBA", "RGBAFromHSVA"}},
        // Either reader brings both, and they bring both conversions.
        {"hsla reader", [](DLCodeCanvasJavaScript& c) { c.requestHSLAComponentsFunction(); },
         {"clearCanvas", "rgbaComponents", "hslaComponents", "HSVAFromRGBA", "RGBAFromHSVA"}},
        {"resizing", [](DLCodeCanvasJavaScript& c) { c.requestResizingInfrastructure(); },
         {"clearCanvas", "applyResizingBehavior", "makeRect", "equalRects", "makeSize"}},
        {"resolution", [](DLCodeCanvasJavaScript& c) { c.setIsResolutionIndependent(true); },
         {"clearCanvas", "initializeCanvas"}},
        {"shapes", [](DLCodeCanvasJavaScript& c) {
             // The requests are made in the order rounded rectangle, oval, arc, yet the library
             // writes oval, arc, roundedRect. The order of requests must not show in the output.
             c.requestRoundedRectFunction();
             c.requestOvalFunction();
             c.requestArcFunction();
         },
         {"clearCanvas", "oval", "arc", "roundedRect"}},
    };
    for (const Case& c : cases) {
        auto code = make();
        c.request(*code);
        // Lists are compared whole, so a function too many fails as well as a missing or misplaced
        // one. The generator is at its outermost level here, which functionNames() needs to see
        // the headers.
        EXPECT_EQ(functionNames(code->infrastructure()), c.functions) << c.name;
    }
}

TEST_F(CanvasJavaScriptTarget, LibraryKeepsTheGeneratorsIndentation)
{
    auto code = make();
    // One level is four spaces, so the header starts at column four and the body at eight. The
    // level must be set before infrastructure() writes the text.
    code->indent();
    code->requestMakePointFunction();
    // Only the end is compared, since clearCanvas is written ahead of makePoint.
    EXPECT_TRUE(code->infrastructure().endsWith(
        QStringLiteral("    function makePoint(x, y) {\n        return {x: x, y: y};\n    }\n\n")));
}

TEST_F(CanvasJavaScriptTarget, TextThatWouldEndThePageScriptIsEscaped)
{
    const auto label = library->addVariableWithName(QStringLiteral("label"), DLVariable::KindText);
    label->setStringValue(QStringLiteral("a</script><script>alert(1)</script>"));
    auto code = make();
    // Being a parameter puts the text into the page's call, and so as a literal inside the inline
    // script element.
    code->setParameters({label});
    code->generate();
    const QString page = resource(*code, "index.html");
    // An HTML parser ends a script element at the first closing tag, even within a JavaScript
    // string. Left as they are, the two closing tags in the value would bring the count to 4.
    EXPECT_EQ(page.count(QStringLiteral("</script>")), 2) << qPrintable(page); // the two script elements
    // In a JavaScript string \/ means the same as /, so the drawing function still receives the
    // original text. The opening tag is passed through unchanged.
    EXPECT_TRUE(page.contains(QStringLiteral("drawButton('mainCanvas', 'a<\\/script><script>alert(1)<\\/script>');")))
        << qPrintable(page);
}

TEST_F(CanvasJavaScriptTarget, PageArgumentsFollowTheParametersAndOmittedFramesDrawAtTheirPlace)
{
    // Colour parts are scaled to 0..255 and rounded, so 0.5 becomes 127.5 and then 128. Alpha
    // stays a fraction.
    const auto tint = library->addColorWithName(QStringLiteral("tint"), platform::Color::colorWithSRGBRed(1, 0.5, 0, 0.25));
    const auto width = library->addVariableWithName(QStringLiteral("width"), DLVariable::KindNumber);
    width->setDoubleValue(12.5);
    const auto frame = addFrameAt(canvas, QStringLiteral("frame"), 10, 20, 30, 40);
    auto code = make();
    code->setParameters({tint, width, frame});
    code->generate();
    const QString page = resource(*code, "index.html");
    // The text stops at makeRect( on purpose: this test is about the order and kind of the
    // arguments, not the frame's numbers.
    EXPECT_TRUE(page.contains(QStringLiteral("drawButton('mainCanvas', 'rgba(255, 128, 0, 0.25)', 12.5, makeRect(")))
        << qPrintable(page);
    const QString script = resource(*code, "canvas.js");
    EXPECT_TRUE(script.contains(QStringLiteral("function drawButton(canvas, tint, width, frame) {\n"))) << qPrintable(script);
    // A caller that leaves out the last argument passes undefined in JavaScript. The default
    // applies only then, so a frame that was passed is kept.
    EXPECT_TRUE(script.contains(QStringLiteral("    frame = frame === undefined ? makeRect("))) << qPrintable(script);
    // The colour argument is built with makeColor, the frame with makeRect.
    EXPECT_TRUE(script.contains(QStringLiteral("function makeColor(r, g, b, a) {"))) << qPrintable(script);
    // The page's call uses makeRect too, so the definition has to be in the script the page loads.
    EXPECT_TRUE(script.contains(QStringLiteral("function makeRect(x, y, w, h) {"))) << qPrintable(script);
}

// The page's call runs outside the drawing function: a point parameter is
// one object, and an expression naming a library colour passes the colour's
// value, as the colour's local name is not declared there.
TEST_F(CanvasJavaScriptTarget, PageArgumentsNeedNothingDeclaredInTheDrawingFunction)
{
    // No alpha is given, and the page shows the colour as opaque, with 1 as its last part.
    library->addColorWithName(QStringLiteral("accent"), platform::Color::colorWithSRGBRed(1, 0, 0));
    const auto tint = library->addVariableWithName(QStringLiteral("tint"), DLVariable::KindExpression);
    auto* provider = dynamic_cast<DLValueProviderExpression*>(tint->valueProvider().get());
    // The provider is used through this pointer below, so the test has to stop here if the
    // variable holds another kind. The pointer does not own it; tint does.
    ASSERT_TRUE(provider);
    KXError error;
    ASSERT_TRUE(provider->setExpression(QStringLiteral("accent"), {}, &error)) << qPrintable(error.message());
    const auto spot = library->addVariableWithName(QStringLiteral("spot"), DLVariable::KindPoint);
    spot->setPointValue(platform::Point(10, 20));
    auto code = make();
    // The parameters are set in the reverse of the order in which the variables were added. The
    // call starts with the point, so it follows this list and not the library.
    code->setParameters({spot, tint});
    code->generate();
    const QString page = resource(*code, "index.html");
    EXPECT_TRUE(page.contains(QStringLiteral("drawButton('mainCanvas', makePoint(10, 20), 'rgba(255, 0, 0, 1)');")))
        << qPrintable(page);
    // makePoint is called from the page but defined in canvas.js, so the argument must also have
    // requested the function.
    EXPECT_TRUE(resource(*code, "canvas.js").contains(QStringLiteral("function makePoint(x, y) {")));
}

// A frame parameter whose width is derived from another parameter is
// written in the drawing function over that parameter's name: the page,
// which has none of the function's locals, passes the frame's rectangle as
// it is now.
TEST_F(CanvasJavaScriptTarget, PageArgumentOfAFrameBoundToAnotherParameterIsItsRectangleNow)
{
    const auto size = library->addVariableWithName(QStringLiteral("size"), DLVariable::KindNumber);
    size->setDoubleValue(12.5);
    // The frame starts 30 wide. The binding below changes that to 25, which lets the page's number
    // tell the bound width from the original one.
    const auto frame = addFrameAt(canvas, QStringLiteral("frame"), 10, 20, 30, 40);
    KXError error;
    auto provider = DLValueProviderExpression::providerWithExpression(QStringLiteral("size * 2"), frame.get(), &error);
    ASSERT_TRUE(provider) << qPrintable(error.message());
    DLPropertyValueProviders providers = frame->propertyValueProviders();
    // The provider is stored under displayWidth, but it is width() that shows its effect. The
    // changed set reaches the frame through the setter on the next line.
    providers.set(QStringLiteral("displayWidth"), provider);
    frame->setPropertyValueProviders(providers);
    // 12.5 * 2 = 25 proves that the binding is in force. Without this stop, a failed binding would
    // look like a fault in the generated page.
    ASSERT_DOUBLE_EQ(frame->width(), 25);
    auto code = make();
    code->setParameters({size, frame});
    code->generate();
    const QString page = resource(*code, "index.html");
    // The captured text may not contain a closing parenthesis, so the match also requires four
    // plain arguments: a nested call or a bracketed expression would not fit.
    static const QRegularExpression call(QStringLiteral("drawButton\\('mainCanvas', 12.5, makeRect\\(([^)]*)\\)\\);"));
    const QRegularExpressionMatch match = call.match(page);
    ASSERT_TRUE(match.hasMatch()) << qPrintable(page);
    const QStringList parts = match.captured(1).split(QStringLiteral(", "));
    // The elements are indexed below, so the count must be exact before that.
    ASSERT_EQ(parts.size(), 4) << qPrintable(page);
    // Width is the third argument and height the fourth. Only the width is bound, so the height is
    // still 40.
    EXPECT_EQ(parts[2], QStringLiteral("25")) << qPrintable(page);
    EXPECT_EQ(parts[3], QStringLiteral("40")) << qPrintable(page);
    // The drawing function itself still follows the parameter.
    EXPECT_TRUE(resource(*code, "canvas.js").contains(QStringLiteral("size * 2"))) << qPrintable(resource(*code, "canvas.js"));
}

TEST_F(CanvasJavaScriptTarget, ThePagePreloadsTheImageFiles)
{
    auto code = std::make_shared<WithResources>();
    // codeForCanvas() would make the plain generator, so the derived one is created directly and
    // given its canvas and library here, before anything else is called on it.
    code->initWithCanvas(canvas, {}, library, QString());
    // Without image files the result is empty, not a div with nothing in it.
    EXPECT_EQ(code->imagePreload(), QString());
    code->addResource("images/photo.png");
    // A file that is not an image, added between two that are, must leave no trace. The png and
    // the jpg are both taken.
    code->addResource("notes.txt");
    code->addResource("images/photo_2x.jpg");
    code->indent();
    EXPECT_EQ(code->imagePreload(),
              QStringLiteral("    <div style=\"display: none\">\n"
                             "        <img src=\"images/photo.png\" width=\"1\" height=\"1\" alt=\"Preload of "
                             "images/photo.png\" />\n"
                             "        <img src=\"images/photo_2x.jpg\" width=\"1\" height=\"1\" alt=\"Preload of "
                             "images/photo_2x.jpg\" />\n"
                             "    </div>\n"));
    // The extra level served the direct call only. generate() indents the block itself, so it has
    // to start from the outermost level again.
    code->dedent();
    code->generate();
    const QString page = resource(*code, "index.html");
    EXPECT_TRUE(page.contains(
        QStringLiteral("\n    <div style=\"display: none\">\n        <img src=\"images/photo.png\"")))
        << qPrintable(page);
    // The hidden block is the last thing in the body, directly before the closing tags.
    EXPECT_TRUE(page.endsWith(QStringLiteral("    </div>\n</body>\n</html>\n"))) << qPrintable(page);
}

TEST_F(CanvasJavaScriptTarget, TheRegistryMakesTheGenerator)
{
    const auto code = DLCode::codeForCanvas(canvas, {}, library, DLDocument::TargetJavaScript, 0, 0, 0, 0, 1, "");
    // The factory returns the base type, so the cast shows which class was chosen for
    // TargetJavaScript. A null result stops the test before it is used.
    const auto* javaScript = dynamic_cast<DLCodeCanvasJavaScript*>(code.get());
    ASSERT_TRUE(javaScript);
    // The factory's arguments switch resolution independence on, unlike make() with its default of
    // 0.
    EXPECT_TRUE(javaScript->isResolutionIndependent());
    EXPECT_TRUE(javaScript->shouldGenerateInfrastructure());
}

} // namespace
