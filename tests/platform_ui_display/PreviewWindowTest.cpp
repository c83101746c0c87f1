// The preview window shown on the X display (its OpenGL view needs a real
// context), its tiles kept by a raster store: shown only while the document
// window is main, a small preview centred, document changes re-rendering the
// tiles.

#include "app/DLAppDelegate.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLUndoManager.h"
#include "platform/UserDefaults.h"
#include "render/DLTextureStore.h"
#include "support/TestSupport.h"
#include "support/PreviewTestSupport.h"
#include "ui/render/DLPreviewView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// True only when Qt really runs on an X server. The platform name is checked as well as the
// variables because a value such as "offscreen:fontengine=freetype" differs from plain "offscreen"
// and would pass the first comparison.
bool haveDisplay()
{
    return qgetenv("QT_QPA_PLATFORM") != "offscreen" && !qEnvironmentVariableIsEmpty("DISPLAY")
        && QGuiApplication::platformName() == QLatin1String("xcb");
}

class PreviewOnScreenTest : public testsupport::PreviewFixture {};

TEST_F(PreviewOnScreenTest, WindowShowsOnlyWhileTheDocumentWindowIsMain)
{
    DL_REQUIRE_TOOL(haveDisplay(), "an X display with OpenGL");
    controller->setDefaultCanvas(first);
    QWidget* window = controller->window();
    EXPECT_FALSE(controller->isVisible()) << "hidden until asked for";
    EXPECT_TRUE(window->windowFlags() & Qt::Tool);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    // Two states are told apart from here on: the controller's isVisible() is the wish to show the
    // preview, the widget's isVisible() is what is on screen. Toggling without a main window
    // changes only the wish; gaining one then shows the window with no second toggle.
    controller->setHasMainWindow(false);
    controller->togglePreviewWindow();
    EXPECT_TRUE(controller->isVisible());
    EXPECT_FALSE(window->isVisible());
    controller->setHasMainWindow(true);
    EXPECT_TRUE(window->isVisible());
    // Lets the pending show and paint events run before the regions are looked at.
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->previewView()->regions().empty()) << "shown: its tiles are rendered";
    controller->setHasMainWindow(false);
    EXPECT_FALSE(window->isVisible());
    // The window has to be back on screen first, so that close() acts on a shown window and the
    // checks below see both the wish and the widget change.
    controller->setHasMainWindow(true);
    window->close();  // closing only hides
    EXPECT_FALSE(controller->isVisible());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PreviewOnScreenTest, SmallPreviewSitsCentredInTheVisibleArea)
{
    DL_REQUIRE_TOOL(haveDisplay(), "an X display with OpenGL");
    controller->setDefaultCanvas(first);
    controller->setZoom(0.25);  // 75 × 50
    controller->togglePreviewWindow();
    QWidget* window = controller->window();
    window->resize(400, 300);
    QCoreApplication::processEvents();
    DLPreviewView* view = controller->previewView();
    auto* center = dynamic_cast<DLPreviewCenterView*>(view->parentWidget());
    ASSERT_TRUE(center);
    // Lays the centring view out again for the resized window, before its size is compared with
    // the viewport's.
    center->setFrameSize();
    const QSize visible = center->scrollView()->viewport()->size();
    EXPECT_EQ(center->size(), visible);
    EXPECT_EQ(view->size(), QSize(75, 50));
    // Widget positions are whole pixels, so an odd remainder cannot be halved exactly: a 400 wide
    // viewport leaves 325, whose half is 162.5, and both 162 and 163 pass within 0.51.
    EXPECT_NEAR(view->x(), (visible.width() - 75) / 2.0, 0.51);
    EXPECT_NEAR(view->y(), (visible.height() - 50) / 2.0, 0.51);
    // Larger than the visible area: the content takes the preview's size.
    controller->setZoom(4);
    // The canvas is 300 × 200 (75 × 50 at a quarter), so zoom 4 gives 1200 × 800. No
    // setFrameSize() call comes between, so setZoom() must update the layout itself.
    EXPECT_EQ(center->size(), QSize(1200, 800));
    EXPECT_EQ(view->pos(), QPoint(0, 0));
}

TEST_F(PreviewOnScreenTest, DocumentChangesReachTheTileCache)
{
    DL_REQUIRE_TOOL(haveDisplay(), "an X display with OpenGL");
    controller->setDefaultCanvas(first);
    controller->togglePreviewWindow();
    QCoreApplication::processEvents();
    DLPreviewView* view = controller->previewView();
    ASSERT_FALSE(view->regions().empty());
    ASSERT_FALSE(stores.empty());
    const quint32 texture = view->regions().front()->texture();
    // Taken before the colour changes, as the reference for the comparison at the end.
    const platform::Bitmap before = stores.back()->bitmapOfTexture(texture);
    ASSERT_FALSE(before.isNull());
    first->setBackgroundColor(platform::Color::colorWithSRGBRed(0, 0.5, 0));
    document->undoManager().endAutomaticGrouping();
    // The document forwards its change (as its window support does).
    auto changes = DLDocumentChanges::documentChanges();
    // Marks the whole canvas as changed, so no single graphic needs naming.
    changes->mutableCanvasesWithChangedEntireContent().insert(first);
    NRVNotification notification;
    notification.userInfo.insert(QStringLiteral("changes"), platform::Value(changes));
    // Called directly rather than through a notification centre. No events are processed
    // afterwards, so the new pixels must be there without a turn of the event loop.
    controller->documentDidChange(notification);
    // The texture is asked for again because rendering may have given the region another one.
    const platform::Bitmap after = stores.back()->bitmapOfTexture(view->regions().front()->texture());
    EXPECT_FALSE(after.hasSamePixels(before));
    // The tile keeps the lower-left part of its square: its last rows.
    EXPECT_EQ(after.pixelRGBA8(1, after.height() - 2).g, 128) << "the canvas's lower-left corner";
}

} // namespace
