#pragma once
// A ServiceBrowser and a ServicePublisher over the Avahi daemon
// (libavahi-client), driven by the Qt event loop of the thread that makes
// them. Without a running daemon the browser finds nothing and the
// publisher announces nothing; both start once the daemon comes up.

#include "platform/ServiceDiscovery.h"

#include <memory>

namespace platform {

class AvahiNetServiceBrowser : public ServiceBrowser {
public:
    AvahiNetServiceBrowser();
    ~AvahiNetServiceBrowser() override;
    AvahiNetServiceBrowser(const AvahiNetServiceBrowser&) = delete;
    AvahiNetServiceBrowser& operator=(const AvahiNetServiceBrowser&) = delete;

    void browse(const QString& type, const QString& domain, ServiceHandler found, ServiceHandler removed) override;
    void resolve(const NetServicePtr& service, std::function<void(bool)> done) override;

    // Whether the daemon is reachable now.
    bool isConnected() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

class AvahiServicePublisher : public ServicePublisher {
public:
    // `interfaceName` limits the announcement to one network interface
    // ("lo" for a service that listens on the loopback address only);
    // empty: every interface.
    explicit AvahiServicePublisher(const QString& interfaceName = QString());
    ~AvahiServicePublisher() override;
    AvahiServicePublisher(const AvahiServicePublisher&) = delete;
    AvahiServicePublisher& operator=(const AvahiServicePublisher&) = delete;

    void publish(const QString& name, const QString& type, const QString& domain, quint16 port) override;
    void withdraw() override;
    QString publishedName() const override;

    // Whether the daemon has confirmed the announcement.
    bool isEstablished() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace platform
