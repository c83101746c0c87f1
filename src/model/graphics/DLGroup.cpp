#include "model/graphics/DLGroup.h"

#include "app/DLCanvas.h"
#include "app/DLDocument.h"
#include "app/DLUndoManager.h"
#include "platform/Assert.h"

#include <algorithm>

DL_DEFINE_CLASS(DLGroup)

std::shared_ptr<DLGroup> DLGroup::groupWithCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    auto group = std::make_shared<DLGroup>();
    group->setCanvas(canvas);
    return group;
}

QString DLGroup::defaultName() const
{
    return QStringLiteral("Group");
}

void DLGroup::setCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    DLGraphic::setCanvas(canvas);
    for (const auto& graphic : shapesAndGroupsAndFrames())
        graphic->setCanvas(canvas);
}

std::vector<DLGraphicPtr> DLGroup::shapesAndGroupsAndFrames() const
{
    std::vector<DLGraphicPtr> all = m_shapesAndGroups;
    all.insert(all.end(), m_frames.begin(), m_frames.end());
    return all;
}

void DLGroup::replaceList(std::vector<DLGraphicPtr>& list, const std::vector<DLGraphicPtr>& graphics,
                          const QString& actionName, bool frames)
{
    if (list == graphics)
        return;
    auto canvas = this->canvas();
    auto doc = canvas ? canvas->document() : nullptr;
    auto self = std::static_pointer_cast<DLGroup>(shared_from_this());
    if (doc) {
        std::weak_ptr<DLGroup> weak = self;
        doc->undoManager().registerUndo(*this, [weak, old = list, frames] {
            if (auto group = weak.lock())
                frames ? group->setFrames(old) : group->setShapesAndGroups(old);
        });
        if (doc->undoManager().isUndoRegistrationEnabled())
            doc->undoManager().setActionName(actionName);
    }
    if (canvas)
        canvas->groupWillChangeContent(self);
    list = graphics;
    for (const auto& graphic : graphics) {
        graphic->setGroup(self);
        graphic->setCanvas(canvas);
    }
    if (canvas)
        canvas->groupDidChangeContent(self);
}

void DLGroup::setShapesAndGroups(const std::vector<DLGraphicPtr>& graphics)
{
    replaceList(m_shapesAndGroups, graphics, QStringLiteral("Change Content"), false);
}

void DLGroup::setFrames(const std::vector<DLGraphicPtr>& frames)
{
    replaceList(m_frames, frames, QStringLiteral("Change Frames"), true);
}

void DLGroup::addShapeOrGroup(const DLGraphicPtr& graphic, qsizetype index)
{
    if (!graphic)
        return;
    std::vector<DLGraphicPtr> list = m_shapesAndGroups;
    index = std::clamp<qsizetype>(index, 0, qsizetype(list.size()));
    list.insert(list.begin() + index, graphic);
    setShapesAndGroups(list);
}

void DLGroup::removeGraphics(const DLObjectSet<DLGraphic>& graphics)
{
    auto without = [&](const std::vector<DLGraphicPtr>& list) {
        std::vector<DLGraphicPtr> kept;
        for (const auto& graphic : list)
            if (!graphics.contains(graphic))
                kept.push_back(graphic);
        return kept;
    };
    setShapesAndGroups(without(m_shapesAndGroups));
    setFrames(without(m_frames));
}

bool DLGroup::isTransitiveParentGroupOf(const DLGraphic& graphic) const
{
    for (auto group = graphic.group(); group; group = group->group())
        if (group.get() == this)
            return true;
    return false;
}

std::vector<DLGraphicPtr> DLGroup::allGraphicsRecursive() const
{
    std::vector<DLGraphicPtr> all;
    for (const auto& graphic : shapesAndGroupsAndFrames()) {
        all.push_back(graphic);
        if (auto group = std::dynamic_pointer_cast<DLGroup>(graphic)) {
            const auto nested = group->allGraphicsRecursive();
            all.insert(all.end(), nested.begin(), nested.end());
        }
    }
    return all;
}
