#pragma once
// A file or a directory tree held in memory: what a document hands over to be
// written, and what is read back before a document decodes it.
//
// Reading is bounded (total bytes, entries, depth) and never follows symbolic
// links, so a hostile package cannot make the reader wander or exhaust memory.
// Writing is atomic: the whole file or tree is written beside the target
// under a temporary name, flushed, and then put in place with one rename (an
// exchange when something is already there). A failed write leaves the
// previous file or package exactly as it was.

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace platform {

class FileWrapper {
public:
    enum class Kind { RegularFile, Directory };

    struct ReadLimits {
        qint64 maximumBytes = 1024LL * 1024 * 1024;  // all regular files together
        qint64 maximumEntries = 100'000;             // files and directories
        int maximumDepth = 32;                       // directories inside each other
    };

    // A regular file with these contents.
    static std::shared_ptr<FileWrapper> regularFile(const QByteArray& contents);
    // An empty directory.
    static std::shared_ptr<FileWrapper> directory();

    Kind kind() const { return m_kind; }
    bool isRegularFile() const { return m_kind == Kind::RegularFile; }
    bool isDirectory() const { return m_kind == Kind::Directory; }

    // The contents of a regular file (empty for a directory).
    const QByteArray& regularFileContents() const { return m_contents; }

    // The children of a directory by name, in name order.
    const std::map<QString, std::shared_ptr<FileWrapper>>& fileWrappers() const { return m_children; }
    std::shared_ptr<FileWrapper> childNamed(const QString& name) const;
    // Adds (or replaces) a child. The name must be a single path component;
    // anything else ("", ".", "..", names with "/") is refused with false.
    bool addFileWrapper(const QString& name, std::shared_ptr<FileWrapper> child);

    // Reads the file or directory at the path. Symbolic links, devices and
    // other special files are refused, as is anything beyond the limits.
    // Null with *error set on failure.
    static std::shared_ptr<FileWrapper> readFromPath(const QString& path, QString* error = nullptr);
    static std::shared_ptr<FileWrapper> readFromPath(const QString& path, const ReadLimits& limits,
                                                     QString* error = nullptr);

    // Writes the wrapper to the path atomically (see above). False with
    // *error set on failure; the path then holds what it held before.
    bool writeAtomically(const QString& path, QString* error = nullptr) const;

    // Tests: called with the path of every regular file about to be written
    // into the temporary tree; answering true makes that write fail, as a
    // full disk would. An empty function removes the hook.
    using WriteFaultHook = std::function<bool(const QString& path)>;
    static void setWriteFaultHookForTesting(WriteFaultHook hook);

private:
    explicit FileWrapper(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    QByteArray m_contents;
    std::map<QString, std::shared_ptr<FileWrapper>> m_children;
};

using FileWrapperPtr = std::shared_ptr<FileWrapper>;

// A file the program kept at an older place moves with it: when nothing is at
// `path` yet and a regular file is at `oldPath`, its contents are written to
// `path` atomically (folders made as needed; the old file stays, untouched).
// True when the file was taken over; false when `path` already held
// something, nothing was at the old place, or reading or writing failed.
bool adoptFileFromOldPlace(const QString& oldPath, const QString& path);

} // namespace platform
