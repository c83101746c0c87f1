#pragma once
// A downcast that remembers, per dynamic class, whether it succeeds. The
// generators cast every graphic they draw several times; a dynamic_cast
// climbs the class chain comparing type names each time, and fails the most
// slowly, while a document holds only a handful of classes. The answer is
// kept per thread, so generators running side by side share nothing.
//
// Only for a target reached from the source by non-virtual single
// inheritance (the model's classes): the static_cast below is then exact.

#include "foundation/ClassMemo.h"

#include <type_traits>

template <class Target, class Source>
Target* DLMemoizedDowncast(Source* object)
{
    static_assert(std::is_polymorphic_v<Source> && std::is_base_of_v<Source, Target>);
    if (!object)
        return nullptr;
    thread_local ClassMemo<bool> known;
    const bool is = known.factOf(*object, [](Source& o) { return dynamic_cast<Target*>(&o) != nullptr; });
    return is ? static_cast<Target*>(object) : nullptr;
}
