/*
 * Tests a popover against real widgets: when it closes, what it tells its delegate, where it lies
 * and who owns its content. The fixture builds a window with two buttons and a transient popover
 * that stays hidden until a test calls show. Mouse and key events go through
 * QApplication::sendEvent, so event filters see them before the widget does. The delegate's log
 * and the click counter then tell whether a press closed the popover, reached the button, or did
 * both.
 */
#include "platform/ui/Popover.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

using namespace platform;

namespace {

// Logs the callbacks by name in the order they come. The answer to popoverShouldClose is taken
// from allowClose, so a test can refuse a close and count how often it was asked.
struct RecordingDelegate : PopoverDelegate {
    bool allowClose = true;
    QStringList calls;
    bool popoverShouldClose(Popover&) override
    {
        calls << QStringLiteral("shouldClose");
        return allowClose;
    }
    void popoverWillShow(Popover&) override { calls << QStringLiteral("willShow"); }
    void popoverDidShow(Popover&) override { calls << QStringLiteral("didShow"); }
    void popoverWillClose(Popover&) override { calls << QStringLiteral("willClose"); }
    void popoverDidClose(Popover&) override { calls << QStringLiteral("didClose"); }
};

// Sends a whole left click. The button counts as held during the press and no longer at the
// release, as Qt reports it; a push button emits clicked only at the release, so otherClicks needs
// both events.
void press(QWidget* widget, const QPoint& at = QPoint(5, 5))
{
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent down(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

// The popover is declared last and so destroyed first, while the delegate it points to and the
// window it is anchored in still exist.
class PopoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        // The position keeps 200 units free left of the window and 150 above it, enough for the
        // 120 by 80 popover to go there without flipping.
        window->setGeometry(200, 150, 400, 300);
        auto* layout = new QVBoxLayout(window.get());
        anchor = new QPushButton(QStringLiteral("anchor"), window.get());
        other = new QPushButton(QStringLiteral("other"), window.get());
        layout->addWidget(anchor);
        layout->addWidget(other);
        QObject::connect(other, &QPushButton::clicked, [this] { ++otherClicks; });
        window->show();
        content = new QLabel(QStringLiteral("content"));
        popover = std::make_unique<Popover>();
        popover->setContentView(content);
        popover->setContentSize(QSizeF(120, 80));
        popover->setDelegate(&delegate);
        popover->setBehavior(Popover::Behavior::Transient);
    }

    void show(RectEdge edge = RectEdge::MaxY)
    {
        // The rectangle is in the anchor's own coordinates and covers all of it.
        popover->showRelativeToRect(Rect(0, 0, anchor->width(), anchor->height()), anchor, edge);
    }

    std::unique_ptr<QWidget> window;
    QPushButton* anchor = nullptr;
    QPushButton* other = nullptr;
    QLabel* content = nullptr;
    int otherClicks = 0;
    RecordingDelegate delegate;
    std::unique_ptr<Popover> popover;
};

} // namespace

TEST_F(PopoverTest, ARefusingDelegateKeepsItOpenWhileOtherWidgetsTakeClicks)
{
    show();
    ASSERT_TRUE(popover->isShown());
    delegate.allowClose = false;
    press(other);
    press(other);
    // Gives a queued close the chance to run, so a late one would be caught by the next checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(popover->isShown());
    EXPECT_TRUE(popover->window()->isVisible());
    EXPECT_EQ(otherClicks, 2) << "the press is not taken from the widget";
    EXPECT_EQ(delegate.calls.count(QStringLiteral("shouldClose")), 2) << "asked once per press";

    delegate.allowClose = true;
    press(other);
    EXPECT_FALSE(popover->isShown());
    EXPECT_FALSE(popover->window()->isVisible());
    EXPECT_EQ(otherClicks, 3);
}

TEST_F(PopoverTest, DelegateHearsShowAndCloseInOrder)
{
    show();
    show(RectEdge::MinX); // moving a shown popover is no second show
    // A press outside goes through the delegate's question first, hence shouldClose ahead of
    // willClose.
    press(other);
    EXPECT_EQ(delegate.calls, (QStringList{"willShow", "didShow", "shouldClose", "willClose", "didClose"}));
}

TEST_F(PopoverTest, PressesInsideAndApplicationDefinedBehaviourDoNotClose)
{
    show();
    press(content);
    EXPECT_TRUE(popover->isShown());
    EXPECT_FALSE(delegate.calls.contains(QStringLiteral("shouldClose")));

    popover->setBehavior(Popover::Behavior::ApplicationDefined);
    press(other);
    EXPECT_TRUE(popover->isShown());

    // Semitransient: presses in other windows leave it open.
    popover->setBehavior(Popover::Behavior::Semitransient);
    // Without a parent this button is a window of its own, so a press on it lies outside both the
    // popover and the anchor's window; the later press on other lies in the anchor's window and
    // closes.
    QPushButton elsewhere(QStringLiteral("another window"));
    elsewhere.show();
    press(&elsewhere);
    EXPECT_TRUE(popover->isShown());
    press(other);
    EXPECT_FALSE(popover->isShown());
}

TEST_F(PopoverTest, CloseDoesNotAskButPerformCloseAndEscapeDo)
{
    delegate.allowClose = false;
    show();
    EXPECT_FALSE(popover->performClose());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key is sent to the content rather than to the popover's window, so it must be noticed
    // from inside. With performClose before it, the delegate has been asked twice.
    QApplication::sendEvent(content, &escape);
    EXPECT_TRUE(popover->isShown());
    EXPECT_EQ(delegate.calls.count(QStringLiteral("shouldClose")), 2);

    // The delegate still refuses here: close works regardless and leaves the count at 2.
    popover->close();
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(delegate.calls.count(QStringLiteral("shouldClose")), 2);

    delegate.allowClose = true;
    show();
    QApplication::sendEvent(content, &escape);
    EXPECT_FALSE(popover->isShown());
}

TEST_F(PopoverTest, IsAFramelessToolWindowOfTheDocumentWindowNotAPopup)
{
    show();
    QWidget* w = popover->window();
    ASSERT_NE(w, nullptr);
    // A Qt::Popup window would grab the input and keep clicks from the other widgets; a tool
    // window does not.
    EXPECT_EQ(w->windowType(), Qt::Tool);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->transientParent(), window->windowHandle());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no input grab";
    EXPECT_EQ(content->window(), w);
    EXPECT_EQ(w->size(), QSize(120, 80));
    // The new size must reach the window while it is up, without a second show.
    popover->setContentSize(QSizeF(150, 90));
    EXPECT_EQ(w->size(), QSize(150, 90));
}

TEST_F(PopoverTest, PlacesTheWindowOnThePreferredEdgeOfTheAnchor)
{
    // Qt coordinates: y grows downwards, so MinY is the top edge.
    struct Case {
        RectEdge edge;
        const char* where;
    };
    const Case cases[] = {
        {RectEdge::MinX, "left"}, {RectEdge::MaxX, "right"}, {RectEdge::MinY, "above"}, {RectEdge::MaxY, "below"}};
    for (const Case& c : cases) {
        // Showing again moves the open popover, so one popover goes round the four edges.
        show(c.edge);
        const QRect a(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        const QRect p = popover->window()->geometry();
        const QString where = QString::fromLatin1(c.where);
        // QRect's right and bottom are the last pixel inside, left + width - 1, so these
        // comparisons let the two rectangles share at most one row or column.
        if (where == "left")
            EXPECT_LE(p.right(), a.left()) << c.where;
        else if (where == "right")
            EXPECT_GE(p.left(), a.right()) << c.where;
        else if (where == "above")
            EXPECT_LE(p.bottom(), a.top()) << c.where;
        else
            EXPECT_GE(p.top(), a.bottom()) << c.where;
        EXPECT_EQ(popover->effectiveEdge(), c.edge);
    }
}

TEST_F(PopoverTest, FlipsToTheOppositeEdgeWhenTheScreenHasNoRoom)
{
    const QRect screen = window->screen()->availableGeometry();
    // Puts the window's last row on the screen's last row: with a screen bottom of 799 and a
    // height of 300, the top is 799 - 300 + 1 = 500, and the rows run from 500 to 799.
    window->move(screen.left() + 100, screen.bottom() - window->height() + 1);
    QCoreApplication::processEvents();
    // An anchor along the window's bottom edge, which lies on the screen's.
    popover->showRelativeToRect(Rect(0, window->height() - 10, 50, 10), window.get(), RectEdge::MaxY);
    EXPECT_EQ(popover->effectiveEdge(), RectEdge::MinY);
    EXPECT_TRUE(screen.contains(popover->window()->geometry()));
}

TEST_F(PopoverTest, UnflippedViewsPutMinYBelow)
{
    // Turns y round as for a view that counts upwards. The rectangle covers the whole anchor, so
    // its new top is height - height = 0 and it comes out unchanged; only the false in the result
    // can make MinY mean the lower edge.
    setViewRectConverter([](const QWidget& view, const Rect& r) {
        return ViewRectInWidget{QRectF(r.origin.x, view.height() - r.maxY(), r.size.width, r.size.height), false};
    });
    show(RectEdge::MinY);
    // The converter is set for no popover in particular, so it is removed right after use to keep
    // it out of other tests.
    setViewRectConverter(nullptr);
    const QRect a(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    EXPECT_GE(popover->window()->geometry().top(), a.bottom());
}

TEST_F(PopoverTest, GivesTheContentViewBackWhenItGoes)
{
    show();
    // A QPointer turns null when its object is deleted, so it tells whether the label outlived the
    // popover.
    QPointer<QLabel> guard(content);
    popover.reset();
    ASSERT_FALSE(guard.isNull());
    EXPECT_EQ(guard->parentWidget(), nullptr);
    // With no parent left to delete the label, the test does it.
    delete guard.data();
    press(other); // no filter of the gone popover is left behind
    EXPECT_EQ(otherClicks, 1);
}

TEST_F(PopoverTest, TakesTheWindowsAppearanceUnlessGivenOne)
{
    setAppearance(window.get(), Appearance::Dark);
    show();
    EXPECT_EQ(effectiveAppearance(content), Appearance::Dark);
    // The popover's own setting wins over the window's, and applies while it is shown.
    popover->setAppearance(Appearance::Light);
    EXPECT_EQ(effectiveAppearance(content), Appearance::Light);
}

TEST_F(PopoverTest, ClosesWhenItsWindowGoesAndKeepsTheContent)
{
    show();
    QPointer<QLabel> guard(content);
    // The buttons go with their window, so anchor and other dangle from here on and must not be
    // used.
    window.reset();
    EXPECT_FALSE(popover->isShown());
    EXPECT_TRUE(delegate.calls.contains(QStringLiteral("didClose")));
    EXPECT_FALSE(guard.isNull()) << "the content belongs to its controller";
}
