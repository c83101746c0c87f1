/*
 * Follows an export by keeping one current node in a progress tree: "will" calls go down to a new
 * child, item calls advance it, and "did end" calls climb back up. The calls must therefore come
 * in matched pairs, innermost first, with saving after generating. Changes reach the root, whose
 * callback redraws the sheet of the document window, if the document still exists.
 */
#include "export/DLExportProgressController.h"

#include "model/document/DLDocument.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "platform/Assert.h"

// m_currentProgress starts as a copy of m_root, so m_root must stay declared before it in the
// class.
DLExportProgressController::DLExportProgressController(const std::shared_ptr<DLDocument>& document)
    : m_document(document), m_root(DLProgress::progressWithTotalWork(2)), m_currentProgress(m_root)
{
    // The root hears every advance below it; the callback holds no strong
    // reference to the controller, which owns the tree.
    m_root->addCallback([this](DLProgress&, double) { updateProgressSheet(); });
}

void DLExportProgressController::updateProgressSheet()
{
    const auto document = m_document.lock();
    // The total is checked because it is the divisor below. With 1 of 2 units done the sheet shows
    // 0.5.
    if (!document || !m_root || m_root->totalWork() <= 0)
        return;
    document->windowSupport().showProgress(m_message, m_root->completedWork() / m_root->totalWork());
}

void DLExportProgressController::nest(quint64 count)
{
    // The current node is null once unnestProgress finds no unfinished ancestor, which points to a
    // surplus "did end" call.
    if (!m_currentProgress) {
        DL_SOFT_ASSERT(false, QStringLiteral("export progress has no current node to nest into"));
        return;
    }
    m_currentProgress = m_currentProgress->childForWork(1, double(count));
}

void DLExportProgressController::advance()
{
    if (m_currentProgress)
        m_currentProgress->advanceWorkBy(1);
}

void DLExportProgressController::unnestProgress()
{
    if (!m_currentProgress)
        return;
    m_currentProgress->finish();
    // Looked up before the parent is advanced: advancing first could complete the parent, and the
    // search would then pass over it.
    m_currentProgress = m_currentProgress->findUnfinishedParent();
    if (m_currentProgress)
        m_currentProgress->advanceWorkBy(1);
}

void DLExportProgressController::willGenerateResourcesWithCanvases(quint64 count)
{
    // Brings up the sheet before the first canvas is announced; in a new controller the message is
    // still empty.
    if (const auto document = m_document.lock())
        document->windowSupport().showProgress(m_message, m_root->progress());
    nest(count);
}

void DLExportProgressController::willExportCanvasOfName(const QString& name, quint64 exporterCount)
{
    m_message = QStringLiteral("Exporting %1").arg(name);
    nest(exporterCount);
    // Shows the new canvas name at once instead of with the next advance. The message has to be
    // set before this.
    updateProgressSheet();
}

void DLExportProgressController::willUseExporterWithFrames(quint64 frameCount)
{
    nest(frameCount);
}

void DLExportProgressController::didGenerateFrameWithinExporter()
{
    advance();
}

void DLExportProgressController::didEndUsingExporter()
{
    unnestProgress();
}

void DLExportProgressController::didEndExportingCanvas()
{
    unnestProgress();
}

void DLExportProgressController::didEndGeneratingResources()
{
    unnestProgress();
}

void DLExportProgressController::willSaveResources(quint64 fileCount)
{
    m_message = QStringLiteral("Saving files");
    nest(fileCount);
    updateProgressSheet();
}

void DLExportProgressController::didSaveResource()
{
    advance();
}

void DLExportProgressController::didEndSavingResources()
{
    unnestProgress();
    // In a balanced run unnestProgress has returned to the root, with generating and saving both
    // counted, and the root is finished here. The sheet is hidden in either case, so a mismatch
    // does not leave it open.
    if (!m_currentProgress)
        platform::softAssertionFailed(QStringLiteral("current progress should still exist, but it doesn't. Maybe "
                                                     "unballanced will/did pairs in this class."));
    else
        m_currentProgress->finish();
    if (const auto document = m_document.lock())
        document->windowSupport().hideProgress();
}

bool DLExportProgressController::exportShouldCancel()
{
    if (m_exportShouldCancel)
        return true;
    const auto document = m_document.lock();
    // A document that is gone counts as no cancel, but a cancel noted earlier still holds because
    // of the check above.
    m_exportShouldCancel = document && document->windowSupport().progressDidClickCancel();
    return m_exportShouldCancel;
}
