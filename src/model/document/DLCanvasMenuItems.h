#pragma once
// Menu items that carry the data of a canvas command from the desk's menus to
// the action that carries it out, so one action serves every item of a menu.
// They have no behaviour beyond their properties.

#include "foundation/ObjectSet.h"
#include "platform/Geometry.h"
#include "platform/Menu.h"

#include <QString>

class DLCanvas;

// An item of the "Align Canvases" menu: the canvases to arrange and how
// (0 row, 1 column, 2 grid).
class DLMenuItemCanvasAlignment : public platform::MenuItem {
public:
    DLMenuItemCanvasAlignment() = default;

    const DLObjectSet<DLCanvas>& canvases() const { return m_canvases; }
    void setCanvases(const DLObjectSet<DLCanvas>& canvases) { m_canvases = canvases; }
    quint64 alignmentType() const { return m_alignmentType; }
    void setAlignmentType(quint64 type) { m_alignmentType = type; }

private:
    DLObjectSet<DLCanvas> m_canvases;
    quint64 m_alignmentType = 0;
};

// An item of the "Add Canvas Menu": the size of the canvas to create, whether
// it is an icon preset, and the desk-space point where the menu was opened.
class DLMenuItemCanvasSize : public platform::MenuItem {
public:
    DLMenuItemCanvasSize() = default;

    // "(414 × 736) Portrait": whole width and height, then the label.
    static QString titleWithSize(qint64 width, qint64 height, const QString& label)
    {
        return QStringLiteral("(%1 \u00D7 %2) %3").arg(width).arg(height).arg(label);
    }

    bool isIcon() const { return m_isIcon; }
    void setIsIcon(bool icon) { m_isIcon = icon; }
    bool hasPosition() const { return m_hasPosition; }
    void setHasPosition(bool has) { m_hasPosition = has; }
    double canvasWidth() const { return m_canvasWidth; }
    void setCanvasWidth(double width) { m_canvasWidth = width; }
    double canvasHeight() const { return m_canvasHeight; }
    void setCanvasHeight(double height) { m_canvasHeight = height; }
    platform::Point position() const { return m_position; }
    void setPosition(platform::Point position) { m_position = position; }

private:
    bool m_isIcon = false;
    bool m_hasPosition = false;
    double m_canvasWidth = 0;
    double m_canvasHeight = 0;
    platform::Point m_position;
};
