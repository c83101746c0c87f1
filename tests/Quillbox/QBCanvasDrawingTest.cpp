// A portable canvas drawing itself: as the program's host (named items,
// nested symbols by identifier), its arguments from overrides, bitmap
// sizes and limits, the PDF check of gradients, its content transform, and
// the pixels it draws against the editor's own snapshot of the canvas.

#include "QBModelTestSupport.h"
#include "QBXTestSupport.h"

#include "Quillbox/QBDocument.h"
#include "Quillbox/QBGradient.h"
#include "Quillbox/QBShadow.h"
#include "Quillbox/DLQuillboxBuilder.h"
#include "model/graphics/DLOval.h"
#include "platform/ArchivedObjects.h"
#include "platform/Context.h"
#include "platform/KeyedArchiver.h"
#include "render/DLCanvasRenderer.h"
#include "support/PixelTestSupport.h"

#include <array>
#include <cmath>
#include <functional>

using platform::Bitmap;
using platform::Color;
using platform::Context;
using platform::Rect;
using platform::Value;
using platform::ValueDictionary;
using qbxtest::Program;

namespace {

// A program that fills the rect with the host's colour of that name, then
// draws the named symbol when one is given.
QBXBytecodePtr qbcFillProgram(const Rect& rect, const QString& colorName, const QString& symbolKey = QString())
{
    // Operands go in before the instruction that takes them: four numbers for the path, then the
    // name for the colour, with the fill last because it needs both.
    Program p;
    p.rect(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height).op(QBXInstructionMakePathRect)
        .string(colorName).op(QBXInstructionColorWithName).op(QBXInstructionPathDrawFill);
    // The symbol call follows the fill, so the symbol's ink lands on top of the rect. Without a
    // key the call is left out and the program only fills. The closing count of 0 says that no
    // arguments go to the symbol.
    if (!symbolKey.isEmpty())
        p.op(QBXInstructionNo).num(1).string(symbolKey).count(QBXInstructionSymbolDraw, 0);
    auto bytecode = std::make_shared<QBXBytecode>();
    // The program is ended with its halt before the bytes are taken.
    bytecode->setData(p.halt().bytes());
    return bytecode;
}

// Item names here are capitalised while the programs ask for them in lower case: an item called
// "Ink" answers to "ink".
QBItemPtr qbcColorItem(const QString& name, double r, double g, double b, double a = 1)
{
    return QBItem::itemWithName(name, Value(QBColor::colorWithRed(r, g, b, a)));
}

// The canvas gets a name and a size and nothing else, so a test that wants ink must also set
// bytecode and the items its colours come from.
QBCanvasPtr qbcCanvas(const QString& name, double w, double h)
{
    auto canvas = QBObject::create<QBCanvas>();
    canvas->setName(name);
    canvas->setSize(QBSize::sizeWithWidth(w, h));
    return canvas;
}

Bitmap qbcBitmap(int w, int h, const std::function<void(Context&)>& draw)
{
    Bitmap bitmap(w, h, true);
    // Starting from zero in every pixel means that whatever alpha is found afterwards came from
    // the draw callback.
    bitmap.fill(0);
    auto context = Context::bitmapContext(bitmap);
    draw(*context);
    // The context draws into this very bitmap, so it is finished before the bitmap is handed back
    // to be read.
    context->finish();
    return bitmap;
}

// Pixels with some ink, as (minX, minY, maxX, maxY), rows from the top; all
// -1 for a clear bitmap.
std::array<int, 4> qbcInk(const Bitmap& bitmap)
{
    // -1 marks a side not found yet. It can't be a real coordinate, so callers may test the first
    // entry alone to learn whether there is ink.
    std::array<int, 4> box{-1, -1, -1, -1};
    // Alpha is the top byte of a pixel, so opaque black counts as ink too. Rows run from the top,
    // so the first inked row is the minimum and the latest one the maximum, while columns must be
    // compared. Ink at (5, 2) and (3, 4) gives 5, 2, 5, 2 after the first pixel and 3, 2, 5, 4
    // after the second.
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixelPremultiplied(x, y) >> 24) {
                // The test for a negative value lets the first pixel in; no column is smaller than
                // -1, so the comparison alone would leave the side unset.
                if (box[0] < 0 || x < box[0])
                    box[0] = x;
                if (box[1] < 0)
                    box[1] = y;
                box[2] = std::max(box[2], x);
                box[3] = y;
            }
    return box;
}

} // namespace

TEST(QBCanvasDrawingTest, SymbolsAreFoundByTheLastPartOfTheirIdentifier)
{
    auto badge = qbcCanvas(QStringLiteral("Badge"), 20, 20);
    badge->setBytecode(qbcFillProgram(Rect(0, 0, 20, 20), QStringLiteral("ink")));
    // The red belongs to the badge. The host has no items, so ink can appear only if the colour is
    // found through the symbol's own items.
    badge->setExternalItems({qbcColorItem(QStringLiteral("Ink"), 1, 0, 0)});
    auto host = qbcCanvas(QStringLiteral("Host"), 20, 20);
    // The host needs no bytecode, because the test calls its symbol drawing directly, as a running
    // program would.
    host->setSymbols({badge});
    const QString id = badge->identifier();
    struct Case {
        QString identifier;
        bool draws;
    };
    // Only the text after the last dot is matched: "Kit." before the identifier changes nothing,
    // while ".x" after it leaves "x" to look for, which no symbol has.
    for (const Case& test : {Case{QStringLiteral("Kit.") + id, true}, Case{id, true},
                             Case{QStringLiteral("a.b.") + id, true}, Case{id + QStringLiteral(".x"), false},
                             Case{QStringLiteral("Missing"), false}}) {
        SCOPED_TRACE(test.identifier.toStdString());
        // Any value other than 0 will do here; it shows that the answer below was set by the call
        // and not left over.
        quint64 result = 7;
        const Bitmap drawn = qbcBitmap(20, 20, [&](Context& c) {
            result = host->drawSymbolWithIdentifier(test.identifier, c, platform::ColorSpace::SRGB, {}, 1, false);
        });
        EXPECT_EQ(qbcInk(drawn)[0] >= 0, test.draws);
        // The answer is 0 for a missing symbol as well, so a caller can't tell from it whether
        // something was drawn.
        EXPECT_EQ(result, 0u);
    }
}

TEST(QBCanvasDrawingTest, NamesMissingFromTheExternalItemsAnswerClearValues)
{
    auto canvas = qbcCanvas(QStringLiteral("C"), 10, 10);
    canvas->setExternalItems({qbcColorItem(QStringLiteral("Ink"), 0, 0, 1)});
    // The item was stored as "Ink" and is found as "ink".
    EXPECT_EQ(canvas->colorWithName(QStringLiteral("ink"))->alphaComponent(), 1);
    // A miss answers an object and not null, which is why the result can be used without a check:
    // a colour with alpha 0, an image one unit wide, a shadow dictionary that still has its colour
    // entry.
    EXPECT_EQ(canvas->colorWithName(QStringLiteral("paper"))->alphaComponent(), 0);
    EXPECT_EQ(canvas->imageWithName(QStringLiteral("paper"))->size()->width(), 1);
    EXPECT_TRUE(canvas->shadowWithName(QStringLiteral("paper")).toDictionary().contains(Value(QStringLiteral("color"))));

    // A program drawing with an unknown colour draws transparent black.
    canvas->setBytecode(qbcFillProgram(Rect(0, 0, 10, 10), QStringLiteral("paper")));
    const Bitmap drawn = canvas->drawImageWithArguments({}, 1, false);
    // Asserted first, so that the search for ink below looks at a bitmap that was really made.
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(qbcInk(drawn)[0], -1);
}

TEST(QBCanvasDrawingTest, BitmapSizeIsTheCanvasSizeTimesTheScaleTruncated)
{
    // Both sizes have fractions. At scale 2 the width is 10.5 × 2 = 21 exactly, while the height
    // is 3.2 × 2 = 6.4 and loses its fraction to become 6.
    auto canvas = qbcCanvas(QStringLiteral("C"), 10.5, 3.2);
    const Bitmap two = canvas->drawImageWithArguments({}, 2, true);
    EXPECT_EQ(two.width(), 21);
    EXPECT_EQ(two.height(), 6);
    // Scale 0 takes the main screen's; without a screen there is none to make.
    const double screen = QBCanvas::defaultScreenScale();
    const Bitmap zero = canvas->drawImageWithArguments({}, 0, true);
    if (screen > 0)
        EXPECT_EQ(zero.width(), int(10.5 * screen));
    else
        EXPECT_TRUE(zero.isNull());
    // A damaged file's enormous canvas makes no bitmap at all.
    auto huge = qbcCanvas(QStringLiteral("Huge"), 1e6, 1e6);
    // At scale 2 this would be 2,000,000 pixels a side, or 4 × 10^12 pixels, so the size has to be
    // refused before memory is asked for.
    EXPECT_TRUE(huge->drawImageWithArguments({}, 2, true).isNull());
    // Every ordered comparison with NaN is false, so a check that only asks whether a size is too
    // large would let this one through.
    auto notANumber = qbcCanvas(QStringLiteral("NaN"), std::nan(""), 10);
    EXPECT_TRUE(notANumber->drawImageWithArguments({}, 1, true).isNull());
}

TEST(QBCanvasDrawingTest, OverridesCountOnlyWhenOfTheArgumentsOwnClass)
{
    auto canvas = qbcCanvas(QStringLiteral("C"), 10, 10);
    // The picture holds data for densities 1 and 2. The same bytes serve for both, since the test
    // reads back only the density that was chosen.
    auto image = QBImage::imageWithSize(QBSize::sizeWithWidth(2, 2), QBImage::clearPixel()->data1x(), 1);
    image->setData(QBImage::clearPixel()->data1x(), 2);
    canvas->setArguments({QBItem::itemWithName(QStringLiteral("Spot"), Value(QBPoint::pointWithX(1, 2))),
                          QBItem::itemWithName(QStringLiteral("Count"), Value(3.0)),
                          QBItem::itemWithName(QStringLiteral("Picture"), Value(image))});
    // The arguments are keyed by the lower-case form of the item names, both in the overrides
    // passed in and in the dictionary that comes back.
    const Value spot(QStringLiteral("spot")), count(QStringLiteral("count")), picture(QStringLiteral("picture"));

    // A number for a point is ignored; no entry means the program's default.
    ValueDictionary args = canvas->QBXArgumentsWithOverrides({{spot, Value(5.0)}}, 1);
    EXPECT_FALSE(args.contains(spot));
    // Count has the value 3 in its item, yet without an override it isn't passed on.
    EXPECT_FALSE(args.contains(count));
    // Now both overrides have the class of their argument, a point for a point and a number for a
    // number, and both come through in place of the stored values.
    args = canvas->QBXArgumentsWithOverrides({{spot, Value(QBPoint::pointWithX(4, 5))}, {count, Value(8.0)}}, 1);
    EXPECT_EQ(args.value(spot).toPoint(), platform::Point(4, 5));
    EXPECT_EQ(args.value(count).toDouble(), 8);

    // An image argument without override goes at its best scale.
    struct Case {
        double scale;
        double density;
    };
    // Scale 3 takes density 1 although 2 is nearer, while scale 4, a whole multiple of 2, takes
    // density 2. Scales 1 and 2 have data of their own.
    for (const Case& test : {Case{3, 1}, Case{4, 2}, Case{2, 2}, Case{1, 1}}) {
        SCOPED_TRACE(test.scale);
        args = canvas->QBXArgumentsWithOverrides({}, test.scale);
        EXPECT_EQ(args.value(picture).toDictionary().value(Value(QStringLiteral("pixelDensity"))).toDouble(),
                  test.density);
    }
}

TEST(QBCanvasDrawingTest, GradientsThatAreNotOpaqueAreReportedAsNotPDFCompatible)
{
    // Only the second stop takes the given alpha; the first stays opaque. One stop that lets the
    // background through is therefore enough for a report.
    const auto gradient = [](double alpha) {
        auto g = QBObject::create<QBGradient>();
        g->addColor(QBColor::colorWithRed(1, 0, 0, 1), 0);
        g->addColor(QBColor::colorWithRed(0, 0, 1, alpha), 1);
        auto item = QBItem::itemWithName(QStringLiteral("Fade"), Value(g));
        return item;
    };
    struct Case {
        double alpha;
        bool reported;
    };
    for (const Case& test : {Case{0.5, true}, Case{1, false}}) {
        SCOPED_TRACE(test.alpha);
        auto canvas = qbcCanvas(QStringLiteral("C"), 10, 10);
        // The program never names the gradient, and its "ink" is not among the items. The report
        // thus comes from looking through the external items, not from what gets drawn.
        canvas->setBytecode(qbcFillProgram(Rect(0, 0, 10, 10), QStringLiteral("ink")));
        canvas->setExternalItems({gradient(test.alpha)});
        // Starting from the opposite of the expected answer makes the check fail unless the call
        // sets the result.
        bool result = !test.reported;
        // The pixels are dropped; what counts is the return value, which is true when there is
        // something to report.
        qbcBitmap(10, 10, [&](Context& c) { result = canvas->drawContentsInContext(&c, {}, 1); });
        EXPECT_EQ(result, test.reported);
        // The same check for an argument's gradient.
        auto byArgument = qbcCanvas(QStringLiteral("D"), 10, 10);
        byArgument->setArguments({gradient(test.alpha)});
        // This method answers in the opposite sense, true for compatible, hence the negation.
        EXPECT_EQ(byArgument->areArgumentsCompatibleWithPDF({}), !test.reported);
    }
    // The clear gradient is not opaque either, so it fails the check on a single value, while a
    // plain number passes.
    EXPECT_FALSE(QBCanvas::isValueCompatibleWithPDF(QBGradient::clear()->QBXValue()));
    EXPECT_TRUE(QBCanvas::isValueCompatibleWithPDF(Value(3.0)));
}

TEST(QBCanvasDrawingTest, ContentIsPlacedAtTheOriginAndFlippedWhenDownwards)
{
    struct Case {
        bool downwards;
        int column;
        int rowFromTop;
    };
    // A 40 × 40 y-up bitmap; the unit square at (0, 0) of the content.
    for (const Case& test : {Case{true, 10, 20}, Case{false, 10, 19}}) {
        SCOPED_TRACE(test.downwards);
        auto canvas = qbcCanvas(QStringLiteral("C"), 40, 40);
        canvas->setOrigin(QBPoint::pointWithX(10, 20));
        canvas->setIsVerticalAxisDownwards(test.downwards);
        const Bitmap drawn = qbcBitmap(40, 40, [&](Context& c) {
            // The transform has to be in place before the fill, since it decides where the
            // content's (0, 0) lands.
            canvas->transformContextBeforeDrawingContent(c);
            c.setFillColor(Color::blackColor());
            c.fillRect(Rect(0, 0, 1, 1));
        });
        const auto box = qbcInk(drawn);
        EXPECT_EQ(box[0], test.column);
        EXPECT_EQ(box[1], test.rowFromTop);
        // First and last inked row agree, so the square is still one row high after the flip.
        EXPECT_EQ(box[3], test.rowFromTop);
    }
}

TEST(QBCanvasDrawingTest, WithoutAContextNothingIsDrawn)
{
    auto canvas = qbcCanvas(QStringLiteral("C"), 10, 10);
    canvas->setBytecode(qbcFillProgram(Rect(0, 0, 10, 10), QStringLiteral("ink")));
    // drawContents without a context falls back on the current one, so a context left over from
    // elsewhere would make this test meaningless.
    ASSERT_EQ(Context::current(), nullptr);
    EXPECT_FALSE(canvas->drawContents());
    canvas->drawBackground();  // no context: returns quietly
}

TEST(QBCanvasDrawingTest, SymbolsThatDrawThemselvesStopAtTheFirstRepeat)
{
    // A damaged file: A draws B, B draws A.
    auto a = qbcCanvas(QStringLiteral("A"), 20, 20);
    auto b = qbcCanvas(QStringLiteral("B"), 20, 20);
    // Each program needs the other canvas's identifier, so both canvases exist before either gets
    // its bytecode. A fills the left ten columns and B the right ten, which lets the inked box
    // tell who has drawn.
    a->setBytecode(qbcFillProgram(Rect(0, 0, 10, 20), QStringLiteral("ink"), b->identifier()));
    b->setBytecode(qbcFillProgram(Rect(10, 0, 10, 20), QStringLiteral("ink"), a->identifier()));
    for (const auto& c : {a, b})
        c->setExternalItems({qbcColorItem(QStringLiteral("Ink"), 0, 1, 0)});
    a->setSymbols({b});
    b->setSymbols({a});
    const Bitmap drawn = a->drawImageWithArguments({}, 1, false);
    ASSERT_FALSE(drawn.isNull());
    // Both halves: A's own and B's, then B's call back into A draws nothing.
    EXPECT_EQ(qbcInk(drawn), (std::array<int, 4>{0, 0, 19, 19}));
    // Drawn from the other end the same way.
    const Bitmap fromB = b->drawImageWithArguments({}, 1, false);
    // B alone would ink columns 10 to 19; a box that begins at column 0 shows that A was drawn as
    // well.
    EXPECT_EQ(qbcInk(fromB), (std::array<int, 4>{0, 0, 19, 19}));
    // Stopping at a repeat leaves the symbol lists as they were, so the next drawing starts from
    // the same links.
    EXPECT_EQ(a->symbols(), (QBCanvasArray{b}));
    EXPECT_EQ(b->symbols(), (QBCanvasArray{a}));
    // Canvases that use each other do not keep each other alive.
    const std::weak_ptr<QBCanvas> weakA = a, weakB = b;
    a.reset();
    b.reset();
    EXPECT_TRUE(weakA.expired());
    EXPECT_TRUE(weakB.expired());
}

TEST(QBCanvasDrawingTest, CanvasesUsingEachOtherFromAnArchiveAreReleased)
{
    // Archived with A ⇄ B and a canvas that draws itself, as a damaged file holds them.
    auto a = qbcCanvas(QStringLiteral("A"), 20, 20);
    auto b = qbcCanvas(QStringLiteral("B"), 20, 20);
    auto self = qbcCanvas(QStringLiteral("Self"), 20, 20);
    a->setSymbols({b});
    b->setSymbols({a});
    self->setSymbols({self});
    auto holder = qbcCanvas(QStringLiteral("Holder"), 20, 20);
    // B is not listed here; it gets into the archive only by way of A.
    holder->setSymbols({a, self});
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(holder);
    // The data already holds the links, so the originals can be taken apart without changing what
    // is read back.
    for (const auto& c : {a, b, self, holder})
        c->setSymbols({});
    QString error;
    auto read = std::dynamic_pointer_cast<QBCanvas>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("QBCanvas"), data, &error));
    ASSERT_TRUE(read) << error.toStdString();
    QBCanvasArray symbols = read->symbols();
    ASSERT_EQ(symbols.size(), 2u);
    // The order of the symbols is not relied on: A is brought to the front by its name.
    if (symbols[0]->name() != QStringLiteral("A"))
        std::swap(symbols[0], symbols[1]);
    ASSERT_EQ(symbols[0]->name(), QStringLiteral("A"));
    QBCanvasArray ofA = symbols[0]->symbols();
    ASSERT_EQ(ofA.size(), 1u) << "A still draws B";
    // Arrays of shared pointers compare by address, so B must point back to the very A that was
    // read, not to a second copy of it.
    EXPECT_EQ(ofA[0]->symbols(), (QBCanvasArray{symbols[0]})) << "and B still draws A";
    EXPECT_EQ(symbols[1]->symbols(), (QBCanvasArray{symbols[1]}));
    // The local arrays hold strong references, so both have to be cleared along with the root
    // before the weak pointers can tell anything. A canvas still alive after that is being kept by
    // another canvas or by itself.
    std::vector<std::weak_ptr<QBCanvas>> weak{read, symbols[0], symbols[1], ofA[0]};
    read.reset();
    symbols.clear();
    ofA.clear();
    for (size_t i = 0; i < weak.size(); ++i)
        EXPECT_TRUE(weak[i].expired()) << i;
}

// ---- against the editor ------------------------------------------------------------------

class QBCanvasCrossCheckTest : public QBModelTest {};

TEST_F(QBCanvasCrossCheckTest, ThePortableCanvasDrawsWhatTheEditorShows)
{
    canvas->setSize({60, 40});
    canvas->setBackgroundColor(Color::colorWithSRGBRed(0.9, 0.9, 0.8));
    auto brand = addColor(QStringLiteral("Brand"), Color::colorWithSRGBRed(0.1, 0.3, 0.8), DLLibraryItem::UsageStyleClass);
    auto local = addColor(QStringLiteral("Warm"), Color::colorWithSRGBRed(0.9, 0.4, 0.1));
    addRect(canvas, Rect(5, 5, 30, 20), brand);
    auto oval = DLGraphic::graphicWithCanvas<DLOval>(canvas);
    canvas->rootGroup()->addGraphic(oval);
    // The rect spans x 5 to 35 and y 5 to 25, and the oval begins at x 30 and y 12, so the two
    // overlap and the order of drawing shows in the pixels.
    place(*oval, Rect(30, 12, 25, 22));
    oval->setFill(local);
    oval->setStrokeColor(library->nullItem());
    step();

    auto builder = DLQuillboxBuilder::builderForFullDocument();
    const auto portable = builder->quillboxFromObjectAs<QBCanvas>(canvas);
    ASSERT_TRUE(portable);
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const Bitmap mine = portable->drawImageWithArguments({}, scale, true);
        // The editor is asked for the canvas's full 60 × 40 at the same scale, with background and
        // content, so that both bitmaps have the same size and cover the same things.
        const Bitmap editor = DLCanvasRenderer::rendererOfCanvas(*canvas)->bitmapForRect(
            Rect(0, 0, 60, 40), scale, DLCanvasRenderModeBackground | DLCanvasRenderModeContent,
            platform::ColorSpace::SRGB);
        ASSERT_FALSE(mine.isNull());
        ASSERT_FALSE(editor.isNull());
        // The two renderers need not agree bit for bit; a channel may differ by up to 8 steps at
        // the worst pixel.
        EXPECT_LE(testsupport::maxChannelDifference(mine, editor), 8);

        // Two blank bitmaps would agree as well, so some ink is required.
        EXPECT_NE(qbcInk(mine)[0], -1);
    }
}
