#pragma once
// Values into trees: DGConvertToTree for the platform's values, engine-side
// objects (DGConvertible) and model objects.
//
// The model stands below the engine, so a platform::Object is converted by a
// function looked up by its class (ClassInfo, nearest registered class up the
// superclass chain) in a table that src/rulegraft/conversion/ fills once;
// an object without one converts to none, which DGConvertToTree turns into
// the null leaf.

#include "rulegraft/core/DGContainers.h"

#include "platform/AffineTransform.h"
#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/OrderedSet.h"
#include "platform/Value.h"

#include <QDateTime>
#include <QUuid>

#include <concepts>
#include <functional>
#include <type_traits>

namespace platform {
class ClassInfo;
} // namespace platform

// An engine-side object that can become a tree (a generator's inputs, say).
class DGConvertible {
public:
    virtual ~DGConvertible() = default;
    // The tree, or none (which converts to the null leaf).
    virtual DGTreeRef convertToTree() const = 0;
};

// Edge insets in the platform's field order.
struct DGEdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};

// The converter of model objects of a class and its subclasses (unless a
// subclass has its own). Registered once, at start-up, before any
// generation; a second registration for a class replaces the first.
using DGObjectConverter = std::function<DGTreeRef(const platform::Object& object)>;
void DGRegisterObjectConverter(const platform::ClassInfo& objectClass, DGObjectConverter converter);
// The converter for the object's class or its nearest superclass, or null.
const DGObjectConverter* DGObjectConverterForClass(const platform::ClassInfo& objectClass);

// ---- DGConvertToTree overloads (none always becomes the null leaf) ----------------

DGTreeRef DGConvertToTree(std::nullptr_t);
// A number whose type is the platform's boolean type (bool, signed char)
// is the shared true or false leaf; every other number goes on the grid
// (createWithReal).
template <class T>
    requires std::is_arithmetic_v<T>
DGTreeRef DGConvertToTree(T value)
{
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, signed char>)
        return DGBooleanWithBool(value != 0);
    else
        return DGNumberWithReal(double(value));
}
DGTreeRef DGConvertToTree(const QString& text);
DGTreeRef DGConvertToTree(QStringView text);
DGTreeRef DGConvertToTree(const char16_t* text);
DGTreeRef DGConvertToTree(const char* utf8);
// Kept, not copied.
DGTreeRef DGConvertToTree(const QByteArray& bytes);
DGTreeRef DGConvertToTree(platform::Point point);
DGTreeRef DGConvertToTree(platform::Size size);
DGTreeRef DGConvertToTree(platform::Rect rect);
DGTreeRef DGConvertToTree(DGEdgeInsets insets);
// Geometry without a tree form: an empty UnsupportedValue node.
DGTreeRef DGConvertToTree(platform::Range range);
DGTreeRef DGConvertToTree(const platform::AffineTransform& transform);
// UUID {string: the canonical upper-case text}.
DGTreeRef DGConvertToTree(const QUuid& uuid);
// Date {UNIX: seconds since 1970}; an invalid date is none.
DGTreeRef DGConvertToTree(const QDateTime& date);
// A class marker.
DGTreeRef DGConvertToTree(const DGTreeClass* treeClass);
// A sequence of the elements in order.
DGTreeRef DGConvertToTree(const platform::ValueArray& array);
// A Dictionary node of the entries in the dictionary's key order.
DGTreeRef DGConvertToTree(const platform::ValueDictionary& dictionary);
// Null and the binding markers: the null leaf; the rest as the overloads
// above (an Integer or Real on the grid, a Bool the shared boolean).
DGTreeRef DGConvertToTree(const platform::Value& value);
// The registered converter of its class, else the null leaf.
DGTreeRef DGConvertToTree(const platform::Object* object);
template <class T>
    requires std::is_base_of_v<platform::Object, T>
DGTreeRef DGConvertToTree(const std::shared_ptr<T>& object)
{
    return DGConvertToTree(static_cast<const platform::Object*>(object.get()));
}
DGTreeRef DGConvertToTree(const DGConvertible* object);
// A Set {objects: (the elements in the set's order)}.
template <class T, class H, class E>
DGTreeRef DGConvertToTree(const platform::OrderedSet<T, H, E>& set)
{
    static const DGKey objects("objects");
    const DGTreeRef elements =
        DGSequence::createWithCount(std::size_t(set.size()), [&](std::size_t i) -> DGTreeRef {
            return DGConvertToTree(set.at(i));
        });
    return DGNode::createWithChildren(DGNode_classForType(u"Set"), {{objects, elements}});
}
