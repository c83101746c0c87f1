#pragma once
// Small additions to the view layer's views, windows and popovers, and the
// icon provider that resolves artwork names for menus and toolbars.

#include "platform/Geometry.h"

#include <QIcon>
#include <QString>

#include <memory>

class QWidget;

namespace platform {
class Image;
}
namespace platform::ui {
class Popover;
class View;
} // namespace platform::ui

namespace ui {

// The pointer now, in the view's coordinates.
platform::Point mousePosition(const platform::ui::View& view);
// The view has its window's keyboard focus.
bool isFirstResponder(const QWidget& view);
// Between screen coordinates (y up from the primary screen's bottom) and the
// window's (y up from its bottom edge).
platform::Point convertPointFromScreen(const QWidget& window, platform::Point point);
platform::Point convertPointToScreen(const QWidget& window, platform::Point point);
// The popover keeps the light appearance whatever the system's.
void turnOffTransparency(platform::ui::Popover& popover);

// The icon of an artwork image named by its getter ("imageOfIconArrangeInRow",
// or a per-call getter's name form), else of an image registered under the
// name; drawn at whatever pixel ratio it is shown at. A null icon for other
// names.
QIcon iconForArtworkName(const QString& name);
// An icon drawing the image at every size it is asked for (none: no icon).
QIcon iconForArtworkImage(std::shared_ptr<platform::Image> image);

} // namespace ui
