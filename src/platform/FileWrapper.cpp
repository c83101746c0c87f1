#include "platform/FileWrapper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

FileWrapper::WriteFaultHook& writeFaultHook()
{
    static FileWrapper::WriteFaultHook hook;
    return hook;
}

QString systemError(const QString& what, const QString& path, int err)
{
    return QStringLiteral("%1 \"%2\": %3").arg(what, path, QString::fromLocal8Bit(std::strerror(err)));
}

bool isSingleComponent(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

struct ReadState {
    FileWrapper::ReadLimits limits;
    qint64 bytes = 0;
    qint64 entries = 0;
    QString error;
};

// A large buffer is usually fresh memory, and read() would take a page fault
// for every 4 KB page it fills, which costs far more than copying the bytes
// (a 140 MB document: some 35,000 faults). Asked for huge pages and faulted in
// by one call, it takes a few dozen. Only a hint: where the kernel refuses,
// read() faults the pages in as before.
void prepareLargeBuffer(char* data, qsizetype size)
{
    constexpr quintptr kHugePage = quintptr(2) << 20;
    if (size < qsizetype(8 * kHugePage))
        return;
    const quintptr begin = (quintptr(data) + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr end = (quintptr(data) + quintptr(size)) & ~(kHugePage - 1);
    if (end <= begin)
        return;
    void* const start = reinterpret_cast<void*>(begin);
#if defined(MADV_HUGEPAGE)
    (void)madvise(start, end - begin, MADV_HUGEPAGE);
#endif
#if defined(MADV_POPULATE_WRITE)
    (void)madvise(start, end - begin, MADV_POPULATE_WRITE);
#endif
}

bool readRegularFile(int fd, const struct stat& st, const QString& path, ReadState& state, QByteArray& out)
{
    if (st.st_size > state.limits.maximumBytes - state.bytes) {
        // The sizes tell a damaged file from a document grown too large.
        const QString size = QString::number(qint64(st.st_size));
        const QString limit = QString::number(state.limits.maximumBytes);
        state.error = state.bytes == 0
            ? QStringLiteral("\"%1\" is too large to read: %2 bytes, more than the limit of %3 bytes")
                  .arg(path, size, limit)
            : QStringLiteral("\"%1\" is too large to read: %2 bytes, more than the %3 bytes left of the limit of "
                             "%4 bytes for the whole document")
                  .arg(path, size, QString::number(state.limits.maximumBytes - state.bytes), limit);
        return false;
    }
    out.resize(qsizetype(st.st_size));
    prepareLargeBuffer(out.data(), out.size());
    qint64 done = 0;
    while (done < st.st_size) {
        const ssize_t n = ::read(fd, out.data() + done, size_t(st.st_size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            state.error = systemError(QStringLiteral("Cannot read"), path, errno);
            return false;
        }
        if (n == 0)
            break;  // the file shrank while being read
        done += n;
    }
    out.truncate(qsizetype(done));
    state.bytes += done;
    return true;
}

std::shared_ptr<FileWrapper> readAt(int dirFd, const char* name, const QString& path, int depth, ReadState& state);

std::shared_ptr<FileWrapper> readOpened(int fd, const QString& path, int depth, ReadState& state)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        state.error = systemError(QStringLiteral("Cannot inspect"), path, errno);
        return nullptr;
    }
    if (++state.entries > state.limits.maximumEntries) {
        state.error = QStringLiteral("\"%1\" holds too many files").arg(path);
        return nullptr;
    }
    if (S_ISREG(st.st_mode)) {
        QByteArray contents;
        if (!readRegularFile(fd, st, path, state, contents))
            return nullptr;
        return FileWrapper::regularFile(contents);
    }
    if (!S_ISDIR(st.st_mode)) {
        state.error = QStringLiteral("\"%1\" is neither a file nor a folder").arg(path);
        return nullptr;
    }
    if (depth >= state.limits.maximumDepth) {
        state.error = QStringLiteral("\"%1\" is nested too deeply").arg(path);
        return nullptr;
    }
    const int listFd = ::dup(fd);
    if (listFd < 0) {
        state.error = systemError(QStringLiteral("Cannot list"), path, errno);
        return nullptr;
    }
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        state.error = systemError(QStringLiteral("Cannot list"), path, errno);
        return nullptr;
    }
    auto wrapper = FileWrapper::directory();
    bool ok = true;
    while (struct dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const QString childName = QFile::decodeName(entry->d_name);
        auto child = readAt(fd, entry->d_name, path + QLatin1Char('/') + childName, depth + 1, state);
        if (!child || !wrapper->addFileWrapper(childName, child)) {
            if (state.error.isEmpty())
                state.error = QStringLiteral("\"%1\" has an unusable name").arg(path);
            ok = false;
            break;
        }
    }
    ::closedir(dir);
    return ok ? wrapper : nullptr;
}

std::shared_ptr<FileWrapper> readAt(int dirFd, const char* name, const QString& path, int depth, ReadState& state)
{
    // Looked at before opening, so that no device or pipe is ever opened;
    // O_NOFOLLOW then refuses a link swapped in meanwhile.
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        state.error = systemError(QStringLiteral("Cannot open"), path, errno);
        return nullptr;
    }
    if (S_ISLNK(st.st_mode)) {
        state.error = QStringLiteral("\"%1\" is a symbolic link").arg(path);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        state.error = QStringLiteral("\"%1\" is neither a file nor a folder").arg(path);
        return nullptr;
    }
    Fd fd(::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.fd < 0) {
        state.error = errno == ELOOP ? QStringLiteral("\"%1\" is a symbolic link").arg(path)
                                     : systemError(QStringLiteral("Cannot open"), path, errno);
        return nullptr;
    }
    return readOpened(fd.fd, path, depth, state);
}

// ---- writing ----------------------------------------------------------------------------------

bool writeAll(int fd, const QByteArray& data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

bool writeTree(const FileWrapper& wrapper, int dirFd, const QByteArray& name, const QString& path, QString* error)
{
    if (wrapper.isRegularFile()) {
        if (writeFaultHook() && writeFaultHook()(path)) {
            *error = systemError(QStringLiteral("Cannot write"), path, ENOSPC);
            return false;
        }
        Fd fd(::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (fd.fd < 0 || !writeAll(fd.fd, wrapper.regularFileContents()) || ::fsync(fd.fd) != 0) {
            *error = systemError(QStringLiteral("Cannot write"), path, errno);
            return false;
        }
        return true;
    }
    if (::mkdirat(dirFd, name.constData(), 0777) != 0) {
        *error = systemError(QStringLiteral("Cannot create the folder"), path, errno);
        return false;
    }
    Fd fd(::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.fd < 0) {
        *error = systemError(QStringLiteral("Cannot open the folder"), path, errno);
        return false;
    }
    for (const auto& [childName, child] : wrapper.fileWrappers())
        if (!writeTree(*child, fd.fd, QFile::encodeName(childName), path + QLatin1Char('/') + childName, error))
            return false;
    ::fsync(fd.fd);
    return true;
}

void removeTree(const QString& path)
{
    QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace

std::shared_ptr<FileWrapper> FileWrapper::regularFile(const QByteArray& contents)
{
    std::shared_ptr<FileWrapper> w(new FileWrapper(Kind::RegularFile));
    w->m_contents = contents;
    return w;
}

std::shared_ptr<FileWrapper> FileWrapper::directory()
{
    return std::shared_ptr<FileWrapper>(new FileWrapper(Kind::Directory));
}

std::shared_ptr<FileWrapper> FileWrapper::childNamed(const QString& name) const
{
    auto it = m_children.find(name);
    return it == m_children.end() ? nullptr : it->second;
}

bool FileWrapper::addFileWrapper(const QString& name, std::shared_ptr<FileWrapper> child)
{
    if (m_kind != Kind::Directory || !child || !isSingleComponent(name))
        return false;
    m_children[name] = std::move(child);
    return true;
}

std::shared_ptr<FileWrapper> FileWrapper::readFromPath(const QString& path, QString* error)
{
    return readFromPath(path, ReadLimits(), error);
}

std::shared_ptr<FileWrapper> FileWrapper::readFromPath(const QString& path, const ReadLimits& limits, QString* error)
{
    ReadState state;
    state.limits = limits;
    // A link given as the document itself is followed (documents are opened
    // through links); links inside it are not.
    const QFileInfo info(path);
    const QString resolved = info.isSymLink() ? info.canonicalFilePath() : path;
    auto wrapper = readAt(AT_FDCWD, QFile::encodeName(resolved).constData(), path, 0, state);
    if (!wrapper && error)
        *error = state.error;
    return wrapper;
}

bool FileWrapper::writeAtomically(const QString& path, QString* error) const
{
    QString ignored;
    QString& err = error ? *error : ignored;
    // A file saved through a symbolic link goes to the link's target (as
    // editors do), so the link stays; a package path that is a link is
    // refused, since replacing the link would break it.
    QString destination = path;
    for (int hops = 0; QFileInfo(destination).isSymLink(); ++hops) {
        if (!isRegularFile()) {
            err = QStringLiteral("\"%1\" is a symbolic link").arg(path);
            return false;
        }
        if (hops == 40) {
            err = systemError(QStringLiteral("Cannot resolve"), path, ELOOP);
            return false;
        }
        const QFileInfo link(destination);
        const QString canonical = link.canonicalFilePath();
        destination = canonical.isEmpty() ? link.symLinkTarget() : canonical;  // empty: the target is still to be made
    }
    const QFileInfo target(destination);
    const QString dirPath = target.absolutePath();
    const QString name = target.fileName();
    if (!isSingleComponent(name)) {
        err = QStringLiteral("\"%1\" is not a file name").arg(path);
        return false;
    }
    Fd dirFd(::open(QFile::encodeName(dirPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.fd < 0) {
        err = systemError(QStringLiteral("Cannot open the folder"), dirPath, errno);
        return false;
    }
    // The temporary tree lives beside the target, on the same file system, so
    // the final step is a rename.
    const QString tempName = QStringLiteral(".%1.saving-%2").arg(name, QUuid::createUuid().toString(QUuid::Id128).left(12));
    const QString tempPath = dirPath + QLatin1Char('/') + tempName;
    const QByteArray tempBytes = QFile::encodeName(tempName);
    const QByteArray nameBytes = QFile::encodeName(name);
    if (!writeTree(*this, dirFd.fd, tempBytes, tempPath, &err)) {
        removeTree(tempPath);
        return false;
    }

    struct stat st {};
    const bool exists = ::fstatat(dirFd.fd, nameBytes.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    // A file replacing a file keeps its permissions.
    if (exists && S_ISREG(st.st_mode) && isRegularFile())
        ::fchmodat(dirFd.fd, tempBytes.constData(), st.st_mode & 07777, 0);
    bool placed = false;
    if (!exists || (S_ISREG(st.st_mode) && isRegularFile())) {
        // Nothing there, or a file replacing a file: rename() is atomic.
        placed = ::renameat(dirFd.fd, tempBytes.constData(), dirFd.fd, nameBytes.constData()) == 0;
    } else if (::renameat2(dirFd.fd, tempBytes.constData(), dirFd.fd, nameBytes.constData(), RENAME_EXCHANGE) == 0) {
        // The new tree is in place and the old one sits under the temporary name.
        placed = true;
    } else if (errno == EINVAL || errno == ENOSYS) {
        // No exchange on this file system: move the old one aside first and
        // put it back when the new one cannot take its place.
        const QByteArray asideBytes = tempBytes + ".old";
        if (::renameat(dirFd.fd, nameBytes.constData(), dirFd.fd, asideBytes.constData()) == 0) {
            if (::renameat(dirFd.fd, tempBytes.constData(), dirFd.fd, nameBytes.constData()) == 0) {
                placed = true;
                removeTree(dirPath + QLatin1Char('/') + QFile::decodeName(asideBytes));
            } else {
                const int saved = errno;
                ::renameat(dirFd.fd, asideBytes.constData(), dirFd.fd, nameBytes.constData());
                errno = saved;
            }
        }
    }
    if (!placed) {
        err = systemError(QStringLiteral("Cannot replace"), path, errno);
        removeTree(tempPath);
        return false;
    }
    ::fsync(dirFd.fd);
    // After an exchange the temporary name holds the previous version.
    removeTree(tempPath);
    return true;
}

void FileWrapper::setWriteFaultHookForTesting(WriteFaultHook hook)
{
    writeFaultHook() = std::move(hook);
}

bool adoptFileFromOldPlace(const QString& oldPath, const QString& path)
{
    if (oldPath.isEmpty() || path.isEmpty() || QFileInfo(oldPath).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return false;
    // Anything at the new place, even a broken link, is kept as it is.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
        return false;
    const auto old = FileWrapper::readFromPath(oldPath);
    if (!old || !old->isRegularFile())
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return old->writeAtomically(path);
}

} // namespace platform
