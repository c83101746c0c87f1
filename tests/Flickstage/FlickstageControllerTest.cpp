// Devices and the update flow of a document's live-preview controller, with
// fake time (a manual clock and executor), the loopback browser and
// flick_peer.py playing the companion device on 127.0.0.1.
#include "FlickPeerSupport.h"

#include "Flickstage/DLFlickstageController.h"
#include "Flickstage/DLFlickstageDevice.h"
#include "Flickstage/DLFlickstageServiceProvider.h"
#include "app/AppTestSupport.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "platform/Bitmap.h"
#include "platform/NumberFormat.h"
#include "platform/ServiceDiscovery.h"
#include "platform/Services.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

using flicktest::Peer;

namespace {

// Runs each task when the manual clock reaches its due time (posting time +
// delay), so a task that posts another with a delay waits for the clock.
class ClockDrivenExecutor : public platform::Executor {
public:
    // Takes the same clock that the tested code reads through platform::Services, so due times and
    // the time the code sees cannot drift apart.
    explicit ClockDrivenExecutor(std::shared_ptr<platform::ManualClock> clock) : m_clock(std::move(clock)) {}
    // Moves the clock by the whole amount first and then runs what is due, earliest first. A task
    // therefore sees the final time, not its own due time: in advance(5), a task due at 3 that
    // posts another with a delay of 3 makes it due at 8, not 6. Tasks posted without delay still
    // run in the same call, so one that keeps reposting itself that way would loop for ever.
    void advance(double seconds)
    {
        m_clock->advance(seconds);
        const double now = m_clock->timeIntervalSinceReferenceDate();
        for (;;) {
            auto next = std::min_element(m_tasks.begin(), m_tasks.end(),
                                         [](const Entry& a, const Entry& b) { return a.due < b.due; });
            // The end test must come first, as an empty list has no entry to look at. A task due
            // exactly now does run, which lets tests advance by precisely one interval.
            if (next == m_tasks.end() || next->due > now)
                return;
            // The task is moved out and its entry erased before it runs, because it may post
            // another one. That grows the vector and would leave `next` dangling.
            Task task = std::move(next->task);
            m_tasks.erase(next);
            task();
        }
    }
    int pendingCount() const { return int(m_tasks.size()); }

protected:
    void schedule(double delaySeconds, Task task) override
    {
        // Posting only queues, even with a delay of 0; nothing runs until the test calls
        // advance().
        m_tasks.push_back({m_clock->timeIntervalSinceReferenceDate() + delaySeconds, std::move(task)});
    }

private:
    struct Entry {
        double due;
        Task task;
    };
    std::shared_ptr<platform::ManualClock> m_clock;
    // Kept in posting order, not sorted by time. As min_element returns the first of equal
    // entries, tasks with the same due time run in the order they were posted.
    std::vector<Entry> m_tasks;
};

// Stands in for the controller's user interface. An alert is kept as one string,
// "message|informative", so a test can compare the whole list at once and notice a surplus alert
// too.
class RecordingFlickPresenter : public DLFlickstagePresenter {
public:
    void refreshViews() override { ++refreshes; }
    void showAlert(const QString& message, const QString& informative) override
    {
        alerts.append(message + QLatin1Char('|') + informative);
    }
    int refreshes = 0;
    QStringList alerts;
};

// Sets up fake discovery and fake time around the document fixture while the connections to the
// peer stay real. Timers therefore move with advance(), whereas anything that crosses the socket
// has to be awaited with expectLine() or spinUntil().
class FlickstageControllerTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // The value comes first and the key second. The type has to match the one the tests give
        // to their own NetService objects.
        defaults().setString(QStringLiteral("_flicktest._tcp"), DLFlickstageServiceTypeKey);
        // The provider's state is static and would otherwise carry services over from an earlier
        // test.
        DLFlickstageServiceProvider::reset();
        DLFlickstageServiceProvider::setBrowserFactory([this] {
            auto browser = std::make_unique<platform::LoopbackServiceBrowser>();
            // The provider gets ownership; the plain pointer is kept so that announce() can feed
            // the browser. It is null until the provider asks for a browser and must not be used
            // after the provider is reset.
            m_browser = browser.get();
            return browser;
        });
        m_services = std::make_unique<platform::ServicesScope>(platform::Services{
            .clock = m_clock, .executor = m_executor});
    }
    void TearDown() override
    {
        // Controllers go first, while the provider, the clock and the executor they work with are
        // still in place. Their connections then have to end before the thread check below can
        // succeed.
        m_controllers.clear();
        DLFlickstageServiceProvider::reset();
        // The factory captures this fixture, so it must not stay behind in the static provider.
        DLFlickstageServiceProvider::setBrowserFactory({});
        m_services.reset();
        EXPECT_TRUE(flicktest::waitForThreadsToEnd());
        DocumentTest::TearDown();
    }

    DLFlickstageController& controllerFor(const std::shared_ptr<DLDocument>& document)
    {
        auto controller = std::make_unique<DLFlickstageController>();
        controller->setDocument(document);
        controller->setPresenter(&presenter);
        // Comes after the document and presenter are set. Services known by now already show up as
        // devices when it returns, which the tests with two documents rely on.
        controller->awakeFromNib();
        m_controllers.push_back(std::move(controller));
        // The vector holds pointers, so this reference stays good when a later call adds another
        // controller.
        return *m_controllers.back();
    }

    // Discovery with the peer announced and verified as "Tablet".
    platform::NetServicePtr announce(Peer& peer)
    {
        // Launching comes first, as m_browser is filled in by the factory set in SetUp().
        DLFlickstageServiceProvider::launch();
        auto service = m_browser->announce(QStringLiteral("Tablet"), peer.port());
        // The service is listed after a real exchange with the peer, hence the wait. That exchange
        // is the peer's connection 1, so a device connected later shows up in its lines as 2, and
        // after a reconnection as 3.
        EXPECT_TRUE(flicktest::spinUntil([] { return DLFlickstageServiceProvider::services().size() == 1; }));
        return service;
    }

    // Reads the peer's lines until `expected`; false when it never comes.
    bool expectLine(Peer& peer, const QString& expected)
    {
        // An empty string means that nothing came within 10 s or that the peer ended. The time
        // limit applies to each line, not to the whole search.
        for (QString line = peer.nextLine(); !line.isEmpty(); line = peer.nextLine()) {
            // Skipped lines are consumed, so expectations must follow the order in which the peer
            // prints. They remain in `seen`, where tests can later check that something did not
            // appear.
            seen.append(line);
            if (line == expected)
                return true;
        }
        return false;
    }
    // Everything the peer printed so far and within a short while.
    QStringList drain(Peer& peer)
    {
        for (QString line = peer.nextLine(300); !line.isEmpty(); line = peer.nextLine(300))
            seen.append(line);
        // Returns the lines gathered since the test began, not just the new ones, so callers
        // filter by connection number.
        return seen;
    }

    void advance(double seconds) { m_executor->advance(seconds); }

    std::shared_ptr<DLImage> addImage(const std::shared_ptr<DLDocument>& document, const QString& name)
    {
        auto image = document->library()->addImageWithName(name);
        DLImage::Resources resources;
        for (double scale : {1.0, 2.0}) {
            // Both resources cover the same 4 x 4 points: 4 x 4 pixels at scale 1 and 8 x 8 at
            // scale 2. This gives the controller a choice to make for the device's screen.
            platform::Bitmap bitmap(int(4 * scale), int(4 * scale), true);
            bitmap.fill(0xFF102030u);
            resources.push_back(DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap, scale), scale));
        }
        image->setImageResources(resources);
        return image;
    }

    static void change(const std::shared_ptr<DLDocument>& document, const std::function<void()>& body)
    {
        // The bracket closes when this function returns, after the body, so the document reports
        // the edit as finished before the next statement of the test.
        DLChangeBracket bracket(document);
        body();
    }

    QString logText() const { return m_log.lines.join(QLatin1Char('\n')); }

    RecordingFlickPresenter presenter;
    QStringList seen;
    testsupport::LogCapture m_log;
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    // Must stay below m_clock: members are initialized in the order of declaration, and the
    // executor copies that pointer.
    std::shared_ptr<ClockDrivenExecutor> m_executor = std::make_shared<ClockDrivenExecutor>(m_clock);
    std::unique_ptr<platform::ServicesScope> m_services;
    platform::LoopbackServiceBrowser* m_browser = nullptr;
    std::vector<std::unique_ptr<DLFlickstageController>> m_controllers;
};

} // namespace

TEST_F(FlickstageControllerTest, OneUpdateInFlightAndOnlyTheNewestWaits)
{
    FLICK_REQUIRE_PYTHON();
    Peer peer({QStringLiteral("live-device"), QStringLiteral("2")});
    ASSERT_NE(peer.port(), 0) << peer.errors().toStdString();
    auto document = newDocument();
    document->setProjectName(QStringLiteral("First"));
    auto logo = addImage(document, QStringLiteral("logo"));
    auto banner = addImage(document, QStringLiteral("banner"));
    DLFlickstageController& controller = controllerFor(document);
    announce(peer);
    ASSERT_EQ(controller.devices().size(), 1u);
    const DLFlickstageDevicePtr device = controller.devices().front();
    ASSERT_TRUE(expectLine(peer, QStringLiteral("1 hello")));

    // Connecting pings at once and sends the full payload in the same step.
    controller.connectDevice(device);
    EXPECT_EQ(controller.connectedDevices().size(), 1u);
    ASSERT_TRUE(expectLine(peer, QStringLiteral("2 ping"))) << seen.join(QLatin1Char('\n')).toStdString();
    // Whole lines are compared, so the order counts: banner stands before logo although it was
    // added later. Both have a scale 1 resource as well, but a single bitmap per image is sent.
    const QString full = QStringLiteral("2 update First bitmaps=%1@2x,%2@2x").arg(banner->identifier(), logo->identifier());
    ASSERT_TRUE(expectLine(peer, full)) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(device->isWaitingForClientToRespond());

    // Two changes in flight: the first (the only one carrying the renamed
    // image's bitmap) is replaced by the second.
    change(document, [&] { logo->setName(QStringLiteral("brand")); });
    // Nothing has answered the full payload yet, so this update takes the place of the one still
    // waiting. The device will get "Second" without a separate update for the rename.
    change(document, [&] { document->setProjectName(QStringLiteral("Second")); });
    EXPECT_TRUE(m_log.lines.contains(QStringLiteral("Flickstage: Waiting to update: ") + device->description()))
        << logText().toStdString();
    peer.command(QStringLiteral("send 2 update done"));
    ASSERT_TRUE(expectLine(peer, QStringLiteral("2 update Second bitmaps=")))
        << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m_log.lines.contains(QStringLiteral("Flickstage: Sending waited update: ") + device->description()));
    // `seen` holds each line read so far, so this covers the skipped ones too.
    EXPECT_TRUE(seen.filter(QStringLiteral("brand@")).isEmpty()) << seen.join(QLatin1Char('\n')).toStdString();

    // A pong releases the waiting update as "update done" does, and the
    // next ping follows 3 s after an answer in time.
    change(document, [&] { document->setProjectName(QStringLiteral("Third")); });
    // The ping went out at 0 s and is answered at 1 s, within the 3 s limit. With an interval of 3
    // s the next one is due at 4 s: the steps below go to 3.5 s, where nothing may be pending, and
    // then to 4 s.
    advance(1);
    peer.command(QStringLiteral("send 2 pong"));
    ASSERT_TRUE(expectLine(peer, QStringLiteral("2 update Third bitmaps=")))
        << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(device->didTimeOut());
    EXPECT_FALSE(device->isWaitingForPing());
    // (Only the answer's own time counts: the ping follows 3 s after it.)
    advance(DLFlickstageController::kPingInterval - 0.5);
    EXPECT_FALSE(device->isWaitingForPing());
    advance(0.5);
    ASSERT_TRUE(expectLine(peer, QStringLiteral("2 ping")));
    EXPECT_TRUE(device->isWaitingForPing());
    EXPECT_TRUE(device->isConnected());
}

TEST_F(FlickstageControllerTest, UnansweredPingDisconnectsUntilTheServicesChange)
{
    FLICK_REQUIRE_PYTHON();
    Peer peer({QStringLiteral("live-device"), QStringLiteral("none")});
    ASSERT_NE(peer.port(), 0) << peer.errors().toStdString();
    auto document = newDocument();
    document->setProjectName(QStringLiteral("First"));
    auto logo = addImage(document, QStringLiteral("logo"));
    DLFlickstageController& controller = controllerFor(document);
    announce(peer);
    const DLFlickstageDevicePtr device = controller.devices().front();
    controller.connectDevice(device);
    // A description without "screenScale" gets the bitmaps of scale 0.
    const QString zeroScale = logo->identifier() + QLatin1Char('@')
                            + platform::formatRoundTrip(logo->scaleOfBestAvailableImageWithScale(0)) + QLatin1Char('x');
    // The "2 ping" line is skipped over on the way. It stays unanswered, which is what the next
    // step needs.
    ASSERT_TRUE(expectLine(peer, QStringLiteral("2 update First bitmaps=") + zeroScale))
        << seen.join(QLatin1Char('\n')).toStdString();

    // Unanswered when its timer fires after 3 s: timed out.
    advance(DLFlickstageDevice::kPingTimeout);
    EXPECT_TRUE(m_log.lines.contains(QStringLiteral("Flickstage: Timed out ") + device->description()))
        << logText().toStdString();
    // No waiting is needed here, since advance() ran the timer on this thread. The peer notices
    // the closed socket in its own time, so its "eof" is awaited.
    EXPECT_FALSE(device->isConnected());
    EXPECT_TRUE(device->didTimeOut());
    ASSERT_TRUE(expectLine(peer, QStringLiteral("2 eof")));

    // The next service change reconnects it; the full payload waits for the
    // first pong, since the earlier update was never acknowledged.
    DLFlickstageServiceProvider::setServices(DLFlickstageServiceProvider::services());
    EXPECT_TRUE(m_log.lines.contains(QStringLiteral("Flickstage: Reconnecting: ") + device->description()));
    // Passing the provider its own list is enough to count as a service change. The device is
    // still remembered as connected by hand, so the controller connects it again.
    EXPECT_TRUE(device->isConnected());
    ASSERT_TRUE(expectLine(peer, QStringLiteral("3 ping")));
    // The filter names connection 3 because drain() also returns the "2 update" line from before
    // the timeout.
    EXPECT_TRUE(drain(peer).filter(QStringLiteral("3 update")).isEmpty());
    peer.command(QStringLiteral("send 3 pong"));
    EXPECT_TRUE(expectLine(peer, QStringLiteral("3 update First bitmaps=") + zeroScale))
        << seen.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FlickstageControllerTest, RejectedUpdateDisconnectsForgetsAndAlerts)
{
    FLICK_REQUIRE_PYTHON();
    Peer peer({QStringLiteral("live-device"), QStringLiteral("2")});
    ASSERT_NE(peer.port(), 0) << peer.errors().toStdString();
    auto document = newDocument();
    change(document, [&] { document->setLooksmithName(QStringLiteral("shop kit")); });
    DLFlickstageController& controller = controllerFor(document);
    announce(peer);
    const DLFlickstageDevicePtr device = controller.devices().front();
    controller.connectDevice(device);
    // Connecting by hand records the service name. This list is what brings a device back after a
    // service change, so the rejection has to clear it as well as close the connection.
    EXPECT_TRUE(controller.manuallyConnectedServiceNames().contains(QStringLiteral("Tablet")));
    ASSERT_TRUE(expectLine(peer, QStringLiteral("2 ping")));
    peer.command(QStringLiteral("send 2 unknown looksmith"));
    ASSERT_TRUE(flicktest::spinUntil([&] { return !device->isConnected(); }));
    EXPECT_TRUE(controller.manuallyConnectedServiceNames().isEmpty());
    // Comparing the whole list also requires that there is just one alert. The text names the
    // document's looksmithIdentifier(), which need not equal the name set above.
    EXPECT_EQ(presenter.alerts,
              QStringList{QStringLiteral("\u201cTablet\u201d is not compatible|There is no Looksmith named \u201c%1\u201d "
                                         "in the running app.")
                              .arg(document->looksmithIdentifier())});
    EXPECT_TRUE(expectLine(peer, QStringLiteral("2 eof")));
    // Forgotten: a later service change does not bring it back.
    DLFlickstageServiceProvider::setServices(DLFlickstageServiceProvider::services());
    EXPECT_FALSE(device->isConnected());
}

// Without a peer: services that never resolve still make devices, and a
// device connected to one counts as connected (its client exists).
TEST_F(FlickstageControllerTest, ServiceChangesWaitForTheDocumentToSettle)
{
    // Has no address or port, so no connection can come about. It is enough to test how the list
    // of devices is built.
    auto unresolved = std::make_shared<platform::NetService>(QStringLiteral("Phone"), QStringLiteral("_flicktest._tcp"),
                                                             QStringLiteral("local"));
    struct Case {
        const char* name;
        bool loaded;
        bool inBracket;
    };
    const Case cases[] = {{"settled", true, false}, {"inside a change", true, true}, {"still loading", false, false}};
    for (const Case& c : cases) {
        // Empties the list left by the previous case; otherwise the new controller would find the
        // service at once and the first check would not test the change.
        DLFlickstageServiceProvider::reset();
        auto document = c.loaded ? newDocument() : DLDocument::document();
        DLFlickstageController& controller = controllerFor(document);
        {
            // Optional, so that one body serves the three cases: the bracket exists for "inside a
            // change" alone and closes at the end of this block, before the list is checked again.
            std::optional<DLChangeBracket> bracket;
            if (c.inBracket)
                bracket.emplace(document);
            DLFlickstageServiceProvider::setServices({unresolved});
            // True for the first case only. In the other two the device list stays empty and the
            // controller notes that it must refresh later.
            const bool settled = c.loaded && !c.inBracket;
            EXPECT_EQ(controller.devices().size(), settled ? 1u : 0u) << c.name;
            EXPECT_EQ(controller.shouldRefreshDevicesAsSoonAsDocumentFinishesChanging(), !settled) << c.name;
            if (c.inBracket)
                document->setProjectName(QStringLiteral("Moved"));
        }
        // This document was made without finishing its load; doing so now is what lets the
        // postponed refresh happen. The "settled" case needs no further event, as its list was
        // built at once.
        if (!c.loaded)
            document->finishLoading();
        // The next document-changed notification rebuilds the list.
        EXPECT_EQ(controller.devices().size(), 1u) << c.name;
        EXPECT_FALSE(controller.shouldRefreshDevicesAsSoonAsDocumentFinishesChanging()) << c.name;
        EXPECT_EQ(controller.devices().front()->netService(), unresolved) << c.name;
    }
}

TEST_F(FlickstageControllerTest, LooksmithNameChangeDisconnectsEveryDocumentsDevices)
{
    auto service = std::make_shared<platform::NetService>(QStringLiteral("Phone"), QStringLiteral("_flicktest._tcp"),
                                                          QStringLiteral("local"));
    // Set before the controllers exist, so this also covers picking up services that are already
    // known.
    DLFlickstageServiceProvider::setServices({service});
    auto first = newDocument();
    auto second = newDocument();
    DLFlickstageController& one = controllerFor(first);
    DLFlickstageController& two = controllerFor(second);
    one.connectDevice(one.devices().front());
    two.connectDevice(two.devices().front());
    ASSERT_EQ(one.connectedDevices().size() + two.connectedDevices().size(), 2u);
    // The same service, one device per controller, kept across rebuilds.
    EXPECT_NE(one.devices().front(), two.devices().front());
    const DLFlickstageDevicePtr kept = one.devices().front();
    DLFlickstageServiceProvider::setServices({service});
    // A rebuild must reuse the device object for a service that is still there. A new object would
    // start out unconnected and drop the live connection.
    EXPECT_EQ(one.devices().front(), kept);
    EXPECT_TRUE(kept->isConnected());

    // The edit is made in the second document alone, yet the first document's device must be
    // disconnected too.
    change(second, [&] { second->setLooksmithName(QStringLiteral("Renamed")); });
    EXPECT_TRUE(one.connectedDevices().empty());
    EXPECT_TRUE(two.connectedDevices().empty());
    // Forgotten as well as disconnected, so the next service change does not reconnect it.
    EXPECT_TRUE(one.manuallyConnectedServiceNames().isEmpty());
}

TEST_F(FlickstageControllerTest, DeviceDescriptionAndTimerHeldWeakly)
{
    auto service = std::make_shared<platform::NetService>(QStringLiteral("Phone"), QStringLiteral("_flicktest._tcp"),
                                                          QStringLiteral("local"));
    auto device = DLFlickstageDevice::deviceWithNetService(service);
    // Matches text such as <DLFlickstageDevice:0x55d0 “Phone” (0x55e8)>. Just the shape is tested,
    // as the addresses differ from run to run.
    const QRegularExpression shape(QStringLiteral("^<DLFlickstageDevice:0x[0-9a-f]+ \u201cPhone\u201d \\(0x[0-9a-f]+\\)>$"));
    EXPECT_TRUE(shape.match(device->description()).hasMatch()) << device->description().toStdString();

    // Pinging needs a connection; a device gone before its timer fires is left alone.
    device->ping();
    EXPECT_FALSE(device->isWaitingForPing());
    struct Silent : DLFlickstageDeviceDelegate {
        void deviceRejectedUpdate(DLFlickstageDevice&) override {}
        // Counts a report whether or not the ping was answered in time, so zero means that the
        // timer told the delegate nothing at all.
        void devicePingReturnedInTime(DLFlickstageDevice&, bool) override { ++reports; }
        int reports = 0;
    } delegate;
    device->connectWithDelegate(&delegate);
    device->ping();
    EXPECT_TRUE(device->isWaitingForPing());
    // Drops the test's only reference while the ping timer is still queued. If the timer's task
    // owned the device, it would live on and report a timeout in the next step.
    device.reset();
    advance(DLFlickstageDevice::kPingTimeout);
    EXPECT_EQ(delegate.reports, 0);
    // An empty queue proves that the timer did come due and posted nothing further. Without this
    // check, zero reports could also mean that it was still waiting.
    EXPECT_EQ(m_executor->pendingCount(), 0);
}
