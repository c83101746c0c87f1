#pragma once
// Small pure operations on arrays, sets and dictionaries.
//
// Arrays are std::vector<T> (platform::ValueArray included); sets are
// platform::OrderedSet<T>, so every result is deterministic. Membership uses
// the set's hash and equality (identity for shared pointers, Value::isEqual
// for values); array removal uses operator==. Every array result keeps the
// receiver's order, every set result the receiver's insertion order.
// "Nil" is a null shared pointer or a null Value.
//
// map/filter/any take any callable std::invoke accepts, so a member function
// pointer works too: map(graphics, &DLGraphic::name).

#include "platform/Assert.h"
#include "platform/OrderedSet.h"
#include "platform/Value.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace foundation {

// ---- nil ---------------------------------------------------------------------

template <class T>
bool isNil(const std::shared_ptr<T>& p)
{
    return !p;
}
inline bool isNil(const platform::Value& v) { return v.isNull(); }

// ---- sets --------------------------------------------------------------------

template <class T, class H, class E>
using Set = platform::OrderedSet<T, H, E>;

// A copy of the set with the object (it keeps its place when already there).
template <class T, class H, class E>
Set<T, H, E> setByAddingObjectIfNotAlreadyThere(const Set<T, H, E>& set, const T& object)
{
    Set<T, H, E> out = set;
    out.insert(object);
    return out;
}

template <class T, class H, class E>
Set<T, H, E> setByRemovingObjectsFromSet(const Set<T, H, E>& set, const Set<T, H, E>& other)
{
    Set<T, H, E> out = set;
    out.subtract(other);
    return out;
}

template <class T, class H, class E>
Set<T, H, E> setByRemovingObject(const Set<T, H, E>& set, const T& object)
{
    Set<T, H, E> out = set;
    out.remove(object);
    return out;
}

template <class T, class H, class E>
Set<T, H, E> setByAddingNonNilObject(const Set<T, H, E>& set, const T& object)
{
    return isNil(object) ? set : setByAddingObjectIfNotAlreadyThere(set, object);
}

template <class T, class H, class E>
Set<T, H, E> setByIntersectionWithSet(const Set<T, H, E>& set, const Set<T, H, E>& other)
{
    Set<T, H, E> out = set;
    out.intersect(other);
    return out;
}

template <class T, class H, class E>
Set<T, H, E> setByIntersectionWithArray(const Set<T, H, E>& set, const std::vector<T>& array)
{
    return setByIntersectionWithSet(set, Set<T, H, E>(array.begin(), array.end()));
}

// Removes the object when present, adds it when absent; nil changes nothing.
template <class T, class H, class E>
Set<T, H, E> setBySymmetricDifferenceWithObject(const Set<T, H, E>& set, const T& object)
{
    if (isNil(object))
        return set;
    return set.contains(object) ? setByRemovingObject(set, object) : setByAddingObjectIfNotAlreadyThere(set, object);
}

// In place: each member of other is removed when present, added when absent.
template <class T, class H, class E>
void symmetricDifferenceWithSet(Set<T, H, E>& set, const Set<T, H, E>& other)
{
    for (const T& e : other) {
        if (!set.remove(e))
            set.insert(e);
    }
}

// ---- arrays ------------------------------------------------------------------

template <class T>
std::vector<T> arrayByRemovingObject(const std::vector<T>& array, const T& object)
{
    std::vector<T> out;
    for (const T& e : array) {
        if (!(e == object))
            out.push_back(e);
    }
    return out;
}

template <class T, class H, class E>
std::vector<T> arrayByRemovingObjectsFromSet(const std::vector<T>& array, const Set<T, H, E>& set)
{
    std::vector<T> out;
    for (const T& e : array) {
        if (!set.contains(e))
            out.push_back(e);
    }
    return out;
}

// The elements that the set contains; duplicates in the array stay.
template <class T, class H, class E>
std::vector<T> arrayWithObjectsInSet(const std::vector<T>& array, const Set<T, H, E>& set)
{
    std::vector<T> out;
    for (const T& e : array) {
        if (set.contains(e))
            out.push_back(e);
    }
    return out;
}

// The elements that are instances of U (or a subclass), as U.
template <class U, class T>
std::vector<std::shared_ptr<U>> arrayWithObjectsOfClass(const std::vector<std::shared_ptr<T>>& array)
{
    std::vector<std::shared_ptr<U>> out;
    for (const auto& e : array) {
        if (auto u = std::dynamic_pointer_cast<U>(e))
            out.push_back(std::move(u));
    }
    return out;
}
template <class U>
std::vector<std::shared_ptr<U>> arrayWithObjectsOfClass(const platform::ValueArray& array)
{
    std::vector<std::shared_ptr<U>> out;
    for (const platform::Value& e : array) {
        if (auto u = e.objectAs<U>())
            out.push_back(std::move(u));
    }
    return out;
}

// Precondition: not empty.
template <class T>
std::vector<T> arrayWithoutFirstObject(const std::vector<T>& array)
{
    DL_PRECONDITION(!array.empty());
    return std::vector<T>(array.begin() + 1, array.end());
}

template <class T>
std::vector<T> reversedArray(const std::vector<T>& array)
{
    return std::vector<T>(array.rbegin(), array.rend());
}

template <class T, class F>
auto map(const std::vector<T>& array, F&& f)
{
    using R = std::decay_t<std::invoke_result_t<F&, const T&>>;
    std::vector<R> out;
    out.reserve(array.size());
    for (const T& e : array)
        out.push_back(std::invoke(f, e));
    return out;
}

template <class T, class F>
std::vector<T> filter(const std::vector<T>& array, F&& predicate)
{
    std::vector<T> out;
    for (const T& e : array) {
        if (std::invoke(predicate, e))
            out.push_back(e);
    }
    return out;
}

// Stops at the first hit; false for an empty array.
template <class T, class F>
bool any(const std::vector<T>& array, F&& predicate)
{
    for (const T& e : array) {
        if (std::invoke(predicate, e))
            return true;
    }
    return false;
}

// Precondition: at least two elements.
template <class T>
const T& secondObject(const std::vector<T>& array)
{
    DL_PRECONDITION(array.size() >= 2);
    return array[1];
}

// Precondition: at least two elements.
template <class T>
const T& secondLastObject(const std::vector<T>& array)
{
    DL_PRECONDITION(array.size() >= 2);
    return array[array.size() - 2];
}

// The element, or a default (nil) T.
template <class T>
T firstObjectOrNil(const std::vector<T>& array)
{
    return array.empty() ? T() : array.front();
}

template <class T>
T objectOrNilAtIndex(const std::vector<T>& array, qint64 index)
{
    return index < 0 || index >= qint64(array.size()) ? T() : array[size_t(index)];
}

template <class T>
T oneObjectOrNil(const std::vector<T>& array)
{
    return array.size() == 1 ? array.front() : T();
}

// First the elements for which the predicate holds, then the others; each
// group in the array's order.
template <class T, class F>
std::vector<T> arrayWithObjectsMovedToBeginning(const std::vector<T>& array, F&& predicate)
{
    std::vector<T> out = array;
    std::stable_partition(out.begin(), out.end(), [&](const T& e) { return bool(std::invoke(predicate, e)); });
    return out;
}

// ---- casting -----------------------------------------------------------------

// The object as a T when it is one (or a subclass); null otherwise.
template <class T, class U>
std::shared_ptr<T> cast(const std::shared_ptr<U>& object)
{
    return std::dynamic_pointer_cast<T>(object);
}
template <class T>
std::shared_ptr<T> cast(const platform::Value& value)
{
    return value.objectAs<T>();
}

[[noreturn]] void typeMismatch(const platform::Object& object);

// Null for null; the object as a T when it is one; otherwise a broken
// precondition "Type mismatch: <class name>". (Named assertCast because
// `assert` is the C library's macro.)
template <class T, class U>
std::shared_ptr<T> assertCast(const std::shared_ptr<U>& object)
{
    if (!object)
        return nullptr;
    auto t = std::dynamic_pointer_cast<T>(object);
    if (!t)
        typeMismatch(*object);
    return t;
}

// ---- dictionaries --------------------------------------------------------------

// The receiver's entries, then the argument's; the argument wins for shared keys.
platform::ValueDictionary dictionaryByAddingEntriesFromDictionary(const platform::ValueDictionary& dictionary,
                                                                  const platform::ValueDictionary& other);

} // namespace foundation
