// The removal of library items, and the undo that cannot be redone. (The
// export drivers draw and generate code: src/app/DLDocumentExport.cpp.)

#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"

void DLDocument::removeItemsFromLibrary(const std::vector<std::shared_ptr<DLLibraryItem>>& items)
{
    DLChangeBracket bracket(*this);
    for (const auto& item : items)
        m_library->removeLibraryItem(item);
}

void DLDocument::performUndoAndPurgeRedo()
{
    if (m_undoManager->isAutomaticGroupOpen())
        m_undoManager->endAutomaticGrouping();
    if (!m_undoManager->canUndo())
        return;
    m_undoManager->undo();
    purgeRedo();
}
