/*
 * Brings Qt and the view layer together: artwork images become QIcons, and points pass between
 * Qt's downward y axis and the upward one used here. iconForArtworkName looks an image up and
 * hands it to iconForArtworkImage, which wraps a valid one in the icon engine. Qt then asks the
 * engine for sizes, modes and pixel ratios, and both painting and pixmap requests end in
 * scaledPixmap. An engine and its clones share one image through a shared_ptr, so it outlives the
 * call that made the icon.
 */
#include "ui/InterfaceAdditions.h"

#include "platform/Bitmap.h"
#include "platform/ImageRegistry.h"
#include "platform/QImageBitmap.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Popover.h"
#include "platform/ui/View.h"
#include "artwork/DLLooksmith.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Gives 0 when there is no primary screen; the conversions below then merely negate y instead of
// failing.
double primaryScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

// Draws an artwork image at the device pixel ratio it is asked for, so a
// drawn image is rendered afresh at 1×, 2×, 3× rather than scaled from a
// bitmap made for another density.
class ArtworkIconEngine final : public QIconEngine {
public:
    explicit ArtworkIconEngine(std::shared_ptr<platform::Image> image) : m_image(std::move(image)) {}

    QIconEngine* clone() const override { return new ArtworkIconEngine(m_image); }
    QString key() const override { return QStringLiteral("DLArtworkIconEngine"); }
    bool isNull() override { return !m_image || !m_image->isValid(); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QSize natural = pointSize();
        // Fits the image into the asked size but never reports more than its natural size: a 16 ×
        // 16 image asked for 32 × 32 answers 16 × 16, and asked for 8 × 20 answers 8 × 8.
        return natural.isEmpty() ? QSize() : natural.scaled(size, Qt::KeepAspectRatio).boundedTo(natural);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        const QSize natural = pointSize();
        if (natural.isEmpty())
            return {};
        return {natural, natural * 2};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // The negated test also catches a NaN scale, which would pass a plain "scale <= 0".
        if (!m_image || !(scale > 0))
            scale = 1;
        const platform::Image::Representation* representation =
            m_image ? m_image->bestRepresentationForScale(scale) : nullptr;
        if (!representation)
            return QPixmap();
        QPixmap pixmap = QPixmap::fromImage(platform::qimageOverBitmap(representation->bitmap).copy());
        pixmap.setDevicePixelRatio(representation->scale());
        // Asked smaller than the image: shrink it to fit, at the asked ratio.
        const QSize wanted = size * scale;
        // Both sides are in device pixels. Asked for 10 × 10 at ratio 2, a 32 × 32 bitmap shrinks
        // to 20 × 20 and is then tagged with ratio 2, so it still measures 10 × 10 points. A
        // smaller bitmap is left as it is.
        if (size.isValid() && (pixmap.width() > wanted.width() || pixmap.height() > wanted.height())) {
            pixmap = pixmap.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            pixmap.setDevicePixelRatio(scale);
        }
        if (mode == QIcon::Disabled) {
            QPixmap faded(pixmap.size());
            // The faded copy needs the same ratio as its source, or the source drawn at (0, 0)
            // would not cover it exactly.
            faded.setDevicePixelRatio(pixmap.devicePixelRatio());
            faded.fill(Qt::transparent);
            QPainter painter(&faded);
            painter.setOpacity(0.4);
            painter.drawPixmap(0, 0, pixmap);
            painter.end();
            return faded;
        }
        return pixmap;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
        const QPixmap pixmap = scaledPixmap(rect.size(), mode, state, ratio);
        if (!pixmap.isNull())
            painter->drawPixmap(rect, pixmap);
    }

private:
    QSize pointSize() const
    {
        if (!m_image)
            return {};
        return QSize(int(std::ceil(m_image->size().width)), int(std::ceil(m_image->size().height)));
    }

    std::shared_ptr<platform::Image> m_image;
};

} // namespace

platform::Point mousePosition(const platform::ui::View& view)
{
    return view.mousePosition();
}

bool isFirstResponder(const QWidget& view)
{
    return view.window()->focusWidget() == &view;
}

platform::Point convertPointFromScreen(const QWidget& window, platform::Point point)
{
    // On a 1080-high screen, y = 100 from the bottom is 980 in Qt. A 600-high window whose top is
    // at 500 sees that as 480, which is 120 from its own bottom.
    const QPointF local = window.mapFromGlobal(QPointF(point.x, primaryScreenHeight() - point.y));
    return platform::Point{local.x(), window.height() - local.y()};
}

platform::Point convertPointToScreen(const QWidget& window, platform::Point point)
{
    const QPointF global = window.mapToGlobal(QPointF(point.x, window.height() - point.y));
    return platform::Point{global.x(), primaryScreenHeight() - global.y()};
}

void turnOffTransparency(platform::ui::Popover& popover)
{
    popover.setAppearance(platform::ui::Appearance::Light);
}

QIcon iconForArtworkName(const QString& name)
{
    // The generated artwork by getter name, else an image some code
    // registered under that name (the theme's line-cap and line-join images).
    auto image = DLLooksmith::imageNamed(name);
    if (!image)
        image = platform::registeredImageNamed(name);
    return iconForArtworkImage(std::move(image));
}

QIcon iconForArtworkImage(std::shared_ptr<platform::Image> image)
{
    if (!image || !image->isValid())
        return QIcon();
    // QIcon takes ownership of the engine, so nothing here deletes it.
    return QIcon(new ArtworkIconEngine(std::move(image)));
}

} // namespace ui
