#pragma once
// The control that edits a library shadow's offset and blur radius: a faint
// grid of axes around the view's centre (one line per point of offset), a
// cross marker where the shadow falls (5 view points per point of offset)
// and a ring around the marker whose radius grows with the blur.
//
// Dragging the marker moves the offset (with Shift along one axis, after a
// 10-point hysteresis); dragging the ring band sets the blur radius; the
// arrow keys nudge the offset, or with Option the blur (0.1, with Shift 1);
// the scroll wheel does the same one unit per event, but only while the
// control has the keyboard focus. Every change goes through the shadow's
// own undoable setters; a drag is one undo step.
//
// The view is not flipped: y grows upwards.

#include "platform/BezierPath.h"
#include "platform/KeyValue.h"
#include "platform/Nib.h"
#include "platform/Services.h"
#include "platform/ui/View.h"
#include "ui/colour/DLColorPickerDelegates.h"
#include "ui/colour/DLColorPreviews.h"

#include <QPointer>

#include <memory>

class DLColorButton;
class DLColorPickerController;
class DLShadow;

class DLShadowControl : public platform::ui::View, public platform::NibObject, public DLColorPickerDelegate {
    Q_OBJECT
public:
    explicit DLShadowControl(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLShadowControl() override;

    // ---- the edited shadow ----------------------------------------------------------
    const std::shared_ptr<DLShadow>& shadow() const { return m_shadow; }
    // Stops watching the old shadow's "thumbnail", watches the new one's, redraws.
    void setDLShadow(const std::shared_ptr<DLShadow>& shadow);

    // ---- outlets ----------------------------------------------------------------------
    DLColorButton* colorButton() const { return m_colorButton; }
    void setColorButton(DLColorButton* button);
    DLColorPickerController* colorPickerController() const { return m_colorPickerController; }
    void setColorPickerController(DLColorPickerController* picker) { m_colorPickerController = picker; }
    // Gives the colour button the shadow's colour when it has one.
    void updateColorButton();
    void awakeFromNib() override;

    // ---- geometry (view coordinates) ----------------------------------------------------
    platform::Point origin() const;
    platform::Rect centerCrossRect() const;
    platform::Rect shadowRect() const;
    platform::Rect blurRadiusRingRect() const;
    // Where the marker sits for an offset: the offset is clamped for display
    // to −19.9 … 20.1 horizontally and −10.9 … 11.1 vertically.
    static platform::Rect shadowRectForOffset(const platform::Rect& centerCross, platform::Point offset);
    // The hit areas: the inner disc (marker) and the ring band.
    bool isPointInInnerArea(platform::Point p) const;
    bool isPointInRingBand(platform::Point p) const;

    // ---- state --------------------------------------------------------------------------
    bool isShadowDragged() const { return m_isShadowDragged; }
    bool isRingDragged() const { return m_isRingDragged; }
    bool isMouseOverRing() const { return m_isMouseOverRing; }
    bool isMouseOverShadow() const { return m_isMouseOverShadow; }
    bool isShiftDown() const { return m_isShiftDown; }
    bool isAltDown() const { return m_isAltDown; }
    const platform::Cursor& cursor() const { return m_cursor; }
    bool isFirstResponder() const;

    // ---- events ----------------------------------------------------------------------------
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(platform::ui::Event& event) override;
    void flagsChanged(platform::ui::Event& event) override;
    void mouseMoved(platform::ui::Event& event) override;
    void mouseDown(platform::ui::Event& event) override;
    void scrollWheel(platform::ui::Event& event) override;
    void resetCursorRects() override;

    // ---- drawing ------------------------------------------------------------------------------
    void drawRect(const platform::Rect& dirtyRect) override;

    // The colour picker is about to write: a shared, derived or fixed shadow
    // colour is replaced by a colour of the shadow's own first.
    void willChangeColor(DLColorPickerController& picker) override;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateHover(platform::Point p);
    void setCursorForAngleAt(platform::Point p);
    void dragStep(platform::Point p, quint64 flags);
    void drawAxes();
    void drawBlurRadiusRing();
    void drawOriginCross();
    platform::BezierPath clippingPath() const;

    platform::Point m_mouseStart;
    bool m_isShadowDragged = false;
    bool m_isRingDragged = false;
    bool m_isShiftDown = false;
    bool m_isAltDown = false;
    platform::Point m_originalOffset;
    double m_originalRadius = 0;
    platform::Point m_lastMousePoint;
    bool m_isMouseOverRing = false;
    bool m_isMouseOverShadow = false;
    std::shared_ptr<DLShadow> m_shadow;
    QPointer<DLColorButton> m_colorButton;
    DLColorPickerController* m_colorPickerController = nullptr;
    platform::Cursor m_cursor;
    platform::ObservationToken m_thumbnail;
};
