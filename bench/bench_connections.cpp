// The connection drag's per-move work (offscreen widgets): the search for
// the destination under the mouse in a window of 2,013 views (41 inspector
// sections of 49 views, one in seven an attribute destination, and the
// canvas-like destination beside them), and one repaint of the cable's
// overlay (its refresh and drawing, which searches again) over the same
// window.
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "support/BenchSupport.h"
#include "ui/library/DLConnectionSourceView.h"
#include "ui/sidebar/DLConnectionDestinationViewProtocol.h"
#include "ui/sidebar/DLConnectionSource.h"
#include "ui/sidebar/DLOverlayWindow.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

using platform::Point;
using platform::Rect;
using platform::ui::View;

// An attribute that takes numbers and points.
class BenchDestination : public View, public DLConnectionDestinationViewProtocol {
public:
    using View::View;
    platform::BezierPath connectionDestinationPathAtPoint(Point) override
    {
        return platform::BezierPath::bezierPathWithRoundedRect(bounds().insetBy(4, 4), 1, 1);
    }
    int preferredTypeFromTypes(const std::vector<int>& types, Point) override
    {
        for (int t : types)
            if (t == 2 || t == 9)
                return t;
        return 0;
    }
    bool canUseLibraryItemOfTypes(const std::vector<int>& types, Point p) override
    {
        return preferredTypeFromTypes(types, p) != 0;
    }
    void useLibraryItem(const std::shared_ptr<DLLibraryItem>&, const std::vector<int>&, Point) override {}
};

struct ConnectionWindow {
    std::unique_ptr<View> window = std::make_unique<View>(Rect(0, 0, 1400, 900));
    DLConnectionSourceView* source = nullptr;
    int views = 1;
    const std::vector<int> types{2, 4, 9, 10, 11, 3};

    ConnectionWindow()
    {
        // The inspector column: 41 sections of 13-point rows, scrolled so
        // only the first few lie on screen, as a long panel does.
        auto* column = new View(Rect(1140, 0, 260, 900));
        window->addSubview(column);
        column->setFrame(Rect(1140, 0, 260, 900));
        ++views;
        for (int s = 0; s < 41; ++s) {
            auto* section = new View(Rect());
            column->addSubview(section);
            section->setFrame(Rect(0, 900 - (s + 1) * 160.0, 260, 160));
            ++views;
            for (int i = 0; i < 48; ++i) {
                const Rect frame(8 + (i % 4) * 62.0, 4 + (i / 4) * 13.0, 58, 12);
                View* v = i % 7 == 0 ? new BenchDestination(Rect()) : new View(Rect());
                section->addSubview(v);
                v->setFrame(frame);
                ++views;
            }
        }
        auto* canvas = new BenchDestination(Rect());
        window->addSubview(canvas);
        canvas->setFrame(Rect(260, 0, 860, 900));
        ++views;
        source = new DLConnectionSourceView(Rect());
        window->addSubview(source);
        source->setFrame(Rect(200, 870, 20, 20));
        source->setPromisedTypes(types);
        ++views;
    }
    // The pointer at a window point (y up).
    void moveTo(Point p)
    {
        const QPoint g = window->mapToGlobal(QPoint(int(p.x), int(900 - p.y)));
        platform::ui::setPointerGlobalPosition(Point{double(g.x()), double(g.y())});
    }
};

// The points a drag passes: over the canvas, over inspector rows, over nothing.
const Point kMoves[] = {{600, 400}, {1200, 880}, {1300, 850}, {1150, 700}, {100, 100}, {1390, 10}};

void BM_ConnectionDestinationSearch(benchmark::State& state)
{
    ConnectionWindow w;
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.moveTo(kMoves[i++ % std::size(kMoves)]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(DLConnectionSource::viewUnderMouseInWindow(w.window.get(), nullptr, w.types));
    }
    state.counters["views"] = w.views;
    platform::ui::resetPointerGlobalPosition();
}
BENCHMARK(BM_ConnectionDestinationSearch)->Unit(benchmark::kMicrosecond);

void BM_ConnectionOverlayRepaint(benchmark::State& state)
{
    ConnectionWindow w;
    DLOverlayWindow overlay(w.source);
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.moveTo(kMoves[i++ % std::size(kMoves)]);
        state.ResumeTiming();
        overlay.refreshOverlay();
        benchmark::DoNotOptimize(overlay.contentView()->renderedImage());
    }
    platform::ui::resetPointerGlobalPosition();
}
BENCHMARK(BM_ConnectionOverlayRepaint)->Unit(benchmark::kMillisecond);

} // namespace
