#pragma once
// The GNUstep drawing run's side of the checks that run generated
// Objective-C: how a drawing's text is wrapped into a class and a function
// the run's table calls, the arguments its method is called with, the
// drawing methods of the canvases it shows as symbols, and one program of
// every drawing built and run once (RunProgram.h).

#include "CheckFixtures.h"

#include "platform/Bitmap.h"

#include <QString>
#include <QStringList>

#include <vector>

#include <gtest/gtest.h>

namespace gnusteprun {

// The values a drawing method's parameters take: the canvas's bounds for
// its target frame, a frame's own rectangle for that frame, stretching.
struct MethodCall {
    QString receiver;  // "[DLRunUnit3 new]" or "DLRunUnit3"
    QString text;      // the message without its receiver
};

// The message a drawing method is sent with; false when it takes a
// parameter the run cannot give.
bool callOfMethod(const QString& header, const DLCanvas& canvas, const QString& className, bool iOS,
                  MethodCall* call);

struct RunCanvas {
    QString name;  // "everyShape-flipped-Looksmith"
    CheckDocument document;
    QString source;  // the unit wrapped in its class and drawing function
    platform::Bitmap ours;  // our renderer's picture of the canvas
    // For the check's own faulty drawings: what the run must report
    // ("failed …" text) or "differs"; empty for a drawing that must match.
    QString expected;
    long lowestOff = 0;  // for "differs": the pixels that must count
    // iOS Objective-C, compiled in a unit of its own against the iOS
    // prelude and drawn with UIKit's context (origin top left, y down).
    bool iOS = false;
    // Drawn at this many device pixels a point.
    int scale = 1;
    // Compiled with the others, not drawn.
    bool compileOnly = false;
    // Whether the run moves to the canvas's origin before it draws (the
    // checks' own documents put the origin at the corner).
    bool fromOrigin = false;
};

// Our renderer's picture of the whole canvas at the scale.
platform::Bitmap ourPicture(DLCanvas& canvas, double scale = 1);

// The unit's text in a class of its own (deriving from the style class,
// whose name its code sends to), and a function drawing it; false when
// its method takes parameters the run cannot give.
// A method name given picks the method among those of that name only
// (a style class's text holds other canvases' methods too).
bool wrap(RunCanvas& run, const QString& text, int index, const QString& symbolMethods = {},
          const QString& methodName = {});

// The name of the function the run's table calls for the drawing.
QString drawFunction(const RunCanvas& run, size_t index);

// The drawing methods of the canvases the canvas shows as symbols, in a
// category of the style class of their own, declared first, as the
// target's generator writes them.
QString symbolMethodsOf(CheckDocument& d, const CheckSetting& setting, int index,
                        quint64 target = DLDocument::TargetOSXObjectiveC);

// One program of every canvas, built and run once; its output lines.
::testing::AssertionResult buildAndRun(const std::vector<RunCanvas>& runs, const QString& folder, QStringList* lines);

} // namespace gnusteprun
