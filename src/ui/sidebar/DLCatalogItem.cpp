/*
 * Draws the tiles of a sidebar catalog and answers their mouse events: library objects, canvases,
 * simulated controls, an add button and titles. A tile makes its view once, in initWithObject,
 * sized from size(); the view and the tile point at each other, and the tile's destructor takes
 * the view down. Handlers update the pressed and hovered flags, request a redraw and go to the
 * catalog for selecting, adding, focusing or removing. The draw methods paint into the current
 * Context in a space where y grows downwards, with the caption in a band at the bottom.
 */
#include "ui/sidebar/DLCatalogItem.h"

#include "artwork/DLStyle.h"
#include "foundation/DLGeometry.h"
#include "foundation/ImageAdditions.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLShadow.h"
#include "platform/Bitmap.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"
#include "platform/ui/Event.h"
#include "render/DLCanvasRenderer.h"
#include "ui/sidebar/DLCatalogItemView.h"
#include "ui/sidebar/DLCatalogView.h"
#include "ui/sidebar/DLSimulatedControl.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::TextAlignment;

namespace {

constexpr double kCatalogCaptionSize = 12;
constexpr double kCatalogTitleSize = 30;
// The largest side of an image tile's picture.
constexpr double kCatalogImageSide = 82;

// Clamps to low…high, testing the low end first. A content height of 60 plus 40 for the caption
// stays 100 within 20…200, while 300 plus 40 becomes 200.
double dlCatalogLimit(double value, double low, double high)
{
    // NaN from a damaged size reads as the low end.
    if (!(value >= low))
        return low;
    return std::min(value, high);
}

// The 10-point checkerboard behind transparent colours, made once.
const std::shared_ptr<platform::Image>& dlCatalogCheckerboard()
{
    static const std::shared_ptr<platform::Image> image = foundation::checkerboardImageWithSize(10);
    return image;
}

// Fills the path with the theme's inner shadow, clipped to the path's box:
// the shadow of everything outside the shape falls inside it.
void dlCatalogFillInnerShadow(Context& context, const BezierPath& shape, const platform::Shadow& shadow)
{
    // A shadow without a colour counts as black. The colour is split in two: its opaque form does
    // the drawing, and its alpha is applied once, to the finished outer layer.
    const Color shadowColor = shadow.shadowColor().value_or(Color::blackColor());
    const Color opaque = shadowColor.colorWithAlphaComponent(1);
    context.saveGState();
    context.clipToRect(shape.bounds());
    context.clearShadow();
    // Set before the outer layer begins, so it fades the composed result. Applied to the fill or
    // the shadow inside, it would upset the full coverage that the source-out step relies on.
    context.setAlpha(shadowColor.alphaComponent());
    context.beginTransparencyLayer();
    context.setShadow(shadow.shadowOffset(), shadow.shadowBlurRadius(), opaque);
    // Source-out keeps the source in proportion to what the destination leaves uncovered. Where
    // the shape lies on its own full shadow nothing remains; where the shadow thins towards an
    // edge the colour shows, so 30 % shadow coverage leaves 70 % ink. Shadow and mode are set
    // before the inner layer begins, so they act on that layer as a whole.
    context.setBlendMode(platform::BlendMode::SourceOut);
    context.beginTransparencyLayer();
    context.setFillColor(opaque);
    context.fillPath(shape);
    context.endTransparencyLayer();
    context.endTransparencyLayer();
    context.restoreGState();
}

// The stroke is centred on the path, so a width of 3 on a path 1.5 points from the edge covers the
// outermost 3 points. The colour and width stay set in the context afterwards, since no state is
// saved here.
void dlCatalogStroke(Context& context, const BezierPath& shape, const Color& color, double width)
{
    context.setStrokeColor(color);
    context.setLineWidth(width);
    context.strokePath(shape);
}

} // namespace

void DLCatalogDrawImage(Context& context, const platform::Image& image, const Rect& rect, bool flipped)
{
    // The square root of the determinant is the mean scale of both axes: a context scaled 2 by 2
    // has determinant 4 and asks for the 2x picture. The absolute value is needed because a
    // mirrored context has a negative determinant. Zero or non-finite results fall back to 1.
    const double scale = std::sqrt(std::abs(context.ctm().determinant()));
    const platform::Image::Representation* representation =
        image.bestRepresentationForScale(std::isfinite(scale) && scale > 0 ? scale : 1);
    if (!representation || representation->bitmap.isNull())
        return;
    const Rect r = rect.standardized();
    if (!flipped) {
        context.drawImage(representation->bitmap, r);
        return;
    }
    // The context draws images upright in a y-up space: mirror about the rect.
    context.saveGState();
    // Together with the scale below, this maps y to minY + maxY − y, so the rect lands on itself.
    // For a rect from 10 to 30 the sum is 40: 10 goes to 30 and 30 to 10. The translation has to
    // come before the scale, or its direction would be reversed.
    context.translateCTM(0, r.minY() + r.maxY());
    context.scaleCTM(1, -1);
    context.drawImage(representation->bitmap, r);
    context.restoreGState();
}

// MARK: base tile

DLCatalogItem::DLCatalogItem() = default;

// The tile disposes of its view, which may already be gone. The view's pointer back to the tile is
// cleared first, so that nothing the view does while being taken down reaches a tile in
// destruction.
DLCatalogItem::~DLCatalogItem()
{
    DLCatalogItemView* view = m_view.data();
    if (!view)
        return;
    view->setCatalogItem(nullptr);
    // Removed from inside one of its own handlers: let it go afterwards.
    if (view->isHandlingEvent()) {
        view->removeFromSuperview();
        view->deleteLater();
    } else {
        delete view;
    }
}

// May be called again: the view is made only the first time, later calls just replace the object,
// title and content size and leave the view's frame alone. The frame comes from size(), so
// whatever a subclass's size() depends on must be set before this runs.
void DLCatalogItem::initWithObject(const platform::ObjectPtr& object, const QString& title, Size contentSize)
{
    m_object = object;
    m_title = title;
    m_contentSize = contentSize;
    if (!m_view) {
        const Size s = size();
        // The floor of 0 matters for tiles whose size can go negative, such as a title tile
        // outside a catalog, whose width is −60.
        m_view = new DLCatalogItemView(Rect(0, 0, std::max(0.0, s.width), std::max(0.0, s.height)));
    }
    m_view->setCatalogItem(this);
}

Size DLCatalogItem::size() const
{
    // The extra 40 points hold the caption under the content; both sides are clamped, so a tile
    // stays between 30 × 20 and 200 × 200.
    return Size(dlCatalogLimit(m_contentSize.width, 30, 200), dlCatalogLimit(m_contentSize.height + 40, 20, 200));
}

Rect DLCatalogItem::bounds() const
{
    const Size s = size();
    return Rect(0, 0, s.width, s.height);
}

Rect DLCatalogItem::contentBounds() const
{
    // Centres the content across the tile and puts it at the top. The content size is not clamped
    // here: 20 wide in the minimum tile of 30 starts at x = 5, while 260 wide in a tile of 200
    // starts at −30 and sticks out on both sides.
    return Rect((size().width - m_contentSize.width) / 2, 0, m_contentSize.width, m_contentSize.height).integral();
}

DLCatalogView* DLCatalogItem::catalog() const
{
    // The downcast holds because setCatalog, which fills the pointer, accepts only a
    // DLCatalogView.
    return static_cast<DLCatalogView*>(m_catalog.data());
}

void DLCatalogItem::setCatalog(DLCatalogView* catalog)
{
    m_catalog = catalog;
}

void DLCatalogItem::setNeedsDisplay(bool flag)
{
    // A redraw already asked for can't be withdrawn, so false does nothing. The counter below also
    // rises for tiles that have no view.
    if (!flag)
        return;
    ++m_displayRequests;
    if (m_view)
        m_view->setNeedsDisplay(true);
}

void DLCatalogItem::drawCaption(const Rect& rect, double fontSize, const Color& color, TextAlignment alignment) const
{
    // Written as a negated comparison, so a NaN width is refused along with zero and negative
    // ones.
    Context* context = Context::current();
    if (!context || m_title.isEmpty() || !(rect.size.width > 0))
        return;
    platform::Font font = platform::Font::fontWithName(QStringLiteral("Avenir-Medium"), fontSize);
    if (font.isNull())
        font = platform::Font::systemFont(fontSize);
    platform::ParagraphStyle style;
    style.alignment = alignment;
    const platform::TextLayout layout(m_title, font, color, style, rect.size.width);
    context->saveGState();
    // The layout wraps at the rect's width but knows nothing of its height; the clip cuts off the
    // lines that don't fit.
    context->clipToRect(rect);
    context->drawText(layout, rect.origin, true);
    context->restoreGState();
}

void DLCatalogItem::draw() const
{
    // A stand-in picture for kinds that draw nothing of their own.
    Context* context = Context::current();
    if (!context)
        return;
    const Size s = size();
    context->setFillColor(m_isPressed ? Color::colorWithWhite(1, 0.8) : Color::colorWithSRGBRed(1, 0, 0, 0.8));
    context->fillRect(bounds());
    context->setFillColor(Color::colorWithSRGBRed(1, 1, 0, 0.8));
    context->fillRect(contentBounds());
    drawCaption(Rect(0, s.height - 16, s.width, 20), kCatalogCaptionSize, Color::blackColor(), TextAlignment::Center);
}

void DLCatalogItem::mouseDown(platform::ui::Event&)
{
    // Selecting runs catalog code that may let go of this tile; the local reference keeps it alive
    // for the flag and the redraw that follow.
    const auto keep = self();
    if (isSelectable())
        if (DLCatalogView* grid = catalog())
            grid->selectItem(keep);
    m_isPressed = true;
    setNeedsDisplay(true);
}

void DLCatalogItem::mouseUp(platform::ui::Event&)
{
    m_isPressed = false;
    setNeedsDisplay(true);
}

void DLCatalogItem::mouseDragged(platform::ui::Event&) {}

void DLCatalogItem::mouseMoved(platform::ui::Event&)
{
    // Hovering is worked out from the pointer's present position, not from the event, so a late
    // event can't mark a tile the pointer has already left. Without a view the tile is never
    // hovered.
    m_isHovered = m_view && m_view->bounds().containsPoint(m_view->mousePosition());
    setNeedsDisplay(true);
}

void DLCatalogItem::mouseEntered(platform::ui::Event& event)
{
    mouseMoved(event);
}

void DLCatalogItem::mouseExited(platform::ui::Event&)
{
    m_isHovered = false;
    setNeedsDisplay(true);
}

void DLCatalogItem::remove()
{
    // self() gives an owning reference that lasts until removeItem returns, so the tile survives
    // being dropped by the catalog during the call.
    if (DLCatalogView* grid = catalog())
        grid->removeItem(self());
}

// MARK: library item tile

Color DLLibraryCatalogItem::shadeColor()
{
    return Color::colorWithWhite(0, 0.425);
}

// Fits a picture into the 82-point square whose corner is at (9, 9), shrinking but never enlarging
// it. A size of 164 × 41 is halved to 82 × 20.5 and, around the centre (50, 50), placed at x = 9
// and y = round(39.75) = 40. Only the origin is rounded, not the size.
Rect DLLibraryCatalogItem::imagePictureRect(Size imageSize)
{
    double width = imageSize.width, height = imageSize.height;
    if (width > kCatalogImageSide || height > kCatalogImageSide) {
        const double scale = kCatalogImageSide / std::max(width, height);
        width *= scale;
        height *= scale;
    }
    // Keeps very thin pictures visible: 820 × 2 shrinks to 82 × 0.2 and is drawn 1 point high. A
    // NaN side also becomes 1.
    width = dlCatalogLimit(width, 1, kCatalogImageSide);
    height = dlCatalogLimit(height, 1, kCatalogImageSide);
    const Rect area(9, 9, kCatalogImageSide, kCatalogImageSide);
    return Rect(std::round(area.midX() - width / 2), std::round(area.midY() - height / 2), width, height);
}

// The object's dynamic type picks the picture; an object of no listed type gets its caption alone.
// The pictures use fixed coordinates in a 100-point square, and with content 100 high the tile is
// 140, so the caption starts at 102, just below the selection ring.
void DLLibraryCatalogItem::draw() const
{
    const platform::ObjectPtr& item = object();
    if (std::dynamic_pointer_cast<DLColor>(item))
        drawColor();
    else if (std::dynamic_pointer_cast<DLGradient>(item))
        drawGradient();
    else if (std::dynamic_pointer_cast<DLShadow>(item))
        drawShadow();
    else if (std::dynamic_pointer_cast<DLImage>(item))
        drawImage();
    const Size s = size();
    drawCaption(Rect(0, s.height - 38, s.width, 40), kCatalogCaptionSize,
                isSelected() ? DLStyle::symbolHighlightColor() : DLStyle::dropBaseColor(), TextAlignment::Center);
}

void DLLibraryCatalogItem::drawColor() const
{
    Context* context = Context::current();
    auto color = std::dynamic_pointer_cast<DLColor>(object());
    if (!context || !color)
        return;
    const BezierPath disc = BezierPath::bezierPathWithOvalInRect(Rect(9.5, 9.5, 81, 81));
    // The checkerboard goes down first and shows through wherever the colour's alpha is below 1;
    // an opaque colour hides it entirely.
    context->setFillColor(Color::colorWithPatternImage(dlCatalogCheckerboard()));
    context->fillPath(disc);
    context->setFillColor(color->nsColor());
    context->fillPath(disc);
    dlCatalogStroke(*context, BezierPath::bezierPathWithOvalInRect(Rect(10.5, 10.5, 79, 79)), shadeColor(), 3);
    if (isSelected())
        dlCatalogStroke(*context, BezierPath::bezierPathWithOvalInRect(Rect(1.5, 1.5, 97, 97)),
                        DLStyle::symbolHighlightColor(), 3);
}

void DLLibraryCatalogItem::drawGradient() const
{
    Context* context = Context::current();
    auto gradient = std::dynamic_pointer_cast<DLGradient>(object());
    if (!context || !gradient)
        return;
    const Rect box(9.5, 9.5, 81, 81);
    const BezierPath shape = BezierPath::bezierPathWithRoundedRect(box, 7, 7);
    context->setFillColor(Color::colorWithPatternImage(dlCatalogCheckerboard()));
    context->fillPath(shape);
    context->saveGState();
    context->clipToPath(shape);
    // The sample runs from left to right at mid-height for every gradient, and the clip gives it
    // the rounded corners.
    context->drawLinearGradient(gradient->nsGradient(), Point(box.minX(), box.midY()), Point(box.maxX(), box.midY()),
                                0);
    // The clip must be gone before the border is stroked: the border covers 9 to 12, while the
    // clip starts at 9.5 and would shave off its outer half point.
    context->restoreGState();
    dlCatalogStroke(*context, BezierPath::bezierPathWithRoundedRect(Rect(10.5, 10.5, 79, 79), 5, 5), shadeColor(), 3);
    if (isSelected())
        dlCatalogStroke(*context, BezierPath::bezierPathWithRoundedRect(Rect(1.5, 1.5, 97, 97), 12, 12),
                        DLStyle::symbolHighlightColor(), 3);
}

void DLLibraryCatalogItem::drawShadow() const
{
    Context* context = Context::current();
    auto shadow = std::dynamic_pointer_cast<DLShadow>(object());
    if (!context || !shadow)
        return;
    const BezierPath disc = BezierPath::bezierPathWithOvalInRect(Rect(9.5, 9.5, 81, 81));
    // A faint checkerboard, so that the shadow reads as one.
    if (const auto& checkerboard = dlCatalogCheckerboard())
        if (const auto* representation = checkerboard->bestRepresentationForScale(1)) {
            // The alpha is set before the layer begins, so the checkerboard is faded as one
            // picture. Clip and alpha end with the restore and don't touch the shadow drawn next.
            context->saveGState();
            context->setAlpha(0.8);
            context->beginTransparencyLayer();
            context->clipToPath(disc);
            context->drawTiledImage(representation->bitmap, Rect(Point(151, 145), checkerboard->size()));
            context->endTransparencyLayer();
            context->restoreGState();
        }
    // A shadow whose colour is not a DLColor is shown in black. Just its colour and opacity enter
    // the sample; blur and offset are not drawn.
    auto colorItem = std::dynamic_pointer_cast<DLColor>(shadow->color());
    const Color base = colorItem ? colorItem->nsColor() : Color::blackColor();
    const platform::Gradient fade({base.colorWithAlphaComponent(shadow->opacity()), base.colorWithAlphaComponent(0)},
                                  {0.0, 1.0});
    context->saveGState();
    context->clipToPath(disc);
    // The fade runs from radius 3, at the shadow's own opacity, to radius 40, at zero, so it is at
    // half strength at 21.5. Drawing before the start fills the innermost 3 points, which would
    // otherwise stay empty.
    context->drawRadialGradient(fade, Point(51, 51), 3, Point(51, 51), 40,
                                platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
    context->restoreGState();
    if (isSelected())
        dlCatalogStroke(*context, BezierPath::bezierPathWithOvalInRect(Rect(1.5, 1.5, 97, 97)),
                        DLStyle::symbolHighlightColor(), 3);
}

void DLLibraryCatalogItem::drawImage() const
{
    Context* context = Context::current();
    auto image = std::dynamic_pointer_cast<DLImage>(object());
    if (!context || !image)
        return;
    // The picture of the scale 1 resource sets both the size and the place. When there is none,
    // only the selection ring is drawn.
    const auto resource = image->imageResourceWithScale(1);
    const auto picture = resource ? resource->bitmapImage() : nullptr;
    if (picture)
        DLCatalogDrawImage(*context, *picture, imagePictureRect(picture->size()), true);
    if (isSelected())
        dlCatalogStroke(*context, BezierPath::bezierPathWithRoundedRect(Rect(1.5, 1.5, 97, 97), 12, 12),
                        DLStyle::symbolHighlightColor(), 3);
}

// MARK: canvas tile

Size DLCanvasCatalogItem::size() const
{
    // Canvas tiles are all 200 wide whatever their content; the height adds 20 for the caption, so
    // content 120 high gives 140.
    return Size(200, dlCatalogLimit(contentSize().height + 20, 20, 200));
}

void DLCanvasCatalogItem::mouseDown(platform::ui::Event& event)
{
    // Held across both calls, since selecting in the base handler may already release the tile
    // before the catalog is asked to focus on it.
    const auto keep = self();
    DLCatalogItem::mouseDown(event);
    // Exactly 2, so the third click of a quick series doesn't focus again.
    if (event.clickCount == 2)
        if (DLCatalogView* grid = catalog())
            grid->focusOnItem(keep);
}

// Fits a canvas into the tile less 10 points above and below, never enlarging it, and reports the
// factor used. For a canvas of 400 × 300 in a tile of 200 × 200 the room is 200 × 180, the factors
// are 0.5 and 0.6, and the smaller gives 200 × 150. The final shift moves the centred picture up
// by about half the caption's height.
Rect DLCanvasCatalogItem::canvasPictureRect(Size canvasSize, Size tileSize, double* scale)
{
    const Rect tile(0, 0, tileSize.width, tileSize.height);
    const Rect available = tile.insetBy(0, 10);
    double factor = 1;
    Size picture = canvasSize;
    if (canvasSize.width > available.size.width || canvasSize.height > available.size.height) {
        factor = std::min(available.size.width / canvasSize.width, available.size.height / canvasSize.height);
        // Damaged sizes give NaN or negative factors; they become 0, which draw() takes as a sign
        // to render nothing.
        if (!std::isfinite(factor) || factor < 0)
            factor = 0;
        picture = Size(canvasSize.width * factor, canvasSize.height * factor);
    }
    if (scale)
        *scale = factor;
    return pixelAlignedRect(centeredRectOfSize(picture, tile)).offsetBy(-0.5, -10.5);
}

void DLCanvasCatalogItem::draw() const
{
    Context* context = Context::current();
    if (!context)
        return;
    const Size s = size();
    if (auto canvas = std::dynamic_pointer_cast<DLCanvas>(object())) {
        const Size canvasSize = canvas->size();
        double scale = 1;
        // The factor is handed on to the renderer, so the canvas is rendered at the size it is
        // shown at rather than in full and then shrunk.
        const Rect picture = canvasPictureRect(canvasSize, s, &scale);
        if (scale > 0)
            if (const auto renderer = DLCanvasRenderer::rendererOfCanvas(*canvas))
                if (const auto image = renderer->imageForRect(Rect(Point(0, 0), canvasSize), scale,
                                                              DLCanvasRenderModeBackground | DLCanvasRenderModeContent))
                    DLCatalogDrawImage(*context, *image, picture, true);
        context->setStrokeColor(Color::colorWithWhite(0, 0.1));
        context->setLineWidth(1);
        // Half the line's width inwards, so the outline lies wholly within the picture's edge; the
        // 3-point selection stroke is inset by 1.5 for the same reason.
        context->strokeRect(picture.insetBy(0.5, 0.5));
        if (isSelected())
            dlCatalogStroke(*context, BezierPath::bezierPathWithRect(picture.insetBy(1.5, 1.5)),
                            DLStyle::symbolHighlightColor(), 3);
    }
    drawCaption(Rect(0, s.height - 19, s.width, 20), kCatalogCaptionSize,
                isSelected() ? DLStyle::symbolHighlightColor() : DLStyle::dropBaseColor(), TextAlignment::Center);
}

// MARK: control tile

DLControlCatalogItem::DLControlCatalogItem() = default;

DLControlCatalogItem::~DLControlCatalogItem() = default;

void DLControlCatalogItem::initWithObject(const platform::ObjectPtr& object, const QString& title, Size contentSize)
{
    // The control first: the tile's size (and so its view's) follows it.
    m_control = DLSimulatedControl::simulatedControlWithDesk(std::dynamic_pointer_cast<DLDesk>(object));
    DLCatalogItem::initWithObject(object, title, contentSize);
}

// Takes ownership and destroys the control held before. Nothing else changes here: a view already
// made keeps its frame, and no redraw is requested.
void DLControlCatalogItem::setSimulatedControl(std::unique_ptr<DLSimulatedControl> control)
{
    m_control = std::move(control);
}

Size DLControlCatalogItem::size() const
{
    if (!m_control)
        return DLCatalogItem::size();
    // The control sets the width, with no upper limit, unlike the other tiles. Its height gets 20
    // for the caption and stops at 200: a control 60 high makes a tile of 80.
    const Size control = m_control->size();
    return Size(std::max(0.0, control.width), dlCatalogLimit(control.height + 20, 20, 200));
}

void DLControlCatalogItem::draw() const
{
    if (m_control)
        m_control->draw();
    const Size s = size();
    drawCaption(Rect(0, s.height - 19, s.width, 20), kCatalogCaptionSize,
                isSelected() ? DLStyle::symbolHighlightColor() : DLStyle::dropBaseColor(), TextAlignment::Center);
}

// Controls work in the view's coordinates, whereas events carry window coordinates; the null view
// stands for the window. Without a view the window point is passed on as it is.
Point DLControlCatalogItem::pointInView(const platform::ui::Event& event) const
{
    return view() ? view()->convertPointFromView(event.locationInWindow, nullptr) : event.locationInWindow;
}

void DLControlCatalogItem::mouseDown(platform::ui::Event& event)
{
    // The tile's own handling comes first, so the tile is selected before the control reacts to
    // the press.
    DLCatalogItem::mouseDown(event);
    if (m_control)
        m_control->mouseDown(pointInView(event));
}

void DLControlCatalogItem::mouseUp(platform::ui::Event& event)
{
    DLCatalogItem::mouseUp(event);
    if (m_control)
        m_control->mouseUp(pointInView(event));
}

void DLControlCatalogItem::mouseDragged(platform::ui::Event& event)
{
    DLCatalogItem::mouseDragged(event);
    if (m_control)
        m_control->mouseDragged(pointInView(event));
    // The base handler for dragging does nothing, so the redraw has to be requested here; the
    // other mouse handlers get theirs from the base class.
    setNeedsDisplay(true);
}

void DLControlCatalogItem::mouseMoved(platform::ui::Event& event)
{
    DLCatalogItem::mouseMoved(event);
    if (m_control)
        m_control->mouseMoved(pointInView(event));
}

void DLControlCatalogItem::mouseEntered(platform::ui::Event& event)
{
    // The base handler goes through mouseMoved, so the control is told of a move before it is told
    // of the entry.
    DLCatalogItem::mouseEntered(event);
    if (m_control)
        m_control->mouseEntered(pointInView(event));
}

void DLControlCatalogItem::mouseExited(platform::ui::Event& event)
{
    DLCatalogItem::mouseExited(event);
    if (m_control)
        m_control->mouseExited(pointInView(event));
}

// MARK: add tile

std::shared_ptr<DLAddCatalogItem> DLAddCatalogItem::addCatalogItemWithObject(const platform::ClassInfo* itemClass,
                                                                             const QString& title, Size contentSize,
                                                                             bool circular)
{
    // An add tile carries no object, only the class to add. Class and shape are set after the tile
    // and its view are made, which works because its size depends on neither.
    auto item = catalogItemWithObject<DLAddCatalogItem>(nullptr, title, contentSize);
    item->m_itemClass = itemClass;
    item->m_circular = circular;
    return item;
}

std::optional<platform::Cursor> DLAddCatalogItem::hoverCursor() const
{
    return platform::Cursor::standard(platform::Cursor::Shape::PointingHand);
}

// The whole click happens on the press: press, add, release. The release is played here with the
// same event, so the tile doesn't stay pressed if the real one never arrives.
void DLAddCatalogItem::mouseDown(platform::ui::Event& event)
{
    // The catalog receives this reference, and it also keeps the tile alive for the release below
    // should adding an item replace the tiles.
    const auto keep = std::static_pointer_cast<DLAddCatalogItem>(self());
    DLCatalogItem::mouseDown(event);
    if (DLCatalogView* grid = catalog())
        grid->addItemOfKind(keep);
    DLCatalogItem::mouseUp(event);
}

void DLAddCatalogItem::draw() const
{
    Context* context = Context::current();
    if (!context)
        return;
    // Both colour changes may yield no value: the lightened fill then falls back to white, and the
    // darkened one for a pressed tile to the unpressed fill.
    Color fill = DLStyle::dropBaseColor().highlightWithLevel(0.95).value_or(Color::whiteColor());
    if (isPressed())
        fill = fill.shadowWithLevel(0.1).value_or(fill);
    const Rect box(12, 12, 76, 76);
    const BezierPath shape =
        m_circular ? BezierPath::bezierPathWithOvalInRect(box) : BezierPath::bezierPathWithRoundedRect(box, 11, 11);
    context->setFillColor(fill);
    context->fillPath(shape);
    dlCatalogFillInnerShadow(*context, shape, DLStyle::dropInnerShadow());

    const Color& ink = isHovered() ? DLStyle::symbolHighlightColor() : DLStyle::dropBaseColor();
    BezierPath plus;
    // Two strokes of 15 points, each from 43 to 58, crossing at (50.5, 50.5), near the middle of
    // the box.
    plus.moveToPoint(Point(58, 50.5));
    plus.lineToPoint(Point(43, 50.5));
    plus.moveToPoint(Point(50.5, 58));
    plus.lineToPoint(Point(50.5, 43));
    // Limits the edge shadow to the plus sign; without the restore the caption would be drawn with
    // it as well.
    context->saveGState();
    context->setShadow(DLStyle::symbolEdgeShadow());
    dlCatalogStroke(*context, plus, ink, 3);
    context->restoreGState();

    const Size s = size();
    drawCaption(Rect(0.5, s.height - 38, s.width, 20), kCatalogCaptionSize, ink, TextAlignment::Center);
}

// MARK: title tile

Size DLTitleCatalogItem::size() const
{
    // The width follows the catalog's current width on each call, so 400 gives 340. Outside a
    // catalog it is −60, which drawCaption refuses to draw.
    const DLCatalogView* grid = catalog();
    return Size((grid ? grid->bounds().width() : 0) - 60, 50);
}

void DLTitleCatalogItem::draw() const
{
    const Size s = size();
    drawCaption(Rect(5.5, 0, s.width, 50), kCatalogTitleSize, Color::grayColor(), TextAlignment::Left);
}
