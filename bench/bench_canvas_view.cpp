// The canvas view on a desk of 100 canvases (10 × 10, each 300 × 200 points
// with 12 shapes), shown 800 × 600 offscreen with its tiles in a raster
// store. Each step counts the tiles it asked the caches for and the tiles it
// had rendered:
// - a scroll step that reveals no new tile renders none; goal: its refresh
//   and frame within 16 ms of CPU time (a 1/60 s frame), all threads counted;
// - a zoom step asks only for the visible tiles and renders them at the
//   target zoom only, however many frames the animation draws;
// - a mouse move over a canvas of 1,000 graphics recomputes the hover state
//   (handle, graphic, cursor) and draws the frame with its highlight; goal:
//   within 16 ms of CPU time, all threads counted;
// - a rubber-band pass over a canvas of 1,000 graphics (the band's hit test,
//   the new selection set, the refresh) and the frame drawn with the band;
//   goal: within 16 ms of CPU time, all threads counted.
#include "canvas/DLCanvasScrollView.h"
#include "canvas/DLCanvasView.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/ScrollView.h"
#include "render/DLRegionManager.h"
#include "render/DLTextureStore.h"

#include <benchmark/benchmark.h>
#include <cmath>

#include "support/BenchSupport.h"

namespace {

// A filled, black-stroked rectangle or oval at `frame` on the canvas.
std::shared_ptr<DLPathGraphic> addShape(const std::shared_ptr<DLCanvas>& canvas, bool oval, const platform::Rect& frame,
                                        const std::shared_ptr<DLColor>& fill)
{
    std::shared_ptr<DLPathGraphic> shape;
    if (oval)
        shape = DLGraphic::graphicWithCanvas<DLOval>(canvas);
    else
        shape = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    canvas->rootGroup()->addGraphic(shape);
    shape->setAnchorX(frame.origin.x);
    shape->setAnchorY(frame.origin.y);
    shape->setX(0);
    shape->setY(0);
    shape->setWidth(frame.size.width);
    shape->setHeight(frame.size.height);
    shape->setFill(fill);
    shape->setStrokeColor(canvas->document()->library()->blackColor());
    return shape;
}

// Counts the tiles rendered (each rendered tile is uploaded once).
class CountingStore : public DLRasterTextureStore {
public:
    void uploadTileTexture(quint32 texture, const platform::Bitmap& bitmap) override
    {
        ++uploads;
        DLRasterTextureStore::uploadTileTexture(texture, bitmap);
    }
    long uploads = 0;
};

// An 800 × 600 scroll view showing the desk at zoom 1, drawing into `store`,
// with display mode 2; `window` owns it, the canvas view is returned.
DLCanvasView* showDesk(std::unique_ptr<DLCanvasScrollView>& window, const std::shared_ptr<DLDocument>& document,
                       const std::shared_ptr<DLDesk>& desk, const std::shared_ptr<CountingStore>& store)
{
    window = std::make_unique<DLCanvasScrollView>(platform::Rect(0, 0, 800, 600));
    auto* view = new DLCanvasView(platform::Rect(0, 0, 800, 600));
    view->setTextureStore(store);
    window->setCanvasView(view);
    view->setDocument(document);
    view->setDesk(desk);
    view->setDisplayMode(2);
    window->show();
    view->setTargetZoom(1);
    view->setZoom(1);
    return view;
}

struct DeskView {
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<CountingStore> store = std::make_shared<CountingStore>();
    std::unique_ptr<DLCanvasScrollView> window;
    DLCanvasView* view = nullptr;

    DeskView()
    {
        document = benchsupport::newDocument();
        auto desk = document->selectedDesk();
        const auto library = document->library();
        auto fill = DLColor::colorWithName(QStringLiteral("Fill"), platform::Color::colorWithSRGBRed(0.2, 0.5, 0.8, 0.8));
        library->addLibraryItem(fill);
        for (int i = 0; i < 100; ++i) {
            auto canvas = i == 0 ? desk->canvases().front() : DLCanvas::canvasWithDesk(desk);
            canvas->setBounds(platform::Rect((i % 10) * 340, (i / 10) * 240, 300, 200));
            for (int k = 0; k < 12; ++k)
                addShape(canvas, k % 2, platform::Rect(double(k % 4) * 70 + 10, double(k / 4) * 60 + 10, 50, 40), fill);
            if (i != 0)
                desk->addCanvas(canvas);
        }
        document->undoManager().endAutomaticGrouping();
        view = showDesk(window, document, desk, store);
        view->setOffset(platform::Point{1700, 1200});
        view->scrollToOffset();
        view->refresh();
    }
    long tilesAsked() const
    {
        long count = 0;
        for (const auto& [key, regions] : view->canvasRegions())
            count += long(regions.size());
        return count;
    }
};

void BM_ScrollStepRevealingNoTile(benchmark::State& state)
{
    DeskView desk;
    auto* clip = desk.window->contentView();
    const platform::Point start = clip->bounds().origin;
    // One step there and back first: every tile the steps show is rendered.
    clip->scrollToPoint(platform::Point{start.x + 4, start.y + 3});
    clip->scrollToPoint(start);
    const long before = desk.store->uploads;
    long asked = 0;
    long steps = 0;
    for (auto _ : state) {
        const double d = (steps % 2) ? 0 : 4;
        clip->scrollToPoint(platform::Point{start.x + d, start.y + d * 0.75});
        const platform::Bitmap frame = desk.view->renderFrame();
        benchmark::DoNotOptimize(frame.width());
        asked += desk.tilesAsked();
        ++steps;
    }
    state.counters["tiles_rendered_per_step"] = double(desk.store->uploads - before) / double(steps);
    state.counters["visible_tiles_asked_per_step"] = double(asked) / double(steps);
}
BENCHMARK(BM_ScrollStepRevealingNoTile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ZoomStepThroughTheAnimation(benchmark::State& state)
{
    DeskView desk;
    long rendered = 0;
    long asked = 0;
    long steps = 0;
    for (auto _ : state) {
        const long before = desk.store->uploads;
        // In, animated over 12 frames, then out again at once.
        desk.view->zoomBy(1);
        if (auto transition = desk.view->transition()) {
            const double start = transition->startTime();
            for (int frame = 1; frame <= 12 && desk.view->transition(); ++frame) {
                transition->tickWithTimeInterval(start + transition->duration() * frame / 12);
                desk.view->refresh();
            }
        }
        rendered += desk.store->uploads - before;
        asked += desk.tilesAsked();
        state.PauseTiming();
        desk.view->setTargetZoom(1);
        desk.view->setZoom(1);
        desk.view->refresh();
        state.ResumeTiming();
        ++steps;
    }
    state.counters["tiles_rendered_per_zoom_in"] = double(rendered) / double(steps);
    state.counters["tiles_asked_at_the_end"] = double(asked) / double(steps);
}
BENCHMARK(BM_ZoomStepThroughTheAnimation)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Scrolls the canvas to the middle of the visible area and renders once.
void showInTheMiddle(DLCanvasView* view, const DLDesk& desk, const DLCanvas& canvas)
{
    const platform::Rect bounds = desk.bounds();
    view->setOffset(platform::Point{canvas.bounds().midX() - bounds.minX(), canvas.bounds().midY() - bounds.minY()});
    view->scrollToOffset();
    view->refresh();
    (void)view->renderFrame();
}

// A document whose first canvas, 800 × 500, is filled with 40 × 25 shapes
// of 16 × 16 points, 20 points apart, alternately rectangles and ovals.
struct ThousandShapes {
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLDesk> desk;
    std::shared_ptr<DLCanvas> canvas;
    std::vector<std::shared_ptr<DLPathGraphic>> shapes;
};

ThousandShapes thousandShapes()
{
    ThousandShapes made;
    made.document = benchsupport::newDocument();
    made.desk = made.document->selectedDesk();
    made.canvas = made.desk->canvases().front();
    made.canvas->setBounds(platform::Rect(0, 0, 800, 500));
    auto fill = DLColor::colorWithName(QStringLiteral("Fill"), platform::Color::colorWithSRGBRed(0.2, 0.5, 0.8, 0.8));
    made.document->library()->addLibraryItem(fill);
    // One change for the whole set-up: the document finishes it once, not
    // after each shape and property.
    made.document->beginChanges();
    for (int k = 0; k < 1000; ++k)
        made.shapes.push_back(
            addShape(made.canvas, k % 2, platform::Rect(double(k % 40) * 20 + 2, double(k / 40) * 20 + 2, 16, 16), fill));
    made.document->endChanges();
    return made;
}

void BM_MouseMoveOverAThousandGraphics(benchmark::State& state)
{
    ThousandShapes made = thousandShapes();
    auto document = made.document;
    auto desk = made.desk;
    auto canvas = made.canvas;
    const auto& shapes = made.shapes;
    desk->setSingleSelectedCanvas(canvas);
    document->undoManager().endAutomaticGrouping();
    auto store = std::make_shared<CountingStore>();
    std::unique_ptr<DLCanvasScrollView> window;
    DLCanvasView* view = showDesk(window, document, desk, store);
    showInTheMiddle(view, *desk, *canvas);

    // The pointer alternates between two shapes in the middle of the canvas.
    const auto middleOf = [&](int k) {
        const platform::Rect r = shapes[size_t(k)]->rectInCanvasSpace();
        return view->viewPointForModelPoint(platform::Point{r.midX(), r.midY()}, canvas.get());
    };
    const platform::Point a = middleOf(500);
    const platform::Point b = middleOf(541);
    auto move = platform::ui::Event::mouse(platform::ui::EventType::MouseMoved, platform::Point{}, 0, 0, view);
    long steps = 0;
    long hovered = 0;
    const long before = store->uploads;
    for (auto _ : state) {
        const platform::Point at = (steps % 2) ? b : a;
        const QPointF global = view->mapToGlobal(view->widgetPointForPoint(at));
        platform::ui::setPointerGlobalPosition(platform::Point{global.x(), global.y()});
        view->mouseMoved(move);
        const platform::Bitmap frame = view->renderFrame();
        benchmark::DoNotOptimize(frame.width());
        hovered += view->hoveredGraphic() ? 1 : 0;
        ++steps;
    }
    platform::ui::resetPointerGlobalPosition();
    state.counters["hovered_per_step"] = double(hovered) / double(steps);
    state.counters["tiles_rendered_per_step"] = double(store->uploads - before) / double(steps);
}
BENCHMARK(BM_MouseMoveOverAThousandGraphics)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The view with its graphics' rubber band callable from outside.
class BandCanvasView : public DLCanvasView {
public:
    using DLCanvasView::DLCanvasView;
    using DLCanvasView::selectByDragging;
};

void BM_RubberBandPassOverAThousandGraphics(benchmark::State& state)
{
    ThousandShapes made = thousandShapes();
    auto document = made.document;
    auto desk = made.desk;
    auto canvas = made.canvas;
    const auto& shapes = made.shapes;
    desk->setSingleSelectedCanvas(canvas);
    document->undoManager().endAutomaticGrouping();
    auto store = std::make_shared<CountingStore>();
    auto window = std::make_unique<DLCanvasScrollView>(platform::Rect(0, 0, 800, 600));
    auto* view = new BandCanvasView(platform::Rect(0, 0, 800, 600));
    view->setTextureStore(store);
    window->setCanvasView(view);
    view->setDocument(document);
    view->setDesk(desk);
    view->setDisplayMode(2);
    window->show();
    view->setTargetZoom(1);
    view->setZoom(1);
    showInTheMiddle(view, *desk, *canvas);

    // From the gap before the first shape, the band reaches the middle of
    // the middle row, over a quarter or half of the shapes by turns, so every
    // pass selects anew. The points come from where the shapes lie in view
    // space, whichever way the canvas's y axis runs.
    const auto viewRectOf = [&](int k) {
        return view->viewRectForModelRect(shapes[size_t(k)]->rectInCanvasSpace(), canvas.get()).standardized();
    };
    const platform::Rect first = viewRectOf(0);
    const platform::Point press{first.minX() - 1, first.midY() < viewRectOf(40).midY() ? first.minY() - 1
                                                                                        : first.maxY() + 1};
    const auto middleOf = [&](int k) { return platform::Point{viewRectOf(k).midX(), viewRectOf(k).midY()}; };
    const platform::Point ends[2] = {middleOf(12 * 40 + 19), middleOf(12 * 40 + 39)};
    const auto event = [&](platform::ui::EventType type, platform::Point at) {
        return platform::ui::Event::mouse(type, view->convertPointToView(at, nullptr), 0, 1, view->window());
    };
    long steps = 0;
    long selected = 0;
    const int framesBefore = view->frameCount();
    for (auto _ : state) {
        const platform::Point end = ends[steps % 2];
        platform::ui::EventScript script;
        script.append(event(platform::ui::EventType::LeftMouseDragged, end));
        script.append(event(platform::ui::EventType::LeftMouseUp, end));
        auto down = event(platform::ui::EventType::LeftMouseDown, press);
        view->selectByDragging(down, press);
        const platform::Bitmap frame = view->renderFrame();
        benchmark::DoNotOptimize(frame.width());
        const long selectedNow = long(canvas->selection().size());
        if (selectedNow == 0) {
            state.SkipWithError("the band selected nothing");
            break;
        }
        selected += selectedNow;
        ++steps;
        state.PauseTiming();
        document->undoManager().removeAllActions();
        state.ResumeTiming();
    }
    platform::ui::resetPointerGlobalPosition();
    state.counters["selected_per_pass"] = steps ? double(selected) / double(steps) : 0.0;
    // Frames drawn a pass: those the tracking loop painted and the one after.
    state.counters["frames_per_pass"] = steps ? double(view->frameCount() - framesBefore) / double(steps) : 0.0;
}
BENCHMARK(BM_RubberBandPassOverAThousandGraphics)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// One drag of a selection of 1,000 graphics by one step, up to the frame
// that shows it (raster store): the press sets the drag up (box, snapping
// targets, start state), the one step snaps the box and places every
// graphic, the release ends it. The step alone costs less than this.
void BM_MultiselectionStepOfAThousandGraphics(benchmark::State& state)
{
    ThousandShapes made = thousandShapes();
    auto document = made.document;
    auto desk = made.desk;
    auto canvas = made.canvas;
    const auto& shapes = made.shapes;
    DLCanvas::GraphicSet selection;
    for (const auto& shape : shapes)
        selection.insert(shape);
    desk->setSingleSelectedCanvas(canvas);
    canvas->setSelection(selection);
    document->undoManager().endAutomaticGrouping();
    auto store = std::make_shared<CountingStore>();
    std::unique_ptr<DLCanvasScrollView> window;
    DLCanvasView* view = showDesk(window, document, desk, store);
    showInTheMiddle(view, *desk, *canvas);

    const platform::Rect r = shapes[500]->rectInCanvasSpace();
    const platform::Point grab = view->viewPointForModelPoint(platform::Point{r.midX(), r.midY()}, canvas.get());
    const auto at = [&](platform::Point point, platform::ui::EventType type) {
        return platform::ui::Event::mouse(type, view->convertPointToView(point, nullptr), 0, 1, view->window());
    };
    long steps = 0;
    double moved = 0;
    const int framesBefore = view->frameCount();
    for (auto _ : state) {
        const double xBefore = shapes[500]->rectInCanvasSpace().minX();
        const double dx = (steps % 2) ? -3 : 3;
        const platform::Point to{grab.x + dx, grab.y + 1};
        {
            platform::ui::EventScript script;
            script.append(at(to, platform::ui::EventType::LeftMouseDragged));
            script.append(at(to, platform::ui::EventType::LeftMouseUp));
            platform::ui::UserEventScope scope;
            const QPointF global = view->mapToGlobal(view->widgetPointForPoint(grab));
            platform::ui::setPointerGlobalPosition(platform::Point{global.x(), global.y()});
            auto press = at(grab, platform::ui::EventType::LeftMouseDown);
            view->mouseDown(press);
        }
        const platform::Bitmap frame = view->renderFrame();
        benchmark::DoNotOptimize(frame.width());
        moved += std::abs(shapes[500]->rectInCanvasSpace().minX() - xBefore);
        ++steps;
        state.PauseTiming();
        document->undoManager().removeAllActions();
        state.ResumeTiming();
    }
    platform::ui::resetPointerGlobalPosition();
    state.counters["selected"] = double(canvas->selection().size());
    // Frames drawn a step: those the tracking loop painted and the one after.
    state.counters["frames_per_step"] = double(view->frameCount() - framesBefore) / double(steps);
    // The drag's travel at zoom 1: 3 points a step.
    state.counters["moved_per_step"] = moved / double(steps);
}
BENCHMARK(BM_MultiselectionStepOfAThousandGraphics)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
