// The change bracket: nesting, the record, the outermost end's stages and the
// behaviour under exceptions and observers that change the document.

#include "AppTestSupport.h"

#include "model/document/DLDesk.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"
#include "platform/Assert.h"

#include <stdexcept>

namespace {

// Checks how a document gathers changes between beginChanges and endChanges and announces them.
// Each begin, and each "will" call, opens a level that an end or the matching "did" closes. What
// is reported meanwhile goes into one shared record, and the outermost end updates the canvases
// and then posts that record to observers. Most tests create a ChangeRecorder after their setup,
// so that it counts just the notifications under test, and then compare its records and the depth,
// which must return to zero even after an exception. The log capture here collects the lines
// logged while it exists, for tests that expect a logged failure.
class BracketLogCapture {
public:
    BracketLogCapture()
    {
        // The handler keeps a pointer to this object, so the object must stay where it is for as
        // long as the handler is installed.
        m_previous = platform::setLogHandler([this](const QString& line) { lines.append(line); });
    }
    // Puts the earlier handler back, as the installed one would otherwise write into a destroyed
    // object. Nested captures have to end in reverse order of their creation.
    ~BracketLogCapture() { platform::setLogHandler(m_previous); }
    // Matches part of a line, so a test can name just the telling words of a longer message.
    bool contains(const QString& text) const
    {
        for (const QString& line : lines)
            if (line.contains(text))
                return true;
        return false;
    }
    QStringList lines;

private:
    platform::LogHandler m_previous;
};

std::shared_ptr<DLGraphic> appendNamedGraphic(const std::shared_ptr<DLCanvas>& canvas, const QString& name)
{
    auto graphic = std::make_shared<DLGraphic>();
    // An index equal to the current count appends at the front. The name is set after the graphic
    // has joined the tree.
    canvas->rootGroup()->addShapeOrGroup(graphic, canvas->rootGroup()->shapesAndGroups().size());
    graphic->setName(name);
    return graphic;
}

TEST_F(DocumentTest, NestedBracketsPostOnceWithEveryChange)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    ChangeRecorder recorder(document);
    document->beginChanges();
    document->canvasWillChange(canvas);
    document->beginChanges();
    document->metadataWillChange();
    document->beginChanges();
    document->canvasWillChangeSize(canvas);
    document->canvasDidChangeSize(canvas);
    document->endChanges();
    document->metadataDidChange();
    document->endChanges();
    document->canvasDidChange(canvas);
    // Six levels were opened, three by beginChanges and three by "will" calls, and five are closed
    // by now. One level is left, so nothing may have been posted yet.
    EXPECT_EQ(recorder.count(), 0);
    EXPECT_EQ(document->changeDepth(), 1u);
    document->endChanges();
    ASSERT_EQ(recorder.count(), 1);
    const auto& r = recorder.last();
    EXPECT_TRUE(r->metadataDidChange());
    EXPECT_TRUE(r->canvasesWithChangedContent().contains(canvas));
    EXPECT_TRUE(r->canvasesWithChangedSize().contains(canvas));
    // The symbol cache was never reported by itself. It is marked as a result of the canvas
    // changes, while the code generation flag, which none of these calls touches, stays false.
    EXPECT_TRUE(r->canvasesWithInvalidatedSymbolCache().contains(canvas));
    EXPECT_FALSE(r->codeGenerationAttributeDidChange());
    EXPECT_EQ(document->changeDepth(), 0u);
    // The record lives only as long as the bracket. The recorder still holds its own pointer to
    // it.
    EXPECT_EQ(document->changes(), nullptr);
}

TEST_F(DocumentTest, RecordHoldsMembersOnceAndTheLastSelection)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto a = appendNamedGraphic(canvas, QStringLiteral("A"));
    auto b = appendNamedGraphic(canvas, QStringLiteral("B"));
    ChangeRecorder recorder(document);
    {
        DLChangeBracket bracket(document);
        // The same canvas is reported twice and must count once in the record.
        for (int i = 0; i < 2; ++i) {
            document->canvasWillChange(canvas);
            document->canvasDidChange(canvas);
        }
        canvas->setSelection({a});
        canvas->setSelection({b});
        a->setName(QStringLiteral("A2"));
        b->setName(QStringLiteral("B2"));
    }
    ASSERT_EQ(recorder.count(), 1);
    const auto& r = recorder.last();
    EXPECT_EQ(r->canvasesWithChangedContent().count(), 1);
    // For the selection the later value replaces the earlier one, so {a} followed by {b} leaves
    // {b}. Changed names add up instead, and both graphics stay listed.
    EXPECT_EQ(r->changedSelectionInCanvases().value(canvas->key()), (DLObjectSet<DLGraphic>{b}));
    EXPECT_EQ(r->graphicsWithChangedNameInCanvases().value(canvas->key()), (DLObjectSet<DLGraphic>{a, b}));
    EXPECT_TRUE(r->description().contains(QStringLiteral("graphicsWithChangedNameInCanvases")));
}

TEST_F(DocumentTest, OutermostEndRunsItsStagesInOrder)
{
    auto document = newDocument();
    QStringList log;
    auto desk = document->desks().front();
    auto a = LoggingCanvas::addTo(desk, &log, QStringLiteral("A"));
    auto b = LoggingCanvas::addTo(desk, &log, QStringLiteral("B"));
    a->providers = {b};  // A draws B as a symbol
    std::shared_ptr<DLLibraryItem> item =
        document->library()->addColorWithName(QStringLiteral("Color"), platform::Color::redColor());
    QStringList atDelivery;
    // Copies the log at the moment of delivery. Finding every stage in the copy shows that the
    // canvases were brought up to date before observers were told.
    ChangeRecorder recorder(document, [&](const DLDocumentChangesPtr&) { atDelivery = log; });
    // Drops whatever was logged while the canvases were being added.
    log.clear();
    {
        DLChangeBracket bracket(document);
        document->libraryWillChangeValueOfItem(*document->library(), item);
        document->libraryDidChangeValueOfItem(*document->library(), item);
        document->canvasWillChange(b);
        document->canvasDidChange(b);
    }
    ASSERT_EQ(recorder.count(), 1);
    // The values stage visits the canvases in document order, A then B. The symbols stage turns
    // this round, because A draws B and needs B to be current first. Anchors and finished are
    // logged for B alone, the canvas reported as changed, and the renderer stage reaches both
    // again in document order.
    EXPECT_EQ(atDelivery, (QStringList{
                              QStringLiteral("A:values(1)"), QStringLiteral("B:values(1)"),
                              QStringLiteral("B:symbols(1)"), QStringLiteral("A:symbols(1)"),
                              QStringLiteral("B:anchors"), QStringLiteral("B:finished"),
                              QStringLiteral("A:renderer"), QStringLiteral("B:renderer"),
                          }));
    EXPECT_NE(document->cachedRenderer(), nullptr);
}

TEST_F(DocumentTest, SymbolCycleFallsBackToDocumentOrder)
{
    auto document = newDocument();
    QStringList log;
    auto desk = document->desks().front();
    auto a = LoggingCanvas::addTo(desk, &log, QStringLiteral("A"));
    auto b = LoggingCanvas::addTo(desk, &log, QStringLiteral("B"));
    // Each canvas now waits for the other, so no order can satisfy both.
    a->providers = {b};
    b->providers = {a};
    BracketLogCapture capture;
    log.clear();
    ChangeRecorder recorder(document);
    // With no bracket around it, this pair is itself the outermost one, and its end runs all the
    // stages.
    document->canvasWillChange(b);
    document->canvasDidChange(b);
    EXPECT_TRUE(capture.contains(QStringLiteral("circular dependency")));
    // Both canvases are still updated, once each. A comes first because of its place in the
    // document, although B is the one that changed.
    EXPECT_EQ(log.filter(QStringLiteral("symbols")), (QStringList{QStringLiteral("A:symbols(1)"), QStringLiteral("B:symbols(1)")}));
    EXPECT_EQ(recorder.count(), 1);
}

TEST_F(DocumentTest, DesksRemovedDuringTheBracketAreDropped)
{
    auto document = newDocument();
    auto first = document->desks().front();
    auto second = DLDesk::deskWithDocument(document);
    document->setDesks({first, second});
    ChangeRecorder recorder(document);
    {
        DLChangeBracket bracket(document);
        // The change is recorded while the desk still belongs to the document. The desk leaves
        // before the bracket ends, so observers must not be handed it.
        second->setName(QStringLiteral("Gone"));
        first->setName(QStringLiteral("Kept"));
        document->setDesks({first});
    }
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_EQ(recorder.last()->desksWithChangedName(), (DLObjectSet<DLDesk>{first}));
    EXPECT_TRUE(recorder.last()->desksStructureDidChange());
}

TEST_F(DocumentTest, EndWithoutBeginIsLoggedAndPostsNothing)
{
    auto document = newDocument();
    ChangeRecorder recorder(document);
    BracketLogCapture capture;
    document->endChanges();
    document->metadataDidChange();  // a did without its will counts as such an end
    EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT FAILED: [DLDocument endChanges] called too many times.")));
    EXPECT_EQ(recorder.count(), 0);
    // The depth is unsigned and has to stay at zero. Going below would wrap round to a huge value,
    // and no later end would be the outermost one.
    EXPECT_EQ(document->changeDepth(), 0u);
    // The bracket still works after the surplus ends. An outermost pair posts even when nothing
    // was changed inside it.
    document->beginChanges();
    document->endChanges();
    EXPECT_EQ(recorder.count(), 1);
}

TEST_F(DocumentTest, AvailabilityPairRecordsNothingButStillPosts)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    document->symbolProviderWithIDKey(QStringLiteral(".Any"));  // builds the cache
    ASSERT_TRUE(document->hasSymbolProviderCache());
    ChangeRecorder recorder(document);
    document->canvasWillChangeAvailabilityAsSymbol(canvas);
    document->canvasDidChangeAvailabilityAsSymbol(canvas);
    ASSERT_EQ(recorder.count(), 1);
    // The notification goes out with an empty record. What the pair does is drop the provider
    // cache built above.
    EXPECT_TRUE(recorder.last()->isEmpty());
    EXPECT_FALSE(document->hasSymbolProviderCache());
}

TEST_F(DocumentTest, ExceptionInsideABracketLeavesDepthZero)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    ChangeRecorder recorder(document);
    // Unwinding destroys the inner bracket and then the outer one, so the depth falls from 2 to 0
    // and the outer one posts during the unwinding, before the exception is caught.
    EXPECT_THROW(
        {
            DLChangeBracket outer(document);
            DLChangeBracket inner(document);
            document->canvasWillChange(canvas);
            document->canvasDidChange(canvas);
            throw std::runtime_error("command failed");
        },
        std::runtime_error);
    EXPECT_EQ(document->changeDepth(), 0u);
    EXPECT_EQ(document->changes(), nullptr);
    // What did change before the failure is still announced.
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_TRUE(recorder.last()->canvasesWithChangedContent().contains(canvas));
}

TEST_F(DocumentTest, ObserverThatThrowsDoesNotWedgeTheBracket)
{
    auto document = newDocument();
    bool fail = true;
    NRVObserver observer;
    NRVNotificationCenter::addObserver(observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                       [&](const NRVNotification&) {
                                           if (fail)
                                               throw std::runtime_error("observer failed");
                                       });
    document->beginChanges();
    // The observer's exception passes through endChanges to the caller, but the depth must be back
    // at zero by then, or later brackets would count as nested and never post.
    EXPECT_THROW(document->endChanges(), std::runtime_error);
    EXPECT_EQ(document->changeDepth(), 0u);
    // The observer stays registered and merely stops throwing, so the next bracket delivers to it
    // as well.
    fail = false;
    ChangeRecorder recorder(document);
    document->beginChanges();
    document->endChanges();
    EXPECT_EQ(recorder.count(), 1);
}

TEST_F(DocumentTest, ChangesMadeDuringDeliveryAreAnnouncedAfterwards)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    bool reacted = false;
    bool sawState = false;
    std::shared_ptr<DLDocument> doc = document;
    ChangeRecorder recorder(document, [&](const DLDocumentChangesPtr& changes) {
        // During delivery the document still counts as being changed, and changes() returns the
        // very record being delivered.
        sawState = doc->isBeingChanged() && doc->changes() == changes;
        // Reacts to the first delivery only. A change made on every delivery would lead to another
        // one each time.
        if (reacted)
            return;
        reacted = true;
        // An observer's own bracket nests: nothing is posted inside delivery.
        doc->canvasWillChangeInterface(canvas);
        doc->canvasDidChangeInterface(canvas);
    });
    document->metadataWillChange();
    document->metadataDidChange();
    EXPECT_TRUE(sawState);
    // The first record holds the metadata change and the second holds the observer's interface
    // change. The second starts empty and does not repeat the metadata.
    ASSERT_EQ(recorder.count(), 2);
    EXPECT_TRUE(recorder.records[0]->metadataDidChange());
    EXPECT_FALSE(recorder.records[1]->metadataDidChange());
    EXPECT_TRUE(recorder.records[1]->canvasesWithChangedInterfaces().contains(canvas));
    EXPECT_EQ(document->changeDepth(), 0u);
    EXPECT_EQ(document->changes(), nullptr);
}

TEST_F(DocumentTest, ObserverBracketWithoutChangesPostsNothingMore)
{
    auto document = newDocument();
    std::shared_ptr<DLDocument> doc = document;
    ChangeRecorder recorder(document, [&](const DLDocumentChangesPtr&) {
        // This empty pair runs inside delivery, so it is nested and adds nothing to announce. If
        // it posted as an outermost empty pair does, every delivery would cause the next.
        doc->beginChanges();
        doc->endChanges();
    });
    document->beginChanges();
    document->endChanges();
    EXPECT_EQ(recorder.count(), 1);
    EXPECT_EQ(document->changeDepth(), 0u);
}

TEST_F(DocumentTest, ObserversThatNeverSettleAreCutOff)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    std::shared_ptr<DLDocument> doc = document;
    // Every delivery makes a fresh change, so there is always another record waiting and the
    // rounds would not end by themselves.
    ChangeRecorder recorder(document, [&](const DLDocumentChangesPtr&) {
        doc->canvasWillChangeInterface(canvas);
        doc->canvasDidChangeInterface(canvas);
    });
    BracketLogCapture capture;
    document->beginChanges();
    document->endChanges();
    EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT FAILED")));
    // The bounds leave the exact limit open: follow-up rounds must happen, but they must stop
    // before 100.
    EXPECT_GT(recorder.count(), 1);
    EXPECT_LT(recorder.count(), 100);
    EXPECT_EQ(document->changeDepth(), 0u);
}

} // namespace

// A graphic being set up for a canvas (an importer builds thousands so) has
// nothing on screen or in the code yet: its changes post nothing. Once added,
// its changes name its canvas again.
TEST_F(DocumentTest, GraphicsOutsideTheCanvasTreeChangeQuietly)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    // The graphic knows its canvas from here on but is in no group yet. Being in the tree is what
    // makes its changes heard.
    auto graphic = DLGraphic::graphicWithCanvas<DLGraphic>(canvas);
    ChangeRecorder recorder(document);
    graphic->setIsHidden(true);
    EXPECT_EQ(recorder.count(), 0);

    canvas->rootGroup()->addShapeOrGroup(graphic, canvas->rootGroup()->shapesAndGroups().size());
    // Adding may post more than once, so the count is taken as a base instead of being fixed to a
    // number.
    const qsizetype afterAdding = recorder.count();
    EXPECT_GE(afterAdding, 1);
    graphic->setIsHidden(false);
    // A single property change outside any bracket posts exactly one record.
    ASSERT_EQ(recorder.count(), afterAdding + 1);
    EXPECT_TRUE(recorder.last()->canvasesWithChangedContent().contains(canvas));

    // Taken out again, it is quiet again.
    canvas->rootGroup()->removeGraphics(DLObjectSet<DLGraphic>{graphic});
    // The removal may post as well, so the count is taken again before the last change, which must
    // leave it untouched.
    const qsizetype afterRemoving = recorder.count();
    graphic->setIsHidden(true);
    EXPECT_EQ(recorder.count(), afterRemoving);
}
