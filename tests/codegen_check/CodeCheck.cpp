#include "CodeCheck.h"

#include "codegen/looksmith/DLCodeIOSMonoTouchLooksmith.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

namespace codecheck {

namespace {

// The folder of this program's sources, found from the fixtures folder the
// build names; the repository root is two levels up.
QString checkSourceDir()
{
    // absoluteFilePath joins the parts without resolving "..", so the result still passes through
    // the fixtures folder, which must exist for the path to open.
    return QDir(QStringLiteral(DRAWLUME_FIXTURES)).absoluteFilePath(QStringLiteral("../codegen_check"));
}

QString repositoryRoot()
{
    return QDir(QStringLiteral(DRAWLUME_FIXTURES)).absoluteFilePath(QStringLiteral("../.."));
}

// GCC's own headers hold the Objective-C runtime headers GNUstep includes.
const QString gccIncludeDir = QStringLiteral("/usr/lib/gcc/x86_64-linux-gnu/12/include");

// A text that ends in a newline gives one more, empty, entry: "a\n" becomes "a" and "". An empty
// text gives one empty line.
QStringList lines(const QString& text) { return text.split(QLatin1Char('\n')); }

QString lineOf(const QString& text, int line)
{
    const QStringList all = lines(text);
    return line >= 1 && line <= all.size() ? all.at(line - 1) : QString();
}

// The input is written to the program's standard input, which is then closed. Jobs whose compiler
// reads files named in the arguments leave it empty.
struct Job {
    QString program;
    QStringList arguments;
    QByteArray input;
};
// The exit code stays -1 for a program that could not start or was ended by a signal, so callers
// need only compare with 0.
struct JobResult {
    int exitCode = -1;
    QByteArray output; // standard output and error together
};

// Runs the jobs as separate processes, a few at a time.
std::vector<JobResult> runJobs(const std::vector<Job>& jobs)
{
    // Bounds the load whatever the machine: one core still gives 2 processes at once, sixteen give
    // 4.
    const int width = std::clamp(QThread::idealThreadCount(), 2, 4);
    // Sized in advance so that a result can be stored at its job's index; callers match results to
    // batches and units by that index alone.
    std::vector<JobResult> results(jobs.size());
    std::vector<std::pair<size_t, std::unique_ptr<QProcess>>> running;
    size_t next = 0;
    const auto finishOldest = [&] {
        // Waits without a time limit for the process started first, even if a later one has ended
        // already. That keeps the loop simple at the price of a slot that may stay taken a little
        // longer.
        auto& [index, process] = running.front();
        process->waitForFinished(-1);
        results[index].output = process->readAll();
        // A process that never started still reports a normal exit and exit code 0, so the start
        // failure is tested too; otherwise a missing compiler would count as a successful compile.
        results[index].exitCode =
            process->exitStatus() == QProcess::NormalExit && process->error() != QProcess::FailedToStart
                ? process->exitCode()
                : -1;
        // Destroys the QProcess and ends the life of what `index` and `process` refer to, so this
        // comes after the output and the exit code are copied.
        running.erase(running.begin());
    };
    // Fills the free slots, then finishes one process, until no job is waiting or running. With
    // three jobs and two slots, jobs 0 and 1 start, 0 is finished, 2 starts, then 1 and 2 are
    // finished. No jobs give an empty result at once.
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && int(running.size()) < width) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start(jobs[next].program, jobs[next].arguments);
            // A process that did not start is still queued below, so that finishOldest records -1
            // for its job.
            if (process->waitForStarted(-1)) {
                process->write(jobs[next].input);
                // Gives the program its end of file once the input is written. Without it clang
                // reading from "-" would wait for more source, and the wait for its end has no
                // time limit.
                process->closeWriteChannel();
            }
            running.emplace_back(next, std::move(process));
            ++next;
        }
        finishOldest();
    }
    return results;
}

// The compile flags GNUstep's own tool names, split at white space. When the tool fails the list
// is empty, and the trouble then shows as a prelude that does not compile.
QStringList gnustepObjectiveCFlags()
{
    QByteArray out;
    if (testsupport::runProgram(QStringLiteral("gnustep-config"), {QStringLiteral("--objc-flags")}, &out) != 0)
        return {};
    QStringList flags = QString::fromLocal8Bit(out).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Dependency files and debug information are of no use to a syntax check.
    flags.removeIf([](const QString& flag) {
        return flag == QLatin1String("-MMD") || flag == QLatin1String("-MP") || flag == QLatin1String("-g");
    });
    return flags;
}

QStringList clangArguments()
{
    // Worked out once, so gnustep-config runs once and the preludes and the units compiled against
    // them get identical flags. Colours and carets are turned off to leave each error as the plain
    // line parseClangOutput looks for.
    static const QStringList arguments = [] {
        QStringList list = {QStringLiteral("-fobjc-runtime=gcc"), QStringLiteral("-I") + gccIncludeDir};
        list += gnustepObjectiveCFlags();
        // What the platform's compilers refuse, and what compiles but hides
        // wrong code (a message to a number, an object of the wrong class,
        // one enumeration's value for another).
        list += {QStringLiteral("-Werror=implicit-function-declaration"), QStringLiteral("-Werror=objc-method-access"),
                 QStringLiteral("-Werror=receiver-expr"), QStringLiteral("-Werror=incompatible-pointer-types"),
                 QStringLiteral("-Werror=int-conversion"), QStringLiteral("-Werror=enum-conversion"),
                 QStringLiteral("-fno-color-diagnostics"), QStringLiteral("-fno-caret-diagnostics")};
        return list;
    }();
    return arguments;
}

// The name serves as a file name as well as a label: the prelude header is read from
// prelude/macOS.h or prelude/iOS.h, so a change here means renaming those files.
QString platformName(Platform platform) { return platform == Platform::MacOS ? QStringLiteral("macOS") : QStringLiteral("iOS"); }

// The precompiled prelude of the platform, made once per process; on failure
// the compiler's message.
struct Prelude {
    // Filled in even when the compile failed, so a caller tests `error` before using it.
    QString pch;
    QString error;
};
// With modules, "@import UIKit;" finds the stand-in headers' module map
// (prelude/include/module.modulemap); the modules are cached in the test
// output folder. The rule engine's code also declares block variables, so
// blocks come with them (GNUstep then includes the blocks runtime's header,
// whose stand-in is in prelude/include). A precompiled prelude is used only with the flags it was
// made with, so these go into both.
QStringList modulesArguments(ObjectiveCModules modules)
{
    if (modules == ObjectiveCModules::Off)
        return {};
    return {QStringLiteral("-fmodules"), QStringLiteral("-fblocks"),
            QStringLiteral("-fmodules-cache-path=") + testsupport::outputPath(QStringLiteral("codegen_check/modules")),
            QStringLiteral("-I") + checkSourceDir() + QStringLiteral("/prelude/include")};
}

// Looks the prelude up by platform and module setting and compiles it at the first request. The
// lock is held during the compile, so a second thread waits for the result instead of writing the
// same .pch file. A failure is remembered as well and is not tried again.
const Prelude& prelude(Platform platform, ObjectiveCModules modules)
{
    static QMutex mutex;
    static QHash<int, Prelude> made;
    QMutexLocker lock(&mutex);
    // Packs the two settings into one number: with values 0 and 1 for the module setting, platform
    // 1 with setting 1 gives 3, which no other pair gives.
    const int key = int(platform) * 2 + int(modules);
    const auto it = made.constFind(key);
    if (it != made.constEnd())
        return it.value();
    Prelude result;
    const QString header = checkSourceDir() + QStringLiteral("/prelude/") + platformName(platform) + QStringLiteral(".h");
    // The two module settings need files of their own, such as macOS.pch and macOS-modules.pch,
    // because a precompiled prelude fits only the flags it was made with.
    result.pch = testsupport::outputPath(QStringLiteral("codegen_check/")) + platformName(platform) +
                 (modules == ObjectiveCModules::On ? QStringLiteral("-modules") : QString()) + QStringLiteral(".pch");
    QStringList arguments = clangArguments() + modulesArguments(modules);
    // The language "objective-c-header" is what makes clang write a precompiled header here
    // instead of compiling a program.
    arguments += {QStringLiteral("-x"), QStringLiteral("objective-c-header"), header, QStringLiteral("-o"), result.pch};
    const JobResult job = runJobs({{QStringLiteral("clang"), arguments, {}}}).front();
    if (job.exitCode != 0)
        result.error = QStringLiteral("the %1 prelude does not compile:\n%2")
                           .arg(platformName(platform), QString::fromLocal8Bit(job.output));
    return made.insert(key, result).value();
}

// Replaces what cannot stand in an identifier: "oval fill-2" becomes "oval_fill_2". Different
// names can end up alike, and a leading digit stays, so the wrappers put a prefix and an index in
// front.
QString identifierOf(const QString& name)
{
    QString out;
    for (QChar c : name)
        out += c.isLetterOrNumber() ? c : QLatin1Char('_');
    return out;
}

// Matches a method that starts at the beginning of a line, such as "- (void)drawCanvas1" or
// "+(void)drawCanvas1". One such line anywhere makes the whole unit count as methods; an indented
// one does not.
const QRegularExpression methodLine(QStringLiteral("^[-+] ?\\("), QRegularExpression::MultilineOption);

// One unit wrapped for the compiler: statements in a function, methods in a
// class of their own (the style class's category for its drawing methods).
QString objectiveCWrapped(const Unit& unit, int index)
{
    // The index keeps the tag unique among units compiled together, even if their names reduce to
    // the same identifier: unit 2 named "oval fill" gets DLCheck2_oval_fill.
    const QString tag = QStringLiteral("DLCheck%1_%2").arg(index).arg(identifierOf(unit.name));
    // Puts the wrapper's own lines under a file name that parseClangOutput knows, so an error in
    // them is charged to this unit but not to a line of its text. The wording must stay the same
    // in both places.
    QString out = QStringLiteral("#line 1 \"wrapper of %1\"\n").arg(unit.name);
    QString close;
    // Drawing code outside a style class calls the default style class's
    // symbol methods.
    if (unit.styleClass.isEmpty() && !unit.styleClassDeclarations.isEmpty())
        out += QStringLiteral("@interface Looksmith (%1Symbols)\n%2\n@end\n")
                   .arg(tag, unit.styleClassDeclarations.join(QLatin1Char('\n')));
    // Methods cannot stand inside a function and statements cannot stand outside one, so the text
    // decides which frame it gets.
    if (methodLine.match(unit.text).hasMatch()) {
        if (unit.styleClass.isEmpty()) {
            out += QStringLiteral("@interface %1 : NSObject\n@end\n@implementation %1\n").arg(tag);
        } else {
            // The tag becomes the category's name, which lets several units of one translation
            // unit extend the same style class without declaring one category twice.
            out += QStringLiteral("@interface %1 (%2)\n%3\n@end\n@implementation %1 (%2)\n")
                       .arg(unit.styleClass, tag, unit.styleClassDeclarations.join(QLatin1Char('\n')));
        }
        close = QStringLiteral("\n@end\n");
    } else {
        // Statements taken from a style class need only its declarations to be visible, so the
        // category is declared and not implemented.
        if (!unit.styleClass.isEmpty())
            out += QStringLiteral("@interface %1 (%2)\n%3\n@end\n")
                       .arg(unit.styleClass, tag, unit.styleClassDeclarations.join(QLatin1Char('\n')));
        out += QStringLiteral("static void %1(void)\n{\n").arg(tag);
        close = QStringLiteral("\n}\n");
    }
    out += QStringLiteral("#line 1 \"%1.m\"\n").arg(unit.name);
    // A marker the fixture expects stands for a value another visitor will
    // write: compiled as an object, so the code around it is still checked.
    QString text = unit.text;
    // The replacement holds no newline, so line numbers still agree with the unit's original text,
    // from which the diagnostics quote. A marker the unit does not list stays in and breaks the
    // compile.
    for (const QString& name : unit.allowedMarkers)
        text.replace(QLatin1Char('!') + name + QLatin1Char('!'), QStringLiteral("((id)0)"));
    out += text;
    out += close;
    return out;
}

// "unit.m:12:5: error: message" lines of clang's output.
Diagnostics parseClangOutput(const QString& output, const QString& batch, const std::vector<const Unit*>& units)
{
    static const QRegularExpression diagnostic(
        QStringLiteral("^(.*):(\\d+):\\d+: (?:fatal )?error: (.*)$"), QRegularExpression::MultilineOption);
    Diagnostics result;
    for (auto it = diagnostic.globalMatch(output); it.hasNext();) {
        const auto match = it.next();
        Diagnostic d;
        d.batch = batch;
        d.message = match.captured(3);
        const QString file = match.captured(1);
        const int line = match.captured(2).toInt();
        // Units are found by name, the one link between clang's output and the unit, so names need
        // to differ among the units passed in. If two share one, the last wins.
        for (const Unit* unit : units) {
            if (file == unit->name + QStringLiteral(".m")) {
                d.unit = unit->name;
                d.line = line;
                d.sourceLine = lineOf(unit->text, line);
            } else if (file == QStringLiteral("wrapper of ") + unit->name) {
                // The number counts wrapper lines here, so the line stays 0 and no source line is
                // quoted.
                d.unit = unit->name;
            }
        }
        // An error in some other file, such as a header, keeps that file's path in place of a unit
        // name.
        if (d.unit.isEmpty())
            d.unit = file;
        result.push_back(d);
    }
    // A failure without a parsed error (the compiler could not run, a crash).
    if (result.empty())
        result.push_back({batch, QString(), 0, QStringLiteral("clang failed:\n") + output, QString()});
    return result;
}

// The source arrives on standard input, which has no file extension, so the language must be
// named. The `modules` value has to be the one `pch` was made with.
Job clangJob(const QString& pch, const QString& source, ObjectiveCModules modules = ObjectiveCModules::Off)
{
    QStringList arguments = clangArguments() + modulesArguments(modules);
    arguments += {QStringLiteral("-fsyntax-only"), QStringLiteral("-x"), QStringLiteral("objective-c"),
                  QStringLiteral("-include-pch"), pch, QStringLiteral("-")};
    return {QStringLiteral("clang"), arguments, source.toUtf8()};
}

} // namespace

// Gives "batch: unit:12: message" with the source line, if known, on a second line. A line of 0
// leaves the number out.
QString Diagnostic::toString() const
{
    QString out = batch.isEmpty() ? QString() : batch + QStringLiteral(": ");
    out += unit;
    if (line > 0)
        out += QStringLiteral(":%1").arg(line);
    out += QStringLiteral(": ") + message;
    if (!sourceLine.isEmpty())
        out += QStringLiteral("\n        | ") + sourceLine.trimmed();
    return out;
}

// One diagnostic after another, each on its own line or two; no diagnostics give an empty string.
QString describe(const Diagnostics& diagnostics)
{
    QStringList out;
    for (const Diagnostic& d : diagnostics)
        out << d.toString();
    return out.join(QLatin1Char('\n'));
}

// An empty answer means the Objective-C checks can run; otherwise it lists what is absent, for a
// message. The gcc folder is fixed, so the runtime headers of another gcc release count as
// missing.
QString objectiveCToolsMissing()
{
    QStringList missing;
    for (const char* program : {"clang", "gnustep-config"})
        if (!testsupport::haveProgram(QString::fromLatin1(program)))
            missing << QString::fromLatin1(program);
    // The gcc Objective-C runtime's headers, and GNUstep's AppKit headers
    // (which bring Foundation's).
    if (!QFileInfo::exists(gccIncludeDir + QStringLiteral("/objc/objc.h")))
        missing << gccIncludeDir + QStringLiteral("/objc (libobjc headers of gcc 12)");
    if (!QFileInfo::exists(QStringLiteral("/usr/include/GNUstep/AppKit/AppKit.h")))
        missing << QStringLiteral("the GNUstep headers (libgnustep-gui-dev)");
    return missing.join(QStringLiteral(", "));
}

// Looks for the packages in the same node_modules folder that checkSwift hands to its script, so a
// copy installed elsewhere does not count.
QString swiftToolsMissing()
{
    QStringList missing;
    if (!testsupport::haveProgram(QStringLiteral("node")))
        missing << QStringLiteral("node");
    for (const char* package : {"tree-sitter", "tree-sitter-swift"})
        if (!QFileInfo::exists(repositoryRoot() + QStringLiteral("/node_modules/") + QString::fromLatin1(package) +
                               QStringLiteral("/package.json")))
            missing << QStringLiteral("the npm package %1 (npm ci --ignore-scripts)").arg(QString::fromLatin1(package));
    return missing.join(QStringLiteral(", "));
}

// Units marked ownTranslationUnit are compiled alone from the start; the others of a batch share
// one source, which costs one compiler run when all is well. Diagnostics come in the order:
// standalone units, units that fail alone, batches whose units clash. The pointers gathered on the
// way refer into `batches`, which must stay unchanged during the call.
Diagnostics checkObjectiveC(Platform platform, const std::vector<Batch>& batches, ObjectiveCModules modules)
{
    const Prelude& made = prelude(platform, modules);
    if (!made.error.isEmpty())
        return {{platformName(platform), QString(), 0, made.error, QString()}};

    std::vector<Job> jobs;
    for (const Batch& batch : batches) {
        QString source;
        // Counts only the units that go into the shared source, which gives each of them its own
        // tag there.
        int index = 0;
        for (const Unit& unit : batch.units)
            if (!unit.ownTranslationUnit)
                source += objectiveCWrapped(unit, index++);
        // A batch without shared units still gets a job, with an empty source, so that results[i]
        // and jobs[i] belong to batches[i] throughout.
        jobs.push_back(clangJob(made.pch, source, modules));
    }
    // Units that stand alone, each compiled by itself.
    std::vector<std::pair<const Batch*, const Unit*>> alone;
    std::vector<Job> aloneJobs;
    for (const Batch& batch : batches)
        for (const Unit& unit : batch.units)
            if (unit.ownTranslationUnit) {
                // `alone` and `aloneJobs` grow together, so entry i of the results below belongs
                // to the unit at entry i here.
                alone.emplace_back(&batch, &unit);
                aloneJobs.push_back(clangJob(made.pch, objectiveCWrapped(unit, 0), modules));
            }
    const std::vector<JobResult> aloneResults = runJobs(aloneJobs);
    const std::vector<JobResult> results = runJobs(jobs);

    // Failing batches again, one unit per translation unit.
    struct Recheck {
        const Batch* batch;
        const Unit* unit;
    };
    std::vector<Recheck> rechecks;
    std::vector<Job> unitJobs;
    Diagnostics diagnostics;
    for (size_t i = 0; i < alone.size(); ++i) {
        if (aloneResults[i].exitCode == 0)
            continue;
        // The unit was compiled by itself, so its output already names the culprit and no second
        // pass is needed.
        const Diagnostics found = parseClangOutput(QString::fromLocal8Bit(aloneResults[i].output),
                                                   alone[i].first->label, {alone[i].second});
        diagnostics.insert(diagnostics.end(), found.begin(), found.end());
    }
    for (size_t i = 0; i < batches.size(); ++i) {
        if (results[i].exitCode == 0)
            continue;
        // The batch's output is set aside for now: an error in one unit can bring further errors
        // in the units after it, while a compile per unit blames each for its own.
        for (const Unit& unit : batches[i].units) {
            if (unit.ownTranslationUnit)
                continue;
            rechecks.push_back({&batches[i], &unit});
            // Index 0 will do for each unit, since nothing else in its translation unit could
            // share the tag.
            unitJobs.push_back(clangJob(made.pch, objectiveCWrapped(unit, 0), modules));
        }
    }
    const std::vector<JobResult> unitResults = runJobs(unitJobs);
    // Keyed by the batch's address rather than its label, so two batches with the same label are
    // kept apart.
    QHash<const Batch*, bool> blamed;
    for (size_t i = 0; i < rechecks.size(); ++i) {
        if (unitResults[i].exitCode == 0)
            continue;
        // One unit failing alone is enough to explain the batch, whose joint output is then not
        // reported as well.
        blamed[rechecks[i].batch] = true;
        const Diagnostics found = parseClangOutput(QString::fromLocal8Bit(unitResults[i].output),
                                                   rechecks[i].batch->label, {rechecks[i].unit});
        diagnostics.insert(diagnostics.end(), found.begin(), found.end());
    }
    // The failing translation units stay in the test output folder, to be
    // compiled again by hand.
    for (size_t i = 0; i < batches.size(); ++i) {
        if (results[i].exitCode == 0)
            continue;
        // Writes the very bytes clang read, wrapper included. If the file cannot be opened nothing
        // is reported, as the check's result does not depend on it.
        QFile file(testsupport::outputPath(QStringLiteral("codegen_check/")) + identifierOf(batches[i].label) +
                   QStringLiteral(".m"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(jobs[i].input);
    }
    // A batch that fails while each of its units passes alone: its units clash.
    for (size_t i = 0; i < batches.size(); ++i) {
        if (results[i].exitCode == 0 || blamed.value(&batches[i]))
            continue;
        // An example is two units that both define the same global function: each compiles alone,
        // but together clang reports a redefinition. The list lets the parser lead that error back
        // to a unit and line.
        std::vector<const Unit*> units;
        for (const Unit& unit : batches[i].units)
            if (!unit.ownTranslationUnit)
                units.push_back(&unit);
        const Diagnostics found =
            parseClangOutput(QString::fromLocal8Bit(results[i].output), batches[i].label, units);
        diagnostics.insert(diagnostics.end(), found.begin(), found.end());
    }
    return diagnostics;
}

// Checks syntax only, with one node process for the units of all batches. As there is a parser and
// no compiler at work, units need no wrapper and cannot disturb one another.
Diagnostics checkSwift(const std::vector<Batch>& batches)
{
    QJsonArray units;
    // Runs in step with the JSON array, so that the index the script prints leads back to the
    // batch and the unit.
    std::vector<std::pair<const Batch*, const Unit*>> order;
    for (const Batch& batch : batches) {
        for (const Unit& unit : batch.units) {
            units.append(QJsonObject{{QStringLiteral("name"), unit.name}, {QStringLiteral("text"), unit.text}});
            order.emplace_back(&batch, &unit);
        }
    }
    const Job job{QStringLiteral("node"),
                  {checkSourceDir() + QStringLiteral("/swift_syntax.js"), repositoryRoot() + QStringLiteral("/node_modules")},
                  QJsonDocument(units).toJson(QJsonDocument::Compact)};
    const JobResult result = runJobs({job}).front();
    const QString output = QString::fromUtf8(result.output);
    // A failing exit means the script itself broke down. Syntax problems in the units are expected
    // as output lines of a run that ends with 0.
    if (result.exitCode != 0)
        return {{QStringLiteral("swift"), QString(), 0, QStringLiteral("the Swift parser failed:\n") + output,
                 QString()}};
    // One JSON line per problem: {"unit": index, "line": n, "message": text}.
    Diagnostics diagnostics;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        // A line that is not JSON, for example a warning from node on standard error, gives an
        // empty object and so -1. It is then reported whole below rather than dropped.
        const int index = o.value(QStringLiteral("unit")).toInt(-1);
        if (index < 0 || size_t(index) >= order.size()) {
            diagnostics.push_back({QStringLiteral("swift"), QString(), 0, line, QString()});
            continue;
        }
        const auto& [batch, unit] = order[size_t(index)];
        // A problem without a line number gives 0, for which lineOf answers an empty string.
        const int at = o.value(QStringLiteral("line")).toInt();
        diagnostics.push_back(
            {batch->label, unit->name, at, o.value(QStringLiteral("message")).toString(), lineOf(unit->text, at)});
    }
    return diagnostics;
}

namespace {

// The folder of this process's C# files: the stand-ins' assembly and the
// programs that must sit beside it for Mono to find it. CTest runs each suite
// in a process of its own, several at once, and two processes sharing one
// assembly file would rewrite it while the other's Mono loads it; so each
// takes the folder of the first suite that asks for it.
const QString& csharpDirectory()
{
    // Fixed at the first call for the life of the process, because the assembly and the programs
    // that load it must stay in one folder.
    static const QString directory = [] {
        // Null when no test suite is running. A parameterised suite has a slash in its name, which
        // identifierOf turns into an underscore: "All/Draws" becomes the single folder All_Draws.
        const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        const QString name = suite ? QString::fromUtf8(suite->name()) : QStringLiteral("unnamed");
        return testsupport::outputPath(QStringLiteral("codegen_check/csharp/") + identifierOf(name) +
                                       QLatin1Char('/'));
    }();
    return directory;
}

// The C# stand-in assembly, built once per process; on failure the
// compiler's message.
struct CSharpPrelude {
    // Set before the compile, so it holds a path even when there is no assembly; `error` tells the
    // two cases apart.
    QString assembly;
    QString error;
};
const CSharpPrelude& csharpPrelude()
{
    static QMutex mutex;
    static std::unique_ptr<CSharpPrelude> made;
    QMutexLocker lock(&mutex);
    // A failed build is kept like a good one, so later checks report the same message without
    // running mcs again.
    if (made)
        return *made;
    made = std::make_unique<CSharpPrelude>();
    made->assembly = csharpDirectory() + QStringLiteral("CSharpIOS.dll");
    const JobResult job = runJobs({{QStringLiteral("mcs"),
                                    {QStringLiteral("-target:library"), QStringLiteral("-nowarn:169,414,649"),
                                     QStringLiteral("-out:") + made->assembly,
                                     checkSourceDir() + QStringLiteral("/prelude/CSharpIOS.cs")},
                                    {}}})
                              .front();
    if (job.exitCode != 0)
        made->error = QStringLiteral("the C# prelude does not compile:\n") + QString::fromLocal8Bit(job.output);
    return *made;
}

// The members of the style class that drawing methods call (the resizing
// enumeration and function, the colour blending), as the style class writes
// them.
QString csharpStyleClassMembers()
{
    // Generated once and reused, as it does not depend on the unit: csharpWrapped pastes the same
    // text into the class it opens for each.
    static const QString text = [] {
        const auto helpers = DLCodeIOSMonoTouchLooksmith::looksmithCodeWithIdentifier(
            QStringLiteral("Looksmith"), QString(), QString(), QString(), {}, nullptr, 100);
        return helpers->resizingInfrastructureCode() + QLatin1Char('\n') + helpers->colorBlendCategoryCode();
    }();
    return text;
}

// Matches lines such as "public static void DrawCanvas1(" at any indentation. The return type must
// be a single word of letters; a unit without such a line is treated as statements.
const QRegularExpression csharpMethodLine(QStringLiteral("^\\s*(public static|private) [A-Za-z]+ [A-Za-z_][A-Za-z0-9_]*\\("),
                                          QRegularExpression::MultilineOption);

// The style class's members for shared items, made so that a run can use
// them ("public static UIColor Fill;" is given a colour).
QString csharpRunnableMember(const QString& declaration)
{
    // Accepts exactly one field without a value. "public static UIColor Fill;" becomes "public
    // static UIColor Fill = new UIColor();", while a field that has a value already, or a method,
    // is returned unchanged.
    static const QRegularExpression member(QStringLiteral("^public static ([A-Za-z]+) ([A-Za-z_][A-Za-z0-9_]*);$"));
    const auto match = member.match(declaration);
    if (!match.hasMatch())
        return declaration;
    // The type decides how the value is made. GetUninitializedObject allocates the gradient
    // without calling a constructor, whereas the other types are created with one that takes no
    // arguments.
    const QString type = match.captured(1);
    // A gradient has no constructor without colours: an empty one stands in.
    const QString value = type == QLatin1String("CGGradient")
        ? QStringLiteral("(CGGradient)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(CGGradient))")
        : QStringLiteral("new %1()").arg(type);
    return QStringLiteral("public static %1 %2 = %3;").arg(type, match.captured(2), value);
}

// Builds one namespace per unit, so that units of a batch can each define the same style class.
// With `runnable` the shared members are given values, since code that only has to compile can
// leave them null but code that runs cannot.
QString csharpWrapped(const Unit& unit, int index, bool runnable = false)
{
    const QString styleClass = unit.styleClass.isEmpty() ? QStringLiteral("Looksmith") : unit.styleClass;
    QString out = QStringLiteral("namespace DLCheck%1_%2\n{\n").arg(index).arg(identifierOf(unit.name));
    // The using lines stand inside the namespace because C# wants file-level ones before any
    // declaration; at file level the second unit of a joined source would break that rule.
    out += QStringLiteral("using System;\nusing CoreGraphics;\nusing Foundation;\nusing UIKit;\n");
    out += QStringLiteral("#line 1 \"wrapper of %1\"\n").arg(unit.name);
    out += QStringLiteral("public partial class %1\n{\n").arg(styleClass);
    // Each unit gets its own copy; the copies do not collide, as each lies in another namespace.
    out += csharpStyleClassMembers();
    for (const QString& declaration : unit.styleClassDeclarations)
        out += (runnable ? csharpRunnableMember(declaration) : declaration) + QLatin1Char('\n');
    // A canvas's own code runs outside the style class: what it takes from
    // the class it must name through the class.
    if (unit.styleClass.isEmpty())
        out += QStringLiteral("}\npublic class DLCheckCanvasCode\n{\n");
    // Statements need a method around them, methods must stand directly in the class. The same
    // answer decides below whether an extra brace is closed.
    const bool method = csharpMethodLine.match(unit.text).hasMatch();
    if (!method)
        out += QStringLiteral("static void DLCheckUnit()\n{\n");
    out += QStringLiteral("#line 1 \"%1.cs\"\n").arg(unit.name);
    QString text = unit.text;
    // A marker the fixture expects stands for a value another visitor will
    // write: compiled as null, so the code around it is checked.
    for (const QString& name : unit.allowedMarkers)
        text.replace(QLatin1Char('!') + name + QLatin1Char('!'), QStringLiteral("null"));
    out += text;
    // Ends the unit's numbering, so an error at the closing braces, such as one for a brace the
    // unit leaves open, is not given a line beyond its text. parseMcsOutput recognises the name by
    // its ending "of" and the unit name.
    out += QStringLiteral("\n#line 1 \"wrapper end of %1\"\n").arg(unit.name);
    if (!method)
        out += QStringLiteral("}\n");
    // Closes the class and the namespace. It fits both cases, because the branch for canvas code
    // closed the style class before opening its own.
    out += QStringLiteral("}\n}\n");
    return out;
}

// "unit.cs(12,5): error CS0103: message" lines of the Mono compiler.
Diagnostics parseMcsOutput(const QString& output, const QString& batch, const std::vector<const Unit*>& units)
{
    static const QRegularExpression diagnostic(QStringLiteral("^(.*)\\((\\d+),\\d+\\): error (CS\\d+: .*)$"),
                                               QRegularExpression::MultilineOption);
    Diagnostics result;
    for (auto it = diagnostic.globalMatch(output); it.hasNext();) {
        const auto match = it.next();
        Diagnostic d;
        d.batch = batch;
        d.message = match.captured(3);
        const QString file = match.captured(1);
        const int line = match.captured(2).toInt();
        for (const Unit* unit : units) {
            // The compiler names a #line file from the source's folder.
            if (file == unit->name + QStringLiteral(".cs") || file.endsWith(QLatin1Char('/') + unit->name + QStringLiteral(".cs"))) {
                d.unit = unit->name;
                d.line = line;
                d.sourceLine = lineOf(unit->text, line);
            } else if (file.endsWith(QStringLiteral("of ") + unit->name)) {
                // Covers both wrapper names, the one before and the one after the unit's text. The
                // line stays 0 because it does not belong to the unit.
                d.unit = unit->name;
            }
        }
        if (d.unit.isEmpty())
            d.unit = file;
        result.push_back(d);
    }
    // Reached when mcs could not run or printed an error without a place. An empty list would read
    // as success, so the whole output becomes the message.
    if (result.empty())
        result.push_back({batch, QString(), 0, QStringLiteral("mcs failed:\n") + output, QString()});
    return result;
}

// A compilation of the source, written to the test output folder (where a
// failing one stays to be compiled again by hand).
Job mcsJob(const QString& assembly, const QString& source, const QString& name)
{
    // Both the source and the library take their names from `name`, so jobs of one runJobs call
    // need different names or they would overwrite each other's files.
    const QString base = csharpDirectory() + identifierOf(name);
    QFile file(base + QStringLiteral(".cs"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(source.toUtf8());
    return {QStringLiteral("mcs"),
            {QStringLiteral("-target:library"), QStringLiteral("-r:") + assembly,
             QStringLiteral("-out:") + base + QStringLiteral(".dll"), base + QStringLiteral(".cs")},
            {}};
}

} // namespace

QString csharpToolsMissing()
{
    // Empty when the compiler is there, otherwise the program with the package to install.
    return testsupport::haveProgram(QStringLiteral("mcs")) ? QString() : QStringLiteral("mcs (mono-mcs)");
}

// Compiles by batch and then by unit like checkObjectiveC, but without regard to
// ownTranslationUnit: the namespaces already keep the units apart, so all of a batch go into one
// source.
Diagnostics checkCSharp(const std::vector<Batch>& batches)
{
    const CSharpPrelude& made = csharpPrelude();
    if (!made.error.isEmpty())
        return {{QStringLiteral("C#"), QString(), 0, made.error, QString()}};
    std::vector<Job> jobs;
    for (size_t b = 0; b < batches.size(); ++b) {
        QString source;
        int index = 0;
        // The running index makes each unit's namespace different, even for units with the same
        // name.
        for (const Unit& unit : batches[b].units)
            source += csharpWrapped(unit, index++);
        jobs.push_back(mcsJob(made.assembly, source, QStringLiteral("csharp ") + batches[b].label));
    }
    const std::vector<JobResult> results = runJobs(jobs);
    struct Recheck {
        const Batch* batch;
        const Unit* unit;
    };
    std::vector<Recheck> rechecks;
    std::vector<Job> unitJobs;
    for (size_t b = 0; b < batches.size(); ++b) {
        if (results[b].exitCode == 0)
            continue;
        for (const Unit& unit : batches[b].units) {
            // Added before the job is named, so the files count from 1: "csharp unit 1", "csharp
            // unit 2". The number keeps them distinct whatever the units are called.
            rechecks.push_back({&batches[b], &unit});
            unitJobs.push_back(mcsJob(made.assembly, csharpWrapped(unit, 0),
                                      QStringLiteral("csharp unit %1").arg(rechecks.size())));
        }
    }
    const std::vector<JobResult> unitResults = runJobs(unitJobs);
    Diagnostics diagnostics;
    QHash<const Batch*, bool> blamed;
    for (size_t i = 0; i < rechecks.size(); ++i) {
        if (unitResults[i].exitCode == 0)
            continue;
        blamed[rechecks[i].batch] = true;
        const Diagnostics found = parseMcsOutput(QString::fromLocal8Bit(unitResults[i].output),
                                                 rechecks[i].batch->label, {rechecks[i].unit});
        diagnostics.insert(diagnostics.end(), found.begin(), found.end());
    }
    // A batch that fails while each of its units passes alone: its units clash.
    for (size_t b = 0; b < batches.size(); ++b) {
        if (results[b].exitCode == 0 || blamed.value(&batches[b]))
            continue;
        std::vector<const Unit*> units;
        for (const Unit& unit : batches[b].units)
            units.push_back(&unit);
        // The batch's source holds all its units, so all are offered to the parser for the match.
        const Diagnostics found = parseMcsOutput(QString::fromLocal8Bit(results[b].output), batches[b].label, units);
        diagnostics.insert(diagnostics.end(), found.begin(), found.end());
    }
    return diagnostics;
}

// ---- Java ---------------------------------------------------------------------

namespace {

// The folder of this process's Java files (see csharpDirectory for why one
// per suite).
const QString& javaDirectory()
{
    static const QString directory = [] {
        const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        const QString name = suite ? QString::fromUtf8(suite->name()) : QStringLiteral("unnamed");
        return testsupport::outputPath(QStringLiteral("codegen_check/java/") + identifierOf(name) + QLatin1Char('/'));
    }();
    return directory;
}

// The compiler's own virtual machine with its quick compiler only and the
// single-threaded collector: a compile here lasts a second or two, in which
// the default optimising compiler and parallel collector spent more than
// half of javac's processor time for the same class files.
QStringList javacVirtualMachineOptions()
{
    return {QStringLiteral("-J-Xshare:auto"), QStringLiteral("-J-XX:TieredStopAtLevel=1"),
            QStringLiteral("-J-XX:+UseSerialGC")};
}

// The compiled stand-ins of the Android classes; on failure the compiler's
// message. The generated-code check runs each suite in a process of its own,
// a dozen of them with Java, and the stand-ins' compile is the same for all:
// made once per set of stand-in sources and compiler, it is kept in a folder
// named after them, which appears whole (renamed into place) or not at all,
// and which the other processes then use.
struct JavaStubs {
    // Either the folder shared by the processes or this process's own, depending on who finished
    // first; callers need not know which.
    QString classes;
    QString error;
};
// Looks for a finished shared folder and otherwise compiles into a private one and renames it. The
// answer, good or bad, is kept for the process, and the lock makes other threads wait for it.
const JavaStubs& javaStubs()
{
    static QMutex mutex;
    static std::unique_ptr<JavaStubs> made;
    QMutexLocker lock(&mutex);
    if (made)
        return *made;
    made = std::make_unique<JavaStubs>();
    QStringList arguments = javacVirtualMachineOptions()
                            + QStringList{QStringLiteral("-encoding"), QStringLiteral("UTF-8"), QStringLiteral("-nowarn")};
    QDirIterator it(checkSourceDir() + QStringLiteral("/android"), {QStringLiteral("*.java")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList sources;
    while (it.hasNext())
        sources << it.next();
    // The order in which a directory is listed is not fixed, and the hash below depends on the
    // order. Sorting gives the same name in each process.
    sources.sort();
    QCryptographicHash identity(QCryptographicHash::Sha256);
    // The options belong to the identity, so changing a flag leads to a new folder instead of
    // reusing classes made with the old one.
    identity.addData(arguments.join(u'\n').toUtf8());
    const QFileInfo javac(QStandardPaths::findExecutable(QStringLiteral("javac")));
    // The canonical path follows symbolic links, so pointing `javac` at another JDK changes the
    // identity; the modification time covers a compiler replaced at the same path.
    identity.addData(javac.canonicalFilePath().toUtf8());
    identity.addData(QByteArray::number(javac.lastModified().toMSecsSinceEpoch()));
    for (const QString& source : sources) {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) {
            made->error = QStringLiteral("the Android stand-in %1 cannot be read").arg(source);
            return *made;
        }
        identity.addData(source.toUtf8());
        // The size goes in before the contents and marks where the file ends, so that text moved
        // from the end of one file to the next does not leave the hashed bytes the same.
        identity.addData(QByteArray::number(file.size()));
        identity.addData(file.readAll());
    }
    const QString shared = testsupport::outputPath(QStringLiteral("codegen_check/java/android-stand-ins-")
                                                   + QString::fromLatin1(identity.result().toHex().left(20)));
    // Being there is proof enough of being complete, as the folder gets this name only by a rename
    // after a successful compile.
    if (QFileInfo(shared).isDir()) {
        made->classes = shared;
        return *made;
    }
    made->classes = javaDirectory() + QStringLiteral("stubs");
    QDir(made->classes).removeRecursively();
    QDir().mkpath(made->classes);
    arguments << QStringLiteral("-d") << made->classes;
    const JobResult job = runJobs({{QStringLiteral("javac"), arguments + sources, {}}}).front();
    // Finding no source counts as a failure too, whatever javac answers, since the units would
    // then be compiled against nothing.
    if (sources.isEmpty() || job.exitCode != 0) {
        made->error = QStringLiteral("the Android stand-ins do not compile:\n") + QString::fromLocal8Bit(job.output);
        return *made;
    }
    // Another process may have put its own in place meanwhile: then this
    // process keeps the ones it made.
    if (QDir().rename(made->classes, shared))
        made->classes = shared;
    return *made;
}

// One unit as a source file: where it goes, its text, and how many lines of
// wrapper stand before the unit's first line.
struct JavaSource {
    // Also the key by which parseJavacOutput finds the source again, as javac prints the path it
    // was given.
    QString path;
    QString text;
    // Subtracted from javac's line to get the unit's line; 0 for a text written without a wrapper.
    int offset = 0;
    // Null for the files of a program, which come from no unit; such sources must not reach
    // parseJavacOutput, which reads the unit's name and text.
    const Unit* unit = nullptr;
};

// Gives the unit a folder and, when it is wrapped, a package of its own, so that one javac run can
// take a whole batch. A complete file is written as it is apart from its markers; members get a
// class around them, statements a class and a method.
JavaSource javaSource(const Unit& unit, int index, const QString& folder)
{
    // Java wants a public type in a file of the same name, so the name is read from the text:
    // "public final class Oval" leads to Oval.java. Without a public type the file name is free
    // and DLCheckUnit serves.
    static const QRegularExpression publicType(
        QStringLiteral("^public\\s+(?:(?:abstract|final|strictfp)\\s+)*(?:class|enum|interface|record)\\s+([A-Za-z_$][A-Za-z0-9_$]*)"),
        QRegularExpression::MultilineOption);
    QString text = unit.text;
    // A marker the fixture expects stands for a value another module will
    // write: compiled as null, so the code around it is checked.
    for (const QString& name : unit.allowedMarkers)
        text.replace(QLatin1Char('!') + name + QLatin1Char('!'), QStringLiteral("null"));
    JavaSource source;
    source.unit = &unit;
    const QString unitFolder = folder + QStringLiteral("u%1/").arg(index);
    if (unit.javaForm == JavaForm::File) {
        const auto match = publicType.match(text);
        source.path = unitFolder + (match.hasMatch() ? match.captured(1) : QStringLiteral("DLCheckUnit")) + QStringLiteral(".java");
        source.text = text;
        return source;
    }
    QString out = QStringLiteral("package dlcheck.u%1;\n").arg(index);
    out += QStringLiteral("import android.content.*;\nimport android.graphics.*;\nimport android.text.*;\n");
    for (const QString& import : unit.javaImports)
        out += QStringLiteral("import %1;\n").arg(import);
    out += QStringLiteral("class DLCheckUnit {\n");
    // The throws clause lets the statements call methods that declare checked exceptions, which
    // would otherwise be errors of the wrapper and not of the generated code.
    if (unit.javaForm == JavaForm::Statements)
        out += QStringLiteral("void dlCheckUnit() throws Exception {\n");
    source.offset = int(out.count(QLatin1Char('\n')));
    out += text;
    // Keeps the closing brace on a line of its own; after a last line that ends in a // comment it
    // would otherwise be swallowed.
    if (!text.endsWith(QLatin1Char('\n')))
        out += QLatin1Char('\n');
    if (unit.javaForm == JavaForm::Statements)
        out += QStringLiteral("}\n");
    out += QStringLiteral("}\n");
    source.path = unitFolder + QStringLiteral("DLCheckUnit.java");
    source.text = out;
    return source;
}

// Writes the sources (the folder emptied first, so that a failing run can
// be repeated by hand) and answers the javac job over them.
Job javacJob(const QString& folder, const std::vector<JavaSource>& sources)
{
    // Deletes whatever the folder holds as soon as the job is made, not when it runs, so each job
    // needs its own folder and anything else for that folder must be written later.
    QDir(folder).removeRecursively();
    QStringList arguments = javacVirtualMachineOptions()
                            + QStringList{QStringLiteral("-d"), folder + QStringLiteral("classes"), QStringLiteral("-cp"),
                                          javaStubs().classes, QStringLiteral("-encoding"), QStringLiteral("UTF-8"),
                                          QStringLiteral("-nowarn"), QStringLiteral("-Xmaxerrs"), QStringLiteral("10000")};
    for (const JavaSource& source : sources) {
        QDir().mkpath(QFileInfo(source.path).absolutePath());
        QFile file(source.path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(source.text.toUtf8());
        arguments << source.path;
    }
    return {QStringLiteral("javac"), arguments, {}};
}

// "/path/File.java:12: error: message" lines of javac.
Diagnostics parseJavacOutput(const QString& output, const QString& batch, const std::vector<JavaSource>& sources)
{
    // javac gives a line but no column. The message is the rest of that line; the source excerpt
    // printed below it does not match and is passed over.
    static const QRegularExpression diagnostic(QStringLiteral("^(.*\\.java):(\\d+): error: (.*)$"),
                                               QRegularExpression::MultilineOption);
    Diagnostics result;
    for (auto it = diagnostic.globalMatch(output); it.hasNext();) {
        const auto match = it.next();
        Diagnostic d;
        d.batch = batch;
        d.message = match.captured(3);
        const QString file = match.captured(1);
        const int line = match.captured(2).toInt();
        // Stays if no source has this path, so an error elsewhere still names its file.
        d.unit = file;
        for (const JavaSource& source : sources) {
            if (source.path != file)
                continue;
            d.unit = source.unit->name;
            const int unitLine = line - source.offset;
            if (unitLine >= 1 && unitLine <= int(lines(source.unit->text).size())) {
                d.line = unitLine;
                d.sourceLine = lineOf(source.unit->text, unitLine);
            } else {
                d.message = QStringLiteral("(in the wrapper) ") + d.message;
            }
        }
        result.push_back(d);
    }
    if (result.empty())
        result.push_back({batch, QString(), 0, QStringLiteral("javac failed:\n") + output, QString()});
    return result;
}

} // namespace

QString javaToolsMissing()
{
    return testsupport::haveProgram(QStringLiteral("javac")) ? QString() : QStringLiteral("javac (openjdk-17-jdk-headless)");
}

// Follows the same two passes as checkCSharp. The JavaSource values are kept beside the jobs
// because the parser needs the paths and offsets of exactly the run whose output it reads.
Diagnostics checkJava(const std::vector<Batch>& batches)
{
    const JavaStubs& stubs = javaStubs();
    if (!stubs.error.isEmpty())
        return {{QStringLiteral("Java"), QString(), 0, stubs.error, QString()}};
    std::vector<std::vector<JavaSource>> batchSources(batches.size());
    std::vector<Job> jobs;
    for (size_t b = 0; b < batches.size(); ++b) {
        // The word "batch" keeps these folders apart from the "unit1" folders of the second pass
        // and the "program_" folders of runJavaFiles, which lie beside them.
        const QString folder = javaDirectory() + identifierOf(QStringLiteral("batch ") + batches[b].label) + QLatin1Char('/');
        int index = 0;
        for (const Unit& unit : batches[b].units)
            batchSources[b].push_back(javaSource(unit, index++, folder + QStringLiteral("src/")));
        jobs.push_back(javacJob(folder, batchSources[b]));
    }
    const std::vector<JobResult> results = runJobs(jobs);
    struct Recheck {
        const Batch* batch;
        // Held by value, as it is made anew for the second pass: there the unit has index 0 and
        // another folder, so its path differs from the one in the batch.
        JavaSource source;
    };
    std::vector<Recheck> rechecks;
    std::vector<Job> unitJobs;
    for (size_t b = 0; b < batches.size(); ++b) {
        if (results[b].exitCode == 0)
            continue;
        for (const Unit& unit : batches[b].units) {
            // Taken before the entry is added, hence the 1: the first unit compiled again goes to
            // unit1.
            const QString folder = javaDirectory() + QStringLiteral("unit%1/").arg(rechecks.size() + 1);
            rechecks.push_back({&batches[b], javaSource(unit, 0, folder + QStringLiteral("src/"))});
            unitJobs.push_back(javacJob(folder, {rechecks.back().source}));
        }
    }
    const std::vector<JobResult> unitResults = runJobs(unitJobs);
    Diagnostics diagnostics;
    QHash<const Batch*, bool> blamed;
    for (size_t i = 0; i < rechecks.size(); ++i) {
        if (unitResults[i].exitCode == 0)
            continue;
        blamed[rechecks[i].batch] = true;
        const Diagnostics found =
            parseJavacOutput(QString::fromLocal8Bit(unitResults[i].output), rechecks[i].batch->label, {rechecks[i].source});
        diagnostics.insert(diagnostics.end(), found.begin(), found.end());
    }
    // A batch that fails while each of its units passes alone: its units clash.
    for (size_t b = 0; b < batches.size(); ++b) {
        if (results[b].exitCode == 0 || blamed.value(&batches[b]))
            continue;
        // Uses the sources of the joint run, whose paths are the ones in this output.
        const Diagnostics found = parseJavacOutput(QString::fromLocal8Bit(results[b].output), batches[b].label, batchSources[b]);
        diagnostics.insert(diagnostics.end(), found.begin(), found.end());
    }
    return diagnostics;
}

// Names one missing tool at a time, the compiler first, since a program has to be compiled before
// it can run.
QString javaRunToolsMissing()
{
    if (const QString missing = javaToolsMissing(); !missing.isEmpty())
        return missing;
    return testsupport::haveProgram(QStringLiteral("java")) ? QString() : QStringLiteral("java (openjdk-17-jdk-headless)");
}

// For a program in a single file: its public class gives both the file name and the class to
// start. A source without one is refused before anything is written.
QString runJavaProgram(const QString& name, const QString& source, QStringList* outputLines)
{
    static const QRegularExpression publicClass(QStringLiteral("^public\\s+(?:final\\s+)?class\\s+([A-Za-z_$][A-Za-z0-9_$]*)"),
                                                QRegularExpression::MultilineOption);
    const auto match = publicClass.match(source);
    if (!match.hasMatch())
        return QStringLiteral("the program has no public class");
    const QString mainClass = match.captured(1);
    return runJavaFiles(name, {{mainClass + QStringLiteral(".java"), source}}, mainClass, outputLines);
}

// Answers an empty string on success and otherwise a message saying which step failed.
// `outputLines` and `folderOut` may be null. The folder is handed out once the compile succeeds,
// even if the program then fails; the lines only after a run that ends with 0.
QString runJavaFiles(const QString& name, const std::vector<std::pair<QString, QString>>& files, const QString& mainClass,
                     QStringList* outputLines, QString* folderOut, const std::vector<std::pair<QString, QByteArray>>& dataFiles)
{
    const JavaStubs& stubs = javaStubs();
    if (!stubs.error.isEmpty())
        return stubs.error;
    const QString folder = javaDirectory() + identifierOf(QStringLiteral("program ") + name) + QLatin1Char('/');
    std::vector<JavaSource> sources;
    for (const auto& [path, text] : files) {
        JavaSource file;
        file.path = folder + QStringLiteral("src/") + path;
        file.text = text;
        sources.push_back(file);
    }
    // The unit pointers of these sources are null, so the compiler's output is passed on as text
    // and not parsed.
    const JobResult compiled = runJobs({javacJob(folder, sources)}).front();
    if (compiled.exitCode != 0)
        return QStringLiteral("the program does not compile:\n") + QString::fromLocal8Bit(compiled.output);
    if (folderOut)
        *folderOut = folder;
    // Written after the compile because making the javac job empties the folder. A short write
    // counts as a failure, so the program never starts with part of its data.
    for (const auto& [path, bytes] : dataFiles) {
        QFile file(folder + path);
        if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            return QStringLiteral("cannot write ") + file.fileName();
    }
    // One virtual machine for the whole program; the stand-ins are on the
    // class path for programs that draw, headless.
    const QString classPath = folder + QStringLiteral("classes") + QLatin1Char(':') + stubs.classes;
    // The last argument reaches the program's main method as its first, which is how it finds the
    // data files written under that folder.
    const JobResult ran = runJobs({{QStringLiteral("java"),
                                    {QStringLiteral("-Xshare:auto"), QStringLiteral("-XX:TieredStopAtLevel=1"),
                                     QStringLiteral("-Djava.awt.headless=true"), QStringLiteral("-cp"), classPath, mainClass,
                                     folder},
                                    {}}})
                              .front();
    if (ran.exitCode != 0)
        return QStringLiteral("the program fails (exit %1):\n%2").arg(ran.exitCode).arg(QString::fromLocal8Bit(ran.output));
    // Standard error is mixed into these lines, and empty lines are dropped, so a caller cannot
    // count on blank output.
    if (outputLines)
        *outputLines = QString::fromLocal8Bit(ran.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return QString();
}

QString csharpRunToolsMissing()
{
    if (const QString missing = csharpToolsMissing(); !missing.isEmpty())
        return missing;
    return testsupport::haveProgram(QStringLiteral("mono")) ? QString() : QStringLiteral("mono (mono-runtime)");
}

// Compiles the source to a program and runs it under Mono, with the same answers as runJavaFiles:
// empty on success, otherwise the step that failed and its output. The name decides the file
// names, so reusing one replaces the earlier program.
QString runCSharpProgram(const QString& name, const QString& source, QStringList* outputLines)
{
    const CSharpPrelude& made = csharpPrelude();
    if (!made.error.isEmpty())
        return made.error;
    const QString base = csharpDirectory() + identifierOf(name);
    QFile file(base + QStringLiteral(".cs"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write ") + file.fileName();
    file.write(source.toUtf8());
    // Flushes the text to disk before mcs, a separate process, opens the file.
    file.close();
    const JobResult compiled =
        runJobs({{QStringLiteral("mcs"),
                  {QStringLiteral("-target:exe"), QStringLiteral("-nowarn:219"), QStringLiteral("-r:") + made.assembly,
                   QStringLiteral("-out:") + base + QStringLiteral(".exe"), base + QStringLiteral(".cs")},
                  {}}})
            .front();
    if (compiled.exitCode != 0)
        return QStringLiteral("the program does not compile:\n") + QString::fromLocal8Bit(compiled.output);
    const JobResult ran = runJobs({{QStringLiteral("mono"), {base + QStringLiteral(".exe")}, {}}}).front();
    if (ran.exitCode != 0)
        return QStringLiteral("the program fails (exit %1):\n%2").arg(ran.exitCode).arg(QString::fromLocal8Bit(ran.output));
    if (outputLines)
        *outputLines = QString::fromLocal8Bit(ran.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return QString();
}

// Joins the units of each batch with a common runner into one program, runs it and reads its
// tab-separated output. "FAULT" lines become diagnostics for a unit, and a "RUNS" line tells how
// many runs there were. A program that does not compile is reported with the compiler's full text,
// without a second pass by unit.
Diagnostics runCSharp(const std::vector<Batch>& batches)
{
    const CSharpPrelude& made = csharpPrelude();
    if (!made.error.isEmpty())
        return {{QStringLiteral("C#"), QString(), 0, made.error, QString()}};
    QString runner;
    {
        QFile file(checkSourceDir() + QStringLiteral("/prelude/CSharpRunner.cs"));
        if (!file.open(QIODevice::ReadOnly))
            return {{QStringLiteral("C#"), QString(), 0, QStringLiteral("the C# runner is missing"), QString()}};
        runner = QString::fromUtf8(file.readAll());
    }
    // The programs sit beside the stand-ins' assembly, where Mono finds it.
    const QString& directory = csharpDirectory();
    std::vector<Job> compiles;
    std::vector<QString> programs;
    std::vector<std::vector<const Unit*>> unitsOfBatch;
    for (const Batch& batch : batches) {
        QString source;
        std::vector<const Unit*> units;
        for (const Unit& unit : batch.units) {
            // Leaves out code that has no style class of its own and units that must stand alone.
            // What is skipped gets no number, so the numbering below has no gaps.
            if (unit.styleClass.isEmpty() || unit.ownTranslationUnit)
                continue;
            // The number in the namespace is the unit's place in `units`, since the unit is added
            // right after. The lines the runner prints are led back through that number.
            source += csharpWrapped(unit, int(units.size()), true);
            units.push_back(&unit);
        }
        const QString base = directory + identifierOf(QStringLiteral("csharp run ") + batch.label);
        QFile file(base + QStringLiteral(".cs"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write((source + runner).toUtf8());
        compiles.push_back({QStringLiteral("mcs"),
                            {QStringLiteral("-target:exe"), QStringLiteral("-nowarn:219"), QStringLiteral("-r:") + made.assembly,
                             QStringLiteral("-out:") + base + QStringLiteral(".exe"), base + QStringLiteral(".cs")},
                            {}});
        programs.push_back(base + QStringLiteral(".exe"));
        unitsOfBatch.push_back(units);
    }
    const std::vector<JobResult> compiled = runJobs(compiles);
    std::vector<Job> runs;
    std::vector<size_t> runOfBatch;
    Diagnostics diagnostics;
    for (size_t b = 0; b < batches.size(); ++b) {
        // A batch that failed to compile has no run, so runs and batches can fall out of step. If
        // the second of three fails, runOfBatch holds 0 and 2, and run 1 belongs to batch 2.
        if (compiled[b].exitCode != 0) {
            diagnostics.push_back({batches[b].label, QString(), 0,
                                   QStringLiteral("the run does not compile:\n") + QString::fromLocal8Bit(compiled[b].output),
                                   QString()});
            continue;
        }
        runOfBatch.push_back(b);
        runs.push_back({QStringLiteral("mono"), {programs[b]}, {}});
    }
    const std::vector<JobResult> results = runJobs(runs);
    for (size_t r = 0; r < runs.size(); ++r) {
        const size_t b = runOfBatch[r];
        const QString output = QString::fromLocal8Bit(results[r].output);
        // Set only by a "RUNS" line with a count above 0, so a program that ends quietly without
        // having run anything is reported as a failure.
        bool ran = false;
        for (const QString& line : lines(output)) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            // value() answers an empty string for a field that is not there, so short or empty
            // lines pass through here without harm; the direct indexing below comes after the test
            // of the field count.
            if (fields.value(0) == QLatin1String("RUNS")) {
                ran = fields.value(1).toInt() > 0;
                continue;
            }
            if (fields.size() < 5 || fields[0] != QLatin1String("FAULT"))
                continue;
            // "DLCheck<index>_<name>" names the unit.
            const int index = fields[1].mid(7).section(QLatin1Char('_'), 0, 0).toInt();
            // For "DLCheck2_oval_fill" the seven letters of the prefix are skipped and the part
            // before the first underscore is 2, so the third unit is meant. A number outside the
            // list leaves the printed name in the diagnostic.
            const auto& units = unitsOfBatch[b];
            const QString unit = index >= 0 && size_t(index) < units.size() ? units[size_t(index)]->name : fields[1];
            // The text of the fault starts at the fifth field. Any tabs inside it split it
            // further, so the remaining fields are joined again with spaces.
            diagnostics.push_back({batches[b].label, unit, 0,
                                   QStringLiteral("%1 at %2: %3").arg(fields[2], fields[3], fields.mid(4).join(QLatin1Char(' '))),
                                   QString()});
        }
        if (!ran || (results[r].exitCode != 0 && diagnostics.empty()))
            diagnostics.push_back({batches[b].label, QString(), 0,
                                   QStringLiteral("the run failed (exit %1):\n%2").arg(results[r].exitCode).arg(output),
                                   QString()});
    }
    return diagnostics;
}

namespace {

// A diagnostic for each match of the pattern on a line of a unit, with the
// message made from its first capture; an empty message passes the match.
Diagnostics lineMatches(const Batch& batch, const QRegularExpression& pattern,
                        const std::function<QString(const Unit&, const QString&)>& message)
{
    // Works on the unit's text as generated, before any wrapping or marker replacement, so i + 1
    // is directly the unit's line. The pattern needs a first group, which is what the message
    // function receives.
    Diagnostics diagnostics;
    for (const Unit& unit : batch.units) {
        const QStringList all = lines(unit.text);
        for (int i = 0; i < all.size(); ++i) {
            for (auto it = pattern.globalMatch(all[i]); it.hasNext();) {
                const QString text = message(unit, it.next().captured(1));
                if (!text.isEmpty())
                    diagnostics.push_back({batch.label, unit.name, i + 1, text, all[i]});
            }
        }
    }
    return diagnostics;
}

} // namespace

Diagnostics markerDiagnostics(const Batch& batch)
{
    // Between the marks there may be nothing but an identifier, so "!a && !b" is not taken for a
    // marker.
    static const QRegularExpression marker(QStringLiteral("!([A-Za-z_][A-Za-z0-9_]*)!"));
    return lineMatches(batch, marker, [](const Unit& unit, const QString& name) {
        // An empty answer lets the match pass, as lineMatches provides, so markers the unit
        // expects are not reported.
        return unit.allowedMarkers.contains(name) ? QString()
                                                  : QStringLiteral("marker !%1! in the generated code").arg(name);
    });
}

// A minus directly after a word, a dot or a closing bracket is a subtraction and passes, as in
// "(x)-0". "(-0, 4)" is reported, and "-0f" is not, because a letter follows the zero.
Diagnostics negativeZeroDiagnostics(const Batch& batch)
{
    // "-0" alone: not "-0.5", "x-0" or "2e-0"; "a - 0" is a subtraction.
    static const QRegularExpression negativeZero(QStringLiteral("(?<![\\w.)\\]])(-0)(?![\\w.])"));
    return lineMatches(batch, negativeZero, [](const Unit&, const QString&) {
        return QStringLiteral("the literal -0 in the generated code");
    });
}

// Looks for the message name between white space and the closing bracket: "[color release]" is
// reported, "[pool releaseAll]" is not. "[[color retain] autorelease]" gives two diagnostics for
// its line.
Diagnostics referenceCountingDiagnostics(const Batch& batch)
{
    static const QRegularExpression send(QStringLiteral("\\s(retain|release|autorelease)\\s*\\]"));
    return lineMatches(batch, send, [](const Unit&, const QString& selector) {
        return QStringLiteral("sends %1 under automatic reference counting").arg(selector);
    });
}

namespace {

// Has to be given both when the prelude is made and when a unit uses it: clang refuses a
// precompiled header if the macros on the command line differ.
QString styleClassDefine() { return QStringLiteral("-DDL_CHECK_WITHOUT_STYLE_CLASS"); }

// The prelude without the stand-in style classes, made once per platform
// and process.
Prelude styleClassPrelude(Platform platform, ObjectiveCModules modules)
{
    // The prelude without the stand-ins, made once per platform and process.
    static QMutex mutex;
    // Kept apart from the cache in prelude(), whose files were made without the macro; the file
    // names differ for the same reason.
    static QHash<int, Prelude> made;
    const QString define = styleClassDefine();
    Prelude prelude;
    {
        // Held until the prelude is compiled and stored, so two threads cannot write the same .pch
        // file. The function returns a copy, which the caller can use after the lock is gone.
        QMutexLocker lock(&mutex);
        const int key = int(platform) * 2 + int(modules);
        const auto it = made.constFind(key);
        if (it != made.constEnd()) {
            prelude = it.value();
        } else {
            const QString header =
                checkSourceDir() + QStringLiteral("/prelude/") + platformName(platform) + QStringLiteral(".h");
            prelude.pch = testsupport::outputPath(QStringLiteral("codegen_check/")) + platformName(platform) +
                (modules == ObjectiveCModules::On ? QStringLiteral("-classes-modules.pch") : QStringLiteral("-classes.pch"));
            QStringList arguments = clangArguments() + modulesArguments(modules);
            // These flags follow the module arguments. The checks that use the prelude with
            // modules on repeat this order, so a change here has to be made there too.
            arguments += {define, QStringLiteral("-fblocks"),
                          QStringLiteral("-I") + checkSourceDir() + QStringLiteral("/prelude/include"), QStringLiteral("-x"), QStringLiteral("objective-c-header"), header,
                          QStringLiteral("-o"), prelude.pch};
            const JobResult job = runJobs({{QStringLiteral("clang"), arguments, {}}}).front();
            if (job.exitCode != 0)
                prelude.error = QStringLiteral("the %1 prelude does not compile:\n%2")
                                    .arg(platformName(platform), QString::fromLocal8Bit(job.output));
            // Stores failures as well, so later calls return the same message without another
            // compile.
            made.insert(key, prelude);
        }
    }
    return prelude;
}

} // namespace

// Takes units that are complete source files: no wrapper is added and markers are not replaced.
// Each is compiled by itself from the start, so a failure needs no second pass to find its unit.
Diagnostics checkObjectiveCStyleClasses(Platform platform, const std::vector<Batch>& batches, ObjectiveCModules modules)
{
    const QString define = styleClassDefine();
    const Prelude prelude = styleClassPrelude(platform, modules);
    if (!prelude.error.isEmpty())
        return {{platformName(platform), QString(), 0, prelude.error, QString()}};

    std::vector<std::pair<const Batch*, const Unit*>> order;
    std::vector<Job> jobs;
    for (const Batch& batch : batches)
        for (const Unit& unit : batch.units) {
            order.emplace_back(&batch, &unit);
            const QString source = QStringLiteral("#line 1 \"%1.m\"\n").arg(unit.name) + unit.text;
            Job job = clangJob(prelude.pch, source, modules);
            const QStringList own = {define, QStringLiteral("-fblocks"),
                                     QStringLiteral("-I") + checkSourceDir() + QStringLiteral("/prelude/include")};
            if (modules == ObjectiveCModules::On) {
                // The module cache is named after the header search paths
                // in their order: the prelude's order, or the precompiled
                // prelude would not be taken.
                job.arguments = clangArguments() + modulesArguments(modules) + own +
                                QStringList{QStringLiteral("-fsyntax-only"), QStringLiteral("-x"), QStringLiteral("objective-c"),
                                            QStringLiteral("-include-pch"), prelude.pch, QStringLiteral("-")};
            } else {
                job.arguments = own + job.arguments;
            }
            jobs.push_back(job);
        }
    const std::vector<JobResult> results = runJobs(jobs);
    Diagnostics diagnostics;
    for (size_t i = 0; i < order.size(); ++i) {
        if (results[i].exitCode == 0)
            continue;
        const Diagnostics found =
            parseClangOutput(QString::fromLocal8Bit(results[i].output), order[i].first->label, {order[i].second});
        diagnostics.insert(diagnostics.end(), found.begin(), found.end());
    }
    return diagnostics;
}

// Does the work of checkObjectiveCStyleClasses with a single clang process for all units of all
// batches, which saves starting the compiler for each. The diagnostics in turn carry one label
// made of all the batch labels, and unit names must differ across the batches to be told apart.
Diagnostics checkObjectiveCStyleClassesInOneRun(Platform platform, const std::vector<Batch>& batches, ObjectiveCModules modules)
{
    const Prelude prelude = styleClassPrelude(platform, modules);
    if (!prelude.error.isEmpty())
        return {{platformName(platform), QString(), 0, prelude.error, QString()}};
    // Each unit a file of its own, named by its line directive, so that a
    // diagnostic names the unit; all files in one compiler run.
    const QString folder = testsupport::outputPath(QStringLiteral("codegen_check/classes-in-one-run/"));
    // Removes the unit files of an earlier call, which may have had more units than this one.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    std::vector<const Unit*> units;
    QStringList files;
    QString label;
    for (const Batch& batch : batches) {
        label += (label.isEmpty() ? QString() : QStringLiteral(", ")) + batch.label;
        for (const Unit& unit : batch.units) {
            // Numbered by the files written so far, over all batches, so names that would not do
            // as file names cause no trouble: unit0.m, unit1.m and so on.
            const QString path = folder + QStringLiteral("unit%1.m").arg(files.size());
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return {{label, unit.name, 0, QStringLiteral("cannot write ") + path, QString()}};
            // The file is closed when `file` goes out of scope at the end of this round, so the
            // text is complete on disk before clang starts.
            file.write((QStringLiteral("#line 1 \"%1.m\"\n").arg(unit.name) + unit.text).toUtf8());
            files << path;
            units.push_back(&unit);
        }
    }
    // clang refuses to run without an input file, so having no units is answered here as having no
    // problems.
    if (files.isEmpty())
        return {};
    const QStringList own = {styleClassDefine(), QStringLiteral("-fblocks"),
                             QStringLiteral("-I") + checkSourceDir() + QStringLiteral("/prelude/include")};
    // The same order as in styleClassPrelude, for the reason given in checkObjectiveCStyleClasses.
    QStringList arguments = clangArguments() + modulesArguments(modules) + own;
    arguments += {QStringLiteral("-fsyntax-only"), QStringLiteral("-x"), QStringLiteral("objective-c"), QStringLiteral("-include-pch"),
                  prelude.pch};
    arguments += files;
    const JobResult result = runJobs({{QStringLiteral("clang"), arguments, {}}}).front();
    // The exit code covers all the files: one bad unit makes the whole run fail, and the file
    // names in the output then tell which it was.
    if (result.exitCode == 0)
        return {};
    return parseClangOutput(QString::fromLocal8Bit(result.output), label, units);
}

} // namespace codecheck
