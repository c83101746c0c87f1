#include "platform/TextLayout.h"

#include "platform/Font.h"

#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

using namespace platform;

namespace {

Font mono(double size = 10) { return Font::fontWithName(QStringLiteral("DejaVuSansMono"), size); }

ParagraphStyle style(TextAlignment a, LineBreakMode m = LineBreakMode::WordWrapping)
{
    ParagraphStyle s;
    s.alignment = a;
    s.lineBreakMode = m;
    return s;
}

TextLayout monoLayout(const QString& text, double width, TextAlignment a,
                      LineBreakMode m = LineBreakMode::WordWrapping)
{
    return TextLayout(text, mono(), Color::blackColor(), style(a, m), width);
}

// An ARGB32 surface that frees itself.
struct Canvas {
    cairo_surface_t* surface;
    cairo_t* cr;
    int w, h;
    Canvas(int width, int height) : w(width), h(height)
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cr = cairo_create(surface);
    }
    ~Canvas()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    const uint32_t* row(int y)
    {
        cairo_surface_flush(surface);
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                 y * cairo_image_surface_get_stride(surface));
    }
    // Bounds of pixels with alpha > 0 as (x0, y0, x1, y1), x1/y1 exclusive.
    Rect inkBounds()
    {
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int y = 0; y < h; ++y) {
            const uint32_t* r = row(y);
            for (int x = 0; x < w; ++x) {
                if (r[x] >> 24) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
            }
        }
        if (x1 < 0)
            return Rect();
        return Rect(x0, y0, x1 + 1 - x0, y1 + 1 - y0);
    }
    QByteArray bytes()
    {
        cairo_surface_flush(surface);
        return QByteArray(reinterpret_cast<const char*>(cairo_image_surface_get_data(surface)),
                          cairo_image_surface_get_stride(surface) * h);
    }
};

} // namespace

TEST(Utf8Index, SurrogatePairsAndLoneSurrogates)
{
    // "a", U+1F600 (two UTF-16 units, four UTF-8 bytes), "b".
    const QString s = QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b");
    ASSERT_EQ(s.size(), 4);
    const Utf8Index idx = Utf8Index::build(s);
    EXPECT_EQ(idx.utf8, QByteArray("a\xF0\x9F\x98\x80" "b"));
    EXPECT_EQ(idx.byteOfUnit, (std::vector<int>{0, 1, 5, 5, 6}));
    EXPECT_EQ(idx.unitOfByte(0), 0);
    EXPECT_EQ(idx.unitOfByte(1), 1);
    EXPECT_EQ(idx.unitOfByte(5), 3);  // after the pair, not between its halves
    EXPECT_EQ(idx.unitOfByte(6), 4);
    EXPECT_EQ(idx.unitOfByte(3), 3);  // inside the character: the next boundary

    QString lone;
    lone.append(QChar(0xD800));
    lone.append(QLatin1Char('x'));
    const Utf8Index l = Utf8Index::build(lone);
    EXPECT_EQ(l.utf8, QByteArray("\xEF\xBF\xBDx"));
    EXPECT_EQ(l.byteOfUnit, (std::vector<int>{0, 3, 4}));
}

TEST(AttributedString, RunsSplitAndMerge)
{
    AttributedString s(QStringLiteral("hello world"));
    EXPECT_EQ(s.runs().size(), 1u);
    s.setForegroundColor(Color::colorWithSRGBRed(1, 0, 0, 1), Range{6, 5});
    ASSERT_EQ(s.runs().size(), 2u);
    EXPECT_EQ(s.runs()[1].range, (Range{6, 5}));
    Range eff;
    EXPECT_EQ(s.attributesAtIndex(7, &eff).foregroundColor, (Color::colorWithSRGBRed(1, 0, 0, 1)));
    EXPECT_EQ(eff, (Range{6, 5}));
    s.setForegroundColor(Color::colorWithSRGBRed(1, 0, 0, 1), Range{0, 6});
    EXPECT_EQ(s.runs().size(), 1u);  // neighbours with equal attributes merge
    s.setFont(mono(), Range{3, 100});  // clamped to the string
    ASSERT_EQ(s.runs().size(), 2u);
    EXPECT_EQ(s.runs()[1].range, (Range{3, 8}));
    s.append(QStringLiteral("!"));
    EXPECT_EQ(s.string(), QStringLiteral("hello world!"));
    EXPECT_EQ(s.runs().back().range, (Range{11, 1}));
    EXPECT_FALSE(s.attributesAtIndex(11).font.has_value());
}

// Text is built piece by piece (an import appends every shown string), so
// appending only merges at the seam; the result must still be normalised.
TEST(AttributedString, AppendMergesOnlyEqualNeighboursAtTheSeam)
{
    const Color red = Color::colorWithSRGBRed(1, 0, 0, 1);
    TextAttributes plain;
    TextAttributes colored;
    colored.foregroundColor = red;

    AttributedString s(QStringLiteral("ab"), plain);
    s.append(QStringLiteral("cd"), plain);  // equal: one run
    ASSERT_EQ(s.runs().size(), 1u);
    EXPECT_EQ(s.runs()[0].range, (Range{0, 4}));

    AttributedString tail(QStringLiteral("ef"), colored);
    tail.append(QStringLiteral("gh"), plain);
    s.append(tail);  // differs at the seam: its two runs follow, shifted
    ASSERT_EQ(s.runs().size(), 3u);
    EXPECT_EQ(s.runs()[1].range, (Range{4, 2}));
    EXPECT_EQ(s.runs()[2].range, (Range{6, 2}));
    EXPECT_EQ(s.string(), QStringLiteral("abcdefgh"));

    s.append(QString(), colored);  // nothing appended, no empty run
    EXPECT_EQ(s.runs().size(), 3u);
    EXPECT_EQ(s.runs().back().range.end(), s.length());

    AttributedString empty;
    empty.append(QStringLiteral("x"), colored);  // an empty receiver takes the other whole
    ASSERT_EQ(empty.runs().size(), 1u);
    EXPECT_EQ(empty.runs()[0].attributes.foregroundColor, red);
}

// Changing the attributes of a range: the runs afterwards are the maximal
// runs of equal attributes, character by character, whichever runs the range
// meets and whatever it makes equal to its neighbours.
TEST(AttributedString, ModifyingARangeLeavesMaximalRunsOfEqualAttributes)
{
    TextAttributes plain;
    TextAttributes red;
    red.foregroundColor = Color::colorWithSRGBRed(1, 0, 0, 1);
    TextAttributes kerned;
    kerned.kern = 2;
    // Runs: "ab" plain, "cde" red, "f" kerned, "gh" red, "ij" plain.
    const auto sample = [&] {
        AttributedString s(QStringLiteral("ab"), plain);
        s.append(QStringLiteral("cde"), red);
        s.append(QStringLiteral("f"), kerned);
        s.append(QStringLiteral("gh"), red);
        s.append(QStringLiteral("ij"), plain);
        return s;
    };
    const std::function<void(TextAttributes&)> makeRed = [&](TextAttributes& a) { a = red; };
    const std::function<void(TextAttributes&)> addKern = [](TextAttributes& a) { a.kern = a.kern.value_or(0) + 1; };
    const std::function<void(TextAttributes&)> makePlain = [&](TextAttributes& a) { a = plain; };
    struct Case {
        const char* name;
        Range range;
        const std::function<void(TextAttributes&)>* change;
    };
    const Case cases[] = {
        {"first character", {0, 1}, &addKern},
        {"last character", {9, 1}, &addKern},
        {"inside one run", {3, 1}, &addKern},
        {"across three runs", {1, 6}, &addKern},
        {"whole text", {0, 10}, &addKern},
        {"past the end", {8, 50}, &addKern},
        {"before the start", {-3, 4}, &addKern},
        {"empty range", {4, 0}, &addKern},
        {"joins both neighbours", {5, 1}, &makeRed},
        {"joins the left neighbour", {2, 3}, &makePlain},
        {"joins the right neighbour", {7, 1}, &makePlain},
        {"all equal afterwards", {0, 10}, &makePlain},
        {"the same attributes again", {2, 3}, &makeRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AttributedString before = sample();
        AttributedString changed = before;
        changed.modifyAttributes(c.range, *c.change);
        // The expectation, character by character.
        const qsizetype start = std::clamp<qsizetype>(c.range.location, 0, before.length());
        const qsizetype end = std::clamp<qsizetype>(c.range.location + c.range.length, start, before.length());
        std::vector<AttributedString::Run> expected;
        for (qsizetype i = 0; i < before.length(); ++i) {
            TextAttributes a = before.attributesAtIndex(i);
            if (i >= start && i < end)
                (*c.change)(a);
            if (!expected.empty() && expected.back().attributes == a)
                ++expected.back().range.length;
            else
                expected.push_back(AttributedString::Run{Range{i, 1}, a});
        }
        EXPECT_EQ(changed.string(), before.string());
        EXPECT_TRUE(changed.runs() == expected);
    }
}

// A pair's kerning found by shaping it alone is what two layouts of the pair
// measure (with the font's kerning, less with it off), exactly, across the
// installed faces, sizes and pairs that kern, ligate or fall back to
// another face; pairs a layout may treat otherwise get no answer.
TEST(TextLayout, PairKerningWithoutLayoutIsWhatLayoutsMeasure)
{
    const auto measured = [](QChar first, QChar second, const Font& font) {
        TextAttributes attributes;
        attributes.font = font;
        const QString pair = QString(first) + second;
        const double kerned = TextLayout(AttributedString(pair, attributes), 0).usedRect().size.width;
        attributes.kern = 0;
        return kerned - TextLayout(AttributedString(pair, attributes), 0).usedRect().size.width;
    };
    std::vector<Font> fonts{Font::systemFont(12)};
    const std::vector<FontFace> faces = Font::availableFaces();
    // Faces spread over the catalogue, at an odd size and at size 1 (text
    // imported from PDF is often set at 1 and scaled).
    for (size_t i = 0; i < faces.size(); i += std::max<size_t>(1, faces.size() / 12)) {
        fonts.push_back(Font::fontWithName(faces[i].postScriptName, 11.5));
        fonts.push_back(Font::fontWithName(faces[i].postScriptName, 1));
    }
    const char16_t plainPairs[][3] = {u"AV", u"To", u"Wa", u"LT", u"Yo", u"r.", u"y,", u"fi", u"ff", u"  ",
                                      u"1 ", u"(j", u"\u00e9!", u"\u00aba", u"\u4e2da", u"\u0416\u0410"};
    int kerning = 0;
    for (const Font& font : fonts) {
        ASSERT_FALSE(font.isNull());
        for (const auto& p : plainPairs) {
            SCOPED_TRACE(QStringLiteral("%1 %2: %3").arg(font.fontName()).arg(font.pointSize()).arg(QString(QChar(p[0])) + QChar(p[1])).toStdString());
            const std::optional<double> shaped = kerningOfPairWithoutLayout(QChar(p[0]), QChar(p[1]), font);
            ASSERT_TRUE(shaped.has_value());
            EXPECT_EQ(*shaped, measured(QChar(p[0]), QChar(p[1]), font));
            kerning += *shaped != 0;
        }
    }
    EXPECT_GT(kerning, 0);  // some face kerns some pair: the comparison saw kerning
    const char16_t otherPairs[][3] = {u"a\t", u"\na", u"a\u2028", u"a\u00ad", u"\u05d0a", u"a\u0627",
                                      u"a\u0301", u"\u0007a", u"\xd83d\xde00", u"a\u200d"};
    for (const auto& p : otherPairs)
        EXPECT_FALSE(kerningOfPairWithoutLayout(QChar(p[0]), QChar(p[1]), fonts.front()).has_value())
            << int(p[0]) << " " << int(p[1]);
}

// A character's width found by shaping it alone is the width of a layout
// of that character, exactly, across faces, sizes and characters that fall
// back to another face; characters a layout may treat otherwise get none.
TEST(TextLayout, CharacterAdvanceWithoutLayoutIsWhatALayoutMeasures)
{
    std::vector<Font> fonts{Font::systemFont(12)};
    const std::vector<FontFace> faces = Font::availableFaces();
    for (size_t i = 0; i < faces.size(); i += std::max<size_t>(1, faces.size() / 12)) {
        fonts.push_back(Font::fontWithName(faces[i].postScriptName, 11.5));
        fonts.push_back(Font::fontWithName(faces[i].postScriptName, 1));
    }
    const char16_t plain[] = {u'A', u'W', u'i', u'f', u' ', u'1', u'.', u'(', u'\u00e9', u'\u00ab', u'\u4e2d',
                              u'\u0416', u'\u2212', u'\u00a0'};
    for (const Font& font : fonts) {
        ASSERT_FALSE(font.isNull());
        TextAttributes attributes;
        attributes.font = font;
        for (char16_t c : plain) {
            SCOPED_TRACE(QStringLiteral("%1 %2: U+%3").arg(font.fontName()).arg(font.pointSize()).arg(int(c), 4, 16).toStdString());
            const std::optional<double> shaped = advanceOfCharacterWithoutLayout(QChar(c), font);
            ASSERT_TRUE(shaped.has_value());
            EXPECT_EQ(*shaped, TextLayout(AttributedString(QString(QChar(c)), attributes), 0).usedRect().size.width);
        }
    }
    for (char16_t c : {u'\t', u'\n', u'\u2028', u'\u00ad', u'\u05d0', u'\u0627', u'\u0301', u'\u0007', u'\xd83d',
                       u'\u200b', u'\u200d'})
        EXPECT_FALSE(advanceOfCharacterWithoutLayout(QChar(c), fonts.front()).has_value()) << int(c);
}

// A line of plain text measured without a layout is what a layout of it in
// no width gives, exactly: used width and height and the first baseline,
// across faces, sizes and texts that kern, ligate, fall back to other faces
// (runs of several fonts) or are spaces; texts a layout may treat otherwise
// (breaks, tabs, right-to-left, marks, none) get no answer.
TEST(TextLayout, PlainLineExtentWithoutLayoutIsWhatALayoutMeasures)
{
    std::vector<Font> fonts{Font::systemFont(12)};
    const std::vector<FontFace> faces = Font::availableFaces();
    for (size_t i = 0; i < faces.size(); i += std::max<size_t>(1, faces.size() / 12)) {
        fonts.push_back(Font::fontWithName(faces[i].postScriptName, 11.5));
        fonts.push_back(Font::fontWithName(faces[i].postScriptName, 3));
    }
    const char16_t* const plain[] = {u"AVAWAY To", u"office affluent", u"a\u4e2db \u0416\u0410", u"1,234.56 (x)",
                                     u"  a  ", u".", u"asn1_der_decoding_startEnd()", u"\u2212x \u00ab\u00e9\u00bb"};
    for (const Font& font : fonts) {
        ASSERT_FALSE(font.isNull());
        TextAttributes attributes;
        attributes.font = font;
        for (const char16_t* text : plain) {
            const QString string = QString::fromUtf16(text);
            SCOPED_TRACE(QStringLiteral("%1 %2: %3").arg(font.fontName()).arg(font.pointSize()).arg(string).toStdString());
            const std::optional<PlainLineExtent> line = plainLineExtentWithoutLayout(string, font);
            ASSERT_TRUE(line.has_value());
            const TextLayout layout(AttributedString(string, attributes), 0);
            ASSERT_EQ(layout.lineFragments().size(), 1u);
            EXPECT_EQ(line->width, layout.usedRect().size.width);
            EXPECT_EQ(line->height, layout.usedRect().size.height);
            EXPECT_EQ(line->baseline, layout.lineFragments().front().baseline - layout.lineFragments().front().rect.origin.y);
        }
    }
    for (const char16_t* text : {u"a\nb", u"a\tb", u"\u05e9\u05dc", u"e\u0301", u"a\u200bb", u"a\u00adb", u""})
        EXPECT_FALSE(plainLineExtentWithoutLayout(QString::fromUtf16(text), fonts.front()).has_value());
    EXPECT_FALSE(plainLineExtentWithoutLayout(QStringLiteral("ab"), Font()).has_value());
}

TEST(TextLayout, AlignmentNumbersFromStoredValues)
{
    EXPECT_EQ(textAlignmentFromInt(0), TextAlignment::Left);
    EXPECT_EQ(textAlignmentFromInt(1), TextAlignment::Right);
    EXPECT_EQ(textAlignmentFromInt(2), TextAlignment::Center);
    EXPECT_EQ(textAlignmentFromInt(3), TextAlignment::Justified);
    EXPECT_EQ(textAlignmentFromInt(4), TextAlignment::Natural);
    EXPECT_EQ(textAlignmentFromInt(5), TextAlignment::Left);
    EXPECT_EQ(textAlignmentFromInt(-1), TextAlignment::Left);
    EXPECT_EQ(lineBreakModeFromInt(5), LineBreakMode::TruncatingMiddle);
    EXPECT_EQ(lineBreakModeFromInt(9), LineBreakMode::WordWrapping);
}

// "aaa bbb ccc" in a 10-point monospaced font (advance a = 0.602 em) in a
// box 50 wide wraps after "bbb"; the last line "ccc" shows the alignment.
TEST(TextLayout, WrappingAndAlignmentTable)
{
    const double a = mono().face() ? 0 : 0;
    (void)a;
    const QString text = QStringLiteral("aaa bbb ccc");
    const TextLayout probe = monoLayout(QStringLiteral("ccc"), 0, TextAlignment::Left);
    const double ccc = probe.usedRect().size.width;
    ASSERT_NEAR(ccc, 3 * 6.0205, 0.05);
    struct Case {
        TextAlignment alignment;
        double lastLineX;
    } cases[] = {
        {TextAlignment::Left, 0},
        {TextAlignment::Right, 50 - ccc},
        {TextAlignment::Center, (50 - ccc) / 2},
        {TextAlignment::Justified, 0},
        {TextAlignment::Natural, 0},
    };
    for (const Case& c : cases) {
        const TextLayout l = monoLayout(text, 50, c.alignment);
        const auto& lines = l.lineFragments();
        ASSERT_EQ(lines.size(), 2u) << int(c.alignment);
        EXPECT_EQ(lines[0].characterRange, (Range{0, 8}));
        EXPECT_EQ(lines[1].characterRange, (Range{8, 3}));
        EXPECT_NEAR(lines[1].usedRect.origin.x, c.lastLineX, 0.01) << int(c.alignment);
        EXPECT_NEAR(lines[1].usedRect.size.width, ccc, 0.01);
        EXPECT_EQ(lines[0].rect.origin.x, 0);
        EXPECT_EQ(lines[0].rect.size.width, 50);
        EXPECT_NEAR(lines[1].rect.origin.y, lines[0].rect.maxY(), 1e-6);
        EXPECT_GT(lines[1].baseline, lines[0].baseline);
        EXPECT_NEAR(l.usedRect().size.height, lines[0].rect.size.height * 2, 1e-6);
    }
    // Justified: the first line's last word ends at the right edge.
    const TextLayout j = monoLayout(text, 50, TextAlignment::Justified);
    EXPECT_NEAR(j.caretRectForIndex(7).origin.x, 50, 0.05);
    const TextLayout left = monoLayout(text, 50, TextAlignment::Left);
    EXPECT_NEAR(left.caretRectForIndex(7).origin.x, 7 * 6.0205, 0.05);
}

TEST(TextLayout, LineBreakModes)
{
    struct Case {
        const char* text;
        double width;
        LineBreakMode mode;
        size_t lines;
    } cases[] = {
        {"abcdefgh", 25, LineBreakMode::CharWrapping, 2},
        {"abcdefghij", 25, LineBreakMode::WordWrapping, 3},  // a long word still breaks
        {"aaa bbb ccc", 20, LineBreakMode::Clipping, 1},
        {"aaa bbb ccc", 20, LineBreakMode::TruncatingTail, 1},
        {"aaa bbb ccc", 20, LineBreakMode::TruncatingHead, 1},
        {"aaa bbb ccc", 20, LineBreakMode::TruncatingMiddle, 1},
        {"aaa bbb ccc", 0, LineBreakMode::WordWrapping, 1},       // unbounded
        {"aaa bbb ccc", INFINITY, LineBreakMode::WordWrapping, 1},
        {"one\ntwo", 100, LineBreakMode::Clipping, 2},
    };
    for (const Case& c : cases) {
        const TextLayout l = monoLayout(QLatin1String(c.text), c.width, TextAlignment::Left, c.mode);
        EXPECT_EQ(l.lineFragments().size(), c.lines) << c.text << " mode " << int(c.mode);
    }
    EXPECT_GT(monoLayout(QStringLiteral("aaa bbb ccc"), 20, TextAlignment::Left, LineBreakMode::Clipping)
                  .usedRect()
                  .size.width,
              60);
    EXPECT_LE(monoLayout(QStringLiteral("aaa bbb ccc"), 20, TextAlignment::Left, LineBreakMode::TruncatingTail)
                  .usedRect()
                  .size.width,
              20.01);
    // A clipped line that fits is still aligned in the box.
    const TextLayout clipped = monoLayout(QStringLiteral("ccc"), 50, TextAlignment::Right, LineBreakMode::Clipping);
    EXPECT_NEAR(clipped.usedRect().maxX(), 50, 0.01);
}

TEST(TextLayout, EmptyTextHasZeroWidthAndOneLine)
{
    const TextLayout l(QString(), Font::fontWithName(QStringLiteral("DejaVuSans"), 20), Color::blackColor(), ParagraphStyle{},
                       100);
    EXPECT_EQ(l.usedRect().size.width, 0);
    EXPECT_GT(l.usedRect().size.height, 20);
    EXPECT_EQ(l.lineFragments().size(), 1u);
    const TextLayout bare(AttributedString(), 100);
    EXPECT_EQ(bare.usedRect().size.width, 0);
}

// Attribute ranges are UTF-16; a run after a surrogate pair must land on the
// right characters in Pango's UTF-8.
TEST(TextLayout, RangesAfterSurrogatePairs)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString text = QStringLiteral("A") + emoji + QStringLiteral("BC");  // A=0, pair=1..2, B=3, C=4
    AttributedString s(text, TextAttributes{mono(10), Color::blackColor(), {}, {}, {}, {}, style(TextAlignment::Left)});
    s.setFont(mono(40), Range{3, 1});  // only "B"
    const TextLayout l(s, 0);
    const double bStart = l.caretRectForIndex(3).origin.x;
    const double bEnd = l.caretRectForIndex(4).origin.x;
    const double cEnd = l.caretRectForIndex(5).origin.x;
    EXPECT_NEAR(bEnd - bStart, 40 * 0.602, 0.1);
    EXPECT_NEAR(cEnd - bEnd, 10 * 0.602, 0.1);
    EXPECT_EQ(l.lineFragments()[0].characterRange, (Range{0, 5}));

    // A range starting between the halves of the pair does not split it.
    AttributedString t(text, TextAttributes{mono(10), Color::blackColor(), {}, {}, {}, {}, style(TextAlignment::Left)});
    t.setFont(mono(40), Range{2, 2});  // low surrogate + "B": only "B" can change
    const TextLayout m(t, 0);
    EXPECT_NEAR(m.caretRectForIndex(4).origin.x - m.caretRectForIndex(3).origin.x, 40 * 0.602, 0.1);
    EXPECT_EQ(m.characterIndexForPoint(Point{m.caretRectForIndex(4).origin.x + 1, 5}), 4);
}

TEST(TextLayout, GlyphOutlineBoundsMatchInk)
{
    const TextLayout l(QStringLiteral("Wavy glyphs Tg"), Font::fontWithName(QStringLiteral("DejaVuSerif"), 24),
                       Color::colorWithSRGBRed(0, 0, 0, 1), ParagraphStyle{}, 0);
    Canvas c(300, 60);
    l.draw(c.cr, Point{5, 5}, true);
    const Rect ink = c.inkBounds();
    cairo_new_path(c.cr);
    l.appendGlyphOutlines(c.cr, Point{5, 5}, true);
    double x0, y0, x1, y1;
    cairo_path_extents(c.cr, &x0, &y0, &x1, &y1);
    EXPECT_NEAR(x0, ink.minX(), 1.0);
    EXPECT_NEAR(y0, ink.minY(), 1.0);
    EXPECT_NEAR(x1, ink.maxX(), 1.0);
    EXPECT_NEAR(y1, ink.maxY(), 1.0);
    // The outline fills to the same pixels as the drawn text.
    Canvas filled(300, 60);
    l.appendGlyphOutlines(filled.cr, Point{5, 5}, true);
    cairo_fill(filled.cr);
    const QByteArray a = c.bytes(), b = filled.bytes();
    int differing = 0;
    for (int i = 3; i < a.size(); i += 4)
        differing += std::abs(int(uchar(a[i])) - int(uchar(b[i]))) > 64;
    EXPECT_LT(differing, 10);

    // As a path in y-up space the text hangs below the origin, upright.
    const BezierPath up = l.glyphOutlines(Point{5, 55}, false);
    ASSERT_FALSE(up.isEmpty());
    const Rect ub = up.bounds();
    EXPECT_NEAR(ub.minX(), x0, 0.5);
    EXPECT_NEAR(ub.maxY(), 60 - y0, 0.5);
    EXPECT_NEAR(ub.minY(), 60 - y1, 0.5);
}

// Drawing in a y-up space with the text hanging from the top-left point gives
// the same pixels as drawing in the y-down space.
TEST(TextLayout, DrawsUprightInYUpAndYDown)
{
    const TextLayout l(QStringLiteral("Tp"), Font::fontWithName(QStringLiteral("DejaVuSans"), 30), Color::colorWithSRGBRed(0, 0, 1, 1),
                       ParagraphStyle{}, 0);
    Canvas down(80, 80), up(80, 80);
    l.draw(down.cr, Point{10, 10}, true);
    cairo_translate(up.cr, 0, 80);
    cairo_scale(up.cr, 1, -1);
    l.draw(up.cr, Point{10, 70}, false);
    EXPECT_EQ(down.bytes(), up.bytes());
    // The "T" bar is at the top: ink starts near the top, not the bottom.
    EXPECT_LT(down.inkBounds().minY(), 25);
    // Colour comes from the attribute: blue.
    bool blue = false;
    for (int y = 0; y < 80 && !blue; ++y)
        for (int x = 0; x < 80; ++x)
            blue |= down.row(y)[x] == 0xFF0000FFu;
    EXPECT_TRUE(blue);
}

TEST(TextLayout, SafeOnWorkerThreadsAndAcrossThreads)
{
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog");
    const Font font = Font::fontWithName(QStringLiteral("DejaVuSans"), 13);
    const TextLayout reference(text, font, Color::blackColor(), ParagraphStyle{}, 90);
    const Rect expected = reference.usedRect();
    Canvas refCanvas(120, 120);
    reference.draw(refCanvas.cr, Point{0, 0}, true);
    const QByteArray expectedPixels = refCanvas.bytes();

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                TextLayout l(text, font, Color::blackColor(), ParagraphStyle{}, 90);
                if (!(l.usedRect() == expected))
                    ++failures;
                Canvas c(120, 120);
                l.draw(c.cr, Point{0, 0}, true);
                if (c.bytes() != expectedPixels)
                    ++failures;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);

    // A layout made on one thread is used and destroyed on others.
    auto shared = std::make_unique<TextLayout>(text, font, Color::blackColor(), ParagraphStyle{}, 90);
    std::thread([&] { (void)shared->usedRect(); }).join();
    std::thread([&] {
        Canvas c(120, 120);
        shared->draw(c.cr, Point{0, 0}, true);
        if (c.bytes() != expectedPixels)
            ++failures;
        shared.reset();
    }).join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(TextLayout, UnderlineAndPerRunColours)
{
    AttributedString s(QStringLiteral("ab"), TextAttributes{mono(20), Color::colorWithSRGBRed(1, 0, 0, 1), {}, {}, {}, {}, {}});
    s.modifyAttributes(Range{1, 1}, [](TextAttributes& a) {
        a.foregroundColor = Color::colorWithSRGBRed(0, 0, 1, 1);
        a.underline = UnderlineStyle::Single;
    });
    const TextLayout l(s, 0);
    Canvas c(60, 40);
    l.draw(c.cr, Point{0, 0}, true);
    const double baseline = l.lineFragments()[0].baseline;
    // Below the baseline only the underlined "b" has ink, and it is blue.
    const int y = int(std::ceil(baseline + 0.4));
    int red = 0, blue = 0;
    for (int yy = y; yy < y + 3; ++yy)
        for (int x = 0; x < 60; ++x) {
            const uint32_t p = c.row(yy)[x];
            red += ((p >> 16) & 0xFF) > 0;
            blue += (p & 0xFFu) > 0x40 && ((p >> 16) & 0xFF) == 0;
        }
    EXPECT_EQ(red, 0);
    EXPECT_GE(blue, 10);
}

namespace {

TextAttributes monoAttributes(double size, std::optional<Color> color = std::nullopt)
{
    TextAttributes attributes;
    attributes.font = mono(size);
    attributes.foregroundColor = color;
    return attributes;
}

} // namespace

TEST(TextLayout, ExpansionLineHeightAndIndentsShapeTheLines)
{
    const TextLayout plain(AttributedString(QStringLiteral("abcd"), monoAttributes(10)), 0);
    const Rect natural = plain.usedRect();
    const double naturalLine = plain.lineFragments()[0].rect.height();

    const struct {
        const char* name;
        std::function<void(TextAttributes&, ParagraphStyle&)> change;
        double width;              // box width; 0: unbounded
        double firstMinX, widthFactor, heightFactor;
        double secondMinX;         // of a second line, when the text wraps (−1: one line)
    } cases[] = {
        {"expanded twice", [](TextAttributes& a, ParagraphStyle&) { a.expansion = std::log(2.0); }, 0, 0, 2, 1, -1},
        {"condensed to half", [](TextAttributes& a, ParagraphStyle&) { a.expansion = -std::log(2.0); }, 0, 0, 0.5, 1, -1},
        {"expansion not a number", [](TextAttributes& a, ParagraphStyle&) { a.expansion = NAN; }, 0, 0, 1, 1, -1},
        {"double line height", [](TextAttributes&, ParagraphStyle& p) { p.lineHeightMultiple = 2; }, 0, 0, 1, 2, -1},
        {"first line indent", [](TextAttributes&, ParagraphStyle& p) { p.firstLineHeadIndent = 7; }, 0, 7, 1, 1, -1},
        // "abcd abcd" wraps after the first word in a box of 4.5 words' width.
        {"head indent", [](TextAttributes&, ParagraphStyle& p) { p.headIndent = 5; }, 0, 0, 1, 1, 5},
        {"hanging first line", [](TextAttributes&, ParagraphStyle& p) { p.headIndent = 5; p.firstLineHeadIndent = 2; }, 0, 2, 1, 1, 5},
    };
    for (const auto& c : cases) {
        TextAttributes attributes = monoAttributes(10);
        ParagraphStyle paragraph;
        c.change(attributes, paragraph);
        attributes.paragraphStyle = paragraph;
        const bool wraps = c.secondMinX >= 0;
        const QString text = wraps ? QStringLiteral("abcd abcd") : QStringLiteral("abcd");
        const TextLayout layout(AttributedString(text, attributes), wraps ? natural.width() * 1.6 : c.width);
        const auto& lines = layout.lineFragments();
        ASSERT_EQ(lines.size(), wraps ? 2u : 1u) << c.name;
        EXPECT_NEAR(lines[0].usedRect.minX(), c.firstMinX, 0.01) << c.name;
        if (wraps) {
            EXPECT_NEAR(lines[1].usedRect.minX(), c.secondMinX, 0.01) << c.name;
            continue;
        }
        EXPECT_NEAR(lines[0].usedRect.width(), natural.width() * c.widthFactor, 0.05) << c.name;
        EXPECT_NEAR(lines[0].rect.height(), naturalLine * c.heightFactor, naturalLine * 0.15) << c.name;
        // The caret and hit tests follow the scaled glyphs.
        EXPECT_NEAR(layout.caretRectForIndex(4).origin.x, natural.width() * c.widthFactor + c.firstMinX, 0.05) << c.name;
        EXPECT_EQ(layout.characterIndexForPoint({layout.caretRectForIndex(2).origin.x + 0.1, 2}), 2) << c.name;
    }
}

TEST(TextLayout, OutlinesAndShadowsOfRuns)
{
    const Color red = Color::colorWithSRGBRed(1, 0, 0, 1);
    const Color blue = Color::colorWithSRGBRed(0, 0, 1, 1);
    const struct {
        const char* name;
        double strokeWidth;
        std::optional<Shadow> shadow;
        bool fillInk, strokeInk, shadowInk;
    } cases[] = {
        {"plain", 0, std::nullopt, true, false, false},
        {"outlined only", 5, std::nullopt, false, true, false},
        {"filled and outlined", -5, std::nullopt, true, true, false},
        {"shadowed", 0, Shadow(Color::colorWithSRGBRed(0, 1, 0, 1), {100, 0}, 0), true, false, true},
        {"clear shadow", 0, Shadow(Color::clearColor(), {100, 0}, 0), true, false, false},
    };
    for (const auto& c : cases) {
        TextAttributes attributes = monoAttributes(40, red);
        attributes.strokeWidth = c.strokeWidth;
        attributes.strokeColor = blue;
        attributes.shadow = c.shadow;
        const TextLayout layout(AttributedString(QStringLiteral("HH"), attributes), 0);
        Canvas canvas(200, 60);
        layout.draw(canvas.cr, Point{0, 0}, true);
        int reds = 0, blues = 0, greens = 0;
        for (int y = 0; y < canvas.h; ++y)
            for (int x = 0; x < canvas.w; ++x) {
                const uint32_t p = canvas.row(y)[x];
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                reds += r > 0x80 && g == 0 && b == 0;
                blues += b > 0x80 && r == 0 && g == 0;
                greens += g > 0x80 && r == 0 && b == 0;
            }
        EXPECT_EQ(reds > 0, c.fillInk) << c.name;
        EXPECT_EQ(blues > 0, c.strokeInk) << c.name;
        EXPECT_EQ(greens > 0, c.shadowInk) << c.name;
    }
}

TEST(TextLayout, ColourFontRunsShowTheirOwnColoursBesideOutlinedText)
{
    // The colour emoji face draws its pictures; a run of an ordinary face
    // beside it is still filled in the text colour.
    ASSERT_TRUE(Font::isInstalled(QStringLiteral("NotoColorEmoji")))
        << "the colour emoji face is missing: install fonts-noto-color-emoji";
    const auto yellowAndBlack = [](Canvas& canvas) {
        std::pair<int, int> counts;
        for (int y = 0; y < canvas.h; ++y)
            for (int x = 0; x < canvas.w; ++x) {
                const uint32_t p = canvas.row(y)[x];
                const int a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                counts.first += a > 200 && r > 200 && g > 150 && b < 100;
                counts.second += a > 200 && r < 40 && g < 40 && b < 40;
            }
        return counts;
    };
    const struct {
        const char* name;
        double alpha;
        bool alphaOfSource;  // no text colour: the drawing's source
        std::optional<Shadow> shadow;
        bool greenShadow;
    } cases[] = {
        {"opaque", 1, false, std::nullopt, false},
        {"faded by the text colour", 0.4, false, std::nullopt, false},
        {"faded by the source", 0.4, true, std::nullopt, false},
        {"shadowed", 1, false, Shadow(Color::colorWithSRGBRed(0, 1, 0, 1), {60, 0}, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextAttributes sign;
        sign.font = Font::fontWithName(QStringLiteral("NotoColorEmoji"), 38);
        if (!c.alphaOfSource)
            sign.foregroundColor = Color::colorWithSRGBRed(0, 0, 0, c.alpha);
        sign.shadow = c.shadow;
        TextAttributes letters = monoAttributes(30, Color::blackColor());
        AttributedString text(QStringLiteral("\u26A0"), sign);
        text.append(AttributedString(QStringLiteral("HH"), letters));
        const TextLayout layout(text, 0);
        Canvas down(200, 60), up(200, 60);
        cairo_set_source_rgba(down.cr, 0, 0, 0, c.alpha);
        cairo_set_source_rgba(up.cr, 0, 0, 0, c.alpha);
        layout.draw(down.cr, Point{0, 0}, true);
        cairo_translate(up.cr, 0, 60);
        cairo_scale(up.cr, 1, -1);
        layout.draw(up.cr, Point{0, 60}, false);
        const auto [yellow, black] = yellowAndBlack(down);
        EXPECT_GT(black, 50) << "the letters";
        if (c.alpha < 1) {
            EXPECT_EQ(yellow, 0);
            int maxAlpha = 0;
            for (int y = 0; y < down.h; ++y)
                for (int x = 0; x < 45; ++x)
                    maxAlpha = std::max<int>(maxAlpha, down.row(y)[x] >> 24);
            EXPECT_NEAR(maxAlpha, 0.4 * 255, 3);
        } else {
            EXPECT_GT(yellow, 300);
        }
        // Upright either way up: the sign's apex is at its top.
        EXPECT_EQ(yellowAndBlack(up), yellowAndBlack(down));
        const Rect ink = down.inkBounds();
        int topWidth = 0, lowWidth = 0;
        const uint32_t half = uint32_t(c.alpha * 127);
        for (int x = 0; x < 45; ++x) {
            topWidth += (down.row(int(ink.minY()) + 4)[x] >> 24) > half;
            lowWidth += (down.row(int(ink.maxY()) - 4)[x] >> 24) > half;
        }
        EXPECT_LT(topWidth, lowWidth);
        int greens = 0;
        for (int y = 0; y < down.h; ++y)
            for (int x = 45; x < down.w; ++x) {
                const uint32_t p = down.row(y)[x];
                greens += ((p >> 8) & 0xFF) > 0x80 && ((p >> 16) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
            }
        EXPECT_EQ(greens > 50, c.greenShadow);
    }
}

TEST(TextLayout, ColourFontRunsDrawIntoVectorSurfaces)
{
    // Exported pages take the sign as they take any text.
    ASSERT_TRUE(Font::isInstalled(QStringLiteral("NotoColorEmoji")))
        << "the colour emoji face is missing: install fonts-noto-color-emoji";
    TextAttributes sign;
    sign.font = Font::fontWithName(QStringLiteral("NotoColorEmoji"), 20);
    const TextLayout layout(AttributedString(QStringLiteral("\u26A0\U0001F600"), sign), 0);
    QByteArray pdf;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), int(length));
            return CAIRO_STATUS_SUCCESS;
        },
        &pdf, 100, 40);
    cairo_t* cr = cairo_create(surface);
    layout.draw(cr, Point{0, 0}, true);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_GT(pdf.size(), 1000);
}

namespace {

struct LaidOutLines {
    std::vector<LineFragment> lines;
    Rect used;
};

LaidOutLines linesOf(const TextLayout& layout)
{
    return {layout.lineFragments(), layout.usedRect()};
}

void expectSameLines(const LaidOutLines& actual, const LaidOutLines& expected, const QString& label)
{
    EXPECT_EQ(actual.used, expected.used) << label.toStdString();
    ASSERT_EQ(actual.lines.size(), expected.lines.size()) << label.toStdString();
    for (std::size_t i = 0; i < actual.lines.size(); ++i) {
        EXPECT_EQ(actual.lines[i].rect, expected.lines[i].rect) << label.toStdString() << " line " << i;
        EXPECT_EQ(actual.lines[i].usedRect, expected.lines[i].usedRect) << label.toStdString() << " line " << i;
        EXPECT_EQ(actual.lines[i].baseline, expected.lines[i].baseline) << label.toStdString() << " line " << i;
        EXPECT_EQ(actual.lines[i].characterRange.location, expected.lines[i].characterRange.location);
        EXPECT_EQ(actual.lines[i].characterRange.length, expected.lines[i].characterRange.length);
    }
}

} // namespace

// Lines laid out once are given again to later layouts of the same text in
// the same width; any other text, width, font or alignment is laid out anew.
TEST(TextLayout, KnownLinesBelongToTheirOwnTextAndWidth)
{
    struct Case {
        const char* label;
        QString text;
        double width;
        double size;
        TextAlignment alignment;
    };
    const std::vector<Case> cases = {
        {"narrow", QStringLiteral("Label 20"), 14, 12, TextAlignment::Center},
        {"wider", QStringLiteral("Label 20"), 40, 12, TextAlignment::Center},
        {"smaller", QStringLiteral("Label 20"), 14, 9, TextAlignment::Center},
        {"left", QStringLiteral("Label 20"), 14, 12, TextAlignment::Left},
        {"other text", QStringLiteral("Label 21"), 14, 12, TextAlignment::Center},
        {"unbounded", QStringLiteral("Label 20"), 0, 12, TextAlignment::Center},
        {"empty", QString(), 14, 12, TextAlignment::Center},
    };
    const auto layoutOf = [](const Case& c) {
        return TextLayout(c.text, mono(c.size), Color::blackColor(), style(c.alignment), c.width);
    };
    // What each case lays out to on a thread that has laid out nothing.
    std::vector<LaidOutLines> expected;
    std::thread([&] {
        for (const Case& c : cases)
            expected.push_back(linesOf(layoutOf(c)));
    }).join();
    ASSERT_EQ(expected.size(), cases.size());

    // Every case laid out here first, then each again.
    for (const Case& c : cases)
        (void)linesOf(layoutOf(c));
    for (std::size_t i = 0; i < cases.size(); ++i)
        expectSameLines(linesOf(layoutOf(cases[i])), expected[i], QString::fromUtf8(cases[i].label));
}

// A layout whose lines were known still draws, hit-tests and places the
// caret: it lays the text out when first asked for more than its lines.
TEST(TextLayout, LayoutWithKnownLinesStillDrawsAndHitTests)
{
    const QString text = QStringLiteral("Known lines wrap here");
    const TextLayout first = monoLayout(text, 60, TextAlignment::Center);
    const LaidOutLines lines = linesOf(first);
    Canvas firstCanvas(100, 100);
    first.draw(firstCanvas.cr, Point{0, 0}, true);

    const TextLayout again = monoLayout(text, 60, TextAlignment::Center);
    expectSameLines(linesOf(again), lines, QStringLiteral("again"));
    EXPECT_EQ(again.caretRectForIndex(7), first.caretRectForIndex(7));
    EXPECT_EQ(again.characterIndexForPoint(Point{20, 15}), first.characterIndexForPoint(Point{20, 15}));
    Canvas againCanvas(100, 100);
    again.draw(againCanvas.cr, Point{0, 0}, true);
    EXPECT_EQ(againCanvas.bytes(), firstCanvas.bytes());
    EXPECT_EQ(again.glyphOutlines(Point{0, 0}, true).elementCount(),
              first.glyphOutlines(Point{0, 0}, true).elementCount());
    // Its lines stay those of the layout after drawing.
    expectSameLines(linesOf(again), lines, QStringLiteral("after drawing"));

    // Lines handed out before the layout is drawn stay readable after it.
    const TextLayout held = monoLayout(text, 60, TextAlignment::Center);
    const std::vector<LineFragment>& heldLines = held.lineFragments();
    Canvas heldCanvas(100, 100);
    held.draw(heldCanvas.cr, Point{0, 0}, true);
    expectSameLines({heldLines, held.usedRect()}, lines, QStringLiteral("held across a draw"));
}
