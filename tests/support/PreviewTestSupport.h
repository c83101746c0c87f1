// The preview window's test fixture: a document with one 300 x 200 canvas,
// a preview controller whose tiles go to raster stores the test can inspect,
// and the focus requests its clicks send. Shared by the offscreen tests and
// the ones on the X display.
#pragma once

#include "app/DLAppDelegate.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "platform/UserDefaults.h"
#include "render/DLTextureStore.h"
#include "ui/render/DLPreviewView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace testsupport {

// The standard defaults and the store factory are shared by the whole process, so SetUp replaces
// both and TearDown replaces them again. A derived fixture that overrides either method has to
// call this one.
class PreviewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here leaves SetUp at once with the document and controller still null;
        // TearDown runs even then, and resetting a null controller does nothing.
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = std::make_shared<platform::UserDefaults>(m_dir.filePath(QStringLiteral("defaults.cbor")));
        platform::UserDefaults::setStandardUserDefaults(m_defaults);
        DLAppDelegate::registerDefaults(*m_defaults);
        // Set before the controller is constructed, so any store requested from then on is also
        // kept in `stores`. The lambda holds `this`, which is why TearDown has to clear it.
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
        // Positions pile up in `focused` in the order of the requests, while `focusedCanvas` keeps
        // only the latest canvas. The fourth argument is not recorded.
        controller->setFocusHandler([this](double x, double y, const std::shared_ptr<DLCanvas>& canvas, double) {
            focused.push_back({x, y});
            focusedCanvas = canvas;
        });
    }
    void TearDown() override
    {
        // The controller goes first, while the factory and defaults it was built with are still in
        // place.
        controller.reset();
        DLPreviewView::setStoreFactory({});
        platform::UserDefaults::setStandardUserDefaults(
            std::make_shared<platform::UserDefaults>(m_dir.filePath(QStringLiteral("after.cbor"))));
    }
    // Placed at x = 400, clear of the first canvas, which spans 0 to 300.
    std::shared_ptr<DLCanvas> secondCanvas()
    {
        auto canvas = document->selectedDesk()->addCanvasWithSize(platform::Size(100, 100), platform::Point(400, 0));
        canvas->setName(QStringLiteral("Second"));
        document->undoManager().endAutomaticGrouping();
        return canvas;
    }
    // Sends one event, not a press and release pair; pass `type` for another kind. sendEvent
    // delivers it directly, so the widget's handler has finished when this returns.
    void click(QWidget* widget, QPointF at, QEvent::Type type = QEvent::MouseButtonPress)
    {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }

    // Declared first among the members, so it is destroyed last and the directory outlasts the
    // others.
    QTemporaryDir m_dir;
    std::shared_ptr<platform::UserDefaults> m_defaults;
    std::vector<std::shared_ptr<DLRasterTextureStore>> stores;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> first;
    std::unique_ptr<DLPreviewController> controller;
    std::vector<std::pair<double, double>> focused;
    std::shared_ptr<DLCanvas> focusedCanvas;
};

} // namespace testsupport
