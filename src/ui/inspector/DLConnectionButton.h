#pragma once
// What an inspector attribute shows while it is bound to a variable: a
// button in the connection look, in place of the attribute's text field or
// control, with the attribute's current value as its title and a close
// symbol in its left 16 points. A click on the close symbol removes the
// binding; a click elsewhere sends the action (the destination opens the
// binding editor). The title: the formatted number, right-aligned; for a
// boolean attribute "ON" or "OFF" and for a string the string itself,
// left-aligned 20 points from the left edge. Bezel and close symbol are
// the interface artwork's.
//
// Main thread only.

#include "platform/Binding.h"
#include "platform/Object.h"
#include "platform/Value.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

class DLConnectionDestinationControls;
namespace platform {
class Context;
class Formatter;
}

class DLConnectionButton : public platform::ui::View, public platform::Object, public platform::BindingTarget {
    Q_OBJECT
public:
    using Action = std::function<void(DLConnectionButton& sender)>;

    explicit DLConnectionButton(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLConnectionButton() override;

    bool isHighlighted() const { return m_isHighlighted; }
    void setIsHighlighted(bool highlighted);
    // The bound value is clamped by the attribute's limits: the close symbol shows it.
    bool isBeingLimited() const { return m_isBeingLimited; }
    void setIsBeingLimited(bool limited);
    bool isEnabled() const { return m_isEnabled; }
    void setIsEnabled(bool enabled);
    DLConnectionDestinationControls* connectionDestination() const { return m_destination; }
    void setConnectionDestination(DLConnectionDestinationControls* destination) { m_destination = destination; }
    const platform::Value& value() const { return m_value; }
    void setValue(const platform::Value& value);
    const std::shared_ptr<platform::Formatter>& numberFormatter() const { return m_formatter; }
    void setNumberFormatter(const std::shared_ptr<platform::Formatter>& formatter) { m_formatter = formatter; }
    void setAction(Action action) { m_action = std::move(action); }

    // The close symbol's area: the left 16 points.
    platform::Rect closeBounds() const;
    // The title as drawn, and whether it is left-aligned.
    QString title(bool* leftAligned = nullptr) const;
    void stopUsingVariable();

    bool isFlipped() const override { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(platform::ui::Event& event) override;
    void mouseEntered(platform::ui::Event& event) override;
    void mouseExited(platform::ui::Event& event) override;
    void mouseMoved(platform::ui::Event& event) override;

    bool takeValueForBinding(const QString& binding, const platform::Value& value,
                             const platform::BindingValueInfo& info) override;

private:
    bool m_isHighlighted = false;
    bool m_isBeingLimited = false;
    bool m_isEnabled = true;
    DLConnectionDestinationControls* m_destination = nullptr;
    platform::Value m_value;
    std::shared_ptr<platform::Formatter> m_formatter;
    Action m_action;
};
