#pragma once
// The resizing-constraints editor of the inspector: four toggles around a
// central symbol for the outer margins (left, right, top, bottom) and, in
// the shape form, two inside a rectangle for the width and the height. A
// toggle shows a rigid strut when off, a spring when on and a red dotted
// line when mixed. The editor hides itself when the selection cannot follow
// a resizing frame, shows an anchor when only the position can, and turns
// with the selection's rotation; a press anywhere acts on the toggle on the
// side of the centre it is nearest to.
//
// Its bindings expect a target object offering the selected graphics under
// "items" (an inspector section), so that "items.selection.*" reaches them.

#include "platform/BezierPath.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/Control.h"

#include <memory>

class DLStringButtonCell : public platform::ui::ButtonCell {
public:
    DLStringButtonCell();
    std::unique_ptr<platform::ui::Cell> copy() const override;

    bool allowHover() const { return m_allowHover; }
    void setAllowHover(bool on) { m_allowHover = on; }
    bool hover() const { return m_hover; }
    // Coils in each half of the spring.
    int stringLength() const { return m_stringLength; }
    void setStringLength(int coils) { m_stringLength = coils; }
    // The straight part between the two halves, in points.
    double middleLength() const { return m_middleLength; }
    void setMiddleLength(double length) { m_middleLength = length; }

    // On after off or mixed, off after on.
    int nextState() const override;
    void awakeFromNib() { m_hover = false; }
    // The pointer entering or leaving the toggle (followed with allowHover only).
    void mouseEntered(platform::ui::View& controlView);
    void mouseExited(platform::ui::View& controlView);

    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;

    // The spring along y 4.5 from x 0, turned upright along x = width − 4.5
    // for a vertical toggle. Not fitted to the toggle: what lies beyond it is clipped.
    static platform::BezierPath springPath(int coils, double middleLength, bool vertical, double width);

private:
    bool m_allowHover = false;
    bool m_hover = false;
    int m_stringLength = 2;
    double m_middleLength = 0;
};

class DLStringButtonView : public platform::ui::RotatedView {
    Q_OBJECT
    DL_OBJECT(DLStringButtonView, platform::ui::RotatedView)
public:
    explicit DLStringButtonView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLStringButtonView() override;

    // The six toggles, made with the view; the view places the four margin
    // toggles (configureButtons) and draws them all, turned with itself.
    platform::ui::Control* leftButton() const { return m_left.get(); }
    platform::ui::Control* rightButton() const { return m_right.get(); }
    platform::ui::Control* topButton() const { return m_top.get(); }
    platform::ui::Control* bottomButton() const { return m_bottom.get(); }
    platform::ui::Control* widthButton() const { return m_width.get(); }
    platform::ui::Control* heightButton() const { return m_height.get(); }
    static DLStringButtonCell* toggleCell(const platform::ui::Control* toggle);
    // Whether the width and height toggles are shown (shape form, not anchor only).
    bool sizeTogglesShown() const { return m_sizeTogglesShown; }

    bool shapeView() const { return m_shapeView; }
    void setShapeView(bool shape);
    qint64 frameCompatibility() const { return m_frameCompatibility; }
    // A new value re-places the toggles; 0 hides the view, others show it.
    void setFrameCompatibility(qint64 compatibility);
    bool isFrameCompatibilityNone() const { return m_frameCompatibility == 0; }
    bool isFrameOnlyMovingAnchor() const { return m_frameCompatibility == 1; }
    platform::Rect innerShapeRect() const { return bounds().insetBy(16.5, 16.5); }

    bool isControlEnabled() const { return m_enabled; }
    void setControlEnabled(bool enabled);

    platform::Object* targetObject() const { return m_targetObject; }
    void setTargetObject(platform::Object* target) { m_targetObject = target; }
    const QString& targetKeyPath() const { return m_targetKeyPath; }
    void setTargetKeyPath(const QString& keyPath) { m_targetKeyPath = keyPath; }
    // Binds "enabled", "frameCenterRotation" and "frameCompatibility".
    void awakeFromNib();

    void configureButtons();
    // The toggle a press at a content point acts on.
    platform::ui::Control* toggleForContentPoint(platform::Point point) const;

    void drawContent(const platform::Rect& dirtyRect) override;
    void contentMouseDown(platform::ui::Event& event, platform::Point contentPoint) override;

private:
    void drawToggle(platform::ui::Control& toggle);

    std::unique_ptr<platform::ui::Control> m_left, m_right, m_top, m_bottom, m_width, m_height;
    bool m_shapeView = true;
    bool m_sizeTogglesShown = true;
    qint64 m_frameCompatibility = 2;
    bool m_enabled = true;
    bool m_bound = false;
    platform::Object* m_targetObject = nullptr;
    QString m_targetKeyPath;
};
