// The canvas view: zoom and fit, the conversions between view and desk, the
// canvases drawn in their background colours, the desk's menus on a right
// press and the canvas commands they run.

#include "app/DLAppDelegate.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLCanvasMenuItems.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "canvas/DLCanvasView.h"
#include "platform/Color.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Event.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/UiServices.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::Point;
using platform::Rect;

class CanvasViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = std::make_shared<platform::UserDefaults>(m_dir.filePath(QStringLiteral("defaults.cbor")));
        platform::UserDefaults::setStandardUserDefaults(m_defaults);
        DLAppDelegate::registerDefaults(*m_defaults);
        document = DLDocument::document();
        document->finishLoading();
        document->undoManager().endAutomaticGrouping();
        desk = document->selectedDesk();
        view = std::make_unique<DLCanvasView>(Rect(0, 0, 600, 400));
        view->setDocument(document);
        view->setDesk(desk);
        view->show();
    }
    void TearDown() override
    {
        view.reset();
        platform::UserDefaults::setStandardUserDefaults(
            std::make_shared<platform::UserDefaults>(m_dir.filePath(QStringLiteral("after.cbor"))));
    }
    std::shared_ptr<DLCanvas> firstCanvas() const { return desk->canvases().front(); }
    // A point of the visible area, from its lower left corner.
    Point inVisible(Point point) const
    {
        const Rect visible = view->visibleRect();
        return Point{visible.minX() + point.x, visible.minY() + point.y};
    }
    // A press at a point of the view's space (y up).
    platform::ui::Event pressAt(Point point, platform::ui::EventType type = platform::ui::EventType::RightMouseDown)
    {
        return platform::ui::Event::mouse(type, view->convertPointToView(point, nullptr), 0, 1, view.get());
    }

    QTemporaryDir m_dir;
    std::shared_ptr<platform::UserDefaults> m_defaults;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLDesk> desk;
    std::unique_ptr<DLCanvasView> view;
};

TEST_F(CanvasViewTest, ZoomToFitCentresTheDeskInsideTheMargin)
{
    const Rect bounds = desk->bounds();
    ASSERT_GT(bounds.width(), 0);
    view->zoomToFitDesk();
    const double expected = std::min((600 - 2 * DLCanvasView::kFitMargin) / bounds.width(),
                                     (400 - 2 * DLCanvasView::kFitMargin) / bounds.height());
    EXPECT_DOUBLE_EQ(view->zoom(), expected);
    const Rect shown = view->viewRectForDeskRect(bounds);
    const Rect visible = view->visibleRect();
    // Up to the rounding of the scroll position to whole points.
    EXPECT_NEAR(shown.midX(), visible.midX(), 1);
    EXPECT_NEAR(shown.midY(), visible.midY(), 1);
    EXPECT_GE(shown.minY() - visible.minY(), DLCanvasView::kFitMargin - 1);
    // The conversions are each other's inverse.
    const Point p{123.5, 77.25};
    const Point back = view->deskPointForViewPoint(view->viewPointForDeskPoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-9);
    EXPECT_NEAR(back.y, p.y, 1e-9);
}

TEST_F(CanvasViewTest, ZoomToFitLeavesAnEmptyDeskAlone)
{
    auto empty = std::make_shared<DLDesk>();
    empty->setDocument(document);
    view->setDesk(empty);
    view->setZoom(2);
    view->zoomToFitDesk();
    EXPECT_DOUBLE_EQ(view->zoom(), 2);
}

TEST_F(CanvasViewTest, ZoomStepsStayWithinTheLimits)
{
    struct Case {
        double start;
        void (DLCanvasView::*command)();
        double expected;
    };
    for (const Case& c : {Case{1, &DLCanvasView::zoomIn, 2}, Case{1, &DLCanvasView::zoomOut, 0.5},
                          Case{DLCanvasView::kMaximumZoom, &DLCanvasView::zoomIn, DLCanvasView::kMaximumZoom},
                          Case{DLCanvasView::kMinimumZoom, &DLCanvasView::zoomOut, DLCanvasView::kMinimumZoom},
                          Case{5, &DLCanvasView::zoomActual, 1}}) {
        view->setZoom(c.start);
        (view.get()->*c.command)();
        EXPECT_DOUBLE_EQ(view->zoom(), c.expected) << c.start;
    }
    // The zoom is the desk's: another view of the desk shows it too.
    view->setZoom(4);
    EXPECT_DOUBLE_EQ(document->viewSettingsForDesk(desk)->zoom(), 4);
}

TEST_F(CanvasViewTest, DrawsTheCanvasInItsBackgroundColourOnTheDesk)
{
    firstCanvas()->setBackgroundColor(platform::Color::colorWithSRGBRed(1, 0, 0));
    view->zoomToFitDesk();
    const QImage image = view->renderedImage(1);
    const Rect shown = view->viewRectForDeskRect(firstCanvas()->bounds());
    auto pixelAt = [&](Point p) { return QColor(image.pixel(view->widgetPointForPoint(p).toPoint())); };
    EXPECT_EQ(pixelAt(Point{shown.midX(), shown.midY()}), QColor(255, 0, 0));
    const QColor desk = pixelAt(inVisible(Point{5, 5}));
    EXPECT_NE(desk, QColor(255, 0, 0));
    EXPECT_NE(desk, QColor(Qt::white));
}

TEST_F(CanvasViewTest, ModelRectCountsFromTheCanvasLowerLeftCorner)
{
    view->setZoom(2);
    const auto canvas = firstCanvas();
    const Rect viewRect = view->viewRectForDeskRect(Rect(canvas->position(), platform::Size{10, 10}));
    const Rect model = view->modelRectForViewRect(viewRect, canvas.get());
    EXPECT_NEAR(model.origin.x, 0, 1e-9);
    EXPECT_NEAR(model.origin.y, 0, 1e-9);
    EXPECT_NEAR(model.width(), 10, 1e-9);
}

TEST_F(CanvasViewTest, RightPressOnEmptySpaceOffersNewCanvasesThatAddOne)
{
    view->zoomToFitDesk();
    const auto menu = view->menuForEvent(pressAt(inVisible(Point{3, 3})));
    ASSERT_TRUE(menu);
    const auto add = menu->itemWithTitle(QStringLiteral("Add New Canvas"));
    ASSERT_TRUE(add && add->submenu());
    const auto first = add->submenu()->itemAtIndex(0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->performAction());
    ASSERT_EQ(desk->canvases().size(), 2u);
    const auto added = desk->canvases().back();
    EXPECT_EQ(desk->singleSelectedCanvas(), added);
    // One change: one undo step takes the canvas away again.
    document->undoManager().endAutomaticGrouping();
    document->undoManager().undo();
    EXPECT_EQ(desk->canvases().size(), 1u);
}

TEST_F(CanvasViewTest, RightPressMenusDependOnWhatIsUnderThePointer)
{
    view->zoomToFitDesk();
    const Rect shown = view->viewRectForDeskRect(firstCanvas()->bounds());
    EXPECT_FALSE(view->menuForEvent(pressAt(Point{shown.midX(), shown.midY()}))) << "over a canvas";
    // Several selected canvases: the alignment menu, wherever the press is.
    auto second = DLCanvas::canvasWithDesk(desk);
    second->setPosition(Point{400, 0});
    desk->addCanvas(second);
    DLDesk::CanvasSet both;
    both.insert(firstCanvas());
    both.insert(second);
    desk->setSelectedCanvases(both);
    const auto align = view->menuForEvent(pressAt(inVisible(Point{3, 3})));
    ASSERT_TRUE(align);
    EXPECT_GT(align->numberOfItems(), 0);
    EXPECT_EQ(align->itemAtIndex(0)->actionName(), QStringLiteral("alignCanvases:"));
}

TEST_F(CanvasViewTest, AControlDeskRefusesNewCanvases)
{
    document->addNewDeskForControl(1);
    const auto control = document->selectedDesk();
    view->setDesk(control);
    const size_t before = control->canvases().size();
    DLMenuItemCanvasSize item;
    item.setCanvasWidth(50);
    item.setCanvasHeight(50);
    view->addNewCanvas(item);
    EXPECT_EQ(control->canvases().size(), before);
    EXPECT_FALSE(view->menuForEvent(pressAt(inVisible(Point{3, 3}))));
}

TEST_F(CanvasViewTest, DeletingCanvasesAsksAndKeepsAtLeastOne)
{
    auto sheets = std::make_shared<platform::ui::ScriptedSheetPresenter>();
    platform::ui::UiServicesScope scope({sheets, nullptr, nullptr});
    auto beeper = std::make_shared<platform::Beeper>();
    platform::ServicesScope services({nullptr, nullptr, nullptr, nullptr, beeper, nullptr});

    view->deleteCanvases({firstCanvas()});
    EXPECT_EQ(beeper->beepCount(), 1) << "the only canvas stays";
    EXPECT_TRUE(sheets->requests().empty());

    auto second = DLCanvas::canvasWithDesk(desk);
    desk->addCanvas(second);
    document->undoManager().endAutomaticGrouping();
    sheets->scriptResponses({platform::ui::ModalResponseCode::AlertSecondButton});
    view->deleteCanvases({second});
    EXPECT_EQ(desk->canvases().size(), 2u) << "cancelled";
    sheets->scriptResponses({platform::ui::ModalResponseCode::AlertFirstButton});
    view->deleteCanvases({second});
    ASSERT_EQ(sheets->requests().size(), 2u);
    EXPECT_EQ(sheets->requests().back().messageText, QStringLiteral("Delete Canvas?"));
    EXPECT_EQ(desk->canvases().size(), 1u);
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Delete Canvas"));
}

TEST_F(CanvasViewTest, APressSelectsTheCanvasUnderIt)
{
    auto second = DLCanvas::canvasWithDesk(desk);
    second->setPosition(Point{desk->bounds().maxX() + 20, desk->bounds().minY()});
    desk->addCanvas(second);
    view->zoomToFitDesk();
    const Rect shown = view->viewRectForDeskRect(second->bounds());
    auto press = pressAt(Point{shown.midX(), shown.midY()}, platform::ui::EventType::LeftMouseDown);
    view->mouseDown(press);
    EXPECT_EQ(view->mouseDownCount(), 1);
    EXPECT_EQ(desk->singleSelectedCanvas(), second);
}

} // namespace
