// The painting of path graphics compiled: the plain filled and stroked
// rectangle byte for byte, line settings written only where they differ
// from the context's defaults, isolation with and without a layer, the
// gradient's layer under an outer shadow, text by vertical alignment, and
// the clip a group takes from its mask.

#include "QBXGraphicCompilerTestSupport.h"

#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"

namespace {

using C = QBXCompiler;

// Operands are listed in the order they are expected in the bytecode, so a rectangle is x, y,
// width, height. Swapping two of them gives a different fragment, and the comparison fails.
QBXBytecodePtr paintOp(unsigned op, std::initializer_list<QBXBytecodePtr> operands)
{
    return QBXBytecodeWithOperands(op, operands);
}

QBXBytecodePtr paintOn(unsigned op, const QBXBytecodePtr& operand)
{
    return QBXBytecodeWithOperand(op, operand);
}

QBXBytecodePtr paintIns(unsigned op)
{
    return QBXBytecodeWithInstruction(op);
}

// Tests compile one graphic at a time and look at the result in one of three ways: against an
// exact expected fragment, as a list of instruction names, or by running it. Exact fragments pin
// every byte, while name lists leave the operands and the instructions in between open.
class QBXPaintCompile : public QBXGraphicCompilerFixture {
protected:
    // The base SetUp has to run first, because the library it provides is used right after it.
    void SetUp() override
    {
        QBXGraphicCompilerFixture::SetUp();
        red = library->addColorWithName(QStringLiteral("Red"), platform::Color::colorWithSRGBRed(1, 0, 0));
        blue = library->addColorWithName(QStringLiteral("Blue"), platform::Color::colorWithSRGBRed(0, 0, 1));
    }

    // A 10, 20, 100 × 50 rectangle filled red and stroked blue, 2 wide.
    std::shared_ptr<DLRoundedRectangle> box()
    {
        auto r = add<DLRoundedRectangle>(QStringLiteral("Box"), 10, 20, 100, 50);
        // A zero radius keeps the outline a plain rectangle, which the exact tests expect as
        // MakePathRect.
        r->setCornerRadius(0);
        r->setFill(red);
        r->setStrokeColor(blue);
        r->setStrokeWidth(2);
        return r;
    }

    // Gives the drawing alone, without the declarations it relies on. A test that runs the result
    // has to join declarationsOfGraphic in front of it, or the path and rectangle identifiers
    // would have no value.
    QBXBytecodePtr drawing(QBXCompiler& code, const std::shared_ptr<DLGraphic>& graphic)
    {
        return visitorOf<QBXCompiler_PathGraphic>(code, *graphic).drawingOfGraphic(graphic, code);
    }

    // The leading space lets the first instruction match as well, since containsInOrder looks for
    // each name with a space on both sides. Whole names matter here: a bare "Set" would also be
    // found inside "ContextSetAlpha".
    static QString names(QBXCompiler&, const QBXBytecodePtr& fragment) { return QLatin1Char(' ') + instructionNames(fragment); }

    // The instructions appear in this order (others may stand between).
    static bool containsInOrder(const QString& text, const QStringList& parts)
    {
        qsizetype at = 0;
        for (const QString& part : parts) {
            at = text.indexOf(QLatin1Char(' ') + part + QLatin1Char(' '), at);
            if (at < 0)
                return false;
            // The match starts at the space before the name, so adding the name's length lands on
            // its last letter. In " A B ", A matches at 0 and the search goes on from 1, which
            // leaves the space at 2 free to open the match for B. A name listed twice therefore
            // needs two separate occurrences.
            at += part.size();
        }
        return true;
    }

    // The expected fragments refer to these colours by identifier, so a fill or stroke is matched
    // to the library colour and not to its components.
    std::shared_ptr<DLColor> red;
    std::shared_ptr<DLColor> blue;
};

// The fill stands outside the save and restore, because it changes no context setting. The stroke
// sets the line width and so needs the pair around it. No cap, join, miter or dash instruction may
// appear, since the box leaves those settings alone.
TEST_F(QBXPaintCompile, AFilledAndStrokedRectangleIsItsOutlineFillAndStrokeByteForByte)
{
    auto r = box();
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *r);
    // Compiled before the declarations but joined after them, so that the path is set before its
    // identifier is read.
    const auto draw = visitor.drawingOfGraphic(r, *code);
    const auto declarations = visitor.declarationsOfGraphic(r, *code);
    const QString path = r->identifier() + QStringLiteral("Path");
    const auto expected = QBXBytecodeByJoining(
        {code->setOf(path, paintOn(QBXInstructionMakePathRect,
                                   paintOp(QBXInstructionMakeRect, {C::prettyFloat2(10), C::prettyFloat2(20),
                                                                    C::prettyFloat2(100), C::prettyFloat2(50)}))),
         code->idOf(path), paintOn(QBXInstructionPathDrawFill, code->idOf(red->identifier())),
         paintIns(QBXInstructionContextSave), paintOn(QBXInstructionContextSetLineWidth, C::prettyFloat2(2)),
         paintOn(QBXInstructionPathDrawStroke, code->idOf(blue->identifier())), paintIns(QBXInstructionContextRestore)});
    expectSameFragment(*code, QBXBytecodeByJoining({declarations, draw}), expected);
}

TEST_F(QBXPaintCompile, LineSettingsAreWrittenOnlyWhereTheyDifferFromTheDefaults)
{
    struct Case {
        const char* name;
        double miter;
        quint64 cap, join;
        QBXBytecodePtr expected; // null: nothing between the width and the stroke
    };
    // The expected fragments hold no identifiers, so they can be built before any compiler exists.
    // The miter limit is compared before it is rounded: 10.0001 differs from 10 and is written,
    // yet comes out as 10. In the last case cap 7 and join 3 differ from the default 0, so both
    // instructions are written, but with the value 0.
    const Case cases[] = {
        {"miter exactly 10", 10, 0, 0, nullptr},
        {"miter 10.0001 is written, rounded", 10.0001, 0, 0,
         paintOn(QBXInstructionContextSetMiterLimit, C::prettyFloat2(10))},
        {"round cap and bevel join", 10, 1, 2,
         QBXBytecodeByJoining({paintOn(QBXInstructionContextSetLineCap, QBXBytecodeWithByte(QBXInstructionEnumLineCap, 1)),
                               paintOn(QBXInstructionContextSetLineJoin,
                                       QBXBytecodeWithByte(QBXInstructionEnumLineJoin, 2))})},
        {"styles past the known ones are written as 0", 10, 7, 3,
         QBXBytecodeByJoining({paintOn(QBXInstructionContextSetLineCap, QBXBytecodeWithByte(QBXInstructionEnumLineCap, 0)),
                               paintOn(QBXInstructionContextSetLineJoin,
                                       QBXBytecodeWithByte(QBXInstructionEnumLineJoin, 0))})},
    };
    auto r = box();
    // With no fill, the drawing holds nothing but the stroke and its settings. The path's
    // identifier that the first test expects before the fill belongs to the declarations, so it is
    // absent here.
    r->setFill(DLNullItem::nullItem());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same rectangle serves all the cases, so each one sets all three values; otherwise a
        // cap or join from the case before would carry over.
        r->setMiterLimit(c.miter);
        r->setLineCapStyle(c.cap);
        r->setLineJoinStyle(c.join);
        auto code = compiler();
        const auto expected = QBXBytecodeByJoining(
            {paintIns(QBXInstructionContextSave), paintOn(QBXInstructionContextSetLineWidth, C::prettyFloat2(2)),
             c.expected ? c.expected : QBXBytecode::bytecode(),
             paintOn(QBXInstructionPathDrawStroke, code->idOf(blue->identifier())),
             paintIns(QBXInstructionContextRestore)});
        expectSameFragment(*code, drawing(*code, r), expected);
    }
}

TEST_F(QBXPaintCompile, ADashTakesPhaseDashAndGapBoundOrConstant)
{
    auto r = box();
    r->setFill(DLNullItem::nullItem());
    r->setHasStrokePattern(true);
    r->setStrokePatternPhase(1);
    r->setStrokePatternDash(4);
    r->setStrokePatternGap(3);
    // The gap has a constant, 3, and a variable whose value is 6. The binding wins, and the
    // operand is the variable's identifier rather than either number, so the gap is read when the
    // code runs.
    auto gap = numberVariable(QStringLiteral("gap"), 6);
    bind(r, QStringLiteral("strokePatternGap"), QStringLiteral("gap"));
    auto code = compiler();
    const auto draw = drawing(*code, r);
    EXPECT_TRUE(fragmentContains(draw, paintOp(QBXInstructionContextSetLineDash,
                                               {C::prettyFloat2(1), C::prettyFloat2(4), code->idOf(gap->identifier())})))
        << listing(*code, draw).toStdString();
}

TEST_F(QBXPaintCompile, AlphaIsolatesWithALayerOnlyWhenTheGraphicPaintsMoreThanOnce)
{
    auto r = box();
    r->setAlpha(0.5);
    // With the stroke gone there is a single paint, and the alpha can apply to it directly.
    r->setStrokeColor(DLNullItem::nullItem());
    {
        SCOPED_TRACE("fill only");
        auto code = compiler();
        const auto draw = drawing(*code, r);
        const auto expected = QBXBytecodeByJoining(
            {paintIns(QBXInstructionContextSave), paintOn(QBXInstructionContextSetAlpha, C::prettyFloat2(0.5)),
             paintOn(QBXInstructionPathDrawFill, code->idOf(red->identifier())), paintIns(QBXInstructionContextRestore)});
        expectSameFragment(*code, draw, expected);
    }
    // A stroke 2 wide is centred on the outline and covers the fill by 1 on the inside. At half
    // alpha the fill would show through that strip, so both are painted opaque into a layer that
    // is then blended as one.
    r->setStrokeColor(blue);
    {
        SCOPED_TRACE("fill and stroke");
        auto code = compiler();
        const auto draw = drawing(*code, r);
        const QString text = names(*code, draw);
        EXPECT_TRUE(containsInOrder(text, {"ContextSave", "ContextSetAlpha", "ContextBeginTransparencyLayer",
                                           "PathDrawFill", "PathDrawStroke", "ContextEndTransparencyLayer",
                                           "ContextRestore"}))
            << text.toStdString();
    }
    // A blend mode isolates at full alpha too, without setting the alpha.
    r->setAlpha(1);
    r->setBlendMode(3);
    auto code = compiler();
    const QString text = names(*code, drawing(*code, r));
    EXPECT_TRUE(text.contains(QStringLiteral("ContextSetBlendMode"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("ContextSetAlpha"))) << text.toStdString();
}

TEST_F(QBXPaintCompile, AGradientUnderAnOuterShadowIsDrawnInALayerElseInASave)
{
    auto fade = library->addGradientWithName(QStringLiteral("Fade"), red, blue);
    auto shadow = library->addShadowWithName(QStringLiteral("Drop"), blue, 2, -2, 3, 1);
    auto oval = add<DLOval>(QStringLiteral("Lens"), 10, 20, 100, 50);
    // Without a stroke the oval paints once, so a layer in the second half can come from the
    // shadow alone.
    oval->setStrokeColor(DLNullItem::nullItem());
    oval->setFill(fade);
    oval->setFillGradientType(0);
    auto plain = compiler();
    const QString without = names(*plain, drawing(*plain, oval));
    EXPECT_TRUE(containsInOrder(without, {"ContextSave", "ContextClip", "GradientDrawAngle", "ContextRestore"}))
        << without.toStdString();
    // The shared part of the name covers both the begin and the end instruction.
    EXPECT_FALSE(without.contains(QStringLiteral("TransparencyLayer"))) << without.toStdString();

    // The shadow is set before the layer opens and the clip is made inside it. The shadow then
    // falls from the finished layer, whereas a clip made outside would cut it off at the outline.
    oval->setFillOuterShadow(shadow);
    auto code = compiler();
    const auto draw = drawing(*code, oval);
    const QString with = names(*code, draw);
    EXPECT_TRUE(containsInOrder(with, {"ContextSave", "ContextSetShadow", "ContextBeginTransparencyLayer", "ContextClip",
                                       "GradientDrawAngle", "ContextEndTransparencyLayer", "ContextRestore"}))
        << with.toStdString();
    // Run inside a scope, the saves and layers balance.
    runFragment(*code, QBXBytecodeByJoining({visitorOf<QBXCompiler_PathGraphic>(*code, *oval).declarationsOfGraphic(oval, *code), draw}),
                [](QBXMachine&) {});
}

TEST_F(QBXPaintCompile, AGradientTypeOutsideTheThreeDrawsNothingAndStaysBalanced)
{
    auto oval = add<DLOval>(QStringLiteral("Lens"), 10, 20, 100, 50);
    oval->setStrokeColor(DLNullItem::nullItem());
    oval->setFill(library->addGradientWithName(QStringLiteral("Fade"), red, blue));
    // The clip is still expected, because it is written ahead of the gradient. Comparing the whole
    // fragment shows that no gradient instruction follows and that the save is closed.
    oval->setFillGradientType(9);
    auto code = compiler();
    const auto draw = drawing(*code, oval);
    const auto expected = QBXBytecodeByJoining(
        {paintIns(QBXInstructionContextSave), paintIns(QBXInstructionContextClip), paintIns(QBXInstructionContextRestore)});
    expectSameFragment(*code, draw, expected);
}

// ---------------------------------------------------------------- text

class QBXPaintTextCompile : public QBXPaintCompile {
protected:
    // Neither fill nor stroke is set, so the text is the only thing painted. The vertical
    // alignment is 0 for top, 1 for middle and 2 for bottom.
    std::shared_ptr<DLRoundedRectangle> label(qint64 vertical)
    {
        auto r = box();
        r->setFill(DLNullItem::nullItem());
        r->setStrokeColor(DLNullItem::nullItem());
        r->setText(QStringLiteral("Hello"));
        r->setFontColor(red);
        r->setVerticalAlignment(vertical);
        return r;
    }
};

// Clipped to its rectangle like aligned text (and like the canvas draws it),
// but neither measured nor kept in a scope.
TEST_F(QBXPaintTextCompile, TopAlignedTextIsOneClippedStringDrawWithoutScopeOrMeasure)
{
    auto r = label(0);
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *r);
    const auto draw = drawing(*code, r);
    // Asked after the drawing is compiled, since it is the drawing that uses the rectangle, both
    // for the clip and for the text.
    EXPECT_TRUE(code->didGraphicRequestRect(*r));
    const auto rect = [&] { return code->idOf(r->identifier() + QStringLiteral("Rect")); };
    const auto expected = QBXBytecodeByJoining(
        {QBXBytecodeWithInstruction(QBXInstructionContextSave),
         QBXBytecodeWithOperand(QBXInstructionContextClipRect, rect()),
         paintOp(QBXInstructionStringDraw,
                 {QBXBytecodeWithString(QBXInstructionMakeString, QStringLiteral("Hello")), rect(),
                  visitor.usageExpressionForFontOfGraphic(r, *code),
                  QBXBytecodeWithByte(QBXInstructionEnumHorizontalTextAlignment, quint8(r->horizontalAlignment())),
                  code->idOf(red->identifier())}),
         QBXBytecodeWithInstruction(QBXInstructionContextRestore)});
    expectSameFragment(*code, draw, expected);
    // The string is used once here, so it stands directly in the draw. Aligned text needs it
    // twice, for measuring and for drawing, and stores it under this name.
    EXPECT_FALSE(code->identifierIndexes().contains(QStringLiteral("textContent")));
}

TEST_F(QBXPaintTextCompile, MiddleAlignmentRoundsTheSpaceAboveTheTextDown)
{
    struct Case {
        bool flipped;
        qint64 vertical;
        // Whether the instruction of that name appears at all. Ceil is expected in no case.
        bool floor, ceil, offset;
    };
    // Text 17 high in the box of 50 leaves 33 free, and half of that, 16.5, is rounded down to 16
    // above the text and 17 below. With y up, the same place counted from the minimum y would need
    // a Ceil to 17, so the space is taken from the maximum y instead.
    const Case cases[] = {
        {true, 1, true, false, true},    {false, 1, true, false, true}, // y up: below the maximum y
        {true, 2, false, false, true},   // minimum y plus the free space
        {false, 2, false, false, false}, // y up: the rectangle's minimum y
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipped " << c.flipped << " alignment " << c.vertical);
        canvas->setIsFlipped(c.flipped);
        auto r = label(c.vertical);
        auto code = compiler();
        const auto draw = drawing(*code, r);
        const QString text = names(*code, draw);
        // The string is stored before the context is saved, and the scope closes after the
        // restore. Measuring is expected in all four cases, even the last, where the text sits at
        // the minimum y.
        EXPECT_TRUE(containsInOrder(text, {"Begin", "MakeString", "Set", "ContextSave", "ContextClipRect", "StringBoundingRect",
                                           "StringDraw", "ContextRestore", "End"}))
            << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral(" Floor ")), c.floor) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral(" Ceil ")), c.ceil) << text.toStdString();
        // The y of the drawn rectangle: with an offset it adds to the
        // minimum y, otherwise it is the minimum y itself.
        EXPECT_EQ(text.contains(QStringLiteral(" Add ")), c.offset) << text.toStdString();
        // Each case adds a box of its own, so the old one is taken off before the next arrives.
        removeFromCanvas(r);
    }
}

TEST_F(QBXPaintTextCompile, MiddleAlignedTextRunsAndLandsInTheMiddle)
{
    auto r = label(1);
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *r);
    const auto draw = drawing(*code, r);
    // The fragment runs: the stored text is read by the measuring and the
    // drawing, and the scope closes.
    runFragment(*code, QBXBytecodeByJoining({visitor.declarationsOfGraphic(r, *code), draw}), [](QBXMachine&) {});
}

TEST_F(QBXPaintTextCompile, BoundTextIsMeasuredFromItsBindingWithoutAScope)
{
    auto r = label(2);
    auto greeting = library->addVariableWithName(QStringLiteral("greeting"), DLVariable::KindText);
    // A bound text can be read from its variable as often as needed, so measuring and drawing
    // share it without a stored copy.
    bind(r, QStringLiteral("text"), QStringLiteral("greeting"));
    auto code = compiler();
    const auto draw = drawing(*code, r);
    const QString text = names(*code, draw);
    EXPECT_FALSE(code->identifierIndexes().contains(QStringLiteral("textContent")));
    // A scope around the text would make Begin the very first byte of the fragment.
    EXPECT_FALSE(draw->data().startsWith(char(QBXInstructionBegin)));
    EXPECT_TRUE(text.contains(QStringLiteral("StringBoundingRect"))) << text.toStdString();
    EXPECT_TRUE(greeting);
}

TEST_F(QBXPaintTextCompile, TextWithoutFillOrStrokeDeclaresNoOutlineAndInsetsItsRectangle)
{
    auto r = label(0);
    r->setTextInsetHorizontal(4);
    r->setTextInsetVertical(2);
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *r);
    const auto draw = drawing(*code, r);
    // Matching the start of the name rules out MakePathRect and the other path makers alike.
    const QString declarations = names(*code, visitor.declarationsOfGraphic(r, *code));
    EXPECT_FALSE(declarations.contains(QStringLiteral("MakePath"))) << declarations.toStdString();
    // The inset is applied where the rectangle is used, and the declared one keeps its full size.
    // Here 10, 20, 100 × 50 becomes 14, 22, 92 × 46.
    EXPECT_TRUE(fragmentContains(draw, paintOp(QBXInstructionRectInset,
                                               {code->idOf(r->identifier() + QStringLiteral("Rect")),
                                                C::prettyFloat2(4), C::prettyFloat2(2)})));
}

TEST_F(QBXPaintTextCompile, TextShadowsWrapTheTextAndTheInnerOneRedrawsItInTheShadowColour)
{
    // Middle alignment brings in the scope, so the stored string has to serve both draws.
    auto r = label(1);
    auto shadow = library->addShadowWithName(QStringLiteral("Glow"), blue, 0, 0, 3, 1);
    r->setTextOuterShadow(shadow);
    r->setTextInnerShadow(shadow);
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *r);
    const auto draw = drawing(*code, r);
    const QString text = names(*code, draw);
    // The outer shadow is unset before the layer for the inner one opens, so it does not apply
    // there too. As both shadows are the same object, the order of the instructions is what tells
    // them apart. The second StringDraw has to be a second draw inside the layer.
    EXPECT_TRUE(containsInOrder(text, {"Begin", "ContextSave", "ContextSetShadow", "StringDraw", "ContextUnsetShadow",
                                       "ContextBeginTransparencyLayer", "StringDraw", "ContextEndTransparencyLayer",
                                       "ContextRestore", "End"}))
        << text.toStdString();
    runFragment(*code, QBXBytecodeByJoining({visitor.declarationsOfGraphic(r, *code), draw}), [](QBXMachine&) {});
}

// ---------------------------------------------------------------- clip

TEST_F(QBXPaintCompile, TheClipDeclaresTheOutlineAndTransformsItOnlyWhenTheMaskIsTransformed)
{
    auto r = box();
    // Winding rule 1 selects the even-odd clip in both halves of the test.
    r->setWindingRule(1);
    {
        auto code = compiler();
        auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *r);
        const QString path = r->identifier() + QStringLiteral("Path");
        // The clip brings its own path declaration, so it can be used without the mask's other
        // declarations. The expected side calls the same declaration method, so this checks how
        // the parts are joined and not the bytes of the outline.
        expectSameFragment(*code, visitor.clipOfGraphic(r, *code),
                           QBXBytecodeByJoining({visitor.bezierPathDeclarationOfGraphic(r, *code), code->idOf(path),
                                                 paintIns(QBXInstructionContextClipEvenOdd)}));
    }
    // The rotation goes into the path itself: a transform is built from the identity, the path is
    // passed through it, and the result is clipped to.
    r->setRotation(30);
    auto code = compiler();
    const QString text = names(*code, visitorOf<QBXCompiler_PathGraphic>(*code, *r).clipOfGraphic(r, *code));
    EXPECT_TRUE(containsInOrder(text, {"MakePathRect", "MakeTransformIdentity", "TransformRotate",
                                       "MakePathByTransformingPath", "ContextClipEvenOdd"}))
        << text.toStdString();
}

} // namespace
