#pragma once
// Bindings: keep a property of a target object (a control's "value",
// "enabled", "hidden", a controller's "contentArray"...) in step with a key
// path of an observed object.
//
//     platform::bind(field, u"value"_s, section, u"items.selection.cornerRadius"_s, options);
//
// Model to target: the binding observes the whole key path (an intermediate
// object that is replaced is observed anew) and hands every new value to the
// target: through BindingTarget::takeValueForBinding when the target
// implements it and takes it, else by key-value coding with the binding name
// as the key. The value shown is, in this order:
//   - a marker (no selection, multiple values, not applicable) -> its
//     placeholder when the options give one, else null (untransformed);
//   - otherwise the value passed through the value transformer, and when
//     that is null the null placeholder (when given).
//
// Target to model: a target that the user edited calls applyBindingValue;
// it reverse-transforms the value and sets it at the key path (through a
// selection proxy on every selected object). Markers are never written, nor
// the placeholder that the binding is showing, nor anything while the binding
// itself is handing a value to the target.
//
// A key that does not apply (an undefined key of the observed object or the
// not-applicable marker of a selection) shows the not-applicable placeholder;
// with raisesForNotApplicableKeys, bind() throws UndefinedKeyException
// instead, and a later update logs a soft assertion (a notification cannot
// throw into the model's setter).
//
// Lifetime: bindings hold the target and the observed object weakly. A target
// or observed object owned through shared_ptr may simply go away. Any other
// target must unbind before it is destroyed: BindingTarget's destructor does
// that for its subclasses. An observed object that is not shared-owned must
// outlive its bindings.
//
// Main thread only.

#include "platform/Object.h"
#include "platform/Value.h"
#include "platform/ValueTransformer.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

struct BindingOptions {
    // Throw (at bind time) when the key does not apply to the observed objects.
    bool raisesForNotApplicableKeys = false;
    // Null: no placeholder (the marker arrives as null).
    Value noSelectionPlaceholder;
    Value multipleValuesPlaceholder;
    Value notApplicablePlaceholder;
    Value nullPlaceholder;
    // By name (ValueTransformer::valueTransformerForName) unless an instance is given.
    QString valueTransformerName;
    ValueTransformerPtr valueTransformer;
    // Free for the target's own use (a control that writes while typing, for example).
    bool continuouslyUpdatesValue = false;
};

struct BindingInfo {
    Object* observedObject = nullptr;  // null once a shared-owned observed object is gone
    QString observedKeyPath;
    BindingOptions options;
    ValueTransformerPtr valueTransformer;  // the resolved transformer, or null
};

// What the target is told along with a value.
struct BindingValueInfo {
    Value::Type marker = Value::Type::Null;  // the marker behind the value, Null when none
    bool isPlaceholder = false;              // the value is a placeholder from the options
    bool isMarker() const { return marker != Value::Type::Null; }
};

// Optional interface of binding targets (controls) that want to show markers
// differently (a greyed placeholder text, a mixed state) or need more than
// key-value coding.
class BindingTarget {
public:
    BindingTarget() = default;
    virtual ~BindingTarget();  // unbinds every binding of this target
    BindingTarget(const BindingTarget&) = delete;
    BindingTarget& operator=(const BindingTarget&) = delete;

    // Return true when taken; false leaves it to setValueForKey(value, binding).
    virtual bool takeValueForBinding(const QString& binding, const Value& value, const BindingValueInfo& info);

private:
    friend struct BindingAccess;
    ObjectKey m_boundAs = 0;  // serial number of the object bound, 0 when none
};

// Binds `binding` of `target` to `keyPath` of `observed`, replacing an
// earlier binding of that name, and hands the current value to the target at
// once. Throws InternalInconsistencyException for an unknown transformer
// name, UndefinedKeyException when the target cannot take the binding's key
// (or, with raisesForNotApplicableKeys, when the key does not apply); nothing
// stays bound then.
//
// bind is a function object rather than a function: every Object derives from
// std::enable_shared_from_this, so argument-dependent lookup would let an
// unqualified call bind(control, ...) pick std::bind, which does nothing.
struct BindFunction {
    void operator()(Object* target, const QString& binding, Object* observed, const QString& keyPath,
                    const BindingOptions& options = {}) const;
};
inline constexpr BindFunction bind{};
void unbind(Object* target, const QString& binding);
void unbindAll(Object* target);
std::optional<BindingInfo> infoForBinding(const Object* target, const QString& binding);
// Names bound on the target, in binding order.
QStringList bindingNames(const Object* target);

// Writes a value the user gave the target back to the model. Returns true
// when written; false when unbound, for markers, for the placeholder shown,
// during the binding's own update, when the transformer is one-way, or when
// the model refused (logged as a soft assertion).
bool applyBindingValue(Object* target, const QString& binding, const Value& value);

// Asks the model again and hands the value to the target.
void refreshBinding(Object* target, const QString& binding);

// ---- key paths through selections -------------------------------------------
// Like Object::valueForKeyPath, but a selection proxy met on the way answers
// the rest of the path over its selected objects as a whole, and a marker met
// on the way is the result.
Value valueForBindingKeyPath(const Object* object, const QString& keyPath);
// Like Object::setValueForKeyPath, but through a selection proxy the rest of
// the path is set on every selected object. Returns false when the path runs
// into null or a marker before its last key.
bool setValueForBindingKeyPath(Object* object, const QString& keyPath, const Value& value);

} // namespace platform
