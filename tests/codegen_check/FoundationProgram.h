/*
 * Carries one Objective-C source text through three steps, each needing the one before: write it
 * to disk, compile and link it with clang, run the binary. The first step seen to fail ends the
 * function with an assertion failure holding the path or the tool's own output.
 */
#pragma once
// Compiles an Objective-C program against GNUstep Foundation with clang,
// runs it and hands back its output lines: the generated helpers and
// expressions are checked by what they compute, not only by compiling.

#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace codecheck {

// The source goes to <output>/<folder><name>.m, the program beside it.
inline ::testing::AssertionResult runFoundationProgram(const QString& folder, const QString& name,
                                                       const QString& source, QStringList* lines)
{
    const QString directory = testsupport::outputPath(folder);
    // No separator is added before the name, so the folder's closing slash has to come with the
    // path.
    const QString file = directory + name + QStringLiteral(".m");
    const QString binary = directory + name;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return ::testing::AssertionFailure() << "cannot write " << file.toStdString();
    out.write(source.toUtf8());
    // Closing flushes the buffered source to disk before clang opens it.
    out.close();
    QByteArray flags, libs;
    testsupport::runProgram(QStringLiteral("gnustep-config"), {QStringLiteral("--objc-flags")}, &flags);
    testsupport::runProgram(QStringLiteral("gnustep-config"), {QStringLiteral("--base-libs")}, &libs);
    QStringList arguments = {QStringLiteral("-fobjc-runtime=gcc"),
                             QStringLiteral("-I/usr/lib/gcc/x86_64-linux-gnu/12/include"), QStringLiteral("-w")};
    // No shell splits these flags, so it is done here; simplified() first turns newlines and runs
    // of blanks into single spaces, so "-a  -b\n" gives "-a" and "-b".
    arguments += QString::fromLocal8Bit(flags).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    arguments += {file, QStringLiteral("-o"), binary};
    // The libraries follow the source because a linker may resolve symbols from left to right.
    arguments += QString::fromLocal8Bit(libs).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QProcess clang;
    // Diagnostics go to standard error; merging lets readAll() below return them.
    clang.setProcessChannelMode(QProcess::MergedChannels);
    clang.start(QStringLiteral("clang"), arguments);
    // -1 waits without a time limit; the call also returns false when clang cannot be started.
    if (!clang.waitForFinished(-1) || clang.exitCode() != 0)
        return ::testing::AssertionFailure() << "the program does not compile (" << file.toStdString() << "):\n"
                                             << clang.readAll().toStdString();
    QProcess runner;
    runner.start(binary, {});
    if (!runner.waitForFinished(-1) || runner.exitStatus() != QProcess::NormalExit || runner.exitCode() != 0)
        return ::testing::AssertionFailure() << "the program failed: " << runner.readAllStandardError().toStdString();
    *lines = QString::fromLocal8Bit(runner.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The caller's list is replaced only on this path, and blank output lines are dropped:
    // "a\n\nb\n" gives two entries.
    return ::testing::AssertionSuccess();
}

} // namespace codecheck
