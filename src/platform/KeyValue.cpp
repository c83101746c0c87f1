/*
 * Implements reading and writing object properties by key or dotted path, and telling observers
 * when the value at a path changes. A change notice on an object reaches the watchers of that key,
 * climbs through the path nodes to the registration, and from there calls the observer.
 * Registrations are owned by the observed object, while observers hold only weak pointers to them,
 * so either side may be destroyed first. Each will notice must be followed by its did notice on
 * the same key, because registrations count them.
 */
#include "platform/KeyValue.h"

#include "platform/Assert.h"

#include <algorithm>

namespace platform {

void objectWillBeDestroyed(ObjectKey key, bool published);  // Object.cpp

namespace {
// Every change notice on this thread, announced or not: a reader that keeps
// values for a moment (a selection's reads while it is announced) knows by
// it that nothing it read has changed since.
thread_local quint64 t_keyValueChangeCount = 0;
} // namespace

quint64 keyValueChangeCount()
{
    return t_keyValueChangeCount;
}

// Moves the count on without calling any observer, so readers comparing counts still see that
// something changed.
void noteWithheldKeyValueChange()
{
    ++t_keyValueChangeCount;
}

// ---------------------------------------------------------------------------
// Observation machinery
//
// An Observation (one addObserver) owns a tree of PathNodes. A node watches
// one key of one object (a KeyWatcher registered in that object's
// ObservationInfo), the key paths the key depends on (dependency nodes on the
// same object), and the rest of the path on the key's current value (a child
// node). Every will/did travels up to the Observation, which counts nesting and
// tells the observer at the outermost did.
//
// Re-entrancy: observers may add or remove registrations, and change values,
// from inside a notice. Notices iterate snapshots of shared watcher pointers
// and skip inactive ones, and every function that calls outward does so as its
// last action, so a node destroyed by the callee is never touched again.

struct KeyWatcher {
    virtual ~KeyWatcher() = default;
    virtual void willChange() = 0;
    virtual void didChange() = 0;
    virtual void watchedObjectDestroyed() = 0;
    QString key;
    // Cleared when the node or the object goes away; a loop over an earlier snapshot then skips
    // this watcher.
    bool active = true;
};

// Watchers come from every path that passes through this object, including paths registered on
// other objects. Observations are only those registered on this object itself.
struct ObservationInfo {
    std::vector<std::shared_ptr<KeyWatcher>> watchers;
    std::vector<std::shared_ptr<Observation>> observations;
    bool isEmpty() const { return watchers.empty() && observations.empty(); }
};

struct ObservationAccess {
    // Made on first use and freed by stopWatching once both lists are empty, so an object nobody
    // observes costs the change notices just a null test.
    static ObservationInfo& info(Object& o)
    {
        if (!o.m_observation)
            o.m_observation = std::make_unique<ObservationInfo>();
        return *o.m_observation;
    }
    static void stopWatching(Object& o, KeyWatcher* watcher)
    {
        if (!o.m_observation)
            return;
        auto& ws = o.m_observation->watchers;
        ws.erase(std::remove_if(ws.begin(), ws.end(), [watcher](const auto& w) { return w.get() == watcher; }),
                 ws.end());
        if (o.m_observation->isEmpty())
            o.m_observation.reset();
    }
    // Does not free the info: the root node's watcher is still in it, and the detach() that
    // follows removes that one through stopWatching.
    static void removeObservation(Object& o, Observation* observation)
    {
        if (!o.m_observation)
            return;
        auto& list = o.m_observation->observations;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [observation](const auto& x) { return x.get() == observation; }),
                   list.end());
    }
    static std::vector<std::weak_ptr<Observation>>& observationsOf(KeyValueObserver& observer)
    {
        return observer.m_observations;
    }
};

namespace {

// Receives the reports from the node below: a PathNode, its child sink or the Observation at the
// top.
struct Sink {
    virtual ~Sink() = default;
    virtual void sinkWill() = 0;
    virtual void sinkDid() = 0;
};

// Ends dependency cycles. If a depends on b and b on a, each level would add another node without
// end; the test against m_first catches only a key that names itself.
constexpr int kMaxDependencyDepth = 16;

// A path may be unreadable while a change is under way, for example through an undefined key;
// notices then carry null instead of letting the exception escape to whoever made the change.
Value safeValueForKeyPath(const Object* object, const QString& keyPath)
{
    if (!object)
        return Value();
    try {
        return object->valueForKeyPath(keyPath);
    } catch (const std::exception&) {
        return Value();
    }
}

class PathNode;

// Separate from the node because a snapshot may keep the watcher alive after the node is
// destroyed; node is null from then on.
struct NodeWatcher final : KeyWatcher {
    PathNode* node = nullptr;
    void willChange() override;
    void didChange() override;
    void watchedObjectDestroyed() override;
};

class PathNode final : public Sink {
public:
    PathNode(Object* object, const QString& path, Sink* parent, int depth) : m_object(object), m_parent(parent)
    {
        // Splits off the first key: "owner.address.city" watches "owner" here and leaves
        // "address.city" to the child node.
        const qsizetype dot = path.indexOf(u'.');
        m_first = dot < 0 ? path : path.left(dot);
        m_rest = dot < 0 ? QString() : path.mid(dot + 1);
        m_depth = depth;
        m_childSink.node = this;
        if (!m_object)
            return;
        m_watcher = std::make_shared<NodeWatcher>();
        m_watcher->key = m_first;
        m_watcher->node = this;
        ObservationAccess::info(*m_object).watchers.push_back(m_watcher);
        if (depth < kMaxDependencyDepth) {
            QStringList deps;
            try {
                deps = m_object->keyPathsForValuesAffectingValueForKey(m_first);
            } catch (const std::exception&) {
            }
            // A dependency may itself be a path, and its node watches it in full. It reports to
            // this node, so its change counts as a change of this key.
            for (const QString& dep : deps)
                if (!dep.isEmpty() && dep != m_first)
                    m_dependencies.push_back(std::make_unique<PathNode>(m_object, dep, this, depth + 1));
        } else {
            DL_SOFT_ASSERT(false, QStringLiteral("key dependencies nest too deeply at key %1").arg(m_first));
        }
        rebuildChild();
    }

    ~PathNode() override
    {
        // The nodes below go first, since they hold pointers into this one. The watcher is marked
        // inactive before it is removed, for the sake of notices still running over a snapshot.
        m_child.reset();
        m_dependencies.clear();
        if (m_watcher) {
            m_watcher->active = false;
            m_watcher->node = nullptr;
            if (m_object)
                ObservationAccess::stopWatching(*m_object, m_watcher.get());
        }
    }

    void keyWill() { m_parent->sinkWill(); }
    void keyDid()
    {
        // The key may now hold another object, so the child is moved to it before the observer
        // hears of the change. The parent is copied because sinkDid may destroy this node.
        rebuildChild();
        Sink* parent = m_parent;
        parent->sinkDid();
    }
    // Forgets the object so that the destructor does not reach into it later. Dependency nodes on
    // the same object have watchers of their own and are told separately.
    void objectGone()
    {
        m_object = nullptr;
        if (m_watcher) {
            m_watcher->active = false;
            m_watcher->node = nullptr;
            m_watcher.reset();
        }
    }

    // Dependency nodes report here.
    void sinkWill() override { m_parent->sinkWill(); }
    void sinkDid() override { keyDid(); }

private:
    // Reports from further down the path pass straight up. The object at this key is still the
    // same one, so unlike sinkDid above nothing has to be rebuilt.
    struct ChildSink final : Sink {
        PathNode* node = nullptr;
        void sinkWill() override { node->m_parent->sinkWill(); }
        void sinkDid() override
        {
            Sink* parent = node->m_parent;
            parent->sinkDid();
        }
    };

    void rebuildChild()
    {
        if (m_rest.isEmpty())
            return;
        Object* next = nullptr;
        if (m_object) {
            Value v;
            try {
                v = m_object->valueForKey(m_first);
            } catch (const std::exception&) {
            }
            // With no object at this key the rest of the path is not watched until the key itself
            // changes.
            next = v.toObject().get();
        }
        // The same object keeps its existing subtree and registrations.
        if (m_child && m_child->m_object == next)
            return;
        // The depth is passed on unchanged, as it counts nested dependencies, not the length of
        // the path.
        m_child = next ? std::make_unique<PathNode>(next, m_rest, &m_childSink, m_depth) : nullptr;
    }

    Object* m_object;
    Sink* m_parent;
    QString m_first;
    QString m_rest;
    int m_depth = 0;
    std::shared_ptr<NodeWatcher> m_watcher;
    std::vector<std::unique_ptr<PathNode>> m_dependencies;
    std::unique_ptr<PathNode> m_child;
    ChildSink m_childSink;
};

void NodeWatcher::willChange()
{
    if (node)
        node->keyWill();
}
void NodeWatcher::didChange()
{
    if (node)
        node->keyDid();
}
void NodeWatcher::watchedObjectDestroyed()
{
    if (node)
        node->objectGone();
}

} // namespace

struct Observation final : Sink, std::enable_shared_from_this<Observation> {
    Object* object = nullptr;
    KeyValueObserver* observer = nullptr;
    QString keyPath;
    unsigned options = 0;
    void* context = nullptr;
    std::unique_ptr<PathNode> root;
    // Number of will notices still waiting for their did. If a key and one of its dependencies
    // change together, it goes 1, 2, 1, 0: the old value is read at the first step and the
    // observer told at the last.
    int pending = 0;
    Value oldValue;
    bool active = true;

    void start() { root = std::make_unique<PathNode>(object, keyPath, this, 0); }

    void detach()
    {
        // Cleared first, so that a report arriving while the tree is taken down is ignored.
        active = false;
        root.reset();
    }

    void sinkWill() override
    {
        if (!active || pending++ > 0)
            return;
        // Has to be read now, before the change takes place; nested wills return above and so
        // cannot overwrite it.
        oldValue = (options & ObserveOld) ? safeValueForKeyPath(object, keyPath) : Value();
        if (options & ObservePrior) {
            KeyValueChange change;
            change.oldValue = oldValue;
            change.isPrior = true;
            notify(change);
        }
    }

    void sinkDid() override
    {
        if (!active)
            return;
        // A did without a matching will, as when the registration was added between the two, still
        // notifies.
        if (pending > 0 && --pending > 0)
            return;
        KeyValueChange change;
        // Moved out and cleared so that the registration does not keep the old value alive between
        // changes.
        change.oldValue = std::move(oldValue);
        oldValue = Value();
        if (options & ObserveNew)
            change.newValue = safeValueForKeyPath(object, keyPath);
        notify(change);
    }

    void notify(const KeyValueChange& change)
    {
        // Keeps this registration alive while the observer runs; the observer
        // may remove it, after which nothing here is touched.
        const auto self = shared_from_this();
        KeyValueObserver* o = observer;
        Object* obj = object;
        if (o && obj)
            o->observeValueForKeyPath(keyPath, obj, change, context);
    }
};

// ---------------------------------------------------------------------------
// Object: lifetime, key-value coding, observation

Object::Object() : m_key(nextObjectKey()) {}

Object::~Object()
{
    if (m_observation) {
        // Taken out of the object first: stopWatching and removeObservation then find nothing to
        // edit while the lists are being walked.
        std::unique_ptr<ObservationInfo> info = std::move(m_observation);
        const auto watchers = info->watchers;
        // Nodes forget this object before the registrations are detached, so taking down their
        // trees does not touch it. Observers get no notice of the destruction.
        for (const auto& w : watchers)
            if (w->active) {
                w->active = false;
                w->watchedObjectDestroyed();
            }
        const auto observations = info->observations;
        for (const auto& o : observations) {
            o->object = nullptr;
            o->detach();
        }
    }
    objectWillBeDestroyed(m_key, m_keyPublished);
}

Value Object::valueForKey(const QString& key) const
{
    if (const PropertyInfo* p = classInfo().property(key))
        return p->getter(*this);
    return valueForUndefinedKey(key);
}

// A property without a setter is handled like an unknown key, and null for a scalar goes to
// setNilValueForKey; as defined here, both throw. This method sends no change notices itself.
void Object::setValueForKey(const Value& value, const QString& key)
{
    const PropertyInfo* p = classInfo().property(key);
    if (!p || !p->setter) {
        setValueForUndefinedKey(value, key);
        return;
    }
    if (p->scalar && value.isNull()) {
        setNilValueForKey(key);
        return;
    }
    p->setter(*this, value);
}

namespace {
// One step of a key path through an arbitrary value.
Value stepValue(const Value& v, const QString& key)
{
    switch (v.type()) {
    case Value::Type::Object: return v.toObject()->valueForKey(key);
    case Value::Type::Dictionary: return v.toDictionary().value(key);
    case Value::Type::Array: {
        ValueArray out;
        out.reserve(v.toArray().size());
        // An array is mapped element by element: "name" on three objects gives three names.
        // Elements without a value leave a null, so positions still match the source.
        for (const Value& e : v.toArray()) {
            Value r = stepValue(e, key);
            out.push_back(r.isNull() ? Value() : r);
        }
        return Value(std::move(out));
    }
    default: return Value();
    }
}
} // namespace

Value Object::valueForKeyPath(const QString& keyPath) const
{
    const qsizetype dot = keyPath.indexOf(u'.');
    if (dot < 0)
        return valueForKey(keyPath);
    Value v = valueForKey(keyPath.left(dot));
    qsizetype start = dot + 1;
    // Null part way ends the walk and is the result, without an exception. For "owner.name" the
    // dot is at 5, so the loop starts at 6, finds no further dot and takes the rest as the last
    // key.
    while (!v.isNull()) {
        const qsizetype next = keyPath.indexOf(u'.', start);
        const QString key = keyPath.mid(start, next < 0 ? -1 : next - start);
        v = stepValue(v, key);
        if (next < 0)
            break;
        start = next + 1;
    }
    return v;
}

void Object::setValueForKeyPath(const Value& value, const QString& keyPath)
{
    const qsizetype dot = keyPath.lastIndexOf(u'.');
    if (dot < 0) {
        setValueForKey(value, keyPath);
        return;
    }
    // Everything before the last dot is read to find the object to write to. If there is none, the
    // value is dropped silently.
    const ObjectPtr target = valueForKeyPath(keyPath.left(dot)).toObject();
    if (target)
        target->setValueForKey(value, keyPath.mid(dot + 1));
}

Value Object::valueForUndefinedKey(const QString& key) const
{
    throw UndefinedKeyException(className(), key, false);
}

void Object::setValueForUndefinedKey(const Value&, const QString& key)
{
    throw UndefinedKeyException(className(), key, true);
}

void Object::setNilValueForKey(const QString& key)
{
    throw UndefinedKeyException(className(), key, true);
}

QStringList Object::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    return classInfo().keyPathsForValuesAffecting(key);
}

void Object::willChangeValueForKey(const QString& key)
{
    ++t_keyValueChangeCount;
    if (!m_observation)
        return;
    // Iterates a copy because observers may add or remove watchers, or cause the whole info to be
    // freed, during the calls. Only the exact key is matched; dependent keys are reached through
    // their own dependency nodes.
    const auto watchers = m_observation->watchers;
    for (const auto& w : watchers)
        if (w->active && w->key == key)
            w->willChange();
}

void Object::didChangeValueForKey(const QString& key)
{
    ++t_keyValueChangeCount;
    if (!m_observation)
        return;
    const auto watchers = m_observation->watchers;
    for (const auto& w : watchers)
        if (w->active && w->key == key)
            w->didChange();
}

void Object::addObserver(KeyValueObserver* observer, const QString& keyPath, unsigned options, void* context)
{
    DL_PRECONDITION(observer != nullptr);
    auto o = std::make_shared<Observation>();
    o->object = this;
    o->observer = observer;
    o->keyPath = keyPath;
    o->options = options;
    o->context = context;
    // The object's list holds the owning pointer; the observer's list below gets a weak one and is
    // cleared of expired entries on the way.
    ObservationAccess::info(*this).observations.push_back(o);
    auto& list = ObservationAccess::observationsOf(*observer);
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    list.push_back(o);
    o->start();
    // Sent after the watchers are in place, so the observer may already change values or remove
    // itself here. The new value is included even without ObserveNew.
    if (options & ObserveInitial) {
        KeyValueChange change;
        change.isInitial = true;
        change.newValue = safeValueForKeyPath(this, keyPath);
        o->notify(change);
    }
}

bool Object::removeObserver(KeyValueObserver* observer, const QString& keyPath, void* context)
{
    if (m_observation) {
        auto& list = m_observation->observations;
        // Searches from the newest registration and removes one per call, so repeated
        // registrations need as many removals. A null context matches any context.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            Observation& o = **it;
            if (o.observer == observer && o.keyPath == keyPath && (!context || o.context == context)) {
                const std::shared_ptr<Observation> keep = *it;
                // A reverse iterator's base() points one element further on, hence the step with
                // next() to erase the element just found.
                list.erase(std::next(it).base());
                keep->detach();
                // detach() may already have freed the info through stopWatching, so the pointer is
                // tested again.
                if (m_observation && m_observation->isEmpty())
                    m_observation.reset();
                return true;
            }
        }
    }
    softAssertionFailed(QStringLiteral("Cannot remove an observer for the key path \"%1\" from %2 because it is not "
                                       "registered as an observer.")
                            .arg(keyPath, className()));
    return false;
}

// ---------------------------------------------------------------------------

KeyValueObserver::KeyValueObserver() = default;

KeyValueObserver::~KeyValueObserver()
{
    const auto observations = m_observations;
    for (const auto& weak : observations) {
        // Fails to lock when the observed object has gone and taken the registration with it.
        const std::shared_ptr<Observation> o = weak.lock();
        if (!o || !o->active)
            continue;
        if (o->object)
            ObservationAccess::removeObservation(*o->object, o.get());
        o->detach();
    }
}

namespace {
class CallbackObserver final : public KeyValueObserver {
public:
    explicit CallbackObserver(std::function<void(Object*, const KeyValueChange&)> f) : m_f(std::move(f)) {}
    void observeValueForKeyPath(const QString&, Object* object, const KeyValueChange& change, void*) override
    {
        const auto f = m_f;  // the callback may end this observer
        f(object, change);
    }

private:
    std::function<void(Object*, const KeyValueChange&)> m_f;
};
} // namespace

// The token owns the observer, and destroying the token ends the observation. The observer is on
// the heap, so its address stays the same when the token moves. With ObserveInitial the callback
// runs before this returns, when the caller has no token yet.
ObservationToken observe(Object* object, const QString& keyPath, unsigned options,
                         std::function<void(Object*, const KeyValueChange&)> callback)
{
    ObservationToken token;
    token.m_observer = std::make_unique<CallbackObserver>(std::move(callback));
    object->addObserver(token.m_observer.get(), keyPath, options);
    return token;
}

ObservationToken::ObservationToken(ObservationToken&&) noexcept = default;
ObservationToken& ObservationToken::operator=(ObservationToken&& other) noexcept
{
    // Replacing the held observer destroys it, which ends its observation.
    m_observer = std::move(other.m_observer);
    return *this;
}
ObservationToken::~ObservationToken() = default;
void ObservationToken::reset()
{
    m_observer.reset();
}

} // namespace platform
