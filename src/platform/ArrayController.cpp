/*
 * Filters and sorts a content array into an arrangement and keeps the selection as indexes into
 * that arrangement. Every change of content, filter or sort order ends in replaceContent, which
 * rebuilds the arrangement, its parallel array of raw pointers and the selection together, so the
 * three stay in step. Changes of selection alone end in setSelectionIndexes. Both routes pass the
 * wanted indexes through fixedSelection. Additions and removals name values rather than positions,
 * because content order and arranged order may differ.
 */
#include "platform/ArrayController.h"

#include "platform/Binding.h"

#include <algorithm>
#include <unordered_map>

namespace platform {

DL_DEFINE_CLASS_NAMED(ArrayController, "NSArrayController", [](auto& c) {
    using C = ArrayController;
    c.property("contentArray", [](const C& o) { return o.content(); }, [](C& o, const Value& v) { o.setContent(v); });
    // Given a getter only, as are the can... keys below: the arrangement follows from content,
    // filter and sort order.
    c.property("arrangedObjects", [](const C& o) { return Value(o.arrangedObjects()); });
    c.property("selectionIndexes", [](const C& o) { return o.selectionIndexes().toValue(); },
               [](C& o, const Value& v) { o.setSelectionIndexes(IndexSet::fromValue(v)); });
    c.property("selectionIndex", [](const C& o) { return Value(qint64(o.selectionIndex())); },
               [](C& o, const Value& v) { o.setSelectionIndex(v.isNull() ? -1 : qsizetype(v.toInteger())); });
    c.property("canInsert", [](const C& o) { return Value(o.canInsert()); });
    c.property("canSelectNext", [](const C& o) { return Value(o.canSelectNext()); });
    c.property("canSelectPrevious", [](const C& o) { return Value(o.canSelectPrevious()); });
    c.property("selectsInsertedObjects", &C::selectsInsertedObjects, &C::setSelectsInsertedObjects);
    c.property("preservesSelection", &C::preservesSelection, &C::setPreservesSelection);
    c.property("avoidsEmptySelection", &C::avoidsEmptySelection, &C::setAvoidsEmptySelection);
    c.affecting("canInsert", {"editable"});
})

int compareValues(const Value& a, const Value& b)
{
    // Markers rank with null, so two absent values tie and an absent one comes before any real
    // value.
    const bool aNull = a.isNull() || a.isMarker();
    const bool bNull = b.isNull() || b.isMarker();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    if (a.isNumber() && b.isNumber()) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.type() == Value::Type::String && b.type() == Value::Type::String) {
        // Case decides only between strings that are otherwise equal: "apple" comes before
        // "Banana", yet "Apple" comes before "apple".
        int c = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
        if (c == 0)
            c = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
        // QString::compare promises only a sign, so the result is brought to -1, 0 or 1.
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return 0;
}

namespace {
// An element that lacks the key, or is neither object nor dictionary, gets a null key and so sorts
// first in ascending order. For a dictionary the whole path is looked up as one key.
Value sortKey(const Value& element, const QString& keyPath)
{
    try {
        if (element.type() == Value::Type::Object)
            return element.toObject()->valueForKeyPath(keyPath);
        if (element.type() == Value::Type::Dictionary)
            return element.toDictionary().value(keyPath);
    } catch (const UndefinedKeyException&) {
    }
    return Value();
}
} // namespace

ArrayController::ArrayController() = default;

ArrayController::~ArrayController() = default;

// The lock yields null when no shared pointer owns the controller; the hold then only counts the
// read.
ArrayController::ReadHold::ReadHold(const ArrayController& controller)
    : m_keep(const_cast<ArrayController&>(controller).weak_from_this().lock()), m_controller(controller)
{
    // Holds may nest. While the count is above zero, replaceContent parks the arrangement it
    // replaces instead of releasing it.
    ++m_controller.m_openReads;
}

ArrayController::ReadHold::~ReadHold()
{
    if (--m_controller.m_openReads == 0 && !m_controller.m_keptForReads.empty()) {
        // Let go of outside the controller: the objects' ends may read again.
        const std::vector<ValueArray> kept = std::move(m_controller.m_keptForReads);
        // Emptied before `kept` is destroyed at the end of this block, so a read started by a
        // dying object finds nothing left to release.
        m_controller.m_keptForReads.clear();
    }
}

QStringList ArrayController::selectionKeys() const
{
    QStringList keys{QStringLiteral("selectionIndexes"), QStringLiteral("selectionIndex"),
                     QStringLiteral("canSelectNext"), QStringLiteral("canSelectPrevious")};
    keys += ObjectController::selectionKeys();
    return keys;
}

// Works on the content passed in and changes no member, which lets removeObjects preview an
// arrangement before committing to it.
ValueArray ArrayController::arranged(const ValueArray& content) const
{
    ValueArray out;
    out.reserve(content.size());
    for (const Value& v : content)
        if (!m_filter || m_filter(v))
            out.push_back(v);
    if (!m_sortDescriptors.empty()) {
        // Keys are read once per element, not once per comparison.
        std::vector<std::pair<ValueArray, std::size_t>> keyed(out.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Remembers where the element stood in `out`, so that only keys and numbers move
            // during the sort.
            keyed[i].second = i;
            for (const SortDescriptor& d : m_sortDescriptors)
                keyed[i].first.push_back(sortKey(out[i], d.keyPath));
        }
        // Stable, so elements that tie on every descriptor keep their content order.
        std::stable_sort(keyed.begin(), keyed.end(), [this](const auto& x, const auto& y) {
            // The first descriptor that tells two elements apart decides. With name ascending and
            // age descending, ("a", 3) and ("a", 5) tie on name, and then 5 goes first.
            for (std::size_t k = 0; k < m_sortDescriptors.size(); ++k) {
                const int c = compareValues(x.first[k], y.first[k]);
                if (c != 0)
                    return m_sortDescriptors[k].ascending ? c < 0 : c > 0;
            }
            return false;
        });
        ValueArray sorted;
        sorted.reserve(out.size());
        // Each position occurs once in `keyed`, so moving the values out of `out` takes none
        // twice.
        for (const auto& k : keyed)
            sorted.push_back(std::move(out[k.second]));
        out = std::move(sorted);
    }
    return out;
}

// Gives the first arranged position equal to each object. Objects that are not arranged add
// nothing, and equal ones share one index.
IndexSet ArrayController::indexesOfObjects(const ValueArray& objects) const
{
    IndexSet out;
    if (objects.empty())
        return out;
    if (objects.size() < 4) {
        for (const Value& o : objects)
            for (std::size_t i = 0; i < m_arranged.size(); ++i)
                if (m_arranged[i].isEqual(o)) {
                    out.add(qsizetype(i));
                    break;
                }
        return out;
    }
    // From four objects on, one hash lookup each replaces a scan of the arrangement. This needs
    // the hash of Value to agree with its equality.
    std::unordered_map<Value, qsizetype> positions;
    positions.reserve(m_arranged.size());
    // emplace leaves an existing entry alone, so for [a, b, a] the value a maps to 0, as in the
    // scan above.
    for (std::size_t i = 0; i < m_arranged.size(); ++i)
        positions.emplace(m_arranged[i], qsizetype(i));
    for (const Value& o : objects) {
        const auto it = positions.find(o);
        if (it != positions.end())
            out.add(it->second);
    }
    return out;
}

// Cuts off indexes past the end, then fills an empty result if the option asks for it. With 3
// arranged objects, {1, 5} loses the range 3 to 5 and becomes {1}; {5} becomes empty and then {0}.
IndexSet ArrayController::fixedSelection(IndexSet indexes) const
{
    const qsizetype n = qsizetype(m_arranged.size());
    if (!indexes.isEmpty() && indexes.lastIndex() >= n)
        indexes.remove(IndexSet::fromRange(n, indexes.lastIndex() - n + 1));
    if (indexes.isEmpty() && m_avoidsEmptySelection && n > 0)
        indexes.add(0);
    return indexes;
}

void ArrayController::replaceContent(ValueArray content, const ValueArray* select, bool writeBack)
{
    // The notices below and the write back run after observers of the
    // selection, who may let go of the controller.
    const ObjectPtr keep = weak_from_this().lock();
    // Read while m_selection still refers to the old arrangement; after the swap the same indexes
    // could mean other objects.
    const ValueArray previous = m_preservesSelection && !select ? selectedObjects() : ValueArray();
    {
        // These scopes close at the end of the inner block, so the change notices are finished
        // before any write back starts.
        KeyValueChangeScope contentNotice(this, QStringLiteral("content"));
        KeyValueChangeScope arrayNotice(this, QStringLiteral("contentArray"));
        KeyValueChangeScope arrangedNotice(this, QStringLiteral("arrangedObjects"));
        changeSelection([&] {
            m_content = std::move(content);
            // Filter and key getters run here, while m_arranged still holds the old arrangement
            // for anything they read.
            ValueArray next = arranged(m_content);
            // Moving the array keeps its references, so objects that an open read reached by raw
            // pointer stay alive.
            if (m_openReads > 0)
                m_keptForReads.push_back(std::move(m_arranged));
            m_arranged = std::move(next);
            m_arrangedObjects.clear();
            m_arrangedObjects.reserve(m_arranged.size());
            // These pointers own nothing; the values in m_arranged keep the objects alive, so both
            // arrays must be rebuilt together.
            for (const Value& v : m_arranged)
                m_arrangedObjects.push_back(v.toObject().get());
            IndexSet wanted;
            if (select)
                wanted = indexesOfObjects(*select);
            else if (m_preservesSelection)
                wanted = indexesOfObjects(previous);
            else
                wanted = m_selection;
            // Has to follow the assignment of m_arranged, whose new size sets the limit for the
            // indexes.
            m_selection = fixedSelection(std::move(wanted));
        });
    }
    if (writeBack)
        writeContentBack();
}

void ArrayController::writeContentBack()
{
    if (infoForBinding(this, QStringLiteral("contentArray")))
        applyBindingValue(this, QStringLiteral("contentArray"), Value(m_content));
}

// Anything but an array empties the content. Nothing is written back, so a value arriving through
// the binding is not echoed to it.
void ArrayController::setContent(const Value& content)
{
    replaceContent(content.type() == Value::Type::Array ? content.toArray() : ValueArray(), nullptr, false);
}

void ArrayController::rearrangeObjects()
{
    // The parameter is taken by value, so m_content is copied before replaceContent assigns to it.
    replaceContent(m_content, nullptr, false);
}

void ArrayController::setSortDescriptors(std::vector<SortDescriptor> descriptors)
{
    m_sortDescriptors = std::move(descriptors);
    rearrangeObjects();
}

// The predicate is applied now and at later rearrangements. If state it reads changes in between,
// rearrangeObjects must be called.
void ArrayController::setFilterPredicate(std::function<bool(const Value&)> predicate)
{
    m_filter = std::move(predicate);
    rearrangeObjects();
}

bool ArrayController::setSelectionIndexes(const IndexSet& indexes)
{
    const IndexSet fixed = fixedSelection(indexes);
    // Compared after fixing: clearing a selection of {0} while empty selections are avoided yields
    // {0} again, so no notice goes out and the answer is false.
    if (fixed == m_selection)
        return false;
    changeSelection([&] { m_selection = fixed; });
    return true;
}

bool ArrayController::setSelectionIndex(qsizetype index)
{
    IndexSet s;
    s.add(index);
    return setSelectionIndexes(s);
}

bool ArrayController::addSelectionIndexes(const IndexSet& indexes)
{
    IndexSet s = m_selection;
    s.add(indexes);
    return setSelectionIndexes(s);
}

bool ArrayController::removeSelectionIndexes(const IndexSet& indexes)
{
    IndexSet s = m_selection;
    s.remove(indexes);
    return setSelectionIndexes(s);
}

// Does not check the upper bound, relying on fixedSelection having cut the indexes to the current
// arrangement.
ValueArray ArrayController::selectedObjects() const
{
    ValueArray out;
    out.reserve(std::size_t(m_selection.count()));
    for (qsizetype i : m_selection)
        out.push_back(m_arranged[std::size_t(i)]);
    return out;
}

bool ArrayController::setSelectedObjects(const ValueArray& objects)
{
    return setSelectionIndexes(indexesOfObjects(objects));
}

bool ArrayController::addSelectedObjects(const ValueArray& objects)
{
    return addSelectionIndexes(indexesOfObjects(objects));
}

bool ArrayController::removeSelectedObjects(const ValueArray& objects)
{
    return removeSelectionIndexes(indexesOfObjects(objects));
}

// Measured from the first selected index: with {1, 4} of 6 objects, selectNext selects 2 alone.
bool ArrayController::canSelectNext() const
{
    return !m_selection.isEmpty() && m_selection.firstIndex() + 1 < qsizetype(m_arranged.size());
}

bool ArrayController::canSelectPrevious() const
{
    return m_selection.firstIndex() > 0;
}

void ArrayController::selectNext()
{
    if (canSelectNext())
        setSelectionIndex(m_selection.firstIndex() + 1);
}

void ArrayController::selectPrevious()
{
    if (canSelectPrevious())
        setSelectionIndex(m_selection.firstIndex() - 1);
}

bool ArrayController::canRemove() const
{
    return isEditable() && !m_selection.isEmpty();
}

bool ArrayController::canInsert() const
{
    return canAdd();
}

void ArrayController::add()
{
    if (!canAdd())
        return;
    const Value object = newObject();
    if (!object.isNull())
        addObject(object);
}

void ArrayController::insert()
{
    if (!canInsert())
        return;
    const Value object = newObject();
    if (object.isNull())
        return;
    // With no selection this is one past the last arranged index, which the insertion below takes
    // as the end of the content.
    const qsizetype at = m_selection.isEmpty() ? qsizetype(m_arranged.size()) : m_selection.firstIndex();
    insertObjectAtArrangedObjectIndex(object, at);
}

void ArrayController::remove()
{
    if (canRemove())
        removeObjectsAtArrangedObjectIndexes(m_selection);
}

void ArrayController::addObject(const Value& object)
{
    addObjects({object});
}

void ArrayController::addObjects(const ValueArray& objects)
{
    if (objects.empty())
        return;
    ValueArray content = m_content;
    content.insert(content.end(), objects.begin(), objects.end());
    // Without selectsInsertedObjects the null pointer leaves the choice to preservesSelection.
    // Additions hidden by the filter are not found, so they cannot be selected.
    replaceContent(std::move(content), m_selectsInsertedObjects ? &objects : nullptr, true);
}

// Turns an arranged position into a content position by finding the object shown there. With
// content [c, a, b] arranged as [a, b, c], index 1 means b, so the new object goes in at content
// position 2. Any sort order still decides where it appears.
void ArrayController::insertObjectAtArrangedObjectIndex(const Value& object, qsizetype index)
{
    ValueArray content = m_content;
    std::size_t at = content.size();
    if (index >= 0 && index < qsizetype(m_arranged.size())) {
        const Value& before = m_arranged[std::size_t(index)];
        for (std::size_t i = 0; i < content.size(); ++i)
            if (content[i].isEqual(before)) {
                at = i;
                break;
            }
    }
    content.insert(content.begin() + std::ptrdiff_t(at), object);
    const ValueArray inserted{object};
    replaceContent(std::move(content), m_selectsInsertedObjects ? &inserted : nullptr, true);
}

void ArrayController::removeObject(const Value& object)
{
    removeObjects({object});
}

void ArrayController::removeObjects(const ValueArray& objects)
{
    // Taken before anything changes, since these positions belong to the old arrangement.
    IndexSet indexes = indexesOfObjects(objects);
    ValueArray content = m_content;
    bool removed = false;
    // Each given object takes out one equal entry; the loop stops there because erasing
    // invalidates the iterator.
    for (const Value& o : objects)
        for (auto it = content.begin(); it != content.end(); ++it)
            if (it->isEqual(o)) {
                content.erase(it);
                removed = true;
                break;
            }
    if (!removed)
        return;
    // What stays selected: the selected objects not removed; with nothing
    // left and empty selections avoided, the object now at the first
    // removed position.
    ValueArray keep;
    for (qsizetype i : m_selection)
        if (!indexes.contains(i))
            keep.push_back(m_arranged[std::size_t(i)]);
    if (keep.empty() && !m_selection.isEmpty() && m_avoidsEmptySelection && !indexes.isEmpty()) {
        // Previews the coming arrangement. Removing the selected index 2 from [a, b, c] leaves [a,
        // b], and min(2, 1) picks b.
        const ValueArray next = arranged(content);
        if (!next.empty())
            keep.push_back(next[std::size_t(std::min(indexes.firstIndex(), qsizetype(next.size()) - 1))]);
    }
    replaceContent(std::move(content), &keep, true);
}

void ArrayController::removeObjectAtArrangedObjectIndex(qsizetype index)
{
    IndexSet s;
    s.add(index);
    removeObjectsAtArrangedObjectIndexes(s);
}

void ArrayController::removeObjectsAtArrangedObjectIndexes(const IndexSet& indexes)
{
    // Collects the objects first, so `indexes` may be m_selection itself, which changes during the
    // removal. Positions past the end are skipped.
    ValueArray objects;
    for (qsizetype i : indexes)
        if (i < qsizetype(m_arranged.size()))
            objects.push_back(m_arranged[std::size_t(i)]);
    removeObjects(objects);
}

} // namespace platform
