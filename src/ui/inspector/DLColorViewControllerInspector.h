#pragma once
// The inspector panel's library item editors: one colour, gradient, shadow,
// image and variable editor and one binding editor per panel, each in a transient
// popover of its own, made on first use and reused for every item.

#include "platform/ui/Popover.h"
#include "ui/inspector/DLColorViewController.h"
#include "ui/inspector/DLConnectionViewController.h"
#include "ui/inspector/DLGradientViewController.h"
#include "ui/inspector/DLImageViewController.h"
#include "ui/inspector/DLShadowViewController.h"
#include "ui/inspector/DLVariableViewController.h"

#include <memory>

struct DLInspectorItemEditors {
    DLInspectorItemEditors();
    ~DLInspectorItemEditors();
    // Closes every editor's popover.
    void closeAll();

    platform::ui::Popover colorPopover;
    platform::ui::Popover gradientPopover;
    platform::ui::Popover shadowPopover;
    DLColorViewController colorEditor;
    DLGradientViewController gradientEditor;
    DLShadowViewController shadowEditor;
    platform::ui::Popover imagePopover;
    DLImageViewController imageEditor;
    platform::ui::Popover variablePopover;
    DLVariableViewController variableEditor;
    // The binding editor of connection buttons.
    platform::ui::Popover connectionPopover;
    DLConnectionViewController connectionEditor;
};
