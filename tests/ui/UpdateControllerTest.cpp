// The update command against a scripted feed on 127.0.0.1: a newer build, the
// current one, a failure and no feed address at all; and the alert's look.

#include "app/DLAppDelegate.h"
#include "foundation/ApplicationInfo.h"
#include "foundation/NRVAnalytics.h"
#include "foundation/NRVNotificationCenter.h"
#include "foundation/ServiceAddress.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/UiServices.h"
#include "support/ScriptedServer.h"
#include "support/TestSupport.h"
#include "ui/foundation/DLAlert.h"
#include "ui/foundation/DLUpdateController.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedServer;

// Runs the update controller against a local scripted server and reads the outcome from the alerts
// requested, the addresses opened and the analytics events queued. The fixture puts its own
// defaults, sheet presenter and URL opener in place before the controller wakes up. A feed test
// scripts the server's answer and usually the alert button first, then calls check(), which stores
// the server's address, starts the request and waits for it to finish. The last test needs none of
// this and looks at the alert class alone.
class UpdateControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_shared<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.cbor")));
        // The store must be the standard one before the controller is woken and before a check
        // reads the feed address. Its file is in this test's temporary directory, so an address
        // set here does not carry over to another test.
        platform::UserDefaults::setStandardUserDefaults(defaults);
        DLAppDelegate::registerDefaults(*defaults);
        controller.awakeFromNib();
    }
    void TearDown() override
    {
        // The standard defaults are global and outlive the fixture, so a different store takes the
        // place of the one that may hold this test's server address.
        platform::UserDefaults::setStandardUserDefaults(
            std::make_shared<platform::UserDefaults>(dir.filePath(QStringLiteral("after.cbor"))));
    }
    QStringList recordedEvents() const
    {
        QStringList names;
        // Keeps the queue's order, which lets tests compare the sequence of events as well as
        // their names.
        for (const platform::Value& event : NRVAnalytics::eventsWaitingToBeSent())
            names << event.toDictionary().value(platform::Value(QStringLiteral("name"))).toString();
        return names;
    }
    // Checks with a feed answering `body` and returns the alert shown.
    platform::ui::ScriptedSheetPresenter::Request check(ScriptedServer& server)
    {
        defaults->setObject(platform::Value(server.url().toString()), DLUpdateFeedAddressKey);
        controller.checkForUpdates();
        // The answer arrives asynchronously, so the alert can be examined only after the
        // controller reports that it has stopped checking.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !controller.isChecking(); }));
        EXPECT_EQ(sheets->requests().size(), 1u);
        // The expectation above does not stop the function when it fails, and back() on an empty
        // list is undefined, so an empty request is returned in that case.
        return sheets->requests().empty() ? platform::ui::ScriptedSheetPresenter::Request{} : sheets->requests().back();
    }

    QTemporaryDir dir;
    std::shared_ptr<platform::UserDefaults> defaults;
    // Member order matters from here on: the presenter and the URL opener must exist before the
    // scopes that install them, and the controller comes last so that it is built after both
    // scopes and destroyed before them.
    std::shared_ptr<platform::ui::ScriptedSheetPresenter> sheets = std::make_shared<platform::ui::ScriptedSheetPresenter>();
    platform::ui::UiServicesScope sheetScope{platform::ui::UiServices{sheets, nullptr, nullptr}};
    std::shared_ptr<platform::UrlOpener> urls = std::make_shared<platform::UrlOpener>();
    platform::ServicesScope services{platform::Services{{}, {}, {}, std::make_shared<platform::ManualExecutor>(), {}, urls}};
    DLUpdateController controller;
};

} // namespace

TEST_F(UpdateControllerTest, WithoutAFeedTheCommandSaysChecksAreNotSetUp)
{
    controller.checkForUpdates();
    EXPECT_FALSE(controller.isChecking());
    // Read without waiting, because with no feed address the controller answers within the call
    // itself. The click is still recorded.
    ASSERT_EQ(sheets->requests().size(), 1u);
    EXPECT_EQ(sheets->requests()[0].messageText, QStringLiteral("Update checks are not set up."));
    EXPECT_EQ(recordedEvents(), QStringList{QStringLiteral("click_check_for_updates")});
}

TEST_F(UpdateControllerTest, ANewerBuildOffersItsDownloadPage)
{
    ScriptedServer server;
    // The build is the running number plus one, so the feed stays exactly one build ahead whatever
    // number the bundle has.
    server.addStep({ScriptedServer::Answer::Status, 200,
                    QByteArray(R"({"version":"99.0","build":)") + QByteArray::number(DLBundleVersionNumber() + 1)
                        + R"(,"download":"https://example.invalid/download"})"});
    // Has to be set before the check, since the alert takes its answer from this script. The first
    // button is "Download", which leads to the opened address and the second event below.
    sheets->scriptResponses({platform::ui::ModalResponseCode::AlertFirstButton});
    const auto alert = check(server);
    EXPECT_EQ(alert.messageText, QStringLiteral("A new version of Drawlume is available!"));
    EXPECT_TRUE(alert.informativeText.contains(QStringLiteral("99.0")));
    EXPECT_EQ(alert.buttonTitles, (QStringList{"Download", "Later"}));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    ASSERT_EQ(urls->openedUrls().size(), 1u);
    EXPECT_EQ(urls->openedUrls()[0], QUrl(QStringLiteral("https://example.invalid/download")));
    EXPECT_EQ(recordedEvents(), (QStringList{"click_check_for_updates", "app_will_update"}));
}

TEST_F(UpdateControllerTest, TheCurrentBuildAndFailuresAnswerInAnAlert)
{
    const struct {
        const char* what;
        ScriptedServer::Step step;
        QString message;
    } cases[] = {
        {"current",
         {ScriptedServer::Answer::Status, 200,
          QByteArray(R"({"version":"1.0","build":)") + QByteArray::number(DLBundleVersionNumber())
              + R"(,"download":"https://example.invalid/"})"},
         QStringLiteral("You\u2019re up to date!")},
        {"error status", {ScriptedServer::Answer::Status, 404, "{}"}, QStringLiteral("Update Error!")},
        {"not a feed", {ScriptedServer::Answer::Status, 200, "<html>"}, QStringLiteral("Update Error!")},
        {"dropped", {ScriptedServer::Answer::Drop}, QStringLiteral("Update Error!")},
    };
    for (const auto& c : cases) {
        ScriptedServer server;
        for (int i = 0; i < 3; ++i)  // a dropped request is sent again once
            server.addStep(c.step);
        // check() expects exactly one request in the presenter, so each case starts with an empty
        // one. The fixture's scope still holds the first presenter, hence the nested scope, which
        // lasts for one pass of the loop.
        sheets = std::make_shared<platform::ui::ScriptedSheetPresenter>();
        platform::ui::UiServicesScope scope(platform::ui::UiServices{sheets, nullptr, nullptr});
        sheets->scriptResponses({platform::ui::ModalResponseCode::AlertFirstButton});
        testsupport::LogCapture log;
        const auto alert = check(server);
        EXPECT_EQ(alert.messageText, c.message) << c.what;
        // The first button is pressed here as well, yet no page may open: only the alert for a
        // newer build turns that button into a download.
        EXPECT_TRUE(urls->openedUrls().empty()) << c.what;
    }
}

TEST_F(UpdateControllerTest, TheWillInstallNotificationIsRecorded)
{
    // Sent through the global centre without any check, so the only event is the one the Download
    // button also records, and no click precedes it.
    NRVNotificationCenter::postGlobalNotificationName(DLUpdateController::updaterWillInstallNotification);
    EXPECT_EQ(recordedEvents(), QStringList{QStringLiteral("app_will_update")});
}

TEST(DLAlertTest, AlertsAreLightAndErrorsReadAsTheirTexts)
{
    EXPECT_TRUE(DLAlert::alert().usesLightAppearance());
    platform::Error error;
    error.domain = QStringLiteral("Test");
    error.code = 3;
    error.localizedDescription = QStringLiteral("The file could not be read.");
    error.localizedFailureReason = QStringLiteral("It is damaged.");
    error.localizedRecoverySuggestion = QStringLiteral("Try another copy.");
    const DLAlert alert = DLAlert::alertWithError(error);
    EXPECT_TRUE(alert.usesLightAppearance());
    EXPECT_EQ(alert.messageText(), error.localizedDescription);
    // The failure reason and the recovery suggestion are joined with a space, while the
    // description alone forms the message. The domain and code appear in neither text.
    EXPECT_EQ(alert.informativeText(), QStringLiteral("It is damaged. Try another copy."));
    EXPECT_EQ(alert.buttonTitles(), QStringList{QStringLiteral("OK")});
}
