#pragma once
// Runs tests/Flickstage/flick_peer.py, an independent live-preview peer
// written with Python's standard library, on 127.0.0.1, and records what a
// connection posts. Waiting always turns the main event loop: the
// connection's thread hands every message to the main thread and waits.

#include "Flickstage/FlickConnection.h"
#include "Flickstage/FlickThread.h"

#include "foundation/NRVNotificationCenter.h"

#include "platform/ArchivedValues.h"
#include "platform/KeyedArchiver.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace flicktest {

inline QString peerScript()
{
    return QStringLiteral(DRAWLUME_FIXTURES "/../Flickstage/flick_peer.py");
}

// Turns the event loop until `done` or the time runs out; true when done.
inline bool spinUntil(const std::function<bool()>& done, int milliseconds = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

inline void spinFor(int milliseconds)
{
    spinUntil([] { return false; }, milliseconds);
}

// A message written out the way flick_peer.py describes archives.
inline QString describe(const platform::Value& v)
{
    using T = platform::Value::Type;
    switch (v.type()) {
    case T::Null: return QStringLiteral("nil");
    case T::Bool: return v.toBool() ? QStringLiteral("bool:True") : QStringLiteral("bool:False");
    case T::Integer: return QStringLiteral("int:%1").arg(v.toInteger());
    case T::Real: return QStringLiteral("real:%1").arg(v.toDouble());
    case T::String: return QStringLiteral("str:%1").arg(v.toString());
    case T::Data: return QStringLiteral("data:%1").arg(v.toData().size());
    case T::Point: return QStringLiteral("value1:%1").arg(platform::KeyedUnarchiver::stringFromPoint(v.toPoint()));
    case T::Size: return QStringLiteral("value2:%1").arg(platform::KeyedUnarchiver::stringFromSize(v.toSize()));
    case T::Array: {
        QStringList parts;
        for (const platform::Value& m : v.toArray())
            parts.append(describe(m));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case T::Dictionary: {
        QStringList parts;
        for (const auto& [k, m] : v.toDictionary().entries())
            parts.append(describe(k) + QLatin1Char('=') + describe(m));
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case T::Object:
        if (platform::NullObject::isNullObject(v))
            return QStringLiteral("null");
        return QStringLiteral("object:%1").arg(v.toObject()->className());
    default: return QStringLiteral("other");
    }
}

class Peer {
public:
    // Starts the peer with a scenario; port() is 0 when it did not start.
    explicit Peer(const QStringList& arguments)
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(QStringList{peerScript()} + arguments);
        m_process.start();
        const QString first = nextLine();
        if (first.startsWith(QLatin1String("port ")))
            m_port = quint16(first.mid(5).toUInt());
    }
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    quint16 port() const { return m_port; }
    FlickEndpoint endpoint() const { return FlickEndpoint::toHost(QStringLiteral("127.0.0.1"), m_port); }

    // The next line the peer prints ("" when none comes in time).
    QString nextLine(int milliseconds = 10000)
    {
        spinUntil([this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; },
                  milliseconds);
        if (!m_process.canReadLine())
            m_process.waitForReadyRead(50);
        if (!m_process.canReadLine())
            return QString();
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    void go() { m_process.write("go\n"); }
    // A line of the scenario's own commands ("send 2 pong").
    void command(const QString& line) { m_process.write((line + QLatin1Char('\n')).toUtf8()); }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }
    bool finished(int milliseconds = 10000)
    {
        spinUntil([this] { return m_process.state() == QProcess::NotRunning; }, milliseconds);
        return m_process.state() == QProcess::NotRunning && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// What a connection posted, in order: "object", "invalid", "close".
struct Recorder {
    std::vector<QString> events;
    std::vector<platform::Value> objects;
    NRVObserver observer;  // last

    void observe(const std::shared_ptr<FlickConnection>& connection)
    {
        NRVNotificationCenter::addObserver(observer, FlickConnectionDidReceiveObjectNotification, connection,
                                           [this](const NRVNotification& n) {
                                               events.push_back(QStringLiteral("object"));
                                               objects.push_back(
                                                   n.userInfo.value(platform::Value(FlickReceivedObjectKey)));
                                           });
        NRVNotificationCenter::addObserver(observer, FlickConnectionDidReceiveInvalidObjectNotification, connection,
                                           [this](const NRVNotification&) {
                                               events.push_back(QStringLiteral("invalid"));
                                           });
        NRVNotificationCenter::addObserver(observer, FlickConnectionDidCloseNotification, connection,
                                           [this](const NRVNotification&) {
                                               events.push_back(QStringLiteral("close"));
                                           });
    }
    bool waitForEvents(size_t count, int milliseconds = 10000)
    {
        return spinUntil([&] { return events.size() >= count; }, milliseconds);
    }
};

// Waits until no connection thread runs any more (each ends on its own).
inline bool waitForThreadsToEnd(int milliseconds = 10000)
{
    return spinUntil([] { return FlickThread::runningCount() == 0; }, milliseconds);
}

// Whether this program runs inside scripts/avahi-test.sh's namespaces.
inline bool inAvahiNamespace()
{
    return qgetenv("DRAWLUME_AVAHI_NAMESPACE") == "1";
}

// Runs this test program again through scripts/avahi-test.sh (network and
// mount namespaces of its own, where a private avahi-daemon serves the
// loopback interface alone) for the one test `filter` names, and checks it
// passed there. Needs root and the programs named (besides the namespace's own).
inline void rerunInAvahiNamespace(const char* filter, std::initializer_list<const char*> programs)
{
    for (const char* program : {"/usr/bin/unshare", "/usr/sbin/ip", "/usr/bin/dbus-daemon", "/usr/sbin/avahi-daemon"})
        DL_REQUIRE_TOOL(testsupport::haveProgram(QString::fromLatin1(program)), program);
    for (const char* program : programs)
        DL_REQUIRE_TOOL(testsupport::haveProgram(QString::fromLatin1(program)), program);
    DL_REQUIRE_TOOL(geteuid() == 0, "root, to make network namespaces");
    QByteArray out;
    const int rc = testsupport::runProgram(
        QStringLiteral(DRAWLUME_FIXTURES "/../../scripts/avahi-test.sh"),
        {QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + QString::fromLatin1(filter)},
        &out);
    EXPECT_EQ(rc, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

} // namespace flicktest

#define FLICK_REQUIRE_PYTHON() DL_REQUIRE_PROGRAM("/usr/bin/python3")
