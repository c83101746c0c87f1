#pragma once
// The platform's control sizes and the system font size of each.

#include "platform/Font.h"

namespace platform::ui {

enum class ControlSize { Regular, Small, Mini };

inline double systemFontSizeForControlSize(ControlSize size)
{
    switch (size) {
    case ControlSize::Small:
        return Font::defaultSizeForRole(FontRole::ControlSmall);
    case ControlSize::Mini:
        return Font::defaultSizeForRole(FontRole::ControlMini);
    case ControlSize::Regular:
        break;
    }
    return Font::defaultSizeForRole(FontRole::ControlRegular);
}

} // namespace platform::ui
