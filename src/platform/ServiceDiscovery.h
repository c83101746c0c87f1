#pragma once
// Discovery of network services on the local network (DNS service
// discovery). A ServiceBrowser reports the services of one type as they are
// found and removed; each is one NetService object, the same one for as long
// as the service stays visible under its name, type and domain, however many
// interfaces and protocols it is seen on. A service is resolved to an
// address and port on demand.
//
// LoopbackServiceBrowser reports the services it is given, on 127.0.0.1:
// the browser of tests, and of a machine without a discovery daemon.
//
// A ServicePublisher announces one service of this process until it is
// withdrawn or destroyed; LoopbackServicePublisher announces it to a
// LoopbackServiceBrowser.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class NetService {
public:
    NetService(const QString& name, const QString& type, const QString& domain);
    NetService(const NetService&) = delete;
    NetService& operator=(const NetService&) = delete;

    const QString& name() const { return m_name; }
    const QString& type() const { return m_type; }
    const QString& domain() const { return m_domain; }
    // A serial number, unique for the process: a service's identity as a key.
    quint64 key() const { return m_key; }

    // Empty and 0 until resolved.
    const QString& hostAddress() const { return m_hostAddress; }
    quint16 port() const { return m_port; }
    bool isResolved() const { return !m_hostAddress.isEmpty() && m_port != 0; }
    void setResolvedAddress(const QString& hostAddress, quint16 port);

    // "name.type.domain", with the address when resolved: for log lines.
    QString description() const;

private:
    QString m_name;
    QString m_type;
    QString m_domain;
    quint64 m_key;
    QString m_hostAddress;
    quint16 m_port = 0;
};
using NetServicePtr = std::shared_ptr<NetService>;

class ServiceBrowser {
public:
    using ServiceHandler = std::function<void(const NetServicePtr&)>;
    virtual ~ServiceBrowser() = default;

    // Starts looking for services of the type in the domain. The handlers
    // are called on the thread that made the browser, one change at a time.
    virtual void browse(const QString& type, const QString& domain, ServiceHandler found, ServiceHandler removed) = 0;
    // Resolves a service this browser found; `done` is called with whether
    // it now has an address and port (at once when it had them already).
    virtual void resolve(const NetServicePtr& service, std::function<void(bool)> done) = 0;
};

class LoopbackServiceBrowser : public ServiceBrowser {
public:
    void browse(const QString& type, const QString& domain, ServiceHandler found, ServiceHandler removed) override;
    void resolve(const NetServicePtr& service, std::function<void(bool)> done) override;

    // Makes a service of the browsed type visible at 127.0.0.1:port (a
    // second announcement of a visible name changes nothing), or removes it.
    NetServicePtr announce(const QString& name, quint16 port);
    void withdraw(const QString& name);

    const std::vector<NetServicePtr>& visibleServices() const { return m_services; }

private:
    QString m_type;
    QString m_domain;
    ServiceHandler m_found;
    ServiceHandler m_removed;
    std::vector<NetServicePtr> m_services;
};

class ServicePublisher {
public:
    virtual ~ServicePublisher() = default;

    // Announces the service at the port (replacing what this publisher
    // announced before). Failures are logged, not reported: the service may
    // appear later, when the daemon comes up.
    virtual void publish(const QString& name, const QString& type, const QString& domain, quint16 port) = 0;
    // Takes the announcement back; nothing when none is out.
    virtual void withdraw() = 0;
    // The name announced (the daemon may have chosen another on a clash);
    // empty while nothing is announced.
    virtual QString publishedName() const = 0;
};

class LoopbackServicePublisher : public ServicePublisher {
public:
    // The browser is not owned and must outlive the publisher (or be none:
    // then the publisher only records what it announces).
    explicit LoopbackServicePublisher(LoopbackServiceBrowser* browser = nullptr) : m_browser(browser) {}
    ~LoopbackServicePublisher() override;

    void publish(const QString& name, const QString& type, const QString& domain, quint16 port) override;
    void withdraw() override;
    QString publishedName() const override { return m_name; }
    quint16 publishedPort() const { return m_port; }

private:
    LoopbackServiceBrowser* m_browser = nullptr;
    QString m_name;
    quint16 m_port = 0;
};

} // namespace platform
