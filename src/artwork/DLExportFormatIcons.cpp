/*
 * Draws the export-format page icons at fixed coordinates in a 32-point square and builds images
 * of them by name. Four of them differ only in gradient, caption and painting order and go through
 * one shared routine; the fifth stacks two outlined sheets of its own. Each drawing fetches the
 * current context, paints nothing when there is none, and brackets its work in a save and restore.
 * The by-name lookup picks the drawing function and passes it on to be rendered into an image.
 */
#include "artwork/DLExportFormatIcons.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Gradient.h"

#include <QHash>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Gradient;
using platform::Point;
using platform::Rect;
using platform::Shadow;

namespace {

// A page from (left, bottom) to (right, top) with its top-right corner cut
// away at `cut`.
BezierPath page(double left, double bottom, double right, double top, Point cut)
{
    // The cut is a square notch, not a slant: with right 26, top 31 and cut (18.5, 23.5) a 7.5 ×
    // 7.5 square goes missing, and the dog-ear laid into it gives the page its diagonal edge.
    return DLClosedPolygon({{left, bottom}, {right, bottom}, {right, cut.y}, {cut.x, cut.y}, {cut.x, top}, {left, top}});
}

// A right triangle with its right angle at `corner` and legs going up and right: (19, 23) with
// size 8 gives (19, 31) and (27, 23).
BezierPath dogEar(Point corner, double size)
{
    return DLClosedPolygon({corner, {corner.x, corner.y + size}, {corner.x + size, corner.y}});
}

// `paint` inside a transparency layer that casts `shadow`.
void withShadowLayer(Context& context, const Shadow& shadow, const std::function<void()>& paint)
{
    context.saveGState();
    // The shadow has to be set before the layer begins, so that the finished layer casts it once
    // as a whole instead of each fill inside casting its own.
    DLSetArtworkShadow(context, shadow);
    context.beginTransparencyLayer();
    paint();
    context.endTransparencyLayer();
    context.restoreGState();
}

// A null `shadow` means plain text; alignment 2 centres the line in `rect`.
void caption(const QString& text, const Rect& rect, const Shadow* shadow)
{
    const platform::Font font = DLArtworkFont(platform::FontRole::TitleBar, DLArtworkFontSize::Mini);
    const Color color = Color::whiteColor().colorWithAlphaComponent(0.9);
    if (shadow)
        DLDrawWithShadow(*shadow, [&] { DLDrawTextBlock(text, rect, font, color, 2); });
    else
        DLDrawTextBlock(text, rect, font, color, 2);
}

enum class Order { CaptionLast, CaptionBeforeDogEar };

// The single-page icons: page in `gradient`, its rim, the dog-ear and the caption.
void drawPageIcon(const Gradient& gradient, const QString& text, const Rect& textRect, const Shadow* textShadow,
                  Order order)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setBlendMode(platform::BlendMode::Normal);
    const BezierPath sheet = page(4, 2, 26, 31, {18.5, 23.5});
    const Shadow& exportShadow = DLLooksmith::exportIconShadow();
    withShadowLayer(*context, exportShadow, [&] { DLFillWithGradient(sheet, gradient, 90); });
    // With no blur and an offset of one point down, this leaves a crisp light line under the edges
    // that face up, the notch's floor included.
    DLDrawInnerShadow(sheet, Shadow(Color::whiteColor().colorWithAlphaComponent(0.3), {0, -1}, 0));
    const auto ear = [&] {
        withShadowLayer(*context, exportShadow, [&] { DLFillWithGradient(dogEar({19, 23}, 8), DLStyle::pageGradient(), 45); });
    };
    if (order == Order::CaptionBeforeDogEar) {
        caption(text, textRect, textShadow);
        ear();
    } else {
        ear();
        caption(text, textRect, textShadow);
    }
    context->restoreGState();
}

} // namespace

namespace DLExportFormatIcons {

void pngToolBarIcon()
{
    drawPageIcon(DLStyle::pngGradient(), QStringLiteral("PNG"), Rect(4, 6, 23, 11), nullptr, Order::CaptionLast);
}

void svgToolBarIcon()
{
    drawPageIcon(DLStyle::svgGradient(), QStringLiteral("SVG"), Rect(4, 5, 23, 12), &DLStyle::iconTextShadow(),
                 Order::CaptionBeforeDogEar);
}

void pdfToolBarIcon()
{
    drawPageIcon(DLStyle::pdfGradient(), QStringLiteral("PDF"), Rect(4, 6, 23, 11), &DLStyle::iconTextShadow(),
                 Order::CaptionLast);
}

void tiffToolBarIcon()
{
    drawPageIcon(DLStyle::tiffGradient(), QStringLiteral("TIFF"), Rect(4, 5, 23, 12), &DLStyle::iconTextShadow(),
                 Order::CaptionBeforeDogEar);
}

void srcToolBarIcon()
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setBlendMode(platform::BlendMode::Normal);
    // Fill, rim and dog-ear share one layer, so each sheet casts a single shadow onto what lies
    // behind it.
    const auto sheet = [&](const BezierPath& outline, const Gradient& fill, const Color& stroke, Point ear) {
        withShadowLayer(*context, DLStyle::iconShadow(), [&] {
            DLFillWithGradient(outline, fill, 90);
            context->setStrokeColor(stroke);
            context->setLineWidth(1);
            context->strokePath(outline);
            DLFillWithGradient(dogEar(ear, 7), DLStyle::pageGradient(), 45);
        });
    };
    // The rear sheet goes first; the front one is the same outline moved 5 left and 5 down.
    // Half-point coordinates let the 1-point rim cover whole points, 9 to 10 for the edge at 9.5.
    sheet(page(9.5, 6.5, 27.5, 30.5, {21, 24}), DLStyle::pngGradient(), DLStyle::pngStrokeColor(), {21, 24});
    sheet(page(4.5, 1.5, 22.5, 25.5, {16, 19}), DLStyle::srcGradient(), DLStyle::srcStrokeColor(), {16, 19});
    platform::Font font = DLArtworkFont(platform::FontRole::TitleBar, DLArtworkFontSize::Mini);
    font = font.withSize(7);
    DLDrawWithShadow(DLStyle::iconTextShadow(), [&] {
        DLDrawTextBlock(QStringLiteral("SRC"), Rect(2, 1, 23, 11), font, DLStyle::textIconColor(), 2);
    });
    context->restoreGState();
}

std::shared_ptr<platform::Image> toolbarIconUsingSelector(const QString& selector)
{
    static const QHash<QString, void (*)()> icons = {
        {QStringLiteral("pngToolBarIcon"), &pngToolBarIcon}, {QStringLiteral("svgToolBarIcon"), &svgToolBarIcon},
        {QStringLiteral("pdfToolBarIcon"), &pdfToolBarIcon}, {QStringLiteral("tiffToolBarIcon"), &tiffToolBarIcon},
        {QStringLiteral("srcToolBarIcon"), &srcToolBarIcon},
    };
    // An unknown name yields a null function pointer here, which becomes the null image below.
    const auto draw = icons.value(selector);
    if (!draw)
        return nullptr;
    return DLLooksmith::imageDrawnBy({32, 32}, draw);
}

} // namespace DLExportFormatIcons
