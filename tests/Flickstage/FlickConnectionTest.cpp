// The connection against an independent peer (flick_peer.py) on 127.0.0.1.
#include "FlickPeerSupport.h"

#include "Flickstage/FlickClient.h"
#include "Flickstage/FlickConnection.h"

#include "platform/ArchivedValues.h"
#include "platform/Assert.h"

#include <QPointer>
#include <QUuid>

#include <gtest/gtest.h>

using flicktest::Peer;
using flicktest::Recorder;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

// A connection to a peer running the scenario, opened and observed.
struct Session {
    // The peer is declared first and the connection last, so members are destroyed from the
    // connection back to the peer, and the peer outlives everything that talks to it.
    Peer peer;
    Recorder recorder;
    std::shared_ptr<FlickConnection> connection;

    explicit Session(const QStringList& scenario, quint64 maximum = FlickDefaultMaximumPayloadLength)
        : peer(scenario)
    {
        // A port of 0 means the peer is not usable. A constructor cannot use a fatal assertion, so
        // it leaves the connection null, and each test asserts the port before it touches the
        // connection.
        if (peer.port() == 0)
            return;
        connection = FlickConnection::connectionWithEndpoint(peer.endpoint(), maximum);
        // The recorder is attached before opening, so that no notification can arrive unobserved.
        recorder.observe(connection);
        connection->open();
    }
    ~Session()
    {
        // Drops the session's reference first, then waits for the threads while the peer and the
        // recorder still exist. In the other order the wait would face a connection that is still
        // held open.
        connection.reset();
        flicktest::waitForThreadsToEnd();
    }
    QStringList described() const
    {
        // Covers received objects only. Invalid frames and closes show up in the recorder's
        // events, so tests that care about both compare both lists.
        QStringList out;
        for (const Value& v : recorder.objects)
            out.append(flicktest::describe(v));
        return out;
    }
};

} // namespace

TEST(FlickConnectionPeer, FramesOfOneWriteArriveInOrder)
{
    FLICK_REQUIRE_PYTHON();
    Session s({QStringLiteral("send-pair")});
    ASSERT_NE(s.peer.port(), 0) << s.peer.errors().toStdString();
    ASSERT_TRUE(s.recorder.waitForEvents(3)) << s.recorder.events.size();
    // Leaves time for a surplus fourth event. Without the pause, the exact comparison below could
    // pass before a duplicate had arrived.
    flicktest::spinFor(50);
    EXPECT_EQ(s.recorder.events, std::vector<QString>(3, QStringLiteral("object")));
    EXPECT_EQ(s.described(),
              (QStringList{QStringLiteral("{str:messageType=str:hello, str:compatibilityVersion=int:30000, "
                                          "str:versionString=str:3.2, str:computer=str:Desk, str:user=str:Ann}"),
                           QStringLiteral("data:204800"), QStringLiteral("str:ping")}));
}

TEST(FlickConnectionPeer, FrameWrittenByteByByteDecodesWithItsLastByte)
{
    FLICK_REQUIRE_PYTHON();
    Session s({QStringLiteral("send-bytewise")});
    ASSERT_NE(s.peer.port(), 0) << s.peer.errors().toStdString();
    // The peer's lines and the go() calls keep both sides in step: the peer says what it has
    // written, the test checks that nothing was reported, then lets it continue. Each 150 ms pause
    // gives a premature notification the chance to appear.
    ASSERT_EQ(s.peer.nextLine(), QStringLiteral("header sent"));
    flicktest::spinFor(150);
    EXPECT_TRUE(s.recorder.events.empty()) << "a header alone is no frame";
    s.peer.go();
    ASSERT_EQ(s.peer.nextLine(), QStringLiteral("all but last"));
    flicktest::spinFor(150);
    EXPECT_TRUE(s.recorder.events.empty()) << "decoded before the last byte";
    s.peer.go();
    ASSERT_TRUE(s.recorder.waitForEvents(1));
    EXPECT_EQ(s.described(), QStringList{QStringLiteral(
                                 "{str:messageType=str:deviceInfo, str:deviceName=str:Tablet, str:screenScale=real:2}")});
}

TEST(FlickConnectionPeer, ReservedHeaderBytesChangeNothing)
{
    FLICK_REQUIRE_PYTHON();
    Session s({QStringLiteral("send-reserved")});
    ASSERT_NE(s.peer.port(), 0) << s.peer.errors().toStdString();
    ASSERT_TRUE(s.recorder.waitForEvents(2));
    // Both payloads are compared, so header bytes wrongly taken into the length or the payload of
    // the first frame would also spoil the second.
    EXPECT_EQ(s.described(), (QStringList{QStringLiteral("str:first"), QStringLiteral("str:second")}));
}

TEST(FlickConnectionPeer, EachUndecodableFrameGivesOneInvalidNotification)
{
    FLICK_REQUIRE_PYTHON();
    Session s({QStringLiteral("send-garbage")});
    ASSERT_NE(s.peer.port(), 0) << s.peer.errors().toStdString();
    // Six frames give six events, four invalid and two objects. A bad payload costs only its own
    // frame, because the length in the header still tells where the next one starts.
    ASSERT_TRUE(s.recorder.waitForEvents(6));
    flicktest::spinFor(50);
    // Garbage, a good frame, an archive without a root, a property list that
    // is no keyed archive, an empty payload, a good frame.
    const std::vector<QString> expected{QStringLiteral("invalid"), QStringLiteral("object"),
                                        QStringLiteral("invalid"), QStringLiteral("invalid"),
                                        QStringLiteral("invalid"), QStringLiteral("object")};
    EXPECT_EQ(s.recorder.events, expected);
    EXPECT_EQ(s.described(), (QStringList{QStringLiteral("str:after garbage"), QStringLiteral("[str:last, null]")}));
}

TEST(FlickConnectionPeer, SendsReachThePeerInCallOrderAndItsCloseIsReported)
{
    FLICK_REQUIRE_PYTHON();
    Session s({QStringLiteral("read-two")});
    ASSERT_NE(s.peer.port(), 0) << s.peer.errors().toStdString();
    const ValueDictionary hello{{Value(QStringLiteral("messageType")), Value(QStringLiteral("hello"))},
                                {Value(QStringLiteral("compatibilityVersion")), Value(30000)}};
    // The kinds are chosen to be easily confused: 1.0 must arrive as a real and not as the integer
    // 1, true as a boolean and not as a number, and the point and the size as two different value
    // types.
    const Value kinds(ValueArray{
        Value(0.5), Value(1.0), Value(true), Value(platform::Point{3, -4.5}),
        platform::UUIDObject::value(QUuid(QStringLiteral("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}"))),
        platform::NullObject::value(), Value(platform::Size{320, 480})});
    s.connection->sendObject(Value(hello));
    s.connection->sendObject(kinds);
    // The peer prints two lines for a frame, one for the reserved bytes and one for the content,
    // and a last one when it closes: 2 * 2 + 1 = 5 lines.
    const QStringList expected{
        QStringLiteral("reserved zero"),
        QStringLiteral("{str:messageType=str:hello, str:compatibilityVersion=int:30000}"),
        QStringLiteral("reserved zero"),
        QStringLiteral("[real:0.5, real:1.0, bool:True, value1:{3, -4.5}, "
                       "uuid:0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0, null, value2:{320, 480}]"),
        QStringLiteral("closed"),
    };
    QStringList lines;
    // Reads exactly as many lines as are expected and compares them as a whole, so that a failure
    // shows the full conversation.
    for (int i = 0; i < expected.size(); ++i)
        lines.append(s.peer.nextLine());
    EXPECT_EQ(lines, expected) << s.peer.errors().toStdString();
    ASSERT_TRUE(s.recorder.waitForEvents(1));
    flicktest::spinFor(50);
    // The peer's close is reported once; the pause before this line would let a second report come
    // in.
    EXPECT_EQ(s.recorder.events, std::vector<QString>{QStringLiteral("close")});
    EXPECT_TRUE(s.connection->isClosed());
    // Sending to a finished connection drops the message.
    s.connection->sendObject(Value(QStringLiteral("late")));
    // The session still holds the connection here, so the thread has to end because the peer
    // closed, not because the owner let go.
    EXPECT_TRUE(flicktest::waitForThreadsToEnd());
}

TEST(FlickConnectionPeer, AnOversizeLengthClosesTheConnection)
{
    FLICK_REQUIRE_PYTHON();
    // The announced length is text because it is passed to the peer as an argument and later
    // searched for in the log. 16777217 is 16 MiB plus one byte, so the first case needs a default
    // maximum of at most 16 MiB. In the last case the length equals the maximum and is still
    // refused: adding the 16 header bytes to 2^64 - 1 would wrap round to 15.
    const struct {
        const char* name;
        quint64 maximum;
        const char* announced;
    } cases[] = {
        {"above the default maximum", FlickDefaultMaximumPayloadLength, "16777217"},
        {"above a set maximum", 1000, "1001"},
        {"the largest length, no maximum", ~quint64(0), "18446744073709551615"},
    };
    for (const auto& c : cases) {
        // Declared before the session, so it captures from the opening on and is destroyed after
        // the session.
        testsupport::LogCapture log;
        Session s({QStringLiteral("oversize"), QString::fromLatin1(c.announced)}, c.maximum);
        ASSERT_NE(s.peer.port(), 0) << s.peer.errors().toStdString();
        ASSERT_TRUE(s.recorder.waitForEvents(1)) << c.name;
        // An oversize length gives no invalid notification, unlike an undecodable payload: the
        // connection ends and only the close is reported.
        EXPECT_EQ(s.recorder.events, std::vector<QString>{QStringLiteral("close")}) << c.name;
        EXPECT_EQ(s.peer.nextLine(), QStringLiteral("eof")) << c.name;
        EXPECT_TRUE(log.lines.join(QLatin1Char('\n')).contains(QString::fromLatin1(c.announced))) << c.name;
    }
}

TEST(FlickConnectionPeer, OwnerCloseEndsTheThreadOnceWithoutNotification)
{
    FLICK_REQUIRE_PYTHON();
    enum class Ending { CloseTwice, ReleaseWithoutClose, CloseThenRelease };
    const struct {
        const char* name;
        Ending ending;
    } cases[] = {
        {"close twice", Ending::CloseTwice},
        {"release without close", Ending::ReleaseWithoutClose},
        {"close, then release", Ending::CloseThenRelease},
    };
    for (const auto& c : cases) {
        // The running count is shared by all connections. Starting each case from none makes the
        // count of 1 below mean this session's thread.
        ASSERT_TRUE(flicktest::waitForThreadsToEnd()) << c.name;
        Session s({QStringLiteral("idle")});
        ASSERT_NE(s.peer.port(), 0) << s.peer.errors().toStdString();
        ASSERT_TRUE(flicktest::spinUntil([] { return FlickThread::runningCount() == 1; })) << c.name;
        // Taken before the connection may be released. A QPointer turns null when its object is
        // deleted, which lets the test see the thread's deletion without touching a dead object.
        QPointer<FlickThread> thread = s.connection->thread();
        ASSERT_TRUE(thread) << c.name;
        int finishedCount = 0;
        // There is no context object, so the lambda runs directly in whichever thread emits the
        // signal. The count is read only after the wait for the threads below.
        QObject::connect(thread.data(), &QThread::finished, [&finishedCount] { ++finishedCount; });
        switch (c.ending) {
        case Ending::CloseTwice:
            s.connection->close();
            s.connection->close();
            break;
        case Ending::ReleaseWithoutClose: s.connection.reset(); break;
        case Ending::CloseThenRelease:
            s.connection->close();
            // The release follows a close that has already been requested and must not end the
            // thread a second time; the finished count of 1 checks that.
            s.connection.reset();
            break;
        }
        // Whichever way the owner ends it, the peer has to see the end of the stream.
        EXPECT_EQ(s.peer.nextLine(), QStringLiteral("eof")) << c.name;
        ASSERT_TRUE(flicktest::waitForThreadsToEnd()) << c.name;
        // The thread deletes itself once it has ended.
        EXPECT_TRUE(flicktest::spinUntil([&] { return thread.isNull(); })) << c.name;
        flicktest::spinFor(50);
        EXPECT_EQ(finishedCount, 1) << c.name;
        // A close by the owner stays silent, whereas one by the peer is reported as "close".
        EXPECT_TRUE(s.recorder.events.empty()) << c.name;
    }
}

TEST(FlickConnection, MissingObjectToSendIsABrokenPrecondition)
{
    // The connection is never opened, so nothing is contacted on the port, and the test needs
    // neither a peer nor Python.
    auto connection = FlickConnection::connectionWithEndpoint(FlickEndpoint::toHost(QStringLiteral("127.0.0.1"), 9));
    try {
        connection->sendObject(Value());
        FAIL() << "no precondition failure";
    } catch (const platform::PreconditionFailure& e) {
        EXPECT_EQ(e.condition(), QStringLiteral("Cannot send nil object via FlickConnection"));
    }
    // Never opened: releasing it deletes the thread that never ran.
    QPointer<FlickThread> thread = connection->thread();
    // The pointer is checked right after the release, without spinning an event loop, so a thread
    // that never ran must be deleted within the release itself. A thread that has run may take
    // longer, as the owner close test allows.
    connection.reset();
    EXPECT_TRUE(thread.isNull());
}

TEST(FlickConnection, RefusedConnectionIsReportedAsClosed)
{
    FLICK_REQUIRE_PYTHON();
    // A loopback port nobody listens on any more refuses at once.
    quint16 port = 0;
    {
        // The peer lives only in this block. It supplies a port number that was free to bind and
        // gives it up at the closing brace; the pause that follows lets that take effect.
        Peer peer({QStringLiteral("idle")});
        port = peer.port();
        ASSERT_NE(port, 0);
    }
    flicktest::spinFor(50);
    Recorder recorder;
    auto connection = FlickConnection::connectionWithEndpoint(FlickEndpoint::toHost(QStringLiteral("127.0.0.1"), port));
    recorder.observe(connection);
    connection->open();
    ASSERT_TRUE(recorder.waitForEvents(1));
    // A failed connect reaches the observer as the same single "close" event as a peer that hangs
    // up.
    EXPECT_EQ(recorder.events, std::vector<QString>{QStringLiteral("close")});
    EXPECT_TRUE(flicktest::waitForThreadsToEnd());
}

namespace {
// Answers only the required method.
struct RequiredOnlyDelegate : FlickClientDelegate {
    // Holds descriptions in order of arrival, so tests can compare plain text instead of values.
    QStringList received;
    void clientDidReceiveObject(FlickClient&, const Value& object) override
    {
        received.append(flicktest::describe(object));
    }
};
// Adds the optional method to the inherited recording, so both delegates collect objects in the
// same way and differ only in whether invalid ones are counted.
struct RecordingDelegate : RequiredOnlyDelegate {
    int invalid = 0;
    void clientDidReceiveInvalidObject(FlickClient&) override { ++invalid; }
};
// A service resolved to the peer's port.
platform::NetServicePtr loopbackService(quint16 port)
{
    auto service = std::make_shared<platform::NetService>(QStringLiteral("Tablet"), QStringLiteral("_flicktest._tcp"),
                                                          QStringLiteral("local"));
    // Sets the address directly instead of resolving over the network. A service without this step
    // gives a client without a connection, as the last test shows.
    service->setResolvedAddress(QStringLiteral("127.0.0.1"), port);
    return service;
}
} // namespace

TEST(FlickClient, ReportsObjectsAndInvalidObjectsToItsDelegate)
{
    FLICK_REQUIRE_PYTHON();
    Peer peer({QStringLiteral("send-garbage")});
    ASSERT_NE(peer.port(), 0) << peer.errors().toStdString();
    const auto service = loopbackService(peer.port());
    // The client gets a plain pointer to the delegate, so the delegate is declared outside the
    // block and outlives the client.
    RecordingDelegate delegate;
    {
        auto client = FlickClient::clientWithService(service, &delegate);
        ASSERT_TRUE(client->connection());
        // Uses the same stream of six frames as the connection test above. The delegate keeps
        // objects and invalid ones apart, so only the counts and the order of the objects can be
        // checked here.
        ASSERT_TRUE(flicktest::spinUntil([&] { return delegate.received.size() == 2 && delegate.invalid == 4; }))
            << delegate.received.join(QLatin1Char('|')).toStdString() << " invalid " << delegate.invalid;
        EXPECT_EQ(delegate.received, (QStringList{QStringLiteral("str:after garbage"), QStringLiteral("[str:last, null]")}));
    }
    // Releasing the client closes its connection.
    EXPECT_EQ(peer.nextLine(), QStringLiteral("eof"));
    EXPECT_TRUE(flicktest::waitForThreadsToEnd());
}

TEST(FlickClient, DelegateWithoutTheOptionalMethodStillReceivesObjects)
{
    FLICK_REQUIRE_PYTHON();
    Peer peer({QStringLiteral("send-garbage")});
    ASSERT_NE(peer.port(), 0) << peer.errors().toStdString();
    const auto service = loopbackService(peer.port());
    RequiredOnlyDelegate delegate;
    {
        FlickClient client(service, &delegate);
        // The first frame of this stream is invalid and three more come between the two objects.
        // Receiving both objects therefore shows that the client gets past invalid frames when the
        // delegate does not override that method.
        ASSERT_TRUE(flicktest::spinUntil([&] { return delegate.received.size() == 2; }));
    }
    EXPECT_TRUE(flicktest::waitForThreadsToEnd());
}

TEST(FlickClient, UnresolvedServiceGivesAClientWithoutConnection)
{
    testsupport::LogCapture log;
    auto service = std::make_shared<platform::NetService>(QStringLiteral("Phone"), QStringLiteral("_flicktest._tcp"),
                                                          QStringLiteral("local"));
    RecordingDelegate delegate;
    FlickClient client(service, &delegate);
    EXPECT_FALSE(client.connection());
    // Must be harmless without a connection, and also quiet: the log is checked for exactly one
    // line afterwards, the one about the missing streams.
    client.sendObject(Value(QStringLiteral("nobody hears this")));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("Failed to get input stream and output stream for net service: ")))
        << log.lines[0].toStdString();
    // A client without a connection must not leave a thread running.
    EXPECT_EQ(FlickThread::runningCount(), 0);
}
