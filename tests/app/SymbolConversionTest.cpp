// Convert to symbol: the selection moves onto a new canvas of its size, and a
// symbol of that canvas takes its place, all in one undo step.

#include "CanvasTestSupport.h"

#include "model/document/DLDesk.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLSymbolProviderID.h"
#include "platform/BezierPath.h"

namespace {

using platform::Rect;

// Runs the document's convert-selection command on small canvases and checks the canvas it makes,
// the symbol it leaves behind, the usage event and the undo step. SetUp installs an event sender
// that writes into the fixture, and fresh() then builds the document that the helpers work on. A
// test places rects, selects them, converts, closes the step and reads the results through desk,
// source and addedSymbol(). The helpers follow the source and desk fields, so a test that works on
// another desk must point both there first.
class SymbolConversion : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        registerBezierClasses();
        // The sender is static and captures this fixture, so TearDown puts an empty one in its
        // place before the fixture goes away.
        DLDocument::setUsageEventSender([this](const QString& name, const platform::ValueDictionary& data) {
            events.push_back({name, data});
        });
        fresh(false);
    }
    void TearDown() override
    {
        DLDocument::setUsageEventSender({});
        DocumentTest::TearDown();
    }
    // A new document whose one canvas is 400 × 300.
    void fresh(bool flipped)
    {
        events.clear();
        document = newDocument();
        desk = document->selectedDesk();
        source = document->allCanvases().front();
        source->setIsFlipped(flipped);
        source->setSize({400, 300});
        source->setOrigin({0, 0});
        // Closes the set-up edits into a step of their own, so that undoing a test's command does
        // not take the canvas's size or origin with it.
        endStep();
    }
    std::shared_ptr<DLRectangularGraphic> rect(const QString& name, const Rect& r)
    {
        auto graphic = addRect(source, name, 0, 0);
        place(*graphic, r);
        return graphic;
    }
    void select(const std::vector<std::shared_ptr<DLGraphic>>& graphics)
    {
        // The selection gets its own undo step. Undoing the conversion then stops at the state
        // with the graphics still selected.
        source->setSelection(DLCanvas::GraphicSet(graphics.begin(), graphics.end()));
        endStep();
    }
    void endStep() { document->undoManager().endAutomaticGrouping(); }
    // The symbol the command added last to the source canvas's root group.
    std::shared_ptr<DLSymbol> addedSymbol() const
    {
        const auto& members = source->rootGroup()->shapesAndGroups();
        // The command appends its symbol, so the last member is the one to look at. The result is
        // null when the group is empty or its last member is no symbol, hence the assertion in the
        // tests before it is used.
        return members.empty() ? nullptr : std::dynamic_pointer_cast<DLSymbol>(members.back());
    }

    struct Event {
        QString name;
        platform::ValueDictionary data;
    };
    std::vector<Event> events;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLDesk> desk;
    std::shared_ptr<DLCanvas> source;
};

TEST_F(SymbolConversion, TheSelectionMovesOntoANewCanvasShownByASymbol)
{
    const auto a = rect(QStringLiteral("A"), Rect(100, 50, 40, 20));
    const auto b = rect(QStringLiteral("B"), Rect(160, 50, 40, 20));
    const auto stays = rect(QStringLiteral("C"), Rect(10, 10, 20, 20));
    select({a, b});
    // Asked before the conversion, since the new canvas takes up that very place afterwards. The
    // size is the union of A and B: x from 100 to 200 and y from 50 to 70, so 100 × 20.
    const platform::Point expectedPosition = desk->bestPositionForNewCanvasOfSize({100, 20});

    document->convertSelectionToSymbol();
    endStep();

    ASSERT_EQ(desk->canvases().size(), 2u);
    const auto made = desk->canvases().back();
    EXPECT_EQ(made->size(), (platform::Size{100, 20}));
    EXPECT_EQ(made->position(), expectedPosition);
    EXPECT_GT(made->position().x, source->bounds().maxX());
    EXPECT_EQ(namesOf(made->rootGroup()->shapesAndGroups()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // Both rects move by the union's corner (100, 50): A lands on (0, 0), and B keeps its distance
    // at 160 - 100 = 60.
    EXPECT_EQ(a->rectInCanvasSpace(), Rect(0, 0, 40, 20));
    EXPECT_EQ(b->rectInCanvasSpace(), Rect(60, 0, 40, 20));

    const auto symbol = addedSymbol();
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->symbolProvider(), made);
    EXPECT_EQ(symbol->anchor(), (platform::Point{100, 50}));
    EXPECT_EQ(symbol->rectInShapeSpace(), Rect(0, 0, 100, 20));
    EXPECT_EQ(source->rootGroup()->shapesAndGroups(), (std::vector<std::shared_ptr<DLGraphic>>{stays, symbol}));
    EXPECT_EQ(desk->selectedCanvases(), (DLDesk::CanvasSet{source}));
    EXPECT_EQ(source->selection(), (DLCanvas::GraphicSet{symbol}));

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().name, QStringLiteral("convert_to_symbol"));
    EXPECT_EQ(events.front().data.value(QStringLiteral("symbol")).toString(), made->name());

    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Convert to Symbol"));
    // One undo must take back the canvas, the move, the symbol and the selection together.
    document->undoManager().undo();
    EXPECT_EQ(desk->canvases(), (DLDesk::CanvasList{source}));
    EXPECT_EQ(source->rootGroup()->shapesAndGroups(), (std::vector<std::shared_ptr<DLGraphic>>{a, b, stays}));
    EXPECT_EQ(a->rectInCanvasSpace(), Rect(100, 50, 40, 20));
    EXPECT_EQ(b->rectInCanvasSpace(), Rect(160, 50, 40, 20));
    EXPECT_EQ(source->selection(), (DLCanvas::GraphicSet{a, b}));
}

TEST_F(SymbolConversion, AFlippedSourceLowersTheAnchorByItsHeight)
{
    fresh(true);
    const auto a = rect(QStringLiteral("A"), Rect(100, 50, 40, 20));
    const auto b = rect(QStringLiteral("B"), Rect(160, 50, 40, 20));
    // Read before the conversion, which moves A to another canvas. The anchor is expected 300, the
    // source's height, below this value.
    const double top = a->rectInCanvasSpace().origin.y;
    select({a, b});

    document->convertSelectionToSymbol();
    endStep();

    const auto symbol = addedSymbol();
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->anchor(), (platform::Point{100, top - 300}));
}

TEST_F(SymbolConversion, ALineOfZeroHeightCountsAndTheOriginTypeIsCopied)
{
    source->setOriginType(2);
    endStep();
    // Read back from the source, so that the test compares the two canvases and not the number it
    // passed in.
    const qint64 originType = source->originType();
    platform::BezierPath path;
    path.moveToPoint({20, 40});
    path.lineToPoint({120, 40});
    const auto line = DLBezier::bezierWithBezierPath(path, source);
    ASSERT_TRUE(line);
    // The line spans x from 20 to 120 at y 40. If its empty height made it drop out of the union,
    // the new canvas would be only the rect's 10 × 10.
    source->rootGroup()->addGraphic(line);
    const auto a = rect(QStringLiteral("A"), Rect(50, 60, 10, 10));
    select({line, a});

    document->convertSelectionToSymbol();
    endStep();

    const auto made = desk->canvases().back();
    EXPECT_EQ(made->originType(), originType);
    // From the line's 40 to the rect's top at 70, and the line's whole length.
    EXPECT_EQ(made->size(), (platform::Size{100, 30}));
}

TEST_F(SymbolConversion, ATemplateDeskIsLeftAlone)
{
    document->addNewDeskForControl(1);
    desk = document->selectedDesk();
    // rect() and select() work through source, so it must point at the template's canvas before
    // they are called.
    source = document->singleSelectedCanvas();
    ASSERT_TRUE(source);
    const auto a = rect(QStringLiteral("A"), Rect(10, 10, 20, 20));
    select({a});
    // A copy of the list, taken before the command, to show that no canvas was added.
    const auto canvases = desk->canvases();

    document->convertSelectionToSymbol();
    endStep();

    EXPECT_EQ(desk->canvases(), canvases);
    EXPECT_EQ(a->canvas(), source);
    EXPECT_TRUE(events.empty());
}

} // namespace
