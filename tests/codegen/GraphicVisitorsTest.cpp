// The graphic and rectangular-graphic visitors: bound values as
// expressions, the transform into a graphic's space, anchors that follow a
// frame, the frame rectangle and its declaration, blend modes and markers.

#include "GraphicVisitorsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using GraphicVisitors = VisitorTest;

// Each row sets up one graphic, generates the opening and closing text of its transform and
// compares both in full, so a missing or extra line fails. Together the rows fix three rules: the
// save line is written even for the identity, each further line needs a value off its neutral one
// by more than a small tolerance, and the order is translate, rotate, scale.
TEST_F(GraphicVisitors, BeginTransformWritesOnlyWhatIsNotTheIdentity)
{
    struct Case {
        const char* what;
        double anchorX, anchorY, rotation, scaleX, scaleY;
        const char* expected;
    };
    // The 0.0005 and 0.002 rows bracket the tolerance. The 0.002 row also shows that the decision
    // is made on the raw number and not on its printed form: the translate line is written
    // although both of its arguments read 0.
    const Case cases[] = {
        {"at the origin: the save line and an empty line", 0, 0, 0, 1, 1, "DLSaveGState(context);\n\n"},
        {"an anchor off by 0.0005 counts as zero", 0.0005, 0, 0, 1, 1, "DLSaveGState(context);\n\n"},
        {"an anchor off by 0.002 translates", 0.002, 0, 0, 1, 1,
         "DLSaveGState(context);\nCGContextTranslateCTM(context, 0, 0);\n\n"},
        {"anchor, rotation and scale in this order", 10, 20.5, 30, 2, 1,
         "DLSaveGState(context);\nCGContextTranslateCTM(context, 10, 20.5);\n"
         "CGContextRotateCTM(context, 30 * M_PI/180);\nCGContextScaleCTM(context, 2, 1);\n\n"},
        {"a scale within 0.001 of 1 is none", 0, 0, 0.0009, 1.0009, 1, "DLSaveGState(context);\n\n"},
    };
    for (const Case& c : cases) {
        auto g = addRect(canvas, QStringLiteral("g"), c.anchorX, c.anchorY);
        g->setRotation(c.rotation);
        g->setScaleX(c.scaleX);
        g->setScaleY(c.scaleY);
        // The generator takes its frame tables at creation, so it is made after the rotation and
        // scales are set.
        auto code = make({g});
        auto& visitor = rectangularVisitor(*code, *g);
        EXPECT_TEXT(visitor.beginTransformOfGraphic(g, *code), QLatin1String(c.expected)) << c.what;
        // The closing text takes no graphic and is the same for each row. That fits because the
        // opening text saves the state even when nothing is transformed, so each restore has its
        // save.
        EXPECT_TEXT(visitor.endTransformInCode(*code), QStringLiteral("\nDLRestoreGState(context);\n")) << c.what;
        // The fixture's canvas is shared by all rows, so the graphic goes before the next row adds
        // its own.
        canvas->rootGroup()->removeGraphics({g});
    }
}

// A bound value is pasted into larger expressions, so its text must keep its value there. A sum
// gets parentheses, because x + 1 * M_PI/180 would convert only the 1; a product needs none.
// Adding zero, or something as small as 0.00000001, drops out and leaves the bare variable.
TEST_F(GraphicVisitors, BoundValuesAreTranslatedWithTheFewestParentheses)
{
    // The variable must exist before the rows bind to it, as names in an expression are
    // identifiers of this library.
    library->addVariableWithName(QStringLiteral("x"), DLVariable::KindNumber);
    struct Case {
        const char* expression;
        const char* expected;
        // Negation goes in front of the finished text. With x = 3, -(x + 1) gives -4, while -x + 1
        // would give -2; for a product, -x * 2 has the right value without parentheses.
        const char* flippedRotation;
    };
    const Case cases[] = {
        {"x + 0", "x", "-x"},
        {"x - 0.00000001", "x", "-x"},
        {"x + 1", "(x + 1)", "-(x + 1)"},
        {"x - 1", "(x - 1)", "-(x - 1)"},
        {"x * 2", "x * 2", "-x * 2"},
        // No variable to find the visitor by: the family's variable visitor translates it.
        {"2 + 3", "(2.0 + 3.0)", "-(2.0 + 3.0)"},
    };
    for (const Case& c : cases) {
        // The previous row left the canvas flipped, which would negate the rotation expected here.
        canvas->setIsFlipped(false);
        auto g = addRect(canvas, QStringLiteral("g"), 0, 0);
        bind(g, QStringLiteral("displayRotation"), QLatin1String(c.expression));
        auto code = make({g});
        auto& visitor = rectangularVisitor(*code, *g);
        // On an unflipped canvas the general lookup by property name and the rotation's own method
        // must give the same text; only the latter is asked again on the flipped canvas below.
        EXPECT_TEXT(visitor.usageExpressionForVariableProperty(QStringLiteral("displayRotation"), *g, *code),
                  QLatin1String(c.expected))
            << c.expression;
        EXPECT_TEXT(visitor.usageExpressionForRotationOfGraphic(g, *code), QLatin1String(c.expected)) << c.expression;
        EXPECT_TRUE(visitor.beginTransformOfGraphic(g, *code)
                        .contains(QStringLiteral("CGContextRotateCTM(context, %1 * M_PI/180);").arg(c.expected)))
            << c.expression;
        canvas->setIsFlipped(true);
        // A second generator is made for the flipped canvas, since the first was set up while y
        // pointed up.
        auto flipped = make({g});
        EXPECT_TEXT(visitor.usageExpressionForRotationOfGraphic(g, *flipped), QLatin1String(c.flippedRotation))
            << c.expression;
        canvas->rootGroup()->removeGraphics({g});
    }
    canvas->setIsFlipped(false);

    // Unbound values: numbers, the rotation negated on a flipped canvas.
    auto g = addRect(canvas, QStringLiteral("g"), 0, 0);
    // Scale y is left alone, so the "1" expected for it below is the value a new graphic starts
    // with.
    g->setRotation(45);
    g->setScaleX(1.5);
    g->setAlpha(0.25);
    auto code = make({g});
    auto& visitor = rectangularVisitor(*code, *g);
    EXPECT_TEXT(visitor.usageExpressionForRotationOfGraphic(g, *code), QStringLiteral("45"));
    EXPECT_TEXT(visitor.usageExpressionForScaleXOfGraphic(g, *code), QStringLiteral("1.5"));
    EXPECT_TEXT(visitor.usageExpressionForScaleYOfGraphic(g, *code), QStringLiteral("1"));
    EXPECT_TEXT(visitor.usageExpressionForAlphaOfGraphic(g, *code), QStringLiteral("0.25"));
    canvas->setIsFlipped(true);
    EXPECT_TEXT(visitor.usageExpressionForRotationOfGraphic(g, *make({g})), QStringLiteral("-45"));
}

// A rotated graphic follows its frame by its anchor alone, written as a distance from one edge of
// the frame. Here the box spans y from 0 to 80 and the anchor lies at 20, so the distance is 20
// from the minimum edge or 80 - 20 = 60 from the maximum edge. The margin springs and the flip of
// the canvas decide which edge is used.
TEST_F(GraphicVisitors, AnAnchorOnlyGraphicFollowsItsFrameByItsSprings)
{
    struct Case {
        const char* what;
        bool flipped;
        bool inPlainGroup;
        const char* expectedY;
    };
    // The graphic's anchor lies 20 below the frame's minimum y and 60 above
    // its maximum y; only its maximum y margin is flexible.
    const Case cases[] = {
        {"unflipped: alignment 1 keeps the distance to the minimum edge", false, false, "DLRectGetMinY(box) + 20"},
        {"flipped: alignment 0 keeps the distance to the maximum edge", true, false, "DLRectGetMaxY(box) - 60"},
        {"a plain group of fixed height: alignment 1", false, true, "DLRectGetMinY(box) + 20"},
        {"a plain group of fixed height, flipped: still 1", true, true, "DLRectGetMinY(box) + 20"},
    };
    for (const Case& c : cases) {
        // Each row gets a document of its own, and the local canvas hides the fixture's. Frames,
        // springs and flips of one row therefore cannot reach the next, and the generator below
        // must take the library of this document too.
        auto fresh = newDocument();
        auto canvas = fresh->allCanvases().front();
        // The graphics are placed with y up in each row; the flip follows only once the geometry
        // stands, so all rows start from the same layout.
        canvas->setIsFlipped(false);
        std::shared_ptr<DLGroup> parent;
        std::shared_ptr<DLGraphic> frame;
        if (c.inPlainGroup) {
            // A group with springs of its own in a frame places its children itself.
            addFrameAt(canvas, QStringLiteral("outer"), -50, -50, 400, 300);
            parent = addGroup(canvas, QStringLiteral("box"));
            // The child is 80 high to match the height of the frame in the other rows, which lets
            // the same distance of 20 hold for both kinds of parent.
            addRect(canvas, QStringLiteral("corner"), 0, 0, parent)->setHeight(80);
            parent->setFlexibleMinY(false);
            parent->setFlexibleMaxY(true);
            // The group itself is expected to be the graphic's frame, not the outer frame around
            // it; the check of frameOfGraphic below relies on this.
            frame = parent;
        } else {
            frame = addFrameAt(canvas, QStringLiteral("box"), 0, 0, 200, 80);
        }
        auto g = addRect(canvas, QStringLiteral("g"), 10, 20, parent);
        // The rotation is what lowers the frame compatibility to 1, the anchor-only case; an
        // unrotated rectangle has 2 and would follow the frame with its whole rectangle.
        g->setRotation(30);
        g->setFlexibleMinY(false);
        g->setFlexibleMaxY(true);
        g->setFlexibleMinX(false);
        g->setFlexibleMaxX(false);
        ASSERT_EQ(g->frameCompatibility(), 1) << c.what;
        if (c.inPlainGroup)
            static_cast<DLGroup&>(*frame).setFlexibleHeight(false);
        canvas->setIsFlipped(c.flipped);
        DLCode::Selection selection;
        // The selection takes in nested graphics and the frames themselves, not just the graphic
        // under test.
        for (const auto& any : canvas->rootGroup()->allNonHiddenGraphicsRecursive())
            selection.insert(any);
        auto code = std::make_shared<DLCodeProbe>();
        code->initWithCanvas(canvas, selection, fresh->library());
        ASSERT_EQ(code->frameOfGraphic(*g), frame) << c.what;
        auto& visitor = rectangularVisitor(*code, *g);
        const QString y = visitor.usageExpressionForAnchorYOfGraphic(g, *code);
        // A flipped canvas measures y downwards from the top: compare the form.
        if (c.flipped && !c.inPlainGroup)
            EXPECT_TRUE(y.startsWith(QStringLiteral("DLRectGetMaxY(box)"))) << c.what << ": " << y.toStdString();
        else
            EXPECT_TRUE(y.startsWith(QStringLiteral("DLRectGetMinY(box)"))) << c.what << ": " << y.toStdString();
        // The exact distance is compared only on the unflipped rows; the flipped ones are judged
        // by the edge their text starts with.
        if (!c.flipped)
            EXPECT_TEXT(y, QLatin1String(c.expectedY)) << c.what;
        // Neither x margin is flexible: alignment 0, the distance to the maximum edge.
        if (!c.inPlainGroup)
            EXPECT_TRUE(visitor.usageExpressionForAnchorXOfGraphic(g, *code).startsWith(QStringLiteral("DLRectGetMaxX(box)")))
                << c.what;
    }
}

// Three graphics in one frame separate two conditions. The turned rectangle and the turned group
// both have compatibility 1, yet only the group's rectangle is expressed by the frame; the plain
// rectangle, at 2, follows the frame as well.
TEST_F(GraphicVisitors, OnlyAGroupResizesAtAnchorOnlyCompatibility)
{
    auto frame = addFrameAt(canvas, QStringLiteral("box"), 0, 0, 200, 100);
    auto turned = addRect(canvas, QStringLiteral("turned"), 50, 20);
    turned->setRotation(30);
    auto group = addGroup(canvas, QStringLiteral("turnedGroup"));
    addRect(canvas, QStringLiteral("inside"), 60, 30, group);
    group->setRotation(30);
    auto plain = addRect(canvas, QStringLiteral("plain"), 100, 40);
    ASSERT_EQ(turned->frameCompatibility(), 1);
    ASSERT_EQ(group->frameCompatibility(), 1);
    ASSERT_EQ(plain->frameCompatibility(), 2);
    auto code = make({frame, turned, group, plain});
    // The visitor is looked up anew for each graphic, because a group and a rectangle need not
    // share one.
    const auto rect = [&](const std::shared_ptr<DLGraphic>& g) {
        return rectangularVisitor(*code, *g).frameRectOfGraphic(g, *code);
    };
    EXPECT_FALSE(rect(turned).contains(QStringLiteral("box"))) << rect(turned).toStdString();
    EXPECT_TRUE(rect(group).contains(QStringLiteral("DLRectGetMinX(box)"))) << rect(group).toStdString();
    EXPECT_TRUE(rect(plain).contains(QStringLiteral("DLRectGetMinX(box)"))) << rect(plain).toStdString();
}

// The frame rectangle has two forms. Until it is requested, usages get the DLRectMake text itself
// and the declaration is empty; after the request, usages get a name and the declaration defines
// it. The request is kept in the generator, so the order of the calls below matters.
TEST_F(GraphicVisitors, RectangleDeclarationUsageBlendModesAndMarkers)
{
    auto g = addRect(canvas, QStringLiteral("Badge"), 10, 20);
    auto code = make({g});
    auto& visitor = rectangularVisitor(*code, *g);
    // The suffix is joined to the graphic's name with a small first letter: Badge and Rect give
    // badgeRect.
    EXPECT_EQ(visitor.allIdentifierSuffixes(), QSet<QString>{QStringLiteral("Rect")});
    EXPECT_TEXT(visitor.frameRectOfGraphic(g, *code), QStringLiteral("DLRectMake(10, 20, 20, 10)"));
    // Not requested: used in place, nothing declared.
    EXPECT_TEXT(visitor.usageExpressionForFrameRectOfGraphic(g, *code), QStringLiteral("DLRectMake(10, 20, 20, 10)"));
    EXPECT_TEXT(visitor.declarationsOfGraphic(g, *code), QString());
    code->requestRectForGraphic(g);
    EXPECT_TEXT(visitor.usageExpressionForFrameRectOfGraphic(g, *code), QStringLiteral("badgeRect"));
    // One indent step puts four spaces before the declaration. The matching dedent keeps later
    // texts from this generator at the margin.
    code->indent();
    EXPECT_TEXT(visitor.declarationsOfGraphic(g, *code),
              QStringLiteral("    DLRect badgeRect = DLRectMake(10, 20, 20, 10);\n"));
    code->dedent();
    EXPECT_TRUE(code->registeredIdentifiers().contains(QStringLiteral("badgeRect")));

    struct Mode {
        qint64 mode;
        const char* name;
    };
    // The numbers are those of CGBlendMode, where 27 is the last. The values 28 and -1 lie just
    // outside on either side and must give the marker instead of a neighbouring name.
    for (const Mode& m : {Mode{0, "kCGBlendModeNormal"}, Mode{1, "kCGBlendModeMultiply"},
                          Mode{16, "kCGBlendModeClear"}, Mode{25, "kCGBlendModeXOR"},
                          Mode{27, "kCGBlendModePlusLighter"}, Mode{28, "!BlendModeCodeGenError!"},
                          Mode{-1, "!BlendModeCodeGenError!"}})
        EXPECT_TEXT(DLCodeProcedural_RectangularGraphic::blendModeName(m.mode), QLatin1String(m.name)) << m.mode;
    // The same generator is used after the change, so the blend mode is read from the graphic at
    // the time of the call.
    g->setBlendMode(27);
    EXPECT_TEXT(visitor.usageExpressionForBlendModeOfGraphic(g, *code), QStringLiteral("kCGBlendModePlusLighter"));

    // What a target must supply shows as a marker in the code.
    auto& graphic = proceduralVisitor<DLCodeProcedural_Graphic>();
    auto& rectangular = proceduralVisitor<DLCodeProcedural_RectangularGraphic>();
    EXPECT_TEXT(graphic.drawingOfGraphic(g, *code), QStringLiteral("!Drawing code for graphic not yet implemented!"));
    EXPECT_TEXT(graphic.declarationsOfGraphic(g, *code), QStringLiteral("!DrawingDeclarationsCodeGenError!"));
    EXPECT_TEXT(rectangular.declareAffineTransformForGraphic(g, *code), QStringLiteral("CODEGEN ERROR"));
    // The layer markers keep the line breaks of real code, an empty line after the opening and one
    // line break before the closing, so the layout around them stays the same.
    EXPECT_TEXT(rectangular.beginTransparencyLayerOfGraphic(g, *code), QStringLiteral("!CODEGEN ERROR!\n\n"));
    EXPECT_TEXT(rectangular.endTransparencyLayerOfGraphic(g, *code), QStringLiteral("\n!CODEGEN ERROR!\n"));
    EXPECT_TEXT(proceduralVisitor<DLCodeProcedural_Group>().prefixOfGroup(canvas->rootGroup(), *code),
              QStringLiteral("!GroupPrefixCodeGenError!"));
    EXPECT_TEXT(proceduralVisitor<DLCodeProcedural_Group>().suffixOfGroup(canvas->rootGroup(), *code),
              QStringLiteral("!GroupSuffixCodeGenError!"));
    EXPECT_TRUE(graphic.allIdentifierSuffixes().isEmpty());
}

// Each of the four arguments of the rectangle can come from a binding while the others stay
// numbers. The first graphic binds its size only: w + 0 shrinks to w, and w * 2 needs no
// parentheses.
TEST_F(GraphicVisitors, BoundPositionAndSizeReplaceTheirNumbers)
{
    library->addVariableWithName(QStringLiteral("w"), DLVariable::KindNumber);
    auto g = addRect(canvas, QStringLiteral("g"), 10, 20);
    bind(g, QStringLiteral("displayWidth"), QStringLiteral("w + 0"));
    bind(g, QStringLiteral("displayHeight"), QStringLiteral("w * 2"));
    auto code = make({g});
    auto& visitor = rectangularVisitor(*code, *g);
    EXPECT_TEXT(visitor.frameRectOfGraphic(g, *code), QStringLiteral("DLRectMake(10, 20, w, w * 2)"));

    // A rotated graphic takes its bound position; an untransformed one its bound anchor.
    auto turned = addRect(canvas, QStringLiteral("turned"), 10, 20);
    turned->setRotation(10);
    bind(turned, QStringLiteral("displayX"), QStringLiteral("w - 1"));
    auto still = addRect(canvas, QStringLiteral("still"), 10, 20);
    bind(still, QStringLiteral("displayAnchorY"), QStringLiteral("w + 5"));
    code = make({g, turned, still});
    // Only the first argument is compared for the rotated graphic; the rest of its rectangle is
    // left open here.
    EXPECT_TRUE(visitor.frameRectOfGraphic(turned, *code).startsWith(QStringLiteral("DLRectMake((w - 1), ")));
    EXPECT_TEXT(visitor.frameRectOfGraphic(still, *code), QStringLiteral("DLRectMake(10, (w + 5), 20, 10)"));
}

} // namespace
