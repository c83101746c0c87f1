#include "platform/ui/UiServices.h"

#include "platform/Services.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/Sheets.h"

#include <QApplication>
#include <QDesktopServices>
#include <QObject>
#include <QToolTip>
#include <QVariant>

namespace platform::ui {

void HelpDisplay::showHelp(const QString& text, const QPoint& globalPoint)
{
    QToolTip::showText(globalPoint, text);
}

namespace {
UiServices& installedServices()
{
    static UiServices s{std::make_shared<WidgetSheetPresenter>(), std::make_shared<HelpDisplay>(),
                        std::make_shared<QtDragDriver>()};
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
    UiServices previous = s;
    if (replacement.sheetPresenter)
        s.sheetPresenter = replacement.sheetPresenter;
    if (replacement.helpDisplay)
        s.helpDisplay = replacement.helpDisplay;
    if (replacement.dragDriver)
        s.dragDriver = replacement.dragDriver;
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
    return object ? object->property(helpProperty).toString() : QString();
}

void removeContextHelp(QObject* object)
{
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
    setContextHelp(object, text);
    const Point pointer = pointerGlobalPosition();
    showContextHelpForObject(object, QPointF(pointer.x, pointer.y).toPoint());
    removeContextHelp(object);
}

} // namespace HelpManager

} // namespace platform::ui
