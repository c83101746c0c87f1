#pragma once
// The drawing run's program on GNUstep's AppKit, shared by the checks that
// run generated drawings: what it needs, how it is built from the checks'
// source files with the run's harness, Core Graphics stand-in and UIKit
// shim (run/), and the pictures it writes.

#include "platform/Bitmap.h"

#include <QString>
#include <QList>
#include <QStringList>

#include <utility>

#include <gtest/gtest.h>

namespace runprogram {

// What is missing to build and run the program; empty when nothing is.
QString toolsMissing();

// Builds the program of the source files (each compiled with the run's
// folder and the preludes on the header path; one of them defines the
// harness's table of canvases) into the folder and runs it once there; its
// output lines, one per canvas ("drawn <name>" or "failed <name>: why").
::testing::AssertionResult buildAndRun(const QStringList& sources, const QString& folder, QStringList* lines);

// Runs the program built in the folder again from the canvas of the table
// at `first` on. Whether it ends well or not, the lines it wrote (those of
// the canvases it drew before it stopped) are answered.
::testing::AssertionResult runBuilt(const QString& folder, int first, QStringList* lines);

// Writes each source text to its file name in the folder, then builds and
// runs the program of those files as buildAndRun does.
::testing::AssertionResult writeBuildAndRun(const QList<std::pair<QString, QString>>& namedSources, const QString& folder,
                                            QStringList* lines);

// The picture the program wrote for a canvas, or a null bitmap.
platform::Bitmap readPicture(const QString& path, int width, int height);

// The bitmap as a PNG file, kept beside a failed comparison.
void savePicture(const platform::Bitmap& bitmap, const QString& path);

} // namespace runprogram
