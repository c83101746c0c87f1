#include "model/graphics/DLGraphic.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLSelectionCensus.h"
#include "model/document/DLUndoManager.h"
#include "model/providers/DLValueProvider.h"
#include "foundation/DLGeometry.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLLibrary.h"
#include "platform/Assert.h"
#include "platform/Bitmap.h"
#include "platform/KeyValue.h"
#include "platform/KeyedArchiver.h"
#include "model/editing/DLGizmo.h"
#include "model/graphics/DLRenderSnapshot.h"

DL_DEFINE_CLASS(DLGraphic, [](auto& c) {
    c.property("name", &DLGraphic::name, &DLGraphic::setName);
    c.property("isHidden", &DLGraphic::isHidden, &DLGraphic::setIsHidden);
    c.property("visibilityMode", &DLGraphic::visibilityMode, &DLGraphic::setVisibilityMode);
    c.property("isVisible", &DLGraphic::isVisible);
    c.affecting("isVisible", {"isHidden", "visibilityMode"});
    // The visibility choice: the condition variable used, else the mode.
    c.affecting("visibilityMode__VAR", {"visibilityMode"});
    c.affecting("frameCompatibility", {"propertyValueProviders"});
})

void registerGraphicClasses()
{
    DLGraphic::staticClassInfo();
    DLRectangularGraphic::staticClassInfo();
    DLPathGraphic::staticClassInfo();
    DLOval::staticClassInfo();
    DLRoundedRectangle::staticClassInfo();
    DLRectangle::staticClassInfo();
    DLPolygon::staticClassInfo();
    DLStar::staticClassInfo();
    DLGroup::staticClassInfo();
    DLFrame::staticClassInfo();
    DLSymbol::staticClassInfo();
}

namespace {
const QString kFrameCompatibility = QStringLiteral("frameCompatibility");
}

DLGraphic::DLGraphic() = default;

DLGraphic::~DLGraphic()
{
    // Providers may outlive the graphic in undo closures: they must not call back.
    for (const auto& [key, provider] : m_propertyValueProviders)
        if (provider && provider->delegate() == this)
            provider->setDelegate(nullptr);
}

void DLGraphic::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    setCanvas(canvas);
    setGroup(nullptr);
    setName(nextAvailableName());
    setVisibilityMode(1);
    setIsHidden(false);
    setDraggedGizmo(nullptr);
    setLockedAutoresizingContext({});
    m_propertyValueProviders = {};
    m_pendingKeyChanges.clear();
    m_cachedUsedLibraryItems.reset();
    m_cachedMiniThumbnail.reset();
    m_hasCachedMiniThumbnail = false;
}

QString DLGraphic::description() const
{
    return QStringLiteral("Graphic '%1'").arg(m_name);
}

QString DLGraphic::defaultName() const
{
    return QStringLiteral("Graphic");
}

QString DLGraphic::nextAvailableName() const
{
    auto canvas = m_canvas.lock();
    auto doc = canvas ? canvas->document() : nullptr;
    if (!doc)
        return defaultName();
    return doc->firstAvailableNameForProposedName(defaultName(), defaultName(), canvas.get());
}

std::shared_ptr<DLDocument> DLGraphic::document() const
{
    auto canvas = m_canvas.lock();
    return canvas ? canvas->document() : nullptr;
}

DLUndoManager* DLGraphic::undoManager() const
{
    auto doc = document();
    return doc ? &doc->undoManager() : nullptr;
}

std::shared_ptr<DLLibrary> DLGraphic::library() const
{
    auto doc = document();
    return doc ? doc->library() : nullptr;
}

void DLGraphic::registerUndo(const QString& actionName, std::function<void(DLGraphic&)> inverse,
                             const QString& coalescingIdentifier)
{
    DLUndoManager* um = undoManager();
    if (!um || !um->isUndoRegistrationEnabled())
        return;
    std::shared_ptr<DLGraphic> keep = selfGraphic();
    auto action = [keep, inverse = std::move(inverse)] { inverse(*keep); };
    // Handed on, not copied: a copy would copy the inverse inside it too.
    if (!coalescingIdentifier.isEmpty()) {
        um->registerCoalescedUndo(*this, coalescingIdentifier, actionName, std::move(action));
        return;
    }
    um->registerUndo(*this, std::move(action));
    um->setActionName(actionName);
}

// ---- setters ---------------------------------------------------------------------------

void DLGraphic::setCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    // The undo goes to the old canvas's document (nothing for a new graphic).
    // Groups hand their canvas to every child they take; a child already on
    // that canvas registers nothing, so the group's action name stays.
    auto old = m_canvas.lock();
    if (old != canvas)
        registerUndo(QStringLiteral("Change Canvas"), [old](DLGraphic& g) { g.setCanvas(old); });
    m_canvas = canvas;
}

void DLGraphic::setName(const QString& name)
{
    platform::KeyValueChangeScope notice(this, QStringLiteral("name"));
    registerUndo(QStringLiteral("Change Graphic Name"), [old = m_name](DLGraphic& g) { g.setName(old); });
    const QString oldIdentifier = m_identifier;
    const QString newIdentifier = foundation::identifierString(name);
    willChangeNameFromOldIdentifier(oldIdentifier, newIdentifier);
    m_name = name;
    m_identifier = newIdentifier;
    didChangeNameFromOldIdentifier(oldIdentifier, newIdentifier);
}

void DLGraphic::setIsHidden(bool hidden)
{
    platform::KeyValueChangeScope notice(this, QStringLiteral("isHidden"));
    registerUndo(QStringLiteral("Change Graphic Visibility"), [old = m_isHidden](DLGraphic& g) { g.setIsHidden(old); });
    willChange();
    m_isHidden = hidden;
    didChange();
}

void DLGraphic::setVisibilityMode(qint64 mode)
{
    platform::KeyValueChangeScope notice(this, QStringLiteral("visibilityMode"));
    registerUndo(QStringLiteral("Change Graphic Visibility Mode"),
                 [old = m_visibilityMode](DLGraphic& g) { g.setVisibilityMode(old); });
    willChange();
    m_visibilityMode = mode;
    // Drawing only at one resolution needs resolution-independent drawing code.
    if (mode == 2 || mode == 3)
        if (auto doc = document())
            doc->setResolutionBehavior(1);
    didChange();
}

// ---- selection, handles, visibility ---------------------------------------------------

bool DLGraphic::isSelected() const
{
    auto canvas = m_canvas.lock();
    return canvas && canvas->selection().contains(this);
}

bool DLGraphic::isTransitivelySelected() const
{
    // Asked by every change notice, mostly with nothing selected: an empty
    // selection is not searched, and a canvas is locked again only where a
    // holder belongs to another one (the whole chain mostly shares one).
    // With no selection on any canvas, no canvas is looked at.
    if (!DLSelectionCensus::anyCanvasHasASelection())
        return false;
    std::shared_ptr<DLCanvas> canvas;
    bool locked = false;
    std::shared_ptr<DLGroup> holder;
    for (const DLGraphic* graphic = this; graphic;) {
        const std::weak_ptr<DLCanvas>& own = graphic->m_canvas;
        if (!locked || own.owner_before(canvas) || canvas.owner_before(own)) {
            canvas = own.lock();
            locked = true;
        }
        if (canvas && !canvas->selection().empty() && canvas->selection().contains(graphic))
            return true;
        holder = graphic->group();
        graphic = holder.get();
    }
    return false;
}

std::shared_ptr<DLGizmo> DLGraphic::hoveredGizmo() const
{
    auto canvas = m_canvas.lock();
    const auto& gizmo = canvas ? canvas->hoveredGizmo() : nullptr;
    return gizmo && gizmo->graphic().get() == this ? gizmo : nullptr;
}

bool DLGraphic::isVisible() const
{
    if (m_isHidden)
        return false;
    auto canvas = m_canvas.lock();
    const bool retina = canvas && canvas->isRetina();
    switch (m_visibilityMode) {
    case 1:
        return true;
    case 2:
        return retina;
    case 3:
        return !retina;
    default:
        return false;
    }
}

bool DLGraphic::isTransitivelyVisible() const
{
    if (!isVisible())
        return false;
    auto parent = group();
    return !parent || parent->isTransitivelyVisible();
}

bool DLGraphic::isTransitivelyNonHidden() const
{
    if (m_isHidden)
        return false;
    auto parent = group();
    return !parent || parent->isTransitivelyNonHidden();
}

// ---- change machinery ------------------------------------------------------------------

// A graphic being built (not yet added) or taken out of its canvas has
// nothing on screen and nothing in the code: its changes concern no one but
// itself, and adding it announces it whole. Importers set up thousands of
// graphics this way, so their changes skip the canvas and the document.
bool DLGraphic::isInCanvasTree(const DLCanvas& canvas) const
{
    return !m_group.expired() || canvas.rootGroup().get() == this;
}

void DLGraphic::willChange()
{
    if (auto canvas = m_canvas.lock(); canvas && isInCanvasTree(*canvas))
        canvas->graphicWillChange(selfGraphic());
}

void DLGraphic::didChange()
{
    m_hasDirtyBoundaryInCanvasSpace = true;
    invalidateRendererCache();
    if (!m_isUpdatingBoundValues || usedLibraryItemsFollowBoundValues())
        invalidateUsedLibraryItemsCache();
    if (auto canvas = m_canvas.lock(); canvas && isInCanvasTree(*canvas))
        canvas->graphicDidChange(selfGraphic());
}

void DLGraphic::willChangeInterface()
{
    if (auto canvas = m_canvas.lock())
        canvas->graphicWillChangeInterface(selfGraphic());
}

void DLGraphic::didChangeInterface()
{
    if (auto canvas = m_canvas.lock())
        canvas->graphicDidChangeInterface(selfGraphic());
}

void DLGraphic::willChangeNameFromOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier)
{
    if (auto canvas = m_canvas.lock())
        canvas->graphicWillChangeName(selfGraphic(), oldIdentifier, newIdentifier);
}

void DLGraphic::didChangeNameFromOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier)
{
    if (auto canvas = m_canvas.lock())
        canvas->graphicDidChangeName(selfGraphic(), oldIdentifier, newIdentifier);
}

bool DLGraphic::passesNoticeFilter(const QString& key, bool will)
{
    if (m_isFlushingPendingKeyChanges)
        return false;
    // A child's frame compatibility is part of its group's.
    if (key == kFrameCompatibility)
        if (auto parent = group())
            will ? parent->willChangeValueForKey(key) : parent->didChangeValueForKey(key);
    return isTransitivelySelected();
}

void DLGraphic::willChangeValueForKey(const QString& key)
{
    // Counted even when nobody is told now: the selection's reads, kept while
    // it is announced, must not outlive a change left out or put off here.
    platform::noteWithheldKeyValueChange();
    if (!passesNoticeFilter(key, true))
        return;
    auto canvas = m_canvas.lock();
    if (canvas && canvas->isBeingChanged()) {
        // One hash of the key: the insertion tells whether it was pending.
        if (!m_pendingKeyChanges.insert(key))
            return;
        canvas->graphicHasPendingKeyChange(selfGraphic());
    }
    announceWillChange(key);
}

void DLGraphic::didChangeValueForKey(const QString& key)
{
    platform::noteWithheldKeyValueChange();
    if (!passesNoticeFilter(key, false))
        return;
    auto canvas = m_canvas.lock();
    if (canvas && canvas->isBeingChanged())
        return;  // announced by flushPendingKeyChanges
    announceDidChange(key);
}

void DLGraphic::flushPendingKeyChanges()
{
    m_isFlushingPendingKeyChanges = true;
    // The keys are taken out rather than copied (no notice can add one while
    // they are announced), and their storage is handed back emptied: every
    // graphic of a dragged selection flushes at each step.
    platform::OrderedSet<QString> keys = std::move(m_pendingKeyChanges);
    m_pendingKeyChanges.clear();
    platform::ScopeGuard clear([this, &keys] {
        m_isFlushingPendingKeyChanges = false;
        keys.clear();
        m_pendingKeyChanges = std::move(keys);
    });
    for (const QString& key : keys)
        announceDidChange(key);
}

// ---- caches ----------------------------------------------------------------------------

const platform::ClassInfo& DLGraphic::rendererClass() const
{
    return rendererClassNamed(QStringLiteral("DLGraphicRenderer"));
}

const platform::ClassInfo& DLGraphic::rendererClassNamed(const QString& name)
{
    const platform::ClassInfo* info = platform::ClassRegistry::shared().classNamed(name);
    if (!info)
        platform::preconditionFailed(QStringLiteral("render snapshot class %1 is not registered").arg(name));
    return *info;
}

std::shared_ptr<const DLRenderSnapshot> DLGraphic::renderer()
{
    if (!m_cachedRenderer) {
        auto snapshot = std::dynamic_pointer_cast<DLRenderSnapshot>(rendererClass().createInstance());
        DL_PRECONDITION(snapshot);
        snapshot->initWithGraphic(*this);
        m_cachedRenderer = std::move(snapshot);
    }
    return m_cachedRenderer;
}

std::shared_ptr<platform::Image> DLGraphic::miniThumbnail()
{
    if (!m_hasCachedMiniThumbnail) {
        m_cachedMiniThumbnail = renderer()->miniThumbnail();
        m_hasCachedMiniThumbnail = true;
    }
    return m_cachedMiniThumbnail;
}

void DLGraphic::invalidateRendererCache()
{
    m_cachedRenderer.reset();
    m_cachedMiniThumbnail.reset();
    m_hasCachedMiniThumbnail = false;
    if (auto parent = group())
        parent->invalidateRendererCache();
}

void DLGraphic::invalidateUsedLibraryItemsCache()
{
    m_cachedUsedLibraryItems.reset();
    if (auto parent = group())
        parent->invalidateUsedLibraryItemsCache();
}

const platform::BezierPath& DLGraphic::boundaryInCanvasSpace()
{
    if (m_hasDirtyBoundaryInCanvasSpace) {
        calculateBoundaries();
        m_hasDirtyBoundaryInCanvasSpace = false;
    }
    return m_boundaryInCanvasSpace;
}

void DLGraphic::moveByOffset(const platform::Point&) {}

void DLGraphic::migrateFromVersion(qint64) {}

// ---- archive ---------------------------------------------------------------------------

void DLGraphic::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeString(m_name, QStringLiteral("name"));
    coder.encodeBool(m_isHidden, QStringLiteral("isHidden"));
    coder.encodeInteger(m_visibilityMode, QStringLiteral("visibilityMode"));
    platform::ValueDictionary providers;
    for (const auto& [key, provider] : m_propertyValueProviders)
        providers.insert(platform::Value(key), platform::Value(provider));
    coder.encodeDictionary(providers, QStringLiteral("propertyValueProviders"));
}

bool DLGraphic::acceptsBindingOfKey(const QString& key) const
{
    // "hasFill" and "hasStroke" are written only as the inspector's on/off
    // switches (each a fill or stroke colour change with its undo step);
    // they are no value a variable drives.
    if (key == QLatin1String("hasFill") || key == QLatin1String("hasStroke"))
        return false;
    const platform::PropertyInfo* info = classInfo().property(key);
    return info && info->setter;
}

void DLGraphic::initWithCoder(platform::KeyedUnarchiver& coder)
{
    const QString nameKey = QStringLiteral("name");
    m_name = coder.containsValueForKey(nameKey) ? coder.decodeString(nameKey) : QString();
    m_identifier = foundation::identifierString(m_name);
    if (coder.containsValueForKey(QStringLiteral("isHidden")))
        m_isHidden = coder.decodeBool(QStringLiteral("isHidden"));
    else if (coder.containsValueForKey(QStringLiteral("isVisible")))
        m_isHidden = !coder.decodeBool(QStringLiteral("isVisible"));
    else
        m_isHidden = false;
    const QString modeKey = QStringLiteral("visibilityMode");
    m_visibilityMode = coder.containsValueForKey(modeKey) ? coder.decodeInteger(modeKey) : 1;

    m_propertyValueProviders = {};
    const QString providersKey = QStringLiteral("propertyValueProviders");
    if (coder.containsValueForKey(providersKey)) {
        const platform::ValueDictionary decoded = coder.decodeDictionaryWithKeysOfClasses(
            {QStringLiteral("NSString")},
            {QStringLiteral("NSObject"), QStringLiteral("NSString"), QStringLiteral("NSNumber"),
             QStringLiteral("NSArray"), QStringLiteral("NSDictionary"), QStringLiteral("NSData")},
            providersKey);
        // An entry that is no provider, or binds a key this class cannot set,
        // would fail on every later update: it is dropped here.
        for (const auto& [key, value] : decoded.entries()) {
            const QString property = key.toString();
            auto provider = value.objectAs<DLValueProvider>();
            if (!provider || !acceptsBindingOfKey(property)) {
                platform::logLine(QStringLiteral("Dropped the binding of \"%1\" of graphic '%2': %3")
                                      .arg(property, m_name,
                                           provider ? QStringLiteral("the graphic has no such settable property")
                                                    : QStringLiteral("not a value provider")));
                continue;
            }
            m_propertyValueProviders.set(property, provider);
        }
    }
    m_pendingKeyChanges.clear();
    m_cachedUsedLibraryItems.reset();
    for (const auto& [key, provider] : m_propertyValueProviders)
        provider->setDelegate(this);
}
