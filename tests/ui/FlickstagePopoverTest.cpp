// The live-preview device popover: device types and pictures chosen from
// device descriptions, the nearest predefined colour, the popover's sizes
// and views, the rows of the device table and their buttons.

#include "app/AppTestSupport.h"

#include "Flickstage/DLFlickstageController.h"
#include "Flickstage/DLFlickstageDevice.h"
#include "Flickstage/DLFlickstageServiceProvider.h"
#include "artwork/DLFlickstageIcons.h"
#include "platform/Services.h"
#include "platform/ServiceDiscovery.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "support/TestSupport.h"
#include "ui/flickstage/DLFlickstageDataSource.h"
#include "ui/flickstage/DLFlickstagePopoverPresenter.h"
#include "ui/flickstage/DLFlickstageTableRowView.h"
#include "ui/flickstage/DLFlickstageViewController.h"
#include "ui/library/DLAuxiliaryTableView.h"
#include "ui/library/DLTableView.h"

#include <QColor>
#include <QImage>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::Value;
using platform::ValueDictionary;
using Kind = DLFlickstageDevicePicture::Kind;

// Turns a colour into "#rrggbb". Each component is limited to 0 to 1, multiplied by 255 and
// rounded, then padded to two digits: 0.2 gives 51 and so "33", 0.04 gives 10 and so "0a".
QString flickHexOf(const platform::Color& color)
{
    const auto c = color.srgbComponents();
    const auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return QStringLiteral("#%1%2%3")
        .arg(byte(c.red), 2, 16, QLatin1Char('0'))
        .arg(byte(c.green), 2, 16, QLatin1Char('0'))
        .arg(byte(c.blue), 2, 16, QLatin1Char('0'));
}

// A null string leaves its key out of the dictionary, while an empty but non-null string is
// stored. This lets a test tell a device without a name from one whose name is blank. The
// enclosure colour is left out by default.
Value flickDescription(const QString& model, const QString& color, const QString& enclosure = QString(),
                       const QString& name = QStringLiteral("Device"))
{
    ValueDictionary d;
    d.insert(Value(QStringLiteral("messageType")), Value(QStringLiteral("deviceInfo")));
    if (!name.isNull())
        d.insert(Value(QStringLiteral("deviceName")), Value(name));
    if (!model.isNull())
        d.insert(Value(QStringLiteral("modelIdentifier")), Value(model));
    if (!color.isNull())
        d.insert(Value(QStringLiteral("deviceColorCode")), Value(color));
    if (!enclosure.isNull())
        d.insert(Value(QStringLiteral("deviceEnclosureColorCode")), Value(enclosure));
    return Value(d);
}

TEST(FlickstageDeviceTypes, ModelIdentifiersByTableThenByBeginning)
{
    // An empty type means the identifier is not recognised. "Mac13,1" gives MacBook, but
    // "MacPro6,1" and "Macmini7,1" have types of their own, so the short beginning "Mac" must not
    // win over the longer ones.
    const struct {
        const char* model;
        const char* type;
    } cases[] = {
        {"x86_64", "iOS Simulator"}, {"iPhone1,1", "iPhone"},       {"iPhone5,4", "iPhone5C"},
        {"iPhone7,1", "iPhone6Plus"}, {"iPhone9,3", "iPhone7"},      {"iPhone10,1", "iPhone7"},
        {"iPad1,1", "iPad"},          {"iPad5,1", "iPadMini4"},      {"iPad6,8", "iPadPro"},
        {"iPad7,1", "iPadPro"},       {"iPod5,1", "iPodTouch"},      {"MacBookPro11,1", "MacBook"},
        {"MacPro6,1", "MacPro"},      {"iMac14,2", "iMac"},          {"Macmini7,1", "MacMini"},
        {"Mac13,1", "MacBook"},       {"Watch1,1", ""},              {"", ""},
        {"iphone9,3", ""},  // identifiers are matched exactly, case included
    };
    for (const auto& c : cases)
        EXPECT_EQ(DLFlickstageDataSource::deviceTypeName(QString::fromLatin1(c.model)), QString::fromLatin1(c.type))
            << c.model;
}

TEST(FlickstageDevicePictures, ChosenFromTheDescription)
{
    // The descriptions are built from the icons' own colours, so each body colour has an exact
    // match among the predefined ones and the expected codes do not rest on hex values written
    // here.
    const QString white = flickHexOf(DLFlickstageIcons::whiteDeviceColor());
    const QString silver = flickHexOf(DLFlickstageIcons::silverDeviceColor());
    const QString gold = flickHexOf(DLFlickstageIcons::goldDeviceColor());
    const QString blue = flickHexOf(DLFlickstageIcons::blueDeviceColor());
    const QString darkSilver = flickHexOf(DLFlickstageIcons::darkSilverDeviceColor());
    const struct {
        const char* name;
        Value description;
        // Holds the kind, then the frame code, then the body code. The codes seen here are 0
        // white, 1 black, 2 silver, 3 gold, 4 blue and 8 dark silver. For the iPhone 5c with a
        // white body and blue enclosure this gives 4 and 0; the iPhone 7 ignores its white
        // enclosure, and its #3b3b3c lands on black. Missing colours also count as black.
        DLFlickstageDevicePicture picture;
    } cases[] = {
        {"no description", Value(), {Kind::IPhoneOutline, 8, 0}},
        {"not a dictionary", Value(QStringLiteral("deviceInfo")), {Kind::IPhoneOutline, 8, 0}},
        {"iPhone 7 in black grey", flickDescription("iPhone9,3", "#3b3b3c", white), {Kind::IPhone6, 1, 1}},
        {"unknown iPhone", flickDescription("iPhone42,1", "black", "black"), {Kind::IPhone6, 1, 1}},
        {"silver phone: dark silver frame", flickDescription("iPhone7,2", silver, white), {Kind::IPhone6, 8, 2}},
        {"dark silver body: black frame", flickDescription("iPhone6,1", darkSilver, white), {Kind::IPhone5S, 1, 8}},
        {"iPhone 5c frame follows its enclosure", flickDescription("iPhone5,3", white, blue), {Kind::IPhone5, 4, 0}},
        {"iPhone 5c black enclosure", flickDescription("iPhone5,4", gold, "black"), {Kind::IPhone5, 1, 3}},
        {"white first iPad", flickDescription("iPad1,1", white, white), {Kind::IPadWhite, 8, 0}},
        {"black first iPad", flickDescription("iPad1,1", "black"), {Kind::IPad, 1, 1}},
        {"white iPad 2", flickDescription("iPad2,1", white), {Kind::IPad234White, 8, 0}},
        {"white iPad 3 has no white picture", flickDescription("iPad3,1", white), {Kind::IPad234, 8, 0}},
        {"iPad mini 4 takes the iPhone 4 picture", flickDescription("iPad5,1", gold), {Kind::IPhone4, 8, 3}},
        {"iPad Pro", flickDescription("iPad6,3", silver), {Kind::IPadAir2, 8, 2}},
        {"iPod touch", flickDescription("iPod7,1", blue), {Kind::IPhone5, 8, 4}},
        {"MacBook, body code 1", flickDescription("MacBookAir7,2", silver), {Kind::MacBook, 8, 1}},
        {"iMac, body code 1", flickDescription("iMac18,3", silver), {Kind::IMac, 8, 1}},
        {"Mac Pro", flickDescription("MacPro7,1", silver), {Kind::MacPro, 8, 2}},
        {"Mac mini", flickDescription("Macmini8,1", silver), {Kind::MacMini, 8, 2}},
        {"simulator", flickDescription("x86_64", white), {Kind::IPadAir2, 8, 0}},
        {"no model, no colours", flickDescription(QString(), QString()), {Kind::IPadAir2, 1, 1}},
    };
    for (const auto& c : cases) {
        const DLFlickstageDevicePicture got = DLFlickstageDataSource::devicePictureForDeviceDescription(c.description);
        // Compared as int, so a failure prints readable numbers.
        EXPECT_EQ(int(got.kind), int(c.picture.kind)) << c.name;
        EXPECT_EQ(got.frameColorCode, c.picture.frameColorCode) << c.name;
        EXPECT_EQ(got.bodyColorCode, c.picture.bodyColorCode) << c.name;
    }
    // Every picture is drawn.
    for (int kind = int(Kind::IPhoneOutline); kind <= int(Kind::MacMini); ++kind)
        EXPECT_NE(DLFlickstageDataSource::imageForDevicePicture({Kind(kind), 8, 0}), nullptr) << kind;
}

TEST(FlickstageDevicePictures, NearestPredefinedColour)
{
    const auto& colors = DLFlickstageDataSource::predefinedColors();
    ASSERT_EQ(colors.size(), 9u);
    // Because a tie goes to the later index, each colour finds its own place only if no later
    // entry is equally near. A duplicate among the nine would make this loop fail.
    for (size_t i = 0; i < colors.size(); ++i)
        EXPECT_EQ(DLFlickstageDataSource::findColorIndexInPredefinedColor(colors[i]), int(i)) << i;

    // In {red, blue, red} the entries 0 and 2 match red equally well, and 2 is returned; blue has
    // its only match at 1. The answer for an empty list, 1, is the index of black among the
    // predefined colours.
    const platform::Color red = platform::Color::colorWithSRGBRed(1, 0, 0);
    const platform::Color blue = platform::Color::colorWithSRGBRed(0, 0, 1);
    // Equally near: the later index wins.
    EXPECT_EQ(DLFlickstageDataSource::findColorIndexInColors(red, {red, blue, red}), 2);
    EXPECT_EQ(DLFlickstageDataSource::findColorIndexInColors(blue, {red, blue, red}), 1);
    // Nothing to compare with: black.
    EXPECT_EQ(DLFlickstageDataSource::findColorIndexInColors(red, {}), 1);
}

TEST(FlickstageRowSeparators, DrawnAlongTheBottomEdgeWhenAsked)
{
    for (const bool separators : {true, false}) {
        DLAuxiliaryTableRowView row(platform::Rect(0, 0, 100, 39));
        row.setGridColor(platform::Color::colorWithSRGBRed(1, 0, 0));
        row.setDrawsRowSeparators(separators);
        // Grabbing renders the row without showing it. The pixels are addressed by the size of the
        // image and not by 100 and 39, since on a scaled display the image can be larger than the
        // row.
        const QImage image = row.grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QColor bottom = image.pixelColor(image.width() / 2, image.height() - 1);
        const QColor top = image.pixelColor(image.width() / 2, 0);
        EXPECT_EQ(bottom == QColor(255, 0, 0), separators) << separators;
        EXPECT_NE(top, QColor(255, 0, 0)) << separators;
    }
}

// ---- the popover -----------------------------------------------------------------------------------

class FlickstagePopoverTest : public DocumentTest {
protected:
    // The services are replaced before the presenter is made, so its delayed work goes to the
    // manual executor and opened pages are recorded instead of shown. The provider is reset first,
    // so no device information from an earlier test remains.
    void SetUp() override
    {
        DocumentTest::SetUp();
        DLFlickstageServiceProvider::reset();
        m_services = std::make_unique<platform::ServicesScope>(platform::Services{.executor = m_executor, .urlOpener = m_urlOpener});
        window.resize(600, 400);
        window.show();
        button = new platform::ui::Control(platform::Rect(500, 10, 24, 24), &window);
        presenter = std::make_unique<DLFlickstagePopoverPresenter>(&controller, &window);
        presenter->setToolbarButton(button);
    }
    void TearDown() override
    {
        // The presenter holds pointers to the controller and the window, so it goes first, and
        // emptying the device list then has no popover to update. The services are given back
        // before the base class cleans up.
        presenter.reset();
        controller.setDevices({});
        DLFlickstageServiceProvider::reset();
        m_services.reset();
        DocumentTest::TearDown();
    }

    // Devices of those names (a null name: a description without one).
    void setDevices(const QStringList& names)
    {
        std::vector<DLFlickstageDevicePtr> devices;
        for (const QString& name : names) {
            // A service needs a name even when the device has none, so a null name becomes
            // "unnamed" here while the description omits it. The row must then show an empty label
            // and not the service's name.
            auto service = std::make_shared<platform::NetService>(name.isNull() ? QStringLiteral("unnamed") : name,
                                                                  QStringLiteral("_flicktest._tcp"),
                                                                  QStringLiteral("local"));
            // The description is registered under the service before the device is made from that
            // service, so it is in place by the time the controller gets the list.
            DLFlickstageServiceProvider::setInfoForService(service,
                                                           flickDescription("iPhone9,3", "black", "black", name));
            devices.push_back(DLFlickstageDevice::deviceWithNetService(service));
        }
        controller.setDevices(std::move(devices));
    }
    void openPopover()
    {
        // The toggle only schedules the showing; running the pending work carries it out without
        // real waiting. On a popover that is already open this would close it.
        presenter->toggleFlickstagePopover(button);
        m_executor->runPending();
    }
    // Looks up the cell inside the row view of the table, or gives null if the row has a view of
    // another type. Ask again after a change instead of keeping the pointer, since a refresh may
    // replace the views.
    DLFlickstageTableRowView* rowCell(qsizetype row) const
    {
        auto* rowView = dynamic_cast<DLAuxiliaryTableRowView*>(
            presenter->viewController()->tableView()->viewAtColumn(0, row, true));
        return rowView ? rowView->findChild<DLFlickstageTableRowView*>() : nullptr;
    }

    std::shared_ptr<platform::ManualExecutor> m_executor = std::make_shared<platform::ManualExecutor>();
    std::shared_ptr<platform::UrlOpener> m_urlOpener = std::make_shared<platform::UrlOpener>();
    std::unique_ptr<platform::ServicesScope> m_services;
    testsupport::LogCapture log;  // unresolved services log when connected
    QWidget window;
    platform::ui::Control* button = nullptr;
    DLFlickstageController controller;
    std::unique_ptr<DLFlickstagePopoverPresenter> presenter;
};

TEST_F(FlickstagePopoverTest, SizeFollowsTheDevicesAndTheirNames)
{
    const QString longName(400, QLatin1Char('W'));
    const struct {
        const char* name;
        QStringList devices;
        // Widths between the two limits depend on how wide the font draws the names, so only the
        // shortest and the longest case have exact values: 165 for no name, 315 for one that is
        // too long.
        double width;   // < 0: only bounded
        // With devices the height is 21 plus 39 for each row: 60 for one, 99 for two, 216 for
        // five. Seven would need 294 but stay at 216, and the table scrolls. Without devices the
        // popover has a fixed size of its own.
        double height;
    } cases[] = {
        {"none", {}, 160, 210},
        {"one nameless", {QString()}, 165, 60},
        {"two", {QStringLiteral("A"), QStringLiteral("B")}, -1, 99},
        {"five", {"1", "2", "3", "4", "5"}, -1, 216},
        {"seven scroll", {"1", "2", "3", "4", "5", "6", "7"}, -1, 216},
        {"a very long name", {QStringLiteral("Short"), longName}, 315, 99},
    };
    for (const auto& c : cases) {
        setDevices(c.devices);
        const platform::Size size = presenter->popOverSize();
        EXPECT_DOUBLE_EQ(size.height, c.height) << c.name;
        if (c.width >= 0)
            EXPECT_DOUBLE_EQ(size.width, c.width) << c.name;
        else
            EXPECT_TRUE(size.width > 165 && size.width < 315) << c.name << " " << size.width;
    }
}

TEST_F(FlickstagePopoverTest, TogglesAfterADelayAndShowsTheNoDeviceView)
{
    presenter->toggleFlickstagePopover(button);
    ASSERT_NE(presenter->popover(), nullptr);
    EXPECT_EQ(presenter->popover()->behavior(), platform::ui::Popover::Behavior::Transient);
    EXPECT_FALSE(presenter->popover()->isShown());
    // This is shorter than the delay, so the popover must still be hidden; the second run goes on
    // to the delay itself.
    m_executor->runPending(0.05);
    EXPECT_FALSE(presenter->popover()->isShown());
    m_executor->runPending(DLFlickstagePopoverPresenter::kShowDelay);
    ASSERT_TRUE(presenter->popover()->isShown());
    EXPECT_EQ(presenter->popover()->positioningView(), button);
    EXPECT_EQ(presenter->popover()->positioningRect().origin.x, -4);
    EXPECT_EQ(presenter->popover()->contentSize(), QSizeF(160, 210));
    DLFlickstageViewController* vc = presenter->viewController();
    EXPECT_TRUE(vc->noDeviceView()->isVisibleTo(vc->view()));
    EXPECT_FALSE(vc->deviceListView()->isVisibleTo(vc->view()));
    EXPECT_NE(vc->outlineView()->image(), nullptr);
    // Without a product page address there is nothing to open.
    EXPECT_TRUE(vc->websiteButton()->isHidden());
    // Called directly because the button is hidden: the method has to cope with the missing
    // address too, not just the button.
    vc->openWebsite();
    EXPECT_TRUE(platform::currentUrlOpener().openedUrls().empty());

    // Devices arrive while it is open: the list, sized for them.
    setDevices({QStringLiteral("Tablet")});
    // One row gives 21 + 39 = 60. The executor is not run between setting the devices and this
    // check, so the open popover has to follow at once.
    EXPECT_EQ(presenter->popover()->contentSize().height(), 60);
    EXPECT_TRUE(vc->deviceListView()->isVisibleTo(vc->view()));
    EXPECT_FALSE(vc->noDeviceView()->isVisibleTo(vc->view()));

    // Closing takes effect without the delay. The empty queue shows that no scheduled showing is
    // left that could bring the popover back.
    presenter->toggleFlickstagePopover(button);
    EXPECT_FALSE(presenter->popover()->isShown());
    EXPECT_EQ(m_executor->pendingCount(), 0);
}

TEST_F(FlickstagePopoverTest, RowsShowTheirDeviceAndButtonsConnectOrDisconnect)
{
    setDevices({QStringLiteral("Tablet"), QStringLiteral("Phone"), QString()});
    openPopover();
    platform::ui::TableView* table = presenter->viewController()->tableView();
    ASSERT_EQ(table->numberOfRows(), 3);
    EXPECT_DOUBLE_EQ(table->rectOfRow(1).height(), 39);
    for (qsizetype row = 0; row < 3; ++row) {
        auto* rowView = dynamic_cast<DLAuxiliaryTableRowView*>(table->viewAtColumn(0, row, true));
        ASSERT_NE(rowView, nullptr) << row;
        EXPECT_EQ(rowView->objectName(), QStringLiteral("rowView"));
        // Rows 0 and 1 have a separator below them; the last of the three has none.
        EXPECT_EQ(rowView->drawsRowSeparators(), row < 2) << row;
    }
    DLFlickstageTableRowView* phone = rowCell(1);
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->label()->stringValue(), QStringLiteral("Phone"));
    EXPECT_EQ(rowCell(2)->label()->stringValue(), QString());
    EXPECT_NE(phone->imageView()->image(), nullptr);
    // The tag is the index of the row's device. It is how didSelectService finds the device to
    // connect or disconnect.
    EXPECT_EQ(phone->button()->tag(), 1);
    EXPECT_EQ(phone->button()->cell()->title(), QStringLiteral("Connect"));
    EXPECT_EQ(phone->button()->state(), 0);
    // The toolbar button mirrors the connections: 0 while no device is connected, 1 once the phone
    // is, and 0 again after it disconnects.
    EXPECT_EQ(button->state(), 0);

    // A click turns the toggle on: the phone connects, and its row says so.
    phone->button()->performClick();
    EXPECT_TRUE(controller.devices()[1]->isConnected());
    EXPECT_FALSE(controller.devices()[0]->isConnected());
    EXPECT_EQ(button->state(), 1);
    // The row is fetched again, because the connection refreshes the table and the earlier pointer
    // may belong to a view no longer in use.
    phone = rowCell(1);
    EXPECT_EQ(phone->button()->cell()->title(), QStringLiteral("Disconnect"));
    EXPECT_EQ(phone->button()->state(), 1);
    const auto* text = dynamic_cast<DLTextFieldCell*>(phone->label()->cell());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->textColor() == DLFlickstageIcons::connectedColor());
    EXPECT_TRUE(dynamic_cast<DLTextFieldCell*>(rowCell(0)->label()->cell())->textColor()
                == platform::Color::colorWithDeviceWhite(0.2, 1));

    // Tags that name no device do nothing.
    for (qint64 tag : {-1, 3}) {
        phone->button()->setTag(tag);
        phone->button()->setState(0);
        presenter->viewController()->didSelectService(*phone->button());
        EXPECT_TRUE(controller.devices()[1]->isConnected()) << tag;
    }
    // The loop left this button with a wrong tag and state 0. The refresh restores tag 1 and the
    // state of a connected device, so the click below turns it off and disconnects the phone.
    presenter->refreshViews();
    phone = rowCell(1);
    phone->button()->performClick();
    EXPECT_FALSE(controller.devices()[1]->isConnected());
    EXPECT_EQ(button->state(), 0);
}

TEST_F(FlickstagePopoverTest, TheProductPageOpensOnlyWithAnAddress)
{
    // Stored before the popover opens, so the website button is visible from the start and a click
    // on it can be tested, unlike in the test without an address.
    defaults().setString(QStringLiteral("https://example.org/companion"), DLFlickstageProductPageAddressKey);
    openPopover();
    DLFlickstageViewController* vc = presenter->viewController();
    EXPECT_FALSE(vc->websiteButton()->isHidden());
    vc->websiteButton()->performClick();
    ASSERT_EQ(platform::currentUrlOpener().openedUrls().size(), 1u);
    EXPECT_EQ(platform::currentUrlOpener().openedUrls().front(), QUrl(QStringLiteral("https://example.org/companion")));
}

} // namespace
