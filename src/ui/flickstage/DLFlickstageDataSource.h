#pragma once
// The device table of the live-preview popover: one row per device of the
// window's live-preview controller, 39 points high, with the device's
// picture, its name and a Connect or Disconnect button; and the choice of
// that picture from the description a device sends when it is verified
// ("modelIdentifier", "deviceColorCode", "deviceEnclosureColorCode").
//
// Main thread only.

#include "platform/Color.h"
#include "platform/Value.h"
#include "platform/ui/TableView.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform {
class Image;
namespace ui {
class Control;
}
} // namespace platform

class DLAuxiliaryTableRowView;
class DLFlickstageViewController;

// Which device picture a description gives, with the colour codes it is
// drawn with (indexes of the predefined device colours).
struct DLFlickstageDevicePicture {
    enum class Kind {
        IPhoneOutline,
        IPhone4,
        IPhone5,
        IPhone5S,
        IPhone6,
        IPhone6Plus,
        IPad,
        IPadWhite,
        IPad234,
        IPad234White,
        IPadAir,
        IPadAir2,
        IPadMini,
        IPadMini3,
        MacBook,
        MacPro,
        IMac,
        MacMini,
    };
    Kind kind = Kind::IPhoneOutline;
    int frameColorCode = 0;
    int bodyColorCode = 0;

    friend bool operator==(const DLFlickstageDevicePicture&, const DLFlickstageDevicePicture&) = default;
};

class DLFlickstageDataSource : public platform::ui::TableViewDataSource, public platform::ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 39;
    // The identifiers of the row views and of the one column that has cells.
    static const QString kRowViewIdentifier;
    static const QString kStatusColumnIdentifier;

    DLFlickstageViewController* viewController() const { return m_viewController; }
    void setViewController(DLFlickstageViewController* controller) { m_viewController = controller; }

    // ---- the table
    qsizetype numberOfRowsInTableView(platform::ui::TableView& table) override;
    // A row as wide as the table, 39 high, with a separator in the table's
    // grid colour under every row but the last. Not parented.
    DLAuxiliaryTableRowView* tableViewRowViewForRow(platform::ui::TableView& table, qsizetype row);
    // The status cell of the row's device inside its row view; none for any
    // column but "Status", or a row without a device.
    platform::ui::View* viewForTableColumn(platform::ui::TableView& table, platform::ui::TableColumn* column,
                                           qsizetype row) override;
    double heightOfRow(platform::ui::TableView&, qsizetype) override { return kRowHeight; }
    // The row's button: passed on to the view controller.
    void didSelectService(platform::ui::Control& sender);

    // ---- device pictures
    // The nine device colours; a colour's index is its colour code.
    static const std::vector<platform::Color>& predefinedColors();
    // The index of the predefined colour nearest `color` (hue weighted); on
    // a tie the later index; 1 (black) when none is near at all.
    static int findColorIndexInPredefinedColor(const platform::Color& color);
    // The same search over any list of colours.
    static int findColorIndexInColors(const platform::Color& color, const std::vector<platform::Color>& colors);
    // The device type of a model identifier ("iPhone9,3" → "iPhone7"); empty
    // when it names nothing known.
    static QString deviceTypeName(const QString& modelIdentifier);
    // The picture a device description gives (null, or not a dictionary:
    // the outline with code 8).
    static DLFlickstageDevicePicture devicePictureForDeviceDescription(const platform::Value& description);
    static std::shared_ptr<platform::Image> imageForDevicePicture(const DLFlickstageDevicePicture& picture);
    static std::shared_ptr<platform::Image> deviceImageForDeviceDescription(const platform::Value& description);

private:
    DLFlickstageViewController* m_viewController = nullptr;
};
