// Opening a document of 200 canvases × 50 graphics (4 desks of 50 canvases,
// each canvas 540 × 110 points holding 50 graphics of mixed kinds) with its
// window, against opening the same file headlessly. Each side is a process
// of its own, started afresh from this program with a fresh home, so its
// peak resident size is its own:
// - headless: the program's path without a display (application object,
//   delegate launched, the file opened through the delegate), timed from the
//   entry of `main` until the open returned;
// - window: the desktop application (`ui::runDesktopApplication`, the file
//   named on its command line) on the X display, timed from the entry of
//   `main` until the window first painted ("shown_s") and until the canvas
//   view painted a frame in which every canvas within its visible area had
//   all its tiles rendered ("drawn_s").
// The sides run in turn (the order swapped every round), so a change of the
// machine's load weighs on both alike; the counters are medians over the
// rounds, with the ratios drawn/headless ("ratio_time") and of the peak
// resident sizes ("ratio_rss"); the load average at the end is "load1".
// Needs an X display (run under `xvfb-run -a -s "-screen 0 1600x1000x24"`);
// rounds: DRAWLUME_WINDOW_BENCH_ROUNDS (5). With DRAWLUME_WINDOW_BENCH_DIR
// set the document is kept in that folder and reused by later runs.
#include "app/DLAppDelegate.h"
#include "canvas/DLCanvasView.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLFileTypes.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "platform/Error.h"
#include "platform/MemoryPolicy.h"
#include "render/DLRegionManager.h"
#include "ui/DLDocumentController.h"
#include "ui/DLDocumentWindow.h"
#include "ui/DesktopApplication.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/BenchSupport.h"

extern char** environ;

namespace {

constexpr int kDesks = 4;
constexpr int kCanvasesPerDesk = 50;
constexpr int kGraphicsPerCanvas = 50;

using Clock = std::chrono::steady_clock;
Clock::time_point g_entry;

double secondsSinceEntry()
{
    return std::chrono::duration<double>(Clock::now() - g_entry).count();
}

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// ---- the document ----------------------------------------------------------------------------

std::shared_ptr<DLDocument> makeDocument()
{
    benchsupport::useTemporaryUserDefaults();
    auto document = DLDocument::document();
    const auto style = benchsupport::addMixedStyle(*document->library());
    std::vector<std::shared_ptr<DLDesk>> desks;
    for (int d = 0; d < kDesks; ++d) {
        auto desk = d == 0 ? document->desks().front() : DLDesk::deskWithDocument(document);
        for (int c = 0; c < kCanvasesPerDesk; ++c) {
            auto canvas = c < int(desk->canvases().size()) ? desk->canvases()[c] : DLCanvas::canvasWithDesk(desk);
            // Five columns, ten rows.
            canvas->setBounds(platform::Rect((c % 5) * 600.0, (c / 5) * 170.0, 540, 110));
            canvas->setName(QStringLiteral("Canvas %1").arg(d * kCanvasesPerDesk + c + 1));
            if (c >= int(desk->canvases().size()))
                desk->addCanvas(canvas);
            benchsupport::addMixedGraphics(canvas, kGraphicsPerCanvas, style);
        }
        desks.push_back(desk);
    }
    document->setDesks(desks);
    document->finishLoading();
    return document;
}

// Saved in a child process, so that what building costs stays out of this one.
QString savedDocumentPath(const QTemporaryDir& scratch)
{
    const QString keptIn = qEnvironmentVariable("DRAWLUME_WINDOW_BENCH_DIR");
    const QString path = QDir(keptIn.isEmpty() ? scratch.path() : keptIn).filePath(QStringLiteral("window.drawlume"));
    if (!keptIn.isEmpty() && QFileInfo::exists(path))
        return path;
    const pid_t child = fork();
    if (child == 0) {
        platform::Error error;
        const bool saved = makeDocument()->writeToURL(QUrl::fromLocalFile(path), kDLDocumentPackageType, &error);
        if (!saved)
            fprintf(stderr, "cannot save: %s\n", qPrintable(error.localizedFailureReason));
        _exit(saved ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QString();
    return path;
}

// ---- the two sides, each in a process of its own ---------------------------------------------

void writeResult(const QString& line)
{
    QFile file(qEnvironmentVariable("DRAWLUME_WINDOW_BENCH_RESULT"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(line.toUtf8());
}

// The program's path without a display (src/main.cpp).
int runHeadlessSide(int argc, char** argv, const QString& path)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Drawlume"));
    DLHeadlessLaunch launched;
    DLAppDelegate& delegate = launched.delegate();
    QString failure;
    if (!delegate.openFile(path, &failure)) {
        fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    const double opened = secondsSinceEntry();
    writeResult(QStringLiteral("%1 %1 %2").arg(opened).arg(peakResidentMegabytes()));
    // Leaving at once, as the window side does: tearing down is no part of opening.
    fflush(nullptr);
    _exit(0);
}

// Whether every canvas of the view's desk within its visible area has all the
// tiles of that area rendered.
bool visibleCanvasesDrawn(const DLCanvasView& view)
{
    const auto desk = view.desk();
    if (!desk)
        return false;
    const platform::Rect visible = view.visibleViewRect();
    if (visible.isEmpty())
        return false;
    for (const auto& canvas : desk->canvases()) {
        const platform::Rect shown =
            view.viewRectForModelRect(platform::Rect(platform::Point{}, canvas->bounds().size), canvas.get());
        if (!shown.intersects(visible))
            continue;
        const auto it = view.canvasRegions().find(canvas->key());
        if (it == view.canvasRegions().end() || it->second.empty())
            return false;
        for (const auto& region : it->second)
            if (region->isEmpty())
                return false;
    }
    return true;
}

// Watches every paint of the canvas view (or of its OpenGL layer): the first
// one is the window shown, the first one whose frame holds every visible
// canvas drawn ends the run once that paint is through.
class PaintWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_done)
            return false;
        const DLCanvasView* view = qobject_cast<const DLCanvasView*>(watched);
        if (!view && watched->parent())
            view = qobject_cast<const DLCanvasView*>(watched->parent());
        // Only the view's own paints and its layer's count.
        if (!view || (watched != view && watched != view->openGLLayer()))
            return false;
        if (view->usesOpenGL() && watched == view)
            return false;
        if (m_shown < 0)
            m_shown = secondsSinceEntry();
        if (visibleCanvasesDrawn(*view)) {
            m_done = true;
            if (qEnvironmentVariableIsSet("DRAWLUME_WINDOW_BENCH_VERBOSE")) {
                int canvases = 0, tiles = 0;
                for (const auto& [key, regions] : view->canvasRegions()) {
                    ++canvases;
                    tiles += int(regions.size());
                }
                fprintf(stderr, "zoom %g, visible %g x %g, %d canvases with %d tiles, %zu caches\n", view->zoom(),
                        view->visibleViewRect().width(), view->visibleViewRect().height(), canvases, tiles,
                        view->canvasRegionManagers().size());
            }
            // After the paint itself.
            QTimer::singleShot(0, [this] {
                writeResult(QStringLiteral("%1 %2 %3").arg(m_shown).arg(secondsSinceEntry()).arg(peakResidentMegabytes()));
                fflush(nullptr);
                _exit(0);
            });
        }
        return false;
    }

private:
    double m_shown = -1;
    bool m_done = false;
};

void installPaintWatcher()
{
    static PaintWatcher* watcher = new PaintWatcher;
    QCoreApplication::instance()->installEventFilter(watcher);
}

int runWindowSide(int argc, char** argv)
{
    // A window that never shows its canvases ends the run (and fails it).
    alarm(120);
    // Installed as the application object is made, before any window.
    qAddPreRoutine(installPaintWatcher);
    return ui::runDesktopApplication(argc, argv);
}

// ---- the benchmark -----------------------------------------------------------------------------

struct SideResult {
    double shown = 0;
    double done = 0;
    double rssMegabytes = 0;
    double processSeconds = 0;
};

// Runs this program as one side on the file, with a fresh home.
std::optional<SideResult> runSide(const char* side, const QString& path)
{
    QTemporaryDir home;
    const QString result = home.filePath(QStringLiteral("result"));
    const bool headless = std::string_view(side) == "headless";
    const auto replaced = [headless](const std::string& entry) {
        for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "QT_QPA_PLATFORM="})
            if (entry.rfind(name, 0) == 0)
                return true;
        return headless && (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0);
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!replaced(*e))
            env.emplace_back(*e);
    env.push_back("HOME=" + home.path().toStdString());
    env.push_back("XDG_CONFIG_HOME=" + home.filePath(QStringLiteral("config")).toStdString());
    env.push_back("XDG_DATA_HOME=" + home.filePath(QStringLiteral("data")).toStdString());
    env.push_back("XDG_CACHE_HOME=" + home.filePath(QStringLiteral("cache")).toStdString());
    env.push_back(std::string("DRAWLUME_WINDOW_BENCH_SIDE=") + side);
    env.push_back("DRAWLUME_WINDOW_BENCH_RESULT=" + result.toStdString());
    if (!headless)
        env.push_back("QT_QPA_PLATFORM=xcb");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string file = path.toStdString();
    std::string self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdString();
    char* argv[] = {self.data(), const_cast<char*>(file.c_str()), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return std::nullopt;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    SideResult r;
    r.processSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    QFile in(result);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList fields = QString::fromUtf8(in.readAll()).split(QLatin1Char(' '));
    if (fields.size() != 3)
        return std::nullopt;
    r.shown = fields[0].toDouble();
    r.done = fields[1].toDouble();
    r.rssMegabytes = std::max(fields[2].toDouble(), double(usage.ru_maxrss) / 1024.0);
    return r;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0;
}

void BM_OpenWindowAgainstHeadless(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs an X display: run under xvfb-run");
        for (auto _ : state) {
        }
        return;
    }
    const QTemporaryDir scratch;
    const QString path = savedDocumentPath(scratch);
    if (path.isEmpty()) {
        state.SkipWithError("cannot make the document");
        for (auto _ : state) {
        }
        return;
    }
    const int rounds = std::max(1, qEnvironmentVariableIntValue("DRAWLUME_WINDOW_BENCH_ROUNDS") > 0
                                       ? qEnvironmentVariableIntValue("DRAWLUME_WINDOW_BENCH_ROUNDS")
                                       : 5);
    std::vector<double> headless, headlessRSS, shown, drawn, windowRSS, timeRatios, rssRatios;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            std::optional<SideResult> h, w;
            if (round % 2 == 0) {
                h = runSide("headless", path);
                w = runSide("window", path);
            } else {
                w = runSide("window", path);
                h = runSide("headless", path);
            }
            if (!h || !w) {
                state.SkipWithError(h ? "the window side failed" : "the headless side failed");
                return;
            }
            fprintf(stderr, "round %d: headless %.3f s %.0f MB (process %.3f s); window shown %.3f s, drawn %.3f s, "
                            "%.0f MB (process %.3f s); load %.1f\n",
                    round + 1, h->done, h->rssMegabytes, h->processSeconds, w->shown, w->done, w->rssMegabytes,
                    w->processSeconds, loadAverage());
            headless.push_back(h->done);
            headlessRSS.push_back(h->rssMegabytes);
            shown.push_back(w->shown);
            drawn.push_back(w->done);
            windowRSS.push_back(w->rssMegabytes);
            timeRatios.push_back(w->done / h->done);
            rssRatios.push_back(w->rssMegabytes / h->rssMegabytes);
        }
    }
    state.counters["headless_s"] = median(headless);
    state.counters["headless_MB"] = median(headlessRSS);
    state.counters["shown_s"] = median(shown);
    state.counters["drawn_s"] = median(drawn);
    state.counters["window_MB"] = median(windowRSS);
    state.counters["ratio_time"] = median(timeRatios);
    state.counters["ratio_rss"] = median(rssRatios);
    state.counters["load1"] = loadAverage();
}
BENCHMARK(BM_OpenWindowAgainstHeadless)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    g_entry = Clock::now();
    platform::keepFreedMemoryForReuse();
    const QByteArray side = qgetenv("DRAWLUME_WINDOW_BENCH_SIDE");
    if (side == "headless" && argc > 1)
        return runHeadlessSide(argc, argv, QString::fromLocal8Bit(argv[1]));
    if (side == "window")
        return runWindowSide(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
