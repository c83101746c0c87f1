// Text in path graphics: setters and flags, the text rect, the vertical
// offset measured by the shared layout, and the glyph outlines of conversion
// checked against an independent reading of the same font file.

#include "PathGraphicTestSupport.h"

#include "support/TestSupport.h"

#include "foundation/DLGeometry.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLVariable.h"
#include "platform/AffineTransform.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

using platform::Point;

// Exercises text in path graphics from the setters to the drawn outline. Each test changes
// settings on a graphic of the fixture's canvas and compares getters, undo names, rects, offsets
// or outline points with expected values. usedHeight lays the graphic's string out again at the
// width of its text rect, so the offset test follows the metrics of the installed font instead of
// fixed numbers. The glyph test takes its reference points from the font file through fc-match and
// Python, and needs both on the machine.
double usedHeight(const DLPathGraphic& g)
{
    return platform::TextLayout(g.attributedString(), g.textRect().size.width).usedRect().size.height;
}

} // namespace

// The flag setters act like radio buttons: the call itself picks the alignment and the bool is
// ignored, so passing false still selects. The codes are 0 for left, 1 for right and 2 for centre.
TEST_F(PathGraphicTest, AlignmentFlagsSetTheirAlignmentWhateverTheyAreGiven)
{
    auto g = addGraphic();
    struct Case {
        std::function<void(bool)> set;
        bool flag;
        quint64 alignment;
    };
    // The cases share one graphic and run 0, 1, 2, 1. From the second case on the expected code
    // differs from the one before, so a setter that did nothing would fail.
    const Case cases[] = {
        {[&](bool f) { g->setIsAlignedToLeft(f); }, false, 0},
        {[&](bool f) { g->setIsAlignedToRight(f); }, false, 1},
        {[&](bool f) { g->setIsAlignedToCenter(f); }, true, 2},
        {[&](bool f) { g->setIsAlignedToRight(f); }, true, 1},
    };
    for (const Case& c : cases) {
        c.set(c.flag);
        EXPECT_EQ(g->horizontalAlignment(), c.alignment);
        // The three getters are derived from one code, so exactly one of them is true after any of
        // these calls.
        EXPECT_EQ(g->isAlignedToLeft(), c.alignment == 0);
        EXPECT_EQ(g->isAlignedToRight(), c.alignment == 1);
        EXPECT_EQ(g->isAlignedToCenter(), c.alignment == 2);
    }
    // The inspector's radio buttons write through key-value coding.
    g->setValueForKey(platform::Value(false), QStringLiteral("isAlignedToLeft"));
    // The last case left the code at 1, so reading 0 here shows that writing false through the key
    // really selected left.
    EXPECT_EQ(g->horizontalAlignment(), 0u);
}

TEST_F(PathGraphicTest, TextSettersUndoWithTheirActionNames)
{
    auto g = addGraphic();
    // Closes the group that holds the adding of the graphic. Otherwise the first undo below would
    // also take the graphic off the canvas.
    endEvent();
    struct Case {
        std::function<void()> change;
        // Asked twice per case: it must be false after the change, which proves the setter stored
        // something, and true again after the undo.
        std::function<bool()> isDefault;
        const char* actionName;
    };
    const Case cases[] = {
        {[&] { g->setText(QStringLiteral("Hello")); }, [&] { return g->text().isEmpty(); }, "Change Text"},
        {[&] { g->setFontColor(library->grayColor()); }, [&] { return g->fontColor() == library->blackColor(); },
         "Change Font Color"},
        {[&] { g->setTextInsetHorizontal(4); }, [&] { return g->textInsetHorizontal() == 0; },
         "Change Horizontal Text Inset"},
        {[&] { g->setVerticalAlignment(2); }, [&] { return g->verticalAlignment() == 0; }, "Change Text Alignment"},
        {[&] { g->setFont(DLFont::iosSystemFont()); }, [&] { return g->font() == DLFont::defaultFont(); },
         "Change Font"},
    };
    for (const Case& c : cases) {
        c.change();
        // The change has to be in a closed group before its action name is read and before it is
        // undone.
        endEvent();
        EXPECT_FALSE(c.isDefault()) << c.actionName;
        EXPECT_EQ(document->undoManager().undoActionName(), QString::fromLatin1(c.actionName));
        // Undoing also puts the shared graphic back to its defaults for the next case.
        document->undoManager().undo();
        EXPECT_TRUE(c.isDefault()) << c.actionName;
    }
    // Opening the editor is no model edit.
    const int steps = document->undoManager().undoStepCount();
    g->setIsTextBeingEdited(true);
    // If the flag had recorded a change, closing the group would turn it into a step and the count
    // would differ.
    endEvent();
    EXPECT_TRUE(g->isTextBeingEdited());
    EXPECT_EQ(document->undoManager().undoStepCount(), steps);
}

TEST_F(PathGraphicTest, TextBoundToAVariableCountsAsContent)
{
    auto g = addGraphic();
    auto variable = library->addVariableWithName(QStringLiteral("label"), DLVariable::KindText);
    g->useVariable(variable, QStringLiteral("text"));
    ASSERT_TRUE(g->hasVariableValueForProperty(QStringLiteral("text")));
    // No text was set on the graphic; the binding alone makes it count as content.
    EXPECT_TRUE(g->hasTextContent());
    // Observers of hasTextContent must also hear about the binding key, since binding a variable
    // can change the answer.
    EXPECT_TRUE(g->keyPathsForValuesAffectingValueForKey(QStringLiteral("hasTextContent"))
                    .contains(QStringLiteral("text__USESVAR")));
}

TEST_F(PathGraphicTest, AttributedStringCarriesFontColourAndAlignment)
{
    auto g = addGraphic();
    g->setText(QStringLiteral("Label"));
    g->setFontSize(20);
    g->setHorizontalAlignment(1);
    const platform::AttributedString s = g->attributedString();
    // One font, colour and alignment cover the whole string, so it has a single run, and the
    // checks on that run hold for every character.
    ASSERT_EQ(s.runs().size(), 1u);
    const platform::TextAttributes& a = s.runs().front().attributes;
    ASSERT_TRUE(a.font);
    // The font was never set, so this is the default face; the size comes from the graphic's own
    // fontSize.
    EXPECT_EQ(a.font->fontName(), QStringLiteral("HelveticaNeue"));
    EXPECT_EQ(a.font->pointSize(), 20);
    ASSERT_TRUE(a.foregroundColor);
    EXPECT_EQ(*a.foregroundColor, library->blackColor()->nsColor());
    ASSERT_TRUE(a.paragraphStyle);
    // Alignment code 1 of the model has to arrive as the platform's Right.
    EXPECT_EQ(a.paragraphStyle->alignment, platform::TextAlignment::Right);
    EXPECT_EQ(s.string(), QStringLiteral("Label"));
}

TEST_F(PathGraphicTest, VerticalOffsetPlacesTheMeasuredTextInTheTextRect)
{
    auto g = addGraphic();
    g->setText(QStringLiteral("One line"));
    const double h = usedHeight(*g);
    // Guards the expectations below: the height must be that of one laid out line, neither nothing
    // nor wrapped text.
    ASSERT_GT(h, 5);
    ASSERT_LT(h, 40);
    struct Case {
        qint64 alignment;
        double offset;
    };
    // Expected offsets in a rect 100 high. With a height of 14.5, the middle is floor(85.5 / 2) =
    // 42 and the bottom is 85.5. Only the middle is rounded down. The unknown code 7 is treated
    // like 2, the bottom.
    const Case cases[] = {{0, 0}, {1, std::floor((100 - h) / 2)}, {2, 100 - h}, {7, 100 - h}};
    for (const Case& c : cases) {
        g->setVerticalAlignment(c.alignment);
        EXPECT_DOUBLE_EQ(g->verticalAlignmentOffset(), c.offset) << "alignment " << c.alignment;
    }
    // Insets shrink the rect the offset is measured in.
    g->setTextInsetVertical(10);
    g->setVerticalAlignment(2);
    // An inset of 10 at the top and at the bottom leaves 100 - 20 = 80.
    EXPECT_DOUBLE_EQ(g->verticalAlignmentOffset(), 80 - h);
}

TEST_F(PathGraphicTest, TextRectFollowsInsetsAndNeverTurnsInsideOut)
{
    auto g = addGraphic();
    struct Case {
        double horizontal, vertical;
        platform::Rect rect;
    };
    // An inset counts on both sides: 10 gives a width of 100 - 20 = 80, and -10 widens the rect to
    // 120. Insets of 60 and 70 would give negative sizes, so the rect collapses to zero size at
    // the centre, (50, 50).
    const Case cases[] = {
        {0, 0, {0, 0, 100, 100}},
        {10, 5, {10, 5, 80, 90}},
        {-10, -5, {-10, -5, 120, 110}},
        {60, 70, {50, 50, 0, 0}},
    };
    for (const Case& c : cases) {
        g->setTextInsetHorizontal(c.horizontal);
        g->setTextInsetVertical(c.vertical);
        EXPECT_EQ(g->textRect(), c.rect) << c.horizontal << " " << c.vertical;
    }
    // No room wraps every character onto its own line rather than none.
    g->setText(QStringLiteral("abc"));
    // The insets of the last case are still set, so the layout width is 0 and "abc" takes three
    // lines.
    EXPECT_EQ(g->textLayout().lineFragments().size(), 3u);
}

TEST_F(PathGraphicTest, ConversionOutlinesAreInGroupSpaceAndEmptyForNoText)
{
    auto g = addGraphic();
    EXPECT_FALSE(g->textBezierPathForConversion().has_value());
    g->setText(QStringLiteral("H"));
    g->setHorizontalAlignment(0);
    const auto atOrigin = g->textBezierPathForConversion();
    ASSERT_TRUE(atOrigin.has_value());
    ASSERT_FALSE(atOrigin->isEmpty());
    // The anchor places the graphic in its group. The outline must move by the same amounts, as it
    // is given in the group's coordinates.
    g->setAnchorX(30);
    g->setAnchorY(-20);
    const auto moved = g->textBezierPathForConversion();
    ASSERT_TRUE(moved.has_value());
    const platform::Rect a = atOrigin->bounds();
    const platform::Rect b = moved->bounds();
    EXPECT_NEAR(b.origin.x - a.origin.x, 30, 1e-9);
    EXPECT_NEAR(b.origin.y - a.origin.y, -20, 1e-9);
    // Top alignment: the glyphs hang from the top of the shape rect.
    EXPECT_LE(a.maxY(), 100);
    // The y axis points up on the unflipped canvas, so the top of the 100 high shape is at y = 100
    // and a small "H" ends just below it.
    EXPECT_GT(a.maxY(), 80);
    // Bottom alignment moves them down by the vertical offset.
    g->setAnchorX(0);
    // Back at the first anchor, so the comparison below sees nothing but the change of alignment.
    g->setAnchorY(0);
    g->setVerticalAlignment(2);
    const auto bottom = g->textBezierPathForConversion();
    ASSERT_TRUE(bottom.has_value());
    // Moving down lowers y, so the old origin minus the new one gives the positive offset.
    EXPECT_NEAR(a.origin.y - bottom->bounds().origin.y, g->verticalAlignmentOffset(), 1e-6);
}

// The outline of "T" at 100 points, compared with the glyph of the same font
// file read by fontTools and scaled by size / units per em.
TEST_F(PathGraphicTest, GlyphOutlineOfTMatchesTheFontFile)
{
    DL_REQUIRE_PROGRAM("fc-match");
    QByteArray file;
    // Asks for the very face the default font resolved to, so that both sides of the comparison
    // read the same outlines.
    const QString face = QStringLiteral(":postscriptname=") + DLFont::defaultFont()->nsFont().facePostScriptName();
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{file}"), face},
                                      &file),
              0);
    const QString python = QStringLiteral("/usr/bin/python3");
    DL_REQUIRE_TOOL(QFile::exists(python) &&
                        testsupport::runProgram(python, {QStringLiteral("-c"), QStringLiteral("import fontTools")}) == 0,
                    "/usr/bin/python3 with fontTools");
    const QString script = QStringLiteral(R"(
import json, sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
font = TTFont(sys.argv[1])
glyphs = font.getGlyphSet()
name = font.getBestCmap()[ord('T')]
pen = RecordingPen()
glyphs[name].draw(pen)
points = []
for op, args in pen.value:
    for p in args:
        points.append([p[0], p[1]])
print(json.dumps({"unitsPerEm": font['head'].unitsPerEm, "points": points}))
)");
    QByteArray out;
    ASSERT_EQ(testsupport::runProgram(python, {QStringLiteral("-c"), script, QString::fromUtf8(file)}, &out), 0);
    const QJsonObject reference = QJsonDocument::fromJson(out).object();
    // Font units to points: with 1000 units per em the scale is 0.1, and a font coordinate of 700
    // lies at 70.
    const double scale = 100.0 / reference.value(QStringLiteral("unitsPerEm")).toDouble();
    const QJsonArray expected = reference.value(QStringLiteral("points")).toArray();
    // With no reference points the loop at the end would check nothing and still pass.
    ASSERT_FALSE(expected.isEmpty());

    auto g = addGraphic();
    // Wide enough to keep the 100 point letter on one line; the height of 200 returns in the
    // origin below.
    g->setWidth(400);
    g->setHeight(200);
    g->setFontSize(100);
    g->setHorizontalAlignment(0);
    g->setText(QStringLiteral("T"));
    const auto outline = g->textBezierPathForConversion();
    ASSERT_TRUE(outline.has_value());
    // The glyph origin: the left edge of the text rect on the first baseline.
    const platform::TextLayout layout = g->textLayout();
    ASSERT_FALSE(layout.lineFragments().empty());
    // The layout measures the baseline down from the top while the outline's y points up, hence
    // 200 minus the baseline. A baseline of 95 puts the origin at y = 105. Top alignment adds no
    // offset.
    const Point origin{0, 200 - layout.lineFragments().front().baseline};

    std::vector<Point> actual;
    for (int i = 0; i < outline->elementCount(); ++i) {
        const platform::PathElement& e = outline->element(i);
        // Points stored by an element: two controls and an end for a curve, none for a close, one
        // for a move or a line.
        const int count = e.type == platform::PathElementType::CurveTo ? 3
                        : e.type == platform::PathElementType::ClosePath ? 0
                                                                           : 1;
        for (int k = 0; k < count; ++k)
            actual.push_back({e.points[k].x - origin.x, e.points[k].y - origin.y});
    }
    // Every point of the font's outline is on ours, in order (ours may add
    // the closing moves and lines of its path form).
    size_t next = 0;
    for (const auto& value : expected) {
        const QJsonArray p = value.toArray();
        const Point want{p.at(0).toDouble() * scale, p.at(1).toDouble() * scale};
        bool found = false;
        // The search resumes behind the last match and skips extra points, which enforces the
        // order. A font point that is not found uses up the rest, so the points after it fail too.
        for (; next < actual.size() && !found; ++next)
            found = std::fabs(actual[next].x - want.x) <= 0.01 && std::fabs(actual[next].y - want.y) <= 0.01;
        EXPECT_TRUE(found) << "font point (" << want.x << ", " << want.y << ") not on the outline";
    }
}
