#pragma once
// The group section's choice of the graphic that clips the group: "No Clip",
// then one item per graphic that may clip it, by name. Choosing the n-th
// valid clip selects item n and sets it as the group's clip; "No Clip"
// removes the clip. Only a choice of the user reaches the model, and only
// when it differs from the clip there.

#include "platform/ui/PopUpButton.h"

class DLClipShapePopUpButton : public platform::ui::PopUpButton {
public:
    explicit DLClipShapePopUpButton(QWidget* parent = nullptr);
    ~DLClipShapePopUpButton() override;

    platform::Object* targetObject() const { return m_targetObject; }
    void setTargetObject(platform::Object* target) { m_targetObject = target; }
    // Binds "clip" and "validClips" to the target's selection.
    void awakeFromNib();

    const platform::ObjectPtr& clip() const { return m_clip; }
    void setClip(const platform::ObjectPtr& clip);
    const std::vector<platform::ObjectPtr>& validClips() const { return m_validClips; }
    void setValidClips(std::vector<platform::ObjectPtr> clips);
    void updateMenu();
    void menuDidChangeSelection(platform::MenuItem& item);

    bool takeValueForBinding(const QString& binding, const platform::Value& value,
                             const platform::BindingValueInfo& info) override;

private:
    void selectItemOfClip();

    platform::Object* m_targetObject = nullptr;
    platform::ObjectPtr m_clip;
    std::vector<platform::ObjectPtr> m_validClips;
    bool m_takingBinding = false;
};
