/*
 * Turns C source into a program, compiles it, runs it and parses what it prints into Run values.
 * The three public entry points differ in how they wrap the source, whether unused variables are
 * errors and which arguments they pass; all end in compileAndRunSource, which builds once and then
 * calls runProcess and readLog for each run. A failure before the first run returns a single Run
 * whose diagnostics hold the reason, so the list is never empty and front() has something to
 * return.
 */
#include "ProbeHarness.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace probe {

namespace {

#ifdef DRAWLUME_C_COMPILER
const char* const kCompiler = DRAWLUME_C_COMPILER;
#else
const char* const kCompiler = "";
#endif
#ifdef DRAWLUME_PROBE_INCLUDE
const char* const kInclude = DRAWLUME_PROBE_INCLUDE;
#else
const char* const kInclude = "";
#endif

// True only for a normal exit with code 0. When the program cannot be started, output keeps
// whatever the caller had in it.
bool runProcess(const QString& program, const QStringList& arguments, QByteArray* output)
{
    QProcess process;
    // Compilers report errors on stderr; merging puts them in the one buffer that becomes the
    // diagnostics.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return false;
    // A child that reads its standard input sees the end at once instead of waiting until the
    // timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        *output = "timed out";
        return false;
    }
    *output = process.readAll();
    // The exit code means nothing after a crash, so the exit status is tested as well.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

QList<Call> Run::callsNamed(const QString& name) const
{
    QList<Call> result;
    for (const Call& c : calls)
        if (c.name == name)
            result << c;
    return result;
}

// The first matching line wins. For "string t 4869" the label is "t" and the hex 48 69 decodes to
// "Hi".
QString Run::value(const QString& kind, const QString& label) const
{
    for (const Call& c : calls) {
        if (c.name != kind || c.arguments.value(0) != label)
            continue;
        // readLog splits at every space and keeps empty parts, so joining with one space restores
        // the text exactly.
        const QString text = c.arguments.mid(1).join(QLatin1Char(' '));
        if (kind == QLatin1String("string"))
            return QString::fromUtf8(QByteArray::fromHex(text.toLatin1()));
        return text;
    }
    return QString();
}

QString compilerPath()
{
    return QString::fromUtf8(kCompiler);
}

bool haveCompiler()
{
    const QString path = compilerPath();
    // QFileInfo does not search PATH: a bare command name would be looked up in the working
    // directory.
    return !path.isEmpty() && QFileInfo(path).isExecutable();
}

namespace {

// Reads a program's log into the run.
void readLog(Run& run, const QByteArray& output)
{
    QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // "end 0 3 1" gives final depth 0, deepest depth 3 and 1 error. The line is taken off the list
    // so that it does not become a call.
    if (!lines.isEmpty() && lines.last().startsWith(QLatin1String("end "))) {
        const QStringList end = lines.takeLast().split(QLatin1Char(' '));
        run.finalDepth = end.value(1).toInt();
        run.maxDepth = end.value(2).toInt();
        run.errors = end.value(3).toInt();
    } else {
        // Even an exit code of 0 does not count without the final line, and the depths and errors
        // stay -1.
        run.ran = false;
        run.diagnostics += QStringLiteral("\nno final line");
    }
    for (const QString& line : lines) {
        QStringList parts = line.split(QLatin1Char(' '));
        Call c;
        c.name = parts.takeFirst();
        c.arguments = parts;
        run.calls << c;
    }
}

// Snippets must use what they declare; whole generated files may declare
// what their drawing does not use. The program is compiled once and run
// once per argument (the frame scale; none: one run without).
QList<Run> compileAndRunSource(const QString& program, const QString& name, bool allowUnused,
                               const QStringList& arguments)
{
    Run compiled;
    compiled.source = QStringLiteral("#include \"DLProbeStubs.h\"\n\n") + program
        + QStringLiteral("\nint main(int argc, char** argv)\n{\n"
                         "    if (argc > 1)\n"
                         "        DLProbeFrameScale = strtod(argv[1], NULL);\n"
                         "    drawProbe();\n    DLProbeFinish();\n    return 0;\n}\n");
    // Test batches run in parallel processes and may give their programs
    // the same name: each run compiles in a directory of its own.
    const QString parent = testsupport::outputPath(QStringLiteral("probe"));
    // QTemporaryDir creates only the last directory of its path, so the parent must exist first.
    QDir().mkpath(parent);
    // Deleted with its contents when this function returns, so every run has to happen before
    // that; the source survives in Run::source.
    const QTemporaryDir scratch(parent + QLatin1Char('/') + name + QStringLiteral("-XXXXXX"));
    if (!scratch.isValid()) {
        compiled.diagnostics = QStringLiteral("cannot make a directory in ") + parent;
        return {compiled};
    }
    const QString directory = scratch.path();
    const QString sourcePath = directory + QLatin1Char('/') + name + QStringLiteral(".c");
    const QString programPath = directory + QLatin1Char('/') + name;
    QFile file(sourcePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        compiled.diagnostics = QStringLiteral("cannot write ") + sourcePath;
        return {compiled};
    }
    file.write(compiled.source.toUtf8());
    // Flushes the buffered text to disk before the compiler reads it.
    file.close();

    QByteArray output;
    // With -Werror a single warning fails the build. The maths library follows the source because
    // linkers may resolve symbols in order.
    compiled.compiled = runProcess(compilerPath(),
                              {QStringLiteral("-std=c11"), QStringLiteral("-Wall"), QStringLiteral("-Werror"),
                               // Generated code writes the fewest parentheses that keep the
                               // meaning ("a && b || c", "!a == b") and may divide by an
                               // expression that is zero; random trees compare a value with itself.
                               QStringLiteral("-Wno-parentheses"), QStringLiteral("-Wno-logical-not-parentheses"),
                               QStringLiteral("-Wno-div-by-zero"), QStringLiteral("-Wno-tautological-compare"),
                               allowUnused ? QStringLiteral("-Wno-unused-variable") : QStringLiteral("-Wunused-variable"),
                               QStringLiteral("-I") + QString::fromUtf8(kInclude), sourcePath, QStringLiteral("-o"),
                               programPath, QStringLiteral("-lm")},
                              &output);
    if (!compiled.compiled) {
        compiled.diagnostics = QString::fromUtf8(output);
        return {compiled};
    }
    QList<Run> runs;
    // One null entry stands for "no argument", so the loop still runs the program once.
    const QStringList argumentLists = arguments.isEmpty() ? QStringList{QString()} : arguments;
    for (const QString& argument : argumentLists) {
        Run run = compiled;
        // Without this, a program that failed to start would be credited with the previous run's
        // log.
        output.clear();
        run.ran = runProcess(programPath, argument.isEmpty() ? QStringList() : QStringList{argument}, &output);
        if (!run.ran)
            run.diagnostics = QString::fromUtf8(output);
        // Also read after a failure, which keeps the calls logged before a crash. A timeout ends
        // with the diagnostics "timed out" followed by "no final line".
        readLog(run, output);
        runs << run;
    }
    return runs;
}

} // namespace

Run compileAndRun(const QString& body, const QString& name)
{
    return compileAndRunSource(QStringLiteral("static void drawProbe(void)\n{\n") + body + QStringLiteral("\n}\n"),
                               name, false, {})
        .front();
}

Run compileAndRunProgram(const QString& program, const QString& name)
{
    return compileAndRunSource(program, name, true, {}).front();
}

QList<Run> compileAndRunProgramAtFrameScales(const QString& program, const QString& name,
                                             const QList<double>& frameScales)
{
    QStringList arguments;
    // Seventeen significant digits bring back the same double through strtod: 0.1 is passed as
    // 0.10000000000000001.
    for (const double scale : frameScales)
        arguments << QString::number(scale, 'g', 17);
    return compileAndRunSource(program, name, true, arguments);
}

} // namespace probe
