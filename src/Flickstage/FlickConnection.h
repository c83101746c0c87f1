#pragma once
// A framed object connection to one live-preview peer. Each connection owns a
// FlickThread with its own event loop, which owns the socket: archiving,
// framing, reading and decoding all happen there, so the main thread never
// waits on the network. Received messages reach the main thread as
// notifications with the connection as the object:
//
//   FlickConnectionDidReceiveObjectNotification         "receivedObject": the message
//   FlickConnectionDidReceiveInvalidObjectNotification  a frame that decodes to no message
//   FlickConnectionDidCloseNotification                 the peer, an error or a refused
//                                                       frame ended the connection
//
// The connection's thread waits until the main thread has posted each
// received-object or invalid-object notification, so messages of one
// connection arrive in order, one at a time. No notification follows the
// owner's close() or the connection's destruction (which closes it): both
// detach the thread from the connection at once, and the thread ends and
// deletes itself on its own. A connection is used from the main thread only.

#include "Flickstage/FlickFrames.h"
#include "Flickstage/FlickThread.h"

#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

inline const QString FlickConnectionDidReceiveObjectNotification =
    QStringLiteral("FlickConnectionDidReceiveObjectNotification");
inline const QString FlickConnectionDidReceiveInvalidObjectNotification =
    QStringLiteral("FlickConnectionDidReceiveInvalidObjectNotification");
inline const QString FlickConnectionDidCloseNotification = QStringLiteral("FlickConnectionDidCloseNotification");
inline const QString FlickReceivedObjectKey = QStringLiteral("receivedObject");

class FlickConnection : public platform::Object {
    DL_OBJECT(FlickConnection, platform::Object)

public:
    // The thread is made with the endpoint; nothing is opened until open().
    explicit FlickConnection(const FlickEndpoint& endpoint,
                             quint64 maximumPayloadLength = FlickDefaultMaximumPayloadLength);
    static std::shared_ptr<FlickConnection> connectionWithEndpoint(
        const FlickEndpoint& endpoint, quint64 maximumPayloadLength = FlickDefaultMaximumPayloadLength);
    // Closes the connection first.
    ~FlickConnection() override;

    // "FlickConnection 0x…": also the thread's name.
    QString description() const;

    // Starts the thread, which opens the socket.
    void open();
    // Asks the thread to finish and returns at once; no notification follows.
    void close();
    bool isClosed() const { return m_closed; }

    // Queues the message on the connection's thread, which archives and sends
    // it; returns at once. Messages to a closed or finished connection are
    // dropped. A null message is a broken precondition ("Cannot send nil
    // object via FlickConnection").
    void sendObject(const platform::Value& message);

    // The connection's thread while it runs (null once it has ended and gone).
    FlickThread* thread() const { return m_thread.data(); }

    // Called on the main thread by the connection's thread; each posts its notification.
    void didReceiveObject(const platform::Value& message);
    void didReceiveInvalidObject();
    void didClose();

private:
    std::shared_ptr<FlickConnectionLink> m_link;
    QPointer<FlickThread> m_thread;
    bool m_opened = false;
    bool m_closed = false;
};
