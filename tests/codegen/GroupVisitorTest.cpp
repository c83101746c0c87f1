// The group walk: headers and braces, prefix, clip and suffix, each child in
// its transform and layer, and the conditional blocks that share children
// of the same visibility. The probe's method is also compiled and run.

#include "GraphicVisitorsTestSupport.h"
#include "model/graphics/DLPathGraphic.h"
#include "probe/ProbeHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// A probe whose generator writes no Retina conditions (its visitors are the probe's).
class DLProbeWithoutRetinaBlocks : public DLCodeProbe {
public:
    // With false, children of modes 2 and 3 are written without a condition, and the generator
    // does not ask for the isRetina constant.
    bool wantsConditionalRetinaBlocks() const override { return false; }
};

namespace {

using GroupVisitor = VisitorTest;

// Draws the root group directly through its visitor instead of running the whole generator. The
// text therefore has no enclosing function and starts without indentation, which the exact
// comparisons below count on. If the visitor is not a group visitor, the failure is recorded and
// an empty text returned, so the test goes on without a null pointer.
QString drawingOfRoot(DLCodeProcedural& code, const std::shared_ptr<DLCanvas>& canvas)
{
    auto* visitor = dynamic_cast<DLCodeProcedural_Group*>(code.codeGenClassOfObject(*canvas->rootGroup()));
    EXPECT_TRUE(visitor);
    return visitor ? visitor->drawingOfGraphic(canvas->rootGroup(), code) : QString();
}

// All these graphics sit at y = 0 and differ only in x, so the x in each expected rectangle tells
// which child was drawn.
std::shared_ptr<DLRectangularGraphic> addShown(const std::shared_ptr<DLCanvas>& canvas, const QString& name,
                                               qint64 mode, double x)
{
    auto g = addRect(canvas, name, x, 0);
    g->setVisibilityMode(mode);
    return g;
}

// Children are drawn in order, and a conditional block stays open as long as the next child fits
// it. The modes 2, 2, 3, 2, 1 go through each transition: a opens the block, b shares it, c has
// the opposite condition and becomes its else, d cannot rejoin the closed if and opens a new one,
// and e needs no condition at all.
TEST_F(GroupVisitor, RetinaBlocksAreSharedJoinedAsElseAndReopened)
{
    auto a = addShown(canvas, QStringLiteral("a"), 2, 0);
    auto b = addShown(canvas, QStringLiteral("b"), 2, 30);
    auto c = addShown(canvas, QStringLiteral("c"), 3, 60);
    auto d = addShown(canvas, QStringLiteral("d"), 2, 90);
    auto e = addShown(canvas, QStringLiteral("e"), 1, 120);
    auto code = make({a, b, c, d, e});
    const QString text = drawingOfRoot(*code, canvas);
    // The two empty lines after a child are held back when a block ends there and written after
    // the closing brace instead. An else follows its brace directly, as empty lines between them
    // would split the pair.
    EXPECT_TEXT(text, QStringLiteral("if (isRetina)\n"
                                     "{\n"
                                     "    //// a Drawing\n"
                                     "    DLFillRect(context, \"a\", DLRectMake(0, 0, 20, 10));\n"
                                     "\n"
                                     "\n"
                                     "    //// b Drawing\n"
                                     "    DLFillRect(context, \"b\", DLRectMake(30, 0, 20, 10));\n"
                                     "}\n"
                                     "else\n"
                                     "{\n"
                                     "    //// c Drawing\n"
                                     "    DLFillRect(context, \"c\", DLRectMake(60, 0, 20, 10));\n"
                                     "}\n"
                                     "\n"
                                     "\n"
                                     "if (isRetina)\n"
                                     "{\n"
                                     "    //// d Drawing\n"
                                     "    DLFillRect(context, \"d\", DLRectMake(90, 0, 20, 10));\n"
                                     "}\n"
                                     "\n"
                                     "\n"
                                     "//// e Drawing\n"
                                     "DLFillRect(context, \"e\", DLRectMake(120, 0, 20, 10));\n"
                                     "\n"
                                     "\n"));
    // Asked after the walk, since drawing the conditional children is what makes the constant
    // necessary.
    EXPECT_TRUE(code->needsIsRetinaConstant());

    // Without conditional Retina blocks nothing is conditional.
    DLProbeWithoutRetinaBlocks plain;
    // The fixture's make function creates a plain DLCodeProbe, so the selection and the setup are
    // repeated here for the derived generator.
    DLCode::Selection selection;
    for (const auto& g : {a, b, c, d, e})
        selection.insert(g);
    plain.initWithCanvas(canvas, selection, library);
    const QString unconditional = drawingOfRoot(plain, canvas);
    // This searches the whole text for the bare letters, so the names of the graphics must not
    // contain them either.
    EXPECT_FALSE(unconditional.contains(QStringLiteral("if"))) << unconditional.toStdString();
    EXPECT_FALSE(unconditional.contains(QStringLiteral("else")));
    EXPECT_FALSE(plain.needsIsRetinaConstant());
}

// Visibility bound to an expression is grouped by that expression: neighbours with the same one
// share a block, and a different one closes it and opens its own. There is no else here, because
// two unrelated conditions are not each other's opposite.
TEST_F(GroupVisitor, BoundVisibilitySharesABlockPerExpression)
{
    library->addVariableWithName(QStringLiteral("shown"), DLVariable::KindCondition);
    library->addVariableWithName(QStringLiteral("other"), DLVariable::KindCondition);
    auto a = addRect(canvas, QStringLiteral("a"), 0, 0);
    auto b = addRect(canvas, QStringLiteral("b"), 30, 0);
    auto c = addRect(canvas, QStringLiteral("c"), 60, 0);
    bind(a, QStringLiteral("visibilityMode"), QStringLiteral("shown"));
    bind(b, QStringLiteral("visibilityMode"), QStringLiteral("shown"));
    bind(c, QStringLiteral("visibilityMode"), QStringLiteral("other"));
    auto code = make({a, b, c});
    const QString text = drawingOfRoot(*code, canvas);
    // One single block for two children shows that a and b share it.
    EXPECT_EQ(text.count(QStringLiteral("if (shown)\n{\n")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("if (other)\n{\n")), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("else")));
    // The second child must be written before the other condition starts, which rules out its
    // being moved behind it.
    EXPECT_LT(text.indexOf(QStringLiteral("\"b\"")), text.indexOf(QStringLiteral("if (other)")));
    // The last block has no following child to close it, so an equal count also shows that the end
    // of the walk closes what is still open.
    EXPECT_EQ(text.count(QLatin1Char('{')), text.count(QLatin1Char('}')));
}

// Mode 0 and a number outside the modes in use, 7, both leave the child out entirely: no header,
// no drawing and no empty condition. The child of mode 1 shows that the walk carries on after
// them.
TEST_F(GroupVisitor, ChildrenOfNoVisibilityModeAreNotDrawn)
{
    auto never = addShown(canvas, QStringLiteral("never"), 0, 0);
    auto odd = addShown(canvas, QStringLiteral("odd"), 7, 30);
    auto shown = addShown(canvas, QStringLiteral("shown"), 1, 60);
    auto code = make({never, odd, shown});
    const QString text = drawingOfRoot(*code, canvas);
    EXPECT_FALSE(text.contains(QStringLiteral("never"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("odd")));
    EXPECT_FALSE(text.contains(QStringLiteral("if")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"shown\"")));
}

// One nested tree covers the parts of the group text together. Outer holds four rectangles, each
// with a different need for a layer or transform, and an inner group with a clip. Depth shows as
// indentation: Outer stands at the margin, its children at four spaces and the contents of the
// inner group at eight.
TEST_F(GroupVisitor, HeadersBracesLayersTransformsAndTheClip)
{
    auto outer = addGroup(canvas, QStringLiteral("Outer"));
    auto faded = addRect(canvas, QStringLiteral("faded"), 0, 0, outer);
    faded->setAlpha(0.5);
    auto almost = addRect(canvas, QStringLiteral("almost"), 30, 0, outer);
    almost->setAlpha(0.9995);
    auto mixed = addRect(canvas, QStringLiteral("mixed"), 60, 0, outer);
    // The blend mode alone is enough to open a layer; the alpha is untouched and is written as 1.
    mixed->setBlendMode(27);
    auto turned = addRect(canvas, QStringLiteral("turned"), 90, 0, outer);
    turned->setRotation(90);
    // A raw line break in the name would end the generated comment and leave the word after it as
    // code, so it has to become a space. The carriage return in the mask's name below tests the
    // same.
    auto window = addGroup(canvas, QStringLiteral("Window\nline"), outer);
    auto mask = std::make_shared<DLPathGraphic>();
    mask->setCanvas(canvas);
    mask->setName(QStringLiteral("Mask\r//x"));
    window->addGraphic(mask);
    auto pane = addRect(canvas, QStringLiteral("pane"), 5, 5, window);
    // The mask is a child of this group and its clip at once, the case in which the walk could
    // write it twice.
    window->setClip(mask);
    // The mask is selected too, so its absence among the drawn children comes from its role as
    // clip and not from the selection.
    auto code = make({outer, faded, almost, mixed, turned, window, mask, pane});
    const QString text = drawingOfRoot(*code, canvas);

    // The root group writes no header; each nested group its name and braces.
    EXPECT_FALSE(text.startsWith(QStringLiteral("{"))) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("//// Outer\n{\n"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("}\n\n\n"))) << text.toStdString();
    EXPECT_EQ(text.count(QLatin1Char('{')), text.count(QLatin1Char('}')));
    // Layers: alpha 0.5 and blend mode 27; 0.9995 counts as 1.
    EXPECT_TRUE(text.contains(QStringLiteral("    DLBeginTransparencyLayer(context, 0.5, kCGBlendModeNormal);\n\n"
                                             "    DLFillRect(context, \"faded\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("    //// almost Drawing\n    DLFillRect(context, \"almost\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("DLBeginTransparencyLayer(context, 1, kCGBlendModePlusLighter);")));
    // Equal counts show that each opened layer has an end, but not that they nest properly; that
    // is left to the run at the end.
    EXPECT_EQ(text.count(QStringLiteral("DLBeginTransparencyLayer")), text.count(QStringLiteral("DLEndTransparencyLayer")));
    // The rotated child in its own transform.
    EXPECT_TRUE(text.contains(QStringLiteral("    //// turned Drawing\n    DLSaveGState(context);\n"
                                             "    CGContextTranslateCTM(context, 90, 0);\n"
                                             "    CGContextRotateCTM(context, 90 * M_PI/180);\n")))
        << text.toStdString();
    // Names in comments stay on their line.
    EXPECT_TRUE(text.contains(QStringLiteral("    //// Window line\n    {\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("        //// Clip Mask //x\n        DLClipToRect(context, ")));
    // The clip is never drawn as a child.
    EXPECT_FALSE(text.contains(QStringLiteral("Mask //x Drawing")));
    EXPECT_EQ(text.count(QStringLiteral("DLFillRect(context, \"pane\"")), 1);
    EXPECT_EQ(text.count(QStringLiteral("DLSaveGState")), text.count(QStringLiteral("DLRestoreGState")));

    // Generated and run, every state and layer is closed at its depth.
    DL_REQUIRE_TOOL(probe::haveCompiler(), "the C compiler of the build");
    // The whole method is generated here, with its function around it, because the drawing of the
    // root alone is not a program that could be compiled.
    const probe::Run run = probe::compileAndRunProgram(mainResourceText(*code), QStringLiteral("groups"));
    // Compiling and running are asserted, not just expected, as the recorded depth and calls mean
    // nothing if either step failed.
    ASSERT_TRUE(run.compiled) << run.diagnostics.toStdString() << "\n" << run.source.toStdString();
    ASSERT_TRUE(run.ran) << run.diagnostics.toStdString();
    EXPECT_EQ(run.finalDepth, 0);
    EXPECT_EQ(run.errors, 0);
    // The five are faded, almost, mixed, turned and pane; the mask appears only as the one clip
    // call.
    EXPECT_EQ(run.callsNamed(QStringLiteral("DLFillRect")).size(), 5);
    EXPECT_EQ(run.callsNamed(QStringLiteral("DLClipToRect")).size(), 1);
}

// The group is not selected, but one of its two children is. The walk must still go down into the
// group, leave out its name, and draw the selected child without its sibling.
TEST_F(GroupVisitor, SelectedGraphicsInAnUnselectedGroupAreStillDrawn)
{
    auto group = addGroup(canvas, QStringLiteral("Holder"));
    auto inside = addRect(canvas, QStringLiteral("inside"), 10, 10, group);
    addRect(canvas, QStringLiteral("left out"), 40, 10, group);
    DLCode::Selection selection;
    selection.insert(inside);
    auto code = std::make_shared<DLCodeProbe>();
    code->initWithCanvas(canvas, selection, library);
    // The selection is read back from the generator because the setup may have added the group to
    // it. In that case the group's header would be legitimate and the checks below would not
    // apply.
    if (code->selection().contains(group.get()))
        GTEST_SKIP() << "the selection was widened to the group";
    const QString text = drawingOfRoot(*code, canvas);
    EXPECT_FALSE(text.contains(QStringLiteral("Holder")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"inside\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("left out")));
}

} // namespace
