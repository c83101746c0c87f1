#pragma once
// Locale-free number formatting and parsing. The C library's printf/strtod
// follow LC_NUMERIC, which Qt sets from the environment; generated code,
// expressions and files must always use "." whatever the user's locale.

#include <QString>
#include <QStringView>

namespace platform {

// Like printf("%.<significant>g"): shortest of fixed/exponent, trailing zeros removed.
QString formatG(double value, int significant = 6);

// Like printf("%.<decimals>f") with round-half-even on the exact binary value.
QString formatFixed(double value, int decimals);
// formatFixed's text written into a caller's buffer, for loops that format
// many numbers without allocating: the number of characters written, or -1
// when the value is not finite or the text does not fit.
int formatFixedTo(char* buffer, int capacity, double value, int decimals);

// Up to `maxSignificant` significant digits (default 12), trailing zeros and a
// trailing "." removed, never an exponent for |v| in [1e-6, 1e15); "-0" prints "0".
QString formatNumber(double value, int maxSignificant = 12);

// Shortest text that reads back as exactly the same double.
QString formatRoundTrip(double value);

// Rounds to `decimals` fraction digits, ties to even (on the decimal value as printed
// with 15 significant digits, so 0.125 -> 0.12 and 2.675 -> 2.68 as written).
double roundHalfEven(double value, int decimals);

// Parses a decimal number ("-1.5", "2e3", ".5"), surrounding spaces allowed.
// Never reads the locale. Returns 0 and sets *ok=false on failure.
double parseDouble(QStringView text, bool* ok = nullptr);
long long parseInteger(QStringView text, bool* ok = nullptr);

} // namespace platform
