#pragma once
// The documents the generated-code check runs through every target and
// setting: one small document per visitor feature, built in code, and what
// the generator is asked before it runs (parameters, requests, the resizing
// form), as the drawing code or the style class would ask it.

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/library/DLLibrary.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class DLCodeProcedural;

struct CheckDocument {
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};

struct CheckFixture {
    const char* name;
    // Fills the canvas and the library of a new document.
    std::function<void(CheckDocument&)> build;
    // Called on the generator of a target code before it runs; may be empty.
    std::function<void(DLCodeProcedural&, quint64 target, CheckDocument&)> prepare;
    // Markers the fixture asks for (names without the exclamation marks).
    QStringList markers;
    // Whether the drawing covers every graphic of the canvas (the code of
    // a selection is the code of the selected graphics only).
    bool drawsEverything = false;
    // Whether the code defines global functions (function variables): each
    // variant of the fixture is then compiled on its own.
    bool definesGlobalFunctions = false;
};

const std::vector<CheckFixture>& checkFixtures();
