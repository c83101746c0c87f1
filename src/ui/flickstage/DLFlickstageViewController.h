#pragma once
// The content of the live-preview popover, loaded from the interface file
// "DLFlickstageView": the device list (a table in a scroll view) while the
// window's live-preview controller has devices, else the no-device view with
// its picture. A row's button connects or disconnects its device.
//
// Main thread only.

#include "platform/Nib.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class DLFlickstageController;
class DLFlickstageDataSource;
class DLFlickstageTableRowView;

// The settings key of the companion app's product page (empty by default:
// then nothing opens).
inline const QString DLFlickstageProductPageAddressKey = QStringLiteral("DLFlickstageProductPageAddress");

class DLFlickstageViewController : public QObject, public platform::NibObject {
    Q_OBJECT
public:
    static const QString nibName;

    explicit DLFlickstageViewController(QObject* parent = nullptr);
    ~DLFlickstageViewController() override;

    DLFlickstageController* controller() const { return m_controller; }
    void setController(DLFlickstageController* controller) { m_controller = controller; }

    // Loads the interface file on first use; the root view (not parented:
    // the popover shows it, this controller's file objects own it).
    platform::ui::View* view();
    bool isViewLoaded() const { return m_view != nullptr; }
    void loadView();
    void viewWillAppear();
    // Reloads the table.
    void refresh();
    // The no-device view (true) or the device list (false).
    void showNoDeviceAlert(bool show);
    // Opens the product page in the web browser; nothing while its address is empty.
    void openWebsite();
    // A row's button: connects (state on) or disconnects the device of its
    // tag's row; a negative tag or one past the devices does nothing.
    void didSelectService(platform::ui::Control& sender);

    // A new cell of the "statusRow" template.
    DLFlickstageTableRowView* makeStatusRow(QWidget* parent);

    // ---- outlets
    platform::ui::View* deviceListView() const { return m_deviceListView; }
    platform::ui::TableView* tableView() const { return m_tableView; }
    platform::ui::ScrollView* tableScrollView() const { return m_tableScrollView; }
    platform::ui::View* noDeviceView() const { return m_noDeviceView; }
    platform::ui::ImageView* outlineView() const { return m_outlineView; }
    platform::ui::Control* websiteButton() const { return m_websiteButton; }
    DLFlickstageDataSource* dataSource() const { return m_dataSource.get(); }

    static void buildInterface(platform::NibLoader& nib);

private:
    DLFlickstageController* m_controller = nullptr;
    QPointer<platform::ui::View> m_view;
    QPointer<platform::ui::View> m_deviceListView;
    QPointer<platform::ui::TableView> m_tableView;
    QPointer<platform::ui::ScrollView> m_tableScrollView;
    QPointer<platform::ui::View> m_noDeviceView;
    QPointer<platform::ui::ImageView> m_outlineView;
    QPointer<platform::ui::Control> m_websiteButton;
    std::shared_ptr<DLFlickstageDataSource> m_dataSource;
    platform::NibObjects m_nibObjects;
};
