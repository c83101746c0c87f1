#pragma once
// The artwork is drawn by several files; each names its drawings, its kept
// image getters and its per-call getters in one part, and DLLooksmith's
// tables are the base drawings followed by every part in the order below.

#include "artwork/DLLooksmith.h"
#include "platform/Bitmap.h"

#include <memory>
#include <utility>
#include <variant>
#include <vector>

// Defines the kept getter DLLooksmith::imageOf<Name>: the drawing
// draw<Name> as an image of `size` points (a platform::Size expression,
// parenthesised when it holds a comma), made on the first request.
#define DL_LOOKSMITH_KEPT_IMAGE(Name, size)                                                                         \
    std::shared_ptr<platform::Image> DLLooksmith::imageOf##Name()                                                  \
    {                                                                                                              \
        static platform::KeptImage slot;                                                                           \
        return slot.get([] { return DLLooksmith::imageWithDrawing(size, [] { DLLooksmith::draw##Name(); }); });   \
    }

// A per-call getter of two colours, called with a row's read arguments.
template <std::shared_ptr<platform::Image> (*Getter)(const platform::Color&, const platform::Color&)>
std::shared_ptr<platform::Image> DLImageFromTwoColors(const std::vector<DLLooksmith::GetterArgument>& arguments)
{
    return Getter(std::get<platform::Color>(arguments.at(0)), std::get<platform::Color>(arguments.at(1)));
}

struct DLLooksmithPart {
    using KeptGetter = std::shared_ptr<platform::Image> (*)();
    std::vector<DLLooksmith::DrawingEntry> drawings;
    // "imageOf…" name → getter, for getters without arguments.
    std::vector<std::pair<const char*, KeptGetter>> keptGetters;
    std::vector<DLLooksmith::PerCallGetter> perCallGetters;
};

// Bars, headers, tabs and the full-screen button; the window buttons.
DLLooksmithPart DLLooksmithFacesPart();
// Command and tool glyphs; inspector and library pictures, thumbnails and table items.
DLLooksmithPart DLLooksmithGlyphsAndPicturesPart();
// Inspector control faces and buttons; editor markers and control pictures.
DLLooksmithPart DLLooksmithControlFacesPart();
// Toolbar icons of the dark appearance and the tool table.
DLLooksmithPart DLLooksmithToolbarDarkPart();
// Small glyphs: alignment, cap insets, style-class boxes, lock, warning.
DLLooksmithPart DLLooksmithGlyphsPart();
// Live-preview device pictures; the application icon.
DLLooksmithPart DLLooksmithDevicesPart();
// Toolbar and menu icons of the light appearance; alignment icons.
DLLooksmithPart DLLooksmithToolbarLightPart();
// Touch-bar icons.
DLLooksmithPart DLLooksmithTouchBarPart();

// Every part, made once.
const std::vector<DLLooksmithPart>& DLLooksmithParts();
