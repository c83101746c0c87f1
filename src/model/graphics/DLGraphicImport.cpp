// Graphics joining a canvas: moved from another canvas or pasted.

#include "app/DLCanvas.h"
#include "app/DLDocument.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"

void DLGraphic::importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>&,
                               const std::shared_ptr<DLGroup>& group, QHash<QString, QString>&)
{
    if (auto doc = canvas ? canvas->document() : nullptr)
        setName(doc->firstAvailableNameForProposedName(m_name, defaultName(), canvas.get()));
    setCanvas(canvas);
    if (group)
        group->addGraphic(selfGraphic());
}

void DLGroup::importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                             const std::shared_ptr<DLGroup>& group, QHash<QString, QString>& nameChanges)
{
    DLGraphic::importToCanvas(canvas, library, group, nameChanges);
    // The children stay in this group; they only take free names.
    for (const auto& child : shapesAndGroupsAndFrames())
        child->importToCanvas(canvas, library, nullptr, nameChanges);
}
