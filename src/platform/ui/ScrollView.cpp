#include "platform/ui/ScrollView.h"

#include "platform/ui/Scroller.h"

#include "platform/ui/TableView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform::ui {

namespace {
constexpr int kScrollerWidth = 12;
// One line: the scrollers' arrow step, and the unit a wheel notch counts in.
constexpr double kLineScroll = 10;

// A scroller that keeps the picture of its last paint and shows it again
// while nothing it is drawn from has changed. Overlay scrollers lie over
// the document view, so every repaint of the view beneath them repaints
// them too, although they rarely change.
//
// The picture is kept only when it is the same drawn over black and over
// white: then it covers every pixel whatever lies beneath, and copying it
// gives the pixels the style would draw. Hovered or pressed, where the
// style draws states the scroller keeps to itself, it is drawn as usual.
class KeptPictureScrollBar : public QScrollBar {
public:
    KeptPictureScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (m_pressed || isSliderDown() || underMouse()) {
            QScrollBar::paintEvent(event);
            return;
        }
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_All;
        option.activeSubControls = QStyle::SC_None;
        const Key key = keyOf(option);
        if (!m_key || !(*m_key == key)) {
            m_key = key;
            const QImage overBlack = drawnOver(option, Qt::black);
            const QImage overWhite = drawnOver(option, Qt::white);
            m_picture = overBlack == overWhite ? overWhite : QImage();
        }
        if (m_picture.isNull()) {
            QScrollBar::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), m_picture);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressed = true;
        QScrollBar::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QScrollBar::mouseReleaseEvent(event);
        m_pressed = event->buttons() != Qt::NoButton;
    }

private:
    // Everything the style draws a scroller from.
    struct Key {
        QRect rect;
        int state = 0;
        int direction = 0;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        qreal scale = 1;
        int minimum = 0, maximum = 0, position = 0, value = 0, singleStep = 0, pageStep = 0;
        int orientation = 0;
        bool upsideDown = false;
        bool operator==(const Key&) const = default;
    };
    Key keyOf(const QStyleOptionSlider& option) const
    {
        return Key{option.rect,         int(option.state),   int(option.direction),   option.palette.cacheKey(),
                   style(),             devicePixelRatioF(), option.minimum,          option.maximum,
                   option.sliderPosition, option.sliderValue, option.singleStep,     option.pageStep,
                   int(option.orientation), option.upsideDown};
    }
    QImage drawnOver(const QStyleOptionSlider& option, const QColor& background) const
    {
        const qreal scale = devicePixelRatioF();
        QImage image(QSize(int(std::ceil(width() * scale)), int(std::ceil(height() * scale))),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(background);
        QPainter painter(&image);
        // As a painter on the widget itself starts.
        painter.setPen(palette().color(foregroundRole()));
        painter.setBrush(palette().brush(backgroundRole()));
        painter.setFont(font());
        painter.setLayoutDirection(layoutDirection());
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        return image;
    }

    std::optional<Key> m_key;
    QImage m_picture;
    bool m_pressed = false;
};
} // namespace

ClipView::ClipView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    setDrawsNothing();
}

void ClipView::setDocumentView(View* view)
{
    if (m_documentView == view)
        return;
    if (m_documentView) {
        m_documentView->removeFromSuperview();
        m_documentView->deleteLater();
    }
    m_documentView = view;
    if (view) {
        addSubview(view);
        view->setFrameOrigin(Point{});
    }
    scrollToPoint(Point{});
}

Point ClipView::constrainedScrollPoint(Point p) const
{
    const Size doc = m_documentView ? m_documentView->frame().size : Size{};
    const Size clip = frame().size;
    const double maxX = std::max(0.0, doc.width - clip.width);
    const double maxY = std::max(0.0, doc.height - clip.height);
    return Point{std::clamp(p.x, 0.0, maxX), std::clamp(p.y, 0.0, maxY)};
}

void ClipView::scrollToPoint(Point point)
{
    setBoundsOrigin(constrainedScrollPoint(point));
    emit boundsDidChange();
}

ScrollView::ScrollView(const Rect& frame, QWidget* parent)
    : View(frame, parent), m_clip(new ClipView(Rect(Point{}, frame.size))), m_vertical(new KeptPictureScrollBar(Qt::Vertical, this)),
      m_horizontal(new KeptPictureScrollBar(Qt::Horizontal, this))
{
    setDrawsNothing();
    setFlipped(true);
    addSubview(m_clip);
    connect(m_clip, &ClipView::boundsDidChange, this, [this] { syncScrollers(); });
    connect(m_vertical, &QScrollBar::valueChanged, this, [this](int value) {
        if (m_syncing)
            return;
        // The scroller's 0 is the top: the clip's bounds origin there is its
        // largest y when the clip is not flipped.
        const double y = m_clip->isFlipped() ? double(value) : m_vertical->maximum() - double(value);
        m_clip->scrollToPoint(Point{m_clip->bounds().origin.x, y});
    });
    connect(m_horizontal, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_syncing)
            m_clip->scrollToPoint(Point{double(value), m_clip->bounds().origin.y});
    });
    tile();
}

ScrollView::~ScrollView() { disconnect(m_clip, nullptr, this, nullptr); }

void ScrollView::setDocumentView(View* view)
{
    m_clip->setDocumentView(view);
    tile();
}

Rect ScrollView::documentVisibleRect() const
{
    View* doc = documentView();
    const Rect clip = m_clip->bounds();
    if (!doc)
        return clip;
    return doc->convertRectFromView(clip, m_clip).intersected(doc->bounds());
}

void ScrollView::scrollRectToVisible(const Rect& rect)
{
    View* doc = documentView();
    if (!doc)
        return;
    const Rect r = m_clip->convertRectFromView(rect, doc);
    const Rect visible = m_clip->bounds();
    Point origin = visible.origin;
    if (r.minY() < visible.minY())
        origin.y = r.minY();
    else if (r.maxY() > visible.maxY())
        origin.y = r.maxY() - visible.height();
    if (r.minX() < visible.minX())
        origin.x = r.minX();
    else if (r.maxX() > visible.maxX())
        origin.x = r.maxX() - visible.width();
    m_clip->scrollToPoint(origin);
}

Size ScrollView::contentSize() const { return m_clip->frame().size; }

Scroller* ScrollView::verticalScroller() const { return m_customVertical; }

void ScrollView::setVerticalScroller(Scroller* scroller)
{
    if (scroller == m_customVertical)
        return;
    if (m_customVertical) {
        m_customVertical->setValueHandler(nullptr);
        m_customVertical->removeFromSuperview();
    }
    m_customVertical = scroller;
    if (scroller) {
        addSubview(scroller);
        scroller->setValueHandler([this](Scroller& s) {
            // Through the built-in scroller, which scrolls the clip.
            m_vertical->setValue(int(std::lround(s.doubleValue() * m_vertical->maximum())));
        });
    }
    tile();
    syncScrollers();
}

void ScrollView::tile()
{
    if (m_tiling)
        return;
    m_tiling = true;
    // Twice: a document that follows the clip's size (a table) may change
    // whether a scroller is needed.
    for (int pass = 0; pass < 2; ++pass) {
        const Size f = frame().size;
        const Size doc = documentView() ? documentView()->frame().size : Size{};
        // Overlay scrollers take no room, so one never makes the other needed.
        const double room = m_overlayScrollers ? 0 : kScrollerWidth;
        bool needV = doc.height > f.height;
        const bool needH = doc.width > f.width - (needV ? room : 0);
        if (!needV && needH)
            needV = doc.height > f.height - room;
        const double clipW = std::max(0.0, f.width - (needV && !m_overlayScrollers ? kScrollerWidth : 0));
        const double clipH = std::max(0.0, f.height - (needH && !m_overlayScrollers ? kScrollerWidth : 0));
        m_clip->setFrame(Rect(0, 0, clipW, clipH));
        m_vertical->setVisible(needV && !m_customVertical);
        if (m_customVertical)
            m_customVertical->setHidden(!needV);
        m_horizontal->setVisible(needH);
        // Overlay scrollers sit over the clip's right and bottom edges.
        const double barX = m_overlayScrollers ? clipW - kScrollerWidth : clipW;
        const double barY = m_overlayScrollers ? clipH - kScrollerWidth : clipH;
        const double barH = m_overlayScrollers && needH ? clipH - kScrollerWidth : clipH;
        const double barW = m_overlayScrollers && needV ? clipW - kScrollerWidth : clipW;
        if (needV) {
            m_vertical->setGeometry(int(barX), 0, kScrollerWidth, int(std::lround(std::max(0.0, barH))));
            m_vertical->raise();
            if (m_customVertical) {
                m_customVertical->setFrame(Rect(barX, 0, kScrollerWidth, std::lround(std::max(0.0, barH))));
                m_customVertical->raise();
            }
        }
        if (needH) {
            m_horizontal->setGeometry(0, int(barY), int(std::lround(std::max(0.0, barW))), kScrollerWidth);
            m_horizontal->raise();
        }
        if (auto* table = qobject_cast<TableView*>(documentView()))
            table->tile();
    }
    m_tiling = false;
    m_clip->scrollToPoint(m_clip->bounds().origin);
}

void ScrollView::syncScrollers()
{
    m_syncing = true;
    const Size doc = documentView() ? documentView()->frame().size : Size{};
    const Rect clip = m_clip->bounds();
    const int maxY = int(std::max(0.0, std::ceil(doc.height - clip.height())));
    m_vertical->setRange(0, maxY);
    m_vertical->setPageStep(int(clip.height()));
    m_vertical->setSingleStep(int(kLineScroll));
    const double fromTop = m_clip->isFlipped() ? clip.origin.y : maxY - clip.origin.y;
    m_vertical->setValue(int(std::lround(fromTop)));
    if (m_customVertical) {
        m_customVertical->setKnobProportion(doc.height > 0 ? clip.height() / doc.height : 1);
        m_customVertical->setDoubleValue(maxY > 0 ? fromTop / maxY : 0);
    }
    m_horizontal->setRange(0, int(std::max(0.0, std::ceil(doc.width - clip.width()))));
    m_horizontal->setPageStep(int(clip.width()));
    m_horizontal->setSingleStep(int(kLineScroll));
    m_horizontal->setValue(int(std::lround(clip.origin.x)));
    m_syncing = false;
}

void ScrollView::scrollWheel(Event& event)
{
    // A positive vertical delta (the wheel turned away from the user) shows
    // what is above.
    // A trackpad's deltas are already the pixels to move; a wheel's are
    // notches, each as many lines as the desktop asks for.
    const double step = event.hasPreciseScrollingDeltas ? 1 : kLineScroll * QApplication::wheelScrollLines();
    const Point o = m_clip->bounds().origin;
    const double dy = m_clip->isFlipped() ? -event.deltaY : event.deltaY;
    m_clip->scrollToPoint(Point{o.x - event.deltaX * step, o.y + dy * step});
}

void ScrollView::setOverlayScrollers(bool overlay)
{
    if (m_overlayScrollers == overlay)
        return;
    m_overlayScrollers = overlay;
    tile();
}

void ScrollView::resizeSubviewsWithOldSize(Size)
{
    tile();
}

} // namespace platform::ui
