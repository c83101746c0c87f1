#pragma once
// Independent checks through numpy (/usr/bin/python3 with python3-numpy):
// a script reads one line of numbers per case from its input and writes one
// line of numbers per case. Without numpy such checks skip, except under
// CI=true, where they fail.

#include "support/TestSupport.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace numpyoracle {

inline const QString kPython = QStringLiteral("/usr/bin/python3");

// Empty when numpy can be used, else what is missing.
inline QString numpyMissing()
{
    if (!QFileInfo::exists(kPython))
        return kPython;
    if (testsupport::runProgram(kPython, {QStringLiteral("-c"), QStringLiteral("import numpy")}) != 0)
        return QStringLiteral("python3-numpy");
    return {};
}

// Runs the script with one input line per case; one output line per case.
inline std::vector<std::vector<double>> runNumpy(const char* script, const QByteArray& input)
{
    QByteArray output;
    EXPECT_EQ(testsupport::runProgram(kPython, {QStringLiteral("-c"), QString::fromUtf8(script)}, &output, input), 0);
    std::vector<std::vector<double>> rows;
    for (const QByteArray& line : output.trimmed().split('\n')) {
        std::vector<double> values;
        for (const QByteArray& field : line.split(' '))
            values.push_back(field.toDouble());
        rows.push_back(values);
    }
    return rows;
}

// The values with all their digits, separated by spaces, ending the line.
inline QByteArray numbersLine(const std::vector<double>& values)
{
    QByteArray line;
    for (double v : values)
        line += QByteArray::number(v, 'g', 17) + ' ';
    line.chop(1);
    return line + '\n';
}

} // namespace numpyoracle

// Use in a test body.
#define REQUIRE_NUMPY()                                                       \
    do {                                                                      \
        const QString missing = ::numpyoracle::numpyMissing();                \
        DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());            \
    } while (0)
