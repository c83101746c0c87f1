/*
 * Forces numbers into a legal range through one virtual call, limitValue. The factories on the
 * base class pick the concrete limit, so callers need only the base type. Equality asks for the
 * same class first and then the same fields, and hashes follow from the same data.
 */
#include "expressions/DLLimit.h"

#include "platform/KeyedArchiver.h"

#include <cmath>
#include <functional>
#include <limits>

using platform::Value;

DL_DEFINE_CLASS(DLLimit)
DL_DEFINE_CLASS(DLLimitInterval)
DL_DEFINE_CLASS(DLLimitNonZero)
DL_DEFINE_CLASS(DLLimitReal)

// ---------------------------------------------------------------- DLLimit

DLLimitPtr DLLimit::limitWithMinimalAbsoluteValue(double minAbsValue)
{
    return DLLimitNonZero::limitWithMinimalAbsoluteValue(minAbsValue);
}

DLLimitPtr DLLimit::limitWithMin(double min, double max)
{
    return DLLimitInterval::limitWithMin(min, max);
}

// Zero is legal here despite the name. Positive infinity is not: it passes the clamp, is then
// found not finite, and becomes 0.
DLLimitPtr DLLimit::positiveLimit()
{
    return DLLimitInterval::limitWithMin(0, std::numeric_limits<double>::infinity());
}

DLLimitPtr DLLimit::limitReal()
{
    return DLLimitReal::limitReal();
}

Value DLLimit::limitValue(const Value&) const
{
    return Value();
}

bool DLLimit::isEqual(const platform::Object& other) const
{
    // The same exact class is enough for limits without fields; those with fields call this first
    // and then compare them.
    return &other.classInfo() == &classInfo();
}

std::size_t DLLimit::hash() const
{
    return std::hash<QString>()(classInfo().name());
}

// ---------------------------------------------------------------- interval

std::shared_ptr<DLLimitInterval> DLLimitInterval::limitWithMin(double min, double max)
{
    return std::make_shared<DLLimitInterval>(min, max);
}

Value DLLimitInterval::limitValue(const Value& value) const
{
    const double x = value.toDouble();
    // Written so that a NaN fails the comparison and lands on the minimum.
    const double clamped = x > m_min ? x : m_min;
    const double v = m_max < clamped ? m_max : clamped;
    // With bounds 0 and 1, an input of 1.5 gives 1 and -2 gives 0. An infinite result can only
    // come from an infinite bound, so the finite bound is used instead: from negative infinity to
    // 5, negative infinity gives 5.
    if (std::isfinite(v))
        return Value(v);
    return Value(std::isfinite(m_min) ? m_min : m_max);
}

void DLLimitInterval::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeDouble(m_min, QStringLiteral("min"));
    coder.encodeDouble(m_max, QStringLiteral("max"));
}

void DLLimitInterval::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_min = coder.decodeDouble(QStringLiteral("min"));
    m_max = coder.decodeDouble(QStringLiteral("max"));
}

bool DLLimitInterval::isEqual(const platform::Object& other) const
{
    const auto* o = dynamic_cast<const DLLimitInterval*>(&other);
    return o && DLLimit::isEqual(other) && o->m_min == m_min && o->m_max == m_max;
}

std::size_t DLLimitInterval::hash() const
{
    // The shift makes the order of the bounds count, so 0 to 1 and 1 to 0 need not share a hash.
    return std::hash<double>()(m_min) ^ (std::hash<double>()(m_max) << 1);
}

// ---------------------------------------------------------------- non-zero

std::shared_ptr<DLLimitNonZero> DLLimitNonZero::limitWithMinimalAbsoluteValue(double minAbsValue)
{
    return std::make_shared<DLLimitNonZero>(minAbsValue);
}

Value DLLimitNonZero::limitValue(const Value& value) const
{
    const double x = value.toDouble();
    if (!std::isfinite(x))
        return Value(m_minAbsValue);
    // With a minimum of 0.01, an input of -0.001 gives -0.01 and 0 gives 0.01, while 0.5 is
    // returned as it came. A minimum of 0 changes no finite number.
    if (m_minAbsValue > std::fabs(x))
        return Value(std::copysign(std::fabs(m_minAbsValue), x));
    return value;
}

void DLLimitNonZero::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeDouble(m_minAbsValue, QStringLiteral("minAbsValue"));
}

void DLLimitNonZero::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_minAbsValue = coder.decodeDouble(QStringLiteral("minAbsValue"));
}

bool DLLimitNonZero::isEqual(const platform::Object& other) const
{
    const auto* o = dynamic_cast<const DLLimitNonZero*>(&other);
    return o && DLLimit::isEqual(other) && o->m_minAbsValue == m_minAbsValue;
}

std::size_t DLLimitNonZero::hash() const
{
    return std::hash<double>()(m_minAbsValue);
}

// ---------------------------------------------------------------- real

std::shared_ptr<DLLimitReal> DLLimitReal::limitReal()
{
    return std::make_shared<DLLimitReal>();
}

Value DLLimitReal::limitValue(const Value& value) const
{
    // The number is converted only for the test; a finite one goes back as the value given.
    if (!std::isfinite(value.toDouble()))
        return Value(0);
    return value;
}
