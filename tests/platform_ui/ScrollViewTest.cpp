// A scroll view around a logical document view: the document's frame is
// only numbers, however large, and its widget is never larger than the clip;
// drawing, hit testing and conversions still work in the document's space.
// The clip is as flipped as its document, and overlay scrollers leave the
// clip its whole size. The wheel scrolls by the desktop's lines per notch.

#include "platform/ui/ScrollView.h"

#include "platform/Context.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>

#include <functional>
#include <vector>

using namespace platform;
using namespace platform::ui;

namespace {

// Records what it is asked to draw and fills it with one colour.
class LogicalDocument : public View {
public:
    LogicalDocument(const Rect& frame, bool flipped) : View(frame)
    {
        setFlipped(flipped);
        setWidgetClippedToSuperview(true);
    }
    std::vector<Rect> drawn;
    void drawRect(const Rect& dirty) override
    {
        drawn.push_back(dirty);
        Context* context = Context::current();
        context->setFillColor(Color::colorWithSRGBRed(0, 0, 1));
        context->fillRect(bounds());
        // A red square at (1000.5, 2000.25), 10 points.
        context->setFillColor(Color::colorWithSRGBRed(1, 0, 0));
        context->fillRect(Rect(1000.5, 2000.25, 10, 10));
    }
};

QScrollBar* scroller(const ScrollView& scrollView, Qt::Orientation orientation)
{
    for (QScrollBar* bar : scrollView.findChildren<QScrollBar*>())
        if (bar->orientation() == orientation)
            return bar;
    return nullptr;
}

// What the widget paints, in one pixel format whatever its parents.
QImage picture(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

TEST(LogicalDocumentView, AHugeDocumentHasOnlyAClipSizedWidget)
{
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "unflipped");
        ScrollView scrollView(Rect(0, 0, 300, 200));
        scrollView.setOverlayScrollers(true);
        auto* document = new LogicalDocument(Rect(0, 0, 640000, 320000), flipped);
        scrollView.setDocumentView(document);
        scrollView.show();
        EXPECT_EQ(scrollView.contentView()->isFlipped(), flipped) << "the clip follows its document";
        EXPECT_EQ(scrollView.contentSize(), (Size{300, 200})) << "overlay scrollers take no room";
        for (Point scroll : {Point{0, 0}, Point{639700, 319800}, Point{1000.5 - 100, 2000.25 - 50}}) {
            scrollView.contentView()->scrollToPoint(scroll);
            EXPECT_EQ(scrollView.contentView()->bounds().origin, scroll);
            EXPECT_LE(document->width(), 300);
            EXPECT_LE(document->height(), 200);
            EXPECT_EQ(document->frame().size, (Size{640000, 320000}));
            // The visible rect is the clip's bounds in the document's space.
            const Rect visible = document->visibleRect();
            EXPECT_NEAR(visible.width(), 300, 1e-9);
            EXPECT_NEAR(visible.height(), 200, 1e-9);
            EXPECT_EQ(scrollView.documentVisibleRect().origin, visible.origin);
            // Window points and document points convert both ways exactly.
            const Point inside{visible.minX() + 12.25, visible.minY() + 7.5};
            const Point inWindow = document->convertPointToView(inside, nullptr);
            EXPECT_EQ(document->convertPointFromView(inWindow, nullptr), inside);
            EXPECT_EQ(scrollView.hitTest(Point{inWindow.x, inWindow.y}), document);
        }
        // Painting draws only what is visible, and lands where it should.
        document->drawn.clear();
        const QImage image = scrollView.renderedImage(1).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(300, 200));
        ASSERT_FALSE(document->drawn.empty());
        const Rect visible = document->visibleRect();
        for (const Rect& dirty : document->drawn) {
            EXPECT_GE(dirty.minX(), visible.minX() - 1);
            EXPECT_LE(dirty.maxX(), visible.maxX() + 1);
        }
        const QPointF red = document->widgetPointForPoint(Point{1005.5, 2005.25});
        const QPoint pixel = document->mapTo(&scrollView, red.toPoint());
        EXPECT_EQ(QColor(image.pixel(pixel)), QColor(255, 0, 0));
        const QPointF blue = document->widgetPointForPoint(Point{1020.5, 2005.25});
        EXPECT_EQ(QColor(image.pixel(document->mapTo(&scrollView, blue.toPoint()))), QColor(0, 0, 255));
    }
}

TEST(LogicalDocumentView, TheVerticalScrollerCountsFromTheTopOfAnUnflippedDocument)
{
    ScrollView scrollView(Rect(0, 0, 300, 200));
    auto* document = new LogicalDocument(Rect(0, 0, 300, 1200), false);
    scrollView.setOverlayScrollers(true);
    scrollView.setDocumentView(document);
    scrollView.show();
    QScrollBar* vertical = scroller(scrollView, Qt::Vertical);
    ASSERT_TRUE(vertical);
    // Scrolled to the bottom (the clip's origin): the scroller at its end.
    scrollView.contentView()->scrollToPoint(Point{0, 0});
    EXPECT_EQ(vertical->value(), vertical->maximum());
    // The scroller at the top shows the document's top.
    vertical->setValue(0);
    EXPECT_EQ(scrollView.contentView()->bounds().origin, (Point{0, 1000}));
    vertical->setValue(250);
    EXPECT_EQ(scrollView.contentView()->bounds().origin, (Point{0, 750}));
}

TEST(LogicalDocumentView, OnlyADocumentWiderThanTheClipShowsTheHorizontalScroller)
{
    // A document exactly as wide as the scroll view but taller: with overlay
    // scrollers the vertical one takes no room, so nothing scrolls sideways;
    // scrollers beside the clip narrow it, so then the sideways one is needed.
    struct Case {
        bool overlay;
        double documentWidth;
        bool horizontal;
    };
    for (const Case& c : {Case{true, 300, false}, Case{true, 301, true}, Case{false, 300, true},
                          Case{false, 285, false}}) {
        SCOPED_TRACE(testing::Message() << "overlay " << c.overlay << ", width " << c.documentWidth);
        ScrollView scrollView(Rect(0, 0, 300, 200));
        scrollView.setOverlayScrollers(c.overlay);
        scrollView.setDocumentView(new LogicalDocument(Rect(0, 0, c.documentWidth, 1200), true));
        scrollView.show();
        EXPECT_TRUE(scroller(scrollView, Qt::Vertical)->isVisibleTo(&scrollView));
        EXPECT_EQ(scroller(scrollView, Qt::Horizontal)->isVisibleTo(&scrollView), c.horizontal);
    }
}

TEST(LogicalDocumentView, ScrollersRepaintedOverTheDocumentLookAsPlainOnesAtEveryPosition)
{
    // The scrollers lie over the document and are repainted with it; each
    // repaint must show what a plain scroller with the same range, page and
    // position shows, also the first repaint after a scroll.
    ScrollView scrollView(Rect(0, 0, 300, 200));
    scrollView.setOverlayScrollers(true);
    scrollView.setDocumentView(new LogicalDocument(Rect(0, 0, 900, 1200), true));
    scrollView.show();
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        SCOPED_TRACE(orientation == Qt::Vertical ? "vertical" : "horizontal");
        QScrollBar* bar = scroller(scrollView, orientation);
        ASSERT_TRUE(bar);
        QScrollBar plain(orientation);
        plain.resize(bar->size());
        plain.setRange(bar->minimum(), bar->maximum());
        plain.setPageStep(bar->pageStep());
        plain.setSingleStep(bar->singleStep());
        std::vector<QImage> shown;
        for (const int value : {0, bar->maximum() / 2, bar->maximum() / 2, bar->maximum()}) {
            SCOPED_TRACE(value);
            bar->setValue(value);
            plain.setValue(value);
            const QImage image = picture(*bar);
            EXPECT_EQ(image, picture(plain));
            // Painted again unchanged: the same.
            EXPECT_EQ(picture(*bar), image);
            shown.push_back(image);
        }
        // The knob moved between the ends: the pictures differ.
        EXPECT_NE(shown.front(), shown.back());
    }
}

TEST(ScrollViewWheel, ANotchScrollsTheDesktopsLinesAndATrackpadItsPixels)
{
    // A wheel notch (angle 120) scrolls as many 10-point lines as the
    // desktop's lines per notch; a trackpad's pixel delta scrolls exactly
    // its pixels, whatever the lines per notch. The clip's origin counts
    // from the top of a flipped document and from the bottom of an
    // unflipped one.
    struct Case {
        const char* name;
        QPoint pixels;
        QPoint angle;
        int linesPerNotch;
        bool flipped;
        Point moved;
    };
    const Case cases[] = {
        {"one notch down", {}, {0, -120}, 3, true, {0, 30}},
        {"one notch up", {}, {0, 120}, 3, true, {0, -30}},
        {"two notches down", {}, {0, -240}, 3, true, {0, 60}},
        {"one notch, five lines", {}, {0, -120}, 5, true, {0, 50}},
        {"half a notch (a fine wheel)", {}, {0, -60}, 3, true, {0, 15}},
        {"one notch right", {}, {-120, 0}, 3, true, {30, 0}},
        {"one notch down, unflipped", {}, {0, -120}, 3, false, {0, -30}},
        {"trackpad down", {0, -7}, {0, -56}, 5, true, {0, 7}},
        {"trackpad up and left", {4, 3}, {32, 24}, 3, true, {-4, -3}},
        {"trackpad down, unflipped", {0, -7}, {0, -56}, 3, false, {0, -7}},
    };
    const int lines = QApplication::wheelScrollLines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setWheelScrollLines(c.linesPerNotch);
        ScrollView scrollView(Rect(0, 0, 300, 200));
        scrollView.setOverlayScrollers(true);
        auto* document = new LogicalDocument(Rect(0, 0, 900, 1200), c.flipped);
        scrollView.setDocumentView(document);
        scrollView.show();
        const Point start{300, 500};
        scrollView.contentView()->scrollToPoint(start);
        QWheelEvent wheel(QPointF(50, 50), document->mapToGlobal(QPointF(50, 50)), c.pixels, c.angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(document, &wheel);
        const Point origin = scrollView.contentView()->bounds().origin;
        EXPECT_EQ(origin, (Point{start.x + c.moved.x, start.y + c.moved.y}))
            << "scrolled to " << origin.x << ", " << origin.y;
    }
    QApplication::setWheelScrollLines(lines);
}
