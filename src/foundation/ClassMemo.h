#pragma once
// A fact about an object's dynamic class, worked out once per class: a
// failing dynamic_cast climbs the whole class chain comparing type names,
// and a walk over thousands of objects of a handful of classes would repeat
// it for each one. The memo is a short list, searched in the order the
// classes were first met.

#include <typeinfo>
#include <utility>
#include <vector>

template <class Fact>
class ClassMemo {
public:
    // The fact for `object`'s class; `compute(object)` gives it the first
    // time that class is met.
    template <class Object, class Compute>
    Fact factOf(Object& object, Compute&& compute)
    {
        const std::type_info* type = &typeid(object);
        for (const auto& [known, fact] : m_known)
            if (known == type)
                return fact;
        Fact fact = compute(object);
        m_known.emplace_back(type, fact);
        return fact;
    }

private:
    std::vector<std::pair<const std::type_info*, Fact>> m_known;
};
