/*
 * Keeps the record of a discovered service and a browser and publisher that find each other inside
 * the process, with no network traffic. Publishing calls the browser's announce, which stores a
 * NetService and reports it; withdrawing erases it and reports that. The handlers run
 * synchronously, before the call returns. Announced services take their type and domain from the
 * latest browse call, so browse comes first.
 */
#include "platform/ServiceDiscovery.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace platform {

namespace {
// Atomic, so that services made on different threads get different keys; the first key is 1.
std::atomic<quint64> netServiceSerial{0};
} // namespace

NetService::NetService(const QString& name, const QString& type, const QString& domain)
    : m_name(name), m_type(type), m_domain(domain), m_key(++netServiceSerial)
{
}

void NetService::setResolvedAddress(const QString& hostAddress, quint16 port)
{
    m_hostAddress = hostAddress;
    m_port = port;
}

QString NetService::description() const
{
    QString text = QStringLiteral("%1.%2.%3").arg(m_name, m_type, m_domain);
    if (isResolved())
        text += QStringLiteral(" (%1:%2)").arg(m_hostAddress).arg(m_port);
    return text;
}

void LoopbackServiceBrowser::browse(const QString& type, const QString& domain, ServiceHandler found,
                                    ServiceHandler removed)
{
    m_type = type;
    m_domain = domain;
    m_found = std::move(found);
    m_removed = std::move(removed);
    // Services announced earlier are replayed to the new handler.
    for (const NetServicePtr& service : m_services)
        if (m_found)
            m_found(service);
}

void LoopbackServiceBrowser::resolve(const NetServicePtr& service, std::function<void(bool)> done)
{
    if (done)
        done(service && service->isResolved());
}

NetServicePtr LoopbackServiceBrowser::announce(const QString& name, quint16 port)
{
    // A known name returns the existing object with its old port, even if `port` differs.
    for (const NetServicePtr& service : m_services)
        if (service->name() == name)
            return service;
    auto service = std::make_shared<NetService>(name, m_type, m_domain);
    service->setResolvedAddress(QStringLiteral("127.0.0.1"), port);
    m_services.push_back(service);
    if (m_found)
        m_found(service);
    return service;
}

void LoopbackServiceBrowser::withdraw(const QString& name)
{
    const auto it = std::find_if(m_services.begin(), m_services.end(),
                                 [&](const NetServicePtr& s) { return s->name() == name; });
    if (it == m_services.end())
        return;
    // This reference keeps the service alive for the handler after its entry is erased.
    const NetServicePtr service = *it;
    m_services.erase(it);
    if (m_removed)
        m_removed(service);
}

LoopbackServicePublisher::~LoopbackServicePublisher()
{
    withdraw();
}

void LoopbackServicePublisher::publish(const QString& name, const QString&, const QString&, quint16 port)
{
    // Without this, publishing the same name on a new port would get back the old service with the
    // old port.
    withdraw();
    m_name = name;
    m_port = port;
    if (m_browser)
        m_browser->announce(name, port);
}

void LoopbackServicePublisher::withdraw()
{
    if (m_name.isEmpty())
        return;
    if (m_browser)
        m_browser->withdraw(m_name);
    m_name.clear();
    m_port = 0;
}

} // namespace platform
