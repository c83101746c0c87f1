// Groups joining a canvas (moved from another canvas or pasted) bring their
// subtree along.

#include "app/DLCanvas.h"
#include "app/DLDocument.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"

namespace {

// A member of an imported group: it keeps its place in the group, takes a free
// name in the new canvas and follows the library items renamed on the way.
void joinCanvasInsideGroup(DLGraphic& graphic, const std::shared_ptr<DLCanvas>& canvas,
                           const std::vector<std::pair<QString, QString>>& libraryItemNameChanges)
{
    if (auto doc = canvas->document()) {
        const QString proposed = graphic.name().isEmpty() ? graphic.defaultName() : graphic.name();
        graphic.setName(doc->firstAvailableNameForProposedName(proposed, graphic.defaultName(), canvas.get()));
    }
    graphic.setCanvas(canvas);
    for (const auto& [oldIdentifier, newIdentifier] : libraryItemNameChanges)
        graphic.updateValueProvidersWithOldVariableIdentifier(oldIdentifier, newIdentifier);
    if (auto* group = dynamic_cast<DLGroup*>(&graphic))
        for (const auto& child : group->shapesAndGroupsAndFrames())
            joinCanvasInsideGroup(*child, canvas, libraryItemNameChanges);
}

} // namespace

void DLGroup::importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                             const std::shared_ptr<DLGroup>& group,
                             const std::vector<std::pair<QString, QString>>& libraryItemNameChanges)
{
    DLGraphic::importToCanvas(canvas, library, group, libraryItemNameChanges);
    for (const auto& child : shapesAndGroupsAndFrames())
        joinCanvasInsideGroup(*child, canvas, libraryItemNameChanges);
}
