// The commands that turn shapes into Bézier graphics: outline, stroke and
// text conversions, the boolean operations (checked against an independent
// scan-line area), and sharpening.

#include "CanvasTestSupport.h"

#include "foundation/BezierPathBoolean.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLNullItem.h"
#include "platform/BezierPath.h"
#include "platform/Services.h"
#include "support/AreaOracleTestSupport.h"

#include <cmath>
#include <functional>
#include <type_traits>

namespace {

using platform::BezierPath;
using platform::Rect;

// Stands in for a document window and keeps no tool of its own: reads and writes go through the
// pointer to the fixture's integer. A command that switches the tool therefore leaves a value the
// test can compare.
class ConversionWindow : public DLDocumentWindowSupport {
public:
    // The pointer is borrowed, not owned, so the integer has to outlive the window.
    explicit ConversionWindow(qint64* tool) : m_tool(tool) {}
    qint64 canvasViewTool() const override { return *m_tool; }
    void setCanvasViewTool(qint64 tool) override { *m_tool = tool; }

private:
    qint64* m_tool;
};

// Each test places shapes on a fresh canvas, selects them, runs one document command, and then
// checks the selection, the root group's order and the undo name. The tool, document and canvas
// members are replaced together by fresh(), so pointers taken from an earlier document are stale
// after that call.
class ConversionCommands : public DocumentTest {
protected:
    // The factory has to be in place before fresh() creates a document, so that a window made for
    // it already writes to this fixture's tool.
    void SetUp() override
    {
        DocumentTest::SetUp();
        registerBezierClasses();
        DLDocumentWindowSupport::setFactory([this](DLDocument&) { return std::make_unique<ConversionWindow>(&tool); });
        fresh();
    }
    // A new document whose one canvas is 300 × 200, unflipped (y up).
    void fresh()
    {
        // A value other than 0, because the text conversion is expected to set 0; starting from 0
        // would hide whether the command switched the tool at all.
        tool = 4;
        document = newDocument();
        canvas = document->allCanvases().front();
        canvas->setIsFlipped(false);
        canvas->setOrigin({0, 0});
        canvas->setSize({300, 200});
        endStep();
    }
    // Modifier flags and the window factory are global, so they are reset here even when a test
    // stops at a failed ASSERT. The factory's lambda captures this fixture and would dangle once
    // the fixture is destroyed.
    void TearDown() override
    {
        platform::currentModifierState().setModifierFlags(0);
        DLDocumentWindowSupport::setFactory({});
        DocumentTest::TearDown();
    }

    // A filled shape of the class at the rect, frontmost in the root group.
    template <class T = DLRoundedRectangle>
    std::shared_ptr<T> shape(const QString& name, const Rect& r, const std::shared_ptr<DLLibraryItem>& fill)
    {
        // The graphic joins the root group before it is named and placed. Calls made one after
        // another therefore give a back-to-front order, which the order checks on shapesOfRoot()
        // rely on.
        auto graphic = DLGraphic::graphicWithCanvas<T>(canvas);
        canvas->rootGroup()->addGraphic(graphic);
        graphic->setName(name);
        place(*graphic, r);
        graphic->setFill(fill);
        // Without a stroke the filled outline alone decides the geometry. Tests that need a stroke
        // set its colour and width afterwards.
        graphic->setStrokeColor(nullptr);
        // The condition is resolved at compile time, so T needs no setCornerRadius unless it is
        // the rounded rectangle. Radius 0 gives square corners, which makes areas exact products:
        // a 60 × 60 shape covers 3600.
        if constexpr (std::is_same_v<T, DLRoundedRectangle>)
            graphic->setCornerRadius(0);
        return graphic;
    }
    std::shared_ptr<DLColor> color(const QString& name, const platform::Color& value)
    {
        return DLColor::colorWithName(name, value);
    }
    // Closes the undo group after selecting, so the selection is a step apart from the command
    // under test. One undo then takes back the command and leaves the shapes in place.
    void select(const std::vector<std::shared_ptr<DLGraphic>>& graphics)
    {
        canvas->setSelection(DLCanvas::GraphicSet(graphics.begin(), graphics.end()));
        endStep();
    }
    // Ends the group that collects changes automatically. Without this call between setup and
    // command, both would land in one undo step and a single undo would remove the setup too.
    void endStep() { document->undoManager().endAutomaticGrouping(); }
    QString actionName() const { return document->undoManager().undoActionName(); }
    std::vector<std::shared_ptr<DLGraphic>> shapesOfRoot() const { return canvas->rootGroup()->shapes(); }
    // A wrong count is reported but does not stop the test, and the result is null when the
    // selected graphic is not a Bézier. Callers therefore assert the pointer before they use it.
    std::shared_ptr<DLBezier> onlySelectedBezier() const
    {
        EXPECT_EQ(canvas->selection().count(), 1);
        return std::dynamic_pointer_cast<DLBezier>(canvas->selection().anyObject());
    }
    // The Bézier's outline in its group's space.
    static BezierPath outlineOf(const DLBezier& bezier) { return *bezier.bezierPathForConversion(); }
    // A running total shared by the whole process, so a test has to compare it with a value read
    // beforehand, not with zero.
    int beeps() const { return platform::currentBeeper().beepCount(); }

    qint64 tool = 4;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

void expectRectNear(const Rect& actual, const Rect& expected, double tolerance)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

// The oval lies between two neighbours, so the order check shows that the Bézier takes the oval's
// own place in the stack instead of going to the front.
TEST_F(ConversionCommands, AShapeBecomesABezierWithItsNameStyleAnchorPlaceAndSelection)
{
    const auto blue = color(QStringLiteral("Blue"), platform::Color::blueColor());
    const auto back = shape(QStringLiteral("Back"), Rect(0, 0, 40, 40), blue);
    const auto oval = shape<DLOval>(QStringLiteral("Oval 2"), Rect(50, 60, 80, 40), blue);
    oval->setStrokeColor(color(QStringLiteral("Red"), platform::Color::redColor()));
    oval->setStrokeWidth(3);
    // The centre of the oval's rect is (90, 80). An anchor away from it, at (70, 65), tells a
    // preserved anchor from one recomputed as the centre.
    oval->setAnchorWithoutMovingCanvasShapeTo({70, 65});
    const auto front = shape(QStringLiteral("Front"), Rect(200, 0, 40, 40), blue);
    const Rect before = oval->rectInCanvasSpace();
    select({oval});

    document->convertSelectionToBezier();
    endStep();

    EXPECT_EQ(actionName(), QStringLiteral("Convert Oval 2 to Bezier"));
    const auto bezier = onlySelectedBezier();
    ASSERT_TRUE(bezier);
    EXPECT_EQ(shapesOfRoot(), (std::vector<std::shared_ptr<DLGraphic>>{back, bezier, front}));
    EXPECT_EQ(bezier->name(), QStringLiteral("Oval 2"));
    EXPECT_EQ(bezier->fill(), oval->fill());
    EXPECT_EQ(bezier->strokeColor(), oval->strokeColor());
    EXPECT_EQ(bezier->strokeWidth(), 3);
    EXPECT_EQ(bezier->anchor(), (platform::Point{70, 65}));
    // The conversion may differ from the stored rect by a small rounding error in the curve
    // bounds, hence a tolerance instead of equality.
    expectRectNear(bezier->rectInCanvasSpace(), before, 0.01);
    // An ellipse of 80 × 40, curves kept.
    EXPECT_NEAR(testsupport::areaOf(outlineOf(*bezier)), M_PI * 40 * 20, 1);

    // The comparison is by pointer: undo has to bring back the very oval that was replaced, not an
    // equal copy.
    document->undoManager().undo();
    EXPECT_EQ(shapesOfRoot(), (std::vector<std::shared_ptr<DLGraphic>>{back, oval, front}));
}

// With more than one shape the action name uses a fixed plural wording instead of a shape's name.
// Each shape still becomes a Bézier of its own, and names and stacking order carry over.
TEST_F(ConversionCommands, SeveralShapesAreConvertedUnderOneName)
{
    const auto fill = color(QStringLiteral("Blue"), platform::Color::blueColor());
    const auto a = shape(QStringLiteral("A"), Rect(0, 0, 40, 40), fill);
    const auto b = shape(QStringLiteral("B"), Rect(60, 0, 40, 40), fill);
    select({a, b});

    document->convertSelectionToBezier();
    endStep();

    EXPECT_EQ(actionName(), QStringLiteral("Convert Shapes to Beziers"));
    EXPECT_EQ(canvas->selection().count(), 2);
    for (const auto& graphic : shapesOfRoot())
        EXPECT_TRUE(std::dynamic_pointer_cast<DLBezier>(graphic)) << graphic->name().toStdString();
    EXPECT_EQ(namesOf(shapesOfRoot()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

// The stroke is centred on the edge, so a width of 4 reaches 2 to either side: 100 × 50 grows to
// 104 × 54 outside and shrinks to 96 × 46 inside. The band between is 5616 − 4416 = 1200.
TEST_F(ConversionCommands, AStrokeBecomesAFilledAreaWithoutStroke)
{
    const auto red = color(QStringLiteral("Red"), platform::Color::redColor());
    const auto frame = shape(QStringLiteral("R"), Rect(20, 20, 100, 50), nullptr);
    frame->setStrokeColor(red);
    frame->setStrokeWidth(4);
    select({frame});

    document->convertSelectionStrokeToBezier();
    endStep();

    EXPECT_EQ(actionName(), QStringLiteral("Convert R Stroke to Bezier"));
    const auto bezier = onlySelectedBezier();
    ASSERT_TRUE(bezier);
    EXPECT_EQ(bezier->fill(), red);
    // The absent stroke is expressed by the library's null item, not by a null pointer, so a
    // comparison with nullptr would not recognise it.
    EXPECT_EQ(bezier->strokeColor(), document->library()->nullItem());
    EXPECT_TRUE(bezier->hasFill());
    EXPECT_FALSE(bezier->hasStroke());
    // The band 4 wide along the edges: outer 104 × 54 less inner 96 × 46.
    EXPECT_NEAR(testsupport::areaOf(outlineOf(*bezier)), 104 * 54 - 96 * 46, 2);
}

TEST_F(ConversionCommands, TextBecomesGlyphsInTheFontColourAndTheSelectTool)
{
    const auto green = color(QStringLiteral("Green"), platform::Color::greenColor());
    const auto label = shape(QStringLiteral("Label"), Rect(20, 20, 200, 60), nullptr);
    label->setText(QStringLiteral("Hello"));
    label->setFontSize(30);
    label->setFontColor(green);
    select({label});

    document->convertSelectionTextToBezier();
    endStep();

    EXPECT_EQ(actionName(), QStringLiteral("Convert Label to Bezier"));
    EXPECT_EQ(tool, 0);
    const auto bezier = onlySelectedBezier();
    ASSERT_TRUE(bezier);
    EXPECT_EQ(bezier->name(), QStringLiteral("Label"));
    EXPECT_EQ(bezier->fill(), green);
    EXPECT_FALSE(bezier->hasStroke());
    // Glyph outlines depend on the font in use, so only a lower bound is checked; it rules out an
    // empty or degenerate outline.
    EXPECT_GT(testsupport::areaOf(outlineOf(*bezier)), 50);
}

// Blank strings yield no outlines, so the command has to leave the shapes, the tool and the undo
// name as they were.
TEST_F(ConversionCommands, TextsWithoutGlyphsChangeNothingAndNameNothing)
{
    const auto a = shape(QStringLiteral("A"), Rect(0, 0, 100, 40), nullptr);
    const auto b = shape(QStringLiteral("B"), Rect(0, 60, 100, 40), nullptr);
    a->setText(QStringLiteral("   "));
    b->setText(QStringLiteral(" "));
    canvas->setSelection({a, b});
    // Set in the same group as the selection, before endStep() closes it. The name then belongs to
    // the latest undo step, and a step registered by the command would show up as a different
    // name.
    document->undoManager().setActionName(QStringLiteral("Earlier Step"));
    endStep();

    document->convertSelectionTextToBezier();
    endStep();

    EXPECT_EQ(actionName(), QStringLiteral("Earlier Step"));
    EXPECT_EQ(shapesOfRoot(), (std::vector<std::shared_ptr<DLGraphic>>{a, b}));
    EXPECT_EQ(tool, 4);
}

// ---- boolean operations ----------------------------------------------------------------------

TEST_F(ConversionCommands, BooleanResultsHaveTheAreasOfTheirOperations)
{
    using Rule = std::function<bool(const std::vector<bool>&)>;
    // Pairs the operation number given to the document with the same operation written as a
    // membership test, so the expected area does not come from the boolean code under test.
    struct Case {
        const char* what;
        qint64 operation;
        Rule rule;
    };
    // The index into the flags follows the outlines vector below: 0 is the back shape, 1 the
    // middle and 2 the front. The difference is therefore in[0] without the other two.
    const std::vector<Case> cases = {
        {"union", 0, [](const std::vector<bool>& in) { return in[0] || in[1] || in[2]; }},
        {"intersection", 1, [](const std::vector<bool>& in) { return in[0] && in[1] && in[2]; }},
        {"difference cuts the later ones from the backmost", 2,
         [](const std::vector<bool>& in) { return in[0] && !in[1] && !in[2]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        const auto back = shape<DLOval>(QStringLiteral("Back"), Rect(20, 20, 120, 100),
                                        color(QStringLiteral("Back Fill"), platform::Color::redColor()));
        const auto middle = shape(QStringLiteral("Middle"), Rect(60, 40, 120, 60),
                                  color(QStringLiteral("Middle Fill"), platform::Color::greenColor()));
        const auto front = shape<DLOval>(QStringLiteral("Front"), Rect(90, 10, 60, 90),
                                         color(QStringLiteral("Front Fill"), platform::Color::blueColor()));
        // The outlines are copied before the command runs, because it takes the source shapes out
        // of the group.
        const std::vector<BezierPath> outlines = {*back->bezierPathForConversion(), *middle->bezierPathForConversion(),
                                                  *front->bezierPathForConversion()};
        // Selected front first: the order of the canvas decides, not the selection's.
        select({front, middle, back});

        document->booleanOperation(c.operation);
        endStep();

        EXPECT_EQ(actionName(), QStringLiteral("Boolean Operation"));
        const auto result = onlySelectedBezier();
        ASSERT_TRUE(result);
        EXPECT_EQ(shapesOfRoot(), (std::vector<std::shared_ptr<DLGraphic>>{result}));
        // Back, middle and front have different fills, so this shows that the style comes from the
        // backmost shape although the front one was listed first in the selection.
        EXPECT_EQ(result->fill(), back->fill());
        // The oracle scans the original outlines and is itself an approximation, so half a percent
        // of the expected area is allowed.
        const double expected = testsupport::areaOfPathsByRule(outlines, c.rule);
        EXPECT_NEAR(testsupport::areaOf(outlineOf(*result)), expected, 0.005 * expected);
        // The anchor sits in the middle of the result.
        const Rect bounds = result->rectInGroupSpace();
        EXPECT_NEAR(result->anchorX(), bounds.midX(), 0.01);
        EXPECT_NEAR(result->anchorY(), bounds.midY(), 0.01);

        document->undoManager().undo();
        EXPECT_EQ(shapesOfRoot(), (std::vector<std::shared_ptr<DLGraphic>>{back, middle, front}));
    }
}

// An open line encloses nothing. A union has to keep it as a visible part of the path, while a
// difference has nothing to cut away with it.
TEST_F(ConversionCommands, AnOpenLineJoinsAUnionOnly)
{
    for (const qint64 operation : {0, 2}) {
        SCOPED_TRACE(operation);
        fresh();
        const auto square = shape(QStringLiteral("Square"), Rect(0, 0, 100, 100),
                                  color(QStringLiteral("Fill"), platform::Color::redColor()));
        BezierPath stroke;
        stroke.moveToPoint({50, 50});
        stroke.lineToPoint({200, 150});
        const auto line = DLBezier::bezierWithBezierPath(stroke, canvas);
        canvas->rootGroup()->addGraphic(line);
        line->setFill(nullptr);
        select({square, line});

        document->booleanOperation(operation);
        endStep();

        const auto result = onlySelectedBezier();
        ASSERT_TRUE(result);
        const Rect bounds = outlineOf(*result).bounds();
        // The line runs from (50, 50) inside the square to (200, 150) outside. Kept, it stretches
        // the bounds to 200 × 150; dropped, they stay at 100 × 100 and the area at 10000.
        if (operation == 0) {
            // The line's end reaches out of the square, unchanged.
            expectRectNear(bounds, Rect(0, 0, 200, 150), 0.01);
        } else {
            expectRectNear(bounds, Rect(0, 0, 100, 100), 0.01);
            EXPECT_NEAR(testsupport::areaOf(outlineOf(*result)), 10000, 1);
        }
    }
}

TEST_F(ConversionCommands, OptionKeepsTheSourcesUnderTheResult)
{
    const auto fill = color(QStringLiteral("Fill"), platform::Color::redColor());
    const auto a = shape(QStringLiteral("A"), Rect(0, 0, 60, 60), fill);
    const auto b = shape(QStringLiteral("B"), Rect(30, 30, 60, 60), fill);
    select({a, b});
    // The modifier is read from global state while the command runs, so it has to be set before
    // the call. It is cleared right after so that later steps see no Option key.
    platform::currentModifierState().setModifierFlags(platform::ModifierFlag::Option);

    document->booleanOperation(0);
    endStep();
    platform::currentModifierState().setModifierFlags(0);

    const auto result = onlySelectedBezier();
    ASSERT_TRUE(result);
    EXPECT_EQ(shapesOfRoot(), (std::vector<std::shared_ptr<DLGraphic>>{a, b, result}));
}

TEST_F(ConversionCommands, AnEmptyResultBeepsAndChangesNothing)
{
    const auto fill = color(QStringLiteral("Fill"), platform::Color::redColor());
    const auto a = shape(QStringLiteral("A"), Rect(0, 0, 40, 40), fill);
    const auto b = shape(QStringLiteral("B"), Rect(100, 100, 40, 40), fill);
    select({a, b});
    const QString before = actionName();
    // Whether anything can be undone is recorded before the command and compared after it, so an
    // empty step pushed by the failed operation is noticed.
    const bool couldUndo = document->undoManager().canUndo();
    const int beepsBefore = beeps();
    ChangeRecorder changes(document);

    // Operation 1 is the intersection. One square ends at 40 and the other begins at 100 on both
    // axes, so nothing is common to them.
    document->booleanOperation(1);
    endStep();

    EXPECT_EQ(beeps(), beepsBefore + 1);
    EXPECT_EQ(shapesOfRoot(), (std::vector<std::shared_ptr<DLGraphic>>{a, b}));
    EXPECT_EQ(canvas->selection().count(), 2);
    EXPECT_EQ(actionName(), before);
    EXPECT_EQ(document->undoManager().canUndo(), couldUndo);
    if (couldUndo) {
        document->undoManager().undo();
        // The step undone is the selection made before, not an empty one.
        EXPECT_TRUE(canvas->selection().isEmpty());
    }
}

TEST_F(ConversionCommands, OnlyShapesOfTheActiveGroupTakePart)
{
    const auto fill = color(QStringLiteral("Fill"), platform::Color::redColor());
    const auto a = shape(QStringLiteral("A"), Rect(0, 0, 60, 60), fill);
    const auto b = shape(QStringLiteral("B"), Rect(30, 30, 60, 60), fill);
    const auto inner = shape(QStringLiteral("Inner"), Rect(200, 0, 40, 40), fill);
    auto group = DLGroup::groupWithCanvas(canvas);
    canvas->rootGroup()->addGraphic(group);
    // The shape was created in the root group and has to leave it before it joins the nested
    // group, or it would be listed in two groups.
    inner->group()->removeGraphics({inner});
    group->addGraphic(inner);
    select({a, b, group});

    // The nested group is selected too, but only A and B lie directly in the root. The union
    // covers 7200 − 900 = 6300; the inner square would add another 1600 if it took part.
    document->booleanOperation(0);
    endStep();

    const auto result = onlySelectedBezier();
    ASSERT_TRUE(result);
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 2u);
    EXPECT_EQ(inner->group(), group);
    // Two 60-squares overlapping by 30 × 30.
    EXPECT_NEAR(testsupport::areaOf(outlineOf(*result)), 2 * 3600 - 900, 1);
}

TEST_F(ConversionCommands, PairwiseCombinationSplitsTheListInHalves)
{
    // An empty list gives an empty path, and a single path comes back with its area unchanged
    // whichever operation is asked for. Both are end cases when a list is divided.
    EXPECT_EQ(DLDocument::binaryApplyBooleanOperation(0, {}).elementCount(), 0);
    const BezierPath square = BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10));
    EXPECT_NEAR(testsupport::areaOf(DLDocument::binaryApplyBooleanOperation(1, {square})), 100, 0.01);
    // Five squares in a row, each overlapping the next by half: their union.
    std::vector<BezierPath> row;
    for (int i = 0; i < 5; ++i)
        row.push_back(BezierPath::bezierPathWithRect(Rect(i * 5, 0, 10, 10)));
    // The squares start at 0, 5, 10, 15 and 20, so the last ends at 30 and the union is a 30 × 10
    // strip. Added up without merging, the areas would come to 500.
    EXPECT_NEAR(testsupport::areaOf(DLDocument::binaryApplyBooleanOperation(0, row)), 30 * 10, 0.05);
}

TEST_F(ConversionCommands, SharpenMovesTheSelectedRectanglesOntoThePixelGrid)
{
    const auto a = shape(QStringLiteral("A"), Rect(10.3, 20.6, 30.2, 10.45), nullptr);
    const auto b = shape(QStringLiteral("B"), Rect(60.3, 20.6, 30.2, 10.45), nullptr);
    select({a});

    document->sharpen();
    endStep();

    const Rect sharp = a->rectInCanvasSpace();
    // The grid has half-point spacing, so twice each edge has to be a whole number. The left edge
    // 10.3 doubles to 20.6 and has to move, while the right edge 40.5 doubles to 81 and already
    // fits.
    for (const double edge : {sharp.minX(), sharp.minY(), sharp.maxX(), sharp.maxY()})
        EXPECT_NEAR(edge * 2, std::round(edge * 2), 1e-9) << edge;
    expectRectNear(b->rectInCanvasSpace(), Rect(60.3, 20.6, 30.2, 10.45), 1e-9);
    document->undoManager().undo();
    expectRectNear(a->rectInCanvasSpace(), Rect(10.3, 20.6, 30.2, 10.45), 1e-9);
}

} // namespace
