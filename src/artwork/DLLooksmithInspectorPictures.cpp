// Pictures of the inspector panel and of the library sidebar, composed of
// the faces and control faces, and the library item thumbnails and table
// rows they are built from. Each placed drawing runs in its own saved state,
// clipped to its rectangle, so no clip or transform reaches the next.

#include "artwork/DLLooksmithInspectorPictures.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLLooksmithControlDrawing.h"
#include "artwork/DLLooksmithParts.h"
#include "artwork/DLLooksmithToolbarFinishes.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Gradient.h"

#include <cmath>
#include <utility>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Gradient;
using platform::Point;
using platform::Rect;

namespace {

// Held once per thread, so a witness hears just the pictures drawn on the thread that set it. It
// starts empty, and then the text passes straight through.
thread_local std::function<void(const QString&)> tPictureTextWitness;

// The text as handed on, told to the witness first.
QString pictureText(const QString& text)
{
    // Calling an empty std::function throws std::bad_function_call, so drawing without a witness
    // depends on this test.
    if (tPictureTextWitness)
        tPictureTextWitness(text);
    return text;
}

// A sub-drawing in its own rectangle: clipped to it, its origin at the
// rectangle's lower left (plain) or, flipped, at its upper left with y down.
// The faces draw y up, so in the flipped space they are drawn upright as a
// flipped view draws them; mirrored they would show their titles upside down.
void placeInRect(const Rect& rect, bool flipped, const std::function<void(const Rect&)>& draw)
{
    // With no current context the draw function is not called at all, so the witness hears none of
    // the texts inside it either.
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    // The clip must come before the translation, because rect is given in the caller's
    // coordinates. With the origin already moved, a rectangle at (16, 46) would clip around (32,
    // 92) and hide its own drawing.
    context->clipToRect(rect);
    context->translateCTM(rect.origin.x, rect.origin.y);
    const Rect local(0, 0, rect.size.width, rect.size.height);
    if (flipped) {
        // The later scaling acts on a point first, so a local y lands at height - y. In a 23-point
        // header, y = 0 falls on the upper edge and y = 23 on the lower one.
        context->translateCTM(0, rect.size.height);
        context->scaleCTM(1, -1);
        dlcontrols::drawUpright(local, true, draw);
    } else {
        draw(local);
    }
    context->restoreGState();
}

void placePlain(const Rect& rect, const std::function<void(const Rect&)>& draw)
{
    placeInRect(rect, false, draw);
}

void placeFlipped(const Rect& rect, const std::function<void(const Rect&)>& draw)
{
    placeInRect(rect, true, draw);
}

// A label: right-aligned in a 65 × 19 rectangle, centred and clipped.
void pictureLabel(const QString& text, double x, double y)
{
    DLDrawTextBlock(pictureText(text), Rect(x, y, 65, 19),
                    DLArtworkFont(platform::FontRole::Label, DLArtworkFontSize::Label), DLLooksmith::staticTextColor(),
                    1);
}

void fillRect(const Rect& rect, const Color& color)
{
    DLToolbarFillSolid(BezierPath::bezierPathWithRect(rect), color);
}

// ---- local paints, made on each call

Color libraryGray()
{
    return Color::colorWithRed(0.943, 0.943, 0.943);
}
Color swatchGreen()
{
    return Color::colorWithRed(0.0, 0.889, 0.366);
}
// Shared by the inspector's swatches and the fourth row of the gradients library, so a change here
// shows in both pictures.
Color swatchOrange()
{
    return Color::colorWithRed(1.0, 0.816, 0.415);
}
Color slate()
{
    return Color::colorWithRed(0.624, 0.654, 0.685);
}
// Black at a little over half opacity, so the outline darkens the edge of a thumbnail and its
// colour still shows through.
Color thumbnailOutline()
{
    return Color::colorWithRed(0, 0, 0, 0.525);
}
// The box colours serve both the gradients below and the rows of the colours library; changing one
// alters both sections.
Color boxOrange()
{
    return Color::colorWithRed(0.979, 0.723, 0.395);
}
Color boxGreen()
{
    return Color::colorWithRed(0.0, 0.977, 0.194);
}
Color boxBlue()
{
    return Color::colorWithRed(0.073, 0.5, 0.812);
}
Color boxRed()
{
    return Color::colorWithRed(1.0, 0.157, 0.255);
}
Color boxDeepBlue()
{
    return Color::colorWithRed(0.065, 0.199, 1.0);
}


// The halfway colour sits at 0.59, before the middle of its neighbours (0.31 and 1 give 0.655), so
// the blend leaves red quickly and spends longer nearing deep blue. Each colour needs its own
// location, in rising order.
Gradient rainbowGradient()
{
    return Gradient({boxOrange(), boxRed(), DLHalfwayColor(boxRed(), boxDeepBlue()), boxDeepBlue()}, {0, 0.31, 0.59, 1});
}

// Begins fully transparent, so what lies beneath the thumbnail shows through at that end. The
// halfway colour at 0.79 comes slightly after the middle of 0.53 and 1, which is 0.765.
Gradient seaGradient()
{
    return Gradient({Color::clearColor(), boxBlue(), DLHalfwayColor(boxBlue(), boxGreen()), boxGreen()}, {0, 0.53, 0.79, 1});
}

void strokeThumbnailOutline(const BezierPath& path)
{
    DLToolbarStroke(path, thumbnailOutline());
}

// The thumbnails draw in fixed coordinates from 0 to 14. DLArtworkFrame receives this size with
// the wanted frame and the resizing mode, and the drawing code after it no longer refers to the
// frame.
constexpr platform::Size kThumbnailSize{14, 14};

// ---- table items

platform::Font tableItemFont()
{
    return DLArtworkFont(platform::FontRole::ControlContent, DLArtworkFontSize::Small);
}

// The title hanging from the top of its 14-point row, then the connection
// dot, then the thumbnail (if any) stretched into its 14 × 14 square.
void tableItem(const Rect& frame, const QString& title, double titleInset, double titleMargin,
               const std::function<void(const Rect&)>& thumbnail)
{
    // For a 25-point row, 11 × 0.54545 is just under 6 and rounds to 6, so the title's rectangle
    // runs from 6 to 20 above the row's bottom.
    const double titleY = frame.minY() + DLArtworkRound((frame.size.height - 14) * 0.54545);
    // titleMargin is the whole width taken off the row, left inset included. With 28 and 46, or 9
    // and 27, 18 points stay free on the right; in a 200-point row the title ends at 182 and the
    // dot starts at 183.
    dlcontrols::drawTextFromTop(pictureText(title),
                                Rect(frame.minX() + titleInset, titleY, frame.size.width - titleMargin, 14),
                                tableItemFont(), DLLooksmith::staticTextColor(), 0);
    // Subtracting 17 for a 10-point dot leaves 7 points to the right edge and 7 to the top. Both
    // are measured from the upper right corner, so the dot stays there whatever the row's size.
    placePlain(Rect(frame.maxX() - 17, frame.maxY() - 17, 10, 10),
               [](const Rect& r) { DLLooksmith::drawConnectionDotWithFrame(r, true, true, true); });
    // An empty function means a row without a picture. Otherwise the square covers 8 to 22 across,
    // 6 points short of a title inset by 28, and ends 5 points below the row's top.
    if (thumbnail)
        placePlain(Rect(frame.minX() + 8, frame.maxY() - 19, 14, 14), thumbnail);
}

void itemWithThumbnail(const Rect& frame, const QString& title, const std::function<void(const Rect&)>& thumbnail)
{
    tableItem(frame, title, 28, 46, thumbnail);
}

// tableItem hands the thumbnail a 14 × 14 rectangle, which equals the design size, so stretching
// changes nothing at present. It matters only if that square is ever given another size.
constexpr qint64 kStretch = qint64(DLResizingBehavior::Stretch);

// ---- library sections

// The grey body, the header (flipped, 23 high, `headerWidth` wide), then
// `rows`, then the connection dot.
void librarySection(const Rect& frame, double headerWidth, const std::function<void()>& rows)
{
    // The body leaves out the top 23 points, which belong to the header. In a frame just 23 high
    // it has no height, and the header is all that shows.
    fillRect(Rect(frame.minX(), frame.minY(), frame.size.width, frame.size.height - 23), libraryGray());
    placeFlipped(Rect(frame.minX(), frame.maxY() - 23, headerWidth, 23), [](const Rect& r) {
        DLLooksmith::drawInspectorHeaderWithFrame(r, pictureText(QStringLiteral("Title")), false);
    });
    // The rows run before this function returns, so callers may capture their own locals by
    // reference. The dot has to follow the header, since it lies from 7 to 17 points below the
    // top, within the header's 23.
    rows();
    placePlain(Rect(frame.maxX() - 17, frame.maxY() - 17, 10, 10),
               [](const Rect& r) { DLLooksmith::drawConnectionDotWithFrame(r, true, true, true); });
}

// The k-th row of the five-row sections, top row first.
Rect sectionRow(const Rect& frame, int k)
{
    // 48 is the 23-point header plus one 25-point row, so row 0 lies directly under the header. In
    // a 148-point frame row 4 starts at 148 - 48 - 100 = 0 and ends the section exactly. In a
    // lower frame the last rows fall below the frame.
    return Rect(frame.minX(), frame.maxY() - 48 - 25 * k, frame.size.width, 25);
}

// ---- inspector sections

void textField(const Rect& rect, const QString& label)
{
    // C++ leaves open which of the two arguments is evaluated first, so the witness may hear the
    // label and the placeholder in either order.
    placeFlipped(rect, [&](const Rect& r) {
        DLLooksmith::drawTextfieldWithFrame(r, pictureText(label), pictureText(QStringLiteral("Label")));
    });
}

void collapseHeader(const Rect& rect, const QString& title)
{
    placeFlipped(rect, [&](const Rect& r) {
        DLLooksmith::drawInspectorCollapseHeaderWithFrame(r, pictureText(title), false, true);
    });
}

void popUp(const Rect& rect)
{
    placeFlipped(rect, [](const Rect& r) { DLLooksmith::drawPopUpButtonWithFrame(r, false); });
}

void libraryWell(const Rect& rect)
{
    placePlain(rect, [](const Rect& r) { DLLooksmith::drawLibraryItemWellWithFrame(r, false); });
}

void closeSymbol(const Rect& rect)
{
    placeFlipped(rect, [](const Rect& r) { DLLooksmith::drawConnectionCloseSymbolWithFrame(r, false, true); });
}

void circularSlider(const Rect& rect)
{
    placeFlipped(rect, [](const Rect& r) { DLLooksmith::drawCircularSliderWithFrame(r, false, 0); });
}

void sectionBox(const Rect& frame)
{
    placePlain(frame, [](const Rect& r) { DLLooksmith::drawInspectorBoxWithFrame(r); });
}

// The circular slider's rectangle: a share of the frame less its margins.
Rect sliderRect(const Rect& frame, double marginX, double marginY, double fractionX, double fractionY)
{
    // The fractions set the lower left corner, and the slider takes the rest of the span. Its
    // right and top edges therefore stay exactly marginX and marginY inside the frame, whatever
    // the fractions: for 260 × 133 with margins 42 and 38 they lie at 218 and 95.
    const double spanX = frame.size.width - marginX, spanY = frame.size.height - marginY;
    const double dx = DLArtworkFraction(spanX, fractionX), dy = DLArtworkFraction(spanY, fractionY);
    return Rect(frame.minX() + dx, frame.minY() + dy, spanX - dx, spanY - dy);
}

void swatch(const Rect& rect, const std::function<void(const BezierPath&)>& fill)
{
    const BezierPath path = BezierPath::bezierPathWithRoundedRect(rect, 2, 2);
    // Filling comes first, because the stroke is centred on the same path and a later fill would
    // cover its inner half.
    fill(path);
    DLToolbarStroke(path, DLLooksmith::borderColor());
}

} // namespace

// Replaces the witness of the calling thread alone. Passing an empty function ends the reporting.
void dlpictures::setPictureTextWitness(std::function<void(const QString&)> witness)
{
    tPictureTextWitness = std::move(witness);
}

// ---- thumbnails

void DLLooksmith::drawColorThumbnailWithFrame(const Rect& frame, qint64 resizing, const Color& libraryColor)
{
    const DLArtworkFrame space(kThumbnailSize, frame, resizing);
    // The context is asked for only after canDraw has agreed; the other thumbnails keep the same
    // order.
    if (!space.canDraw())
        return;
    Context& context = space.context();
    context.setFillColor(libraryColor);
    context.fillPath(BezierPath::bezierPathWithOvalInRect(Rect(0, 0, 14, 14)));
    // The outline's path lies half a point inside the filled circle, so a line one point wide
    // reaches exactly to the edge of the 14-point square and is not cut off by the clip of a table
    // row.
    strokeThumbnailOutline(BezierPath::bezierPathWithOvalInRect(Rect(0.5, 0.5, 13, 13)));
}

void DLLooksmith::drawColorThumbnailWithLibraryColor(const Color& libraryColor)
{
    drawColorThumbnailWithFrame(Rect(0, 0, 14, 14), 0, libraryColor);
}

void DLLooksmith::drawGradientThumbnailWithFrame(const Rect& frame, qint64 resizing, const Gradient& libraryGradient)
{
    const DLArtworkFrame space(kThumbnailSize, frame, resizing);
    if (!space.canDraw())
        return;
    DLFillWithGradient(BezierPath::bezierPathWithRect(Rect(0, 0, 14, 14)), libraryGradient, -90);
    strokeThumbnailOutline(BezierPath::bezierPathWithRect(Rect(0.5, 0.5, 13, 13)));
}

void DLLooksmith::drawGradientThumbnailWithLibraryGradient(const Gradient& libraryGradient)
{
    drawGradientThumbnailWithFrame(Rect(0, 0, 14, 14), 0, libraryGradient);
}

void DLLooksmith::drawShadowThumbnailWithFrame(const Rect& frame, qint64 resizing,
                                               const Gradient& libraryShadowGradient)
{
    const DLArtworkFrame space(kThumbnailSize, frame, resizing);
    if (!space.canDraw())
        return;
    Context& context = space.context();
    // The circular clip would otherwise stay in force after the gradient, so it gets a saved state
    // of its own.
    context.saveGState();
    context.clipToPath(BezierPath::bezierPathWithOvalInRect(Rect(0, 0, 14, 14)));
    // The two circles share the centre (7, 7). Drawing before the start fills the tiny disc inside
    // radius 0.17, and drawing after the end fills the ring from 6.64 to the clip at 7. Without
    // these options both would stay empty.
    context.drawRadialGradient(libraryShadowGradient, Point{7, 7}, 0.17, Point{7, 7}, 6.64,
                               platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
    context.restoreGState();
}

void DLLooksmith::drawShadowThumbnailWithLibraryShadowGradient(const Gradient& libraryShadowGradient)
{
    drawShadowThumbnailWithFrame(Rect(0, 0, 14, 14), 0, libraryShadowGradient);
}

void DLLooksmith::drawImageThumbnailWithFrame(const Rect& frame, qint64 resizing,
                                              const std::shared_ptr<platform::Image>& libraryImage)
{
    const DLArtworkFrame space(kThumbnailSize, frame, resizing);
    // A null image draws nothing, not even an outline, so an image row then shows just its title
    // and dot.
    if (!space.canDraw() || !libraryImage)
        return;
    // A tile without area (or a non-finite one) would never cover the clip.
    const platform::Size tile = libraryImage->size();
    // The test is written as a negated whole so that NaN fails it too: any ordering comparison
    // with NaN is false, which makes the negation true and leaves the method.
    if (!(tile.width > 0 && tile.height > 0 && std::isfinite(tile.width) && std::isfinite(tile.height)))
        return;
    Context& context = space.context();
    const platform::AffineTransform ctm = context.ctm();
    // The lengths of the transformed unit vectors give the scale of each axis regardless of
    // rotation or flipping. The larger one counts: with a = 2 and d = -3 the scale is 3, so the
    // bitmap is chosen for the more enlarged axis.
    const double scale = std::max(std::hypot(ctm.a, ctm.b), std::hypot(ctm.c, ctm.d));
    const platform::Image::Representation* picture = libraryImage->bestRepresentationForScale(scale);
    // Leaving here comes before the state is saved and the layer begun, so nothing is left open on
    // the context.
    if (!picture)
        return;
    context.saveGState();
    // The layer sits inside the saved state, and its clip is set after it begins, so the two must
    // be closed in reverse order: first the layer, then the state.
    context.beginTransparencyLayer();
    context.clipToRect(Rect(0, 0, 14, 14));
    // Tiles are laid out in the image's size in points, not in the bitmap's pixels, so a finer
    // representation sharpens the pattern without enlarging it. A 4 × 4 image repeats three and a
    // half times across the 14 points, and the clip cuts the last tile.
    context.drawTiledImage(picture->bitmap, Rect(0, 0, tile.width, tile.height));
    context.endTransparencyLayer();
    context.restoreGState();
}

void DLLooksmith::drawImageThumbnailWithLibraryImage(const std::shared_ptr<platform::Image>& libraryImage)
{
    drawImageThumbnailWithFrame(Rect(0, 0, 14, 14), 0, libraryImage);
}

// ---- table items

void DLLooksmith::drawColorTableItemWithFrame(const Rect& frame, const Color& libraryColor, const QString& title)
{
    itemWithThumbnail(frame, title,
                      [&](const Rect& r) { drawColorThumbnailWithFrame(r, kStretch, libraryColor); });
}

void DLLooksmith::drawGradientTableItemWithFrame(const Rect& frame, const Gradient& libraryGradient,
                                                 const QString& title)
{
    itemWithThumbnail(frame, title,
                      [&](const Rect& r) { drawGradientThumbnailWithFrame(r, kStretch, libraryGradient); });
}

void DLLooksmith::drawShadowTableItemWithFrame(const Rect& frame, const Gradient& libraryShadowGradient,
                                               const QString& title)
{
    itemWithThumbnail(frame, title,
                      [&](const Rect& r) { drawShadowThumbnailWithFrame(r, kStretch, libraryShadowGradient); });
}

void DLLooksmith::drawImageTableItemWithFrame(const Rect& frame, const std::shared_ptr<platform::Image>& libraryImage,
                                              const QString& title)
{
    itemWithThumbnail(frame, title,
                      [&](const Rect& r) { drawImageThumbnailWithFrame(r, kStretch, libraryImage); });
}

// Without a thumbnail the title can start at 9 instead of 28. The margin drops by the same 19
// points, which keeps the right end of the title where the other rows have it.
void DLLooksmith::drawVariableTableItemWithFrame(const Rect& frame, const QString& title)
{
    tableItem(frame, title, 9, 27, {});
}

// ---- library sections

void DLLooksmith::drawGradientsLibraryWithFrame(const Rect& frame, const Gradient& libraryGradient)
{
    const Color orange = swatchOrange();
    const Gradient slateGradient(slate(), orange);
    const Gradient rainbow = rainbowGradient();
    const Gradient sea = seaGradient();
    // The table stores pointers, so the gradients must be named locals that live until
    // librarySection returns. Rows 2 and 5 point to the caller's gradient, the others to fixed
    // ones.
    const std::pair<const char*, const Gradient*> rows[] = {
        {"Gradient 1", &sea},           {"Gradient 2", &libraryGradient}, {"Gradient 3", &rainbow},
        {"Gradient 4\n", &slateGradient}, {"Gradient 5", &libraryGradient},
    };
    // The header is 260 wide whatever the frame's width, while the body, rows and dot follow the
    // frame. They line up exactly at a width of 260.
    librarySection(frame, 260, [&] {
        for (int k = 0; k < 5; ++k)
            placePlain(sectionRow(frame, k), [&](const Rect& r) {
                drawGradientTableItemWithFrame(r, *rows[k].second, QString::fromLatin1(rows[k].first));
            });
    });
}

void DLLooksmith::drawShadowsLibraryWithFrame(const Rect& frame, const Gradient& libraryShadowGradient)
{
    // All five rows are run even when the frame is too low to show them, so the witness also hears
    // titles that the clip hides.
    librarySection(frame, 260, [&] {
        for (int k = 0; k < 5; ++k)
            placePlain(sectionRow(frame, k), [&](const Rect& r) {
                drawShadowTableItemWithFrame(r, libraryShadowGradient, QStringLiteral("Shadow %1").arg(k + 1));
            });
    });
}

void DLLooksmith::drawImagesLibraryWithFrame(const Rect& frame, const std::shared_ptr<platform::Image>& libraryImage)
{
    // The newline in the fourth title is passed on as it stands, both to the witness and to the
    // text drawing.
    static const char* const kTitles[] = {"Image 1", "Image 2", "Image 3", "Image 4\n", "Image 5"};
    librarySection(frame, 260, [&] {
        for (int k = 0; k < 5; ++k)
            placePlain(sectionRow(frame, k), [&](const Rect& r) {
                drawImageTableItemWithFrame(r, libraryImage, QString::fromLatin1(kTitles[k]));
            });
    });
}

void DLLooksmith::drawVariablesLibraryWithFrame(const Rect& frame)
{
    librarySection(frame, 260, [&] {
        for (int k = 0; k < 5; ++k)
            placePlain(sectionRow(frame, k), [&](const Rect& r) {
                drawVariableTableItemWithFrame(r, QStringLiteral("Variable %1").arg(k + 1));
            });
    });
}

void DLLooksmith::drawColorsLibraryWithFrame(const Rect& frame, const Color& libraryColor)
{
    struct Row {
        const char* title;
        // Distance from the frame's top down to the row's lower edge. The first row has 48, the
        // header's 23 plus its own 25; nine rows reach 23 + 9 × 25 = 248, the height this section
        // is given in the full library.
        double fromTop;
        bool indented;
        Color color;
    };
    // In drawing order: the ninth row is drawn before the eighth.
    const Row rows[] = {
        {"Color 1", 48, false, libraryColor}, {"Color 2", 73, true, boxOrange()},
        {"Color 3", 98, true, boxGreen()},    {"Color 4", 123, false, boxBlue()},
        {"Color 5", 148, false, boxRed()},    {"Color 6", 173, true, boxDeepBlue()},
        {"Color 7", 198, false, boxOrange()}, {"Color 9", 248, false, boxDeepBlue()},
        {"Color 8", 223, false, libraryColor},
    };
    // The header spans the whole frame here, unlike the fixed 260 points of the other sections.
    // The rows do not overlap, so their order changes nothing visible, but the witness hears
    // "Color 9" before "Color 8".
    librarySection(frame, frame.size.width, [&] {
        for (const Row& row : rows) {
            // An indented row moves right by 22 and loses the same width, so its right edge and
            // its dot stay in line with the rest: at 260 points it runs from 22 to 260.
            const double inset = row.indented ? 22 : 0;
            const Rect rect(frame.minX() + inset, frame.maxY() - row.fromTop,
                            DLArtworkRound(frame.size.width - inset), 25);
            placePlain(rect, [&](const Rect& r) {
                drawColorTableItemWithFrame(r, row.color, QString::fromLatin1(row.title));
            });
        }
    });
}

void DLLooksmith::drawLibraryWithFrame(const Rect& frame, const Color& libraryColor, const Gradient& libraryGradient,
                                       const Gradient& libraryShadowGradient,
                                       const std::shared_ptr<platform::Image>& libraryImage)
{
    // The background starts a point above the frame's bottom; it stops at
    // the frame's top rather than painting past it.
    const Rect background(frame.minX(), frame.minY() + 1, frame.size.width, frame.size.height + 1);
    // For a 635-point frame the rectangle spans 1 to 637 and is cut to 1 to 635. The lowest point
    // is covered by the variables section, which reaches down to 0.
    fillRect(background.intersected(frame), inspectorBoxBottomColor());
    // Sections hang from the top at fixed offsets and do not adapt to the frame's height. A taller
    // frame shows background below 635 points; in a lower one the last sections run past its
    // bottom, as the whole is not clipped here.
    const double x = frame.minX(), top = frame.maxY();
    placePlain(Rect(x, top - 248, 260, 248),
               [&](const Rect& r) { drawColorsLibraryWithFrame(r, libraryColor); });
    placePlain(Rect(x, top - 396, 260, 148),
               [&](const Rect& r) { drawGradientsLibraryWithFrame(r, libraryGradient); });
    // Just 23 points high, so the section appears collapsed: its header shows, and the clip
    // removes the rows below.
    placePlain(Rect(x, top - 419, 260, 23),
               [&](const Rect& r) { drawShadowsLibraryWithFrame(r, libraryShadowGradient); });
    // With 69 points there is room for the header, one full row and 21 of the second row's 25
    // points. The top edge lies at 418, one point inside the shadows section, so this later
    // drawing covers that section's lowest point.
    placePlain(Rect(x, top - 487, 260, 69), [&](const Rect& r) { drawImagesLibraryWithFrame(r, libraryImage); });
    placePlain(Rect(x, top - 635, 260, 148), [](const Rect& r) { drawVariablesLibraryWithFrame(r); });
}

// ---- inspector sections

void DLLooksmith::drawIdentityInspectorWithFrame(const Rect& frame)
{
    const double x = frame.minX(), top = frame.maxY();
    // The box fills the frame as the background, so in each inspector section it has to be drawn
    // before the controls.
    sectionBox(frame);
    placeFlipped(Rect(x + 16, top - 37, 227, 20), [](const Rect& r) {
        drawTextfieldWithFrame(r, pictureText(QStringLiteral("Shape Name")), pictureText(QStringLiteral("Label")));
    });
    popUp(Rect(x + 16, top - 65, 227, 20));
}

void DLLooksmith::drawPositionInspectorWithFrame(const Rect& frame)
{
    const double x = frame.minX(), top = frame.maxY();
    sectionBox(frame);
    textField(Rect(x + 72, top - 34, 77, 19), QStringLiteral("X\n"));
    textField(Rect(x + 72, top - 61, 77, 19), QStringLiteral("W\n"));
    textField(Rect(x + 168, top - 34, 77, 19), QStringLiteral("Y\n"));
    textField(Rect(x + 168, top - 61, 77, 19), QStringLiteral("H\n"));
    // The field ends at 149 and the stepper begins at 148. Being drawn later, the stepper covers
    // the point they share.
    placePlain(Rect(x + 148, top - 34, 11, 19), [](const Rect& r) { drawStepperWithFrame(r, false, false); });
}

void DLLooksmith::drawTransformsInspectorWithFrame(const Rect& frame)
{
    const double x = frame.minX(), top = frame.maxY();
    sectionBox(frame);
    textField(Rect(x + 72, top - 61, 77, 19), QStringLiteral("X\n"));
    textField(Rect(x + 72, top - 88, 77, 19), QStringLiteral("X"));
    textField(Rect(x + 168, top - 88, 77, 19), QStringLiteral("Y\n"));
    collapseHeader(Rect(x + 4, top - 30, 106, 20), QStringLiteral("Transforms"));
    textField(Rect(x + 72, top - 115, 77, 19), QStringLiteral("X\n"));
    textField(Rect(x + 168, top - 115, 77, 19), QStringLiteral("Y\n"));
    // These margins put the slider's right edge at 218 and its top at 95 in the 260 × 133 section.
    // It thus stands to the right of the rotation field, whose row spans 72 to 91.
    circularSlider(sliderRect(frame, 42, 38, 0.8945, 0.75532));
    // Labels start at the section's left edge and are 65 wide, which leaves 7 points before the
    // fields at 72. Each shares its bottom offset with the field beside it (61, 88, 115), so the
    // two must be moved together.
    pictureLabel(QStringLiteral("Rotation"), x, top - 61);
    pictureLabel(QStringLiteral("Offset"), x, top - 88);
    pictureLabel(QStringLiteral("Scale"), x, top - 115);
}

void DLLooksmith::drawFillInspectorWithFrame(const Rect& frame)
{
    const double x = frame.minX(), top = frame.maxY();
    sectionBox(frame);
    textField(Rect(x + 204, top - 91, 41, 19), QStringLiteral("\n"));
    collapseHeader(Rect(x + 4, top - 33, 106, 20), QStringLiteral("Fill"));
    pictureLabel(QStringLiteral("Gradient"), x, top - 91);
    libraryWell(Rect(x + 168, top - 35, 77, 24));
    popUp(Rect(x + 18, top - 64, 227, 20));
    popUp(Rect(x + 72, top - 92, 77, 20));
    // The right edge lands at 187 and the top at 37, which places the slider in the gap between
    // the pop-up button ending at 149 and the field starting at 204.
    circularSlider(sliderRect(frame, 73, 70, 0.87701, 0.37838));
    // The symbol lies inside the library well, which covers 168 to 245 across and 11 to 35 from
    // the top, so it must be drawn after the well or be hidden by it.
    closeSymbol(Rect(x + 175, top - 28, 10, 10));
}

void DLLooksmith::drawStrokeInspectorWithFrame(const Rect& frame)
{
    const double x = frame.minX(), top = frame.maxY();
    sectionBox(frame);
    collapseHeader(Rect(x + 4, top - 33, 106, 20), QStringLiteral("Stroke"));
    pictureLabel(QStringLiteral("Width"), x, top - 91);
    libraryWell(Rect(x + 168, top - 35, 77, 24));
    popUp(Rect(x + 18, top - 64, 227, 20));
    popUp(Rect(x + 72, top - 119, 173, 20));
    closeSymbol(Rect(x + 175, top - 28, 10, 10));
    textField(Rect(x + 72, top - 91, 77, 19), QStringLiteral("\n"));
    // Track and knob share a centre: 84 - 2.5 and 88 - 6.5 both give 81.5 below the top, and 206.5
    // is the middle of each across. The knob comes second so that it lies over the track.
    placeFlipped(Rect(x + 168, top - 84, 77, 5), [](const Rect& r) { drawSliderTrackWithFrame(r); });
    placeFlipped(Rect(x + 200, top - 88, 13, 13), [](const Rect& r) { drawSliderKnobWithFrame(r, false); });
    pictureLabel(QStringLiteral("Pattern"), x, top - 119);
}

void DLLooksmith::drawShadowInspectorWithFrame(const Rect& frame)
{
    const double x = frame.minX(), top = frame.maxY();
    sectionBox(frame);
    collapseHeader(Rect(x + 4, top - 30, 106, 20), QStringLiteral("Shadows"));
    pictureLabel(QStringLiteral("Outer Fill"), x, top - 61);
    pictureLabel(QStringLiteral("Inner Fill"), x, top - 88);
    popUp(Rect(x + 72, top - 61, 173, 20));
    popUp(Rect(x + 72, top - 89, 173, 20));
}

void DLLooksmith::drawInspectorWithFrame(const Rect& frame)
{
    const Gradient swatchGradient(swatchGreen(), swatchOrange());
    fillRect(frame, inspectorBoxBottomColor());
    const double x = frame.minX(), top = frame.maxY();
    placeFlipped(Rect(x, top - 23, 260, 23), [](const Rect& r) {
        drawInspectorHeaderWithFrame(r, pictureText(QStringLiteral("Title")), false);
    });
    // The sections are not drawn from top to bottom, but they only touch, so the order does not
    // show. From the top they are 23, 83, 79, 133, 107, 137 and 107 high, 669 in all; changing one
    // height means shifting every offset below it.
    placePlain(Rect(x, top - 318, 260, 133), [](const Rect& r) { drawTransformsInspectorWithFrame(r); });
    placePlain(Rect(x, top - 106, 260, 83), [](const Rect& r) { drawIdentityInspectorWithFrame(r); });
    placePlain(Rect(x, top - 185, 260, 79), [](const Rect& r) { drawPositionInspectorWithFrame(r); });
    placePlain(Rect(x, top - 425, 260, 107), [](const Rect& r) { drawFillInspectorWithFrame(r); });
    placePlain(Rect(x, top - 562, 260, 137), [](const Rect& r) { drawStrokeInspectorWithFrame(r); });
    placePlain(Rect(x, top - 669, 260, 107), [](const Rect& r) { drawShadowInspectorWithFrame(r); });
    const auto withGradient = [&](const BezierPath& path) { DLFillWithGradient(path, swatchGradient, 0); };
    const auto withOrange = [](const BezierPath& path) { DLToolbarFillSolid(path, swatchOrange()); };
    // The swatches lie on the controls of the fill and stroke sections but are placed in the
    // inspector's own coordinates, so they must come last and must move with those sections. The
    // fill section starts at 318 and its well spans 329 to 353, around this swatch at 334.5 to
    // 347.5. The stroke pair lies 107 points lower, the height of the fill section.
    swatch(Rect(x + 191.5, top - 347.5, 48, 13), withGradient);
    swatch(Rect(x + 191.5, top - 454.5, 48, 13), withOrange);
    // The small swatch sits at the left end of the section's wide pop-up button, which spans 362
    // to 382 below the top. Half-point positions centre a one-point border within whole points.
    swatch(Rect(x + 21.5, top - 378.5, 13, 13), withGradient);
    swatch(Rect(x + 21.5, top - 485.5, 13, 13), withOrange);
}

// ---- the drawing table's rows

namespace {

// The sample picture the image rows show: a 4 × 4 checker of blue and white,
// made once.
const std::shared_ptr<platform::Image>& pictureSampleImage()
{
    // A function-local static is built on first use, and C++ lets just one thread do it while
    // others wait. Later calls share the same image.
    static const std::shared_ptr<platform::Image> image =
        DLLooksmith::imageDrawnBy(platform::Size{4, 4}, [] {
            Context* context = Context::current();
            context->setFillColor(Color::whiteColor());
            context->fillRect(Rect(0, 0, 4, 4));
            context->setFillColor(DLLooksmith::blueItem());
            // White covers the whole picture first; two blue squares, at the lower left and upper
            // right, then leave the other two quarters white.
            context->fillRect(Rect(0, 0, 2, 2));
            context->fillRect(Rect(2, 2, 2, 2));
        });
    return image;
}

} // namespace

// Appends to the part's list and leaves the entries already there untouched. Nothing is drawn
// here: the functions stored in the entries fetch their colours, gradients and sample image when
// they are run.
void dlpictures::addInspectorPictures(DLLooksmithPart& part)
{
    using D = DLLooksmith;
    // An entry holds the drawing's name, its size, a text telling the arguments and the function
    // that draws it. The size, the text and the rectangle in the call repeat the same numbers by
    // hand, so a change to one must be made in all three.
    const std::initializer_list<DLLooksmith::DrawingEntry> drawings = {
        {"drawColorThumbnailWithLibraryColor:", {14, 14}, "blueItem",
         [] { D::drawColorThumbnailWithLibraryColor(D::blueItem()); }},
        {"drawGradientThumbnailWithLibraryGradient:", {14, 14}, "backgroundGradient",
         [] { D::drawGradientThumbnailWithLibraryGradient(D::backgroundGradient()); }},
        {"drawShadowThumbnailWithLibraryShadowGradient:", {14, 14}, "cursorGradient",
         [] { D::drawShadowThumbnailWithLibraryShadowGradient(D::cursorGradient()); }},
        {"drawImageThumbnailWithLibraryImage:", {14, 14}, "a 4 × 4 checker",
         [] { D::drawImageThumbnailWithLibraryImage(pictureSampleImage()); }},
        {"drawColorTableItemWithFrame:libraryColor:title:", {200, 25}, "frame (0, 0, 200, 25), blueItem, \"Color\"",
         [] { D::drawColorTableItemWithFrame(Rect(0, 0, 200, 25), D::blueItem(), QStringLiteral("Color")); }},
        {"drawGradientTableItemWithFrame:libraryGradient:title:", {200, 25},
         "frame (0, 0, 200, 25), backgroundGradient, \"Gradient\"",
         [] {
             D::drawGradientTableItemWithFrame(Rect(0, 0, 200, 25), D::backgroundGradient(),
                                               QStringLiteral("Gradient"));
         }},
        {"drawShadowTableItemWithFrame:libraryShadowGradient:title:", {200, 25},
         "frame (0, 0, 200, 25), cursorGradient, \"Shadow\"",
         [] { D::drawShadowTableItemWithFrame(Rect(0, 0, 200, 25), D::cursorGradient(), QStringLiteral("Shadow")); }},
        {"drawImageTableItemWithFrame:libraryImage:title:", {200, 25}, "frame (0, 0, 200, 25), checker, \"Image\"",
         [] { D::drawImageTableItemWithFrame(Rect(0, 0, 200, 25), pictureSampleImage(), QStringLiteral("Image")); }},
        {"drawVariableTableItemWithFrame:title:", {200, 25}, "frame (0, 0, 200, 25), \"Variable\"",
         [] { D::drawVariableTableItemWithFrame(Rect(0, 0, 200, 25), QStringLiteral("Variable")); }},
        {"drawColorsLibraryWithFrame:libraryColor:", {260, 248}, "frame (0, 0, 260, 248), blueItem",
         [] { D::drawColorsLibraryWithFrame(Rect(0, 0, 260, 248), D::blueItem()); }},
        {"drawGradientsLibraryWithFrame:libraryGradient:", {260, 148}, "frame (0, 0, 260, 148), backgroundGradient",
         [] { D::drawGradientsLibraryWithFrame(Rect(0, 0, 260, 148), D::backgroundGradient()); }},
        {"drawShadowsLibraryWithFrame:libraryShadowGradient:", {260, 148}, "frame (0, 0, 260, 148), cursorGradient",
         [] { D::drawShadowsLibraryWithFrame(Rect(0, 0, 260, 148), D::cursorGradient()); }},
        {"drawImagesLibraryWithFrame:libraryImage:", {260, 148}, "frame (0, 0, 260, 148), checker",
         [] { D::drawImagesLibraryWithFrame(Rect(0, 0, 260, 148), pictureSampleImage()); }},
        {"drawVariablesLibraryWithFrame:", {260, 148}, "frame (0, 0, 260, 148)",
         [] { D::drawVariablesLibraryWithFrame(Rect(0, 0, 260, 148)); }},
        {"drawLibraryWithFrame:libraryColor:libraryGradient:libraryShadowGradient:libraryImage:", {260, 635},
         "frame (0, 0, 260, 635), blueItem, backgroundGradient, cursorGradient, checker",
         [] {
             // The height of 635 is the sum of the sections, 248 + 148 + 23 + 69 + 148 = 636, less
             // the one point by which the images section overlaps the shadows section.
             D::drawLibraryWithFrame(Rect(0, 0, 260, 635), D::blueItem(), D::backgroundGradient(),
                                     D::cursorGradient(), pictureSampleImage());
         }},
        {"drawIdentityInspectorWithFrame:", {260, 83}, "frame (0, 0, 260, 83)",
         [] { D::drawIdentityInspectorWithFrame(Rect(0, 0, 260, 83)); }},
        {"drawPositionInspectorWithFrame:", {260, 79}, "frame (0, 0, 260, 79)",
         [] { D::drawPositionInspectorWithFrame(Rect(0, 0, 260, 79)); }},
        {"drawTransformsInspectorWithFrame:", {260, 133}, "frame (0, 0, 260, 133)",
         [] { D::drawTransformsInspectorWithFrame(Rect(0, 0, 260, 133)); }},
        {"drawFillInspectorWithFrame:", {260, 107}, "frame (0, 0, 260, 107)",
         [] { D::drawFillInspectorWithFrame(Rect(0, 0, 260, 107)); }},
        {"drawStrokeInspectorWithFrame:", {260, 137}, "frame (0, 0, 260, 137)",
         [] { D::drawStrokeInspectorWithFrame(Rect(0, 0, 260, 137)); }},
        {"drawShadowInspectorWithFrame:", {260, 107}, "frame (0, 0, 260, 107)",
         [] { D::drawShadowInspectorWithFrame(Rect(0, 0, 260, 107)); }},
        {"drawInspectorWithFrame:", {260, 669}, "frame (0, 0, 260, 669)",
         [] { D::drawInspectorWithFrame(Rect(0, 0, 260, 669)); }},
    };
    // The entries are copied, because an initializer_list gives only const access to its elements,
    // and its array ends with this function.
    part.drawings.insert(part.drawings.end(), drawings.begin(), drawings.end());
}
