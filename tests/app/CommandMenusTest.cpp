// The document's command menus (shapes, combine, align, symbol providers),
// the tool and display-mode commands, the font change and the commands the
// window carries out.

#include "CanvasTestSupport.h"

#include "artwork/DLLooksmith.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLSymbolProviderID.h"
#include "platform/BezierPath.h"
#include "platform/Font.h"
#include "platform/Bitmap.h"
#include "platform/Menu.h"

#include <QStringList>

namespace {

using platform::Menu;
using platform::MenuItem;
using platform::Rect;

// Records what the document asks of its window, in order.
struct WindowLog {
    // The current tool as the recording window reports it. setCanvasViewTool overwrites it, so
    // after a command it holds the last tool chosen.
    qint64 tool = 0;
    QString provider;
    // One entry per recorded call, with the argument written into the text. Comparing the whole
    // list checks the order of the calls and also that no further recorded call was made.
    QStringList calls;
};

// Stands in for the document's window and writes each command to a log owned by the fixture. The
// log lives outside the window because the factory hands the window over as a unique_ptr, which
// leaves the test no handle of its own to inspect.
class RecordingWindow : public DLDocumentWindowSupport {
public:
    explicit RecordingWindow(WindowLog* log) : m_log(log) {}
    qint64 canvasViewTool() const override { return m_log->tool; }
    void setCanvasViewTool(qint64 tool) override
    {
        // Stored as well as logged, so that a later canvasViewTool() answers with the new tool, as
        // a window that had really switched would.
        m_log->tool = tool;
        m_log->calls << QStringLiteral("tool %1").arg(tool);
    }
    void setCanvasViewSymbolProviderIDForNewSymbol(const QString& key) override
    {
        m_log->provider = key;
        m_log->calls << QStringLiteral("provider ") + key;
    }
    void deleteCanvasViewSelection() override { m_log->calls << QStringLiteral("delete"); }
    void toggleCodePart() override { m_log->calls << QStringLiteral("code"); }
    void toggleLibraryPart() override { m_log->calls << QStringLiteral("library"); }
    void togglePreviewWindow() override { m_log->calls << QStringLiteral("preview"); }
    void togglePreviewLock() override { m_log->calls << QStringLiteral("lock"); }
    bool togglePreviewAsDockTile(bool on) override
    {
        // The flag is formatted as a number, so true is logged as "dock tile 1".
        m_log->calls << QStringLiteral("dock tile %1").arg(on);
        // Echoes the request, which lets a test see the window's answer come back through the
        // document.
        return on;
    }

private:
    // Borrowed, not owned: the log must outlive every window that holds its address.
    WindowLog* m_log;
};

class CommandMenus : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        registerBezierClasses();
        // Installed before the document is made, so that the recording window is in place whenever
        // the document asks for its window.
        DLDocumentWindowSupport::setFactory([this](DLDocument&) { return std::make_unique<RecordingWindow>(&log); });
        document = newDocument();
        canvas = document->allCanvases().front();
        // Unflipped with the origin in the corner, y grows upwards and the canvas's top edge lies
        // at y = 100. The alignment test's expected rectangle depends on this.
        canvas->setIsFlipped(false);
        canvas->setOrigin({0, 0});
        canvas->setSize({200, 100});
        // Closes the undo group here so that the set-up changes don't merge with the first change
        // a test makes.
        endStep();
    }
    void TearDown() override
    {
        // The factory is static and its lambda captures this fixture, so it has to be cleared
        // before the fixture goes away. Otherwise a later document could call into a destroyed
        // object.
        DLDocumentWindowSupport::setFactory({});
        DocumentTest::TearDown();
    }
    // Adds a rounded rectangle to the root group, then names and places it. The undo step stays
    // open: callers end it through select() or endStep().
    std::shared_ptr<DLRoundedRectangle> shape(const QString& name, const Rect& r)
    {
        auto graphic = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
        canvas->rootGroup()->addGraphic(graphic);
        graphic->setName(name);
        place(*graphic, r);
        return graphic;
    }
    // Sets the selection and ends the undo step, so the command a test runs next starts a group of
    // its own and can be undone without losing the shapes.
    void select(const std::vector<std::shared_ptr<DLGraphic>>& graphics)
    {
        canvas->setSelection(DLCanvas::GraphicSet(graphics.begin(), graphics.end()));
        endStep();
    }
    void endStep() { document->undoManager().endAutomaticGrouping(); }

    // Declared before the document, hence destroyed after it, because the recording window keeps a
    // pointer to this log.
    WindowLog log;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

// Title, key, tag and enabled flag of each item; "-" for a separator.
QStringList describe(const Menu& menu)
{
    // Rows look like "Oval|o|3|on"; an item without a key leaves its field empty, as in
    // "Polygon||7|on".
    QStringList rows;
    for (const auto& item : menu.items()) {
        if (item->isSeparatorItem()) {
            rows << QStringLiteral("-");
            continue;
        }
        // Title and key are substituted in one pass, so the key can't land in a percent marker
        // that happens to stand in the title. The chained calls then fill in the tag and the flag.
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(item->title(), item->keyEquivalent())
                    .arg(item->tag())
                    .arg(item->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
    }
    return rows;
}

// The icon names of the menu's items, separators left out.
QStringList iconNames(const Menu& menu)
{
    QStringList names;
    for (const auto& item : menu.items())
        if (!item->isSeparatorItem())
            names << item->iconName();
    return names;
}

// Every item's icon is an image the artwork draws, of at least 32 points.
void expectIconsResolve(const Menu& menu)
{
    for (const auto& item : menu.items()) {
        if (item->isSeparatorItem())
            continue;
        const auto image = DLLooksmith::imageNamed(item->iconName());
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's
        // later checks still run. It guards the dereferences below.
        ASSERT_TRUE(image) << item->iconName().toStdString();
        // The width has just a lower bound because the pen icon is wider than the rest; the height
        // is the same for all.
        EXPECT_GE(image->size().width, 32) << item->iconName().toStdString();
        EXPECT_EQ(image->size().height, 32) << item->iconName().toStdString();
    }
}

// An item's tag is the number of the tool it chooses. The menu's order differs from the numeric
// one: 1, 3, 4, 7, 8, a separator, then 5.
TEST_F(CommandMenus, TheShapesMenuChoosesTheCreationToolsByBareKeys)
{
    const auto menu = document->menuWithShapes();
    EXPECT_EQ(menu->title(), QStringLiteral("Shapes Menu"));
    EXPECT_FALSE(menu->showsStateColumn());
    EXPECT_EQ(menu->fontSize(), 11);
    EXPECT_EQ(describe(*menu), (QStringList{"Rectangle|r|1|on", "Oval|o|3|on", "Text|t|4|on", "Polygon||7|on",
                                            "Star||8|on", "-", "Bezier|b|5|on"}));
    for (const auto& item : menu->items()) {
        if (item->isSeparatorItem())
            continue;
        // describe() leaves the modifier mask out, so it is checked here. A mask of zero is what
        // makes "r" or "o" work without a modifier key.
        EXPECT_EQ(item->keyEquivalentModifierMask(), 0u) << item->title().toStdString();
    }
    // Each item shows its tool's light icon in the shape tools' green; the
    // pen's is wider.
    EXPECT_EQ(iconNames(*menu), (QStringList{"imageOfMRectWithItemColor(greenItem,secondaryGreenItem)",
                                             "imageOfMOvalWithItemColor(greenItem,secondaryGreenItem)",
                                             "imageOfMTextWithItemColor(greenItem,secondaryGreenItem)",
                                             "imageOfMPolygonWithItemColor(greenItem,secondaryGreenItem)",
                                             "imageOfMStarWithItemColor(greenItem,secondaryGreenItem)",
                                             "imageOfMBezierWithItemColor(greenItem,secondaryGreenItem)"}));
    expectIconsResolve(*menu);
    const auto pen = DLLooksmith::imageNamed(menu->itemWithTitle(QStringLiteral("Bezier"))->iconName());
    ASSERT_TRUE(pen);
    // Pins the exact width, which expectIconsResolve() merely bounds from below.
    EXPECT_EQ(pen->size(), (platform::Size{37, 32}));
    // Runs the whole path: the item's action reaches the document, which passes the tag, 3 for the
    // oval, to the window as its tool.
    menu->itemWithTitle(QStringLiteral("Oval"))->performAction();
    EXPECT_EQ(log.tool, 3);
}

TEST_F(CommandMenus, TheCombineMenuFollowsTheBooleanPredicateAndRunsTheOperation)
{
    // The squares cover 0 to 40 and 20 to 60 on both axes, so they share the area from 20 to 40
    // and the operations have a real overlap to work on.
    const auto a = shape(QStringLiteral("A"), Rect(0, 0, 40, 40));
    const auto b = shape(QStringLiteral("B"), Rect(20, 20, 40, 40));
    select({a});
    const auto disabled = document->menuWithBooleans();
    EXPECT_EQ(disabled->title(), QStringLiteral("Combine Menu"));
    EXPECT_EQ(describe(*disabled), (QStringList{"Union||0|off", "Intersection||1|off", "Difference||2|off"}));

    select({a, b});
    // The menu is requested again after the selection changes; with two shapes selected the same
    // three rows come back enabled.
    const auto menu = document->menuWithBooleans();
    EXPECT_EQ(describe(*menu), (QStringList{"Union||0|on", "Intersection||1|on", "Difference||2|on"}));
    EXPECT_EQ(iconNames(*menu), (QStringList{"imageOfMUnionWithItemColor(blueItem,secondaryBlueItem)",
                                             "imageOfMIntersectionWithItemColor(blueItem,secondaryBlueItem)",
                                             "imageOfMDifferenceWithItemColor(blueItem,secondaryBlueItem)"}));
    expectIconsResolve(*menu);
    ASSERT_TRUE(menu->itemWithTitle(QStringLiteral("Union"))->performAction());
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Boolean Operation"));
    // The union replaces its two operands, so the root group goes from two shapes to one.
    EXPECT_EQ(canvas->rootGroup()->shapes().size(), 1u);
}

TEST_F(CommandMenus, TheAlignMenuCountsEverySelectedGraphic)
{
    struct Case {
        const char* what;
        // Adds a frame to the selection beside the shape. It counts for the titles and for the
        // distribute items, although the align command doesn't move it.
        bool withFrame;
        QStringList rows;
        const char* showsCanvas; // the alignment icons' last argument
    };
    // "Align to Canvas Center" and "Align to Center" each appear twice in their menu, first for
    // the vertical and then for the horizontal group, so a title alone doesn't identify an item.
    const std::vector<Case> cases = {
        {"one shape aligns to the canvas, nothing to distribute",
         false,
         {"Align to Canvas Top||0|on", "Align to Canvas Center||0|on", "Align to Canvas Bottom||0|on", "-",
          "Align to Canvas Left||0|on", "Align to Canvas Center||0|on", "Align to Canvas Right||0|on", "-",
          "Distribute Vertically||0|off", "Distribute Horizontally||0|off"},
         "YES"},
        {"a shape and a frame count as two",
         true,
         {"Align to Top||0|on", "Align to Center||0|on", "Align to Bottom||0|on", "-", "Align to Left||0|on",
          "Align to Center||0|on", "Align to Right||0|on", "-", "Distribute Vertically||0|on",
          "Distribute Horizontally||0|on"},
         "NO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = shape(QStringLiteral("A"), Rect(10, 10, 20, 20));
        std::vector<std::shared_ptr<DLGraphic>> selection{a};
        if (c.withFrame)
            selection.push_back(addFrame(canvas, QStringLiteral("F")));
        select(selection);
        const auto menu = document->menuWithAlignmentsStylized(true);
        EXPECT_EQ(menu->title(), QStringLiteral("Align Menu"));
        EXPECT_EQ(describe(*menu), c.rows);
        EXPECT_EQ(menu->fontSize(), 11);
        // Without styling the menu reports font size 0 in place of the 11 set above.
        EXPECT_EQ(document->menuWithAlignmentsStylized(false)->fontSize(), 0);
        // The alignment icons show the canvas exactly when it is the
        // reference; the distribution icons never do.
        const QString align = QStringLiteral("WithItemColor(blueItem,secondaryBlueItem,%1)").arg(c.showsCanvas);
        const QString distribute = QStringLiteral("WithItemColor(blueItem,secondaryBlueItem)");
        // Eight names against ten rows, since iconNames() skips the two separators.
        EXPECT_EQ(iconNames(*menu),
                  (QStringList{"imageOfMAlignVTop" + align, "imageOfMAlignVCenter" + align,
                               "imageOfMAlignVBottom" + align, "imageOfMAlignHLeft" + align,
                               "imageOfMAlignHCenter" + align, "imageOfMAlignHRight" + align,
                               "imageOfMAlignVDistribute" + distribute, "imageOfMAlignHDistribute" + distribute}));
        expectIconsResolve(*menu);

        // The align commands leave the frame out: the shape goes to the canvas's top.
        ASSERT_TRUE(menu->itemAtIndex(0)->performAction());
        // The same undo name is expected in both cases. Even when the menu reads "Align to Top",
        // leaving out the frame leaves one shape, and a single shape is aligned to the canvas.
        EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Align to Canvas Top"));
        // The canvas's top is at y = 100 and the shape is 20 high, so its origin moves from y = 10
        // to 100 - 20 = 80, while x stays at 10.
        EXPECT_EQ(a->rectInCanvasSpace(), Rect(10, 80, 20, 20));
        // The step must be closed before the undo, so that the undo takes back the alignment as
        // one finished group.
        endStep();
        document->undoManager().undo();
        // Both cases run on the same canvas, so each one clears its graphics away before the next
        // starts.
        for (const auto& graphic : selection)
            canvas->rootGroup()->removeGraphics({graphic});
        endStep();
    }
}

TEST_F(CommandMenus, ChoosingASymbolProviderArmsItBeforeTheTool)
{
    // The fixture's own canvas doubles as the provider. Its name becomes the menu title looked up
    // below, so name and availability are set before the menu is requested.
    const auto provider = canvas;
    provider->setName(QStringLiteral("Badge"));
    provider->setIsAvailableAsSymbol(true);
    endStep();
    const auto menu = document->menuWithSymbolProvidersForPlacing();
    ASSERT_TRUE(menu);
    // Looked up by title rather than by position, so other items in the menu don't matter.
    std::shared_ptr<MenuItem> badge = menu->findItem([](const MenuItem& item) {
        return item.title() == QStringLiteral("Badge");
    });
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->tag(), 10);

    ASSERT_TRUE(badge->performAction());
    // The provider has to be logged first: once the tool is active, the window must already know
    // which symbol to place. The "10" is the item's tag.
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("provider ") + provider->symbolProviderID()->key(),
                                      QStringLiteral("tool 10")}));
    EXPECT_EQ(badge->state(), MenuItem::State::On);
}

TEST_F(CommandMenus, ChangeToolChoosesTheTagsTool)
{
    // A hand-made item is enough, because changeTool takes the tool from the tag and afterwards
    // marks that same item as On.
    auto item = MenuItem::create(QStringLiteral("Edit Points"), QStringLiteral("changeTool:"));
    item->setTag(6);
    document->changeTool(*item);
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("tool 6")}));
    EXPECT_EQ(item->state(), MenuItem::State::On);
}

TEST_F(CommandMenus, TheDisplayModeCyclesThroughTheDensities)
{
    // The cycle is 0, 1, 3, 2 and back to 0, not numeric order. Values outside it, here 7 and -1,
    // fall back to 0.
    for (const auto& [mode, next] : std::vector<std::pair<qint64, qint64>>{{0, 1}, {1, 3}, {3, 2}, {2, 0}, {7, 0},
                                                                           {-1, 0}})
        EXPECT_EQ(DLDocument::nextDisplayMode(mode), next) << mode;
    // Starting at 1, two toggles cross 3 and 2, the stretch where counting upwards would give a
    // different result.
    document->setDisplayMode(1);
    document->toggleDisplayMode();
    EXPECT_EQ(document->displayMode(), 3);
    document->toggleDisplayMode();
    EXPECT_EQ(document->displayMode(), 2);
}

TEST_F(CommandMenus, ChangeFontConvertsTheFontOfSelectedTextsOnly)
{
    const auto text = shape(QStringLiteral("Text"), Rect(0, 0, 100, 40));
    text->setText(QStringLiteral("Hello"));
    const auto bezier = DLBezier::bezierWithBezierPath(platform::BezierPath::bezierPathWithRect(Rect(0, 50, 20, 20)),
                                                       canvas);
    canvas->rootGroup()->addGraphic(bezier);
    // Kept to show that the path, though selected too, comes out of the change with its font and
    // size untouched.
    const auto bezierFont = bezier->font();
    const double bezierSize = bezier->fontSize();
    select({text, bezier});

    // A font the catalogue knows, other than the text's.
    std::shared_ptr<DLFont> wanted;
    // Searched for instead of named, since the fonts present depend on the machine. It needs a
    // platform font, whose name the converter uses, and must differ from the text's font or the
    // change wouldn't show.
    for (const auto& font : DLFont::osxFonts())
        if (!font->nsFont().isNull() && font != text->font()) {
            wanted = font;
            break;
        }
    ASSERT_TRUE(wanted);
    QStringList seen;
    // The converter receives the current font and returns the new one. The document then looks up
    // the model font for the result and takes over its size.
    document->changeFont([&](const platform::Font& current) {
        seen << current.fontName();
        return platform::Font::fontWithName(wanted->nsFont().fontName(), 31);
    });
    // Ends the first font change as its own step, so that the undo at the end of the test takes
    // back the second change alone.
    endStep();
    // One call for two selected graphics: the converter was asked about the text and not about the
    // path.
    EXPECT_EQ(seen.size(), 1);
    EXPECT_EQ(text->font(), wanted);
    EXPECT_EQ(text->fontSize(), 31);
    EXPECT_EQ(bezier->font(), bezierFont);
    EXPECT_EQ(bezier->fontSize(), bezierSize);
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Font"));

    // A font without a model in the catalogue: the system font at the chosen size.
    platform::Font unknown;
    // Takes the first candidate that exists but has no model font. Which one qualifies depends on
    // the machine, and the assertion below stops the test if neither does.
    for (const platform::Font& candidate :
         {platform::Font::systemFont(23), platform::Font::fontWithName(QStringLiteral("Helvetica"), 23)})
        if (!candidate.isNull() && !DLFont::fontForNSFont(candidate)) {
            unknown = candidate;
            break;
        }
    ASSERT_FALSE(unknown.isNull());
    document->changeFont([&](const platform::Font&) { return unknown; });
    endStep();
    // The font falls back to the system font, but the size of 23 still comes from the font that
    // was chosen.
    EXPECT_EQ(text->font(), DLFont::osxSystemFont());
    EXPECT_EQ(text->fontSize(), 23);

    // A single undo restores both font and size to the values of the first change.
    document->undoManager().undo();
    EXPECT_EQ(text->font(), wanted);
    EXPECT_EQ(text->fontSize(), 31);
}

TEST_F(CommandMenus, WindowCommandsReachTheWindow)
{
    // Several document commands are named differently from the window calls they lead to:
    // toggleLock(), for one, arrives as togglePreviewLock() and is logged as "lock".
    document->deleteInCanvasView();
    document->toggleDocumentCodePart();
    document->toggleDocumentLibraryPart();
    document->togglePreviewWindow();
    document->toggleLock();
    EXPECT_TRUE(document->togglePreviewAsDockTile(true));
    EXPECT_EQ(log.calls, (QStringList{"delete", "code", "library", "preview", "lock", "dock tile 1"}));
}

} // namespace
