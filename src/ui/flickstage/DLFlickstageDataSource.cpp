/*
 * Builds the rows of the device table and chooses a picture for each device. viewForTableColumn()
 * pairs a row view with a status cell, fills the cell's button, label and image from the device,
 * and routes button presses through didSelectService() to the view controller. The picture comes
 * in two steps: the device's description is reduced to a kind and two colour codes, and these
 * select a drawing function. Colour codes are positions in predefinedColors(), so that list's
 * order is shared by the constants, the matching and the drawing calls.
 */
#include "ui/flickstage/DLFlickstageDataSource.h"

#include "ui/flickstage/DLFlickstageTableRowView.h"
#include "ui/flickstage/DLFlickstageViewController.h"

#include "Flickstage/DLFlickstageController.h"
#include "artwork/DLFlickstageIcons.h"
#include "foundation/ColorAdditions.h"
#include "model/library/DLColor.h"
#include "platform/Bitmap.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "ui/library/DLAuxiliaryTableView.h"
#include "ui/library/DLTableView.h"

#include <QHash>

#include <utility>

const QString DLFlickstageDataSource::kRowViewIdentifier = QStringLiteral("rowView");
const QString DLFlickstageDataSource::kStatusColumnIdentifier = QStringLiteral("Status");

namespace {

using Picture = DLFlickstageDevicePicture;
using PictureKind = DLFlickstageDevicePicture::Kind;

// Model identifiers (the maker's own) and the device types they name.
const QHash<QString, QString>& flickstageModelTypes()
{
    // Built once, on first use, by turning the rows around so that each identifier leads to its
    // type. Identifiers are listed in full because the number before the comma does not settle the
    // type: "iPad3,3" is an iPad3, but "iPad3,4" is an iPad4.
    static const QHash<QString, QString> table = [] {
        const std::pair<const char*, std::vector<const char*>> rows[] = {
            {"iOS Simulator", {"i386", "x86_64"}},
            {"iPhone", {"iPhone1,1"}},
            {"iPhone3G", {"iPhone1,2"}},
            {"iPhone3GS", {"iPhone2,1"}},
            {"iPhone4", {"iPhone3,1", "iPhone3,2", "iPhone3,3"}},
            {"iPhone4S", {"iPhone4,1"}},
            {"iPhone5", {"iPhone5,1", "iPhone5,2"}},
            {"iPhone5C", {"iPhone5,3", "iPhone5,4"}},
            {"iPhone5S", {"iPhone6,1", "iPhone6,2"}},
            {"iPhone6Plus", {"iPhone7,1"}},
            {"iPhone6", {"iPhone7,2"}},
            {"iPhone6S", {"iPhone8,1"}},
            {"iPhone6SPlus", {"iPhone8,2"}},
            {"iPhoneSE", {"iPhone8,4"}},
            {"iPhone7", {"iPhone9,1", "iPhone9,3"}},
            {"iPhone7Plus", {"iPhone9,2", "iPhone9,4"}},
            {"iPad", {"iPad1,1"}},
            {"iPad2", {"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"}},
            {"iPadMini1", {"iPad2,5", "iPad2,6", "iPad2,7"}},
            {"iPad3", {"iPad3,1", "iPad3,2", "iPad3,3"}},
            {"iPad4", {"iPad3,4", "iPad3,5", "iPad3,6"}},
            {"iPadAir", {"iPad4,1", "iPad4,2", "iPad4,3"}},
            {"iPadMini2", {"iPad4,4", "iPad4,5", "iPad4,6"}},
            {"iPadMini3", {"iPad4,7", "iPad4,8", "iPad4,9"}},
            {"iPadMini4", {"iPad5,1", "iPad5,2"}},
            {"iPadAir2", {"iPad5,3", "iPad5,4"}},
            {"iPadPro", {"iPad6,3", "iPad6,4", "iPad6,7", "iPad6,8"}},
        };
        QHash<QString, QString> t;
        for (const auto& [type, identifiers] : rows)
            for (const char* identifier : identifiers)
                t.insert(QString::fromLatin1(identifier), QString::fromLatin1(type));
        return t;
    }();
    return table;
}

// Identifiers the table does not know, by their beginning (first match wins).
constexpr std::pair<const char*, const char*> kFlickstageModelPrefixes[] = {
    {"iPhone", "iPhone7"}, {"iPad", "iPadPro"}, {"iPod", "iPodTouch"}, {"MacBook", "MacBook"},
    {"MacPro", "MacPro"},  {"iMac", "iMac"},    {"Macmini", "MacMini"}, {"Mac", "MacBook"},
};

// Pictures by exact device type.
const QHash<QString, PictureKind>& flickstageTypePictures()
{
    // Several types share a picture, for example iPhone6, iPhone6S and iPhone7. The Mac types have
    // no entry here; devicePictureForDeviceDescription() recognises them by name after this lookup
    // fails.
    static const QHash<QString, PictureKind> table = {
        {QStringLiteral("iPhone"), PictureKind::IPhone4},        {QStringLiteral("iPhone3G"), PictureKind::IPhone4},
        {QStringLiteral("iPhone3GS"), PictureKind::IPhone4},     {QStringLiteral("iPhone4"), PictureKind::IPhone4},
        {QStringLiteral("iPhone4S"), PictureKind::IPhone4},      {QStringLiteral("iPhone5"), PictureKind::IPhone5},
        {QStringLiteral("iPhone5C"), PictureKind::IPhone5},      {QStringLiteral("iPodTouch"), PictureKind::IPhone5},
        {QStringLiteral("iPhone5S"), PictureKind::IPhone5S},     {QStringLiteral("iPhoneSE"), PictureKind::IPhone5S},
        {QStringLiteral("iPhone6"), PictureKind::IPhone6},       {QStringLiteral("iPhone6S"), PictureKind::IPhone6},
        {QStringLiteral("iPhone7"), PictureKind::IPhone6},       {QStringLiteral("iPhone6Plus"), PictureKind::IPhone6Plus},
        {QStringLiteral("iPhone6SPlus"), PictureKind::IPhone6Plus},
        {QStringLiteral("iPhone7Plus"), PictureKind::IPhone6Plus},
        {QStringLiteral("iPad"), PictureKind::IPad},             {QStringLiteral("iPad2"), PictureKind::IPad234},
        {QStringLiteral("iPad3"), PictureKind::IPad234},         {QStringLiteral("iPad4"), PictureKind::IPad234},
        {QStringLiteral("iPadAir"), PictureKind::IPadAir},       {QStringLiteral("iPadAir2"), PictureKind::IPadAir2},
        {QStringLiteral("iPadPro"), PictureKind::IPadAir2},      {QStringLiteral("iPadMini1"), PictureKind::IPadMini},
        {QStringLiteral("iPadMini2"), PictureKind::IPadMini},    {QStringLiteral("iPadMini3"), PictureKind::IPadMini3},
    };
    return table;
}

// Both codes are indexes into predefinedColors(), and dark silver is its last entry. Reordering
// that list means changing them too, along with the plain 0 that stands for white in
// devicePictureForDeviceDescription().
constexpr int kFlickstageBlackCode = 1;
constexpr int kFlickstageDarkSilverCode = 8;
// Anything farther from every predefined colour than this counts as black.
constexpr double kFlickstageFarthestMatch = 15.716233645501712;

// An entry that is not a string reads as empty text, so callers need no type checks of their own.
QString flickstageText(const platform::ValueDictionary& description, const QString& key)
{
    const platform::Value v = description.value(platform::Value(key));
    return v.type() == platform::Value::Type::String ? v.toString() : QString();
}

// A colour as devices write it: a CSS colour name or hexadecimal text.
platform::Color flickstageColorFromText(const QString& text)
{
    // Names are tried first; text that is no known colour name is then read as hexadecimal.
    if (const std::optional<QString> hex = foundation::rgbHexForHTMLColorName(text))
        return foundation::colorWithHexRGBAColor(*hex);
    return foundation::colorWithHexRGBAColor(text);
}

} // namespace

// ---- the table ---------------------------------------------------------------------------------

qsizetype DLFlickstageDataSource::numberOfRowsInTableView(platform::ui::TableView&)
{
    // The table is simply empty while there is no view controller or it has no controller.
    const DLFlickstageController* controller = m_viewController ? m_viewController->controller() : nullptr;
    return controller ? qsizetype(controller->devices().size()) : 0;
}

DLAuxiliaryTableRowView* DLFlickstageDataSource::tableViewRowViewForRow(platform::ui::TableView& table, qsizetype row)
{
    auto* rowView = new DLAuxiliaryTableRowView(platform::Rect(0, 0, table.bounds().width(), kRowHeight));
    rowView->setObjectName(kRowViewIdentifier);
    // The last row draws no separator: with 3 devices, rows 0 and 1 draw one and row 2 does not.
    rowView->setDrawsRowSeparators(row < numberOfRowsInTableView(table) - 1);
    rowView->setGridColor(table.gridColor());
    return rowView;
}

platform::ui::View* DLFlickstageDataSource::viewForTableColumn(platform::ui::TableView& table,
                                                               platform::ui::TableColumn* column, qsizetype row)
{
    // Only the status column gets a view here; a null result leaves any other column without one.
    if (!column || column->identifier() != kStatusColumnIdentifier || !m_viewController)
        return nullptr;
    const DLFlickstageController* controller = m_viewController->controller();
    // The row is checked against the device list as it is now, before it is used as an index.
    if (!controller || row < 0 || row >= qsizetype(controller->devices().size()))
        return nullptr;
    const DLFlickstageDevicePtr& device = controller->devices()[size_t(row)];
    DLAuxiliaryTableRowView* rowView = tableViewRowViewForRow(table, row);
    // Without a status cell the bare row view is still returned, so the row keeps its background
    // and separators.
    DLFlickstageTableRowView* cell = m_viewController->makeStatusRow(rowView);
    if (!cell)
        return rowView;
    cell->setFrame(rowView->bounds());
    const bool connected = device->isConnected();
    if (platform::ui::Control* button = cell->button()) {
        button->setState(connected ? 1 : 0);
        button->cell()->setTitle(connected ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
        // The tag carries the row number with the button, which lets the receiver of the press
        // tell which device is meant.
        button->setTag(row);
        // The action captures this object by pointer, so the data source must outlive the buttons
        // it has set up.
        button->setAction([this](platform::ui::Control& sender) { didSelectService(sender); });
        button->setNeedsDisplay();
    }
    const platform::Value info = device->info();
    if (platform::ui::Control* label = cell->label()) {
        // The colour is set on the cell, and only if it is a DLTextFieldCell; a label with another
        // kind of cell keeps its own colour but still gets the name.
        if (auto* text = dynamic_cast<DLTextFieldCell*>(label->cell()))
            text->setTextColor(connected ? DLFlickstageIcons::connectedColor()
                                         : platform::Color::colorWithDeviceWhite(0.2, 1));
        // A device whose info is not a dictionary, or holds no text under "deviceName", is shown
        // with an empty name. The same info then gives it the outline picture in the first case.
        const bool named = info.type() == platform::Value::Type::Dictionary;
        label->setObjectValue(platform::Value(named ? flickstageText(info.toDictionary(), QStringLiteral("deviceName"))
                                                    : QString()));
    }
    if (platform::ui::ImageView* imageView = cell->imageView())
        imageView->setImage(deviceImageForDeviceDescription(info));
    return rowView;
}

void DLFlickstageDataSource::didSelectService(platform::ui::Control& sender)
{
    if (m_viewController)
        m_viewController->didSelectService(sender);
}

// ---- device pictures -----------------------------------------------------------------------------

const std::vector<platform::Color>& DLFlickstageDataSource::predefinedColors()
{
    // The position is the colour code: white 0, black 1, silver 2, gold 3, blue 4, green 5, yellow
    // 6, red 7, dark silver 8. New colours belong at the end, so that existing codes keep their
    // meaning.
    static const std::vector<platform::Color> colors = {
        DLFlickstageIcons::whiteDeviceColor(),  DLFlickstageIcons::blackDeviceColor(),
        DLFlickstageIcons::silverDeviceColor(), DLFlickstageIcons::goldDeviceColor(),
        DLFlickstageIcons::blueDeviceColor(),   DLFlickstageIcons::greenDeviceColor(),
        DLFlickstageIcons::yellowDeviceColor(), DLFlickstageIcons::redDeviceColor(),
        DLFlickstageIcons::darkSilverDeviceColor(),
    };
    return colors;
}

int DLFlickstageDataSource::findColorIndexInPredefinedColor(const platform::Color& color)
{
    return findColorIndexInColors(color, predefinedColors());
}

int DLFlickstageDataSource::findColorIndexInColors(const platform::Color& color,
                                                   const std::vector<platform::Color>& colors)
{
    // The search starts from the limit rather than infinity, so a colour beyond it from every
    // candidate leaves the answer at black; an empty list does the same. Because the test is "less
    // than or equal", a distance exactly at the limit still counts and a tie goes to the later
    // entry: distances 9, 4 and 4 answer 2.
    double best = kFlickstageFarthestMatch;
    int answer = kFlickstageBlackCode;
    for (size_t i = 0; i < colors.size(); ++i) {
        const double distance = DLColor::matchFitnessWithHueBetweenColor1(colors[i], color);
        if (distance <= best) {
            best = distance;
            answer = int(i);
        }
    }
    return answer;
}

QString DLFlickstageDataSource::deviceTypeName(const QString& modelIdentifier)
{
    const auto& table = flickstageModelTypes();
    if (const auto it = table.constFind(modelIdentifier); it != table.constEnd())
        return *it;
    // Order matters in the prefix list: the plain "Mac" comes last because "MacBook" and "MacPro"
    // begin with it too. "iPhone10,3" is not in the table and becomes iPhone7, "MacPro7,1" becomes
    // MacPro, and "Mac14,2" reaches the last entry and becomes MacBook. An identifier that matches
    // nothing gives an empty type.
    for (const auto& [prefix, type] : kFlickstageModelPrefixes)
        if (modelIdentifier.startsWith(QLatin1String(prefix)))
            return QString::fromLatin1(type);
    return QString();
}

// Combines the type, which selects the kind, with the colours, which select the codes. For
// example, "iPhone7,2" is an iPhone6; with a front that matches gold (3) its frame becomes dark
// silver (8), and the result is the IPhone6 picture with frame 8 and body 3.
DLFlickstageDevicePicture DLFlickstageDataSource::devicePictureForDeviceDescription(const platform::Value& description)
{
    // With no description there is nothing to match, so a neutral outline is used; its drawing
    // takes the frame code and ignores the body code.
    if (description.type() != platform::Value::Type::Dictionary)
        return {PictureKind::IPhoneOutline, kFlickstageDarkSilverCode, 0};
    const platform::ValueDictionary& d = description.toDictionary();
    QString deviceColor = flickstageText(d, QStringLiteral("deviceColorCode"));
    const QString enclosureColor = flickstageText(d, QStringLiteral("deviceEnclosureColorCode"));
    // Devices report this grey for their black fronts.
    if (deviceColor.compare(QLatin1String("#3b3b3c"), Qt::CaseInsensitive) == 0)
        deviceColor = QStringLiteral("black");
    // The body code comes from "deviceColorCode", the colour of the front, and it also decides the
    // frame for most types.
    const int body = findColorIndexInPredefinedColor(flickstageColorFromText(deviceColor));
    // This match survives only for iPhone5C. Elsewhere it is overwritten below: body 1 or 8 gives
    // frame 1, and other bodies give frame 8.
    int frame = findColorIndexInPredefinedColor(flickstageColorFromText(enclosureColor));
    const QString type = deviceTypeName(flickstageText(d, QStringLiteral("modelIdentifier")));
    // Only the iPhone 5c has a frame in its own colour; the rest are black
    // around dark fronts and dark silver around light ones.
    if (type != QLatin1String("iPhone5C"))
        frame = body == kFlickstageBlackCode || body == kFlickstageDarkSilverCode ? kFlickstageBlackCode
                                                                                  : kFlickstageDarkSilverCode;
    const auto& exact = flickstageTypePictures();
    if (const auto it = exact.constFind(type); it != exact.constEnd()) {
        // White devices of two types have a drawing of their own, which takes no colour codes. A
        // white iPad3 or iPad4 shares the IPad234 kind but stays with the general drawing and
        // passes body code 0.
        if (*it == PictureKind::IPad && body == 0)
            return {PictureKind::IPadWhite, frame, body};
        if (*it == PictureKind::IPad234 && body == 0 && type == QLatin1String("iPad2"))
            return {PictureKind::IPad234White, frame, body};
        return {*it, frame, body};
    }
    if (type.contains(QLatin1String("iPhone")) || type.contains(QLatin1String("iPad")))
        return {PictureKind::IPhone4, frame, body};
    // The MacBook and iMac drawings use only the body code, which is fixed at 1 here, so the
    // reported colours do not affect them.
    if (type.contains(QLatin1String("MacBook")))
        return {PictureKind::MacBook, frame, 1};
    if (type.contains(QLatin1String("MacPro")))
        return {PictureKind::MacPro, frame, body};
    if (type.contains(QLatin1String("iMac")))
        return {PictureKind::IMac, frame, 1};
    if (type.contains(QLatin1String("MacMini")))
        return {PictureKind::MacMini, frame, body};
    // Reached by types that no test above recognises, among them the empty type of an unknown
    // identifier and "iOS Simulator", the type for "x86_64".
    return {PictureKind::IPadAir2, frame, body};
}

std::shared_ptr<platform::Image> DLFlickstageDataSource::imageForDevicePicture(const DLFlickstageDevicePicture& p)
{
    const double f = p.frameColorCode, b = p.bodyColorCode;
    // Kinds differ in what they use: the outline takes only the frame code, MacBook and iMac only
    // the body code, and the two white iPads, MacPro and MacMini neither. The switch has no
    // default, so compilers that check enumerations can point out a new kind without a case; a
    // value outside the listed kinds gives a null image.
    switch (p.kind) {
    case PictureKind::IPhoneOutline: return DLFlickstageIcons::imageOfIPhoneOutlineWithFrameColorCode(f);
    case PictureKind::IPhone4: return DLFlickstageIcons::imageOfIPhone4IconWithFrameColorCode(f, b);
    case PictureKind::IPhone5: return DLFlickstageIcons::imageOfIPhone5IconWithFrameColorCode(f, b);
    case PictureKind::IPhone5S: return DLFlickstageIcons::imageOfIPhone5SIconWithFrameColorCode(f, b);
    case PictureKind::IPhone6: return DLFlickstageIcons::imageOfIPhone6IconWithFrameColorCode(f, b);
    case PictureKind::IPhone6Plus: return DLFlickstageIcons::imageOfIPhone6PlusIconWithFrameColorCode(f, b);
    case PictureKind::IPad: return DLFlickstageIcons::imageOfIPadIconWithFrameColorCode(f, b);
    case PictureKind::IPadWhite: return DLFlickstageIcons::imageOfIPadWhiteIcon();
    case PictureKind::IPad234: return DLFlickstageIcons::imageOfIPad234IconWithFrameColorCode(f, b);
    case PictureKind::IPad234White: return DLFlickstageIcons::imageOfIPad234IconWhite();
    case PictureKind::IPadAir: return DLFlickstageIcons::imageOfIPadAirWithFrameColorCode(f, b);
    case PictureKind::IPadAir2: return DLFlickstageIcons::imageOfIPadAir2IconWithFrameColorCode(f, b);
    case PictureKind::IPadMini: return DLFlickstageIcons::imageOfIPadMiniIconWithFrameColorCode(f, b);
    case PictureKind::IPadMini3: return DLFlickstageIcons::imageOfIPadMini3IconWithFrameColorCode(f, b);
    case PictureKind::MacBook: return DLFlickstageIcons::imageOfMacBookWithBodyColorCode(b);
    case PictureKind::MacPro: return DLFlickstageIcons::imageOfMacPro();
    case PictureKind::IMac: return DLFlickstageIcons::imageOfIMacWithBodyColorCode(b);
    case PictureKind::MacMini: return DLFlickstageIcons::imageOfMacMini();
    }
    return nullptr;
}

std::shared_ptr<platform::Image> DLFlickstageDataSource::deviceImageForDeviceDescription(
    const platform::Value& description)
{
    return imageForDevicePicture(devicePictureForDeviceDescription(description));
}
