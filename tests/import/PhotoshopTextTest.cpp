// Photoshop text layers on documents from the test writer: the engine data
// turned into one string, the style scan, the font by PostScript name, the
// frame fitted to the layer (checked against our own measurement at the
// chosen width, so Pango's metrics set the expected values) and the drop
// shadow as the text's shadow.

#include "import/photoshop/DLPhotoshopLayer.h"

#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "platform/TextLayout.h"
#include "support/ImporterTestSupport.h"
#include "support/PSDWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace importertest;

namespace {

// Goes through hex because the byte strings hold zeros: a plain C literal with a 00 in it would
// end there when turned into a QByteArray.
QByteArray psdTextHex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// The inputs for psdTextEngineData. An optional without a value leaves its key out of the data
// altogether, which is how a test asks for a missing justification, font, colour or box. The
// defaults give left-aligned red text in the first font, without a box.
struct PSDTextStyle {
    std::optional<int> justification = 0;
    std::optional<long long> fontIndex = 0;
    double fontSize = 24;
    double leading = 30;
    // Four numbers, of which the second, third and fourth are red, green and blue. The first is
    // 0.5 so that taking it for the alpha would show up in the style test.
    std::optional<QByteArray> fillValues = QByteArray("0.5 1.0 0.0 0.0");
    // Without a value the layer is point text; with one, psdTextEngineData writes a box and the
    // import fits the text to it.
    std::optional<std::pair<double, double>> box; // width, height
};

// Engine data in Photoshop's layout, strings in UTF-16 with a byte-order mark.
QByteArray psdTextEngineData(const PSDTextStyle& s, const QString& text)
{
    // The text is stored with a closing carriage return, so an empty text still gives a string of
    // one character. The importer has to drop that character again.
    QByteArray e = "\n\n<<\n\t/EngineDict\n\t<<\n\t\t/Editor\n\t\t<<\n\t\t\t/Text " + psdwriter::engineDataString(text + u'\r')
        + "\n\t\t>>\n\t\t/ParagraphRun\n\t\t<<\n\t\t\t/RunArray [\n\t\t\t<<\n\t\t\t\t/ParagraphSheet\n\t\t\t\t<<\n"
          "\t\t\t\t\t/Properties\n\t\t\t\t\t<<\n";
    // The order of the keys matters: justification, font, size and leading are scanned one after
    // the other, so leaving this one out also hides the three behind it.
    if (s.justification)
        e += "\t\t\t\t\t\t/Justification " + QByteArray::number(*s.justification) + "\n";
    e += "\t\t\t\t\t>>\n\t\t\t\t>>\n\t\t\t>>\n\t\t\t]\n\t\t>>\n\t\t/StyleRun\n\t\t<<\n\t\t\t/RunArray [\n\t\t\t<<\n"
         "\t\t\t\t/StyleSheet\n\t\t\t\t<<\n\t\t\t\t\t/StyleSheetData\n\t\t\t\t\t<<\n";
    if (s.fontIndex)
        e += "\t\t\t\t\t\t/Font " + QByteArray::number(*s.fontIndex) + "\n";
    // Numbers are written with one decimal, so a test must pick sizes, leadings and box sides that
    // survive this. The box width in the box test is a whole number for that reason.
    e += "\t\t\t\t\t\t/FontSize " + QByteArray::number(s.fontSize, 'f', 1) + "\n\t\t\t\t\t\t/Leading "
        + QByteArray::number(s.leading, 'f', 1) + "\n";
    if (s.fillValues)
        e += "\t\t\t\t\t\t/FillColor\n\t\t\t\t\t\t<<\n\t\t\t\t\t\t\t/Type 1\n\t\t\t\t\t\t\t/Values [ " + *s.fillValues
            + " ]\n\t\t\t\t\t\t>>\n";
    e += "\t\t\t\t\t>>\n\t\t\t\t>>\n\t\t\t>>\n\t\t\t]\n\t\t>>\n";
    // The bounds start at 0 0, so the third and fourth number are the width and height themselves.
    if (s.box)
        e += "\t\t/Rendered\n\t\t<<\n\t\t\t/Shapes\n\t\t\t<<\n\t\t\t\t/Children [\n\t\t\t\t<<\n\t\t\t\t\t/Cookie\n"
             "\t\t\t\t\t<<\n\t\t\t\t\t\t/Photoshop\n\t\t\t\t\t\t<<\n\t\t\t\t\t\t\t/BoxBounds [ 0.0 0.0 "
            + QByteArray::number(s.box->first, 'f', 1) + " " + QByteArray::number(s.box->second, 'f', 1)
            + " ]\n\t\t\t\t\t\t>>\n\t\t\t\t\t>>\n\t\t\t\t>>\n\t\t\t\t]\n\t\t\t>>\n\t\t>>\n";
    // The font index in the style run counts into this list: 0 is ArialMT and 1 is Courier-Bold.
    // Any index from 2 on is past its end.
    e += "\t>>\n\t/ResourceDict\n\t<<\n\t\t/FontSet [\n\t\t<<\n\t\t\t/Name " + psdwriter::engineDataString(QStringLiteral("ArialMT"))
        + "\n\t\t\t/Script 0\n\t\t>>\n\t\t<<\n\t\t\t/Name " + psdwriter::engineDataString(QStringLiteral("Courier-Bold"))
        + "\n\t\t\t/Script 0\n\t\t>>\n\t\t]\n\t>>\n>>\n";
    return e;
}

// A text layer at (left, top, right, bottom) in a document 300 × 200.
psdwriter::Layer psdTextLayer(const QByteArray& name, const QString& text, const PSDTextStyle& style, int left = 20,
                           int top = 30, int right = 120, int bottom = 60)
{
    psdwriter::Layer layer;
    layer.name = name;
    layer.left = left, layer.top = top, layer.right = right, layer.bottom = bottom;
    // One byte per pixel: the default layer, 100 × 30, gives planes of 3000 bytes. The cast comes
    // before the product so that it is computed in the wider type.
    const QByteArray plane(qsizetype(layer.width()) * layer.height(), char(0));
    // Channel -1 is the transparency, 0 to 2 are red, green and blue. They share the zero plane,
    // so the layer's pixels are fully transparent and the text comes from the type block alone.
    for (std::int16_t id : {std::int16_t(-1), std::int16_t(0), std::int16_t(1), std::int16_t(2)}) {
        psdwriter::Channel channel;
        channel.id = id;
        channel.samples = plane;
        layer.channels.push_back(channel);
    }
    // The text goes in twice, as the type block's own string and inside the engine data, from the
    // same argument so that the two agree.
    layer.blocks.push_back(psdwriter::typeToolBlock(text, psdTextEngineData(style, text)));
    return layer;
}

// Returns the first font whose PostScript name matches exactly, or null. On null,
// measuringRectangle keeps the font the rectangle started with.
std::shared_ptr<DLFont> psdTextFontNamed(const QString& name)
{
    for (const auto& font : DLFont::allFonts())
        if (font->fontName() == name)
            return font;
    return nullptr;
}

// Holds one document, one delegate and the last imported canvas. A test that imports more than
// once replaces the document and the delegate before the next import, so that nothing from the
// earlier one is found in the library or among the created canvases.
class PSDText : public ::testing::Test {
protected:
    void SetUp() override { document = DLDocument::document(); }

    // Writes the layer into a 300 × 200 document, imports it into `document` and returns the
    // single graphic at the root of the new canvas. Returns null when the import made no canvas,
    // the canvas is empty or the graphic is not a rectangle, so callers assert on the result
    // first.
    std::shared_ptr<DLRectangle> importText(const psdwriter::Layer& layer)
    {
        psdwriter::Document doc;
        doc.width = 300;
        doc.height = 200;
        doc.layers = {layer};
        auto importer = DLImporter::importerForData(psdwriter::writeDocument(doc),
                                                    QStringLiteral("com.adobe.photoshop-image"), document);
        EXPECT_TRUE(importer);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // above and the function left by hand.
        if (!importer)
            return nullptr;
        EXPECT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &delegate));
        // The batch has to run before the created canvases are looked at.
        services.runBatch();
        if (delegate.createdCanvases.empty())
            return nullptr;
        canvas = delegate.createdCanvases.back();
        const auto graphics = canvas->rootGroup()->shapesAndGroups();
        EXPECT_EQ(graphics.size(), 1u);
        // A layer wrapped in a group fails this cast and gives null, which the drop shadow test
        // relies on.
        return graphics.empty() ? nullptr : std::dynamic_pointer_cast<DLRectangle>(graphics.front());
    }

    // A rectangle styled as the import styles `text` (ArialMT), `width` wide.
    std::shared_ptr<DLRectangle> measuringRectangle(const QString& text, double fontSize, double width)
    {
        // Needs a document whose selected desk has at least one canvas. The rectangle serves for
        // measuring only and is not part of an import.
        auto rectangle = DLGraphic::graphicWithCanvas<DLRectangle>(document->selectedDesk()->canvases().front());
        rectangle->setText(text);
        if (auto font = psdTextFontNamed(QStringLiteral("ArialMT")))
            rectangle->setFont(font);
        rectangle->setFontSize(fontSize);
        rectangle->setHorizontalAlignment(0);
        rectangle->setWidth(width);
        return rectangle;
    }

    BatchServices services;
    RecordingDelegate delegate;
    std::shared_ptr<DLDocument> document;
    // Set by importText to the canvas it just made. Tests use it to build fresh rectangles for
    // comparing defaults and to ask for the direction of y.
    std::shared_ptr<DLCanvas> canvas;
};

} // namespace

// A string opens with a parenthesis and the byte-order mark FE FF and ends at a parenthesis
// without a backslash before it; what lies between is UTF-16, the rest plain text of one byte per
// character. The closing line feed in most cases is the last byte, which is not counted.
TEST(PhotoshopText, StringFromEngineData)
{
    struct Case {
        const char* what;
        QByteArray data;
        QString expected;
    };
    // In the escape case the bytes 5C 29 form one UTF-16 unit, U+5C29, yet also read as a
    // backslash and a parenthesis. The scan must not end the string there, and it keeps the
    // backslash, so the units 0041, 5C29, 0042 and 5C5C all arrive.
    const Case cases[] = {
        {"the last byte never counts", "abc\n", QStringLiteral("abc")},
        {"a string between runs", "x (" + psdTextHex("FEFF00480069") + ") y\n", QStringLiteral("x (Hi) y")},
        {"a closing carriage return is dropped", "(" + psdTextHex("FEFF0041000D") + ")\n", QStringLiteral("(A)")},
        {"escapes stay in the string", "(" + psdTextHex("FEFF00415C2900425C5C") + ")\n",
         QStringLiteral("(A") + QChar(0x5C29) + QChar(0x0042) + QChar(0x5C5C) + QStringLiteral(")")},
        {"an empty string ends at its own parenthesis", "(" + psdTextHex("FEFF") + ")(" + psdTextHex("FEFF0041") + ")\n",
         QStringLiteral("()(A)")},
        {"a closing parenthesis as the last byte stays", "(" + psdTextHex("FEFF0041") + ")", QStringLiteral("(A)")},
        {"an unterminated string runs to the end", "(" + psdTextHex("FEFF00410042"), QStringLiteral("(AB")},
        {"an opening with nothing after it", "ab(" + psdTextHex("FEFF"), QStringLiteral("ab(")},
        {"an opening cut by the end is plain text", "ab(" + psdTextHex("FE"), QStringLiteral("ab(")},
        {"two bytes give the first", "ab", QStringLiteral("a")},
        {"one byte gives nothing", "a", QString()},
        {"nothing", "", QString()},
        {"a run above 127 is left out", psdTextHex("80") + "a(" + psdTextHex("FEFF0041") + ")\n", QStringLiteral("A)")},
        {"an odd string is left out", "(" + psdTextHex("FEFF004100") + ")\n", QStringLiteral("()")},
    };
    // In the case above 127, the plain run is 80, `a` and the opening parenthesis. It is dropped
    // as a whole, so the result is "A)" without its opening. The odd string has three bytes after
    // its mark, no whole number of UTF-16 units, and only its parentheses remain.
    for (const Case& c : cases)
        EXPECT_EQ(DLPhotoshopLayer::stringFromEngineData(c.data), c.expected) << c.what;
}

TEST_F(PSDText, StyleFromTheEngineData)
{
    PSDTextStyle noColor;
    noColor.fillValues = QByteArray("0.5 1.0 0.0");
    noColor.justification = 0;
    struct Case {
        const char* what;
        PSDTextStyle style;
        quint64 alignment;
        // Empty means the font of a newly made rectangle, whatever that is on this machine.
        QString font;
        bool red;
        double fontSize = 24;
    };
    const auto with = [](std::optional<int> justification, std::optional<long long> fontIndex) {
        PSDTextStyle s;
        s.justification = justification;
        s.fontIndex = fontIndex;
        return s;
    };
    // Alignment 0 is left and 2 is centre, which is also what stays when the data gives no usable
    // value. That is why 5 and a missing justification both expect 2, while 3 expects 0.
    const Case cases[] = {
        {"justification 0", with(0, 0), 0, QStringLiteral("ArialMT"), true},
        {"justification 1", with(1, 0), 1, QStringLiteral("ArialMT"), true},
        {"justification 2", with(2, 0), 2, QStringLiteral("ArialMT"), true},
        {"justification 3 is left", with(3, 1), 0, QStringLiteral("Courier-Bold"), true},
        {"justification 5 leaves centre", with(5, 1), 2, QStringLiteral("Courier-Bold"), true},
        // The scans before the colour run in order: without "/Justification"
        // they find nothing, and the font index, size and leading keep their defaults.
        {"no justification", with(std::nullopt, 1), 2, QStringLiteral("ArialMT"), true, 12},
        {"a negative font index counts as 0", with(0, -4), 0, QStringLiteral("ArialMT"), true},
        {"a font index past the list keeps the default", with(0, 9000000000000000000LL), 0, QString(), true},
        {"three colour values make no colour", noColor, 0, QStringLiteral("ArialMT"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document and delegate for each case, so that a colour or canvas of the case before
        // cannot satisfy the checks.
        document = DLDocument::document();
        delegate = RecordingDelegate();
        const auto rectangle = importText(psdTextLayer("T", QStringLiteral("Hello"), c.style));
        ASSERT_TRUE(rectangle);
        EXPECT_EQ(rectangle->name(), QStringLiteral("T"));
        EXPECT_EQ(rectangle->horizontalAlignment(), c.alignment);
        EXPECT_DOUBLE_EQ(rectangle->fontSize(), c.fontSize);
        ASSERT_TRUE(rectangle->font());
        if (!c.font.isEmpty())
            EXPECT_EQ(rectangle->font()->fontName(), c.font);
        else
            EXPECT_EQ(rectangle->font()->fontName(), DLGraphic::graphicWithCanvas<DLRectangle>(canvas)->font()->fontName());
        auto color = std::dynamic_pointer_cast<DLColor>(rectangle->fontColor());
        ASSERT_TRUE(color);
        // The colour is named after the layer, "T" plus "Color". Comparing with the flag checks
        // both directions: three values must not produce a colour of that name.
        EXPECT_EQ(color->name() == QStringLiteral("TColor"), c.red) << color->name().toStdString();
        if (c.red) {
            EXPECT_DOUBLE_EQ(color->nsColor().redComponent(), 1);
            EXPECT_DOUBLE_EQ(color->nsColor().greenComponent(), 0);
            EXPECT_DOUBLE_EQ(color->nsColor().alphaComponent(), 1) << "the first value is not the alpha";
        }
        // Fill and stroke are the library's null item, so nothing but the text is drawn.
        EXPECT_EQ(document->library()->nullItem(), rectangle->fill());
        EXPECT_EQ(document->library()->nullItem(), rectangle->strokeColor());
    }
}

TEST_F(PSDText, TextCharactersAndAnEmptyLayer)
{
    // Character 3 is Photoshop's soft line break and becomes a line feed; character 0 vanishes, so
    // "tw", 0, "o" reads "two".
    const auto rectangle = importText(psdTextLayer("T", QStringLiteral("one") + QChar(3) + QStringLiteral("tw") + QChar(0)
                                                         + QStringLiteral("o"),
                                                {}));
    ASSERT_TRUE(rectangle);
    EXPECT_EQ(rectangle->text(), QStringLiteral("one\ntwo"));

    document = DLDocument::document();
    delegate = RecordingDelegate();
    const auto empty = importText(psdTextLayer("Empty", QString(), {}));
    ASSERT_TRUE(empty);
    // An empty text has no outline to place, so the frame is compared with that of an untouched
    // rectangle on the same canvas.
    const auto fresh = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    EXPECT_EQ(empty->text(), QString());
    EXPECT_EQ(empty->rectInCanvasSpace(), fresh->rectInCanvasSpace()) << "unpositioned";
}

TEST_F(PSDText, PointTextIsPlacedOnTheLayer)
{
    struct Case {
        const char* what;
        QString text;
        int top, bottom;
    };
    // The second layer is only 10 high, far less than three lines with a leading of 30, so its
    // frame has to be taller than the layer while the top stays put.
    const Case cases[] = {
        {"one line", QStringLiteral("Hello"), 30, 60},
        {"three lines in a low layer grow downwards", QStringLiteral("A\nB\nC"), 30, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document = DLDocument::document();
        delegate = RecordingDelegate();
        const auto rectangle = importText(psdTextLayer("T", c.text, {}, 20, c.top, 120, c.bottom));
        ASSERT_TRUE(rectangle);
        EXPECT_DOUBLE_EQ(rectangle->width(), 100 + 100) << "point text is the layer width + 100 wide";
        const platform::Rect frame = rectangle->rectInCanvasSpace();
        EXPECT_EQ(frame.origin.y, std::floor(frame.origin.y)) << "y rounded down";
        EXPECT_EQ(frame.size.height, std::ceil(frame.size.height)) << "height rounded up";
        const auto outline = rectangle->textBezierPathForConversion();
        ASSERT_TRUE(outline);
        // With the layer's top at 30 in a document 200 high, the outline's top belongs at 170 in
        // y-up space. On a flipped canvas it lies near -30, and adding 200 gives the same 170.
        const platform::Rect bounds = outline->bounds();
        // The import's canvas counts y downwards: its group space is the
        // document's y-up space moved down by the document's height.
        const double up = canvas->isFlipped() ? 200 : 0;
        // Rounding y down and the height up moves the top edge by less than a point.
        EXPECT_NEAR(bounds.maxY() + up, 200 - c.top, 1) << "the outline's top on the layer's top";
        EXPECT_NEAR(bounds.origin.x, 20 + 1, 1e-6) << "one point right of the layer's left";
        const double used = platform::TextLayout(rectangle->attributedString(), rectangle->width()).usedRect().size.height;
        EXPECT_GE(rectangle->height() + 1e-9, used) << "the frame holds every line";
        if (c.bottom - c.top < used)
            EXPECT_LT(frame.origin.y, 200 - c.bottom) << "grown downwards";
    }
}

TEST_F(PSDText, BoxTextTakesTheFirstWidthThatFitsTheLayer)
{
    const QString text = QStringLiteral("Box text fits");
    const double fontSize = 24;
    const double leading = 30;
    // The width the text needs on one line; four points less wraps it.
    const double oneLine = std::ceil(
        platform::TextLayout(measuringRectangle(text, fontSize, 1000)->attributedString(), 1e9).usedRect().size.width);
    // At this width the text wraps, and at 4 more it just stands on one line, so the two widths
    // measure clearly differently.
    const double boxWidth = oneLine - 4;
    // Measures with the importer's own function, so a layer of the returned size is one the text
    // fits at exactly that width.
    const auto measured = [&](double width) {
        return DLPhotoshopLayer::boundingSizeOfText(*measuringRectangle(text, fontSize, width), leading, true);
    };
    struct Case {
        const char* what;
        platform::Size layer;
        double expectedWidth;
    };
    const Case cases[] = {
        {"the box width fits", measured(boxWidth), boxWidth},
        {"only box width + 4 fits", measured(boxWidth + 4), boxWidth + 4},
        {"nothing fits: the box width", {500, 150}, boxWidth},
    };
    // If the widths just below box width + 4 measured the same, one of them would fit first and
    // the second case would test nothing.
    ASSERT_GT(std::abs(measured(boxWidth + 3).width - measured(boxWidth + 4).width), 2) << "the fixture must wrap";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document = DLDocument::document();
        delegate = RecordingDelegate();
        PSDTextStyle style;
        style.fontSize = fontSize;
        style.leading = leading;
        style.box = std::pair{boxWidth, 40.0};
        // Layer edges are whole pixels, so the layer can differ from the measured size by up to
        // half a point on each axis.
        const int width = int(std::lround(c.layer.width));
        const int height = int(std::lround(c.layer.height));
        const auto rectangle = importText(psdTextLayer("T", text, style, 10, 20, 10 + width, 20 + height));
        ASSERT_TRUE(rectangle);
        EXPECT_DOUBLE_EQ(rectangle->width(), c.expectedWidth);
    }
}

TEST_F(PSDText, DropShadowBecomesTheTextShadowWithoutTheLayersOpacity)
{
    psdwriter::Layer layer = psdTextLayer("T", QStringLiteral("Shadowed"), {});
    // 128 of 255 is about half. Together with the multiply mode it would normally show on the
    // graphic, but the text must come out with alpha 1 and blend mode 0.
    layer.opacity = 128;
    layer.blendModeKey = "mul ";
    psdwriter::Descriptor shadow;
    shadow.add("enab", psdwriter::boolItem(1));
    shadow.add("Clr ", psdwriter::descriptorItem(psdwriter::rgbColor(0, 0, 0)));
    // Light from 90 degrees, straight above, throws the shadow 5 down, which is the y offset of -5
    // expected below.
    shadow.add("lagl", psdwriter::unitFloatItem("#Ang", 90)).add("Dstn", psdwriter::unitFloatItem("#Pxl", 5));
    psdwriter::Descriptor effects;
    effects.add("masterFXSwitch", psdwriter::boolItem(1)).add("DrSh", psdwriter::descriptorItem(shadow));
    layer.blocks.push_back(psdwriter::effectsBlock(effects));
    const auto rectangle = importText(layer);
    ASSERT_TRUE(rectangle) << "no wrapper group for the opacity or blend mode";
    EXPECT_DOUBLE_EQ(rectangle->alpha(), 1);
    EXPECT_EQ(rectangle->blendMode(), 0);
    auto textShadow = std::dynamic_pointer_cast<DLShadow>(rectangle->textOuterShadow());
    ASSERT_TRUE(textShadow);
    EXPECT_EQ(textShadow->name(), QStringLiteral("T DropShadow"));
    EXPECT_DOUBLE_EQ(textShadow->yOffset(), -5);
}

TEST_F(PSDText, MeasuredLinesAreTheLeadingApart)
{
    const auto size = [&](const QString& text, double leading, double width = 500, bool bounded = true) {
        return DLPhotoshopLayer::boundingSizeOfText(*measuringRectangle(text, 24, width), leading, bounded);
    };
    const double oneLine = size(QStringLiteral("A"), 30).height;
    // Guards the comparisons below, which would mean little if a line measured next to nothing.
    ASSERT_GT(oneLine, 10);
    EXPECT_NEAR(size(QStringLiteral("A"), 60).height, oneLine, 0.01) << "one line has no leading";
    // 10 is smaller than the font size of 24, so it shows that lines may overlap and the font's
    // own line height sets no lower limit. At 45.5, three lines add 91 to the height of one.
    for (double leading : {10.0, 30.0, 45.5}) {
        SCOPED_TRACE(leading);
        EXPECT_NEAR(size(QStringLiteral("A\nA"), leading).height, oneLine + leading, 0.5)
            << "the leading alone sets the distance between lines";
        EXPECT_NEAR(size(QStringLiteral("A\nA\nA"), leading).height, oneLine + 2 * leading, 0.5);
    }
    // 100 points are too narrow for both words at size 24, so the text breaks at the blank into
    // two lines, one leading apart. Unbounded, the same rectangle is measured on one line.
    const platform::Size wrapped = size(QStringLiteral("AAAA AAAA"), 30, 100);
    const platform::Size unbounded = size(QStringLiteral("AAAA AAAA"), 30, 100, false);
    EXPECT_LT(wrapped.width, unbounded.width) << "a bounded width wraps";
    EXPECT_NEAR(wrapped.height, oneLine + 30, 0.5);
    // Compared exactly, without a tolerance: no outline must give a true zero size, not an empty
    // rectangle's leftover numbers.
    EXPECT_EQ(size(QString(), 30), (platform::Size{0, 0}));
    EXPECT_EQ(size(QStringLiteral("  "), 30), (platform::Size{0, 0})) << "blanks have no outline";
}
