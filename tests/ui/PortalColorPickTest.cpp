// Picking a colour through the desktop portal, against a portal of our own
// on a private bus (dbus-daemon): the request path the answer comes on, the
// colour read from the answer (clamped, refused when it is not three finite
// numbers), cancelling, a bus without the portal, and the colour picker
// taking a pick as opaque with its eyedropper switched on while it waits.

#include "app/AppTestSupport.h"
#include "platform/ui/PortalColorPicker.h"
#include "support/TestSupport.h"
#include "ui/colour/DLColorPickerController.h"
#include "ui/colour/DLColorPickerToolButton.h"
#include "ui/colour/DLColorPreviews.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::Color;
using platform::ui::PortalColorPicker;

namespace {

// What the portal answers a pick with.
struct PortalAnswer {
    uint code = 0;
    QVariant color; // put under "color" when valid
};

QVariant colorStructure(double r, double g, double b)
{
    QDBusArgument argument;
    argument.beginStructure();
    argument << r << g << b;
    argument.endStructure();
    return QVariant::fromValue(argument);
}

// The portal's Screenshot.PickColor: replies with the request path the
// caller's bus name and token make, then sends the Response signal there.
class FakeScreenshotPortal : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.portal.Screenshot") ||
            message.member() != QLatin1String("PickColor"))
            return false;
        ++calls;
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(1));
        QString sender = message.service();
        sender.remove(0, 1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') +
                      options.value(QStringLiteral("handle_token")).toString();
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(requestPath))));
        if (silent)
            return true;
        QDBusMessage response = QDBusMessage::createSignal(requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                                                           QStringLiteral("Response"));
        QVariantMap results;
        if (answer.color.isValid())
            results.insert(QStringLiteral("color"), answer.color);
        response << answer.code << results;
        connection.send(response);
        return true;
    }
    PortalAnswer answer;
    bool silent = false; // the user has not answered yet
    QString requestPath;
    int calls = 0;
};

class PortalColorPickTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << "dbus-daemon is missing (Debian package dbus-daemon)";
            GTEST_SKIP() << "dbus-daemon is missing";
        }
        m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        ASSERT_TRUE(m_daemon.waitForStarted(5000));
        QDeadlineTimer deadline(10000);
        while (!m_daemon.canReadLine() && !deadline.hasExpired())
            m_daemon.waitForReadyRead(100);
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
        DocumentTest::TearDown();
    }
    void startPortal()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-portal"));
        ASSERT_TRUE(bus.isConnected());
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
    }
    // Runs events until `done` or the time (ten seconds) passes.
    template <class Done>
    bool waitFor(Done done, int milliseconds = 10000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    QString address;
    FakeScreenshotPortal portal;

private:
    QProcess m_daemon;
};

TEST_F(PortalColorPickTest, AnswersThePickedColourOrNothing)
{
    startPortal();
    EXPECT_TRUE(PortalColorPicker::isPortalAvailable(address));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        PortalAnswer answer;
        std::optional<std::array<double, 3>> expected;
    };
    const Case cases[] = {
        {"picked", {0, colorStructure(0.25, 0.5, 1)}, std::array<double, 3>{0.25, 0.5, 1}},
        {"out of range, clamped", {0, colorStructure(2, -1, 0.5)}, std::array<double, 3>{1, 0, 0.5}},
        {"cancelled", {1, colorStructure(0.25, 0.5, 1)}, std::nullopt},
        {"ended otherwise", {2, QVariant()}, std::nullopt},
        {"no colour", {0, QVariant()}, std::nullopt},
        {"not a number", {0, colorStructure(nan, 0, 0)}, std::nullopt},
        {"a text", {0, QVariant(QStringLiteral("#ff0000"))}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        portal.answer = c.answer;
        bool done = false;
        std::optional<Color> picked;
        PortalColorPicker::pickColor(QString(), [&](std::optional<Color> colour) {
            done = true;
            picked = colour;
        }, address);
        ASSERT_TRUE(waitFor([&] { return done; }));
        EXPECT_TRUE(portal.requestPath.startsWith(QStringLiteral("/org/freedesktop/portal/desktop/request/")));
        ASSERT_EQ(picked.has_value(), c.expected.has_value());
        if (picked) {
            const auto rgb = picked->srgbComponents();
            EXPECT_DOUBLE_EQ(rgb.red, (*c.expected)[0]);
            EXPECT_DOUBLE_EQ(rgb.green, (*c.expected)[1]);
            EXPECT_DOUBLE_EQ(rgb.blue, (*c.expected)[2]);
            EXPECT_EQ(rgb.alpha, 1);
        }
    }
    EXPECT_EQ(portal.calls, int(std::size(cases)));
}

TEST_F(PortalColorPickTest, ABusWithoutThePortalAnswersNothing)
{
    EXPECT_FALSE(PortalColorPicker::isPortalAvailable(address));
    bool done = false;
    std::optional<Color> picked = Color::whiteColor();
    PortalColorPicker::pickColor(QString(), [&](std::optional<Color> colour) {
        done = true;
        picked = colour;
    }, address);
    EXPECT_FALSE(done) << "the completion runs later, never inside the call";
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_FALSE(picked);
}

// A pick the portal never answers ends when the eyedropper is pressed again
// or when the portal leaves the bus; an answer sent by anyone but the portal
// is not taken.
TEST_F(PortalColorPickTest, AnUnansweredPickEndsAndOnlyThePortalsAnswerCounts)
{
    startPortal();
    portal.silent = true;
    struct Target : DLColorPickerTarget {
        std::optional<Color> pickerColor() const override { return colour; }
        void setPickerColor(const Color& c) override
        {
            colour = c;
            ++writes;
        }
        std::optional<Color> colour = Color::colorWithSRGBRed(1, 0, 0, 1);
        int writes = 0;
    } target;
    DLColorPickerController picker;
    picker.setTarget(&target);
    picker.loadView();
    picker.setPortalBusAddress(address);

    picker.openMagnifierPicker();
    ASSERT_TRUE(waitFor([&] { return portal.calls == 1 && !portal.requestPath.isEmpty(); }));
    // Someone else answers on the request's path: ignored.
    QDBusConnection other = QDBusConnection::connectToBus(address, QStringLiteral("someone-else"));
    ASSERT_TRUE(other.isConnected());
    QDBusMessage spoof = QDBusMessage::createSignal(portal.requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                                                    QStringLiteral("Response"));
    spoof << uint(0) << QVariantMap{{QStringLiteral("color"), colorStructure(0, 1, 0)}};
    other.send(spoof);
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(picker.isPickingThroughPortal());
    EXPECT_EQ(target.writes, 0);
    QDBusConnection::disconnectFromBus(QStringLiteral("someone-else"));

    // Pressed again: the pick ends, nothing written, the eyedropper off.
    picker.openMagnifierPicker();
    ASSERT_TRUE(waitFor([&] { return !picker.isPickingThroughPortal(); }));
    EXPECT_EQ(picker.eyedropperButton()->state(), platform::ui::ControlState::Off);
    EXPECT_EQ(target.writes, 0);

    // The portal leaves the bus while a pick waits: the pick ends.
    picker.openMagnifierPicker();
    ASSERT_TRUE(waitFor([&] { return portal.calls == 2; }));
    EXPECT_TRUE(picker.isPickingThroughPortal());
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    ASSERT_TRUE(waitFor([&] { return !picker.isPickingThroughPortal(); }));
    EXPECT_EQ(target.writes, 0);
}

// The picker's eyedropper asks the portal, stays on while it waits and takes
// the answer as an opaque colour written to its target; a cancelled pick
// writes nothing.
TEST_F(PortalColorPickTest, ThePickerTakesThePortalsColourAsOpaque)
{
    startPortal();
    struct Target : DLColorPickerTarget {
        std::optional<Color> pickerColor() const override { return colour; }
        void setPickerColor(const Color& c) override
        {
            colour = c;
            ++writes;
        }
        std::optional<Color> colour = Color::colorWithSRGBRed(1, 0, 0, 0.5);
        int writes = 0;
    } target;
    DLColorPickerController picker;
    picker.setTarget(&target);
    picker.loadView();
    picker.setPortalBusAddress(address);

    portal.answer = {0, colorStructure(0, 0, 1)};
    picker.openMagnifierPicker();
    EXPECT_TRUE(picker.isPickingThroughPortal());
    EXPECT_EQ(picker.eyedropperButton()->state(), platform::ui::ControlState::On);
    EXPECT_FALSE(picker.magnifier()->isOpen()) << "no lens: the portal shows its own picker";
    ASSERT_TRUE(waitFor([&] { return !picker.isPickingThroughPortal(); }));
    EXPECT_EQ(picker.eyedropperButton()->state(), platform::ui::ControlState::Off);
    ASSERT_EQ(target.writes, 1);
    EXPECT_EQ(target.colour->srgbBlue(), 1);
    EXPECT_EQ(target.colour->alphaComponent(), 1);
    EXPECT_NEAR(picker.colorComponents().h, 240.0 / 360, 1e-9);

    portal.answer = {1, QVariant()};
    picker.openMagnifierPicker();
    ASSERT_TRUE(waitFor([&] { return !picker.isPickingThroughPortal(); }));
    EXPECT_EQ(target.writes, 1);
    EXPECT_EQ(portal.calls, 2);
}

} // namespace
