/*
 * Mirrors the controller's device list into a toolbar button and a popover that is built on the
 * first toggle. A toggle either closes the popover or schedules a show; the show sizes the content
 * from the device list, fills it and anchors it to the button. The controller reaches the same
 * path through refreshViews(), so an open popover and the button follow its devices. The popover
 * displays a view that the view controller provides, which fixes the order of setup and teardown.
 */
#include "ui/flickstage/DLFlickstagePopoverPresenter.h"

#include "ui/flickstage/DLFlickstageViewController.h"

#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "platform/Value.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"
#include "ui/foundation/DLAlert.h"

#include <algorithm>

namespace {

// Has to stay equal to DLFlickstageDataSource::kRowHeight, or the popover's height no longer fits
// whole rows.
constexpr double kFlickstageRowHeight = 39;
constexpr qsizetype kFlickstageVisibleRows = 5;
constexpr double kFlickstageListMargin = 21;
constexpr double kFlickstageNameBox = 150;
// At this width a row's picture, button and gaps take 46 + 84 = 130 points, so the name gets 35
// points beyond its measured width.
constexpr double kFlickstageRowChrome = 165;

// The width a device name takes on one line in the list's measuring font
// (a name too long for the box fills it).
double flickstageNameWidth(const platform::Value& info)
{
    // A device without a usable description or name counts as width 0, so it never widens the
    // popover.
    if (info.type() != platform::Value::Type::Dictionary)
        return 0;
    const platform::Value name = info.toDictionary().value(platform::Value(QStringLiteral("deviceName")));
    if (name.type() != platform::Value::Type::String || name.toString().isEmpty())
        return 0;
    const platform::TextLayout layout(name.toString(),
                                      platform::Font::fontWithName(QStringLiteral("HelveticaNeue-Medium"), 11),
                                      platform::Color::colorWithWhite(0), platform::ParagraphStyle(), 0);
    return std::min(layout.usedRect().width(), kFlickstageNameBox);
}

} // namespace

DLFlickstagePopoverPresenter::DLFlickstagePopoverPresenter(DLFlickstageController* controller, QWidget* window)
    : m_controller(controller), m_window(window)
{
    if (m_controller)
        m_controller->setPresenter(this);
}

DLFlickstagePopoverPresenter::~DLFlickstagePopoverPresenter()
{
    // The pending show captures this object, so it is cancelled before anything it would touch
    // goes away.
    m_pendingShow.cancel();
    if (m_popover) {
        // The delegate goes first so that closing calls nothing back into a half-destroyed
        // presenter, and the content view is detached before the view controller behind it is
        // released.
        m_popover->setDelegate(nullptr);
        m_popover->close();
        m_popover->setContentView(nullptr);
    }
    m_popover.reset();
    m_viewController.reset();
    // Another presenter may have been installed since; only this one's own registration is undone.
    if (m_controller && m_controller->presenter() == this)
        m_controller->setPresenter(nullptr);
}

void DLFlickstagePopoverPresenter::setToolbarButton(platform::ui::Control* button)
{
    m_toolbarButton = button;
    updateToolbarButton();
}

void DLFlickstagePopoverPresenter::updateToolbarButton()
{
    if (m_toolbarButton)
        m_toolbarButton->setState(m_controller && !m_controller->connectedDevices().empty() ? 1 : 0);
}

void DLFlickstagePopoverPresenter::toggleFlickstagePopover(QWidget* sender)
{
    // The view controller and the popover are made together, so later code may take one as a sign
    // of the other.
    if (!m_viewController) {
        m_viewController = std::make_unique<DLFlickstageViewController>();
        m_viewController->setController(m_controller);
        m_viewController->loadView();
        m_popover = std::make_unique<platform::ui::Popover>();
        m_popover->setAppearance(platform::ui::Appearance::Light);
        m_popover->setContentView(m_viewController->view());
        m_popover->setBehavior(platform::ui::Popover::Behavior::Transient);
        m_popover->setDelegate(this);
    }
    updateToolbarButton();
    if (m_popover->isShown()) {
        m_popover->close();
        return;
    }
    // Shown a moment later, once the click that asked for it is over.
    m_pendingShow.cancel();
    // The sender can be destroyed during the delay. The flag tells that case, where nothing is
    // shown, from a toggle without a sender, which shows at the window. A second toggle during the
    // wait cancels the first and starts the delay again.
    QPointer<QWidget> guardedSender(sender);
    const bool hadSender = sender != nullptr;
    m_pendingShow = platform::currentExecutor().postAfter(kShowDelay, [this, guardedSender, hadSender] {
        if (hadSender && !guardedSender)
            return;  // the button went away meanwhile
        showPopForSender(guardedSender);
    });
}

void DLFlickstagePopoverPresenter::showPopForSender(QWidget* sender)
{
    // Runs before the popover is checked, so the toolbar button is brought up to date even if no
    // toggle has built the popover yet.
    refreshViews();
    if (!m_popover)
        return;
    if (m_viewController)
        m_viewController->viewWillAppear();
    QWidget* anchor = sender ? sender : m_window.data();
    if (!anchor)
        return;
    // The button's own rectangle, a little to the left, under it.
    platform::Rect rect;
    // The rectangle is in the sender's own coordinates: a platform view's bounds may start away
    // from zero, a plain widget's start at 0, 0. Without a sender it stays empty.
    if (auto* view = dynamic_cast<platform::ui::View*>(sender)) {
        const platform::Rect bounds = view->bounds();
        rect = platform::Rect(bounds.origin.x - 4, bounds.origin.y, bounds.width(), bounds.height());
    } else if (sender) {
        rect = platform::Rect(-4, 0, sender->width(), sender->height());
    }
    m_popover->showRelativeToRect(rect, anchor, platform::ui::RectEdge::MaxY);
}

void DLFlickstagePopoverPresenter::refreshViews()
{
    // Until the first toggle there is only the toolbar button to update.
    if (!m_popover || !m_viewController) {
        updateToolbarButton();
        return;
    }
    const bool hasDevices = m_controller && !m_controller->devices().empty();
    // The size must reach the content before showNoDeviceAlert(), which takes the frames of the
    // list and the no-device view from the content's bounds.
    const platform::Size size = popOverSize();
    // The content takes the size now, so the list below is laid out for it
    // (the popover's window follows when it shows).
    if (platform::ui::View* content = m_viewController->view())
        content->setFrameSize(size);
    if (hasDevices) {
        m_viewController->refresh();
        m_popover->setContentSize(QSizeF(size.width, size.height));
        m_viewController->showNoDeviceAlert(false);
        updateToolbarButton();
    } else {
        m_popover->setContentSize(QSizeF(size.width, size.height));
        m_viewController->showNoDeviceAlert(true);
        if (m_toolbarButton)
            m_toolbarButton->setState(0);
    }
}

platform::Size DLFlickstagePopoverPresenter::popOverSize() const
{
    if (!m_controller || m_controller->devices().empty())
        return platform::Size(160, 210);
    const auto& devices = m_controller->devices();
    double widest = 0;
    // Every device is measured, not just the rows that fit, so scrolling never brings up a name
    // wider than the popover allowed for. With seven devices and a widest name of 90 the size is
    // 90 + 165 = 255 by 39 × 5 + 21 = 216.
    for (const DLFlickstageDevicePtr& device : devices)
        widest = std::max(widest, flickstageNameWidth(device->info()));
    const qsizetype rows = std::min(qsizetype(devices.size()), kFlickstageVisibleRows);
    return platform::Size(std::min(widest, kFlickstageNameBox) + kFlickstageRowChrome,
                          kFlickstageRowHeight * double(rows) + kFlickstageListMargin);
}

void DLFlickstagePopoverPresenter::showAlert(const QString& messageText, const QString& informativeText)
{
    DLAlert alert = DLAlert::alert();
    alert.setMessageText(messageText);
    alert.setInformativeText(informativeText);
    // The empty handler means that nothing here depends on how the sheet is dismissed.
    alert.beginSheetModalForWindow(m_window, {});
}
