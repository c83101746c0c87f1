/*
 * Keeps one process-wide set of window-system services and hands them out by reference, so callers
 * pick up a replacement on their next request. Installing a set overwrites just the filled slots
 * and returns the earlier set, which a caller can install again to undo the change. Context help
 * lives as a dynamic property on the object it describes and is read back when the current help
 * display shows it. The default vanishing effect opens a small window that times its own fade and
 * frees itself. Two further functions put a sounding beeper and a browser-backed URL opener into
 * the core services.
 */
#include "platform/ui/UiServices.h"

#include "platform/Services.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/Sheets.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QObject>
#include <QToolTip>
#include <QVariant>

#include <algorithm>

namespace platform::ui {

void HelpDisplay::showHelp(const QString& text, const QPoint& globalPoint)
{
    QToolTip::showText(globalPoint, text);
}

namespace {
UiServices& installedServices()
{
    // Built on the first call with a default in each slot, and installing skips null slots, so the
    // accessors below can dereference without a check.
    static UiServices s{std::make_shared<WidgetSheetPresenter>(), std::make_shared<HelpDisplay>(),
                        std::make_shared<QtDragDriver>(), std::make_shared<DisappearingItemEffect>()};
    return s;
}

const char* const helpProperty = "drawlumeContextHelp";
} // namespace

const UiServices& uiServices()
{
    return installedServices();
}

UiServices installUiServices(const UiServices& replacement)
{
    UiServices& s = installedServices();
    // Copied before a slot changes: the caller gets the old set whole, and its shared pointers
    // keep the replaced services alive while it is held.
    UiServices previous = s;
    if (replacement.sheetPresenter)
        s.sheetPresenter = replacement.sheetPresenter;
    if (replacement.helpDisplay)
        s.helpDisplay = replacement.helpDisplay;
    if (replacement.dragDriver)
        s.dragDriver = replacement.dragDriver;
    if (replacement.disappearingItemEffect)
        s.disappearingItemEffect = replacement.disappearingItemEffect;
    return previous;
}

SheetPresenter& currentSheetPresenter()
{
    return *installedServices().sheetPresenter;
}

HelpDisplay& currentHelpDisplay()
{
    return *installedServices().helpDisplay;
}

DragDriver& currentDragDriver()
{
    return *installedServices().dragDriver;
}

DisappearingItemEffect& currentDisappearingItemEffect()
{
    return *installedServices().disappearingItemEffect;
}

namespace {
// A frameless, click-through window that draws a puff of grey circles
// growing and fading for a quarter of a second, then deletes itself.
class PuffWindow : public QWidget {
public:
    static constexpr int kSize = 48;
    static constexpr int kDurationMs = 250;

    PuffWindow()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                               | Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Closing frees the window, so whoever creates one with new keeps no pointer to it.
        setAttribute(Qt::WA_DeleteOnClose);
        resize(kSize, kSize);
        m_clock.start();
        // Integer division gives 16 ms, so about 15 frames fit into the 250 ms.
        m_timer.setInterval(1000 / 60);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_clock.elapsed() >= kDurationMs)
                close();
            else
                update();
        });
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A paint can come after the time is up; without the limit the alpha below would turn
        // negative. Halfway, t is 0.5: alpha 110, radius 48 * 0.21 = 10.08 and spread 48 * 0.22 =
        // 10.56.
        const double t = std::min(1.0, double(m_clock.elapsed()) / kDurationMs);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 200, 200, int(220 * (1 - t))));
        const double r = kSize * (0.15 + 0.12 * t);
        const QPointF c(kSize / 2.0, kSize / 2.0);
        const double spread = kSize * 0.22 * (0.5 + t);
        for (const QPointF d : {QPointF(0, 0), QPointF(-1, -0.6), QPointF(1, -0.6), QPointF(-0.7, 0.8),
                                QPointF(0.7, 0.8)})
            painter.drawEllipse(c + d * spread, r, r);
    }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
};
} // namespace

void DisappearingItemEffect::showAtGlobalPoint(const QPoint& globalPoint)
{
    auto* puff = new PuffWindow;
    // Moves the corner 24 pixels left and up, which puts the window's centre on the point.
    puff->move(globalPoint - QPoint(PuffWindow::kSize / 2, PuffWindow::kSize / 2));
    puff->show();
}

namespace {
class SystemBeeper : public Beeper {
public:
    void beep() override
    {
        Beeper::beep();
        QApplication::beep();
    }
};
} // namespace

void installWindowSystemBeeper()
{
    Services s;
    s.beeper = std::make_shared<SystemBeeper>();
    installServices(s);
}

namespace {
class DesktopUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override
    {
        // The browser is asked only when the base class returns true, and the result is true only
        // when both succeed.
        return UrlOpener::openUrl(url) && QDesktopServices::openUrl(url);
    }
};
} // namespace

void installDesktopUrlOpener()
{
    Services s;
    s.urlOpener = std::make_shared<DesktopUrlOpener>();
    installServices(s);
}

namespace HelpManager {

void setContextHelp(QObject* object, const QString& text)
{
    if (object)
        object->setProperty(helpProperty, text);
}

QString contextHelp(const QObject* object)
{
    // A missing property converts to an empty string, so an object without help and one with empty
    // help read alike.
    return object ? object->property(helpProperty).toString() : QString();
}

void removeContextHelp(QObject* object)
{
    // Setting an invalid variant removes a dynamic property instead of storing an empty value.
    if (object)
        object->setProperty(helpProperty, QVariant());
}

bool showContextHelpForObject(const QObject* object, const QPoint& globalPoint)
{
    const QString text = contextHelp(object);
    if (text.isEmpty())
        return false;
    currentHelpDisplay().showHelp(text, globalPoint);
    return true;
}

void showHelpAtPointer(QObject* object, const QString& text)
{
    // The text has to be registered first because the display step reads it back from the object.
    // Help set earlier on the object is replaced and then removed with it; for a null object
    // nothing is stored or shown.
    setContextHelp(object, text);
    const Point pointer = pointerGlobalPosition();
    showContextHelpForObject(object, QPointF(pointer.x, pointer.y).toPoint());
    removeContextHelp(object);
}

} // namespace HelpManager

} // namespace platform::ui
