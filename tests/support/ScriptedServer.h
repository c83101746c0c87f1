/*
 * Stands in for a remote HTTP server inside the test's own process. Each accepted connection
 * gathers bytes in its own buffer until a whole request is there; that request is recorded, takes
 * one step from the script and is answered, ignored or cut off. All of this happens in event loop
 * callbacks, so a test has to keep the loop running, as waitUntil does, and add its steps before
 * the requests arrive. For TLS, makeTestCertificates supplies an identity for the server, and
 * TrustedAuthorityScope lets clients accept the one signed by the test authority.
 */
#pragma once
// A scripted HTTP(S) responder on 127.0.0.1, port 0, for tests of the network
// clients: it records every request and answers each with the next step of
// its script (a status, silence, or a dropped connection). With a certificate
// and key it speaks TLS. Nothing else is ever contacted.
//
// Header-only: include it only in test programs that link the core library
// (which brings Qt Network).

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace testsupport {

// Filled only from a complete request. When a header name is repeated, the last value wins; the
// path is the request target as sent, with any query still on it.
struct ScriptedRequest {
    QByteArray method;
    QByteArray path;
    std::map<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

// There is no Q_OBJECT macro: the signals used belong to Qt's classes and are connected to
// lambdas, so this header needs no moc step.
class ScriptedServer : public QObject {
public:
    // Silent keeps the connection open without a reply, leaving the client to its own timeout;
    // Drop aborts it once the request has been read.
    enum class Answer { Status, Silent, Drop };
    struct Step {
        Answer answer = Answer::Status;
        int status = 200;
        QByteArray body = "ok";
    };

    // Plain HTTP.
    ScriptedServer() : m_server(new QTcpServer(this)) { listen(); }
    // HTTPS with the given identity.
    ScriptedServer(const QSslCertificate& certificate, const QSslKey& key)
    {
        auto* server = new QSslServer(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
        // The server asks clients for no certificate of their own; this does not affect how
        // clients check the server's.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        m_server = server;
        m_tls = true;
        listen();
    }

    // Steps are used in order; when they run out, 200 "ok".
    void addStep(Step step) { m_steps.push_back(step); }
    // The port it listened on (kept after close(), so a test can aim at a closed port).
    quint16 port() const { return m_port; }
    QUrl url() const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port()));
    }
    const std::vector<ScriptedRequest>& requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }
    void close() { m_server->close(); }

private:
    void listen()
    {
        // Clients in the test talk to this server directly, never through a
        // proxy named by the environment.
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        // Both proxy settings apply to the whole process and stay in force after the server is
        // gone.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        // Port 0 lets the system pick a free port, so test programs running side by side don't
        // collide. A constructor has no result to report a failure with, hence the fatal exit.
        if (!m_server->listen(QHostAddress(QHostAddress::LocalHost), 0))
            qFatal("scripted server: cannot listen on 127.0.0.1");
        m_port = m_server->serverPort();
        // With QSslServer this signal comes after the TLS handshake, so over HTTPS the count
        // covers only connections that got that far.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                ++m_connections;
                // A request may arrive in several pieces, so the bytes must outlive one callback.
                // The readyRead lambda shares ownership, which keeps the buffer as long as that
                // connection exists.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    serve(socket, *buffer);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                // Bytes that came in before readyRead was connected may raise no further signal;
                // without this check such a request could wait for ever.
                if (socket->bytesAvailable() > 0) {
                    *buffer += socket->readAll();
                    serve(socket, *buffer);
                }
            }
        });
    }

    // Called after each arrival with everything received so far, and returns with the buffer
    // untouched until the request is complete. If the blank line starts at byte 40 and
    // Content-Length is 5, it waits for 40 + 4 + 5 = 49 bytes.
    void serve(QTcpSocket* socket, QByteArray& buffer)
    {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        ScriptedRequest request;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes. value() yields an empty array for a missing part, so a malformed request line
        // does not index out of range.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        // A missing or unreadable length counts as 0. Testing count() first keeps operator[] from
        // adding an empty header to the record.
        const qsizetype length = request.headers.count("content-length") ? request.headers["content-length"].toLongLong() : 0;
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // Without this, later bytes on the same connection would make the old request be parsed
        // and recorded again.
        buffer.clear();
        // Recorded before the step is chosen, so requests that get silence or a dropped connection
        // are listed too.
        m_requests.push_back(request);
        // Taken by value, because pop_front() destroys the element in the queue.
        const Step step = m_steps.empty() ? Step{} : m_steps.front();
        if (!m_steps.empty())
            m_steps.pop_front();
        switch (step.answer) {
        case Answer::Silent: break;
        case Answer::Drop: socket->abort(); break;
        case Answer::Status:
            socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(step.status) + " Scripted\r\nContent-Length: "
                          + QByteArray::number(step.body.size()) + "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n"
                          + step.body);
            // Closes only after the pending reply has been written, unlike abort(), which discards
            // it. The client therefore needs a new connection for its next request.
            socket->disconnectFromHost();
            break;
        }
    }

    QTcpServer* m_server = nullptr;
    bool m_tls = false;
    quint16 m_port = 0;
    std::deque<Step> m_steps;
    std::vector<ScriptedRequest> m_requests;
    int m_connections = 0;
};

// Runs the event loop until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 20000)
{
    // The condition is tested before the clock, so one that already holds succeeds without running
    // any events, and one met by the last batch still counts. The 20 ms limit on a batch brings
    // the test round again even when events keep coming.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A certificate authority, a server identity for 127.0.0.1 that it signed,
// and a self-signed identity for 127.0.0.1, made with openssl in `directory`.
struct TestCertificates {
    QSslCertificate authority;
    QSslCertificate signedCertificate;
    QSslKey signedKey;
    QSslCertificate selfSignedCertificate;
    QSslKey selfSignedKey;
    QString error;  // empty when everything was made
};

// On failure the result comes back with `error` set, so check that before using any identity. The
// directory must already exist.
inline TestCertificates makeTestCertificates(const QString& directory)
{
    TestCertificates result;
    const QDir dir(directory);
    auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    // The -nodes option leaves the private keys unencrypted, so openssl asks for no passphrase and
    // QSslKey can load them without one.
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The signing command takes the server's extensions from this file. Clients connect to an IP
    // address, so the certificate has to name it as an IP entry.
    QFile extensions(path("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly))
        return result.error = QStringLiteral("cannot write the extensions file"), result;
    extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    // Closing flushes the text to disk before openssl reads it.
    extensions.close();
    // Order matters: the third command signs the request made by the second with the authority
    // made by the first. The self-signed identity stands alone.
    const std::vector<QStringList> commands{
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
            + QStringList{QStringLiteral("-keyout"), path("ca.key"), QStringLiteral("-out"), path("ca.crt"),
                          QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Scripted Test CA"),
                          QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                          QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
        QStringList{QStringLiteral("req")} + ecKey
            + QStringList{QStringLiteral("-keyout"), path("server.key"), QStringLiteral("-out"), path("server.csr"),
                          QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
        QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path("server.csr"), QStringLiteral("-CA"),
                    path("ca.crt"), QStringLiteral("-CAkey"), path("ca.key"), QStringLiteral("-CAcreateserial"),
                    QStringLiteral("-out"), path("server.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-extfile"), path("server.ext")},
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
            + QStringList{QStringLiteral("-keyout"), path("self.key"), QStringLiteral("-out"), path("self.crt"),
                          QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                          QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")},
    };
    // Stops at the first command that fails, including when openssl cannot be started, and reports
    // its arguments.
    for (const QStringList& arguments : commands)
        if (runProgram(QStringLiteral("openssl"), arguments) != 0)
            return result.error = QStringLiteral("openssl ") + arguments.join(QLatin1Char(' ')), result;
    // An unreadable file gives empty bytes, hence a null certificate or key, which the check below
    // turns into an error.
    auto readFile = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    result.authority = QSslCertificate(readFile(path("ca.crt")));
    result.signedCertificate = QSslCertificate(readFile(path("server.crt")));
    // The algorithm has to match the "ec" keys requested above, or the key would load as null.
    result.signedKey = QSslKey(readFile(path("server.key")), QSsl::Ec);
    result.selfSignedCertificate = QSslCertificate(readFile(path("self.crt")));
    result.selfSignedKey = QSslKey(readFile(path("self.key")), QSsl::Ec);
    if (result.authority.isNull() || result.signedCertificate.isNull() || result.signedKey.isNull()
        || result.selfSignedCertificate.isNull() || result.selfSignedKey.isNull())
        result.error = QStringLiteral("openssl made unreadable certificates");
    return result;
}

// Adds a certificate authority to the trust of every new connection while it lives.
class TrustedAuthorityScope {
public:
    // Connections take the default configuration when they are created, so open the scope before
    // the client makes its own. Nested scopes must end in reverse order, since each puts back what
    // it found.
    explicit TrustedAuthorityScope(const QSslCertificate& authority) : m_previous(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration configuration = m_previous;
        configuration.addCaCertificate(authority);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
    // Restores the whole saved configuration, so any other change made to the default meanwhile is
    // undone as well.
    ~TrustedAuthorityScope() { QSslConfiguration::setDefaultConfiguration(m_previous); }
    TrustedAuthorityScope(const TrustedAuthorityScope&) = delete;
    TrustedAuthorityScope& operator=(const TrustedAuthorityScope&) = delete;

private:
    QSslConfiguration m_previous;
};

} // namespace testsupport
