#include "Flickstage/FlickThread.h"

#include "Flickstage/FlickConnection.h"

#include "platform/Assert.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkProxy>
#include <QObject>
#include <QTcpSocket>

#include <atomic>
#include <utility>

namespace {
std::atomic<int> flickRunningThreads{0};
// Reads are cut into pieces this size; every piece is framed before the next.
constexpr qint64 kFlickReadChunk = 1024;
} // namespace

FlickThread::FlickThread(const FlickEndpoint& endpoint, std::shared_ptr<FlickConnectionLink> link,
                         quint64 maximumPayloadLength)
    : m_endpoint(endpoint), m_link(std::move(link)), m_input(maximumPayloadLength), m_context(new QObject)
{
    // Calls queued before the event loop runs wait for it.
    m_context->moveToThread(this);
    QObject::connect(this, &QThread::finished, this, &QObject::deleteLater);
}

FlickThread::~FlickThread()
{
    // The thread has ended (or never started): its objects are idle.
    delete m_context;
}

int FlickThread::runningCount()
{
    return flickRunningThreads.load();
}

void FlickThread::sendObject(const platform::Value& message)
{
    QMetaObject::invokeMethod(m_context, [this, message] { writeObject(message); }, Qt::QueuedConnection);
}

void FlickThread::finishThread()
{
    if (QThread::currentThread() == this) {
        end(false);
        return;
    }
    QMetaObject::invokeMethod(m_context, [this] { end(false); }, Qt::QueuedConnection);
}

void FlickThread::run()
{
    ++flickRunningThreads;
    {
        QTcpSocket socket;
        m_socket = &socket;
        socket.setProxy(QNetworkProxy::NoProxy);
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { readIncomingObjects(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] { end(true); });
        QObject::connect(&socket, &QAbstractSocket::errorOccurred, &socket, [this](QAbstractSocket::SocketError) {
            end(true);
        });
        openSocket();
        if (!m_ending)
            exec();
        QObject::disconnect(&socket, nullptr, nullptr, nullptr);
        socket.abort();
        m_socket = nullptr;
    }
    // A peer, an error or a refused frame ended the connection: say so,
    // unless the owner has let go of the connection meanwhile (checked on
    // the main thread, where that happens). The thread does not wait.
    if (m_reportClose && m_link->connection.load()) {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [link = m_link] {
                    if (FlickConnection* connection = link->connection.load())
                        connection->didClose();
                },
                Qt::QueuedConnection);
        }
    }
    --flickRunningThreads;
}

void FlickThread::openSocket()
{
    if (m_endpoint.socketDescriptor >= 0) {
        if (!m_socket->setSocketDescriptor(m_endpoint.socketDescriptor))
            end(true);
        return;
    }
    m_socket->connectToHost(m_endpoint.host, m_endpoint.port);
}

void FlickThread::readIncomingObjects()
{
    // Qt announces an arrival once, however many bytes it brought: read
    // until nothing is left, framing after every piece.
    char chunk[kFlickReadChunk];
    while (!m_ending) {
        const qint64 n = m_socket->read(chunk, kFlickReadChunk);
        if (n < 1)
            return;
        m_input.append(chunk, qsizetype(n));
        QByteArray payload;
        for (bool more = true; more && !m_ending;) {
            switch (m_input.next(&payload)) {
            case FlickFrameReader::Status::NeedMore: more = false; break;
            case FlickFrameReader::Status::Frame: decodeIncomingObject(payload); break;
            case FlickFrameReader::Status::Oversize:
                platform::logLine(QStringLiteral("Flickstage: Refused a frame of %1 bytes (at most %2)")
                                      .arg(m_input.refusedLength())
                                      .arg(m_input.maximumPayloadLength()));
                end(true);
                return;
            }
        }
    }
}

void FlickThread::decodeIncomingObject(const QByteArray& payload)
{
    // Nothing is handed on once the connection has let go.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !m_link->connection.load())
        return;
    const platform::Value message = FlickUnarchivedPayload(payload, nullptr, m_input.maximumPayloadLength());
    // Waits until the main thread has posted the notification: messages
    // arrive in order, one at a time. The main thread never waits on this
    // thread, so this cannot deadlock.
    QMetaObject::invokeMethod(
        app,
        [link = m_link, message] {
            FlickConnection* connection = link->connection.load();
            if (!connection)
                return;
            if (message.isNull())
                connection->didReceiveInvalidObject();
            else
                connection->didReceiveObject(message);
        },
        Qt::BlockingQueuedConnection);
}

void FlickThread::writeObject(const platform::Value& message)
{
    if (m_ending || !m_socket)
        return;
    QString why;
    const QByteArray payload = FlickArchivedPayload(message, &why);
    if (payload.isEmpty()) {
        platform::logLine(QStringLiteral("Flickstage: Cannot archive the object to send: %1").arg(why));
        return;
    }
    // The socket keeps what the peer does not take yet and writes it as the
    // peer reads; the payload is handed over without a copy.
    if (m_socket->write(FlickFrameHeader(quint64(payload.size()))) < 0 || m_socket->write(payload) < 0) {
        platform::logLine(QStringLiteral("Stream Write Error: %1").arg(m_socket->errorString()));
        end(true);
    }
}

void FlickThread::end(bool reportClose)
{
    if (m_ending)
        return;
    m_ending = true;
    m_reportClose = reportClose;
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->flush();
    exit(0);
}
