/*
 * Keeps the table of live desks by key and makes a desk's name, canvas list and selection
 * undoable. With a document, each setter registers an undo step that calls the same setter with
 * the old value, then changes the member between the document's will and did hooks; without one it
 * just assigns. Adding and deleting canvases build a new list and hand it to setCanvases, which
 * also tells the document which symbol providers came and went. The table holds weak pointers, so
 * it keeps no desk alive.
 */
#include "app/DLDesk.h"

#include "app/DLCanvas.h"
#include "app/DLDocument.h"
#include "app/DLUndoManager.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/Assert.h"
#include "foundation/StringAdditions.h"

#include <QHash>

DL_DEFINE_CLASS(DLDesk)

namespace {

QHash<QString, std::weak_ptr<DLDesk>>& liveDesks()
{
    static QHash<QString, std::weak_ptr<DLDesk>> desks;
    return desks;
}

} // namespace

DLDesk::DLDesk() = default;

DLDesk::~DLDesk()
{
    liveDesks().remove(QString::number(objectKey()));
}

std::shared_ptr<DLDesk> DLDesk::deskWithDocument(const std::shared_ptr<DLDocument>& document)
{
    std::shared_ptr<DLDesk> desk(new DLDesk());
    liveDesks().insert(desk->key(), desk);
    // Set before naming: nextAvailableName asks the document for a free name and falls back to the
    // plain default without one.
    desk->m_document = document;
    desk->setName(desk->nextAvailableName());
    desk->setCanvases({});
    return desk;
}

std::shared_ptr<DLDesk> DLDesk::deskForKey(const QString& key)
{
    // An unknown key yields a default weak_ptr, whose lock() is null just like that of an expired
    // one.
    return liveDesks().value(key).lock();
}

QString DLDesk::nextAvailableName() const
{
    auto doc = document();
    return doc ? doc->firstAvailableNameForProposedName(defaultName(), defaultName(), nullptr) : defaultName();
}

void DLDesk::setName(const QString& name)
{
    auto doc = document();
    if (doc) {
        std::weak_ptr<DLDesk> weak = self();
        // Registered while m_name still holds the previous name. Undoing runs setName again, which
        // registers the opposite step and so provides redo.
        doc->undoManager().registerUndo(*this, [weak, old = m_name] {
            if (auto desk = weak.lock())
                desk->setName(old);
        });
        if (doc->undoManager().isUndoRegistrationEnabled())
            doc->undoManager().setActionName(QStringLiteral("Change Desk Name"));
        doc->deskWillChangeName(self());
    }
    m_name = name;
    m_identifier = foundation::identifierString(name);
    if (doc)
        doc->deskDidChangeName(self());
}

void DLDesk::setCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases)
{
    auto doc = document();
    if (!doc) {
        m_canvases = canvases;
        return;
    }
    std::weak_ptr<DLDesk> weak = self();
    // The captured list holds strong references, so canvases taken off the desk live on with this
    // undo step and come back as the same objects.
    doc->undoManager().registerUndo(*this, [weak, old = m_canvases] {
        if (auto desk = weak.lock())
            desk->setCanvases(old);
    });
    if (doc->undoManager().isUndoRegistrationEnabled())
        doc->undoManager().setActionName(QStringLiteral("Change Canvases"));
    doc->deskWillChangeStructure(self());
    try {
        // Membership is compared, not order: [A, B] to [B, C] adds C and removes A, while [A, B]
        // to [B, A] reports no provider, only the structure change.
        const DLObjectSet<DLCanvas> oldSet(m_canvases.begin(), m_canvases.end());
        const DLObjectSet<DLCanvas> newSet(canvases.begin(), canvases.end());
        std::vector<std::shared_ptr<DLCanvas>> added, removed;
        for (const auto& canvas : canvases)
            if (!oldSet.contains(canvas))
                added.push_back(canvas);
        for (const auto& canvas : m_canvases)
            if (!newSet.contains(canvas))
                removed.push_back(canvas);
        m_canvases = canvases;
        for (const auto& canvas : added)
            doc->didAddSymbolProvider(canvas);
        for (const auto& canvas : removed)
            doc->didRemoveSymbolProvider(canvas);
    } catch (...) {
        // A throw from a provider call skips deskDidChangeStructure, so the bracket is closed here
        // before the exception goes on.
        doc->endChanges();
        throw;
    }
    doc->deskDidChangeStructure(self());
}

void DLDesk::addCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    std::vector<std::shared_ptr<DLCanvas>> canvases = m_canvases;
    canvases.push_back(canvas);
    setCanvases(canvases);
}

void DLDesk::deleteCanvases(const DLObjectSet<DLCanvas>& doomed)
{
    std::vector<std::shared_ptr<DLCanvas>> remaining;
    for (const auto& canvas : m_canvases)
        if (!doomed.contains(canvas))
            remaining.push_back(canvas);
    DLObjectSet<DLCanvas> selection = m_selectedCanvases;
    const qsizetype before = selection.count();
    selection.filter([&](const std::shared_ptr<DLCanvas>& c) { return !doomed.contains(c); });
    // Filtering can only shrink the set, so equal counts mean nothing selected was doomed, and no
    // needless selection undo step is registered.
    if (selection.count() != before)
        setSelectedCanvases(selection);
    // With canvases [A, B, C] and B both selected and doomed, the selection first becomes empty,
    // then {C}.
    if (m_selectedCanvases.isEmpty() && !remaining.empty())
        setSelectedCanvases({remaining.back()});
    platform::ValueArray remainingValues;
    for (const auto& canvas : remaining)
        remainingValues.push_back(platform::Value(canvas));
    // The notification's object is the list of remaining canvases; it travels
    // in the user info here, with the desk as sender.
    platform::ValueDictionary userInfo;
    userInfo.insert(QStringLiteral("canvases"), platform::Value(std::move(remainingValues)));
    // Posted before setCanvases, so observers still find the doomed canvases in canvases(); the
    // user info lists those that will be left.
    NRVNotificationCenter::postNotificationName(QStringLiteral("DLCanvasesDeletedWithCanvasesLeft"), shared_from_this(),
                                                userInfo);
    setCanvases(remaining);
}

void DLDesk::deleteCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    deleteCanvases({canvas});
}

void DLDesk::setSelectedCanvases(const DLObjectSet<DLCanvas>& canvases)
{
    auto doc = document();
    if (!doc) {
        m_selectedCanvases = canvases;
        return;
    }
    std::weak_ptr<DLDesk> weak = self();
    doc->undoManager().registerUndo(*this, [weak, old = m_selectedCanvases] {
        if (auto desk = weak.lock())
            desk->setSelectedCanvases(old);
    });
    if (doc->undoManager().isUndoRegistrationEnabled())
        doc->undoManager().setActionName(QStringLiteral("Change Canvas Selection"));
    doc->deskWillChangeSelectedCanvas(self());
    m_selectedCanvases = canvases;
    doc->deskDidChangeSelectedCanvas(self());
}

void DLDesk::setSingleSelectedCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    // Null clears the selection instead of storing a set that contains null.
    setSelectedCanvases(canvas ? DLObjectSet<DLCanvas>{canvas} : DLObjectSet<DLCanvas>{});
}

std::shared_ptr<DLCanvas> DLDesk::singleSelectedCanvas() const
{
    return m_selectedCanvases.count() == 1 ? m_selectedCanvases.anyObject() : nullptr;
}
