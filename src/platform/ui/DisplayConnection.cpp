/*
 * Tries the X display named by DISPLAY with a short-lived connection and answers a readable
 * message when that fails. No value means either that the connection worked or that the test did
 * not apply.
 */
#include "platform/ui/DisplayConnection.h"

#include <QtGlobal>

#include <xcb/xcb.h>

namespace platform::ui {

namespace {

QString describeConnectionError(int error)
{
    switch (error) {
    case XCB_CONN_CLOSED_PARSE_ERR:
        return QStringLiteral("the name is not a display name");
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return QStringLiteral("the display has no such screen");
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        return QStringLiteral("out of memory");
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
        return QStringLiteral("the server lacks a required extension");
    default:
        return QStringLiteral("no X server answers there, or it refused the connection");
    }
}

} // namespace

std::optional<QString> x11DisplayConnectionFailure()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // A platform chosen by name counts only if it starts with "xcb"; with none chosen, a set
    // WAYLAND_DISPLAY skips the test.
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")))
        return std::nullopt;
    if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return std::nullopt;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return std::nullopt;
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    // xcb_connect reports failure through this error code, not a null pointer. The code must be
    // read before the disconnect, which frees the connection and is needed after a failure too.
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error == 0)
        return std::nullopt;
    return QStringLiteral("cannot connect to the X display \"%1\" named by DISPLAY: %2.")
        .arg(QString::fromLocal8Bit(display), describeConnectionError(error));
}

} // namespace platform::ui
