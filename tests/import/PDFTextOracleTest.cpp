// The text read from files other programs wrote, against poppler's own reading.
#include "import/DLPDFContent.h"
#include "import/DLPDFDocument.h"
#include "import/DLPDFIssue.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFPage.h"

#include "import/PDFImportTestSupport.h"

#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Walks the layer tree depth first, each group's sublayers in their order, so the text layers come
// out in the order the tree holds them. The words are compared as an ordered list, so this order
// matters. A text layer that serves as a group's clip is not visited.
void collectOracleTextLayers(const std::shared_ptr<DLPDFLayer>& layer, std::vector<std::shared_ptr<DLPDFTextLayer>>& out)
{
    if (auto text = std::dynamic_pointer_cast<DLPDFTextLayer>(layer)) {
        out.push_back(text);
    } else if (auto group = std::dynamic_pointer_cast<DLPDFGroupLayer>(layer)) {
        for (const auto& child : group->sublayers())
            collectOracleTextLayers(child, out);
    }
}

// Splitting at runs of white space makes the comparison blind to line breaks and space counts,
// which the two readers may choose differently. Empty parts are dropped, so leading or trailing
// space adds no word.
QStringList wordsOf(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

} // namespace

TEST(PDFTextOracle, WordsAndFontsAgreeWithPoppler)
{
    DL_REQUIRE_PROGRAM("pdftotext");
    DL_REQUIRE_PROGRAM("pdffonts");
    // Subset TrueType fonts with ToUnicode maps and kerning in TJ arrays
    // (rsvg-convert), and standard Type 1 fonts without maps (ps2pdf).
    for (const char* name : {"rsvg-text.pdf", "ps2pdf-text.pdf", "rsvg-drawing.pdf", "ps2pdf-two-pages.pdf"}) {
        // The -raw option keeps the text in content stream order, which is what a walk over the
        // layers yields, and the final "-" sends the text to standard output.
        const QString path = testsupport::fixturePath(QStringLiteral("pdf/") + QString::fromLatin1(name));
        QByteArray expectedText;
        ASSERT_EQ(testsupport::runProgram(QStringLiteral("pdftotext"),
                                          {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                           QStringLiteral("-")},
                                          &expectedText),
                  0)
            << name;
        QByteArray fontTable;
        ASSERT_EQ(testsupport::runProgram(QStringLiteral("pdffonts"), {path}, &fontTable), 0) << name;
        QSet<QString> expectedFonts;
        // The table starts with two heading lines, a title row and a row of dashes, hence mid(2).
        // The font name is the first column, up to the first space.
        for (const QString& line : QString::fromUtf8(fontTable).split(u'\n').mid(2)) {
            if (!line.trimmed().isEmpty())
                expectedFonts.insert(DLPDFContent::fontNameByRemovingSubsetTag(line.section(u' ', 0, 0)));
        }

        auto document = DLPDFDocument::documentWithURL(path);
        ASSERT_TRUE(document) << name;
        QStringList words;
        QSet<QString> fonts;
        for (const auto& page : document->pages()) {
            auto content = DLPDFContent::contentWithPage(page.get());
            // The layer tree is read after the scan, which fills it from the page's content.
            content->scan();
            std::vector<std::shared_ptr<DLPDFTextLayer>> layers;
            collectOracleTextLayers(content->rootGroupLayer(), layers);
            for (const auto& layer : layers) {
                ASSERT_TRUE(layer->text()) << name;
                words += wordsOf(layer->text()->string());
                for (const platform::AttributedString::Run& run : layer->text()->runs()) {
                    if (run.attributes.font)
                        fonts.insert(run.attributes.font->fontName());
                }
            }
            // A missing font would mean a substitute was used, so none may be reported for these
            // files.
            for (const DLPDFIssue& issue : page->issues())
                EXPECT_NE(issue.type(), DLPDFIssue::kMissingFont) << name << " " << issue.message().toStdString();
        }
        // The lists must agree in order and in repeated words; the font sets below ignore both.
        EXPECT_EQ(words, wordsOf(QString::fromUtf8(expectedText))) << name;
        EXPECT_EQ(fonts, expectedFonts) << name;
    }
}
