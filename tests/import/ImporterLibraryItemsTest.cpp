// Library items from imported values: colours per intent, their conversion
// into sRGB, gradients, shadows, images and fonts, each value becoming one
// item of the document's library, added undoably with the import.

#include "support/ImporterTestSupport.h"
#include "support/TestSupport.h"

#include "model/document/DLUndoManager.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLGradientStep.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/Bitmap.h"
#include "platform/DeviceColor.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/ImageCodecs.h"
#include "platform/Shadow.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

using namespace importertest;

namespace {

// Checks how an importer turns platform colours, gradients, shadows, images and fonts into items
// of a document's library. The tests call the conversions on a fake importer directly, then look
// at the values of the returned item and at whether the library holds it. The same value must give
// the same item again, and a missing value gives a null item or a default, not a null pointer.
// Colours have the most rules: the intent sets the name, and the importer's colour matching switch
// decides how they reach sRGB, except for device CMYK and Lab. One test runs a real batch, to show
// that new items share the fate of their import.
const QString kLibraryItemsType = QStringLiteral("public.svg-image");

// Gives nullptr for an item of another class, so the ASSERT_NE checks on its result test the type
// as well as the presence.
std::shared_ptr<DLColor> asLibraryColor(const std::shared_ptr<DLLibraryItem>& item)
{
    return std::dynamic_pointer_cast<DLColor>(item);
}

// Encodes an opaque image of one colour in memory, so the image tests need no file on disk.
QByteArray smallPNGOfSize(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(10, 200, 30, 255));
    QByteArray bytes;
    // The buffer writes into bytes through the pointer, so bytes is declared first and outlives
    // it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Holds a new document and one importer for each test. No places or batch services are set up
// here; the test that runs a batch makes its own.
class ImporterLibraryItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = DLDocument::document();
        importer = std::make_shared<FakeImporter>("x", kLibraryItemsType, document);
    }

    // Comparing shared pointers compares addresses, so this finds the very same object. An equal
    // item made separately would not count.
    bool libraryHolds(const std::shared_ptr<DLLibraryItem>& item) const
    {
        const auto items = document->library()->allItems();
        return std::find(items.begin(), items.end(), item) != items.end();
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<FakeImporter> importer;
};

} // namespace

TEST_F(ImporterLibraryItems, OneColourPerValueAndIntentNamedForItsUse)
{
    // The count is taken first because the checks below concern only what is added, not what a new
    // library already holds.
    const size_t before = document->library()->colors().size();
    const auto fill = importer->libraryColorForNSColor(platform::Color::redColor(), DLImporter::IntentFill);
    for (int i = 0; i < 49; ++i)
        EXPECT_EQ(importer->libraryColorForNSColor(platform::Color::redColor(), DLImporter::IntentFill), fill);
    const auto stroke = importer->libraryColorForNSColor(platform::Color::redColor(), DLImporter::IntentStroke);
    ASSERT_NE(asLibraryColor(fill), nullptr);
    ASSERT_NE(asLibraryColor(stroke), nullptr);
    EXPECT_NE(fill, stroke);
    EXPECT_EQ(asLibraryColor(fill)->name(), QStringLiteral("Fill Color"));
    EXPECT_EQ(asLibraryColor(stroke)->name(), QStringLiteral("Stroke Color"));
    EXPECT_TRUE(libraryHolds(fill));
    EXPECT_TRUE(libraryHolds(stroke));
    // Fifty requests for a red fill and one for a red stroke add two colours. The intent is part
    // of what identifies a colour, so the same red is kept once for each use.
    EXPECT_EQ(document->library()->colors().size(), before + 2);

    // A second importer finds the same colour through the library's own reuse.
    FakeImporter second("x", kLibraryItemsType, document);
    EXPECT_EQ(second.libraryColorForNSColor(platform::Color::redColor(), DLImporter::IntentFill), fill);
    EXPECT_EQ(document->library()->colors().size(), before + 2);
}

TEST_F(ImporterLibraryItems, IntentsNameColoursAndMissingColoursGiveTheirDefault)
{
    const struct {
        int intent;
        const char* name;
        bool missingIsBlack;
    } cases[] = {
        {DLImporter::IntentOther, "Color", false},
        {DLImporter::IntentFill, "Fill Color", false},
        {DLImporter::IntentStroke, "Stroke Color", false},
        {DLImporter::IntentTextForeground, "Text Foreground", true},
        {DLImporter::IntentShadow, "Shadow Tint", false},
        {DLImporter::IntentGradientStop, "Gradient Color", false},
        {9, "Color 2", false}, // named like intent 0, so the library gives it a free name
    };
    for (const auto& c : cases) {
        // The red component follows the intent, 0 for intent 0 and 0.9 for intent 9, so each row
        // asks for a different colour and cannot be given the item of another row.
        const auto made = asLibraryColor(
            importer->libraryColorForNSColor(platform::Color::colorWithSRGBRed(0.1 * c.intent, 0.3, 0.7), c.intent));
        ASSERT_NE(made, nullptr) << c.intent;
        EXPECT_EQ(made->name(), QString::fromLatin1(c.name)) << c.intent;

        const auto missing = importer->libraryColorForNSColor(std::nullopt, c.intent);
        ASSERT_NE(missing, nullptr) << c.intent;
        // Missing text colour means black, taken from the library's system colours and compared as
        // the same object. For the other intents the answer is an item that says isNull(), so
        // callers get an object in both cases.
        if (c.missingIsBlack) {
            EXPECT_EQ(missing, std::shared_ptr<DLLibraryItem>(document->library()->systemColorWithName("blackColor")));
            EXPECT_TRUE(asLibraryColor(missing)->isSystem());
        } else {
            EXPECT_TRUE(missing->isNull()) << c.intent;
        }
    }
}

TEST_F(ImporterLibraryItems, AssignedColoursKeepTheirNumbersMatchedOnesAreConverted)
{
    const platform::Color grey = platform::Color::colorWithCalibratedWhite(0.5, 0.25);
    const platform::Color p3 = platform::Color::colorWithDisplayP3Red(0.8, 0.3, 0.2, 0.5);
    // Assigning keeps the numbers and only declares them to be sRGB; matching changes the numbers
    // to keep the appearance. A grey of 0.5 with alpha 0.25 is assigned as 0.5, 0.5, 0.5, 0.25.
    const struct {
        platform::Color color;
        platform::RGBA assigned;
    } cases[] = {
        {grey, {0.5, 0.5, 0.5, 0.25}},
        {p3, {0.8, 0.3, 0.2, 0.5}},
        {platform::Color::colorWithCalibratedRed(0.2, 0.4, 0.6, 1), {0.2, 0.4, 0.6, 1}},
    };
    for (const auto& c : cases) {
        const auto assigned = DLImporter::assignColorToSRGB(c.color);
        ASSERT_TRUE(assigned) << c.color.description().toStdString();
        EXPECT_EQ(assigned->colorSpace(), platform::ColorSpace::SRGB);
        // Compared exactly, since assigned numbers must come through untouched. The matched ones
        // below have gone through a conversion and get a tolerance.
        EXPECT_EQ(assigned->srgbComponents(), c.assigned) << c.color.description().toStdString();

        const auto matched = DLImporter::matchColorToSRGB(c.color);
        ASSERT_TRUE(matched);
        EXPECT_EQ(matched->colorSpace(), platform::ColorSpace::SRGB);
        const platform::RGBA expected = c.color.srgbComponents();
        EXPECT_NEAR(matched->redComponent(), expected.red, 1e-6);
        EXPECT_NEAR(matched->greenComponent(), expected.green, 1e-6);
        EXPECT_NEAR(matched->blueComponent(), expected.blue, 1e-6);
        // Alpha is not part of the colour conversion, so it has to stay exactly as it was.
        EXPECT_EQ(matched->alphaComponent(), c.color.alphaComponent());
    }
    EXPECT_FALSE(DLImporter::assignColorToSRGB(std::nullopt));

    // The importer's switch decides which conversion a library colour gets.
    importer->setShouldColorMatch(false);
    const auto taken = asLibraryColor(importer->libraryColorForNSColor(grey, DLImporter::IntentFill));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->nsColor().srgbComponents(), (platform::RGBA{0.5, 0.5, 0.5, 0.25}));
    FakeImporter matching("x", kLibraryItemsType, document);
    matching.setShouldColorMatch(true);
    const auto matched = asLibraryColor(matching.libraryColorForNSColor(p3, DLImporter::IntentStroke));
    ASSERT_NE(matched, nullptr);
    EXPECT_NEAR(matched->nsColor().redComponent(), p3.srgbRed(), 1e-6);
    // Display P3 has a more saturated red than sRGB, so the same colour needs a larger number in
    // sRGB. Plain assignment would leave 0.8 and fail here.
    EXPECT_GT(matched->nsColor().redComponent(), 0.8 + 0.01) << "matching moves P3 numbers";
}

TEST_F(ImporterLibraryItems, DeviceCMYKAndLabAreMatchedWhateverTheSwitchSays)
{
    // Without the profile the conversions below would give an empty optional, which the test
    // dereferences. Asking once for no ink at all stops the test here with a clear message
    // instead.
    ASSERT_TRUE(platform::srgbFromDeviceCMYK(0, 0, 0, 0)) << "the CMYK profile is missing";
    // The fifth argument is the alpha, which comes back unchanged as 0.75.
    const DLImportColor cmyk = DLImportColor::deviceCMYK(0.2, 0.4, 0.6, 0.1, 0.75);
    const DLImportColor lab = DLImportColor::lab(50, 20, -30);
    // Four inks, or a lightness with two signed axes, are not red, green and blue numbers that
    // could simply be taken over. Both kinds are therefore converted with the switch off as well.
    for (bool match : {false, true}) {
        // A new importer for each setting of the switch; it hides the fixture's member of the same
        // name.
        FakeImporter importer("x", kLibraryItemsType, document);
        importer.setShouldColorMatch(match);
        const auto fromCMYK = asLibraryColor(importer.libraryColorForNSColor(cmyk, DLImporter::IntentFill));
        const auto fromLab = asLibraryColor(importer.libraryColorForNSColor(lab, DLImporter::IntentFill));
        ASSERT_NE(fromCMYK, nullptr);
        ASSERT_NE(fromLab, nullptr);
        const platform::RGBA expectedCMYK = *platform::srgbFromDeviceCMYK(0.2, 0.4, 0.6, 0.1);
        const platform::RGBA gotCMYK = fromCMYK->nsColor().srgbComponents();
        EXPECT_NEAR(gotCMYK.red, expectedCMYK.red, 1e-9) << match;
        EXPECT_NEAR(gotCMYK.green, expectedCMYK.green, 1e-9) << match;
        EXPECT_NEAR(gotCMYK.blue, expectedCMYK.blue, 1e-9) << match;
        EXPECT_EQ(gotCMYK.alpha, 0.75);
        const platform::RGBA expectedLab = *platform::srgbFromLab(50, 20, -30);
        EXPECT_NEAR(fromLab->nsColor().srgbComponents().blue, expectedLab.blue, 1e-9) << match;
        EXPECT_NEAR(fromLab->nsColor().srgbComponents().red, expectedLab.red, 1e-9) << match;
    }
}

TEST_F(ImporterLibraryItems, DeviceCMYKAgreesWithLittleCMSsCalculator)
{
    // The expected values come from a separate program, so this does not compare the conversion
    // with itself as the test above does.
    DL_REQUIRE_PROGRAM("transicc");
    // Besides two mixtures, the rows hold the ends of the range: pure cyan, black ink alone, and
    // no ink at all.
    const struct {
        double c, m, y, k;
    } inks[] = {{0.2, 0.4, 0.6, 0.1}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}, {0.5, 0.1, 0.9, 0.3}};
    for (const auto& i : inks) {
        const auto item = asLibraryColor(
            importer->libraryColorForNSColor(DLImportColor::deviceCMYK(i.c, i.m, i.y, i.k), DLImporter::IntentOther));
        ASSERT_NE(item, nullptr);
        QByteArray out;
        // The tool takes ink amounts in percent, so 0.2 is sent as 20, with the four inks on one
        // line.
        const QByteArray input = QByteArray::number(i.c * 100) + ' ' + QByteArray::number(i.m * 100) + ' '
            + QByteArray::number(i.y * 100) + ' ' + QByteArray::number(i.k * 100) + '\n';
        // The option -t1 selects the relative colorimetric intent, -b black point compensation and
        // -n terse output. Intent and compensation change the result, so they must agree with the
        // importer's conversion for the numbers to be comparable.
        ASSERT_EQ(testsupport::runProgram(QStringLiteral("transicc"),
                                          {QStringLiteral("-t1"), QStringLiteral("-b"), QStringLiteral("-s"), QStringLiteral("-n"),
                                           QStringLiteral("-i"), platform::defaultCMYKProfilePath(),
                                           QStringLiteral("-o"), QStringLiteral("*sRGB")},
                                          &out, input),
                  0);
        const QList<QByteArray> numbers = out.simplified().split(' ');
        ASSERT_GE(numbers.size(), 3) << out.toStdString();
        // Red, green and blue are the last three numbers. Counting from the end ignores anything
        // printed before them.
        const QList<QByteArray> rgb = numbers.mid(numbers.size() - 3);
        const platform::RGBA ours = item->nsColor().srgbComponents();
        // The tool answers on a scale of 0 to 255 and the library colour on 0 to 1. The tolerance
        // of 1 is one step of an 8-bit channel.
        EXPECT_NEAR(ours.red * 255, rgb[0].toDouble(), 1.0) << out.toStdString();
        EXPECT_NEAR(ours.green * 255, rgb[1].toDouble(), 1.0) << out.toStdString();
        EXPECT_NEAR(ours.blue * 255, rgb[2].toDouble(), 1.0) << out.toStdString();
    }
}

TEST_F(ImporterLibraryItems, ShadowColourBecomesOpaqueAndItsAlphaTheOpacity)
{
    platform::Shadow shadow;
    shadow.setShadowOffset({3, -4});
    shadow.setShadowBlurRadius(6);
    // The alpha of 0.4 moves into the shadow's opacity and the tint becomes opaque. If it stayed
    // in both, the shadow would be drawn at 0.4 * 0.4 = 0.16.
    shadow.setShadowColor(platform::Color::colorWithSRGBRed(0, 0, 1, 0.4));
    const auto item = std::dynamic_pointer_cast<DLShadow>(importer->libraryShadowForNSShadow(shadow));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name(), QStringLiteral("Shadow"));
    EXPECT_DOUBLE_EQ(item->opacity(), 0.4);
    EXPECT_DOUBLE_EQ(item->xOffset(), 3);
    EXPECT_DOUBLE_EQ(item->yOffset(), -4);
    EXPECT_DOUBLE_EQ(item->blurRadius(), 6);
    const auto tint = asLibraryColor(item->color());
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->name(), QStringLiteral("Shadow Tint"));
    EXPECT_EQ(tint->nsColor().alphaComponent(), 1);
    EXPECT_TRUE(libraryHolds(item));
    // Converting an equal shadow again gives the same item and not a copy.
    EXPECT_EQ(importer->libraryShadowForNSShadow(shadow), std::shared_ptr<DLLibraryItem>(item));

    platform::Shadow colourless;
    colourless.setShadowOffset({1, 1});
    // A shadow without a colour is still a shadow item, with opacity 0 and a null item as its
    // tint. Only a missing shadow gives a null item as a whole.
    colourless.setShadowColor(std::nullopt);
    const auto plain = std::dynamic_pointer_cast<DLShadow>(importer->libraryShadowForNSShadow(colourless));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->opacity(), 0);
    EXPECT_TRUE(plain->color()->isNull());
    EXPECT_TRUE(importer->libraryShadowForNSShadow(std::nullopt)->isNull());
}

TEST_F(ImporterLibraryItems, GradientStopsBecomeGradientColoursAtTheirLocations)
{
    // The last stop lies at 0.75 and not at the end, so the test would notice if the locations
    // were spread evenly, which would give 0 and 1. The second colour is a calibrated white, which
    // has to arrive as sRGB 1, 1, 1.
    const platform::Gradient gradient({platform::Color::redColor(), platform::Color::colorWithCalibratedWhite(1, 1)},
                                      {0, 0.75}, platform::ColorSpace::SRGB);
    const auto item = std::dynamic_pointer_cast<DLGradient>(importer->libraryGradientForNSGradient(gradient));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name(), QStringLiteral("Gradient"));
    EXPECT_EQ(item->locations(), (std::vector<double>{0, 0.75}));
    const auto colors = item->colors();
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(colors[0]->name(), QStringLiteral("Gradient Color"));
    EXPECT_EQ(colors[1]->nsColor().srgbComponents(), (platform::RGBA{1, 1, 1, 1}));
    EXPECT_TRUE(libraryHolds(item));
    // The gradient is reused as a whole, not just its colours.
    EXPECT_EQ(importer->libraryGradientForNSGradient(gradient), std::shared_ptr<DLLibraryItem>(item));
    EXPECT_TRUE(importer->libraryGradientForNSGradient(std::nullopt)->isNull());
}

TEST_F(ImporterLibraryItems, ImagesKeepTheirDataOrAreStoredAsPNG)
{
    const QByteArray png = smallPNGOfSize(4, 3);
    // When the encoded bytes are given, no decoded bitmap is needed. The bytes are stored as they
    // are, so the picture is not encoded a second time.
    const auto fromData = std::dynamic_pointer_cast<DLImage>(
        importer->libraryImageForNSImage(nullptr, DLImageResource::TypePNG, png));
    ASSERT_NE(fromData, nullptr);
    EXPECT_EQ(fromData->name(), QStringLiteral("Image"));
    ASSERT_EQ(fromData->imageResources().size(), 1u);
    EXPECT_EQ(fromData->imageResources().front()->data(), png);
    EXPECT_EQ(fromData->imageResources().front()->scale(), 1);
    EXPECT_TRUE(libraryHolds(fromData));

    const auto decoded = platform::imageWithData(png);
    ASSERT_NE(decoded, nullptr);
    // Only the decoded bitmap is passed here. There are no source bytes to keep, so the importer
    // has to encode it itself.
    const auto rendered = std::dynamic_pointer_cast<DLImage>(importer->libraryImageForNSImage(decoded));
    ASSERT_NE(rendered, nullptr);
    ASSERT_EQ(rendered->imageResources().size(), 1u);
    // PNG data begins with the byte 0x89 and the letters PNG. The escape ends before the P, which
    // is no hexadecimal digit.
    EXPECT_TRUE(rendered->imageResources().front()->data().startsWith("\x89PNG"));

    EXPECT_TRUE(importer->libraryImageForNSImage(nullptr)->isNull());
    // Bytes that cannot be decoded count as no image, so the library gets no item that could not
    // be drawn.
    EXPECT_TRUE(importer->libraryImageForNSImage(nullptr, DLImageResource::TypePNG, "not an image")->isNull());

    // A name alone gives a real image item without resources, not a null item.
    const auto named = importer->libraryImageWithName(QStringLiteral("Logo"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->name(), QStringLiteral("Logo"));
    EXPECT_TRUE(named->imageResources().empty());
}

TEST_F(ImporterLibraryItems, FontsAreFoundByPostScriptNameOrFallBackToTheDefault)
{
    const auto fonts = DLFont::allFonts();
    // The font is picked from those at hand, so the test depends on no particular font. Entries
    // without a usable platform font are passed over.
    auto known = std::find_if(fonts.begin(), fonts.end(),
                              [](const auto& font) { return font && !font->nsFont().isNull(); });
    ASSERT_NE(known, fonts.end());
    // The size is needed only to make the platform font. The match is checked by the PostScript
    // name alone.
    const platform::Font platformFont = platform::Font::fontWithName((*known)->nsFont().fontName(), 20);
    ASSERT_FALSE(platformFont.isNull());
    const auto found = importer->fontForNSFont(platformFont);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->nsFont().fontName(), platformFont.fontName());
    EXPECT_EQ(importer->fontForNSFont(platformFont), found);

    // No font and a null font both end at the default font, so text is never left without one.
    EXPECT_EQ(importer->fontForNSFont(std::nullopt), DLFont::defaultFont());
    EXPECT_EQ(importer->findFontForNSFont(platform::Font()), DLFont::defaultFont());
}

TEST_F(ImporterLibraryItems, ItemsAddedDuringAFailedImportAreRolledBack)
{
    BatchServices services;
    RecordingDelegate delegate;
    // The place stays registered for as long as this object lives, which covers both rounds of the
    // loop.
    FakePlace place(DLImporterPlace::SVG, QStringLiteral("DLSVGImporter"), {QStringLiteral("DLImporter")},
                    kLibraryItemsType);
    const size_t colorsBefore = document->library()->colors().size();
    // The failing round comes first. It must leave the count at colorsBefore, so that the
    // succeeding round, asking for the same colour, ends at exactly one more.
    for (bool succeed : {false, true}) {
        madeImporters().clear();
        auto made = DLImporter::importerForData("x", kLibraryItemsType, document);
        ASSERT_NE(made, nullptr);
        // Without a canvas the colour is the change that the rollback and the undo have to deal
        // with.
        madeImporters().front()->fakeWantsCanvas = false;
        // Declared outside the handler so that the colour can still be looked for after the run.
        // The pointer keeps the object alive even when the library has dropped it.
        std::shared_ptr<DLLibraryItem> color;
        madeImporters().front()->onImport = [&](FakeImporter& self) {
            color = self.libraryColorForNSColor(platform::Color::colorWithSRGBRed(0.25, 0.5, 0.75),
                                                DLImporter::IntentFill);
            return succeed;
        };
        ASSERT_TRUE(DLImporter::runImporters({made}, nullptr, {}, &delegate));
        services.runBatch();
        // The colour was made in both rounds, so the next check is about whether it stayed and not
        // about whether the handler ran.
        ASSERT_NE(asLibraryColor(color), nullptr);
        EXPECT_EQ(libraryHolds(color), succeed);
        EXPECT_EQ(document->library()->colors().size(), colorsBefore + (succeed ? 1 : 0));
    }
    // One undo is enough: the colour belongs to the import's own step from the succeeding round.
    document->undoManager().undo();
    EXPECT_EQ(document->library()->colors().size(), colorsBefore) << "undoing the import removes its colour";
}

TEST_F(ImporterLibraryItems, AMissingItemIsABrokenPrecondition)
{
    // A null pointer is a caller's mistake, unlike the null items that stand for missing values,
    // so it is answered with an exception and not ignored.
    std::shared_ptr<DLLibraryItem> nothing;
    EXPECT_THROW(importer->addItemToLibrary(nothing), platform::PreconditionFailure);
}
