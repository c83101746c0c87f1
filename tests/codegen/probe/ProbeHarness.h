#pragma once
// Compiles generated C (the probe target's output) with the C compiler the
// build found, against the logging stand-ins of DLProbeStubs.h, runs it and
// reads back the calls it logged.

#include <QList>
#include <QString>
#include <QStringList>

namespace probe {

struct Call {
    QString name;
    QStringList arguments;
};

struct Run {
    bool compiled = false;
    bool ran = false;
    // The compiler's messages, or why the run failed.
    QString diagnostics;
    // The source that was compiled.
    QString source;
    // Every logged line before the final one, in order.
    QList<Call> calls;
    // From the final line: graphics-state depth left, deepest depth, errors.
    int finalDepth = -1;
    int maxDepth = -1;
    int errors = -1;

    // The calls of that name.
    QList<Call> callsNamed(const QString& name) const;
    // The argument of the labelled value line ("number r 3" -> "3"), or a
    // null string; for "string" lines the decoded UTF-8 text.
    QString value(const QString& kind, const QString& label) const;
};

// The C compiler of the build, or empty when none was found.
QString compilerPath();
bool haveCompiler();

// Wraps the body in a function, calls it from main and finishes the log,
// compiles with -std=c11 -Wall -Werror -lm (the parentheses hints off) and
// runs the program.
Run compileAndRun(const QString& body, const QString& name);
// Compiles a whole generated file that defines "static void drawProbe(void)"
// (the probe's main resource), with a main that calls it, and runs it;
// unused variables are allowed there.
Run compileAndRunProgram(const QString& program, const QString& name);
// The same compiled once and run once per scale, which multiplies the size
// of the frames the method declares at the top level (DLProbeScaledFrame).
// A program that does not compile gives one run.
QList<Run> compileAndRunProgramAtFrameScales(const QString& program, const QString& name,
                                             const QList<double>& frameScales);

} // namespace probe
