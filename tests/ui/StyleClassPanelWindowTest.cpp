// The style-class panel in the document window: the desk tab bar's
// style-class tab and desk tabs swap the panel and the canvas view under the
// same tab bar, a window made for a document that shows its style class
// starts on the panel, Delete removes a member through the panel (undone as
// one step), and a canvas tile's double click brings back the canvas view.

#include "ui/WindowControllerTestSupport.h"
#include "app/DLAppDelegate.h"
#include "canvas/DLCanvasView.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/FilePanels.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/UiServices.h"
#include "ui/DLCanvasCodeSplitView.h"
#include "ui/DLDocumentController.h"
#include "ui/DLDocumentWindow.h"
#include "ui/DLLooksmithController.h"
#include "ui/chrome/DLTabBarView.h"
#include "ui/chrome/DLTabView.h"
#include "ui/sidebar/DLCatalogItemView.h"
#include "ui/sidebar/DLCatalogView.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::ui::Event;
using platform::ui::EventType;

class StyleClassPanelWindowTest : public WindowControllerTest {
protected:
    // A new document's window, shown and active as a user sees it.
    DLDocumentWindow* openWindow()
    {
        document = controller->openUntitledDocument();
        DLDocumentWindow* window = controller->windowForDocument(*document);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        return window;
    }
    static void press(platform::ui::View* view, int clicks = 1)
    {
        Event down = Event::mouse(EventType::LeftMouseDown, view->convertPointToView(platform::Point(5, 5), nullptr),
                                  0, clicks, view->window());
        view->mouseDown(down);
    }
    // A press and release on a tile (the release ends a draggable tile's press loop).
    static void click(const DLCatalogItemPtr& tile, int clicks = 1)
    {
        ASSERT_TRUE(tile && tile->view());
        DLCatalogItemView* view = tile->view();
        const platform::Point where = view->convertPointToView(platform::Point(5, 5), nullptr);
        platform::ui::EventScript script(
            {Event::mouse(EventType::LeftMouseUp, where, 0, clicks, view->window())});
        Event down = Event::mouse(EventType::LeftMouseDown, where, 0, clicks, view->window());
        view->mouseDown(down);
        if (!script.isEmpty()) {
            Event up = script.events().front();
            view->mouseUp(up);
        }
    }
    static DLCatalogItemPtr tileOf(DLDocumentWindow* window, const std::shared_ptr<platform::Object>& object)
    {
        for (const auto& tile : window->looksmithCatalog()->items())
            if (tile->object() == object)
                return tile;
        return nullptr;
    }
    // Which view the central area shows, as a user sees it.
    static bool showsPanel(DLDocumentWindow* window)
    {
        return window->looksmithCatalog()->isVisible() && !window->canvasView()->isVisible();
    }

    std::shared_ptr<DLDocument> document;
};

TEST_F(StyleClassPanelWindowTest, TheTabsSwapThePanelAndTheCanvasViewBothWays)
{
    DLDocumentWindow* window = openWindow();
    ASSERT_TRUE(window->looksmithCatalog());
    ASSERT_TRUE(window->canvasView()->isVisible());
    EXPECT_FALSE(window->looksmithCatalog()->isVisible());
    DLTabBarView* tabs = window->tabBar();
    ASSERT_FALSE(tabs->deskTabs().empty());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        press(tabs->looksmithTab());
        EXPECT_FALSE(document->showCanvas());
        EXPECT_TRUE(showsPanel(window)) << "the style-class tab shows the panel";
        EXPECT_TRUE(tabs->isVisible()) << "under the same tab bar";
        EXPECT_TRUE(window->splitView()->codeArea()->isVisible()) << "over the same code area";
        EXPECT_EQ(window->looksmithCatalog()->items().front()->title(), QStringLiteral("Looksmith Colors"));
        // The panel fills the canvas view's place.
        EXPECT_EQ(window->splitView()->styleClassView()->geometry(),
                  window->canvasView()->enclosingScrollView()->geometry());
        press(tabs->deskTabs().front());
        EXPECT_TRUE(document->showCanvas());
        EXPECT_TRUE(window->canvasView()->isVisible()) << "a desk tab brings the canvas view back";
        EXPECT_FALSE(window->looksmithCatalog()->isVisible());
    }
}

TEST_F(StyleClassPanelWindowTest, AWindowMadeWhileTheStyleClassIsShownStartsOnThePanel)
{
    DLDocumentWindow* first = openWindow();
    document->setShowCanvas(false);
    ASSERT_TRUE(showsPanel(first));
    // Another window for the same document state (as after reopening): the
    // panel, not the canvas view.
    DLDocumentWindow window(document, nullptr);
    window.show();
    EXPECT_FALSE(window.showsCanvas());
    EXPECT_TRUE(window.looksmithCatalog()->isVisible());
    EXPECT_FALSE(window.canvasView()->isVisible());
    EXPECT_FALSE(window.looksmithCatalog()->items().empty());
    // It follows the document's later switches too, back and forth.
    document->setShowCanvas(true);
    EXPECT_TRUE(window.showsCanvas());
    EXPECT_TRUE(window.canvasView()->isVisible());
    document->setShowCanvas(false);
    EXPECT_FALSE(window.showsCanvas());
    EXPECT_TRUE(window.looksmithCatalog()->isVisible());
    EXPECT_FALSE(window.canvasView()->isVisible());
}

TEST_F(StyleClassPanelWindowTest, DeleteRemovesAMemberThroughThePanelAndUndoBringsItBack)
{
    DLDocumentWindow* window = openWindow();
    document->beginChanges();
    auto color = document->library()->addColorWithName(QStringLiteral("Brand"), platform::Color::redColor());
    color->setUsage(DLLibraryItem::UsageStyleClass);
    document->endChanges();
    document->undoManager().endAutomaticGrouping();
    window->canvasView()->setFocus();
    press(window->tabBar()->looksmithTab());
    ASSERT_TRUE(showsPanel(window));
    auto tile = tileOf(window, color);
    ASSERT_TRUE(tile);
    click(tile);
    ASSERT_TRUE(tile->isSelected());
    document->undoManager().endAutomaticGrouping();
    // The keyboard went with the view: the key reaches the grid through the window.
    ASSERT_EQ(QApplication::focusWidget(), window->looksmithCatalog());
    QTest::keyClick(window->looksmithCatalog(), Qt::Key_Backspace);
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(color->usage(), DLLibraryItem::UsageLocal);
    EXPECT_EQ(tileOf(window, color), nullptr);
    document->undoManager().undo();
    EXPECT_EQ(color->usage(), DLLibraryItem::UsageStyleClass);
    EXPECT_TRUE(tileOf(window, color)) << "the panel lists it again";
    EXPECT_TRUE(showsPanel(window));
    document->undoManager().redo();
    EXPECT_EQ(color->usage(), DLLibraryItem::UsageLocal);
    EXPECT_EQ(tileOf(window, color), nullptr);
}

TEST_F(StyleClassPanelWindowTest, ACanvasTilesDoubleClickReturnsToTheCanvasView)
{
    DLDocumentWindow* window = openWindow();
    auto desk = document->desks().front();
    auto canvas = DLCanvas::canvasWithDesk(desk);
    desk->addCanvas(canvas);
    canvas->setUsage(1);
    press(window->tabBar()->looksmithTab());
    ASSERT_TRUE(showsPanel(window));
    auto tile = tileOf(window, canvas);
    ASSERT_TRUE(tile);
    click(tile);
    click(tile, 2);
    EXPECT_TRUE(document->showCanvas());
    EXPECT_TRUE(window->canvasView()->isVisible());
    EXPECT_FALSE(window->looksmithCatalog()->isVisible());
    EXPECT_EQ(desk->selectedCanvases().size(), 1);
    EXPECT_TRUE(desk->selectedCanvases().contains(canvas.get()));
}

} // namespace
