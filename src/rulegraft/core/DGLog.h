#pragma once
// The rule engine's non-fatal report and the hash helpers of its values.

#include <QString>
#include <QStringView>

#include <cstdint>

// Writes "<function>: <message>" as a soft assertion (an unexpected one fails
// a test); when the message is empty and the condition is not, the message is
// "Assertion failure: <condition>". The caller goes on with a safe value.
void DGLogAssertionFailure(QStringView function, QStringView condition, const QString& message);
inline void DGLogAssertionFailure(QStringView function, const QString& message)
{
    DGLogAssertionFailure(function, QStringView(), message);
}

// The value times 2654435761, modulo 2^64.
constexpr std::uint64_t DGHashMix(std::uint64_t value) { return value * 2654435761ull; }

// Folds a value's hash into a running hash (the engine's value classes hash
// their fields in order with it): h XOR (v + 0x9E3779B1 + (h << 6) + (h >> 2)),
// modulo 2^64.
constexpr std::uint64_t DGHashCombine(std::uint64_t h, std::uint64_t v)
{
    return h ^ (v + 0x9E3779B1ull + (h << 6) + (h >> 2));
}

// Hash of a double, defined for every value (NaN and the infinities hash as
// 0 in the integral part; values past 2^64 are reduced before any integer
// conversion). Equal doubles give equal hashes.
std::uint64_t DGRealHash(double value);
