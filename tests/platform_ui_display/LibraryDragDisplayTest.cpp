// A library colour dragged from one running program's sidebar to another's
// (two processes, a real X display): the drop merges the colour into the
// second document, whose colour section then shows its swatch.
#include "model/document/DLDocument.h"
#include "model/document/DLFileTypes.h"
#include "model/library/DLLibrary.h"
#include "platform/Color.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

namespace {

QString dragProgramPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../drawlume"));
}

QString saveDocumentWithColor(const QTemporaryDir& dir, const QString& name, bool withColor)
{
    auto document = DLDocument::document();
    document->finishLoading();
    if (withColor)
        document->library()->addColorWithName(QStringLiteral("Dragged Red"), platform::Color::colorWithSRGBRed(1, 0, 0));
    const QString path = dir.filePath(name + QStringLiteral(".drawlume"));
    platform::Error error;
    return document->writeToURL(QUrl::fromLocalFile(path), kDLDocumentPackageType, &error) ? path : QString();
}

QString runXdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The window of the program titled `title`, waited for; empty when none shows.
QString waitForWindow(const QString& title, QProcess& program)
{
    for (int i = 0; i < 150 && program.state() == QProcess::Running; ++i) {
        const QString id = runXdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    title})
                               .section(QLatin1Char('\n'), 0, 0);
        if (!id.isEmpty())
            return id;
        QThread::msleep(200);
    }
    return QString();
}

// Whether some pixel of the screen rectangle is clearly red.
bool hasRedPixel(const QRect& rect)
{
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (!image.rect().contains(x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 170 && c.green() < 90 && c.blue() < 90)
                return true;
        }
    return false;
}

} // namespace

TEST(LibraryDragDisplay, AColourDraggedBetweenTwoProgramsIsMergedIntoTheOther)
{
    DL_REQUIRE_TOOL(qgetenv("QT_QPA_PLATFORM") != "offscreen" && !qEnvironmentVariableIsEmpty("DISPLAY")
                        && QGuiApplication::platformName() == QLatin1String("xcb"),
                    "a real X display");
    DL_REQUIRE_PROGRAM("xdotool");
    DL_REQUIRE_TOOL(QFileInfo(dragProgramPath()).isExecutable(), "the drawlume program in the build folder");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = saveDocumentWithColor(dir, QStringLiteral("Drag Source"), true);
    const QString target = saveDocumentWithColor(dir, QStringLiteral("Drop Target"), false);
    ASSERT_FALSE(source.isEmpty());
    ASSERT_FALSE(target.isEmpty());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    QProcess first, second;
    for (auto [program, path] : {std::pair{&first, source}, std::pair{&second, target}}) {
        program->setProcessEnvironment(environment);
        program->start(dragProgramPath(), {path});
        ASSERT_TRUE(program->waitForStarted(10000));
    }
    const QString from = waitForWindow(QStringLiteral("Drag Source"), first);
    const QString to = waitForWindow(QStringLiteral("Drop Target"), second);
    const auto stop = [&] {
        for (QProcess* p : {&first, &second}) {
            p->kill();
            p->waitForFinished(5000);
        }
    };
    if (from.isEmpty() || to.isEmpty()) {
        stop();
        FAIL() << "both windows show";
    }
    // The target overlaps the source's canvas, leaving its sidebar free.
    runXdotool({QStringLiteral("windowmove"), from, QStringLiteral("0"), QStringLiteral("0")});
    runXdotool({QStringLiteral("windowmove"), to, QStringLiteral("240"), QStringLiteral("60")});
    runXdotool({QStringLiteral("windowraise"), to});
    QThread::msleep(1500);
    // The target's colour section is empty before the drop.
    const QRect targetColors(244, 140, 40, 24);
    EXPECT_FALSE(hasRedPixel(targetColors));

    // Press on the source's first colour row, move over the target's colours, release.
    runXdotool({QStringLiteral("mousemove"), QStringLiteral("60"), QStringLiteral("92"), QStringLiteral("mousedown"),
             QStringLiteral("1")});
    QThread::msleep(1000);
    // Slow steps: the drag starts only once the program has seen the press
    // move, and the target is found by the motion that follows.
    for (int x : {70, 80, 100, 150, 200, 260, 300, 320, 330, 332, 330}) {
        runXdotool({QStringLiteral("mousemove"), QString::number(x), QStringLiteral("140")});
        QThread::msleep(400);
    }
    QThread::msleep(1000);
    runXdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    bool merged = false;
    for (int i = 0; i < 20 && !merged; ++i) {
        QThread::msleep(250);
        merged = hasRedPixel(targetColors);
    }
    stop();
    EXPECT_TRUE(merged) << "the dragged colour's swatch in the target's colour section";
}
