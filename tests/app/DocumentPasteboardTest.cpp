// Copy, cut, paste and duplicate of graphics, canvases and library items
// through the private pasteboard types, with a generator installed for one
// target and a stand-in canvas view (visible rect, preview canvas).

#include "CanvasTestSupport.h"

#include "model/document/DLDocumentWindowSupport.h"
#include "model/document/DLFileTypes.h"
#include "codegen/DLCode.h"
#include "model/providers/DLValueProvider.h"
#include "foundation/ColorAdditions.h"
#include "import/DLImporter.h"
#include "support/ImporterTestSupport.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLVariable.h"
#include "platform/Error.h"
#include "platform/Menu.h"
#include "platform/Pasteboard.h"
#include "platform/Services.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>

#include <cmath>

// A graphic that names the canvas it draws by its symbol-provider ID and
// follows that ID when the canvas's changes.
class SymbolStandIn : public DLRectangularGraphic {
    DL_OBJECT(SymbolStandIn, DLRectangularGraphic)

public:
    // Holds the bare key, not a pointer to the canvas. It goes through the archive as plain text,
    // so a pasted copy still carries the source canvas's key until didChangeSymbolProviderOldID
    // rewrites it.
    QString providerID;
    // The match is against the key held at this moment, so successive calls can chain: a reference
    // moved from one key to a second is moved again by a later call whose old key is that second
    // one. A null old ID is ignored, and a null new ID clears the reference.
    void didChangeSymbolProviderOldID(const DLSymbolProviderIDPtr& oldID, const DLSymbolProviderIDPtr& newID) override
    {
        if (oldID && providerID == oldID->key())
            providerID = newID ? newID->key() : QString();
    }
    // The string key here must be the same as in initWithCoder, and the base class goes first on
    // both sides. Without this pair a symbol would lose its reference when it goes through the
    // pasteboard.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        DLRectangularGraphic::encodeWithCoder(coder);
        coder.encodeString(providerID, QStringLiteral("providerID"));
    }
    void initWithCoder(platform::KeyedUnarchiver& coder) override
    {
        DLRectangularGraphic::initWithCoder(coder);
        providerID = coder.decodeString(QStringLiteral("providerID"));
    }
};
DL_DEFINE_CLASS(SymbolStandIn)

namespace {

using platform::Color;
using platform::Rect;

// The selection's generated code, one line per graphic name.
class CopyCode : public DLCode {
public:
    void generate() override
    {
        // The names follow the order of m_graphics. The copy test passes its selection as {b, a}
        // and still expects "A\nB", so the order of that set must not decide the order of the
        // text.
        QStringList names;
        for (const auto& graphic : m_graphics)
            names.append(graphic->name());
        // The same string serves as the name of the resource to copy and as its key in
        // m_resources; the two must agree for the text to be found.
        m_resourceForCopy = QStringLiteral("copy.swift");
        m_resources.insert(m_resourceForCopy, platform::Value(names.join('\n')));
    }
};

// Points at two fields of the fixture instead of holding values, so a test can change the preview
// canvas or the visible rect after its document exists and the next query sees it. Both pointers
// are dereferenced unchecked and must be set by the factory.
class CanvasViewStandIn : public DLDocumentWindowSupport {
public:
    std::shared_ptr<DLCanvas>* preview = nullptr;
    Rect* visible = nullptr;
    std::shared_ptr<DLCanvas> canvasForPreview() override { return *preview; }
    Rect visibleRectInCanvas(const std::shared_ptr<DLCanvas>&) override { return *visible; }
};

class DocumentPasteboard : public DocumentTest {
protected:
    // The window-support factory and the generator are in place before the first document is made.
    // Each test then starts with one document, and canvas is that document's first canvas.
    void SetUp() override
    {
        DocumentTest::SetUp();
        DLDocumentWindowSupport::setFactory([this](DLDocument&) {
            auto view = std::make_unique<CanvasViewStandIn>();
            view->preview = &preview;
            view->visible = &visible;
            return view;
        });
        // The program's own generator comes back after the test.
        savedIOSSwift = DLCode::targetFactories().iosSwift;
        // The size and string arguments that follow the library are ignored. The generator needs
        // just the canvas, the selection and the library, which it gets through initWithCanvas
        // before it is handed out.
        DLCode::targetFactories().iosSwift = [](const auto& canvas, const auto& selection, const auto& library,
                                                const QString&, qint64, qint64) -> DLCodePtr {
            auto code = std::make_shared<CopyCode>();
            code->initWithCanvas(canvas, selection, library);
            return code;
        };
        document = makeDocument();
        canvas = document->allCanvases().front();
    }
    // The factory's lambda captures this fixture, so it has to be dropped before the fixture is
    // destroyed. The saved generator goes back as well, because targetFactories is shared beyond
    // this test.
    void TearDown() override
    {
        DLDocumentWindowSupport::setFactory({});
        DLCode::targetFactories().iosSwift = savedIOSSwift;
        DocumentTest::TearDown();
    }

    // The target is the one whose generator SetUp replaced, and the 200 by 200 canvas is what the
    // expected positions in the tests are computed from. Clearing the undo stack at the end keeps
    // this setup from showing up as an undoable step or an action name.
    std::shared_ptr<DLDocument> makeDocument()
    {
        auto doc = newDocument();
        doc->setOperatingSystem(DLDocument::TargetIOSSwift);
        doc->allCanvases().front()->setSize({200, 200});
        doc->undoManager().removeAllActions();
        return doc;
    }
    // Shapes are 20 wide and 10 high. Without a parent the shape goes into the canvas's root
    // group, so x and y are in that group's coordinates; without a fill it keeps the default one
    // and needs no library item.
    static std::shared_ptr<DLRectangle> addShape(const std::shared_ptr<DLCanvas>& on, const QString& name, double x,
                                                 double y, const std::shared_ptr<DLLibraryItem>& fill = nullptr,
                                                 const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto shape = std::make_shared<DLRectangle>();
        shape->setCanvas(on);
        shape->setName(name);
        shape->setAnchorX(x);
        shape->setAnchorY(y);
        shape->setWidth(20);
        shape->setHeight(10);
        if (fill)
            shape->setFill(fill);
        (parent ? parent : on->rootGroup())->addGraphic(shape);
        return shape;
    }
    // The count runs on and is not reset here, so tests take it before an action and compare the
    // difference.
    int beeps() const { return platform::currentBeeper().beepCount(); }
    // Gives the whole document as bytes. Tests compare two such snapshots to show that nothing
    // changed, which relies on an unchanged document being written the same way twice.
    QByteArray saved(const std::shared_ptr<DLDocument>& doc)
    {
        platform::Error error;
        return doc->dataOfType(kDLDocumentFlatType, &error);
    }
    // Runs the command as the user's one event does: inside one undo group.
    template <class F>
    void command(F&& f)
    {
        // The scope ends when the function returns, so the action name and the undo that tests
        // look at afterwards belong to a closed group.
        platform::UndoGroupScope group(document->undoManager());
        f();
    }

    std::shared_ptr<DLCanvas> preview;
    // Larger than the 200 by 200 canvas, so visibility does not influence where things land unless
    // a test narrows it.
    Rect visible{0, 0, 1000, 1000};
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    decltype(DLCodeTargetFactories::iosSwift) savedIOSSwift;
    platform::Pasteboard pasteboard{QStringLiteral("test")};
};

// What is copied depends on the selected canvases first: graphics are taken when a single canvas
// is selected and something on it is selected, and whole canvases otherwise. In the third case A
// is selected, but two selected canvases outweigh it.
TEST_F(DocumentPasteboard, CopyTakesGraphicsWithTheirCodeOrWholeCanvases)
{
    auto a = addShape(canvas, QStringLiteral("A"), 10, 10);
    auto b = addShape(canvas, QStringLiteral("B"), 40, 10);
    auto desk = document->selectedDesk();
    auto second = DLCanvas::canvasWithDesk(desk);
    desk->addCanvas(second);
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<DLCanvas>> canvases;
        DLObjectSet<DLGraphic> graphics;
        QStringList types;
        QString text;
    };
    const QStringList graphicsTypes{DLDocument::graphicsPasteboardType(), platform::PasteboardType::string};
    // Whole canvases come without a string type, so the text expected for them is empty.
    const QStringList canvasTypes{DLDocument::canvasesPasteboardType()};
    auto duplicateInPlace = platform::MenuItem::create(QStringLiteral("Duplicate in Place"),
                                                       QStringLiteral("duplicateInPlace:"));
    auto copyItem = platform::MenuItem::create(QStringLiteral("Copy"), QStringLiteral("copy:"));
    for (const Case& test : {Case{"selected graphics", {canvas}, {b, a}, graphicsTypes, "A\nB"},
                             Case{"one canvas without selection", {canvas}, {}, canvasTypes, ""},
                             Case{"two canvases", {canvas, second}, {a}, canvasTypes, ""}}) {
        SCOPED_TRACE(test.what);
        canvas->setSelection(test.graphics);
        desk->setSelectedCanvases(DLObjectSet<DLCanvas>(test.canvases.begin(), test.canvases.end()));
        EXPECT_TRUE(document->validateMenuItem(*copyItem));
        // Duplicate in Place is enabled just where Copy would take graphics, so comparing the
        // expected types gives the expected state of the menu item.
        EXPECT_EQ(document->validateMenuItem(*duplicateInPlace), test.types == graphicsTypes);
        pasteboard.clearContents();
        document->copy(pasteboard);
        EXPECT_EQ(pasteboard.types(), test.types);
        EXPECT_EQ(pasteboard.stringForType(), test.text);
    }
}

// With a selection, the place beside it is tried, and if that is hidden the paste is centred in
// the visible part. Without one, the original place is tried before centring. An empty visible
// rect falls back to the middle of the canvas.
TEST_F(DocumentPasteboard, PastedGraphicsGoBesideTheSelectionInPlaceOrToTheMiddleOfWhatIsVisible)
{
    auto source = makeDocument();
    // The root group's origin is the canvas's top-left corner, y up: anchors
    // below 0 lie on the canvas.
    auto copied = addShape(source->allCanvases().front(), QStringLiteral("B"), 150, -50);
    // The archive is made once and pasted in each case. It comes from another document, so the
    // original is not on the target canvas.
    const QByteArray data = DLDocument::pasteboardDataWithGraphics({copied}, source->library());
    const Rect original = copied->rectInCanvasSpace();
    auto a = addShape(canvas, QStringLiteral("A"), 50, -150);
    const Rect selected = a->rectInCanvasSpace();
    // Canvas space has y up from the bottom edge, so an anchor of -50 on a canvas 200 high becomes
    // 200 - 50 = 150, and -150 becomes 50. These checks fix the numbers that the cases below are
    // built on.
    ASSERT_EQ(original.origin, (platform::Point{150, 150}));
    ASSERT_EQ(selected.origin, (platform::Point{50, 50}));
    enum Expect { BesideSelection, InPlace, Centred };
    struct Case {
        const char* what;
        bool withSelection;
        Rect visible;
        Expect expect;
        platform::Point centre;
    };
    // In the second case the place beside A would be (60, 40), outside a visible part that starts
    // at (100, 100). The original place at (150, 150) is visible there, but it is not used: the
    // shape's middle has to be at (150, 150), not its corner.
    const Case cases[] = {
        {"beside the selection", true, {0, 0, 200, 200}, BesideSelection, {}},
        {"beside the selection would be hidden", true, {100, 100, 100, 100}, Centred, {150, 150}},
        {"in place", false, {0, 0, 200, 200}, InPlace, {}},
        {"outside the visible part", false, {0, 0, 100, 100}, Centred, {50, 50}},
        {"nothing visible: the canvas", false, {}, Centred, {100, 100}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        visible = test.visible;
        canvas->setSelection(test.withSelection ? DLObjectSet<DLGraphic>{a} : DLObjectSet<DLGraphic>{});
        // The 10 is the distance from the selection: with A at (50, 50) the pasted shape is
        // expected at (60, 40), to the right and, as y points up, below.
        const auto pasted = document->addGraphicsWithPasteboardData(data, true, 10, false);
        ASSERT_EQ(pasted.size(), 1u);
        const Rect r = pasted.front()->rectInCanvasSpace();
        switch (test.expect) {
        case BesideSelection:
            EXPECT_EQ(r.origin, (platform::Point{selected.origin.x + 10, selected.origin.y - 10}));
            break;
        case InPlace:
            EXPECT_EQ(r, original);
            break;
        case Centred:
            EXPECT_NEAR(r.midX(), test.centre.x, 0.5);
            EXPECT_NEAR(r.midY(), test.centre.y, 0.5);
            break;
        }
        EXPECT_EQ(canvas->selection(), DLObjectSet<DLGraphic>{pasted.front()});
        // Removes the pasted shape so that the next case again finds A alone on the canvas.
        canvas->deleteGraphics({pasted.front()});
    }
}

// The group is rotated so that a copy placed by its canvas rect instead of its position within the
// group would visibly move. The copies must stay children of the same group and cover their
// originals.
TEST_F(DocumentPasteboard, DuplicateInPlaceLeavesEachCopyOverItsGroupedOriginal)
{
    auto a = addShape(canvas, QStringLiteral("A"), 80, -100);
    auto b = addShape(canvas, QStringLiteral("B"), 120, -120);
    canvas->groupGraphics({a, b});
    auto group = a->group();
    // Makes sure that grouping really produced a new group; in the root group the comparison below
    // would not go through a rotated parent.
    ASSERT_TRUE(group && group != canvas->rootGroup());
    group->setRotation(30);
    // The two shapes are selected inside their own group, which is the active one, so their copies
    // are expected there too and not in the root group.
    canvas->setActiveGroup(group);
    canvas->setSelection({a, b});
    command([&] { document->duplicateInPlace(); });
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Duplicate in Place"));
    const auto copies = canvas->selection();
    ASSERT_EQ(copies.count(), 2);
    for (const auto& copy : copies) {
        // Matching the first letter finds the original even if the copy's name has gained a
        // suffix.
        const auto& original = copy->name().startsWith('A') ? a : b;
        SCOPED_TRACE(copy->name().toStdString());
        EXPECT_NE(copy, original);
        EXPECT_EQ(copy->group(), group);
        const Rect r = copy->rectInCanvasSpace(), o = original->rectInCanvasSpace();
        EXPECT_NEAR(r.origin.x, o.origin.x, 1e-9);
        EXPECT_NEAR(r.origin.y, o.origin.y, 1e-9);
        EXPECT_NEAR(r.size.width, o.size.width, 1e-9);
    }
}

// Each case copies by another route, pastes once and undoes once. If one undo brings the count
// back, the paste was a single step, whatever number of changes it consisted of.
TEST_F(DocumentPasteboard, EveryPasteIsOneNotificationAndOneUndoStepNamedPaste)
{
    auto red = document->library()->addColorWithName(QStringLiteral("Red"), Color::redColor());
    addShape(canvas, QStringLiteral("A"), 10, 10, red);
    document->undoManager().removeAllActions();
    struct Case {
        const char* what;
        std::function<void()> copy;
        std::function<size_t()> size;
    };
    auto desk = document->selectedDesk();
    // Each copy function first arranges the selection that leads to its pasteboard type: a
    // selected graphic gives graphics, and an empty selection gives the canvas. The library case
    // pastes Red into the library it came from, where it is added again, so the count still grows
    // by one.
    const Case cases[] = {
        {"graphics", [&] { canvas->setSelection({canvas->allGraphics().front()}); document->copy(pasteboard); },
         [&] { return canvas->allGraphics().size(); }},
        {"canvases", [&] { canvas->setSelection({}); document->copy(pasteboard); },
         [&] { return desk->canvases().size(); }},
        {"library", [&] { document->copyLibraryItems({red}, pasteboard); },
         [&] { return document->library()->colors().size(); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Pasting canvases selects the new ones, so the original canvas is made the single
        // selection again before the next copy.
        desk->setSingleSelectedCanvas(canvas);
        test.copy();
        const size_t before = test.size();
        // Created after the copy, so it counts the notifications of the paste and not those of the
        // selection changes before it.
        ChangeRecorder recorder(document);
        command([&] { document->paste(pasteboard); });
        EXPECT_EQ(recorder.count(), 1);
        EXPECT_EQ(test.size(), before + 1);
        EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Paste"));
        document->undoManager().undo();
        EXPECT_EQ(test.size(), before);
        // Also discards the undone paste, so the next case starts with an empty undo stack.
        document->undoManager().removeAllActions();
    }
}

TEST_F(DocumentPasteboard, GraphicsWithoutASingleCanvasGoToThePreviewCanvasWhichBecomesTheSelection)
{
    auto desk = document->selectedDesk();
    auto second = DLCanvas::canvasWithDesk(desk);
    desk->addCanvas(second);
    second->setSize({200, 200});
    addShape(canvas, QStringLiteral("A"), 10, 10);
    const QByteArray data = DLDocument::pasteboardDataWithGraphics(canvas->allGraphics(), document->library());
    // Two selected canvases leave no single target, which is when the preview canvas is asked for.
    desk->setSelectedCanvases({canvas, second});
    preview = second;
    ChangeRecorder recorder(document);
    const auto pasted = document->addGraphicsWithPasteboardData(data, true, 10, false);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted.front()->canvas(), second);
    // The paste narrows the selection from two canvases to the one that received the graphics, and
    // this still has to be part of the one notification checked next.
    EXPECT_EQ(desk->selectedCanvases(), DLObjectSet<DLCanvas>{second});
    EXPECT_EQ(recorder.count(), 1);
}

TEST_F(DocumentPasteboard, SymbolsAmongPastedCanvasesFollowTheCopies)
{
    // The source's "Canvas 1" and "Canvas 2" land as "Canvas 2" and "Canvas 3":
    // a reference to the first must end on its copy, not move on with the second.
    auto source = makeDocument();
    auto desk = source->selectedDesk();
    auto first = source->allCanvases().front();
    first->setName(QStringLiteral("Canvas 1"));
    auto drawing = DLCanvas::canvasWithDesk(desk);
    desk->addCanvas(drawing);
    drawing->setName(QStringLiteral("Canvas 2"));
    auto symbol = std::make_shared<SymbolStandIn>();
    symbol->setCanvas(drawing);
    symbol->setName(QStringLiteral("S"));
    symbol->providerID = first->symbolProviderID()->key();
    drawing->rootGroup()->addGraphic(symbol);
    // Takes the name of the first source canvas in the target document, which forces the copies to
    // be renamed and their symbol provider IDs to change.
    canvas->setName(QStringLiteral("Canvas 1"));

    // Both canvases travel in one archive, so the symbol's target is pasted along with it. The
    // results come in the same order: pasted[0] is the copy of first, pasted[1] that of drawing.
    const QByteArray data = DLDocument::pasteboardDataWithCanvases({first, drawing}, source->library());
    const auto pasted = document->addCanvasesWithPasteboardData(data, true);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_NE(pasted[0]->name(), QStringLiteral("Canvas 1"));
    auto copy = std::dynamic_pointer_cast<SymbolStandIn>(pasted[1]->allGraphics().front());
    ASSERT_TRUE(copy);
    // Fails if the two renames are applied to the symbol one after the other, because the key it
    // gets from the first is the one the second replaces. It would then name the copy of drawing,
    // the canvas it sits on.
    EXPECT_EQ(copy->providerID, pasted[0]->symbolProviderID()->key());
    EXPECT_EQ(document->selectedDesk()->selectedCanvases(), DLObjectSet<DLCanvas>(pasted.begin(), pasted.end()));
    // The copies take the display scale of the document they land in, and none of them arrives
    // with graphics selected.
    for (const auto& c : pasted) {
        EXPECT_EQ(c->displayScale(), document->scaleAccordingToDisplayMode());
        EXPECT_TRUE(c->selection().isEmpty());
    }
}

TEST_F(DocumentPasteboard, PastedCanvasesLandOnFreeSpaceNearWhereTheyWere)
{
    auto desk = document->selectedDesk();
    auto source = makeDocument();
    auto copied = source->allCanvases().front();
    struct Case {
        const char* what;
        platform::Point position;
        bool nearCentre;
    };
    // A canvas of 200 by 200 at (40, 30) has its centre at (140, 130), and the search for free
    // space starts there. At (5000, 5000) the centre is off the desk, so the position is chosen
    // from the size alone.
    for (const Case& test : {Case{"centre inside the desk", {40, 30}, true},
                             Case{"centre outside the desk", {5000, 5000}, false}}) {
        SCOPED_TRACE(test.what);
        copied->setPosition(test.position);
        const Rect u = copied->bounds();
        // Has to be worked out before the paste, since the new canvas then occupies that space.
        // The copy from the first case stays on the desk, and the second case takes it into
        // account the same way.
        const platform::Point expected =
            test.nearCentre ? desk->bestPositionForNewCanvasOfSize(u.size, {u.midX(), u.midY()})
                            : desk->bestPositionForNewCanvasOfSize(u.size);
        const auto pasted = document->addCanvasesWithPasteboardData(
            DLDocument::pasteboardDataWithCanvases({copied}, source->library()), true);
        ASSERT_EQ(pasted.size(), 1u);
        EXPECT_EQ(pasted.front()->position(), expected);
        EXPECT_EQ(pasted.front()->desk(), desk);
    }
}

TEST_F(DocumentPasteboard, OtherContentGoesToTheImportersWithTheSelectedCanvas)
{
    std::shared_ptr<DLCanvas> received;
    importertest::BatchServices batches;
    // Registers a fake image importer that accepts PNG data. It records the canvas it was offered
    // and adds a rectangle named after the pasteboard's bytes, so the name shows that the data
    // arrived.
    importertest::FakePlace image(
        DLImporterPlace::Image, QStringLiteral("DLImageImporter"), {QStringLiteral("DLImporter")},
        QStringLiteral("public.image"), [](const QString& type) { return type == QStringLiteral("public.png"); },
        [&](importertest::FakeImporter& importer) {
            importer.onImport = [&](importertest::FakeImporter& self) {
                received = self.preferredCanvas();
                auto shape = self.createRectangleWithBounds(platform::Rect(0, 0, 10, 10), 0);
                shape->setName(QString::fromLatin1(self.data()));
                self.addGraphicToCanvas(shape);
                return true;
            };
        });
    pasteboard.declareTypes({platform::PasteboardType::png});
    pasteboard.setData("Imported", platform::PasteboardType::png);
    const QString before = document->undoManager().undoActionName();
    command([&] { document->paste(pasteboard); });
    EXPECT_EQ(document->undoManager().undoActionName(), before) << "nothing is named before the import runs";
    // The paste merely queued the import; the graphic, the received canvas and the action name
    // exist after this call.
    batches.runBatch();
    EXPECT_EQ(received, canvas);
    EXPECT_EQ(namesOf(canvas->allGraphics()), QStringList({"Imported"}));
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Import"));
}

TEST_F(DocumentPasteboard, CutNeverEmptiesADeskAndLibraryCutOnlyBeeps)
{
    auto desk = document->selectedDesk();
    // The desk's one canvas is selected and nothing on it is, so a cut would take the canvas
    // itself and leave the desk empty. The cut must do nothing, not even write to the pasteboard.
    desk->setSelectedCanvases({canvas});
    const QByteArray before = saved(document);
    const int beepsBefore = beeps();
    document->cut(pasteboard);
    // With no colours in the library the list holds a null item. The two commands together may
    // beep once.
    document->cutLibraryItems({document->library()->colors().empty() ? nullptr : document->library()->colors().front()});
    EXPECT_EQ(desk->canvases().size(), 1u);
    EXPECT_EQ(beeps(), beepsBefore + 1);
    EXPECT_EQ(saved(document), before);
    EXPECT_FALSE(pasteboard.hasType(DLDocument::canvasesPasteboardType()));

    // With a graphic selected the same command does cut, since removing a graphic leaves the
    // canvas on its desk.
    auto a = addShape(canvas, QStringLiteral("A"), 10, 10);
    canvas->setSelection({a});
    command([&] { document->cut(pasteboard); });
    EXPECT_TRUE(canvas->allGraphics().empty());
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Cut"));
    EXPECT_TRUE(pasteboard.hasType(DLDocument::graphicsPasteboardType()));
}

TEST_F(DocumentPasteboard, LibraryItemsPastedIntoTheirOwnLibraryAreAddedAgainAndWhatTheyUseIsReused)
{
    auto library = document->library();
    auto p = library->addColorWithName(QStringLiteral("P"), Color::redColor());
    auto d = library->addColorWithName(QStringLiteral("D"), Color::blueColor());
    d->setParentColor(p);
    // Only D is duplicated. Its parent P is already in this library, so the copy refers to that
    // same P, and the library grows from two colours to three.
    const auto result = document->duplicateLibraryItems({d});
    ASSERT_EQ(library->colors().size(), 3u);
    auto copy = library->colors().back();
    EXPECT_EQ(copy->name(), QStringLiteral("D 2"));
    EXPECT_EQ(copy->parentColor(), p);
    // Two items are returned although one colour was added.
    EXPECT_EQ(result.size(), 2u);

    pasteboard.clearContents();
    document->copyLibraryItems({p, d}, pasteboard);
    // Each colour's code expression is preceded by a line break, so the text starts with an empty
    // line. The expressions are those for the document's own target.
    EXPECT_EQ(pasteboard.stringForType(), QStringLiteral("\n%1\n%2").arg(
                                              foundation::codeExpressionForTarget(p->nsColor(), DLDocument::TargetIOSSwift),
                                              foundation::codeExpressionForTarget(d->nsColor(), DLDocument::TargetIOSSwift)));
}

TEST_F(DocumentPasteboard, LibraryItemsPastedElsewhereReuseEquivalentsAndExpressionsFollowRenames)
{
    auto source = makeDocument();
    auto a = source->library()->addVariableWithName(QStringLiteral("a"), DLVariable::KindNumber);
    a->setDoubleValue(3);
    auto b = source->library()->addVariableWithName(QStringLiteral("b"), DLVariable::KindExpression);
    KXError error;
    static_cast<DLValueProviderExpression&>(*b->valueProvider()).setExpression(QStringLiteral("a + 1"), {}, &error);
    auto red = source->library()->addColorWithName(QStringLiteral("Red"), Color::redColor());
    // The target has an equivalent "Red" and a different "a".
    auto targetRed = document->library()->addColorWithName(QStringLiteral("Red"), Color::redColor());
    // The same identifier with another value, so it cannot stand in for the source's "a", which is
    // 3.
    document->library()->addVariableWithName(QStringLiteral("a"), DLVariable::KindNumber)->setDoubleValue(7);

    // The variable "a" is not listed, but it has to travel along because b's expression uses it.
    source->copyLibraryItems({b, red}, pasteboard);
    const auto pasted = document->addLibraryItemsWithPasteboardData(
        pasteboard.dataForType(DLDocument::libraryPasteboardType()));
    ASSERT_FALSE(pasted.empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<DLVariable>(pasted.front())) << "variables come first";
    EXPECT_EQ(document->library()->colors().size(), 1u);
    const auto& variables = document->library()->variables();
    ASSERT_EQ(variables.size(), 3u);
    // Index 0 is the target's own "a". The pasted variables follow it, the one that is used before
    // the one that uses it.
    const auto& newA = variables[1];
    const auto& newB = variables[2];
    EXPECT_NE(newA->identifier(), QStringLiteral("a"));
    EXPECT_EQ(static_cast<DLValueProviderExpression&>(*newB->valueProvider()).expression(),
              newA->identifier() + QStringLiteral(" + 1"));
    // 3 + 1 = 4 shows that the expression reads the pasted variable; with the target's own "a" of
    // 7 it would give 8.
    EXPECT_EQ(newB->doubleValue(), 4);
    EXPECT_EQ(targetRed, document->library()->colors().front());
}

TEST_F(DocumentPasteboard, RefusedPastesBeepAndLeaveTheDocumentAsItWas)
{
    addShape(canvas, QStringLiteral("A"), 10, 10);
    const QByteArray graphics = DLDocument::pasteboardDataWithGraphics(canvas->allGraphics(), document->library());
    const QByteArray canvases = DLDocument::pasteboardDataWithCanvases({canvas}, document->library());
    auto desk = document->selectedDesk();
    struct Case {
        const char* what;
        std::function<bool()> paste;
    };
    // Each function returns whether anything was pasted, so false is the expected result
    // throughout. The first three archives are intact but of the wrong kind, and have to be
    // refused by their content.
    const Case cases[] = {
        {"canvases archive as graphics", [&] { return !document->addGraphicsWithPasteboardData(canvases, true, 10, false).empty(); }},
        {"graphics archive as canvases", [&] { return !document->addCanvasesWithPasteboardData(graphics, true).empty(); }},
        {"graphics archive as library", [&] { return !document->addLibraryItemsWithPasteboardData(graphics).empty(); }},
        {"truncated", [&] { return !document->addGraphicsWithPasteboardData(graphics.left(graphics.size() / 2), true, 10, false).empty(); }},
        {"not an archive", [&] { return !document->addCanvasesWithPasteboardData("bplist00 nonsense", true).empty(); }},
        {"empty pasteboard", [&] {
             platform::Pasteboard empty(QStringLiteral("empty"));
             command([&] { document->paste(empty); });
             // The undo stack was cleared just before, so an undoable action here could come only
             // from this paste. The undo group opened around it must not count as one.
             return document->undoManager().canUndo();
         }},
        {"no target canvas", [&] { return !document->addGraphicsWithPasteboardData(graphics, true, 10, false).empty(); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Several canvases selected and no preview canvas: nowhere to paste graphics.
        if (std::string(test.what) == "no target canvas") {
            auto second = DLCanvas::canvasWithDesk(desk);
            desk->addCanvas(second);
            desk->setSelectedCanvases({canvas, second});
        }
        // Runs after the setup above, so adding the second canvas is neither undoable nor seen as
        // a difference between the snapshots.
        document->undoManager().removeAllActions();
        const QByteArray before = saved(document);
        const int beepsBefore = beeps();
        ChangeRecorder recorder(document);
        EXPECT_FALSE(test.paste());
        EXPECT_EQ(beeps(), beepsBefore + 1);
        EXPECT_EQ(saved(document), before);
        EXPECT_EQ(recorder.count(), 0);
        EXPECT_FALSE(document->undoManager().canUndo());
    }
}

TEST_F(DocumentPasteboard, MutatedArchivesNeverCrashAndRefusalsChangeNothing)
{
    auto red = document->library()->addColorWithName(QStringLiteral("Red"), Color::redColor());
    addShape(canvas, QStringLiteral("A"), 10, 10, red);
    const QByteArray archives[] = {
        DLDocument::pasteboardDataWithGraphics(canvas->allGraphics(), document->library()),
        DLDocument::pasteboardDataWithCanvases({canvas}, document->library()),
        DLDocument::pasteboardDataWithLibraryItems({red}, document->library()),
    };
    // The fixed seed gives the same damage in each run, so a failure can be found again by its
    // archive and round number.
    QRandomGenerator random(20261214);
    for (int kind = 0; kind < 3; ++kind) {
        for (int round = 0; round < 60; ++round) {
            QByteArray data = archives[kind];
            // Replaces one to four bytes. A position can come up twice and a new value can equal
            // the old one, so some archives are barely damaged or not at all.
            const int flips = 1 + int(random.bounded(4));
            for (int i = 0; i < flips; ++i)
                data[int(random.bounded(quint32(data.size())))] = char(random.bounded(256));
            // A fresh document for each round, so that what one damaged archive pasted does not
            // affect the next comparison.
            auto target = makeDocument();
            const QByteArray before = saved(target);
            const int beepsBefore = beeps();
            bool pasted = false;
            // The numbers are the indexes of the archives above; their order and these cases must
            // be changed together.
            switch (kind) {
            case 0: pasted = !target->addGraphicsWithPasteboardData(data, true, 10, false).empty(); break;
            case 1: pasted = !target->addCanvasesWithPasteboardData(data, true).empty(); break;
            default: pasted = !target->addLibraryItemsWithPasteboardData(data).empty(); break;
            }
            // A damaged archive may still be readable, so a paste that succeeds is not checked
            // further. One that gives nothing must have beeped once and left the document's bytes
            // as they were.
            if (!pasted) {
                SCOPED_TRACE(testing::Message() << "archive " << kind << " round " << round);
                EXPECT_EQ(beeps(), beepsBefore + 1);
                EXPECT_EQ(saved(target), before);
            }
        }
    }
}

TEST_F(DocumentPasteboard, PythonReadsEveryArchive)
{
    DL_REQUIRE_PROGRAM("/usr/bin/python3");
    auto red = document->library()->addColorWithName(QStringLiteral("Red"), Color::redColor());
    addShape(canvas, QStringLiteral("A"), 10, 10, red);
    struct Case {
        QByteArray data;
        // The expected top-level keys, sorted and joined by commas just as the script prints them;
        // a new key in an archive has to be added here in its sorted place.
        const char* keys;
    };
    const Case cases[] = {
        {DLDocument::pasteboardDataWithGraphics(canvas->allGraphics(), document->library()),
         "canvasFromGroupTransform,canvasSize,graphics,libraryItems"},
        {DLDocument::pasteboardDataWithCanvases({canvas}, document->library()), "canvases,libraryItems"},
        {DLDocument::pasteboardDataWithLibraryItems({red}, document->library()),
         "libraryItems,libraryPointer,selectedLibraryItems"},
    };
    // Reads the archive from standard input with Python's own property list parser, so the format
    // is checked independently of the program's unarchiver. In a keyed archive "$top" holds the
    // names under which the root objects were encoded.
    const QString script = QStringLiteral(R"PY(
import plistlib, sys
p = plistlib.loads(sys.stdin.buffer.read())
print(",".join(sorted(p["$top"].keys())))
)PY");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.keys);
        QByteArray out;
        // If the data cannot be parsed or has no "$top", the script ends with an exception and a
        // nonzero exit code, and the test stops here.
        ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script}, &out,
                                          test.data),
                  0);
        EXPECT_EQ(QString::fromUtf8(out).trimmed(), QString::fromLatin1(test.keys));
    }
}

} // namespace
