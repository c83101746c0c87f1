#pragma once
// The small dial of the oval section: a circle with a handle for the arc's
// start angle and one for its end angle, the arc between them shaded, and
// the closed button it enables only for a partial arc.
//
// Angles are degrees counter-clockwise from the control's positive x axis;
// the arc runs clockwise from the start to the end. The control binds
// "start", "end" and "isClosed" to the section's selection and turns itself
// by the selection's global rotation ("frameCenterRotation"), so the dial
// shows the arc as the rotated oval shows it; presses are mapped back
// through that rotation. A drag writes the angle to every selected oval on
// each step; angles keep turning past 360 and below 0 rather than jumping.
// Shift or Option snap to 45 degrees (and show the eight angles as dots);
// Control turns the whole arc, keeping its sweep.

#include "platform/ui/Control.h"

#include <QPointer>

class DLArcControl : public platform::ui::RotatedView {
    Q_OBJECT
    DL_OBJECT(DLArcControl, platform::ui::RotatedView)
public:
    static constexpr double kDialRadius = 22;
    static constexpr double kHandleRadius = 30;
    static constexpr double kTickRadius = 25;

    explicit DLArcControl(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLArcControl() override;

    // Of `newAngle` (made non-negative) plus a whole number of turns around
    // the turn of `oldAngle` (that turn, one more or one less), the value
    // nearest `oldAngle`: an angle that keeps turning instead of wrapping.
    static double infiniteAngleForOldAngle(double oldAngle, double newAngle);

    platform::Object* targetObject() const { return m_targetObject; }
    void setTargetObject(platform::Object* target) { m_targetObject = target; }
    platform::ui::Control* closedButton() const { return m_closedButton; }
    void setClosedButton(platform::ui::Control* button);
    // Binds the four values to the target object (placeholders 0).
    void awakeFromNib();

    bool isClosed() const { return m_isClosed; }
    void setIsClosed(bool closed);
    double start() const { return m_start; }
    void setStart(double degrees);
    double end() const { return m_end; }
    void setEnd(double degrees);
    bool isHighlightedStart() const { return m_isHighlightedStart; }
    bool isHighlightedEnd() const { return m_isHighlightedEnd; }
    // Start and end equal modulo 360: the whole oval.
    bool isFullOval() const;

    bool acceptsFirstResponder() const override { return true; }
    void drawContent(const platform::Rect& dirtyRect) override;
    void contentMouseDown(platform::ui::Event& event, platform::Point contentPoint) override;
    void flagsChanged(platform::ui::Event& event) override;

private:
    platform::Point center() const;
    static platform::Point pointAt(platform::Point center, double radius, double degrees);
    void drawCircleAndTicks(platform::Point center, double radius, quint64 modifiers);
    void drawButtonAtAngle(double degrees, bool highlighted);
    void drawArcs(platform::Point center);
    void updateClosedButton();
    // Sets the highlighted handle for the pointer at a content point.
    void trackPointer(platform::Point contentPoint, quint64 modifiers, bool snap);

    bool m_isClosed = false;
    bool m_isHighlightedEnd = false;
    bool m_isHighlightedStart = false;
    double m_start = 0;
    double m_end = 0;
    platform::Object* m_targetObject = nullptr;
    QPointer<platform::ui::Control> m_closedButton;
};
