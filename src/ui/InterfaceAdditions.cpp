#include "ui/InterfaceAdditions.h"

#include "platform/Bitmap.h"
#include "platform/ImageRegistry.h"
#include "platform/QImageBitmap.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Popover.h"
#include "platform/ui/View.h"
#include "artwork/DLLooksmith.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace ui {

namespace {

double primaryScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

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
    if (!image)
        return QIcon();
    QIcon icon;
    for (const auto& representation : image->representations()) {
        QPixmap pixmap = QPixmap::fromImage(platform::qimageOverBitmap(representation.bitmap).copy());
        pixmap.setDevicePixelRatio(representation.scale());
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace ui
