#pragma once
// The sections of a symbol's parameters. Each parameter section's interface
// file holds one binder of the parameter's kind: when the file is loaded (the
// section controller already knows its parameter) the binder labels the
// section with the parameter's description and binds its controls to
// "items.selection.<parameter name>" of the section controller, so a value
// typed, stepped, dragged or picked is set on every selected symbol, and a
// selection whose symbols disagree shows an empty field (an unticked box).
// Points, sizes and rectangles bind each component to the symbol's
// "<name>__x", "__y", "__width" and "__height" keys; colours, gradients,
// shadows and images are picked from the library pop-up at "<name>__VAR".

#include "platform/Binding.h"
#include "platform/ClassRegistry.h"
#include "platform/Nib.h"
#include "platform/ui/Control.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "ui/inspector/DLLibraryPopUpButton.h"
#include "ui/inspector/DLTextField.h"

#include <QLabel>
#include <QPointer>
#include <QString>

class DLItemVirtualAttributeInspectorController;

class DLVirtualAttributeInspectorController : public platform::Object, public platform::NibObject {
    DL_OBJECT(DLVirtualAttributeInspectorController, platform::Object)
public:
    DLVirtualAttributeInspectorController() = default;

    void awakeFromNib() override;

    DLItemVirtualAttributeInspectorController* itemInspectorController() const { return m_itemInspectorController; }
    void setItemInspectorController(DLItemVirtualAttributeInspectorController* controller)
    {
        m_itemInspectorController = controller;
    }
    QLabel* label() const { return m_label; }
    void setLabel(QLabel* label);

protected:
    // "items.selection.<parameter name>", with `suffix` appended; empty
    // without a section controller or parameter.
    QString parameterKeyPath(const QString& suffix = QString()) const;
    // Numbers: not-applicable keys tolerated, 0 for no selection or no
    // value, "" where the selected symbols disagree.
    static platform::BindingOptions numberOptions();
    // Binds `control`'s value to the parameter (or one of its components).
    void bindValue(platform::Object* control, const QString& keyPath, const platform::BindingOptions& options);
    // Points the pop-up at the parameter's library item and binds it.
    void bindLibraryPopUp(DLLibraryPopUpButton* popUp);

private:
    DLItemVirtualAttributeInspectorController* m_itemInspectorController = nullptr;
    QPointer<QLabel> m_label;
};

class DLVirtualAttributeInspectorNumberController : public DLVirtualAttributeInspectorController {
    DL_OBJECT(DLVirtualAttributeInspectorNumberController, DLVirtualAttributeInspectorController)
public:
    void awakeFromNib() override;
    // The field steps by itself (arrow keys, drags), so it is the stepper too.
    DLTextField* textField() const { return m_textField; }
    void setTextField(DLTextField* field);

private:
    QPointer<DLTextField> m_textField;
};

class DLVirtualAttributeInspectorRatioController : public DLVirtualAttributeInspectorNumberController {
    DL_OBJECT(DLVirtualAttributeInspectorRatioController, DLVirtualAttributeInspectorNumberController)
public:
    void awakeFromNib() override;
    platform::ui::Slider* slider() const { return m_slider; }
    void setSlider(platform::ui::Slider* slider);

private:
    QPointer<platform::ui::Slider> m_slider;
};

class DLVirtualAttributeInspectorAngleController : public DLVirtualAttributeInspectorNumberController {
    DL_OBJECT(DLVirtualAttributeInspectorAngleController, DLVirtualAttributeInspectorNumberController)
public:
    void awakeFromNib() override;
    // Shows the angle clockwise from north; the model's runs anticlockwise from east.
    platform::ui::Slider* circularSlider() const { return m_circularSlider; }
    void setCircularSlider(platform::ui::Slider* slider);

private:
    QPointer<platform::ui::Slider> m_circularSlider;
};

class DLVirtualAttributeInspectorBoolController : public DLVirtualAttributeInspectorController {
    DL_OBJECT(DLVirtualAttributeInspectorBoolController, DLVirtualAttributeInspectorController)
public:
    void awakeFromNib() override;
    platform::ui::Control* checkbox() const { return m_checkbox; }
    void setCheckbox(platform::ui::Control* checkbox);

private:
    QPointer<platform::ui::Control> m_checkbox;
};

class DLVirtualAttributeInspectorStringController : public DLVirtualAttributeInspectorController {
    DL_OBJECT(DLVirtualAttributeInspectorStringController, DLVirtualAttributeInspectorController)
public:
    void awakeFromNib() override;
    platform::ui::TextField* textview() const { return m_textview; }
    void setTextview(platform::ui::TextField* field);

private:
    QPointer<platform::ui::TextField> m_textview;
};

class DLVirtualAttributeInspectorColorController : public DLVirtualAttributeInspectorController {
    DL_OBJECT(DLVirtualAttributeInspectorColorController, DLVirtualAttributeInspectorController)
public:
    void awakeFromNib() override;
    DLLibraryPopUpButton* colorPopUpButton() const { return m_popUp; }
    void setColorPopUpButton(DLLibraryPopUpButton* popUp) { m_popUp = popUp; }

private:
    QPointer<DLLibraryPopUpButton> m_popUp;
};

class DLVirtualAttributeInspectorGradientController : public DLVirtualAttributeInspectorController {
    DL_OBJECT(DLVirtualAttributeInspectorGradientController, DLVirtualAttributeInspectorController)
public:
    void awakeFromNib() override;
    DLLibraryPopUpButton* gradientPopUpButton() const { return m_popUp; }
    void setGradientPopUpButton(DLLibraryPopUpButton* popUp) { m_popUp = popUp; }

private:
    QPointer<DLLibraryPopUpButton> m_popUp;
};

class DLVirtualAttributeInspectorShadowController : public DLVirtualAttributeInspectorController {
    DL_OBJECT(DLVirtualAttributeInspectorShadowController, DLVirtualAttributeInspectorController)
public:
    void awakeFromNib() override;
    DLLibraryPopUpButton* shadowPopUpButton() const { return m_popUp; }
    void setShadowPopUpButton(DLLibraryPopUpButton* popUp) { m_popUp = popUp; }

private:
    QPointer<DLLibraryPopUpButton> m_popUp;
};

class DLVirtualAttributeInspectorImageController : public DLVirtualAttributeInspectorController {
    DL_OBJECT(DLVirtualAttributeInspectorImageController, DLVirtualAttributeInspectorController)
public:
    void awakeFromNib() override;
    DLLibraryPopUpButton* imagePopUpButton() const { return m_popUp; }
    void setImagePopUpButton(DLLibraryPopUpButton* popUp) { m_popUp = popUp; }

private:
    QPointer<DLLibraryPopUpButton> m_popUp;
};

class DLVirtualAttributeInspectorPointController : public DLVirtualAttributeInspectorController {
    DL_OBJECT(DLVirtualAttributeInspectorPointController, DLVirtualAttributeInspectorController)
public:
    void awakeFromNib() override;
    DLTextField* xTextField() const { return m_x; }
    void setXTextField(DLTextField* field) { m_x = field; }
    DLTextField* yTextField() const { return m_y; }
    void setYTextField(DLTextField* field) { m_y = field; }

private:
    QPointer<DLTextField> m_x;
    QPointer<DLTextField> m_y;
};

class DLVirtualAttributeInspectorSizeController : public DLVirtualAttributeInspectorController {
    DL_OBJECT(DLVirtualAttributeInspectorSizeController, DLVirtualAttributeInspectorController)
public:
    void awakeFromNib() override;
    DLTextField* widthTextField() const { return m_width; }
    void setWidthTextField(DLTextField* field) { m_width = field; }
    DLTextField* heightTextField() const { return m_height; }
    void setHeightTextField(DLTextField* field) { m_height = field; }

private:
    QPointer<DLTextField> m_width;
    QPointer<DLTextField> m_height;
};

class DLVirtualAttributeInspectorRectController : public DLVirtualAttributeInspectorController {
    DL_OBJECT(DLVirtualAttributeInspectorRectController, DLVirtualAttributeInspectorController)
public:
    void awakeFromNib() override;
    DLTextField* xTextField() const { return m_x; }
    void setXTextField(DLTextField* field) { m_x = field; }
    DLTextField* yTextField() const { return m_y; }
    void setYTextField(DLTextField* field) { m_y = field; }
    DLTextField* widthTextField() const { return m_width; }
    void setWidthTextField(DLTextField* field) { m_width = field; }
    DLTextField* heightTextField() const { return m_height; }
    void setHeightTextField(DLTextField* field) { m_height = field; }

private:
    QPointer<DLTextField> m_x;
    QPointer<DLTextField> m_y;
    QPointer<DLTextField> m_width;
    QPointer<DLTextField> m_height;
};

// Registers the interface files of the twelve parameter kinds.
void DLRegisterVirtualAttributeInspectorNibs();
