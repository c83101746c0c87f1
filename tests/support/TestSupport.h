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

// True when CI=true: the continuous build installs every oracle tool, so a
// missing one is a failure there rather than a skip.
bool toolsRequired();

// While one lives, soft assertions ("ASSERT FAILED: ...") are expected: the
// test main fails any test that logs one outside such a scope (a test that
// installs its own log handler checks the lines itself).
class ExpectSoftAssertions {
public:
    ExpectSoftAssertions();
    ~ExpectSoftAssertions();
    ExpectSoftAssertions(const ExpectSoftAssertions&) = delete;
    ExpectSoftAssertions& operator=(const ExpectSoftAssertions&) = delete;
};
// True while an ExpectSoftAssertions lives.
bool softAssertionsExpected();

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

// Skips the test with the reason when an oracle tool (a program, a locale, a
// display) is missing; fails it instead under CI=true. Use in a test body.
#define DL_REQUIRE_TOOL(available, what)                                                  \
    do {                                                                                \
        if (!(available)) {                                                             \
            if (::testsupport::toolsRequired())                                         \
                FAIL() << (what) << " is missing (required when CI=true)";             \
            GTEST_SKIP() << (what) << " is missing";                                   \
        }                                                                               \
    } while (0)
#define DL_REQUIRE_PROGRAM(program) \
    DL_REQUIRE_TOOL(::testsupport::haveProgram(QStringLiteral(program)), program)
