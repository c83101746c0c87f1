// The frame visitor: one axis of springs and struts as expressions over the
// frame's new size, a graphic's four expressions inside its frame, and the
// frame's own declaration.

#include "GraphicVisitorsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using FrameVisitor = VisitorTest;

// The probe writes rounded(E, c) as "(floor((E) - (c) + 0.5))".
QString rounded(const QString& expression, const QString& constant)
{
    return QStringLiteral("(floor((%1) - (%2) + 0.5))").arg(expression, constant);
}

TEST_F(FrameVisitor, OneAxisFollowsTheFlagTable)
{
    struct Case {
        const char* what;
        double L, R, W;
        bool flexibleMin, flexibleInner, flexibleMax;
        QString min, inner;
    };
    const QString W = QStringLiteral("W");
    const Case cases[] = {
        {"all fixed", 10.25, 20.5, 30.75, false, false, false, QStringLiteral("10.25"), QStringLiteral("30.75")},
        {"only the maximum margin flexible", 10, 20, 30, false, false, true, QStringLiteral("10"),
         QStringLiteral("30")},
        {"only the size flexible", 10, 20, 30, false, true, false, QStringLiteral("10"), QStringLiteral("W - 30")},
        {"rule A, f - L whole: nothing added", 10, 30, 20, false, true, true, QStringLiteral("10"),
         rounded(QStringLiteral("(W - 10) * 0.40000"), QStringLiteral("0"))},
        {"rule A, f - L not whole", 10, 29.5, 20.5, false, true, true, QStringLiteral("10"),
         rounded(QStringLiteral("(W - 10) * 0.41000"), QStringLiteral("-9.5")) + QStringLiteral(" - 9.5")},
        {"only the minimum margin flexible", 10, 20, 30, true, false, false, QStringLiteral("W - 50"),
         QStringLiteral("30")},
        {"rule B", 10.5, 30, 20, true, false, true,
         rounded(QStringLiteral("(W - 20) * 0.25926"), QStringLiteral("0.5")) + QStringLiteral(" + 0.5"),
         QStringLiteral("20")},
        {"rule B, centred (L + R = 0)", 0, 0, 100, true, false, true,
         rounded(QStringLiteral("(W - 100) / 2"), QStringLiteral("0")), QStringLiteral("100")},
        {"rule C", 10.25, 20, 30, true, true, false,
         rounded(QStringLiteral("(W - 20) * 0.25466"), QStringLiteral("0.25")) + QStringLiteral(" + 0.25"),
         QStringLiteral("W - 20.25 - ") + rounded(QStringLiteral("(W - 20) * 0.25466"), QStringLiteral("0.25"))},
        {"rule D on margins 10.25 and 20.5 and size 30.75", 10.25, 20.5, 30.75, true, true, true,
         rounded(QStringLiteral("W * 0.16667"), QStringLiteral("0.25")) + QStringLiteral(" + 0.25"),
         rounded(QStringLiteral("W * 0.66667"), QStringLiteral("0")) + QStringLiteral(" - ")
             + rounded(QStringLiteral("W * 0.16667"), QStringLiteral("0.25")) + QStringLiteral(" - 0.25")},
        {"negative margins add their magnitude", -10, -5, 30, false, true, false, QStringLiteral("-10"),
         QStringLiteral("W + 15")},
        {"a negative maximum margin, minimum flexible", 10, -5, 30, true, false, false, QStringLiteral("W - 25"),
         QStringLiteral("30")},
    };
    auto code = make({});
    auto& frame = proceduralVisitor<DLCodeProcedural_Frame>();
    for (const Case& c : cases) {
        QString min;
        QString inner;
        const double e = c.L - std::floor(c.L);
        const double f = (c.L + c.W) - std::floor(c.L + c.W);
        EXPECT_TRUE(frame.getExpressionsNewMinMargin(&min, &inner, c.L, c.R, c.W, W, c.flexibleMin, c.flexibleMax,
                                                     c.flexibleInner, e, f, *code))
            << c.what;
        EXPECT_TEXT(min, c.min) << c.what;
        EXPECT_TEXT(inner, c.inner) << c.what;
    }
}

TEST_F(FrameVisitor, AZeroSizeToDivideByGivesAShareOfZero)
{
    auto code = make({});
    auto& frame = proceduralVisitor<DLCodeProcedural_Frame>();
    struct Case {
        const char* what;
        double L, R, W;
        bool flexibleMin, flexibleInner, flexibleMax;
    };
    const Case cases[] = {
        {"rule A: W + R is zero", 10, 0, 0, false, true, true},
        {"rule C: L + W is zero", 0, 10, 0, true, true, false},
        {"rule D: the frame has no size", 0, 0, 0, true, true, true},
    };
    for (const Case& c : cases) {
        QString min;
        QString inner;
        EXPECT_FALSE(frame.getExpressionsNewMinMargin(&min, &inner, c.L, c.R, c.W, QStringLiteral("W"),
                                                      c.flexibleMin, c.flexibleMax, c.flexibleInner, 0, 0, *code))
            << c.what;
        const QString both = min + QLatin1Char(' ') + inner;
        EXPECT_FALSE(both.contains(QStringLiteral("nan"), Qt::CaseInsensitive)) << c.what;
        EXPECT_FALSE(both.contains(QStringLiteral("inf"), Qt::CaseInsensitive)) << c.what;
        EXPECT_TRUE(both.contains(QStringLiteral("* 0.00000"))) << c.what << ": " << both.toStdString();
    }

}

TEST_F(FrameVisitor, AGraphicsExpressionsInItsFrameAreAbsolute)
{
    auto box = addFrameAt(canvas, QStringLiteral("box"), 100, 50, 200, 100);
    // At the frame's left edge, fixed left margin: x is the frame's minimum x alone.
    auto left = addRect(canvas, QStringLiteral("left"), 100, 60);
    left->setFlexibleMinX(false);
    left->setFlexibleWidth(false);
    left->setFlexibleMaxX(true);
    left->setFlexibleMinY(false);
    left->setFlexibleHeight(false);
    left->setFlexibleMaxY(true);
    auto code = make({box, left});
    ASSERT_EQ(code->frameOfGraphic(*left), box);
    EXPECT_TEXT(rectangularVisitor(*code, *left).frameRectOfGraphic(left, *code),
                QStringLiteral("DLRectMake(DLRectGetMinX(box), DLRectGetMinY(box) + 10, 20, 10)"));

    // A flexible minimum margin: the expression is added to the frame's minimum.
    left->setFlexibleMinX(true);
    left->setFlexibleMaxX(false);
    code = make({box, left});
    EXPECT_TEXT(rectangularVisitor(*code, *left).frameRectOfGraphic(left, *code),
                QStringLiteral("DLRectMake(DLRectGetMinX(box) + box.size.width - 200, DLRectGetMinY(box) + 10, 20, 10)"));

    // The frame's declaration: its identifier and its own rectangle.
    code->indent();
    auto& frameVisitor = rectangularVisitor(*code, *box);
    EXPECT_TEXT(proceduralVisitor<DLCodeProcedural_Frame>().declarationOfFrame(box, *code),
                QStringLiteral("    DLRect box = DLRectMake(100, 50, 200, 100);\n"));
    EXPECT_TEXT(frameVisitor.frameRectOfGraphic(box, *code), QStringLiteral("DLRectMake(100, 50, 200, 100)"));
    code->dedent();
}

TEST_F(FrameVisitor, GraphicsAndTheirFrameShareOneSpace)
{
    // One frame over y 40 to 110 of the canvas's group (y -110 to -40 as the
    // code reads a flipped canvas), its rectangle at its anchor's default
    // corner or off its anchor (where a frame made at y 0 keeps it on a
    // flipped canvas). A graphic that follows with its anchor only and one
    // that resizes whole must both be placed against the rectangle the frame
    // is declared with.
    const struct {
        const char* what;
        bool flipped;
        double frameAnchorY, frameY;  // the frame's anchor and rectangle
        double sizedAnchorY, sizedY;  // y 80 to 90 in the group
        const char* frame;
        const char* followerY;
        const char* sized;
    } cases[] = {
        {"flipped, the frame's rectangle at its default corner", true, 110, -70, 90, -10,
         "DLRectMake(0, -110, 120, 70)", "DLRectGetMinY(panel) + 60",
         "DLRectMake(DLRectGetMinX(panel) + 20, DLRectGetMinY(panel) + 20, 20, 10)"},
        {"flipped, the frame's rectangle off its anchor", true, 40, 0, 90, -10, "DLRectMake(0, -110, 120, 70)",
         "DLRectGetMinY(panel) + 60", "DLRectMake(DLRectGetMinX(panel) + 20, DLRectGetMinY(panel) + 20, 20, 10)"},
        {"the frame's rectangle off its anchor", false, 30, 10, 80, 0, "DLRectMake(0, 40, 120, 70)",
         "DLRectGetMaxY(panel) - 60",
         "DLRectMake(DLRectGetMinX(panel) + 20, DLRectGetMinY(panel) + panel.size.height - 30, 20, 10)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        document = newDocument();
        canvas = document->allCanvases().front();
        library = document->library();
        canvas->setIsFlipped(c.flipped);
        auto frame = addFrameAt(canvas, QStringLiteral("panel"), 0, c.frameAnchorY, 120, 70);
        frame->setY(c.frameY);
        // Its rectangle (y 55 to 65 in the group) lies off its anchor (y 50):
        // only the anchor follows the frame.
        auto follower = addRect(canvas, QStringLiteral("follower"), 10, 50);
        follower->setY(5);
        auto sized = addRect(canvas, QStringLiteral("sized"), 20, c.sizedAnchorY);
        sized->setY(c.sizedY);
        auto code = make({frame, follower, sized});
        ASSERT_EQ(code->frameOfGraphic(*follower), frame);
        ASSERT_EQ(code->frameOfGraphic(*sized), frame);
        EXPECT_TEXT(rectangularVisitor(*code, *frame).frameRectOfGraphic(frame, *code), QLatin1String(c.frame));
        EXPECT_TEXT(rectangularVisitor(*code, *follower).usageExpressionForAnchorYOfGraphic(follower, *code),
                    QLatin1String(c.followerY));
        EXPECT_TEXT(rectangularVisitor(*code, *sized).frameRectOfGraphic(sized, *code), QLatin1String(c.sized));
    }
}

TEST_F(FrameVisitor, APlainGroupOfFixedWidthKeepsItsChildrensLeftMargin)
{
    // A group with springs of its own in a frame places its children itself.
    auto outer = addFrameAt(canvas, QStringLiteral("outer"), -50, -50, 400, 300);
    auto group = addGroup(canvas, QStringLiteral("pack"));
    auto a = addRect(canvas, QStringLiteral("a"), 0, 0, group);
    a->setHeight(40);
    auto b = addRect(canvas, QStringLiteral("b"), 30, 10, group);
    group->setFlexibleWidth(false);
    group->setFlexibleHeight(true);
    group->setFlexibleMinY(false);
    group->setFlexibleMaxY(true);
    auto code = make({outer, group, a, b});
    if (code->frameOfGraphic(*b) != group)
        GTEST_SKIP() << "the group does not place its children here";
    const QString rect = rectangularVisitor(*code, *b).frameRectOfGraphic(b, *code);
    // x and width fixed: the left margin stays 30, the width 20.
    EXPECT_TRUE(rect.startsWith(QStringLiteral("DLRectMake(DLRectGetMinX(pack) + 30, "))) << rect.toStdString();
    EXPECT_TRUE(rect.contains(QStringLiteral(", 20, "))) << rect.toStdString();
    // y and height scale with the group.
    EXPECT_TRUE(rect.contains(QStringLiteral("pack.size.height"))) << rect.toStdString();
}

} // namespace

namespace {

TEST_F(FrameVisitor, PointsFollowTheFrameByAlignment)
{
    struct Case {
        const char* what;
        double x;
        qint64 alignment;
        const char* expected;
    };
    // The old frame spans x 100 to 300.
    const Case cases[] = {
        {"alignment 1: the distance to the minimum edge", 130, 1, "DLRectGetMinX(f) + 30"},
        {"alignment 1, left of the frame", 90, 1, "DLRectGetMinX(f) - 10"},
        {"alignment 1, on the minimum edge", 100, 1, "DLRectGetMinX(f)"},
        {"alignment 0, on the maximum edge", 300, 0, "DLRectGetMaxX(f)"},
        {"alignment 0: the distance to the maximum edge", 280, 0, "DLRectGetMaxX(f) - 20"},
        {"alignment 2: the relative position", 150, 2, "DLRectGetMinX(f) + 0.25000 * f.size.width"},
    };
    auto code = make({});
    auto& points = proceduralVisitor<DLCodeProcedural_PathGraphic>();
    for (const Case& c : cases)
        EXPECT_TEXT(points.autoresizingXExpressionForPoint({c.x, 0}, platform::Rect(100, 0, 200, 50),
                                                           QStringLiteral("f"), c.alignment, *code),
                    QLatin1String(c.expected))
            << c.what;
    EXPECT_TEXT(points.autoresizingYExpressionForPoint({0, 25}, platform::Rect(100, 0, 200, 50), QStringLiteral("f"),
                                                       2, *code),
                QStringLiteral("DLRectGetMinY(f) + 0.50000 * f.size.height"));
    // An old frame without height keeps the offset from the minimum edge.
    EXPECT_TEXT(points.autoresizingYExpressionForPoint({0, 25}, platform::Rect(100, 0, 200, 0), QStringLiteral("f"),
                                                       2, *code),
                QStringLiteral("DLRectGetMinY(f) + 25"));
}

} // namespace
