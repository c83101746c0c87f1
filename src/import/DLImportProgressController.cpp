#include "import/DLImportProgressController.h"

#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLImage.h"
#include "platform/Assert.h"

#include <algorithm>
#include <bit>

namespace {

// The delay between the end of a batch and its clean-up, so the progress
// sheet has closed before an alert or the editor of an image appears.
constexpr double kFinishDelaySeconds = 1.0 / 60.0;
// How long the canvas view takes to bring the result into view.
constexpr double kFocusDuration = 0.3;
// What a grid cell adds to the first canvas's size: room for the canvas's
// name above it and a gap beside it.
constexpr double kCellExtraWidth = 7;
constexpr double kCellExtraHeight = 16;

// A canvas taken back by undo may still name the desk it was on.
bool isOnDesk(const std::shared_ptr<DLCanvas>& canvas)
{
    const auto desk = canvas ? canvas->desk() : nullptr;
    return desk && std::find(desk->canvases().begin(), desk->canvases().end(), canvas) != desk->canvases().end();
}

} // namespace

DLImportProgressController::DLImportProgressController(const std::shared_ptr<DLDocument>& document)
    : m_document(document)
{
}

DLImportProgressController::~DLImportProgressController()
{
    if (m_pendingFinish)
        m_pendingFinish->cancel();
    if (m_pendingAlert)
        m_pendingAlert->cancel();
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

// ---- the delegate ------------------------------------------------------------------------------

void DLImportProgressController::importWillStartSequence(qsizetype count)
{
    // A batch that starts before the previous one's clean-up ran would have
    // its sheet hidden and its canvases forgotten by that clean-up: run it now.
    if (isFinishPending()) {
        m_pendingFinish->cancel();
        finishImportingProgress();
    }
    m_importCount = count;
    m_importIndex = 0;
    m_lastFailure.reset();
    m_lastIssues.clear();
    if (auto document = m_document.lock())
        document->windowSupport().showProgress(progressText(0, count, QString()), 0);
}

void DLImportProgressController::importWillBeginWithType(const QString&, const QString&)
{
    m_currentCanvasGroup = std::make_shared<CanvasGroup>();
}

void DLImportProgressController::importFinishedCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                      const std::vector<std::shared_ptr<DLGraphic>>&,
                                                      const platform::Rect& boundingBox)
{
    if (!canvas)
        return;
    m_importedCanvases.push_back(canvas);
    m_importedRectInSingleCanvas = m_importedCanvases.size() == 1 ? boundingBox : platform::Rect::null();
    if (m_currentCanvasGroup)
        m_currentCanvasGroup->push_back(canvas);
}

bool DLImportProgressController::importShouldCancel()
{
    auto document = m_document.lock();
    return document && document->windowSupport().progressDidClickCancel();
}

void DLImportProgressController::importDidUpdateProgressTo(double fraction, const QString& title)
{
    auto document = m_document.lock();
    if (!document)
        return;
    if (m_progressTextIndex != m_importIndex || m_progressTextCount != m_importCount || m_progressTitle != title) {
        m_progressTextIndex = m_importIndex;
        m_progressTextCount = m_importCount;
        m_progressTitle = title;
        m_progressText = progressText(m_importIndex, m_importCount, title);
    }
    document->windowSupport().showProgress(m_progressText, fraction);
}

void DLImportProgressController::importResultedInImage(const std::shared_ptr<DLImage>& image, bool)
{
    m_imageToEdit = image;
}

void DLImportProgressController::importFinishedWithIssues(const std::vector<DLImportIssue>& issues)
{
    // Issues that still leave a result (duplicates, unsupported features)
    // are not shown; they are kept for callers without a window.
    m_lastIssues.insert(m_lastIssues.end(), issues.begin(), issues.end());
    finalizeCurrentCanvasGroup();
    incrementImportIndex();
}

void DLImportProgressController::importFailedWithIssue(const DLImportIssue& issue)
{
    finalizeCurrentCanvasGroup();
    m_issueToAlert = issue;
    m_lastFailure = issue;
    incrementImportIndex();
    if (m_importCount == 0 && !isFinishPending()) {
        if (m_pendingAlert)
            m_pendingAlert->cancel();
        m_pendingAlert = platform::currentExecutor().post([this] {
            m_pendingAlert.reset();
            // A batch that started meanwhile shows the alert when it ends.
            if (m_importCount == 0 && !isFinishPending())
                showIssueAlert();
        });
    }
}

void DLImportProgressController::importDidCancel()
{
    finalizeCurrentCanvasGroup();
    incrementImportIndex();
}

void DLImportProgressController::importDidEndSequence()
{
    m_importCount = 0;
    m_importIndex = 0;
    positionAllCanvasGroups();
    if (m_pendingFinish)
        m_pendingFinish->cancel();
    m_pendingFinish = platform::currentExecutor().postAfter(kFinishDelaySeconds, [this] {
        m_pendingFinish.reset();
        finishImportingProgress();
    });
}

// ---- the steps ---------------------------------------------------------------------------------

QString DLImportProgressController::progressText(qsizetype index, qsizetype count, const QString& title)
{
    QString text = QStringLiteral("Importing");
    if (count > 1)
        text += QStringLiteral(" %1 of %2:").arg(index + 1).arg(count);
    if (!title.isEmpty())
        text += QLatin1Char(' ') + title + QLatin1Char(' ');
    text += QChar(0x2026);
    return text;
}

std::pair<qsizetype, qsizetype> DLImportProgressController::gridForCanvasCount(qsizetype count)
{
    if (count < 4)
        return {1, std::max<qsizetype>(count, 0)};
    // The square root rounded up, in integers so that perfect squares stay exact.
    qsizetype side = 1;
    while (side * side < count)
        ++side;
    return {(count + side - 1) / side, side};
}

platform::Point DLImportProgressController::topLeftOriginOfCanvas(const DLCanvas& canvas)
{
    return {canvas.position().x, canvas.position().y + canvas.height()};
}

void DLImportProgressController::alignCanvasGroupToGrid(const CanvasGroup& group, platform::Point* topLeftOrigin)
{
    if (group.empty() || !group.front())
        return;
    const DLCanvas& first = *group.front();
    const double cellWidth = first.width() + kCellExtraWidth;
    const double cellHeight = first.height() + kCellExtraHeight;
    const auto [landscapeColumns, portraitColumns] = gridForCanvasCount(qsizetype(group.size()));
    const qsizetype columns = std::max<qsizetype>(first.width() < first.height() ? portraitColumns : landscapeColumns, 1);
    const platform::Point origin = topLeftOrigin ? *topLeftOrigin : topLeftOriginOfCanvas(first);
    const double left = origin.x + kCellExtraWidth;
    const double top = origin.y;
    for (qsizetype k = 0; k < qsizetype(group.size()); ++k) {
        const auto& canvas = group[std::size_t(k)];
        if (!canvas)
            continue;
        const qsizetype column = k % columns;
        const qsizetype row = k / columns;
        canvas->setPosition({left + double(column) * cellWidth, top - double(row) * cellHeight - canvas->height()});
    }
    if (topLeftOrigin)
        *topLeftOrigin = {left + double(columns) * cellWidth, top};
}

void DLImportProgressController::incrementImportIndex()
{
    // Outside a batch there is no last index to stop at.
    m_importIndex = m_importCount > 0 ? std::min(m_importIndex + 1, m_importCount - 1) : m_importIndex + 1;
}

std::shared_ptr<DLImportProgressController::CanvasGroup>
DLImportProgressController::canvasGroupForSize(const platform::Size& size)
{
    const std::pair<quint64, quint64> key{std::bit_cast<quint64>(size.width), std::bit_cast<quint64>(size.height)};
    auto& group = m_canvasGroupsBySize[key];
    if (!group) {
        group = std::make_shared<CanvasGroup>();
        m_canvasGroupsInOrder.push_back(group);
    }
    return group;
}

void DLImportProgressController::finalizeCurrentCanvasGroup()
{
    if (!m_currentCanvasGroup)
        return;
    if (m_currentCanvasGroup->size() == 1) {
        const auto& canvas = m_currentCanvasGroup->front();
        canvasGroupForSize(canvas->size())->push_back(canvas);
    } else {
        m_canvasGroupsInOrder.push_back(m_currentCanvasGroup);
    }
    m_currentCanvasGroup.reset();
}

void DLImportProgressController::positionAllCanvasGroups()
{
    // Canvases of a failed or cancelled import were taken back with it and
    // have no place to take.
    for (auto& group : m_canvasGroupsInOrder)
        std::erase_if(*group, [](const auto& canvas) { return !isOnDesk(canvas); });
    std::erase_if(m_canvasGroupsInOrder, [](const auto& group) { return group->empty(); });
    const auto first = std::find_if(m_importedCanvases.begin(), m_importedCanvases.end(), isOnDesk);
    auto document = m_document.lock();
    if (first != m_importedCanvases.end() && document) {
        // The arrangement belongs to the imports, whose undo steps are closed
        // by now: it records no step of its own, so undoing "Import" stays one
        // step (new canvases leave with it; redo brings them back arranged).
        DLUndoManager& undoManager = document->undoManager();
        document->beginChanges();
        undoManager.disableUndoRegistration();
        platform::ScopeGuard close([&] {
            undoManager.enableUndoRegistration();
            document->endChanges();
        });
        platform::Point origin = topLeftOriginOfCanvas(**first);
        for (const auto& group : m_canvasGroupsInOrder)
            alignCanvasGroupToGrid(*group, &origin);
    }
    m_canvasGroupsInOrder.clear();
    m_canvasGroupsBySize.clear();
}

std::optional<DLImportIssue> DLImportProgressController::takeIssueToAlert()
{
    if (m_pendingAlert) {
        m_pendingAlert->cancel();
        m_pendingAlert.reset();
    }
    return std::exchange(m_issueToAlert, std::nullopt);
}

void DLImportProgressController::showIssueAlert()
{
    if (!m_issueToAlert)
        return;
    const DLImportIssue issue = *m_issueToAlert;
    m_issueToAlert.reset();
    auto document = m_document.lock();
    if (!document)
        return;
    const QString message = issue.type().isEmpty() ? QStringLiteral("Unknown Issue") : issue.type();
    // The unsupported-file issue has no place: its sentence stands alone.
    const QString informative =
        issue.place().isEmpty() ? issue.message() : QStringLiteral("%1: %2").arg(issue.place(), issue.message());
    document->windowSupport().showCriticalAlert(message, informative);
}

void DLImportProgressController::finishImportingProgress()
{
    if (m_pendingFinish) {
        m_pendingFinish->cancel();
        m_pendingFinish.reset();
    }
    auto document = m_document.lock();
    if (document)
        document->windowSupport().hideProgress();

    if (m_canvasToDelete) {
        auto desk = m_canvasToDelete->desk();
        const bool imported = std::find(m_importedCanvases.begin(), m_importedCanvases.end(), m_canvasToDelete) !=
                              m_importedCanvases.end();
        if (desk && desk->canvases().size() > 1 && !imported)
            desk->deleteCanvas(m_canvasToDelete);
        m_canvasToDelete.reset();
    }

    if (m_imageToEdit) {
        if (document) {
            platform::ValueDictionary info;
            info.insert(platform::Value(QStringLiteral("item")),
                        platform::Value(std::static_pointer_cast<platform::Object>(m_imageToEdit)));
            NRVNotificationCenter::postNotificationName(QStringLiteral("DLEditLibraryItemNotification"),
                                                        std::static_pointer_cast<platform::Object>(document), info);
        }
        m_imageToEdit.reset();
    }

    showIssueAlert();

    if (document) {
        CanvasGroup shown;
        std::copy_if(m_importedCanvases.begin(), m_importedCanvases.end(), std::back_inserter(shown), isOnDesk);
        if (m_importedCanvases.size() == 1 && shown.size() == 1) {
            // The null rectangle (no box known) shows the whole canvas.
            const platform::Rect rect =
                m_importedRectInSingleCanvas.isNull() ? platform::Rect() : m_importedRectInSingleCanvas;
            document->windowSupport().focusOnCanvasRect(shown.front(), rect, kFocusDuration);
        } else if (!shown.empty()) {
            document->windowSupport().focusOnCanvases(shown, kFocusDuration);
        }
    }

    m_importedCanvases.clear();
    m_importedRectInSingleCanvas = platform::Rect();
}
