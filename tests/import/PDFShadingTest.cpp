// Shadings into gradient paints: the gradient functions (exponential,
// stitched, sampled with the break analysis), their refusals and bounds, the
// "sh" operator and shading patterns, and two converted files checked
// against the pixels pdftocairo renders of them.
#include "PDFContentTestSupport.h"
#include "PDFImportTestSupport.h"

#include "import/DLImportLimits.h"
#include "import/DLPDFIssue.h"
#include "import/DLPDFStream.h"

#include "foundation/BezierPathEquality.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace pdfshadingtest {

using pdfcontenttest::PageFile;

// A sampled function of one input over `size` samples of `bits` bits.
QByteArray sampledFunction(const QByteArray& data, int size, int bits = 8, const QByteArray& extra = {})
{
    // Size is written from the argument and not from the length of the data, so a test can make
    // the two disagree. The extra entries, such as Range or Decode, go into the same dictionary.
    return testsupport::pdfStream("/FunctionType 0 /Domain [0 1] /Size [" + QByteArray::number(size)
                                      + "] /BitsPerSample " + QByteArray::number(bits) + " " + extra,
                                  data);
}

QByteArray exponential(const QByteArray& c0, const QByteArray& c1, const QByteArray& extra = "/N 1")
{
    // With N 1 the value runs straight from C0 at 0 to C1 at 1. The order is part of the extra
    // entries, so a caller that passes its own must include an N.
    return "<< /FunctionType 2 /Domain [0 1] /C0 [" + c0 + "] /C1 [" + c1 + "] " + extra + " >>";
}

// A page whose resources name the shading "Sh" (object 5) with `function`
// as object 6 (and `more` from object 7), painted by `content`.
PageFile pageWithShading(const QByteArray& function, const QByteArray& shadingEntries = {},
                         const QByteArray& content = "/Sh sh", const QList<QByteArray>& more = {},
                         const QByteArray& resources = {})
{
    // Entries that name a ShadingType replace the default dictionary; others, such as a BBox, are
    // added to the default grey axial shading from (0, 0) to (100, 0). Either way the function is
    // object 6.
    const QByteArray shading = shadingEntries.contains("/ShadingType")
                                   ? "<< " + shadingEntries + " /Function 6 0 R >>"
                                   : "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] /Function 6 0 R "
                                         + shadingEntries + " >>";
    // The order of this list sets the object numbers: the shading is 5, the function 6, and the
    // further objects follow from 7. The references written into the test dictionaries depend on
    // it.
    QList<QByteArray> objects{shading, function};
    objects += more;
    return pdfcontenttest::pageWithContent(content, "/Shading << /Sh 5 0 R >> " + resources, objects);
}

// The gradient the shading's function gives in `space`, on a content that was not scanned.
std::optional<platform::Gradient> functionGradient(const PageFile& file,
                                                   const DLPDFColorSpace& space = DLPDFColorSpace::deviceGray())
{
    // The page is not scanned, so its "sh" operator does not run and the conversion is called just
    // once, directly.
    auto content = DLPDFContent::contentWithPage(file.page);
    const std::optional<platform::ValueDictionary> shading = content->shadingForName(QStringLiteral("Sh"));
    if (!shading)
        return std::nullopt;
    return content->gradientFromFunction(shading->value(QStringLiteral("Function")), space);
}

bool reportsGradientTypes(const DLPDFPage& page)
{
    // Both the type and the label must match; another limited-support issue on the page does not
    // count.
    for (const DLPDFIssue& issue : page.issues()) {
        if (issue.type() == DLPDFIssue::kLimitedSupport && issue.label() == QLatin1String("Gradient Types"))
            return true;
    }
    return false;
}

QByteArray grayRamp(const std::function<int(int)>& value, int count)
{
    QByteArray out;
    // A value is stored as one byte, so the functions passed in have to stay within 0 to 255. The
    // peak of 25 × 10 = 250 still fits.
    for (int k = 0; k < count; ++k)
        out.append(char(value(k)));
    return out;
}

// Restores the import limits a test changed.
struct LimitsScope {
    // The limits are global to the import. They are saved when the scope is made and put back by
    // the destructor, which also runs when a failed ASSERT leaves the test early.
    DLImportLimits saved = DLImportLimits::current();
    ~LimitsScope() { DLImportLimits::setCurrent(saved); }
};

// ---- Break analysis ------------------------------------------------------------------

TEST(PDFShadingBreaks, SampledRampsGiveStopsWhereTheyBend)
{
    struct Case {
        const char* name;
        int size;
        std::function<int(int)> value;
        std::vector<double> grays; // expected stop colours, in order
        qsizetype peak;            // the true bend (sample index), or -1
        qsizetype tolerance;       // samples the middle stop may lie off the bend
    };
    // Expected greys are already rounded to steps of 0.04. The last ramp ends at (99 - 90) × 25 =
    // 225, and 225 / 255 = 0.882 becomes 0.88; the peaks of 254 and 250 both become 1.
    const Case cases[] = {
        {"ramp of 256 from black to white", 256, [](int k) { return k; }, {0, 1}, -1, 0},
        {"rise to the middle and back, window 4", 256, [](int k) { return k < 128 ? 2 * k : 2 * (255 - k); },
         {0, 1, 0}, 127, 4},
        // With a window of 1 a chord turning by less than 5 degrees reads as
        // the second direction of one ramp: this peak turns by 11 degrees.
        {"rise to the middle and back, window 1", 21, [](int k) { return k <= 10 ? 25 * k : 25 * (20 - k); },
         {0, 1, 0}, 10, 0},
        {"flat then rising", 100, [](int k) { return k < 90 ? 0 : (k - 90) * 25; }, {0, 0, 0.88}, 90, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageFile file = pageWithShading(sampledFunction(grayRamp(c.value, c.size), c.size));
        const std::optional<platform::Gradient> gradient = functionGradient(file);
        ASSERT_TRUE(gradient);
        // The stops are indexed by the expected list below, so a different count has to end the
        // test here.
        ASSERT_EQ(gradient->numberOfColorStops(), int(c.grays.size()));
        EXPECT_DOUBLE_EQ(gradient->stops().front().location, 0);
        EXPECT_DOUBLE_EQ(gradient->stops().back().location, 1);
        for (size_t i = 0; i < c.grays.size(); ++i)
            EXPECT_NEAR(gradient->stops()[i].color.whiteComponent(), c.grays[i], 1e-6) << "stop " << i;
        if (c.peak >= 0) {
            const double location = gradient->stops()[1].location;
            // The location times size - 1 gives back a sample index. On top of the window's
            // tolerance one hundredth of the table is allowed, since locations are rounded: for
            // 256 samples that is 4 + 2.55 samples.
            EXPECT_LE(std::fabs(location * (c.size - 1) - double(c.peak)), double(c.tolerance) + 0.01 * (c.size - 1))
                << location;
        }
    }
}

TEST(PDFShadingBreaks, DeltasOfOneComponentAndTheMergeOfAll)
{
    // A ramp whose chord turns once: with window 1 the break is the vertex.
    const std::vector<float> bent{0, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.9f};
    // The steps are 0.1 up to index 3 and 0.2 after it, so 3 is the bend. The first and last
    // index, 0 and 6, belong to the result as well.
    const std::vector<platform::IndexSet> one = DLPDFContent::findGradientBreaksInSamples(bent, 1, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].indexes(), (std::vector<qsizetype>{0, 3, 6}));

    // Interleaved components are read apart: the second is flat, the first bends.
    std::vector<float> two;
    // The floats now alternate between the bending component and a constant one, 14 in all.
    for (float v : bent) {
        two.push_back(v);
        two.push_back(0.5f);
    }
    const std::vector<platform::IndexSet> both = DLPDFContent::findGradientBreaksInSamples(two, 2, 1);
    ASSERT_EQ(both.size(), 2u);
    // Indexes count samples of one component, not floats: the last one is 6 although the array has
    // 14 entries. A flat component still has its two ends.
    EXPECT_EQ(both[0].indexes(), (std::vector<qsizetype>{0, 3, 6}));
    EXPECT_EQ(both[1].indexes(), (std::vector<qsizetype>{0, 6}));

    struct Merge {
        const char* name;
        std::vector<platform::IndexSet> breaks;
        int window;
        platform::IndexSet merged;
    };
    // With window 4 the breaks at 1 and 98 lie one sample from the ends and vanish. In the case of
    // the close breaks 50 stays and the mean, (50 + 52) / 2 = 51, stands in place of 52. With
    // window 1 both middle breaks survive.
    const Merge merges[] = {
        {"window 1 keeps every break", {{0, 30, 99}, {0, 60, 99}}, 1, {0, 30, 60, 99}},
        {"breaks near the ends give way to the ends", {{0, 1, 98, 99}}, 4, {0, 99}},
        {"close breaks meet at their mean", {{0, 50, 99}, {0, 52, 99}}, 4, {0, 50, 51, 99}},
        {"no breaks", {}, 4, {}},
    };
    for (const Merge& m : merges) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(DLPDFContent::gradientBreaksFromComponentBreaks(m.breaks, m.window).indexes(), m.merged.indexes());
    }
}

TEST(PDFShadingBreaks, ShortTablesAreNeverReadPastTheirEnd)
{
    // Fewer samples than the window needs: nothing to analyse.
    const std::vector<float> three{0, 0.5f, 1};
    // Three samples cannot fill a window of 4. The result still has one set for the component, but
    // that set is empty and lacks even the two ends.
    const std::vector<platform::IndexSet> breaks = DLPDFContent::findGradientBreaksInSamples(three, 1, 4);
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_TRUE(breaks[0].isEmpty());
    EXPECT_TRUE(DLPDFContent::findGradientBreaksInDeltas(three.data(), 3, 3).isEmpty());
    // No samples at all with three components still gives three sets, so taking the third is a
    // valid access.
    EXPECT_TRUE(DLPDFContent::findGradientBreaksInSamples({}, 3, 1)[2].isEmpty());
}

// ---- Samples and stop colours --------------------------------------------------------------

TEST(PDFShadingSamples, ReadsUnsignedSamplesMostSignificantByteFirst)
{
    struct Case {
        const char* name;
        int bits;
        QByteArray data;
        int size;
        QByteArray extra;
        // Empty when the function must be refused as a whole rather than read in part.
        std::optional<std::vector<float>> expected;
    };
    // The byte strings hold zero bytes, so their lengths are passed along; without them the string
    // would end at the first zero. In the 16-bit case 00 ff is 255 and ff 00 is 65280, which a
    // reader of the opposite byte order would swap. In the clipped case 128 / 255, about 0.502,
    // stays untouched while 0 and 1 move to 0.25 and 0.75.
    const Case cases[] = {
        {"8 bits", 8, QByteArray("\x00\x80\xff", 3), 3, {}, std::vector<float>{0, 128.f / 255, 1}},
        {"16 bits", 16, QByteArray("\x00\xff\xff\x00", 4), 2, {}, std::vector<float>{255.f / 65535, 65280.f / 65535}},
        {"32 bits", 32, QByteArray("\x00\x00\x00\xff\xff\xff\xff\xff", 8), 2, {},
         std::vector<float>{255.f / 4294967295.f, 1}},
        {"data longer than Size says", 8, QByteArray("\x00\x40\x80\xff", 4), 2, {}, std::vector<float>{0, 64.f / 255}},
        {"clipped to Range, not rescaled", 8, QByteArray("\x00\x80\xff", 3), 3, "/Range [0.25 0.75]",
         std::vector<float>{0.25f, 128.f / 255, 0.75f}},
        // Written out in full: PDF numbers have no exponents.
        {"Range past a float's reach", 8, QByteArray("\x00\xff", 2), 2,
         "/Range [-1000000000000000000000000000000000000000000000.0"
         " 1000000000000000000000000000000000000000000000.0]",
         std::vector<float>{0, 1}},
        {"4 bits are not read", 4, QByteArray("\x12\x34", 2), 4, {}, std::nullopt},
        {"no sample size", 0, QByteArray("\x12\x34", 2), 2, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageFile file = pageWithShading(sampledFunction(c.data, c.size, c.bits, c.extra));
        auto content = DLPDFContent::contentWithPage(file.page);
        // The function is fetched through the shading, as the conversion would meet it, but read
        // straight from its stream, without break analysis or rounding of colours.
        auto stream = content->shadingForName(QStringLiteral("Sh"))->value(QStringLiteral("Function")).objectAs<DLPDFStream>();
        ASSERT_TRUE(stream);
        const std::optional<std::vector<float>> samples = DLPDFContent::samplesFromFunction(*stream, 1);
        // Whether there is a result is compared first, so the contents are compared just for
        // tables that can be read.
        ASSERT_EQ(samples.has_value(), c.expected.has_value());
        // The floats are compared exactly, which is why the expected values are written as float
        // divisions and not as rounded decimals.
        if (samples)
            EXPECT_EQ(*samples, *c.expected);
    }
}

TEST(PDFShadingSamples, StopsRoundColoursToFourHundredthsAndLocationsToHundredths)
{
    // A component goes to the nearest multiple of 0.04, with halves going up: 0.5 / 0.04 = 12.5
    // becomes 13 and so 0.52, and 0.98 / 0.04 = 24.5 becomes 25 and so 1. Just under half a step,
    // 0.019 falls to 0.
    const struct {
        float sample;
        double component;
    } colours[] = {{0.5f, 0.52}, {0.02f, 0.04}, {0.019f, 0}, {0.98f, 1}, {1, 1}, {0, 0}};
    for (const auto& c : colours) {
        // The sample under test sits at index 1. The 0.3 before it would round to 0.32, which is
        // none of the expected values, so reading the wrong index is noticed.
        const std::optional<DLPDFColor> color =
            DLPDFContent::colorAtIndex(1, DLPDFColorSpace::deviceGray(), {0.3f, c.sample});
        ASSERT_TRUE(color);
        EXPECT_NEAR(color->components()[0], c.component, 1e-6) << c.sample;
    }
    // Index 2 is one past the two grey samples, and an RGB colour at index 0 needs three floats
    // where there are two. Both give no colour instead of reading on.
    EXPECT_FALSE(DLPDFContent::colorAtIndex(2, DLPDFColorSpace::deviceGray(), {0.3f, 0.5f}));
    EXPECT_FALSE(DLPDFContent::colorAtIndex(0, DLPDFColorSpace::deviceRGB(), {0.3f, 0.5f}));

    // A ramp that stops rising at sample 84 of 256 is seen near the end of the
    // window there, sample 85: that stop sits at 85 / 255, 0.33.
    const QByteArray table = grayRamp([](int k) { return std::min(k, 84) * 3; }, 256);
    // The bytes are turned into unsigned values before the division. Where char is signed, a byte
    // above 127 would otherwise become a negative sample.
    std::vector<float> samples;
    for (char byte : table)
        samples.push_back(float(quint8(byte)) / 255);
    EXPECT_EQ(DLPDFContent::gradientBreaksFromComponentBreaks(DLPDFContent::findGradientBreaksInSamples(samples, 1, 4), 4)
                  .indexes(),
              (std::vector<qsizetype>{0, 85, 255}));
    const PageFile file = pageWithShading(sampledFunction(table, 256));
    const std::optional<platform::Gradient> gradient = functionGradient(file);
    ASSERT_TRUE(gradient);
    ASSERT_EQ(gradient->numberOfColorStops(), 3);
    EXPECT_DOUBLE_EQ(gradient->stops()[1].location, 0.33);
    // The plateau is 84 × 3 = 252, and 252 / 255 = 0.988 rounds to 1 on the grid of 0.04.
    EXPECT_NEAR(gradient->stops()[1].color.whiteComponent(), 1, 1e-6);
}

TEST(PDFShadingSamples, ColourSpacesOfMoreComponentsReadInterleavedSamples)
{
    // A tint transform into CMYK, as a separation's palette is made.
    const QByteArray table("\x00\x00\x00\x00\xff\x00\x00\x80", 8);
    // Eight bytes make two samples of four components each, and the Range has one pair for each of
    // the four outputs. Read as single grey values, the table would not fit its Size of 2.
    const PageFile file = pageWithShading(sampledFunction(table, 2, 8, "/Range [0 1 0 1 0 1 0 1]"));
    const std::optional<platform::Gradient> gradient = functionGradient(file, DLPDFColorSpace::deviceCMYK());
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->numberOfColorStops(), 2);
    // The first sample has no ink and the second has full cyan and about half black. Unequal
    // colours show that the second stop was read from its own four bytes.
    EXPECT_NE(gradient->stops()[0].color, gradient->stops()[1].color);
}

TEST(PDFShadingSamples, ASampledSeparationTintHasAPalette)
{
    // [/Separation /Spot /DeviceCMYK sampled stream]: tint 0 no ink, tint 1 full cyan.
    const QByteArray table("\x00\x00\x00\x00\xff\x00\x00\x00", 8);
    // Object 6 does double duty: it is the function of the page's shading and the tint transform
    // of the Spot space. The test looks up the space alone and does not scan the page.
    const PageFile file = pageWithShading(sampledFunction(table, 2, 8, "/Range [0 1 0 1 0 1 0 1]"), {}, "/Sh sh", {},
                                          "/ColorSpace << /Spot [/Separation /Spot /DeviceCMYK 6 0 R] >>");
    ASSERT_TRUE(file.page);
    auto content = DLPDFContent::contentWithPage(file.page);
    const auto spot = content->colorSpaceForName(QStringLiteral("Spot"));
    ASSERT_TRUE(spot);
    // The palette is checked before it is dereferenced; its two stops are the table's two samples.
    ASSERT_TRUE(spot->separationTintPalette());
    EXPECT_EQ(spot->separationTintPalette()->numberOfColorStops(), 2);
}

// ---- Functions ---------------------------------------------------------------------------------

TEST(PDFShadingFunctions, UnsupportedFunctionsAreLoggedAndReportGradientTypes)
{
    // Object 7 is a valid linear function that the stitching and per-component cases refer to.
    // Their refusal must therefore come from the outer function and not from a broken piece.
    const struct {
        const char* name;
        QByteArray function;
        QString line; // empty: no particular line
    } cases[] = {
        {"order 2", exponential("0", "1", "/N 2"),
         "PDF Import Error: Gradient function of Type 2 (Exponential) must be of order 1 (linear), this has order 2"},
        {"domain 0 to 2", "<< /FunctionType 2 /Domain [0 2] /C0 [0] /C1 [1] /N 1 >>",
         "PDF Import Error: Gradient function must have one input in range [0 1], this has [0 2]"},
        {"type 4", "<< /FunctionType 4 /Domain [0 1] >>", "PDF Import Error: Gradient function of Type 4 is not supported."},
        {"stitching with another encoding",
         "<< /FunctionType 3 /Domain [0 1] /Functions [7 0 R 7 0 R] /Bounds [0.5] /Encode [0 1 1 0] >>",
         "PDF Import Error: Gradient function must NOT have a non-identity Encode attribute, this has [0 1 1 0]"},
        {"samples decoded backwards", sampledFunction(QByteArray("\x00\xff", 2), 2, 8, "/Decode [1 0]"),
         "PDF Import Error: Gradient function must NOT have a non-identity Decode attribute, this has [1 0]"},
        {"one function per component", "[7 0 R 7 0 R 7 0 R]",
         "PDF Import Error: Per-component functions for gradients are not supported."},
        {"one sample", sampledFunction("\x80", 1), {}},
        {"fewer samples than Size says", sampledFunction(grayRamp([](int k) { return k; }, 100), 256), {}},
        {"4-bit samples", sampledFunction("\x01\x23", 4, 4), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture has to exist before the scan, which is when the function is converted and
        // the line is logged.
        pdftest::LogCapture log;
        const PageFile file = pageWithShading(c.function, {}, "/Sh sh", {exponential("0", "1")});
        auto content = pdfcontenttest::scanned(file);
        // The count must be exactly one, so a refusal that is logged twice fails too. Cases with
        // an empty line check just the issue and the layers.
        if (!c.line.isEmpty())
            EXPECT_EQ(log.count(c.line), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(reportsGradientTypes(*file.page));
        // A refused function leaves nothing painted: the "sh" adds no layer, not even one with a
        // plain colour in place of the gradient.
        EXPECT_TRUE(pdfcontenttest::pathLayers(content->rootGroupLayer()).empty());
    }
}

TEST(PDFShadingFunctions, StitchedPiecesMeetAtTheirBounds)
{
    const platform::Color red = platform::Color::colorWithDeviceRed(1, 0, 0);
    const platform::Color blue = platform::Color::colorWithDeviceRed(0, 0, 1);
    const platform::Color green = platform::Color::colorWithDeviceRed(0, 1, 0);
    const platform::Color black = platform::Color::colorWithDeviceRed(0, 0, 0);
    // The first piece covers 0 to 0.3 and the second 0.3 to 1. Their four ends give three stops
    // because the two at 0.3 become one, and the later piece decides its colour: with the failing
    // piece, the blue end of the first gives way to black.
    const struct {
        const char* name;
        QByteArray second;
        QByteArray bounds;
        std::vector<platform::GradientStop> stops; // empty: no gradient
    } cases[] = {
        {"two exponentials", exponential("0 0 1", "0 1 0"), "[0.3]", {{red, 0}, {blue, 0.3}, {green, 1}}},
        {"a failing piece is black to black", exponential("0 0 1", "0 1 0", "/N 2"), "[0.3]",
         {{red, 0}, {black, 0.3}, {black, 1}}},
        {"bounds not one fewer than the pieces", exponential("0 0 1", "0 1 0"), "[0.3 0.6]", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Object 7 is the red to blue piece in each case, and object 8 is the second piece that
        // the case supplies.
        const PageFile file = pageWithShading(
            "<< /FunctionType 3 /Domain [0 1] /Functions [7 0 R 8 0 R] /Bounds " + c.bounds + " /Encode [0 1 0 1] >>",
            {}, "/Sh sh", {exponential("1 0 0", "0 0 1"), c.second});
        const std::optional<platform::Gradient> gradient = functionGradient(file, DLPDFColorSpace::deviceRGB());
        // No expected stops means that the stitching is refused as a whole, here because two
        // pieces have two bounds instead of one.
        if (c.stops.empty()) {
            EXPECT_FALSE(gradient);
            continue;
        }
        ASSERT_TRUE(gradient);
        ASSERT_EQ(gradient->stops().size(), c.stops.size());
        for (size_t i = 0; i < c.stops.size(); ++i) {
            EXPECT_NEAR(gradient->stops()[i].location, c.stops[i].location, 1e-9) << i;
            // The stop is converted to the space of the expected colour first, so that the
            // components being compared mean the same thing.
            const platform::Color got = *gradient->stops()[i].color.colorUsingColorSpace(c.stops[i].color.colorSpace());
            EXPECT_NEAR(got.redComponent(), c.stops[i].color.redComponent(), 1e-6) << i;
            EXPECT_NEAR(got.greenComponent(), c.stops[i].color.greenComponent(), 1e-6) << i;
            EXPECT_NEAR(got.blueComponent(), c.stops[i].color.blueComponent(), 1e-6) << i;
        }
    }
}

TEST(PDFShadingFunctions, BoundsOfTheImportEndTheConversion)
{
    LimitsScope scope;
    // Stitching functions nested one in the next, nine deep over an exponential.
    QList<QByteArray> nested;
    // Function i refers to object 8 + i, the number of the next one in the list. The first is
    // taken out below and becomes object 6, so function 1 lands on object 8, function 8 on object
    // 15, and the exponential on object 16.
    for (int i = 0; i < 9; ++i)
        nested << "<< /FunctionType 3 /Domain [0 1] /Functions [" + QByteArray::number(8 + i) + " 0 R] /Bounds [] >>";
    nested << exponential("0", "1");
    const QByteArray outer = nested.takeFirst();

    // The nesting case changes no limit and fills object 7 with an empty dictionary, which keeps
    // the references in step. In the cases about stops and work, three pieces of two stops count
    // as 6, over the limit of 5, although they would join into four stops in the end.
    const struct {
        const char* name;
        QByteArray function;
        QList<QByteArray> more;
        std::function<void(DLImportLimits&)> limit;
        QString line;
    } cases[] = {
        {"nesting", outer, QList<QByteArray>{QByteArray("<< >>")} + nested, [](DLImportLimits&) {},
         "PDF Import Error: Gradient functions nested over 8 deep are not supported."},
        {"samples", sampledFunction(grayRamp([](int k) { return k; }, 200), 200), {},
         [](DLImportLimits& l) { l.maximumPDFFunctionSamples = 100; },
         "PDF Import Error: Gradient function of over 100 samples is not supported."},
        {"stops", "<< /FunctionType 3 /Domain [0 1] /Functions [7 0 R 7 0 R 7 0 R] /Bounds [0.3 0.6] >>",
         {exponential("0", "1")}, [](DLImportLimits& l) { l.maximumPDFFunctionStops = 5; },
         "PDF Import Error: Gradient function of over 5 stops is not supported."},
        {"work of the whole page", "<< /FunctionType 3 /Domain [0 1] /Functions [7 0 R 7 0 R 7 0 R] /Bounds [0.3 0.6] >>",
         {exponential("0", "1")}, [](DLImportLimits& l) { l.maximumPDFFunctionWorkPerPage = 5; },
         "PDF Import Error: Gradient functions of one page past 5 samples and stops are not supported."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the saved limits, so the lowered limit of one case does not reach
        // the next.
        DLImportLimits limits = scope.saved;
        c.limit(limits);
        // The limits have to be in place before the scan, because the conversion runs during it.
        DLImportLimits::setCurrent(limits);
        pdftest::LogCapture log;
        const PageFile file = pageWithShading(c.function, {}, "/Sh sh", c.more);
        auto content = pdfcontenttest::scanned(file);
        EXPECT_EQ(log.count(c.line), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(reportsGradientTypes(*file.page));
        EXPECT_TRUE(pdfcontenttest::pathLayers(content->rootGroupLayer()).empty());
    }
    // Within the bounds the same stitching gives its three pieces.
    DLImportLimits::setCurrent(scope.saved);
    const PageFile file = pageWithShading(
        "<< /FunctionType 3 /Domain [0 1] /Functions [7 0 R 7 0 R 7 0 R] /Bounds [0.3 0.6] >>", {}, "/Sh sh",
        {exponential("0", "1")});
    const std::optional<platform::Gradient> gradient = functionGradient(file);
    ASSERT_TRUE(gradient);
    // Three pieces joined at two inner bounds give stops at 0, 0.3, 0.6 and 1. There is no Encode
    // entry here, and its absence is accepted.
    EXPECT_EQ(gradient->numberOfColorStops(), 4);
}

// ---- Loading shadings and the "sh" operator -------------------------------------------------------

TEST(PDFShadingLoad, EndsRadiiAndFrameMoveIntoPageSpace)
{
    const QByteArray linear = exponential("0", "1");
    const QByteArray radial = "/ShadingType 3 /ColorSpace /DeviceGray /Coords [10 10 5 30 30 20] /Extend [true]"
                              " /Background [0.5]";
    // The entries name a ShadingType, so they replace the default axial shading and just the
    // function is added to them.
    const PageFile file = pageWithShading(linear, radial, "probe");
    // The callback works on the content while it is being scanned, when the page's clip is in
    // effect. The same call on an unscanned content, further down, finds no clip.
    auto content = pdfcontenttest::scannedWithProbe(file, [](DLPDFContent& c) {
        // The matrix doubles and then shifts by (10, 20). The start (10, 10) goes to (30, 40) and
        // the end (30, 30) to (70, 80). The radii 5 and 20 are doubled to 10 and 40 and are not
        // shifted.
        c.graphicsState()->mutableTransform() = platform::AffineTransform(2, 0, 0, 2, 10, 20);
        DLPDFPaint paint;
        c.loadShading(c.shadingForName(QStringLiteral("Sh")), paint);
        ASSERT_TRUE(paint.isGradient());
        EXPECT_EQ(paint.gradientStart().point(), (platform::Point{30, 40}));
        EXPECT_DOUBLE_EQ(paint.gradientStart().radius(), 10);
        // Extend has a single entry here. It belongs to the start, and the missing second one
        // counts as false for the end.
        EXPECT_TRUE(paint.gradientStart().extends());
        EXPECT_EQ(paint.gradientEnd().point(), (platform::Point{70, 80}));
        EXPECT_DOUBLE_EQ(paint.gradientEnd().radius(), 40);
        EXPECT_FALSE(paint.gradientEnd().extends());
        ASSERT_TRUE(paint.gradientBackground());
        EXPECT_NEAR(paint.gradientBackground()->whiteComponent(), 0.5, 1e-9);
        // Without a box of its own the shading covers the clip: here the page's.
        EXPECT_EQ(paint.gradientFrame(), platform::Rect(0, 0, 200, 100));
    });
    (void)content;

    // A box is mapped once, by the transform in effect.
    const PageFile boxed = pageWithShading(linear, "/BBox [0 0 10 5]", "probe");
    pdfcontenttest::scannedWithProbe(boxed, [](DLPDFContent& c) {
        c.graphicsState()->mutableTransform() = platform::AffineTransform(2, 0, 0, 2, 10, 20);
        DLPDFPaint paint;
        c.loadShading(c.shadingForName(QStringLiteral("Sh")), paint);
        // The box (0, 0, 10, 5) goes to the origin (10, 20) with the size 20 by 10. Mapping it
        // twice would put the origin at (30, 60).
        EXPECT_EQ(paint.gradientFrame(), platform::Rect(10, 20, 20, 10));
    });

    // No box and no clip at all: the zero rectangle.
    auto unscanned = DLPDFContent::contentWithPage(file.page);
    DLPDFPaint paint;
    unscanned->loadShading(unscanned->shadingForName(QStringLiteral("Sh")), paint);
    EXPECT_TRUE(paint.isGradient());
    EXPECT_EQ(paint.gradientFrame(), platform::Rect(0, 0, 0, 0));
}

TEST(PDFShadingLoad, UnsupportedShadingTypesKeepTheirFrameWithoutGradient)
{
    const PageFile file =
        pageWithShading(exponential("0", "1"), "/ShadingType 4 /ColorSpace /DeviceRGB /BBox [0 0 10 10]", "probe");
    auto content = pdfcontenttest::scannedWithProbe(file, [](DLPDFContent& c) {
        DLPDFPaint paint;
        c.loadShading(c.shadingForName(QStringLiteral("Sh")), paint);
        EXPECT_FALSE(paint.isGradient());
        // The space and the box are read although the shading type gives no gradient. No transform
        // was set, so the box keeps its numbers.
        EXPECT_EQ(paint.colorSpace(), DLPDFColorSpace::deviceRGB());
        EXPECT_EQ(paint.gradientFrame(), platform::Rect(0, 0, 10, 10));
    });
    // The callback loaded the shading directly and not through "sh", and the issue still reaches
    // the page.
    EXPECT_TRUE(reportsGradientTypes(*file.page));
    (void)content;
}

TEST(PDFShadingOperator, ShFillsTheClipInEffectOrTheShadingsFrame)
{
    // Named after the colour at the start of the axis: black runs from 0 to 1, and white from 1 to
    // 0. The first stop is thus enough to tell the two shadings apart.
    const QByteArray black = exponential("0", "1");
    const QByteArray white = exponential("1", "0");
    // The first shading is object 5 and uses function 6; the second is written out in the
    // resources and uses function 7. The list of objects passed to the page must keep the order
    // shading, black, white.
    const QByteArray shadings = "/Shading << /Sh 5 0 R /Sh2 << /ShadingType 2 /ColorSpace /DeviceGray"
                                " /Coords [0 0 100 0] /Function 7 0 R >> >>";
    const QByteArray shading = "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] /Function 6 0 R >>";
    const struct {
        const char* name;
        QByteArray content;
        platform::BezierPath path; // every painted layer's outline
        int layers;
    } cases[] = {
        {"page clip", "/Sh sh", platform::BezierPath::bezierPathWithRect(platform::Rect(0, 0, 200, 100)), 1},
        {"a clipped rectangle", "20 10 50 40 re W n /Sh sh",
         platform::BezierPath::bezierPathWithRect(platform::Rect(20, 10, 50, 40)), 1},
        {"two shadings under one clip", "20 10 50 40 re W n /Sh sh /Sh2 sh",
         platform::BezierPath::bezierPathWithRect(platform::Rect(20, 10, 50, 40)), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PageFile file = pdfcontenttest::pageWithContent(c.content, shadings, {shading, black, white});
        auto content = pdfcontenttest::scanned(file);
        const auto layers = pdfcontenttest::pathLayers(content->rootGroupLayer());
        ASSERT_EQ(int(layers.size()), c.layers);
        for (size_t i = 0; i < layers.size(); ++i) {
            // The tolerance is 0: the outline must be the clip itself, with no rounding.
            EXPECT_TRUE(foundation::isEqualToBezierPath(layers[i]->bezierPath(), c.path, 0)) << i;
            ASSERT_TRUE(layers[i]->fill() && layers[i]->fill()->isGradient()) << i;
            // Each keeps its own shading's gradient: black first, then white.
            const double expected = i == 0 ? 0 : 1;
            EXPECT_NEAR(layers[i]->fill()->gradient()->stops().front().color.whiteComponent(), expected, 1e-9) << i;
        }
    }
}

TEST(PDFShadingOperator, ShadingPatternsBecomeGradientFills)
{
    // Two shading patterns in turn; the second is mapped by its matrix.
    const QByteArray patterns = "/Pattern << /P1 << /PatternType 2 /Shading 5 0 R >>"
                                " /P2 << /PatternType 2 /Shading 5 0 R /Matrix [2 0 0 1 10 0] >> >>";
    // Two rectangles are filled in turn, one with each pattern. The "cm" before them doubles the
    // page's scale, which the ends checked below must not follow.
    const PageFile file = pageWithShading(exponential("0", "1"), {},
                                          "2 0 0 2 0 0 cm /Pattern cs /P1 scn 0 0 50 20 re f /P2 scn 0 20 50 20 re f",
                                          {}, patterns);
    auto content = pdfcontenttest::scanned(file);
    const auto layers = pdfcontenttest::pathLayers(content->rootGroupLayer());
    ASSERT_EQ(layers.size(), 2u);
    for (const auto& layer : layers) {
        ASSERT_TRUE(layer->fill() && layer->fill()->isGradient());
        EXPECT_EQ(layer->fill()->gradient()->numberOfColorStops(), 2);
        // The fill is bounded by the filled path, so a pattern without a box keeps an unlimited
        // frame. This differs from "sh", where the clip gives the frame.
        EXPECT_EQ(layer->fill()->gradientFrame(), DLPDFPaint::infiniteRect());
    }
    // The pattern's space is the page's, whatever "cm" did before.
    EXPECT_EQ(layers[0]->fill()->gradientEnd().point(), (platform::Point{100, 0}));
    // The pattern's matrix maps x to 2x + 10, so the axis from 0 to 100 becomes 10 to 210. Had the
    // doubling of "cm" been applied too, the end would lie at another place.
    EXPECT_EQ(layers[1]->fill()->gradientStart().point(), (platform::Point{10, 0}));
    EXPECT_EQ(layers[1]->fill()->gradientEnd().point(), (platform::Point{210, 0}));
    EXPECT_FALSE(reportsGradientTypes(*file.page));
}

// ---- Converted files against pdftocairo ----------------------------------------------------------

// The largest difference of a colour channel between pdftocairo's rendering
// of the page (72 dpi) and the gradient of every gradient-filled layer,
// evaluated along its axis at the pixel centres inside the layer's bounds.
double largestDifferenceFromRendering(const QString& fixture, const std::vector<std::shared_ptr<DLPDFBezierLayer>>& layers,
                                      double pageHeight)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("page"));
    // A program that fails and an image that cannot be read both return 1e9, a difference far
    // above the caller's limit, so the test fails instead of passing without a comparison.
    if (testsupport::runProgram(QStringLiteral("pdftocairo"),
                                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                 QStringLiteral("-singlefile"), testsupport::fixturePath(QStringLiteral("pdf/") + fixture),
                                 out})
        != 0)
        return 1e9;
    // With "-singlefile" the output is the given name plus the extension, without a page number.
    const QImage image(out + QStringLiteral(".png"));
    if (image.isNull())
        return 1e9;
    double largest = 0;
    for (const auto& layer : layers) {
        // The layers must have a gradient fill with two distinct ends: the fill is dereferenced
        // without a check, and equal ends would make the divisor below zero.
        const DLPDFPaint& paint = *layer->fill();
        const platform::Point a = paint.gradientStart().point();
        const platform::Point b = paint.gradientEnd().point();
        const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        const platform::Rect bounds = layer->bezierPath().bounds();
        // One pixel in from the edges, where anti-aliasing mixes in the background.
        for (int px = int(std::ceil(bounds.origin.x)) + 1; px < int(bounds.origin.x + bounds.size.width) - 1; ++px) {
            // Rows of the image count down from the top while page coordinates grow upwards, so
            // the top edge of the bounds gives the first row. At 72 dpi a pixel is one unit of the
            // page. The step of 7 rows keeps the loop short.
            for (int py = int(std::ceil(pageHeight - bounds.origin.y - bounds.size.height)) + 1;
                 py < int(pageHeight - bounds.origin.y) - 1; py += 7) {
                // The centre of the pixel in page coordinates: on a page 75 high, row 0 has its
                // centre at 75 - 0.5 = 74.5.
                const double x = px + 0.5, y = pageHeight - (py + 0.5);
                // Projects the pixel centre onto the axis. For an axis from (0, 0) to (100, 0), a
                // centre at x = 50.5 gives 5050 / 10000 = 0.505. Beyond the ends the clamp takes
                // the end colours.
                const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length2, 0.0, 1.0);
                // The image holds RGB values, so the gradient's colour is converted to device RGB
                // before the channels are compared.
                const platform::Color ours = *paint.gradient()->interpolatedColorAtLocation(t).colorUsingColorSpace(
                    platform::ColorSpace::DeviceRGB);
                const QColor theirs = image.pixelColor(px, py);
                largest = std::max({largest, std::fabs(ours.redComponent() - theirs.redF()),
                                    std::fabs(ours.greenComponent() - theirs.greenF()),
                                    std::fabs(ours.blueComponent() - theirs.blueF())});
            }
        }
    }
    return largest;
}

std::vector<std::shared_ptr<DLPDFBezierLayer>> gradientLayersOfFixture(const QString& name,
                                                                         std::shared_ptr<DLPDFDocument>& document)
{
    // The document is handed back to the caller. The content is given a raw pointer to a page that
    // the document owns, so the document has to live through the scan.
    document = DLPDFDocument::documentWithData(pdftest::fixtureBytes(name));
    std::vector<std::shared_ptr<DLPDFBezierLayer>> out;
    // A fixture that cannot be opened gives an empty list, which the callers catch by requiring
    // exactly one layer.
    if (!document || document->pages().empty())
        return out;
    auto content = DLPDFContent::contentWithPage(document->pages().front().get());
    content->scan();
    for (const auto& layer : pdfcontenttest::pathLayers(content->rootGroupLayer())) {
        // Layers with another fill are left out, so the callers may dereference the gradient of
        // what they get.
        if (layer->fill() && layer->fill()->isGradient())
            out.push_back(layer);
    }
    return out;
}

TEST(PDFShadingFixtures, ConvertedGradientsMatchTheirRendering)
{
    DL_REQUIRE_PROGRAM("pdftocairo");
    // rsvg-convert writes three stops as two stitched exponentials; ps2pdf a
    // sampled table (a red peak in the middle over a blue fall) as a shading pattern.
    const struct {
        // The height is that of the page in points, needed to turn image rows into page
        // coordinates.
        const char* fixture;
        double height;
        int stops;
    } cases[] = {{"rsvg-gradient.pdf", 75, 3}, {"ps2pdf-sampled-shading.pdf", 100, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::shared_ptr<DLPDFDocument> document;
        const auto layers = gradientLayersOfFixture(QString::fromLatin1(c.fixture), document);
        ASSERT_EQ(layers.size(), 1u);
        EXPECT_EQ(layers[0]->fill()->gradient()->numberOfColorStops(), c.stops);
        // Stops sit on a grid of 0.04, so colours may be off by half of that.
        EXPECT_LE(largestDifferenceFromRendering(QString::fromLatin1(c.fixture), layers, c.height), 0.03);
    }
}

TEST(PDFShadingFixtures, RsvgStopsAreExactlyTheDrawingsStops)
{
    std::shared_ptr<DLPDFDocument> document;
    const auto layers = gradientLayersOfFixture(QStringLiteral("rsvg-gradient.pdf"), document);
    ASSERT_EQ(layers.size(), 1u);
    // The reference points into the paint of the layer, so it is valid while the list of layers
    // lives.
    const std::vector<platform::GradientStop>& stops = layers[0]->fill()->gradient()->stops();
    ASSERT_EQ(stops.size(), 3u);
    // A row holds the location and then red, green and blue: red at 0, blue at 0.3 and green at 1.
    // These components are 0 or 1, which lie on the rounding grid, so the tolerance can be as
    // small as 1e-9.
    const double expected[3][4] = {{0, 1, 0, 0}, {0.3, 0, 0, 1}, {1, 0, 1, 0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(stops[i].location, expected[i][0], 1e-9) << i;
        EXPECT_NEAR(stops[i].color.redComponent(), expected[i][1], 1e-9) << i;
        EXPECT_NEAR(stops[i].color.greenComponent(), expected[i][2], 1e-9) << i;
        EXPECT_NEAR(stops[i].color.blueComponent(), expected[i][3], 1e-9) << i;
    }
}

} // namespace pdfshadingtest
