#pragma once
// The inspector's numeric and text field: an optional label at its left end
// and a unit label at its right end around the value area, and, for stepped
// numeric fields, a companion stepper. The stepper shows while the pointer
// is over the field or the field is being edited; a vertical drag on the
// field steps the value, the arrow keys step it while typing, and the
// touch-bar strip (a stepper and the four operators) steps it or types an
// operator. Steps are written straight to the bound model object through the
// "value" binding (reverse-transformed when the binding has a transformer),
// so the model's setter records undo as for any other edit.
//
// Dragging: nothing happens until the pointer is more than 5 points above or
// below the press; from then on every move writes the value at the press +
// whole points moved × increment, passed through the field's formatter so it
// is clamped and rounded as the field would show it. A press released
// without a drag starts editing instead.

#include "platform/ui/TextField.h"

#include <QString>

#include <memory>

namespace platform::ui {
class TouchBar;
}

class DLTextField : public platform::ui::TextField {
    DL_OBJECT(DLTextField, platform::ui::TextField)
public:
    explicit DLTextField(QWidget* parent = nullptr);
    ~DLTextField() override;

    // ---- labels and value area -------------------------------------------
    QString label() const { return m_label; }
    void setLabel(const QString& label);
    // Setting it while the field is edited ends the editing (the value area changes).
    QString rightLabel() const { return m_rightLabel; }
    void setRightLabel(const QString& label);
    // The value area in field coordinates (y down, Qt's): 14 points off the
    // left with a label; with a right label, width − its width rounded up,
    // but never below 10.
    QRectF frameForValue() const;

    // ---- stepper -----------------------------------------------------------
    // A field has a stepper when its increment is above 0.
    bool hasStepper() const { return m_increment > 0; }
    double increment() const { return m_increment; }
    void setIncrement(double increment) { m_increment = increment; }
    bool isStepperVisible() const { return m_stepperVisible; }
    bool isTopHighlighted() const { return m_topHighlighted; }
    bool isBottomHighlighted() const { return m_bottomHighlighted; }
    // NO at rest so that a press is first taken as a possible drag.
    bool canRespond() const { return m_canRespond; }
    bool isBeingEdited() const { return hasFocus(); }

    // ---- touch-bar strip -----------------------------------------------------
    // Segment 0 steps down, 1 up; anything else leaves the value.
    void touchBarStepperTapped(int segment);
    // Types "+", "-", "*" or "/" at the selection; with the whole text
    // selected from its start, the operator is appended instead.
    void touchBarInsertOperator(const QString& op);
    // The strip's operator buttons, in the order of the operators above:
    // the artwork's image getters by name.
    static QStringList touchBarOperatorImageNames();
    // The strip a stepped field offers while it has the focus (the window
    // shows the focused field's strip): "stepper" (down, up) and the four
    // operators "plus", "minus", "multiply", "divide". Null without a stepper.
    std::shared_ptr<platform::ui::TouchBar> touchBar();

    // The field's number (through its formatter when it has one), reverse-
    // transformed when the binding has a transformer, written to the bound
    // object and key path.
    void sendValueToModel();
    // The text's number as the field reads it.
    double floatValue() const;
    void setFloatValue(double value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMargins();
    void setHighlights(bool top, bool bottom);
    // Writes a number to the bound model (after the optional reverse transformation).
    void writeToModel(double value, bool throughFormatter);

    QString m_label;
    QString m_rightLabel;
    double m_increment = 0;
    bool m_stepperVisible = false;
    bool m_topHighlighted = false;
    bool m_bottomHighlighted = false;
    bool m_canRespond = false;
    bool m_hovering = false;
    // Drag state.
    bool m_tracking = false;
    bool m_dragged = false;
    double m_startHeight = 0;
    double m_startValue = 0;
    std::shared_ptr<platform::ui::TouchBar> m_touchBar;
};
