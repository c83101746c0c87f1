/*
 * Checks how text operators in a PDF content stream become text layers, by scanning small pages
 * built in memory and reading back strings, attributes, clips and reported issues. The first tests
 * cover the font side: names, descriptors, substitutes and encodings. The others follow shown text
 * through rendering mode, placement, spacing and kerning into attributed strings. State that is
 * gone or changed once the scan ends is read by a callback that runs where the word "probe" stands
 * in the content, so its position decides what a test sees. Issues gather on the page, so the
 * order of calls matters where a test expects none before it expects one.
 */
#include "import/DLPDFContent.h"
#include "import/DLPDFIssue.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFPage.h"
#include "import/DLPDFUnicodeMap.h"

#include "import/PDFContentTestSupport.h"
#include "import/PDFImportTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pdfcontenttest::pageWithContent;

// The objects handed to pageWithContent are numbered from 5 in list order, so F1 refers to the
// first one. Resources and object lists in the tests below must keep to this numbering.
const QByteArray kHelvetica = "/Font << /F1 5 0 R >>";
const QByteArray kHelveticaObject = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// Looks at sublayers and not at a group's clip, so text that does nothing but clip is missing from
// the result. A null layer fails both casts and adds nothing.
void collectTextLayers(const std::shared_ptr<DLPDFLayer>& layer, std::vector<std::shared_ptr<DLPDFTextLayer>>& out)
{
    if (auto text = std::dynamic_pointer_cast<DLPDFTextLayer>(layer)) {
        out.push_back(text);
    } else if (auto group = std::dynamic_pointer_cast<DLPDFGroupLayer>(layer)) {
        for (const auto& child : group->sublayers())
            collectTextLayers(child, out);
    }
}

std::vector<std::shared_ptr<DLPDFTextLayer>> textLayersOf(const std::shared_ptr<DLPDFLayer>& root)
{
    std::vector<std::shared_ptr<DLPDFTextLayer>> out;
    collectTextLayers(root, out);
    return out;
}

// The groups clipped by a text layer.
void collectTextClips(const std::shared_ptr<DLPDFLayer>& layer, std::vector<std::shared_ptr<DLPDFTextLayer>>& out)
{
    auto group = std::dynamic_pointer_cast<DLPDFGroupLayer>(layer);
    if (!group)
        return;
    // The cast gives null both for a group without a clip and for a clip that is not text, so
    // neither is collected.
    if (auto clip = std::dynamic_pointer_cast<DLPDFTextLayer>(group->clip()))
        out.push_back(clip);
    // Clipped groups can be nested, so the search goes on below a group whether or not it had a
    // text clip.
    for (const auto& child : group->sublayers())
        collectTextClips(child, out);
}

// Scans a page with Helvetica as F1 drawing `content`.
std::shared_ptr<DLPDFContent> scannedText(const QByteArray& content, pdfcontenttest::PageFile* keep = nullptr)
{
    pdfcontenttest::PageFile file = pageWithContent(content, kHelvetica, {kHelveticaObject});
    auto scanned = pdfcontenttest::scanned(file);
    if (keep)
        *keep = file;
    return scanned;
}

// An empty result means the character has no kern attribute at all. The tests keep this apart from
// a kern of 0, which is an explicit value.
std::optional<double> kernAt(const platform::AttributedString& text, qsizetype index)
{
    return text.attributesAtIndex(index).kern;
}

// The font covers the whole string and no kern is set, so a test can add kerns to single
// characters from a known start.
platform::AttributedString helveticaText(const QString& string, double size)
{
    platform::TextAttributes attributes;
    attributes.font = platform::Font::fontWithName(QStringLiteral("Helvetica"), size);
    return platform::AttributedString(string, attributes);
}

// Labels keep the order of the page's issues and repeats are not merged, so comparing with a list
// of one label also proves that the issue was reported once.
QStringList issueLabels(const DLPDFPage& page, const QString& type)
{
    QStringList out;
    for (const DLPDFIssue& issue : page.issues()) {
        if (issue.type() == type)
            out << issue.label();
    }
    return out;
}

} // namespace

TEST(PDFTextFonts, SubsetTagsWeightsAndFlags)
{
    // A subset tag is exactly six capital letters and a plus sign with a name after it. Five
    // letters, a small letter among the six, a missing plus or nothing after the plus leave the
    // name as it is.
    EXPECT_EQ(DLPDFContent::fontNameByRemovingSubsetTag(QStringLiteral("ABCDEF+Helvetica")), QStringLiteral("Helvetica"));
    EXPECT_EQ(DLPDFContent::fontNameByRemovingSubsetTag(QStringLiteral("ABCDEFGHIJ")), QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(DLPDFContent::fontNameByRemovingSubsetTag(QStringLiteral("ABCDE+Helvetica")),
              QStringLiteral("ABCDE+Helvetica"));
    EXPECT_EQ(DLPDFContent::fontNameByRemovingSubsetTag(QStringLiteral("ABCDEf+Helvetica")),
              QStringLiteral("ABCDEf+Helvetica"));
    EXPECT_EQ(DLPDFContent::fontNameByRemovingSubsetTag(QStringLiteral("ABCDEF+")), QStringLiteral("ABCDEF+"));

    struct WeightCase {
        platform::Value weight;
        double trait;
    };
    // The expected traits lie on two slopes that meet at 400: above it (700 - 400) / 500 gives
    // 0.6, below it (250 - 400) / 300 gives -0.5. Both ends, 100 and 900, reach -1 and 1. The null
    // value stands for a descriptor without a weight, which counts as regular.
    const WeightCase weights[] = {{400, 0}, {700, 0.6}, {100, -1}, {900, 1}, {250, -0.5}, {platform::Value(), 0}};
    for (const WeightCase& c : weights) {
        platform::ValueDictionary descriptor;
        if (!c.weight.isNull())
            descriptor.insert(QStringLiteral("FontWeight"), c.weight);
        const auto made = DLPDFContent::fontDescriptorFromDictionary(descriptor);
        ASSERT_TRUE(made);
        EXPECT_NEAR(made->weight, c.trait, 1e-12) << c.weight.toDouble();
    }

    struct FlagsCase {
        int flags;
        unsigned traits;
    };
    // The values are sums of the PDF font flags: 1 fixed pitch, 2 serif, 8 script, 32 nonsymbolic,
    // 64 italic. 34 is 2 + 32, and the serif bit is what keeps it from being classed as sans serif
    // like 32 alone.
    const FlagsCase flags[] = {
        {32, DLPDFFontDescriptor::kSansSerifClass},
        {34, 0},
        {8 + 64, DLPDFFontDescriptor::kScriptsClass | platform::FontTraitItalic},
        {1 + 32, DLPDFFontDescriptor::kSansSerifClass | platform::FontTraitFixedPitch},
    };
    for (const FlagsCase& c : flags)
        EXPECT_EQ(DLPDFContent::fontSymbolicTraitsForFlags(std::uint64_t(c.flags)), c.traits) << c.flags;

    platform::ValueDictionary descriptor;
    descriptor.insert(QStringLiteral("FontName"), QStringLiteral("ABCDEF+Some-Font"));
    descriptor.insert(QStringLiteral("ItalicAngle"), -12);
    descriptor.insert(QStringLiteral("FontStretch"), QStringLiteral("SemiCondensed"));
    descriptor.insert(QStringLiteral("Flags"), 34);
    const auto made = DLPDFContent::fontDescriptorFromDictionary(descriptor);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, QStringLiteral("Some-Font"));
    // PDF gives a negative angle to a font leaning right, while the slant is positive for it: 12 /
    // 30 is 0.4.
    EXPECT_NEAR(made->slant, 0.4, 1e-12);
    // Flags 34 contribute no trait, as in the cases above, so the condensed trait can come from
    // the FontStretch entry alone.
    EXPECT_EQ(made->symbolicTraits, unsigned(platform::FontTraitCondensed));
    EXPECT_FALSE(DLPDFContent::fontDescriptorFromDictionary(std::nullopt));
}

TEST(PDFTextFonts, FontsByNameDescendantAndDescriptor)
{
    // Object 7 has no name here because it is reached through the DescendantFonts array of the
    // Type0 font.
    const QByteArray resources = "/Font << /Tag 5 0 R /Type0 6 0 R /Serif 8 0 R /Lost 9 0 R /Bad 10 0 R >>";
    const QList<QByteArray> objects{
        "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Helvetica >>",
        "<< /Type /Font /Subtype /Type0 /BaseFont /XYZQRS+NoSuchFontAnywhere /Encoding /Identity-H"
        " /DescendantFonts [7 0 R] >>",
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Courier >>",
        "<< /Type /Font /Subtype /TrueType /BaseFont /NoSuchSerifFont /FontDescriptor"
        " << /Type /FontDescriptor /FontName /NoSuchSerifFont /Flags 34 /FontWeight 400 >> >>",
        "<< /Type /Font /Subtype /TrueType /BaseFont /NoSuchLostFont >>",
        "<< /Type /Encoding /BaseFont /Helvetica >>",
    };
    pdfcontenttest::PageFile file = pageWithContent("", resources, objects);
    ASSERT_TRUE(file.page);
    DLPDFContent content(file.page);
    auto fontOf = [&](const char* name) {
        return content.fontFromFontDictionary(*content.fontDictionaryForName(QString::fromLatin1(name)));
    };
    EXPECT_EQ(fontOf("Tag").fontName(), QStringLiteral("Helvetica"));
    // The Type0 font's own name matches no font, so the name of its descendant decides.
    EXPECT_EQ(fontOf("Type0").fontName(), QStringLiteral("Courier"));
    const platform::Font serif = fontOf("Serif");
    ASSERT_FALSE(serif.isNull());
    // The name is unknown here too, but the descriptor is enough to pick a substitute that is
    // neither the default font nor a missing font worth reporting.
    EXPECT_NE(serif.fontName(), DLPDFContent::defaultFont().fontName());
    EXPECT_FALSE(serif.traits() & platform::FontTraitItalic);
    // This has to stand before the request for Lost, which adds an issue to the same page.
    EXPECT_TRUE(issueLabels(*file.page, DLPDFIssue::kMissingFont).isEmpty());
    EXPECT_EQ(fontOf("Lost").fontName(), DLPDFContent::defaultFont().fontName());
    // Without a descriptor there is nothing to choose a substitute by, so the default font is used
    // and the name is reported, once.
    EXPECT_EQ(issueLabels(*file.page, DLPDFIssue::kMissingFont), QStringList{QStringLiteral("NoSuchLostFont")});
    {
        pdftest::LogCapture log;
        // The wrong Type entry rules the dictionary out even though its BaseFont names a font that
        // exists.
        EXPECT_EQ(fontOf("Bad").fontName(), DLPDFContent::defaultFont().fontName());
        EXPECT_EQ(log.count(QStringLiteral("PDF Import Error: Invalid Font dictionary with type \u201CEncoding\u201D")), 1);
    }
}

TEST(PDFTextFonts, EncodingsAndTheirReports)
{
    const QByteArray resources = "/Font << /Win 5 0 R /Diff 6 0 R /Odd 7 0 R /Map 8 0 R /Broken 9 0 R >>";
    // The map takes one-byte codes from 00 to FF and sends 41, the letter A, to U+0062, the letter
    // b. The changed letter shows that the map was used and not the font's encoding.
    const QByteArray cmap = testsupport::pdfStream(
        "", "begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar <41> <0062> endbfchar");
    const QList<QByteArray> objects{
        "<< /Type /Font /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /BaseFont /Helvetica /Encoding << /BaseEncoding /MacRomanEncoding /Differences [65 /B] >> >>",
        "<< /Type /Font /BaseFont /Helvetica /Encoding /StandardEncoding >>",
        "<< /Type /Font /BaseFont /Helvetica /ToUnicode 10 0 R >>",
        "<< /Type /Font /BaseFont /Helvetica /ToUnicode 11 0 R >>",
        cmap,
        testsupport::pdfStream("", "no code space here"),
    };
    pdfcontenttest::PageFile file = pageWithContent("", resources, objects);
    ASSERT_TRUE(file.page);
    DLPDFContent content(file.page);
    auto dictionary = [&](const char* name) { return *content.fontDictionaryForName(QString::fromLatin1(name)); };
    const QStringList none;
    const QStringList reported{QStringLiteral("Text Encodings")};

    EXPECT_EQ(content.encodingFromFontDictionary(dictionary("Win")), DLPDFStringEncoding::WindowsLatin1);
    // A font without an encoding name is read as MacRoman.
    EXPECT_EQ(content.encodingForName(std::nullopt), DLPDFStringEncoding::MacRoman);
    // Identity-H has two-byte codes, which are read as big-endian UTF-16 units.
    EXPECT_EQ(content.encodingForName(QStringLiteral("Identity-H")), DLPDFStringEncoding::UTF16BE);
    EXPECT_EQ(issueLabels(*file.page, DLPDFIssue::kLimitedSupport), none);
    // Selecting the font also sets what decodeString uses, so this call must come before the
    // decoding below. The first two words of the returned description are compared; whatever
    // follows them is left open.
    EXPECT_EQ(content.useFontDictionary(dictionary("Map"), 12).section(QLatin1Char(' '), 0, 1),
              QStringLiteral("Helvetica 12pt"));
    EXPECT_EQ(content.decodeString(QByteArray("AA")), QStringLiteral("bb"));
    EXPECT_EQ(issueLabels(*file.page, DLPDFIssue::kLimitedSupport), none);

    // Each name gets its own page, since the issues of one font would otherwise be counted with
    // those of the next.
    for (const char* name : {"Diff", "Odd", "Broken"}) {
        pdfcontenttest::PageFile fresh = pageWithContent("", resources, objects);
        DLPDFContent other(fresh.page);
        pdftest::LogCapture log;
        other.useFontDictionary(*other.fontDictionaryForName(QString::fromLatin1(name)), 10);
        EXPECT_EQ(issueLabels(*fresh.page, DLPDFIssue::kLimitedSupport), reported) << name;
        // The text still decodes with what there is.
        EXPECT_EQ(other.decodeString(QByteArray("Hi")), QStringLiteral("Hi")) << name;
    }
}

TEST(PDFTextRuns, RunsBecomeLayersByRenderingMode)
{
    struct Case {
        const char* what;
        QByteArray content;
        std::optional<QString> painted;
        std::optional<QString> clip;
    };
    // The Tr operand selects the mode: 0 fills, 3 paints nothing, 4 fills and adds to the clip, 7
    // only adds to the clip. A change from 7 to 0 within one text object therefore parts the text
    // into a clip "a" and a painted "b". T*, ' and " each start a new line, which appears as a
    // line break inside one layer's string.
    const Case cases[] = {
        {"a word and a trailing space", "BT /F1 12 Tf 10 20 Td (word ) Tj ET", QStringLiteral("word"), std::nullopt},
        {"only white space", "BT /F1 12 Tf (  ) Tj ET", std::nullopt, std::nullopt},
        {"invisible", "BT /F1 12 Tf 3 Tr (hidden) Tj ET", std::nullopt, std::nullopt},
        {"clip only", "BT /F1 12 Tf 7 Tr (clip) Tj ET 0 0 10 10 re f", std::nullopt, QStringLiteral("clip")},
        {"filled and clipping", "BT /F1 12 Tf 4 Tr (both) Tj ET", QStringLiteral("both"), QStringLiteral("both")},
        {"clipping ends mid-run", "BT /F1 12 Tf 7 Tr (a) Tj 0 Tr (b) Tj ET", QStringLiteral("b"), QStringLiteral("a")},
        {"lines are paragraphs", "BT /F1 12 Tf 14 TL (one) Tj T* (two) Tj ET", QStringLiteral("one\ntwo"),
         std::nullopt},
        {"' moves to the next line", "BT /F1 12 Tf (a) Tj (b) ' ET", QStringLiteral("a\nb"), std::nullopt},
        {"\" with spacings 0", "BT /F1 12 Tf (a) Tj 0 0 (b) \" ET", QStringLiteral("a\nb"), std::nullopt},
        {"text outside a text object", "/F1 12 Tf (lost) Tj", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        auto content = scannedText(c.content);
        const auto layers = textLayersOf(content->rootGroupLayer());
        std::vector<std::shared_ptr<DLPDFTextLayer>> clips;
        collectTextClips(content->rootGroupLayer(), clips);
        // Clips are not among the sublayers unless they are painted too.
        const auto& painted = layers;
        if (c.painted) {
            // Exactly one layer is expected even where two Tj operators show text, because a text
            // object's lines are gathered into one string.
            ASSERT_EQ(painted.size(), 1u) << c.what;
            EXPECT_EQ(painted.front()->text()->string(), *c.painted) << c.what;
        } else {
            EXPECT_TRUE(painted.empty()) << c.what;
        }
        if (c.clip) {
            ASSERT_EQ(clips.size(), 1u) << c.what;
            EXPECT_EQ(clips.front()->text()->string(), *c.clip) << c.what;
        } else {
            EXPECT_TRUE(clips.empty()) << c.what;
        }
    }
}

TEST(PDFTextRuns, PlacementSizeAndColours)
{
    // The font is selected at size 1 and the text matrix scales by 13.5. Mode 2 fills and strokes,
    // so both colours set before BT must arrive, red for the fill and blue for the stroke.
    auto content = scannedText("1 0 0 rg 0 0 1 RG 2 w BT /F1 1 Tf 13.5 0 0 13.5 30 40 Tm 2 Tr 150 Tz 3 Ts (Hi) Tj ET");
    const auto layers = textLayersOf(content->rootGroupLayer());
    ASSERT_EQ(layers.size(), 1u);
    const platform::AffineTransform& t = layers.front()->textTransform();
    // The scale has moved into the font, 1 x 13.5 points, so the transform keeps the position and
    // a scale of 1. Leaving the 13.5 in both would enlarge the text twice.
    EXPECT_NEAR(t.a, 1, 1e-9);
    EXPECT_NEAR(t.d, 1, 1e-9);
    EXPECT_NEAR(t.tx, 30, 1e-9);
    EXPECT_NEAR(t.ty, 40, 1e-9);
    const platform::TextAttributes attributes = layers.front()->text()->attributesAtIndex(0);
    ASSERT_TRUE(attributes.font);
    EXPECT_EQ(attributes.font->fontName(), QStringLiteral("Helvetica"));
    EXPECT_NEAR(attributes.font->pointSize(), 13.5, 1e-9);
    ASSERT_TRUE(attributes.foregroundColor);
    EXPECT_NEAR(attributes.foregroundColor->redComponent(), 1, 1e-9);
    ASSERT_TRUE(attributes.strokeColor);
    EXPECT_NEAR(attributes.strokeColor->blueComponent(), 1, 1e-9);
    // The sign tells the two stroking modes apart: negative means filled and stroked, positive
    // means stroked only, as in the second half of this test. The amount is the line width set by
    // "2 w".
    EXPECT_EQ(attributes.strokeWidth, -2);
    // Expansion is the natural logarithm of the horizontal scale, so 150 percent becomes ln 1.5
    // and 100 percent would be 0.
    EXPECT_NEAR(attributes.expansion, std::log(1.5), 1e-9);
    // The rise is given in text space, so it grows with the matrix: 3 x 13.5 is 40.5.
    EXPECT_NEAR(attributes.baselineOffset, 3 * 13.5, 1e-9);

    // Stroked only: the fill is transparent.
    auto stroked = scannedText("1 0 0 rg BT /F1 10 Tf 1 Tr (S) Tj ET");
    const auto strokedLayers = textLayersOf(stroked->rootGroupLayer());
    ASSERT_EQ(strokedLayers.size(), 1u);
    const platform::TextAttributes strokedAttributes = strokedLayers.front()->text()->attributesAtIndex(0);
    ASSERT_TRUE(strokedAttributes.foregroundColor);
    EXPECT_EQ(strokedAttributes.foregroundColor->alphaComponent(), 0);
    // No line width is set in this content, so the PDF default of 1 applies.
    EXPECT_EQ(strokedAttributes.strokeWidth, 1);
}

TEST(PDFTextRuns, SpacingBecomesKerning)
{
    // Word spacing grows the kern of every word's last character.
    platform::AttributedString words(QStringLiteral("a bc"));
    DLPDFContent::addWordSpacing(words, 2);
    EXPECT_EQ(kernAt(words, 0), 2.0);
    EXPECT_EQ(kernAt(words, 1), std::nullopt);
    EXPECT_EQ(kernAt(words, 2), std::nullopt);
    EXPECT_EQ(kernAt(words, 3), 2.0);

    // A displacement before the first character indents the first line of
    // the first paragraph only.
    platform::AttributedString lines(QStringLiteral("ab\ncd"));
    // The third argument is the index of the character about to follow. At 0 there is no earlier
    // character to carry a kern, so the distance goes into the indent, and the two calls add up: 3
    // + 1 is 4.
    DLPDFContent::expandSpace(lines, 3, 0);
    DLPDFContent::expandSpace(lines, 1, 0);
    // Index 2 is the line break, which belongs to the first paragraph and has to share its style.
    for (qsizetype i : {0, 1, 2})
        EXPECT_EQ(lines.attributesAtIndex(i).paragraphStyle.value_or(platform::ParagraphStyle()).firstLineHeadIndent, 4)
            << i;
    EXPECT_FALSE(lines.attributesAtIndex(3).paragraphStyle);
    EXPECT_EQ(kernAt(lines, 0), std::nullopt);

    // TJ: −250 at size 10 is 2.5 after the A; 0.4 is rounding; a
    // displacement before the first character does nothing.
    struct Case {
        const char* content;
        QString text;
        std::optional<double> kern;
    };
    // A TJ number is subtracted in thousandths of the font size. With the doubled matrix, 100
    // moves back 100 / 1000 x 10 x 2, so the A gets -2. The name /Skipped is not a valid array
    // element for TJ and must not disturb the text around it.
    const Case cases[] = {
        {"BT /F1 10 Tf [(A) -250 (B)] TJ probe ET", QStringLiteral("AB"), 2.5},
        {"BT /F1 10 Tf [(A) 0.4 (B)] TJ probe ET", QStringLiteral("AB"), std::nullopt},
        {"BT /F1 10 Tf [-500 (A) (B)] TJ probe ET", QStringLiteral("AB"), std::nullopt},
        {"BT /F1 10 Tf 2 0 0 2 0 0 Tm [(A) 100 (B) /Skipped] TJ probe ET", QStringLiteral("AB"), -2.0},
    };
    for (const Case& c : cases) {
        pdfcontenttest::PageFile file = pageWithContent(c.content, kHelvetica, {kHelveticaObject});
        std::optional<platform::AttributedString> run;
        // The run is copied while the text object is still open. If the callback never ran, the
        // optional would stay empty and the assertion below would stop the test.
        pdfcontenttest::scannedWithProbe(file, [&](DLPDFContent& content) { run = content.text(); });
        ASSERT_TRUE(run) << c.content;
        EXPECT_EQ(run->string(), c.text) << c.content;
        EXPECT_EQ(kernAt(*run, 0), c.kern) << c.content;
        // A displacement at the start of a TJ array must not turn into an indent either, unlike
        // the direct calls to expandSpace above.
        EXPECT_EQ(run->attributesAtIndex(0).paragraphStyle.value_or(platform::ParagraphStyle()).firstLineHeadIndent, 0)
            << c.content;
    }
}

TEST(PDFTextRuns, SpacingAndLeadingAreTextSpaceUnits)
{
    // Tc, Tw and TL are not scaled by the font size, only by the placement.
    struct Case {
        const char* content;
        double scale;
    };
    // Both cases show 12 point text, once as size 12 and once as size 6 under a matrix of 2.
    // Spacing scaled by the font size would give wrong values in both. The probe follows T* and
    // precedes (c), so the run ends with the line break.
    const Case cases[] = {
        {"BT /F1 12 Tf 0.25 Tc 2 Tw 14 TL (a b) Tj T* probe (c) Tj ET", 1},
        {"BT /F1 6 Tf 2 0 0 2 0 0 Tm 0.25 Tc 2 Tw 14 TL (a b) Tj T* probe (c) Tj ET", 2},
    };
    for (const Case& c : cases) {
        pdfcontenttest::PageFile file = pageWithContent(c.content, kHelvetica, {kHelveticaObject});
        std::optional<platform::AttributedString> run;
        std::optional<platform::ParagraphStyle> style;
        pdfcontenttest::scannedWithProbe(file, [&](DLPDFContent& content) {
            run = content.text();
            style = content.paragraphStyle();
        });
        ASSERT_TRUE(run) << c.content;
        ASSERT_EQ(run->string(), QStringLiteral("a b\n")) << c.content;
        // The a ends a word and gets Tc and Tw together, 0.25 + 2. The space at index 1 gets Tc
        // alone. Under the doubled matrix these become 4.5 and 0.5.
        EXPECT_NEAR(kernAt(*run, 0).value_or(0), 2.25 * c.scale, 1e-9) << c.content;
        EXPECT_NEAR(kernAt(*run, 1).value_or(0), 0.25 * c.scale, 1e-9) << c.content;
        EXPECT_NEAR(kernAt(*run, 2).value_or(0), 2.25 * c.scale, 1e-9) << c.content;
        ASSERT_TRUE(style) << c.content;
        // Size 12 is right for both cases, since 6 x 2 is also 12. The multiple is the leading, 14
        // or 28, divided by this natural line height.
        const double lineHeight = platform::Font::fontWithName(QStringLiteral("Helvetica"), 12).defaultLineHeight();
        EXPECT_NEAR(style->lineHeightMultiple, 14 * c.scale / lineHeight, 1e-9) << c.content;
    }
}

TEST(PDFTextRuns, KerningThatRepeatsTheFontsIsRemoved)
{
    const platform::Font font = platform::Font::fontWithName(QStringLiteral("Helvetica"), 20);
    const double kerning = DLPDFContent::kerningOfString(QStringLiteral("AV"), font);
    // The stand-in face kerns this pair, as nearly every face does.
    ASSERT_LT(kerning, -0.1);
    // Asking again for the same pair and font must give exactly the same value.
    EXPECT_EQ(DLPDFContent::kerningOfString(QStringLiteral("AV"), font), kerning);
    EXPECT_EQ(DLPDFContent::kerningOfString(QStringLiteral("AV"), std::nullopt), 0);

    struct Case {
        const char* what;
        std::optional<double> kern;
        std::optional<double> expected;
    };
    // No kern in the result leaves the pair to the font's own kerning, and an explicit 0 turns
    // that off. The tolerance is per point of font size: 20 x 0.00005 is 0.001, and the second
    // case is off by 0.0008. A kern one point beyond the font's keeps just that point.
    const Case cases[] = {
        {"placed as the font kerns it", kerning, std::nullopt},
        {"within the tolerance", kerning + 20 * 0.00004, std::nullopt},
        {"placed without kerning", std::nullopt, 0.0},
        {"spacing on top of the kerning", kerning + 1, 1.0},
    };
    for (const Case& c : cases) {
        platform::AttributedString text = helveticaText(QStringLiteral("AV"), 20);
        if (c.kern)
            text.modifyAttributes(platform::Range{0, 1}, [&](platform::TextAttributes& a) { a.kern = c.kern; });
        DLPDFContent::removeDefaultKerning(text, 0.00005);
        const std::optional<double> kern = kernAt(text, 0);
        // Presence is compared first, because a missing kern and a kern of 0 mean different things
        // here.
        ASSERT_EQ(kern.has_value(), c.expected.has_value()) << c.what;
        if (kern)
            EXPECT_NEAR(*kern, *c.expected, 1e-9) << c.what;
    }
    // A pair the font does not kern keeps no kern.
    platform::AttributedString plain = helveticaText(QStringLiteral("ll"), 20);
    DLPDFContent::removeDefaultKerning(plain, 0.00005);
    EXPECT_EQ(kernAt(plain, 0), std::nullopt);
}

// Each character is judged by its own run's font and kern, whatever the runs
// around it; the last character has no pair and keeps what it had.
TEST(PDFTextRuns, KerningIsJudgedPerCharacterAcrossRuns)
{
    const platform::Font font = platform::Font::fontWithName(QStringLiteral("Helvetica"), 20);
    const double av = DLPDFContent::kerningOfString(QStringLiteral("AV"), font);
    ASSERT_LT(av, -0.1);
    // "AVAV": the first A placed as the font kerns it, the first V plainly,
    // the second A with extra spacing, the last V with a kern of its own.
    platform::AttributedString text = helveticaText(QStringLiteral("AVAV"), 20);
    text.modifyAttributes(platform::Range{0, 1}, [&](platform::TextAttributes& a) { a.kern = av; });
    text.modifyAttributes(platform::Range{2, 1}, [&](platform::TextAttributes& a) { a.kern = av + 1; });
    text.modifyAttributes(platform::Range{3, 1}, [&](platform::TextAttributes& a) { a.kern = 2.5; });
    // Taken before the kerning is removed, this is the value the unkerned V at index 1 is judged
    // by, paired with the A after it.
    const double va = DLPDFContent::kerningOfString(QStringLiteral("VA"), font);
    DLPDFContent::removeDefaultKerning(text, 0.00005);
    EXPECT_EQ(kernAt(text, 0), std::nullopt);
    // Whether the face kerns V before A is left open. If it does so by more than the tolerance,
    // 0.001 at size 20, the plainly placed V needs an explicit 0; otherwise it stays without a
    // kern.
    if (std::fabs(va) > 20 * 0.00005) {
        ASSERT_TRUE(kernAt(text, 1).has_value());
        EXPECT_EQ(*kernAt(text, 1), 0.0);
    } else {
        EXPECT_EQ(kernAt(text, 1), std::nullopt);
    }
    ASSERT_TRUE(kernAt(text, 2).has_value());
    EXPECT_NEAR(*kernAt(text, 2), 1.0, 1e-9);
    ASSERT_TRUE(kernAt(text, 3).has_value());
    EXPECT_EQ(*kernAt(text, 3), 2.5);
    EXPECT_EQ(text.string(), QStringLiteral("AVAV"));
    // Runs stay normalised: no two neighbours alike.
    for (std::size_t i = 1; i < text.runs().size(); ++i)
        EXPECT_FALSE(text.runs()[i - 1].attributes == text.runs()[i].attributes);
}

TEST(PDFTextRuns, ShadowIsATextAttribute)
{
    // The probe stands before Tj, so the shadow is set in time for the text shown after it.
    pdfcontenttest::PageFile file = pageWithContent("BT /F1 10 Tf probe (Hi) Tj ET", kHelvetica, {kHelveticaObject});
    const platform::Shadow shadow = DLPDFContent::shadowWithColor(platform::Color::colorWithDeviceWhite(0, 0.5),
                                                                  platform::Size{2, -2}, 3);
    auto content = pdfcontenttest::scannedWithProbe(file, [&](DLPDFContent& c) { c.setShadow(shadow); });
    const auto layers = textLayersOf(content->rootGroupLayer());
    ASSERT_EQ(layers.size(), 1u);
    // The shadow must be found on the characters and not on the layer as well. Index 1 is checked
    // to show that it reaches past the first character.
    EXPECT_FALSE(layers.front()->shadow());
    EXPECT_EQ(layers.front()->text()->attributesAtIndex(1).shadow, shadow);
}

TEST(PDFTextRuns, FontSizeStaysAsSelected)
{
    // Size 1 scaled by the matrix: the page sees 24 points.
    pdfcontenttest::PageFile file = pageWithContent("BT /F1 1 Tf 24 0 0 24 0 0 Tm probe ET", kHelvetica, {kHelveticaObject});
    double selected = 0;
    double seen = 0;
    pdfcontenttest::scannedWithProbe(file, [&](DLPDFContent& content) {
        // The selected size is read from the text state as it stands; the finished state then
        // supplies a font with the matrix worked in, 1 x 24. Selection must not be overwritten by
        // the scaled size, or a later matrix would scale it again.
        selected = content.graphicsState()->text().fontSize();
        seen = content.graphicsState()->finalizeTextState().font()->pointSize();
    });
    EXPECT_EQ(selected, 1);
    EXPECT_NEAR(seen, 24, 1e-9);
}

TEST(PDFTextRuns, ExternalStateSelectsTheFont)
{
    // The content has no Tf operator. Font and size come from the Font array of the graphics state
    // dictionary, a reference to object 5 followed by the size 9.
    pdfcontenttest::PageFile file =
        pageWithContent("BT /GS gs (Hi) Tj ET", "/ExtGState << /GS << /Font [5 0 R 9] >> >>", {kHelveticaObject});
    auto content = pdfcontenttest::scanned(file);
    const auto layers = textLayersOf(content->rootGroupLayer());
    ASSERT_EQ(layers.size(), 1u);
    const std::optional<platform::Font> font = layers.front()->text()->attributesAtIndex(0).font;
    ASSERT_TRUE(font);
    EXPECT_EQ(font->fontName(), QStringLiteral("Helvetica"));
    EXPECT_NEAR(font->pointSize(), 9, 1e-9);
}
