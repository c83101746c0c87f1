#pragma once
// What the library item editors (colour, gradient, shadow) share: the
// colour picker's target for a library colour found on demand, and the rule
// that keeps an editor's popover open while the keyboard focus is inside it.

#include "ui/colour/DLColorPickerController.h"

#include <QWidget>

#include <functional>
#include <memory>

class DLColor;

// Reads and writes the basic colour of whatever library colour the getter
// answers now (a gradient's selected stop colour, a shadow's colour). The
// picker's delegate has given the item a colour of its own by then when
// the old one was shared, derived or fixed.
class DLLibraryColorPickerTarget : public DLColorPickerTarget {
public:
    using Getter = std::function<std::shared_ptr<DLColor>()>;
    explicit DLLibraryColorPickerTarget(Getter getter) : m_getter(std::move(getter)) {}
    std::optional<platform::Color> pickerColor() const override;
    void setPickerColor(const platform::Color& color) override;

private:
    Getter m_getter;
};

// Whether the popover whose content is `view` may close on a click
// elsewhere: not while its window's keyboard focus is the view or inside it.
bool DLEditorPopoverMayClose(const QWidget* view);
