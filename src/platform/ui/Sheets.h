#pragma once
// Window-modal sheets and alerts with completion handlers.
//
// A sheet is a window shown modal for one document window; the rest of the
// application stays usable. When it ends, its completion handler gets the
// response. Everything goes through the installed SheetPresenter: the
// application's shows real dialogs, tests install a ScriptedSheetPresenter
// that answers with the responses they scripted.
//
// Main thread only.

#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace platform {

// Modal responses (the platform's numbers).
using ModalResponse = long;
namespace ModalResponseCode {
constexpr ModalResponse OK = 1;
constexpr ModalResponse Cancel = 0;
constexpr ModalResponse Stop = -1000;
constexpr ModalResponse Abort = -1001;
constexpr ModalResponse Continue = -1002;
// The alert's buttons answer 1000 + their index.
constexpr ModalResponse AlertFirstButton = 1000;
constexpr ModalResponse AlertSecondButton = 1001;
constexpr ModalResponse AlertThirdButton = 1002;
} // namespace ModalResponseCode

using SheetCompletion = std::function<void(ModalResponse)>;

class Alert {
public:
    enum class Style { Warning = 0, Informational = 1, Critical = 2 };

    const QString& messageText() const { return m_messageText; }
    void setMessageText(const QString& text) { m_messageText = text; }
    const QString& informativeText() const { return m_informativeText; }
    void setInformativeText(const QString& text) { m_informativeText = text; }
    Style alertStyle() const { return m_style; }
    void setAlertStyle(Style style) { m_style = style; }
    // Name of an icon in the application's artwork; empty: the style's.
    const QString& iconName() const { return m_iconName; }
    void setIconName(const QString& name) { m_iconName = name; }
    // Whether the alert is shown in the light appearance whatever the window's.
    bool usesLightAppearance() const { return m_light; }
    void setUsesLightAppearance(bool light) { m_light = light; }

    // Buttons right to left; the first is the default (Return), a button
    // titled "Cancel" answers Escape. Returns the response of the new button.
    ModalResponse addButtonWithTitle(const QString& title);
    const QStringList& buttonTitles() const { return m_buttons; }
    // The response of the button with that title, or Cancel when none.
    ModalResponse responseForButtonTitle(const QString& title) const;

    // Shows the alert as a sheet of `window` (application-modal when null).
    void beginSheetModalForWindow(QWidget* window, SheetCompletion completion);
    // Application-modal; returns the response.
    ModalResponse runModal();

private:
    QString m_messageText;
    QString m_informativeText;
    Style m_style = Style::Warning;
    QString m_iconName;
    bool m_light = false;
    QStringList m_buttons;
};

class SheetPresenter {
public:
    virtual ~SheetPresenter() = default;
    // Shows an alert as a sheet; `completion` runs once with its response.
    virtual void beginAlertSheet(const Alert& alert, QWidget* window, SheetCompletion completion) = 0;
    virtual ModalResponse runModalAlert(const Alert& alert) = 0;
    // Shows `sheet` (a window of the caller's) as a sheet of `window`. A
    // sheet asked for while another is attached to the same window waits
    // for it.
    virtual void beginSheet(QWidget* sheet, QWidget* window, SheetCompletion completion) = 0;
    // Ends the sheet with a response: its completion runs, then the next
    // waiting sheet of that window is shown. Unknown sheets are ignored.
    virtual void endSheet(QWidget* sheet, ModalResponse response) = 0;
    // The sheet attached to the window now, or null.
    virtual QWidget* attachedSheet(QWidget* window) const = 0;
};

// Shows real windows: alerts as message boxes, sheets as window-modal
// dialogs of their document window.
class WidgetSheetPresenter : public SheetPresenter {
public:
    ~WidgetSheetPresenter() override;
    void beginAlertSheet(const Alert& alert, QWidget* window, SheetCompletion completion) override;
    ModalResponse runModalAlert(const Alert& alert) override;
    void beginSheet(QWidget* sheet, QWidget* window, SheetCompletion completion) override;
    void endSheet(QWidget* sheet, ModalResponse response) override;
    QWidget* attachedSheet(QWidget* window) const override;

private:
    struct Pending {
        QPointer<QWidget> sheet;
        QPointer<QWidget> window;
        SheetCompletion completion;
        bool ownsSheet = false;
        bool shown = false;
    };
    void showNext(QWidget* window);
    std::vector<std::shared_ptr<Pending>> m_sheets;
};

// Answers from a script. Every request is recorded. A request answers at
// once with the next scripted response when there is one; otherwise it
// waits until the test calls respond(). runModalAlert without a scripted
// response answers Abort and records the miss (a test must not hang).
class ScriptedSheetPresenter : public SheetPresenter {
public:
    struct Request {
        enum class Kind { AlertSheet, ModalAlert, Sheet };
        Kind kind;
        QString messageText;
        QString informativeText;
        QStringList buttonTitles;
        QPointer<QWidget> window;
        QPointer<QWidget> sheet;
    };

    // Responses handed out in order.
    void scriptResponses(std::initializer_list<ModalResponse> responses);
    // Answers the oldest waiting sheet or alert sheet; false when none waits.
    bool respond(ModalResponse response);
    int waitingCount() const { return int(m_waiting.size()); }
    const std::vector<Request>& requests() const { return m_requests; }
    int unansweredModalCount() const { return m_unansweredModal; }

    void beginAlertSheet(const Alert& alert, QWidget* window, SheetCompletion completion) override;
    ModalResponse runModalAlert(const Alert& alert) override;
    void beginSheet(QWidget* sheet, QWidget* window, SheetCompletion completion) override;
    void endSheet(QWidget* sheet, ModalResponse response) override;
    QWidget* attachedSheet(QWidget* window) const override;

private:
    struct Waiting {
        QPointer<QWidget> sheet;
        QPointer<QWidget> window;
        SheetCompletion completion;
    };
    void request(Waiting waiting);
    std::deque<ModalResponse> m_script;
    std::deque<Waiting> m_waiting;
    std::vector<Request> m_requests;
    int m_unansweredModal = 0;
};

// Shows a sheet through the installed presenter.
void beginSheet(QWidget* sheet, QWidget* window, SheetCompletion completion);
void endSheet(QWidget* sheet, ModalResponse response = ModalResponseCode::Stop);

} // namespace platform
