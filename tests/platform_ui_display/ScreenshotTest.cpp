// A real window on the X display, grabbed from the screen: what the window
// system composes (the document window and the popover's own tool window)
// rather than what the views render into an image. Runs only on a real
// display; offscreen it skips.

#include "support/PixelTestSupport.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/ui/Popover.h"
#include "platform_ui/SampleWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <algorithm>

using namespace platform;
using namespace platform::ui;

namespace {

const QColor kPaneColor(230, 235, 242);
const QColor kPopoverColor(240, 140, 20);

class Pane : public View {
public:
    using View::View;
    bool isOpaque() const override { return true; }
    void drawRect(const Rect& dirty) override
    {
        Context* c = Context::current();
        c->setFillColor(Color::colorWithSRGBRed(kPaneColor.redF(), kPaneColor.greenF(), kPaneColor.blueF()));
        c->fillRect(dirty);
    }
};

bool isExposed(const QWidget* widget)
{
    return widget && widget->windowHandle() && widget->windowHandle()->isExposed();
}

// Lets the window system map, expose and paint the windows.
void settleAll(const std::vector<const QWidget*>& windows)
{
    for (int i = 0; i < 200; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (std::all_of(windows.begin(), windows.end(), isExposed))
            break;
        QThread::msleep(10);
    }
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

using testsupport::pixelNear;

} // namespace

TEST(Screenshots, AWindowWithATableASplitViewAndAPopover)
{
    DL_REQUIRE_TOOL(qgetenv("QT_QPA_PLATFORM") != "offscreen" && !qEnvironmentVariableIsEmpty("DISPLAY")
                        && QGuiApplication::platformName() == QLatin1String("xcb"),
                    "a real X display");
    installViewRectConverter();

    uitest::Names names;
    QWidget window;
    window.setGeometry(40, 40, 360, 200);
    auto* split = new SplitView(Rect(0, 0, 360, 200), &window);
    auto* pane = new Pane(Rect(0, 0, 240, 200));
    TableView* table = uitest::fillSplitWithTable(*split, names, pane, 120);
    window.show();

    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, kPopoverColor);
    content->setPalette(palette);
    Popover popover;
    popover.setContentView(content);
    popover.setContentSize(QSizeF(100, 50));
    settleAll(std::vector<const QWidget*>{&window});
    // Above a 40×20 anchor 60 points in from the pane's bottom-left corner.
    popover.showRelativeToRect(Rect(60, 60, 40, 20), pane, RectEdge::MaxY);
    ASSERT_TRUE(popover.isShown());
    settleAll({&window, popover.window()});

    const QRect area = window.geometry();
    const QImage shot = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    const QString path = testsupport::outputPath(QStringLiteral("platform_ui_display/window-with-popover.png"));
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
    ASSERT_EQ(shot.size(), area.size());
    auto pixel = [&](const QWidget* widget, QPointF at) {
        return shot.pixel(widget->mapToGlobal(at.toPoint()) - area.topLeft());
    };

    // The table's rows: white, the selected second one highlighted.
    const auto rowPoint = [&](qsizetype row) {
        return table->widgetPointForPoint(Point{60, table->rectOfRow(row).midY()});
    };
    EXPECT_TRUE(pixelNear(pixel(table, rowPoint(3)), Qt::white)) << "an unselected row";
    EXPECT_FALSE(pixelNear(pixel(table, rowPoint(1)), Qt::white)) << "the selected row";
    // The split view's divider between the table and the pane.
    EXPECT_FALSE(pixelNear(pixel(&window, QPointF(120, 100)), kPaneColor));
    EXPECT_TRUE(pixelNear(pixel(pane, QPointF(200, 180)), kPaneColor));

    // The popover's frame: its colour fills it and stops at its edges, above
    // the anchor, which lies 120…140 down the window.
    const QRect frame = popover.window()->geometry();
    const QPoint origin = area.topLeft();
    EXPECT_TRUE(pixelNear(shot.pixel(frame.center() - origin), kPopoverColor));
    EXPECT_TRUE(pixelNear(shot.pixel(frame.topLeft() + QPoint(1, 1) - origin), kPopoverColor));
    EXPECT_TRUE(pixelNear(shot.pixel(frame.bottomRight() - QPoint(1, 1) - origin), kPopoverColor));
    EXPECT_TRUE(pixelNear(shot.pixel(frame.topLeft() - QPoint(3, 0) - origin), kPaneColor));
    EXPECT_TRUE(pixelNear(shot.pixel(frame.bottomLeft() + QPoint(0, 3) - origin), kPaneColor));
    EXPECT_EQ(frame.bottom() + 1 - area.top(), 120 - 4) << "above the anchor";
    popover.close();
    setViewRectConverter(nullptr);
}
