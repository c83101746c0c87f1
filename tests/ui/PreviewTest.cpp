// The preview window on Qt's offscreen platform, never shown (its OpenGL
// view needs a real context: tests that show it are in the display folder),
// its tiles kept by a raster store: the zoom menu, locking to a canvas, the
// click that focuses the canvas view, and the view's zoom and display mode
// handed to its tile cache.

#include "app/DLAppDelegate.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLUndoManager.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "render/DLTextureStore.h"
#include "support/PreviewTestSupport.h"
#include "ui/render/DLPreviewView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The bare names in the tests below, such as controller, first, click() and focused, are inherited
// from the fixture base, so this class only gives the suite its own name.
class PreviewWindowTest : public testsupport::PreviewFixture {};

// The gap is U+2009, a thin space, not an ordinary one. Titles are compared exactly, so a menu
// built with a plain space would fail.
QString percent(int value) { return QString::number(value) + QChar(0x2009) + QLatin1Char('%'); }

TEST(PreviewZoomMenu, StepsWithTheZoomInsertedBetween)
{
    // A tag is the zoom in percent. A zoom that is not a step is inserted in ascending order and
    // selected: 1.5 becomes 150 between 100 and 200, at index 3. Beyond the ends, as with 0.1 (10
    // %) or 40 (4000 %), nothing is inserted and the index is -1.
    const QList<int> steps{25, 50, 100, 200, 400, 800, 1600, 3200};
    struct Case {
        double zoom;
        QList<int> tags;
        int selected;
    } const cases[] = {
        {1.5, {25, 50, 100, 150, 200, 400, 800, 1600, 3200}, 3},
        {2, steps, 3},
        {0.3, {25, 30, 50, 100, 200, 400, 800, 1600, 3200}, 1},
        {32, steps, 7},
        {0.25, steps, 0},
        {1.9995, steps, 3},  // within 0.001 of 200 %
        {0.1, steps, -1},
        {40, steps, -1},
        {0, steps, 2},  // no zoom counts as 100 %
        {-3, steps, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        // Starts at a value that no case expects, so a call that leaves the index unwritten fails
        // even where -1 is right.
        int selected = -2;
        const auto items = DLPreviewController::zoomItems(c.zoom, &selected);
        QList<int> tags;
        for (const auto& item : items) {
            tags << item.tag;
            EXPECT_EQ(item.title, percent(item.tag));
        }
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(selected, c.selected);
    }
}

TEST_F(PreviewWindowTest, WindowIsADarkFloatingPanelOverTheBackgroundGradient)
{
    QWidget* window = controller->previewWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(platform::ui::isDarkAppearance(window));
    EXPECT_TRUE(window->autoFillBackground());
    const QImage tile = window->palette().brush(QPalette::Window).textureImage();
    // Stops here on a wrong size, as the pixel reads below reach column 79 and row 101, the last
    // ones of an 80 by 102 tile.
    ASSERT_EQ(tile.size(), QSize(80, 102));
    // Dark grey 0.266 at the top, 0.158 at the bottom, the same along each row.
    EXPECT_NEAR(qRed(tile.pixel(40, 0)), 0.266 * 255, 3);
    EXPECT_NEAR(qRed(tile.pixel(40, 101)), 0.158 * 255, 3);
    EXPECT_EQ(tile.pixel(0, 50), tile.pixel(79, 50));
}

TEST_F(PreviewWindowTest, ZoomPopUpShowsAndSetsTheZoom)
{
    controller->setZoom(1.5);
    QComboBox* popUp = controller->zoomPopUpButton();
    // The eight steps plus the inserted 150. The check is fatal because item 8 is read below.
    ASSERT_EQ(popUp->count(), 9);
    EXPECT_EQ(popUp->currentText(), percent(150));
    EXPECT_EQ(popUp->itemText(0), percent(25));
    EXPECT_EQ(popUp->itemData(8).toInt(), 3200);
    // Emitting the signal does not move the combo box's own index, so the text checked below must
    // come from the controller's answer. Index 5 is 400 only while 150 is in the list; once 400 is
    // set, the extra item goes and eight remain.
    popUp->activated(5);  // 400 %
    EXPECT_DOUBLE_EQ(controller->zoom(), 4);
    EXPECT_EQ(popUp->count(), 8);
    EXPECT_EQ(popUp->currentText(), percent(400));
}

TEST_F(PreviewWindowTest, LockedPreviewKeepsItsCanvas)
{
    auto second = secondCanvas();
    controller->setDefaultCanvas(first);
    EXPECT_EQ(controller->previewView()->canvas(), first);
    EXPECT_EQ(controller->lockButton()->text(), QStringLiteral("First"));
    controller->toggleLock();
    EXPECT_TRUE(controller->isLocked());
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Preview (locked)"));
    EXPECT_EQ(controller->lockButton()->toolTip(), QStringLiteral("Unlocks Preview"));
    EXPECT_TRUE(controller->lockButton()->isChecked());
    // An offer made while locked is not shown but is remembered: unlocking below brings up the
    // second canvas with no further call.
    controller->setDefaultCanvas(second);
    EXPECT_EQ(controller->previewView()->canvas(), first) << "locked to the first canvas";
    controller->toggleLock();
    EXPECT_FALSE(controller->isLocked());
    EXPECT_EQ(controller->previewView()->canvas(), second) << "back to the offered canvas";
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Preview"));
    EXPECT_EQ(controller->lockButton()->toolTip(), QStringLiteral("Locks Preview to Selected Canvas"));
    EXPECT_EQ(controller->lockButton()->text(), QStringLiteral("Second"));
}

TEST_F(PreviewWindowTest, ClickSendsTheClampedFractionOfTheCanvas)
{
    controller->setDefaultCanvas(first);
    DLPreviewView* view = controller->previewView();
    ASSERT_EQ(view->size(), QSize(300, 200));
    click(view, QPointF(300, 0));  // top-right corner (Qt counts y down)
    click(view, QPointF(75, 150));
    click(view, QPointF(450, -40), QEvent::MouseMove);  // a drag beyond the edge
    click(view, QPointF(-10, 500), QEvent::MouseMove);
    // The view is 300 by 200 and y is turned over: (75, 150) gives 75 / 300 = 0.25 and 1 - 150 /
    // 200 = 0.25. The drag to (450, -40) would give 1.5 and 1.2, and both are cut to 1.
    const std::vector<std::pair<double, double>> expected{{1, 1}, {0.25, 0.25}, {1, 1}, {0, 0}};
    EXPECT_EQ(focused, expected);
    EXPECT_EQ(focusedCanvas, first);
    // With no width or height there is nothing to divide by, and the result has to be exactly 0 on
    // both axes.
    view->resize(0, 0);
    view->focusOnViewPoint({5, 5});
    EXPECT_EQ(focused.back(), std::make_pair(0.0, 0.0)) << "an empty view counts as 0";
}

TEST_F(PreviewWindowTest, ViewHandsZoomAndModeToItsTileCache)
{
    controller->setDefaultCanvas(first);
    DLPreviewView* view = controller->previewView();
    EXPECT_EQ(controller->displayMode(), 0);
    struct Case {
        qint64 mode;
        double zoom;
        double scale;
        bool linear;
    } const cases[] = {{0, 4, 1, false}, {2, 4, 4, true}, {2, 1, 1, false}, {1, 0.5, 0.5, false}, {3, 2, 3, false}};
    // The cases run in order on one controller, so each also checks the change from the mode and
    // zoom before it.
    for (const auto& c : cases) {
        controller->setDisplayMode(c.mode);
        controller->setZoom(c.zoom);
        const double backing = view->devicePixelRatioF();
        EXPECT_DOUBLE_EQ(view->regionManager()->zoom(), c.zoom * backing);
        EXPECT_EQ(view->regionManager()->displayMode(), c.mode);
        // The expected scales are written for one device pixel per point, so they are compared
        // only at that ratio. The zoom check above multiplies by the ratio and holds at any.
        if (backing == 1)
            EXPECT_DOUBLE_EQ(view->regionManager()->scale(), c.scale);
        EXPECT_EQ(view->drawsTilesWithLinearFilter(), c.linear) << c.mode << " " << c.zoom;
        EXPECT_EQ(view->size(), QSize(int(300 * c.zoom), int(200 * c.zoom)));
    }
    // The last case left the zoom at 2, so view x 60 is model x 30, and the model rectangle
    // doubles in position and size. Unlike the click fractions, y is not turned over here.
    EXPECT_DOUBLE_EQ(view->modelPointForViewPoint({60, 40}).x, 30);
    EXPECT_EQ(view->viewRectForModelRect(platform::Rect(1, 2, 3, 4)), platform::Rect(2, 4, 6, 8));
}

} // namespace
