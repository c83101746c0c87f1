#pragma once
// An insertion-ordered set of model objects compared by identity (their
// serial keys, never addresses). Iteration follows insertion order, so every
// output built from a set is deterministic.

#include "platform/ObjectKey.h"
#include "platform/OrderedSet.h"

#include <functional>
#include <memory>

struct DLObjectKeyHash {
    template <class P>
    std::size_t operator()(const P& object) const
    {
        return std::hash<platform::ObjectKey>()(object ? object->objectKey() : 0);
    }
};

struct DLObjectKeyEqual {
    template <class P>
    bool operator()(const P& a, const P& b) const
    {
        return (a ? a->objectKey() : 0) == (b ? b->objectKey() : 0);
    }
};

template <class T>
class DLObjectSet : public platform::OrderedSet<std::shared_ptr<T>, DLObjectKeyHash, DLObjectKeyEqual> {
    using Base = platform::OrderedSet<std::shared_ptr<T>, DLObjectKeyHash, DLObjectKeyEqual>;

public:
    using Ptr = std::shared_ptr<T>;
    using Base::Base;
    using Base::contains;
    using Base::remove;

    // Adds the object unless it is null or already a member.
    bool insert(const Ptr& object) { return object && Base::insert(object); }
    bool contains(const T* object) const { return object && Base::contains(alias(object)); }
    bool remove(const T* object) { return object && Base::remove(alias(object)); }
    // Some member (the first inserted), or null for an empty set.
    Ptr anyObject() const { return this->isEmpty() ? Ptr() : this->first(); }
    // Keeps only the members for which the predicate holds, in their order.
    template <class Pred>
    void filter(Pred keep)
    {
        DLObjectSet kept;
        for (const Ptr& object : *this)
            if (keep(object))
                kept.insert(object);
        *this = std::move(kept);
    }

private:
    // A non-owning pointer to look an object up by identity.
    static Ptr alias(const T* object) { return Ptr(Ptr(), const_cast<T*>(object)); }
};
