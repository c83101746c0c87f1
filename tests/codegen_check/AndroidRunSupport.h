#pragma once
// The pieces of the Java2D run of generated Android drawing code that the
// drawing run's own test and the seeded-document runner share: the runner
// program (one JVM draws every canvas on a white bitmap at its scale,
// checks the draw's balance and a second draw's allocations and writes a
// PNG), the drawing method's arguments, the generation's drawables with
// their resource class, the canvas code's class, and the picture read back.

#include "model/document/DLCanvas.h"
#include "platform/Bitmap.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace androidrun {

// One drawing of the run: the Java statement drawing on `canvas` (a
// Canvas of the bitmap, scaled by `scale`; the runner's `context` has the
// display density `scale` while it draws), named "<name>.png" in the folder.
struct Drawing {
    QString name;
    int width = 0;
    int height = 0;
    double scale = 1;
    QString call;
    // Whether the second draw must make no rectangle or matrix either.
    bool keepsGeometry = false;
    // The Runner's fields the call reads (its frame rectangles).
    QString fields;
};

// The runner "dlrun.Runner": each drawing on a white bitmap, checked for
// balance and drawn a second time, which must make no path, no gradient
// shader, no blur mask filter and decode no bitmap (with keepsGeometry no
// rectangle or matrix either); "drawn <name>" or "failed <name>: why" per
// drawing. The drawables of the packages with image files are known first.
QString runnerSource(const std::vector<Drawing>& drawings, const QStringList& resourcePackages);

// The arguments of the canvas's drawing method ("void drawCanvas1(...)"
// for the identifier "canvas1") with the most parameters the run can give: the
// canvas, the runner's context, and for a frame its rectangle where it
// stands on the bitmap (y down from the top); empty when there is none.
QString drawingArguments(const QString& text, const DLCanvas& canvas);

// The frame rectangles of drawing arguments made once, as fields: a draw
// makes none of its own. Each "new RectF(...)" becomes a field named
// "frame<n>", declared in `fields`.
QString hoistedFrames(const QString& arguments, QString& fields);

// The generation's image files under the package's folder (in `data`) and
// the package's resource class naming its drawables, ids unique over the
// run by `index` (in `files`); the package joins `resourcePackages` when
// it has drawables.
void addGeneratedResources(const platform::ValueDictionary& resources, const QString& package, int index,
                           std::vector<std::pair<QString, QString>>& files, std::vector<std::pair<QString, QByteArray>>& data,
                           QStringList& resourcePackages);

// The canvas code as a class "Code" of the package, with the style
// class's global cache copied beside it (the code reads it) and the
// static `run(Canvas)` calling the canvas's drawing method with `arguments`
// (`runResized` with `resizedArguments`); `fields` are the class's static
// fields the arguments read.
QString canvasCodeClass(const QString& package, const QString& styleClass, const QString& code, const DLCanvas& canvas,
                        const QString& arguments, const QString& resizedArguments, const QString& fields);

// The run's picture, shown over white; null when there is none.
platform::Bitmap readPicture(const QString& path);

// The picture shown over white, as a bitmap is shown on a white window:
// what a transfer mode leaves translucent shows the white through.
platform::Bitmap overWhite(const platform::Bitmap& picture);

// The nodes the printer reported as unsupported in the log: no rule
// turned them into text, so the code lacks them.
QStringList unprintedNodes(const QStringList& log);

} // namespace androidrun
