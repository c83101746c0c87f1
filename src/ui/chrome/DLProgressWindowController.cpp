/*
 * Drives a progress sheet for work that occupies the main thread. The work shows the panel,
 * reports through updateProgress, polls didClickCancel and finally hides the panel. Updates reach
 * updateUI, which dispatches waiting events at a limited rate; that is how a click on Cancel gets
 * to cancelOperation in the middle of the work. The end of the sheet drops the input gate and
 * clears the cancel flag, so the flag must be read before then. The second controller only builds
 * a window with a busy bar and is found through the document's interface objects.
 */
#include "ui/chrome/DLProgressWindowController.h"

#include "model/document/DLDocument.h"
#include "platform/MonotonicClock.h"
#include "platform/Nib.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/TouchBar.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

DLProgressWindowController::DLProgressWindowController(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(&platform::monotonicSeconds)), m_pump(&pumpEvents)
{
}

DLProgressWindowController::~DLProgressWindowController()
{
    m_gate.reset();
    if (m_visible && m_window)
        platform::ui::endSheet(m_window);
    // Once shown, the sheet is a child of the document window and may have been destroyed with it.
    // The QPointer is then null and the delete does nothing.
    delete m_window.data();
}

QWidget* DLProgressWindowController::window()
{
    // Also rebuilds the sheet after its parent destroyed it, which replaces the label, bar and
    // button pointers too.
    if (!m_window)
        loadWindow();
    return m_window;
}

void DLProgressWindowController::loadWindow()
{
    auto* sheet = new QWidget(nullptr, Qt::Sheet | Qt::Dialog);
    sheet->setObjectName(QStringLiteral("DLProgressWindow"));
    sheet->setWindowTitle(QStringLiteral("Progress"));
    auto* layout = new QVBoxLayout(sheet);
    m_statusLabel = new QLabel(sheet);
    m_statusLabel->setMinimumWidth(360);
    m_indicator = new QProgressBar(sheet);
    m_indicator->setTextVisible(false);
    m_indicator->setRange(0, indicatorSteps);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), sheet);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    layout->addWidget(m_statusLabel);
    layout->addWidget(m_indicator);
    layout->addLayout(buttons);
    // The sheet is the connection's context and the destructor deletes it, so the captured
    // controller outlives the connection.
    QObject::connect(m_cancelButton, &QPushButton::clicked, sheet, [this] { cancelOperation(); });
    m_window = sheet;
}

void DLProgressWindowController::showProgressPanelOnWindow(QWidget* documentWindow)
{
    QWidget* sheet = window();
    if (m_visible)
        return;
    m_visible = true;
    // Must be cleared before updateProgress below, which returns at once while the flag is up.
    m_didClickCancel = false;
    // Starting the interval now normally keeps the first updateProgress from dispatching events
    // before the sheet is up.
    m_lastUIUpdate = m_clock();
    // Opens with "Preparing…", an empty determinate bar and Cancel enabled.
    updateProgress(std::nullopt, 0);
    m_documentWindow = documentWindow;
    // The flags are passed again because reparenting without them would turn the sheet into an
    // embedded child widget.
    if (documentWindow && sheet->parentWidget() != documentWindow)
        sheet->setParent(documentWindow, sheet->windowFlags());
    // The handler ignores the end of a sheet that has since been replaced. If the sheet was
    // destroyed and not rebuilt, both pointers are null and compare equal, so the state is still
    // cleared.
    platform::ui::beginSheet(sheet, documentWindow, [this, sheet = QPointer<QWidget>(sheet)](platform::ui::ModalResponse) {
        if (sheet == m_window)
            sheetDidEnd();
    });
    if (documentWindow) {
        // Like a sheet, it hangs from the top of the window, centred.
        sheet->adjustSize();
        const QRect frame = documentWindow->geometry();
        // A window at x 100, 1000 wide, places a sheet 400 wide at x 400.
        sheet->move(frame.x() + (frame.width() - sheet->width()) / 2, frame.y());
    }
    // Until the sheet ends only its own input gets through.
    if (m_visible)
        m_gate = std::make_unique<platform::ui::EventTracker>(sheet, platform::ui::EventMask::Any,
                                                              platform::ui::TrackerDelivery::Pass);
}

void DLProgressWindowController::updateProgress(const std::optional<QString>& message, double fraction)
{
    // Keeps "Cancelling…" on the sheet while the work winds down; no events are dispatched from
    // here either.
    if (m_didClickCancel)
        return;
    window();
    const QString& text = message ? *message : QStringLiteral("Preparing\u2026");
    if (m_statusLabel->text() != text)
        m_statusLabel->setText(text);
    // Written as a negation so that NaN also counts as the last phase.
    const bool last = !(fraction < 1);
    if (last) {
        // A range of 0 to 0 is Qt's busy indicator, so the maximum also records which mode the bar
        // is in.
        if (m_indicator->maximum() != 0)
            m_indicator->setRange(0, 0);
    } else {
        if (m_indicator->maximum() == 0)
            m_indicator->setRange(0, indicatorSteps);
        // 0.5 gives 500 and 0.9999 gives 999; -0.2 is clamped to 0. The only non-finite value that
        // gets here is negative infinity.
        const int value = std::isfinite(fraction) ? std::clamp(int(fraction * indicatorSteps), 0, indicatorSteps) : 0;
        if (m_indicator->value() != value)
            m_indicator->setValue(value);
    }
    // Enabled should equal !last, so equality with last means the button is in the wrong state.
    if (m_cancelButton->isEnabled() == last)
        m_cancelButton->setEnabled(!last);
    updateUI();
}

void DLProgressWindowController::hideProgressPanel()
{
    // The flags are not touched here; the handler given to beginSheet leads to sheetDidEnd, which
    // resets them.
    if (m_visible && m_window)
        platform::ui::endSheet(m_window);
}

void DLProgressWindowController::sheetDidEnd()
{
    // The kept input and commands are delivered once the gate goes.
    m_gate.reset();
    if (m_window)
        m_window->hide();
    m_visible = false;
    m_didClickCancel = false;
}

void DLProgressWindowController::cancelOperation()
{
    window();
    m_statusLabel->setText(QStringLiteral("Cancelling\u2026"));
    m_cancelButton->setEnabled(false);
    m_didClickCancel = true;
    // A click arrives from inside m_pump, before m_lastUIUpdate has moved on, so this dispatches
    // again at once and lets the new text paint.
    updateUI();
}

void DLProgressWindowController::updateUI()
{
    const double now = m_clock();
    // After a dispatch at 10.00 s, a call at 10.02 is skipped and one at 10.04 goes through.
    if (now - m_lastUIUpdate < minimumUpdateInterval)
        return;
    if (m_pump)
        m_pump();
    // The clock is read again so that time spent in the handlers does not count towards the next
    // interval.
    m_lastUIUpdate = m_clock();
}

void DLProgressWindowController::pumpEvents()
{
    // Whatever waits now, without waiting for more; the gate keeps what is
    // not the sheet's.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::shared_ptr<platform::ui::TouchBar> DLProgressWindowController::makeTouchBar() const
{
    return std::make_shared<platform::ui::TouchBar>();
}

// ---- the plain progress window

namespace {
const QString kProgressBarIdentifier = QStringLiteral("progressBar");
}

void DLProgressBarWindowController::registerInterface()
{
    // An existing builder under this name is kept.
    if (platform::Nib::hasBuilder(DLDocument::kProgressBarInterfaceName))
        return;
    platform::Nib::registerBuilder(DLDocument::kProgressBarInterfaceName, [](platform::NibLoader& nib) {
        nib.create<DLProgressBarWindowController>(kProgressBarIdentifier);
    });
}

DLProgressBarWindowController* DLProgressBarWindowController::ofDocument(const DLDocument& document)
{
    const platform::NibObjects* objects = document.progressBar();
    // The identifier must be the one used in registerInterface, or the lookup finds nothing.
    return objects ? objects->object<DLProgressBarWindowController>(kProgressBarIdentifier) : nullptr;
}

DLProgressBarWindowController::DLProgressBarWindowController() = default;

DLProgressBarWindowController::~DLProgressBarWindowController()
{
    // window() creates it without a parent, so it has to be deleted here.
    delete m_window.data();
}

QWidget* DLProgressBarWindowController::window()
{
    if (m_window)
        return m_window;
    auto* window = new QWidget(nullptr, Qt::Dialog);
    window->setObjectName(QStringLiteral("DLProgressBar"));
    auto* layout = new QVBoxLayout(window);
    m_label = new QLabel(window);
    m_indicator = new QProgressBar(window);
    m_indicator->setTextVisible(false);
    layout->addWidget(m_label);
    layout->addWidget(m_indicator);
    m_window = window;
    // An indeterminate bar animates on its own while shown.
    m_indicator->setRange(0, 0);
    return window;
}
