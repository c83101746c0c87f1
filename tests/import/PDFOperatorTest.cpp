/*
 * Checks the PDF operator table and what single operators do, by running short content streams and
 * reading back what they leave behind. The usual path is that pageWithContent turns a text into a
 * page, the test asserts that the page exists, scanned runs the stream, and the test then looks at
 * the layers under the root group, the final graphics state, captured log messages or the page's
 * issues. Two tests leave out the scan: one looks at the table itself, the other invokes operators
 * by token on a content with a hand-built path. The image maker is static state of DLPDFContent,
 * so the test that replaces it does so through a scope guard.
 */
#include "import/DLPDFContent.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFOperator.h"
#include "import/DLPDFStream.h"

#include "import/PDFContentTestSupport.h"
#include "import/PDFImportTestSupport.h"

#include "platform/Assert.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using pdfcontenttest::pageWithContent;
using pdfcontenttest::pathLayers;

// Folds "no paint" and "a paint without a solid colour", such as a pattern, into nullopt, so a
// comparison with an expected colour fails normally instead of dereferencing nothing.
std::optional<platform::Color> solidColorOf(const std::optional<DLPDFPaint>& paint)
{
    if (!paint || !paint->solidColor())
        return std::nullopt;
    return paint->solidColor()->color();
}

// Restores the image maker when the test ends.
class ScopedImageMaker {
public:
    // The member initialiser runs before the body, so m_saved holds the earlier maker by the time
    // the new one is installed.
    explicit ScopedImageMaker(DLPDFContent::ImageMaker maker) : m_saved(DLPDFContent::imageMaker())
    {
        DLPDFContent::setImageMaker(std::move(maker));
    }
    // Being a destructor, this also runs when an ASSERT returns early or an exception leaves the
    // test, so later tests don't get a maker whose captured locals are gone.
    ~ScopedImageMaker() { DLPDFContent::setImageMaker(m_saved); }

private:
    DLPDFContent::ImageMaker m_saved;
};

} // namespace

TEST(DLPDFOperator, TableHoldsEachOperatorOnce)
{
    // Held by reference, because the address is compared with that of a second call further down.
    const auto& operators = DLPDFOperator::knownOperators();
    EXPECT_EQ(operators.size(), 70u);
    // Sets drop duplicates, so their sizes tell whether a name was used twice.
    QSet<QString> symbols, callbacks, categories;
    for (const auto& op : operators) {
        symbols.insert(op->symbol());
        callbacks.insert(op->callback()->name());
        categories.insert(op->category());
        // Both lookups must lead back to the very entry they were asked about; a symbol or
        // callback name shared by two entries would fail here for one of them.
        EXPECT_EQ(DLPDFOperator::operatorForCallbackName(op->callback()->name()), op);
        EXPECT_EQ(DLPDFOperator::operatorForSymbol(op->symbol()), op);
        EXPECT_TRUE(op->callback()->function());
    }
    EXPECT_EQ(symbols.size(), 70);
    EXPECT_EQ(callbacks.size(), 70);
    // Categories are shared between operators: 70 entries fall into 14 of them.
    EXPECT_EQ(categories.size(), 14);
    EXPECT_EQ(DLPDFOperator::operatorForSymbol(QStringLiteral("S"))->category(), QStringLiteral("PathPainting"));
    EXPECT_EQ(DLPDFOperator::operatorForSymbol(QStringLiteral("S"))->callback()->name(), QStringLiteral("stroke"));
    // PDF defines both symbols, "d0" for Type 3 glyph widths and "ID" for the start of inline
    // image data, but neither has an entry, and the lookup answers with a value that tests false.
    EXPECT_FALSE(DLPDFOperator::operatorForSymbol(QStringLiteral("d0")));
    EXPECT_FALSE(DLPDFOperator::operatorForSymbol(QStringLiteral("ID")));
    // The table is built once.
    EXPECT_EQ(&DLPDFOperator::knownOperators(), &operators);
    // The table made for scanning must have as many entries as the list, so an operator added to
    // one has to reach the other.
    EXPECT_EQ(DLPDFContent::newOperatorTable().count(), 70u);
}

TEST(DLPDFOperator, PaintingMakesPathLayers)
{
    struct Case {
        const char* content;
        // The checks return void, as ASSERT macros require. A failing ASSERT therefore leaves just
        // the check, and the loop goes on to the issues and the next case.
        std::function<void(const std::vector<std::shared_ptr<DLPDFBezierLayer>>&)> check;
    };
    const Case cases[] = {
        {"1 0 0 rg 0 0 1 RG 10 10 20 20 re h B",
         [](const auto& paths) {
             // "B" fills and strokes at once, which gives one layer with two paints rather than
             // two layers. The width is 1 because the stream sets none.
             ASSERT_EQ(paths.size(), 1u);
             EXPECT_EQ(solidColorOf(paths[0]->fill()), DLPDFColorSpace::deviceRGB().colorWithComponents({1, 0, 0})->color());
             EXPECT_EQ(solidColorOf(paths[0]->stroke()), DLPDFColorSpace::deviceRGB().colorWithComponents({0, 0, 1})->color());
             EXPECT_EQ(paths[0]->bezierPath().lineWidth(), 1);
         }},
        {"10 10 20 20 re f 10 10 20 20 re S",
         [](const auto& paths) {
             // A fill followed by a stroke of the same path is joined into one layer that carries
             // both paints.
             ASSERT_EQ(paths.size(), 1u);
             EXPECT_TRUE(paths[0]->fill());
             EXPECT_TRUE(paths[0]->stroke());
         }},
        {"10 10 20 20 re f 10 10 20 21 re S",
         [](const auto& paths) {
             // The second rectangle is 21 high instead of 20, so the paths differ and the fill and
             // the stroke keep separate layers.
             ASSERT_EQ(paths.size(), 2u);
             EXPECT_FALSE(paths[0]->stroke());
             EXPECT_FALSE(paths[1]->fill());
             EXPECT_TRUE(paths[1]->stroke());
         }},
        {"0 w 10 10 m 20 20 l S",
         [](const auto& paths) {
             ASSERT_EQ(paths.size(), 1u);
             // A line width of 0 still yields a layer, but one without a stroke.
             EXPECT_FALSE(paths[0]->stroke());
         }},
        {"2 0 0 2 0 0 cm 1.5 w 10 M [3] 0 d 0 0 m 5 5 l S",
         [](const auto& paths) {
             ASSERT_EQ(paths.size(), 1u);
             // The matrix is applied to the path and its width: 1.5 * 2 gives 3, and the end point
             // (5, 5) lands on (10, 10).
             const platform::BezierPath& path = paths[0]->bezierPath();
             EXPECT_EQ(path.lineWidth(), 3);
             EXPECT_EQ(path.miterLimit(), 20);
             EXPECT_EQ(path.lineDashPattern(), (std::vector<double>{3, 3}));
             EXPECT_EQ(path.bounds(), platform::Rect(0, 0, 10, 10));
         }},
        {"0 0 m 10 0 l 10 10 l f*",
         [](const auto& paths) {
             ASSERT_EQ(paths.size(), 1u);
             // The star in "f*" selects the even-odd rule. A path that is filled but not stroked
             // has width 0.
             EXPECT_EQ(paths[0]->bezierPath().windingRule(), platform::WindingRule::EvenOdd);
             EXPECT_EQ(paths[0]->bezierPath().lineWidth(), 0);
         }},
        {"1 2 3 w 0 0 m 5 0 l S",
         [](const auto& paths) {
             ASSERT_EQ(paths.size(), 1u);
             // "w" takes the operand nearest to it, the 3; the 1 and 2 before it don't disturb the
             // stroke.
             EXPECT_EQ(paths[0]->bezierPath().lineWidth(), 3);
         }},
        {"0 0 m 10 10 20 20 30 30 c 5 5 40 40 v 1 1 50 50 y h 0 0 1 1 re n 10 0 l s",
         [](const auto& paths) {
             // "n" ends a path without painting it, so the curves and the rectangle are gone and
             // the two elements come from "10 0 l s" alone.
             ASSERT_EQ(paths.size(), 1u);
             // "l" with no current point starts the path.
             EXPECT_EQ(paths[0]->bezierPath().elementCount(), 2);
         }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.content);
        auto file = pageWithContent(testCase.content);
        ASSERT_TRUE(file.page);
        pdftest::LogCapture log;
        auto content = pdfcontenttest::scanned(file);
        testCase.check(pathLayers(content->rootGroupLayer()));
        // Odd input such as spare operands or a zero width must not be recorded as an issue of the
        // page.
        EXPECT_TRUE(file.page->issues().empty());
    }
}

TEST(DLPDFOperator, LeftOperandsAndUnknownCallbacksAreLogged)
{
    auto file = pageWithContent("1 2 3 w");
    ASSERT_TRUE(file.page);
    // Has to exist before the scan, since the leftover operands are reported while scanning.
    pdftest::LogCapture log;
    auto content = pdfcontenttest::scanned(file);
    EXPECT_EQ(content->graphicsState()->lineWidth(), 3);
    // One message per leftover value: of 1, 2 and 3, the operator used the 3.
    EXPECT_EQ(log.count(QStringLiteral("PDF Import Error: Value left on stack: Number 2")), 1);
    EXPECT_EQ(log.count(QStringLiteral("PDF Import Error: Value left on stack: Number 1")), 1);

    // An unknown callback name is logged and the call returns; it doesn't throw, unlike the wrong
    // context below.
    DLPDFOperator::handleOperatorForCallbackName(QStringLiteral("dance"), content.get());
    EXPECT_EQ(log.count(QStringLiteral("PDF Import Error: Operator for callback \u201Cdance\u201D is unknown")), 1);
    // The context parameter accepts a pointer to an int as readily as one to a content. "stroke"
    // is a known name, so the exception comes from the pointer and not from the lookup.
    int notAContent = 0;
    EXPECT_THROW(DLPDFOperator::handleOperatorForCallbackName(QStringLiteral("stroke"), &notAContent),
                 platform::PreconditionFailure);
}

TEST(DLPDFOperator, PaintingWithoutAPathFailsTheImport)
{
    // Stroking, filling and clipping each need a path; "W n" shows that this holds for a clip that
    // paints nothing.
    for (const char* text : {"S", "f", "W n"}) {
        SCOPED_TRACE(text);
        auto file = pageWithContent(text);
        ASSERT_TRUE(file.page);
        // The failure travels out of the scan as an exception, unlike leftover operands, which are
        // just logged. The cast discards the unused result.
        EXPECT_THROW((void)pdfcontenttest::scanned(file), platform::PreconditionFailure);
    }
}

TEST(DLPDFOperator, TextStateOperators)
{
    struct Case {
        const char* content;
        std::function<void(const DLPDFTextState&)> check;
    };
    // The first two cases differ only in size: a character spacing of 0.25 is kept, while 2 reads
    // back as 0, as does the 5 in the last case. "Tz" takes a percentage, so 50 is stored as the
    // factor 0.5.
    const Case cases[] = {
        {"2 Tc", [](const DLPDFTextState& t) { EXPECT_EQ(t.characterSpacing(), 0); }},
        {"0.25 Tc", [](const DLPDFTextState& t) { EXPECT_EQ(t.characterSpacing(), 0.25); }},
        {"50 Tz", [](const DLPDFTextState& t) { EXPECT_EQ(t.horizontalScale(), 0.5); }},
        {"3 Tw 14 TL 2 Ts 5 Tr",
         [](const DLPDFTextState& t) {
             EXPECT_EQ(t.wordSpacing(), 3);
             EXPECT_EQ(t.leading(), 14);
             EXPECT_EQ(t.rise(), 2);
             EXPECT_EQ(t.renderingMode(), 5);
         }},
        {"BT 5 6 TD", [](const DLPDFTextState& t) {
             // "TD" moves the line start and also sets the leading to the negated vertical offset,
             // so 6 becomes -6.
             EXPECT_EQ(t.leading(), -6);
             EXPECT_EQ(t.baselineTransform(), platform::AffineTransform::translation(5, 6));
         }},
        {"BT 1 0 0 1 10 20 Tm 1 2 Td 4 5 (x) \"", [](const DLPDFTextState& t) {
             // "Tm" puts the origin at (10, 20) and "Td" adds (1, 2), giving (11, 22). The quote
             // operator then moves down by the leading, which is still 0, and showing the "x"
             // doesn't move the baseline transform.
             EXPECT_EQ(t.baselineTransform(), platform::AffineTransform::translation(11, 22));
             // The quote operator takes word spacing, character spacing and string in that order,
             // so the 4 is the word spacing.
             EXPECT_EQ(t.wordSpacing(), 4);
             EXPECT_EQ(t.characterSpacing(), 0);
         }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.content);
        auto file = pageWithContent(testCase.content);
        ASSERT_TRUE(file.page);
        pdftest::LogCapture log;
        auto content = pdfcontenttest::scanned(file);
        // Read after the stream has ended: the text state outlasts its operators, even where "BT"
        // has no matching "ET".
        testCase.check(content->graphicsState()->text());
    }
}

TEST(DLPDFOperator, InlineImagesReachTheImageMakerWithFullKeys)
{
    // Holds copies, because the maker receives its arguments by reference and they are examined
    // after the scan.
    struct Seen {
        QByteArray data;
        platform::ValueDictionary dictionary;
    };
    // Declared before the guard, so it is destroyed after the guard has removed the lambda that
    // refers to it.
    std::vector<Seen> seen;
    ScopedImageMaker maker([&](DLPDFContent&, const QByteArray& data, const platform::ValueDictionary& dictionary) {
        seen.push_back({data, dictionary});
        auto layer = DLPDFImageLayer::layer();
        return layer;
    });
    // The first image uses a single abbreviated filter; the second has a filter array under the
    // short key and then the full key as well.
    auto file = pageWithContent("BI /W 2 /H 1 /CS /G /BPC 8 /F /AHx ID 00ff> EI\n"
                                "BI /W 1 /H 1 /CS /RGB /BPC 8 /F [/AHx /Fl] /Filter /DCT ID abc EI");
    ASSERT_TRUE(file.page);
    auto content = pdfcontenttest::scanned(file);
    ASSERT_EQ(seen.size(), 2u);
    using platform::Value;
    const platform::ValueDictionary& first = seen[0].dictionary;
    EXPECT_EQ(first.value(QStringLiteral("Width")), Value(qint64(2)));
    EXPECT_EQ(first.value(QStringLiteral("Height")), Value(qint64(1)));
    EXPECT_EQ(first.value(QStringLiteral("ColorSpace")), Value(QStringLiteral("DeviceGray")));
    EXPECT_EQ(first.value(QStringLiteral("BitsPerComponent")), Value(qint64(8)));
    EXPECT_EQ(first.value(QStringLiteral("Filter")), Value(QStringLiteral("ASCIIHexDecode")));
    // Five keys were written and five arrive, so a full key replaces its abbreviation instead of
    // being added beside it.
    EXPECT_EQ(first.count(), 5);
    // The bytes as stored: the image maker decodes them.
    EXPECT_EQ(seen[0].data, QByteArray("00ff>"));
    // A filter array stays as written; a full "Filter" key is read as written too.
    const platform::ValueDictionary& second = seen[1].dictionary;
    EXPECT_EQ(second.value(QStringLiteral("ColorSpace")), Value(QStringLiteral("DeviceRGB")));
    // The blanks after "ID" and before "EI" separate the data from the operators and are not part
    // of it.
    EXPECT_EQ(seen[1].data, QByteArray("abc"));
    // The maker's layers join the root directly, one for each image, without a group around them.
    EXPECT_EQ(pdfcontenttest::groupAt(content->rootGroupLayer(), 0), nullptr);
    EXPECT_EQ(content->rootGroupLayer()->sublayers().size(), 2u);
}

TEST(DLPDFOperator, FormsPatternsAndXObjects)
{
    // An ordinary form's layers join the top group; a transparency group
    // comes as one group with the fill opacity in effect and no clip.
    auto file = pageWithContent(
        "/GS gs /Plain Do /Group Do /PS Do /Missing Do", "/ExtGState << /GS << /ca 0.5 >> >> "
                                                         "/XObject << /Plain 5 0 R /Group 6 0 R /PS 7 0 R >>",
        {testsupport::pdfStream("/Subtype /Form /BBox [0 0 10 10]", "0 0 1 1 re f 2 2 1 1 re f"),
         testsupport::pdfStream("/Subtype /Form /BBox [0 0 10 10] /Group << /S /Transparency /K true >>",
                                "0 0 3 3 re f"),
         testsupport::pdfStream("/Subtype /PS", "0 0 moveto")});
    ASSERT_TRUE(file.page);
    auto content = pdfcontenttest::scanned(file);
    const auto& root = content->rootGroupLayer();
    // Two paths from /Plain and one group from /Group. The PostScript XObject and the missing name
    // add no layer.
    ASSERT_EQ(root->sublayers().size(), 3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<DLPDFBezierLayer>(root->sublayers()[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<DLPDFBezierLayer>(root->sublayers()[1]));
    auto group = pdfcontenttest::groupAt(root, 2);
    ASSERT_TRUE(group);
    // The 0.5 comes from the "ca" entry that "/GS gs" put in effect before the form was drawn.
    EXPECT_EQ(group->opacity(), 0.5);
    EXPECT_FALSE(group->clip());
    EXPECT_EQ(pathLayers(group).size(), 1u);
    // The one issue stems from "/K true" on the transparency group; neither /PS nor /Missing
    // raises one.
    ASSERT_EQ(file.page->issues().size(), 1u);
    EXPECT_EQ(file.page->issues()[0].label(), QStringLiteral("Knockout Attribute"));
}

TEST(DLPDFOperator, TilingPatternsScanInThePagesInitialState)
{
    // /P brings its own colours (PaintType 1). /U is a mere shape (PaintType 2) and takes its
    // colour from the 0.5 given to "scn" in the /CS space. /Sh is of another pattern type and no
    // path is painted with it.
    auto file = pageWithContent(
        "2 0 0 2 0 0 cm 1 0 0 rg /Pattern cs /P scn 0 0 20 20 re f /CS cs 0.5 /U scn 0 0 4 4 re f /Sh scn",
        "/Pattern << /P 5 0 R /U 6 0 R /Sh << /PatternType 2 >> >> /ColorSpace << /CS [/Pattern /DeviceGray] >>",
        {testsupport::pdfStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 12 /YStep 14",
                                "0 0 5 5 re f"),
         testsupport::pdfStream("/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8",
                                "0 0 2 2 re f")});
    ASSERT_TRUE(file.page);
    auto content = pdfcontenttest::scanned(file);
    const auto paths = pathLayers(content->rootGroupLayer());
    ASSERT_EQ(paths.size(), 2u);
    ASSERT_TRUE(paths[0]->fill());
    const DLPDFPaint& colored = *paths[0]->fill();
    ASSERT_TRUE(colored.isPattern());
    // Frame and steps are as the pattern states them; the page's scale of 2 is not multiplied in.
    EXPECT_EQ(colored.patternFrame(), platform::Rect(0, 0, 10, 10));
    EXPECT_EQ(colored.patternStep(), (platform::Point{12, 14}));
    EXPECT_FALSE(colored.patternColor());
    const auto inside = pathLayers(colored.patternLayer());
    ASSERT_EQ(inside.size(), 1u);
    // Not scaled by the page's "cm", not red: the page's state at the start.
    EXPECT_EQ(inside[0]->bezierPath().bounds(), platform::Rect(0, 0, 5, 5));
    // Black in device gray is the fill colour a page starts with.
    EXPECT_EQ(solidColorOf(inside[0]->fill()), DLPDFColorSpace::deviceGray().colorWithComponents({0})->color());

    ASSERT_TRUE(paths[1]->fill());
    const DLPDFPaint& uncolored = *paths[1]->fill();
    ASSERT_TRUE(uncolored.isPattern());
    ASSERT_TRUE(uncolored.patternColor());
    // The operand before the pattern name is a component of the underlying space: 0.5 in
    // DeviceGray.
    EXPECT_EQ(*uncolored.patternColor(), DLPDFColorSpace::deviceGray().colorWithComponents({0.5})->color());

    // Two tiling patterns were used, yet one issue is listed, and selecting /Sh adds none.
    ASSERT_EQ(file.page->issues().size(), 1u);
    EXPECT_EQ(file.page->issues()[0].label(), QStringLiteral("Tiling Patterns"));
}

TEST(DLPDFOperator, InvokingByTokenJoinsDescriptions)
{
    auto file = pageWithContent("");
    ASSERT_TRUE(file.page);
    // Makes a content without scanning, so the path that "S" needs is put in by hand.
    auto content = DLPDFContent::contentWithPage(file.page);
    content->currentPath().moveToPoint({0, 0});
    content->currentPath().lineToPoint({10, 0});
    // The operators run in the order given and their descriptions are joined with a comma.
    EXPECT_EQ(content->invokeOperators({"h", "S"}), QStringLiteral("Close, Stroke: 1"));
    // Operands are pushed in stream order, so 1, 0, 0 is read as red, green, blue.
    EXPECT_EQ(content->pushOperandsAndInvokeOperator({qint64(1), qint64(0), qint64(0)}, "rg"),
              QStringLiteral("Set RGB Fill Color: 1, 0, 0 (red)"));
    EXPECT_EQ(DLPDFOperator::descriptionOfColor(std::optional<platform::Color>()), QStringLiteral("none"));
    // The matrix is shown as rotation, scale and translation: the first axis maps to (0, 1), which
    // is 90 degrees, both axes keep length 1, and the offset is (10, 20).
    EXPECT_EQ(DLPDFTransformText(platform::AffineTransform(0, 1, -1, 0, 10, 20)), QStringLiteral("90\u00B0 {1\u00D7, 1\u00D7} {10, 20}"));
    EXPECT_EQ(DLPDFRectText(platform::Rect(0, 0, 612, 792)), QStringLiteral("{{0, 0}, {612, 792}}"));
    // Negative zero must not show its sign.
    EXPECT_EQ(DLPDFAngleText(-0.0), QStringLiteral("0\u00B0"));
    // A name that is already full passes through unchanged, while an abbreviation is expanded.
    EXPECT_EQ(DLPDFOperator::keyFromInlineImageKeyAbbreviation(QStringLiteral("Width")), QStringLiteral("Width"));
    EXPECT_EQ(DLPDFOperator::valueFromInlineImageValueAbbreviation(QStringLiteral("DCT")), QStringLiteral("DCTDecode"));
}

TEST(DLPDFOperator, NumbersPastDoublesRangeDrawNothing)
{
    // PDF numbers have no exponent: a huge scale is written out in digits.
    const QByteArray huge = "1" + QByteArray(300, '0') + ".0";
    const QByteArray scale = huge + " 0 0 " + huge + " 0 0 cm ";
    // The scale is applied twice: 1e300 fits in a double, but the product 1e600 is beyond the
    // limit of about 1.8e308. "Q" brings back the unscaled matrix for the last rectangle.
    auto file = pageWithContent("q " + scale + scale + "0 0 " + huge + " " + huge + " re f 0 0 1 1 re S Q 0 0 1 1 re f");
    ASSERT_TRUE(file.page);
    pdftest::LogCapture log;
    auto content = pdfcontenttest::scanned(file);
    // One message, since the first "cm" is accepted and the second alone overflows.
    EXPECT_EQ(log.count(QStringLiteral("PDF Import Error: Transform out of range is ignored.")), 1);
    // Under the huge scale nothing has a finite outline and width; after the restore, drawing goes on.
    const auto paths = pathLayers(content->rootGroupLayer());
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->bezierPath().bounds(), platform::Rect(0, 0, 1, 1));
}
