// The document's export commands: all exported canvases as image files, or
// the generated style class with its images and fonts; the writer of a
// resource set into a chosen folder; the style-class and SVG resources by
// file type; and one canvas as PNG, PDF, TIFF or EPS data.

#include "model/document/DLDocument.h"

#include "codegen/DLCode.h"
#include "export/DLCanvasExporter.h"
#include "export/DLCanvasExporterSequence.h"
#include "export/DLExportProgressController.h"
#include "export/DLRenderingView.h"
#include "foundation/ApplicationInfo.h"
#include "foundation/ImageAdditions.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLCanvasExporterProtocol.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocumentServices.h"
#include "platform/Assert.h"
#include "platform/Error.h"
#include "platform/FileWrapper.h"
#include "platform/ImageCodecs.h"
#include "render/DLCanvasRenderer.h"
#include "render/DLDocumentRenderer.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kExportErrorDomain = QStringLiteral("DLExportErrorDomain");

// Stored in Error::code next to kExportErrorDomain, so callers can tell a cancelled run from a
// failed one without comparing texts.
enum ExportErrorCode : qint64 {
    ExportErrorNoFolder = 1,
    ExportErrorFile = 2,
    ExportErrorDirectory = 3,
    ExportErrorNoStyleClass = 4,
    ExportErrorNothing = 5,
    ExportErrorCancelled = 6,
};

// Callers may pass a null error when they need just the false result. Every text field is
// overwritten, the recovery suggestion with an empty string, so an error object used before keeps
// no old text.
void fail(platform::Error* error, qint64 code, const QString& description, const QString& reason)
{
    if (!error)
        return;
    error->domain = kExportErrorDomain;
    error->code = code;
    error->localizedDescription = description;
    error->localizedFailureReason = reason;
    error->localizedRecoverySuggestion = QString();
}

// The optional second sentence gives the cause, such as the writer's own reason; when it is empty
// the text ends after “Export has been aborted.”
void failFile(platform::Error* error, const QString& path, const QString& why = QString())
{
    QString reason = QStringLiteral("It was not possible to create file “%1”. Export has been aborted.").arg(path);
    if (!why.isEmpty())
        reason += QLatin1Char(' ') + why;
    fail(error, ExportErrorFile, QStringLiteral("Unable to create file."), reason);
}

// A relative path whose every component is a plain name.
bool isRelativeExportPath(const QString& path)
{
    // A backslash is refused because it separates folders on Windows, and a null character because
    // system calls end a path there.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))
        || path.contains(QChar(0)))
        return false;
    // Splitting keeps empty parts, so “a//b.png” and “icons/” are refused as well as “../b.png”.
    // “a/../b.png” is refused too, although it would resolve inside the folder: the test reads the
    // text alone and never looks at the disk.
    for (const QString& component : path.split(QLatin1Char('/'))) {
        if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
            return false;
    }
    return true;
}

// Whether `inner` (a canonical path) is `root` or lies inside it.
bool isInsideFolder(const QString& inner, const QString& root)
{
    // The added slash keeps a sibling with the same beginning out: “/data/out2” starts with
    // “/data/out” but not with “/data/out/”. A root of “/” already ends in one and gets no second.
    return inner == root || inner.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

QByteArray bytesOfResource(const platform::Value& contents)
{
    // Generated text is held as a string and becomes UTF-8 here; other contents are taken as raw
    // bytes.
    return contents.type() == platform::Value::Type::String ? contents.toString().toUtf8() : contents.toData();
}

bool hasSuffix(const QString& path, std::initializer_list<const char*> suffixes)
{
    // The comparison is case-sensitive, so “.PNG” does not match “.png”.
    for (const char* suffix : suffixes)
        if (path.endsWith(QLatin1String(suffix)))
            return true;
    return false;
}

QString DLIOSVersionName(qint64 version)
{
    // These names go into the usage event of the style-class export. A version without a case is
    // reported as “iOS_?”, so a newly supported one needs a line here; the two functions below
    // work the same way.
    switch (version) {
    case 70: return QStringLiteral("iOS_7");
    case 80: return QStringLiteral("iOS_8");
    case 82: return QStringLiteral("iOS_8.2");
    case 90: return QStringLiteral("iOS_9");
    case 100: return QStringLiteral("iOS_10");
    default: return QStringLiteral("iOS_?");
    }
}

QString DLMacOSVersionName(qint64 version)
{
    switch (version) {
    case 90: return QStringLiteral("macOS_9");
    case 100: return QStringLiteral("macOS_10");
    case 110: return QStringLiteral("macOS_11");
    case 120: return QStringLiteral("macOS_12");
    default: return QStringLiteral("macOS_?");
    }
}

QString DLSwiftVersionName(qint64 version)
{
    switch (version) {
    case 30: return QStringLiteral("swift_3_0");
    case 40: return QStringLiteral("swift_4_0");
    default: return QStringLiteral("swift_?");
    }
}

DLDocument::ExportProgressFactory& exportProgressFactory()
{
    // One factory serves all documents of the process. It starts empty, which beginExportProgress
    // takes to mean the standard controller, and being local to the function it exists whenever it
    // is first asked for.
    static DLDocument::ExportProgressFactory factory;
    return factory;
}

} // namespace

// ---- the listener of each run

void DLDocument::setExportProgressFactory(ExportProgressFactory factory)
{
    exportProgressFactory() = std::move(factory);
}

void DLDocument::beginExportProgress()
{
    // Gives each run a fresh controller in m_exportProgressController. It must run before
    // saveMultipleFiles, and before any block captures the controller, or they would work with the
    // one of an earlier run.
    const auto document = std::static_pointer_cast<DLDocument>(shared_from_this());
    if (const auto& factory = exportProgressFactory())
        setExportProgressController(factory(document));
    else
        setExportProgressController(std::make_shared<DLExportProgressController>(document));
}

// ---- the writer

bool DLDocument::writeExportedFiles(const std::map<QString, QByteArray>& files, const QUrl& folder,
                                    platform::Error* error, DLCanvasExporterDelegate* progress)
{
    // Closes the saving level that saveMultipleFiles opened with willSaveResources. It is declared
    // ahead of the first check so that every return below, early failures included, runs its
    // destructor.
    struct EndSaving {
        DLCanvasExporterDelegate* progress;
        ~EndSaving()
        {
            if (progress)
                progress->didEndSavingResources();
        }
    } endSaving{progress};

    // Checked again although saveMultipleFiles did so: generating lies between the two and may
    // take long enough for the folder to vanish.
    if (!folder.isLocalFile() || !QFileInfo(folder.toLocalFile()).isDir()) {
        fail(error, ExportErrorNoFolder, QStringLiteral("The export could not be completed."),
             QStringLiteral("The folder “%1” does not exist.").arg(folder.toDisplayString(QUrl::PreferLocalFile)));
        return false;
    }
    // Every path is checked before anything is written.
    for (const auto& [path, contents] : files)
        if (!isRelativeExportPath(path)) {
            failFile(error, path, QStringLiteral("The name would place it outside the chosen folder."));
            return false;
        }
    // Links in the chosen folder are resolved once, so that the later comparisons set one
    // canonical path against another. If the folder is a link to “/data/out”, root is “/data/out”
    // and a subfolder's canonical path begins with it.
    const QString root = QFileInfo(folder.toLocalFile()).canonicalFilePath();
    const QDir rootDir(root);
    for (const auto& [path, contents] : files) {
        // Asked once per file, so a cancel takes effect before the next file; those already
        // written stay.
        if (progress && progress->exportShouldCancel())
            return false;
        const QString target = rootDir.filePath(path);
        // For “icons/a.png” the last slash is at 5 and the folder part is “icons”. A name without
        // a slash gives -1 and goes straight into root, which needs no folder.
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash > 0) {
            const QString folderPath = rootDir.filePath(path.left(slash));
            // A folder of the path that is a link may lead anywhere: the
            // folder must resolve inside the destination before and after
            // it is made.
            const QFileInfo existing(folderPath);
            // canonicalFilePath is empty for a path that does not exist and would count as
            // outside, so only an existing folder is tested here; one that mkpath makes is tested
            // afterwards.
            if (existing.exists() && !isInsideFolder(existing.canonicalFilePath(), root)) {
                failFile(error, target, QStringLiteral("Its folder lies outside the chosen folder."));
                return false;
            }
            // mkpath makes missing parents as well and also succeeds when the folder is already
            // there, so several files may share one.
            if (!QDir().mkpath(folderPath)) {
                fail(error, ExportErrorDirectory, QStringLiteral("Unable to create directory."),
                     QStringLiteral("It was not possible to create directory “%1”. Export has been aborted.")
                         .arg(folderPath));
                return false;
            }
            if (!isInsideFolder(QFileInfo(folderPath).canonicalFilePath(), root)) {
                failFile(error, target, QStringLiteral("Its folder lies outside the chosen folder."));
                return false;
            }
        }
        QString reason;
        if (!platform::FileWrapper::regularFile(contents)->writeAtomically(target, &reason)) {
            failFile(error, target, reason);
            return false;
        }
        // Reported only after a successful write, so the count reaches the total given to
        // willSaveResources only when all files were saved.
        if (progress)
            progress->didSaveResource();
    }
    return true;
}

// The common end of both export commands: check the folder, generate, then save. Generating runs
// inside this call, on the caller's thread, and the controller must already have been set by
// beginExportProgress. A true result means every file was written.
bool DLDocument::saveMultipleFiles(const ExportSaveRequest& request, platform::Error* error)
{
    // A destination that is not there fails before anything is generated.
    if (!request.url.isLocalFile() || !QFileInfo(request.url.toLocalFile()).isDir()) {
        fail(error, ExportErrorNoFolder, QStringLiteral("The export could not be completed."),
             QStringLiteral("The folder “%1” does not exist.").arg(request.url.toDisplayString(QUrl::PreferLocalFile)));
        return false;
    }
    // A block takes precedence over ready-made resources. It runs only now, so a bad folder costs
    // no generating work.
    const std::map<QString, QByteArray> resources = request.resourcesBlock ? request.resourcesBlock()
                                                                           : request.resources;
    // The local copy keeps the controller alive until the writer, which gets a bare pointer, has
    // returned, even if the member is replaced meanwhile.
    const auto progress = m_exportProgressController;
    // The saving level is opened and closed even when nothing is written, so
    // the progress sheet that generating showed goes away.
    const auto endWithoutSaving = [&progress] {
        if (!progress)
            return;
        progress->willSaveResources(0);
        progress->didEndSavingResources();
    };
    // Asked before the test for empty resources: a run cancelled before its first canvas also
    // yields an empty map and would otherwise be reported as “Nothing was exported.” A partly
    // filled map is dropped here as well.
    if (progress && progress->exportShouldCancel()) {
        endWithoutSaving();
        fail(error, ExportErrorCancelled, QStringLiteral("The export was cancelled."), QString());
        return false;
    }
    if (resources.empty()) {
        endWithoutSaving();
        fail(error, ExportErrorNothing, QStringLiteral("Nothing was exported."),
             QStringLiteral("No canvas has images to export."));
        return false;
    }
    // From here the writer closes the saving level, so endWithoutSaving must not be called any
    // more.
    if (progress)
        progress->willSaveResources(resources.size());
    // Remembered only once writing into a confirmed folder begins.
    if (request.url.isLocalFile() && QFileInfo(request.url.toLocalFile()).isDir())
        setLastExportURL(request.url);
    // The writer reports success or fills the error itself; nothing may follow that relies on the
    // saving level still being open.
    return writeExportedFiles(resources, request.url, error, progress.get());
}

QStringList DLDocument::existingExportPaths(const QStringList& paths, const QUrl& folder)
{
    // Lists what an export would replace, for the question below. Names the writer would refuse
    // are left out, since no file of theirs can be replaced.
    QStringList existing;
    const QDir dir(folder.toLocalFile());
    for (const QString& path : paths)
        if (isRelativeExportPath(path) && QFileInfo::exists(dir.filePath(path)))
            existing << path;
    return existing;
}

std::pair<QString, QString> DLDocument::replaceQuestionForExistingPaths(const QStringList& existing,
                                                                        const QUrl& folder)
{
    // Expects at least one existing path. One file is named alone, two to four are all listed, and
    // from five on only their number is given, which keeps the question short.
    const QString folderPath = folder.toLocalFile();
    if (existing.size() == 1)
        return {QStringLiteral("The file already exists."),
                QStringLiteral("The file “%1” already exists in directory “%2”. Do you want to replace it?")
                    .arg(existing.front(), folderPath)};
    // The separator closes one quotation and opens the next, while the template supplies the outer
    // marks: a.png and b.png become “a.png”, “b.png”.
    if (existing.size() <= 4)
        return {QStringLiteral("Files already exist."),
                QStringLiteral("The files “%1” already exist in directory “%2”. Do you want to replace them?")
                    .arg(existing.join(QStringLiteral("”, “")), folderPath)};
    return {QStringLiteral("Files already exist."),
            QStringLiteral("The files already exist in directory “%1”. Do you want to replace %2 files?")
                .arg(folderPath)
                .arg(existing.size())};
}

// ---- image export

QStringList DLDocument::exportedImagePaths()
{
    // Follows the order of allCanvases() and asks the canvases for names only; nothing is
    // rendered.
    QStringList paths;
    for (const auto& canvas : allCanvases())
        if (canvas->isExported())
            paths << canvas->exportedURLs();
    return paths;
}

bool DLDocument::exportImagesWithDestinationURL(const QUrl& folder, platform::Error* error)
{
    // Records the kind of export at the start, so it is remembered even when this run fails.
    setLastExportWasLooksmith(false);
    DLObjectSet<DLCanvas> canvases;
    for (const auto& canvas : allCanvases())
        if (canvas->isExported())
            canvases.insert(canvas);
    const QStringList paths = exportedImagePaths();
    platform::ValueDictionary event;
    // Sent before the checks, so attempts with 0 images and refused exports are counted too.
    event.insert(QStringLiteral("numberOfImages"), platform::Value(qint64(paths.size())));
    sendUsageEvent(QStringLiteral("export_images"), event);

    if (paths.isEmpty()) {
        fail(error, ExportErrorNothing, QStringLiteral("Nothing was exported."),
             QStringLiteral("No canvas has images to export."));
        return false;
    }
    // Checks the announced names before the costly rendering. The writer tests the names that were
    // really generated once more.
    for (const QString& path : paths)
        if (!isRelativeExportPath(path)) {
            failFile(error, path, QStringLiteral("The name would place it outside the chosen folder."));
            return false;
        }
    // What cannot be made (a bitmap past the largest size, a format not
    // available yet) stops the export before anything is generated.
    for (const auto& canvas : canvases)
        for (const auto& exporter : canvas->exporters()) {
            // Exporters are reached through a common interface, and the casts pick out the two
            // classes that can tell in advance whether they will succeed. An exporter of neither
            // class passes without this check, and an invalid one is skipped.
            const auto plain = std::dynamic_pointer_cast<DLCanvasExporter>(exporter);
            QString reason;
            if (plain && plain->isValid() && !plain->canExportCanvas(*canvas, &reason)) {
                // The error names the first file the exporter would have made; with no such file,
                // the name derived from the canvas stands in, so the message is never without one.
                const QStringList urls = plain->urlsForCanvas(*canvas);
                failFile(error, urls.isEmpty() ? plain->filenameForCanvasName(canvas->name()) : urls.front(), reason);
                return false;
            }
            // A sequence past the largest frame count, or whose frames cannot
            // be made, is refused under its first file.
            const auto sequence = std::dynamic_pointer_cast<DLCanvasExporterSequence>(exporter);
            if (sequence && sequence->isValid() && !sequence->canExportCanvas(*canvas, &reason)) {
                const QStringList urls = sequence->urlsForCanvas(*canvas);
                failFile(error, urls.isEmpty() ? sequence->filenameForCanvasName(canvas->name()) : urls.front(),
                         reason);
                return false;
            }
        }

    const auto document = std::static_pointer_cast<DLDocument>(shared_from_this());
    // One renderer is shared by all canvases of the run.
    const auto renderer = DLDocumentRenderer::rendererWithDocument(document, &canvases);
    beginExportProgress();
    // Read after beginExportProgress, which has just replaced the member.
    const auto progress = m_exportProgressController;
    ExportSaveRequest request;
    request.url = folder;
    // Everything is captured by value, so the block owns its set of canvases and keeps the
    // renderer and controller alive.
    request.resourcesBlock = [canvases, renderer, progress] {
        std::map<QString, QByteArray> resources;
        if (progress)
            progress->willGenerateResourcesWithCanvases(canvases.size());
        for (const auto& canvas : canvases) {
            // A cancelled run makes no further canvas.
            if (progress && progress->exportShouldCancel())
                break;
            // The returned map lives until the loop ends, so its bytes can be moved out instead of
            // copied. When two canvases yield the same path, the later one replaces the earlier,
            // and fewer files are saved than the usage event counted.
            for (auto& [path, data] : canvas->exportedResourcesUsingRenderer(renderer.get(), progress.get()))
                resources[path] = std::move(data);
        }
        // Also reached after a cancel, so the generating level is closed before saveMultipleFiles
        // asks about cancelling again.
        if (progress)
            progress->didEndGeneratingResources();
        return resources;
    };
    return saveMultipleFiles(request, error);
}

// ---- style-class export

std::map<QString, QByteArray> DLDocument::looksmithResourcesExportSources(bool sources, bool images, bool fonts)
{
    std::map<QString, QByteArray> files;
    // A target without a style class gives no code object and so an empty map.
    // exportLooksmithWithDestinationURL tests for that beforehand to report it as an error of its
    // own.
    const auto looksmith = DLDocumentServices::shared().looksmithCodeOfDocument(*this);
    if (!looksmith)
        return files;
    const bool html = operatingSystem() == TargetHTMLCSS;
    // Resources are sorted by the end of their name alone. One that fits no requested group is
    // silently left out, so a new file type must be added to a list here to be exported. “.svg”
    // counts as source, and “.html” only when the target is HTML and CSS.
    for (const auto& [name, contents] : looksmith->resources.entries()) {
        const QString path = name.toString();
        if (images && hasSuffix(path, {".png", ".jpg", ".gif"}))
            files[path] = bytesOfResource(contents);
        else if (sources
                 && (hasSuffix(path, {".m", ".swift", ".h", ".js", ".cs", ".css", ".svg", ".java"})
                     || (html && path.endsWith(QLatin1String(".html")))))
            files[path] = contents.type() == platform::Value::Type::String ? contents.toString().toUtf8()
                                                                            : contents.toData();
        else if (fonts && hasSuffix(path, {".dfont", ".otf", ".ttc", ".ttf"}))
            files[path] = bytesOfResource(contents);
    }
    return files;
}

bool DLDocument::exportLooksmithWithDestinationURL(const QUrl& folder, platform::Error* error)
{
    setLastExportWasLooksmith(true);
    // Counts the graphics of every canvas, not just of those marked for image export.
    qint64 graphics = 0;
    for (const auto& canvas : allCanvases())
        graphics += qint64(canvas->allGraphics().size());
    platform::ValueDictionary event;
    event.insert(QStringLiteral("target"), platform::Value(DLTargetName(qint64(operatingSystem()))));
    event.insert(QStringLiteral("iosVersion"), platform::Value(DLIOSVersionName(iosVersion())));
    event.insert(QStringLiteral("osxVersion"), platform::Value(DLMacOSVersionName(osxVersion())));
    event.insert(QStringLiteral("swiftVersion"), platform::Value(DLSwiftVersionName(swiftVersion())));
    event.insert(QStringLiteral("memoryManagement"), platform::Value(DLMemoryManagementName(memoryManagement())));
    event.insert(QStringLiteral("numberOfCanvases"), platform::Value(qint64(allCanvases().size())));
    event.insert(QStringLiteral("numberOfDesks"), platform::Value(qint64(desks().size())));
    event.insert(QStringLiteral("numberOfGraphics"), platform::Value(graphics));
    // A document may have no library; it is then counted as 0 items.
    event.insert(QStringLiteral("numberOfLibraryItems"),
                 platform::Value(qint64(library() ? library()->allItems().size() : 0)));
    sendUsageEvent(QStringLiteral("export_code"), event);

    // Tested before beginExportProgress, so no progress is started for a target that can never
    // produce a class, and the user reads the real cause instead of “Nothing was exported.”
    if (!DLDocumentServices::shared().looksmithCodeOfDocument(*this)) {
        fail(error, ExportErrorNoStyleClass, QStringLiteral("The style class could not be exported."),
             QStringLiteral("The document's target has no style class."));
        return false;
    }
    beginExportProgress();
    ExportSaveRequest request;
    request.url = folder;
    // Capturing the bare pointer is enough because saveMultipleFiles runs the block before it
    // returns. A request kept for later would need a shared pointer to the document.
    request.resourcesBlock = [this] { return looksmithResourcesExportSources(true, true, true); };
    return saveMultipleFiles(request, error);
}

// ---- SVG resources

std::map<QString, QByteArray> DLDocument::svgResourcesForCanvas(DLCanvas* canvas, bool sources, bool images)
{
    std::map<QString, QByteArray> files;
    // Null means all canvases. Looking the pointer up in the document's own list also yields the
    // shared pointer that codeForCanvas is given; a canvas of another document matches nothing,
    // and the result is empty.
    std::vector<std::shared_ptr<DLCanvas>> canvases;
    for (const auto& each : allCanvases())
        if (!canvas || each.get() == canvas)
            canvases.push_back(each);
    for (const auto& each : canvases) {
        // The selection limits the code to graphics that are not hidden.
        DLCode::Selection selection;
        for (const auto& graphic : each->allNonHiddenGraphics())
            selection.insert(graphic);
        // The target is SVG whatever the document is set to; the other settings are the document's
        // own.
        const auto code = DLCode::codeForCanvas(each, selection, library(), TargetSVG, memoryManagement(),
                                                iosVersion(), osxVersion(), swiftVersion(), resolutionBehavior(),
                                                looksmithIdentifier());
        if (!code)
            continue;
        // Must come before resources() is read, as this is the step that produces them.
        code->generate();
        // All canvases share one map, so an image name used by two of them keeps the contents from
        // the later canvas.
        for (const auto& [name, contents] : code->resources().entries()) {
            const QString path = name.toString();
            if (images && hasSuffix(path, {".png", ".jpg", ".gif"}))
                files[path] = bytesOfResource(contents);
            else if (sources && path.endsWith(QLatin1String(".svg")))
                files[path] = bytesOfResource(contents);
        }
    }
    return files;
}

// ---- canvas data

std::optional<QByteArray> DLDocument::dataOfCanvas(DLCanvas& canvas, qint64 type, double scale)
{
    // Every kind answers nullopt when nothing could be made, and empty data is turned into nullopt
    // as well, so a caller never gets an empty file to write.
    switch (type) {
    case CanvasDataPNG:
    case CanvasDataTIFF: {
        const auto renderer = DLCanvasRenderer::rendererOfCanvas(canvas);
        if (!renderer)
            return std::nullopt;
        // Without an exported background only the content is drawn, and uncovered parts can stay
        // transparent.
        const unsigned mode = canvas.isBackgroundExported() ? DLCanvasRenderModeBackground | DLCanvasRenderModeContent
                                                            : DLCanvasRenderModeContent;
        platform::Bitmap bitmap = renderer->bitmapForRect(platform::Rect(0, 0, canvas.width(), canvas.height()), scale,
                                                          mode, platform::ColorSpace::SRGB);
        if (bitmap.isNull())
            return std::nullopt;
        // Alpha is dropped only when the bitmap is opaque, where it carries no information; any
        // transparency keeps the channel.
        if (bitmap.isOpaque())
            bitmap = foundation::bitmapImageRepWithoutAlphaChannel(bitmap);
        // sRGB carries no embedded profile.
        bitmap.setColorSpace(platform::ColorSpace::SRGB);
        const QByteArray data = type == CanvasDataPNG ? platform::encodePNG(bitmap) : platform::encodeTIFF(bitmap);
        if (data.isEmpty())
            return std::nullopt;
        return data;
    }
    case CanvasDataPDF: {
        // Only PDF data gets author, creator and title; the EPS call below takes just the canvas
        // and the scale.
        platform::Context::PDFMetadata metadata;
        metadata.author = DLLoggedInUserFullName();
        metadata.creator = QStringLiteral("%1 %2").arg(QStringLiteral("Drawlume"), DLBundleShortVersionString());
        metadata.title = canvas.name();
        const QByteArray data = DLRenderingView::PDFDataFromCanvas(canvas, scale, metadata);
        if (data.isEmpty())
            return std::nullopt;
        return data;
    }
    case CanvasDataEPS: {
        const QByteArray data = DLRenderingView::EPSDataFromCanvas(canvas, scale);
        if (data.isEmpty())
            return std::nullopt;
        return data;
    }
    default:
        // A type without a case is logged as a programming error, and the caller gets the same
        // nullopt as after a failed rendering.
        DL_SOFT_ASSERT(false, QStringLiteral("export type not implemented"));
        return std::nullopt;
    }
}
