// Groups joining a canvas (moved from another canvas or pasted) bring their
// subtree along: every child is imported on its own, so its library items
// join the target library, and the clip stays the same child.

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/providers/DLValueProvider.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryItem.h"

void DLGroup::importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                             const std::shared_ptr<DLGroup>& group,
                             const std::vector<std::pair<QString, QString>>& libraryItemNameChanges)
{
    DLRectangularGraphic::importToCanvas(canvas, library, group, libraryItemNameChanges);
    if (auto provider = valueProviderForProperty(QStringLiteral("shadow")))
        provider->update();
    else if (library && m_shadow)
        setShadow(m_shadow->importedToLibrary(*library));
    const std::vector<DLGraphicPtr> children = shapesAndGroupsAndFrames();
    const DLGraphicPtr clip = m_clip;
    setShapesAndGroups({});
    setFrames({});
    auto self = std::static_pointer_cast<DLGroup>(shared_from_this());
    for (const auto& child : children)
        child->importToCanvas(canvas, library, self, libraryItemNameChanges);
    setClip(clip);
}
