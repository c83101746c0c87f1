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

    // ---- touch-bar icons (DLLooksmithTouchBar.cpp)
    // Each a frame variant (resizing, then its arguments) that fits its
    // design into the frame and a twin that draws at design size at the
    // origin. Plain icons are white; the item-coloured ones take the pair of
    // item colours; the create-tool icons show the dark toolbar's tool icons.
    // 20 × 20
    static void drawTouchBarNewCanvasWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarNewCanvas();
    static void drawTouchBarZoomInWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarZoomIn();
    static void drawTouchBarZoomOutWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarZoomOut();
    static void drawTouchBarPlusOperatorWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarPlusOperator();
    static void drawTouchBarMinusOperatorWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarMinusOperator();
    static void drawTouchBarMultiplyOperatorWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarMultiplyOperator();
    static void drawTouchBarDivideOperatorWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarDivideOperator();
    static void drawTouchBarGridWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarGrid();
    // Pixel samples of one curved edge, 4 × 4, 8 × 8 and 12 × 12 cells of
    // white, each at its own opacity; drawn only inside the density icons.
    static void drawTouchBarDensitySample1xWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarDensitySample1x();
    static void drawTouchBarDensitySample2xWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarDensitySample2x();
    static void drawTouchBarDensitySample3xWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarDensitySample3x();
    // 24 × 24: a silver tab cut to the sample's cells (a half disc for
    // unlimited density) under a black label.
    static void drawTouchBarDensity1xWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarDensity1x();
    static void drawTouchBarDensity2xWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarDensity2x();
    static void drawTouchBarDensity3xWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarDensity3x();
    static void drawTouchBarDensityInfiniteWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarDensityInfinite();
    // 40 × 20: "Edit" and a text cursor.
    static void drawTouchBarEditTextWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawTouchBarEditText();
    // 30 × 30, embedding the dark toolbar's tool icons.
    static void drawTouchBarCreateRectangleWithFrame(const platform::Rect& frame, qint64 resizing,
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarCreateRectangleWithItemColor(const platform::Color& itemColor,
        const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTouchBarCreateRectangleWithItemColor(
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarCreateOvalWithFrame(const platform::Rect& frame, qint64 resizing,
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarCreateOvalWithItemColor(const platform::Color& itemColor,
        const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTouchBarCreateOvalWithItemColor(
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarCreateTextWithFrame(const platform::Rect& frame, qint64 resizing,
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarCreateTextWithItemColor(const platform::Color& itemColor,
        const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTouchBarCreateTextWithItemColor(
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarCreatePolygonWithFrame(const platform::Rect& frame, qint64 resizing,
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarCreatePolygonWithItemColor(const platform::Color& itemColor,
        const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTouchBarCreatePolygonWithItemColor(
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarCreateStarWithFrame(const platform::Rect& frame, qint64 resizing,
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarCreateStarWithItemColor(const platform::Color& itemColor,
        const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTouchBarCreateStarWithItemColor(
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarCreateBezierWithFrame(const platform::Rect& frame, qint64 resizing,
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarCreateBezierWithItemColor(const platform::Color& itemColor,
        const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTouchBarCreateBezierWithItemColor(
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarCreateFrameWithFrame(const platform::Rect& frame, qint64 resizing,
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarCreateFrameWithItemColor(const platform::Color& itemColor,
        const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTouchBarCreateFrameWithItemColor(
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    // 20 × 20; group, ungroup and align 24 × 24; the pen 20 × 22.
    static void drawTouchBarCreateShapeWithFrame(const platform::Rect& frame, qint64 resizing,
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarCreateShapeWithItemColor(const platform::Color& itemColor,
        const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTouchBarCreateShapeWithItemColor(
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarGroupWithFrame(const platform::Rect& frame, qint64 resizing,
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarGroupWithItemColor(const platform::Color& itemColor,
        const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTouchBarGroupWithItemColor(
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarUngroupWithFrame(const platform::Rect& frame, qint64 resizing,
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarUngroupWithItemColor(const platform::Color& itemColor,
        const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTouchBarUngroupWithItemColor(
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarAlignWithFrame(const platform::Rect& frame, qint64 resizing,
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarAlignWithItemColor(const platform::Color& itemColor,
        const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTouchBarAlignWithItemColor(
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarEditBezierWithFrame(const platform::Rect& frame, qint64 resizing,
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTouchBarEditBezierWithItemColor(const platform::Color& itemColor,
        const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTouchBarEditBezierWithItemColor(
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTouchBarNewCanvas();
    static std::shared_ptr<platform::Image> imageOfTouchBarZoomIn();
    static std::shared_ptr<platform::Image> imageOfTouchBarZoomOut();
    static std::shared_ptr<platform::Image> imageOfTouchBarPlusOperator();
    static std::shared_ptr<platform::Image> imageOfTouchBarMinusOperator();
    static std::shared_ptr<platform::Image> imageOfTouchBarMultiplyOperator();
    static std::shared_ptr<platform::Image> imageOfTouchBarDivideOperator();
    static std::shared_ptr<platform::Image> imageOfTouchBarGrid();
    static std::shared_ptr<platform::Image> imageOfTouchBarDensity1x();
    static std::shared_ptr<platform::Image> imageOfTouchBarDensity2x();
    static std::shared_ptr<platform::Image> imageOfTouchBarDensity3x();
    static std::shared_ptr<platform::Image> imageOfTouchBarDensityInfinite();
    static std::shared_ptr<platform::Image> imageOfTouchBarEditText();
    // 22 × 22: a loupe over a square of the colour.
    static void drawTouchBarMagnifierIconWithFrame(const platform::Rect& frame, qint64 resizing,
                                                   const platform::Color& libraryColor);
    static void drawTouchBarMagnifierIconWithLibraryColor(const platform::Color& libraryColor);
    static std::shared_ptr<platform::Image> imageOfTouchBarMagnifierIconWithLibraryColor(
        const platform::Color& libraryColor);
    // 30 × 30: a ringed disc of the colour over black and white halves.
    static void drawTouchBarColorThumbnailWithFrame(const platform::Rect& frame, qint64 resizing,
                                                    const platform::Color& libraryColor);
    static void drawTouchBarColorThumbnailWithLibraryColor(const platform::Color& libraryColor);
    static std::shared_ptr<platform::Image> imageOfTouchBarColorThumbnailWithLibraryColor(
        const platform::Color& libraryColor);
    // 24 × 24: the gradient over a checkerboard.
    static void drawTouchBarGradientButtonIconWithFrame(const platform::Rect& frame, qint64 resizing,
                                                        const platform::Gradient& libraryGradient);
    static void drawTouchBarGradientButtonIconWithLibraryGradient(const platform::Gradient& libraryGradient);
    static std::shared_ptr<platform::Image> imageOfTouchBarGradientButtonIconWithLibraryGradient(
        const platform::Gradient& libraryGradient);
    // 30 × 30: a violet box, checked when pressed.
    static void drawTouchBarCheckboxWithFrame(const platform::Rect& frame, qint64 resizing, bool isPressed);
    static void drawTouchBarCheckboxWithIsPressed(bool isPressed);
    static std::shared_ptr<platform::Image> imageOfTouchBarCheckboxWithIsPressed(bool isPressed);
    // 30 × 20: an open eye, or a closed black one when pressed.
    static void drawTouchBarVisibilityWithFrame(const platform::Rect& frame, qint64 resizing, bool isPressed);
    static void drawTouchBarVisibilityWithIsPressed(bool isPressed);
    static std::shared_ptr<platform::Image> imageOfTouchBarVisibilityWithIsPressed(bool isPressed);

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

    // ---- command and tool glyphs; inspector and library pictures (DLLooksmithGlyphsAndPictures.cpp)
    // Fixed drawings at 32 × 32 (the panel toggles 25 × 20) in the grey,
    // blue and green glyph gradients with a hard drop edge and a light bevel.
    // Group, expand, the flips and share switch a line colour with
    // isHighlighted; the tools switch their body gradient with isPressed; the
    // other isHighlighted flags change nothing.
    static void drawIconGroupWithIsHighlighted(bool isHighlighted);
    static void drawIconUngroup();
    static void drawIconUnionWithIsHighlighted(bool isHighlighted);
    static void drawIconIntersectionWithIsHighlighted(bool isHighlighted);
    static void drawIconDifferenceWithIsHighlighted(bool isHighlighted);
    static void drawIconContract();
    static void drawIconExpandWithIsHighlighted(bool isHighlighted);
    static void drawIconFlipHorizontalWithIsHighlighted(bool isHighlighted);
    static void drawIconFlipVerticalWithIsHighlighted(bool isHighlighted);
    static void drawBottomViewWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor,
                                            bool isPressed);
    static void drawLeftViewWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor,
                                          bool isPressed);
    static void drawIconFlickstageWithIsPressed(bool isPressed);
    static void drawIconFeedbackWithIsPressed(bool isPressed);
    static void drawCreateCanvasWithIsPressed(bool isPressed);
    static void drawIconSymbolWithIsPressed(bool isPressed);
    static void drawIconStarWithIsPressed(bool isPressed);
    static void drawIconFrame();
    static void drawIconBackWithIsHighlighted(bool isHighlighted);
    static void drawIconFrontWithIsHighlighted(bool isHighlighted);
    static void drawIconTextWithIsPressed(bool isPressed);
    static void drawIconPolygonWithIsPressed(bool isPressed);
    static void drawIconRectangleWithIsPressed(bool isPressed);
    static void drawIconBezierWithIsPressed(bool isPressed);
    static void drawIconOvalWithIsPressed(bool isPressed);
    static void drawIconShapesWithIsPressed(bool isPressed);
    static void drawIconBooleanWithIsHighlighted(bool isHighlighted);
    static void drawIconBoolean2();
    static void drawIconRectangle2WithIsHighlighted(bool isHighlighted);
    static void drawIconVAlignWithIsHighlighted(bool isHighlighted);
    static void drawIconHAlignWithIsHighlighted(bool isHighlighted);
    static void drawIconShareWithIsHighlighted(bool isHighlighted);
    static void drawIconAlignWithIsHighlighted(bool isHighlighted);
    // Library item thumbnails, 14 × 14 design (DLLooksmithInspectorPictures.cpp).
    static void drawColorThumbnailWithFrame(const platform::Rect& frame, qint64 resizing,
                                            const platform::Color& libraryColor);
    static void drawColorThumbnailWithLibraryColor(const platform::Color& libraryColor);
    static void drawGradientThumbnailWithFrame(const platform::Rect& frame, qint64 resizing,
                                               const platform::Gradient& libraryGradient);
    static void drawGradientThumbnailWithLibraryGradient(const platform::Gradient& libraryGradient);
    static void drawShadowThumbnailWithFrame(const platform::Rect& frame, qint64 resizing,
                                             const platform::Gradient& libraryShadowGradient);
    static void drawShadowThumbnailWithLibraryShadowGradient(const platform::Gradient& libraryShadowGradient);
    // The image tiled from the origin at its own size; a null image or one
    // without a size draws nothing.
    static void drawImageThumbnailWithFrame(const platform::Rect& frame, qint64 resizing,
                                            const std::shared_ptr<platform::Image>& libraryImage);
    static void drawImageThumbnailWithLibraryImage(const std::shared_ptr<platform::Image>& libraryImage);
    // Library table rows: the title, a connection dot at the upper right and
    // the item's thumbnail at the upper left.
    static void drawColorTableItemWithFrame(const platform::Rect& frame, const platform::Color& libraryColor,
                                            const QString& title);
    static void drawGradientTableItemWithFrame(const platform::Rect& frame, const platform::Gradient& libraryGradient,
                                               const QString& title);
    static void drawShadowTableItemWithFrame(const platform::Rect& frame,
                                             const platform::Gradient& libraryShadowGradient, const QString& title);
    static void drawImageTableItemWithFrame(const platform::Rect& frame,
                                            const std::shared_ptr<platform::Image>& libraryImage,
                                            const QString& title);
    static void drawVariableTableItemWithFrame(const platform::Rect& frame, const QString& title);
    // Pictures of the library's sections and of the whole library, composed
    // of the faces and control faces.
    static void drawColorsLibraryWithFrame(const platform::Rect& frame, const platform::Color& libraryColor);
    static void drawGradientsLibraryWithFrame(const platform::Rect& frame, const platform::Gradient& libraryGradient);
    static void drawShadowsLibraryWithFrame(const platform::Rect& frame,
                                            const platform::Gradient& libraryShadowGradient);
    static void drawImagesLibraryWithFrame(const platform::Rect& frame,
                                           const std::shared_ptr<platform::Image>& libraryImage);
    static void drawVariablesLibraryWithFrame(const platform::Rect& frame);
    static void drawLibraryWithFrame(const platform::Rect& frame, const platform::Color& libraryColor,
                                     const platform::Gradient& libraryGradient,
                                     const platform::Gradient& libraryShadowGradient,
                                     const std::shared_ptr<platform::Image>& libraryImage);
    // Pictures of the inspector's sections (260 wide) and of the whole
    // inspector, 260 × 669.
    static void drawIdentityInspectorWithFrame(const platform::Rect& frame);
    static void drawPositionInspectorWithFrame(const platform::Rect& frame);
    static void drawTransformsInspectorWithFrame(const platform::Rect& frame);
    static void drawFillInspectorWithFrame(const platform::Rect& frame);
    static void drawStrokeInspectorWithFrame(const platform::Rect& frame);
    static void drawShadowInspectorWithFrame(const platform::Rect& frame);
    static void drawInspectorWithFrame(const platform::Rect& frame);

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
    // Frame-only drawings: each lays its parts out from the caller's frame
    // (y up, the top is the frame's maximum y) with fixed insets and whole-
    // point roundings, and scales nothing. A null or empty title draws every
    // part but the text.
    static void drawInspectorHeaderWithFrame(const platform::Rect& frame, const QString& title, bool isHighlighted);
    static void drawInspectorCollapseHeaderWithFrame(const platform::Rect& frame, const QString& title,
                                                     bool isHighlighted, bool isPressed);
    static void drawInspectorHeaderLabelWithFrame(const platform::Rect& frame, const QString& title);
    static void drawInspectorBoxWithFrame(const platform::Rect& frame);
    static void drawGeneralHeaderWithFrame(const platform::Rect& frame, const platform::Color& headerFillColor,
                                           const QString& title);
    static void drawPlainHeaderWithFrame(const platform::Rect& frame, const QString& title, bool topLine,
                                         bool bottomLine);
    static void drawStripeBarWithFrame(const platform::Rect& frame, const QString& title);
    static void drawTabBarBackgroundWithFrame(const platform::Rect& frame);
    static void drawTabWithFrame(const platform::Rect& frame, const QString& title, bool isHighlighted,
                                 bool isHovered);
    static void drawTabCloseSymbolWithFrame(const platform::Rect& frame, bool isHovered, bool isPressed);
    // The outer edge of the round highlight the close symbol in `frame`
    // draws while the pointer is on it (its ring with the ring's line).
    static platform::Rect tabCloseHighlightRectForFrame(const platform::Rect& frame);
    static void drawMoreTabWithFrame(const platform::Rect& frame, bool isHovered);
    static void drawAddTabWithFrame(const platform::Rect& frame, bool isHovered);
    static void drawBrowserRowSelectionWithFrame(const platform::Rect& frame);
    static void drawBrowserGroupRowWithFrame(const platform::Rect& frame);
    static void drawDialogContrastBoxWithFrame(const platform::Rect& frame);
    static void drawUpperToolbarWithFrame(const platform::Rect& frame);
    static void drawFullScreenIconWithFrame(const platform::Rect& frame, bool isHighlighted, bool isHovered);

    // ---- inspector control faces and buttons; editor markers and control pictures (DLLooksmithControlFaces.cpp)
    // Frame-only faces of the light controls: a body in the inspector button
    // gradient stroked with the border colour, signs in the button symbol
    // colour, and the dark overlay when pressed. Knob, circular slider and
    // stepper keep their size whatever the frame (lower left; the stepper at
    // the upper left).
    static void drawSliderTrackWithFrame(const platform::Rect& frame);
    static void drawSliderKnobWithFrame(const platform::Rect& frame, bool isHighlighted);
    static void drawStepperWithFrame(const platform::Rect& frame, bool isTopHighlighted, bool isBottomHighlighted);
    // Labels top-aligned in 15-point rows, unclipped; a null label draws nothing.
    static void drawTextfieldWithFrame(const platform::Rect& frame, const QString& label, const QString& rightLabel);
    // The knob starts below the centre; positive angles (degrees) turn it clockwise.
    static void drawCircularSliderWithFrame(const platform::Rect& frame, bool isHighlighted, double angle);
    static void drawPopUpButtonWithFrame(const platform::Rect& frame, bool isHighlighted);
    static void drawDropDownButtonWithFrame(const platform::Rect& frame, bool isHighlighted);
    static void drawPlainPopUpButtonWithFrame(const platform::Rect& frame, bool isHighlighted, bool isHovered);
    static void drawToolbarPopUpButtonWithFrame(const platform::Rect& frame);
    // isHighlighted: the mouse is down; isPressed: ticked.
    static void drawCheckboxWithFrame(const platform::Rect& frame, bool isHighlighted, bool isPressed);
    static void drawRoundPlusButtonWithFrame(const platform::Rect& frame, bool isHighlighted);
    static void drawRoundMinusButtonWithFrame(const platform::Rect& frame, bool isHighlighted);
    static void drawLibraryItemWellWithFrame(const platform::Rect& frame, bool isHighlighted);
    static void drawConnectionButtonWithFrame(const platform::Rect& frame, bool isHighlighted);
    static void drawConnectionCloseSymbolWithFrame(const platform::Rect& frame, bool isHighlighted, bool isValid);
    static void drawConnectionDotWithFrame(const platform::Rect& frame, bool isHovered, bool isPressed,
                                           bool isConnected);
    static void drawExportButtonWithFrame(const platform::Rect& frame, const QString& title, bool isHighlighted);
    // The green push button, 115 × 25 design; `bounds` (design coordinates)
    // places and sizes it, its title's size half the bounds' height.
    static void drawSystemColoredButtonWithFrame(const platform::Rect& frame, qint64 resizing, const QString& title,
                                                 bool isHighlighted, const platform::Rect& bounds);
    static void drawSystemColoredButtonWithTitle(const QString& title, bool isHighlighted,
                                                 const platform::Rect& bounds);
    // Editor markers: only the frame's left and top are read.
    static void drawLinearityStopWithFrame(const platform::Rect& frame, const platform::Color& stopColor,
                                           bool isHighlighted);
    static void drawCenterCrosssWithFrame(const platform::Rect& frame, const platform::Color& crossColor,
                                          bool isHighlighted);
    // The prohibition sign, 40 × 25; a cursor with hot spot (20, 12).
    static void drawIconNoSymbol();
    // Export-sheet toolbar icons, 32 × 32: style classes and images.
    static void drawLooksmith();
    static void drawImages();
    // Pictures of phone controls, 23 × 15.
    static void drawIconUIToolbar();
    static void drawIconUISearchBar();
    static void drawIconUINavigationBar();
    static void drawIconUISwitch();
    static void drawIconUITextField();
    static void drawIconUIBarButtonItem();
    static void drawIconUIProgressView();
    static void drawIconUIButton();
    static void drawIconUISlider();
    static void drawIconUISegmentedControl();
    static void drawIconUITabBar();
    static void drawIconUIStepper();
    static void drawIconUIBarButtonItemBack();
    static std::shared_ptr<platform::Image> imageOfIconNoSymbol();
    static std::shared_ptr<platform::Image> imageOfLooksmith();
    static std::shared_ptr<platform::Image> imageOfImages();
    static std::shared_ptr<platform::Image> imageOfIconUIToolbar();
    static std::shared_ptr<platform::Image> imageOfIconUISearchBar();
    static std::shared_ptr<platform::Image> imageOfIconUINavigationBar();
    static std::shared_ptr<platform::Image> imageOfIconUISwitch();
    static std::shared_ptr<platform::Image> imageOfIconUITextField();
    static std::shared_ptr<platform::Image> imageOfIconUIBarButtonItem();
    static std::shared_ptr<platform::Image> imageOfIconUIProgressView();
    static std::shared_ptr<platform::Image> imageOfIconUIButton();
    static std::shared_ptr<platform::Image> imageOfIconUISlider();
    static std::shared_ptr<platform::Image> imageOfIconUISegmentedControl();
    static std::shared_ptr<platform::Image> imageOfIconUITabBar();
    static std::shared_ptr<platform::Image> imageOfIconUIStepper();
    static std::shared_ptr<platform::Image> imageOfIconUIBarButtonItemBack();

    // ---- dark-appearance toolbar icons and the tool table (DLLooksmithToolbarDark.cpp)
    // Fixed drawings and frame variants tinted by an item colour and a
    // secondary item colour that the caller hands in. The seven frame
    // variants fit their design (32 × 32, the Bezier pen 37 × 32) into the
    // frame and scale their shadows with it; their twins draw at design size
    // at the origin. The other icons paint at fixed coordinates from the
    // origin, the pull-down ones past x 32 to carry their menu marker.
    static void drawTbRectangleWithFrame(const platform::Rect& frame, qint64 resizing,
                                         const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbRectangleWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbOvalWithFrame(const platform::Rect& frame, qint64 resizing, const platform::Color& itemColor,
                                    const platform::Color& secondaryItemColor);
    static void drawTbOvalWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbPolygonWithFrame(const platform::Rect& frame, qint64 resizing, const platform::Color& itemColor,
                                       const platform::Color& secondaryItemColor);
    static void drawTbPolygonWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbStarWithFrame(const platform::Rect& frame, qint64 resizing, const platform::Color& itemColor,
                                    const platform::Color& secondaryItemColor);
    static void drawTbStarWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbTextWithFrame(const platform::Rect& frame, qint64 resizing, const platform::Color& itemColor,
                                    const platform::Color& secondaryItemColor);
    static void drawTbTextWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbBezierWithFrame(const platform::Rect& frame, qint64 resizing, const platform::Color& itemColor,
                                      const platform::Color& secondaryItemColor);
    static void drawTbBezierWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbFrameWithFrame(const platform::Rect& frame, qint64 resizing, const platform::Color& itemColor,
                                     const platform::Color& secondaryItemColor);
    static void drawTbFrameWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbSymbolWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbShapesWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbCreateCanvasWithItemColor(const platform::Color& itemColor,
                                                const platform::Color& secondaryItemColor);
    static void drawTbExportNewWithItemColor(const platform::Color& itemColor);
    static void drawTbFlickstageWithItemColor(const platform::Color& itemColor,
                                              const platform::Color& secondaryItemColor);
    static void drawTbFeedbackWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbLeftViewWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbBottomViewWithItemColor(const platform::Color& itemColor,
                                              const platform::Color& secondaryItemColor);
    static void drawTbShareWithItemColor(const platform::Color& itemColor);
    // Editing commands (DLLooksmithToolbarDarkCommands.cpp).
    static void drawTbFrontWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbBackWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbGroupWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbUngroupWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbVerticalFlipWithItemColor(const platform::Color& itemColor,
                                                const platform::Color& secondaryItemColor);
    static void drawTbHorizontalFlipWithItemColor(const platform::Color& itemColor,
                                                  const platform::Color& secondaryItemColor);
    static void drawTbCombineWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbUnionWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbDifferenceWithItemColor(const platform::Color& itemColor,
                                              const platform::Color& secondaryItemColor);
    static void drawTbIntersectionWithItemColor(const platform::Color& itemColor,
                                                const platform::Color& secondaryItemColor);
    static void drawTbAlignWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbExpandWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawTbContractWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    // Images of the frame-less icons at their design size, new on each call.
    static std::shared_ptr<platform::Image> imageOfTbRectangleWithItemColor(const platform::Color& itemColor,
                                                                            const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTbOvalWithItemColor(const platform::Color& itemColor,
                                                                       const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTbPolygonWithItemColor(const platform::Color& itemColor,
                                                                          const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTbStarWithItemColor(const platform::Color& itemColor,
                                                                       const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTbTextWithItemColor(const platform::Color& itemColor,
                                                                       const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTbBezierWithItemColor(const platform::Color& itemColor,
                                                                         const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTbVerticalFlipWithItemColor(
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfTbHorizontalFlipWithItemColor(
        const platform::Color& itemColor, const platform::Color& secondaryItemColor);

    // The toolbar's tool table (DLLooksmithToolbarTools.cpp): the one
    // place that says which icon and which palette colours a toolbar button
    // shows; the button cells read it rather than keep their own copy.
    using ToolbarIconDrawing = void (*)(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    using PaletteColorAccessor = const platform::Color& (*)();
    struct ToolbarTool {
        const char* tool;     // the toolbar button's tool name, "rect"
        const char* selector; // the icon's drawing, as the drawing table names it
        ToolbarIconDrawing draw;
        platform::Size designSize; // what the icon paints into, from the origin
        PaletteColorAccessor itemColor;
        PaletteColorAccessor secondaryItemColor; // null: the icon takes one colour
        PaletteColorAccessor itemColorWhileOff;  // null: the state changes nothing
        // The same button's icon and colours on the light toolbar.
        const char* lightSelector;
        ToolbarIconDrawing lightDraw;
        PaletteColorAccessor lightItemColor;
        PaletteColorAccessor lightSecondaryItemColor; // null: the icon takes one colour
    };
    static const std::vector<ToolbarTool>& toolbarToolTable();
    // An icon ready to draw with its two colours (the secondary one unused
    // by one-colour icons).
    struct ToolbarIcon {
        const char* selector = nullptr;
        ToolbarIconDrawing draw = nullptr;
        platform::Size designSize;
        platform::Color itemColor;
        platform::Color secondaryItemColor;
        explicit operator bool() const { return draw != nullptr; }
    };
    // The first row named `tool`, coloured for the button's state; empty for
    // a name outside the table.
    static ToolbarIcon toolbarIconForTool(const QString& tool, bool isOn);
    // The flip-direction button: horizontal for "horizontal", vertical for
    // anything else, in the blue item colours.
    static ToolbarIcon toolbarFlipIcon(const QString& orientation);
    // The panel toggles: "left" and "bottom", blue while on and silver
    // while off; empty for any other side.
    static ToolbarIcon toolbarSplitToggleIcon(const QString& side, bool isOn);
    // Draws the icon for a button cell whose frame is in flipped (y down)
    // coordinates: y up from the frame's lower-left corner, at design size
    // when the frame holds it, otherwise shrunk to fit and centred.
    static void drawToolbarIconInFlippedFrame(const ToolbarIcon& icon, const platform::Rect& frame);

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

    // ---- light-appearance toolbar, menu and alignment icons (DLLooksmithToolbarLight.cpp)
    // Fixed drawings at design size from the origin, tinted by the caller's
    // item colours: coloured parts rimmed by the item colour shadowed by 0.5,
    // silver parts by a grey line, menu markers dark grey. 32 × 32, the
    // Bezier pen 37 × 32; the pull-down ones reach past x 32 to their marker.
    // Commands and buttons in DLLooksmithToolbarLightCommands.cpp.
    static void drawMRectWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMOvalWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMTextWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMBezierWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMPolygonWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMStarWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMUnionWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMIntersectionWithItemColor(const platform::Color& itemColor,
                                               const platform::Color& secondaryItemColor);
    static void drawMDifferenceWithItemColor(const platform::Color& itemColor,
                                             const platform::Color& secondaryItemColor);
    static void drawMCreateCanvasWithItemColor(const platform::Color& itemColor,
                                               const platform::Color& secondaryItemColor);
    static void drawMFrameWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMFrontWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMBackWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMSymbolWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMGroupWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMUngroupWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMCombineWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMFlickstageWithItemColor(const platform::Color& itemColor,
                                             const platform::Color& secondaryItemColor);
    static void drawMFeedbackWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMHorizontalFlipWithItemColor(const platform::Color& itemColor,
                                                 const platform::Color& secondaryItemColor);
    static void drawMVerticalFlipWithItemColor(const platform::Color& itemColor,
                                               const platform::Color& secondaryItemColor);
    static void drawMAlignWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMLeftViewWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMBottomViewWithItemColor(const platform::Color& itemColor,
                                             const platform::Color& secondaryItemColor);
    static void drawMShapesWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMContractWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMExpandWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static void drawMExportNewWithItemColor(const platform::Color& itemColor);
    // Alignment and distribution, 32 × 32 (DLLooksmithToolbarLightAlign.cpp): a
    // red guide, bars or squares in the item gradient and, with `hasCanvas`,
    // the grey outline of the canvas they align to.
    static void drawMAlignVTopWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor,
                                            bool hasCanvas);
    static void drawMAlignVCenterWithItemColor(const platform::Color& itemColor,
                                               const platform::Color& secondaryItemColor, bool hasCanvas);
    static void drawMAlignVBottomWithItemColor(const platform::Color& itemColor,
                                               const platform::Color& secondaryItemColor, bool hasCanvas);
    static void drawMAlignHLeftWithItemColor(const platform::Color& itemColor,
                                             const platform::Color& secondaryItemColor, bool hasCanvas);
    static void drawMAlignHCenterWithItemColor(const platform::Color& itemColor,
                                               const platform::Color& secondaryItemColor, bool hasCanvas);
    static void drawMAlignHRightWithItemColor(const platform::Color& itemColor,
                                              const platform::Color& secondaryItemColor, bool hasCanvas);
    static void drawMAlignHDistributeWithItemColor(const platform::Color& itemColor,
                                                   const platform::Color& secondaryItemColor);
    static void drawMAlignVDistributeWithItemColor(const platform::Color& itemColor,
                                                   const platform::Color& secondaryItemColor);
    // Images at the design size, new on each call: the shape, boolean and flip
    // icons for the shapes and combine menus, and the alignment icons.
    static std::shared_ptr<platform::Image> imageOfMRectWithItemColor(const platform::Color& itemColor,
                                                                      const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfMOvalWithItemColor(const platform::Color& itemColor,
                                                                      const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfMTextWithItemColor(const platform::Color& itemColor,
                                                                      const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfMPolygonWithItemColor(const platform::Color& itemColor,
                                                                         const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfMStarWithItemColor(const platform::Color& itemColor,
                                                                      const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfMBezierWithItemColor(const platform::Color& itemColor,
                                                                        const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfMUnionWithItemColor(const platform::Color& itemColor,
                                                                       const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image>
    imageOfMIntersectionWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfMDifferenceWithItemColor(const platform::Color& itemColor,
                                                                            const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image>
    imageOfMVerticalFlipWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image>
    imageOfMHorizontalFlipWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image>
    imageOfMAlignHDistributeWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image>
    imageOfMAlignVDistributeWithItemColor(const platform::Color& itemColor, const platform::Color& secondaryItemColor);
    static std::shared_ptr<platform::Image> imageOfMAlignVTopWithItemColor(const platform::Color& itemColor,
                                                                           const platform::Color& secondaryItemColor,
                                                                           bool hasCanvas);
    static std::shared_ptr<platform::Image> imageOfMAlignVCenterWithItemColor(const platform::Color& itemColor,
                                                                              const platform::Color& secondaryItemColor,
                                                                              bool hasCanvas);
    static std::shared_ptr<platform::Image> imageOfMAlignVBottomWithItemColor(const platform::Color& itemColor,
                                                                              const platform::Color& secondaryItemColor,
                                                                              bool hasCanvas);
    static std::shared_ptr<platform::Image> imageOfMAlignHLeftWithItemColor(const platform::Color& itemColor,
                                                                            const platform::Color& secondaryItemColor,
                                                                            bool hasCanvas);
    static std::shared_ptr<platform::Image> imageOfMAlignHCenterWithItemColor(const platform::Color& itemColor,
                                                                              const platform::Color& secondaryItemColor,
                                                                              bool hasCanvas);
    static std::shared_ptr<platform::Image> imageOfMAlignHRightWithItemColor(const platform::Color& itemColor,
                                                                             const platform::Color& secondaryItemColor,
                                                                             bool hasCanvas);
    // The light toolbar's icons from the tool table and the same rules as
    // the dark ones (DLLooksmithToolbarTools.cpp): by tool name ("canvas" is
    // the new-canvas icon; the state changes no colour), the flip button by
    // orientation, the panel toggles by side, blue while on, silver while off.
    static ToolbarIcon lightToolbarIconForTool(const QString& tool);
    static ToolbarIcon lightToolbarFlipIcon(const QString& orientation);
    static ToolbarIcon lightToolbarSplitToggleIcon(const QString& side, bool isOn);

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

    // ---- application icon (DLLooksmithDevices.cpp)
    // The application icon, 1024 × 1024 design: an easel on a soft floor
    // shadow holding a blue canvas with the numeral 3 and signatures on it;
    // isBlank leaves the numeral out, isBeta adds a corner ribbon.
    static void drawDrawlumeIconUniversalWithFrame(const platform::Rect& frame, qint64 resizing, bool isBeta,
                                                   bool isBlank);
    // The numeral 3 as a construction drawing, 1024 × 1024.
    static void drawThreeWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawThree();
    // Handwritten signatures in thin white strokes, 185 × 88.
    static void drawSignaturesWithFrame(const platform::Rect& frame, qint64 resizing);
    static void drawSignatures();
    // The older icon: a blue page with a folded corner, white line art and
    // an "OK" button, at fixed coordinates within (145, 39)…(879, 989).
    static void drawIcon();
};
