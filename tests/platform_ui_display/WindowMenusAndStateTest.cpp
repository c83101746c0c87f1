// The document window driven with real X input (xdotool) on the program
// itself, in one run and a second one that opens the document again (the
// program's start is the costly part): the View menu's grid toggle from its
// key and from the open menu (the grid shows on the canvas and goes again);
// in the object browser's outline Delete removes the chosen row's graphic
// (its row goes, the other stays); the zoom the document was closed at
// comes back when it opens again. The code-area strip is
// grabbed for a look by eye.

#include "platform_ui_display/ProgramDriver.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLFileTypes.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "platform/Color.h"
#include "platform/Error.h"

#include <QColor>
#include <QPixmap>
#include <QUrl>

#include <memory>

namespace menusandstate {

using namespace programdriver;

QImage screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

bool white(QRgb pixel)
{
    return qRed(pixel) >= 254 && qGreen(pixel) >= 254 && qBlue(pixel) >= 254;
}

void wait(int milliseconds)
{
    QThread::msleep(milliseconds);
}

void pointerTo(const QPoint& point)
{
    xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

void keys(const QStringList& names)
{
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120")} + names);
}

// The white canvas in the window: the longest white run across the row
// (the window's middle one when none is given), and the white column
// through its middle.
std::optional<QRect> whiteCanvas(const QImage& shot, const QRect& window, int atRow = -1)
{
    const QRect area = window.intersected(shot.rect());
    const int row = atRow >= 0 ? atRow : area.center().y();
    int bestStart = -1, bestLength = 0, start = -1;
    for (int x = area.left(); x <= area.right() + 1; ++x) {
        const bool isWhite = x <= area.right() && white(shot.pixel(x, row));
        if (isWhite && start < 0)
            start = x;
        if (!isWhite && start >= 0) {
            if (x - start > bestLength) {
                bestLength = x - start;
                bestStart = start;
            }
            start = -1;
        }
    }
    if (bestLength < 40)
        return std::nullopt;
    const int column = bestStart + bestLength / 2;
    int top = row, bottom = row;
    while (top > area.top() && white(shot.pixel(column, top - 1)))
        --top;
    while (bottom < area.bottom() && white(shot.pixel(column, bottom + 1)))
        ++bottom;
    if (bottom - top < 40)
        return std::nullopt;
    return QRect(bestStart, top, bestLength, bottom - top + 1);
}

// The canvas found from the rows around the window's middle that shows the
// most of it (shapes on the canvas cut the white runs of some rows).
std::optional<QRect> widestCanvas(const QImage& shot, const QRect& window)
{
    std::optional<QRect> best;
    for (int k = -25; k <= 25; ++k)
        if (const auto found = whiteCanvas(shot, window, window.center().y() + 10 * k))
            if (!best || found->width() * found->height() > best->width() * best->height())
                best = found;
    return best;
}

int nonWhitePixels(const QImage& shot, const QRect& rect)
{
    int count = 0;
    const QRect inside = rect.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!white(shot.pixel(x, y)))
                ++count;
    return count;
}

// The middle of the pixels of exactly that colour (give or take a little) in the rectangle.
std::optional<QPoint> centreOfColour(const QImage& shot, const QRect& rect, const QColor& colour, int atLeast)
{
    qint64 sumX = 0, sumY = 0, count = 0;
    const QRect inside = rect.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (std::abs(qRed(p) - colour.red()) < 30 && std::abs(qGreen(p) - colour.green()) < 30
                && std::abs(qBlue(p) - colour.blue()) < 30) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    if (count < atLeast)
        return std::nullopt;
    return QPoint(int(sumX / count), int(sumY / count));
}

// A saved document whose canvas holds a red rectangle "Red" behind a blue
// one "Blue", side by side.
QString saveRedAndBlue(const QTemporaryDir& dir)
{
    auto document = DLDocument::document();
    document->finishLoading();
    const auto canvas = document->allCanvases().front();
    const double w = canvas->width(), h = canvas->height();
    const auto add = [&](const QString& name, const platform::Rect& frame, const platform::Color& colour) {
        auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        shape->setName(name);
        shape->setFrame(frame);
        shape->setFill(document->library()->addColorWithName(name, colour));
        canvas->rootGroup()->addGraphic(shape);
    };
    add(QStringLiteral("Red"), platform::Rect(w * 0.1, h * 0.3, w * 0.3, h * 0.4),
        platform::Color::colorWithSRGBRed(1, 0, 0));
    add(QStringLiteral("Blue"), platform::Rect(w * 0.6, h * 0.3, w * 0.3, h * 0.4),
        platform::Color::colorWithSRGBRed(0, 0, 1));
    const QString path = dir.filePath(QStringLiteral("RedAndBlue.drawlume"));
    platform::Error error;
    return document->writeToURL(QUrl::fromLocalFile(path), kDLDocumentPackageType, &error) ? path : QString();
}

class WindowMenusAndState : public ::testing::Test {
protected:
    void SetUp() override
    {
        DL_REQUIRE_TOOL(programDisplayAvailable(), "an X display");
        DL_REQUIRE_PROGRAM("xdotool");
    }

    // Starts the program (with a kept home when given) and answers its
    // window, put at the top left at 1200 × 900, in front, with the keyboard.
    std::optional<WindowFrame> start(const QStringList& arguments, const QString& home = {})
    {
        // An earlier run's home (and so the home it kept) lives on with it.
        if (run)
            earlierRuns.push_back(std::move(run));
        run = std::make_unique<ProgramRun>(programPath(), arguments, true, std::vector<std::pair<QString, QString>>{},
                                           home);
        const auto window = waitForDocumentWindow(*run, 120000);
        if (!window)
            return std::nullopt;
        xdotool({QStringLiteral("windowmove"), window->id, QStringLiteral("0"), QStringLiteral("0")});
        xdotool({QStringLiteral("windowsize"), window->id, QStringLiteral("1200"), QStringLiteral("900")});
        xdotool({QStringLiteral("windowraise"), window->id});
        xdotool({QStringLiteral("windowfocus"), window->id});
        for (int tries = 0; tries < 40; ++tries) {
            wait(500);
            const auto rect = frameOfWindow(window->id);
            if (rect && rect->size() == QSize(1200, 900) && widestCanvas(screen(), *rect)) {
                wait(1000);
                return WindowFrame{window->id, *rect};
            }
        }
        return std::nullopt;
    }

    // Waits for the program's end after its last window closed.
    void expectCleanEnd()
    {
        ASSERT_TRUE(run->finish(60000)) << "the program ended with its last window";
        EXPECT_EQ(run->process.exitCode(), 0) << run->errors.toStdString();
        EXPECT_FALSE(run->errors.contains(QLatin1String("ASSERT FAILED"))) << run->errors.toStdString();
    }

    std::unique_ptr<ProgramRun> run;
    std::vector<std::unique_ptr<ProgramRun>> earlierRuns;
};

TEST_F(WindowMenusAndState, GridFromKeyAndMenuOutlineDeleteAndTheZoomKeptForTheNextOpening)
{
    QTemporaryDir dir;
    const QString path = saveRedAndBlue(dir);
    ASSERT_FALSE(path.isEmpty());
    const auto window = start({path});
    ASSERT_TRUE(window) << "the document's window showed";
    const auto canvas = widestCanvas(screen(), window->rect);
    ASSERT_TRUE(canvas);
    // The band above the shapes, clear of the canvas's edges and origin mark.
    const QRect band = canvas->adjusted(canvas->width() / 4, canvas->height() / 8, -canvas->width() / 4,
                                        -canvas->height() * 3 / 4);
    ASSERT_EQ(nonWhitePixels(screen(), band), 0) << "no grid at first";

    // ---- View > Show Grid from its key, Hide Grid from the open menu
    pointerTo(band.center());
    wait(300);
    keys({QStringLiteral("ctrl+apostrophe")});
    wait(1000);
    EXPECT_GT(nonWhitePixels(screen(), band), 50) << "Show Grid drew the grid";

    // The code-area strip, for the eye: the dark header band below the canvas.
    const QImage shot = screen();
    int stripTop = -1;
    for (int y = canvas->bottom(); y < window->rect.bottom() && stripTop < 0; ++y) {
        int dark = 0;
        for (int x = canvas->left(); x < canvas->right(); ++x)
            if (qGray(shot.pixel(x, y)) < 90)
                ++dark;
        if (dark > canvas->width() * 3 / 4)
            stripTop = y;
    }
    if (stripTop >= 0) {
        const int left = std::max(window->rect.left(), canvas->left() - 200);
        shot.copy(QRect(left, stripTop - 4, std::min(1000, window->rect.right() - left), 32))
            .save(testsupport::outputPath(QStringLiteral("platform_ui_display/code-area-strip.png")));
    }

    // File's menu opened with the mouse, two menus to the right to View
    // (which opens with its first item chosen); Show Grid (now Hide Grid) is
    // seven items further down (Zoom Out, Actual Size, Zoom to Fit, the code
    // and library items, the display density, then the grid; the hidden
    // default-size item and the separators are passed over).
    const auto file = openFileMenu(*run, *window, 20000);
    ASSERT_TRUE(file) << "the File menu opened";
    keys({QStringLiteral("Right"), QStringLiteral("Right")});
    wait(500);
    QStringList down;
    for (int i = 0; i < 7; ++i)
        down << QStringLiteral("Down");
    keys(down + QStringList{QStringLiteral("Return")});
    wait(1000);
    EXPECT_EQ(nonWhitePixels(screen(), band), 0) << "Hide Grid took it away";

    // ---- the outline: its rows show each shape's small picture in the
    // right-hand column, the frontmost (Blue) first
    const QRect column(window->rect.right() - 320, window->rect.top(), 320, window->rect.height() / 2);
    const auto rowsOf = [&]() {
        const QImage now = screen();
        return std::pair{centreOfColour(now, column, QColor(255, 0, 0), 6),
                         centreOfColour(now, column, QColor(0, 0, 255), 6)};
    };
    auto [red, blue] = rowsOf();
    ASSERT_TRUE(red && blue) << "both rows show their pictures";
    ASSERT_LT(blue->y(), red->y()) << "the frontmost first";
    // Polls the rows (a busy machine draws late) until `done` holds.
    const auto waitForRows = [&](const auto& done) {
        for (int tries = 0; tries < 20; ++tries) {
            std::tie(red, blue) = rowsOf();
            if (done())
                return;
            wait(250);
        }
    };
    // Red's row chosen, then Delete in the outline.
    clickAt(*red);
    wait(600);
    keys({QStringLiteral("Delete")});
    waitForRows([&] { return !red; });
    EXPECT_FALSE(red) << "Red's row went";
    EXPECT_TRUE(blue) << "Blue's row stays";

    // ---- View > Zoom Out twice, from its key; saved and closed
    pointerTo(canvas->center());
    wait(300);
    keys({QStringLiteral("ctrl+minus"), QStringLiteral("ctrl+minus")});
    wait(1500);
    const auto zoomedOut = widestCanvas(screen(), window->rect);
    ASSERT_TRUE(zoomedOut);
    EXPECT_LT(zoomedOut->width(), canvas->width() * 3 / 4) << "zoomed out";
    keys({QStringLiteral("ctrl+s")});
    wait(1500);
    const QString home = run->home();
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+w")});
    expectCleanEnd();
    platform::Error error;
    const auto saved = DLDocument::documentWithContentsOfURL(QUrl::fromLocalFile(path), QString(), &error);
    ASSERT_TRUE(saved) << error.localizedDescription.toStdString();
    const auto shapes = saved->allCanvases().front()->rootGroup()->shapesAndGroups();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes.front()->name(), QStringLiteral("Blue"));

    // ---- opened again (the same home): the zoom and place it was closed at
    const auto again = start({path}, home);
    ASSERT_TRUE(again) << "the document's window showed again";
    const auto reopened = widestCanvas(screen(), again->rect);
    ASSERT_TRUE(reopened);
    EXPECT_NEAR(reopened->width(), zoomedOut->width(), 2) << "the zoom it was closed at";
    EXPECT_NEAR(reopened->center().x(), zoomedOut->center().x(), 3) << "the same place";
    EXPECT_NEAR(reopened->center().y(), zoomedOut->center().y(), 3);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+w")});
    expectCleanEnd();
}

} // namespace menusandstate
