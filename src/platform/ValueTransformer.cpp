/*
 * Converts values one way or both ways through small transformer objects and finds those objects
 * by name. The base class passes values through unchanged, and its reverse step reuses the forward
 * one unless the transformer says it is one-way; the built-in transformers override the forward
 * step to negate a value or test it for null. Names are looked up first in a map that is filled
 * with the built-ins on first use, then among the registered classes.
 */
#include "platform/ValueTransformer.h"

#include <map>

namespace platform {

InternalInconsistencyException::InternalInconsistencyException(const QString& message)
    : std::logic_error(message.toStdString()), m_message(message)
{
}

QString valueKindName(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::NoSelection:
    case Value::Type::MultipleValues:
    case Value::Type::NotApplicable: return QStringLiteral("NSNull");
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Real: return QStringLiteral("NSNumber");
    case Value::Type::String: return QStringLiteral("NSString");
    case Value::Type::Data: return QStringLiteral("NSData");
    case Value::Type::Point:
    case Value::Type::Size:
    case Value::Type::Rect:
    case Value::Type::Range: return QStringLiteral("NSValue");
    case Value::Type::Array: return QStringLiteral("NSArray");
    case Value::Type::Dictionary: return QStringLiteral("NSDictionary");
    case Value::Type::Object: return value.toObject()->className();
    }
    return QStringLiteral("NSObject");
}

DL_DEFINE_CLASS_NAMED(ValueTransformer, "NSValueTransformer")
DL_DEFINE_CLASS_NAMED(NegateBooleanTransformer, "NSNegateBooleanTransformer")
DL_DEFINE_CLASS_NAMED(IsNilTransformer, "NSIsNilTransformer")
DL_DEFINE_CLASS_NAMED(IsNotNilTransformer, "NSIsNotNilTransformer")

QString ValueTransformer::transformedValueClass() const
{
    return QStringLiteral("NSObject");
}

bool ValueTransformer::allowsReverseTransformation() const
{
    return true;
}

Value ValueTransformer::transformedValue(const Value& value) const
{
    return value;
}

// transformedValue is called virtually, so a subclass that overrides only the forward step gets
// that same step as its reverse. That is right only where applying it twice gives the input back;
// other two-way transformers must override this method as well.
Value ValueTransformer::reverseTransformedValue(const Value& value) const
{
    if (!allowsReverseTransformation())
        throw InternalInconsistencyException(
            QStringLiteral("%1 does not allow reverse transformation.").arg(className()));
    return transformedValue(value);
}

namespace {
std::map<QString, ValueTransformerPtr>& transformerRegistry()
{
    static std::map<QString, ValueTransformerPtr> names = [] {
        std::map<QString, ValueTransformerPtr> m;
        m[QStringLiteral("NSNegateBoolean")] = std::make_shared<NegateBooleanTransformer>();
        m[QStringLiteral("NSIsNil")] = std::make_shared<IsNilTransformer>();
        m[QStringLiteral("NSIsNotNil")] = std::make_shared<IsNotNilTransformer>();
        return m;
    }();
    return names;
}
} // namespace

ValueTransformerPtr ValueTransformer::valueTransformerForName(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    const auto& names = transformerRegistry();
    const auto it = names.find(name);
    if (it != names.end())
        return it->second;
    // A transformer found through its class is created anew for each call and not stored, whereas
    // a registered one is shared between callers. The subclass test comes first so that a class of
    // another kind is not instantiated.
    const ClassInfo* cls = ClassRegistry::shared().classNamed(name);
    if (!cls || !cls->isSubclassOf(staticClassInfo()))
        return nullptr;
    return std::dynamic_pointer_cast<ValueTransformer>(cls->createInstance());
}

void ValueTransformer::setValueTransformer(ValueTransformerPtr transformer, const QString& name)
{
    if (transformer)
        transformerRegistry()[name] = std::move(transformer);
    else
        transformerRegistry().erase(name);
}

QStringList ValueTransformer::valueTransformerNames()
{
    QStringList out;
    for (const auto& [name, t] : transformerRegistry())
        out.append(name);
    return out;
}

QString NegateBooleanTransformer::transformedValueClass() const
{
    return QStringLiteral("NSNumber");
}

Value NegateBooleanTransformer::transformedValue(const Value& value) const
{
    return Value(!value.toBool());
}

// Negating again restores the truth of the input, not the input itself: 5 is shown as false and
// comes back as true.
Value NegateBooleanTransformer::reverseTransformedValue(const Value& value) const
{
    return Value(!value.toBool());
}

QString IsNilTransformer::transformedValueClass() const
{
    return QStringLiteral("NSNumber");
}

// The binding markers are not null, so they give false here, although valueKindName groups them
// with null.
Value IsNilTransformer::transformedValue(const Value& value) const
{
    return Value(value.isNull());
}

QString IsNotNilTransformer::transformedValueClass() const
{
    return QStringLiteral("NSNumber");
}

Value IsNotNilTransformer::transformedValue(const Value& value) const
{
    return Value(!value.isNull());
}

} // namespace platform
