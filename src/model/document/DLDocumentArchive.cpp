// The document's archive: writer, package, readers with their defaults and
// version rules, migration, and whole-file saving and opening.

#include "model/document/DLDocumentArchive.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentServices.h"
#include "model/document/DLFileTypes.h"
#include "model/document/DLUndoManager.h"
#include "foundation/ApplicationInfo.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibraryItem.h"
#include "platform/Assert.h"
#include "platform/FileWrapper.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

// The archive's keys, in the order the writer encodes them.
namespace key {
// These strings are the file format: the writer and the reader meet only through them. Changing
// one makes the value in existing files look missing, and the reader then quietly takes its
// fallback.
const QString appVersion = QStringLiteral("appVersion");
const QString UUID = QStringLiteral("UUID");
const QString documentVersion = QStringLiteral("documentVersion");
const QString looksmithName = QStringLiteral("looksmithName");
const QString projectName = QStringLiteral("projectName");
const QString packageName = QStringLiteral("packageName");
const QString authorName = QStringLiteral("authorName");
const QString companyName = QStringLiteral("companyName");
const QString desks = QStringLiteral("desks");
const QString selectedDesk = QStringLiteral("selectedDesk");
const QString library = QStringLiteral("library");
const QString operatingSystem = QStringLiteral("operatingSystem");
const QString memoryManagement = QStringLiteral("memoryManagement");
const QString iosVersion = QStringLiteral("iosVersion");
const QString osxVersion = QStringLiteral("osxVersion");
const QString swiftVersion = QStringLiteral("swiftVersion");
const QString colorPickerColorModel = QStringLiteral("colorPickerColorModel");
const QString resolutionBehavior = QStringLiteral("resolutionBehavior");
const QString displayMode = QStringLiteral("displayMode");
const QString lastExportURLBookmark = QStringLiteral("lastExportURLBookmark");
const QString lastExportWasLooksmith = QStringLiteral("lastExportWasLooksmith");
const QString drawGrid = QStringLiteral("drawGrid");
const QString drawOutlinesOnly = QStringLiteral("drawOutlinesOnly");
const QString usePixelGrid = QStringLiteral("usePixelGrid");
const QString useGuides = QStringLiteral("useGuides");
const QString variableShowMode = QStringLiteral("variableShowMode");
const QString showCustomGuides = QStringLiteral("showCustomGuides");
const QString showContourOrientation = QStringLiteral("showContourOrientation");
const QString ignoredWarnings = QStringLiteral("ignoredWarnings");
const QString visibleInspectorBoxes = QStringLiteral("visibleInspectorBoxes");
const QString quillbox = QStringLiteral("quillbox");
// Legacy forms, read only.
const QString canvas = QStringLiteral("canvas");
// Presence of a legacy key decides how the reader gets its canvases, so the writer must not
// produce these; a file that held one would have its desks ignored.
const QString canvases = QStringLiteral("canvases");
const QString selectedCanvas = QStringLiteral("selectedCanvas");
} // namespace key

// The name reaches only the log, through what(). readFromFileWrapper catches by std::exception and
// reports the same damaged-document error whatever the name is.
const QString kDamagedArchive = QStringLiteral("DLDamagedArchive");

// Sets are written in a fixed order so that saving the same document twice
// gives the same bytes.
platform::ValueArray sortedStrings(const QSet<QString>& set)
{
    // QSet iterates in hash order, which may differ from run to run, so the names are sorted
    // before they become values.
    QStringList names(set.begin(), set.end());
    names.sort();
    platform::ValueArray values;
    values.reserve(names.size());
    for (const QString& name : names)
        values.push_back(platform::Value(name));
    return values;
}

// Callers may pass no error object. The return value alone then tells them that the operation
// failed.
void setError(platform::Error* out, const platform::Error& error)
{
    if (out)
        *out = error;
}

// For reading and writing failures at the file level. The last field, which carries advice to the
// user in the document errors below, stays empty here.
platform::Error fileError(qint64 code, const QString& description, const QString& reason)
{
    return {kDLFileErrorDomain, code, description, reason, QString()};
}

// Everything an archive holds, decoded before any of it reaches the document,
// so that a damaged archive leaves the document as it was.
struct DecodedArchive {
    // readFromData assigns every value below again with its own fallback. A default changed only
    // in this struct therefore has no effect on what an archive without the key opens with.
    QUuid uuid;
    qint64 version = 0;
    QString looksmithName, projectName, packageName, authorName, companyName;
    quint64 operatingSystem = 0;
    qint64 memoryManagement = 1, iosVersion = 100, osxVersion = 120, swiftVersion = 40;
    qint64 colorPickerColorModel = 2, resolutionBehavior = 1, displayMode = 2, variableShowMode = 1;
    QByteArray lastExportURLBookmark;
    bool lastExportWasLooksmith = false;
    bool drawGrid = true, drawOutlinesOnly = false, usePixelGrid = true, useGuides = true;
    bool showCustomGuides = true, showContourOrientation = false;
    QSet<QString> ignoredWarnings;
    QSet<QString> visibleInspectorBoxes;
    std::shared_ptr<DLLibrary> library;
    // One of the three forms of canvases.
    std::vector<std::shared_ptr<DLDesk>> desks;
    std::shared_ptr<DLDesk> selectedDesk;
    std::vector<std::shared_ptr<DLCanvas>> legacyCanvases;
    // May be null or a canvas that is not in legacyCanvases; readFromData checks this before
    // selecting it.
    std::shared_ptr<DLCanvas> legacySelectedCanvas;
    // True when the archive had one of the two older canvas keys, even if no canvas came out of
    // it. readFromData then builds a desk around the legacy canvases.
    bool legacy = false;
};

// Falls back both when the key is missing and when the decoded value is not a string. A stored
// empty string is a string and is returned as it is.
QString stringOr(platform::KeyedUnarchiver& coder, const QString& k, const QString& fallback)
{
    if (!coder.containsValueForKey(k))
        return fallback;
    const platform::Value v = coder.decodeObjectOfClasses({QStringLiteral("NSString")}, k);
    return v.type() == platform::Value::Type::String ? v.toString() : fallback;
}

// Asks for the key first so that a stored 0 is kept. For displayMode, a stored 0 gives 0, while a
// missing key gives the 2 passed as fallback.
qint64 integerOr(platform::KeyedUnarchiver& coder, const QString& k, qint64 fallback)
{
    return coder.containsValueForKey(k) ? coder.decodeInteger(k) : fallback;
}

// A stored false wins over a fallback of true, so a grid switched off by the user stays off after
// reopening.
bool boolOr(platform::KeyedUnarchiver& coder, const QString& k, bool fallback)
{
    return coder.containsValueForKey(k) ? coder.decodeBool(k) : fallback;
}

// Keeps a missing set apart from an empty one. The inspector boxes depend on this: no key means
// the default boxes, whereas a stored empty set means that the user had closed them.
std::optional<QSet<QString>> stringSet(platform::KeyedUnarchiver& coder, const QString& k)
{
    if (!coder.containsValueForKey(k))
        return std::nullopt;
    QSet<QString> set;
    for (const platform::Value& v : coder.decodeSetOfObjectsOfClasses({QStringLiteral("NSString")}, k))
        set.insert(v.toString());
    return set;
}

} // namespace

// ---- shared pieces -------------------------------------------------------------------------

DLNamedException::DLNamedException(const QString& name, const QString& reason)
    : std::logic_error((name + QStringLiteral(": ") + reason).toStdString()), m_name(name), m_reason(reason)
{
}

// The two-argument arg() replaces both placeholders in one pass, so a path that itself contains
// "%1" or "%2" is shown unchanged.
platform::Error DLDamagedDocumentError(const QString& documentPath)
{
    return {kDLDocumentErrorDomain, kDLDocumentErrorDamaged, QStringLiteral("Document cannot be opened"), QString(),
            QStringLiteral("Please, send the damaged document to %1, we may be able to fix it.\n\nDocument path:\n%2")
                .arg(kDLSupportAddress, documentPath)};
}

platform::Error DLNewerDocumentVersionError()
{
    return {kDLDocumentErrorDomain, kDLDocumentErrorNewerVersion, QString(),
            QStringLiteral("This document was created by a newer version of Drawlume."),
            QStringLiteral("Please, update Drawlume to open this document.")};
}

// The class mapping is installed in the constructor because it has to be in place before the first
// object is decoded.
DLKeyedUnarchiver::DLKeyedUnarchiver(const QByteArray& data) : platform::KeyedUnarchiver(data)
{
    // Text graphics of old documents are read as rectangles.
    setClass(QStringLiteral("DLRectangle"), QStringLiteral("DLText"));
}

// The base class holds the library under a more general type. The cast gives null when no library
// has been set or when the one set is not a DLLibrary.
std::shared_ptr<DLLibrary> DLKeyedUnarchiver::library() const
{
    return std::dynamic_pointer_cast<DLLibrary>(platform::KeyedUnarchiver::library());
}

void DLKeyedUnarchiver::setLibrary(const std::shared_ptr<DLLibrary>& library)
{
    platform::KeyedUnarchiver::setLibrary(library);
}

// ---- writing -------------------------------------------------------------------------------

QByteArray DLDocument::dataOfType(const QString& type, platform::Error* error)
{
    // An unsupported type is thrown, not reported through error. Neither fileWrapperOfType nor
    // writeToURL catches it, so it passes through both to their caller.
    if (!DLIsDocumentType(type))
        throw DLNamedException(QStringLiteral("UnimplementedMethod"),
                               QStringLiteral("%1 is unimplemented").arg(QStringLiteral("dataOfType:error:")));

    platform::KeyedArchiver a;
    a.encodeInteger(DLBundleVersionNumber(), key::appVersion);
    a.encodeUUID(m_uuid, key::UUID);
    // The current version is written whatever version the document was read from. This is right
    // because reading has already migrated the content, and it keeps the next opening from
    // converting the colors a second time.
    a.encodeInteger(DLCurrentDocumentVersion, key::documentVersion);
    a.encodeString(m_looksmithName, key::looksmithName);
    a.encodeString(m_projectName, key::projectName);
    a.encodeString(m_packageName, key::packageName);
    a.encodeString(m_authorName, key::authorName);
    a.encodeString(m_companyName, key::companyName);
    a.encodeArrayOfObjects(m_desks, key::desks);
    // The selected desk is also an element of desks. The reader finds it again by comparing
    // pointers, so both keys have to decode to the same object.
    a.encodeObject(m_selectedDesk, key::selectedDesk);
    // The library comes after the desks in the archive, yet the reader decodes it before them.
    // That works because values are fetched by key and not by position.
    a.encodeObject(m_library, key::library);
    // The reader casts back to quint64, so a value with the top bit set survives the round trip
    // through the signed integer.
    a.encodeInteger(qint64(operatingSystem()), key::operatingSystem);
    a.encodeInteger(m_memoryManagement, key::memoryManagement);
    a.encodeInteger(m_iosVersion, key::iosVersion);
    a.encodeInteger(m_osxVersion, key::osxVersion);
    a.encodeInteger(m_swiftVersion, key::swiftVersion);
    a.encodeInteger(m_colorPickerColorModel, key::colorPickerColorModel);
    a.encodeInteger(m_resolutionBehavior, key::resolutionBehavior);
    a.encodeInteger(m_displayMode, key::displayMode);
    // An empty bookmark is stored as a null object instead of as data of zero length.
    if (m_lastExportURLBookmark.isEmpty())
        a.encodeObject(platform::ObjectPtr(), key::lastExportURLBookmark);
    else
        a.encodeData(m_lastExportURLBookmark, key::lastExportURLBookmark);
    a.encodeBool(m_lastExportWasLooksmith, key::lastExportWasLooksmith);
    a.encodeBool(m_drawGrid, key::drawGrid);
    a.encodeBool(m_drawOutlinesOnly, key::drawOutlinesOnly);
    a.encodeBool(m_usePixelGrid, key::usePixelGrid);
    a.encodeBool(m_useGuides, key::useGuides);
    a.encodeInteger(m_variableShowMode, key::variableShowMode);
    a.encodeBool(m_showCustomGuides, key::showCustomGuides);
    a.encodeBool(m_showContourOrientation, key::showContourOrientation);
    a.encodeSet(sortedStrings(m_ignoredWarnings), key::ignoredWarnings, true);
    a.encodeSet(sortedStrings(m_visibleInspectorBoxes), key::visibleInspectorBoxes);
    // The portable document with every canvas's drawing program, for readers
    // without the editing model; the last object of the archive.
    {
        a.encodeObject(DLDocumentServices::shared().portableDocumentOfDocument(self()), key::quillbox);
    }

    // Encoding errors are not checked call by call. They are looked at once, after the archive is
    // finished, and the partial bytes are then dropped. An empty array is the failure signal for
    // fileWrapperOfType.
    QByteArray data = a.finishEncoding();
    if (a.hasError()) {
        setError(error, fileError(kDLFileWriteError, QStringLiteral("The document could not be saved."),
                                  a.errorMessage()));
        return QByteArray();
    }
    return data;
}

// Turns the archive into what goes on disk: one plain file, or for the package type a directory
// with the same bytes in its content file and an empty Quick Look folder. Returns null if there
// are no bytes, leaving error as dataOfType set it.
std::shared_ptr<platform::FileWrapper> DLDocument::fileWrapperOfType(const QString& type, platform::Error* error)
{
    const QByteArray data = dataOfType(type, error);
    if (data.isEmpty())
        return nullptr;
    if (type != kDLDocumentPackageType)
        return platform::FileWrapper::regularFile(data);
    auto package = platform::FileWrapper::directory();
    package->addFileWrapper(kDLPackageContentFileName, platform::FileWrapper::regularFile(data));
    package->addFileWrapper(kDLPackageQuickLookFolderName, platform::FileWrapper::directory());
    return package;
}

// The document's own state changes only after the write has succeeded, so a failed save leaves its
// type, its URL and its import flag as they were.
bool DLDocument::writeToURL(const QUrl& url, const QString& type, platform::Error* error)
{
    const auto wrapper = fileWrapperOfType(type, error);
    if (!wrapper)
        return false;
    QString reason;
    if (!wrapper->writeAtomically(url.toLocalFile(), &reason)) {
        setError(error, fileError(kDLFileWriteError, QStringLiteral("The document could not be saved."), reason));
        return false;
    }
    m_fileType = type;
    // Once saved, the document has a file of its own and no longer counts as imported content.
    m_wasReadByImport = false;
    // Saving again to the same place skips the setter, so only a real change of location goes
    // through setFileURL.
    if (m_fileURL != url)
        setFileURL(url);
    return true;
}

// ---- reading -------------------------------------------------------------------------------

bool DLDocument::readFromFileWrapper(const std::shared_ptr<platform::FileWrapper>& wrapper, const QString& type,
                                     platform::Error* error)
{
    // One handler covers importing, looking into the package and decoding. Whatever std::exception
    // they throw becomes a damaged-document error and false. A newer version is not an exception:
    // readFromData sets its own error and returns false, and that message passes through
    // untouched.
    try {
        if (!wrapper)
            throw DLNamedException(kDamagedArchive, QStringLiteral("no file"));
        // Tested before the native format, and only for regular files; a directory is treated as a
        // package even if its type is importable.
        if (wrapper->isRegularFile() && DLDocumentServices::shared().isImportableType(type)) {
            // Another program's file becomes the content of this untitled document.
            DLDocumentServices::shared().importData(wrapper->regularFileContents(), type, self(),
                                                    &importProgressController());
            // Tells readFromURL not to tie this document to the file it was filled from.
            m_wasReadByImport = true;
            return true;
        }
        if (wrapper->isRegularFile())
            return readFromData(wrapper->regularFileContents(), type, error);
        // Only the content file is read from a package; other children, such as the Quick Look
        // folder, are ignored.
        const auto content = wrapper->childNamed(kDLPackageContentFileName);
        if (!content || !content->isRegularFile())
            throw DLNamedException(kDamagedArchive,
                                   QStringLiteral("the package holds no \"%1\"").arg(kDLPackageContentFileName));
        // The package type is passed on instead of the caller's type, because readFromData records
        // it as the document's file type. Content found in a directory is thus always recorded as
        // a package.
        return readFromData(content->regularFileContents(), kDLDocumentPackageType, error);
    } catch (const std::exception& e) {
        setError(error, DLDamagedDocumentError(m_fileURL.toLocalFile()));
        platform::logLine(QStringLiteral("Cannot read document: %1").arg(QString::fromUtf8(e.what())));
        platform::logLine(QStringLiteral("(no call stack symbols)"));
        platform::logLine(QStringLiteral("(no call stack return addresses)"));
        return false;
    }
}

// Works in two phases: everything is decoded into a DecodedArchive, and only then do the setters
// run. Damage is thrown and a newer version returns false, both before the document is touched.
// Callers other than readFromFileWrapper have to handle the exception themselves.
bool DLDocument::readFromData(const QByteArray& data, const QString& type, platform::Error* error)
{
    DLKeyedUnarchiver coder(data);
    if (coder.hasError())
        throw DLNamedException(kDamagedArchive, coder.errorMessage());

    DecodedArchive in;
    // An archive without a UUID gets a new one, so the document does not end up with a null
    // identity.
    in.uuid = coder.decodeUUID(QUuid::createUuid(), key::UUID);
    in.version = coder.decodeInteger(key::documentVersion);
    // Checked before any library or canvas is decoded, so that a file with unfamiliar content
    // leads to the advice to update and not to a report of damage. An equal version passes, and an
    // older one is migrated at the end.
    if (in.version > DLCurrentDocumentVersion) {
        setError(error, DLNewerDocumentVersionError());
        return false;
    }

    in.looksmithName = stringOr(coder, key::looksmithName, QStringLiteral("LooksmithName"));
    in.projectName = stringOr(coder, key::projectName, QStringLiteral("ProjectName"));
    in.packageName = stringOr(coder, key::packageName, QStringLiteral("com.example.project"));
    in.authorName = stringOr(coder, key::authorName, QStringLiteral("AuthorName"));
    in.companyName = stringOr(coder, key::companyName, QStringLiteral("CompanyName"));

    in.operatingSystem = quint64(integerOr(coder, key::operatingSystem, qint64(defaultOperatingSystem())));
    in.memoryManagement = integerOr(coder, key::memoryManagement, 1);
    // Versions are ten times the version number; older ones than these are
    // no longer generated for.
    in.iosVersion = std::max<qint64>(integerOr(coder, key::iosVersion, 100), 70);
    // The fallback applies first and the lower limit after it: no key gives 120, a stored 80 is
    // raised to 90, and a stored 130 stays 130.
    in.osxVersion = std::max<qint64>(integerOr(coder, key::osxVersion, 120), 90);
    in.swiftVersion = std::max<qint64>(integerOr(coder, key::swiftVersion, 40), 30);
    in.colorPickerColorModel = integerOr(coder, key::colorPickerColorModel, 2);
    in.resolutionBehavior = integerOr(coder, key::resolutionBehavior, 1);
    in.lastExportURLBookmark = coder.decodeData(key::lastExportURLBookmark);
    in.lastExportWasLooksmith = coder.decodeBool(key::lastExportWasLooksmith);

    // The library first: everything decoded after it resolves library items against it.
    in.library = coder.decodeObjectOfClass<DLLibrary>(key::library);
    // Supplies a library when the archive has none, since setting the observer and migrating below
    // both dereference it.
    if (!in.library)
        in.library = DLLibrary::library();
    coder.setLibrary(in.library);
    // The keys are tried from the oldest form to the newest and the first one present wins. Only
    // one branch runs, so desks and legacy canvases are not both filled.
    if (coder.containsValueForKey(key::canvas)) {
        in.legacy = true;
        // The key may be present while its value does not decode to a canvas. The list then stays
        // empty, the selection is null, and the document still gets an empty desk.
        if (auto canvas = coder.decodeObjectOfClass<DLCanvas>(key::canvas))
            in.legacyCanvases.push_back(canvas);
        in.legacySelectedCanvas = in.legacyCanvases.empty() ? nullptr : in.legacyCanvases.front();
    } else if (coder.containsValueForKey(key::canvases)) {
        in.legacy = true;
        in.legacyCanvases = coder.decodeArrayOfObjectsOfClass<DLCanvas>(key::canvases);
        in.legacySelectedCanvas = coder.decodeObjectOfClass<DLCanvas>(key::selectedCanvas);
    } else {
        in.desks = coder.decodeArrayOfObjectsOfClass<DLDesk>(key::desks);
        in.selectedDesk = coder.decodeObjectOfClass<DLDesk>(key::selectedDesk);
    }

    in.drawGrid = boolOr(coder, key::drawGrid, true);
    in.drawOutlinesOnly = boolOr(coder, key::drawOutlinesOnly, false);
    in.usePixelGrid = boolOr(coder, key::usePixelGrid, true);
    in.variableShowMode = integerOr(coder, key::variableShowMode, 1);
    in.showCustomGuides = boolOr(coder, key::showCustomGuides, true);
    in.showContourOrientation = boolOr(coder, key::showContourOrientation, false);
    in.useGuides = boolOr(coder, key::useGuides, true);
    in.ignoredWarnings = stringSet(coder, key::ignoredWarnings).value_or(QSet<QString>());
    in.displayMode = integerOr(coder, key::displayMode, 2);
    in.visibleInspectorBoxes = stringSet(coder, key::visibleInspectorBoxes).value_or(defaultVisibleInspectorBoxes());
    // Added to the stored set as well as to the default one, so these boxes are shown on opening
    // even if they were closed when the document was saved.
    in.visibleInspectorBoxes.unite(inspectorBoxesVisibleOnOpen());

    // The decoding calls above are not checked one by one. This is the last point at which damage
    // can be reported with the document unchanged, so new keys have to be decoded before it.
    coder.finishDecoding();
    if (coder.hasError())
        throw DLNamedException(kDamagedArchive, coder.errorMessage());

    // ---- the whole archive decoded: now it becomes the document ----
    m_uuid = in.uuid;
    DLUndoManager& undo = *m_undoManager;
    // Opening a file must not leave undo steps. The guard turns registration on again at every
    // exit, exceptions included. Locals are destroyed in reverse order, so the change bracket
    // closes while registration is still off, and the migration at the end runs inside both.
    undo.disableUndoRegistration();
    platform::ScopeGuard enableUndo([&undo] { undo.enableUndoRegistration(); });
    DLChangeBracket bracket(*this);

    setLooksmithName(in.looksmithName);
    setProjectName(in.projectName);
    setPackageName(in.packageName);
    setAuthorName(in.authorName);
    setCompanyName(in.companyName);

    setOperatingSystem(in.operatingSystem);
    setMemoryManagement(in.memoryManagement);
    setIosVersion(in.iosVersion);
    setOsxVersion(in.osxVersion);
    setSwiftVersion(in.swiftVersion);
    setColorPickerColorModel(in.colorPickerColorModel);
    setResolutionBehavior(in.resolutionBehavior);
    setLastExportURLBookmark(in.lastExportURLBookmark);
    setLastExportWasLooksmith(in.lastExportWasLooksmith);

    // The old library is released only if this document is still its observer; an observer set by
    // someone else is left alone. The new one is observed before desks are installed and migration
    // changes its colors.
    if (m_library != in.library) {
        if (m_library && m_library->observer() == this)
            m_library->setObserver(nullptr);
        m_library = in.library;
        m_library->setObserver(this);
    }

    if (in.legacy) {
        // Canvases of documents from before desks: one desk holds them all.
        auto desk = DLDesk::deskWithDocument(self());
        for (const auto& canvas : in.legacyCanvases) {
            canvas->setDesk(desk);
            desk->addCanvas(canvas);
        }
        // Compared by pointer. With canvases A and B and a null or unknown selection, A is
        // selected; with no canvases, neither branch below runs.
        const bool selectedIsKnown =
            std::find(in.legacyCanvases.begin(), in.legacyCanvases.end(), in.legacySelectedCanvas) !=
            in.legacyCanvases.end();
        if (selectedIsKnown)
            desk->setSingleSelectedCanvas(in.legacySelectedCanvas);
        else if (!in.legacyCanvases.empty())
            desk->setSingleSelectedCanvas(in.legacyCanvases.front());
        // From here the legacy forms follow the same path as desks. The list now holds one desk
        // even if the archive had no canvases, so the document's initial desk is replaced.
        in.desks = {desk};
        in.selectedDesk = desk;
    }
    if (!in.desks.empty()) {
        // Back-references first: setters below reach canvases through them.
        for (const auto& desk : in.desks) {
            desk->setDocument(self());
            for (const auto& canvas : desk->canvases())
                canvas->setDesk(desk);
        }
        setDesks(in.desks);
        // A selected desk that is not one of the desks is not kept; setDesks
        // has then selected the first one.
        if (std::find(in.desks.begin(), in.desks.end(), in.selectedDesk) != in.desks.end())
            setSelectedDesk(in.selectedDesk);
    }
    // An archive without desks keeps the document's initial desk, so a
    // document always has one to show.

    setDrawGrid(in.drawGrid);
    setDrawOutlinesOnly(in.drawOutlinesOnly);
    setUsePixelGrid(in.usePixelGrid);
    setVariableShowMode(in.variableShowMode);
    setShowCustomGuides(in.showCustomGuides);
    setShowContourOrientation(in.showContourOrientation);
    setUseGuides(in.useGuides);
    // Assigned directly, unlike its neighbors, which go through their setters.
    m_ignoredWarnings = in.ignoredWarnings;
    setDisplayMode(in.displayMode);
    setVisibleInspectorBoxes(in.visibleInspectorBoxes);

    m_isNewDocument = false;
    m_wasReadByImport = false;
    m_fileType = type;
    // Comes last because it works on the installed library, desks and operating system, not on the
    // decoded copies.
    migrateFromVersion(in.version);
    return true;
}

// The library and the desks are handed the version even when it is current and decide for
// themselves what to do. The color conversion is decided here: only for older documents with a Mac
// target, and after the library's own migration.
void DLDocument::migrateFromVersion(qint64 version)
{
    m_library->migrateFromVersion(version);
    if (version < DLCurrentDocumentVersion && DLDocument::isMacTarget(operatingSystem()))
        for (const auto& color : m_library->colors())
            color->migrateComponentsFromGenericRGBtoSRGB();
    for (const auto& desk : m_desks)
        desk->migrateFromVersion(version);
}

bool DLDocument::readFromURL(const QUrl& url, const QString& type, platform::Error* error)
{
    const QString path = url.toLocalFile();
    QString reason;
    const auto wrapper = platform::FileWrapper::readFromPath(path, &reason);
    if (!wrapper) {
        setError(error, fileError(kDLFileReadError, QStringLiteral("The document could not be opened."), reason));
        return false;
    }
    // The URL is changed directly for the time of the read, without setFileURL, and put back
    // whatever the result. A failed read therefore keeps the old location, and on success the
    // setter below starts from the old one.
    const QUrl previous = m_fileURL;
    m_fileURL = url;  // named in the text of a damaged-document error
    const bool ok = readFromFileWrapper(wrapper, type, error);
    m_fileURL = previous;
    if (!ok)
        return false;
    // Each successful read sets this flag, true for an import and false for an archive, so it
    // describes the read that has just finished.
    if (m_wasReadByImport) {
        // The imported file is not this document: saving asks for a new place.
        m_fileType = kDLDocumentPackageType;
        setFileURL(QUrl());
    } else {
        setFileURL(url);
    }
    return true;
}

std::shared_ptr<DLDocument> DLDocument::documentWithContentsOfURL(const QUrl& url, const QString& type,
                                                                  platform::Error* error)
{
    // An empty type means that the caller leaves the choice to the path. A type that is given is
    // used even if the path suggests another.
    const QString fileType = type.isEmpty() ? DLFileTypeForPath(url.toLocalFile()) : type;
    auto document = DLDocument::document();
    // The read goes into a newly made document, so on failure that document is simply dropped and
    // the caller gets null, with the cause in error.
    if (!document->readFromURL(url, fileType, error))
        return nullptr;
    return document;
}
