/*
 * Runs the Avahi client library on Qt's event loop and builds a service browser and a service
 * publisher on top of it. Socket notifiers and timers play the part of Avahi's watches and
 * timeouts, so the daemon's answers arrive as ordinary event loop work. Both classes store what
 * was asked of them and act on it only while the client is in the running state. Their client
 * callbacks start the stored request when the daemon comes up and drop the objects of a lost
 * connection, so a restart of the daemon needs no new call from the user.
 */
#include "platform/ServiceDiscoveryAvahi.h"

#include "platform/Assert.h"

#include <QSocketNotifier>
#include <QTimer>

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/malloc.h>
#include <avahi-common/error.h>
#include <avahi-common/timeval.h>
#include <avahi-common/watch.h>

#include <net/if.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

// ---- the daemon's callbacks on the Qt event loop ---------------------------
// (Debian offers no Avahi poll adapter for Qt 6.)

struct AvahiWatch {
    int fd = -1;
    AvahiWatchEvent wanted = AvahiWatchEvent(0);
    // Holds the event last delivered; avahiWatchGetEvents returns it to Avahi.
    AvahiWatchEvent happened = AvahiWatchEvent(0);
    AvahiWatchCallback callback = nullptr;
    void* userdata = nullptr;
    // A QSocketNotifier watches one kind of activity, so reading and writing need one each.
    std::unique_ptr<QSocketNotifier> reader;
    std::unique_ptr<QSocketNotifier> writer;

    void fire(AvahiWatchEvent event)
    {
        // Stored before the call, since the callback may ask for it through avahiWatchGetEvents.
        happened = event;
        callback(this, fd, event, userdata);
        // (The callback may have freed this watch: nothing after it.)
    }
    void apply(AvahiWatchEvent events)
    {
        wanted = events;
        // Errors and hang-ups share the read notifier, because a closed or failed socket becomes
        // readable; fire then reports AVAHI_WATCH_IN. Events of 0 silence both notifiers.
        reader->setEnabled((events & (AVAHI_WATCH_IN | AVAHI_WATCH_ERR | AVAHI_WATCH_HUP)) != 0);
        writer->setEnabled((events & AVAHI_WATCH_OUT) != 0);
    }
};

// Avahi's headers only declare AvahiTimeout and AvahiWatch and leave their contents to the poll
// adapter, which is why both are defined in the global namespace.
struct AvahiTimeout {
    QTimer timer;
    AvahiTimeoutCallback callback = nullptr;
    void* userdata = nullptr;

    void arm(const struct timeval* tv)
    {
        // Avahi passes a null time to switch a timeout off while keeping it for later use.
        if (!tv) {
            timer.stop();
            return;
        }
        // avahi_age: microseconds since tv (negative while it lies ahead).
        const AvahiUsec age = avahi_age(tv);
        // Rounds up so that the timer does not fire early: 1500 microseconds ahead give (1500 +
        // 999) / 1000 = 2 ms. A time already past gives 0, which fires on the next pass of the
        // event loop.
        const qint64 ms = age >= 0 ? 0 : qint64((-age + 999) / 1000);
        // The cap of one day, 86400000 ms, keeps the value within the range of int.
        timer.start(int(std::min<qint64>(ms, 24LL * 3600 * 1000)));
    }
};

namespace {

AvahiWatch* avahiWatchNew(const AvahiPoll*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback, void* userdata)
{
    auto* w = new AvahiWatch;
    w->fd = fd;
    w->callback = callback;
    w->userdata = userdata;
    w->reader = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    w->writer = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    QObject::connect(w->reader.get(), &QSocketNotifier::activated, [w] { w->fire(AVAHI_WATCH_IN); });
    QObject::connect(w->writer.get(), &QSocketNotifier::activated, [w] { w->fire(AVAHI_WATCH_OUT); });
    // Notifiers start out enabled. A write notifier left on would fire again and again, as a
    // socket can nearly always be written to.
    w->apply(events);
    return w;
}

void avahiWatchUpdate(AvahiWatch* w, AvahiWatchEvent events)
{
    w->apply(events);
}

AvahiWatchEvent avahiWatchGetEvents(AvahiWatch* w)
{
    return w->happened;
}

void avahiWatchFree(AvahiWatch* w)
{
    // Freed from inside its own callback too: the notifiers go later.
    w->reader->setEnabled(false);
    w->writer->setEnabled(false);
    // Releasing the notifiers first keeps `delete w` from destroying one whose activated signal is
    // still being delivered.
    w->reader.release()->deleteLater();
    w->writer.release()->deleteLater();
    delete w;
}

AvahiTimeout* avahiTimeoutNew(const AvahiPoll*, const struct timeval* tv, AvahiTimeoutCallback callback, void* userdata)
{
    auto* t = new AvahiTimeout;
    t->callback = callback;
    t->userdata = userdata;
    // Avahi expects one call per armed time and sets a new time through avahiTimeoutUpdate if it
    // wants another.
    t->timer.setSingleShot(true);
    QObject::connect(&t->timer, &QTimer::timeout, [t] { t->callback(t, t->userdata); });
    t->arm(tv);
    return t;
}

void avahiTimeoutUpdate(AvahiTimeout* t, const struct timeval* tv)
{
    t->arm(tv);
}

void avahiTimeoutFree(AvahiTimeout* t)
{
    t->timer.stop();
    delete t;
}

const AvahiPoll* qtAvahiPoll()
{
    // Positional, in the order of AvahiPoll's fields. The leading null is its userdata, which
    // these functions do not use, so all clients can share the one table; it is static because a
    // client keeps the pointer.
    static const AvahiPoll poll = {nullptr,          avahiWatchNew,   avahiWatchUpdate, avahiWatchGetEvents,
                                   avahiWatchFree,   avahiTimeoutNew, avahiTimeoutUpdate, avahiTimeoutFree};
    return &poll;
}

// A client that waits for the daemon while it is not running (the callback
// hears every change of state); logs when none can be made at all.
AvahiClient* newWaitingAvahiClient(AvahiClientCallback callback, void* userdata, const QString& what)
{
    int error = 0;
    // The callback already runs inside this call, before `client` has a value, so `userdata` must
    // point to a fully built object.
    AvahiClient* client = avahi_client_new(qtAvahiPoll(), AVAHI_CLIENT_NO_FAIL, callback, userdata, &error);
    if (!client)
        platform::logLine(QStringLiteral("Flickstage: Service %1 is not available: %2")
                              .arg(what, QString::fromUtf8(avahi_strerror(error))));
    return client;
}

} // namespace

namespace platform {

// The browser's state, which Avahi's callbacks reach through their userdata pointer. Its address
// must therefore stay the same as long as the client lives.
struct AvahiNetServiceBrowser::Impl {
    AvahiClient* client = nullptr;
    ::AvahiServiceBrowser* browser = nullptr;  // Avahi's
    QString type;
    QString domain;
    ServiceHandler found;
    ServiceHandler removed;
    // Set by browse and kept through a loss of the daemon, so that startBrowsing can take up the
    // request again.
    bool browsing = false;
    // One object per name, type and domain, counted over the interfaces
    // and protocols it is seen on.
    struct Seen {
        NetServicePtr service;
        // A service seen on one interface over IPv4 and IPv6 counts 2: `found` is called at the
        // first sighting, `removed` when the count is back to 0.
        int sightings = 0;
    };
    std::map<std::tuple<QString, QString, QString>, Seen> seen;
    // One lookup in progress. Its address is the resolver's userdata, so the list holds it by
    // unique_ptr: growth of the vector moves the pointers and not the objects.
    struct Resolution {
        Impl* owner;
        AvahiServiceResolver* resolver = nullptr;
        NetServicePtr service;
        std::function<void(bool)> done;
    };
    std::vector<std::unique_ptr<Resolution>> resolutions;

    void startBrowsing()
    {
        // Called both by browse and on the change to the running state; whichever comes last
        // passes this test. A browser that exists already is left alone.
        if (!client || !browsing || browser || avahi_client_get_state(client) != AVAHI_CLIENT_S_RUNNING)
            return;
        const QByteArray t = type.toUtf8(), dom = domain.toUtf8();
        // With interface and protocol unspecified the daemon reports a service once for each place
        // it is seen, hence the count in Seen. A null domain selects the daemon's default domain.
        browser = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, t.constData(),
                                            dom.isEmpty() ? nullptr : dom.constData(), AvahiLookupFlags(0),
                                            &Impl::browseCallback, this);
        if (!browser)
            logLine(QStringLiteral("Flickstage: Cannot browse for %1: %2")
                        .arg(type, QString::fromUtf8(avahi_strerror(avahi_client_errno(client)))));
    }

    // The daemon went away: everything seen is gone.
    void forgetAll()
    {
        // Clearing the pointer also lets startBrowsing make a new browser after the client has
        // reconnected.
        if (browser) {
            avahi_service_browser_free(browser);
            browser = nullptr;
        }
        // The entries are moved out before any handler runs, so the handlers find `seen` already
        // empty and cannot disturb the loop.
        auto lost = std::move(seen);
        seen.clear();
        for (auto& [key, s] : lost)
            if (removed)
                removed(s.service);
    }

    static void clientCallback(AvahiClient* c, AvahiClientState state, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        if (!self->client)
            self->client = c;  // called from inside avahi_client_new
        // This state can come more than once, as the client reconnects after the daemon was away;
        // each time browsing starts afresh and services are reported as new objects.
        if (state == AVAHI_CLIENT_S_RUNNING)
            self->startBrowsing();
        else if (state == AVAHI_CLIENT_FAILURE || state == AVAHI_CLIENT_CONNECTING)
            self->forgetAll();
    }

    static void browseCallback(::AvahiServiceBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                               const char* name, const char* type, const char* domain, AvahiLookupResultFlags,
                               void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        // The other events, such as the end of the first batch, neither add nor remove a service.
        if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE)
            return;
        const auto key = std::make_tuple(QString::fromUtf8(name), QString::fromUtf8(type), QString::fromUtf8(domain));
        if (event == AVAHI_BROWSER_NEW) {
            Seen& s = self->seen[key];
            // Only the step from 0 to 1 makes an object and reports it; later sightings just raise
            // the count.
            if (s.sightings++ == 0) {
                s.service = std::make_shared<NetService>(std::get<0>(key), std::get<1>(key), std::get<2>(key));
                if (self->found)
                    self->found(s.service);
            }
            return;
        }
        const auto it = self->seen.find(key);
        // Going from 2 to 1 ends here, as the service is still visible elsewhere; going from 1 to
        // 0 carries on.
        if (it == self->seen.end() || --it->second.sightings > 0)
            return;
        // Copied because erasing the entry would otherwise drop the map's reference before the
        // handler gets the service.
        const NetServicePtr gone = it->second.service;
        self->seen.erase(it);
        if (self->removed)
            self->removed(gone);
    }

    static void resolveCallback(AvahiServiceResolver*, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
                                const char*, const char*, const char*, const char*, const AvahiAddress* address,
                                uint16_t port, AvahiStringList*, AvahiLookupResultFlags, void* userdata)
    {
        auto* r = static_cast<Resolution*>(userdata);
        bool ok = false;
        if (event == AVAHI_RESOLVER_FOUND && address) {
            char text[AVAHI_ADDRESS_STR_MAX] = {};
            avahi_address_snprint(text, sizeof text, address);
            QString host = QString::fromLatin1(text);
            // A link-local IPv6 address needs its interface.
            char interfaceName[IF_NAMESIZE] = {};
            // For example fe80::1 seen on eth0 becomes fe80::1%eth0. If the interface has no name
            // any more, the plain address is kept.
            if (address->proto == AVAHI_PROTO_INET6 && host.startsWith(QLatin1String("fe80"), Qt::CaseInsensitive)
                && if_indextoname(unsigned(interface), interfaceName))
                host += QLatin1Char('%') + QString::fromLatin1(interfaceName);
            r->service->setResolvedAddress(host, port);
            // Agrees with NetService::isResolved, which needs a port other than 0.
            ok = port != 0;
        }
        // The first answer ends the lookup. Owner and `done` are taken out of `r` first, because
        // erasing the list entry destroys it; `done` comes last, so it may start another resolve
        // while the list is in order.
        Impl* owner = r->owner;
        auto done = std::move(r->done);
        avahi_service_resolver_free(r->resolver);
        for (auto it = owner->resolutions.begin(); it != owner->resolutions.end(); ++it)
            if (it->get() == r) {
                owner->resolutions.erase(it);
                break;
            }
        if (done)
            done(ok);
    }
};

AvahiNetServiceBrowser::AvahiNetServiceBrowser() : d(std::make_unique<Impl>())
{
    // The callback may have stored the client already, in which case this writes the same pointer;
    // if none could be made, it leaves null, which the other methods check for.
    d->client = newWaitingAvahiClient(&Impl::clientCallback, d.get(), QStringLiteral("discovery"));
}

AvahiNetServiceBrowser::~AvahiNetServiceBrowser()
{
    // Resolvers and browser go before the client, since avahi_client_free also frees whatever
    // still belongs to it and they would be freed twice. Lookups still running end without a call
    // of `done`.
    for (auto& r : d->resolutions)
        avahi_service_resolver_free(r->resolver);
    d->resolutions.clear();
    if (d->browser)
        avahi_service_browser_free(d->browser);
    if (d->client)
        avahi_client_free(d->client);
}

void AvahiNetServiceBrowser::browse(const QString& type, const QString& domain, ServiceHandler found,
                                 ServiceHandler removed)
{
    d->type = type;
    d->domain = domain;
    d->found = std::move(found);
    d->removed = std::move(removed);
    d->browsing = true;
    // Does nothing yet if the daemon is not running; clientCallback calls it again when it is.
    d->startBrowsing();
}

void AvahiNetServiceBrowser::resolve(const NetServicePtr& service, std::function<void(bool)> done)
{
    if (!service) {
        if (done)
            done(false);
        return;
    }
    // Without a connection the answer is false at once; the request is not kept for later.
    if (service->isResolved() || !isConnected()) {
        if (done)
            done(service->isResolved());
        return;
    }
    auto r = std::make_unique<Impl::Resolution>();
    r->owner = d.get();
    r->service = service;
    r->done = std::move(done);
    const QByteArray name = service->name().toUtf8(), type = service->type().toUtf8(),
                     domain = service->domain().toUtf8();
    // The resolver accepts an address of either family. `r` must not move in memory from here on,
    // as resolveCallback receives its address.
    r->resolver = avahi_service_resolver_new(d->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, name.constData(),
                                             type.constData(), domain.constData(), AVAHI_PROTO_UNSPEC,
                                             AvahiLookupFlags(0), &Impl::resolveCallback, r.get());
    if (!r->resolver) {
        auto callback = std::move(r->done);
        if (callback)
            callback(false);
        return;
    }
    // The list owns the lookup until resolveCallback erases it or the browser is destroyed.
    d->resolutions.push_back(std::move(r));
}

bool AvahiNetServiceBrowser::isConnected() const
{
    return d->client && avahi_client_get_state(d->client) == AVAHI_CLIENT_S_RUNNING;
}

// ---- publishing -------------------------------------------------------------

struct AvahiServicePublisher::Impl {
    AvahiClient* client = nullptr;
    AvahiEntryGroup* group = nullptr;
    // Unspecified means every interface; the constructor may narrow it to one.
    AvahiIfIndex interface = AVAHI_IF_UNSPEC;
    // What is to be announced; the name changes when the daemon reports a clash.
    QString name;
    QString type;
    QString domain;
    quint16 port = 0;
    // Outlives a loss of the daemon, so the service is announced again on the next running state;
    // only withdraw clears it.
    bool wanted = false;
    // Becomes true only when the daemon reports the group as established, and false again whenever
    // the group is reset, dropped or fails.
    bool established = false;

    void dropGroup()
    {
        if (group)
            avahi_entry_group_free(group);  // withdraws what it announced
        group = nullptr;
        established = false;
    }

    // Publishes the stored name, type, domain and port. It is called by publish, when the daemon
    // starts running and after a name clash; while the daemon is away it returns quietly, as
    // clientCallback will call it again.
    void announce()
    {
        if (!wanted || !client || avahi_client_get_state(client) != AVAHI_CLIENT_S_RUNNING)
            return;
        if (!group)
            group = avahi_entry_group_new(client, &Impl::groupCallback, this);
        if (!group) {
            logLine(QStringLiteral("Flickstage: Cannot publish %1: %2")
                        .arg(name, QString::fromUtf8(avahi_strerror(avahi_client_errno(client)))));
            return;
        }
        // Empties a group left from an earlier announcement, so that only the present name and
        // port go out.
        avahi_entry_group_reset(group);
        established = false;
        const QByteArray n = name.toUtf8(), t = type.toUtf8(), dom = domain.toUtf8();
        // The null before the port lets the daemon use its own host name; the null after it ends
        // an empty list of TXT strings.
        int error = avahi_entry_group_add_service(group, interface, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                  n.constData(), t.constData(),
                                                  dom.isEmpty() ? nullptr : dom.constData(), nullptr, port, nullptr);
        // A clash the daemon knows of at once shows up here; one found on the network later
        // arrives in groupCallback.
        if (error == AVAHI_ERR_COLLISION) {
            takeAlternativeName();
            announce();
            return;
        }
        // Entries stay unpublished until the commit. Success here only means the daemon took the
        // request; `established` follows through groupCallback.
        if (error >= 0)
            error = avahi_entry_group_commit(group);
        if (error < 0)
            logLine(QStringLiteral("Flickstage: Cannot publish %1: %2")
                        .arg(name, QString::fromUtf8(avahi_strerror(error))));
    }

    void takeAlternativeName()
    {
        const QByteArray n = name.toUtf8();
        // Counts up from the current name: "Name" gives "Name #2", which gives "Name #3". The
        // string belongs to the caller and must be released with avahi_free.
        char* other = avahi_alternative_service_name(n.constData());
        if (other) {
            name = QString::fromUtf8(other);
            avahi_free(other);
        }
    }

    static void groupCallback(AvahiEntryGroup* g, AvahiEntryGroupState state, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        if (!self->group)
            self->group = g;  // called from inside avahi_entry_group_new
        switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED: self->established = true; break;
        case AVAHI_ENTRY_GROUP_COLLISION:
            // Another host announces the name: the next free one, as the
            // daemon spells it ("Name #2").
            self->takeAlternativeName();
            self->announce();
            break;
        case AVAHI_ENTRY_GROUP_FAILURE:
            // The group is kept; the next announce resets and reuses it.
            self->established = false;
            logLine(QStringLiteral("Flickstage: Publishing %1 failed: %2")
                        .arg(self->name, QString::fromUtf8(avahi_strerror(
                                             avahi_client_errno(avahi_entry_group_get_client(g))))));
            break;
        default: break;
        }
    }

    static void clientCallback(AvahiClient* c, AvahiClientState state, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        if (!self->client)
            self->client = c;  // called from inside avahi_client_new
        switch (state) {
        case AVAHI_CLIENT_S_RUNNING: self->announce(); break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The host name changes: announce again once the daemon runs.
            if (self->group)
                avahi_entry_group_reset(self->group);
            self->established = false;
            break;
        case AVAHI_CLIENT_FAILURE:
        case AVAHI_CLIENT_CONNECTING:
            // The daemon went away; with AVAHI_CLIENT_NO_FAIL the client
            // reconnects, and every group of the old connection is void.
            self->dropGroup();
            break;
        }
    }
};

AvahiServicePublisher::AvahiServicePublisher(const QString& interfaceName) : d(std::make_unique<Impl>())
{
    if (!interfaceName.isEmpty()) {
        const unsigned index = if_nametoindex(interfaceName.toLocal8Bit().constData());
        // An unknown interface name gives index 0, and the announcement then covers every
        // interface.
        if (index != 0)
            d->interface = AvahiIfIndex(index);
    }
    d->client = newWaitingAvahiClient(&Impl::clientCallback, d.get(), QStringLiteral("publishing"));
}

AvahiServicePublisher::~AvahiServicePublisher()
{
    // The group is freed before the client, which would otherwise free it too.
    d->dropGroup();
    if (d->client)
        avahi_client_free(d->client);
}

void AvahiServicePublisher::publish(const QString& name, const QString& type, const QString& domain, quint16 port)
{
    d->name = name;
    d->type = type;
    d->domain = domain;
    d->port = port;
    d->wanted = true;
    // All fields are stored first, so a publish made while the daemon is away goes out once it
    // runs.
    d->announce();
}

void AvahiServicePublisher::withdraw()
{
    // Cleared so that a later running state does not bring the announcement back.
    d->wanted = false;
    d->dropGroup();
}

QString AvahiServicePublisher::publishedName() const
{
    // The name may be an alternative taken after a clash, and it is returned before the daemon has
    // confirmed it.
    return d->wanted ? d->name : QString();
}

bool AvahiServicePublisher::isEstablished() const
{
    return d->established;
}

} // namespace platform
