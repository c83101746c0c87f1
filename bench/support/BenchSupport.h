#pragma once
// Shared set-up of the benchmark programs.

#include <QtGlobal>

#include <chrono>
#include <memory>

#include <time.h>

class DLCanvas;
class DLColor;
class DLGradient;
class DLShadow;
class DLDocument;
class DLLibrary;
class DLVariable;

namespace benchsupport {

// Points the standard user defaults at a temporary file, with the
// application's registered defaults, once per process.
void useTemporaryUserDefaults();

// A loaded, empty document (temporary user defaults in place).
std::shared_ptr<DLDocument> newDocument();
// The same, with its undo manager's automatic grouping ended, so that a
// benchmark's loop of edits makes no ever-growing undo group.
std::shared_ptr<DLDocument> newDocumentWithoutAutomaticGrouping();

// Adds number, rectangle and condition variables and an expression variable
// "subject" of about 200 nodes over them (sums, products, calls, accessors,
// conditionals), the tree the expression benchmarks translate; none when
// the expression does not compile.
std::shared_ptr<DLVariable> addExpressionTreeVariable(DLLibrary& library);

// The calling thread's CPU time, as a std::chrono clock.
struct ThreadCPUClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ThreadCPUClock>;
    static constexpr bool is_steady = true;
    static time_point now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
    }
};

// A canvas of `count` graphics of mixed kinds (rounded rectangles, ovals,
// stars; colour and gradient fills, strokes with dashes, shadows, text,
// alpha, some sizes bound to a variable, groups of ten) on a grid of 20
// columns 25 points apart: 1,000 of them cover 500 × 1,250 points. The
// canvas the drawing benchmarks (compiled programs, tiles) share. Without
// `translucent`, the graphics that would be at alpha 0.5 stay opaque.
// The library items the mixed graphics use ("Red", "Blue", the gradient
// "Fade", the shadow "Drop" and the number variable "size"), added to the library.
struct MixedStyle {
    std::shared_ptr<DLColor> red;
    std::shared_ptr<DLColor> blue;
    std::shared_ptr<DLGradient> fade;
    std::shared_ptr<DLShadow> drop;
};
MixedStyle addMixedStyle(DLLibrary& library);
// Adds `count` graphics of those kinds to the canvas's root group, in groups
// of ten, on the grid of 20 columns 25 points apart.
void addMixedGraphics(const std::shared_ptr<DLCanvas>& canvas, int count, const MixedStyle& style,
                      bool translucent = true);
struct MixedCanvas {
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};
MixedCanvas mixedCanvas(int count, bool translucent = true);

// A document of `canvases` such canvases of `count` graphics each, all in
// the first desk, named "Canvas 1", "Canvas 2", …, each of the usage given
// (1 a drawing, 2 an image, 3 both).
std::shared_ptr<DLDocument> mixedDocument(int canvases, int count, quint64 usage);

} // namespace benchsupport
