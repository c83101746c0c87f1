// The glyph-outline collector and the point value.
#include "model/paths/DLLayoutManager.h"

#include "foundation/BezierPathBoolean.h"
#include "foundation/DLGeometry.h"
#include "platform/TextLayout.h"

#include <gtest/gtest.h>

#include <pango/pangocairo.h>

#include <vector>

using platform::BezierPath;
using platform::Font;
using platform::Point;

namespace {

// The font's glyph indices for a text, read independently through cairo.
std::vector<DLLayoutManager::Glyph> glyphsOf(const char* utf8, const Font& font)
{
    // A font map, context and font of its own keep this reading apart from the manager under test,
    // so agreement between the two is not circular. Everything created here is released by hand.
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* description = pango_font_description_from_string(font.pangoDescription().toUtf8());
    PangoFont* pangoFont = pango_font_map_load_font(map, context, description);
    // The scaled font is borrowed from the Pango font: it gets no release of its own and must not
    // be used after pangoFont is unreferenced.
    cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(pangoFont));
    // A null pointer asks cairo to allocate the array, which is why cairo_glyph_free has to
    // release it.
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    // A length of -1 means the text ends at its nul byte. The three trailing nulls say that no
    // cluster mapping is wanted.
    cairo_scaled_font_text_to_glyphs(scaled, 0, 0, utf8, -1, &glyphs, &count, nullptr, nullptr, nullptr);
    std::vector<DLLayoutManager::Glyph> out;
    for (int i = 0; i < count; ++i)
        out.push_back(DLLayoutManager::Glyph(glyphs[i].index));
    cairo_glyph_free(glyphs);
    g_object_unref(pangoFont);
    pango_font_description_free(description);
    g_object_unref(context);
    g_object_unref(map);
    return out;
}

Font testFont() { return Font::fontWithName(QStringLiteral("Helvetica"), 20); }

} // namespace

TEST(LayoutManagerTest, CollectsNothingWithoutAPathOrGlyphs)
{
    auto manager = DLLayoutManager::layoutManager();
    // A new manager already holds a path, though an empty one; absent and empty are separate
    // states, and the rest of the test goes from one to the other.
    ASSERT_TRUE(manager->glyphsPath());
    EXPECT_TRUE(manager->glyphsPath()->isEmpty());
    const std::vector<DLLayoutManager::Glyph> glyphs = glyphsOf("A", testFont());
    ASSERT_EQ(glyphs.size(), 1u);
    const Point position{0, 20};
    manager->showCGGlyphs(glyphs.data(), &position, 0, testFont());
    EXPECT_TRUE(manager->glyphsPath()->isEmpty());
    // With the path taken away, a valid glyph and a whole layout must both be ignored rather than
    // bring a path into being.
    manager->setGlyphsPath(std::nullopt);
    manager->showCGGlyphs(glyphs.data(), &position, 1, testFont());
    manager->drawGlyphs(platform::TextLayout(platform::AttributedString(QStringLiteral("A")), 0), {});
    EXPECT_FALSE(manager->glyphsPath());
}

TEST(LayoutManagerTest, TwoGlyphsTenApart)
{
    const Font font = testFont();
    const std::vector<DLLayoutManager::Glyph> a = glyphsOf("A", font);
    ASSERT_EQ(a.size(), 1u);
    // Using one glyph twice makes both outlines the same run of elements, so the second half of
    // the path can be checked against the first, shifted by 10.
    const DLLayoutManager::Glyph glyphs[2] = {a[0], a[0]};
    const Point positions[2] = {{0, 20}, {10, 20}};
    auto manager = DLLayoutManager::layoutManager();
    manager->showCGGlyphs(glyphs, positions, 2, font);
    const BezierPath& path = *manager->glyphsPath();
    ASSERT_GT(path.elementCount(), 2);
    ASSERT_EQ(path.elementCount() % 2, 0);
    const int half = path.elementCount() / 2;
    // Each glyph starts with the move to its position, then its outline.
    EXPECT_EQ(path.element(0).type, platform::PathElementType::MoveTo);
    EXPECT_EQ(path.element(0).points[0], (Point{0, 20}));
    EXPECT_EQ(path.element(half).points[0], (Point{10, 20}));
    for (int i = 0; i < half; ++i) {
        const platform::PathElement& first = path.element(i);
        const platform::PathElement& second = path.element(half + i);
        ASSERT_EQ(first.type, second.type);
        const int n = platform::associatedPointCount(first.type);
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(second.points[k].x, first.points[k].x + 10, 1e-9);
            EXPECT_NEAR(second.points[k].y, first.points[k].y, 1e-9);
        }
    }
    // Upright in y-down space: the letter rises above its baseline, to smaller y.
    const platform::Rect bounds = path.bounds();
    // The baseline lies at y 20, so the top of the letter must clear it by more than half the
    // capital height; an outline flipped upside down would fail here.
    EXPECT_LT(bounds.minY(), 20 - 0.5 * font.capHeight());
    EXPECT_LE(bounds.maxY(), 20.01);
}

TEST(LayoutManagerTest, OutlinesMatchTheTextLayer)
{
    const Font font = testFont();
    const platform::TextLayout layout(QStringLiteral("A"), font, platform::Color(), platform::ParagraphStyle(), 0);
    ASSERT_FALSE(layout.lineFragments().empty());
    const double baseline = layout.lineFragments()[0].baseline;

    auto drawn = DLLayoutManager::layoutManager();
    drawn->drawGlyphs(layout, {5, 7});
    auto collected = DLLayoutManager::layoutManager();
    const std::vector<DLLayoutManager::Glyph> glyphs = glyphsOf("A", font);
    // drawGlyphs takes the origin of the layout while showCGGlyphs takes points on the baseline,
    // so the first line's baseline is added to the origin's y of 7 to put both letters in one
    // place.
    const Point position{5, 7 + baseline};
    collected->showCGGlyphs(glyphs.data(), &position, 1, font);

    const platform::Rect a = drawn->glyphsPath()->bounds();
    const platform::Rect b = collected->glyphsPath()->bounds();
    EXPECT_NEAR(a.minX(), b.minX(), 0.01);
    EXPECT_NEAR(a.minY(), b.minY(), 0.01);
    EXPECT_NEAR(a.maxX(), b.maxX(), 0.01);
    EXPECT_NEAR(a.maxY(), b.maxY(), 0.01);
}

TEST(DLPointTest, ValueAndTolerantEquality)
{
    DLPoint p = DLPoint::pointWithPoint({1, 1});
    EXPECT_EQ(p.value(), (Point{1, 1}));
    EXPECT_TRUE(p.isEqual(DLPoint(1.0009, 1)));
    EXPECT_FALSE(p.isEqual(DLPoint(1.0011, 1)));
    EXPECT_FALSE(p == DLPoint(1.0009, 1)); // operator== stays exact
    p.setValue({2, 3});
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 3);
}

TEST(DLPointTest, DuplicatesAreDroppedByTolerantComparisonNotByHash)
{
    // 0.0009 apart across a 0.001 grid line: a hash on snapped coordinates
    // would keep both.
    const std::vector<Point> points = {{0.99955, 5}, {1.00045, 5}, {3, 3}, {3.0005, 2.9995}, {7, 7}};
    // The first of two close points stays and the order is kept: 1.00045 is 0.0009 from 0.99955
    // and goes, and {3.0005, 2.9995} goes because each coordinate is 0.0005 from 3.
    const std::vector<Point> kept = foundation::arrayOfPointsByRemovingDuplicatesFromArray(points);
    EXPECT_EQ(kept, (std::vector<Point>{{0.99955, 5}, {3, 3}, {7, 7}}));
}
