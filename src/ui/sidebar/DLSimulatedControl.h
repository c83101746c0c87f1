#pragma once
// Live imitations of touch-screen controls drawn from the state canvases of
// a control template desk: a button that shows its highlighted artwork while
// pressed, a progress view and a slider whose values follow the mouse, and a
// text field. A control owns no view: the hosting catalog tile calls draw
// inside its own view and passes mouse positions in that view's space.
//
// The controls read the desk's state canvases on every size query and every
// drawing, so a changed canvas shows at the next redraw; they keep no
// pictures. The 15-point margin the templates keep around each control's
// artwork is left out. Setting a value or a flag does not redraw: the tile
// does after presses, releases and drags.
//
// Main thread only.

#include "platform/Geometry.h"

#include <QString>

#include <memory>

class DLCanvas;
class DLDesk;

namespace platform {
class Image;
}

class DLSimulatedControl {
public:
    explicit DLSimulatedControl(std::shared_ptr<DLDesk> desk);
    virtual ~DLSimulatedControl();
    DLSimulatedControl(const DLSimulatedControl&) = delete;
    DLSimulatedControl& operator=(const DLSimulatedControl&) = delete;

    // By the desk's control kind: button (1), progress view (3), slider (5),
    // text field (7); none for any other kind or no desk.
    static std::unique_ptr<DLSimulatedControl> simulatedControlWithDesk(const std::shared_ptr<DLDesk>& desk);

    virtual platform::Size size() const { return platform::Size(100, 100); }
    // Draws into the current context (flipped, the control's top-left at the origin).
    virtual void draw() const {}
    virtual void mouseDown(platform::Point) {}
    virtual void mouseUp(platform::Point) {}
    virtual void mouseDragged(platform::Point) {}
    virtual void mouseMoved(platform::Point) {}
    virtual void mouseEntered(platform::Point) {}
    virtual void mouseExited(platform::Point) {}

    const std::shared_ptr<DLDesk>& desk() const { return m_desk; }
    void setDesk(std::shared_ptr<DLDesk> desk) { m_desk = std::move(desk); }

    // The desk's state canvas of that name, or none.
    std::shared_ptr<DLCanvas> stateCanvas(const QString& name) const;
    // The state canvas's size less the margin on every side (0 × 0 without it).
    platform::Size stateSize(const QString& name) const;
    // The state canvas without its margin at scale 1 (`contentOnly`: without
    // the canvas background), or none.
    std::shared_ptr<platform::Image> stateImage(const QString& name, bool contentOnly = false) const;

protected:
    // Draws a picture stretched into `rect` of the current context.
    static void drawStateImage(const std::shared_ptr<platform::Image>& image, const platform::Rect& rect);

private:
    std::shared_ptr<DLDesk> m_desk;
};

class DLSimulatedUIButton : public DLSimulatedControl {
public:
    using DLSimulatedControl::DLSimulatedControl;
    platform::Size size() const override { return stateSize(QStringLiteral("Normal")); }
    // "Highlighted" while pressed, else "Normal".
    void draw() const override;
    void mouseDown(platform::Point) override { m_isPressed = true; }
    void mouseUp(platform::Point) override { m_isPressed = false; }
    // Pressed while the pointer is over the button.
    void mouseDragged(platform::Point point) override;
    bool isPressed() const { return m_isPressed; }
    void setIsPressed(bool pressed) { m_isPressed = pressed; }

private:
    bool m_isPressed = false;
};

// Made by nothing: a stepper's pictures come from the system.
class DLSimulatedUIStepper : public DLSimulatedControl {
public:
    using DLSimulatedControl::DLSimulatedControl;
};

class DLSimulatedUIProgressView : public DLSimulatedControl {
public:
    using DLSimulatedControl::DLSimulatedControl;
    platform::Size size() const override { return stateSize(QStringLiteral("Track")); }
    // The track, then the progress squeezed to the value's share of it.
    void draw() const override;
    // The value follows the pointer across the width, kept within 0.1…0.9.
    void mouseDragged(platform::Point point) override;
    double value() const { return m_value; }
    void setValue(double value) { m_value = value; }

private:
    double m_value = 0.4;
};

class DLSimulatedUISlider : public DLSimulatedControl {
public:
    static constexpr double kWidth = 150;
    static constexpr double kHeight = 34;
    using DLSimulatedControl::DLSimulatedControl;
    platform::Size size() const override { return platform::Size(kWidth, kHeight); }
    // The two tracks meeting under the thumb, which is centred on the value.
    void draw() const override;
    void mouseDown(platform::Point point) override;
    void mouseUp(platform::Point) override { m_isHighlighted = false; }
    // Moves the value by the pointer's movement over the width, within
    // 0.1…0.9; the last point follows the pointer even while the value is
    // held at a limit, so a drag back changes it at once.
    void mouseDragged(platform::Point point) override;
    double value() const { return m_value; }
    void setValue(double value) { m_value = value; }
    bool isHighlighted() const { return m_isHighlighted; }
    void setIsHighlighted(bool highlighted) { m_isHighlighted = highlighted; }
    platform::Point lastMousePoint() const { return m_lastMousePoint; }
    void setLastMousePoint(platform::Point point) { m_lastMousePoint = point; }

    // Where the parts go for a value: the minimum and maximum tracks (given
    // the widths of their pictures and their heights) and the thumb's x.
    struct Geometry {
        platform::Rect minimumTrack;
        platform::Rect maximumTrack;
        double thumbX = 0;
    };
    static Geometry geometryForValue(double value, platform::Size minimumTrack, platform::Size maximumTrack,
                                     double thumbWidth);

private:
    bool m_isHighlighted = false;
    double m_value = 0.4;
    platform::Point m_lastMousePoint;
};

class DLSimulatedUITextField : public DLSimulatedControl {
public:
    using DLSimulatedControl::DLSimulatedControl;
    platform::Size size() const override { return stateSize(QStringLiteral("Normal")); }
    void draw() const override;
};
