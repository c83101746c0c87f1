// The SVG reader's preview of its object list: outlines stroked then filled
// in the colours of the reader's table, gradients within their outline,
// text entries in their font, missing colours logged, and the image's size
// and bound.
#include "import/DLImportLimits.h"
#include "import/SVGImporter.h"
#include "platform/ArchivedObjects.h"
#include "platform/Bitmap.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

QByteArray svgPreviewDocument(const QByteArray& body, const char* size = "width=\"100\" height=\"60\"")
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + size + ">" + body + "</svg>";
}

const platform::Bitmap& svgPreviewBitmap(const SVGImporter& reader)
{
    // Static because the function returns a reference. Without an image, callers then fail their
    // size check instead of following a null pointer.
    static const platform::Bitmap none;
    if (!reader.img())
        return none;
    const auto* representation = reader.img()->bestRepresentationForScale(1);
    return representation ? representation->bitmap : none;
}

// Sets a key of the entry with the given identifier ("id"); false without one.
bool svgPreviewChangeEntry(ValueArray& list, const QString& identifier, const QString& key, const Value& value)
{
    for (Value& item : list) {
        if (item.toDictionary().value(QStringLiteral("id")).toString() != identifier)
            continue;
        // The entry is changed in a copy and put back, and the search stops at the first match;
        // without the assignment the list would stay as it was.
        ValueDictionary entry = item.toDictionary();
        entry.insert(key, value);
        item = Value(std::move(entry));
        return true;
    }
    return false;
}

} // namespace

TEST(SVGPreview, OutlinesGradientsAndMissingColours)
{
    SVGImporter reader;
    // The fractions of the gradients refer to the box of the shape they fill. In the 40 by 20 box
    // of round, r = 0.25 reaches 10 across and 5 down from the centre (70, 45).
    auto list = reader.parseXMLData(svgPreviewDocument(
        "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">"
        "<stop offset=\"0\" stop-color=\"#ff0000\"/><stop offset=\"1\" stop-color=\"#0000ff\"/></linearGradient>"
        "<radialGradient id=\"r\" cx=\"0.5\" cy=\"0.5\" r=\"0.25\">"
        "<stop offset=\"0\" stop-color=\"#ff0000\"/><stop offset=\"1\" stop-color=\"#0000ff\"/></radialGradient></defs>"
        "<rect id=\"framed\" x=\"10\" y=\"5\" width=\"30\" height=\"20\" fill=\"#00ff00\" stroke=\"#0000ff\" stroke-width=\"6\"/>"
        "<rect id=\"shaded\" x=\"50\" y=\"5\" width=\"40\" height=\"20\" fill=\"url(#g)\"/>"
        "<rect id=\"missing\" x=\"10\" y=\"35\" width=\"20\" height=\"20\" fill=\"#ffff00\"/>"
        "<rect id=\"round\" x=\"50\" y=\"35\" width=\"40\" height=\"20\" fill=\"url(#r)\"/>"));
    ASSERT_TRUE(list);
    // Replaces the identifier of the yellow fill with one that the reader's colour table does not
    // hold, so that drawing has to deal with a failed lookup.
    ASSERT_TRUE(svgPreviewChangeEntry(*list, QStringLiteral("missing"), QStringLiteral("fill"), QStringLiteral("nosuchcolor")));

    testsupport::LogCapture log;
    reader.createImageFrom(*list);
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("missing color: nosuchcolor")});
    ASSERT_TRUE(reader.img());
    EXPECT_EQ(reader.img()->size(), (platform::Size{100, 60}));
    const platform::Bitmap& bitmap = svgPreviewBitmap(reader);
    ASSERT_EQ(bitmap.width(), 100);
    ASSERT_EQ(bitmap.height(), 60);

    struct Probe {
        const char* what;
        int x, y;
        platform::RGBA8 expected;
    };
    // The stroke is 6 wide and centred on the edge at x = 10, so it spans 7 to 13. Pixel 8 shows
    // it, while pixel 11 lies under the fill painted afterwards. The pixel (51, 36) is outside the
    // radial gradient's reach, where the last stop's blue goes on.
    const Probe probes[] = {
        // y runs down, as in the file.
        {"fill", 25, 15, {0, 255, 0, 255}},
        {"outer half of the stroke", 8, 15, {0, 0, 255, 255}},
        {"inner half covered by the fill", 11, 15, {0, 255, 0, 255}},
        {"missing colour fills black", 20, 45, {0, 0, 0, 255}},
        {"nothing drawn", 40, 45, {0, 0, 0, 0}},
        {"radial beyond its end", 51, 36, {0, 0, 255, 255}},
    };
    for (const Probe& p : probes) {
        const platform::RGBA8 pixel = bitmap.pixelRGBA8(p.x, p.y);
        EXPECT_EQ(pixel.a, p.expected.a) << p.what;
        // For a clear pixel only the alpha is compared, since its colour channels do not show.
        if (p.expected.a) {
            EXPECT_NEAR(pixel.r, p.expected.r, 2) << p.what;
            EXPECT_NEAR(pixel.g, p.expected.g, 2) << p.what;
            EXPECT_NEAR(pixel.b, p.expected.b, 2) << p.what;
        }
    }
    // The linear gradient runs from red at the left edge to blue at the right, only inside its outline.
    const platform::RGBA8 left = bitmap.pixelRGBA8(51, 15), right = bitmap.pixelRGBA8(88, 15);
    EXPECT_GT(left.r, 230);
    EXPECT_LT(left.b, 25);
    EXPECT_GT(right.b, 230);
    EXPECT_LT(right.r, 25);
    EXPECT_EQ(bitmap.pixelRGBA8(95, 15).a, 0);
    // The radial one is red at its centre.
    const platform::RGBA8 centre = bitmap.pixelRGBA8(70, 45);
    // The pixel's centre sits half a unit off the gradient's centre in both directions, which
    // already mixes in about a tenth of blue, so pure red cannot be demanded.
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.b, 60);
}

TEST(SVGPreview, AnEmptyListGivesAClearImageOfTheDocumentSize)
{
    SVGImporter reader;
    // Parsing comes first because it supplies the document's size; the empty list passed below
    // holds none.
    ASSERT_TRUE(reader.parseXMLData(svgPreviewDocument("")));
    reader.createImageFrom({});
    ASSERT_TRUE(reader.img());
    EXPECT_EQ(reader.img()->size(), (platform::Size{100, 60}));
    const platform::Bitmap& bitmap = svgPreviewBitmap(reader);
    ASSERT_EQ(bitmap.width(), 100);
    ASSERT_EQ(bitmap.height(), 60);
    EXPECT_TRUE(bitmap.hasSamePixels(platform::Bitmap(100, 60)));
}

TEST(SVGPreview, TextEntriesUseTheirFontAndColour)
{
    struct FontCase {
        ValueDictionary entry;
        QString expected;
    };
    // The words of the family are capitalised, a missing family becomes Helvetica, and weight and
    // style follow a single hyphen, weight first.
    const FontCase fonts[] = {
        {{{QStringLiteral("font"), QStringLiteral("helvetica")}, {QStringLiteral("font_weight"), QStringLiteral("Bold")}},
         QStringLiteral("Helvetica-Bold")},
        {{}, QStringLiteral("Helvetica")},
        {{{QStringLiteral("font"), QStringLiteral("times new roman")}, {QStringLiteral("font_style"), QStringLiteral("Italic")}},
         QStringLiteral("Times New Roman-Italic")},
        {{{QStringLiteral("font_weight"), QStringLiteral("Bold")}, {QStringLiteral("font_style"), QStringLiteral("Italic")}},
         QStringLiteral("Helvetica-BoldItalic")},
    };
    for (const FontCase& c : fonts)
        EXPECT_EQ(SVGImporter::previewFontName(c.entry), c.expected);

    SVGImporter reader;
    // The rectangle is not drawn here; reading it puts redColor into the reader's colour table and
    // sets the image size, and the text entries below rely on both.
    const auto parsed = reader.parseXMLData(svgPreviewDocument("<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"red\"/>"));
    ASSERT_TRUE(parsed);
    const auto text = [](const char* fill, double y) {
        ValueDictionary entry{{QStringLiteral("class"), QStringLiteral("DLText")},
                              {QStringLiteral("text"), QStringLiteral("HHHH")},
                              {QStringLiteral("x"), 10.0},
                              {QStringLiteral("y"), y},
                              {QStringLiteral("width"), 80.0},
                              {QStringLiteral("height"), 22.0},
                              {QStringLiteral("fontSize"), 18.0},
                              {QStringLiteral("font"), QStringLiteral("helvetica")},
                              {QStringLiteral("font_weight"), QStringLiteral("Bold")}};
        entry.insert(QStringLiteral("fill"), QString::fromLatin1(fill));
        return Value(entry);
    };
    testsupport::LogCapture log;
    reader.createImageFrom({text("redColor", 5), text("unknown", 32)});
    // Unlike an outline, which falls back to black, a text entry with a missing colour leaves no
    // mark, neither letters nor frame, and is logged once.
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("missing color: unknown")});
    const platform::Bitmap& bitmap = svgPreviewBitmap(reader);
    ASSERT_EQ(bitmap.width(), 100);
    // The first frame is stroked in red and its text is red; the second is
    // clear throughout.
    int redInk = 0, otherInk = 0;
    // The frame runs from (10, 5) to (90, 27). The counted area lies inside it, so the ink found
    // is that of the letters and not of the frame's edges.
    for (int y = 8; y < 26; ++y)
        for (int x = 12; x < 88; ++x)
            redInk += bitmap.pixelRGBA8(x, y).a > 200 && bitmap.pixelRGBA8(x, y).r > 200;
    for (int y = 28; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            otherInk += bitmap.pixelRGBA8(x, y).a > 0;
    EXPECT_GT(redInk, 50);
    EXPECT_EQ(otherInk, 0);
    EXPECT_GT(bitmap.pixelRGBA8(40, 5).r, 100) << "the frame's top edge";
}

TEST(SVGPreview, SizesBeyondThePixelBoundGiveNoImage)
{
    SVGImporter reader;
    ASSERT_TRUE(reader.parseXMLData(svgPreviewDocument("", "width=\"100\" height=\"60\"")));
    // The limits are set globally, so they are saved here and put back below. Only non-fatal
    // checks stand in between: an ASSERT that returned early would leave the small bound in force
    // for later tests.
    const DLImportLimits saved = DLImportLimits::current();
    DLImportLimits limits = saved;
    limits.maximumPixelCount = 100 * 60 - 1;
    DLImportLimits::setCurrent(limits);
    reader.createImageFrom({});
    EXPECT_FALSE(reader.img());
    // The bound is inclusive: 6000 pixels pass at 6000 and fail at 5999. The second call also
    // shows that a refusal does not prevent later images.
    limits.maximumPixelCount = 100 * 60;
    DLImportLimits::setCurrent(limits);
    reader.createImageFrom({});
    EXPECT_TRUE(reader.img());
    DLImportLimits::setCurrent(saved);

    // The real bound: a document of 10,000 points square is 100 megapixels.
    SVGImporter huge;
    ASSERT_TRUE(huge.parseXMLData(svgPreviewDocument("", "width=\"10000\" height=\"10000\"")));
    huge.createImageFrom({});
    EXPECT_FALSE(huge.img());
}
