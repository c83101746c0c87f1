/*
 * Checks how DLPDFUnicodeMap turns the bytes of PDF strings into text. The early tests hand it
 * CMap source as a string, mostly bare sections that cmapWithSections wraps in a code space, and
 * compare what stringFromData gives back. Others cover the fallback to a string encoding when no
 * map was read, the log lines for malformed entries, the static hex and substring helpers, and the
 * bounds that end reading early. The last test builds PDF pages whose ToUnicode streams refer to
 * one another through /UseCMap. The import limits are shared static state, so the test that lowers
 * them does so through a scoped object.
 */
#include "import/DLImportLimits.h"
#include "import/DLPDFContent.h"
#include "import/DLPDFPage.h"
#include "import/DLPDFStream.h"
#include "import/DLPDFUnicodeMap.h"

#include "import/PDFContentTestSupport.h"
#include "import/PDFImportTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A CMap with a two-byte code space around the given sections.
QString cmapWithSections(const QString& sections, const QString& codeSpace = QStringLiteral("<0000> <FFFF>"))
{
    // The two-argument arg() fills both places in one pass, so a percent sign inside the sections
    // is never taken for a marker. The range count stays 1 even when a test passes a malformed
    // code space.
    return QStringLiteral("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "1 begincodespacerange\n%1\nendcodespacerange\n%2\nendcmap\nend\nend\n")
        .arg(codeSpace, sections);
}

// Takes ints so that values above 0x7F, such as 0x8E, can be listed without casts, and so that
// zero bytes survive, which a plain C string would end at.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Installs limits for its lifetime and puts the previous ones back in the destructor, so a failing
// ASSERT that leaves the test early cannot leak a low bound into later tests.
class ScopedCMapLimits {
public:
    // The initialiser copies the current limits before the body replaces them; saving them after
    // setCurrent would restore the wrong ones.
    explicit ScopedCMapLimits(const DLImportLimits& limits) : m_saved(DLImportLimits::current())
    {
        DLImportLimits::setCurrent(limits);
    }
    ~ScopedCMapLimits() { DLImportLimits::setCurrent(m_saved); }

private:
    DLImportLimits m_saved;
};

} // namespace

TEST(PDFTextUnicodeMap, DecodesCodesThroughTheCMap)
{
    struct Case {
        const char* what;
        QString sections;
        QByteArray bytes;
        // An empty optional means that no string could be decoded, which is different from an
        // empty string.
        std::optional<QString> expected;
    };
    // Codes without an entry add nothing: <0041> to <0043> counting from <0061> covers three
    // codes, so the fourth, 0x44, drops out and "abc" remains. In the wrapping case code 1 gives
    // 0xFF and code 2 gives 0x00, not 0x0100. <004142> is three bytes and <4> half a byte, so
    // neither forms UTF-16 units.
    const Case cases[] = {
        {"character mappings", QStringLiteral("2 beginbfchar\n<0003> <0020>\n<0024> <0041>\nendbfchar"),
         bytesOf({0x00, 0x03, 0x00, 0x24}), QStringLiteral(" A")},
        {"a range counts up from its destination",
         QStringLiteral("1 beginbfrange\n<0041> <0043> <0061>\nendbfrange"),
         bytesOf({0x00, 0x41, 0x00, 0x42, 0x00, 0x43, 0x00, 0x44}), QStringLiteral("abc")},
        {"an array of destinations, then a single one",
         QStringLiteral("2 beginbfrange\n<0010> <0012> [<0058> <0059> <005A>]\n<0020> <0020> <0030>\nendbfrange"),
         bytesOf({0x00, 0x10, 0x00, 0x11, 0x00, 0x12, 0x00, 0x20}), QStringLiteral("XYZ0")},
        {"the last byte wraps without carrying", QStringLiteral("1 beginbfrange\n<0001> <0002> <00FF>\nendbfrange"),
         bytesOf({0x00, 0x01, 0x00, 0x02}), QString(QChar(0xFF)) + QChar(0)},
        {"an odd last byte is ignored", QStringLiteral("1 beginbfchar\n<0003> <0020>\nendbfchar"),
         bytesOf({0x00, 0x03, 0x00}), QStringLiteral(" ")},
        {"a ligature maps to two characters", QStringLiteral("1 beginbfchar\n<0005> <00660069>\nendbfchar"),
         bytesOf({0x00, 0x05}), QStringLiteral("fi")},
        {"sections of both kinds add up, later entries win",
         QStringLiteral("1 beginbfrange\n<0041> <0042> <0061>\nendbfrange\n1 beginbfchar\n<0042> <005A>\nendbfchar"),
         bytesOf({0x00, 0x41, 0x00, 0x42}), QStringLiteral("aZ")},
        {"a section without its end runs to the end", QStringLiteral("1 beginbfchar\n<0001> <0041>"),
         bytesOf({0x00, 0x01}), QStringLiteral("A")},
        {"destinations that are no whole UTF-16 text are skipped",
         QStringLiteral("3 beginbfchar\n<0001> <004142>\n<0002> <4>\n<0003> <0043>\nendbfchar"),
         bytesOf({0x00, 0x01, 0x00, 0x02, 0x00, 0x03}), QStringLiteral("C")},
        {"no sections: every string decodes to none", QString(), bytesOf({0x00, 0x41}), std::nullopt},
    };
    for (const Case& c : cases) {
        const DLPDFUnicodeMap map(DLPDFStringEncoding::MacRoman, cmapWithSections(c.sections));
        // A code space is enough for a map to exist, even with no sections. Decoding then answers
        // nothing at all and does not turn to the MacRoman encoding.
        ASSERT_TRUE(map.map()) << c.what;
        EXPECT_EQ(map.characterSize(), 2) << c.what;
        EXPECT_EQ(map.stringFromData(c.bytes), c.expected) << c.what;
    }
}

// The number of hex digits does not decide the width: <00FF> is 255 and fits one byte although it
// has four digits, while <0100> is 256 and needs two. A code space with a single value gives width
// 0.
TEST(PDFTextUnicodeMap, CodeWidthFollowsTheHighCodesValue)
{
    struct Case {
        const char* codeSpace;
        int width;
    };
    const Case cases[] = {{"<0000> <00FF>", 1}, {"<00> <FF>", 1}, {"<0000> <FFFF>", 2}, {"<0000> <0100>", 2},
                          {"<0000>", 0}, {"<00000000> <FFFFFFFF>", 4}};
    for (const Case& c : cases) {
        const DLPDFUnicodeMap map(DLPDFStringEncoding::MacRoman,
                                  cmapWithSections(QStringLiteral("1 beginbfchar\n<41> <0042>\nendbfchar"),
                                                   QString::fromLatin1(c.codeSpace)));
        EXPECT_EQ(map.characterSize(), c.width) << c.codeSpace;
    }
    // At width 1 the bytes "AA" are two codes 0x41, each mapped to "B". Read two bytes at a time
    // they would be the single code 0x4141, which has no entry.
    const DLPDFUnicodeMap oneByte(DLPDFStringEncoding::MacRoman,
                                  cmapWithSections(QStringLiteral("1 beginbfchar\n<41> <0042>\nendbfchar"),
                                                   QStringLiteral("<0000> <00FF>")));
    EXPECT_EQ(oneByte.stringFromData(QByteArray("AA")), QStringLiteral("BB"));
}

TEST(PDFTextUnicodeMap, WithoutAMapTheEncodingDecodes)
{
    const DLPDFUnicodeMap plain;
    EXPECT_EQ(plain.encoding(), DLPDFStringEncoding::MacRoman);
    EXPECT_FALSE(plain.map());
    // 0x8E is é in Mac OS Roman, the encoding a default-constructed map falls back on.
    EXPECT_EQ(plain.stringFromData(bytesOf({'c', 'a', 'f', 0x8E})), QStringLiteral("caf\u00E9"));
    // Empty data decodes to an empty string, while absent data gives no string; callers can tell
    // the two apart.
    EXPECT_EQ(plain.stringFromData(QByteArray()), QString());
    EXPECT_FALSE(plain.stringFromData(std::nullopt));
    // The second argument replaces the map's own encoding for this call: 0x80 is the euro sign in
    // Windows Latin 1 but Ä in Mac OS Roman.
    EXPECT_EQ(plain.stringFromData(bytesOf({0x80}), DLPDFStringEncoding::WindowsLatin1), QStringLiteral("\u20AC"));
    // The typed null pointer selects the stream constructor, and a map without a stream leaves the
    // decoding to the given encoding.
    EXPECT_EQ(DLPDFUnicodeMap(DLPDFStringEncoding::UTF16BE, std::shared_ptr<DLPDFStream>())
                  .stringFromData(bytesOf({0x00, 0x48, 0x00, 0x69})),
              QStringLiteral("Hi"));
    EXPECT_EQ(plain.description(), QStringLiteral("Mac OS Roman encoding"));
    EXPECT_EQ(DLPDFUnicodeMap(DLPDFStringEncoding::Invalid, std::shared_ptr<DLPDFStream>()).description(),
              QStringLiteral("[invalid encoding]"));
}

TEST(PDFTextUnicodeMap, ProblemsAreLoggedAndReadingGoesOn)
{
    {
        pdftest::LogCapture log;
        // Without a code space the entry for <01> is not used, yet the source text is kept and can
        // still be read back.
        const DLPDFUnicodeMap map(DLPDFStringEncoding::WindowsLatin1,
                                  QStringLiteral("begincmap 1 beginbfchar <01> <0041> endbfchar endcmap"));
        EXPECT_FALSE(map.map());
        EXPECT_EQ(map.source(), QStringLiteral("begincmap 1 beginbfchar <01> <0041> endbfchar endcmap"));
        EXPECT_EQ(log.count(QStringLiteral("PDF Import Error: Failed to load CMap, code-space range was not found")), 1);
        // The encoding decodes instead.
        EXPECT_EQ(map.stringFromData(bytesOf({0x80})), QStringLiteral("\u20AC"));
    }
    {
        pdftest::LogCapture log;
        // One source holds three problems: code 1 mapped twice, a range running from 9 down to 5,
        // and a stray closing bracket after a valid array.
        const DLPDFUnicodeMap map(
            DLPDFStringEncoding::MacRoman,
            cmapWithSections(QStringLiteral("2 beginbfchar\n<0001> <0041>\n<0001> <0042>\nendbfchar\n"
                                            "2 beginbfrange\n<0009> <0005> <0043>\n<0010> <0011> [<0044> <0045>] <0020> <0020> <0030> ]\n"
                                            "endbfrange")));
        EXPECT_EQ(log.count(QStringLiteral("PDF Import Error: CMap contains duplicated source code-point: 1")), 1);
        EXPECT_EQ(log.count(QStringLiteral("PDF Import Error: CMap contains decreasing range of characters.")), 1);
        // The exact number of bracket messages is left open, so at least one is enough.
        EXPECT_GE(log.count(QStringLiteral("PDF Import Error: CMap character range contains nested brackets.")), 1);
        // The later of the two entries for code 1 wins, and the decreasing range maps neither 5
        // nor 9, so three codes give one letter.
        EXPECT_EQ(map.stringFromData(bytesOf({0x00, 0x01, 0x00, 0x05, 0x00, 0x09})), QStringLiteral("B"));
        // The array entry read before the stray bracket keeps both of its destinations.
        EXPECT_EQ(map.stringFromData(bytesOf({0x00, 0x10, 0x00, 0x11})), QStringLiteral("DE"));
    }
}

TEST(PDFTextUnicodeMap, HexStringsAndIntegers)
{
    // The space is skipped and the digit left without a partner is dropped: 00, 4a, then a lone 1.
    EXPECT_EQ(DLPDFUnicodeMap::dataFromHex(u"00 4a1"), bytesOf({0x00, 0x4A}));
    // Holds nine bytes, so the call with size 9 below stays inside the buffer. Size 3 gives 0, and
    // size 9 reads the first eight bytes as a big-endian number.
    const QByteArray eight = bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(DLPDFUnicodeMap::integerAtAddress(eight.constData(), 1), 1u);
    EXPECT_EQ(DLPDFUnicodeMap::integerAtAddress(eight.constData(), 2), 0x0102u);
    EXPECT_EQ(DLPDFUnicodeMap::integerAtAddress(eight.constData(), 3), 0u);
    EXPECT_EQ(DLPDFUnicodeMap::integerAtAddress(eight.constData(), 4), 0x01020304u);
    EXPECT_EQ(DLPDFUnicodeMap::integerAtAddress(eight.constData(), 9), 0x0102030405060708u);
    std::vector<std::pair<QByteArray, bool>> seen;
    // Names, numbers and the empty <> are passed over without using up an index, so the four
    // remaining hex strings arrive as 0 to 3. The flag is true just for the two between the
    // brackets.
    DLPDFUnicodeMap::enumerateHexesInString(u"<01> /Name 12 <> [<02> <03>] <04>", [&](int index, const QByteArray& bytes,
                                                                                       bool inArray) {
        EXPECT_EQ(index, int(seen.size()));
        seen.emplace_back(bytes, inArray);
    });
    const std::vector<std::pair<QByteArray, bool>> expected{
        {bytesOf({1}), false}, {bytesOf({2}), true}, {bytesOf({3}), true}, {bytesOf({4}), false}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(DLPDFUnicodeMap::substringFromString(QStringLiteral("a begin x end b"), QStringLiteral("begin"),
                                                   QStringLiteral("end")),
              QStringLiteral(" x "));
    // The end mark counts only after the begin mark; here it stands before it, so there is no
    // substring.
    EXPECT_FALSE(DLPDFUnicodeMap::substringFromString(QStringLiteral("end begin"), QStringLiteral("begin"),
                                                      QStringLiteral("end")));
}

TEST(PDFTextUnicodeMap, BoundsEndTheMapKeepingWhatWasRead)
{
    // A range entry over the bound stops reading; what came before stays.
    const DLPDFUnicodeMap wide(DLPDFStringEncoding::MacRoman,
                               cmapWithSections(QStringLiteral("2 beginbfrange\n<0000> <0001> <0041>\n"
                                                               "<0000> <FFFF> <0061>\nendbfrange"),
                                                QStringLiteral("<00000000> <FFFFFFFF>")));
    // <0000> to <FFFF> is 65,536 codes and still within the bound for one range.
    EXPECT_FALSE(wide.isTruncated());
    // One code more, 65,537, is over the bound. The entry is dropped whole and not filled up to
    // the bound, so the two codes of the first entry are all that is left.
    const DLPDFUnicodeMap wider(DLPDFStringEncoding::MacRoman,
                                cmapWithSections(QStringLiteral("2 beginbfrange\n<0000> <0001> <0041>\n"
                                                                "<00000000> <00010000> <0061>\nendbfrange"),
                                                 QStringLiteral("<00000000> <FFFFFFFF>")));
    EXPECT_TRUE(wider.isTruncated());
    ASSERT_TRUE(wider.map());
    EXPECT_EQ(wider.map()->size(), 2);

    // Starts from the current limits so that just the code bound changes.
    DLImportLimits limits = DLImportLimits::current();
    limits.maximumCMapCodes = 3;
    ScopedCMapLimits scoped(limits);
    const DLPDFUnicodeMap many(DLPDFStringEncoding::MacRoman,
                               cmapWithSections(QStringLiteral("1 beginbfrange\n<0001> <0005> <0041>\nendbfrange")));
    EXPECT_TRUE(many.isTruncated());
    // Unlike the oversized entry above, this range is filled until the bound of 3 is reached:
    // codes 1 to 3 give A to C, while 4 and 5 stay unmapped.
    EXPECT_EQ(many.stringFromData(bytesOf({0, 1, 0, 2, 0, 3, 0, 4, 0, 5})), QStringLiteral("ABC"));
}

namespace {

// The ToUnicode stream of font F1 on a page whose objects from 5 on are `objects`.
struct CMapPage {
    // Held beside the stream because a map follows /UseCMap references to other objects of this
    // file after cmapPage has returned.
    pdfcontenttest::PageFile file;
    // Stays null when the page has no resources, so tests assert it before building a map.
    std::shared_ptr<DLPDFStream> stream;
};

// The list is numbered from 5 and F1 refers to object 5, so the font must come first; the CMap
// streams after it become 6, 7 and so on.
CMapPage cmapPage(const QList<QByteArray>& objects)
{
    CMapPage out;
    out.file = pdfcontenttest::pageWithContent("", "/Font << /F1 5 0 R >>", objects);
    if (out.file.page && out.file.page->resources()) {
        const platform::Value font =
            out.file.page->resources()->value(QStringLiteral("Font")).toDictionary().value(QStringLiteral("F1"));
        out.stream = font.toDictionary().value(QStringLiteral("ToUnicode")).objectAs<DLPDFStream>();
    }
    return out;
}

// The entries go into the stream's dictionary, where /UseCMap belongs, and not into the CMap text.
QByteArray cmapStream(const QByteArray& entries, const QByteArray& sections)
{
    return testsupport::pdfStream(entries, cmapWithSections(QString::fromLatin1(sections)).toLatin1());
}

} // namespace

TEST(PDFTextUnicodeMap, UsedCMapsComeFirstAndChainsAreBounded)
{
    const QByteArray font = "<< /Type /Font /Subtype /Type0 /BaseFont /X /ToUnicode 6 0 R >>";
    // The used CMap's entries come first; the CMap's own replace them.
    {
        // Object 7 maps 1 to "A" and 2 to "B"; object 6 then replaces 2 with "b", which gives
        // "Ab". Read in the other order the result would be "AB".
        const CMapPage page = cmapPage({font, cmapStream("/UseCMap 7 0 R", "1 beginbfchar <0002> <0062> endbfchar"),
                                        cmapStream("", "2 beginbfchar <0001> <0041> <0002> <0042> endbfchar")});
        ASSERT_TRUE(page.stream);
        const DLPDFUnicodeMap map(DLPDFStringEncoding::MacRoman, page.stream);
        EXPECT_EQ(map.stringFromData(bytesOf({0, 1, 0, 2})), QStringLiteral("Ab"));
        EXPECT_FALSE(map.isTruncated());
    }
    // A cycle ends; a predefined CMap by name is ignored.
    {
        // Objects 6 and 7 use each other. Both contribute their entry before the walk stops, hence
        // "ab".
        const CMapPage page = cmapPage({font, cmapStream("/UseCMap 7 0 R", "1 beginbfchar <0001> <0061> endbfchar"),
                                        cmapStream("/UseCMap 6 0 R", "1 beginbfchar <0002> <0062> endbfchar")});
        ASSERT_TRUE(page.stream);
        const DLPDFUnicodeMap map(DLPDFStringEncoding::MacRoman, page.stream);
        EXPECT_EQ(map.stringFromData(bytesOf({0, 1, 0, 2})), QStringLiteral("ab"));
        const CMapPage named =
            cmapPage({font, cmapStream("/UseCMap /Identity-H", "1 beginbfchar <0001> <0061> endbfchar")});
        EXPECT_EQ(DLPDFUnicodeMap(DLPDFStringEncoding::MacRoman, named.stream).stringFromData(bytesOf({0, 1})),
                  QStringLiteral("a"));
    }
    // A chain deeper than the bound keeps the nearest CMaps.
    {
        // Builds seven CMaps as objects 6 to 12. The one at index i maps code i + 1 to "A" and
        // uses object 7 + i, except the last, which uses none.
        QList<QByteArray> objects{font};
        for (int i = 0; i < 7; ++i) {
            const QByteArray code = QByteArray::number(i + 1, 16).rightJustified(4, '0');
            const QByteArray use = i < 6 ? "/UseCMap " + QByteArray::number(7 + i) + " 0 R" : QByteArray();
            objects << cmapStream(use, "1 beginbfchar <" + code + "> <0041> endbfchar");
        }
        const CMapPage page = cmapPage(objects);
        ASSERT_TRUE(page.stream);
        const DLPDFUnicodeMap map(DLPDFStringEncoding::MacRoman, page.stream);
        EXPECT_TRUE(map.isTruncated());
        // All seven codes are asked for, but five letters come back: the five CMaps nearest the
        // font were read and those for codes 6 and 7 were cut off.
        EXPECT_EQ(map.stringFromData(bytesOf({0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7})), QStringLiteral("AAAAA"));
    }
}
