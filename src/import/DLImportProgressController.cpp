#include "import/DLImportProgressController.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"

#include <algorithm>

DLImportProgressController::DLImportProgressController(const std::shared_ptr<DLDocument>& document)
    : m_document(document)
{
}

void DLImportProgressController::deleteInitialCanvasAfterImport()
{
    auto document = m_document.lock();
    if (!document || document->desks().empty() || document->desks().front()->canvases().empty())
        return;
    const auto& canvas = document->desks().front()->canvases().front();
    if (canvas->rootGroup() && canvas->rootGroup()->shapesAndGroups().empty())
        m_canvasToDelete = canvas;
}

void DLImportProgressController::importWillStartSequence(qsizetype count)
{
    m_importCount = count;
}

void DLImportProgressController::importFinishedCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                      const std::vector<std::shared_ptr<DLGraphic>>&,
                                                      const platform::Rect&)
{
    m_importedCanvases.push_back(canvas);
}

void DLImportProgressController::importFailedWithIssue(const DLImportIssue& issue)
{
    m_issueToAlert = issue;
}

void DLImportProgressController::importDidEndSequence()
{
    m_importCount = 0;
    // The window delays this by a frame so the sheet can close first; without
    // a window there is nothing to wait for.
    finishImportingProgress();
}

void DLImportProgressController::finishImportingProgress()
{
    if (m_canvasToDelete) {
        auto desk = m_canvasToDelete->desk();
        const bool imported = std::any_of(m_importedCanvases.begin(), m_importedCanvases.end(),
                                          [&](const auto& c) { return c == m_canvasToDelete; });
        if (desk && desk->canvases().size() > 1 && !imported)
            desk->deleteCanvas(m_canvasToDelete);
        m_canvasToDelete.reset();
    }
    m_importedCanvases.clear();
}
