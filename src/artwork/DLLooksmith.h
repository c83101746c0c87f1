#pragma once
// The application's interface artwork, drawn in code: palette colours and
// the drawings of glyphs and icons. Class methods only. A draw method paints
// into the current Context (platform::Context::current()) at its design size
// with the origin at the lower left and y up, and leaves the context's state
// as it found it. An image getter wraps a drawing into an image with 1× and
// 2× representations, made on the first request and kept for the process.

#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QString>

#include <functional>
#include <memory>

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
    // Marks invalid values, conflicts and errors.
    static const platform::Color& invalidColor();
    // Connections between graphics and variables, and variable handles.
    static const platform::Color& connectionColor();
    // Text of table and outline rows; also the ink of the mini thumbnails.
    static const platform::Color& tableTextColor();
    // Separator lines and split-view dividers: grey 0.675.
    static const platform::Color& separatorColor();
    // The interface background, drawn at angle -90 (top to bottom).
    static const platform::Gradient& backgroundGradient();

    // ---- marks
    // The scissors mark (16 × 16 design) centred at the point, turned by
    // `angle` degrees counter-clockwise.
    static void drawIconScissorsWithCenter(const platform::Point& center, double angle);

    // A drawing made into an image of `size` points with 1× and 2× bitmaps:
    // `draw` paints into the current Context, in points, y up.
    static std::shared_ptr<platform::Image> imageDrawnBy(platform::Size size, const std::function<void()>& draw);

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

    // ---- point-command menu icons, 16 × 16, in the table text colour
    // (DLLooksmithBezierIcons.cpp)
    static void drawBezierIconSharpPoint();
    static void drawBezierIconRoundPoint();
    static void drawBezierIconRemovePoint();
    static void drawBezierIconDuplicatePoint();
    static void drawBezierIconMergePoints();
    static void drawBezierIconRemoveSegment();
    static void drawBezierIconSplitSegment();
    static std::shared_ptr<platform::Image> imageOfBezierIconSharpPoint();
    static std::shared_ptr<platform::Image> imageOfBezierIconRoundPoint();
    static std::shared_ptr<platform::Image> imageOfBezierIconRemovePoint();
    static std::shared_ptr<platform::Image> imageOfBezierIconDuplicatePoint();
    static std::shared_ptr<platform::Image> imageOfBezierIconMergePoints();
    static std::shared_ptr<platform::Image> imageOfBezierIconRemoveSegment();
    static std::shared_ptr<platform::Image> imageOfBezierIconSplitSegment();

    // The argument-less image whose getter has this name ("imageOfIconArrangeInRow"),
    // or none: how menu items and toolbars name their icons for the UI.
    static std::shared_ptr<platform::Image> imageNamed(const QString& getterName);
};
