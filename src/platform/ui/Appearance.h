#pragma once
// Light and dark appearance. A window or view may set its own appearance;
// otherwise it takes its parent's and, at the top, the application's.
// Controls that draw differently in the dark ask effectiveAppearance. Setting
// an appearance also gives the widget a matching palette, so Qt's own
// controls inside it follow.
//
// Main thread only.

#include <QString>

class QWidget;

namespace platform {

enum class Appearance { Light, Dark };

// Stable names ("light", "dark"), for settings.
QString appearanceName(Appearance appearance);
Appearance appearanceFromName(const QString& name, Appearance fallback = Appearance::Light);

// The application's appearance (light until set).
Appearance applicationAppearance();
void setApplicationAppearance(Appearance appearance);

// The widget's own appearance, or none (it inherits).
bool hasOwnAppearance(const QWidget* widget);
void setAppearance(QWidget* widget, Appearance appearance);
// Back to inheriting.
void clearAppearance(QWidget* widget);
// A top-level window shown for another (a popover for its document window)
// inherits that window's appearance; null ends it.
void setAppearanceParent(QWidget* window, QWidget* parent);
// The widget's, else its nearest ancestor's (through appearance parents
// too), else the application's.
Appearance effectiveAppearance(const QWidget* widget);
inline bool isDarkAppearance(const QWidget* widget) { return effectiveAppearance(widget) == Appearance::Dark; }

} // namespace platform
