#pragma once
// Cells: light objects that draw and track one control's (or one table
// cell's) content inside a frame of a view, as the platform's cells do.
// A Control (Control.h) owns one cell and hands it drawing and mouse
// tracking; tables reuse one cell for many rows.

#include "platform/Geometry.h"
#include "platform/Value.h"
#include "platform/ui/Event.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform::ui {

class View;

// The platform's control states.
namespace ControlState {
constexpr int Mixed = -1;
constexpr int Off = 0;
constexpr int On = 1;
} // namespace ControlState

// What hitTestForEvent answers (bits).
namespace CellHit {
constexpr unsigned None = 0;
constexpr unsigned ContentArea = 1;
constexpr unsigned EditableTextArea = 2;
constexpr unsigned TrackableArea = 4;
} // namespace CellHit

class Cell {
public:
    using Action = std::function<void(Cell& sender)>;

    Cell() = default;
    explicit Cell(const QString& title) : m_title(title) {}
    virtual ~Cell();
    // A copy shares the action closures (tables copy their prototype cell).
    virtual std::unique_ptr<Cell> copy() const;

    // ---- values -----------------------------------------------------------
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    const Value& objectValue() const { return m_objectValue; }
    virtual void setObjectValue(const Value& value) { m_objectValue = value; }
    QString stringValue() const;
    double doubleValue() const;
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    const Value& representedObject() const { return m_representedObject; }
    void setRepresentedObject(const Value& object) { m_representedObject = object; }

    // ---- state ------------------------------------------------------------
    // On, off or mixed; mixed only when allowed (else it reads as on).
    int state() const { return m_state; }
    void setState(int state);
    bool allowsMixedState() const { return m_allowsMixedState; }
    void setAllowsMixedState(bool allows) { m_allowsMixedState = allows; }
    // off → on → (mixed →) off, as a click advances it.
    virtual int nextState() const;
    void setNextState() { setState(nextState()); }
    // Whether a click advances the state (buttons of the toggle kinds).
    bool changesStateOnClick() const { return m_changesState; }
    void setChangesStateOnClick(bool on) { m_changesState = on; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on) { m_highlighted = on; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    // Sends the action while the mouse is dragged, not only at the end.
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool on) { m_continuous = on; }

    // ---- target and action ------------------------------------------------
    const Action& action() const { return m_action; }
    void setAction(Action action) { m_action = std::move(action); }
    // Run on a right press instead of the context menu, when set.
    const Action& rightClickAction() const { return m_rightClickAction; }
    void setRightClickAction(Action action) { m_rightClickAction = std::move(action); }
    // Runs the action; false when there is none or the cell is disabled.
    bool sendAction();
    // A click from code: highlight, advance the state, send the action.
    virtual void performClick(View* controlView);

    // ---- drawing ------------------------------------------------------------
    // Into Context::current(), in controlView's space. The default draws the
    // interior only.
    virtual void drawWithFrame(const Rect& frame, View& controlView);
    // The default draws the title, or the string value, left and centred.
    virtual void drawInteriorWithFrame(const Rect& frame, View& controlView);
    // Sets the highlight and redraws the frame.
    virtual void highlight(bool flag, const Rect& frame, View& controlView);
    virtual Size cellSize() const;

    // ---- mouse ----------------------------------------------------------------
    virtual unsigned hitTestForEvent(const Event& event, const Rect& frame, View& controlView);
    // A press that activates an inactive window also acts on this cell.
    virtual bool acceptsFirstMouse(const Event& event) const { (void)event; return m_acceptsFirstMouse; }
    void setAcceptsFirstMouse(bool accepts) { m_acceptsFirstMouse = accepts; }
    // Tracking steps (points in controlView's space). start/continue answer
    // whether tracking goes on.
    virtual bool startTrackingAt(Point point, View& controlView);
    virtual bool continueTracking(Point last, Point current, View& controlView);
    virtual void stopTracking(Point last, Point stop, View& controlView, bool mouseIsUp);
    // Tracks a press (`event`) in a modal loop. untilMouseUp: tracking goes on
    // outside the frame; otherwise it ends when the pointer leaves it.
    // Answers true when the button went up (inside the frame, unless
    // untilMouseUp).
    virtual bool trackMouse(const Event& event, const Rect& frame, View& controlView, bool untilMouseUp);

private:
    QString m_title;
    Value m_objectValue;
    Value m_representedObject;
    qint64 m_tag = 0;
    int m_state = ControlState::Off;
    bool m_allowsMixedState = false;
    bool m_changesState = false;
    bool m_highlighted = false;
    bool m_enabled = true;
    bool m_continuous = false;
    bool m_acceptsFirstMouse = false;
    Action m_action;
    Action m_rightClickAction;
};

} // namespace platform::ui
