// The error bubble: its size and place below the anchor, hiding on a click
// and showing again from the editor, the focus staying in the field, and
// its drawing.

#include "ui/expressions/DLErrorController.h"
#include "ui/expressions/DLExpressionController.h"

#include "expressions/FakeDelegate.h"
#include "platform/Color.h"
#include "platform_ui/SendEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using platform::Rect;

KXError errorWithMessage(const QString& message) { return KXError(platform::Range{0, 1}, 0, message); }

TEST(ErrorBubble, TheBubbleIsThirtyLargerThanItsWrappedTextAndHangsCentredBelowTheAnchor)
{
    QWidget window;
    window.setGeometry(100, 100, 400, 200);
    window.show();
    DLErrorController controller;
    const QString longMessage = QStringLiteral(
        "The value of this expression must stay a number, because other variables use it as one");
    const struct {
        const char* name;
        QString message;
        Rect anchorRect;
    } cases[] = {
        {"short message", QStringLiteral("Unexpected )"), Rect(40, 20, 30, 14)},
        {"long message wraps", longMessage, Rect(40, 20, 30, 14)},
        // Nothing keeps the bubble on screen or in the window.
        {"near the right edge", longMessage, Rect(390, 20, 8, 14)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller.showError(errorWithMessage(c.message), c.anchorRect, &window, 3);
        ASSERT_TRUE(controller.isShown());
        DLErrorPanel* panel = controller.panel();
        const platform::Size text = panel->panelView()->errorSize();
        EXPECT_LE(text.width, 200);
        EXPECT_EQ(panel->width(), int(text.width + 30));
        EXPECT_EQ(panel->height(), int(text.height + 30));
        const QPointF anchor = window.mapToGlobal(QPointF(c.anchorRect.midX(), c.anchorRect.maxY()));
        EXPECT_NEAR(panel->x() + panel->width() / 2.0, anchor.x(), 1);
        EXPECT_EQ(panel->y(), qRound(anchor.y()));
        EXPECT_EQ(panel->panelView()->arrowPosition(), int(DLArrowPanelView::ArrowOnTopEdge));
    }
    // The long message needs several lines at 200 points.
    DLArrowPanelView probe;
    probe.setError(errorWithMessage(QStringLiteral("Unexpected )")));
    const double oneLine = probe.errorSize().height;
    probe.setError(errorWithMessage(longMessage));
    EXPECT_GT(probe.errorSize().height, 1.5 * oneLine);
}

TEST(ErrorBubble, TheBubbleMovesWithItsWindowAndNeverTakesTheFocus)
{
    kxtest::FakeDelegate owner;
    KXError error;
    auto provider = DLValueProviderExpression::providerWithExpression(QStringLiteral("1"), &owner, &error);
    QWidget window;
    window.setGeometry(100, 100, 300, 100);
    auto* field = new DLExpressionTextView(&window);
    field->setGeometry(10, 10, 280, 60);
    DLErrorController bubble;
    DLExpressionController controller;
    controller.setExpressionTextView(field);
    controller.setErrorController(&bubble);
    controller.setValueProviderExpression(provider);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();

    field->moveCursor(QTextCursor::End);
    field->insertPlainText(QStringLiteral(" +"));
    ASSERT_TRUE(controller.hasError());
    controller.didClickOnError(*field);
    ASSERT_TRUE(bubble.isShown());
    DLErrorPanel* panel = bubble.panel();
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(panel->parentWidget(), &window);
    EXPECT_TRUE(field->hasFocus());

    // Typing goes on in the field; the open bubble follows the new error.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    QApplication::sendEvent(field, &key);
    EXPECT_EQ(field->string(), QStringLiteral("1 ++"));
    EXPECT_TRUE(bubble.isShown());

    const QPoint before = panel->pos();
    window.move(window.pos() + QPoint(30, 12));
    QApplication::processEvents();
    EXPECT_EQ(panel->pos(), before + QPoint(30, 12));

    // A click on the bubble hides it; the next click on the mark shows it.
    platform::ui::Event up = platform::ui::Event::mouse(platform::ui::EventType::LeftMouseUp, platform::Point{20, 20});
    panel->panelView()->mouseUp(up);
    EXPECT_FALSE(bubble.isShown());
    controller.didClickOnError(*field);
    EXPECT_TRUE(bubble.isShown());
    controller.didClickOnError(*field);
    EXPECT_FALSE(bubble.isShown());
}

TEST(ErrorBubble, APressOnTheWarningSignShowsAndHidesTheBubble)
{
    kxtest::FakeDelegate owner;
    KXError error;
    auto provider = DLValueProviderExpression::providerWithExpression(QStringLiteral("1"), &owner, &error);
    QWidget window;
    window.setGeometry(100, 100, 300, 100);
    auto* field = new DLExpressionTextView(&window);
    field->setGeometry(10, 10, 260, 60);
    auto* sign = new DLExpressionErrorLabel(&window);
    sign->setGeometry(275, 10, 16, 19);
    DLErrorController bubble;
    auto pressSign = [sign] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), sign->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sign, &press);
    };
    {
        DLExpressionController controller;
        controller.setExpressionTextView(field);
        controller.setErrorController(&bubble);
        controller.setErrorLabel(sign);
        controller.setValueProviderExpression(provider);
        window.show();
        QApplication::setActiveWindow(&window);
        field->moveCursor(QTextCursor::End);
        field->insertPlainText(QStringLiteral(" +"));
        ASSERT_TRUE(controller.hasError());
        EXPECT_TRUE(sign->isVisibleTo(&window));
        EXPECT_FALSE(bubble.isShown());
        pressSign();
        EXPECT_TRUE(bubble.isShown());
        pressSign();
        EXPECT_FALSE(bubble.isShown());
    }
    // The controller gone, the sign does nothing.
    pressSign();
    EXPECT_FALSE(bubble.isShown());
}

// Within a few levels per channel: antialiasing and colour conversion.
::testing::AssertionResult colorNear(QColor actual, const platform::Color& expected, int tolerance = 10)
{
    const auto c = expected.srgbComponents();
    const int r = qRound(c.red * 255), g = qRound(c.green * 255), b = qRound(c.blue * 255);
    if (std::abs(actual.red() - r) <= tolerance && std::abs(actual.green() - g) <= tolerance &&
        std::abs(actual.blue() - b) <= tolerance && actual.alpha() > 240)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.name().toStdString() << " alpha " << actual.alpha()
                                         << ", expected " << r << "," << g << "," << b;
}

TEST(ErrorBubble, TheDrawingMatchesItsReference)
{
    // No text: the message would cover the probes.
    DLArrowPanelView view(Rect(0, 0, 120, 70));
    view.setArrowPosition(DLArrowPanelView::ArrowOnTopEdge);
    const QImage image = view.renderedImage(1).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(120, 70));
    const auto top = platform::Color::colorWithCalibratedRed(0.993, 0.932, 0.464);
    const auto bottom = platform::Color::colorWithCalibratedRed(0.905, 0.723, 0.114);
    // Image rows run down from the top; the outline lies 10 inside the
    // bounds (plus the half-point shift), the arrow rises 7 above it, and
    // the gradient spans the whole outline, arrow included.
    EXPECT_TRUE(colorNear(image.pixelColor(60, 6), top, 12)) << "near the top end of the gradient";
    EXPECT_TRUE(colorNear(image.pixelColor(30, 57), bottom, 12)) << "near the bottom end of the gradient";
    // The arrow: 14 wide at the edge, its apex 7 above it, centred.
    EXPECT_GT(image.pixelColor(60, 6).alpha(), 200) << "inside the arrow";
    EXPECT_LT(image.pixelColor(50, 6).alpha(), 40) << "beside the arrow";
    EXPECT_LT(image.pixelColor(60, 1).alpha(), 40) << "above the apex";
    EXPECT_LT(image.pixelColor(3, 3).alpha(), 40) << "outside the bubble";
    // The outline is the bottom colour darkened a little.
    const QColor edge = image.pixelColor(30, 60);
    EXPECT_LT(edge.red(), qRound(bottom.srgbComponents().red * 255));
}

} // namespace
