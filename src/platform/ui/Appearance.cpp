/*
 * Keeps an appearance choice per widget in a dynamic property and one for the application in a
 * global, and sets a matching palette along with each. A lookup climbs from a widget through its
 * parents, crossing from a top-level window to its appearance parent, and ends at the first choice
 * it meets or at the global. Nothing is cached, so a changed choice shows at the next lookup.
 */
#include "platform/ui/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace platform {

namespace {

const char* const appearanceProperty = "drawlumeAppearance";
const char* const appearanceParentProperty = "drawlumeAppearanceParent";
Appearance g_application = Appearance::Light;

QPalette paletteFor(Appearance appearance)
{
    if (appearance == Appearance::Light)
        return QPalette(QColor(236, 236, 236));
    // The two colours are button and window; Qt derives the other roles from them, and the text
    // and base roles are then set explicitly.
    QPalette p(QColor(50, 50, 52), QColor(40, 40, 42));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 32));
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 47));
    return p;
}

} // namespace

QString appearanceName(Appearance appearance)
{
    return appearance == Appearance::Dark ? QStringLiteral("dark") : QStringLiteral("light");
}

Appearance appearanceFromName(const QString& name, Appearance fallback)
{
    if (name == QLatin1String("dark"))
        return Appearance::Dark;
    if (name == QLatin1String("light"))
        return Appearance::Light;
    return fallback;
}

Appearance applicationAppearance()
{
    return g_application;
}

void setApplicationAppearance(Appearance appearance)
{
    g_application = appearance;
    // Without a QApplication the value is still stored, but no palette is set.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setPalette(paletteFor(appearance));
}

bool hasOwnAppearance(const QWidget* widget)
{
    return widget && widget->property(appearanceProperty).isValid();
}

void setAppearance(QWidget* widget, Appearance appearance)
{
    if (!widget)
        return;
    widget->setProperty(appearanceProperty, int(appearance));
    widget->setPalette(paletteFor(appearance));
    widget->update();
}

void clearAppearance(QWidget* widget)
{
    if (!widget)
        return;
    // An invalid variant removes the dynamic property, so hasOwnAppearance turns false and lookups
    // go on to the parent.
    widget->setProperty(appearanceProperty, QVariant());
    widget->setPalette(QPalette());
    widget->update();
}

void setAppearanceParent(QWidget* window, QWidget* parent)
{
    if (!window)
        return;
    // A QPointer in the property: a parent that goes reads as none.
    window->setProperty(appearanceParentProperty,
                        parent ? QVariant::fromValue(QPointer<QWidget>(parent)) : QVariant());
}

Appearance effectiveAppearance(const QWidget* widget)
{
    // Bounded: appearance parents could form a loop.
    int hops = 0;
    for (const QWidget* w = widget; w && hops < 64; ++hops) {
        const QVariant v = w->property(appearanceProperty);
        if (v.isValid())
            return Appearance(v.toInt());
        // The appearance parent is read only where there is no parent widget, so it has no effect
        // on a child widget. After 64 steps the application's value is returned.
        if (w->parentWidget()) {
            w = w->parentWidget();
        } else {
            const QVariant up = w->property(appearanceParentProperty);
            w = up.isValid() ? up.value<QPointer<QWidget>>().data() : nullptr;
        }
    }
    return g_application;
}

} // namespace platform
