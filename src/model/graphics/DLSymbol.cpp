/*
 * Ties a symbol's stored provider ID to a map of parameter values keyed by virtual name, and keeps
 * the two in step. The ID is resolved through the document at each use, so a symbol without a
 * document has no provider and no parameters. Changing the provider runs updateVirtualProperties,
 * which adds and removes values through setValueForUndefinedKey, the same undoable path that
 * outside key-value writes take. Reading an archive, migrating, importing and renaming a parameter
 * instead write the map directly and register no undo for it. Inspector attributes, limits and
 * used library items are derived from the provider's parameters and this map.
 */
#include "model/graphics/DLSymbol.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLSymbolParameter.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"
#include "platform/KeyedArchiver.h"

DL_DEFINE_CLASS(DLSymbol, [](auto& c) {
    // The inspector's symbol pop-up: the canvas drawn and the canvases that may be.
    c.property(
        "symbolProviderID",
        [](const DLSymbol& symbol) {
            return platform::Value(std::const_pointer_cast<DLSymbolProviderID>(symbol.symbolProviderID()));
        },
        [](DLSymbol& symbol, const platform::Value& value) {
            symbol.setSymbolProviderID(value.objectAs<DLSymbolProviderID>());
        });
    // Registered with a getter alone, since the list is computed from the document at each read.
    // The provider hooks below announce when it has to be read again.
    c.property("validSymbolProviders", [](const DLSymbol& symbol) {
        platform::ValueArray providers;
        for (const auto& canvas : symbol.validSymbolProviders())
            providers.push_back(platform::Value(platform::ObjectPtr(canvas)));
        return platform::Value(std::move(providers));
    });
})

using platform::Value;

namespace {

// Two underscores at the end. Version 22000 names have a single one, and migrateFromVersion tells
// old from new by this difference.
const QString kVirtualPrefix = QStringLiteral("VIRTUAL__");

} // namespace

const platform::ClassInfo& DLSymbol::rendererClass() const
{
    return rendererClassNamed(QStringLiteral("DLSymbolRenderer"));
}

QStringList DLSymbol::inspectorProtocols() const
{
    return adoptingProtocols(DLRectangularGraphic::inspectorProtocols(),
                             {"DLTransformationProtocol", "DLPositionProtocol", "DLBlendingProtocol",
                              "DLVisibilityProtocol", "DLSymbolProtocol"});
}

void DLSymbol::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    DLRectangularGraphic::initWithCanvas(canvas);
    // Emptied before the provider is set, so that the pruning inside setSymbolProviderID finds no
    // old names to remove and registers no undo steps for them.
    m_virtualProperties.clear();
    setSymbolProviderID(nullptr);
    setShowSymbolInterface(true);
}

// ---- provider ----------------------------------------------------------------------------------

void DLSymbol::beginInspectorRefresh()
{
    // Does nothing without a document. Calls nest: a provider change holds one refresh open while
    // each value it adds or removes opens and closes its own, so every begin needs its end.
    if (auto doc = document())
        doc->beginInspectorRefresh();
}

void DLSymbol::endInspectorRefresh()
{
    if (auto doc = document())
        doc->endInspectorRefresh();
}

void DLSymbol::setSymbolProviderID(const DLSymbolProviderIDPtr& providerID)
{
    // Held for the undo step, because the member is overwritten before the step is registered.
    const DLSymbolProviderIDPtr old = m_symbolProviderID;
    platform::KeyValueChangeScope notice(this, QStringLiteral("symbolProviderID"));
    willChange();
    beginInspectorRefresh();
    m_symbolProviderID = providerID;
    // Has to follow the assignment, since the parameters are looked up through the new ID. If that
    // ID resolves to no canvas there are no parameters, and all stored values are removed, each
    // with its own undo entry.
    updateVirtualProperties();
    endInspectorRefresh();
    // Registered after the values it prunes or fills, so the step carries
    // this name and undo restores the provider before the values.
    registerUndo(QStringLiteral("Change Symbol Provider"),
                 [old](DLGraphic& g) { static_cast<DLSymbol&>(g).setSymbolProviderID(old); });
    didChange();
}

std::shared_ptr<DLCanvas> DLSymbol::symbolProvider() const
{
    auto doc = document();
    return doc ? doc->symbolProviderWithID(m_symbolProviderID) : nullptr;
}

DLObjectSet<DLCanvas> DLSymbol::usedSymbolProviders() const
{
    const auto provider = symbolProvider();
    if (!provider)
        return {};
    // Starts from what the provider itself uses and adds the provider, so the set covers nested
    // symbols too. If this symbol draws B and B draws C, the result holds both B and C.
    DLObjectSet<DLCanvas> used = provider->usedSymbolProviders();
    used.insert(provider);
    return used;
}

std::vector<std::shared_ptr<DLCanvas>> DLSymbol::validSymbolProviders() const
{
    std::vector<std::shared_ptr<DLCanvas>> valid;
    const auto doc = document();
    const auto own = canvas();
    if (!doc)
        return valid;
    // Leaves out the symbol's own canvas and each canvas that draws it, directly or through
    // others. For a symbol on A, a canvas B that contains a symbol of A is refused, since A would
    // then draw B and B draw A again.
    for (const auto& provider : doc->allSymbolProviders())
        if (provider != own && !provider->usedSymbolProviders().contains(own))
            valid.push_back(provider);
    return valid;
}

void DLSymbol::setShowSymbolInterface(bool show)
{
    // The old value is captured when the lambda is created, so this must stay ahead of the
    // assignment below.
    registerUndo(QStringLiteral("Change Show Symbol Interface"),
                 [old = m_showSymbolInterface](DLGraphic& g) { static_cast<DLSymbol&>(g).setShowSymbolInterface(old); });
    willChangeInterface();
    m_showSymbolInterface = show;
    didChangeInterface();
}

std::vector<std::shared_ptr<DLSymbolParameter>> DLSymbol::providerParameters() const
{
    const auto provider = symbolProvider();
    return provider ? provider->symbolParameters() : DLSymbolProvider::ParameterList{};
}

// ---- parameter values --------------------------------------------------------------------------

bool DLSymbol::isVirtualKey(const QString& key)
{
    // Companion keys, which carry a binding's data for a property, share the prefix but end in one
    // of the three suffixes. They are refused here so that the base class handles them and they do
    // not end up in the value map.
    return key.startsWith(kVirtualPrefix) && !key.endsWith(kVariableKeySuffix) &&
           !key.endsWith(kUsesVariableKeySuffix) && !key.endsWith(kVariableOffsetKeySuffix);
}

Value DLSymbol::valueForUndefinedKey(const QString& key) const
{
    if (!isVirtualKey(key))
        return DLRectangularGraphic::valueForUndefinedKey(key);
    // A name that is not stored reads as a default Value, with no error and without being added to
    // the map.
    return m_virtualProperties.value(key);
}

void DLSymbol::setValueForUndefinedKey(const Value& value, const QString& key)
{
    if (!isVirtualKey(key)) {
        DLRectangularGraphic::setValueForUndefinedKey(value, key);
        return;
    }
    // Null stands for "not stored". Undoing the first write of a name therefore passes null back
    // in, which removes the entry again.
    const Value old = m_virtualProperties.value(key);
    registerUndo(QStringLiteral("Change Symbol Attribute"),
                 [old, key](DLGraphic& g) { static_cast<DLSymbol&>(g).setValueForUndefinedKey(old, key); });
    willChange();
    // Bound controls (the parameter's inspector fields) follow every change,
    // undo and redo included.
    willChangeValueForKey(key);
    // True when exactly one of the two values is null, that is when the entry appears or
    // disappears. Changing 5 to 8 opens no inspector refresh and is reported by the key's own
    // change notice alone.
    const bool addsOrRemoves = old.isNull() != value.isNull();
    if (addsOrRemoves)
        beginInspectorRefresh();
    if (!value.isNull()) {
        Value stored = value;
        const auto attribute = attributeWithName(key);
        // Only an attribute with a single type, and that type 2, is treated as a number to be
        // adjusted; other values are stored as given. A name without a previous value is adjusted
        // as a change from 0.
        if (attribute && attribute->types().size() == 1 && attribute->types().front() == 2)
            stored = Value(adjustedValueOfVariableProperty(key, old.isNull() ? 0.0 : old.toDouble(), value.toDouble()));
        m_virtualProperties.insert(key, stored);
    } else {
        m_virtualProperties.remove(key);
    }
    if (addsOrRemoves)
        endInspectorRefresh();
    didChangeValueForKey(key);
    didChange();
}

void DLSymbol::updateVirtualProperties()
{
    QSet<QString> seen;
    for (const auto& parameter : providerParameters()) {
        // The frame parameter has no stored value, as currentValueOfParameter works it out from
        // the symbol's size. The check for empty attributes also guards the front() call below.
        if (parameter->isSymbolFrame() || parameter->attributes().empty())
            continue;
        for (const QString& property : parameter->attributes().front()->propertyKeys()) {
            seen.insert(property);
            // A default is written only where there is neither a binding nor a stored value, so
            // values the user has set survive. Going from parameters A and B to B and C keeps B's
            // value, gives C its default and lets the loop below remove A.
            if (!hasVariableValueForProperty(property) && !m_virtualProperties.contains(property))
                setValueForUndefinedKey(parameter->propertyDefaultValues().value(property), property);
        }
    }
    // A copy of the names, because removing a value changes the map during the loop.
    const QStringList names = m_virtualProperties.keys();
    for (const QString& name : names) {
        if (seen.contains(name))
            continue;
        // The binding goes before the value, so that no binding remains on a name that has just
        // been removed.
        stopUsingVariableForProperty(name);
        setValueForUndefinedKey(Value(), name);
    }
}

namespace {

// The stored value of the first of the names that ends in the component.
double componentValue(const DLSymbol::VirtualProperties& values, const QStringList& names, const QString& component)
{
    // Matches on the end of the name: asked for "width", it takes the value of "VIRTUAL__7__width"
    // and passes over "VIRTUAL__7__x". A component that no name ends in counts as 0.
    for (const QString& name : names)
        if (name.endsWith(component))
            return values.value(name).toDouble();
    return 0;
}

} // namespace

Value DLSymbol::currentValueOfParameter(const DLSymbolParameter& parameter) const
{
    // The frame follows the symbol's current size with its origin at zero: a symbol 120 wide and
    // 80 high gives the rect 0, 0, 120, 80.
    if (parameter.isSymbolFrame())
        return Value(platform::Rect(0, 0, width(), height()));
    const QStringList names =
        parameter.attributes().empty() ? QStringList() : parameter.attributes().front()->propertyKeys();
    const auto c = [&](const char* component) {
        return componentValue(m_virtualProperties, names, QLatin1String(component));
    };
    // Types 9 to 11 are assembled from several stored numbers. With 12 stored under the name
    // ending in "x" and 30 under the one ending in "y", type 9 gives the point 12, 30. Types 2 to
    // 8 hand back one stored value unchanged.
    switch (parameter.type()) {
    case 9: return Value(platform::Point{c("x"), c("y")});
    case 10: return Value(platform::Rect(c("x"), c("y"), c("width"), c("height")));
    case 11: return Value(platform::Size{c("width"), c("height")});
    case 2: case 3: case 4: case 5: case 6: case 7: case 8:
        // A wrong number of names is logged and does not stop the call: with several names the
        // first one's value is returned, with none a null value.
        if (names.size() != 1)
            platform::logLine(
                QStringLiteral("ASSERT FAILED: There should only be one property associated with these attributes"));
        return names.isEmpty() ? Value() : m_virtualProperties.value(names.front());
    default:
        platform::logLine(QStringLiteral("ASSERT FAILED: Unhandled symbol parameter type"));
        return Value();
    }
}

// ---- inspector ---------------------------------------------------------------------------------

DLGraphicAttributeList DLSymbol::attributes() const
{
    DLGraphicAttributeList all = DLRectangularGraphic::attributes();
    for (const auto& parameter : providerParameters())
        all.insert(all.end(), parameter->attributes().begin(), parameter->attributes().end());
    return all;
}

std::vector<std::pair<QString, DLLimitPtr>> DLSymbol::propertyLimits() const
{
    auto limits = DLRectangularGraphic::propertyLimits();
    // Replaces the limit of a key already listed, so each key put here has one entry in its old
    // place. A parameter's limit thus wins over the base class's, and a later parameter's over an
    // earlier one's.
    const auto put = [&limits](const QString& key, const DLLimitPtr& limit) {
        for (auto& entry : limits)
            if (entry.first == key) {
                entry.second = limit;
                return;
            }
        limits.emplace_back(key, limit);
    };
    for (const auto& parameter : providerParameters())
        for (const auto& [key, limit] : parameter->propertyLimits())
            put(key, limit);
    return limits;
}

QStringList DLSymbol::virtualAttributes() const
{
    QStringList names;
    // Takes the first attribute of each parameter, as updateVirtualProperties does, and skips the
    // same parameters.
    for (const auto& parameter : providerParameters())
        if (!parameter->isSymbolFrame() && !parameter->attributes().empty())
            names.append(parameter->attributes().front()->name());
    return names;
}

// ---- provider hooks ----------------------------------------------------------------------------

void DLSymbol::symbolProvidersDidChange(const DLObjectSet<DLCanvas>& providers)
{
    // Includes the canvases drawn through nested symbols. A change deep inside the provider is
    // therefore announced for this symbol too, even when its own parameters stay the same.
    const auto used = usedSymbolProviders();
    bool meets = false;
    for (const auto& provider : providers)
        if (used.contains(provider)) {
            meets = true;
            break;
        }
    if (!meets)
        return;
    willChange();
    updateVirtualProperties();
    didChange();
}

void DLSymbol::didAddSymbolProvider(const std::shared_ptr<DLCanvas>& provider)
{
    const auto id = provider ? provider->symbolProviderID() : nullptr;
    if (!m_symbolProviderID || !DLSymbolProviderID::equal(m_symbolProviderID.get(), id.get()))
        return;
    willChange();
    // No stored value changes here. The pair of notices makes observers read the computed list
    // again.
    announceWillChange(QStringLiteral("validSymbolProviders"));
    announceDidChange(QStringLiteral("validSymbolProviders"));
    didChange();
}

void DLSymbol::didRemoveSymbolProvider(const std::shared_ptr<DLCanvas>& provider)
{
    // Removal needs the same notices as adding. The stored ID is kept, so the symbol finds its
    // provider again if a canvas with that ID comes back.
    didAddSymbolProvider(provider);
}

void DLSymbol::didChangeSymbolProviderOldID(const DLSymbolProviderIDPtr& oldID, const DLSymbolProviderIDPtr& newID)
{
    // Goes through the setter, so the change can be undone and the values are matched again. The
    // document must already resolve the new ID at this point, otherwise no parameters are found
    // and the stored values are dropped.
    if (m_symbolProviderID && DLSymbolProviderID::equal(m_symbolProviderID.get(), oldID.get()))
        setSymbolProviderID(newID);
}

void DLSymbol::didChangeSymbolProviderOldParameterIdentifier(const QString& oldIdentifier,
                                                             const QString& newIdentifier)
{
    const QString oldBase = DLSymbolParameter::baseName(oldIdentifier);
    beginInspectorRefresh();
    // Edited as a copy and handed over once after the loop, and only if a binding really moved.
    DLPropertyValueProviders bindings = m_propertyValueProviders;
    bool movedBinding = false;
    // The names are copied first, because the loop takes entries out of the map and inserts
    // others.
    const QStringList names = m_virtualProperties.keys();
    for (const QString& name : names) {
        // The "__" after the base name keeps similar identifiers apart: renaming "VIRTUAL__1"
        // touches "VIRTUAL__1" and "VIRTUAL__1__x" but not "VIRTUAL__12".
        if (name != oldBase && !name.startsWith(oldBase + QStringLiteral("__")))
            continue;
        // Keeps whatever follows the base name. From base "VIRTUAL__1" to "VIRTUAL__2", the name
        // "VIRTUAL__1__x" loses its first 10 characters and becomes "VIRTUAL__2__x".
        const QString renamed = DLSymbolParameter::baseName(newIdentifier) + name.mid(oldBase.size());
        if (renamed == name)
            continue;
        m_virtualProperties.insert(renamed, m_virtualProperties.take(name));
        if (const auto provider = bindings.value(name)) {
            bindings.remove(name);
            bindings.set(renamed, provider);
            movedBinding = true;
        }
    }
    if (movedBinding)
        setPropertyValueProviders(bindings);
    endInspectorRefresh();
}

// ---- library and paste -------------------------------------------------------------------------

DLLibraryItemSet DLSymbol::usedLibraryItems()
{
    // Built on the first call and reused until the cache is invalidated. Code that writes library
    // items straight into the map has to invalidate it, as importToCanvas does.
    if (!m_cachedUsedLibraryItems) {
        DLLibraryItemSet items = DLRectangularGraphic::usedLibraryItems();
        for (const Value& value : m_virtualProperties)
            if (auto item = value.objectAs<DLLibraryItem>())
                items.insert(item);
        m_cachedUsedLibraryItems = std::move(items);
    }
    return *m_cachedUsedLibraryItems;
}

void DLSymbol::replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                  const std::shared_ptr<DLLibraryItem>& replacement)
{
    if (!usedLibraryItems().contains(item))
        return;
    auto c = canvas();
    if (c)
        c->beginChanges();
    // Closes the canvas's change group on every way out of the function, an exception included, so
    // that beginChanges is not left unmatched.
    platform::ScopeGuard close([&c] {
        if (c)
            c->endChanges();
    });
    DLRectangularGraphic::replaceLibraryItem(item, replacement);
    for (const auto& parameter : providerParameters()) {
        if (parameter->isSymbolFrame() || parameter->attributes().empty())
            continue;
        for (const QString& name : parameter->attributes().front()->propertyKeys()) {
            if (m_virtualProperties.value(name).objectAs<DLLibraryItem>() != item)
                continue;
            // With a replacement the binding stays and only the stored value changes. Without one
            // the binding is dropped first, and the null written next removes the entry.
            if (!replacement)
                stopUsingVariableForProperty(name);
            setValueForUndefinedKey(replacement ? Value(replacement) : Value(), name);
        }
    }
}

void DLSymbol::importToCanvas(const std::shared_ptr<DLCanvas>& target, const std::shared_ptr<DLLibrary>& library,
                              const std::shared_ptr<DLGroup>& group,
                              const std::vector<std::pair<QString, QString>>& libraryItemNameChanges)
{
    // Pasting never makes a symbol draw the canvas it lies on, directly or
    // through other symbols.
    if (const auto doc = target ? target->document() : nullptr)
        if (const auto provider = doc->symbolProviderWithID(m_symbolProviderID))
            if (provider == target || provider->usedSymbolProviders().contains(target))
                setSymbolProviderID(nullptr);
    DLRectangularGraphic::importToCanvas(target, library, group, libraryItemNameChanges);
    if (!library)
        return;
    // Only values are replaced, so the iterator stays valid. Bound names are skipped, and an item
    // for which the import returns nothing keeps its old value.
    for (auto it = m_virtualProperties.begin(); it != m_virtualProperties.end(); ++it)
        if (auto item = it.value().objectAs<DLLibraryItem>())
            if (!hasVariableValueForProperty(it.key()))
                if (auto imported = item->importedToLibrary(*library))
                    it.value() = Value(imported);
    // The map was written directly, so a cached set could still name the items from before the
    // import.
    invalidateUsedLibraryItemsCache();
}

// ---- archive -----------------------------------------------------------------------------------

void DLSymbol::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLRectangularGraphic::encodeWithCoder(coder);
    platform::ValueDictionary values;
    for (auto it = m_virtualProperties.begin(); it != m_virtualProperties.end(); ++it)
        values.insert(Value(it.key()), it.value());
    coder.encodeDictionary(values, QStringLiteral("virtualProperties"), true);
    coder.encodeObject(std::const_pointer_cast<DLSymbolProviderID>(m_symbolProviderID),
                       QStringLiteral("symbolProviderID"));
    coder.encodeBool(m_showSymbolInterface, QStringLiteral("showSymbolInterface"));
}

bool DLSymbol::acceptsBindingOfKey(const QString& key) const
{
    return isVirtualKey(key) || DLRectangularGraphic::acceptsBindingOfKey(key);
}

void DLSymbol::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLRectangularGraphic::initWithCoder(coder);
    // The members are filled directly, not through the setters, so reading registers no undo steps
    // here and prunes no values. A file without the dictionary leaves the map empty.
    m_virtualProperties.clear();
    const QString key = QStringLiteral("virtualProperties");
    if (coder.containsValueForKey(key)) {
        const auto decoded = coder.decodeDictionaryWithKeysOfClasses(
            {QStringLiteral("NSString")},
            {QStringLiteral("NSObject"), QStringLiteral("NSString"), QStringLiteral("NSNumber"),
             QStringLiteral("NSValue")},
            key);
        for (const auto& [name, value] : decoded.entries())
            m_virtualProperties.insert(name.toString(), value);
    }
    m_symbolProviderID = coder.decodeObjectOfClass<DLSymbolProviderID>(QStringLiteral("symbolProviderID"));
    // Files that lack this key show the interface, as a new symbol does.
    m_showSymbolInterface = coder.containsValueForKey(QStringLiteral("showSymbolInterface"))
                                ? coder.decodeBool(QStringLiteral("showSymbolInterface"))
                                : true;
}

void DLSymbol::migrateFromVersion(qint64 version)
{
    DLRectangularGraphic::migrateFromVersion(version);
    // Applies to exactly this version; values from any other are left as they were read.
    if (version != 22000)
        return;
    VirtualProperties migrated;
    for (auto it = m_virtualProperties.begin(); it != m_virtualProperties.end(); ++it) {
        QString name = it.key();
        // "VIRTUAL_" is 8 characters long, so "VIRTUAL_5__x" becomes "VIRTUAL__5__x". The second
        // test keeps a name that already has the new prefix from getting it twice.
        if (name.startsWith(QLatin1String("VIRTUAL_")) && !name.startsWith(kVirtualPrefix))
            name = kVirtualPrefix + name.mid(8);
        // Single values lose the 7 characters of "__value": "VIRTUAL_5__value" has become
        // "VIRTUAL__5__value" above and ends as "VIRTUAL__5". Component endings such as "__x"
        // stay.
        if (name.endsWith(QLatin1String("__value")))
            name.chop(7);
        migrated.insert(name, it.value());
    }
    m_virtualProperties = migrated;
}
