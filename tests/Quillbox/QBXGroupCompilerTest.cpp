// Groups and frames compiled: one scope per child, visibility blocks that
// are patched once complete (and run: at scale 2 only what shows above
// scale 1 draws), the root group without a scope, the clip-only group, and
// the frame's spring table checked against the model's own resizing.

#include "QBXGraphicCompilerTestSupport.h"

#include "Quillbox/QBX/QBXInterpret.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLNullItem.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"

#include <cmath>

namespace {

using C = QBXCompiler;

// Compiles groups of plain squares and looks at the result twice: as a list of instruction names,
// and as the columns that receive paint when the whole canvas program runs.
class QBXGroupCompile : public QBXGraphicCompilerFixture {
protected:
    // A 10 × 10 square at (x, 0) filled with its own colour, no stroke.
    std::shared_ptr<DLRoundedRectangle> square(const QString& name, double x, qint64 mode,
                                               const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto r = add<DLRoundedRectangle>(name, x, 0, 10, 10, parent);
        r->setCornerRadius(0);
        // The red component is x / 100, so squares at different positions get different colours,
        // and x from 0 to 100 keeps it between 0 and 1.
        r->setFill(library->addColorWithName(name + QStringLiteral("Colour"),
                                             platform::Color::colorWithSRGBRed(x / 100, 0.5, 1)));
        r->setStrokeColor(DLNullItem::nullItem());
        // In the tests below, mode 1 shows at both display scales tried, 2 at scale 2 but not at
        // 1, 3 at scale 1 but not at 2, and 0 and 7 at neither.
        r->setVisibilityMode(mode);
        return r;
    }

    // Goes through the group visitor as the compiler would look it up for the root group, so the
    // fragment has no header or declarations in front of it.
    QBXBytecodePtr rootDrawing(QBXCompiler& code)
    {
        return visitorOf<QBXCompiler_Group>(code, *canvas->rootGroup()).drawingOfGraphic(canvas->rootGroup(), code);
    }

    // The whole program of the canvas run at the display scale: which of
    // the 10-unit columns starting at x = 0, 20, 40, … got paint.
    std::vector<bool> columnsDrawn(double scale, int columns)
    {
        // A new compiler is made for each call, so the columns reflect the canvas as it is now and
        // not the compiler a test may already hold.
        const auto program = compiler();
        // The program is generated before program() is read two steps later.
        program->generate();
        // Each column is 20 units wide and 10 high. Three columns at scale 2 need a bitmap of 120
        // × 20 pixels.
        platform::Bitmap bitmap(int(20 * columns * scale), int(10 * scale), true);
        // The bitmap starts fully transparent, so a pixel with non-zero alpha was painted by the
        // program.
        bitmap.fill(0);
        auto context = platform::Context::bitmapContext(bitmap, scale);
        QBXInterpret(program->program()->data(), *context, platform::ColorSpace::SRGB, {}, scale, false, nullptr,
                     false);
        // The context is finished before any pixel is read back.
        context->finish();
        std::vector<bool> drawn;
        // Samples the middle of the square: column 1 at scale 2 reads pixel (50, 10), which is the
        // point (25, 5) of the square from 20 to 30. The shift keeps the alpha byte, so the colour
        // itself does not matter.
        for (int i = 0; i < columns; ++i)
            drawn.push_back(bitmap.pixelPremultiplied(int((20 * i + 5) * scale), int(5 * scale)) >> 24 != 0);
        return drawn;
    }

    // Counts whole names by asking for a blank on both sides; otherwise "Jump" would also be found
    // in "JumpIfNo" and "Begin" in "ContextBeginTransparencyLayer". QString::count allows
    // overlapping matches, so " End End " counts as two although they share a blank.
    static int count(const QString& names, const char* name)
    {
        return names.count(QLatin1Char(' ') + QLatin1String(name) + QLatin1Char(' '));
    }
    // Puts a blank before the first name too, which count() and the startsWith checks need to
    // match it.
    static QString spaced(const QBXBytecodePtr& fragment) { return QLatin1Char(' ') + instructionNames(fragment); }
};

TEST_F(QBXGroupCompile, ThreeAlwaysVisibleChildrenAreThreeScopesWithoutJumps)
{
    square(QStringLiteral("A"), 0, 1);
    square(QStringLiteral("B"), 20, 1);
    square(QStringLiteral("C"), 40, 1);
    auto code = compiler();
    const QString names = spaced(rootDrawing(*code));
    EXPECT_EQ(count(names, "Begin"), 3) << names.toStdString();
    EXPECT_EQ(count(names, "End"), 3) << names.toStdString();
    // "Jump" and "JumpIfNo" are counted apart and added, since neither search finds the other's
    // name.
    EXPECT_EQ(count(names, "Jump") + count(names, "JumpIfNo"), 0) << names.toStdString();
    // The root group itself opens no scope: the first child's does.
    EXPECT_TRUE(names.startsWith(QStringLiteral(" Begin "))) << names.toStdString();
    EXPECT_EQ(columnsDrawn(1, 3), (std::vector<bool>{true, true, true}));
}

TEST_F(QBXGroupCompile, VisibilityBlocksShareConditionsAndRunByScale)
{
    // Besides the modes, a case gives the number of JumpIfNo (tests made) and of plain Jump
    // (blocks that skip an else), then the columns painted at each display scale.
    struct Case {
        const char* name;
        std::vector<qint64> modes;
        int conditions, elseJumps;
        std::vector<bool> atScale1, atScale2;
    };
    // Modes {2, 2, 3} give one JumpIfNo around the first two squares and one Jump that carries
    // them past the third, which is the else. In {3, 2, 3} the else is used up by the second
    // square, so the third needs a new test: two JumpIfNo, one Jump. In {2, 3, 1, 3} the
    // always-visible square ends the if/else, and the last square again tests for itself.
    const Case cases[] = {
        {"two above 1 share a block, an always-visible one closes it", {2, 2, 1}, 1, 0,
         {false, false, true}, {true, true, true}},
        {"above 1 then at 1 or below: if/else", {2, 2, 3}, 1, 1, {false, false, true}, {true, true, false}},
        {"an if/else, a closed else, then a fresh condition", {2, 3, 1, 3}, 2, 1,
         {false, true, true, true}, {true, false, true, false}},
        {"an else block is never followed by a second else", {3, 2, 3}, 2, 1,
         {true, false, true}, {false, true, false}},
        {"at 1 or below first: the else shows above 1", {3, 2}, 1, 1, {true, false}, {false, true}},
        {"never visible modes draw nothing and need no test", {0, 1, 7}, 0, 0,
         {false, true, false}, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<DLRoundedRectangle>> squares;
        // The squares stand 20 units apart, which is the column spacing columnsDrawn samples.
        for (size_t i = 0; i < c.modes.size(); ++i)
            squares.push_back(square(QStringLiteral("S%1").arg(i), 20.0 * double(i), c.modes[i]));
        auto code = compiler();
        const QString names = spaced(rootDrawing(*code));
        EXPECT_EQ(count(names, "JumpIfNo"), c.conditions) << names.toStdString();
        EXPECT_EQ(count(names, "Jump"), c.elseJumps) << names.toStdString();
        const int columns = int(c.modes.size());
        // Both scales are run because the jump counts alone would not show a jump patched with a
        // wrong distance or a condition turned round.
        EXPECT_EQ(columnsDrawn(1, columns), c.atScale1);
        EXPECT_EQ(columnsDrawn(2, columns), c.atScale2);
        // The canvas is shared by the cases. Squares left behind would add their jumps and paint
        // to the next case.
        for (const auto& s : squares)
            removeFromCanvas(s);
    }
}

TEST_F(QBXGroupCompile, ABoundVisibilityIsTheConditionAndEqualBindingsShareIt)
{
    auto shown = library->addVariableWithName(QStringLiteral("shown"), DLVariable::KindCondition);
    auto a = square(QStringLiteral("A"), 0, 1);
    auto b = square(QStringLiteral("B"), 20, 1);
    // The squares keep mode 1 in the model, which alone would need no test; the jump counted below
    // therefore comes from the binding.
    bind(a, QStringLiteral("visibilityMode"), QStringLiteral("shown"));
    bind(b, QStringLiteral("visibilityMode"), QStringLiteral("shown"));
    auto code = compiler();
    const auto drawing = rootDrawing(*code);
    const QString names = spaced(drawing);
    EXPECT_EQ(count(names, "JumpIfNo"), 1) << names.toStdString();
    // The condition is the variable itself, right before the jump.
    const QByteArray head = code->idOf(shown->identifier())->data() + char(QBXInstructionJumpIfNo);
    EXPECT_TRUE(drawing->data().startsWith(head)) << listing(*code, drawing).toStdString();
}

TEST_F(QBXGroupCompile, GroupScopesSavesAndLayersFollowWhatTheGroupNeeds)
{
    // The group is made directly and not with add(), so it gets no frame of its own; it is placed
    // in the root group before the squares are placed in it.
    auto inner = DLGraphic::graphicWithCanvas<DLGroup>(canvas);
    canvas->rootGroup()->addGraphic(inner);
    square(QStringLiteral("A"), 0, 1, inner);
    auto b = square(QStringLiteral("B"), 20, 1, inner);
    {
        SCOPED_TRACE("a nested simple group");
        auto code = compiler();
        const QString names = spaced(rootDrawing(*code));
        // The first Begin is the nested group's scope as a child of the root, the second that of
        // its first square. The two End at the tail close them in the opposite order.
        EXPECT_TRUE(names.startsWith(QStringLiteral(" Begin Begin "))) << names.toStdString();
        EXPECT_TRUE(names.endsWith(QStringLiteral(" End End "))) << names.toStdString();
        // A group without clip, alpha or blend mode changes no drawing state that would have to be
        // saved.
        EXPECT_EQ(count(names, "ContextSave"), 0) << names.toStdString();
    }
    {
        SCOPED_TRACE("a group with a clip and nothing else");
        // The square B is a child of the group and its clip at once. It then supplies the outline
        // to cut to and is left out of the drawing.
        inner->setClip(b);
        ASSERT_FALSE(inner->isSimpleGroup());
        auto code = compiler();
        auto& groups = visitorOf<QBXCompiler_Group>(*code, *inner);
        // Here the group is compiled on its own through its visitor, so the names start with its
        // own scope and not with anything of the root group.
        const QString names = spaced(groups.drawingOfGraphic(inner, *code));
        EXPECT_TRUE(names.startsWith(QStringLiteral(" Begin ContextSave ContextBeginTransparencyLayer ")))
            << names.toStdString();
        // Read from the left: the drawn child's scope ends, then the layer, then the saved state
        // comes back, and last the group's own scope ends. Each undoes the matching step of the
        // opening, in reverse.
        EXPECT_TRUE(names.endsWith(QStringLiteral(" End ContextEndTransparencyLayer ContextRestore End ")))
            << names.toStdString();
        // The clip comes before the one child drawn; the clip child is not drawn.
        EXPECT_LT(names.indexOf(QStringLiteral(" ContextClip ")), names.indexOf(QStringLiteral(" PathDrawFill ")));
        EXPECT_EQ(count(names, "PathDrawFill"), 1) << names.toStdString();
        // Only the left square shows, cut to the right one's outline: nothing.
        EXPECT_EQ(columnsDrawn(1, 2), (std::vector<bool>{false, false}));
    }
    {
        SCOPED_TRACE("a root group without clip is its content alone");
        auto code = compiler();
        auto& groups = visitorOf<QBXCompiler_Group>(*code, *canvas->rootGroup());
        // The whole drawing equals the content byte for byte, so no scope, save or layer is put
        // around the root group, even though the nested group still has its clip.
        EXPECT_EQ(rootDrawing(*code)->data(), groups.drawingOfContentOfGroup(canvas->rootGroup(), *code)->data());
    }
}

TEST_F(QBXGroupCompile, AnIsolatedGroupSetsAlphaAndBlendModeInsideItsLayer)
{
    auto inner = DLGraphic::graphicWithCanvas<DLGroup>(canvas);
    canvas->rootGroup()->addGraphic(inner);
    square(QStringLiteral("A"), 0, 1, inner);
    inner->setAlpha(0.5);
    inner->setBlendMode(2);
    auto code = compiler();
    auto& groups = visitorOf<QBXCompiler_Group>(*code, *inner);
    // The order matters as much as the contents. Alpha and blend mode follow the save, so that the
    // restore in the suffix takes them back, and they come before the layer is begun.
    expectSameFragment(*code, groups.prefixOfGroup(inner, *code),
                       QBXBytecodeByJoining(
                           {QBXBytecodeWithInstruction(QBXInstructionContextSave),
                            QBXBytecodeWithOperand(QBXInstructionContextSetAlpha, C::prettyFloat2(0.5)),
                            QBXBytecodeWithOperand(QBXInstructionContextSetBlendMode,
                                                   QBXBytecodeWithByte(QBXInstructionEnumBlendMode, 2)),
                            QBXBytecodeWithInstruction(QBXInstructionContextBeginTransparencyLayer)}));
    // The suffix has no instruction for alpha or blend mode: ending the layer and restoring the
    // state are enough.
    expectSameFragment(*code, groups.suffixOfGroup(inner, *code),
                       QBXBytecodeByJoining({QBXBytecodeWithInstruction(QBXInstructionContextEndTransparencyLayer),
                                             QBXBytecodeWithInstruction(QBXInstructionContextRestore)}));
}

// ---------------------------------------------------------------- frames

class QBXFrameCompile : public QBXGraphicCompilerFixture {
protected:
    // The two expressions of one axis evaluated at the new frame extent.
    std::pair<double, double> axis(QBXCompiler& code, double m, double M, double s, double extent, bool fMin,
                                   bool fMax, bool fInner)
    {
        // The visitor is looked up by the model class's name, so no frame has to exist on the
        // canvas. The cast is dereferenced at once and relies on the visitors registered in SetUp.
        auto& frames = *dynamic_cast<QBXCompiler_Frame*>(
            QBXCompiler::codeGenClassOfModelClassNamed(QStringLiteral("DLFrame")));
        QBXBytecodePtr margin, size;
        // The fractions of the two edges, taken from the design layout. For m = 20.5 and s = 10
        // the edges lie at 20.5 and 30.5 and both fractions are 0.5; for m = 10.25 and s = 30.5
        // they are 0.25 and 0.75.
        const double fm = m - std::floor(m);
        const double fM = (m + s) - std::floor(m + s);
        // The extent enters the expressions as a constant written by prettyFloat2, where a real
        // frame would supply its own size. The max margin M is passed before the size s.
        frames.getExpressionsNewMinMargin(&margin, &size, m, M, s, C::prettyFloat2(extent), fMin, fMax, fInner, fm,
                                          fM, code);
        // The two expressions run on separate machines, so each must leave its number without help
        // from the other.
        return {numberLeftBy(code, margin), numberLeftBy(code, size)};
    }
};

TEST_F(QBXFrameCompile, EverySpringRowMatchesTheModelsResizingAndKeepsTheDesignSize)
{
    struct Layout {
        double m, s, M;
    };
    // All four add up to 100, so an extent of 150 grows them, 73 shrinks them and 100.5 adds half
    // a unit. They cover fractional edges, whole ones, and margins of zero.
    const Layout layouts[] = {{20.5, 10, 69.5}, {10.25, 30.5, 59.25}, {0, 100, 0}, {33, 34, 33}};
    auto code = compiler();
    for (const Layout& l : layouts) {
        // The three bits run through all eight spring combinations: 0 has nothing flexible, 5 has
        // both margins flexible and the size fixed, 7 has everything flexible.
        for (int flags = 0; flags < 8; ++flags) {
            const bool fMin = flags & 1, fInner = flags & 2, fMax = flags & 4;
            SCOPED_TRACE(testing::Message() << "m " << l.m << " s " << l.s << " M " << l.M << " flexible min "
                                            << fMin << " size " << fInner << " max " << fMax);
            const double design = l.m + l.s + l.M;
            // At the design extent there is nothing to distribute, so margin and size must come
            // back unchanged, whichever springs are set.
            const auto same = axis(*code, l.m, l.M, l.s, design, fMin, fMax, fInner);
            EXPECT_NEAR(same.first, l.m, 1e-6);
            EXPECT_NEAR(same.second, l.s, 1e-6);
            for (const double extent : {150.0, 73.0, 100.5}) {
                SCOPED_TRACE(extent);
                double modelMargin = 0, modelSize = 0;
                // The model's own resizing serves as the reference. It gets the same layout,
                // springs and edge fractions as the compiled expressions, with the extent as a
                // plain number.
                DLFrame::getNewMinMargin(&modelMargin, &modelSize, l.m, l.M, l.s, extent, fMin, fMax, fInner,
                                         l.m - std::floor(l.m), (l.m + l.s) - std::floor(l.m + l.s));
                const auto program = axis(*code, l.m, l.M, l.s, extent, fMin, fMax, fInner);
                // The constants are written to 2 places and proportions to
                // 5, so the program may differ by a rounding step at most.
                EXPECT_NEAR(program.first, modelMargin, 0.011);
                EXPECT_NEAR(program.second, modelSize, 0.011);
            }
        }
    }
}

TEST_F(QBXFrameCompile, AMarginOfTwentyAndAHalfKeepsItsHalfWhenTheFrameGrows)
{
    auto code = compiler();
    // The size is fixed at 10, so the margins share 140 units in the ratio 20.5 to 69.5. In
    // proportion the min margin would be 140 × 20.5 / 90, about 31.89; the expected 31.5 keeps the
    // .5 of the design margin.
    const auto result = axis(*code, 20.5, 69.5, 10, 150, true, true, false);
    EXPECT_DOUBLE_EQ(result.first, 31.5);
    EXPECT_DOUBLE_EQ(result.second, 10);
}

TEST_F(QBXFrameCompile, AFrameDeclaresItsRectangleAndClipsToIt)
{
    // The frame is placed before the compiler is made, since the compiler takes its frame tables
    // when it is created.
    auto frame = addFrameAt(canvas, QStringLiteral("Panel"), 0, 0, 100, 60);
    auto code = compiler();
    auto& frames = visitorOf<QBXCompiler_Frame>(*code, *frame);
    const auto declaration = frames.declarationOfFrame(frame, *code);
    ASSERT_TRUE(declaration);
    // The declaration ends by setting the variable that belongs to the frame's identifier. The
    // clip below reads that same variable, so the declaration has to run before it.
    EXPECT_TRUE(declaration->data().endsWith(
        QBXBytecodeWithIdentifierIndex(QBXInstructionSet, code->identifierIndexForIdentifier(frame->identifier()))
            ->data()));
    expectSameFragment(*code, frames.clipOfGraphic(frame, *code),
                       QBXBytecodeWithOperand(QBXInstructionContextClipRect, code->idOf(frame->identifier())));
}

} // namespace
