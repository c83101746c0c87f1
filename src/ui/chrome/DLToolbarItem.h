#pragma once
// A toolbar item that takes its picture from the interface artwork by its
// identifier: the image export ("DLToolbarItemExportPNG") and the style-class
// export ("DLToolbarItemExportLooksmith"). Other identifiers keep their image.

#include "platform/ui/Toolbar.h"

class DLToolbarItem : public platform::ui::ToolbarItem {
public:
    using ToolbarItem::ToolbarItem;

    // Called once the item is set up: names the artwork image of the identifier.
    void awakeFromNib();
    // The artwork getter the identifier shows, or empty.
    static QString imageNameForIdentifier(const QString& identifier);
};
