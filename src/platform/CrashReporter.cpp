/*
 * Writes a crash report from inside a signal handler and reads it back in ordinary code. enable()
 * fills the fixed global buffers, opens the scratch file and installs crashHandler(), which takes
 * all it needs from those globals and writes a line-based text. parseReport() accepts that text
 * only if every line outside the memory map has a form the handler writes, so the two must change
 * together. It then matches each frame to a mapping and may ask an external symbolizer for names.
 * disable() puts back the saved signal actions and drops the scratch file.
 */
#include "platform/CrashReporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <unistd.h>

namespace platform {

namespace {

// A signal's index here is also the index of its saved action in g_previousActions, so enable()
// and disable() must both walk this list.
constexpr int kHandledSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Limits both sides: the handler records no more frames than this, and parseReport() rejects a
// report that has more.
constexpr int kMaxFrames = 128;
constexpr qint64 kMaxReportSize = 8 * 1024 * 1024;
// First line of a report. parseReport() compares the whole line, so changing this text makes
// reports already on disk unreadable.
const char kMagic[] = "DLCrashReport 1";

// Everything the handler touches is prepared at enable time: fixed buffers,
// no allocation, no locks.
int g_reportFd = -1;
// Paths are kept encoded and NUL-terminated because the handler passes them straight to rename();
// 4095 bytes is the longest that fits.
char g_scratchPath[4096];
char g_reportPath[4096];
// The "app" and "os" lines, formatted in advance, each with its newline.
char g_header[2048];
std::atomic<bool> g_handling{false};
// Tells a repeated enable() that g_previousActions is already filled and must not be overwritten.
bool g_installed = false;
struct sigaction g_previousActions[sizeof kHandledSignals / sizeof kHandledSignals[0]];
// Lets the handler run even when the crash was an overflow of the normal stack. The frame array
// and the 4 KB copy buffer of crashHandler() have to fit in here.
alignas(16) char g_alternateStack[64 * 1024];

// write() may take only part of the data, so the loop goes on from where it stopped. An
// interrupted call is repeated; any other error drops the rest, since the handler has nobody to
// tell.
void writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        length -= size_t(written);
    }
}

void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

// Fills the buffer from its end, lowest digit first. For -42, '2' lands at index 23, '4' at 22 and
// '-' at 21, and the 24 - 21 = 3 bytes from there are written. The do loop makes zero come out as
// "0".
void writeDecimal(int fd, long value)
{
    char buffer[24];
    int i = int(sizeof buffer);
    const bool negative = value < 0;
    // Negated as unsigned, because negating the smallest long as a signed value would overflow.
    unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        buffer[--i] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        buffer[--i] = '-';
    writeAll(fd, buffer + i, sizeof buffer - size_t(i));
}

// Writes all digits, leading zeros included, so with 64-bit addresses 0xabc becomes
// 0x0000000000000abc. The buffer has no terminating NUL and must go through writeAll() with its
// size.
void writeHex(int fd, std::uintptr_t value)
{
    char buffer[2 + 2 * sizeof value];
    buffer[0] = '0';
    buffer[1] = 'x';
    for (size_t i = 0; i < 2 * sizeof value; ++i) {
        // Takes the highest four bits first: with 64-bit values the shift runs from 60 at i = 0
        // down to 0 at i = 15.
        const unsigned digit = unsigned(value >> (4 * (2 * sizeof value - 1 - i))) & 0xF;
        buffer[2 + i] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
    }
    writeAll(fd, buffer, sizeof buffer);
}

const char* signalNameText(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return nullptr;
    }
}

// Writes the report at most once per enable(), then restores the default action and raises the
// signal again. The signal is blocked while its handler runs, so the raised one is delivered when
// the handler returns and ends the process in the usual way.
void crashHandler(int signalNumber, siginfo_t*, void*)
{
    // A fault inside the handler (or a second thread crashing) goes straight
    // to the default action.
    if (!g_handling.exchange(true)) {
        const int fd = g_reportFd;
        if (fd >= 0) {
            writeText(fd, kMagic);
            writeText(fd, "\nsignal ");
            writeDecimal(fd, signalNumber);
            writeText(fd, " ");
            const char* name = signalNameText(signalNumber);
            writeText(fd, name ? name : "?");
            writeText(fd, "\n");
            writeText(fd, g_header);
            void* frames[kMaxFrames];
            const int count = backtrace(frames, kMaxFrames);
            for (int i = 0; i < count; ++i) {
                writeText(fd, "frame ");
                writeHex(fd, reinterpret_cast<std::uintptr_t>(frames[i]));
                writeText(fd, "\n");
            }
            writeText(fd, "maps\n");
            // The map has to be saved now: libraries may load at other addresses in the next run,
            // and the raw frame addresses would then mean nothing.
            const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
            if (maps >= 0) {
                char buffer[4096];
                bool endsWithNewline = true;
                for (;;) {
                    const ssize_t n = ::read(maps, buffer, sizeof buffer);
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n <= 0)
                        break;
                    writeAll(fd, buffer, size_t(n));
                    // Remembers how the latest chunk ended, because "endmaps" must start a line of
                    // its own for parseReport() to recognise it.
                    endsWithNewline = buffer[n - 1] == '\n';
                }
                if (!endsWithNewline)
                    writeText(fd, "\n");
                ::close(maps);
            }
            // The closing "end" shows that the handler got this far. Only after the data is
            // flushed does the file receive the report's name.
            writeText(fd, "endmaps\nend\n");
            ::fsync(fd);
            ::close(fd);
            ::rename(g_scratchPath, g_reportPath);
        }
    }
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

// Leaves the destination untouched and returns false when the path is empty or has no room for its
// NUL: 4095 bytes fit a 4096-byte buffer, 4096 do not.
bool copyPath(char* destination, size_t size, const QByteArray& path)
{
    if (path.isEmpty() || size_t(path.size()) >= size)
        return false;
    std::memcpy(destination, path.constData(), size_t(path.size()));
    destination[path.size()] = '\0';
    return true;
}

// The scratch file shares the report's folder, so the handler's rename stays within one directory.
// enable() and purgePendingReport() must derive the same name.
QString scratchPathFor(const QString& reportPath) { return reportPath + QStringLiteral(".partial"); }

// A line break inside a version would start an extra header line, which parseReport() rejects as
// unknown.
QString singleLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// One line of the memory map, covering the addresses from start up to but not including end.
struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::uintptr_t fileOffset = 0;
    QString path;
};

std::optional<Mapping> parseMapping(const QByteArray& line)
{
    // start-end perms offset dev inode [path]
    const QList<QByteArray> fields = line.simplified().split(' ');
    // An anonymous mapping has just five fields; it is accepted with an empty path.
    if (fields.size() < 5)
        return std::nullopt;
    const int dash = fields[0].indexOf('-');
    if (dash <= 0)
        return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = false;
    Mapping mapping;
    mapping.start = std::uintptr_t(fields[0].left(dash).toULongLong(&ok1, 16));
    mapping.end = std::uintptr_t(fields[0].mid(dash + 1).toULongLong(&ok2, 16));
    mapping.fileOffset = std::uintptr_t(fields[2].toULongLong(&ok3, 16));
    if (!ok1 || !ok2 || !ok3 || mapping.end <= mapping.start)
        return std::nullopt;
    if (fields.size() >= 6) {
        // The path is the rest of the line (it may contain spaces).
        const int at = line.indexOf(fields[5]);
        // Cut from the original line, not joined from the fields, because simplified() has shrunk
        // runs of spaces that may belong to the path.
        mapping.path = QString::fromUtf8(line.mid(at)).trimmed();
    }
    return mapping;
}

// A fixed-address executable is looked up by address, everything else
// (shared libraries, position-independent executables) by file offset.
bool isFixedAddressImage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The 16 identification bytes of an ELF header and the two-byte file type after them.
    const QByteArray header = file.read(18);
    // The literal is split because 'E' is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    if (header.size() < 18 || !header.startsWith("\x7f" "ELF"))
        return false;
    const bool littleEndian = header[5] == 1;
    // Combines the bytes in the file's own order: 02 00 in a little-endian file and 00 02 in a
    // big-endian one both give 2.
    const int type = littleEndian ? (quint8(header[16]) | quint8(header[17]) << 8)
                                  : (quint8(header[17]) | quint8(header[16]) << 8);
    return type == 2;  // ET_EXEC
}

// The symbolizer to ask: LLVM's when installed, which looks an address up
// through the address ranges and the symbol table alone; else binutils'
// addr2line, which may read every unit's line table for an address that no
// unit covers (one inside a statically linked runtime): seconds on a large
// debug build. Both answer in the same two-line form per address.
QString symbolizerTool(bool& isLlvm)
{
    // The first name found wins, so the unversioned tool goes before the numbered ones.
    for (const char* name : {"llvm-symbolizer", "llvm-symbolizer-16", "llvm-symbolizer-17", "llvm-symbolizer-15",
                             "llvm-symbolizer-14"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) {
            isLlvm = true;
            return path;
        }
    }
    isLlvm = false;
    return QStandardPaths::findExecutable(QStringLiteral("addr2line"));
}

// "function (file:line)" per address, asking the symbolizer once per module.
std::map<std::uintptr_t, QString> symbolsFor(const QString& module, const std::vector<std::uintptr_t>& addresses)
{
    // Addresses the tool cannot name are left out of the map, and every failure returns it empty,
    // so the report still comes out, only without symbols.
    std::map<std::uintptr_t, QString> result;
    if (addresses.empty() || !QFileInfo(module).isFile())
        return result;
    bool isLlvm = false;
    const QString tool = symbolizerTool(isLlvm);
    if (tool.isEmpty())
        return result;
    QStringList arguments;
    // Without these options inlined calls could add lines to the answer, and the fixed pairing of
    // two lines per address below would slip.
    if (isLlvm)
        arguments << QStringLiteral("--output-style=GNU") << QStringLiteral("--no-inlines");
    arguments << QStringLiteral("-f") << QStringLiteral("-C") << QStringLiteral("-e") << module;
    for (std::uintptr_t address : addresses)
        arguments << QStringLiteral("0x") + QString::number(qulonglong(address), 16);
    QProcess process;
    process.start(tool, arguments);
    // Also false when the tool could not be started, not just after 30 seconds.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (size_t i = 0; i < addresses.size() && int(2 * i + 1) < lines.size(); ++i) {
        const QString function = lines[int(2 * i)].trimmed();
        const QString place = lines[int(2 * i + 1)].trimmed();
        if (function == QLatin1String("??") && place.startsWith(QLatin1String("??")))
            continue;
        // A known function without a known place gives the bare name; otherwise the result looks
        // like "main (app.cpp:42)".
        result[addresses[i]] = place.startsWith(QLatin1String("??")) ? function : function + QStringLiteral(" (") + place + QLatin1Char(')');
    }
    return result;
}

} // namespace

CrashReporter::CrashReporter(QString reportPath, QString applicationVersion, QString systemVersion)
    : m_reportPath(std::move(reportPath)),
      m_applicationVersion(singleLine(std::move(applicationVersion))),
      m_systemVersion(singleLine(std::move(systemVersion)))
{
}

QString CrashReporter::defaultReportPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/CrashReport.txt");
}

QString CrashReporter::signalName(int signalNumber)
{
    if (const char* name = signalNameText(signalNumber))
        return QString::fromLatin1(name);
    return QStringLiteral("signal %1").arg(signalNumber);
}

bool CrashReporter::hasPendingReport() const { return QFileInfo(m_reportPath).isFile(); }

std::optional<QByteArray> CrashReporter::loadPendingReport() const
{
    QFile file(m_reportPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxReportSize)
        return std::nullopt;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

// Works in three passes: check and collect the lines, assign each frame to a module and look up
// symbols, then build the text. Any malformed line outside the map rejects the whole report.
std::optional<CrashReporter::Report> CrashReporter::parseReport(const QByteArray& data, bool resolveSymbols)
{
    if (data.size() > kMaxReportSize)
        return std::nullopt;
    // The newline after "end" yields one empty last element, which is removed so that "end" is the
    // last line.
    QList<QByteArray> lines = data.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // A report is complete only when the handler got to its last line.
    if (lines.size() < 4 || lines.first() != kMagic || lines.last() != "end")
        return std::nullopt;
    Report report;
    bool haveSignal = false, haveApplication = false, haveSystem = false, inMaps = false, mapsClosed = false;
    std::vector<Mapping> mappings;
    // The first and last lines are already checked, so the loop leaves them out.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (inMaps) {
            if (line == "endmaps") {
                inMaps = false;
                mapsClosed = true;
            } else if (const std::optional<Mapping> mapping = parseMapping(line)) {
                mappings.push_back(*mapping);
            }
            continue;
        }
        if (line.startsWith("signal ")) {
            const QList<QByteArray> fields = line.split(' ');
            bool ok = false;
            // Expects the form "signal 11 SIGSEGV". With another number of fields ok stays false
            // and the report is rejected; the name is derived from the number, not read.
            const int number = fields.size() == 3 ? fields[1].toInt(&ok) : 0;
            if (!ok || haveSignal || number <= 0 || number > 64)
                return std::nullopt;
            report.signalNumber = number;
            report.signalName = signalName(number);
            haveSignal = true;
        } else if (line.startsWith("app ") && !haveApplication) {
            report.applicationVersion = QString::fromUtf8(line.mid(4));
            haveApplication = true;
        } else if (line.startsWith("os ") && !haveSystem) {
            report.systemVersion = QString::fromUtf8(line.mid(3));
            haveSystem = true;
        } else if (line.startsWith("frame 0x")) {
            bool ok = false;
            const qulonglong address = line.mid(8).toULongLong(&ok, 16);
            if (!ok || report.frames.size() >= size_t(kMaxFrames))
                return std::nullopt;
            report.frames.push_back(Frame{std::uintptr_t(address), {}, 0});
        } else if (line == "maps" && !mapsClosed) {
            inMaps = true;
        } else {
            // Also reached by a second "app", "os" or "maps" line.
            return std::nullopt;
        }
    }
    // inMaps is still set here when "endmaps" never came.
    if (!haveSignal || !haveApplication || !haveSystem || inMaps)
        return std::nullopt;

    // Grouped by module so that the symbolizer is started once per file, not once per frame.
    std::map<QString, std::vector<std::uintptr_t>> lookups;
    for (size_t i = 0; i < report.frames.size(); ++i) {
        Frame& frame = report.frames[i];
        for (const Mapping& mapping : mappings) {
            if (frame.address >= mapping.start && frame.address < mapping.end && !mapping.path.isEmpty()) {
                frame.module = mapping.path;
                // For example, address 0x5234 in a mapping that starts at 0x5000 with file offset
                // 0x1000 gives 0x234 + 0x1000 = 0x1234.
                frame.offset = frame.address - mapping.start + mapping.fileOffset;
                break;
            }
        }
        // Names such as [vdso] do not start with a slash and have no file to ask about.
        if (resolveSymbols && !frame.module.isEmpty() && frame.module.startsWith(QLatin1Char('/')))
            lookups[frame.module];
    }
    std::map<std::pair<QString, size_t>, QString> symbols;
    for (auto& [module, addresses] : lookups) {
        const bool fixed = isFixedAddressImage(module);
        std::vector<size_t> frameIndexes;
        for (size_t i = 0; i < report.frames.size(); ++i) {
            const Frame& frame = report.frames[i];
            if (frame.module != module)
                continue;
            // A return address points after the call; look up the call.
            const std::uintptr_t at = (fixed ? frame.address : frame.offset) - (i > 0 ? 1 : 0);
            addresses.push_back(at);
            // Runs parallel to addresses, so a result found for addresses[k] can be stored for the
            // right frame.
            frameIndexes.push_back(i);
        }
        const std::map<std::uintptr_t, QString> found = symbolsFor(module, addresses);
        for (size_t k = 0; k < addresses.size(); ++k)
            if (const auto it = found.find(addresses[k]); it != found.end())
                symbols[{module, frameIndexes[k]}] = it->second;
    }

    QString text;
    text += QStringLiteral("Signal: %1 (%2)\n").arg(report.signalName).arg(report.signalNumber);
    text += QStringLiteral("Application: %1\n").arg(report.applicationVersion);
    text += QStringLiteral("System: %1\n\nBacktrace:\n").arg(report.systemVersion);
    for (size_t i = 0; i < report.frames.size(); ++i) {
        const Frame& frame = report.frames[i];
        QString line = QStringLiteral("%1  0x%2").arg(i, -3).arg(qulonglong(frame.address), 16, 16, QLatin1Char('0'));
        if (!frame.module.isEmpty())
            line += QStringLiteral("  %1+0x%2").arg(QFileInfo(frame.module).fileName()).arg(qulonglong(frame.offset), 0, 16);
        if (const auto it = symbols.find({frame.module, i}); it != symbols.end())
            line += QStringLiteral("  ") + it->second;
        text += line + QLatin1Char('\n');
    }
    report.text = text;
    return report;
}

void CrashReporter::purgePendingReport()
{
    QFile::remove(m_reportPath);
    // The scratch file of the running reporter stays open for the handler.
    if (g_reportFd < 0 || QFile::encodeName(scratchPathFor(m_reportPath)) != QByteArray(g_scratchPath))
        QFile::remove(scratchPathFor(m_reportPath));
}

bool CrashReporter::enable()
{
    const QString scratch = scratchPathFor(m_reportPath);
    QDir().mkpath(QFileInfo(m_reportPath).absolutePath());
    const QByteArray header = (QStringLiteral("app ") + m_applicationVersion + QStringLiteral("\nos ") + m_systemVersion
                               + QLatin1Char('\n'))
                                  .toUtf8();
    char newHeader[sizeof g_header];
    // Checked before anything is opened or changed, so a header that is too long leaves an active
    // reporter working.
    if (size_t(header.size()) >= sizeof newHeader)
        return false;
    // Opened ahead of time so the handler only has to write. The file is readable by its owner
    // alone and is not inherited by programs this process starts.
    const int fd = ::open(QFile::encodeName(scratch).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Block the handled signals while the shared state changes.
    sigset_t handled, previous;
    sigemptyset(&handled);
    for (int signalNumber : kHandledSignals)
        sigaddset(&handled, signalNumber);
    pthread_sigmask(SIG_BLOCK, &handled, &previous);
    const int oldFd = g_reportFd;
    // Without a descriptor the handler writes nothing, so it cannot use half-replaced paths or
    // header text.
    g_reportFd = -1;
    const bool pathsFit = copyPath(g_scratchPath, sizeof g_scratchPath, QFile::encodeName(scratch))
                          && copyPath(g_reportPath, sizeof g_reportPath, QFile::encodeName(m_reportPath));
    std::memcpy(g_header, header.constData(), size_t(header.size()));
    g_header[header.size()] = '\0';
    if (pathsFit)
        g_reportFd = fd;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (oldFd >= 0 && oldFd != fd)
        ::close(oldFd);
    if (!pathsFit) {
        ::close(fd);
        return false;
    }

    // The first backtrace loads the unwinder; do it now, not in the handler.
    void* warmUp[2];
    backtrace(warmUp, 2);

    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    stack.ss_flags = 0;
    if (::sigaltstack(&stack, nullptr) != 0)
        return false;
    struct sigaction action{};
    action.sa_sigaction = crashHandler;
    // SA_ONSTACK selects the stack registered above; SA_RESETHAND puts back the default action as
    // soon as the handler is entered.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    // On a repeated enable() the current action is crashHandler itself. Saving it would make
    // disable() reinstall it instead of the action found at first.
    for (size_t i = 0; i < std::size(kHandledSignals); ++i)
        if (::sigaction(kHandledSignals[i], &action, g_installed ? nullptr : &g_previousActions[i]) != 0)
            return false;
    g_installed = true;
    g_handling = false;
    return true;
}

void CrashReporter::disable()
{
    // Handlers are put back before the descriptor is closed. A second call finds nothing installed
    // and no descriptor, and does nothing.
    if (g_installed) {
        for (size_t i = 0; i < std::size(kHandledSignals); ++i)
            ::sigaction(kHandledSignals[i], &g_previousActions[i], nullptr);
        g_installed = false;
    }
    const int fd = g_reportFd;
    g_reportFd = -1;
    if (fd >= 0) {
        ::close(fd);
        ::unlink(g_scratchPath);
    }
}

} // namespace platform
