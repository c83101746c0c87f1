#pragma once
// The popover editor of one library colour. A basic colour shows the
// embedded colour picker, which edits the colour's own value through
// editedNSColor; a derived colour shows its parent pop-up, the operation
// and amount controls and a well with the result. A preview shows the
// colour as it was when editing started beside the current one. Every edit
// goes straight to the model through its undoable setters.
//
// The popover is as high as the shown panel plus 76 points (basic, panel
// at y 8) or 85 points (derived, panel at y 10). Choosing a new parent for
// a derived colour keeps its look as closely as the operations allow (not
// for "Copy", not for no parent). The touch-bar strip shows the picker's
// bar for a basic colour and the derivation bar (operation, amount label,
// amount slider stepping ±0.1 within 0…1) for a derived one.
//
// The popover stays open while the focus is inside it or the picker's
// magnifier is open; it closes on Escape and tells its opener.

#include "foundation/NRVNotificationCenter.h"
#include "platform/Color.h"
#include "platform/KeyValue.h"
#include "platform/Nib.h"
#include "platform/ui/Popover.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/View.h"
#include "ui/colour/DLColorPreviews.h"
#include "ui/colour/DLColorPickerController.h"

#include <QObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DLColor;
class DLColorPreviewView;
class DLColorWell;
class DLDocument;
class DLLibraryItem;
class QLabel;
class QLineEdit;
class QSlider;
namespace platform::ui {
class GroupTouchBarItem;
class PopUpButton;
class PopoverTouchBarItem;
class SliderTouchBarItem;
class TouchBar;
class View;
}

class DLColorViewController : public QObject,
                              public platform::NibObject,
                              public platform::ui::PopoverDelegate,
                              public DLColorPickerTarget {
    Q_OBJECT
public:
    static const QString nibName;
    static const QString touchBarNibName;
    static constexpr double basicExtraHeight = 76;
    static constexpr double derivedExtraHeight = 85;
    static constexpr double basicPanelY = 8;
    static constexpr double derivedPanelY = 10;

    explicit DLColorViewController(QObject* parent = nullptr);
    ~DLColorViewController() override;

    platform::ui::View* view();
    void loadView();
    bool isViewLoaded() const { return m_view != nullptr; }
    void awakeFromNib() override;

    // ---- the edited colour ------------------------------------------------------------
    const std::shared_ptr<DLColor>& color() const { return m_color; }
    // Records the colour's look as the original, shows it as the preview's
    // first colour, shows the panel that fits and updates the touch bar.
    void setColor(const std::shared_ptr<DLColor>& color);
    bool isDerived() const { return m_isDerived; }
    void setIsDerived(bool derived);
    const platform::Color& originalNSColor() const { return m_originalNSColor; }
    // The colour's look; writing sets its basic colour (nothing: opaque black).
    std::optional<platform::Color> editedNSColor() const;
    void setEditedNSColor(const std::optional<platform::Color>& color);
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document);

    // ---- the picker's target ---------------------------------------------------------------
    std::optional<platform::Color> pickerColor() const override { return editedNSColor(); }
    void setPickerColor(const platform::Color& color) override { setEditedNSColor(color); }

    // ---- panels and parent -------------------------------------------------------------------
    void updateColorViewsWithAnimation(bool animate);
    // How many colours before `color` in `colors` have `parent` as theirs; −1
    // when the colour is not there.
    static int indexOfChildColor(const DLColor& color, const DLLibraryItem* parent,
                                 const std::vector<std::shared_ptr<DLColor>>& colors);
    // After a parent change: the operation and amount that keep the look the
    // colour had before (its previous platform colour).
    void guessDerivedFunctionAndAmountForColor(const platform::Color& previous);
    // The parent pop-up's choice: the colour's look before the change is kept.
    void changeParent(const std::shared_ptr<DLLibraryItem>& parent);
    // Fills the parent pop-up with "None" and the colours that may be the parent.
    void reloadParentPopUp();

    // ---- popover ------------------------------------------------------------------------------
    platform::ui::Popover* popover() const { return m_popover; }
    void setPopover(platform::ui::Popover* popover);
    void setEditingWasStoppedHandler(std::function<void()> handler) { m_editingWasStopped = std::move(handler); }
    void didPressEscape() { close(); }
    void close();
    bool popoverShouldClose(platform::ui::Popover& popover) override;
    void popoverWillShow(platform::ui::Popover& popover) override;
    void popoverWillClose(platform::ui::Popover& popover) override;

    // ---- touch bar ------------------------------------------------------------------------------
    // The editor's bar: one group item whose bar is the picker's or the derivation bar.
    const std::shared_ptr<platform::ui::TouchBar>& touchBar() const { return m_touchBar; }
    platform::ui::GroupTouchBarItem* touchBarContent() const { return m_touchBarContent.get(); }
    const std::shared_ptr<platform::ui::TouchBar>& derivationTouchBar() const { return m_derivationTouchBar; }
    const std::shared_ptr<platform::ui::TouchBar>& pickerTouchBar() const { return m_pickerTouchBar; }
    platform::ui::SliderTouchBarItem* touchBarSlider() const { return m_touchBarSlider.get(); }
    platform::ui::PopoverTouchBarItem* touchBarOperationPopover() const { return m_touchBarOperationPopover.get(); }
    QLabel* touchBarOperationAmountLabel() const { return m_touchBarOperationAmountLabel; }
    void updateTouchBar();
    void touchBarDidPickOperation(int operation);
    void touchBarSliderChanged(double value);
    void touchBarSliderIncrement();
    void touchBarSliderDecrement();

    // ---- outlets ------------------------------------------------------------------------------------
    DLColorPickerController* colorPickerController() const { return m_colorPicker; }
    platform::ui::View* colorBasicView() const { return m_colorBasicView; }
    platform::ui::View* colorDerivedView() const { return m_colorDerivedView; }
    platform::ui::PopUpButton* parentColorPopUpButton() const { return m_parentPopUp; }
    platform::ui::PopUpButton* operationPopUpButton() const { return m_operationPopUp; }
    QSlider* slider() const { return m_slider; }
    DLColorWell* derivedColorPreviewWell() const { return m_derivedWell; }
    DLColorPreviewView* colorPreviewView() const { return m_preview; }
    QLineEdit* nameTextField() const { return m_nameTextField; }

private:
    static void buildInterface(platform::NibLoader& nib);
    static void buildTouchBar(platform::NibLoader& nib);
    void colorDidChange();
    void refreshControls();

    bool m_isDerived = false;
    std::shared_ptr<DLColor> m_color;
    platform::Color m_originalNSColor = platform::Color::blackColor();
    std::weak_ptr<DLDocument> m_document;
    QPointer<platform::ui::Popover> m_popover;
    std::function<void()> m_editingWasStopped;

    platform::NibObjects m_nibObjects;
    platform::NibObjects m_touchBarObjects;
    QPointer<platform::ui::View> m_view;
    QPointer<platform::ui::View> m_colorBasicView;
    QPointer<platform::ui::View> m_colorDerivedView;
    QPointer<platform::ui::PopUpButton> m_parentPopUp;
    QPointer<platform::ui::PopUpButton> m_operationPopUp;
    QPointer<QSlider> m_slider;
    QPointer<DLColorWell> m_derivedWell;
    QPointer<DLColorPreviewView> m_preview;
    QPointer<QLineEdit> m_nameTextField;
    DLColorPickerController* m_colorPicker = nullptr;

    std::shared_ptr<platform::ui::TouchBar> m_touchBar;
    std::shared_ptr<platform::ui::GroupTouchBarItem> m_touchBarContent;
    std::shared_ptr<platform::ui::TouchBar> m_derivationTouchBar;
    std::shared_ptr<platform::ui::TouchBar> m_pickerTouchBar;
    std::shared_ptr<platform::ui::PopoverTouchBarItem> m_touchBarOperationPopover;
    std::shared_ptr<platform::ui::SliderTouchBarItem> m_touchBarSlider;
    QPointer<QLabel> m_touchBarOperationAmountLabel;

    platform::ObservationToken m_thumbnail;
    platform::ObservationToken m_derived;
    bool m_isRefreshing = false;
    NRVObserver m_observer;
};
