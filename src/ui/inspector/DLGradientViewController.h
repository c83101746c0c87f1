#pragma once
// The popover editor of one library gradient: the gradient editing control,
// a larger circular preview, a table of the stops, the colour well of the
// selected stop with its colour picker, and the name field. Its interface
// file "DLGradientViewController" builds them; the controller hands the
// edited gradient to the control, closes on Escape (also with the focus
// inside), refuses a close by a click elsewhere while the focus is inside
// the popover, and when the popover closes switches the colour well off on
// the next pass of the event loop and tells its opener.

#include "foundation/NRVNotificationCenter.h"
#include "platform/KeyValue.h"
#include "platform/Nib.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "ui/colour/DLColorPreviews.h"
#include "ui/inspector/DLColorViewControllerSupport.h"
#include "ui/inspector/DLGradientControlView.h"

#include <QObject>
#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <memory>

class DLColorPickerController;
class DLDocument;
class DLGradient;
class DLGradientControlView;
class DLGradientOutputView;
class QLineEdit;
namespace platform::ui {
class TableView;
class View;
}

class DLGradientViewController : public QObject, public platform::NibObject, public platform::ui::PopoverDelegate {
    Q_OBJECT
public:
    static const QString nibName;

    explicit DLGradientViewController(QObject* parent = nullptr);
    ~DLGradientViewController() override;

    // The editor's view, loaded on first use.
    platform::ui::View* view();
    void loadView();
    bool isViewLoaded() const { return m_view != nullptr; }

    // The edited gradient (the gradient controller's content).
    const std::shared_ptr<DLGradient>& gradient() const { return m_gradient; }
    void setGradient(const std::shared_ptr<DLGradient>& gradient);
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document);

    // The popover showing the editor (not owned); the controller is its delegate.
    platform::ui::Popover* popover() const { return m_popover; }
    void setPopover(platform::ui::Popover* popover);
    void setEditingWasStoppedHandler(std::function<void()> handler) { m_editingWasStopped = std::move(handler); }

    // ---- outlets ----------------------------------------------------------------------
    DLGradientControlView* gradientControl() const { return m_gradientControl; }
    DLGradientOutputView* outputView() const { return m_outputView; }
    platform::ui::TableView* tableView() const { return m_tableView; }
    QLineEdit* nameTextField() const { return m_nameTextField; }
    DLColorPickerController* colorPickerController() const { return m_colorPicker; }

    // ---- actions and popover delegate -----------------------------------------------------
    void didPressEscape() { close(); }
    void close();
    bool popoverShouldClose(platform::ui::Popover& popover) override;
    void popoverWillClose(platform::ui::Popover& popover) override;

private:
    static void buildInterface(platform::NibLoader& nib);
    void gradientDidChange();
    void selectedStopDidChange();

    std::shared_ptr<DLGradient> m_gradient;
    std::weak_ptr<DLDocument> m_document;
    QPointer<platform::ui::Popover> m_popover;
    std::function<void()> m_editingWasStopped;
    platform::NibObjects m_nibObjects;
    QPointer<platform::ui::View> m_view;
    QPointer<DLGradientControlView> m_gradientControl;
    QPointer<DLGradientOutputView> m_outputView;
    QPointer<platform::ui::TableView> m_tableView;
    QPointer<QLineEdit> m_nameTextField;
    DLColorPickerController* m_colorPicker = nullptr;
    DLLibraryColorPickerTarget m_colorTarget;
    platform::ObservationToken m_thumbnail;
    bool m_isSyncingSelection = false;
    NRVObserver m_observer;
};
