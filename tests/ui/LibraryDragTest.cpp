// Drag and drop on the library sidebar's four outlines, driven through
// scripted dragging sessions: what a drag writes, which drops each view
// takes (and where the drop indicator goes), and what a drop does to the
// library, for drags from the same sidebar, from another document's
// sidebar, of a platform colour and of image and swatch files.

#include "app/AppTestSupport.h"
#include "import/DLBuiltInImporters.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryDragTypes.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/Services.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/UiServices.h"
#include "support/TestSupport.h"
#include "ui/library/DLLibraryOutlineViewDataSource.h"
#include "ui/library/DLLibrarySidebarSplitView.h"
#include "ui/library/DLLibrarySidebarViewController.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::ui::DraggingSession;
using platform::ui::DragOperation;
namespace Op = platform::ui::DragOperationFlag;
using ItemPtr = std::shared_ptr<DLLibraryItem>;
using ItemList = std::vector<ItemPtr>;

// Where in a row the pointer is: the drop proposals of the outline are "on
// the item" for the middle half, split here into its upper and lower part.
enum class Place { Upper, Lower, Below };

// One document together with the sidebar that shows it. The accessors dereference their pointers
// unchecked, so they may be used only after SetUp has filled both and, for view and source, before
// TearDown resets the controller.
struct Sidebar {
    std::shared_ptr<DLDocument> document;
    std::unique_ptr<DLLibrarySidebarViewController> controller;
    DLLibrary& library() { return *document->library(); }
    DLLibraryOutlineView& view(DLLibrarySection s) { return *controller->outlineView(s); }
    DLLibraryOutlineViewDataSource& source() { return controller->outlineDataSource(); }
};

// Puts two documents' sidebars side by side in one window, with time, deferred work, modifier keys
// and drags all under the test's control. Tests start a session, move and drop it at computed
// points, then look at the answers and at the library.
class LibraryDragTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // The file drop test needs the importers for images and swatches to be registered before
        // it drops anything.
        registerBuiltInImporterClasses();
        clock = std::make_shared<platform::ManualClock>();
        executor = std::make_shared<platform::ManualExecutor>();
        modifiers = std::make_shared<platform::ModifierState>();
        platform::Services services;
        services.clock = clock;
        services.executor = executor;
        services.modifierState = modifiers;
        // The scope is installed before the documents and controllers are made, so that whatever
        // they ask of the services while being built already comes from the manual clock, executor
        // and modifier state.
        scope = std::make_unique<platform::ServicesScope>(services);
        driver = std::make_shared<platform::ui::ScriptedDragDriver>();
        // Drags go to the scripted driver instead of the system, so a test can move and drop them
        // itself and can count the sessions that were started.
        uiScope = std::make_unique<platform::ui::UiServicesScope>(platform::ui::UiServices{nullptr, nullptr, driver});
        window = std::make_unique<QWidget>();
        window->resize(500, 700);
        for (Sidebar* s : {&a, &b}) {
            s->document = newDocument();
            s->controller = std::make_unique<DLLibrarySidebarViewController>();
            s->controller->setDocument(s->document);
            s->controller->loadView();
            // Both views share one parent window, which lets a session that began in one sidebar
            // be moved over the other.
            s->controller->view()->setParent(window.get());
        }
        // Each sidebar is 240 wide, with a gap of 10 between them, so they do not overlap.
        a.controller->view()->setFrame(platform::Rect(0, 0, 240, 700));
        b.controller->view()->setFrame(platform::Rect(250, 0, 240, 700));
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
    }
    // The controllers go before the window, because a QWidget deletes its children and would take
    // the sidebar views away while the controllers still exist. The service scopes come last, in
    // the reverse order of their installation, so teardown code still finds the services.
    void TearDown() override
    {
        a.controller.reset();
        b.controller.reset();
        window.reset();
        uiScope.reset();
        scope.reset();
        DocumentTest::TearDown();
    }

    // Adds a colour to the sidebar's library inside one change group. With a parent it becomes a
    // derived colour, a shadow of the parent by 0.5, so its look depends on the parent and not
    // just on the colour passed in.
    std::shared_ptr<DLColor> addColor(Sidebar& s, const QString& name, const ItemPtr& parent = nullptr,
                                      const platform::Color& color = platform::Color::redColor())
    {
        // The manual clock stands still unless it is moved, so this step keeps items from being
        // added at the same time.
        clock->advance(1);
        s.document->beginChanges();
        auto c = s.library().addColorWithName(name, color);
        if (parent) {
            c->setParentColor(parent);
            c->setOperation(DLColor::Shadow);
            c->setOperationAmount(0.5);
        }
        s.document->endChanges();
        return c;
    }
    // Adds a gradient running from the library's black to its white. Those two are not counted
    // among colors(), so tests can add gradients without upsetting their expected number of
    // colours.
    std::shared_ptr<DLGradient> addGradient(Sidebar& s, const QString& name)
    {
        clock->advance(1);
        s.document->beginChanges();
        auto g = s.library().addGradientWithName(name, s.library().blackColor(), s.library().whiteColor());
        s.document->endChanges();
        return g;
    }
    // Empties the colour list within a change group, as a real edit would, so that one test can
    // run several cases from the same starting order.
    void clearColors(Sidebar& s)
    {
        clock->advance(1);
        s.document->beginChanges();
        s.library().setColors({});
        s.document->endChanges();
    }
    // The widget point of a row's part (Below: under every row).
    static QPointF pointAt(DLLibraryOutlineView& view, const ItemPtr& item, Place place)
    {
        // This needs at least one row, since the last row's index is the count minus 1. Callers
        // with a possibly empty view must choose a point themselves.
        if (place == Place::Below)
            return view.widgetPointForPoint({10, view.rectOfRow(view.numberOfRows() - 1).maxY() + 30});
        const platform::Rect r = view.rectOfRow(view.rowForItem(item));
        // Both fractions lie inside the middle half, 0.25 to 0.75, so the outline proposes a drop
        // on the item and the data source has to decide between before and after. In a row 20 high
        // the points are 8 and 12 below its top.
        const double f = place == Place::Upper ? 0.4 : 0.6;
        return view.widgetPointForPoint({10, r.minY() + r.height() * f});
    }
    // Starts a drag the way the sidebar does, through the data source, so that the pasteboard is
    // written and the source knows which items are being dragged. Row 0 serves as the starting
    // point, so the view must not be empty.
    DraggingSession& drag(Sidebar& s, DLLibrarySection section, const ItemList& items)
    {
        auto& view = s.view(section);
        const auto session = s.source().beginDraggingItems(view, items, view.rectOfRow(0).origin);
        return *session;
    }
    static ::testing::AssertionResult sameLook(const platform::Color& x, const platform::Color& y)
    {
        // Colours are compared as sRGB components with a tolerance of 0.001, because a colour that
        // changes parents is worked out again from its new basis and need not come back bit for
        // bit.
        const auto p = x.srgbComponents();
        const auto q = y.srgbComponents();
        if (std::abs(p.red - q.red) < 1e-3 && std::abs(p.green - q.green) < 1e-3 && std::abs(p.blue - q.blue) < 1e-3
            && std::abs(p.alpha - q.alpha) < 1e-3)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << p.red << "," << p.green << "," << p.blue << "," << p.alpha << " vs "
                                             << q.red << "," << q.green << "," << q.blue << "," << q.alpha;
    }
    static QStringList names(const ItemList& items)
    {
        QStringList out;
        for (const auto& i : items)
            out.push_back(i->name());
        return out;
    }
    // Copies a typed list into a list of base pointers so that the overload above can read the
    // names; colours and gradients both go through here.
    template <class T>
    static QStringList names(const std::vector<std::shared_ptr<T>>& items)
    {
        return names(ItemList(items.begin(), items.end()));
    }

    // Sidebar a receives the drops in these tests, while b plays the other document that items
    // come from.
    Sidebar a, b;
    std::shared_ptr<platform::ManualClock> clock;
    std::shared_ptr<platform::ManualExecutor> executor;
    std::shared_ptr<platform::ModifierState> modifiers;
    std::unique_ptr<platform::ServicesScope> scope;
    // Kept as a member as well as being handed to the UI services, so that tests can inspect the
    // sessions it has recorded.
    std::shared_ptr<platform::ui::ScriptedDragDriver> driver;
    std::unique_ptr<platform::ui::UiServicesScope> uiScope;
    std::unique_ptr<QWidget> window;
};

TEST_F(LibraryDragTest, ADragWritesTheIdentifiersTheArchiveTheColourAndTextUnlessCommandIsDown)
{
    auto red = addColor(a, QStringLiteral("Red"));
    auto blue = addColor(a, QStringLiteral("Blue"), nullptr, platform::Color::blueColor());
    a.view(DLLibrarySection::Colors).setFocus();
    // The first pass runs without Command and expects text on the pasteboard; the second holds
    // Command and expects none. The other types must be there both times.
    for (const bool command : {false, true}) {
        modifiers->setModifierFlags(command ? platform::ModifierFlag::Command : 0);
        platform::Pasteboard pasteboard;
        EXPECT_TRUE(a.source().writeItems(a.view(DLLibrarySection::Colors), {red, blue}, pasteboard));
        // The identifiers keep the order in which the items were passed, red and then blue.
        EXPECT_EQ(DLLibraryDragTypes::identifiersWithData(pasteboard.dataForType(DLLibraryDragTypes::colors)),
                  QStringList({red->identifier(), blue->identifier()}));
        EXPECT_FALSE(pasteboard.dataForType(DLLibraryDragTypes::library).isEmpty());
        // The first colour as a platform colour, for other programs too.
        EXPECT_EQ(pasteboard.dataForType(platform::PasteboardType::color).size(), 8);
        const auto color = DLLibraryOutlineViewDataSource::readColor(pasteboard);
        ASSERT_TRUE(color);
        // A full red component shows that the first dragged colour was written: blue would read 0
        // here.
        EXPECT_DOUBLE_EQ(color->redComponent(), 1);
        EXPECT_EQ(pasteboard.hasType(platform::PasteboardType::string), !command) << command;
        if (!command) {
            const QString text = pasteboard.stringForType();
            EXPECT_TRUE(text.startsWith(QLatin1Char('\n'))) << text.toStdString();
            // The text has one line break for each of the two colours, and the check above shows
            // that the first break comes before any text.
            EXPECT_EQ(text.count(QLatin1Char('\n')), 2) << text.toStdString();
        }
        // The dragged rows become the selection.
        EXPECT_EQ(a.view(DLLibrarySection::Colors).selectedRowIndexes().count(), 2);
    }
    // Command is released before the gradient is written, so the missing text below is due to the
    // kind of item and not to the key.
    modifiers->setModifierFlags(0);
    auto gradient = addGradient(a, QStringLiteral("G"));
    platform::Pasteboard pasteboard;
    a.source().writeItems(a.view(DLLibrarySection::Gradients), {gradient}, pasteboard);
    EXPECT_TRUE(pasteboard.hasType(DLLibraryDragTypes::gradients));
    EXPECT_FALSE(pasteboard.hasType(platform::PasteboardType::color));
    EXPECT_FALSE(pasteboard.hasType(platform::PasteboardType::string));
}

TEST_F(LibraryDragTest, PressingOnSelectedRowsAndMovingDragsThemAll)
{
    auto red = addColor(a, QStringLiteral("Red"));
    auto blue = addColor(a, QStringLiteral("Blue"));
    addColor(a, QStringLiteral("Green"));
    auto& view = a.view(DLLibrarySection::Colors);
    view.setFocus();
    // Red and Blue are selected while Green is left out, so the pasteboard check below shows that
    // the drag takes the selection and not the whole list.
    view.selectRowIndexes(platform::IndexSet{0, 1}, false);
    const platform::Rect row = view.rectOfRow(view.rowForItem(blue));
    // Builds a mouse event at a fixed spot in Blue's row, shifted by dy. The position is converted
    // from view to window coordinates by passing no target view.
    const auto event = [&](platform::ui::EventType type, double dy) {
        return platform::ui::Event::mouse(type, view.convertPointToView(row.offsetBy(20, 10 + dy).origin, nullptr), 0,
                                          1, window.get());
    };
    auto press = event(platform::ui::EventType::LeftMouseDown, 0);
    view.mouseDown(press);
    // The several selected rows stay selected while the press may become a drag.
    EXPECT_EQ(view.selectedRowIndexes().count(), 2);
    // A movement of 1 point still counts as a click that wobbled and starts no session, while the
    // 30 points further down are enough to start one.
    auto small = event(platform::ui::EventType::LeftMouseDragged, 1);
    view.mouseDragged(small);
    EXPECT_TRUE(driver->sessions().empty());
    auto far = event(platform::ui::EventType::LeftMouseDragged, 30);
    view.mouseDragged(far);
    ASSERT_EQ(driver->sessions().size(), 1u);
    auto* session = driver->lastSession();
    EXPECT_EQ(DLLibraryDragTypes::identifiersWithData(
                  session->draggingPasteboard().dataForType(DLLibraryDragTypes::colors)),
              QStringList({red->identifier(), blue->identifier()}));
    EXPECT_TRUE(a.source().isDragging());
    // Cancelling must clear the source's dragging state just as a drop does, or the next drag
    // would begin with stale items.
    session->cancel();
    EXPECT_FALSE(a.source().isDragging());
    auto release = event(platform::ui::EventType::LeftMouseUp, 30);
    view.mouseUp(release);

    // Without a drag, the release selects the pressed row alone.
    view.selectRowIndexes(platform::IndexSet{0, 1}, false);
    auto again = event(platform::ui::EventType::LeftMouseDown, 0);
    view.mouseDown(again);
    auto up = event(platform::ui::EventType::LeftMouseUp, 0);
    view.mouseUp(up);
    EXPECT_EQ(view.selectedRowIndexes(), platform::IndexSet{view.rowForItem(blue)});
    // The count is still the one session from before, so the plain click started no drag.
    EXPECT_EQ(driver->sessions().size(), 1u);
}

TEST_F(LibraryDragTest, AColourDroppedOnAColourWithoutDerivedColoursGoesBesideIt)
{
    const struct {
        const char* name;
        Place place;
        QStringList order;
        qsizetype index;
    } cases[] = {
        {"upper half", Place::Upper, {"C", "A", "B"}, 0},
        {"lower half", Place::Lower, {"A", "C", "B"}, 1},
    };
    for (const auto& c : cases) {
        // Each case starts again from A, B, C, because the drop of the case before has reordered
        // the list.
        clearColors(a);
        auto colorA = addColor(a, QStringLiteral("A"));
        addColor(a, QStringLiteral("B"));
        auto colorC = addColor(a, QStringLiteral("C"));
        auto& view = a.view(DLLibrarySection::Colors);
        auto& session = drag(a, DLLibrarySection::Colors, {colorC});
        // A has no derived colours, so a drop on it is turned into a drop beside it: the upper
        // half gives index 0, before A, and the lower half gives index 1, after A.
        EXPECT_EQ(session.moveTo(&view, pointAt(view, colorA, c.place)), Op::Generic) << c.name;
        // The indicator follows the retargeted proposal: the root, at A's place.
        EXPECT_EQ(view.dropRowForIndicator(), -1) << c.name;
        EXPECT_EQ(view.dropIndexForIndicator(), c.index) << c.name;
        EXPECT_TRUE(view.dropIndicator().shown) << c.name;
        // The drop goes to the same point as the move, so what the indicator promised can be
        // compared with the resulting order.
        EXPECT_EQ(session.drop(&view, pointAt(view, colorA, c.place)), Op::Generic) << c.name;
        EXPECT_EQ(names(a.library().colors()), c.order) << c.name;
        EXPECT_FALSE(a.source().isDragging());
        // The source remembers the dragged items only while the drag lasts; after the drop, the
        // list must be empty again.
        EXPECT_TRUE(a.source().draggedItems().empty());
    }
}

TEST_F(LibraryDragTest, ColoursChangeParentsKeepingTheirLooks)
{
    auto parent = addColor(a, QStringLiteral("Parent"));
    // The child is what makes Parent a colour with derived colours, so that dropping on it means
    // going inside it and not beside it.
    auto child = addColor(a, QStringLiteral("Child"), parent);
    auto basic = addColor(a, QStringLiteral("Basic"), nullptr, platform::Color::greenColor());
    auto other = addColor(a, QStringLiteral("Other"), nullptr, platform::Color::blueColor());
    auto& view = a.view(DLLibrarySection::Colors);

    // A basic colour dropped on a colour with derived colours becomes its
    // last child, keeping its look; the indicator is drawn after the last child.
    const auto basicLook = basic->nsColor();
    auto& first = drag(a, DLLibrarySection::Colors, {basic});
    EXPECT_EQ(first.moveTo(&view, pointAt(view, parent, Place::Upper)), Op::Generic);
    EXPECT_EQ(view.dropRowForIndicator(), view.rowForItem(parent));
    first.drop(&view, pointAt(view, parent, Place::Upper));
    EXPECT_EQ(basic->parentColor(), ItemPtr(parent));
    // The list is flat, with derived colours directly after their parent, so the last child of
    // Parent sits just ahead of Other.
    EXPECT_EQ(names(a.library().colors()), QStringList({"Parent", "Child", "Basic", "Other"}));
    EXPECT_TRUE(sameLook(basic->nsColor(), basicLook));

    // A derived colour dragged onto the upper half of a basic colour without
    // derived colours lands before it at the root: basic, same look.
    const auto childLook = child->nsColor();
    auto& second = drag(a, DLLibrarySection::Colors, {child});
    EXPECT_EQ(second.moveTo(&view, pointAt(view, other, Place::Upper)), Op::Generic);
    EXPECT_EQ(view.dropRowForIndicator(), -1);
    // The index counts rows at the root only. With Basic now under Parent, the root holds Parent
    // at 0 and Other at 1, so landing before Other means index 1.
    EXPECT_EQ(view.dropIndexForIndicator(), 1);
    second.drop(&view, pointAt(view, other, Place::Upper));
    // A colour at the root may have either no parent pointer or a parent object that reports
    // itself as null, and both are accepted.
    EXPECT_TRUE(child->parentColor() == nullptr || child->parentColor()->isNull());
    EXPECT_EQ(names(a.library().colors()), QStringList({"Parent", "Basic", "Child", "Other"}));
    EXPECT_TRUE(sameLook(child->nsColor(), childLook));
}

TEST_F(LibraryDragTest, AColourCannotGoUnderItsOwnDescendantUnlessOptionCopiesIt)
{
    auto parent = addColor(a, QStringLiteral("Parent"));
    auto child = addColor(a, QStringLiteral("Child"), parent);
    auto& view = a.view(DLLibrarySection::Colors);
    auto& refused = drag(a, DLLibrarySection::Colors, {parent});
    // Whether it landed under Child or beside it, Parent would end up inside itself, so the move
    // is refused and no indicator is shown.
    EXPECT_EQ(refused.moveTo(&view, pointAt(view, child, Place::Lower)), Op::None);
    EXPECT_FALSE(view.dropIndicator().shown);
    // The drop is carried out despite the refusal, to check that a refused drop leaves the library
    // as it was.
    EXPECT_EQ(refused.drop(&view, pointAt(view, child, Place::Lower)), Op::None);
    EXPECT_EQ(names(a.library().colors()), QStringList({"Parent", "Child"}));

    // With Option the same drop copies the dragged colour as a basic colour
    // and leaves it where it was; a derived colour's copy is basic too.
    for (const auto& dragged : {ItemPtr(parent), ItemPtr(child)}) {
        const auto before = a.library().colors();
        // Option is held from before the drag begins until after the drop, and then released so
        // that the next round starts without it.
        modifiers->setModifierFlags(platform::ModifierFlag::Option);
        auto& copying = drag(a, DLLibrarySection::Colors, {dragged});
        EXPECT_EQ(copying.moveTo(&view, pointAt(view, child, Place::Lower)), Op::Copy);
        copying.drop(&view, pointAt(view, child, Place::Lower));
        modifiers->setModifierFlags(0);
        const auto after = a.library().colors();
        ASSERT_EQ(after.size(), before.size() + 1);
        // The earlier entries must be the same objects in the same order, with the copy added at
        // the end. The list therefore grows from 2 to 3 in the first round and to 4 in the second.
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
        EXPECT_TRUE(after.back()->parentColor() == nullptr || after.back()->parentColor()->isNull());
        EXPECT_TRUE(sameLook(after.back()->nsColor(), std::static_pointer_cast<DLColor>(dragged)->nsColor()));
        EXPECT_EQ(child->parentColor(), ItemPtr(parent));
        // The copy is the selected row.
        EXPECT_EQ(view.selectedRowIndexes().count(), 1);
        EXPECT_EQ(view.itemAtRow(view.selectedRow()), platform::ObjectPtr(after.back()));
    }
}

TEST_F(LibraryDragTest, ColoursBecomeAGradientOrAShadowByTheirCount)
{
    auto red = addColor(a, QStringLiteral("Red"));
    auto blue = addColor(a, QStringLiteral("Blue"), nullptr, platform::Color::blueColor());
    auto existing = addGradient(a, QStringLiteral("Existing"));
    // The cases run in turn on one library, so the expected counts are running totals. Gradients
    // start at 1 with Existing and reach 2 after the first case, and then stay there.
    const struct {
        const char* name;
        ItemList dragged;
        DLLibrarySection target;
        DragOperation answer;
        std::size_t gradients, shadows;
    } cases[] = {
        {"two colours to the gradients", {red, blue}, DLLibrarySection::Gradients, Op::Generic, 2, 0},
        {"one colour to the gradients", {red}, DLLibrarySection::Gradients, Op::None, 2, 0},
        {"one colour to the shadows", {red}, DLLibrarySection::Shadows, Op::Generic, 2, 1},
        {"two colours to the shadows", {red, blue}, DLLibrarySection::Shadows, Op::None, 2, 1},
    };
    for (const auto& c : cases) {
        auto& view = a.view(c.target);
        auto& session = drag(a, DLLibrarySection::Colors, c.dragged);
        // The shadows are empty until the third case has made one, and an empty view has no last
        // row to measure from, so a fixed point is used instead.
        const QPointF at = view.numberOfRows() > 0 ? pointAt(view, nullptr, Place::Below) : QPointF(10, 10);
        EXPECT_EQ(session.moveTo(&view, at), c.answer) << c.name;
        session.drop(&view, at);
        EXPECT_EQ(a.library().gradients().size(), c.gradients) << c.name;
        EXPECT_EQ(a.library().shadows().size(), c.shadows) << c.name;
    }
    // The drop was made below the rows, so the new gradient comes last and Existing stays first.
    EXPECT_EQ(a.library().gradients().front(), existing);
    EXPECT_EQ(a.library().gradients().back()->colors().size(), 2u);
    EXPECT_EQ(a.library().shadows().front()->color(), ItemPtr(red));
    // Making a gradient or a shadow uses the dragged colours without removing or duplicating them.
    EXPECT_EQ(a.library().colors().size(), 2u);
}

TEST_F(LibraryDragTest, TwoColoursDroppedAtTheTopOfTheGradientsOpenTheEditorOnTheNewGradient)
{
    auto red = addColor(a, QStringLiteral("Red"));
    auto blue = addColor(a, QStringLiteral("Blue"), nullptr, platform::Color::blueColor());
    addGradient(a, QStringLiteral("First"));
    addGradient(a, QStringLiteral("Second"));
    auto& view = a.view(DLLibrarySection::Gradients);
    auto first = a.library().gradients().front();
    auto& session = drag(a, DLLibrarySection::Colors, {red, blue});
    // The upper half of the first row means index 0, so the new gradient must become the front of
    // the list, which is where it is looked for next.
    EXPECT_EQ(session.drop(&view, pointAt(view, first, Place::Upper)), Op::Generic);
    ASSERT_EQ(a.library().gradients().size(), 3u);
    auto made = a.library().gradients().front();
    EXPECT_NE(made, first);
    // The selection and the open popover are checked only after the executor has run, as work put
    // off by the drop does not happen by itself with a manual executor.
    executor->runPending();
    EXPECT_EQ(a.controller->selectedItems(DLLibrarySection::Gradients), ItemList({made}));
    EXPECT_TRUE(a.controller->popover(DLLibrarySidebarViewController::GradientPopover).isShown());
}

TEST_F(LibraryDragTest, ReorderingFlatListsAndDroppingInPlace)
{
    auto g1 = addGradient(a, QStringLiteral("G1"));
    auto g2 = addGradient(a, QStringLiteral("G2"));
    auto g3 = addGradient(a, QStringLiteral("G3"));
    auto& view = a.view(DLLibrarySection::Gradients);
    // Each case starts from the order the previous one left. The two drops in place change
    // nothing, the third moves G3 to the top, and the last brings it back to the end.
    const struct {
        const char* name;
        ItemPtr dragged;
        ItemPtr onto;
        Place place;
        QStringList order;
    } cases[] = {
        {"in place, above the lower neighbour", g2, g3, Place::Upper, {"G1", "G2", "G3"}},
        {"in place, below the upper neighbour", g2, g1, Place::Lower, {"G1", "G2", "G3"}},
        {"to the top", g3, g1, Place::Upper, {"G3", "G1", "G2"}},
        {"to the end", g3, nullptr, Place::Below, {"G1", "G2", "G3"}},
    };
    for (const auto& c : cases) {
        auto& session = drag(a, DLLibrarySection::Gradients, {c.dragged});
        // A drop that leaves the item where it was is still accepted as a move, not refused.
        EXPECT_EQ(session.drop(&view, pointAt(view, c.onto, c.place)), Op::Generic) << c.name;
        EXPECT_EQ(names(a.library().gradients()), c.order) << c.name;
    }
}

TEST_F(LibraryDragTest, ItemsFromAnotherDocumentAreCopiedAndMergedAnywhere)
{
    auto foreignColor = addColor(b, QStringLiteral("Foreign"), nullptr, platform::Color::orangeColor());
    auto foreignGradient = addGradient(b, QStringLiteral("Foreign Gradient"));
    addColor(a, QStringLiteral("Mine"));
    const struct {
        const char* name;
        DLLibrarySection from;
        ItemPtr item;
        DLLibrarySection to;
        DragOperation answer;
    } cases[] = {
        {"colour on colours", DLLibrarySection::Colors, foreignColor, DLLibrarySection::Colors, Op::Copy},
        {"gradient on gradients", DLLibrarySection::Gradients, foreignGradient, DLLibrarySection::Gradients,
         Op::Copy},
        {"gradient on images", DLLibrarySection::Gradients, foreignGradient, DLLibrarySection::Images, Op::None},
    };
    for (const auto& c : cases) {
        auto& view = a.view(c.to);
        auto& session = drag(b, c.from, {c.item});
        // This point is near the top of the view. It is fixed because the gradients and images of
        // the receiving document have no rows to aim at when their cases begin.
        const QPointF at(10, 5);
        EXPECT_EQ(session.moveTo(&view, at), c.answer) << c.name;
        session.drop(&view, at);
    }
    // The items are looked up by name because the receiving library gets copies, not the objects
    // of the other document.
    EXPECT_TRUE(names(a.library().colors()).contains(QStringLiteral("Foreign")));
    EXPECT_TRUE(names(a.library().gradients()).contains(QStringLiteral("Foreign Gradient")));
    EXPECT_EQ(a.library().images().size(), 0u);
    // The other document keeps its items.
    EXPECT_EQ(b.library().colors().size(), 1u);
}

TEST_F(LibraryDragTest, ADragFromAnotherProcessIsMergedFromItsMimeData)
{
    // What another instance's drag looks like here: its pasteboard as MIME
    // data, read back with the outline's registered types.
    auto foreign = addColor(b, QStringLiteral("Far Away"), nullptr, platform::Color::orangeColor());
    platform::Pasteboard written;
    // Only the pasteboard is written here; no session is started from b, so the items can be
    // recovered from the data alone.
    b.source().writeItems(b.view(DLLibrarySection::Colors), {foreign}, written);
    // The MIME data comes back as a plain pointer, which the test takes over and deletes.
    std::unique_ptr<QMimeData> mime(written.toMimeData());
    auto& view = a.view(DLLibrarySection::Colors);
    platform::Pasteboard received;
    received.readMimeData(*mime, platform::ui::registeredDraggedTypes(&view));
    QWidget outside(window.get());
    // Passing no source and an unrelated widget makes the drag look as if it came from outside
    // both sidebars.
    auto session = platform::ui::beginDraggingSession(&outside, nullptr, received, QPointF(1, 1));
    EXPECT_EQ(session->moveTo(&view, QPointF(10, 5)), Op::Copy);
    session->drop(&view, QPointF(10, 5));
    ASSERT_EQ(a.library().colors().size(), 1u);
    EXPECT_EQ(a.library().colors().front()->name(), QStringLiteral("Far Away"));
    // Name and look must both survive the way through the archive and the MIME data.
    EXPECT_TRUE(sameLook(a.library().colors().front()->nsColor(), platform::Color::orangeColor()));
}

TEST_F(LibraryDragTest, APlatformColourFromOutsideIsAddedOnlyToTheColours)
{
    platform::Pasteboard pasteboard;
    DLLibraryOutlineViewDataSource::writeColor(platform::Color::colorWithSRGBRed(0.2, 0.4, 0.6), pasteboard);
    QWidget outside(window.get());
    // The gradients come first and must refuse. Since both drops are carried out, the single
    // colour counted at the end shows that the refused one added nothing.
    for (const auto section : {DLLibrarySection::Gradients, DLLibrarySection::Colors}) {
        auto session = platform::ui::beginDraggingSession(&outside, nullptr, pasteboard, QPointF(1, 1));
        auto& view = a.view(section);
        const DragOperation expected = section == DLLibrarySection::Colors ? Op::Copy : Op::None;
        EXPECT_EQ(session->moveTo(&view, QPointF(10, 5)), expected);
        session->drop(&view, QPointF(10, 5));
    }
    ASSERT_EQ(a.library().colors().size(), 1u);
    EXPECT_TRUE(sameLook(a.library().colors().front()->nsColor(), platform::Color::colorWithSRGBRed(0.2, 0.4, 0.6)));
}

TEST_F(LibraryDragTest, ImageAndSwatchFilesAreCopiedWhereverTheyAreDropped)
{
    // The directory removes its files when it is destroyed, so it has to live until the importers
    // have run near the end of the test.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("dot.png"));
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    // A colour swatch file of one RGB entry (version 1, big-endian).
    const QString aco = dir.filePath(QStringLiteral("one.aco"));
    {
        // The file is closed at the end of this block, so its bytes are on disk before an importer
        // opens it.
        QFile file(aco);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const unsigned char bytes[] = {0, 1, 0, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
        file.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    QWidget outside(window.get());
    // Each file is offered once to the section that fits it and once to one that does not, so the
    // answer must depend on the kind of file as well as on the target view.
    const struct {
        const char* name;
        QString path;
        DLLibrarySection to;
        DragOperation answer;
    } cases[] = {
        {"image on images", png, DLLibrarySection::Images, Op::Copy},
        {"image on colours", png, DLLibrarySection::Colors, Op::None},
        {"swatches on colours", aco, DLLibrarySection::Colors, Op::Copy},
        {"swatches on images", aco, DLLibrarySection::Images, Op::None},
    };
    for (const auto& c : cases) {
        platform::Pasteboard pasteboard;
        pasteboard.setFilePaths({c.path});
        auto session = platform::ui::beginDraggingSession(&outside, nullptr, pasteboard, QPointF(1, 1));
        auto& view = a.view(c.to);
        // Below every row, where no indicator can be drawn.
        EXPECT_EQ(session->moveTo(&view, QPointF(10, 300)), c.answer) << c.name;
        session->drop(&view, QPointF(10, 300));
    }
    // The importers run as one batch shortly after the drop.
    executor->runPending();
    // Of the four drops, one was accepted for each section, so one image and one colour are
    // expected; anything more would mean that a refused drop had been imported.
    EXPECT_EQ(a.library().images().size(), 1u);
    EXPECT_EQ(a.library().colors().size(), 1u);
}

TEST_F(LibraryDragTest, TheLibraryArchiveOfADragIsReadDefensively)
{
    // Bytes that are no archive under the library type, from outside: no
    // items are counted, so no view takes the drop, and nothing breaks.
    platform::Pasteboard pasteboard;
    pasteboard.setData(QByteArray("not an archive"), DLLibraryDragTypes::library);
    // The identifiers under the colours type make the pasteboard look like a genuine drag of
    // colours, so the refusal has to come from the unreadable archive and not from a missing type.
    pasteboard.setData(DLLibraryDragTypes::dataWithIdentifiers({QStringLiteral("x")}), DLLibraryDragTypes::colors);
    QWidget outside(window.get());
    auto session = platform::ui::beginDraggingSession(&outside, nullptr, pasteboard, QPointF(1, 1));
    // The section numbers run from 0 up to the count, so the cast visits each outline of the
    // sidebar.
    for (int s = 0; s < DLLibraryOutlineSectionCount; ++s)
        EXPECT_EQ(session->moveTo(&a.view(DLLibrarySection(s)), QPointF(10, 5)), Op::None) << s;
    // The drop is still attempted on the view most likely to take it, and the library must stay
    // empty.
    session->drop(&a.view(DLLibrarySection::Colors), QPointF(10, 5));
    EXPECT_TRUE(a.library().colors().empty());
}

} // namespace
