/*
 * Draws the picker's eyedropper icon from the cell's state and lets the button feed that state.
 * The button installs its own cell type, so toolCell() can cast without a check; colour and hover
 * changes go into the cell and are followed by a redraw request. Drawing takes two passes: the
 * black icon as one faded group, then the colour spots at full strength.
 */
#include "ui/colour/DLColorPickerToolButton.h"

#include "platform/BezierPath.h"
#include "platform/Context.h"

using platform::Color;
using platform::Point;
using platform::Rect;

DLColorPickerToolButtonCell::DLColorPickerToolButtonCell() = default;

std::unique_ptr<platform::ui::Cell> DLColorPickerToolButtonCell::copy() const
{
    return std::make_unique<DLColorPickerToolButtonCell>(*this);
}

// Pressed wins over hover: a highlighted cell gives 0.8 even while m_isOver is set.
double DLColorPickerToolButtonCell::iconOpacity() const
{
    if (isHighlighted())
        return 0.8;
    return m_isOver ? 0.65 : 0.5;
}

void DLColorPickerToolButtonCell::drawWithFrame(const Rect& frame, platform::ui::View&)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    auto line = [](Point a, Point b) {
        platform::BezierPath path;
        path.moveToPoint(a);
        path.lineToPoint(b);
        return path;
    };
    context->saveGState();
    context->translateCTM(frame.origin.x, frame.origin.y);
    context->setAlpha(iconOpacity());
    context->beginTransparencyLayer();
    // The strokes enter the layer at full strength, and only the finished group is faded. Where
    // the handle crosses the lens the overlap therefore comes out no darker than the rest.
    context->setAlpha(1);
    context->setStrokeColor(Color::blackColor());
    const platform::BezierPath lens = platform::BezierPath::bezierPathWithOvalInRect(Rect(4, 4, 19, 19));
    context->setLineWidth(2);
    context->strokePath(lens);
    if (state() == platform::ui::ControlState::On) {
        context->setFillColor(Color::colorWithDeviceWhite(0, 0.2));
        context->fillPath(lens);
    }
    context->setLineWidth(1);
    // 13.5 is the middle of the lens (4 + 19 / 2). A 1-wide stroke there covers 13 to 14, one
    // whole column.
    context->strokePath(line(Point(13.5, 5), Point(13.5, 22)));
    context->strokePath(platform::BezierPath::bezierPathWithOvalInRect(Rect(0.5, 0.5, 4, 4)));
    context->setLineWidth(2);
    context->strokePath(line(Point(4, 4), Point(7, 7)));
    context->setLineWidth(1);
    context->strokePath(line(Point(5, 13.5), Point(22, 13.5)));
    context->strokeRect(Rect(10.5, 10.5, 6, 6));
    context->endTransparencyLayer();
    context->restoreGState();

    // The spots are drawn outside the layer, so iconOpacity() doesn't fade them. The square from
    // 11 to 16 fits exactly inside the outline at 10.5 to 16.5, whose 1-wide stroke reaches in by
    // 0.5.
    context->saveGState();
    context->translateCTM(frame.origin.x, frame.origin.y);
    context->setFillColor(m_spotColor);
    context->fillRect(Rect(11, 11, 5, 5));
    context->fillPath(platform::BezierPath::bezierPathWithOvalInRect(Rect(1, 1, 3, 3)));
    context->restoreGState();
}

DLColorPickerToolButton::DLColorPickerToolButton(const Rect& frame, QWidget* parent) : Control(frame, parent)
{
    setCell(std::make_unique<DLColorPickerToolButtonCell>());
    setAttribute(Qt::WA_Hover);
}

void DLColorPickerToolButton::setSpotColor(const Color& color)
{
    toolCell()->setSpotColor(color);
    setNeedsDisplay();
}

void DLColorPickerToolButton::mouseEntered(platform::ui::Event&)
{
    toolCell()->setOver(true);
    setNeedsDisplay();
}

void DLColorPickerToolButton::mouseExited(platform::ui::Event&)
{
    toolCell()->setOver(false);
    setNeedsDisplay();
}
