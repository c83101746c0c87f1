// Group, frame and symbol snapshots and the document renderer: clips,
// hidden children and group shadows; symbols drawn through a hand-built
// provider program (or the placeholder without one); the renderer's named
// items, programs and its guard against symbols that draw themselves.

#include "RenderTestSupport.h"

#include "Quillbox/QBXTestSupport.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLSymbol.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"
#include "render/DLDocumentRenderer.h"
#include "render/DLSymbolRenderer.h"
#include "support/TestSupport.h"

#include <cmath>

using platform::BezierPath;
using platform::Bitmap;
using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;
using platform::Value;
using qbxtest::Program;
using rendertest::drawn;
using rendertest::rendered;

namespace {

// A program that declares the colour parameter "c" (black by default) and
// fills the rect with it, under a black shadow of offset (dx, 0) when dx is
// not 0.
QByteArray fillProgram(const Rect& rect, double dx = 0, const QString& symbolKey = QString())
{
    // The parameter is declared under number 0, and the fill further down fetches its colour
    // through that same number. The two have to stay in step, or the fill would not follow the
    // value a test passes for "c".
    Program p;
    p.string(QStringLiteral("Display")).string(QStringLiteral("c")).id(QBXInstructionIdentifier, 0)
        .color(0, 0, 0, 1).op(QBXInstructionParameterColor);
    // The shadow must be set before the path is filled, since it applies to drawing that comes
    // after it.
    if (dx != 0)
        p.color(0, 0, 0, 1).num(dx).num(0).num(0).op(QBXInstructionMakeShadow).op(QBXInstructionContextSetShadow);
    p.rect(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height).op(QBXInstructionMakePathRect)
        .id(QBXInstructionId, 0).op(QBXInstructionPathDrawFill);
    // With a key, the program goes on to draw the symbol of that name after its own fill. The
    // self-drawing test gives a program its own key here.
    if (!symbolKey.isEmpty())
        p.op(QBXInstructionNo).num(1).string(symbolKey).count(QBXInstructionSymbolDraw, 0);
    return p.halt().bytes();
}

// Wraps a colour as an object value, the form the parameter maps in these tests carry.
Value colorValue(const Color& color) { return Value(std::make_shared<platform::ColorObject>(color)); }

// Installs a provider-drawing hook for the life of the object.
class HookScope {
public:
    // The setter hands back the hook that was installed before, and the object keeps it for the
    // destructor. The hook is shared by all symbol renderers, so a test that left its own in place
    // would affect the tests after it. Nested scopes have to end in reverse order.
    explicit HookScope(DLSymbolRenderer::ProviderDrawingHook hook)
        : m_previous(DLSymbolRenderer::setProviderDrawingHook(std::move(hook)))
    {
    }
    ~HookScope() { DLSymbolRenderer::setProviderDrawingHook(std::move(m_previous)); }

private:
    DLSymbolRenderer::ProviderDrawingHook m_previous;
};

} // namespace

class GroupSymbolRendererTest : public RenderTest {
protected:
    // Adds a canvas to the first desk, beside the canvas under test, and turns its flipping off,
    // so a test that wants a flipped provider has to say so. The identifier matters later: the
    // document renderer lists programs under a dot followed by it.
    std::shared_ptr<DLCanvas> newProvider(const QString& identifier, platform::Size size)
    {
        auto provider = document->desks().front()->addCanvasWithSize(size, {400, 0});
        provider->setIsFlipped(false);
        provider->setIdentifier(identifier);
        step();
        return provider;
    }
    // A null provider is allowed and leaves the symbol without a provider ID. The symbol joins the
    // root group before it is placed.
    std::shared_ptr<DLSymbol> newSymbol(const std::shared_ptr<DLCanvas>& provider, const Rect& frame)
    {
        auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(canvas);
        canvas->rootGroup()->addGraphic(symbol);
        symbol->setSymbolProviderID(provider ? provider->symbolProviderID() : nullptr);
        place(*symbol, frame);
        step();
        return symbol;
    }
};

// ---- groups ---------------------------------------------------------------------------------

TEST_F(GroupSymbolRendererTest, ClipAndHiddenChildrenAreNotDrawnButTheClipClips)
{
    auto group = newGroup();
    auto big = rectangle(Rect(0, 0, 60, 60), group);
    big->setFill(color(QStringLiteral("Red"), Color::colorWithSRGBRed(1, 0, 0)));
    auto hidden = rectangle(Rect(0, 0, 60, 60), group);
    hidden->setFill(color(QStringLiteral("Green"), Color::colorWithSRGBRed(0, 1, 0)));
    // The hidden green square covers the red one completely, so if it were drawn no red would be
    // left.
    hidden->setIsHidden(true);
    auto clip = rectangle(Rect(10, 20, 30, 20), group);
    clip->setFill(color(QStringLiteral("Blue"), Color::colorWithSRGBRed(0, 0, 1)));
    // The clip is one of the group's own children. Its blue fill must not show; its outline alone
    // limits what the others draw.
    group->setClip(clip);
    step();
    auto renderer = std::dynamic_pointer_cast<const DLGroupRenderer>(group->renderer());
    ASSERT_TRUE(renderer && renderer->clipPathInGroup());
    // The expected picture is red inside the clip's rect and nothing elsewhere. Any green or blue,
    // or red outside that rect, breaks the match.
    const Bitmap direct = drawn(60, 60, 1, [&](Context& c) {
        c.setFillColor(Color::colorWithSRGBRed(1, 0, 0));
        c.fillRect(Rect(10, 20, 30, 20));
    });
    EXPECT_TRUE(rendered(*renderer, 60, 60).hasSamePixels(direct));
}

TEST_F(GroupSymbolRendererTest, AShadowedGroupDrawsItsWholeAreaIntoEveryTile)
{
    auto group = newGroup();
    auto left = rectangle(Rect(10, 10, 30, 30), group);
    left->setFill(color(QStringLiteral("Red"), Color::colorWithSRGBRed(1, 0, 0)));
    auto right = rectangle(Rect(70, 10, 20, 30), group);
    right->setFill(color(QStringLiteral("Blue"), Color::colorWithSRGBRed(0, 0, 1)));
    // The left child's shadow falls into the right tile.
    group->setShadow(shadow(QStringLiteral("Drop"), color(QStringLiteral("Ink"), Color::blackColor()), 30, 0, 6));
    step();
    auto renderer = DLGraphicRenderer::rendererOfGraphic(*group);
    const Bitmap whole = rendered(*renderer, 100, 50);
    // The tile shows x 50 to 100 of the same group. The left child lies wholly outside it, so a
    // shadow made from the tile's own content would lack that child's part.
    const Bitmap tile = rendered(*renderer, 50, 50, 1, {50, 0});
    int differing = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            differing += tile.pixelPremultiplied(x, y) != whole.pixelPremultiplied(x + 50, y);
    EXPECT_EQ(differing, 0);
    // This is x 65 in the group, past the left child's end at 40 and before the right child's
    // start at 70, so nothing but the shadow can colour it.
    EXPECT_NE(tile.pixelPremultiplied(15, 25), 0u);  // the shadow of the left child
}

TEST_F(GroupSymbolRendererTest, GroupAndFrameThumbnails)
{
    auto group = newGroup();
    rectangle(Rect(0, 0, 10, 10), group)->setFill(document->library()->blackColor());
    auto frame = newFrame(Rect(0, 0, 30, 30));
    step();
    const auto groupThumbnail = group->miniThumbnail();
    const auto frameThumbnail = frame->miniThumbnail();
    ASSERT_TRUE(groupThumbnail && frameThumbnail);
    const Bitmap g = groupThumbnail->bestRepresentationForScale(1)->bitmap;
    const Bitmap f = frameThumbnail->bestRepresentationForScale(1)->bitmap;
    // Group: four white corner squares over a grey square, no content.
    EXPECT_EQ(rendertest::inkBox(g), Rect(2, 2, 12, 12));
    // Pixel (3, 3) lies in the first of the corner squares; full red rules out the grey of the
    // large square.
    EXPECT_EQ(g.pixelRGBA8(3, 3).r, 255);
    // Frame: a dashed square in the selection colour; dashes leave gaps.
    const Rect box = rendertest::inkBox(f);
    EXPECT_EQ(box, Rect(3, 3, 10, 10));
    int gaps = 0;
    // Counts the clear pixels along the top edge of the box, x 3 to 12. A solid line would have
    // none.
    for (int x = 3; x < 13; ++x)
        gaps += f.pixelPremultiplied(x, 3) == 0;
    EXPECT_GT(gaps, 0);
    // A frame draws nothing on the canvas.
    EXPECT_TRUE(rendertest::isClear(rendered(*DLGraphicRenderer::rendererOfGraphic(*frame), 40, 40)));
}

// ---- symbols --------------------------------------------------------------------------------

TEST_F(GroupSymbolRendererTest, ASymbolWithoutAProgramIsAnOrangePlaceholder)
{
    // A provider whose program cannot be had: the hook answers none.
    HookScope none([](const DLCanvas&, const DLSymbol*) -> std::optional<DLSymbolProviderDrawing> {
        return std::nullopt;
    });
    auto provider = newProvider(QStringLiteral("Badge"), {100, 100});
    // Two ways of having nothing to run: no provider at all, and a provider for which the hook
    // gives no program. Both must end in the same picture, and hasSymbolProvider() is false for
    // both.
    auto orphan = newSymbol(nullptr, Rect(10, 10, 40, 30));
    auto unprogrammed = newSymbol(provider, Rect(10, 10, 40, 30));
    const Bitmap direct = drawn(60, 60, 1, [&](Context& c) {
        // The placeholder is a fill of one tenth opacity over the instance's rect.
        c.setFillColor(Color::orangeColor().colorWithAlphaComponent(0.1));
        c.fillRect(Rect(10, 10, 40, 30));
    });
    for (const auto& symbol : {orphan, unprogrammed}) {
        auto renderer = std::dynamic_pointer_cast<const DLSymbolRenderer>(symbol->renderer());
        ASSERT_TRUE(renderer);
        EXPECT_FALSE(renderer->hasSymbolProvider());
        EXPECT_TRUE(rendered(*renderer, 60, 60).hasSamePixels(direct));
    }
}

TEST_F(GroupSymbolRendererTest, ASymbolRunsItsProvidersProgramScaledIntoItsRect)
{
    auto provider = newProvider(QStringLiteral("Badge"), {100, 100});
    const QByteArray program = fillProgram(Rect(0, 0, 50, 50), 10);
    int asked = 0;
    HookScope hook([&](const DLCanvas& canvas, const DLSymbol* symbol) -> std::optional<DLSymbolProviderDrawing> {
        // The hook may be asked about other canvases too; answering none keeps the program and the
        // counter to this provider.
        if (&canvas != provider.get())
            return std::nullopt;
        ++asked;
        DLSymbolProviderDrawing drawing;
        drawing.bytecode = program;
        // Values are supplied when the call is made for an instance. Without a symbol the drawing
        // carries the program alone.
        if (symbol)
            drawing.parameterValues = {{QStringLiteral("c"), colorValue(Color::colorWithSRGBRed(1, 0, 0))},
                                       {QStringLiteral("gone"), Value()}};
        return drawing;
    });
    // An instance of 200 × 100 over a provider of 100 × 100 gives a scale of 2 across and 1 up.
    auto symbol = newSymbol(provider, Rect(0, 0, 200, 100));
    // Has to be in place before the renderer is made, because the message about the nil value is
    // logged while the snapshot is taken.
    testsupport::LogCapture log;
    auto renderer = std::dynamic_pointer_cast<const DLSymbolRenderer>(symbol->renderer());
    ASSERT_TRUE(renderer && renderer->hasSymbolProvider());
    EXPECT_TRUE(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("Current value of parameter gone is nil!")));
    // Two values went in and one is left: "gone" has no value and is dropped with the message
    // above.
    EXPECT_EQ(renderer->parameterValues().count(), 1);
    EXPECT_GT(asked, 0);

    // Scales (2, 1); programs get display scale × hypot(2, 1) / √2 ≈ 1.5811,
    // which their shadows are multiplied by.
    const double factor = std::hypot(2.0, 1.0) / std::sqrt(2.0);
    EXPECT_NEAR(factor, 1.5811, 1e-4);
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const Bitmap direct = drawn(220, 110, scale, [&](Context& c) {
            // Repeats the renderer's steps by hand. The order matters: the clip is set in shape
            // space, then comes the move to the rect, then the scaling, and the provider's origin
            // last, so that the origin is scaled as well.
            c.concatCTM(renderer->groupFromShapeTransform());
            c.clipToPath(*renderer->drawingPathInShape());
            c.translateCTM(renderer->x(), renderer->y());
            c.scaleCTM(2, 1);
            c.translateCTM(renderer->symbolProviderOriginConsideringFlipness().x,
                           renderer->symbolProviderOriginConsideringFlipness().y);
            // The shadow's offset does not follow the context's transform, so it is multiplied
            // here by hand. At scale 2 the program's 10 becomes 10 × 2 × 1.5811 ≈ 31.62 pixels.
            c.setShadow({10 * scale * factor, 0}, 0, Color::colorWithSRGBRed(0, 0, 0));
            c.setFillColor(Color::colorWithSRGBRed(1, 0, 0));
            c.fillRect(Rect(0, 0, 50, 50));
        });
        // Allows one step per colour channel for rounding.
        EXPECT_LE(rendertest::maxChannelDifference(rendered(*renderer, 220, 110, scale), direct), 1);
    }
    // Drawing leaves the snapshot's values as they were.
    rendered(*renderer, 220, 110);
    EXPECT_EQ(renderer->parameterValues().count(), 1);
}

TEST_F(GroupSymbolRendererTest, AFlippedProviderIsDrawnUpsideDownInTheRect)
{
    auto provider = newProvider(QStringLiteral("Badge"), {100, 100});
    provider->setIsFlipped(true);
    step();
    HookScope hook([&](const DLCanvas&, const DLSymbol*) -> std::optional<DLSymbolProviderDrawing> {
        DLSymbolProviderDrawing drawing;
        // A band 20 high at y 0. Drawn unflipped it would sit at the opposite end of the rect, so
        // the picture shows whether the flip took place.
        drawing.bytecode = fillProgram(Rect(0, 0, 100, 20));
        return drawing;
    });
    auto symbol = newSymbol(provider, Rect(0, 0, 100, 100));
    auto renderer = std::dynamic_pointer_cast<const DLSymbolRenderer>(symbol->renderer());
    ASSERT_TRUE(renderer && renderer->symbolProviderIsFlipped());
    const Bitmap bitmap = rendered(*renderer, 100, 100);
    // The band at the provider's y 0..20 (its top, y down) is at the top of the instance.
    const Point origin = renderer->symbolProviderOriginConsideringFlipness();
    const Bitmap direct = drawn(100, 100, 1, [&](Context& c) {
        c.concatCTM(renderer->groupFromShapeTransform());
        c.clipToPath(*renderer->drawingPathInShape());
        c.translateCTM(renderer->x(), renderer->y());
        // Together with the move by minus the height this maps y to 100 − y, so the band from 0 to
        // 20 lands on 80 to 100. The move comes after the mirroring and is therefore made along
        // the flipped axis.
        c.scaleCTM(1, -1);
        c.translateCTM(0, -renderer->height());
        c.translateCTM(origin.x, origin.y);
        c.setFillColor(Color::colorWithSRGBRed(0, 0, 0));
        c.fillRect(Rect(0, 0, 100, 20));
    });
    EXPECT_LE(rendertest::maxChannelDifference(bitmap, direct), 1);
}

// ---- the document renderer ---------------------------------------------------------------

TEST_F(GroupSymbolRendererTest, DocumentRendererAnswersLibraryItemsByIdentifier)
{
    auto red = color(QStringLiteral("Red"), Color::colorWithSRGBRed(1, 0, 0));
    // Items are looked up by their identifier below, not by the display names given here.
    auto ramp = gradient(QStringLiteral("Ramp"), red, document->library()->blackColor());
    auto drop = shadow(QStringLiteral("Drop"), red, 3, -2, 5);
    auto checker = checkerImage(QStringLiteral("Checker"), 8);
    auto renderer = DLDocumentRenderer::rendererWithDocument(document);
    auto context = qbxtest::scratchContext();

    ASSERT_TRUE(renderer->colorWithName(red->identifier()));
    EXPECT_EQ(*renderer->colorWithName(red->identifier()), red->nsColor());
    // An unknown colour or gradient gives an empty answer, which the caller has to check for.
    EXPECT_FALSE(renderer->colorWithName(QStringLiteral("missing")));
    ASSERT_TRUE(renderer->gradientWithName(ramp->identifier()));
    EXPECT_FALSE(renderer->gradientWithName(QStringLiteral("missing")));

    // Shadows are answered as a dictionary with the keys offset, blurRadius and color.
    const auto map = renderer->shadowWithName(drop->identifier()).toDictionary();
    EXPECT_EQ(map.value(Value(QStringLiteral("offset"))).toSize(), drop->nsShadow().shadowOffset());
    EXPECT_EQ(map.value(Value(QStringLiteral("blurRadius"))).toDouble(), 5);
    auto shadowColor = map.value(Value(QStringLiteral("color"))).objectAs<platform::ColorObject>();
    ASSERT_TRUE(shadowColor && shadowColor->color());
    EXPECT_EQ(*shadowColor->color(), *drop->nsShadow().shadowColor());
    // Unlike colours and gradients, an unknown shadow still gives a dictionary, with a blur of 0.
    const auto missing = renderer->shadowWithName(QStringLiteral("missing")).toDictionary();
    EXPECT_EQ(missing.value(Value(QStringLiteral("blurRadius"))).toDouble(), 0);

    // The flag and the colour space take no part in the image answer.
    const Bitmap image = renderer->imageWithName(checker->identifier(), *context, false, 1, platform::ColorSpace::SRGB);
    EXPECT_EQ(image.width(), 8);
    EXPECT_TRUE(image.hasSamePixels(
        renderer->imageWithName(checker->identifier(), *context, true, 1, platform::ColorSpace::DisplayP3)));
    // The number passed in is a fallback: the image that exists answers its own density of 1 in
    // spite of the 2, while the missing one gives back the 3.
    EXPECT_EQ(renderer->pixelDensityOfImageWithName(checker->identifier(), 2), 1);
    EXPECT_EQ(renderer->pixelDensityOfImageWithName(QStringLiteral("missing"), 3), 3);
}

TEST_F(GroupSymbolRendererTest, ProgramsOfUsedProvidersAndOfTheCanvasesGiven)
{
    auto used = newProvider(QStringLiteral("Used"), {50, 50});
    auto exported = newProvider(QStringLiteral("Exported"), {50, 50});
    newSymbol(used, Rect(0, 0, 50, 50));
    HookScope hook([&](const DLCanvas& canvas, const DLSymbol*) -> std::optional<DLSymbolProviderDrawing> {
        DLSymbolProviderDrawing drawing;
        // The identifier itself serves as the program, so the map shows which canvas an entry came
        // from. It is not run here.
        drawing.bytecode = canvas.identifier().toUtf8();
        return drawing;
    });
    // Without a set of canvases, the one provider that a symbol uses is listed. "Exported" has no
    // instance and is left out.
    const auto plain = DLDocumentRenderer::rendererWithDocument(document)->canvasBytecodes();
    EXPECT_EQ(plain.keys(), QStringList{QStringLiteral(".Used")});
    DLObjectSet<DLCanvas> given;
    given.insert(exported);
    // "Used" now qualifies twice, through its symbol and through the set, and must still appear
    // once, which makes two entries in total.
    given.insert(used);
    const auto withGiven = DLDocumentRenderer::rendererWithDocument(document, &given)->canvasBytecodes();
    EXPECT_EQ(withGiven.size(), 2);
    EXPECT_EQ(withGiven.value(QStringLiteral(".Exported")), QByteArray("Exported"));
    EXPECT_EQ(withGiven.value(QStringLiteral(".Used")), QByteArray("Used"));
}

TEST_F(GroupSymbolRendererTest, NestedSymbolsDrawOnceAndASelfDrawingOneStops)
{
    auto inner = newProvider(QStringLiteral("Inner"), {20, 20});
    auto self = newProvider(QStringLiteral("Self"), {20, 20});
    // "Self" fills a translucent square and then draws itself (a damaged
    // file); "Inner" is an ordinary nested symbol.
    HookScope hook([&](const DLCanvas& canvas, const DLSymbol*) -> std::optional<DLSymbolProviderDrawing> {
        DLSymbolProviderDrawing drawing;
        drawing.bytecode = fillProgram(Rect(0, 0, 10, 10), 0,
                                       canvas.identifier() == QStringLiteral("Self") ? QStringLiteral(".Self")
                                                                                           : QString());
        return drawing;
    });
    // Neither canvas has an instance, so they have to be handed over for their programs to be
    // found.
    DLObjectSet<DLCanvas> given;
    given.insert(inner);
    given.insert(self);
    auto renderer = DLDocumentRenderer::rendererWithDocument(document, &given);
    // Half-transparent blue shows how often the square was painted, which an opaque colour would
    // hide.
    const platform::ValueDictionary half{
        {Value(QStringLiteral("c")), colorValue(Color::colorWithSRGBRed(0, 0, 1, 0.5))}};
    for (const char* key : {".Inner", ".Self"}) {
        SCOPED_TRACE(key);
        const Bitmap bitmap = drawn(10, 10, 1, [&](Context& c) {
            renderer->drawSymbolWithIdentifier(QString::fromLatin1(key), c, platform::ColorSpace::SRGB, half, 1,
                                               false);
        });
        // One layer of the half-transparent blue, not many.
        EXPECT_NEAR(bitmap.pixelRGBA8(5, 5).a, 128, 1);
    }
    auto context = qbxtest::scratchContext();
    // An unknown key is no error: the call returns 0.
    EXPECT_EQ(renderer->drawSymbolWithIdentifier(QStringLiteral("missing"), *context, platform::ColorSpace::SRGB, half,
                                                 1, false),
              0u);
    // The caller's map is the caller's.
    EXPECT_EQ(half.count(), 1);
}

// A provider with a symbol frame is not scaled: its frame parameter gets the
// instance's frame value moved by minus the provider's origin (the zero rect
// when the instance has none), and the snapshot's own values stay as taken.
TEST_F(GroupSymbolRendererTest, ASymbolFrameParameterGetsTheFrameMovedByTheOrigin)
{
    auto provider = newProvider(QStringLiteral("Card"), {100, 100});
    // An origin other than zero, with different x and y, is what makes the move of the frame
    // visible.
    provider->setOrigin({10, 20});
    step();
    Program p;
    // The frame parameter is declared under number 0; the path is then made from that same number,
    // so the filled rect is the very value the program received.
    p.string(QStringLiteral("Display")).string(QStringLiteral("frame")).id(QBXInstructionIdentifier, 0)
        .rect(-1000, -1000, 0, 0).rect(1000, 1000, 1000, 1000).rect(0, 0, 5, 5).op(QBXInstructionParameterRect)
        .id(QBXInstructionId, 0).op(QBXInstructionMakePathRect).color(0, 0, 0, 1).op(QBXInstructionPathDrawFill)
        .halt();
    const QByteArray program = p.bytes();
    // The hook captures this by reference and reads it when asked, so the loop below can change
    // the answer from case to case without a new hook.
    std::optional<Value> frameValue = Value(Rect(30, 40, 20, 10));
    HookScope hook([&](const DLCanvas&, const DLSymbol* symbol) -> std::optional<DLSymbolProviderDrawing> {
        DLSymbolProviderDrawing drawing;
        drawing.bytecode = program;
        drawing.hasSymbolFrame = true;
        drawing.symbolFrameParameterIdentifier = QStringLiteral("frame");
        if (symbol && frameValue)
            drawing.parameterValues = {{QStringLiteral("frame"), *frameValue}};
        return drawing;
    });
    // Twice as wide as the provider. If the symbol were scaled, the 20 × 10 rect would come out 40
    // wide.
    const Rect instance(5, 5, 200, 100);
    struct Case {
        const char* name;
        std::optional<Value> value;
        Rect expected;  // in the instance's shape space
    };
    // The given frame reaches the program as (30 − 10, 40 − 20), that is (20, 20), and is expected
    // at (30, 40) in the picture, so the origin cancels out again. For the missing value the
    // expected rect has no area, so the picture must stay empty.
    const Case cases[] = {
        {"given", Value(Rect(30, 40, 20, 10)), Rect(30, 40, 20, 10)},
        {"missing: the zero rect moved by minus the origin", std::nullopt, Rect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be set before the symbol and its renderer are made, because the hook supplies the
        // value for the snapshot.
        frameValue = c.value;
        auto symbol = newSymbol(provider, instance);
        auto renderer = std::dynamic_pointer_cast<const DLSymbolRenderer>(symbol->renderer());
        ASSERT_TRUE(renderer && renderer->symbolProviderHasSymbolFrame());
        // Taken before the drawing below, as the moved frame must go to the program without
        // replacing the instance's own value.
        const platform::ValueDictionary before = renderer->parameterValues();
        const Bitmap direct = drawn(220, 120, 1, [&](Context& ctx) {
            ctx.concatCTM(renderer->groupFromShapeTransform());
            ctx.setFillColor(Color::colorWithSRGBRed(0, 0, 0));
            ctx.fillRect(c.expected);
        });
        EXPECT_LE(rendertest::maxChannelDifference(rendered(*renderer, 220, 120), direct), 1);
        // The moved frame would show up here as a changed value, and the zero rect of the second
        // case as an added one.
        EXPECT_EQ(renderer->parameterValues(), before);
    }
}
