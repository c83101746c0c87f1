#pragma once
// The colour picker's target for the fill or stroke colour of the graphics
// an inspector section shows. It reads the colour of the first selected
// graphic whose fill (stroke) is a library colour, and writes by giving the
// selected graphics a library colour of their own ("<name> Color") on the
// first write, then editing that colour on every later step, so that a
// shared, derived or system colour is never changed through the picker.
// Every write is one change of the document. After each change of the
// document the picker and the button are brought up to date.
// For the background of the selected canvases the colour is the canvas's
// own (no library colour): it is read from the first selected canvas and
// written to every selected canvas.

#include "foundation/NRVNotificationCenter.h"
#include "ui/colour/DLColorPickerController.h"

#include <memory>
#include <vector>

class DLColor;
class DLCanvas;
class DLColorButton;
class DLDocument;
class DLItemInspectorController;
class DLPathGraphic;

class DLGraphicColorTarget : public DLColorPickerTarget {
public:
    enum class Attribute { Fill, Stroke, CanvasBackground };
    DLGraphicColorTarget(DLItemInspectorController& section, Attribute attribute);
    ~DLGraphicColorTarget() override;

    // Shows the colour in the button and the picker, now and after every change.
    void connect(DLColorPickerController* picker, DLColorButton* button);
    // Brings the picker and the button up to date with the selection.
    void refresh();

    std::optional<platform::Color> pickerColor() const override;
    void setPickerColor(const platform::Color& color) override;

private:
    std::vector<std::shared_ptr<DLPathGraphic>> selectedGraphics() const;
    std::vector<std::shared_ptr<DLCanvas>> selectedCanvases() const;
    void observeDocument();

    DLItemInspectorController& m_section;
    Attribute m_attribute;
    DLColorPickerController* m_picker = nullptr;
    DLColorButton* m_button = nullptr;
    std::weak_ptr<DLColor> m_ownColor;
    std::weak_ptr<DLDocument> m_observedDocument;
    NRVObserver m_observer;
};
