// The preview server against flick_peer.py playing its clients on 127.0.0.1,
// published through the loopback publisher (and, in namespaces of its own,
// through a private Avahi daemon).
#include "FlickPeerSupport.h"

#include "Flickstage/FlickServer.h"

#include "platform/ServiceDiscovery.h"
#include "platform/ServiceDiscoveryAvahi.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using flicktest::Peer;
using platform::Value;

namespace {

// Keeps what the server hands over as text plus the connection it came in on, so a test can
// compare contents with a plain literal and the sender by pointer. The stored shared pointer keeps
// a connection object alive even after the server has dropped it from its own set.
struct ServerRecorder : FlickServerDelegate {
    struct Received {
        QString description;
        std::shared_ptr<FlickConnection> connection;
    };
    std::vector<Received> received;

    void serverDidReceiveObject(FlickServer&, const Value& object,
                                const std::shared_ptr<FlickConnection>& connection) override
    {
        // describe() turns a string Value "after" into "str:after", the form the tests compare
        // with.
        received.push_back({flicktest::describe(object), connection});
    }
};

const QString kFlickServerTestType = QStringLiteral("_flicktest._tcp");

// The servers and peers are locals of the test bodies, while the delegate belongs to the fixture.
// So a test's servers are destroyed before TearDown() runs, and the delegate they point to goes
// last.
class FlickServerTest : public ::testing::Test {
protected:
    void SetUp() override { FLICK_REQUIRE_PYTHON(); }
    // Checked once the body's servers and clients are gone: a connection thread that outlives them
    // fails the test after 10 s. The wait has to turn the event loop, because such a thread may
    // itself be waiting for the main thread to take a message.
    void TearDown() override { EXPECT_TRUE(flicktest::waitForThreadsToEnd()); }

    // The returned server is expected to be listening already; no test calls start() on it first.
    // Pass a browser to see what gets published, and let that browser outlive the server, since
    // the publisher is given its bare address.
    std::unique_ptr<FlickServer> makeServer(const QString& name, platform::LoopbackServiceBrowser* browser = nullptr)
    {
        auto publisher = std::make_unique<platform::LoopbackServicePublisher>(browser);
        return std::make_unique<FlickServer>(QStringLiteral("local"), kFlickServerTestType, name, &m_delegate,
                                             std::move(publisher));
    }
    static std::unique_ptr<Peer> connectClient(const FlickServer& server)
    {
        // Peer's constructor waits for the client's first line and consumes it, so nextLine() in a
        // test begins with the line after that. The event loop turns meanwhile, but this does not
        // promise that the server has accepted the client yet; follow up with
        // waitForConnections().
        auto peer = std::make_unique<Peer>(QStringList{QStringLiteral("client"), QString::number(server.port())});
        return peer;
    }
    static bool waitForConnections(const FlickServer& server, size_t count)
    {
        // Compares for equality, not "at least", so the same wait serves for a set that grows and
        // for one that shrinks when a client leaves.
        return flicktest::spinUntil([&] { return server.connections().size() == count; });
    }

    ServerRecorder m_delegate;
};

TEST_F(FlickServerTest, PublishesItsPortAndWithdrawsOnStop)
{
    // Declared before the server, hence destroyed after it: the publisher still needs the browser
    // when the server goes away and withdraws its service.
    platform::LoopbackServiceBrowser browser;
    browser.browse(kFlickServerTestType, QStringLiteral("local"), {}, {});
    auto server = makeServer(QStringLiteral("Desk"), &browser);
    ASSERT_TRUE(server->isRunning());
    ASSERT_NE(server->port(), 0);
    ASSERT_EQ(browser.visibleServices().size(), 1u);
    EXPECT_EQ(browser.visibleServices().front()->name(), QStringLiteral("Desk"));
    EXPECT_EQ(browser.visibleServices().front()->port(), server->port());

    server->stop();
    EXPECT_FALSE(server->isRunning());
    // The port reads 0 while stopped, so a client must ask for it again after a restart.
    EXPECT_EQ(server->port(), 0);
    EXPECT_TRUE(browser.visibleServices().empty());

    // Started again: a new service under the same name.
    EXPECT_TRUE(server->start());
    EXPECT_TRUE(server->start());  // running already: nothing changes
    ASSERT_EQ(browser.visibleServices().size(), 1u);
    // Compared with the server's present port rather than the one from before stop(), as nothing
    // here requires the second run to get the same number.
    EXPECT_EQ(browser.visibleServices().front()->port(), server->port());
}

TEST_F(FlickServerTest, AnAddressItCannotListenOnIsReportedAndNothingIsPublished)
{
    testsupport::LogCapture log;
    // The first string does not parse as an address. The second does, but lies in the range
    // reserved for documentation, so no local interface should own it and binding fails instead.
    for (const QString& address : {QStringLiteral("not an address"), QStringLiteral("192.0.2.1")}) {
        platform::LoopbackServiceBrowser browser;
        browser.browse(kFlickServerTestType, QStringLiteral("local"), {}, {});
        FlickServer server(QStringLiteral("local"), kFlickServerTestType, QStringLiteral("Desk"), &m_delegate,
                           std::make_unique<platform::LoopbackServicePublisher>(&browser), address);
        EXPECT_FALSE(server.isRunning()) << address.toStdString();
        EXPECT_FALSE(server.start()) << address.toStdString();
        EXPECT_TRUE(browser.visibleServices().empty()) << address.toStdString();
    }
    // One capture spans the whole loop: two addresses, with one attempt by the constructor and one
    // by start() for each, give 2 x 2 = 4 lines.
    EXPECT_EQ(log.lines.filter(QStringLiteral("Flickstage: Cannot listen on")).size(), 4)
        << log.lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FlickServerTest, TwoClientsGiveTwoConnectionsAndEachObjectNamesItsOwn)
{
    auto server = makeServer(QStringLiteral("Desk"));
    auto first = connectClient(*server);
    // The first client must be accepted before the second is started. Otherwise connections()[0]
    // could belong to either of them and the pairing below would mean nothing.
    ASSERT_TRUE(waitForConnections(*server, 1)) << first->errors().toStdString();
    auto second = connectClient(*server);
    ASSERT_TRUE(waitForConnections(*server, 2)) << second->errors().toStdString();
    const auto connectionOfFirst = server->connections()[0];
    const auto connectionOfSecond = server->connections()[1];

    first->command(QStringLiteral("send from first"));
    second->command(QStringLiteral("send from second"));
    ASSERT_TRUE(flicktest::spinUntil([&] { return m_delegate.received.size() == 2; }));
    // The two messages travel on separate connections and may arrive in either order, so the
    // sender is looked up by the text and not by the position in the list.
    for (const auto& r : m_delegate.received)
        EXPECT_EQ(r.connection, r.description == QStringLiteral("str:from first") ? connectionOfFirst
                                                                                  : connectionOfSecond)
            << r.description.toStdString();

    // Replies reach only the connection they are sent to.
    server->sendObject(Value(QStringLiteral("to second")), connectionOfSecond);
    server->sendObject(Value(QStringLiteral("to first")), connectionOfFirst);
    // "sent" confirms the client's own command, and the reply comes after it. Since the replies
    // went out in the reverse order of the connections, a mix-up would show the other client's
    // text here.
    EXPECT_EQ(first->nextLine(), QStringLiteral("sent"));
    EXPECT_EQ(first->nextLine(), QStringLiteral("got str:to first"));
    EXPECT_EQ(second->nextLine(), QStringLiteral("sent"));
    EXPECT_EQ(second->nextLine(), QStringLiteral("got str:to second"));
}

TEST_F(FlickServerTest, AnUndecodableFrameIsLoggedAndTheConnectionStaysOpen)
{
    testsupport::LogCapture log;
    auto server = makeServer(QStringLiteral("Desk"));
    auto client = connectClient(*server);
    ASSERT_TRUE(waitForConnections(*server, 1));
    client->command(QStringLiteral("garbage"));
    client->command(QStringLiteral("send after"));
    ASSERT_TRUE(flicktest::spinUntil([&] { return m_delegate.received.size() == 1; }));
    // Both frames came down one stream in order, so a single entry that reads "str:after" shows
    // that the garbage before it was passed over and not handed to the delegate.
    EXPECT_EQ(m_delegate.received.front().description, QStringLiteral("str:after"));
    EXPECT_EQ(log.lines.filter(QStringLiteral("Invalid Object Received!")).size(), 1);
    EXPECT_EQ(server->connections().size(), 1u);
}

TEST_F(FlickServerTest, SendsThroughAConnectionAnotherServerAccepted)
{
    auto server = makeServer(QStringLiteral("Desk"));
    auto other = makeServer(QStringLiteral("Other"));
    auto client = connectClient(*other);
    ASSERT_TRUE(waitForConnections(*other, 1));
    // This server has no clients of its own: the connection given as argument decides where the
    // object goes, without having to be in the sender's set.
    server->sendObject(Value(QStringLiteral("across")), other->connections().front());
    EXPECT_EQ(client->nextLine(), QStringLiteral("got str:across"));
    server->sendObject(Value(QStringLiteral("none")), nullptr);  // nothing to send through
}

TEST_F(FlickServerTest, AfterStopNothingReachesAnOldConnection)
{
    auto server = makeServer(QStringLiteral("Desk"));
    auto client = connectClient(*server);
    ASSERT_TRUE(waitForConnections(*server, 1));
    // A copy of the pointer, so the connection can still be examined and sent to once the server
    // has stopped.
    const auto old = server->connections().front();
    server->stop();
    EXPECT_TRUE(old->isClosed());
    EXPECT_EQ(server->connections().size(), 1u);  // closed, still listed
    server->sendObject(Value(QStringLiteral("too late")), old);
    // The end of the stream comes first: nothing was sent before it.
    EXPECT_EQ(client->nextLine(), QStringLiteral("eof"));

    // Nor does anything the client still sends reach the delegate.
    client->command(QStringLiteral("send ignored"));
    // The client can still write to its half of the socket, so "sent" says nothing about delivery;
    // it only marks the moment from which a message could arrive.
    EXPECT_EQ(client->nextLine(), QStringLiteral("sent"));
    // Something that must not happen cannot be waited for, so the loop turns for 100 ms to give a
    // stray message its chance.
    flicktest::spinFor(100);
    EXPECT_TRUE(m_delegate.received.empty());
}

TEST_F(FlickServerTest, AClientThatClosesLeavesTheSet)
{
    auto server = makeServer(QStringLiteral("Desk"));
    auto leaving = connectClient(*server);
    ASSERT_TRUE(waitForConnections(*server, 1));
    auto staying = connectClient(*server);
    ASSERT_TRUE(waitForConnections(*server, 2));
    // Taken while both are listed: once the first client leaves, this connection moves from index
    // 1 to the front.
    const auto stayingConnection = server->connections()[1];
    leaving->command(QStringLiteral("close"));
    ASSERT_TRUE(waitForConnections(*server, 1));
    EXPECT_EQ(server->connections().front(), stayingConnection);
    EXPECT_TRUE(leaving->finished());
}

TEST_F(FlickServerTest, ReleasingTheServerWithClientsStillTalkingEndsTheirConnections)
{
    auto server = makeServer(QStringLiteral("Desk"));
    auto client = connectClient(*server);
    ASSERT_TRUE(waitForConnections(*server, 1));
    client->command(QStringLiteral("send in flight"));
    // Makes sure the message has left the client before the server is released. Whether the
    // delegate has seen it by then depends on timing, so the test makes no claim about
    // m_delegate.received.
    EXPECT_EQ(client->nextLine(), QStringLiteral("sent"));
    server.reset();  // the message may still be on its way to the main thread
    EXPECT_EQ(client->nextLine(), QStringLiteral("eof"));
    client->command(QStringLiteral("close"));
    EXPECT_TRUE(client->finished());
}

// With a real discovery daemon: scripts/avahi-test.sh runs this test program
// again in namespaces of its own, where a private avahi-daemon serves the
// loopback interface alone, and avahi-browse looks for the server there.
TEST(AvahiPublishing, TheDaemonListsThePublishedServer)
{
    // The first run starts this program again inside the namespace and leaves the checking to it;
    // the environment variable set there ends the recursion. The rerun must print "[  PASSED  ] 1
    // test", so a second test in this suite would break it: the filter would match both and the
    // summary would say 2.
    if (!flicktest::inAvahiNamespace()) {
        flicktest::rerunInAvahiNamespace("AvahiPublishing.*", {"/usr/bin/avahi-browse"});
        return;
    }
    ServerRecorder delegate;
    auto server = FlickServer::serverWithDomain(QStringLiteral("local"), kFlickServerTestType, QStringLiteral("DeskServer"),
                                                &delegate);
    ASSERT_TRUE(server->isRunning());
    // No publisher was passed in, so the cast also checks which kind the server picks by itself.
    const auto* publisher = dynamic_cast<const platform::AvahiServicePublisher*>(server->publisher());
    ASSERT_NE(publisher, nullptr);
    EXPECT_TRUE(flicktest::spinUntil([&] { return publisher->isEstablished(); }, 20000));

    // avahi-browse runs while the event loop turns (the daemon talks to the
    // publisher through it). Resolved lines: "=;lo;IPv4;NAME;TYPE;DOMAIN;HOST;ADDRESS;PORT;TXT".
    QProcess browse;
    // -r resolves services to address and port, -p prints the parsable form, and -t makes the
    // program exit after listing what it found, which is what the wait below relies on.
    browse.start(QStringLiteral("/usr/bin/avahi-browse"), {QStringLiteral("-rpt"), kFlickServerTestType});
    ASSERT_TRUE(flicktest::spinUntil([&] { return browse.state() == QProcess::NotRunning; }, 20000));
    const QString out = QString::fromUtf8(browse.readAllStandardOutput());
    QStringList resolved;
    // Other lines announce services without an address; those that begin with "=" carry the
    // resolved fields.
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1Char('=')))
            resolved.append(line);
    ASSERT_FALSE(resolved.isEmpty()) << out.toStdString();
    const QStringList fields = resolved.front().split(QLatin1Char(';'));
    // Index 8, the port, is the highest one read below, so nine fields are enough and the text
    // record may be missing.
    ASSERT_GE(fields.size(), 9) << resolved.front().toStdString();
    EXPECT_EQ(fields[3], QStringLiteral("DeskServer"));
    EXPECT_EQ(fields[4], kFlickServerTestType);
    EXPECT_EQ(fields[7], QStringLiteral("127.0.0.1"));
    EXPECT_EQ(fields[8], QString::number(server->port()));

    // Stopped: withdrawn (the daemon's goodbye takes a moment to reach its cache).
    server->stop();
    // Starts a fresh avahi-browse for each poll. The outer limit of 20 s is checked between polls,
    // so a slow poll can run past it.
    const auto stillListed = [] {
        QProcess again;
        again.start(QStringLiteral("/usr/bin/avahi-browse"), {QStringLiteral("-rpt"), kFlickServerTestType});
        flicktest::spinUntil([&] { return again.state() == QProcess::NotRunning; }, 20000);
        return QString::fromUtf8(again.readAllStandardOutput()).contains(QStringLiteral("DeskServer"));
    };
    EXPECT_TRUE(flicktest::spinUntil([&] { return !stillListed(); }, 20000));
}

} // namespace
