#pragma once
// What a document window shows of its live-preview controller: the
// toolbar button, on while any device is connected; the device popover the
// button toggles (made on first use, light, closing on a click outside,
// shown a tenth of a second after the click); and the alert of a rejected
// update as a sheet on the window.
//
// Main thread only.

#include "Flickstage/DLFlickstageController.h"

#include "platform/Geometry.h"
#include "platform/Services.h"
#include "platform/ui/Control.h"
#include "platform/ui/Popover.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class DLFlickstageViewController;

class DLFlickstagePopoverPresenter final : public DLFlickstagePresenter, public platform::ui::PopoverDelegate {
public:
    // Between the toggling click and the popover.
    static constexpr double kShowDelay = 0.1;

    // Installs itself as the controller's presenter; `window` carries the
    // sheets. Neither is owned; the controller must outlive the presenter.
    DLFlickstagePopoverPresenter(DLFlickstageController* controller, QWidget* window);
    // Closes the popover and uninstalls itself.
    ~DLFlickstagePopoverPresenter() override;
    DLFlickstagePopoverPresenter(const DLFlickstagePopoverPresenter&) = delete;
    DLFlickstagePopoverPresenter& operator=(const DLFlickstagePopoverPresenter&) = delete;

    DLFlickstageController* controller() const { return m_controller; }
    platform::ui::Control* toolbarButton() const { return m_toolbarButton; }
    // Not owned. Its state shows whether any device is connected.
    void setToolbarButton(platform::ui::Control* button);

    // The toolbar button's action: opens the popover (after kShowDelay) or
    // closes it.
    void toggleFlickstagePopover(QWidget* sender);
    // Shows the popover under the sender (no sender: at the window's origin).
    void showPopForSender(QWidget* sender);
    void refreshViews() override;
    // The popover's content size: 160 × 210 without devices, else 39 points
    // a row (at most five rows show) plus 21, and 165 plus the widest
    // device name (at most 150).
    platform::Size popOverSize() const;
    void showAlert(const QString& messageText, const QString& informativeText) override;

    // Null until the first toggle.
    DLFlickstageViewController* viewController() const { return m_viewController.get(); }
    platform::ui::Popover* popover() const { return m_popover.get(); }

private:
    void updateToolbarButton();

    DLFlickstageController* m_controller;
    QPointer<QWidget> m_window;
    QPointer<platform::ui::Control> m_toolbarButton;
    std::unique_ptr<DLFlickstageViewController> m_viewController;
    std::unique_ptr<platform::ui::Popover> m_popover;
    platform::Executor::Handle m_pendingShow;
};
