#pragma once
// The popover editor of one library shadow: the shadow control, the name
// field, the colour button with its colour picker, and a table. Its
// interface file "DLShadowViewController" builds them; the controller hands
// the edited shadow to the control, closes on Escape (also with the focus
// inside), refuses a close by a click elsewhere while the focus is inside
// the popover, and tells its opener when the popover closed.

#include "foundation/NRVNotificationCenter.h"
#include "platform/KeyValue.h"
#include "platform/Nib.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "ui/colour/DLColorPreviews.h"
#include "ui/inspector/DLColorViewControllerSupport.h"
#include "ui/inspector/DLShadowControl.h"

#include <QObject>
#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <memory>

class DLColorButton;
class DLColorPickerController;
class DLDocument;
class DLShadow;
class DLShadowControl;
class QLineEdit;
namespace platform::ui {
class TableView;
class View;
}

class DLShadowViewController : public QObject, public platform::NibObject, public platform::ui::PopoverDelegate {
    Q_OBJECT
public:
    static const QString nibName;

    explicit DLShadowViewController(QObject* parent = nullptr);
    ~DLShadowViewController() override;

    // The editor's view, loaded on first use.
    platform::ui::View* view();
    void loadView();
    bool isViewLoaded() const { return m_view != nullptr; }

    // The edited shadow (the shadow controller's content).
    const std::shared_ptr<DLShadow>& shadow() const { return m_shadow; }
    void setShadow(const std::shared_ptr<DLShadow>& shadow);
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document);

    // The popover showing the editor (not owned); the controller is its delegate.
    platform::ui::Popover* popover() const { return m_popover; }
    void setPopover(platform::ui::Popover* popover);
    // Told when the popover closed (the opener's editingWasStopped).
    void setEditingWasStoppedHandler(std::function<void()> handler) { m_editingWasStopped = std::move(handler); }

    // ---- outlets ----------------------------------------------------------------------
    DLShadowControl* shadowControlView() const { return m_shadowControlView; }
    platform::ui::TableView* tableView() const { return m_tableView; }
    QLineEdit* nameTextField() const { return m_nameTextField; }
    DLColorButton* colorButton() const { return m_colorButton; }
    DLColorPickerController* colorPickerController() const { return m_colorPicker; }

    // ---- actions and popover delegate ---------------------------------------------------
    void didPressEscape() { close(); }
    void close();
    bool popoverShouldClose(platform::ui::Popover& popover) override;
    void popoverWillShow(platform::ui::Popover& popover) override;
    void popoverWillClose(platform::ui::Popover& popover) override;

private:
    static void buildInterface(platform::NibLoader& nib);
    void shadowDidChange();

    std::shared_ptr<DLShadow> m_shadow;
    std::weak_ptr<DLDocument> m_document;
    QPointer<platform::ui::Popover> m_popover;
    std::function<void()> m_editingWasStopped;
    platform::NibObjects m_nibObjects;
    QPointer<platform::ui::View> m_view;
    QPointer<DLShadowControl> m_shadowControlView;
    QPointer<platform::ui::TableView> m_tableView;
    QPointer<QLineEdit> m_nameTextField;
    QPointer<DLColorButton> m_colorButton;
    DLColorPickerController* m_colorPicker = nullptr;
    DLLibraryColorPickerTarget m_colorTarget;
    platform::ObservationToken m_thumbnail;
    NRVObserver m_observer;
};
