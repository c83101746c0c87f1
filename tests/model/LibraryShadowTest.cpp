// Library shadows: rounding and clamping setters with coalesced undo, the
// platform shadow (alpha × opacity), following the colour, replacement,
// import, equivalence, distance, the preview and the archive.

#include "LibraryColorTestSupport.h"

#include "model/library/DLGradient.h"
#include "model/library/DLShadow.h"
#include "platform/Bitmap.h"

#include <cmath>
#include <functional>

using platform::Color;

namespace {

// Exercises a library shadow from its setters through to the platform shadow, the preview image
// and the archive. Each test starts from a shadow with offset (1, 2), blur 3 and opacity 0.5 over
// a colour of alpha 0.8, and many expected numbers follow from these. The shadow depends on its
// colour, so a change to either must show in nsShadow(). Edits are followed by endEvent() where a
// test needs them settled or kept apart for undo.
class LibraryShadowTest : public LibraryColorTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the library and the colour helpers used below are
        // inherited from it.
        LibraryColorTest::SetUp();
        ink = addColor(QStringLiteral("Ink"), rgba(0.2, 0.4, 0.6, 0.8));
        shadow = library->addShadowWithName(QStringLiteral("Drop"), ink, 1, 2, 3, 0.5);
        endEvent();
    }
    std::shared_ptr<DLColor> ink;
    std::shared_ptr<DLShadow> shadow;
};

// Offsets land on the nearest half, ties away from zero: 3.3 doubles to 6.6, rounds to 7 and gives
// 3.5, while -2.25 doubles to -4.5, rounds to -5 and gives -2.5. Blur is held to 0 through 100 and
// opacity to 0 through 1. A value that is not a number becomes 0 in the offset and blur cases.
TEST_F(LibraryShadowTest, SettersRoundAndClamp)
{
    const struct {
        const char* name;
        std::function<void(DLShadow&, double)> set;
        std::function<double(const DLShadow&)> get;
        double value;
        double stored;
    } cases[] = {
        {"x 3.3", &DLShadow::setXOffset, &DLShadow::xOffset, 3.3, 3.5},
        {"x 0.25 rounds away from zero", &DLShadow::setXOffset, &DLShadow::xOffset, 0.25, 0.5},
        {"x -2.25", &DLShadow::setXOffset, &DLShadow::xOffset, -2.25, -2.5},
        {"x -0.2 is a plain zero", &DLShadow::setXOffset, &DLShadow::xOffset, -0.2, 0},
        {"y -0.2 is a plain zero", &DLShadow::setYOffset, &DLShadow::yOffset, -0.2, 0},
        {"y 2.74", &DLShadow::setYOffset, &DLShadow::yOffset, 2.74, 2.5},
        {"y not a number", &DLShadow::setYOffset, &DLShadow::yOffset, std::nan(""), 0},
        {"blur 150", &DLShadow::setBlurRadius, &DLShadow::blurRadius, 150, 100},
        {"blur -3", &DLShadow::setBlurRadius, &DLShadow::blurRadius, -3, 0},
        {"blur not a number", &DLShadow::setBlurRadius, &DLShadow::blurRadius, std::nan(""), 0},
        {"opacity 1.7", &DLShadow::setOpacity, &DLShadow::opacity, 1.7, 1},
        {"opacity -1", &DLShadow::setOpacity, &DLShadow::opacity, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*shadow, c.value);
        endEvent();
        EXPECT_EQ(c.get(*shadow), c.stored);
        // The equality above accepts -0.0 as 0, so the sign bit is tested separately. Rounding
        // -0.2 to a half is what could leave a negative zero behind.
        EXPECT_FALSE(std::signbit(c.get(*shadow)) && c.stored == 0) << "negative zero";
    }
    // The factory must apply the same limits as the setters, since it receives raw values as well.
    const auto made = DLShadow::shadowWithName(QStringLiteral("Made"), ink, 3.3, -0.2, 150, 1.7);
    EXPECT_EQ(made->offset(), (platform::Point{3.5, 0}));
    EXPECT_EQ(made->blurRadius(), 100);
    EXPECT_EQ(made->opacity(), 1);
}

TEST_F(LibraryShadowTest, ThePlatformShadowMultipliesAlphaByOpacity)
{
    const auto& ns = shadow->nsShadow();
    ASSERT_TRUE(ns.shadowColor());
    // The colour's alpha 0.8 times the opacity 0.5 gives 0.4; red, green and blue pass through
    // unchanged.
    EXPECT_TRUE(isNearRGBA(*ns.shadowColor(), {0.2, 0.4, 0.6, 0.4}, 1e-12));
    EXPECT_EQ(ns.shadowOffset(), (platform::Size{1, 2}));
    EXPECT_EQ(shadow->sizeOffsetForNSShadow(), (platform::Size{1, 2}));
    EXPECT_EQ(ns.shadowBlurRadius(), 3);

    // The colour's change reaches the shadow through the library.
    ink->setBasicNSColor(rgba(1, 0, 0, 0.5));
    endEvent();
    // The new colour has alpha 0.5, so with the opacity still at 0.5 the product is 0.25.
    EXPECT_TRUE(isNearRGBA(*shadow->nsShadow().shadowColor(), {1, 0, 0, 0.25}, 1e-12));
    // The shadow's own setter shows in the platform shadow at once, with no endEvent() in between:
    // 0.5 times 1 is 0.5.
    shadow->setOpacity(1);
    EXPECT_TRUE(isNearRGBA(*shadow->nsShadow().shadowColor(), {1, 0, 0, 0.5}, 1e-12));
}

TEST_F(LibraryShadowTest, ADragUndoesInOneStep)
{
    const struct {
        const char* name;
        std::function<void(double)> drag;
        QString actionName;
    } cases[] = {
        {"offset",
         [this](double v) {
             // Both coordinates change on each tick, and the two setters together must still leave
             // a single step under one action name.
             shadow->setXOffset(v);
             shadow->setYOffset(-v);
         },
         QStringLiteral("Change Shadow Offset")},
        {"blur", [this](double v) { shadow->setBlurRadius(v); }, QStringLiteral("Change Blur Radius")},
        {"opacity", [this](double v) { shadow->setOpacity(v / 10); }, QStringLiteral("Change Opacity")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int steps = undo().undoStepCount();
        undo().beginUndoGrouping();
        // Eleven ticks, from 0.5 to 7.5. The opacity case divides by ten and so stays between 0.05
        // and 0.75, clear of the clamping.
        for (double v = 0.5; v < 8; v += 0.7)
            c.drag(v);
        undo().endUndoGrouping();
        EXPECT_EQ(undo().undoStepCount(), steps + 1);
        EXPECT_EQ(undo().undoActionName(), c.actionName);
        // One undo must bring back the fixture's values, which are also the state the next case
        // starts from.
        undo().undo();
        EXPECT_EQ(shadow->offset(), (platform::Point{1, 2}));
        EXPECT_EQ(shadow->blurRadius(), 3);
        EXPECT_EQ(shadow->opacity(), 0.5);
        // The platform shadow has to follow the undo too, not just the stored fields.
        EXPECT_EQ(shadow->nsShadow().shadowOffset(), (platform::Size{1, 2}));
    }
}

TEST_F(LibraryShadowTest, ReplacingItsColour)
{
    const auto paper = addColor(QStringLiteral("Paper"), rgba(1, 1, 1));
    const auto gradient = library->addGradientWithName(QStringLiteral("G"), ink, paper);
    // Separates the two additions from the replacements, so that the undo at the end takes back
    // only the latter.
    endEvent();
    shadow->replaceLibraryItem(paper, gradient);
    EXPECT_EQ(shadow->color(), ink) << "another item leaves it alone";
    shadow->replaceLibraryItem(ink, paper);
    EXPECT_EQ(shadow->color(), paper);
    // A gradient cannot serve as a shadow's colour, so the shadow falls back to the library's
    // alert colour.
    shadow->replaceLibraryItem(paper, gradient);
    EXPECT_EQ(shadow->color(), library->alertColor());
    endEvent();
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Shadow Color"));
    // Both replacements happened within one event, so a single undo goes past paper straight back
    // to ink.
    undo().undo();
    EXPECT_EQ(shadow->color(), ink);
}

TEST_F(LibraryShadowTest, EquivalenceDistanceAndImport)
{
    // Builds shadows that are not added to the library; y stays at 2 throughout, so a case differs
    // only in what it names.
    auto make = [&](const QString& name, const std::shared_ptr<DLLibraryItem>& color, double x, double blur,
                    double opacity) { return DLShadow::shadowWithName(name, color, x, 2, blur, opacity); };
    const auto reference = make(QStringLiteral("Drop"), ink, 1, 3, 0.5);
    const auto inkCopy = DLColor::colorWithName(QStringLiteral("Ink 2"), rgba(0.2, 0.4, 0.6, 0.8));
    // Equivalence looks at values, not identity: the numbered name is accepted, and the colour may
    // be another object as long as it is equivalent itself. The opacity 0.5005 is 0.0005 away and
    // within the tolerance.
    const struct {
        const char* name;
        std::shared_ptr<DLShadow> other;
        bool equivalent;
    } cases[] = {
        {"the same values under a numbered name", make(QStringLiteral("Drop 2"), ink, 1, 3, 0.5), true},
        {"an equivalent colour", make(QStringLiteral("Drop"), inkCopy, 1, 3, 0.5), true},
        {"opacity within 0.001", make(QStringLiteral("Drop"), ink, 1, 3, 0.5005), true},
        {"another offset", make(QStringLiteral("Drop"), ink, 1.5, 3, 0.5), false},
        {"another blur", make(QStringLiteral("Drop"), ink, 1, 4, 0.5), false},
        {"another colour", make(QStringLiteral("Drop"), library->alertColor(), 1, 3, 0.5), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reference->isEquivalentTo(*c.other), c.equivalent);
    }

    // sqrt((10·c)² + Δblur² + Δx² + Δy²).
    const platform::Shadow a(rgba(0, 0, 0), {1, 2}, 3);
    // Colour and blur match here, leaving offsets 3 and 4 apart: the root of 9 + 16 is 5.
    const platform::Shadow b(rgba(0, 0, 0), {4, -2}, 3);
    EXPECT_NEAR(DLShadow::matchFitnessBetweenShadow1(a, b), 5, 1e-12);
    // Now the offsets match and the blur differs by 12, which gives the 144 below; the colour
    // distance enters ten times over, hence 100 times its square.
    const platform::Shadow c(rgba(0.5, 0.5, 0.5), {1, 2}, 15);
    const double colour = DLColor::matchFitnessBetweenColor1(rgba(0, 0, 0), rgba(0.5, 0.5, 0.5));
    EXPECT_NEAR(DLShadow::matchFitnessBetweenShadow1(a, c), std::sqrt(100 * colour * colour + 144), 1e-12);

    const auto otherLibrary = foreignLibrary();
    // Same name and values as the fixture's ink, so the import has an equivalent colour to reuse.
    const auto foreignInk = otherLibrary->addColorWithName(QStringLiteral("Ink"), rgba(0.2, 0.4, 0.6, 0.8));
    const auto foreign = otherLibrary->addShadowWithName(QStringLiteral("Foreign"), foreignInk, 0, 0, 1, 1);
    const auto imported = std::dynamic_pointer_cast<DLShadow>(foreign->importedToLibrary(*library));
    endEvent();
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->library(), library);
    EXPECT_EQ(imported->color(), ink) << "merged into the equivalent colour";
    EXPECT_EQ(shadow->importedToLibrary(*library), shadow) << "an item already there is found";
}

TEST_F(LibraryShadowTest, ThePreviewFadesToTransparentWithinTheCircle)
{
    // Full opacity over opaque black is needed for the centre check: the fixture's alpha of 0.4
    // would reach only about 102 of 255, well below the 200 asked for.
    shadow->setOpacity(1);
    ink->setBasicNSColor(rgba(0, 0, 0, 1));
    const auto image = shadow->thumbnail();
    ASSERT_TRUE(image);
    EXPECT_EQ(shadow->thumbnail(), image) << "cached";
    ASSERT_EQ(image->representations().size(), 1u);
    const platform::Bitmap& bitmap = image->representations().front().bitmap;
    const int w = bitmap.pixelsWide();
    const int h = bitmap.pixelsHigh();
    EXPECT_EQ(w, 32);
    EXPECT_GT(bitmap.pixelRGBA8(w / 2, h / 2).a, 200) << "dark at the centre";
    EXPECT_EQ(bitmap.pixelRGBA8(0, 0).a, 0) << "nothing beyond the end circle";
    // The middle of the right edge lies much nearer the centre than the corner does, so this shows
    // that the fade ends inside the image.
    EXPECT_EQ(bitmap.pixelRGBA8(w - 1, h / 2).a, 0);
    shadow->setBlurRadius(4);
    EXPECT_NE(shadow->thumbnail(), image) << "dropped on change";
}

// An archive without "opacity", as older writers made it, reads opacity 1.
TEST_F(LibraryShadowTest, ArchiveRoundTripAndMissingOpacity)
{
    const auto back = roundTrip(shadow);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->offset(), shadow->offset());
    EXPECT_EQ(back->blurRadius(), 3);
    EXPECT_EQ(back->opacity(), 0.5);
    ASSERT_TRUE(std::dynamic_pointer_cast<DLColor>(back->color()));
    // The product of alpha and opacity must come out of the decoded values again, 0.8 times 0.5.
    EXPECT_TRUE(isNearRGBA(*back->nsShadow().shadowColor(), {0.2, 0.4, 0.6, 0.4}, 1e-12));

    // Writes the keys one by one, which allows leaving one out and storing values the setters
    // would not keep.
    auto bag = std::make_shared<KeyBag>();
    const auto color = ink;
    bag->writers = {
        [](platform::KeyedArchiver& a) { a.encodeString(QStringLiteral("Old"), QStringLiteral("name")); },
        [color](platform::KeyedArchiver& a) { a.encodeObject(color, QStringLiteral("color")); },
        [](platform::KeyedArchiver& a) { a.encodeDouble(2.2, QStringLiteral("xOffset")); },
        [](platform::KeyedArchiver& a) { a.encodeDouble(-1, QStringLiteral("yOffset")); },
        [](platform::KeyedArchiver& a) { a.encodeDouble(400, QStringLiteral("blurRadius")); },
    };
    const auto old = decodeAs<DLShadow>(bag->writers);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->opacity(), 1);
    // Decoding rounds and clamps as the setters do: 2.2 doubles to 4.4, rounds to 4 and gives 2,
    // and the blur of 400 below comes back as 100.
    EXPECT_EQ(old->offset(), (platform::Point{2, -1}));
    EXPECT_EQ(old->blurRadius(), 100);
}

} // namespace
