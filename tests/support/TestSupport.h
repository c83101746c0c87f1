#pragma once
// Small helpers shared by the test programs.
#include <QString>
#include <QStringList>

#include <functional>

namespace testsupport {

// Absolute path of a file under tests/fixtures.
QString fixturePath(const QString& relative);

// A directory under the build tree where a test may write files; created on demand.
QString outputPath(const QString& relative);

// Runs a program with arguments; returns its exit code (-1 when it could not start)
// and fills stdout if asked. Used for independent oracles (python3, pdftoppm, ...).
int runProgram(const QString& program, const QStringList& arguments,
               QByteArray* standardOutput = nullptr, const QByteArray& standardInput = {});

// True when a program is on PATH.
bool haveProgram(const QString& program);

// Collects the lines written to the system log while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    QStringList lines;

private:
    std::function<void(const QString&)> m_previous;
};

} // namespace testsupport
