// Bound attributes: the graphic as owner and delegate of the value providers
// binding its properties, the attribute descriptors, the offset arithmetic on
// e ± c expressions, limits and the inspector's undefined keys.

#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLInspectorBoxChoices.h"
#include "model/providers/DLOffsetExpression.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXNode.h"
#include "expressions/KXValueType.h"
#include "foundation/DLGeometry.h"
#include "foundation/StringAdditions.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"
#include "platform/NumberFormat.h"
#include "model/graphics/DLGraphicsFileHelpers.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace {

// The limit of `key` in a class's list: its first entry for the key.
DLLimitPtr firstLimitInList(const std::vector<std::pair<QString, DLLimitPtr>>& list, const QString& key)
{
    // A linear walk, so with duplicate entries for a key the earlier one counts. Null means that
    // the key has no limit.
    for (const auto& [property, limit] : list)
        if (property == key)
            return limit;
    return nullptr;
}

using dlgraphics::kVar;
using dlgraphics::kUsesVar;
using dlgraphics::kVarOffset;
using dlgraphics::kIsBeingLimited;
const QString kBoxPrefix = QStringLiteral("isBoxVisible_");
const QString kVisibilityMode = QStringLiteral("visibilityMode");
const QString kHasFrame = QStringLiteral("hasFrame");

// Sets a flag for the scope and restores it, also when an exception passes.
class FlagScope {
public:
    // The old value is kept rather than assuming false, so an inner scope that ends leaves the
    // flag set for the outer one.
    explicit FlagScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_old; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

// Undo registration off for the scope (nothing without an undo manager).
class NoUndoScope {
public:
    explicit NoUndoScope(platform::UndoManager* manager)
    {
        if (manager)
            m_scope.emplace(*manager);
    }

private:
    // Optional because the registration scope needs a manager to refer to; it stays empty when
    // there is none.
    std::optional<platform::UndoRegistrationDisabledScope> m_scope;
};

// The canvas's change bracket for the scope (nothing without a canvas).
class CanvasChangesScope {
public:
    explicit CanvasChangesScope(std::shared_ptr<DLCanvas> canvas) : m_canvas(std::move(canvas))
    {
        if (m_canvas)
            m_canvas->beginChanges();
    }
    // Declared noexcept(false) because destructors are noexcept by default, and an exception
    // leaving endChanges would then end the program.
    ~CanvasChangesScope() noexcept(false)
    {
        if (m_canvas)
            m_canvas->endChanges();
    }
    CanvasChangesScope(const CanvasChangesScope&) = delete;
    CanvasChangesScope& operator=(const CanvasChangesScope&) = delete;

private:
    // Held as a shared pointer so that the canvas which got beginChanges is still there to get the
    // matching endChanges.
    std::shared_ptr<DLCanvas> m_canvas;
};

DLValueProviderExpression* asExpression(const DLValueProvider* provider)
{
    // Gives null both for a null provider and for one that is not an expression. The const is cast
    // away because setOffset and the renaming code write through the result.
    return dynamic_cast<DLValueProviderExpression*>(const_cast<DLValueProvider*>(provider));
}

} // namespace

// ---- attributes ------------------------------------------------------------------------

DLGraphicAttributeList DLGraphic::attributes() const
{
    // The list and its descriptors are built anew on each call, so compare attributes by isEqual
    // or by name, not by pointer.
    return {DLGraphicAttribute::graphicAttributeWithName(kVisibilityMode, QStringLiteral("Visibility"),
                                                         int(KXTypeBoolean))};
}

DLGraphicAttributePtr DLGraphic::attributeWithName(const QString& name) const
{
    for (const auto& attribute : attributes())
        if (attribute->name() == name)
            return attribute;
    return nullptr;
}

std::optional<std::vector<int>> DLGraphic::typesOfAttribute(const QString& name) const
{
    // An unknown attribute gives nullopt, which callers can tell apart from an attribute with an
    // empty type list.
    auto attribute = attributeWithName(name);
    if (!attribute)
        return std::nullopt;
    return attribute->types();
}

bool DLGraphic::canUseType(int type, const QString& attributeName) const
{
    auto attribute = attributeWithName(attributeName);
    return attribute && attribute->acceptsType(type);
}

bool DLGraphic::canUseLibraryItem(const std::shared_ptr<DLLibraryItem>& item, const QString& attributeName) const
{
    // An item can be used only in a graphic of the same library; one from another library is
    // refused even if its type fits.
    if (!item || item->library() != library())
        return false;
    return canUseType(item->type(), attributeName);
}

platform::Value DLGraphic::valueForAttribute(const QString& name) const
{
    auto attribute = attributeWithName(name);
    if (!attribute || attribute->propertyExpressions().empty())
        return {};
    const QStringList keys = attribute->propertyKeys();
    const auto& types = attribute->types();
    // Only an attribute with exactly one type can be read as a compound value. With several types,
    // -1 matches none of the geometry codes, and the value of the first property is returned
    // instead.
    const int type = types.size() == 1 ? types.front() : -1;
    if (type != KXTypeSize && type != KXTypeRect && type != KXTypePoint)
        return valueForKey(keys.front());
    // Finds a component by the end of its key, ignoring case: "frameWidth" answers for "width".
    // The first matching key wins, and a component without a key counts as 0.
    auto component = [&](const char* suffix) {
        for (const QString& key : keys)
            if (key.toLower().endsWith(QLatin1String(suffix)))
                return valueForKey(key).toDouble();
        return 0.0;
    };
    switch (type) {
    case KXTypeSize: return platform::Value(platform::Size(component("width"), component("height")));
    case KXTypeRect:
        return platform::Value(platform::Rect(component("x"), component("y"), component("width"), component("height")));
    default: return platform::Value(platform::Point(component("x"), component("y")));
    }
}

// ---- binding queries ---------------------------------------------------------------------

bool DLGraphic::hasVariableValueForAttribute(const QString& name) const
{
    auto attribute = attributeWithName(name);
    if (!attribute)
        return false;
    // One bound property is enough: a rectangle attribute with only its width bound already counts
    // as using a variable.
    for (const QString& key : attribute->propertyKeys())
        if (hasVariableValueForProperty(key))
            return true;
    return false;
}

std::shared_ptr<DLLibraryItem> DLGraphic::variableForProperty(const QString& key) const
{
    auto provider = valueProviderForProperty(key);
    if (!provider)
        return nullptr;
    // An expression may use several items; this reports just the first of the set, and null when
    // it uses none, as with a constant expression.
    const DLLibraryItemSet items = provider->usedLibraryItems();
    return items.empty() ? nullptr : items.at(0);
}

double DLGraphic::doubleValueForProperty(const QString& key) const
{
    auto provider = valueProviderForProperty(key);
    // An unbound property gives 0, the same as a binding whose value is 0, so ask
    // hasVariableValueForProperty where the difference matters.
    return provider ? provider->doubleValue() : 0;
}

platform::Value DLGraphic::objectValueForProperty(const QString& key) const
{
    auto provider = valueProviderForProperty(key);
    return provider ? provider->value() : platform::Value();
}

QStringList DLGraphic::propertiesAffectedByValueProvider(const DLValueProvider& provider) const
{
    QStringList keys;
    // Providers are matched by address, not by expression text, and one provider bound under
    // several keys yields all those keys.
    for (const auto& [key, bound] : m_propertyValueProviders)
        if (bound.get() == &provider)
            keys.append(key);
    return keys;
}

double DLGraphic::offsetOfVariableProperty(const QString& key) const
{
    return offsetOfValueProviderExpression(valueProviderForProperty(key).get());
}

double DLGraphic::offsetOfValueProviderExpression(const DLValueProvider* provider)
{
    return offsetOfExpression(provider);
}

// ---- binding operations ----------------------------------------------------------------

void DLGraphic::setPropertyValueProviders(const DLPropertyValueProviders& providers)
{
    // The binding and unbinding methods here all come through this function, which replaces the
    // whole map. The old map is copied first: it serves the undo, which calls this function again
    // and so registers the redo, and it is needed afterwards to find the keys that changed.
    const DLPropertyValueProviders old = m_propertyValueProviders;
    auto canvas = this->canvas();
    registerUndo(QStringLiteral("Change Variable Attachment"),
                 [old](DLGraphic& g) { g.setPropertyValueProviders(old); });
    willChange();
    if (canvas)
        canvas->willChangeVariableUsage();

    // Collects removed keys first, then new or replaced ones. From {x: A, y: B} to {y: B, width:
    // C} the list is x, width; y keeps the same provider object and is neither announced nor
    // written again.
    QStringList changed;
    for (const auto& [key, provider] : old)
        if (!providers.contains(key))
            changed.append(key);
    for (const auto& [key, provider] : providers)
        if (old.value(key) != provider)
            changed.append(key);

    // The derived keys must be announced while the old map is still in place, so that observers
    // can read the old values. The matching calls below run in reverse order to keep the pairs
    // nested.
    for (const QString& key : changed) {
        willChangeValueForKey(key + kVar);
        willChangeValueForKey(key + kUsesVar);
        willChangeValueForKey(key + kIsBeingLimited);
    }
    willChangeValueForKey(kHasFrame);

    m_propertyValueProviders = providers;
    // The delegate is set before any value is written, since a provider reports its later changes
    // to this graphic through it.
    for (const auto& [key, provider] : m_propertyValueProviders)
        if (provider)
            provider->setDelegate(this);
    // New bindings use other items, even while a change of library values
    // that keeps the cached sets is being written.
    invalidateUsedLibraryItemsCache();

    for (const QString& key : changed) {
        didChangeValueForKey(key + kIsBeingLimited);
        didChangeValueForKey(key + kUsesVar);
        didChangeValueForKey(key + kVar);
        // A newly bound property takes its provider's value at once. The flag stops the setter
        // from treating this write as a user's edit and shifting the offset in
        // adjustValueOfVariableProperty. A key that lost its provider is not written here and
        // keeps its last value.
        if (auto provider = providers.value(key)) {
            FlagScope writing(m_isSettingVariableProperty);
            setValueForKey(provider->value(), key);
        }
    }
    // Visibility is the exception to keeping the last value: once its binding is gone, the mode
    // goes back to 1.
    if (old.contains(kVisibilityMode) && !providers.contains(kVisibilityMode))
        setVisibilityMode(1);
    didChangeValueForKey(kHasFrame);
    if (canvas)
        canvas->didChangeVariableUsage();
    didChange();
}

void DLGraphic::useVariable(const std::shared_ptr<DLLibraryItem>& variable, const QString& attributeName)
{
    // Refused before anything changes: no notice, no undo for a name no attribute has.
    auto attribute = attributeWithName(attributeName);
    if (!attribute)
        platform::preconditionFailed(QStringLiteral("No such attribute, cannot connect variable %1 in class %2")
                                         .arg(attributeName, className()));
    DL_PRECONDITION(variable);
    willChange();
    // Closes the willChange bracket on every way out, including an exception thrown while a
    // property is being bound.
    platform::ScopeGuard close([this] { didChange(); });
    const bool numeric = attribute->acceptsType(KXTypeNumber) || attribute->acceptsType(KXTypeRect) ||
                         attribute->acceptsType(KXTypePoint) || attribute->acceptsType(KXTypeSize);
    // Each property gets its own provider. For a variable identified as "box", the format
    // "%@.width" becomes "box.width", and for a numeric attribute "box.width + 0". The added zero
    // gives the expression the e ± number form that the offset code requires; without it a later
    // edit of the property could not be absorbed as an offset.
    for (const auto& [key, format] : attribute->propertyExpressions()) {
        QString text = QString(format).replace(QStringLiteral("%@"), variable->identifier());
        if (numeric)
            text = QStringLiteral("%1 + 0").arg(text);
        KXError error;
        auto provider = DLValueProviderExpression::providerWithExpression(text, this, &error);
        if (!provider)
            continue;  // a text that does not compile binds nothing
        // The binding keeps a limit object of its own, built afresh, not the
        // one the class's table shares: the archive writes a shared object
        // once, and a saved document holds one limit for each binding.
        provider->setLimit(firstLimitInList(propertyLimits(), key));
        // The map is read again for each key because the previous round has already replaced it.
        // Each round is a full setPropertyValueProviders call with its own undo registration.
        DLPropertyValueProviders next = m_propertyValueProviders;
        next.set(key, provider);
        setPropertyValueProviders(next);
    }
}

void DLGraphic::useLibraryItem(const std::shared_ptr<DLLibraryItem>& item, const QString& attributeName)
{
    if (!item) {
        platform::softAssertionFailed(QStringLiteral("Cannot use nil library item for attribute"));
        return;
    }
    // A variable is bound through an expression and stays live; any other item, such as a color,
    // is stored below as the property's value itself.
    if (item->isMemberOf(DLVariable::staticClassInfo().name())) {
        useVariable(item, attributeName);
        return;
    }
    auto attribute = attributeWithName(attributeName);
    if (!attribute)
        platform::preconditionFailed(QStringLiteral("No such attribute, cannot use library item %1 in class %2")
                                         .arg(attributeName, className()));
    CanvasChangesScope changes(canvas());
    const QString key = attribute->propertyKeys().front();
    // The old binding must go before the item is stored, or its next update would overwrite the
    // new value.
    stopUsingVariableForProperty(key);
    const bool takesItems = attribute->acceptsType(KXTypeColor) || attribute->acceptsType(KXTypeGradient) ||
                            attribute->acceptsType(KXTypeShadow) || attribute->acceptsType(KXTypeImage);
    // For an attribute that takes no color, gradient, shadow or image, the null item means only
    // "detach": the property keeps its value and the item is not stored.
    if (item->isKindOf(DLNullItem::staticClassInfo()) && !takesItems)
        return;
    setValueForKey(platform::Value(item), key);
}

void DLGraphic::stopUsingVariableForProperty(const QString& key)
{
    if (key.isNull())
        platform::preconditionFailed(QStringLiteral("Cannot stop using variable with nil name!"));
    CanvasChangesScope changes(canvas());
    // Works on a copy, since setPropertyValueProviders needs the untouched member to find what
    // changed and to register the undo.
    DLPropertyValueProviders next = m_propertyValueProviders;
    next.remove(key);
    setPropertyValueProviders(next);
}

void DLGraphic::stopUsingVariableForAttribute(const QString& name)
{
    CanvasChangesScope changes(canvas());
    DLPropertyValueProviders next = m_propertyValueProviders;
    // Clears all properties of the attribute in one replacement, hence one undo registration. An
    // unknown name removes nothing, but the unchanged map is still set again.
    if (auto attribute = attributeWithName(name))
        for (const QString& key : attribute->propertyKeys())
            next.remove(key);
    setPropertyValueProviders(next);
}

void DLGraphic::setOffset(double offset, const std::shared_ptr<DLValueProvider>& provider)
{
    // Only e ± number has an offset: rewriting "w + h" would lose h.
    KXNodePtr root = offsetExpressionRoot(provider.get());
    if (!root)
        return;
    // The cast cannot give null here, because only an expression provider has an offset root. The
    // left side is kept as text and only the constant is replaced: offset 12 on "w + 5" keeps "w"
    // and drops the 5. The constant is written with three decimals.
    auto expression = asExpression(provider.get());
    const QString text = offsetExpressionText(offsetExpressionLeftText(*expression, *root), offset,
                                              [](double c) { return platform::formatFixed(c, 3); });
    KXError error;
    expression->setExpression(text, {}, &error);
}

double DLGraphic::adjustedValueOfVariableProperty(const QString& key, double oldValue, double newValue)
{
    auto provider = valueProviderForProperty(key);
    // An unbound property is only clamped, and limitValue then requires a limit for the key.
    if (!provider)
        return limitValue(newValue, key);
    // The change goes into the offset and the provider's result is returned, which can differ from
    // newValue: if the expression has no offset or is being limited, the bound value stands.
    // Callers must store the returned value, not the one they asked for.
    adjustValueOfVariableProperty(key, newValue - oldValue);
    return provider->doubleValue();
}

namespace {
// How many scopes keep the bound values on this thread.
thread_local int t_keepingBoundValues = 0;
} // namespace

// While such a scope lives, adjustValueOfVariableProperty returns early for every graphic on this
// thread, and an edit leaves the expressions as they are.
DLGraphic::KeepingBoundValues::KeepingBoundValues() { ++t_keepingBoundValues; }
DLGraphic::KeepingBoundValues::~KeepingBoundValues() { --t_keepingBoundValues; }

void DLGraphic::adjustValueOfVariableProperty(const QString& key, double delta)
{
    // Skips writes that come from a provider, as shifting the offset then would count the change
    // twice. Graphics outside a canvas and changes of nearly zero leave the expression alone too.
    if (m_isSettingVariableProperty || t_keepingBoundValues > 0 || !canvas() || DLNearlyEqual(delta, 0))
        return;
    auto provider = valueProviderForProperty(key);
    if (!provider || provider->isBeingLimited())
        return;
    KXNodePtr root = offsetExpressionRoot(provider.get());
    if (!root)
        return;
    // With w = 100 and "w + 10" the property is 110. Setting it to 125 gives a delta of 15, so the
    // offset becomes 25 and the provider then yields 125.
    const double shifted = offsetOfValueProviderExpression(provider.get()) + delta;
    // The setter that called this registers the undo of the whole edit.
    NoUndoScope noUndo(undoManager());
    // Tells didChangeValueOfProvider to ignore this provider during the update; otherwise it would
    // call the setter that is still running. The guard clears the pointer even when an exception
    // passes.
    m_valueProviderBeingAdjusted = provider.get();
    platform::ScopeGuard clear([this] { m_valueProviderBeingAdjusted = nullptr; });
    setOffsetOfExpression(*asExpression(provider.get()), root, shifted);
    provider->update();
}

void DLGraphic::updateValueProvidersForChangedLibraryItems(const DLLibraryItemSet& items)
{
    // Loops over a copy of the map, because an update calls back into this graphic and its
    // setters, which may replace the bindings. A provider using several of the changed items is
    // updated once.
    for (const auto& [key, provider] : DLPropertyValueProviders(m_propertyValueProviders)) {
        const DLLibraryItemSet used = provider->usedLibraryItems();
        for (const auto& item : items)
            if (used.contains(item)) {
                provider->update();
                break;
            }
    }
}

void DLGraphic::updateValueProvidersWithOldVariableIdentifier(const QString& oldIdentifier,
                                                              const QString& newIdentifier)
{
    // Only expression providers contain identifiers in their text; others are passed over.
    for (const auto& [key, provider] : DLPropertyValueProviders(m_propertyValueProviders))
        if (auto expression = asExpression(provider.get()))
            expression->renameVariable(oldIdentifier, newIdentifier);
}

void DLGraphic::checkVariableConsistency()
{
    // A diagnostic that only logs: neither the property nor the provider is brought into line.
    for (const auto& [key, provider] : m_propertyValueProviders) {
        const platform::Value current = valueForKey(key);
        const platform::Value bound = provider->value();
        // A Boolean provider drives an integer property (the visibility mode).
        const bool same = current.isNumber() && bound.isNumber() ? current.toDouble() == bound.toDouble()
                                                                  : current == bound;
        if (same)
            continue;
        auto text = [](const platform::Value& v) {
            return v.isNumber() ? platform::formatNumber(v.toDouble()) : v.toString();
        };
        platform::logLine(QStringLiteral("Inconsistent variable property %1 of graphic %2:   property: %3 provider: %4")
                              .arg(key, description(), text(current), text(bound)));
    }
}

// ---- limits ----------------------------------------------------------------------------

namespace {

// The model's graphic classes whose limits are the same for every instance
// (a symbol's follow its parameters, and other subclasses may vary theirs):
// their limits are looked up in a table made once per class, as every
// limited setter asks for one and the list is built afresh on each call.
bool graphicLimitsAreFixedForClass(const std::type_info& type)
{
    static const std::type_index fixed[] = {
        typeid(DLRectangle), typeid(DLRoundedRectangle), typeid(DLOval), typeid(DLBezier),
        typeid(DLPolygon),   typeid(DLStar),             typeid(DLGroup), typeid(DLFrame),
    };
    // Compares exact types, so a subclass of a listed class is not covered and must be listed
    // itself to use the table.
    return std::find(std::begin(fixed), std::end(fixed), std::type_index(type)) != std::end(fixed);
}

} // namespace

DLLimitPtr DLGraphic::limitForProperty(const QString& key) const
{
    // Taken from the object, not the static type, so a call through a DLGraphic pointer still
    // finds the table of the concrete class.
    const std::type_info& type = typeid(*this);
    if (graphicLimitsAreFixedForClass(type)) {
        // One table per class and thread; the first entry of a key wins, as
        // in the list. Limits are immutable, so graphics may share them.
        thread_local std::unordered_map<std::type_index, QHash<QString, DLLimitPtr>> tables;
        // The table is filled only when this call created it. A listed class must therefore not
        // let its limits depend on instance state, or the first graphic's limits would apply to
        // all others on the thread.
        const auto [table, made] = tables.try_emplace(std::type_index(type));
        if (made)
            for (const auto& [property, limit] : propertyLimits())
                if (!table->second.contains(property))
                    table->second.insert(property, limit);
        return table->second.value(key);
    }
    return firstLimitInList(propertyLimits(), key);
}

double DLGraphic::limitValue(double value, const QString& key) const
{
    // A key without a limit is a programming error here, not an unlimited property; callers that
    // may lack one should use limitForProperty and test for null.
    DLLimitPtr limit = limitForProperty(key);
    if (!limit)
        platform::preconditionFailed(QStringLiteral("No limit for property: %1").arg(key));
    return limit->limitValue(platform::Value(value)).toDouble();
}

// ---- inspector keys ----------------------------------------------------------------------

platform::Value DLGraphic::valueForUndefinedKey(const QString& key) const
{
    // Tested before the suffixes. The box name is the part between the first and second
    // underscore, so "isBoxVisible_Stroke" asks for "Stroke". Without a document the box reads as
    // not visible.
    if (key.startsWith(kBoxPrefix)) {
        auto doc = document();
        const QString box = key.section(QLatin1Char('_'), 1, 1);
        return platform::Value(doc && doc->visibleInspectorBoxes().contains(box));
    }
    // Without bound properties the suffixed keys have fixed answers: the
    // inspector reads them for every selected graphic on each selection.
    if (m_propertyValueProviders.isEmpty()) {
        if (key.endsWith(kUsesVar) || key.endsWith(kIsBeingLimited))
            return platform::Value(false);
        if (key.endsWith(kVarOffset))
            return platform::Value(qint64(0));
    }
    if (key.endsWith(kUsesVar))
        return platform::Value(hasVariableValueForProperty(key.chopped(kUsesVar.size())));
    if (key.endsWith(kVar)) {
        const QString property = key.chopped(kVar.size());
        // An unbound property answers with its plain value, so the same key shows a variable when
        // there is one and the value otherwise.
        if (!hasVariableValueForProperty(property))
            return valueForKey(property);
        return platform::Value(variableForProperty(property));
    }
    if (key.endsWith(kVarOffset)) {
        const QString property = key.chopped(kVarOffset.size());
        if (!hasVariableValueForProperty(property))
            return platform::Value(qint64(0));
        return platform::Value(offsetOfVariableProperty(property));
    }
    if (key.endsWith(kIsBeingLimited)) {
        auto provider = valueProviderForProperty(key.chopped(kIsBeingLimited.size()));
        // An unbound property is never reported as limited, even if a plain value would lie
        // outside its limit.
        return platform::Value(provider && provider->isBeingLimited());
    }
    return platform::Object::valueForUndefinedKey(key);
}

void DLGraphic::setValueForUndefinedKey(const platform::Value& value, const QString& key)
{
    if (key.startsWith(kBoxPrefix)) {
        auto doc = document();
        if (!doc)
            return;
        // Writing a box key records the choice in the document, not in this graphic, so it affects
        // all graphics that read the box's state from there.
        DLSetInspectorBoxChosenByUser(*doc, key.section(QLatin1Char('_'), 1, 1), value.toBool());
        return;
    }
    if (key.endsWith(kVar)) {
        const QString property = key.chopped(kVar.size());
        if (value.isNull()) {
            platform::softAssertionFailed(QStringLiteral("Value of property with attached variable must not be nil"));
            return;
        }
        // A plain value in place of a variable: the property stops using one and takes the value.
        if (value.isNumber()) {
            if (hasVariableValueForProperty(property))
                stopUsingVariableForAttribute(property);
            setValueForKey(value, property);
            return;
        }
        // The old value is read through the suffixed key, so it is the variable if one was bound
        // and the plain value if not. Undo sends it through the same key and thereby picks the
        // right branch again.
        registerUndo(QStringLiteral("Change %1").arg(foundation::unidentifierString(property)),
                     [key, old = valueForKey(key)](DLGraphic& g) { g.setValueForKey(old, key); });
        useLibraryItem(value.objectAs<DLLibraryItem>(), property);
        return;
    }
    if (key.endsWith(kVarOffset)) {
        const QString property = key.chopped(kVarOffset.size());
        // An offset written to an unbound property is ignored, since there is no expression to
        // hold it.
        if (auto provider = valueProviderForProperty(property))
            setOffset(value.toDouble(), provider);
        return;
    }
    platform::Object::setValueForUndefinedKey(value, key);
}

QStringList DLGraphic::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    QStringList paths = platform::Object::keyPathsForValuesAffectingValueForKey(key);
    // Makes observers of the offset and variable keys hear changes of the plain property, on which
    // those answers depend.
    if (key.endsWith(kVarOffset))
        paths.append(key.chopped(kVarOffset.size()));
    else if (key.endsWith(kVar))
        paths.append(key.chopped(kVar.size()));
    return paths;
}

// ---- value-provider delegate -------------------------------------------------------------

KXContextProtocol* DLGraphic::context()
{
    // A borrowed pointer, null without a library; callers must not keep it beyond the library's
    // life.
    return library().get();
}

std::shared_ptr<DLLibraryItem> DLGraphic::variableWithIdentifier(const QString& identifier)
{
    auto lib = library();
    // Lets a provider resolve an identifier in its expression; without a library nothing resolves.
    return lib ? lib->itemWithIdentifier(identifier) : nullptr;
}

// Nothing to prepare: the announcements are made around the write in didChangeValueOfProvider.
void DLGraphic::willChangeValueOfProvider(DLValueProvider&) {}

void DLGraphic::didChangeValueOfProvider(DLValueProvider& provider)
{
    if (&provider == m_valueProviderBeingAdjusted)
        return;  // the adjusting setter stores the value itself
    // The write follows from a change elsewhere, so it registers no undo of its own, and the flag
    // keeps the setter from moving the offset in reply. Both last for the whole loop, as one
    // provider may drive several properties.
    NoUndoScope noUndo(undoManager());
    FlagScope writing(m_isSettingVariableProperty);
    for (const QString& key : propertiesAffectedByValueProvider(provider)) {
        willChangeValueForKey(key + kIsBeingLimited);
        setValueForKey(provider.value(), key);
        didChangeValueForKey(key + kIsBeingLimited);
    }
}

void DLGraphic::willChangeUsedItemsOfProvider(DLValueProvider&) {}

void DLGraphic::didChangeUsedItemsOfProvider(DLValueProvider&) {}

bool DLGraphic::canProvider(DLValueProvider&, const DLLibraryItemSet&, std::shared_ptr<DLLibraryItem>*)
{
    // Accepts every set of items and leaves the output argument untouched.
    return true;
}

bool DLGraphic::shouldMaintainTypeOfProvider(DLValueProvider&)
{
    // Asks every provider to keep its value type, whatever property it drives.
    return true;
}
