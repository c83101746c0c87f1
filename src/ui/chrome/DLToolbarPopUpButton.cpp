/*
 * Measures and paints a pop-up whose width follows its selected title. Measuring and drawing share
 * one font and the same insets, so a freshly fitted button shows its title unelided. A choice
 * refits at once, while a title changed by other code is noticed at the next paint and refitted
 * from a queued call; both routes call the size-change handler only when the width really changed.
 */
#include "ui/chrome/DLToolbarPopUpButton.h"

#include "artwork/DLLooksmith.h"
#include "platform/Context.h"
#include "ui/chrome/DLChromeIcons.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cairo.h>

#include <cmath>

using platform::Rect;

// For a button 88 wide and 24 high this gives x 8 to 70 and y 2 to 26, so 62 points remain for the
// text. A frame narrower than both insets gives a width of zero, not a negative one.
Rect DLToolbarPopUpButtonCell::titleRectForFrame(const Rect& frame)
{
    const double minX = std::floor(frame.origin.x + kLeftInset);
    const double maxX = std::ceil(frame.maxX() - kRightInset);
    const double minY = std::floor(frame.origin.y + 2);
    const double maxY = std::ceil(frame.maxY() + 2);
    return Rect(minX, minY, std::max(0.0, maxX - minX), maxY - minY);
}

void DLToolbarPopUpButtonCell::drawBezelWithFrame(platform::Context& context, const Rect& frame, bool highlighted)
{
    DLChromeIcons::drawToolbarPopUpBezel(context, frame, highlighted);
}

DLToolbarPopUpButton::DLToolbarPopUpButton(QWidget* parent) : PopUpButton(parent)
{
    setFixedHeight(kHeight);
    resize(int(DLToolbarPopUpButtonCell::kTitleInsets), kHeight);
}

QFont DLToolbarPopUpButton::titleFont() const
{
    QFont font = this->font();
    font.setPointSizeF(11);
    font.setBold(true);
    return font;
}

// A text width of 61.3 rounds up to 62 and, with 26 of insets, gives 88. The false answer for an
// unchanged width keeps callers from laying out again for nothing.
bool DLToolbarPopUpButton::sizeToFit()
{
    const double titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(title());
    const int width = int(DLToolbarPopUpButtonCell::widthForTitleWidth(titleWidth));
    if (width == this->width())
        return false;
    setFixedWidth(width);
    resize(width, kHeight);
    return true;
}

QSize DLToolbarPopUpButton::sizeHint() const
{
    const double titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(title());
    return QSize(int(DLToolbarPopUpButtonCell::widthForTitleWidth(titleWidth)), kHeight);
}

void DLToolbarPopUpButton::choose(platform::MenuItem& item)
{
    PopUpButton::choose(item);
    if (sizeToFit() && m_sizeChanged)
        m_sizeChanged();
}

void DLToolbarPopUpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_highlighted = true;
    update();
    if (menu())
        menu()->setMinimumWidth(width() - kMenuWidthReduction);
    // The button can be destroyed while the menu is up, so its members are touched afterwards only
    // if it still exists.
    QPointer<DLToolbarPopUpButton> self(this);
    popUpAt(QPoint(kMenuOffset, kMenuOffset));
    if (self) {
        m_highlighted = false;
        update();
    }
}

void DLToolbarPopUpButton::paintEvent(QPaintEvent*)
{
    // A title set from elsewhere (the zoom levels) fits itself after this
    // paint, once the running event is done.
    if (sizeHint().width() != width() && !m_refitPending) {
        // The flag holds the queue to one call, however many paints come before it runs.
        m_refitPending = true;
        QPointer<DLToolbarPopUpButton> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self)
                    return;
                self->m_refitPending = false;
                if (self->sizeToFit() && self->m_sizeChanged)
                    self->m_sizeChanged();
            },
            Qt::QueuedConnection);
    }
    QPainter painter(this);
    const double dpr = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (pixels.isEmpty())
        return;
    // Cairo draws straight into this image's memory: both formats are premultiplied 32-bit ARGB,
    // and the image must outlive the surface. At a ratio of 1.5 an 88 by 24 button gets 132 by 36
    // pixels, and the scale below lets the drawing keep using points.
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, image.width(),
                                                                   image.height(), int(image.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, dpr, dpr);
    {
        // The inner block ends the wrapping context before the Cairo objects it draws on are
        // destroyed.
        auto context = platform::Context::wrapping(cr);
        platform::Context::Scope current(context.get());
        DLToolbarPopUpButtonCell::drawBezelWithFrame(*context, Rect(0, 0, width(), height()), m_highlighted);
        context->finish();
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    painter.drawImage(QPointF(0, 0), image);

    // The selected title, light on the dark bezel with a small dark shadow.
    const Rect r = DLToolbarPopUpButtonCell::titleRectForFrame(Rect(0, 0, width(), height()));
    const QRectF titleRect(r.origin.x, r.origin.y, r.width(), r.height());
    const platform::RGBA text = DLLooksmith::tabTitleColor().srgbComponents();
    const platform::RGBA shadow = DLLooksmith::toolbarTextShadow().shadowColor().value_or(platform::Color::blackColor()).srgbComponents();
    painter.setFont(titleFont());
    // Set after the bezel is drawn, so a disabled button dims its title and shadow but not the
    // bezel.
    painter.setOpacity(DLToolbarPopUpButtonCell::titleOpacity(isEnabled()));
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // The title is cut short when it has outgrown the width and the queued refit has not run yet.
    const QString shown = QFontMetricsF(titleFont()).elidedText(title(), Qt::ElideRight, titleRect.width());
    painter.setPen(QColor::fromRgbF(float(shadow.red), float(shadow.green), float(shadow.blue), float(shadow.alpha)));
    painter.drawText(titleRect.translated(0, 1), flags, shown);
    painter.setPen(QColor::fromRgbF(float(text.red), float(text.green), float(text.blue), float(text.alpha)));
    painter.drawText(titleRect, flags, shown);
}
