#pragma once
// A ServiceBrowser over the Avahi daemon (libavahi-client), driven by the
// Qt event loop of the thread that makes it. Without a running daemon it
// finds nothing, and starts finding once the daemon comes up.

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

} // namespace platform
