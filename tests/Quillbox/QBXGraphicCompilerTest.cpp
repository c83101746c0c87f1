// The graphic visitors of the compiler: bound attributes, the frame
// rectangle with its declaration and use, anchors that follow a frame, the
// transform as a value and on the context, and the one-instruction outlines
// of ovals, arcs and rounded rectangles.

#include "QBXGraphicCompilerTestSupport.h"

#include "model/graphics/DLOval.h"
#include "model/library/DLNullItem.h"
#include "model/graphics/DLRoundedRectangle.h"

#include <numbers>

namespace {

using C = QBXCompiler;

// Operands are handed on in the order written, so the nesting of gfxOp calls in an expected value
// mirrors the operand order that the compiled fragment must have.
QBXBytecodePtr gfxOp(unsigned op, std::initializer_list<QBXBytecodePtr> operands)
{
    return QBXBytecodeWithOperands(op, operands);
}

QBXBytecodePtr gfxInstruction(unsigned op)
{
    return QBXBytecodeWithInstruction(op);
}

// Parts are joined in list order, and an empty bytecode among them adds nothing. The transform
// cases rely on that when no step is expected after ContextSave.
QBXBytecodePtr gfxJoin(std::initializer_list<QBXBytecodePtr> parts)
{
    return QBXBytecodeByJoining(std::vector<QBXBytecodePtr>(parts));
}

// Degrees to radians as the compiler writes it.
QBXBytecodePtr gfxRadians(const QBXBytecodePtr& degrees)
{
    // The degrees stay a separate operand of a multiplication, so a constant and a bound variable
    // take the same form. The factor is about 0.01745 and needs full precision, because two
    // decimals would turn it into 0.02.
    return gfxOp(QBXInstructionMul, {degrees, C::fullPrettyFloat(std::numbers::pi / 180)});
}

// Builds the expected fragment of a constant rectangle in the order x, y, width, height, with the
// number formatting that the other constant attributes here use.
QBXBytecodePtr gfxRect(const platform::Rect& r)
{
    return gfxOp(QBXInstructionMakeRect, {C::prettyFloat2(r.origin.x), C::prettyFloat2(r.origin.y),
                                          C::prettyFloat2(r.size.width), C::prettyFloat2(r.size.height)});
}

class QBXGraphicCompile : public QBXGraphicCompilerFixture {
protected:
    // Adds a new 40 by 20 rectangle at each call. Tests that call this in a loop take the shape
    // off the canvas at the end of a pass, so that the next one starts without it.
    std::shared_ptr<DLRectangle> box(double x = 0, double y = 0)
    {
        return add<DLRectangle>(QStringLiteral("Box"), x, y, 40, 20);
    }
};

// ---------------------------------------------------------------- bound attributes

TEST_F(QBXGraphicCompile, AVariablePlusOrMinusLiteralZeroCompilesAsTheVariable)
{
    // The value 0.5 is what the expected results below are worked out from, for example 0.5 +
    // 0.001 = 0.501 and 0.5 - 0.25 = 0.25.
    auto v = numberVariable(QStringLiteral("v"), 0.5);
    auto shape = box();
    struct Case {
        const char* expression;
        // True when the compiled fragment must differ from the bare variable reference, false when
        // it must be identical to it.
        bool keepsOperation;
        double value;
    };
    const Case cases[] = {
        {"v + 0", false, 0.5},
        {"v - 0", false, 0.5},
        {"v + 0.0", false, 0.5},
        {"v + 0.001", true, 0.501},
        {"v - 0.25", true, 0.25},
        {"0 + v", true, 0.5},  // only a literal second operand is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // The same shape is bound again on each pass, so the new expression has to take the place
        // of the last one. The compiler is created afterwards and sees the current binding.
        bind(shape, QStringLiteral("alpha"), QLatin1String(c.expression));
        auto code = compiler();
        auto& visitor = visitorOf<QBXCompiler_RectangularGraphic>(*code, *shape);
        const auto alpha = visitor.usageExpressionForAlphaOfGraphic(shape, *code);
        // A kept operation is checked loosely, as anything but the bare variable, because its
        // exact form is not the subject here. The value check below covers what it computes.
        if (c.keepsOperation)
            EXPECT_NE(alpha->data(), code->idOf(v->identifier())->data()) << listing(*code, alpha).toStdString();
        else
            expectSameFragment(*code, alpha, code->idOf(v->identifier()));
        // Checked for both kinds of case, so that dropping the zero is shown to leave the result
        // alone. The margin allows for floating point, since 0.5 + 0.001 need not equal 0.501
        // exactly.
        EXPECT_NEAR(numberLeftBy(*code, alpha), c.value, 1e-9);
    }
}

TEST_F(QBXGraphicCompile, UnboundAttributesAreTheirConstantsAndTheBlendModeIsAnEnum)
{
    auto shape = box();
    // Three decimals on purpose: the expected fragment further down is that of 0.46, so the third
    // decimal must not survive compilation.
    shape->setAlpha(0.456);
    shape->setScaleX(1.5);
    shape->setScaleY(0.25);
    shape->setBlendMode(3);
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_RectangularGraphic>(*code, *shape);
    expectSameFragment(*code, visitor.usageExpressionForAlphaOfGraphic(shape, *code), C::prettyFloat2(0.46));
    expectSameFragment(*code, visitor.usageExpressionForScaleXOfGraphic(shape, *code), C::prettyFloat2(1.5));
    expectSameFragment(*code, visitor.usageExpressionForScaleYOfGraphic(shape, *code), C::prettyFloat2(0.25));
    // The blend mode is expected as a byte carried by an enum instruction, not as a number
    // fragment like the alpha and the scales.
    expectSameFragment(*code, visitor.expressionForBlendModeOfGraphic(shape, *code),
                       QBXBytecodeWithByte(QBXInstructionEnumBlendMode, 3));
}

// Checks the four combinations of constant or bound rotation with a normal or flipped canvas. A
// constant is negated while compiling, so 30 becomes -30, while a variable needs a negation in the
// code because its value can change later.
TEST_F(QBXGraphicCompile, TheRotationIsNegatedOnAFlippedCanvas)
{
    auto turn = numberVariable(QStringLiteral("turn"), 12);
    auto shape = box();
    shape->setRotation(30);
    struct Case {
        const char* what;
        bool flipped;
        bool bound;
        // A function rather than a ready fragment, because the reference to the variable has to
        // come from the compiler made in that pass.
        std::function<QBXBytecodePtr(QBXCompiler&)> expected;
    };
    const Case cases[] = {
        {"constant", false, false, [](QBXCompiler&) { return C::prettyFloat2(30); }},
        {"constant, flipped", true, false, [](QBXCompiler&) { return C::prettyFloat2(-30); }},
        {"bound", false, true, [&](QBXCompiler& code) { return code.idOf(turn->identifier()); }},
        {"bound, flipped", true, true,
         [&](QBXCompiler& code) {
             return QBXBytecodeWithOperand(QBXInstructionUnaryMinus, code.idOf(turn->identifier()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas->setIsFlipped(c.flipped);
        // The shape is shared by all passes and the binding is never removed, so the constant
        // cases must stay ahead of the bound ones in the table. The added zero is dropped by the
        // compiler, which leaves the plain variable.
        if (c.bound)
            bind(shape, QStringLiteral("displayRotation"), QStringLiteral("turn + 0"));
        auto code = compiler();
        auto& visitor = visitorOf<QBXCompiler_RectangularGraphic>(*code, *shape);
        expectSameFragment(*code, visitor.usageExpressionForRotationOfGraphic(shape, *code), c.expected(*code));
    }
}

// ---------------------------------------------------------------- the transform

TEST_F(QBXGraphicCompile, TheContextTransformWritesOnlyTheStepsThatAreNotTheIdentity)
{
    struct Case {
        const char* what;
        bool flipped;
        std::function<void(const std::shared_ptr<DLRectangle>&)> set;
        // The steps after ContextSave.
        std::function<QBXBytecodePtr(QBXCompiler&, DLRectangle&)> steps;
    };
    // Expects nothing after ContextSave. The save itself is still written, so that the closing
    // ContextRestore has its counterpart.
    const auto none = [](QBXCompiler&, DLRectangle&) { return QBXBytecode::bytecode(); };
    const Case cases[] = {
        {"anchor at 0, nothing bound", false, [](const std::shared_ptr<DLRectangle>&) {}, none},
        {"0.0005 degrees and scale 1.0004 count as none", false,
         [](const std::shared_ptr<DLRectangle>& r) {
             // These values are off the identity by 0.0005 degrees and 0.0004 in scale. They must
             // be treated as no rotation and no scale, so the comparison in the compiler has to be
             // a tolerant one.
             r->setRotation(0.0005);
             r->setScaleX(1.0004);
             r->setScaleY(0.9996);
         },
         none},
        {"anchor moved", false,
         [](const std::shared_ptr<DLRectangle>& r) {
             r->setAnchorX(10);
             r->setAnchorY(20);
         },
         [](QBXCompiler&, DLRectangle&) {
             return gfxOp(QBXInstructionContextTranslate, {C::prettyFloat2(10), C::prettyFloat2(20)});
         }},
        {"30 degrees", false, [](const std::shared_ptr<DLRectangle>& r) { r->setRotation(30); },
         [](QBXCompiler&, DLRectangle&) {
             return gfxOp(QBXInstructionContextRotate, {gfxRadians(C::prettyFloat2(30))});
         }},
        {"30 degrees on a flipped canvas", true, [](const std::shared_ptr<DLRectangle>& r) { r->setRotation(30); },
         [](QBXCompiler&, DLRectangle& r) {
             // Flipping the canvas keeps the graphic in view, which moves its anchor.
             const platform::Point a = r.originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
             // The anchor is read from the model when the expectation is built, after the flip,
             // instead of being written as a literal. The rotation changes its sign as well, from
             // 30 to -30.
             return gfxJoin({gfxOp(QBXInstructionContextTranslate, {C::prettyFloat2(a.x), C::prettyFloat2(a.y)}),
                             gfxOp(QBXInstructionContextRotate, {gfxRadians(C::prettyFloat2(-30))})});
         }},
        {"scaled", false,
         [](const std::shared_ptr<DLRectangle>& r) {
             r->setScaleX(2);
             r->setScaleY(0.5);
         },
         [](QBXCompiler&, DLRectangle&) {
             return gfxOp(QBXInstructionContextScale, {C::prettyFloat2(2), C::prettyFloat2(0.5)});
         }},
        {"all three, translate first", false,
         [](const std::shared_ptr<DLRectangle>& r) {
             // Just one half of the anchor and one half of the scale are set. Both instructions
             // take two operands, so the untouched halves must still appear, as 0 for the y
             // translation and 1 for the x scale.
             r->setAnchorX(5);
             r->setRotation(90);
             r->setScaleY(3);
         },
         [](QBXCompiler&, DLRectangle&) {
             // The order matters because these steps do not commute: the origin moves to the
             // anchor first, and the rotation and scale then act around that point.
             return gfxJoin({gfxOp(QBXInstructionContextTranslate, {C::prettyFloat2(5), C::prettyFloat2(0)}),
                             gfxOp(QBXInstructionContextRotate, {gfxRadians(C::prettyFloat2(90))}),
                             gfxOp(QBXInstructionContextScale, {C::prettyFloat2(1), C::prettyFloat2(3)})});
         }},
        {"a bound rotation of 0 still rotates", false,
         [this](const std::shared_ptr<DLRectangle>& r) {
             // The variable lives in the library, which outlasts the shape, so it is created just
             // when no item of that identifier exists yet.
             if (!library->itemWithIdentifier(QStringLiteral("spin")))
                 numberVariable(QStringLiteral("spin"), 0);
             bind(r, QStringLiteral("displayRotation"), QStringLiteral("spin"));
         },
         [](QBXCompiler& code, DLRectangle&) {
             // The variable holds 0 now but may hold another value when the drawing runs, so a
             // bound rotation cannot be left out the way a constant 0 is.
             return gfxOp(QBXInstructionContextRotate, {gfxRadians(code.idOf(QStringLiteral("spin")))});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the flip a previous case may have left. The shape is then placed and set up on an
        // unflipped canvas, and the flip for this case follows, so the cases share one starting
        // point.
        canvas->setIsFlipped(false);
        auto shape = box();
        c.set(shape);
        canvas->setIsFlipped(c.flipped);
        auto code = compiler();
        auto& visitor = visitorOf<QBXCompiler_RectangularGraphic>(*code, *shape);
        // Built after the flip and after the compiler exists, since the steps may read the anchor
        // from the shape or ask the compiler for a variable reference.
        const auto expected = gfxJoin({gfxInstruction(QBXInstructionContextSave), c.steps(*code, *shape)});
        expectSameFragment(*code, visitor.beginTransformOfGraphic(shape, *code), expected);
        expectSameFragment(*code, visitor.endTransformInCode(*code), gfxInstruction(QBXInstructionContextRestore));
        removeFromCanvas(shape);
    }
}

// Compares by result instead of by instructions: the declaration is run and the matrix it leaves
// is held against the one the model computes for the same shape. The compiler may therefore choose
// its own way of building the value.
TEST_F(QBXGraphicCompile, TheTransformValueIsTheGraphicsOwnTransform)
{
    auto turn = numberVariable(QStringLiteral("turn"), 45);
    struct Case {
        const char* what;
        std::function<void(const std::shared_ptr<DLRectangle>&)> set;
    };
    const Case cases[] = {
        {"identity", [](const std::shared_ptr<DLRectangle>&) {}},
        {"translate, rotate and scale",
         [](const std::shared_ptr<DLRectangle>& r) {
             r->setAnchorX(10);
             r->setAnchorY(20);
             r->setRotation(30);
             r->setScaleX(2);
             r->setScaleY(0.5);
         }},
        {"bound rotation", [](const std::shared_ptr<DLRectangle>& r) {
             r->setAnchorX(7);
             bind(r, QStringLiteral("displayRotation"), QStringLiteral("turn + 0"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto shape = box();
        c.set(shape);
        auto code = compiler();
        auto& visitor = visitorOf<QBXCompiler_RectangularGraphic>(*code, *shape);
        const QString name = shape->identifier() + QStringLiteral("Transformation");
        auto fragment = visitor.declareAffineTransformForGraphic(shape, *code);
        // Setting the name to an empty value yields the bare store, so this requires the
        // declaration to end by storing its result under that name. It must come before the read
        // is appended, which changes the end of the fragment.
        ASSERT_TRUE(fragment->data().endsWith(code->setOf(name, QBXBytecode::bytecode())->data()));
        // The declaration ends in a store, so reading the variable back puts the transform on the
        // stack, where the check below looks for it.
        fragment->appendData(*code->idOf(name));
        const platform::AffineTransform expected = shape->groupFromShapeTransform();
        runFragment(*code, fragment, [&](QBXMachine& machine) {
            // Guards the access to the stack item that follows; an index below 0 would mean that
            // the run left nothing to look at.
            ASSERT_GE(machine.top(), 0);
            const QBXStackItem& top = machine.stackItem(machine.top());
            ASSERT_EQ(top.itemType, QBXStackItemTypeAffineTransform);
            const platform::AffineTransform t = top.transform();
            EXPECT_NEAR(t.a, expected.a, 1e-6);
            EXPECT_NEAR(t.b, expected.b, 1e-6);
            EXPECT_NEAR(t.c, expected.c, 1e-6);
            EXPECT_NEAR(t.d, expected.d, 1e-6);
            // The translation gets a wider margin than the matrix entries above, 0.01 against
            // 0.000001.
            EXPECT_NEAR(t.tx, expected.tx, 0.01);
            EXPECT_NEAR(t.ty, expected.ty, 0.01);
        });
        removeFromCanvas(shape);
    }
    EXPECT_TRUE(turn);
}

// ---------------------------------------------------------------- the frame rectangle

TEST_F(QBXGraphicCompile, TheRectangleIsInlineDeclaredOnRequestOrTheOneVariableItIsBoundTo)
{
    // The four ways a frame rectangle can be written are set up side by side: inline constants, a
    // declared variable on request, a direct reference to one rectangle variable, and a rectangle
    // with one bound component.
    auto area = library->addVariableWithName(QStringLiteral("area"), DLVariable::KindRectangle);
    area->setRectValue(platform::Rect(3, 4, 50, 60));
    auto w = numberVariable(QStringLiteral("w"), 70);
    auto plain = add<DLRectangle>(QStringLiteral("Plain"), 10, 20, 40, 30);
    auto requested = add<DLRectangle>(QStringLiteral("Asked"), 10, 20, 40, 30);
    auto connected = add<DLRectangle>(QStringLiteral("Tied"), 0, 0, 10, 10);
    connected->useVariable(area, QStringLiteral("displayFrame"));
    auto offset = add<DLRectangle>(QStringLiteral("Shifted"), 0, 0, 10, 10);
    offset->useVariable(area, QStringLiteral("displayFrame"));
    // Binding the width by itself, with 2 added, means the frame as a whole no longer equals the
    // variable, although its other parts still follow it.
    bind(offset, QStringLiteral("displayWidth"), QStringLiteral("area.width + 2"));
    auto widthBound = add<DLRectangle>(QStringLiteral("Wide"), 10, 20, 40, 30);
    bind(widthBound, QStringLiteral("displayWidth"), QStringLiteral("w + 0"));

    auto code = compiler();
    // A request is remembered by the compiler and changes what the usage expression returns for
    // that graphic, so it has to come before the expectations on it. The other shapes stay
    // unrequested at this point.
    code->requestRectForGraphic(requested);
    auto& visitor = visitorOf<QBXCompiler_RectangularGraphic>(*code, *plain);

    const QBXBytecodePtr plainRect = gfxRect(plain->originAwareRectInOutermostUntransformedShapeSpace());
    expectSameFragment(*code, visitor.usageExpressionForFrameRectOfGraphic(plain, *code), plainRect);
    // The rectangle part of the declarations (a shape adds its outline).
    expectSameFragment(*code, visitor.QBXCompiler_RectangularGraphic::declarationsOfGraphic(plain, *code),
                       QBXBytecode::bytecode());

    const QString askedRect = requested->identifier() + QStringLiteral("Rect");
    expectSameFragment(*code, visitor.usageExpressionForFrameRectOfGraphic(requested, *code), code->idOf(askedRect));
    // The class name in the call bypasses virtual dispatch. Without it a derived visitor would add
    // the outline, and the comparison with the rectangle alone would fail.
    expectSameFragment(*code, visitor.QBXCompiler_RectangularGraphic::declarationsOfGraphic(requested, *code),
                       code->setOf(askedRect, gfxRect(requested->originAwareRectInOutermostUntransformedShapeSpace())));

    EXPECT_TRUE(visitor.rectOfGraphicIsConnectedToSingleVariableWithoutOffset(connected, *code));
    expectSameFragment(*code, visitor.usageExpressionForFrameRectOfGraphic(connected, *code),
                       code->idOf(area->identifier()));
    EXPECT_FALSE(visitor.rectOfGraphicIsConnectedToSingleVariableWithoutOffset(offset, *code));
    // No request has been made for this shape yet, and the variable it is tied to already serves
    // as its rectangle, so nothing extra is declared.
    EXPECT_FALSE(visitor.hasGraphicFrameRectDeclared(connected, *code));

    // A bound width replaces the constant width, nothing else.
    const platform::Rect r = widthBound->originAwareRectInOutermostUntransformedShapeSpace();
    // The x, y and height come from the model as constants, while the width slot holds the bare
    // variable because the added zero is dropped.
    expectSameFragment(*code, visitor.frameRectOfGraphic(widthBound, *code),
                       gfxOp(QBXInstructionMakeRect, {C::prettyFloat2(r.origin.x), C::prettyFloat2(r.origin.y),
                                                      code->idOf(w->identifier()), C::prettyFloat2(r.size.height)}));
    // The connected rectangle, once requested, is its own declaration.
    code->requestRectForGraphic(connected);
    // This asks the same compiler as before and now expects the shape's own name in place of the
    // variable. The request must stay below the earlier checks on this shape, which depend on its
    // absence.
    expectSameFragment(*code, visitor.usageExpressionForFrameRectOfGraphic(connected, *code),
                       code->idOf(connected->identifier() + QStringLiteral("Rect")));
}

// Uses the plain rectangular base type, for which no drawing is written. The compiler is expected
// to return a warning instruction with a fixed text instead of failing or returning an empty
// fragment.
TEST_F(QBXGraphicCompile, AGraphicWithoutADrawingOfItsOwnCompilesToWarnings)
{
    auto shape = add<DLRectangularGraphic>(QStringLiteral("Bare"), 0, 0, 5, 5);
    auto code = compiler();
    auto& graphics = QBXGraphicVisitorOf<QBXCompiler_Graphic>(*shape, *code);
    expectSameFragment(*code, graphics.drawingOfGraphic(shape, *code),
                       QBXBytecodeWithString(QBXInstructionWarning,
                                             QStringLiteral("Drawing code for graphic not yet implemented")));
    auto& root = static_cast<QBXCompiler_Graphic&>(*dlSharedCodeVisitor<QBXCompiler_Graphic>());
    expectSameFragment(*code, root.declarationsOfGraphic(shape, *code),
                       QBXBytecodeWithString(QBXInstructionWarning, QStringLiteral("DrawingDeclarationsCodeGenError")));
    // Tests that the listed suffixes are present and nothing more, so adding a suffix to the
    // compiler does not break it, while removing or renaming one of these does.
    const QSet<QString> suffixes = QBXCompiler::allIdentifierSuffixes();
    for (const char* suffix : {"Rect", "Path", "Bounds", "ResizeRatio", "Transformation", "InnerRect", "Transform"})
        EXPECT_TRUE(suffixes.contains(QLatin1String(suffix))) << suffix;
}

// ---------------------------------------------------------------- anchors in frames

TEST_F(QBXGraphicCompile, AnAnchorOnlyGraphicFollowsItsFrameBySprings)
{
    // With the frame 300 wide and starting at 0, a graphic placed at x 290 is 10 from the right
    // edge and 290 from the left edge. Those two distances and the share 290 / 300 are the
    // constants expected below.
    auto frame = addFrameAt(canvas, QStringLiteral("Panel"), 0, 0, 300, 200);
    struct Case {
        const char* what;
        bool minX, maxX;
        // The x expression over N, the frame's rectangle.
        std::function<QBXBytecodePtr(const QBXBytecodePtr&)> x;
    };
    const auto minX = [](const QBXBytecodePtr& n) { return QBXBytecodeWithOperand(QBXInstructionRectGetMinX, n); };
    const auto maxX = [](const QBXBytecodePtr& n) { return QBXBytecodeWithOperand(QBXInstructionRectGetMaxX, n); };
    // The three rules agree at the current width and part once the frame is resized. At a width of
    // 400 they give 390 from the right edge, 290 from the left edge, and about 386.67 by share.
    // With neither margin flexible, the right edge is the one followed.
    const Case cases[] = {
        {"fixed maximum margin keeps the distance to the right edge", false, false,
         [&](const QBXBytecodePtr& n) { return gfxOp(QBXInstructionSub, {maxX(n), C::prettyFloat2(10)}); }},
        {"fixed minimum margin keeps the distance to the left edge", false, true,
         [&](const QBXBytecodePtr& n) { return gfxOp(QBXInstructionAdd, {minX(n), C::prettyFloat2(290)}); }},
        {"both margins flexible keep the share", true, true,
         [&](const QBXBytecodePtr& n) {
             // The share is written with five decimals, since it is multiplied by the width: with
             // two decimals 290 / 300 would become 0.97 and put the graphic at 291 instead of 290.
             return gfxOp(QBXInstructionAdd,
                          {minX(n), gfxOp(QBXInstructionMul, {C::float5(290.0 / 300),
                                                              QBXBytecodeWithOperand(QBXInstructionRectGetWidth, n)})});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rotated, the graphic follows its frame with its anchor only.
        auto shape = add<DLRectangle>(QStringLiteral("Knob"), 290, 50, 8, 8);
        shape->setRotation(45);
        shape->setFlexibleMinX(c.minX);
        shape->setFlexibleMaxX(c.maxX);
        auto code = compiler();
        // Both are preconditions of the comparison below. If the shape were not in this mode, or
        // had another frame, the anchor expression would be built on a different basis and a
        // mismatch would say little about the springs.
        ASSERT_EQ(shape->frameCompatibility(), 1);
        ASSERT_EQ(code->frameOfGraphic(*shape), frame);
        auto& visitor = visitorOf<QBXCompiler_RectangularGraphic>(*code, *shape);
        expectSameFragment(*code, visitor.usageExpressionForAnchorXOfGraphic(shape, *code),
                           c.x(code->idOf(frame->identifier())));
        removeFromCanvas(shape);
    }
}

// ---------------------------------------------------------------- ovals and rounded rectangles

TEST_F(QBXGraphicCompile, OvalsAndArcsAreOneInstructionOverTheRectangle)
{
    // Bound to the start angle in the last case, where the expectation names the variable and not
    // its value 10.
    auto from = numberVariable(QStringLiteral("from"), 10);
    struct Case {
        const char* what;
        bool flipped;
        bool full;
        bool closed;
        bool boundStart;
        // The outline before Set {id}Path, over the rectangle R.
        std::function<QBXBytecodePtr(QBXCompiler&, const QBXBytecodePtr&)> outline;
    };
    // Fixes the operand order for all arc cases: rectangle, start, end, then the clockwise and
    // closed flags, which are instructions of their own and not number constants.
    const auto arc = [](const QBXBytecodePtr& r, const QBXBytecodePtr& start, const QBXBytecodePtr& end, bool clockwise,
                        bool closed) {
        return gfxOp(QBXInstructionMakePathArc,
                     {r, start, end, gfxInstruction(clockwise ? QBXInstructionYes : QBXInstructionNo),
                      gfxInstruction(closed ? QBXInstructionYes : QBXInstructionNo)});
    };
    const Case cases[] = {
        {"full oval", false, true, false, false,
         [](QBXCompiler&, const QBXBytecodePtr& r) { return gfxOp(QBXInstructionMakePathOval, {r}); }},
        {"open arc", false, false, false, false,
         [&](QBXCompiler&, const QBXBytecodePtr& r) {
             return arc(r, C::prettyFloat2(0), C::prettyFloat2(90), true, false);
         }},
        {"closed arc on a flipped canvas", true, false, true, false,
         [&](QBXCompiler&, const QBXBytecodePtr& r) {
             // Flipping mirrors the arc, so the end angle goes from 90 to -90 and the direction
             // turns from clockwise to counterclockwise. Changing just one of the two would draw a
             // different part of the oval. The start of 0 is its own negative.
             return arc(r, C::prettyFloat2(0), C::prettyFloat2(-90), false, true);
         }},
        {"bound start on a flipped canvas", true, false, false, true,
         [&](QBXCompiler& code, const QBXBytecodePtr& r) {
             // The bound start is negated by an instruction in the code, the constant end while
             // compiling, so both forms occur in one arc.
             return arc(r, QBXBytecodeWithOperand(QBXInstructionUnaryMinus, code.idOf(from->identifier())),
                        C::prettyFloat2(-90), false, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The shape is added while the canvas is unflipped and the case's own setting follows
        // further down, so a flip left by the previous pass has no part in the placement.
        canvas->setIsFlipped(false);
        auto oval = add<DLOval>(QStringLiteral("Dial"), 10, 20, 60, 40);
        // A full oval is tested with the angles a new shape comes with; setting a quarter arc from
        // 0 to 90 would make it a partial one.
        if (!c.full) {
            oval->setStartAngle(0);
            oval->setEndAngle(90);
            oval->setIsClosed(c.closed);
        }
        if (c.boundStart)
            bind(oval, QStringLiteral("startAngle"), QStringLiteral("from"));
        canvas->setIsFlipped(c.flipped);
        // Makes sure that the setup gave the kind of oval the case describes, since this decides
        // between the oval and the arc instruction.
        ASSERT_EQ(oval->isFullOval(), c.full);
        auto code = compiler();
        auto& visitor = visitorOf<QBXCompiler_Oval>(*code, *oval);
        const QString path = oval->identifier() + QStringLiteral("Path");
        const auto r = gfxRect(oval->originAwareRectInOutermostUntransformedShapeSpace());
        // The fragment stores the outline under the path name and then reads that name, so the
        // path is also available as a value to whatever follows.
        expectSameFragment(*code, visitor.bezierPathDeclarationOfGraphic(oval, *code),
                           gfxJoin({code->setOf(path, c.outline(*code, r)), code->idOf(path)}));
        removeFromCanvas(oval);
    }
}

TEST_F(QBXGraphicCompile, RoundedRectanglesChooseTheirInstructionByRadiusAndCorners)
{
    auto corner = numberVariable(QStringLiteral("corner"), 6);
    struct Case {
        const char* what;
        double radius;
        bool bound;
        // The order of the flags is clockwise from the top left, and the rows of the table below
        // follow it.
        bool topLeft, topRight, bottomRight, bottomLeft;
        // The outline over R and the radius fragment; none for MakePathRect.
        int mask;  // -1: all corners (MakePathRoundedRect), -2: MakePathRect
    };
    // A constant radius of 0 or no rounded corner gives a plain rectangle, and all four corners
    // give the simple rounded one. A bound radius is not reduced that way: with no corner it keeps
    // the corner instruction with mask 0. The masks 5 and 10 belong to opposite corner pairs and
    // share no bit, as 5 + 10 = 15 shows.
    const Case cases[] = {
        {"radius 0, all corners", 0, false, true, true, true, true, -2},
        {"radius 0, some corners", 0, false, true, false, false, false, -2},
        {"radius 8, no corner", 8, false, false, false, false, false, -2},
        {"radius 8 bound, no corner", 8, true, false, false, false, false, 0},
        {"radius 8, all corners", 8, false, true, true, true, true, -1},
        {"top left and bottom right", 8, false, true, false, true, false, 5},
        {"top right and bottom left", 8, false, false, true, false, true, 10},
        {"bound radius, all corners", 0, true, true, true, true, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto shape = add<DLRoundedRectangle>(QStringLiteral("Pill"), 5, 6, 80, 40);
        // Set even when a binding follows. In the last case the constant is 0 and the corner
        // radius is bound, and the expected rounded outline shows that the binding decides, not
        // the constant.
        shape->setCornerRadius(c.radius);
        shape->setIsTopLeftCornerRounded(c.topLeft);
        shape->setIsTopRightCornerRounded(c.topRight);
        shape->setIsBottomRightCornerRounded(c.bottomRight);
        shape->setIsBottomLeftCornerRounded(c.bottomLeft);
        if (c.bound)
            bind(shape, QStringLiteral("cornerRadius"), QStringLiteral("corner"));
        auto code = compiler();
        auto& visitor = visitorOf<QBXCompiler_RoundedRectangle>(*code, *shape);
        const auto r = gfxRect(shape->originAwareRectInOutermostUntransformedShapeSpace());
        const auto radius = c.bound ? code->idOf(corner->identifier()) : C::prettyFloat2(c.radius);
        QBXBytecodePtr outline;
        // The negative masks are markers of this table and never reach the bytecode. The final
        // branch converts the mask to unsigned, so both markers have to be handled before it.
        if (c.mask == -2)
            outline = gfxOp(QBXInstructionMakePathRect, {r});
        else if (c.mask == -1)
            outline = gfxOp(QBXInstructionMakePathRoundedRect, {r, radius});
        else
            outline = gfxOp(QBXInstructionMakePathRoundedRectCorners,
                            {r, QBXBytecodeWithByte(QBXInstructionEnumCorners, unsigned(c.mask)), radius});
        const QString path = shape->identifier() + QStringLiteral("Path");
        expectSameFragment(*code, visitor.bezierPathDeclarationOfGraphic(shape, *code),
                           gfxJoin({code->setOf(path, outline), code->idOf(path)}));
        removeFromCanvas(shape);
    }
}

TEST_F(QBXGraphicCompile, APathGraphicWithNeitherFillNorStrokeDeclaresNoOutline)
{
    auto shape = add<DLRectangle>(QStringLiteral("Ghost"), 0, 0, 10, 10);
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *shape);
    const QString path = shape->identifier() + QStringLiteral("Path");
    // Taken while the shape still has its initial fill and stroke, to serve as the reference for
    // the first comparison on the declarations.
    const auto outline = visitor.bezierPathDeclarationOfGraphic(shape, *code);
    // One of the two is enough for an outline to be declared, so the premise is an or. The
    // assertion after it stops the test if new rectangles ever come without both, as the first
    // half would then prove nothing.
    const bool drawsSomething = !shape->fill()->isNull() || !shape->strokeColor()->isNull();
    ASSERT_TRUE(drawsSomething) << "a new rectangle has a fill or a stroke";
    expectSameFragment(*code, visitor.declarationsOfGraphic(shape, *code), outline);

    // Both have to be replaced by the null item, because either one left in place would still call
    // for the outline. The compiler and the visitor stay the same, so the change must be picked up
    // at the next call.
    shape->setFill(library->nullItem());
    shape->setStrokeColor(library->nullItem());
    // Gives the declarations something to contain, so the test tells a missing outline apart from
    // declarations that are empty altogether.
    code->requestRectForGraphic(shape);
    // Only the requested rectangle remains.
    expectSameFragment(*code, visitor.declarationsOfGraphic(shape, *code), visitor.rectDeclarationOfGraphic(shape, *code));
    // Searches for the bare store to the path name. That finds an outline declaration whatever
    // instructions built the path, which a comparison with one particular outline would not.
    EXPECT_FALSE(fragmentContains(visitor.declarationsOfGraphic(shape, *code), code->setOf(path, QBXBytecode::bytecode())));
}

} // namespace
