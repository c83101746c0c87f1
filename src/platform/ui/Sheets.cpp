/*
 * Shows alerts and sheets and delivers their responses, by way of whatever presenter
 * currentSheetPresenter() returns. One presenter uses real Qt windows and keeps shown and waiting
 * sheets together in one list, in order of request: beginSheet appends, showNext puts up the first
 * entry of a window that has none up, and endSheet removes the entry, runs its completion and
 * calls showNext again. A sheet that its own window hides is brought back into that path by an
 * event filter. The other presenter opens no window; it pairs requests with scripted responses and
 * queues those that find the script empty.
 */
#include "platform/ui/Sheets.h"

#include "platform/Assert.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/UiServices.h"

#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace platform::ui {

// MARK: Alert

ModalResponse Alert::addButtonWithTitle(const QString& title)
{
    m_buttons.append(title);
    // The title is already in the list here, so size minus one is its index: the first button gets
    // 1000, the second 1001.
    return ModalResponseCode::AlertFirstButton + m_buttons.size() - 1;
}

ModalResponse Alert::responseForButtonTitle(const QString& title) const
{
    // With duplicate titles the first one wins, so a later button of the same name can't be told
    // apart by this lookup.
    const qsizetype index = m_buttons.indexOf(title);
    return index < 0 ? ModalResponseCode::Cancel : ModalResponseCode::AlertFirstButton + index;
}

void Alert::beginSheetModalForWindow(QWidget* window, SheetCompletion completion)
{
    currentSheetPresenter().beginAlertSheet(*this, window, std::move(completion));
}

ModalResponse Alert::runModal()
{
    return currentSheetPresenter().runModalAlert(*this);
}

void beginSheet(QWidget* sheet, QWidget* window, SheetCompletion completion)
{
    currentSheetPresenter().beginSheet(sheet, window, std::move(completion));
}

void endSheet(QWidget* sheet, ModalResponse response)
{
    currentSheetPresenter().endSheet(sheet, response);
}

// MARK: WidgetSheetPresenter

namespace {

// A message box for the alert; its buttons answer 1000 + index (no buttons: one "OK").
QMessageBox* makeMessageBox(const Alert& alert, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setText(alert.messageText());
    box->setInformativeText(alert.informativeText());
    switch (alert.alertStyle()) {
    case Alert::Style::Warning: box->setIcon(QMessageBox::Warning); break;
    case Alert::Style::Informational: box->setIcon(QMessageBox::Information); break;
    case Alert::Style::Critical: box->setIcon(QMessageBox::Critical); break;
    }
    QStringList titles = alert.buttonTitles();
    // The fallback button exists in the box only; the alert's own title list stays empty, and
    // pressing it answers 1000.
    if (titles.isEmpty())
        titles.append(QStringLiteral("OK"));
    for (qsizetype i = 0; i < titles.size(); ++i) {
        auto* button = box->addButton(titles[i], QMessageBox::ActionRole);
        // The response travels on the button itself, because every button has the same role and
        // the box's own result code isn't used. responseOf reads it back.
        button->setProperty("drawlumeResponse", qlonglong(ModalResponseCode::AlertFirstButton + i));
        if (i == 0)
            box->setDefaultButton(button);
        if (titles[i] == QLatin1String("Cancel"))
            box->setEscapeButton(button);
    }
    if (alert.usesLightAppearance())
        setAppearance(box, Appearance::Light);
    return box;
}

ModalResponse responseOf(const QMessageBox& box)
{
    // Escape counts as a click on the escape button, so an alert with "Cancel" in second place
    // answers 1001 and not the Cancel code. That code is left for a box that ended with no button
    // recorded.
    const QAbstractButton* clicked = box.clickedButton();
    return clicked ? ModalResponse(clicked->property("drawlumeResponse").toLongLong()) : ModalResponseCode::Cancel;
}

// Watches a shown sheet for being put away by its own window (Escape in a
// dialog, the window's close button) rather than through endSheet: such a
// sheet ends as Cancel, or its document window would never show another.
// The check waits for the event loop, so that a dialog whose button ends
// the sheet with its own response (the hide comes first, then `finished`)
// keeps that response; endSheet forgets the sheet before hiding it, so the
// check finds nothing then.
constexpr const char* kDismissalWatchedProperty = "drawlumeSheetDismissalWatched";

class SheetDismissalWatcher : public QObject {
public:
    explicit SheetDismissalWatcher(QWidget* sheet) : QObject(sheet), m_sheet(sheet) { sheet->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Spontaneous hides come from the window system, as when a window is minimised, and must
        // not end the sheet.
        if (watched == m_sheet && event->type() == QEvent::Hide && !event->spontaneous()) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // By the time the queued call runs the sheet may be visible again, in which
                    // case it carries on.
                    if (m_sheet && !m_sheet->isVisible())
                        endSheet(m_sheet, ModalResponseCode::Cancel);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> m_sheet;
};

} // namespace

WidgetSheetPresenter::~WidgetSheetPresenter() = default;

void WidgetSheetPresenter::beginAlertSheet(const Alert& alert, QWidget* window, SheetCompletion completion)
{
    QMessageBox* box = makeMessageBox(alert, window ? window->window() : nullptr);
    QPointer<QMessageBox> guard(box);
    // The box ends its own sheet when a button is pressed.
    QObject::connect(box, &QDialog::finished, box, [this, guard](int) {
        // The response has to be read before endSheet runs, since that call schedules the box for
        // deletion.
        if (guard)
            endSheet(guard, responseOf(*guard));
    });
    beginSheet(box, window, std::move(completion));
    // beginSheet doesn't hand back its entry, so the box is looked up by pointer. The mark makes
    // endSheet delete it; sheets passed in by callers stay unmarked and are only hidden.
    for (auto& pending : m_sheets) {
        if (pending->sheet == box)
            pending->ownsSheet = true;
    }
}

ModalResponse WidgetSheetPresenter::runModalAlert(const Alert& alert)
{
    // The box has no parent and never enters m_sheets, so it doesn't wait behind sheets that are
    // up, and the unique_ptr is its only owner.
    std::unique_ptr<QMessageBox> box(makeMessageBox(alert, nullptr));
    box->exec();
    return responseOf(*box);
}

void WidgetSheetPresenter::beginSheet(QWidget* sheet, QWidget* window, SheetCompletion completion)
{
    if (!sheet)
        return;
    auto pending = std::make_shared<Pending>();
    pending->sheet = sheet;
    // Requests made from different child widgets of one window resolve to the same top-level
    // window and so share one queue. Requests without a window queue together under null.
    pending->window = window ? window->window() : nullptr;
    pending->completion = std::move(completion);
    m_sheets.push_back(pending);
    showNext(pending->window);
}

void WidgetSheetPresenter::showNext(QWidget* window)
{
    // A sheet destroyed while up or waiting is forgotten (its owner went
    // with it): it must not hold the window's place.
    std::erase_if(m_sheets, [window](const auto& pending) { return pending->window == window && !pending->sheet; });
    for (const auto& pending : m_sheets) {
        if (pending->window != window)
            continue;
        // Entries are in request order, so the first live one for this window is either the sheet
        // that is up or the one that has waited longest.
        if (pending->shown)
            return; // one sheet per window at a time
        // Set before show(), so that a sheet requested while this one is being shown finds the
        // window taken.
        pending->shown = true;
        QWidget* sheet = pending->sheet;
        // The flags keep the sheet a window of its own; reparenting without them could embed it in
        // the document window as a plain child.
        if (window && sheet->parentWidget() != window)
            sheet->setParent(window, sheet->windowFlags() | Qt::Sheet | Qt::Dialog);
        sheet->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
        // A sheet can be presented many times over its life. The property keeps it to one watcher,
        // which lives as long as the sheet.
        if (!sheet->property(kDismissalWatchedProperty).toBool()) {
            sheet->setProperty(kDismissalWatchedProperty, true);
            new SheetDismissalWatcher(sheet);
        }
        sheet->show();
        return;
    }
}

void WidgetSheetPresenter::endSheet(QWidget* sheet, ModalResponse response)
{
    for (auto it = m_sheets.begin(); it != m_sheets.end(); ++it) {
        if ((*it)->sheet != sheet)
            continue;
        // Keeps the entry, and the completion stored in it, alive after the erase.
        const std::shared_ptr<Pending> pending = *it;
        m_sheets.erase(it);
        // The completion may destroy the window, so it is held by a pointer that then turns null.
        QPointer<QWidget> window = pending->window;
        if (pending->sheet) {
            pending->sheet->hide();
            // Deletion is deferred because this can be running inside the box's own finished
            // signal.
            if (pending->ownsSheet)
                pending->sheet->deleteLater();
        }
        // The entry is gone by now, so a completion may begin another sheet. If B already waits
        // and the completion of A begins C, B is shown at once and C waits; the showNext below
        // then finds B up and does nothing.
        if (pending->completion)
            pending->completion(response);
        showNext(window);
        return;
    }
}

QWidget* WidgetSheetPresenter::attachedSheet(QWidget* window) const
{
    QWidget* top = window ? window->window() : nullptr;
    for (const auto& pending : m_sheets) {
        if (pending->window == top && pending->shown)
            return pending->sheet;
    }
    return nullptr;
}

// MARK: ScriptedSheetPresenter

void ScriptedSheetPresenter::scriptResponses(std::initializer_list<ModalResponse> responses)
{
    m_script.insert(m_script.end(), responses);
}

void ScriptedSheetPresenter::request(Waiting waiting)
{
    if (!m_script.empty()) {
        const ModalResponse response = m_script.front();
        // Removed before the completion runs, so a request made inside it takes the next response.
        // With 1000 and 0 scripted, the outer request gets 1000 and the nested one 0.
        m_script.pop_front();
        if (waiting.completion)
            waiting.completion(response);
        return;
    }
    m_waiting.push_back(std::move(waiting));
}

bool ScriptedSheetPresenter::respond(ModalResponse response)
{
    if (m_waiting.empty())
        return false;
    // Taken off the queue first, for a completion that makes new requests or calls respond()
    // itself.
    Waiting waiting = std::move(m_waiting.front());
    m_waiting.pop_front();
    if (waiting.completion)
        waiting.completion(response);
    return true;
}

void ScriptedSheetPresenter::beginAlertSheet(const Alert& alert, QWidget* window, SheetCompletion completion)
{
    m_requests.push_back(Request{Request::Kind::AlertSheet, alert.messageText(), alert.informativeText(),
                                 alert.buttonTitles(), window, nullptr});
    // An alert has no sheet widget, so its entry holds null: attachedSheet passes over it and only
    // respond() can answer it.
    request(Waiting{nullptr, window, std::move(completion)});
}

ModalResponse ScriptedSheetPresenter::runModalAlert(const Alert& alert)
{
    m_requests.push_back(Request{Request::Kind::ModalAlert, alert.messageText(), alert.informativeText(),
                                 alert.buttonTitles(), nullptr, nullptr});
    // The caller needs its answer on return, so unlike a sheet this request can't be left waiting.
    if (m_script.empty()) {
        ++m_unansweredModal;
        DL_SOFT_ASSERT(false, QStringLiteral("modal alert \"%1\" has no scripted response").arg(alert.messageText()));
        return ModalResponseCode::Abort;
    }
    const ModalResponse response = m_script.front();
    m_script.pop_front();
    return response;
}

void ScriptedSheetPresenter::beginSheet(QWidget* sheet, QWidget* window, SheetCompletion completion)
{
    m_requests.push_back(Request{Request::Kind::Sheet, QString(), QString(), QStringList(), window, sheet});
    request(Waiting{sheet, window, std::move(completion)});
}

void ScriptedSheetPresenter::endSheet(QWidget* sheet, ModalResponse response)
{
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        // Waiting alerts have a null sheet; without the second test, ending a null sheet would
        // answer the first of them.
        if (it->sheet == sheet && sheet) {
            Waiting waiting = std::move(*it);
            m_waiting.erase(it);
            if (waiting.completion)
                waiting.completion(response);
            return;
        }
    }
}

QWidget* ScriptedSheetPresenter::attachedSheet(QWidget* window) const
{
    for (const Waiting& waiting : m_waiting) {
        // The window is compared as it was given to beginSheet, with no step up to its top-level
        // window.
        if (waiting.window == window && waiting.sheet)
            return waiting.sheet;
    }
    return nullptr;
}

} // namespace platform::ui
