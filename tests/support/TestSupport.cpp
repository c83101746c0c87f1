/*
 * Finds test files, runs outside tools to completion, and tracks log output and expected
 * assertions. The two scope classes work by lifetime: ExpectSoftAssertions raises a process-wide
 * count that softAssertionsExpected reads, and LogCapture swaps the platform log handler. Both
 * undo this on destruction.
 */
#include "TestSupport.h"

#include "platform/Assert.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>

namespace testsupport {

QString fixturePath(const QString& relative)
{
    return QDir(QStringLiteral(DRAWLUME_FIXTURES)).filePath(relative);
}

QString outputPath(const QString& relative)
{
    QDir dir(QStringLiteral(DRAWLUME_TEST_OUTPUT));
    const QString path = dir.filePath(relative);
    // Creates only the parent directory; the file itself is left to the caller.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

int runProgram(const QString& program, const QStringList& arguments,
               QByteArray* standardOutput, const QByteArray& standardInput)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return -1;
    if (!standardInput.isEmpty())
        process.write(standardInput);
    // Signals end of input, without which a tool reading standard input to its end would hang.
    process.closeWriteChannel();
    // Only a guard against a hung tool: oracles such as shapely over a few
    // hundred scribbles take minutes on a machine busy with other builds.
    if (!process.waitForFinished(600000)) {
        process.kill();
        return -1;
    }
    if (standardOutput)
        *standardOutput = process.readAllStandardOutput();
    // A crash gives -1, like a failed start or a timeout.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool haveProgram(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool toolsRequired()
{
    return qgetenv("CI") == "true";
}

namespace {
// A count rather than a flag, so an inner scope ending leaves the outer one in force.
std::atomic<int> expectedSoftAssertionScopes{0};
}

ExpectSoftAssertions::ExpectSoftAssertions() { ++expectedSoftAssertionScopes; }
ExpectSoftAssertions::~ExpectSoftAssertions() { --expectedSoftAssertionScopes; }

bool softAssertionsExpected()
{
    return expectedSoftAssertionScopes.load() > 0;
}

LogCapture::LogCapture()
    : m_previous(platform::setLogHandler([this](const QString& line) { lines << line; }))
{
}

// The installed handler refers to this object, so it must be replaced before `lines` is destroyed.
LogCapture::~LogCapture() { platform::setLogHandler(m_previous); }

} // namespace testsupport
