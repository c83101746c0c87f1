#pragma once
// Between a graphic's autoresizing lock and the context the lock builds: the
// lock names the graphic and the generation it is about to give the context,
// so that the builders can keep what they record, as it reads back, beside
// the context instead of having it decoded from there at every drag's first
// step.

#include <QtGlobal>

class DLGraphic;

struct DLLockedStateRecording {
    const DLGraphic* graphic = nullptr;
    quint64 generation = 0;
};

// The lock whose context is being built on this thread (null outside one).
DLLockedStateRecording*& DLCurrentLockedStateRecording();
