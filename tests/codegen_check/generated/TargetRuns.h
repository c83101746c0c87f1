#pragma once
// Running a code target's output for a batch of canvases and getting back
// what it drew. Each target family implements one runner: it writes the code
// of every canvas exactly as the program writes it (the export's files, or
// the code panel's text for canvas code beside the style class), runs the
// tool the checks already use once for the whole batch (clang over GNUstep
// and the GNUstep run, tree-sitter, mcs, Chromium, rsvg-convert, javac and
// the Java2D run, the vector-drawable conversion), and answers a picture per
// canvas and scale, or why there is none.
//
// The comparison with our renderer (the existing tolerances, warned
// graphics masked out) is the caller's, in GeneratedDocumentCheck.

#include "codegen/DLCodeWarning.h"
#include "model/document/DLCanvas.h"
#include "model/library/DLLibrary.h"
#include "platform/Geometry.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// One canvas to draw at one scale (1 or 2).
struct CanvasJob {
    // Unique within a batch ("s1234-c2-2x"); runners name files after it.
    QString key;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
    double scale = 1;
};

struct TargetPicture {
    QString key;
    // Empty when the target only compiles or parses (C#, Swift) or failed.
    QImage picture;
    // Empty when the code compiled (or parsed) and ran; otherwise the
    // tool's first error with the file it names, kept on disk.
    QString failure;
    // The warnings the program shows for this canvas's code (the code
    // panel's list), as written.
    QStringList warnings;
    // Canvas-space rectangles (points, y up from the canvas's bottom left
    // corner wherever its origin is, as DLGraphic::boundaryInCanvasSpace
    // gives them) of the graphics those warnings name: left out of the
    // comparison.
    std::vector<platform::Rect> warnedAreas;
    // Where the written code lies (kept for a failure's report).
    QString codePath;
};

struct TargetRunner {
    // "objc-osx", "objc-ios", "swift-osx", "swift-ios", "csharp",
    // "javascript", "html", "svg", "android-java", "android-vector",
    // and the style classes' "style-…" variants.
    QString name;
    // Whether the runner answers pictures (false: compile or parse only).
    bool draws = true;
    // Whether its tools are installed here; CI=true makes a missing tool a
    // failure of the check, never a silent skip.
    std::function<bool(QString* missing)> available;
    // Runs a whole batch in `folder` (the runner's own, kept on failure).
    std::function<std::vector<TargetPicture>(const std::vector<CanvasJob>&, const QDir& folder)> run;
    // How far its pictures may be from ours (mean channel difference of
    // 255, share of pixels off by more than 32): the checks' own bounds,
    // `loose` for canvases with text or shadows (other engines' glyphs and
    // blurs). A runner may set the bounds its existing check uses.
    struct Bounds {
        double mean;
        double farShare;
    };
    Bounds strict{1.5, 0.005};
    Bounds loose{2.5, 0.01};
};

// The canvas-space rectangles of what the warnings name, for
// TargetPicture::warnedAreas: a graphic's drawn area (stroke and shadows
// included), every graphic of the canvas that draws a named library item,
// the whole canvas for the canvas itself.
std::vector<platform::Rect> warnedAreasOf(const DLCodeWarnings& warnings, DLCanvas& canvas);

// Every runner the check knows; each family adds its own in its source file
// (GeneratedRuns*.cpp) through a static registration.
std::vector<TargetRunner>& targetRunners();
struct TargetRunnerRegistration {
    explicit TargetRunnerRegistration(TargetRunner runner) { targetRunners().push_back(std::move(runner)); }
};
