// Web font stacks, styles and weights of fonts, the generic family judged
// from a font's outline, and the lookup of a catalogue font by name.

#include "support/TestSupport.h"

#include "model/library/DLFont.h"

#include <gtest/gtest.h>

namespace {

// The three results of getWebFontStack(). An empty style or weight means that the font needs none
// stated.
struct Stack {
    QString stack, style, weight;
};

Stack stackOf(const DLFont& font)
{
    Stack s;
    font.getWebFontStack(&s.stack, &s.style, &s.weight);
    return s;
}

// Searches the macOS system fonts only and gives null for an unknown name, which is why the table
// test asserts each font before using it.
std::shared_ptr<DLFont> systemFont(const char* name)
{
    for (const auto& font : DLFont::osxSystemFonts())
        if (font->systemName() == QLatin1String(name))
            return font;
    return nullptr;
}

// The first font in the order of allFonts() wins, so if an installed font and a fixed one share a
// PostScript name, the earlier list decides. Null means that no list has it.
std::shared_ptr<DLFont> catalogueFont(const char* fontName)
{
    for (const auto& font : DLFont::allFonts())
        if (font->fontName() == QLatin1String(fontName))
            return font;
    return nullptr;
}

} // namespace

TEST(FontStackTest, TableHoldsEveryFamilyAsWritten)
{
    const auto& stacks = DLFont::webFontStacks();
    EXPECT_EQ(stacks.size(), 44u);
    // The table is a sequence of pairs, so a family is found by walking it. The answer holds only
    // the fallbacks, not the family itself, and is empty for a family without an entry.
    auto fallBacks = [&stacks](const char* family) {
        for (const auto& [key, list] : stacks)
            if (key == QLatin1String(family))
                return list;
        return QStringList();
    };
    EXPECT_EQ(fallBacks("Segoe UI"), (QStringList{"Frutiger", "Frutiger Linotype"}));
    // The spelling is kept as written, with "monaco" in lower case here, while the last key of the
    // table is "Monaco".
    EXPECT_EQ(fallBacks("Consolas"), (QStringList{"monaco", "monospace"}));
    EXPECT_EQ(fallBacks("Hoefler Text").front(), QStringLiteral("Baskerville old face"));
    EXPECT_EQ(stacks.front().first, QStringLiteral("-apple-system"));
    EXPECT_EQ(stacks.back().first, QStringLiteral("Monaco"));
}

TEST(FontStackTest, StackStyleAndWeightOfFonts)
{
    auto concrete = [](const char* family, const char* face, const char* name) {
        return DLFont::fontWithFamily(QString::fromUtf8(family), QString::fromUtf8(face), QString::fromUtf8(name),
                                      DLFont::MacOS);
    };
    struct Case {
        std::shared_ptr<DLFont> font;
        const char* stack;
        const char* style;
        const char* weight;
    };
    // A stack runs from the exact face to the widest fallback: PostScript name, family, the
    // family's fallbacks, then the generic family. Names with a space are quoted. Georgia's two
    // names are equal and stand once. System fonts start with "-apple-system" in place of both
    // names, so their face shows only in style and weight: semibold gives "600", bold gives
    // "bold". Avenir Light gets no weight, while Black counts as bold.
    const Case cases[] = {
        {concrete("Helvetica Neue", "Bold Italic", "HelveticaNeue-BoldItalic"),
         "HelveticaNeue-BoldItalic, \"Helvetica Neue\", Helvetica, Arial, sans-serif", "italic", "bold"},
        {concrete("Georgia", "Regular", "Georgia"), "Georgia, Times, \"Times New Roman\", serif", "", ""},
        {systemFont("boldSystemFont"), "-apple-system, \"Helvetica Neue\", Helvetica, sans-serif", "", "bold"},
        {systemFont("semiboldSystemFont"), "-apple-system, \"Helvetica Neue\", Helvetica, sans-serif", "", "600"},
        {systemFont("systemFont"), "-apple-system, \"Helvetica Neue\", Helvetica, sans-serif", "", ""},
        {DLFont::iosSystemFonts().back(), "-apple-system, \"Helvetica Neue\", Helvetica, sans-serif", "italic", ""},
        {concrete("Avenir", "Light", "Avenir-Light"), "Avenir-Light, Avenir, sans-serif", "", ""},
        {concrete("Avenir", "Black Oblique", "Avenir-BlackOblique"), "Avenir-BlackOblique, Avenir, sans-serif",
         "oblique", "bold"},
        // A damaged file's font without a family stands under its PostScript name.
        {concrete("", "Bold", "Arial-BoldMT"), "Arial-BoldMT, sans-serif", "", "bold"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.font);
        const Stack s = stackOf(*c.font);
        // Both names are joined so that a failure names the font, whether it is known by its
        // PostScript name or its system name.
        const std::string label = (c.font->fontName() + c.font->systemName()).toStdString();
        EXPECT_EQ(s.stack, QString::fromUtf8(c.stack)) << label;
        EXPECT_EQ(s.style, QString::fromUtf8(c.style)) << label;
        EXPECT_EQ(s.weight, QString::fromUtf8(c.weight)) << label;
    }
}

// A light face shares its family with the regular one: browsers and SVG
// renderers find it by its weight, not by its PostScript name, also when a
// damaged file left the font without its family.
TEST(FontStackTest, LightFaceIsFoundByItsWeight)
{
    DL_REQUIRE_TOOL(platform::Font::isInstalled(QStringLiteral("DejaVuSans-ExtraLight")), "fonts-dejavu-extra");
    // Taken from the catalogue and not built by hand, so its family and face are those the
    // installed font reports.
    const auto light = catalogueFont("DejaVuSans-ExtraLight");
    ASSERT_TRUE(light);
    EXPECT_EQ(light->familyName(), QStringLiteral("DejaVu Sans"));
    const Stack s = stackOf(*light);
    EXPECT_EQ(s.stack, QStringLiteral("DejaVuSans-ExtraLight, \"DejaVu Sans\", sans-serif"));
    EXPECT_EQ(s.weight, QStringLiteral("200"));
    EXPECT_EQ(s.style, QString());
    // Only the face and the PostScript name are given, so "DejaVu Sans" in the stack must be found
    // through the installed font of that name. Without it a renderer would have just the
    // PostScript name and the generic family to go by.
    const auto familyless = DLFont::fontWithFamily(QString(), QStringLiteral("ExtraLight"),
                                                   QStringLiteral("DejaVuSans-ExtraLight"), DLFont::MacOS);
    EXPECT_EQ(stackOf(*familyless).stack, s.stack);
    EXPECT_EQ(stackOf(*familyless).weight, QStringLiteral("200"));
    // The regular face keeps no weight.
    const auto book = catalogueFont("DejaVuSans");
    ASSERT_TRUE(book);
    EXPECT_EQ(stackOf(*book).weight, QString());
}

TEST(FontStackTest, UnknownFamilyFallsBackToItsGenericFamily)
{
    DL_REQUIRE_TOOL(platform::Font::isInstalled(QStringLiteral("DejaVuSansMono")), "fonts-dejavu-core");
    const auto mono = DLFont::fontWithFamily(QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Book"),
                                             QStringLiteral("DejaVuSansMono"), DLFont::MacOS);
    // No other family stands between the font's own names and the generic one, so the last entry
    // alone keeps the text in fixed widths.
    EXPECT_EQ(stackOf(*mono).stack, QStringLiteral("DejaVuSansMono, \"DejaVu Sans Mono\", monospace"));
}

TEST(FontStackTest, GenericFamilyComesFromTheOutline)
{
    // The outline can be judged only from a font that is present, so every font in the table below
    // has to be installed.
    DL_REQUIRE_TOOL(platform::Font::isInstalled(QStringLiteral("NimbusRoman-Regular")) &&
                        platform::Font::isInstalled(QStringLiteral("NimbusSans-Regular")) &&
                        platform::Font::isInstalled(QStringLiteral("DejaVuSansMono")),
                    "fonts-urw-base35 and fonts-dejavu-core");
    struct Case {
        const char* family;
        const char* face;
        const char* name;
        const char* generic;
    };
    // Nimbus Sans is tried in two weights because heavier strokes must not change the answer from
    // sans-serif.
    const Case cases[] = {
        {"DejaVu Sans Mono", "Book", "DejaVuSansMono", "monospace"},
        {"Nimbus Sans", "Regular", "NimbusSans-Regular", "sans-serif"},
        {"Nimbus Sans", "Bold", "NimbusSans-Bold", "sans-serif"},
        {"Nimbus Roman", "Regular", "NimbusRoman-Regular", "serif"},
    };
    for (const Case& c : cases) {
        const auto font = DLFont::fontWithFamily(QString::fromLatin1(c.family), QString::fromLatin1(c.face),
                                                 QString::fromLatin1(c.name), DLFont::MacOS);
        EXPECT_EQ(font->genericWebFontFamily(), QString::fromLatin1(c.generic)) << c.name;
    }
}

TEST(FontStackTest, LookupByNameWeightAndStyle)
{
    struct Case {
        const char* name;
        const char* weight;  // null: none
        const char* style;
        const char* expected;  // PostScript name
    };
    // A family name looks for the face made of weight and style, then falls back to "Regular",
    // then "Book", then the family's first font. A PostScript name looks for a variant of that
    // font and falls back to the font itself: "Georgia-Bold" with "Heavy" stays Georgia Bold,
    // where "Georgia" with "Heavy" gives the regular face. Endings such as "MT" survive the
    // change, so "ArialMT" in bold is "Arial-BoldMT".
    const Case cases[] = {
        {"Helvetica Neue", "Bold", "Italic", "HelveticaNeue-BoldItalic"},
        {"Helvetica Neue", nullptr, nullptr, "HelveticaNeue-UltraLight"},  // the first face contains ""
        {"Helvetica Neue", "Medium", nullptr, "HelveticaNeue-Medium"},
        {"Helvetica Neue", "Heavy", "Italic", "HelveticaNeue"},  // no such face: "Regular"
        {"Georgia", "Heavy", "Oblique", "Georgia"},                               // no match: "Regular"
        {"KohinoorDevanagari", "Heavy", "Oblique", "KohinoorDevanagari-Book"},    // no "Regular": "Book"
        {"Marker Felt", "Heavy", "Oblique", "MarkerFelt-Thin"},                   // neither: the first font
        {"ArialMT", "Bold", nullptr, "Arial-BoldMT"},
        {"ArialMT", "Bold", "Italic", "Arial-BoldItalicMT"},
        {"TimesNewRomanPSMT", nullptr, "Italic", "TimesNewRomanPS-ItalicMT"},
        {"Georgia-Bold", "Heavy", nullptr, "Georgia-Bold"},  // no variant: the base font
    };
    for (const Case& c : cases) {
        // fromLatin1() turns a null pointer into a null string, which is how the table passes "no
        // weight" or "no style".
        const auto font = DLFont::fontByName(QString::fromLatin1(c.name), QString::fromLatin1(c.weight),
                                             QString::fromLatin1(c.style));
        ASSERT_TRUE(font) << c.name;
        EXPECT_EQ(font->fontName(), QString::fromLatin1(c.expected))
            << c.name << " " << (c.weight ? c.weight : "-") << " " << (c.style ? c.style : "-");
    }
    // An unknown name gives the shared default font, not null.
    EXPECT_EQ(DLFont::fontByName(QStringLiteral("No Such Font"), QString(), QString()), DLFont::defaultFont());
    // This face comes from the iOS list, so the lookup can answer with fonts that are not
    // installed on the machine.
    EXPECT_EQ(catalogueFont("Arial-BoldMT")->operatingSystem(), quint64(DLFont::IOS));
}
