/*
 * Checks reading and writing of documents that are either a flat file or a package, meaning a
 * folder with files in it. The tests build a wrapper tree in memory, save it into a fresh
 * temporary folder, then read it back or look at the disk directly. Much of the attention goes to
 * what must survive: the earlier version after a failed save, a link and the mode of its target,
 * and a folder free of temporary files. The last test covers taking over a file from an older
 * location.
 */
#include "platform/FileWrapper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using platform::FileWrapper;

namespace {

// The smallest package used here: one file and one empty folder. The limit checks further down
// rely on these two entries and on the folder adding a level of depth.
std::shared_ptr<FileWrapper> package(const QByteArray& content)
{
    auto dir = FileWrapper::directory();
    dir->addFileWrapper(QStringLiteral("content.dldata"), FileWrapper::regularFile(content));
    dir->addFileWrapper(QStringLiteral("QuickLook"), FileWrapper::directory());
    return dir;
}

QByteArray readFile(const QString& path)
{
    // The marker keeps a file that can't be opened apart from one that is empty, which would
    // otherwise both read as no bytes.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Everything in the folder, so that no temporary file may be left behind.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class FileWrapperTest : public ::testing::Test {
protected:
    // The hook is static and would outlast the test that set it. Clearing it here also covers a
    // test that leaves early through a failed ASSERT, so later tests don't inherit failing writes.
    void TearDown() override { FileWrapper::setWriteFaultHookForTesting({}); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // A new folder for each test, removed with its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FileWrapperTest, PackageAndFileRoundTrip)
{
    ASSERT_TRUE(package("archive")->writeAtomically(path(QStringLiteral("a.drawlume"))));
    auto read = FileWrapper::readFromPath(path(QStringLiteral("a.drawlume")));
    ASSERT_TRUE(read && read->isDirectory());
    EXPECT_EQ(read->childNamed(QStringLiteral("content.dldata"))->regularFileContents(), QByteArray("archive"));
    EXPECT_TRUE(read->childNamed(QStringLiteral("QuickLook"))->isDirectory());
    // An empty folder must survive the round trip, not just folders that hold files.
    EXPECT_TRUE(read->childNamed(QStringLiteral("QuickLook"))->fileWrappers().empty());

    // The length is given because the data starts with a zero byte: taken as a C string it would
    // be empty. This shows that contents are handled as bytes and not as text.
    ASSERT_TRUE(FileWrapper::regularFile(QByteArray("\0flat", 5))->writeAtomically(path(QStringLiteral("b.dlvd"))));
    EXPECT_EQ(readFile(path(QStringLiteral("b.dlvd"))), QByteArray("\0flat", 5));
    EXPECT_EQ(entries(m_dir.path()), (QStringList{QStringLiteral("a.drawlume"), QStringLiteral("b.dlvd")}));
}

TEST_F(FileWrapperTest, LargeFilesReadBackWhole)
{
    // Sizes around where reading prepares its buffer in huge pages: below,
    // at, and above it by an odd amount, so the buffer's ends are never
    // aligned to a page.
    for (const qsizetype size : {qsizetype(16 << 20) - 1, qsizetype(16 << 20), qsizetype(19 << 20) + 4093}) {
        // The bytes may start uninitialised because the loop below writes every one of them.
        QByteArray bytes(size, Qt::Uninitialized);
        char* const out = bytes.data();
        // A xorshift generator with a fixed start, so each run uses the same bytes. The start must
        // not be zero, since shifts and exclusive-ors of zero stay zero. Varied bytes reveal a
        // block that was skipped or read to the wrong place, which a constant fill would hide.
        quint32 state = 2463534242u;
        for (qsizetype i = 0; i < size; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            out[i] = char(state);
        }
        const QString name = QStringLiteral("large-%1.dldata").arg(size);
        ASSERT_TRUE(FileWrapper::regularFile(bytes)->writeAtomically(path(name)));
        const auto read = FileWrapper::readFromPath(path(name));
        ASSERT_TRUE(read && read->isRegularFile());
        // Compared inside EXPECT_TRUE so that a mismatch prints the size and not megabytes of
        // contents.
        EXPECT_TRUE(read->regularFileContents() == bytes) << size;
    }
}

TEST_F(FileWrapperTest, SavingOverAnExistingOneReplacesItWhole)
{
    const QString target = path(QStringLiteral("doc.drawlume"));
    ASSERT_TRUE(package("first")->writeAtomically(target));
    // A stray file inside the old package does not survive: the package is replaced, not merged.
    QFile stray(target + QStringLiteral("/stray"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    ASSERT_TRUE(package("second")->writeAtomically(target));
    EXPECT_EQ(readFile(target + QStringLiteral("/content.dldata")), QByteArray("second"));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/stray")));
    // The replaced package must not remain beside the new one under a temporary name.
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("doc.drawlume")});

    // A flat file may replace a package and the other way round.
    ASSERT_TRUE(FileWrapper::regularFile("flat")->writeAtomically(target));
    EXPECT_EQ(readFile(target), QByteArray("flat"));
    ASSERT_TRUE(package("third")->writeAtomically(target));
    EXPECT_EQ(readFile(target + QStringLiteral("/content.dldata")), QByteArray("third"));
}

TEST_F(FileWrapperTest, AFailedSaveLeavesThePreviousVersionIntact)
{
    struct Case {
        const char* name;
        bool asPackage;
    };
    for (const Case c : {Case{"p.drawlume", true}, Case{"f.dlvd", false}}) {
        const QString target = path(QString::fromLatin1(c.name));
        // Where the saved bytes end up: inside the folder for a package, at the target itself for
        // a flat file.
        const QString contentPath = c.asPackage ? target + QStringLiteral("/content.dldata") : target;
        auto make = [&](const QByteArray& data) {
            return c.asPackage ? package(data) : FileWrapper::regularFile(data);
        };
        ASSERT_TRUE(make("good")->writeAtomically(target)) << c.name;

        // Returning true makes the write fail. The hook is set only after the good version is
        // saved, so there is something to lose.
        FileWrapper::setWriteFaultHookForTesting([](const QString&) { return true; });
        QString error;
        EXPECT_FALSE(make("lost")->writeAtomically(target, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty());
        // Cleared within the loop because the next case has to begin with a save that succeeds.
        FileWrapper::setWriteFaultHookForTesting({});

        EXPECT_EQ(readFile(contentPath), QByteArray("good")) << c.name;
    }
    EXPECT_EQ(entries(m_dir.path()), (QStringList{QStringLiteral("f.dlvd"), QStringLiteral("p.drawlume")}))
        << "no temporary left behind";

    // A folder that does not exist: an error, nothing written.
    QString error;
    // The parent folder is missing, and saving must report that instead of creating it.
    EXPECT_FALSE(package("x")->writeAtomically(path(QStringLiteral("missing/doc.drawlume")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FileWrapperTest, ReadingRefusesLinksSpecialFilesAndExcess)
{
    const QString pkg = path(QStringLiteral("evil.drawlume"));
    ASSERT_TRUE(package("data")->writeAtomically(pkg));
    // A link inside the package is refused whatever it points to, while a link to the package as a
    // whole is accepted at the end of this test.
    ASSERT_EQ(::symlink("/etc/passwd", QFile::encodeName(pkg + QStringLiteral("/link")).constData()), 0);
    QString error;
    EXPECT_EQ(FileWrapper::readFromPath(pkg, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("symbolic link"))) << error.toStdString();
    // Removes the link itself and not its target, so the next refusal can only be caused by the
    // pipe.
    QFile::remove(pkg + QStringLiteral("/link"));

    // Opening a pipe for reading normally blocks until a writer appears, so a reader that opened
    // it first and checked its type later would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pkg + QStringLiteral("/pipe")).constData(), 0600), 0);
    EXPECT_EQ(FileWrapper::readFromPath(pkg, &error), nullptr) << "a pipe is never opened";
    QFile::remove(pkg + QStringLiteral("/pipe"));
    // The package must be readable again at this point. Otherwise the refusals below could stem
    // from leftovers and not from the limits.
    ASSERT_NE(FileWrapper::readFromPath(pkg), nullptr);

    FileWrapper::ReadLimits small;
    // The content "data" has 4 bytes, one more than allowed.
    small.maximumBytes = 3;
    EXPECT_EQ(FileWrapper::readFromPath(pkg, small, &error), nullptr);
    // The error says how large the file is and what the limit is.
    EXPECT_TRUE(error.contains(QStringLiteral("4 bytes")) && error.contains(QStringLiteral("limit of 3 bytes")))
        << error.toStdString();
    // Resets the other limits to their defaults, so that each check tries one limit alone.
    small = {};
    // The package has two children, yet a limit of 2 is already too small to read it.
    small.maximumEntries = 2;
    EXPECT_EQ(FileWrapper::readFromPath(pkg, small, &error), nullptr);
    small = {};
    small.maximumDepth = 1;
    EXPECT_EQ(FileWrapper::readFromPath(pkg, small, &error), nullptr) << "QuickLook sits one level down";

    EXPECT_EQ(FileWrapper::readFromPath(path(QStringLiteral("nothing")), &error), nullptr);

    // The document itself may be reached through a link.
    ASSERT_EQ(::symlink(QFile::encodeName(pkg).constData(), QFile::encodeName(path(QStringLiteral("alias"))).constData()),
              0);
    EXPECT_NE(FileWrapper::readFromPath(path(QStringLiteral("alias"))), nullptr);
}

TEST_F(FileWrapperTest, SavingThroughALinkWritesItsTargetAndKeepsTheMode)
{
    const QString real = path(QStringLiteral("real.dlvd"));
    const QString link = path(QStringLiteral("link.dlvd"));
    ASSERT_TRUE(FileWrapper::regularFile("old")->writeAtomically(real));
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    // The link's target is relative and so resolves against the folder the link is in. The save
    // has to do the same.
    ASSERT_EQ(::symlink("real.dlvd", QFile::encodeName(link).constData()), 0);

    QString error;
    ASSERT_TRUE(FileWrapper::regularFile("new")->writeAtomically(link, &error)) << error.toStdString();
    // Replacing a file by renaming over the given path would turn the link into a plain file, so
    // the save has to work on the path behind it.
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays a link";
    EXPECT_EQ(readFile(real), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions. The mode was set by hand
    // above, and the replacement has to carry it over.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A link whose target does not exist yet makes the target.
    const QString dangling = path(QStringLiteral("dangling.dlvd"));
    ASSERT_EQ(::symlink("made.dlvd", QFile::encodeName(dangling).constData()), 0);
    ASSERT_TRUE(FileWrapper::regularFile("made")->writeAtomically(dangling, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(readFile(path(QStringLiteral("made.dlvd"))), QByteArray("made"));

    // A package is never saved through a link: the link and its target stay.
    const QString packageLink = path(QStringLiteral("p.drawlume"));
    ASSERT_EQ(::symlink("real.dlvd", QFile::encodeName(packageLink).constData()), 0);
    EXPECT_FALSE(package("x")->writeAtomically(packageLink, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("symbolic link"))) << error.toStdString();
    EXPECT_TRUE(QFileInfo(packageLink).isSymLink());
    EXPECT_EQ(readFile(real), QByteArray("new"));
    EXPECT_EQ(entries(m_dir.path()), (QStringList{QStringLiteral("dangling.dlvd"), QStringLiteral("link.dlvd"),
                                                  QStringLiteral("made.dlvd"), QStringLiteral("p.drawlume"),
                                                  QStringLiteral("real.dlvd")}));
}

TEST_F(FileWrapperTest, ChildNamesMustBeSinglePathComponents)
{
    auto dir = FileWrapper::directory();
    // Names become file names on disk, so an empty name, a dot name or one with a slash could lead
    // outside the folder or to no entry at all.
    for (const char* bad : {"", ".", "..", "a/b", "/abs"})
        EXPECT_FALSE(dir->addFileWrapper(QString::fromLatin1(bad), FileWrapper::regularFile("x"))) << bad;
    // The name is fine here. The refusal comes from the parent being a regular file, which can't
    // have children.
    EXPECT_FALSE(FileWrapper::regularFile("x")->addFileWrapper(QStringLiteral("child"), FileWrapper::directory()));
    EXPECT_TRUE(dir->fileWrappers().empty());
}

// A file kept at an older place (the settings under "Unknown Organization")
// is taken over once: only while nothing is at the new place.
TEST_F(FileWrapperTest, AFileAtItsOldPlaceIsTakenOverOnlyWhileTheNewPlaceIsEmpty)
{
    const QString old = path(QStringLiteral("Unknown Organization/Drawlume.cbor"));
    const QString moved = path(QStringLiteral("config/Norvane/Drawlume.cbor"));
    struct Case {
        const char* name;
        const char* oldContent;  // null: no file at the old place
        const char* newContent;  // null: nothing at the new place yet
        bool adopted;
        const char* expected;  // at the new place afterwards; null: nothing
    };
    // An empty old file differs from a missing one: it is still taken over and gives an empty file
    // at the new place. When both exist the new one wins and its contents stay.
    const Case cases[] = {
        {"old file, new place empty", "kept settings", nullptr, true, "kept settings"},
        {"both present: the new one stays", "old settings", "new settings", false, "new settings"},
        {"no old file", nullptr, nullptr, false, nullptr},
        {"old file empty", "", nullptr, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share both paths, so what the previous one left is removed first. For a file that
        // isn't there, remove() just returns false.
        QFile::remove(old);
        QFile::remove(moved);
        QDir().mkpath(QFileInfo(old).absolutePath());
        if (c.oldContent) {
            QFile f(old);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.oldContent);
        }
        if (c.newContent) {
            // The folder is made only when a new file is wanted. In the first case it doesn't
            // exist yet, so taking over the old file has to create it.
            QDir().mkpath(QFileInfo(moved).absolutePath());
            QFile f(moved);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.newContent);
        }
        EXPECT_EQ(platform::adoptFileFromOldPlace(old, moved), c.adopted);
        if (c.expected)
            EXPECT_EQ(readFile(moved), QByteArray(c.expected));
        else
            EXPECT_FALSE(QFileInfo::exists(moved));
        // The old file stays as it was, and a second call changes nothing.
        if (c.oldContent)
            EXPECT_EQ(readFile(old), QByteArray(c.oldContent));
        // After a takeover the new place is occupied, and in the other cases the reason for the
        // first refusal still holds, so the second call has to return false throughout.
        EXPECT_FALSE(platform::adoptFileFromOldPlace(old, moved));
        // Looks for unfinished copies, recognised by ".saving" in their names, next to the new
        // file.
        EXPECT_EQ(entries(QFileInfo(moved).absolutePath()).filter(QStringLiteral(".saving")).size(), 0);
    }
    // A folder at the old place is no settings file.
    QDir().mkpath(path(QStringLiteral("folder")));
    EXPECT_FALSE(platform::adoptFileFromOldPlace(path(QStringLiteral("folder")), path(QStringLiteral("elsewhere"))));
}
