#pragma once
// Window-system services of the UI layer, installed like the core services
// (platform/Services.h) so that tests can script them: the presenter of
// sheets and alerts, the display of context help, and the driver of drag
// sessions. Every slot always holds an implementation; the defaults use real
// windows (on the offscreen platform too), tests swap them with UiServicesScope.
//
// Main thread only.

#include <QPoint>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QObject;
class QWidget;

namespace platform::ui {

class SheetPresenter;
class DragDriver;

// Shows a help text at a point of the screen.
class HelpDisplay {
public:
    virtual ~HelpDisplay() = default;
    // The default shows a tool tip there.
    virtual void showHelp(const QString& text, const QPoint& globalPoint);
};

// Records what would be shown (tests).
class RecordingHelpDisplay : public HelpDisplay {
public:
    struct Shown {
        QString text;
        QPoint globalPoint;
    };
    void showHelp(const QString& text, const QPoint& globalPoint) override { m_shown.push_back({text, globalPoint}); }
    const std::vector<Shown>& shown() const { return m_shown; }

private:
    std::vector<Shown> m_shown;
};

// The puff of smoke shown where something dragged away was deleted.
class DisappearingItemEffect {
public:
    virtual ~DisappearingItemEffect() = default;
    // The default shows a short-lived puff centred on the screen point.
    virtual void showAtGlobalPoint(const QPoint& globalPoint);
};

// Records where the effect would be shown (tests).
class RecordingDisappearingItemEffect : public DisappearingItemEffect {
public:
    void showAtGlobalPoint(const QPoint& globalPoint) override { m_shown.push_back(globalPoint); }
    const std::vector<QPoint>& shown() const { return m_shown; }

private:
    std::vector<QPoint> m_shown;
};

struct UiServices {
    // Empty slots keep what is installed when the set is installed.
    UiServices(std::shared_ptr<SheetPresenter> sheets = nullptr, std::shared_ptr<HelpDisplay> help = nullptr,
               std::shared_ptr<DragDriver> drags = nullptr, std::shared_ptr<DisappearingItemEffect> effect = nullptr)
        : sheetPresenter(std::move(sheets)), helpDisplay(std::move(help)), dragDriver(std::move(drags)),
          disappearingItemEffect(std::move(effect))
    {
    }
    std::shared_ptr<SheetPresenter> sheetPresenter;
    std::shared_ptr<HelpDisplay> helpDisplay;
    std::shared_ptr<DragDriver> dragDriver;
    std::shared_ptr<DisappearingItemEffect> disappearingItemEffect;
};

const UiServices& uiServices();
// Empty slots keep what is installed; returns the previous set.
UiServices installUiServices(const UiServices& replacement);

SheetPresenter& currentSheetPresenter();
HelpDisplay& currentHelpDisplay();
DragDriver& currentDragDriver();
DisappearingItemEffect& currentDisappearingItemEffect();

class UiServicesScope {
public:
    explicit UiServicesScope(const UiServices& replacement) : m_previous(installUiServices(replacement)) {}
    ~UiServicesScope() { installUiServices(m_previous); }
    UiServicesScope(const UiServicesScope&) = delete;
    UiServicesScope& operator=(const UiServicesScope&) = delete;

private:
    UiServices m_previous;
};

// The beeper of the application: counts like the headless one and sounds
// the window system's beep.
void installWindowSystemBeeper();
// The URL opener of the application: records like the headless one and
// opens the address in the user's default browser.
void installDesktopUrlOpener();

// Context help: a text registered for an object (a control) and shown on
// request at a screen point, as a help tag.
namespace HelpManager {
void setContextHelp(QObject* object, const QString& text);
QString contextHelp(const QObject* object);
void removeContextHelp(QObject* object);
// Shows the object's help at the point; false when it has none.
bool showContextHelpForObject(const QObject* object, const QPoint& globalPoint);
// Registers `text`, shows it at the pointer's place and removes it again:
// what a help button or an error label does on a click.
void showHelpAtPointer(QObject* object, const QString& text);
} // namespace HelpManager

} // namespace platform::ui
