/*
 * Draws imitation controls from named canvases of a desk and turns pointer positions into a
 * pressed state or a value. The factory picks the subclass from the desk's control number. Each
 * draw gets its pictures from stateImage, which finds the canvas, cuts off the margin and renders
 * the rest, and passes them to drawStateImage. Mouse methods change only members, which the next
 * draw reads. A missing canvas, renderer or context leaves that picture out instead of failing.
 */
#include "ui/sidebar/DLSimulatedControl.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "render/DLCanvasRenderer.h"
#include "ui/sidebar/DLCatalogItem.h"

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// The margin the control templates keep around a control's artwork.
constexpr double kSimulatedControlMargin = 15;
// These limits apply to dragged values only; setValue stores what it is given.
constexpr double kSimulatedMinimumValue = 0.1;
constexpr double kSimulatedMaximumValue = 0.9;

double dlSimulatedClampValue(double value)
{
    // std::clamp would let NaN through, so non-finite values are caught first. Positive infinity
    // therefore gives 0.1, not 0.9.
    if (!std::isfinite(value))
        return kSimulatedMinimumValue;
    return std::clamp(value, kSimulatedMinimumValue, kSimulatedMaximumValue);
}

} // namespace

DLSimulatedControl::DLSimulatedControl(std::shared_ptr<DLDesk> desk) : m_desk(std::move(desk)) {}

DLSimulatedControl::~DLSimulatedControl() = default;

std::unique_ptr<DLSimulatedControl> DLSimulatedControl::simulatedControlWithDesk(const std::shared_ptr<DLDesk>& desk)
{
    if (!desk)
        return nullptr;
    switch (desk->control()) {
    case 1: return std::make_unique<DLSimulatedUIButton>(desk);
    case 3: return std::make_unique<DLSimulatedUIProgressView>(desk);
    case 5: return std::make_unique<DLSimulatedUISlider>(desk);
    case 7: return std::make_unique<DLSimulatedUITextField>(desk);
    default: return nullptr;
    }
}

// Names are compared exactly, case included, and the first match wins.
std::shared_ptr<DLCanvas> DLSimulatedControl::stateCanvas(const QString& name) const
{
    if (!m_desk)
        return nullptr;
    for (const auto& [state, canvas] : m_desk->specialCanvases())
        if (state == name)
            return canvas;
    return nullptr;
}

Size DLSimulatedControl::stateSize(const QString& name) const
{
    const auto canvas = stateCanvas(name);
    if (!canvas)
        return Size(0, 0);
    const Size size = canvas->size();
    // A 130 × 60 canvas gives 100 × 30. One only 20 wide gives 0, not -10.
    return Size(std::max(0.0, size.width - 2 * kSimulatedControlMargin),
                std::max(0.0, size.height - 2 * kSimulatedControlMargin));
}

std::shared_ptr<platform::Image> DLSimulatedControl::stateImage(const QString& name, bool contentOnly) const
{
    const auto canvas = stateCanvas(name);
    if (!canvas)
        return nullptr;
    const Size size = stateSize(name);
    if (size.width <= 0 || size.height <= 0)
        return nullptr;
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(*canvas);
    if (!renderer)
        return nullptr;
    const unsigned mode = contentOnly ? unsigned(DLCanvasRenderModeContent)
                                      : unsigned(DLCanvasRenderModeBackground | DLCanvasRenderModeContent);
    // The rectangle starts at (15, 15), so the 130 × 60 canvas is rendered from there over 100 ×
    // 30 points.
    return renderer->imageForRect(Rect(kSimulatedControlMargin, kSimulatedControlMargin, size.width, size.height), 1,
                                  mode, 1.0);
}

void DLSimulatedControl::drawStateImage(const std::shared_ptr<platform::Image>& image, const Rect& rect)
{
    platform::Context* context = platform::Context::current();
    if (!context || !image)
        return;
    DLCatalogDrawImage(*context, *image, rect, true);
}

// MARK: button

void DLSimulatedUIButton::draw() const
{
    // There is no fall-back: a pressed button without a "Highlighted" canvas draws nothing.
    const auto image = stateImage(m_isPressed ? QStringLiteral("Highlighted") : QStringLiteral("Normal"));
    if (image)
        drawStateImage(image, Rect(Point(0, 0), image->size()));
}

void DLSimulatedUIButton::mouseDragged(Point point)
{
    // The area comes from the "Normal" canvas even while pressed, so it does not change with the
    // picture. Dragging out releases the button and dragging back in presses it again.
    const Size s = size();
    m_isPressed = Rect(0, 0, s.width, s.height).containsPoint(point);
}

// MARK: progress view

void DLSimulatedUIProgressView::draw() const
{
    const auto track = stateImage(QStringLiteral("Track"));
    if (!track)
        return;
    const Size trackSize = track->size();
    drawStateImage(track, Rect(Point(0, 0), trackSize));
    // The whole picture is squeezed, not cropped, and takes the track's height: at 0.4 on a track
    // 200 wide it is drawn 80 wide. Without a track it is not drawn at all.
    if (const auto progress = stateImage(QStringLiteral("Progress")))
        drawStateImage(progress, Rect(0, 0, trackSize.width * m_value, trackSize.height));
}

void DLSimulatedUIProgressView::mouseDragged(Point point)
{
    const double width = size().width;
    // On a width of 200, x = 50 gives 0.25 and x = 190 gives 0.95, held at 0.9. The width test
    // avoids dividing by zero when the track is missing.
    m_value = dlSimulatedClampValue(width > 0 ? point.x / width : kSimulatedMinimumValue);
}

// MARK: slider

DLSimulatedUISlider::Geometry DLSimulatedUISlider::geometryForValue(double value, Size minimumTrack,
                                                                   Size maximumTrack, double thumbWidth)
{
    // Rounding halves away from zero, as std::round does.
    Geometry g;
    const double tmin = minimumTrack.width;
    // With value 0.4, both tracks 150 wide and a thumb 30 wide, this track runs from 2 to 58, the
    // other from 62 to 148, and the thumb from 45 to 75. It covers the gap around its centre at
    // 60.
    g.minimumTrack = Rect(2, 16, std::round(value * tmin) - 4, minimumTrack.height);
    const double maxWidth = std::round((1 - value) * maximumTrack.width) - 4;
    // The right end is fixed 2 points inside the minimum track's width, even if the two pictures
    // differ in width.
    g.maximumTrack = Rect(tmin - maxWidth - 2, 16, maxWidth, maximumTrack.height);
    g.thumbX = std::round(value * tmin - thumbWidth / 2);
    return g;
}

void DLSimulatedUISlider::draw() const
{
    const auto minimum = stateImage(QStringLiteral("Track Minimum"));
    const auto maximum = stateImage(QStringLiteral("Track Maximum"));
    const QString thumbState = m_isHighlighted ? QStringLiteral("Thumb Highlighted") : QStringLiteral("Thumb Normal");
    // Content only, so the thumb canvas's background does not cover the tracks.
    const auto thumb = stateImage(thumbState, true);
    // A missing picture counts as 0 wide; its track then comes out at -4 and is skipped below.
    const Size minimumSize = minimum ? minimum->size() : Size(0, 0);
    const Size maximumSize = maximum ? maximum->size() : Size(0, 0);
    const Geometry g = geometryForValue(m_value, minimumSize, maximumSize, thumb ? thumb->size().width : 0);
    // A track squeezed below nothing (a value at a limit) is not drawn.
    if (maximum && g.maximumTrack.size.width > 0)
        drawStateImage(maximum, g.maximumTrack);
    if (minimum && g.minimumTrack.size.width > 0)
        drawStateImage(minimum, g.minimumTrack);
    if (thumb)
        drawStateImage(thumb, Rect(Point(g.thumbX, 0), thumb->size()));
}

void DLSimulatedUISlider::mouseDown(Point point)
{
    // The press sets the starting point for dragging, so the value does not jump to the pointer.
    m_lastMousePoint = point;
    m_isHighlighted = true;
}

void DLSimulatedUISlider::mouseDragged(Point point)
{
    const double moved = point.x - m_lastMousePoint.x;
    // Moving 15 points changes the value by 0.1. A non-finite movement counts as none and keeps
    // the value.
    m_value = dlSimulatedClampValue(m_value + (std::isfinite(moved) ? moved : 0) / kWidth);
    m_lastMousePoint = point;
}

// MARK: text field

void DLSimulatedUITextField::draw() const
{
    // The field has this one picture and handles no mouse input.
    const auto image = stateImage(QStringLiteral("Normal"));
    if (image)
        drawStateImage(image, Rect(Point(0, 0), image->size()));
}
