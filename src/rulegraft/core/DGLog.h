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

// Hash of a double, defined for every value (NaN and the infinities hash as
// 0 in the integral part; values past 2^64 are reduced before any integer
// conversion). Equal doubles give equal hashes.
std::uint64_t DGRealHash(double value);
