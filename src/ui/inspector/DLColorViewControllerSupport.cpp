/*
 * Answers, at the moment of asking, which library colour the picker works on and whether an
 * editor's popover may close.
 */
#include "ui/inspector/DLColorViewControllerSupport.h"

#include "model/library/DLColor.h"

std::optional<platform::Color> DLLibraryColorPickerTarget::pickerColor() const
{
    const auto color = m_getter ? m_getter() : nullptr;
    if (!color)
        return std::nullopt;
    return color->nsColor();
}

void DLLibraryColorPickerTarget::setPickerColor(const platform::Color& value)
{
    const auto color = m_getter ? m_getter() : nullptr;
    // A missing, fixed or derived colour drops the value without a word.
    if (color && color->isEditable() && !color->isDerived())
        color->setBasicNSColor(value);
}

bool DLEditorPopoverMayClose(const QWidget* view)
{
    if (!view)
        return true;
    const QWidget* focus = view->window() ? view->window()->focusWidget() : nullptr;
    // Qt's isAncestorOf is false for the widget itself, so focus on the view needs its own test.
    return !(focus && (focus == view || view->isAncestorOf(focus)));
}
