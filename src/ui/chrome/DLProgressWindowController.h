#pragma once
// The progress sheet of long operations that run on the main thread
// (imports, exports): a status text, a bar from 0 to 1 and Cancel, shown
// document-modal on the document window. The work keeps the main thread
// busy, so each progress update lets the event loop breathe, at most 30
// times a second: only the sheet's own input, painting and timers go
// through meanwhile (a gate keeps every other input, command, close and
// quit request until the sheet ends), so nothing re-enters a document that
// is half changed. Cancel only raises a flag that the work polls; the last
// phase (a fraction of 1 or more) shows an indeterminate bar and cannot be
// cancelled.
//
// DLProgressBarWindowController is the simpler window of a label and an
// animated indeterminate bar.

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DLDocument;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace platform::ui {
class EventTracker;
class TouchBar;
} // namespace platform::ui

class DLProgressWindowController {
public:
    // Seconds on a clock that never goes back.
    using Clock = std::function<double()>;
    // Hands waiting events to the application.
    using EventPump = std::function<void()>;
    static constexpr double minimumUpdateInterval = 1.0 / 30;
    static constexpr int indicatorSteps = 1000;

    explicit DLProgressWindowController(Clock clock = {});
    ~DLProgressWindowController();
    DLProgressWindowController(const DLProgressWindowController&) = delete;
    DLProgressWindowController& operator=(const DLProgressWindowController&) = delete;

    // The sheet (made on first use, without a parent until shown).
    QWidget* window();
    QLabel* statusLabel() { window(); return m_statusLabel; }
    QProgressBar* indicator() { window(); return m_indicator; }
    QPushButton* cancelButton() { window(); return m_cancelButton; }
    double lastUIUpdate() const { return m_lastUIUpdate; }
    bool didClickCancel() const { return m_didClickCancel; }
    bool isProgressPanelVisible() const { return m_visible; }
    // Replaces what updateUI dispatches with (tests count the calls).
    void setEventPump(EventPump pump) { m_pump = std::move(pump); }

    // Shows the sheet on the window; ignored while it shows.
    void showProgressPanelOnWindow(QWidget* documentWindow);
    // A status text (none: "Preparing…") and a fraction; ignored after Cancel.
    void updateProgress(const std::optional<QString>& message, double fraction);
    // Ends the sheet.
    void hideProgressPanel();
    // The end of the sheet: clears both flags.
    void sheetDidEnd();
    // Cancel's action: "Cancelling…", Cancel disabled, the flag raised.
    void cancelOperation();
    // Dispatches waiting events unless the last time was under 1/30 s ago.
    void updateUI();
    // The sheet shows no items of the window below.
    std::shared_ptr<platform::ui::TouchBar> makeTouchBar() const;

private:
    void loadWindow();
    static void pumpEvents();

    Clock m_clock;
    EventPump m_pump;
    QPointer<QWidget> m_window;
    QLabel* m_statusLabel = nullptr;
    QProgressBar* m_indicator = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPointer<QWidget> m_documentWindow;
    std::unique_ptr<platform::ui::EventTracker> m_gate;
    double m_lastUIUpdate = 0;
    bool m_didClickCancel = false;
    bool m_visible = false;
};

class DLProgressBarWindowController {
public:
    // Registers the interface file "DLProgressBar" (once), from which every
    // document made afterwards makes its own.
    static void registerInterface();
    // The one the document made; null when it made none.
    static DLProgressBarWindowController* ofDocument(const DLDocument& document);

    DLProgressBarWindowController();
    ~DLProgressBarWindowController();
    DLProgressBarWindowController(const DLProgressBarWindowController&) = delete;
    DLProgressBarWindowController& operator=(const DLProgressBarWindowController&) = delete;

    // The window; loading it starts the bar's animation.
    QWidget* window();
    QLabel* label() { window(); return m_label; }
    QProgressBar* indicator() { window(); return m_indicator; }

private:
    QPointer<QWidget> m_window;
    QLabel* m_label = nullptr;
    QProgressBar* m_indicator = nullptr;
};
