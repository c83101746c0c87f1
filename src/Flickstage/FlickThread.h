#pragma once
// The thread of one FlickConnection: its event loop owns the socket and both
// byte buffers (the socket's own output buffer absorbs what the peer does not
// take yet). Made, started and told to finish by its connection; it deletes
// itself once it has ended.

#include "Flickstage/FlickFrames.h"

#include "platform/Value.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class QObject;
class QTcpSocket;
class FlickConnection;

// Where a connection's socket comes from: a host and port to connect to, or
// a socket already accepted by a server (its descriptor).
struct FlickEndpoint {
    QString host;
    quint16 port = 0;
    qintptr socketDescriptor = -1;

    static FlickEndpoint toHost(const QString& host, quint16 port) { return {host, port, -1}; }
    static FlickEndpoint acceptedSocket(qintptr descriptor) { return {QString(), 0, descriptor}; }
    bool isValid() const { return socketDescriptor >= 0 || (!host.isEmpty() && port != 0); }
};

// What a connection's thread shares with its connection: the back pointer,
// cleared (on the main thread) when the connection closes or goes away.
// Every hand-off to the main thread reads it there, where the connection
// lives and dies, so a detached connection is never reached.
struct FlickConnectionLink {
    std::atomic<FlickConnection*> connection{nullptr};
};


class FlickThread : public QThread {
public:
    FlickThread(const FlickEndpoint& endpoint, std::shared_ptr<FlickConnectionLink> link,
                quint64 maximumPayloadLength);
    ~FlickThread() override;

    // From any thread: archive and send the message on this thread.
    void sendObject(const platform::Value& message);
    // From any thread: stop the event loop (on this thread). No close
    // notification follows; the connection has detached itself before.
    void finishThread();

    // Threads of all connections that are running now (for tests and benchmarks).
    static int runningCount();

protected:
    void run() override;

private:
    // On this thread.
    void openSocket();
    void readIncomingObjects();
    void decodeIncomingObject(const QByteArray& payload);
    void writeObject(const platform::Value& message);
    void end(bool reportClose);

    FlickEndpoint m_endpoint;
    std::shared_ptr<FlickConnectionLink> m_link;
    FlickFrameReader m_input;
    QObject* m_context = nullptr;  // lives on this thread; receives the queued calls
    QTcpSocket* m_socket = nullptr;
    bool m_reportClose = false;
    bool m_ending = false;
};
