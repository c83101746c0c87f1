/*
 * Changes, undoes and archives a desk's name, canvases and selection while keeping them
 * consistent. The undoable setters share one shape: register an inverse that calls the same setter
 * with the old value, announce the change to the document, assign, and report completion as the
 * scope ends. Running an inverse thus registers the opposite step, which gives redo. The document
 * is held weakly, and without one the setters simply store, as decoding relies on. Decoding reads
 * the canvas list first, because selection, state canvases and cap groups are checked against it.
 */
#include "model/document/DLDesk.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "foundation/NRVNotificationCenter.h"
#include "foundation/StringAdditions.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"

#include <cmath>

DL_DEFINE_CLASS(DLDeskViewSettings)
DL_DEFINE_CLASS(DLDesk, [](auto& c) {
    c.property("name", &DLDesk::name, &DLDesk::setName);
    // Registered without a setter, because the answer is derived from the control kind and has no
    // storage of its own.
    c.property("isNameLocked", &DLDesk::isNameLocked);
})

// ---- view settings ---------------------------------------------------------------------------

void DLDeskViewSettings::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodePoint(m_offset, QStringLiteral("offset"));
    // The zoom is narrowed to float, so a value such as 0.1 comes back with a tiny rounding
    // difference.
    coder.encodeFloat(float(m_zoom), QStringLiteral("zoom"));
}

void DLDeskViewSettings::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_offset = coder.decodePoint(QStringLiteral("offset"));
    // One bad coordinate resets both, so a half-valid offset is not kept.
    if (!std::isfinite(m_offset.x) || !std::isfinite(m_offset.y))
        m_offset = platform::Point();
    const double zoom = double(coder.decodeFloat(QStringLiteral("zoom")));
    // The test is on the magnitude: 0.0005 reads as 1.0, while 0.25 is kept. It keeps a zero,
    // near-zero or non-finite scale out of the view settings.
    m_zoom = (!std::isfinite(zoom) || std::fabs(zoom) < 0.001) ? 1.0 : zoom;
}

// ---- creation and identity ------------------------------------------------------------------

DLDesk::DLDesk() = default;
DLDesk::~DLDesk() = default;

std::shared_ptr<DLDesk> DLDesk::deskWithDocument(const std::shared_ptr<DLDocument>& document)
{
    auto desk = std::make_shared<DLDesk>();
    // The document must be set before setName, which needs it to find a free name and to announce
    // the change. The desk must already be owned by a shared_ptr too, since setName calls self().
    desk->m_document = document;
    desk->setName(desk->nextAvailableName());
    desk->setCanvases({});
    desk->m_control = 0;
    desk->m_specialCanvases.clear();
    return desk;
}

std::shared_ptr<DLDesk> DLDesk::deskWithDocument(const std::shared_ptr<DLDocument>& document, qint64 control)
{
    // Starts as an ordinary desk and is then converted. The kind has to be stored before the
    // second setName, because nextAvailableName reads it: with control 5 the proposal changes from
    // "Tab" to "Slider". The canvases come last, as they are named after the finished desk name.
    auto desk = deskWithDocument(document);
    desk->m_control = control;
    desk->setName(desk->nextAvailableName());
    desk->setupCanvases();
    return desk;
}

std::shared_ptr<DLDesk> DLDesk::deskForKey(const QString& key)
{
    // The platform's key table holds objects weakly: a desk that is gone
    // answers null, never a dangling object.
    bool ok = false;
    const platform::ObjectKey number = key.toULongLong(&ok);
    // An empty or non-numeric key ends here. A valid number that belongs to an object of another
    // class gives null through the cast below.
    if (!ok)
        return nullptr;
    return std::dynamic_pointer_cast<DLDesk>(platform::objectForKey(number));
}

DLUndoManager* DLDesk::undoManager() const
{
    // The returned pointer refers to a manager owned by the document, so it must not be kept
    // beyond the document's life.
    auto doc = document();
    return doc ? &doc->undoManager() : nullptr;
}

// Call this before the member is changed, since the callers capture the old value in the inverse.
// Nothing is recorded when there is no document or registration is disabled.
void DLDesk::registerUndo(const QString& actionName, std::function<void(DLDesk&)> inverse, Undoes undoes)
{
    DLUndoManager* um = undoManager();
    if (!um || !um->isUndoRegistrationEnabled())
        return;
    // The closure holds the desk strongly, so a desk removed from the document stays alive as long
    // as an undo step may still need it.
    std::function<void()> perform = [keep = self(), inverse = std::move(inverse)] { inverse(*keep); };
    um->registerUndo(*this, std::move(perform), undoes == Undoes::Content);
    um->setActionName(actionName);
}

// ---- control kinds ----------------------------------------------------------------------------

namespace {

struct ControlKind {
    const char* className;
    const char* defaultName;
};

// The index is the control kind, so the order of the rows is part of the archive format:
// encodeWithCoder stores the number. Row 0 is also the fallback for unknown kinds. Kinds 12 and 13
// share a class name and differ in their default name.
const ControlKind kControlKinds[] = {
    {"!BadClass!", "Tab"},
    {"UIButton", "Button"},
    {"UIStepper", "Stepper"},
    {"UIProgressView", "Progress View"},
    {"UISwitch", "Switch Control"},
    {"UISlider", "Slider"},
    {"UISegmentedControl", "Segmented Control"},
    {"UITextField", "Text Field"},
    {"UIToolbar", "Toolbar"},
    {"UITabBar", "Tab Bar"},
    {"UINavigationBar", "Navigation Bar"},
    {"UISearchBar", "Search Bar"},
    {"UIBarButtonItem", "Bar Button Item"},
    {"UIBarButtonItem", "Back Bar Button Item"},
};

const ControlKind& controlKind(qint64 control)
{
    // The upper limit must match the last row of the table. Kinds such as -1 or 14 get row 0.
    return (control >= 0 && control <= 13) ? kControlKinds[control] : kControlKinds[0];
}

} // namespace

QString DLDesk::classStringFromControl(qint64 control)
{
    return QString::fromLatin1(controlKind(control).className);
}

QString DLDesk::defaultNameFromControl(qint64 control)
{
    return QString::fromLatin1(controlKind(control).defaultName);
}

QString DLDesk::defaultDisplayName() const
{
    // A template desk shows its class name here, not its default name: kind 1 gives "UIButton",
    // where defaultNameFromControl gives "Button".
    return m_control == 0 ? defaultName() : classStringFromControl(m_control);
}

// ---- naming ------------------------------------------------------------------------------------

QString DLDesk::nextAvailableName() const
{
    const QString name = defaultNameFromControl(m_control);
    auto doc = document();
    // Without a document there are no other names to compare with, so the plain default is
    // returned even if it is taken elsewhere.
    return doc ? doc->firstAvailableNameForProposedName(name, name, nullptr) : name;
}

void DLDesk::setName(const QString& name)
{
    registerUndo(QStringLiteral("Change Desk Name"), [old = m_name](DLDesk& d) { d.setName(old); });
    auto doc = document();
    if (doc)
        doc->deskWillChangeName(self());
    // Runs when the method returns, after the identifier and the state canvases have followed the
    // name, so the document is told once all three agree.
    platform::ScopeGuard done([&] {
        if (doc)
            doc->deskDidChangeName(self());
    });
    m_name = name;
    // Every rename derives the identifier again, so a value given through setIdentifier lasts
    // until the next setName, including one run by undo.
    m_identifier = foundation::identifierString(name);
    syncNamesOfSpecialCanvasesWithDeskName();
}

void DLDesk::syncNamesOfSpecialCanvasesWithDeskName()
{
    auto doc = document();
    for (const auto& [state, canvas] : m_specialCanvases) {
        if (!canvas)
            continue;
        // A desk "Button" with the state "normal" proposes "Button - Normal". Both arguments go
        // into a single arg call, so a "%2" inside the desk name is not taken for a placeholder.
        const QString proposed =
            QStringLiteral("%1 - %2").arg(m_name, foundation::stringWithCapitalizedFirstChar(state));
        canvas->setName(doc ? doc->firstAvailableNameForProposedName(proposed, proposed, nullptr) : proposed);
    }
}

// ---- canvases ----------------------------------------------------------------------------------

void DLDesk::setCanvases(const CanvasList& canvases)
{
    registerUndo(QStringLiteral("Change Canvases"), [old = m_canvases](DLDesk& d) { d.setCanvases(old); });
    auto doc = document();
    // With no document there is nobody to notify, so the list is stored without comparing old and
    // new.
    if (!doc) {
        m_canvases = canvases;
        return;
    }
    doc->willChangeValueForKey(QStringLiteral("allCanvases"));
    // The structure change is nested inside the "allCanvases" change: the guard in the block below
    // closes it before didChangeValueForKey is sent.
    doc->deskWillChangeStructure(self());
    {
        platform::ScopeGuard done([&] { doc->deskDidChangeStructure(self()); });
        // Sets are used to find what really came or went. Going from A, B to B, C adds C and
        // removes A; a mere reordering adds and removes nothing, so no symbol provider is
        // reported.
        const CanvasSet oldSet(m_canvases.begin(), m_canvases.end());
        const CanvasSet newSet(canvases.begin(), canvases.end());
        CanvasList added, removed;
        for (const auto& canvas : canvases)
            if (!oldSet.contains(canvas))
                added.push_back(canvas);
        for (const auto& canvas : m_canvases)
            if (!newSet.contains(canvas))
                removed.push_back(canvas);
        // The new list is in place before the providers are announced, so a document that looks at
        // the desk then sees the result. The local lists keep removed canvases alive until they
        // have been reported.
        m_canvases = canvases;
        for (const auto& canvas : added)
            doc->didAddSymbolProvider(canvas);
        for (const auto& canvas : removed)
            doc->didRemoveSymbolProvider(canvas);
    }
    doc->didChangeValueForKey(QStringLiteral("allCanvases"));
}

void DLDesk::addCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    // Works on a copy because setCanvases must still find the old list in the member, both for its
    // inverse and for the comparison.
    CanvasList canvases = m_canvases;
    canvases.push_back(canvas);
    setCanvases(canvases);
}

void DLDesk::deleteCanvases(const CanvasSet& doomed)
{
    CanvasList remaining;
    for (const auto& canvas : m_canvases)
        if (!doomed.contains(canvas))
            remaining.push_back(canvas);
    // The selection is corrected before the list shrinks, so it does not refer to removed canvases
    // afterwards. Undo runs the steps backwards and restores the list before the selection. A
    // selection that is not affected is left alone and adds no undo step.
    if (m_selectedCanvases.intersects(doomed)) {
        CanvasSet selection = m_selectedCanvases;
        selection.subtract(doomed);
        setSelectedCanvases(selection);
    }
    // With A, B, C and just B selected, deleting B empties the selection and C, the last one left,
    // is selected. If nothing remains, the selection stays empty.
    if (m_selectedCanvases.isEmpty() && !remaining.empty())
        setSelectedCanvases({remaining.back()});
    platform::ValueArray remainingValues;
    for (const auto& canvas : remaining)
        remainingValues.push_back(platform::Value(canvas));
    // The remaining canvases are the notification's subject; they travel in
    // the user info, with the desk as sender.
    platform::ValueDictionary userInfo;
    userInfo.insert(QStringLiteral("canvases"), platform::Value(std::move(remainingValues)));
    // Posted before setCanvases below, so canvases() still includes the deleted ones at this
    // moment. Observers must take the remaining canvases from the user info.
    NRVNotificationCenter::postNotificationName(QStringLiteral("DLCanvasesDeletedWithCanvasesLeft"), shared_from_this(),
                                                userInfo);
    setCanvases(remaining);
}

void DLDesk::deleteCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    deleteCanvases({canvas});
}

void DLDesk::setSelectedCanvases(const CanvasSet& canvases)
{
    registerUndo(QStringLiteral("Change Canvas Selection"),
                 [old = m_selectedCanvases](DLDesk& d) { d.setSelectedCanvases(old); }, Undoes::Selection);
    auto doc = document();
    if (doc)
        doc->deskWillChangeSelectedCanvas(self());
    platform::ScopeGuard done([&] {
        if (doc)
            doc->deskDidChangeSelectedCanvas(self());
    });
    // Control-state canvases draw differently when selected.
    CanvasSet affected = m_selectedCanvases;
    // Both the old and the new selection count, so canvases losing their highlight are covered as
    // well as those gaining it. The set is fixed before the assignment, which gives each
    // will-change call its matching did-change call.
    affected.unite(canvases);
    affected.filter([](const std::shared_ptr<DLCanvas>& c) { return c->isControlStateCanvas(); });
    for (const auto& canvas : affected)
        canvas->canvasWillChangeEntireContent();
    m_selectedCanvases = canvases;
    for (const auto& canvas : affected)
        canvas->canvasDidChangeEntireContent();
}

void DLDesk::setSingleSelectedCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    // Null clears the selection instead of selecting a null entry.
    setSelectedCanvases(canvas ? CanvasSet{canvas} : CanvasSet{});
}

std::shared_ptr<DLCanvas> DLDesk::singleSelectedCanvas() const
{
    // None and several selected canvases both give null, so callers cannot tell the two apart
    // here.
    return m_selectedCanvases.count() == 1 ? m_selectedCanvases.anyObject() : nullptr;
}

// ---- bounds and caps ------------------------------------------------------------------------------

platform::Rect DLDesk::bounds() const
{
    // A zero rectangle stands for "not locked". Locking a desk whose bounds are the zero rectangle
    // therefore leaves it unlocked, and the bounds go on following the canvases.
    if (!(m_lockedBounds == platform::Rect()))
        return m_lockedBounds;
    platform::Rect united;
    for (const auto& canvas : m_canvases) {
        const platform::Rect r = canvas->bounds();
        if (r.isEmpty())
            continue;
        // The first non-empty rectangle starts the union, so the zero origin of the initial value
        // does not enter the result.
        united = united.isEmpty() ? r : united.united(r);
    }
    return united;
}

void DLDesk::capPositionWasChangedInCanvas(const std::shared_ptr<DLCanvas>& canvas, double left, double right,
                                           double top, double bottom)
{
    // Stops recursion: if one of the setters below reports its own change back to this method,
    // that call returns at once.
    if (m_updatingCanvasCapPositions)
        return;
    m_updatingCanvasCapPositions = true;
    platform::ScopeGuard done([this] { m_updatingCanvasCapPositions = false; });
    for (const CanvasSet& group : m_setsOfBoundedCanvases) {
        // The first group that contains the canvas is the one updated; the break below ends the
        // search, so membership in a later group has no effect. The canvas that reported the
        // change is skipped because it already has the values.
        if (!group.contains(canvas))
            continue;
        for (const auto& other : group) {
            if (other == canvas)
                continue;
            other->setCapLeftPosition(left);
            other->setCapRightPosition(right);
            other->setCapTopPosition(top);
            other->setCapBottomPosition(bottom);
        }
        break;
    }
}

void DLDesk::migrateFromVersion(qint64 version)
{
    for (const auto& canvas : m_canvases)
        canvas->migrateFromVersion(version);
}

// ---- archive -----------------------------------------------------------------------------------------

void DLDesk::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // The identifier and the locked bounds are not written. The identifier is derived again when
    // decoding calls setName.
    coder.encodeString(m_name, QStringLiteral("name"));
    coder.encodeArrayOfObjects(m_canvases, QStringLiteral("canvases"));
    coder.encodeSetOfObjects(m_selectedCanvases, QStringLiteral("selectedCanvases"));
    coder.encodeObject(m_viewSettings, QStringLiteral("viewSettings"));
    coder.encodeInt64(m_control, QStringLiteral("control"));
    platform::ValueDictionary special;
    for (const auto& [state, canvas] : m_specialCanvases)
        special.insert(platform::Value(state), platform::Value(canvas));
    coder.encodeDictionary(special, QStringLiteral("specialCanvases"));
    platform::ValueArray groups;
    for (const CanvasSet& group : m_setsOfBoundedCanvases) {
        platform::ValueArray members;
        for (const auto& canvas : group)
            members.push_back(platform::Value(canvas));
        // Each group is written as an array of its canvases inside the outer set. initWithCoder
        // accepts these element classes, so both sides must change together.
        groups.push_back(platform::Value(std::move(members)));
    }
    coder.encodeSet(groups, QStringLiteral("setsOfBoundedCanvases"));
}

void DLDesk::initWithCoder(platform::KeyedUnarchiver& coder)
{
    // No document yet: the setters below only store.
    const QString canvasClass = DLCanvas::staticClassInfo().name();
    // A damaged file without a name still gives the tab a title.
    setName(coder.containsValueForKey(QStringLiteral("name")) ? coder.decodeString(QStringLiteral("name")) : defaultName());
    // A canvas listed twice stays once, at its first place.
    CanvasList canvases;
    // Holds every canvas accepted into the desk and is the membership test for all later
    // references. An archived list of A, B, A gives A, B, since insert reports the second A as
    // already present.
    CanvasSet seen;
    for (auto& canvas : coder.decodeArrayOfObjectsOfClass<DLCanvas>(QStringLiteral("canvases")))
        if (canvas && seen.insert(canvas))
            canvases.push_back(canvas);
    setCanvases(canvases);

    // Only canvases of this desk can be selected.
    auto members = [&](const std::vector<std::shared_ptr<DLCanvas>>& list) {
        CanvasSet result;
        for (const auto& canvas : list)
            if (seen.contains(canvas))
                result.insert(canvas);
        return result;
    };
    if (coder.containsValueForKey(QStringLiteral("selectedCanvases"))) {
        setSelectedCanvases(members(coder.decodeSetOfObjectsOfClass<DLCanvas>(QStringLiteral("selectedCanvases"))));
    } else {
        // An archive without the "selectedCanvases" key may name one canvas under
        // "selectedCanvas". A canvas outside this desk is treated as no selection.
        auto single = coder.decodeObjectOfClass<DLCanvas>(QStringLiteral("selectedCanvas"));
        setSingleSelectedCanvas(single && seen.contains(single) ? single : nullptr);
    }
    setViewSettings(coder.decodeObjectOfClass<DLDeskViewSettings>(QStringLiteral("viewSettings")));
    // An archive without a control kind gives an ordinary desk.
    m_control = coder.containsValueForKey(QStringLiteral("control")) ? coder.decodeInt64(QStringLiteral("control")) : 0;

    // Filled after setName has run, so on a freshly created desk decoding does not rename the
    // state canvases; they keep their archived names.
    m_specialCanvases.clear();
    const platform::ValueDictionary special =
        coder.decodeDictionaryWithKeysOfClasses({QStringLiteral("NSString")}, {canvasClass}, QStringLiteral("specialCanvases"));
    for (const auto& [state, value] : special.entries()) {
        auto canvas = value.objectAs<DLCanvas>();
        // Entries of another class and canvases outside the desk are dropped, because a later
        // rename or cap change would otherwise reach a canvas the desk does not list.
        if (canvas && seen.contains(canvas))
            m_specialCanvases.emplace_back(state.toString(), canvas);
    }
    m_setsOfBoundedCanvases.clear();
    const platform::ValueArray groups = coder.decodeSetOfObjectsOfClasses(
        {QStringLiteral("NSSet"), QStringLiteral("NSArray"), canvasClass}, QStringLiteral("setsOfBoundedCanvases"));
    for (const platform::Value& group : groups) {
        CanvasSet set;
        for (const platform::Value& member : group.toArray())
            if (auto canvas = member.objectAs<DLCanvas>(); canvas && seen.contains(canvas))
                set.insert(canvas);
        // A group with no valid member left is dropped, so decoding stores no empty groups.
        if (!set.isEmpty())
            m_setsOfBoundedCanvases.push_back(set);
    }
}
