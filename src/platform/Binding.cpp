/*
 * Keeps a named value of a target object in step with a key path on an observed object. Making a
 * binding creates a shared record, starts an observation and files the record under the target's
 * key; each notification then re-reads the path, applies the transformer or a placeholder, and
 * pushes the result to the target. Edits travel the other way through applyBindingValue, which
 * finds the same record, reverses the transformer and writes to the path. Both directions share
 * the record's push count and last shown value, which keep a push from being written back as an
 * edit.
 */
#include "platform/Binding.h"

#include "platform/Assert.h"
#include "platform/KeyValue.h"
#include "platform/ObjectController.h"

#include <unordered_map>

namespace platform {

namespace {

// Must be owned by a shared_ptr, because refresh calls shared_from_this on it.
struct Record : std::enable_shared_from_this<Record> {
    Object* target = nullptr;
    std::weak_ptr<Object> targetWeak;
    // Fixed when the binding is made. False means no shared_ptr owned the target then, so its end
    // cannot be detected here and the raw pointer is used as it stands.
    bool targetShared = false;
    QString binding;
    Object* observed = nullptr;
    std::weak_ptr<Object> observedWeak;
    bool observedShared = false;
    QString keyPath;
    BindingOptions options;
    ValueTransformerPtr transformer;
    ObservationToken token;
    Value shown;
    bool showingPlaceholder = false;
    // A count, not a flag: a push can set off another refresh of the same record, and the inner
    // one ending must not clear the outer one's mark.
    int pushing = 0;

    bool targetAlive() const { return !targetShared || !targetWeak.expired(); }
    // The observed object (kept alive by `hold` when shared-owned), or null.
    Object* observedObject(ObjectPtr& hold) const
    {
        if (!observedShared)
            return observed;
        hold = observedWeak.lock();
        return hold.get();
    }
};

using RecordPtr = std::shared_ptr<Record>;

// Keyed by the target's serial number: an address may be reused by a later
// object, which must not inherit the bindings of the one that lived there.
std::unordered_map<ObjectKey, std::vector<RecordPtr>>& registry()
{
    // Never destroyed: static targets may unbind during teardown.
    static auto* r = new std::unordered_map<ObjectKey, std::vector<RecordPtr>>;
    return *r;
}

RecordPtr findRecord(const Object* target, const QString& binding)
{
    auto& reg = registry();
    const auto it = reg.find(target->objectKey());
    if (it == reg.end())
        return nullptr;
    for (const RecordPtr& r : it->second)
        if (r->binding == binding)
            return r->targetAlive() ? r : nullptr;
    return nullptr;
}

// Drops the records of a target address; their registrations end when the
// last reference goes.
std::vector<RecordPtr> takeRecords(ObjectKey target, const QString* binding)
{
    // Records are moved out instead of destroyed in the loop, so ending their observations happens
    // in the caller, after the list and the map are no longer being walked.
    std::vector<RecordPtr> taken;
    auto& reg = registry();
    const auto it = reg.find(target);
    if (it == reg.end())
        return taken;
    auto& list = it->second;
    for (auto r = list.begin(); r != list.end();) {
        // A null binding name takes everything. Records whose target has expired are swept out
        // too, whatever their name.
        if (!binding || (*r)->binding == *binding || !(*r)->targetAlive()) {
            taken.push_back(std::move(*r));
            r = list.erase(r);
        } else {
            ++r;
        }
    }
    if (list.empty())
        reg.erase(it);
    return taken;
}

// Empty parts are kept, so even an empty path gives one key and keys.front() is valid for callers.
QStringList splitPath(const QString& keyPath)
{
    return keyPath.split(u'.');
}

// With keys a, b, c and i = 1 this gives "b.c".
QString joinFrom(const QStringList& keys, qsizetype i)
{
    return keys.mid(i).join(u'.');
}

// Follows keys from index i on. A null or a marker ends the walk early and is returned as it is,
// so a marker met halfway still reaches the placeholder choice in refresh.
Value walk(Value current, const QStringList& keys, qsizetype i, const SelectionProxy** proxy, QString* rest)
{
    for (; i < keys.size(); ++i) {
        if (current.isNull() || current.isMarker())
            return current;
        switch (current.type()) {
        case Value::Type::Object: {
            const ObjectPtr object = current.toObject();
            // A selection proxy resolves the whole remaining path itself; the proxy and that
            // remainder are reported so refresh can ask it to watch them.
            if (const auto* p = dynamic_cast<const SelectionProxy*>(object.get())) {
                const QString r = joinFrom(keys, i);
                if (proxy) {
                    *proxy = p;
                    *rest = r;
                }
                return p->valueForSelectionKeyPath(r);
            }
            current = object->valueForKey(keys[i]);
            break;
        }
        case Value::Type::Dictionary: current = current.toDictionary().value(keys[i]); break;
        case Value::Type::Array: {
            ValueArray out;
            out.reserve(current.toArray().size());
            // The remaining keys apply to each element: "items.name" on three items gives an array
            // of three names. Proxies found inside elements are not reported.
            for (const Value& e : current.toArray())
                out.push_back(walk(e, keys, i, nullptr, nullptr));
            return Value(std::move(out));
        }
        default: return Value();
        }
    }
    return current;
}

Value readPath(const Object* object, const QString& keyPath, const SelectionProxy** proxy, QString* rest)
{
    if (!object)
        return Value();
    const QStringList keys = splitPath(keyPath);
    if (const auto* p = dynamic_cast<const SelectionProxy*>(object)) {
        if (proxy) {
            *proxy = p;
            *rest = keyPath;
        }
        return p->valueForSelectionKeyPath(keyPath);
    }
    // The first key is read from the raw pointer, since walk needs a Value to start from; it
    // therefore continues at index 1.
    return walk(object->valueForKey(keys.front()), keys, 1, proxy, rest);
}

// On the initial call errors go out to whoever makes the binding; on later calls they are reported
// through softAssertionFailed.
void refresh(Record& record, bool initial)
{
    // The push may unbind this very record. Declared first, this reference outlives the guard
    // below, which still has to lower the count.
    const RecordPtr keep = record.shared_from_this();
    if (!record.targetAlive())
        return;
    ObjectPtr hold;
    Object* observed = record.observedObject(hold);
    Value raw;
    try {
        const SelectionProxy* proxy = nullptr;
        QString rest;
        raw = readPath(observed, record.keyPath, &proxy, &rest);
        if (proxy)
            proxy->watchKeyPath(rest);
    } catch (const UndefinedKeyException&) {
        // An unknown key becomes a marker, so it shares the placeholder handling below.
        raw = Value::notApplicable();
    }

    const BindingOptions& o = record.options;
    if (raw.type() == Value::Type::NotApplicable && o.raisesForNotApplicableKeys) {
        if (initial)
            throw UndefinedKeyException(observed ? observed->className() : QString(), record.keyPath, false);
        softAssertionFailed(QStringLiteral("The key path \"%1\" of binding \"%2\" does not apply")
                                .arg(record.keyPath, record.binding));
    }

    Value shown;
    BindingValueInfo info;
    if (raw.isMarker()) {
        info.marker = raw.type();
        const Value& placeholder = raw.type() == Value::Type::NoSelection      ? o.noSelectionPlaceholder
                                   : raw.type() == Value::Type::MultipleValues ? o.multipleValuesPlaceholder
                                                                               : o.notApplicablePlaceholder;
        // Without a placeholder the target gets an empty value, and info.marker still tells it
        // which case applied. The null placeholder is not used for markers.
        if (!placeholder.isNull()) {
            shown = placeholder;
            info.isPlaceholder = true;
        }
    } else {
        try {
            shown = record.transformer ? record.transformer->transformedValue(raw) : raw;
        } catch (const InternalInconsistencyException& e) {
            if (initial)
                throw;
            softAssertionFailed(e.message());
            shown = Value();
        }
        // Tested after the transformer, so a transformer that returns null also brings up the
        // placeholder.
        if (shown.isNull() && !o.nullPlaceholder.isNull()) {
            shown = o.nullPlaceholder;
            info.isPlaceholder = true;
        }
    }
    record.shown = shown;
    record.showingPlaceholder = info.isPlaceholder;

    ++record.pushing;
    ScopeGuard done([&record] { --record.pushing; });
    auto push = [&] {
        // The target is offered the value first; if it declines, or is no BindingTarget, the
        // binding name is used as an ordinary key.
        auto* bt = dynamic_cast<BindingTarget*>(record.target);
        if (!bt || !bt->takeValueForBinding(record.binding, shown, info))
            record.target->setValueForKey(shown, record.binding);
    };
    if (initial) {
        push();
        return;
    }
    try {
        push();
    } catch (const std::exception& e) {
        softAssertionFailed(QStringLiteral("Binding \"%1\" could not update its target: %2")
                                .arg(record.binding, QString::fromUtf8(e.what())));
    }
}

} // namespace

struct BindingAccess {
    static void mark(Object* target)
    {
        // The key is stored now because in ~BindingTarget the derived object is already gone and
        // can no longer be asked for it.
        if (auto* bt = dynamic_cast<BindingTarget*>(target))
            bt->m_boundAs = target->objectKey();
    }
};

BindingTarget::~BindingTarget()
{
    if (m_boundAs)
        takeRecords(m_boundAs, nullptr);  // the records end their registrations as they go
}

bool BindingTarget::takeValueForBinding(const QString&, const Value&, const BindingValueInfo&)
{
    return false;
}

// Any binding of the same name is dropped first, so it is gone even if this call then throws.
void BindFunction::operator()(Object* target, const QString& binding, Object* observed, const QString& keyPath,
                              const BindingOptions& options) const
{
    DL_PRECONDITION(target != nullptr);
    DL_PRECONDITION(observed != nullptr);
    DL_PRECONDITION(!binding.isEmpty());
    DL_PRECONDITION(!keyPath.isEmpty());
    unbind(target, binding);

    auto record = std::make_shared<Record>();
    record->target = target;
    record->targetWeak = target->weak_from_this();
    // weak_from_this is empty for an object no shared_ptr owns, which includes one still in its
    // constructor.
    record->targetShared = !record->targetWeak.expired();
    record->binding = binding;
    record->observed = observed;
    record->observedWeak = observed->weak_from_this();
    record->observedShared = !record->observedWeak.expired();
    record->keyPath = keyPath;
    record->options = options;
    record->transformer = options.valueTransformer;
    // A transformer given directly wins over one given by name.
    if (!record->transformer && !options.valueTransformerName.isEmpty()) {
        record->transformer = ValueTransformer::valueTransformerForName(options.valueTransformerName);
        if (!record->transformer)
            throw InternalInconsistencyException(
                QStringLiteral("Cannot find value transformer with name %1").arg(options.valueTransformerName));
    }

    // The record holds the observation's token, so a strong capture could make the two keep each
    // other alive.
    const std::weak_ptr<Record> weak = record;
    record->token = observe(observed, keyPath, 0, [weak](Object*, const KeyValueChange&) {
        if (const RecordPtr r = weak.lock())
            refresh(*r, false);
    });
    // Filed before the first refresh, so the target can already look up its binding while it
    // receives the first value.
    registry()[target->objectKey()].push_back(record);
    BindingAccess::mark(target);
    try {
        refresh(*record, true);
    } catch (...) {
        // A failed first refresh leaves no binding behind.
        takeRecords(target->objectKey(), &binding);
        throw;
    }
}

void unbind(Object* target, const QString& binding)
{
    takeRecords(target->objectKey(), &binding);
}

void unbindAll(Object* target)
{
    takeRecords(target->objectKey(), nullptr);
}

// The observed object is returned as a plain pointer that does not keep it alive, and is null once
// a shared-owned one has expired.
std::optional<BindingInfo> infoForBinding(const Object* target, const QString& binding)
{
    const RecordPtr r = findRecord(target, binding);
    if (!r)
        return std::nullopt;
    ObjectPtr hold;
    BindingInfo info;
    info.observedObject = r->observedObject(hold);
    info.observedKeyPath = r->keyPath;
    info.options = r->options;
    info.valueTransformer = r->transformer;
    return info;
}

QStringList bindingNames(const Object* target)
{
    QStringList out;
    const auto& reg = registry();
    const auto it = reg.find(target->objectKey());
    if (it != reg.end())
        for (const RecordPtr& r : it->second)
            if (r->targetAlive())
                out.append(r->binding);
    return out;
}

// Carries an edit from the target back to the observed object. False means nothing was written.
bool applyBindingValue(Object* target, const QString& binding, const Value& value)
{
    const RecordPtr r = findRecord(target, binding);
    // During a push the target is only echoing what it was given, and a marker is no real value to
    // store.
    if (!r || r->pushing > 0 || value.isMarker())
        return false;
    // If "None" is shown as the null placeholder and comes back unchanged, it must not be stored
    // as the text "None"; a different value passes.
    if (r->showingPlaceholder && value.isEqual(r->shown))
        return false;
    ObjectPtr hold;
    Object* observed = r->observedObject(hold);
    if (!observed)
        return false;
    Value v = value;
    try {
        if (r->transformer) {
            // A one-way transformer makes the binding read-only from the target's side.
            if (!r->transformer->allowsReverseTransformation())
                return false;
            v = r->transformer->reverseTransformedValue(value);
        }
        return setValueForBindingKeyPath(observed, r->keyPath, v);
    } catch (const UndefinedKeyException& e) {
        softAssertionFailed(QStringLiteral("Binding \"%1\" could not set \"%2\": %3")
                                .arg(binding, r->keyPath, QString::fromUtf8(e.what())));
    } catch (const InternalInconsistencyException& e) {
        softAssertionFailed(e.message());
    }
    return false;
}

void refreshBinding(Object* target, const QString& binding)
{
    if (const RecordPtr r = findRecord(target, binding))
        refresh(*r, false);
}

// Reads as refresh does, but without watching a proxy, and an undefined key's exception goes to
// the caller.
Value valueForBindingKeyPath(const Object* object, const QString& keyPath)
{
    return readPath(object, keyPath, nullptr, nullptr);
}

// For "a.b.c" it reads a, then b, and sets c on the result. Unlike reading, it steps only through
// objects: a null, array or dictionary on the way gives false.
bool setValueForBindingKeyPath(Object* object, const QString& keyPath, const Value& value)
{
    if (!object || keyPath.isEmpty())
        return false;
    const QStringList keys = splitPath(keyPath);
    ObjectPtr hold;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (auto* proxy = dynamic_cast<SelectionProxy*>(object)) {
            proxy->setValueForSelectionKeyPath(value, joinFrom(keys, i));
            return true;
        }
        if (i + 1 == keys.size())
            break;
        const Value next = object->valueForKey(keys[i]);
        if (next.type() != Value::Type::Object)
            return false;
        // Keeps the intermediate object alive while the raw pointer is used in the next step and
        // the final set.
        hold = next.toObject();
        object = hold.get();
    }
    object->setValueForKey(value, keys.back());
    return true;
}

} // namespace platform
