/*
 * Builds one device cell in code: a flipped view with a picture, a name and a toggle button as its
 * children, whose resizing masks keep the layout right at other widths.
 */
#include "ui/flickstage/DLFlickstageTableRowView.h"

#include "platform/ui/ButtonCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "ui/library/DLTableView.h"

#include <memory>

DLFlickstageTableRowView::DLFlickstageTableRowView(const platform::Rect& frame, QWidget* parent)
    : View(frame, parent)
{
    setFlipped(true);
}

DLFlickstageTableRowView* DLFlickstageTableRowView::makeStatusRow(QWidget* parent)
{
    // Laid out for the narrowest popover (a nameless device: 165 wide); the
    // name and the button follow the width.
    constexpr double width = 165, height = 39;
    auto* row = new DLFlickstageTableRowView(platform::Rect(0, 0, width, height), parent);
    // The children are created with the row as parent, so they are deleted with it; the row itself
    // belongs to the given parent.
    row->setAutoresizingMask(platform::ui::Autoresizing::WidthSizable);

    auto* image = new platform::ui::ImageView(platform::Rect(6, 2, 35, 35), row);
    row->setImageView(image);

    // Spans 46 to 81 at the base width, two points short of the button. Extra row width goes
    // entirely to the name: a row of 255 gives it 125.
    auto* label = new platform::ui::Control(platform::Rect(46, 8, width - 46 - 84, 23), row);
    auto text = std::make_unique<DLTextFieldCell>();
    label->setCell(std::move(text));
    label->setAutoresizingMask(platform::ui::Autoresizing::WidthSizable);
    row->setLabel(label);

    auto* button = new platform::ui::Control(platform::Rect(width - 82, 8, 76, 23), row);
    button->setCell(std::make_unique<platform::ui::ButtonCell>(platform::ui::ButtonType::Toggle,
                                                                QStringLiteral("Connect")));
    // Only the left margin stretches, so the button keeps its 76 points and stays 6 from the right
    // edge.
    button->setAutoresizingMask(platform::ui::Autoresizing::MinXMargin);
    row->setButton(button);
    return row;
}
