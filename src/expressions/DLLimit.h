#pragma once
// Limits keep a numeric attribute inside its legal range whatever a bound
// variable or expression yields: an opacity between 0 and 1, a width of at
// least 1, a scale that never reaches 0, a position that is a finite number.
// A value provider passes every value it stores through its limit. A limit
// never changes after it is made and is archived with its provider.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <memory>

class DLLimit;
using DLLimitPtr = std::shared_ptr<DLLimit>;

// The plain limit has no fields and limits nothing (it answers null); an
// archive naming it reads back as one.
class DLLimit : public platform::Object {
    DL_OBJECT(DLLimit, platform::Object)
public:
    DLLimit() = default;

    static DLLimitPtr limitWithMinimalAbsoluteValue(double minAbsValue);
    static DLLimitPtr limitWithMin(double min, double max);
    // The interval from 0 to positive infinity.
    static DLLimitPtr positiveLimit();
    static DLLimitPtr limitReal();

    // Takes a number and answers the legal number: the given value itself
    // when it is already legal (non-zero and real limits), else a new number.
    virtual platform::Value limitValue(const platform::Value& value) const;

    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;
};

// Clamps into [min, max]; a result that is not finite becomes `min` when that
// is finite, else `max`. Always answers a new number.
class DLLimitInterval : public DLLimit {
    DL_OBJECT(DLLimitInterval, DLLimit)
public:
    DLLimitInterval() = default;
    DLLimitInterval(double min, double max) : m_min(min), m_max(max) {}
    static std::shared_ptr<DLLimitInterval> limitWithMin(double min, double max);

    double min() const { return m_min; }
    double max() const { return m_max; }

    platform::Value limitValue(const platform::Value& value) const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;

private:
    double m_min = 0;
    double m_max = 0;
};

// Keeps the magnitude at least `minAbsValue`, keeping the sign (a negative
// zero counts as negative); NaN and infinities become `minAbsValue`.
class DLLimitNonZero : public DLLimit {
    DL_OBJECT(DLLimitNonZero, DLLimit)
public:
    DLLimitNonZero() = default;
    explicit DLLimitNonZero(double minAbsValue) : m_minAbsValue(minAbsValue) {}
    static std::shared_ptr<DLLimitNonZero> limitWithMinimalAbsoluteValue(double minAbsValue);

    double minAbsValue() const { return m_minAbsValue; }

    platform::Value limitValue(const platform::Value& value) const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;

private:
    double m_minAbsValue = 0;
};

// Any finite number; NaN and infinities become the integer 0.
class DLLimitReal : public DLLimit {
    DL_OBJECT(DLLimitReal, DLLimit)
public:
    DLLimitReal() = default;
    static std::shared_ptr<DLLimitReal> limitReal();

    platform::Value limitValue(const platform::Value& value) const override;
};
