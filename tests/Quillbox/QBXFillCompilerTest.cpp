// Gradient and image fills compiled: constant geometry for a graphic that
// nothing moves, expressions over its rectangle or outline bounds once it is
// bound or framed, radial gradients scaled by the smaller axis ratio, single
// and tiled images, and zero design extents that must not divide by zero.

#include "QBXGraphicCompilerTestSupport.h"

#include "model/graphics/DLBezier.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"

namespace {

using C = QBXCompiler;

// Operands are listed in the order the program pushes them, with the operator after them. Expected
// code is nested from these calls, so swapping two entries changes the bytes that the tests
// compare.
QBXBytecodePtr fillOp(unsigned op, std::initializer_list<QBXBytecodePtr> operands)
{
    return QBXBytecodeWithOperands(op, operands);
}

QBXBytecodePtr fillOn(unsigned op, const QBXBytecodePtr& operand)
{
    return QBXBytecodeWithOperand(op, operand);
}

// Tests build a graphic, make a compiler, ask the graphic's visitor for one drawing fragment and
// compare it with bytes put together by hand. The graphic must be complete, bindings included,
// before the compiler is made, because a binding decides between numbers and expressions.
class QBXFillCompile : public QBXGraphicCompilerFixture {
protected:
    std::shared_ptr<DLGradient> fade()
    {
        return library->addGradientWithName(
            QStringLiteral("Fade"),
            library->addColorWithName(QStringLiteral("A"), platform::Color::colorWithSRGBRed(1, 0, 0)),
            library->addColorWithName(QStringLiteral("B"), platform::Color::colorWithSRGBRed(0, 0, 1)));
    }

    // Builds the expected gradient operand with the compiler under test itself. Identifiers are
    // compiled to indexes which that compiler hands out, so an operand taken from another compiler
    // could differ in its bytes although it means the same.
    static QBXBytecodePtr gradientUsage(QBXCompiler& code, const std::shared_ptr<DLGradient>& gradient)
    {
        auto* visitor = dynamic_cast<QBXCompiler_Gradient*>(code.codeGenClassOfObject(*gradient));
        EXPECT_TRUE(visitor);
        return visitor->usageExpressionOfGradient(gradient, nullptr, code);
    }

    // The tests pass 0 for an angle gradient, 1 for a radial one and 2 for a two-point one. The
    // centres are offsets from the middle of the rectangle, not canvas coordinates: with the
    // middle at (60, 45), the start (-50, 0) lands on (10, 45) and the end (50, 10) on (110, 55).
    std::shared_ptr<DLOval> gradientOval(qint64 type)
    {
        auto oval = add<DLOval>(QStringLiteral("Lens"), 10, 20, 100, 50);
        oval->setFill(fade());
        oval->setFillGradientType(type);
        oval->setFillGradientStartCenter({-50, 0});
        oval->setFillGradientEndCenter({50, 10});
        oval->setFillGradientStartRadius(5);
        oval->setFillGradientEndRadius(25);
        return oval;
    }
};

// ---------------------------------------------------------------- gradients

TEST_F(QBXFillCompile, AGradientOfAGraphicThatNothingMovesIsNumbers)
{
    // With no binding and no frame the compiler can work the positions out itself: 60 - 50 = 10
    // and 45 + 0 = 45 for the start, 60 + 50 = 110 and 45 + 10 = 55 for the end.
    auto oval = gradientOval(2);
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *oval);
    // The centre of (10, 20, 100, 50) is (60, 45).
    expectSameFragment(*code, visitor.drawingCodeForTwoPointGradientOfGraphic(oval, *code),
                       fillOp(QBXInstructionGradientDrawTwoPoint,
                              {gradientUsage(*code, std::dynamic_pointer_cast<DLGradient>(oval->fill())),
                               C::prettyFloat2(10), C::prettyFloat2(45), C::prettyFloat2(110), C::prettyFloat2(55)}));
    // The request flag is set as a side effect of generating code that reads the rectangle
    // variable. Constant geometry has to leave it clear.
    EXPECT_FALSE(code->didGraphicRequestRect(*oval));

    // The radial form takes each radius straight after its centre: 10, 45, 5 for the start and
    // 110, 55, 25 for the end. Nothing scales the radii here, so they appear as they were set.
    oval->setFillGradientType(1);
    expectSameFragment(*code, visitor.drawingCodeForRadialGradientOfGraphic(oval, *code),
                       fillOp(QBXInstructionGradientDrawRadial,
                              {gradientUsage(*code, std::dynamic_pointer_cast<DLGradient>(oval->fill())),
                               C::prettyFloat2(10), C::prettyFloat2(45), C::prettyFloat2(5), C::prettyFloat2(110),
                               C::prettyFloat2(55), C::prettyFloat2(25)}));
    EXPECT_FALSE(code->didGraphicRequestRect(*oval));
}

TEST_F(QBXFillCompile, BindingTheWidthMovesATwoPointGradientWithTheRectangle)
{
    // The variable starts at the design width of 100, so the binding changes no value. Being bound
    // is enough to turn the constants into expressions over the rectangle.
    auto oval = gradientOval(2);
    auto w = numberVariable(QStringLiteral("w"), 100);
    bind(oval, QStringLiteral("displayWidth"), QStringLiteral("w + 0"));
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *oval);
    const auto drawing = visitor.drawingCodeForTwoPointGradientOfGraphic(oval, *code);
    // This has to follow the drawing call, since generating the fragment is what requests the
    // rectangle.
    EXPECT_TRUE(code->didGraphicRequestRect(*oval));
    const auto r = code->idOf(oval->identifier() + QStringLiteral("Rect"));
    // Each coordinate is the middle plus offset * (current extent / design extent), which keeps a
    // point at the same relative place. With a width of 200 the start offset becomes -50 * (200 /
    // 100) = -100, so the start still lies on the left edge.
    const auto coordinate = [&](double offset, bool horizontal) {
        return fillOp(QBXInstructionAdd,
                      {fillOn(horizontal ? QBXInstructionRectGetMidX : QBXInstructionRectGetMidY, r),
                       fillOp(QBXInstructionMul,
                              {C::prettyFloat2(offset),
                               fillOp(QBXInstructionDiv,
                                      {fillOn(horizontal ? QBXInstructionRectGetWidth : QBXInstructionRectGetHeight, r),
                                       C::prettyFloat2(horizontal ? 100 : 50)})})});
    };
    expectSameFragment(*code, drawing,
                       fillOp(QBXInstructionGradientDrawTwoPoint,
                              {gradientUsage(*code, std::dynamic_pointer_cast<DLGradient>(oval->fill())),
                               coordinate(-50, true), coordinate(0, false), coordinate(50, true),
                               coordinate(10, false)}));
    EXPECT_TRUE(w);
}

TEST_F(QBXFillCompile, AFlippedCanvasNegatesTheCentresVerticalOffsets)
{
    // The flip is set before the oval is made and before the compiler reads the canvas, so both
    // see the same orientation.
    canvas->setIsFlipped(true);
    auto oval = gradientOval(2);
    // The bound value equals the design height. It is there only to force the expression form, in
    // which the sign of the offset can be seen as a separate operand.
    bind(oval, QStringLiteral("displayHeight"), QStringLiteral("50"));
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *oval);
    const auto drawing = visitor.drawingCodeForTwoPointGradientOfGraphic(oval, *code);
    const auto r = code->idOf(oval->identifier() + QStringLiteral("Rect"));
    // The end centre's 10 is written as -10.
    EXPECT_TRUE(fragmentContains(
        drawing, fillOp(QBXInstructionAdd,
                        {fillOn(QBXInstructionRectGetMidY, r),
                         fillOp(QBXInstructionMul, {C::prettyFloat2(-10), fillOp(QBXInstructionDiv, {fillOn(QBXInstructionRectGetHeight, r), C::prettyFloat2(50)})})})))
        << listing(*code, drawing).toStdString();
}

TEST_F(QBXFillCompile, AStretchedRadialGradientKeepsItsRadiiWhileTheOtherAxisIsUnchanged)
{
    // The radii cannot follow two axes at once, so they are multiplied by the smaller of the two
    // stretch ratios. The centres still move with their own axis.
    auto oval = gradientOval(1);
    auto w = numberVariable(QStringLiteral("w"), 100);
    bind(oval, QStringLiteral("displayWidth"), QStringLiteral("w + 0"));
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *oval);
    const auto drawing = visitor.drawingCodeForRadialGradientOfGraphic(oval, *code);
    const QString ratio = oval->identifier() + QStringLiteral("ResizeRatio");
    const auto r = code->idOf(oval->identifier() + QStringLiteral("Rect"));
    // The ratio is kept in a variable, so its declaration must stand in front of the gradient
    // instruction that reads it. That is why the test asks for the start of the fragment and not
    // just for its presence.
    const auto declaration =
        code->setOf(ratio, fillOp(QBXInstructionMin,
                                  {fillOp(QBXInstructionDiv, {fillOn(QBXInstructionRectGetWidth, r), C::prettyFloat2(100)}),
                                   fillOp(QBXInstructionDiv, {fillOn(QBXInstructionRectGetHeight, r), C::prettyFloat2(50)})}));
    ASSERT_TRUE(drawing->data().startsWith(declaration->data())) << listing(*code, drawing).toStdString();
    EXPECT_TRUE(fragmentContains(drawing, fillOp(QBXInstructionMul, {C::prettyFloat2(25), code->idOf(ratio)})));

    // At twice the width and the same height the ratio is 1: the radii stay.
    auto prefix = code->setOf(w->identifier(), C::prettyFloat2(200));
    // The order of the prefix matters: w gets its value first, then the rectangle is declared from
    // w, and only then does the drawing read the rectangle. The height stays 50, so the ratio is
    // min(200 / 100, 50 / 50) = 1.
    prefix->appendData(*visitor.rectDeclarationOfGraphic(oval, *code));
    runFragment(
        *code, drawing,
        [&](QBXMachine& machine) {
            // The variable is looked up by the index this compiler gave the name, which is how the
            // running machine addresses it. The item's type is checked before its number is read.
            const QBXStackItem& value = machine.variable(code->identifierIndexForIdentifier(ratio));
            ASSERT_EQ(value.itemType, QBXStackItemTypeNum);
            EXPECT_DOUBLE_EQ(value.num(), 1);
        },
        prefix);
}

TEST_F(QBXFillCompile, AGradientOverTheOutlineDeclaresItsBoundsInsteadOfTheRectangle)
{
    // The polygon lies inside the 300 by 200 panel, so the compiler takes the panel as its frame.
    // That alone makes the geometry variable, without any binding.
    auto frame = addFrameAt(canvas, QStringLiteral("Panel"), 0, 0, 300, 200);
    auto polygon = add<DLPolygon>(QStringLiteral("Gem"), 20, 20, 60, 60);
    polygon->setFill(fade());
    polygon->setFillGradientType(2);
    // The rest of the test depends on this: were the gradient based on the rectangle, no bounds
    // variable would be declared.
    ASSERT_TRUE(polygon->isGradientBasedOnPathBounds());
    auto code = compiler();
    ASSERT_EQ(code->frameOfGraphic(*polygon), frame);
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *polygon);
    const auto drawing = visitor.drawingCodeForTwoPointGradientOfGraphic(polygon, *code);
    const QString bounds = polygon->identifier() + QStringLiteral("Bounds");
    // The bounds are computed at run time from the graphic's path variable, so the path has to be
    // declared earlier in the program than this fragment.
    const auto declaration = code->setOf(
        bounds, fillOn(QBXInstructionPathGetPathBoundingBox, code->idOf(polygon->identifier() + QStringLiteral("Path"))));
    EXPECT_TRUE(drawing->data().startsWith(declaration->data())) << listing(*code, drawing).toStdString();
    EXPECT_TRUE(fragmentContains(drawing, fillOn(QBXInstructionRectGetMidX, code->idOf(bounds))));
    // A gradient over the outline has no use for the rectangle, and asking for it would add a
    // declaration that this fill does not read.
    EXPECT_FALSE(code->didGraphicRequestRect(*polygon));
}

TEST_F(QBXFillCompile, AZeroDesignExtentGivesTheRatioOneInsteadOfADivisionByZero)
{
    // A horizontal line has no height; in a frame its gradient follows the
    // outline's bounds at run time.
    addFrameAt(canvas, QStringLiteral("Panel"), 0, 0, 300, 200);
    platform::BezierPath line;
    line.moveToPoint({10, 50});
    line.lineToPoint({90, 50});
    auto flat = DLBezier::bezierWithBezierPath(line, canvas);
    ASSERT_TRUE(flat);
    flat->setName(QStringLiteral("Rule"));
    canvas->rootGroup()->addGraphic(flat);
    // The case needs a design height of practically zero. If the model padded a flat outline,
    // height / design height would be an ordinary division and the checks below would test nothing
    // special.
    ASSERT_LE(std::abs(flat->height()), 0.001) << "the model keeps a flat outline flat";
    flat->setFill(fade());
    flat->setFillGradientType(1);
    auto code = compiler();
    // Without a frame the gradient would be written as numbers and no ratio would appear.
    ASSERT_TRUE(code->frameOfGraphic(*flat));
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *flat);
    const auto radial = visitor.drawingCodeForRadialGradientOfGraphic(flat, *code);
    const auto r = code->idOf(flat->identifier() + QStringLiteral("Bounds"));
    const QString ratio = flat->identifier() + QStringLiteral("ResizeRatio");
    // The horizontal term is still a division by the design width, while the vertical term, which
    // would be bounds height / 0, is replaced by the constant 1. The smaller of the two then
    // limits the radii as usual.
    EXPECT_TRUE(fragmentContains(
        radial, code->setOf(ratio, fillOp(QBXInstructionMin,
                                          {fillOp(QBXInstructionDiv, {fillOn(QBXInstructionRectGetWidth, r),
                                                                      C::prettyFloat2(flat->width())}),
                                           C::prettyFloat2(1)}))))
        << listing(*code, radial).toStdString();

    // The same compiler and visitor serve the second kind of gradient, so the bounds identifier r
    // stays valid for the checks below.
    flat->setFillGradientType(2);
    const auto twoPoint = visitor.drawingCodeForTwoPointGradientOfGraphic(flat, *code);
    // The height must not be read at all: even a division by something other than zero would show
    // up here as a height access.
    EXPECT_FALSE(fragmentContains(twoPoint, fillOn(QBXInstructionRectGetHeight, r))) << listing(*code, twoPoint).toStdString();
    // The vertical offset is multiplied by the constant 1. Either sign of the offset is accepted,
    // because the replaced ratio is the subject here and not the direction of the axis.
    EXPECT_TRUE(fragmentContains(twoPoint, fillOp(QBXInstructionMul, {C::prettyFloat2(-flat->fillGradientStartCenter().y), C::prettyFloat2(1)}))
                || fragmentContains(twoPoint, fillOp(QBXInstructionMul, {C::prettyFloat2(flat->fillGradientStartCenter().y), C::prettyFloat2(1)})))
        << listing(*code, twoPoint).toStdString();
}

TEST_F(QBXFillCompile, AnAngleGradientIsItsFlipAwareAngle)
{
    struct Case {
        bool flipped;
        double angle;
        double written;
    };
    // On a flipped canvas the angle is negated and brought back into the range above -180 up to
    // 180: 30 gives -30, 270 gives -270 and so 90, and 180 gives -180, which is written as 180.
    const Case cases[] = {{false, 30, 30}, {true, 30, -30}, {true, 270, 90}, {true, 180, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        canvas->setIsFlipped(c.flipped);
        auto oval = gradientOval(0);
        oval->setFillGradientAngle(c.angle);
        // A new compiler is made in each pass because the flip and the oval differ from the pass
        // before.
        auto code = compiler();
        auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *oval);
        expectSameFragment(*code, visitor.drawingCodeForAngleGradientOfGraphic(oval, *code),
                           fillOp(QBXInstructionGradientDrawAngle,
                                  {gradientUsage(*code, std::dynamic_pointer_cast<DLGradient>(oval->fill())),
                                   C::prettyFloat2(c.written)}));
        // Taking the oval off the canvas leaves the next pass with only its own graphic to
        // compile.
        removeFromCanvas(oval);
    }
}

// ---------------------------------------------------------------- images

class QBXImageFillCompile : public QBXFillCompile {
protected:
    // The host's tile: 7 × 7 pixels that all differ, so any shift of the
    // tiles shows (unless by a multiple of 7).
    std::shared_ptr<DLImage> checker()
    {
        platform::Bitmap bitmap(7, 7);
        // Red follows the column and green the row, so no two pixels are equal: (2, 3) becomes 80,
        // 110, 50. The largest value is 20 + 30 * 6 = 200, which fits a byte.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                bitmap.setPixelRGBA8(x, y, {uint8_t(20 + 30 * x), uint8_t(20 + 30 * y), uint8_t(10 * (x + y)), 255});
        // The library image is made from a name alone, so the pixels are kept here for the host
        // that drawn() sets up.
        tile = bitmap;
        return library->addImageWithName(QStringLiteral("Tile"));
    }

    // The tests use pattern type 0 for a single image and 1 for tiles. It calls checker(), so a
    // shape made here also provides the tile that drawn() needs.
    std::shared_ptr<DLRectangle> imageRect(qint64 patternType, platform::Point offset)
    {
        auto shape = add<DLRectangle>(QStringLiteral("Swatch"), 4, 6, 40, 30);
        shape->setFill(checker());
        shape->setFillPatternType(patternType);
        shape->setFillPatternOffset(offset);
        return shape;
    }

    QBXBytecodePtr imageUsage(QBXCompiler& code, const DLPathGraphic& shape)
    {
        const auto image = std::dynamic_pointer_cast<DLImage>(shape.fill());
        auto* visitor = dynamic_cast<QBXCompiler_Image*>(code.codeGenClassOfObject(*image));
        EXPECT_TRUE(visitor);
        return visitor->usageExpressionOfImage(image, nullptr, code);
    }

    // The pixels the program's image fill draws: declarations, the
    // graphic's rectangle and outline, then the fill.
    platform::Bitmap drawn(QBXCompiler& code, const std::shared_ptr<DLPathGraphic>& shape, const QBXBytecodePtr& fill)
    {
        auto& visitor = visitorOf<QBXCompiler_PathGraphic>(code, *shape);
        // The fill opens with a save and a clip and pushes no outline of its own, so the outline
        // has to be appended directly before it, and the rectangle before both since the fill may
        // read it.
        auto body = visitor.rectDeclarationOfGraphic(shape, code);
        body->appendData(*visitor.bezierPathDeclarationOfGraphic(shape, code));
        body->appendData(*fill);
        // The declarations are fetched last, once the body and the fill have been generated, and
        // are then placed in front of the code that uses them.
        auto program = QBXBytecodeByJoining({code.declarations(), body});
        program->appendInstruction(QBXInstructionHalt);
        qbxtest::FakeHost host;
        // Every image in the library gets the same tile, so the lookup succeeds under whichever
        // identifier the shape's image has.
        for (const auto& item : library->images())
            host.images.insert(item->identifier(), tile);
        platform::Bitmap pixels(64, 64);
        auto context = platform::Context::bitmapContext(pixels, 1);
        // The graphic moved into the bitmap (a flipped canvas's lie at negative y).
        const platform::Rect r = shape->originAwareRectInOutermostUntransformedShapeSpace();
        // The corner of the rectangle goes to (10, 10). A 40 by 30 swatch then covers 10 to 50
        // across and 10 to 40 down, inside the 64 by 64 bitmap with a margin in which a stray
        // pixel would show.
        context->translateCTM(10 - r.origin.x, 10 - r.origin.y);
        QBXInterpret(program->data(), *context, platform::ColorSpace::SRGB, {}, 1, code.isFlipped(), &host, false);
        context->finish();
        return pixels;
    }

    // Written by checker() and read by drawn(), so the image has to be made before anything is
    // drawn.
    platform::Bitmap tile;
};

TEST_F(QBXImageFillCompile, ASingleImageOfAMovedGraphicIsPlacedOnWholePoints)
{
    auto shape = imageRect(0, {0, 0});
    // The anchor is bound to the place it already has. The image's position must still become an
    // expression over the rectangle.
    bind(shape, QStringLiteral("displayAnchorX"), QStringLiteral("4"));
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *shape);
    const auto drawing = visitor.drawingCodeForSingleImageOfGraphic(shape, *code);
    EXPECT_TRUE(code->didGraphicRequestRect(*shape));
    const auto r = code->idOf(shape->identifier() + QStringLiteral("Rect"));
    const auto image = imageUsage(*code, *shape);
    // The two axes round halves in opposite directions: floor(x + 0.5) takes 4.5 to 5, while
    // ceil(y - 0.5) takes 6.5 to 6. Other values go to the nearest whole number on both. With a
    // zero offset no further term is expected.
    const auto x = fillOn(QBXInstructionFloor, fillOp(QBXInstructionAdd, {fillOn(QBXInstructionRectGetMinX, r), C::prettyFloat2(0.5)}));
    const auto y = fillOn(QBXInstructionCeil, fillOp(QBXInstructionSub, {fillOn(QBXInstructionRectGetMinY, r), C::prettyFloat2(0.5)}));
    // The clip is enclosed in a save and a restore so that it ends with the image. The image
    // expression occurs three times, once to be drawn and once for each of its dimensions.
    auto expected = QBXBytecodeWithInstruction(QBXInstructionContextSave);
    expected->appendInstruction(QBXInstructionContextClip);
    expected->appendData(*fillOp(QBXInstructionImageDrawSingle,
                                 {image, x, y,
                                  fillOn(QBXInstructionSizeAccessWidth, fillOn(QBXInstructionImageAccessSize, image)),
                                  fillOn(QBXInstructionSizeAccessHeight, fillOn(QBXInstructionImageAccessSize, image))}));
    expected->appendInstruction(QBXInstructionContextRestore);
    expectSameFragment(*code, drawing, expected);
}

TEST_F(QBXImageFillCompile, ASingleImageOfAFixedGraphicIsNumbersAndAnEvenOddOutlineClipsEvenOdd)
{
    auto shape = imageRect(0, {3, 0});
    shape->setWindingRule(1);
    auto code = compiler();
    auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *shape);
    const auto drawing = visitor.drawingCodeForSingleImageOfGraphic(shape, *code);
    EXPECT_FALSE(code->didGraphicRequestRect(*shape));
    const platform::Rect r = shape->originAwareRectInOutermostUntransformedShapeSpace();
    const auto image = imageUsage(*code, *shape);
    // Only the image and its two coordinates are compared. The horizontal offset is added as it
    // was set, the vertical one through the display property, which the model provides for the
    // canvas's orientation.
    EXPECT_TRUE(fragmentContains(drawing, QBXBytecodeByJoining({image, C::prettyFloat2(r.origin.x + 3),
                                                                 C::prettyFloat2(r.origin.y + shape->displayFillPatternOffsetY())})))
        << listing(*code, drawing).toStdString();
    // Byte 0 is the context save, an instruction without operands, so the clip is byte 1. The cast
    // makes the comparison independent of whether char is signed.
    EXPECT_EQ(uint8_t(drawing->data().at(1)), QBXInstructionContextClipEvenOdd);
}

TEST_F(QBXImageFillCompile, ATiledImageOnAFlippedCanvasIsDrawnInAFlippedSpace)
{
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        canvas->setIsFlipped(flipped);
        auto shape = imageRect(1, {0, 0});
        auto code = compiler();
        auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *shape);
        const auto drawing = visitor.drawingCodeForImageFillOfGraphicFixedToShape(shape, *code);
        const auto scale = fillOp(QBXInstructionContextScale, {C::prettyFloat2(1), C::prettyFloat2(-1)});
        // In a flipped space the scale has to come after the clip and before the image: the
        // outline is clipped in the canvas's own coordinates, and only the tiles are mirrored.
        auto opening = QBXBytecodeWithInstruction(QBXInstructionContextSave);
        opening->appendInstruction(QBXInstructionContextClip);
        if (flipped)
            opening->appendData(*scale);
        opening->appendData(*imageUsage(*code, *shape));
        EXPECT_TRUE(drawing->data().startsWith(opening->data())) << listing(*code, drawing).toStdString();
        // The prefix alone would miss a scale further on, so the whole fragment is searched, which
        // also proves that an unflipped canvas gets none.
        EXPECT_EQ(fragmentContains(drawing, scale), flipped);
        // Fixed to the background is the same drawing.
        EXPECT_EQ(visitor.drawingCodeForImageFillOfGraphicFixedToBackground(shape, *code)->data(), drawing->data());
        removeFromCanvas(shape);
    }
}

TEST_F(QBXImageFillCompile, ATiledImageLiesAlikeWhetherItsGraphicIsFixedOrBound)
{
    // A bound graphic writes its tile origin as an expression, a fixed one as
    // numbers; with the bound values equal to the fixed ones both must lay
    // the tiles at the same place, offsets included.
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        canvas->setIsFlipped(flipped);
        auto shape = imageRect(1, {1, 0});
        // The vertical offset is set through the display property, and the check after it makes
        // sure that 3 reads back on both kinds of canvas before any pixels are compared.
        shape->setDisplayFillPatternOffsetY(3);
        ASSERT_DOUBLE_EQ(shape->displayFillPatternOffsetY(), 3);
        // Declared outside the block because the pixels must outlive the compiler that produced
        // them.
        platform::Bitmap fixed;
        {
            auto code = compiler();
            auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *shape);
            fixed = drawn(*code, shape, visitor.drawingCodeForImageFillOfGraphicFixedToShape(shape, *code));
        }
        // The width is bound to the 40 it already has, so only the form of the tile origin
        // changes. The binding comes after the first drawing, and a second compiler is needed to
        // take notice of it.
        bind(shape, QStringLiteral("displayWidth"), QStringLiteral("40"));
        auto code = compiler();
        auto& visitor = visitorOf<QBXCompiler_PathGraphic>(*code, *shape);
        const auto boundFill = visitor.drawingCodeForImageFillOfGraphicFixedToShape(shape, *code);
        // Without this the comparison could pass by drawing the constant form twice.
        ASSERT_TRUE(code->didGraphicRequestRect(*shape));
        const platform::Bitmap bound = drawn(*code, shape, boundFill);
        int painted = 0;
        int differing = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const auto a = fixed.pixelRGBA8(x, y);
                painted += a.a != 0;
                differing += !(a == bound.pixelRGBA8(x, y));
            }
        // Two blank bitmaps would also be equal, so the fill has to have painted something. The
        // swatch covers 40 * 30 = 1200 pixels, well above the limit.
        EXPECT_GT(painted, 100);
        EXPECT_EQ(differing, 0);
        removeFromCanvas(shape);
    }
}

} // namespace
