/*
 * Holds the one process-wide set of import bounds, built with its defaults on first use, and words
 * byte bounds.
 */
#include "import/DLImportLimits.h"

#include <QLocale>

#include <mutex>

namespace {

std::mutex& limitsMutex()
{
    static std::mutex mutex;
    return mutex;
}

DLImportLimits& storedLimits()
{
    static DLImportLimits limits;
    return limits;
}

} // namespace

const DLImportLimits& DLImportLimits::current()
{
    std::lock_guard lock(limitsMutex());
    return storedLimits();
}

void DLImportLimits::setCurrent(const DLImportLimits& limits)
{
    std::lock_guard lock(limitsMutex());
    storedLimits() = limits;
}

QString DLImportLimits::byteCountDescription(std::int64_t bytes)
{
    // Units step by 1024 without decimals, so 67108864 gives "64 MB" whatever the user's locale.
    return QLocale::c().formattedDataSize(bytes, 0, QLocale::DataSizeTraditionalFormat);
}
