#pragma once
// How many canvases of the program have something selected. Every change
// notice of a graphic asks whether the graphic is selected, which locks its
// canvas and the canvases of its groups; while no canvas has a selection
// (a document being built, an import) the answer is no without looking.
// Every write of a canvas's selection reports whether it was and is empty.

#include <atomic>

class DLSelectionCensus {
public:
    static bool anyCanvasHasASelection() { return s_canvasesWithASelection.load(std::memory_order_acquire) != 0; }
    static void selectionChanged(bool wasEmpty, bool isEmpty)
    {
        if (wasEmpty && !isEmpty)
            s_canvasesWithASelection.fetch_add(1, std::memory_order_acq_rel);
        else if (!wasEmpty && isEmpty)
            s_canvasesWithASelection.fetch_sub(1, std::memory_order_acq_rel);
    }

private:
    static inline std::atomic<long> s_canvasesWithASelection{0};
};
