#include "platform/ObjectController.h"

#include "platform/ArrayController.h"
#include "platform/UndoManager.h"

#include <optional>
#include <unordered_map>

namespace platform {

DL_DEFINE_CLASS_NAMED(SelectionProxy, "NSControllerSelectionProxy")

DL_DEFINE_CLASS_NAMED(ObjectController, "NSObjectController", [](auto& c) {
    using C = ObjectController;
    c.property("content", [](const C& o) { return o.content(); }, [](C& o, const Value& v) { o.setContent(v); });
    // The name a "content object" binding sets.
    c.property("contentObject", [](const C& o) { return o.content(); }, [](C& o, const Value& v) { o.setContent(v); });
    c.property("selection", [](const C& o) { return Value(o.selection()); });
    c.property("selectedObjects", [](const C& o) { return Value(o.selectedObjects()); },
               [](C& o, const Value& v) { o.setSelectedObjects(v.toArray()); });
    c.property("editable", &C::isEditable, &C::setEditable);
    c.property("canAdd", [](const C& o) { return Value(o.canAdd()); });
    c.property("canRemove", [](const C& o) { return Value(o.canRemove()); });
    c.affecting("canAdd", {"editable"});
    c.affecting("canRemove", {"editable"});
})

quint64 keyValueChangeCount();  // KeyValue.cpp

namespace {
// One selected element's value for a key path (`isKey`: the path is one
// key): objects by key-value coding, dictionaries by key (one step),
// anything else null.
Value elementValue(const Value& element, const QString& keyPath, bool isKey)
{
    if (element.type() == Value::Type::Object) {
        const ObjectPtr object = element.toObject();
        return isKey ? object->valueForKey(keyPath) : object->valueForKeyPath(keyPath);
    }
    if (element.type() == Value::Type::Dictionary && isKey)
        return element.toDictionary().value(keyPath);
    return Value();
}

QString firstKey(const QString& keyPath)
{
    const qsizetype dot = keyPath.indexOf(u'.');
    return dot < 0 ? keyPath : keyPath.left(dot);
}
} // namespace

// ---------------------------------------------------------------------------

SelectionProxy::SelectionProxy(ObjectController* controller) : m_controller(controller) {}

SelectionProxy::~SelectionProxy() = default;

Value SelectionProxy::valueForKey(const QString& key) const
{
    return valueForSelectionKeyPath(key);
}

void SelectionProxy::setValueForKey(const Value& value, const QString& key)
{
    setValueForSelectionKeyPath(value, key);
}

void SelectionProxy::beginAnnouncingSelection() const
{
    ++m_announcing;
    m_announcedReads.clear();  // read over the selection before this one
    m_announcedChangeCount = keyValueChangeCount();
}

void SelectionProxy::endAnnouncingSelection() const
{
    if (--m_announcing == 0)
        m_announcedReads.clear();
}

Value SelectionProxy::valueForSelectionKeyPath(const QString& keyPath) const
{
    if (!m_controller)
        return Value::noSelection();
    if (m_announcing == 0)
        return readSelectionKeyPath(keyPath);
    if (m_announcedChangeCount != keyValueChangeCount()) {
        m_announcedReads.clear();
        m_announcedChangeCount = keyValueChangeCount();
    }
    for (const AnnouncedRead& read : m_announcedReads)
        if (read.keyPath == keyPath)
            return read.value;
    Value value = readSelectionKeyPath(keyPath);
    // Kept only when no getter announced a change while it ran.
    if (m_announcing > 0 && m_announcedChangeCount == keyValueChangeCount())
        m_announcedReads.push_back({keyPath, value});
    return value;
}

Value SelectionProxy::readSelectionKeyPath(const QString& keyPath) const
{
    if (!m_controller)
        return Value::noSelection();
    const bool isKey = !keyPath.contains(u'.');
    Value shared;
    bool multiple = false;
    std::size_t count = 0;
    // Each selected element's value (`object`: the element's object when the
    // caller holds it); false once the key does not apply.
    const auto take = [&](const Value& element, const Object* object) {
        Value v;
        try {
            if (object)
                v = isKey ? object->valueForKey(keyPath) : object->valueForKeyPath(keyPath);
            else
                v = elementValue(element, keyPath, isKey);
        } catch (const UndefinedKeyException&) {
            shared = Value::notApplicable();
            return false;
        }
        if (v.type() == Value::Type::NotApplicable) {
            shared = std::move(v);
            return false;
        }
        if (count++ == 0)
            shared = std::move(v);
        else if (!multiple && !v.isEqual(shared))
            multiple = true;  // keep looking for a key that does not apply
        return true;
    };
    if (const auto* array = dynamic_cast<const ArrayController*>(m_controller)) {
        // Read in place: every bound control asks over the whole selection
        // whenever it is announced, and a copy of a large selection per
        // read (or a reference taken to each object) was most of the cost.
        // Each element's place is looked up afresh, and the hold keeps an
        // arrangement replaced meanwhile alive, so a getter that changes
        // the controller leaves the walk on no freed element.
        const ArrayController::ReadHold hold(*array);
        const IndexSet indexes = array->selectionIndexes();
        for (const qsizetype i : indexes) {
            const ValueArray& arranged = array->arrangedObjects();
            if (i < 0 || std::size_t(i) >= arranged.size())
                break;
            if (!take(arranged[std::size_t(i)], array->arrangedObjectAt(std::size_t(i))))
                return shared;
        }
    } else {
        for (const Value& element : m_controller->selectedObjects())
            if (!take(element, nullptr))
                return shared;
    }
    if (count == 0)
        return Value::noSelection();
    if (multiple || (count > 1 && m_controller && m_controller->alwaysUsesMultipleValuesMarker()))
        return Value::multipleValues();
    return shared;
}

void SelectionProxy::setValueForSelectionKeyPath(const Value& value, const QString& keyPath)
{
    if (!m_controller || !m_controller->isEditable() || value.isMarker() || keyPath.isEmpty())
        return;
    const ValueArray objects = m_controller->selectedObjects();
    if (objects.empty())
        return;
    const ObjectPtr keep = const_cast<SelectionProxy*>(this)->weak_from_this().lock();
    std::optional<UndoGroupScope> group;
    if (UndoManager* undo = m_controller->undoManager())
        group.emplace(*undo);
    // One notice for the whole write; the objects' own notices nest in it.
    KeyValueChangeScope notice(this, firstKey(keyPath));
    for (const Value& element : objects) {
        if (element.type() == Value::Type::Object)
            element.toObject()->setValueForKeyPath(value, keyPath);
    }
}

ObservationToken SelectionProxy::watch(Object* object, const QString& keyPath) const
{
    auto* self = const_cast<SelectionProxy*>(this);
    const QString key = firstKey(keyPath);
    return observe(object, keyPath, ObservePrior, [self, key](Object*, const KeyValueChange& change) {
        if (change.isPrior)
            self->willChangeValueForKey(key);
        else
            self->didChangeValueForKey(key);
    });
}

void SelectionProxy::watchKeyPath(const QString& keyPath) const
{
    if (keyPath.isEmpty() || m_watchedPaths.contains(keyPath))
        return;
    m_watchedPaths.append(keyPath);
    rewatch();
}

void SelectionProxy::rewatch() const
{
    // Moved out first; the old registrations left over end on return, once
    // the new ones stand (ending one may run code that asks again).
    std::vector<Watched> old = std::move(m_watched);
    m_watched.clear();
    if (!m_controller || m_watchedPaths.isEmpty())
        return;
    const ValueArray objects = m_controller->selectedObjects();
    // Where each still living object was watched; built only once the new
    // selection stops following the old one in order.
    std::unordered_map<const Object*, std::size_t> oldPlaces;
    bool placesBuilt = false;
    const auto takeOld = [&](const ObjectPtr& object, std::size_t position) -> Watched* {
        if (position < old.size() && old[position].object.lock() == object)
            return &old[position];
        if (!placesBuilt) {
            placesBuilt = true;
            for (std::size_t i = 0; i < old.size(); ++i)
                if (auto alive = old[i].object.lock())
                    oldPlaces.emplace(alive.get(), i);
        }
        const auto found = oldPlaces.find(object.get());
        if (found == oldPlaces.end() || old[found->second].object.lock() != object)
            return nullptr;
        return &old[found->second];
    };
    m_watched.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].type() != Value::Type::Object)
            continue;
        const ObjectPtr object = objects[i].toObject();
        Watched entry;
        if (Watched* kept = takeOld(object, i)) {
            entry = std::move(*kept);
            kept->object.reset();  // an object selected twice is watched twice
        } else {
            entry.object = object;
        }
        while (entry.tokens.size() < std::size_t(m_watchedPaths.size()))
            entry.tokens.push_back(watch(object.get(), m_watchedPaths[qsizetype(entry.tokens.size())]));
        m_watched.push_back(std::move(entry));
    }
}

QStringList SelectionProxy::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    // Asked the moment an observer starts watching `key` on the proxy.
    watchKeyPath(key);
    return {};
}

// ---------------------------------------------------------------------------

ObjectController::ObjectController() : m_selection(std::make_shared<SelectionProxy>(this)) {}

ObjectController::ObjectController(const Value& content) : ObjectController()
{
    m_content = content;
}

ObjectController::~ObjectController()
{
    m_selection->controllerGone();
}

void ObjectController::setContent(const Value& content)
{
    const ObjectPtr keep = weak_from_this().lock();  // the content notice ends after the selection's
    KeyValueChangeScope notice(this, QStringLiteral("content"));
    changeSelection([&] { m_content = content; });
}

ValueArray ObjectController::selectedObjects() const
{
    if (m_content.isNull())
        return {};
    return {m_content};
}

bool ObjectController::setSelectedObjects(const ValueArray& objects)
{
    if (objects.empty())
        return m_content.isNull();
    return objects.size() == 1 && objects.front().isEqual(m_content);
}

void ObjectController::setEditable(bool editable)
{
    KeyValueChangeScope notice(this, QStringLiteral("editable"));
    m_editable = editable;
}

void ObjectController::setAlwaysUsesMultipleValuesMarker(bool flag)
{
    changeSelection([&] { m_alwaysUsesMultipleValuesMarker = flag; });
}

Value ObjectController::newObject() const
{
    if (m_objectClassName.isEmpty())
        return Value();
    return Value(ClassRegistry::shared().createInstance(m_objectClassName));
}

bool ObjectController::canAdd() const
{
    return m_editable;
}

bool ObjectController::canRemove() const
{
    return m_editable && !m_content.isNull();
}

void ObjectController::add()
{
    if (!canAdd())
        return;
    const Value object = newObject();
    if (!object.isNull())
        addObject(object);
}

void ObjectController::addObject(const Value& object)
{
    setContent(object);
}

void ObjectController::remove()
{
    if (canRemove())
        removeObject(m_content);
}

void ObjectController::removeObject(const Value& object)
{
    if (object.isEqual(m_content))
        setContent(Value());
}

QStringList ObjectController::selectionKeys() const
{
    return {QStringLiteral("selectedObjects"), QStringLiteral("selection"), QStringLiteral("canRemove")};
}

} // namespace platform
