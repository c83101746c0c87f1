// Which toolbar icon, dark or light, and which palette colours each toolbar
// button shows: the tool buttons by tool name, the flip-direction button by
// orientation and the panel toggles by side.

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"

#include "platform/Context.h"

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::Rect;
using platform::Size;

namespace {

// The flip button, the panel toggles and the two hand-written table rows use this size; the macro
// rows state their own width and keep the height of 32.
constexpr Size kTbIconSize{32, 32};

// Adapts a drawing that takes one colour to the two-colour signature every table row stores. The
// second colour is dropped, which is why the export row can leave its secondary colour null.
void tbDrawExportNew(const Color& itemColor, const Color&)
{
    DLLooksmith::drawTbExportNewWithItemColor(itemColor);
}

// The same adapter for the light appearance, so both drawings of the export row can be called like
// the others.
void mDrawExportNew(const Color& itemColor, const Color&)
{
    DLLooksmith::drawMExportNewWithItemColor(itemColor);
}

// The first row named `tool`, or none.
const DLLooksmith::ToolbarTool* tbRowNamed(const QString& tool)
{
    // The comparison is exact and case-sensitive, and the search stops at the first match, so a
    // second row with the same name would never be reached.
    const auto& table = DLLooksmith::toolbarToolTable();
    const auto row = std::find_if(table.begin(), table.end(), [&](const DLLooksmith::ToolbarTool& candidate) {
        return tool == QLatin1String(candidate.tool);
    });
    // The pointer leads into the static const table, which is never resized, so callers may keep
    // it without owning it.
    return row == table.end() ? nullptr : &*row;
}

// A button's icon drawing for each appearance (dark, light) and variant.
struct TbChoice {
    // Carried along with the icon as text; the drawing itself goes through the function pointer
    // beside it, so the two must be kept in step.
    const char* selector;
    DLLooksmith::ToolbarIconDrawing draw;
};

// The flip-direction button's icon: horizontal for "horizontal", vertical
// for anything else, in the blue item colours.
DLLooksmith::ToolbarIcon tbFlipIcon(const QString& orientation, bool light)
{
    using L = DLLooksmith;
    // Indexed by [light][horizontal], with false as 0: dark comes before light and vertical before
    // horizontal. Reordering the entries would swap icons without any compile error.
    static const TbChoice choices[2][2] = {
        {{"drawTbVerticalFlipWithItemColor:secondaryItemColor:", &L::drawTbVerticalFlipWithItemColor},
         {"drawTbHorizontalFlipWithItemColor:secondaryItemColor:", &L::drawTbHorizontalFlipWithItemColor}},
        {{"drawMVerticalFlipWithItemColor:secondaryItemColor:", &L::drawMVerticalFlipWithItemColor},
         {"drawMHorizontalFlipWithItemColor:secondaryItemColor:", &L::drawMHorizontalFlipWithItemColor}}};
    // For example, light with "horizontal" reads choices[1][1], the light horizontal flip, while
    // an empty orientation reads column 0, the vertical one.
    const TbChoice& choice = choices[light][orientation == QLatin1String("horizontal")];
    return {choice.selector, choice.draw, kTbIconSize, L::blueItem(), L::secondaryBlueItem()};
}

// The panel toggles: "left" and "bottom", blue while on and silver while
// off; none for any other side.
DLLooksmith::ToolbarIcon tbSplitToggleIcon(const QString& side, bool isOn, bool light)
{
    using L = DLLooksmith;
    // Indexed by [light][bottom], so the left panel's icon must stay first in each row.
    static const TbChoice choices[2][2] = {
        {{"drawTbLeftViewWithItemColor:secondaryItemColor:", &L::drawTbLeftViewWithItemColor},
         {"drawTbBottomViewWithItemColor:secondaryItemColor:", &L::drawTbBottomViewWithItemColor}},
        {{"drawMLeftViewWithItemColor:secondaryItemColor:", &L::drawMLeftViewWithItemColor},
         {"drawMBottomViewWithItemColor:secondaryItemColor:", &L::drawMBottomViewWithItemColor}}};
    // The side is checked before the lookup because a false `bottom` selects the left icon;
    // without the test below, any unknown side would show the left toggle.
    const bool bottom = side == QLatin1String("bottom");
    if (!bottom && side != QLatin1String("left"))
        return {};
    const TbChoice& choice = choices[light][bottom];
    // Switching changes only the colours, not the drawing. The off state pairs the silver item
    // colour with the white secondary one.
    return {choice.selector, choice.draw, kTbIconSize, isOn ? L::blueItem() : L::silverItem(),
            isOn ? L::secondaryBlueItem() : L::secondaryWhiteItem()};
}

// The row holds colour functions rather than colours, and they are called here, each time an icon
// is asked for.
DLLooksmith::ToolbarIcon tbIconOf(const DLLooksmith::ToolbarTool& row, bool isOn)
{
    // The off colour applies only if the row names one; of the present rows only "flickstage"
    // does, so for the others `isOn` makes no difference.
    const auto item = !isOn && row.itemColorWhileOff ? row.itemColorWhileOff : row.itemColor;
    // The item colour function is called unchecked, so every row needs one. Only the secondary may
    // be null, and then a default Color is passed on.
    return {row.selector, row.draw, row.designSize, item(),
            row.secondaryItemColor ? row.secondaryItemColor() : Color()};
}

} // namespace

// The table is built on the first call and shared by the dark and light lookups, so one row
// describes both appearances of a tool.
const std::vector<DLLooksmith::ToolbarTool>& DLLooksmith::toolbarToolTable()
{
// Selector text and function pointer are made from the same name, so they cannot drift apart.
// "rect" with Rectangle and Rect gives drawTbRectangle… for dark and drawMRect… for light. The
// null after the secondary colour is the off colour, and the width serves both appearances.
#define DL_TB_TOOL(tool, Name, width, item, secondary, LightName, lightItem, lightSecondary)                      \
    ToolbarTool                                                                                                   \
    {                                                                                                             \
        tool, "drawTb" #Name "WithItemColor:secondaryItemColor:", &drawTb##Name##WithItemColor, {width, 32}, &item, \
            &secondary, nullptr, "drawM" #LightName "WithItemColor:secondaryItemColor:",                          \
            &drawM##LightName##WithItemColor, &lightItem, &lightSecondary                                         \
    }
    static const std::vector<ToolbarTool> table = {
        DL_TB_TOOL("canvas", CreateCanvas, 32, silverItem, secondaryWhiteItem, CreateCanvas, whiteItem,
                   secondaryWhiteItem),
        DL_TB_TOOL("shapes", Shapes, 42, greenItem, secondaryGreenItem, Shapes, greenItem, secondaryGreenItem),
        DL_TB_TOOL("rect", Rectangle, 32, greenItem, secondaryGreenItem, Rect, greenItem, secondaryGreenItem),
        DL_TB_TOOL("polygon", Polygon, 32, greenItem, secondaryGreenItem, Polygon, greenItem, secondaryGreenItem),
        DL_TB_TOOL("star", Star, 32, greenItem, secondaryGreenItem, Star, greenItem, secondaryGreenItem),
        DL_TB_TOOL("circle", Oval, 32, greenItem, secondaryGreenItem, Oval, greenItem, secondaryGreenItem),
        DL_TB_TOOL("text", Text, 32, greenItem, secondaryGreenItem, Text, greenItem, secondaryGreenItem),
        DL_TB_TOOL("bezier", Bezier, 37, greenItem, secondaryGreenItem, Bezier, greenItem, secondaryGreenItem),
        DL_TB_TOOL("toFront", Front, 32, blueItem, secondaryBlueItem, Front, blueItem, secondaryBlueItem),
        DL_TB_TOOL("toBack", Back, 32, blueItem, secondaryBlueItem, Back, blueItem, secondaryBlueItem),
        DL_TB_TOOL("expand", Expand, 32, blueItem, secondaryBlueItem, Expand, blueItem, secondaryBlueItem),
        DL_TB_TOOL("contract", Contract, 32, blueItem, secondaryBlueItem, Contract, blueItem, secondaryBlueItem),
        DL_TB_TOOL("combine", Combine, 44, blueItem, secondaryBlueItem, Combine, blueItem, secondaryBlueItem),
        DL_TB_TOOL("difference", Difference, 32, blueItem, secondaryBlueItem, Difference, blueItem,
                   secondaryBlueItem),
        DL_TB_TOOL("union", Union, 32, blueItem, secondaryBlueItem, Union, blueItem, secondaryBlueItem),
        DL_TB_TOOL("intersection", Intersection, 32, blueItem, secondaryBlueItem, Intersection, blueItem,
                   secondaryBlueItem),
        DL_TB_TOOL("flipV", VerticalFlip, 32, blueItem, secondaryBlueItem, VerticalFlip, blueItem, secondaryBlueItem),
        DL_TB_TOOL("flipH", HorizontalFlip, 32, blueItem, secondaryBlueItem, HorizontalFlip, blueItem,
                   secondaryBlueItem),
        DL_TB_TOOL("frame", Frame, 32, blueItem, secondaryBlueItem, Frame, blueItem, secondaryBlueItem),
        DL_TB_TOOL("symbol", Symbol, 34, whiteItem, secondaryWhiteItem, Symbol, whiteItem, secondaryWhiteItem),
        DL_TB_TOOL("group", Group, 32, blueItem, secondaryBlueItem, Group, blueItem, secondaryBlueItem),
        DL_TB_TOOL("ungroup", Ungroup, 32, blueItem, secondaryBlueItem, Ungroup, blueItem, secondaryBlueItem),
        DL_TB_TOOL("align", Align, 40, blueItem, secondaryBlueItem, Align, blueItem, secondaryBlueItem),
        {"export", "drawTbExportNewWithItemColor:", &tbDrawExportNew, kTbIconSize, &yellowItem, nullptr, nullptr,
         "drawMExportNewWithItemColor:", &mDrawExportNew, &whiteItem, nullptr},
        // Dark: green while live preview runs, yellow while it is off. Light:
        // the outline grey whatever the state.
        {"flickstage", "drawTbFlickstageWithItemColor:secondaryItemColor:", &drawTbFlickstageWithItemColor,
         kTbIconSize, &greenItem, &secondaryWhiteItem, &yellowItem,
         "drawMFlickstageWithItemColor:secondaryItemColor:", &drawMFlickstageWithItemColor, &strokeMenu,
         &secondaryYellowItem},
        DL_TB_TOOL("feedback", Feedback, 32, yellowItem, secondaryYellowItem, Feedback, yellowItem,
                   secondaryYellowItem),
    };
#undef DL_TB_TOOL
    return table;
}

// An unknown tool name yields a default icon rather than an error.
DLLooksmith::ToolbarIcon DLLooksmith::toolbarIconForTool(const QString& tool, bool isOn)
{
    const ToolbarTool* row = tbRowNamed(tool);
    return row ? tbIconOf(*row, isOn) : ToolbarIcon{};
}

// Takes no on/off state, since a row has a single light item colour. The size comes from the same
// field as the dark icon's, so both drawings must fit it.
DLLooksmith::ToolbarIcon DLLooksmith::lightToolbarIconForTool(const QString& tool)
{
    const ToolbarTool* row = tbRowNamed(tool);
    if (!row)
        return {};
    return {row->lightSelector, row->lightDraw, row->designSize, row->lightItemColor(),
            row->lightSecondaryItemColor ? row->lightSecondaryItemColor() : Color()};
}

DLLooksmith::ToolbarIcon DLLooksmith::toolbarFlipIcon(const QString& orientation)
{
    return tbFlipIcon(orientation, false);
}

DLLooksmith::ToolbarIcon DLLooksmith::lightToolbarFlipIcon(const QString& orientation)
{
    return tbFlipIcon(orientation, true);
}

DLLooksmith::ToolbarIcon DLLooksmith::toolbarSplitToggleIcon(const QString& side, bool isOn)
{
    return tbSplitToggleIcon(side, isOn, false);
}

DLLooksmith::ToolbarIcon DLLooksmith::lightToolbarSplitToggleIcon(const QString& side, bool isOn)
{
    return tbSplitToggleIcon(side, isOn, true);
}

// Draws in a y-down context an icon designed with y up. An icon that fits is neither enlarged nor
// centred: it keeps its design size and starts at the frame's lower-left corner.
void DLLooksmith::drawToolbarIconInFlippedFrame(const ToolbarIcon& icon, const Rect& frame)
{
    platform::Context* context = platform::Context::current();
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes, before any
    // graphics state is saved.
    if (!context || !icon || !(icon.designSize.width > 0) || !(icon.designSize.height > 0))
        return;
    context->saveGState();
    // y up from the frame's lower-left corner.
    context->translateCTM(frame.origin.x, frame.origin.y + frame.size.height);
    // The flip must follow the move. With a frame at y 20 and height 32 the origin goes to 52, and
    // a design point at y 32 then lands at 52 − 32 = 20, the upper edge.
    context->scaleCTM(1, -1);
    const Size design = icon.designSize;
    // One dimension being too large is enough to shrink the whole icon: 42 × 32 in a frame of 21 ×
    // 32 is drawn at half scale.
    if (design.width > frame.size.width || design.height > frame.size.height) {
        // A button smaller than the icon shows all of it, shrunk and centred.
        const Rect fitted = DLResizingRect(qint64(DLResizingBehavior::AspectFit),
                                           Rect(0, 0, design.width, design.height),
                                           Rect(0, 0, frame.size.width, frame.size.height));
        // The fit keeps the proportions, so the ratio of the widths serves for both axes.
        const double scale = fitted.size.width / design.width;
        // A frame without extent can give a scale of zero or NaN, which would collapse or spoil
        // the transform. This exit has to undo the saved state itself.
        if (!std::isfinite(scale) || !(scale > 0)) {
            context->restoreGState();
            return;
        }
        // Moved before scaling, so that the centring offset is measured in frame units and is not
        // shrunk too.
        context->translateCTM(fitted.origin.x, fitted.origin.y);
        context->scaleCTM(scale, scale);
    }
    icon.draw(icon.itemColor, icon.secondaryItemColor);
    context->restoreGState();
}
