#pragma once
// The application's interface artwork, drawn in code: palette colours and
// the drawings of glyphs and icons. Class methods only. A draw method paints
// into the current Context (platform::Context::current()) at its design size
// with the origin at the lower left and y up, and leaves the context's state
// as it found it. An image getter (imageOf + the drawing's name) wraps a
// drawing into an image that draws it at each scale it is shown at: a getter
// without arguments makes its image on the first request and returns that
// same object for the process; one with arguments makes a new image on every
// call, whose handler holds the arguments.

#include "artwork/DLLooksmithPalette.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QString>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace platform {
class Gradient;
class Image;
} // namespace platform

// How a drawing's design rectangle fits a caller's frame: 0 aspect fit,
// 1 aspect fill, 2 stretch, 3 centre; any other value stretches.
enum class DLResizingBehavior : qint64 { AspectFit = 0, AspectFill = 1, Stretch = 2, Center = 3 };

// The design rectangle `rect` scaled by the behaviour and centred in
// `target`. Returned unchanged when it equals the target or the target is the
// zero rectangle. Pure.
platform::Rect DLResizingRect(qint64 resizing, const platform::Rect& rect, const platform::Rect& target);

class DLLooksmith {
public:
    DLLooksmith() = delete;

    // ---- palette
    // One accessor per item, each returning the process's one kept object
    // (DLLooksmithPalette), safe to read from any thread. Colours are sRGB
    // with alpha 1 unless their maker says otherwise.
#define DL_LOOKSMITH_DECLARE_COLOR(name) static const platform::Color& name();
#define DL_LOOKSMITH_DECLARE_GRADIENT(name) static const platform::Gradient& name();
#define DL_LOOKSMITH_DECLARE_SHADOW(name) static const platform::Shadow& name();
    DL_LOOKSMITH_COLORS(DL_LOOKSMITH_DECLARE_COLOR)
    DL_LOOKSMITH_GRADIENTS(DL_LOOKSMITH_DECLARE_GRADIENT)
    DL_LOOKSMITH_SHADOWS(DL_LOOKSMITH_DECLARE_SHADOW)
#undef DL_LOOKSMITH_DECLARE_COLOR
#undef DL_LOOKSMITH_DECLARE_GRADIENT
#undef DL_LOOKSMITH_DECLARE_SHADOW
    // Text of table and outline rows, and the ink of the mini thumbnails:
    // the staticTextColor object itself.
    static const platform::Color& tableTextColor();

    // ---- marks
    // The scissors mark of cap-inset lines, filled black, about 11.7 × 6.9
    // around `center` (x −6.31…5.35, y −3.47…3.44): finger rings on the −x
    // side, blades meeting near the centre and pointing along +x at angle 0.
    // A positive `angle` (degrees) turns it clockwise in a y-up context, so
    // 270 points the blades along +y.
    static void drawIconScissorsWithCenter(const platform::Point& center, double angle);

    // A drawing made into an image of `size` points with 1× and 2× bitmaps
    // now: `draw` paints into the current Context, in points, y up. For
    // pictures of a moment (thumbnails) and drawings that must not outlive
    // what they capture; getters use imageWithDrawing.
    static std::shared_ptr<platform::Image> imageDrawnBy(platform::Size size, const std::function<void()>& draw);
    // The image of an image getter: `size` points, drawn by `draw` (in
    // points, y up, at the image's origin) the first time it is shown at
    // each scale; the destination rectangle plays no part. `draw` keeps
    // whatever it captures for the image's life. None for a size that is
    // not positive and finite.
    static std::shared_ptr<platform::Image> imageWithDrawing(platform::Size size, std::function<void()> draw);

    // ---- canvas-arrangement glyphs, 15 × 15, in arrangement blue
    static void drawIconArrangeInColumn();
    static void drawIconArrangeInRow();
    static void drawIconArrangeInGrid();
    static std::shared_ptr<platform::Image> imageOfIconArrangeInColumn();
    static std::shared_ptr<platform::Image> imageOfIconArrangeInRow();
    static std::shared_ptr<platform::Image> imageOfIconArrangeInGrid();

    // ---- touch-bar new document, 20 × 20, white
    static void drawTouchBarNewDocumentWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarNewDocument();
    static std::shared_ptr<platform::Image> imageOfTouchBarNewDocument();

    // ---- point-command icons, 23 × 15, in point blue (DLLooksmithBezierIcons.cpp)
    // The path context menu and the canvas touch bar; extending the path
    // is shown on the touch bar only.
    static void drawBezierIconSharpPoint();
    static void drawBezierIconRoundPoint();
    static void drawBezierIconRemovePoint();
    static void drawBezierIconDuplicatePoint();
    static void drawBezierIconMergePoints();
    static void drawBezierIconRemoveSegment();
    static void drawBezierIconSplitSegment();
    static void drawBezierIconExtendPath();
    static std::shared_ptr<platform::Image> imageOfBezierIconSharpPoint();
    static std::shared_ptr<platform::Image> imageOfBezierIconRoundPoint();
    static std::shared_ptr<platform::Image> imageOfBezierIconRemovePoint();
    static std::shared_ptr<platform::Image> imageOfBezierIconDuplicatePoint();
    static std::shared_ptr<platform::Image> imageOfBezierIconMergePoints();
    static std::shared_ptr<platform::Image> imageOfBezierIconRemoveSegment();
    static std::shared_ptr<platform::Image> imageOfBezierIconSplitSegment();
    static std::shared_ptr<platform::Image> imageOfBezierIconExtendPath();

    // ---- tool cursor pictures (DLLooksmithCursorPictures.cpp)
    // Fixed drawings for the cursor images of the canvas tools: 32 × 32
    // (the canvas picture 34 × 32), a white shape under the cursor icon
    // shadow holding a smaller one in the cursor gradient, and the plus sign
    // in the top-left 13 × 13 corner, centred on (6.5, 25.5), where the
    // cursors' hot spot is.
    static void drawCursorRectangle();
    static void drawCursorOval();
    static void drawCursorType();
    static void drawCursorPolygon();
    static void drawCursorStar();
    static void drawCursorFrame();
    static void drawCursorCanvas();
    // The plus sign, 13 × 13 design: a shadowed white plus (arms 3 wide,
    // from 2 to 11) under a black one (1 wide, from 3 to 10).
    static void drawPlusSignWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawPlusSign();

    // ---- faces of bars, headers, tabs and the full-screen button (DLLooksmithFaces.cpp)

    // ---- inspector control faces and buttons; editor markers and control pictures (DLLooksmithControlFaces.cpp)

    // ---- dark-appearance toolbar icons and the tool table (DLLooksmithToolbarDark.cpp)

    // ---- small glyphs (DLLooksmithGlyphs.cpp)
    // Fixed drawings at their design size, y up from the origin; each has a
    // kept image getter except the lock, whose image is made per call.
    // Text alignment, 19 × 19 in buttonSymbolColor: five lines flush left,
    // centred or flush right; a line at the top, middle or bottom with
    // arrows pointing at it.
    static void drawTextAlignLeft();
    static void drawTextAlignCenter();
    static void drawTextAlignRight();
    static void drawTextAlignTop();
    static void drawTextAlignVerticalCenter();
    static void drawTextAlignBottom();
    // Cap-inset modes, 19 × 19: a rounded frame with no, vertical,
    // horizontal or both pairs of cut lines (red dashes under a light red
    // tint, so the gaps show the tint).
    static void drawIconScissorsNone();
    static void drawIconScissorsVertical();
    static void drawIconScissorsHorizontal();
    static void drawIconScissorsVerticalAndHorizontal();
    // The style-class box: an open cardboard box lit inside by gradients,
    // 32 × 32 with its shadow and darkened opening, and 25 × 25 without.
    static void drawIconExportLooksmith();
    static void drawIconLooksmithMini();
    // A style class among library items, 16 × 16: a white square holding
    // two circles and two squares in grey.
    static void drawIconOutlineLooksmith();
    // The warning sign, 40 × 40: U+26A0 in the colour emoji font, size 38.
    static void drawWarningIcon();
    // A small padlock, 16 × 16: closed in the selection blues, or opened
    // (shackle 4 points to the left) in the stripe colours.
    static void drawLockSmallWithLocked(bool locked);
    static std::shared_ptr<platform::Image> imageOfTextAlignLeft();
    static std::shared_ptr<platform::Image> imageOfTextAlignCenter();
    static std::shared_ptr<platform::Image> imageOfTextAlignRight();
    static std::shared_ptr<platform::Image> imageOfTextAlignTop();
    static std::shared_ptr<platform::Image> imageOfTextAlignVerticalCenter();
    static std::shared_ptr<platform::Image> imageOfTextAlignBottom();
    static std::shared_ptr<platform::Image> imageOfIconScissorsNone();
    static std::shared_ptr<platform::Image> imageOfIconScissorsVertical();
    static std::shared_ptr<platform::Image> imageOfIconScissorsHorizontal();
    static std::shared_ptr<platform::Image> imageOfIconScissorsVerticalAndHorizontal();
    static std::shared_ptr<platform::Image> imageOfIconExportLooksmith();
    static std::shared_ptr<platform::Image> imageOfIconLooksmithMini();
    static std::shared_ptr<platform::Image> imageOfIconOutlineLooksmith();
    static std::shared_ptr<platform::Image> imageOfWarningIcon();
    static std::shared_ptr<platform::Image> imageOfLockSmallWithLocked(bool locked);

    // ---- the drawing table
    // Every drawing, as its selector is written ("drawTouchBarNewDocumentWithFrame:resizing:"),
    // with its design size in points, the arguments it is shown with and a
    // call that draws it so into the current Context at the origin. Each new
    // drawing joins it; the contact sheet, the state-balance test and the
    // chrome's icon names read it.
    struct DrawingEntry {
        const char* selector;
        platform::Size size;
        const char* arguments;
        void (*draw)();
        // Whether "imageOf" + the drawing's name is an image getter; the
        // cursor pictures are drawn into cursors only.
        bool hasImageGetter = true;
    };
    static const std::vector<DrawingEntry>& drawingTable();

    // ---- getters by name
    // A per-call getter as menus and toolbars name it: the getter's name with
    // its arguments in parentheses, separated by commas, each a palette
    // accessor for a colour or gradient, YES or NO for a flag, or a number:
    // "imageOfMAlignVTopWithItemColor(blueItem,secondaryBlueItem,YES)".
    // Each drawing with arguments adds its row to perCallGetterTable().
    using GetterArgument = std::variant<platform::Color, const platform::Gradient*, bool, double>;
    struct PerCallGetter {
        const char* name;
        // One letter per argument, in order: c colour, g gradient, b flag, n number.
        const char* argumentKinds;
        std::shared_ptr<platform::Image> (*make)(const std::vector<GetterArgument>& arguments);
    };
    static const std::vector<PerCallGetter>& perCallGetterTable();

    // The image whose getter has this name: an argument-less getter's kept
    // image ("imageOfIconArrangeInRow"), or a new image of a per-call getter
    // in the name form above. None for an unknown getter, a wrong number of
    // arguments or an argument that does not read as its kind.
    static std::shared_ptr<platform::Image> imageNamed(const QString& getterName);
    // The name form resolved against `table` alone.
    static std::shared_ptr<platform::Image> perCallImageNamed(const QString& name,
                                                              const std::vector<PerCallGetter>& table);
};
