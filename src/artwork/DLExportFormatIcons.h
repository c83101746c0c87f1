#pragma once
// The page icons of the export formats, 32 × 32: each draws at fixed
// coordinates into the current Context (y up, no scaling) and leaves its
// state as it found it.

#include "platform/Bitmap.h"

#include <QString>

#include <memory>

namespace DLExportFormatIcons {

void pngToolBarIcon();
void svgToolBarIcon();
void pdfToolBarIcon();
void tiffToolBarIcon();
void srcToolBarIcon();

// A new 32 × 32 image of the icon drawn by the function of that name
// ("pngToolBarIcon"); none for any other name.
std::shared_ptr<platform::Image> toolbarIconUsingSelector(const QString& selector);

} // namespace DLExportFormatIcons
