/*
 * Turns an EPS file into a PDF by running Ghostscript as a child process, then hands the bytes to
 * the PDF importer. setup() writes the data to a temporary folder, epsRunGhostscript() runs the
 * converter under limits while polling for cancellation, and the way the run ended decides between
 * a registered failure, a silent return and opening the PDF. import() then runs the inherited
 * import and adds a check for an empty result. setup() has to come first, since it is what fills
 * m_pdfData and opens it.
 */
#include "import/DLEPSImporter.h"

#include "import/DLImportLimits.h"
#include "model/document/DLFileTypes.h"
#include "model/graphics/DLGroup.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString kGhostscript = QStringLiteral("/usr/bin/gs");

// How one run of the converter ended.
enum class EPSConversionEnd { Finished, Cancelled, TimedOut, Stopped, NotStarted };

// The default end is NotStarted, so returning early from a failed start needs no further
// assignment. exitCode has a meaning only when end is Finished.
struct EPSConversion {
    EPSConversionEnd end = EPSConversionEnd::NotStarted;
    int exitCode = 0;
    // The end of what gs printed, where its error report is.
    QByteArray output;
};

// The most of gs's output kept: its error report is a few lines at the end.
constexpr qsizetype kEPSKeptOutputBytes = 8192;

// Drops bytes from the front: with 8000 bytes kept and 500 more arriving, the first 308 go and
// 8192 remain. The first line kept may therefore be a fragment.
void epsKeepOutput(QByteArray& kept, const QByteArray& more)
{
    kept += more;
    if (kept.size() > kEPSKeptOutputBytes)
        kept.remove(0, kept.size() - kEPSKeptOutputBytes);
}

void epsKillProcessGroup(QProcess& process)
{
    // A negative pid addresses the whole process group, which exists because the child called
    // setsid() before gs was loaded. The test for a positive pid matters: with 0, kill() would
    // signal the application's own group.
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    process.kill();
    // Waits for the killed process to be reaped, at most two seconds, so that the QProcess is not
    // normally destroyed while still running.
    process.waitForFinished(2000);
}

// Runs gs over `input` into `output` within the limits; `cancelled` is
// polled while it runs.
EPSConversion epsRunGhostscript(const QString& folder, const QString& input, const QString& output,
                                const DLImportLimits& limits, const std::function<bool()>& cancelled)
{
    EPSConversion conversion;
    QProcess process;
    process.setWorkingDirectory(folder);
    // No GS_OPTIONS, no GS_LIB: nothing of the user's environment steers gs.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // If gs tries to read its standard input, it meets the end of the file at once instead of
    // waiting for input.
    process.setStandardInputFile(QProcess::nullDevice());
    // Bounds below 1 are raised to 1. rlim_t is unsigned, so a negative setting would otherwise
    // turn into an enormous limit.
    const rlim_t cpu = rlim_t(std::max(1, limits.helperCPUSeconds));
    const rlim_t addressSpace = rlim_t(std::max<std::int64_t>(1, limits.helperAddressSpaceBytes));
    const rlim_t fileSize = rlim_t(std::max<std::int64_t>(1, limits.helperFileBytes));
    // Runs in the child between fork and exec, which is why the limits are captured as plain
    // values and only simple system calls are made. Soft and hard limits are equal, so an
    // unprivileged gs cannot raise them again.
    process.setChildProcessModifier([cpu, addressSpace, fileSize] {
        // A group of its own, so that a kill reaches whatever gs starts.
        ::setsid();
        const rlimit cpuLimit{cpu, cpu};
        const rlimit memoryLimit{addressSpace, addressSpace};
        const rlimit fileLimit{fileSize, fileSize};
        ::setrlimit(RLIMIT_CPU, &cpuLimit);
        ::setrlimit(RLIMIT_AS, &memoryLimit);
        ::setrlimit(RLIMIT_FSIZE, &fileLimit);
    });
    process.start(kGhostscript,
                  {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                   QStringLiteral("-dEPSCrop"), QStringLiteral("-dAutoRotatePages=/None"),
                   QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-dCompatibilityLevel=1.4"),
                   QStringLiteral("-sOutputFile=") + output, QStringLiteral("-f"), input});
    if (!process.waitForStarted(10000))
        return conversion;
    QElapsedTimer clock;
    clock.start();
    // Widened before the multiplication so that a large number of seconds does not overflow an
    // int. The clock starts after gs has started, so the wait of up to ten seconds for the start
    // is not counted.
    const qint64 wallMilliseconds = qint64(std::max(1, limits.helperWallSeconds)) * 1000;
    // The 50 ms wait sets how often output is drained and cancellation and time are checked.
    while (!process.waitForFinished(50)) {
        // Drained as it comes, so gs never blocks on a full pipe; only the
        // end is kept.
        epsKeepOutput(conversion.output, process.readAll());
        // waitForFinished() also returns false for a process that has already ended, so the state
        // tells that case from a mere timeout.
        if (process.state() == QProcess::NotRunning)
            break;
        if (cancelled && cancelled()) {
            epsKillProcessGroup(process);
            conversion.end = EPSConversionEnd::Cancelled;
            return conversion;
        }
        if (clock.elapsed() > wallMilliseconds) {
            epsKillProcessGroup(process);
            conversion.end = EPSConversionEnd::TimedOut;
            return conversion;
        }
    }
    // Collects what gs printed between the last drain and its exit, which is where an error report
    // would be.
    epsKeepOutput(conversion.output, process.readAll());
    // CrashExit covers death by a signal, which is how the CPU and file size limits end a process
    // by default.
    conversion.end = process.exitStatus() == QProcess::CrashExit ? EPSConversionEnd::Stopped : EPSConversionEnd::Finished;
    conversion.exitCode = process.exitCode();
    return conversion;
}

// The line of gs's output that says what went wrong ("Error: /undefined in
// foo"), else its last line that is not empty; nothing when it said nothing.
QString epsErrorLine(const QByteArray& output)
{
    const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        if (line.trimmed().startsWith(QLatin1String("Error:")))
            return line.trimmed();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (!line->trimmed().isEmpty())
            return line->trimmed();
    return {};
}

} // namespace

bool DLEPSImporter::supportsUTI(const QString& type)
{
    return DLFileTypeConformsTo(type, mainUTI()) || DLFileTypeConformsTo(type, QStringLiteral("com.adobe.illustrator.aicb"));
}

DLImporterClass DLEPSImporter::importerClass()
{
    return DLImporterClass::of<DLEPSImporter>(DLImporterPlace::EPS, QStringLiteral("DLEPSImporter"),
                                              {QStringLiteral("DLPDFImporter"), QStringLiteral("DLMultipageImporter"),
                                               QStringLiteral("DLImporter")});
}

// Builds on DLImporter's text directly, bypassing whatever DLPDFImporter would return.
QString DLEPSImporter::typeDescription() const
{
    return DLImporter::typeDescription() + QStringLiteral(" Image");
}

void DLEPSImporter::setup()
{
    // Cleared first, so that PDFData() is empty after a set-up that fails or is cancelled before
    // the PDF is read.
    m_pdfData.clear();
    const DLImportLimits limits = DLImportLimits::current();
    // The folder and its files are deleted when this object goes out of scope, so the PDF has to
    // be read into memory before setup() returns.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        registerImportFailure(QStringLiteral("Could not make a temporary folder to convert the EPS file."));
        return;
    }
    const QString input = folder.filePath(QStringLiteral("in.eps"));
    const QString output = folder.filePath(QStringLiteral("out.pdf"));
    {
        // The inner block closes the file, and so flushes it, before gs opens it. A short write
        // counts as a failure.
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly) || file.write(data()) != data().size()) {
            registerImportFailure(QStringLiteral("Could not write the EPS file for its conversion."));
            return;
        }
    }
    const EPSConversion conversion =
        epsRunGhostscript(folder.path(), input, output, limits, [this] { return isCancelled(); });
    switch (conversion.end) {
    // Cancelling is the user's choice, so no failure is registered.
    case EPSConversionEnd::Cancelled:
        return;
    case EPSConversionEnd::TimedOut:
        registerImportFailure(
            QStringLiteral("Converting the EPS file took longer than %1 seconds, the most an import allows.")
                .arg(limits.helperWallSeconds));
        return;
    case EPSConversionEnd::Stopped:
        registerImportFailure(
            QStringLiteral("Converting the EPS file was stopped at the bounds of an import (%1 seconds of processor "
                           "time, %2 of memory, %3 of output).")
                .arg(limits.helperCPUSeconds)
                .arg(DLImportLimits::byteCountDescription(limits.helperAddressSpaceBytes),
                     DLImportLimits::byteCountDescription(limits.helperFileBytes)));
        return;
    case EPSConversionEnd::NotStarted:
        registerImportFailure(
            QStringLiteral("The EPS file could not be converted: Ghostscript (%1) could not be started.").arg(kGhostscript));
        return;
    case EPSConversionEnd::Finished:
        break;
    }
    if (conversion.exitCode != 0) {
        // What gs drew before its error is not the file's picture.
        const QString reason = epsErrorLine(conversion.output);
        // The reason is inserted last because it is gs's own text: a %1 inside it would be
        // replaced by a later arg(). Status 1 with a reason reads "(exit status 1): Error:
        // /undefined in foo"; without one the sentence ends in a full stop.
        registerImportFailure(
            QStringLiteral("Ghostscript could not read the EPS file (exit status %1)%2")
                .arg(conversion.exitCode)
                .arg(reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason));
        return;
    }
    QFile converted(output);
    if (!converted.open(QIODevice::ReadOnly)) {
        registerImportFailure(QStringLiteral("Ghostscript wrote no PDF for the EPS file."));
        return;
    }
    // The size is checked before readAll(), so an oversized PDF is never loaded into memory.
    if (converted.size() > limits.maximumFileBytes) {
        registerImportFailure(QStringLiteral("Ghostscript's PDF of the EPS file is larger than %1, the most an import reads.")
                                  .arg(DLImportLimits::byteCountDescription(limits.maximumFileBytes)));
        return;
    }
    m_pdfData = converted.readAll();
    if (m_pdfData.isEmpty()) {
        // Nothing to import: the PDF type refuses empty data.
        registerIssue(issueOfUnsupportedFile(QUrl(), DLPDFImporter::mainUTI()));
        return;
    }
    openPDFData(m_pdfData);
}

bool DLEPSImporter::import()
{
    const bool result = DLPDFImporter::import();
    // A page on which the conversion drew nothing is no picture of the file.
    const auto& group = importingGroup();
    // Checked only when the import succeeded without a fatal issue or cancellation, so that an
    // earlier cause is not covered by this one. The returned result stays what DLPDFImporter gave;
    // the empty page shows only as a registered failure.
    if (result && !fatalIssue() && !isCancelled() && group && group->shapesAndGroups().empty())
        registerImportFailure(QStringLiteral("The EPS file draws nothing: Ghostscript's conversion of it is an empty page."));
    return result;
}
