/*
 * Holds the main-thread end of a connection whose socket work runs on a FlickThread. Commands go
 * down to the thread, and what it reports comes back through the did... methods, which post
 * notifications. The shared link carries the pointer back to this object; nulling it detaches the
 * thread. A connection goes from made to opened to closed and never back.
 */
#include "Flickstage/FlickConnection.h"

#include "foundation/NRVNotificationCenter.h"

#include "platform/Assert.h"

DL_DEFINE_CLASS(FlickConnection)

FlickConnection::FlickConnection(const FlickEndpoint& endpoint, quint64 maximumPayloadLength)
    : m_link(std::make_shared<FlickConnectionLink>())
{
    // The link must point here before it is handed to the thread, which reports through it.
    m_link->connection.store(this);
    auto* thread = new FlickThread(endpoint, m_link, maximumPayloadLength);
    thread->setObjectName(description());
    m_thread = thread;
}

std::shared_ptr<FlickConnection> FlickConnection::connectionWithEndpoint(const FlickEndpoint& endpoint,
                                                                         quint64 maximumPayloadLength)
{
    return std::make_shared<FlickConnection>(endpoint, maximumPayloadLength);
}

FlickConnection::~FlickConnection()
{
    close();
}

QString FlickConnection::description() const
{
    return QStringLiteral("<%1: 0x%2>").arg(className(), QString::number(quintptr(this), 16));
}

void FlickConnection::open()
{
    // A second open, or one after close, does nothing: a closed connection can't be started again.
    if (m_opened || m_closed || !m_thread)
        return;
    m_opened = true;
    m_thread->start();
}

void FlickConnection::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // From here on nothing the thread hands over reaches this connection.
    m_link->connection.store(nullptr);
    // The guarded pointer is null if the thread object has already been deleted, and then there is
    // nothing left to stop.
    if (FlickThread* thread = m_thread.data()) {
        if (m_opened)
            thread->finishThread();  // it ends and deletes itself
        else
            delete thread;  // never started
    }
    m_thread = nullptr;
}

void FlickConnection::sendObject(const platform::Value& message)
{
    // Checked before the closed state, so a null message throws even on a closed connection.
    if (message.isNull())
        throw platform::PreconditionFailure(QStringLiteral("Cannot send nil object via FlickConnection"));
    if (m_closed)
        return;
    if (FlickThread* thread = m_thread.data())
        thread->sendObject(message);
}

void FlickConnection::didReceiveObject(const platform::Value& message)
{
    NRVNotificationCenter::postNotificationName(FlickConnectionDidReceiveObjectNotification,
                                                static_cast<const platform::Object*>(this),
                                                platform::ValueDictionary{{FlickReceivedObjectKey, message}});
}

void FlickConnection::didReceiveInvalidObject()
{
    NRVNotificationCenter::postNotificationName(FlickConnectionDidReceiveInvalidObjectNotification,
                                                static_cast<const platform::Object*>(this));
}

void FlickConnection::didClose()
{
    // The thread has ended on its own; the connection is finished.
    m_closed = true;
    // The thread is neither finished nor deleted here, only let go of. The state is settled before
    // posting, so an observer sees isClosed() true and may call close() without effect.
    m_link->connection.store(nullptr);
    m_thread = nullptr;
    // Posted last: no member is used after it.
    NRVNotificationCenter::postNotificationName(FlickConnectionDidCloseNotification,
                                                static_cast<const platform::Object*>(this));
}
