#pragma once
// A failure reported to the user: a domain, a code and the three texts an
// alert shows (what failed, why, what to do).

#include <QString>

namespace platform {

struct Error {
    QString domain;
    qint64 code = 0;
    QString localizedDescription;
    QString localizedFailureReason;
    QString localizedRecoverySuggestion;

    bool isNull() const { return domain.isEmpty() && code == 0; }
};

} // namespace platform
