// Generated text is checked by compiling and running it: the probe target
// writes C through the same hooks the real targets override, and the
// harness builds it against logging stand-ins and reads back what it did.

#include "CodegenTestSupport.h"
#include "probe/DLCodeProbe.h"
#include "probe/ProbeHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds small C programs out of the probe generator's hook results and checks what they do when
// run. A test appends statements to body through add, hands the text to probe::compileAndRun, then
// looks up logged values, recorded calls and graphics state depths in the returned run. A value
// can be checked afterwards because the program logs it, so a variable is declared first and then
// logged under the name the check asks for. SetUp has to initialise code before a hook is used.
class ProbeSnippet : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        code.initWithCanvas(document->allCanvases().front(), {}, document->library());
        // add asks code for its indentation each time, so the level raised here applies to every
        // line it appends.
        code.indent();
    }
    // Appends a statement line at the generator's indentation.
    void add(const QString& statement) { body += code.indentString() + statement + QLatin1Char('\n'); }

    std::shared_ptr<DLDocument> document;
    DLCodeProbe code;
    QString body;
};

TEST_F(ProbeSnippet, DeclarationsAndLiteralsCompileAndRun)
{
    DL_REQUIRE_TOOL(probe::haveCompiler(), "the C compiler of the build");

    add(code.declarationOfCGContext());
    // frame is the input for most of what follows: origin 10, 20 and size 30.5 by 40. The
    // fractional width gives the rounding and size checks something to lose.
    add(code.declarationOfVariableWithIdentifier(
        QStringLiteral("frame"), code.rectType(),
        code.rectFromExpressionsX(QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30.5"),
                                  QStringLiteral("40"))));
    add(code.declarationOfVariableWithIdentifier(QStringLiteral("zeroed"), code.rectType(),
                                                 code.rectWithZeroOriginFromRectExpression(QStringLiteral("frame"))));
    add(code.declarationOfVariableWithIdentifier(
        QStringLiteral("widest"), code.floatType(),
        code.maxFromExpression1(code.widthFromExpression(QStringLiteral("frame")),
                                code.heightFromExpression(QStringLiteral("frame")))));
    // The right edge is 10 + 30.5 = 40.5. Adding a half and flooring would give 41, so the
    // expected 40 shows that the constant 0.25 takes part in the rounding.
    add(code.declarationOfHelperVariableWithIdentifier(
        QStringLiteral("snapped"), code.floatType(),
        code.rounded(code.maxXFromExpression(QStringLiteral("frame")), QStringLiteral("0.25"))));
    add(code.declarationOfVariableWithIdentifier(QStringLiteral("flag"), code.boolType(),
                                                 code.boolExpressionForBool(true)));
    // Minimum x is 10 and middle y is 20 + 40 / 2 = 40, so the point is expected as 10 40.
    add(code.declarationOfVariableWithIdentifier(
        QStringLiteral("corner"), code.pointType(),
        code.pointFromExpressionX(code.minXFromExpression(QStringLiteral("frame")),
                                  code.midYFromExpression(QStringLiteral("frame")))));
    add(code.declarationOfArrayVariableWithIdentifier(QStringLiteral("dashes"), code.floatType(), 2,
                                                      QStringLiteral("{4, 2}")));
    add(code.declarationOfVariableWithIdentifier(
        QStringLiteral("area"), code.sizeType(),
        code.sizeRectAccessorFromExpression(QStringLiteral("frame"))));
    // The second save and restore sit inside the first pair, so the depth goes 0, 1, 2, 1, 0. That
    // gives the maximum of 2 and the final 0 checked below.
    add(code.saveGraphicsState());
    add(code.translateContextByX(code.xRectAccessorFromExpression(QStringLiteral("frame")),
                                 code.yRectAccessorFromExpression(QStringLiteral("frame"))));
    add(code.scaleContextByX(QStringLiteral("2"), QStringLiteral("0.5")));
    add(code.saveGraphicsState());
    add(code.restoreGraphicsState());
    add(code.restoreGraphicsState());
    add(code.commentWithContent(QStringLiteral("values the snippet reports")));
    // Reading each value here also keeps its variable in use; the program is built with -Werror,
    // and an unused one would stop the build.
    add(QStringLiteral("DLProbeLogRect(\"zeroed\", zeroed);"));
    add(QStringLiteral("DLProbeLogNumber(\"widest\", widest);"));
    add(QStringLiteral("DLProbeLogNumber(\"snapped\", snapped);"));
    add(QStringLiteral("DLProbeLogBool(\"flag\", flag);"));
    add(QStringLiteral("DLProbeLogPoint(\"corner\", corner);"));
    add(QStringLiteral("DLProbeLogNumber(\"dash\", dashes[0] + dashes[1]);"));
    add(QStringLiteral("DLProbeLogSize(\"area\", area);"));

    const probe::Run run = probe::compileAndRun(body, QStringLiteral("declarations"));
    // Without a built program the lookups below have nothing to read, so the test stops here. The
    // source is printed too, so that compiler messages can be matched to generated lines.
    ASSERT_TRUE(run.compiled) << run.diagnostics.toStdString() << "\n" << run.source.toStdString();
    ASSERT_TRUE(run.ran) << run.diagnostics.toStdString();
    EXPECT_EQ(run.value(QStringLiteral("rect"), QStringLiteral("zeroed")), QStringLiteral("0 0 30.5 40"));
    EXPECT_EQ(run.value(QStringLiteral("number"), QStringLiteral("widest")), QStringLiteral("40"));
    EXPECT_EQ(run.value(QStringLiteral("number"), QStringLiteral("snapped")), QStringLiteral("40"));
    EXPECT_EQ(run.value(QStringLiteral("bool"), QStringLiteral("flag")), QStringLiteral("1"));
    EXPECT_EQ(run.value(QStringLiteral("point"), QStringLiteral("corner")), QStringLiteral("10 40"));
    EXPECT_EQ(run.value(QStringLiteral("number"), QStringLiteral("dash")), QStringLiteral("6"));
    EXPECT_EQ(run.value(QStringLiteral("size"), QStringLiteral("area")), QStringLiteral("30.5 40"));
    ASSERT_EQ(run.callsNamed(QStringLiteral("DLTranslateCTM")).size(), 1);
    EXPECT_EQ(run.callsNamed(QStringLiteral("DLTranslateCTM")).front().arguments,
              (QStringList{QStringLiteral("10"), QStringLiteral("20")}));
    // One call builds frame and the other builds zeroed from frame's width and height; reading
    // parts of frame adds none.
    EXPECT_EQ(run.callsNamed(QStringLiteral("DLRectMake")).size(), 2);
    EXPECT_EQ(run.finalDepth, 0);
    EXPECT_EQ(run.maxDepth, 2);
    EXPECT_EQ(run.errors, 0);
    EXPECT_TRUE(code.registeredIdentifiers().contains(QStringLiteral("frame")));
    // A helper declaration goes to a register of its own, so snapped is looked up there and not
    // beside frame.
    EXPECT_TRUE(code.registeredHelperIdentifiers().contains(QStringLiteral("snapped")));
}

TEST_F(ProbeSnippet, StringLiteralsCarryEveryCharacter)
{
    DL_REQUIRE_TOOL(probe::haveCompiler(), "the C compiler of the build");
    const QString texts[] = {
        QStringLiteral("plain"),
        QStringLiteral("a \"quoted\" word"),
        QStringLiteral("back\\slash at the end\\"),
        QStringLiteral("trigraph ?\?/ and ?\?= stay"),
        QStringLiteral("two\nlines\tand a tab\r"),
        QStringLiteral("Grüße, 日本, 🎨 1"),
        QString(),
    };
    int index = 0;
    for (const QString& text : texts) {
        const QString identifier = QStringLiteral("text%1").arg(index++);
        add(code.declarationOfVariableWithIdentifier(identifier, code.stringType(),
                                                     code.sanitizedStringExpressionForString(text)));
        add(QStringLiteral("DLProbeLogString(\"%1\", %1);").arg(identifier));
        add(QStringLiteral("DLProbeLogNumber(\"%1\", %2);")
                .arg(identifier + QStringLiteral("length"), code.lengthStringAccessorFromExpression(identifier)));
    }
    const probe::Run run = probe::compileAndRun(body, QStringLiteral("strings"));
    ASSERT_TRUE(run.compiled) << run.diagnostics.toStdString() << "\n" << run.source.toStdString();
    ASSERT_TRUE(run.ran) << run.diagnostics.toStdString();
    // Counting starts over so that text0, text1 and so on meet the same texts as in the first
    // loop.
    index = 0;
    for (const QString& text : texts) {
        const QString identifier = QStringLiteral("text%1").arg(index++);
        EXPECT_EQ(run.value(QStringLiteral("string"), identifier), text) << identifier.toStdString();
        // Length means UTF-8 bytes, not characters. The text with the emoji is 15 UTF-16 units in
        // the QString but 23 bytes, so the generated accessor must report 23.
        EXPECT_EQ(run.value(QStringLiteral("number"), identifier + QStringLiteral("length")),
                  QString::number(text.toUtf8().size()));
    }
}

TEST_F(ProbeSnippet, UnbalancedGraphicsStatesAndBrokenCodeAreCaught)
{
    DL_REQUIRE_TOOL(probe::haveCompiler(), "the C compiler of the build");
    add(code.declarationOfCGContext());
    // This restore has no save before it. It counts as one error and leaves the depth at 0, since
    // the save after it ends at 1; had it gone down to -1, the final depth would be 0.
    add(code.restoreGraphicsState());
    add(code.saveGraphicsState());
    const probe::Run unbalanced = probe::compileAndRun(body, QStringLiteral("unbalanced"));
    ASSERT_TRUE(unbalanced.ran) << unbalanced.diagnostics.toStdString();
    EXPECT_EQ(unbalanced.errors, 1);
    EXPECT_EQ(unbalanced.finalDepth, 1);

    // A hook the probe leaves to the base writes its marker, which does not compile.
    const probe::Run marked = probe::compileAndRun(
        code.declarationOfVariableWithIdentifier(QStringLiteral("r"), code.rectType(),
                                                 code.drawingMethodHeaderWithPrefix({}, {}, {}, {}, false)),
        QStringLiteral("marker"));
    EXPECT_FALSE(marked.compiled);
    // An unused declaration is an error under -Werror.
    const probe::Run unused = probe::compileAndRun(
        code.declarationOfVariableWithIdentifier(QStringLiteral("w"), code.floatType(), QStringLiteral("1")),
        QStringLiteral("unused"));
    EXPECT_FALSE(unused.compiled);
}

} // namespace
