#include "rulegraft/core/DGLog.h"

#include "platform/Assert.h"

#include <cmath>

void DGLogAssertionFailure(QStringView function, QStringView condition, const QString& message)
{
    QString text = message;
    if (text.isEmpty() && !condition.isEmpty())
        text = QStringLiteral("Assertion failure: ") + condition.toString();
    platform::softAssertionFailed(function.toString() + QStringLiteral(": ") + text);
}

std::uint64_t DGRealHash(double value)
{
    constexpr double twoTo64 = 18446744073709551616.0;
    const double a = std::fabs(value);
    const double r = std::round(a);
    // Integral part: (r mod 2^64) * 2654435761, reduced modulo 2^64 while
    // still a double, so the conversion below is always defined. (The double
    // product loses the low bits of huge values; the hash stays a function
    // of the value, which is all it must be.)
    std::uint64_t integral = 0;
    if (std::isfinite(r)) {
        double product = std::fmod(std::fmod(r, twoTo64) * 2654435761.0, twoTo64);
        if (product >= 0 && product < twoTo64)
            integral = std::uint64_t(product);
    }
    // Fraction part: (a - r) in [-0.5, 0.5) scaled to 64 bits, truncated
    // toward zero; a negative fraction wraps modulo 2^64.
    std::uint64_t fraction = 0;
    const double f = a - r;
    if (std::isfinite(f)) {
        const double scaled = std::trunc(f * twoTo64);
        if (scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)
            fraction = std::uint64_t(std::int64_t(scaled));
    }
    return integral + fraction;
}
