/*
 * Builds the popover's content in code and switches it between the device list and the no-device
 * view. Loading is lazy: the methods that need the views call loadView(), which runs
 * buildInterface() once and fills the outlets. The table gets its rows from the data source, and a
 * click on a row's button ends in didSelectService(), which maps the button's tag to a device of
 * the controller. The list's width depends on the root view's, so the root is sized before the
 * list is shown or reloaded.
 */
#include "ui/flickstage/DLFlickstageViewController.h"

#include "ui/flickstage/DLFlickstageDataSource.h"
#include "ui/flickstage/DLFlickstageTableRowView.h"

#include "Flickstage/DLFlickstageController.h"
#include "artwork/DLFlickstageIcons.h"
#include "foundation/ServiceAddress.h"
#include "platform/Context.h"
#include "platform/Services.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "ui/library/DLAuxiliaryTableView.h"
#include "ui/library/DLTableView.h"

#include <memory>

using platform::Rect;
namespace Autoresizing = platform::ui::Autoresizing;

const QString DLFlickstageViewController::nibName = QStringLiteral("DLFlickstageView");

namespace {
// The popover's size with no device; the list takes whatever the popover gives.
constexpr double kFlickstageNoDeviceWidth = 160;
// The same 160 × 210 that DLFlickstagePopoverPresenter::popOverSize() gives without devices; the
// fixed frames of the no-device view are laid out for it.
constexpr double kFlickstageNoDeviceHeight = 210;

// The popover's ground: its window draws none, so the content paints it.
class DLFlickstagePopoverGround : public platform::ui::View {
public:
    using View::View;
    void drawRect(const Rect&) override
    {
        // There is no current context outside a drawing pass; then nothing is painted.
        if (platform::Context* c = platform::Context::current()) {
            c->setFillColor(platform::Color::colorWithWhite(0.95));
            c->fillRect(bounds());
        }
    }
};
} // namespace

DLFlickstageViewController::DLFlickstageViewController(QObject* parent) : QObject(parent) {}

DLFlickstageViewController::~DLFlickstageViewController()
{
    // The table holds plain pointers to the data source, so they are cleared before the members
    // are destroyed. The outlet is null if the table went first.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

void DLFlickstageViewController::buildInterface(platform::NibLoader& nib)
{
    // The function is static, so the instance to be filled comes from the loader and may be
    // missing.
    auto* owner = nib.owner<DLFlickstageViewController>();
    const Rect bounds(0, 0, kFlickstageNoDeviceWidth, kFlickstageNoDeviceHeight);
    auto root = nib.create<DLFlickstagePopoverGround>(QStringLiteral("view"), bounds);
    root->setFlipped(true);

    // The list and the no-device view both cover the whole root and follow its size; one of them
    // is hidden at a time.
    auto* list = new platform::ui::View(bounds, root.get());
    list->setFlipped(true);
    list->setAutoresizingMask(Autoresizing::WidthSizable | Autoresizing::HeightSizable);
    auto* scroll = new platform::ui::ScrollView(bounds, list);
    scroll->setAutoresizingMask(Autoresizing::WidthSizable | Autoresizing::HeightSizable);
    auto* table = new DLAuxiliaryTableView(Rect(0, 0, bounds.width(), 0));
    auto column = std::make_unique<platform::ui::TableColumn>(DLFlickstageDataSource::kStatusColumnIdentifier);
    column->setWidth(bounds.width());
    table->addTableColumn(std::move(column));
    table->setRowHeight(DLFlickstageDataSource::kRowHeight);
    table->setIntercellSpacing(platform::Size(0, 0));
    scroll->setDocumentView(table);
    // The no-device view is what shows until showNoDeviceAlert(false) is called.
    list->setHidden(true);

    auto* empty = new platform::ui::View(bounds, root.get());
    empty->setFlipped(true);
    empty->setAutoresizingMask(Autoresizing::WidthSizable | Autoresizing::HeightSizable);
    // Centred in the 160 points: 20 on each side of the picture and the message, 30 on each side
    // of the button.
    auto* picture = new platform::ui::ImageView(Rect(20, 40, 120, 77), empty);
    auto* message = new platform::ui::Control(Rect(20, 125, 120, 20), empty);
    auto text = std::make_unique<DLTextFieldCell>(QStringLiteral("No Devices Found"));
    message->setCell(std::move(text));
    auto* website = new platform::ui::Control(Rect(30, 155, 100, 23), empty);
    website->setCell(std::make_unique<platform::ui::ButtonCell>(platform::ui::ButtonType::Push,
                                                                 QStringLiteral("Learn More…")));

    auto dataSource = nib.create<DLFlickstageDataSource>(QStringLiteral("dataSource"));
    table->setDataSource(dataSource.get());
    table->setDelegate(dataSource.get());
    // Without an owner the views and the table's data source still exist, but no outlet is set and
    // the button has no action.
    if (!owner)
        return;
    dataSource->setViewController(owner);
    // The button's action may outlive the controller, so it holds a guarded pointer and does
    // nothing once the controller is gone.
    QPointer<DLFlickstageViewController> self(owner);
    website->setAction([self](platform::ui::Control&) {
        if (self)
            self->openWebsite();
    });
    // The outlets are guarded pointers that own nothing, except the data source, which is shared
    // so that it lives as long as the controller does.
    nib.connect([owner, root, list, table, scroll, empty, picture, website, dataSource] {
        owner->m_view = root.get();
        owner->m_deviceListView = list;
        owner->m_tableView = table;
        owner->m_tableScrollView = scroll;
        owner->m_noDeviceView = empty;
        owner->m_outlineView = picture;
        owner->m_websiteButton = website;
        owner->m_dataSource = dataSource;
    });
}

void DLFlickstageViewController::loadView()
{
    // The root outlet marks the interface as loaded, which makes repeated calls harmless.
    if (m_view)
        return;
    platform::Nib::loadRegistering(nibName, &DLFlickstageViewController::buildInterface, this, m_nibObjects);
    if (m_outlineView)
        m_outlineView->setImage(
            DLFlickstageIcons::imageOfNoDeviceAlert2WithDeviceBaseColor(DLFlickstageIcons::hostOfflineColor()));
    // Decided once, at loading. An address set later does not bring the button back, though
    // openWebsite() reads the setting afresh on each call.
    if (m_websiteButton)
        m_websiteButton->setHidden(DLServiceAddressForKey(DLFlickstageProductPageAddressKey).isEmpty());
}

platform::ui::View* DLFlickstageViewController::view()
{
    loadView();
    return m_view;
}

void DLFlickstageViewController::viewWillAppear()
{
    refresh();
}

void DLFlickstageViewController::refresh()
{
    loadView();
    if (!m_tableView)
        return;
    // The column does not follow the scroll view by itself, so it is fitted before the reload and
    // the new cells are made at the final width.
    if (m_tableScrollView && !m_tableView->tableColumns().empty())
        m_tableView->tableColumns().front()->setWidth(m_tableScrollView->contentSize().width);
    m_tableView->reloadData();
}

void DLFlickstageViewController::showNoDeviceAlert(bool show)
{
    loadView();
    if (!m_view)
        return;
    platform::ui::View* hidden = show ? m_deviceListView.data() : m_noDeviceView.data();
    platform::ui::View* shown = show ? m_noDeviceView.data() : m_deviceListView.data();
    // A view that has been taken out of the root is left as it is.
    if (hidden && hidden->isDescendantOf(m_view))
        hidden->setHidden(true);
    if (!shown)
        return;
    // A view that was taken out is put back before it is shown.
    if (!shown->isDescendantOf(m_view))
        m_view->addSubview(shown);
    shown->setHidden(false);
    if (!show) {
        // The list takes the whole popover, however large it has become.
        shown->setFrame(Rect(0, 0, m_view->bounds().width(), m_view->bounds().height()));
        // Must come before refresh(), which reads the column width from the scroll view's content
        // size.
        if (m_tableScrollView)
            m_tableScrollView->setFrame(shown->bounds());
        refresh();
    } else {
        shown->setFrame(Rect(0, 0, m_view->bounds().width(), m_view->bounds().height()));
    }
}

void DLFlickstageViewController::openWebsite()
{
    const QUrl address = DLServiceAddressForKey(DLFlickstageProductPageAddressKey);
    if (!address.isEmpty())
        platform::currentUrlOpener().openUrl(address);
}

void DLFlickstageViewController::didSelectService(platform::ui::Control& sender)
{
    // The tag is the row index, so the table's rows must keep the order of devices(). With three
    // devices the tags 0 to 2 are accepted and 3 is ignored, which covers a click on a row whose
    // device has just gone.
    const qint64 row = sender.tag();
    if (row < 0 || !m_controller)
        return;
    const auto& devices = m_controller->devices();
    if (row >= qint64(devices.size()))
        return;
    // A copy, not a reference into the list, since connecting or disconnecting may change the list
    // during the call.
    const DLFlickstageDevicePtr device = devices[size_t(row)];
    // The toggle has already flipped when its action runs, so the state is the one the user asked
    // for, not the one before the click.
    if (sender.state() == 1)
        m_controller->connectDevice(device);
    else
        m_controller->disconnectDevice(device);
}

DLFlickstageTableRowView* DLFlickstageViewController::makeStatusRow(QWidget* parent)
{
    return DLFlickstageTableRowView::makeStatusRow(parent);
}
