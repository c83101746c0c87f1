#pragma once
// Turns expression text into a flat list of tokens in one pass with one
// character of look-ahead.

#include "expressions/KXError.h"
#include "expressions/KXToken.h"

#include <QStringView>

#include <optional>
#include <vector>

class KXScanner {
public:
    // Scans `code`. The answer always ends with exactly one end token, or is
    // empty (nullopt) after an error.
    //  - With `error` given the scan is strict: the first problem is stored
    //    there and the scan answers nullopt.
    //  - Without it the scan is lenient (syntax colouring): what a strict scan
    //    rejects is let through, except an invalid character, which answers
    //    nullopt.
    // `usesDecimalComma` makes "," the decimal separator and ";" the argument
    // separator. Comments become tokens only with `includeComments`.
    static std::optional<std::vector<KXToken>> scanCode(const QString& code, KXSource source, bool includeComments,
                                                        bool usesDecimalComma, KXError* error);

    // The value of the text of one number token. Digits only; "." or ","
    // marks the separator. Correctly rounded for the texts a strict scan
    // accepts (at most 14 characters).
    static double floatFromString(QStringView text);
};
