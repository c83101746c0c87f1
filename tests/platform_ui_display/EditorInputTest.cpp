// The editor as a user meets it: the program itself under the test command's
// X display, driven with real input (xdotool) and looked at on the screen.
// The keys the Shapes menu shows pick their tools from a new window's first
// key press; Ctrl and Alt with the wheel zoom the canvas (X turns Alt+wheel
// into a sideways delta) while the wheel alone scrolls; clicks that only
// select leave a saved document unedited, so it closes without a question.

#include "platform_ui_display/ProgramDriver.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLFileTypes.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Error.h"

#include <QColor>
#include <QPixmap>
#include <QUrl>

#include <cmath>
#include <functional>
#include <memory>
#include <set>

namespace {

using namespace programdriver;

QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// The canvas's white; the desk around it is (250, 250, 250).
bool isWhite(QRgb pixel)
{
    return qRed(pixel) >= 254 && qGreen(pixel) >= 254 && qBlue(pixel) >= 254;
}

// The canvas shown in a window: the longest run of white across the window's
// middle row, and the white column through that run's middle (the desk
// around the canvas is nearly white, not white).
std::optional<QRect> canvasOnScreen(const QImage& shot, const QRect& window)
{
    const QRect area = window.intersected(shot.rect());
    auto longestRun = [&](int fixed, bool across, int from, int to) {
        int bestStart = -1, bestLength = 0, start = -1;
        for (int i = from; i <= to + 1; ++i) {
            const bool white = i <= to && isWhite(across ? shot.pixel(i, fixed) : shot.pixel(fixed, i));
            if (white && start < 0)
                start = i;
            if (!white && start >= 0) {
                if (i - start > bestLength) {
                    bestLength = i - start;
                    bestStart = start;
                }
                start = -1;
            }
        }
        return std::pair{bestStart, bestLength};
    };
    const int row = area.center().y();
    const auto [x, width] = longestRun(row, true, area.left(), area.right());
    if (width < 40)
        return std::nullopt;
    const int column = x + width / 2;
    // The vertical run that holds the middle row.
    int top = row, bottom = row;
    while (top > area.top() && isWhite(shot.pixel(column, top - 1)))
        --top;
    while (bottom < area.bottom() && isWhite(shot.pixel(column, bottom + 1)))
        ++bottom;
    if (bottom - top < 40)
        return std::nullopt;
    return QRect(x, top, width, bottom - top + 1);
}

// Pixels of the rectangle on the screen that are not white.
int inkInside(const QImage& shot, const QRect& rect)
{
    int ink = 0;
    const QRect inside = rect.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!isWhite(shot.pixel(x, y)))
                ++ink;
    return ink;
}

// The middle of the pixels close to `colour` inside the rectangle.
std::optional<QPoint> middleOfColour(const QImage& shot, const QRect& rect, const QColor& colour)
{
    qint64 sumX = 0, sumY = 0, count = 0;
    const QRect inside = rect.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (std::abs(qRed(p) - colour.red()) < 40 && std::abs(qGreen(p) - colour.green()) < 40
                && std::abs(qBlue(p) - colour.blue()) < 40) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    if (count < 20)
        return std::nullopt;
    return QPoint(int(sumX / count), int(sumY / count));
}

void pause(int milliseconds)
{
    QThread::msleep(milliseconds);
}

void moveTo(const QPoint& point)
{
    xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

// A press at `from`, a few steps of motion and a release at `to`.
void dragWithMouse(const QPoint& from, const QPoint& to)
{
    moveTo(from);
    pause(200);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    pause(200);
    for (int step = 1; step <= 6; ++step) {
        moveTo(from + (to - from) * step / 6);
        pause(80);
    }
    pause(200);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    pause(800);
}

// One run of the program whose document windows are put where the test
// finds them: at the top left of the screen, in front, with the keyboard.
class EditorInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        DL_REQUIRE_TOOL(programDisplayAvailable(), "an X display");
        DL_REQUIRE_PROGRAM("xdotool");
    }

    // Starts the program and answers its first window, placed at the size.
    std::optional<WindowFrame> start(const QStringList& arguments = {}, QSize size = QSize(1200, 900))
    {
        run = std::make_unique<ProgramRun>(programPath(), arguments, true);
        const auto window = waitForDocumentWindow(*run, 120000);
        if (!window)
            return std::nullopt;
        return place(*window, size);
    }

    // File > New through its key, and the new window, placed.
    std::optional<WindowFrame> openNewWindow()
    {
        std::set<QString> known;
        for (const WindowFrame& window : visibleWindowsOf(run->process.processId()))
            known.insert(window.id);
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+n")});
        // The earlier windows go off the screen: only the new one's canvas shows.
        for (const QString& id : known)
            xdotool({QStringLiteral("windowmove"), id, QStringLiteral("2000"), QStringLiteral("0")});
        const auto window =
            waitForWindow(run->process, 60000, [&](const std::vector<WindowFrame>& windows) -> std::optional<WindowFrame> {
                for (const WindowFrame& shown : windows)
                    if (!known.count(shown.id) && shown.rect.width() >= 400 && shown.rect.height() >= 300)
                        return shown;
                return std::nullopt;
            });
        if (!window)
            return std::nullopt;
        return place(*window);
    }

    std::optional<WindowFrame> place(const WindowFrame& window, QSize size = QSize(1200, 900))
    {
        xdotool({QStringLiteral("windowmove"), window.id, QStringLiteral("0"), QStringLiteral("0")});
        xdotool({QStringLiteral("windowsize"), window.id, QString::number(size.width()),
                 QString::number(size.height())});
        xdotool({QStringLiteral("windowraise"), window.id});
        xdotool({QStringLiteral("windowfocus"), window.id});
        // Laid out and drawn at the new size (the canvas is fitted again).
        for (int tries = 0; tries < 40; ++tries) {
            pause(500);
            const auto rect = frameOfWindow(window.id);
            if (rect && rect->size() == size && canvasOnScreen(grabScreen(), *rect)) {
                pause(1000);
                return WindowFrame{window.id, *rect};
            }
        }
        return std::nullopt;
    }

    std::unique_ptr<ProgramRun> run;
};

TEST_F(EditorInput, EveryToolKeyOfTheShapesMenuPicksItsToolFromANewWindowsFirstKeyPress)
{
    struct Case {
        const char* key;
        const char* tool;
        bool clickFirst;  // a click into the canvas before the key
    };
    const Case cases[] = {
        {"r", "Rectangle", false}, {"o", "Oval", false}, {"t", "Text", false},
        {"b", "Bezier", false},    {"r", "Rectangle after a click", true},
    };
    auto first = start();
    ASSERT_TRUE(first) << "the untitled document's window showed";
    bool firstCase = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const auto window = firstCase ? first : openNewWindow();
        firstCase = false;
        ASSERT_TRUE(window) << "a new window showed";
        const auto canvas = canvasOnScreen(grabScreen(), window->rect);
        ASSERT_TRUE(canvas) << "the new document's white canvas is on the screen";
        const QRect box(canvas->center() - QPoint(canvas->width() / 4, canvas->height() / 4),
                        QSize(canvas->width() / 2, canvas->height() / 2));
        ASSERT_EQ(inkInside(grabScreen(), box), 0) << "the canvas is empty before";
        if (c.clickFirst) {
            clickAt(canvas->topLeft() + QPoint(6, 6));
            pause(500);
        } else {
            moveTo(canvas->topLeft() + QPoint(6, 6));
            pause(300);
        }
        xdotool({QStringLiteral("key"), QString::fromLatin1(c.key)});
        pause(500);
        dragWithMouse(box.topLeft() + QPoint(10, 10), box.bottomRight() - QPoint(10, 10));
        // Out of the way of what was drawn.
        moveTo(window->rect.topLeft() + QPoint(window->rect.width() / 2, 4));
        pause(500);
        EXPECT_GT(inkInside(grabScreen(), box), 30) << "the drag drew a shape";
    }
}

TEST_F(EditorInput, CtrlAndAltWithTheWheelZoomTheCanvasAndTheWheelAloneDoesNot)
{
    struct Case {
        const char* name;
        const char* modifier;  // held during the wheel; empty: none
        int button;            // 4 up, 5 down
        bool zooms;
    };
    const Case cases[] = {
        {"Ctrl+wheel up", "ctrl", 4, true},
        {"Alt+wheel up (a sideways delta on X)", "alt", 4, true},
        {"the wheel alone", "", 4, false},
    };
    auto first = start();
    ASSERT_TRUE(first) << "the untitled document's window showed";
    bool firstCase = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = firstCase ? first : openNewWindow();
        firstCase = false;
        ASSERT_TRUE(window) << "a new window showed";
        const auto before = canvasOnScreen(grabScreen(), window->rect);
        ASSERT_TRUE(before) << "the canvas is on the screen";
        moveTo(before->center());
        pause(300);
        const QString modifier = QString::fromLatin1(c.modifier);
        if (!modifier.isEmpty())
            xdotool({QStringLiteral("keydown"), modifier});
        for (int notch = 0; notch < 2; ++notch) {
            xdotool({QStringLiteral("click"), QString::number(c.button)});
            pause(150);
        }
        if (!modifier.isEmpty())
            xdotool({QStringLiteral("keyup"), modifier});
        // The zoom's animation ends.
        pause(1500);
        const auto after = canvasOnScreen(grabScreen(), window->rect);
        ASSERT_TRUE(after) << "the canvas is still on the screen";
        if (c.zooms)
            EXPECT_GT(after->width(), before->width() * 5 / 4) << "zoomed in";
        else
            EXPECT_EQ(after->width(), before->width()) << "not zoomed";
    }
}

// A click with the text tool makes "Hello, World!" in the target's default
// frame: drawn in the family of the system font's widths, it keeps to one
// line, where a wider face wraps it and the frame cuts it off.
TEST_F(EditorInput, TheTextToolsDefaultTextFitsItsFrameOnOneLine)
{
    const auto window = start();
    ASSERT_TRUE(window) << "the untitled document's window showed";
    const auto canvas = canvasOnScreen(grabScreen(), window->rect);
    ASSERT_TRUE(canvas) << "the canvas is on the screen";
    // The canvas takes the keyboard first (the font is what is tested here).
    const QPoint emptySpot = canvas->bottomRight() - QPoint(12, 12);
    clickAt(emptySpot);
    pause(500);
    xdotool({QStringLiteral("key"), QStringLiteral("t")});
    pause(500);
    clickAt(canvas->center());
    pause(1000);
    // Out of the text (its editing ends) and the selection (its handles go).
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    pause(300);
    clickAt(emptySpot);
    pause(300);
    moveTo(window->rect.topLeft() + QPoint(window->rect.width() / 2, 4));
    pause(800);
    const QImage shot = grabScreen();
    QRect ink;
    const QRect around(canvas->center() - QPoint(200, 150), QSize(400, 300));
    // Clear of the canvas's edges and of its origin's marker at the top left.
    const QRect area = around.intersected(*canvas).adjusted(24, 24, -24, -24);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!isWhite(shot.pixel(x, y)))
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << "the text is drawn";
    shot.copy(ink.adjusted(-20, -20, 20, 20)).save(testsupport::outputPath(QStringLiteral("platform_ui_display/default-text.png")));
    // One line of "Hello, World!" is about six times as wide as it is high;
    // wrapped and cut, it is barely twice as wide.
    EXPECT_GT(ink.width(), ink.height() * 4) << ink.width() << " x " << ink.height();
}

// A saved document with a red star (a Bézier) and a blue rectangle.
QString saveStarAndRectangle(const QTemporaryDir& dir)
{
    auto document = DLDocument::document();
    document->finishLoading();
    const auto canvas = document->allCanvases().front();
    const platform::Rect bounds = canvas->bounds();
    const double w = bounds.width(), h = bounds.height();
    platform::BezierPath star;
    const platform::Point centre{w * 0.3, h * 0.5};
    const double outer = std::min(w, h) * 0.28, inner = outer * 0.5;
    for (int i = 0; i < 10; ++i) {
        const double angle = M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? inner : outer;
        const platform::Point p{centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)};
        if (i == 0)
            star.moveToPoint(p);
        else
            star.lineToPoint(p);
    }
    star.closePath();
    auto bezier = DLBezier::bezierWithBezierPath(star, canvas);
    if (!bezier)
        return {};
    bezier->setFill(document->library()->addColorWithName(QStringLiteral("Star Red"),
                                                          platform::Color::colorWithSRGBRed(1, 0, 0)));
    canvas->rootGroup()->addGraphic(bezier);
    auto rectangle = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    rectangle->setFrame(platform::Rect(w * 0.6, h * 0.3, w * 0.3, h * 0.4));
    rectangle->setFill(document->library()->addColorWithName(QStringLiteral("Box Blue"),
                                                             platform::Color::colorWithSRGBRed(0, 0, 1)));
    canvas->rootGroup()->addGraphic(rectangle);
    const QString path = dir.filePath(QStringLiteral("Star.drawlume"));
    platform::Error error;
    return document->writeToURL(QUrl::fromLocalFile(path), kDLDocumentPackageType, &error) ? path : QString();
}

TEST_F(EditorInput, ClicksThatSelectLeaveASavedDocumentUneditedSoItClosesWithoutAQuestion)
{
    QTemporaryDir dir;
    const QString path = saveStarAndRectangle(dir);
    ASSERT_FALSE(path.isEmpty());
    const auto window = start({path});
    ASSERT_TRUE(window) << "the document's window showed";
    const QImage shot = grabScreen();
    const auto star = middleOfColour(shot, window->rect, QColor(255, 0, 0));
    const auto box = middleOfColour(shot, window->rect, QColor(0, 0, 255));
    ASSERT_TRUE(star) << "the red star is on the screen";
    ASSERT_TRUE(box) << "the blue rectangle is on the screen";
    for (const QPoint& point : {*star, *box, *star}) {
        clickAt(point);
        pause(700);
    }
    // File > Close of the only window: an edited document would ask first
    // and keep the program running.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+w")});
    EXPECT_TRUE(run->finish(30000)) << "the window closed without asking to save";
    EXPECT_EQ(run->process.exitCode(), 0) << run->errors.toStdString();
}

// A saved document with a blue rectangle on the left, a green oval on the
// right, a red-to-yellow gradient and a number variable (123) in the library.
QString saveShapesGradientAndVariable(const QTemporaryDir& dir)
{
    auto document = DLDocument::document();
    document->finishLoading();
    const auto canvas = document->allCanvases().front();
    const auto library = document->library();
    const platform::Rect bounds = canvas->bounds();
    const double w = bounds.width(), h = bounds.height();
    // Shape space with its origin at the frame's corner, y up: the canvas
    // spans y from -h at its bottom to 0 at its top.
    const auto place = [](DLRectangularGraphic& graphic, const platform::Rect& frame) {
        graphic.setAnchorX(frame.origin.x);
        graphic.setAnchorY(frame.origin.y);
        graphic.setX(0);
        graphic.setY(0);
        graphic.setWidth(frame.size.width);
        graphic.setHeight(frame.size.height);
    };
    auto rectangle = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    canvas->rootGroup()->addGraphic(rectangle);
    place(*rectangle, platform::Rect(w * 0.05, -h * 0.75, w * 0.25, h * 0.5));
    rectangle->setFill(library->addColorWithName(QStringLiteral("Box Blue"), platform::Color::colorWithSRGBRed(0, 0, 1)));
    auto oval = DLGraphic::graphicWithCanvas<DLOval>(canvas);
    canvas->rootGroup()->addGraphic(oval);
    place(*oval, platform::Rect(w * 0.4, -h * 0.75, 70, h * 0.5));
    oval->setFill(library->addColorWithName(QStringLiteral("Oval Green"), platform::Color::colorWithSRGBRed(0, 0.6, 0)));
    library->addGradientWithName(
        QStringLiteral("Shade"), library->addColorWithName(QStringLiteral("Red"), platform::Color::colorWithSRGBRed(1, 0, 0)),
        library->addColorWithName(QStringLiteral("Yellow"), platform::Color::colorWithSRGBRed(1, 1, 0)));
    library->addVariableWithName(QStringLiteral("number"), DLVariable::KindNumber);
    const QString path = dir.filePath(QStringLiteral("Shapes.drawlume"));
    platform::Error error;
    return document->writeToURL(QUrl::fromLocalFile(path), kDLDocumentPackageType, &error) ? path : QString();
}

bool isColour(QRgb pixel, const QColor& colour)
{
    return std::abs(qRed(pixel) - colour.red()) < 40 && std::abs(qGreen(pixel) - colour.green()) < 40
        && std::abs(qBlue(pixel) - colour.blue()) < 40;
}

// The middle of the topmost patch of `colour` inside the rectangle: the
// pixels of that colour within 12 rows of the first one found.
std::optional<QPoint> topmostPatchOfColour(const QImage& shot, const QRect& rect, const QColor& colour)
{
    const QRect inside = rect.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (isColour(shot.pixel(x, y), colour))
                return middleOfColour(shot, QRect(inside.left(), y, inside.width(), 12), colour);
    return std::nullopt;
}

// How many pixels of `colour` the row through `point` holds inside the rect.
int runOfColourAcross(const QImage& shot, const QRect& rect, int y, const QColor& colour)
{
    int count = 0;
    for (int x = rect.left(); x <= rect.right(); ++x)
        if (isColour(shot.pixel(x, y), colour))
            ++count;
    return count;
}

// Changes made away from the canvas (the inspector's fill menu, a variable
// dragged onto the inspector, undo from the keyboard) show on the canvas at
// once: the pointer never crosses the canvas view afterwards, which would
// redraw it anyway. The window is narrow enough for the fill menu's
// submenus to open to its right, off the window.
TEST_F(EditorInput, ChangesMadeAwayFromTheCanvasShowOnItWithoutThePointerOverIt)
{
    QTemporaryDir dir;
    const QString path = saveShapesGradientAndVariable(dir);
    ASSERT_FALSE(path.isEmpty());
    const auto window = start({path}, QSize(1000, 900));
    ASSERT_TRUE(window) << "the document's window showed";
    const QRect frame = window->rect;
    const QColor blue(0, 0, 255), green(0, 153, 0);
    const auto saveShot = [](const QString& name) {
        grabScreen().save(testsupport::outputPath(QStringLiteral("platform_ui_display/%1.png").arg(name)));
    };
    // Somewhere on the window's top edge, outside the canvas view.
    const QPoint away = frame.topLeft() + QPoint(frame.width() / 2, 4);
    // The inspector's column and the canvas view's area.
    const QRect inspector(frame.right() - 270, frame.top() + 360, 270, frame.height() - 400);
    const QRect canvasArea(frame.left() + 222, frame.top() + 90, frame.width() - 222 - 290, 600);

    QImage shot = grabScreen();
    const auto box = middleOfColour(shot, canvasArea, blue);
    const auto oval = middleOfColour(shot, canvasArea, green);
    if (!box || !oval)
        saveShot(QStringLiteral("repaint-start"));
    ASSERT_TRUE(box) << "the blue rectangle is on the screen";
    ASSERT_TRUE(oval) << "the green oval is on the screen";

    {
        SCOPED_TRACE("Fill > Gradients > Shade in the inspector");
        clickAt(*box);
        pause(800);
        moveTo(QPoint(inspector.center().x(), inspector.top() + 200));
        pause(300);
        // Down the inspector until the fill pop-up shows the blue colour.
        std::optional<QPoint> popUp;
        for (int notch = 0; notch < 40 && !popUp; ++notch) {
            popUp = topmostPatchOfColour(grabScreen(), inspector, blue);
            if (!popUp) {
                xdotool({QStringLiteral("click"), QStringLiteral("5")});
                pause(150);
            }
        }
        ASSERT_TRUE(popUp) << "the inspector's fill pop-up shows the rectangle's blue";
        pause(500);
        popUp = topmostPatchOfColour(grabScreen(), inspector, blue);
        ASSERT_TRUE(popUp);
        std::set<QString> known;
        for (const WindowFrame& shown : visibleWindowsOf(run->process.processId()))
            known.insert(shown.id);
        clickAt(*popUp);
        const auto newWindow = [&](const std::vector<WindowFrame>& windows) -> std::optional<WindowFrame> {
            for (const WindowFrame& shown : windows)
                if (!known.count(shown.id) && shown.rect.height() > 20)
                    return shown;
            return std::nullopt;
        };
        const auto menu = waitForWindow(run->process, 10000, newWindow);
        ASSERT_TRUE(menu) << "the fill menu opened";
        known.insert(menu->id);
        // Down the menu until the first submenu (Gradients) opens.
        std::optional<WindowFrame> submenu;
        for (int y = menu->rect.top() + 8; y < menu->rect.top() + 160 && !submenu; y += 8) {
            moveTo(QPoint(menu->rect.left() + 60, y));
            submenu = waitForWindow(run->process, 500, newWindow);
        }
        ASSERT_TRUE(submenu) << "the Gradients submenu opened";
        ASSERT_FALSE(submenu->rect.intersects(canvasArea)) << "the submenu lies off the canvas";
        // Along the row into the submenu, then its only item: Shade.
        moveTo(QPoint(submenu->rect.left() + 10, submenu->rect.top() + 12));
        pause(300);
        clickAt(QPoint(submenu->rect.center().x(), submenu->rect.top() + 12));
        pause(1500);
        shot = grabScreen();
        const QRgb middle = shot.pixel(*box);
        if (isColour(middle, blue))
            saveShot(QStringLiteral("repaint-gradient"));
        EXPECT_FALSE(isColour(middle, blue)) << "the rectangle shows its new fill";
        EXPECT_GT(qRed(middle), 200) << "red to yellow";
    }

    // The oval's fill across its middle row, as it is drawn.
    const auto greenRun = [&] { return runOfColourAcross(grabScreen(), canvasArea, oval->y(), green); };
    const int before = greenRun();
    ASSERT_GT(before, 40) << "the oval's fill is on the screen";
    {
        SCOPED_TRACE("the number variable dragged onto the oval's width");
        clickAt(*oval);
        pause(800);
        // Back to the inspector's top, where its size fields are.
        moveTo(QPoint(inspector.center().x(), inspector.top() + 200));
        for (int notch = 0; notch < 40; ++notch)
            xdotool({QStringLiteral("click"), QStringLiteral("4")});
        pause(800);
        // The variable's connection circle (the first row of the Variables
        // section) onto the W field, at this window size.
        const QPoint variable = frame.topLeft() + QPoint(206, 729);
        const QPoint widthField(frame.right() - 145, frame.top() + 676);
        moveTo(variable);
        pause(300);
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        pause(300);
        for (int step = 1; step <= 10; ++step) {
            moveTo(variable + (widthField - variable) * step / 10);
            pause(80);
        }
        pause(300);
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        pause(1500);
        const int bound = greenRun();
        if (bound < before * 3 / 2)
            saveShot(QStringLiteral("repaint-binding"));
        EXPECT_GT(bound, before * 3 / 2) << "the fill follows the bound width (123 for 70): " << before << " -> " << bound;
    }
    {
        SCOPED_TRACE("undoing the binding");
        // The pointer crosses the canvas first, which redraws it (so the
        // bound width shows whatever the step above found), then leaves it.
        moveTo(*oval);
        pause(300);
        moveTo(*oval + QPoint(5, 5));
        pause(800);
        moveTo(QPoint(inspector.center().x(), inspector.top() + 200));
        pause(300);
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+z")});
        pause(1500);
        const int undone = greenRun();
        if (std::abs(undone - before) > before / 10)
            saveShot(QStringLiteral("repaint-undo"));
        EXPECT_NEAR(undone, before, before / 10) << "the fill is 70 wide again";
    }
    moveTo(away);
}


} // namespace
