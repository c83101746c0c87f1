// The path style: defaults of a new graphic, the re-anchoring of image fills,
// undo coalescing, limits, and the predicates renderers and inspectors ask.

#include "PathGraphicTestSupport.h"

#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/Color.h"

#include <cmath>
#include <limits>

// Checks path graphics by setting a style through setters or key-value coding and reading back
// what was stored, derived or undone. The tests share the fixture's canvas, library and document,
// and the graphics they make with addGraphic start 100 units high. Image re-anchoring runs inside
// the setters for fill, pattern type and height, so canvas flip, canvas size and earlier style
// values must be in place before the call under test. Undo tests call endEvent to close one group
// of changes before the next begins. ClippingGroup publishes its clip as a property and serves the
// test in which a graphic becomes the clip of its group.
DL_DEFINE_CLASS(ClippingGroup, [](auto& c) { c.property("clip", &ClippingGroup::clip); })

namespace {

using platform::Point;

// Only the presence of this shadow matters to the transparency test that uses it; its offsets and
// radius enter no expected value.
std::shared_ptr<DLShadow> addShadow(DLLibrary& library)
{
    return library.addShadowWithName(QStringLiteral("Shadow"), library.blackColor(), 1, -1, 2, 1);
}

} // namespace

TEST_F(PathGraphicTest, NewGraphicHasTheDefaultStyleAndText)
{
    auto g = addGraphic();
    EXPECT_EQ(g->fill(), library->grayColor());
    EXPECT_EQ(g->strokeColor(), library->nullItem());
    // The stroke width is already 1 here, so it is the null item as stroke colour, not a zero
    // width, that means "no stroke".
    EXPECT_FALSE(g->hasStroke());
    EXPECT_TRUE(g->hasFill());
    EXPECT_EQ(g->strokeWidth(), 1);
    EXPECT_FALSE(g->hasStrokePattern());
    EXPECT_EQ(g->strokePatternDash(), 2);
    EXPECT_EQ(g->strokePatternGap(), 2);
    EXPECT_EQ(g->strokePatternPhase(), 0);
    EXPECT_EQ(g->lineCapStyle(), 0u);
    EXPECT_EQ(g->lineJoinStyle(), 0u);
    EXPECT_EQ(g->miterLimit(), 10);
    EXPECT_EQ(g->windingRule(), 0u);
    EXPECT_EQ(g->fillGradientAngle(), -90);
    EXPECT_EQ(g->fillGradientType(), 0);
    EXPECT_EQ(g->fillGradientStartCenter(), Point(5, 5));
    EXPECT_EQ(g->fillGradientStartRadius(), 10);
    EXPECT_EQ(g->fillGradientEndCenter(), Point(-5, -5));
    EXPECT_EQ(g->fillGradientEndRadius(), 30);
    EXPECT_EQ(g->fillPatternType(), 1);
    EXPECT_EQ(g->fillPatternOffset(), Point(0, 0));
    // A missing shadow is held as a null item, not as an empty pointer. Both halves are checked
    // because code may call isNull() without testing the pointer first.
    for (const auto& shadow : {g->fillOuterShadow(), g->fillInnerShadow(), g->strokeShadow(), g->textOuterShadow(),
                               g->textInnerShadow()})
        EXPECT_TRUE(shadow && shadow->isNull());
    EXPECT_EQ(g->text(), QString());
    EXPECT_FALSE(g->hasTextContent());
    EXPECT_EQ(g->font(), DLFont::defaultFont());
    EXPECT_EQ(g->font()->fontName(), QStringLiteral("HelveticaNeue"));
    EXPECT_EQ(g->fontSize(), 12);
    EXPECT_EQ(g->fontColor(), library->blackColor());
    EXPECT_EQ(g->horizontalAlignment(), 2u);
    EXPECT_EQ(g->verticalAlignment(), 0);
    EXPECT_EQ(g->textInsetHorizontal(), 0);
    EXPECT_EQ(g->textInsetVertical(), 0);
    EXPECT_EQ(g->defaultName(), QStringLiteral("Path Graphic"));
    // Gradient centres are stored relative to the middle of the shape: (5, 5) in a 100 by 100
    // graphic lies at 50 + 5 = 55 on both axes.
    EXPECT_EQ(g->fillGradientStartCenterInShape(), Point(55, 55));
    EXPECT_FALSE(g->isGradientBasedOnPathBounds());
    // The border counts only while a stroke is painted. With the null item as stroke colour it is
    // 0 despite the width of 1; once a colour is set it equals the stroke width.
    EXPECT_EQ(g->alignmentBorderWidth(), 0);
    g->setStrokeColor(library->blackColor());
    g->setStrokeWidth(3);
    EXPECT_EQ(g->alignmentBorderWidth(), 3);
}

TEST_F(PathGraphicTest, NonImageFillsResetThePatternOffsetImageFillsKeepItOnAnOrdinaryCanvas)
{
    auto image = library->addImageWithName(QStringLiteral("Picture"));
    auto gradient = library->addGradientWithName(QStringLiteral("G"), library->blackColor(), library->grayColor());
    for (bool flipped : {false, true}) {
        canvas->setIsFlipped(flipped);
        auto g = addGraphic();
        // The entries are wrapped in ItemPtr because a braced list in a range-for needs one common
        // element type.
        for (const DLPathGraphic::ItemPtr& fill :
             {DLPathGraphic::ItemPtr(library->blackColor()), DLPathGraphic::ItemPtr(gradient),
              DLPathGraphic::ItemPtr(library->nullItem())}) {
            // The offset is set again for each fill, since the previous fill has just reset it to
            // (0, 0) and a second reset would otherwise prove nothing.
            g->setFillPatternOffset({7, 9});
            g->setFill(fill);
            EXPECT_EQ(g->fillPatternOffset(), Point(0, 0)) << "flipped " << flipped << " " << fill->name().toStdString();
        }
    }
    // The loop leaves the canvas flipped. Without this line, replacing the default grey by an
    // image would re-anchor the offset instead of keeping (7, 9).
    canvas->setIsFlipped(false);
    auto g = addGraphic();
    g->setFillPatternOffset({7, 9});
    g->setFill(image);
    EXPECT_EQ(g->fillPatternOffset(), Point(7, 9));
    EXPECT_TRUE(g->isFillPattern());
    EXPECT_TRUE(g->isFillImage());
    EXPECT_EQ(g->displayFillPatternOffsetY(), 9);
}

TEST_F(PathGraphicTest, ImageFillsKeepTheirTopEdgeOnAFlippedCanvas)
{
    canvas->setIsFlipped(true);
    // The canvas height of 300 enters only the pattern type 2 case below; types 0 and 1 are
    // measured against the shape's height of 100.
    canvas->setSize({400, 300});
    auto tall = library->addImageWithName(QStringLiteral("Tall"));
    auto small = library->addImageWithName(QStringLiteral("Small"));
    const double hTall = tall->size().height;
    const double hSmall = small->size().height;

    // Image replaced by image: the offset moves by the height difference.
    auto g = addGraphic();
    g->setFill(tall);
    g->setFillPatternOffset({4, 20});
    g->setFill(small);
    // The top edge lies at offset plus image height and must not move: 20 + hTall equals the new
    // offset + hSmall. With heights of 50 and 30, for example, the offset would go from 20 to 40,
    // keeping the edge at 70. The horizontal offset plays no part and stays 4.
    EXPECT_EQ(g->fillPatternOffset(), Point(4, 20 + hTall - hSmall));

    // A colour replaced by an image: its top edge goes to the shape's top.
    struct Case {
        qint64 patternType;
        double expectedY;
        double expectedDisplayY;
    };
    // For types 0 and 1 the image's top meets the shape's top at 100, which is shown as 0. For
    // type 2 it meets the canvas top at 300, and the shown value is the stored offset with its
    // sign turned.
    const Case cases[] = {{1, 100 - hSmall, 0}, {0, 100 - hSmall, 0}, {2, 300 - hSmall, -(300 - hSmall)}};
    for (const Case& c : cases) {
        auto h = addGraphic();
        // The type is chosen before the image because the fill setter anchors by the type in force
        // at that moment. Changing it afterwards would shift the offset a second time on this
        // flipped canvas.
        h->setFillPatternType(c.patternType);
        // Starting from a colour makes the next call anchor the image afresh; from another image
        // it would only apply the height difference.
        h->setFill(library->grayColor());
        h->setFill(small);
        EXPECT_EQ(h->fillPatternOffsetY(), c.expectedY) << "pattern type " << c.patternType;
        EXPECT_EQ(h->displayFillPatternOffsetY(), c.expectedDisplayY) << "pattern type " << c.patternType;
        // The display value written back gives the same offset.
        h->setDisplayFillPatternOffsetY(h->displayFillPatternOffsetY() + 5);
        EXPECT_EQ(h->displayFillPatternOffsetY(), c.expectedDisplayY + 5) << "pattern type " << c.patternType;
    }
}

TEST_F(PathGraphicTest, UndoingAFillChangeRestoresFillAndOffset)
{
    auto image = library->addImageWithName(QStringLiteral("Picture"));
    auto g = addGraphic();
    g->setFill(image);
    g->setFillPatternOffset({3, 4});
    // Closes the set-up as its own undo group, so that the single undo below takes back the change
    // to black and not the image fill as well.
    endEvent();
    g->setFill(library->blackColor());
    endEvent();
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Fill"));
    document->undoManager().undo();
    EXPECT_EQ(g->fill(), image);
    // The offset change of the re-anchoring was made without undo: it stays.
    EXPECT_EQ(g->fillPatternOffset(), Point(0, 0));
}

TEST_F(PathGraphicTest, PatternTypeAndHeightChangesMoveTheOffsetOnAFlippedCanvasOnly)
{
    canvas->setSize({400, 300});
    auto image = library->addImageWithName(QStringLiteral("Picture"));
    for (bool flipped : {false, true}) {
        canvas->setIsFlipped(flipped);
        auto g = addGraphic();
        g->setFill(image);
        g->setFillPatternOffset({0, 10});
        // Type 2 measures from the canvas height and types 0 and 1 from the shape height, so
        // switching moves the offset by 300 - 100 = 200. On the flipped canvas it goes 10, 210,
        // back to 10, and stays 10 between types 0 and 1.
        const double shift = flipped ? 300 - 100 : 0;
        g->setFillPatternType(2);
        EXPECT_EQ(g->fillPatternOffsetY(), 10 + shift) << "flipped " << flipped;
        g->setFillPatternType(0);
        EXPECT_EQ(g->fillPatternOffsetY(), 10) << "flipped " << flipped;
        g->setFillPatternType(1);
        EXPECT_EQ(g->fillPatternOffsetY(), 10) << "flipped " << flipped;

        // Height: type 1 follows on a flipped canvas; type 2 stays.
        g->setHeight(130);
        // Growing from 100 to 130 moves the shape's top by 30, so the flipped offset goes from 10
        // to 40.
        EXPECT_EQ(g->fillPatternOffsetY(), flipped ? 40 : 10) << "flipped " << flipped;
        g->setFillPatternType(2);
        // Read after the switch to type 2, because that switch itself moves the offset on a
        // flipped canvas; only the effect of the height change is being compared.
        const double before = g->fillPatternOffsetY();
        g->setHeight(100);
        EXPECT_EQ(g->fillPatternOffsetY(), before) << "flipped " << flipped;
    }
}

TEST_F(PathGraphicTest, HeightUndoGoesBackThroughThePathSetter)
{
    canvas->setIsFlipped(true);
    auto g = addGraphic();
    g->setFill(library->addImageWithName(QStringLiteral("Picture")));
    g->setFillPatternOffset({0, 10});
    endEvent();
    // Through key-value coding, as inspectors and bindings write.
    g->setValueForKey(platform::Value(150.0), QStringLiteral("height"));
    endEvent();
    EXPECT_EQ(g->height(), 150);
    // The pattern type is the default 1, which follows the shape's top: 10 + (150 - 100) = 60.
    // Undoing must apply the same rule in reverse, 60 + (100 - 150) = 10, which fails if the
    // height is restored without the offset adjustment.
    EXPECT_EQ(g->fillPatternOffsetY(), 60);
    document->undoManager().undo();
    EXPECT_EQ(g->height(), 100);
    EXPECT_EQ(g->fillPatternOffsetY(), 10);
    // The offset follows the height the rectangle keeps, not the one asked for.
    g->setHeight(-50);
    // The height is read back because the rectangle may keep another value than -50. Using the
    // requested value would give 10 - 50 - 100 = -140.
    EXPECT_EQ(g->fillPatternOffsetY(), 10 + g->height() - 100);
}

TEST_F(PathGraphicTest, SettersWithAnIdentifierCoalesceWithinOneUndoGroup)
{
    auto g = addGraphic<CountingPathGraphic>();
    endEvent();
    struct Case {
        const char* name;
        std::function<void(double)> set;
        std::function<double()> get;
        int undoneChanges;  // setter calls the undo runs
        const char* actionName;
    };
    // Stroke width, font size and miter limit merge repeated changes in a group, so undo runs one
    // setter call. The gradient angle does not merge, and undo runs all three. The values 4, 5 and
    // 6 differ from the four defaults and lie above the font size minimum of 3, so no limit
    // interferes.
    const Case cases[] = {
        {"stroke width", [&](double v) { g->setStrokeWidth(v); }, [&] { return g->strokeWidth(); }, 1,
         "Change Stroke Width"},
        {"gradient angle", [&](double v) { g->setFillGradientAngle(v); }, [&] { return g->fillGradientAngle(); }, 3,
         "Change Fill Gradient Angle"},
        {"font size", [&](double v) { g->setFontSize(v); }, [&] { return g->fontSize(); }, 1, "Change Font Size"},
        {"miter limit", [&](double v) { g->setMiterLimit(v); }, [&] { return g->miterLimit(); }, 1,
         "Change Miter Limit"},
    };
    for (const Case& c : cases) {
        const double before = c.get();
        c.set(4);
        c.set(5);
        c.set(6);
        endEvent();
        EXPECT_EQ(document->undoManager().undoActionName(), QString::fromLatin1(c.actionName)) << c.name;
        // Cleared just before the undo, so the three calls above are not counted along with those
        // the undo makes.
        g->changes = 0;
        document->undoManager().undo();
        EXPECT_EQ(c.get(), before) << c.name;
        EXPECT_EQ(g->changes, c.undoneChanges) << c.name;
    }
}

TEST_F(PathGraphicTest, LimitedPropertiesStoreTheirLimitedValueMiterLimitAsGiven)
{
    auto g = addGraphic();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* key;
        double value;
        double stored;
    };
    // Negative widths, dashes, gaps and radii become 0, and a font size of 1 is raised to 3. A
    // phase may be negative but not infinite. The miter limit is stored even when unusable, and
    // the angle is not wrapped: 1000 stays 1000.
    const Case cases[] = {
        {"strokeWidth", -3, 0},          {"strokePatternDash", -1, 0},     {"strokePatternGap", -2, 0},
        {"strokePatternPhase", inf, 0},  {"strokePatternPhase", -inf, 0},  {"strokePatternPhase", -4, -4},
        {"fillGradientStartRadius", -5, 0}, {"fillGradientEndRadius", -5, 0}, {"fontSize", 1, 3},
        {"miterLimit", -3, -3},          {"fillGradientAngle", 1000, 1000},
    };
    for (const Case& c : cases) {
        g->setValueForKey(platform::Value(c.value), QString::fromLatin1(c.key));
        EXPECT_EQ(g->valueForKey(QString::fromLatin1(c.key)).toDouble(), c.stored) << c.key << " " << c.value;
    }
    // NaN is tested apart from the table because it compares unequal to itself, so EXPECT_EQ would
    // fail even when it was stored correctly.
    g->setMiterLimit(nan);
    EXPECT_TRUE(std::isnan(g->miterLimit()));
}

TEST_F(PathGraphicTest, PathsUseAUsableMiterLimitAndOnlyTheChangedLineSettings)
{
    auto g = addGraphic();
    // A path whose settings differ from every default: only the winding rule
    // is written for a graphic at its defaults.
    auto prepared = [] {
        platform::BezierPath path;
        path.setMiterLimit(3);
        path.setLineCapStyle(platform::LineCapStyle::Round);
        path.setLineJoinStyle(platform::LineJoinStyle::Bevel);
        path.setWindingRule(platform::WindingRule::EvenOdd);
        return path;
    };
    platform::BezierPath path = prepared();
    g->applyLineSettingsToBezierPath(path);
    EXPECT_EQ(path.miterLimit(), 3);
    EXPECT_EQ(path.lineCapStyle(), platform::LineCapStyle::Round);
    EXPECT_EQ(path.lineJoinStyle(), platform::LineJoinStyle::Bevel);
    // The graphic's rule is 0, yet it replaces the path's even-odd rule, unlike the cap, join and
    // miter limit, which a graphic at its defaults leaves alone.
    EXPECT_EQ(path.windingRule(), platform::WindingRule::NonZero);

    struct Case {
        double stored;
        double used;
    };
    // Limits below 1 are used as 1, and NaN as 10. The NaN case also shows that the stored value
    // decides whether the path is written: the path ends at 10 rather than its prepared 3,
    // although 10 is the default limit.
    const Case cases[] = {{-3, 1}, {0.5, 1}, {std::numeric_limits<double>::quiet_NaN(), 10}, {4, 4}};
    for (const Case& c : cases) {
        g->setMiterLimit(c.stored);
        EXPECT_EQ(g->effectiveMiterLimit(), c.used) << c.stored;
        platform::BezierPath p = prepared();
        g->applyLineSettingsToBezierPath(p);
        EXPECT_EQ(p.miterLimit(), c.used) << c.stored;
    }
    g->setLineCapStyle(2);
    g->setLineJoinStyle(1);
    g->setWindingRule(1);
    platform::BezierPath p;
    g->applyLineSettingsToBezierPath(p);
    EXPECT_EQ(p.lineCapStyle(), platform::LineCapStyle::Square);
    EXPECT_EQ(p.lineJoinStyle(), platform::LineJoinStyle::Round);
    EXPECT_EQ(p.windingRule(), platform::WindingRule::EvenOdd);
}

TEST_F(PathGraphicTest, TransparencyIsSimpleWithFewerThanTwoPaintingSteps)
{
    auto shadow = addShadow(*library);
    struct Case {
        const char* name;
        double alpha;
        bool fill, stroke, outerShadow, text;
        bool simple;
    };
    // At full opacity the answer is true whatever is painted. At half opacity, fill, stroke, outer
    // shadow and text each count as a step: fill alone gives one and is simple, fill with outer
    // shadow gives two and is not, and nothing at all gives zero and is simple.
    const Case cases[] = {
        {"opaque with everything", 1, true, true, true, true, true},
        {"half, fill alone", 0.5, true, false, false, false, true},
        {"half, fill and outer shadow", 0.5, true, false, true, false, false},
        {"half, fill and stroke", 0.5, true, true, false, false, false},
        {"half, text alone", 0.5, false, false, false, true, true},
        {"half, fill and text", 0.5, true, false, false, true, false},
        {"half, nothing", 0.5, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        auto g = addGraphic();
        g->setAlpha(c.alpha);
        g->setFill(c.fill ? DLPathGraphic::ItemPtr(library->grayColor()) : library->nullItem());
        g->setStrokeColor(c.stroke ? DLPathGraphic::ItemPtr(library->blackColor()) : library->nullItem());
        g->setFillOuterShadow(c.outerShadow ? DLPathGraphic::ItemPtr(shadow) : library->nullItem());
        // The remaining shadows are added only to the opaque case, to show that even they do not
        // change its answer; the half-opaque rows keep exactly the steps their table entry lists.
        if (c.alpha == 1) {
            g->setFillInnerShadow(shadow);
            g->setStrokeShadow(shadow);
            g->setTextOuterShadow(shadow);
        }
        g->setText(c.text ? QStringLiteral("A") : QString());
        EXPECT_EQ(g->hasSimpleTransparencyOrBlending(), c.simple) << c.name;
    }
}

TEST_F(PathGraphicTest, ShadowsNeedSomethingPaintedAndNoClip)
{
    auto g = addGraphic();
    EXPECT_TRUE(g->canHaveShadow());
    g->setFill(library->nullItem());
    EXPECT_FALSE(g->canHaveShadow());
    g->setText(QStringLiteral(" "));
    EXPECT_TRUE(g->hasTextContent()) << "a space is content";
    EXPECT_TRUE(g->canHaveShadow());
    // With neither fill nor stroke, only text is painted, so the bounds are shown during a change;
    // the grey fill below turns that off.
    EXPECT_TRUE(g->showBoundsWhenIsBeingModified());
    g->setFill(library->grayColor());
    EXPECT_FALSE(g->showBoundsWhenIsBeingModified());

    auto group = std::make_shared<ClippingGroup>();
    group->initWithCanvas(canvas);
    canvas->rootGroup()->addGraphic(group);
    auto clip = DLGraphic::graphicWithCanvas<DLPathGraphic>(canvas);
    group->addGraphic(clip);
    clip->setStrokeColor(library->blackColor());
    // The answer is true before the graphic becomes the clip, with its default fill and a stroke
    // in place, so the false below can come only from its role as clip. The border width drops
    // from 1 to 0 for the same reason.
    EXPECT_TRUE(clip->canHaveShadow());
    EXPECT_EQ(clip->alignmentBorderWidth(), 1);
    group->setClip(clip);
    EXPECT_TRUE(clip->isClipOfGroup());
    EXPECT_FALSE(clip->canHaveShadow());
    EXPECT_EQ(clip->alignmentBorderWidth(), 0);
    clip->setStrokeColor(library->nullItem());
    clip->setFill(library->nullItem());
    // Fill and stroke are both removed first, so being the clip is the only thing left that can
    // make this true.
    EXPECT_TRUE(clip->isClipOrHasFillOrStroke());
}

TEST_F(PathGraphicTest, GradientKindsAnswerOnlyForAGradientFill)
{
    auto gradient = library->addGradientWithName(QStringLiteral("G"), library->blackColor(), library->grayColor());
    auto g = addGraphic();
    // Type 5 matches none of the three kinds: each predicate answers false for it, while the
    // number is still stored as given.
    for (qint64 type : {0, 1, 2, 5}) {
        g->setFillGradientType(type);
        // Replaces the gradient left by the previous round, so the predicates are asked with the
        // type already set but a plain colour as fill; the type alone must not make one true.
        g->setFill(library->blackColor());
        EXPECT_TRUE(g->isFillColor());
        EXPECT_FALSE(g->hasAngleGradientAsFill() || g->hasRadialGradientAsFill() || g->hasTwoPointGradientAsFill())
            << "type " << type;
        g->setFill(gradient);
        EXPECT_TRUE(g->isFillGradient());
        EXPECT_EQ(g->hasAngleGradientAsFill(), type == 0);
        EXPECT_EQ(g->hasRadialGradientAsFill(), type == 1);
        EXPECT_EQ(g->hasTwoPointGradientAsFill(), type == 2);
        EXPECT_EQ(g->fillGradientType(), type) << "stored unchanged";
    }
}
