#pragma once
// Picking one colour from the screen through the desktop portal, for
// sessions where an application may not read the screen itself (Wayland):
// the portal shows its own picker and answers the colour of the pixel the
// user clicked, or nothing when the user cancels. No lens, one pick.
//
// The call is the portal's Screenshot.PickColor on the session bus; its
// answer comes later as the Response signal of a request object whose path
// is made from our bus name and a token of ours, so we listen there before
// calling. A colour the portal answers is taken only when it is three
// finite components, each clamped to 0 … 1.
//
// Main thread only.

#include "platform/Color.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QDBusConnection;

namespace platform::ui {

class PortalColorPicker : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<Color>)>;

    // Whether picks should go through the portal: a Wayland session with the
    // portal on its session bus.
    static bool shouldPickThroughPortal();
    // Whether the bus (the session bus when `busAddress` is empty) has the
    // portal's service.
    static bool isPortalAvailable(const QString& busAddress = QString());

    // Starts one pick; `completion` runs once, later, on the main thread
    // (nothing: cancelled, refused, the portal gone, or no portal). The
    // picker deletes itself after completing. `parentWindow` is the portal's
    // window identifier ("x11:<hex id>", or empty).
    static QPointer<PortalColorPicker> pickColor(const QString& parentWindow, Completion completion,
                                                 const QString& busAddress = QString());
    // Asks the portal to close its picker and completes with nothing now.
    void cancel();

private slots:
    void response(uint code, const QVariantMap& results);

private:
    explicit PortalColorPicker(Completion completion);
    void start(const QString& parentWindow, const QString& busAddress);
    QDBusConnection bus() const;
    bool listenAt(const QString& requestPath);
    void stopListening();
    void finish(std::optional<Color> color);

    Completion m_completion;
    QString m_connectionName;
    QString m_requestPath;
    bool m_finished = false;
};

} // namespace platform::ui
