/*
 * Gives typed access to the value behind a bound attribute and implements the constant kind of
 * provider. Typed getters and setters meet in read and write, which ask the virtual readableValue
 * and acceptsValueOfType whether this kind handles the type, and log a refusal. An accepted write
 * to a constant runs through setValue, which first registers the inverse with the delegate's undo
 * manager and then lets storeValue announce, limit and store. Decoding takes the same path without
 * a delegate, so the limit has to be restored before the value.
 */
#include "model/providers/DLValueProvider.h"

#include "expressions/KXContextProtocol.h"
#include "expressions/KXParser.h"
#include "expressions/KXScanner.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLNullItem.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "platform/UndoManager.h"

#include <algorithm>

using platform::Value;

DL_DEFINE_CLASS(DLValueProvider)
DL_DEFINE_CLASS(DLValueProviderConstant)
DL_DEFINE_CLASS(DLValueProviderExpression, [](auto& c) {
    // Observable: setExpression announces it.
    c.property("expression", &DLValueProviderExpression::expression);
})

namespace {

const QStringList& valueClasses()
{
    // The classes named to the unarchiver when a constant's value is decoded. The list is built
    // once, on the first call.
    static const QStringList classes{QStringLiteral("NSNumber"), QStringLiteral("NSString"), QStringLiteral("NSValue"),
                                     QStringLiteral("NSObject")};
    return classes;
}

// The types a constant can give or take through typed access. Colours, gradients, shadows and
// images fall to the default, so colorValue() on a constant answers the null item even if its type
// is set to colour; value() still returns whatever is stored.
bool isConstantType(int type)
{
    switch (type) {
    case KXTypeNumber:
    case KXTypeString:
    case KXTypeBoolean:
    case KXTypePoint:
    case KXTypeRect:
    case KXTypeSize: return true;
    default: return false;
    }
}

} // namespace

// ================================================================ base

DLValueProvider::~DLValueProvider() = default;

// The delegate is not archived; whoever restores or copies a provider has to set it again.
void DLValueProvider::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeObject(m_limit, QStringLiteral("limit"));
    coder.encodeBool(m_isBeingLimited, QStringLiteral("isBeingLimited"));
}

void DLValueProvider::initWithCoder(platform::KeyedUnarchiver& coder)
{
    // Assigned directly, not through setLimit, because that would call the virtual update() while
    // a subclass has yet to decode its own fields.
    m_limit = coder.decodeObjectOfClass<DLLimit>(QStringLiteral("limit"));
    m_isBeingLimited = coder.decodeBool(QStringLiteral("isBeingLimited"));
}

std::shared_ptr<DLValueProvider> DLValueProvider::copyWithDelegate(DLValueProviderDelegate* delegate) const
{
    QString error;
    // shared_from_this needs a provider already held by a shared_ptr. The copy carries what
    // encodeWithCoder writes, limit included, and shares no undo registrations with the original.
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(
        std::const_pointer_cast<Object>(shared_from_this()), &error);
    auto copy = std::dynamic_pointer_cast<DLValueProvider>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("DLValueProvider"), data, &error));
    if (!copy) {
        platform::softAssertionFailed(QStringLiteral("Cannot copy value provider: %1").arg(error));
        return nullptr;
    }
    // Set after decoding, so restoring the copy's value neither announces to this delegate nor
    // adds an undo step.
    copy->setDelegate(delegate);
    return copy;
}

platform::UndoManager* DLValueProvider::undoManager() const
{
    return m_delegate ? m_delegate->undoManager() : nullptr;
}

int DLValueProvider::type() const
{
    platform::logLine(QStringLiteral("Cannot get type of this value provider"));
    return 0;
}

Value DLValueProvider::value() const
{
    platform::logLine(QStringLiteral("Cannot get value from this value provider"));
    return Value();
}

// The base refuses reads here and writes in acceptsValueOfType; a kind that overrides neither logs
// a line on each typed access and stores nothing.
const Value* DLValueProvider::readableValue(int) const
{
    return nullptr;
}

bool DLValueProvider::acceptsValueOfType(int) const
{
    return false;
}

// T is deduced from the neutral value, so that argument fixes the getter's return type. For a
// string constant, doubleValue() finds no readable number, logs the refusal and answers 0.0; the
// text is not converted.
template <class T, class Read>
T DLValueProvider::read(int type, const char* what, T neutral, Read read) const
{
    if (const Value* v = readableValue(type))
        return read(*v);
    platform::logLine(QStringLiteral("Cannot get %1 from this value provider").arg(QLatin1String(what)));
    return neutral;
}

void DLValueProvider::write(int type, const char* what, const Value& value)
{
    // storeGivenValue is virtual, so an accepted value reaches the kind's own setter with its undo
    // and limit steps, instead of being written to a field here.
    if (acceptsValueOfType(type))
        storeGivenValue(value);
    else
        platform::logLine(QStringLiteral("Cannot set %1 of this value provider").arg(QLatin1String(what)));
}

double DLValueProvider::doubleValue() const
{
    return read(KXTypeNumber, "doubleValue", 0.0, [](const Value& v) { return v.toDouble(); });
}

bool DLValueProvider::boolValue() const
{
    return read(KXTypeBoolean, "boolValue", false, [](const Value& v) { return v.toBool(); });
}

QString DLValueProvider::stringValue() const
{
    // A refused read answers this text, so a caller cannot detect it by testing for an empty
    // string.
    return read(KXTypeString, "stringValue", QStringLiteral("Not a String"), [](const Value& v) { return v.toString(); });
}

platform::Point DLValueProvider::pointValue() const
{
    return read(KXTypePoint, "pointValue", platform::Point{}, [](const Value& v) { return v.toPoint(); });
}

platform::Size DLValueProvider::sizeValue() const
{
    return read(KXTypeSize, "sizeValue", platform::Size{}, [](const Value& v) { return v.toSize(); });
}

platform::Rect DLValueProvider::rectValue() const
{
    // No value reads as the zero rectangle.
    return read(KXTypeRect, "rectValue", platform::Rect{}, [](const Value& v) { return v.toRect(); });
}

platform::ObjectPtr DLValueProvider::itemValue(int type, const char* what) const
{
    // The null item is wrapped as an ObjectPtr so that T matches what the lambda returns.
    return read(type, what, platform::ObjectPtr(DLNullItem::nullItem()), [](const Value& v) { return v.toObject(); });
}

platform::ObjectPtr DLValueProvider::colorValue() const
{
    return itemValue(KXTypeColor, "colorValue");
}

platform::ObjectPtr DLValueProvider::gradientValue() const
{
    return itemValue(KXTypeGradient, "gradientValue");
}

platform::ObjectPtr DLValueProvider::shadowValue() const
{
    return itemValue(KXTypeShadow, "shadowValue");
}

platform::ObjectPtr DLValueProvider::imageValue() const
{
    return itemValue(KXTypeImage, "imageValue");
}

void DLValueProvider::setDoubleValue(double value)
{
    write(KXTypeNumber, "doubleValue", Value(value));
}

void DLValueProvider::setBoolValue(bool value)
{
    write(KXTypeBoolean, "boolValue", Value(value));
}

void DLValueProvider::setStringValue(const QString& value)
{
    write(KXTypeString, "stringValue", Value(value));
}

void DLValueProvider::setPointValue(platform::Point value)
{
    write(KXTypePoint, "pointValue", Value(value));
}

void DLValueProvider::setSizeValue(platform::Size value)
{
    write(KXTypeSize, "sizeValue", Value(value));
}

void DLValueProvider::setRectValue(platform::Rect value)
{
    write(KXTypeRect, "rectValue", Value(value));
}

void DLValueProvider::setLimit(DLLimitPtr limit)
{
    // The limit must be in place before update(), which may store a new value through it. A
    // constant's update() does nothing: with 25 stored, a new maximum of 10 leaves 25 and the flag
    // as they are until the next setValue. The limit change itself registers no undo.
    m_limit = std::move(limit);
    update();
}

bool DLValueProvider::isEquivalentTo(const DLValueProvider& other) const
{
    // Compares the exact class, so a subclass instance is not equivalent to a base one. Overrides
    // rely on this before they downcast.
    return &other.classInfo() == &classInfo();
}

void DLValueProvider::registerUndo(const QString& actionName, std::function<void(DLValueProvider&)> inverse)
{
    platform::UndoManager* um = undoManager();
    const auto me = weak_from_this().lock();
    // Without a delegate, an undo manager or an owning shared_ptr the change goes ahead but cannot
    // be undone; decoding relies on this.
    if (!um || !me)
        return;
    // The inverse calls an ordinary setter, which registers the opposite change in its turn; redo
    // depends on that.
    um->registerUndo(*this, [me = std::static_pointer_cast<DLValueProvider>(me), inverse = std::move(inverse)] {
        inverse(*me);
    });
    um->setActionName(actionName);
}

void DLValueProvider::storeValue(Value* slot, const Value& value)
{
    // Announced before the slot changes, so the delegate can still read the old value. The
    // matching call below comes after both value and flag are set, so it sees them in agreement.
    if (m_delegate)
        m_delegate->willChangeValueOfProvider(*this);
    // With a maximum of 10, 12 is stored as 10 and flagged, while 7 is stored unflagged. A null
    // value is flagged even when there is no limit.
    Value stored = m_limit ? m_limit->limitValue(value) : value;
    // An absent value counts as changed by the limit.
    m_isBeingLimited = stored.isNull() || !stored.isEqual(value);
    *slot = std::move(stored);
    if (m_delegate)
        m_delegate->didChangeValueOfProvider(*this);
}

// ================================================================ constant

std::shared_ptr<DLValueProviderConstant> DLValueProviderConstant::providerWithType(int type, const Value& value,
                                                                                 DLValueProviderDelegate* delegate)
{
    auto provider = std::make_shared<DLValueProviderConstant>();
    provider->setDelegate(delegate);
    // The type precedes the value because the delegate may read the provider while setValue
    // announces, and typed reads compare against m_type. Undoing this first value puts back the
    // default one.
    provider->setType(type);
    provider->setValue(value);
    return provider;
}

std::shared_ptr<DLValueProviderConstant> DLValueProviderConstant::providerWithNumber(double number,
                                                                                   DLValueProviderDelegate* delegate)
{
    return providerWithType(KXTypeNumber, Value(number), delegate);
}

std::shared_ptr<DLValueProviderConstant> DLValueProviderConstant::providerWithString(const QString& string,
                                                                                   DLValueProviderDelegate* delegate)
{
    return providerWithType(KXTypeString, Value(string), delegate);
}

std::shared_ptr<DLValueProviderConstant> DLValueProviderConstant::providerWithBool(bool value,
                                                                                 DLValueProviderDelegate* delegate)
{
    return providerWithType(KXTypeBoolean, Value(value), delegate);
}

std::shared_ptr<DLValueProviderConstant> DLValueProviderConstant::providerWithPoint(platform::Point point,
                                                                                  DLValueProviderDelegate* delegate)
{
    return providerWithType(KXTypePoint, Value(point), delegate);
}

std::shared_ptr<DLValueProviderConstant> DLValueProviderConstant::providerWithRect(platform::Rect rect,
                                                                                 DLValueProviderDelegate* delegate)
{
    return providerWithType(KXTypeRect, Value(rect), delegate);
}

std::shared_ptr<DLValueProviderConstant> DLValueProviderConstant::providerWithSize(platform::Size size,
                                                                                 DLValueProviderDelegate* delegate)
{
    return providerWithType(KXTypeSize, Value(size), delegate);
}

void DLValueProviderConstant::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLValueProvider::encodeWithCoder(coder);
    coder.encodeInteger(m_type, QStringLiteral("type"));
    coder.encodeObject(m_value, QStringLiteral("value"));
}

void DLValueProviderConstant::initWithCoder(platform::KeyedUnarchiver& coder)
{
    // The base goes first, as setValue below applies the limit decoded here and replaces the
    // decoded flag.
    DLValueProvider::initWithCoder(coder);
    m_type = coder.decodeInt32(QStringLiteral("type"));
    // Through setValue so the limit applies and the flag is worked out again
    // (no delegate yet: nothing is announced or registered).
    setValue(coder.decodeObjectOfClasses(valueClasses(), QStringLiteral("value")));
}

void DLValueProviderConstant::setValue(const Value& value)
{
    // The old value is captured before storeValue overwrites it. Going from 3 to 8 registers
    // setValue(3), and running that registers setValue(8). The old value passes through the limit
    // in force at that time, so a limit tightened since then also applies to the undo.
    registerUndo(QStringLiteral("Change Value"),
                 [old = m_value](DLValueProvider& p) { static_cast<DLValueProviderConstant&>(p).setValue(old); });
    storeValue(&m_value, value);
}

const Value* DLValueProviderConstant::readableValue(int type) const
{
    // The pointer leads into this provider, so its content changes with the next store. A matching
    // type is enough: a null value still counts as readable.
    return type == m_type && isConstantType(type) ? &m_value : nullptr;
}

bool DLValueProviderConstant::acceptsValueOfType(int type) const
{
    // Types must match exactly: setBoolValue on a number constant is refused and logged, not
    // converted.
    return type == m_type && isConstantType(type);
}

bool DLValueProviderConstant::isEquivalentTo(const DLValueProvider& other) const
{
    // The class check makes the downcast below valid. Limits are not compared, so two constants of
    // 5 with different limits are equivalent.
    if (!DLValueProvider::isEquivalentTo(other))
        return false;
    const auto& o = static_cast<const DLValueProviderConstant&>(other);
    // An absent value equals nothing, not even another absent value.
    return m_type == o.m_type && !m_value.isNull() && m_value.isEqual(o.m_value);
}
