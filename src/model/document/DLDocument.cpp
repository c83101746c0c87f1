// Document creation, settings and defaults, desks, undo callbacks.

#include "model/document/DLDocument.h"
#include "model/document/DLInspectorBoxChoices.h"
#include "model/document/DLDocumentServices.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/document/DLUndoManager.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"
#include "platform/Nib.h"
#include "foundation/StringAdditions.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

// Builds a document with its first desk and canvas, keeps its settings, and makes edits to them
// undoable. Most setters follow one path: announce the coming change, register the inverse call,
// assign the member, write the user default where there is one, then announce the finished change.
// The "will" calls open a change bracket that the matching "did" call closes, and withinBracket()
// closes it instead when the work in between throws. The undo manager's callbacks wrap a whole
// undo or redo in one such bracket. Desks and their canvases are shared state: settings that alter
// drawing walk allCanvases(), and the selected desk must be in the desk list.
DL_DEFINE_CLASS(DLDocument, [](auto& c) {
    // The target is an unsigned bit value, but platform::Value carries it as a signed 64-bit
    // integer, so it is cast on the way out and back on the way in.
    c.property(
        "operatingSystem", [](const DLDocument& d) { return platform::Value(qint64(d.operatingSystem())); },
        [](DLDocument& d, const platform::Value& v) { d.setOperatingSystem(quint64(v.toInteger())); }, true);
    c.property("prefersPackageOverProject", &DLDocument::prefersPackageOverProject);
    // The value depends on the target and has no setter here, so a change of operatingSystem is
    // what tells its observers to read it again.
    c.affecting("prefersPackageOverProject", {"operatingSystem"});
    // Read-only: what toolbar buttons bind to; announced with every change of
    // the selection, the selected desk or the style-class mode.
    c.property("canGroupSelection", &DLDocument::canGroupSelection);
    c.property("canUngroupSelection", &DLDocument::canUngroupSelection);
    c.property("canPerformBooleanOperationOnSelection", &DLDocument::canPerformBooleanOperationOnSelection);
    c.property("canAlignSelection", &DLDocument::canAlignSelection);
    c.property("canInsetOrExpandSelection", &DLDocument::canInsetOrExpandSelection);
    c.property("canConvertSelectionToSymbol", &DLDocument::canConvertSelectionToSymbol);
    c.property("canSendToBackSelection", &DLDocument::canSendToBackSelection);
    c.property("canBringToFrontSelection", &DLDocument::canBringToFrontSelection);
    c.property("canFlipSelection", &DLDocument::canFlipSelection);
    c.property("canAddSymbol", &DLDocument::canAddSymbol);
    c.property("memoryManagement", &DLDocument::memoryManagement, &DLDocument::setMemoryManagement);
    // The style-class box of the inspector.
    c.property("looksmithName", &DLDocument::looksmithName, &DLDocument::setLooksmithName);
    c.property("projectName", &DLDocument::projectName, &DLDocument::setProjectName);
    c.property("packageName", &DLDocument::packageName, &DLDocument::setPackageName);
    c.property("authorName", &DLDocument::authorName, &DLDocument::setAuthorName);
    c.property("companyName", &DLDocument::companyName, &DLDocument::setCompanyName);
})

namespace {

bool contains(const std::vector<quint64>& list, quint64 value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// ---- creation ----------------------------------------------------------------------------

const QString DLDocument::kProgressBarInterfaceName = QStringLiteral("DLProgressBar");

DLDocument::DLDocument() = default;

// The undo observers registered in init() capture a raw this, so they are removed by token before
// the members go away. The library is a shared object that may by now report to someone else, so
// its observer is cleared only while it is still this document. Both pointers are checked because
// they stay null until init() has run.
DLDocument::~DLDocument()
{
    if (m_library && m_library->observer() == this)
        m_library->setObserver(nullptr);
    if (m_undoManager)
        for (quint64 token : m_undoObserverTokens)
            m_undoManager->removeObserver(token);
}

// Creation takes two steps because init() builds a desk through self(), which needs a shared_ptr
// that already owns the document. Calling init() from the constructor would be too early for that.
std::shared_ptr<DLDocument> DLDocument::document()
{
    std::shared_ptr<DLDocument> document(new DLDocument());
    document->init();
    return document;
}

// The order matters. The undo manager must exist before the first setter runs, because
// registerUndo() dereferences it, and the library must exist before setDesks(), which reports item
// usage to it. The settings are applied while the desk list is still empty, so they reach no
// canvas.
void DLDocument::init()
{
    // The whole initial state is announced as one change once the window has
    // been set up (finishLoading()).
    beginChanges();
    // Marks that the bracket opened by beginChanges() above is still open when init() returns;
    // nothing in this function closes it.
    m_initialBracketOpen = true;

    m_uuid = QUuid::createUuid();
    // Assigned directly rather than through setShouldGenerateCode(), so switching it off here and
    // on again further down announces no code-generation change.
    m_shouldGenerateCode = false;
    m_symbolProviderCache.reset();

    m_looksmithName = QStringLiteral("LooksmithName");
    m_projectName = QStringLiteral("ProjectName");
    m_packageName = QStringLiteral("com.example.project");
    m_authorName = defaultAuthorName();
    m_companyName = defaultCompanyName();

    m_undoManager = std::make_unique<DLUndoManager>();
    // Undo and redo are each one change notification and keep their names.
    // (Registered here rather than by the window, so documents without a
    // window behave the same.)
    m_undoObserverTokens = {
        m_undoManager->addObserver(platform::UndoManager::Notification::WillUndoChange,
                                   [this](platform::UndoManager&) { willUndoChange(); }),
        m_undoManager->addObserver(platform::UndoManager::Notification::DidUndoChange,
                                   [this](platform::UndoManager&) { didUndoChange(); }),
        m_undoManager->addObserver(platform::UndoManager::Notification::WillRedoChange,
                                   [this](platform::UndoManager&) { willRedoChange(); }),
        m_undoManager->addObserver(platform::UndoManager::Notification::DidRedoChange,
                                   [this](platform::UndoManager&) { didRedoChange(); }),
    };
    // While registration is off, registerUndo() returns at once. A new document therefore starts
    // with nothing to undo, and undo can't lead back to the empty desk list that exists before
    // setDesks() below.
    m_undoManager->disableUndoRegistration();

    // These setters also write the value back to the user defaults, except that those with an
    // equality check return early when the member already holds the value.
    setOperatingSystem(defaultOperatingSystem());
    setMemoryManagement(defaultMemoryManagement());
    setIosVersion(defaultIOSVersion());
    setOsxVersion(defaultOSXVersion());
    setSwiftVersion(defaultSwiftVersion());
    setColorPickerColorModel(defaultColorPickerColorModel());
    setResolutionBehavior(defaultResolutionBehavior());

    m_ignoredWarnings.clear();

    m_library = DLLibrary::library();
    m_library->setObserver(this);

    auto desk = newDeskWithCanvas();
    // Selects the canvas before the desk is installed, so setSelectedDesk() finds a selection and
    // leaves it alone.
    desk->setSingleSelectedCanvas(desk->canvases().back());
    setDesks({desk});
    setSelectedDesk(desk);

    m_drawGrid = false;
    m_drawOutlinesOnly = false;
    m_showCanvas = true;
    m_displayMode = 2;
    m_usePixelGrid = true;
    m_useGuides = true;
    m_variableShowMode = 1;
    m_showCustomGuides = true;
    m_showContourOrientation = false;

    m_undoManager->enableUndoRegistration();
    m_shouldGenerateCode = true;
    m_isNewDocument = true;

    // The progress bar is optional: without a registered builder, or when loading yields nothing,
    // m_progressBar stays null.
    if (platform::Nib::hasBuilder(kProgressBarInterfaceName))
        if (auto objects = platform::Nib::load(kProgressBarInterfaceName, nullptr))
            m_progressBar = std::make_unique<platform::NibObjects>(std::move(*objects));

    // The last visible boxes, less those the user closed on purpose (the
    // last document may have had one open), and the boxes open by default.
    QSet<QString> boxes = defaultVisibleInspectorBoxes();
    // The subtraction must come before the union. With {text, fill} stored as visible and {fill,
    // shadows} closed by the user, the first step leaves {text}; the second adds the two export
    // boxes and the default boxes that weren't closed, so fill and shadows stay hidden.
    boxes.subtract(DLInspectorBoxesClosedByUser());
    boxes.unite(inspectorBoxesVisibleOnOpen());
    setVisibleInspectorBoxes(boxes);
}

void DLDocument::setFileURL(const QUrl& url)
{
    // Opens the bracket that metadataDidChange() closes; withinBracket() covers the assignment
    // between them.
    metadataWillChange();
    withinBracket([&] { m_fileURL = url; });
    metadataDidChange();
}

// ---- user defaults ------------------------------------------------------------------------

platform::UserDefaults& DLDocument::userDefaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

void DLDocument::writeDefault(const QString& key, const platform::Value& value)
{
    userDefaults().setObject(value, key);
}

// A stored 0 counts as "no target chosen" and gives the iOS Objective-C target. Other values pass
// through unchecked, because setOperatingSystem() replaces unsupported ones.
quint64 DLDocument::defaultOperatingSystem()
{
    const qint64 target = userDefaults().integerForKey(QStringLiteral("target"));
    return target == 0 ? TargetIOSObjectiveC : quint64(target);
}

namespace {

// Falls back only when nothing is stored under the key, so a stored 0 is a real choice and is
// returned as 0. defaultOperatingSystem() differs here: it treats 0 as unset.
qint64 integerDefault(const QString& key, qint64 fallback)
{
    const platform::Value value = DLDocument::userDefaults().objectForKey(key);
    return value.isNull() ? fallback : value.toInteger();
}

// A value of another type counts as missing and gives the fallback, whereas a stored empty string
// is returned as it is.
QString stringDefault(const QString& key, const QString& fallback)
{
    const platform::Value value = DLDocument::userDefaults().objectForKey(key);
    return value.type() == platform::Value::Type::String ? value.toString() : fallback;
}

} // namespace

qint64 DLDocument::defaultMemoryManagement()
{
    return integerDefault(QStringLiteral("memoryManagement"), 1);
}

qint64 DLDocument::defaultIOSVersion()
{
    return integerDefault(QStringLiteral("iosVersion"), 100);
}

qint64 DLDocument::defaultOSXVersion()
{
    return integerDefault(QStringLiteral("osxVersion"), 120);
}

qint64 DLDocument::defaultColorPickerColorModel()
{
    return integerDefault(QStringLiteral("colorPickerColorModel"), 2);
}

qint64 DLDocument::defaultResolutionBehavior()
{
    return integerDefault(QStringLiteral("resolutionBehavior"), 1);
}

namespace {

// The boxes with a toggle header that stay open until the user closes them;
// a box the user closed is remembered under this user default, so it stays
// closed in later documents (the visible boxes alone cannot tell a box
// closed on purpose from one never touched).
const QString kCollapsedInspectorBoxesKey = QStringLiteral("collapsedInspectorBoxes");

// Reads leniently: a missing or non-array value gives an empty set, and array entries that aren't
// strings are skipped.
QSet<QString> storedBoxNames(const platform::Value& value)
{
    QSet<QString> names;
    if (value.type() == platform::Value::Type::Array)
        for (const platform::Value& name : value.toArray())
            if (name.type() == platform::Value::Type::String)
                names.insert(name.toString());
    return names;
}

// Sorting gives the same array for the same set each time, since QSet has no defined iteration
// order.
platform::Value boxNamesValue(const QSet<QString>& names)
{
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    platform::ValueArray array;
    for (const QString& name : sorted)
        array.push_back(platform::Value(name));
    return platform::Value(std::move(array));
}

} // namespace

QSet<QString> DLDocument::defaultVisibleInspectorBoxes()
{
    return storedBoxNames(userDefaults().objectForKey(QStringLiteral("visibleInspectorBoxes")));
}

QString DLDocument::defaultAuthorName()
{
    return stringDefault(QStringLiteral("authorName"), QStringLiteral("AuthorName"));
}

QString DLDocument::defaultCompanyName()
{
    return stringDefault(QStringLiteral("companyName"), QStringLiteral("CompanyName"));
}

std::shared_ptr<platform::Object> DLDocument::inspectorController()
{
    return windowSupport().inspectorController();
}

// Records a choice the user made by hand, as opposed to setVisibleInspectorBoxes(), which only
// changes what is shown. The list of closed boxes is shared by all documents through the user
// defaults, while the visible set belongs to the given document.
void DLSetInspectorBoxChosenByUser(DLDocument& document, const QString& box, bool visible)
{
    const auto choose = [&](QSet<QString>& set, bool member) {
        member ? (void)set.insert(box) : (void)set.remove(box);
    };
    QSet<QString> closed = DLInspectorBoxesClosedByUser();
    // The list needs writing only when it disagrees with the choice. Showing a box that is listed
    // as closed (true == true) removes it, and hiding one that isn't listed (false == false) adds
    // it. In the two other cases the list is already right.
    if (closed.contains(box) == visible) {  // remembered otherwise than now chosen
        choose(closed, !visible);
        DLDocument::userDefaults().setObject(boxNamesValue(closed), kCollapsedInspectorBoxesKey);
    }
    QSet<QString> boxes = document.visibleInspectorBoxes();
    choose(boxes, visible);
    document.setVisibleInspectorBoxes(boxes);
}

QSet<QString> DLInspectorBoxesClosedByUser()
{
    return storedBoxNames(DLDocument::userDefaults().objectForKey(kCollapsedInspectorBoxesKey));
}

// The two export boxes are included whatever the user closed earlier; the boxes in the loop are
// included only if they aren't remembered as closed.
QSet<QString> DLDocument::inspectorBoxesVisibleOnOpen()
{
    QSet<QString> boxes{QStringLiteral("codeExport"), QStringLiteral("imageExport")};
    const QSet<QString> closed = DLInspectorBoxesClosedByUser();
    for (const char* name : {"background", "guides", "transformation", "text", "fill", "stroke", "shadows"}) {
        const QString box = QString::fromLatin1(name);
        if (!closed.contains(box))
            boxes.insert(box);
    }
    return boxes;
}

// ---- helpers ---------------------------------------------------------------------------------

template <class Body>
void DLDocument::withinBracket(Body&& body)
{
    // Closes the caller's open bracket only on failure. After a normal run the caller must still
    // make the matching "did" call, and a plain return inside the body counts as normal. Calling
    // this without an open bracket would unbalance the nesting as soon as the body throws.
    try {
        body();
    } catch (...) {
        endChanges();
        throw;
    }
}

// Stores the inverse of a change that is about to happen, so callers capture the old value before
// assigning. The inverse usually calls the same setter again, which registers its own inverse
// during the undo; that is how redo comes about. Undoes::Selection marks steps that change only
// what is selected, not the content.
void DLDocument::registerUndo(std::function<void(DLDocument&)> inverse, const QString& actionName, Undoes undoes)
{
    if (!m_undoManager->isUndoRegistrationEnabled())
        return;
    // The document owns the undo manager, which owns this closure. A strong pointer here would
    // form a cycle and keep the document alive, so a weak one is locked when the step runs, and
    // the step does nothing if the document is gone.
    std::function<void()> perform = [weak = std::weak_ptr<DLDocument>(self()), inverse = std::move(inverse)] {
        if (auto document = weak.lock())
            inverse(*document);
    };
    m_undoManager->registerUndo(*this, std::move(perform), undoes == Undoes::Content);
    // An empty name leaves the current action name of the undo group untouched.
    if (!actionName.isEmpty())
        m_undoManager->setActionName(actionName);
}

// ---- code-generation settings ----------------------------------------------------------------

const std::vector<quint64>& DLDocument::supportedTargets()
{
    // The order matters: the first entry is the fallback that operatingSystem() and
    // setOperatingSystem() use for an unsupported target.
    static const std::vector<quint64> targets = {1, 2, 4, 64, 128, 256, 512, 8, 16, 32};
    return targets;
}

const std::vector<quint64>& DLDocument::supportedTargetsThatAlsoSupportLooksmiths()
{
    static const std::vector<quint64> targets = {1, 2, 4, 64, 128, 8, 256};
    return targets;
}

// Never returns an unsupported target: if the member holds one, the first supported target is
// returned and the member stays as it is. Code in this file asks this getter rather than the
// member when it needs the current target.
quint64 DLDocument::operatingSystem() const
{
    return contains(supportedTargets(), m_operatingSystem) ? m_operatingSystem : supportedTargets().front();
}

bool DLDocument::supportsLooksmith() const
{
    return contains(supportedTargetsThatAlsoSupportLooksmiths(), operatingSystem());
}

bool DLDocument::isIOS7() const
{
    const quint64 target = operatingSystem();
    return target == TargetIOSObjectiveC || target == TargetIOSSwift || target == TargetIOSMonoTouch;
}

// Changes the target and adapts the origin type of each canvas to it. The canvas list is taken
// once at the start, so the "will" and "did" calls on the canvases pair up.
void DLDocument::setOperatingSystem(quint64 target)
{
    codeGenerationAttributeWillChange();
    withinBracket([&] {
        const std::vector<std::shared_ptr<DLCanvas>> canvases = allCanvases();
        if (!contains(supportedTargets(), target)) {
            // This runs before the comparison with the old target, so the origin types are reset
            // to 1 even when the fallback turns out to be the current target.
            target = supportedTargets().front();
            for (const auto& canvas : canvases)
                canvas->setOriginType(1);
        }
        const quint64 old = operatingSystem();
        // Leaves only the lambda. codeGenerationAttributeDidChange() still runs below and closes
        // the bracket, although nothing has changed.
        if (target == old)
            return;
        // Origin types name a corner relative to the target's native one; a
        // change between macOS and the other platforms swaps them.
        if (DLDocument::isMacTarget(old) != DLDocument::isMacTarget(target)) {
            // Types 1 and 2 trade places and others are kept. The type is read once per canvas and
            // tested with else-if, so a canvas switched from 1 to 2 isn't switched straight back.
            for (const auto& canvas : canvases) {
                const qint64 type = canvas->originType();
                if (type == 1)
                    canvas->setOriginType(2);
                else if (type == 2)
                    canvas->setOriginType(1);
            }
        }
        registerUndo([old](DLDocument& d) { d.setOperatingSystem(old); }, QStringLiteral("Change Operating System"));
        // The canvases announce originType as changing together with the target, because what a
        // type means depends on the target. The announcement stays open until the types have been
        // adjusted below, so observers read the final state.
        for (const auto& canvas : canvases)
            canvas->willChangeValueForKey(QStringLiteral("originType"));
        willChangeValueForKey(QStringLiteral("operatingSystem"));
        m_operatingSystem = target;
        didChangeValueForKey(QStringLiteral("operatingSystem"));
        // The targets are single bits, so one mask tests for all three. For these, a canvas of
        // type 2 goes to 1, including one the swap above has just set to 2, and a canvas of type 0
        // is flipped instead.
        if (target & (TargetJavaScript | TargetHTMLCSS | TargetSVG)) {
            for (const auto& canvas : canvases) {
                const qint64 type = canvas->originType();
                if (type == 2)
                    canvas->setOriginType(1);
                else if (type == 0)
                    canvas->setIsFlipped(true);
            }
        }
        for (const auto& canvas : canvases)
            canvas->didChangeValueForKey(QStringLiteral("originType"));
        // The corner style of rounded shapes follows the target: their
        // outlines (hit testing included) are rebuilt.
        for (const auto& canvas : canvases)
            canvas->documentDidChangeCodeGenSetting();
        // Saved so that the next new document starts with this target, which init() reads through
        // defaultOperatingSystem().
        writeDefault(QStringLiteral("target"), platform::Value(qint64(target)));
    });
    codeGenerationAttributeDidChange();
}

void DLDocument::setMemoryManagement(qint64 value)
{
    if (value == m_memoryManagement)
        return;
    // Declared before the bracket opens, so it is destroyed last: the key-value notice encloses
    // the whole code-generation change.
    platform::KeyValueChangeScope notice(this, QStringLiteral("memoryManagement"));
    codeGenerationAttributeWillChange();
    withinBracket([&] {
        registerUndo([old = m_memoryManagement](DLDocument& d) { d.setMemoryManagement(old); },
                     QStringLiteral("Change Memory Management"));
        m_memoryManagement = value;
        writeDefault(QStringLiteral("memoryManagement"), platform::Value(value));
    });
    codeGenerationAttributeDidChange();
}

// The minimum version affects drawing as well as code. All canvases are therefore told before and
// after that their entire content changes, and the canvas view is refreshed once the bracket has
// closed. An equal value returns early, with no undo step and no redraw.
void DLDocument::setIosVersion(qint64 value)
{
    if (value == m_iosVersion)
        return;
    codeGenerationAttributeWillChange();
    withinBracket([&] {
        // Holding one copy of the list ensures that the canvases told of the coming change are the
        // same ones told that it is done.
        const auto canvases = allCanvases();
        for (const auto& canvas : canvases)
            canvas->canvasWillChangeEntireContent();
        registerUndo([old = m_iosVersion](DLDocument& d) { d.setIosVersion(old); },
                     QStringLiteral("Change Minimal Supported iOS Version"));
        m_iosVersion = value;
        writeDefault(QStringLiteral("iosVersion"), platform::Value(value));
        for (const auto& canvas : canvases) {
            canvas->canvasDidChangeEntireContent();
            canvas->documentDidChangeCodeGenSetting();
        }
    });
    codeGenerationAttributeDidChange();
    windowSupport().refreshCanvasView();
}

void DLDocument::setOsxVersion(qint64 value)
{
    if (value == m_osxVersion)
        return;
    codeGenerationAttributeWillChange();
    withinBracket([&] {
        const auto canvases = allCanvases();
        for (const auto& canvas : canvases)
            canvas->canvasWillChangeEntireContent();
        registerUndo([old = m_osxVersion](DLDocument& d) { d.setOsxVersion(old); },
                     QStringLiteral("Change Minimal Supported macOS Version"));
        m_osxVersion = value;
        writeDefault(QStringLiteral("osxVersion"), platform::Value(value));
        for (const auto& canvas : canvases)
            canvas->canvasDidChangeEntireContent();
    });
    codeGenerationAttributeDidChange();
    windowSupport().refreshCanvasView();
}

void DLDocument::setSwiftVersion(qint64 value)
{
    if (value == m_swiftVersion)
        return;
    codeGenerationAttributeWillChange();
    withinBracket([&] {
        registerUndo([old = m_swiftVersion](DLDocument& d) { d.setSwiftVersion(old); },
                     QStringLiteral("Change Swift Version"));
        m_swiftVersion = value;
        writeDefault(QStringLiteral("swiftVersion"), platform::Value(value));
    });
    codeGenerationAttributeDidChange();
}

// A preference of the user rather than document content: it is remembered for later documents but
// registers no undo step and announces no change.
void DLDocument::setColorPickerColorModel(qint64 value)
{
    if (value == m_colorPickerColorModel)
        return;
    m_colorPickerColorModel = value;
    writeDefault(QStringLiteral("colorPickerColorModel"), platform::Value(value));
}

// Opens no bracket of its own; it asks for new code directly through updateCode() after the value
// is in place.
void DLDocument::setResolutionBehavior(qint64 value)
{
    if (value == m_resolutionBehavior)
        return;
    registerUndo([old = m_resolutionBehavior](DLDocument& d) { d.setResolutionBehavior(old); },
                 QStringLiteral("Change Retina Resolution Setting"));
    m_resolutionBehavior = value;
    writeDefault(QStringLiteral("resolutionBehavior"), platform::Value(value));
    updateCode();
}

void DLDocument::setShouldGenerateCode(bool value)
{
    codeGenerationAttributeWillChange();
    m_shouldGenerateCode = value;
    codeGenerationAttributeDidChange();
}

// ---- style-class metadata --------------------------------------------------------------------

void DLDocument::setLooksmithName(const QString& name)
{
    // Two brackets are nested here, metadata outside and code generation inside, and each has its
    // own withinBracket(). If the innermost work throws, the inner one closes its bracket and
    // rethrows, and the outer one then closes the other. There is no equality check, so setting
    // the same name again still registers an undo step.
    platform::KeyValueChangeScope notice(this, QStringLiteral("looksmithName"));
    metadataWillChange();
    withinBracket([&] {
        codeGenerationAttributeWillChange();
        withinBracket([&] {
            registerUndo([old = m_looksmithName](DLDocument& d) { d.setLooksmithName(old); },
                         QStringLiteral("Change Looksmith Name"));
            // Observers are told while the old name is still in place.
            NRVNotificationCenter::postNotificationName(QStringLiteral("DLDocumentDidChangeLooksmithNameNotification"),
                                                        shared_from_this());
            m_looksmithName = name;
        });
        codeGenerationAttributeDidChange();
    });
    metadataDidChange();
}

// Generates setters with the same nesting as setLooksmithName(), but without its notification.
// With a non-empty DefaultKey the name is also saved as a user default; init() reads the author
// and company names back that way for new documents. The inverse calls the generated setter
// itself, so undoing also restores the saved default.
#define DL_METADATA_SETTER(Setter, member, Key, ActionName, DefaultKey)                              \
    void DLDocument::Setter(const QString& name)                                                     \
    {                                                                                                \
        platform::KeyValueChangeScope notice(this, QStringLiteral(Key));                             \
        metadataWillChange();                                                                        \
        withinBracket([&] {                                                                          \
            codeGenerationAttributeWillChange();                                                     \
            withinBracket([&] {                                                                      \
                registerUndo([old = member](DLDocument& d) { d.Setter(old); }, QStringLiteral(ActionName)); \
                member = name;                                                                       \
                if (QStringLiteral(DefaultKey).size() > 0)                                           \
                    writeDefault(QStringLiteral(DefaultKey), platform::Value(name));                 \
            });                                                                                      \
            codeGenerationAttributeDidChange();                                                      \
        });                                                                                          \
        metadataDidChange();                                                                         \
    }

DL_METADATA_SETTER(setProjectName, m_projectName, "projectName", "Change Project Name", "")
DL_METADATA_SETTER(setPackageName, m_packageName, "packageName", "Change Package Name", "")
DL_METADATA_SETTER(setAuthorName, m_authorName, "authorName", "Change Author Name", "authorName")
DL_METADATA_SETTER(setCompanyName, m_companyName, "companyName", "Change Company Name", "companyName")

#undef DL_METADATA_SETTER

QString DLDocument::looksmithIdentifier() const
{
    return foundation::stringWithCapitalizedFirstChar(foundation::identifierString(m_looksmithName));
}

// ---- view toggles ----------------------------------------------------------------------------

void DLDocument::setDrawGrid(bool value)
{
    m_drawGrid = value;
    windowSupport().refreshCanvasView();
}

void DLDocument::setShowCustomGuides(bool value)
{
    m_showCustomGuides = value;
    windowSupport().refreshCanvasView();
}

void DLDocument::setVariableShowMode(qint64 value)
{
    m_variableShowMode = value;
    windowSupport().refreshCanvasView();
}

void DLDocument::setDrawOutlinesOnly(bool value)
{
    // Closes the change when the function is left, by an exception too, so the two rounds of
    // canvas calls reach observers as one change.
    DLChangeBracket bracket(*this);
    const auto canvases = allCanvases();
    for (const auto& canvas : canvases)
        canvas->canvasWillChangeEntireContent();
    m_drawOutlinesOnly = value;
    for (const auto& canvas : canvases)
        canvas->canvasDidChangeEntireContent();
}

// Hiding the canvas also changes what counts as selected: while m_showCanvas is false,
// selectedCanvases() is empty and singleSelectedCanvas() returns null, even though the desk keeps
// its own selection.
void DLDocument::setShowCanvas(bool value)
{
    looksmithModeWillChange();
    withinBracket([&] {
        m_showCanvas = value;
        windowSupport().showCanvas(value);
    });
    looksmithModeDidChange();
}

// Mode 1 gives scale 2, modes 2 and 3 both give 3, and anything else, 0 included, gives 1.
double DLDocument::scaleAccordingToDisplayMode() const
{
    switch (m_displayMode) {
    case 1:
        return 2.0;
    case 2:
    case 3:
        return 3.0;
    default:
        return 1.0;
    }
}

// Keeps three things in step: the IS_RETINA constant of the library, the scale of the canvases and
// the mode of the canvas view. Mode 0 sets IS_RETINA to false and scale 1; mode 3, for example,
// sets it to true and scale 3.
void DLDocument::setDisplayMode(qint64 mode)
{
    DLChangeBracket bracket(*this);
    m_displayMode = mode;
    m_library->setValueForConstant(platform::Value(mode != 0), QStringLiteral("IS_RETINA"));
    const double scale = scaleAccordingToDisplayMode();
    for (const auto& canvas : allCanvases())
        canvas->setDisplayScale(scale);
    windowSupport().setCanvasViewDisplayMode(mode);
}

void DLDocument::setVisibleInspectorBoxes(const QSet<QString>& boxes)
{
    // Taken once, so the canvas that is told of the coming change is also the one told that it is
    // done.
    const std::shared_ptr<DLCanvas> canvas = singleSelectedCanvas();
    if (canvas)
        canvasWillChangeInterface(canvas);
    auto store = [&] {
        // The set is written even when this document already shows it, because the user default is
        // shared and another document may have saved a different one. The inspector needs no new
        // layout in that case.
        if (boxes == m_visibleInspectorBoxes) {
            writeDefault(QStringLiteral("visibleInspectorBoxes"), boxNamesValue(boxes));
            return;
        }
        // The inspector shows or hides the boxes' sections: one layout.
        beginInspectorRefresh();
        // Ends the inspector refresh even if writing the default throws.
        platform::ScopeGuard refreshed([this] { endInspectorRefresh(); });
        m_visibleInspectorBoxes = boxes;
        writeDefault(QStringLiteral("visibleInspectorBoxes"), boxNamesValue(boxes));
    };
    // A bracket is open only if there was a canvas to announce the change. Without one, store()
    // runs bare, since withinBracket() would otherwise close a bracket on failure that was never
    // opened.
    if (canvas) {
        withinBracket(store);
        canvasDidChangeInterface(canvas);
    } else {
        store();
    }
}

// ---- menu toggles ------------------------------------------------------------------------------

bool DLDocument::toggleVariables()
{
    // Any mode other than 1 switches to 1, so mode 2 goes to 1, then 0, then 1 again. The toggles
    // in this section return the new state for the caller to show.
    setVariableShowMode(m_variableShowMode == 1 ? 0 : 1);
    return m_variableShowMode != 0;
}

bool DLDocument::toggleShowContourOrientation()
{
    // Looked up before the switch so that both interface calls go to the same canvas; without a
    // single selected canvas just the flag changes.
    const std::shared_ptr<DLCanvas> canvas = singleSelectedCanvas();
    if (canvas)
        canvas->canvasWillChangeInterface();
    setShowContourOrientation(!m_showContourOrientation);
    if (canvas)
        canvas->canvasDidChangeInterface();
    return m_showContourOrientation;
}

bool DLDocument::toggleCustomGuides()
{
    setShowCustomGuides(!m_showCustomGuides);
    return m_showCustomGuides;
}

bool DLDocument::toggleGrid()
{
    setDrawGrid(!m_drawGrid);
    return m_drawGrid;
}

bool DLDocument::toggleDrawOutlinesOnly()
{
    setDrawOutlinesOnly(!m_drawOutlinesOnly);
    return m_drawOutlinesOnly;
}

bool DLDocument::toggleUsePixelGrid()
{
    setUsePixelGrid(!m_usePixelGrid);
    return m_usePixelGrid;
}

bool DLDocument::toggleUseGuides()
{
    setUseGuides(!m_useGuides);
    return m_useGuides;
}

// ---- export location ---------------------------------------------------------------------------

QUrl DLDocument::lastExportURL()
{
    if (m_lastExportURL.isEmpty() && !m_lastExportURLBookmark.isEmpty()) {
        // The bookmark holds the location relative to the document's folder
        // when the document has a file, else the absolute location.
        const QString stored = QString::fromUtf8(m_lastExportURLBookmark);
        if (QDir::isAbsolutePath(stored) || !m_fileURL.isLocalFile()) {
            m_lastExportURL = QUrl::fromLocalFile(stored);
        } else {
            const QDir base = QFileInfo(m_fileURL.toLocalFile()).absoluteDir();
            m_lastExportURL = QUrl::fromLocalFile(QDir::cleanPath(base.absoluteFilePath(stored)));
        }
    }
    return m_lastExportURL;
}

// Stores a path relative to the document's folder, so the two can be moved together: a document in
// /work/ui exporting to /work/out stores "../out". An empty or non-local URL changes only the
// cached location and leaves the bookmark as it was.
void DLDocument::setLastExportURL(const QUrl& url)
{
    m_lastExportURL = url;
    if (url.isEmpty() || !url.isLocalFile())
        return;
    const QString path = url.toLocalFile();
    if (m_fileURL.isLocalFile())
        m_lastExportURLBookmark = QFileInfo(m_fileURL.toLocalFile()).absoluteDir().relativeFilePath(path).toUtf8();
    else
        m_lastExportURLBookmark = path.toUtf8();
}

// ---- auxiliary ---------------------------------------------------------------------------------

void DLDocument::updateRenderer()
{
    m_cachedRenderer = DLDocumentServices::shared().rendererWithDocument(self());
}

DLImportProgressController& DLDocument::importProgressController()
{
    // Created on first use and then kept, so later calls return the same controller.
    if (!m_importProgressController)
        m_importProgressController = DLDocumentServices::shared().importProgressControllerForDocument(self());
    return *m_importProgressController;
}

// Created on demand, so setters can call it at any time, even from init() before a window has been
// set up.
DLDocumentWindowSupport& DLDocument::windowSupport()
{
    if (!m_windowSupport)
        m_windowSupport = DLDocumentWindowSupport::make(*this);
    return *m_windowSupport;
}

// ---- desks -------------------------------------------------------------------------------------

std::vector<std::shared_ptr<DLCanvas>> DLDocument::allCanvases() const
{
    std::vector<std::shared_ptr<DLCanvas>> canvases;
    for (const auto& desk : m_desks)
        canvases.insert(canvases.end(), desk->canvases().begin(), desk->canvases().end());
    return canvases;
}

DLObjectSet<DLCanvas> DLDocument::selectedCanvases() const
{
    if (!m_showCanvas || !m_selectedDesk)
        return {};
    return m_selectedDesk->selectedCanvases();
}

std::shared_ptr<DLCanvas> DLDocument::singleSelectedCanvas() const
{
    const DLObjectSet<DLCanvas> selected = selectedCanvases();
    return selected.count() == 1 ? selected.anyObject() : nullptr;
}

bool DLDocument::hasSingleSelectedCanvas() const
{
    return m_showCanvas && selectedCanvases().count() == 1;
}

// The desk isn't part of the document yet. The caller passes it to setDesks(), which also
// announces its canvas as a symbol provider.
std::shared_ptr<DLDesk> DLDocument::newDeskWithCanvas()
{
    auto desk = DLDesk::deskWithDocument(self());
    auto canvas = DLCanvas::canvasWithDesk(desk);
    canvas->setOriginType(1);
    desk->addCanvas(canvas);
    return desk;
}

namespace {

// One sender serves the whole process. As a function-local static it is created on first use, and
// it stays empty until setUsageEventSender() fills it, so events sent before then are dropped.
DLDocument::UsageEventSender& usageEventSenderSlot()
{
    static DLDocument::UsageEventSender sender;
    return sender;
}

} // namespace

void DLDocument::setUsageEventSender(UsageEventSender sender)
{
    usageEventSenderSlot() = std::move(sender);
}

void DLDocument::sendUsageEvent(const QString& name, const platform::ValueDictionary& data)
{
    if (const auto& send = usageEventSenderSlot())
        send(name, data);
}

void DLDocument::addNewDesk()
{
    if (const auto& send = usageEventSenderSlot())
        send(QStringLiteral("add_new_desk"), {});
    DLChangeBracket bracket(*this);
    auto desk = newDeskWithCanvas();
    std::vector<std::shared_ptr<DLDesk>> desks = m_desks;
    desks.push_back(desk);
    // The list must be set first, because setSelectedDesk() falls back to the first desk for one
    // that isn't in the list.
    setDesks(desks);
    setSelectedDesk(desk);
}

void DLDocument::addNewDeskForControl(qint64 control)
{
    DLChangeBracket bracket(*this);
    // Unlike addNewDesk(), this adds no canvas itself and takes the desk as deskWithDocument()
    // builds it for the control.
    auto desk = DLDesk::deskWithDocument(self(), control);
    std::vector<std::shared_ptr<DLDesk>> desks = m_desks;
    desks.push_back(desk);
    setDesks(desks);
    setSelectedDesk(desk);
}

// Does nothing for the last remaining desk or for a desk that isn't in the list, so the document
// keeps at least one.
void DLDocument::removeDesk(const std::shared_ptr<DLDesk>& desk)
{
    if (m_desks.size() <= 1)
        return;
    std::vector<std::shared_ptr<DLDesk>> remaining;
    for (const auto& d : m_desks)
        if (d != desk)
            remaining.push_back(d);
    if (remaining.size() == m_desks.size())
        return;  // not a desk of this document
    DLChangeBracket bracket(*this);
    // The selection moves before the list shrinks, which matters for undo: steps run in reverse
    // order, so the full list is restored first and the removed desk can then be selected again.
    // Left to setDesks(), the selection would be restored while the desk was still missing, and
    // the first desk would be chosen instead.
    if (desk == m_selectedDesk)
        setSelectedDesk(remaining.front());
    setDesks(remaining);
}

// Creates the settings on first request and stores them on the desk, so later calls return the
// same object. Without a desk the caller gets new settings that are kept nowhere. For bounds of
// 800 by 600 the first offset is (400, 300) at zoom 1.
std::shared_ptr<DLDeskViewSettings> DLDocument::viewSettingsForDesk(const std::shared_ptr<DLDesk>& desk)
{
    if (!desk)
        return DLDeskViewSettings::deskViewSettings();
    if (!desk->viewSettings()) {
        auto settings = DLDeskViewSettings::deskViewSettings();
        settings->setZoom(1.0);
        const platform::Rect bounds = desk->bounds();
        // The offset counts from the bounds' origin: the desk's centre.
        settings->setOffset(platform::Point{bounds.size.width / 2, bounds.size.height / 2});
        desk->setViewSettings(settings);
    }
    return desk->viewSettings();
}

void DLDocument::setDesks(const std::vector<std::shared_ptr<DLDesk>>& requested)
{
    // A document always has a desk: an empty list (only a damaged file
    // gives one) becomes one new desk.
    const std::vector<std::shared_ptr<DLDesk>> desks =
        requested.empty() ? std::vector<std::shared_ptr<DLDesk>>{newDeskWithCanvas()} : requested;
    // Registered while m_desks still holds the old list. The copy shares ownership, so a removed
    // desk stays alive, canvases included, for as long as the undo step exists.
    registerUndo([old = m_desks](DLDocument& d) { d.setDesks(old); }, QStringLiteral("Change Tabs"));
    desksWillChange();
    withinBracket([&] {
        m_library->externalObjectWillChangeLibraryItemUsage();
        // Comparing sets finds the desks that came or went whatever their order. Going from [A, B]
        // to [B, C] gives C as added and A as removed; a mere reordering gives neither.
        const DLObjectSet<DLDesk> oldSet(m_desks.begin(), m_desks.end());
        const DLObjectSet<DLDesk> newSet(desks.begin(), desks.end());
        std::vector<std::shared_ptr<DLDesk>> added, removed;
        for (const auto& desk : desks)
            if (!oldSet.contains(desk))
                added.push_back(desk);
        for (const auto& desk : m_desks)
            if (!newSet.contains(desk))
                removed.push_back(desk);
        willChangeValueForKey(QStringLiteral("allCanvases"));
        m_desks = desks;
        didChangeValueForKey(QStringLiteral("allCanvases"));
        // Runs after the new list is in place, so the canvases of the new list are the ones told,
        // those of added desks included. Canvases of removed desks are no longer reached.
        for (const auto& desk : added)
            for (const auto& canvas : desk->canvases())
                didAddSymbolProvider(canvas);
        for (const auto& desk : removed)
            for (const auto& canvas : desk->canvases())
                didRemoveSymbolProvider(canvas);
        // A selected desk that has left the list is replaced by the first one. This also covers
        // the first call from init(), when no desk is selected yet.
        if (!m_desks.empty() && !newSet.contains(m_selectedDesk))
            setSelectedDesk(m_desks.front());
        m_library->externalObjectDidChangeLibraryItemUsage();
    });
    desksDidChange();
}

void DLDocument::setSelectedDesk(const std::shared_ptr<DLDesk>& requested)
{
    // Only a desk of the list can be selected; anything else selects the first.
    std::shared_ptr<DLDesk> desk = requested;
    if (std::find(m_desks.begin(), m_desks.end(), desk) == m_desks.end())
        desk = m_desks.empty() ? nullptr : m_desks.front();
    // The tab shown is part of the selection.
    registerUndo([old = m_selectedDesk](DLDocument& d) { d.setSelectedDesk(old); }, QStringLiteral("Change Selected Tab"),
                 Undoes::Selection);
    selectedDeskWillChange();
    withinBracket([&] {
        m_selectedDesk = desk;
        // A desk without a selected canvas gets its last one selected, as init() does for the
        // first desk. An existing selection is kept, and a desk without canvases stays without
        // one.
        if (desk && desk->selectedCanvases().isEmpty() && !desk->canvases().empty())
            desk->setSingleSelectedCanvas(desk->canvases().back());
    });
    selectedDeskDidChange();
}

void DLDocument::didAddSymbolProvider(const std::shared_ptr<DLCanvas>& provider)
{
    for (const auto& canvas : allCanvases())
        canvas->didAddSymbolProvider(provider);
}

void DLDocument::didRemoveSymbolProvider(const std::shared_ptr<DLCanvas>& provider)
{
    for (const auto& canvas : allCanvases())
        canvas->didRemoveSymbolProvider(provider);
}

// ---- undo callbacks ------------------------------------------------------------------------

void DLDocument::willUndoChange()
{
    // Saved before the undo runs, because the setters called by the inverse steps register undo
    // themselves and would replace the name with their own.
    m_undoActionName = m_undoManager->undoActionName();
    m_undoManager->beginUndoGrouping();
    beginChanges();
}

void DLDocument::didUndoChange()
{
    // The nested group closes, with the saved name given back, even when an
    // observer of the change notification throws.
    const QString name = m_undoActionName;
    platform::ScopeGuard closeGroup([this, name] {
        // The name must be set while the group is still open, so that it applies to this group and
        // not to whatever comes next.
        m_undoManager->setActionName(name);
        m_undoManager->endUndoGrouping();
    });
    endChanges();
}

void DLDocument::willRedoChange()
{
    m_undoActionName = m_undoManager->redoActionName();
    m_undoManager->beginUndoGrouping();
    beginChanges();
}

void DLDocument::didRedoChange()
{
    // willRedoChange() stored the redo name in the same member, so closing the bracket and the
    // group works the same way in both directions.
    didUndoChange();
}

// Empties the redo stack without leaving a new undo step. Registering any new action makes the
// undo manager drop what could be redone; the placeholder action is then removed again by its
// target.
void DLDocument::purgeRedo()
{
    auto dummy = DLDummyObject::dummyObject();
    // Registering outside any group opens an automatic one; the one opened
    // here holds nothing once the action is gone, so it is closed again
    // rather than left to swallow whatever is registered next.
    const bool automaticGroupWasOpen = m_undoManager->isAutomaticGroupOpen();
    m_undoManager->registerUndo(*dummy, [dummy] { dummy->dummyMethod(); });
    m_undoManager->removeAllActionsWithTarget(*dummy);
    if (!automaticGroupWasOpen)
        m_undoManager->endAutomaticGrouping();
}
