// Connections: the destination search over a view tree, the cable gesture
// with its notifications and overlay, the cable drawing, and the inspector
// destinations that light up and bind items and variables.

#include "app/AppTestSupport.h"
#include "artwork/DLLooksmith.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/ArrayController.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/TextField.h"
#include "support/ArtworkProbeSupport.h"
#include "support/TestSupport.h"
#include "ui/inspector/DLConnectionButton.h"
#include "ui/inspector/DLItemInspectorController.h"
#include "ui/library/DLConnectionSourceView.h"
#include "ui/sidebar/DLConnectionDestination.h"
#include "ui/sidebar/DLConnectionSource.h"
#include "ui/sidebar/DLOverlayWindow.h"
#include "ui/sidebar/DLVariablesTableDataSource.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventScript;
using platform::ui::EventType;
using platform::ui::View;

namespace {

// Stands in for the canvas view: a destination that takes what it is told,
// prefers one type, strokes its outline through the cable and records (or
// refuses) what is let go over it.
class FakeDestination : public View, public DLConnectionDestinationViewProtocol {
public:
    // The parameter hides the member of the same name, and in the initializer list
    // preferred(preferred) sets the member from the parameter.
    FakeDestination(const QString& name, const Rect& frame, int preferred, View* parent)
        : View(frame, parent), preferred(preferred)
    {
        setObjectName(name);
    }
    // Insetting by 4 makes the target smaller than the view: for a view starting at x 10 the
    // outline starts at 14, so a point at 13 misses and one at 15 hits.
    platform::BezierPath connectionDestinationPathAtPoint(Point) override
    {
        return platform::BezierPath::bezierPathWithRect(bounds().insetBy(4, 4));
    }
    // 0 stands for no usable type, which is the answer of a destination that refuses the drag.
    int preferredTypeFromTypes(const std::vector<int>&, Point) override { return accepts ? preferred : 0; }
    bool canUseLibraryItemOfTypes(const std::vector<int>&, Point) override { return accepts; }
    // Everything is recorded before the throw, so a test of the failing case can still see what
    // was let go and whether the overlay was up at that moment.
    void useLibraryItem(const std::shared_ptr<DLLibraryItem>& item, const std::vector<int>& types, Point) override
    {
        usedItems.push_back(item);
        usedTypes.push_back(types);
        // The overlay's view is a child of the window it covers, so a search from the window finds
        // it. The flag only ever goes from false to true, and one visible overlay during one use
        // is enough.
        for (auto* overlay : window()->findChildren<DLOverlayWindowView*>())
            overlayShownAtUse = overlayShownAtUse || !overlay->isHidden();
        if (throws)
            throw std::runtime_error("refused");
    }
    // The inspector's destinations answer false here. In the tests below the cable ends in a ring
    // around the mouse over this view, and at the left middle of the outline over theirs.
    bool overlayWindowShouldDrawDestinationPath() override { return true; }

    int preferred;
    bool accepts = true;
    bool throws = false;
    bool overlayShownAtUse = false;
    // An entry may be null: a drag from a section header carries types but no item. The two lists
    // grow together, so equal indexes belong to the same drop.
    std::vector<std::shared_ptr<DLLibraryItem>> usedItems;
    std::vector<std::vector<int>> usedTypes;
};

// Records the connection notifications of one document, in order.
class ConnectionRecorder {
public:
    // The callbacks hold the recorder's address, so it must not move while it observes; the
    // fixtures keep it in a unique_ptr. Only notifications posted for this document are asked for.
    explicit ConnectionRecorder(const std::shared_ptr<DLDocument>& document)
    {
        for (const char* name : {"DLConnectionBeginNotification", "DLConnectionUpdateNotification",
                                 "DLConnectionEndNotification", "DLSelectLibraryItemNotification",
                                 "DLEditLibraryItemNotification"})
            NRVNotificationCenter::addObserver(m_observer, QString::fromLatin1(name), document,
                                               [this](const NRVNotification& n) {
                                                   // Drops the two letters in front and the 12 of
                                                   // "Notification" at the end, so
                                                   // DLConnectionBeginNotification is listed as
                                                   // ConnectionBegin.
                                                   names << n.name.mid(2).chopped(12);
                                                   infos.push_back(n.userInfo);
                                                   // Called while the notification is still being
                                                   // delivered and after it has been recorded, so a
                                                   // test can look at the window as it is at exactly
                                                   // that step of the gesture.
                                                   if (onPost)
                                                       onPost(n);
                                               });
    }
    QStringList names;
    std::vector<platform::ValueDictionary> infos;
    std::function<void(const NRVNotification&)> onPost;

private:
    NRVObserver m_observer;
};

Event at(EventType type, double x, double y) { return Event::mouse(type, Point{x, y}); }

// Asks for isHidden and not isVisible, as the test's window is never shown itself and its children
// would count as invisible.
bool anyOverlayShown(QWidget* window)
{
    for (auto* overlay : window->findChildren<DLOverlayWindowView*>())
        if (!overlay->isHidden())
            return true;
    return false;
}

// ---- the search ------------------------------------------------------------------------------

struct Node {
    const char* name;
    const char* parent;  // "" for the root
    Rect frame;          // in the parent's space
    int preferred;       // 0: a plain view, not a destination
    bool hidden = false;
    bool flipped = false;
    bool accepts = true;
};

// One view tree, a point and the name of the view the search should return. The nodes are put into
// the root in the order listed, which matters where two of equal rank overlap.
struct SearchCase {
    const char* what;
    std::vector<Node> nodes;
    Point point;  // in the root's space
    const char* expected;  // "" for none
};

TEST(ConnectionSearch, RanksDescendantsInsetAndHiddenViewsDecideTheDestination)
{
    // Some cases traced: a box at (50, 50) holds d at (20, 20), 30 wide, so d covers 70 to 100 in
    // the root and its outline 74 to 96; 80 hits and 60 misses. In the flipped box, 100 high, the
    // first 20 points are 80 to 100 counted from below, the outline 84 to 96, so y 90 hits and y
    // 10 misses. Of siblings under the point the better rank wins, and on a tie the one added
    // first.
    const SearchCase cases[] = {
        {"a rectangle loses to a point", {{"rect", "", {10, 10, 100, 100}, 10}, {"point", "", {10, 10, 100, 100}, 9}}, {50, 50}, "point"},
        {"a size loses to a number", {{"size", "", {10, 10, 100, 100}, 11}, {"number", "", {10, 10, 100, 100}, 2}}, {50, 50}, "number"},
        {"a point loses to no usable type", {{"point", "", {10, 10, 100, 100}, 9}, {"none", "", {10, 10, 100, 100}, 0, false, false, true}}, {50, 50}, "point"},
        {"equal ranks: the earlier subview", {{"first", "", {10, 10, 100, 100}, 2}, {"second", "", {10, 10, 100, 100}, 5}}, {50, 50}, "first"},
        {"a descendant wins over its ancestor", {{"outer", "", {0, 0, 150, 150}, 2}, {"inner", "outer", {20, 20, 60, 60}, 10}}, {40, 40}, "inner"},
        {"outside the descendant, the ancestor", {{"outer", "", {0, 0, 150, 150}, 2}, {"inner", "outer", {20, 20, 60, 60}, 10}}, {120, 120}, "outer"},
        {"3 points inside the edge: none", {{"d", "", {10, 10, 100, 100}, 2}}, {13, 50}, ""},
        {"5 points inside the edge: found", {{"d", "", {10, 10, 100, 100}, 2}}, {15, 50}, "d"},
        {"a hidden destination", {{"d", "", {10, 10, 100, 100}, 2, true}}, {50, 50}, ""},
        {"inside a hidden view", {{"box", "", {0, 0, 150, 150}, 0, true}, {"d", "box", {10, 10, 100, 100}, 2}}, {50, 50}, ""},
        {"one that refuses the types", {{"d", "", {10, 10, 100, 100}, 2, false, false, false}}, {50, 50}, ""},
        {"through a plain view's offset", {{"box", "", {50, 50, 100, 100}, 0}, {"d", "box", {20, 20, 30, 30}, 2}}, {80, 80}, "d"},
        {"not under the point", {{"box", "", {50, 50, 100, 100}, 0}, {"d", "box", {20, 20, 30, 30}, 2}}, {60, 60}, ""},
        // A flipped box puts its first 20 points at its top.
        {"in a flipped view", {{"box", "", {0, 0, 100, 100}, 0, false, true}, {"d", "box", {0, 0, 100, 20}, 2}}, {50, 90}, "d"},
        {"in a flipped view, bottom", {{"box", "", {0, 0, 100, 100}, 0, false, true}, {"d", "box", {0, 0, 100, 20}, 2}}, {50, 10}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The root sits on the stack and owns what is added below it, so the views made with new
        // go with it at the end of each case.
        View root(Rect(0, 0, 200, 200));
        std::map<QString, View*> views;
        for (const Node& n : c.nodes) {
            // A parent has to be listed before its children, because at() throws for a name not
            // yet entered. An empty parent name means the root.
            View* parent = *n.parent ? views.at(QString::fromLatin1(n.parent)) : &root;
            View* view = nullptr;
            // A node with a preferred type of 0 that does not refuse becomes a plain view: the
            // search goes through it to its children but cannot return it.
            if (n.preferred || !n.accepts) {
                auto* d = new FakeDestination(QString::fromLatin1(n.name), Rect(), n.preferred, nullptr);
                d->accepts = n.accepts;
                view = d;
            } else {
                view = new View(Rect());
                view->setObjectName(QString::fromLatin1(n.name));
            }
            // The flip is set before any child is placed in the view, since it decides from which
            // end the child's y is counted.
            view->setFlipped(n.flipped);
            parent->addSubview(view);
            // Set only after the view has its parent. Turning a y counted from the bottom into
            // Qt's y needs the parent's height.
            view->setFrame(n.frame);
            if (n.hidden)
                view->hide();
            views[QString::fromLatin1(n.name)] = view;
        }
        View* found = DLConnectionSource::depthFirstViewForView(root, c.point, nullptr, {2});
        // A search that finds nothing gives a null pointer, which is turned into an empty name to
        // match the empty expectation.
        EXPECT_EQ(found ? found->objectName() : QString(), QString::fromLatin1(c.expected));
    }
}

TEST(ConnectionSearch, TheWindowSearchFindsViewsInsidePlainWidgetsAndRefusesNoTypes)
{
    QWidget window;
    window.resize(300, 200);
    auto* content = new QWidget(&window);
    content->setGeometry(0, 0, 300, 200);
    auto* left = new View(Rect(0, 0, 100, 200), content);
    auto* right = new View(Rect(100, 0, 200, 200), content);
    // The parent is a plain widget, so the view is placed in Qt's coordinates, at x 100 and the
    // full height of the window.
    right->setGeometry(100, 0, 200, 200);
    auto* a = new FakeDestination(QStringLiteral("a"), Rect(10, 10, 80, 80), 2, left);
    // In the window b covers x 110 to 190 and y 10 to 90 from the bottom, and its outline starts 4
    // further in. The mouse at 150 across and 50 up is inside it, while a ends at x 90.
    auto* b = new FakeDestination(QStringLiteral("b"), Rect(10, 10, 80, 80), 2, right);
    (void)a;
    // Qt's y runs down: window point (150, 150) is 50 above the bottom.
    platform::ui::setPointerGlobalPosition(Point{window.mapToGlobal(QPoint(150, 150)).x() * 1.0,
                                                 window.mapToGlobal(QPoint(150, 150)).y() * 1.0});
    EXPECT_EQ(DLConnectionSource::viewUnderMouseInWindow(&window, nullptr, {2}), b);
    {
        // Searching with an empty list of types raises a soft assertion, which this scope expects;
        // the search still has to go on and give its answer.
        testsupport::ExpectSoftAssertions expected;
        EXPECT_EQ(DLConnectionSource::viewUnderMouseInWindow(&window, nullptr, {}), b);  // the fake takes anything
    }
    // The pointer position set here is not bound to the window, so it is put back before another
    // test asks for the mouse.
    platform::ui::resetPointerGlobalPosition();
}

// ---- the gesture ------------------------------------------------------------------------------

class ConnectionGestureTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        window = std::make_unique<View>(Rect(0, 0, 400, 300));
        source = new DLConnectionSourceView(Rect(10, 270, 20, 20), nullptr);
        window->addSubview(source);
        // The frame is given once more after adding, when the parent's height is known and the y
        // from the bottom can be placed.
        source->setFrame(Rect(10, 270, 20, 20));
        source->setDocument(document);
        // The promise of a section header: six types and no item. The tests expect them to arrive
        // at the destination in this order.
        source->setPromisedTypes({2, 4, 9, 10, 11, 3});
        canvas = new FakeDestination(QStringLiteral("canvas"), Rect(200, 50, 150, 150), 2, nullptr);
        window->addSubview(canvas);
        canvas->setFrame(Rect(200, 50, 150, 150));
        recorder = std::make_unique<ConnectionRecorder>(document);
    }
    // The recorder goes first, so nothing is noted while the window is taken down. The window owns
    // the source and the canvas, whose bare pointers are dead after its reset.
    void TearDown() override
    {
        recorder.reset();
        window.reset();
        platform::ui::resetPointerGlobalPosition();
        DocumentTest::TearDown();
    }
    // The press lands at the centre of the source's dot. mouseDown runs the whole gesture and
    // returns after the release, so the script with the later events must already be in place.
    void press(DLConnectionSourceView& view)
    {
        Event down = at(EventType::LeftMouseDown, 20, 280);
        view.mouseDown(down);
    }

    std::shared_ptr<DLDocument> document;
    std::unique_ptr<View> window;
    DLConnectionSourceView* source = nullptr;
    FakeDestination* canvas = nullptr;
    std::unique_ptr<ConnectionRecorder> recorder;
};

TEST_F(ConnectionGestureTest, PressAndReleaseWithoutMovingBracketsWithoutUpdateOrOverlayAndBinds)
{
    // Other input waits behind the gesture and stays queued.
    EventScript script({Event::key(EventType::KeyDown, platform::ui::KeyCode::A, QStringLiteral("a")),
                        at(EventType::LeftMouseUp, 250, 100)});
    press(*source);
    EXPECT_EQ(recorder->names, QStringList({QStringLiteral("ConnectionBegin"), QStringLiteral("ConnectionEnd")}));
    // A section header carries no item: Begin says so with a null item.
    EXPECT_TRUE(recorder->infos.front().contains(QStringLiteral("libraryItem")));
    EXPECT_TRUE(recorder->infos.front().value(QStringLiteral("libraryItem")).isNull());
    // Begin carries the whole promise, so a destination can tell before any movement whether it
    // could take part.
    EXPECT_EQ(recorder->infos.front().value(QStringLiteral("promisedTypes")).toArray().size(), 6u);
    // The release at (250, 100) is over the canvas. That is enough to bind, although the mouse was
    // never reported as moving.
    ASSERT_EQ(canvas->usedItems.size(), 1u);
    EXPECT_EQ(canvas->usedItems.front(), nullptr);
    EXPECT_EQ(canvas->usedTypes.front(), (std::vector<int>{2, 4, 9, 10, 11, 3}));
    EXPECT_FALSE(canvas->overlayShownAtUse);
    // The one event left is the key press: the gesture takes the mouse events out from behind it
    // and leaves it for the normal event loop.
    EXPECT_EQ(script.remaining(), 1u);
}

TEST_F(ConnectionGestureTest, DraggingPostsOneUpdatePerMoveShowsTheOverlayAndReleasingOutsideBindsNothing)
{
    // Gets one entry per notification, so five here: Begin false, first Update false, two Updates
    // true, End false. The first Update is thus posted before the overlay comes up.
    std::vector<bool> overlayShown;
    std::vector<View*> hovered;
    recorder->onPost = [&](const NRVNotification& n) {
        overlayShown.push_back(anyOverlayShown(window.get()));
        // Only updates name a hovered view, null while the mouse is over no destination. The three
        // moves give null, the canvas and null again.
        if (n.name.contains(QLatin1String("Update")))
            hovered.push_back(dynamic_cast<View*>(DLConnectionDestinationViewProtocol::hoveredView(n.userInfo)));
    };
    EventScript script({at(EventType::LeftMouseDragged, 100, 200), at(EventType::LeftMouseDragged, 250, 100),
                        at(EventType::LeftMouseDragged, 120, 120), at(EventType::LeftMouseUp, 120, 120)});
    press(*source);
    EXPECT_EQ(recorder->names.join(QLatin1Char(' ')),
              QStringLiteral("ConnectionBegin ConnectionUpdate ConnectionUpdate ConnectionUpdate ConnectionEnd"));
    EXPECT_EQ(hovered, (std::vector<View*>{nullptr, canvas, nullptr}));
    // Shown from the first move on; gone when End is posted.
    EXPECT_EQ(overlayShown, (std::vector<bool>{false, false, true, true, false}));
    // The canvas was hovered on the way, but the release came at (120, 120), outside it. Only the
    // place of the release decides.
    EXPECT_TRUE(canvas->usedItems.empty());
}

TEST_F(ConnectionGestureTest, EndIsPostedAndTheOverlayRemovedWhenTheBindingThrows)
{
    canvas->throws = true;
    // The drag in front of the release matters: without a move there would be no overlay, and its
    // removal could not be tested.
    EventScript script({at(EventType::LeftMouseDragged, 250, 100), at(EventType::LeftMouseUp, 250, 100)});
    // The exception passes through mouseDown to the caller. End still has to be posted on the way
    // out, or the destinations that lit up at Begin would stay lit.
    EXPECT_THROW(press(*source), std::runtime_error);
    EXPECT_EQ(recorder->names.last(), QStringLiteral("ConnectionEnd"));
    EXPECT_TRUE(canvas->overlayShownAtUse);
    EXPECT_FALSE(anyOverlayShown(window.get()));
}

TEST_F(ConnectionGestureTest, AVariableRowSelectsItsVariableFirstAndCarriesItWithItsOwnType)
{
    auto variable = document->library()->addVariableWithName(QStringLiteral("flag"), DLVariable::KindCondition);
    // The source still has the six promised types from SetUp. Once it has a variable, the drag
    // promises that variable's own type alone.
    source->setVariable(variable);
    EventScript script({at(EventType::LeftMouseUp, 250, 100)});
    press(*source);
    EXPECT_EQ(recorder->names.join(QLatin1Char(' ')),
              QStringLiteral("SelectLibraryItem ConnectionBegin ConnectionEnd"));
    EXPECT_EQ(recorder->infos[0].value(QStringLiteral("item")).objectAs<DLVariable>(), variable);
    // The row's variable is only selected; the edit flag stays false, so pressing a dot does not
    // ask for an editor.
    EXPECT_FALSE(recorder->infos[0].value(QStringLiteral("edit")).toBool());
    ASSERT_EQ(canvas->usedItems.size(), 1u);
    EXPECT_EQ(canvas->usedItems.front(), variable);
    EXPECT_EQ(canvas->usedTypes.front(), (std::vector<int>{variable->type()}));
}

// The dot of a row in the variables table, given its variable as the table
// gives it (through the row dot's own class), carries that variable: the
// cable binds it instead of making a new variable of its type.
TEST_F(ConnectionGestureTest, AVariablesTableRowDotCarriesItsRowsVariable)
{
    auto variable = document->library()->addVariableWithName(QStringLiteral("width"), DLVariable::KindNumber);
    auto* dot = new DLVariableConnectionSourceView(Rect(10, 240, 20, 20), nullptr);
    window->addSubview(dot);
    dot->setFrame(Rect(10, 240, 20, 20));
    dot->setDocument(document);
    dot->setPromisedTypes({variable->type()});
    dot->setVariable(variable);
    EventScript script({at(EventType::LeftMouseUp, 250, 100)});
    // The event is made by hand, because press aims at (20, 280) and this dot has its centre at
    // (20, 250).
    Event down = at(EventType::LeftMouseDown, 20, 250);
    dot->mouseDown(down);
    ASSERT_EQ(canvas->usedItems.size(), 1u);
    EXPECT_EQ(canvas->usedItems.front(), variable);
    EXPECT_EQ(canvas->usedTypes.front(), (std::vector<int>{variable->type()}));
    EXPECT_EQ(recorder->names.join(QLatin1Char(' ')),
              QStringLiteral("SelectLibraryItem ConnectionBegin ConnectionEnd"));
    EXPECT_EQ(recorder->infos[0].value(QStringLiteral("item")).objectAs<DLVariable>(), variable);
}

TEST_F(ConnectionGestureTest, WithTheStyleClassViewShownNoDotDrawsOrReacts)
{
    // Counts the pixels that are not fully transparent. The comparison binds tighter than the +=,
    // so each such pixel adds exactly 1.
    const auto countInk = [&](View& view) {
        const QImage image = view.renderedImage();
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qAlpha(image.pixel(x, y)) > 0;
        return ink;
    };
    // Checked first with the canvas shown, so that the zero further down comes from the switch and
    // not from a dot that never draws.
    EXPECT_GT(countInk(*source), 0);
    document->setShowCanvas(false);
    EXPECT_EQ(countInk(*source), 0);
    EventScript script({at(EventType::LeftMouseUp, 250, 100)});
    // The press must return without starting to track. The release stays in the script, which is
    // how the test tells a gesture that never began from one without effect.
    press(*source);
    EXPECT_TRUE(recorder->names.isEmpty());
    EXPECT_EQ(script.remaining(), 1u);
    // The row dots alike.
    DLConnectionSourceCell cell(nullptr, document);
    EXPECT_FALSE(cell.isAvailable());
    // The point is the centre of the given frame, so it is the state of the document and not the
    // place that makes the cell miss.
    EXPECT_EQ(cell.hitTestForEvent(at(EventType::LeftMouseDown, 20, 280), Rect(10, 270, 20, 20), *source),
              platform::ui::CellHit::None);
    // False tells the caller that the mouse was not followed, and again nothing may be posted.
    EXPECT_FALSE(cell.trackMouse(at(EventType::LeftMouseDown, 20, 280), Rect(10, 270, 20, 20), *source, true));
    EXPECT_TRUE(recorder->names.isEmpty());
}

TEST_F(ConnectionGestureTest, ARowCellCarriesItsItemFromTheCellFrame)
{
    auto color = document->library()->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithDeviceRed(1, 0, 0));
    DLConnectionSourceCell cell(color, document);
    EventScript script({at(EventType::LeftMouseDragged, 250, 100), at(EventType::LeftMouseUp, 250, 100)});
    // The cell is no view, so it is handed its frame and the view it is drawn in, and starts the
    // cable from that frame. True means it took the gesture to its end.
    EXPECT_TRUE(cell.trackMouse(at(EventType::LeftMouseDown, 20, 280), Rect(10, 270, 20, 20), *source, true));
    ASSERT_EQ(canvas->usedItems.size(), 1u);
    EXPECT_EQ(canvas->usedItems.front(), color);
    // A row promises the type of its own item, although the view it borrows was given six types.
    EXPECT_EQ(canvas->usedTypes.front(), (std::vector<int>{color->type()}));
    EXPECT_EQ(recorder->infos.front().value(QStringLiteral("libraryItem")).objectAs<DLColor>(), color);
    // The cable's temporary host is gone with the gesture.
    EXPECT_EQ(source->subviews().size(), 0u);
}

// ---- the cable -----------------------------------------------------------------------------------

// Draws the cable of `host` (from its bounds) into a bitmap of the window's size.
platform::Bitmap drawCable(View& host, const std::vector<int>& types)
{
    // Taken from the host's own window, so the helper serves both fixtures, one 400 by 300 and the
    // other 260 by 200.
    const QWidget* window = host.window();
    platform::Bitmap bitmap(window->width(), window->height());
    auto context = platform::Context::bitmapContext(bitmap);
    // Makes this context the current one for the rest of the function; the cable drawing takes no
    // context of its own and draws into the current one.
    platform::Context::Scope scope(context.get());
    const Rect inWindow = host.convertRectToView(host.bounds(), nullptr);
    // The cable is drawn in the host's space. Moving the origin to the host's corner, (10, 270)
    // for the gesture test's source, makes the bitmap's points match the window's.
    context->translateCTM(inWindow.minX(), inWindow.minY());
    DLConnectionSource::drawConnectionOverlayWindowForView(host, host.bounds(), nullptr, types);
    return bitmap;
}

// Whether the pixel at a window point (y up) carries the cable's colour.
bool cableAt(const platform::Bitmap& bitmap, double x, double y)
{
    // The bitmap counts its rows from the top. In a window 300 high, y 125 is read from row 300 -
    // 1 - 125 = 174.
    const platform::Color c = bitmap.colorAt(int(x), bitmap.pixelsHigh() - 1 - int(y));
    const platform::RGBA want = DLLooksmith::connectionColor().srgbComponents();
    const platform::RGBA got = c.srgbComponents();
    // Half the alpha and 0.15 per channel let antialiased edges of the thin line count. Only red
    // and blue are compared, which separates the cable from the empty background.
    return got.alpha > 0.5 && std::abs(got.red - want.red) < 0.15 && std::abs(got.blue - want.blue) < 0.15;
}

TEST_F(ConnectionGestureTest, OverTheCanvasTheCableEndsLeftOfTheMouseWithARing)
{
    const Point mouse{275, 125};
    // Qt counts y from the top, so the point 125 above the bottom is asked for as 300 - 125 = 175.
    const QPoint global = window->mapToGlobal(QPoint(275, 300 - 125));
    platform::ui::setPointerGlobalPosition(Point{double(global.x()), double(global.y())});
    const auto bitmap = drawCable(*source, {2});
    // The ring of radius 4 around the mouse, the cable ending at its left.
    EXPECT_TRUE(cableAt(bitmap, mouse.x + 4, mouse.y));
    EXPECT_TRUE(cableAt(bitmap, mouse.x, mouse.y + 4));
    EXPECT_TRUE(cableAt(bitmap, mouse.x, mouse.y - 4));
    // The ring reaches 4 to the left of the mouse and the cable joins it there, so 6 to the left
    // is already the cable. The centre of the ring stays clear.
    EXPECT_TRUE(cableAt(bitmap, mouse.x - 6, mouse.y));
    EXPECT_FALSE(cableAt(bitmap, mouse.x, mouse.y));
    // The canvas's own outline is not what the cable strokes.
    EXPECT_FALSE(cableAt(bitmap, 204, 54));
    // In the source's space the mouse is at (275 - 10, 125 - 270) = (265, -145) and counts as one
    // point wide and high. Joined with the source's 20 by 20 and grown by 20 on each side, the
    // rect runs from -20 to 286 across and from -165 to 40 up, which is 306 by 205.
    const Rect overlay = DLConnectionSource::overlayWindowRectForView(*source, source->bounds(), nullptr, {2});
    EXPECT_EQ(overlay, Rect(-20, -165, 20 + 265 + 1 + 20, 20 + 145 + 20 + 20));
}

TEST_F(ConnectionGestureTest, TheOverlayIsCutAtTheContentTopAndDrawsInTheHostsCoordinates)
{
    // Made for the source without a gesture. It reads the mouse when refreshed, so the pointer
    // must be placed before refreshOverlay.
    DLOverlayWindow overlay(source);
    const QPoint global = window->mapToGlobal(QPoint(100, 150));
    platform::ui::setPointerGlobalPosition(Point{double(global.x()), double(global.y())});
    overlay.refreshOverlay();
    // Source at window (10, 270)-(30, 290) and the mouse at (100, 150): grown by 20 the top would
    // reach 310, ten above the window's 300.
    EXPECT_TRUE(overlay.isVisible());
    // Across it runs from 10 - 20 = -10 to 100 + 1 + 20 = 121, which is 131 wide. It starts at 150
    // - 20 = 130 and is cut at 300. Seen from the source's corner at (10, 270), the rect's origin
    // (-10, 130) is (-20, -140).
    EXPECT_EQ(overlay.frameInWindow(), Rect(-10, 130, 20 + 91 + 20, 300 - 130));
    // The layer's bounds stay in the source's space: its origin is the rect's corner.
    EXPECT_EQ(overlay.contentView()->bounds().origin, (Point{-20, -140}));
    // The overlay lies over the views the cable can end on, so it has to let mouse events through
    // to them.
    EXPECT_TRUE(overlay.contentView()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // It is a child of the window's own widget and no separate top-level window, which is why a
    // search among the window's children finds it.
    EXPECT_EQ(overlay.contentView()->parentWidget(), window.get());
    overlay.orderOut();
    EXPECT_FALSE(overlay.isVisible());
}

// ---- inspector destinations ------------------------------------------------------------------

class ConnectionDestinationTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // With no animation an alpha has its final value as soon as the notification is handled,
        // so the tests can compare it at once. The setting is shared by all destination views and
        // is put back in TearDown.
        DLConnectionDestinationView::setAlphaAnimationDuration(0);
        document = newDocument();
        canvas = document->allCanvases().front();
        canvas->beginChanges();
        for (int i = 0; i < 3; ++i) {
            auto graphic = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
            canvas->rootGroup()->addGraphic(graphic);
            place(*graphic, Rect(10 + 50 * i, 10, 40, 30));
            // The three graphics agree on rotation 15 and width 40. The test of the variables
            // header expects a new variable to start from these values.
            graphic->setDisplayRotation(15);
            graphics.push_back(graphic);
        }
        // Graphics announce their changes while selected, as in the inspector.
        DLCanvas::GraphicSet selection;
        for (const auto& g : graphics)
            selection.insert(g);
        canvas->setSelection(selection);
        canvas->endChanges();
        items = std::make_shared<platform::ArrayController>();
        platform::ValueArray content;
        for (const auto& g : graphics)
            content.emplace_back(std::static_pointer_cast<platform::Object>(g));
        items->setContent(platform::Value(content));
        // All three graphics are both the content and the selection of the controller, so whatever
        // a row does through the section applies to each of them.
        items->setSelectedObjects(content);
        section = std::make_shared<DLItemInspectorController>();
        section->setDocument(document);
        section->setItems(items);
        host = std::make_unique<View>(Rect(0, 0, 260, 200));
        recorder = std::make_unique<ConnectionRecorder>(document);
    }
    void TearDown() override
    {
        recorder.reset();
        // The destinations hold bare pointers to the section and to widgets owned by the host, so
        // they are released before both.
        destinations.clear();
        host.reset();
        section.reset();
        DLConnectionDestinationView::setAlphaAnimationDuration(0.2);
        DocumentTest::TearDown();
    }
    // A row: a label, a text field and a stepper (Qt geometry, y down), for an attribute.
    std::shared_ptr<DLConnectionDestinationControls> row(const QString& attribute, const QString& type, int top)
    {
        auto destination = std::make_shared<DLConnectionDestinationControls>();
        // The widgets belong to the host, which deletes them; the destination is only told about
        // them.
        auto* label = new QLabel(attribute, host.get());
        label->setGeometry(6, top, 60, 22);
        auto* field = new platform::ui::TextField(host.get());
        field->setGeometry(80, top, 100, 22);
        auto* stepper = new QWidget(host.get());
        stepper->setGeometry(184, top, 12, 22);
        destination->setLabel(label);
        destination->setTextField(field);
        destination->setStepper(stepper);
        destination->setItemInspectorController(section.get());
        destination->setAttribute(attribute);
        destination->setType(type);
        // Comes last, as the destination builds its highlight view and its button here from the
        // outlets, the section, the attribute and the type set above.
        destination->awakeFromNib();
        // Keeps the destination alive until TearDown, even when a test holds on only to the view
        // or the button it got from it.
        destinations.push_back(destination);
        return destination;
    }
    // Sends what a drag would send, without any mouse, so the reactions of the destinations can be
    // tested step by step. hovered is null for no destination, and a missing item is still entered
    // as a null value under its key.
    void post(const QString& name, const std::vector<int>& types, DLConnectionDestinationViewProtocol* hovered = nullptr,
              const std::shared_ptr<DLLibraryItem>& item = nullptr)
    {
        platform::ValueDictionary info = DLConnectionDestinationViewProtocol::updateUserInfo(hovered);
        platform::ValueArray array;
        for (int t : types)
            array.emplace_back(t);
        info.insert(QStringLiteral("promisedTypes"), platform::Value(array));
        info.insert(QStringLiteral("libraryItem"), item ? platform::Value(item) : platform::Value());
        NRVNotificationCenter::postNotificationName(name, document, info);
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::vector<std::shared_ptr<DLRectangle>> graphics;
    std::shared_ptr<platform::ArrayController> items;
    std::shared_ptr<DLItemInspectorController> section;
    std::unique_ptr<View> host;
    std::vector<std::shared_ptr<DLConnectionDestination>> destinations;
    std::unique_ptr<ConnectionRecorder> recorder;
};

TEST_F(ConnectionDestinationTest, OnlyFittingDestinationsLightUpAndHoveringDimsTheOthers)
{
    auto rotation = row(QStringLiteral("displayRotation"), QStringLiteral("number"), 10);
    auto width = row(QStringLiteral("displayWidth"), QStringLiteral("number"), 40);
    auto* r = rotation->connectionDestinationView();
    auto* w = width->connectionDestinationView();
    ASSERT_TRUE(r && w);
    // The layer lies over the text field grown by 5 and never takes the mouse.
    EXPECT_EQ(r->frame(), host->rectForWidgetRect(QRectF(80, 10, 100, 22)).insetBy(-5, -5));
    // The field is at Qt y 10 to 32 in a host 200 high, so 168 to 190 from below, and the layer
    // covers 163 to 195. The point (100, 180) is inside it, so the null answer comes from the
    // layer letting the mouse through.
    EXPECT_EQ(r->hitTest(Point{100, 180}), nullptr);

    post(DLConnectionDestinationViewProtocol::beginNotificationName(), {5});  // a colour fits neither
    EXPECT_FALSE(r->isValidDestination());
    EXPECT_FALSE(w->isValidDestination());
    // Each drag is ended before the next begins, so the second one starts with nothing lit.
    post(DLConnectionDestinationViewProtocol::endNotificationName(), {5});

    post(DLConnectionDestinationViewProtocol::beginNotificationName(), {2});
    EXPECT_TRUE(r->isValidDestination());
    EXPECT_TRUE(w->isValidDestination());
    // Only the hovered destination keeps full strength; the other fitting one drops to 0.3.
    // Hovering nothing brings both back to 1.
    post(DLConnectionDestinationViewProtocol::updateNotificationName(), {2}, r);
    EXPECT_DOUBLE_EQ(r->alphaValue(), 1.0);
    EXPECT_DOUBLE_EQ(w->alphaValue(), 0.3);
    post(DLConnectionDestinationViewProtocol::updateNotificationName(), {2}, nullptr);
    EXPECT_DOUBLE_EQ(r->alphaValue(), 1.0);
    EXPECT_DOUBLE_EQ(w->alphaValue(), 1.0);
    post(DLConnectionDestinationViewProtocol::endNotificationName(), {2});
    EXPECT_FALSE(r->isValidDestination());
    // The protocol answers for the drag search: the outline inset by 4, the preferred type.
    EXPECT_EQ(r->connectionDestinationPathAtPoint(Point{}).bounds(), r->bounds().insetBy(4, 4));
    // The colour type comes first in the list but does not fit a number, so the answer is the 2
    // behind it.
    EXPECT_EQ(r->preferredTypeFromTypes({5, 2}, Point{}), 2);
    EXPECT_FALSE(r->overlayWindowShouldDrawDestinationPath());
}

TEST_F(ConnectionDestinationTest, TheVariablesHeaderMakesAVariableOfTheAttributesKindBindsItAndEditsIt)
{
    // The three rows all have the type number, yet the new variable's kind differs, so the kind
    // must come from the attribute. The values are the graphics' own: rotation 15, alpha 1 and
    // width 40.
    struct Case {
        const char* attribute;
        int kind;
        double value;
    };
    for (const Case& c : {Case{"displayRotation", DLVariable::KindAngle, 15}, Case{"alpha", DLVariable::KindFraction, 1},
                          Case{"displayWidth", DLVariable::KindNumber, 40}}) {
        SCOPED_TRACE(c.attribute);
        auto destination = row(QString::fromLatin1(c.attribute), QStringLiteral("number"), 10);
        // The recorder is shared by all rounds, so it is emptied to have only this round's
        // notifications at the end.
        recorder->names.clear();
        recorder->infos.clear();
        const qsizetype before = document->library()->variables().size();
        // A null item with the header's six types asks the destination to make a variable itself,
        // take over the current value and bind the graphics to it.
        destination->connectionDestinationView()->useLibraryItem(nullptr, {2, 4, 9, 10, 11, 3}, Point{});
        ASSERT_EQ(document->library()->variables().size(), before + 1);
        // The new variable is taken from the end of the list, which the count above has just shown
        // to be one longer.
        auto variable = std::dynamic_pointer_cast<DLVariable>(document->library()->variables().back());
        ASSERT_TRUE(variable);
        EXPECT_EQ(variable->kind(), c.kind);
        EXPECT_NEAR(variable->doubleValue(), c.value, 1e-9);
        for (const auto& g : graphics)
            EXPECT_TRUE(g->hasVariableValueForAttribute(QString::fromLatin1(c.attribute)));
        // No cable was drawn here, so asking for the editor of the new variable is the only thing
        // posted.
        ASSERT_EQ(recorder->names, QStringList({QStringLiteral("EditLibraryItem")}));
        EXPECT_EQ(recorder->infos.front().value(QStringLiteral("item")).objectAs<DLVariable>(), variable);
    }
}

TEST_F(ConnectionDestinationTest, ThreeGraphicsBindInOneUndoStepAndUnbindingKeepsTheStepperHidden)
{
    auto variable = document->library()->addVariableWithName(QStringLiteral("w"), DLVariable::KindNumber);
    auto destination = row(QStringLiteral("displayWidth"), QStringLiteral("number"), 10);
    auto* field = destination->textField();
    auto* stepper = destination->stepper();
    auto* button = destination->connectionButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isHidden());
    auto& undo = document->undoManager();
    // Closes the group that the set-up's changes went into. Otherwise the binding could join it,
    // and neither the step count nor the single undo would tell anything.
    undo.endAutomaticGrouping();
    const int steps = undo.undoStepCount();
    destination->useLibraryItem(variable, 2);
    // One step for three graphics: a single undo must free them all, and a single redo must bind
    // them all again.
    EXPECT_EQ(undo.undoStepCount(), steps + 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Variable Attachment"));
    undo.undo();
    for (const auto& g : graphics)
        EXPECT_FALSE(g->hasVariableValueForAttribute(QStringLiteral("displayWidth")));
    undo.redo();
    for (const auto& g : graphics)
        EXPECT_TRUE(g->hasVariableValueForAttribute(QStringLiteral("displayWidth")));
    // Bound: only the button shows, with the value.
    EXPECT_TRUE(destination->usesVar());
    EXPECT_TRUE(field->isHidden());
    EXPECT_TRUE(stepper->isHidden());
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->title(), QString::number(variable->doubleValue()));  // the width now follows the variable
    // A click on the close symbol unbinds; the field comes back, the stepper does not.
    {
        // 4 points in from the button's left edge is on the close symbol. The host is the
        // top-level widget here, so the button's frame is already in the window's coordinates.
        EventScript script({at(EventType::LeftMouseUp, button->frame().minX() + 4, button->frame().midY())});
        Event down = at(EventType::LeftMouseDown, button->frame().minX() + 4, button->frame().midY());
        button->mouseDown(down);
    }
    for (const auto& g : graphics)
        EXPECT_FALSE(g->hasVariableValueForAttribute(QStringLiteral("displayWidth")));
    EXPECT_FALSE(destination->usesVar());
    EXPECT_FALSE(field->isHidden());
    EXPECT_TRUE(stepper->isHidden());
    EXPECT_TRUE(button->isHidden());
}

// A control that lists variables itself.
class VariablesPopUp : public QWidget, public DLPopUpButtonWithVariables {
public:
    using QWidget::QWidget;
};

TEST_F(ConnectionDestinationTest, AControlListingVariablesGetsNoButtonAndAGroupSpansBothFramesGrownByFive)
{
    auto destination = std::make_shared<DLConnectionDestinationControls>();
    auto* popUp = new VariablesPopUp(host.get());
    popUp->setGeometry(80, 100, 120, 22);
    destination->setControl(popUp);
    destination->setItemInspectorController(section.get());
    // No type is set on this destination. awakeFromNib has to find it from the attribute, which
    // gives real for displayWidth.
    destination->setAttribute(QStringLiteral("displayWidth"));
    destination->awakeFromNib();
    destinations.push_back(destination);
    EXPECT_EQ(destination->type(), QStringLiteral("real"));
    EXPECT_FALSE(destination->shouldUseConnectionButton());
    // Such a control can show the bound variable in its own menu, so there is no button, and the
    // control must stay visible when bound, where a plain field would be hidden.
    EXPECT_EQ(destination->connectionButton(), nullptr);
    auto variable = document->library()->addVariableWithName(QStringLiteral("w"), DLVariable::KindNumber);
    destination->useLibraryItem(variable, 2);
    EXPECT_TRUE(destination->usesVar());
    EXPECT_FALSE(popUp->isHidden());

    auto x = row(QStringLiteral("displayAnchorX"), QStringLiteral("number"), 10);
    auto y = row(QStringLiteral("displayAnchorY"), QStringLiteral("number"), 40);
    auto group = std::make_shared<DLConnectionDestinationGroup>();
    group->setDestination1(x);
    group->setDestination2(y);
    group->setItemInspectorController(section.get());
    group->setAttribute(QStringLiteral("displayFrameOrigin"));
    group->setType(QStringLiteral("point"));
    group->awakeFromNib();
    destinations.push_back(group);
    // insetBy with -5 grows the rect: one layer covers both rows and 5 points around them.
    EXPECT_EQ(group->connectionDestinationView()->frame(), x->frame().united(y->frame()).insetBy(-5, -5));
    // As a point the group prefers 9, although 2 stands first in the promise and would suit each
    // of its two rows.
    EXPECT_EQ(group->preferredTypeFromTypes({2, 4, 9, 10, 11, 3}), 9);
    EXPECT_EQ(DLConnectionDestination::typeCodeForName(QStringLiteral("Rectangle")), 10);
    // An unknown name gives 0, the same value that stands for no usable type, so such a
    // destination never fits a drag. Names are matched whatever their case, as Rectangle shows.
    EXPECT_EQ(DLConnectionDestination::typeCodeForName(QStringLiteral("colour")), 0);
}

TEST_F(ConnectionDestinationTest, ADragFromTheHeaderOverAnAttributeEndsTheCableAtItsLeftMiddleAndBinds)
{
    auto destination = row(QStringLiteral("displayRotation"), QStringLiteral("number"), 10);
    auto* source = new DLConnectionSourceView(Rect(0, 0, 20, 20), nullptr);
    host->addSubview(source);
    source->setFrame(Rect(0, 0, 20, 20));
    source->setDocument(document);
    source->setPromisedTypes({2, 4, 9, 10, 11, 3});
    View* target = destination->connectionDestinationView();
    const Rect f = target->frame();
    // 20 points right of the centre, so that the mouse, the middle of the outline and its left end
    // are three different places for the pixel checks below.
    const Point over{f.midX() + 20, f.midY()};
    const QPoint global = host->mapToGlobal(QPoint(int(over.x), int(host->height() - over.y)));
    platform::ui::setPointerGlobalPosition(Point{double(global.x()), double(global.y())});
    EXPECT_EQ(DLConnectionSource::viewUnderMouseInWindow(host.get(), nullptr, {2}), target);
    const auto bitmap = drawCable(*source, {2});
    const Rect outline = f.insetBy(4, 4);
    // The layer runs from x 75 to 185 and its outline from 79. The cable comes from the left and
    // is looked for one point before it, at x 78 and half the height.
    EXPECT_TRUE(cableAt(bitmap, outline.minX() - 1, outline.midY()));
    EXPECT_FALSE(cableAt(bitmap, outline.midX(), outline.minY()));  // the outline itself is not stroked
    EXPECT_FALSE(cableAt(bitmap, over.x, over.y));                  // nor the mouse ringed
    // This fixture's TearDown does not reset the pointer, so it is done here. The gesture below
    // gets its positions from the scripted events.
    platform::ui::resetPointerGlobalPosition();

    EventScript script({at(EventType::LeftMouseDragged, over.x, over.y), at(EventType::LeftMouseUp, over.x, over.y)});
    Event down = at(EventType::LeftMouseDown, 10, 10);
    source->mouseDown(down);
    // The request to edit the new variable comes before End, because the binding happens while the
    // gesture is still open.
    EXPECT_EQ(recorder->names.join(QLatin1Char(' ')),
              QStringLiteral("ConnectionBegin ConnectionUpdate EditLibraryItem ConnectionEnd"));
    for (const auto& g : graphics)
        EXPECT_TRUE(g->hasVariableValueForAttribute(QStringLiteral("displayRotation")));
    // End has put out the highlight, although the destination has just been used.
    EXPECT_FALSE(destination->connectionDestinationView()->isValidDestination());
}

} // namespace

TEST(ConnectionDotLook, ASelectedRowShowsThePressedDot)
{
    // Pressed: a white ring, and a white centre when connected; at rest the
    // centre is the border grey.
    const auto centreOf = [](bool connected, bool hovered, bool selected) {
        // Draws the dot alone, 14 points square at a scale of 2, without a row or a table around
        // it. The three flags are passed straight to the drawing.
        const auto rendering = testsupport::renderArtwork({14, 14}, 2, [&] {
            DLConnectionSourceCell::drawConnectionDot(Rect(0, 0, 14, 14), connected, hovered, selected);
        });
        return testsupport::probeArtwork(rendering, Point{7, 7});
    };
    const platform::RGBA8 selected = centreOf(true, false, true);
    EXPECT_EQ(selected.r, 255);
    EXPECT_EQ(selected.b, 255);
    const platform::RGBA8 rest = centreOf(true, false, false);
    const platform::RGBA border = DLLooksmith::borderColor().srgbComponents();
    // The colours are given as 0 to 1 and the probe as 0 to 255, hence the factor; 2 steps are
    // allowed for rounding. One channel is enough for a grey.
    EXPECT_NEAR(rest.r, border.red * 255, 2);
    // Hovered, the centre is the connection colour whatever the other states.
    const platform::RGBA connection = DLLooksmith::connectionColor().srgbComponents();
    // Neither connected nor selected, so the colour at the centre can come only from the hovering.
    EXPECT_NEAR(centreOf(false, true, false).g, connection.green * 255, 2);
}
