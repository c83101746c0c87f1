#pragma once
// The canvas section's choice of how the generated drawing method scales:
// "Using Method Parameters" (1) or "None" (0). A canvas whose symbol frame
// does the scaling shows the single disabled item "Handled by Frame"; so
// does a selection that disagrees about the frame. Several canvases with
// different scalings show 0. Only a choice of the user reaches the model,
// and only when it differs from what is there.

#include "platform/ui/PopUpButton.h"

class DLScalingPopUpButton : public platform::ui::PopUpButton {
public:
    explicit DLScalingPopUpButton(QWidget* parent = nullptr);
    ~DLScalingPopUpButton() override;

    // The section controller whose selection is edited ("items.selection.scaling").
    platform::Object* targetObject() const { return m_targetObject; }
    void setTargetObject(platform::Object* target) { m_targetObject = target; }
    // Binds "scaling" (placeholders 0) and "hasSymbolFrame" (placeholders
    // true) to the target, then shows the menu.
    void awakeFromNib();

    quint64 scaling() const { return m_scaling; }
    void setScaling(quint64 scaling);
    bool hasSymbolFrame() const { return m_hasSymbolFrame; }
    void setHasSymbolFrame(bool hasFrame);
    void updateMenu();
    void menuDidChangeSelection(platform::MenuItem& item);

    bool takeValueForBinding(const QString& binding, const platform::Value& value,
                             const platform::BindingValueInfo& info) override;

private:
    platform::Object* m_targetObject = nullptr;
    quint64 m_scaling = 0;
    bool m_hasSymbolFrame = false;
    bool m_takingBinding = false;
};
