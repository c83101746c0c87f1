// Where the program keeps its settings: under its organisation's folder of
// the user's configuration ("Norvane/Drawlume.cbor"), taking over, once, the
// file it kept under "Unknown Organization" before the organisation was
// named. The program runs headlessly here (no display needed).

#include "platform_ui_display/ProgramDriver.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

namespace {

using namespace programdriver;

TEST(ProgramSettings, SettingsLiveUnderTheOrganisationAndTheOldFileIsTakenOverOnce)
{
    QTemporaryDir config;
    const QString old = config.filePath(QStringLiteral("Unknown Organization/Drawlume.cbor"));
    const QString settings = config.filePath(QStringLiteral("Norvane/Drawlume.cbor"));
    {
        QDir().mkpath(QFileInfo(old).absolutePath());
        platform::UserDefaults kept(old);
        kept.setString(QStringLiteral("kept from before"), QStringLiteral("DLProgramSettingsTestKey"));
        ASSERT_TRUE(kept.synchronize());
    }
    const auto runOnce = [&] {
        ProgramRun run(programPath(), {}, false, {{QStringLiteral("XDG_CONFIG_HOME"), config.path()}});
        ASSERT_TRUE(run.finish(120000)) << "the headless program ended";
        EXPECT_EQ(run.process.exitCode(), 0) << run.errors.toStdString();
    };
    runOnce();
    ASSERT_TRUE(QFileInfo::exists(settings)) << "the settings file is under the organisation's folder";
    EXPECT_EQ(platform::UserDefaults(settings).stringForKey(QStringLiteral("DLProgramSettingsTestKey")),
              QStringLiteral("kept from before"));

    // Once taken over, the old file is not read again.
    {
        platform::UserDefaults current(settings);
        current.setString(QStringLiteral("changed since"), QStringLiteral("DLProgramSettingsTestKey"));
        ASSERT_TRUE(current.synchronize());
    }
    runOnce();
    EXPECT_EQ(platform::UserDefaults(settings).stringForKey(QStringLiteral("DLProgramSettingsTestKey")),
              QStringLiteral("changed since"));
    EXPECT_EQ(platform::UserDefaults(old).stringForKey(QStringLiteral("DLProgramSettingsTestKey")),
              QStringLiteral("kept from before"))
        << "the old file is left as it was";
}

} // namespace
