/*
 * Tells what the program is and where it runs: version and bundle names, system, host and user,
 * and an identifier for the machine, along with conversions between codes, numbers and text.
 * DLInstallApplicationIdentity() sets the names from which Qt derives the data folder, so it has
 * to run before DLPlatformUUID(), which may store its identifier in that folder and keeps its
 * first answer for the life of the process.
 */
#include "foundation/ApplicationInfo.h"

#include "platform/FileWrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

#include <limits>

#include <pwd.h>
#include <unistd.h>

// The build may pass the release numbers in; these defaults follow the
// project's version (3.2.0) and must be raised with it otherwise.
#ifndef DRAWLUME_VERSION
#define DRAWLUME_VERSION "3.2.0"
#endif
#ifndef DRAWLUME_BUILD_NUMBER
// Must be a quoted string, since it is used as a string literal, and should start with digits,
// because DLBundleVersionNumber() takes its number from them.
#define DRAWLUME_BUILD_NUMBER "3200"
#endif

namespace {

// Keys the hash so that the identifier is ours alone: other programs hashing
// the same machine id get unrelated values.
constexpr char kMachineIdKey[] = "com.norvane.drawlume3.platform-uuid";

QString upperUuid(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

QString DLBundleShortVersionString()
{
    return QStringLiteral(DRAWLUME_VERSION);
}

QString DLBundleVersionString()
{
    return QStringLiteral(DRAWLUME_BUILD_NUMBER);
}

qint64 DLBundleVersionNumber()
{
    return DLIntegerValue(DLBundleVersionString());
}

QString DLBundleIdentifier()
{
    return QStringLiteral("com.norvane.drawlume3");
}

void DLInstallApplicationIdentity()
{
    // The data folder as it was while the organisation had no name.
    const QString oldData = QCoreApplication::organizationName().isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        : QString();
    // Qt builds the AppDataLocation path from these names, so the old folder has to be asked for
    // before they are set and the new one after.
    QCoreApplication::setOrganizationName(QStringLiteral("Norvane"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("norvane.com"));
    QCoreApplication::setApplicationName(QStringLiteral("Drawlume"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // A second call finds the organisation name already set, leaves oldData empty and returns
    // here.
    if (oldData.isEmpty() || data.isEmpty() || oldData == data)
        return;
    // The installation's identifier and a crash report waiting for the next
    // start-up.
    for (const char* name : {"installation-id", "CrashReport.txt"})
        platform::adoptFileFromOldPlace(oldData + QLatin1Char('/') + QLatin1String(name),
                                        data + QLatin1Char('/') + QLatin1String(name));
}

QString DLOperatingSystemVersionString()
{
    // Read once: the system's name is read from files on every question,
    // and every usage event carries it.
    static const QString version = QStringLiteral("%1 (%2 %3)")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
    return version;
}

// Skips leading white space, takes one optional sign and reads ASCII digits up to the first other
// character: "-12abc" gives -12, and a text without digits gives 0. Values out of range stop at
// the nearest qint64 limit.
qint64 DLIntegerValue(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // The largest magnitude allowed. The negative side reaches one further, to 2^63.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    for (; i < text.size() && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9'; ++i) {
        const unsigned digit = text.at(i).unicode() - '0';
        // The test comes before the multiplication so that nothing can wrap. With the limit
        // 9223372036854775807, the value 922337203685477580 and a next digit of 8 exceed it, and
        // the value becomes the limit; further digits leave it there.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    // The magnitude 2^63 has no positive qint64, so the minimum is returned directly instead of by
    // negation.
    if (negative)
        return value == limit ? std::numeric_limits<qint64>::min() : -qint64(value);
    return qint64(value);
}

QString DLPlatformUUIDFromMachineId(QByteArrayView machineId)
{
    // Trimming makes an id read with a trailing line feed give the same result as one without. A
    // blank id yields a null string, which sends DLPlatformUUID() to its stored identifier.
    const QByteArray id = machineId.toByteArray().trimmed();
    if (id.isEmpty())
        return QString();
    // The 32 bytes of the hash are cut to the 16 of a UUID. The result depends only on the id and
    // the key, so changing the key or any step here gives every machine a new identifier.
    QByteArray bytes = QMessageAuthenticationCode::hash(id, QByteArray(kMachineIdKey), QCryptographicHash::Sha256)
                           .left(16);
    // A version 4, RFC 4122 variant UUID, as other derived machine ids are.
    bytes[6] = char((uchar(bytes[6]) & 0x0F) | 0x40);
    // Only the top bits are replaced: a byte of 0xFF becomes 0x4F at index 6 and 0xBF at index 8.
    bytes[8] = char((uchar(bytes[8]) & 0x3F) | 0x80);
    return upperUuid(QUuid::fromRfc4122(bytes));
}

// Reuses the identifier in the file if it parses, and otherwise writes a new one over it. When the
// new one cannot be stored the answer is a null string, because an unsaved identifier would be
// different at the next start.
QString DLInstallationUUIDStoredAt(const QString& filePath)
{
    QFile existing(filePath);
    if (existing.open(QIODevice::ReadOnly)) {
        const QUuid stored(QString::fromLatin1(existing.read(64).trimmed()));
        if (!stored.isNull())
            return upperUuid(stored);
    }
    const QString made = upperUuid(QUuid::createUuid());
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return QString();
    // QSaveFile replaces the target only on commit(), so an interrupted write leaves no
    // half-written identifier behind.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(made.toLatin1() + '\n');
    return file.commit() ? made : QString();
}

QString DLPlatformUUID()
{
    // Worked out on the first call only; an empty result is kept as well, with no second attempt.
    static const QString uuid = [] {
        const QString fromMachine = DLPlatformUUIDFromMachineId(QSysInfo::machineUniqueId());
        if (!fromMachine.isEmpty())
            return fromMachine;
        const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (dataDir.isEmpty())
            return QString();
        return DLInstallationUUIDStoredAt(dataDir + QStringLiteral("/installation-id"));
    }();
    return uuid;
}

QString DLMemoryManagementName(qint64 memoryManagement)
{
    return memoryManagement == 1 ? QStringLiteral("ARC") : QStringLiteral("RetainRelease");
}

// The codes are distinct powers of two but are matched whole, so a combination such as 3 gives
// "Target3".
QString DLTargetName(qint64 targetCode)
{
    switch (targetCode) {
    case 1: return QStringLiteral("OSX_ObjectiveC");
    case 2: return QStringLiteral("iOS_ObjectiveC");
    case 4: return QStringLiteral("iOS_MonoTouch");
    case 8: return QStringLiteral("JavaScript");
    case 16: return QStringLiteral("HTML_CSS");
    case 32: return QStringLiteral("SVG");
    case 64: return QStringLiteral("OSX_Swift");
    case 128: return QStringLiteral("iOS_Swift");
    case 256: return QStringLiteral("Android_Java");
    case 512: return QStringLiteral("Android_Drawables");
    default: return QStringLiteral("Target%1").arg(targetCode);
    }
}

double DLDegreesFromRadians(double radians)
{
    return radians / 3.141592653589793 * 180;
}

QString DLComputerName()
{
    return QSysInfo::machineHostName();
}

QString DLLoggedInUserFullName()
{
    // The entry lies in storage that later passwd calls may overwrite, so the name is copied out
    // at once.
    const passwd* entry = getpwuid(getuid());
    if (!entry || !entry->pw_gecos)
        return QString();
    // The field can hold several parts divided by commas, with the full name first: "Full
    // Name,Room 12" gives "Full Name".
    return QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
}
