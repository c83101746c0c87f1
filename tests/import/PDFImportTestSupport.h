#pragma once
// Shared by the PDF importer's tests: fixture bytes and a log capture.

#include "platform/Assert.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QStringList>

namespace pdftest {

inline QByteArray fixtureBytes(const QString& name)
{
    QFile file(testsupport::fixturePath(QStringLiteral("pdf/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Records the log lines written while it lives (and passes them on).
class LogCapture {
public:
    LogCapture()
    {
        m_previous = platform::setLogHandler([this](const QString& line) {
            m_lines << line;
            if (m_previous)
                m_previous(line);
        });
    }
    ~LogCapture() { platform::setLogHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return m_lines; }
    qsizetype count(const QString& line) const { return m_lines.count(line); }

private:
    platform::LogHandler m_previous;
    QStringList m_lines;
};

} // namespace pdftest
