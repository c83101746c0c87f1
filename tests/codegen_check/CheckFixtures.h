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

// Small documents the run on GNUstep draws besides the check's fixtures:
// one feature each, in forms GNUstep draws as Core Graphics does.
const std::vector<CheckFixture>& runCheckFixtures();

// The first canvas of the document as the checks use it ("canvas1",
// 240 × 120, flipped or not), filled by the fixture. With `originAtCorner`
// the origin is first put at the corner the axes start from (the lower left,
// or the upper left when flipped), as the origin setting puts it.
CheckDocument checkDocument(const std::shared_ptr<DLDocument>& document, const CheckFixture& fixture, bool flipped,
                            bool originAtCorner = false);

// The fixture's graphics on a downward canvas as the editor makes them: the
// fixtures set anchor and size with the plain setters, which leave a
// graphic's rectangle off its default corner there (so it counts as moved
// within itself: its frames then lay out nothing in code, and a graphic
// follows a frame by its anchor alone). Each rectangular graphic but a
// Bézier is put at its default corner, standing where its numbers place it
// counting down from the top. Nothing on an upward canvas.
void layOutAsMadeOnDownwardCanvas(CheckDocument& d);

// The settings a generator takes.
struct CheckSetting {
    qint64 memoryManagement = 0;
    qint64 iosVersion = 0;
    qint64 osxVersion = 0;
    qint64 swiftVersion = 0;
};

// The generator of a canvas, set up as the style class sets up the
// generator of each of its drawing methods when a style class is named
// (the default name "Looksmith" otherwise); null when the target has none.
std::shared_ptr<DLCodeProcedural> checkGenerator(const std::shared_ptr<DLCanvas>& canvas,
                                                 const std::shared_ptr<DLLibrary>& library, quint64 target,
                                                 const CheckSetting& s, const QString& styleClass,
                                                 bool drawsEverything = false);
