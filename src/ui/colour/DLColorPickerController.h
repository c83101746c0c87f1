#pragma once
// The application's own colour picker. It edits one colour that lives on
// some other object, the target: it reads the colour from the target and
// writes every change back to it. The colour is shown at once in a
// two-dimensional ramp, a hue (or brightness) slider, an alpha slider, four
// component fields in one of six colour models, and an eyedropper button
// whose magnifier picks a colour from the screen.
//
// Internally the colour is hue, saturation, brightness and alpha. They are
// taken from every colour that arrives from the target outside the picker's
// own write and from the component fields; they are never recomputed from
// red, green and blue after a slider, ramp or alpha edit, so a grey keeps
// its hue and an alpha edit of a black keeps hue and saturation.
//
// The write-back is guarded: while the picker writes (isUpdatingModel) a
// colour that comes back from the target is ignored; one that arrives later
// (undo, another editor) refreshes every view. The delegate hears
// willChangeColor before each write.
//
// The colour model is the document's (colorPickerColorModel), so every
// picker of a document shows the same model; the layout follows it each
// time the picker's popover is about to show.

#include "foundation/ColorPickerModels.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/Color.h"
#include "platform/ui/Popover.h"
#include "ui/colour/DLColorPickerDelegates.h"
#include "ui/colour/DLColorPickerMagnifier.h"

#include "platform/Nib.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class DLColorButton;
class DLColorPickerRampControl;
class DLColorPickerSlider;
class DLColorPickerToolButton;
class DLDocument;
class DLNumberView;
class QLabel;
namespace platform::ui {
class ColorPickerTouchBarItem;
class PortalColorPicker;
class PopUpButton;
class TouchBar;
class TouchBarButton;
class View;
}

// Where the picker's colour lives: read with pickerColor (none: the target
// has no colour now), written with setPickerColor. The target tells the
// picker of later changes through DLColorPickerController::setColorGotFromTarget.
class DLColorPickerTarget {
public:
    virtual ~DLColorPickerTarget() = default;
    virtual std::optional<platform::Color> pickerColor() const = 0;
    virtual void setPickerColor(const platform::Color& color) = 0;
};

class DLColorPickerController : public QObject,
                                public platform::NibObject,
                                public DLColorPickerRampControlDelegate,
                                public platform::ui::PopoverDelegate,
                                public DLColorPickerMagnifierDelegate {
    Q_OBJECT
public:
    explicit DLColorPickerController(QObject* parent = nullptr);
    ~DLColorPickerController() override;

    // ---- connections ----------------------------------------------------------
    void setTarget(DLColorPickerTarget* target) { m_target = target; }
    DLColorPickerTarget* target() const { return m_target; }
    void setDelegate(DLColorPickerDelegate* delegate) { m_delegate = delegate; }
    void setDocument(const std::shared_ptr<DLDocument>& document);
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setPopoverToggleButton(DLColorButton* button) { m_toggleButton = button; }

    // Builds the interface (once) and reads the target's colour.
    platform::ui::View* view();
    void loadView();

    // ---- colour -----------------------------------------------------------------
    // What the target says; ignored while the picker writes, and when empty.
    void setColorGotFromTarget(const std::optional<platform::Color>& color) { setColor(color); }
    void setColor(const std::optional<platform::Color>& color);
    platform::Color color() const;
    const DLColorComponents& colorComponents() const { return m_components; }
    void setColorComponents(const DLColorComponents& components);
    bool isUpdatingModel() const { return m_isUpdatingModel; }

    // ---- modes --------------------------------------------------------------------
    // false: the slider edits hue and the ramp shows saturation × brightness
    // (ramp mode 1); true: the slider edits brightness, the ramp hue × saturation.
    bool pickerMode() const { return m_pickerMode; }
    void setPickerMode(bool mode);
    void updatePickerMode() { setPickerMode(!m_pickerMode); }
    // The document's model (1 … 6), else the user default.
    int colorModel() const;
    // Sets the document's model and shows it.
    void updateColorModel(int model);
    void updateInterfaceToReflectColorModel();
    void setComponentFieldsLayoutForCurrentModel();
    void updateFormatters();
    void updateComponentTextFieldValues();
    void setComponentTextFieldsToValues(const std::vector<double>& values);
    DLColorComponents textFieldComponents() const;
    // Spreads pasted colour text over the fields and commits them.
    QString dispatchPastedString(const QString& text, DLNumberView* sender);

    // ---- events -------------------------------------------------------------------
    void controlValueDidChange(QObject* sender) override;
    void updateControls();
    void updateModelColor();

    // ---- popover ------------------------------------------------------------------
    platform::ui::Popover* popover() const { return m_popover.get(); }
    // Shows the popover beside the anchor (edge: the anchor's tag, as the
    // platform numbers edges), or closes it when shown.
    void togglePopover(platform::ui::View* anchor);
    void colorPickerWillShow() { updateInterfaceToReflectColorModel(); }
    void popoverWillShow(platform::ui::Popover&) override { colorPickerWillShow(); }
    void popoverDidShow(platform::ui::Popover&) override;
    void popoverDidClose(platform::ui::Popover&) override;
    void didPressEscape();

    // ---- eyedropper -----------------------------------------------------------------
    DLColorPickerMagnifier* magnifier() const { return m_magnifier.get(); }
    // Opens the magnifier, or closes it when open. The sender (the touch
    // bar's magnifier button, or the eyedropper when none) is switched on.
    void openMagnifierPicker(platform::ui::TouchBarButton* touchBarSender = nullptr);
    void userPickedColor(DLColorPickerMagnifier& magnifier) override;
    bool canCloseMagnifier(DLColorPickerMagnifier& magnifier) const override;
    void didOpenMagnifier(DLColorPickerMagnifier& magnifier) override;
    void didCloseMagnifier(DLColorPickerMagnifier& magnifier) override;
    // Picks through the desktop portal on this bus instead of the session's
    // (tests); the portal is then used whatever the session.
    void setPortalBusAddress(const QString& address) { m_portalBusAddress = address; }
    bool isPickingThroughPortal() const { return m_isPickingThroughPortal; }

    // ---- parts (tests and owners) -------------------------------------------------------
    DLColorPickerRampControl* rampControl() const { return m_ramp; }
    DLColorPickerSlider* hueBrightnessSlider() const { return m_hueSlider; }
    DLColorPickerSlider* alphaSlider() const { return m_alphaSlider; }
    DLColorPickerToolButton* eyedropperButton() const { return m_eyedropper; }
    platform::ui::PopUpButton* colorFormatPopUp() const { return m_formatPopUp; }
    const std::array<DLNumberView*, 4>& componentTextFields() const { return m_fields; }
    const std::array<QLabel*, 4>& componentLabels() const { return m_labels; }
    QLabel* alphaLabel() const { return m_alphaLabel; }
    // The touch-bar mirror: component texts and labels.
    const std::array<QString, 4>& stripComponents() const { return m_stripComponents; }
    const std::array<QString, 4>& stripLabels() const { return m_stripLabels; }

    // ---- touch bar ----------------------------------------------------------------------
    static const QString touchBarNibName;
    // The picker's bar (built on first use): the colour item, the thumbnail,
    // the four components with their labels and the magnifier button.
    std::shared_ptr<platform::ui::TouchBar> makeTouchBar();
    void touchBarDidPickColor(platform::ui::ColorPickerTouchBarItem& item);
    platform::ui::ColorPickerTouchBarItem* touchBarColorPicker() const { return m_touchBarColorPicker.get(); }
    const std::array<QPointer<QLabel>, 4>& touchBarComponentFields() const { return m_touchBarComponents; }
    const std::array<QPointer<QLabel>, 4>& touchBarLabels() const { return m_touchBarLabels; }
    platform::ui::TouchBarButton* touchBarMagnifierButton() const;
    QLabel* touchBarThumbnailView() const;

private:
    void buildView();
    void mirrorFieldsOnStrip();
    static void buildTouchBar(platform::NibLoader& nib);
    DLColorComponents componentsOfPickedColor(double r, double g, double b);
    void pickThroughPortal(platform::ui::TouchBarButton* touchBarSender);
    void setPickSenderOn(platform::ui::TouchBarButton* touchBarSender, bool on);
    void updateTouchBarColor(const platform::Color& c);
    void updateTouchBarComponents();

    bool m_isUpdatingModel = false;
    bool m_pickerMode = false;
    DLColorComponents m_components;
    DLColorPickerDelegate* m_delegate = nullptr;
    DLColorPickerTarget* m_target = nullptr;
    std::weak_ptr<DLDocument> m_document;

    QPointer<platform::ui::View> m_view;
    DLColorPickerRampControl* m_ramp = nullptr;
    DLColorPickerSlider* m_hueSlider = nullptr;
    DLColorPickerSlider* m_alphaSlider = nullptr;
    DLColorPickerToolButton* m_eyedropper = nullptr;
    platform::ui::PopUpButton* m_formatPopUp = nullptr;
    std::array<DLNumberView*, 4> m_fields{};
    std::array<QLabel*, 4> m_labels{};
    QLabel* m_alphaLabel = nullptr;
    std::array<QString, 4> m_stripComponents;
    std::array<QString, 4> m_stripLabels;

    std::unique_ptr<platform::ui::Popover> m_popover;
    QPointer<DLColorButton> m_toggleButton;
    std::unique_ptr<DLColorPickerMagnifier> m_magnifier;
    NRVObserver m_observer;

    QString m_portalBusAddress;
    bool m_isPickingThroughPortal = false;
    QPointer<platform::ui::PortalColorPicker> m_portalPick;

    platform::NibObjects m_touchBarObjects;
    std::shared_ptr<platform::ui::TouchBar> m_touchBar;
    std::shared_ptr<platform::ui::ColorPickerTouchBarItem> m_touchBarColorPicker;
    std::array<QPointer<QLabel>, 4> m_touchBarComponents;
    std::array<QPointer<QLabel>, 4> m_touchBarLabels;
    QPointer<platform::ui::TouchBarButton> m_touchBarMagnifierButton;
    QPointer<QLabel> m_touchBarThumbnailView;
};
