/*
 * Drives an import whose source is made of pages. An empty source ends in a fatal issue, a single
 * page goes straight to the subclass, and a longer one first gets its canvases and is then
 * imported page by page, with each canvas made current before its page runs and finalized after
 * it. The page count is read before anything is created, so a refused source leaves no canvases
 * behind. Progress title and page results are carried through the loop.
 */
#include "import/DLMultipageImporter.h"

#include "foundation/DLProgress.h"
#include "import/DLImportLimits.h"
#include "model/document/DLDocument.h"
#include "platform/Assert.h"

// The index counts from zero and the text from one: index 0 of "Plan" gives "Plan (Page 1)".
QString DLMultipageImporter::titleForPageAtIndex(qsizetype index) const
{
    if (numberOfPages() < 2)
        return title();
    const QString page = QString::number(index + 1);
    return title().isEmpty() ? QStringLiteral("Page %1").arg(page) : QStringLiteral("%1 (Page %2)").arg(title(), page);
}

platform::Size DLMultipageImporter::sizeForPageAtIndex(qsizetype) const
{
    return size();
}

bool DLMultipageImporter::importPageAtIndex(qsizetype)
{
    platform::preconditionFailed(
        QStringLiteral("This is an abstract method, that you should implement in your subclass."));
}

// The canvases come back in page order, so import() can pair them with pages by index. The guard
// closes the naming batch on each way out, also when creating a canvas throws.
std::vector<std::shared_ptr<DLCanvas>> DLMultipageImporter::buildCanvasesForAllPages()
{
    std::vector<std::shared_ptr<DLCanvas>> canvases;
    const qsizetype count = numberOfPages();
    document()->beginMultipleNamesAdditionToNamespace(nullptr);
    platform::ScopeGuard close([&] { document()->endMultipleNamesAddition(); });
    for (qsizetype index = 0; index < count; ++index)
        canvases.push_back(createCanvasWithTitle(titleForPageAtIndex(index), sizeForPageAtIndex(index)));
    return canvases;
}

bool DLMultipageImporter::import()
{
    const qsizetype count = numberOfPages();
    if (count <= 0) {
        // Nothing came in (no page, or none that reads, as a page tree
        // whose pages are missing gives): the import fails, saying why.
        registerIssue(DLImportIssue(DLImportIssue::fatalLevel, QStringLiteral("Empty Document"), title(), QString(),
                                    QStringLiteral("Document is empty.")));
        return false;
    }
    if (count == 1)
        return importPageAtIndex(0);
    // Pages past the bound would each become a canvas: refuse rather than
    // create thousands.
    const int limit = DLImportLimits::current().maximumPageCount;
    if (count > limit) {
        registerImportFailure(QStringLiteral("The document has more than %1 pages, the most one import takes.")
                                  .arg(limit));
        return false;
    }

    auto pages = splitProgressTo(QStringLiteral("Pages"), double(count));
    // Read once before the loop, because setTitle below overwrites it; otherwise the page texts
    // would pile up.
    const QString rememberedTitle = mainProgress() ? mainProgress()->title() : QString();
    const auto canvases = buildCanvasesForAllPages();
    bool result = true;
    for (qsizetype index = 0; index < count; ++index) {
        const QString pageText = QStringLiteral("Page %1 of %2").arg(index + 1).arg(count);
        if (mainProgress())
            mainProgress()->setTitle(rememberedTitle.isEmpty() ? pageText
                                                               : QStringLiteral("%1 (%2)").arg(rememberedTitle, pageText));
        setCurrentCanvas(canvases[size_t(index)]);
        // The page call stands left of &&, so an earlier failure cannot short-circuit it and skip
        // the later pages.
        result = guardedBlock([&] { return importPageAtIndex(index); }) && result;
        finalizeCurrentCanvas();
        // Cancelling leaves the loop after the current canvas is finalized, and the progress is
        // still finished below.
        if (isCancelled())
            break;
        pages->advanceWorkBy(1);
    }
    pages->finish();
    return result;
}
