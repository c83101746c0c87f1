// The interface theme: items built at first request and kept, derived items
// built from their bases, colour replacement, and the item values.

#include "artwork/DLStyle.h"
#include "artwork/DLStyleTesting.h"
#include "platform/Gradient.h"
#include "platform/ImageRegistry.h"
#include "platform/Shadow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::Color;
using platform::ColorSpace;

// Every test starts from empty slots and records which items get built.
class StyleItemsTest : public ::testing::Test {
protected:
    // The slots are emptied before the observer is installed, so the list starts with the test's
    // own requests. The name arrives as a string_view and is copied into a string, which makes the
    // list independent of the caller's storage.
    void SetUp() override
    {
        DLStyleTesting::emptyAllSlots();
        DLStyleTesting::setBuildObserver([this](std::string_view name) { built.emplace_back(name); });
    }
    // The observer captures this fixture, so it has to go before the fixture is destroyed.
    // Emptying the slots afterwards keeps colours replaced in one test from reaching the next.
    void TearDown() override
    {
        DLStyleTesting::setBuildObserver({});
        DLStyleTesting::emptyAllSlots();
    }

    // Names in the order their builds are reported; a base stands before the items derived from
    // it. Tests clear the list midway to look at a single request.
    std::vector<std::string> built;
};

// The setters take shared ownership of a constant colour, so a plain value is copied to the heap
// first.
std::shared_ptr<const Color> styleColor(const Color& color)
{
    return std::make_shared<const Color>(color);
}

// The colour space is checked along with the numbers, because equal components in another space
// are another colour. For grey spaces callers pass the grey level three times.
void expectStyleRGBA(const Color& color, ColorSpace space, double r, double g, double b, double a)
{
    SCOPED_TRACE(color.description().toStdString());
    EXPECT_EQ(color.colorSpace(), space);
    EXPECT_NEAR(color.redComponent(), r, 1e-6);
    EXPECT_NEAR(color.greenComponent(), g, 1e-6);
    EXPECT_NEAR(color.blueComponent(), b, 1e-6);
    EXPECT_NEAR(color.alphaComponent(), a, 1e-6);
}

TEST_F(StyleItemsTest, GettersKeepOneObjectAndTheInstanceGetterSharesIt)
{
    // Holding a reference lets the next lines compare addresses, which tells a kept object from an
    // equal one built anew.
    const Color& first = DLStyle::controlWhiteColor();
    EXPECT_EQ(&first, &DLStyle::controlWhiteColor());
    // A temporary DLStyle is enough: the items belong to the theme as a whole and not to an
    // instance.
    EXPECT_EQ(DLStyle()._controlWhiteColor().get(), &first);
    // The instance getter builds an empty slot just as the class getter does.
    EXPECT_EQ(DLStyle()._sliderAmountColor1().get(), &DLStyle::sliderAmountColor1());
    EXPECT_EQ(&DLStyle::buttonGradient(), &DLStyle::buttonGradient());
    EXPECT_EQ(&DLStyle::highlightInnerShadow(), &DLStyle::highlightInnerShadow());
    // The colour was requested through both kinds of getter, yet its build may be reported just
    // once.
    EXPECT_EQ(std::count(built.begin(), built.end(), "controlWhiteColor"), 1);
    EXPECT_EQ(std::count(built.begin(), built.end(), "buttonGradient"), 1);
}

TEST_F(StyleItemsTest, DerivedItemsBuildTheirBasesLeftToRight)
{
    // The gradient asks for its top colour first, which in turn needs the base. By the time the
    // bottom colour is built the base is already in its slot, so its name appears once.
    const auto& gradient = DLStyle::buttonGradient();
    EXPECT_EQ(built, (std::vector<std::string>{"inspectorControlBaseColor", "buttonTopColor", "buttonBottomColor",
                                               "buttonGradient"}));
    EXPECT_EQ(gradient, platform::Gradient(DLStyle::buttonTopColor(), DLStyle::buttonBottomColor()));
    // The top is the base moved 0.2 towards white, 0.73 × 0.8 + 0.2 = 0.784; the bottom is the
    // base moved 0.2 towards black, 0.73 × 0.8 = 0.584.
    expectStyleRGBA(DLStyle::buttonTopColor(), ColorSpace::GenericRGB, 0.73 * 0.8 + 0.2, 0.73 * 0.8 + 0.2,
               0.75 * 0.8 + 0.2, 1);
    expectStyleRGBA(DLStyle::buttonBottomColor(), ColorSpace::GenericRGB, 0.73 * 0.8, 0.73 * 0.8, 0.75 * 0.8, 1);

    // The deepest chain: five items built by one request.
    built.clear();
    // sliderAmountColor1 is derived from sliderAmountColor2, so the second is built before the
    // first in spite of their numbers. The disabled colours then follow from sliderAmountColor1.
    DLStyle::disabledSliderAmountGradient();
    EXPECT_EQ(built, (std::vector<std::string>{"controlBaseColor", "sliderAmountColor2", "sliderAmountColor1",
                                               "disabledSliderAmountColor1", "disabledSliderAmountColor2",
                                               "disabledSliderAmountGradient"}));
}

TEST_F(StyleItemsTest, ReplacingABaseReachesOnlyItemsNotBuiltYet)
{
    // The track colour lies half-way from the base to white, so 0.2, 0.4 and 0.6 become 0.6, 0.7
    // and 0.8. The replacement must come before the first request for the track colour, or the
    // default base would be used.
    const Color replacement = Color::colorWithCalibratedRed(0.2, 0.4, 0.6);
    DLStyle().set_controlBaseColor(styleColor(replacement));
    const Color& track = DLStyle::sliderTrackColor();
    expectStyleRGBA(track, ColorSpace::GenericRGB, 0.6, 0.7, 0.8, 1);
    EXPECT_EQ(*DLStyle()._controlBaseColor(), replacement);

    // The track colour already fills its slot, so a second change of its base leaves both the
    // object and its value alone.
    DLStyle().set_controlBaseColor(styleColor(Color::colorWithCalibratedRed(1, 0, 0)));
    EXPECT_EQ(&DLStyle::sliderTrackColor(), &track);
    expectStyleRGBA(DLStyle::sliderTrackColor(), ColorSpace::GenericRGB, 0.6, 0.7, 0.8, 1);
}

TEST_F(StyleItemsTest, SettingNoneBuildsTheDefaultAgain)
{
    DLStyle style;
    // By default this item is the same object as underlayColor. Setting a colour breaks that link,
    // and setting null empties the slot, so the next request restores it.
    style.set_tableViewRowA(styleColor(Color::colorWithCalibratedRed(1, 0, 0)));
    EXPECT_NE(&DLStyle::tableViewRowA(), &DLStyle::underlayColor());
    style.set_tableViewRowA(nullptr);
    EXPECT_EQ(&DLStyle::tableViewRowA(), &DLStyle::underlayColor());

    // This slot has not been requested yet in the test: null is accepted on an empty slot too, and
    // the default is built on demand.
    style.set_guideColor(nullptr);
    expectStyleRGBA(DLStyle::guideColor(), ColorSpace::GenericRGB, 0, 0, 1, 1);

    // Putting back the value the slot holds keeps that very object.
    const Color* guide = &DLStyle::guideColor();
    style.set_guideColor(style._guideColor());
    EXPECT_EQ(&DLStyle::guideColor(), guide);
}

TEST_F(StyleItemsTest, SameColorItemsShareOneObjectUntilOneIsReplaced)
{
    // The disabled colour takes over the other item's object. It has to be requested before the
    // replacement below; asked for later, it would be built from the red.
    const Color& amount = DLStyle::sliderAmountColor1();
    EXPECT_EQ(&DLStyle::disabledSliderAmountColor1(), &amount);
    EXPECT_EQ(&DLStyle::darkControlBaseColor(), &DLStyle::underlayColor());

    // Replaces one slot, not the shared object, so the disabled item goes on pointing to the
    // earlier colour.
    DLStyle().set_sliderAmountColor1(styleColor(Color::colorWithCalibratedRed(1, 0, 0)));
    EXPECT_NE(&DLStyle::sliderAmountColor1(), &amount);
    EXPECT_EQ(&DLStyle::disabledSliderAmountColor1(), &amount);
    // The replaced value is still valid for whoever holds it.
    expectStyleRGBA(amount, ColorSpace::GenericRGB, DLStyle::sliderAmountColor2().redComponent() * 0.7,
               DLStyle::sliderAmountColor2().greenComponent() * 0.7, DLStyle::sliderAmountColor2().blueComponent() * 0.7,
               1);
}

TEST_F(StyleItemsTest, ItemsWithOneValueKeepTheirOwnSlots)
{
    // These lines compare values, the following ones addresses: the items look the same but must
    // not share an object, or replacing one would change the others.
    EXPECT_EQ(DLStyle::selectedGraphicOutlineColor(), DLStyle::selectedControlPointStrokeColor());
    EXPECT_EQ(DLStyle::selectedGraphicOutlineColor(), DLStyle::originStrokeColor());
    EXPECT_NE(&DLStyle::selectedGraphicOutlineColor(), &DLStyle::selectedControlPointStrokeColor());
    EXPECT_NE(&DLStyle::selectedGraphicOutlineColor(), &DLStyle::originStrokeColor());
    EXPECT_NE(&DLStyle::controlPointFillColor(), &DLStyle::originFillColor());

    const Color red = Color::colorWithCalibratedRed(1, 0, 0);
    DLStyle().set_selectedGraphicOutlineColor(styleColor(red));
    EXPECT_EQ(DLStyle::selectedGraphicOutlineColor(), red);
    // The other two outline items keep their default after the replacement, which shows that their
    // slots are independent.
    expectStyleRGBA(DLStyle::selectedControlPointStrokeColor(), ColorSpace::SRGB, 14 / 255.0, 174 / 255.0, 240 / 255.0, 1);
    expectStyleRGBA(DLStyle::originStrokeColor(), ColorSpace::SRGB, 14 / 255.0, 174 / 255.0, 240 / 255.0, 1);
    DLStyle().set_originFillColor(styleColor(red));
    expectStyleRGBA(DLStyle::controlPointFillColor(), ColorSpace::GenericGray, 1, 1, 1, 1);
}

TEST_F(StyleItemsTest, ColourValues)
{
    struct Case {
        const char* item;
        // A function pointer, so an item is built when its row is checked and not while the table
        // is being set up.
        const Color& (*getter)();
        ColorSpace space;
        double r, g, b, a;
    };
    // Derived items are written as sums: pointOffColor is 0.585 moved 0.8 of the way to white,
    // 0.585 × 0.2 + 0.8 = 0.917. Grey items repeat their level, so 220 / 255 ≈ 0.863 stands three
    // times.
    const Case cases[] = {
        {"headerLabelBaseColorTop", &DLStyle::headerLabelBaseColorTop, ColorSpace::GenericRGB, 1, 1, 1, 1},
        {"headerLabelBaseColorBottom", &DLStyle::headerLabelBaseColorBottom, ColorSpace::GenericRGB, 0.2, 0.2, 0.2, 1},
        {"textFieldEditedBackgroundColor", &DLStyle::textFieldEditedBackgroundColor, ColorSpace::GenericRGB, 0.696,
         0.704, 0.704, 0.568},
        {"controlBorder", &DLStyle::controlBorder, ColorSpace::GenericRGB, 0.15, 0.15, 0.15, 0.75},
        {"controlWhiteColor", &DLStyle::controlWhiteColor, ColorSpace::DeviceGray, 220 / 255.0, 220 / 255.0,
         220 / 255.0, 1},
        {"graphicOutlineColor", &DLStyle::graphicOutlineColor, ColorSpace::GenericGray, 2 / 3.0, 2 / 3.0, 2 / 3.0, 1},
        {"rotationStrokeColor", &DLStyle::rotationStrokeColor, ColorSpace::SRGB, 35 / 255.0, 205 / 255.0, 45 / 255.0,
         1},
        {"selectionRectangleFillColor", &DLStyle::selectionRectangleFillColor, ColorSpace::GenericRGB, 0, 0, 1, 0.2},
        {"offDown", &DLStyle::offDown, ColorSpace::GenericRGB, 0.18, 0.18, 0.18, 1},
        {"pointOffColor", &DLStyle::pointOffColor, ColorSpace::GenericRGB, 0.585 * 0.2 + 0.8, 0.585 * 0.2 + 0.8,
         0.585 * 0.2 + 0.8, 1},
        {"sliderTrackColor", &DLStyle::sliderTrackColor, ColorSpace::GenericRGB, 0.655, 0.655, 0.685, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        expectStyleRGBA(c.getter(), c.space, c.r, c.g, c.b, c.a);
    }
    EXPECT_EQ(DLStyle::controlPointRadius(), 3);
    EXPECT_EQ(DLStyle::colorButtonSize(), (platform::Size{20, 20}));
    EXPECT_EQ(DLStyle::linearityButtonSize(), (platform::Size{14, 14}));

    const auto& shadow = DLStyle::dropInnerShadow();
    EXPECT_EQ(shadow.shadowOffset(), (platform::Size{0.1, -2.1}));
    EXPECT_EQ(shadow.shadowBlurRadius(), 4.7);
    // Tested before it is dereferenced, as a shadow may have no colour.
    ASSERT_TRUE(shadow.shadowColor());
    expectStyleRGBA(*shadow.shadowColor(), ColorSpace::GenericRGB, 0.65, 0.65, 0.65, 0.65);
}

TEST_F(StyleItemsTest, SystemColoursAreThePlatformsFixedOnes)
{
    // The result is dereferenced at once, so the name must be one that the platform layer knows.
    const Color selectedText = *Color::systemColorNamed(QStringLiteral("selectedTextBackgroundColor"));
    EXPECT_EQ(DLStyle::numberViewBackgroundColor(), selectedText);
    const Color focus = *Color::systemColorNamed(QStringLiteral("keyboardFocusIndicatorColor"));
    // The first selection colour is the focus colour moved 0.1 towards white, and the gradient
    // runs from there to the same colour moved 0.1 towards black.
    EXPECT_EQ(DLStyle::tableViewSelectionColor1(), *focus.highlightWithLevel(0.1));
    EXPECT_EQ(DLStyle::tableViewSelectionGradient(),
              platform::Gradient(*focus.highlightWithLevel(0.1), *focus.shadowWithLevel(0.1)));
}

TEST_F(StyleItemsTest, PenCursorGradientsAskTheirColoursOnce)
{
    const auto& handle = DLStyle::penCursorHandleGradient();
    // The pen colour serves both the first and the last stop but may be built just once, so its
    // name appears a single time.
    EXPECT_EQ(built, (std::vector<std::string>{"penCursorColor", "penCursorHandleGradientMid",
                                               "penCursorHandleGradient"}));
    ASSERT_EQ(handle.numberOfColorStops(), 3);
    EXPECT_EQ(handle.stops()[0].color, handle.stops()[2].color);
    EXPECT_EQ(handle.stops()[0].color, DLStyle::penCursorColor());

    const auto& pin = DLStyle::penCursorPinGradient();
    ASSERT_EQ(pin.numberOfColorStops(), 5);
    std::vector<double> locations;
    for (const auto& stop : pin.stops())
        locations.push_back(stop.location);
    // Two stops at one location make a hard edge, where the colour changes without a blend. The
    // count compares doubles exactly, so the locations must be the plain values 0.4 and 0.5 and
    // not the rounded result of a sum.
    EXPECT_EQ(std::count(locations.begin(), locations.end(), 0.4), 2);
    EXPECT_EQ(std::count(locations.begin(), locations.end(), 0.5), 1);
}

TEST_F(StyleItemsTest, BadgeStrokeColoursBuildOnlyTheirBases)
{
    DLStyle::pngStrokeColor();
    // The PNG stroke asks for both badge colours, while the SVG stroke below needs the top one
    // alone. An extra name in either list would mean that an unneeded item was built.
    EXPECT_EQ(built, (std::vector<std::string>{"pngTColor", "pngBColor", "pngStrokeColor"}));
    built.clear();
    DLStyle::svgStrokeColor();
    EXPECT_EQ(built, (std::vector<std::string>{"svgTColor", "svgStrokeColor"}));
}

TEST_F(StyleItemsTest, ReplacedBadgeColourReachesItsFamilyOnlyBeforeItIsBuilt)
{
    const Color replacement = Color::colorWithCalibratedRed(0.2, 0.4, 0.6);
    // Set before anything of the family is requested, so the bottom, stroke and gradient are all
    // derived from it.
    DLStyle().set_svgTColor(styleColor(replacement));
    const Color bottom = DLStyle::svgBColor();
    // The bottom colour is the top moved 0.3 towards white: 0.2 + 0.8 × 0.3 = 0.44, 0.4 + 0.6 ×
    // 0.3 = 0.58 and 0.6 + 0.4 × 0.3 = 0.72.
    expectStyleRGBA(bottom, ColorSpace::GenericRGB, 0.44, 0.58, 0.72, 1);
    // The stroke keeps the hue of the top colour and has its brightness fixed at 0.7.
    EXPECT_NEAR(DLStyle::svgStrokeColor().hueComponent(), replacement.hueComponent(), 1e-6);
    EXPECT_NEAR(DLStyle::svgStrokeColor().brightnessComponent(), 0.7, 1e-6);
    EXPECT_EQ(DLStyle::svgGradient(), platform::Gradient(replacement, bottom));

    // Copies, not references: the comparisons below then test the value itself and would notice an
    // item that had been rebuilt.
    const Color stroke = DLStyle::svgStrokeColor();
    const platform::Gradient gradient = DLStyle::svgGradient();
    DLStyle().set_svgTColor(styleColor(Color::colorWithCalibratedRed(1, 0, 0)));
    EXPECT_EQ(DLStyle::svgBColor(), bottom);
    EXPECT_EQ(DLStyle::svgStrokeColor(), stroke);
    EXPECT_EQ(DLStyle::svgGradient(), gradient);
}

// "With brightness" keeps hue, saturation and alpha: checked against Python's
// colorsys over fixed-seed colours, through the badge stroke colours.
TEST_F(StyleItemsTest, WithBrightnessMatchesColorsys)
{
    DL_REQUIRE_PROGRAM("python3");
    // The seed fixes the engine's sequence, so a failing colour comes up again on the next run.
    std::mt19937 random(81);
    std::uniform_real_distribution<double> unit(0, 1);
    QStringList input;
    std::vector<Color> strokes;
    for (int i = 0; i < 40; ++i) {
        // Separate declarators are evaluated from left to right, so the four draws have a defined
        // order. As arguments of one call they would not.
        const double r = unit(random), g = unit(random), b = unit(random), a = unit(random);
        // Needed in each round: a stroke colour left from the previous round would be returned as
        // it is and ignore the new top colour.
        DLStyleTesting::emptyAllSlots();
        DLStyle().set_pdfTColor(styleColor(Color::colorWithCalibratedRed(r, g, b, a)));
        // Stored by value, since the next round empties the slot it came from.
        strokes.push_back(DLStyle::pdfStrokeColor());
        // One line for each colour in loop order, so output line i belongs to strokes[i].
        // Seventeen digits pass the doubles on exactly.
        input << QStringLiteral("%1 %2 %3").arg(r, 0, 'g', 17).arg(g, 0, 'g', 17).arg(b, 0, 'g', 17);
    }
    // Reads one colour a line, keeps hue and saturation and sets the value to 0.7. Twelve decimals
    // leave a rounding error far below the 1e-6 tolerance used later.
    const QString script = QStringLiteral(
        "import colorsys, sys\n"
        "for line in sys.stdin:\n"
        "    r, g, b = map(float, line.split())\n"
        "    h, s, v = colorsys.rgb_to_hsv(r, g, b)\n"
        "    print('%.12f %.12f %.12f' % colorsys.hsv_to_rgb(h, s, 0.7))\n");
    QByteArray out;
    // join puts line breaks between the entries only, so the last line gets its own.
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("python3"), {QStringLiteral("-c"), script}, &out,
                                      input.join(QLatin1Char('\n')).toUtf8() + '\n'),
              0);
    const auto lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Output and colours are paired by index, so a short reply must end the test before the loop.
    ASSERT_EQ(lines.size(), qsizetype(strokes.size()));
    for (size_t i = 0; i < strokes.size(); ++i) {
        const auto parts = lines[qsizetype(i)].split(QLatin1Char(' '));
        SCOPED_TRACE(lines[qsizetype(i)].toStdString());
        EXPECT_EQ(strokes[i].colorSpace(), ColorSpace::GenericRGB);
        EXPECT_NEAR(strokes[i].redComponent(), parts[0].toDouble(), 1e-6);
        EXPECT_NEAR(strokes[i].greenComponent(), parts[1].toDouble(), 1e-6);
        EXPECT_NEAR(strokes[i].blueComponent(), parts[2].toDouble(), 1e-6);
    }
}

// Drawing threads read items while the main thread replaces them: a reader
// always sees a whole colour, and what it took stays valid.
TEST_F(StyleItemsTest, ReadersOnOtherThreadsKeepWhatTheyTook)
{
    // Copied before the threads start, so the readers compare with values that no replacement
    // touches.
    const Color original = DLStyle::selectedGraphicOutlineColor();
    const Color red = Color::colorWithCalibratedRed(1, 0, 0);
    std::atomic<bool> stop{false};
    // Several readers may count at the same time, so the counter is atomic. They count instead of
    // asserting, and the main thread checks the total after the joins.
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!stop.load()) {
                // The main thread may replace the slot between this line and the comparison, so
                // the reference has to stay readable after its colour has left the slot.
                const Color& taken = DLStyle::selectedGraphicOutlineColor();
                // The slot holds just these two values during the run, so anything else would be a
                // mixture or a colour no longer valid.
                if (!(taken == original) && !(taken == red))
                    ++torn;
            }
        });
    // Even rounds store red and odd ones the original, so the last round, 1999, puts the original
    // back.
    for (int i = 0; i < 2000; ++i)
        DLStyle().set_selectedGraphicOutlineColor(styleColor(i % 2 ? original : red));
    // Has to be set before the joins: the readers loop until they see it, and joining first would
    // wait for ever.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(torn.load(), 0);
}

} // namespace

namespace {

// Each name is both the registry key and the name of the DLStyle getter.
const char* const kPictureNames[] = {"joinMiter", "joinBevel", "joinRound", "capButt", "capRound", "capSquare"};

// The line-cap and line-join pictures live in the image registry: each test
// starts with none of the six registered.
class StylePicturesTest : public StyleItemsTest {
protected:
    // The base set-up empties the slots and starts the recording. The pictures are kept apart from
    // the slots, so their names are cleared here as well; otherwise a picture from an earlier test
    // would be returned and nothing would be built.
    void SetUp() override
    {
        StyleItemsTest::SetUp();
        for (const char* name : kPictureNames)
            platform::registerImageNamed(QString::fromLatin1(name), nullptr);
    }
};

using PictureGetter = std::shared_ptr<platform::Image> (*)();

// The returned bitmap is part of the image, so the caller has to hold the image while reading
// pixels. The check is an EXPECT because the ASSERT macros compile only in functions that return
// void.
const platform::Bitmap& doubleScaleBitmap(const platform::Image& image)
{
    const auto* representation = image.bestRepresentationForScale(2);
    EXPECT_TRUE(representation);
    return representation->bitmap;
}

TEST_F(StylePicturesTest, APictureIsDrawnOnceAndKeptInTheRegistry)
{
    const auto first = DLStyle::joinMiter();
    ASSERT_TRUE(first);
    // The list follows the order of need: a shadow's colour before the shadow, both ends of the
    // gradient before the gradient, and the picture last. A change in the order in which the
    // drawing code asks for its items changes this list.
    EXPECT_EQ(built, (std::vector<std::string>{"segmentedShadowColorBasic", "segmentedIconShadow", "offUp", "offDown",
                                               "segmentIconOffGradient", "segmentedIconShadowInnerOffColor",
                                               "segmentedIconShadowInnerOff", "strokeOnColor", "strokeOffColor",
                                               "pointOffColor", "joinMiter"}));
    EXPECT_EQ(first->size(), (platform::Size{24, 12}));
    // One bitmap for scale 1 and one for scale 2, so the width of 24 pt gives 24 and 48 pixels.
    ASSERT_EQ(first->representations().size(), 2u);
    EXPECT_EQ(first->representations()[0].bitmap.width(), 24);
    EXPECT_EQ(first->representations()[1].bitmap.width(), 48);
    EXPECT_EQ(platform::registeredImageNamed(QStringLiteral("joinMiter")), first);

    built.clear();
    // The second request finds the registered picture, so neither the picture nor any item it
    // draws with is reported as built.
    EXPECT_EQ(DLStyle::joinMiter(), first);
    EXPECT_TRUE(built.empty());
}

TEST_F(StylePicturesTest, AnImageRegisteredBeforeIsReturnedUnchanged)
{
    // A size unlike the real 24 × 12 and no representations: had the getter drawn into this image
    // or put its own in its place, one of the checks below would show it.
    auto mine = std::make_shared<platform::Image>(platform::Size{5, 5});
    ASSERT_TRUE(platform::registerImageNamed(QStringLiteral("capRound"), mine));
    EXPECT_EQ(DLStyle::capRound(), mine);
    EXPECT_TRUE(mine->representations().empty());
    EXPECT_TRUE(built.empty());
}

// What a sampled pixel should show. expectPixelLook turns each kind into limits on alpha and
// colour, so the table can name a look in place of numbers.
enum class PixelLook { Clear, Shadow, Line, MarkerFill, Background };

struct PicturePixel {
    const char* picture;
    PictureGetter getter;
    int x, y; // pixels of the 2× bitmap, from the top-left
    PixelLook look;
};

// The line colour is passed in because tests replace it. It is converted to sRGB before being
// compared with the bitmap's 8-bit values.
void expectPixelLook(const platform::Bitmap& bitmap, const PicturePixel& pixel, const Color& lineColor)
{
    SCOPED_TRACE(testing::Message() << pixel.picture << " pixel (" << pixel.x << ", " << pixel.y << ")");
    const auto rgba = bitmap.pixelRGBA8(pixel.x, pixel.y);
    const auto line = lineColor.srgbComponents();
    switch (pixel.look) {
    case PixelLook::Clear:
        EXPECT_EQ(rgba.a, 0);
        break;
    case PixelLook::Shadow: // black at alpha 0.2, not blurred
        // 0.2 × 255 = 51, with two steps allowed for rounding.
        EXPECT_NEAR(rgba.a, 51, 2);
        EXPECT_LE(std::max({rgba.r, rgba.g, rgba.b}), 2);
        break;
    case PixelLook::Line:
        EXPECT_EQ(rgba.a, 255);
        EXPECT_NEAR(rgba.r, line.red * 255, 3);
        EXPECT_NEAR(rgba.g, line.green * 255, 3);
        EXPECT_NEAR(rgba.b, line.blue * 255, 3);
        break;
    case PixelLook::MarkerFill: // mostly the black fill, the ring's inner edge at one corner
        EXPECT_EQ(rgba.a, 255);
        // The limit is 76.5 of 255: room for some of the ring's colour at the edge, but well below
        // a pixel of full line colour.
        EXPECT_LE(std::max({rgba.r, rgba.g, rgba.b}), 0.3 * 255);
        break;
    case PixelLook::Background: { // the off gradient, from offUp at the top to offDown at 0.99
        EXPECT_EQ(rgba.a, 255);
        // Position of the pixel's centre along the gradient. Row 12 gives (12 + 0.5) / 2 = 6.25
        // pt, divided by the block's height of 11 pt and the end stop at 0.99 about 0.574, and so
        // a grey of 0.3 - 0.12 × 0.574 ≈ 0.231.
        const double t = (pixel.y + 0.5) / 2 / 11 / 0.99;
        const double grey = 0.3 + (0.18 - 0.3) * t;
        // The grey is given in the calibrated space and the pixel is compared in sRGB, so it must
        // be converted first. Green alone is enough to compare, as the expected colour is neutral.
        const auto expected = Color::colorWithCalibratedRed(grey, grey, grey).srgbComponents();
        EXPECT_NEAR(rgba.g, expected.green * 255, 3);
        break;
    }
    }
}

TEST_F(StylePicturesTest, PicturePixels)
{
    // Coordinates are twice the points: a line from y 4 to 5 covers rows 8 and 9, and column 24 is
    // the middle of the 48. A change to the drawn shapes has to be carried over to these
    // positions.
    const PicturePixel pixels[] = {
        // joins: the top line (y 4…5), the side lines down to the lower edge,
        // the marker rings and fills, the shadow one point below the block
        {"joinMiter", &DLStyle::joinMiter, 24, 8, PixelLook::Line},
        {"joinMiter", &DLStyle::joinMiter, 24, 9, PixelLook::Line},
        {"joinMiter", &DLStyle::joinMiter, 8, 16, PixelLook::Line},
        {"joinMiter", &DLStyle::joinMiter, 39, 21, PixelLook::Line},
        {"joinMiter", &DLStyle::joinMiter, 8, 8, PixelLook::MarkerFill},
        {"joinMiter", &DLStyle::joinMiter, 38, 8, PixelLook::MarkerFill},
        {"joinMiter", &DLStyle::joinMiter, 9, 7, PixelLook::Line},
        {"joinMiter", &DLStyle::joinMiter, 24, 12, PixelLook::Background},
        {"joinMiter", &DLStyle::joinMiter, 4, 23, PixelLook::Shadow},
        {"joinMiter", &DLStyle::joinMiter, 24, 17, PixelLook::Shadow},
        {"joinMiter", &DLStyle::joinMiter, 24, 20, PixelLook::Clear},
        {"joinBevel", &DLStyle::joinBevel, 0, 0, PixelLook::Clear},
        {"joinBevel", &DLStyle::joinBevel, 47, 0, PixelLook::Clear},
        {"joinBevel", &DLStyle::joinBevel, 24, 8, PixelLook::Line},
        {"joinBevel", &DLStyle::joinBevel, 44, 23, PixelLook::Shadow},
        {"joinRound", &DLStyle::joinRound, 0, 0, PixelLook::Clear},
        {"joinRound", &DLStyle::joinRound, 47, 0, PixelLook::Clear},
        {"joinRound", &DLStyle::joinRound, 24, 9, PixelLook::Line},
        {"joinRound", &DLStyle::joinRound, 24, 12, PixelLook::Background},
        // caps: the line along the middle (y 5…6), the end markers
        {"capButt", &DLStyle::capButt, 24, 10, PixelLook::Line},
        {"capButt", &DLStyle::capButt, 3, 9, PixelLook::Line},
        {"capButt", &DLStyle::capButt, 2, 10, PixelLook::MarkerFill},
        {"capButt", &DLStyle::capButt, 44, 10, PixelLook::MarkerFill},
        {"capButt", &DLStyle::capButt, 24, 14, PixelLook::Background},
        {"capButt", &DLStyle::capButt, 0, 20, PixelLook::Clear},
        {"capButt", &DLStyle::capButt, 24, 22, PixelLook::Shadow},
        {"capSquare", &DLStyle::capSquare, 14, 10, PixelLook::Line},
        {"capSquare", &DLStyle::capSquare, 33, 11, PixelLook::Line},
        {"capSquare", &DLStyle::capSquare, 10, 10, PixelLook::MarkerFill},
        {"capSquare", &DLStyle::capSquare, 36, 10, PixelLook::MarkerFill},
        {"capSquare", &DLStyle::capSquare, 24, 23, PixelLook::Shadow},
        {"capRound", &DLStyle::capRound, 0, 0, PixelLook::Clear},
        {"capRound", &DLStyle::capRound, 24, 11, PixelLook::Line},
        {"capRound", &DLStyle::capRound, 24, 16, PixelLook::Background},
        {"capRound", &DLStyle::capRound, 24, 23, PixelLook::Shadow},
    };
    // The getter runs for each row, but a picture is drawn at its first row and then comes from
    // the registry. The local pointer keeps the image alive while its bitmap is read.
    for (const auto& pixel : pixels) {
        const auto image = pixel.getter();
        ASSERT_TRUE(image);
        expectPixelLook(doubleScaleBitmap(*image), pixel, DLStyle::pointOffColor());
    }
}

TEST_F(StylePicturesTest, ReplacedPointColourDrawsLinesAndRingsButNotTheMarkerFill)
{
    const Color red = Color::colorWithSRGBRed(1, 0, 0);
    // Set before the first request for the picture, because the colour is read while the picture
    // is being drawn.
    DLStyle().set_pointOffColor(styleColor(red));
    const auto image = DLStyle::capButt();
    const auto& bitmap = doubleScaleBitmap(*image);
    // The getter may be null here: expectPixelLook reads the name, position and look, and takes
    // its pixels from the bitmap it is given.
    expectPixelLook(bitmap, {"capButt", nullptr, 24, 10, PixelLook::Line}, red);
    expectPixelLook(bitmap, {"capButt", nullptr, 3, 9, PixelLook::Line}, red);
    // The fill must stay dark although the line colour is now red: a fill drawn in that colour
    // would have red at 255, far over the limit of 76.5.
    expectPixelLook(bitmap, {"capButt", nullptr, 2, 10, PixelLook::MarkerFill}, red);

    // Replacing the colour after the picture was drawn does not redraw it.
    DLStyle().set_pointOffColor(nullptr);
    // The same pointer comes back, so the picture still shows red lines even though the point
    // colour has returned to its default.
    EXPECT_EQ(DLStyle::capButt(), image);
}

// The table holds each item of the theme once, with a colour setter for
// every colour item.
TEST(StyleItemTable, HoldsEveryItemOnce)
{
    struct Tally {
        int items = 0, colors = 0, gradients = 0, shadows = 0, sizes = 0, lengths = 0, images = 0;
    } tally;
    std::vector<std::string> names;
// One helper for each kind of item. A kind in the table without a helper here does not compile, so
// a new kind cannot slip past the tally. SameColor items count as colours, since they have colour
// slots and setters too.
#define STYLE_TEST_TALLY_Color(name) ++tally.colors
#define STYLE_TEST_TALLY_SameColor(name) ++tally.colors
#define STYLE_TEST_TALLY_Gradient(name) ++tally.gradients
#define STYLE_TEST_TALLY_Shadow(name) ++tally.shadows
#define STYLE_TEST_TALLY_Size(name) ++tally.sizes
#define STYLE_TEST_TALLY_Length(name) ++tally.lengths
#define STYLE_TEST_TALLY_Image(name) ++tally.images
// Runs once for each table entry. Pasting the kind on to the prefix selects the helper, #name
// records the item's name as text, and the variadic part takes up the rest of the entry unused.
#define STYLE_TEST_TALLY(kind, name, ...)                                                                              \
    ++tally.items;                                                                                                     \
    STYLE_TEST_TALLY_##kind(name);                                                                                     \
    names.emplace_back(#name);
    DL_STYLE_ITEMS(STYLE_TEST_TALLY)
#undef STYLE_TEST_TALLY
#undef STYLE_TEST_TALLY_Color
#undef STYLE_TEST_TALLY_SameColor
#undef STYLE_TEST_TALLY_Gradient
#undef STYLE_TEST_TALLY_Shadow
#undef STYLE_TEST_TALLY_Size
#undef STYLE_TEST_TALLY_Length
#undef STYLE_TEST_TALLY_Image
    EXPECT_EQ(tally.items, 203);
    // The kinds add up to the total: 125 + 35 + 34 + 2 + 1 + 6 = 203. Adding an item to the table
    // means raising both the total and the count for its kind.
    EXPECT_EQ(tally.colors, 125);
    EXPECT_EQ(tally.gradients, 35);
    EXPECT_EQ(tally.shadows, 34);
    EXPECT_EQ(tally.sizes, 2);
    EXPECT_EQ(tally.lengths, 1);
    EXPECT_EQ(tally.images, 6);
    // Sorting puts equal names side by side, so the search for equal neighbours reaches the end
    // just when no name occurs twice.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());

    // Every colour item has its setter: the expansion compiles only if so.
#define STYLE_TEST_SETTER_Color(name) &DLStyle::set_##name,
// The comma belongs to the expansion, so kinds that expand to nothing leave no gap in the list.
// The comma after the last setter is allowed in a braced list.
#define STYLE_TEST_SETTER_SameColor(name) &DLStyle::set_##name,
#define STYLE_TEST_SETTER_Gradient(name)
#define STYLE_TEST_SETTER_Shadow(name)
#define STYLE_TEST_SETTER_Size(name)
#define STYLE_TEST_SETTER_Length(name)
#define STYLE_TEST_SETTER_Image(name)
#define STYLE_TEST_SETTER(kind, name, ...) STYLE_TEST_SETTER_##kind(name)
    // The element type also fixes the signature: each setter must be a const member function that
    // takes a ColorPointer and returns nothing.
    const std::vector<void (DLStyle::*)(DLStyle::ColorPointer) const> setters = {DL_STYLE_ITEMS(STYLE_TEST_SETTER)};
#undef STYLE_TEST_SETTER
#undef STYLE_TEST_SETTER_Color
#undef STYLE_TEST_SETTER_SameColor
#undef STYLE_TEST_SETTER_Gradient
#undef STYLE_TEST_SETTER_Shadow
#undef STYLE_TEST_SETTER_Size
#undef STYLE_TEST_SETTER_Length
#undef STYLE_TEST_SETTER_Image
    // The same number as the colour tally above, plain and shared colours together; the two have
    // to change as one.
    EXPECT_EQ(setters.size(), 125u);
}

} // namespace
