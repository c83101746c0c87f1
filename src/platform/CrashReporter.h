#pragma once
// Records fatal signals of this process into a report file and hands the
// report over at the next launch.
//
// Enabling opens a scratch file next to the report path and installs handlers
// for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on an alternate stack. The
// handler only uses async-signal-safe calls: it writes the signal, the
// application and system versions, the raw return addresses and the process's
// memory map into the file opened beforehand, renames it to the report path
// and lets the signal take its default course. Everything costly (parsing,
// resolving addresses to modules and symbols) happens at the next launch.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

class CrashReporter {
public:
    struct Frame {
        std::uintptr_t address = 0;
        QString module;             // empty when no mapping holds the address
        std::uintptr_t offset = 0;  // within the module's file
    };
    struct Report {
        int signalNumber = 0;
        QString signalName;  // "SIGABRT", ...
        QString applicationVersion;
        QString systemVersion;
        std::vector<Frame> frames;
        QString text;  // the whole report as readable text
    };

    // `reportPath`: where a crash leaves its report. The versions are
    // written into every report.
    CrashReporter(QString reportPath, QString applicationVersion, QString systemVersion);

    // The report file in the application's data folder.
    static QString defaultReportPath();
    // The name of a handled signal ("SIGSEGV"), else "signal <n>".
    static QString signalName(int signalNumber);

    const QString& reportPath() const { return m_reportPath; }
    bool hasPendingReport() const;
    // No value: the file could not be read (or is absurdly large).
    std::optional<QByteArray> loadPendingReport() const;
    // No value: the data is not a complete report. Addresses are resolved to
    // modules through the recorded memory map and, when `resolveSymbols` is
    // set and a symbolizer (llvm-symbolizer or addr2line) is at hand, to
    // functions and lines.
    static std::optional<Report> parseReport(const QByteArray& data, bool resolveSymbols = true);
    // Removes the report (and a scratch file left by a run that ended normally).
    void purgePendingReport();
    // Opens the scratch file and installs the handlers. Only one reporter is
    // active in a process; enabling another replaces the first.
    bool enable();
    // Puts back the handlers found at enabling and closes the scratch file.
    static void disable();

private:
    QString m_reportPath;
    QString m_applicationVersion;
    QString m_systemVersion;
};

} // namespace platform
