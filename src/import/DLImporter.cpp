// The life cycle of one importer: set-up, the import inside one undo group
// and one change bracket of the document, the outcome reported to the
// delegate; its issues and progress phases; the importer as a delegate of an
// import it runs itself.

#include "import/DLImporter.h"

#include "foundation/AffineTransformAdditions.h"
#include "foundation/DLProgress.h"
#include "import/DLData.h"
#include "import/DLImportLimits.h"
#include "import/DLPDFImportLog.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "platform/Assert.h"

#include <QFileInfo>

#include <exception>

DLImporter::DLImporter(const QByteArray& data, const QString& type, const std::shared_ptr<DLDocument>& document)
    : m_data(data), m_UTI(type), m_document(document)
{
}

DLImporter::~DLImporter()
{
    // Ends the name-addition bracket a current canvas holds open.
    try {
        // The catch keeps an exception inside, because one that leaves a destructor ends the
        // program.
        setCurrentCanvas(nullptr);
    } catch (...) {
    }
}

QString DLImporter::title() const
{
    return m_title.isNull() ? QStringLiteral("") : m_title;
}

QString DLImporter::typeDescription() const
{
    return descriptionOfUTI(m_UTI);
}

bool DLImporter::import()
{
    platform::preconditionFailed(
        QStringLiteral("This is an abstract method, that you should implement in your subclass."));
}

// For an importer run by another one the delegate is that other importer, whose
// importShouldCancel() calls this method in turn, so the question climbs to the outermost
// delegate. With no delegate the flag just keeps its value.
bool DLImporter::isCancelled()
{
    if (!m_isCancelled && m_delegate)
        m_isCancelled = m_delegate->importShouldCancel();
    return m_isCancelled;
}

// A false returned by the block passes through without any issue; only an exception registers one.
// That failure is fatal and stays in m_fatalIssue, so callers that ignore the returned value still
// see it there.
bool DLImporter::guardedBlock(const std::function<bool()>& block)
{
    QString what;
    try {
        return block();
    } catch (const std::exception& exception) {
        what = QString::fromUtf8(exception.what());
    } catch (...) {
        what = QStringLiteral("unknown exception");
    }
    registerImportFailure(QStringLiteral("Unexpected error happened."));
    platform::logLine(QStringLiteral("Exception encountered during import: %1").arg(what));
    platform::logLine(QStringLiteral("Please report this incident to support@norvane.com, attaching the imported file "
                                     "if you can."));
    return false;
}

bool DLImporter::performSetup()
{
    // The answer is dropped on purpose: the outcome is read from m_fatalIssue below, so a setup()
    // that registers a fatal issue without throwing stops the import too.
    guardedBlock([this] {
        try {
            setup();
        } catch (const DLDataError& error) {
            const QString message = damagedFileMessage();
            // Rethrown from inside guardedBlock(), the error reaches its general handler and
            // becomes the unexpected failure.
            if (message.isEmpty())
                throw;
            platform::logLine(
                QStringLiteral("%1 import: %2").arg(typeDescription(), QString::fromStdString(error.what())));
            registerImportFailure(message);
        }
        return true;
    });
    return !isCancelled() && !m_fatalIssue;
}

bool DLImporter::run()
{
    // An import cancelled before it starts sends the delegate nothing, neither a beginning nor an
    // outcome.
    if (isCancelled())
        return false;
    // The transform helpers report what they cannot do exactly into the
    // importer's error log while an import runs.
    auto previousHandler = foundation::setTransformWarningHandler(DLPDFLogImportError);
    platform::ScopeGuard restoreHandler([&] { foundation::setTransformWarningHandler(std::move(previousHandler)); });

    if (m_mainProgress)
        m_mainProgress->setTitle(title().isEmpty() ? QString() : title());
    // Runs before the delegate hears of the beginning, so that a subclass can answer title() and
    // typeDescription() from what setup() found. The message goes out even when the set-up failed,
    // and each outcome below thus follows a beginning.
    const bool setUp = performSetup();
    if (m_delegate)
        m_delegate->importWillBeginWithType(typeDescription(), title());
    // After a failed set-up performImport() is skipped, so no undo group is opened and there is
    // nothing to roll back.
    const bool result = setUp ? performImport() : false;
    if (m_mainProgress)
        m_mainProgress->finish();
    if (m_delegate) {
        // Cancellation is tested first and so wins over a fatal issue registered in the same run.
        if (isCancelled())
            m_delegate->importDidCancel();
        else if (m_fatalIssue)
            m_delegate->importFailedWithIssue(*m_fatalIssue);
        else
            m_delegate->importFinishedWithIssues(m_internalIssues);
    }
    return result;
}

bool DLImporter::performImport()
{
    if (!m_document) {
        registerImportFailure(QStringLiteral("There is no document to import into."));
        return false;
    }
    DLDocument& document = *m_document;
    DLUndoManager& undoManager = document.undoManager();
    // The import must be one undo step of its own, so that a failure can roll
    // back exactly what it did.
    if (undoManager.isAutomaticGroupOpen())
        undoManager.endAutomaticGrouping();
    // Measured after the automatic group is closed and before this import opens its own, so only a
    // group opened by someone else counts. At level 0 the import becomes its own step; at level 1
    // or more it ends up inside the outer one.
    const bool nested = undoManager.groupingLevel() > 0;
    const bool groupsByEvent = undoManager.groupsByEvent();
    undoManager.setGroupsByEvent(false);
    undoManager.beginUndoGrouping();
    // An empty action makes sure the group becomes a step of its own, so that
    // rolling back a failed import never takes back an earlier step.
    undoManager.registerUndo(document, [] {});
    // Must follow the empty action above, which would not be recorded once registration is off.
    undoManager.disableUndoRegistration();
    document.beginChanges();
    bool closed = false;
    // Undoes the set-up in reverse order, with the pending graphics handed over while the change
    // bracket is still open. It runs by hand before the rollback and again from the guard at scope
    // exit; `closed` turns the second run into nothing.
    auto close = [&] {
        if (closed)
            return;
        closed = true;
        finishImportingAdditions();
        document.endChanges();
        undoManager.enableUndoRegistration();
        undoManager.endUndoGrouping();
        undoManager.setGroupsByEvent(groupsByEvent);
    };
    platform::ScopeGuard closeOnThrow(close);

    bool result = guardedBlock([this] {
        // A preferred canvas is used as it is. A new one is named after the title without its last
        // extension: "plan.v2.svg" gives "plan.v2", while ".svg" has an empty base name and so
        // keeps the whole title.
        if (wantsCanvas()) {
            auto canvas = m_preferredCanvas;
            if (!canvas)
                canvas = createCanvasWithTitle(QFileInfo(title()).completeBaseName().isEmpty()
                                                   ? title()
                                                   : QFileInfo(title()).completeBaseName(),
                                               size());
            setCurrentCanvas(canvas);
        }
        return true;
    });
    if (result)
        result = guardedBlock([this] { return import(); });
    // Runs even after a failed import(). Its own failure is not lost: an exception here sets
    // m_fatalIssue, which is tested below.
    guardedBlock([this] {
        finalizeCurrentCanvas();
        return true;
    });
    // The group has to be ended before it can be undone as one step, so this cannot wait for the
    // guard.
    close();

    const bool recorded = !nested;
    // `!result` covers an import() that returned false without registering an issue. The delegate
    // is asked once more here, so a late cancellation is rolled back as well.
    if (m_fatalIssue || isCancelled() || !result) {
        // Purging the redo side keeps the user from bringing a failed import back with Redo.
        // Inside another group an undo would reach beyond this import, so its changes stay for the
        // owner of that group.
        if (recorded)
            document.performUndoAndPurgeRedo();
        else if (!m_runsWithinImport)
            platform::logLine(QStringLiteral("Import Failed: the import ran inside another undo group and could not "
                                             "be rolled back on its own."));
        return false;
    }
    // Inside another group the name is left to whoever opened that group.
    if (recorded)
        undoManager.setActionName(QStringLiteral("Import"));
    return true;
}

// ---- issues and progress -----------------------------------------------------------------

void DLImporter::registerIssue(const std::optional<DLImportIssue>& issue)
{
    // An issue equal to one already held is dropped, so a warning met on 500 graphics is listed
    // once.
    if (!issue || m_issueIndex.count(*issue))
        return;
    if (issue->isFatal()) {
        platform::logLine(QStringLiteral("Import Failed: %1").arg(issue->message()));
        // A later, different fatal issue replaces the earlier one, so the delegate is told the
        // last; both stay in the list.
        m_fatalIssue = *issue;
    }
    m_issueIndex.insert(*issue);
    m_internalIssues.push_back(*issue);
}

void DLImporter::registerImportFailure(const QString& message)
{
    registerIssue(DLImportIssue(DLImportIssue::fatalLevel, QStringLiteral("Import Failure"), QString(), title(),
                                message));
}

void DLImporter::setMainProgress(const std::shared_ptr<DLProgress>& progress)
{
    m_mainProgress = progress;
}

// Without a current phase the main progress serves, made on demand with a total of 1. A finished
// phase gives way to its nearest unfinished parent; if there is none, the finished phase itself is
// returned.
std::shared_ptr<DLProgress> DLImporter::currentProgress()
{
    if (!m_currentProgress) {
        if (!m_mainProgress)
            m_mainProgress = DLProgress::progressWithTotalWork(1);
        return m_mainProgress;
    }
    if (m_currentProgress->isFinished()) {
        if (auto parent = m_currentProgress->findUnfinishedParent())
            m_currentProgress = parent;
    }
    return m_currentProgress;
}

std::shared_ptr<DLProgress> DLImporter::startProgressPhase(const QString& title, double fraction)
{
    // Passes the fraction as the share of the current phase and 1 as the child's own total;
    // splitProgressTo() does the reverse, 1 and the count. The child becomes current, so a second
    // call before it finishes nests inside it.
    auto phase = currentProgress()->childForWork(fraction, 1);
    phase->setTitle(title);
    m_currentProgress = phase;
    return phase;
}

std::shared_ptr<DLProgress> DLImporter::splitProgressTo(const QString& title, double count)
{
    auto phase = currentProgress()->childForWork(1, count);
    phase->setTitle(title);
    m_currentProgress = phase;
    return phase;
}

// ---- the importer as a delegate ------------------------------------------------------------

void DLImporter::importWillBeginWithType(const QString&, const QString& title)
{
    // An empty title from the inner import must not wipe the one already held.
    if (!title.isEmpty())
        m_title = title;
}

void DLImporter::importCreatedCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    if (m_delegate)
        m_delegate->importCreatedCanvas(canvas);
}

void DLImporter::importFinishedCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                      const std::vector<std::shared_ptr<DLGraphic>>& graphics,
                                      const platform::Rect& boundingBox)
{
    if (m_delegate)
        m_delegate->importFinishedCanvas(canvas, graphics, boundingBox);
}

void DLImporter::importResultedInImage(const std::shared_ptr<DLImage>& image, bool created)
{
    if (m_delegate)
        m_delegate->importResultedInImage(image, created);
}

void DLImporter::importFinishedWithIssues(const std::vector<DLImportIssue>& issues)
{
    // registerIssue() drops the inner issues this importer already holds.
    for (const DLImportIssue& issue : issues)
        registerIssue(issue);
}

void DLImporter::importFailedWithIssue(const DLImportIssue& issue)
{
    // Makes the inner failure fatal here too if the issue is of the fatal level, so
    // performImport() of this importer fails and rolls back.
    registerIssue(issue);
}

bool DLImporter::admitGraphic()
{
    const std::int64_t limit = DLImportLimits::current().maximumGraphicCount;
    // Counts before comparing: with a limit of 1000 the 1000th graphic is admitted and the 1001st
    // refused.
    if (++m_graphicCount <= limit)
        return true;
    if (!m_graphicLimitReported) {
        m_graphicLimitReported = true;
        // The issue is fatal, so the graphics admitted earlier are rolled back with the rest of
        // the import.
        registerImportFailure(
            QStringLiteral("The file holds more than %1 graphics, the most one import takes.").arg(limit));
    }
    return false;
}
