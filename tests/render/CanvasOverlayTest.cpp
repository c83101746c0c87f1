// The canvas's editing overlay drawn into a bitmap (view = canvas + 30 in
// both directions, y up) and read back pixel by pixel.

#include "CanvasEditingTestSupport.h"

#include "model/providers/DLValueProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using platform::Bitmap;
using platform::Point;
using platform::Rect;

namespace {

constexpr int kOverlayWidth = 340;
constexpr int kOverlayHeight = 200;

// The alpha of the pixel holding the view point (x, y), y up.
int overlayAlphaAt(const Bitmap& bitmap, double x, double y)
{
    return int(bitmap.pixelPremultiplied(int(std::floor(x)), bitmap.height() - 1 - int(std::floor(y))) >> 24);
}

// The largest alpha over the view rectangle's pixels.
int overlayMaxAlpha(const Bitmap& bitmap, const Rect& viewRect)
{
    int best = 0;
    for (double y = viewRect.origin.y; y < viewRect.origin.y + viewRect.size.height; ++y)
        for (double x = viewRect.origin.x; x < viewRect.origin.x + viewRect.size.width; ++x)
            best = std::max(best, overlayAlphaAt(bitmap, x, y));
    return best;
}

} // namespace

class CanvasOverlay : public CanvasEditingTest {
protected:
    void SetUp() override
    {
        CanvasEditingTest::SetUp();
        view.scroll = {-30, -30};
    }
    Bitmap draw(const std::function<void()>& drawing)
    {
        return rendertest::drawn(kOverlayWidth, kOverlayHeight, 1, [&](platform::Context&) { drawing(); });
    }
};

TEST_F(CanvasOverlay, OutlinesAreClippedToACanvasThatIsNotSelected)
{
    document->setDrawOutlinesOnly(true);
    rectangle(Rect(200, 80, 80, 60)); // reaches 40 beyond the right edge
    const Rect beyondRight(272, 0, kOverlayWidth - 272, kOverlayHeight);
    const Bitmap clipped = draw([&] { canvas->drawShapeOutlinesWithTransformer(view); });
    EXPECT_GT(overlayMaxAlpha(clipped, Rect(230, 110, 40, 40)), 0);
    EXPECT_EQ(overlayMaxAlpha(clipped, beyondRight), 0);
    selectCanvas();
    const Bitmap whole = draw([&] { canvas->drawShapeOutlinesWithTransformer(view); });
    EXPECT_GT(overlayMaxAlpha(whole, beyondRight), 0);
}

TEST_F(CanvasOverlay, CapLinesFaintOutsideAndFullWhileTheirHandleIsHovered)
{
    canvas->setScissorsMode(1);
    canvas->setCapLeftPosition(50); // view x 80
    canvas->setCapRightPosition(200);
    // Above the canvas (view y 150…165) no scissors mark is drawn.
    const Rect aboveTheCanvas(80, 151, 1, 14);
    const Rect insideTheCanvas(80, 40, 1, 100);
    const Rect scissors(72, 8, 16, 15);

    const Bitmap idle = draw([&] { canvas->drawCapLines(view); });
    EXPECT_NEAR(overlayMaxAlpha(idle, aboveTheCanvas), 0.3 * 255, 3);
    EXPECT_EQ(overlayMaxAlpha(idle, insideTheCanvas), 0);
    // Half strength (where its strokes overlap they add up, as they would
    // on screen).
    EXPECT_GT(overlayMaxAlpha(idle, scissors), 0.45 * 255);
    EXPECT_LT(overlayMaxAlpha(idle, scissors), 0.8 * 255);

    canvas->setHoveredGizmo(DLMoveCapInsetGizmo::gizmoWithCanvas(canvas, true, 50));
    const Bitmap hovered = draw([&] { canvas->drawCapLines(view); });
    EXPECT_GE(overlayMaxAlpha(hovered, aboveTheCanvas), 254);
    // The hovered line runs solid across the canvas; the other one dashed.
    for (double y : {41.0, 60.0, 99.0, 133.0})
        EXPECT_GE(overlayAlphaAt(hovered, 80, y), 254) << y;
    int gaps = 0;
    for (double y = 40; y < 140; ++y)
        gaps += overlayAlphaAt(hovered, 230, y) == 0;
    EXPECT_GT(gaps, 10);
    EXPECT_GE(overlayMaxAlpha(hovered, scissors), 254);
}

TEST_F(CanvasOverlay, AGuideThroughTheOriginShowsTheOriginLabelOnBothSides)
{
    document->setShowCustomGuides(true);
    auto guide = canvas->addCustomLineMagnetWithLine(DLLine{{50, 0}, {50, 1}}); // view x 80
    view.hoveredTarget = guide;
    view.mouse = {80, 90};
    const Rect leftBelow(40, 77, 38, 12);
    const Rect rightBelow(83, 77, 38, 12);

    canvas->setOrigin({50, 0});
    const Bitmap through = draw([&] { canvas->drawCustomLineMagnetsWithTransformer(view); });
    EXPECT_GT(overlayMaxAlpha(through, leftBelow), 100);
    EXPECT_GT(overlayMaxAlpha(through, rightBelow), 100);
    // The distance labels sit above the mouse on either side.
    EXPECT_GT(overlayMaxAlpha(through, Rect(40, 91, 38, 12)), 100);
    EXPECT_GT(overlayMaxAlpha(through, Rect(83, 91, 38, 12)), 100);

    canvas->setOrigin({20, 0}); // the origin left of the guide: under the near label only
    const Bitmap left = draw([&] { canvas->drawCustomLineMagnetsWithTransformer(view); });
    EXPECT_GT(overlayMaxAlpha(left, leftBelow), 100);
    EXPECT_EQ(overlayMaxAlpha(left, rightBelow), 0);

    canvas->setOrigin({0, 0}); // at the canvas's edge: no origin label
    const Bitmap none = draw([&] { canvas->drawCustomLineMagnetsWithTransformer(view); });
    EXPECT_EQ(overlayMaxAlpha(none, leftBelow), 0);
    EXPECT_EQ(overlayMaxAlpha(none, rightBelow), 0);

    // Not hovered: a faint line and no labels.
    view.hoveredTarget = nullptr;
    const Bitmap faint = draw([&] { canvas->drawCustomLineMagnetsWithTransformer(view); });
    EXPECT_NEAR(overlayAlphaAt(faint, 80, 100), 0.3 * 255, 3);
    EXPECT_EQ(overlayMaxAlpha(faint, Rect(40, 91, 38, 12)), 0);

    // Missing the view bounds: nothing at all, labels neither.
    view.hoveredTarget = guide;
    view.bounds = Rect(100, 0, 200, 200);
    EXPECT_TRUE(rendertest::isClear(draw([&] { canvas->drawCustomLineMagnetsWithTransformer(view); })));
}

TEST_F(CanvasOverlay, UserGuidesShowOnlyOnASelectedCanvas)
{
    document->setShowCustomGuides(true);
    canvas->addCustomLineMagnetWithLine(DLLine{{50, 0}, {50, 1}});
    EXPECT_EQ(overlayAlphaAt(draw([&] { canvas->drawMagnetsWithTransformer(view); }), 80, 100), 0);
    selectCanvas();
    EXPECT_GT(overlayAlphaAt(draw([&] { canvas->drawMagnetsWithTransformer(view); }), 80, 100), 0);
}

TEST_F(CanvasOverlay, AComputedPointIsDrawnDashed)
{
    auto mark = pointVariable(QStringLiteral("mark"), {50, 40}); // view (80, 70): square 76.5…84.5
    auto computed = document->library()->addVariableWithName(QStringLiteral("computed"), DLVariable::KindExpression);
    KXError error;
    auto* expression = dynamic_cast<DLValueProviderExpression*>(computed->valueProvider().get());
    ASSERT_TRUE(expression);
    ASSERT_TRUE(expression->setExpression(QStringLiteral("mark"), {}, &error)) << error.message().toStdString();
    ASSERT_EQ(computed->type(), 9);
    auto text = document->library()->addVariableWithName(QStringLiteral("title"), DLVariable::KindText);

    // The square's bottom edge at view y 66.5, away from the cross's arm.
    auto bottomEdgeGaps = [&](const Bitmap& bitmap) {
        int gaps = 0;
        for (double x : {77.0, 78.0, 79.0, 81.0, 82.0, 83.0})
            gaps += overlayAlphaAt(bitmap, x, 66) < 128;
        return gaps;
    };
    const Bitmap solid = draw([&] { canvas->drawVariable(mark, view); });
    const Bitmap dashed = draw([&] { canvas->drawVariable(computed, view); });
    EXPECT_EQ(bottomEdgeGaps(solid), 0);
    EXPECT_GE(bottomEdgeGaps(dashed), 2);
    // The cross: arms of 6.5 and of 6 (up to 77 and 76.5: all or half of the pixel row).
    EXPECT_GE(overlayAlphaAt(solid, 80, 76.2), 250);
    EXPECT_LE(overlayAlphaAt(dashed, 80, 76.2), 140);
    // The name above.
    EXPECT_GT(overlayMaxAlpha(solid, Rect(60, 76, 40, 16)), 100);
    EXPECT_TRUE(rendertest::isClear(draw([&] { canvas->drawVariable(text, view); })));
}

TEST_F(CanvasOverlay, GuttersInTheUsersPositiveQuadrantAreEmphasised)
{
    canvas->setEnabledMagnets(4); // columns: gutters at x 100…120, view 130…150
    struct Case {
        bool flipped;
        Point origin;
        double aboveAlpha; // the gutter at canvas y 100
        double belowAlpha; // at canvas y 30
    };
    const Case cases[] = {
        {false, {0, 0}, 0.1, 0.1},
        {false, {0, 60}, 0.1, 0.03},
        {true, {0, 60}, 0.03, 0.1},
    };
    for (const Case& c : cases) {
        if (c.flipped != canvas->isFlipped())
            flip();
        canvas->setOrigin(c.origin);
        const Bitmap bitmap = draw([&] { canvas->drawLayoutMagnetWithTransformer(view); });
        EXPECT_NEAR(overlayAlphaAt(bitmap, 140, 130), c.aboveAlpha * 255, 1.5) << c.flipped;
        EXPECT_NEAR(overlayAlphaAt(bitmap, 140, 60), c.belowAlpha * 255, 1.5) << c.flipped;
        EXPECT_EQ(overlayAlphaAt(bitmap, 90, 60), 0) << c.flipped;
        // Nothing outside the canvas.
        EXPECT_EQ(overlayMaxAlpha(bitmap, Rect(0, 0, 29, kOverlayHeight)), 0);
    }
}
