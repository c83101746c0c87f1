#pragma once
// A downcast that remembers, per dynamic class, whether it succeeds. The
// generators cast every graphic they draw several times; a dynamic_cast
// climbs the class chain comparing type names each time, and fails the most
// slowly, while a document holds only a handful of classes. The answer is
// kept per thread, so generators running side by side share nothing.
//
// Only for a target reached from the source by non-virtual single
// inheritance (the model's classes): the static_cast below is then exact.

#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

template <class Target, class Source>
Target* DLMemoizedDowncast(Source* object)
{
    static_assert(std::is_polymorphic_v<Source> && std::is_base_of_v<Source, Target>);
    if (!object)
        return nullptr;
    using Known = std::vector<std::pair<const std::type_info*, bool>>;
    thread_local Known known;
    const std::type_info* type = &typeid(*object);
    for (const auto& [seen, is] : known)
        if (seen == type)
            return is ? static_cast<Target*>(object) : nullptr;
    Target* cast = dynamic_cast<Target*>(object);
    known.emplace_back(type, cast != nullptr);
    return cast;
}
