/*
 * Compiles drawing sources with clang against GNUstep, runs the resulting executable and reads
 * back the raw pictures it leaves in the folder. writeBuildAndRun hands its files to buildAndRun,
 * which ends in runBuilt, so a failure on the way comes back as one assertion result. Folder
 * arguments are joined to file names without a separator and have to end in a slash. The
 * executable stays in the folder, which lets runBuilt start it again from a later canvas.
 */
#include "RunProgram.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

namespace runprogram {

namespace {

QString sourceDir() { return QDir(QStringLiteral(DRAWLUME_FIXTURES)).absoluteFilePath(QStringLiteral("../codegen_check")); }

// An empty list means the program failed or printed nothing; callers can't tell which.
// simplified() turns newlines and runs of blanks into single spaces, so "-I/a  -DB\n" becomes two
// arguments. Quotes are not interpreted, so a flag must not hold a space.
QStringList splitFlags(const QString& program, const QStringList& arguments)
{
    QByteArray out;
    if (testsupport::runProgram(program, arguments, &out) != 0)
        return {};
    return QString::fromLocal8Bit(out).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Answers the first thing found missing, so gnustep-config is known to exist before it is run for
// the library folder.
QString toolsMissing()
{
    for (const char* program : {"clang", "gnustep-config", "pkg-config"})
        if (!testsupport::haveProgram(QString::fromLatin1(program)))
            return QString::fromLatin1(program);
    const QStringList library = splitFlags(QStringLiteral("gnustep-config"), {QStringLiteral("--variable=GNUSTEP_SYSTEM_LIBRARY")});
    if (library.isEmpty() ||
        QDir(library.front() + QStringLiteral("/Bundles")).entryList({QStringLiteral("libgnustep-back-*.bundle")}, QDir::Dirs).isEmpty())
        return QStringLiteral("GNUstep's drawing back-end (gnustep-back0.29, gnustep-back0.29-cairo)");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("an X display (the test command runs under Xvfb)");
    return {};
}

::testing::AssertionResult buildAndRun(const QStringList& sources, const QString& folder, QStringList* lines)
{
    const QString dir = sourceDir();
    QStringList arguments = {QStringLiteral("-fobjc-runtime=gcc"), QStringLiteral("-I/usr/lib/gcc/x86_64-linux-gnu/12/include"),
                             QStringLiteral("-w"), QStringLiteral("-I") + dir + QStringLiteral("/prelude"),
                             QStringLiteral("-I") + dir + QStringLiteral("/run")};
    arguments += splitFlags(QStringLiteral("gnustep-config"), {QStringLiteral("--objc-flags")});
    arguments += splitFlags(QStringLiteral("pkg-config"), {QStringLiteral("--cflags"), QStringLiteral("cairo")});
    arguments += sources;
    arguments += {dir + QStringLiteral("/run/RunHarness.m"), dir + QStringLiteral("/run/RunStyleClass.m"),
                  dir + QStringLiteral("/run/CoreGraphicsStandIn.m"), dir + QStringLiteral("/run/UIKitShim.m"), QStringLiteral("-o"),
                  folder + QStringLiteral("canvases")};
    arguments += splitFlags(QStringLiteral("gnustep-config"), {QStringLiteral("--gui-libs")});
    arguments += splitFlags(QStringLiteral("pkg-config"), {QStringLiteral("--libs"), QStringLiteral("cairo")});
    arguments += QStringLiteral("-lX11");
    QProcess clang;
    clang.setProcessChannelMode(QProcess::MergedChannels);
    clang.start(QStringLiteral("clang"), arguments);
    // A clang that can't be started makes the wait fail; one that runs has no time limit. On a
    // failed build *lines is left as it was.
    if (!clang.waitForFinished(-1) || clang.exitStatus() != QProcess::NormalExit || clang.exitCode() != 0)
        return ::testing::AssertionFailure() << "the program does not build (" << sources.join(QStringLiteral(", ")).toStdString() << "):\n"
                                             << clang.readAll().toStdString();
    return runBuilt(folder, 0, lines);
}

::testing::AssertionResult runBuilt(const QString& folder, int first, QStringList* lines)
{
    QProcess runner;
    runner.start(folder + QStringLiteral("canvases"), {folder, QString::number(first)});
    // Waits five minutes at most. The second wait below lets a killed process end before its
    // output and exit state are read.
    const bool finished = runner.waitForFinished(300000);
    if (!finished)
        runner.kill();
    runner.waitForFinished();
    *lines = QString::fromUtf8(runner.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // *lines is filled by now, so a crash or timeout still gives the caller what was printed
    // before it. Only the last 4000 bytes of the error output are quoted.
    if (!finished || runner.exitStatus() != QProcess::NormalExit || runner.exitCode() != 0)
        return ::testing::AssertionFailure() << "the program failed:\n" << runner.readAllStandardError().right(4000).toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult writeBuildAndRun(const QList<std::pair<QString, QString>>& namedSources, const QString& folder,
                                            QStringList* lines)
{
    QStringList files;
    for (const auto& [name, text] : namedSources) {
        const QString path = folder + name;
        // The file closes at the end of the pass, which flushes it before clang reads it.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        out.write(text.toUtf8());
        files << path;
    }
    return buildAndRun(files, folder, lines);
}

platform::Bitmap readPicture(const QString& path, int width, int height)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    // The raw pixels carry no size, so the byte count is the only check: 240 by 120 needs exactly
    // 115200 bytes.
    if (data.size() != qsizetype(width) * height * 4)
        return {};
    platform::Bitmap bitmap(width, height);
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Bytes lie as red, green, blue, alpha and are packed with alpha on top: 80 00 00 80
            // becomes 0x80800000.
            const uchar* p = bytes + (qsizetype(y) * width + x) * 4;
            bitmap.setPixelPremultiplied(x, y, uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    return bitmap;
}

void savePicture(const platform::Bitmap& bitmap, const QString& path)
{
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            image.setPixel(x, y, bitmap.pixelPremultiplied(x, y));
    image.save(path);
}

} // namespace runprogram
