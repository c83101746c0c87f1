/*
 * Checks version numbers, target names, angle conversion and two kinds of identifier: one derived
 * from a machine id, one kept in a file. Tables cover the parsing and naming rules. The identifier
 * tests ask the same question repeatedly, because the answer has to stay the same until the id or
 * the file changes.
 */
#include "foundation/ApplicationInfo.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>
#include <limits>

namespace {
// The form of a random (version 4) UUID in upper case: the third group starts with 4, the fourth
// with 8, 9, A or B.
const QRegularExpression kUpperUuid(
    QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
}

TEST(ApplicationInfo, Versions)
{
    EXPECT_EQ(DLCurrentDocumentVersion, 32000);
    EXPECT_FALSE(DLBundleShortVersionString().isEmpty());
    EXPECT_GT(DLBundleVersionNumber(), 0);
    EXPECT_EQ(DLBundleVersionNumber(), DLIntegerValue(DLBundleVersionString()));

    struct Case {
        const char* text;
        qint64 value;
    };
    // Only the leading integer counts: spaces before it are skipped, reading stops at the first
    // other character, no digits give 0, and values beyond 64 bits clamp to the nearest limit
    // instead of wrapping.
    const Case cases[] = {
        {"1234", 1234},   {"  42abc", 42},  {"-7", -7},  {"+8", 8}, {"", 0}, {"abc", 0}, {"1.9", 1},
        {"99999999999999999999", std::numeric_limits<qint64>::max()},
        {"-99999999999999999999", std::numeric_limits<qint64>::min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DLIntegerValue(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(ApplicationInfo, TargetNames)
{
    // The number 3 is not read as 1 and 2 together; like 0 and −1 it falls back to "Target" and
    // the number.
    const std::pair<qint64, const char*> names[] = {
        {1, "OSX_ObjectiveC"}, {2, "iOS_ObjectiveC"}, {4, "iOS_MonoTouch"}, {8, "JavaScript"},
        {16, "HTML_CSS"},      {32, "SVG"},           {64, "OSX_Swift"},    {128, "iOS_Swift"},
        {256, "Android_Java"}, {512, "Android_Drawables"}, {3, "Target3"}, {0, "Target0"}, {-1, "Target-1"},
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(DLTargetName(code), QString::fromLatin1(name)) << code;
}

TEST(ApplicationInfo, DegreesFromRadians)
{
    EXPECT_EQ(DLDegreesFromRadians(M_PI / 2), 90);
    EXPECT_EQ(DLDegreesFromRadians(-M_PI), -180);
}

TEST(ApplicationInfo, PlatformUUIDIsStableAndHidesTheMachineId)
{
    const QByteArray machineId("0123456789abcdef0123456789abcdef\n");
    const QString uuid = DLPlatformUUIDFromMachineId(machineId);
    EXPECT_TRUE(kUpperUuid.match(uuid).hasMatch()) << uuid.toStdString();
    EXPECT_EQ(DLPlatformUUIDFromMachineId(machineId.trimmed()), uuid) << "same machine, same identifier";
    EXPECT_NE(DLPlatformUUIDFromMachineId("fedcba9876543210fedcba9876543210"), uuid);
    // The dashes go first, since they would split a run of digits copied from the machine id and
    // hide it from the search.
    EXPECT_FALSE(QString(uuid).remove(QLatin1Char('-')).contains(QStringLiteral("0123456789ABCDEF")));
    EXPECT_TRUE(DLPlatformUUIDFromMachineId("").isEmpty());

    // On this machine: a well-formed identifier, the same on every call.
    const QString here = DLPlatformUUID();
    if (!here.isEmpty()) {
        EXPECT_TRUE(QUuid(here).isNull() == false) << here.toStdString();
        EXPECT_EQ(DLPlatformUUID(), here);
    }
}

TEST(ApplicationInfo, InstallationUUIDFallbackIsCreatedOnceAndKept)
{
    const QString dir = testsupport::outputPath(QStringLiteral("foundation/installation"));
    // Clearing what an earlier run left forces the first call to create the identifier, missing
    // folders included.
    QDir(dir).removeRecursively();
    const QString path = dir + QStringLiteral("/nested/installation-id");

    const QString first = DLInstallationUUIDStoredAt(path);
    EXPECT_FALSE(QUuid(first).isNull()) << first.toStdString();
    EXPECT_EQ(DLInstallationUUIDStoredAt(path), first) << "read back, not made anew";

    // A damaged file is replaced by a fresh identifier.
    {
        // The inner block ends the life of the QFile, which closes it and writes the text out
        // before the next read.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("garbage");
    }
    const QString second = DLInstallationUUIDStoredAt(path);
    EXPECT_FALSE(QUuid(second).isNull());
    EXPECT_NE(second, first);
    EXPECT_EQ(DLInstallationUUIDStoredAt(path), second);

    // An unwritable place gives no identifier rather than a changing one.
    EXPECT_TRUE(DLInstallationUUIDStoredAt(QStringLiteral("/proc/drawlume-test/installation-id")).isEmpty());
}
