#pragma once
// Value transformers: named one- or two-way conversions between a model value
// and what a bound control shows (bindings apply them, see Binding.h).
//
// A name resolves, in this order, to a transformer registered under it with
// setValueTransformer, or to a new instance of the registered class of that
// name when that class is a ValueTransformer (so an interface file may name
// any transformer class without it being registered by hand). Three
// transformers are always registered:
//   "NSNegateBoolean"  !value (null reads as false, so it gives true); reversible
//   "NSIsNil"          true when the value is null; one-way
//   "NSIsNotNil"       true when the value is not null; one-way
//
// Main thread only.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace platform {

// Raised for input a transformer cannot work with (the message names the
// input's kind) and for a reverse transformation a transformer does not allow.
// A command boundary catches it like a broken precondition.
class InternalInconsistencyException : public std::logic_error {
public:
    explicit InternalInconsistencyException(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The kind of a value as a class-like name ("NSNumber", "NSString", "NSNull",
// "NSArray", "NSDictionary", "NSData", "NSValue", the object's class name),
// for messages such as "Value (NSString) does not respond to -floatValue.".
QString valueKindName(const Value& value);

class ValueTransformer : public Object {
    DL_OBJECT(ValueTransformer, Object)
public:
    // Registered class name of what transformedValue produces ("NSObject").
    virtual QString transformedValueClass() const;
    // Default true; a one-way transformer answers false.
    virtual bool allowsReverseTransformation() const;
    // Default: the value unchanged.
    virtual Value transformedValue(const Value& value) const;
    // Default: transformedValue(value) when reversible, else throws
    // InternalInconsistencyException.
    virtual Value reverseTransformedValue(const Value& value) const;

    // ---- registry by name --------------------------------------------------
    // Null when the name is unknown (or names a class that is no transformer).
    static std::shared_ptr<ValueTransformer> valueTransformerForName(const QString& name);
    // Registers (or with null, removes) a shared instance under the name.
    static void setValueTransformer(std::shared_ptr<ValueTransformer> transformer, const QString& name);
    // Names registered with setValueTransformer (built-ins included), sorted.
    static QStringList valueTransformerNames();
};

using ValueTransformerPtr = std::shared_ptr<ValueTransformer>;

// The built-ins, as classes, for direct use.
class NegateBooleanTransformer : public ValueTransformer {
    DL_OBJECT(NegateBooleanTransformer, ValueTransformer)
public:
    QString transformedValueClass() const override;
    Value transformedValue(const Value& value) const override;
    Value reverseTransformedValue(const Value& value) const override;
};

class IsNilTransformer : public ValueTransformer {
    DL_OBJECT(IsNilTransformer, ValueTransformer)
public:
    QString transformedValueClass() const override;
    bool allowsReverseTransformation() const override { return false; }
    Value transformedValue(const Value& value) const override;
};

class IsNotNilTransformer : public ValueTransformer {
    DL_OBJECT(IsNotNilTransformer, ValueTransformer)
public:
    QString transformedValueClass() const override;
    bool allowsReverseTransformation() const override { return false; }
    Value transformedValue(const Value& value) const override;
};

} // namespace platform
