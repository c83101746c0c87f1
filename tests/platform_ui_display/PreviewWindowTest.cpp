// The preview window shown on the X display (its OpenGL view needs a real
// context), its tiles kept by a raster store: shown only while the document
// window is main, a small preview centred, document changes re-rendering the
// tiles.

#include "app/DLAppDelegate.h"
#include "app/DLCanvas.h"
#include "app/DLDesk.h"
#include "app/DLDocument.h"
#include "app/DLDocumentChanges.h"
#include "foundation/NRVNotificationCenter.h"
#include "app/DLUndoManager.h"
#include "platform/UserDefaults.h"
#include "render/DLTextureStore.h"
#include "support/TestSupport.h"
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

bool haveDisplay()
{
    return qgetenv("QT_QPA_PLATFORM") != "offscreen" && !qEnvironmentVariableIsEmpty("DISPLAY")
        && QGuiApplication::platformName() == QLatin1String("xcb");
}

class PreviewOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = std::make_shared<platform::UserDefaults>(m_dir.filePath(QStringLiteral("defaults.cbor")));
        platform::UserDefaults::setStandardUserDefaults(m_defaults);
        DLAppDelegate::registerDefaults(*m_defaults);
        DLPreviewView::setStoreFactory([this] {
            stores.push_back(std::make_shared<DLRasterTextureStore>());
            return stores.back();
        });
        document = DLDocument::document();
        document->finishLoading();
        document->undoManager().endAutomaticGrouping();
        first = document->allCanvases().front();
        first->setName(QStringLiteral("First"));
        first->setBounds(platform::Rect(0, 0, 300, 200));
        document->undoManager().endAutomaticGrouping();
        controller = std::make_unique<DLPreviewController>(document);
        controller->setFocusHandler([this](double x, double y, const std::shared_ptr<DLCanvas>& canvas, double) {
            focused.push_back({x, y});
            focusedCanvas = canvas;
        });
    }
    void TearDown() override
    {
        controller.reset();
        DLPreviewView::setStoreFactory({});
        platform::UserDefaults::setStandardUserDefaults(
            std::make_shared<platform::UserDefaults>(m_dir.filePath(QStringLiteral("after.cbor"))));
    }
    std::shared_ptr<DLCanvas> secondCanvas()
    {
        auto canvas = document->selectedDesk()->addCanvasWithSize(platform::Size(100, 100), platform::Point(400, 0));
        canvas->setName(QStringLiteral("Second"));
        document->undoManager().endAutomaticGrouping();
        return canvas;
    }
    void click(QWidget* widget, QPointF at, QEvent::Type type = QEvent::MouseButtonPress)
    {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }

    QTemporaryDir m_dir;
    std::shared_ptr<platform::UserDefaults> m_defaults;
    std::vector<std::shared_ptr<DLRasterTextureStore>> stores;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> first;
    std::unique_ptr<DLPreviewController> controller;
    std::vector<std::pair<double, double>> focused;
    std::shared_ptr<DLCanvas> focusedCanvas;
};

TEST_F(PreviewOnScreenTest, WindowShowsOnlyWhileTheDocumentWindowIsMain)
{
    DL_REQUIRE_TOOL(haveDisplay(), "an X display with OpenGL");
    controller->setDefaultCanvas(first);
    QWidget* window = controller->window();
    EXPECT_FALSE(controller->isVisible()) << "hidden until asked for";
    EXPECT_TRUE(window->windowFlags() & Qt::Tool);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    controller->setHasMainWindow(false);
    controller->togglePreviewWindow();
    EXPECT_TRUE(controller->isVisible());
    EXPECT_FALSE(window->isVisible());
    controller->setHasMainWindow(true);
    EXPECT_TRUE(window->isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->previewView()->regions().empty()) << "shown: its tiles are rendered";
    controller->setHasMainWindow(false);
    EXPECT_FALSE(window->isVisible());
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
    center->setFrameSize();
    const QSize visible = center->scrollView()->viewport()->size();
    EXPECT_EQ(center->size(), visible);
    EXPECT_EQ(view->size(), QSize(75, 50));
    EXPECT_NEAR(view->x(), (visible.width() - 75) / 2.0, 0.51);
    EXPECT_NEAR(view->y(), (visible.height() - 50) / 2.0, 0.51);
    // Larger than the visible area: the content takes the preview's size.
    controller->setZoom(4);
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
    const platform::Bitmap before = stores.back()->bitmapOfTexture(texture);
    ASSERT_FALSE(before.isNull());
    first->setBackgroundColor(platform::Color::colorWithSRGBRed(0, 0.5, 0));
    document->undoManager().endAutomaticGrouping();
    // The document forwards its change (as its window support does).
    auto changes = DLDocumentChanges::documentChanges();
    changes->mutableCanvasesWithChangedEntireContent().insert(first);
    NRVNotification notification;
    notification.userInfo.insert(QStringLiteral("changes"), platform::Value(changes));
    controller->documentDidChange(notification);
    const platform::Bitmap after = stores.back()->bitmapOfTexture(view->regions().front()->texture());
    EXPECT_FALSE(after.hasSamePixels(before));
    EXPECT_EQ(after.pixelRGBA8(1, 510).g, 128) << "the canvas's lower-left corner";
}

} // namespace
