/*
 * Gathers the artwork drawings into one flat list, pairing a name and a nominal size with a note
 * of the sample arguments and a callable that draws with them. The first call to drawingTable()
 * lays down the entries written here, then walks DLLooksmithParts() and appends the drawings of
 * the parts in turn. Both lists are built once and handed out by const reference, so callers share
 * the same two vectors until the program ends.
 */
#include "artwork/DLIcons.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLLooksmithExtras.h"
#include "artwork/DLLooksmithParts.h"

using platform::Rect;

// The order is fixed after the first call: the entries written here come first, then the parts'
// entries in the order of DLLooksmithParts().
const std::vector<DLLooksmith::DrawingEntry>& DLLooksmith::drawingTable()
{
    static const std::vector<DrawingEntry> table = [] {
        // A drawing with parameters is wrapped in a lambda that fixes them, and the size and the
        // note repeat those values, as in {13, 13}, "frame (0, 0, 13, 13)" and Rect(0, 0, 13, 13),
        // so they have to change together.
        std::vector<DrawingEntry> entries = {
        {"drawIconScissorsWithCenter:angle:", {13, 8}, "center (6.5, 4), angle 0",
         [] { drawIconScissorsWithCenter({6.5, 4}, 0); }},
        {"drawIconArrangeInColumn", {15, 15}, "", &drawIconArrangeInColumn},
        {"drawIconArrangeInRow", {15, 15}, "", &drawIconArrangeInRow},
        {"drawIconArrangeInGrid", {15, 15}, "", &drawIconArrangeInGrid},
        {"drawTouchBarNewDocumentWithFrame:resizing:", {20, 20}, "frame (0, 0, 20, 20), resizing 0",
         [] { drawTouchBarNewDocumentWithFrame(Rect(0, 0, 20, 20), 0); }},
        {"drawBezierIconSharpPoint", {23, 15}, "", &drawBezierIconSharpPoint},
        {"drawBezierIconRoundPoint", {23, 15}, "", &drawBezierIconRoundPoint},
        {"drawBezierIconRemovePoint", {23, 15}, "", &drawBezierIconRemovePoint},
        {"drawBezierIconDuplicatePoint", {23, 15}, "", &drawBezierIconDuplicatePoint},
        {"drawBezierIconMergePoints", {23, 15}, "", &drawBezierIconMergePoints},
        {"drawBezierIconRemoveSegment", {23, 15}, "", &drawBezierIconRemoveSegment},
        {"drawBezierIconSplitSegment", {23, 15}, "", &drawBezierIconSplitSegment},
        {"drawBezierIconExtendPath", {23, 15}, "", &drawBezierIconExtendPath},
        {"drawCursorRectangle", {32, 32}, "", &drawCursorRectangle, false},
        {"drawCursorOval", {32, 32}, "", &drawCursorOval, false},
        {"drawCursorType", {32, 32}, "", &drawCursorType, false},
        {"drawCursorPolygon", {32, 32}, "", &drawCursorPolygon, false},
        {"drawCursorStar", {32, 32}, "", &drawCursorStar, false},
        {"drawCursorFrame", {32, 32}, "", &drawCursorFrame, false},
        {"drawCursorCanvas", {34, 32}, "", &drawCursorCanvas, false},
        {"drawPlusSignWithFrame:resizing:", {13, 13}, "frame (0, 0, 13, 13), resizing 0",
         [] { drawPlusSignWithFrame(Rect(0, 0, 13, 13), 0); }},
        {"drawPlusSign", {13, 13}, "", &drawPlusSign, false},
        {"drawCursorPlus", {32, 32}, "", &DLIcons::drawCursorPlus, false},
        {"drawChipInFrame:", {32, 32}, "frame (0, 0, 32, 32)", [] { DLIcons::drawChipInFrame(Rect(0, 0, 32, 32)); }},
        {"drawDummyIconWithText:", {32, 23}, "text PNG", &DLIcons::drawPNGToolIcon},
        {"drawDisclosureTriangleOpen:isSelected:isActive:", {16, 16}, "open YES, selected NO, active YES",
         [] { DLLooksmithExtras::drawDisclosureTriangleOpen(true, false, true); }},
        };
        // The entries are copied, since the parts are const and keep their own.
        for (const DLLooksmithPart& part : DLLooksmithParts())
            entries.insert(entries.end(), part.drawings.begin(), part.drawings.end());
        return entries;
    }();
    return table;
}

const std::vector<DLLooksmithPart>& DLLooksmithParts()
{
    // A part left out here adds nothing to drawingTable(), and moving one moves its whole block of
    // entries there.
    static const std::vector<DLLooksmithPart> parts = {
        DLLooksmithTouchBarPart(),
        DLLooksmithFacesPart(),       DLLooksmithGlyphsAndPicturesPart(), DLLooksmithControlFacesPart(),
        DLLooksmithToolbarDarkPart(), DLLooksmithGlyphsPart(),            DLLooksmithDevicesPart(),
        DLLooksmithToolbarLightPart(),
    };
    return parts;
}
