// Usage events: recording, the queue, batches posted to a scripted server on
// 127.0.0.1, and the checks on addresses, details and certificates.

#include "foundation/NRVAnalytics.h"

#include "foundation/ServiceAddress.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "support/ScriptedServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <optional>

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

// Gives each test its own defaults file, installed as the standard defaults, so event numbers
// begin at 0 again and no address is carried over. The executor is a manual one: work scheduled on
// it runs when a test calls runPending, which lets a test look at the queue before and after a
// batch is sent.
class NRVAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works with
        // defaults that have no directory behind them.
        ASSERT_TRUE(dir.isValid());
        reloadDefaults();
    }
    void TearDown() override
    {
        // Uploads have to end before the defaults are taken away. One still running could
        // otherwise finish during a later test and change what that test sees.
        testsupport::waitUntil([] { return NRVAnalytics::uploadsInProgress() == 0; });
        platform::UserDefaults::setStandardUserDefaults(nullptr);
    }
    // Opens a new defaults object on the same file and makes it the standard one. Called in the
    // middle of a test it plays the part of a relaunch: what was stored is read again from the
    // file.
    void reloadDefaults()
    {
        defaults = std::make_shared<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.cbor")));
        platform::UserDefaults::setStandardUserDefaults(defaults);
    }
    void setAddress(const QUrl& url) { defaults->setObject(Value(url.toString()), DLUsageEventsAddressKey); }
    static void record(int count, const QString& name = QStringLiteral("e"))
    {
        for (int i = 0; i < count; ++i)
            NRVAnalytics::sendEventWithName(name);
    }
    // ASSERT_TRUE returns from the function it stands in, which is why this helper is void. A
    // timeout marks the test as failed, but the calling test carries on with its next line.
    static void waitForUploads()
    {
        ASSERT_TRUE(testsupport::waitUntil([] { return NRVAnalytics::uploadsInProgress() == 0; }));
    }
    // The events of a posted body.
    static QJsonArray postedEvents(const QByteArray& body)
    {
        EXPECT_TRUE(body.startsWith("events="));
        // Skips the 7 characters of "events=".
        QByteArray encoded = body.mid(7);
        // Plus signs must become spaces before the percent decoding. A real plus arrives as %2B;
        // decoding first would turn it into "+", and this replacement would then make it a space.
        encoded.replace('+', ' ');
        return QJsonDocument::fromJson(QByteArray::fromPercentEncoding(encoded)).array();
    }
    // Reduces events to their number fields, which are stored as strings, so order and gaps can be
    // checked with one list comparison.
    static QStringList numbers(const ValueArray& events)
    {
        QStringList list;
        for (const Value& event : events)
            list << event.toDictionary().value(Value(QStringLiteral("number"))).toString();
        return list;
    }

    // Members are destroyed in reverse order, so the directory, which removes its files when it
    // goes, outlives the services scope and this fixture's pointer to the defaults.
    QTemporaryDir dir;
    std::shared_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<platform::ManualExecutor> executor = std::make_shared<platform::ManualExecutor>();
    // Has to stay below executor, because its initializer uses that pointer and members are
    // initialized in the order they are declared.
    platform::ServicesScope services{platform::Services{{}, {}, {}, executor, {}, {}}};
};

} // namespace

TEST_F(NRVAnalyticsTest, AnEventCarriesExactlyItsFields)
{
    // A fixed UTC time with one-digit month, day, minute and second and with milliseconds, so the
    // expected text "2024-03-05 14:07:09.123" proves both the zero padding and the fraction.
    auto clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123), Qt::UTC));
    platform::ServicesScope clockScope(platform::Services{{}, {}, clock, {}, {}, {}});
    NRVAnalytics::sendEventWithName(QStringLiteral("app_launch"));
    NRVAnalytics::sendEventWithName(QStringLiteral("add_variable"), ValueDictionary{{Value(QStringLiteral("kind")), Value(QStringLiteral("percent"))}});
    const ValueArray events = NRVAnalytics::eventsWaitingToBeSent();
    ASSERT_EQ(events.size(), 2u);
    const ValueDictionary first = events[0].toDictionary();
    QStringList keys;
    for (const Value& key : first.keys())
        keys << key.toString();
    // Sorted because the test is about which keys exist, not about the order in which the
    // dictionary gives them.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"data", "id", "name", "number", "platform", "product", "time"}));
    EXPECT_EQ(first.value(Value(QStringLiteral("time"))).toString(), QStringLiteral("2024-03-05 14:07:09.123"));
    // An event sent without details still carries the data key, with an empty dictionary as its
    // value.
    EXPECT_EQ(first.value(Value(QStringLiteral("data"))).type(), Value::Type::Dictionary);
    EXPECT_TRUE(first.value(Value(QStringLiteral("data"))).toDictionary().isEmpty());
    // The anchors allow nothing but the identifier, one space and digits. The digits are left
    // open, so a change of that number does not break the test.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^com\\.norvane\\.drawlume3 \\d+$"))
                    .match(first.value(Value(QStringLiteral("product"))).toString())
                    .hasMatch());
    EXPECT_EQ(numbers(events), (QStringList{"0", "1"}));
    EXPECT_EQ(events[1].toDictionary().value(Value(QStringLiteral("data"))).toDictionary().value(Value(QStringLiteral("kind"))).toString(),
              QStringLiteral("percent"));
}

TEST_F(NRVAnalyticsTest, NumbersStayConsecutiveAcrossAReload)
{
    record(2);
    // The first two events took numbers 0 and 1. The third must get 2 from the stored counter; a
    // counter that began again would give 0.
    reloadDefaults();
    record(1);
    EXPECT_EQ(numbers(NRVAnalytics::eventsWaitingToBeSent()), (QStringList{"0", "1", "2"}));
    // This is the number the next event will get, not the last one used: three events took 0 to 2.
    EXPECT_EQ(NRVAnalytics::nextEventNumber(), 3);
}

TEST_F(NRVAnalyticsTest, RefusedRecordingsLeaveTheQueueAlone)
{
    // Details are posted as JSON, which has no form for raw bytes, NaN, infinity or keys that are
    // not strings, and a rectangle is refused as well. The infinity sits inside an array, so
    // checking just the top level of the details would miss it.
    const struct {
        const char* what;
        ValueDictionary details;
    } cases[] = {
        {"bytes", ValueDictionary{{Value(QStringLiteral("d")), Value(QByteArray("\x01\x02"))}}},
        {"not a number", ValueDictionary{{Value(QStringLiteral("n")), Value(std::numeric_limits<double>::quiet_NaN())}}},
        {"infinity nested", ValueDictionary{{Value(QStringLiteral("a")), Value(ValueArray{Value(HUGE_VAL)})}}},
        {"a number as key", ValueDictionary{{Value(qint64(1)), Value(QStringLiteral("x"))}}},
        {"a rectangle", ValueDictionary{{Value(QStringLiteral("r")), Value(platform::Rect{0, 0, 1, 1})}}},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps the count at one line per refused event.
        testsupport::LogCapture log;
        NRVAnalytics::sendEventWithName(QStringLiteral("bad"), c.details);
        // Must be an ASSERT, since the next line reads the first entry.
        ASSERT_EQ(log.lines.size(), 1) << c.what;
        EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("EXCEPTION: "))) << c.what;
    }
    EXPECT_TRUE(NRVAnalytics::eventsWaitingToBeSent().empty());
    {
        // A null name takes another path than bad details: it raises a soft assertion, not an
        // exception. This object announces that and has to be alive during the call.
        testsupport::ExpectSoftAssertions expected;
        testsupport::LogCapture log;
        NRVAnalytics::sendEventWithName(QString());
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("ASSERT FAILED: eventName must not be nil")});
    }
    EXPECT_TRUE(NRVAnalytics::eventsWaitingToBeSent().empty());
}

TEST_F(NRVAnalyticsTest, TheHundredthEventSendsOneBatchOfAHundred)
{
    testsupport::ScriptedServer server;
    setAddress(server.url());
    record(99);
    // Runs whatever the recordings scheduled. With 99 events, one short of a batch, no upload may
    // start and the queue must be untouched.
    executor->runPending(0);
    EXPECT_EQ(NRVAnalytics::uploadsInProgress(), 0);
    EXPECT_EQ(NRVAnalytics::eventsWaitingToBeSent().size(), 99u);
    record(1);
    executor->runPending(0);
    // Checked before waiting for the server: the batch leaves the queue when its upload starts,
    // not when the answer comes.
    EXPECT_TRUE(NRVAnalytics::eventsWaitingToBeSent().empty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requests().size() == 1; }));
    // The server having the request does not mean that the client has handled the answer, so both
    // waits are needed before the final state is checked.
    waitForUploads();
    const testsupport::ScriptedRequest& request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/");
    EXPECT_EQ(request.headers.at("content-type"), "application/x-www-form-urlencoded");
    const QJsonArray posted = postedEvents(request.body);
    ASSERT_EQ(posted.size(), 100);
    // The oldest event comes first in the body: numbers 0 to 99 for the hundred events.
    EXPECT_EQ(posted.first().toObject().value(QStringLiteral("number")).toString(), QStringLiteral("0"));
    EXPECT_EQ(posted.last().toObject().value(QStringLiteral("number")).toString(), QStringLiteral("99"));
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_TRUE(NRVAnalytics::eventsWaitingToBeSent().empty());
    // An empty queue sends nothing on the tick.
    NRVAnalytics::timerTick();
    EXPECT_EQ(NRVAnalytics::uploadsInProgress(), 0);
}

// Any answer of the server delivers the batch, whatever its status; a
// connection that fails puts it back in front of what waits now.
TEST_F(NRVAnalyticsTest, AnswersRemoveTheBatchFailuresPutItBack)
{
    enum class Outcome { Removed, Kept };
    const struct {
        const char* what;
        std::optional<testsupport::ScriptedServer::Step> step;  // none: nobody listens
        Outcome outcome;
    } cases[] = {
        {"200", testsupport::ScriptedServer::Step{}, Outcome::Removed},
        {"500", testsupport::ScriptedServer::Step{testsupport::ScriptedServer::Answer::Status, 500, "boom"}, Outcome::Removed},
        {"dropped", testsupport::ScriptedServer::Step{testsupport::ScriptedServer::Answer::Drop}, Outcome::Kept},
        {"refused", std::nullopt, Outcome::Kept},
    };
    for (const auto& c : cases) {
        testsupport::ScriptedServer server;
        // Every request gets the step: the network library sends a post
        // again once when its connection drops before an answer.
        for (int i = 0; i < 3 && c.step; ++i)
            server.addStep(*c.step);
        // Closing the server leaves an address where nothing listens, so the connection is
        // refused.
        if (!c.step)
            server.close();
        setAddress(server.url());
        // A case that keeps its batch leaves three events behind, which would otherwise be sent
        // along with the next case.
        NRVAnalytics::setEventsWaitingToBeSent({});
        record(2, QStringLiteral("A"));
        NRVAnalytics::sendAllWaitingEvents();
        // Recorded after the batch of two has left the queue and before its outcome is handled.
        // That makes the place of the returned events visible: "A", "A", "B" when they go in
        // front, "B", "A", "A" if they were appended.
        record(1, QStringLiteral("B"));
        waitForUploads();
        QStringList names;
        for (const Value& event : NRVAnalytics::eventsWaitingToBeSent())
            names << event.toDictionary().value(Value(QStringLiteral("name"))).toString();
        const QStringList expected = c.outcome == Outcome::Kept ? QStringList{"A", "A", "B"} : QStringList{"B"};
        EXPECT_EQ(names, expected) << c.what;
        // Shows that the dropped case failed after a request had arrived and not because the
        // server was never reached. The refused case has no step and cannot have requests.
        if (c.step)
            EXPECT_FALSE(server.requests().empty()) << c.what;
    }
}

TEST_F(NRVAnalyticsTest, TheQueueKeepsTheNewestThousand)
{
    // Fills the queue directly up to its limit. The entries have a number and nothing else, which
    // is all that numbers() reads.
    ValueArray full;
    for (int i = 0; i < NRVAnalytics::maximumWaitingEvents; ++i)
        full.push_back(Value(ValueDictionary{{Value(QStringLiteral("number")), Value(QString::number(i))}}));
    NRVAnalytics::setEventsWaitingToBeSent(full);
    // Moves the stored counter on, so that new events continue after 999. The two recorded next
    // get 1000 and 1001, push out 0 and 1, and leave 2 to 1001.
    defaults->setObject(Value(qint64(1000)), QStringLiteral("NRVAnalyticsEventNumber"));
    testsupport::LogCapture log;
    record(2);
    const ValueArray events = NRVAnalytics::eventsWaitingToBeSent();
    ASSERT_EQ(events.size(), size_t(NRVAnalytics::maximumWaitingEvents));
    const QStringList kept = numbers(events);
    EXPECT_EQ(kept.first(), QStringLiteral("2"));
    EXPECT_EQ(kept.last(), QStringLiteral("1001"));
    // One log line for each of the two events that were pushed out.
    EXPECT_EQ(log.lines.size(), 2);
    // A failed upload of a full queue while more events came keeps the limit too.
    testsupport::ScriptedServer server;
    server.close();
    setAddress(server.url());
    NRVAnalytics::sendAllWaitingEvents();
    // These five arrive while older events are out for upload. When the failed upload puts those
    // back there are five too many, and the queue has to be cut to the limit again.
    record(5);
    waitForUploads();
    EXPECT_EQ(NRVAnalytics::eventsWaitingToBeSent().size(), size_t(NRVAnalytics::maximumWaitingEvents));
}

TEST_F(NRVAnalyticsTest, WithoutAnAllowedAddressNothingIsRequested)
{
    testsupport::ScriptedServer server;
    // Carries the port of the running server, so if this address were accepted by mistake there
    // would be a listener to count the connection.
    const QString plainOther = QStringLiteral("http://localhost:%1/").arg(server.port());
    for (const QString& address : {QString(), QStringLiteral("   "), plainOther, QStringLiteral("ftp://127.0.0.1/"),
                                   QStringLiteral("not a url")}) {
        if (address.isNull())
            defaults->setObject(Value(), DLUsageEventsAddressKey);  // the registered default: nothing
        else
            defaults->setObject(Value(address), DLUsageEventsAddressKey);
        // Enough events for a full batch, so the ordinary sending path is tried through the
        // executor; applicationWillTerminate then tries the path taken at exit. Neither may start
        // an upload.
        record(NRVAnalytics::batchSize);
        executor->runPending(0);
        NRVAnalytics::applicationWillTerminate(0);
        EXPECT_EQ(NRVAnalytics::uploadsInProgress(), 0) << address.toStdString();
        // The batch that would have gone out is dropped.
        EXPECT_TRUE(NRVAnalytics::eventsWaitingToBeSent().empty()) << address.toStdString();
    }
    // Lets the event loop handle connections that may be pending, so that the count of 0 is not
    // just a matter of reading it too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST(ServiceAddressTest, OnlyHttpsOrLoopbackHttp)
{
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://example.invalid/", true},
        {"https://127.0.0.1:8443/", true},
        {"http://127.0.0.1:8080/", true},
        {"http://[::1]:8080/", true},
        {"http://localhost/", false},
        {"http://example.invalid/", false},
        {"http://127.0.0.2/", false},
        {"ftp://127.0.0.1/", false},
        {"https:///nohost", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DLServiceAddressIsAllowed(QUrl(QString::fromUtf8(c.url))), c.allowed) << c.url;
}

TEST_F(NRVAnalyticsTest, TheFormBodyDecodesToThePostedJson)
{
    if (!testsupport::haveProgram(QStringLiteral("python3"))) {
        // Where the tools are required a missing program is a failure; this line then returns
        // before the skip below is reached.
        ASSERT_FALSE(testsupport::toolsRequired()) << "python3 is missing";
        GTEST_SKIP() << "python3 is missing";
    }
    testsupport::ScriptedServer server;
    setAddress(server.url());
    // The target holds the characters that have a meaning in a form body: space, "&", "=", "+" and
    // "%". The other pair puts text outside ASCII into both key and value, including an emoji that
    // takes two UTF-16 units.
    NRVAnalytics::sendEventWithName(QStringLiteral("export_code"),
                                    ValueDictionary{{Value(QStringLiteral("target")), Value(QStringLiteral("a b&c=d+e%f"))},
                                                    {Value(QStringLiteral("ü")), Value(QStringLiteral("Grüße 日本 🎨"))}});
    // Copied first because sending empties the queue, and the posted body is compared with the one
    // built from these same events.
    const ValueArray queued = NRVAnalytics::eventsWaitingToBeSent();
    NRVAnalytics::sendAllWaitingEvents();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requests().size() == 1; }));
    const QByteArray body = server.requests()[0].body;
    EXPECT_EQ(body, NRVAnalytics::bodyForEvents(queued));
    QByteArray decoded;
    // Decodes the body with a separate implementation, so an encoding error mirrored in the C++
    // helper cannot hide. The script fails on bytes outside ASCII, on malformed pairs and on
    // anything but a single events field; an unescaped "&" would break the value apart. A failed
    // assertion makes the exit code nonzero.
    ASSERT_EQ(testsupport::runProgram(
                  QStringLiteral("python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import sys, urllib.parse\n"
                                  "form = urllib.parse.parse_qs(sys.stdin.buffer.read().decode('ascii'), strict_parsing=True)\n"
                                  "assert list(form) == ['events'] and len(form['events']) == 1\n"
                                  "sys.stdout.buffer.write(form['events'][0].encode('utf-8'))\n")},
                  &decoded, body),
              0);
    const QJsonArray events = QJsonDocument::fromJson(decoded).array();
    ASSERT_EQ(events.size(), 1);
    const QJsonObject data = events[0].toObject().value(QStringLiteral("data")).toObject();
    EXPECT_EQ(data.value(QStringLiteral("target")).toString(), QStringLiteral("a b&c=d+e%f"));
    EXPECT_EQ(data.value(QStringLiteral("ü")).toString(), QStringLiteral("Grüße 日本 🎨"));
}

TEST_F(NRVAnalyticsTest, ServerCertificatesAreValidated)
{
    if (!testsupport::haveProgram(QStringLiteral("openssl"))) {
        ASSERT_FALSE(testsupport::toolsRequired()) << "openssl is missing";
        GTEST_SKIP() << "openssl is missing";
    }
    QTemporaryDir certificates;
    const testsupport::TestCertificates made = testsupport::makeTestCertificates(certificates.path());
    ASSERT_TRUE(made.error.isEmpty()) << made.error.toStdString();
    {
        testsupport::ScriptedServer selfSigned(made.selfSignedCertificate, made.selfSignedKey);
        setAddress(selfSigned.url());
        record(3);
        NRVAnalytics::sendAllWaitingEvents();
        waitForUploads();
        // The client gives up during the TLS handshake, before it sends any request, and the three
        // events return to the queue.
        EXPECT_TRUE(selfSigned.requests().empty());
        EXPECT_EQ(NRVAnalytics::eventsWaitingToBeSent().size(), 3u);
    }
    {
        // Nothing new is recorded in this block: it works with the three events the refused upload
        // left waiting.
        testsupport::ScriptedServer trusted(made.signedCertificate, made.signedKey);
        setAddress(trusted.url());
        {
            // Without the authority the client refuses this server too.
            NRVAnalytics::sendAllWaitingEvents();
            waitForUploads();
            EXPECT_TRUE(trusted.requests().empty());
        }
        // From here on the authority is accepted, until the block ends. Server, certificate and
        // events are unchanged, so the authority alone explains why this upload succeeds.
        testsupport::TrustedAuthorityScope trust(made.authority);
        NRVAnalytics::sendAllWaitingEvents();
        ASSERT_TRUE(testsupport::waitUntil([&] { return trusted.requests().size() == 1; }));
        waitForUploads();
        // Three events after two refused attempts: none was lost or doubled on its way back to the
        // queue.
        EXPECT_EQ(postedEvents(trusted.requests()[0].body).size(), 3);
        EXPECT_TRUE(NRVAnalytics::eventsWaitingToBeSent().empty());
    }
}
