#pragma once
// The key-value properties every bindable widget shares: "enabled" and
// "hidden", read and written through the widget, answered even when the
// bound value is a marker (both are on by default).

#include "platform/ClassRegistry.h"

namespace platform::ui {

template <class C>
void defineEnabledAndHiddenProperties(ClassBuilder<C>& c)
{
    c.property(
        "enabled", [](const C& o) { return Value(o.isEnabled()); }, [](C& o, const Value& v) { o.setEnabled(v.toBool()); },
        true);
    c.property(
        "hidden", [](const C& o) { return Value(o.isHidden()); }, [](C& o, const Value& v) { o.setHidden(v.toBool()); },
        true);
}

} // namespace platform::ui
