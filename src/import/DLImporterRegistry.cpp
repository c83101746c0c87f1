// The class side of the importer framework: the registry of importer classes
// in their fixed order, the families, the factories and the entry points.

#include "import/DLImporter.h"

#include "foundation/DLProgress.h"
#include "import/DLImportLimits.h"
#include "import/DLSVGImporter.h"
#include "import/photoshop/DLPSDImporter.h"
#include "model/document/DLDocument.h"
#include "model/document/DLFileTypes.h"
#include "platform/Assert.h"
#include "platform/Pasteboard.h"
#include "platform/Services.h"

#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The array is built at the first call, so it is ready even if another file's static initialiser
// asks for it. The index is the class's place, and that order decides which importer is asked
// first. Callers get the array itself, so registering changes it for everyone.
std::array<std::optional<DLImporterClass>, DLImporterPlaceCount>& registrySlots()
{
    // The built importer classes take their places here as they are written;
    // a place without a class is skipped.
    static std::array<std::optional<DLImporterClass>, DLImporterPlaceCount> places = [] {
        std::array<std::optional<DLImporterClass>, DLImporterPlaceCount> built;
        built[size_t(DLImporterPlace::PSD)] = DLImporterClass::of<DLPSDImporter>(
            DLImporterPlace::PSD, QStringLiteral("DLPSDImporter"), {QStringLiteral("DLImporter")});
        built[size_t(DLImporterPlace::SVG)] = DLSVGImporter::importerClass();
        return built;
    }();
    return places;
}

// Pasteboard types are the platform's names; the registry speaks uniform types.
QString uniformTypeOfPasteboardType(const QString& type)
{
    if (type == platform::PasteboardType::fileURL)
        return DLImporter::fileURLUTI();
    if (type == platform::PasteboardType::png)
        return QStringLiteral("public.png");
    if (type == platform::PasteboardType::tiff)
        return QStringLiteral("public.tiff");
    // Other names pass through unchanged, so a type that is already uniform needs no entry here.
    return type;
}

// Finds the name under which this pasteboard offers a uniform type, which is needed to fetch the
// data. For "public.png" it gives the platform's own PNG name if that is on offer. When nothing
// matches, the uniform type itself is returned.
QString pasteboardTypeOfUniformType(const platform::Pasteboard& pasteboard, const QString& uniformType)
{
    for (const QString& type : pasteboard.types())
        if (uniformTypeOfPasteboardType(type) == uniformType)
            return type;
    return uniformType;
}

// One item of a pasteboard: each file is an item of its own, the rest of the
// pasteboard's types one more.
struct PasteboardItem {
    QStringList types;
    // Set only for files. An empty path is how the other methods recognise the item that holds the
    // remaining types.
    QString filePath;
};

// Files come first, in pasteboard order. Two files together with PNG and TIFF data give three
// items: one for each file and one that offers both image types.
std::vector<PasteboardItem> pasteboardItems(const platform::Pasteboard& pasteboard)
{
    std::vector<PasteboardItem> items;
    for (const QString& path : pasteboard.filePaths())
        items.push_back({{DLImporter::fileURLUTI()}, path});
    PasteboardItem rest;
    // The file URL type is left out because each file already has its own item; keeping it would
    // offer the same files twice.
    for (const QString& type : pasteboard.types())
        if (type != platform::PasteboardType::fileURL)
            rest.types << uniformTypeOfPasteboardType(type);
    if (!rest.types.isEmpty())
        items.push_back(rest);
    return items;
}

// Shows only the last part of the path. An empty path, as importData passes for plain data, gives
// an empty file name.
DLImportIssue refusalIssue(const QString& path, const QString& reason)
{
    return DLImportIssue(DLImportIssue::fatalLevel, QStringLiteral("Import Failure"), QString(),
                         QFileInfo(path).fileName(), reason);
}

} // namespace

// ---- class records --------------------------------------------------------------------

bool DLImporterClass::isSubclassOf(const QString& familyName) const
{
    // Only names are compared and no chain is walked, so superclassNames has to list each ancestor
    // whose family the class should belong to. DLPSDImporter lists DLImporter and so is found from
    // either root.
    return className == familyName || superclassNames.contains(familyName);
}

bool DLImporterClass::accepts(const QString& type) const
{
    if (type.isEmpty())
        return false;
    // When a class brings its own test, that test decides alone and mainUTI is not consulted.
    if (supportsUTI)
        return supportsUTI(type);
    // Without a test of its own, a class accepts its main type and the types that conform to it. A
    // class with neither accepts nothing.
    return !mainUTI.isEmpty() && DLFileTypeConformsTo(type, mainUTI);
}

// Puts the class in its place and hands back the one that was there, so a caller can restore it
// later. The place is used as an index and must lie below DLImporterPlaceCount. Families read the
// registry at each look-up, so the change counts from the next one.
std::optional<DLImporterClass> DLImporter::registerImporterClass(const DLImporterClass& record)
{
    auto& slot = registrySlots()[size_t(record.place)];
    auto previous = slot;
    slot = record;
    return previous;
}

// Empties the place and returns what it held, or nothing if it was empty already. The other
// classes keep their places and thus their order.
std::optional<DLImporterClass> DLImporter::unregisterImporterClass(DLImporterPlace place)
{
    auto& slot = registrySlots()[size_t(place)];
    auto previous = slot;
    slot.reset();
    return previous;
}

QString DLImporter::fileURLUTI()
{
    return QStringLiteral("public.file-url");
}

bool DLImporter::isFileURLUTI(const QString& type)
{
    return type == fileURLUTI();
}

bool DLImporter::containsFileURLUTI(const QStringList& types)
{
    return types.contains(fileURLUTI());
}

QString DLImporter::descriptionOfUTI(const QString& type)
{
    // The preferred extension is the longest spelling ("jpeg" over "jpg", "tiff" over "tif").
    QString preferred;
    for (const QString& extension : DLExtensionsForFileType(type))
        if (extension.size() > preferred.size())
            preferred = extension;
    return preferred.toUpper();
}

DLImportIssue DLImporter::issueOfUnsupportedFile(const QUrl& url, const QString& type)
{
    // A type the program does not know has no description: the message
    // still names what cannot be imported.
    const QString known = descriptionOfUTI(type);
    const QString description = known.isEmpty() ? QStringLiteral("files of this kind") : known;
    // Plain data comes with an empty URL. The issue then names the kind of file where the file
    // name would stand, and the message leaves out the part in brackets.
    const QString fileName = url.isEmpty() ? QString() : QFileInfo(url.toLocalFile()).fileName();
    QString message = QStringLiteral("Cannot import %1").arg(description);
    if (!fileName.isEmpty())
        message += QStringLiteral(" (%1)").arg(fileName);
    return DLImportIssue(DLImportIssue::fatalLevel, QStringLiteral("Unsupported File Type"),
                         fileName.isEmpty() ? description : fileName, QString(), message);
}

// Returns the whole content, or no value with the reason written to failure. The pointer may be
// null, and its text is left alone on success.
std::optional<QByteArray> DLImporter::readFileForImport(const QString& path, QString* failure)
{
    auto fail = [&](const QString& reason) -> std::optional<QByteArray> {
        if (failure)
            *failure = reason;
        return std::nullopt;
    };
    // Read once, so the check and the message below use the same number.
    const std::int64_t limit = DLImportLimits::current().maximumFileBytes;
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so opening a FIFO never waits for a writer; the checks
    // below run on what was opened, so the file cannot be swapped in between.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(QStringLiteral("The file cannot be opened: %1.").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // From here on each return closes the descriptor, including the failures below.
    platform::ScopeGuard closeFile([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fail(QStringLiteral("The file cannot be read."));
    // Tested before the size, since st_size tells the content's length only for regular files. A
    // FIFO that was opened without waiting is turned away here.
    if (!S_ISREG(info.st_mode))
        return fail(QStringLiteral("Only regular files can be imported, not pipes, devices or folders."));
    if (std::int64_t(info.st_size) > limit)
        return fail(QStringLiteral("The file is larger than the import limit of %1.")
                        .arg(DLImportLimits::byteCountDescription(limit)));
    QByteArray data;
    // The buffer takes the size that was just checked. If the file grows during the read, the
    // extra bytes are not read, so the limit still holds.
    data.resize(qsizetype(info.st_size));
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd, data.data() + done, size_t(data.size() - done));
        // A signal interrupted the read before it delivered anything, so the same range is asked
        // for again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(QStringLiteral("The file cannot be read."));
        if (n == 0)
            break; // the file shrank meanwhile: take what is there
        // A read may deliver less than asked. Of 100 bytes the first call may bring 60, and the
        // next then asks for the 40 that are left, starting at offset 60.
        done += n;
    }
    // Cuts off the part of the buffer that was not filled. If a file of 100 bytes shrank to 70,
    // the result has 70 bytes.
    data.truncate(done);
    // No importer takes empty data, so the file would be passed over without a word.
    if (data.isEmpty())
        return fail(QStringLiteral("The file is empty."));
    return data;
}

// ---- families ----------------------------------------------------------------------------

std::vector<DLImporterClass> DLImporterFamily::importerSubclasses() const
{
    // The records are copied in place order, so a caller can go through them even if the registry
    // changes meanwhile. Empty places and classes outside the family are left out.
    std::vector<DLImporterClass> classes;
    for (const auto& slot : registrySlots())
        if (slot && slot->isSubclassOf(m_root))
            classes.push_back(*slot);
    return classes;
}

std::optional<DLImporterClass> DLImporterFamily::importerSubclassForUTI(const QString& type) const
{
    if (type.isEmpty())
        return std::nullopt;
    // The first class in place order that accepts the type wins, so when two classes accept the
    // same type the earlier place gets it.
    for (const auto& record : importerSubclasses())
        if (record.accepts(type))
            return record;
    return std::nullopt;
}

bool DLImporterFamily::isUTISupported(const QString& type) const
{
    return importerSubclassForUTI(type).has_value();
}

QStringList DLImporterFamily::supportedBaseUTIs() const
{
    // The file URL type leads the list even when the family has no classes. Classes without a main
    // type add nothing, so a type missing from the list may still pass isUTISupported through a
    // class's own test.
    QStringList types{DLImporter::fileURLUTI()};
    for (const auto& record : importerSubclasses())
        if (!record.mainUTI.isEmpty())
            types << record.mainUTI;
    return types;
}

QString DLImporterFamily::firstSupportedUTIFrom(const QStringList& types, bool allowFileURL) const
{
    // When allowed, a file URL beats the other types, whatever their order and whatever the
    // classes accept.
    if (allowFileURL && DLImporter::containsFileURLUTI(types))
        return DLImporter::fileURLUTI();
    // The class order wins over the order of the types.
    for (const auto& record : importerSubclasses())
        for (const QString& type : types)
            if (record.accepts(type))
                return type;
    return QString();
}

bool DLImporterFamily::isPasteboardSupported(const platform::Pasteboard& pasteboard) const
{
    for (const PasteboardItem& item : pasteboardItems(pasteboard)) {
        if (!item.filePath.isEmpty()) {
            // Judges the file by its path alone and does not open it. A true answer means there is
            // an importer for the type, not that the file can be read.
            if (isUTISupported(DLFileTypeForPath(item.filePath)))
                return true;
            continue;
        }
        // File URLs are not accepted here, because files are judged as items of their own above.
        if (!firstSupportedUTIFrom(item.types, false).isEmpty())
            return true;
    }
    return false;
}

// The common route to a new importer: importerForURL ends here with the bytes it has read. A null
// result carries no reason, so callers that report to a delegate work it out themselves.
DLImporterPtr DLImporterFamily::importerForData(const QByteArray& data, const QString& type,
                                                const std::shared_ptr<DLDocument>& document) const
{
    if (data.isEmpty() || type.isEmpty() || !document)
        return nullptr;
    // The data is then the text of a URL and not the content to import. Trimming removes a line
    // break or spaces around it, which would otherwise become part of the URL.
    if (DLImporter::isFileURLUTI(type))
        return importerForURL(QUrl(QString::fromUtf8(data).trimmed()), document);
    // Files were already measured before they were read; this applies the same limit to data that
    // comes from elsewhere, such as the pasteboard.
    if (std::int64_t(data.size()) > DLImportLimits::current().maximumFileBytes)
        return nullptr;
    const auto record = importerSubclassForUTI(type);
    if (!record || !record->factory)
        return nullptr;
    return record->factory(data, type, document);
}

// There are three outcomes: an importer, null with refusal set when a file of a supported type
// could not be read, and null without a refusal in the remaining cases. importURL and importURLs
// choose their message by this difference, so a new failure should set refusal if it has a reason
// of its own.
DLImporterPtr DLImporterFamily::importerForURL(const QUrl& url, const std::shared_ptr<DLDocument>& document,
                                               std::optional<DLImportIssue>* refusal) const
{
    if (!url.isLocalFile() || !document)
        return nullptr;
    const QString path = url.toLocalFile();
    const QString type = DLFileTypeForPath(path);
    // The type is checked before the file is opened, so unsupported files are not loaded into
    // memory.
    if (type.isEmpty() || !isUTISupported(type))
        return nullptr;
    QString failure;
    const auto data = DLImporter::readFileForImport(path, &failure);
    if (!data) {
        if (refusal)
            *refusal = refusalIssue(path, failure);
        return nullptr;
    }
    auto importer = importerForData(*data, type, document);
    if (!importer)
        return nullptr;
    importer->setTitle(url.fileName());
    // Importers made from a file start with colour matching on and the file's name as title. Those
    // made straight from data keep their own settings.
    importer->setShouldColorMatch(true);
    return importer;
}

std::vector<DLImporterPtr> DLImporterFamily::importersFromPasteboard(const platform::Pasteboard& pasteboard,
                                                                     const std::shared_ptr<DLDocument>& document) const
{
    std::vector<DLImporterPtr> importers;
    for (const PasteboardItem& item : pasteboardItems(pasteboard)) {
        DLImporterPtr importer;
        if (!item.filePath.isEmpty()) {
            importer = importerForURL(QUrl::fromLocalFile(item.filePath), document);
        } else {
            // One importer is made for all the remaining types together, from the type the class
            // order prefers. A picture offered as both PNG and TIFF is therefore imported once.
            const QString type = firstSupportedUTIFrom(item.types, true);
            if (type.isEmpty())
                continue;
            // The type goes back to the pasteboard's own name to fetch the data, while the
            // importer is chosen by the uniform one.
            importer = importerForData(pasteboard.dataForType(pasteboardTypeOfUniformType(pasteboard, type)), type,
                                       document);
        }
        if (importer)
            importers.push_back(std::move(importer));
    }
    return importers;
}

// ---- entry points --------------------------------------------------------------------------

bool DLImporterFamily::importData(const QByteArray& data, const QString& type,
                                  const std::shared_ptr<DLDocument>& document,
                                  const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                                  DLImporterDelegate* delegate) const
{
    auto importer = importerForData(data, type, document);
    if (!importer) {
        if (delegate) {
            // importerForData gives no reason, so the size is compared once more to tell data that
            // is too large from a type without an importer.
            if (std::int64_t(data.size()) > DLImportLimits::current().maximumFileBytes)
                delegate->importFailedWithIssue(refusalIssue(
                    QString(), QStringLiteral("The data is larger than the import limit of %1.")
                                   .arg(DLImportLimits::byteCountDescription(DLImportLimits::current().maximumFileBytes))));
            else
                delegate->importFailedWithIssue(DLImporter::issueOfUnsupportedFile(QUrl(), type));
        }
        return false;
    }
    return DLImporter::runImporters({importer}, preferredCanvas, preferredPosition, delegate);
}

bool DLImporterFamily::importURL(const QUrl& url, const std::shared_ptr<DLDocument>& document,
                                 const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                                 DLImporterDelegate* delegate) const
{
    std::optional<DLImportIssue> refusal;
    auto importer = importerForURL(url, document, &refusal);
    if (!importer) {
        // A refusal holds the exact reason the file could not be read. Without one, the message
        // names the kind of file as unsupported.
        if (delegate)
            delegate->importFailedWithIssue(
                refusal ? *refusal : DLImporter::issueOfUnsupportedFile(url, DLFileTypeForPath(url.toLocalFile())));
        return false;
    }
    return DLImporter::runImporters({importer}, preferredCanvas, preferredPosition, delegate);
}

// Sorts the files into three groups before anything runs. With one good file, one over the size
// limit and one of an unknown type, the first is imported, the second is reported and the third is
// passed over. Failures found here reach the delegate before the sequence starts.
bool DLImporterFamily::importURLs(const std::vector<QUrl>& urls, const std::shared_ptr<DLDocument>& document,
                                  const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                                  DLImporterDelegate* delegate) const
{
    std::vector<DLImporterPtr> importers;
    std::vector<QUrl> unsupported;
    bool refused = false;
    for (const QUrl& url : urls) {
        std::optional<DLImportIssue> refusal;
        if (auto importer = importerForURL(url, document, &refusal)) {
            importers.push_back(std::move(importer));
        } else if (refusal) {
            // A file refused for its kind or size is said, so nothing is
            // dropped without a word.
            refused = true;
            if (delegate)
                delegate->importFailedWithIssue(*refusal);
        } else {
            unsupported.push_back(url);
        }
    }
    // Files of unsupported types are skipped among others; when they are all
    // there is, the import would do nothing without a word: say why.
    if (importers.empty() && !refused && delegate)
        for (const QUrl& url : unsupported)
            delegate->importFailedWithIssue(
                DLImporter::issueOfUnsupportedFile(url, DLFileTypeForPath(url.toLocalFile())));
    // With no importers left this returns false, and the delegate hears of no start or end of a
    // sequence.
    return DLImporter::runImporters(importers, preferredCanvas, preferredPosition, delegate);
}

bool DLImporterFamily::importPaths(const QStringList& paths, const std::shared_ptr<DLDocument>& document,
                                   const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                                   DLImporterDelegate* delegate) const
{
    std::vector<QUrl> urls;
    for (const QString& path : paths)
        urls.push_back(QUrl::fromLocalFile(path));
    return importURLs(urls, document, preferredCanvas, preferredPosition, delegate);
}

// Returns false when no item of the pasteboard gives an importer, and otherwise runs them as one
// batch.
bool DLImporterFamily::importPasteboard(const platform::Pasteboard& pasteboard,
                                        const std::shared_ptr<DLDocument>& document,
                                        const std::shared_ptr<DLCanvas>& preferredCanvas,
                                        platform::Point preferredPosition, DLImporterDelegate* delegate) const
{
    return DLImporter::runImporters(importersFromPasteboard(pasteboard, document), preferredCanvas, preferredPosition,
                                    delegate);
}

// ---- the batch ---------------------------------------------------------------------------

bool DLImporter::runImporters(const std::vector<DLImporterPtr>& importers,
                              const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                              DLImporterDelegate* delegate)
{
    // True from this method means that the batch was scheduled, not that anything was imported.
    // Results reach the caller only through the delegate.
    if (importers.empty())
        return false;
    // Sent at once, before the batch is scheduled, so the delegate knows the number of importers
    // before the first progress report.
    if (delegate)
        delegate->importWillStartSequence(qsizetype(importers.size()));
    // With several importers every one makes its own canvases.
    const std::shared_ptr<DLCanvas> canvas = importers.size() == 1 ? preferredCanvas : nullptr;
    // The key state is read now, while the user's action is going on; by the time the batch runs
    // the key may have been released.
    const bool invertColorMatching = platform::currentModifierState().isOptionDown();

    // Everything is captured by copy because the batch runs after this method has returned. The
    // shared pointers keep the importers and the canvas alive, but the delegate is a plain pointer
    // and has to live until the batch ends.
    auto batch = [importers, canvas, preferredPosition, delegate, invertColorMatching] {
        // Each importer counts as one unit of work, so with four importers each accounts for a
        // quarter of the whole, whatever the size of its file.
        auto top = DLProgress::progressWithTotalWork(double(importers.size()));
        // The loop and the callback share this holder, which tells the callback whose title to
        // show. It is weak so that the callback does not keep an importer's progress alive; once
        // that is gone, the title is empty.
        auto running = std::make_shared<std::weak_ptr<DLProgress>>();
        top->addCallback([delegate, running](DLProgress& node, double) {
            if (!delegate)
                return;
            const auto current = running->lock();
            delegate->importDidUpdateProgressTo(node.progress(), current ? current->title() : QString());
        });
        bool first = true;
        for (const DLImporterPtr& importer : importers) {
            // Flips each importer's own setting and does not force one value: a file, which starts
            // with matching on, is imported without it.
            if (invertColorMatching)
                importer->setShouldColorMatch(!importer->shouldColorMatch());
            auto progress = top->childForWork(1, 1);
            *running = progress;
            // Progress, canvas, position and delegate are all set before run, so the importer has
            // them from its first step.
            importer->setMainProgress(progress);
            // With several importers the canvas is already null, so only a lone importer can
            // receive the preferred one.
            importer->setPreferredCanvas(first ? canvas : nullptr);
            importer->setPreferredPosition(preferredPosition);
            importer->setDelegate(delegate);
            first = false;
            importer->run();
            top->advanceWorkBy(1);
            // A cancel ends the whole batch and not just the current file. Leaving the loop, and
            // not the function, still finishes the progress and sends the end of the sequence that
            // matches its start.
            if (importer->isCancelled())
                break;
        }
        top->finish();
        if (delegate)
            delegate->importDidEndSequence();
    };
    // Waits about one frame at 60 frames a second, so this method returns to its caller before the
    // import work starts.
    platform::currentExecutor().postAfter(1.0 / 60.0, batch);

    platform::ValueDictionary event;
    // Only the first importer's type is recorded, with the number of all of them. The event goes
    // out when the batch is scheduled, so it also counts imports that are cancelled later.
    event.insert(QStringLiteral("uti"), importers.front()->typeDescription());
    event.insert(QStringLiteral("count"), qint64(importers.size()));
    DLDocument::sendUsageEvent(QStringLiteral("import"), event);
    return true;
}
