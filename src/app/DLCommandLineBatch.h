#pragma once
// The command-line batch mode: with the switch "quorvelmint" among the
// program's arguments, one source file is imported into a new document that
// is never shown, the code of its canvas for one target is written to one
// file and the canvas, rendered, to another as PNG:
//
//   drawlume quorvelmint -s drawing.svg -t ios -cd Drawing.m -pd Drawing.png
//
// Options take the argument after them as value ("-t" the target: "osx",
// "ios", "monotouch", "iosswift", "osxswift" or "androidjava", default
// "ios"; "-m" the memory management of Objective-C: "arc" (default) or
// "retainrelease"; "-o" the canvas's origin: "default" or "flipped"; "-s"
// the source, "-cd" the code's and "-pd" the preview's destination, all
// three required, and three different files). Values are compared exactly
// and a later option wins.
//
// Runs on the calling thread, whose event loop runs the import: a
// QCoreApplication must exist, but no display and no window is needed. Log
// lines go through platform::logLine.

#include <QString>
#include <QStringList>

// The switch that turns the batch mode on.
inline const QString kDLCommandLineBatchSwitch = QStringLiteral("quorvelmint");

// Whether the arguments ask for the batch mode.
bool DLCommandLineBatchRequested(const QStringList& arguments);

// Runs the batch mode over the arguments (the program's, its name first).
// Answers the exit status: 0 when the code and the preview were written, 1
// otherwise, also when the switch is absent (then nothing is logged). An
// import that came in with issues (parts left out) still answers 0: each
// issue is logged as "Import issue: <message>", and a last line says that
// the file was imported with issues.
int DLRunCommandLineBatch(const QStringList& arguments);
