// Canvas clones: a symbol's content fitted into one group (scaled, clipped
// when it sticks out, resized through the symbol frame), parameter values
// substituted into the copied items, nested symbols unpacked or kept, the
// replacement command on the symbol, and the pixels before and after.

#include "Quillbox/QBModelTestSupport.h"

#include "model/document/DLUndoManager.h"
#include "model/library/DLSymbolParameter.h"
#include "platform/Assert.h"
#include "platform/Context.h"
#include "render/DLCanvasClone.h"
#include "support/PixelTestSupport.h"
#include "render/DLCanvasRenderer.h"
#include "support/TestSupport.h"

#include <cmath>

using platform::Color;
using platform::Rect;
using platform::Value;

namespace {

// Four separate EXPECT_NEAR checks let a failure name the component that is off and the test carry
// on. The 0.01 tolerance absorbs rounding from scaled groups, yet is far below the whole-unit
// shifts the tests look for.
void cloneExpectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 0.01);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 0.01);
    EXPECT_NEAR(actual.size.width, expected.size.width, 0.01);
    EXPECT_NEAR(actual.size.height, expected.size.height, 0.01);
}

// Counts graphics of type T or of a class derived from it, since dynamic_pointer_cast accepts
// both. It relies on allGraphics() reaching into groups: after a replacement the copied rectangles
// sit inside the new group and still have to be counted.
template <class T>
int cloneCount(const std::shared_ptr<DLCanvas>& canvas)
{
    int n = 0;
    for (const auto& g : canvas->allGraphics())
        n += std::dynamic_pointer_cast<T>(g) != nullptr;
    return n;
}

} // namespace

// Fixture with two canvases: the 240 × 120 host that carries the symbol, and the 100 × 50 provider
// "Badge" that holds the symbol's content. A symbol's scale in these tests is therefore its width
// over 100 and its height over 50.
class CanvasCloneTest : public QBModelTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, because the lines below already use the canvas it provides.
        QBModelTest::SetUp();
        canvas->setSize({240, 120});
        ink = addColor(QStringLiteral("Ink"), Color::colorWithSRGBRed(0.1, 0.2, 0.7));
        provider = addCanvas(QStringLiteral("Badge"), {100, 50});
        step();
    }
    // The single group that replaced the symbol on the host canvas.
    std::shared_ptr<DLGroup> replaceAndTakeGroup(const std::shared_ptr<DLSymbol>& symbol, bool transitively = true)
    {
        // Meant for a host whose root group holds nothing but the symbol, as any other graphic
        // would break the count of one. The result is null when the root is empty or its first
        // child is not a group, so callers assert it before use.
        symbol->replaceSymbolWithContentTransitively(transitively);
        step();
        const auto& children = canvas->rootGroup()->shapesAndGroups();
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_EQ(children.size(), 1u);
        return children.empty() ? nullptr : std::dynamic_pointer_cast<DLGroup>(children.front());
    }

    std::shared_ptr<DLColor> ink;
    std::shared_ptr<DLCanvas> provider;
};

TEST_F(CanvasCloneTest, ContentInsideTheProviderIsScaledToTheSymbolWithoutClip)
{
    addRect(provider, Rect(10, 10, 20, 20), ink);
    // Half the provider's size gives scale 0.5, so the rectangle lands at 20 + 10 × 0.5 = 25 and
    // 30 + 10 × 0.5 = 35, with its side of 20 halved to 10.
    auto symbol = addSymbol(canvas, provider, Rect(20, 30, 50, 25));
    const auto group = replaceAndTakeGroup(symbol);
    ASSERT_TRUE(group);
    EXPECT_FALSE(group->clip());
    EXPECT_NEAR(group->scaleX(), 0.5, 1e-9);
    EXPECT_NEAR(group->scaleY(), 0.5, 1e-9);
    ASSERT_EQ(group->shapesAndGroups().size(), 1u);
    cloneExpectRect(group->shapesAndGroups().front()->rectInCanvasSpace(), Rect(25, 35, 10, 10));
    EXPECT_EQ(cloneCount<DLSymbol>(canvas), 0);
}

TEST_F(CanvasCloneTest, ContentStickingOutIsClippedToTheProviderArea)
{
    // The rectangle runs from x = -10 to 20, so 10 units lie left of the provider. The symbol
    // below has the provider's own size, so the scale is 1 and the content starts at 20 - 10 = 10,
    // left of the clip.
    addRect(provider, Rect(-10, 10, 30, 20), ink);
    auto symbol = addSymbol(canvas, provider, Rect(20, 30, 100, 50));
    const auto group = replaceAndTakeGroup(symbol);
    ASSERT_TRUE(group);
    ASSERT_TRUE(group->clip());
    // The clip covers the provider's area where the symbol stood.
    cloneExpectRect(group->clip()->rectInCanvasSpace(), Rect(20, 30, 100, 50));
    // The content keeps its place relative to the symbol.
    bool found = false;
    // The clip is skipped wherever it appears among the group's children. The flag makes the test
    // fail if no content is left besides the clip, when the loop would otherwise check nothing.
    for (const auto& g : group->shapesAndGroups())
        if (g != group->clip()) {
            cloneExpectRect(g->rectInCanvasSpace(), Rect(10, 40, 30, 20));
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(CanvasCloneTest, TheFrameParameterResizesWhatItGovernsAndLeavesNoFrame)
{
    // The frame is placed and stepped before the rectangle is added, since the rectangle is
    // expected to become dependent on a frame already there. The two assertions after it confirm
    // that dependence and the frame parameter, without which the rest would prove nothing.
    auto frame = DLGraphic::graphicWithCanvas<DLFrame>(provider);
    provider->rootGroup()->addGraphic(frame);
    place(*frame, Rect(0, 0, 100, 50));
    step();
    auto governed = addRect(provider, Rect(10, 10, 80, 30), ink);
    ASSERT_TRUE(governed->transitivelyDependsOnFrame(*frame));
    ASSERT_TRUE(provider->symbolFrameParameter());

    // Plain scaling to this size would give 1.5 across and 1.2 up. The group's scale has to stay
    // 1, because the new size goes into the frame instead.
    auto symbol = addSymbol(canvas, provider, Rect(20, 30, 150, 60));
    const auto group = replaceAndTakeGroup(symbol);
    ASSERT_TRUE(group);
    EXPECT_EQ(cloneCount<DLFrame>(canvas), 0);
    EXPECT_NEAR(group->scaleX(), 1, 1e-9);
    EXPECT_NEAR(group->scaleY(), 1, 1e-9);
    // In the provider the rectangle's top is at 40, 10 below the frame's top at 50. In a frame 60
    // high the top moves to 50 and the bottom to 20, which is 30 + 20 = 50 on the host; x is 20 +
    // 10 = 30.
    ASSERT_EQ(group->shapesAndGroups().size(), 1u);
    // The governed rectangle follows the frame's new size: by default it
    // keeps its size and its distance from the frame's top, so it sits 10
    // higher in the taller frame (unscaled: the frame gives the size).
    cloneExpectRect(group->shapesAndGroups().front()->rectInCanvasSpace(), Rect(30, 50, 80, 30));
}

TEST_F(CanvasCloneTest, ParameterValuesReplaceTheCopiedItems)
{
    auto parent = addColor(QStringLiteral("Base"), Color::colorWithSRGBRed(0, 1, 0));
    auto tint = addColor(QStringLiteral("Tint"), Color::colorWithSRGBRed(0, 1, 0), DLLibraryItem::UsageParameter);
    tint->setParentColor(parent);
    step();
    // Makes sure the parent link really exists, so that its absence in the copy later on can only
    // come from the substitution.
    ASSERT_TRUE(std::dynamic_pointer_cast<DLColor>(tint->parentColor()));
    auto amount = library->addVariableWithName(QStringLiteral("Amount"), DLVariable::KindNumber);
    step();
    addRect(provider, Rect(10, 10, 20, 20), tint);
    auto symbol = addSymbol(canvas, provider, Rect(0, 0, 100, 50));
    auto red = addColor(QStringLiteral("Red"), Color::colorWithSRGBRed(1, 0, 0));

    // Values are keyed by the library item's identifier. A colour parameter takes a colour object
    // and a number variable takes a plain number.
    platform::ValueDictionary values;
    values.insert(Value(tint->identifier()), Value(red));
    values.insert(Value(amount->identifier()), Value(42.0));
    // The clone is made directly instead of through the symbol, so its own library can be
    // inspected. Copied items keep their identifiers there, which is how the copy of the tint is
    // found.
    const auto clone = DLCanvasClone::cloneOfCanvas(provider, symbol, values, false, document);
    ASSERT_TRUE(clone->canvas());
    const auto copied = std::dynamic_pointer_cast<DLColor>(clone->library()->itemWithIdentifier(tint->identifier()));
    ASSERT_TRUE(copied);
    // The derived colour is basic now, with the value's colour.
    EXPECT_FALSE(std::dynamic_pointer_cast<DLColor>(copied->parentColor()));
    EXPECT_NEAR(copied->nsColor().redComponent(), 1, 1e-6);
    EXPECT_NEAR(copied->nsColor().greenComponent(), 0, 1e-6);
    // The source stays as it was.
    EXPECT_TRUE(std::dynamic_pointer_cast<DLColor>(tint->parentColor()));

    // A value for an item of another kind is logged and changes nothing.
    testsupport::ExpectSoftAssertions expected;
    // The guard above has to exist before the mismatched clone is made, as the soft assertion is
    // raised during that call.
    platform::ValueDictionary wrong;
    wrong.insert(Value(tint->identifier()), Value(3.0));
    const auto other = DLCanvasClone::cloneOfCanvas(provider, symbol, wrong, false, document);
    const auto kept = std::dynamic_pointer_cast<DLColor>(other->library()->itemWithIdentifier(tint->identifier()));
    ASSERT_TRUE(kept);
    EXPECT_NEAR(kept->nsColor().greenComponent(), 1, 1e-6);
}

TEST_F(CanvasCloneTest, NestedSymbolsAreUnpackedOnlyWhenAsked)
{
    auto inner = addCanvas(QStringLiteral("Dot"), {20, 20});
    addRect(inner, Rect(0, 0, 20, 20), ink);
    addRect(provider, Rect(0, 0, 10, 10), ink);
    addSymbol(provider, inner, Rect(50, 10, 20, 20));
    auto symbol = addSymbol(canvas, provider, Rect(0, 0, 100, 50));
    // The provider holds one rectangle and one nested symbol. Unpacking leaves 0 symbols and at
    // least 2 rectangles; keeping the nested symbol leaves 1 symbol and at least 1 rectangle,
    // hence 2 - symbols.
    struct Case {
        bool nested;
        int symbols;
    };
    for (const Case& test : {Case{true, 0}, Case{false, 1}}) {
        SCOPED_TRACE(test.nested);
        // Cloning leaves the symbol and the provider as they are, so both cases and the final
        // replacement can start from the same symbol.
        const auto clone = DLCanvasClone::cloneOfCanvas(provider, symbol, DLCanvasClone::parameterValuesOfSymbol(*symbol, provider),
                                                        test.nested, document);
        ASSERT_TRUE(clone->canvas());
        EXPECT_EQ(cloneCount<DLSymbol>(clone->canvas()), test.symbols);
        EXPECT_GE(cloneCount<DLRectangle>(clone->canvas()), 2 - test.symbols);
    }
    // The same through the symbol itself.
    replaceAndTakeGroup(symbol, true);
    EXPECT_EQ(cloneCount<DLSymbol>(canvas), 0);
    EXPECT_EQ(cloneCount<DLRectangle>(canvas), 2);
}

TEST_F(CanvasCloneTest, AProviderDrawingItselfStaysASymbolInsteadOfUnpackingForever)
{
    addRect(provider, Rect(0, 0, 10, 10), ink);
    // A damaged file: the provider holds a symbol of itself.
    auto loop = DLGraphic::graphicWithCanvas<DLSymbol>(provider);
    provider->rootGroup()->addGraphic(loop);
    place(*loop, Rect(20, 0, 20, 20));
    loop->setSymbolProviderID(provider->symbolProviderID());
    step();
    if (!loop->symbolProviderID())
        GTEST_SKIP() << "the model refuses a symbol of its own canvas";
    // No symbol and no values are passed: the canvas is cloned on its own, with unpacking asked
    // for.
    const auto clone = DLCanvasClone::cloneOfCanvas(provider, nullptr, {}, true, document);
    ASSERT_TRUE(clone->canvas());
    // Each unpacking of the loop would bring in another copy of the same symbol, so the recursion
    // has to stop and leave exactly one in place.
    EXPECT_EQ(cloneCount<DLSymbol>(clone->canvas()), 1);
}

TEST_F(CanvasCloneTest, TheMenuCommandIsOneNamedUndoStepAndLandsOnTheSymbolsCanvas)
{
    addRect(provider, Rect(10, 10, 20, 20), ink);
    auto symbol = addSymbol(canvas, provider, Rect(20, 30, 50, 25));
    // Another canvas is the selected one.
    desk->setSingleSelectedCanvas(provider);
    step();
    symbol->replaceSymbolWithContent();
    step();
    // The rectangle appears on the symbol's canvas although the provider is selected. The provider
    // still has just its own one, so content is copied rather than moved and does not land on the
    // selected canvas.
    EXPECT_EQ(cloneCount<DLSymbol>(canvas), 0);
    EXPECT_EQ(cloneCount<DLRectangle>(canvas), 1);
    EXPECT_EQ(cloneCount<DLRectangle>(provider), 1);
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Replace Symbol with its Content"));
    // One undo has to bring the symbol back and take the copied content away, which shows that the
    // whole replacement is a single step.
    document->undoManager().undo();
    EXPECT_EQ(cloneCount<DLSymbol>(canvas), 1);
    EXPECT_EQ(cloneCount<DLRectangle>(canvas), 0);
}

TEST_F(CanvasCloneTest, ASymbolWithoutProviderIsLeftAlone)
{
    auto symbol = addSymbol(canvas, nullptr, Rect(20, 30, 50, 25));
    symbol->replaceSymbolWithContent();
    EXPECT_EQ(cloneCount<DLSymbol>(canvas), 1);
}

TEST_F(CanvasCloneTest, BoundingRectsAndInvisibleGraphics)
{
    EXPECT_EQ(DLCanvasClone::boundingRectOfGraphics({}), Rect());
    auto a = addRect(canvas, Rect(10, 10, 20, 20));
    auto b = addRect(canvas, Rect(40, 5, 10, 10));
    // The union spans x from 10 to 50 and y from 5 to 30, which gives 40 × 25.
    cloneExpectRect(DLCanvasClone::boundingRectOfGraphics({a, b}), Rect(10, 5, 40, 25));

    auto group = DLGroup::groupWithCanvas(canvas);
    canvas->rootGroup()->addGraphic(group);
    auto hidden = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    group->addGraphic(hidden);
    auto shown = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    group->addGraphic(shown);
    // One hidden graphic sits inside a group and the other directly in the root, so the removal
    // has to descend into groups as well.
    hidden->setIsHidden(true);
    b->setIsHidden(true);
    step();
    DLCanvasClone::removeInvisibleGraphicsFromGroup(canvas->rootGroup());
    const auto& top = canvas->rootGroup()->shapesAndGroups();
    EXPECT_EQ(std::count(top.begin(), top.end(), b), 0);
    EXPECT_EQ(std::count(top.begin(), top.end(), a), 1);
    EXPECT_EQ(group->shapesAndGroups().size(), 1u);
    // Compares pointers: the group is cleaned in place and keeps the very same visible object, not
    // a copy.
    EXPECT_EQ(group->shapesAndGroups().front(), shown);
}

TEST_F(CanvasCloneTest, UnpackedContentDrawsWhatTheSymbolDrew)
{
    canvas->setBackgroundColor(Color::whiteColor());
    addRect(provider, Rect(10, 10, 60, 20), ink);
    addRect(provider, Rect(50, 20, 40, 25), addColor(QStringLiteral("Warm"), Color::colorWithSRGBRed(0.9, 0.4, 0.1)));
    auto symbol = addSymbol(canvas, provider, Rect(30, 20, 150, 75));
    const unsigned mode = DLCanvasRenderModeBackground | DLCanvasRenderModeContent;
    // Has to be drawn before the replacement, as the symbol is gone afterwards.
    const auto before = DLCanvasRenderer::rendererOfCanvas(*canvas)->bitmapForRect(Rect(0, 0, 240, 120), 1, mode, platform::ColorSpace::SRGB);
    symbol->replaceSymbolWithContent();
    step();
    const auto after = DLCanvasRenderer::rendererOfCanvas(*canvas)->bitmapForRect(Rect(0, 0, 240, 120), 1, mode, platform::ColorSpace::SRGB);
    ASSERT_FALSE(before.isNull());
    ASSERT_EQ(before.width(), after.width());
    // Some difference is allowed at edges between pixels: at scale 1.5 the second rectangle ends
    // at 20 + 45 × 1.5 = 87.5.
    EXPECT_LE(testsupport::maxChannelDifference(before, after), 40);
}

TEST_F(CanvasCloneTest, UnpackedContentLooksLikeTheProviderAtTheSymbolsSize)
{
    struct Case {
        Rect content;
        Rect symbol;
    };
    // Inside the provider (no clip), and sticking out of it (clipped).
    for (const Case& test : {Case{Rect(10, 10, 60, 20), Rect(30, 20, 150, 75)},
                             Case{Rect(-20, 20, 80, 40), Rect(40, 10, 50, 25)}}) {
        SCOPED_TRACE(test.symbol.size.width);
        // Each case starts from empty canvases.
        for (const auto& c : {provider, canvas}) {
            // The graphics are gathered in a set first, so that nothing is removed from the list
            // while it is being walked.
            DLObjectSet<DLGraphic> all;
            for (const auto& g : c->rootGroup()->shapesAndGroups())
                all.insert(g);
            c->rootGroup()->removeGraphics(all);
        }
        step();
        addRect(provider, test.content, ink);
        addRect(provider, Rect(50, 20, 40, 25), addColor(QStringLiteral("Warm"), Color::colorWithSRGBRed(0.9, 0.4, 0.1)));
        auto symbol = addSymbol(canvas, provider, test.symbol);
        // 150 / 100 gives 1.5 and 50 / 100 gives 0.5. Drawing the provider at that scale yields a
        // bitmap as large as the symbol's area on the host at scale 1, so the two compare pixel by
        // pixel.
        const double scale = test.symbol.size.width / 100;
        const auto expected = DLCanvasRenderer::rendererOfCanvas(*provider)->bitmapForRect(Rect(0, 0, 100, 50), scale, DLCanvasRenderModeContent,
                                                                  platform::ColorSpace::SRGB);
        symbol->replaceSymbolWithContent();
        step();
        const auto actual =
            DLCanvasRenderer::rendererOfCanvas(*canvas)->bitmapForRect(test.symbol, 1, DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
        ASSERT_FALSE(expected.isNull());
        ASSERT_EQ(expected.width(), actual.width());
        ASSERT_EQ(expected.height(), actual.height());
        int worst = 0, inked = 0;
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x) {
                const uint32_t p = expected.pixelPremultiplied(x, y), q = actual.pixelPremultiplied(x, y);
                // Counts result pixels whose top byte, the alpha, is not zero. Without this, two
                // blank bitmaps would match perfectly and pass.
                inked += (q >> 24) != 0;
                // Walks the four bytes of each pixel. The casts to int come before the
                // subtraction, as an unsigned difference would wrap around instead of going
                // negative.
                for (int shift = 0; shift < 32; shift += 8)
                    worst = std::max(worst, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
            }
        EXPECT_LE(worst, 40);
        EXPECT_GT(inked, 0);
    }
}

TEST_F(CanvasCloneTest, FlippedCanvasesUnpackInPlaceToo)
{
    struct Case {
        bool providerFlipped;
        bool hostFlipped;
    };
    for (const Case& test : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << test.providerFlipped << test.hostFlipped);
        for (const auto& c : {provider, canvas}) {
            DLObjectSet<DLGraphic> all;
            for (const auto& g : c->rootGroup()->shapesAndGroups())
                all.insert(g);
            c->rootGroup()->removeGraphics(all);
        }
        // Both directions are set on the emptied canvases before anything is added, so the new
        // rectangle and symbol are placed under the directions being tested.
        provider->setIsFlipped(test.providerFlipped);
        canvas->setIsFlipped(test.hostFlipped);
        step();
        // The rectangle is off centre on purpose of the check: it covers y from 5 to 25 of 50, and
        // a wrong flip would put it at 25 to 45, where the pixels no longer match.
        addRect(provider, Rect(10, 5, 60, 20), ink);
        auto symbol = addSymbol(canvas, provider, Rect(30, 20, 100, 50));
        // Taken while the symbol still exists; this is the area the replacement has to fill.
        const Rect placed = symbol->rectInCanvasSpace();
        const auto expected = DLCanvasRenderer::rendererOfCanvas(*provider)->bitmapForRect(Rect(0, 0, 100, 50), 1, DLCanvasRenderModeContent,
                                                                  platform::ColorSpace::SRGB);
        symbol->replaceSymbolWithContent();
        step();
        const auto actual =
            DLCanvasRenderer::rendererOfCanvas(*canvas)->bitmapForRect(placed, 1, DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
        ASSERT_EQ(expected.width(), actual.width());
        ASSERT_EQ(expected.height(), actual.height());
        EXPECT_LE(testsupport::maxChannelDifference(expected, actual), 40);
    }
}
