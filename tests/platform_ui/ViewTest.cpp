#include "platform/ui/View.h"

#include "platform/ArchivedObjects.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"

#include "SendEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QVBoxLayout>

#include <functional>

using namespace platform;
using namespace platform::ui;

namespace {

// A view whose drawing and flippedness a test chooses.
class PaintedView : public View {
public:
    using View::View;
    std::function<void(Context&, const View&)> draw;
    void drawRect(const Rect&) override
    {
        if (draw)
            draw(*Context::current(), *this);
    }
};

bool isRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60 && qAlpha(p) > 200; }
bool isInk(QRgb p) { return qAlpha(p) > 128 && qRed(p) < 100; }

// Rows (top to bottom) of the image's left part that hold ink, with their
// ink widths.
std::vector<std::pair<int, int>> inkRows(const QImage& image, int width)
{
    std::vector<std::pair<int, int>> rows;
    for (int y = 0; y < image.height(); ++y) {
        int count = 0;
        for (int x = 0; x < width; ++x)
            count += isInk(image.pixel(x, y));
        if (count > 0)
            rows.push_back({y, count});
    }
    return rows;
}

} // namespace

TEST(ViewGeometry, FramesLandByTheSuperviewsFlippednessAndBoundsOrigin)
{
    struct Case {
        const char* name;
        bool flipped;
        Point boundsOrigin;
        Rect frame;
        QRect expected;  // widget geometry in the parent (y down)
    };
    const Case cases[] = {
        {"unflipped: y 0 is the bottom edge", false, {}, Rect(10, 10, 50, 20), QRect(10, 70, 50, 20)},
        {"unflipped: touching the top", false, {}, Rect(0, 80, 200, 20), QRect(0, 0, 200, 20)},
        {"flipped: y 0 is the top edge", true, {}, Rect(10, 10, 50, 20), QRect(10, 10, 50, 20)},
        {"unflipped, scrolled bounds", false, {5, 30}, Rect(10, 40, 50, 20), QRect(5, 70, 50, 20)},
        {"flipped, scrolled bounds", true, {5, 30}, Rect(10, 40, 50, 20), QRect(5, 10, 50, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View parent(Rect(0, 0, 200, 100));
        parent.setFlipped(c.flipped);
        parent.setBoundsOrigin(c.boundsOrigin);
        auto* child = new View(c.frame);
        parent.addSubview(child);
        EXPECT_EQ(child->geometry(), c.expected);
        EXPECT_EQ(child->frame(), c.frame);
        EXPECT_EQ(child->superview(), &parent);
    }
}

TEST(ViewGeometry, ChangingTheBoundsOriginOrHeightOfAnUnflippedSuperviewMovesSubviews)
{
    View parent(Rect(0, 0, 200, 100));
    auto* child = new View(Rect(10, 10, 50, 20));
    parent.addSubview(child);
    parent.setBoundsOrigin(Point{0, 10});
    EXPECT_EQ(child->geometry(), QRect(10, 80, 50, 20));
    parent.setBoundsOrigin(Point{});
    parent.setFrameSize(Size{200, 150});
    // Still 10 points above the (new) bottom edge; no autoresizing asked.
    EXPECT_EQ(child->frame(), Rect(10, 10, 50, 20));
    EXPECT_EQ(child->geometry(), QRect(10, 120, 50, 20));
}

TEST(ViewGeometry, AutoresizingSharesTheChangeAmongFlexibleParts)
{
    using namespace Autoresizing;
    struct Case {
        const char* name;
        unsigned mask;
        bool flipped;
        Rect expectedFrame;
        QRect expectedGeometry;
    };
    // Child (10, 10, 50, 20) in a 200 × 100 superview grown to 300 × 150.
    const Case cases[] = {
        {"not sizable", NotSizable, false, Rect(10, 10, 50, 20), QRect(10, 120, 50, 20)},
        {"width sizable", WidthSizable, false, Rect(10, 10, 150, 20), QRect(10, 120, 150, 20)},
        {"min-y margin keeps the top distance when unflipped", MinYMargin, false, Rect(10, 60, 50, 20),
         QRect(10, 70, 50, 20)},
        {"min-y margin is the top margin when flipped", MinYMargin, true, Rect(10, 60, 50, 20), QRect(10, 60, 50, 20)},
        {"max-y margin when flipped keeps the top distance", MaxYMargin, true, Rect(10, 10, 50, 20),
         QRect(10, 10, 50, 20)},
        {"both x margins in proportion", MinXMargin | MaxXMargin, false, Rect(10 + 100.0 * 10 / 150, 10, 50, 20),
         QRect(17, 120, 50, 20)},
        {"height and width", WidthSizable | HeightSizable, false, Rect(10, 10, 150, 70), QRect(10, 70, 150, 70)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View parent(Rect(0, 0, 200, 100));
        parent.setFlipped(c.flipped);
        auto* child = new View(Rect(10, 10, 50, 20));
        child->setAutoresizingMask(c.mask);
        parent.addSubview(child);
        parent.setFrameSize(Size{300, 150});
        EXPECT_NEAR(child->frame().origin.x, c.expectedFrame.origin.x, 1e-9);
        EXPECT_NEAR(child->frame().origin.y, c.expectedFrame.origin.y, 1e-9);
        EXPECT_EQ(child->frame().size, c.expectedFrame.size);
        EXPECT_EQ(child->geometry(), c.expectedGeometry);
    }
}

TEST(ViewGeometry, PointsConvertBetweenViewsWindowAndScreen)
{
    View window(Rect(0, 0, 300, 200));
    window.move(40, 50);
    auto* a = new View(Rect(10, 20, 100, 100));  // unflipped
    auto* b = new View(Rect(150, 20, 100, 100));
    b->setFlipped(true);
    b->setBoundsOrigin(Point{0, 5});
    window.addSubview(a);
    window.addSubview(b);

    // a's (0, 0) is its bottom-left: window point (10, 20).
    EXPECT_EQ(a->convertPointToView(Point{0, 0}, nullptr), (Point{10, 20}));
    EXPECT_EQ(a->convertPointFromView(Point{10, 20}, nullptr), (Point{0, 0}));
    // b is flipped and scrolled by 5: its (0, 5) is its top-left, window (150, 120).
    EXPECT_EQ(b->convertPointToView(Point{0, 5}, nullptr), (Point{150, 120}));
    // a's top-left (0, 100) is window (10, 120): b's (-140, 5).
    EXPECT_EQ(a->convertPointToView(Point{0, 100}, b), (Point{-140, 5}));
    EXPECT_EQ(b->convertPointFromView(Point{0, 100}, a), (Point{-140, 5}));
    const Rect r = a->convertRectToView(Rect(0, 0, 10, 10), b);
    EXPECT_EQ(r, Rect(-140, 95, 10, 10));
    // Screen round trip.
    const Point s = a->convertPointToScreen(Point{3, 4});
    EXPECT_EQ(a->convertPointFromScreen(s), (Point{3, 4}));
}

TEST(ViewGeometry, MousePositionFollowsTheInjectedPointer)
{
    View window(Rect(0, 0, 100, 100));
    window.move(0, 0);
    auto* child = new View(Rect(10, 10, 50, 50));
    window.addSubview(child);
    const QPointF global = window.mapToGlobal(QPointF(20, 80));  // 20 right, 20 up from the bottom
    setPointerGlobalPosition(Point{global.x(), global.y()});
    EXPECT_EQ(window.mousePosition(), (Point{20, 20}));
    EXPECT_EQ(child->mousePosition(), (Point{10, 10}));
    resetPointerGlobalPosition();
}

TEST(ViewDrawing, DrawsYUpWithUprightTextInFlippedAndUnflippedViews)
{
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "unflipped");
        PaintedView view(Rect(0, 0, 80, 80));
        view.setFlipped(flipped);
        view.draw = [](Context& c, const View& v) {
            c.setFillColor(Color::colorWithSRGBRed(1, 0, 0));
            c.fillRect(Rect(0, 0, 80, 10));  // the min-y side of the bounds
            TextLayout text(QStringLiteral("T"), Font::systemFont(40), Color::colorWithSRGBRed(0, 0, 0),
                            ParagraphStyle(), 0);
            v.drawText(text, Point{20, v.isFlipped() ? 15.0 : 65.0});
            // An image whose first row is blue and second red, in the
            // view's top-right corner.
            Bitmap image(1, 2);
            image.setPixelPremultiplied(0, 0, 0xff0000ff);
            image.setPixelPremultiplied(0, 1, 0xffff0000);
            v.drawImage(image, Rect(70, v.isFlipped() ? 0.0 : 60.0, 10, 20));
        };
        const QImage image = view.renderedImage();
        ASSERT_EQ(image.size(), QSize(80, 80));
        const int redRow = flipped ? 2 : 77;  // unflipped: y 0 is the bottom
        const int otherRow = flipped ? 77 : 2;
        EXPECT_TRUE(isRed(image.pixel(40, redRow)));
        EXPECT_FALSE(isRed(image.pixel(40, otherRow)));
        // The image is upright: blue above red.
        EXPECT_GT(qBlue(image.pixel(75, 3)), 200);
        EXPECT_TRUE(isRed(image.pixel(75, 17)));
        // The T's bar is at the top of its ink: upright in both views.
        auto rows = inkRows(image, 60);
        ASSERT_GE(rows.size(), 10u);
        auto widest = std::max_element(rows.begin(), rows.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
        const int mid = (rows.front().first + rows.back().first) / 2;
        EXPECT_LT(widest->first, mid);
    }
}

TEST(ViewDrawing, BoundsOriginShiftsDrawingAndAlphaDimsTheSubview)
{
    View parent(Rect(0, 0, 40, 40));
    auto* view = new PaintedView(Rect(0, 0, 40, 40));
    view->setBoundsOrigin(Point{0, 20});
    view->draw = [](Context& c, const View&) {
        c.setFillColor(Color::colorWithSRGBRed(1, 0, 0));
        c.fillRect(Rect(0, 20, 40, 5));  // the bottom edge of the scrolled bounds
    };
    parent.addSubview(view);
    QImage image = parent.renderedImage();
    EXPECT_TRUE(isRed(image.pixel(20, 37)));
    EXPECT_FALSE(isRed(image.pixel(20, 30)));

    view->setAlphaValue(0.5);
    image = parent.renderedImage();
    EXPECT_NEAR(qAlpha(image.pixel(20, 37)), 128, 3);
}

namespace {

void fillBlue(const Rect& rect)
{
    Context::current()->setFillColor(Color::colorWithSRGBRed(0, 0, 1));
    Context::current()->fillRect(rect);
}

// A class saying its views draw nothing, whose drawRect draws all the same:
// it shows whether the paint is skipped.
class SaysBlankView : public View {
public:
    explicit SaysBlankView(const Rect& frame) : View(frame) { setDrawsNothing(); }
    void drawRect(const Rect&) override
    {
        ++asked;
        fillBlue(bounds());
    }
    int asked = 0;
};

// A class drawing nothing and saying so, and one derived from it that draws
// and then asks its base to draw (View's drawRect, nothing).
class BlankView : public View {
public:
    explicit BlankView(const Rect& frame) : View(frame) { setDrawsNothing(); }
};

class InkOverBlankView : public BlankView {
public:
    using BlankView::BlankView;
    void drawRect(const Rect& dirtyRect) override
    {
        fillBlue(bounds());
        BlankView::drawRect(dirtyRect);
    }
};

// A scroll view with a badge drawn after the scroll view's own drawing.
class BadgedScrollView : public ScrollView {
public:
    using ScrollView::ScrollView;
    void drawRect(const Rect& dirtyRect) override
    {
        ScrollView::drawRect(dirtyRect);
        fillBlue(bounds());
    }
};

bool isBlue(QRgb p) { return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60 && qAlpha(p) > 200; }

} // namespace

TEST(ViewDrawing, OnlyViewsOfAClassSayingItDrawsNothingSkipTheirPaint)
{
    struct Case {
        const char* what;
        std::function<View*()> make;
        bool drawsBlue;
    };
    SaysBlankView* saysBlank = nullptr;
    const Case cases[] = {
        {"a class saying it draws nothing",
         [&] { return saysBlank = new SaysBlankView(Rect(0, 0, 40, 40)); }, false},
        {"derived from such a class, drawing and then asking its base",
         [] { return new InkOverBlankView(Rect(0, 0, 40, 40)); }, true},
        {"a scroll view drawing a badge after the scroll view's drawing",
         [] { return new BadgedScrollView(Rect(0, 0, 40, 40)); }, true},
        {"a scroll view", [] { return new ScrollView(Rect(0, 0, 40, 40)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Red below, the view over all of it: every paint, not only the
        // first, shows what the view draws over the red.
        PaintedView parent(Rect(0, 0, 40, 40));
        parent.draw = [](Context& context, const View&) {
            context.setFillColor(Color::colorWithSRGBRed(1, 0, 0));
            context.fillRect(Rect(0, 0, 40, 40));
        };
        parent.addSubview(c.make());
        for (int pass = 0; pass < 2; ++pass) {
            const QImage image = parent.renderedImage();
            EXPECT_EQ(isBlue(image.pixel(20, 20)), c.drawsBlue) << "pass " << pass;
            EXPECT_EQ(isRed(image.pixel(20, 20)), !c.drawsBlue) << "pass " << pass;
        }
        if (saysBlank)
            EXPECT_EQ(saysBlank->asked, 0) << "its paint was not skipped";
        saysBlank = nullptr;
    }
}

TEST(ViewHierarchy, SubviewOrderHitTestingAndOptOut)
{
    View root(Rect(0, 0, 100, 100));
    auto* back = new View(Rect(0, 0, 100, 100));
    auto* front = new View(Rect(0, 0, 50, 50));
    auto* middle = new View(Rect(0, 0, 80, 80));
    root.addSubview(back);
    root.addSubview(front);
    root.addSubview(middle, WindowOrderingMode::Below, front);
    EXPECT_EQ(root.subviews(), (std::vector<View*>{back, middle, front}));

    // Root's superview space is the window (y up) for a top-level view.
    EXPECT_EQ(root.hitTest(Point{10, 10}), front);
    EXPECT_EQ(root.hitTest(Point{60, 60}), middle);
    EXPECT_EQ(root.hitTest(Point{90, 90}), back);
    front->setAcceptsHitTesting(false);
    EXPECT_EQ(root.hitTest(Point{10, 10}), middle);
    EXPECT_TRUE(front->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(root.hitTest(Point{150, 10}), nullptr);

    front->setTag(7);
    EXPECT_EQ(root.viewWithTag(7), front);
    middle->removeFromSuperview();
    EXPECT_EQ(root.subviews(), (std::vector<View*>{back, front}));
    delete middle;
}

namespace {
class CursorView : public View {
public:
    using View::View;
    int resets = 0;
    void resetCursorRects() override
    {
        ++resets;
        addCursorRect(Rect(0, 0, 20, 20), Cursor::standard(Cursor::Shape::PointingHand));
        addCursorRect(Rect(10, 10, 20, 20), Cursor::standard(Cursor::Shape::IBeam));
    }
};
} // namespace

TEST(ViewCursors, CursorRectsGiveTheCursorUnderThePointer)
{
    CursorView view(Rect(0, 0, 100, 100));  // unflipped: y 0 at the bottom
    view.show();
    struct Case {
        QPointF widgetPoint;
        Qt::CursorShape expected;
    };
    const Case cases[] = {
        {QPointF(5, 95), Qt::PointingHandCursor},  // view (5, 5)
        {QPointF(15, 85), Qt::IBeamCursor},        // in both: the later rect wins
        {QPointF(50, 50), Qt::ArrowCursor},        // none: the default
    };
    for (const Case& c : cases) {
        uitest::sendMouse(&view, QEvent::MouseMove, c.widgetPoint, Qt::NoButton);
        EXPECT_EQ(view.cursor().shape(), c.expected) << c.widgetPoint.x();
    }
    EXPECT_EQ(view.resets, 1);
    view.setFrameSize(Size{120, 100});
    uitest::sendMouse(&view, QEvent::MouseMove, QPointF(5, 95), Qt::NoButton);
    EXPECT_EQ(view.resets, 2);
}

TEST(ViewGeometry, AWindowResizedByTheWindowSystemResizesItsSubviews)
{
    View window(Rect(0, 0, 200, 100));
    auto* bar = new View(Rect(0, 0, 200, 20));  // along the bottom edge
    bar->setAutoresizingMask(Autoresizing::WidthSizable | Autoresizing::MaxYMargin);
    window.addSubview(bar);
    window.show();  // a hidden widget only learns its size when shown
    window.resize(300, 150);
    EXPECT_EQ(window.frame().size, (Size{300, 150}));
    EXPECT_EQ(bar->frame(), Rect(0, 0, 300, 20));
    EXPECT_EQ(bar->geometry(), QRect(0, 130, 300, 20));  // still at the bottom
}

// A column whose layout stacks a fixed bar over a stretching body (the
// document window's desk tab bar over the canvas and code): however the
// column is resized, from outside or through its frame, unflipped or
// flipped, the bar stays at the top and the body fills the rest.
TEST(ViewGeometry, SubviewsHeldByTheViewsLayoutStayWhereTheLayoutPutsThem)
{
    struct Case {
        const char* name;
        bool flipped;
        bool throughFrame;
    };
    const Case cases[] = {
        {"unflipped, resized from outside", false, false},
        {"unflipped, resized through the frame", false, true},
        {"flipped, resized from outside", true, false},
        {"flipped, resized through the frame", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View column(Rect(0, 0, 200, 100));
        column.setFlipped(c.flipped);
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* bar = new View(Rect(0, 0, 200, 30), &column);
        bar->setFixedHeight(30);
        auto* body = new View(Rect(0, 0, 200, 70), &column);
        layout->addWidget(bar);
        layout->addWidget(body, 1);
        column.show();
        QApplication::processEvents();
        for (const QSize size : {QSize(200, 84), QSize(260, 140), QSize(200, 100)}) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
            if (c.throughFrame)
                column.setFrameSize(Size{double(size.width()), double(size.height())});
            else
                column.resize(size);
            QApplication::processEvents();
            EXPECT_EQ(bar->geometry(), QRect(0, 0, size.width(), 30));
            EXPECT_EQ(body->geometry(), QRect(0, 30, size.width(), size.height() - 30));
        }
    }
}

TEST(ViewHierarchy, AViewCannotHoldItselfOrAnAncestor)
{
    View root(Rect(0, 0, 10, 10));
    auto* child = new View(Rect(0, 0, 5, 5));
    root.addSubview(child);
    child->addSubview(&root);
    child->addSubview(child);
    EXPECT_EQ(child->superview(), &root);
    EXPECT_EQ(root.superview(), nullptr);
    EXPECT_TRUE(child->subviews().empty());
}

TEST(ViewCursors, PushedCursorsStackAboveEveryWidget)
{
    QtCursorSink sink;
    sink.pushCursor(Cursor::standard(Cursor::Shape::ClosedHand));
    sink.pushCursor(Cursor::standard(Cursor::Shape::DragCopy));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::DragCopyCursor);
    sink.popCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    sink.popCursor();
    sink.popCursor();  // one too many: ignored
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ViewCursors, CustomCursorIsItsImageAtTheRatioWithTheHotSpotInPixels)
{
    // A 4 × 3 point image whose 1× bitmap is red and 2× bitmap green.
    auto image = std::make_shared<Image>(Size{4, 3});
    for (const int scale : {1, 2}) {
        Bitmap bitmap(4 * scale, 3 * scale, true);
        bitmap.fill(scale == 1 ? 0xffff0000u : 0xff00ff00u);
        image->addRepresentation(bitmap, Size{4, 3});
    }
    const Cursor cursor = Cursor::custom(QStringLiteral("probe"), std::make_shared<ImageObject>(image), Point{1, 2});
    struct Case {
        qreal ratio;
        QSize pixels;
        QPoint hotSpot;
        QRgb colour;
    };
    const Case cases[] = {
        {1, {4, 3}, {1, 2}, qRgb(255, 0, 0)},
        {2, {8, 6}, {2, 4}, qRgb(0, 255, 0)},
        {1.5, {8, 6}, {2, 4}, qRgb(0, 255, 0)}, // the representation the ratio rounds up to
        {0, {4, 3}, {1, 2}, qRgb(255, 0, 0)},   // no ratio: 1
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.ratio);
        const QCursor shown = qtCursor(cursor, test.ratio);
        ASSERT_EQ(shown.shape(), Qt::BitmapCursor);
        const QPixmap pixmap = shown.pixmap();
        EXPECT_EQ(pixmap.size(), test.pixels);
        EXPECT_EQ(shown.hotSpot(), test.hotSpot);
        EXPECT_EQ(pixmap.toImage().pixel(0, 0), test.colour);
        // Made once per image and ratio.
        EXPECT_EQ(qtCursor(cursor, test.ratio).pixmap().cacheKey(), pixmap.cacheKey());
    }
    // A custom cursor without an image is the arrow.
    EXPECT_EQ(qtCursor(Cursor::custom(QStringLiteral("none"), nullptr, Point{1, 1}), 1).shape(), Qt::ArrowCursor);
}

TEST(ViewDrawing, DrawsAtThePixelRatioOfTheDevice)
{
    PaintedView view(Rect(0, 0, 10, 10));
    view.draw = [](Context& c, const View&) {
        c.setFillColor(Color::colorWithSRGBRed(1, 0, 0));
        c.fillRect(Rect(0, 0, 0.5, 10));  // half a point wide
    };
    const QImage image = view.renderedImage(2);
    ASSERT_EQ(image.size(), QSize(20, 20));
    // At two pixels per point the half point is one whole pixel, not a blur.
    EXPECT_TRUE(isRed(image.pixel(0, 10)));
    EXPECT_LT(qAlpha(image.pixel(1, 10)), 10);
}
