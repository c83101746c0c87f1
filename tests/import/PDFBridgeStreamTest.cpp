/*
 * Builds small PDF files in memory, or loads fixtures, and checks how their objects come out as
 * platform values and as streams. The bridge tests mostly go through bridgedInfo, which plants a
 * dictionary as object 4 and reads it back through the document's /Info entry; the others open a
 * DLPDFDocument and reach streams through a page's resources or contents. Together they fix which
 * entries are dropped, how cycles end, and what a stream reports after a load that hit a limit.
 * The import limits are shared state, so the test that lowers one restores it before its first
 * assertion.
 */
#include "import/DLImportLimits.h"
#include "import/DLPDFBridge.h"
#include "import/DLPDFDocument.h"
#include "import/DLPDFStream.h"

#include "import/PDFImportTestSupport.h"
#include "support/PDFTestFiles.h"

#include <gtest/gtest.h>

using platform::Value;
using platform::ValueDictionary;

namespace {

// The bridged /Info dictionary (object 4) of a one-page file with further objects from 5 on.
ValueDictionary bridgedInfo(const QByteArray& info, const QList<QByteArray>& more = {})
{
    QList<QByteArray> objects{info};
    objects += more;
    auto document = platform::PDFDocument::fromData(testsupport::pdfWithPage("/MediaBox [0 0 10 10]", objects, "/Info 4 0 R"));
    // A file that fails to open gives an empty dictionary, in which every absence check holds, so
    // a test also needs an entry that must be present.
    return document ? DLPDFBridgeDictionary(document->info()) : ValueDictionary();
}

} // namespace

TEST(DLPDFBridge, ValuesOfEveryKind)
{
    const ValueDictionary d = bridgedInfo(
        "<< /Date (D:20240101120000Z) /NotDate (D:tomorrow) /Hello (Hello) /Name /Hello /Int 3 /Real -1.5 /Bool true"
        " /Null null /Array [1 null /n] /Dict << /Parent 1 0 R /Annots [] /Kept 1 >> /Parent 2 0 R /Annots [] >>");
    ASSERT_FALSE(d.isEmpty());
    auto date = d.value(u"Date").objectAs<DLPDFDate>();
    ASSERT_TRUE(date);
    EXPECT_EQ(date->date().toUTC(), QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC));
    // A string with the date prefix that does not parse as a date stays plain data instead of
    // being lost.
    EXPECT_EQ(d.value(u"NotDate").type(), Value::Type::Data);
    EXPECT_EQ(d.value(u"Hello").type(), Value::Type::Data);
    EXPECT_EQ(d.value(u"Hello").toData(), QByteArray("Hello"));
    EXPECT_EQ(d.value(u"Name").type(), Value::Type::String);
    EXPECT_EQ(d.value(u"Name").toString(), "Hello");
    EXPECT_EQ(d.value(u"Int").type(), Value::Type::Integer);
    EXPECT_EQ(d.value(u"Real").toDouble(), -1.5);
    EXPECT_TRUE(d.value(u"Bool").toBool());
    // In a dictionary a null value counts as a missing entry, unlike in the array below.
    EXPECT_FALSE(d.contains(u"Null"));
    // A null element keeps its place, so the others keep their indexes.
    const platform::ValueArray array = d.value(u"Array").toArray();
    ASSERT_EQ(array.size(), 3u);
    EXPECT_TRUE(array[1].isNull());
    EXPECT_EQ(array[2].toString(), "n");
    // Both keys are left out at the top level and in the nested dictionary alike; Kept shows that
    // the rest of the nested one still comes through.
    EXPECT_FALSE(d.contains(u"Parent"));
    EXPECT_FALSE(d.contains(u"Annots"));
    const ValueDictionary inner = d.value(u"Dict").toDictionary();
    EXPECT_FALSE(inner.contains(u"Parent"));
    EXPECT_FALSE(inner.contains(u"Annots"));
    EXPECT_EQ(inner.value(u"Kept").toInteger(), 1);
}

TEST(DLPDFBridge, EndsCyclesAndDepth)
{
    pdftest::LogCapture log;
    // Object 4 holds itself, directly and through an array and another object.
    const ValueDictionary self = bridgedInfo("<< /Self 4 0 R /List [1 4 0 R 2] /Other 5 0 R /Leaf 1 >>",
                                             {"<< /Back 4 0 R /Kept (k) >>"});
    EXPECT_FALSE(self.contains(u"Self"));
    const platform::ValueArray list = self.value(u"List").toArray();
    // The reference back is removed, not replaced by null: [1 4 0 R 2] becomes two elements, and
    // the 2 moves from index 2 to index 1.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].toInteger(), 2);
    EXPECT_EQ(log.count("PDF Import Error: Failed to get object from array."), 1);
    const ValueDictionary other = self.value(u"Other").toDictionary();
    EXPECT_FALSE(other.contains(u"Back"));
    EXPECT_EQ(other.value(u"Kept").toData(), QByteArray("k"));

    // Nesting past the bound reads as none at the bound.
    QByteArray nested = "1";
    for (int i = 0; i < 40; ++i)
        nested = "[" + nested + "]";
    const ValueDictionary deep = bridgedInfo("<< /Deep " + nested + " >>");
    int depth = 0;
    // Follows the first element down and counts arrays until one is empty or the value is no
    // array. Uncut nesting would count 40.
    for (Value v = deep.value(u"Deep"); v.type() == Value::Type::Array && !v.toArray().empty(); v = v.toArray()[0])
        ++depth;
    EXPECT_EQ(depth, kDLPDFBridgeMaximumDepth - 1);
}

TEST(DLPDFBridge, SharedObjectsCostTheirSizeNotTheirPaths)
{
    // Forty objects, each naming the next twice: 2^40 paths through 40 objects.
    QList<QByteArray> chain;
    const int count = 40;
    for (int i = 0; i < count; ++i) {
        const QByteArray next = QByteArray::number(6 + i);
        chain << (i + 1 < count ? "<< /A " + next + " 0 R /B " + next + " 0 R >>" : QByteArray("<< /End true >>"));
    }
    const ValueDictionary d = bridgedInfo("<< /Root 5 0 R >>", QList<QByteArray>{"<< /A 6 0 R /B 6 0 R >>"} + chain);
    EXPECT_TRUE(d.contains(u"Root"));
}

TEST(DLPDFBridge, FormResourcesNamingTheFormEnd)
{
    auto document = DLPDFDocument::documentWithData(pdftest::fixtureBytes("self-reference.pdf"));
    ASSERT_TRUE(document);
    const auto& resources = document->pages().at(0)->resources();
    ASSERT_TRUE(resources);
    auto form = resources->value(u"XObject").toDictionary().value(u"Me").objectAs<DLPDFStream>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->dictionary().value(u"Subtype").toString(), "Form");
    ASSERT_EQ(form->resources().type(), Value::Type::Dictionary);
    // The form keeps its resources dictionary; only the entry that leads back to the form itself
    // is gone.
    EXPECT_FALSE(form->resources().toDictionary().value(u"XObject").toDictionary().contains(u"Me"));
    EXPECT_TRUE(form->resourcesRef().isDictionary());
    EXPECT_EQ(form->string(), "/Me Do");
    const ValueDictionary loop = resources->value(u"Properties").toDictionary().value(u"Loop").toDictionary();
    EXPECT_EQ(loop.value(u"Name").toString(), "Loop");
    EXPECT_FALSE(loop.contains(u"Self"));
}

TEST(DLPDFStream, JPEGAndContentStreams)
{
    auto document = DLPDFDocument::documentWithData(pdftest::fixtureBytes("jpeg-image.pdf"));
    ASSERT_TRUE(document);
    const auto& page = document->pages().at(0);
    auto image = page->resources()->value(u"XObject").toDictionary().value(u"Im1").objectAs<DLPDFStream>();
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isJPEG());
    // A JPEG has no text form, but its data is handed over still encoded, starting with the JPEG
    // marker FF D8.
    EXPECT_TRUE(image->string().isNull());
    ASSERT_TRUE(image->data());
    EXPECT_TRUE(image->data()->startsWith("\xFF\xD8"));

    auto content = DLPDFStream::streamWithUnderlying(page->underlying().contentStreams().at(0));
    EXPECT_FALSE(content->isJPEG());
    EXPECT_EQ(content->string(), "q 80 0 0 80 10 10 cm /Im1 Do Q");
    EXPECT_EQ(content->dictionary().value(u"Filter").toString(), "FlateDecode");

    // A page dictionary is no stream, and passing one breaks a precondition: it throws instead of
    // returning null.
    EXPECT_THROW(DLPDFStream::streamWithUnderlying(page->underlying().dictionary()), platform::PreconditionFailure);
}

TEST(DLPDFStream, AFailedLoadIsRememberedNotRetried)
{
    DLImportLimits limits = DLImportLimits::current();
    const DLImportLimits saved = limits;
    // The limit is 1 MiB, while the stream below inflates to 2 MiB of spaces, so decoding must
    // cross it however small the compressed bytes are.
    limits.maximumStreamBytes = 1 << 20;
    DLImportLimits::setCurrent(limits);
    auto document = DLPDFDocument::documentWithData(testsupport::pdfWithPage(
        "/MediaBox [0 0 10 10] /Contents 4 0 R",
        {testsupport::pdfStream("/Filter /FlateDecode", testsupport::zlibCompressed(QByteArray(2 << 20, ' ')))}));
    // The old limits return before data() is first called, yet the load still fails at 1 MiB: what
    // counts is the limit in force while the document was opened.
    DLImportLimits::setCurrent(saved);
    ASSERT_TRUE(document);
    auto stream = DLPDFStream::streamWithUnderlying(document->pages().at(0)->underlying().contentStreams().at(0));
    EXPECT_FALSE(stream->data());
    // The failed attempt decoded some bytes before giving up. An unchanged total after the further
    // calls shows that none of them decoded the stream again.
    const std::int64_t decoded = document->underlying()->decodedByteCount();
    EXPECT_GT(decoded, 0);
    EXPECT_FALSE(stream->data());
    EXPECT_FALSE(stream->isJPEG());
    EXPECT_TRUE(stream->string().isNull());
    EXPECT_EQ(document->underlying()->decodedByteCount(), decoded);
    EXPECT_EQ(stream->loadStatus(), platform::PDFStreamData::Status::OverStreamLimit);
    EXPECT_EQ(stream->limitLabel(), "streams over " + DLImportLimits::byteCountDescription(1 << 20));
}
