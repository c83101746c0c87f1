/*
 * Runs one colour pick as an asynchronous D-Bus exchange: start() subscribes to the Response
 * signal of a request object, then sends PickColor, and the answer arrives in response(). An
 * answer, an error reply, a cancel and the service leaving the bus all end in finish(), where
 * m_finished lets only the first one through. m_requestPath is the one path being listened at,
 * empty when there is none. m_connectionName is empty on the session bus and otherwise names a
 * connection of this pick's own, which finish() drops. The picker owns itself and is freed from
 * the event loop after finishing.
 */
#include "platform/ui/PortalColorPicker.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace platform::ui {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

QDBusConnection portalBus(const QString& busAddress, const QString& connectionName)
{
    if (busAddress.isEmpty())
        return QDBusConnection::sessionBus();
    // Qt registers the connection under this name: bus() finds it again by the name, and
    // disconnectFromBus() needs it to let go.
    return QDBusConnection::connectToBus(busAddress, connectionName);
}

// The request object the portal makes for a call with this token: its path
// names our unique bus name without the colon, dots as underscores.
QString requestPathFor(const QDBusConnection& bus, const QString& token)
{
    // With the bus name ":1.42" and the token "drawlume7" the path ends in
    // "/request/1_42/drawlume7".
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// The "color" result: a structure of three doubles.
std::optional<Color> colorFromResults(const QVariantMap& results)
{
    const QVariant value = results.value(QStringLiteral("color"));
    // Qt leaves a D-Bus structure packed in a QDBusArgument, so a missing key or a plain value
    // stops here.
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = value.value<QDBusArgument>();
    // Checked before unpacking, so that the three reads below match what the message holds.
    if (argument.currentType() != QDBusArgument::StructureType || argument.currentSignature() != QLatin1String("(ddd)"))
        return std::nullopt;
    double rgb[3] = {0, 0, 0};
    argument.beginStructure();
    argument >> rgb[0] >> rgb[1] >> rgb[2];
    argument.endStructure();
    for (double& component : rgb) {
        // Tested before the clamp, which would turn an infinite component into an ordinary 0 or 1.
        // A finite 1.2 is accepted and becomes 1.
        if (!std::isfinite(component))
            return std::nullopt;
        component = std::clamp(component, 0.0, 1.0);
    }
    return Color::colorWithSRGBRed(rgb[0], rgb[1], rgb[2], 1);
}

} // namespace

bool PortalColorPicker::shouldPickThroughPortal()
{
    // A prefix test, because Qt's Wayland plugins have several names, such as "wayland" and
    // "wayland-egl".
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    // Asked once: the answer does not change within a session, and asking
    // is a round trip to the bus.
    static const bool available = isPortalAvailable();
    return available;
}

bool PortalColorPicker::isPortalAvailable(const QString& busAddress)
{
    const QString name = QStringLiteral("drawlume-portal-probe");
    bool available = false;
    {
        // The inner block ends this handle's life before disconnectFromBus() below: Qt keeps a
        // connection open while a QDBusConnection still refers to it.
        QDBusConnection bus = portalBus(busAddress, name);
        if (bus.isConnected() && bus.interface()) {
            const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(kPortalService);
            // A failed query counts as not registered and falls through to the activatable names.
            available = registered.isValid() && registered.value();
            if (!available) {
                // The portal is usually started by the bus on the first call.
                const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
                available = activatable.isValid() && activatable.value().contains(kPortalService);
            }
        }
    }
    if (!busAddress.isEmpty())
        QDBusConnection::disconnectFromBus(name);
    return available;
}

// The picker is made on the heap and frees itself, so the returned QPointer turns null after
// completion; a caller that keeps it for cancel() must test it first.
QPointer<PortalColorPicker> PortalColorPicker::pickColor(const QString& parentWindow, Completion completion,
                                                         const QString& busAddress)
{
    auto* picker = new PortalColorPicker(std::move(completion));
    picker->start(parentWindow, busAddress);
    return picker;
}

void PortalColorPicker::cancel()
{
    if (m_finished)
        return;
    // The portal closes its picker; we stop waiting either way.
    if (!m_requestPath.isEmpty()) {
        // Sent before finish(), which clears m_requestPath and drops a named connection. Nothing
        // waits for the reply.
        QDBusMessage close = QDBusMessage::createMethodCall(kPortalService, m_requestPath, kRequestInterface,
                                                            QStringLiteral("Close"));
        bus().asyncCall(close);
    }
    finish(std::nullopt);
}

PortalColorPicker::PortalColorPicker(Completion completion)
    : m_completion(std::move(completion))
{
}

void PortalColorPicker::start(const QString& parentWindow, const QString& busAddress)
{
    // The serial keeps picks of this process apart: the third one uses the token "drawlume3" and,
    // on a given bus address, the connection "drawlume-portal-pick-3".
    static std::atomic<int> counter{0};
    const int serial = ++counter;
    if (!busAddress.isEmpty())
        m_connectionName = QStringLiteral("drawlume-portal-pick-%1").arg(serial);
    QDBusConnection bus = portalBus(busAddress, m_connectionName);
    if (!bus.isConnected()) {
        // Put off to the event loop, so the completion never runs before pickColor() has returned
        // its pointer.
        QTimer::singleShot(0, this, [this] { finish(std::nullopt); });
        return;
    }
    const QString token = QStringLiteral("drawlume%1").arg(serial);
    // Listen where the answer will come before asking: a quick portal may
    // answer before the call's own reply arrives.
    if (!listenAt(requestPathFor(bus, token))) {
        QTimer::singleShot(0, this, [this] { finish(std::nullopt); });
        return;
    }
    // A portal that goes away never answers.
    auto* watcher = new QDBusServiceWatcher(kPortalService, bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { finish(std::nullopt); });

    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kScreenshotInterface,
                                                       QStringLiteral("PickColor"));
    QVariantMap options;
    // The portal uses this token as the last part of the request path, which is what makes
    // requestPathFor() agree with it.
    options.insert(QStringLiteral("handle_token"), token);
    call << parentWindow << options;
    // This reply carries only the request's path or an error, not the colour. As a child of the
    // picker the watcher goes with it, and the callback cannot outlive the object it uses.
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            finish(std::nullopt);
            return;
        }
        // An older portal names a request path of its own.
        const QString path = reply.value().path();
        // When the path was predicted correctly, the first subscription simply stays in place.
        if (path != m_requestPath)
            listenAt(path);
    });
}

QDBusConnection PortalColorPicker::bus() const
{
    // Looks up the connection start() opened under this name; it does not open another.
    return m_connectionName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(m_connectionName);
}

// Moves the subscription: the old path is dropped first, so at most one is active. The path is
// stored even if connecting fails, and finish() then clears it.
bool PortalColorPicker::listenAt(const QString& requestPath)
{
    stopListening();
    m_requestPath = requestPath;
    // Only the portal's own answer counts: the path is easy to guess.
    return bus().connect(kPortalService, requestPath, kRequestInterface, QStringLiteral("Response"), this,
                         SLOT(response(uint, QVariantMap)));
}

void PortalColorPicker::stopListening()
{
    if (m_requestPath.isEmpty())
        return;
    // The arguments must repeat those of the connect in listenAt(), or the subscription is not
    // found and stays.
    bus().disconnect(kPortalService, m_requestPath, kRequestInterface, QStringLiteral("Response"), this,
                     SLOT(response(uint, QVariantMap)));
    m_requestPath.clear();
}

// Called by way of the SLOT() strings in listenAt() and stopListening(), so a change of name or
// argument types must be made there too; the compiler does not check them.
void PortalColorPicker::response(uint code, const QVariantMap& results)
{
    // 0: picked; 1: cancelled by the user; 2: ended some other way.
    finish(code == 0 ? colorFromResults(results) : std::nullopt);
}

void PortalColorPicker::finish(std::optional<Color> color)
{
    if (m_finished)
        return;
    // Set before anything else, so a completion that calls cancel() on this picker returns at once
    // instead of completing twice.
    m_finished = true;
    stopListening();
    // Moved into a local, so the function being run survives even if it deletes the picker.
    Completion completion = std::move(m_completion);
    const QString connectionName = m_connectionName;
    // Not a plain delete: this is often reached from a signal of the picker's own child watchers.
    deleteLater();
    // Comes after stopListening(), which still looks the connection up by name.
    if (!connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(connectionName);
    if (completion)
        completion(color);
}

} // namespace platform::ui
