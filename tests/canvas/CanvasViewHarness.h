#pragma once
// The canvas view as a user sees it: a fresh document in an 800 × 600
// window offscreen, the view inside its scroll view, its tiles in a raster
// store (no OpenGL), and scripted sheets, menus and drags. A press, its
// drags and its release go through the view's tracking loops as one event.
// Animations run on a clock of the test's (advanceAnimation). A fixture that
// sets followsDocument gets the document's calls (changes, refreshes, the
// adapt calls) as the document window passes them on.

#include "app/DLAppDelegate.h"
#include "canvas/DLCanvasScrollView.h"
#include "canvas/DLCanvasView.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/document/DLUndoManager.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/MenuAdapter.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/UiServices.h"
#include "render/DLTextureStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

class CanvasViewHarness : public ::testing::Test {
protected:
    // Passes the document's calls on to the view, when the fixture wants them.
    class ForwardingWindowSupport : public DLDocumentWindowSupport {
    public:
        explicit ForwardingWindowSupport(CanvasViewHarness& harness) : m_harness(harness) {}
        void refreshCanvasView() override
        {
            if (auto* v = bound())
                v->refresh();
        }
        void setCanvasViewDisplayMode(qint64 mode) override
        {
            if (auto* v = bound())
                v->setDisplayMode(mode);
        }
        void adaptCanvasViewToCanvasResize() override
        {
            if (auto* v = bound())
                v->adaptToCanvasResize();
        }
        void adaptCanvasViewToNewCanvases() override
        {
            if (auto* v = bound())
                v->adaptToNewCanvases();
        }
        void adaptCanvasViewToNewDeskDisplaySize() override
        {
            if (auto* v = bound())
                v->adaptToNewDeskDisplaySize();
        }
        void canvasViewDocumentDidChange(const NRVNotification& notification) override
        {
            if (auto* v = bound())
                v->documentDidChange(notification);
        }

    private:
        DLCanvasView* bound() const { return m_harness.followsDocument ? m_harness.view : nullptr; }
        CanvasViewHarness& m_harness;
    };

    // A timer that never fires: the test steps animations itself.
    class StillTimer : public DLTransitionTimer {
    public:
        void invalidate() override { m_valid = false; }
        bool isValid() const override { return m_valid; }

    private:
        bool m_valid = true;
    };

    static constexpr double kWindowWidth = 800;
    static constexpr double kWindowHeight = 600;

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = std::make_shared<platform::UserDefaults>(m_dir.filePath(QStringLiteral("defaults.cbor")));
        platform::UserDefaults::setStandardUserDefaults(m_defaults);
        DLAppDelegate::registerDefaults(*m_defaults);
        m_previousMenuDriver = platform::ui::installMenuPopUpDriver(menus);
        m_uiServices = std::make_unique<platform::ui::UiServicesScope>(
            platform::ui::UiServices{sheets, nullptr, drags});
        DLDocumentWindowSupport::setFactory(
            [this](DLDocument&) { return std::make_unique<ForwardingWindowSupport>(*this); });
        document = DLDocument::document();
        document->finishLoading();
        document->undoManager().endAutomaticGrouping();
        desk = document->selectedDesk();
        prepareDocument();
        window = std::make_unique<DLCanvasScrollView>(platform::Rect(0, 0, kWindowWidth, kWindowHeight));
        view = makeView();
        view->setTextureStore(store);
        view->setTransitionTiming(
            [](double, std::function<void()>) { return std::make_shared<StillTimer>(); },
            [this] { return animationTime; });
        window->setCanvasView(view);
        view->setDocument(document);
        view->setDesk(desk);
        view->setDisplayMode(document->displayMode());
        // Each user event closes the document's undo group, as in its window.
        platform::ui::setUndoManagerForWindow(window.get(), &document->undoManager());
        window->show();
        view->refresh();
    }
    void TearDown() override
    {
        platform::currentModifierState().setModifierFlags(0);
        platform::ui::resetPointerGlobalPosition();
        platform::ui::setUndoManagerForWindow(window.get(), nullptr);
        window.reset();
        view = nullptr;
        DLDocumentWindowSupport::setFactory(nullptr);
        m_uiServices.reset();
        platform::ui::installMenuPopUpDriver(m_previousMenuDriver);
        platform::UserDefaults::setStandardUserDefaults(
            std::make_shared<platform::UserDefaults>(m_dir.filePath(QStringLiteral("after.cbor"))));
    }
    // Changes to the document before the view shows it.
    virtual void prepareDocument() {}
    // The view the window shows (a subclass may answer its own).
    virtual DLCanvasView* makeView() { return new DLCanvasView(platform::Rect(0, 0, kWindowWidth, kWindowHeight)); }

    std::shared_ptr<DLCanvas> firstCanvas() const { return desk->canvases().front(); }
    std::shared_ptr<DLCanvas> addCanvas(const platform::Rect& bounds)
    {
        auto canvas = DLCanvas::canvasWithDesk(desk);
        canvas->setBounds(bounds);
        desk->addCanvas(canvas);
        return canvas;
    }
    // A view point of `area` the test accepts, searched row by row: first
    // every fourth point of every fourth row, then, when none of those was
    // accepted (a target narrower than that), every point. Each probe is a
    // whole hit test of the view, and a pixel-by-pixel pass over a canvas
    // and its margin took most of a minute of the sanitized test build's
    // time.
    static platform::Point searchPointIn(const platform::Rect& area,
                                         const std::function<bool(platform::Point)>& accepts)
    {
        for (double step : {4.0, 1.0})
            for (double y = std::floor(area.minY()); y < area.maxY(); y += step)
                for (double x = std::floor(area.minX()); x < area.maxX(); x += step)
                    if (accepts(platform::Point{x, y}))
                        return platform::Point{x, y};
        ADD_FAILURE() << "no point accepted";
        return platform::Point{};
    }
    // A point of the visible area, from its lower left corner, in view space.
    platform::Point inVisible(platform::Point point) const
    {
        const platform::Rect visible = view->visibleRect();
        return platform::Point{visible.minX() + point.x, visible.minY() + point.y};
    }
    platform::ui::Event mouseAt(platform::ui::EventType type, platform::Point viewPoint, quint64 modifiers = 0) const
    {
        return platform::ui::Event::mouse(type, view->convertPointToView(viewPoint, nullptr), modifiers, 1, view);
    }
    // The pointer at a view point with these keys held, as the window
    // system reports them while an event is handled (the view reads both
    // live, not from the event).
    void pointAt(platform::Point viewPoint, quint64 modifiers = 0)
    {
        platform::currentModifierState().setModifierFlags(modifiers);
        const QPointF global = view->mapToGlobal(view->widgetPointForPoint(viewPoint));
        platform::ui::setPointerGlobalPosition(platform::Point{global.x(), global.y()});
    }
    // Press at the first point, drag through the others, release at the
    // last: one user event, as the window system delivers a drag.
    void pressDragRelease(const std::vector<platform::Point>& viewPoints, quint64 modifiers = 0)
    {
        ASSERT_FALSE(viewPoints.empty());
        platform::ui::EventScript script;
        for (size_t i = 1; i < viewPoints.size(); ++i)
            script.append(mouseAt(platform::ui::EventType::LeftMouseDragged, viewPoints[i], modifiers));
        script.append(mouseAt(platform::ui::EventType::LeftMouseUp, viewPoints.back(), modifiers));
        platform::ui::UserEventScope scope;
        pointAt(viewPoints.front(), modifiers);
        auto press = mouseAt(platform::ui::EventType::LeftMouseDown, viewPoints.front(), modifiers);
        view->mouseDown(press);
    }
    // Moves the animations' clock on and lets the running one take its step.
    void advanceAnimation(double seconds)
    {
        animationTime += seconds;
        if (auto transition = view->transition())
            transition->tick();
    }
    // Lets the running animation reach its end.
    void finishAnimation()
    {
        if (auto transition = view->transition())
            advanceAnimation(transition->duration() + 1);
        EXPECT_FALSE(view->transition());
    }
    // The window's pixels as the screen would show them.
    QImage grab() const { return window->renderedImage(1).convertToFormat(QImage::Format_ARGB32); }

    QTemporaryDir m_dir;
    std::shared_ptr<platform::UserDefaults> m_defaults;
    std::shared_ptr<platform::ui::ScriptedSheetPresenter> sheets = std::make_shared<platform::ui::ScriptedSheetPresenter>();
    std::shared_ptr<platform::ui::ScriptedMenuPopUpDriver> menus = std::make_shared<platform::ui::ScriptedMenuPopUpDriver>();
    std::shared_ptr<platform::ui::ScriptedDragDriver> drags = std::make_shared<platform::ui::ScriptedDragDriver>();
    std::shared_ptr<DLRasterTextureStore> store = std::make_shared<DLRasterTextureStore>();
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLDesk> desk;
    std::unique_ptr<DLCanvasScrollView> window;
    DLCanvasView* view = nullptr;
    bool followsDocument = false;
    double animationTime = 1000;

private:
    std::shared_ptr<platform::ui::MenuPopUpDriver> m_previousMenuDriver;
    std::unique_ptr<platform::ui::UiServicesScope> m_uiServices;
};
