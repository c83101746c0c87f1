// Which editing commands the document enables for a selection, and the
// titles and states its menu validation gives the items.

#include "CanvasTestSupport.h"

#include "model/document/DLCanvasMenuItems.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLOval.h"
#include "model/library/DLColor.h"
#include "platform/BezierPath.h"
#include "platform/Menu.h"

#include <functional>
#include <map>

namespace {

using platform::MenuItem;
using platform::Rect;

// What the document reads of its window, set by each case.
struct WindowState {
    // Number of the chosen tool. The edit-tool case sets 6, which turns changeTool: off for a
    // Bezier; the default 0 leaves it on.
    qint64 tool = 0;
    bool codeVisible = false;
    bool libraryVisible = false;
    bool previewVisible = false;
    bool previewLocked = false;
};

// Answers the document's questions about its window from the fixture's WindowState. It reads
// through a pointer at each call, so a case can change a flag after the document was made and the
// next validation sees it.
class WindowStandIn : public DLDocumentWindowSupport {
public:
    explicit WindowStandIn(const WindowState* state) : m_state(state) {}
    qint64 canvasViewTool() const override { return m_state->tool; }
    bool isCodeVisible() const override { return m_state->codeVisible; }
    bool isLibraryVisible() const override { return m_state->libraryVisible; }
    bool isPreviewVisible() const override { return m_state->previewVisible; }
    bool isPreviewLocked() const override { return m_state->previewLocked; }

private:
    // Not owned. It points at the fixture's window member, which must outlive this object.
    const WindowState* m_state;
};

// Public members: the cases arrange the fixture through a reference to it.
class MenuValidation : public DocumentTest {
public:
    void SetUp() override
    {
        DocumentTest::SetUp();
        registerBezierClasses();
        // Installed before fresh() makes the first document, so that the factory is in place for
        // it.
        DLDocumentWindowSupport::setFactory(
            [this](DLDocument&) { return std::make_unique<WindowStandIn>(&window); });
        fresh();
    }
    // A new document with one canvas, and a window with the defaults.
    void fresh()
    {
        window = WindowState();
        document = newDocument();
        canvas = document->allCanvases().front();
        canvas->setIsFlipped(false);
        canvas->setOrigin({0, 0});
        canvas->setSize({200, 200});
    }
    void TearDown() override
    {
        // The factory's lambda holds this fixture's address, so it has to go before the fixture
        // does.
        DLDocumentWindowSupport::setFactory({});
        DocumentTest::TearDown();
    }

    // The name is built from x, so rect(40) is called R40.
    std::shared_ptr<DLRectangularGraphic> rect(double x, const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        return addRect(canvas, QStringLiteral("R%1").arg(x), x, 0, parent);
    }
    // Moves the members into a new group that is added last to the root group. Each must already
    // belong to a group, since member->group() is used unchecked. The order of the list becomes
    // the order from back to front, which the stacking cases rely on.
    std::shared_ptr<DLGroup> group(const std::vector<std::shared_ptr<DLGraphic>>& members)
    {
        auto g = DLGroup::groupWithCanvas(canvas);
        canvas->rootGroup()->addGraphic(g);
        for (const auto& member : members) {
            // Taken out of the old group first, so the graphic never sits in two groups. The
            // caller's list holds a shared pointer that keeps it alive in between.
            member->group()->removeGraphics({member});
            g->addGraphic(member);
        }
        return g;
    }
    std::shared_ptr<DLOval> oval()
    {
        auto shape = std::make_shared<DLOval>();
        shape->setCanvas(canvas);
        shape->setWidth(30);
        shape->setHeight(20);
        // Fill and stroke are cleared so that what a case adds decides which conversions are
        // enabled.
        shape->setFill(nullptr);
        shape->setStrokeColor(nullptr);
        canvas->rootGroup()->addGraphic(shape);
        return shape;
    }
    std::shared_ptr<DLBezier> bezier()
    {
        auto shape = DLBezier::bezierWithBezierPath(platform::BezierPath::bezierPathWithRect(Rect(10, 10, 20, 20)),
                                                    canvas);
        canvas->rootGroup()->addGraphic(shape);
        return shape;
    }
    void select(const std::vector<std::shared_ptr<DLGraphic>>& graphics)
    {
        canvas->setSelection(DLCanvas::GraphicSet(graphics.begin(), graphics.end()));
    }
    std::shared_ptr<DLColor> red() const
    {
        return DLColor::colorWithName(QStringLiteral("Red"), platform::Color::redColor());
    }

    // Makes a new item for each question, so a title or state set by one validation can't reach
    // the next. The item belongs to no menu, which matters for commands judged by their place,
    // such as newCanvas:.
    bool enabled(const QString& action)
    {
        auto item = MenuItem::create(QStringLiteral("Item"), action);
        return document->validateMenuItem(*item);
    }

    WindowState window;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

// The actions whose enabling depends on the selection.
const QStringList kSelectionActions = {
    "changeTool:",        "flip:",          "sharpen:",        "convertSelectionToSymbol:",
    "convertSelectionToBezier:", "convertSelectionStrokeToBezier:", "convertSelectionTextToBezier:",
    "insetOrExpand:",     "booleanOperation:", "doAlign:",      "group:",
    "ungroup:",           "bringForward:",  "bringToFront:",   "sendToBack:",
    "sendBackward:",      "duplicateInPlace:", "showAlign:",
};

// Each row starts from a new document, arranges it, then checks the named actions. Rows that set
// allOthersOff also require the remaining selection actions to be disabled.
TEST_F(MenuValidation, EnablingFollowsTheSelection)
{
    struct Case {
        const char* what;
        // Receives the fixture as a parameter, so the table's lambdas need no captures.
        std::function<void(MenuValidation&)> arrange;
        // Actions to check; any of kSelectionActions not named must be disabled
        // when allOthersOff is set.
        std::map<QString, bool> expected;
        // When false, actions the row doesn't name are not checked at all: the row with two path
        // shapes tests just booleanOperation: and ungroup:.
        bool allOthersOff = false;
    };
    const std::vector<Case> cases = {
        {"two canvases selected",
         [](MenuValidation& t) {
             auto second = DLCanvas::canvasWithDesk(t.canvas->desk());
             t.canvas->desk()->addCanvas(second);
             // Two shapes are selected so that the second selected canvas, not an empty selection,
             // is what turns the selection commands off.
             t.select({t.rect(10), t.rect(40)});
             t.canvas->desk()->setSelectedCanvases({t.canvas, second});
         },
         {{"copy:", true}, {"cut:", true}, {"duplicate:", true}, {"delete:", true}, {"zoomIn:", true}},
         true},
        {"style-class view shown",
         [](MenuValidation& t) {
             // The same two shapes as in the row above, but without the canvas view even copying
             // and zooming are off.
             t.select({t.rect(10), t.rect(40)});
             t.document->setShowCanvas(false);
         },
         {{"copy:", false},
          {"cut:", false},
          {"duplicate:", false},
          {"delete:", false},
          {"zoomIn:", false},
          {"zoomOut:", false},
          {"zoomActual:", false}},
         true},
        {"oval without stroke, fill or text",
         [](MenuValidation& t) { t.select({t.oval()}); },
         {{"convertSelectionToBezier:", true},
          {"convertSelectionTextToBezier:", false},
          {"convertSelectionStrokeToBezier:", false},
          {"changeTool:", false}}},
        {"oval with text only",
         [](MenuValidation& t) {
             auto shape = t.oval();
             // Text alone turns off conversion of the shape, though the bare oval above can be
             // converted. The next row adds a fill and the conversion is on again.
             shape->setText(QStringLiteral("Hi"));
             t.select({shape});
         },
         {{"convertSelectionToBezier:", false}, {"convertSelectionTextToBezier:", true}}},
        {"oval with text and a fill",
         [](MenuValidation& t) {
             auto shape = t.oval();
             shape->setText(QStringLiteral("Hi"));
             shape->setFill(t.red());
             t.select({shape});
         },
         {{"convertSelectionToBezier:", true}, {"convertSelectionTextToBezier:", true}}},
        {"Bezier with a stroke",
         [](MenuValidation& t) {
             // A Bezier has no need of conversion to one, so that command is off, while its stroke
             // can still be converted.
             auto shape = t.bezier();
             shape->setStrokeColor(t.red());
             t.select({shape});
         },
         {{"convertSelectionToBezier:", false},
          {"convertSelectionStrokeToBezier:", true},
          {"convertSelectionTextToBezier:", false},
          {"changeTool:", true}}},
        {"Bezier while the edit tool is chosen",
         [](MenuValidation& t) {
             // The row above runs with tool 0 from fresh() and expects changeTool: on; here the
             // tool number turns it off.
             t.window.tool = 6;
             t.select({t.bezier()});
         },
         {{"changeTool:", false}, {"convertSelectionToBezier:", false}}},
        {"two shapes and a group",
         [](MenuValidation& t) {
             // The group in the selection rules out boolean operations and makes ungroup:
             // available. The next row, with two path shapes and no group, expects the reverse of
             // both.
             auto g = t.group({t.rect(100)});
             t.select({t.oval(), t.oval(), g});
         },
         {{"booleanOperation:", false},
          {"doAlign:", true},
          {"showAlign:", true},
          {"flip:", true},
          {"group:", true},
          {"ungroup:", true},
          {"insetOrExpand:", true}}},
        {"two path shapes",
         [](MenuValidation& t) { t.select({t.oval(), t.bezier()}); },
         {{"booleanOperation:", true}, {"ungroup:", false}}},
        {"one frame only",
         [](MenuValidation& t) { t.select({addFrame(t.canvas, QStringLiteral("F"))}); },
         {{"doAlign:", false},
          {"flip:", false},
          {"group:", false},
          {"insetOrExpand:", false},
          {"convertSelectionToSymbol:", false},
          {"bringToFront:", false},
          {"copy:", true},
          {"delete:", true},
          {"duplicateInPlace:", true}}},
        {"shapes already frontmost",
         [](MenuValidation& t) {
             // Shapes stack in the order they are added: R10 at the back, then R40 and R70. With
             // R40 and R70 selected no unselected shape lies in front of them, so moving forward
             // is off, while R10 behind them leaves moving back on. They are listed front first,
             // so the answer can't rest on the list being in stacking order.
             t.rect(10);
             auto b = t.rect(40);
             auto c = t.rect(70);
             t.select({c, b});
         },
         {{"bringForward:", false}, {"bringToFront:", false}, {"sendToBack:", true}, {"sendBackward:", true}}},
        {"shapes already backmost",
         [](MenuValidation& t) {
             // The mirror image: R10 was added first, so nothing lies behind it and R40 lies in
             // front.
             auto a = t.rect(10);
             t.rect(40);
             t.select({a});
         },
         {{"bringForward:", true}, {"bringToFront:", true}, {"sendToBack:", false}, {"sendBackward:", false}}},
        {"front member of a group behind other shapes: its own group decides",
         [](MenuValidation& t) {
             auto back = t.rect(10);
             auto front = t.rect(40);
             // The root group ends up with this group at the back and R70 in front. R40 is the
             // front member of its group, so bringToFront: is off although R70 lies above the
             // whole group; R10 behind it keeps sendToBack: on.
             t.group({back, front});
             t.rect(70);
             t.select({front});
         },
         {{"bringToFront:", false}, {"sendToBack:", true}}},
        {"nothing selected",
         [](MenuValidation& t) { t.rect(10); },
         {{"copy:", true}, {"zoomIn:", true}},
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Drops the window flags, shapes and selection of the row before, so rows can be added or
        // moved freely.
        fresh();
        test.arrange(*this);
        for (const auto& [action, expected] : test.expected)
            EXPECT_EQ(enabled(action), expected) << action.toStdString();
        // Actions named in the row were checked above and are skipped here. With nothing selected,
        // none of the 18 listed actions is named, so all must be off.
        if (test.allOthersOff)
            for (const QString& action : kSelectionActions)
                if (!test.expected.count(action))
                    EXPECT_FALSE(enabled(action)) << action.toStdString();
        // The observable properties answer as the predicates do.
        EXPECT_EQ(document->valueForKey(QStringLiteral("canAlignSelection")).toBool(), enabled("doAlign:"));
        EXPECT_EQ(document->valueForKey(QStringLiteral("canBringToFrontSelection")).toBool(),
                  enabled("bringToFront:"));
    }
}

TEST_F(MenuValidation, TitlesAndStatesFollowTheSettings)
{
    struct Case {
        const char* what;
        const char* action;
        std::function<void(MenuValidation&)> arrange;
        const char* title;  // expected title, or null: left as "Item"
        MenuItem::State state = MenuItem::State::Mixed;  // Mixed: not checked
    };
    // A title names what choosing the item will do, not the present setting: a drawn grid gives
    // Hide Grid, and display mode 0 offers the 2× display. Rows with an empty arrange rely on
    // fresh() setting the window flags to false.
    const std::vector<Case> cases = {
        {"grid drawn", "toggleGrid:", [](MenuValidation& t) { t.document->setDrawGrid(true); }, "Hide Grid"},
        {"grid hidden", "toggleGrid:", [](MenuValidation& t) { t.document->setDrawGrid(false); }, "Show Grid"},
        {"display mode 0", "toggleDisplayMode:", [](MenuValidation& t) { t.document->setDisplayMode(0); },
         "Switch to 2\u00d7 Display"},
        {"display mode 1", "toggleDisplayMode:", [](MenuValidation& t) { t.document->setDisplayMode(1); },
         "Switch to 3\u00d7 Display"},
        {"display mode 2", "toggleDisplayMode:", [](MenuValidation& t) { t.document->setDisplayMode(2); },
         "Switch to 1\u00d7 Display"},
        {"display mode 3", "toggleDisplayMode:", [](MenuValidation& t) { t.document->setDisplayMode(3); },
         "Switch to Infinite Density"},
        {"library shown", "toggleDocumentLibraryPart:", [](MenuValidation& t) { t.window.libraryVisible = true; },
         "Hide Library"},
        {"library hidden", "toggleDocumentLibraryPart:", [](MenuValidation&) {}, "Show Library"},
        {"code shown", "toggleCodePart:", [](MenuValidation& t) { t.window.codeVisible = true; }, "Hide Code"},
        {"code hidden", "toggleCodePart:", [](MenuValidation&) {}, "Show Code"},
        {"code part checked", "toggleDocumentCodePart:", [](MenuValidation& t) { t.window.codeVisible = true; },
         nullptr, MenuItem::State::On},
        {"preview shown", "togglePreviewWindow:", [](MenuValidation& t) { t.window.previewVisible = true; },
         "Hide Preview"},
        {"preview hidden", "togglePreviewWindow:", [](MenuValidation&) {}, "Show Preview"},
        {"preview locked", "toggleLock:", [](MenuValidation& t) { t.window.previewLocked = true; },
         "Unlock Preview"},
        {"preview unlocked", "toggleLock:", [](MenuValidation&) {}, "Lock Preview"},
        {"variables shown", "toggleVariables:", [](MenuValidation& t) { t.document->setVariableShowMode(2); },
         nullptr, MenuItem::State::On},
        {"variables hidden", "toggleVariables:", [](MenuValidation& t) { t.document->setVariableShowMode(0); },
         nullptr, MenuItem::State::Off},
        {"outlines only", "toggleDrawOutlinesOnly:", [](MenuValidation& t) { t.document->setDrawOutlinesOnly(true); },
         nullptr, MenuItem::State::On},
        {"no pixel grid", "toggleUsePixelGrid:", [](MenuValidation& t) { t.document->setUsePixelGrid(false); },
         nullptr, MenuItem::State::Off},
        {"tool items never checked", "changeTool:", [](MenuValidation&) {}, nullptr, MenuItem::State::Off},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        fresh();
        test.arrange(*this);
        auto item = MenuItem::create(QStringLiteral("Item"), QString::fromLatin1(test.action));
        // Starts as On, so an expected Off can only come from the validation clearing it.
        item->setState(MenuItem::State::On);
        const bool isEnabled = document->validateMenuItem(*item);
        // The display titles hold a multiplication sign, which takes two bytes in UTF-8, so they
        // can't be read as Latin-1 like the action names.
        EXPECT_EQ(item->title(), test.title ? QString::fromUtf8(test.title) : QStringLiteral("Item"));
        if (test.state != MenuItem::State::Mixed)
            EXPECT_EQ(item->state(), test.state);
        // Nothing is selected in these rows, and changeTool: needs a selection, so it is left out
        // of the check; the other commands here must be enabled.
        if (QLatin1String(test.action) != QLatin1String("changeTool:"))
            EXPECT_TRUE(isEnabled);
    }
}

TEST_F(MenuValidation, AddCanvasItemOffersTheSelectedCanvasSize)
{
    struct Case {
        const char* what;
        bool selectCanvas;
        // Tag 1 marks the item whose title and size the validation fills in. With tag 2 the title
        // stays Item and the size stays at 0 by 0.
        qint64 tag;
        const char* title;
        double width;
        double height;
    };
    // The title cuts the fraction off: 320.7 becomes 320, where rounding would give 321. The
    // item's width keeps the full 320.7, so the two are checked separately.
    const std::vector<Case> cases = {
        {"selected canvas: whole numbers in the title", true, 1, "(320 \u00d7 480) Icon", 320.7, 480},
        {"no canvas selected", false, 1, "(200 \u00d7 200) Default", 200, 200},
        {"another tag is left alone", true, 2, "Item", 0, 0},
    };
    // Sizes set in the program are whole; a file may still hold a fractional one.
    auto icon = decodeAs<DLCanvas>({[](platform::KeyedArchiver& c) {
        c.encodeRect(Rect(0, 0, 320.7, 480), QStringLiteral("bounds"));
    }});
    ASSERT_TRUE(icon);
    canvas->desk()->addCanvas(icon);
    icon->setName(QStringLiteral("Icon"));
    // Makes sure the fraction survived decoding; with a whole width the first row would say
    // nothing about how the title is formed.
    ASSERT_DOUBLE_EQ(icon->width(), 320.7);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Set anew for each row, because the rows share one document here and the selection would
        // otherwise carry over. An empty set leaves no canvas selected.
        canvas->desk()->setSelectedCanvases(test.selectCanvas ? DLDesk::CanvasSet{icon} : DLDesk::CanvasSet{});
        // A new item for each row, so the zero size expected for the other tag is not left over
        // from an earlier row.
        DLMenuItemCanvasSize item;
        item.setTitle(QStringLiteral("Item"));
        item.setActionName(QStringLiteral("addNewCanvas:"));
        item.setTag(test.tag);
        EXPECT_TRUE(document->validateMenuItem(item));
        EXPECT_EQ(item.title(), QString::fromUtf8(test.title));
        EXPECT_DOUBLE_EQ(item.canvasWidth(), test.width);
        EXPECT_DOUBLE_EQ(item.canvasHeight(), test.height);
    }
}

// The rule hangs on where the item sits as well as on the document: the same title and action are
// judged differently in the Canvas menu and in another one.
TEST_F(MenuValidation, NewCanvasItemNeedsTheCanvasViewAndAnOrdinaryDesk)
{
    platform::Menu main(QStringLiteral("Main"));
    auto canvasMenu = std::make_shared<platform::Menu>(QStringLiteral("Canvas"));
    // Validation can tell this item by the menu it sits in, so the Canvas submenu is built in full
    // rather than using a loose item as enabled() does.
    main.addItem(QStringLiteral("Canvas"))->setSubmenu(canvasMenu);
    auto item = canvasMenu->addItem(QStringLiteral("New"), QStringLiteral("newCanvas:"));
    EXPECT_TRUE(document->validateMenuItem(*item));
    document->setShowCanvas(false);
    EXPECT_FALSE(document->validateMenuItem(*item));
    // Shows the canvas again, so that the refusal below comes from the new desk alone.
    document->setShowCanvas(true);
    document->addNewDeskForControl(1);
    EXPECT_FALSE(document->validateMenuItem(*item));
    // The same title elsewhere is an ordinary item.
    platform::Menu other(QStringLiteral("File"));
    auto elsewhere = other.addItem(QStringLiteral("New"), QStringLiteral("newCanvas:"));
    // The desk for a control is still in place, so this answer shows that the rule is confined to
    // the item in the Canvas menu.
    EXPECT_TRUE(document->validateMenuItem(*elsewhere));
}

} // namespace
