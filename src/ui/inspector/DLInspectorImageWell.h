#pragma once
// An inspector row's picture well: shows the picture at its bound key
// ("value", a platform image object or null) and writes a new one back
// through the binding when the user opens, drops or pastes one; Delete or
// Backspace while it has the focus clears it. A selection whose objects
// disagree, or none, shows an empty well.

#include "platform/Binding.h"
#include "platform/ClassRegistry.h"
#include "ui/inspector/DLImageView.h"

class DLInspectorImageWell : public DLImageView, public platform::Object, public platform::BindingTarget {
    DL_OBJECT(DLInspectorImageWell, platform::Object)
public:
    explicit DLInspectorImageWell(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLInspectorImageWell() override;

    // The picture as an object value (null when there is none).
    platform::Value value() const;
    void setValue(const platform::Value& value);
    bool takeValueForBinding(const QString& binding, const platform::Value& value,
                             const platform::BindingValueInfo& info) override;
    // Writes the shown picture (none for null) to the model.
    void writeBack();

    bool acceptsFirstResponder() const override { return true; }
    void keyDown(platform::ui::Event& event) override;
};
