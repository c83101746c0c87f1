// Exports without the export sheet (the folder is already chosen), the
// removal of library items, and the undo that cannot be redone.

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/document/DLDocumentServices.h"
#include "platform/Error.h"
#include "platform/FileWrapper.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Every error that fail() fills in carries this domain; the code tells the cases apart: 1 for a
// missing folder, 2 for a bad name, 3 for a failed write, 4 for no style class, 5 for nothing to
// export.
const QString kExportErrorDomain = QStringLiteral("DLExportErrorDomain");

// Callers may pass a null error when they only want the bool result, so nothing is filled in then.
void fail(platform::Error* error, qint64 code, const QString& description, const QString& reason)
{
    if (!error)
        return;
    error->domain = kExportErrorDomain;
    error->code = code;
    error->localizedDescription = description;
    error->localizedFailureReason = reason;
    error->localizedRecoverySuggestion = QStringLiteral("Choose another folder and export again.");
}

// QDir::filePath would follow a separator or ".." out of the chosen folder and returns an absolute
// name unchanged, so such names are refused: "icon.png" passes, "a/icon.png" and ".." do not.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace

bool DLDocument::writeExportedFiles(const std::map<QString, QByteArray>& files, const QUrl& folder,
                                    platform::Error* error)
{
    const QString description = QStringLiteral("The export could not be completed.");
    // isDir() is false for a plain file as well as for a path that does not exist, so both end
    // here.
    if (!folder.isLocalFile() || !QFileInfo(folder.toLocalFile()).isDir()) {
        fail(error, 1, description,
             QStringLiteral("The folder “%1” does not exist.").arg(folder.toDisplayString(QUrl::PreferLocalFile)));
        return false;
    }
    // All names are checked before the first write, so one bad name leaves the folder untouched.
    for (const auto& [name, contents] : files)
        if (!isPlainFileName(name)) {
            fail(error, 2, description, QStringLiteral("“%1” is not a valid file name.").arg(name));
            return false;
        }
    const QDir dir(folder.toLocalFile());
    // The map yields names in sorted order. The first failed write ends the loop, and files
    // written before it stay in the folder.
    for (const auto& [name, contents] : files) {
        QString reason;
        if (!platform::FileWrapper::regularFile(contents)->writeAtomically(dir.filePath(name), &reason)) {
            fail(error, 3, description, QStringLiteral("“%1” could not be written: %2").arg(name, reason));
            return false;
        }
    }
    return true;
}

bool DLDocument::exportImagesWithDestinationURL(const QUrl& folder, platform::Error* error)
{
    std::map<QString, QByteArray> files;
    for (const auto& canvas : allCanvases()) {
        if (!canvas->hasValidExporters())
            continue;
        const auto resources = canvas->exportedResourcesUsingRenderer(renderer().get(), nullptr);
        // insert() keeps an entry that is already there, so when two canvases give the same file
        // name, the one earlier in allCanvases() wins.
        files.insert(resources.begin(), resources.end());
    }
    // An export that writes nothing never counts as done.
    if (files.empty()) {
        fail(error, 5, QStringLiteral("Nothing was exported."), QStringLiteral("No canvas has images to export."));
        return false;
    }
    if (!writeExportedFiles(files, folder, error))
        return false;
    // Recorded only after every file is written; a failed export keeps the previous folder and
    // kind.
    setLastExportURL(folder);
    setLastExportWasLooksmith(false);
    return true;
}

bool DLDocument::exportLooksmithWithDestinationURL(const QUrl& folder, platform::Error* error)
{
    const auto looksmith = DLDocumentServices::shared().looksmithCodeOfDocument(*this);
    if (!looksmith) {
        fail(error, 4, QStringLiteral("The style class could not be exported."),
             QStringLiteral("The document's target has no style class."));
        return false;
    }
    std::map<QString, QByteArray> files;
    // Text resources are written as UTF-8; other values go out as their raw data.
    for (const auto& [name, contents] : looksmith->resources.entries())
        files[name.toString()] = contents.type() == platform::Value::Type::String ? contents.toString().toUtf8()
                                                                                    : contents.toData();
    if (!writeExportedFiles(files, folder, error))
        return false;
    setLastExportURL(folder);
    setLastExportWasLooksmith(true);
    return true;
}

void DLDocument::removeItemsFromLibrary(const std::vector<std::shared_ptr<DLLibraryItem>>& items)
{
    // The bracket spans the whole loop, so removing several items closes as one change.
    DLChangeBracket bracket(*this);
    for (const auto& item : items)
        m_library->removeLibraryItem(item);
}

void DLDocument::performUndoAndPurgeRedo()
{
    // The open group is ended before canUndo() is asked, so the check and the undo both see it
    // closed.
    if (m_undoManager->isAutomaticGroupOpen())
        m_undoManager->endAutomaticGrouping();
    if (!m_undoManager->canUndo())
        return;
    m_undoManager->undo();
    // Purging comes after the undo, since undoing is what makes a step available to redo. With
    // nothing to undo the method has already returned, and the redo steps are left alone.
    purgeRedo();
}
