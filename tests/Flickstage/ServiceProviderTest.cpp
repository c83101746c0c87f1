// Discovery of companion devices over the loopback browser, with
// flick_peer.py playing the devices on 127.0.0.1.
#include "FlickPeerSupport.h"

#include "Flickstage/DLFlickstageServiceProvider.h"

#include "foundation/ApplicationInfo.h"
#include "foundation/NRVNotificationCenter.h"

#include "platform/ServiceDiscoveryAvahi.h"
#include "platform/ServiceDiscovery.h"
#include "platform/UserDefaults.h"

#include <QProcess>
#include <QRegularExpression>

#include <unistd.h>

#include <gtest/gtest.h>

using flicktest::Peer;
using platform::Value;

namespace {

// Launches discovery over a loopback browser the test announces devices on,
// and counts the change notifications.
class ServiceProviderTest : public ::testing::Test {
protected:
    // Launching is left to the tests, so one can start its peers first or relaunch after a reset.
    // m_browser stays null until the provider asks the factory for a browser, so announcing and
    // withdrawing work only after launch().
    void SetUp() override
    {
        platform::UserDefaults::standardUserDefaults().setString(QStringLiteral("_flicktest._tcp"),
                                                                 DLFlickstageServiceTypeKey);
        DLFlickstageServiceProvider::reset();
        // Ownership of the browser goes to the provider and the fixture keeps only a plain pointer
        // to it. The pointer is replaced whenever the factory runs again, as after a reset
        // followed by a new launch, and the old one must not be used after that.
        DLFlickstageServiceProvider::setBrowserFactory([this] {
            auto browser = std::make_unique<platform::LoopbackServiceBrowser>();
            m_browser = browser.get();
            return browser;
        });
        // Registered after the reset above, so nothing that reset posts is counted. The handler
        // writes to m_changes through this; m_observer is declared last and is therefore destroyed
        // first, while the counter still exists.
        NRVNotificationCenter::addGlobalObserver(m_observer, DLFlickstageServiceProviderDidChangeServicesNotification,
                                                 [this](const NRVNotification&) { ++m_changes; });
    }
    void TearDown() override
    {
        DLFlickstageServiceProvider::reset();
        // The factory captured this fixture, so it is replaced before the fixture goes away; a
        // later launch would otherwise write through a dangling pointer.
        DLFlickstageServiceProvider::setBrowserFactory({});
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(DLFlickstageServiceTypeKey);
        EXPECT_TRUE(flicktest::waitForThreadsToEnd());
    }

    QString logText() const { return m_log.lines.join(QLatin1Char('\n')); }
    static QStringList verifiedNames()
    {
        QStringList names;
        for (const auto& s : DLFlickstageServiceProvider::services())
            names.append(s->name());
        return names;
    }

    testsupport::LogCapture m_log;
    platform::LoopbackServiceBrowser* m_browser = nullptr;
    int m_changes = 0;
    NRVObserver m_observer;
};

} // namespace

TEST_F(ServiceProviderTest, WithoutDevicesTheListStaysEmpty)
{
    DLFlickstageServiceProvider::launch();
    flicktest::spinFor(50);
    EXPECT_TRUE(DLFlickstageServiceProvider::services().empty());
    EXPECT_TRUE(m_log.lines.contains(QStringLiteral("Flickstage: Visible Services: (empty)"))) << logText().toStdString();
    EXPECT_TRUE(m_log.lines.contains(QStringLiteral("Flickstage: Already verified: (empty)")));
    EXPECT_EQ(m_changes, 1);
    EXPECT_EQ(DLFlickstageServiceProvider::browser()->services().size(), 0u);
}

TEST_F(ServiceProviderTest, HelloCarriesItsFiveKeysInOrder)
{
    FLICK_REQUIRE_PYTHON();
    Peer tablet({QStringLiteral("device"), QStringLiteral("silent")});
    ASSERT_NE(tablet.port(), 0) << tablet.errors().toStdString();
    DLFlickstageServiceProvider::launch();
    m_browser->announce(QStringLiteral("Tablet"), tablet.port());
    const QString hello = tablet.nextLine();
    // Anchored at both ends, the pattern fails on a missing, added or reordered key. The peer
    // prints each value with its type, so 30000 has to arrive as an integer and the other values
    // as strings. The three groups catch versionString, computer and user, in that order; each
    // greedy group is bounded by the literal text after it.
    const QRegularExpression shape(QStringLiteral(
        R"(^hello \{str:messageType=str:hello, str:compatibilityVersion=int:30000, str:versionString=str:(.*), )"
        R"(str:computer=str:(.*), str:user=str:(.*)\}$)"));
    const auto match = shape.match(hello);
    ASSERT_TRUE(match.hasMatch()) << hello.toStdString();
    EXPECT_EQ(match.captured(1), DLBundleShortVersionString());
    EXPECT_EQ(match.captured(2), DLComputerName());
    EXPECT_EQ(match.captured(3), DLLoggedInUserFullName());
}

TEST_F(ServiceProviderTest, DeviceAnsweringWithItsDescriptionIsVerifiedOnce)
{
    FLICK_REQUIRE_PYTHON();
    Peer tablet({QStringLiteral("device"), QStringLiteral("deviceInfo")});
    Peer phone({QStringLiteral("device"), QStringLiteral("deviceInfo")});
    ASSERT_TRUE(tablet.port() != 0 && phone.port() != 0) << tablet.errors().toStdString();
    DLFlickstageServiceProvider::launch();
    // The returned service is kept because infoForService() is asked with it below, even after the
    // device has been withdrawn.
    const auto tabletService = m_browser->announce(QStringLiteral("Tablet"), tablet.port());
    EXPECT_TRUE(tablet.nextLine().startsWith(QStringLiteral("hello ")));
    ASSERT_TRUE(flicktest::spinUntil([] { return DLFlickstageServiceProvider::services().size() == 1; }));
    // The handshake connection is let go once answered.
    EXPECT_EQ(tablet.nextLine(), QStringLiteral("eof"));
    EXPECT_TRUE(DLFlickstageServiceProvider::verifyingClients().empty());
    EXPECT_TRUE(m_log.lines.contains(QStringLiteral("Flickstage: Verified: ") + tabletService->description()))
        << logText().toStdString();
    EXPECT_EQ(DLFlickstageServiceProvider::infoForService(tabletService)
                  .toDictionary()
                  .value(Value(QStringLiteral("deviceName")))
                  .toString(),
              QStringLiteral("Tablet"));

    // A second device later: only it is greeted, the first stays verified.
    m_browser->announce(QStringLiteral("Phone"), phone.port());
    EXPECT_TRUE(phone.nextLine().startsWith(QStringLiteral("hello ")));
    ASSERT_TRUE(flicktest::spinUntil([] { return DLFlickstageServiceProvider::services().size() == 2; }));
    EXPECT_EQ(verifiedNames(), (QStringList{QStringLiteral("Tablet"), QStringLiteral("Phone")}));
    // The first connection already ended with eof, so a second greeting would show up as one more
    // line. No line within the wait of 500 compares equal to the empty string.
    EXPECT_EQ(tablet.nextLine(500), QString()) << "the verified device was greeted again";
    EXPECT_EQ(m_log.lines.filter(QStringLiteral("Flickstage: Verified: ")).size(), 2);

    // Gone from the network: dropped with its description.
    m_browser->withdraw(QStringLiteral("Tablet"));
    // Checked straight after the call without spinning, so the withdrawal has to take effect
    // before withdraw() returns.
    EXPECT_EQ(verifiedNames(), QStringList{QStringLiteral("Phone")});
    EXPECT_TRUE(DLFlickstageServiceProvider::infoForService(tabletService).isNull());
}

TEST_F(ServiceProviderTest, RepliesOtherThanADescriptionNeverVerify)
{
    FLICK_REQUIRE_PYTHON();
    // The flag says whether the reply must produce the line about incompatibility. The first two
    // replies do, the last two must not, and none of the four may put the device on the verified
    // list.
    const struct {
        const char* reply;
        bool incompatible;
    } cases[] = {
        {"incompatible-string", true},
        {"incompatible-dict", true},
        {"no-type", false},
        {"number-type", false},
    };
    for (const auto& c : cases) {
        // Each case starts from a provider without services or clients, and the launch below then
        // has the factory make a new browser for m_browser.
        DLFlickstageServiceProvider::reset();
        // The second case expects the same line as the first, and the last two expect its absence,
        // so a line left from an earlier case would spoil both checks.
        m_log.lines.clear();
        Peer tablet({QStringLiteral("device"), QString::fromLatin1(c.reply)});
        ASSERT_NE(tablet.port(), 0) << tablet.errors().toStdString();
        DLFlickstageServiceProvider::launch();
        m_browser->announce(QStringLiteral("Tablet"), tablet.port());
        EXPECT_TRUE(tablet.nextLine().startsWith(QStringLiteral("hello "))) << c.reply;
        const QString line = QStringLiteral("Flickstage: Tablet is not compatible.");
        // A line that must come can be waited for; for one that must not come there is only a
        // fixed time to let pass before looking.
        if (c.incompatible)
            EXPECT_TRUE(flicktest::spinUntil([&] { return m_log.lines.contains(line); })) << c.reply;
        else
            flicktest::spinFor(300);
        EXPECT_EQ(m_log.lines.contains(line), c.incompatible) << c.reply;
        EXPECT_TRUE(DLFlickstageServiceProvider::services().empty()) << c.reply;
        // It stays pending until the next pass.
        EXPECT_EQ(DLFlickstageServiceProvider::verifyingClients().size(), 1u) << c.reply;
        // The pending client still holds its connection; the reset lets it go, which the peer
        // reports as eof.
        DLFlickstageServiceProvider::reset();
        EXPECT_EQ(tablet.nextLine(), QStringLiteral("eof")) << c.reply;
    }
}

TEST_F(ServiceProviderTest, DeviceLeavingWhilePendingIsDroppedAndItsLateReplyRefused)
{
    FLICK_REQUIRE_PYTHON();
    Peer tablet({QStringLiteral("device"), QStringLiteral("silent")});
    ASSERT_NE(tablet.port(), 0) << tablet.errors().toStdString();
    DLFlickstageServiceProvider::launch();
    const int changesAtLaunch = m_changes;
    m_browser->announce(QStringLiteral("Tablet"), tablet.port());
    EXPECT_TRUE(tablet.nextLine().startsWith(QStringLiteral("hello ")));
    // Has to stop the test on failure, since front() of an empty list is undefined.
    ASSERT_EQ(DLFlickstageServiceProvider::verifyingClients().size(), 1u);
    // Borrowed from the provider, so it is good only until the superseded client is let go. The
    // event loop must not be spun between the withdrawal and the direct call below.
    FlickClient* stale = DLFlickstageServiceProvider::verifyingClients().front();

    m_browser->withdraw(QStringLiteral("Tablet"));
    EXPECT_TRUE(DLFlickstageServiceProvider::verifyingClients().empty());
    // Its reply arriving now, before the superseded client is let go.
    DLFlickstageServiceProvider::clientDidReceiveObject(
        *stale, Value(platform::ValueDictionary{{Value(QStringLiteral("messageType")), Value(QStringLiteral("deviceInfo"))}}));
    EXPECT_TRUE(m_log.lines.contains(QStringLiteral("Flickstage: Received object from invalid service!")));
    EXPECT_TRUE(DLFlickstageServiceProvider::services().empty());
    EXPECT_EQ(tablet.nextLine(), QStringLiteral("eof"));
    // Every browser change posted, though the verified list stayed empty.
    EXPECT_EQ(m_changes - changesAtLaunch, 2);
}

TEST(AvahiNetServiceBrowser, WithoutADaemonFindsNothingAndResolvesNothing)
{
    // The machines that run the tests have no discovery daemon of their own;
    // where one runs, nothing offers this test-only type.
    testsupport::LogCapture log;
    platform::AvahiNetServiceBrowser browser;
    int found = 0;
    browser.browse(QStringLiteral("_flicktest._tcp"), QStringLiteral("local"),
                   [&found](const platform::NetServicePtr&) { ++found; }, [](const platform::NetServicePtr&) {});
    flicktest::spinFor(300);
    EXPECT_EQ(found, 0);
    auto unknown = std::make_shared<platform::NetService>(QStringLiteral("Nobody"), QStringLiteral("_flicktest._tcp"),
                                                          QStringLiteral("local"));
    int answers = 0;
    // Starts as true so that the check below passes only if the handler was really called with
    // false.
    bool resolved = true;
    browser.resolve(unknown, [&](bool ok) {
        ++answers;
        resolved = ok;
    });
    EXPECT_TRUE(flicktest::spinUntil([&] { return answers == 1; }, 10000));
    EXPECT_FALSE(resolved);
    EXPECT_FALSE(unknown->isResolved());
}

namespace {
// A platform browser whose resolutions wait until the test answers them.
struct DeferredBrowser : platform::ServiceBrowser {
    // Set by browse() and called by the test to play the network. They are empty until then, and
    // calling an empty std::function throws, so the browser under test has to start browsing
    // before the test uses them.
    ServiceHandler found, removed;
    // One entry for each resolve() call, in order, and none is removed, so the size counts the
    // resolutions asked for.
    std::vector<std::pair<platform::NetServicePtr, std::function<void(bool)>>> waiting;
    void browse(const QString&, const QString&, ServiceHandler f, ServiceHandler r) override
    {
        found = std::move(f);
        removed = std::move(r);
    }
    void resolve(const platform::NetServicePtr& service, std::function<void(bool)> done) override
    {
        waiting.emplace_back(service, std::move(done));
    }
};
struct ListRecorder : FlickBrowserDelegate {
    std::vector<QStringList> lists;
    // Takes the names as they are at this moment, so each entry is one notification: the size of
    // lists counts them and back() is the latest.
    void browserDidChangeAvailableServices(FlickBrowser&, const std::vector<platform::NetServicePtr>& services) override
    {
        QStringList names;
        for (const auto& s : services)
            names.append(s->name());
        lists.push_back(names);
    }
};
} // namespace

TEST(FlickBrowser, ListsAServiceOnlyOnceResolvedAndStillVisible)
{
    testsupport::LogCapture log;
    auto owned = std::make_unique<DeferredBrowser>();
    DeferredBrowser* platformBrowser = owned.get();
    // Declared before the browser that is given its address, so it outlives it.
    ListRecorder recorder;
    FlickBrowser browser(std::move(owned), QStringLiteral("local"), QStringLiteral("_flicktest._tcp"), &recorder);
    const auto make = [](const char* name) {
        return std::make_shared<platform::NetService>(QString::fromLatin1(name), QStringLiteral("_flicktest._tcp"),
                                                      QStringLiteral("local"));
    };
    const auto tablet = make("Tablet"), phone = make("Phone"), watch = make("Watch");
    platformBrowser->found(tablet);
    platformBrowser->found(phone);
    platformBrowser->found(watch);
    platformBrowser->found(tablet);  // seen again while resolving: one resolution
    ASSERT_EQ(platformBrowser->waiting.size(), 3u);
    platformBrowser->removed(phone);  // gone before its address came
    // Both addresses are set before any answer, so Phone is kept off the list by its removal and
    // not by a missing address.
    tablet->setResolvedAddress(QStringLiteral("127.0.0.1"), 4000);
    phone->setResolvedAddress(QStringLiteral("127.0.0.1"), 4001);
    // Answers true for Tablet and Phone and false for Watch. No answer may lead to another
    // resolve() here, since an addition to waiting could invalidate the loop's iterators.
    for (auto& [service, done] : platformBrowser->waiting)
        done(service != watch);
    // The list as browsing started, then Tablet; Phone was removed, Watch
    // did not resolve.
    EXPECT_EQ(recorder.lists, (std::vector<QStringList>{{}, {QStringLiteral("Tablet")}}));
    EXPECT_TRUE(log.lines.filter(QStringLiteral("Flickstage: Cannot resolve Watch")).size() == 1)
        << log.lines.join(QLatin1Char('\n')).toStdString();
    platformBrowser->removed(tablet);
    EXPECT_EQ(recorder.lists.back(), QStringList());
    platformBrowser->removed(tablet);  // not listed any more: no change
    // The start, Tablet listed and Tablet gone make three; the repeated removal adds none.
    EXPECT_EQ(recorder.lists.size(), 3u);
}

// With a real discovery daemon: scripts/avahi-test.sh runs this test program
// again in namespaces of its own, where a private avahi-daemon serves the
// loopback interface alone and avahi-publish announces the peer.
TEST(AvahiDiscovery, VerifiesADeviceAnnouncedByTheDaemon)
{
    // Outside the namespace the test only starts the second run and ends; everything below happens
    // in the inner process.
    if (!flicktest::inAvahiNamespace()) {
        flicktest::rerunInAvahiNamespace("AvahiDiscovery.*",
                                         {"/usr/bin/avahi-publish", "/usr/bin/avahi-browse", "/usr/bin/python3"});
        return;
    }
    Peer tablet({QStringLiteral("device"), QStringLiteral("deviceInfo")});
    ASSERT_NE(tablet.port(), 0) << tablet.errors().toStdString();
    QProcess publisher;
    // avahi-publish keeps a service announced for as long as it runs, so the process has to live
    // until the device is meant to vanish. The type must match the one stored in the defaults
    // below.
    publisher.start(QStringLiteral("/usr/bin/avahi-publish"),
                    {QStringLiteral("-s"), QStringLiteral("Tablet"), QStringLiteral("_flicktest._tcp"),
                     QString::number(tablet.port())});
    ASSERT_TRUE(publisher.waitForStarted(5000));
    testsupport::LogCapture log;
    platform::UserDefaults::standardUserDefaults().setString(QStringLiteral("_flicktest._tcp"), DLFlickstageServiceTypeKey);
    DLFlickstageServiceProvider::reset();
    DLFlickstageServiceProvider::setBrowserFactory({});  // the daemon's browser
    DLFlickstageServiceProvider::launch();
    EXPECT_TRUE(flicktest::spinUntil([] { return DLFlickstageServiceProvider::services().size() == 1; }, 20000))
        << log.lines.join(QLatin1Char('\n')).toStdString();
    // A plain condition instead of an assertion: a failure above must still reach the clean-up at
    // the end, and front() needs a non-empty list.
    if (DLFlickstageServiceProvider::services().size() == 1) {
        const platform::NetServicePtr service = DLFlickstageServiceProvider::services().front();
        EXPECT_EQ(service->name(), QStringLiteral("Tablet"));
        EXPECT_EQ(service->hostAddress(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(service->port(), tablet.port());
        EXPECT_TRUE(tablet.nextLine().startsWith(QStringLiteral("hello ")));
    }
    // The announcement withdrawn: the device is gone.
    publisher.terminate();
    publisher.waitForFinished(5000);
    EXPECT_TRUE(flicktest::spinUntil([] { return DLFlickstageServiceProvider::services().empty(); }, 20000));
    // No fixture here, so the provider, the defaults and the threads are cleared by hand, in the
    // order TearDown() uses.
    DLFlickstageServiceProvider::reset();
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(DLFlickstageServiceTypeKey);
    EXPECT_TRUE(flicktest::waitForThreadsToEnd());
}
