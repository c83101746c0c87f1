/*
 * Checks font lookup by PostScript name, by role and by family, together with sizes, traits and
 * metrics. A font carries two names, the one asked for and the one of the face that draws it, and
 * many checks compare the two. The expected faces are real ones, so the results depend on the
 * DejaVu, Nimbus, Liberation and Noto fonts being installed. The last two tests load faces through
 * Pango as well and read their names with HarfBuzz, to show that both routes reach the same face.
 */
#include "platform/Font.h"
#include "platform/FontSubstitutes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <pango/pangocairo.h>
#include <hb-ot.h>

#include <cmath>

using namespace platform;

TEST(Font, ExactMatchOnlyCountsAsInstalled)
{
    EXPECT_TRUE(Font::isInstalled(QStringLiteral("DejaVuSans")));
    EXPECT_TRUE(Font::isInstalled(QStringLiteral("DejaVuSans-Bold")));
    // fontconfig would happily substitute for all of these.
    EXPECT_FALSE(Font::isInstalled(QStringLiteral("dejavusans")));
    // A name cut short by one letter must not match its longer neighbour, and letter case counts
    // too, as the check above shows.
    EXPECT_FALSE(Font::isInstalled(QStringLiteral("DejaVuSans-Bol")));
    EXPECT_FALSE(Font::isInstalled(QStringLiteral("Zapfino")));
    EXPECT_FALSE(Font::isInstalled(QString()));
    EXPECT_TRUE(Font::fontWithName(QStringLiteral("Zapfino"), 12).isNull());
    EXPECT_TRUE(Font::fontWithName(QString(), 12).isNull());

    const Font f = Font::fontWithName(QStringLiteral("DejaVuSans-Bold"), 20);
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(f.fontName(), QStringLiteral("DejaVuSans-Bold"));
    EXPECT_EQ(f.facePostScriptName(), QStringLiteral("DejaVuSans-Bold"));
    EXPECT_EQ(f.familyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(f.faceName(), QStringLiteral("Bold"));
    EXPECT_TRUE(f.traits() & FontTraitBold);
    EXPECT_FALSE(f.traits() & FontTraitItalic);
}

TEST(Font, StandInsKeepTheRequestedName)
{
    // Pairs the name asked for with the face that draws in its place.
    struct Case {
        const char* name;
        const char* face;
    } cases[] = {
        {"Helvetica", "NimbusSans-Regular"},
        {"Helvetica-BoldOblique", "NimbusSans-BoldItalic"},
        {"HelveticaNeue", "NimbusSans-Regular"},
        {"ArialMT", "LiberationSans"},
        {"TimesNewRomanPS-BoldMT", "LiberationSerif-Bold"},
        {"Courier", "NimbusMonoPS-Regular"},
        {"Menlo-Regular", "DejaVuSansMono"},
        {"AppleColorEmoji", "NotoColorEmoji"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Font::isInstalled(QLatin1String(c.name))) << c.name;
        const Font f = Font::fontWithName(QLatin1String(c.name), 14);
        ASSERT_FALSE(f.isNull()) << c.name;
        // Keeping the requested name means that text set in Helvetica still says Helvetica, even
        // where another face draws it.
        EXPECT_EQ(f.fontName(), QLatin1String(c.name));
        EXPECT_EQ(f.facePostScriptName(), QLatin1String(c.face));
    }
    EXPECT_TRUE(Font::fontWithName(QStringLiteral("Courier"), 0).isFixedPitch());
}

TEST(Font, SizeRules)
{
    // Zero, negative and non-finite sizes mean the default of 12. Positive sizes below 3 are
    // raised to 3, so 1 and 2.999 both become 3, and larger ones such as 17.5 pass unchanged.
    struct Case {
        double in, out;
    } cases[] = {{0, 12}, {-5, 12}, {NAN, 12}, {INFINITY, 12}, {1, 3}, {3, 3}, {2.999, 3}, {17.5, 17.5}};
    for (const Case& c : cases)
        EXPECT_EQ(Font::fontWithName(QStringLiteral("DejaVuSans"), c.in).pointSize(), c.out) << c.in;
    // For the system and role fonts a size of 0 picks their own default, not 12. A size that is
    // given follows the common rule, so 1 still becomes 3.
    EXPECT_EQ(Font::systemFont(0).pointSize(), 13);
    EXPECT_EQ(Font::fontForRole(FontRole::Label).pointSize(), 10);
    EXPECT_EQ(Font::fontForRole(FontRole::ToolTips).pointSize(), 11);
    EXPECT_EQ(Font::systemFont(1).pointSize(), 3);
    // withSize() uses the general default of 12 even on a system font, whose own default is 13.
    EXPECT_EQ(Font::systemFont(20).withSize(0).pointSize(), 12);
}

TEST(Font, SystemAndRoleFonts)
{
    EXPECT_EQ(Font::systemFont().facePostScriptName(), QStringLiteral("DejaVuSans"));
    EXPECT_EQ(Font::boldSystemFont().facePostScriptName(), QStringLiteral("DejaVuSans-Bold"));
    EXPECT_TRUE(Font::userFixedPitchFont().isFixedPitch());
    EXPECT_FALSE(Font::systemFont().isFixedPitch());
    EXPECT_TRUE(Font::systemFontWithWeight(0, SystemFontWeight::Heavy).traits() & FontTraitBold);
    // The family's lightest face stands for Thin here.
    EXPECT_EQ(Font::systemFontWithWeight(0, SystemFontWeight::Thin).facePostScriptName(),
              QStringLiteral("DejaVuSans-ExtraLight"));
    for (FontRole r : {FontRole::Menu, FontRole::MenuBar, FontRole::Message, FontRole::Palette, FontRole::TitleBar,
                       FontRole::ControlContent})
        EXPECT_FALSE(Font::fontForRole(r).isNull());
    // The default font is known by its requested name, so this holds whichever face draws it.
    EXPECT_EQ(Font::defaultFont().fontName(), QStringLiteral("Helvetica"));
    EXPECT_EQ(Font::defaultFont().pointSize(), 12);
}

TEST(Font, FamiliesMembersAndTraits)
{
    const QStringList families = Font::availableFontFamilies();
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(families.contains(QStringLiteral("Nimbus Sans")));
    EXPECT_FALSE(families.contains(QStringLiteral("Sans")));  // a synthesized alias
    EXPECT_FALSE(families.contains(QStringLiteral("Monospace")));

    const auto members = Font::availableMembersOfFontFamily(QStringLiteral("DejaVu Sans Mono"));
    ASSERT_EQ(members.size(), 4u);
    // Without this flag the detailed checks would be skipped silently if the face were absent from
    // the list.
    bool sawBoldOblique = false;
    for (const FontFace& m : members) {
        EXPECT_TRUE(m.traits & FontTraitFixedPitch);
        if (m.postScriptName == QLatin1String("DejaVuSansMono-BoldOblique")) {
            sawBoldOblique = true;
            EXPECT_EQ(m.faceName, QStringLiteral("Bold Oblique"));
            // The mask leaves out the other traits, such as the fixed pitch that this face has as
            // well.
            EXPECT_EQ(m.traits & (FontTraitBold | FontTraitItalic), unsigned(FontTraitBold | FontTraitItalic));
            EXPECT_EQ(m.weight, 9);
        }
    }
    EXPECT_TRUE(sawBoldOblique);
    for (const FontFace& m : Font::availableMembersOfFontFamily(QStringLiteral("DejaVu Sans"))) {
        // Condensed faces belong to the plain family here and are told apart by their trait, not
        // by a family name.
        if (m.postScriptName == QLatin1String("DejaVuSansCondensed"))
            EXPECT_TRUE(m.traits & FontTraitCondensed);
    }
    EXPECT_TRUE(Font::availableMembersOfFontFamily(QStringLiteral("No Such Family")).empty());
}

TEST(Font, ConvertTraitsWithinTheFamily)
{
    // A conversion looks for a member of the same family with the changed traits. Traits not
    // mentioned are kept, so a condensed face made bold stays condensed, and removing bold from a
    // bold oblique leaves the oblique. If no member fits, the face stays as it was.
    struct Case {
        const char* from;
        FontTraits add, remove;
        const char* to;
    } cases[] = {
        {"DejaVuSans", FontTraitBold, 0, "DejaVuSans-Bold"},
        {"DejaVuSans", FontTraitItalic, 0, "DejaVuSans-Oblique"},
        {"DejaVuSans-Bold", FontTraitItalic, 0, "DejaVuSans-BoldOblique"},
        {"DejaVuSans-BoldOblique", 0, FontTraitBold, "DejaVuSans-Oblique"},
        {"DejaVuSansCondensed", FontTraitBold, 0, "DejaVuSansCondensed-Bold"},
        {"StandardSymbolsPS", FontTraitBold, 0, "StandardSymbolsPS"},  // no bold member
    };
    for (const Case& c : cases) {
        const Font f = Font::fontWithName(QLatin1String(c.from), 10).convertedToHaveTraits(c.add, c.remove);
        EXPECT_EQ(f.facePostScriptName(), QLatin1String(c.to)) << c.from;
        // Changing the traits must not change the size.
        EXPECT_EQ(f.pointSize(), 10);
    }
}

TEST(Font, MetricsScaleWithSize)
{
    const Font f = Font::fontWithName(QStringLiteral("DejaVuSans"), 10);
    const Font g = f.withSize(20);
    EXPECT_GT(f.ascender(), 5);
    EXPECT_LT(f.descender(), 0);
    EXPECT_GT(f.capHeight(), 5);
    EXPECT_LT(f.xHeight(), f.capHeight());
    EXPECT_NEAR(g.ascender(), 2 * f.ascender(), 1e-9);
    // The descender is negative, so subtracting it adds its depth. The face stores its line gap
    // for a size of one point, hence the factor 10 for this font.
    EXPECT_NEAR(f.defaultLineHeight(), f.ascender() - f.descender() + f.face()->lineGap * 10, 1e-9);
}

TEST(Font, EqualityAndHash)
{
    const Font a = Font::fontWithName(QStringLiteral("DejaVuSans"), 12);
    const Font b = Font::fontWithName(QStringLiteral("DejaVuSans"), 12);
    EXPECT_EQ(a, b);
    // Equal fonts must have equal hashes, or lookups in hashed containers would miss them. These
    // two were made by separate calls.
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_NE(a, a.withSize(13));
    // A stand-in is not the font it stands in with.
    EXPECT_NE(Font::fontWithName(QStringLiteral("Helvetica"), 12),
              Font::fontWithName(QStringLiteral("NimbusSans-Regular"), 12));
}

// Every listed face, loaded again from its description, is the face with its
// PostScript name: the catalogue never names a font that would draw as another.
TEST(Font, EveryFaceRoundTripsThroughPango)
{
    // A font map of the test's own, released at the end together with the context made from it.
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    const auto faces = Font::availableFaces();
    // An empty or tiny catalogue would let the loop pass without proving anything.
    ASSERT_GT(faces.size(), 20u);
    for (const FontFace& face : faces) {
        PangoFontDescription* d = pango_font_description_from_string(face.description.toUtf8().constData());
        // Pango measures sizes in units of 1/PANGO_SCALE, so this is 12 device units. The name
        // read below doesn't depend on it.
        pango_font_description_set_absolute_size(d, 12 * PANGO_SCALE);
        PangoFont* font = pango_font_map_load_font(map, context, d);
        ASSERT_TRUE(font);
        char buffer[256];
        // Goes in as the room in the buffer and comes back as the length of the name, which is
        // then used to build the string.
        unsigned length = sizeof buffer;
        hb_ot_name_get_utf8(hb_font_get_face(pango_font_get_hb_font(font)), HB_OT_NAME_ID_POSTSCRIPT_NAME,
                            HB_LANGUAGE_INVALID, &length, buffer);
        EXPECT_EQ(QString::fromUtf8(buffer, int(length)), face.postScriptName) << face.description.toStdString();
        // The HarfBuzz font belongs to the Pango font, so this may be released only after the name
        // has been read.
        g_object_unref(font);
        pango_font_description_free(d);
    }
    g_object_unref(context);
    g_object_unref(map);
}

// The program's font substitutes: a family this machine lacks is matched, by
// fontconfig and so by every Pango font map, with the installed family of its
// widths; an installed family stays itself.
TEST(Font, MissingFamiliesMatchTheInstalledFamilyOfTheirWidths)
{
    DL_REQUIRE_TOOL(Font::isInstalled(QStringLiteral("NimbusSans-Regular")), "fonts-urw-base35");
    DL_REQUIRE_TOOL(Font::isInstalled(QStringLiteral("LiberationSans")), "fonts-liberation2");
    // The substitutes have to be in place before any matching below. Without them fontconfig would
    // choose its own replacements for the missing families.
    ASSERT_TRUE(fontSubstitutesInstalled());
    struct Case {
        const char* family;
        int weight;
        bool italic;
        const char* face;
    };
    // The last row is an installed family and must come back unchanged. Weights use the usual
    // scale, with 400 for regular and 700 for bold, which Pango shares, so they can be cast to
    // PangoWeight below.
    const Case cases[] = {
        {"Helvetica Neue", 400, false, "NimbusSans-Regular"},
        {"Helvetica Neue", 700, false, "NimbusSans-Bold"},
        {"Helvetica Neue", 400, true, "NimbusSans-Italic"},
        {"Helvetica", 400, false, "NimbusSans-Regular"},
        {"Arial", 400, false, "LiberationSans"},
        {"Times New Roman", 700, false, "LiberationSerif-Bold"},
        {"Courier New", 400, false, "LiberationMono"},
        {"Menlo", 400, false, "DejaVuSansMono"},
        {"DejaVu Sans", 400, false, "DejaVuSans"},
    };
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        const Font matched = fontMatchingFamily(QString::fromLatin1(c.family), c.weight, c.italic, 14);
        EXPECT_EQ(matched.facePostScriptName(), QString::fromLatin1(c.face));
        EXPECT_EQ(matched.pointSize(), 14);
        // Pango, asked by family name, draws with the same face.
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, c.family);
        pango_font_description_set_weight(d, PangoWeight(c.weight));
        pango_font_description_set_style(d, c.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_font_description_set_absolute_size(d, 12 * PANGO_SCALE);
        PangoFont* font = pango_font_map_load_font(map, context, d);
        ASSERT_TRUE(font);
        char buffer[256];
        unsigned length = sizeof buffer;
        hb_ot_name_get_utf8(hb_font_get_face(pango_font_get_hb_font(font)), HB_OT_NAME_ID_POSTSCRIPT_NAME,
                            HB_LANGUAGE_INVALID, &length, buffer);
        EXPECT_EQ(QString::fromUtf8(buffer, int(length)), QString::fromLatin1(c.face));
        g_object_unref(font);
        pango_font_description_free(d);
    }
    g_object_unref(context);
    g_object_unref(map);
}
