#pragma once
// Helpers of the code-generation tests: groups and frames placed on a canvas,
// graphic lists written as their names, and image files.

#include "app/CanvasTestSupport.h"
#include "codegen/DLCode.h"
#include "model/library/DLImageResource.h"
#include "platform/Bitmap.h"

#include <QStringList>

inline std::shared_ptr<DLGroup> addGroup(const std::shared_ptr<DLCanvas>& canvas, const QString& name,
                                         const std::shared_ptr<DLGroup>& parent = nullptr)
{
    auto group = DLGroup::groupWithCanvas(canvas);
    group->setName(name);
    (parent ? parent : canvas->rootGroup())->addGraphic(group);
    return group;
}

// A frame covering (x, y, width, height) of its parent's space.
inline std::shared_ptr<DLFrame> addFrameAt(const std::shared_ptr<DLCanvas>& canvas, const QString& name, double x,
                                           double y, double width, double height,
                                           const std::shared_ptr<DLGroup>& parent = nullptr)
{
    auto frame = addFrame(canvas, name, parent);
    frame->setAnchorX(x);
    frame->setAnchorY(y);
    frame->setWidth(width);
    frame->setHeight(height);
    return frame;
}

inline QStringList names(const DLCode::GraphicList& list)
{
    QStringList out;
    for (const auto& g : list)
        out << (g ? g->name() : QStringLiteral("none"));
    return out;
}

// A PNG bitmap of 4 by 4 points at the scale, filled with one colour.
inline std::shared_ptr<DLImageResource> pngImageResource(double scale, uint32_t argb = 0xFF336699u)
{
    platform::Bitmap bitmap(int(4 * scale), int(4 * scale), true);
    bitmap.fill(argb);
    return DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap, scale), scale);
}
