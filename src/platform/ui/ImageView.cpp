/*
 * Paints an image inside a bordered well and keeps the view's drop-target registration in step
 * with its editable flag. Setters store their state and ask for a repaint where the look changes;
 * drawRect then takes the placement from imageRect, whose zero-width result means there is no
 * image to draw. The drag methods here refuse, so a subclass overrides them to take drops.
 */
#include "platform/ui/ImageView.h"

#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Pasteboard.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

ImageView::ImageView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

ImageView::~ImageView() { unregisterDraggedTypes(this); }

void ImageView::setImage(const std::shared_ptr<Image>& image)
{
    m_image = image;
    setNeedsDisplay(true);
}

void ImageView::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    m_editable = editable;
    // The types are asked for only at this moment, so a subclass whose list changes later must
    // switch editing off and on again.
    if (m_editable)
        registerForDraggedTypes(this, this, draggedTypes());
    else
        unregisterDraggedTypes(this);
}

QStringList ImageView::draggedTypes() const
{
    return {PasteboardType::fileURL, PasteboardType::png, PasteboardType::tiff};
}

void ImageView::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    setNeedsDisplay(true);
}

bool ImageView::sendAction()
{
    if (!m_action)
        return false;
    m_action(*this);
    return true;
}

Rect ImageView::imageRect() const
{
    const Rect area = bounds().insetBy(3, 3);
    if (!m_image || area.size.width <= 0 || area.size.height <= 0)
        return Rect(area.midX(), area.midY(), 0, 0);
    const Size size = m_image->size();
    // The negated comparisons also reject NaN, which would pass a plain <= 0 test.
    if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return Rect(area.midX(), area.midY(), 0, 0);
    // The 1.0 prevents enlargement. With bounds of 106 by 56 at the origin, the area is 100 by 50;
    // a 200 by 50 image gets scale 0.5 and lands at (3, 15.5), 100 by 25.
    const double scale = std::min({1.0, area.size.width / size.width, area.size.height / size.height});
    const double w = size.width * scale;
    const double h = size.height * scale;
    return Rect(area.midX() - w / 2, area.midY() - h / 2, w, h);
}

void ImageView::drawRect(const Rect&)
{
    Context* context = Context::current();
    if (!context)
        return;
    // The well.
    const Rect well = bounds().insetBy(0.5, 0.5);
    context->setFillColor(Color::colorWithWhite(0.96, 1));
    context->fillRect(well);
    context->setStrokeColor(Color::colorWithWhite(0.6, 1));
    context->setLineWidth(1);
    context->strokeRect(well);
    if (!m_image)
        return;
    const Rect rect = imageRect();
    const double pixelsPerPoint = devicePixelRatioF();
    const Image::Representation* best =
        m_image->bestRepresentationForScale(rect.size.width > 0 ? pixelsPerPoint : 1);
    if (!best || rect.size.width <= 0)
        return;
    context->saveGState();
    // Set after the well is painted and inside the saved state, so only the image is dimmed.
    if (!m_enabled)
        context->setAlpha(0.5);
    context->drawImage(best->bitmap, rect);
    context->restoreGState();
}

DragOperation ImageView::draggingEntered(DraggingInfo&) { return DragOperationFlag::None; }

bool ImageView::performDragOperation(DraggingInfo&) { return false; }

} // namespace platform::ui
